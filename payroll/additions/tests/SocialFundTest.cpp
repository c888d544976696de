// The fund's computations worked out by hand: write-offs, full-time equivalents, the summary, the reminder,
// thresholds and the validations.

#include "payroll/additions/uSocialFund.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Amounts are written as decimal text with a dot, so a test value such as 2943.23 never passes
// through a floating-point literal.
Currency M(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Gives the same figure for whatever year is asked, so a test sets the provider's answer through
// the constructor alone. A zero value plays the provider that has no figure.
class FixedBase : public ISocialFundBaseWageProvider {
public:
    explicit FixedBase(Currency AValue) : Value(AValue) {}
    Currency SocialFundBaseWage(int) override { return Value; }
    Currency Value;
};

// The entry belongs to company 1 and fund year 2026 whatever ADate says, which lets a test place
// the date outside the fund's year on purpose.
TSocialFundEntry Entry(TSocialFundEntryKind AKind, TDateTime ADate, const char* AAmount)
{
    TSocialFundEntry e = NewSocialFundEntry(1, 2026, AKind);
    e.EntryDate = ADate;
    e.Amount = M(AAmount);
    return e;
}

// An income limit of "0" makes the threshold without an upper limit, not one that ends at zero
// income.
TSocialBenefitThreshold Threshold(const char* AIncomeTo, const char* AAmount)
{
    return {M(AIncomeTo), M(AAmount)};
}

// 12,50 jobs at 2 943,23: basic 36 790,38, first installment 27 592,79.
TSocialFundSummary Configured2026(const TSocialFundEntries& AEntries = {})
{
    // The write-off per employee is derived here from the base wage: 7848.60 x 37.5 % gives
    // 2943.23.
    TSocialFundYear fund = NewSocialFundYear(1, 2026, M("7848.60"));
    fund.Employees = M("12.50");
    // The flag marks the year as saved, so the 12.50 jobs entered in the fund are used and the two
    // computed figures of 3 are not. With 3 jobs the basic write-off would be 8829.69 and the
    // amounts expected by the tests would not match.
    return BuildSocialFundSummary(fund, true, M("3"), M("3"), AEntries, Currency());
}

} // namespace

TEST(SocialFundModel, WriteOffFromTheBaseWage)
{
    struct Case {
        const char* Name;
        int Year;
        // Three situations are told apart: nullopt means no provider at all, a zero means a
        // provider without a figure, and another value is the provider's own base.
        std::optional<Currency> Provider;
        Currency Base, WriteOff;
    } cases[] = {
        {"2026 built in: 7 848,60 x 37,5 % = 2 943,225 -> 2 943,23", 2026, std::nullopt, M("7848.60"), M("2943.23")},
        {"provider 8 000,00 wins", 2026, M("8000"), M("8000"), M("3000")},
        {"provider 0 falls back to the built-in value", 2026, Currency(), M("7848.60"), M("2943.23")},
        {"a year without any figure", 2025, std::nullopt, Currency(), Currency()},
        {"provider value rounded to grosze", 2027, M("5000.005"), M("5000.01"), M("1875.00")},
    };
    for (const Case& c : cases) {
        FixedBase provider(c.Provider.value_or(Currency()));
        // The provider object exists in each round, but its address is passed only when the case
        // has a value; otherwise the null pointer leads to the built-in figure or, for 2025, to
        // zero.
        const Currency base = ResolveSocialFundBaseWage(c.Year, c.Provider ? &provider : nullptr);
        EXPECT_EQ(base, c.Base) << c.Name;
        // The write-off is computed from the base already rounded: 5000.005 becomes 5000.01, and
        // 37.5 % of it is 1875.00375, so 1875.00.
        const TSocialFundYear fund = NewSocialFundYear(5, c.Year, base);
        EXPECT_EQ(fund.WriteOffPerEmployee, c.WriteOff) << c.Name;
        // A new year starts as creating the fund even when its base wage is zero; the missing
        // figure is caught by the validation below.
        EXPECT_TRUE(fund.CreatesFund) << c.Name;
    }
    EXPECT_EQ(BuiltInSocialFundBaseWage(2026), M("7848.60"));
    // The validation returns a result and does not throw, so the lambda turns a failed one into an
    // exception whose message can be compared.
    EXPECT_EQ(MessageOf<EPayrollError>([] {
                  const TPayrollValidationResult v = ValidateSocialFundYear(NewSocialFundYear(1, 2025, Currency()));
                  if (!v.Valid)
                      throw EPayrollError(v.Message);
              }),
              u"Podaj odpis podstawowy na pełny etat (37,5% przeciętnego wynagrodzenia - art. 5 ust. 2 ustawy o ZFŚS)."_s);
}

