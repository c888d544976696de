/*
 * Tests the CIT types and functions that need no database: codes, rates, settings, adjustments,
 * losses, limits, advances, provider context, provider registry and user rights. Values are filled
 * in by hand and compared with exact amounts and message texts, so changed wording or a changed
 * order of checks shows up. The validation tables start from good data and break one thing per
 * case. The rate source and the provider registry are process-wide, so the tests that install
 * something there also set a scope guard to clear it.
 */
#include "ledger/cit/uKrCit.h"
#include "platform/testing/MessageOf.h"
#include "platform/rtl/Format.h"
#include "CitTestSupport.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

// Reads amounts from text, so 1000.01 or 0.03 reach the tests exactly and not through a double.
Currency C(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Company 1 and year 2 with the defaults. The first case of the validation table relies on these
// passing unchanged.
TKrCitSettings ValidSettings()
{
    TKrCitSettings s;
    InitKrCitSettings(s, 1, 2);
    return s;
}

class TFixedRates : public IKrCitRateSource {
public:
    TKrCitRates Rates;
    // Keeps the date of the last request, so a test can see for which day the rates were asked.
    TDateTime AskedFor = 0;
    TKrCitRates RatesAt(TDateTime ADate) override
    {
        AskedFor = ADate;
        return Rates;
    }
};

// The registry tells providers apart by their code, so this one repeats the code as its name and
// supplies no adjustments.
class TNamedProvider : public IKrCitAdjustmentProvider {
public:
    explicit TNamedProvider(QString ACode) : FCode(std::move(ACode)) {}
    QString Code() const override { return FCode; }
    QString Name() const override { return FCode; }
    TKrCitAdjustmentOrigin Origin() const override { return kaoOther; }
    QString Description() const override { return {}; }
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext&) override { return {}; }

private:
    QString FCode;
};

} // namespace

TEST(KrCitCodes, DecodersKeepTheirOffsetsAndMessages)
{
    // The stored codes do not share one base. Advance states start at 0, so paid is 2 and 3 is
    // refused, while modes and origins start at 1 and refuse 0. Moving a base would misread rows
    // already saved.
    EXPECT_EQ(MessageOf<EKrCitError>([] { KrCitAdvanceStateFromDb(3); }), QStringLiteral("Nieznany kod stanu zaliczki: 3."));
    EXPECT_EQ(KrCitAdvanceStateFromDb(0), kasCalculated);
    EXPECT_EQ(KrCitAdvanceStateToDb(kasPaid), 2);
    EXPECT_EQ(MessageOf<EKrCitError>([] { KrCitAdvanceModeFromDb(0); }),
              QString::fromUtf8("Nieznany kod sposobu wpłacania zaliczek: 0."));
    EXPECT_EQ(KrCitAdvanceModeFromDb(3), kamSimplified);
    EXPECT_EQ(KrCitPeriodKindToDb(kpkQuarter), 2);
    EXPECT_EQ(MessageOf<EKrCitError>([] { KrCitPeriodKindFromDb(3); }),
              QStringLiteral("Nieznany kod rodzaju okresu zaliczki: 3."));
    EXPECT_EQ(MessageOf<EKrCitError>([] { KrCitAdjustmentKindFromDb(6); }),
              QStringLiteral("Nieznany kod rodzaju korekty CIT: 6."));
    EXPECT_EQ(KrCitAdjustmentOriginFromDb(9), kaoInterest);
    EXPECT_EQ(MessageOf<EKrCitError>([] { KrCitAdjustmentOriginFromDb(10); }),
              QStringLiteral("Nieznany kod pochodzenia korekty CIT: 10."));
    // a CIT error is a ledger error: the windows catch the one class
    EXPECT_EQ(MessageOf<EKrError>([] { KrCitAdjustmentOriginFromDb(0); }),
              QStringLiteral("Nieznany kod pochodzenia korekty CIT: 0."));
    EXPECT_EQ(KrCitAdvanceModeCaptions().size(), 3);
    EXPECT_EQ(KrCitAdjustmentKindCaptions().last(), QStringLiteral("Odliczenie od dochodu (darowizny, ulgi)"));
    // A deduction has no opposite and comes back as it is, which matters when a negative amount is
    // normalized.
    EXPECT_EQ(KrCitOppositeKind(kcaDeduction), kcaDeduction);
    EXPECT_EQ(KrCitOppositeKind(kcaCostIncrease), kcaCostDecrease);
}

