/*
 * Builds and upgrades the user tables through numbered migration steps: accounts, rights, roles,
 * companies, sign-in tokens, two-step sign-in and settings. RegisterUserMigrations hands the steps
 * to the global migrator, and the procedures it names run later against a connection, each issuing
 * its own SQL. Column types come from the connection's engine, so the same step text serves
 * several engines. Later steps alter or reference tables made by earlier ones, so the numbers fix
 * the order. A fresh database passes through the same steps as an old one, which is why a column
 * added later must not also be put into an earlier CREATE TABLE.
 */
#include "users/uUserSchema.h"

#include "db/uSealedSecrets.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QStringList>

namespace {

// Column type texts of the connection's engine.
struct TUserSchemaTypes {
    // Looks up the fixed type texts once per step and takes them from c, not from FConnection,
    // which is declared last and so is bound after them. The object keeps only a reference, so it
    // must not outlive the connection; the steps hold it as a local.
    explicit TUserSchemaTypes(TDbConnection& c)
        : Integer(DbIntegerType(c)), Small(DbSmallIntType(c)), Text(DbTextType(c)), DateTime(DbDateTimeType(c)),
          Identity(DbIdentityKeyType(c, false)), FConnection(c)
    {
    }
    // Asked of the engine at each call because the text depends on the length.
    QString VarChar(int n) const { return DbVarCharType(FConnection, n); }