// A period holds its first day, its last day and the job as a fraction. The last day is included,
// and a last day of 0 means the period has no end. The year's average is rounded to four places
// and then to two.
TEST(SocialFundModel, FullTimeEquivalentsAreDayWeightedAndExact)
{
    const TDateTime jan1 = EncodeDate(2026, 1, 1);
    // The day before this one, jul1 - 1, closes the half-time period on 30 June, so the two
    // periods meet without a gap or a shared day.
    const TDateTime jul1 = EncodeDate(2026, 7, 1);
    struct Case {
        const char* Name;
        TSocialFundFtePeriods Periods;
        Currency OnJanuary, Year;
    } cases[] = {
        {"half time changed to full time from 1 July: (6 x 0,5 + 6 x 1) / 12", {SocialFundFtePeriod(jan1, jul1 - 1, 1, 2), SocialFundFtePeriod(jul1, 0, 1, 1)},
         M("0.50"), M("0.75")},
        {"full time from 1 July counts 0,50", {SocialFundFtePeriod(jul1, 0, 1, 1)}, Currency(), M("0.50")},
        {"half time all year", {SocialFundFtePeriod(EncodeDate(2020, 3, 1), 0, 1, 2)}, M("0.50"), M("0.50")},
        {"ended before the year", {SocialFundFtePeriod(EncodeDate(2024, 1, 1), EncodeDate(2025, 12, 31), 1, 1)}, Currency(), Currency()},
        // 16 January to 31 January: 16/31 of a month, /12 = 0.0430107... -> 0.0430 -> 0.04
        {"part of one month", {SocialFundFtePeriod(EncodeDate(2026, 1, 16), EncodeDate(2026, 1, 31), 1, 1)}, Currency(), M("0.04")},
        // Quarter time for six months: 6 x 0,25 / 12 = 0,125 exactly -> 0.1250 -> 0.13, halves away from zero.
        {"an exact half of a grosz rounds away from zero", {SocialFundFtePeriod(jan1, EncodeDate(2026, 6, 30), 1, 4)}, M("0.25"), M("0.13")},
    };
    for (const Case& c : cases) {
        // The state on 1 January is checked apart from the year's average, because a job that
        // starts in July counts 0 on that day and still gives 0.50 for the year.
        EXPECT_EQ(FteOnDayRounded(c.Periods, jan1), c.OnJanuary) << c.Name;
        EXPECT_EQ(AverageFteInYear(c.Periods, 2026), c.Year) << c.Name;
    }
    // February 2026 has 28 days and the 15th itself counts, which leaves 14 days of full time. The
    // monthly figure is an unrounded double, hence the floating-point comparison.
    EXPECT_DOUBLE_EQ(AverageFteInMonth({SocialFundFtePeriod(EncodeDate(2026, 2, 15), 0, 1, 1)}, 2026, 2), 14.0 / 28.0);
    // Periods that cover the same day are added up: 1/2 + 3/4 = 1.25. The second one begins and
    // ends on 1 January and still counts on that day.
    EXPECT_DOUBLE_EQ(FteOnDay({SocialFundFtePeriod(jan1, 0, 1, 2), SocialFundFtePeriod(jan1, jan1, 3, 4)}, jan1), 1.25);
}

