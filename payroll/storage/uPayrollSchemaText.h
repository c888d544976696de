#pragma once
// How the payroll steps write their DDL: the column types of both engines, one column definition, a
// table with its audit columns, and the component table, whose later steps need its whole definition.

#include <QString>
#include <QStringList>

class TDbConnection;

namespace PayrollSchemaText {

// The column types in the form of the connection's engine.
struct TPlaceTypes {
    explicit TPlaceTypes(const TDbConnection& AConnection);
    QString Key, Integer, Small, Date;
    QString Text(int ALength) const;

private:
    const TDbConnection& FConnection;
};

// "name type", "name type NOT NULL" or "name type DEFAULT v NOT NULL".
QString Col(const QString& AName, const QString& AType, bool ANotNull = false, const QString& ADefault = {});
QString Money(const QString& AName);                     // DECIMAL(18,2) DEFAULT 0 NOT NULL
QString Rate(const QString& AName);                      // DECIMAL(5,2) DEFAULT 0 NOT NULL
QString SmallZero(const TPlaceTypes& T, const QString& AName); // SMALLINT DEFAULT 0 NOT NULL
QStringList Moneys(const QString& ACommaSeparatedNames);

// The audit columns a table ends with, before its constraints.
enum class Audit {
    None,
    Created,   // utworzyl, data_utworzenia
    Modified,  // zmienil, data_modyfikacji
    NoVersion, // both pairs
    Full       // both pairs and wersja
};

// "CREATE TABLE name (id key, columns, audit columns, constraints)".
QString CreateTable(const TPlaceTypes& T, const QString& ATable, const QStringList& AColumns, Audit AAudit, const QStringList& AConstraints);

// One "ALTER TABLE table ADD definition" per definition, in order.
void AddColumns(TDbConnection& AConnection, const QString& ATable, const QStringList& ADefinitions);

// Columns of lista_plac_skladnik with their definitions, by the step that adds them.
struct TComponentColumns {
    QStringList Names;
    QStringList Definitions;
    void Append(const TComponentColumns& AOther);
};
TComponentColumns ComponentColumnsOfStep1(const TPlaceTypes& T);  // without id
TComponentColumns ComponentColumnsOfStep13(const TPlaceTypes& T); // the bonuses' period and source
TComponentColumns ComponentColumnsOfStep24(const TPlaceTypes& T); // the social fund's flags
// The columns the table has now (without id); refuses a column none of the steps above defines, because the
// rebuild could not keep it.
TComponentColumns PresentComponentColumns(TDbConnection& AConnection, const TPlaceTypes& T);
// "id key, columns, fk, kind check 1..AMaxKind" (AColumns without id).
QString ComponentTableBody(const TPlaceTypes& T, const TComponentColumns& AColumns, int AMaxKind);

} // namespace PayrollSchemaText
