#pragma once
// One store of dated statutory values: a table whose rows are each in force from their first day, one
// series per key (a code, a currency) or one series for the whole table. It reads the value in force on
// a day, imports a published table (adding what is missing, replacing what changed, or replacing all),
// writes and removes the values entered by hand, keeps the day up to which a publisher was last asked,
// and caches whole series. Each kind of value keeps its own table; this store takes the table's names
// and the record's mapping as parameters.

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Where a kind of dated value is stored. Names are constants of the program, never outside text.
struct TDatedTable {
    QString Table;
    QString KeyColumn; // empty: the table holds one series
    QString DayColumn; // the first day the value is in force
    QString IdColumn;  // empty: the rows have no id (the day, with the key, is the row's identity)
    QStringList Columns; // read in this order; written the same, but for IdColumn
    // The SQL condition that a row was entered by hand ("zrodlo = 2"); only those are changed or removed
    // by hand.
    QString ManualCondition;
};

// A change stamp of the connection's database: moves whenever another connection (of this process or
// another) commits, this one writes a row, or a table is made or dropped. False where the provider has none (no cache then).
bool DatedDatabaseStamp(TDbConnection& AConnection, QString& AStamp);

// The day of a value as the store compares it: the date without the time.
inline qint64 DatedDayKey(TDateTime ADay) { return static_cast<qint64>(DateOf(ADay)); }

// AWork joins the connection's open transaction, or runs in one of its own, once more when a database
// failure ended the first attempt.
void DatedRunWrite(TDbConnection& AConnection, const std::function<void()>& AWork);

// The non-template part: SQL texts, the import transaction, the cache's validity.
class TDatedStoreBase {
public:
    // The owner refuses a missing connection with its own message before the store is used.
    TDatedStoreBase(TDbConnection* AConnection, TDatedTable ATable);
    virtual ~TDatedStoreBase() = default;

    TDbConnection& Connection() const { return *FConnection; }
    const TDatedTable& Table() const { return FTable; }
    bool HasKey() const { return !FTable.KeyColumn.isEmpty(); }
    QString SelectSql(const QString& ATail) const;
    QStringList WrittenColumns() const;
    int Count();
    // Forgets every cached series; every write of the store calls it.
    void Changed();

protected:
    // The cache may serve the read: not inside a transaction (its rows could still be rolled back) and the
    // database unchanged by other connections since the series were read. Takes FLock held.
    bool CacheValid();
    virtual void ForgetSeries() = 0;
    QString KeyWhere() const;     // " WHERE key = :key" or ""
    QString KeyAnd() const;       // " AND key = :key" or ""
    void BindKey(TDbQuery& AQuery, const QString& AKey) const;

    TDbConnection* FConnection;
    TDatedTable FTable;
    std::recursive_mutex FLock;
    bool FStamped = false;
    QString FStamp;
};

// How a record maps to its table's row.
template <class T>
struct TDatedRecord {
    std::function<T(TDbQuery&)> Read;               // the current row, fields in TDatedTable::Columns order
    std::function<void(TDbQuery&, const T&)> Bind;  // every written column as the parameter :column
    std::function<QString(const T&)> Key;           // absent for a table of one series
    std::function<TDateTime(const T&)> Day;
};

// What an import does with the rows it is given, compared by key and day with the stored ones.
template <class T>
struct TDatedImport {
    bool AddMissing = true;
    bool ReplaceChanged = false; // a stored row of the same key and day is written over, unless Same
    bool ReplaceAll = false;     // the stored rows go first (a published table that supersedes itself)
    std::function<bool(const T& AStored, const T& AGiven)> Same;
    std::function<bool(const T& AStored)> MayReplace; // without it every stored row may be replaced
};

// The texts a manual write or removal raises, each as the caller's exception.
template <class T>
struct TDatedManualRules {
    std::function<bool(const T&)> IsManual;
    std::function<void(qint32 AId)> Missing;
    std::function<void(const T& AStored)> NotManual;      // the stored row was not entered by hand
    std::function<void(const T& AOther)> DayTaken;        // another row holds the key and day
};

