// The KSeF inbox store and its synchronisation against the loopback fake: purchases and sales taken in,
// limits of KSeF on lists and downloads, a listing refused part way going on from its mark, a purchase
// typed by hand completed instead of doubled, the purchase and its file written together, rights.

#include "ksef/inbox/tests/KsefInboxTestSupport.h"
#include "ksef/uInvoiceXml.h"
#include "purchases/model/uPurchaseFromKsef.h"
#include "db/testing/RightsProbe.h"

#include "db/uDbMigrations.h"
#include "ksef/inbox/uKsefInvoiceDownloader.h"
#include "users/uUsers.h"

namespace {

// Most tests follow one path: invoices are listed on Fake, Sync fetches them and applies the
// result to the database, and the outcome is read back through Inbox and Purchases or by plain SQL
// on the same Db. A few feed the repository directly, through a raw insert or a hand-made fetch,
// where no listing is needed. SQLite triggers play the failing write, and swapping the session
// user plays a person with fewer rights. Steps within a test build on one another: a second Sync
// relies on the marks and items left by the first, and a trigger stays in force until it is
// dropped.
class KsefInboxRepositoryTest : public KsefInboxFixture {};

// Builds a listing entry for tests that call ApplySync themselves instead of going through the
// fake. The defaults describe a readable FA (3) invoice, so a test wanting another structure
// overwrites both form fields afterwards.
TKsefInvoiceMetadata Metadata(const QString& AKsefNumber, const QString& AInvoiceNumber)
{
    TKsefInvoiceMetadata m;
    m.KsefNumber = AKsefNumber;
    m.InvoiceNumber = AInvoiceNumber;
    m.IssueDate = EncodeDateTime(2026, 3, 4, 15, 30, 0, 0);
    m.SellerNip = QStringLiteral("9999999999");
    m.SellerName = QStringLiteral("ABC AGD sp. z o. o.");
    m.GrossAmount = Currency::FromString(QStringLiteral("123.00"));
    m.CurrencyCode = QStringLiteral("PLN");
    m.FormCode = QStringLiteral("FA");
    m.FormSystemCode = QStringLiteral("FA (3)");
    return m;
}

} // namespace

TEST_F(KsefInboxRepositoryTest, SchemaMigratesOnceAndANumberIsUniquePerCompanyAndEnvironment)
{
    // However often the schema has been set up before this call, the module must have exactly one
    // version row, at version 1. The count compares in upper case, so the letter case in which the
    // module name was stored does not matter.
    Inbox.CreateSchema();
    EXPECT_EQ(Count(QStringLiteral("wersja_bazy WHERE UPPER(modul) = 'KSEFFAKTURY'")), 1);
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(Db.Connection(), QStringLiteral("KSeFFaktury")), 1);

    const QString number = InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 3, 4), 1);
    // Plain SQL goes past the repository, so a refusal here comes from the table's own constraint.
    // The date is written with a time of day on purpose, to show below that reading it back gives
    // the day alone.
    const auto insert = [&](const QString& AEnvironment) {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, data_wystawienia) "
                                                   "VALUES (:f, :s, 2, :n, '2026-03-04 15:30:00.000')"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Company);
        q.ParamByName(QStringLiteral("s")).SetAsString(AEnvironment);
        q.ParamByName(QStringLiteral("n")).SetAsString(number);
        q.ExecSQL();
    };
    insert(QStringLiteral("PROD"));
    // The second insert repeats company, environment and number and must fail; the third differs
    // in the environment alone and must pass. That leaves one PROD row and one DEMO row.
    EXPECT_THROW(insert(QStringLiteral("PROD")), Exception) << "uq_ksef_faktura_numer";
    EXPECT_NO_THROW(insert(QStringLiteral("DEMO")));

    // The lower-case code must still find the PROD row, and the DEMO row with the same number must
    // not appear, hence a list of one.
    const TKsefInboxItems items = Inbox.List(QStringLiteral("prod"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Metadata.IssueDate, EncodeDate(2026, 3, 4)) << "the day only";
    EXPECT_EQ(items[0].State, TKsefInboxState::kbsToDownload);
    EXPECT_FALSE(items[0].HasXml);
    TKsefInboxItem none;
    // Zero is the purchase id of an item that has no purchase. Both rows here are in that state,
    // so a lookup by 0 must answer false instead of returning one of them.
    EXPECT_FALSE(Inbox.FindByPurchase(0, none));
    EXPECT_FALSE(Inbox.FindById(items[0].Id + 100, none));
    EXPECT_EQ(Inbox.LoadXml(items[0].Id + 100), QString());
}

