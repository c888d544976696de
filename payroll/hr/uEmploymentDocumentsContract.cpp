// The contract text, the information on the conditions of employment and the change agreement.

#include "payroll/hr/uEmploymentDocuments.h"
#include "payroll/hr/uEmploymentDocumentsInternal.h"

#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lower case, because the callers put the kind in the middle of a phrase, after "umowa o pracę" or
// after a comma.
QString KindText(TEmploymentKind AKind) { return EmploymentKindText(AKind).toLower(); }

// Hours wrap at 24, so a minute count past midnight still reads as a clock time: 1800 / 60 is 30,
// and 30 % 24 gives "06:00". The minute must not be negative, since the remainders would then
// carry the sign into the text.
QString TimeOfDay(int AMinute) { return Format(u"%.2d:%.2d"_s, AMinute / 60 % 24, AMinute % 60); }

} // namespace

// The end may run past midnight, and TimeOfDay does the wrapping: a start of 1320 reads "22:00",
// and 1320 + 480 = 1800 reads "06:00".
QString DocumentNightPeriodText(int AStartMinute) { return TimeOfDay(AStartMinute) + u" - "_s + TimeOfDay(AStartMinute + 480); }

// Prints the terms held by the contract itself, through Terms(), whereas ConditionsDocument asks
// the repository for the terms of a given day. A missing fact does not stop the printout: it is
// replaced by a fallback or a dotted line, or just reported in FWarnings.
TPrintDocument TEmploymentDocumentBuilder::ContractDocument()
{
    const TEmploymentTerms terms = FContract.Terms();
    const QString kind = KindText(FContract.Kind);
    TPrintDocument d = TPrintDocument::Make(u"Umowa o pracę"_s, ContractSubtitle(), false);
    TPrintSection s = TPrintSection::Make(u"Umowa o pracę "_s + kind);
    s.AddPair(u"Numer umowy"_s, FContract.Number);
    s.AddPair(u"Zawarta (miejscowość i data)"_s, PlaceAndDate(ConclusionDay(FContract)));
    s.AddPair(u"Pracodawca"_s, EmployerText());
    s.AddPair(u"reprezentowany przez"_s, RepresentativeText());
    s.AddPair(u"Pracownik"_s, EmployeeText());
    s.AddPair(u"Rodzaj umowy"_s, u"umowa o pracę "_s + kind);
    // Put together for any kind of contract but printed for probation and fixed-term ones alone.
    // For the other kinds the text is dropped, so an end date of 0 does no harm there.
    const QString range = Format(u"od %s do %s"_s, PrintDate(DateOf(FContract.StartDate)), PrintDate(DateOf(FContract.EndDate)));
    if (FContract.Kind == TEmploymentKind::ekProbation) {
        s.AddPair(u"Okres próbny"_s, range);
        // The intended period is not taken from the contract; it is left as dots to be written in
        // by hand, and the warning below asks the user to do so.
        s.AddPair(u"Zamierzony okres umowy po okresie próbnym (art. 25 § 2 KP)"_s, HrDots);
        FWarnings << u"Okres próbny: wpisz okres zamierzonej umowy (na czas określony albo nieokreślony) - od niego zależy długość "
                     "okresu próbnego (art. 25 § 2 KP); ewentualne przedłużenie o urlop i inne usprawiedliwione nieobecności - za zgodą "
                     "stron."_s;
    } else if (FContract.Kind == TEmploymentKind::ekFixedTerm) {
        s.AddPair(u"Czas trwania umowy"_s, range);
    }
    s.AddPair(u"Rodzaj pracy (stanowisko)"_s, terms.Position);
    if (!FContract.WorkPlace.isEmpty()) {
        s.AddPair(u"Miejsce wykonywania pracy"_s, FContract.WorkPlace);
    } else {
        // Second choice when the contract names no workplace: the employer's address, and dots if
        // that is empty too. The warning tells the user that the place did not come from the
        // contract.
        const QString address = EmployerAddress();
        s.AddPair(u"Miejsce wykonywania pracy"_s, address.isEmpty() ? HrDots : u"siedziba pracodawcy: "_s + address);
        FWarnings << u"Miejsce wykonywania pracy: w umowie nie wpisano miejsca pracy - program wpisał siedzibę pracodawcy; popraw w "
                     "umowie, jeśli praca jest wykonywana gdzie indziej albo w kilku miejscach (art. 29 § 1 pkt 2 KP)."_s;
    }
    s.AddPair(u"Wymiar czasu pracy"_s, WorkTimeDescription(terms));
    QString pay = PayDescription(terms);
    // The clause appears for a percentage above 0; 50 gives "w tym 50% wynagrodzenia". The doubled
    // percent sign is needed because the text goes through Format, where a single one would start
    // a placeholder.
    if (FContract.CopyrightPercent > 0)
        pay += Format(u"; w tym %d%% wynagrodzenia - za przeniesienie autorskich praw majątkowych do utworów stworzonych w ramach "
                      "obowiązków pracowniczych"_s,
                      FContract.CopyrightPercent);
    pay += u"; inne składniki - zgodnie z regulaminem wynagradzania (jeśli jest) albo według uzgodnień stron"_s;
    s.AddPair(u"Wynagrodzenie (składniki)"_s, pay);
    s.AddPair(u"Dzień rozpoczęcia pracy"_s, PrintDate(DateOf(FContract.StartDate)));
    s.AddPair(u"Termin wypłaty wynagrodzenia"_s, PayDayText());
    // A position made up of spaces counts as missing. The pair above is printed all the same, so
    // the warning is what points the user to the gap.
    if (terms.Position.trimmed().isEmpty())
        FWarnings << u"Rodzaj pracy: w umowie brak stanowiska."_s;
    // One string holds the legal text, the signature block and the receipt line, in printing
    // order. The receipt line has to come after the signatures, because the employee signs it
    // separately for the copy of the contract.
    s.Notes = u"W sprawach nieuregulowanych umową mają zastosowanie przepisy Kodeksu pracy. Zmiana warunków umowy wymaga formy "
              "pisemnej (art. 29 § 4 KP). Umowę sporządzono w dwóch jednobrzmiących egzemplarzach, po jednym dla każdej ze stron. "
              "Informację o warunkach zatrudnienia (art. 29 § 3 KP) pracodawca przekazuje pracownikowi nie później niż w ciągu 7 dni "
              "od dopuszczenia do pracy."_s +
              SignatureBlock(u"(podpis pracownika)"_s, u"(podpis pracodawcy lub osoby reprezentującej pracodawcę)"_s) +
              u"\r\n\r\nPotwierdzam otrzymanie egzemplarza umowy: ...................... (data i podpis pracownika)"_s;
    // The section is added once its pairs and notes are complete. AddWarningsSection comes after
    // the last write to FWarnings, so a new warning belongs above this point.
    AddPrintSection(d, s);
    AddWarningsSection(d);
    return d;
}

