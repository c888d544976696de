// The HR documents of a contract: the kinds and the request, notice periods and service days on real calendar
// dates worked out by hand, and each document's text read back from the printout over the payroll test store.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/uEmploymentDocuments.h"
#include "payroll/hr/uEmploymentDocumentsInternal.h"
#include "payroll/model/uPayrollTypes.h"

#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TDateTime Ymd(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// The contract lives in memory only and carries just these four fields; the rest keep the type's
// defaults. An AEnd of 0 means no end day. AId matters where a test puts two contracts in one set,
// so those cases give each its own id.
TEmploymentContract MemoryContract(TEmploymentKind AKind, TDateTime AStart, TDateTime AEnd, qint32 AId = 1)
{
    TEmploymentContract c;
    c.Id = AId;
    c.Kind = AKind;
    c.StartDate = AStart;
    c.EndDate = AEnd;
    return c;
}

// Shared ground for the tests that need the store: one company with a full address and a
// representative, one employee, Anna, and helpers that add contracts and absences, build a
// document through Repo and read single values back from its printed text. GoogleTest makes a new
// fixture object for each test, so Anna and the contract counter start afresh.
class EmploymentDocumentsTest : public TParentalStoreTest {
protected:
    // The expected texts rest on these values: the town "Warszawa" printed before the date comes
    // from the second address line, and "Jan Kowalski" from imie and nazwisko. A change here has
    // to be carried into the tests below.
    EmploymentDocumentsTest()
    {
        Exec(u"UPDATE firma SET nazwa = 'Alfa sp. z o.o.', adres_linia1 = 'ul. Długa 5', adres_linia2 = '00-950 Warszawa', "
             "imie = 'Jan', nazwisko = 'Kowalski' WHERE id = %1"_s.arg(Company));
        Anna = AddWoman(u"Nowak"_s, u"Anna"_s);
        Exec(u"UPDATE umowa_wykonawca SET ulica = 'Polna', nr_domu = '3', kod_pocztowy = '00-001', miejscowosc = 'Warszawa' "
             "WHERE id = %1"_s.arg(Anna));
    }

    // AKind 1 probation, 2 fixed term, 3 open-ended.
    qint32 Contract(const QString& AStart, const QString& AEnd, int AKind = 3, qint32 APerson = 0, int ANumerator = 1, int ADenominator = 1)
    {
        // The counter is raised before use, so contracts are numbered UP/1/2025, UP/2/2025 and so
        // on in the order of the calls, whatever their start year. Tests expect these numbers: a
        // Contract call inserted in the middle of a test shifts the later ones. An empty AEnd
        // leaves the contract without an end day.
        const qint32 id = AddContract(APerson ? APerson : Anna, {u"UP/%1/2025"_s.arg(++FContracts), AStart, AEnd, 1, u"5000"_s, ANumerator, ADenominator});
        Exec(u"UPDATE umowa_o_prace SET rodzaj = %1 WHERE id = %2"_s.arg(AKind).arg(id));
        return id;
    }
    // Writes the columns straight into the table, so a test can store values as a user might have
    // typed them, with stray spaces or in lower case. The caller quotes the text values itself.
    // AAssignments must hold no %1 or %2, as the second arg() would fill that marker in place of
    // the id.
    void Set(qint32 AContract, const QString& AAssignments) { Exec(u"UPDATE umowa_o_prace SET %1 WHERE id = %2"_s.arg(AAssignments).arg(AContract)); }
    // Saved through the repository and for Anna only. Both days belong to the absence: 3 to 4
    // February makes two days.
    void Absence(TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo)
    {
        TAbsence a = NewAbsence(Company, Anna, AKind, AFrom, ATo);
        Repo.SaveAbsence(a, u"anna"_s);
    }
    // Builds the document and also checks it with Validate, whose empty answer means no objection,
    // so each test that prints through here covers validation too. The check is an EXPECT because
    // an ASSERT cannot stand in a function that returns a value; the document is returned even
    // when it fails.
    TPrintDocument Build(TEmploymentDocumentKind AKind, qint32 AContract, TDateTime ADate, qint32 AChange = 0, qint32 AYear = 0)
    {
        TEmploymentDocumentRequest r = MakeEmploymentDocumentRequest(AKind, AContract, ADate);
        r.ChangeId = AChange;
        // Zero keeps the year that the request already took from ADate; only the leave card tests
        // pass another one.
        if (AYear)
            r.Year = AYear;
        TPrintDocument d = BuildEmploymentDocument(&Repo, r);
        EXPECT_EQ(d.Validate(), QString()) << EmploymentDocumentKindText(AKind).toStdString();
        return d;
    }
    QString Text(TEmploymentDocumentKind AKind, qint32 AContract, TDateTime ADate, qint32 AChange = 0, qint32 AYear = 0)
    {
        return Build(AKind, AContract, ADate, AChange, AYear).Text();
    }
    // For requests that must be refused. It calls the builder directly and not through Build,
    // since a refusal leaves no document to validate.
    QString BuildError(TEmploymentDocumentKind AKind, qint32 AContract, TDateTime ADate, qint32 AChange = 0)
    {
        TEmploymentDocumentRequest r = MakeEmploymentDocumentRequest(AKind, AContract, ADate);
        r.ChangeId = AChange;
        return MessageOf<EPayrollError>([&] { BuildEmploymentDocument(&Repo, r); });
    }
    // The value of a pair, the text after "ACaption: " up to the line's end.
    static QString Pair(const QString& AText, const QString& ACaption)
    {
        // The key opens with a line break and closes with a colon, so a caption matches only as a
        // whole from the start of a line. "Umowa o pracę" in the middle of a sentence or as the
        // document's title is not taken for the pair. When a caption occurs more than once, the
        // first one counts.
        const QString key = u"\r\n"_s + ACaption + u": "_s;
        const qsizetype at = AText.indexOf(key);
        // A marker of its own tells a pair that is not printed from one printed with an empty
        // value.
        if (at < 0)
            return u"<none>"_s;
        const qsizetype from = at + key.size();
        return AText.mid(from, AText.indexOf(u"\r\n"_s, from) - from);
    }
    // Finds the section by its exact title and takes the second cell of each row, the text of the
    // remark. The result is empty when the document has no such section; value(1) gives an empty
    // string for a row that is too short, where at(1) would assert.
    static QStringList Remarks(const TPrintDocument& ADocument)
    {
        QStringList texts;
        for (const TPrintSection& s : ADocument.Sections)
            if (s.Title == u"Do uzupełnienia i sprawdzenia (poza dokumentem)"_s)
                for (const TPrintRow& r : s.Rows)
                    texts << r.Cells.value(1);
        return texts;
    }

