/*
 * Checks that daily fiscal reports reach the VAT register through the source that
 * RegisterFiscalVatSource installs. The fixture registers it per test and unregisters it
 * afterwards, because VatFiscalReportSource() is reached without an object and would otherwise
 * outlive the test. Reports are saved through the repository, read back through the source for one
 * month, then summed by the register import into a single entry.
 */
#include "fiscal/uFiscalRepository.h"
#include "fiscal/uFiscalVatSource.h"

#include "vat/register/tests/VatRegisterFixture.h"
#include "vat/register/uVatFiscalReportSource.h"

namespace {

Currency Zloty(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class FiscalVatSourceTest : public VatRegisterFixture {
protected:
    // Creates the register tables only. The fiscal tables are left to the tests, so that one of
    // them can run without them.
    FiscalVatSourceTest()
    {
        Reg.CreateSchema();
        RegisterFiscalVatSource();
    }
    ~FiscalVatSourceTest() override { UnregisterFiscalVatSource(); }

    void AddReport(int ANo, int ADay, bool ADraft, std::initializer_list<TFiscalRateTotal> ARates)
    {
        TFiscalDailyReport report;
        report.ReportNo = ANo;
        report.SaleDate = EncodeDate(2026, 3, ADay);
        report.DeviceNo = QStringLiteral("ABC12345678");
        report.Draft = ADraft;
        report.Rates = ARates;
        Fiscal.SaveReport(report, QStringLiteral("ewa"));
    }

    // Works on the same connection and company as the register, so reports saved here are visible
    // to the source.
    TFiscalRepository Fiscal{&Db.Connection(), Company};
};

TEST_F(FiscalVatSourceTest, NoReportsWhileTheTablesAreMissing)
{
    EXPECT_TRUE(VatFiscalReportSource()(Db.Connection(), Company, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).empty());
}

TEST_F(FiscalVatSourceTest, TheMonthsFinalReportsMakeOneRetailEntry)
{
    Fiscal.CreateSchema();
    TFiscalDevice card;
    card.DeviceNo = QStringLiteral("ABC12345678");
    card.ActiveFrom = EncodeDate(2026, 1, 1);
    Fiscal.SaveDevice(card);
    AddReport(2, 2, false, {MakeFiscalRateTotal("23", Zloty("1230.00"), Zloty("230.00")), MakeFiscalRateTotal("8", Zloty("108.00"), Zloty("8.00"))});
    AddReport(3, 3, true, {MakeFiscalRateTotal("23", Zloty("123.00"), Zloty("23.00"))});   // a draft stays out
    AddReport(4, 31, false, {MakeFiscalRateTotal("23", Zloty("246.00"), Zloty("46.00"))});
    // Saved last but dated first, so the order check below cannot pass on insertion order.
    AddReport(1, 1, false, {MakeFiscalRateTotal("23", Zloty("12.30"), Zloty("2.30"))});
    TFiscalDailyReport april;
    april.ReportNo = 5;
    april.SaleDate = EncodeDate(2026, 4, 1);
    april.DeviceNo = QStringLiteral("ABC12345678");
    april.Rates = {MakeFiscalRateTotal("23", Zloty("123.00"), Zloty("23.00"))};
    Fiscal.SaveReport(april, QString());

    const TVatFiscalReports reports = VatFiscalReportSource()(Db.Connection(), Company, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    // Five reports were saved; the draft and the one of 1 April drop out, while 31 March, the last
    // day of the range, stays in.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].ReportNo, 1);   // by sale day
    ASSERT_EQ(reports[1].VatSummary.size(), 2);
    // Net is gross less VAT: 1230.00 - 230.00.
    EXPECT_EQ(reports[1].VatSummary[0].Net, Zloty("1000.00"));

    const TVatRegisterImportResult r = Reg.ImportFiscalReports(Company, 2026, 3);
    EXPECT_EQ(r.Added, 1);
    TVatRegisterEntry entry;
    ASSERT_TRUE(Reg.FindFiscalReportEntry(Company, 2026, 3, entry));
    EXPECT_EQ(entry.DocumentNumber, QStringLiteral("RO/03/2026"));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf19), Zloty("1210.00"));   // 1000 + 200 + 10
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf20), Zloty("278.30"));    // 230 + 46 + 2.30
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf17), Zloty("100.00"));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf18), Zloty("8.00"));
}

}  // namespace
