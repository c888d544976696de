// The Z-3 builder over the payroll test store: approved lists written as rows, absences saved and classified
// by the store, the statutory rates of 2025 (employee 9,76 + 1,50 + 2,45 = 13,71 %, minimum wage 4 666,00).
// Every expected figure is worked out by hand in the test.

#include "payroll/hr/uZ3Certificate.h"
#include "payroll/hr/uZ3Print.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The year comes first here, unlike the Day of the parental tests' fixture, which takes month and
// day and defaults the year.
TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are written as text with a decimal point, so no expected figure starts out as a binary
// floating point literal.
Currency Money(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// Every component built here counts for the social contributions, the tax and the sickness base,
// so a test varies just the kind, the amount, the fixed flag and the period. A date of 0 leaves
// that end of the period unset, as in the annual bonus given by its last day alone.
TPayComponent Component(TPayComponentKind AKind, const char* AAmount, bool AFixed, TBonusPeriod APeriod = TBonusPeriod::bnpNone,
                        TDateTime AForFrom = 0, TDateTime AForTo = 0)
{
    TPayComponent c = NewPayComponent(AKind, Money(AAmount));
    c.Fixed = AFixed;
    c.Zus = true;
    c.Pit = true;
    c.SicknessBase = true;
    c.BonusPeriod = APeriod;
    c.ForFrom = AForFrom;
    c.ForTo = AForTo;
    return c;
}

// A fixed component without a bonus period; the tests expect it in the Fixed column of the month's
// row.
TPayComponent Basic(const char* AAmount) { return Component(TPayComponentKind::pckBasic, AAmount, true); }

} // namespace

// A test builds its case in steps: a person, a contract, lists through PayMonth or PayYear, an
// absence through the store, then the certificate through Build. The order of lists and absences
// matters, because the store refuses an absence in a month whose list is already approved; an
// absence in a paid month has to be saved first.
class Z3BuilderTest : public TPayrollRowsTest {
protected:
    Z3BuilderTest() { Repo.CreateSchema(); }

    // Filled by position, so the order of the fields matters: year, month, components, then
    // required, worked and justified days. What a test leaves out stays at zero.
    // JustifiedDeduction is what was taken from the fixed pay for the justified days.
    struct TMonthPay {
        int Year, Month;
        TPayComponents Components;
        int Required = 0, Worked = 0, Justified = 0;
        const char* JustifiedDeduction = "0";
    };

    // An approved list of the month with one item of the contract holding exactly these components and days.
    qint32 PayMonth(qint32 AContract, const TMonthPay& APay, int AStatus = 2)
    {
        // Status 2 is an approved list and 1 one not yet approved. The running counter keeps the
        // list numbers apart, and the payment day is the 10th of the same month, with the month
        // padded to two digits to make a valid date text.
        const qint32 list = AddPayroll(u"LP/%1/%2"_s.arg(++FLists).arg(APay.Year), APay.Year, APay.Month,
                                       u"%1-%2-10"_s.arg(APay.Year).arg(APay.Month, 2, 10, QLatin1Char('0')), AStatus);
        // The item is made from a header holding just the id of the new list and the company; the
        // other fields keep their defaults.
        TPayroll header;
        header.Id = list;
        header.CompanyId = Company;
        TPayrollItem item = NewPayrollItem(header, Contract(AContract));
        item.Components = APay.Components;
        // The item is inserted first and its period and days are written over it by the UPDATE
        // below, so the day counts the test gave are the ones the builder reads.
        const qint32 id = Repo.InsertItem(item);
        const TDateTime first = Day(APay.Year, APay.Month, 1);
        // The last day is the first of the next month less one. For December, 12 % 12 + 1 gives
        // month 1 and the year goes up by one, so the result is 31 December; for February 2025 it
        // is 1 March less one, the 28th.
        const TDateTime last = Day(APay.Month == 12 ? APay.Year + 1 : APay.Year, APay.Month % 12 + 1, 1) - 1;
        // The two dates go in with one arg call and the numbers follow in the order of their
        // placeholders. The deduction is put in unquoted as a number, so its text needs a decimal
        // point, not a comma.
        Exec(u"UPDATE lista_plac_pozycja SET okres_od = '%1', okres_do = '%2', dni_wymagane = %3, dni_przepracowane = %4, "
             "dni_usprawiedliwione = %5, potracenie_usprawiedliwione = %6 WHERE id = %7"_s
                 .arg(DateTimeToDbText(first), DateTimeToDbText(last))
                 .arg(APay.Required)
                 .arg(APay.Worked)
                 .arg(APay.Justified)
                 .arg(QString::fromLatin1(APay.JustifiedDeduction))
                 .arg(id));
        // The id of the item, not of the list.
        return id;
    }

    // The twelve months before March 2025 at one monthly basic pay, 20 of 20 days worked.
    void PayYear(qint32 AContract, const char* ABasic, int AFromYear = 2024, int AFromMonth = 3)
    {
        for (int i = 0; i < 12; ++i) {
            // Months are counted from year 0 with January as 0, so the year turns without a
            // special case. From March 2024 the first index is 24290 and the twelfth 24301, which
            // gives 24301 / 12 = 2025 and 24301 % 12 + 1 = 2, February 2025.
            const int index = AFromYear * 12 + AFromMonth - 1 + i;
            PayMonth(AContract, {index / 12, index % 12 + 1, {Basic(ABasic)}, 20, 20});
        }
    }

    // Saving goes through the repository and not through plain SQL, because the split into sick
    // pay and ZUS days that the builder relies on is made there. The id is read after the save,
    // which fills it in. Passing {} as the certificate gives an absence without a number.
    qint32 Absence(qint32 APerson, TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, const QString& ACertificate = u"ZA 1"_s)
    {
        TAbsence a = NewAbsence(Company, APerson, AKind, AFrom, ATo);
        a.Certificate = ACertificate;
        Repo.SaveAbsence(a, u"anna"_s);
        return a.Id;
    }

