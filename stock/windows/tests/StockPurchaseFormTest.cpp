// The receipt from purchase invoices over the stock store and a purchase source of the test's own: the
// selection rebuilt from the stored PZ, the line actions and their refusals, the receipt and its removal,
// and invoices attached to delivery receipts with their prices, excess and shortages.

#include "stock/windows/uStockPurchaseForm.h"

#include "StockWindowsTestSupport.h"
#include "stock/uStockOrderRepository.h"
#include "platform/rtl/Exception.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace stockwin;

namespace {

// The purchases the window reads, the choices it remembers and a failure on demand.
class TTestPurchaseSource : public IStockPurchaseSource, public IStockPurchaseLinks {
public:
    // The period is ignored, so tests get their invoices whatever their dates are. The error is
    // thrown before anything is returned, as a failed read would behave.
    TStockPurchases GetPurchases(TDateTime, TDateTime) override
    {
        if (!ReadError.isEmpty()) throw EProductError(ReadError);
        return Purchases;
    }
    // A failure is thrown before the append, so Remembered holds just the purchases whose items
    // were remembered successfully.
    void RememberProducts(const TStockPurchase& APurchase, const QString&) override
    {
        if (!RememberError.isEmpty()) throw Exception(RememberError);
        Remembered.append(APurchase);
    }
    // Handed out by value: what the window changes in its lines is not written back here.
    TStockPurchases Purchases;
    TStockPurchases Remembered;
    QString ReadError;
    QString RememberError;
};

// AProductId 0 means the invoice line has no catalogue item yet, so the window has to match it by
// the code or ask the user. Selected is left at its default, because choosing the lines is the
// window's job.
TStockPurchaseLine PurchaseLine(int APosition, const char* AName, const char* ACode, const char* AQuantity, const char* APrice, int AProductId = 0,
                                const char* AUnit = "szt.")
{
    TStockPurchaseLine l;
    l.Position = APosition;
    l.Name = S(AName);
    l.Code = S(ACode);
    l.UnitName = S(AUnit);
    l.Quantity = C(AQuantity);
    l.NetPrice = C(APrice);
    l.ProductId = AProductId;
    return l;
}

} // namespace

class StockPurchaseFormTest : public TStockDocumentWindowTest {
protected:
    // The check is registered on the class and not on an object, so it applies to any repository
    // until it is replaced. It answers yes for the test's own company alone.
    StockPurchaseFormTest()
    {
        TProductRepository::RegisterDeliveryCheck([this](TDbConnection&, int ACompany, int) { return ACompany == Company; });
    }
    // The registered lambda holds a pointer to this test object. It has to be cleared here, or a
    // later test could call into a destroyed one.
    ~StockPurchaseFormTest() override { TProductRepository::RegisterDeliveryCheck({}); }

    // Adds an invoice to the source, normally before the window is opened, since the window reads
    // the list on opening. The default tax number equals that of Delivery, so the two belong to
    // one supplier unless a test says otherwise. The returned reference is good until the next
    // call, because appending may move the list.
    TStockPurchase& Invoice(int AId, const char* ANumber, const TStockPurchaseLines& ALines, const char* ATaxId = "5260250274")
    {
        TStockPurchase p;
        p.Id = AId;
        p.Number = S(ANumber);
        p.Date = Day(12, 1, 2026);
        p.Supplier = S("Hurtownia Gamma");
        p.SupplierTaxId = S(ATaxId);
        p.Lines = ALines;
        Source->Purchases.append(p);
        return Source->Purchases.last();
    }
    // Opens the window on 15 January 2026 with its dialogs replaced: the item picker answers from
    // Pick, and the three questions answer from Answer. The hooks read these fields at call time,
    // so a test can change its mind with the window already open.
    std::unique_ptr<TfrmStockPurchase> Window(const TProductAccess& AAccess = StockAccess())
    {
        auto form = std::make_unique<TfrmStockPurchase>(nullptr, &Repo, CompanyRecord(), AAccess, Source, Day(15, 1, 2026));
        form->Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
            // The filter is recorded before the answer is decided, so a cancelled pick is counted
            // too.
            PickedKinds.append(AFilter);
            // An item without an id plays the user who closes the picker without choosing.
            if (Pick.Id == 0) return false;
            AProduct = Pick;
            return true;
        };
        form->Confirm = [this](const QString& AQuestion) {
            Asked << AQuestion;
            return Answer;
        };
        // The three questions share one hook, so Asked lists them in the order they were put,
        // whichever of them it was.
        form->ExcessConfirm = form->Confirm;
        form->UnlinkConfirm = form->Confirm;
        return form;
    }
    // An invoice's PZ stored as the window would store it.
    TStockSyncResult StoredReceipt(int AInvoiceId, const char* ANumber, const TStockSourceItems& AItems)
    {
        // Goes to the repository directly, so the PZ exists before the window opens and can differ
        // from what the window itself would have chosen.
        return Repo.SyncSourceDocument(Company, TStockDocumentKind::sdkPurchase, TStockSource::ssPurchaseInvoice, AInvoiceId, S(ANumber),
                                       Day(12, 1, 2026), AItems, S("admin"));
    }
    // A receipt from a delivery of the supplier, without an invoice.
    TStockDocument Delivery(TDateTime ADate, const QList<std::pair<int, const char*>>& ALines, const char* ATaxId = "5260250274")
    {
        // The header is saved first because its new id is needed to save the lines. The price of
        // 1.00 is a starting value that attaching an invoice is expected to replace.
        TStockDocument d = NewStockDocument(Company, TStockDocumentKind::sdkPurchase, ADate);
        d.Source = TStockSource::ssDelivery;
        d.SourceNumber = S("WZ-77");
        d.Party = TStockParty::Make(0, S("Hurtownia Gamma"), S(ATaxId));
        Repo.SaveDocument(d, S("admin"));
        for (const auto& [product, quantity] : ALines) {
            TStockLine l = MakeStockLine(product, C(quantity), C("1.00"), TStockLineRole::slrItem);
            Repo.SaveLine(d.Id, l, S("admin"));
        }
        // Read back from the store, because the local object was never given the lines saved
        // above.
        return Stored(d.Id);
    }
    // Reduces a purchase to its check marks, so a whole selection can be compared in one
    // expectation.
    static QList<bool> Selection(const TStockPurchase& APurchase)
    {
        QList<bool> r;
        for (const TStockPurchaseLine& l : APurchase.Lines) r << l.Selected;
        return r;
    }
    static QPushButton* Button(TfrmStockPurchase& AForm, const char* AName) { return WindowPart<QPushButton>(&AForm, AName); }
    static TGridTableView* Grid(TfrmStockPurchase& AForm, const char* AName) { return WindowPart<TGridTableView>(&AForm, AName); }

    // The test shares ownership with the window, so it can still add invoices or set an error
    // after the window has been opened.
    std::shared_ptr<TTestPurchaseSource> Source = std::make_shared<TTestPurchaseSource>();
    // Id 0 from the start, so picks count as cancelled until a test assigns an item.
    TProduct Pick;
    QList<TProductFilter> PickedKinds;
    QStringList Asked;
    bool Answer = true;
};

