/*
 * Drives the KSeF settings repository against real databases and reads the tables back with plain
 * SQL, so what is stored is checked apart from what the repository returns. Two schema tests use
 * SQLite files, one new and one stopped at step five, and another repeats the essentials on SQL
 * Server. The other tests share a fixture that registers the migration steps, builds a database
 * with one company and signs in an administrator. In them certificates go from a saved request or
 * an import through activation to retirement, while access data hold a sealed token or point to an
 * active certificate. Several tests alter rows directly, so their steps depend on order.
 */
#include "KsefApiTestSupport.h"
#include "db/testing/LogText.h"
#include "db/uSessionUser.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/InstallationKeyTest.h"
#include "db/testing/SqlServerTest.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "ksef/testing/KsefEnvironmentSwitch.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const TKsefEnvironment kProd = TKsefEnvironment::keProduction;

// Registers the steps from a constructor, so that as a fixture member it runs ahead of the members
// declared after it and ahead of SetUp.
struct TKsefStoreStepsRegistered {
    TKsefStoreStepsRegistered() { RegisterKsefSettingsMigrations(); }
};

// Returns the first column of the first row. No row and a NULL value give different texts, so an
// expectation can tell a missing row from an empty column.
QString TextOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
}

// A query without rows gives -1, which no COUNT can return.
qint64 ValueOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? -1 : q.Fields(0).AsInt64();
}

// Returns an empty text when the statement succeeds, and then its change stays in the database. An
// error without a constraint name comes back as a question mark and the engine's text, so a failed
// comparison shows the cause.
QString ViolatedConstraint(TDbConnection& AConnection, const QString& ASql)
{
    try {
        AConnection.ExecSQL(ASql);
    } catch (const EDatabaseError& e) {
        return e.ConstraintName().isEmpty() ? QStringLiteral("?") + e.EngineText() : e.ConstraintName();
    }
    return {};
}

// The serial is chosen by the caller, since the tests compare it with the stored number and with
// messages.
TKsefTestKeyPair CertificateWithSerial(const QString& ASerialHex, const QString& ASubject = QStringLiteral("CN=Firma testowa"))
{
    TKsefTestCertificateRequest request;
    request.Subject = ASubject;
    request.SerialHex = ASerialHex;
    request.Ec = true;
    return KsefTestMakeCertificate(request);
}

// Each call makes a new key that is unrelated to the test certificates, so the tests below do not
// rely on the two matching.
QByteArray KeyBlob()
{
    return TKsefOfflineKey::Generate()->ExportBlob();
}

class KsefSettingsRepositoryTest : public TInstallationKeyTest {
protected:
    // The order of these members matters: the steps are registered before the database is built,
    // the company is added to that database, and the repository takes its connection.
    TKsefStoreStepsRegistered Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TKsefSettingsRepository Repo{&Db.Connection()};

    void SetUp() override
    {
        TInstallationKeyTest::SetUp();
        // The settings are prepared by an administrator; a test that asks for less signs in someone else.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        // Set after the base SetUp, so that the log goes to this test's temporary directory and
        // LogText reads what this test wrote.
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("QEV_LOG_DIRECTORY");
        // The signed-in user is process-wide state, so it is cleared and does not reach the next
        // test.
        SetSessionUser(nullptr);
        TInstallationKeyTest::TearDown();
    }
    QString LogText()
    {
        return TestLogText();
    }
    int CompanyWithoutNip(const QString& AShortName)
    {
        // The company is added with a NIP and loses it in the update below, which writes to the
        // table directly.
        const int id = Db.AddCompany(AShortName, QStringLiteral("7251801126"));
        // A revenue-records company: known by its e-mail address, without NIP.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET rodzaj = 2, email = 'bez.nip@example.pl', nip = NULL WHERE id = %1").arg(id));
        return id;
    }
    // Builds a record that is not saved yet; its Id is filled in when SaveCredentials stores it.
    TKsefCredentials TokenCredentials(int ACompanyId, const QString& AToken)
    {
        TKsefCredentials c;
        c.CompanyId = ACompanyId;
        c.Environment = kProd;
        c.Method = TKsefAuthMethod::kamToken;
        c.SetTokenText(AToken);
        return c;
    }
    // Takes a certificate through both steps, request and activation. Activation retires the
    // active certificate of the same purpose, so calling this twice leaves the second one active.
    int ActiveCertificate(TKsefCertificateType APurpose, const QString& AReference, const QString& ASerialHex)
    {
        const int id = Repo.SaveEnrollment(Company, kProd, APurpose, AReference, QStringLiteral("Certyfikat"), KeyBlob(), QStringLiteral("jan"));
        Repo.ActivateCertificate(id, ASerialHex, CertificateWithSerial(ASerialHex).CertificateDer);
        return id;
    }
};

} // namespace

// ---- schema and migration ---------------------------------------------------------------------------------

TEST_F(TTempDirTest, KsefSchemaOnANewFileIsCreatedOnceWithItsNamedConstraints)
{
    // This test does not use the fixture that registers the steps, so it has to do so itself.
    RegisterKsefSettingsMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(Temp.FilePath(QStringLiteral("nowa.db")));
    // The file does not exist yet, and this option lets SQLite create it on opening.
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TKsefSettingsRepository repo(&c);
    EXPECT_FALSE(repo.SchemaExists());
    repo.CreateSchema();
    // The second call must find nothing to do. A step run again would fail or show up as a
    // repeated number in the version list below.
    repo.CreateSchema();
    EXPECT_TRUE(repo.SchemaExists());
    // The rows are ordered in an inner query, because group_concat by itself promises no order.
    EXPECT_EQ(TextOf(c, QStringLiteral("SELECT group_concat(wersja, ',') FROM (SELECT wersja FROM wersja_bazy WHERE modul = 'KSeF' "
                                       "ORDER BY wersja)")),
              QStringLiteral("1,2,3,4,5,6,7"));
    // SQLite keeps the text of the CREATE statements here, and tbl_name also matches the indexes
    // of a table, so both constraint and index names can be looked up in one string.
    const QString schema = TextOf(c, QStringLiteral("SELECT group_concat(sql, ' ') FROM sqlite_master WHERE tbl_name LIKE 'ksef_%'"));
    // The last entry is not a name but a condition: it shows that the newest range of methods is
    // in the table definition.
    for (const char* name : {"uq_ksef_ustawienie_firma", "uq_ksef_dostep_firma_srodowisko", "ck_ksef_dostep_metoda_test",
                             "ck_ksef_certyfikat_wniosek", "uq_ksef_certyfikat_numer", "uq_ksef_certyfikat_aktywny",
                             "ix_ksef_certyfikat_firma", "metoda BETWEEN 1 AND 5"})
        EXPECT_TRUE(schema.contains(QString::fromLatin1(name))) << name;

    // The connection is never opened: the engine is refused by the repository's constructor from
    // the driver name alone.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf([&] { TKsefSettingsRepository r(&other); }),
              QStringLiteral("Ustawienia KSeF są obsługiwane w bazach SQL Server i SQLite (wybrano: Oracle)."));
    EXPECT_EQ(MessageOf([&] { TKsefSettingsRepository r(nullptr); }),
              QStringLiteral("Repozytorium ustawień KSeF wymaga połączenia z bazą danych."));
}