    // The fill date is fixed, so the result does not depend on the day the tests run. A test whose
    // absence falls later calls BuildZ3ForAbsence itself with its own date.
    TZ3Certificate Build(qint32 AAbsence) { return Checked(BuildZ3ForAbsence(&Repo, AAbsence, Day(2025, 3, 17))); }

    // Every certificate the tests build must also make a valid printout.
    static TZ3Certificate Checked(const TZ3Certificate& ACertificate)
    {
        // An empty text from Validate means a printable document. EXPECT is used because the
        // ASSERT macros return without a value and cannot stand in a function that returns the
        // certificate.
        EXPECT_EQ(TZ3Print::Document(ACertificate).Validate(), QString());
        return ACertificate;
    }

    // Used where the yearly limit of sick pay plays no part: her absences are care, unpaid leave
    // or five days of sickness, fewer than either limit of 14 or 33 days.
    qint32 Anna() { return AddPerson(u"Nowak"_s, u"Anna"_s, 0, u"85020312345"_s); }
    // Born 15 May 1970: 14 days of sick pay a year from 2021.
    qint32 Born1970()
    {
        const qint32 id = AddPerson(u"Kowal"_s, u"Jan"_s, 0, u"70051512351"_s);
        // The birth date is written straight into the row after the person is added. He turns 50
        // in May 2020 and the lower limit starts with the next calendar year, so 2020 still has 33
        // days and 2021 has 14.
        Exec(u"UPDATE umowa_wykonawca SET data_urodzenia = '1970-05-15 00:00:00.000' WHERE id = %1"_s.arg(id));
        return id;
    }

private:
    // Googletest makes a new fixture for each test, so the numbering starts again at LP/1.
    int FLists = 0;
};

// The plain case the other tests depart from: one open contract, equal pay, nothing skipped and no
// remark. The absence is in March 2025, so the table must run from March 2024 to February 2025 and
// March itself needs no list.
TEST_F(Z3BuilderTest, TwelveFullMonthsAtFullTimeGiveTheTableAndTheProgramBase)
{
    const qint32 person = Anna();
    const qint32 contract = AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    PayYear(contract, "5000");
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    // 5 000,00 less 13,71 % (685,50) = 4 314,50 in every month; the average of twelve equal months is the same.
    ASSERT_EQ(c.Months.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const TZ3Month& m = c.Months.at(i);
        // The same month count as in PayYear, starting at March 2024; it checks both that the
        // months are the right ones and that they stand in order.
        const int index = 2024 * 12 + 2 + i;
        EXPECT_EQ(m.Year * 12 + m.Month - 1, index) << i;
        EXPECT_EQ(m.Fixed, Money("5000")) << i;
        EXPECT_EQ(m.Proportional, Currency()) << i;
        EXPECT_EQ(m.SocialRate, Money("13.71")) << i;
        EXPECT_EQ(m.BaseWage, Money("4314.50")) << i;
        EXPECT_TRUE(m.Counted) << i;
    }
    EXPECT_EQ(c.ProgramBase, Money("4314.50"));
    EXPECT_EQ(c.Benefit, TZ3Benefit::zbCare);
    // Care is paid by ZUS from its first day, so the one benefit period is the whole absence and
    // carries the number of its certificate.
    ASSERT_EQ(c.BenefitPeriods.size(), 1);
    EXPECT_EQ(c.BenefitPeriods.first().DateFrom, Day(2025, 3, 10));
    EXPECT_EQ(c.BenefitPeriods.first().DateTo, Day(2025, 3, 14));
    EXPECT_EQ(c.BenefitPeriods.first().Code, u"ZA 1"_s);
    EXPECT_EQ(c.IncapacityStart, Day(2025, 3, 10));
    // Without an earlier benefit the reference day, which decides the twelve months of the table,
    // is the first day of the incapacity.
    EXPECT_EQ(c.ReferenceDate, Day(2025, 3, 10));
    EXPECT_EQ(c.EmploymentFrom, Day(2020, 1, 1));
    // A contract without an end date gives 0 here.
    EXPECT_EQ(c.EmploymentTo, 0);
    EXPECT_EQ(c.WorkTimeFrom, Day(2020, 1, 1));
    // The one insured person is Anna herself, whose contract is in force on 30 November 2024.
    EXPECT_EQ(c.InsuredCount, 1);
    EXPECT_FALSE(c.Over20);
    EXPECT_FALSE(c.AfterEmployment);
    EXPECT_TRUE(c.SkippedMonths.isEmpty()) << c.SkippedMonths.join(u" | "_s).toStdString();
    EXPECT_TRUE(c.Breaks.isEmpty());
    EXPECT_EQ(c.PayerName, u"Firma testowa"_s);
    EXPECT_EQ(c.FillDate, Day(2025, 3, 17));
    EXPECT_TRUE(c.Remarks.isEmpty()) << c.Remarks.join(u" | "_s).toStdString();
}

