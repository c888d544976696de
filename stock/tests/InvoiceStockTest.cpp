// A sales invoice's own WZ after the issues it names and the retail issues of its receipts, the hook's log
// lines, and the line editor's look-up through a fake pick; quantities and prices are worked out by hand.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"
#include "stock/uInvoiceStock.h"
#include "stock/uStockWindowServices.h"

#include "db/uLogger.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <tuple>

using namespace stocktest;

namespace {

// Checks how a sales invoice turns into stock movements: its items and named numbers are worked
// out in memory, SyncInvoiceStock writes or withdraws its own WZ, the hook wraps that call with
// logging, and the look-up fills an invoice line from a picked item. The invoices are never saved;
// they share the id 100, by which the queries find their WZ and links. Hand-made issues supply the
// quantities to be left out, and the log text shows what the hook reported.
QString InvoiceStockLogText()
{
    QFile f(LogFilePath());
    // A log that cannot be opened reads as empty text, so the caller's search for a message fails
    // as an ordinary expectation.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TInvoiceStockTest : public TStockStoreTest {
protected:
    const QString User = S("kasia");

    TInvoiceStockTest()
    {
        // Names this fixture's own temporary directory for the log; the destructor removes the
        // variable before LogDir deletes that directory.
        qputenv("QEV_LOG_DIRECTORY", LogDir.path().toLocal8Bit());
        // These 50 glasses at 3.20 give the cost expected of an own WZ and the limit that the
        // issue of 60 exceeds.
        AddStockLine(Glass.Id, C("50"), 0, C("3.20"));
    }
    ~TInvoiceStockTest() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    // The quantity is given as positive on both sides of a correction; ABefore alone marks the
    // line as the state before it.
    static TInvoiceLine Line(int AProduct, double AQuantity, bool ABefore = false)
    {
        TInvoiceLine l;
        l.ProductId = AProduct;
        l.Quantity = AQuantity;
        l.Before = ABefore;
        return l;
    }
    TInvoice Invoice(QList<TInvoiceLine> ALines, TInvoiceKind AKind = TInvoiceKind::ikVat, TInvoiceState AState = TInvoiceState::isIssued)
    {
        TInvoice i;
        // The SQL in this class looks for source id 100 and link 100, so this id must change
        // together with those queries.
        i.Id = 100;
        i.Number = S("FV 7/2026");
        i.Kind = AKind;
        i.State = AState;
        i.IssueDate = Day(12);
        i.Lines = ALines;
        return i;
    }
    static void Names(TInvoice& AInvoice, const QString& ANumber, TInvoiceDocumentKind AKind = TInvoiceDocumentKind::idkDeliveryNote)
    {
        TInvoiceDocumentRef ref;
        ref.Kind = AKind;
        ref.Number = ANumber;
        AInvoice.Documents.append(ref);
    }
    // A hand-made WZ of the day issuing AQuantity of Glass; its number.
    QString HandIssue(const char* AQuantity, TStockSource ASource = TStockSource::ssNone, int ASourceId = 0)
    {
        TStockDocument d = NewStockDocument(Company, TStockDocumentKind::sdkSale, Day(10));
        d.Party = TStockParty::Make(41, S("Odbiorca Sp. z o.o."), QString());
        // With the default source this is an ordinary hand-made issue; a receipt or report source
        // and its id make it a retail issue.
        d.Source = ASource;
        d.SourceId = ASourceId;
        d.SourceNumber = ASourceId ? S("PAR 5") : QString();
        // The document is saved first because its line is stored under the id that the save puts
        // into d.
        Repo.SaveDocument(d, User);
        TStockLine l;
        l.ProductId = Glass.Id;
        l.Quantity = C(AQuantity);
        Repo.SaveLine(d.Id, l, User);
        // The number comes from the document read back from storage, not from the local copy.
        return StockDocumentNumber(Read(d.Id));
    }
    TStockDocument Read(int AId)
    {
        TStockDocument d;
        EXPECT_TRUE(Repo.FindDocument(AId, d));
        return d;
    }
    // The invoice's own WZ quantity of Glass as stored (negative for an issue); empty without a WZ.
    QString OwnIssue()
    {
        return Scalar(S("SELECT SUM(l.ilosc) FROM magazyn_pozycja l JOIN magazyn_dokument d ON d.id = l.id_magazyn_dokument "
                        "WHERE d.zrodlo = 1 AND d.id_zrodlo = 100"));
    }
    // Condenses the documents and their links into one text: two documents, one of them linked to
    // invoice 100, read 2/100. Equal texts before and after mean that no document was added and no
    // link was left behind.
    QString StockRows() { return Scalar(S("SELECT COUNT(*) || '/' || COALESCE(SUM(id_faktura_wz), 0) FROM magazyn_dokument")); }

    QTemporaryDir LogDir;
};

TEST_F(TInvoiceStockTest, ItemsAndNumbersOfAnInvoice)
{
    // The line before the correction counts negatively, the line without an item is dropped, and
    // the two glass lines stay separate items instead of being netted to -2.
    TInvoice correction = Invoice({Line(Glass.Id, 5, true), Line(0, 9), Line(Glass.Id, 3.00005)}, TInvoiceKind::ikCorrection);
    // A correction may name a WZ, but the number is not taken up, as the empty list below shows.
    Names(correction, S(" WZ 1/2026 "));
    const TStockSourceItems items = InvoiceStockItems(correction);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Quantity, C("-5"));
    EXPECT_EQ(items[1].Quantity, C("3")); // 3.00005 to four places, the half to the even neighbour
    EXPECT_TRUE(InvoiceDeliveryNoteNumbers(correction).isEmpty());