// Describes the employment as it stands on one reference day, r, from which the terms, the leave
// year and the notice period are all taken. The rows mix those values with fixed statutory text,
// and the places marked "uzupełnij" are left to the user.
TPrintDocument TEmploymentDocumentBuilder::ConditionsDocument()
{
    // The later of the start day and the document day. With a start on 1 March, a document dated
    // 10 February describes 1 March, the first day that has terms, while one dated 5 May describes
    // 5 May with the changes made until then.
    const TDateTime r = std::max(DateOf(FContract.StartDate), FDate);
    const TEmploymentTerms terms = FRepository->TermsOn(FContract, r);
    const TLeaveYear leave = FRepository->LeaveYear(FContract.PersonId, ToQDate(r).year());
    const TEmploymentNotice notice = NoticePeriodOn(FContract, FContracts, r);

    TPrintDocument d = TPrintDocument::Make(u"Informacja o warunkach zatrudnienia"_s, ContractSubtitle(), false);
    TPrintSection s = TPrintSection::Make(u"Informacja o warunkach zatrudnienia (art. 29 § 3 Kodeksu pracy)"_s);
    s.AddPair(u"Miejscowość i data"_s, PlaceAndDate(FDate));
    s.AddPair(u"Pracodawca"_s, EmployerText());
    s.AddPair(u"Pracownik"_s, EmployeeText());
    s.AddPair(u"Umowa o pracę"_s,
              Format(u"%s z %s, %s"_s, FContract.Number, PrintDate(ConclusionDay(FContract)), KindText(FContract.Kind)));
    // The three widths, 7, 30 and 63, add up to 100; widen one column and another has to give way.
    s.AddColumn(u"Pkt"_s, 7, TPrintAlign::paCenter);
    s.AddColumn(u"Informacja"_s, 30, TPrintAlign::paLeft);
    s.AddColumn(u"Treść"_s, 63, TPrintAlign::paLeft);

    // A settlement period of 0 or less is printed as one month. The cast gives std::max two
    // arguments of the same type, without which the template would not compile for a narrower
    // field.
    const int months = std::max(1, int(FContract.SettlementMonths));
    s.AddRow({u"1 a)"_s, u"Norma dobowa i tygodniowa czasu pracy"_s,
              u"8 godzin na dobę i przeciętnie 40 godzin w przeciętnie 5-dniowym tygodniu pracy w przyjętym okresie rozliczeniowym "
              "(art. 129 § 1 KP); "_s +
                  Format(u"system czasu pracy: %s, okres rozliczeniowy: %d %s"_s, WorkTimeSystemText(FContract.WorkTimeSystem).toLower(),
                         months, months == 1 ? u"miesiąc"_s : u"miesiące"_s)});
    s.AddRow({u"1 b)"_s, u"Wymiar dobowy i tygodniowy czasu pracy"_s, WorkTimeDescription(terms)});
    s.AddRow({u"1 c)"_s, u"Przerwy w pracy"_s,
              u"przerwa 15 minut wliczana do czasu pracy, gdy dobowy wymiar wynosi co najmniej 6 godzin; druga przerwa 15 minut, gdy "
              "przekracza 9 godzin, i trzecia - gdy przekracza 16 godzin (art. 134 KP)"_s});
    s.AddRow({u"1 d)"_s, u"Odpoczynek dobowy i tygodniowy"_s,
              u"co najmniej 11 godzin nieprzerwanego odpoczynku w każdej dobie (art. 132 KP) i co najmniej 35 godzin w każdym tygodniu "
              "(art. 133 KP)"_s});
    s.AddRow({u"1 e)"_s, u"Praca w godzinach nadliczbowych i rekompensata"_s,
              u"praca ponad normy lub przedłużony wymiar - tylko w razie konieczności (art. 151 § 1 KP); dodatek 100% albo 50% "
              "wynagrodzenia (art. 151¹ KP) albo czas wolny (art. 151² KP)"_s});
    s.AddRow({u"1 f)"_s, u"Praca zmianowa"_s,
              u"zgodnie z harmonogramem czasu pracy przekazanym co najmniej 1 tydzień przed rozpoczęciem pracy w okresie (art. 129 § "
              "3-4 KP) - jeśli praca jest zmianowa"_s});
    s.AddRow({u"1 g)"_s, u"Kilka miejsc pracy"_s, u"nie dotyczy"_s});
    s.AddRow({u"1 h)"_s, u"Składniki wynagrodzenia i świadczenia inne niż w umowie"_s,
              u"zgodnie z regulaminem wynagradzania (jeśli obowiązuje) - uzupełnij"_s});
    // A leave year without a base entitlement, below 1 day, falls back to 20, the lower of the two
    // statutory figures quoted in the same sentence. A base of 26 is printed as it is.
    s.AddRow({u"1 i)"_s, u"Wymiar płatnego urlopu"_s,
              Format(u"urlop wypoczynkowy %d dni w roku kalendarzowym (art. 154 § 1 KP: 20 dni przy stażu krótszym niż 10 lat, 26 dni "
                     "przy co najmniej 10 latach), proporcjonalnie do wymiaru czasu pracy (art. 154 § 2 KP) i - w roku podjęcia "
                     "pierwszej pracy - z upływem każdego miesiąca (art. 153 § 1 KP)"_s,
                     leave.BaseDays < 1 ? 20 : leave.BaseDays)});
    // Two values here depend on the contract: the length of the notice and its legal basis, both
    // worked out for day r. The rest is general wording that stays the same for all kinds of
    // contract.
    s.AddRow({u"1 j)"_s, u"Rozwiązanie stosunku pracy"_s,
              Format(u"oświadczenie każdej ze stron na piśmie (art. 30 § 3 KP); okres wypowiedzenia: %s (%s) - umowa na okres próbny "
                     "według art. 34 KP, pozostałe według okresu zatrudnienia u pracodawcy: 2 tygodnie (krócej niż 6 miesięcy), 1 "
                     "miesiąc (co najmniej 6 miesięcy), 3 miesiące (co najmniej 3 lata) - art. 36 § 1 KP; odwołanie do sądu pracy - 21 "
                     "dni od doręczenia (art. 264 KP)"_s,
                     notice.Text, notice.Basis)});
    s.AddRow({u"1 k)"_s, u"Prawo do szkoleń"_s,
              u"szkolenie w zakresie bezpieczeństwa i higieny pracy przed dopuszczeniem do pracy (art. 237³ § 2 KP); inne szkolenia - "
              "jeśli pracodawca je zapewnia (uzupełnij)"_s});
    s.AddRow({u"1 l)"_s, u"Układ zbiorowy pracy lub inne porozumienie zbiorowe"_s,
              u"pracownik nie jest objęty układem zbiorowym pracy (uzupełnij, jeśli jest)"_s});
    // The night start is kept for the company and not for the contract, as a minute of the day;
    // 1320 ends up in the row as "22:00 - 06:00".
    const int night = FRepository->NightStartMinute(FContract.CompanyId);
    s.AddRow({u"1 m)"_s,
              u"Gdy nie ustalono regulaminu pracy: termin, miejsce, czas i częstotliwość wypłaty wynagrodzenia, pora nocna, "
              "potwierdzanie obecności i usprawiedliwianie nieobecności"_s,
              Format(u"wynagrodzenie raz w miesiącu, %s, przelewem na rachunek pracownika (w kasie - na wniosek); pora nocna: %s; "
                     "obecność - lista obecności (uzupełnij sposób); nieobecność - zawiadomienie pracodawcy niezwłocznie, najpóźniej w "
                     "drugim dniu, i dowód usprawiedliwienia (rozporządzenie MPiPS z 15.05.1996 r.)"_s,
                     PayDayText().toLower(), DocumentNightPeriodText(night))});
    QString social = u"składki na ubezpieczenia społeczne i zdrowotne - Zakład Ubezpieczeń Społecznych (ZUS)"_s;
    // The PPK settings are chosen for the document date, FDate, and not for r. Without an
    // institution name the PPK clause is left out, and the sentence goes on from ZUS straight to
    // social protection.
    const QString institution = PpkSettingsOn(FRepository->GetPpkSettings(FContract.CompanyId), FDate).Institution.trimmed();
    if (!institution.isEmpty())
        social += u"; wpłaty do PPK - "_s + institution + u" (jeśli pracownik uczestniczy)"_s;
    social += u"; ochrona socjalna zapewniana przez pracodawcę - uzupełnij (np. zakładowy fundusz świadczeń socjalnych)"_s;
    s.AddRow({u"2"_s, u"Instytucje zabezpieczenia społecznego i ochrona socjalna (30 dni od dopuszczenia do pracy)"_s, social});
    // The notes refer to the rows by their letters, as does the warning below. Renumbering or
    // moving a row means correcting both texts.
    s.Notes = u"Informacje z pkt 1 lit. a-f, h-k i pkt 2 przekazano przez wskazanie przepisów (art. 29 § 3¹ KP). O zmianie warunków "
              "pracodawca informuje najpóźniej w dniu, w którym zmiana zaczyna obowiązywać (art. 29 § 3³ KP)."_s +
              SignatureBlock(u"(podpis pracodawcy)"_s, u"(data otrzymania i podpis pracownika)"_s);
    AddPrintSection(d, s);
    // Added on each run, whatever the contract holds, because the rows it lists contain fixed text
    // that nothing above fills in from data.
    FWarnings << u"Uzupełnij: składniki wynagrodzenia z regulaminu (1 h), szkolenia (1 k), układ zbiorowy (1 l), potwierdzanie obecności "
                 "(1 m) i ochronę socjalną (2); przy regulaminie pracy pkt 1 m pomija się."_s;
    AddWarningsSection(d);
    return d;
}