// One table with a different case in each of its last five months, so that each column and each
// rule on days can be checked on its own row. The bonuses for a quarter or a year must leave the
// months and go to their own list.
TEST_F(Z3BuilderTest, MonthColumnsDaysAndPeriodicBonuses)
{
    const qint32 person = Anna();
    const qint32 contract = AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    // Seven plain months; they come back as 7 * 20 in the days of the annual bonus.
    for (int month = 3; month <= 9; ++month)
        PayMonth(contract, {2024, month, {Basic("5000")}, 20, 20});
    // A monthly bonus has no period of its own and belongs to the month of its list. It is not
    // fixed, so it is expected among the month's variable parts and not in PeriodicBonuses.
    const TPayComponent monthly = Component(TPayComponentKind::pckBonus, "600", false, TBonusPeriod::bnpMonthly);
    // October: 9 of 20 days; November: 10 of 20; December: an overtime supplement.
    PayMonth(contract, {2024, 10, {Basic("5000")}, 20, 9});
    // The edge of the rule on half the days: 10 of 20 is enough for the month to count, while the
    // 9 of 20 in October is not.
    PayMonth(contract, {2024, 11, {Basic("5000")}, 20, 10});
    PayMonth(contract, {2024, 12, {Basic("5000"), Component(TPayComponentKind::pckOvertime, "250", false)}, 20, 20});
    // January: the quarterly bonus for the fourth quarter and one for the first quarter of 2023 (too old).
    PayMonth(contract, {2025, 1,
                        {Basic("5000"),
                         Component(TPayComponentKind::pckBonus, "900", false, TBonusPeriod::bnpQuarterly, Day(2024, 10, 1), Day(2024, 12, 31)),
                         Component(TPayComponentKind::pckBonus, "700", false, TBonusPeriod::bnpQuarterly, 0, Day(2023, 12, 31)),
                         Component(TPayComponentKind::pckBonus, "1200", false, TBonusPeriod::bnpAnnual, 0, Day(2024, 12, 31)),
                         Component(TPayComponentKind::pckBonus, "1300", false, TBonusPeriod::bnpAnnual, 0, Day(2023, 12, 31))},
                        20, 20});
    // February: fixed parts 3 750,00 after 1 250,00 taken for 5 justified days, the monthly bonus, 15 days
    // worked; and a bonus for the quarter of the absence, which no window takes.
    PayMonth(contract, {2025, 2,
                        {Basic("3750"), monthly,
                         Component(TPayComponentKind::pckBonus, "800", false, TBonusPeriod::bnpQuarterly, Day(2025, 1, 1), Day(2025, 3, 31))},
                        20, 15, 5, "1250"});
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    ASSERT_EQ(c.Months.size(), 12);
    // The months from March to September are plain and are not listed. Amounts are kept as text
    // and turned into Currency at the comparison.
    struct TExpected {
        int Year, Month;
        const char *Fixed, *Proportional, *Actual, *BaseWage;
        int Worked, Required;
        bool Counted;
    };
    // October 5 000,00 − 685,50; December 5 250,00 − 719,78 (13,71 % of 5 250,00 = 719,775);
    // February (3 750,00 + 1 250,00) + the bonus of 600,00 paid in full despite the absence, so taken as paid,
    // not supplemented: 5 600,00 less 13,71 % (767,76) = 4 832,24.
    const TExpected table[] = {
        {2024, 10, "5000", "0", "0", "4314.50", 9, 20, false},
        {2024, 11, "5000", "0", "0", "4314.50", 10, 20, true},
        {2024, 12, "5000", "0", "250", "4530.22", 20, 20, true},
        {2025, 1, "5000", "0", "0", "4314.50", 20, 20, true},
        {2025, 2, "5000", "0", "600", "4832.24", 15, 20, true},
    };
    for (const TExpected& e : table) {
        // The index is negative when the month is not in the table, so it is asserted before the
        // row is read; otherwise a missing month would end in a read out of range.
        const int i = TZ3MonthArrayHelper::IndexOfMonth(c.Months, e.Year, e.Month);
        ASSERT_GE(i, 0) << e.Year << "-" << e.Month;
        const TZ3Month& m = c.Months.at(i);
        EXPECT_EQ(m.Fixed, Money(e.Fixed)) << e.Month;
        EXPECT_EQ(m.Proportional, Money(e.Proportional)) << e.Month;
        EXPECT_EQ(m.Actual, Money(e.Actual)) << e.Month;
        EXPECT_EQ(m.BaseWage, Money(e.BaseWage)) << e.Month;
        EXPECT_EQ(m.WorkedDays, e.Worked) << e.Month;
        EXPECT_EQ(m.RequiredDays, e.Required) << e.Month;
        // A month that does not count stays in the table with all its amounts and its base wage.
        // October shows it: the table has twelve rows, yet its Counted is false.
        EXPECT_EQ(m.Counted, e.Counted) << e.Month;
    }

    // Only the fourth quarter of 2024 (window 01.2024-12.2024 by its last day) and the year 2024.
    ASSERT_EQ(c.PeriodicBonuses.size(), 2);
    // The bonus was paid in January 2025 but is entered under the quarter it was earned for, taken
    // from its own dates and not from those of the list.
    const TZ3PeriodicBonus& q = c.PeriodicBonuses.at(0);
    EXPECT_EQ(q.Period, TBonusPeriod::bnpQuarterly);
    EXPECT_EQ(q.Year, 2024);
    EXPECT_EQ(q.Quarter, 4);
    EXPECT_EQ(q.Amount, Money("900"));
    // The days are summed over the months of the quarter, 39 of 60. October is included although
    // it does not count for the average of the monthly pay.
    EXPECT_EQ(q.WorkedDays, 9 + 10 + 20);
    EXPECT_EQ(q.RequiredDays, 60);
    EXPECT_EQ(q.SocialRate, Money("13.71"));
    const TZ3PeriodicBonus& y = c.PeriodicBonuses.at(1);
    EXPECT_EQ(y.Period, TBonusPeriod::bnpAnnual);
    EXPECT_EQ(y.Year, 2024);
    // An annual bonus has no quarter, so the field is 0.
    EXPECT_EQ(y.Quarter, 0);
    EXPECT_EQ(y.Amount, Money("1200"));
    // The sum runs over the months of 2024 that have a list, March to December: 140 + 39 = 179
    // days worked of 200 required. January and February 2024 have no list and add nothing to
    // either figure.
    EXPECT_EQ(y.WorkedDays, 7 * 20 + 9 + 10 + 20);
    EXPECT_EQ(y.RequiredDays, 10 * 20);
}

