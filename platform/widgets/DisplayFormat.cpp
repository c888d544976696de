#include "platform/widgets/DisplayFormat.h"

#include "platform/rtl/Rounding.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// Splits at ';' outside quotes.
QStringList DisplayFormatSections(const QString& APattern)
{
    QStringList result;
    QString current;
    QChar quote;
    for (QChar ch : APattern) {
        if (!quote.isNull()) {
            current += ch;
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            current += ch;
        } else if (ch == QLatin1Char(';')) {
            result << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    result << current;
    return result;
}

struct TDisplayNumberSection {
    QString Prefix;
    QString Suffix;
    bool Thousands = false;
    int MinInt = 0;
    int MinDec = 0;
    int MaxDec = 0;
    bool HasDigits = false;
};

TDisplayNumberSection ParseDisplaySection(const QString& ASection)
{
    TDisplayNumberSection s;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    QChar quote;
    for (QChar ch : ASection) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                (afterNumber || inNumber ? s.Suffix : s.Prefix) += ch;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            if (inNumber) {
                inNumber = false;
                afterNumber = true;
            }
            continue;
        }
        const bool numberChar = ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char(',')
            || ch == QLatin1Char('.');
        if (numberChar && !afterNumber) {
            inNumber = true;
            s.HasDigits = true;
            if (ch == QLatin1Char('.'))
                afterPoint = true;
            else if (ch == QLatin1Char(','))
                s.Thousands = true;
            else if (afterPoint) {
                ++s.MaxDec;
                if (ch == QLatin1Char('0'))
                    s.MinDec = s.MaxDec;
            } else if (ch == QLatin1Char('0'))
                ++s.MinInt;
            continue;
        }
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? s.Suffix : s.Prefix) += ch;
    }
    return s;
}

// ADigits: the absolute value already rounded, as plain "123.4500" text with MaxDec decimals.
QString ApplyDisplaySection(const TDisplayNumberSection& s, const QString& AAbsText)
{
    if (!s.HasDigits)
        return s.Prefix + s.Suffix;
    const int point = AAbsText.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? AAbsText : AAbsText.left(point);
    QString decPart = point < 0 ? QString() : AAbsText.mid(point + 1);
    while (decPart.size() > s.MinDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart == QLatin1String("0") && s.MinInt == 0)
        intPart.clear();
    while (intPart.size() < s.MinInt)
        intPart.prepend(QLatin1Char('0'));
    if (s.Thousands && intPart.size() > 3) {
        QString grouped;
        const int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += DisplayFormat::ThousandSeparator;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString result = intPart;
    if (!decPart.isEmpty())
        result += DisplayFormat::DecimalSeparator + decPart;
    if (result.isEmpty())
        result = QStringLiteral("0");
    return s.Prefix + result + s.Suffix;
}

// Text of a rounded absolute value with ADecimals digits after the point, and whether it is zero.
QString DisplayAbsDigits(double AValue, int ADecimals)
{
    const double rounded = RoundTo(std::fabs(AValue), -ADecimals, TRoundingMode::HalfAwayFromZero);
    return QString::number(rounded, 'f', ADecimals);
}

QString DisplayCurrencyDigits(Currency AValue, int ADecimals)
{
    const int dec = std::min(ADecimals, 4);
    const Currency rounded = AValue.Abs().Round(dec);
    const std::int64_t raw = rounded.Raw();
    QString text = QString::number(raw / Currency::Scale);
    QString frac = QStringLiteral("%1").arg(raw % Currency::Scale, 4, 10, QLatin1Char('0')).left(dec);
    while (frac.size() < ADecimals)
        frac += QLatin1Char('0');
    if (ADecimals > 0)
        text += QLatin1Char('.') + frac;
    return text;
}

template <class TDigits>
QString FormatDisplaySections(const QString& APattern, bool ANegative, TDigits ADigits)
{
    const QStringList sections = DisplayFormatSections(APattern);
    TDisplayNumberSection first = ParseDisplaySection(sections[0]);
    QString abs = ADigits(first.MaxDec);
    const bool zero = abs.count(QLatin1Char('0')) + abs.count(QLatin1Char('.')) == abs.size();
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        const TDisplayNumberSection z = ParseDisplaySection(sections[2]);
        return ApplyDisplaySection(z, ADigits(z.MaxDec));
    }
    if (ANegative && !zero && sections.size() >= 2 && !sections[1].isEmpty()) {
        const TDisplayNumberSection n = ParseDisplaySection(sections[1]);
        return ApplyDisplaySection(n, ADigits(n.MaxDec));
    }
    const QString text = ApplyDisplaySection(first, abs);
    return ANegative && !zero ? QLatin1Char('-') + text : text;
}

} // namespace

namespace DisplayFormat {

QString FormatNumber(const QString& APattern, double AValue)
{
    if (APattern.isEmpty()) {
        QString text = QString::number(AValue, 'g', 15);
        return text.replace(QLatin1Char('.'), DecimalSeparator);
    }
    return FormatDisplaySections(APattern, AValue < 0, [&](int dec) { return DisplayAbsDigits(AValue, dec); });
}

QString FormatCurrency(const QString& APattern, Currency AValue)
{
    if (APattern.isEmpty())
        return FormatCurrency(QStringLiteral(",0.00"), AValue);
    return FormatDisplaySections(APattern, AValue.Raw() < 0,
                                 [&](int dec) { return DisplayCurrencyDigits(AValue, dec); });
}

QString FormatDateTime(const QString& APattern, const QDateTime& AValue)
{
    static const char* const months[] = {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec",
                                         "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    QString out;
    const QString p = APattern;
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        return n;
    };
    const QDate d = AValue.date();
    const QTime t = AValue.time();
    while (i < p.size()) {
        const QChar c = p[i].toLower();
        int n = 0;
        if (c == QLatin1Char('y')) {
            n = run(c);
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
        } else if (c == QLatin1Char('m')) {
            n = run(c);
            if (n >= 4)
                out += QString::fromUtf8(months[d.month() - 1]);
            else
                out += n == 1 ? QString::number(d.month()) : QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('d')) {
            n = run(c);
            out += n == 1 ? QString::number(d.day()) : QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('h')) {
            n = run(c);
            out += n == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('n')) {
            n = run(c);
            out += QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('s')) {
            n = run(c);
            out += QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = p.indexOf(p[i], i + 1);
            n = (end < 0 ? p.size() : end + 1) - i;
            out += p.mid(i + 1, n - 2 < 0 ? 0 : n - 2);
        } else {
            n = 1;
            out += p[i];
        }
        i += n;
    }
    return out;
}

int PatternDecimals(const QString& APattern)
{
    if (APattern.isEmpty())
        return -1;
    return ParseDisplaySection(DisplayFormatSections(APattern)[0]).MaxDec;
}

} // namespace DisplayFormat
