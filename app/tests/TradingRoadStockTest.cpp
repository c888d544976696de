// The stock side of a trading company's month in the running program: a catalogue with batches, a set and a
// price list for a group; a supplier order realised by two purchases received through the receipt window; a
// sale, a customer order issued from the orders window, the set assembled from its recipe and a correction
// that brings goods back; the month-end count with its shortage and surplus; and the month's JPK_MAG and
// turnover file. Every figure is worked out below by hand as the quantities move.

#include "AppTestSupport.h"
#include "TradingRoadSupport.h"
#include "contractors/register/uContractorRepository.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "stock/uPriceLists.h"
#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/uStockOrderRepository.h"
#include "stock/jpk/uStockJpkMagSchemas.h"
#include "stock/windows/uProductComponentForm.h"
#include "stock/windows/uProductForm.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uProductsForm.h"
#include "stock/windows/uStockAssemblyForm.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/windows/uStockJpkMagForm.h"
#include "stock/windows/uStockLineBatchForm.h"
#include "stock/windows/uStockLineForm.h"
#include "stock/windows/uPriceListForm.h"
#include "stock/windows/uPriceListsForm.h"
#include "stock/windows/uStockOrderForm.h"
#include "stock/windows/uStockOrderLineForm.h"
#include "stock/windows/uStockOrderRealizeForm.h"
#include "stock/windows/uStockOrdersForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "stock/windows/uStockTurnoverForm.h"
#include "ui/testing/uAppWindowParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

Currency StockRoadC(const char* AValue)
{
    return Currency::FromString(QString::fromUtf8(AValue));
}

Currency StockRoadTimes(const char* AQuantity, const char* APrice)
{
    return MultiplyRounded(StockRoadC(AQuantity), StockRoadC(APrice), 2);
}

Currency StockRoadLinesValue(const TStockDocument& ADocument)
{
    Currency sum;
    for (const TStockLine& l : ADocument.Lines) sum += l.Value();
    return sum;
}

// Signed quantity and value of one item's lines on a document.
std::pair<Currency, Currency> StockRoadItemMove(const TStockDocument& ADocument, int AProductId)
{
    Currency quantity, value;
    for (const TStockLine& l : ADocument.Lines)
        if (l.ProductId == AProductId) {
            quantity += l.Quantity;
            value += l.Value();
        }
    return {quantity, value};
}

class TradingRoadStockTest : public TradingRoadWindowsTest {
protected:
    // Adds a goods item through the catalogue's "Dodaj towar" and its card; the recipe's components are added on
    // the card through its component window and the pick of the component.
    int AddedThroughTheCard(QWidget* ACatalogue, const char* ACode, const char* AName, double ANetPrice, const char* AGroup, bool ABatches,
                            const QList<std::pair<int, double>>& ARecipe = {})
    {
        int id = 0;
        QString status;
        TradingRoadOnModal<TfrmProduct>([&](TfrmProduct* ACard) {
            WindowPart<QLineEdit>(ACard, "Kod (indeks)")->setText(QString::fromUtf8(ACode));
            WindowPart<QLineEdit>(ACard, "Nazwa")->setText(QString::fromUtf8(AName));
            WindowPart<QLineEdit>(ACard, "Jednostka miary")->setText(QStringLiteral("szt."));
            WindowPart<TFilterComboBox>(ACard, "Grupa")->setEditText(QString::fromUtf8(AGroup));
            WindowPart<TNumberEdit>(ACard, "Netto")->SetValue(ANetPrice);
            WindowPart<QCheckBox>(ACard, "Ewidencja partii - numer partii i data ważności przyjęć, wydanie od najkrótszej daty ważności")
                ->setChecked(ABatches);
            // The first component asks to save the new item first.
            Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
            for (const auto& entry : ARecipe) {
                const int component = entry.first;
                const double quantity = entry.second;
                TradingRoadOnModal<TfrmProductComponent>([component, quantity](TfrmProductComponent* APart) {
                    TradingRoadPickNext(component);
                    WindowPart<QPushButton>(APart, "Wybierz...")->click();
                    WindowPart<TNumberEdit>(APart, "Ilość na 1 szt.")->SetValue(quantity);
                    WindowPart<QPushButton>(APart, "Zapisz")->click();
                    if (APart->isVisible()) APart->reject();
                });
                WindowPart<QPushButton>(ACard, "Dodaj")->click();
            }
            Answer = nullptr;
            WindowPart<QPushButton>(ACard, "Zapisz")->click();
            status = ACard->StatusText();
            id = ACard->Product().Id;
            if (ACard->isVisible()) ACard->reject();
        });
        WindowPart<QPushButton>(ACatalogue, "Dodaj towar")->click();
        EXPECT_NE(id, 0) << ACode << ' ' << status.toStdString();
        return id;
    }

