#pragma once
// What printout tests read of a section: the value of a pair by its caption, and the pairs' captions in order.

#include "ui/print/uPrintDocument.h"

#include <QString>
#include <QStringList>

// "<brak>" for a pair the section does not have, so that a missing pair never passes for an empty value.
inline QString PrintPairValue(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<brak>");
}

inline QStringList PrintPairCaptions(const TPrintSection& ASection)
{
    QStringList captions;
    for (const TPrintPair& p : ASection.Pairs)
        captions << p.Caption;
    return captions;
}