TEST(KrCitRates, NormalizedAndChosenByCode)
{
    // Unusable percentages are replaced one by one: 0 becomes the default 19 and 150 the default
    // 9, while the valid 22 is kept.
    const TKrCitRates n = TKrCitRates::Create(0, 150, 22).Normalized();
    EXPECT_EQ(n.Standard, 19);
    EXPECT_EQ(n.Reduced, 9);
    EXPECT_EQ(n.Increased, 22);
    const TKrCitRates r = TKrCitRates::Default();
    EXPECT_FALSE(r.HasIncreased());
    EXPECT_EQ(r.OperatingRate(9), 9);
    // The reduced rate does not extend to capital gains, so code 9 gives 19 here. Code 22 gives 0
    // while no increased rate is in force, and the unknown code 15 falls back to 19 for operating
    // income.
    EXPECT_EQ(r.CapitalRate(9), 19);
    EXPECT_EQ(r.CapitalRate(22), 0);
    EXPECT_EQ(r.OperatingRate(15), 19);
}

TEST(KrCitRates, ComeFromTheInstalledSourceForTheYearsFirstDay)
{
    // Runs however the test is left, so the fixed rates cannot leak into tests that run later in
    // the same process.
    auto guard = qScopeGuard([] { ClearCitRateSource(); });
    TKrYear year;
    year.DateFrom = D(2025, 4, 1);
    year.DateTo = D(2026, 3, 31);
    EXPECT_EQ(KrCitRatesForYear(year).Standard, 19); // no source: the defaults
    auto source = std::make_shared<TFixedRates>();
    source->Rates = TKrCitRates::Create(19, 9, 25);
    SetCitRateSource(source);
    EXPECT_EQ(KrCitRatesForYear(year).Increased, 25);
    // The tax year runs into 2026, yet its first day alone is what the source is asked about.
    EXPECT_EQ(source->AskedFor, D(2025, 4, 1));
    source->Rates = TKrCitRates::Create(200, 9, 0);
    EXPECT_EQ(KrCitRatesAt(D(2025, 4, 1) + 0.75).Standard, 19); // an unusable value is replaced
    EXPECT_EQ(KrCitRatesAt(0).Increased, 0);
    ClearCitRateSource();
    EXPECT_EQ(KrCitRatesForYear(year).Increased, 0);
}

