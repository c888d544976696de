/*
 * Builds the tables that hold working copies and keeps them in step with the document tables they
 * mirror. A document table's columns are read from the catalog of SQLite or SQL Server, carried
 * around as "name=type" strings and pasted into CREATE TABLE or ALTER TABLE for the working twin.
 * The registry has to exist before a header's working table, and a parent's working table before
 * its children's, because the foreign keys point that way. Loading the unit also registers the
 * step that creates the registry.
 */
#include "ui/drafts/uDocumentDraftSchema.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDraftDefs.h"

namespace {

// Takes the part before the first '=', so "ilosc=INTEGER DEFAULT 0" gives "ilosc".
QString DraftSchemaName(const QStringList& AList, int AIndex)
{
    return AList.at(AIndex).section(QLatin1Char('='), 0, 0);
}

// Takes the text after the first '=' up to the end, so a default that itself contains '='
// survives: "znak=NCHAR(1) DEFAULT '='" gives "NCHAR(1) DEFAULT '='".
QString DraftSchemaType(const QStringList& AList, int AIndex)
{
    return AList.at(AIndex).section(QLatin1Char('='), 1);
}

// Letter case is ignored because the engines treat Nazwa and NAZWA as one column; an exact match
// would make AddMissingColumns add a column that is already there.
bool DraftSchemaHasName(const QStringList& AList, const QString& AName)
{
    for (int i = 0; i < AList.size(); ++i)
        if (DraftSchemaName(AList, i).compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DraftSchemaExec(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.ExecSQL();
}

} // namespace

QString TDocumentDraftSchema::ColumnTypeText(const TDraftCatalogColumn& AColumn, bool ACompact)
{
    // Normalised to lower case for the comparisons below, whatever case the catalog reports.
    const QString type = AColumn.DataType.trimmed().toLower();
    QString result = type;
    // The server generates rowversion values and refuses explicit ones, so a working table could
    // not hold a copied value in such a column.
    if (type == QLatin1String("timestamp") || type == QLatin1String("rowversion"))
        throw EDocumentDraftError(
            Format(QStringLiteral("Kolumna %s: typ rowversion nie jest obsługiwany w tabelach roboczych."), AColumn.ColumnName));
    static const QStringList sized = {QStringLiteral("nvarchar"), QStringLiteral("varchar"), QStringLiteral("nchar"),
                                      QStringLiteral("char"), QStringLiteral("varbinary"), QStringLiteral("binary")};
    // The catalog reports a MAX column as length -1: nvarchar with -1 becomes NVARCHAR(MAX), with
    // 50 it becomes NVARCHAR(50).
    if (sized.contains(type)) {
        const qint64 len = AColumn.CharacterMaximumLength.isNull() ? 0 : AColumn.CharacterMaximumLength.toLongLong();
        result = type + QLatin1Char('(') + (len < 0 ? QStringLiteral("max") : QString::number(len)) + QLatin1Char(')');
    } else if (type == QLatin1String("decimal") || type == QLatin1String("numeric")) {
        // Precision 12 and scale 3 give DECIMAL(12,3). A bare DECIMAL would get scale 0 on SQL
        // Server and round the copied values.
        result = Format(QStringLiteral("%s(%d,%d)"), type, AColumn.NumericPrecision.toInt(), AColumn.NumericScale.toInt());
    } else if (!ACompact && (type == QLatin1String("datetime2") || type == QLatin1String("time")
                             || type == QLatin1String("datetimeoffset"))) {
        // Fractional digits are kept, so datetime2 with 3 gives DATETIME2(3); with no precision
        // reported the bare type name stays.
        if (!AColumn.DateTimePrecision.isNull())
            result = Format(QStringLiteral("%s(%d)"), type, AColumn.DateTimePrecision.toInt());
    }
    return result.toUpper();
}

// dokument_roboczy comes first because the foreign key of dokument_blokada refers to it.
void TDocumentDraftSchema::CreateRegistryTables(TDbConnection& AConnection)
{
    // id_dokument may be NULL, which marks a working copy of a document not yet stored. The text
    // widths match the cuts made when rows are written: 100 for user and station, 400 for the
    // caption. zmieniony starts at 0 through its default, as the insert of a new registry row does
    // not name it.
    DraftSchemaExec(AConnection,
                    QStringLiteral("CREATE TABLE dokument_roboczy (id ") + DbIdentityKeyType(AConnection, false)
                        + QStringLiteral(", typ_dokumentu ") + DbVarCharType(AConnection, 30) + QStringLiteral(" NOT NULL")
                        + QStringLiteral(", id_dokument ") + DbIntegerType(AConnection)
                        + QStringLiteral(", id_firma ") + DbIntegerType(AConnection)
                        + QStringLiteral(", id_uzytkownik ") + DbIntegerType(AConnection)
                        + QStringLiteral(", uzytkownik ") + DbVarCharType(AConnection, 100)
                        + QStringLiteral(", stanowisko ") + DbVarCharType(AConnection, 100)
                        + QStringLiteral(", wersja_zrodla ") + DbIntegerType(AConnection)
                        + QStringLiteral(", rozpoczeto ") + DbDateTimeType(AConnection) + QStringLiteral(" NOT NULL")
                        + QStringLiteral(", zmieniono ") + DbDateTimeType(AConnection) + QStringLiteral(" NOT NULL")
                        + QStringLiteral(", zmieniony ") + DbSmallIntType(AConnection) + QStringLiteral(" DEFAULT 0 NOT NULL")
                        + QStringLiteral(", opis ") + DbVarCharType(AConnection, 400) + QStringLiteral(")"));
    DraftSchemaExec(AConnection, QStringLiteral("CREATE INDEX ix_dokument_roboczy_uzytkownik ON dokument_roboczy (id_firma, id_uzytkownik)"));
    DraftSchemaExec(AConnection, QStringLiteral("CREATE INDEX ix_dokument_roboczy_dokument ON dokument_roboczy (typ_dokumentu, id_dokument)"));
    // The primary key is the actual lock: it admits one row per document type and id, so of two
    // stations starting on the same document at once the second insert fails. The cascade drops
    // the lock together with its registry row.
    DraftSchemaExec(AConnection,
                    QStringLiteral("CREATE TABLE dokument_blokada (typ_dokumentu ") + DbVarCharType(AConnection, 30)
                        + QStringLiteral(" NOT NULL, id_dokument ") + DbIntegerType(AConnection)
                        + QStringLiteral(" NOT NULL, id_dokument_roboczy ") + DbIntegerType(AConnection)
                        + QStringLiteral(" NOT NULL, CONSTRAINT pk_dokument_blokada PRIMARY KEY (typ_dokumentu, id_dokument), "
                                         "CONSTRAINT fk_dokument_blokada_roboczy FOREIGN KEY (id_dokument_roboczy) "
                                         "REFERENCES dokument_roboczy (id) ON DELETE CASCADE)"));
    DraftSchemaExec(AConnection, QStringLiteral("CREATE INDEX ix_dokument_blokada_roboczy ON dokument_blokada (id_dokument_roboczy)"));
}

// Works from the catalog, so the result reflects the table as it stands at the moment of the call.
// Raises EDocumentDraftError for a missing table or an unsupported engine.
void TDocumentDraftSchema::ReadTableColumns(TDbConnection& AConnection, const QString& ATable, QStringList& AList)
{
    CheckDraftName(QStringLiteral("Tabela"), ATable);
    AList.clear();
    const bool sqlite = IsSQLite(AConnection);
    const bool compact = IsSqlServerCompact(AConnection);
    // The three catalogs differ: SQLite gives the whole declared type as one text, SQL Server
    // gives its parts, and the Compact query has no schema filter and no DATETIME_PRECISION.
    QString sql;
    if (sqlite)
        sql = QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(:table_name) ORDER BY cid");
    else if (compact)
        sql = QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                             "COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = :table_name ORDER BY ORDINAL_POSITION");
    else if (IsSqlServer(AConnection))
        sql = QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                             "DATETIME_PRECISION, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS "
                             "WHERE TABLE_NAME = :table_name AND TABLE_SCHEMA = SCHEMA_NAME() ORDER BY ORDINAL_POSITION");
    else
        throw EDocumentDraftError(
            Format(QStringLiteral("Tabele robocze: nieobsługiwany typ bazy danych %s."), DbEngineName(AConnection)));
    TDbQuery q(AConnection, sql);
    q.ParamByName(QStringLiteral("table_name")).SetAsString(ATable);
    q.Open();
    // A catalog query on an unknown table does not fail, it just finds nothing, so an empty result
    // is what reveals a missing table.
    if (q.Eof())
        throw EDocumentDraftError(Format(QStringLiteral("Tabela %s nie istnieje."), ATable));
    for (; !q.Eof(); q.Next()) {
        const QString name = q.Fields(0).AsString();
        QString type;
        QString def;
        if (sqlite) {
            type = q.Fields(1).AsString().trimmed();
            def = q.Fields(2).AsString().trimmed();
        } else {
            // A field the query did not select and a field that is NULL both become an invalid
            // variant; on Compact this is what happens to DATETIME_PRECISION.
            const auto value = [&q](const char* AName) {
                const TDbField* f = q.FindField(QString::fromLatin1(AName));
                return f && !f->IsNull() ? f->Value() : QVariant();
            };
            type = ColumnTypeText(TDraftCatalogColumn{name, q.FieldByName(QStringLiteral("DATA_TYPE")).AsString(),
                                                      value("CHARACTER_MAXIMUM_LENGTH"), value("NUMERIC_PRECISION"),
                                                      value("NUMERIC_SCALE"), value("DATETIME_PRECISION")},
                                  compact);
            def = q.FieldByName(QStringLiteral("COLUMN_DEFAULT")).AsString().trimmed();
        }
        // Type and default are carried over but NOT NULL is not, so a half-filled row can be
        // stored in the working table. INTEGER with default 0 becomes "INTEGER DEFAULT 0".
        if (!def.isEmpty())
            type += QStringLiteral(" DEFAULT ") + def;
        // The working table numbers its rows with an id of its own; the document row's id goes to
        // id_zrodlowy instead.
        if (name.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0)
            AList.append(name + QLatin1Char('=') + type);
    }
}