// Three reasons for which a month is missing from the table, in one window: a partial month of
// employment, a list not approved and no list at all.
TEST_F(Z3BuilderTest, SkippedMonthsUnapprovedMissingAndIncomplete)
{
    const qint32 person = Anna();
    // Employed since 10 March 2024: March incomplete, the months before it left out silently.
    const qint32 contract = AddContract(person, {u"UP/1/2024"_s, u"2024-03-10"_s});
    for (int month = 4; month <= 12; ++month)
        PayMonth(contract, {2024, month, {Basic("5000")}, 20, 20});
    // Status 1 makes this list unapproved, so its pay must not reach the table. February 2025 gets
    // no list on purpose.
    PayMonth(contract, {2025, 1, {Basic("5000")}, 20, 20}, 1);
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    // April to December 2024. The window still has twelve months; skipped ones are not replaced by
    // older months.
    EXPECT_EQ(c.Months.size(), 9);
    // The skipped months come in calendar order, whatever their reason. January and February 2024,
    // before the contract, do not appear.
    EXPECT_EQ(c.SkippedMonths, (QStringList{u"2024.03 - niepełny miesiąc zatrudnienia"_s, u"2025.01 - lista płac niezatwierdzona"_s,
                                            u"2025.02 - brak listy płac"_s}));
    EXPECT_TRUE(c.Warnings.contains(u"Składniki wynagrodzenia: 2025.01 - lista płac niezatwierdzona - miesiąc pominięty w tabeli."_s));
    EXPECT_TRUE(c.Warnings.contains(u"Składniki wynagrodzenia: 2025.02 - brak listy płac - miesiąc pominięty w tabeli."_s));
    // Nine full months are enough for a base, so the remark on pay taken from the contract must
    // not appear.
    EXPECT_TRUE(c.Remarks.isEmpty());
}

TEST_F(Z3BuilderTest, BaseRaisedToTheMinimumWageAndWithoutRatesProvider)
{
    const qint32 person = Anna();
    // The braces set just the number and the start of the contract; the other fields keep the
    // defaults of the row until the lines below replace them.
    TRow half{u"UP/1/2020"_s, u"2020-01-01"_s};
    half.Salary = u"1500"_s;
    half.Numerator = 1;
    half.Denominator = 2;
    const qint32 contract = AddContract(person, half);
    PayYear(contract, "1500");
    // Saved once and used for two certificates, so the rates are the one thing that differs
    // between them.
    const qint32 absence = Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14));

    // 4 666,00 less 13,71 % (639,71) = 4 026,29, at 1/2 2 013,145 → 2 013,15.
    const TZ3Certificate c = Build(absence);
    // The average of the paid months is lower than the minimum for half time, so the minimum takes
    // its place. The rule text has to name it, as it explains why the base is not the average of
    // the table.
    EXPECT_EQ(c.ProgramBase, Money("2013.15"));
    EXPECT_EQ(c.ProgramBaseRule, u"minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)"_s);
    EXPECT_EQ(c.WorkTimeNumerator, 1);
    EXPECT_EQ(c.WorkTimeDenominator, 2);

    // Without a provider the built-in rates of the day and no minimum: 1 500,00 − 205,65 = 1 294,35.
    Repo.SetRates(nullptr);
    // The base is worked out anew for each certificate: the same absence and the same lists now
    // give the plain average, and the rule text changes with it.
    const TZ3Certificate plain = Build(absence);
    EXPECT_EQ(plain.Months.first().SocialRate, Money("13.71"));
    EXPECT_EQ(plain.ProgramBase, Money("1294.35"));
    EXPECT_NE(plain.ProgramBaseRule, c.ProgramBaseRule);
}

// The contract starts on 10 June and the absence falls in July, so the one month before it is
// partial and the table stays empty.
TEST_F(Z3BuilderTest, NoFullMonthGivesTheContractPayRemark)
{
    const qint32 person = Anna();
    AddContract(person, {u"UP/1/2025"_s, u"2025-06-10"_s});
    // Build is not used here, as its fill date of 17 March 2025 lies before this absence.
    const TZ3Certificate c =
        Checked(BuildZ3ForAbsence(&Repo, Absence(person, TAbsenceKind::akCare, Day(2025, 7, 5), Day(2025, 7, 9)), Day(2025, 7, 10)));

    EXPECT_TRUE(c.Months.isEmpty());
    EXPECT_EQ(c.SkippedMonths, QStringList{u"2025.06 - niepełny miesiąc zatrudnienia"_s});
    // The remark carries the monthly pay and the work time of the contract in place of a table.
    // The test sets neither, so 5 000,00 and 1/1 are the defaults of the contract row.
    EXPECT_EQ(c.Remarks, QStringList{u"Brak pełnego miesiąca kalendarzowego ubezpieczenia przed miesiącem powstania niezdolności - "
                                     "wynagrodzenie za pełny miesiąc według umowy (art. 37 ust. 1): 5 000,00 zł brutto, wymiar "
                                     "czasu pracy 1/1."_s});
    // A gap before the start of the contract is no break: the breaks begin with the first contract.
    EXPECT_TRUE(c.Breaks.isEmpty());
}

// ContractMonthPay is called on terms made by hand, without a person or a contract in the store.
// The day chooses the month whose hours are taken: 1 and 20 March both give the full 168. A zero
// denominator gives zero instead of a division, and a monthly salary is not multiplied by the work
// time, so 4 321,09 at 1/2 stays as it is.
TEST_F(Z3BuilderTest, ContractMonthPayByTheHourIsExact)
{
    struct TCase {
        TEmploymentPayKind Kind;
        const char *Salary, *Rate;
        int Numerator, Denominator;
        TDateTime Day;
        const char* Expected;
    } cases[] = {
        // 30,50 × 168 h of March 2025 × 1/2.
        {TEmploymentPayKind::epkHourly, "0", "30.50", 1, 2, Day(2025, 3, 20), "2562.00"},
        // 33,33 × 168 × 1/3 = 1 866,48 exactly, no drift of a binary fraction.
        {TEmploymentPayKind::epkHourly, "0", "33.33", 1, 3, Day(2025, 3, 1), "1866.48"},
        {TEmploymentPayKind::epkHourly, "0", "30.50", 1, 0, Day(2025, 3, 1), "0"},
        {TEmploymentPayKind::epkMonthly, "4321.09", "0", 1, 2, Day(2025, 3, 1), "4321.09"},
    };
    for (const TCase& t : cases) {
        TEmploymentTerms terms;
        terms.PayKind = t.Kind;
        terms.MonthlySalary = Money(t.Salary);
        terms.HourlyRate = Money(t.Rate);
        terms.WorkTimeNumerator = t.Numerator;
        terms.WorkTimeDenominator = t.Denominator;
        EXPECT_EQ(TZ3Builder::ContractMonthPay(terms, t.Day), Money(t.Expected)) << t.Rate << " " << t.Numerator << "/" << t.Denominator;
    }
}

