// A trading company's January in the books: two approved purchases of goods received into the warehouse, an
// issued sale whose WZ takes them out at FIFO cost, a stocktaking shortage on an RW and three days of the
// shop's fiscal register go to the books through "Zaksięguj okres" run by its buttons. Each document lands once,
// the stock ones in "MAG" by the stock scheme, the fiscal reports on the cash desk assigned to their register;
// the turnovers are compared with sums worked out here. The program is then closed and opened again on the same
// database file, and the month is all there.

#include "AppTestSupport.h"
#include "TradingRoadSupport.h"
#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrLinkSettingsForm.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/testing/FakeClock.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "stock/testing/StockPurchaseInvoices.h"
#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

Currency BooksRoadZl(const char* AValue) { return Currency::FromString(QString::fromUtf8(AValue)); }

// One line of the month's journal as the test compares it: journal, source kind and the document's number.
QString BooksRoadLine(const TKrDocumentRow& ARow)
{
    return QStringLiteral("%1 %2 %3").arg(ARow.JournalCode).arg(static_cast<int>(ARow.Source)).arg(ARow.DocumentNumber);
}

class TradingRoadBooksTest : public TradingRoadWindowsTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        TDbConnection& connection = Session.Database->UniConnection();
        SaveMonthlyVatFrom(EncodeDate(2027, 1, 1));

        SessionSyncBooks(Session);
        ASSERT_TRUE(Session.Books);
        ASSERT_TRUE(Session.Products) << "the stock store is linked before the books are set up";
        Year = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(Session.Company.Id, EncodeDate(2027, 1, 1)),
                                      Session.User.Login)
                   .Year;
        ASSERT_NE(Year.Id, 0);

        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&connection, Session.User.Id, Session.User.Login));
        Contractors = std::make_unique<TContractorRepository>(&connection, Session.Company.Id);
        Supplier = SaveWarsawContractor(QStringLiteral("Gamma"), QStringLiteral("1234563218"));
        Buyer = SaveWarsawContractor(QStringLiteral("Beta"), QStringLiteral("7251801126"));
    }

    // A purchase of goods A from the supplier, approved as the purchases window approves it.
    TPurchaseInvoice ApprovedGoods(const char* ANumber, TDateTime ADay, double AQuantity, double APrice, const char* ANet)
    {
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
        return ApprovedPurchaseFrom(Supplier, QString::fromUtf8(ANumber), ADay, {StockTestPurchaseLine(1, "Towar A", "TOW-A", AQuantity, APrice, ANet)});
    }


    TInvoice IssuedSale(const TProduct& AProduct, TDateTime ADay, int AQuantity, const char* ANet)
    {
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
        TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
        invoices.EnsureDefaultSeries();
        TInvoiceLine line;
        line.ProductId = AProduct.Id;
        line.Name = AProduct.Name;
        line.UnitName = QStringLiteral("szt.");
        line.Quantity = AQuantity;
        line.NetPrice = BooksRoadZl(ANet).ToDouble() / AQuantity;
        line.NetValue = BooksRoadZl(ANet);
        line.VatRate = QStringLiteral("23");
        return IssuedInvoiceTo(invoices, Buyer, ADay, ADay + 14, {line});
    }

    // "Zaksięguj okres" for January from the ribbon: the plan's new items by kind (with their schemes and
    // journals checked), executed by its button.
    QMap<TKrSourceKind, int> PostJanuary(QStringList& AErrors)
    {
        QMap<TKrSourceKind, int> fresh;
        auto* posting = Open<TfrmKrPosting>(QStringLiteral("KR_POSTING"));
        if (!posting) return fresh;
        posting->SelectPeriod(Year.Id, 1);
        QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
        for (const TKrPlanItem& item : posting->Plan().Items) {
            if (item.Action == kpaRefresh) AErrors << QStringLiteral("refreshed: ") + item.Number();
            if (item.Action != kpaNew) continue;
            ++fresh[item.Source.Kind];
            if (!item.Posting.FirstError().isEmpty()) AErrors << item.Number() + QStringLiteral(": ") + item.Posting.FirstError();
            if (item.Source.Kind == kskStock) {
                EXPECT_EQ(item.Posting.SchemeName, QStringLiteral("Dokument magazynowy")) << item.Number().toStdString();
            }
        }
        if (!fresh.isEmpty()) {
            EXPECT_TRUE(posting->ExecuteButton()->isEnabled()) << posting->StatusText().toStdString();
            QTest::mouseClick(posting->ExecuteButton(), Qt::LeftButton);
        }
        posting->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return fresh;
    }

    TKrDocumentRows JanuaryDocuments()
    {
        TKrDocumentFilter filter = InitKrDocumentFilter(Year.Id);
        filter.PeriodNumber = 1;
        return Session.Books->Journals().GetDocuments(Session.Company.Id, filter);
    }

    QStringList JanuaryJournal()
    {
        QStringList lines;
        for (const TKrDocumentRow& row : JanuaryDocuments()) lines << BooksRoadLine(row);
        lines.sort();
        return lines;
    }

    // Debit/credit of January on an account ("0.00/0.00" when it has none).
    QString Turnover(const QString& AAccount)
    {
        for (const TKrTurnover& t : Session.Books->Journals().GetTurnovers(Session.Company.Id, Year.Id, 1, 1, false))
            if (t.AccountNumber == AAccount) return t.PeriodDebit.ToPlainString(2) + u'/' + t.PeriodCredit.ToPlainString(2);
        return QStringLiteral("0.00/0.00");
    }

    TFakeClock Clock{QDateTime(QDate(2027, 2, 3), QTime(9, 0))};
    std::unique_ptr<TContractorRepository> Contractors;
    TKrYear Year;
    int Supplier = 0, Buyer = 0;
};