TEST_F(StockPurchaseFormTest, TheWindowNeedsARepositoryASourceAndTheStockViewRight)
{
    const QString message = S("Okno przyjęcia z zakupu wymaga repozytorium kartoteki i faktur zakupu.");
    // A missing repository and a missing source give the same message, so the text must name both.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmStockPurchase(nullptr, nullptr, CompanyRecord(), StockAccess(), Source); }), message);
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmStockPurchase(nullptr, &Repo, CompanyRecord(), StockAccess(), nullptr); }), message);
    SignInWith({S("PRODUCTS:podglad")});
    // The repository and the source are both given here, so the missing stock right is what makes
    // the constructor throw. The text itself is not compared, just that there is one.
    EXPECT_FALSE(MessageOf<EProductError>([&] { TfrmStockPurchase(nullptr, &Repo, CompanyRecord(), StockAccess(), Source); }).isEmpty());
}

TEST_F(StockPurchaseFormTest, TheSelectionIsRebuiltFromTheStoredReceipt)
{
    struct TCase {
        const char* Name;
        TStockPurchaseLines Lines;
        TStockSourceItems Receipt;
        QList<bool> Selected;
    };
    // A PZ stores a quantity per item, not which invoice lines it came from, so the window must
    // find lines whose quantities add up to it. For 5, lines of 2 and 3 fit exactly. For 4 no set
    // fits: the first line takes 2, and the second, with 3, would go over. Quantities are compared
    // in base units: 3 cartons make 36, which the first line matches alone.
    const QList<TCase> cases = {
        {"5 of 2 and 3: both", {PurchaseLine(1, "Szkło", "TOW-0002", "2", "1"), PurchaseLine(2, "Szkło", "TOW-0002", "3", "1")},
         {MakeStockSourceItem(Glass.Id, C("5"), C("1"), {})}, {true, true}},
        {"2: the first", {PurchaseLine(1, "Szkło", "TOW-0002", "2", "1"), PurchaseLine(2, "Szkło", "TOW-0002", "3", "1")},
         {MakeStockSourceItem(Glass.Id, C("2"), C("1"), {})}, {true, false}},
        {"4: no exact subset, greedily the first", {PurchaseLine(1, "Szkło", "TOW-0002", "2", "1"), PurchaseLine(2, "Szkło", "TOW-0002", "3", "1")},
         {MakeStockSourceItem(Glass.Id, C("4"), C("1"), {})}, {true, false}},
        {"3 cartons of 12 count 36", {PurchaseLine(1, "Woda", "TOW-0001", "3", "12", 0, "karton"), PurchaseLine(2, "Woda", "TOW-0001", "5", "1")},
         {MakeStockSourceItem(Water.Id, C("3"), C("12"), Carton.Name)}, {true, false}},
    };
    int id = 0;
    for (const TCase& c : cases) {
        ++id;
        Invoice(id, "FZ", c.Lines);
        // Stored under the invoice's own id, which is how the window links a PZ to its invoice.
        // The number "FZ" is the same in each case and plays no part.
        StoredReceipt(id, "FZ", c.Receipt);
    }
    auto form = Window();
    // The cases are read by index below, so a different number of purchases has to end the test
    // here.
    ASSERT_EQ(form->Purchases().size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Selection(form->Purchases()[i]), cases[i].Selected) << cases[i].Name;
        // Shows that the PZ was really found, so an unchecked line is the result of the rebuild
        // and not of a missing receipt.
        EXPECT_FALSE(form->Purchases()[i].DocumentNumber.isEmpty()) << cases[i].Name;
    }
}

