/*
 * Keeps each value as text in one table row per name; the integer and boolean methods only convert
 * to and from that text, through Read and SetString. The table itself comes from a migration
 * registered during static initialization, so the migrator must have run on a database before the
 * first read or write there. A getter falls back to its default when the row is missing or its
 * text does not convert.
 */
#include "db/uProgramParameters.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Length is counted on the name as given, in UTF-16 units. Blanks around a name pass this check
// and stay part of the name; a name of blanks alone is refused.
void CheckParameterName(const QString& AName)
{
    if (AName.trimmed().isEmpty())
        throw EProgramParameterError(QStringLiteral("Parametry programu: podaj nazwę parametru."));
    if (AName.size() > TProgramParameters::MaxNameLength)
        throw EProgramParameterError(
            Format(QStringLiteral("Parametry programu: nazwa parametru dłuższa niż %d znaków."), TProgramParameters::MaxNameLength));
}

void CreateProgramParametersTable(TDbConnection& AConnection)
{
    // The widths 100 and 4000 must agree with MaxNameLength and MaxValueLength, which are checked
    // before writing. The primary key keeps one row per name, so Read needs to look at only the
    // first row.
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE parametr_programu (nazwa ") + DbVarCharType(AConnection, 100)
                        + QStringLiteral(" NOT NULL, wartosc ") + DbVarCharType(AConnection, 4000)
                        + QStringLiteral(", data_modyfikacji ") + DbDateTimeType(AConnection)
                        + QStringLiteral(", CONSTRAINT pk_parametr_programu PRIMARY KEY (nazwa))"));
}

const bool kProgramParametersRegistered = RegisterProgramParametersMigrations();

} // namespace

bool RegisterProgramParametersMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    // A repeated call finds the module present and adds nothing, so an explicit call after the
    // static initializer is harmless.
    if (!m.HasModule(QStringLiteral("ParametryProgramu")))
        m.AddProc(QStringLiteral("ParametryProgramu"), 1, QStringLiteral("Tabela parametrów programu"), CreateProgramParametersTable);
    return true;
}

TProgramParameters::TProgramParameters(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)kProgramParametersRegistered;
    // Checked once here so that the other methods can dereference FConnection directly. The
    // connection is not owned and must outlive this object.
    if (!FConnection)
        throw EProgramParameterError(QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
}

// Gives False and leaves AValue untouched when there is no such row; a row whose wartosc is NULL
// still counts as found.
bool TProgramParameters::Read(const QString& AName, QString& AValue)
{
    CheckParameterName(AName);
    TDbQuery q(*FConnection, QStringLiteral("SELECT wartosc FROM parametr_programu WHERE nazwa = :nazwa"));
    SetParamTextAsIs(q, QStringLiteral("nazwa"), AName);
    q.Open();
    if (q.Eof())
        return false;
    AValue = q.Fields(0).AsString();
    return true;
}

bool TProgramParameters::Exists(const QString& AName)
{
    QString v;
    return Read(AName, v);
}

QString TProgramParameters::GetString(const QString& AName, const QString& ADefault)
{
    QString v;
    // The default stands in only for a missing row; a stored empty text is returned as it is.
    return Read(AName, v) ? v : ADefault;
}

int TProgramParameters::GetInteger(const QString& AName, int ADefault)
{
    QString v;
    if (!Read(AName, v))
        return ADefault;
    int r = 0;
    // Unreadable text counts as missing: with default 5, " 12 " gives 12 and "abc" gives 5.
    return TryStrToInt(v.trimmed(), r) ? r : ADefault;
}

bool TProgramParameters::GetBoolean(const QString& AName, bool ADefault)
{
    QString v;
    if (!Read(AName, v))
        return ADefault;
    v = v.trimmed();
    // Only the two texts SetBoolean writes are recognized, so "true" gives the default.
    if (v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("0"))
        return false;
    return ADefault;
}

void TProgramParameters::SetString(const QString& AName, const QString& AValue)
{
    CheckParameterName(AName);
    // Refused before any statement runs: 4000 characters pass, 4001 raise and the old value stays.
    if (AValue.size() > MaxValueLength)
        throw EProgramParameterError(Format(QStringLiteral("Parametr %s: wartość dłuższa niż %d znaków."), AName, MaxValueLength));
    TDbQuery upd(*FConnection, QStringLiteral("UPDATE parametr_programu SET wartosc = :wartosc, data_modyfikacji = :data_modyfikacji "
                                              "WHERE nazwa = :nazwa"));
    SetParamTextAsIs(upd, QStringLiteral("wartosc"), AValue);
    SetParamDateTime(upd, QStringLiteral("data_modyfikacji"), Now());
    SetParamTextAsIs(upd, QStringLiteral("nazwa"), AName);
    upd.ExecSQL();
    if (upd.RowsAffected() > 0)
        return;
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO parametr_programu (nazwa, wartosc, data_modyfikacji) "
                                              "VALUES (:nazwa, :wartosc, :data_modyfikacji)"));
    SetParamTextAsIs(ins, QStringLiteral("nazwa"), AName);
    SetParamTextAsIs(ins, QStringLiteral("wartosc"), AValue);
    SetParamDateTime(ins, QStringLiteral("data_modyfikacji"), Now());
    ins.ExecSQL();
}

void TProgramParameters::SetInteger(const QString& AName, int AValue)
{
    SetString(AName, QString::number(AValue));
}

void TProgramParameters::SetBoolean(const QString& AName, bool AValue)
{
    SetString(AName, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TProgramParameters::Delete(const QString& AName)
{
    // Deleting a name that has no row passes without an error.
    CheckParameterName(AName);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM parametr_programu WHERE nazwa = :nazwa"));
    SetParamTextAsIs(q, QStringLiteral("nazwa"), AName);
    q.ExecSQL();
}

QStringList TProgramParameters::Names(const QString& APrefix)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT nazwa FROM parametr_programu WHERE nazwa LIKE :prefiks ORDER BY nazwa"));
    // LIKE is only a coarse filter, since % and _ inside the prefix act as wildcards: "a_" also
    // fetches "abc", which the startsWith test below drops. An empty prefix lists every name.
    SetParamTextAsIs(q, QStringLiteral("prefiks"), APrefix + u'%');
    QStringList r;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString n = q.Fields(0).AsString();
        if (n.startsWith(APrefix, Qt::CaseSensitive))
            r.append(n);
    }
    return r;
}
