#pragma once
// Reading the unbound grids of the additions windows in their tests.

#include "ui/uAppCodeForm.h"

#include <QPushButton>
#include <QStringList>

inline QString GridText(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }

// The row whose hidden first column holds the id; -1 when none.
inline int GridRowOfId(TGridTableView* AView, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId)
            return i;
    return -1;
}

inline QStringList WindowButtonTexts(QWidget* AForm)
{
    QStringList texts;
    for (const QPushButton* b : AForm->findChildren<QPushButton*>())
        texts << QString(b->text()).remove(u'&');
    return texts;
}