TEST_F(Z3BuilderTest, BlankClaimForADayWithoutAbsenceAndTheSickPayLimitByAge)
{
    const qint32 person = Born1970();
    AddContract(person, {u"UP/1/2019"_s, u"2019-01-01"_s});
    // The builder holds the person and the fill date, so one object can serve several days.
    const TZ3Builder builder(&Repo, person, Day(2025, 3, 17));

    // The limit follows the year of the day asked for, not the year of the fill date: 33 in the
    // year he turns 50 and 14 a year later.
    const TZ3Certificate in2020 = Checked(builder.ForDate(Day(2020, 6, 1)));
    EXPECT_EQ(in2020.SickPayLimit, 33);
    const TZ3Certificate in2021 = Checked(builder.ForDate(Day(2021, 6, 1)));
    EXPECT_EQ(in2021.SickPayLimit, 14);
    // With no absence on that day the certificate is a blank claim: the id is 0, the day itself
    // stands as the start of both the incapacity and the ZUS payment, and the benefit periods are
    // left for the clerk to enter.
    EXPECT_EQ(in2021.AbsenceId, 0);
    EXPECT_EQ(in2021.ZusFrom, Day(2021, 6, 1));
    EXPECT_EQ(in2021.IncapacityStart, Day(2021, 6, 1));
    EXPECT_TRUE(in2021.BenefitPeriods.isEmpty());
    EXPECT_TRUE(in2021.CauseApplies);
    EXPECT_TRUE(in2021.Warnings.contains(u"Pracownik występuje o: w programie nie ma nieobecności z zasiłkiem ZUS w dniu 2021.06.01 - "
                                         "podaj rodzaj zasiłku, okres oraz serię i numer zaświadczenia lekarskiego."_s));
}

// Each failure is checked by exception type and by its full message, as the texts are meant for
// the clerk.
TEST_F(Z3BuilderTest, Failures)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { BuildZ3ForAbsence(nullptr, 1, 0); }),
              u"Zaświadczenie Z-3 wymaga repozytorium kadr i płac."_s);
    EXPECT_EQ(MessageOf<EZ3CertificateError>([&] { BuildZ3ForAbsence(&Repo, 999, 0); }),
              u"Nie znaleziono nieobecności - mogła zostać usunięta."_s);
    // An unknown person fails in the constructor, before any day is asked for.
    EXPECT_EQ(MessageOf<EZ3CertificateError>([&] { TZ3Builder(&Repo, 999, 0); }),
              u"Nie znaleziono pracownika - mógł zostać usunięty."_s);

    const qint32 without = AddPerson(u"Bez"_s, u"Umowy"_s);
    // A person without a contract passes the constructor; the failure comes from ForDate, so it is
    // that call which stands inside MessageOf.
    const TZ3Builder builder(&Repo, without, Day(2025, 3, 17));
    EXPECT_EQ(MessageOf<EZ3CertificateError>([&] { builder.ForDate(Day(2025, 3, 10)); }),
              u"Pracownik Bez Umowy nie ma umowy o pracę - zaświadczenia Z-3 nie można przygotować."_s);

    // Five days of sick pay and nothing paid by ZUS.
    const qint32 person = Anna();
    AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    // Five days fit within the yearly limit of sick pay, so all of them are paid by the employer
    // and no benefit is left to certify.
    const qint32 absence = Absence(person, TAbsenceKind::akSickness, Day(2025, 3, 3), Day(2025, 3, 7));
    EXPECT_EQ(MessageOf<EZ3CertificateError>([&] { BuildZ3ForAbsence(&Repo, absence, 0); }),
              u"Nieobecność Nowak Anna (%1, %2 - %3) nie ma dni zasiłku wypłacanego przez ZUS - zaświadczenia Z-3 nie składa się "
              "(wynagrodzenie chorobowe 5 dni)."_s.arg(AbsenceKindText(TAbsenceKind::akSickness), DateToText(Day(2025, 3, 3)),
                                                      DateToText(Day(2025, 3, 7))));
}

TEST_F(Z3BuilderTest, EarlierSicknessWithinAMonthKeepsTheOldReferenceDay)
{
    const qint32 person = Born1970();
    const qint32 contract = AddContract(person, {u"UP/1/2019"_s, u"2019-01-01"_s});
    // February 2024 to January 2025, the twelve months before the earlier sickness. February 2025
    // has no list, so the absence below can still be saved after this call.
    PayYear(contract, "5000", 2024, 2);
    // 14 days of sick pay in 2025, then ZUS: 1-20 February ends 20 days before 13 March.
    Absence(person, TAbsenceKind::akSickness, Day(2025, 2, 1), Day(2025, 2, 20), u"ZA 1"_s);
    // The February sickness used up the 14 days, so ZUS pays this one from its first day, 13
    // March.
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akSickness, Day(2025, 3, 13), Day(2025, 3, 20), u"ZA 2"_s));

    EXPECT_EQ(c.ZusFrom, Day(2025, 3, 13));
    // The break since 20 February is shorter than a month, so the reference day stays with the
    // first sickness, and the table with it.
    EXPECT_EQ(c.ReferenceDate, Day(2025, 2, 1));
    EXPECT_TRUE(c.BaseNotRenewed());
    // The days counted are those of February; the March absence adds none.
    EXPECT_EQ(c.SickPayDays, 14);
    EXPECT_EQ(c.SickPayLimit, 14);
    ASSERT_EQ(c.Remarks.size(), 1);
    EXPECT_EQ(c.Remarks.first(),
              u"Podstawy wymiaru nie ustala się na nowo (art. 43 ustawy zasiłkowej) - przerwa między okresami pobierania świadczeń "
              "krótsza niż 1 miesiąc kalendarzowy. Poprzednie okresy: 2025.02.01 - 2025.02.14 wynagrodzenie chorobowe; "
              "2025.02.15 - 2025.02.20 zasiłek chorobowy. W tabeli wynagrodzenie z 12 miesięcy kalendarzowych przed miesiącem "
              "2025.02."_s);
    // The table of the earlier benefit: 02.2024-01.2025.
    ASSERT_EQ(c.Months.size(), 12);
    EXPECT_EQ(c.Months.first().Month, 2);
    EXPECT_EQ(c.Months.first().Year, 2024);
}