    qint32 Anna = 0;

private:
    int FContracts = 0;
};

using DK = TEmploymentDocumentKind;

} // namespace

TEST(EmploymentDocumentKindsTest, TextsFlagsAndTheRequest)
{
    // The list follows the order of the enum, because the loop casts the index to the kind:
    // inserting or moving a kind means moving its text and the two indexes below. The last two
    // kinds share one text.
    const QStringList texts{u"Umowa o pracę"_s,
                            u"Informacja o warunkach zatrudnienia (art. 29 § 3 KP)"_s,
                            u"Zmiana warunków umowy (porozumienie zmieniające)"_s,
                            u"Rozwiązanie umowy (wypowiedzenie, porozumienie stron)"_s,
                            u"Skierowanie na badania lekarskie wstępne"_s,
                            u"Karta urlopowa za rok"_s,
                            u"Świadectwo pracy"_s,
                            u"Świadectwo pracy"_s};
    for (int i = 0; i < texts.size(); ++i) {
        const auto kind = static_cast<TEmploymentDocumentKind>(i);
        EXPECT_EQ(EmploymentDocumentKindText(kind), texts.at(i)) << i;
        // Index 2 is the change of terms, the one kind that needs a chosen change; index 5 below
        // is the leave card, the one that needs a year.
        EXPECT_EQ(EmploymentDocumentNeedsChange(kind), i == 2) << i;
        EXPECT_EQ(EmploymentDocumentNeedsYear(kind), i == 5) << i;
    }

    // The 0.75 puts the moment at 18:00 of the last day of the year. The request must drop the
    // time and keep the day, so that Date is a whole day and Year stays 2024.
    const TEmploymentDocumentRequest r = MakeEmploymentDocumentRequest(DK::edkLeaveCard, 7, Ymd(2024, 12, 31) + 0.75);
    EXPECT_EQ(r.Kind, DK::edkLeaveCard);
    EXPECT_EQ(r.ContractId, 7);
    EXPECT_EQ(r.Date, Ymd(2024, 12, 31));
    EXPECT_EQ(r.Year, 2024);
    EXPECT_EQ(r.ChangeId, 0);
    EXPECT_FALSE(r.IncludePay);
    // A zero date stands for no day, so the year stays 0 and is not worked out from it.
    EXPECT_EQ(MakeEmploymentDocumentRequest(DK::edkContract, 7, 0).Year, 0);
}

// Each case gives a contract, the set it belongs to and the day of the notice, and expects the
// length, the legal basis, the last day and the service. The cases sit on the edges of the rules:
// 14 against 15 days of probation, service that passes a threshold while the notice runs, and a
// Saturday against the Sunday and Monday after it.
TEST(EmploymentNoticeTest, NoticePeriodsAgainstHandComputedDates)
{
    using E = TEmploymentKind;
    const struct {
        const char* Name;
        TEmploymentContracts Contracts; // the first is the contract of the notice
        // The day the notice is given, which does not count itself. For 3 working days from
        // Wednesday 30 April 2025 the 1st and 3rd of May are holidays and the 4th is a Sunday, so
        // the days are 2, 5 and 6 May.
        TDateTime Notice;
        QString Text, Basis;
        // The last day of the notice. Weeks end on a Saturday and must be full: two weeks given on
        // Saturday 1 March end on the 15th, but given on Sunday the 2nd or Monday the 3rd they end
        // on the 22nd. Months end on the last day of a calendar month.
        TDateTime End;
        // Service runs to the end of the notice, not to the day it is given, and that decides its
        // length. From 2021.01.01, a month given on 20 December 2023 would end on 31 January 2024,
        // past three years, so three months apply, to 31 March: 3 * 365 + 91 = 1186 days. With an
        // earlier contract, 366 days of 2024 and 120 of 2025 make 486.
        QString Service;
    } cases[] = {
        {"14-day probation past the 1 and 3 May holidays and the weekend",
         {MemoryContract(E::ekProbation, Ymd(2025, 4, 22), Ymd(2025, 5, 5))}, Ymd(2025, 4, 30), u"3 dni robocze"_s, u"art. 34 pkt 1 KP"_s,
         Ymd(2025, 5, 6), u"okres próbny 2025.04.22 - 2025.05.05"_s},
        {"probation without an end day", {MemoryContract(E::ekProbation, Ymd(2025, 4, 22), 0)}, Ymd(2025, 4, 30), u"3 dni robocze"_s,
         u"art. 34 pkt 1 KP"_s, Ymd(2025, 5, 6), u"okres próbny 2025.04.22 - 2025.04.22"_s},
        {"15-day probation", {MemoryContract(E::ekProbation, Ymd(2025, 3, 1), Ymd(2025, 3, 15))}, Ymd(2025, 3, 5), u"1 tydzień"_s,
         u"art. 34 pkt 2 KP"_s, Ymd(2025, 3, 15), u"okres próbny 2025.03.01 - 2025.03.15"_s},
        {"three-month probation", {MemoryContract(E::ekProbation, Ymd(2025, 1, 1), Ymd(2025, 3, 31))}, Ymd(2025, 3, 3), u"2 tygodnie"_s,
         u"art. 34 pkt 3 KP"_s, Ymd(2025, 3, 22), u"okres próbny 2025.01.01 - 2025.03.31"_s},
        {"three years reached while a month runs", {MemoryContract(E::ekIndefinite, Ymd(2021, 1, 1), 0)}, Ymd(2023, 12, 20),
         u"3 miesiące"_s, u"art. 36 § 1 pkt 3 KP"_s, Ymd(2024, 3, 31), u"zatrudnienie u pracodawcy: 1186 dni (od 2021.01.01)"_s},
        {"six months reached while two weeks run", {MemoryContract(E::ekIndefinite, Ymd(2025, 1, 1), 0)}, Ymd(2025, 6, 25), u"1 miesiąc"_s,
         u"art. 36 § 1 pkt 2 KP"_s, Ymd(2025, 7, 31), u"zatrudnienie u pracodawcy: 212 dni (od 2025.01.01)"_s},
        {"two weeks given on a Saturday", {MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 12, 31))}, Ymd(2025, 3, 1),
         u"2 tygodnie"_s, u"art. 36 § 1 pkt 1 KP"_s, Ymd(2025, 3, 15), u"zatrudnienie u pracodawcy: 74 dni (od 2025.01.01)"_s},
        {"two weeks given on a Sunday", {MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 12, 31))}, Ymd(2025, 3, 2),
         u"2 tygodnie"_s, u"art. 36 § 1 pkt 1 KP"_s, Ymd(2025, 3, 22), u"zatrudnienie u pracodawcy: 81 dni (od 2025.01.01)"_s},
        {"two weeks given on a Monday", {MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 12, 31))}, Ymd(2025, 3, 3),
         u"2 tygodnie"_s, u"art. 36 § 1 pkt 1 KP"_s, Ymd(2025, 3, 22), u"zatrudnienie u pracodawcy: 81 dni (od 2025.01.01)"_s},
        {"an earlier contract counts toward the service",
         {MemoryContract(E::ekIndefinite, Ymd(2025, 1, 1), 0, 2), MemoryContract(E::ekFixedTerm, Ymd(2024, 1, 1), Ymd(2024, 12, 31), 1)},
         Ymd(2025, 3, 12), u"1 miesiąc"_s, u"art. 36 § 1 pkt 2 KP"_s, Ymd(2025, 4, 30), u"zatrudnienie u pracodawcy: 486 dni (od 2024.01.01)"_s},
    };
    for (const auto& k : cases) {
        // Noon is added to the day to show that a time of day changes neither the length nor the
        // end of the notice.
        const TEmploymentNotice n = NoticePeriodOn(k.Contracts.first(), k.Contracts, k.Notice + 0.5);
        EXPECT_EQ(n.Text, k.Text) << k.Name;
        EXPECT_EQ(n.Basis, k.Basis) << k.Name;
        // Compared as printed dates, so a failed case shows two readable days and not two day
        // numbers.
        EXPECT_EQ(PrintDate(n.EndDate), PrintDate(k.End)) << k.Name;
        EXPECT_EQ(n.ServiceText, k.Service) << k.Name;
    }
    // Without the set the contract alone counts.
    EXPECT_EQ(NoticePeriodOn(MemoryContract(E::ekIndefinite, Ymd(2025, 1, 1), 0), {}, Ymd(2025, 3, 1)).Text, u"2 tygodnie"_s);
}

