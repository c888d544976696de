/*
 * Rejects out-of-range indexes with ERangeError; a high index of -1, an empty array, rejects all.
 */
#include "platform/rtl/ArrayIndex.h"

#include "platform/rtl/Exception.h"

#include <QString>

void CheckArrayIndex(int AIndex, int AHighIndex)
{
    if (AIndex < 0 || AIndex > AHighIndex)
        throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).").arg(AIndex).arg(AHighIndex));
}