TEST_F(KsefInboxRepositoryTest, PurchasesAndSalesComeInOnceAndANewRunFindsNothing)
{
    const QDateTime stored = DaysAgo(5);
    // The three bytes are the UTF-8 byte-order mark. The file is listed with them in front, and
    // the stored text must nevertheless begin with the XML declaration, which is checked further
    // down.
    QByteArray withBom = InvoiceFile(QStringLiteral("FZ/1/2026"));
    withBom.prepend("\xEF\xBB\xBF");
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/1/2026"), withBom, stored));
    Fake.AddListedInvoice(Listed(2, QStringLiteral("FV/9/2026"), InvoiceFile(QStringLiteral("FV/9/2026"), true), stored.addSecs(60), true));

    const TKsefSyncResult first = Sync(UtcDaysAgo(30));
    EXPECT_EQ(first.SummaryText(), QStringLiteral("Nowe faktury w KSeF: 2, pobrane pliki: 2, przeniesione do programu: 2."));
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")), 2) << "the invoice in both lists once";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT kierunek FROM ksef_faktura WHERE numer_faktury = 'FV/9/2026'")), QStringLiteral("1")) << "as a sale";

    // Purchase state, file source and KSeF marker are joined into one string so that a single
    // scalar covers them. The join also demands that the file row exists, and in SQL a NULL in any
    // of the parts would make the whole string NULL and fail the comparison.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT z.stan || '|' || p.zrodlo || '|' || z.oznaczenie_ksef FROM faktura_zakupu z "
                                    "JOIN faktura_zakupu_plik p ON p.id_faktura_zakupu = z.id")),
              QStringLiteral("1|KSeF|1"));
    const QString plik = Scalar(QStringLiteral("SELECT plik_xml FROM ksef_faktura WHERE numer_faktury = 'FZ/1/2026'"));
    EXPECT_TRUE(plik.startsWith(QStringLiteral("<?xml"))) << "stored without the byte-order mark";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM faktura WHERE numer_ksef_spoza_programu IS NOT NULL")),
              QStringLiteral("1"));
    for (const TKsefInboxItem& item : Inbox.List(QStringLiteral("PROD"))) {
        SCOPED_TRACE(item.Metadata.InvoiceNumber.toStdString());
        EXPECT_EQ(item.State, TKsefInboxState::kbsImported);
        EXPECT_EQ(item.Message, QString());
        // An item points at a purchase or at a sales invoice depending on its kind, so the id to
        // check is chosen by the kind.
        EXPECT_EQ(IsPurchaseInboxKind(item.Kind) ? item.PurchaseId > 0 : item.InvoiceId > 0, true);
        EXPECT_GT(item.ImportedAt, 0);
    }
    TDateTime mark = 0;
    EXPECT_TRUE(Inbox.TryGetSyncFrom(QStringLiteral("PROD"), TKsefInboxKind::kikPurchase, mark));

    // The same start date is passed again, 30 days back, so both invoices still lie within the
    // requested period. The zeros show that what the first run stored, and not the date asked for,
    // decides what counts as new.
    const TKsefSyncResult second = Sync(UtcDaysAgo(30));
    EXPECT_EQ(second.SummaryText(), QStringLiteral("Nowe faktury w KSeF: 0, pobrane pliki: 0, przeniesione do programu: 0."));
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1);

    // The purchase removed from the program sends its item back to "pobrana".
    const int purchase = Scalar(QStringLiteral("SELECT id FROM faktura_zakupu")).toInt();
    for (const TPurchasePayment& p : Purchases.GetPayments(purchase))
        Purchases.DeletePayment(p.Id);
    Purchases.Delete(purchase);
    TKsefInboxItem item;
    // The sale is still in the list, so the purchase item is picked out by its kind. Listing is
    // also the moment at which an item whose purchase has gone can be taken back to downloaded, so
    // the state is read from List and not from an item kept from earlier.
    for (const TKsefInboxItem& i : Inbox.List(QStringLiteral("PROD")))
        if (IsPurchaseInboxKind(i.Kind))
            item = i;
    EXPECT_EQ(item.State, TKsefInboxState::kbsDownloaded);
    EXPECT_EQ(item.PurchaseId, 0);
    EXPECT_EQ(item.Message, QStringLiteral("Fakturę zakupu usunięto z programu - przenieś ją ponownie albo pomiń."));
}