TEST(EmploymentNoticeTest, ServiceDaysCountEachDayOnceAndNoticeEndsCountFromTheDay)
{
    using E = TEmploymentKind;
    // The days 20 to 31 January lie in both contracts and count once: 31 days of January and 10 of
    // February make 41.
    const TEmploymentContracts overlapping{MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 1, 31), 1),
                                           MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 20), Ymd(2025, 2, 10), 2)};
    EXPECT_EQ(ServiceDays(overlapping, Ymd(2025, 12, 31)), 41);
    // The second contract lies wholly inside the first and adds nothing. It also must not pull the
    // end of the covered span back from 31 to 20 January.
    const TEmploymentContracts contained{MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 1, 31), 1),
                                         MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 10), Ymd(2025, 1, 20), 2)};
    EXPECT_EQ(ServiceDays(contained, Ymd(2025, 12, 31)), 31);
    // The later contract stands first and has no end day, so the set need not come sorted and an
    // open contract runs to the day asked about. February lies between the two and is not counted;
    // both 1 and 10 March are.
    const TEmploymentContracts gap{MemoryContract(E::ekFixedTerm, Ymd(2025, 3, 1), 0, 2),
                                   MemoryContract(E::ekFixedTerm, Ymd(2025, 1, 1), Ymd(2025, 1, 31), 1)};
    EXPECT_EQ(ServiceDays(gap, Ymd(2025, 3, 10)), 31 + 10);
    // On 15 January the first contract is cut at that day and the second, which starts in March,
    // has not begun: 15 days.
    EXPECT_EQ(ServiceDays(gap, Ymd(2025, 1, 15)), 15);
    EXPECT_EQ(ServiceDays({}, Ymd(2025, 1, 15)), 0);
    // The earliest start in the set, not the start of its first element; an empty set gives 0.
    EXPECT_EQ(FirstStartDate(gap), Ymd(2025, 1, 1));
    EXPECT_EQ(FirstStartDate({}), 0);

    // The month in which the notice is given does not count, even when it is given on that month's
    // last day. From 15 October one full month is November; from 30 November 2023 three are
    // December, January and February, which ends on the 29th in 2024.
    EXPECT_EQ(MonthsNoticeEnd(Ymd(2024, 10, 15), 1), Ymd(2024, 11, 30));
    EXPECT_EQ(MonthsNoticeEnd(Ymd(2023, 11, 30), 3), Ymd(2024, 2, 29));
    EXPECT_EQ(WeeksNoticeEnd(Ymd(2025, 3, 8), 1), Ymd(2025, 3, 15)); // a Saturday: the next full week
}

