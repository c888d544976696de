/*
 * Checks how a payroll item is prepared from a contract, its changes, absences and the month's
 * input, before contributions and tax are calculated. TPptCase holds these inputs and the
 * resulting item; a test changes them, calls Run and reads the components. March 2025 is the usual
 * month: 21 working days or 168 hours, and a salary of 6 000, so a calendar day is worth 200 and
 * an hour 35.7143. Most expected amounts follow from these numbers. Preparing an item again must
 * give the same components, because a list can be refreshed many times.
 */
#include "payroll/model/uPayrollCalc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using K = TPayComponentKind;
using AK = TAbsenceKind;
using AP = TAbsencePay;

TDateTime PptD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts and percentages are given as decimal text to keep binary rounding out of the exact
// comparisons.
Currency PptC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Builds a classified absence day with its pay already decided, so a test of the preparation
// doesn't depend on the classification. The days share absence id 1, and a day starts its own
// chain unless the test sets ChainStart afterwards.
TAbsenceDay PptDay(TDateTime ADate, AK AKind, AP APay, const char* ARate, const char* ADailyPay = "0",
                   const char* AHours = "0")
{
    TAbsenceDay d;
    d.Date = ADate;
    d.AbsenceId = 1;
    d.Kind = AKind;
    d.Pay = APay;
    d.Rate = PptC(ARate);
    d.DailyPay = PptC(ADailyPay);
    d.Hours = PptC(AHours);
    d.ChainStart = ADate;
    return d;
}

// A monthly contract of 6 000,00 from 1 January 2025, full time, and its March 2025 item.
struct TPptCase {
    TEmploymentContract Contract = NewEmploymentContract(1, 5, PptD(2025, 1, 1));
    TEmploymentChanges Changes;
    TPayrollPrepareInput Input;
    // A zero Year marks an item not created yet; Run relies on that.
    TPayrollItem Item;
    int Month = 3;

    TPptCase()
    {
        Contract.Id = 10;
        Contract.StartDate = PptD(2025, 1, 1);
        Contract.WorkTimeNumerator = 1;
        Contract.WorkTimeDenominator = 1;
        Contract.MonthlySalary = PptC("6000");
    }
    // Creates the item on the first call and prepares the same one again on later calls, so
    // components and hand-entered values carry over. A case that has to enter hours before the
    // preparation creates the item itself in its setup.
    TPayrollItem& Run()
    {
        TPayroll list = NewPayroll(1, 2025, Month);
        list.Id = 3;
        // The new item takes its starting values from the contract as it is now, so changes to the
        // contract belong before the first Run.
        if (Item.Year == 0)
            Item = NewPayrollItem(list, Contract);
        PreparePayrollItem(Item, Contract, Changes, Input);
        return Item;
    }
    Currency Amount(K AKind) const { return TPayComponentArrayHelper::KindTotal(Item.Components, AKind); }
    // Returns the component of a kind by its position among those of that kind, counted from 0, or
    // null. The pointer leads into Item.Components and must not be kept over another Run, which
    // can rebuild the list.
    const TPayComponent* Find(K AKind, int ANth = 0) const
    {
        // ANth goes down just for components of the right kind, because the second condition is
        // not evaluated for the others.
        for (const TPayComponent& c : Item.Components)
            if (c.Kind == AKind && ANth-- == 0)
                return &c;
        return nullptr;
    }
};

// The component is marked automatic and tied to its source by id. Those two fields decide later
// whether a refresh may replace it, keep it or drop it.
TPayrollContractComponent PptContractComponent(qint32 ASourceId, const char* AAmount,
                                               TPayComponentMethod AMethod = TPayComponentMethod::pcmAmount,
                                               const char* APercent = "0")
{
    TPayrollContractComponent cc;
    cc.Component = NewPayComponent(K::pckAllowance, PptC(AAmount));
    cc.Component.SourceId = ASourceId;
    cc.Component.Auto = true;
    cc.Component.Name = QStringLiteral("Dodatek %1").arg(ASourceId);
    cc.Method = AMethod;
    cc.Percent = PptC(APercent);
    return cc;
}