TEST_F(KsefInboxRepositoryTest, DownloadRefusalsWaitFiveTimesThenStopAndFa2EndsInError)
{
    const QDateTime stored = DaysAgo(3);
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/2/2026"), Fa2File(QStringLiteral("FZ/2/2026")), stored));
    Fake.AddListedInvoice(Listed(2, QStringLiteral("FZ/3/2026"), InvoiceFile(QStringLiteral("FZ/3/2026")), stored.addSecs(5)));

    // Six refusals are exactly one more than the waits allowed: refusals one to five are each
    // followed by a wait of 1 second, and the sixth ends the run. With fewer, the download would
    // succeed within this run; with more, the next Sync would meet refusals again.
    Fake.RefuseDownloads(6, 1);
    TKsefSyncFetch fetch;
    const TKsefSyncResult limited = Sync(UtcDaysAgo(30), 60, &fetch);
    EXPECT_EQ(Waits, QList<int>({1, 1, 1, 1, 1})) << "five waits of the retry time";
    EXPECT_TRUE(fetch.Files.isEmpty());
    EXPECT_TRUE(limited.StopMessage.startsWith(QStringLiteral("Limit KSeF: 64 pobrania plików faktur na godzinę - pobierz ponownie po ")))
        << limited.StopMessage.toStdString();
    // The wait is given in whole minutes, rounded up, so a retry time of 1 second reads as 1
    // minute.
    EXPECT_TRUE(limited.StopMessage.endsWith(QStringLiteral(" (za 1 min)."))) << limited.StopMessage.toStdString();
    // A stop on the download limit loses nothing: both invoices are already stored as items
    // waiting for their files, which is what lets the next run fetch them.
    EXPECT_EQ(limited.Remaining, 2);
    EXPECT_TRUE(limited.SummaryText().contains(QStringLiteral(" Czeka na pobranie: 2. Limit KSeF: 64")));

    const TKsefSyncResult next = Sync(UtcDaysAgo(30));
    // The two downloads split into one import and one error: FZ/3 is FA(3) and comes in, FZ/2 is
    // downloaded just as well but refused when it is read.
    EXPECT_EQ(next.Downloaded, 2) << "the pending items are downloaded by the next run";
    EXPECT_EQ(next.Imported, 1);
    EXPECT_EQ(next.Errors, 1);
    // The run's message puts the invoice number and the KSeF number in front of the reason, while
    // the item's own row keeps the bare reason. The KSeF number is looked up in the table instead
    // of being written out here.
    EXPECT_EQ(next.Messages, QStringList({QStringLiteral("FZ/2/2026 (") + Scalar(QStringLiteral("SELECT numer_ksef FROM ksef_faktura WHERE numer_faktury = 'FZ/2/2026'"))
                                          + QStringLiteral("): Plik nie jest fakturą w formacie FA(3).")}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan || '|' || komunikat FROM ksef_faktura WHERE numer_faktury = 'FZ/2/2026'")),
              QStringLiteral("5|Plik nie jest fakturą w formacie FA(3)."));
}

TEST_F(KsefInboxRepositoryTest, ListingRefusedPartWayGoesOnFromItsMarkNextRun)
{
    const QDateTime base = DaysAgo(10);
    QList<TKsefFakeListedInvoice> all;
    // The entries are stored one second apart, so each has its own storage time and the mark can
    // name one particular invoice. They carry no file content, as this test is about the listing
    // and not the downloads.
    for (int i = 0; i < 6000; ++i) {
        TKsefFakeListedInvoice l = Listed(i + 1, QStringLiteral("FZ/%1/2026").arg(i + 1), {}, base.addSecs(i));
        l.Hash = QStringLiteral("skrot");
        Fake.AddListedInvoice(l);
        all << l;
    }
    Fake.SetListQueryLimit(20, 600);
    const TKsefSyncResult first = Sync(UtcDaysAgo(20), 0);
    // Twenty allowed queries yield 5000 of the 6000 invoices, which is 250 a query. What was
    // listed before the refusal is kept, so a refused listing still makes progress.
    EXPECT_EQ(first.NewInvoices, 5000);
    EXPECT_TRUE(first.StopMessage.startsWith(QStringLiteral("Limit KSeF: 20 zapytań o listę faktur na godzinę - pobierz ponownie po ")));
    TDateTime mark = 0;
    ASSERT_TRUE(Inbox.TryGetSyncFrom(QStringLiteral("PROD"), TKsefInboxKind::kikPurchase, mark));
    // Counting from zero, entry 4999 is the 5000th invoice, stored 4999 seconds after the base
    // time. Both sides are compared to the second: the first 19 characters of the database text
    // end just before any fraction. A mark set later than this would make the next run miss
    // invoices.
    EXPECT_EQ(DateTimeToDbText(mark).left(19), QDateTime::fromString(all[4999].PermanentStorageDate, Qt::ISODateWithMs)
                                                   .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        << "the last invoice of the last complete page";

    Fake.SetListQueryLimit(20, 600); // the next hour
    const TKsefSyncResult second = Sync(UtcDaysAgo(20), 0);
    // The same start date is passed, but the listing goes on from the mark: 6000 less the 5000
    // already stored leaves 1000. The two counts below, of rows and of distinct numbers, must
    // agree, so an invoice lying right at the mark may not be stored a second time.
    EXPECT_EQ(second.NewInvoices, 1000);
    EXPECT_EQ(second.StopMessage, QString());
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")), 6000) << "none twice";
    EXPECT_EQ(Count(QStringLiteral("(SELECT DISTINCT numer_ksef FROM ksef_faktura)")), 6000);
}

TEST_F(KsefInboxRepositoryTest, PurchaseTypedByHandTakesTheKsefNumberAndFile)
{
    // The typed purchase carries the same number and supplier tax id as the listed file but is
    // marked as outside KSeF, so it cannot be recognised by a KSeF number. Its amounts are
    // consistent: 23% of 1666.66 is 383.33 after rounding. Save fills in the Id that the checks
    // below use.
    TPurchaseInvoice typed = NewPurchaseInvoice(Company, EncodeDate(2026, 2, 15));
    typed.State = TPurchaseState::pstApproved;
    typed.Number = QStringLiteral("FZ/7/2026");
    typed.SupplierName = QStringLiteral("ABC AGD sp. z o. o.");
    typed.SupplierCountry = QStringLiteral("PL");
    typed.SupplierTaxId = QStringLiteral("9999999999");
    typed.IssueDate = typed.PurchaseDate = typed.ReceiptDate = EncodeDate(2026, 2, 15);
    typed.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    typed.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromString(QStringLiteral("1666.66")),
                                        Currency::FromString(QStringLiteral("383.33")), false)};
    Purchases.Save(typed, QStringLiteral("jan"));

    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/7/2026"), InvoiceFile(QStringLiteral("FZ/7/2026")), DaysAgo(2)));
    const TKsefSyncResult r = Sync(UtcDaysAgo(30));
    // A match counts as linked and not as imported, because no purchase is created. The typed
    // purchase itself is changed: its marker turns into a KSeF number and the downloaded file is
    // attached to it.
    EXPECT_EQ(r.Linked, 1);
    EXPECT_EQ(r.Imported, 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1) << "no second purchase";
    const TPurchaseInvoice after = Purchases.Load(typed.Id);
    EXPECT_EQ(after.KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(after.KsefNumber, Scalar(QStringLiteral("SELECT numer_ksef FROM ksef_faktura")));
    EXPECT_TRUE(Purchases.LoadXml(typed.Id).contains(QStringLiteral("FZ/7/2026")));
    // The item ends in state 3 and holds the id of the typed purchase, so from then on it behaves
    // like one taken in, while the message tells how it got there.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan || '|' || id_faktura_zakupu || '|' || komunikat FROM ksef_faktura")),
              QStringLiteral("3|%1|Faktura była już w zakupach (wpisana ręcznie) - dopisano numer KSeF i plik.").arg(typed.Id));

    // A purchase with the KSeF number already is linked without a download, its file taken over.
    // Stored after the mark of the first run, so the next listing returns it.
    const QDateTime later = QDateTime::currentDateTimeUtc();
    // Built from the same day and sequence number as the entry listed below. The link by number
    // works only if the two come out equal, so they have to be changed together.
    const QString linkedNumber = InboxKsefNumber(QStringLiteral("9999999999"), later.date(), 2);
    TPurchaseInvoice known = typed;
    // With Id and Version at zero the copy is saved as a purchase of its own. Left as they were,
    // they would point at the purchase typed above.
    known.Id = 0;
    known.Version = 0;
    known.Number = QStringLiteral("FZ/8/2026");
    known.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    known.KsefNumber = linkedNumber;
    Purchases.Save(known, QStringLiteral("jan"));
    // The file has to be with the purchase before the Sync, since that is where the item gets it
    // from when nothing is downloaded.
    Purchases.SaveXml(known.Id, QString::fromUtf8(InvoiceFile(QStringLiteral("FZ/8/2026"))), QStringLiteral("KSeF"));
    TKsefFakeListedInvoice l = Listed(2, QStringLiteral("FZ/8/2026"), InvoiceFile(QStringLiteral("FZ/8/2026")), later);
    Fake.AddListedInvoice(l);
    // The first run already downloaded a file, so the check compares against this count instead of
    // expecting zero.
    const int downloadsBefore = Downloads();
    const TKsefSyncResult linked = Sync(UtcDaysAgo(30));
    EXPECT_EQ(linked.Downloaded, 0);
    EXPECT_EQ(linked.Linked, 1);
    EXPECT_EQ(Downloads(), downloadsBefore) << "not downloaded";
    TKsefInboxItem item;
    ASSERT_TRUE(Inbox.FindByPurchase(known.Id, item));
    EXPECT_TRUE(item.HasXml);
    EXPECT_EQ(item.Message, QStringLiteral("Faktura była już w zakupach - powiązano po numerze KSeF."));
}