TEST_F(EmploymentDocumentsTest, TheContractPrintsItsPairsClausesAndRemarks)
{
    // Half time, open-ended. The hours below follow from the fraction: 8 * 1/2 = 4 a day and 40 *
    // 1/2 = 20 a week.
    const qint32 c = Contract(u"2025-02-01"_s, {}, 3, 0, 1, 2);
    // The share for author's rights, in percent. It brings the "w tym 80% wynagrodzenia" passage
    // into the pay; the second contract of this test leaves it out and must print no such words.
    Set(c, u"prawa_autorskie = 80"_s);
    const TPrintDocument d = Build(DK::edkContract, c, Ymd(2025, 1, 20));
    const QString t = d.Text();

    EXPECT_TRUE(t.startsWith(u"Umowa o pracę\r\nUP/1/2025 - Anna Nowak\r\nUmowa o pracę na czas nieokreślony\r\n"_s)) << t.toStdString();
    // The printed day matches the contract's start and not the 20 January passed with the request.
    EXPECT_EQ(Pair(t, u"Zawarta (miejscowość i data)"_s), u"Warszawa, 2025.02.01"_s);
    // Only the beginning is compared, as the tax number that follows is not set in this fixture.
    // The same holds for the rest of the PESEL further down, whose first six digits give the birth
    // date 15 March 1985.
    EXPECT_TRUE(Pair(t, u"Pracodawca"_s).startsWith(u"Alfa sp. z o.o., ul. Długa 5, 00-950 Warszawa, NIP "_s)) << t.toStdString();
    EXPECT_FALSE(Pair(t, u"Pracodawca"_s).contains(u"REGON"_s));
    EXPECT_EQ(Pair(t, u"reprezentowany przez"_s), u"Jan Kowalski"_s);
    EXPECT_TRUE(Pair(t, u"Pracownik"_s).startsWith(u"Anna Nowak, zam. Polna 3, 00-001 Warszawa, PESEL 850315"_s)) << t.toStdString();
    // An open-ended contract prints neither a probation period nor a duration, so both captions
    // must be missing altogether.
    EXPECT_EQ(Pair(t, u"Okres próbny"_s), u"<none>"_s);
    EXPECT_EQ(Pair(t, u"Czas trwania umowy"_s), u"<none>"_s);
    // The contract names no place of work, so the company's address is printed in its stead, and
    // the remark checked at the end of this part tells the user so.
    EXPECT_EQ(Pair(t, u"Miejsce wykonywania pracy"_s), u"siedziba pracodawcy: ul. Długa 5, 00-950 Warszawa"_s);
    EXPECT_EQ(Pair(t, u"Wymiar czasu pracy"_s), u"1/2 etatu (4 godz. na dobę, przeciętnie 20 godz. tygodniowo)"_s);
    EXPECT_EQ(Pair(t, u"Wynagrodzenie (składniki)"_s),
              u"5 000,00 zł brutto miesięcznie (wynagrodzenie zasadnicze); w tym 80% wynagrodzenia - za przeniesienie autorskich praw "
              "majątkowych do utworów stworzonych w ramach obowiązków pracowniczych; inne składniki - zgodnie z regulaminem "
              "wynagradzania (jeśli jest) albo według uzgodnień stron"_s);
    EXPECT_EQ(Pair(t, u"Termin wypłaty wynagrodzenia"_s), u"ostatni dzień miesiąca"_s);
    // Both signature fields share two lines: dotted lines of 52 characters with 10 spaces between,
    // and under them the captions. Padding the first caption to 45 characters puts the second one
    // after 3 + 45 + 10 = 58.
    EXPECT_TRUE(t.contains(u"\r\n\r\n"_s + QString(52, u'.') + QString(10, u' ') + QString(52, u'.') + u"\r\n   "_s +
                           u"(podpis pracownika)"_s.leftJustified(45) + QString(10, u' ') +
                           u"(podpis pracodawcy lub osoby reprezentującej pracodawcę)\r\n\r\nPotwierdzam otrzymanie"_s));
    EXPECT_EQ(Remarks(d), QStringList{u"Miejsce wykonywania pracy: w umowie nie wpisano miejsca pracy - program wpisał siedzibę pracodawcy; "
                                      "popraw w umowie, jeśli praca jest wykonywana gdzie indziej albo w kilku miejscach (art. 29 § 1 "
                                      "pkt 2 KP)."_s});

    // A probation contract, a place of its own, no company address, no share for author's rights.
    const qint32 p = Contract(u"2025-03-01"_s, u"2025-05-31"_s, 1);
    // A position made of spaces only counts as missing and leads to the third remark. The place is
    // given here, so there is no remark about it.
    Set(p, u"miejsce_pracy = 'Magazyn, Radom', stanowisko = '  '"_s);
    // Clears the address of the one company all contracts share, so it has to come after the first
    // contract is printed. The last contract of this test relies on it as well.
    Exec(u"UPDATE firma SET adres_linia1 = '', adres_linia2 = '' WHERE id = %1"_s.arg(Company));
    const TPrintDocument probation = Build(DK::edkContract, p, Ymd(2025, 3, 1));
    const QString pt = probation.Text();
    EXPECT_EQ(Pair(pt, u"Okres próbny"_s), u"od 2025.03.01 do 2025.05.31"_s);
    // A value the program cannot know is printed as a dotted line of 52 characters to be filled in
    // by hand.
    EXPECT_EQ(Pair(pt, u"Zamierzony okres umowy po okresie próbnym (art. 25 § 2 KP)"_s), QString(52, u'.'));
    EXPECT_EQ(Pair(pt, u"Miejsce wykonywania pracy"_s), u"Magazyn, Radom"_s);
    // Without a town the date stands alone, with no comma before it.
    EXPECT_EQ(Pair(pt, u"Zawarta (miejscowość i data)"_s), u"2025.03.01"_s);
    EXPECT_FALSE(pt.contains(u"autorskich"_s));
    const QStringList remarks = Remarks(probation);
    // An ASSERT, because at(0) to at(2) below would run past the end of a shorter list.
    ASSERT_EQ(remarks.size(), 3) << remarks.join(u'\n').toStdString();
    EXPECT_EQ(remarks.at(0), u"Podaj miejscowość sporządzenia dokumentu (adres firmy bez miejscowości)."_s);
    EXPECT_TRUE(remarks.at(1).startsWith(u"Okres próbny: wpisz okres zamierzonej umowy"_s));
    EXPECT_EQ(remarks.at(2), u"Rodzaj pracy: w umowie brak stanowiska."_s);

    // With neither a place in the contract nor a company address there is nothing to fall back on,
    // so the place becomes a dotted line.
    const qint32 bare = Contract(u"2025-03-01"_s, {});
    EXPECT_EQ(Pair(Text(DK::edkContract, bare, Ymd(2025, 3, 1)), u"Miejsce wykonywania pracy"_s), QString(52, u'.'));
}

