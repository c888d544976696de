/*
 * Checks the bonus model on plain values, with no database: codes to and from their enums,
 * defaults, validation, normalising, and the Polish texts and date ranges derived from them. Most
 * cases start from an object made by New, whose defaults are mostly valid, and change the one
 * thing under test. Larger groups of cases are tables run through a loop that names the failing
 * case. Where a value has two faults, the expected message fixes which check comes first. The
 * tests share no state, so their order is free.
 */
#include "payroll/additions/uPayrollBonus.h"

#include "platform/testing/MessageOf.h"

#include "payroll/additions/tests/BonusTestValues.h"

#include <gtest/gtest.h>

namespace bonustest {

namespace {

// Gives a sales type that is valid apart from the steps, which are kept in the order given so that
// a test can pass them unsorted, repeated or negative. A step is the sales amount it starts from,
// then its value, which is a percentage by default.
TBonusType SalesType(std::initializer_list<TBonusThreshold> ASteps)
{
    TBonusType t = TBonusType::New(1);
    t.Name = QStringLiteral("Premia od sprzedaży");
    t.Method = TBonusMethod::bmSales;
    t.Thresholds = ASteps;
    return t;
}

} // namespace

TEST(BonusModelTest, CodesRoundTripAndUnknownCodesNameTheirKind)
{
    EXPECT_EQ(BonusMethodFromDb(BonusMethodToDb(TBonusMethod::bmSales)), TBonusMethod::bmSales);
    // The number itself is pinned, not just the round trip, because stored rows carry it;
    // renumbering would change the meaning of existing data.
    EXPECT_EQ(BonusSalesSourceToDb(TBonusSalesSource::bssImport), 2);
    EXPECT_EQ(BonusSalesModeText(TBonusSalesMode::bsmTiered), QStringLiteral("schodkowo - każdy przedział swoim %"));
    // An unknown code throws instead of falling back to some default, and each reader words the
    // message for its own kind. The codes lie just outside the known ones or well beyond them,
    // such as 0, -1, 3 and 9.
    const struct {
        const char* Name;
        std::function<void()> Read;
        const char* Message;
    } cases[] = {
        {"kind", [] { BonusKindFromDb(3); }, "Nieznany rodzaj premii: 3."},
        {"method", [] { BonusMethodFromDb(0); }, "Nieznany sposób ustalenia premii: 0."},
        {"sales value", [] { BonusSalesValueFromDb(3); }, "Nieznana wartość progów premii: 3."},
        {"sales mode", [] { BonusSalesModeFromDb(-1); }, "Nieznany tryb progów premii: -1."},
        {"absence mode", [] { BonusAbsenceModeFromDb(3); }, "Nieznany sposób obniżenia premii: 3."},
        {"source", [] { BonusSalesSourceFromDb(9); }, "Nieznane źródło wpisu sprzedaży: 9."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EPayrollError>(c.Read), QString::fromUtf8(c.Message)) << c.Name;
}

TEST(BonusModelTest, DefaultAbsenceSetIsTheBenefitKindsAndMasksDropUnknownBits)
{
    // 65663 is 65536 + 127, so bits 0 to 6 and bit 16 are set. The mask is stored, hence the exact
    // number matters.
    EXPECT_EQ(BonusAbsenceKindsToDb(DefaultBonusAbsenceKinds()), 65663);
    // Bit 25 belongs to no known kind. It is dropped on reading, so the set equals the default one
    // again and the extra bit does not cause an error.
    const TBonusAbsenceKinds read = BonusAbsenceKindsFromDb(65663 | (1 << 25));
    EXPECT_EQ(read, DefaultBonusAbsenceKinds());
    EXPECT_TRUE(read.Contains(TAbsenceKind::akRehabilitation));
    EXPECT_FALSE(read.Contains(TAbsenceKind::akUnexcused));

    const TBonusType fresh = TBonusType::New(7);
    EXPECT_EQ(fresh.CompanyId, 7);
    EXPECT_EQ(fresh.Period, TBonusPeriod::bnpMonthly);
    EXPECT_EQ(fresh.ForfeitDays, 1);
    EXPECT_TRUE(fresh.Zus && fresh.Pit && fresh.Active);
    // This follows from the default absence set and is not a setting of its own.
    EXPECT_TRUE(fresh.ReducedForIncapacity());
}

TEST(BonusModelTest, TypeValidationReportsTheFirstFaultInItsOrder)
{
    // Gives the change a named type that is otherwise valid, so a reported fault comes from the
    // change alone.
    const auto named = [](auto AChange) {
        TBonusType t = TBonusType::New(1);
        t.Name = QStringLiteral("Premia");
        AChange(t);
        return t;
    };
    // Several cases are pairs around a limit, such as 1000 and 1000.01 percent. Two steps from 20
    // 000 are found although another stands between them, and a negative step is reported ahead of
    // a duplicate. A negative cap matters for a sales bonus but is ignored for a fixed amount.
    // Zero forfeit days pass, in line with normalising, which turns 0 into 1.
    const struct {
        const char* Name;
        TBonusType Type;
        TPayrollField Field;
        const char* Message; // empty: valid
    } cases[] = {
        {"no name", named([](TBonusType& t) { t.Name = QStringLiteral("   "); }), TPayrollField::pfComponentName,
         "Podaj nazwę rodzaju premii."},
        {"name of 101", named([](TBonusType& t) { t.Name = QString(101, QLatin1Char('x')); }), TPayrollField::pfComponentName,
         "Nazwa premii - najwyżej 100 znaków."},
        {"percent 1000", named([](TBonusType& t) { t.Method = TBonusMethod::bmPercent; t.Value = M("1000"); }),
         TPayrollField::pfNone, ""},
        {"percent 1000.01", named([](TBonusType& t) { t.Method = TBonusMethod::bmPercent; t.Value = M("1000.01"); }),
         TPayrollField::pfComponentAmount, "Procent premii - najwyżej 1000."},
        {"sales without thresholds", named([](TBonusType& t) { t.Method = TBonusMethod::bmSales; }),
         TPayrollField::pfComponentAmount, "Dodaj co najmniej jeden próg premii od sprzedaży."},
        {"equal thresholds apart before sorting",
         SalesType({{M("20000"), M("3")}, {M("0"), M("1")}, {M("20000"), M("4")}}), TPayrollField::pfComponentAmount,
         "Dwa progi od tej samej kwoty sprzedaży (20 000,00 zł)."},
        {"negative threshold before the duplicate", SalesType({{M("-1"), M("1")}, {M("5"), M("1")}, {M("5"), M("2")}}),
         TPayrollField::pfComponentAmount, "Próg sprzedaży nie może być ujemny."},
        {"tiered fixed amounts",
         named([](TBonusType& t) {
             // The assignment replaces the whole object, including the name set by the helper, so
             // it has to come before the other changes.
             t = SalesType({{M("0"), M("100")}});
             t.SalesValue = TBonusSalesValue::bsvAmount;
             t.SalesMode = TBonusSalesMode::bsmTiered;
         }),
         TPayrollField::pfComponentAmount, "Progi schodkowe - tylko z % sprzedaży."},
        {"tiered percentages", named([](TBonusType& t) {
             // The counterpart of the case above: the same tiered mode is accepted because the
             // steps hold percentages.
             t = SalesType({{M("0"), M("1")}, {M("100"), M("2")}});
             t.SalesMode = TBonusSalesMode::bsmTiered;
         }),
         TPayrollField::pfNone, ""},
        {"negative cap of a sales bonus", named([](TBonusType& t) { t = SalesType({{M("0"), M("1")}}); t.MaxAmount = M("-1"); }),
         TPayrollField::pfComponentAmount, "Najwyższa kwota premii nie może być ujemna."},
        {"negative cap of an amount bonus", named([](TBonusType& t) { t.MaxAmount = M("-1"); }), TPayrollField::pfNone, ""},
        {"forfeit days 0", named([](TBonusType& t) { t.AbsenceMode = TBonusAbsenceMode::bamForfeit; t.ForfeitDays = 0; }),
         TPayrollField::pfNone, ""},
        {"forfeit days 367", named([](TBonusType& t) { t.AbsenceMode = TBonusAbsenceMode::bamForfeit; t.ForfeitDays = 367; }),
         TPayrollField::pfNone, "Utrata premii - od 1 do 366 dni nieobecności."},
        {"forfeit days 367 without absences", named([](TBonusType& t) {
             // The limit of 366 days is not applied once no absence counts, so the same 367 that
             // fails above passes here.
             t.AbsenceMode = TBonusAbsenceMode::bamForfeit;
             t.ForfeitDays = 367;
             t.AbsenceKinds = {};
         }),
         TPayrollField::pfNone, ""},
    };
    for (const auto& c : cases) {
        const auto r = ValidateBonusType(c.Type);
        // An empty message text marks a valid case, and its first character is then the
        // terminating zero.
        EXPECT_EQ(r.Valid, *c.Message == 0) << c.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
        // The field alone does not tell whether the type is valid: the forfeit fault also reports
        // pfNone, as valid types do.
        EXPECT_EQ(r.Field, c.Field) << c.Name;
    }
}

TEST(BonusModelTest, NormalisedTypeHasSortedRoundedThresholds)
{
    // The steps are given in falling order and with a third decimal. Normalising sorts them and
    // rounds to two places, so 20000.005 becomes 20000.01 and 1.004 becomes 1.
    TBonusType t = SalesType({{M("20000.005"), M("3")}, {M("0"), M("1.004")}});
    t.ForfeitDays = 0;
    t.Name = QStringLiteral("  Premia  ");
    const TBonusType n = NormalizeBonusType(t);
    EXPECT_EQ(n.Name, QStringLiteral("Premia"));
    EXPECT_EQ(n.ForfeitDays, 1);
    ASSERT_EQ(n.Thresholds.size(), 2);
    EXPECT_EQ(n.Thresholds[0].Value, M("1"));
    EXPECT_EQ(n.Thresholds[1].SalesFrom, M("20000.01"));
}

TEST(BonusModelTest, GrantAndSalesValidation)
{
    TBonusGrant g = TBonusGrant::New(1, 2, 3);
    g.ForFrom = D(2024, 1, 1);
    g.ForTo = D(2024, 1, 31);
    g.PayYear = 2024;
    g.PayMonth = 2;
    EXPECT_TRUE(ValidateBonusGrant(g).Valid);
    // The broken grants are copies, so g stays valid as the starting point for the next one.
    TBonusGrant reversed = g;
    reversed.ForTo = D(2023, 12, 31);
    EXPECT_EQ(ValidateBonusGrant(reversed).Field, TPayrollField::pfDateTo);
    TBonusGrant month13 = g;
    month13.PayMonth = 13;
    EXPECT_EQ(ValidateBonusGrant(month13).Message, QStringLiteral("Podaj miesiąc listy płac, na której premia ma być wypłacona."));
    // Copied from the grant with month 13, so it has two faults; the missing type is the one
    // reported.
    TBonusGrant noType = month13;
    noType.TypeId = 0;
    EXPECT_EQ(ValidateBonusGrant(noType).Message, QStringLiteral("Wybierz rodzaj premii."));

    TBonusSales s = TBonusSales::New(1, 3);
    EXPECT_EQ(s.Source, TBonusSalesSource::bssManual);
    s.DateFrom = D(2024, 6, 1);
    s.DateTo = D(2024, 6, 30);
    // Sales may be negative, unlike the thresholds of a type.
    s.Amount = M("-500");
    EXPECT_TRUE(ValidateBonusSales(s).Valid);
    // The end stays in 2024, so the dates are still in order and the year limit is the one rule
    // broken.
    s.DateFrom = D(1999, 12, 31);
    const auto early = ValidateBonusSales(s);
    EXPECT_EQ(early.Message, QStringLiteral("Okres sprzedaży - lata 2000-2099."));
    EXPECT_EQ(early.Field, TPayrollField::pfDateFrom);
}

TEST(BonusModelTest, TypeTexts)
{
    TBonusType t = TBonusType::New(1);
    EXPECT_EQ(t.AbsenceText(), QStringLiteral("zmniejszana za nieobecność chorobową"));
    // A kind outside the default set switches the text from the sickness wording to a list. The
    // complete default set appears there as one group, while a part of it, as further below, is
    // named kind by kind.
    t.AbsenceKinds.Include(TAbsenceKind::akUnexcused);
    t.AbsenceMode = TBonusAbsenceMode::bamForfeit;
    t.ForfeitDays = 3;
    EXPECT_EQ(t.AbsenceText(), QStringLiteral("obniżana za nieobecności (choroba i zasiłki, nieusprawiedliwiona) - utrata premii od 3 dni"));
    // With one day the clause about the number of days disappears, because the first day already
    // costs the bonus.
    t.ForfeitDays = 1;
    t.AbsenceKinds = {};
    t.AbsenceKinds.Include(TAbsenceKind::akSickness);
    t.AbsenceKinds.Include(TAbsenceKind::akLeave);
    EXPECT_EQ(t.AbsenceText(), QStringLiteral("obniżana za nieobecności (choroba, urlop wypoczynkowy) - utrata premii"));

    // The steps are out of order here, yet the description starts with the one from 0. With no
    // absence kinds there is no absence clause, and a contribution is mentioned when it is
    // switched off.
    TBonusType sales = SalesType({{M("10000"), M("2.5")}, {M("0"), M("1")}});
    sales.SalesMode = TBonusSalesMode::bsmTiered;
    sales.MaxAmount = M("1000");
    sales.AbsenceKinds = {};
    sales.Zus = false;
    EXPECT_EQ(sales.Description(), QStringLiteral("regulaminowa, miesięczna, od sprzedaży: od 0,00 zł - 1%, od 10 000,00 zł - 2,5% "
                                                  "(schodkowo), najwyżej 1 000,00 zł, bez ZUS"));
    TBonusType percent = TBonusType::New(1);
    percent.Method = TBonusMethod::bmPercent;
    percent.Value = M("12.5");
    EXPECT_EQ(percent.ValueText(), QStringLiteral("12,5% wynagrodzenia zasadniczego"));

    TBonusGrant g;
    g.PayYear = 2024;
    g.PayMonth = 3;
    EXPECT_EQ(g.PaymentText(), QStringLiteral("do wypłaty - lista za marzec 2024"));
    // Once a list number is known it replaces the planned month in the text.
    g.PayrollNumber = QStringLiteral("LP/3/2024");
    g.Approved = true;
    EXPECT_EQ(g.PaymentText(), QStringLiteral("na liście LP/3/2024 (zatwierdzona)"));
}

TEST(BonusModelTest, PeriodTextsAndRanges)
{
    // The period kind matters when the dates fit it: April to June is a quarter for a quarterly
    // bonus but plain dates for a monthly one, and so is February to April even for a quarterly
    // one. A single whole month is named as such whatever the kind. A missing start gives an empty
    // text.
    const struct {
        TBonusPeriod Period;
        TDateTime From, To;
        const char* Text;
    } cases[] = {
        {TBonusPeriod::bnpQuarterly, D(2024, 4, 1), D(2024, 6, 30), "II kwartał 2024"},
        {TBonusPeriod::bnpQuarterly, D(2024, 10, 1), D(2024, 12, 31), "IV kwartał 2024"},
        {TBonusPeriod::bnpQuarterly, D(2024, 2, 1), D(2024, 4, 30), "01.02.2024 - 30.04.2024"},
        {TBonusPeriod::bnpMonthly, D(2024, 4, 1), D(2024, 6, 30), "01.04.2024 - 30.06.2024"},
        {TBonusPeriod::bnpAnnual, D(2024, 1, 1), D(2024, 12, 31), "rok 2024"},
        {TBonusPeriod::bnpAnnual, D(2024, 3, 1), D(2024, 3, 31), "marzec 2024"},
        {TBonusPeriod::bnpNone, D(2024, 3, 1), D(2024, 3, 31), "marzec 2024"},
        {TBonusPeriod::bnpMonthly, D(2024, 3, 2), D(2024, 3, 31), "02.03.2024 - 31.03.2024"},
        {TBonusPeriod::bnpMonthly, 0, D(2024, 3, 31), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BonusForPeriodText(c.Period, c.From, c.To), QString::fromUtf8(c.Text)) << c.Text;

    // Calendar months touched are counted, not elapsed time: November, December, January and
    // February make 4, though the first and last give one day each.
    EXPECT_EQ(MonthsInPeriod(D(2023, 11, 30), D(2024, 2, 1)), 4);
    // Reversed dates still give 1, so a caller that multiplies by the count never gets zero or a
    // negative amount from them.
    EXPECT_EQ(MonthsInPeriod(D(2024, 3, 1), D(2024, 2, 1)), 1);
    TDateTime first = 0, last = 0;
    BonusPeriodRange(TBonusPeriod::bnpQuarterly, 2024, 1, first, last);
    EXPECT_EQ(first, D(2024, 1, 1));
    EXPECT_EQ(last, D(2024, 3, 31));
    // A month number out of range falls back to January, not to the nearest month, December.
    BonusPeriodRange(TBonusPeriod::bnpMonthly, 2024, 13, first, last);
    EXPECT_EQ(last, D(2024, 1, 31));
    // For an annual bonus the number is ignored and the whole year is returned.
    BonusPeriodRange(TBonusPeriod::bnpAnnual, 2024, 3, first, last);
    EXPECT_EQ(first, D(2024, 1, 1));
    EXPECT_EQ(last, D(2024, 12, 31));
}

} // namespace bonustest
