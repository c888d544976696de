/*
 * Checks the model's rules for PPK contributions: rates on a day, enrolment deadlines and notices,
 * monthly sums, transfers and input validation. Builders in the anonymous namespace make valid
 * records, and a test then changes just what its case needs. Settings and memberships are dated
 * lists: a calculation takes the list and a day and picks the entry in force, so many cases sit
 * one day on either side of a boundary. The expected Polish texts are compared in full, so
 * rewording a message in the model means changing it here too.
 */
#include "payroll/model/uPayrollPpk.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using N = TPpkNoticeKind;
using F = TPayrollField;

TDateTime PkD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are written as decimal text, so no binary floating-point literal takes part in the exact
// comparisons.
Currency PkC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The first name is fixed, so a notice shows the person as last name plus "Anna". The last name is
// read as UTF-8 because some cases use Polish letters.
TContractPerson PkPerson(qint32 AId, TDateTime ABirth, const char* ALast = "Nowak")
{
    TContractPerson p = NewContractPerson(1);
    p.Id = AId;
    p.FirstName = QStringLiteral("Anna");
    p.LastName = QString::fromUtf8(ALast);
    p.BirthDate = ABirth;
    return p;
}

// A zero AResign means that no resignation was filed. The contribution rates stay as NewPpkMember
// sets them, which gives the 2% basic rate checked below.
TPpkMember PkMember(qint32 AId, qint32 APerson, TDateTime AFrom, TDateTime AResign = 0)
{
    TPpkMember m = NewPpkMember(1, APerson, AFrom);
    m.Id = AId;
    m.ResignDate = AResign;
    return m;
}

// The default account has correct check digits, so the record passes ValidatePpkSettings unchanged
// and a test can spoil one field at a time.
TPpkSettings PkSettings(qint32 AId, TDateTime AFrom, const char* AInstitution, const char* AAccount = "83101010230000261395100000")
{
    TPpkSettings s = NewPpkSettings(1, AFrom);
    s.Id = AId;
    s.Institution = QString::fromUtf8(AInstitution);
    s.Account = QString::fromLatin1(AAccount);
    return s;
}

// A zero AEnd stands for a contract without an end date.
TEmploymentContract PkContract(qint32 APerson, TDateTime AStart, TDateTime AEnd = 0)
{
    TEmploymentContract c = NewEmploymentContract(1, APerson, AStart);
    c.EndDate = AEnd;
    return c;
}

} // namespace