// Rates are held as percentages, 9.76 and not 0.0976. The sickness, pension and disability shares
// of the insured add up to 13.71, the figure used below to reduce the sickness base.
TPayrollRates PptRates2025()
{
    TPayrollRates r;
    r.PensionPayer = PptC("9.76");
    r.PensionInsured = PptC("9.76");
    r.DisabilityPayer = PptC("6.5");
    r.DisabilityInsured = PptC("1.5");
    r.Sickness = PptC("2.45");
    r.Accident = PptC("1.67");
    r.LaborFund = PptC("2.45");
    r.Fgsp = PptC("0.1");
    r.Health = PptC("9");
    r.MinimumWage = PptC("4666");
    r.AnnualPensionLimit = PptC("260190");
    r.TaxRate = PptC("12");
    r.TaxRate2 = PptC("32");
    r.TaxThreshold = PptC("120000");
    r.AnnualReducingAmount = PptC("3600");
    r.StandardCosts = PptC("250");
    r.IncreasedCosts = PptC("300");
    r.CopyrightCostPercent = PptC("50");
    r.CopyrightCostLimit = PptC("120000");
    r.ReliefLimit = PptC("85528");
    r.BenefitFreeAlimony = PptC("500");
    r.BenefitFreeEnforcement = PptC("1000");
    r.Fep = PptC("1.5");
    return r;
}

} // namespace

// Takes five sick days through the whole chain: classification, sickness base, daily rate,
// preparation, warnings, and finally contributions and tax.
TEST(PayrollPrepareTest, SickItemEndToEnd)
{
    TPptCase c;
    TSicknessSettings settings;
    settings.BirthDate = PptD(1985, 6, 1);
    settings.Periods.append({c.Contract.StartDate, 0, false});
    const TAbsence sick = NewAbsence(1, 5, AK::akSickness, PptD(2025, 3, 3), PptD(2025, 3, 7));
    TAbsenceDays days = TAbsenceCalc::Classify({sick}, settings);
    QString rule;
    // No earlier payroll items are given, so there is no month to average and the base comes from
    // the contract's salary.
    const TSicknessBaseMonths months = SicknessBaseMonths({}, {c.Contract});
    // 6 000 less 13.71% is 6 000 - 822.60 = 5 177.40.
    const Currency base = CalcSicknessBase(sick.DateFrom, months, c.Contract.MonthlySalary, 1, 1, PptC("13.71"), rule, 0);
    EXPECT_EQ(base, PptC("5177.40"));
    EXPECT_EQ(rule, QString::fromUtf8("wynagrodzenie z umowy za pełny miesiąc (art. 37 - brak pełnego miesiąca "
                                      "zatrudnienia)"));
    for (TAbsenceDay& d : days) {
        d.Base = base;
        d.BaseRule = rule;
        // A thirtieth of the base is 172.58, and 80% of it is 138.064, rounded to 138.06. The
        // rounding happens per day, so five days give exactly 690.30.
        d.DailyPay = SicknessDailyRate(base, d.Rate);
        EXPECT_EQ(d.Pay, AP::apEmployer);
        EXPECT_EQ(d.DailyPay, PptC("138.06"));
    }
    c.Input.AbsenceDays = days;
    TPayrollItem& i = c.Run();
    // Sick days are deducted as thirtieths of the salary: 5 × 200 = 1 000. The working time goes
    // by working days instead, 21 - 5 = 16 days or 128 hours.
    EXPECT_EQ(i.JustifiedDeduction, PptC("1000"));
    EXPECT_EQ(i.Components[0].Amount, PptC("5000"));
    ASSERT_EQ(i.Components.size(), 2);
    EXPECT_EQ(i.Components[1].Kind, K::pckSickPay);
    EXPECT_EQ(i.Components[1].Amount, PptC("690.30"));
    EXPECT_EQ(i.Components[1].Name, QStringLiteral("Wynagrodzenie chorobowe 80% (5 dni)"));
    EXPECT_EQ(i.SickPayDays, 5);
    EXPECT_EQ(i.WorkedDays, 16);
    EXPECT_EQ(i.JustifiedDays, 5);
    EXPECT_EQ(i.WorkHours, PptC("128"));
    EXPECT_TRUE(PayrollItemWarnings(i, c.Contract, PptRates2025()).isEmpty());

    TContractPerson person = NewContractPerson(1);
    person.Id = 5;
    person.BirthDate = PptD(1985, 6, 1);
    TPersonStatement statement;
    // One twelfth of the annual reducing amount, 3 600 / 12 = 300, is taken off the monthly tax.
    statement.Pit2 = p2Twelfth;
    CalculatePayrollItem(i, c.Contract, person, statement, TPayrollCalcContext(), PptRates2025(), PptRates2025());
    // Sick pay bears no social contributions, so these are 13.71% of 5 000 = 685.50. The health
    // base is 5 000 - 685.50 + 690.30 = 5 004.80, and 9% of it is 450.43.
    EXPECT_EQ(i.Health, PptC("450.43"));
    // Income less contributions and costs is 5 690.30 - 685.50 - 250 = 4 754.80, rounded to 4 755.
    // Tax at 12% is 570.60, less 300 leaves 270.60, rounded to 271.
    EXPECT_EQ(i.Tax, PptC("271"));
    // 5 690.30 - 685.50 - 450.43 - 271 = 4 283.37.
    EXPECT_EQ(i.Net, PptC("4283.37"));
}