    // Enters an order through the orders window's button and the order's window: the party chosen from the list,
    // one line picked in the line window. ABeforeLine may look at the line window first.
    int OrderedThroughTheWindow(QWidget* AOrders, const char* AButton, const char* AParty, int AProductId, double AQuantity, double APrice,
                                const std::function<void(TfrmStockOrderLine*)>& ABeforeLine = {})
    {
        int id = 0;
        QString status;
        TradingRoadOnModal<TfrmStockOrder>([&](TfrmStockOrder* AOrder) {
            auto* party = WindowPart<TFilterComboBox>(AOrder, "cmbParty");
            for (int i = 0; i < party->count(); ++i)
                if (party->itemText(i).contains(QString::fromUtf8(AParty))) party->setCurrentIndex(i);
            TradingRoadOnModal<TfrmStockOrderLine>([&](TfrmStockOrderLine* ALine) {
                if (ABeforeLine) ABeforeLine(ALine);
                TradingRoadPickNext(AProductId);
                WindowPart<QPushButton>(ALine, "btnPick")->click();
                WindowPart<TNumberEdit>(ALine, "edtQuantity")->SetValue(AQuantity);
                if (APrice >= 0) WindowPart<TNumberEdit>(ALine, "edtPrice")->SetValue(APrice);
                WindowPart<QPushButton>(ALine, "OK")->click();
                if (ALine->isVisible()) ALine->reject();
            });
            WindowPart<QPushButton>(AOrder, "btnAddLine")->click();
            WindowPart<QPushButton>(AOrder, "btnSave")->click();
            status = AOrder->StatusText();
            id = AOrder->Order().Id;
            if (AOrder->isVisible()) AOrder->reject();
        });
        WindowPart<QPushButton>(AOrders, AButton)->click();
        EXPECT_NE(id, 0) << AButton << ' ' << status.toStdString();
        return id;
    }

    TStockDocument SourceDocument(TStockSource ASource, int AId)
    {
        TStockDocument d;
        EXPECT_TRUE(Session.Products->FindSourceDocument(Session.Company.Id, ASource, AId, d)) << AId;
        return d;
    }
};

// One product's month as the test computes it.
struct TStockRoadRow {
    Currency InQuantity, InValue, OutQuantity, OutValue;
    void In(const char* AQuantity, Currency AValue)
    {
        InQuantity += StockRoadC(AQuantity);
        InValue += AValue;
    }
    void Out(const char* AQuantity, Currency AValue)
    {
        OutQuantity += StockRoadC(AQuantity);
        OutValue += AValue;
    }
    Currency CloseQuantity() const { return InQuantity - OutQuantity; }
    Currency CloseValue() const { return InValue - OutValue; }
};

} // namespace

