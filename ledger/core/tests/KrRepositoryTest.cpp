/*
 * Exercises the accounting books repository against real SQLite databases. The schema tests open
 * their own new file, create the tables and read the result back from the database catalogue. The
 * other tests use the fixture's Db, Companies and Repo, and check the rules other code builds on:
 * who may keep books, who ends a transaction, how columns are read, and how checks and handlers
 * are called. The registries of checks and handlers are static, so the test that fills them must
 * also empty them.
 */
#include "KrTestSupport.h"
#include "db/uSessionUser.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QScopeGuard>

namespace {

// A company of the kind that keeps revenue records, without a tax number. The register of
// companies stores it, but RequireBooksCompany must turn it away.
TCompany KrRevenueRecordsCompany()
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckRevenueRecords);
    c.ShortName = QStringLiteral("Jan Nowak");
    c.Name = QStringLiteral("Jan Nowak");
    c.Email = QStringLiteral("jan.nowak@example.com");
    return c;
}

// Adds a board member through the repository's own InsertStatement and ExecuteInsert, so each use
// also tests that pair. It opens no transaction, which lets the transaction tests decide where the
// row belongs. Returns the id of the new row.
qint32 KrInsertPerson(TKrRepository& ARepo, qint32 ACompanyId, const QString& ALastName)
{
    // The column list and the value list must match in order and number. The version is a literal
    // 1 and therefore has no parameter to set.
    auto q = ARepo.NewQuery(ARepo.InsertStatement(QStringLiteral("kr_osoba"), QStringLiteral("id_firma, imie, nazwisko, funkcja, wersja"),
                                                  QStringLiteral(":id_firma, :imie, :nazwisko, :funkcja, 1")));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(*q, QStringLiteral("imie"), QStringLiteral("Anna"));
    SetParamText(*q, QStringLiteral("nazwisko"), ALastName);
    SetParamInt(*q, QStringLiteral("funkcja"), KrPersonRoleToDb(kprBoardMember));
    return ARepo.ExecuteInsert(*q);
}

// A new SQLite file with no table yet.
std::unique_ptr<TDbConnection> KrOpenFreshFile(const TTempDir& ADir)
{
    // The file lies inside ADir, so the directory has to outlive the connection. The tests declare
    // the directory first, and C++ then destroys it last.
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(ADir.FilePath(QStringLiteral("ksiegi.db")));
    // Has to be set before Open, since the file does not exist yet.
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

} // namespace