// Follows one membership through resignation and re-enrolment, then checks where the individual
// rates come from.
TEST(PayrollPpkTest, RatesWithResignationAndReenrolment)
{
    const TContractPerson person = PkPerson(5, PkD(1985, 6, 1));
    // Ids 3 and 2 start on the same day and the higher id stands first, so a lookup that simply
    // took the last match in the list would return 2 and fail.
    const TPpkSettingsList settings{PkSettings(1, PkD(2019, 7, 1), "Fundusz A"), PkSettings(3, PkD(2024, 1, 1), "Fundusz B"),
                                    PkSettings(2, PkD(2024, 1, 1), "Fundusz C")};
    EXPECT_EQ(PpkSettingsOn(settings, PkD(2024, 1, 1) + 0.5).Id, 3); // of one day the higher id
    EXPECT_EQ(PpkSettingsOn(settings, PkD(2023, 12, 31)).Id, 1);
    // A day before the first settings gives an empty record, recognised by its zero id.
    EXPECT_EQ(PpkSettingsOn(settings, PkD(2019, 6, 30)).Id, 0);

    // Contributions stop from the first day of the month of the resignation and return on 1 April
    // of 2023, 2027, 2031 and so on. A resignation made by the end of February returns in that
    // year's round; one made on 1 March 2027 waits until 1 April 2031.
    const struct {
        TDateTime Resign;
        TDateTime Day;
        bool Active;
        bool Reenrolled;
        const char* Name;
    } cases[] = {
        {PkD(2025, 3, 10), PkD(2025, 2, 28), true, false, "before the month of the resignation"},
        {PkD(2025, 3, 10), PkD(2025, 3, 1), false, false, "from the first of its month"},
        {PkD(2025, 3, 10), PkD(2027, 3, 31), false, false, "up to the re-enrolment"},
        {PkD(2025, 3, 10), PkD(2027, 4, 1), true, true, "re-enrolled on 1 April 2027"},
        {PkD(2027, 2, 28), PkD(2027, 4, 1), true, true, "28 February 2027 returns in 2027"},
        {PkD(2027, 3, 1), PkD(2027, 4, 1), false, false, "1 March 2027 waits"},
        {PkD(2027, 3, 1), PkD(2031, 4, 1), true, true, "until 2031"},
        {0, PkD(2030, 1, 1), true, false, "no resignation"},
    };
    for (const auto& k : cases) {
        // The second member belongs to person 6 and has no resignation. It must not make person 5
        // look active when the first one has stopped.
        const TPpkMembers members{PkMember(7, 5, PkD(2024, 1, 1), k.Resign), PkMember(8, 6, PkD(2020, 1, 1))};
        const TPpkRates r = CalcPpkRates(members, settings, person, k.Day);
        EXPECT_EQ(r.Active, k.Active) << k.Name;
        EXPECT_EQ(r.Reenrolled, k.Reenrolled) << k.Name;
        // Inactive rates carry no member id, so a caller can't attribute contributions to a
        // membership that has stopped.
        EXPECT_EQ(r.MemberId, k.Active ? 7 : 0) << k.Name;
    }
    // The same four-year cycle asked for directly: a resignation of 1 May 2020 leads to 1 April
    // 2023, and the step from 28 February to 1 March 2027 moves the result by four years.
    const struct {
        TDateTime Day;
        TDateTime Reenrol;
    } reenrol[] = {{PkD(2020, 5, 1), PkD(2023, 4, 1)}, {PkD(2025, 3, 10), PkD(2027, 4, 1)},
                   {PkD(2027, 2, 28), PkD(2027, 4, 1)}, {PkD(2027, 3, 1), PkD(2031, 4, 1)}};
    for (const auto& k : reenrol)
        EXPECT_EQ(NextPpkReenrolDate(k.Day), k.Reenrol);
    // 2028 is a leap year, so the last day of February has to be worked out and can't be fixed at
    // the 28th.
    EXPECT_EQ(EndOfFebruary(PkD(2028, 7, 1)), PkD(2028, 2, 29));

    // Aged 55 on the re-enrolment day: no rates after the resignation.
    const TPpkMembers resigned{PkMember(7, 5, PkD(2024, 1, 1), PkD(2025, 3, 10))};
    // The age is taken on the re-enrolment day, not on the day asked about. Someone born on 1
    // April 1972 is 55 on 1 April 2027 and stays out; someone born a day later is still 54 then
    // and comes back, although both are 55 by 1 May.
    EXPECT_FALSE(CalcPpkRates(resigned, settings, PkPerson(5, PkD(1972, 4, 1)), PkD(2027, 5, 1)).Active);
    EXPECT_TRUE(CalcPpkRates(resigned, settings, PkPerson(5, PkD(1972, 4, 2)), PkD(2027, 5, 1)).Active);
    // A person born on 29 February reaches the age on 28 February of a common year, while one born
    // on 1 March does not. A missing birth date counts as an age not reached.
    EXPECT_TRUE(HasReachedAge(PkD(2000, 2, 29), PkD(2018, 2, 28), 18));
    EXPECT_FALSE(HasReachedAge(PkD(2000, 3, 1), PkD(2018, 2, 28), 18));
    EXPECT_FALSE(HasReachedAge(0, PkD(2018, 2, 28), 18));

    // The rates themselves: the member's own employer rate or the company's.
    TPpkSettingsList withExtra = settings;
    // Index 1 is the entry with id 3, the one in force on 30 June 2024. Changing another entry
    // would leave the employer's extra rate below untouched.
    withExtra[1].EmployerExtra = PkC("1");
    TPpkMember own = PkMember(9, 5, PkD(2024, 6, 1));
    own.EmployeeBasic = PkC("0.5");
    own.EmployeeExtra = PkC("1.5");
    TPpkRates r = CalcPpkRates({own}, withExtra, person, PkD(2024, 6, 30));
    EXPECT_EQ(r.SettingsId, 3);
    EXPECT_EQ(r.EmployeeBasic, PkC("0.5"));
    EXPECT_EQ(r.EmployeeExtra, PkC("1.5"));
    // The test sets no basic employer rate, neither in the settings nor in the member, so 1.5 is
    // the model's own value.
    EXPECT_EQ(r.EmployerBasic, PkC("1.5"));
    EXPECT_EQ(r.EmployerExtra, PkC("1"));
    // The member's employer rate counts once this flag is set. Before that the company's 1%
    // applied; now the member's 2.5% replaces it and is not added to it.
    own.EmployerExtraOwn = true;
    own.EmployerExtra = PkC("2.5");
    EXPECT_EQ(CalcPpkRates({own}, withExtra, person, PkD(2024, 6, 30)).EmployerExtra, PkC("2.5"));
    // The text uses a decimal comma and leaves out a zero extra rate, as the next check shows.
    EXPECT_EQ(own.EmployeeRatesText(), QString::fromUtf8("0,5% + 1,5%"));
    EXPECT_EQ(NewPpkMember(1, 5, PkD(2024, 1, 1)).EmployeeRatesText(), QStringLiteral("2%"));

    // An item being refunded keeps the rates of its payment day.
    EXPECT_TRUE(CalcPpkRatesBeforeResignation(resigned, settings, person, PkD(2025, 3, 31)).Active);
    // This function looks past a resignation made in the month of the payment day: 31 March is
    // still active after the resignation of 10 March, though CalcPpkRates stops from 1 March. From
    // April both give no rates.
    EXPECT_FALSE(CalcPpkRatesBeforeResignation(resigned, settings, person, PkD(2025, 4, 30)).Active);
    // The caller's list must still hold the resignation after a calculation that ignores it.
    EXPECT_EQ(resigned[0].ResignDate, PkD(2025, 3, 10));
}

