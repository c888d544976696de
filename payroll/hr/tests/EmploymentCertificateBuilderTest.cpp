// The employment certificate builder over the payroll test store: contracts and changes written as rows,
// absences saved and classified by the store, remote work through its register. Figures of point 6 are
// worked out by hand in each case (a full-time day is 8 hours).

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "payroll/hr/uEmploymentCertificateBuilder.h"
#include "payroll/hr/uOccasionalRemoteWork.h"

#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a company with a full address and one employee, Anna, who has no contract until
// the test adds one. The helpers write rows through the base store and fall back to Anna when no
// person is passed; table-driven tests create a new person per case so that contracts do not mix.
class EmploymentCertificateBuilderTest : public TParentalStoreTest {
protected:
    EmploymentCertificateBuilderTest()
    {
        // The address is kept in two lines because the heading test expects the place of issue to
        // come from the second one, without its postal code.
        Exec(u"UPDATE firma SET adres_linia1 = 'ul. Długa 5', adres_linia2 = '00-950 Warszawa', regon = '012345678' WHERE id = %1"_s
                 .arg(Company));
        Anna = AddWoman(u"Nowak"_s, u"Anna"_s);
    }

    // AKind 1 probation, 2 fixed term, 3 open-ended.
    qint32 Contract(const QString& AStart, const QString& AEnd, int AKind, int ANumerator = 1, int ADenominator = 1, qint32 APerson = 0)
    {
        // The counter gives every contract of a test its own number. Each contract starts at 5000
        // a month, which the pay tests expect to find in the text.
        const qint32 id = AddContract(APerson ? APerson : Anna, {u"UP/%1"_s.arg(++FContracts), AStart, AEnd, 1, u"5000"_s, ANumerator, ADenominator});
        // The kind is not part of the row passed to AddContract, so it is set afterwards. An
        // open-ended contract is written with kind 3 and an empty end date.
        Exec(u"UPDATE umowa_o_prace SET rodzaj = %1 WHERE id = %2"_s.arg(AKind).arg(id));
        return id;
    }
    // Writes both codes as given; empty strings stand for a contract on which no termination was
    // recorded.
    void Terminate(qint32 AContract, const QString& AMode, const QString& ALegal)
    {
        Exec(u"UPDATE umowa_o_prace SET rozwiazanie_tryb = '%1', rozwiazanie_podstawa = '%2' WHERE id = %3"_s.arg(AMode, ALegal).arg(AContract));
    }
    void Absence(TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, qint32 APerson = 0,
                 TMaternityLeave AMaternity = TMaternityLeave::mlMaternity)
    {
        TAbsence a = NewAbsence(Company, APerson ? APerson : Anna, AKind, AFrom, ATo);
        // Set for every kind of absence, though the tests choose a value only for maternity ones,
        // to turn them into paternity leave.
        a.MaternityLeave = AMaternity;
        Repo.SaveAbsence(a, u"anna"_s);
    }
    // By default nothing has been certified before and no pay information is requested, so a test
    // passes only what it is about.
    TEmploymentCertificate Build(TDateTime AIssue, const TZ3Periods& AIssued = {}, qint32 APerson = 0, bool APay = false)
    {
        return BuildEmploymentCertificate(&Repo, APerson ? APerson : Anna, AIssue, APay, AIssued);
    }
    // Flattens the periods into one string, such as "2024.01.01 - 2024.06.30 1/1", so that one
    // comparison checks their number, order, dates and work time.
    static QString Periods(const TEmploymentCertificate& C)
    {
        QStringList parts;
        for (const TZ3Period& p : C.Periods)
            parts << DateRangeText(p.DateFrom, p.DateTo) + u" "_s + p.Code;
        return parts.join(u"; "_s);
    }
    // The whole text must match an entry; a part of a warning is not found.
    static bool HasWarning(const TEmploymentCertificate& C, const QString& AText) { return C.Warnings.contains(AText); }