TEST(SocialFundModel, SummaryAndBalance)
{
    // Only the two transfers may enter the transferred sums; the income of 50 and the expense of
    // 30 are there to show that they stay out.
    const TSocialFundSummary s = Configured2026({Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 31), "1000"),
                                                 Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 6, 1), "200"),
                                                 Entry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 3, 1), "50"),
                                                 Entry(TSocialFundEntryKind::sfeExpense, EncodeDate(2026, 4, 1), "30")});
    EXPECT_EQ(s.BasicWriteOff, M("36790.38"));   // 12,50 x 2 943,23 = 36 790,375
    // The installment is taken from the rounded write-off: 75 % of 36790.38 is 27592.785, so
    // 27592.79. From the unrounded 36790.375 it would be 27592.78.
    EXPECT_EQ(s.FirstInstallment, M("27592.79")); // 75 % = 27 592,785
    EXPECT_EQ(s.Transferred, M("1200"));
    EXPECT_EQ(s.TransferredByMay, M("1000")); // 31 May counts, 1 June does not
    // What remains is the whole write-off less the transfers of the year, also those after May:
    // 36790.38 - 1200.
    EXPECT_EQ(s.RemainingToTransfer(), M("35590.38"));

    // A year not saved: no write-off, but the money is still summed.
    TSocialFundYear fund = NewSocialFundYear(1, 2026, M("7848.60"));
    fund.OpeningBalance = M("100");
    const TSocialFundSummary unsaved =
        BuildSocialFundSummary(fund, false, M("2.00"), M("2.00"), {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 2, 1), "500")}, M("120"));
    // The fund was built with CreatesFund set, yet the summary of an unsaved year reports false,
    // and the write-off and installment fall to zero with it.
    EXPECT_FALSE(unsaved.CreatesFund);
    EXPECT_EQ(unsaved.BasicWriteOff, Currency());
    EXPECT_EQ(unsaved.FirstInstallment, Currency());
    // With no saved year the number of jobs comes from the figures passed in, not from the fund's
    // own Employees.
    EXPECT_EQ(unsaved.Employees, M("2.00"));
    EXPECT_EQ(unsaved.Balance(), M("480")); // 100 + 500 - 120
    // Without a write-off there is nothing to remind of, even on the last day of the May term.
    EXPECT_EQ(SocialFundTransferReminderText(unsaved, EncodeDate(2026, 5, 31)), QString());
}

// The text depends on the day: nothing until the end of April, a request in May, an overdue notice
// from 1 June while the installment is short, then the September term for the rest, and an overdue
// notice in October. A missing installment is reported before the remainder, as the case of 1 June
// with no transfers shows.
TEST(SocialFundModel, TransferReminderByDay)
{
    // The dates go through the same formatting function as the application's texts, so the
    // expected messages do not fix a date format of their own.
    const QString may = DateToText(EncodeDate(2026, 5, 31));
    const QString september = DateToText(EncodeDate(2026, 9, 30));
    struct Case {
        const char* Name;
        TSocialFundEntries Entries;
        TDateTime Today;
        QString Text;
    } cases[] = {
        {"before May", {}, EncodeDate(2026, 4, 30), {}},
        {"31 May with nothing transferred", {}, EncodeDate(2026, 5, 31),
         u"ZFŚS 2026: do "_s + may + u" wpłać na rachunek funduszu co najmniej 75% odpisu podstawowego (27 592,79 zł) - wpłacono 0,00 zł."_s},
        {"May with the installment transferred", {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 31), "27592.79")},
         EncodeDate(2026, 5, 20), {}},
        {"1 June with nothing transferred", {}, EncodeDate(2026, 6, 1),
         u"ZFŚS 2026: zaległa I rata odpisu - do "_s + may + u" należało wpłacić 27 592,79 zł, wpłacono 0,00 zł."_s},
        {"a transfer of 1 June does not count by May", {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 6, 1), "27592.79")},
         EncodeDate(2026, 5, 31),
         u"ZFŚS 2026: do "_s + may + u" wpłać na rachunek funduszu co najmniej 75% odpisu podstawowego (27 592,79 zł) - wpłacono 0,00 zł."_s},
        {"June with the installment paid", {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 10), "30000")}, EncodeDate(2026, 6, 1),
         u"ZFŚS 2026: do "_s + september + u" wpłać pozostały odpis z zwiększeniami - 6 790,38 zł."_s},
        {"October with a remainder", {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 10), "30000")}, EncodeDate(2026, 10, 1),
         u"ZFŚS 2026: zaległa wpłata odpisu (termin "_s + september + u") - 6 790,38 zł."_s},
        {"everything transferred", {Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 10), "36790.38")}, EncodeDate(2026, 10, 1), {}},
        {"another year", {}, EncodeDate(2027, 6, 1), {}},
    };
    // The summary is built anew from the case's entries. After a transfer of 30000 the remainder
    // is 36790.38 - 30000 = 6790.38, the amount named in the June and October texts.
    for (const Case& c : cases)
        EXPECT_EQ(SocialFundTransferReminderText(Configured2026(c.Entries), c.Today), c.Text) << c.Name;
}