TEST_F(TTempDirTest, KsefStepsSixAndSevenTidyADatabaseStoppedAtStepFive)
{
    RegisterKsefSettingsMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(Temp.FilePath(QStringLiteral("stara.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TKsefSettingsRepository repo(&c);
    // The company table comes first, as the KSeF rows inserted below refer to a company.
    repo.Companies().CreateSchema();
    // A migrator of its own, holding just the first five steps, brings the file to the state of an
    // older database. The repository would run all seven.
    TDbMigrator old;
    old.AddProc(QStringLiteral("KSeF"), 1, QStringLiteral("1"), CreateKsefSettingsTablesV1);
    old.AddProc(QStringLiteral("KSeF"), 2, QStringLiteral("2"), CreateKsefCertificateTableV2);
    old.AddProc(QStringLiteral("KSeF"), 3, QStringLiteral("3"), AddKsefObligationDateV3);
    old.AddProc(QStringLiteral("KSeF"), 4, QStringLiteral("4"), AddKsefAutoSendV4);
    old.AddProc(QStringLiteral("KSeF"), 5, QStringLiteral("5"), AddKsefAutoDownloadV5);
    QString error;
    ASSERT_TRUE(old.MigrateModule(c, QStringLiteral("KSeF"), error)) << error.toStdString();
    TDbTableCache::Forget(c);

    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Stara");
    company.Name = QStringLiteral("Stara sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    {
        // The inner block ends the system session right after the save, so the rest of the test
        // runs without it.
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        repo.Companies().Save(company);
    }
    const QString f = QString::number(company.Id);
    // Rows are written with plain SQL, since the repository would normalize the serials and retire
    // the duplicates that the later steps have to tidy. An empty serial is stored as NULL.
    auto insert = [&](const char* AEnvironment, int AState, const QString& ASerial) {
        c.ExecSQL(QStringLiteral("INSERT INTO ksef_certyfikat (id_firma, srodowisko, stan, numer_wniosku, numer_seryjny, certyfikat, klucz) "
                                 "VALUES (%1, '%2', %3, 'W', %4, 'AAAA', 'x')")
                      .arg(f, QString::fromLatin1(AEnvironment))
                      .arg(AState)
                      .arg(ASerial.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + ASerial + QLatin1Char('\'')));
        return c.LastInsertId();
    };
    // Two active certificates of one company and environment are possible at step five; the unique
    // index that forbids them comes later.
    const qint64 olderActive = insert("PROD", 2, QStringLiteral("11"));
    const qint64 newerActive = insert("PROD", 2, QStringLiteral("22"));
    // Step 7: the active row wins whatever its id; of two inactive rows the higher id wins.
    const qint64 activeLoose = insert("DEMO", 2, QStringLiteral("00 a1 b2"));
    const qint64 inactiveNormal = insert("DEMO", 3, QStringLiteral("A1B2"));
    const qint64 inactiveLoose = insert("TEST", 3, QStringLiteral("00 a1 b2"));
    const qint64 inactiveNormalHigher = insert("TEST", 3, QStringLiteral("A1B2"));
    // Here 12 is below 80, so the 00 is part of the number: spaces go, but the result is 001234.
    const qint64 signedZero = insert("PROD", 3, QStringLiteral("00 12 34"));
    c.ExecSQL(QStringLiteral("INSERT INTO ksef_dostep (id_firma, srodowisko, metoda) VALUES (%1, 'PROD', 2)").arg(f));
    const qint64 accessId = c.LastInsertId();

    // Steps one to five are already recorded for this file, so this call runs the remaining two.
    repo.CreateSchema();

    // Joins state, serial and message in one text. A NULL serial is spelled out, because in SQL
    // joining with NULL would make the whole text NULL.
    auto row = [&](qint64 AId) {
        return TextOf(c, QStringLiteral("SELECT stan || '|' || COALESCE(numer_seryjny, '<null>') || '|' || COALESCE(komunikat, '') "
                                        "FROM ksef_certyfikat WHERE id = %1")
                             .arg(AId));
    };
    // Of the two active rows the older one is retired with a message, and the newer one keeps its
    // state and gets none.
    EXPECT_EQ(row(olderActive), QStringLiteral("3|11|Zastąpiony nowszym certyfikatem (porządkowanie bazy, 2026-11-16)."));
    EXPECT_EQ(row(newerActive), QStringLiteral("2|22|"));
    EXPECT_EQ(row(activeLoose), QStringLiteral("2|A1B2|"));
    // The losing row is kept, but its serial becomes NULL and the message names the row that holds
    // it. This frees the number for the unique index without losing the history.
    EXPECT_EQ(row(inactiveNormal),
              QStringLiteral("3|<null>|Duplikat certyfikatu A1B2 zapisanego też w wierszu %1 (porządkowanie bazy, 2026-11-19).").arg(activeLoose));
    EXPECT_EQ(row(inactiveNormalHigher), QStringLiteral("3|A1B2|"));
    EXPECT_EQ(row(inactiveLoose),
              QStringLiteral("3|<null>|Duplikat certyfikatu A1B2 zapisanego też w wierszu %1 (porządkowanie bazy, 2026-11-19).")
                  .arg(inactiveNormalHigher));
    EXPECT_EQ(row(signedZero), QStringLiteral("3|001234|"));
    // The insert gave none of these three columns a value, so the text 221 shows what the upgrade
    // fills in for old rows: 2, 2 and 1.
    EXPECT_EQ(TextOf(c, QStringLiteral("SELECT przeznaczenie || rodzaj_klucza || pochodzenie FROM ksef_certyfikat WHERE id = %1").arg(newerActive)),
              QStringLiteral("221"));
    // The access row must come through the upgrade with the same id and method.
    EXPECT_EQ(ValueOf(c, QStringLiteral("SELECT COUNT(*) FROM ksef_dostep WHERE id = %1 AND metoda = 2").arg(accessId)), 1);
    // The check lists rows whose parent is missing, so zero means that the steps left no broken
    // reference.
    EXPECT_EQ(ValueOf(c, QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), 0);
    // In SQLite this setting belongs to the connection, so it must still be on once the steps are
    // done.
    EXPECT_EQ(ValueOf(c, QStringLiteral("PRAGMA foreign_keys")), 1);
    // Method 5 is the upper end of the range and is accepted, so this insert leaves a row behind;
    // method 6 in the next statement is refused.
    EXPECT_EQ(ViolatedConstraint(c, QStringLiteral("INSERT INTO ksef_dostep (id_firma, srodowisko, metoda) VALUES (%1, 'DEMO', 5)").arg(f)),
              QString());
    EXPECT_EQ(ViolatedConstraint(c, QStringLiteral("INSERT INTO ksef_dostep (id_firma, srodowisko, metoda) VALUES (%1, 'TEST', 6)").arg(f)),
              QStringLiteral("ck_ksef_dostep_metoda"));
    // Method 4 is inside the range, so a second constraint must stop it: the row belongs to PROD.
    EXPECT_EQ(ViolatedConstraint(c, QStringLiteral("UPDATE ksef_dostep SET metoda = 4 WHERE id = %1").arg(accessId)),
              QStringLiteral("ck_ksef_dostep_metoda_test"));
    // A row in state 1, a pending request, has to carry its request number.
    EXPECT_EQ(ViolatedConstraint(c, QStringLiteral("INSERT INTO ksef_certyfikat (id_firma, srodowisko, stan, klucz) VALUES (%1, 'PROD', 1, 'x')").arg(f)),
              QStringLiteral("ck_ksef_certyfikat_wniosek"));
}

using KsefSettingsRepositorySqlServer = TSqlServerTest;

// Repeats the double creation of the schema and the sealing of a token on SQL Server, where the
// steps run other SQL than on SQLite can be tested for.
TEST_F(KsefSettingsRepositorySqlServer, SchemaAndTokenRoundTrip)
{
    TDbConnection* c = ConnectionPtr();
    RegisterKsefSettingsMigrations();
    TKsefSettingsRepository repo(c);
    repo.CreateSchema();
    repo.CreateSchema();
    EXPECT_TRUE(repo.SchemaExists());
    // Counts distinct versions, so the check is about which steps are recorded and not about the
    // number of rows.
    EXPECT_EQ(ValueOf(*c, QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = 'KSeF'")), 7);
    EXPECT_EQ(ValueOf(*c, QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE name = 'uq_ksef_certyfikat_aktywny'")), 1);
    const QString sealed = repo.EncryptToken(QStringLiteral("20260101-EC-ABCDEF|nip-5260250274|token"));
    EXPECT_EQ(repo.DecryptToken(sealed), QStringLiteral("20260101-EC-ABCDEF|nip-5260250274|token"));
}

// ---- company settings -------------------------------------------------------------------------------------

TEST_F(KsefSettingsRepositoryTest, EnvironmentIsStoredOnceAndChangesAreLogged)
{
    TKsefCompanySettings s;
    EXPECT_FALSE(Repo.FindSettings(Company, s));
    Repo.SetEnvironment(Company, kProd, QStringLiteral(" jan "));
    // Starts from another value, so a lookup that reports success without setting the result would
    // be noticed.
    TKsefEnvironment env = TKsefEnvironment::keDemo;
    ASSERT_TRUE(Repo.TryGetEnvironment(Company, env));
    EXPECT_EQ(env, kProd);
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: firma Firma testowa (NIP 5260250274) - wybrano środowisko PROD - jan.")));

    TDbConnection& c = Db.Connection();
    // An old fixed date makes a rewrite visible: if the next call touched the row, both the date
    // and the name would differ.
    c.ExecSQL(QStringLiteral("UPDATE ksef_ustawienie SET data_zmiany = '2026-01-01 00:00:00.000'"));
    const QString logBefore = LogText();
    Repo.SetEnvironment(Company, kProd, QStringLiteral("ewa"));
    EXPECT_EQ(TextOf(c, QStringLiteral("SELECT zmienil || ' ' || data_zmiany FROM ksef_ustawienie")),
              QStringLiteral("jan 2026-01-01 00:00:00.000"));
    EXPECT_EQ(LogText(), logBefore) << "the same environment writes and logs nothing";

    // Altered behind the repository's back, so the next call sees a real change from DEMO to PROD
    // and has to log both names.
    c.ExecSQL(QStringLiteral("UPDATE ksef_ustawienie SET srodowisko = 'DEMO'"));
    Repo.SetEnvironment(Company, kProd, QStringLiteral("ewa"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: zmiana środowiska firmy Firma testowa (NIP 5260250274) z DEMO na PROD - ewa.")));

    // With the test environments switched off a write that names one is refused as unavailable.
    const TKsefEnvironmentSwitch off(false);
    const QString refused = MessageOf([&] { Repo.SetEnvironment(Company, TKsefEnvironment::keTest, QStringLiteral("ewa")); });
    // The expected text comes from the availability check itself, which keeps its wording in one
    // place.
    EXPECT_EQ(refused, MessageOf([] { EnsureKsefEnvironmentAvailable(TKsefEnvironment::keTest); }));
    EXPECT_THROW(Repo.SetEnvironment(Company, TKsefEnvironment::keDemo, QStringLiteral("ewa")), EKsefSettingsError);
    // Neither refused write changed the stored environment.
    EXPECT_EQ(TextOf(c, QStringLiteral("SELECT srodowisko FROM ksef_ustawienie")), QStringLiteral("PROD"));
}

TEST_F(KsefSettingsRepositoryTest, ObligationDateAndBackgroundSwitches)
{
    const QString first = QStringLiteral("Najpierw skonfiguruj KSeF firmy (środowisko i dane dostępowe).");
    // These settings live in the row that SetEnvironment creates, so without it there is nothing
    // to update and the user is told to configure KSeF first.
    EXPECT_EQ(MessageOf([&] { Repo.SetAutoSend(Company, true, QStringLiteral("jan")); }), first);
    EXPECT_EQ(MessageOf([&] { Repo.SetObligationFrom(Company, EncodeDate(2026, 4, 1), QStringLiteral("jan")); }), first);
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));

    const QString tooEarly = QStringLiteral("Data obowiązku KSeF musi przypadać od 1.02.2026.");
    // An empty Error means that the date is accepted. Stored is what the row holds after the call,
    // so for a refused date it repeats the value left by an earlier case.
    struct TCase {
        TDateTime Date;
        QString Error;
        TDateTime Stored;
    };
    // The cases run in order on one row. The limits, 1 February 2026 and 31 December 2030, are
    // inclusive and apply to the value with its time: 15:30 on 1 April 2026 is stored as that day,
    // but one second into 31 December 2030 is past the end. Zero clears the date.
    const TCase cases[] = {
        {EncodeDate(2026, 2, 1), QString(), EncodeDate(2026, 2, 1)},
        {EncodeDate(2030, 12, 31), QString(), EncodeDate(2030, 12, 31)},
        {EncodeDateTime(2026, 4, 1, 15, 30, 0, 0), QString(), EncodeDate(2026, 4, 1)},
        {EncodeDate(2026, 1, 31), tooEarly, EncodeDate(2026, 4, 1)},
        {EncodeDateTime(2030, 12, 31, 0, 0, 1, 0), tooEarly, EncodeDate(2026, 4, 1)},
        {EncodeDate(2031, 1, 1), tooEarly, EncodeDate(2026, 4, 1)},
        {0, QString(), 0},
    };
    for (const TCase& t : cases) {
        const QString error = MessageOf([&] { Repo.SetObligationFrom(Company, t.Date, QStringLiteral("jan")); });
        EXPECT_EQ(error, t.Error) << DateTimeToDbText(t.Date).toStdString();
        TKsefCompanySettings s;
        ASSERT_TRUE(Repo.FindSettings(Company, s));
        EXPECT_EQ(s.ObligationFrom, t.Stored) << DateTimeToDbText(t.Date).toStdString();
    }
    // The last case passed zero, which is stored as NULL and means the general deadline.
    EXPECT_EQ(TextOf(Db.Connection(), QStringLiteral("SELECT obowiazek_od FROM ksef_ustawienie")), QStringLiteral("<null>"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("obowiązek wystawiania faktur w KSeF od terminu ogólnego - jan.")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("obowiązek wystawiania faktur w KSeF od 2026-04-01 - jan.")));
    // A stored date with a time of day reads back as the bare day.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE ksef_ustawienie SET obowiazek_od = '2026-05-04 13:14:15.000'"));

    Repo.SetAutoSend(Company, true, QStringLiteral("jan"));
    Repo.SetAutoDownload(Company, true, QStringLiteral("jan"));
    Repo.SetAutoDownload(Company, false, QStringLiteral("ewa"));
    TKsefCompanySettings s;
    ASSERT_TRUE(Repo.FindSettings(Company, s));
    EXPECT_EQ(s.ObligationFrom, EncodeDate(2026, 5, 4));
    EXPECT_TRUE(s.AutoSend);
    EXPECT_FALSE(s.AutoDownload);
    EXPECT_EQ(s.Environment, kProd);
    // Switching the background download off was done by ewa, yet the row still names jan: the
    // switches leave ChangedBy alone, and the log tells who turned them.
    EXPECT_EQ(s.ChangedBy, QStringLiteral("jan"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: firma Firma testowa (NIP 5260250274) - wysyłka faktur w tle włączona - jan.")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: firma Firma testowa (NIP 5260250274) - pobieranie faktur w tle wyłączone - ewa.")));
}

TEST_F(KsefSettingsRepositoryTest, EveryWriterRefusesACompanyWithoutNipOrAnUnknownCompany)
{
    const int noNip = CompanyWithoutNip(QStringLiteral("Bez NIP"));
    // Written directly, because the repository refuses this company. With the row in place, a
    // refusal cannot be about missing configuration.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO ksef_ustawienie (id_firma, srodowisko) VALUES (%1, 'PROD')").arg(noNip));
    // Activation takes the id of a request and not of a company, so it needs a pending row of its
    // own and is checked after the loop.
    const int pending = static_cast<int>([&] {
        Db.Connection().ExecSQL(
            QStringLiteral("INSERT INTO ksef_certyfikat (id_firma, srodowisko, stan, numer_wniosku, klucz) VALUES (%1, 'PROD', 1, 'W', 'x')").arg(noNip));
        return Db.Connection().LastInsertId();
    }());
    const QByteArray der = CertificateWithSerial(QStringLiteral("77")).CertificateDer;
    // The position in this list matters: the loop below expects a different message from number 4,
    // which saves access data.
    const std::function<void(int)> writers[] = {
        [&](int id) { Repo.SetEnvironment(id, kProd, QStringLiteral("jan")); },
        [&](int id) { Repo.SetObligationFrom(id, 0, QStringLiteral("jan")); },
        [&](int id) { Repo.SetAutoSend(id, true, QStringLiteral("jan")); },
        [&](int id) { Repo.SetAutoDownload(id, true, QStringLiteral("jan")); },
        [&](int id) {
            TKsefCredentials c = TokenCredentials(id, QStringLiteral("token-ksef-123"));
            Repo.SaveCredentials(c, QStringLiteral("jan"));
        },
        [&](int id) { Repo.DeleteCredentials(id, kProd); },
        [&](int id) { Repo.SaveEnrollment(id, kProd, TKsefCertificateType::kctOffline, QStringLiteral("W-1"), QString(), KeyBlob(), QString()); },
        [&](int id) { Repo.SaveImportedCertificate(id, kProd, TKsefCertificateType::kctOffline, QString(), der, KeyBlob(), QString()); },
    };
    const QString noNipMessage = QStringLiteral("Bez NIP nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em.");
    int index = 0;
    // Each writer is tried with a company that lacks a NIP and with one that does not exist. The
    // index is printed on failure, as the lambdas have no names.
    for (const auto& write : writers) {
        EXPECT_EQ(MessageOf([&] { write(noNip); }), noNipMessage) << index;
        // Access data are validated first, and a record without a company is incomplete.
        EXPECT_EQ(MessageOf([&] { write(0); }), index == 4 ? QStringLiteral("Wybierz firmę, której dotyczą dane dostępowe KSeF.")
                                                                   : QStringLiteral("Firma o identyfikatorze 0 nie istnieje - wybierz firmę."))
            << index;
        ++index;
    }
    EXPECT_EQ(MessageOf([&] { Repo.ActivateCertificate(pending, QStringLiteral("77"), der); }), noNipMessage);
    // The pending request inserted above is still there, so the check looks for active
    // certificates and not for an empty table.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ksef_certyfikat WHERE stan = 2")), 0);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ksef_dostep")), 0);
}

TEST_F(KsefSettingsRepositoryTest, WritersNeedTheRightToChangeKsefSettings)
{
    // Replaces the administrator signed in by SetUp with a user who lacks the right.
    TFixedSessionUser::Install(QStringLiteral("ola"), false);
    EXPECT_THROW(Repo.SetEnvironment(Company, kProd, QStringLiteral("ola")), ESessionRights);
    TKsefCredentials c = TokenCredentials(Company, QStringLiteral("token-ksef-123"));
    EXPECT_THROW(Repo.SaveCredentials(c, QStringLiteral("ola")), ESessionRights);
    // The refusal comes before the write, so both tables stay empty.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ksef_ustawienie")), 0);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ksef_dostep")), 0);
    TKsefCompanySettings s;
    EXPECT_FALSE(Repo.FindSettings(Company, s)) << "reading needs no right";
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    // The same call succeeds after the change of user, which shows that the right alone made the
    // difference.
    Repo.SetEnvironment(Company, kProd, QStringLiteral("admin"));
    EXPECT_TRUE(Repo.FindSettings(Company, s));
}

// ---- access data ------------------------------------------------------------------------------------------

TEST_F(KsefSettingsRepositoryTest, TokenIsStoredEncryptedAndReadBack)
{
    const QString token = QStringLiteral("20260217-EC-1A2B3C4D5E-F6A7B8C9D0-EE|nip-5260250274|0123456789abcdef");
    TKsefCredentials saved = TokenCredentials(Company, token);
    Repo.SaveCredentials(saved, QStringLiteral(" jan "));
    // SaveCredentials fills in the record it is given: the new id and the trimmed name of the
    // user.
    ASSERT_GT(saved.Id, 0);
    EXPECT_EQ(saved.ChangedBy, QStringLiteral("jan"));

    TDbConnection& c = Db.Connection();
    const QString column = TextOf(c, QStringLiteral("SELECT token FROM ksef_dostep"));
    const QByteArray sealed = KsefBase64Decode(column);
    // The column is Base64 of sealed bytes that start with this tag. The token is looked for both
    // in the decoded bytes and in the column's own text, so neither form may show it.
    EXPECT_TRUE(sealed.startsWith("QEVE"));
    EXPECT_FALSE(sealed.contains(token.toUtf8()));
    EXPECT_FALSE(column.contains(QStringLiteral("nip-5260250274")));

    TKsefCredentials back;
    ASSERT_TRUE(Repo.FindCredentials(Company, kProd, back));
    EXPECT_EQ(back.Id, saved.Id);
    EXPECT_TRUE(back.Token().SameAs(TKsefSecret::FromString(token)));
    // The preview is the same whether it is made from the plain token, the saved record or the
    // record read back.
    EXPECT_EQ(back.TokenPreview(), TKsefCredentials::PreviewOf(token.toUtf8()));
    EXPECT_EQ(back.TokenPreview(), saved.TokenPreview());
    EXPECT_EQ(back.Method, TKsefAuthMethod::kamToken);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("KSeF: zapisano dane dostępowe firmy %1, środowisko PROD, metoda: %2 - jan.")
                                 .arg(Company)
                                 .arg(KsefAuthMethodText(TKsefAuthMethod::kamToken))));
    // The beginning and the end of the token are looked for separately, so even a shortened token
    // in the log would be found.
    EXPECT_FALSE(log.contains(QStringLiteral("0123456789abcdef")));
    EXPECT_FALSE(log.contains(QStringLiteral("20260217-EC")));

    // Settings list the access data found, once the settings row exists; a damaged token column stops the
    // reading with a clear message.
    TKsefCompanySettings s;
    // The access data are stored already, but without a settings row nothing is reported and the
    // list stays empty.
    EXPECT_FALSE(Repo.FindSettings(Company, s));
    EXPECT_TRUE(s.Credentials.isEmpty());
    Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
    ASSERT_TRUE(Repo.FindSettings(Company, s));
    ASSERT_EQ(s.Credentials.size(), 1);
    EXPECT_EQ(s.Credentials[0].Environment, kProd);
    // The first value is not Base64 at all; the second decodes but is not sealed data. Both
    // failures must lead to the same advice to enter the token again.
    for (const char* damaged : {"nie-base64!", "QUJDREVGR0g="}) {
        c.ExecSQL(QStringLiteral("UPDATE ksef_dostep SET token = '%1'").arg(QString::fromLatin1(damaged)));
        const QString error = MessageOf([&] { Repo.FindSettings(Company, s); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można odczytać zapisanego tokena KSeF (dane uszkodzone lub zapisane innym programem) "
                                                    "- wpisz token ponownie. ")))
            << error.toStdString();
    }
    // Another installation key cannot open the token either.
    c.ExecSQL(QStringLiteral("UPDATE ksef_dostep SET token = '%1'")
                  .arg(KsefBase64Encode(TFileEncryption::Encrypt(token.toUtf8(), QByteArray(32, 'k')))));
    EXPECT_THROW(Repo.FindCredentials(Company, kProd, back), EKsefSettingsError);
}

TEST_F(KsefSettingsRepositoryTest, ChangingTheMethodKeepsTheRowAndClearsWhatTheFormerMethodStored)
{
    TKsefCredentials saved = TokenCredentials(Company, QStringLiteral("token-ksef-123456789"));
    Repo.SaveCredentials(saved, QStringLiteral("jan"));
    const int id = saved.Id;

    // The copy still carries the id and the token of the saved record. Saving it must update that
    // row and drop the token.
    TKsefCredentials cert = saved;
    cert.Method = TKsefAuthMethod::kamCertificate;
    // The thumbprint is given in lower case with spaces and is stored as 40 upper-case digits.
    cert.CertificateThumbprint = QStringLiteral("ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01");
    cert.SubjectType = TKsefSubjectIdentifierType::ksiCertificateFingerprint;
    Repo.SaveCredentials(cert, QStringLiteral("ewa"));
    EXPECT_EQ(cert.Id, id);
    // The record in memory is cleared as well as the row, so the caller does not keep a token that
    // no longer applies.
    EXPECT_TRUE(cert.Token().IsEmpty());
    EXPECT_TRUE(cert.TokenPreview().isEmpty());
    TDbConnection& c = Db.Connection();
    EXPECT_EQ(TextOf(c, QStringLiteral("SELECT id || '|' || metoda || '|' || COALESCE(token, '<null>') || '|' || certyfikat_odcisk || '|' || "
                                       "identyfikator_podmiotu FROM ksef_dostep")),
              QStringLiteral("%1|2|<null>|ABCDEF0123456789ABCDEF0123456789ABCDEF01|2").arg(id));

    // A record read for one company cannot be saved over another company's access data.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7251801126"));
    TKsefCredentials othersOwn = TokenCredentials(other, QStringLiteral("token-drugiej-firmy"));
    Repo.SaveCredentials(othersOwn, QStringLiteral("ewa"));
    // Taken while both companies have a row, for the comparison after the loop.
    const QString before = TextOf(c, QStringLiteral("SELECT group_concat(id || metoda || COALESCE(token, '') || id_firma, ';') FROM ksef_dostep"));
    // In the first pass the other company has access data that could be overwritten; in the second
    // they are deleted, so the move could look like a new record. Both must be refused.
    for (bool otherHasRow : {true, false}) {
        if (!otherHasRow)
            Repo.DeleteCredentials(other, kProd);
        TKsefCredentials moved;
        ASSERT_TRUE(Repo.FindCredentials(Company, kProd, moved));
        // The id still points to the first company's row, which is how the mismatch can be
        // noticed.
        moved.CompanyId = other;
        EXPECT_EQ(MessageOf([&] { Repo.SaveCredentials(moved, QStringLiteral("ewa")); }),
                  QStringLiteral("Danych dostępowych nie można przenieść do innej firmy ani innego środowiska."));
    }
    EXPECT_EQ(ValueOf(c, QStringLiteral("SELECT COUNT(*) FROM ksef_dostep WHERE id_firma = %1").arg(other)), 0);
    // The other company's row was deleted in the second pass. What remains is the first company's
    // row, which stood at the beginning of the earlier text, so a match there means that it did
    // not change.
    EXPECT_TRUE(before.startsWith(TextOf(c, QStringLiteral("SELECT group_concat(id || metoda || COALESCE(token, '') || id_firma, ';') FROM ksef_dostep"))));

    // An external signature stores neither token nor thumbprint, and reads back without error.
    TKsefCredentials external;
    ASSERT_TRUE(Repo.FindCredentials(Company, kProd, external));
    external.Method = TKsefAuthMethod::kamExternalSignature;
    Repo.SaveCredentials(external, QStringLiteral("ewa"));
    TKsefCredentials back;
    ASSERT_TRUE(Repo.FindCredentials(Company, kProd, back));
    EXPECT_TRUE(back.Token().IsEmpty());
    EXPECT_TRUE(back.CertificateThumbprint.isEmpty());
    EXPECT_EQ(back.Id, id);
}

TEST_F(KsefSettingsRepositoryTest, KsefCertificateMethodNeedsAnActiveAuthenticationCertificate)
{
    TKsefCredentials c;
    c.CompanyId = Company;
    c.Environment = kProd;
    c.Method = TKsefAuthMethod::kamKsefCertificate;
    // There is no certificate at all yet, and this method cannot be stored without one.
    EXPECT_TRUE(MessageOf([&] { Repo.SaveCredentials(c, QStringLiteral("jan")); }).startsWith(QStringLiteral("Brak certyfikatu KSeF")));
    ActiveCertificate(TKsefCertificateType::kctOffline, QStringLiteral("W-OFF"), QStringLiteral("0C"));
    EXPECT_THROW(Repo.SaveCredentials(c, QStringLiteral("jan")), EKsefSettingsError) << "an offline certificate does not sign in";
    const int auth = ActiveCertificate(TKsefCertificateType::kctAuthentication, QStringLiteral("W-AUTH"), QStringLiteral("0A1B"));
    // The caller names no certificate: saving finds the active one for authentication and puts it
    // into the record.
    Repo.SaveCredentials(c, QStringLiteral("jan"));
    EXPECT_EQ(c.KsefCertificate.Id, auth);
    EXPECT_TRUE(LogText().contains(QStringLiteral(" (certyfikat 0A1B) - jan.")));
    TKsefCredentials back;
    ASSERT_TRUE(Repo.FindCredentials(Company, kProd, back));
    EXPECT_EQ(back.KsefCertificate.Id, auth);
    EXPECT_EQ(back.KsefCertificate.SerialNumber, QStringLiteral("0A1B"));
    EXPECT_EQ(back.KsefCertificate.Origin, TKsefCertificateOrigin::kcoEnrolled);
    EXPECT_FALSE(back.KsefCertificate.CertificateDer.isEmpty());
    // The key comes back exactly as the column holds it, still sealed.
    EXPECT_EQ(back.KsefCertificate.EncryptedKey, TextOf(Db.Connection(), QStringLiteral("SELECT klucz FROM ksef_certyfikat WHERE id = %1").arg(auth)));
}

// ---- certificates -----------------------------------------------------------------------------------------

TEST_F(KsefSettingsRepositoryTest, EnrollmentAndActivationRetireOnlyTheSamePurpose)
{
    const QByteArray blob = KeyBlob();
    // The spaces round the reference number and the user's name are there to be trimmed, as the
    // checks below show.
    const int first = Repo.SaveEnrollment(Company, kProd, TKsefCertificateType::kctAuthentication, QStringLiteral("  REF-1  "),
                                          QStringLiteral(" Pierwszy "), blob, QStringLiteral(" jan "));
    TKsefStoredOfflineCertificate pending;
    ASSERT_TRUE(Repo.FindPendingCertificate(Company, kProd, TKsefCertificateType::kctAuthentication, pending));
    EXPECT_EQ(pending.Id, first);
    EXPECT_EQ(pending.ReferenceNumber, QStringLiteral("REF-1"));
    // Finding a pending request also opens its key, since the key is needed to finish the request.
    EXPECT_EQ(pending.KeyBlob, blob);
    EXPECT_EQ(pending.KeyAlgorithm, TKsefKeyAlgorithm::kkaEcdsa);
    EXPECT_EQ(pending.RequestedBy, QStringLiteral("jan"));
    const QString sealed = TextOf(Db.Connection(), QStringLiteral("SELECT klucz FROM ksef_certyfikat WHERE id = %1").arg(first));
    EXPECT_TRUE(KsefBase64Decode(sealed).startsWith("QEVE"));
    // Takes 32 bytes from inside the blob, past its first 8, and makes sure that they do not
    // appear in the sealed form.
    EXPECT_FALSE(KsefBase64Decode(sealed).contains(blob.mid(8, 32)));
    EXPECT_EQ(MessageOf([&] {
                  // Seven bytes are too few for the kind of key to be recognized, so nothing is
                  // stored.
                  Repo.SaveEnrollment(Company, kProd, TKsefCertificateType::kctOffline, QStringLiteral("R"), QString(), blob.left(7), QString());
              }),
              QStringLiteral("Nieznany rodzaj klucza certyfikatu KSeF (wymagany RSA albo ECDSA P-256)."));
    EXPECT_EQ(MessageOf([&] {
                  Repo.SaveEnrollment(Company, kProd, TKsefCertificateType::kctOffline, QStringLiteral("  "), QString(), blob, QString());
              }),
              QStringLiteral("Wniosek o certyfikat KSeF wymaga numeru wniosku i klucza."));

    const TKsefTestKeyPair c1 = CertificateWithSerial(QStringLiteral("01F1"));
    // The serial is passed in a loose form and is stored as 01F1.
    Repo.ActivateCertificate(first, QStringLiteral("01 f1"), c1.CertificateDer);
    // An offline certificate is activated between the two for authentication, so the second of
    // those has a chance to retire the wrong one.
    const int offline = ActiveCertificate(TKsefCertificateType::kctOffline, QStringLiteral("REF-OFF"), QStringLiteral("0F0F"));
    const int second = ActiveCertificate(TKsefCertificateType::kctAuthentication, QStringLiteral("REF-2"), QStringLiteral("0BEE"));

    TKsefStoredOfflineCertificates list = Repo.GetCertificates(Company, kProd, TKsefCertificateType::kctAuthentication);
    ASSERT_EQ(list.size(), 2);
    // The newest certificate is listed first, and the list leaves the private keys out.
    EXPECT_EQ(list[0].Id, second);
    EXPECT_EQ(list[0].State, TKsefOfflineCertificateState::kosActive);
    EXPECT_TRUE(list[0].KeyBlob.isEmpty());
    EXPECT_EQ(list[1].Id, first);
    EXPECT_EQ(list[1].State, TKsefOfflineCertificateState::kosInactive);
    EXPECT_EQ(list[1].SerialNumber, QStringLiteral("01F1"));
    EXPECT_EQ(list[1].Message, QStringLiteral("Zastąpiony certyfikatem 0BEE."));
    TKsefStoredOfflineCertificate active;
    ASSERT_TRUE(Repo.FindActiveOfflineCertificate(Company, kProd, active));
    // The offline certificate is still active, although one for authentication was activated after
    // it.
    EXPECT_EQ(active.Id, offline);
    EXPECT_FALSE(active.KeyBlob.isEmpty());
    EXPECT_TRUE(IsKsefCertificateUsableAt(active, KsefUtcNow()));
    // Dates are counted in days, so 1.0 / 86400 is one second: just after the end of validity the
    // certificate is no longer usable.
    EXPECT_FALSE(IsKsefCertificateUsableAt(active, active.ValidTo + 1.0 / 86400));
    // The last argument asks for the certificate without its key, and a certificate without a key
    // is not usable whatever its dates.
    ASSERT_TRUE(Repo.FindActiveCertificate(Company, kProd, TKsefCertificateType::kctOffline, active, false));
    EXPECT_FALSE(IsKsefCertificateUsableAt(active, KsefUtcNow())) << "found without its key";
    EXPECT_EQ(KsefCertificateInfoOf(active).SerialNumberHex, QStringLiteral("0F0F"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: certyfikat %1 0BEE firmy %2 (środowisko PROD) ważny do ")
                                       .arg(KsefCertificatePurposeText(TKsefCertificateType::kctAuthentication))
                                       .arg(Company)));

    // The database itself keeps one active certificate per company, environment and purpose.
    EXPECT_EQ(ViolatedConstraint(Db.Connection(), QStringLiteral("UPDATE ksef_certyfikat SET stan = 2 WHERE id = %1").arg(first)),
              QStringLiteral("uq_ksef_certyfikat_aktywny"));

    // The text is longer than the column takes: 600 letters and two spaces are cut to 512
    // characters.
    Repo.DeactivateCertificate(second, QString(600, QLatin1Char('x')) + QStringLiteral("  "));
    EXPECT_EQ(TextOf(Db.Connection(), QStringLiteral("SELECT stan || '|' || length(komunikat) FROM ksef_certyfikat WHERE id = %1").arg(second)),
              QStringLiteral("3|512"));
    EXPECT_EQ(MessageOf([&] { Repo.ActivateCertificate(9999, QStringLiteral("01"), c1.CertificateDer); }),
              QStringLiteral("Wniosek o certyfikat KSeF 9999 nie istnieje."));
}

TEST_F(KsefSettingsRepositoryTest, ImportedCertificatesReuseTheirSerialOnlyWithinTheCompany)
{
    const TKsefTestKeyPair pair = CertificateWithSerial(QStringLiteral("00C0FFEE"), QStringLiteral("CN=Certyfikat uwierzytelniania"));
    const int enrolled = Repo.SaveEnrollment(Company, kProd, TKsefCertificateType::kctOffline, QStringLiteral("W-9"), QString(), KeyBlob(), QString());
    // Turns the request into a retired certificate with the serial of the file imported next. The
    // number is stored without the leading 00, as C0 is above 80.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE ksef_certyfikat SET numer_seryjny = 'C0FFEE', stan = 3 WHERE id = %1").arg(enrolled));

    const int id = Repo.SaveImportedCertificate(Company, kProd, TKsefCertificateType::kctAuthentication, QStringLiteral("  "),
                                                pair.CertificateDer, KeyBlob(), QStringLiteral("jan"));
    // The import takes over the row with the same serial instead of adding one, even though that
    // row was an offline request and the import is for authentication.
    EXPECT_EQ(id, enrolled);
    TKsefStoredOfflineCertificate active;
    ASSERT_TRUE(Repo.FindActiveCertificate(Company, kProd, TKsefCertificateType::kctAuthentication, active, true));
    EXPECT_EQ(active.Id, enrolled);
    EXPECT_EQ(active.Origin, TKsefCertificateOrigin::kcoImported);
    // The name passed in was blank, so it is taken from the certificate, trimmed and limited to
    // 100 characters.
    EXPECT_EQ(active.Name, KsefCertificateInfoFromDer(pair.CertificateDer).DisplayName.trimmed().left(100));
    EXPECT_FALSE(active.Name.isEmpty());
    EXPECT_EQ(active.CertificateDer, pair.CertificateDer);
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: wczytano z pliku certyfikat %1 C0FFEE firmy Firma testowa (NIP 5260250274, środowisko PROD)")
                                       .arg(KsefCertificatePurposeText(TKsefCertificateType::kctAuthentication))));

    // The certificate stays with the first company, so importing it for a second one must be
    // refused and not move the row.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7251801126"));
    EXPECT_EQ(MessageOf([&] {
                  Repo.SaveImportedCertificate(other, kProd, TKsefCertificateType::kctOffline, QString(), pair.CertificateDer, KeyBlob(), QString());
              }),
              QStringLiteral("Certyfikat KSeF C0FFEE jest już zapisany w programie przy innej firmie."));
    EXPECT_EQ(MessageOf([&] {
                  Repo.SaveImportedCertificate(Company, kProd, TKsefCertificateType::kctOffline, QString(), pair.CertificateDer, QByteArray(), QString());
              }),
              QStringLiteral("Certyfikat KSeF z pliku wymaga certyfikatu i klucza prywatnego."));
    // Neither refused import left a row at the other company.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ksef_certyfikat WHERE id_firma = %1").arg(other)), 0);

    const int fresh = Repo.SaveImportedCertificate(Company, kProd, TKsefCertificateType::kctAuthentication, QString(150, QLatin1Char('n')),
                                                   CertificateWithSerial(QStringLiteral("0D")).CertificateDer, KeyBlob(), QStringLiteral("jan"));
    // A serial not stored before gets a new row, which then takes over as the active certificate.
    EXPECT_NE(fresh, enrolled);
    ASSERT_TRUE(Repo.FindActiveCertificate(Company, kProd, TKsefCertificateType::kctAuthentication, active, false));
    EXPECT_EQ(active.Id, fresh);
    // 150 letters are cut to the 100 that a name may have.
    EXPECT_EQ(active.Name, QString(100, QLatin1Char('n')));
}

TEST_F(KsefSettingsRepositoryTest, ADamagedStoredCertificateIsListedSoThatItCanBeRetired)
{
    const int good = ActiveCertificate(TKsefCertificateType::kctOffline, QStringLiteral("W-1"), QStringLiteral("0A"));
    // Activated second, so this is the active certificate and the first one is already retired.
    const int broken = ActiveCertificate(TKsefCertificateType::kctOffline, QStringLiteral("W-2"), QStringLiteral("0B"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE ksef_certyfikat SET certyfikat = 'ab$$' WHERE id = %1").arg(broken));

    TKsefStoredOfflineCertificate found;
    // Using a certificate needs its contents, so the find stops on the damaged text, while the
    // list below still has to show the row.
    EXPECT_THROW(Repo.FindActiveOfflineCertificate(Company, kProd, found), EKsefCrypto);
    const TKsefStoredOfflineCertificates list = Repo.GetOfflineCertificates(Company, kProd);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Id, broken);
    EXPECT_TRUE(list[0].CertificateDer.isEmpty());
    // The listed row has no certificate bytes; the decoding error takes the place of its message,
    // so the user can see what is wrong with it.
    EXPECT_EQ(list[0].Message, MessageOf([] { KsefBase64Decode(QStringLiteral("ab$$")); }));
    EXPECT_EQ(list[1].Id, good);
    EXPECT_FALSE(list[1].CertificateDer.isEmpty());

    // Retiring needs the id alone, so it works although the certificate text cannot be decoded.
    Repo.DeactivateOfflineCertificate(broken, QStringLiteral("Uszkodzony"));
    EXPECT_EQ(Repo.GetOfflineCertificates(Company, kProd)[0].State, TKsefOfflineCertificateState::kosInactive);

    // A key that cannot be opened stops the find that asks for it, with the way out in the message.
    const int pending = Repo.SaveOfflineEnrollment(Company, kProd, QStringLiteral("W-3"), QString(), KeyBlob(), QStringLiteral("jan"));
    // The new value is valid Base64 but not a sealed key, so the failure comes when the key is
    // opened.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE ksef_certyfikat SET klucz = 'QUJDRA==' WHERE id = %1").arg(pending));
    EXPECT_TRUE(MessageOf([&] { Repo.FindPendingOfflineCertificate(Company, kProd, found); })
                    .startsWith(QStringLiteral("Nie można odczytać klucza certyfikatu KSeF (dane uszkodzone lub zapisane innym programem) - "
                                               "wczytaj certyfikat ponownie albo zamów nowy. ")));
    // A blank column is told apart from a damaged one: there is nothing to open, and the message
    // says that the key is missing.
    EXPECT_EQ(MessageOf([&] { Repo.DecryptCertificateKey(QStringLiteral("  ")); }),
              QStringLiteral("Brak klucza certyfikatu KSeF w bazie - wczytaj certyfikat ponownie albo zamów nowy."));
}