    // Identity is a whole key definition: the tables write "id %1" with it and add no PRIMARY KEY
    // of their own, whereas a plain Integer id needs NOT NULL PRIMARY KEY spelled out beside it.
    QString Integer, Small, Text, DateTime, Identity;

private:
    TDbConnection& FConnection;
};

// Columns and table constraints share one list, joined in the given order, so constraints belong
// after the columns they name.
QString UserSchemaTable(const QString& AName, const QStringList& AColumnsAndConstraints)
{
    // Both values go into a single arg call, which replaces %1 and %2 together; a percent sign
    // inside the column texts is therefore not taken for a placeholder.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(AName, AColumnsAndConstraints.join(QStringLiteral(", ")));
}

// Right flags common to the user and role rights tables, so both keep the same columns. With Small
// as SMALLINT the first entry reads "podglad SMALLINT DEFAULT 0 NOT NULL": a right that is not
// mentioned in an insert is denied.
QStringList UserSchemaRightColumns(const TUserSchemaTypes& t, bool AWithSendReceive)
{
    QStringList cols;
    for (const char* name : {"podglad", "dodawanie", "edycja", "kasowanie", "wydruk"})
        cols << QStringLiteral("%1 %2 DEFAULT 0 NOT NULL").arg(QLatin1String(name), t.Small);
    // Steps 1 and 3 pass false because step 6 adds these two columns by ALTER TABLE. With true
    // there, step 6 would fail on a new database over columns that already exist.
    if (AWithSendReceive)
        for (const char* name : {"wysylanie", "pobieranie"})
            cols << QStringLiteral("%1 SMALLINT DEFAULT 0 NOT NULL").arg(QLatin1String(name));
    return cols;
}

// Step numbers are the upgrade history of existing databases: append new ones at the end and do
// not renumber or reorder. Step 3 needs the user table of step 1, step 5 the roles of step 3, step
// 9 the column of step 2, and step 10 the code table of step 7.
void UserSchemaRegisterSteps()
{
    TDbMigrator& m = TDbMigrator::Global();
    const QString mod = UserMigrationModule;
    m.AddProc(mod, 1, QStringLiteral("Tabele użytkowników i uprawnień"), CreateUserTablesV1);
    // The default is required, as a NOT NULL column added to a table with rows needs a value for
    // them; existing users get 100.
    m.AddCommon(mod, 2, QStringLiteral("Skala okien użytkownika"),
                {QStringLiteral("ALTER TABLE uzytkownik ADD skala_okien SMALLINT DEFAULT 100 NOT NULL")});
    m.AddProc(mod, 3, QStringLiteral("Role użytkowników (nazwane zestawy uprawnień)"), CreateRoleTablesV3);
    m.AddProc(mod, 4, QStringLiteral("Zapamiętane logowanie na komputerze"), CreateRememberTableV4);
    m.AddProc(mod, 5, QStringLiteral("Firmy użytkownika i role w firmie"), CreateCompanyTablesV5);
    // The columns must exist before the updates fill them. Existing rows that allow adding or
    // editing also receive sending and receiving: dodawanie = 0 with edycja = 1 becomes 1, 1,
    // while a row with only podglad = 1 stays at 0, 0.
    m.AddCommon(mod, 6, QStringLiteral("Uprawnienia: wysyłka i pobieranie"),
                {QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
                 QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
                 QStringLiteral("ALTER TABLE rola_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
                 QStringLiteral("ALTER TABLE rola_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
                 QStringLiteral("UPDATE uzytkownik_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1"),
                 QStringLiteral("UPDATE rola_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1")});
    m.AddProc(mod, 7, QStringLiteral("Logowanie dwuetapowe (kod z aplikacji)"), CreateTwoFactorTablesV7);
    m.AddProc(mod, 8, QStringLiteral("Ustawienia użytkownika (przypięte okna, zakładka)"), CreateUserSettingsTableV8);
    // Registered as a rebuild, unlike the other steps, because it replaces whole tables that other
    // tables reference.
    m.AddRebuildProc(mod, 9, QStringLiteral("Identyfikatory użytkowników i ról nadawane przez bazę"), UserIdentityKeysV9);
    m.AddProc(mod, 10, QStringLiteral("Solone skróty kodów zapasowych"), WidenRecoveryCodeHashV10);
}

} // namespace

// May be called repeatedly: the static flag lets only the first call register, so the global
// migrator does not receive the same step numbers twice.
void RegisterUserMigrations()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Names the table, its key column and the column with the sealed value. Both secret columns
    // come from CreateTwoFactorTablesV7, and a rename there has to be repeated here.
    RegisterSealedSecretColumn({QStringLiteral("uzytkownik_totp"), QStringLiteral("id_uzytkownik"), QStringLiteral("sekret")});
    RegisterSealedSecretColumn({QStringLiteral("uzytkownik_totp"), QStringLiteral("id_uzytkownik"), QStringLiteral("sekret_nowy")});
    UserSchemaRegisterSteps();
}

// Creates each table only when it is absent, so a database that already has them passes this step
// with its tables unchanged. The user id is a plain integer here and becomes an identity only in
// step 9.
void CreateUserTablesV1(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    if (!TableExists(c, QStringLiteral("uzytkownik")))
        c.ExecSQL(UserSchemaTable(
            QStringLiteral("uzytkownik"),
            {QStringLiteral("id %1 NOT NULL PRIMARY KEY").arg(t.Integer),
             QStringLiteral("login %1 NOT NULL").arg(t.VarChar(50)),
             QStringLiteral("imie_nazwisko %1").arg(t.VarChar(100)),
             QStringLiteral("email %1").arg(t.VarChar(100)),
             QStringLiteral("skrot_hasla %1 NOT NULL").arg(t.VarChar(128)),
             QStringLiteral("administrator %1 DEFAULT 0 NOT NULL").arg(t.Small),
             QStringLiteral("aktywny %1 DEFAULT 1 NOT NULL").arg(t.Small),
             QStringLiteral("wymagana_zmiana_hasla %1 DEFAULT 0 NOT NULL").arg(t.Small),
             QStringLiteral("uwagi %1").arg(t.VarChar(1000)),
             QStringLiteral("data_utworzenia %1").arg(t.DateTime),
             QStringLiteral("data_modyfikacji %1").arg(t.DateTime),
             QStringLiteral("data_ostatniego_logowania %1").arg(t.DateTime),
             QStringLiteral("CONSTRAINT uq_uzytkownik_login UNIQUE (login)")}));
    // Comes after the user table, which its foreign key references. The unique pair allows one row
    // of rights per user and function, and deleting a user removes his rows.
    if (!TableExists(c, QStringLiteral("uzytkownik_uprawnienie")))
        c.ExecSQL(UserSchemaTable(
            QStringLiteral("uzytkownik_uprawnienie"),
            QStringList{QStringLiteral("id %1").arg(t.Identity),
                        QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
                        QStringLiteral("kod_funkcji %1 NOT NULL").arg(t.VarChar(50))}
                + UserSchemaRightColumns(t, false)
                + QStringList{QStringLiteral("CONSTRAINT uq_uzytkownik_uprawnienie UNIQUE (id_uzytkownik, kod_funkcji)"),
                              QStringLiteral("CONSTRAINT fk_uzytkownik_uprawnienie_uzytkownik FOREIGN KEY (id_uzytkownik) "
                                             "REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
}

// Creates roles, their rights and the links to users, parents first because of the foreign keys.
// Unlike step 1 it does not check for existing tables, so it fails if one is already there.
void CreateRoleTablesV3(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    c.ExecSQL(UserSchemaTable(QStringLiteral("rola"),
                              {QStringLiteral("id %1 NOT NULL PRIMARY KEY").arg(t.Integer),
                               QStringLiteral("nazwa %1 NOT NULL").arg(t.VarChar(100)),
                               QStringLiteral("opis %1").arg(t.VarChar(500)),
                               QStringLiteral("aktywny %1 DEFAULT 1 NOT NULL").arg(t.Small),
                               QStringLiteral("data_utworzenia %1").arg(t.DateTime),
                               QStringLiteral("data_modyfikacji %1").arg(t.DateTime),
                               QStringLiteral("CONSTRAINT uq_rola_nazwa UNIQUE (nazwa)")}));
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("rola_uprawnienie"),
        QStringList{QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_rola %1 NOT NULL").arg(t.Integer),
                    QStringLiteral("kod_funkcji %1 NOT NULL").arg(t.VarChar(50))}
            + UserSchemaRightColumns(t, false)
            + QStringList{QStringLiteral("CONSTRAINT uq_rola_uprawnienie UNIQUE (id_rola, kod_funkcji)"),
                          QStringLiteral("CONSTRAINT fk_rola_uprawnienie_rola FOREIGN KEY (id_rola) REFERENCES rola (id) "
                                         "ON DELETE CASCADE")}));
    // Only the user side cascades. Deleting a user drops his links, but a role that is still
    // assigned is held by its foreign key until the links are removed.
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_rola"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("id_rola %1 NOT NULL").arg(t.Integer),
         QStringLiteral("CONSTRAINT uq_uzytkownik_rola UNIQUE (id_uzytkownik, id_rola)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_rola_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_rola_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
    // The unique constraint starts with id_uzytkownik and does not help a search by role alone;
    // this index serves that search and the foreign key check when a role is deleted.
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_rola ON uzytkownik_rola (id_rola)"));
}

// One row per remembered sign-in, so a user may have several. The unique selektor finds the row,
// and skrot_klucza has room for exactly the 64 digits that TokenDigest returns. An expiry is
// mandatory, while the time of last use may be empty.
void CreateRememberTableV4(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_zapamietanie"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("selektor %1 NOT NULL").arg(t.VarChar(32)),
         QStringLiteral("skrot_klucza %1 NOT NULL").arg(t.VarChar(64)),
         QStringLiteral("stanowisko %1").arg(t.VarChar(100)), QStringLiteral("utworzono %1").arg(t.DateTime),
         QStringLiteral("wazny_do %1 NOT NULL").arg(t.DateTime), QStringLiteral("ostatnie_uzycie %1").arg(t.DateTime),
         QStringLiteral("CONSTRAINT uq_uzytkownik_zapamietanie UNIQUE (selektor)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_zapamietanie_uzytkownik FOREIGN KEY (id_uzytkownik) "
                        "REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_zapamietanie_uzytk ON uzytkownik_zapamietanie (id_uzytkownik)"));
}

// Links users to companies and gives them roles within a company. id_firma has no foreign key, so
// the database neither checks that the company exists nor clears these rows when it goes.
void CreateCompanyTablesV5(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_firma"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("id_firma %1 NOT NULL").arg(t.Integer),
         QStringLiteral("CONSTRAINT uq_uzytkownik_firma UNIQUE (id_uzytkownik, id_firma)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_firma_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE")}));
    // All three columns form the unique key, so a role can be held in several companies: user 5
    // with role 2 may have rows for companies 1 and 3, but not two for company 1. As in
    // uzytkownik_rola, the role side does not cascade.
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_rola_firma"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("id_rola %1 NOT NULL").arg(t.Integer), QStringLiteral("id_firma %1 NOT NULL").arg(t.Integer),
         QStringLiteral("CONSTRAINT uq_uzytkownik_rola_firma UNIQUE (id_uzytkownik, id_rola, id_firma)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_firma_rola ON uzytkownik_rola_firma (id_rola)"));
}