TEST(SocialFundModel, ThresholdsSortTextAndSuggestedAmounts)
{
    TSocialBenefitType type = NewSocialBenefitType(1);
    // The thresholds are out of order on purpose, with the open one first, so that both the
    // sorting and the functions given the unsorted list are tested.
    type.Thresholds = {Threshold("0", "300"), Threshold("2000", "500"), Threshold("1000", "800")};
    const TSocialBenefitThresholds sorted = SortedThresholds(type.Thresholds);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].IncomeTo, M("1000"));
    EXPECT_EQ(sorted[1].IncomeTo, M("2000"));
    // The open threshold goes last although its limit is stored as zero; a plain sort by number
    // would put it first and let it catch incomes meant for the others.
    EXPECT_EQ(sorted[2].IncomeTo, Currency());
    // The unsorted list is passed here, so the text puts the thresholds in order by itself and the
    // caller need not sort them.
    EXPECT_EQ(ThresholdsText(type.Thresholds), u"do 1 000,00 zł - 800,00 zł; do 2 000,00 zł - 500,00 zł; powyżej - 300,00 zł"_s);
    // A single open threshold reads as having no threshold at all, since there is no lower limit
    // that it could lie above.
    EXPECT_EQ(ThresholdsText({Threshold("0", "300")}), u"bez progu - 300,00 zł"_s);
    EXPECT_EQ(ThresholdsText({}), QString());

    struct Case {
        const char* Name;
        TSocialBenefitThresholds Thresholds;
        // The rule matters only for a person without a statement; the cases with a statement are
        // decided by income. A limit belongs to its own threshold: 1000 gives 800, and 1000.01
        // already gives 500.
        TSocialNoStatementRule Rule;
        bool HasStatement;
        const char* Income;
        Currency Amount;
        QString Reason;
    } cases[] = {
        {"income equal to a limit", type.Thresholds, TSocialNoStatementRule::snsLowestAmount, true, "1000", M("800"),
         u"dochód na osobę 1 000,00 zł - próg do 1 000,00 zł"_s},
        {"a grosz above the limit", type.Thresholds, TSocialNoStatementRule::snsLowestAmount, true, "1000.01", M("500"),
         u"dochód na osobę 1 000,01 zł - próg do 2 000,00 zł"_s},
        {"open threshold", type.Thresholds, TSocialNoStatementRule::snsLowestAmount, true, "5000", M("300"),
         u"dochód na osobę 5 000,00 zł - próg bez górnej granicy"_s},
        {"above every limit", {Threshold("1000", "800")}, TSocialNoStatementRule::snsLowestAmount, true, "5000", Currency(),
         u"dochód na osobę 5 000,00 zł powyżej progów regulaminu - bez prawa do świadczenia"_s},
        {"no statement, lowest", type.Thresholds, TSocialNoStatementRule::snsLowestAmount, false, "0", M("300"),
         u"brak oświadczenia o dochodach - najniższa kwota z progów"_s},
        {"no statement, no right", type.Thresholds, TSocialNoStatementRule::snsNoRight, false, "0", Currency(),
         u"brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)"_s},
        {"no thresholds", {}, TSocialNoStatementRule::snsLowestAmount, true, "10", Currency(),
         u"rodzaj świadczenia bez progów - kwota wpisywana przy przyznaniu"_s},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so the shared type keeps its three thresholds for the
        // rest.
        TSocialBenefitType t = type;
        t.Thresholds = c.Thresholds;
        t.NoStatement = c.Rule;
        QString reason;
        // The call returns the amount and fills in the reason, so it has to come before the reason
        // is compared. A zero amount has several meanings, and the reason tells them apart.
        EXPECT_EQ(SuggestedBenefitAmount(t, c.HasStatement, M(c.Income), reason), c.Amount) << c.Name;
        EXPECT_EQ(reason, c.Reason) << c.Name;
    }
}