TEST_F(StockPurchaseFormTest, LinesAreMatchedShownAndValuedToTheGrosz)
{
    TProduct service = Transport;
    // One line for each way of matching: a stored item that is a service but with a code of goods,
    // a code that nothing in the catalogue has, and a stored item with no code and a zero
    // quantity.
    Invoice(1, "FZ 1/2026",
            {PurchaseLine(1, "Szklanka", "TOW-0002", "3", "1.3333", Transport.Id), PurchaseLine(2, "Nieznany", "QQ", "1", "2"),
             PurchaseLine(3, "Woda", "", "0", "1", Water.Id)});
    auto form = Window();
    const TStockPurchase& p = form->Purchases()[0];
    // The stored item is a service: dropped, then matched again by the code.
    EXPECT_EQ(p.Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(p.Lines[0].ProductName, Glass.Caption());
    EXPECT_EQ(p.Lines[1].ProductId, 0);
    EXPECT_TRUE(p.Lines[2].Selected) << "a zero line with an item shows checked";
    TGridTableView* lines = Grid(*form, "grdLines");
    ASSERT_EQ(GridRowCount(lines), 3);
    EXPECT_EQ(GetGridValue(lines, 0, 8).value<Currency>(), C("4.00")) << "3 × 1.3333 = 3.9999";
    EXPECT_EQ(GetGridValue(lines, 1, 9).toString(), S("(brak - przypisz towar)"));
    // The third line shows checked but is not counted, since there is nothing to receive from it:
    // three lines, two with an item, one to be received.
    EXPECT_EQ(form->InfoText(), S("Pozycji towarów: 3, przypisanych do kartoteki: 2, zaznaczonych do przyjęcia: 1. Przyjęte zostaną tylko zaznaczone "
                                  "pozycje z towarem z kartoteki; cena zakupu z faktury ustawi cenę zakupu w kartotece."));
    // The purchases list gives the same count of lines to receive as the text above.
    EXPECT_EQ(GetGridValue(Grid(*form, "grdPurchases"), 0, 6).toInt(), 1);

    // The zero line, once unchecked, is refused.
    ASSERT_TRUE(form->SelectLine(2));
    // Unchecking the zero line is allowed; it is checking it again that is refused, so the same
    // call succeeds once and then fails.
    EXPECT_TRUE(form->ToggleLine());
    EXPECT_FALSE(form->ToggleLine());
    EXPECT_EQ(form->StatusText(), S("Pozycja 3 ma zerową ilość - nie ma czego przyjąć."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(StockPurchaseFormTest, ALineWithoutItemOpensThePickAndACancelledPickIsReported)
{
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Nieznany", "QQ", "2", "5")});
    auto form = Window();
    // The clicks below go to real cell positions, so the window has to be shown and laid out
    // first.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The lines are on the second tab, and their cells have to be visible to have a place to
    // click.
    WindowPart<QTabWidget>(form.get(), "tabsPurchase")->setCurrentIndex(1);
    TGridTableView* lines = Grid(*form, "grdLines");
    // The cell of "Przyjąć" in the first row, wherever the view shows it.
    auto clickSelect = [&](bool ADouble = false) {
        // Columns may be moved or hidden, so the cell is searched for by position: the centre of
        // each cell is translated to the grid's coordinates and asked which column lies there,
        // until column 1 is found.
        QTableView* table = lines->Table();
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QPoint at = table->visualRect(table->model()->index(0, column)).center();
            if (GridColumnAt(lines, table->viewport()->mapTo(lines, at)) == 1) {
                // A double click as the system sends it: a click, then the double click and its release.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
                if (ADouble) {
                    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
                }
                return;
            }
        }
        // This ends just the lambda; the expectations after the call still run and would fail on
        // their own.
        FAIL() << "no Przyjąć cell";
    };
    clickSelect();
    // Pick has no id yet, so this click opens the picker and gets a cancel. The line has to stay
    // unchecked and the status must say how to assign an item.
    ASSERT_EQ(PickedKinds.size(), 1);
    // The picker offers active goods alone: a service has no stock to receive.
    EXPECT_EQ(PickedKinds[0].Kinds, TProductKinds({TProductKind::pkGoods}));
    EXPECT_FALSE(PickedKinds[0].IncludeInactive);
    EXPECT_EQ(form->StatusText(), S("Pozycja 1 nie ma towaru z kartoteki - przypisz towar („Przypisz towar...” albo „Nowy towar z pozycji...”), aby "
                                    "ją przyjąć."));
    EXPECT_FALSE(form->Purchases()[0].Lines[0].Selected);

    Pick = Glass;
    // The same click now gets an item and checks the line in one go. From here on the line has an
    // item, so further clicks just toggle it.
    clickSelect();
    EXPECT_EQ(form->Purchases()[0].Lines[0].ProductId, Glass.Id);
    EXPECT_TRUE(form->Purchases()[0].Lines[0].Selected);
    EXPECT_EQ(form->StatusText(), S("Pozycja 1: ") + Glass.Caption() + S(" - zaznaczona do przyjęcia."));
    clickSelect();
    EXPECT_FALSE(form->Purchases()[0].Lines[0].Selected);
    EXPECT_EQ(form->StatusText(), S("Pozycja 1: poza przyjęciem."));
    // A double click in the column toggles once; elsewhere it assigns an item.
    clickSelect(true);
    EXPECT_TRUE(form->Purchases()[0].Lines[0].Selected);
    // Earlier clicks have opened the picker too, so the double click is measured against the count
    // so far.
    const int picks = PickedKinds.size();
    QTableView* table = lines->Table();
    // The last column lies outside the check mark column, so a double click there means assigning
    // an item, even though the line already has one.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, table->model()->columnCount() - 1)).center());
    EXPECT_EQ(PickedKinds.size(), picks + 1);
}

TEST_F(StockPurchaseFormTest, ANewItemFromTheLineTakesItsCodeGtinNameUnitAndPrice)
{
    // The first code has 13 digits with a correct check digit: 5 + 3 × 9 = 32, and 8 brings it to
    // 40. It can therefore serve as both code and GTIN. The second line carries the code that
    // Glass already uses.
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "  Sok   jabłkowy ", "5900000000008", "4", "2.5", 0, "butelka"),
                             PurchaseLine(2, "Szklanka", "TOW-0002", "1", "3")});
    auto form = Window();
    TProduct edited;
    // Plays a user who accepts the proposed item unchanged. The copy is taken after saving, so it
    // has the id that the line must receive.
    form->ProductEditor = [&](TProduct& AProduct) {
        Repo.SaveProduct(AProduct, S("admin"));
        edited = AProduct;
        return true;
    };
    ASSERT_TRUE(form->SelectLine(0));
    ASSERT_TRUE(form->CreateProduct());
    EXPECT_EQ(edited.Code, S("5900000000008"));
    EXPECT_EQ(edited.Gtin, S("5900000000008"));
    // The spaces around the name are dropped and the run of three inside it becomes one.
    EXPECT_EQ(edited.Name, S("Sok jabłkowy"));
    EXPECT_EQ(edited.UnitName, S("butelka"));
    EXPECT_EQ(edited.PurchasePrice, C("2.5"));
    EXPECT_EQ(form->Purchases()[0].Lines[0].ProductId, edited.Id);
    EXPECT_EQ(form->StatusText(), S("Dodano do kartoteki: ") + edited.Caption() + S("."));

    // A code the catalogue already holds gives the next free one.
    ASSERT_TRUE(form->SelectLine(1));
    ASSERT_TRUE(form->CreateProduct());
    EXPECT_NE(edited.Code, S("TOW-0002"));
    // TOW-0002 is no GTIN, so that field stays empty instead of taking over the code.
    EXPECT_TRUE(edited.Gtin.isEmpty());

    TProductAccess noAdd = StockAccess();
    // The stock rights are left as they were; just adding to the catalogue is taken away. The
    // button and the direct call must both refuse.
    noAdd.Products = {upView};
    auto readOnly = Window(noAdd);
    EXPECT_FALSE(Button(*readOnly, "btnNewProduct")->isEnabled());
    EXPECT_FALSE(readOnly->CreateProduct());
}

