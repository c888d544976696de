/*
 * Carries out the writes of a store of dated rows. An import either empties the table and inserts
 * the batch, or reads the stored rows of the days the batch covers, matches them by upper-cased
 * key and whole day, and inserts, updates or skips row by row. FTable supplies the SQL names,
 * FRecord the day of a row and the binding of its fields. ImportBody starts no transaction itself
 * and relies on its caller for one.
 */
#pragma once
// The template bodies of TDatedStore that need the database helpers; included by uDatedValueStore.h.


template <class T>
void TDatedStore<T>::BindDay(TDbQuery& AQuery, const QString& AName, TDateTime ADay)
{
    SetParamDate(AQuery, AName, DateOf(ADay));
}

template <class T>
void TDatedStore<T>::RunWrite(const std::function<void()>& AWork)
{
    // The destructor calls Changed once DatedRunWrite has ended, also when AWork throws, so a
    // failed write cannot skip it.
    struct TForget {
        TDatedStoreBase* Store;
        ~TForget() { Store->Changed(); }
    } forget{this};
    DatedRunWrite(*FConnection, AWork);
}

template <class T>
qint32 TDatedStore<T>::InsertReturningId(const T& AValue)
{
    return DbInsertReturningId(*FConnection, FTable.Table, WrittenColumns(), [&](TDbQuery& q) { FRecord.Bind(q, AValue); });
}

template <class T>
int TDatedStore<T>::ImportBody(const std::vector<T>& ARows, const TDatedImport<T>& ARules)
{
    if (ARows.empty())
        return 0;
    const QStringList columns = WrittenColumns();
    if (ARules.ReplaceAll) {
        // The new table as given, row for row: a day given twice fails the whole import.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM ") + FTable.Table);
        TDbQuery insert(*FConnection, DbInsertSql(*FConnection, FTable.Table, columns, false));
        for (const T& v : ARows) {
            FRecord.Bind(insert, v);
            insert.ExecSQL();
        }
        return int(ARows.size());
    }
    // The batch may come in any order, so its first and last day are searched for. Calling front()
    // is valid because an empty batch has already returned.
    qint64 first = DatedDayKey(FRecord.Day(ARows.front())), last = first;
    for (const T& v : ARows) {
        first = std::min(first, DatedDayKey(FRecord.Day(v)));
        last = std::max(last, DatedDayKey(FRecord.Day(v)));
    }
    // The stored rows of the span, by key and day, as this transaction sees them.
    std::map<std::pair<QString, qint64>, T> stored;
    const std::vector<T> rows = SelectLocked(
        QStringLiteral(" WHERE ") + FTable.DayColumn + QStringLiteral(" BETWEEN :od AND :do"),
        [&](TDbQuery& q) {
            BindDay(q, QStringLiteral("od"), static_cast<TDateTime>(first));
            BindDay(q, QStringLiteral("do"), static_cast<TDateTime>(last));
        },
        false);
    for (const T& v : rows)
        stored.emplace(std::make_pair(Key(v).toUpper(), DatedDayKey(FRecord.Day(v))), v);
    // Each statement is built on first need and then reused, so a batch without changes builds
    // neither.
    std::unique_ptr<TDbQuery> insert, update;
    int count = 0;
    for (const T& v : ARows) {
        const auto key = std::make_pair(Key(v).toUpper(), DatedDayKey(FRecord.Day(v)));
        const auto found = stored.find(key);
        if (found == stored.end()) {
            if (!ARules.AddMissing)
                continue;
            if (!insert)
                insert = std::make_unique<TDbQuery>(*FConnection, DbInsertSql(*FConnection, FTable.Table, columns, false));
            FRecord.Bind(*insert, v);
            insert->ExecSQL();
        } else {
            // The stored row stays when replacing is off, when MayReplace refuses it or when Same
            // sees no difference. An unset MayReplace or Same sets no condition.
            if (!ARules.ReplaceChanged || (ARules.MayReplace && !ARules.MayReplace(found->second))
                || (ARules.Same && ARules.Same(found->second, v)))
                continue;
            if (!update) {
                QStringList sets;
                // Key and day pick the row in the WHERE part, so they are not assigned here.
                for (const QString& c : columns)
                    if (c != FTable.KeyColumn && c != FTable.DayColumn)
                        sets.append(c + QStringLiteral(" = :") + c);
                update = std::make_unique<TDbQuery>(*FConnection, QStringLiteral("UPDATE ") + FTable.Table + QStringLiteral(" SET ")
                                                                      + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                                                      + FTable.DayColumn + QStringLiteral(" = :") + FTable.DayColumn
                                                                      + (HasKey() ? QStringLiteral(" AND ") + FTable.KeyColumn
                                                                                        + QStringLiteral(" = :") + FTable.KeyColumn
                                                                                  : QString()));
            }
            FRecord.Bind(*update, v);
            update->ExecSQL();
        }
        // Later rows of the batch must see this one. A new key given twice with different values
        // is inserted, then updated if the rules allow both, and counts as 2.
        stored.insert_or_assign(key, v);
        ++count;
    }
    return count;
}