// The objects are changed step by step and keep their earlier values, so the order of the
// statements matters: each step must leave just the tested rule to be reported.
TEST(SocialFundModel, ValidationsReturnTheFirstFailingRule)
{
    // A valid result gives an empty text, so an expected message cannot match when the validation
    // lets the object through.
    const auto message = [](const TPayrollValidationResult& v) { return v.Valid ? QString() : v.Message; };
    TSocialBenefitType type = NewSocialBenefitType(1);
    type.Name = u" Bony "_s;
    type.Thresholds = {Threshold("0", "1"), Threshold("0", "2")};
    EXPECT_EQ(message(ValidateSocialBenefitType(type)), u"Próg bez górnej granicy dochodu może być tylko jeden."_s);
    // Limits are compared after rounding to two places: 1000.004 becomes 1000.00 and so repeats
    // the second limit.
    type.Thresholds = {Threshold("1000.004", "1"), Threshold("1000", "2")};
    EXPECT_EQ(message(ValidateSocialBenefitType(type)), u"Próg dochodu 1 000,00 zł występuje dwa razy."_s);
    type.Thresholds = {Threshold("1000", "-1")};
    EXPECT_EQ(message(ValidateSocialBenefitType(type)), u"Dochód i kwota progu nie mogą być ujemne."_s);
    type.Thresholds = {};
    type.Notes = QString(501, u'x');
    EXPECT_EQ(message(ValidateSocialBenefitType(type)), u"Uwagi - najwyżej 500 znaków."_s);
    // Spaces at the end do not count towards the limit: the text has 502 characters but 500 once
    // trimmed.
    type.Notes = QString(500, u'x') + u"  "_s;
    EXPECT_TRUE(ValidateSocialBenefitType(type).Valid);
    type.Name = u"   "_s;
    EXPECT_EQ(message(ValidateSocialBenefitType(type)), u"Podaj nazwę rodzaju świadczenia."_s);

    TSocialFundEntry entry = Entry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2025, 12, 31), "10");
    EXPECT_EQ(message(ValidateSocialFundEntry(entry)), u"Data zapisu musi być w roku funduszu 2026."_s);
    entry.EntryDate = EncodeDate(2026, 12, 31) + 0.75; // the time of day is dropped
    EXPECT_TRUE(ValidateSocialFundEntry(entry).Valid);
    // The amount is rounded before the check, so 0.004 becomes 0.00 and counts as not given.
    entry.Amount = M("0.004");
    EXPECT_EQ(message(ValidateSocialFundEntry(entry)), u"Podaj kwotę zapisu."_s);

    TSocialFundYear fund = NewSocialFundYear(1, 2026, M("7848.60"));
    fund.Increase = M("-0.01");
    EXPECT_EQ(message(ValidateSocialFundYear(fund)), u"Kwoty i liczba etatów funduszu nie mogą być ujemne."_s);
    fund.Increase = Currency();
    fund.OpeningBalance = M("-50"); // may be negative
    EXPECT_TRUE(ValidateSocialFundYear(fund).Valid);
    // The negative opening balance is still set, but the year is what gets reported.
    fund.Year = 1999;
    EXPECT_EQ(message(ValidateSocialFundYear(fund)), u"Podaj rok funduszu."_s);

    TSocialPreviousExemption previous = NewSocialPreviousExemption(1, 7, 2026);
    previous.Amount = M("1000");
    EXPECT_TRUE(ValidateSocialPreviousExemption(previous).Valid);
    // The limit itself is still accepted; one grosz more is refused.
    previous.Amount = M("1000.01");
    EXPECT_EQ(message(ValidateSocialPreviousExemption(previous)),
              u"Zwolnienie świadczeń z ZFŚS w roku - najwyżej 1 000,00 zł (art. 21 ust. 1 pkt 67 ustawy o PIT)."_s);

    TSocialIncomeStatement statement = NewSocialIncomeStatement(1, 7, 2026);
    statement.FiledOn = EncodeDate(2026, 1, 10);
    statement.FamilySize = 31;
    EXPECT_EQ(message(ValidateSocialIncomeStatement(statement)), u"Liczba osób w rodzinie - od 1 do 30."_s);

    TSocialBenefitGrant grant = NewSocialBenefitGrant(1, 7);
    grant.BenefitTypeId = 3;
    grant.GrantDate = EncodeDate(2026, 2, 1);
    grant.PayYear = 2026;
    // The grant has no amount set either, yet the message names the month.
    grant.PayMonth = 13;
    EXPECT_EQ(message(ValidateSocialBenefitGrant(grant)), u"Podaj miesiąc listy płac, na której świadczenie ma być rozliczone."_s);
}