TEST_F(EmploymentDocumentsTest, TheConditionsTakeTheNightPeriodPayDayPpkAndSettlementPeriod)
{
    const qint32 c = Contract(u"2025-01-01"_s, {});
    // Returns the content of one numbered point. Its row prints as point, name and content with "
    // | " between them; the search starts at a line break so that "2" is found only as the first
    // cell. section() from the third field on keeps any further separators that belong to the
    // content. A point that is not printed gives an empty text.
    const auto row = [](const QString& AText, const QString& APoint) {
        const qsizetype at = AText.indexOf(u"\r\n"_s + APoint + u" | "_s);
        return at < 0 ? QString() : AText.mid(at + 2, AText.indexOf(u"\r\n"_s, at + 2) - at - 2).section(u" | "_s, 2);
    };

    // First the defaults, before any settings are stored: settlement over one month, pay on the
    // last day of the month, night from 22:00 to 06:00 and no PPK. From 1 January to March the
    // service is under six months, hence two weeks' notice.
    const TPrintDocument d = Build(DK::edkConditions, c, Ymd(2025, 3, 10));
    QString t = d.Text();
    EXPECT_EQ(Pair(t, u"Umowa o pracę"_s), u"UP/1/2025 z 2025.01.01, na czas nieokreślony"_s);
    EXPECT_TRUE(row(t, u"1 a)"_s).endsWith(u"system czasu pracy: %1, okres rozliczeniowy: 1 miesiąc"_s.arg(WorkTimeSystemText(TWorkTimeSystem::wtsBasic).toLower()))) << row(t, u"1 a)"_s).toStdString();
    EXPECT_TRUE(row(t, u"1 i)"_s).startsWith(u"urlop wypoczynkowy 20 dni"_s));
    EXPECT_TRUE(row(t, u"1 j)"_s).contains(u"okres wypowiedzenia: 2 tygodnie (art. 36 § 1 pkt 1 KP)"_s));
    EXPECT_TRUE(row(t, u"1 m)"_s).startsWith(u"wynagrodzenie raz w miesiącu, ostatni dzień miesiąca, przelewem"_s));
    EXPECT_TRUE(row(t, u"1 m)"_s).contains(u"pora nocna: 22:00 - 06:00;"_s));
    EXPECT_FALSE(row(t, u"2"_s).contains(u"PPK"_s));
    // The conditions themselves and the remarks. The size is asserted before the first section is
    // read by index.
    ASSERT_EQ(d.Sections.size(), 2);
    EXPECT_EQ(d.Sections.at(0).Rows.size(), 14);
    EXPECT_TRUE(Remarks(d).last().startsWith(u"Uzupełnij: składniki wynagrodzenia z regulaminu (1 h)"_s));

    Set(c, u"okres_rozliczeniowy = 12"_s);
    // The night's start is kept in minutes after midnight: 1260 / 60 = 21:00, and eight hours
    // later it is 05:00.
    Exec(u"INSERT INTO pelvan_ustawienia (id_firma, pora_nocna_od) VALUES (%1, 1260)"_s.arg(Company));
    TContractPayerSettings payer = NewContractPayerSettings(Company);
    payer.PayDay = 10;
    Repo.Persons().SavePayerSettings(payer, u"anna"_s);
    TPpkSettings ppk = NewPpkSettings(Company, Ymd(2025, 1, 1));
    // The spaces around the name must be trimmed, as the text below expects "PFR TFI" directly
    // after the dash.
    ppk.Institution = u"  PFR TFI  "_s;
    Repo.SavePpkSettings(ppk, u"anna"_s);
    // Printed again, since the first text was taken before the settings were saved.
    t = Text(DK::edkConditions, c, Ymd(2025, 3, 10));
    EXPECT_TRUE(row(t, u"1 a)"_s).endsWith(u"okres rozliczeniowy: 12 miesiące"_s));
    EXPECT_TRUE(row(t, u"1 m)"_s).contains(u", 10. dzień miesiąca, przelewem"_s));
    EXPECT_TRUE(row(t, u"1 m)"_s).contains(u"pora nocna: 21:00 - 05:00;"_s));
    EXPECT_TRUE(row(t, u"2"_s).contains(u"; wpłaty do PPK - PFR TFI (jeśli pracownik uczestniczy); ochrona"_s)) << row(t, u"2"_s).toStdString();
    // Settings valid only later name no institution on the day.
    EXPECT_FALSE(row(Text(DK::edkConditions, c, Ymd(2024, 12, 1)), u"2"_s).contains(u"PPK"_s));
    // The store keeps starts from 21:00 to 23:00; the period wraps past midnight by its hour alone.
    EXPECT_EQ(DocumentNightPeriodText(1410), u"23:30 - 07:30"_s);
    // 1380 minutes are 23:00. Eight hours more make 1860, and less the 1440 of a full day 420,
    // which is 07:00.
    EXPECT_EQ(DocumentNightPeriodText(1380), u"23:00 - 07:00"_s);
}

