/*
 * Builds the tables for three kinds of server content (messages, questions with answers, and
 * question threads) and hands the builders to the global migrator, as step 1 of three separate
 * modules. Registering passes the functions on without running any SQL; the tables come when the
 * migrator calls a builder with a connection. A builder first refuses an unsupported provider,
 * then asks the Db helpers for type names, so that one statement text serves both SQL Server and
 * SQLite. Content rows carry the product and are unique within it, so several products can share a
 * database.
 */
#include "server/uServerMigrations.h"

#include "server/uAppMessageServer.h"
#include "server/uAppQuestion.h"

#include "db/uDbMigrations.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"

#include <mutex>

namespace {

// A column is NOT NULL unless the call passes false, so the optional ones stand out in the lists
// below. The name is read as Latin-1, one byte to a character, so keep it to plain ASCII letters.
QString SrvColumn(const char* AName, const QString& AType, bool ANotNull = true)
{
    return DbColumn(QString::fromLatin1(AName), AType, ANotNull);
}

// Has to run before the first CREATE, so that an unsupported database is left untouched and not
// with half of the tables. AText needs a %1, which takes the provider's name.
void SrvRequireProvider(TDbConnection& C, const QString& AText)
{
    if (!DbIsSupportedProvider(C.ProviderName()))
        throw EAppMessageError(AText.arg(C.ProviderName()));
}

// The state row of a product: no id of its own, the product is the key.
void SrvCreateStateTable(TDbConnection& C, const QString& ATable)
{
    // The key allows one row per product. sprawdzono may be NULL, so a row can exist before a
    // check has been recorded, while rewizja must be given from the start. ATable goes into the
    // statement as it is, so pass a plain identifier.
    C.ExecSQL(QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (produkt ") + DbVarCharType(C, 50)
              + QStringLiteral(" NOT NULL PRIMARY KEY, rewizja BIGINT NOT NULL, sprawdzono ") + DbDateTimeType(C)
              + QStringLiteral(" NULL)"));
}

void CreateMessageTablesV1(TDbConnection& C)
{
    SrvRequireProvider(C, QStringLiteral("Wiadomości są obsługiwane w bazach SQL Server i SQLite (wybrano: %1)."));
    const QString stamp = DbDateTimeType(C), memo = DbTextType(C), integer = DbIntegerType(C);
    // The same id may occur under two products, but a second row with the same product and id is
    // rejected. wazna is a small integer that the check holds to 0 or 1.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("wiadomosc"),
                            SrvColumn("produkt", DbVarCharType(C, 50)) + SrvColumn("id_wiadomosci", integer)
                                + SrvColumn("rewizja", QStringLiteral("BIGINT")) + SrvColumn("tytul", DbVarCharType(C, 200))
                                + SrvColumn("kategoria", DbVarCharType(C, 50)) + SrvColumn("wazna", DbSmallIntType(C))
                                + SrvColumn("opublikowano", stamp) + SrvColumn("tresc", memo) + SrvColumn("szukaj", memo)
                                + SrvColumn("pobrano", stamp),
                            false,
                            {QStringLiteral("CONSTRAINT uq_wiadomosc_produkt UNIQUE (produkt, id_wiadomosci)"),
                             QStringLiteral("CONSTRAINT ck_wiadomosc_wazna CHECK (wazna BETWEEN 0 AND 1)")}));
    // Starts with the product, so it helps a query that names one; a search by date alone cannot
    // seek in it.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_wiadomosc_opublikowano ON wiadomosc (produkt, opublikowano)"));
    C.ExecSQL(DbCreateTable(C, QStringLiteral("wiadomosc_przeczytana"),
                            SrvColumn("id_wiadomosci", integer) + SrvColumn("id_uzytkownik", integer) + SrvColumn("przeczytano", stamp),
                            false, {QStringLiteral("CONSTRAINT uq_wiadomosc_przeczytana UNIQUE (id_wiadomosci, id_uzytkownik)")}));
    SrvCreateStateTable(C, QStringLiteral("wiadomosc_stan"));
}