    qint32 Anna = 0;

private:
    int FContracts = 0;
};

// Expected when a fixed-term contract has ended and no termination mode is entered: the builder
// assumes expiry and asks for a check.
const QString ExpiryWarning =
    u"Pkt 4: w umowie nie wpisano trybu rozwiązania - przyjęto upływ czasu, na który zawarto umowę (art. 30 § 1 pkt 4 KP); sprawdź."_s;
// Expected when the mode is missing and expiry cannot be assumed, as with an open-ended contract.
const QString ModeWarning = u"Pkt 4: wpisz tryb i podstawę prawną rozwiązania (umowa - zakładka „Rozwiązanie”)."_s;

} // namespace

// Point 1 lists periods by work time, not by contract: adjoining contracts with the same fraction
// become one period, and a change of fraction inside one contract makes two.
TEST_F(EmploymentCertificateBuilderTest, PeriodsOfPointOneMergeAcrossContractsAndSplitAtChangesOfWorkTime)
{
    const struct {
        const char* Name;
        std::function<void(qint32)> Setup;
        QString Expected;
    } cases[] = {
        {"fixed term then open-ended at the same work time",
         [this](qint32 P) {
             Contract(u"2024-01-01"_s, u"2024-05-31"_s, 2, 1, 1, P);
             Contract(u"2024-06-01"_s, {}, 3, 1, 1, P);
         },
         u"od 2024.01.01 1/1"_s},
        {"a change of work time splits, one on the start day does not",
         [this](qint32 P) {
             const qint32 c = Contract(u"2024-01-01"_s, u"2024-12-31"_s, 2, 1, 1, P);
             // Falls on the contract's first day and keeps the full work time, so it must not
             // produce an extra period.
             AddChange(c, u"2024-01-01"_s, u"5000"_s);
             const qint32 half = AddChange(c, u"2024-07-01"_s, u"2500"_s);
             // AddChange sets only the pay, so the half-time fraction is written separately; this
             // is the change that splits the year at 1 July.
             Exec(u"UPDATE umowa_o_prace_zmiana SET etat_mianownik = 2 WHERE id = %1"_s.arg(half));
             AddChange(c, u"2025-03-01"_s, u"9000"_s); // after the end: ignored
         },
         u"2024.01.01 - 2024.06.30 1/1; 2024.07.01 - 2024.12.31 1/2"_s},
        {"a gap between contracts keeps two periods",
         [this](qint32 P) {
             // April without employment keeps the two periods apart although the work time is the
             // same.
             Contract(u"2023-01-01"_s, u"2023-03-31"_s, 2, 1, 1, P);
             Contract(u"2023-05-01"_s, u"2023-12-31"_s, 2, 1, 1, P);
         },
         u"2023.01.01 - 2023.03.31 1/1; 2023.05.01 - 2023.12.31 1/1"_s},
    };
    for (const auto& k : cases) {
        const qint32 person = AddWoman(u"Case"_s, QString::fromUtf8(k.Name));
        k.Setup(person);
        const TEmploymentCertificate c = Build(Day(12, 31, 2024), {}, person);
        EXPECT_EQ(Periods(c), k.Expected) << k.Name;
        // Employment counts from the start of the last unbroken run. With the gap, 31 March + 1 is
        // before 1 May, so it starts on 1 May; at the change of work time, 30 June + 1 equals 1
        // July, so it still starts on 1 January.
        EXPECT_EQ(c.EmploymentFrom, c.Periods.size() == 2 && c.Periods.at(0).DateTo + 1 < c.Periods.at(1).DateFrom
                                        ? c.Periods.at(1).DateFrom
                                        : c.Periods.first().DateFrom)
            << k.Name;
    }
}