TEST_F(KsefInboxRepositoryTest, PurchaseAndItsFileAreWrittenTogetherAndRightsAreTheStores)
{
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/5/2026"), InvoiceFile(QStringLiteral("FZ/5/2026")), DaysAgo(2)));
    // RAISE(ABORT) undoes the failing statement alone and leaves the surrounding transaction open.
    // The purchase row therefore disappears only if the repository itself rolls back what it wrote
    // for this item.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER test_plik_odmowa BEFORE INSERT ON faktura_zakupu_plik "
                                           "BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"));
    const TKsefSyncResult failed = Sync(UtcDaysAgo(30));
    EXPECT_EQ(failed.Errors, 1);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 0) << "no purchase without its file";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan FROM ksef_faktura")), QStringLiteral("5"));
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER test_plik_odmowa"));

    // A user who may receive but not add purchases: the purchase store refuses, the item says why.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KSEF_INBOX:pobieranie")});
    const int id = Scalar(QStringLiteral("SELECT id FROM ksef_faktura")).toInt();
    // A refusal by the purchase store does not reach the caller as an exception; it ends as an
    // error state with its message on the item. The missing right to receive, checked next, does
    // throw, because then no item may be touched.
    const TKsefInboxItem refused = Inbox.ImportItem(id, QStringLiteral("ewa"));
    EXPECT_EQ(refused.State, TKsefInboxState::kbsError);
    EXPECT_EQ(refused.Message, NoPermissionMessage(TUserPermission::upAdd));
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 0);

    // Without the right to receive nothing is applied at all.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {});
    EXPECT_THROW(Inbox.ImportDownloaded(QStringLiteral("PROD"), QStringLiteral("ola")), ESessionRights);
    // The right is the inbox's: the purchases' function offers no receiving, so nobody could hold it there.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("PURCHASES:pobieranie"), QStringLiteral("PURCHASES:dodawanie")});
    EXPECT_THROW(Inbox.ImportDownloaded(QStringLiteral("PROD"), QStringLiteral("ola")), ESessionRights);

    // Rights follow the session user and not the login passed as an argument: here the
    // administrator's session does the work while the name handed over is another one.
    SetSessionUser(Admin);
    const TKsefInboxItem imported = Inbox.ImportItem(id, QStringLiteral("jan"));
    EXPECT_EQ(imported.State, TKsefInboxState::kbsImported);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 1);
    // An id that matches no item throws, since there is no item on which an error could be
    // recorded.
    EXPECT_THROW(Inbox.ImportItem(id + 50, QStringLiteral("jan")), EKsefInboxError);
}

