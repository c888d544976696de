// Orders as stored over the stock fixture: numbers and their look-up, the guards of a save, cancelling and
// deleting, and what open orders still reserve and expect.

#include "stock/uStockOrderRepository.h"

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using stocktest::C;
using stocktest::Day;
using stocktest::ErrorOf;
using stocktest::S;

// Fixture that adds an order repository to the stock store, with shortcuts to save an order and to
// plant realisations. Company, the sample items and Repo come from the base fixture.
class StockOrderRepositoryTest : public TStockStoreTest {
protected:
    // The returned copy is the one SaveOrder worked on, so it carries the order id, the number and
    // the line ids the tests use afterwards.
    TStockOrder SavedOrder(TStockOrderKind AKind, TDateTime ADate, const TStockOrderLines& ALines,
                           const TStockParty& AParty = TStockParty::Make(0, QStringLiteral("Klient Sp. z o.o."), {}))
    {
        TStockOrder o = NewStockOrder(Company, AKind, ADate);
        o.Party = AParty;
        o.Lines = ALines;
        Orders.SaveOrder(o, QStringLiteral("jan"));
        return o;
    }
    // A realisation row as the document writers leave it.
    void Realize(int ALineId, const char* AQuantity, int ASource = 2)
    {
        // Written by SQL, so none of the repository's checks apply and a test can realise more
        // than was ordered. The quantity is in base units, the default source 2 is the invoice
        // code, and the document 900 is just a number put in the row.
        Exec(QStringLiteral("INSERT INTO zamowienie_realizacja (id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc) "
                            "VALUES (%1, %2, 900, 'FV 1/2026', '2026-01-20', %3)")
                 .arg(ALineId)
                 .arg(ASource)
                 .arg(QString::fromLatin1(AQuantity)));
    }
    TStockOrderLine Line(const TProduct& AProduct, const char* AQuantity, const QString& AUnit = {})
    {
        // The factor is passed as 1 even for a carton. The tests expect 12 after saving, so the
        // factor comes from the item's own units during the save.
        return MakeStockOrderLine(AProduct.Id, C(AQuantity), C("2.50"), AUnit, Currency::FromInt(1));
    }

    // Built on the fixture's Repo, so orders and stock documents are seen in the same store.
    TStockOrderRepository Orders{&Repo};
};

} // namespace

