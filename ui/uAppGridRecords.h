#pragma once
// A list window's records in an unbound grid whose hidden column 0 holds each record's Id: the read-only list
// itself, the refill that keeps the focused record, and the record of an id among those shown.

#include "ui/uAppCodeForm.h"

#include <QList>
#include <QString>

class TLayoutGroup;

// A read-only list of AHeight; its first column, hidden, holds each row's AKeyCaption (the record's id, or the
// key the rows are found by).
TGridTableView* AddKeyedListGrid(TAppCodeForm* AForm, TLayoutGroup* AGroup, int AHeight,
                                 const QString& AKeyCaption = QStringLiteral("Id"));
// Such a list taking its group's spare height.
TGridTableView* AddRecordListGrid(TAppCodeForm* AForm, TLayoutGroup* AGroup, int AHeight,
                                  const QString& AKeyCaption = QStringLiteral("Id"));

// The index of the record whose AKey (its Id unless told) is AId; -1 for 0 or an id not among them.
template <class TRecord>
int RecordIndexOfId(const QList<TRecord>& ARecords, qint32 AId, qint32 TRecord::*AKey = &TRecord::Id)
{
    if (AId == 0)
        return -1;
    for (int i = 0; i < ARecords.size(); ++i)
        if (ARecords[i].*AKey == AId)
            return i;
    return -1;
}

// One batch: column 0 gets each record's Id and AFill(row, record) the other cells; then the record of
// AFocusId is focused, or without one the record focused before, when it is there.
template <class TRecord, class TFill>
void FillGridRecords(TGridTableView* AView, const QList<TRecord>& ARecords, TFill AFill, qint32 AFocusId = 0)
{
    const qint32 focused = AFocusId != 0 ? AFocusId : FocusedGridInt(AView, 0);
    AView->BeginUpdate();
    try {
        SetGridRowCount(AView, static_cast<int>(ARecords.size()));
        for (int i = 0; i < ARecords.size(); ++i) {
            SetGridValue(AView, i, 0, ARecords[i].Id);
            AFill(i, ARecords[i]);
        }
    } catch (...) {
        AView->EndUpdate();
        throw;
    }
    AView->EndUpdate();
    if (focused != 0)
        LocateGridRow(AView, focused, 0);
}