template <class T>
class TDatedStore : public TDatedStoreBase {
public:
    TDatedStore(TDbConnection* AConnection, TDatedTable ATable, TDatedRecord<T> ARecord)
        : TDatedStoreBase(AConnection, std::move(ATable)), FRecord(std::move(ARecord))
    {
    }

    std::vector<T> Select(const QString& ATail, const std::function<void(TDbQuery&)>& AParams = {}, bool AFirstOnly = false)
    {
        std::lock_guard guard(FLock);
        return SelectLocked(ATail, AParams, AFirstOnly);
    }

    // The whole series of a key, the earliest day first; read once while the database does not change.
    std::vector<T> Series(const QString& AKey = QString())
    {
        std::lock_guard guard(FLock);
        return *SeriesLocked(AKey);
    }

    // The value in force on a day (the latest first day not after it); false before the first one.
    bool InForce(const QString& AKey, TDateTime ADay, T& AValue) { return Pick(AKey, ADay, false, AValue); }
    // The latest value whose first day is before the day.
    bool LatestBefore(const QString& AKey, TDateTime ADay, T& AValue) { return Pick(AKey, ADay, true, AValue); }

    // The row of exactly that key and day.
    bool At(const QString& AKey, TDateTime ADay, T& AValue)
    {
        std::lock_guard guard(FLock);
        const std::shared_ptr<const std::vector<T>> series = SeriesLocked(AKey);
        const qint64 day = DatedDayKey(ADay);
        const auto it = std::lower_bound(series->begin(), series->end(), day,
                                         [&](const T& v, qint64 d) { return DatedDayKey(FRecord.Day(v)) < d; });
        const bool found = it != series->end() && DatedDayKey(FRecord.Day(*it)) == day;
        AValue = found ? *it : T();
        return found;
    }

