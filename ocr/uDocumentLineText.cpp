/*
 * Reads amounts, rates, quantities and marks out of short pieces of recognised text with regular
 * expressions. The numeric readers first pass their text through FixOcrZeros, so the patterns meet
 * digits where the scan gave the letter O. The parsing functions clear their output before they
 * try, so a false result leaves zero and no stale value. The patterns are function statics, built
 * on first use and shared by later calls; no other state is kept.
 */
#include "ocr/uDocumentLineText.h"

#include "archive/store/uDocumentParser.h"
#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

QRegularExpression DlCompiled(const QString& APattern)
{
    QRegularExpression re(APattern);
    re.optimize();
    return re;
}

bool DlIsAsciiLetter(QChar C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

QString DlPrepared(const QString& AText)
{
    QString text = AText;
    // The thousands separators in AmountPattern include a plain space but no no-break space, so "1
    // 234,56" printed with the latter would otherwise not be read as one number.
    text.replace(QChar(0x00A0), u' ');
    return OcrTrimText(text);
}

} // namespace

namespace DocumentLines {

QString FixOcrZeros(const QString& AText)
{
    QString t = AText;
    // Goes left to right and changes the text in place, so a zero just written counts as the digit
    // before the next O. The first character has nothing before it and is left alone.
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i] != u'O' && t[i] != u'o')
            continue;
        const QChar prev = t[i - 1];
        if (!(prev.isDigit() && prev.unicode() < 128) && prev != u',' && prev != u'.')
            continue;
        const bool nextIsOtherLetter = i + 1 < t.size() && DlIsAsciiLetter(t[i + 1]) && t[i + 1] != u'O' && t[i + 1] != u'o';
        if (!nextIsOtherLetter)
            t[i] = u'0';
    }
    return t;
}

const QRegularExpression& AmountPattern()
{
    // The guards on both sides refuse pieces of longer numbers: the date 12.05.2024 gives no
    // amount, because "12.05" is followed by a point and a digit, and "05.20" is preceded by a
    // point.
    static const QRegularExpression re = DlCompiled(QStringLiteral(R"((?<![\d.,])(\d{1,3}(?:[ .,]\d{3})+|\d+)[,.](\d{2})(?!\d|[.,]\d))"));
    return re;
}

const QRegularExpression& RatePattern()
{
    // Group 1 holds a numeric rate and group 2 a word, so callers can tell them apart by
    // hasCaptured(1).
    static const QRegularExpression re = DlCompiled(QStringLiteral(R"((?<![\d.,])(23|22|8|7|5|0)\s?%|(?<![A-Z])(ZW|NP|OO)(?![A-Z]))"));
    return re;
}

} // namespace DocumentLines

bool TryParseLineAmount(const QString& AText, Currency& AAmount)
{
    AAmount = Currency();
    const QString text = DocumentLines::FixOcrZeros(DlPrepared(AText));
    // The sign is taken from the start of the whole text because the pattern captures digits
    // without it: "(123,45)" gives -123.45.
    const bool negative = text.startsWith(u'-') || text.startsWith(u'(');
    QString last;
    auto it = DocumentLines::AmountPattern().globalMatch(text);
    while (it.hasNext())
        last = it.next().captured(0);
    Currency value;
    if (last.isEmpty() || !ParseAmountText(last, value))
        return false;
    AAmount = negative ? -value : value;
    return true;
}

bool TryParseQuantity(const QString& AText, double& AQuantity)
{
    AQuantity = 0;
    const QString trimmed = OcrTrimText(AText);
    // A lone stroke has no digit for the pattern below to find, so it is taken as one before the
    // number is searched for.
    if (trimmed == u"l" || trimmed == u"I" || trimmed == u"|" || trimmed == u"i") {
        AQuantity = 1;
        return true;
    }
    static const QRegularExpression number = DlCompiled(QStringLiteral(R"((?<![\d.,])(\d+(?:[.,]\d+)?))"));
    const QRegularExpressionMatch m = number.match(DocumentLines::FixOcrZeros(AText));
    if (!m.hasMatch())
        return false;
    QString digits = m.captured(1);
    digits.replace(u',', u'.');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return false;
    AQuantity = value;
    return true;
}