TEST(SocialFundModel, CodesExemptionsAndReviews)
{
    EXPECT_EQ(MessageOf<ESocialFundError>([] { SocialFundEntryKindFromDb(4); }), u"Nieznany rodzaj zapisu funduszu: 4."_s);
    EXPECT_EQ(MessageOf<ESocialFundError>([] { SocialBenefitFormFromDb(0); }), u"Nieznana forma świadczenia z ZFŚS: 0."_s);
    EXPECT_EQ(MessageOf<ESocialFundError>([] { SocialNoStatementRuleFromDb(3); }), u"Nieznana zasada dla osoby bez oświadczenia: 3."_s);
    // Each form is written to its database code and read back, so a code changed on one side only
    // would fail here.
    for (TSocialBenefitForm f : {TSocialBenefitForm::sbfCash, TSocialBenefitForm::sbfFundTransfer, TSocialBenefitForm::sbfInKind, TSocialBenefitForm::sbfVoucher})
        EXPECT_EQ(SocialBenefitFormFromDb(SocialBenefitFormToDb(f)), f);

    // The exemption left is the yearly 1000 less what was used: 1000 - 800 leaves 200 of the 500
    // exempt.
    EXPECT_EQ(ExemptPartOfBenefit(M("500"), M("800"), Currency()), M("200"));
    EXPECT_EQ(ExemptPartOfBenefit(M("500"), M("1000"), Currency()), Currency());
    // A negative used amount counts as zero: 1000 - 700 = 300. Had the -100 been added in, the
    // result would be 400.
    EXPECT_EQ(ExemptPartOfBenefit(M("500"), M("-100"), M("700")), M("300"));

    TSocialIncomeStatement s = NewSocialIncomeStatement(1, 7, 2025);
    // The flag tells whether benefits were granted in the statement's year. Without them a
    // statement is up for review once its year has ended; with them it is kept.
    EXPECT_EQ(StatementReviewReason(s, false, EncodeDate(2026, 3, 1)), u"rok minął - bez świadczeń przyznanych w tym roku"_s);
    EXPECT_EQ(StatementReviewReason(s, true, EncodeDate(2026, 3, 1)), QString());
    s.Year = 2026;
    EXPECT_EQ(StatementReviewReason(s, false, EncodeDate(2026, 3, 1)), QString());
    // Five years from the end of 2020 have passed by March 2026, and then the statement comes up
    // for review even though benefits were granted.
    s.Year = 2020;
    EXPECT_EQ(StatementReviewReason(s, true, EncodeDate(2026, 3, 1)), u"upłynęło 5 lat od końca roku (przedawnienie składek i podatku)"_s);
}