TEST_F(StockOrderRepositoryTest, SamePartyComparesTaxDigitsThenIdsThenNames)
{
    // Tax digits decide first, with prefix and dashes ignored, and win over ids in both
    // directions. If one side has no tax number, ids decide when both are set, so equal names with
    // ids 5 and 7 are different parties. If an id is missing, names are compared trimmed and
    // without regard to case, Polish letters included. Two empty parties do not match.
    const struct {
        TStockParty A, B;
        bool Same;
    } cases[] = {
        {TStockParty::Make(5, QStringLiteral("Alfa"), QStringLiteral("PL5260250274")), TStockParty::Make(7, QStringLiteral("Beta"), QStringLiteral("526-025-02-74")), true},
        {TStockParty::Make(5, QStringLiteral("Alfa"), QStringLiteral("5260250274")), TStockParty::Make(5, QStringLiteral("Alfa"), QStringLiteral("7740001454")), false},
        {TStockParty::Make(5, QStringLiteral("Alfa"), {}), TStockParty::Make(7, QStringLiteral("Alfa"), {}), false},
        {TStockParty::Make(5, QStringLiteral("Alfa"), {}), TStockParty::Make(5, QStringLiteral("Beta"), QStringLiteral("5260250274")), true},
        {TStockParty::Make(0, S("  Łąka sp. j."), {}), TStockParty::Make(7, S("ŁĄKA SP. J."), {}), true},
        {TStockParty::Make(0, {}, {}), TStockParty::Make(0, {}, {}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStockOrderRepository::SameParty(c.A, c.B), c.Same) << c.A.Name.toStdString() << " / " << c.B.Name.toStdString();
}

TEST_F(StockOrderRepositoryTest, NumbersAreKeptAndFoundByTheirText)
{
    TStockOrder last = SavedOrder(TStockOrderKind::sokCustomer, Day(31, 12, 2025), {Line(Water, "1")});
    EXPECT_EQ(StockOrderNumber(last), QStringLiteral("ZK 1/2025"));
    // These take 2 to 12 of 2025 although their June date is earlier than that of number 1: the
    // sequence follows the order of saving, not the dates. The last of them is the ZK 12/2025
    // looked up below.
    for (int i = 0; i < 11; ++i)
        SavedOrder(TStockOrderKind::sokCustomer, Day(10, 6, 2025), {Line(Water, "1")});
    last.Date = Day(2, 1, 2026);  // a later date keeps the number
    Orders.SaveOrder(last, QStringLiteral("jan"));
    EXPECT_EQ(StockOrderNumber(last), QStringLiteral("ZK 1/2025"));
    // The first save leaves the version at 0 and this change raises it to 1.
    EXPECT_EQ(last.Version, 1);
    // Numbers restart per year and run separately per kind. The order moved to January 2026 still
    // belongs to the 2025 series, so it does not use up ZK 1/2026.
    EXPECT_EQ(StockOrderNumber(SavedOrder(TStockOrderKind::sokCustomer, Day(3, 1, 2026), {Line(Water, "1")})), QStringLiteral("ZK 1/2026"));
    EXPECT_EQ(StockOrderNumber(SavedOrder(TStockOrderKind::sokSupplier, Day(3, 1, 2026), {Line(Water, "1")})), QStringLiteral("ZD 1/2026"));

    // Company 0 stands for the fixture's company and 1 for the other one; an empty Found means no
    // match.
    const struct {
        const char* Text;
        int Company;
        const char* Found;
    } cases[] = {
        {" zk 12 / 2025 ", 0, "ZK 12/2025"}, {"ZK12/2025", 0, "ZK 12/2025"}, {"zd 1/2026", 0, "ZD 1/2026"}, {"ZK 12/25", 0, ""},
        {"ZW 12/2025", 0, ""},            {"ZK 13/2025", 0, ""},         {"ZK 12/2025", 1, ""},         {"ZK 12/2025 x", 0, ""},
    };
    // Case and spacing do not matter, but the whole text must be a number: a two-digit year, the
    // prefix ZW or a trailing "x" finds nothing. Neither does 13, which was not given out, or a
    // valid number asked for in another company.
    for (const auto& c : cases) {
        TStockOrder found;
        const bool ok = Orders.FindByNumber(c.Company == 0 ? Company : OtherCompany, S(c.Text), found);
        EXPECT_EQ(ok ? StockOrderNumber(found) : QString(), S(c.Found)) << c.Text;
    }
}

TEST_F(StockOrderRepositoryTest, ASaveIsGuardedByVersionRealisationsAndUnits)
{
    // One line in cartons, one with no unit and one with a blank unit, to show what each is stored
    // as.
    TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Water, "2", QStringLiteral("karton")), Line(Glass, "5"),
                                                                          Line(Transport, "1", QStringLiteral("  "))});
    ASSERT_EQ(order.Lines.size(), 3);
    EXPECT_EQ(order.Lines[0].LineUnit, QStringLiteral("karton"));
    EXPECT_EQ(order.Lines[0].UnitFactor(), C("12"));
    // Base-unit lines store neither unit nor factor. The missing unit and the blank one both end
    // as NULL, which makes two.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zamowienie_pozycja WHERE jednostka IS NULL AND przelicznik IS NULL")), QStringLiteral("2"));
    Realize(order.Lines[1].Id, "3");

    TStockOrder stale;
    // Read after the realisation row was planted, so the 3 on the line comes from that row.
    ASSERT_TRUE(Orders.FindOrder(order.Id, stale));
    EXPECT_EQ(stale.Lines[1].Realized, C("3"));
    ASSERT_EQ(stale.Realizations.size(), 1);
    EXPECT_EQ(stale.Realizations[0].ProductText, (Glass.Code + QLatin1Char(' ') + Glass.Name));

    // Both copies now hold the same version. Whichever is saved first wins, and the other becomes
    // outdated.
    TStockOrder edited = stale;
    edited.Notes = QStringLiteral("pilne");
    edited.Lines[1].Realized = {};  // the caller's figure is ignored
    Orders.SaveOrder(edited, QStringLiteral("ewa"));
    // The save writes the stored figure back into the caller's order, replacing the cleared one.
    EXPECT_EQ(edited.Lines[1].Realized, C("3"));

    stale.Notes = QStringLiteral("inne");
    // The stale copy still has the version from before the other save. The message names the user
    // who saved last, not the one being refused.
    EXPECT_EQ(ErrorOf<EProductConflictError>([&] { Orders.SaveOrder(stale, QStringLiteral("jan")); }),
              S("Zamówienie ZK 1/2026 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));

    // Each attempt changes a new copy of the latest saved order. Its version is current, so the
    // refusal comes from the rule under test and not from the version check.
    const auto refused = [&](const std::function<void(TStockOrder&)>& AChange) {
        TStockOrder o = edited;
        AChange(o);
        return ErrorOf([&] { Orders.SaveOrder(o, QStringLiteral("ewa")); });
    };
    // The line with 3 realised may be reduced but not removed, since its realisation rows refer to
    // it.
    EXPECT_EQ(refused([](TStockOrder& o) { o.Lines.removeAt(1); }),
              S("Pozycja TOW-0002 %1 ma realizację (3 szt.) - nie można jej usunąć; zmniejsz ilość do zrealizowanej.").arg(Glass.Name));
    // Swapping the item would turn a realisation of glasses into one of trays, so the item is
    // fixed once something is realised.
    EXPECT_EQ(refused([&](TStockOrder& o) { o.Lines[1].ProductId = Tray.Id; }),
              S("Pozycja TOW-0002 %1 ma realizację - nie można zmienić jej towaru.").arg(Glass.Name));
    // A unit has to be one of the item's own; without it there would be no factor to convert the
    // line with.
    EXPECT_EQ(refused([](TStockOrder& o) { o.Lines[0].LineUnit = QStringLiteral("paleta"); }),
              S("Pozycja 1: towar %1 nie ma jednostki „paleta”.").arg(Water.Caption()));
    // The kind is part of the number: ZK and ZD are separate series, so a saved order cannot move
    // between them.
    EXPECT_EQ(refused([](TStockOrder& o) { o.Kind = TStockOrderKind::sokSupplier; }), S("Rodzaju zamówienia ZK 1/2026 nie zmienia się po zapisaniu."));
    // 2 is below the 3 already realised. The wording is covered by the model tests, so only the
    // refusal matters here.
    EXPECT_FALSE(refused([](TStockOrder& o) { o.Lines[1].Quantity = C("2"); }).isEmpty());

    // A stored unit factor outlives a change of the item's units.
    Exec(QStringLiteral("UPDATE towar_jednostka SET przelicznik = 6 WHERE id = %1").arg(Carton.Id));
    TStockOrder again = edited;
    again.Lines[0].Quantity = C("3");
    Orders.SaveOrder(again, QStringLiteral("ewa"));
    // The carton now has 6 pieces in the item's units, yet the line keeps its 12: three cartons
    // stay 36 base units instead of becoming 18.
    EXPECT_EQ(again.Lines[0].UnitFactor(), C("12"));
    EXPECT_EQ(again.Lines[0].BaseQuantity(), C("36"));
}

TEST_F(StockOrderRepositoryTest, CancellingAndDeletingKeepWhatWasRealisedOrIssued)
{
    TStockOrder done = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Glass, "2")});
    // 2 of 2 makes the order fully realised, which blocks cancelling as well as deleting.
    Realize(done.Lines[0].Id, "2");
    EXPECT_EQ(ErrorOf([&] { Orders.SetCancelled(done.Id, true, QStringLiteral("jan")); }), S("Zamówienie ZK 1/2026 jest zrealizowane - nie anuluje się go."));
    EXPECT_EQ(ErrorOf([&] { Orders.DeleteOrder(done.Id); }), S("Zamówienie ZK 1/2026 ma realizacje - zamiast usuwać, anuluj je."));

    TStockOrder issued = SavedOrder(TStockOrderKind::sokCustomer, Day(6), {Line(Glass, "2")});
    AddStockLine(Glass.Id, C("1"));
    // There is no WHERE, so all stock documents in the store are tied to this order, including the
    // one just made. Deletion has to look at linked documents too, because this order has no
    // realisation rows to stop it.
    Exec(QStringLiteral("UPDATE magazyn_dokument SET id_zamowienie = %1").arg(issued.Id));  // an issue without realisation rows
    EXPECT_EQ(ErrorOf([&] { Orders.DeleteOrder(issued.Id); }), S("Do zamówienia ZK 2/2026 są wydania (WZ) - zamiast usuwać, anuluj je."));

    // Cancelling is still allowed here, since nothing on the order counts as realised.
    Orders.SetCancelled(issued.Id, true, QStringLiteral("jan"));
    TStockOrder cancelled;
    // SetCancelled works by id and leaves the copy in memory as it was, so the order is read
    // again. Cancelling raises the version like a save does.
    ASSERT_TRUE(Orders.FindOrder(issued.Id, cancelled));
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Version, 1);
    // The copy was just read, so its version is right and the refusal comes from the cancelled
    // state alone. The order has to be restored before it can be changed.
    EXPECT_EQ(ErrorOf([&] { Orders.SaveOrder(cancelled, QStringLiteral("jan")); }),
              S("Zamówienie ZK 2/2026 jest anulowane - przywróć je, aby wprowadzić zmiany."));
    Orders.SetCancelled(issued.Id, false, QStringLiteral("jan"));
    ASSERT_TRUE(Orders.FindOrder(issued.Id, cancelled));
    EXPECT_FALSE(cancelled.Cancelled);

    TStockOrder plain = SavedOrder(TStockOrderKind::sokCustomer, Day(7), {Line(Glass, "2")});
    // The rights given here replace the earlier ones. The edit right alone allows neither deleting
    // an order nor creating a new one.
    SignInWith({QStringLiteral("STOCK:edycja")});
    EXPECT_FALSE(ErrorOf([&] { Orders.DeleteOrder(plain.Id); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { SavedOrder(TStockOrderKind::sokCustomer, Day(7), {Line(Glass, "1")}); }).isEmpty());
    // The delete right is enough by itself. A second deletion reports the missing order instead of
    // passing silently, and the lines are gone with their order.
    SignInWith({QStringLiteral("STOCK:kasowanie")});
    Orders.DeleteOrder(plain.Id);
    EXPECT_EQ(ErrorOf([&] { Orders.DeleteOrder(plain.Id); }), S("Nie znaleziono zamówienia - mogło zostać usunięte."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zamowienie_pozycja WHERE id_zamowienie = %1").arg(plain.Id)), QStringLiteral("0"));
}

TEST_F(StockOrderRepositoryTest, OpenOrdersReserveAndExpectWhatIsLeftInBaseUnits)
{
    // 2 cartons of 12 with 30 pieces realised: over-realised, reserves nothing.
    const TStockOrder boxes = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Water, "2", QStringLiteral("karton"))});
    Realize(boxes.Lines[0].Id, "30");
    // 1 carton (12) with 5 realised: 7 reserved; 4 glasses reserved.
    const TStockOrder open = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Water, "1", QStringLiteral("karton")), Line(Glass, "4")});
    Realize(open.Lines[0].Id, "5");
    // This order is left out of the sums by its id below, the way an order being worked on should
    // not compete with itself.
    const TStockOrder excepted = SavedOrder(TStockOrderKind::sokCustomer, Day(4), {Line(Glass, "100")});
    TStockOrder cancelled = SavedOrder(TStockOrderKind::sokCustomer, Day(4), {Line(Glass, "50")});
    Orders.SetCancelled(cancelled.Id, true, QStringLiteral("jan"));
    // Transport is a service. It keeps its order open but reserves nothing, as there is no stock
    // to hold.
    SavedOrder(TStockOrderKind::sokCustomer, Day(4), {Line(Transport, "3")});
    const TStockOrder supplier = SavedOrder(TStockOrderKind::sokSupplier, Day(6), {Line(Glass, "9")}, TStockParty::Make(0, QStringLiteral("Huta"), {}));

    // Services get no row, which leaves Water and Glass. The over-realised order counts as 0:
    // taking 24 - 30 = -6 into the sum would bring Water down from 7 to 1.
    const TStockOrderQuantities q = Orders.Quantities(Company, excepted.Id);
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0].ProductId, Water.Id);
    EXPECT_EQ(q[0].Reserved, C("7"));
    EXPECT_EQ(q[1].ProductId, Glass.Id);
    EXPECT_EQ(q[1].Reserved, C("4"));
    EXPECT_EQ(q[1].Ordered, C("9"));
    // Order id 0 excludes nothing, so the 100 left out above comes back: 100 + 4. The cancelled 50
    // stays out.
    EXPECT_EQ(Orders.ReservedOf(Company, Glass.Id, 0), C("104"));
    EXPECT_EQ(Orders.ReservedOf(Company, Transport.Id, 0), C("0"));
    EXPECT_TRUE(Orders.Quantities(OtherCompany, 0).isEmpty());

    // Oldest first, the lower id first on one date; the realised and the cancelled orders are not open.
    QList<int> ids;
    for (const TStockOrder& o : Orders.OpenOrders(Company, TStockOrderKind::sokCustomer))
        ids.append(o.Id);
    // The three are the 100 glasses and the transport order, both of day 4, then the
    // half-delivered carton of day 5.
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], excepted.Id);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_EQ(ids[2], open.Id);
    // The supplier is matched by name without regard to case, since neither side has a tax number
    // or an id.
    EXPECT_EQ(Orders.OpenSupplierOrders(Company, TStockParty::Make(0, QStringLiteral("HUTA"), {})).size(), 1);
    EXPECT_TRUE(Orders.OpenSupplierOrders(Company, TStockParty::Make(0, QStringLiteral("Inna"), {})).isEmpty());
    // Having an order with Huta does not make it the last supplier; no receipt of glass has been
    // recorded, so the name is empty.
    EXPECT_EQ(Orders.LastSupplier(Company, Glass.Id).Name, QString());
}