int AmountCount(const QString& AText)
{
    int count = 0;
    auto it = DocumentLines::AmountPattern().globalMatch(DocumentLines::FixOcrZeros(AText));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

bool IsAmountOnlyText(const QString& AText)
{
    static const QRegularExpression amounts =
        DlCompiled(QStringLiteral(R"((?<![\d.,])(\d{1,3}(?:[ .,]\d{3})+|\d+)[,.](\d{2})(?!\d|[.,]\d)|\d+(?:[.,]\d+)?\s?%)"));
    static const QRegularExpression marks = DlCompiled(QStringLiteral(R"(\b(?:PLN|ZL|EUR|USD|GBP|CHF)\b|[\s$€£%+\-()])"));
    bool hasDigit = false;
    for (QChar c : AText)
        if (c.isDigit()) {
            hasDigit = true;
            break;
        }
    // Without this check a bare "PLN" or an empty text would be reduced to nothing below and pass
    // as an amount.
    if (!hasDigit)
        return false;
    QString rest = DocumentLines::FixOcrZeros(AText);
    // Amounts and percentages go before the marks, since the marks include whitespace: stripping
    // it first would join "10,00 20,00" into "10,0020,00", which no longer matches. A bare "12" is
    // neither an amount nor a percentage, so it stays and gives false.
    rest.remove(amounts);
    rest = UpperAsciiText(rest);
    rest.remove(marks);
    return rest.isEmpty();
}

bool IsGoodsCodeLine(const QString& AText)
{
    static const QRegularExpression re = DlCompiled(QStringLiteral(R"(^\s*(?:KOD\s+)?(?:HS|CN|EAN|GTIN)\b\s*[:.]?\s*\d)"));
    return re.match(UpperAsciiText(AText)).hasMatch();
}

bool TryParsePremiumAmount(const QString& AText, Currency& AAmount)
{
    AAmount = Currency();
    static const QRegularExpression re = DlCompiled(QStringLiteral(R"(^(\d{1,3}(?:[ .]\d{3})+|\d+)(?:[,.](\d{2}))?\s*(?:ZL|PLN)?\.?$)"));
    QString text = AText;
    text.replace(QChar(0x00A0), u' ');
    text = OcrTrimText(DocumentLines::FixOcrZeros(UpperAsciiText(text)));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // A group needs three digits, so "2.000" becomes 2000.00 while "2.00" stays 2.00 with its
    // decimals in group 2.
    QString whole = m.captured(1);
    whole.remove(u' ');
    whole.remove(u'.');
    const QString decimals = m.hasCaptured(2) ? m.captured(2) : QStringLiteral("00");
    Currency value;
    if (!Currency::TryFromString(whole + u'.' + decimals, value) || value <= Currency())
        return false;
    AAmount = value;
    return true;
}

bool IsCheckMark(const QString& AText)
{
    static const QStringList marks{QStringLiteral("X"),      QStringLiteral("x"),      QStringLiteral("[X]"),
                                   QStringLiteral("[x]"),    QStringLiteral("\u2612"), QStringLiteral("\u2611"),
                                   QStringLiteral("\u25A0"), QStringLiteral("\u2713"), QStringLiteral("\u2714")};
    return marks.contains(OcrTrimText(AText));
}

int32_t CharWidth(const TDocumentLayoutWord& AWord)
{
    // Empty text counts as one character to avoid dividing by zero, and the result is at least 1
    // even for a box without width.
    const auto chars = std::max<qsizetype>(AWord.Text.size(), 1);
    return std::max<int32_t>(static_cast<int32_t>((AWord.Bounds.Right - AWord.Bounds.Left) / chars), 1);
}

Currency CurrencyRound2(double AValue)
{
    return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfEven));
}

bool HasLetter(const QString& AText)
{
    const QString folded = UpperAsciiText(AText);
    return std::any_of(folded.cbegin(), folded.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}