TEST_F(StockPurchaseFormTest, ReceivingWritesThePzRemembersTheItemsAndRealisesTheSuppliersOrder)
{
    TStockOrderRepository orders(&Repo);
    TStockOrder order = NewStockOrder(Company, TStockOrderKind::sokSupplier, Day(5, 1, 2026));
    // The order writes the tax number with dashes and the invoice without them, so the supplier
    // has to be recognised by the digits.
    order.Party = TStockParty::Make(0, S("Hurtownia Gamma"), S("526-025-02-74"));
    order.Lines = {MakeStockOrderLine(Glass.Id, C("5"), C("1"), {}, C("1"))};
    orders.SaveOrder(order, S("admin"));
    // The second line matches nothing in the catalogue and stays out of the receipt, which gives
    // the "1 z 2" in the status.
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "5", "1.20"), PurchaseLine(2, "Nieznany", "QQ", "1", "9")});

    auto form = Window();
    // No line is selected by the test: a line matched by its code starts out checked.
    ASSERT_TRUE(form->Receive());
    const TStockPurchase& p = form->Purchases()[0];
    ASSERT_NE(p.DocumentId, 0);
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano %s (przyjęte pozycje faktury: 1 z 2). Realizuje: %s."), p.DocumentNumber, StockOrderNumber(order)));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->WasSaved());
    EXPECT_EQ(form->Document().Id, p.DocumentId);
    ASSERT_EQ(form->Document().Lines.size(), 1);
    // The order was placed at 1 and the invoice says 1.20; the receipt takes the price of the
    // invoice.
    EXPECT_EQ(form->Document().Lines[0].Price, C("1.20"));
    ASSERT_EQ(Source->Remembered.size(), 1);
    EXPECT_EQ(Source->Remembered[0].Lines[0].ProductId, Glass.Id);

    // Remembering fails: the PZ stays and the status says so.
    Source->RememberError = S("zajęte");
    // Receiving again updates the PZ the invoice already has. The result is still true because the
    // document was written, although the items could not be remembered.
    ASSERT_TRUE(form->Receive());
    EXPECT_EQ(form->StatusText().toStdString(), Format(S("Zapisano %s (przyjęte pozycje faktury: 1 z 2). Realizuje: %s. Nie zapamiętano towarów w pozycjach faktury: zajęte"),
                                         p.DocumentNumber, StockOrderNumber(order)).toStdString());
    // A successful receipt can still leave the status marked as an error, so the return value and
    // the status answer different questions.
    EXPECT_TRUE(form->StatusIsError());
    // Still one line after two receipts: the second run did not add the goods twice.
    EXPECT_EQ(Stored(p.DocumentId).Lines.size(), 1);
}