namespace {

// Adds reading back the realised amounts and planting purchase receipts. The tests of the base
// fixture are not run again, because each is bound to the fixture it names.
class StockOrderRealizationTest : public StockOrderRepositoryTest {
protected:
    QList<Currency> Realized(int AOrderId)
    {
        TStockOrder o;
        // ASSERT_TRUE cannot be used here: it leaves the function with a plain return, which a
        // function with a result does not allow. If the order is missing, the failure is recorded
        // and the list comes back empty.
        EXPECT_TRUE(Orders.FindOrder(AOrderId, o));
        QList<Currency> r;
        for (const TStockOrderLine& l : o.Lines)
            r.append(l.Realized);
        return r;
    }
    // A purchase receipt (PZ) of the item, straight into the tables, with its supplier.
    int Receipt(const TProduct& AProduct, const char* AQuantity, const QString& ASupplier = {}, TDateTime ADate = Day(5, 3))
    {
        // AddStockLine returns the id of the line, while callers need the document, so the
        // document id is looked up from it.
        const int line = AddStockLine(AProduct.Id, C(AQuantity));
        const int document = Scalar(QStringLiteral("SELECT id_magazyn_dokument FROM magazyn_pozycja WHERE id = %1").arg(line)).toInt();
        // Turns the document into a receipt, kind 3, by SQL. An empty supplier is stored as NULL,
        // which is how a receipt with no supplier chosen is set up.
        Exec(QStringLiteral("UPDATE magazyn_dokument SET rodzaj = 3, data = '%1', kontrahent_nazwa = %2 WHERE id = %3")
                 .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate),
                      ASupplier.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + ASupplier + QLatin1Char('\''))
                 .arg(document));
        return document;
    }
};

} // namespace

