/*
 * Turns column names, types and defaults into the SQL text of the payroll tables. The types come
 * from TPlaceTypes, which asks the connection for them; the small builders join them into column
 * definitions, and CreateTable or ComponentTableBody joins those into a table. Most of the code
 * only returns strings: AddColumns runs statements and PresentComponentColumns reads the database.
 * A TComponentColumns carries two parallel lists, so a rebuild can list the columns by name and
 * define them again in the same order.
 */
#include "payroll/storage/uPayrollSchemaText.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

namespace PayrollSchemaText {

// The four fixed types are looked up once here. Text types depend on a length, so the connection
// is kept by reference for Text() and must outlive this object.
TPlaceTypes::TPlaceTypes(const TDbConnection& AConnection)
    : Key(DbIdentityKeyType(AConnection)), Integer(DbIntegerType(AConnection)), Small(DbSmallIntType(AConnection)),
      Date(DbDateTimeType(AConnection)), FConnection(AConnection)
{
}

QString TPlaceTypes::Text(int ALength) const
{
    return DbVarCharType(FConnection, ALength);
}

// A non-empty default decides alone: the column becomes NOT NULL even when ANotNull is false, so
// ("x", "INTEGER", false, "0") gives "x INTEGER DEFAULT 0 NOT NULL". ADefault goes in as raw SQL,
// so a text default must bring its own quotes.
QString Col(const QString& AName, const QString& AType, bool ANotNull, const QString& ADefault)
{
    if (!ADefault.isEmpty())
        return AName + u' ' + AType + QStringLiteral(" DEFAULT ") + ADefault + QStringLiteral(" NOT NULL");
    return AName + u' ' + AType + (ANotNull ? QStringLiteral(" NOT NULL") : QString());
}

QString Money(const QString& AName)
{
    return AName + QStringLiteral(" DECIMAL(18,2) DEFAULT 0 NOT NULL");
}

QString Rate(const QString& AName)
{
    return AName + QStringLiteral(" DECIMAL(5,2) DEFAULT 0 NOT NULL");
}

QString SmallZero(const TPlaceTypes& T, const QString& AName)
{
    return Col(AName, T.Small, true, QStringLiteral("0"));
}

QStringList Moneys(const QString& ACommaSeparatedNames)
{
    QStringList r;
    // The separator is exactly a comma and one space; names joined by a bare comma would stay
    // together as one column name.
    for (const QString& name : ACommaSeparatedNames.split(QStringLiteral(", ")))
        r << Money(name);
    return r;
}

// The id comes first and the constraints last, because SQL wants table constraints after the
// columns. Audit::None adds nothing between the caller's columns and the constraints.
QString CreateTable(const TPlaceTypes& T, const QString& ATable, const QStringList& AColumns, Audit AAudit, const QStringList& AConstraints)
{
    QStringList parts = {QStringLiteral("id ") + T.Key};
    parts << AColumns;
    const QString by = T.Text(100);
    // NoVersion and Full pass both this test and the next one, so they get both pairs; Created and
    // Modified pass one each.
    if (AAudit == Audit::Created || AAudit == Audit::NoVersion || AAudit == Audit::Full)
        parts << Col(QStringLiteral("utworzyl"), by) << Col(QStringLiteral("data_utworzenia"), T.Date);
    if (AAudit == Audit::Modified || AAudit == Audit::NoVersion || AAudit == Audit::Full)
        parts << Col(QStringLiteral("zmienil"), by) << Col(QStringLiteral("data_modyfikacji"), T.Date);
    if (AAudit == Audit::Full)
        parts << Col(QStringLiteral("wersja"), T.Integer, true, QStringLiteral("0"));
    parts << AConstraints;
    return QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

// SQLite refuses to add a NOT NULL column without a default, so such definitions must carry one,
// as those of Money, Rate and SmallZero do.
void AddColumns(TDbConnection& AConnection, const QString& ATable, const QStringList& ADefinitions)
{
    for (const QString& d : ADefinitions)
        AConnection.ExecSQL(QStringLiteral("ALTER TABLE ") + ATable + QStringLiteral(" ADD ") + d);
}

// Names[i] belongs to Definitions[i], so both lists must always grow together.
void TComponentColumns::Append(const TComponentColumns& AOther)
{
    Names << AOther.Names;
    Definitions << AOther.Definitions;
}

namespace {

TComponentColumns Columns(const QStringList& ADefinitions)
{
    TComponentColumns r;
    for (const QString& d : ADefinitions) {
        // The name is the text before the first space: "kwota DECIMAL(18,2) DEFAULT 0 NOT NULL"
        // gives "kwota". A definition must therefore start with its column name.
        r.Names << d.section(u' ', 0, 0);
        r.Definitions << d;
    }
    return r;
}

} // namespace

// Names here must be lower case, because PresentComponentColumns compares them with lower-cased
// names from the database.
TComponentColumns ComponentColumnsOfStep1(const TPlaceTypes& T)
{
    return Columns({Col(QStringLiteral("id_lista_plac_pozycja"), T.Integer, true), Col(QStringLiteral("rodzaj"), T.Small, true),
                    Col(QStringLiteral("nazwa"), T.Text(100), true), Money(QStringLiteral("kwota")), SmallZero(T, QStringLiteral("staly")),
                    Col(QStringLiteral("zus"), T.Small, true, QStringLiteral("1")), Col(QStringLiteral("pit"), T.Small, true, QStringLiteral("1")),
                    SmallZero(T, QStringLiteral("chorobowe")), SmallZero(T, QStringLiteral("z_umowy")),
                    Col(QStringLiteral("kolejnosc"), T.Integer, true, QStringLiteral("0"))});
}

TComponentColumns ComponentColumnsOfStep13(const TPlaceTypes& T)
{
    return Columns({SmallZero(T, QStringLiteral("okres_premii")), Col(QStringLiteral("za_okres_od"), T.Date),
                    Col(QStringLiteral("za_okres_do"), T.Date), Col(QStringLiteral("id_zrodla"), T.Integer, true, QStringLiteral("0"))});
}

TComponentColumns ComponentColumnsOfStep24(const TPlaceTypes& T)
{
    return Columns({SmallZero(T, QStringLiteral("bez_wyplaty")), SmallZero(T, QStringLiteral("zfss_zwolnienie"))});
}

TComponentColumns PresentComponentColumns(TDbConnection& AConnection, const TPlaceTypes& T)
{
    QStringList present;
    TDbQuery info(AConnection, QStringLiteral("SELECT name FROM pragma_table_info('lista_plac_skladnik') ORDER BY cid"));
    // Lower-casing is needed because the list lookups below are case-sensitive while SQLite column
    // names are not.
    for (info.Open(); !info.Eof(); info.Next())
        present << info.Fields(0).AsString().toLower();
    info.Close();
    TComponentColumns known = ComponentColumnsOfStep1(T);
    known.Append(ComponentColumnsOfStep13(T));
    known.Append(ComponentColumnsOfStep24(T));
    TComponentColumns r;
    // Walking the known columns gives the order of the steps, not that of the table, and drops
    // those the table lacks: before step 24 has run, bez_wyplaty is left out.
    for (qsizetype i = 0; i < known.Names.size(); ++i)
        if (present.contains(known.Names[i])) {
            r.Names << known.Names[i];
            r.Definitions << known.Definitions[i];
        }
    // The id is exempt because ComponentTableBody writes it itself.
    for (const QString& name : present)
        if (name != QStringLiteral("id") && !r.Names.contains(name))
            throw EDbMigration(QStringLiteral("Tabela lista_plac_skladnik ma nieznaną kolumnę %1; nie można jej przebudować bez utraty danych.").arg(name));
    return r;
}

// Gives only the text between the parentheses, so the caller chooses the table name. AColumns must
// include id_lista_plac_pozycja and rodzaj, which the constraints refer to; AMaxKind 60 gives
// "rodzaj BETWEEN 1 AND 60".
QString ComponentTableBody(const TPlaceTypes& T, const TComponentColumns& AColumns, int AMaxKind)
{
    QStringList parts = {QStringLiteral("id ") + T.Key};
    parts << AColumns.Definitions;
    parts << QStringLiteral("CONSTRAINT fk_lista_plac_skladnik_pozycja FOREIGN KEY (id_lista_plac_pozycja) REFERENCES lista_plac_pozycja (id)")
          << QStringLiteral("CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND %1)").arg(AMaxKind);
    return parts.join(QStringLiteral(", "));
}

} // namespace PayrollSchemaText
