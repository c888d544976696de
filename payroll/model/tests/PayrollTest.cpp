/*
 * Checks the payroll model: enumerations stored as database codes, pay components, employment
 * contracts, payroll lists with their items, and the array helpers that search and sum them. Many
 * checks are tables, where one loop walks rows of inputs and expected results and the row's text
 * goes into the failure message to show which row broke. Dates are compared as whole days, with a
 * fraction added where a time of day must not matter. Each test builds its own objects, so tests
 * do not depend on each other, but inside a test one object is often changed step by step and
 * later checks rely on those changes.
 */
#include "payroll/model/uPayroll.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives a whole day with no time part, so dates can be compared for exact equality. Tests add a
// fraction to get a time on that day: 0.5 is noon and 0.75 is 18:00.
TDateTime PrD(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// Amounts are written as text so that values such as 0.0001 or 8000.005 never pass through a
// floating-point literal. The text is read as Latin-1, which is enough for digits and a dot.
Currency PrC(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

using K = TPayComponentKind;

} // namespace

TEST(PayrollCodesTest, CodesRoundTripAndUnknownCodesRaise)
{
    // Fixed numbers are needed beside the round trips below: if both directions were renumbered
    // together, a round trip would still pass while codes already stored changed their meaning.
    EXPECT_EQ(EmploymentKindToDb(TEmploymentKind::ekProbation), 1);
    EXPECT_EQ(EmploymentKindToDb(TEmploymentKind::ekIndefinite), 3);
    EXPECT_EQ(EmploymentPayKindToDb(TEmploymentPayKind::epkHourly), 2);
    EXPECT_EQ(EmploymentCostsKindToDb(TEmploymentCostsKind::eckStandard), 1);
    EXPECT_EQ(EducationLevelToDb(TEducationLevel::elNone), 0);
    EXPECT_EQ(EducationLevelToDb(TEducationLevel::elHigher), 5);
    EXPECT_EQ(BonusPeriodToDb(TBonusPeriod::bnpNone), 0);
    EXPECT_EQ(BonusPeriodToDb(TBonusPeriod::bnpAnnual), 3);
    EXPECT_EQ(PayComponentKindToDb(K::pckBasic), 1);
    EXPECT_EQ(PayComponentKindToDb(K::pckTeacherSubstitution), 24);
    EXPECT_EQ(PayrollStatusToDb(TPayrollStatus::prsApproved), 2);
    EXPECT_EQ(DeductionKindToDb(TDeductionKind::dkVoluntaryOther), 6);

    // Every stored code reads back as its value.
    for (int code = 1; code <= 3; ++code)
        EXPECT_EQ(EmploymentKindToDb(EmploymentKindFromDb(code)), code);
    // These three enumerations share one loop only because each has the codes 1 and 2. One that
    // gains a third code needs its own bound, and for the pay kind the row below that expects 3 to
    // be refused must change too.
    for (int code = 1; code <= 2; ++code) {
        EXPECT_EQ(EmploymentPayKindToDb(EmploymentPayKindFromDb(code)), code);
        EXPECT_EQ(EmploymentCostsKindToDb(EmploymentCostsKindFromDb(code)), code);
        EXPECT_EQ(PayrollStatusToDb(PayrollStatusFromDb(code)), code);
    }
    // Starts at 0, unlike the loops above, because the education level has a "none" value that is
    // itself stored as 0. The bonus period below works the same way.
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(EducationLevelToDb(EducationLevelFromDb(code)), code);
    for (int code = 0; code <= 3; ++code)
        EXPECT_EQ(BonusPeriodToDb(BonusPeriodFromDb(code)), code);
    // The bound must follow the enumeration. A 25th kind would need this bound, the refused code
    // 25 below and the row count in the component table test changed together.
    for (int code = 1; code <= 24; ++code)
        EXPECT_EQ(PayComponentKindToDb(PayComponentKindFromDb(code)), code);
    for (int code = 1; code <= 6; ++code)
        EXPECT_EQ(DeductionKindToDb(DeductionKindFromDb(code)), code);

    // Each row takes a code just outside one end of the valid range, for example 6 and -1 for
    // education levels 0 to 5. For kinds numbered from 1, code 0 must be refused and not read as a
    // default.
    const struct {
        // Each lambda has a type of its own, so std::function is what lets them share one array.
        // The lambdas drop the converted value, since only the exception matters here.
        std::function<void()> Read;
        const char* Message;
    } unknown[] = {
        {[] { EmploymentKindFromDb(0); }, "Nieznany rodzaj umowy o pracę: 0."},
        {[] { EmploymentPayKindFromDb(3); }, "Nieznany sposób wynagradzania: 3."},
        {[] { EmploymentCostsKindFromDb(0); }, "Nieznany rodzaj kosztów uzyskania przychodu: 0."},
        {[] { EducationLevelFromDb(6); }, "Nieznany poziom wykształcenia: 6."},
        {[] { EducationLevelFromDb(-1); }, "Nieznany poziom wykształcenia: -1."},
        {[] { PayComponentKindFromDb(25); }, "Nieznany rodzaj składnika wynagrodzenia: 25."},
        {[] { PayComponentKindFromDb(0); }, "Nieznany rodzaj składnika wynagrodzenia: 0."},
        {[] { BonusPeriodFromDb(4); }, "Nieznany okres premii: 4."},
        {[] { PayrollStatusFromDb(0); }, "Nieznany stan listy płac: 0."},
        {[] { DeductionKindFromDb(7); }, "Nieznany rodzaj potrącenia: 7."},
    };
    // Compares the whole message, so the rejected number has to appear in it along with the right
    // noun for the enumeration.
    for (const auto& u : unknown)
        EXPECT_EQ(MessageOf<EPayrollError>(u.Read), QString::fromUtf8(u.Message));
}

TEST(PayrollCodesTest, TextsAndPropertiesOfTheSmallEnumerations)
{
    EXPECT_EQ(EmploymentKindText(TEmploymentKind::ekProbation), QString::fromUtf8("Na okres próbny"));
    EXPECT_EQ(EmploymentKindText(TEmploymentKind::ekIndefinite), QString::fromUtf8("Na czas nieokreślony"));
    EXPECT_EQ(EmploymentPayKindText(TEmploymentPayKind::epkHourly), QString::fromUtf8("Stawka godzinowa"));
    EXPECT_EQ(EmploymentCostsKindText(TEmploymentCostsKind::eckIncreased),
              QString::fromUtf8("Podwyższone - pracownik dojeżdżający (300 zł miesięcznie)"));
    EXPECT_EQ(PayrollStatusText(TPayrollStatus::prsApproved), QString::fromUtf8("Zatwierdzona"));
    // Probation counts as a contract with an end date just like a fixed term; of the three kinds
    // only the indefinite one has none.
    EXPECT_TRUE(EmploymentKindHasEndDate(TEmploymentKind::ekProbation));
    EXPECT_TRUE(EmploymentKindHasEndDate(TEmploymentKind::ekFixedTerm));
    EXPECT_FALSE(EmploymentKindHasEndDate(TEmploymentKind::ekIndefinite));

    // The years are not a running sum over the levels and do not grow with their order: secondary
    // vocational gives 5 while the later secondary general gives 4. Each level therefore needs its
    // own row.
    const struct {
        TEducationLevel Level;
        const char* Text;
        int Years;
    } schools[] = {
        {TEducationLevel::elNone, "Bez szkoły wliczanej do stażu", 0},
        {TEducationLevel::elVocational, "Zasadnicza szkoła zawodowa (3 lata)", 3},
        {TEducationLevel::elSecondaryVocational, "Średnia szkoła zawodowa (5 lat)", 5},
        {TEducationLevel::elSecondaryGeneral, "Średnia szkoła ogólnokształcąca (4 lata)", 4},
        {TEducationLevel::elPostSecondary, "Szkoła policealna (6 lat)", 6},
        {TEducationLevel::elHigher, "Szkoła wyższa (8 lat)", 8},
    };
    for (const auto& s : schools) {
        EXPECT_EQ(EducationLevelText(s.Level), QString::fromUtf8(s.Text));
        EXPECT_EQ(EducationLevelYears(s.Level), s.Years) << s.Text;
    }

    // A one-off bonus covers 0 months, so code that divides by the number of months has to deal
    // with bnpNone first.
    const struct {
        TBonusPeriod Period;
        const char* Text;
        int Months;
    } bonuses[] = {
        {TBonusPeriod::bnpNone, "jednorazowa", 0},
        {TBonusPeriod::bnpMonthly, "miesięczna", 1},
        {TBonusPeriod::bnpQuarterly, "kwartalna", 3},
        {TBonusPeriod::bnpAnnual, "roczna", 12},
    };
    for (const auto& b : bonuses) {
        EXPECT_EQ(BonusPeriodText(b.Period), QString::fromUtf8(b.Text));
        EXPECT_EQ(BonusPeriodMonths(b.Period), b.Months) << b.Text;
    }
}

TEST(PayrollCodesTest, DeductionKindsCarryTheirFlagsAndLimits)
{
    using D = TDeductionKind;
    // The three flags are independent of each other. A creditor is paid for both enforcement
    // kinds, but also for dkVoluntaryOther, which is voluntary; dkAdvance and dkPenalty have none
    // of the flags set.
    const struct {
        D Kind;
        const char* Text;
        bool Enforcement, PaysCreditor, Voluntary;
        // Share of the minimum net pay that the deduction must leave, in percent. 0 means there is
        // no protected amount, as for alimony, and 100 protects the whole minimum.
        int FreePercent;
    } cases[] = {
        {D::dkAlimony, "Egzekucja świadczeń alimentacyjnych", true, true, false, 0},
        {D::dkEnforcement, "Egzekucja innych należności", true, true, false, 100},
        {D::dkAdvance, "Zaliczka pieniężna", false, false, false, 75},
        {D::dkPenalty, "Kara porządkowa (pieniężna)", false, false, false, 90},
        {D::dkVoluntaryEmployer, "Potrącenie dobrowolne na rzecz pracodawcy", false, false, true, 100},
        {D::dkVoluntaryOther, "Potrącenie dobrowolne na rzecz innego podmiotu", false, true, true, 80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeductionKindText(c.Kind), QString::fromUtf8(c.Text));
        EXPECT_EQ(DeductionKindIsEnforcement(c.Kind), c.Enforcement) << c.Text;
        EXPECT_EQ(DeductionKindPaysCreditor(c.Kind), c.PaysCreditor) << c.Text;
        EXPECT_EQ(DeductionKindIsVoluntary(c.Kind), c.Voluntary) << c.Text;
        EXPECT_EQ(DeductionKindFreePercent(c.Kind), c.FreePercent) << c.Text;
    }
    // The limit texts repeat the percentages of the table above in words: 90% for a penalty, 80%
    // for a voluntary deduction for another party, no free amount for alimony. A change to a
    // percentage has to reach both places.
    EXPECT_EQ(DeductionKindLimitText(D::dkAlimony),
              QString::fromUtf8("do 3/5 wynagrodzenia netto, bez kwoty wolnej (art. 87 § 3 pkt 1 KP)"));
    EXPECT_EQ(DeductionKindLimitText(D::dkPenalty),
              QString::fromUtf8("do 1/10 wynagrodzenia po potrąceniach z art. 87 § 1 pkt 1-3, kwota wolna - 90% "
                                "minimalnego wynagrodzenia netto (art. 108 § 3, art. 87¹ § 1 pkt 3 KP)"));
    EXPECT_EQ(DeductionKindLimitText(D::dkVoluntaryOther),
              QString::fromUtf8("za zgodą pracownika na piśmie, kwota wolna - 80% minimalnego wynagrodzenia netto "
                                "(art. 91 § 2 pkt 2 KP)"));
}

TEST(PayComponentTest, KindTableGivesDefaultsCalculationAndLeaveBase)
{
    // Flags: F fixed, Z ZUS, P PIT, S sickness base, C calculated, L in the leave base (with the defaults),
    // O outside the gross.
    const struct {
        // One row gives both the defaults that NewPayComponent sets and the answers of the free
        // functions for the same kind. Each letter has a fixed place in the string, so "-ZP--L-"
        // reads as not fixed, ZUS, PIT, no sickness base, not calculated, in the leave base,
        // inside the gross.
        K Kind;
        const char* Text;
        const char* Flags;
    } cases[] = {
        {K::pckBasic, "Wynagrodzenie zasadnicze", "FZPS-L-"},
        {K::pckBonus, "Premia", "-ZPS-L-"},
        {K::pckAllowance, "Dodatek", "FZPS-L-"},
        {K::pckAward, "Nagroda", "-ZP----"},
        {K::pckOther, "Inny składnik", "-ZP--L-"},
        {K::pckSickPay, "Wynagrodzenie chorobowe", "--P-C--"},
        {K::pckLeavePay, "Wynagrodzenie za urlop", "-ZPSC--"},
        {K::pckLeaveEquivalent, "Ekwiwalent za urlop", "-ZP-C--"},
        {K::pckOvertime, "Nadgodziny", "-ZPSCL-"},
        {K::pckNightWork, "Dodatek za pracę w nocy", "-ZPSCL-"},
        {K::pckBenefit, "Zasiłek", "--P-C--"},
        {K::pckMaternity, "Zasiłek macierzyński", "--P-C--"},
        {K::pckParentalTopUp, "Podwyższenie zasiłku macierzyńskiego do kwoty świadczenia rodzicielskiego", "----C--"},
        {K::pckRehabilitation, "Świadczenie rehabilitacyjne", "--P-C--"},
        {K::pckBonusGrant, "Premia (moduł premii)", "-ZP-C--"},
        {K::pckJubilee, "Nagroda jubileuszowa", "--P-C--"}, // outside the contribution bases
        {K::pckSocialBenefit, "Świadczenie z ZFŚS", "--P-C--"},
        {K::pckHolidayBenefit, "Świadczenie urlopowe", "--P-C--"},
        {K::pckPpkRefund, "Zwrot wpłaty PPK", "----C-O"},
        {K::pckTripTaxable, "Podróż służbowa - nadwyżka ponad limit", "-ZP-C--"},
        {K::pckTripRefund, "Zwrot kosztów podróży służbowej", "----C-O"},
        {K::pckMedicalDuty, "Dyżur medyczny", "-ZPSCL-"},
        {K::pckTeacherExtraHours, "Godziny ponadwymiarowe", "-ZPSCL-"},
        {K::pckTeacherSubstitution, "Doraźne zastępstwa", "-ZPSCL-"},
    };
    // Stops the test when a row is missing, so a new kind cannot be left out once the count is
    // raised. It does not notice the same kind listed twice.
    ASSERT_EQ(std::size(cases), 24u);
    for (const auto& c : cases) {
        // The amount is the same for every kind, because it must come through unchanged and have
        // no influence on the flags.
        const TPayComponent p = NewPayComponent(c.Kind, PrC("100"));
        QString flags;
        // The order of these seven additions has to match the order of letters in the table.
        // Joining them into one string makes a failure show the whole set of flags at once.
        flags += p.Fixed ? u'F' : u'-';
        flags += p.Zus ? u'Z' : u'-';
        flags += p.Pit ? u'P' : u'-';
        flags += p.SicknessBase ? u'S' : u'-';
        flags += p.IsCalculated() ? u'C' : u'-';
        flags += p.CountsInLeaveBase() ? u'L' : u'-';
        flags += PayComponentKindIsOutsideGross(c.Kind) ? u'O' : u'-';
        EXPECT_EQ(flags, QString::fromLatin1(c.Flags)) << c.Text;
        EXPECT_EQ(p.Name, QString::fromUtf8(c.Text));
        EXPECT_EQ(PayComponentKindText(c.Kind), p.Name);
        // The free functions are asked separately because they answer from the kind alone, while
        // the fields of a component can be changed later by its user.
        EXPECT_EQ(PayComponentKindIsFixed(c.Kind), p.Fixed) << c.Text;
        EXPECT_EQ(PayComponentKindIsSicknessBase(c.Kind), p.SicknessBase) << c.Text;
        // Only basic pay starts as automatic. AutoBasicIndex and IsFixedPart, tested further on,
        // depend on this default.
        EXPECT_EQ(p.Auto, c.Kind == K::pckBasic) << c.Text;
        EXPECT_EQ(p.Amount, PrC("100"));
    }
}

TEST(PayComponentTest, FlagsTextAndTheRulesOfTheLeaveBase)
{
    // The text always opens with fixed or variable and then lists just the flags that are set, so
    // sick pay has no ZUS entry and a PPK refund has neither ZUS nor PIT.
    const struct {
        K Kind;
        const char* Text;
    } flags[] = {
        {K::pckBasic, "stały; ZUS; PIT; chorobowe; z umowy"},
        {K::pckSickPay, "zmienny; PIT; wyliczany"},
        {K::pckPpkRefund, "zmienny; wyliczany"},
    };
    for (const auto& f : flags)
        EXPECT_EQ(NewPayComponent(f.Kind, Currency()).FlagsText(), QString::fromUtf8(f.Text));
    // NoPayout is not a default of the kind. It is set on the component afterwards and adds one
    // more entry at the end of the text.
    TPayComponent voucher = NewPayComponent(K::pckSocialBenefit, PrC("200"));
    voucher.NoPayout = true;
    EXPECT_EQ(voucher.FlagsText(), QString::fromUtf8("zmienny; PIT; wyliczany; bez wypłaty"));

    // The user's own flags count: pckOther leaves the base once outside ZUS.
    TPayComponent other = NewPayComponent(K::pckOther, PrC("50"));
    other.Zus = false;
    EXPECT_FALSE(other.CountsInLeaveBase());
    // The second argument is the ZUS flag, and it decides for pckOther. pckAward passes even with
    // false, so a false flag does not rule out every kind.
    EXPECT_FALSE(LeaveBaseKindAllowed(K::pckOther, false));
    EXPECT_TRUE(LeaveBaseKindAllowed(K::pckOther, true));
    EXPECT_TRUE(LeaveBaseKindAllowed(K::pckAward, false));

    // For a bonus grant the period decides. A monthly one enters the ordinary leave base,
    // quarterly and annual ones are long-period bonuses instead, and a one-off is neither. No
    // period gives both answers as true, so an amount is not taken twice.
    const struct {
        TBonusPeriod Period;
        bool InLeaveBase;
        bool LongPeriod;
    } grants[] = {
        {TBonusPeriod::bnpNone, false, false},
        {TBonusPeriod::bnpMonthly, true, false},
        {TBonusPeriod::bnpQuarterly, false, true},
        {TBonusPeriod::bnpAnnual, false, true},
    };
    for (const auto& g : grants) {
        TPayComponent bonus = NewPayComponent(K::pckBonusGrant, PrC("300"));
        bonus.BonusPeriod = g.Period;
        EXPECT_EQ(bonus.CountsInLeaveBase(), g.InLeaveBase) << BonusPeriodText(g.Period).toStdString();
        EXPECT_EQ(bonus.IsLongPeriodBonus(), g.LongPeriod) << BonusPeriodText(g.Period).toStdString();
    }
    TPayComponent quarterlyBonus = NewPayComponent(K::pckBonus, PrC("300"));
    quarterlyBonus.BonusPeriod = TBonusPeriod::bnpQuarterly;
    EXPECT_FALSE(quarterlyBonus.IsLongPeriodBonus()); // only the bonus module's grants

    // Contract components and the fixed part.
    TPayComponent allowance = NewPayComponent(K::pckAllowance, PrC("400"));
    EXPECT_FALSE(allowance.IsContractComponent());
    allowance.SourceId = 7;
    EXPECT_TRUE(allowance.IsContractComponent());
    TPayComponent basic = NewPayComponent(K::pckBasic, PrC("5000"));
    basic.SourceId = 7;
    EXPECT_FALSE(basic.IsContractComponent());
    TPayComponent leave = NewPayComponent(K::pckLeavePay, PrC("100"));
    leave.SourceId = 7;
    EXPECT_FALSE(leave.IsContractComponent());
    // Passing true leaves out the automatic basic pay. Once Auto is cleared, the same component
    // counts with true as well, so the exclusion follows the Auto flag and not the kind.
    EXPECT_TRUE(basic.IsFixedPart(false));
    EXPECT_FALSE(basic.IsFixedPart(true));
    basic.Auto = false;
    EXPECT_TRUE(basic.IsFixedPart(true));
    EXPECT_TRUE(allowance.IsFixedPart(true));
    // A bonus is variable by default, so it is not in the fixed part whatever the argument would
    // exclude.
    EXPECT_FALSE(NewPayComponent(K::pckBonus, PrC("1")).IsFixedPart(false));
}

TEST(EmploymentContractTest, MonthRangesCoverTheContractAndTheSettledPart)
{
    // The contract runs from 15 March to 10 May 2025, which gives a month cut at its start, a
    // whole month and a month cut at its end.
    TEmploymentContract c = NewEmploymentContract(1, 2, PrD(2025, 3, 15));
    c.EndDate = PrD(2025, 5, 10);
    const struct {
        // Zero means that no earlier part was settled elsewhere, and SettledMonthRange then gives
        // the same range as MonthRange. Otherwise the range starts at the later of the two dates:
        // settled from 10 April gives 10 to 30 April.
        TDateTime SettledFrom;
        int Month;
        bool Settled; // SettledMonthRange instead of MonthRange
        bool Covered;
        TDateTime From, To;
        const char* Name;
    } cases[] = {
        {0, 3, false, true, PrD(2025, 3, 15), PrD(2025, 3, 31), "March from the start"},
        {0, 4, false, true, PrD(2025, 4, 1), PrD(2025, 4, 30), "all April"},
        {0, 5, false, true, PrD(2025, 5, 1), PrD(2025, 5, 10), "May to the end"},
        {0, 6, false, false, 0, 0, "June after the end"},
        {0, 2, false, false, 0, 0, "February before the start"},
        {0, 13, false, false, 0, 0, "no month 13"},
        {PrD(2025, 4, 1), 3, true, false, 0, 0, "March settled before"},
        {PrD(2025, 4, 1), 4, true, true, PrD(2025, 4, 1), PrD(2025, 4, 30), "April settled whole"},
        {PrD(2025, 4, 10), 4, true, true, PrD(2025, 4, 10), PrD(2025, 4, 30), "April from the settled day"},
        {0, 3, true, true, PrD(2025, 3, 15), PrD(2025, 3, 31), "nothing settled elsewhere"},
        {PrD(2025, 5, 11), 5, true, false, 0, 0, "settled after the end"},
    };
    for (const auto& k : cases) {
        c.SettledFrom = k.SettledFrom;
        // The start value -1 is neither a date used here nor the expected 0. It proves that a
        // month outside the contract sets both outputs to 0 and does not leave them as they were.
        TDateTime from = -1, to = -1;
        const bool covered = k.Settled ? c.SettledMonthRange(2025, k.Month, from, to)
                                       : c.MonthRange(2025, k.Month, from, to);
        EXPECT_EQ(covered, k.Covered) << k.Name;
        EXPECT_EQ(from, k.From) << k.Name;
        EXPECT_EQ(to, k.To) << k.Name;
    }

    // A contract without a start date covers no month at all, and its outputs are zeroed as for
    // any other uncovered month.
    TEmploymentContract noStart;
    TDateTime from = -1, to = -1;
    EXPECT_FALSE(noStart.MonthRange(2025, 3, from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);

    // A time of day on the start does not move the range.
    TEmploymentContract timed = NewEmploymentContract(1, 2, PrD(2025, 1, 1));
    timed.StartDate = PrD(2025, 3, 15) + 0.75;
    // An assertion that stops the test, since the two dates below mean nothing if no range was
    // found. The start at 18:00 on 15 March still has to give the 15th without a fraction.
    ASSERT_TRUE(timed.MonthRange(2025, 3, from, to));
    EXPECT_EQ(from, PrD(2025, 3, 15));
    EXPECT_EQ(to, PrD(2025, 3, 31));
}

TEST(EmploymentContractTest, ContractQuestions)
{
    // The noon passed here is dropped from both the conclusion date and the start date. The new
    // contract is indefinite, with full working time as 1/1 and settlement of one month.
    TEmploymentContract c = NewEmploymentContract(4, 9, PrD(2025, 3, 15) + 0.5);
    EXPECT_EQ(c.CompanyId, 4);
    EXPECT_EQ(c.PersonId, 9);
    EXPECT_EQ(c.Kind, TEmploymentKind::ekIndefinite);
    EXPECT_EQ(c.ConclusionDate, PrD(2025, 3, 15));
    EXPECT_EQ(c.StartDate, PrD(2025, 3, 15));
    EXPECT_EQ(c.WorkTimeNumerator, 1);
    EXPECT_EQ(c.WorkTimeDenominator, 1);
    EXPECT_EQ(c.SettlementMonths, 1);
    EXPECT_EQ(c.EndDate, 0);

    // Both end days belong to the contract, and only the day counts: 10 May at 0.9 of the day is
    // still active although EndDate itself is midnight at the start of that day.
    c.EndDate = PrD(2025, 5, 10);
    EXPECT_FALSE(c.ActiveOn(PrD(2025, 3, 14)));
    EXPECT_TRUE(c.ActiveOn(PrD(2025, 3, 15) + 0.2));
    EXPECT_TRUE(c.ActiveOn(PrD(2025, 5, 10) + 0.9));
    EXPECT_FALSE(c.ActiveOn(PrD(2025, 5, 11)));

    c.Number = QStringLiteral("UP/1/2025");
    // The separator appears only when there is a person's name to put after it.
    EXPECT_EQ(c.DisplayText(), QStringLiteral("UP/1/2025"));
    c.PersonName = QStringLiteral("Jan Kowalski");
    EXPECT_EQ(c.DisplayText(), QStringLiteral("UP/1/2025 - Jan Kowalski"));

    EXPECT_FALSE(c.HasTermination());
    // A legal text made of spaces is no sign of termination. The initiator or the mode code is
    // enough alone, so the initiator is reset to 0 before the mode code is tried.
    c.TerminationLegalText = QStringLiteral("   ");
    EXPECT_FALSE(c.HasTermination());
    c.TerminationInitiatedBy = 2;
    EXPECT_TRUE(c.HasTermination());
    c.TerminationInitiatedBy = 0;
    c.TerminationModeCode = QStringLiteral(" 28r ");
    EXPECT_TRUE(c.HasTermination());

    // Without a SettledFrom date every day counts as settled here, even one long before the
    // contract starts. With the date set, the day itself is included.
    EXPECT_TRUE(c.IsSettledOn(PrD(2000, 1, 1)));
    EXPECT_FALSE(c.EndedBeforeProgram());
    c.SettledFrom = PrD(2025, 4, 1);
    EXPECT_FALSE(c.IsSettledOn(PrD(2025, 3, 31)));
    EXPECT_TRUE(c.IsSettledOn(PrD(2025, 4, 1) + 0.3));
    EXPECT_FALSE(c.EndedBeforeProgram());
    // The contract ended on 10 May, so settling from 11 May leaves no day to settle. With 1 April,
    // tested just above, part of the contract is still left.
    c.SettledFrom = PrD(2025, 5, 11);
    EXPECT_TRUE(c.EndedBeforeProgram());
}

TEST(EmploymentContractTest, TermsOnADayFollowTheLatestChangeOfTheContract)
{
    TEmploymentContract c = NewEmploymentContract(1, 2, PrD(2024, 1, 1));
    c.Id = 10;
    c.Position = QStringLiteral("Księgowa");
    c.PayKind = TEmploymentPayKind::epkHourly;
    c.HourlyRate = PrC("30");

    // Builds a change with the working time always given in quarters. It sets no pay kind, yet the
    // loop below expects the contract's hourly kind for every day.
    auto change = [](qint32 AId, qint32 AContract, TDateTime AFrom, const char* APosition, int ANum, const char* ARate) {
        TEmploymentChange ch;
        ch.Id = AId;
        ch.ContractId = AContract;
        ch.ValidFrom = AFrom;
        ch.Position = QString::fromUtf8(APosition);
        ch.WorkTimeNumerator = ANum;
        ch.WorkTimeDenominator = 4;
        ch.HourlyRate = PrC(ARate);
        return ch;
    };
    // The order is deliberately not by date or id. Of the two changes valid from 1 June, id 5
    // stands before id 3, so taking the last match in the array would give the wrong terms.
    const TEmploymentChanges changes{
        change(5, 10, PrD(2024, 6, 1), "Główna księgowa", 3, "40"),
        change(3, 10, PrD(2024, 6, 1), "Starsza księgowa", 2, "35"),
        change(1, 10, PrD(2024, 3, 1) + 0.5, "Młodsza księgowa", 4, "32"),
        change(9, 11, PrD(2024, 4, 1), "Inna umowa", 1, "99"),
        change(7, 10, PrD(2024, 9, 1), "Przyszła", 1, "50"),
    };
    // The latest change not after the day wins, compared by date only: the change stored at noon
    // on 1 March already applies on 1 March. On 15 April contract 11 has a later change, but the
    // one from contract 10 is used. ValidFrom comes back with its time, and 4/4 is not reduced to
    // 1/1.
    const struct {
        TDateTime Day;
        const char* Position;
        TDateTime ValidFrom;
        const char* Rate;
        const char* WorkTime;
        const char* Name;
    } cases[] = {
        {PrD(2024, 2, 29), "Księgowa", PrD(2024, 1, 1), "30", "1/1", "before any change"},
        {PrD(2024, 3, 1), "Młodsza księgowa", PrD(2024, 3, 1) + 0.5, "32", "4/4", "on the change's day, kept as stored"},
        {PrD(2024, 4, 15), "Młodsza księgowa", PrD(2024, 3, 1) + 0.5, "32", "4/4", "another contract's change skipped"},
        {PrD(2024, 6, 1), "Główna księgowa", PrD(2024, 6, 1), "40", "3/4", "same day: the greater id"},
        {PrD(2024, 8, 31), "Główna księgowa", PrD(2024, 6, 1), "40", "3/4", "later change not yet"},
    };
    for (const auto& k : cases) {
        const TEmploymentTerms t = TEmploymentChangeArrayHelper::EmploymentTermsOn(changes, c, k.Day);
        EXPECT_EQ(t.Position, QString::fromUtf8(k.Position)) << k.Name;
        EXPECT_EQ(t.ValidFrom, k.ValidFrom) << k.Name;
        EXPECT_EQ(t.HourlyRate, PrC(k.Rate)) << k.Name;
        EXPECT_EQ(t.WorkTimeText(), QString::fromLatin1(k.WorkTime)) << k.Name;
        EXPECT_EQ(t.PayKind, TEmploymentPayKind::epkHourly) << k.Name;
    }
    // With no changes at all the terms are those of the contract itself, however late the day is.
    EXPECT_EQ(EmploymentTermsOn({}, c, PrD(2030, 1, 1)).Position, QString::fromUtf8("Księgowa"));

    // A new change starts from the terms it changes.
    const TEmploymentTerms now = EmploymentTermsOn(changes, c, PrD(2024, 7, 1));
    const TEmploymentChange next = NewEmploymentChange(c, now, PrD(2024, 12, 1) + 0.4);
    EXPECT_EQ(next.ContractId, 10);
    EXPECT_EQ(next.ValidFrom, PrD(2024, 12, 1));
    EXPECT_EQ(next.Position, QString::fromUtf8("Główna księgowa"));
    EXPECT_EQ(next.WorkTimeNumerator, 3);
    EXPECT_EQ(next.HourlyRate, PrC("40"));
}

TEST(EmploymentContractTest, TermsTexts)
{
    // Before the two parts are set the fraction is 0.0, so callers get a number for empty terms
    // too.
    TEmploymentTerms t;
    EXPECT_EQ(t.WorkTimeFraction(), 0.0);
    t.WorkTimeNumerator = 3;
    t.WorkTimeDenominator = 4;
    EXPECT_DOUBLE_EQ(t.WorkTimeFraction(), 0.75);
    EXPECT_EQ(t.WorkTimeText(), QStringLiteral("3/4"));
    EXPECT_EQ(WorkTimeText(1, 2), QStringLiteral("1/2"));
    // Both amounts are set at once, so the texts show that the pay kind chooses which one is
    // printed. The hourly text also pads 32.5 to two decimals.
    t.MonthlySalary = PrC("4500");
    t.HourlyRate = PrC("32.5");
    EXPECT_EQ(t.PayText(), QString::fromUtf8("4 500,00 zł"));
    t.PayKind = TEmploymentPayKind::epkHourly;
    EXPECT_EQ(t.PayText(), QString::fromUtf8("32,50 zł/godz."));

    // Months 0 and 13 give an empty text and raise no exception, so a caller cannot rely on an
    // error for a bad month.
    const struct {
        int Year, Month;
        const char* Text;
    } months[] = {
        {2024, 1, "styczeń 2024"}, {2024, 2, "luty 2024"}, {2025, 10, "październik 2025"},
        {2025, 12, "grudzień 2025"}, {2025, 0, ""}, {2025, 13, ""},
    };
    for (const auto& m : months)
        EXPECT_EQ(MonthYearText(m.Year, m.Month), QString::fromUtf8(m.Text)) << m.Month;
}

TEST(EmploymentContractTest, NormalizationCleansTheCopyOnly)
{
    // Each field is filled with a different kind of untidiness, and both pay amounts are set
    // although the new contract is paid monthly.
    TEmploymentContract c = NewEmploymentContract(1, 2, PrD(2025, 1, 1));
    c.Number = QStringLiteral("  UP  /  7   2025 ");
    c.Position = QString::fromUtf8(" Starszy   księgowy ");
    c.WorkPlace = QStringLiteral(" Warszawa,   ul.  Długa 5 ");
    c.Notes = QStringLiteral("  uwagi  wewnętrzne ");
    c.ConclusionDate = PrD(2024, 12, 20) + 0.6;
    c.StartDate = PrD(2025, 1, 1) + 0.4;
    c.EndDate = PrD(2025, 12, 31) + 0.99;
    c.SicknessInsuredFrom = PrD(2024, 12, 10) + 0.1;
    c.FundsExemptTo = PrD(2026, 1, 1) + 0.5;
    c.OccupationCode = QStringLiteral(" 411 003 ");
    c.TerminationModeCode = QStringLiteral(" 28r ");
    c.TerminationLegalCode = QStringLiteral(" 550 ");
    c.TerminationLegalText = QStringLiteral("  art.  30   KP ");
    c.SettlementMonths = 0;
    c.MonthlySalary = PrC("6000");
    c.HourlyRate = PrC("40");
    c.SettledFrom = PrD(2025, 4, 1) + 0.3;

    const TEmploymentContract n = NormalizeEmploymentContract(c);
    // Runs of spaces shrink to one and the ends are trimmed.
    EXPECT_EQ(n.Number, QStringLiteral("UP / 7 2025"));
    EXPECT_EQ(n.Position, QString::fromUtf8("Starszy księgowy"));
    EXPECT_EQ(n.WorkPlace, QStringLiteral("Warszawa, ul. Długa 5"));
    // Notes are trimmed at the ends only, so the double space typed inside them survives.
    EXPECT_EQ(n.Notes, QStringLiteral("uwagi  wewnętrzne"));
    EXPECT_EQ(n.ConclusionDate, PrD(2024, 12, 20));
    EXPECT_EQ(n.StartDate, PrD(2025, 1, 1));
    EXPECT_EQ(n.EndDate, PrD(2025, 12, 31));
    EXPECT_EQ(n.SicknessInsuredFrom, PrD(2024, 12, 10));
    // This date keeps its time of day, unlike the other dates set above, which are cut to whole
    // days.
    EXPECT_EQ(n.FundsExemptTo, PrD(2026, 1, 1) + 0.5);
    EXPECT_EQ(n.SettledFrom, PrD(2025, 4, 1));
    // Spaces go from inside the occupation code as well, turning " 411 003 " into "411003". The
    // mode code is trimmed and put in capitals.
    EXPECT_EQ(n.OccupationCode, QStringLiteral("411003"));
    EXPECT_EQ(n.TerminationModeCode, QStringLiteral("28R"));
    EXPECT_EQ(n.TerminationLegalCode, QStringLiteral("550"));
    EXPECT_EQ(n.TerminationLegalText, QStringLiteral("art. 30 KP"));
    // Zero months would leave no settlement period, so it is raised to 1; the 3 used further on is
    // kept.
    EXPECT_EQ(n.SettlementMonths, 1);
    EXPECT_EQ(n.MonthlySalary, PrC("6000"));
    // Only the amount that matches the pay kind is kept. Here the contract is monthly, so the
    // hourly rate is cleared, and the hourly contract at the end of the test loses its salary
    // instead.
    EXPECT_EQ(n.HourlyRate, Currency());
    EXPECT_EQ(c.Number, QStringLiteral("  UP  /  7   2025 ")); // the argument is untouched

    // SettledFrom only has meaning after the start, so a date on or before the start day becomes
    // 0. Whole days are compared: 1 January at 0.9 is later than the stored start at 0.4, yet it
    // still counts as the start day.
    const struct {
        TDateTime SettledFrom;
        TDateTime Expected;
        const char* Name;
    } settled[] = {
        {PrD(2025, 1, 1) + 0.9, 0, "on the start day"},
        {PrD(2024, 6, 1), 0, "before the start"},
        {PrD(2025, 1, 2) + 0.2, PrD(2025, 1, 2), "the day after"},
    };
    for (const auto& s : settled) {
        c.SettledFrom = s.SettledFrom;
        EXPECT_EQ(NormalizeEmploymentContract(c).SettledFrom, s.Expected) << s.Name;
    }

    // The legal text is cleared for this code, while the same text was kept with code 550 above.
    // The source contract still holds both pay amounts, because the earlier calls worked on a
    // copy.
    c.TerminationLegalCode = QStringLiteral("407");
    c.SettlementMonths = 3;
    c.PayKind = TEmploymentPayKind::epkHourly;
    const TEmploymentContract h = NormalizeEmploymentContract(c);
    EXPECT_TRUE(h.TerminationLegalText.isEmpty());
    EXPECT_EQ(h.SettlementMonths, 3);
    EXPECT_EQ(h.MonthlySalary, Currency());
    EXPECT_EQ(h.HourlyRate, PrC("40"));
}

TEST(PayrollListTest, NewListItsMonthAndDueDates)
{
    TPayroll p = NewPayroll(3, 2024, 2);
    EXPECT_EQ(p.CompanyId, 3);
    // Payment defaults to the last day of the month, and 2024 is a leap year, so February gives
    // the 29th.
    EXPECT_EQ(p.PaymentDate, PrD(2024, 2, 29));
    EXPECT_EQ(p.Description, QStringLiteral("Wynagrodzenia za luty 2024"));
    EXPECT_EQ(p.Status, TPayrollStatus::prsDraft);
    EXPECT_TRUE(p.Number.isEmpty());
    EXPECT_EQ(p.AccidentRate, Currency());
    EXPECT_EQ(p.MonthStart(), PrD(2024, 2, 1));
    EXPECT_EQ(p.MonthEnd(), PrD(2024, 2, 29));
    EXPECT_EQ(p.PeriodText(), QStringLiteral("luty 2024"));
    // Both due dates fall in the month after payment, the 15th for ZUS and the 20th for PIT.
    EXPECT_EQ(p.ZusDueDate(), PrD(2024, 3, 15));
    EXPECT_EQ(p.PitDueDate(), PrD(2024, 3, 20));
    // The payment moves to March while the list stays for February, and both due dates move to
    // April. They follow the payment date, not the month of the list. 20 April 2024 is a Saturday,
    // so PIT moves to Monday the 22nd.
    p.PaymentDate = PrD(2024, 3, 10) + 0.5;
    EXPECT_EQ(p.PitDueDate(), PrD(2024, 4, 22)) << "the 20th is a Saturday";
    EXPECT_EQ(p.ZusDueDate(), PrD(2024, 4, 15)) << "the month of payment's";

    // The year turns over.
    TPayroll december = NewPayroll(3, 2024, 12);
    EXPECT_EQ(december.ZusDueDate(), PrD(2025, 1, 15));
    december.PaymentDate = PrD(2025, 1, 10);
    EXPECT_EQ(december.PitDueDate(), PrD(2025, 2, 20));
    // Without a payment date there is nothing to count from, so the result is 0 and not a date
    // built from an empty one.
    december.PaymentDate = 0;
    EXPECT_EQ(december.PitDueDate(), 0);

    // A month out of range raises nothing. The list is still created, with its dates at 0 and an
    // empty period text, so callers have to check for that.
    const TPayroll bad = NewPayroll(3, 2024, 13);
    EXPECT_EQ(bad.PaymentDate, 0);
    EXPECT_EQ(bad.MonthStart(), 0);
    EXPECT_EQ(bad.ZusDueDate(), 0);
    EXPECT_TRUE(bad.PeriodText().isEmpty());
}

TEST(PayrollItemTest, NewItemCopiesTheListAndTheContract)
{
    // The list and the contract are given values that differ from the defaults, so a field that
    // was not copied shows up at once.
    TPayroll p = NewPayroll(3, 2025, 3);
    p.Id = 21;
    p.Number = QStringLiteral("LP/3/2025");
    p.AccidentRate = PrC("1.67");
    p.Status = TPayrollStatus::prsApproved;
    TEmploymentContract c = NewEmploymentContract(3, 8, PrD(2025, 3, 15));
    c.Id = 40;
    c.Number = QStringLiteral("UP/4");
    c.PersonName = QStringLiteral("Ewa Nowak");
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 2;

    const TPayrollItem i = NewPayrollItem(p, c);
    EXPECT_EQ(i.PayrollId, 21);
    EXPECT_EQ(i.CompanyId, 3);
    EXPECT_EQ(i.PayrollNumber, QStringLiteral("LP/3/2025"));
    EXPECT_EQ(i.Year, 2025);
    EXPECT_EQ(i.Month, 3);
    EXPECT_EQ(i.PaymentDate, PrD(2025, 3, 31));
    EXPECT_EQ(i.PayrollStatus, TPayrollStatus::prsApproved);
    EXPECT_EQ(i.AccidentRate, PrC("1.67"));
    EXPECT_EQ(i.ContractId, 40);
    EXPECT_EQ(i.PersonId, 8);
    EXPECT_EQ(i.ContractNumber, QStringLiteral("UP/4"));
    EXPECT_EQ(i.PersonName, QStringLiteral("Ewa Nowak"));
    EXPECT_EQ(WorkTimeText(i.WorkTimeNumerator, i.WorkTimeDenominator), QStringLiteral("1/2"));
    // The period is the part of the month that the contract covers, 15 to 31 March, so the item is
    // not a full month.
    EXPECT_EQ(i.PeriodFrom, PrD(2025, 3, 15));
    EXPECT_EQ(i.PeriodTo, PrD(2025, 3, 31));
    EXPECT_FALSE(i.IsFullMonth());
    // A new item starts with a single automatic basic pay of zero, ready to be filled in later.
    // The size is asserted first because the next lines read element 0.
    ASSERT_EQ(i.Components.size(), 1);
    EXPECT_EQ(i.Components[0].Kind, K::pckBasic);
    EXPECT_TRUE(i.Components[0].Auto);
    EXPECT_EQ(i.Components[0].Amount, Currency());
    // Year times 100 plus month, here 2025 * 100 + 3 = 202503, which sorts in calendar order.
    EXPECT_EQ(i.YearMonth(), 202503);

    p.Month = 4;
    const TPayrollItem april = NewPayrollItem(p, c);
    EXPECT_TRUE(april.IsFullMonth());
    // February lies before the contract's start. The item is created all the same, with both
    // period dates at 0, and is not a full month.
    p.Month = 2;
    const TPayrollItem february = NewPayrollItem(p, c);
    EXPECT_EQ(february.PeriodFrom, 0);
    EXPECT_EQ(february.PeriodTo, 0);
    EXPECT_FALSE(february.IsFullMonth());
}

TEST(PayrollItemTest, SumsOfAnItemAndClearingItsResults)
{
    // Each amount is different enough to show in the sums which field was missed or counted twice.
    // Fep is 0.0001 so that any rounding on the way would be seen.
    TPayrollItem i;
    i.Gross = PrC("6000");
    i.PensionInsured = PrC("585.60");
    i.DisabilityInsured = PrC("90");
    i.Sickness = PrC("147");
    i.PensionPayer = PrC("585.60");
    i.DisabilityPayer = PrC("390");
    i.Accident = PrC("100.20");
    i.Health = PrC("466.13");
    i.LaborFund = PrC("147");
    i.Fgsp = PrC("6");
    i.Fep = PrC("0.0001");
    i.PpkEmployee = PrC("120");
    i.PpkEmployeeExtra = PrC("30");
    i.PpkEmployer = PrC("90");
    i.PpkEmployerExtra = PrC("15.5");
    i.SocialBenefits = PrC("500");
    i.Net = PrC("4000");
    i.DeductionTotal = PrC("250");
    EXPECT_EQ(i.InsuredSocial(), PrC("822.60"));
    EXPECT_EQ(i.PayerSocial(), PrC("1075.80"));
    // Insured 822.60 and payer 1075.80, plus health 466.13, labour fund 147, Fgsp 6 and Fep
    // 0.0001, make 2517.5301.
    EXPECT_EQ(i.ZusTotal(), PrC("2517.5301")); // plain sums, no rounding
    EXPECT_EQ(i.PpkEmployeeTotal(), PrC("150"));
    EXPECT_EQ(i.PpkEmployerTotal(), PrC("105.5"));
    EXPECT_EQ(i.PpkTotal(), PrC("255.5"));
    // Net already has the deductions taken off, so 4000 + 250 gives back the amount before them.
    EXPECT_EQ(i.NetBeforeDeductions(), PrC("4250"));
    // Gross 6000 + payer contributions 1075.80 + funds 153.0001 + employer PPK 105.5 - social
    // benefits 500 = 6834.3001. The benefits are part of the gross but are not counted as the
    // employer's cost here.
    EXPECT_EQ(i.EmployerCost(), PrC("6834.3001"));

    // Every field set: what the calculation refills goes, the inputs stay.
    i.Id = 1;
    i.PayrollId = 2;
    i.ContractId = 3;
    i.PeriodFrom = PrD(2025, 3, 1);
    i.WorkHours = PrC("168");
    i.Components = {NewPayComponent(K::pckBasic, PrC("6000")), NewPayComponent(K::pckSickPay, PrC("100"))};
    i.Overtime50 = PrC("4");
    i.NightHours = PrC("2");
    i.OtherDeduction = PrC("10");
    i.InsuranceCode = QStringLiteral("0110");
    i.Relief = brYouth;
    i.PensionBase = PrC("6000");
    i.TaxBase = PrC("5000");
    i.Tax = PrC("300");
    i.ParentalTopUp = PrC("11");
    i.ParentalMinimum = PrC("1000");
    i.ParentalMinimumBenefit = PrC("800");
    i.ParentalOtherBenefit = PrC("50");
    i.PpkBase = PrC("6000");
    i.FreeAmount = PrC("3000");
    i.NoPayout = PrC("5");
    i.Deductions = {TItemDeduction{1, 1, 5, TDeductionKind::dkAlimony, PrC("250"), QStringLiteral("alimenty")}};
    i.Notes = QStringLiteral("notatka");
    i.PayrollNumber = QStringLiteral("LP/3");
    i.PersonName = QStringLiteral("Ewa");
    i.ClearResults();

    EXPECT_TRUE(i.InsuranceCode.isEmpty());
    EXPECT_EQ(i.Relief, brNone);
    // These are results that a new calculation must not find left over from the previous one. The
    // deductions are emptied together with their total, so the two cannot disagree.
    for (Currency v : {i.PensionBase, i.PensionInsured, i.Sickness, i.Fep, i.Health, i.TaxBase, i.Tax, i.ParentalTopUp,
                       i.PpkBase, i.PpkEmployerExtra, i.SocialBenefits, i.FreeAmount, i.NoPayout, i.DeductionTotal,
                       i.Net})
        EXPECT_EQ(v, Currency());
    EXPECT_TRUE(i.Deductions.isEmpty());
    // Gross, the hours, the components and the three parental amounts below are inputs and must
    // survive. ParentalTopUp, in the loop above, is a result and is cleared, although its name
    // looks like theirs.
    EXPECT_EQ(i.Gross, PrC("6000"));
    EXPECT_EQ(i.ParentalMinimum, PrC("1000"));
    EXPECT_EQ(i.ParentalMinimumBenefit, PrC("800"));
    EXPECT_EQ(i.ParentalOtherBenefit, PrC("50"));
    EXPECT_EQ(i.Components.size(), 2);
    EXPECT_EQ(i.WorkHours, PrC("168"));
    EXPECT_EQ(i.Overtime50, PrC("4"));
    EXPECT_EQ(i.NightHours, PrC("2"));
    EXPECT_EQ(i.OtherDeduction, PrC("10"));
    EXPECT_EQ(i.PeriodFrom, PrD(2025, 3, 1));
    EXPECT_EQ(i.Notes, QStringLiteral("notatka"));
    EXPECT_EQ(i.PayrollNumber, QStringLiteral("LP/3"));
    EXPECT_EQ(i.PersonName, QStringLiteral("Ewa"));
}

TEST(PayrollArraysTest, CountAddDeleteIndexOf)
{
    // The message gives the range as 0 to count minus 1, which for an empty array reads 0..-1.
    TPayComponents none;
    EXPECT_EQ(TPayComponentArrayHelper::Count(none), 0);
    EXPECT_EQ(MessageOf<ERangeError>([&] { TPayComponentArrayHelper::Delete(none, 0); }),
              QStringLiteral("Indeks 0 poza zakresem tablicy (0..-1)."));

    TPayrolls lists;
    // The id 7 is there twice to show that IndexOf returns the first match, and that a missing id
    // gives -1.
    for (qint32 id : {4, 7, 7, 9}) {
        TPayroll p;
        p.Id = id;
        TPayrollArrayHelper::Add(lists, p);
    }
    EXPECT_EQ(TPayrollArrayHelper::Count(lists), 4);
    EXPECT_EQ(TPayrollArrayHelper::IndexOf(lists, 7), 1);
    EXPECT_EQ(TPayrollArrayHelper::IndexOf(lists, 5), -1);
    // One index below the range and one equal to the count. Both are refused, and the count is
    // checked afterwards to show that a failed delete removes nothing.
    for (int bad : {-1, 4})
        EXPECT_EQ(MessageOf<ERangeError>([&] { TPayrollArrayHelper::Delete(lists, bad); }),
                  QStringLiteral("Indeks %1 poza zakresem tablicy (0..3).").arg(bad));
    EXPECT_EQ(TPayrollArrayHelper::Count(lists), 4);
    // Deleting the first element moves the others down, so id 9 goes from index 3 to 2. Indexes
    // found before a delete must not be used after it.
    TPayrollArrayHelper::Delete(lists, 0);
    EXPECT_EQ(TPayrollArrayHelper::IndexOf(lists, 4), -1);
    EXPECT_EQ(TPayrollArrayHelper::IndexOf(lists, 9), 2);

    TPayrollItems items(2);
    items[1].Id = 12;
    EXPECT_EQ(TPayrollItemArrayHelper::IndexOf(items, 12), 1);
    TPayrollItemArrayHelper::Delete(items, 1);
    EXPECT_EQ(TPayrollItemArrayHelper::Count(items), 1);

    TEmploymentContracts contracts(2);
    contracts[1].Id = 3;
    EXPECT_EQ(TEmploymentContractArrayHelper::IndexOf(contracts, 3), 1);
    TEmploymentChanges changes;
    TEmploymentChangeArrayHelper::Add(changes, TEmploymentChange{});
    // A new change has the id 0, and a search for 0 finds it. Unsaved elements are not skipped, so
    // 0 cannot be used to mean "not found".
    EXPECT_EQ(TEmploymentChangeArrayHelper::IndexOf(changes, 0), 0);
    EXPECT_EQ(TEmploymentChangeArrayHelper::IndexOf({}, 0), -1);
}

TEST(PayrollArraysTest, ComponentSumsAndRemovingTheCalculated)
{
    auto make = [](K AKind, const char* AAmount) { return NewPayComponent(AKind, PrC(AAmount)); };
    // The positions matter: elements 7 and 10 are changed by index below. A component added in
    // front of them would shift those changes to other elements.
    TPayComponents a{make(K::pckBonus, "500"), make(K::pckBasic, "6000"), make(K::pckSickPay, "300.0001"),
                     make(K::pckBenefit, "200"), make(K::pckRehabilitation, "150"), make(K::pckMaternity, "1000"),
                     make(K::pckParentalTopUp, "40"), make(K::pckSocialBenefit, "700"), make(K::pckPpkRefund, "80"),
                     make(K::pckTripRefund, "120"), make(K::pckBasic, "10")};
    TPayComponent sickWithZus = make(K::pckSickPay, "9"); // a user's mistake, not sick pay outside ZUS
    sickWithZus.Zus = true;
    a.append(sickWithZus);
    a[7].SocialExempt = true;
    TPayComponent voucher = make(K::pckSocialBenefit, "300");
    voucher.SocialExempt = true;
    voucher.Pit = false;
    voucher.NoPayout = true;
    a.append(voucher);
    // The second basic pay is no longer automatic, so AutoBasicIndex has just one candidate, at
    // index 1.
    a[10].Auto = false;

    using H = TPayComponentArrayHelper;
    // The plain sum of all 13 components, including the two refunds outside the gross and the
    // voucher that is not paid out. Callers who need the gross have to take off OutsideGrossTotal.
    EXPECT_EQ(H::Total(a), PrC("9409.0001"));
    // Bonus 500, basic pay 6000 and 10, and the 9 of sick pay marked for ZUS: the flag on the
    // component counts, not its kind.
    EXPECT_EQ(H::ZusTotal(a), PrC("6519"));
    // The total less the components without PIT: 9409.0001 - 40 - 80 - 120 - 300 = 8869.0001.
    EXPECT_EQ(H::PitTotal(a), PrC("8869.0001"));
    EXPECT_EQ(H::SickPayTotal(a), PrC("300.0001"));
    EXPECT_EQ(H::KindTotal(a, K::pckBasic), PrC("6010"));
    // Benefit 200 and rehabilitation 150 together. Maternity is left out and has a sum of its own,
    // while rehabilitation is also given separately below, so adding BenefitTotal and
    // RehabilitationTotal would count it twice.
    EXPECT_EQ(H::BenefitTotal(a), PrC("350"));
    EXPECT_EQ(H::RehabilitationTotal(a), PrC("150"));
    EXPECT_EQ(H::MaternityTotal(a), PrC("1000"));
    EXPECT_EQ(H::ParentalTopUpTotal(a), PrC("40"));
    EXPECT_EQ(H::NoPayoutTotal(a), PrC("300"));
    // The voucher of 300 is marked exempt too but is outside PIT, so only the 700 that is still
    // taxed counts here.
    EXPECT_EQ(H::SocialExemptTotal(a), PrC("700"));
    EXPECT_EQ(H::OutsideGrossTotal(a), PrC("200"));
    EXPECT_EQ(H::AutoBasicIndex(a), 1);
    EXPECT_EQ(H::AutoBasicIndex({}), -1);
    EXPECT_EQ(H::Total({}), Currency());

    // Removes every component of a calculated kind, even the one with the user's ZUS flag. The
    // bonus and both basic pays stay in their order, and the basic pay without Auto is kept too.
    H::RemoveCalculated(a);
    ASSERT_EQ(H::Count(a), 3);
    EXPECT_EQ(a[0].Kind, K::pckBonus);
    EXPECT_EQ(a[1].Amount, PrC("6000"));
    EXPECT_EQ(a[2].Amount, PrC("10"));

    // The third value is the id by which TitleTotal groups. Two deductions share id 5 and give 400
    // + 50 = 450, and an id that is not there gives zero.
    TItemDeductions d{{1, 1, 5, TDeductionKind::dkAlimony, PrC("400"), {}},
                      {2, 1, 6, TDeductionKind::dkAdvance, PrC("100.005"), {}},
                      {3, 1, 5, TDeductionKind::dkAlimony, PrC("50"), {}}};
    EXPECT_EQ(TItemDeductionArrayHelper::Count(d), 3);
    EXPECT_EQ(TItemDeductionArrayHelper::Total(d), PrC("550.005"));
    EXPECT_EQ(TItemDeductionArrayHelper::TitleTotal(d, 5), PrC("450"));
    EXPECT_EQ(TItemDeductionArrayHelper::TitleTotal(d, 9), Currency());
}

TEST(PayrollArraysTest, ItemSumsOfAList)
{
    // The two items fill different fields, so each sum has to add up fields that are still at zero
    // in one of them.
    TPayrollItem first;
    first.Gross = PrC("5000");
    first.Net = PrC("3600.33");
    first.Tax = PrC("250");
    first.PensionInsured = PrC("488");
    first.Health = PrC("388.5");
    first.PpkEmployer = PrC("75");
    first.DeductionTotal = PrC("100");
    TPayrollItem second;
    second.Gross = PrC("3000.005");
    second.Net = PrC("2200");
    second.Tax = PrC("100");
    second.Accident = PrC("50.1");
    second.PpkEmployee = PrC("60");
    second.SocialBenefits = PrC("200");
    const TPayrollItems items{first, second};
    using H = TPayrollItemArrayHelper;
    EXPECT_EQ(H::GrossTotal(items), PrC("8000.005"));
    EXPECT_EQ(H::NetTotal(items), PrC("5800.33"));
    EXPECT_EQ(H::TaxTotal(items), PrC("350"));
    EXPECT_EQ(H::ZusTotal(items), PrC("926.6"));
    // First item: 5000 + 75 = 5075. Second item: 3000.005 + 50.1 - 200 = 2850.105. Together
    // 7925.105, with the social benefits taken off per item as in EmployerCost.
    EXPECT_EQ(H::EmployerCostTotal(items), PrC("7925.105"));
    // Adds both sides of PPK, the employer's 75 from the first item and the employee's 60 from the
    // second.
    EXPECT_EQ(H::PpkTotal(items), PrC("135"));
    EXPECT_EQ(H::DeductionTotal(items), PrC("100"));
    EXPECT_EQ(H::GrossTotal({}), Currency());
}