TEST_F(StockOrderRealizationTest, AnInvoiceRealisesTheCitedOrdersLineByLine)
{
    // The same item on two lines, 10 and 5, so that an invoice has to spill from one line to the
    // next.
    const TStockOrder order = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Glass, "10"), Line(Glass, "5")});
    TStockOrder cancelled = SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Glass, "5")});
    Orders.SetCancelled(cancelled.Id, true, QStringLiteral("jan"));
    // The same order is cited twice in different case; the third number is cancelled and the
    // fourth does not exist.
    const QStringList cited{QStringLiteral("zk 1/2026"), QStringLiteral("ZK 1/2026"), QStringLiteral("ZK 2/2026"), QStringLiteral("ZK 9/2026")};
    const TStockSourceItems twelve{MakeStockSourceItem(Glass.Id, C("12"), C("3"), {})};

    // 12 → 10 and 2; the order cited twice realises once; cancelled and unknown numbers take nothing.
    EXPECT_EQ(Orders.SyncInvoiceRealizations(Company, 501, QStringLiteral("FV 1/2026"), Day(10), cited, twelve), QStringList{QStringLiteral("ZK 1/2026")});
    EXPECT_EQ(Realized(order.Id), (QList<Currency>{C("10"), C("2")}));
    EXPECT_EQ(Realized(cancelled.Id), QList<Currency>{C("0")});
    // A later invoice of 5 → 3 more on the second line, 2 dropped.
    Orders.SyncInvoiceRealizations(Company, 502, QStringLiteral("FV 2/2026"), Day(11), cited, {MakeStockSourceItem(Glass.Id, C("5"), {}, {})});
    EXPECT_EQ(Realized(order.Id), (QList<Currency>{C("10"), C("5")}));
    // The first invoice again replaces its own rows instead of adding to them.
    Orders.SyncInvoiceRealizations(Company, 501, QStringLiteral("FV 1/2026"), Day(10), cited, twelve);
    // Still 12 and not 24 after the second run for the same invoice.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUM(ilosc) FROM zamowienie_realizacja WHERE id_dokument = 501")).toDouble(), 12.0);
    // An invoice without an id has nothing its rows could be tied to, so no order is touched and
    // the list is empty.
    EXPECT_TRUE(Orders.SyncInvoiceRealizations(Company, 0, {}, Day(10), cited, twelve).isEmpty());

    Orders.RemoveInvoiceRealizations(OtherCompany, 502);  // another company's invoice of that id
    EXPECT_EQ(Realized(order.Id), (QList<Currency>{C("10"), C("5")}));
    Orders.RemoveInvoiceRealizations(Company, 502);
    EXPECT_EQ(Realized(order.Id), (QList<Currency>{C("10"), C("2")}));

    // Without the edit right (the invoice's caused write grants it) nothing is rewritten.
    SignInWith({QStringLiteral("STOCK:dodawanie")});
    EXPECT_FALSE(ErrorOf([&] { Orders.SyncInvoiceRealizations(Company, 501, {}, Day(10), cited, {}); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] { Orders.RemoveInvoiceRealizations(Company, 501); }).isEmpty());
    // The refused sync was given no items, which would have wiped the 12. The amounts are
    // unchanged, so the refusal comes before anything is removed.
    EXPECT_EQ(Realized(order.Id), (QList<Currency>{C("10"), C("2")}));
}