// The parent's name decides the shape: with one, rows hang on the parent's working rows; without
// one, the table is a header tied directly to the registry.
void TDocumentDraftSchema::CreateDraftTable(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable,
                                            const QString& AParentDraftTable)
{
    CheckDraftName(QStringLiteral("Tabela dokumentu"), ASourceTable);
    CheckDraftName(QStringLiteral("Tabela robocza"), ADraftTable);
    if (!AParentDraftTable.isEmpty())
        CheckDraftName(QStringLiteral("Nadrzędna tabela robocza"), AParentDraftTable);
    if (TableExists(AConnection, ADraftTable))
        throw EDocumentDraftError(Format(QStringLiteral("Tabela robocza %s już istnieje."), ADraftTable));
    QStringList columns;
    ReadTableColumns(AConnection, ASourceTable, columns);
    // A document column with one of the framework's names would appear twice in the CREATE TABLE
    // below.
    for (int i = 0; i < columns.size(); ++i)
        if (IsReservedDraftColumn(DraftSchemaName(columns, i)))
            throw EDocumentDraftError(Format(QStringLiteral("Tabela %s: kolumna %s jest zarezerwowana dla tabel roboczych."),
                                             ASourceTable, DraftSchemaName(columns, i)));

    const QString w = DraftQuoted(ADraftTable);
    // id_zrodlowy stays NULL for a row that has no stored original, and id_nadrzedny_roboczy stays
    // NULL in a header row.
    QString sql = QStringLiteral("CREATE TABLE ") + w + QStringLiteral(" (id ") + DbIdentityKeyType(AConnection, false)
        + QStringLiteral(", id_dokument_roboczy ") + DbIntegerType(AConnection) + QStringLiteral(" NOT NULL")
        + QStringLiteral(", id_zrodlowy ") + DbIntegerType(AConnection)
        + QStringLiteral(", id_nadrzedny_roboczy ") + DbIntegerType(AConnection);
    for (int i = 0; i < columns.size(); ++i)
        sql += QStringLiteral(", ") + DraftQuoted(DraftSchemaName(columns, i)) + QLatin1Char(' ') + DraftSchemaType(columns, i).trimmed();
    // Deleting a registry row cascades to the header row and from there down the tree. Child
    // tables get no second cascading key to the registry, since SQL Server refuses two cascade
    // paths to one table. The unique constraint on a header limits a working copy to one header
    // row, which the write-back insists on.
    if (!AParentDraftTable.isEmpty())
        sql += QStringLiteral(", CONSTRAINT ") + DraftQuoted(QStringLiteral("fk_") + ADraftTable + QStringLiteral("_nadrzedny"))
            + QStringLiteral(" FOREIGN KEY (id_nadrzedny_roboczy) REFERENCES ") + DraftQuoted(AParentDraftTable)
            + QStringLiteral(" (id) ON DELETE CASCADE");
    else
        sql += QStringLiteral(", CONSTRAINT ") + DraftQuoted(QStringLiteral("uq_") + ADraftTable + QStringLiteral("_roboczy"))
            + QStringLiteral(" UNIQUE (id_dokument_roboczy), CONSTRAINT ")
            + DraftQuoted(QStringLiteral("fk_") + ADraftTable + QStringLiteral("_roboczy"))
            + QStringLiteral(" FOREIGN KEY (id_dokument_roboczy) REFERENCES dokument_roboczy (id) ON DELETE CASCADE");
    sql += QLatin1Char(')');
    DraftSchemaExec(AConnection, sql);
    // A header table needs neither index: its unique constraint already indexes
    // id_dokument_roboczy and its parent column is not searched.
    if (!AParentDraftTable.isEmpty()) {
        DraftSchemaExec(AConnection, QStringLiteral("CREATE INDEX ") + DraftQuoted(QStringLiteral("ix_") + ADraftTable + QStringLiteral("_roboczy"))
                                         + QStringLiteral(" ON ") + w + QStringLiteral(" (id_dokument_roboczy)"));
        DraftSchemaExec(AConnection, QStringLiteral("CREATE INDEX ") + DraftQuoted(QStringLiteral("ix_") + ADraftTable + QStringLiteral("_nadrzedny"))
                                         + QStringLiteral(" ON ") + w + QStringLiteral(" (id_nadrzedny_roboczy)"));
    }
}

