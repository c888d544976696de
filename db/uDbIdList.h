#pragma once
// Reading many records at once: the distinct ids of the records (each id's first position kept) and their
// ids as the list of an "IN (...)" condition, built from numbers only.

#include <QHash>
#include <QList>
#include <QString>

inline QString DbIdList(const QList<int>& AIds)
{
    QString r;
    r.reserve(AIds.size() * 8);
    for (const int id : AIds) {
        if (!r.isEmpty())
            r += u',';
        r += QString::number(id);
    }
    return r;
}

// The ids of ARecords without repeats, in order; AFirst maps each id to the first record that has it.
template <typename TRecord>
QList<int> DbDistinctIds(const QList<TRecord>& ARecords, QHash<int, qsizetype>& AFirst)
{
    QList<int> ids;
    for (qsizetype i = 0; i < ARecords.size(); ++i)
        if (!AFirst.contains(ARecords[i].Id)) {
            AFirst.insert(ARecords[i].Id, i);
            ids.append(ARecords[i].Id);
        }
    return ids;
}