TEST(KrRepositorySchema, CreateSchemaOnAFreshFileTwice)
{
    TTempDir dir;
    auto fresh = KrOpenFreshFile(dir);
    TDbConnection& c = *fresh;
    TCompanyRepository companies(&c);
    TKrRepository repo(&c, &companies);
    // An empty file has no schema. This is the starting point that gives the later EXPECT_TRUE its
    // meaning.
    EXPECT_FALSE(repo.SchemaExists());
    repo.CreateSchema();
    // The second call runs on tables that already exist. It must neither fail nor record the
    // migration steps again.
    repo.CreateSchema();
    EXPECT_TRUE(repo.SchemaExists());
    EXPECT_FALSE(repo.IsSqlServer());

    TDbQuery v(c, QStringLiteral("SELECT modul, wersja FROM wersja_bazy WHERE modul LIKE 'Verbil%' ORDER BY wersja"));
    v.Open();
    // Expects one row for each step from 1 to 3. Had the second CreateSchema written the steps
    // again, the sorted versions would run 1, 1, 2 and the comparison would fail in the second
    // round. A new migration step requires a higher limit here.
    for (int step = 1; step <= 3; ++step) {
        ASSERT_FALSE(v.Eof());
        EXPECT_EQ(v.Fields(0).AsString(), QStringLiteral("VerbilRachunkowe"));
        EXPECT_EQ(v.Fields(1).AsInteger(), step);
        v.Next();
    }
    EXPECT_TRUE(v.Eof());

    QStringList names;
    QString schema;
    // SQLite keeps the text of its CREATE statements in sqlite_master. Collecting names and texts
    // lets the test check indexes and constraints without provoking each of them.
    TDbQuery s(c, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name LIKE '%kr%' ORDER BY name"));
    for (s.Open(); !s.Eof(); s.Next()) {
        names << s.Fields(0).AsString();
        schema += s.Fields(1).AsString() + u'\n';
    }
    for (const char* n : {"kr_firma", "kr_osoba", "kr_rok", "kr_okres", "kr_konto", "ix_kr_osoba_firma", "ix_kr_konto_obiekt"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    // The parent look-ups go through the index of dictionary accounts, which starts with the parent.
    EXPECT_FALSE(names.contains(QStringLiteral("ix_kr_konto_nadrzedne")));
    // These are compared as plain text, so even a changed space or column order in a CREATE
    // statement fails the test. The two longest entries fix the full column list of a period and
    // the closing columns of a company's data, up to the point where the constraints begin.
    for (const char* constraint :
         {"CONSTRAINT fk_kr_firma_firma FOREIGN KEY (id_firma) REFERENCES firma (id)", "CONSTRAINT uq_kr_firma_firma UNIQUE (id_firma)",
          "CONSTRAINT ck_kr_firma_kapital CHECK (kapital_zakladowy >= 0)",
          "CONSTRAINT ck_kr_osoba_funkcja CHECK (funkcja BETWEEN 1 AND 20)",
          "CONSTRAINT ck_kr_rok_daty CHECK (data_do > data_od)", "CONSTRAINT uq_kr_rok_data_od UNIQUE (id_firma, data_od)",
          "CONSTRAINT fk_kr_rok_poprzedni FOREIGN KEY (id_kr_rok_poprzedni) REFERENCES kr_rok (id)",
          "CONSTRAINT uq_kr_okres_numer UNIQUE (id_kr_rok, numer)", "CONSTRAINT ck_kr_okres_numer CHECK (numer BETWEEN 0 AND 99)",
          "CONSTRAINT uq_kr_konto_numer UNIQUE (id_kr_rok, numer)",
          "CONSTRAINT fk_kr_konto_nadrzedne FOREIGN KEY (id_kr_konto_nadrzedne) REFERENCES kr_konto (id)",
          "CONSTRAINT ck_kr_konto_aktywne CHECK (aktywne IN (0, 1))",
          "CREATE TABLE kr_okres (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, id_kr_rok INTEGER NOT NULL, numer SMALLINT NOT NULL, "
          "data_od TIMESTAMP NOT NULL, data_do TIMESTAMP NOT NULL, zamkniety SMALLINT DEFAULT 0 NOT NULL, zamknal VARCHAR(100), "
          "data_zamkniecia TIMESTAMP, CONSTRAINT",
          "kapital_zakladowy DECIMAL(18,2) DEFAULT 0 NOT NULL, utworzyl VARCHAR(100), data_utworzenia TIMESTAMP, zmienil VARCHAR(100), "
          "data_modyfikacji TIMESTAMP, wersja INTEGER DEFAULT 0 NOT NULL, CONSTRAINT"})
        EXPECT_TRUE(schema.contains(QString::fromLatin1(constraint))) << constraint;

    // Defaults of a year: open, small unit.
    TCompany firm;
    InitCompany(firm, TCompanyKind::ckBusiness);
    firm.ShortName = QStringLiteral("Alfa");
    firm.Name = QStringLiteral("Alfa sp. z o.o.");
    firm.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(firm);
    }
    // Names just the three columns without which a year makes no sense. The values read back below
    // can then come only from the DEFAULT clauses of the table.
    TDbQuery ins(c, QStringLiteral("INSERT INTO kr_rok (id_firma, data_od, data_do) VALUES (:f, :od, :do)"));
    SetParamInt(ins, QStringLiteral("f"), firm.Id);
    SetParamDate(ins, QStringLiteral("od"), EncodeDate(2025, 1, 1));
    SetParamDate(ins, QStringLiteral("do"), EncodeDate(2025, 12, 31));
    ins.ExecSQL();
    TDbQuery y(c, QStringLiteral("SELECT stan, typ_jednostki, wersja, w_tysiacach FROM kr_rok"));
    y.Open();
    // The state is checked both as an enum value and as the raw number 1. If the mapping and the
    // column default drifted apart, one of the two lines would show it.
    EXPECT_EQ(KrYearStateFromDb(TDbRow(y).Int("stan")), kysOpen);
    EXPECT_EQ(TDbRow(y).Int("stan"), 1);
    EXPECT_EQ(TDbRow(y).Int("typ_jednostki"), 2);
    EXPECT_EQ(TDbRow(y).Int("wersja"), 0);
    EXPECT_EQ(TDbRow(y).Int("w_tysiacach"), 0);
    // The named checks hold: a year ending before it starts is refused.
    TDbQuery bad(c, QStringLiteral("INSERT INTO kr_rok (id_firma, data_od, data_do) VALUES (:f, :od, :do)"));
    SetParamInt(bad, QStringLiteral("f"), firm.Id);
    // The start differs from that of the first year, so the unique constraint on company and start
    // date is not involved. What refuses the row is the check data_do > data_od, as the year would
    // end one day before it starts.
    SetParamDate(bad, QStringLiteral("od"), EncodeDate(2027, 1, 1));
    SetParamDate(bad, QStringLiteral("do"), EncodeDate(2026, 12, 31));
    EXPECT_ANY_THROW(bad.ExecSQL());
}

// The constructor checks both pointers and has a separate message for each, so a wrong set-up is
// reported at once and not at the first query. The objects are temporaries that exist just for the
// check.
TEST(KrRepositorySchema, ConstructionNeedsConnectionAndCompanies)
{
    TTempDir dir;
    auto fresh = KrOpenFreshFile(dir);
    TDbConnection& c = *fresh;
    TCompanyRepository companies(&c);
    EXPECT_EQ(MessageOf([&] { TKrRepository(nullptr, &companies); }), QString::fromUtf8("Repozytorium ksiąg wymaga połączenia z bazą."));
    EXPECT_EQ(MessageOf([&] { TKrRepository(&c, nullptr); }), QString::fromUtf8("Repozytorium ksiąg wymaga repozytorium firm."));
    EXPECT_THROW(TKrRepository(nullptr, &companies), EArgumentNilException);
}

// Three cases: a business passes, a registered company of another kind is refused with a reason,
// and an id missing from the register gets a message that names it. The last one is an EKrError,
// so callers can treat it like the other errors of the books.
TEST_F(KrDatabaseTest, RequireBooksCompanyNeedsABusinessOfTheRegister)
{
    const int business = Db.AddCompany();
    TCompany revenue = KrRevenueRecordsCompany();
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        Companies.Save(revenue);
    }
    EXPECT_NO_THROW(Repo.RequireBooksCompany(business));
    EXPECT_EQ(MessageOf([&] { Repo.RequireBooksCompany(revenue.Id); }),
              QString::fromUtf8("Księgi rachunkowe można prowadzić tylko dla firmy z NIP-em."));
    EXPECT_EQ(MessageOf([&] { Repo.RequireBooksCompany(999); }), QStringLiteral("Nie znaleziono firmy (id 999)."));
    EXPECT_THROW(Repo.RequireBooksCompany(999), EKrError);
}

TEST_F(KrDatabaseTest, InTransactionJoinsAnOpenTransaction)
{
    const int company = Db.AddCompany();
    TDbConnection& c = Db.Connection();
    // From here on the test owns the transaction. InTransaction has to notice this and leave both
    // commit and rollback to the owner.
    c.StartTransaction();
    KrInsertPerson(Repo, company, QStringLiteral("Zewnętrzna"));
    // The exception must pass through InTransaction unchanged, because it is the owner's signal to
    // decide what happens next.
    EXPECT_EQ(MessageOf([&] {
                  Repo.InTransaction([&] {
                      KrInsertPerson(Repo, company, QStringLiteral("Wewnętrzna"));
                      throw EKrError(QStringLiteral("przerwano"));
                  });
              }),
              QStringLiteral("przerwano"));
    // The owner still holds its transaction and both rows.
    EXPECT_TRUE(c.InTransaction());
    // The inner row is still there although its action failed: a joined action undoes nothing
    // itself. An owner that catches such an error and commits would keep the half-done work.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_osoba")), 2);
    // Success does not commit either. The third row disappears with the other two in the rollback
    // below, which leaves a count of 0.
    Repo.InTransaction([&] { KrInsertPerson(Repo, company, QStringLiteral("Trzecia")); });
    EXPECT_TRUE(c.InTransaction());
    c.Rollback();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_osoba")), 0);

    // Its own transaction: committed when the action succeeds, rolled back when it raises.
    Repo.InTransaction([&] { KrInsertPerson(Repo, company, QStringLiteral("Zapisana")); });
    EXPECT_FALSE(c.InTransaction());
    // Throws a standard exception and not one of the program's own, to show that the rollback does
    // not depend on the exception type. The row saved just before was committed separately, so the
    // final count is 1.
    EXPECT_THROW(Repo.InTransaction([&] {
                     KrInsertPerson(Repo, company, QStringLiteral("Cofnięta"));
                     throw std::runtime_error("not a program exception");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_osoba")), 1);
}

TEST_F(KrDatabaseTest, ExecuteInsertReturnsTheNewRowsId)
{
    const int company = Db.AddCompany();
    // InsertStatement just builds text, so the table t need not exist. This is the plain form
    // expected on SQLite.
    EXPECT_EQ(Repo.InsertStatement(QStringLiteral("t"), QStringLiteral("a, wersja"), QStringLiteral(":a, 1")),
              QStringLiteral("INSERT INTO t (a, wersja) VALUES (:a, 1)"));
    const qint32 first = KrInsertPerson(Repo, company, QStringLiteral("Pierwsza"));
    const qint32 second = KrInsertPerson(Repo, company, QStringLiteral("Druga"));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // Reads back by the returned id. Growing ids alone would not prove that the second one belongs
    // to the second row.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT nazwisko, wersja FROM kr_osoba WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), second);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Druga"));
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
}

TEST_F(KrDatabaseTest, FieldReaders)
{
    // A precondition for the whole test: the program's own format uses a decimal comma, while the
    // database returns a point. If the settings used a point, the test would pass even with a
    // reader that depends on them.
    ASSERT_EQ(DefaultFormatSettings().DecimalSeparator, u',');
    // One row holds every kind of value the readers meet: text with a number, text with spaces
    // around it, NULL, a real, an integer and a date stored as text.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT CAST('1234.56' AS TEXT) AS t, CAST(' -0.5 ' AS TEXT) AS n, NULL AS z, "
                                               "12.345 AS r, 7 AS i, '2025-03-04 10:20:30.000' AS d"));
    q.Open();
    EXPECT_EQ(KrFieldAsCurrency(q, QStringLiteral("t")), Currency::FromString(QStringLiteral("1234.56")));
    EXPECT_EQ(KrFieldAsCurrency(q, QStringLiteral("n")), Currency::FromString(QStringLiteral("-0.5")));
    // NULL reads as zero, for amounts as well as for the integer and the date below. A caller that
    // must tell NULL from 0 cannot do it with these readers.
    EXPECT_EQ(KrFieldAsCurrency(q, QStringLiteral("z")), Currency());
    EXPECT_EQ(KrFieldAsCurrency(q, QStringLiteral("r")), Currency::FromString(QStringLiteral("12.345")));
    EXPECT_EQ(TDbRow(q).Int("i"), 7);
    EXPECT_EQ(TDbRow(q).Int("z"), 0);
    EXPECT_EQ(TDbRow(q).DateTime("z"), 0);
    EXPECT_EQ(TDbRow(q).DateTime("d"), EncodeDateTime(2025, 3, 4, 10, 20, 30, 0));
    // A wrong column name raises an error, it does not pass for an empty value.
    EXPECT_ANY_THROW(TDbRow(q).Int("brak"));
    EXPECT_EQ(KrBoolToInt(true), 1);
    EXPECT_EQ(KrBoolToInt(false), 0);
    TDbQuery comma(Db.Connection(), QStringLiteral("SELECT CAST('1234,56' AS TEXT) AS t"));
    comma.Open();
    // Text with a comma is refused although the program's settings would accept it. Reading it
    // leniently would make the result depend on the settings of the computer.
    EXPECT_THROW(KrFieldAsCurrency(comma, QStringLiteral("t")), EConvertError);
}

TEST_F(KrDatabaseTest, TextThatIsNoNumberRollsTheActionBack)
{
    const int company = Db.AddCompany();
    EXPECT_THROW(Repo.InTransaction([&] {
                     // SQLite accepts this row. The column prefers numbers but keeps text it
                     // cannot convert, and the check kapital_zakladowy >= 0 holds because SQLite
                     // orders text after numbers. The error therefore appears only when the amount
                     // is read.
                     TDbQuery ins(Db.Connection(), QStringLiteral("INSERT INTO kr_firma (id_firma, kapital_zakladowy, wersja) "
                                                                  "VALUES (:f, 'dużo', 1)"));
                     SetParamInt(ins, QStringLiteral("f"), company);
                     ins.ExecSQL();
                     TDbQuery q(Db.Connection(), QStringLiteral("SELECT kapital_zakladowy FROM kr_firma"));
                     q.Open();
                     KrFieldAsCurrency(q, QStringLiteral("kapital_zakladowy"));
                 }),
                 EConvertError);
    // The INSERT itself had succeeded, so the count of 0 proves that the failed read rolled back
    // the whole action.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_firma")), 0);
}

TEST_F(KrDatabaseTest, ClockStampsWhenSet)
{
    const TDateTime before = Now();
    // Allows one second of difference, 1/86400 of a day, for a clock that drops fractions of a
    // second.
    EXPECT_GE(Repo.CurrentTime(), before - 1.0 / 86400);
    // A clock set here replaces the system time for this repository, which gives tests fixed time
    // stamps.
    Repo.SetClock([] { return EncodeDateTime(2025, 1, 2, 3, 4, 5, 0); });
    EXPECT_EQ(Repo.CurrentTime(), EncodeDateTime(2025, 1, 2, 3, 4, 5, 0));
}

TEST_F(KrDatabaseTest, RegistriesReplaceByNameInAnyCaseAndConsultInOrder)
{
    // Registered functions outlive the test and capture its local variables by reference, so they
    // have to be removed however the test ends. Names that are no longer registered do no harm
    // here.
    const auto cleanup = qScopeGuard([] {
        for (const char* n : {"Alfa", "Beta", "Gamma"}) {
            TKrRepository::UnregisterAccountUsageCheck(QString::fromLatin1(n));
            TKrRepository::UnregisterYearUsageCheck(QString::fromLatin1(n));
            TKrRepository::UnregisterYearHandler(QString::fromLatin1(n));
        }
    });
    QStringList called;
    TKrRepository::RegisterAccountUsageCheck(QStringLiteral("Alfa"), [&](TDbConnection&, qint32) {
        called << QStringLiteral("alfa-1");
        return QString();
    });
    TKrRepository::RegisterAccountUsageCheck(QStringLiteral("Beta"), [&](TDbConnection&, qint32 AId) {
        called << QStringLiteral("beta");
        return AId == 5 ? QStringLiteral("ma zapisy w dokumentach księgowych") : QString();
    });
    // The same name in other letters replaces the first entry instead of adding a second. The new
    // entry goes to the end, so the order becomes Beta, ALFA and not ALFA, Beta.
    TKrRepository::RegisterAccountUsageCheck(QStringLiteral("ALFA"), [&](TDbConnection&, qint32) {
        called << QStringLiteral("alfa-2");
        return QStringLiteral("jest używane");
    });
    const auto checks = TKrRepository::AccountUsageChecks();
    ASSERT_EQ(checks.size(), 2);
    EXPECT_EQ(checks.at(0).Name, QStringLiteral("Beta"));
    EXPECT_EQ(checks.at(1).Name, QStringLiteral("ALFA"));
    // The first non-empty answer ends the search. Beta answers for account 5 and ALFA is not
    // asked, which is why the list of calls holds just one entry.
    EXPECT_EQ(Repo.UsageOf(checks, 5), QString::fromUtf8("ma zapisy w dokumentach księgowych"));
    EXPECT_EQ(called, QStringList({QStringLiteral("beta")}));
    // For account 6 Beta returns an empty text, meaning no objection, and the question passes on
    // to ALFA.
    EXPECT_EQ(Repo.UsageOf(checks, 6), QString::fromUtf8("jest używane"));
    TKrRepository::UnregisterAccountUsageCheck(QStringLiteral("alfa"));
    // Removing an unknown name is allowed and changes nothing, so Beta remains and has no
    // objection to account 6.
    TKrRepository::UnregisterAccountUsageCheck(QStringLiteral("nieznana"));
    EXPECT_TRUE(Repo.UsageOf(TKrRepository::AccountUsageChecks(), 6).isEmpty());
    // A usage check without a function is an error and leaves nothing registered. Year handlers
    // differ: there, an empty function removes the entry.
    EXPECT_THROW(TKrRepository::RegisterYearUsageCheck(QStringLiteral("Gamma"), nullptr), EArgumentNilException);
    EXPECT_TRUE(TKrRepository::YearUsageChecks().isEmpty());

    QStringList events;
    // Builds a handler that records its call. The name is captured by value because the handler is
    // used after this lambda has returned; the list is captured by reference, so that the test
    // sees the entries.
    auto handler = [&](const QString& AName) {
        return [&, AName](TKrRepository&, TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser) {
            // Recorded before the exception below, so a handler that raises still leaves its
            // trace. The event is written as its number, 0 for kyeCreated and 1 for kyeDeleted.
            events << Format(QStringLiteral("%s:%d:%s:%s"), AName, static_cast<int>(AEvent), AYear.Name, AUser);
            if (AName == QStringLiteral("Beta"))
                throw EKrError(QStringLiteral("plan niedostępny"));
        };
    };
    TKrRepository::RegisterYearHandler(QStringLiteral("Alfa"), handler(QStringLiteral("Alfa")));
    TKrRepository::RegisterYearHandler(QStringLiteral("Gamma"), handler(QStringLiteral("Gamma")));
    TKrYear year;
    year.Name = QStringLiteral("2025");
    Repo.NotifyYearHandlers(kyeCreated, year, QStringLiteral("anna"));
    EXPECT_EQ(events, QStringList({QStringLiteral("Alfa:0:2025:anna"), QStringLiteral("Gamma:0:2025:anna")}));
    // No handler only removes the name; a raising handler stops the rest.
    TKrRepository::RegisterYearHandler(QStringLiteral("gamma"), nullptr);
    TKrRepository::RegisterYearHandler(QStringLiteral("Beta"), handler(QStringLiteral("Beta")));
    // Gamma was removed and is registered again after Beta, so the order is now Alfa, Beta, Gamma.
    // This puts the raising handler in the middle.
    TKrRepository::RegisterYearHandler(QStringLiteral("Gamma"), handler(QStringLiteral("Gamma")));
    events.clear();
    // The exception from Beta reaches the caller of NotifyYearHandlers. Alfa has already run and
    // Gamma does not run, so a handler that raises can stop the operation but cannot undo what
    // earlier handlers did.
    EXPECT_EQ(MessageOf([&] { Repo.NotifyYearHandlers(kyeDeleted, year, QStringLiteral("jan")); }), QStringLiteral("plan niedostępny"));
    EXPECT_EQ(events, QStringList({QStringLiteral("Alfa:1:2025:jan"), QStringLiteral("Beta:1:2025:jan")}));
}