// A period already certified must drop out of the whole certificate, not only out of point 1:
// positions, absences and the start of employment are checked as well.
TEST_F(EmploymentCertificateBuilderTest, IssuedPeriodsAreLeftOutAndAllIssuedIsRefused)
{
    const qint32 first = Contract(u"2022-01-01"_s, u"2022-12-31"_s, 2);
    // Gives the first contract a position of its own, so that its leaking into the certificate
    // would show in Positions.
    Exec(u"UPDATE umowa_o_prace SET stanowisko = 'Kasjerka' WHERE id = %1"_s.arg(first));
    Contract(u"2023-02-01"_s, u"2024-06-30"_s, 2, 1, 2);
    // One absence in each contract: the first lies in the certified period and must vanish, the
    // second must stay.
    Absence(TAbsenceKind::akUnpaidLeave, Day(3, 1, 2022), Day(3, 2, 2022));
    Absence(TAbsenceKind::akUnpaidLeave, Day(3, 4, 2024), Day(3, 4, 2024));

    const TZ3Periods issued{TZ3Period{Day(1, 1, 2022), Day(12, 31, 2022), u"SP/1/2023"_s}};
    const TEmploymentCertificate c = Build(Day(6, 30, 2024), issued);
    EXPECT_EQ(Periods(c), u"2023.02.01 - 2024.06.30 1/2"_s);
    ASSERT_EQ(c.Skipped.size(), 1);
    EXPECT_TRUE(HasWarning(c, u"Pkt 1: pominięto okresy 2022.01.01 - 2022.12.31 - wydano za nie świadectwo pracy (SP/1/2023; art. 97 § 1 KP)."_s))
        << c.Warnings.join(u"\n"_s).toStdString();
    EXPECT_EQ(c.Positions, QStringList{u"Księgowa"_s}); // the first contract's position is not counted
    ASSERT_EQ(c.UnpaidLeave.size(), 1);                  // nor its absences
    EXPECT_EQ(c.UnpaidLeave.first().DateFrom, Day(3, 4, 2024));
    EXPECT_EQ(c.EmploymentFrom, Day(2, 1, 2023));

    // The second contract is covered by two adjoining entries, the last with end date 0 for an
    // open end. Both carry the same number, which the message must name once.
    const TZ3Periods all{TZ3Period{Day(1, 1, 2022), Day(12, 31, 2022), u"SP/1/2023"_s},
                         TZ3Period{Day(2, 1, 2023), Day(12, 31, 2023), u"SP/2/2024"_s},
                         TZ3Period{Day(1, 1, 2024), 0, u"SP/2/2024"_s}};
    EXPECT_EQ(MessageOf<EEmploymentDocumentError>([&] { Build(Day(6, 30, 2024), all); }),
              u"Za wszystkie okresy zatrudnienia pracownika Nowak Anna wydano już świadectwo pracy (SP/1/2023, SP/2/2024) - nowe "
              "świadectwo dotyczy okresów, za które go nie wydano (art. 97 § 1 KP). Zmiana treści wydanego świadectwa - sprostowanie."_s);
}

// Each missing input has its own message, and a missing repository also its own exception type.
// That last call bypasses Build, which always passes the store.
TEST_F(EmploymentCertificateBuilderTest, MissingPersonCompanyOrContractStopTheBuild)
{
    EXPECT_EQ(MessageOf<EEmploymentDocumentError>([&] { Build(Day(1, 1)); }),
              u"Pracownik Nowak Anna nie ma umowy o pracę - świadectwa pracy nie można przygotować."_s);
    EXPECT_EQ(MessageOf<EEmploymentDocumentError>([&] { Build(Day(1, 1), {}, 9999); }),
              u"Nie znaleziono pracownika - mógł zostać usunięty."_s);
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { BuildEmploymentCertificate(nullptr, Anna, 0, false, {}); }),
              u"Świadectwo pracy wymaga repozytorium kadr i płac."_s);
}