// Creates the state of two-step sign-in, at most one row per user, with the recovery codes and the
// trusted stations in child tables of the user. Deleting the user clears all three.
void CreateTwoFactorTablesV7(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_totp"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("sekret %1").arg(t.Text), QStringLiteral("sekret_nowy %1").arg(t.Text),
         QStringLiteral("wlaczone %1 DEFAULT 0 NOT NULL").arg(t.Small),
         QStringLiteral("wymagane %1 DEFAULT 0 NOT NULL").arg(t.Small),
         QStringLiteral("ostatni_krok %1 DEFAULT 0 NOT NULL").arg(t.Integer),
         QStringLiteral("bledy %1 DEFAULT 0 NOT NULL").arg(t.Small), QStringLiteral("blokada_do %1").arg(t.DateTime),
         QStringLiteral("data_wlaczenia %1").arg(t.DateTime), QStringLiteral("data_modyfikacji %1").arg(t.DateTime),
         QStringLiteral("CONSTRAINT uq_uzytkownik_totp UNIQUE (id_uzytkownik)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_totp_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE")}));
    // A user has many codes, so id_uzytkownik is indexed but not unique. The 64 characters given
    // to the hash are widened by step 10; leave the length here as it is, since that step runs on
    // new databases too.
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_totp_kod"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("skrot_kodu %1 NOT NULL").arg(t.VarChar(64)), QStringLiteral("uzyty %1").arg(t.DateTime),
         QStringLiteral("CONSTRAINT fk_uzytkownik_totp_kod_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE")}));
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_totp_kod_uzytk ON uzytkownik_totp_kod (id_uzytkownik)"));
    // Uses the same selector and digest pair as uzytkownik_zapamietanie, but in a table of its
    // own, so the two kinds of token can be revoked separately.
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_totp_zaufane"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("selektor %1 NOT NULL").arg(t.VarChar(32)),
         QStringLiteral("skrot_klucza %1 NOT NULL").arg(t.VarChar(64)),
         QStringLiteral("stanowisko %1").arg(t.VarChar(100)), QStringLiteral("utworzono %1").arg(t.DateTime),
         QStringLiteral("wazny_do %1 NOT NULL").arg(t.DateTime),
         QStringLiteral("CONSTRAINT fk_uzytkownik_totp_zauf_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE"),
         QStringLiteral("CONSTRAINT uq_uzytkownik_totp_zaufane UNIQUE (selektor)")}));
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_totp_zauf_uzytk ON uzytkownik_totp_zaufane (id_uzytkownik)"));
}