TEST_F(TradingRoadBooksTest, JanuaryIsPostedOnceBalancedAndSurvivesARestart)
{
    OpenMain();
    TProductRepository& products = *Session.Products;
    TProduct a = NewProduct(Session.Company.Id, TProductKind::pkGoods);
    a.Code = QStringLiteral("TOW-A");
    a.Name = QStringLiteral("Towar A");
    products.SaveProduct(a, Session.User.Login);

    // Bought 60 at 10,00 and 40 at 12,00 net, VAT 23 %: 600,00 + 138,00 and 480,00 + 110,40.
    const TPurchaseInvoice first = ApprovedGoods("FZ 1/01/2027", EncodeDate(2027, 1, 4), 60, 10, "600.00");
    const TPurchaseInvoice second = ApprovedGoods("FZ 2/01/2027", EncodeDate(2027, 1, 8), 40, 12, "480.00");
    ASSERT_EQ(first.State, TPurchaseState::pstApproved);
    const QStringList received = ReceiveThroughTheWindow({first.Id, second.Id});
    ASSERT_EQ(received.size(), 2) << received.join(u'|').toStdString();

    // Sold 70 at 20,00 net: 1 400,00 + 322,00 VAT; its WZ goes out at 60 × 10,00 + 10 × 12,00 = 720,00.
    const TInvoice sale = IssuedSale(a, EncodeDate(2027, 1, 15), 70, "1400.00");
    TStockDocument wz;
    ASSERT_TRUE(products.FindSourceDocument(Session.Company.Id, TStockSource::ssSalesInvoice, sale.Id, wz)) << sale.Number.toStdString();

    // Counted on 31 January one below the book stock of 30: the RW takes the unit of the 12,00 layer.
    TStockInventoryRepository sheets(&products);
    TStockInventory sheet;
    sheet.InitNew(Session.Company.Id, EncodeDate(2027, 1, 31));
    sheets.CreateInventoryOf(sheet, {a.Id}, Session.User.Login);
    sheet.CountStart = EncodeDate(2027, 1, 31) + 8.0 / 24;
    sheet.CountEnd = EncodeDate(2027, 1, 31) + 10.0 / 24;
    ASSERT_EQ(sheet.Lines.size(), 1);
    ASSERT_EQ(sheet.Lines[0].Stock, BooksRoadZl("30"));
    sheet.Lines[0].IsCounted = true;
    sheet.Lines[0].Counted = BooksRoadZl("29");
    sheets.SaveInventory(sheet, Session.User.Login);
    ASSERT_FALSE(sheets.CloseInventory(sheet.Id, Session.User.Login).IssueNumber.isEmpty());

    // The shop's register and three daily reports: gross 246,00 (VAT 46,00) at 23 % and 108,00 (8,00) at 8 %;
    // 123,00 (23,00) at 23 %; 216,00 (16,00) at 8 %.
    TCashDesk desk;
    {
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
        TCashDeskRepository cash(&Session.Database->UniConnection(), Session.Company.Id);
        cash.CreateSchema();
        desk = TCashDesk::NewDesk(Session.Company.Id, EncodeDate(2027, 1, 1));
        desk.Symbol = QStringLiteral("KG");
        desk.Name = QStringLiteral("Kasa główna");
        cash.SaveDesk(desk, Session.User.Login);
        TFiscalRepository fiscal(&Session.Database->UniConnection(), Session.Company.Id);
        fiscal.CreateSchema();
        TFiscalDevice device;
        device.DeviceNo = QStringLiteral("ABC12345678");
        device.RegistrationNo = QStringLiteral("EW-1");
        device.Name = QStringLiteral("Kasa sklepu");
        device.ActiveFrom = EncodeDate(2027, 1, 1);
        fiscal.SaveDevice(device);
        const struct {
            int Day;
            TFiscalRateTotals Rates;
        } reports[] = {
            {10, {MakeFiscalRateTotal(QStringLiteral("23"), BooksRoadZl("246.00"), BooksRoadZl("46.00")),
                  MakeFiscalRateTotal(QStringLiteral("8"), BooksRoadZl("108.00"), BooksRoadZl("8.00"))}},
            {11, {MakeFiscalRateTotal(QStringLiteral("23"), BooksRoadZl("123.00"), BooksRoadZl("23.00"))}},
            {12, {MakeFiscalRateTotal(QStringLiteral("8"), BooksRoadZl("216.00"), BooksRoadZl("16.00"))}},
        };
        int number = 0;
        for (const auto& r : reports) {
            TFiscalDailyReport report;
            report.ReportNo = ++number;
            report.SaleDate = EncodeDate(2027, 1, r.Day);
            report.DeviceNo = device.DeviceNo;
            report.Rates = r.Rates;
            fiscal.SaveReport(report, Session.User.Login);
        }
    }

    // The register's takings go to desk KG, assigned in the books' document settings.
    const auto settingsShown = OnModal<TfrmKrSourceSettings>([&](TfrmKrSourceSettings* AWindow) {
        int row = -1;
        for (int i = 0; i < AWindow->DeviceCount(); ++i)
            if (AWindow->DeviceNoAt(i) == QStringLiteral("ABC12345678")) row = i;
        ASSERT_GE(row, 0);
        // The grid's first column numbers its rows from 1.
        ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(AWindow, "grdDevices"), row + 1, 0));
        auto* desks = WindowPart<QComboBox>(AWindow, "Kasa gotówkowa:");
        desks->setCurrentIndex(desks->findText(QStringLiteral("Kasa główna"), Qt::MatchContains));
        ASSERT_GE(desks->currentIndex(), 0);
        WindowPart<QPushButton>(AWindow, "Przypisz")->click();
        ASSERT_EQ(AWindow->DeskAt(row), desk.Id) << AWindow->StatusText().toStdString();
        EXPECT_TRUE(ClickFooter(AWindow, QStringLiteral("Zapisz"))) << AWindow->StatusText().toStdString();
    });
    Click(QStringLiteral("KR_SOURCE_SETTINGS"));
    ASSERT_TRUE(*settingsShown);

    QStringList errors;
    const QMap<TKrSourceKind, int> posted = PostJanuary(errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(posted, (QMap<TKrSourceKind, int>{{kskPurchaseInvoice, 2}, {kskSalesInvoice, 1}, {kskStock, 4}, {kskFiscalReport, 3}}));

    // Each document once; the stock ones in MAG.
    const TKrDocumentRows rows = JanuaryDocuments();
    ASSERT_EQ(rows.size(), 10);
    QMap<QString, int> perSource;
    Currency debit, credit;
    for (const TKrDocumentRow& row : rows) {
        ++perSource[QStringLiteral("%1/%2").arg(static_cast<int>(row.Source)).arg(row.SourceId)];
        if (row.Source == kskStock) {
            EXPECT_EQ(row.JournalCode, QStringLiteral("MAG")) << row.DocumentNumber.toStdString();
        }
        const TKrDocument document = Session.Books->Journals().GetDocument(row.Id);
        EXPECT_TRUE(document.Difference().IsZero()) << row.DocumentNumber.toStdString();
        debit += document.DebitTotal();
        credit += document.CreditTotal();
    }
    for (auto it = perSource.cbegin(); it != perSource.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(debit, credit);
    for (const TStockDocument& d : products.GetDocuments(Session.Company.Id, 2027, {}))
        EXPECT_EQ(Session.Books->Journals().FindDocumentsBySource(Session.Company.Id, kskStock, d.Id).size(), 1) << StockDocumentNumber(d).toStdString();

    // 330: in 600,00 + 480,00 = 1 080,00; out 720,00 (WZ) + 12,00 (RW) = 732,00.
    // 731: the purchases' cost 1 080,00 and the WZ 720,00 = 1 800,00 debit; the PZ move 1 080,00 to 330.
    // 100 (desk KG): 246,00 + 108,00 + 123,00 + 216,00 = 693,00.
    // 222: the sale's 322,00 and the reports' 46,00 + 8,00 + 23,00 + 16,00 = 93,00, in all 415,00.
    const struct {
        QString Account;
        const char* Expected;
    } turnovers[] = {
        {QStringLiteral("330"), "1080.00/732.00"},
        {QStringLiteral("731"), "1800.00/1080.00"},
        {QStringLiteral("100"), "693.00/0.00"},
        {QStringLiteral("100-KG"), "693.00/0.00"},
        {QStringLiteral("222"), "0.00/415.00"},
        {QStringLiteral("761"), "12.00/0.00"},
        {QStringLiteral("730"), "0.00/2000.00"},
    };
    QMap<QString, QString> before;
    for (const auto& t : turnovers) {
        before[t.Account] = Turnover(t.Account);
        EXPECT_EQ(before[t.Account], QString::fromLatin1(t.Expected)) << t.Account.toStdString();
    }
    const QStringList journal = JanuaryJournal();

    // A second run finds nothing to write.
    errors.clear();
    EXPECT_TRUE(PostJanuary(errors).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(JanuaryJournal(), journal);

    // Closed and started again on the same file: the month's documents, journal and turnovers are all there,
    // and posting January again still writes nothing.
    RestartProgram();
    ASSERT_TRUE(Main);
    ASSERT_TRUE(Session.Books);
    ASSERT_TRUE(Session.Products);
    EXPECT_EQ(JanuaryJournal(), journal);
    auto* booked = Open<TfrmKrDocuments>(QStringLiteral("KR_DOCUMENTS"));
    ASSERT_TRUE(booked);
    booked->SelectYear(Year.Id);
    booked->SelectPeriod(1);
    QStringList listed;
    for (const TKrDocumentRow& row : booked->Rows()) listed << BooksRoadLine(row);
    listed.sort();
    EXPECT_EQ(listed, journal) << "the journal window after the restart";
    for (const auto& t : turnovers) EXPECT_EQ(Turnover(t.Account), before[t.Account]) << t.Account.toStdString();
    TInvoice storedSale;
    EXPECT_TRUE(TInvoiceRepository(&Session.Database->UniConnection(), Session.Company.Id).FindById(sale.Id, storedSale));
    EXPECT_EQ(storedSale.Number, sale.Number);
    TPurchaseRepository storedPurchases(&Session.Database->UniConnection(), Session.Company.Id);
    for (const TPurchaseInvoice& p : {first, second}) EXPECT_EQ(storedPurchases.Load(p.Id).State, TPurchaseState::pstApproved) << p.Number.toStdString();
    QStringList stock;
    for (const TStockDocument& d : Session.Products->GetDocuments(Session.Company.Id, 2027, {})) stock << StockDocumentNumber(d);
    EXPECT_EQ(stock.size(), 4) << stock.join(u'|').toStdString();
    EXPECT_EQ(TFiscalRepository(&Session.Database->UniConnection(), Session.Company.Id)
                  .GetReports(EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31))
                  .size(),
              3);
    EXPECT_EQ(Session.Products->StockOf(a.Id, 0, 0), BooksRoadZl("29"));
    errors.clear();
    EXPECT_TRUE(PostJanuary(errors).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(JanuaryJournal(), journal);
}

} // namespace