// The issue day is 31 May 2025 in every case. A contract ending that day counts as ended, one
// ending on 30 June does not.
TEST_F(EmploymentCertificateBuilderTest, TerminationOfTheLastContract)
{
    const struct {
        const char* Name;
        int Kind;
        const char* End;
        const char* Mode;
        const char* Legal;
        bool Ended, Expiry, ExpiryWarned, ModeWarned;
        const char* Shortened;
    } cases[] = {
        {"fixed term without codes", 2, "2025-05-31", "", "", true, false, true, false, "nie dotyczy"},
        {"open-ended without codes", 3, "", "", "", false, false, false, true, "nie dotyczy"},
        {"expiry by a W mode", 2, "2025-05-31", "47W", "", true, true, false, false, "nie dotyczy"},
        {"shortened notice", 3, "2025-05-31", "30R", "", true, false, false, false,
         "tak - podaj okres, o który skrócono okres wypowiedzenia (odszkodowanie)"},
        {"ends after the issue day", 2, "2025-06-30", "20R", "", false, false, false, false, "nie dotyczy"},
    };
    for (const auto& k : cases) {
        const qint32 person = AddWoman(u"Case"_s, QString::fromUtf8(k.Name));
        const qint32 contract = Contract(u"2025-01-01"_s, QString::fromUtf8(k.End), k.Kind, 1, 1, person);
        // A fixed-term contract without a mode brings the expiry warning but leaves Expiry false;
        // the flag is true only in the case whose recorded mode ends in W.
        Terminate(contract, QString::fromUtf8(k.Mode), QString::fromUtf8(k.Legal));
        const TEmploymentCertificate c = Build(Day(5, 31), {}, person);
        EXPECT_EQ(c.Ended, k.Ended) << k.Name;
        EXPECT_EQ(c.Expiry, k.Expiry) << k.Name;
        EXPECT_EQ(c.Year, 2025) << k.Name;
        EXPECT_EQ(HasWarning(c, ExpiryWarning), k.ExpiryWarned) << k.Name;
        EXPECT_EQ(HasWarning(c, ModeWarning), k.ModeWarned) << k.Name;
        EXPECT_EQ(c.ShortenedNotice, QString::fromUtf8(k.Shortened)) << k.Name;
        // The termination text is empty exactly where the builder asks for the mode; an assumed
        // expiry still gets a text.
        EXPECT_EQ(c.TerminationText.isEmpty(), k.ModeWarned) << k.Name;
    }

    const qint32 person = AddWoman(u"Case"_s, u"text"_s);
    Contract(u"2025-01-01"_s, u"2025-05-31"_s, 2, 1, 1, person);
    // This contract is never saved. It only carries the codes the builder is expected to assume
    // for an expired fixed term, so the text is compared with the shared formatter and not with a
    // copied literal.
    TEmploymentContract expiry;
    expiry.TerminationModeCode = u"28R"_s;
    expiry.TerminationLegalCode = u"407"_s;
    EXPECT_EQ(Build(Day(5, 31), {}, person).TerminationText, ContractTerminationText(expiry));
}

