/*
 * Counts, cuts and cleans text by whole characters, stepping over a surrogate pair as one.
 * CleanFileText replaces first and cuts last, because the cut must see the final length.
 */
#include "platform/rtl/FileText.h"

int CharacterCount(const QString& AText)
{
    int n = 0;
    // A low surrogate without its high half before it still counts as one.
    for (qsizetype i = 0; i < AText.size(); ++i)
        if (!(AText.at(i).isLowSurrogate() && i > 0 && AText.at(i - 1).isHighSurrogate()))
            ++n;
    return n;
}

QString LeftCharacters(const QString& AText, int AMax)
{
    qsizetype i = 0;
    for (int chars = 0; i < AText.size() && chars < AMax; ++chars)
        i += (AText.at(i).isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return AText.left(i);
}

QString CleanFileText(const QString& AText, const QString& ADefault, int AMaxLength)
{
    // One pass: controls become spaces and a run of spaces stays one.
    QString s;
    s.reserve(AText.size());
    bool space = false;
    for (QChar c : AText) {
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
        if (c == QLatin1Char(' ')) {
            if (space)
                continue;
            space = true;
        } else {
            space = false;
        }
        s += c;
    }
    s = s.trimmed();
    if (s.isEmpty())
        return ADefault;
    // There are at least as many units as characters, so the cheap size test spares the count for
    // short text.
    if (s.size() > AMaxLength && CharacterCount(s) > AMaxLength)
        s = LeftCharacters(s, AMaxLength).trimmed();
    return s;
}