// Compares by name alone and only adds: a column whose type has changed, or one the document table
// no longer has, is left as it is. A second run finds the names present and returns 0.
int TDocumentDraftSchema::AddMissingColumns(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable)
{
    QStringList source;
    QStringList draft;
    ReadTableColumns(AConnection, ASourceTable, source);
    ReadTableColumns(AConnection, ADraftTable, draft);
    int added = 0;
    for (int i = 0; i < source.size(); ++i) {
        const QString name = DraftSchemaName(source, i);
        if (DraftSchemaHasName(draft, name))
            continue;
        if (IsReservedDraftColumn(name))
            throw EDocumentDraftError(
                Format(QStringLiteral("Tabela %s: kolumna %s jest zarezerwowana dla tabel roboczych."), ASourceTable, name));
        // One statement per column, as SQLite adds a single column per ALTER TABLE. The word
        // COLUMN is left out because SQL Server does not accept it after ADD, while SQLite treats
        // it as optional.
        DraftSchemaExec(AConnection, QStringLiteral("ALTER TABLE ") + DraftQuoted(ADraftTable) + QStringLiteral(" ADD ")
                                         + DraftQuoted(name.trimmed()) + QLatin1Char(' ') + DraftSchemaType(source, i).trimmed());
        ++added;
    }
    return added;
}

// Call it after the document table has received its new column, because the difference is taken
// from the catalog at that moment.
int SyncDraftTable(TDbConnection& AConnection, const QString& ASourceTable, const QString& ADraftTable)
{
    return TDocumentDraftSchema::AddMissingColumns(AConnection, ASourceTable, ADraftTable);
}

void TDocumentDraftSchema::RegisterMigrations(TDbMigrator& AMigrator)
{
    const QString module = QString::fromLatin1(MigrationModule);
    // Guards against a second call on the same migrator adding step 1 twice.
    if (!AMigrator.HasModule(module))
        AMigrator.AddProc(module, 1, QStringLiteral("Rejestr wersji roboczych dokumentów i blokady"), CreateRegistryTables);
}

namespace {

// Registered when the unit is loaded, as every module registers its steps.
const bool kDraftMigrationsRegistered = [] {
    // Runs during static initialisation for its side effect; the returned true merely gives the
    // constant a value.
    TDocumentDraftSchema::RegisterMigrations(TDbMigrator::Global());
    return true;
}();

} // namespace