TEST_F(EmploymentCertificateBuilderTest, LeaveUsedAndPaidOutByHand)
{
    // Under ten years of service: 20 days a year, a day of 8 hours at any work time; the equivalent counts
    // as used. The half-timer leaving on 30 June: 20 days × 1/2 × 6/12 = 5 days, 40 hours.
    const struct {
        const char* Name;
        const char* End;
        int Denominator;
        TDateTime LeaveTo; // 0: no leave taken
        TDateTime Issue;
        const char* Used;
        const char* Equivalent;
    } cases[] = {
        {"all used", "2025-12-31", 1, Day(2, 28), Day(12, 31), "20 dni (160 godz.)", ""},
        {"40 hours left", "2025-12-31", 1, Day(2, 21), Day(12, 31), "20 dni (160 godz.)", "5 dni (40 godz.) - ekwiwalent pieniężny (art. 171 KP)"},
        {"half-timer, none taken", "2025-06-30", 2, 0, Day(6, 30), "5 dni (40 godz.)", "5 dni (40 godz.) - ekwiwalent pieniężny (art. 171 KP)"},
    };
    // Leave starts on Monday 3 February 2025. Up to 28 February it takes 20 working days, or 160
    // hours; up to 21 February it takes 15, which leaves 5 days, or 40 hours, for the equivalent.
    for (const auto& k : cases) {
        const qint32 person = AddWoman(u"Case"_s, QString::fromUtf8(k.Name));
        Contract(u"2025-01-01"_s, QString::fromLatin1(k.End), 2, 1, k.Denominator, person);
        if (k.LeaveTo != 0)
            Absence(TAbsenceKind::akLeave, Day(2, 3), k.LeaveTo, person);
        const TEmploymentCertificate c = Build(k.Issue, {}, person);
        EXPECT_EQ(c.LeaveText, QString::fromUtf8(k.Used)) << k.Name;
        EXPECT_EQ(c.LeaveEquivalentText, QString::fromUtf8(k.Equivalent)) << k.Name;
        // The printed field joins both texts, and the part about the equivalent appears only when
        // its text is not empty.
        EXPECT_EQ(TCertificateFieldArrayHelper::ValueOf(CertificateFields(c), u"pkt6.2"_s), QString::fromUtf8(k.Used) + (*k.Equivalent ? u", w tym "_s + QString::fromUtf8(k.Equivalent) : QString()))
            << k.Name;
        EXPECT_EQ(c.LeaveOnDemandText, u"nie wykorzystał"_s) << k.Name;
        EXPECT_EQ(c.ForceMajeureText, u"nie wykorzystał"_s) << k.Name;
    }
}

// Uses a man employed through 2024 and 2025 to show which figures cover only the year of the
// certificate and which reach back over the whole employment.
TEST_F(EmploymentCertificateBuilderTest, PaternityRunsSickPayAndRemoteWork)
{
    const qint32 jan = AddMan(u"Kowal"_s, u"Jan"_s);
    Contract(u"2024-01-01"_s, u"2025-12-31"_s, 2, 1, 1, jan);
    // Two separate weeks of 7 days each must be reported as 14 days in 2 parts, with both date
    // ranges.
    Absence(TAbsenceKind::akMaternity, Day(3, 3), Day(3, 9), jan, TMaternityLeave::mlPaternity);
    Absence(TAbsenceKind::akMaternity, Day(4, 7), Day(4, 13), jan, TMaternityLeave::mlPaternity);
    Absence(TAbsenceKind::akSickness, Day(12, 30, 2024), Day(12, 31, 2024), jan);
    TOccasionalRemoteWorkRepository work(&Repo);
    TRemoteWorkEntry e = NewRemoteWorkEntry(Company, jan, Day(6, 2), Day(6, 2));
    e.Days = 1;
    work.SaveEntry(e, u"anna"_s);

    const TEmploymentCertificate c = Build(Day(12, 31), {}, jan);
    EXPECT_EQ(c.PaternityText, u"14 dni w 2 częściach (2025.03.03 - 2025.03.09; 2025.04.07 - 2025.04.13)"_s);
    EXPECT_EQ(c.ParentalText, u"nie wykorzystał"_s);
    EXPECT_EQ(c.RemoteWorkDays, 1);
    EXPECT_EQ(c.RemoteWorkText, u"1 dzień"_s);
    EXPECT_EQ(c.SickPayDays, 0); // the sick days of 2024 belong to another year
    // Stops the test before first() is called on an empty list. The sick days of 2024 are absent
    // from the yearly count above but must appear here, since this list is not limited to the
    // year.
    ASSERT_FALSE(c.NonContributory.isEmpty());
    EXPECT_EQ(c.NonContributory.first().DateFrom, Day(12, 30, 2024));
    EXPECT_EQ(c.NonContributory.first().Code, u"wynagrodzenie za czas niezdolności do pracy"_s);
    EXPECT_EQ(TCertificateFieldArrayHelper::ValueOf(CertificateFields(c), u"pkt6.11"_s), u"0 dni"_s);
}