TEST_F(EmploymentDocumentsTest, TheChangeAgreementComparesTheTermsBeforeAndFromItsDay)
{
    const qint32 c = Contract(u"2025-01-01"_s, {});
    // An id that belongs to no change of the contract is refused with a request to choose one.
    EXPECT_EQ(BuildError(DK::edkChange, c, Ymd(2025, 3, 1), 999), u"Wybierz zmianę warunków umowy (aneks)."_s);

    // The position differs from the contract's "Księgowa" only in letter case, so the table below
    // must call it unchanged. The pay goes from 5000 to 6000 and shows both amounts.
    const qint32 raise = AddChange(c, u"2025-04-01"_s, u"6000"_s, u"KSIĘGOWA"_s);
    // The trailing space is there to be trimmed: the line break follows the note at once in the
    // expected text.
    Exec(u"UPDATE umowa_o_prace_zmiana SET uwagi = 'podwyżka roczna ' WHERE id = %1"_s.arg(raise));
    // The document is dated before the change takes effect. The columns still compare the terms on
    // both sides of 1 April, the day of the change, and not those of the document's day.
    const TPrintDocument d = Build(DK::edkChange, c, Ymd(2025, 3, 20), raise);
    const QString t = d.Text();
    EXPECT_EQ(Pair(t, u"Umowa o pracę"_s), u"UP/1/2025 zawarta 2025.01.01"_s);
    EXPECT_EQ(Pair(t, u"Zmiana obowiązuje od dnia"_s), u"2025.04.01"_s);
    EXPECT_TRUE(t.contains(u"\r\nWarunek | Dotychczas | Od 2025.04.01\r\n"
                           "Rodzaj pracy (stanowisko) | Księgowa | bez zmian\r\n"
                           "Wymiar czasu pracy | 1/1 etatu (8 godz. na dobę, przeciętnie 40 godz. tygodniowo) | bez zmian\r\n"
                           "Wynagrodzenie | 5 000,00 zł brutto miesięcznie (wynagrodzenie zasadnicze) | 6 000,00 zł brutto miesięcznie "
                           "(wynagrodzenie zasadnicze)\r\nUwagi: podwyżka roczna\r\n\r\nStrony zgodnie postanawiają"_s))
        << t.toStdString();

    // A later change compares with the first; a change on the start day has the contract's own terms before it.
    const qint32 second = AddChange(c, u"2025-07-01"_s, u"6000"_s, u"Kierownik"_s);
    // The terms before the second change are those of the first: the position is printed as that
    // change spelled it, and the pay of 6000 is already in force, so it is unchanged. The first
    // change's note must not appear here.
    const QString later = Text(DK::edkChange, c, Ymd(2025, 6, 20), second);
    EXPECT_TRUE(later.contains(u"Rodzaj pracy (stanowisko) | KSIĘGOWA | Kierownik\r\n"_s)) << later.toStdString();
    EXPECT_TRUE(later.contains(u"Wynagrodzenie | 6 000,00 zł brutto miesięcznie (wynagrodzenie zasadnicze) | bez zmian\r\n"_s));
    EXPECT_FALSE(later.contains(u"Uwagi: "_s));
    const qint32 other = Contract(u"2025-02-01"_s, {});
    // There is no day of this contract before the change, so the left column takes the terms
    // written in the contract itself.
    const qint32 onStart = AddChange(other, u"2025-02-01"_s, u"7000"_s);
    EXPECT_TRUE(Text(DK::edkChange, other, Ymd(2025, 2, 1), onStart).contains(u"Rodzaj pracy (stanowisko) | Księgowa | Główna księgowa\r\n"_s));
}

TEST_F(EmploymentDocumentsTest, TheTerminationFollowsTheModeGroup)
{
    const qint32 c = Contract(u"2024-01-01"_s, {});
    EXPECT_EQ(BuildError(DK::edkTermination, c, Ymd(2025, 3, 3)),
              u"W umowie nie wpisano trybu rozwiązania (zakładka „Rozwiązanie”) - wybierz tryb, np. 22R porozumienie stron, 23R "
              "wypowiedzenie przez pracodawcę, 24R przez pracownika."_s);

    // The code is stored in lower case with spaces around it and must still be recognised as 23R.
    Set(c, u"rozwiazanie_tryb = ' 23r '"_s);
    Absence(TAbsenceKind::akLeave, Ymd(2025, 3, 3), Ymd(2025, 3, 4));
    Absence(TAbsenceKind::akUnexcused, Ymd(2025, 3, 5), Ymd(2025, 3, 5));
    const TPrintDocument notice = Build(DK::edkTermination, c, Ymd(2025, 3, 3));
    const QString t = notice.Text();
    EXPECT_TRUE(t.startsWith(u"Wypowiedzenie umowy o pracę\r\nUP/1/2025 - Anna Nowak\r\nWypowiedzenie umowy o pracę (przez pracodawcę)\r\n"_s))
        << t.toStdString();
    EXPECT_EQ(Pair(t, u"Umowa o pracę"_s), u"UP/1/2025 zawarta 2024.01.01, na czas nieokreślony"_s);
    // With service from 1 January 2024 the employee is past six months but short of three years:
    // one month, and given on 3 March it ends with April.
    EXPECT_EQ(Pair(t, u"Okres wypowiedzenia"_s), u"1 miesiąc (art. 36 § 1 pkt 2 KP) - upływa 2025.04.30"_s);
    EXPECT_EQ(Pair(t, u"Przyczyna wypowiedzenia (art. 30 § 4 KP)"_s), QString(52, u'.'));
    EXPECT_TRUE(t.contains(u"Wypowiadam umowę o pracę z zachowaniem okresu wypowiedzenia 1 miesiąc, który upływa 2025.04.30.\r\n\r\nPouczenie"_s));
    const QStringList remarks = Remarks(notice);
    ASSERT_EQ(remarks.size(), 2);
    EXPECT_EQ(remarks.at(0), u"W dniu 2025.03.03 pracownik jest nieobecny (%1) - pracodawca nie może wypowiedzieć umowy w czasie urlopu ani "
                             "innej usprawiedliwionej nieobecności (art. 41 KP; wyjątki - art. 41¹ KP)."_s
                                 .arg(AbsenceKindText(TAbsenceKind::akLeave).toLower()));
    EXPECT_TRUE(remarks.at(1).startsWith(u"Przyczyna wypowiedzenia: wpisz konkretną"_s));
    EXPECT_EQ(Remarks(Build(DK::edkTermination, c, Ymd(2025, 3, 5))).size(), 1); // an unexcused absence: no absence remark

    // The employee's notice: no reason, no absence remark even on leave.
    Set(c, u"rozwiazanie_tryb = '24R'"_s);
    // The same contract and the same day of leave as above, with only the mode changed, so what
    // disappears depends on who gives the notice. Without remarks the document has a single
    // section.
    const TPrintDocument own = Build(DK::edkTermination, c, Ymd(2025, 3, 3));
    EXPECT_EQ(Pair(own.Text(), u"Pracownik (wypowiadający)"_s).left(10), u"Anna Nowak"_s);
    EXPECT_EQ(Pair(own.Text(), u"Przyczyna wypowiedzenia (art. 30 § 4 KP)"_s), u"<none>"_s);
    EXPECT_TRUE(Remarks(own).isEmpty());
    EXPECT_EQ(own.Sections.size(), 1);

    // A probation contract by the employer; a fixed term ending before the notice does.
    const qint32 p = Contract(u"2025-02-01"_s, u"2025-04-30"_s, 1);
    Set(p, u"rozwiazanie_tryb = '23R'"_s);
    // Two weeks given on Tuesday 22 April would end on Saturday 10 May, after the contract's last
    // day, 30 April. That is the only remark: a probation contract needs no reason, so there is
    // none to ask for.
    const TPrintDocument probation = Build(DK::edkTermination, p, Ymd(2025, 4, 22));
    EXPECT_EQ(Pair(probation.Text(), u"Przyczyna wypowiedzenia (art. 30 § 4 KP)"_s), u"nie dotyczy (umowa na okres próbny)"_s);
    EXPECT_EQ(Remarks(probation), QStringList{u"Umowa terminowa kończy się 2025.04.30 - przed upływem okresu wypowiedzenia; rozwiąże się z "
                                               "upływem czasu, na który została zawarta."_s});

    // The third contract of this test, hence UP/3/2025 in the heading below.
    const qint32 f = Contract(u"2025-01-01"_s, u"2025-06-30"_s, 2);
    // The expiry of a fixed term: the last day of employment is the contract's own end, 30 June,
    // and not the document's date.
    Set(f, u"rozwiazanie_tryb = '28R'"_s);
    const QString expiry = Text(DK::edkTermination, f, Ymd(2025, 6, 1));
    EXPECT_TRUE(expiry.startsWith(u"Rozwiązanie umowy o pracę\r\nUP/3/2025 - Anna Nowak\r\nRozwiązanie umowy o pracę\r\n"_s));
    EXPECT_EQ(Pair(expiry, u"Ostatni dzień zatrudnienia"_s), u"2025.06.30"_s);
    EXPECT_TRUE(expiry.contains(u"Informuję, że umowa o pracę rozwiązuje się z upływem czasu, na który została zawarta (art. 30 § 1 pkt 4 KP)."_s));
    // For this code the document prints a line asking for the statement to be completed according
    // to the mode.
    Set(f, u"rozwiazanie_tryb = '20R'"_s);
    EXPECT_TRUE(Text(DK::edkTermination, f, Ymd(2025, 6, 1)).contains(u"Treść oświadczenia uzupełnij według trybu rozwiązania."_s));

    // The agreement without an end day takes the document's day; without notice by the employer adds its remark.
    Set(c, u"rozwiazanie_tryb = '22R'"_s);
    const TPrintDocument agreement = Build(DK::edkTermination, c, Ymd(2025, 3, 3));
    EXPECT_EQ(Pair(agreement.Text(), u"Rozwiązanie z dniem"_s), u"2025.03.03"_s);
    EXPECT_TRUE(agreement.Text().contains(u"na mocy porozumienia stron z dniem 2025.03.03 (art. 30 § 1 pkt 1 KP)."_s));
    EXPECT_EQ(Remarks(agreement).size(), 1);
    Set(c, u"rozwiazanie_tryb = '25R'"_s);
    const TPrintDocument without = Build(DK::edkTermination, c, Ymd(2025, 3, 3));
    EXPECT_TRUE(without.Text().contains(u"\r\nRozwiązanie umowy o pracę bez wypowiedzenia (przez pracodawcę)\r\n"_s));
    EXPECT_EQ(Remarks(without).size(), 2);
}

