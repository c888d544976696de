// The shop of a trading company in the running program: a register's card, three daily reports of January
// typed into "Kasa fiskalna", a receipt with the buyer's NIP documented by an invoice to a receipt (FP); the
// month's VAT register takes the reports as one RO entry while the FP invoice adds nothing to the tax, and
// the year's cash-register obligation counts the reports' net sales.

#include "AppTestSupport.h"
#include "fiscal/uFiscalRepository.h"
#include "fiscal/windows/uFiscalDeviceForm.h"
#include "fiscal/windows/uFiscalForm.h"
#include "fiscal/windows/uFiscalObligationForm.h"
#include "fiscal/windows/uFiscalReceiptForm.h"
#include "fiscal/windows/uFiscalReportForm.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowParts.h"
#include "vat/jpk/uJpkVat.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uJpkVatForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

Currency ShopRoadC(const char* AValue)
{
    return Currency::FromString(QString::fromUtf8(AValue));
}

// One day's printout: its gross sales at 23 % and at 8 %.
struct TShopRoadDay {
    QDate Day;
    const char* Gross23;
    const char* Gross8;
};

class TradingRoadShopTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // An active VAT payer settling monthly from the start of 2027.
        TVatSettingsRepository vat(&Session.Database->UniConnection());
        vat.CreateSchema();
        TVatSettings settings;
        TVatSettings::Init(settings, Session.Company.Id, EncodeDate(2027, 1, 1));
        settings.TaxOfficeCode = QStringLiteral("1471");
        TVatSettingsContext context = TVatSettingsContext::Create(EncodeDate(2027, 1, 1));
        context.HasPreviousYearData = true;
        vat.SaveVat(settings, context);
    }

    // The window's add button on that tab, answering the editor that opens with AFill and then its "Zapisz".
    template <class TEditor>
    bool ShopRoadAdd(TfrmFiscal* AForm, TFiscalTab ATab, const std::function<void(TEditor*)>& AFill)
    {
        AForm->SetActiveTab(ATab);
        QString refused;
        const auto seen = OnModal<TEditor>([&](TEditor* AEditor) {
            AFill(AEditor);
            if (!ClickFooter(AEditor, QStringLiteral("Zapisz")))
                refused = QStringLiteral("no Zapisz");
            else if (AEditor->isVisible())
                refused = AEditor->StatusText();
        });
        QPushButton* add = WindowPart<QPushButton>(AForm, ATab == TFiscalTab::ftReports    ? "Dodaj raport"
                                                          : ATab == TFiscalTab::ftReceipts ? "Dodaj paragon"
                                                                                           : "Dodaj kasę");
        add->click();
        EXPECT_TRUE(*seen);
        EXPECT_EQ(refused, QString()) << refused.toStdString();
        return *seen && refused.isEmpty();
    }
};

} // namespace