TEST(KrCitSettings, ValidationTextsInTheirOrder)
{
    const TKrCitRates plain = TKrCitRates::Default();
    const TKrCitRates increased = TKrCitRates::Create(19, 9, 22);
    // Rates shapes the result as much as Change does: code 15 gets a two-rate text under the plain
    // rates and a three-rate text once an increased rate exists. An empty Text means the settings
    // pass, and a null one means that only the opening of the message is checked.
    struct TCase {
        const char* Name;
        std::function<void(TKrCitSettings&)> Change;
        TKrCitRates Rates;
        const char* Text;
    };
    // Blanks in account numbers do not count: a lone space is no account at all, and 870 typed
    // with spaces still equals the debit account and is refused. Rate 9 without a limit fails, but
    // giving the limit is enough even for a taxpayer not marked as small.
    const std::vector<TCase> cases = {
        {"valid", [](TKrCitSettings&) {}, plain, ""},
        {"no company", [](TKrCitSettings& S) { S.CompanyId = 0; }, plain, "Nie wskazano firmy albo roku obrotowego."},
        {"unknown code, two rates", [](TKrCitSettings& S) { S.Rate = 15; }, plain,
         "Stawka CIT roku to 9% albo 19% - wybierz stawkę obniżoną albo podstawową."},
        {"unknown code, three rates", [](TKrCitSettings& S) { S.Rate = 15; }, increased,
         "Stawka CIT roku to 9%, 19% albo 22% - wybierz stawkę obniżoną, podstawową albo podwyższoną."},
        {"increased without the indicator", [](TKrCitSettings& S) { S.Rate = 22; }, plain,
         "Stawka podwyższona CIT (art. 19 ust. 1 pkt 6 ustawy o CIT) nie obowiązuje w roku podatkowym - brak "
         "wartości wskaźnika „CIT - stawka podwyższona” z pierwszego dnia roku. Wybierz stawkę podstawową albo obniżoną."},
        {"reduced without a limit", [](TKrCitSettings& S) { S.Rate = 9; }, plain,
         "Przy stawce 9% podaj limit przychodów - równowartość 2 000 000 euro w złotych (kurs NBP z pierwszego dnia "
         "roboczego roku podatkowego, w zaokrągleniu do 1000 zł)."},
        {"reduced, not small, with a limit", [](TKrCitSettings& S) { S.Rate = 9; S.RevenueLimit = C("8600000"); }, plain, ""},
        {"negative limit", [](TKrCitSettings& S) { S.RevenueLimit = C("-1"); }, plain, "Limit przychodów nie może być ujemny."},
        {"quarterly, not small", [](TKrCitSettings& S) { S.AdvanceMode = kamQuarterly; }, plain,
         "Zaliczki kwartalne wpłaca tylko mały podatnik albo podatnik w pierwszym roku działalności (art. 25 ust. 1b "
         "ustawy o CIT)."},
        {"simplified without amount", [](TKrCitSettings& S) { S.AdvanceMode = kamSimplified; }, plain,
         "Podaj miesięczną kwotę zaliczki uproszczonej."},
        {"negative simplified amount", [](TKrCitSettings& S) { S.SimplifiedAmount = C("-5"); }, plain,
         "Kwota zaliczki uproszczonej nie może być ujemna."},
        {"posting without account", [](TKrCitSettings& S) { S.PostAdvance = true; S.TaxLiabilityAccount = QStringLiteral(" "); },
         plain, "Podaj konta dekretu zaliczki (Wn podatek dochodowy, Ma rozrachunek z urzędem skarbowym)."},
        {"posting to a bad account", [](TKrCitSettings& S) { S.PostAdvance = true; S.TaxLiabilityAccount = QStringLiteral("220--1"); },
         plain, nullptr},
        {"posting to one account twice", [](TKrCitSettings& S) { S.PostAdvance = true; S.TaxLiabilityAccount = QStringLiteral(" 8 70"); },
         plain, "Konta Wn i Ma dekretu zaliczki muszą być różne."},
    };
    for (const TCase& c : cases) {
        // Each case gets fresh settings; a change carried over could trip an earlier check and
        // hide the one being tested.
        TKrCitSettings s = ValidSettings();
        c.Change(s);
        const QString text = s.Validate(c.Rates);
        // The opening is 24 characters long, so a size above 24 proves that a reason follows it.
        if (c.Text)
            EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Name;
        else
            EXPECT_TRUE(text.startsWith(QStringLiteral("Konto dekretu zaliczki: ")) && text.size() > 24) << c.Name << " " << text.toStdString();
    }
}

