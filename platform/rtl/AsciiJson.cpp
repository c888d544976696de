/*
 * Builds a quoted JSON string in one pass over the UTF-16 units of the text.
 */
#include "platform/rtl/AsciiJson.h"

QString AsciiJsonString(const QString& AText, bool AEscapeDelete)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // The 2 is for the quotes; escapes may still make the string grow.
    out.reserve(AText.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); continue;
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\b': out += QLatin1String("\\b"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\f': out += QLatin1String("\\f"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        default: break;
        }
        if (u < 32 || u > 127 || (AEscapeDelete && u == 127)) {
            out += QLatin1String("\\u");
            // Four bits per digit, highest first: U+00F3 gives 0, 0, F, 3.
            out += QLatin1Char(hex[(u >> 12) & 0xF]);
            out += QLatin1Char(hex[(u >> 8) & 0xF]);
            out += QLatin1Char(hex[(u >> 4) & 0xF]);
            out += QLatin1Char(hex[u & 0xF]);
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}