// Shows one change of terms as a table of before and after. Both sides are complete terms read for
// two neighbouring days, and a row whose two sides agree says "bez zmian" in the last column.
TPrintDocument TEmploymentDocumentBuilder::ChangeDocument()
{
    const TEmploymentChanges changes = FRepository->GetChanges(FContract.Id);
    // Searched among the changes of this contract, so an id that belongs to another contract is
    // refused in the same way as no choice at all.
    const auto change = std::find_if(changes.cbegin(), changes.cend(), [this](const TEmploymentChange& C) { return C.Id == FRequest.ChangeId; });
    if (change == changes.cend())
        throw EEmploymentDocumentError(u"Wybierz zmianę warunków umowy (aneks)."_s);
    const TDateTime v = DateOf(change->ValidFrom);
    // A TDateTime counts days, so v - 1 is the day before: for a change from 1 April the old terms
    // are those of 31 March. A change dated on or before the start has no earlier day within the
    // contract, and the contract's own terms stand in.
    const TEmploymentTerms before = DateOf(FContract.StartDate) < v ? FRepository->TermsOn(FContract, v - 1) : FContract.Terms();
    const TEmploymentTerms after = FRepository->TermsOn(FContract, v);

    const QString title = u"Porozumienie zmieniające warunki umowy o pracę"_s;
    TPrintDocument d = TPrintDocument::Make(title, ContractSubtitle(), false);
    TPrintSection s = TPrintSection::Make(title);
    AddAgreementParties(s);
    s.AddPair(u"Zmiana obowiązuje od dnia"_s, PrintDate(v));
    s.AddColumn(u"Warunek"_s, 24, TPrintAlign::paLeft);
    s.AddColumn(u"Dotychczas"_s, 38, TPrintAlign::paLeft);
    s.AddColumn(Format(u"Od %s"_s, PrintDate(v)), 38, TPrintAlign::paLeft);
    const QString unchanged = u"bez zmian"_s;
    // Case is ignored, so "Magazynier" and "magazynier" count as the same position and the row
    // says "bez zmian".
    s.AddRow({u"Rodzaj pracy (stanowisko)"_s, before.Position,
              before.Position.compare(after.Position, Qt::CaseInsensitive) != 0 ? after.Position : unchanged});
    // Work time and pay are compared as the printed descriptions and not field by field. A
    // difference that does not show in the text therefore counts as no change, and the two columns
    // cannot repeat the same wording.
    const QString timeBefore = WorkTimeDescription(before);
    const QString timeAfter = WorkTimeDescription(after);
    s.AddRow({u"Wymiar czasu pracy"_s, timeBefore, timeBefore != timeAfter ? timeAfter : unchanged});
    const QString payBefore = PayDescription(before);
    const QString payAfter = PayDescription(after);
    s.AddRow({u"Wynagrodzenie"_s, payBefore, payBefore != payAfter ? payAfter : unchanged});
    QString notes;
    // The user's remark goes in front of the fixed text, parted from it by a blank line. A remark
    // of spaces alone adds nothing, not even the heading.
    if (!change->Notes.trimmed().isEmpty())
        notes = u"Uwagi: "_s + change->Notes.trimmed() + u"\r\n\r\n"_s;
    s.Notes = notes +
              u"Strony zgodnie postanawiają zmienić warunki umowy o pracę jak wyżej (porozumienie stron). Pozostałe warunki umowy nie "
              "ulegają zmianie. Zmiana warunków umowy wymaga formy pisemnej (art. 29 § 4 KP); bez zgody pracownika - wypowiedzenie "
              "warunków pracy lub płacy (art. 42 KP)."_s +
              SignatureBlock(u"(podpis pracownika)"_s, u"(podpis pracodawcy)"_s);
    AddPrintSection(d, s);
    AddWarningsSection(d);
    return d;
}