TEST(KrCitAdjustments, NormalizeEffectAndValidation)
{
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, 1, 2, 3);
    // Direction belongs to the kind and not to the sign: -100 becomes a cost decrease of 100,
    // which raises income by 100.
    a.Amount = C("-100");
    a.Normalize();
    EXPECT_EQ(a.Kind, kcaCostDecrease);
    EXPECT_EQ(a.Amount, C("100"));
    EXPECT_EQ(a.IncomeEffect(), C("100"));
    TKrCitAdjustment d = a;
    d.Kind = kcaDeduction;
    // A deduction cannot be reversed, so a negative one drops to zero, an amount that Validate()
    // then refuses.
    d.Amount = C("-7");
    d.Normalize();
    EXPECT_EQ(d.Amount, Currency());

    struct TCase {
        std::function<void(TKrCitAdjustment&)> Change;
        const char* Text;
    };
    // Description length is measured after trimming: 500 characters between two spaces pass, while
    // 501 are refused.
    const std::vector<TCase> cases = {
        {[](TKrCitAdjustment& A) { A.YearId = 0; }, "Nie wskazano firmy albo roku obrotowego."},
        {[](TKrCitAdjustment& A) { A.PeriodNumber = 24; }, "Wskaż miesiąc roku obrotowego korekty."},
        {[](TKrCitAdjustment& A) { A.Amount = Currency(); }, "Kwota korekty musi być większa od zera (kierunek wynika z rodzaju korekty)."},
        {[](TKrCitAdjustment& A) { A.IncomeSource = kisNone; }, "Wskaż źródło przychodów korekty."},
        {[](TKrCitAdjustment& A) { A.Description = QStringLiteral("  "); }, "Podaj opis korekty (podstawa, dokument)."},
        {[](TKrCitAdjustment& A) { A.Description = QString(501, u'x'); }, "Opis korekty może mieć najwyżej 500 znaków."},
        {[](TKrCitAdjustment& A) { A.Description = QStringLiteral(" ") + QString(500, u'x') + QStringLiteral(" "); }, ""},
    };
    for (const TCase& c : cases) {
        TKrCitAdjustment x = a;
        // Set before Change, so that the cases about the description can overwrite it.
        x.Description = QStringLiteral("Faktura 1/2025");
        c.Change(x);
        EXPECT_EQ(x.Validate(), QString::fromUtf8(c.Text));
    }
    TKrCitAdjustments list{a, d};
    list[1].Amount = C("30");
    list[1].Id = 8;
    // A cost decrease of 100 less a deduction of 30 gives 70. The sum by kind below carries no
    // sign, so the deduction counts there as 30.
    EXPECT_EQ(KrCitAdjustmentsIncomeEffect(list), C("70"));
    EXPECT_EQ(KrCitAdjustmentsSum(list, kcaDeduction), C("30"));
    EXPECT_EQ(IndexOfKrCitAdjustment(list, 8), 1);
    EXPECT_EQ(IndexOfKrCitAdjustment(list, 9), -1);
}

TEST(KrCitLosses, YearLimitsUseAndValidation)
{
    struct TCase {
        const char* Amount;
        const char* Deducted;
        bool OneTimeUsed;
        const char* Limit;
    };
    // The limit is the larger of half and the one-time 5 000 000, the latter only while that
    // option is unused, and then no more than what remains. For 3 000 000 with 2 000 000 already
    // deducted the last cap decides and leaves 1 000 000.
    const TCase cases[] = {
        {"12000000", "0", false, "6000000"},  // half is more than the one-time limit
        {"3000000", "0", false, "3000000"},   // the one-time option takes it whole
        {"3000000", "0", true, "1500000"},    // option used: half
        {"1000.01", "0", true, "500.01"},     // exact: a double would give 500.00
        {"0.03", "0", true, "0.02"},          // half of 3 grosze, halves away from zero
        {"3000000", "2000000", false, "1000000"}, // never more than what remains
        {"8000000", "0", false, "5000000"},   // the one-time limit beats half
    };
    for (const TCase& c : cases) {
        TKrCitLoss l;
        InitKrCitLoss(l, 1);
        l.LossYear = 2019;
        l.Amount = C(c.Amount);
        l.Deducted = C(c.Deducted);
        l.OneTimeUsed = c.OneTimeUsed;
        EXPECT_EQ(l.YearLimit(), C(c.Limit)) << c.Amount << " " << c.Deducted;
    }
    TKrCitLoss l;
    InitKrCitLoss(l, 1);
    l.LossYear = 2019;
    // A loss of 2019 is usable in the five years after it, 2020 to 2024, and not in its own year.
    EXPECT_FALSE(l.UsableIn(2019));
    EXPECT_TRUE(l.UsableIn(2020));
    EXPECT_TRUE(l.UsableIn(2024));
    EXPECT_FALSE(l.UsableIn(2025));
    l.Amount = C("100");
    // Deducting more than was lost leaves a remainder of zero rather than -50, but validation
    // still refuses the entry. Equal amounts pass.
    l.Deducted = C("150");
    EXPECT_EQ(l.Remaining(), Currency());
    EXPECT_EQ(l.Validate(), QStringLiteral("Kwota odliczona musi być od 0 do kwoty straty."));
    l.Deducted = C("100");
    EXPECT_EQ(l.Validate(), QString());
    l.LossYear = 1989;
    EXPECT_EQ(l.Validate(), QStringLiteral("Podaj rok podatkowy straty."));
    // The year has to be valid again, because Validate() returns one message and the bad year
    // would come before the missing source.
    l.LossYear = 2020;
    l.IncomeSource = kisNone;
    EXPECT_EQ(l.Validate(), QString::fromUtf8("Wskaż źródło przychodów straty."));
    l.IncomeSource = kisCapitalGains;
    l.Description = QString(501, u'y');
    EXPECT_EQ(l.Validate(), QString::fromUtf8("Opis straty może mieć najwyżej 500 znaków."));
    TKrCitLossUses uses{{l, C("1.5")}, {l, C("2")}};
    EXPECT_EQ(KrCitLossUsesTotal(uses), C("3.5"));
}