// Reads a certificate with little data behind it: the heading comes from the company row, and
// points that do not apply carry a fixed text and are not left blank.
TEST_F(EmploymentCertificateBuilderTest, HeadingPlaceholdersAndPay)
{
    Contract(u"2025-01-01"_s, u"2025-03-31"_s, 2);
    TEmploymentCertificate c = Build(Day(3, 31));
    EXPECT_EQ(c.EmployerAddress, u"ul. Długa 5, 00-950 Warszawa"_s);
    EXPECT_EQ(c.Place, u"Warszawa"_s);
    EXPECT_EQ(c.EmployerRegon, u"012345678"_s);
    // The certificate puts the first name first, while the builder's error messages put the
    // surname first.
    EXPECT_EQ(c.PersonNames, u"Anna Nowak"_s);
    EXPECT_EQ(c.ProtectionText, u"nie dotyczy"_s);
    EXPECT_EQ(c.Year2003Text, u"nie dotyczy"_s);
    EXPECT_EQ(c.SpecialWorkText, u"nie dotyczy"_s);
    EXPECT_TRUE(c.Supplementary.isEmpty());
    EXPECT_EQ(c.Warnings.last(),
              u"Pkt 8: wpisz należności ze stosunku pracy uznane i niewypłacone z braku środków (jeśli są) oraz - na żądanie pracownika - "
              "uzyskane kwalifikacje."_s);

    c = Build(Day(4, 15), {}, 0, true);
    ASSERT_EQ(c.Supplementary.size(), 1); // no approved payroll: the terms alone
    EXPECT_EQ(c.Supplementary.first(), u"Wynagrodzenie (na żądanie pracownika): miesięczne - 5 000,00 zł, wymiar 1/1 etatu"_s);

    // With both address lines empty there is no source for the place either, so two separate
    // warnings are due.
    Exec(u"UPDATE firma SET adres_linia1 = '', adres_linia2 = '' WHERE id = %1"_s.arg(Company));
    c = Build(Day(3, 31));
    EXPECT_TRUE(HasWarning(c, u"Pracodawca: brak adresu siedziby (dane firmy)."_s));
    EXPECT_TRUE(HasWarning(c, u"Nagłówek: podaj miejscowość wystawienia świadectwa."_s));
}