// Each row starts from a fresh TPptCase: Setup changes the input, Run prepares the item and Check
// reads it.
TEST(PayrollPrepareTest, PreparationCases)
{
    const TDateTime mar3 = PptD(2025, 3, 3);
    struct TRow {
        const char* Name;
        std::function<void(TPptCase&)> Setup;
        std::function<void(TPptCase&)> Check;
    };
    const TRow rows[] = {
        {"sick on every day of a 31-day month",
         [](TPptCase& c) {
             // The weekend days are included, since sick pay and the deduction go by calendar
             // days.
             for (int d = 1; d <= 31; ++d)
                 c.Input.AbsenceDays.append(PptDay(PptD(2025, 3, d), AK::akSickness, AP::apEmployer, "80", "100"));
         },
         [](TPptCase& c) {
             EXPECT_EQ(c.Item.Components[0].Amount, Currency());
             // 31 days of 200 would take away 6 200, more than the salary. The deduction stops at
             // the 6 000, so the basic pay is zero and not negative.
             EXPECT_EQ(c.Item.JustifiedDeduction, PptC("6000"));
             EXPECT_EQ(c.Item.WorkedDays, 0);
             EXPECT_EQ(c.Item.JustifiedDays, 21);
             EXPECT_EQ(c.Amount(K::pckSickPay), PptC("3100"));
         }},
        {"a pregnancy day and an ordinary sick day",
         [mar3](TPptCase& c) {
             // The two days differ in rate, so they can't share a component. The 80% one comes
             // first though its day is later, which shows that the order goes by rate and not by
             // date.
             c.Input.AbsenceDays.append(PptDay(mar3, AK::akPregnancy, AP::apEmployer, "100", "200"));
             c.Input.AbsenceDays.append(PptDay(mar3 + 1, AK::akSickness, AP::apEmployer, "80", "160"));
         },
         [](TPptCase& c) {
             // A failed ASSERT leaves the lambda before the pointer is used, but the loop in the
             // test carries on after it.
             ASSERT_NE(c.Find(K::pckSickPay, 1), nullptr);
             EXPECT_EQ(c.Find(K::pckSickPay)->Name, QString::fromUtf8("Wynagrodzenie chorobowe 80% (1 dzień)"));
             EXPECT_EQ(c.Find(K::pckSickPay)->Amount, PptC("160"));
             EXPECT_EQ(c.Find(K::pckSickPay, 1)->Name, QString::fromUtf8("Wynagrodzenie chorobowe 100% (1 dzień)"));
             EXPECT_EQ(c.Item.JustifiedDeduction, PptC("400"));
         }},
        {"one unexcused working day",
         [mar3](TPptCase& c) { c.Input.AbsenceDays.append(PptDay(mar3, AK::akUnexcused, AP::apNone, "0")); },
         [](TPptCase& c) {
             // An unexcused day is deducted by the hour, not as a thirtieth: 6 000 × 8 / 168 =
             // 285.71. It also goes into a separate field from the justified absences.
             EXPECT_EQ(c.Item.OtherDeduction, PptC("285.71"));
             EXPECT_EQ(c.Item.JustifiedDeduction, Currency());
             EXPECT_EQ(c.Item.WorkedDays, 20);
             EXPECT_EQ(c.Item.JustifiedDays, 0);
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("5714.29"));
         }},
        {"an annual-leave day",
         [mar3](TPptCase& c) { c.Input.AbsenceDays.append(PptDay(mar3, AK::akLeave, AP::apPaidLeave, "100", "50", "8")); },
         [](TPptCase& c) {
             // Leave leaves the basic pay and the worked days alone, while the hours fall from 168
             // to 160. Just the variable part of the leave pay becomes a component of its own.
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("6000"));
             EXPECT_EQ(c.Item.WorkedDays, 21);
             EXPECT_EQ(c.Item.WorkHours, PptC("160"));
             ASSERT_NE(c.Find(K::pckLeavePay), nullptr);
             EXPECT_EQ(c.Find(K::pckLeavePay)->Amount, PptC("50"));
             EXPECT_EQ(c.Find(K::pckLeavePay)->Name,
                       QString::fromUtf8("Wynagrodzenie za urlop - składniki zmienne (8 godz.)"));
         }},
        {"a week of leave: the variable part rounded once",
         [mar3](TPptCase& c) {
             // 3 000,00 of variable pay over 496 hours: 6,0484 an hour; a day of 8 hours is 48,39 rounded.
             for (int day = 0; day < 5; ++day) {
                 TAbsenceDay d = PptDay(mar3 + day, AK::akLeave, AP::apPaidLeave, "100", "48.39", "8");
                 // The hourly rate is kept to four decimals so that the preparation can multiply
                 // it by the hours of the whole leave. The daily amounts, already rounded, would
                 // add up to 241.95.
                 d.HourRate = Currency::Divide(PptC("3000"), PptC("496"), TRoundingMode::HalfAwayFromZero);
                 c.Input.AbsenceDays.append(d);
             }
         },
         [](TPptCase& c) {
             ASSERT_NE(c.Find(K::pckLeavePay), nullptr);
             EXPECT_EQ(c.Find(K::pckLeavePay)->Amount, PptC("241.94")) << "3 000,00 × 40 / 496, not 5 × 48,39";
             EXPECT_EQ(c.Find(K::pckLeavePay)->Name,
                       QString::fromUtf8("Wynagrodzenie za urlop - składniki zmienne (40 godz.)"));
         }},
        {"a force-majeure day at 50 %",
         [mar3](TPptCase& c) {
             // Half of a day's pay is lost: 6 000 × 8 / 168 × 50% = 142.86. This absence is
             // reckoned in hours even though it counts as justified.
             c.Input.AbsenceDays.append(PptDay(mar3, AK::akForceMajeure, AP::apPaidLeave, "50", "0", "8"));
         },
         [](TPptCase& c) { EXPECT_EQ(c.Item.JustifiedDeduction, PptC("142.86")); }},
        {"start on the 15th with a fixed component",
         [](TPptCase& c) {
             // 15 March is a Saturday, so the work runs from the 17th: 11 working days or 88
             // hours. The salary becomes 6 000 × 88 / 168 = 3 142.86, and the fixed component is
             // reduced in the same proportion to 314.29.
             c.Contract.StartDate = PptD(2025, 3, 15);
             c.Input.ContractComponents.append(PptContractComponent(7, "600"));
         },
         [](TPptCase& c) {
             EXPECT_EQ(c.Item.PeriodFrom, PptD(2025, 3, 15));
             EXPECT_EQ(c.Item.PeriodHours, PptC("88"));
             EXPECT_EQ(c.Item.MonthHours, PptC("168"));
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("3142.86"));
             ASSERT_NE(c.Find(K::pckAllowance), nullptr);
             EXPECT_EQ(c.Find(K::pckAllowance)->Amount, PptC("314.29"));
             EXPECT_EQ(c.Item.RequiredDays, 11);
         }},
        {"a salary change on the 10th with a percentage component",
         [](TPptCase& c) {
             TEmploymentTerms terms = c.Contract.Terms();
             terms.MonthlySalary = PptC("8400");
             // The old salary covers the 5 working days before the 10th and the new one the
             // remaining 16: 6 000 × 40 / 168 + 8 400 × 128 / 168 = 1 428.57 + 6 400 = 7 828.57.
             // The 10% component follows this sum and not either of the two salaries.
             TEmploymentChange change = NewEmploymentChange(c.Contract, terms, PptD(2025, 3, 10));
             change.Id = 1;
             c.Changes.append(change);
             c.Input.ContractComponents.append(
                 PptContractComponent(7, "0", TPayComponentMethod::pcmBasicPercent, "10"));
         },
         [](TPptCase& c) {
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("7828.57"));
             ASSERT_NE(c.Find(K::pckAllowance), nullptr);
             EXPECT_EQ(c.Find(K::pckAllowance)->Amount, PptC("782.86"));
         }},
        {"overtime at 50 % on 4 800,00 over 160 hours",
         [](TPptCase& c) {
             c.Month = 2;
             c.Contract.MonthlySalary = PptC("4800");
             TPayroll list = NewPayroll(1, 2025, 2);
             // The item is created here because the overtime has to be on it before Run. The month
             // and salary are set first, since the item is built from them.
             c.Item = NewPayrollItem(list, c.Contract);
             c.Item.Overtime50 = PptC("10");
         },
         [](TPptCase& c) {
             EXPECT_EQ(c.Item.MonthHours, PptC("160"));
             ASSERT_NE(c.Find(K::pckOvertime), nullptr);
             // 4 800 / 160 is 30 an hour; 10 hours at one and a half times that give 450.
             EXPECT_EQ(c.Find(K::pckOvertime)->Amount, PptC("450"));
             EXPECT_EQ(c.Find(K::pckOvertime)->Name, QString::fromUtf8("Nadgodziny z dodatkiem 50% (10 godz.)"));
         }},
        {"night hours at the minimum wage",
         [](TPptCase& c) {
             // The night supplement goes by the minimum wage, not by the contract: 4 666 / 168 ×
             // 20% × 8 = 44.44. Overtime in the same case uses the employee's own hourly rate.
             c.Input.MinimumWage = PptC("4666");
             c.Input.HasSchedule = true;
             c.Input.SchedulePeriodHours = PptC("168");
             c.Input.ScheduleWorkDays = 21;
             c.Input.NightHours = PptC("8");
             c.Input.Overtime100 = PptC("2.5");
         },
         [](TPptCase& c) {
             ASSERT_NE(c.Find(K::pckNightWork), nullptr);
             EXPECT_EQ(c.Find(K::pckNightWork)->Amount, PptC("44.44"));
             EXPECT_EQ(c.Find(K::pckNightWork)->Name, QString::fromUtf8("Dodatek za pracę w nocy 20% (8 godz.)"));
             ASSERT_NE(c.Find(K::pckOvertime), nullptr);
             EXPECT_EQ(c.Find(K::pckOvertime)->Name, QString::fromUtf8("Nadgodziny z dodatkiem 100% (2,5 godz.)"));
             EXPECT_EQ(c.Find(K::pckOvertime)->Amount, PptC("178.57")); // 2,5 × 35,7143 × 2
         }},
        {"maternity paid by the payer",
         [](TPptCase& c) {
             // With this flag the benefit days become a component of the item; the next case shows
             // the same kind of days without it.
             c.Input.PayerPaysBenefits = true;
             for (int d = 1; d <= 10; ++d)
                 c.Input.AbsenceDays.append(PptDay(PptD(2025, 3, d), AK::akMaternity, AP::apZus, "100", "200"));
         },
         [](TPptCase& c) {
             ASSERT_NE(c.Find(K::pckMaternity), nullptr);
             EXPECT_EQ(c.Find(K::pckMaternity)->Name, QString::fromUtf8("Zasiłek macierzyński 100% (10 dni)"));
             EXPECT_EQ(c.Find(K::pckMaternity)->Amount, PptC("2000"));
             EXPECT_EQ(c.Item.BenefitDays, 10);
             // The minimum for 10 of 31 days is 322.58 before rounding and 322.60 after it. The
             // benefit paid for those days, 10 × 200, is stored beside it for comparison.
             EXPECT_EQ(c.Item.ParentalMinimum, PptC("322.60"));
             EXPECT_EQ(c.Item.ParentalMinimumBenefit, PptC("2000"));
         }},
        {"benefits the payer does not pay",
         [](TPptCase& c) {
             for (int d = 1; d <= 10; ++d)
                 c.Input.AbsenceDays.append(PptDay(PptD(2025, 3, d), AK::akSickness, AP::apZus, "80", "100"));
         },
         [](TPptCase& c) {
             // No component appears, but the days are still counted and 10 × 200 is still deducted
             // from the salary, because the employee did not work.
             EXPECT_EQ(c.Find(K::pckBenefit), nullptr);
             EXPECT_EQ(c.Item.BenefitDays, 10);
             EXPECT_EQ(c.Item.JustifiedDeduction, PptC("2000"));
         }},
        {"hourly with hand-entered hours",
         [](TPptCase& c) {
             c.Contract.PayKind = TEmploymentPayKind::epkHourly;
             c.Contract.HourlyRate = PptC("40");
             TPayroll list = NewPayroll(1, 2025, 3);
             c.Item = NewPayrollItem(list, c.Contract);
             // Without this flag the preparation would work out the hours from the month's norm
             // and overwrite the 100 entered here.
             c.Item.ManualHours = true;
             c.Item.WorkHours = PptC("100");
         },
         [](TPptCase& c) {
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("4000"));
             EXPECT_EQ(c.Item.WorkHours, PptC("100"));
         }},
        {"hourly from the norm less absences",
         [mar3](TPptCase& c) {
             c.Contract.PayKind = TEmploymentPayKind::epkHourly;
             c.Contract.HourlyRate = PptC("40");
             c.Input.AbsenceDays.append(PptDay(mar3, AK::akUnexcused, AP::apNone, "0"));
         },
         [](TPptCase& c) {
             // For hourly pay the absence lowers the hours, 168 - 8 = 160, so a separate deduction
             // would charge the day twice. A warning asks for the hours to be checked.
             EXPECT_EQ(c.Item.WorkHours, PptC("160"));
             EXPECT_EQ(c.Item.Components[0].Amount, PptC("6400"));
             EXPECT_EQ(c.Item.OtherDeduction, Currency());
             EXPECT_EQ(PayrollItemWarnings(c.Item, c.Contract, PptRates2025()),
                       QStringList{QString::fromUtf8(
                           "Stawka godzinowa: w miesiącu są nieobecności - sprawdź godziny pracy do zapłaty.")});
         }},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TPptCase c;
        r.Setup(c);
        c.Run();
        r.Check(c);
        // Prepared again: the same components.
        const TPayComponents first = c.Item.Components;
        // The second run works on the item left by the first. A step that appended components
        // without replacing its earlier ones, or deducted from an amount already reduced, would
        // show up here.
        c.Run();
        // Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ(c.Item.Components.size(), first.size());
        for (int k = 0; k < first.size(); ++k) {
            EXPECT_EQ(c.Item.Components[k].Name, first[k].Name);
            EXPECT_EQ(c.Item.Components[k].Amount, first[k].Amount);
        }
    }
}