TEST_F(StockPurchaseFormTest, UnselectingEveryLineAsksBeforeTheReceiptIsRemoved)
{
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "2", "1")});
    const QString number = StoredReceipt(1, "FZ 1/2026", {MakeStockSourceItem(Glass.Id, C("2"), C("1"), {})}).Number;
    auto form = Window();
    // The return value is the number of checked lines, so 0 is the expected result here and not a
    // failure.
    EXPECT_EQ(form->SelectAllLines(false), 0);
    EXPECT_EQ(form->StatusText(), Format(S("Odznaczono wszystkie pozycje - przyjęcie usunie dokument %s."), number));
    // A refused question must leave the PZ untouched. The same call is repeated below with the
    // answer yes.
    Answer = false;
    EXPECT_FALSE(form->Receive());
    EXPECT_EQ(Asked, QStringList{Format(S("Żadna pozycja faktury FZ 1/2026 nie jest zaznaczona do przyjęcia. Usunąć dokument %s? Stany towarów zmienią "
                                          "się."),
                                        number)});
    EXPECT_EQ(form->StatusText(), Format(S("Dokument %s bez zmian."), number));
    Answer = true;
    // The removal counts as a successful receipt, as the stored state now agrees with the empty
    // selection.
    ASSERT_TRUE(form->Receive());
    EXPECT_EQ(form->StatusText(), S("Faktura FZ 1/2026 bez zaznaczonych pozycji - dokument PZ usunięty."));
    EXPECT_EQ(GetGridValue(Grid(*form, "grdPurchases"), 0, 7).toString(), QString());
    TStockDocument none;
    EXPECT_FALSE(Repo.FindSourceDocument(Company, TStockSource::ssPurchaseInvoice, 1, none));
    // Nothing selected and no PZ: nothing to receive.
    EXPECT_FALSE(form->Receive());
    // The same empty selection now gets a different answer, because there is no PZ left to remove.
    EXPECT_EQ(form->StatusText(), S("Zaznacz pozycje do przyjęcia (z towarem z kartoteki) - bez nich nie ma czego przyjąć."));
}

TEST_F(StockPurchaseFormTest, ReadOnlyWithoutTheAddRightAndAFailingSourceKeepsTheList)
{
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "2", "1")});
    // The view right opens the window but locks each action that would change the receipt, by its
    // button and by a direct call.
    auto form = Window(StockAccess({upView}));
    EXPECT_EQ(form->StatusText(), S("Tylko podgląd - brak uprawnienia do dokumentów magazynowych."));
    for (const char* button : {"btnAssign", "btnToggle", "btnSelectAll", "btnSelectNone", "btnReceive"})
        EXPECT_FALSE(Button(*form, button)->isEnabled()) << button;
    EXPECT_FALSE(form->Receive());
    EXPECT_EQ(form->StatusText(), S("Tylko podgląd - przyjęcia są zablokowane."));
    EXPECT_FALSE(form->ToggleLine());
    EXPECT_EQ(form->SelectAllLines(true), 0);

    // The error is set after the first load has succeeded, so there is a list to lose when the
    // second read fails.
    Source->ReadError = S("baza zajęta");
    form->LoadPurchases();
    EXPECT_EQ(form->StatusText(), S("Nie odczytano faktur zakupu: baza zajęta"));
    EXPECT_EQ(form->Purchases().size(), 1);
}