// The purchase, its file, its payments and the item's state are one unit: a failure at the payments or at
// the state leaves nothing of the purchase, and the item can be taken in again.
TEST_F(KsefInboxRepositoryTest, AFailureAtThePaymentsOrTheStateLeavesNothingOfTheItem)
{
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/7/2026"), InvoiceFile(QStringLiteral("FZ/7/2026")), DaysAgo(2)));
    // Refusing the file insert during the Sync keeps the purchase out and leaves the item in error
    // with its file stored. The loop below needs just that: an item that ImportItem can try again
    // and again.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER test_odmowa BEFORE INSERT ON faktura_zakupu_plik BEGIN SELECT RAISE(ABORT, 'x'); END"));
    ASSERT_EQ(Sync(UtcDaysAgo(30)).Errors, 1);
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER test_odmowa"));
    const int id = Scalar(QStringLiteral("SELECT id FROM ksef_faktura")).toInt();
    // Each step fails later than the file insert, so more has been written by then and more must
    // be undone. The state trigger lets the value 5 through, because otherwise the error itself
    // could not be recorded on the item. Both triggers share one name, so each must be dropped
    // before the next is created.
    const struct {
        const char* Step;
        const char* Trigger;
    } failures[] = {
        {"payments", "CREATE TRIGGER test_odmowa BEFORE INSERT ON faktura_zakupu_zaplata BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"},
        {"state", "CREATE TRIGGER test_odmowa BEFORE UPDATE OF stan ON ksef_faktura WHEN NEW.stan <> 5 "
                  "BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.Step);
        Db.Connection().ExecSQL(QString::fromUtf8(failure.Trigger));
        const TKsefInboxItem after = Inbox.ImportItem(id, QStringLiteral("jan"));
        EXPECT_EQ(after.State, TKsefInboxState::kbsError);
        EXPECT_EQ(after.PurchaseId, 0);
        EXPECT_EQ(after.ImportedAt, 0);
        // The amounts table is checked as well, although no trigger refuses it: its rows belong to
        // the same purchase and have to go with it.
        for (const char* table : {"faktura_zakupu", "faktura_zakupu_plik", "faktura_zakupu_zaplata", "faktura_zakupu_kwota"})
            EXPECT_EQ(Count(QLatin1String(table)), 0) << table;
        Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER test_odmowa"));
    }

    // The same item, after two failed attempts, comes in once the triggers are gone, so an error
    // state does not block a later import.
    const TKsefInboxItem imported = Inbox.ImportItem(id, QStringLiteral("jan"));
    EXPECT_EQ(imported.State, TKsefInboxState::kbsImported);
    EXPECT_GT(imported.PurchaseId, 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 1);
    EXPECT_GT(Count(QStringLiteral("faktura_zakupu_zaplata")), 0) << "the fixture's invoice carries its payment";
}

TEST_F(KsefInboxRepositoryTest, HistoryIsClearedOnlyByTheActiveAdministrator)
{
    // Surrounding spaces and letter case are ignored, but the rest must match in full: "admin2"
    // and "Administrator" merely begin with the right word and are refused.
    for (const char* login : {" admin ", "ADMIN", "Admin"})
        EXPECT_TRUE(TKsefInboxRepository::CanClearHistory(QString::fromLatin1(login))) << login;
    for (const char* login : {"jan", "", "admin2", "Administrator"})
        EXPECT_FALSE(TKsefInboxRepository::CanClearHistory(QString::fromLatin1(login))) << login;

    // The plan and the fetch are filled by hand and go straight to ApplySync, so nothing is listed
    // or downloaded. The second entry gets a structure the program does not read.
    TKsefSyncPlan plan;
    plan.EnvironmentCode = QStringLiteral("PROD");
    TKsefSyncFetch fetch;
    fetch.Found[1] = {Metadata(InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 3, 4), 1), QStringLiteral("A/1")),
                      Metadata(InboxKsefNumber(QStringLiteral("9999999999"), QDate(2026, 3, 4), 2), QStringLiteral("A/2"))};
    fetch.Found[1][1].FormSystemCode = QStringLiteral("PEF (3)");
    fetch.Found[1][1].FormCode = QStringLiteral("PEF");
    fetch.Hwm[1] = EncodeDate(2026, 3, 5);
    const TKsefSyncResult r = Inbox.ApplySync(plan, fetch, QStringLiteral("jan"));
    // Both entries are new, yet only one waits for its file: the PEF entry goes directly to state
    // 4 with an explanation and is not counted as remaining. As there is no stop message here, the
    // summary adds its own remark about the download limit.
    EXPECT_EQ(r.NewInvoices, 2);
    EXPECT_EQ(r.Remaining, 1);
    EXPECT_EQ(r.SummaryText(), QStringLiteral("Nowe faktury w KSeF: 2, pobrane pliki: 0, przeniesione do programu: 0. Czeka na pobranie: 1 "
                                              "(limit pobrań - pobierz ponownie później)."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan || '|' || komunikat FROM ksef_faktura WHERE numer_faktury = 'A/2'")),
              QStringLiteral("4|Struktura PEF (3) nie jest odczytywana przez program - wpisz fakturę ręcznie."));

    // Two separate conditions guard the deletion, with different exceptions: the login passed in
    // must be the administrator's, and the session must hold as well. The second attempt uses the
    // right login and fails on the session alone. Neither may delete anything.
    EXPECT_THROW(Inbox.ClearHistory(QStringLiteral("PROD"), QStringLiteral("jan")), EKsefInboxError);
    TFixedSessionUser::Install(QStringLiteral("Admin"), false);
    EXPECT_THROW(Inbox.ClearHistory(QStringLiteral("PROD"), QStringLiteral("Admin")), ESessionRights);
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")), 2) << "nothing deleted";
    EXPECT_EQ(Count(QStringLiteral("ksef_pobieranie")), 1);
    TFixedSessionUser::Install(QStringLiteral("Admin"), true);
    // The result counts the invoices, 2, and not the row of ksef_pobieranie, which is cleared
    // along with them.
    EXPECT_EQ(Inbox.ClearHistory(QStringLiteral("PROD"), QStringLiteral(" admin ")), 2);
    EXPECT_EQ(Count(QStringLiteral("ksef_faktura")) + Count(QStringLiteral("ksef_pobieranie")), 0);
}

