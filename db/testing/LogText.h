#pragma once
// The program log as tests read it: its whole text (empty when there is none yet), or the lines holding a text.

#include "db/uLogger.h"

#include <QFile>
#include <QString>
#include <QStringList>

inline QString TestLogText()
{
    QFile f(LogFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QStringList TestLogLines(const QString& AContaining)
{
    QStringList found;
    for (const QString& line : TestLogText().split(u'\n'))
        if (line.contains(AContaining))
            found << line;
    return found;
}