    TInvoice vat = Invoice({});
    // The blanks around the number are trimmed, the blank number is skipped and the order goes to
    // its own list.
    Names(vat, S(" WZ 1/2026 "));
    Names(vat, S("  "));
    Names(vat, S("ZK 3/2026"), TInvoiceDocumentKind::idkOrder);
    EXPECT_EQ(InvoiceDeliveryNoteNumbers(vat), QStringList{S("WZ 1/2026")});
    EXPECT_EQ(InvoiceOrderNumbers(vat), QStringList{S("ZK 3/2026")});
    // A sale at 18:00 on the 11th gives the plain day, and it takes precedence over the issue date
    // of the 12th.
    vat.SaleDate = Day(11) + 0.75;
    EXPECT_EQ(InvoiceStockDate(vat), Day(11));

    // Both state and kind decide: a draft moves no stock, and neither does an issued advance
    // invoice or its correction.
    EXPECT_TRUE(InvoiceAffectsStock(vat));
    EXPECT_FALSE(InvoiceAffectsStock(Invoice({}, TInvoiceKind::ikVat, TInvoiceState::isDraft)));
    EXPECT_FALSE(InvoiceAffectsStock(Invoice({}, TInvoiceKind::ikAdvance)));
    EXPECT_FALSE(InvoiceAffectsStock(Invoice({}, TInvoiceKind::ikAdvanceCorrection)));
}