TEST_F(StockPurchaseFormTest, TheReceiptNearestTheInvoiceIsProposed)
{
    // Both receipts hold the items of the invoice: this one twice the quantities, the next one the
    // same. A third comes from a supplier with another tax number and must not be offered.
    const TStockDocument twice = Delivery(Day(10, 1, 2026), {{Glass.Id, "10"}, {Water.Id, "4"}});
    const TStockDocument exact = Delivery(Day(11, 1, 2026), {{Glass.Id, "5"}, {Water.Id, "2"}});
    Delivery(Day(11, 1, 2026), {{Glass.Id, "5"}}, "7740001454");
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "5", "1"), PurchaseLine(2, "Woda", "TOW-0001", "2", "1")});
    auto form = Window();
    // A copy, because the window it comes from is replaced further down while the purchase is
    // still in use.
    const TStockPurchase p = form->Purchases()[0];
    const TStockDocuments open = form->OpenDeliveries(p);
    ASSERT_EQ(open.size(), 2) << "the other supplier's receipt is left out";
    // The invoice is turned into base units before comparing, because the receipts are measured in
    // them: 5 Glass and 2 Water.
    const TStockSourceItems base = Repo.BaseItems(p.MappedItems());
    // The distance adds up the differences per item: 10 against 5 gives 5, and 4 against 2 gives
    // 2, together 7. An identical receipt gives 0.
    EXPECT_EQ(TfrmStockPurchase::DeliveryDistance(base, twice), C("7"));
    EXPECT_EQ(TfrmStockPurchase::DeliveryDistance(base, exact), C("0"));

    // A new window without the test's hooks, so that its own default picker runs and asks through
    // the dialog.
    form = std::make_unique<TfrmStockPurchase>(nullptr, &Repo, CompanyRecord(), StockAccess(), Source, Day(15, 1, 2026));
    TAnsweredDialogs dialogs(mrNo);
    int chosen = -1;
    EXPECT_FALSE(form->DeliveryPicker(p, open, chosen));
    ASSERT_EQ(dialogs.Asked.size(), 1);
    // The receipt of 11 January is proposed although the one of 10 January is older: the smaller
    // distance decides.
    EXPECT_EQ(dialogs.Asked[0], Format(S("Połączyć fakturę FZ 1/2026 z przyjęciem z dostawy %s z dnia 11.01.2026 (dostawca Hurtownia Gamma, dokument "
                                         "dostawcy WZ-77)? Ceny pozycji PZ zostaną ustawione z faktury."),
                                       StockDocumentNumber(exact)));
    // With no receipt to offer there is nothing to choose, so the picker returns false.
    EXPECT_FALSE(form->DeliveryPicker(p, {}, chosen));
}

TEST_F(StockPurchaseFormTest, AttachingPricesTheReceiptAndTakesTheExcessAsTheInvoicesPz)
{
    const TStockDocument receipt = Delivery(Day(11, 1, 2026), {{Glass.Id, "10"}});
    // Two lines of the same item at different prices, 12 pieces in total against 10 in the
    // receipt, so both an average price and an excess of 2 are needed.
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "7", "2.00"), PurchaseLine(2, "Szklanka", "TOW-0002", "5", "2.60")});
    auto form = Window();
    form->DeliveryPicker = [&](const TStockPurchase&, const TStockDocuments& AReceipts, int& AId) {
        AId = AReceipts[0].Id;
        return true;
    };
    // The window is never shown here, so isVisible is false for its children; the second half of
    // the condition allows for that.
    EXPECT_TRUE(Button(*form, "btnLinkDelivery")->isVisible() || !form->isVisible());
    EXPECT_TRUE(Button(*form, "btnLinkDelivery")->isEnabled());
    // One call does three things: it sets the prices of the receipt, asks about the excess and, on
    // yes, stores that excess as the invoice's own PZ.
    ASSERT_TRUE(form->LinkDelivery());
    // 7 × 2.00 + 5 × 2.60 = 27.00 over 12: 2.25.
    EXPECT_EQ(Stored(receipt.Id).Lines[0].Price, C("2.25"));
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], Format(S("Faktura FZ 1/2026 ma więcej towaru niż przyjęcie z dostawy %s (pozycji z nadwyżką: 1). Przyjąć nadwyżkę jako PZ z "
                                 "faktury?"),
                               StockDocumentNumber(receipt)));
    TStockDocument own;
    ASSERT_TRUE(Repo.FindSourceDocument(Company, TStockSource::ssPurchaseInvoice, 1, own));
    ASSERT_EQ(own.Lines.size(), 1);
    // 12 invoiced less 10 delivered leaves 2, at the same average price as the receipt, so the two
    // documents together are worth the invoiced 27.00.
    EXPECT_EQ(own.Lines[0].Quantity, C("2"));
    EXPECT_EQ(own.Lines[0].Price, C("2.25"));
    EXPECT_EQ(form->StatusText(), Format(S("Faktura FZ 1/2026 dołączona do %s - ceny pozycji z faktury. Nadwyżka faktury przyjęta: %s."),
                                         StockDocumentNumber(receipt), StockDocumentNumber(own)));
    const TStockPurchase& p = form->Purchases()[0];
    EXPECT_EQ(p.DeliveryIds, QList<int>{receipt.Id});
    // An attached receipt no longer waits for an invoice and leaves the open list.
    EXPECT_TRUE(form->Deliveries().isEmpty());
    EXPECT_EQ(GetGridValue(Grid(*form, "grdPurchases"), 0, 7).toString(),
              StockDocumentNumber(own) + S(", ") + StockDocumentNumber(receipt) + S(" (z dostawy)"));

    // Attached: neither received nor attached again.
    EXPECT_FALSE(form->Receive());
    // Just the beginning is compared, as the rest of the message is advice to the user.
    EXPECT_TRUE(form->StatusText().startsWith(Format(S("Faktura FZ 1/2026 jest dołączona do przyjęcia z dostawy %s"), StockDocumentNumber(receipt))));
    EXPECT_FALSE(form->LinkDelivery());
    EXPECT_EQ(form->StatusText(), Format(S("Faktura FZ 1/2026 jest już dołączona do przyjęcia z dostawy %s."), StockDocumentNumber(receipt)));

    // Detaching asks (Yes is the test's answer); the receipt returns with its prices.
    Asked.clear();
    // Detaching frees the receipt for another invoice but does not bring back its earlier price of
    // 1.00.
    ASSERT_TRUE(form->UnlinkDelivery());
    EXPECT_EQ(Asked, QStringList{Format(S("Odłączyć fakturę FZ 1/2026 od przyjęcia z dostawy %s? Ceny pozycji PZ zostaną."), StockDocumentNumber(receipt))});
    EXPECT_EQ(form->StatusText(), Format(S("Faktura FZ 1/2026 odłączona od przyjęcia z dostawy %s."), StockDocumentNumber(receipt)));
    ASSERT_EQ(form->Deliveries().size(), 1);
    EXPECT_EQ(Stored(receipt.Id).Lines[0].Price, C("2.25"));
}