// Covers which components survive a refresh, then the small helper functions, and last a component
// valid for part of a month.
TEST(PayrollPrepareTest, ContractComponentsAndHelpers)
{
    // The first run leaves just the basic pay, so the components added next stand for what an
    // earlier preparation and a user would have left.
    TPptCase c;
    c.Run();
    TPayComponent edited = PptContractComponent(5, "123").Component;
    // With the automatic mark off, the component counts as edited by hand. Its 123 must survive,
    // though the contract now says 600.
    edited.Auto = false;
    c.Item.Components.append(edited);
    c.Item.Components.append(PptContractComponent(6, "50").Component);
    TPayComponent granted = NewPayComponent(K::pckAward, PptC("700"));
    c.Input.Granted.append(granted);
    c.Input.ContractComponents = {PptContractComponent(5, "600"), PptContractComponent(8, "300")};
    c.Run();
    // Basic pay, the edited component 5, the new component 8 and the award remain. Component 6 is
    // automatic and no longer in the contract, so it is dropped.
    ASSERT_EQ(c.Item.Components.size(), 4);
    EXPECT_EQ(c.Item.Components[1].SourceId, 5);
    EXPECT_EQ(c.Item.Components[1].Amount, PptC("123"));
    EXPECT_EQ(c.Item.Components[2].SourceId, 8);
    EXPECT_EQ(c.Item.Components[2].Amount, PptC("300"));
    EXPECT_EQ(c.Item.Components[3].Kind, K::pckAward);

    // An automatic component refreshed from the contract keeps its place, id and order.
    TPayComponents merged = c.Item.Components;
    // An id is set to show that a refresh updates the stored component and doesn't put a new one
    // in its place.
    merged[2].Id = 44;
    merged[2].Order = 3;
    TPayrollContractComponent renamed = PptContractComponent(8, "350");
    renamed.Component.Name = QStringLiteral("Dodatek funkcyjny");
    MergeContractComponents(merged, {renamed});
    ASSERT_EQ(merged.size(), 4); // the hand-edited one stays, 8 refreshed in place
    EXPECT_EQ(merged[2].Name, QStringLiteral("Dodatek funkcyjny"));
    EXPECT_EQ(merged[2].Id, 44);
    // The merge takes over the new name but not the new amount of 350; the amount stays at 300.
    EXPECT_EQ(merged[2].Amount, PptC("300"));

    EXPECT_EQ(ParentalMinimumAmount(31, 31), PptC("1000"));
    // A part of the month is paid in proportion, 1 000 × 10 / 31 = 322.58, but the result is
    // rounded to 322.60 and not just to whole grosze. No days give zero.
    EXPECT_EQ(ParentalMinimumAmount(10, 31), PptC("322.60"));
    EXPECT_EQ(ParentalMinimumAmount(15, 30), PptC("500"));
    EXPECT_EQ(ParentalMinimumAmount(0, 31), Currency());

    // Below the minimum number of years the percentage is 0. Once it is reached, the full number
    // of years counts: 7 years with a minimum of 5 give 7%, not 2%. A cap of 20 cuts 25 years to
    // 20%, while a cap of 0 means no limit.
    struct {
        int Years;
        const char* PerYear;
        int Minimum;
        const char* Cap;
        const char* Percent;
    } const seniority[] = {{0, "1", 0, "20", "0"}, {4, "1", 5, "20", "0"}, {7, "1", 5, "20", "7"},
                           {25, "1", 5, "20", "20"}, {25, "1", 0, "0", "25"}, {3, "0", 0, "0", "0"}};
    for (const auto& s : seniority)
        EXPECT_EQ(SeniorityPercent(s.Years, PptC(s.PerYear), s.Minimum, PptC(s.Cap)), PptC(s.Percent)) << s.Years;
    EXPECT_EQ(PayComponentMethodFromDb(2), TPayComponentMethod::pcmBasicPercent);
    EXPECT_EQ(PayComponentMethodFromDb(3), TPayComponentMethod::pcmSeniority);
    // An unknown stored number falls back to a fixed amount.
    EXPECT_EQ(PayComponentMethodFromDb(9), TPayComponentMethod::pcmAmount);
    EXPECT_EQ(PayComponentMethodToDb(TPayComponentMethod::pcmSeniority), 3);
    EXPECT_TRUE(PayComponentMethodIsPercent(TPayComponentMethod::pcmSeniority));
    EXPECT_EQ(PayComponentMethodText(TPayComponentMethod::pcmBasicPercent), QString::fromUtf8("% wynagrodzenia zasadniczego"));
    EXPECT_EQ(ComponentPercentOf(PptC("4567.89"), PptC("10")), PptC("456.79"));
    EXPECT_EQ(FirstOfMonth(2025, 2), PptD(2025, 2, 1));
    // A month outside 1-12 gives a zero date and does not roll over into the next year.
    EXPECT_EQ(FirstOfMonth(2025, 13), 0);
    EXPECT_EQ(IndexOfContractComponent({PptContractComponent(5, "1"), PptContractComponent(8, "1")}, 8), 1);
    // A source id that isn't in the list gives -1, so the result has to be checked before it is
    // used as an index.
    EXPECT_EQ(IndexOfContractComponent({}, 8), -1);

    // A component valid from the 11th, with a sick day that counts in the sickness base.
    TPayrollContractComponent part = PptContractComponent(9, "1680");
    part.ValidFrom = PptD(2025, 3, 11);
    // This flag makes sick days reduce the component.
    part.Component.SicknessBase = true;
    Currency j, o;
    const Currency amount = AmountComponentForPeriod(
        part, 2025, 3, PptD(2025, 3, 1), PptD(2025, 3, 31),
        {PptDay(PptD(2025, 3, 5), AK::akSickness, AP::apEmployer, "80"),
         PptDay(PptD(2025, 3, 12), AK::akSickness, AP::apEmployer, "80")},
        false, PptC("168"), PptC("160"), 480, j, o);
    // The sick day on 5 March lies before the component's first day and takes nothing away. From
    // 11 March there are 15 working days or 120 hours, hence the 1 200 before the deduction for
    // the 12th.
    EXPECT_EQ(j, PptC("56")); // only the 12th, 1 680 / 30
    EXPECT_EQ(amount, PptC("1200") - PptC("56")); // 1 680 × 120 / 168
}

