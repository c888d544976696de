// The termination by the contract's mode, the referral to the initial medical examination and the leave card.

#include "payroll/hr/uEmploymentDocuments.h"
#include "payroll/hr/uEmploymentDocumentsInternal.h"

#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Who ends the contract and whether a notice period runs; titles, parties, notes and warnings
// follow from this. tgOther takes the codes that fit none of the lists, among them 28R, for which
// TerminationDocument has its own text.
enum class TTerminationGroup { tgAgreement, tgEmployerNotice, tgEmployeeNotice, tgEmployerWithout, tgEmployeeWithout, tgOther };

// Compares codes exactly, so the caller must trim and upper-case them first. No code stands in two
// lists, which makes the order of the tests irrelevant; keep it so when adding one. An unknown
// code is not an error here but falls through to tgOther.
TTerminationGroup GroupOf(const QString& ACode)
{
    static const QStringList agreement{u"22R"_s, u"43R"_s, u"46R"_s};
    static const QStringList employerNotice{u"23R"_s, u"44R"_s, u"45R"_s};
    static const QStringList employerWithout{u"25R"_s, u"26R"_s, u"27R"_s, u"32R"_s, u"33R"_s, u"34R"_s};
    static const QStringList employeeWithout{u"35R"_s, u"36R"_s};
    if (agreement.contains(ACode))
        return TTerminationGroup::tgAgreement;
    if (employerNotice.contains(ACode))
        return TTerminationGroup::tgEmployerNotice;
    if (ACode == u"24R"_s)
        return TTerminationGroup::tgEmployeeNotice;
    if (employerWithout.contains(ACode))
        return TTerminationGroup::tgEmployerWithout;
    if (employeeWithout.contains(ACode))
        return TTerminationGroup::tgEmployeeWithout;
    return TTerminationGroup::tgOther;
}

// Keeps the hours on the leave card in one format, that of CertificateNumberText.
QString HoursText(Currency AHours) { return CertificateNumberText(AHours); }

} // namespace