// The counterpart of the test above: from 21 January to 3 March more than a month passes, so the
// base is set anew from the months before March.
TEST_F(Z3BuilderTest, EarlierSicknessAMonthBeforeStartsANewTable)
{
    const qint32 person = Born1970();
    const qint32 contract = AddContract(person, {u"UP/1/2019"_s, u"2019-01-01"_s});
    // Saved before the lists are approved, as the store refuses to change an approved month.
    Absence(person, TAbsenceKind::akSickness, Day(2025, 1, 2), Day(2025, 1, 21), u"ZA 1"_s);
    // These lists cover March 2024 to February 2025, January included, which is why the January
    // absence had to come first. The March absence lies outside them and can be saved afterwards.
    PayYear(contract, "5000", 2024, 3);
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akSickness, Day(2025, 3, 3), Day(2025, 3, 7), u"ZA 2"_s));

    EXPECT_EQ(c.ReferenceDate, c.IncapacityStart);
    EXPECT_EQ(c.ReferenceDate, Day(2025, 3, 3));
    EXPECT_TRUE(c.Remarks.isEmpty()) << c.Remarks.join(u" | "_s).toStdString();
}

// Twenty others and Anna make 21, the smallest number above the limit. The contracts of the others
// last the single day of 30 November 2024, so the count must take both the first and the last day
// of a contract as insured.
TEST_F(Z3BuilderTest, MoreThanTwentyInsuredOnThirtiethNovember)
{
    const qint32 person = Anna();
    AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    for (int i = 0; i < 20; ++i)
        AddContract(AddPerson(u"Osoba%1"_s.arg(i), u"Jan"_s), {u"UP/%1/2024"_s.arg(i + 2), u"2024-11-30"_s, u"2024-11-30"_s});
    // Started the day after: not counted.
    AddContract(AddPerson(u"Późny"_s, u"Jan"_s), {u"UP/99/2024"_s, u"2024-12-01"_s});
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    EXPECT_EQ(c.InsuredCount, 21);
    EXPECT_TRUE(c.Over20);
    EXPECT_TRUE(c.Warnings.contains(u"Pozostałe informacje: 21 zgłoszonych do ubezpieczenia chorobowego - płatnik powyżej 20 "
                                    "ubezpieczonych sam wypłaca zasiłki (art. 61 ustawy zasiłkowej); Z-3 składa się wtedy tylko "
                                    "w sprawach, w których zasiłek wypłaca ZUS."_s));
}

// Adds civil contracts and their bills to the payroll fixture. Both are written straight into
// their tables, so a test can give a bill any mix of status, gross and base.
class Z3OtherContractsTest : public Z3BuilderTest {
protected:
    // The start date also serves as the date of signing. An empty end date is stored as NULL, a
    // contract without an end. The highest id is taken as that of the row just inserted and is
    // needed by Bill.
    qint32 Civil(qint32 APerson, const QString& ANumber, const QString& AFrom, const QString& ATo,
                 TContractStatus AStatus = TContractStatus::cstActive)
    {
        Exec(u"INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, data_zakonczenia, "
             "przedmiot, sposob_wynagrodzenia, kwota, stan) VALUES (%1, %2, %3, '%4', '%5', '%5', %6, 'Sprzątanie', 1, 1000, %7)"_s
                 .arg(Company)
                 .arg(APerson)
                 .arg(ContractKindToDb(TContractKind::ckMandate))
                 .arg(ANumber, AFrom + u" 00:00:00.000"_s, ATo.isEmpty() ? u"NULL"_s : u"'%1 00:00:00.000'"_s.arg(ATo))
                 .arg(ContractStatusToDb(AStatus)));
        return Scalar(u"SELECT MAX(id) FROM umowa"_s).toInt();
    }
    // The gross and the social base are given apart, so a bill can have pay but no contributions.
    // The payment date decides the month the bill belongs to.
    void Bill(qint32 AContract, qint32 APerson, const QString& APaid, const char* AGross, const char* ASocialBase,
              TContractBillStatus AStatus = TContractBillStatus::cbsApproved)
    {
        Exec(u"INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, podstawa_spoleczna, "
             "stan) VALUES (%1, %2, %3, 'R/%4', '%5 00:00:00.000', %6, %7, %8)"_s
                 .arg(Company)
                 .arg(AContract)
                 .arg(APerson)
                 .arg(++FBills)
                 .arg(APaid, QString::fromLatin1(AGross), QString::fromLatin1(ASocialBase))
                 .arg(ContractBillStatusToDb(AStatus)));
    }

private:
    int FBills = 0;
};