TEST(KrCitLimits, MonthsLimitsAndRateShift)
{
    struct TMonths {
        TDateTime From, To;
        int Months;
    };
    // Whole months are counted from the starting day: 15 March 2025 to 15 December 2026 makes 21,
    // and the days left in December add nothing. The result is at least 1, even for ten days or
    // for dates in reverse order.
    const TMonths months[] = {
        {D(2025, 1, 1), D(2025, 12, 31), 12},
        {D(2025, 3, 15), D(2026, 12, 31), 21},
        {D(2025, 1, 15), D(2025, 2, 14), 1},
        {D(2025, 7, 1), D(2025, 12, 31), 6},
        {D(2025, 5, 1), D(2025, 4, 1), 1},
        {D(2025, 2, 10), D(2025, 2, 20), 1},
    };
    for (const TMonths& m : months)
        EXPECT_EQ(KrCitTaxYearMonths(m.From, m.To), m.Months) << FormatDateTime(QStringLiteral("yyyy-mm-dd"), m.From).toStdString();

    // The limit is 50 000 000 euro times the rate, scaled by months over 12. Zero months are taken
    // as a full year, so the third call equals the first.
    EXPECT_EQ(KrCitIncreasedRateLimit(4.3, 12), C("215000000"));
    EXPECT_EQ(KrCitIncreasedRateLimit(4.3, 6), C("107500000"));
    EXPECT_EQ(KrCitIncreasedRateLimit(4.3, 0), C("215000000"));
    EXPECT_EQ(KrCitIncreasedRateLimit(4.27731, 7), C("124754583")); // 4.2773 x 50 mln = 213 865 000; x 7/12
    // The small taxpayer limit is 2 000 000 euro times the rate, rounded to whole thousands of
    // złoty.
    EXPECT_EQ(KrCitSmallTaxpayerLimit(4.3), C("8600000"));
    // 4.2725 x 2 000 = 8 545 exactly in thousands: 8 545 000; 4.27725 is taken as 4.2773
    EXPECT_EQ(KrCitSmallTaxpayerLimit(4.2725), C("8545000"));
    // 4.2773 x 2 000 = 8 554.6 thousand, which rounds to 8 555 000.
    EXPECT_EQ(KrCitSmallTaxpayerLimit(4.27725), C("8555000"));
    // the rate to four decimals first: 4.25025 is 4.2503, so 8 500.6 thousand, not 8 500.5
    EXPECT_EQ(KrCitSmallTaxpayerLimit(4.25025), C("8501000"));
    EXPECT_EQ(KrCitSmallTaxpayerLimit(4.00025), C("8001000"));

    // Going from the standard to the increased rate is 1 and the way back is -1. Leaving the
    // reduced rate is no such shift and gives 0.
    EXPECT_EQ(KrCitRateShift(19, 22), 1);
    EXPECT_EQ(KrCitRateShift(22, 19), -1);
    EXPECT_EQ(KrCitRateShift(9, 22), 0);
    EXPECT_EQ(KrCitSimplifiedAmountForRate(C("1000.01"), 19, 22), C("1158.01")); // 1 158.011 58
    EXPECT_EQ(KrCitSimplifiedAmountForRate(C("0.75"), 22, 19), C("0.65"));       // 0.648
    EXPECT_EQ(KrCitSimplifiedAmountForRate(C("123.45"), 19, 19), C("123.45"));
    EXPECT_EQ(RoundToZloty(C("2.5")), C("3"));
    // Halves go away from zero on the negative side too, so this is -3 and not -2.
    EXPECT_EQ(RoundToZloty(C("-2.5")), C("-3"));
    EXPECT_EQ(RoundToZloty(C("2.4999")), C("2"));

    // A euro rate of 0 means that no limit can be worked out. Exceeded() is then false as well, so
    // a caller must look at Known before reading that as being under the limit.
    const TKrCitIncreasedLimit unknown = TKrCitIncreasedLimit::Create(C("1"), 0, 0, D(2025, 1, 1), D(2025, 12, 31));
    EXPECT_FALSE(unknown.Known);
    EXPECT_EQ(unknown.Months, 12);
    EXPECT_FALSE(unknown.Exceeded());
    // The half day is cut from the rate date. Six months at 4.3 give 107 500 000, and one złoty
    // above that already counts as exceeded.
    const TKrCitIncreasedLimit known =
        TKrCitIncreasedLimit::Create(C("107500001"), 4.3, D(2024, 12, 31) + 0.5, D(2025, 7, 1), D(2025, 12, 31));
    EXPECT_TRUE(known.Known);
    EXPECT_EQ(known.RateDate, D(2024, 12, 31));
    EXPECT_EQ(known.Limit, C("107500000"));
    EXPECT_TRUE(known.Exceeded());
}