// Goes through the group twice: first to choose the title, which the document and the section need
// when they are made, and then to fill in the body. The date of the document, FDate, also serves
// as the day on which notice is given.
TPrintDocument TEmploymentDocumentBuilder::TerminationDocument()
{
    // Brings the code to the form that GroupOf and the 28R test below compare with: " 22r "
    // becomes "22R".
    const QString code = FContract.TerminationModeCode.trimmed().toUpper();
    // An empty mode stops the document, since the title, the parties and the text all depend on
    // it. A code that is filled in but unknown passes and gets the general form of tgOther.
    if (code.isEmpty())
        throw EEmploymentDocumentError(u"W umowie nie wpisano trybu rozwiązania (zakładka „Rozwiązanie”) - wybierz tryb, np. 22R "
                                       "porozumienie stron, 23R wypowiedzenie przez pracodawcę, 24R przez pracownika."_s);
    const TTerminationGroup group = GroupOf(code);
    // False does not mean that the employee acts: it is false for an agreement and for tgOther
    // too. Code that reads it as "by the employee" has to rule those two groups out first, as the
    // section title does.
    const bool byEmployer = group == TTerminationGroup::tgEmployerNotice || group == TTerminationGroup::tgEmployerWithout;
    const QString mode = ContractTerminationText(FContract);

    if (byEmployer) {
        TAbsenceDay day;
        // The order of the two conditions matters: TryFind fills in day, and its kind is worth
        // reading only after a hit. The check looks at FDate alone and only warns; the document is
        // still made.
        if (TAbsenceDayArrayHelper::TryFind(FRepository->AbsenceDays(FContract.PersonId), FDate, day) && AbsenceKindIsExcused(day.Kind))
            FWarnings << Format(u"W dniu %s pracownik jest nieobecny (%s) - pracodawca nie może wypowiedzieć umowy w czasie urlopu ani "
                                "innej usprawiedliwionej nieobecności (art. 41 KP; wyjątki - art. 41¹ KP)."_s,
                                PrintDate(FDate), AbsenceKindText(day.Kind).toLower());
    }

    // The heading of the whole document, shared by both sides of a notice or of a termination
    // without one. The section title below tells the sides apart.
    QString base;
    switch (group) {
    case TTerminationGroup::tgAgreement: base = u"Porozumienie stron o rozwiązaniu umowy o pracę"_s; break;
    case TTerminationGroup::tgEmployerNotice:
    case TTerminationGroup::tgEmployeeNotice: base = u"Wypowiedzenie umowy o pracę"_s; break;
    case TTerminationGroup::tgEmployerWithout:
    case TTerminationGroup::tgEmployeeWithout: base = u"Rozwiązanie umowy o pracę bez wypowiedzenia"_s; break;
    case TTerminationGroup::tgOther: base = u"Rozwiązanie umowy o pracę"_s; break;
    }
    QString sectionTitle = base;
    // The side is named just where one party acts alone: 23R gives "Wypowiedzenie umowy o pracę
    // (przez pracodawcę)" and 24R the same with "(przez pracownika)". An agreement and tgOther
    // keep the plain title.
    if (group != TTerminationGroup::tgAgreement && group != TTerminationGroup::tgOther)
        sectionTitle += byEmployer ? u" (przez pracodawcę)"_s : u" (przez pracownika)"_s;

    TPrintDocument d = TPrintDocument::Make(base, ContractSubtitle(), false);
    TPrintSection s = TPrintSection::Make(sectionTitle);
    // Warnings of the chosen branch, held back until the body is finished, so that they follow the
    // absence warning in FWarnings.
    QStringList groupWarnings;
    const TDateTime endDate = DateOf(FContract.EndDate);

    // The parties, the contract and the mode of the two forms without a notice period.
    const auto addModePairs = [&] {
        s.AddPair(u"Miejscowość i data"_s, PlaceAndDate(FDate));
        s.AddPair(u"Pracodawca"_s, EmployerText());
        s.AddPair(u"Pracownik"_s, EmployeeText());
        s.AddPair(u"Umowa o pracę"_s, ConclusionText());
        s.AddPair(u"Tryb i podstawa prawna"_s, mode);
    };

    switch (group) {
    case TTerminationGroup::tgAgreement: {
        // The end day from the contract, or the document date when there is none, in which case
        // the warning below tells the user. The pair and the notes both print t, so the two places
        // show the same day.
        const TDateTime t = endDate != 0 ? endDate : FDate;
        AddAgreementParties(s);
        s.AddPair(u"Rozwiązanie z dniem"_s, PrintDate(t));
        s.AddPair(u"Tryb i podstawa prawna"_s, mode);
        const QString side = ContractTerminationSide(FContract);
        // When the contract does not tell whose initiative it was, a dotted line of 20 characters
        // leaves room to write it in.
        s.AddPair(u"Z inicjatywy"_s, side.isEmpty() ? QString(20, u'.') : side);
        s.Notes = u"Strony zgodnie postanawiają rozwiązać umowę o pracę na mocy porozumienia stron z dniem "_s + PrintDate(t) +
                  u" (art. 30 § 1 pkt 1 KP)."_s + SignatureBlock(u"(podpis pracownika)"_s, u"(podpis pracodawcy)"_s);
        if (endDate == 0)
            groupWarnings << u"Dzień rozwiązania: w umowie brak daty zakończenia - przyjęto datę dokumentu; wpisz uzgodniony dzień "
                             "rozwiązania w umowie."_s;
        break;
    }
    case TTerminationGroup::tgEmployerNotice:
    case TTerminationGroup::tgEmployeeNotice: {
        // The notice is counted as given on FDate, so another document date can move the day on
        // which it runs out. The person's other contracts go in as well, through FContracts.
        const TEmploymentNotice n = NoticePeriodOn(FContract, FContracts, FDate);
        const bool probation = FContract.Kind == TEmploymentKind::ekProbation;
        s.AddPair(u"Miejscowość i data"_s, PlaceAndDate(FDate));
        // The words "wypowiadający" go to the party that gives notice; the other is named plainly.
        s.AddPair(byEmployer ? u"Pracodawca (wypowiadający)"_s : u"Pracodawca"_s, EmployerText());
        s.AddPair(byEmployer ? u"Pracownik"_s : u"Pracownik (wypowiadający)"_s, EmployeeText());
        s.AddPair(u"Umowa o pracę"_s, Format(u"%s zawarta %s, %s"_s, FContract.Number, PrintDate(ConclusionDay(FContract)),
                                             EmploymentKindText(FContract.Kind).toLower()));
        s.AddPair(u"Okres wypowiedzenia"_s, Format(u"%s (%s) - upływa %s"_s, n.Text, n.Basis, PrintDate(n.EndDate)));
        s.AddPair(u"Okres zatrudnienia"_s, n.ServiceText);
        // A reason is asked for in the employer's notice alone. On probation the row says that it
        // does not apply; otherwise it holds dots, and the warning further down reminds the user
        // to fill them in.
        if (byEmployer)
            s.AddPair(u"Przyczyna wypowiedzenia (art. 30 § 4 KP)"_s, probation ? u"nie dotyczy (umowa na okres próbny)"_s : HrDots);
        const QString statement =
            Format(u"Wypowiadam umowę o pracę z zachowaniem okresu wypowiedzenia %s, który upływa %s."_s, n.Text, PrintDate(n.EndDate));
        if (byEmployer)
            s.Notes = statement +
                      u"\r\n\r\nPouczenie: pracownikowi przysługuje prawo wniesienia odwołania od wypowiedzenia do sądu pracy "
                      ".................................................... w terminie 21 dni od dnia doręczenia pisma "
                      "(art. 30 § 5 i art. 264 § 1 KP)."_s +
                      SignatureBlock(u"(podpis pracodawcy)"_s, u"(data doręczenia i podpis pracownika)"_s);
        else
            s.Notes = statement + SignatureBlock(u"(podpis pracownika)"_s, u"(data otrzymania i podpis pracodawcy)"_s);
        // A fixed end that comes before the notice runs out ends the contract first. With an end
        // on 31 March and a notice until 30 April the warning appears, while the document still
        // prints 30 April. An end date of 0 means no fixed end and skips the test.
        if (endDate != 0 && n.EndDate > endDate)
            groupWarnings << Format(u"Umowa terminowa kończy się %s - przed upływem okresu wypowiedzenia; rozwiąże się z upływem czasu, "
                                    "na który została zawarta."_s,
                                    PrintDate(endDate));
        if (byEmployer && !probation)
            groupWarnings << u"Przyczyna wypowiedzenia: wpisz konkretną i rzeczywistą przyczynę (umowa na czas określony i nieokreślony "
                             "- art. 30 § 4 KP); przy reprezentacji przez związek zawodowy - konsultacja (art. 38 KP); sprawdź "
                             "szczególną ochronę (m.in. art. 39 - 4 lata przed wiekiem emerytalnym, art. 177 - ciąża i urlopy "
                             "rodzicielskie)."_s;
        break;
    }
    case TTerminationGroup::tgEmployerWithout:
    case TTerminationGroup::tgEmployeeWithout: {
        addModePairs();
        s.AddPair(u"Przyczyna uzasadniająca rozwiązanie umowy (art. 30 § 4 KP)"_s, HrDots);
        // The opening is the same for both sides; the branches below append their own instruction
        // and signature block, so they must use += and not assign.
        s.Notes = u"Rozwiązuję umowę o pracę bez zachowania okresu wypowiedzenia z dniem doręczenia oświadczenia.\r\n\r\n"_s;
        if (byEmployer) {
            s.Notes += u"Pouczenie: pracownikowi przysługuje prawo wniesienia odwołania do sądu pracy "
                       ".................................................... w terminie 21 dni od dnia doręczenia zawiadomienia o "
                       "rozwiązaniu umowy (art. 30 § 5 i art. 264 § 2 KP)."_s +
                       SignatureBlock(u"(podpis pracodawcy)"_s, u"(data doręczenia i podpis)"_s);
            groupWarnings << u"Rozwiązanie bez wypowiedzenia z winy pracownika (art. 52 KP) - najpóźniej w ciągu 1 miesiąca od uzyskania "
                             "wiadomości o okoliczności (art. 52 § 2 KP); związek zawodowy - opinia (art. 52 § 3 KP)."_s;
        } else {
            s.Notes += u"Rozwiązanie umowy z przyczyn z art. 55 § 1¹ KP: pracownikowi przysługuje odszkodowanie w wysokości "
                       "wynagrodzenia za okres wypowiedzenia (art. 55 § 1¹ KP)."_s +
                       SignatureBlock(u"(podpis pracownika)"_s, u"(data doręczenia i podpis)"_s);
        }
        break;
    }
    case TTerminationGroup::tgOther: {
        addModePairs();
        // The same choice as for an agreement: the contract's end day if there is one, else the
        // document date, here without a warning.
        s.AddPair(u"Ostatni dzień zatrudnienia"_s, PrintDate(endDate != 0 ? endDate : FDate));
        // 28R is the one code of this group with ready wording. The others get a line asking the
        // user to write the statement, with neutral signature captions because the side is not
        // known.
        if (code == u"28R"_s)
            s.Notes = u"Informuję, że umowa o pracę rozwiązuje się z upływem czasu, na który została zawarta (art. 30 § 1 pkt 4 KP)."_s +
                      SignatureBlock(u"(podpis pracodawcy)"_s, u"(data otrzymania i podpis pracownika)"_s);
        else
            s.Notes = u"Treść oświadczenia uzupełnij według trybu rozwiązania."_s + SignatureBlock(u"(podpis)"_s, u"(data doręczenia i podpis)"_s);
        break;
    }
    }
    // Has to come before AddWarningsSection, or the warnings of the branch would be left out of
    // the document.
    FWarnings << groupWarnings;
    AddPrintSection(d, s);
    AddWarningsSection(d);
    return d;
}