TEST_F(Z3OtherContractsTest, AMandateEndingOnTheFirstDaySumsItsApprovedBillsByMonthOfPayment)
{
    const qint32 person = Anna();
    const qint32 contract = AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    PayYear(contract, "5000");
    // Saved before the bills: a saved absence recalculates the person's bills, which needs the rates of bills.
    const qint32 absence = Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14));
    // The mandate ends on the first day of the absence, the last end date with which it still
    // counts as another contract.
    const qint32 mandate = Civil(person, u"UZ/1/2025"_s, u"2025-01-01"_s, u"2025-03-10"_s);
    // Two contracts that must stay out: this one ended a day too early, and the next is cancelled,
    // although it has no end date.
    Civil(person, u"UZ/2/2025"_s, u"2025-01-01"_s, u"2025-03-09"_s);
    Civil(person, u"UZ/3/2025"_s, u"2025-01-01"_s, {}, TContractStatus::cstCancelled);
    // Both January bills count and are summed, 1 000 + 500 = 1 500. In February 800 is left, since
    // the 300 is a draft and the 200 has no social base.
    Bill(mandate, person, u"2025-01-31"_s, "1000", "1000");
    Bill(mandate, person, u"2025-01-15"_s, "500", "500");
    Bill(mandate, person, u"2025-02-28"_s, "800", "800");
    Bill(mandate, person, u"2025-02-27"_s, "300", "300", TContractBillStatus::cbsDraft);
    Bill(mandate, person, u"2025-02-26"_s, "200", "0");
    Bill(mandate, person, u"2025-03-05"_s, "400", "400"); // March is not in the table
    const TZ3Certificate c = Build(absence);

    EXPECT_TRUE(c.OtherContract);
    EXPECT_EQ(c.OtherContractText,
              u"UZ/1/2025 (%1) od 2025.01.01 do 2025.03.10"_s.arg(ContractKindText(TContractKind::ckMandate).toLower()));
    ASSERT_EQ(c.OtherIncome.size(), 2);
    EXPECT_EQ(c.OtherIncome.at(0).Month, 1);
    EXPECT_EQ(c.OtherIncome.at(0).Amount, Money("1500"));
    EXPECT_EQ(c.OtherIncome.at(1).Month, 2);
    EXPECT_EQ(c.OtherIncome.at(1).Amount, Money("800"));
}

TEST_F(Z3OtherContractsTest, AMandateEndedTheDayBeforeIsNoOtherContract)
{
    const qint32 person = Anna();
    AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s});
    const qint32 mandate = Civil(person, u"UZ/2/2025"_s, u"2025-01-01"_s, u"2025-03-09"_s);
    // An approved bill in a month of the window: it would show up as income if the ended contract
    // were wrongly taken in.
    Bill(mandate, person, u"2025-01-31"_s, "1000", "1000");
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    EXPECT_FALSE(c.OtherContract);
    EXPECT_EQ(c.OtherContractText, QString());
    EXPECT_TRUE(c.OtherIncome.isEmpty());
}

TEST_F(Z3BuilderTest, AGapBetweenContractsAndAnUnpaidLeaveAreBreaks)
{
    const qint32 person = Anna();
    const qint32 first = AddContract(person, {u"UP/1/2020"_s, u"2020-01-01"_s, u"2024-05-31"_s});
    const qint32 second = AddContract(person, {u"UP/1/2024"_s, u"2024-06-06"_s});
    // Saved before the September list is approved; afterwards the store would refuse it. An unpaid
    // leave has no certificate, hence the empty braces.
    Absence(person, TAbsenceKind::akUnpaidLeave, Day(2024, 9, 2), Day(2024, 9, 4), {});
    for (int month = 3; month <= 5; ++month)
        PayMonth(first, {2024, month, {Basic("5000")}, 20, 20});
    // The same month count as in PayYear: index 2024 * 12 + 6 is July 2024 and 2025 * 12 + 1 is
    // February 2025. June gets no list, as the second contract starts on the 6th.
    for (int index = 2024 * 12 + 6; index <= 2025 * 12 + 1; ++index)
        PayMonth(second, {index / 12, index % 12 + 1, {Basic("5000")}, 20, 20});
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    // The employment runs from the second contract: five days lie between.
    EXPECT_EQ(c.EmploymentFrom, Day(2024, 6, 6));
    EXPECT_EQ(c.SicknessInsuredFrom, Day(2024, 6, 6));
    // The two kinds of break share one list in order of date, and the text in Code tells them
    // apart.
    ASSERT_EQ(c.Breaks.size(), 2);
    EXPECT_EQ(c.Breaks.at(0).DateFrom, Day(2024, 6, 1));
    EXPECT_EQ(c.Breaks.at(0).DateTo, Day(2024, 6, 5));
    EXPECT_EQ(c.Breaks.at(0).Code, u"brak umowy o pracę (przerwa w ubezpieczeniu)"_s);
    EXPECT_EQ(c.Breaks.at(1).DateFrom, Day(2024, 9, 2));
    EXPECT_EQ(c.Breaks.at(1).DateTo, Day(2024, 9, 4));
    EXPECT_EQ(c.Breaks.at(1).Code, u"urlop bezpłatny"_s);
    EXPECT_TRUE(c.SkippedMonths.contains(u"2024.06 - niepełny miesiąc zatrudnienia"_s));
    const int september = TZ3MonthArrayHelper::IndexOfMonth(c.Months, 2024, 9);
    ASSERT_GE(september, 0);
    // The leave does not remove September from the table. Its list says 20 of 20 days worked, so
    // the reason can come only from the saved absence, 2 to 4 September.
    EXPECT_EQ(c.Months.at(september).Reason, u"urlop bezpłatny - 3 dni"_s);
}

TEST_F(Z3BuilderTest, AWorkTimeChangeLeavesTheEarlierMonthsOutOfTheTable)
{
    const qint32 person = Anna();
    TRow half{u"UP/1/2020"_s, u"2020-01-01"_s};
    half.Salary = u"2500"_s;
    half.Denominator = 2;
    const qint32 contract = AddContract(person, half);
    AddChange(contract, u"2024-10-15"_s, u"5000"_s); // to 1/1
    // All twelve months are paid at 5 000, those before the change as well, so it is the date of
    // the change and not the pay that drops the earlier ones.
    PayYear(contract, "5000");
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akCare, Day(2025, 3, 10), Day(2025, 3, 14)));

    EXPECT_EQ(c.WorkTimeFrom, Day(2024, 10, 15));
    EXPECT_EQ(c.WorkTimeNumerator, 1);
    EXPECT_EQ(c.WorkTimeDenominator, 1);
    // November to February. October is left out too, as the change on the 15th splits it and it is
    // no full month at the new work time.
    ASSERT_EQ(c.Months.size(), 4);
    EXPECT_EQ(c.Months.first().Month, 11);
    ASSERT_EQ(c.SkippedMonths.size(), 8);
    EXPECT_EQ(c.SkippedMonths.first(), u"2024.03 - przed zmianą wymiaru czasu pracy"_s);
    EXPECT_EQ(c.SkippedMonths.last(), u"2024.10 - przed zmianą wymiaru czasu pracy"_s);
    EXPECT_EQ(c.Remarks, QStringList{u"Zmiana wymiaru czasu pracy od 2024.10.15: poprzedni wymiar 1/2, obecny 1/1 - w tabeli "
                                     "wynagrodzenie za pełne miesiące kalendarzowe po zmianie wymiaru."_s});
}