TEST_F(StockOrderRealizationTest, AReceiptRealisesTheSuppliersOpenOrdersOldestFirst)
{
    const TStockParty huta = TStockParty::Make(0, QStringLiteral("Huta Szkła"), {});
    // Saved before the older order, so it has the lower id. Serving by id instead of by date would
    // fill this one first and fail the test.
    const TStockOrder later = SavedOrder(TStockOrderKind::sokSupplier, Day(3, 3), {Line(Glass, "5")}, huta);
    const TStockOrder first = SavedOrder(TStockOrderKind::sokSupplier, Day(1, 3), {Line(Glass, "5")}, huta);
    // Older than both, but from another supplier, so it must not take any of the receipt.
    SavedOrder(TStockOrderKind::sokSupplier, Day(1, 2), {Line(Glass, "5")}, TStockParty::Make(0, QStringLiteral("Inna huta"), {}));
    const int receipt = Receipt(Glass, "7");
    TStockDocument opened;
    // This copy is read while the receipt has no supplier yet, and is used below as the outdated
    // one.
    ASSERT_TRUE(Repo.FindDocument(receipt, opened));

    EXPECT_EQ(Orders.SyncReceiptRealizations(Company, receipt, TStockParty::Make(0, QStringLiteral(" huta szkła "), {})),
              (QStringList{StockOrderNumber(first), StockOrderNumber(later)}));
    // A copy read before the supplier was set is stale now: its save would put the former supplier back.
    opened.Description = QStringLiteral("zmiana w oknie");
    // The sync writes the supplier into the document and raises its version, which is what makes
    // the earlier copy fail.
    EXPECT_THROW(Repo.SaveDocument(opened, QStringLiteral("ewa")), EProductConflictError);
    // 7 received: the older order takes its full 5 and the later one the remaining 2.
    EXPECT_EQ(Realized(first.Id), QList<Currency>{C("5")});
    EXPECT_EQ(Realized(later.Id), QList<Currency>{C("2")});
    // Stored trimmed, but in the letter case it was passed in.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kontrahent_nazwa FROM magazyn_dokument WHERE id = %1").arg(receipt)), QStringLiteral("huta szkła"));

    // Lowers the receipt to 3 by SQL. Syncing again works out the split anew, so the older order
    // drops to 3 and the later one to 0.
    Exec(QStringLiteral("UPDATE magazyn_pozycja SET ilosc = 3 WHERE id_magazyn_dokument = %1").arg(receipt));
    Orders.SyncReceiptRealizations(Company, receipt, huta);
    EXPECT_EQ(Realized(first.Id), QList<Currency>{C("3")});
    EXPECT_EQ(Realized(later.Id), QList<Currency>{C("0")});

    // Without a supplier there are no orders to match, so the result is empty. A receipt asked for
    // through another company is treated the same way.
    EXPECT_TRUE(Orders.SyncReceiptRealizations(Company, receipt, TStockParty::Make(0, {}, {})).isEmpty());
    EXPECT_TRUE(Orders.SyncReceiptRealizations(OtherCompany, receipt, huta).isEmpty());
    EXPECT_TRUE(Orders.SyncReceiptRealizations(Company, AddStockLine(Glass.Id, C("1")), huta).isEmpty());  // a line id, not a PZ
}