// Fills in the person, the position and the work time, and leaves the working conditions as dotted
// rows, because the contract data used here does not describe them. It also looks for an earlier
// contract that may make the examination unnecessary.
TPrintDocument TEmploymentDocumentBuilder::MedicalDocument()
{
    const TDateTime start = DateOf(FContract.StartDate);
    // Before the start the terms of the first day apply; after it, those in force on the document
    // date.
    const TEmploymentTerms terms = FRepository->TermsOn(FContract, std::max(start, FDate));
    const QString title = u"Skierowanie na badania lekarskie"_s;
    TPrintDocument d = TPrintDocument::Make(title, ContractSubtitle(), false);
    TPrintSection s = TPrintSection::Make(title);
    s.AddPair(u"Miejscowość i data"_s, PlaceAndDate(FDate));
    s.AddPair(u"Pracodawca (kierujący)"_s, EmployerText());
    s.AddPair(u"Rodzaj badania"_s, u"wstępne (art. 229 § 1 KP)"_s);
    const QString pesel = FPerson.Pesel.trimmed();
    // The person is identified by the PESEL number or, when that is blank, by the date of birth;
    // one of the two is printed, not both.
    s.AddPair(u"Osoba kierowana (przyjmowana do pracy)"_s,
              PersonFullName(FPerson) + (pesel.isEmpty() ? u", data urodzenia "_s + PrintDate(DateOf(FPerson.BirthDate)) : u", PESEL "_s + pesel));
    s.AddPair(u"Adres zamieszkania"_s, FPerson.AddressText());
    s.AddPair(u"Stanowisko"_s, terms.Position);
    s.AddPair(u"Wymiar czasu pracy"_s, WorkTimeFractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator));
    s.AddColumn(u"Czynniki niebezpieczne, szkodliwe dla zdrowia lub uciążliwe (opis warunków pracy)"_s, 70, TPrintAlign::paLeft);
    s.AddColumn(u"Wielkość narażenia"_s, 30, TPrintAlign::paLeft);
    // One row for each group of factors, with dots for the description and an empty cell for the
    // exposure, to be completed by hand.
    for (const QString& factor : {u"fizyczne"_s, u"pyły"_s, u"chemiczne"_s, u"biologiczne"_s, u"inne (w tym niebezpieczne)"_s})
        s.AddRow({factor + u": "_s + HrDots, QString()});
    s.Notes = u"Skierowanie wydaje pracodawca (art. 229 § 4a KP); zakres skierowania - rozporządzenie Ministra Zdrowia i Opieki "
              "Społecznej z 30.05.1996 r. w sprawie przeprowadzania badań lekarskich pracowników. Pracodawca nie może dopuścić do "
              "pracy pracownika bez aktualnego orzeczenia lekarskiego o braku przeciwwskazań."_s +
              SignatureBlock(u"(podpis pracodawcy)"_s, QString());
    for (const TEmploymentContract& other : FContracts) {
        const TDateTime otherEnd = DateOf(other.EndDate);
        // Keeps other contracts that ended before this one starts, by at most 30 days. For a start
        // on 1 April an end on 2 March is 30 days away and counts; 1 March is 31 days away and
        // does not. An open-ended contract, with 0, is passed over before the subtraction.
        if (other.Id == FContract.Id || otherEnd == 0 || otherEnd >= start || start - otherEnd > 30)
            continue;
        // The position must be the same apart from case and outer spaces. Each contract that
        // passes adds a warning of its own.
        if (other.Position.trimmed().compare(terms.Position.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        FWarnings << Format(u"Poprzednia umowa (%s) skończyła się %s - przy ponownym przyjęciu na to samo stanowisko w ciągu 30 dni "
                            "badanie wstępne nie jest wymagane (art. 229 § 1¹ pkt 1 KP), jeśli pracownik ma aktualne orzeczenie."_s,
                            other.Number, PrintDate(otherEnd));
    }
    FWarnings << u"Opis warunków pracy uzupełnij według oceny ryzyka zawodowego stanowiska."_s;
    AddPrintSection(d, s);
    AddWarningsSection(d);
    return d;
}

// Draws on two sources: the pairs at the top come from the leave year worked out by the
// repository, the table from the recorded absences and their days. Hours used before the move to
// the program have a pair of their own and are not added to the table's total.
TPrintDocument TEmploymentDocumentBuilder::LeaveCardDocument()
{
    // A year of 0 in the request means the year of the document date.
    const int year = FRequest.Year != 0 ? FRequest.Year : ToQDate(FDate).year();
    const TLeaveYear l = FRepository->LeaveYear(FContract.PersonId, year);
    // Shows an amount of hours as days and hours together; the leave year does the conversion, so
    // the pairs that use it share one length of a day.
    const auto h = [&l](Currency AHours) { return DaysHoursText(l.HoursToDays(AHours), AHours); };

    TPrintDocument d = TPrintDocument::Make(u"Karta urlopowa"_s, Format(u"%s - %d"_s, FPerson.FullName(), year), false);
    TPrintSection s = TPrintSection::Make(Format(u"Karta urlopowa za %d r."_s, year));
    s.AddPair(u"Pracodawca"_s, EmployerText());
    s.AddPair(u"Pracownik"_s, PersonFullName(FPerson));
    s.AddPair(u"Wymiar urlopu wypoczynkowego w roku"_s, h(l.EntitlementHours) + (l.Rule.isEmpty() ? QString() : u" - "_s + l.Rule));
    s.AddPair(u"Urlop zaległy z lat poprzednich"_s, h(l.CarryHours));
    s.AddPair(u"Korekty"_s, HoursText(l.AdjustHours) + u" godz."_s);
    s.AddPair(u"Do wykorzystania"_s, h(l.AvailableHours()));
    s.AddPair(u"Wykorzystano"_s, h(l.UsedHours));
    if (l.HasPrior)
        s.AddPair(u"w tym przed przejściem do programu"_s,
                  h(l.PriorUsedHours) + u" (dane z poprzedniego programu; limity zwolnień poniżej - razem z nimi)"_s);
    s.AddPair(u"Pozostało"_s, h(l.RemainingHours()));
    // The limits printed here and in the next three pairs, 4 days, 16 hours, 16 hours and 5 days,
    // are written into this code. A change in the law has to be made here by hand.
    s.AddPair(u"Urlop na żądanie (art. 167² KP)"_s, Format(u"%d z %d dni"_s, l.OnDemandDays, 4));
    s.AddPair(u"Zwolnienie na opiekę nad dzieckiem (art. 188 KP)"_s, Format(u"%s z %d godz."_s, HoursText(l.ChildCareHours), 16));
    s.AddPair(u"Zwolnienie - siła wyższa (art. 148¹ KP)"_s, Format(u"%s z %d godz."_s, HoursText(l.ForceMajeureHours), 16));
    s.AddPair(u"Urlop opiekuńczy (art. 173¹ KP)"_s, Format(u"%d z %d dni"_s, l.CarerDays, 5));
    if (!l.Employed)
        FWarnings << Format(u"W %d r. pracownik nie ma umowy o pracę."_s, year);

    s.AddColumn(u"Od"_s, 14, TPrintAlign::paCenter);
    s.AddColumn(u"Do"_s, 14, TPrintAlign::paCenter);
    s.AddColumn(u"Rodzaj"_s, 44, TPrintAlign::paLeft);
    s.AddColumn(u"Dni pracy"_s, 12, TPrintAlign::paRight);
    s.AddColumn(u"Godziny"_s, 16, TPrintAlign::paRight);
    const TDateTime yearFrom = EncodeDate(year, 1, 1);
    const TDateTime yearTo = EncodeDate(year, 12, 31);
    TAbsences absences = FRepository->GetAbsences(FContract.CompanyId, FContract.PersonId, yearFrom, yearTo);
    // Sorted by the first day; the stable sort leaves absences that start on the same day in the
    // order in which the repository returned them.
    std::stable_sort(absences.begin(), absences.end(),
                     [](const TAbsence& A, const TAbsence& B) { return DateOf(A.DateFrom) < DateOf(B.DateFrom); });
    // Read once for the person before the loop, which then picks out the days of each absence by
    // its id.
    const TAbsenceDays days = FRepository->AbsenceDays(FContract.PersonId);
    int totalDays = 0;
    Currency totalHours;
    bool anyRow = false;
    for (const TAbsence& a : absences) {
        // Carer leave is let in by name next to the paid kinds, since the card shows its limit
        // above. Other absences, such as those that are neither paid leave nor carer leave, get no
        // row.
        if (!AbsenceKindIsPaidLeave(a.Kind) && a.Kind != TAbsenceKind::akCarerLeave)
            continue;
        int count = 0;
        Currency hours;
        for (const TAbsenceDay& day : TAbsenceDayArrayHelper::OfAbsence(days, a.Id)) {
            const TDateTime date = DateOf(day.Date);
            // Counts days of this year that carry hours, so days off inside a leave add nothing.
            // For a leave from 30 December to 3 January, the card of the earlier year counts at
            // most 30 and 31 December.
            if (date < yearFrom || date > yearTo || day.Hours <= Currency())
                continue;
            ++count;
            hours += day.Hours;
        }
        // The dates are cut to the year just like the days: the leave from 30 December to 3
        // January shows as 30 to 31 December here, and as 1 to 3 January on the next year's card.
        s.AddRow({PrintDate(std::max(yearFrom, DateOf(a.DateFrom))), PrintDate(std::min(yearTo, DateOf(a.DateTo))), AbsenceKindText(a.Kind),
                  QString::number(count), HoursText(hours)});
        anyRow = true;
        // The total covers annual leave alone; the remaining kinds have their rows but do not
        // enter the sum.
        if (AbsenceKindIsAnnualLeave(a.Kind)) {
            totalDays += count;
            totalHours += hours;
        }
    }
    // Without any row the table states that there was no leave, and the total below prints zeros.
    if (!anyRow)
        s.AddRow({QString(), QString(), u"brak urlopów i zwolnień w roku"_s, QString(), QString()});
    s.AddTotal({QString(), QString(), u"Urlop wypoczynkowy razem (z urlopem na żądanie)"_s, QString::number(totalDays), HoursText(totalHours)});
    s.Notes = u"Urlopu udziela się w dni pracy według rozkładu czasu pracy, w godzinach z rozkładu (art. 154¹ KP); urlop "
              "niewykorzystany do końca roku - do 30 września następnego roku (art. 168 KP)."_s;
    AddPrintSection(d, s);
    AddWarningsSection(d);
    return d;
}