TEST_F(Z3BuilderTest, AnAbsenceRightAfterAnotherWithZusDaysContinuesItsBenefit)
{
    const qint32 person = Born1970();
    const qint32 contract = AddContract(person, {u"UP/1/2019"_s, u"2019-01-01"_s});
    PayYear(contract, "5000", 2024, 2);
    Absence(person, TAbsenceKind::akSickness, Day(2025, 2, 1), Day(2025, 2, 20), u"ZA 1"_s);
    // It starts the day after the first absence ends and has no certificate number, which brings
    // up the first of the two warnings checked below.
    const TZ3Certificate c = Build(Absence(person, TAbsenceKind::akSickness, Day(2025, 2, 21), Day(2025, 2, 28), {}));

    EXPECT_TRUE(c.Continuation);
    // The incapacity goes back to the first day of the earlier absence, while ZusFrom is the start
    // of this one, because its limit of sick pay was already used up.
    EXPECT_EQ(c.IncapacityStart, Day(2025, 2, 1));
    EXPECT_EQ(c.ZusFrom, Day(2025, 2, 21));
    EXPECT_EQ(c.ReferenceDate, Day(2025, 2, 1));
    // Days 1-14 of sick pay and six of benefit before: the 28th is day 28 of the benefit period.
    EXPECT_EQ(c.BenefitDay, 28);
    EXPECT_EQ(c.BenefitLimit, 182);
    // The sick pay shown is that of the earlier absence, 1 to 14 February; this absence adds no
    // days to it.
    EXPECT_EQ(c.SickPayDays, 14);
    ASSERT_EQ(c.SickPayPeriods.size(), 1);
    EXPECT_EQ(c.SickPayPeriods.first().DateFrom, Day(2025, 2, 1));
    EXPECT_EQ(c.SickPayPeriods.first().DateTo, Day(2025, 2, 14));
    // The positions are looked up because the order of the warnings is part of what is tested: the
    // one on the continuation must come directly after the one on the missing certificate.
    const qsizetype certificate = c.Warnings.indexOf(
        u"Pracownik występuje o: brak serii i numeru zaświadczenia lekarskiego (nieobecność) - podaj, jeśli znasz."_s);
    const qsizetype continuation = c.Warnings.indexOf(u"Kontynuacja świadczenia - wystarczy zaświadczenie wypełnione do pkt 1 i pkt 5 "
                                                      "sekcji „Informacje o pracowniku” albo ZAS-12."_s);
    ASSERT_GE(certificate, 0);
    EXPECT_EQ(continuation, certificate + 1);
}

TEST_F(Z3BuilderTest, EmploymentRunsOverContractsWithoutAGapAndAfterItsEnd)
{
    // A pattern filled in with the end of employment of each case, so the warning is looked for
    // with the right date.
    const QString afterEmployment = u"Zasiłek za okres po ustaniu zatrudnienia (zatrudnienie do %1): w tabeli wszystkie składniki z "
                                    "podstawy składki na ubezpieczenie chorobowe."_s;
    // Contracts that touch count as one employment, so 31 March and 1 April give a start of 1
    // January. Two free days, 1 and 2 April, start it anew on the 3rd. A contract that begins
    // after the day asked for is still reported, but without an end and without a work time.
    struct TCase {
        const char* Name;
        QList<TRow> Contracts;
        TDateTime Day;
        TDateTime From, To;
        bool After;
        int Numerator; // 0: no work time
        TDateTime WorkTimeFrom;
    } cases[] = {
        {"one after the other", {{u"UP/1"_s, u"2024-01-01"_s, u"2024-03-31"_s}, {u"UP/2"_s, u"2024-04-01"_s}}, Day(2024, 5, 10),
         Day(2024, 1, 1), 0, false, 1, Day(2024, 1, 1)},
        {"a gap of two days", {{u"UP/3"_s, u"2024-01-01"_s, u"2024-03-31"_s}, {u"UP/4"_s, u"2024-04-03"_s}}, Day(2024, 5, 10),
         Day(2024, 4, 3), 0, false, 1, Day(2024, 4, 3)},
        {"ended before", {{u"UP/5"_s, u"2020-01-01"_s, u"2024-12-31"_s}}, Day(2025, 2, 10), Day(2020, 1, 1), Day(2024, 12, 31), true, 1,
         Day(2020, 1, 1)},
        {"starts after", {{u"UP/6"_s, u"2025-06-01"_s}}, Day(2025, 2, 10), Day(2025, 6, 1), 0, true, 0, 0},
    };
    for (const TCase& t : cases) {
        // Each case has its own person, so the contracts of one case cannot join those of another
        // in the shared store.
        const qint32 person = AddPerson(QString::fromLatin1(t.Name), u"Jan"_s);
        for (const TRow& row : t.Contracts)
            AddContract(person, row);
        const TZ3Certificate c = Checked(TZ3Builder(&Repo, person, Day(2025, 3, 17)).ForDate(t.Day));
        EXPECT_EQ(c.EmploymentFrom, t.From) << t.Name;
        EXPECT_EQ(c.EmploymentTo, t.To) << t.Name;
        EXPECT_EQ(c.AfterEmployment, t.After) << t.Name;
        EXPECT_EQ(c.WorkTimeNumerator, t.Numerator) << t.Name;
        EXPECT_EQ(c.WorkTimeFrom, t.WorkTimeFrom) << t.Name;
        // Checked both ways: the warning must be there exactly when the day lies outside the
        // employment, and must be absent in the other cases.
        EXPECT_EQ(c.Warnings.contains(afterEmployment.arg(PrintDate(t.To))), t.After) << t.Name;
    }
}
