/*
 * Checks the per-company settings that decide how source documents are dated, categorised and tied
 * to cash desks, from their defaults and validation to storage and access rights. The record tests
 * work on plain structures, while the fixture tests run TKrSourceSettingsRepository against a test
 * database and compare what Save wrote with what Load or raw SQL returns. Save covers two tables
 * in one transaction, the settings row of a company and its device assignments. A version number
 * carried by the caller's copy guards that row, so a copy has to come from the latest Load or
 * Save. The failure tests look at the tables and also at the copy, which must not claim a save
 * that did not happen.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"
#include "KrSourceTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Members are built in the order of declaration, and each repository takes pointers to objects
// declared above it. Destruction runs the other way round, so no repository outlives what it
// points to; keep the order when adding members.
class KrSourceSettingsTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // A member only so that the call runs before Db is built: the tests expect the settings tables
    // to be there without calling CreateSchema themselves.
    bool FRegistered = RegisterKrSourceSettingsMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrSourceSettingsRepository Settings{&Books};
    qint32 CompanyId = Db.AddCompany();

    // Reads the first field of the first row by plain SQL, past the repository, so that a mistake
    // shared by Save and Load would still show.
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsString();
    }
    // The copy of a company that has saved nothing yet: Stored is false and Version is 0, which is
    // what a first Save expects.
    TKrCompanySourceSettings Defaults()
    {
        TKrCompanySourceSettings s;
        InitKrCompanySourceSettings(s);
        return s;
    }
};

} // namespace

TEST(KrSourceSettingsRecords, Defaults)
{
    TKrCompanySourceSettings d;
    // Set to non-default values first, to prove that the initialisation overwrites them and does
    // not rely on a new structure.
    d.Stored = true;
    d.Version = 4;
    InitKrCompanySourceSettings(d);
    const TKrSourceSettings& s = d.Sources;
    EXPECT_FALSE(d.Stored);
    EXPECT_EQ(d.Version, 0);
    EXPECT_EQ(d.PayrollPostingDate, kpdMonthEnd);
    EXPECT_EQ(s.Sales.DateRule, ksdSaleDate);
    EXPECT_FALSE(s.Sales.IncludeReceiptInvoices || s.Sales.IncludePreviousProgram);
    EXPECT_EQ(QStringList({s.Sales.GoodsCategory, s.Sales.ServicesCategory, s.Sales.DefaultCategory}),
              QStringList({QStringLiteral("TOWARY"), QStringLiteral("USLUGI"), QStringLiteral("USLUGI")}));
    EXPECT_EQ(s.Sales.RetailContractorId, 0);
    EXPECT_EQ(s.Purchases.DateRule, kpdPurchaseDate);
    EXPECT_EQ(QStringList({s.Purchases.GoodsCategory, s.Purchases.DefaultCategory, s.Purchases.FixedAssetCategory,
                           s.Purchases.IntangibleCategory, s.Purchases.NotCostCategory}),
              QStringList({QStringLiteral("TOWARY"), QStringLiteral("USLUGI"), QStringLiteral("SRODKI_TRWALE"), QStringLiteral("WNIP"),
                           QStringLiteral("NKUP")}));
    EXPECT_EQ(s.FiscalCategory, QStringLiteral("TOWARY"));
    EXPECT_TRUE(s.FiscalDesks.isEmpty() && s.Bank.OwnerNames.isEmpty() && !s.Rates);
    EXPECT_EQ(s.DepreciationPlan, kdpBook);
    // The defaults have to pass their own validation, or a new company could not save the settings
    // untouched.
    EXPECT_TRUE(s.Validate().isEmpty());
}

TEST(KrSourceSettingsRecords, PartnersTextAndDeviceNumbers)
{
    TKrSourceSettings s = DefaultKrSourceSettings();
    // Empty parts are dropped and the blanks and line break around a name are trimmed, which
    // leaves Jan and Anna; the way back joins them with a semicolon and one blank.
    s.SetOwnerNamesText(QStringLiteral("Jan;;\r\nAnna ; "));
    EXPECT_EQ(s.Bank.OwnerNames, QStringList({QStringLiteral("Jan"), QStringLiteral("Anna")}));
    EXPECT_EQ(s.OwnerNamesText(), QStringLiteral("Jan; Anna"));
    s.SetOwnerNamesText(QString());
    EXPECT_TRUE(s.Bank.OwnerNames.isEmpty());
    // Inner blanks go as well as outer ones, and letters become capitals. Validation compares
    // device numbers in this form, so two spellings of one number cannot get two desks.
    EXPECT_EQ(TKrSourceSettingsRepository::NormalizeDeviceNo(QStringLiteral(" ab 1 c ")), QStringLiteral("AB1C"));
    const TKrFiscalCashDesk desk = InitKrFiscalCashDesk(QStringLiteral("X1"), 3);
    EXPECT_EQ(desk.DeviceNo, QStringLiteral("X1"));
    EXPECT_EQ(desk.CashDeskId, 3);
}

// The limits are tested on both sides. A category may have 30 characters, and 31 are refused. The
// partners are measured as the joined text: 998 + 2 for the separator + 1 makes 1001 and fails,
// while 997 + 2 + 1 makes exactly 1000 and passes.
TEST(KrSourceSettingsRecords, ValidationMessages)
{
    using Change = std::function<void(TKrSourceSettings&)>;
    struct Case { Change change; const char* message; };
    // An empty message means the settings are accepted. The category " towary_2 " passes because
    // blanks and case are evened out before the check. Device numbers are normalised first too:
    // "ab 1" and "AB1" collide, an empty number and one of two blanks are both the assignment for
    // all other devices, and a number typed with 31 characters, one of them a blank, counts as 30
    // and fits.
    const Case cases[] = {
        {[](TKrSourceSettings& s) { s.Sales.GoodsCategory = QStringLiteral(" towary_2 "); }, ""},
        {[](TKrSourceSettings& s) { s.Sales.ServicesCategory = QStringLiteral("  "); }, "Podaj kategorię: sprzedaż usług."},
        {[](TKrSourceSettings& s) { s.Purchases.NotCostCategory = QStringLiteral("NIE-KUP"); },
         "Kategoria „NIE-KUP” (zakup niebędący kosztem) może zawierać tylko litery bez polskich znaków, cyfry i „_”."},
        {[](TKrSourceSettings& s) { s.FiscalCategory = QString::fromUtf8("USŁUGI"); },
         "Kategoria „USŁUGI” (sprzedaż z kas fiskalnych) może zawierać tylko litery bez polskich znaków, cyfry i „_”."},
        {[](TKrSourceSettings& s) { s.Purchases.FixedAssetCategory = QString(31, u'A'); },
         "Kategoria „AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA” (zakup środka trwałego) może mieć najwyżej 30 znaków."},
        {[](TKrSourceSettings& s) { s.Purchases.FixedAssetCategory = QString(30, u'A'); }, ""},
        // The first failing category in the order of the form wins.
        {[](TKrSourceSettings& s) { s.FiscalCategory.clear(); s.Sales.DefaultCategory.clear(); }, "Podaj kategorię: sprzedaż bez wskazówek."},
        {[](TKrSourceSettings& s) { s.Bank.OwnerNames = {QString(998, u'x'), QStringLiteral("y")}; },
         "Lista wspólników może mieć najwyżej 1000 znaków."},
        {[](TKrSourceSettings& s) { s.Bank.OwnerNames = {QString(997, u'x'), QStringLiteral("y")}; }, ""},
        {[](TKrSourceSettings& s) { s.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("ab 1"), 1), InitKrFiscalCashDesk(QStringLiteral("AB1"), 2)}; },
         "Urządzenie fiskalne AB1 ma już przypisaną kasę gotówkową."},
        {[](TKrSourceSettings& s) { s.FiscalDesks = {InitKrFiscalCashDesk({}, 1), InitKrFiscalCashDesk(QStringLiteral("  "), 2)}; },
         "Przypisanie kasy dla wszystkich urządzeń bez własnego przypisania może być tylko jedno."},
        {[](TKrSourceSettings& s) { s.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("A1"), 0)}; },
         "Wskaż kasę gotówkową dla każdego przypisanego urządzenia fiskalnego."},
        {[](TKrSourceSettings& s) { s.FiscalDesks = {InitKrFiscalCashDesk(QString(31, u'b'), 1)}; },
         "Numer urządzenia fiskalnego „BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB” może mieć najwyżej 30 znaków."},
        {[](TKrSourceSettings& s) { s.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("b ") + QString(29, u'b'), 1)}; }, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The cases have no names, so the trace gives the index of the failing one, counted from
        // 0.
        SCOPED_TRACE(i++);
        // Each case starts from valid defaults, so the message can come only from its own change.
        TKrSourceSettings s = DefaultKrSourceSettings();
        c.change(s);
        EXPECT_EQ(s.Validate(), QString::fromUtf8(c.message));
    }
}

TEST_F(KrSourceSettingsTest, SchemaStepAndItsConstraints)
{
    EXPECT_TRUE(Settings.SchemaExists());
    // The tables are already there, so this call must change nothing: the module keeps its one
    // version row, and the second count shows that no other version was recorded.
    Settings.CreateSchema();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilPodpiecie' AND wersja = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilPodpiecie'")), 1);
    // sqlite_master keeps the text of CREATE TABLE, which lets the test look for constraints by
    // name. Two limits need Validate as well: SQLite does not enforce the length in VARCHAR(1000),
    // and UNIQUE treats NULLs as different, so it would accept two rows with no device number for
    // one company.
    const QString desks = Text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'kr_zrodlo_kasa_fiskalna'"));
    EXPECT_TRUE(desks.contains(QStringLiteral("CONSTRAINT uq_kr_zrodlo_kasa_fiskalna_urzadzenie UNIQUE (id_firma, nr_unikatowy)")));
    EXPECT_TRUE(desks.contains(QStringLiteral("CONSTRAINT ck_kr_zrodlo_kasa_fiskalna_kasa CHECK (id_kasa > 0)")));
    const QString settings = Text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'kr_zrodlo_ustawienia'"));
    for (const char* c : {"CONSTRAINT uq_kr_zrodlo_ustawienia_firma UNIQUE (id_firma)",
                          "CONSTRAINT ck_kr_zrodlo_ustawienia_zakup CHECK (zakup_data IN (0, 1, 2))",
                          "wspolnicy VARCHAR(1000)", "wersja INTEGER DEFAULT 0 NOT NULL"})
        EXPECT_TRUE(settings.contains(QString::fromLatin1(c))) << c;
    EXPECT_EQ(MessageOf([] { TKrSourceSettingsRepository r(nullptr); }),
              QString::fromUtf8("Ustawienia źródeł ksiąg wymagają repozytorium ksiąg."));
}

TEST_F(KrSourceSettingsTest, ANewCompanyGetsTheDefaultsWithItsDeviceAssignments)
{
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_zrodlo_kasa_fiskalna (id_firma, nr_unikatowy, id_kasa) VALUES (%1, NULL, 4), "
                                           "(%1, 'ZZ9', 5)").arg(CompanyId));
    // Only the settings row decides Stored and Version. The assignments are read even without it,
    // and a NULL device number comes back as an empty string.
    const TKrCompanySourceSettings s = Settings.Load(CompanyId);
    EXPECT_FALSE(s.Stored);
    EXPECT_EQ(s.Version, 0);
    EXPECT_EQ(s.Sources.Purchases.FixedAssetCategory, QStringLiteral("SRODKI_TRWALE"));
    ASSERT_EQ(s.Sources.FiscalDesks.size(), 2);
    EXPECT_EQ(s.Sources.FiscalDesks.at(0).DeviceNo, QString());
    EXPECT_EQ(s.Sources.FiscalDesks.at(0).CashDeskId, 4);
    EXPECT_EQ(s.Sources.FiscalDesks.at(1).DeviceNo, QStringLiteral("ZZ9"));
}

TEST_F(KrSourceSettingsTest, SaveAndLoadRoundTrip)
{
    // A fixed clock makes the creation time predictable; the settings repository takes its time
    // from the ledger repository.
    Books.SetClock([] { return EncodeDateTime(2025, 3, 14, 10, 30, 0, 0); });
    TKrCompanySourceSettings s = Defaults();
    s.Sources.Sales.DateRule = ksdIssueDate;
    s.Sources.Sales.IncludeReceiptInvoices = true;
    s.Sources.Sales.GoodsCategory = QStringLiteral(" towary ");
    s.Sources.Sales.RetailContractorId = 17;
    s.Sources.Purchases.DateRule = kpdReceiptDate;
    s.Sources.Purchases.NotCostCategory = QStringLiteral("nkup_2");
    // Entered with the numbered device first, to show that the order after loading comes from the
    // query and not from this list.
    s.Sources.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("bd 0101"), 2), InitKrFiscalCashDesk({}, 1)};
    s.Sources.SetOwnerNamesText(QStringLiteral("Jan;;\r\nAnna ; "));
    s.Sources.DepreciationPlan = kdpTax;
    s.PayrollPostingDate = kpdPaymentDate;
    // Save also updates the structure passed in: Stored becomes true and Version 1, so the same
    // copy can be saved again without loading.
    Settings.Save(CompanyId, s, QStringLiteral("anna"));
    EXPECT_TRUE(s.Stored);
    EXPECT_EQ(s.Version, 1);
    // The column itself holds the evened-out form of " towary ", so the change happens on writing
    // and not just on loading.
    EXPECT_EQ(Text(QStringLiteral("SELECT sprzedaz_kategoria_rzeczy FROM kr_zrodlo_ustawienia")), QStringLiteral("TOWARY"));
    EXPECT_EQ(Text(QStringLiteral("SELECT utworzyl || ' ' || data_utworzenia FROM kr_zrodlo_ustawienia")),
              QStringLiteral("anna 2025-03-14 10:30:00.000"));
    // The assignment for all other devices is stored as NULL, not as an empty string.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zrodlo_kasa_fiskalna WHERE nr_unikatowy IS NULL AND utworzyl = 'anna'")), 1);

    const TKrCompanySourceSettings loaded = Settings.Load(CompanyId);
    EXPECT_TRUE(loaded.Stored);
    EXPECT_EQ(loaded.Version, 1);
    EXPECT_EQ(loaded.Sources.Sales.DateRule, ksdIssueDate);
    EXPECT_TRUE(loaded.Sources.Sales.IncludeReceiptInvoices);
    EXPECT_FALSE(loaded.Sources.Sales.IncludePreviousProgram);
    EXPECT_EQ(loaded.Sources.Sales.GoodsCategory, QStringLiteral("TOWARY"));
    EXPECT_EQ(loaded.Sources.Sales.RetailContractorId, 17);
    EXPECT_EQ(loaded.Sources.Purchases.DateRule, kpdReceiptDate);
    EXPECT_EQ(loaded.Sources.Purchases.NotCostCategory, QStringLiteral("NKUP_2"));
    EXPECT_EQ(loaded.Sources.Bank.OwnerNames, QStringList({QStringLiteral("Jan"), QStringLiteral("Anna")}));
    EXPECT_EQ(loaded.Sources.DepreciationPlan, kdpTax);
    EXPECT_EQ(loaded.PayrollPostingDate, kpdPaymentDate);
    ASSERT_EQ(loaded.Sources.FiscalDesks.size(), 2);   // ordered by device number, NULL first
    EXPECT_EQ(loaded.Sources.FiscalDesks.at(0).DeviceNo, QString());
    EXPECT_EQ(loaded.Sources.FiscalDesks.at(1).DeviceNo, QStringLiteral("BD0101"));
    EXPECT_EQ(loaded.Sources.FiscalDesks.at(1).CashDeskId, 2);

    // A stored empty category reads as the default.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_zrodlo_ustawienia SET zakup_kategoria_wnip = '  ', kasa_fiskalna_kategoria = NULL"));
    // A text of blanks and a NULL both count as empty, so a cleared column still gives a usable
    // category.
    const TKrCompanySourceSettings again = Settings.Load(CompanyId);
    EXPECT_EQ(again.Sources.Purchases.IntangibleCategory, QStringLiteral("WNIP"));
    EXPECT_EQ(again.Sources.FiscalCategory, QStringLiteral("TOWARY"));
}

TEST_F(KrSourceSettingsTest, VersionsFollowTheRowAndAStaleCopyIsRefused)
{
    TKrCompanySourceSettings mine = Defaults();
    Settings.Save(CompanyId, mine, QStringLiteral("anna"));
    // This copy is taken at version 1 and left behind while the next two saves move the row to
    // version 3.
    TKrCompanySourceSettings stale = Settings.Load(CompanyId);
    mine.Sources.FiscalCategory = QStringLiteral("KASA");
    Settings.Save(CompanyId, mine, QStringLiteral("anna"));
    // Nothing has changed since the previous save, yet the version still rises: it counts saves,
    // not differences.
    Settings.Save(CompanyId, mine, QStringLiteral("anna"));
    EXPECT_EQ(mine.Version, 3);
    EXPECT_EQ(Settings.Load(CompanyId).Version, 3);

    const QString conflict = QString::fromUtf8(
        "Ustawienia dokumentów w księgach zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    stale.Sources.FiscalCategory = QStringLiteral("INNA");
    EXPECT_EQ(MessageOf([&] { Settings.Save(CompanyId, stale, QStringLiteral("jan")); }), conflict);
    // The same call again, now for the exception type. The refused copy stays at version 1, so
    // repeating the save cannot push it through; it has to be loaded again.
    EXPECT_THROW(Settings.Save(CompanyId, stale, QStringLiteral("jan")), EKrConflictError);
    EXPECT_EQ(stale.Version, 1);
    // A copy that was never loaded after another user's first save is stale too.
    TKrCompanySourceSettings fresh = Defaults();
    // Version 0 stands for no row yet, and the row is at version 3, so this is a conflict and not
    // a second first save.
    EXPECT_EQ(MessageOf([&] { Settings.Save(CompanyId, fresh, QStringLiteral("jan")); }), conflict);
    EXPECT_FALSE(fresh.Stored);
    // The value of the last accepted save has survived all the refused ones.
    EXPECT_EQ(Text(QStringLiteral("SELECT kasa_fiskalna_kategoria FROM kr_zrodlo_ustawienia")), QStringLiteral("KASA"));
}

TEST_F(KrSourceSettingsTest, AFirstSaveOfAnotherWorkstationInBetweenIsAConflict)
{
    // The trigger stands for another workstation that stores the company's first settings just before ours.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER tr_test_inny BEFORE INSERT ON kr_zrodlo_ustawienia "
                                           "BEGIN INSERT INTO kr_zrodlo_ustawienia (id_firma, wersja) VALUES (NEW.id_firma, 1); END"));
    TKrCompanySourceSettings s = Defaults();
    // Save finds no row and inserts one, but the trigger has just put in a row for the same
    // company, so the insert breaks the unique constraint on id_firma. That database error must
    // reach the caller as a conflict, like any stale copy.
    EXPECT_THROW(Settings.Save(CompanyId, s, QStringLiteral("anna")), EKrConflictError);
    EXPECT_FALSE(s.Stored);
    // The trigger's row belongs to the same statement as ours and is undone with it, hence 0 and
    // not 1.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zrodlo_ustawienia")), 0);
}

TEST_F(KrSourceSettingsTest, BadInputWritesNothing)
{
    TKrCompanySourceSettings s = Defaults();
    s.Sources.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("ab 1"), 1), InitKrFiscalCashDesk(QStringLiteral("AB1"), 2)};
    EXPECT_EQ(MessageOf([&] { Settings.Save(CompanyId, s, QStringLiteral("anna")); }),
              QString::fromUtf8("Urządzenie fiskalne AB1 ma już przypisaną kasę gotówkową."));
    // Back to the defaults, or the duplicate device would still be among the settings and could
    // hide the category message.
    s = Defaults();
    s.Sources.Sales.GoodsCategory = QStringLiteral("TOWARY-A");
    EXPECT_EQ(MessageOf([&] { Settings.Save(CompanyId, s, QStringLiteral("anna")); }),
              QString::fromUtf8("Kategoria „TOWARY-A” (sprzedaż rzeczy) może zawierać tylko litery bez polskich znaków, cyfry i „_”."));
    EXPECT_FALSE(s.Stored);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zrodlo_ustawienia")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zrodlo_kasa_fiskalna")), 0);

    // This company gets no NIP, which is what the last check needs: valid settings are still
    // refused for it.
    TCompany person;
    InitCompany(person, TCompanyKind::ckRevenueRecords);
    person.ShortName = person.Name = QStringLiteral("Jan Nowak");
    person.Email = QStringLiteral("jan.nowak@example.com");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        Companies.Save(person);
    }
    s = Defaults();
    EXPECT_EQ(MessageOf([&] { Settings.Save(person.Id, s, QStringLiteral("anna")); }),
              QString::fromUtf8("Księgi rachunkowe można prowadzić tylko dla firmy z NIP-em."));
}

TEST_F(KrSourceSettingsTest, AFailureInsideTheTransactionRollsBothTablesBack)
{
    TKrCompanySourceSettings s = Defaults();
    s.Sources.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("A1"), 1)};
    // The state to fall back to: version 1, category TOWARY and the single device A1.
    Settings.Save(CompanyId, s, QStringLiteral("anna"));
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER tr_test_kasa BEFORE INSERT ON kr_zrodlo_kasa_fiskalna "
                                           "WHEN NEW.id_kasa = 99 BEGIN SELECT RAISE(ABORT, 'kasa 99'); END"));
    s.Sources.FiscalCategory = QStringLiteral("ZMIANA");
    // Desk 99 is a valid number for Validate and fails only in the trigger, so the error comes
    // when writing has already begun.
    s.Sources.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("B1"), 2), InitKrFiscalCashDesk(QStringLiteral("C1"), 99)};
    EXPECT_THROW(Settings.Save(CompanyId, s, QStringLiteral("anna")), Exception);
    // The copy keeps the version of the stored row, so it can be corrected and saved again without
    // a false conflict.
    EXPECT_EQ(s.Version, 1);
    const TKrCompanySourceSettings stored = Settings.Load(CompanyId);
    EXPECT_EQ(stored.Version, 1);
    EXPECT_EQ(stored.Sources.FiscalCategory, QStringLiteral("TOWARY"));
    ASSERT_EQ(stored.Sources.FiscalDesks.size(), 1);
    EXPECT_EQ(stored.Sources.FiscalDesks.at(0).DeviceNo, QStringLiteral("A1"));
    // The transaction must be closed after the failure too, or later work on this connection would
    // run inside it.
    EXPECT_FALSE(Db.Connection().InTransaction());
}

TEST_F(KrSourceSettingsTest, SavingWithoutTheTablesAsksForTheUpdate)
{
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE kr_zrodlo_kasa_fiskalna"));
    // The table was dropped by plain SQL, so what the cache remembers about this connection has to
    // go before SchemaExists is asked.
    TDbTableCache::Forget(Db.Connection());
    // One missing table of the two is enough for the schema to count as absent.
    EXPECT_FALSE(Settings.SchemaExists());
    TKrCompanySourceSettings s = Defaults();
    EXPECT_EQ(MessageOf([&] { Settings.Save(CompanyId, s, QStringLiteral("anna")); }),
              QString::fromUtf8("Brak tabel ustawień dokumentów w księgach - uruchom program ponownie (aktualizacja bazy)."));
    // Reading is milder than saving: without the tables Load returns a copy marked as not stored
    // instead of throwing.
    EXPECT_FALSE(Settings.Load(CompanyId).Stored);
}

TEST(KrSourceSettingsSchema, CreateSchemaOnAFreshFileBuildsTheLedgerTablesFirst)
{
    // No fixture here, since its database already has the tables. The directory is declared before
    // the connection so that it outlives the open file inside it.
    TTempDir dir;
    auto c = KrOpenEmptySqliteFile(dir);
    TCompanyRepository companies(c.get());
    TKrRepository books(c.get(), &companies);
    TKrSourceSettingsRepository settings(&books);
    EXPECT_FALSE(settings.SchemaExists());
    settings.CreateSchema();
    EXPECT_TRUE(settings.SchemaExists());
    // The settings step has to bring the ledger's own tables with it, as nobody called for them
    // separately.
    EXPECT_TRUE(books.SchemaExists());
}

// The posting library's writes refuse a user who may only view and a caller with nobody signed in, and
// write for a user who holds only their gate.
TEST_F(KrSourceSettingsTest, WritesAskTheirGateOfTheSignedInUser)
{
    // Function and Right together name the permission that Act needs, and Written counts rows, so
    // a write that slipped past a refusal would show. A further guarded write needs only another
    // entry in the list below.
    struct TKrSsCase {
        const char* Write;
        QString Function;
        TUserPermission Right;
        std::function<void()> Act;
        std::function<qint64()> Written;
    };
    const TKrSsCase cases[] = {
        {"TKrSourceSettingsRepository::Save", QStringLiteral("KR_ACCOUNTS"), upEdit,
         [&] {
             // Loading inside the action gives each attempt the current version, so a refusal
             // cannot be a version conflict in disguise.
             TKrCompanySourceSettings s = Settings.Load(CompanyId);
             s.Sources.Sales.GoodsCategory = QStringLiteral("HANDEL");
             Settings.Save(CompanyId, s, QStringLiteral("ola"));
         },
         [&] { return Count(QStringLiteral("SELECT COUNT(*) FROM kr_zrodlo_ustawienia")); }},
    };
    for (const TKrSsCase& c : cases) {
        SCOPED_TRACE(c.Write);
        const qint64 before = c.Written();
        // Replaces the fixture's administrator with a user who holds just the view permission of
        // the function.
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {c.Function + QStringLiteral(":podglad")});
        EXPECT_EQ(MessageOf(c.Act), NoPermissionMessage(c.Right)) << "view only";
        SetSessionUser(nullptr);
        EXPECT_EQ(MessageOf(c.Act), NoPermissionMessage(c.Right)) << "signed out";
        EXPECT_EQ(c.Written(), before);
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {c.Function + QStringLiteral(":podglad"), c.Function + u':' + PermissionCode(c.Right)});
        // An empty message means that nothing was thrown.
        EXPECT_EQ(MessageOf(c.Act), QString()) << "with the gate";
        // The count grows by one because this is the company's first save, which inserts; a later
        // save would update the same row and leave the count alone.
        EXPECT_EQ(c.Written(), before + 1);
    }
}