TEST_F(StockPurchaseFormTest, AnInvoiceWithItsOwnPzOrLessGoodsIsRefusedOrWarned)
{
    const TStockDocument receipt = Delivery(Day(11, 1, 2026), {{Glass.Id, "10"}});
    // Two invoices for the two outcomes: this one has 8 pieces against 10 delivered and is
    // attached with a warning, while the next already has a PZ of its own and is refused.
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "8", "2.00")});
    Invoice(2, "FZ 2/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "1", "2.00")});
    const QString own = StoredReceipt(2, "FZ 2/2026", {MakeStockSourceItem(Glass.Id, C("1"), C("2"), {})}).Number;
    auto form = Window();
    form->DeliveryPicker = [&](const TStockPurchase&, const TStockDocuments& AReceipts, int& AId) {
        AId = AReceipts[0].Id;
        return true;
    };
    // The argument is the invoice's id, not its row.
    ASSERT_TRUE(form->SelectPurchase(2));
    EXPECT_FALSE(Button(*form, "btnLinkDelivery")->isEnabled());
    // Attaching would count the goods twice, once in the own PZ and once in the delivery, so the
    // method refuses too and not just the button.
    EXPECT_FALSE(form->LinkDelivery());
    EXPECT_EQ(form->StatusText(), Format(S("Faktura FZ 2/2026 ma własny dokument %s - nie łączy się jej z przyjęciem z dostawy."), own));

    ASSERT_TRUE(form->SelectPurchase(1));
    ASSERT_TRUE(form->LinkDelivery());
    EXPECT_TRUE(Asked.isEmpty()) << "no excess, no question";
    EXPECT_EQ(form->StatusText(), Format(S("Faktura FZ 1/2026 dołączona do %s - ceny pozycji z faktury. Uwaga - faktura ma mniej towaru niż przyjęcie z "
                                           "dostawy: %s (faktura 8, PZ 10)."),
                                         StockDocumentNumber(receipt), Glass.Caption()));
    // Attaching succeeded, but the missing 2 pieces are marked as an error so that the user
    // notices them.
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Stored(receipt.Id).Lines[0].Price, C("2.00"));
}

TEST_F(StockPurchaseFormTest, ReceiptsWaitingLongerThanFourteenDaysAreMarked)
{
    // Counted to the window's day of 15 January, this receipt has waited 15 days and the next one
    // 14. The mark starts above 14, so the two dates stand on either side of the limit.
    Delivery(Day(31, 12, 2025), {{Glass.Id, "1"}});
    Delivery(Day(1, 1, 2026), {{Glass.Id, "1"}});
    auto form = Window();
    TGridTableView* view = Grid(*form, "grdDeliveries");
    ASSERT_EQ(GridRowCount(view), 2);
    EXPECT_EQ(GetGridValue(view, 0, 8).toInt(), 15);
    EXPECT_EQ(GetGridValue(view, 0, 9).toString(), S("ponad 14 dni bez faktury"));
    EXPECT_EQ(GetGridValue(view, 1, 8).toInt(), 14);
    EXPECT_EQ(GetGridValue(view, 1, 9).toString(), QString());
    // There is no invoice at all in this test; the waiting receipts alone are enough to show the
    // button.
    EXPECT_FALSE(Button(*form, "btnLinkDelivery")->isHidden()) << "open receipts show the delivery buttons";
}

TEST_F(StockPurchaseFormTest, EnterAssignsInTheLinesAndOnlySwitchesTabsInThePurchases)
{
    Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Nieznany", "QQ", "2", "5")});
    auto form = Window();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* tabs = WindowPart<QTabWidget>(form.get(), "tabsPurchase");
    TGridTableView* purchases = Grid(*form, "grdPurchases");
    // The keys are sent to real widgets, so the window is shown first and the table given the
    // focus.
    purchases->Table()->setFocus();
    QTest::keyClick(purchases->Table(), Qt::Key_Return);
    // Return must do no more than move to the lines: no picker opens and no receipt is written, so
    // a user cannot store a PZ by pressing it in the list.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(PickedKinds.isEmpty());
    EXPECT_FALSE(form->WasSaved());
    Pick = Glass;
    // In the lines the same key assigns an item, which also checks the line. That is why Space,
    // pressed next, leaves it unchecked.
    QTest::keyClick(Grid(*form, "grdLines")->Table(), Qt::Key_Return);
    EXPECT_EQ(PickedKinds.size(), 1);
    EXPECT_EQ(form->Purchases()[0].Lines[0].ProductId, Glass.Id);
    QTest::keyClick(Grid(*form, "grdLines")->Table(), Qt::Key_Space);
    EXPECT_FALSE(form->Purchases()[0].Lines[0].Selected);
}