// Starts with the date on which three months of employment are complete, goes on to the deadline
// that follows from it, and ends with the notices built on both.
TEST(PayrollPpkTest, ThreeMonthsOfEmploymentAndEnrolmentNotices)
{
    const TDateTime hired = PkD(2025, 1, 15);
    // Without earlier contracts the period is three calendar months: 1 November 2024 gives 31
    // January 2025, not the 90th day, 29 January. Earlier, separate contracts from the last 12
    // months count in days towards 90: 1 October to 29 November is 31 + 29 = 60 days, so 30 remain
    // and the date is the 30th day, hired + 29. With 90 or more already behind, it is the day of
    // hiring.
    const struct {
        TEmploymentContracts Contracts;
        TDateTime Expected;
        TDateTime Start;
        const char* Name;
    } cases[] = {
        {{PkContract(5, hired)}, PkD(2025, 4, 14), hired, "no earlier contracts"},
        {{PkContract(5, hired), PkContract(5, PkD(2024, 10, 1), PkD(2024, 11, 29))}, hired + 29, hired,
         "60 earlier days"},
        {{PkContract(5, hired), PkContract(5, PkD(2024, 6, 1), PkD(2024, 11, 30))}, hired, hired, "90 and more"},
        {{PkContract(5, hired), PkContract(5, PkD(2023, 1, 1), PkD(2023, 12, 31))}, PkD(2025, 4, 14), hired,
         "wholly before the 12 months"},
        {{PkContract(5, hired), PkContract(5, PkD(2024, 11, 1), PkD(2025, 1, 14))}, PkD(2025, 1, 31), PkD(2024, 11, 1),
         "the day after the previous ends: one employment"},
        {{PkContract(5, hired), PkContract(6, PkD(2024, 6, 1), PkD(2024, 11, 30))}, PkD(2025, 4, 14), hired,
         "another person's contract"},
        {{PkContract(5, PkD(2025, 3, 1))}, 0, 0, "not yet employed"},
    };
    for (const auto& k : cases) {
        // The start is preset to -1 because 0 is a valid answer for a person not yet employed. A
        // function that left the output untouched would otherwise pass that case.
        TDateTime start = -1;
        EXPECT_EQ(ThreeMonthsEmploymentDate(k.Contracts, 5, PkD(2025, 2, 1), start), k.Expected) << k.Name;
        EXPECT_EQ(start, k.Start) << k.Name;
    }
    // The deadline is the 10th of the month after the one in which the three months end, so a
    // December date moves into the next year.
    EXPECT_EQ(PpkEnrolDeadline(PkD(2025, 4, 14)), PkD(2025, 5, 10));
    EXPECT_EQ(PpkEnrolDeadline(PkD(2025, 12, 31)), PkD(2026, 1, 10));

    // Contracts and persons overlap but don't match: person 11 has no contract and must produce no
    // notice. Persons 5 and 9 differ in their start of work, which puts their deadlines after and
    // before 20 March 2025.
    const TEmploymentContracts contracts{PkContract(5, hired), PkContract(6, PkD(2020, 1, 1)), PkContract(7, PkD(2020, 1, 1)),
                                         PkContract(8, PkD(2020, 1, 1)), PkContract(9, PkD(2024, 1, 2)),
                                         PkContract(10, PkD(2020, 1, 1))};
    const TContractPersons persons{PkPerson(5, PkD(1990, 1, 1), "Nowak"), PkPerson(6, PkD(1972, 4, 1), "Kowal"),
                                   PkPerson(7, PkD(1957, 1, 1), "Stary"), PkPerson(8, PkD(1968, 1, 1), "Wiosna"),
                                   PkPerson(9, PkD(1990, 1, 1), "Spóźniony"), PkPerson(11, PkD(1990, 1, 1), "Bez umowy"),
                                   PkPerson(10, PkD(1957, 1, 1), "Emeryt")};
    // Persons 6 and 7 have resigned and differ by age, person 10 is an active member and needs
    // nothing, and persons 5, 8 and 9 have no entry.
    const TPpkMembers members{PkMember(1, 6, PkD(2020, 1, 1), PkD(2025, 3, 10)),
                              PkMember(2, 7, PkD(2020, 1, 1), PkD(2025, 3, 10)),
                              PkMember(3, 10, PkD(2020, 1, 1))};
    const TPpkNotices notices =
        PpkEnrolmentNotices(contracts, persons, {PkSettings(1, PkD(2019, 7, 1), "Fundusz A", "")}, members, PkD(2025, 3, 20));
    // The size is asserted before the indexing below. The company's notice comes first, then those
    // of persons 5, 6, 8 and 9 in the order of the lists.
    ASSERT_EQ(notices.size(), 5);
    EXPECT_EQ(notices[0].Kind, N::pnkSettings);
    // A notice about the settings concerns the company and so carries no person.
    EXPECT_EQ(notices[0].PersonId, 0);
    EXPECT_EQ(notices[0].Text, QString::fromUtf8("Ustawienia PPK bez rachunku do wpłat - przelew wpłat do Fundusz A niemożliwy."));
    EXPECT_EQ(notices[1].Kind, N::pnkEnrol);
    EXPECT_EQ(notices[1].PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(notices[1].Date, PkD(2025, 5, 10));
    // The dates come from the hiring on 15 January: 14 days later is 29 January, three months end
    // on 14 April, and the deadline is the 10th of the following month.
    EXPECT_EQ(notices[1].Text,
              QString::fromUtf8("3 miesiące zatrudnienia upływają 14.04.2025. Umowa o prowadzenie PPK - nie wcześniej niż "
                                "29.01.2025, najpóźniej do 10.05.2025 (art. 16 ust. 1), chyba że pracownik złoży "
                                "deklarację rezygnacji (wpis z dniem od równym dniu deklaracji)."));
    // 55 on 1 April 2027: re-enrolment only on request, by the end of February.
    EXPECT_EQ(notices[2].Kind, N::pnkReenrolOnRequest);
    EXPECT_EQ(notices[2].PersonId, 6);
    EXPECT_EQ(notices[2].Date, PkD(2027, 2, 28));
    EXPECT_EQ(notices[2].Text,
              QString::fromUtf8("Deklaracja rezygnacji z 10.03.2025: wznowienie wpłat od 01.04.2027 tylko na wniosek "
                                "pracownika złożony do 28.02.2027 (art. 23 ust. 9) - wniosek: nowy wpis od 1. dnia "
                                "następnego miesiąca."));
    // Person 7 is 70 on the re-enrolment day: nothing.
    EXPECT_EQ(notices[3].Kind, N::pnkOnRequest);
    // Person 8 is 57 and has never been a member, so enrolment depends on the person's request and
    // the notice has no deadline.
    EXPECT_EQ(notices[3].PersonId, 8);
    EXPECT_EQ(notices[3].Date, 0);
    EXPECT_EQ(notices[4].Kind, N::pnkEnrolLate);
    EXPECT_EQ(notices[4].PersonId, 9);
    // Work began on 2 January 2024, three months ended on 1 April and the deadline was 10 May
    // 2024. That is past on 20 March 2025, so the kind changes from enrolment to late enrolment.
    EXPECT_EQ(notices[4].Date, PkD(2024, 5, 10));
    EXPECT_EQ(notices[4].Text,
              QString::fromUtf8("Termin zawarcia umowy o prowadzenie PPK minął 10.05.2024 - umowa zawarta z mocy prawa "
                                "(art. 17); wpisz uczestnika od dnia umowy i przelicz listy płac (zaległe wpłaty)."));

    // A younger person's resignation: re-enrolment with a notice to inform.
    const TPpkNotices young = PpkEnrolmentNotices({PkContract(5, PkD(2020, 1, 1))}, {PkPerson(5, PkD(1990, 1, 1))},
                                                  {PkSettings(1, PkD(2019, 7, 1), "Fundusz A")},
                                                  {PkMember(1, 5, PkD(2020, 1, 1), PkD(2025, 3, 10))}, PkD(2025, 3, 20));
    ASSERT_EQ(young.size(), 1);
    // Person 5 will be 37 on 1 April 2027, so contributions return without a request. The date is
    // the same end of February as for person 6, but the kind differs.
    EXPECT_EQ(young[0].Kind, N::pnkReenrol);
    EXPECT_EQ(young[0].Date, PkD(2027, 2, 28));

    // Settings that start in 2026 don't count in March 2025. Memberships alone, without contracts
    // or persons, are enough to call for settings; with no records at all nothing is reported.
    const TPpkNotices noSettings =
        PpkEnrolmentNotices({}, {}, {PkSettings(1, PkD(2026, 1, 1), "Fundusz A")}, members, PkD(2025, 3, 20));
    ASSERT_EQ(noSettings.size(), 1);
    EXPECT_EQ(noSettings[0].Text,
              QString::fromUtf8("Wpisz ustawienia PPK firmy (instytucja finansowa, rachunek do wpłat, wpłata dodatkowa "
                                "pracodawcy) obowiązujące od dnia umowy o zarządzanie PPK."));
    EXPECT_TRUE(PpkEnrolmentNotices({}, {}, {}, {}, PkD(2025, 3, 20)).isEmpty());
    EXPECT_EQ(PpkNoticeKindText(N::pnkRefund), QString::fromUtf8("Zwrot wpłat"));
}

// Sums up one month by institution and account, then assigns employer contributions to the month
// in which they are taxable income, and ends with changes of institution and membership starts.
TEST(PayrollPpkTest, MonthGroupsIncomeMonthAndTransfers)
{
    const TPpkSettingsList settings{PkSettings(1, PkD(2025, 1, 1), "Fundusz A", "83101010230000261395100000")};
    // Base 5 000 makes the rates easy to read: 100 is 2%, 75 is 1.5% and 25 is the reduced 0.5%.
    auto item = [](qint32 AId, qint32 APerson, TDateTime APaid, bool AApproved, const char* AEmployee,
                   const char* AEmployer) {
        TPayrollItem i;
        i.Id = AId;
        i.PersonId = APerson;
        i.PaymentDate = APaid;
        i.PayrollStatus = AApproved ? TPayrollStatus::prsApproved : TPayrollStatus::prsDraft;
        i.PpkBase = PkC("5000");
        i.PpkEmployee = PkC(AEmployee);
        i.PpkEmployer = PkC(AEmployer);
        i.InsuranceCode = QStringLiteral("0110");
        i.WorkTimeNumerator = 1;
        i.WorkTimeDenominator = 1;
        return i;
    };
    // The settings change on 2 and 3 May. The second entry differs from the first just in the
    // letter case of the name and must join its group; the third has another account and must form
    // its own.
    TPpkSettingsList two = settings;
    two.append(PkSettings(2, PkD(2025, 5, 2), "FUNDUSZ a", "83101010230000261395100000"));
    two.append(PkSettings(3, PkD(2025, 5, 3), "Fundusz A", "11111111111111111111111111"));
    // The items cover the ways in and out of the month: item 4 is a draft, item 5 will be marked
    // as refunded, item 6 is paid in June and item 7 has zero contributions. The last two give no
    // line.
    const TPayrollItems items{item(1, 5, PkD(2025, 5, 1), true, "100", "75"), item(2, 6, PkD(2025, 5, 2), true, "25", "75"),
                              item(3, 7, PkD(2025, 5, 3), true, "100", "75"), item(4, 8, PkD(2025, 5, 1), false, "100", "75"),
                              item(5, 9, PkD(2025, 5, 1), true, "100", "75"), item(6, 10, PkD(2025, 6, 1), true, "100", "75"),
                              item(7, 11, PkD(2025, 5, 1), true, "0", "0")};
    TContractBill bill;
    bill.Id = 40;
    bill.PersonId = 12;
    bill.Number = QStringLiteral("R/1");
    bill.PaymentDate = PkD(2025, 5, 20);
    bill.Status = cbsApproved;
    bill.PpkEmployee = PkC("20");
    bill.PpkEmployer = PkC("15");
    TPpkExclusions exclusions;
    // A refunded item stays visible as a line but is left out of the group sums and of the
    // employer transfers.
    exclusions.ItemIds = {5};
    EXPECT_FALSE(exclusions.IsEmpty());
    EXPECT_TRUE(TPpkExclusions().IsEmpty());

    const TPpkMonth month = BuildPpkMonth(items, {bill}, two, 2025, 5, exclusions);
    EXPECT_EQ(month.DueDate, PkD(2025, 6, 16)) << "the 15th is a Sunday";
    ASSERT_EQ(month.Lines.size(), 6);
    EXPECT_TRUE(month.Lines[4].Refunded);
    EXPECT_EQ(month.Lines[5].BillId, 40);
    EXPECT_EQ(month.Lines[5].PayrollNumber, QStringLiteral("R/1"));
    EXPECT_TRUE(month.Lines[1].Reduced());
    EXPECT_FALSE(month.Lines[0].Reduced());
    ASSERT_EQ(month.Groups.size(), 2);
    EXPECT_EQ(month.Groups[0].Institution, QStringLiteral("Fundusz A"));
    EXPECT_EQ(month.Groups[0].Count, 3); // items 1, 2 (case differs) and 4
    EXPECT_EQ(month.Groups[0].Employee, PkC("125"));
    EXPECT_EQ(month.Groups[0].Employer, PkC("150"));
    // The draft's 100 + 75 is kept apart from the sums to pay but is included in Count. The total
    // is therefore 125 + 150 = 275, without the 175.
    EXPECT_EQ(month.Groups[0].Draft, PkC("175"));
    EXPECT_EQ(month.Groups[0].Total(), PkC("275"));
    EXPECT_EQ(month.Groups[1].Account, QStringLiteral("11111111111111111111111111"));
    EXPECT_EQ(month.Groups[1].Count, 2); // item 3 and the bill
    EXPECT_EQ(month.Groups[1].Employee, PkC("120"));

    TPpkSettingsList same = settings;
    // The two settings differ in one field: a contribution paid in May is income of May here and
    // of June under the default. With no settings the next month applies, and December moves to
    // January.
    same[0].IncomeMoment = TPpkIncomeMoment::pimSameMonth;
    EXPECT_EQ(PpkIncomeMonth(same, PkD(2025, 5, 5)), PkD(2025, 5, 1));
    EXPECT_EQ(PpkIncomeMonth(settings, PkD(2025, 5, 5)), PkD(2025, 6, 1));
    EXPECT_EQ(PpkIncomeMonth({}, PkD(2025, 12, 5)), PkD(2026, 1, 1));

    // Income of June under the next-month rule: May's approved items, merged per person.
    TPayrollItems june = items;
    june.append(item(8, 5, PkD(2025, 5, 20), true, "10", "30"));
    june.last().InsuranceCode = QStringLiteral("0111");
    june.append(item(9, 5, PkD(2025, 5, 20), true, "10", "5"));
    june.last().WorkTimeDenominator = 2;
    // Person 5 gets 75 + 30 + 5 = 110 from three items. Persons 8 (draft), 9 (refunded), 10 (paid
    // in June) and 11 (zero) are left out, and the bill adds person 12 at the end.
    const TPpkEmployerTransfers transfers = PpkEmployerTransfers(june, {bill}, settings, 2025, 6, exclusions);
    ASSERT_EQ(transfers.size(), 4);
    EXPECT_EQ(transfers[0].PersonId, 5);
    EXPECT_EQ(transfers[0].Amount, PkC("110"));
    EXPECT_EQ(transfers[0].PaymentDate, PkD(2025, 5, 20));
    EXPECT_EQ(transfers[0].InsuranceCode, QStringLiteral("0110")); // the later entry of the same day
    EXPECT_EQ(transfers[0].WorkTimeDenominator, 2);
    EXPECT_EQ(transfers[1].PersonId, 6);
    EXPECT_EQ(transfers[2].PersonId, 7);
    EXPECT_TRUE(transfers[3].FromBill);
    EXPECT_EQ(transfers[3].Amount, PkC("15"));
    EXPECT_TRUE(PpkEmployerTransfers(june, {bill}, same, 2025, 6, exclusions).size() == 1); // item 6 paid in June

    // The history is out of date order, so it has to be sorted before neighbours are compared. A
    // name that differs in letter case is no change, and spaces around a name are trimmed in the
    // result.
    TPpkSettingsList history{PkSettings(4, PkD(2023, 1, 1), " Fundusz B "), PkSettings(2, PkD(2021, 1, 1), "Fundusz A"),
                             PkSettings(3, PkD(2022, 1, 1), "FUNDUSZ A")};
    const QList<TPpkInstitutionChange> changes = TPpkCalc::InstitutionChanges(history);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].SettingsId, 4);
    EXPECT_EQ(changes[0].OldInstitution, QStringLiteral("FUNDUSZ A"));
    EXPECT_EQ(changes[0].NewInstitution, QStringLiteral("Fundusz B"));

    // Contributions stop from the first of the month of resignation, so an entry from 5 March
    // resigned on 20 March never takes effect, just like one resigned before its start. Such
    // entries don't count as a membership start.
    const TPpkMembers members{PkMember(1, 5, PkD(2025, 3, 20), PkD(2025, 3, 1)), PkMember(2, 5, PkD(2025, 5, 1)),
                              PkMember(3, 6, PkD(2024, 1, 1)), PkMember(4, 7, PkD(2025, 3, 5), PkD(2025, 3, 20))};
    EXPECT_TRUE(members[0].ResignedFromStart());
    EXPECT_TRUE(members[3].ResignedFromStart());
    EXPECT_EQ(EarliestPpkMembership(members, 5), PkD(2025, 5, 1));
    EXPECT_EQ(EarliestPpkMembership(members, 7), 0);
    EXPECT_EQ(PpkMembersBefore(members, PkD(2025, 6, 1)), QList<qint32>({5, 6}));
    // The comparison is strict: person 5 starts on 1 May itself and is not yet a member before
    // that day.
    EXPECT_EQ(PpkMembersBefore(members, PkD(2025, 5, 1)), QList<qint32>({6}));
}

