#pragma once
// How many labels of a window tell that the classification data are missing: the notice is said once.

#include <QLabel>
#include <QString>
#include <QWidget>

inline int KstNoticeCount(const QWidget& AWindow)
{
    int notices = 0;
    for (const QLabel* label : AWindow.findChildren<QLabel*>())
        notices += label->text().contains(QStringLiteral("Brak danych klasyfikacji KŚT")) ? 1 : 0;
    return notices;
}