// Close to the message table, even in the name id_wiadomosci, but with pytanie in place of tytul,
// and without an importance flag or a table of read marks.
void CreateFaqTablesV1(TDbConnection& C)
{
    SrvRequireProvider(C, QStringLiteral("Pytania i odpowiedzi są obsługiwane w bazach SQL Server i SQLite (wybrano: %1)."));
    const QString stamp = DbDateTimeType(C), memo = DbTextType(C);
    C.ExecSQL(DbCreateTable(C, QStringLiteral("pytanie_odpowiedz"),
                            SrvColumn("produkt", DbVarCharType(C, 50)) + SrvColumn("id_wiadomosci", DbIntegerType(C))
                                + SrvColumn("rewizja", QStringLiteral("BIGINT")) + SrvColumn("pytanie", DbVarCharType(C, 200))
                                + SrvColumn("kategoria", DbVarCharType(C, 50)) + SrvColumn("opublikowano", stamp)
                                + SrvColumn("tresc", memo) + SrvColumn("szukaj", memo) + SrvColumn("pobrano", stamp),
                            false, {QStringLiteral("CONSTRAINT uq_pytanie_odpowiedz_produkt UNIQUE (produkt, id_wiadomosci)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pytanie_odpowiedz_kategoria ON pytanie_odpowiedz (produkt, kategoria)"));
    SrvCreateStateTable(C, QStringLiteral("pytanie_odpowiedz_stan"));
}

// Makes its own provider check because questions report EAppQuestionError, where the shared helper
// throws EAppMessageError.
void CreateQuestionTablesV1(TDbConnection& C)
{
    if (!DbIsSupportedProvider(C.ProviderName()))
        throw EAppQuestionError(
            QStringLiteral("Pytania do QEV są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(C.ProviderName()));
    const QString stamp = DbDateTimeType(C), integer = DbIntegerType(C);
    // The database's identity towards the server: one row, no id of its own.
    C.ExecSQL(QStringLiteral("CREATE TABLE pytanie_baza (id_bazy ") + DbVarCharType(C, 36) + QStringLiteral(" NOT NULL PRIMARY KEY)"));
    // The id is made while the step runs, so the database has it as soon as the table exists, and
    // all products share it. It is spliced in between apostrophes, so it must contain none and fit
    // in 36 characters.
    C.ExecSQL(QStringLiteral("INSERT INTO pytanie_baza (id_bazy) VALUES ('") + NewAppQuestionDatabaseId() + QStringLiteral("')"));
    // The author columns and usuniecie are the nullable ones. The status check takes exactly four
    // words: 'zamkniete' passes, any other spelling makes the insert fail. A further status
    // therefore needs a new migration step before such a row can be stored.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("pytanie"),
        SrvColumn("produkt", DbVarCharType(C, 50)) + SrvColumn("id_pytania", integer) + SrvColumn("rewizja", QStringLiteral("BIGINT"))
            + SrvColumn("temat", DbVarCharType(C, 150)) + SrvColumn("obszar", DbVarCharType(C, 50))
            + SrvColumn("status", DbVarCharType(C, 20)) + SrvColumn("autor_id", integer, false)
            + SrvColumn("autor_nazwa", DbVarCharType(C, 100), false) + SrvColumn("utworzono", stamp) + SrvColumn("ostatni_wpis", stamp)
            + SrvColumn("ostatni_od", DbVarCharType(C, 10)) + SrvColumn("usuniecie", stamp, false) + SrvColumn("pobrano", stamp),
        false,
        {QStringLiteral("CONSTRAINT uq_pytanie_produkt UNIQUE (produkt, id_pytania)"),
         QStringLiteral("CONSTRAINT ck_pytanie_status CHECK (status IN ('nowe', 'w_toku', 'odpowiedziano', 'zamkniete'))"),
         QStringLiteral("CONSTRAINT ck_pytanie_ostatni_od CHECK (ostatni_od IN ('klient', 'qev'))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pytanie_utworzono ON pytanie (produkt, utworzono)"));
    // An entry id is unique within the product, not within its question: if question 1 has entry
    // 5, question 2 of the same product cannot have an entry 5 too.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("pytanie_wpis"),
                            SrvColumn("produkt", DbVarCharType(C, 50)) + SrvColumn("id_pytania", integer) + SrvColumn("id_wpisu", integer)
                                + SrvColumn("od", DbVarCharType(C, 10)) + SrvColumn("autor", DbVarCharType(C, 100), false)
                                + SrvColumn("tresc", DbTextType(C)) + SrvColumn("utworzono", stamp),
                            false,
                            {QStringLiteral("CONSTRAINT uq_pytanie_wpis_produkt UNIQUE (produkt, id_wpisu)"),
                             QStringLiteral("CONSTRAINT ck_pytanie_wpis_od CHECK (od IN ('klient', 'qev'))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pytanie_wpis_pytanie ON pytanie_wpis (produkt, id_pytania)"));
    // The mark holds a revision, where the message marks hold a time, so it can be compared with
    // the question's own rewizja.
    C.ExecSQL(DbCreateTable(C, QStringLiteral("pytanie_przeczytane"),
                            SrvColumn("produkt", DbVarCharType(C, 50)) + SrvColumn("id_pytania", integer)
                                + SrvColumn("id_uzytkownik", integer) + SrvColumn("rewizja", QStringLiteral("BIGINT")),
                            false, {QStringLiteral("CONSTRAINT uq_pytanie_przeczytane UNIQUE (produkt, id_pytania, id_uzytkownik)")}));
    // Written out because it needs more than the shared state table has. The limit columns may be
    // NULL, which keeps "not known" apart from a limit of 0.
    C.ExecSQL(QStringLiteral("CREATE TABLE pytanie_stan (produkt ") + DbVarCharType(C, 50)
              + QStringLiteral(" NOT NULL PRIMARY KEY, rewizja BIGINT NOT NULL, sprawdzono ") + stamp + QStringLiteral(" NULL, limit_max ")
              + integer + QStringLiteral(" NULL, limit_uzyte ") + integer + QStringLiteral(" NULL, limit_nastepne ") + stamp
              + QStringLiteral(" NULL, usuwanie_dni ") + integer + QStringLiteral(" NULL)"));
    C.ExecSQL(QStringLiteral("CREATE TABLE pytanie_informacja (id_uzytkownik ") + integer + QStringLiteral(" NOT NULL PRIMARY KEY, pokazano ")
              + stamp + QStringLiteral(" NOT NULL)"));
}

} // namespace

// Registration takes the module names from these functions, and so can other callers, which keeps
// the spelling in one place.
QString AppQuestionModule() { return QStringLiteral("Pytania"); }
QString AppMessageModule() { return QStringLiteral("Wiadomosci"); }
QString AppFaqModule() { return QStringLiteral("PytaniaOdpowiedzi"); }

void RegisterServerMigrations()
{
    // Later calls do nothing, and a call from another thread waits until the first has finished.
    // If the lambda throws, the flag stays unset and the next call starts it again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        TDbMigrator& m = TDbMigrator::Global();
        // The plain CREATE statements have no IF NOT EXISTS, so a builder cannot run twice on one
        // database. A change to these tables belongs in a step with a higher number, not in the V1
        // function.
        m.AddProc(AppMessageModule(), 1, QStringLiteral("Wiadomości z serwera QEV (poradniki, komunikaty)"), CreateMessageTablesV1);
        m.AddProc(AppFaqModule(), 1, QStringLiteral("Pytania i odpowiedzi z serwera QEV (FAQ)"), CreateFaqTablesV1);
        m.AddProc(AppQuestionModule(), 1, QStringLiteral("Pytania do QEV (wątki, wpisy, identyfikator bazy)"), CreateQuestionTablesV1);
    });
}