TEST_F(KsefInboxRepositoryTest, SummaryAndLimitTexts)
{
    // Every counter is set so that each optional part of the summary shows; linked, skipped and
    // errors are left out when they are zero, as the shorter texts in the other tests show. With a
    // stop message present, the waiting count has no remark about the limit, since the stop
    // message gives the reason.
    TKsefSyncResult r;
    r.NewInvoices = 3;
    r.Downloaded = 2;
    r.Imported = 1;
    r.Linked = 1;
    r.Skipped = 1;
    r.Errors = 2;
    r.Remaining = 1;
    r.StopMessage = QStringLiteral("Brak połączenia.");
    r.Corrections = {QStringLiteral("FZ/1: korekta."), QStringLiteral("FZ/2: korekta.")};
    EXPECT_EQ(r.SummaryText(), QStringLiteral("Nowe faktury w KSeF: 3, pobrane pliki: 2, przeniesione do programu: 1, już w programie (powiązane): 1, "
                                              "pominięte: 1, błędy: 2. Czeka na pobranie: 1. Brak połączenia. FZ/1: korekta. FZ/2: korekta."));
    // A retry time of 0 means that none is known, so the text says "później" instead of naming a
    // time. 61 seconds rounds up to 2 minutes, so the user is not sent back too early.
    EXPECT_EQ(KsefLimitMessage(0, true), QStringLiteral("Limit KSeF: 64 pobrania plików faktur na godzinę - pobierz ponownie później."));
    EXPECT_TRUE(KsefLimitMessage(61, false).endsWith(QStringLiteral(" (za 2 min).")));

    // Printing: a digest computed from the text when the item has none, the same for the same text.
    TKsefInboxItem item;
    item.EnvironmentCode = QStringLiteral("PROD");
    item.Metadata.KsefNumber = QStringLiteral("NUMER");
    const QString xml = QString::fromUtf8(InvoiceFile(QStringLiteral("FZ/1")));
    const TInvoice printed = TKsefInboxRepository::PrintableInvoice(item, xml);
    // The digest is the SHA-256 of the text's UTF-8 bytes in Base64. It depends on the exact text,
    // so altering the XML before printing would give a different digest.
    EXPECT_EQ(printed.Ksef.FileHash, KsefBase64Encode(KsefSha256(xml.toUtf8())));
    EXPECT_EQ(printed.Ksef.State, TKsefInvoiceState::kisAccepted);
    EXPECT_EQ(printed.Ksef.KsefNumber, QStringLiteral("NUMER"));
}

