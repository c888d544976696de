#pragma once
// What the payroll records and the work schedules both need, kept apart so the two units do not include
// each other: the payroll exceptions, the working-time system and the helpers of lists of records.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QHash>
#include <QList>
#include <QString>

// Base of every payroll error; FromDb conversions raise it for a code that belongs to no value.
ARDENO_DECLARE_EXCEPTION(EPayrollError, Exception);
// Another user changed or deleted the record in the meantime; the stores own its messages.
ARDENO_DECLARE_EXCEPTION(EPayrollConflictError, EPayrollError);

// The stored code, the code read back and the text of a payroll enumeration: Stem##ToDb, Stem##FromDb and
// Stem##Text; each unit's FromDb says how it meets a code outside the enumeration.
#define ARDENO_PAYROLL_ENUM(Type, Stem) \
    int Stem##ToDb(Type AValue);        \
    Type Stem##FromDb(int ACode);       \
    QString Stem##Text(Type AValue);

// The code read back as the value AFirst stands for and the ones after it, up to ALast; EPayrollError with
// AUnknown (UTF-8, "%d" for the code) for a code outside them.
int PayrollCodeOrdinal(int ACode, int AFirst, int ALast, const char* AUnknown);
template <typename E>
E PayrollEnumFromCode(int ACode, int AFirst, int ALast, const char* AUnknown)
{
    return static_cast<E>(PayrollCodeOrdinal(ACode, AFirst, ALast, AUnknown));
}

// Stored as ordinal + 1.
enum class TWorkTimeSystem { wtsBasic, wtsEquivalent };

int WorkTimeSystemToDb(TWorkTimeSystem AValue);
// EPayrollError "Nieznany system czasu pracy: %d." for any other code.
TWorkTimeSystem WorkTimeSystemFromDb(int ACode);
QString WorkTimeSystemText(TWorkTimeSystem AValue);
// The longest shift the system allows: 480 minutes, 720 for the equivalent system.
int WorkTimeSystemMaxShiftMinutes(TWorkTimeSystem AValue);

// Who created and last changed a stored record, and the version its store checks for concurrent edits.
struct TRecordAudit {
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;
};

// ERangeError "Indeks %d poza zakresem tablicy (0..%d)." for an index outside a list of ACount items.
void CheckRecordIndex(int AIndex, int ACount);

// Count, Add, Delete (CheckRecordIndex first, so the list stays as it was), IndexOf (-1 for an id not
// there) and OfPerson of a list of records; each member is made only for a record that has what it reads.
template <typename T>
struct TRecordArrayHelper {
    static int Count(const QList<T>& A) { return int(A.size()); }
    static void Add(QList<T>& A, const T& AItem) { A.append(AItem); }
    static void Delete(QList<T>& A, int AIndex)
    {
        CheckRecordIndex(AIndex, Count(A));
        A.removeAt(AIndex);
    }
    static int IndexOf(const QList<T>& A, qint32 AId)
    {
        for (int i = 0; i < A.size(); ++i)
            if (A.at(i).Id == AId)
                return i;
        return -1;
    }
    static QList<T> OfPerson(const QList<T>& A, qint32 APersonId);
};

// The records APredicate holds for, in the list's order.
template <typename T, typename TPredicate>
QList<T> RecordsWhere(const QList<T>& A, TPredicate APredicate)
{
    QList<T> result;
    for (const T& e : A)
        if (APredicate(e))
            result.append(e);
    return result;
}

template <typename T>
QList<T> TRecordArrayHelper<T>::OfPerson(const QList<T>& A, qint32 APersonId)
{
    return RecordsWhere(A, [APersonId](const T& e) { return e.PersonId == APersonId; });
}

// The first record whose day (ADayOf its Date) is ADay's into ARecord, a default record when none.
template <typename T, typename TDayOf>
bool FindRecordOfDay(const QList<T>& A, TDateTime ADay, T& ARecord, TDayOf ADayOf)
{
    const auto day = ADayOf(ADay);
    for (const T& e : A)
        if (ADayOf(e.Date) == day) {
            ARecord = e;
            return true;
        }
    ARecord = T();
    return false;
}

// The records grouped by their PersonId, each person's in the list's order.
template <typename T>
QHash<qint32, QList<T>> RecordsByPerson(const QList<T>& A)
{
    QHash<qint32, QList<T>> result;
    for (const T& e : A)
        result[e.PersonId].append(e);
    return result;
}

// The plain sum of AAmountOf over the records.
template <typename T, typename F>
Currency SumOfRecords(const QList<T>& A, F AAmountOf)
{
    Currency sum;
    for (const T& e : A)
        sum += AAmountOf(e);
    return sum;
}