    bool FindById(qint32 AId, T& AValue)
    {
        const std::vector<T> rows = Select(QStringLiteral(" WHERE ") + FTable.IdColumn + QStringLiteral(" = :id"),
                                           [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
        AValue = rows.empty() ? T() : rows.front();
        return !rows.empty();
    }

    // Imports rows in the connection's open transaction or in one of its own; the number of rows written.
    int Import(const std::vector<T>& ARows, const TDatedImport<T>& ARules)
    {
        std::lock_guard guard(FLock);
        int count = 0;
        RunWrite([&] { count = ImportBody(ARows, ARules); });
        return count;
    }

    // Writes a row entered by hand: a new one (Id 0) or a stored manual one; refuses a key and day another
    // row holds. AValue comes back with its id.
    void SaveManual(T& AValue, const TDatedManualRules<T>& ARules)
    {
        std::lock_guard guard(FLock);
        if (AValue.Id != 0) {
            T stored;
            if (!FindById(AValue.Id, stored))
                ARules.Missing(AValue.Id);
            if (!ARules.IsManual(stored))
                ARules.NotManual(stored);
        }
        T other;
        if (FindExact(Key(AValue), FRecord.Day(AValue), other) && other.Id != AValue.Id)
            ARules.DayTaken(other);
        RunWrite([&] {
            if (AValue.Id != 0) {
                QStringList sets;
                for (const QString& c : WrittenColumns())
                    sets.append(c + QStringLiteral(" = :") + c);
                TDbQuery q(*FConnection, QStringLiteral("UPDATE ") + FTable.Table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                             + QStringLiteral(" WHERE ") + FTable.IdColumn + QStringLiteral(" = :id AND ")
                                             + FTable.ManualCondition);
                FRecord.Bind(q, AValue);
                SetParamInt(q, QStringLiteral("id"), AValue.Id);
                q.ExecSQL();
                if (q.RowsAffected() == 0)
                    ARules.Missing(AValue.Id);
            } else {
                AValue.Id = InsertReturningId(AValue);
            }
        });
    }

    // Removes a row entered by hand.
    void DeleteManual(qint32 AId, const TDatedManualRules<T>& ARules)
    {
        std::lock_guard guard(FLock);
        T stored;
        if (!FindById(AId, stored))
            ARules.Missing(AId);
        if (!ARules.IsManual(stored))
            ARules.NotManual(stored);
        RunWrite([&] {
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + FTable.Table + QStringLiteral(" WHERE ") + FTable.IdColumn
                                         + QStringLiteral(" = :id AND ") + FTable.ManualCondition);
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        });
    }

private:
    void ForgetSeries() override { FCache.clear(); }

    using TSeries = std::shared_ptr<const std::vector<T>>;

    QString Key(const T& AValue) const { return FRecord.Key ? FRecord.Key(AValue) : QString(); }

    std::vector<T> SelectLocked(const QString& ATail, const std::function<void(TDbQuery&)>& AParams, bool AFirstOnly)
    {
        TDbQuery q(*FConnection, AFirstOnly ? DbFirstRowsSql(*FConnection, SelectSql(ATail)) : SelectSql(ATail));
        if (AParams)
            AParams(q);
        std::vector<T> rows;
        for (q.Open(); !q.Eof(); q.Next()) {
            rows.push_back(FRecord.Read(q));
            if (AFirstOnly)
                break;
        }
        return rows;
    }

    TSeries SeriesLocked(const QString& AKey)
    {
        const bool cacheable = CacheValid();
        if (cacheable) {
            const auto it = FCache.find(AKey);
            if (it != FCache.end())
                return it->second;
        }
        auto rows = std::make_shared<std::vector<T>>(SelectLocked(KeyWhere() + QStringLiteral(" ORDER BY ") + FTable.DayColumn,
                                                                  [&](TDbQuery& q) { BindKey(q, AKey); }, false));
        if (cacheable)
            FCache[AKey] = rows;
        return rows;
    }

    bool Pick(const QString& AKey, TDateTime ADay, bool ABefore, T& AValue)
    {
        std::lock_guard guard(FLock);
        const TSeries series = SeriesLocked(AKey);
        const qint64 day = DatedDayKey(ADay);
        // The first row after the day (or, before: the first row on or after it); the one before it is the pick.
        const auto it = std::partition_point(series->begin(), series->end(), [&](const T& v) {
            const qint64 d = DatedDayKey(FRecord.Day(v));
            return ABefore ? d < day : d <= day;
        });
        const bool found = it != series->begin();
        AValue = found ? *(it - 1) : T();
        return found;
    }

    // A read for a write: straight from the database, as the write's transaction sees it.
    bool FindExact(const QString& AKey, TDateTime ADay, T& AValue)
    {
        const std::vector<T> rows = SelectLocked(
            QStringLiteral(" WHERE ") + FTable.DayColumn + QStringLiteral(" = :dzien") + KeyAnd(),
            [&](TDbQuery& q) {
                BindDay(q, QStringLiteral("dzien"), ADay);
                BindKey(q, AKey);
            },
            false);
        AValue = rows.empty() ? T() : rows.front();
        return !rows.empty();
    }

    qint32 InsertReturningId(const T& AValue);
    int ImportBody(const std::vector<T>& ARows, const TDatedImport<T>& ARules);
    void RunWrite(const std::function<void()>& AWork);
    static void BindDay(TDbQuery& AQuery, const QString& AName, TDateTime ADay);

    TDatedRecord<T> FRecord;
    std::map<QString, TSeries> FCache;
};

// The day up to which a publisher's files were asked for (one row per publisher or table in a table of
// its own), so that the update check asks only for what came since.
class TDatedUpdateMark {
public:
    // ATable (AKeyColumn, ADayColumn, AMomentColumn): one row per AKey. The owner checks the connection.
    TDatedUpdateMark(TDbConnection* AConnection, QString ATable, QString AKeyColumn, QString AKey, QString ADayColumn,
                     QString AMomentColumn);
    // 0 when never asked.
    TDateTime CheckedUntil();
    // Moves the day forward (never back); a row another workstation inserted meanwhile stands.
    void SetCheckedUntil(TDateTime ADay);

private:
    TDbConnection* FConnection;
    QString FTable, FKeyColumn, FKey, FDayColumn, FMomentColumn;
};

// A daily update is due: never done, or last done before today.
bool DatedUpdateDue(TDateTime ALastUpdate, TDateTime AToday);

#include "refdata/dated/uDatedValueStoreImpl.h"