TEST_F(StockOrderRealizationTest, AnIssueTakesWhatTheOrderStillHasInBaseUnits)
{
    AddStockLine(Water.Id, C("100"));
    // The returned line id doubles as the batch id when a batch is picked further down. Stock of
    // 100 keeps a shortage from being the reason for a refusal.
    const int glassBatch = AddStockLine(Glass.Id, C("100"));
    TStockOrder order = NewStockOrder(Company, TStockOrderKind::sokCustomer, Day(5));
    order.Party = TStockParty::Make(0, QStringLiteral("Klient"), {});
    order.PartyReference = QStringLiteral("Z/77");
    order.Lines = {Line(Water, "30"), Line(Transport, "1"), Line(Glass, "2")};
    Orders.SaveOrder(order, QStringLiteral("jan"));
    // The remainder is given in the item's base unit even when the request is in cartons.
    const QString remaining = S("%1: do wydania w zamówieniu ZK 1/2026 pozostało 30 %2.").arg(order.Lines[0].ProductText(), Water.UnitName);
    // Three cartons of 12 are 36 against 30 ordered. The service is refused although it is on the
    // order, the tray because it is not, and a quantity of zero counts as nothing selected.
    const struct {
        TStockSourceItems Items;
        QString Message;
    } refused[] = {
        {{MakeStockSourceItem(Water.Id, C("3"), {}, QStringLiteral("karton"))}, remaining},  // 36 asked
        {{MakeStockSourceItem(Transport.Id, C("1"), {}, {})},
         S("%1 to usługa - wydaje się tylko towary (usługę rozlicza faktura).").arg(order.Lines[1].ProductText())},
        {{MakeStockSourceItem(Tray.Id, C("1"), {}, {})}, S("Towaru (id %1) nie ma w zamówieniu ZK 1/2026.").arg(Tray.Id)},
        {{MakeStockSourceItem(Water.Id, C("0"), {}, {})}, S("Zaznacz pozycje zamówienia do wydania (ilość większa od zera).")},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorOf([&] { Orders.CreateIssue(order.Id, c.Items, Day(6), QStringLiteral("jan")); }), c.Message);

    // Two cartons are 24 base units, which fits into the 30.
    const TStockDocument issue =
        Orders.CreateIssue(order.Id, {MakeStockSourceItem(Water.Id, C("2"), {}, QStringLiteral("karton"))}, Day(6), QStringLiteral("jan"));
    EXPECT_EQ(issue.Kind, TStockDocumentKind::sdkSale);
    EXPECT_EQ(issue.OrderId, order.Id);
    // The customer's own order number is added in brackets after ours.
    EXPECT_EQ(issue.Description, QStringLiteral("Realizacja zamówienia ZK 1/2026 (Z/77)"));
    ASSERT_EQ(issue.Lines.size(), 1);
    // The stored line keeps the carton as its unit but counts in base units; Abs leaves the sign
    // of an issue out of the comparison.
    EXPECT_EQ(issue.Lines[0].Quantity.Abs(), C("24"));
    EXPECT_EQ(issue.Lines[0].LineUnit, QStringLiteral("karton"));
    // Creating the issue records its realisation in the same call, so no separate sync is needed.
    EXPECT_EQ(Realized(order.Id)[0], C("24"));

    // With batches: the product's items summed against its remainder (6 left).
    const TStockIssueItems batches{TStockIssueItem::Make(Water.Id, C("4"), 0, {}), TStockIssueItem::Make(Water.Id, C("3"), 0, {})};
    EXPECT_EQ(ErrorOf([&] { Orders.CreateIssueWithBatches(order.Id, 0, batches, Day(7), QStringLiteral("jan")); }),
              S("%1: do wydania w zamówieniu ZK 1/2026 pozostało 6 %2.").arg(order.Lines[0].ProductText(), Water.UnitName));
    EXPECT_EQ(ErrorOf([&] { Orders.CreateIssueWithBatches(order.Id, 0, {TStockIssueItem::Make(Water.Id, C("0"), 0, {})}, Day(7), QStringLiteral("jan")); }),
              S("Brak pozycji do wydania (ilość większa od zera)."));
    const TStockDocument second =
        Orders.CreateIssueWithBatches(order.Id, 0, {TStockIssueItem::Make(Glass.Id, C("2"), glassBatch, {})}, Day(7), QStringLiteral("jan"));
    ASSERT_EQ(second.Lines.size(), 1);
    // The issue line must point at the batch that was chosen, not at one picked automatically.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_partia FROM magazyn_pozycja WHERE id = %1").arg(second.Lines[0].Id)).toInt(), glassBatch);
    EXPECT_EQ(Realized(order.Id)[2], C("2"));

    TStockOrder supplier = SavedOrder(TStockOrderKind::sokSupplier, Day(5), {Line(Glass, "1")});
    EXPECT_EQ(ErrorOf([&] { Orders.CreateIssue(supplier.Id, {MakeStockSourceItem(Glass.Id, C("1"), {}, {})}, Day(6), QStringLiteral("jan")); }),
              S("Wydanie (WZ) realizuje zamówienie od klienta."));
    // Counted before an issue that must fail: both glasses went out above, so none are left on the
    // order. The equal count afterwards shows that the refused issue leaves no document behind.
    const int documents = Scalar(QStringLiteral("SELECT COUNT(*) FROM magazyn_dokument")).toInt();
    EXPECT_FALSE(ErrorOf([&] { Orders.CreateIssue(order.Id, {MakeStockSourceItem(Glass.Id, C("1"), {}, {})}, Day(6), QStringLiteral("jan")); }).isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM magazyn_dokument")).toInt(), documents);
}

TEST_F(StockOrderRealizationTest, GoodsBelowTheirMinimumAreProposedPerSupplier)
{
    Exec(QStringLiteral("UPDATE towar SET stan_minimalny = 10 WHERE id = %1").arg(Glass.Id));
    // Transport gets a minimum as well, but as a service it must not turn up in the proposals.
    Exec(QStringLiteral("UPDATE towar SET stan_minimalny = 2 WHERE id IN (%1, %2)").arg(Water.Id).arg(Transport.Id));
    Exec(QStringLiteral("UPDATE towar SET stan_minimalny = 5 WHERE id = %1").arg(Tray.Id));
    AddStockLine(Glass.Id, C("4"));
    SavedOrder(TStockOrderKind::sokCustomer, Day(5), {Line(Glass, "3")});
    SavedOrder(TStockOrderKind::sokSupplier, Day(5), {Line(Glass, "2")}, TStockParty::Make(0, QStringLiteral("Huta"), {}));
    // This receipt is what makes Huta the supplier for trays. The order for glass placed with Huta
    // above does not do so for glass, which was not received from anyone.
    Receipt(Tray, "1", QStringLiteral("Huta"));

    const TStockOrders proposals = Orders.ProposeSupplierOrders(Company, Day(8));
    ASSERT_EQ(proposals.size(), 2);
    // Glass and Water were never received: one proposal without a party, by name (Szklanka before Woda).
    const TStockOrder& none = proposals[0].Party.Name.isEmpty() ? proposals[0] : proposals[1];
    const TStockOrder& huta = proposals[0].Party.Name.isEmpty() ? proposals[1] : proposals[0];
    EXPECT_EQ(none.Notes, S("Uzupełnienie stanu minimalnego."));
    // The proposals are unsaved orders with id 0. The count at the end confirms this: only the two
    // orders saved above are in the table.
    EXPECT_EQ(none.Id, 0);
    EXPECT_EQ(none.Kind, TStockOrderKind::sokSupplier);
    QList<std::pair<int, Currency>> lines;
    for (const TStockOrderLine& l : none.Lines)
        lines.append({l.ProductId, l.Quantity});
    EXPECT_TRUE(lines.contains(std::pair<int, Currency>{Glass.Id, C("7")}));  // 10 − (4 + 2 − 3)
    EXPECT_TRUE(lines.contains(std::pair<int, Currency>{Water.Id, C("2")}));
    EXPECT_EQ(none.Lines.size(), 2);
    // Positions are already numbered from 1, so the second line has position 2.
    EXPECT_EQ(none.Lines.last().Position, 2);
    ASSERT_EQ(huta.Lines.size(), 1);
    EXPECT_EQ(huta.Party.Name, QStringLiteral("Huta"));
    EXPECT_EQ(huta.Lines[0].ProductId, Tray.Id);
    EXPECT_EQ(huta.Lines[0].Quantity, C("4"));  // 5 − 1
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zamowienie")), QStringLiteral("2"));
}
