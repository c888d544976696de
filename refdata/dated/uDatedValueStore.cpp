/*
 * Decides when a store may answer from its cached series and how its writes run, builds the SQL
 * pieces from the table's names, and moves a publisher's mark. A cached read goes through
 * CacheValid with the lock held: it compares the database's stamp with the one kept from the last
 * check and drops the series when they differ. Names are joined into the SQL text, while keys and
 * days go in as parameters, so a clause and its binding have to be used together.
 */
#include "refdata/dated/uDatedValueStore.h"

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbErrors.h"
#include "platform/rtl/Exception.h"

bool DatedDatabaseStamp(TDbConnection& AConnection, QString& AStamp)
{
    AStamp.clear();
    if (!AConnection.IsSQLite())
        return false;
    // data_version moves with every commit of another connection, total_changes with every row this
    // connection writes (through any store or repository), schema_version with a table made or dropped.
    TDbQuery q(AConnection, QStringLiteral("SELECT data_version, total_changes(), (SELECT schema_version FROM pragma_schema_version) "
                                           "FROM pragma_data_version"));
    q.Open();
    if (q.Eof())
        return false;
    // The bar keeps the counters apart: without it 1 and 23 would give the same stamp as 12 and 3.
    AStamp = QString::number(q.Fields(0).AsInt64()) + QLatin1Char('|') + QString::number(q.Fields(1).AsInt64()) + QLatin1Char('|')
           + QString::number(q.Fields(2).AsInt64());
    return true;
}

void DatedRunWrite(TDbConnection& AConnection, const std::function<void()>& AWork)
{
    // Work inside a caller's transaction runs once, since a retry here could not repeat what the
    // caller did before. Otherwise AWork may run twice and must set its results, not add to them.
    if (AConnection.InTransaction())
        RunInTransaction(AConnection, AWork);
    else
        RunInTransactionTwice(AConnection, AWork);
}

bool DatedUpdateDue(TDateTime ALastUpdate, TDateTime AToday)
{
    return !(ALastUpdate > 0) || DateOf(ALastUpdate) < DateOf(AToday);
}

TDatedStoreBase::TDatedStoreBase(TDbConnection* AConnection, TDatedTable ATable) : FConnection(AConnection), FTable(std::move(ATable))
{
}

// ATail is appended as it is, so it has to begin with a space.
QString TDatedStoreBase::SelectSql(const QString& ATail) const
{
    return QStringLiteral("SELECT ") + FTable.Columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + FTable.Table + ATail;
}

QStringList TDatedStoreBase::WrittenColumns() const
{
    QStringList columns = FTable.Columns;
    if (!FTable.IdColumn.isEmpty())
        columns.removeAll(FTable.IdColumn);
    return columns;
}

int TDatedStoreBase::Count()
{
    std::lock_guard guard(FLock);
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM ") + FTable.Table);
    q.Open();
    return q.Fields(0).AsInteger();
}

void TDatedStoreBase::Changed()
{
    std::lock_guard guard(FLock);
    // Clearing the flag makes the next check adopt a fresh stamp. The lock is recursive, so a
    // method that already holds it can call this.
    FStamped = false;
    ForgetSeries();
}

bool TDatedStoreBase::CacheValid()
{
    // Cached series are left alone here; the stamp decides about them once the transaction has
    // ended.
    if (FConnection->InTransaction())
        return false;
    QString stamp;
    if (!DatedDatabaseStamp(*FConnection, stamp)) {
        ForgetSeries();
        return false;
    }
    // The stamp is taken before the series is read, so a commit between the two moves the next
    // stamp and the series is dropped then.
    if (!FStamped || stamp != FStamp) {
        ForgetSeries();
        FStamp = stamp;
        FStamped = true;
    }
    return true;
}

QString TDatedStoreBase::KeyWhere() const
{
    return HasKey() ? QStringLiteral(" WHERE ") + FTable.KeyColumn + QStringLiteral(" = :") + FTable.KeyColumn : QString();
}

QString TDatedStoreBase::KeyAnd() const
{
    return HasKey() ? QStringLiteral(" AND ") + FTable.KeyColumn + QStringLiteral(" = :") + FTable.KeyColumn : QString();
}

void TDatedStoreBase::BindKey(TDbQuery& AQuery, const QString& AKey) const
{
    // Same condition as in KeyWhere and KeyAnd, so the parameter is set only where the SQL names
    // it.
    if (HasKey())
        SetParamTextAsIs(AQuery, FTable.KeyColumn, AKey);
}

TDatedUpdateMark::TDatedUpdateMark(TDbConnection* AConnection, QString ATable, QString AKeyColumn, QString AKey, QString ADayColumn,
                                   QString AMomentColumn)
    : FConnection(AConnection), FTable(std::move(ATable)), FKeyColumn(std::move(AKeyColumn)), FKey(std::move(AKey)),
      FDayColumn(std::move(ADayColumn)), FMomentColumn(std::move(AMomentColumn))
{
}

TDateTime TDatedUpdateMark::CheckedUntil()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + FDayColumn + QStringLiteral(" FROM ") + FTable + QStringLiteral(" WHERE ")
                                 + FKeyColumn + QStringLiteral(" = :klucz"));
    SetParamTextAsIs(q, QStringLiteral("klucz"), FKey);
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull())
        return 0;
    return DateOf(q.Fields(0).AsDateTime());
}

void TDatedUpdateMark::SetCheckedUntil(TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    // With 10 March stored, 1 March ends here, and so does an empty date, which is below 1.
    if (day < 1 || !(day > CheckedUntil()))
        return;
    TDbQuery update(*FConnection, QStringLiteral("UPDATE ") + FTable + QStringLiteral(" SET ") + FDayColumn + QStringLiteral(" = :dzien, ")
                                      + FMomentColumn + QStringLiteral(" = :chwila WHERE ") + FKeyColumn + QStringLiteral(" = :klucz"));
    SetParamDate(update, QStringLiteral("dzien"), day);
    SetParamDateTime(update, QStringLiteral("chwila"), Now());
    SetParamTextAsIs(update, QStringLiteral("klucz"), FKey);
    update.ExecSQL();
    // No row touched means the key has no mark yet, so it is inserted.
    if (update.RowsAffected() > 0)
        return;
    try {
        TDbQuery insert(*FConnection, QStringLiteral("INSERT INTO ") + FTable + QStringLiteral(" (") + FKeyColumn + QStringLiteral(", ")
                                          + FDayColumn + QStringLiteral(", ") + FMomentColumn
                                          + QStringLiteral(") VALUES (:klucz, :dzien, :chwila)"));
        SetParamTextAsIs(insert, QStringLiteral("klucz"), FKey);
        SetParamDate(insert, QStringLiteral("dzien"), day);
        SetParamDateTime(insert, QStringLiteral("chwila"), Now());
        insert.ExecSQL();
    } catch (const EDatabaseError&) {
        // Another workstation inserted the mark meanwhile; its day stands.
    }
}