// The first half deals with raising maternity benefit from 81.5% to 100%, the second with the
// warnings about an item.
TEST(PayrollPrepareTest, MaternityTopUpAndWarnings)
{
    TAbsenceDays days;
    for (int d = 1; d <= 10; ++d) {
        TAbsenceDay day = PptDay(PptD(2025, 1, d), AK::akMaternity, AP::apZus, "81.5", "81.50");
        // The ten days form one leave, so they share a chain start; PptDay would have made each
        // day a chain of its own.
        day.ChainStart = PptD(2025, 1, 1);
        day.MaternityLeave = TMaternityLeave::mlMaternityAll;
        day.Base = PptC("3000");
        // The date of the request decides in which month the difference is paid: the days are in
        // January, the payment falls in March and there is none in April.
        day.CompensationRequest = PptD(2025, 3, 5);
        days.append(day);
    }
    EXPECT_EQ(MaternityTopUpDays(days, 1).size(), 10);
    const TPayComponents topUp = MaternityTopUpComponents(days, 2025, 3);
    ASSERT_EQ(topUp.size(), 1);
    EXPECT_EQ(topUp[0].Kind, K::pckMaternity);
    // The base of 3 000 gives 100 a day and 81.50 was paid, so 10 days × 18.50 make 185.
    EXPECT_EQ(topUp[0].Amount, PptC("185"));
    EXPECT_EQ(topUp[0].SourceId, 1);
    EXPECT_EQ(topUp[0].Name, QString::fromUtf8("Wyrównanie zasiłku macierzyńskiego do 100% (art. 31 ust. 4; 10 dni)"));
    EXPECT_TRUE(MaternityTopUpComponents(days, 2025, 4).isEmpty());
    // The function passed in is asked about a year. Refusing 2025, the year of the leave and of
    // the request, leaves no top-up.
    EXPECT_TRUE(MaternityTopUpComponents(days, 2025, 3, [](int AYear) { return AYear != 2025; }).isEmpty());
    // The copy keeps the chain start, so this June day belongs to the same chain as the maternity
    // days. Parental leave taken in that chain removes the right to the top-up, and the result for
    // absence 1 becomes empty.
    TAbsenceDay parental = days[0];
    parental.Date = PptD(2025, 6, 1);
    parental.AbsenceId = 2;
    parental.MaternityLeave = TMaternityLeave::mlParentalAll;
    days.append(parental);
    EXPECT_TRUE(MaternityTopUpDays(days, 1).isEmpty());
    EXPECT_TRUE(MaternityTopUpDays(days, 77).isEmpty());

    TPptCase none;
    none.Contract.StartDate = PptD(2025, 4, 1);
    none.Run();
    // The contract starts after the month of the list. The item keeps its basic component at zero,
    // and the single warning names this cause without adding one about the minimum wage.
    EXPECT_EQ(none.Item.PeriodFrom, 0);
    EXPECT_EQ(none.Item.Components[0].Amount, Currency());
    EXPECT_EQ(none.Item.RequiredDays, 0);
    EXPECT_EQ(PayrollItemWarnings(none.Item, none.Contract, PptRates2025()),
              QStringList{QString::fromUtf8("Umowa o pracę nie obejmuje żadnego dnia miesiąca listy płac - pozycja bez "
                                            "wynagrodzenia z umowy.")});

    TPptCase minimum;
    // A salary equal to the minimum is enough, so the comparison must not be strict.
    minimum.Contract.MonthlySalary = PptC("4666");
    minimum.Input.Granted.append(NewPayComponent(K::pckAward, PptC("500")));
    minimum.Run();
    EXPECT_TRUE(PayrollItemWarnings(minimum.Item, minimum.Contract, PptRates2025()).isEmpty());
    TPptCase below;
    below.Contract.MonthlySalary = PptC("4000");
    // With the award the pay is 5 000, above the minimum of 4 666. An award doesn't count towards
    // it, so the warning is still given and quotes 4 000.
    below.Input.Granted.append(NewPayComponent(K::pckAward, PptC("1000")));
    below.Run();
    EXPECT_EQ(PayrollItemWarnings(below.Item, below.Contract, PptRates2025()),
              QStringList{QString::fromUtf8(
                  "Wynagrodzenie (4 000,00 zł, bez nagród, nadgodzin, dyżurów i dodatku nocnego) jest niższe niż "
                  "minimalne za ten okres przy etacie 1/1 (4 666,00 zł) - wymagane wyrównanie do minimalnego "
                  "wynagrodzenia.")});
}