// Key and value store with one value per user and key. The key has a bounded length because it is
// part of a unique constraint, which SQL Server does not allow on unlimited text; the value has no
// such need.
void CreateUserSettingsTableV8(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    c.ExecSQL(UserSchemaTable(
        QStringLiteral("uzytkownik_ustawienie"),
        {QStringLiteral("id %1").arg(t.Identity), QStringLiteral("id_uzytkownik %1 NOT NULL").arg(t.Integer),
         QStringLiteral("klucz %1 NOT NULL").arg(t.VarChar(200)), QStringLiteral("wartosc %1").arg(t.Text),
         QStringLiteral("data_modyfikacji %1").arg(t.DateTime),
         QStringLiteral("CONSTRAINT uq_uzytkownik_ustawienie UNIQUE (id_uzytkownik, klucz)"),
         QStringLiteral("CONSTRAINT fk_uzytkownik_ustawienie_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) "
                        "ON DELETE CASCADE")}));
}

namespace {

// Gives ATable an identity key, keeping its rows and ids. AColumns are the other columns' definitions.
void UserSchemaMoveToIdentity(TDbConnection& c, const QString& ATable, const QString& AColumns, const QString& ACopy,
                              const QString& AUnique)
{
    // The new id definition leads; AColumns must therefore leave id out, and so must ACopy, to
    // which both branches below add it.
    const QString defs = QStringLiteral("id ") + DbIdentityKeyType(c, false) + QStringLiteral(", ") + AColumns;
    // The unique constraint can go straight into the definition here, while the SQL Server branch
    // has to add it at the end.
    if (IsSQLite(c)) {
        RebuildSQLiteTable(c, ATable, defs + QStringLiteral(", ") + AUnique, QStringLiteral("id, ") + ACopy);
        return;
    }
    // An engine that is neither of the two keeps its plain integer id, so the value must still be
    // supplied by the inserting code.
    if (!IsSqlServer(c))
        return;
    // SQL Server cannot turn a column into an identity: the table is swapped and the keys that point at it
    // are dropped and created again.
    struct TRef {
        QString Name, Child, ChildColumn, Cascade;
    };
    // Filled completely before anything is dropped, since dropping a constraint also removes it
    // from the catalogue being read.
    QList<TRef> refs;
    {
        // Reads the keys from the server's catalogue instead of a fixed list, so tables of other
        // modules that point at this one are covered too. Each key is taken as one column
        // referencing id. The enclosing block ends the query before the ALTER statements start.
        TDbQuery q(c, QStringLiteral("SELECT fk.name, OBJECT_NAME(fk.parent_object_id), COL_NAME(fkc.parent_object_id, fkc.parent_column_id), "
                                     "fk.delete_referential_action_desc FROM sys.foreign_keys fk JOIN sys.foreign_key_columns fkc "
                                     "ON fkc.constraint_object_id = fk.object_id WHERE fk.referenced_object_id = OBJECT_ID(:tabela)"));
        q.ParamByName(QStringLiteral("tabela")).SetAsString(ATable);
        for (q.Open(); !q.Eof(); q.Next())
            refs.append({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()});
    }
    // SQL Server refuses to drop a table while a foreign key references it, even if the child is
    // empty.
    for (const TRef& r : refs)
        c.ExecSQL(QStringLiteral("ALTER TABLE [%1] DROP CONSTRAINT [%2]").arg(r.Child, r.Name));
    const QString temp = ATable + QStringLiteral("__nowa");
    // Created without AUnique: constraint names are unique within a schema, and the old table
    // still holds that name. The DEFAULTs are unnamed, get generated names and do not collide.
    c.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(temp, defs));
    // Explicit ids are accepted only while IDENTITY_INSERT is on and the columns are listed.
    // Keeping the ids keeps child rows valid, and the server continues numbering after the highest
    // one copied: with ids 1, 2 and 7 the next is 8. The setting may be on for one table per
    // session, so it is switched off before the next table is moved.
    c.ExecSQL(QStringLiteral("SET IDENTITY_INSERT %1 ON; INSERT INTO %1 (id, %2) SELECT id, %2 FROM %3; SET IDENTITY_INSERT %1 OFF")
                  .arg(temp, ACopy, ATable));
    // Only now, with the rows copied, may the old table go. Its constraints go with it, which
    // frees the name in AUnique; any column missing from ACopy is lost here.
    c.ExecSQL(QStringLiteral("DROP TABLE %1").arg(ATable));
    c.ExecSQL(QStringLiteral("EXEC sp_rename '%1', '%2'").arg(temp, ATable));
    c.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD %2").arg(ATable, AUnique));
    // Runs after the rename so that the keys bind to the final table, and the server checks the
    // existing child rows against the copied ids. For uzytkownik_rola this restores
    // fk_uzytkownik_rola_uzytkownik on id_uzytkownik with ON DELETE CASCADE. NO_ACTION needs no
    // clause, being the server's default.
    for (const TRef& r : refs)
        c.ExecSQL(QStringLiteral("ALTER TABLE [%1] ADD CONSTRAINT [%2] FOREIGN KEY ([%3]) REFERENCES %4 (id)%5")
                      .arg(r.Child, r.Name, r.ChildColumn, ATable,
                           r.Cascade == QLatin1String("CASCADE") ? QStringLiteral(" ON DELETE CASCADE") : QString()));
}

} // namespace