TEST(KrCitAdvances, PeriodCaptionsAndTotals)
{
    TKrCitAdvance a;
    a.PeriodNumber = 4;
    // Without dates the caption falls back to the bare period number.
    EXPECT_EQ(a.PeriodCaption(), QStringLiteral("4"));
    a.DateFrom = D(2025, 3, 1);
    a.DateTo = D(2025, 3, 31);
    EXPECT_EQ(a.PeriodCaption(), QStringLiteral("03/2025"));
    a.PeriodKind = kpkQuarter;
    // February to April matches no calendar quarter, so the caption lists the months. April to
    // June below does match one and gets its Roman numeral.
    a.DateFrom = D(2025, 2, 1);
    a.DateTo = D(2025, 4, 30);
    EXPECT_EQ(a.PeriodCaption(), QStringLiteral("02-04/2025"));
    a.DateFrom = D(2025, 4, 1);
    a.DateTo = D(2025, 6, 30);
    EXPECT_EQ(a.PeriodCaption(), QString::fromUtf8("II kwartał 2025"));
    a.DateFrom = D(2025, 10, 1);
    a.DateTo = D(2025, 12, 31);
    EXPECT_EQ(a.PeriodCaption(), QString::fromUtf8("IV kwartał 2025"));

    // Totals join both income sources with their adjustments: revenue is 100 - 10 + 5 = 95 and
    // costs are 40 + 2 = 42.
    a.RevenueOperating = C("100");
    a.AdjRevenueOperating = C("-10");
    a.RevenueCapital = C("5");
    a.CostsOperating = C("40");
    a.AdjCostsCapital = C("2");
    EXPECT_EQ(a.RevenueTotal(), C("95"));
    EXPECT_EQ(a.CostsTotal(), C("42"));
    EXPECT_FALSE(a.IsSaved());
    a.Id = 3;
    a.State = kasPaid;
    EXPECT_TRUE(a.IsSaved());
    TKrCitAdvances list{a};
    // The lookup goes by period number, which is 4, and not by the Id, which is 3.
    EXPECT_EQ(IndexOfKrCitAdvance(list, 4), 0);
}