TEST_F(KsefInboxRepositoryTest, StateChangesAreTheInboxWritersAlone)
{
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/6/2026"), InvoiceFile(QStringLiteral("FZ/6/2026")), DaysAgo(2)));
    Fake.AddListedInvoice(Listed(2, QStringLiteral("FZ/7/2026"), InvoiceFile(QStringLiteral("FZ/7/2026")), DaysAgo(2)));
    Sync(UtcDaysAgo(30));
    const int skipped = Scalar(QStringLiteral("SELECT MIN(id) FROM ksef_faktura")).toInt();
    const int imported = Scalar(QStringLiteral("SELECT MAX(id) FROM ksef_faktura")).toInt();
    ASSERT_EQ(Inbox.ImportItem(imported, QStringLiteral("jan")).State, TKsefInboxState::kbsImported);
    // A snapshot of every item in one string, to compare before and after. Without COALESCE an
    // empty (NULL) message would turn that row's text into NULL, and group_concat would leave the
    // row out unnoticed.
    const auto state = [this] { return Scalar(QStringLiteral("SELECT group_concat(id || ':' || stan || ':' || COALESCE(komunikat, ''), ',') FROM ksef_faktura")); };

    // "Pomiń" is a change of the inbox: add or edit on it.
    const auto skip = [&] { Inbox.SetState(skipped, TKsefInboxState::kbsSkipped, QStringLiteral("Pominięta przez ewa."), 0, 0); };
    ExpectRefusedWithNothingWritten(QStringLiteral("KSEF_INBOX"), "SetState", skip, state, NoPermissionMessage(TUserPermission::upEdit));
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KSEF_INBOX:edycja")});
    skip();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan FROM ksef_faktura WHERE id = %1").arg(skipped)), QStringLiteral("4"));

    // The purchase removed from the program: a viewer's list shows the stored state and rewrites nothing,
    // a writer's list takes the item back to downloaded.
    SetSessionUser(Admin);
    // With foreign keys off, the purchases can be deleted by plain SQL past the purchase store,
    // leaving items that point at purchases no longer there. SQLite ignores this setting inside a
    // transaction, so it must be switched outside one.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM faktura_zakupu"));
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Taken after the deletion, so that the calls to List are all that could change it.
    const QString before = state();
    for (const TRightsProbeUser& u : RefusedUsersOf(QStringLiteral("KSEF_INBOX"))) {
        SetSessionUser(u.User);
        Inbox.List(QStringLiteral("PROD"));
        EXPECT_EQ(state(), before) << "List as " << u.Case;
    }
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KSEF_INBOX:pobieranie")});
    // Listing can therefore write: with the right to receive, the item goes back to state 2. Code
    // that calls List must expect this and not treat it as a pure read.
    Inbox.List(QStringLiteral("PROD"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT stan FROM ksef_faktura WHERE id = %1").arg(imported)), QStringLiteral("2"));
}

TEST_F(KsefInboxRepositoryTest, MovingAPurchaseInNeedsWhatAddingItNeeds)
{
    Fake.AddListedInvoice(Listed(1, QStringLiteral("FZ/8/2026"), InvoiceFile(QStringLiteral("FZ/8/2026")), DaysAgo(2)));
    Sync(UtcDaysAgo(30));
    const int id = Scalar(QStringLiteral("SELECT id FROM ksef_faktura")).toInt();
    // The purchase, its file and its payments are one new document: receiving and adding purchases suffice.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KSEF_INBOX:pobieranie"), QStringLiteral("PURCHASES:podglad"),
                                                              QStringLiteral("PURCHASES:dodawanie")});
    const TKsefInboxItem imported = Inbox.ImportItem(id, QStringLiteral("ewa"));
    EXPECT_EQ(imported.State, TKsefInboxState::kbsImported) << imported.Message.toStdString();
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 1);
    // The expected number of payments is worked out from the same file with the program's own
    // conversion, so it follows the fixture's invoice if its payment terms change.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM faktura_zakupu_zaplata")),
              QString::number(PaymentsFromKsefInvoice(TInvoiceXml::Parse(QString::fromUtf8(InvoiceFile(QStringLiteral("FZ/8/2026")))),
                                                      Purchases.Load(imported.PurchaseId))
                                  .size()))
        << "the KSeF payments come in with it";
}