TEST_F(TradingRoadStockTest, TheMonthsGoodsFromOrderToCountAndReport)
{
    // The month's business on 11 January 2027, its count and reports on the 31st.
    TFakeClock clock(QDateTime(QDate(2027, 1, 11), QTime(9, 0)));
    const int year = 2027;
    const TDateTime monthStart = EncodeDate(year, 1, 1);
    const TDateTime monthEnd = EncodeDate(year, 1, 31);
    OpenMain();
    SaveCompanyAddress(); // the seller's address, without which no invoice is issued
    TProductRepository& products = *Session.Products;
    const int companyId = Session.Company.Id;

    // --- The catalogue: A in pieces, B in batches with an expiry date, C assembled from 2 A and 1 B.
    TProduct a, b, c;
    {
        auto* catalogue = OpenRoadTab<TfrmProducts>("PRODUCTS");
        ASSERT_TRUE(catalogue);
        const int idA = AddedThroughTheCard(catalogue, "TOW-A", "Towar A", 20, "TOWARY", false);
        const int idB = AddedThroughTheCard(catalogue, "TOW-B", "Towar B", 9, "TOWARY", true);
        const int idC = AddedThroughTheCard(catalogue, "KPL-C", "Zestaw C", 80, "ZESTAWY", false, {{idA, 2}, {idB, 1}});
        CloseRoadTab(catalogue);
        ASSERT_TRUE(products.FindProduct(idA, a) && products.FindProduct(idB, b) && products.FindProduct(idC, c));
    }
    EXPECT_EQ(a.UnitName, QStringLiteral("szt."));
    EXPECT_FALSE(a.TrackBatches);
    EXPECT_TRUE(b.TrackBatches);
    EXPECT_EQ(c.Group, QStringLiteral("ZESTAWY"));
    EXPECT_EQ(c.NetPrice, StockRoadC("80.00"));
    QStringList recipe;
    for (const TProductComponent& part : products.GetComponents(c.Id)) recipe << part.Code + u' ' + part.Quantity.ToPlainString();
    EXPECT_EQ(recipe, (QStringList{QStringLiteral("TOW-A ") + StockRoadC("2").ToPlainString(), QStringLiteral("TOW-B ") + StockRoadC("1").ToPlainString()}));

    // A price list that gives the group of sets 12,5 % off for the contractor Beta: 80,00 × (100 − 12,5) / 100 = 70,00.
    const TContractor beta = ContractorThroughTheWindow("Beta", "Beta sp. z o.o.", "7251801126", "ul. Długa 5", "90-001 Łódź");
    ASSERT_NE(beta.Id, 0);
    // The list is made in its window: the group with its discount, Beta assigned, saved.
    {
        auto* lists = OpenRoadTab<TfrmPriceLists>("STOCK_PRICELISTS");
        ASSERT_TRUE(lists);
        QString saved;
        TradingRoadOnModal<TfrmPriceList>([&](TfrmPriceList* AWindow) {
            WindowPart<QLineEdit>(AWindow, "edtName")->setText(QStringLiteral("Hurtowy"));
            WindowPart<QCheckBox>(AWindow, "chkActive")->setChecked(true);
            auto* group = WindowPart<TFilterComboBox>(AWindow, "Grupa");
            group->setCurrentIndex(group->findText(QStringLiteral("ZESTAWY")));
            WindowPart<QPushButton>(AWindow, "Dodaj grupę")->click();
            WindowPart<TFilterComboBox>(AWindow, "Zaznaczona pozycja")->setCurrentIndex(1); // "Rabat %"
            WindowPart<TNumberEdit>(AWindow, "Wartość")->SetValue(12.5);
            WindowPart<QPushButton>(AWindow, "Zastosuj")->click();
            auto* party = WindowPart<TFilterComboBox>(AWindow, "cmbParty");
            for (int i = 0; i < party->count(); ++i)
                if (party->itemText(i).contains(QStringLiteral("Beta"))) party->setCurrentIndex(i);
            WindowPart<QPushButton>(AWindow, "btnAssign")->click();
            WindowPart<QPushButton>(AWindow, "Zapisz")->click();
            saved = AWindow->StatusText();
            if (AWindow->isVisible()) AWindow->reject();
        });
        WindowPart<QPushButton>(lists, "Nowy cennik")->click();
        CloseRoadTab(lists);
        EXPECT_TRUE(saved.startsWith(QStringLiteral("Zapisano cennik Hurtowy"))) << saved.toStdString();
    }
    TPriceListRepository priceLists(&products);
    TPriceList wholesale;
    ASSERT_TRUE(priceLists.PriceListOf(companyId, beta.Id, wholesale));
    ASSERT_EQ(wholesale.Items.size(), 1);
    EXPECT_EQ(wholesale.Items[0].Group, QStringLiteral("ZESTAWY"));
    EXPECT_EQ(wholesale.Items[0].Discount, StockRoadC("12.5"));
    EXPECT_EQ(priceLists.PriceFor(companyId, beta.Id, c).NetPrice, StockRoadC("70.00"));
    EXPECT_EQ(priceLists.PriceFor(companyId, beta.Id, a).NetPrice, StockRoadC("20.00")); // not of the group
    EXPECT_EQ(priceLists.PriceFor(companyId, 0, c).NetPrice, StockRoadC("80.00"));       // no list for walk-in buyers

    // --- A supplier order for 100 A, realised by the two purchases received through the receipt window.
    const TContractor gamma = ContractorThroughTheWindow("Gamma", "Hurtownia Gamma sp. z o.o.", "5260250274", "ul. Polna 1", "00-950 Warszawa");
    ASSERT_NE(gamma.Id, 0);
    {
        // As the card stored them.
        TContractor stored;
        ASSERT_TRUE(TContractorRepository(&Session.Database->UniConnection(), companyId).FindById(gamma.Id, stored));
        EXPECT_EQ(QStringList({stored.ShortName, stored.Name, stored.TaxId, stored.Address.Line1, stored.Address.Line2}),
                  QStringList({QStringLiteral("Gamma"), QStringLiteral("Hurtownia Gamma sp. z o.o."), QStringLiteral("5260250274"),
                               QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa")}));
    }
    TStockOrderRepository orders(&products);
    TStockOrder supplierOrder;
    {
        auto* ordersForm = OpenRoadTab<TfrmStockOrders>("STOCK_ORDERS");
        ASSERT_TRUE(ordersForm);
        supplierOrder.Id = OrderedThroughTheWindow(ordersForm, "btnSupplier", "Gamma", a.Id, 100, 10);
        CloseRoadTab(ordersForm);
    }
    ASSERT_TRUE(orders.FindOrder(supplierOrder.Id, supplierOrder));
    EXPECT_EQ(supplierOrder.Kind, TStockOrderKind::sokSupplier);
    EXPECT_EQ(supplierOrder.Party.TaxId, QStringLiteral("5260250274"));
    ASSERT_EQ(supplierOrder.Lines.size(), 1);
    EXPECT_EQ(supplierOrder.Lines[0].Quantity, StockRoadC("100"));
    EXPECT_EQ(supplierOrder.Status(), TStockOrderStatus::sosNew);

    const TPurchaseInvoice first = ApprovedThroughThePurchaseWindow("FZ 1/01/2027", "Gamma", a.Id, 60, 10);
    const TPurchaseInvoice second = ApprovedThroughThePurchaseWindow("FZ 2/01/2027", "Gamma", a.Id, 40, 12);
    ASSERT_NE(first.Id, 0);
    ASSERT_NE(second.Id, 0);
    // As typed: the supplier from its card, the net of each line its quantity times its price.
    for (const TPurchaseInvoice& p : {first, second}) {
        EXPECT_EQ(p.SupplierTaxId, gamma.TaxId) << p.Number.toStdString();
        ASSERT_EQ(p.Lines.size(), 1) << p.Number.toStdString();
        EXPECT_EQ(p.Lines[0].Use, TPurchaseLineUse::pluGoods);
        EXPECT_EQ(p.Lines[0].ProductId, a.Id);
    }
    EXPECT_EQ(first.Lines[0].Net, StockRoadTimes("60", "10.00"));
    EXPECT_EQ(second.Lines[0].Net, StockRoadTimes("40", "12.00"));
    {
        auto* documents = OpenRoadTab<TfrmStockDocuments>("STOCK");
        ASSERT_TRUE(documents);
        QPushButton* import = WindowPart<QPushButton>(documents, "Przyjęcie z zakupu (PZ)...");
        QStringList received;
        for (const int purchase : {first.Id, second.Id}) {
            TradingRoadOnModal<TfrmStockPurchase>([&received, purchase](TfrmStockPurchase* AWindow) {
                const bool selected = AWindow->SelectPurchase(purchase);
                if (selected && AWindow->Receive()) received.append(AWindow->StatusText());
                else ADD_FAILURE() << purchase << (selected ? " not received: " : " not listed: ") << AWindow->StatusText().toStdString();
                AWindow->reject();
            });
            import->click();
        }
        CloseRoadTab(documents);
        ASSERT_EQ(received.size(), 2);
        // 60 of the ordered 100 come on the first, the last 40 on the second.
        EXPECT_TRUE(received[0].contains(QStringLiteral("Realizuje: "))) << received[0].toStdString();
        EXPECT_TRUE(received[1].contains(QStringLiteral("Realizuje: "))) << received[1].toStdString();
    }
    const TStockDocument pz1 = SourceDocument(TStockSource::ssPurchaseInvoice, first.Id);
    const TStockDocument pz2 = SourceDocument(TStockSource::ssPurchaseInvoice, second.Id);
    EXPECT_EQ(StockRoadLinesValue(pz1), StockRoadTimes("60", "10.00"));
    EXPECT_EQ(StockRoadLinesValue(pz2), StockRoadTimes("40", "12.00"));
    ASSERT_TRUE(orders.FindOrder(supplierOrder.Id, supplierOrder));
    EXPECT_EQ(supplierOrder.Status(), TStockOrderStatus::sosRealized);
    ASSERT_EQ(supplierOrder.Lines.size(), 1);
    EXPECT_EQ(supplierOrder.Lines[0].Realized, StockRoadC("100"));

    // B comes in on a receipt of 10 at 5,00 in batch B-01, good till the end of June.
    // Typed in the documents window: a PW, its line picked in the line window, then the line's batch window.
    TStockDocument pwB;
    {
        auto* documents = OpenRoadTab<TfrmStockDocuments>("STOCK");
        ASSERT_TRUE(documents);
        QString status;
        TradingRoadOnModal<TfrmStockDocument>([&](TfrmStockDocument* ADocument) {
            WindowPart<QLineEdit>(ADocument, "Opis")->setText(QStringLiteral("Przyjęcie partii B-01"));
            // The first line asks to save the new document first.
            Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
            TradingRoadOnModal<TfrmStockLine>([&](TfrmStockLine* ALine) {
                TradingRoadPickNext(b.Id);
                WindowPart<QPushButton>(ALine, "Wybierz...")->click();
                WindowPart<TNumberEdit>(ALine, "Ilość przyjęta")->SetValue(10);
                WindowPart<TNumberEdit>(ALine, "Cena zakupu netto")->SetValue(5);
                WindowPart<QPushButton>(ALine, "Zapisz")->click();
                if (ALine->isVisible()) ALine->reject();
            });
            WindowPart<QPushButton>(ADocument, "Dodaj")->click();
            Answer = nullptr;
            TradingRoadOnModal<TfrmStockLineBatch>([](TfrmStockLineBatch* ABatch) {
                WindowPart<QLineEdit>(ABatch, "Numer partii")->setText(QStringLiteral("B-01"));
                WindowPart<TDateEdit>(ABatch, "Data ważności")->SetDate(QDate(2027, 6, 30));
                WindowPart<QPushButton>(ABatch, "Zapisz")->click();
                if (ABatch->isVisible()) ABatch->reject();
            });
            WindowPart<QPushButton>(ADocument, "Partia...")->click();
            WindowPart<QPushButton>(ADocument, "Zapisz")->click();
            status = ADocument->StatusText();
            pwB = ADocument->Document();
            if (ADocument->isVisible()) ADocument->reject();
        });
        WindowPart<QPushButton>(documents, "Przyjęcie (PW)")->click();
        CloseRoadTab(documents);
        ASSERT_NE(pwB.Id, 0) << status.toStdString();
    }
    ASSERT_TRUE(products.FindDocument(pwB.Id, pwB));
    ASSERT_EQ(pwB.Lines.size(), 1);
    EXPECT_EQ(pwB.Kind, TStockDocumentKind::sdkReceipt);
    EXPECT_EQ(pwB.Lines[0].Batch, QStringLiteral("B-01"));
    EXPECT_EQ(StockRoadLinesValue(pwB), StockRoadTimes("10", "5.00"));
    // The batch window shows B's layer with its number, expiry, quantity and value.
    {
        auto* batches = OpenRoadTab<TfrmStockBatches>("STOCK_BATCHES");
        ASSERT_TRUE(batches);
        QStringList shown;
        for (const TStockBatch& batch : batches->Shown())
            if (batch.ProductId == b.Id)
                shown << QStringLiteral("%1 %2 %3 %4").arg(batch.Batch, DateToStr(batch.Expiry), batch.Quantity.ToPlainString(), batch.Value().ToPlainString());
        CloseRoadTab(batches);
        EXPECT_EQ(shown, QStringList{QStringLiteral("B-01 %1 %2 %3").arg(DateToStr(EncodeDate(2027, 6, 30)), StockRoadC("10").ToPlainString(),
                                                                        StockRoadTimes("10", "5.00").ToPlainString())});
    }

    // The hand-kept month: A's layers 60 at 10,00 then 40 at 12,00; B's 10 at 5,00.
    TStockRoadRow rowA{StockRoadC("100"), StockRoadTimes("60", "10.00") + StockRoadTimes("40", "12.00"), {}, {}};
    TStockRoadRow rowB{StockRoadC("10"), StockRoadTimes("10", "5.00"), {}, {}};
    TStockRoadRow rowC;
    ASSERT_EQ(rowA.InValue, StockRoadC("1080.00"));

    // --- The sale of 70 A: its WZ takes the older layer whole, then 10 of the next: 60 × 10,00 + 10 × 12,00.
    // Typed in the sales invoice window from "Start" → "Sprzedaż": Beta as the buyer, A picked from the catalogue
    // at its 20,00, issued by "Wystaw".
    auto* invoiceList = OpenRoadTab<TfrmInvoices>("INVOICES");
    ASSERT_TRUE(invoiceList);
    const TInvoiceListItem sale = SaleThroughTheWindow(invoiceList, "Beta", a.Id, 70);
    ASSERT_NE(sale.Id, 0);
    EXPECT_EQ(sale.ContractorId, beta.Id);
    EXPECT_EQ(sale.TotalNet, StockRoadTimes("70", "20.00"));
    const TStockDocument saleWz = SourceDocument(TStockSource::ssSalesInvoice, sale.Id);
    const Currency saleCost = StockRoadTimes("60", "10.00") + StockRoadTimes("10", "12.00");
    ASSERT_EQ(saleCost, StockRoadC("720.00"));
    EXPECT_EQ(StockRoadItemMove(saleWz, a.Id), std::pair(StockRoadC("-70"), -saleCost));
    rowA.Out("70", saleCost);

    // --- Beta's order for 5 A, issued from the orders window: 5 × 12,00 from the layer still in stock.
    TStockOrder customerOrder;
    {
        auto* ordersForm = OpenRoadTab<TfrmStockOrders>("STOCK_ORDERS");
        ASSERT_TRUE(ordersForm);
        // On Beta's order the line window offers C at the list's 70,00, before A is picked at its own 20,00.
        Currency offeredForC;
        customerOrder.Id = OrderedThroughTheWindow(ordersForm, "btnCustomer", "Beta", a.Id, 5, -1, [&](TfrmStockOrderLine* ALine) {
            TradingRoadPickNext(c.Id);
            WindowPart<QPushButton>(ALine, "btnPick")->click();
            offeredForC = WindowPart<TNumberEdit>(ALine, "edtPrice")->AsCurrency();
        });
        EXPECT_EQ(offeredForC, MultiplyRounded(StockRoadC("80.00"), StockRoadC("0.875"), 2));
        ASSERT_TRUE(orders.FindOrder(customerOrder.Id, customerOrder));
        ASSERT_EQ(customerOrder.Lines.size(), 1);
        EXPECT_EQ(customerOrder.Lines[0].ProductId, a.Id);
        EXPECT_EQ(customerOrder.Lines[0].Price, StockRoadC("20.00"));
        EXPECT_EQ(customerOrder.Party.Id, beta.Id);
        ASSERT_TRUE(ordersForm->SelectOrder(customerOrder.Id));
        TradingRoadOnModal<TfrmStockOrderRealize>([](TfrmStockOrderRealize* AWindow) {
            EXPECT_EQ(AWindow->Rows().size(), 1);
            WindowPart<QPushButton>(AWindow, "btnOk")->click();
        });
        WindowPart<QPushButton>(ordersForm, "btnIssue")->click();
        EXPECT_TRUE(ordersForm->StatusText().startsWith(QStringLiteral("Zapisano wydanie "))) << ordersForm->StatusText().toStdString();
        // Both orders are listed among the realised ones: the supplier's by the receipts, Beta's by the issue.
        WindowPart<TFilterComboBox>(ordersForm, "cmbState")->setCurrentIndex(4);
        ordersForm->LoadOrders(0);
        QList<int> realised;
        for (const TStockOrder& o : ordersForm->Items()) realised << o.Id;
        std::sort(realised.begin(), realised.end());
        EXPECT_EQ(realised, (QList<int>{supplierOrder.Id, customerOrder.Id}));
        CloseRoadTab(ordersForm);
    }
    ASSERT_TRUE(orders.FindOrder(customerOrder.Id, customerOrder));
    EXPECT_EQ(customerOrder.Status(), TStockOrderStatus::sosRealized);
    ASSERT_EQ(customerOrder.Realizations.size(), 1);
    TStockDocument orderWz;
    ASSERT_TRUE(products.FindDocument(customerOrder.Realizations[0].DocumentId, orderWz));
    const Currency orderCost = StockRoadTimes("5", "12.00");
    EXPECT_EQ(StockRoadItemMove(orderWz, a.Id), std::pair(StockRoadC("-5"), -orderCost));
    rowA.Out("5", orderCost);

    // --- C assembled twice from the assembly window: 4 A at 12,00 and 2 B at 5,00 go out, 2 C come in at their sum.
    TStockDocument kpl;
    {
        auto* assembly = OpenRoadTab<TfrmStockDocuments>("STOCK_ASSEMBLY");
        ASSERT_TRUE(assembly);
        QString status;
        TradingRoadOnModal<TfrmStockAssembly>([&](TfrmStockAssembly* AWindow) {
            TradingRoadPickNext(c.Id);
            WindowPart<QPushButton>(AWindow, "Wybierz...")->click();
            EXPECT_EQ(AWindow->Product().Id, c.Id);
            WindowPart<TNumberEdit>(AWindow, "Ilość")->SetValue(2);
            WindowPart<QPushButton>(AWindow, "Kompletuj")->click();
            status = AWindow->StatusText();
            if (AWindow->isVisible()) AWindow->reject();
        });
        WindowPart<QPushButton>(assembly, "Kompletacja")->click();
        CloseRoadTab(assembly);
        for (const TStockDocument& d : products.GetDocuments(companyId, year, {TStockDocumentKind::sdkAssembly})) kpl = d;
        ASSERT_NE(kpl.Id, 0) << status.toStdString();
        ASSERT_TRUE(products.FindDocument(kpl.Id, kpl));
    }
    const Currency assemblyA = StockRoadTimes("4", "12.00");
    const Currency assemblyB = StockRoadTimes("2", "5.00");
    EXPECT_EQ(StockRoadItemMove(kpl, a.Id), std::pair(StockRoadC("-4"), -assemblyA));
    EXPECT_EQ(StockRoadItemMove(kpl, b.Id), std::pair(StockRoadC("-2"), -assemblyB));
    EXPECT_EQ(StockRoadItemMove(kpl, c.Id), std::pair(StockRoadC("2"), assemblyA + assemblyB));
    ASSERT_EQ(assemblyA + assemblyB, StockRoadC("58.00"));
    rowA.Out("4", assemblyA);
    rowB.Out("2", assemblyB);
    rowC.In("2", assemblyA + assemblyB);

    // --- The sale corrected to 67: the 3 A come back at 12,00, the cost of the last ones that left on it.
    // Through the list's "Korekta": the corrected line edited to 67 in its window, and the correction issued.
    const TInvoiceListItem correction = CorrectionThroughTheWindow(invoiceList, sale.Id, 67);
    CloseRoadTab(invoiceList);
    ASSERT_NE(correction.Id, 0);
    EXPECT_EQ(correction.TotalNet, StockRoadTimes("67", "20.00") - StockRoadTimes("70", "20.00"));
    const TStockDocument returnWz = SourceDocument(TStockSource::ssSalesInvoice, correction.Id);
    const Currency returned = StockRoadTimes("3", "12.00");
    EXPECT_EQ(StockRoadItemMove(returnWz, a.Id), std::pair(StockRoadC("3"), returned));
    rowA.In("3", returned);

    // Book stock now: A 100 + 3 − 70 − 5 − 4 = 24, B 10 − 2 = 8, C 2.
    EXPECT_EQ(products.StockOf(a.Id, 0, 0), rowA.CloseQuantity());
    EXPECT_EQ(products.StockOf(b.Id, 0, 0), rowB.CloseQuantity());
    EXPECT_EQ(products.StockOf(c.Id, 0, 0), rowC.CloseQuantity());
    ASSERT_EQ(rowA.CloseQuantity(), StockRoadC("24"));

    // --- The count of 31 January: A one short, B one over, C as booked.
    // Counted through the stocktaking window on the month's last day: a sheet, count times, and closing it.
    clock.Set(QDateTime(QDate(2027, 1, 31), QTime(16, 0)));
    const QMap<int, const char*> counted{{a.Id, "23"}, {b.Id, "9"}, {c.Id, "2"}};
    TStockInventory sheet;
    {
        auto* inventories = OpenRoadTab<TfrmStockInventories>("STOCK_INVENTORY");
        ASSERT_TRUE(inventories);
        WindowPart<TDateEdit>(inventories, "Stan na koniec dnia")->SetDate(ToQDate(monthEnd));
        QString closing;
        TradingRoadOnModal<TfrmStockInventory>([&](TfrmStockInventory* AWindow) {
            TfrmStockInventory::SetCountTime(WindowPart<TDateEdit>(AWindow, "Początek spisu"), monthEnd + 8.0 / 24);
            TfrmStockInventory::SetCountTime(WindowPart<TDateEdit>(AWindow, "Koniec spisu"), monthEnd + 12.0 / 24);
            const TStockInventoryLines lines = AWindow->Inventory().Lines;
            EXPECT_EQ(lines.size(), 3);
            for (int i = 0; i < lines.size(); ++i) EXPECT_TRUE(AWindow->SetCounted(i, StockRoadC(counted.value(lines[i].ProductId, "0"))));
            Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
            WindowPart<QPushButton>(AWindow, "Zamknij inwentaryzację")->click();
            Answer = nullptr;
            closing = AWindow->StatusText();
            sheet = AWindow->Inventory();
            AWindow->reject();
        });
        WindowPart<QPushButton>(inventories, "Utwórz arkusz")->click();
        CloseRoadTab(inventories);
        ASSERT_TRUE(sheet.Closed) << closing.toStdString();
    }
    EXPECT_EQ(sheet.Date, monthEnd);
    for (const TStockInventoryLine& l : sheet.Lines) {
        // The book stock the sheet showed: A 24, B 8, C 2.
        const Currency book = l.ProductId == a.Id ? rowA.CloseQuantity() : l.ProductId == b.Id ? rowB.CloseQuantity() : rowC.CloseQuantity();
        EXPECT_EQ(l.Stock, book) << l.ProductId;
    }
    TStockDocument countRw, countPw;
    for (const TStockDocument& d : products.GetSourceDocuments(companyId, TStockSource::ssInventory, sheet.Id))
        (d.Kind == TStockDocumentKind::sdkIssue ? countRw : countPw) = d;
    EXPECT_EQ(countRw.Description, QStringLiteral("Niedobory z inwentaryzacji"));
    EXPECT_EQ(countPw.Description, QStringLiteral("Nadwyżki z inwentaryzacji"));
    // Every A left is of the 12,00 layer or the return at 12,00; the surplus B is priced at its purchase price.
    const Currency shortage = StockRoadTimes("1", "12.00");
    const Currency surplus = StockRoadTimes("1", "5.00");
    EXPECT_EQ(countRw.Lines.size(), 1);
    EXPECT_EQ(StockRoadItemMove(countRw, a.Id), std::pair(StockRoadC("-1"), -shortage));
    EXPECT_EQ(countPw.Lines.size(), 1);
    EXPECT_EQ(StockRoadItemMove(countPw, b.Id), std::pair(StockRoadC("1"), surplus));
    rowA.Out("1", shortage);
    rowB.In("1", surplus);
    EXPECT_EQ(products.StockOf(a.Id, 0, 0), StockRoadC("23"));
    EXPECT_EQ(products.StockOf(b.Id, 0, 0), StockRoadC("9"));

    // The month by hand: A 103 in for 1116,00, 80 out for 840,00, 23 left worth 23 × 12,00 = 276,00;
    // B 11 in for 55,00, 2 out for 10,00, 9 left for 45,00; C 2 in and left for 58,00.
    ASSERT_EQ(rowA.CloseValue(), StockRoadTimes("23", "12.00"));
    ASSERT_EQ(rowB.CloseValue(), StockRoadTimes("9", "5.00"));

    // --- JPK_MAG (2) of the month saved from its window: the file passes the carried schema, and each
    // document's value, and the sum of its rows, is the one worked out above.
    QTemporaryDir dir;
    QString xml, status, savedFile;
    {
        auto* documents = OpenRoadTab<TfrmStockDocuments>("STOCK");
        ASSERT_TRUE(documents);
        TradingRoadOnModal<TfrmStockJpkMag>([&](TfrmStockJpkMag* AJpk) {
            AJpk->SetSubject(TradingRoadJpkSubject(AJpk->Subject()));
            AJpk->SetPeriod(monthStart, monthEnd);
            AJpk->LoadDocuments();
            AJpk->FileSaver = [&](const QString& AName, const QString& AXml, QString& ASaved) {
                ASaved = dir.filePath(AName);
                savedFile = ASaved;
                QFile f(ASaved);
                xml = AXml;
                return f.open(QIODevice::WriteOnly) && f.write(AXml.toUtf8()) > 0;
            };
            WindowPart<QPushButton>(AJpk, "Zapisz plik...")->click();
            status = AJpk->StatusText() + u'|' + StockJpkMagIssueTexts(AJpk->Issues()).join(u'|');
            AJpk->reject();
        });
        WindowPart<QPushButton>(documents, "JPK_MAG...")->click();
        CloseRoadTab(documents);
    }
    ASSERT_FALSE(xml.isEmpty()) << status.toStdString();
    EXPECT_EQ(TStockJpkMagSchemas::ValidateXml(xml, TStockJpkMagVersion::jmv2), QStringList());
    EXPECT_EQ(XmllintErrors(savedFile, QStringLiteral("jpk-mag/") + TStockJpkMagBuilder::SchemaFileName(TStockJpkMagVersion::jmv2)), QString());

    // Per section: each document's own value, sorted; and whether its rows add up to it.
    QMap<QString, QStringList> filed;
    int countSheets = 0;
    QStringList countRows; // "code quantity value" of each row of the count in the file
    {
        QXmlStreamReader reader(xml);
        QString section;
        Currency documentValue, rowsValue;
        while (!reader.atEnd()) {
            reader.readNext();
            const QString name = reader.name().toString();
            if (reader.isStartElement()) {
                if (name == QStringLiteral("INW")) ++countSheets;
                if (countSheets > 0 && name == QStringLiteral("Wiersz")) countRows.append(QString());
                if (!countRows.isEmpty() && (name == QStringLiteral("Indeks") || name == QStringLiteral("Ilosc") || name == QStringLiteral("Wartosc"))) {
                    const QString text = reader.readElementText();
                    countRows.last() += (countRows.last().isEmpty() ? QString() : QStringLiteral(" "))
                                        + (name == QStringLiteral("Indeks") ? text : Currency::FromString(text).ToPlainString());
                }
                if (!section.isEmpty() && name == QStringLiteral("Wartosc") + section)
                    documentValue = Currency::FromString(reader.readElementText());
                else if (!section.isEmpty() && name == QStringLiteral("WartoscPozycji") + section)
                    rowsValue += Currency::FromString(reader.readElementText());
                for (const char* symbol : {"PZ", "PW", "WZ", "RW"})
                    if (name == QString::fromLatin1(symbol) + QStringLiteral("Wartosc")) {
                        section = QString::fromLatin1(symbol);
                        documentValue = rowsValue = Currency();
                    }
            } else if (reader.isEndElement() && !section.isEmpty() && name == section + QStringLiteral("Wartosc")) {
                EXPECT_EQ(rowsValue, documentValue) << section.toStdString();
                filed[section].append(documentValue.ToPlainString());
                section.clear();
            }
        }
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        for (QStringList& values : filed) values.sort();
    }
    const auto sorted = [](QStringList AValues) {
        AValues.sort();
        return AValues;
    };
    // PZ: the two purchases; PW: B's receipt, the assembled C, the count's surplus; WZ: the sale, the order's
    // issue and the return taken off it; RW: the components of C and the count's shortage.
    EXPECT_EQ(filed[QStringLiteral("PZ")], sorted({StockRoadTimes("60", "10.00").ToPlainString(), StockRoadTimes("40", "12.00").ToPlainString()}));
    EXPECT_EQ(filed[QStringLiteral("PW")],
              sorted({StockRoadTimes("10", "5.00").ToPlainString(), (assemblyA + assemblyB).ToPlainString(), surplus.ToPlainString()}));
    EXPECT_EQ(filed[QStringLiteral("WZ")], sorted({saleCost.ToPlainString(), orderCost.ToPlainString(), (-returned).ToPlainString()}));
    EXPECT_EQ(filed[QStringLiteral("RW")], sorted({(assemblyA + assemblyB).ToPlainString(), shortage.ToPlainString()}));
    // The closed sheet goes in the file once, in its own section.
    EXPECT_EQ(countSheets, 1) << status.toStdString();
    // The sheet's rows at the items' last purchase prices: A 23 × 12,00, B 9 × 5,00, C 2 × (2 × 12,00 + 5,00).
    countRows.sort();
    const Currency costOfC = StockRoadTimes("2", "12.00") + StockRoadTimes("1", "5.00");
    EXPECT_EQ(countRows, (QStringList{QStringLiteral("KPL-C %1 %2").arg(StockRoadC("2").ToPlainString(), MultiplyRounded(StockRoadC("2"), costOfC, 2).ToPlainString()),
                                      QStringLiteral("TOW-A %1 %2").arg(StockRoadC("23").ToPlainString(), StockRoadTimes("23", "12.00").ToPlainString()),
                                      QStringLiteral("TOW-B %1 %2").arg(StockRoadC("9").ToPlainString(), StockRoadTimes("9", "5.00").ToPlainString())}));

    // --- The turnover of the month saved as CSV from its window: each product's row equals the table above.
    QString csvName = dir.filePath(QStringLiteral("obroty.csv"));
    {
        auto* documents = OpenRoadTab<TfrmStockDocuments>("STOCK");
        ASSERT_TRUE(documents);
        TradingRoadOnModal<TfrmStockTurnover>([&](TfrmStockTurnover* AWindow) {
            AWindow->SetPeriod(monthStart, monthEnd);
            AWindow->LoadReport();
            AWindow->FileNameFunc = [&](QString& AName) {
                AName = csvName;
                return true;
            };
            WindowPart<QPushButton>(AWindow, "Zapisz CSV...")->click();
            AWindow->reject();
        });
        WindowPart<QPushButton>(documents, "Obroty towarów...")->click();
        CloseRoadTab(documents);
    }
    QFile csvFile(csvName);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QStringList csvLines = QString::fromUtf8(csvFile.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const auto number = [](Currency AValue) { return AValue.ToShortString().replace(u'.', u','); };
    // Each row: code, opening, receipts, issues, closing, then the signed quantity per kind PW;PZ;RW;WZ;KPL;DKP;MM.
    const auto expectedRow = [&](const char* ACode, const TStockRoadRow& ARow, const QList<const char*>& AKinds) {
        QStringList cells{QString::fromUtf8(ACode), number({}), number({}), number(ARow.InQuantity), number(ARow.InValue), number(ARow.OutQuantity),
                          number(ARow.OutValue), number(ARow.CloseQuantity()), number(ARow.CloseValue())};
        for (const char* k : AKinds) cells << number(StockRoadC(k));
        return cells.join(u';');
    };
    QStringList rows;
    QString total;
    for (const QString& l : csvLines.mid(1)) {
        const QStringList cells = l.split(u';');
        if (cells.value(0) == QStringLiteral("\"Razem\"")) total = l;
        else if (cells.size() >= 19) rows.append((QStringList{QString(cells[0]).remove(u'"')} + cells.mid(4)).join(u';'));
    }
    rows.sort();
    // A: PZ 60 + 40, RW −1, WZ −70 − 5 + 3, KPL −4; B: PW 10 + 1, KPL −2; C: KPL +2.
    EXPECT_EQ(rows, (QStringList{expectedRow("KPL-C", rowC, {"0", "0", "0", "0", "2", "0", "0"}),
                                 expectedRow("TOW-A", rowA, {"0", "100", "-1", "-72", "-4", "0", "0"}),
                                 expectedRow("TOW-B", rowB, {"11", "0", "0", "0", "-2", "0", "0"})}))
        << csvLines.join(u'\n').toStdString();
    // The totals: in 1116,00 + 55,00 + 58,00, out 840,00 + 10,00, left 276,00 + 45,00 + 58,00.
    const Currency totalIn = rowA.InValue + rowB.InValue + rowC.InValue;
    const Currency totalOut = rowA.OutValue + rowB.OutValue + rowC.OutValue;
    EXPECT_EQ(total, QStringLiteral("\"Razem\";;;;;%1;;%2;;%3;;%4").arg(number({}), number(totalIn), number(totalOut), number(totalIn - totalOut)));
}