TEST_F(EmploymentDocumentsTest, TheReferralNotesARecentContractOnTheSamePosition)
{
    const qint32 c = Contract(u"2025-03-01"_s, {});
    // From 30 January to the new start on 1 March there are 1 + 28 + 1 = 30 days, the last gap
    // that still counts.
    const qint32 before30 = Contract(u"2024-06-01"_s, u"2025-01-30"_s, 2); // 30 days before
    // The position is compared without regard to letter case and outer spaces, so this one still
    // equals "Księgowa".
    Set(before30, u"stanowisko = ' księgowa '"_s);
    // Its position is left as the store gives it, so the end date one day earlier is what sets it
    // apart. The remark below names UP/2/2025 alone.
    const qint32 before31 = Contract(u"2024-01-01"_s, u"2025-01-29"_s, 2); // 31 days before
    // Without a PESEL the person is identified by the date of birth, which the next update stores.
    Exec(u"UPDATE umowa_wykonawca SET pesel = '' WHERE id = %1"_s.arg(Anna));
    Exec(u"UPDATE umowa_wykonawca SET data_urodzenia = '1985-03-15 00:00:00.000' WHERE id = %1"_s.arg(Anna));
    (void)before31;

    const TPrintDocument d = Build(DK::edkMedical, c, Ymd(2025, 2, 20));
    const QString t = d.Text();
    EXPECT_EQ(Pair(t, u"Osoba kierowana (przyjmowana do pracy)"_s), u"Anna Nowak, data urodzenia 1985.03.15"_s);
    EXPECT_EQ(Pair(t, u"Stanowisko"_s), u"Księgowa"_s);
    EXPECT_EQ(Pair(t, u"Wymiar czasu pracy"_s), u"1/1 etatu"_s);
    EXPECT_TRUE(t.contains(u"\r\nfizyczne: "_s + QString(52, u'.') + u" | \r\npyły: "_s));
    EXPECT_TRUE(t.contains(u"braku przeciwwskazań.\r\n\r\n"_s + QString(52, u'.') + u"\r\n   (podpis pracodawcy)\r\n"_s));
    // The whole list is compared, so the order is checked too, and a second remark about an
    // earlier contract would fail the test.
    EXPECT_EQ(Remarks(d), (QStringList{u"Poprzednia umowa (UP/2/2025) skończyła się 2025.01.30 - przy ponownym przyjęciu na to samo stanowisko "
                                       "w ciągu 30 dni badanie wstępne nie jest wymagane (art. 229 § 1¹ pkt 1 KP), jeśli pracownik ma "
                                       "aktualne orzeczenie."_s,
                                       u"Opis warunków pracy uzupełnij według oceny ryzyka zawodowego stanowiska."_s}));
}

