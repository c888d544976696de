/*
 * Walks the line once, with a flag for being inside quotes and a buffer for the current field.
 */
#include "platform/rtl/CsvLine.h"

QStringList SplitCsvLine(const QString& ALine, QChar ASeparator)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const QChar c = ALine.at(i);
        if (quoted) {
            if (c == u'"') {
                // With ';' the line "a;""b";c gives the fields a;"b and c.
                if (i + 1 < ALine.size() && ALine.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == ASeparator) {
            cells.append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // No separator follows the last field, so an empty line gives one empty field.
    cells.append(cell);
    return cells;
}