// Combines the points that depend on a long employment: it begins in 2003, is marked as special
// work and ends on the issue day.
TEST_F(EmploymentCertificateBuilderTest, SeizuresSpecialWorkTheYear2003AndThePayOfTheLastApprovedList)
{
    const qint32 contract = Contract(u"2003-06-01"_s, u"2025-03-31"_s, 2);
    // The spaces around the position are deliberate; the expected text shows it trimmed.
    Exec(u"UPDATE umowa_o_prace SET warunki_szczegolne = 1, stanowisko = ' Spawacz ' WHERE id = %1"_s.arg(contract));
    const struct {
        TDeductionKind Kind;
        const char* Reference;
        const char* Debt;
        const char* Prior;
    } titles[] = {
        {TDeductionKind::dkEnforcement, "KM 12/25", "5000", "1200"},
        {TDeductionKind::dkAdvance, "zaliczka", "900", "0"},
        {TDeductionKind::dkAlimony, "III RC 7/24", "0", "600"},
    };
    // Of the three titles only two are seizures; the advance must not be listed. The enforcement
    // leaves 5000 - 1200 = 3800 to pay, while the alimony has no debt amount and so shows no
    // remainder.
    for (const auto& k : titles) {
        TDeductionTitle t = NewDeductionTitle(Company, Anna, Day(1, 1));
        t.Kind = k.Kind;
        t.Creditor = u"Komornik Jan Kowal"_s;
        t.Reference = QString::fromUtf8(k.Reference);
        t.Debt = Currency::FromString(QString::fromUtf8(k.Debt));
        t.MonthlyAmount = Currency::FromString(u"100"_s);
        t.PriorDeducted = Currency::FromString(QString::fromUtf8(k.Prior));
        Repo.SaveDeduction(t, u"anna"_s);
    }
    const auto payMonth = [&](const QString& ANumber, int AMonth, int AStatus, const char* ABasic) {
        TPayroll list;
        // The month is padded to two digits to make a valid date, such as 2025-02-28. Status 2 is
        // an approved list and 1 a draft.
        list.Id = AddPayroll(ANumber, 2025, AMonth, u"2025-%1-28"_s.arg(AMonth, 2, 10, QLatin1Char('0')), AStatus);
        list.CompanyId = Company;
        // The qualified name is needed because this fixture's own Contract, which adds a row,
        // hides the one that takes a contract's id.
        TPayrollItem item = NewPayrollItem(list, TPayrollRowsTest::Contract(contract));
        // Replaces the components with a known basic pay and a zero bonus, so the text can be
        // checked for exactly one amount.
        item.Components = {NewPayComponent(TPayComponentKind::pckBasic, Currency::FromString(QString::fromUtf8(ABasic))),
                           NewPayComponent(TPayComponentKind::pckBonus, Currency())};
        Repo.InsertItem(item);
    };
    payMonth(u"LP/1/2025"_s, 2, 2, "5000");
    payMonth(u"LP/2/2025"_s, 3, 1, "7000"); // a draft does not count

    const TEmploymentCertificate c = Build(Day(3, 31), {}, 0, true);
    ASSERT_EQ(c.Seizures.size(), 2);
    // The alimony is expected first although it was saved last.
    EXPECT_EQ(TCertificateFieldArrayHelper::ValueOf(CertificateFields(c), u"pkt7"_s),
              u"Komornik Jan Kowal, sygn. III RC 7/24 - potrącono 600,00 zł; "
              "Komornik Jan Kowal, sygn. KM 12/25 - potrącono 1 200,00 zł, pozostało 3 800,00 zł"_s);
    EXPECT_EQ(c.SpecialWorkText, u"2003.06.01 - 2025.03.31 (Spawacz) - rodzaj pracy według wykazu (uzupełnij)"_s);
    EXPECT_EQ(c.Year2003Text, u"uzupełnij (dni bez prawa do wynagrodzenia w 2003 r., art. 92 § 1¹ KP w ówczesnym brzmieniu)"_s);
    EXPECT_TRUE(HasWarning(c, u"Pkt 6 ust. 12: zatrudnienie w 2003 r. - podaj dni bez prawa do wynagrodzenia."_s));
    ASSERT_EQ(c.Supplementary.size(), 2) << c.Supplementary.join(u"\n"_s).toStdString();
    // February is expected although March is later, because the March list is only a draft.
    EXPECT_TRUE(c.Supplementary.at(1).startsWith(u"Składniki wynagrodzenia za 2025.02 (lista LP/1/2025): "_s))
        << c.Supplementary.at(1).toStdString();
    EXPECT_TRUE(c.Supplementary.at(1).endsWith(u" 5 000,00 zł"_s)) << c.Supplementary.at(1).toStdString(); // the zero bonus left out
    EXPECT_EQ(c.Supplementary.at(1).count(u" zł"_s), 1);

    // The special-work period certified earlier is left out of point 6.14 too.
    const TEmploymentCertificate later = Build(Day(3, 31), {TZ3Period{Day(6, 1, 2003), Day(12, 31, 2024), u"SP/1/2025"_s}});
    // The earlier certificate ends inside the contract, so the special work starts again on 1
    // January 2025. The year 2003 is then covered as well, and its point no longer applies.
    EXPECT_EQ(later.SpecialWorkText, u"2025.01.01 - 2025.03.31 (Spawacz) - rodzaj pracy według wykazu (uzupełnij)"_s);
    EXPECT_EQ(later.Year2003Text, u"nie dotyczy"_s);
}