// Both tables spoil a valid record in one place and compare the verdict, the field to focus and
// the message.
TEST(PayrollPpkTest, SettingsAndMembershipValidation)
{
    using S = TPpkSettings;
    // The checks stop at the first error: the "no day" case also clears the institution, yet the
    // message is about the day. The limit of 2.5 is inclusive, and an account may contain spaces
    // as long as its check digits are right.
    const struct {
        const char* Name;
        std::function<void(S&)> Change;
        F Field;
        // An empty message marks a valid record. The field can't serve for that, since the errors
        // about the contract number and the notes are reported with pfNone as well.
        const char* Message;
    } settings[] = {
        {"valid", [](S&) {}, F::pfNone, ""},
        {"no day", [](S& s) { s.ValidFrom = 0; s.Institution.clear(); }, F::pfValidFrom,
         "Podaj dzień, od którego obowiązują ustawienia (umowa o zarządzanie PPK albo jej zmiana)."},
        {"no institution", [](S& s) { s.Institution = QStringLiteral(" "); }, F::pfInstitution,
         "Podaj instytucję finansową (umowa o zarządzanie PPK)."},
        {"institution of 201", [](S& s) { s.Institution = QString(201, u'i'); }, F::pfInstitution,
         "Instytucja finansowa - najwyżej 200 znaków."},
        {"bad account", [](S& s) { s.Account = QStringLiteral("84101010230000261395100000"); }, F::pfAccount,
         "Rachunek do wpłat: 26 cyfr (NRB) z poprawną liczbą kontrolną."},
        {"account with spaces", [](S& s) { s.Account = QStringLiteral("83 1010 1023 0000 2613 9510 0000"); }, F::pfNone, ""},
        {"contract number of 51", [](S& s) { s.ContractNumber = QString(51, u'n'); }, F::pfNone,
         "Numer umowy o zarządzanie PPK - najwyżej 50 znaków."},
        {"employer extra 2.5", [](S& s) { s.EmployerExtra = PkC("2.5"); }, F::pfNone, ""},
        {"employer extra 2.51", [](S& s) { s.EmployerExtra = PkC("2.51"); }, F::pfPpkRate,
         "Wpłata dodatkowa pracodawcy: 0-2,5% wynagrodzenia (art. 26 ust. 2 ustawy o PPK)."},
        {"notes of 501", [](S& s) { s.Notes = QString(501, u'n'); }, F::pfNone, "Uwagi - najwyżej 500 znaków."},
    };
    for (const auto& k : settings) {
        S s = PkSettings(1, PkD(2025, 1, 1), "Fundusz A");
        k.Change(s);
        const TPayrollValidationResult r = ValidatePpkSettings(s);
        EXPECT_EQ(r.Valid, QString::fromUtf8(k.Message).isEmpty()) << k.Name;
        EXPECT_EQ(r.Field, k.Field) << k.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(k.Message)) << k.Name;
    }

    using M = TPpkMember;
    // The person is checked before the day. An employer rate of 9 passes while the member's
    // own-rate flag is off, but 2.6 fails once it is on. A resignation at noon of the first day is
    // accepted, so its time of day does no harm.
    const struct {
        const char* Name;
        std::function<void(M&)> Change;
        F Field;
        const char* Message;
    } members[] = {
        {"valid", [](M&) {}, F::pfNone, ""},
        {"no person", [](M& m) { m.PersonId = 0; m.DateFrom = 0; }, F::pfPerson, "Wybierz pracownika."},
        {"no day", [](M& m) { m.DateFrom = 0; }, F::pfDateFrom,
         "Podaj dzień od (umowa o prowadzenie PPK, wznowienie wpłat albo zmiana wysokości wpłat; deklaracja przed zapisem "
         "- dzień deklaracji)."},
        {"resigned before", [](M& m) { m.ResignDate = PkD(2024, 12, 31); }, F::pfDateTo,
         "Deklaracja rezygnacji nie może być wcześniejsza niż dzień od (deklaracja przed zapisem - wpis z dniem od "
         "równym dniu deklaracji)."},
        {"resigned on the day", [](M& m) { m.ResignDate = PkD(2025, 1, 1) + 0.5; }, F::pfNone, ""},
        {"reduced to 0.5", [](M& m) { m.EmployeeBasic = PkC("0.5"); }, F::pfNone, ""},
        {"reduced to 0.49", [](M& m) { m.EmployeeBasic = PkC("0.49"); }, F::pfPpkRate,
         "Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK)."},
        {"basic 2.01", [](M& m) { m.EmployeeBasic = PkC("2.01"); }, F::pfPpkRate,
         "Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK)."},
        {"employee extra 2.01", [](M& m) { m.EmployeeExtra = PkC("2.01"); }, F::pfPpkRate,
         "Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK)."},
        {"own employer extra 2.6", [](M& m) { m.EmployerExtraOwn = true; m.EmployerExtra = PkC("2.6"); }, F::pfPpkRate,
         "Wpłata dodatkowa pracodawcy: 0-2,5% (art. 26 ust. 2 ustawy o PPK)."},
        {"employer extra not own is dropped", [](M& m) { m.EmployerExtra = PkC("9"); }, F::pfNone, ""},
        {"notes of 501", [](M& m) { m.Notes = QString(501, u'n'); }, F::pfNone, "Uwagi - najwyżej 500 znaków."},
    };
    for (const auto& k : members) {
        M m = PkMember(1, 5, PkD(2025, 1, 1));
        k.Change(m);
        const TPayrollValidationResult r = ValidatePpkMember(m);
        EXPECT_EQ(r.Valid, QString::fromUtf8(k.Message).isEmpty()) << k.Name;
        EXPECT_EQ(r.Field, k.Field) << k.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(k.Message)) << k.Name;
    }
    EXPECT_EQ(PpkIncomeMomentFromDb(2), TPpkIncomeMoment::pimSameMonth);
    // A stored number without a meaning falls back to the default, next month for the income and
    // XML for the file, so an unexpected value in the database still gives a usable setting.
    EXPECT_EQ(PpkIncomeMomentFromDb(7), TPpkIncomeMoment::pimNextMonth);
    EXPECT_EQ(PpkFileFormatFromDb(2), TPpkFileFormat::pffCsv);
    EXPECT_EQ(PpkFileFormatFromDb(0), TPpkFileFormat::pffXml);
    EXPECT_EQ(PpkFileExtension(TPpkFileFormat::pffXml), QStringLiteral(".PPK"));
    EXPECT_EQ(PpkIncomeMomentToDb(TPpkIncomeMoment::pimSameMonth), 2);
}