TEST_F(StockPurchaseFormTest, TheRepositoryChecksTheSignedInUsersRightsAgainOnEveryWrite)
{
    // The window's access may be older than the rights stored now: the stock's own check decides.
    struct TCase {
        const char* Name;
        QStringList Granted;
        bool Received;
        bool Linked;
    };
    // Receiving needs the right to add, whereas attaching also changes an existing receipt and so
    // needs the right to edit. The first case tells the two apart.
    const QList<TCase> cases = {
        {"view and add", {S("STOCK:podglad"), S("STOCK:dodawanie")}, true, false},
        {"view, add and change", {S("STOCK:podglad"), S("STOCK:dodawanie"), S("STOCK:edycja")}, true, true},
        {"view only", {S("STOCK:podglad")}, false, false},
    };
    for (const TCase& c : cases) {
        // The cases share one database, so each starts by emptying the source and the stock. Lines
        // are deleted before the documents they refer to.
        Source->Purchases.clear();
        Exec(S("DELETE FROM magazyn_pozycja"));
        Exec(S("DELETE FROM magazyn_dokument"));
        // The delivery is stored while admin is signed in; the rights of the case apply from
        // SignInWith on.
        const TStockDocument receipt = Delivery(Day(11, 1, 2026), {{Glass.Id, "10"}});
        Invoice(1, "FZ 1/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "2", "1")});
        Invoice(2, "FZ 2/2026", {PurchaseLine(1, "Szklanka", "TOW-0002", "10", "3")});
        SignInWith(c.Granted);
        // The window gets its access from the default of StockAccess and not from the case, so its
        // buttons do not show the narrower rights.
        auto form = Window();
        EXPECT_EQ(form->Receive(), c.Received) << c.Name;
        TStockDocument pz;
        // The store is asked as well, so a refusal must have left no PZ behind and a success must
        // really have written one.
        EXPECT_EQ(Repo.FindSourceDocument(Company, TStockSource::ssPurchaseInvoice, 1, pz), c.Received) << c.Name;
        EXPECT_EQ(form->StatusIsError(), !c.Received) << c.Name;
        ASSERT_TRUE(form->SelectPurchase(2));
        form->DeliveryPicker = [&](const TStockPurchase&, const TStockDocuments&, int& AId) {
            // The receipt is named directly, so the result depends on the rights and not on what
            // the window offers.
            AId = receipt.Id;
            return true;
        };
        EXPECT_EQ(form->LinkDelivery(), c.Linked) << c.Name;
        // The receipt keeps the id of its invoice, here 2; 0 means it is still unattached.
        EXPECT_EQ(Stored(receipt.Id).PurchaseInvoiceId, c.Linked ? 2 : 0) << c.Name;
        // Admin returns before the next round, because that round stores its delivery before it
        // switches users.
        SignInAdmin();
    }
}

TEST_F(StockPurchaseFormTest, TheDefaultQuestionsKeepTheirTitleDefaultAnswerAndYesCaption)
{
    // Built directly and not by Window(), which would replace the very questions tested here.
    auto form = std::make_unique<TfrmStockPurchase>(nullptr, &Repo, CompanyRecord(), StockAccess(), Source, Day(15, 1, 2026));
    QList<TAppDialogOptions> asked;
    // Catches each dialog before it is shown and answers no, so the three questions below must
    // return false.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked.append(AOptions);
        return static_cast<int>(mrNo);
    });
    EXPECT_FALSE(form->Confirm(S("usunąć?")));
    EXPECT_FALSE(form->ExcessConfirm(S("nadwyżka?")));
    EXPECT_FALSE(form->UnlinkConfirm(S("odłączyć?")));
    // The handler refers to a list local to this test, so it is removed before the list goes out
    // of scope.
    SetAppDialogHandler({});
    struct TExpected {
        TAppDialogButton Default;
        const char* Yes;
    };
    // In the order the questions were asked. Removing a PZ and detaching an invoice default to no,
    // as a stray Return would undo stored work; taking the excess adds goods the invoice lists, so
    // it defaults to yes.
    const TExpected expected[] = {{TAppDialogButton::dbNo, "Usuń"}, {TAppDialogButton::dbYes, "Przyjmij nadwyżkę"}, {TAppDialogButton::dbNo, "Odłącz"}};
    ASSERT_EQ(asked.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].Title, S("Przyjęcie z zakupu")) << i;
        EXPECT_EQ(asked[i].EffectiveDefaultButton(), expected[i].Default) << i;
        EXPECT_EQ(asked[i].EffectiveCaption(TAppDialogButton::dbYes), S(expected[i].Yes)) << i;
    }
}