// Moves the two tables whose ids were plain integers; the other user tables had identity keys from
// the start. The definitions repeat the tables as they stand after step 8, including skala_okien
// from step 2, and the copy list must name the same columns. A column added by a later step does
// not belong here, because it does not exist yet when this runs.
void UserIdentityKeysV9(TDbConnection& c)
{
    const TUserSchemaTypes t(c);
    UserSchemaMoveToIdentity(
        c, QStringLiteral("uzytkownik"),
        QStringList{QStringLiteral("login %1 NOT NULL").arg(t.VarChar(50)), QStringLiteral("imie_nazwisko %1").arg(t.VarChar(100)),
                    QStringLiteral("email %1").arg(t.VarChar(100)), QStringLiteral("skrot_hasla %1 NOT NULL").arg(t.VarChar(128)),
                    QStringLiteral("administrator %1 DEFAULT 0 NOT NULL").arg(t.Small),
                    QStringLiteral("aktywny %1 DEFAULT 1 NOT NULL").arg(t.Small),
                    QStringLiteral("wymagana_zmiana_hasla %1 DEFAULT 0 NOT NULL").arg(t.Small),
                    QStringLiteral("uwagi %1").arg(t.VarChar(1000)), QStringLiteral("data_utworzenia %1").arg(t.DateTime),
                    QStringLiteral("data_modyfikacji %1").arg(t.DateTime),
                    QStringLiteral("data_ostatniego_logowania %1").arg(t.DateTime),
                    QStringLiteral("skala_okien SMALLINT DEFAULT 100 NOT NULL")}
            .join(QStringLiteral(", ")),
        QStringLiteral("login, imie_nazwisko, email, skrot_hasla, administrator, aktywny, wymagana_zmiana_hasla, uwagi, "
                       "data_utworzenia, data_modyfikacji, data_ostatniego_logowania, skala_okien"),
        QStringLiteral("CONSTRAINT uq_uzytkownik_login UNIQUE (login)"));
    // Independent of the user table: the links in uzytkownik_rola and uzytkownik_rola_firma stay
    // valid because role ids are kept as well.
    UserSchemaMoveToIdentity(
        c, QStringLiteral("rola"),
        QStringList{QStringLiteral("nazwa %1 NOT NULL").arg(t.VarChar(100)), QStringLiteral("opis %1").arg(t.VarChar(500)),
                    QStringLiteral("aktywny %1 DEFAULT 1 NOT NULL").arg(t.Small), QStringLiteral("data_utworzenia %1").arg(t.DateTime),
                    QStringLiteral("data_modyfikacji %1").arg(t.DateTime)}
            .join(QStringLiteral(", ")),
        QStringLiteral("nazwa, opis, aktywny, data_utworzenia, data_modyfikacji"), QStringLiteral("CONSTRAINT uq_rola_nazwa UNIQUE (nazwa)"));
}

// Widens the hash from 64 to 200 characters without touching stored values. NOT NULL is repeated
// because ALTER COLUMN restates the whole definition, and leaving it out could make the column
// nullable.
void WidenRecoveryCodeHashV10(TDbConnection& c)
{
    // SQLite does not hold a text to its declared length; SQL Server needs room for the salted form.
    if (IsSqlServer(c) || IsSqlServerCompact(c))
        c.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_totp_kod ALTER COLUMN skrot_kodu %1 NOT NULL").arg(DbVarCharType(c, 200)));
}