TEST_F(EmploymentDocumentsTest, TheLeaveCardClipsTheYearAndTotalsAnnualLeave)
{
    const qint32 c = Contract(u"2024-01-01"_s, {});
    // A card without any absence still prints a line saying so and a total of zero, not an empty
    // table.
    const TPrintDocument empty = Build(DK::edkLeaveCard, c, Ymd(2025, 6, 1));
    const QString e = empty.Text();
    EXPECT_TRUE(e.startsWith(u"Karta urlopowa\r\nAnna Nowak - 2025\r\nKarta urlopowa za 2025 r.\r\n"_s)) << e.toStdString();
    EXPECT_EQ(Pair(e, u"Pracownik"_s), u"Anna Nowak"_s);
    EXPECT_EQ(Pair(e, u"Urlop na żądanie (art. 167² KP)"_s), u"0 z 4 dni"_s);
    EXPECT_EQ(Pair(e, u"Zwolnienie na opiekę nad dzieckiem (art. 188 KP)"_s), u"0 z 16 godz."_s);
    EXPECT_EQ(Pair(e, u"Zwolnienie - siła wyższa (art. 148¹ KP)"_s), u"0 z 16 godz."_s);
    EXPECT_EQ(Pair(e, u"Urlop opiekuńczy (art. 173¹ KP)"_s), u"0 z 5 dni"_s);
    EXPECT_TRUE(e.contains(u"\r\n |  | brak urlopów i zwolnień w roku |  | \r\n |  | Urlop wypoczynkowy razem (z urlopem na żądanie) | 0 | 0\r\n"_s));
    EXPECT_EQ(empty.Sections.size(), 1); // nothing to complete
    // The sum is kept among the section's Totals, apart from its rows, though the text prints it
    // right after them.
    EXPECT_EQ(empty.Sections.at(0).Totals.size(), 1);

    // The leave crosses the turn of the year. The 2025 card starts it on 1 January, which is a
    // holiday, so the 2nd and 3rd remain: 2 days of 8 hours, 16 hours.
    Absence(TAbsenceKind::akLeave, Ymd(2024, 12, 28), Ymd(2025, 1, 3));
    // Listed on the card but not annual leave, so the total stays at 2 days and does not become 4.
    // The sick leave saved next is not listed at all.
    Absence(TAbsenceKind::akOccasional, Ymd(2025, 2, 3), Ymd(2025, 2, 4));
    Absence(TAbsenceKind::akSickness, Ymd(2025, 3, 3), Ymd(2025, 3, 7));
    const QString t = Text(DK::edkLeaveCard, c, Ymd(2025, 6, 1));
    EXPECT_TRUE(t.contains(u"\r\n2025.01.01 | 2025.01.03 | %1 | 2 | 16\r\n2025.02.03 | 2025.02.04 | %2 | 2 | 16\r\n |  | Urlop wypoczynkowy "
                           "razem (z urlopem na żądanie) | 2 | 16\r\n"_s
                               .arg(AbsenceKindText(TAbsenceKind::akLeave), AbsenceKindText(TAbsenceKind::akOccasional))))
        << t.toStdString();
    EXPECT_FALSE(t.contains(AbsenceKindText(TAbsenceKind::akSickness)));
    EXPECT_EQ(Pair(t, u"Wykorzystano"_s), u"2 dni (16 godz.)"_s);

    // A year without a contract says so.
    EXPECT_TRUE(Remarks(Build(DK::edkLeaveCard, c, Ymd(2025, 6, 1), 0, 2023)).contains(u"W 2023 r. pracownik nie ma umowy o pracę."_s));
}

TEST_F(EmploymentDocumentsTest, TheEntryPointRefusesAndRoutesTheCertificate)
{
    TEmploymentDocumentRequest r = MakeEmploymentDocumentRequest(DK::edkContract, 1, Ymd(2025, 1, 1));
    // A missing repository is reported with an exception type of its own, before anything is
    // looked up, so this case cannot go through BuildError.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { BuildEmploymentDocument(nullptr, r); }),
              u"Dokumenty kadrowe wymagają repozytorium kadr i płac."_s);
    EXPECT_EQ(BuildError(DK::edkContract, 999, Ymd(2025, 1, 1)), u"Nie znaleziono umowy o pracę - mogła zostać usunięta."_s);
    // The certificate takes a different route, yet an unknown contract must give the same message.
    EXPECT_EQ(BuildError(DK::edkCertificate, 999, Ymd(2025, 1, 1)), u"Nie znaleziono umowy o pracę - mogła zostać usunięta."_s);

    const qint32 c = Contract(u"2024-01-01"_s, u"2024-12-31"_s, 2);
    // The place is needed by the last check of this test: without it the printed contract would
    // carry the remark about the place of work.
    Set(c, u"miejsce_pracy = 'Warszawa'"_s);
    // Has to come before the certificate is saved below, as the same request is refused
    // afterwards.
    const TPrintDocument certificate = Build(DK::edkCertificate, c, Ymd(2024, 12, 31));
    EXPECT_EQ(certificate.Title, u"Świadectwo pracy"_s);

    TEmploymentCertificateRepository registry(&Repo);
    TSavedCertificate saved = registry.NewCertificate(Anna, Ymd(2024, 12, 31), false);
    registry.SaveCertificate(saved, u"anna"_s);
    // The expected message comes from the certificate builder itself, called with the periods
    // already issued. The test thus checks that the entry point passes those periods on, and does
    // not fix the wording.
    const QString expected = MessageOf<EPayrollError>([&] { BuildEmploymentCertificate(&Repo, Anna, Ymd(2024, 12, 31), false, registry.IssuedPeriods(Anna, 0)); });
    // Guards the comparison below, which would prove nothing if both messages were empty.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(BuildError(DK::edkCertificate, c, Ymd(2024, 12, 31)), expected);

    // A document with nothing to complete has no remarks section.
    const TPrintDocument contract = Build(DK::edkContract, c, Ymd(2024, 1, 1));
    for (const TPrintSection& s : contract.Sections)
        EXPECT_NE(s.Title, u"Do uzupełnienia i sprawdzenia (poza dokumentem)"_s);
}