TEST_F(TradingRoadShopTest, DailyReportsReachTheVatRegisterAndTheObligationCheck)
{
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
    OpenMain();
    auto* shop = Open<TfrmFiscal>(QStringLiteral("FISCAL"));
    ASSERT_TRUE(shop);
    ASSERT_TRUE(shop->CanEdit());
    shop->SetPeriod(2027, 1);

    // The register's card: fiscalised on 1 January 2027, its last report before the program no. 10.
    ASSERT_TRUE(ShopRoadAdd<TfrmFiscalDevice>(shop, TFiscalTab::ftDevices, [](TfrmFiscalDevice* ACard) {
        WindowPart<QLineEdit>(ACard, "Nr unikatowy kasy (NUK)")->setText(QStringLiteral("ABC12345678"));
        WindowPart<QLineEdit>(ACard, "Nr ewidencyjny (US)")->setText(QStringLiteral("1471/2027/001"));
        WindowPart<QLineEdit>(ACard, "Nazwa / miejsce")->setText(QStringLiteral("Sklep przy magazynie MG"));
        WindowPart<TDateEdit>(ACard, "Aktywna od")->SetDate(QDate(2027, 1, 1));
        WindowPart<QSpinBox>(ACard, "Ostatni raport przed programem")->setValue(10);
    }));
    ASSERT_EQ(shop->Devices().size(), 1);

    // Three days of January; the editor proposes the tax contained in each gross and the next number.
    const std::vector<TShopRoadDay> days = {
        {QDate(2027, 1, 4), "1230,00", "540,00"}, {QDate(2027, 1, 5), "615,00", "216,00"}, {QDate(2027, 1, 7), "246,00", "108,00"}};
    int expectedNo = 11;
    for (const TShopRoadDay& day : days) {
        SCOPED_TRACE(day.Day.toString(Qt::ISODate).toStdString());
        int suggested = 0;
        ASSERT_TRUE(ShopRoadAdd<TfrmFiscalReport>(shop, TFiscalTab::ftReports, [&](TfrmFiscalReport* AReport) {
            WindowPart<TDateEdit>(AReport, "Data sprzedaży")->SetDate(day.Day);
            suggested = WindowPart<QSpinBox>(AReport, "Nr raportu dobowego")->value();
            WindowPart<QSpinBox>(AReport, "Liczba paragonów")->setValue(20);
            WindowPart<QLineEdit>(AReport, "edGross0")->setText(QString::fromUtf8(day.Gross23));
            WindowPart<QLineEdit>(AReport, "edGross1")->setText(QString::fromUtf8(day.Gross8));
        }));
        EXPECT_EQ(suggested, expectedNo++);
    }
    ASSERT_EQ(shop->Reports().size(), 3);

    // One receipt of the 7th printed with the buyer's NIP, within that day's report.
    ASSERT_TRUE(ShopRoadAdd<TfrmFiscalReceipt>(shop, TFiscalTab::ftReceipts, [](TfrmFiscalReceipt* AReceipt) {
        WindowPart<QLineEdit>(AReceipt, "Numer paragonu")->setText(QStringLiteral("P/13/7"));
        WindowPart<TDateEdit>(AReceipt, "Data sprzedaży")->SetDate(QDate(2027, 1, 7));
        WindowPart<QLineEdit>(AReceipt, "Kwota brutto (zł)")->setText(QStringLiteral("123,00"));
        WindowPart<QLineEdit>(AReceipt, "NIP nabywcy")->setText(QStringLiteral("725-180-11-26"));
        auto* report = WindowPart<TFilterComboBox>(AReceipt, "Raport dobowy");
        for (int i = 0; i < report->count(); ++i)
            if (report->itemText(i).startsWith(QStringLiteral("Raport nr 13,"))) report->setCurrentIndex(i);
        // Since 2027 such a receipt is no simplified invoice: the buyer needs an invoice.
        EXPECT_TRUE(WindowPart<QLabel>(AReceipt, "lblInfo")->text().contains(QString::fromUtf8("Od 1 stycznia 2027 r. paragon z NIP nie jest fakturą uproszczoną")))
            << WindowPart<QLabel>(AReceipt, "lblInfo")->text().toStdString();
    }));
    ASSERT_EQ(shop->Receipts().size(), 1);
    const TFiscalReceipt receipt = shop->Receipts().first();
    EXPECT_EQ(receipt.BuyerNip, QStringLiteral("7251801126"));
    EXPECT_EQ(receipt.ReportId, shop->Reports().at(2).Id);

    // The buyer asks for an invoice: an invoice to the receipt (FP) of 100,00 net at 23 %, linked to it.
    TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
    invoices.EnsureDefaultSeries();
    TInvoice fp = DraftInvoice(Session.Company.Id, {"100.00"});
    fp.IssueDate = EncodeDate(2027, 1, 7);
    fp.SaleDate = fp.IssueDate;
    fp.ReceiptInvoice = true;
    invoices.Save(fp, Session.User.Login);
    invoices.Issue(fp.Id, Session.User.Login);
    TFiscalRepository(&Session.Database->UniConnection(), Session.Company.Id).LinkReceiptToInvoice(receipt.Id, fp.Id);
    shop->LoadDocuments(0, receipt.Id, 0);
    EXPECT_EQ(shop->Receipts().first().InvoiceId, fp.Id);

    // By hand: 23 % holds 23/123 of the gross, 8 % holds 8/108.
    //   23 %: gross 1 230,00 + 615,00 + 246,00 = 2 091,00; tax 230,00 + 115,00 + 46,00 = 391,00; net 1 700,00
    //    8 %: gross   540,00 + 216,00 + 108,00 =   864,00; tax  40,00 +  16,00 +  8,00 =  64,00; net   800,00
    const Currency net23 = ShopRoadC("1000.00") + ShopRoadC("500.00") + ShopRoadC("200.00");
    const Currency tax23 = ShopRoadC("230.00") + ShopRoadC("115.00") + ShopRoadC("46.00");
    const Currency net8 = ShopRoadC("500.00") + ShopRoadC("200.00") + ShopRoadC("100.00");
    const Currency tax8 = ShopRoadC("40.00") + ShopRoadC("16.00") + ShopRoadC("8.00");
    ASSERT_EQ(net23 + tax23, ShopRoadC("2091.00"));
    ASSERT_EQ(net8 + tax8, ShopRoadC("864.00"));
    for (int i = 0; i < 3; ++i) {
        const TFiscalDailyReport& r = shop->Reports().at(i);
        EXPECT_FALSE(r.Draft);
        EXPECT_EQ(r.DeviceNo, QStringLiteral("ABC12345678"));
        EXPECT_EQ(r.GrossTotal(), ShopRoadC(days[i].Gross23) + ShopRoadC(days[i].Gross8)) << i;
    }

    // "Ewidencja VAT i JPK" for January 2027: "Wczytaj dokumenty" takes the reports as one RO entry with the
    // reports' sums in full; the FP invoice is listed as such and its tax stays out of the declaration, since
    // the sale is already in the daily report.
    auto* jpk = Open<TfrmJpkVat>(QStringLiteral("JPK_VAT"));
    ASSERT_TRUE(jpk);
    jpk->YearEdit()->setValue(2027);
    jpk->MonthCombo()->setCurrentIndex(0);
    ASSERT_EQ(std::pair(jpk->Year(), jpk->Month()), std::pair(2027, 1));
    QTest::mouseClick(jpk->ImportButton(), Qt::LeftButton);
    const TVatRegisterEntry* ro = nullptr;
    const TVatRegisterEntry* invoiced = nullptr;
    for (const TVatRegisterEntry& e : jpk->Entries()) {
        if (e.SalesDocument == TJpkSalesDocument::jsdCashReport) ro = &e;
        if (e.SalesDocument == TJpkSalesDocument::jsdReceiptInvoice) invoiced = &e;
    }
    ASSERT_EQ(jpk->Entries().size(), 2u) << jpk->StatusText().toStdString();
    ASSERT_TRUE(ro) << jpk->StatusText().toStdString();
    ASSERT_TRUE(invoiced) << jpk->StatusText().toStdString();
    EXPECT_EQ(ro->DocumentNumber, QStringLiteral("RO/01/2027"));
    EXPECT_EQ(ro->Amounts.GetValue(TJpkField::jf19), net23);
    EXPECT_EQ(ro->Amounts.GetValue(TJpkField::jf20), tax23);
    EXPECT_EQ(ro->Amounts.GetValue(TJpkField::jf17), net8);
    EXPECT_EQ(ro->Amounts.GetValue(TJpkField::jf18), tax8);
    EXPECT_EQ(invoiced->InvoiceId, fp.Id);
    EXPECT_EQ(invoiced->Amounts.GetValue(TJpkField::jf19), ShopRoadC("100.00"));
    EXPECT_EQ(invoiced->Amounts.GetValue(TJpkField::jf20), ShopRoadC("23.00"));
    const TJpkVatDeclaration declaration = TJpkVatDeclaration::Calculate(jpk->Entries(), 0, 0, TJpkVatRefundTerm::jrtNone, 0);
    // 391 + 64 = 455 zł of output tax; the FP invoice's 23,00 is not added.
    EXPECT_EQ(declaration.P38, 455);
    EXPECT_EQ(declaration.Field(TJpkField::jf19), 1700);

    // "Obowiązek kasy" for 2027: the card on record since 1 January puts the company on the register; the
    // year counts the reports' net sales, 1 700,00 + 800,00 = 2 500,00, and skips the FP invoice.
    auto* obligation = Open<TfrmFiscalObligation>(QStringLiteral("FISCAL_OBLIGATION"));
    ASSERT_TRUE(obligation);
    obligation->LoadYear(2027);
    const TFiscalObligationSummary& summary = obligation->Summary();
    EXPECT_EQ(summary.Year, 2027);
    EXPECT_EQ(summary.State, TFiscalObligationState::fosRegister);
    EXPECT_EQ(summary.RegisterFrom, EncodeDate(2027, 1, 1));
    const TFiscalObligationMonth& january = summary.Current.Months[1];
    EXPECT_EQ(january.Register, net23 + net8);
    EXPECT_EQ(january.Register, ShopRoadC("2500.00"));
    EXPECT_EQ(january.Invoices, Currency());
    EXPECT_EQ(january.ToRegister, Currency());
    EXPECT_EQ(january.Documents, 3);
    EXPECT_EQ(summary.Current.Total, ShopRoadC("2500.00"));
}
