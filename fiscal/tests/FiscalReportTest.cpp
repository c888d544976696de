/*
 * Exercises the fiscal report rules as pure functions: VAT arithmetic, validation of reports,
 * receipts and device cards, report-number gaps and the Polish messages built from them. Most
 * tests walk a table of cases, build a value in memory, call one function and compare the result
 * with literals worked out by hand. The validators return lists of issues whose order and exact
 * wording are compared too, so rewording a message or reordering checks in the rules breaks these
 * tests. Several tests change one object step by step, so later expectations depend on the earlier
 * assignments.
 */
#include "fiscal/uFiscalReport.h"

#include "invoices/model/uInvoiceTypes.h"

#include <gtest/gtest.h>

namespace {

// Amounts are plain ASCII with a decimal point, so Latin-1 is enough here. Text with Polish
// letters has to go through U instead, because its UTF-8 bytes would be split into separate
// characters.
Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Fills in a header that raises no issues of its own, so whatever ValidateFiscalReport returns in
// RateLineValidation comes from the rate lines alone.
TFiscalDailyReport FinalReport(const TFiscalRateTotals& ARates)
{
    TFiscalDailyReport report;
    report.CompanyId = 1;
    report.ReportNo = 7;
    report.SaleDate = EncodeDate(2026, 3, 1);
    report.DeviceNo = QStringLiteral("ABC12345678");
    report.Rates = ARates;
    return report;
}

TEST(FiscalReport, ExpectedVatByHand)
{
    // Gross × p / (100 + p), rounded half away from zero to the grosz.
    struct Case { const char* rate; const char* gross; const char* expected; };
    const Case cases[] = {{"23", "1230.00", "230.00"}, {"23", "100.00", "18.70"},  // 18.699...
                          {"8", "108.00", "8.00"},      {"8", "10.00", "0.74"},     // 0.7407...
                          {"5", "21.00", "1.00"},       {"5", "0.21", "0.01"},      // 0.01
                          {"0 KR", "50.00", "0"},       {"zw", "50.00", "0"},       {"23%", "123.00", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The printed VAT is passed as zero to show that ExpectedVat depends only on the rate and
        // the gross. Codes without a percentage, and the unknown code "23%", give zero rather than
        // an error.
        EXPECT_EQ(MakeFiscalRateTotal(QString::fromUtf8(c.rate), Zl(c.gross), Currency()).ExpectedVat(), Zl(c.expected));
    }
}

TEST(FiscalReport, TotalsAndSummary)
{
    const TFiscalDailyReport report = FinalReport({MakeFiscalRateTotal("23", Zl("1230.00"), Zl("230.00")),
                                                   MakeFiscalRateTotal("8", Zl("108.00"), Zl("8.00"))});
    EXPECT_EQ(report.GrossTotal(), Zl("1338.00"));
    EXPECT_EQ(report.VatTotal(), Zl("238.00"));
    // Net is gross less VAT: 1338.00 - 238.00 = 1100.00.
    EXPECT_EQ(report.NetTotal(), Zl("1100.00"));

    // 22 falls in with 23; a code outside the list is counted in the totals but not summarised.
    const TFiscalDailyReport mixed = FinalReport({MakeFiscalRateTotal("zw", Zl("40.00"), Zl("0")),
                                                  MakeFiscalRateTotal("23", Zl("123.00"), Zl("23.00")),
                                                  MakeFiscalRateTotal("22", Zl("122.00"), Zl("22.00")),
                                                  MakeFiscalRateTotal("23%", Zl("10.00"), Zl("1.00"))});
    // 40 + 123 + 122 + 10 = 295, so the unknown code "23%" is still part of the gross total.
    EXPECT_EQ(mixed.GrossTotal(), Zl("295.00"));
    const TInvoiceSummary summary = mixed.VatSummary();
    // Three known codes make two rows because 23 and 22 share one: net 100 + 100 = 200, VAT 23 +
    // 22 = 45. The zw row comes second although its line was entered first, so the order follows
    // the category and not the input.
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[0].Category, TVatSummaryCategory::vsc1);
    EXPECT_EQ(summary[0].Net, Zl("200.00"));
    EXPECT_EQ(summary[0].Vat, Zl("45.00"));
    EXPECT_EQ(summary[1].Category, TVatSummaryCategory::vsc7);
    EXPECT_EQ(summary[1].Net, Zl("40.00"));
}

TEST(FiscalReport, RateLineValidation)
{
    struct Case {
        TFiscalRateTotals rates;
        bool draft;
        const char* field;     // nullptr: no issue expected
        const char* message;
        TInvoiceIssueSeverity severity;
    };
    // For 108.00 gross at 8% the expected VAT is 8.00. A difference of 0.01 passes, while 0.02 in
    // either direction gives a warning. A draft skips that comparison and may also have no rates
    // at all. The other faults are errors, and each row is built to raise at most one issue: the
    // duplicate 23 line, for example, has matching VAT (1.23 gross, 0.23 VAT), so only the
    // repetition is reported.
    const Case cases[] = {
        {{MakeFiscalRateTotal("8", Zl("108.00"), Zl("8.01"))}, false, nullptr, nullptr, {}},
        {{MakeFiscalRateTotal("8", Zl("108.00"), Zl("8.02"))}, false, "Stawka 8",
         "Podatek w stawce 8 (8,02) różni się od wyliczonego z kwoty brutto (8,00) - sprawdź dane z raportu.",
         TInvoiceIssueSeverity::iisWarning},
        {{MakeFiscalRateTotal("8", Zl("108.00"), Zl("7.98"))}, false, "Stawka 8",
         "Podatek w stawce 8 (7,98) różni się od wyliczonego z kwoty brutto (8,00) - sprawdź dane z raportu.",
         TInvoiceIssueSeverity::iisWarning},
        {{MakeFiscalRateTotal("8", Zl("108.00"), Zl("8.02"))}, true, nullptr, nullptr, {}},
        {{MakeFiscalRateTotal("zw", Zl("10.00"), Zl("0.01"))}, false, "Stawka zw", "W stawce zw nie ma podatku.",
         TInvoiceIssueSeverity::iisError},
        {{MakeFiscalRateTotal("zw", Zl("10.00"), Zl("0"))}, false, nullptr, nullptr, {}},
        {{MakeFiscalRateTotal("23", Zl("123.00"), Zl("23.00")), MakeFiscalRateTotal("23", Zl("1.23"), Zl("0.23"))}, false,
         "Stawka 23", "Stawka 23 występuje w raporcie dwa razy.", TInvoiceIssueSeverity::iisError},
        {{MakeFiscalRateTotal("23%", Zl("123.00"), Zl("99.00"))}, false, "Stawka 23%", "Nieprawidłowa stawka VAT: \"23%\".",
         TInvoiceIssueSeverity::iisError},
        {{MakeFiscalRateTotal("5", Zl("-1.00"), Zl("0"))}, false, "Stawka 5", "Sprzedaż i podatek w stawce nie mogą być ujemne.",
         TInvoiceIssueSeverity::iisError},
        {{}, false, "Stawki", "Podaj sprzedaż z raportu w co najmniej jednej stawce.", TInvoiceIssueSeverity::iisError},
        {{}, true, nullptr, nullptr, {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The row index identifies the failing case, since several rows share the same rate and
        // field.
        SCOPED_TRACE(row++);
        TFiscalDailyReport report = FinalReport(c.rates);
        report.Draft = c.draft;
        const TInvoiceIssues issues = ValidateFiscalReport(report);
        if (!c.field) {
            EXPECT_TRUE(issues.isEmpty()) << issues.value(0).Message.toStdString();
            continue;
        }
        // An assertion rather than an expectation, because issues[0] below must exist. In the
        // failure text value(0) returns a default issue when the list is empty, where indexing
        // would be out of range.
        ASSERT_EQ(issues.size(), 1) << issues.value(0).Message.toStdString();
        EXPECT_EQ(issues[0].Field, U(c.field));
        EXPECT_EQ(issues[0].Message, U(c.message));
        EXPECT_EQ(issues[0].Severity, c.severity);
    }
}

TEST(FiscalReport, HeaderRulesInOrderAndTheRefusal)
{
    // Number and date stay unset, so together with the values below the report breaks four header
    // rules and one rate rule. The VAT of 9.00 against an expected 8.00 adds only a warning.
    TFiscalDailyReport report;
    report.DeviceNo = QStringLiteral(" ABC12345678");   // not trimmed in a report
    report.CancelledGross = Zl("-1.00");
    report.Rates = {MakeFiscalRateTotal("8", Zl("108.00"), Zl("9.00"))};
    const TInvoiceIssues issues = ValidateFiscalReport(report);
    QStringList fields;
    for (const TInvoiceIssue& issue : issues)
        fields << issue.Field;
    // The order is part of the contract: header fields first, rate lines last. The checks on index
    // 2 in this test rely on it.
    EXPECT_EQ(fields, QStringList({"NumerRaportu", "DataSprzedazy", "NumerKasy", "Paragony", "Stawka 8"}));
    EXPECT_EQ(issues[2].Message, U("Numer unikatowy kasy ma 3 wielkie litery i 8 cyfr (np. ABC12345678)."));

    // The exception text is a heading followed by the errors, one per line with CRLF. The warning
    // for rate 8 is left out of the text.
    const EFiscalValidation error(issues);
    EXPECT_EQ(error.Message(), U("Dokumentu kasowego nie można zapisać:\r\nPodaj numer raportu dobowego.\r\n"
                                 "Podaj datę sprzedaży z raportu dobowego.\r\n"
                                 "Numer unikatowy kasy ma 3 wielkie litery i 8 cyfr (np. ABC12345678).\r\n"
                                 "Liczby i wartości paragonów nie mogą być ujemne."));
    EXPECT_EQ(error.Issues().size(), 5);   // the warning stays in the list

    // An empty device number gets its own message, in the same position as the format error it
    // replaces.
    report.DeviceNo.clear();
    EXPECT_EQ(ValidateFiscalReport(report)[2].Message, U("Wybierz kasę fiskalną, z której pochodzi raport."));
}

TEST(FiscalReport, DeviceAndNipFormats)
{
    struct Case { const char* text; bool device; };
    // The letters must be ASCII capitals, so "Ą" is refused although it is upper case, and
    // surrounding spaces are not forgiven.
    const Case cases[] = {{"ABC12345678", true}, {"abc12345678", false}, {"ABC1234567", false},
                          {"AB123456789", false}, {"ABC1234567X", false}, {"ĄBC12345678", false}, {" ABC12345678", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsFiscalDeviceNo(U(c.text)), c.device) << c.text;
    // Only the form is checked, not the check digit: 1234567890 has a weighted sum of 230, which
    // leaves 10 modulo 11 and cannot be a valid NIP, yet it passes. The last sample below is ten
    // characters long, so length without digits is not enough.
    EXPECT_TRUE(IsTenDigitNip(QStringLiteral("1234567890")));
    EXPECT_FALSE(IsTenDigitNip(QStringLiteral("123456789")));
    EXPECT_FALSE(IsTenDigitNip(QStringLiteral("123-456-78")));
}

TEST(FiscalReport, ReceiptRules)
{
    TFiscalReceipt receipt;
    // Everything here sits on its limit: 30 characters, the last day of 2026 and exactly 450.00.
    // The device number stays empty and raises no issue, so it is optional on a receipt.
    receipt.ReceiptNo = QString(30, QLatin1Char('1'));
    receipt.SaleDate = EncodeDate(2026, 12, 31);
    receipt.Gross = Zl("450.00");
    receipt.BuyerNip = QStringLiteral("1234567890");
    EXPECT_TRUE(ValidateFiscalReceipt(receipt).isEmpty());
    EXPECT_TRUE(receipt.IsSimplifiedInvoice());

    // One day later the receipt still validates, but with a warning, and it no longer counts as a
    // simplified invoice.
    receipt.SaleDate = EncodeDate(2027, 1, 1);
    TInvoiceIssues issues = ValidateFiscalReceipt(receipt);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].Severity, TInvoiceIssueSeverity::iisWarning);
    EXPECT_EQ(issues[0].Message,
              U("Od 1 stycznia 2027 r. paragon z NIP nie jest fakturą uproszczoną - nabywcy wystaw fakturę w KSeF."));
    EXPECT_FALSE(receipt.IsSimplifiedInvoice());

    // Back to a 2026 date, so that only the amount, one grosz over 450.00, can make the answer
    // false.
    receipt.SaleDate = EncodeDate(2026, 6, 1);
    receipt.Gross = Zl("450.01");
    EXPECT_FALSE(receipt.IsSimplifiedInvoice());

    receipt.ReceiptNo += QLatin1Char(' ');   // 31 characters, even with a trailing space
    receipt.Gross = Currency();
    receipt.DeviceNo = QStringLiteral("abc12345678");
    receipt.BuyerNip = QStringLiteral("12345");
    issues = ValidateFiscalReceipt(receipt);
    QStringList messages;
    for (const TInvoiceIssue& issue : issues)
        messages << issue.Message;
    EXPECT_EQ(messages, QStringList({U("Numer paragonu może mieć najwyżej 30 znaków."),
                                     U("Kwota paragonu musi być większa od zera."),
                                     U("Numer unikatowy kasy ma 3 wielkie litery i 8 cyfr."),
                                     U("NIP nabywcy na paragonie musi mieć 10 cyfr.")}));
    // Both copies carry the zero Gross set above, so the expected sum is zero.
    EXPECT_EQ(FiscalReceiptsGross({receipt, receipt}), Currency());
}

TEST(FiscalReport, DeviceCardRules)
{
    TFiscalDevice device;
    device.CompanyId = 1;
    device.DeviceNo = QStringLiteral(" ABC12345678 ");   // trimmed on a card
    device.ActiveFrom = EncodeDate(2025, 5, 10);
    // Both ends of the active period are inclusive, so equal dates mean one working day. Adding
    // 0.75 below is 18:00 on that day, which shows that the time of day is ignored.
    device.ActiveTo = device.ActiveFrom;
    EXPECT_EQ(FiscalDeviceError(device), QString());
    EXPECT_TRUE(device.IsActiveOn(EncodeDate(2025, 5, 10) + 0.75));
    EXPECT_FALSE(device.IsActiveOn(EncodeDate(2025, 5, 11)));
    EXPECT_FALSE(device.IsActiveOn(EncodeDate(2025, 5, 9)));

    struct Case { void (*mend)(TFiscalDevice&); const char* message; };
    // Each entry spoils one field of the valid card; the text lengths 31, 101 and 257 are one over
    // their limits. The lambdas capture nothing, which lets them convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {[](TFiscalDevice& d) { d.CompanyId = 0; }, "Wybierz firmę - kasa należy do firmy."},
        {[](TFiscalDevice& d) { d.DeviceNo = "abc12345678"; },
         "Numer unikatowy kasy (NUK) ma 3 wielkie litery i 8 cyfr, np. ABC12345678 - przepisz go z wydruku raportu lub "
         "tabliczki kasy."},
        {[](TFiscalDevice& d) { d.RegistrationNo = QString(31, 'x'); }, "Numer ewidencyjny może mieć najwyżej 30 znaków."},
        {[](TFiscalDevice& d) { d.Name = QString(101, 'x'); }, "Nazwa kasy może mieć najwyżej 100 znaków."},
        {[](TFiscalDevice& d) { d.ActiveFrom = 0; }, "Podaj datę rozpoczęcia pracy kasy (fiskalizacji)."},
        {[](TFiscalDevice& d) { d.ActiveTo = d.ActiveFrom - 1; },
         "Data zakończenia pracy kasy nie może być wcześniejsza niż data rozpoczęcia."},
        {[](TFiscalDevice& d) { d.LastReportBefore = -1; },
         "Numer ostatniego raportu przed programem nie może być ujemny (0 - brak)."},
        {[](TFiscalDevice& d) { d.Notes = QString(257, 'x'); }, "Uwagi mogą mieć najwyżej 256 znaków."},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the faults from adding up, as FiscalDeviceError returns
        // a single message.
        TFiscalDevice broken = device;
        c.mend(broken);
        EXPECT_EQ(FiscalDeviceError(broken), U(c.message));
    }

    device.Name = QStringLiteral("  Sklep  ");
    // DisplayText trims the name but leaves the device number as stored, hence the two spaces
    // before the dash.
    EXPECT_EQ(device.DisplayText(), QStringLiteral(" ABC12345678  - Sklep"));
    TFiscalDevice other = device;
    other.Id = 5;
    other.DeviceNo = QStringLiteral("XYZ00000001");
    // A zero end date means the device is still in use. That is why only this one is active on 1
    // June 2025, after the first ended on 10 May.
    other.ActiveTo = 0;
    const TFiscalDevices devices{device, other};
    // The lookup ignores case and surrounding spaces in the number it is given.
    EXPECT_EQ(IndexOfFiscalDeviceNo(devices, QStringLiteral(" xyz00000001 ")), 1);
    EXPECT_EQ(IndexOfFiscalDeviceId(devices, 5), 1);
    EXPECT_EQ(IndexOfFiscalDeviceId(devices, 6), -1);
    EXPECT_EQ(FiscalDevicesActiveOn(devices, EncodeDate(2025, 6, 1)).size(), 1);
}

TEST(FiscalReport, NumberGaps)
{
    struct Case { QList<int> numbers; int lastBefore; QList<QPair<int, int>> gaps; };
    // Numbers may be unsorted, repeated, zero or negative. With a known last number of 10,
    // counting starts at 11, so 12 and 13 leave 11 missing, and 8 is ignored. With 0 there is no
    // known start and counting begins at the smallest positive number: 4 and 9 give the gap 5 to
    // 8, but 1 to 3 are not reported.
    const Case cases[] = {{{3, 1, 5, 5}, 0, {{2, 2}, {4, 4}}},
                          {{12, 13}, 10, {{11, 11}}},
                          {{8, 11}, 10, {}},
                          {{0, -3, 4, 9}, 0, {{5, 8}}},
                          {{}, 10, {}}};
    for (const Case& c : cases) {
        const TFiscalNumberGaps gaps = FiscalNumberGaps(QStringLiteral("ABC12345678"), c.numbers, c.lastBefore);
        QList<QPair<int, int>> runs;
        for (const TFiscalNumberGap& gap : gaps)
            runs << qMakePair(gap.FromNo, gap.ToNo);
        EXPECT_EQ(runs, c.gaps);
    }

    struct Next { int maxNo, lastBefore, expected; };
    // The next number is one more than the larger of the two: 58 after 57, and 61 after 60. When
    // both are zero the result is 0, so no number is proposed.
    for (const Next& n : {Next{0, 0, 0}, Next{0, 57, 58}, Next{60, 57, 61}})
        EXPECT_EQ(NextFiscalReportNo(n.maxNo, n.lastBefore), n.expected);
}

TEST(FiscalReport, GapWording)
{
    const QString nuk = QStringLiteral("ABC12345678");
    const TFiscalNumberGaps gaps{MakeFiscalNumberGap(nuk, 5, 7), MakeFiscalNumberGap(nuk, 10, 10)};
    // Counts missing numbers, not gaps: 5 to 7 is three and 10 is one.
    EXPECT_EQ(FiscalGapsMissingCount(gaps), 4);
    EXPECT_EQ(FiscalDeviceGapsMessage(gaps, QStringLiteral(" ABC12345678 ")), U("Brak raportów nr 5–7, 10 kasy ABC12345678."));
    EXPECT_EQ(FiscalDeviceGapsMessage({MakeFiscalNumberGap(nuk, 4, 4)}, nuk), U("Brak raportu nr 4 kasy ABC12345678."));
    EXPECT_EQ(FiscalDeviceGapsMessage({}, nuk), QString());
    // A reversed range counts as empty instead of giving 3 - 9 + 1 = -5, which would lower the
    // totals.
    EXPECT_EQ(MakeFiscalNumberGap(nuk, 9, 3).Count(), 0);

    TFiscalNumberGaps many;
    // Twelve separate one-number gaps, 1, 3 and so on up to 23, so that the summary has to cut its
    // list.
    for (int i = 0; i < 12; ++i)
        many << MakeFiscalNumberGap(nuk, 2 * i + 1, 2 * i + 1);
    many << MakeFiscalNumberGap(QStringLiteral("xyz00000001"), 3, 4) << MakeFiscalNumberGap(QStringLiteral("XYZ00000001"), 8, 8);
    // Devices are grouped without regard to case, and the spelling met first is the one shown.
    EXPECT_EQ(FiscalGapDevices(many), QStringList({nuk, QStringLiteral("xyz00000001")}));
    // At most ten gaps are listed for a device. After that come an ellipsis and the full count,
    // which the shorter second list does without.
    EXPECT_EQ(FiscalGapsSummary(many), U("Braki w numeracji: kasa ABC12345678 – nr 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, "
                                         "… (razem brakuje 12); kasa xyz00000001 – nr 3–4, 8."));
    EXPECT_EQ(FiscalGapsSummary({}), QString());
}

}  // namespace
