#pragma once
// One line of a delimited text file split into its fields, as the imports of the program read them.

#include <QChar>
#include <QString>
#include <QStringList>

// A double quote outside quotes opens a quoted part and is not kept; inside, two give one and a single one
// closes it; the separator outside quotes ends a field. Fields are kept as they stand (not trimmed).
QStringList SplitCsvLine(const QString& ALine, QChar ASeparator);
