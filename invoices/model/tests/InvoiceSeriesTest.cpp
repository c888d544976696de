/*
 * Checks how invoice numbers are built from a series pattern and how a series divides time into
 * numbering periods. The pattern tests go from formatting through syntax errors to the rule that
 * numbers from different periods must not repeat. The record tests then cover the period key, date
 * range and texts, and the invoice kinds a series may number. FormatInvoiceNumber reports a bad
 * pattern by throwing, while the Validate functions return false and fill a text; the tests
 * compare full messages, so a change of wording must be made here too.
 */
#include "invoices/model/tests/InvoiceTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

QString PatternError(const QString& APattern)
{
    // The number and the date are valid, so an exception can come just from the pattern. MessageOf
    // returns the text of the EInvoiceError thrown by the call.
    return MessageOf<EInvoiceError>([&] { FormatInvoiceNumber(APattern, 1, EncodeDate(2026, 2, 3)); });
}

} // namespace

TEST(InvoiceSeriesPattern, FormatsFieldsInAnyCase)
{
    const TDateTime feb3 = EncodeDate(2026, 2, 3);
    // The width after the colon is a minimum filled with zeros: {NR:4} turns 7 into 0007. Field
    // names work in any case, text outside the braces is kept, and the number 0 is printed like
    // any other.
    const struct {
        const char* Pattern;
        int Number;
        const char* Expected;
    } cases[] = {
        {"FV/{NR:4}/{MM}/{RRRR}", 7, "FV/0007/02/2026"},
        {"FV/{NR:4}/{MM}/{RRRR}", 12345, "FV/12345/02/2026"},   // a longer number is not cut
        {"{nr}/{rr}", 5, "5/26"},
        {"{RRRR}/{MM}/{DD}/{NR}", 31, "2026/02/03/31"},
        {"{Nr:10}", 1, "0000000001"},
        {"A{NR}B", 0, "A0B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInvoiceNumber(QString::fromLatin1(c.Pattern), c.Number, feb3), QString::fromLatin1(c.Expected)) << c.Pattern;
}

TEST(InvoiceSeriesPattern, RefusesBadPatternsWithTheirMessages)
{
    EXPECT_EQ(PatternError(QStringLiteral("FV/{NR:0}")),
              Utf8("Wzorzec numeru \"FV/{NR:0}\": nieprawidłowa szerokość pola {NR:0}."));
    // Ten is the widest field accepted, as {Nr:10} above shows; 11 is already refused.
    EXPECT_EQ(PatternError(QStringLiteral("FV/{NR:11}")),
              Utf8("Wzorzec numeru \"FV/{NR:11}\": nieprawidłowa szerokość pola {NR:11}."));
    // The pattern is quoted as typed, but the field is named in capitals, so {nr:x} comes back as
    // {NR:X}.
    EXPECT_EQ(PatternError(QStringLiteral("FV/{nr:x}")),
              Utf8("Wzorzec numeru \"FV/{nr:x}\": nieprawidłowa szerokość pola {NR:X}."));
    EXPECT_EQ(PatternError(QStringLiteral("FV/{NR")),
              Utf8("Wzorzec numeru \"FV/{NR\": brak zamknięcia nawiasu klamrowego."));
    EXPECT_EQ(PatternError(QStringLiteral("FV/{NR}/{rok}")),
              Utf8("Wzorzec numeru \"FV/{NR}/{rok}\": nieznane pole {ROK} (dozwolone: {NR}, {NR:n}, {DD}, {MM}, {RRRR}, {RR})."));
    EXPECT_EQ(PatternError(QStringLiteral("FV/{MM}/{RRRR}")),
              Utf8("Wzorzec numeru \"FV/{MM}/{RRRR}\" musi zawierać pole {NR}."));

    QString error;
    EXPECT_FALSE(ValidateNumberPattern(QStringLiteral("FV/{MM}"), error));
    EXPECT_EQ(error, Utf8("Wzorzec numeru \"FV/{MM}\" musi zawierać pole {NR}."));
    // The error still holds the text of the failed call, so success must empty it.
    EXPECT_TRUE(ValidateNumberPattern(QStringLiteral("FV/{NR}"), error));
    EXPECT_TRUE(error.isEmpty());
}

TEST(InvoiceSeriesPattern, PatternMustTellPeriodsApart)
{
    // A pattern has to show all the parts of the date that tell its periods apart. With monthly
    // numbering FV/{NR}/{RRRR} gives FV/1/2026 in both January and February; with yearly numbering
    // FV/{NR}/{MM} gives FV/1/01 every January. Continuous numbering never restarts, so {NR} is
    // enough.
    const struct {
        const char* Pattern;
        TNumberingPeriod Period;
        bool Valid;
    } cases[] = {
        {"FV/{NR}/{RRRR}", TNumberingPeriod::npMonthly, false},
        {"FV/{NR}/{mm}/{rr}", TNumberingPeriod::npMonthly, true},
        {"FV/{NR}/{MM}", TNumberingPeriod::npYearly, false},
        {"FV/{NR}/{RRRR}", TNumberingPeriod::npYearly, true},
        {"FV/{NR}", TNumberingPeriod::npContinuous, true},
        {"FV/{NR}/{MM}/{RRRR}", TNumberingPeriod::npDaily, false},
        {"{RRRR}/{MM}/{DD}/{NR}", TNumberingPeriod::npDaily, true},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(ValidatePatternForPeriod(QString::fromLatin1(c.Pattern), c.Period, error), c.Valid) << c.Pattern;
        EXPECT_EQ(error.isEmpty(), c.Valid) << c.Pattern;
    }
    QString error;
    ValidatePatternForPeriod(QStringLiteral("FV/{NR}/{RRRR}"), TNumberingPeriod::npMonthly, error);
    EXPECT_EQ(error, Utf8("Wzorzec numeru \"FV/{NR}/{RRRR}\": przy numeracji miesięcznej wzorzec musi zawierać miesiąc i rok "
                          "({MM} i {RRRR} albo {RR}) - numery z różnych miesięcy nie mogą się powtarzać, np. FV/{NR}/{MM}/{RRRR}."));
    // A broken pattern reports its own fault first.
    ValidatePatternForPeriod(QStringLiteral("FV"), TNumberingPeriod::npContinuous, error);
    // Continuous numbering asks for no date fields, so the missing {NR} is the one fault left to
    // report.
    EXPECT_EQ(error, Utf8("Wzorzec numeru \"FV\" musi zawierać pole {NR}."));
}

TEST(InvoiceSeriesRecord, PeriodKeysRangesAndTexts)
{
    // The name is given with spaces around it and DisplayText must show it without them.
    TInvoiceSeries s = NewInvoiceSeries(1, TInvoiceKind::ikVat, QStringLiteral("FV"), QStringLiteral(" Sprzedaż "),
                                        QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    EXPECT_EQ(s.Id, 0);
    EXPECT_TRUE(s.Active);
    EXPECT_FALSE(s.IsDefault);
    EXPECT_EQ(s.DisplayText(), Utf8("FV - Sprzedaż (FV/{NR}/{MM}/{RRRR})"));

    // The last day of the year makes the month, year and day ranges all end in 2027, and the hour
    // of 15:30 shows that the time does not leak into the key or the range.
    const TDateTime dec31 = EncodeDateTime(2026, 12, 31, 15, 30, 0, 0);
    const struct {
        TNumberingPeriod Period;
        int Year, Month, Day;
        TDateTime From, To;
        const char* Text;
    } cases[] = {
        {TNumberingPeriod::npMonthly, 2026, 12, 0, EncodeDate(2026, 12, 1), EncodeDate(2027, 1, 1), "12.2026"},
        {TNumberingPeriod::npYearly, 2026, 0, 0, EncodeDate(2026, 1, 1), EncodeDate(2027, 1, 1), "rok 2026"},
        {TNumberingPeriod::npContinuous, 0, 0, 0, 0, 0, "numeracja ciągła"},
        {TNumberingPeriod::npDaily, 2026, 12, 31, EncodeDate(2026, 12, 31), EncodeDate(2027, 1, 1), "dzień 31.12.2026"},
    };
    for (const auto& c : cases) {
        s.Period = c.Period;
        // The -1 start values prove that each part is written: parts the period does not use must
        // come back as 0, not stay untouched.
        int y = -1, m = -1, d = -1;
        s.PeriodKey(dec31, y, m, d);
        EXPECT_EQ(QList<int>({y, m, d}), QList<int>({c.Year, c.Month, c.Day})) << c.Text;
        TDateTime from = -1, to = -1;
        // The range runs from the first day up to, but not including, the first day of the next
        // period: December is 1.12.2026 to 1.01.2027. Continuous numbering has no range, so the
        // result is false and both dates are 0.
        EXPECT_EQ(s.PeriodRange(dec31, from, to), c.Period != TNumberingPeriod::npContinuous) << c.Text;
        EXPECT_EQ(from, c.From) << c.Text;
        EXPECT_EQ(to, c.To) << c.Text;
        EXPECT_EQ(s.PeriodText(dec31), Utf8(c.Text));
        EXPECT_EQ(NumberingPeriodFromDb(NumberingPeriodToDb(c.Period)), c.Period);
    }
    // An unknown stored value throws instead of falling back to some period, which would number
    // invoices wrongly.
    EXPECT_EQ(MessageOf<EInvoiceError>([] { NumberingPeriodFromDb(5); }), Utf8("Nieznany okres numeracji: 5."));
    EXPECT_EQ(NumberingPeriodName(TNumberingPeriod::npDaily), QStringLiteral("Dzienna"));
}

TEST(InvoiceSeriesRecord, KindsASeriesServes)
{
    TInvoiceSeries vat, kor, zal;
    vat.Kind = TInvoiceKind::ikVat;
    kor.Kind = TInvoiceKind::ikCorrection;
    zal.Kind = TInvoiceKind::ikAdvance;
    // A VAT series also numbers simplified and settlement invoices, but advances need a series of
    // their own.
    EXPECT_TRUE(vat.ServesKind(TInvoiceKind::ikSimplified));
    EXPECT_TRUE(vat.ServesKind(TInvoiceKind::ikSettlement));
    EXPECT_FALSE(vat.ServesKind(TInvoiceKind::ikAdvance));
    EXPECT_TRUE(kor.ServesKind(TInvoiceKind::ikAdvanceCorrection));
    EXPECT_TRUE(kor.ServesKind(TInvoiceKind::ikSettlementCorrection));
    EXPECT_FALSE(kor.ServesKind(TInvoiceKind::ikVat));
    EXPECT_TRUE(zal.ServesKind(TInvoiceKind::ikAdvance));
    // The correction of an advance belongs to the correction series, not to the series of the
    // advance it corrects.
    EXPECT_FALSE(zal.ServesKind(TInvoiceKind::ikAdvanceCorrection));
}