// Files are taken in many to a commit: one refused on reading and one refused after its purchase was written
// leave nothing of themselves, and the files around them in the same commit come in.
TEST_F(KsefInboxRepositoryTest, AFileThatFailsAmidOthersIsLeftOutAndTheOthersComeIn)
{
    const QDateTime stored = DaysAgo(4);
    const QStringList numbers{QStringLiteral("FZ/11/2026"), QStringLiteral("FZ/12/2026"), QStringLiteral("FZ/13/2026"),
                              QStringLiteral("FZ/14/2026"), QStringLiteral("FZ/15/2026")};
    // The second file is FA(2) and fails when read; the others are FA(3). Storage times a minute
    // apart give the files a definite order, which the order of the messages below relies on.
    for (int i = 0; i < numbers.size(); ++i)
        Fake.AddListedInvoice(Listed(i + 1, numbers[i], i == 1 ? Fa2File(numbers[i]) : InvoiceFile(numbers[i]), stored.addSecs(60 * i)));
    // The condition looks for the number inside the stored XML, so the trigger refuses FZ/14 alone
    // and at a point where its purchase has already been written, amid files that succeed.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER test_plik_odmowa BEFORE INSERT ON faktura_zakupu_plik "
                                           "WHEN NEW.plik_xml LIKE '%<P_2>FZ/14/2026</P_2>%' BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"));

    const TKsefSyncResult first = Sync(UtcDaysAgo(30));
    EXPECT_EQ(first.Downloaded, 5);
    // Three imports and two errors account for the five downloads, so a failed file neither stops
    // the ones after it nor undoes the ones before it.
    EXPECT_EQ(first.Imported, 3);
    EXPECT_EQ(first.Errors, 2);
    ASSERT_EQ(first.Messages.size(), 2);
    EXPECT_TRUE(first.Messages[0].startsWith(QStringLiteral("FZ/12/2026 ("))) << first.Messages[0].toStdString();
    EXPECT_TRUE(first.Messages[1].startsWith(QStringLiteral("FZ/14/2026 ("))) << first.Messages[1].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(numer, ',') FROM (SELECT numer FROM faktura_zakupu ORDER BY numer)")),
              QStringLiteral("FZ/11/2026,FZ/13/2026,FZ/15/2026"));
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 3);
    // Looks for rows whose purchase no longer exists. Such leftovers would show if only the
    // purchase row of FZ/14 had been undone and not the rows written with it.
    for (const char* table : {"faktura_zakupu_plik", "faktura_zakupu_zaplata", "faktura_zakupu_kwota", "faktura_zakupu_pozycja"})
        EXPECT_EQ(Count(QLatin1String(table) + QStringLiteral(" WHERE id_faktura_zakupu NOT IN (SELECT id FROM faktura_zakupu)")), 0)
            << table << ": nothing of the refused purchase";
    for (const TKsefInboxItem& item : Inbox.List(QStringLiteral("PROD"))) {
        SCOPED_TRACE(item.Metadata.InvoiceNumber.toStdString());
        const bool refused = item.Metadata.InvoiceNumber == numbers[1] || item.Metadata.InvoiceNumber == numbers[3];
        EXPECT_EQ(item.State, refused ? TKsefInboxState::kbsError : TKsefInboxState::kbsImported);
        EXPECT_EQ(item.PurchaseId > 0, !refused);
        EXPECT_TRUE(item.HasXml) << "a refused file stays to be taken in again";
    }

    // Once the cause is gone the refused file comes in by itself; the one that is no FA(3) stays refused.
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER test_plik_odmowa"));
    // Works from the stored files without a new listing and picks up items in error too: FZ/14
    // comes in now, FZ/12 fails again for the same reason, and the purchases go from 3 to 4.
    const TKsefSyncResult again = Inbox.ImportDownloaded(QStringLiteral("PROD"), QStringLiteral("jan"));
    EXPECT_EQ(again.Imported, 1);
    EXPECT_EQ(again.Errors, 1);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 4);
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu_plik")), 4);
}