TEST(KrCitProviderContext, PeriodsOfAShiftedYear)
{
    TKrYear year;
    year.CompanyId = 7;
    year.DateFrom = D(2025, 4, 1);
    year.DateTo = D(2026, 3, 31);
    // In a year starting in April the eleventh month is February 2026, so the period ends on the
    // 28th. The range still opens on the first day of the year, and times of day are dropped.
    const TKrCitProviderContext c = TKrCitProviderContext::Create(year, 11, true, D(2026, 3, 3) + 0.4);
    EXPECT_EQ(c.CompanyId, 7);
    EXPECT_EQ(c.DateTo, D(2026, 2, 28));
    EXPECT_EQ(c.Today, D(2026, 3, 3));
    EXPECT_EQ(c.DateFrom(), D(2025, 4, 1));
    EXPECT_TRUE(c.Contains(D(2026, 2, 28) + 0.9));
    EXPECT_FALSE(c.Contains(D(2026, 3, 1)));
    // Dates outside the range are pulled to its ends. January 2025 lies before the year and gives
    // 1, while March 2026 would be month 12 but stops at 11.
    EXPECT_EQ(c.PeriodOf(D(2025, 1, 5)), 1);
    EXPECT_EQ(c.PeriodOf(D(2026, 1, 15)), 10);
    EXPECT_EQ(c.PeriodOf(D(2026, 3, 15)), 11);
}

TEST(KrCitProviders, RegistryReplacesByCodeWithoutCase)
{
    auto guard = qScopeGuard([] { ClearCitAdjustmentProviders(); });
    ClearCitAdjustmentProviders();
    // Registering null must change nothing; the count of 2 below would show an empty entry.
    RegisterCitAdjustmentProvider(nullptr);
    auto first = std::make_shared<TNamedProvider>(QStringLiteral("PLACE"));
    auto other = std::make_shared<TNamedProvider>(QStringLiteral("RMK"));
    auto again = std::make_shared<TNamedProvider>(QStringLiteral("place"));
    RegisterCitAdjustmentProvider(first);
    RegisterCitAdjustmentProvider(other);
    // Its code differs from the first one only in case, so it replaces that provider. The newcomer
    // goes to the end, which moves RMK to index 0.
    RegisterCitAdjustmentProvider(again);
    TKrCitAdjustmentProviders list = CitAdjustmentProviders();
    // Stops the test on a wrong size, as the indexing below would otherwise read past the end.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], other);
    EXPECT_EQ(list[1], again);
    list.clear(); // a copy: the registry keeps its own
    EXPECT_EQ(CitAdjustmentProviders().size(), 2u);
    UnregisterCitAdjustmentProvider(QStringLiteral("Rmk"));
    ASSERT_EQ(CitAdjustmentProviders().size(), 1u);

    const TKrCitProviderSettings settings{{QStringLiteral("RMK"), false}};
    EXPECT_FALSE(CitProviderEnabled(settings, QStringLiteral("rmk")));
    // A provider with no entry in the settings counts as enabled; switching one off takes an
    // explicit false.
    EXPECT_TRUE(CitProviderEnabled(settings, QStringLiteral("PLACE")));
    EXPECT_EQ(IndexOfCitProviderSetting(settings, QStringLiteral("Rmk")), 0);
}

TEST(KrCitAccess, RightsOfTheUsersCitFunction)
{
    TUser u;
    u.Login = QStringLiteral("ania");
    u.FullName = QStringLiteral("Anna Kowalska");
    // View and edit are granted without add or delete, so each right has to be read separately and
    // not derived from another.
    u.Permissions.append(TFunctionPermission{QStringLiteral("KR_CIT"), {upView, upEdit}});
    const TKrCitAccess a = TKrCitAccess::Create(u);
    EXPECT_EQ(a.UserName, u.DisplayName());
    EXPECT_TRUE(a.CanEdit());
    EXPECT_FALSE(a.CanAdd());
    EXPECT_FALSE(a.CanDelete());
}