TEST_F(TInvoiceStockTest, TheOwnIssueHoldsWhatTheNamedIssuesLeft)
{
    // This one issue of 10 serves all the cases, which works because each case withdraws its link
    // at the end.
    const QString wz = HandIssue("10");
    struct TCase {
        const char* Name;
        double Quantity;
        TInvoiceKind Kind;
        TInvoiceState State;
        bool Linked;
        const char* Own;
    } cases[] = {
        {"12 units", 12, TInvoiceKind::ikVat, TInvoiceState::isIssued, true, "-2"},
        {"10 units", 10, TInvoiceKind::ikVat, TInvoiceState::isIssued, true, ""},
        {"draft", 12, TInvoiceKind::ikVat, TInvoiceState::isDraft, false, ""},
        {"advance", 12, TInvoiceKind::ikAdvance, TInvoiceState::isIssued, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoice i = Invoice({Line(Glass.Id, c.Quantity)}, c.Kind, c.State);
        Names(i, wz);
        // With false the invoice's stock is written: 12 sold less 10 on the named WZ leaves -2,
        // while 10 less 10 leaves no own WZ at all. A draft or an advance does not even link the
        // named WZ.
        SyncInvoiceStock(&Repo, Company, i, false, User);
        EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE id_faktura_wz = 100")), c.Linked ? S("1") : S("0"));
        // An empty and a null QString compare as equal, so the empty text in the table stands for
        // no own WZ.
        EXPECT_EQ(OwnIssue(), S(c.Own));
        // With true the same call takes back both the link and the own WZ, whatever the case had
        // written.
        SyncInvoiceStock(&Repo, Company, i, true, User);
        EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE id_faktura_wz = 100")), S("0"));
        EXPECT_EQ(OwnIssue(), QString());
    }
    // The own WZ of 2 is priced first in, first out at the receipt's cost.
    TInvoice i = Invoice({Line(Glass.Id, 12)});
    Names(i, wz);
    const TStockSyncResult r = SyncInvoiceStock(&Repo, Company, i, false, User);
    EXPECT_EQ(Read(r.DocumentId).Lines.first().Price, C("3.20"));
}

TEST_F(TInvoiceStockTest, ACorrectionBringsTheDifferenceBackAndNeedsNoStockRight)
{
    // The session holds a right on invoices only, so both calls below must write stock without
    // asking for a stock right.
    SignInWith({S("INVOICES:dodawanie")});
    // 5 before and 3 after means that 2 glasses come back, stored as a positive quantity.
    SyncInvoiceStock(&Repo, Company, Invoice({Line(Glass.Id, 5, true), Line(Glass.Id, 3)}, TInvoiceKind::ikCorrection), false, User);
    EXPECT_EQ(OwnIssue(), S("2"));
    // The same invoice id again replaces the earlier WZ: the result is -4, not 2 - 4 = -2.
    SyncInvoiceStock(&Repo, Company, Invoice({Line(Glass.Id, 4)}), false, User);
    EXPECT_EQ(OwnIssue(), S("-4"));
}

TEST_F(TInvoiceStockTest, AnInvoiceForReceiptsLeavesOutTheirRetailIssues)
{
    // The test creates the receipt and daily report tables itself, with just the columns it fills.
    Exec(S("CREATE TABLE paragon (id INTEGER PRIMARY KEY, id_firma INTEGER, id_faktura INTEGER, id_raport_dobowy INTEGER)"));
    Exec(S("CREATE TABLE raport_dobowy (id INTEGER PRIMARY KEY, id_firma INTEGER, stan INTEGER, data_sprzedazy TEXT)"));
    // Receipt 5 is tied to the invoice by id and has no daily report, so its issue is found
    // through the receipt.
    Exec(S("INSERT INTO paragon VALUES (5, %1, 100, NULL)").arg(Company));
    // Reports are matched by calendar day, not by distance in time. Against a sale at noon on the
    // 12th, report 8 at 21:36 that day counts, while report 7 at 21:36 on the 11th does not,
    // though it is less than a day earlier. Report 9 has the right day but state 1.
    for (const auto& [id, state, moment] : {std::tuple{7, 2, Day(11) + 0.9}, {8, 2, Day(12) + 0.9}, {9, 1, Day(12)}, {10, 2, Day(13)}}) {
        TDbQuery q(Db.Connection(), S("INSERT INTO raport_dobowy VALUES (:id, :id_firma, :stan, :data)"));
        SetParamInt(q, S("id"), id);
        SetParamInt(q, S("id_firma"), Company);
        SetParamInt(q, S("stan"), state);
        SetParamDateTime(q, S("data"), moment);
        q.ExecSQL();
    }
    HandIssue("3", TStockSource::ssFiscalReceipt, 5);
    HandIssue("4", TStockSource::ssFiscalReport, 8);
    HandIssue("1", TStockSource::ssFiscalReport, 9);  // a draft report
    HandIssue("1", TStockSource::ssFiscalReport, 7);  // the day before
    HandIssue("1", TStockSource::ssFiscalReport, 10); // the day after
    TInvoice i = Invoice({Line(Glass.Id, 10)});
    // Marks the invoice as one made for receipts, the case in which retail issues are left out of
    // its own WZ.
    i.ReceiptInvoice = true;
    i.SaleDate = Day(12) + 0.5;
    // Only the issues of 3 and 4 may be found; the three issues of 1 have the wrong state or day.
    ASSERT_EQ(InvoiceRetailIssues(&Repo, Company, i).size(), 2);
    SyncInvoiceStock(&Repo, Company, i, false, User);
    EXPECT_EQ(OwnIssue(), S("-3")); // 10 - 3 - 4
}

TEST_F(TInvoiceStockTest, TheHookLogsAndAFailureChangesNoStock)
{
    TInvoiceRepository invoices(&Db.Connection(), Company);
    const auto hook = TInvoiceStock::MakeHook([this] { return &Repo; });
    const QString wz = HandIssue("1");
    // Taken after the hand-made issue, so it is the state that both the failed write and the
    // background call must leave.
    const QString before = StockRows();

    // The link is made, then writing the own WZ fails: the link goes back with it.
    Exec(S("CREATE TRIGGER t_fail BEFORE INSERT ON magazyn_pozycja BEGIN SELECT RAISE(ABORT, 'awaria zapisu'); END"));
    // Three glasses against a named issue of 1 leave 2 to write, so the sync does reach the insert
    // that the trigger aborts.
    TInvoice bad = Invoice({Line(Glass.Id, 3)});
    Names(bad, wz);
    // The failure does not come out of the hook as an exception; it shows only in the log and in
    // the unchanged rows.
    hook->InvoiceStateChanged(invoices, bad, false, User);
    Exec(S("DROP TRIGGER t_fail"));
    EXPECT_EQ(StockRows(), before);
    EXPECT_TRUE(InvoiceStockLogText().contains(S("Magazyn: nie zapisano wydania ze sprzedaży do faktury FV 7/2026: ")));

    // A change reported from another thread is logged and not applied. The join comes first, so
    // the rows and the log are read after the call has ended.
    std::thread background([&] { hook->InvoiceStateChanged(invoices, Invoice({Line(Glass.Id, 3)}), false, User); });
    background.join();
    EXPECT_EQ(StockRows(), before);
    EXPECT_TRUE(InvoiceStockLogText().contains(
        S("Magazyn: faktura FV 7/2026 zmieniona w wątku w tle - wydanie ze sprzedaży nie zostało zaktualizowane.")));

    // Only 49 glasses are left, 50 received less 1 issued by hand. The WZ of 60 is written in full
    // all the same, and the shortage is merely logged.
    hook->InvoiceStateChanged(invoices, Invoice({Line(Glass.Id, 60)}), false, User);
    EXPECT_EQ(OwnIssue(), S("-60"));
    EXPECT_TRUE(InvoiceStockLogText().contains(S("do faktury FV 7/2026 - rozchód ponad stan: ")));
}

TEST_F(TInvoiceStockTest, TheLookupFillsTheLineInThePickedUnitAtTheBuyersPrice)
{
    TInvoiceLine line;
    TCompany company;
    company.Id = Company;
    // Built before any pick is set and used with each pick set later, which shows that the look-up
    // reads the window service at call time.
    const auto lookup = TInvoiceStock::MakeLookup(&Repo, company, false, 0);
    StockWindowServices().PickProductUnit = {};
    EXPECT_FALSE(lookup(line, TInvoiceCalculation::icNet));
    EXPECT_EQ(line.ProductId, 0);

    // The prices go straight into the table, so the fake pick below reads the item again instead
    // of handing out the fixture's copy.
    Exec(S("UPDATE towar SET cena_netto = 2.5, cena_brutto = 3.075 WHERE id = %1").arg(Water.Id));
    QString unit = Carton.Name;
    bool chosen = true;
    // The pick holds unit and chosen by reference, so the steps below steer it by changing these
    // two variables.
    StockWindowServices().PickProductUnit = [&](TProductRepository*, const TCompany&, const TProductFilter&, TProduct& AProduct,
                                                QString& AUnitName, bool, const QString& ATitle) {
        EXPECT_EQ(ATitle, S("Pozycja faktury z kartoteki"));
        AProduct = Repo.RequireProduct(Water.Id);
        AUnitName = unit;
        return chosen;
    };
    // With the carton picked, the price is that of a whole carton, and the unit name and GTIN are
    // the carton's; the fresh line ends up with quantity 1.
    ASSERT_TRUE(lookup(line, TInvoiceCalculation::icNet));
    EXPECT_EQ(line.ProductId, Water.Id);
    EXPECT_EQ(line.NetPrice, 30.0); // 2.50 x 12
    EXPECT_EQ(line.UnitName, Carton.Name);
    EXPECT_EQ(line.Gtin, Carton.Gtin);
    EXPECT_EQ(line.Quantity, 1.0);

    TInvoiceLine four;
    four.Quantity = 4;
    // An empty unit name means the item's base unit: the price is not multiplied, the GTIN is the
    // item's own and the 4 already entered is kept.
    unit = QString();
    ASSERT_TRUE(lookup(four, TInvoiceCalculation::icNet));
    EXPECT_EQ(four.Quantity, 4.0);
    EXPECT_EQ(four.NetPrice, 2.5);
    EXPECT_EQ(four.Gtin, Water.Gtin);

    // The pick still fills in an item but reports no choice, so the look-up must go by the result
    // and leave the line alone.
    chosen = false;
    TInvoiceLine untouched;
    EXPECT_FALSE(lookup(untouched, TInvoiceCalculation::icNet));
    EXPECT_EQ(untouched.ProductId, 0);
    // The pick refers to locals of this test and must not outlive them.
    StockWindowServices().PickProductUnit = {};
}

TEST_F(TInvoiceStockTest, TheUsageCheckCountsInvoiceLines)
{
    EXPECT_EQ(InvoiceUsageText(Db.Connection(), Glass.Id), QString());
    RegisterInvoiceUsageCheck();
    bool found = false;
    // The registered checks are shared by the whole class of repositories, so the entry is looked
    // for by name and removed again afterwards.
    for (const auto& e : TProductRepository::UsageChecks())
        found = found || e.Name == S("Faktury");
    EXPECT_TRUE(found);
    UnregisterInvoiceUsageCheck();
}
