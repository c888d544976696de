// A trading company's month in the running program: goods bought on two approved purchase invoices are
// received through the receipt-from-purchase window, sold on an issued invoice whose WZ takes them out at
// FIFO cost, and counted on a stocktaking whose shortage leaves on an RW at the cost of the last layer; the month
// goes out in a JPK_MAG file saved from its window and to the books through their stock source.

#include "AppTestSupport.h"
#include "TradingRoadSupport.h"
#include "ledger/links/uKrStockSource.h"
#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/jpk/uStockJpkMagSchemas.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockJpkMagForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "ui/testing/uAppWindowParts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

Currency TradingC(const char* AValue)
{
    return Currency::FromString(QString::fromUtf8(AValue));
}

Currency LinesValue(const TStockDocument& ADocument)
{
    Currency sum;
    for (const TStockLine& l : ADocument.Lines) sum += l.Value();
    return sum;
}

class TradingRoadTest : public TradingRoadWindowsTest {};

} // namespace

TEST_F(TradingRoadTest, GoodsBoughtReceivedSoldAtFifoCostAndCounted)
{
    OpenMain();
    SaveCompanyAddress(); // the seller's address, without which no invoice is issued
    TProductRepository& products = *Session.Products;
    TProduct a = NewProduct(Session.Company.Id, TProductKind::pkGoods);
    a.Code = QStringLiteral("TOW-A");
    a.Name = QStringLiteral("Towar A");
    products.SaveProduct(a, Session.User.Login);

    // Bought from Gamma: 60 at 10,00 zł and 40 at 12,00 zł net, each typed in the purchase window and approved.
    ASSERT_NE(ContractorThroughTheWindow("Gamma", "Hurtownia Gamma sp. z o.o.", "5260250274", "ul. Polna 1", "00-950 Warszawa").Id, 0);
    const TPurchaseInvoice first = ApprovedThroughThePurchaseWindow("FZ 1/01/2027", "Gamma", a.Id, 60, 10);
    const TPurchaseInvoice second = ApprovedThroughThePurchaseWindow("FZ 2/01/2027", "Gamma", a.Id, 40, 12);
    ASSERT_NE(first.Id, 0);
    ASSERT_NE(second.Id, 0);

    const QStringList received = ReceiveThroughTheWindow({first.Id, second.Id});
    ASSERT_EQ(received.size(), 2) << received.join(u'|').toStdString();
    for (const QString& status : received) EXPECT_TRUE(status.startsWith(QStringLiteral("Zapisano PZ "))) << status.toStdString();
    for (const auto& [purchase, quantity, value] : {std::tuple{first.Id, "60", "600.00"}, std::tuple{second.Id, "40", "480.00"}}) {
        TStockDocument pz;
        ASSERT_TRUE(products.FindSourceDocument(Session.Company.Id, TStockSource::ssPurchaseInvoice, purchase, pz)) << purchase;
        ASSERT_EQ(pz.Lines.size(), 1);
        EXPECT_EQ(pz.Lines[0].ProductId, a.Id);
        EXPECT_EQ(pz.Lines[0].Quantity, TradingC(quantity));
        EXPECT_EQ(LinesValue(pz), TradingC(value));
    }
    EXPECT_EQ(products.StockOf(a.Id, 0, 0), TradingC("100"));

    // Sold: 70 pieces on an issued invoice; its WZ takes the older layer first.
    ASSERT_NE(ContractorThroughTheWindow("Beta", "Beta sp. z o.o.", "7251801126", "ul. Długa 5", "90-001 Łódź").Id, 0);
    auto* invoices = OpenRoadTab<TfrmInvoices>("INVOICES");
    ASSERT_TRUE(invoices);
    const TInvoiceListItem invoice = SaleThroughTheWindow(invoices, "Beta", a.Id, 70, 20);
    CloseRoadTab(invoices);
    ASSERT_NE(invoice.Id, 0);
    EXPECT_EQ(invoice.TotalNet, TradingC("1400.00"));
    TStockDocument wz;
    ASSERT_TRUE(products.FindSourceDocument(Session.Company.Id, TStockSource::ssSalesInvoice, invoice.Id, wz));
    EXPECT_EQ(wz.Date, Date());
    Currency issuedQuantity;
    for (const TStockLine& l : wz.Lines) issuedQuantity += l.Quantity;
    EXPECT_EQ(issuedQuantity, TradingC("-70"));
    // 60 × 10,00 + 10 × 12,00
    const Currency fifoCost = MultiplyRounded(TradingC("60"), TradingC("10.00"), 2) + MultiplyRounded(TradingC("10"), TradingC("12.00"), 2);
    ASSERT_EQ(fifoCost, TradingC("720.00"));
    EXPECT_EQ(LinesValue(wz), -fifoCost);
    EXPECT_EQ(products.StockOf(a.Id, 0, 0), TradingC("30"));

    // Counted one below the book stock: the shortage leaves at the cost of the layer still in stock.
    TStockInventoryRepository sheets(&products);
    TStockInventory sheet;
    sheet.InitNew(Session.Company.Id, Date());
    sheets.CreateInventoryOf(sheet, {a.Id}, Session.User.Login);
    sheet.CountStart = Date() + 8.0 / 24;
    sheet.CountEnd = Date() + 10.0 / 24;
    ASSERT_EQ(sheet.Lines.size(), 1);
    EXPECT_EQ(sheet.Lines[0].Stock, TradingC("30"));
    sheet.Lines[0].IsCounted = true;
    sheet.Lines[0].Counted = TradingC("29");
    sheets.SaveInventory(sheet, Session.User.Login);
    const TStockCountResult closed = sheets.CloseInventory(sheet.Id, Session.User.Login);
    EXPECT_FALSE(closed.IssueNumber.isEmpty());
    EXPECT_TRUE(closed.ReceiptNumber.isEmpty());
    TStockDocument rw;
    for (const TStockDocument& d : products.GetSourceDocuments(Session.Company.Id, TStockSource::ssInventory, sheet.Id))
        if (d.Kind == TStockDocumentKind::sdkIssue) rw = d;
    EXPECT_EQ(rw.Description, QStringLiteral("Niedobory z inwentaryzacji"));
    ASSERT_EQ(rw.Lines.size(), 1);
    EXPECT_EQ(rw.Lines[0].Quantity, TradingC("-1"));
    EXPECT_EQ(LinesValue(rw), TradingC("-12.00"));
    EXPECT_EQ(products.StockOf(a.Id, 0, 0), TradingC("29"));

    // The month in JPK_MAG, saved from its window over the stock documents; the file passes the schema the
    // program carries and each document carries the value the road computed.
    Click(QStringLiteral("STOCK"));
    auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
    ASSERT_TRUE(documents);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    const TDateTime monthStart = EncodeDate(year, month, 1);
    QTemporaryDir dir;
    QString xml;
    QString status;
    QMap<QString, Currency> values;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmStockJpkMag*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* jpk = qobject_cast<TfrmStockJpkMag*>(QApplication::activeModalWidget());
        if (!jpk) return;
        jpk->SetSubject(TradingRoadJpkSubject(jpk->Subject()));
        jpk->SetPeriod(monthStart, Date());
        jpk->LoadDocuments();
        for (const TStockJpkMagDocument& d : jpk->Documents())
            values[TStockJpkMagBuilder::SectionSymbol(d.Section) + u' ' + d.Number] = d.Value();
        jpk->FileSaver = [&](const QString& AName, const QString& AXml, QString& ASaved) {
            ASaved = dir.filePath(AName);
            QFile f(ASaved);
            xml = AXml;
            return f.open(QIODevice::WriteOnly) && f.write(AXml.toUtf8()) > 0;
        };
        jpk->SaveFile();
        status = jpk->StatusText() + u'|' + StockJpkMagIssueTexts(jpk->Issues()).join(u'|');
        jpk->reject();
    });
    ASSERT_TRUE(documents->OpenJpkMag());
    documents->close();
    ASSERT_FALSE(xml.isEmpty()) << status.toStdString();
    EXPECT_EQ(TStockJpkMagSchemas::ValidateXml(xml, TStockJpkMagVersion::jmv2), QStringList());
    Currency wzValue;
    Currency pzValue;
    Currency rwValue;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("WZ "))) wzValue += it.value();
        if (it.key().startsWith(QStringLiteral("PZ "))) pzValue += it.value();
        if (it.key().startsWith(QStringLiteral("RW "))) rwValue += it.value();
    }
    EXPECT_EQ(values.size(), 4) << QStringList(values.keys()).join(u'|').toStdString() << status.toStdString();
    EXPECT_EQ(pzValue, TradingC("1080.00"));
    EXPECT_EQ(wzValue, fifoCost);
    EXPECT_EQ(rwValue, TradingC("12.00"));

    // The same documents as the books' stock source hands them to posting: what entered and what left.
    QStringList booked;
    for (const TKrSourceDocument& d : TKrStockSource(&products).GetDocuments(Session.Company.Id, monthStart, Date())) {
        Currency in;
        Currency out;
        QStringList categories;
        for (const TKrSourceLine& l : d.Lines) {
            in += TKrNamedValueArrayHelper::ValueOf(l.Values, QStringLiteral("PRZYCHOD"));
            out += TKrNamedValueArrayHelper::ValueOf(l.Values, QStringLiteral("ROZCHOD"));
            if (!categories.contains(l.Category)) categories.append(l.Category);
        }
        booked.append(QStringLiteral("%1 %2 +%3 -%4").arg(d.DocumentKind, categories.join(u','), in.ToPlainString(), out.ToPlainString()));
    }
    booked.sort();
    EXPECT_EQ(booked, (QStringList{QStringLiteral("PZ PZ +480.00 -0.00"), QStringLiteral("PZ PZ +600.00 -0.00"),
                                   QStringLiteral("RW INW_NIEDOBOR +0.00 -12.00"), QStringLiteral("WZ WZ +0.00 -720.00")}));
}

TEST_F(TradingRoadTest, TheWavesWindowsBuiltSoFarAreInTheRibbon)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Sprzedaż")).contains(QStringLiteral("Kasa fiskalna")));
    for (const char* key : {"PRODUCTS", "PRODUCTS_SERVICES", "STOCK", "STOCK_ORDERS", "STOCK_PRICELISTS", "STOCK_INVENTORY", "STOCK_BATCHES",
                            "STOCK_ASSEMBLY", "FISCAL", "FISCAL_OBLIGATION"})
        EXPECT_NE(Main->findChild<QAction*>(QString::fromLatin1(key)), nullptr) << key;
}
