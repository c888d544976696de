/*
 * Cleans typed text and checks bar code digits; both functions are pure.
 */
#include "platform/rtl/TextRules.h"

QString NormalizeWhitespace(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    bool space = false;
    for (const QChar c : AText) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            space = true;
            continue;
        }
        // The space is written only once another character follows, which drops leading and
        // trailing runs.
        if (space && !result.isEmpty())
            result += QLatin1Char(' ');
        space = false;
        result += c;
    }
    return result;
}

bool IsValidGtin(const QString& AText)
{
    const qsizetype n = AText.size();
    if (n == 0)
        return true;
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        if (c < u'0' || c > u'9')
            return false;
        if (i == n - 1)
            break;
        // From the right, not counting the check digit, weights 3, 1, 3, ...
        const qsizetype fromRight = n - 1 - i;
        sum += (c.unicode() - u'0') * (fromRight % 2 == 1 ? 3 : 1);
    }
    // For 96385074 the weighted sum is 86, so the check digit is 4; the outer % 10 turns 10 into
    // 0.
    return (10 - sum % 10) % 10 == AText[n - 1].unicode() - u'0';
}
