/*
 * Turns numbers, amounts, dates and argument lists into text, and text back into numbers. A double
 * or Currency first becomes a TFmtDecimal, a row of decimal digits with a point position, and
 * rounding, section choice and layout then work on those digits instead of the binary value. NaN
 * and infinity have no digits, so they are answered before that step. Dates are decoded into
 * fields and written letter run by letter run. Separators, names and currency layout come from the
 * TFormatSettings passed in. The Try parsers return false and leave the output alone on failure;
 * the StrTo functions build on them.
 */
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include "platform/rtl/DecimalInternal.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// |value| = 0.Digits x 10^Point; Digits has no leading or trailing zeros, empty for zero.
struct TFmtDecimal {
    // May stay set on a value that rounding has reduced to zero, so code that prints a minus also
    // has to rule out zero.
    bool Negative = false;
    // Plain characters '0' to '9', so a carry is done in place by raising a character.
    std::string Digits;
    // 1234.5 is "12345" with Point 4, 0.05 is "5" with Point -1 and 1200 is "12" with Point 4;
    // zero has Point 0.
    int Point = 0;
    bool IsZero() const { return Digits.empty(); }
};

// Restores the form the struct promises after digits were built or rounded. A dropped leading zero
// moves the point by one, so "0012" with Point 3 becomes "12" with Point 1. A trailing zero goes
// without touching Point, as it adds nothing to a fraction.
void FmtNormalize(TFmtDecimal& D)
{
    std::size_t lead = 0;
    while (lead < D.Digits.size() && D.Digits[lead] == '0')
        ++lead;
    D.Digits.erase(0, lead);
    D.Point -= static_cast<int>(lead);
    while (!D.Digits.empty() && D.Digits.back() == '0')
        D.Digits.pop_back();
    if (D.Digits.empty())
        D.Point = 0;
}

// Writes out the digits of the integer and places the point: mantissa 12345 with exponent -4 has
// five digits, so Point is 5 - 4 = 1 and the value reads 1.2345. A zero mantissa yields no digits,
// and FmtNormalize then sets Point to 0.
TFmtDecimal FmtFromMantissa(__int128 AMantissa, int AExponent)
{
    TFmtDecimal d;
    d.Negative = AMantissa < 0;
    unsigned __int128 u = d.Negative ? static_cast<unsigned __int128>(-AMantissa) : static_cast<unsigned __int128>(AMantissa);
    std::string s;
    // The remainders arrive lowest digit first, hence the insertion at the front.
    while (u != 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    }
    d.Digits = s;
    d.Point = static_cast<int>(s.size()) + AExponent;
    FmtNormalize(d);
    return d;
}

// Starts from the shortest text that reads back as the same double, so 0.1 is the single digit 1
// and not its long binary expansion. AValue must be finite; the callers test that first.
TFmtDecimal FmtFromDouble(double AValue)
{
    __int128 m;
    int e;
    ardeno::detail::ShortestDecimal(AValue, m, e);
    TFmtDecimal d = FmtFromMantissa(m, e);
    // The sign comes from the double itself, and minus zero is turned into plain zero.
    d.Negative = std::signbit(AValue) && !d.IsZero();
    return d;
}

// Raw() is taken as a count of ten-thousandths, so 12345 is 1.2345 and no binary fraction is
// involved.
TFmtDecimal FmtFromCurrency(Currency AValue)
{
    return FmtFromMantissa(AValue.Raw(), -4);
}

// Keeps the first AKeep digits, rounding half away from zero on the decimal digits.
void FmtRoundKeep(TFmtDecimal& D, int AKeep)
{
    // Nothing lies beyond the kept digits. Reading Digits[AKeep] below relies on this return.
    if (AKeep >= static_cast<int>(D.Digits.size()))
        return;
    // The value is under a tenth of the rounding unit and becomes zero: 0.004 to one decimal has
    // Point -2, which leaves -1 digits to keep.
    if (AKeep < 0) {
        D.Digits.clear();
        D.Point = 0;
        return;
    }
    // The first dropped digit decides alone. With AKeep 0 the value may still round up: 0.6 to no
    // decimals drops the 6, finds no digit to raise and becomes 1 through the insertion below.
    const bool up = D.Digits[static_cast<std::size_t>(AKeep)] >= '5';
    D.Digits.resize(static_cast<std::size_t>(AKeep));
    if (up) {
        int i = AKeep - 1;
        // The carry runs left over nines. 9.96 to one decimal keeps "99", which turns into "00",
        // gets a 1 in front and Point 2, and is normalized to 10.
        while (i >= 0 && D.Digits[static_cast<std::size_t>(i)] == '9') {
            D.Digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            D.Digits.insert(D.Digits.begin(), '1');
            ++D.Point;
        } else {
            ++D.Digits[static_cast<std::size_t>(i)];
        }
    }
    FmtNormalize(D);
}

void FmtRoundDecimals(TFmtDecimal& D, int ADecimals) { FmtRoundKeep(D, D.Point + ADecimals); }

// Digits left of the point ("" for a value below one).
std::string FmtIntDigits(const TFmtDecimal& D)
{
    if (D.Point <= 0)
        return {};
    // Digits holds no trailing zeros, so those of a round number are put back: "12" with Point 4
    // gives "1200".
    std::string s = D.Digits.substr(0, std::min<std::size_t>(D.Digits.size(), static_cast<std::size_t>(D.Point)));
    s.append(static_cast<std::size_t>(D.Point) - s.size(), '0');
    return s;
}

// The first ACount digits right of the point, zero-padded.
std::string FmtFracDigits(const TFmtDecimal& D, int ACount)
{
    std::string s;
    for (int i = 0; i < ACount; ++i) {
        // An index outside Digits stands for a zero. 0.05 has Point -1, so its first decimal is
        // index -1, a zero, and its second is index 0, the 5.
        const int idx = D.Point + i;
        s += (idx >= 0 && idx < static_cast<int>(D.Digits.size())) ? D.Digits[static_cast<std::size_t>(idx)] : '0';
    }
    return s;
}

// A separator follows a digit when the number of digits still to come is a positive multiple of
// three: in 1234567 that is after the 1 and after the 4. A null ThousandSeparator switches
// grouping off.
QString FmtGroup(const std::string& AInt, const TFormatSettings& S, bool AGroup)
{
    QString r;
    const int n = static_cast<int>(AInt.size());
    for (int i = 0; i < n; ++i) {
        r += QLatin1Char(AInt[static_cast<std::size_t>(i)]);
        const int left = n - i - 1;
        if (AGroup && !S.ThousandSeparator.isNull() && left > 0 && left % 3 == 0)
            r += S.ThousandSeparator;
    }
    return r;
}

// AMinDigits is a minimum: exponent 3 with three digits is 003, while a longer exponent is printed
// in full. The minus of a negative exponent is written whatever APlus says.
QString FmtExponentPart(int AExp, int AMinDigits, bool APlus)
{
    QString r = QStringLiteral("E");
    if (AExp < 0)
        r += u'-';
    else if (APlus)
        r += u'+';
    r += QString::number(std::abs(AExp)).rightJustified(AMinDigits, u'0');
    return r;
}

// Scientific form with APrecision significant digits, all shown (ffExponent).
QString FmtScientific(TFmtDecimal D, int APrecision, int AMinExpDigits, const TFormatSettings& S, bool ATrim, bool APlus)
{
    // Rounds its own copy of the value. The sign is not written here, so callers put it in front.
    FmtRoundKeep(D, APrecision);
    std::string digits = D.Digits.empty() ? std::string("0") : D.Digits;
    if (!ATrim)
        digits.append(static_cast<std::size_t>(std::max(0, APrecision - static_cast<int>(digits.size()))), '0');
    // Digits are stored as 0.ddd but shown as d.dd, so the exponent is one less than Point. 1234.5
    // at three digits is "123" with Point 4 and ends in E+003 when three exponent digits and a
    // plus are asked for.
    const int exp = D.IsZero() ? 0 : D.Point - 1;
    QString r;
    r += QLatin1Char(digits[0]);
    if (digits.size() > 1) {
        r += S.DecimalSeparator;
        r += QString::fromLatin1(digits.substr(1));
    }
    return r + FmtExponentPart(exp, AMinExpDigits, APlus);
}

// Walks a small pattern in which $ stands for the currency string and 1 for the finished, unsigned
// number; other characters are copied. With NegCurrFormat 8 the number 5,00 and the string zł give
// -5,00 zł.
QString FmtCurrencyPlace(const QString& ANumber, bool ANegative, const TFormatSettings& S)
{
    static const char* const kPos[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const kNeg[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                       "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // The clamp keeps a setting outside the tables from reading past their ends.
    const char* pattern = ANegative ? kNeg[std::clamp(S.NegCurrFormat, 0, 15)] : kPos[std::clamp(S.CurrencyFormat, 0, 3)];
    QString r;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$')
            r += S.CurrencyString;
        else if (*p == '1')
            r += ANumber;
        else
            r += QLatin1Char(*p);
    }
    return r;
}

// APrecision limits the significant digits. ADigits means decimals for the fixed, number and
// currency styles, but the minimum count of exponent digits for the general and exponent styles. D
// is a copy, so rounding it does not reach the caller.
QString FmtFloatToText(TFmtDecimal D, TFloatFormat AFormat, int APrecision, int ADigits, const TFormatSettings& S)
{
    if (APrecision < 1 || APrecision > 19) // 19 digits serve a whole Currency
        APrecision = 15;
    switch (AFormat) {
    case TFloatFormat::ffGeneral: {
        FmtRoundKeep(D, APrecision);
        if (D.IsZero())
            return QStringLiteral("0");
        const QString sign = D.Negative ? QStringLiteral("-") : QString();
        // Plain notation covers 0.0001, which has Point -3, up to APrecision integer digits.
        // 0.00001 has Point -4 and becomes 1E-5 when ADigits is 0.
        if (D.Point > APrecision || D.Point < -3)
            return sign + FmtScientific(D, APrecision, ADigits, S, true, false);
        QString r = QString::fromLatin1(FmtIntDigits(D));
        if (r.isEmpty())
            r = QStringLiteral("0");
        const int frac = static_cast<int>(D.Digits.size()) - D.Point;
        if (frac > 0)
            r += S.DecimalSeparator + QString::fromLatin1(FmtFracDigits(D, frac));
        return sign + r;
    }
    case TFloatFormat::ffExponent: {
        const QString sign = D.Negative && !D.IsZero() ? QStringLiteral("-") : QString();
        // The rounded copy tells whether a digit is left, so a zero gets no minus; FmtScientific
        // does its own rounding from D.
        TFmtDecimal r = D;
        FmtRoundKeep(r, APrecision);
        return (r.IsZero() ? QString() : sign) + FmtScientific(D, APrecision, std::clamp(ADigits, 0, 4), S, false, true);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        ADigits = std::clamp(ADigits, 0, 18);
        FmtRoundKeep(D, APrecision);
        if (D.Point > APrecision) {
            // A number with more integer digits than APrecision switches to scientific form,
            // except a currency, which stays in plain digits with zeros past the precision.
            if (AFormat != TFloatFormat::ffCurrency)
                return QString(D.Negative ? QStringLiteral("-") : QString()) + FmtScientific(D, APrecision, 3, S, false, true);
        }
        FmtRoundDecimals(D, ADigits);
        const std::string intPart = FmtIntDigits(D);
        QString r = intPart.empty() ? QStringLiteral("0") : FmtGroup(intPart, S, AFormat != TFloatFormat::ffFixed);
        if (ADigits > 0)
            r += S.DecimalSeparator + QString::fromLatin1(FmtFracDigits(D, ADigits));
        // Tested after rounding: -0.001 to two decimals has no digits left and prints without a
        // sign.
        const bool negative = D.Negative && !D.IsZero();
        if (AFormat == TFloatFormat::ffCurrency)
            return FmtCurrencyPlace(r, negative, S);
        return negative ? u'-' + r : r;
    }
    }
    return {};
}

// Expects NaN or an infinity; a finite value would come out as INF or -INF, so callers test first.
QString FmtSpecial(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- FormatFloat ----------------------------------------------------------------------------------

QStringList FmtSplitSections(const QString& AFormat)
{
    // Quotes stay in the pieces for the later passes to handle, and a semicolon inside them does
    // not split. The list has at least one entry, so sections[0] can be read without a check.
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : AFormat) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

// What one section asks for, counted before printing because rounding and digit placement need the
// totals.
struct TFmtPattern {
    int IntPlaceholders = 0;   // 0 and # before the point
    int FracPlaceholders = 0;  // 0 and # after the point
    int FracZeros = 0;         // the last '0' after the point, counted from the point
    bool Thousands = false;
    bool Scientific = false;
};

// Has to agree with FmtApplySection on what is quoted and what is a placeholder, since that
// function places digits by these counts. "#,##0.00##" gives 4 integer placeholders, 4 fraction
// placeholders, FracZeros 2 and Thousands.
TFmtPattern FmtAnalyze(const QString& ASection)
{
    TFmtPattern p;
    bool afterPoint = false;
    QChar quote;
    for (int i = 0; i < ASection.size(); ++i) {
        const QChar c = ASection[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (p.Scientific) {
            continue; // exponent digits are not number placeholders
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.FracPlaceholders;
                // A zero also fixes the # places before it: "0.#0" gives FracZeros 2, so both
                // decimals are printed.
                if (c == u'0')
                    p.FracZeros = p.FracPlaceholders;
            } else {
                ++p.IntPlaceholders;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.Thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < ASection.size() && (ASection[i + 1] == u'+' || ASection[i + 1] == u'-')) {
            // An E without a plus or minus after it does not get here and is ordinary text.
            p.Scientific = true;
        }
    }
    return p;
}

// Rounds the value to what the section can show, splits it into integer and fraction digits, then
// walks the section and fills its placeholders. Literal text between placeholders is kept in its
// place. AWriteMinus is false when the section shows the sign in its own way.
QString FmtApplySection(const QString& ASection, TFmtDecimal D, bool AWriteMinus, const TFormatSettings& S)
{
    const TFmtPattern p = FmtAnalyze(ASection);
    int exponent = 0;
    std::string intDigits;
    std::string fracDigits;
    if (p.Scientific) {
        // The integer placeholders set how many digits stand before the point. 12345 with
        // "0.00E+00" keeps 1 + 2 digits, "123" with Point 5; the exponent becomes 5 - 1 = 4 and
        // Point becomes 1, which prints as 1.23E+04 with a dot as separator.
        const int intCount = std::max(1, p.IntPlaceholders);
        FmtRoundKeep(D, intCount + p.FracPlaceholders);
        if (!D.IsZero()) {
            exponent = D.Point - intCount;
            D.Point = intCount;
        }
    } else {
        FmtRoundDecimals(D, p.FracPlaceholders);
    }
    intDigits = FmtIntDigits(D);
    fracDigits = FmtFracDigits(D, p.FracPlaceholders);
    // Optional # places lose their trailing zeros, while the first FracZeros digits stay: 1.5 with
    // "0.00##" starts as "5000" and ends as "50".
    while (static_cast<int>(fracDigits.size()) > p.FracZeros && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    QString r;
    if (AWriteMinus && D.Negative && !D.IsZero())
        r += u'-';
    const int nInt = static_cast<int>(intDigits.size());
    int placeholderLeft = p.IntPlaceholders; // placeholders before the point not yet met
    int fracIndex = 0;
    bool afterPoint = false;
    // Set by the first 0 before the point; from there on a missing integer digit prints as zero,
    // so 7 with "#00" gives 07.
    bool padding = false;
    auto putIntDigit = [&](int APosition /* digits still to come right of this one, plus one */) {
        // Positions count from the right with 1 for the units, so 1234 has its 1 at position 4 and
        // index 0. A place left of the first digit prints nothing, separator included, until
        // padding is on.
        const int idx = nInt - APosition;
        if (idx >= 0) {
            r += QLatin1Char(intDigits[static_cast<std::size_t>(idx)]);
        } else if (padding) {
            r += u'0';
        } else {
            return;
        }
        // With grouping on, the separator goes after positions 4, 7 and so on.
        if (p.Thousands && !S.ThousandSeparator.isNull() && APosition > 1 && (APosition - 1) % 3 == 0)
            r += S.ThousandSeparator;
    };
    for (int i = 0; i < ASection.size(); ++i) {
        const QChar c = ASection[i];
        if (c == u'\'' || c == u'"') {
            const int end = ASection.indexOf(c, i + 1);
            const int stop = end < 0 ? ASection.size() : end;
            r += ASection.mid(i + 1, stop - i - 1);
            // The loop's own increment then steps over the closing quote.
            i = stop;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // 1234567 with ",0" has one placeholder: positions 7 down to 2 are written here and
            // position 1 by the call further down.
            if (placeholderLeft == p.IntPlaceholders) {
                // the first placeholder carries every digit the pattern has no room for
                for (int pos = nInt; pos > placeholderLeft; --pos)
                    putIntDigit(pos);
            }
            if (c == u'0')
                padding = true;
            putIntDigit(placeholderLeft);
            --placeholderLeft;
        } else if ((c == u'0' || c == u'#') && afterPoint) {
            // Trimming can leave fewer digits than placeholders; the places left over print
            // nothing.
            if (fracIndex < static_cast<int>(fracDigits.size()))
                r += QLatin1Char(fracDigits[static_cast<std::size_t>(fracIndex)]);
            ++fracIndex;
        } else if (c == u'.') {
            // No decimals left means no separator: 5 with "0.##" is just 5.
            if (!afterPoint && !fracDigits.empty())
                r += S.DecimalSeparator;
            afterPoint = true;
        } else if (c == u',') {
            // grouping flag, not printed
        } else if ((c == u'E' || c == u'e') && i + 1 < ASection.size() && (ASection[i + 1] == u'+' || ASection[i + 1] == u'-')) {
            const bool plus = ASection[i + 1] == u'+';
            int zeros = 0;
            int j = i + 2;
            // The zeros after the sign set the minimum width of the exponent, and are used up here
            // so that the main loop does not take them for fraction places.
            while (j < ASection.size() && ASection[j] == u'0') {
                ++zeros;
                ++j;
            }
            r += c;
            if (exponent < 0)
                r += u'-';
            else if (plus)
                r += u'+';
            r += QString::number(std::abs(exponent)).rightJustified(std::max(1, zeros), u'0');
            i = j - 1;
        } else {
            r += c;
        }
    }
    return r;
}

// Chooses between up to three sections, for positive, negative and zero values. Where the negative
// section is absent or empty, the positive one serves with a minus added. ADoubleForEmpty matters
// when the format is empty and AHaveDouble is set.
QString FmtFormatFloat(const QString& AFormat, const TFmtDecimal& AValue, const TFormatSettings& S,
                       double ADoubleForEmpty, bool AHaveDouble)
{
    // Without a pattern a double is shown with up to 15 significant digits and a Currency with up
    // to 19.
    if (AFormat.isEmpty()) {
        if (AHaveDouble)
            return FloatToStr(ADoubleForEmpty, S);
        return FmtFloatToText(AValue, TFloatFormat::ffGeneral, 19, 0, S);
    }
    const QStringList sections = FmtSplitSections(AFormat);
    const QString& positive = sections[0];
    const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();

    const QString* section = &positive;
    bool writeMinus = true;
    if (AValue.Negative && hasNegative) {
        section = &sections[1];
        writeMinus = false;
    }
    // The zero section serves every value that the chosen section would round to zero.
    TFmtDecimal probe = AValue;
    // A trial rounding with the digits of the chosen section. -0.004 with "0.00;(0.00)" rounds to
    // zero and so prints through the positive section, not as a zero in brackets.
    const TFmtPattern p = FmtAnalyze(*section);
    if (p.Scientific)
        FmtRoundKeep(probe, std::max(1, p.IntPlaceholders) + p.FracPlaceholders);
    else
        FmtRoundDecimals(probe, p.FracPlaceholders);
    if (probe.IsZero()) {
        if (hasZero)
            return FmtApplySection(sections[2], TFmtDecimal(), false, S);
        return FmtApplySection(positive, TFmtDecimal(), false, S);
    }
    return FmtApplySection(*section, AValue, writeMinus, S);
}

// ---- Format ---------------------------------------------------------------------------------------

[[noreturn]] void FmtInvalid(const QString& AFormat)
{
    // The function does not return, so callers carry on below the call as if the check had passed.
    throw EConvertError(QStringLiteral("Format „%1” jest nieprawidłowy lub niezgodny z argumentem.").arg(AFormat));
}

// Integer specifiers and '*' accept these types alone; a bool, a double or a number held as text
// makes Format throw.
bool FmtIsInteger(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Currency is not a built-in Qt type, so it is matched by its meta type. An integer argument is
// refused for %f and its relatives, not converted.
bool FmtIsFloat(const QVariant& V)
{
    return V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float || V.metaType() == QMetaType::fromType<Currency>();
}

bool FmtIsText(const QVariant& V)
{
    return V.typeId() == QMetaType::QString || V.typeId() == QMetaType::QChar || V.typeId() == QMetaType::QByteArray
        || V.typeId() == QMetaType::Char;
}

// Bytes are read as UTF-8 and a single char as Latin-1.
QString FmtText(const QVariant& V)
{
    if (V.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(V.toByteArray());
    if (V.typeId() == QMetaType::Char)
        return QString(QLatin1Char(V.value<char>()));
    return V.toString();
}

bool FmtIsUnsigned(const QVariant& V)
{
    const int t = V.typeId();
    return t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::ULong || t == QMetaType::UShort
        || t == QMetaType::UChar;
}

// Counts Long and ULong as 64-bit. Format uses the answer to decide whether %u and %x cut a signed
// value to 32 bits.
bool FmtIs64(const QVariant& V)
{
    const int t = V.typeId();
    return t == QMetaType::LongLong || t == QMetaType::ULongLong || t == QMetaType::Long || t == QMetaType::ULong;
}

// ADouble is needed by the caller to print NAN or INF. A Currency has no such values, so that
// branch reports finite and leaves ADouble untouched.
TFmtDecimal FmtFloatArg(const QVariant& V, bool& AFinite, double& ADouble)
{
    if (V.metaType() == QMetaType::fromType<Currency>()) {
        AFinite = true;
        return FmtFromCurrency(V.value<Currency>());
    }
    ADouble = V.toDouble();
    AFinite = std::isfinite(ADouble);
    return AFinite ? FmtFromDouble(ADouble) : TFmtDecimal();
}

} // namespace

// ---- settings -------------------------------------------------------------------------------------

TFormatSettings TFormatSettings::Polish()
{
    // The Polish conventions are the default member values, so a default-constructed object is
    // enough.
    return TFormatSettings();
}

TFormatSettings TFormatSettings::Invariant()
{
    // Fields not assigned below, such as TimeSeparator and CurrencyDecimals, keep their default
    // values.
    TFormatSettings s;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'/';
    s.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, dd mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.CurrencyString = QStringLiteral("\u00a4");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                         QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                         QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    s.LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                        QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
                        QStringLiteral("November"), QStringLiteral("December")};
    // Starts with Sunday because FmtDateTimeInto indexes the day names with 0 for Sunday; month
    // names are indexed by the month minus one.
    s.ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                       QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    s.LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                      QStringLiteral("Saturday")};
    return s;
}

const TFormatSettings& DefaultFormatSettings()
{
    // Built on first use and kept until the program ends, so callers may hold the returned
    // reference.
    static const TFormatSettings settings = TFormatSettings::Polish();
    return settings;
}

// ---- numbers to text ------------------------------------------------------------------------------

QString FloatToStrF(double AValue, TFloatFormat AFormat, int APrecision, int ADigits, const TFormatSettings& ASettings)
{
    if (!std::isfinite(AValue))
        return FmtSpecial(AValue);
    return FmtFloatToText(FmtFromDouble(AValue), AFormat, APrecision, ADigits, ASettings);
}

QString FloatToStr(double AValue, const TFormatSettings& ASettings)
{
    // Fifteen digits hide the tail of binary arithmetic: the sum 0.1 + 0.2 shows as three tenths,
    // not with its 17 digits.
    return FloatToStrF(AValue, TFloatFormat::ffGeneral, 15, 0, ASettings);
}

QString CurrToStr(Currency AValue, const TFormatSettings& ASettings)
{
    return FmtFloatToText(FmtFromCurrency(AValue), TFloatFormat::ffGeneral, 19, 0, ASettings);
}

QString FormatFloat(const QString& AFormat, double AValue, const TFormatSettings& ASettings)
{
    if (!std::isfinite(AValue))
        return FmtSpecial(AValue);
    return FmtFormatFloat(AFormat, FmtFromDouble(AValue), ASettings, AValue, true);
}

QString FormatCurr(const QString& AFormat, Currency AValue, const TFormatSettings& ASettings)
{
    return FmtFormatFloat(AFormat, FmtFromCurrency(AValue), ASettings, 0, false);
}

QString FormatAmount(Currency AValue)
{
    // Grouped thousands, at least one integer digit and exactly two decimals, rounded half away
    // from zero: 1234.565 ends in 57 and 0.5 starts with 0.
    return FormatCurr(QStringLiteral(",0.00"), AValue);
}

QString IntToStr(std::int64_t AValue)
{
    return QString::number(AValue);
}

QString IntToHex(std::uint64_t AValue, int ADigits)
{
    // Pads to at least ADigits and does not cut a longer value: 255 with 4 digits is 00FF.
    return QString::number(AValue, 16).toUpper().rightJustified(ADigits, u'0');
}

// ---- Format ---------------------------------------------------------------------------------------

QString Format(const QString& AFormat, const QVariantList& AArgs)
{
    return Format(AFormat, AArgs, DefaultFormatSettings());
}

QString Format(const QString& AFormat, const QVariantList& AArgs, const TFormatSettings& S)
{
    // Copies plain text and replaces specifiers of the form %[index:][-][width][.precision]type.
    // Arguments are taken in order from argIndex, and a '*' in place of a number uses one up too.
    // A wrong type or a broken specifier throws, so no partial text is returned.
    QString out;
    int argIndex = 0;
    const int n = AFormat.size();
    auto nextArg = [&]() -> const QVariant& {
        // Too few arguments raise an error; surplus ones are ignored.
        if (argIndex >= AArgs.size())
            throw EConvertError(QStringLiteral("Brak argumentu dla formatu „%1”.").arg(AFormat));
        return AArgs[argIndex++];
    };
    // A number of the specifier: digits or '*' (taken from the arguments); -1 when absent.
    auto readNumber = [&](int& i) -> int {
        if (i < n && AFormat[i] == u'*') {
            ++i;
            const QVariant& v = nextArg();
            if (!FmtIsInteger(v))
                FmtInvalid(AFormat);
            return v.toInt();
        }
        if (i >= n || !AFormat[i].isDigit())
            return -1;
        qint64 value = 0;
        while (i < n && AFormat[i].isDigit()) {
            value = value * 10 + AFormat[i].digitValue();
            // Tested after each digit, so neither the accumulator nor the cast to int can
            // overflow.
            if (value > 1000000)
                FmtInvalid(AFormat);
            ++i;
        }
        return static_cast<int>(value);
    };

    out.reserve(n + 32);
    for (int i = 0; i < n; ++i) {
        if (AFormat[i] != u'%') {
            // The text up to the next specifier in one piece.
            qsizetype end = AFormat.indexOf(u'%', i);
            if (end < 0)
                end = n;
            out += QStringView(AFormat).sliced(i, end - i);
            // One short of the specifier, because the loop increments i.
            i = static_cast<int>(end) - 1;
            continue;
        }
        ++i;
        if (i >= n)
            FmtInvalid(AFormat);
        if (AFormat[i] == u'%') {
            out += u'%';
            continue;
        }
        // index ":"
        int number = readNumber(i);
        // The number just read is an index if a colon follows and the width otherwise. "%1:s %s"
        // prints arguments 1 and 2, counted from 0, since counting goes on from the index; "%:d"
        // means index 0.
        if (i < n && AFormat[i] == u':') {
            if (number < 0)
                number = 0;
            argIndex = number;
            ++i;
            number = -1;
        }
        bool leftAlign = false;
        // The dash may follow an index but not a width, hence the test on number.
        if (number < 0 && i < n && AFormat[i] == u'-') {
            leftAlign = true;
            ++i;
        }
        int width = number >= 0 ? number : readNumber(i);
        int precision = -1;
        if (i < n && AFormat[i] == u'.') {
            ++i;
            precision = readNumber(i);
            // A dot without digits means precision 0, which differs from no dot at all, where the
            // type's default applies.
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            FmtInvalid(AFormat);
        const QChar type = AFormat[i].toLower();
        // Values for '*' were taken before this point, so "%*d" expects the width first and the
        // number after it.
        const QVariant& arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            if (!FmtIsInteger(arg))
                FmtInvalid(AFormat);
            QString digits;
            bool negative = false;
            if (type == u'd') {
                if (FmtIsUnsigned(arg)) {
                    digits = QString::number(arg.toULongLong());
                } else {
                    const qlonglong v = arg.toLongLong();
                    negative = v < 0;
                    digits = QString::number(v);
                    // Dropping the minus from the text, rather than negating v, also works for the
                    // smallest 64-bit value.
                    if (negative)
                        digits.remove(0, 1);
                }
            } else {
                // unsigned and hexadecimal views of the value's own width
                std::uint64_t u = FmtIsUnsigned(arg) ? arg.toULongLong() : static_cast<std::uint64_t>(arg.toLongLong());
                // A signed value narrower than 64 bits was widened with its sign, so it is cut
                // back: an Int of -1 prints as FFFFFFFF under %x.
                if (!FmtIs64(arg) && !FmtIsUnsigned(arg))
                    u &= 0xFFFFFFFFull;
                digits = type == u'u' ? QString::number(u) : QString::number(u, 16).toUpper();
            }
            // Zeros go in before the sign is added: -42 with %.5d is -00042.
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            text = negative ? u'-' + digits : digits;
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            if (!FmtIsFloat(arg))
                FmtInvalid(AFormat);
            bool finite = true;
            double dbl = 0;
            const TFmtDecimal value = FmtFloatArg(arg, finite, dbl);
            // NaN and infinity ignore the precision but still get the width padding at the end.
            if (!finite) {
                text = FmtSpecial(dbl);
                break;
            }
            // Precision means significant digits for e and g, 15 by default. For f, n and m it
            // means decimals, by default 2 or the settings' CurrencyDecimals.
            switch (type.unicode()) {
            case u'e':
                text = FmtFloatToText(value, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, S);
                break;
            case u'g':
                text = FmtFloatToText(value, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, S);
                break;
            case u'f':
                text = FmtFloatToText(value, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, S);
                break;
            case u'n':
                text = FmtFloatToText(value, TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, S);
                break;
            default:
                text = FmtFloatToText(value, TFloatFormat::ffCurrency, 18, precision < 0 ? S.CurrencyDecimals : precision, S);
                break;
            }
            break;
        }
        case u's': {
            if (!FmtIsText(arg))
                FmtInvalid(AFormat);
            text = FmtText(arg);
            // For text the precision is a maximum length.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        case u'p': {
            if (!FmtIsInteger(arg))
                FmtInvalid(AFormat);
            text = QString::number(static_cast<std::uint64_t>(arg.toLongLong()), 16).toUpper().rightJustified(16, u'0');
            break;
        }
        default:
            FmtInvalid(AFormat);
        }
        // The width is a minimum, so longer text is kept whole.
        if (width > text.size())
            text = leftAlign ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        out += text;
    }
    return out;
}

// ---- FormatDateTime -------------------------------------------------------------------------------

namespace {

// Length of the run of one letter from i, whatever its case: 3 at the start of "Mmm-yy". The index
// i must lie inside F.
int FmtCountSame(const QString& F, int i)
{
    const QChar c = F[i].toUpper();
    int k = i;
    while (k < F.size() && F[k].toUpper() == c)
        ++k;
    return k - i;
}

// Looks for a 12-hour marker outside quotes. An unclosed quote makes the rest literal, so the
// search ends there.
bool FmtHasAmPmAfter(const QString& F, int AFrom)
{
    for (int i = AFrom; i < F.size(); ++i) {
        if (F[i] == u'"' || F[i] == u'\'') {
            const int end = F.indexOf(F[i], i + 1);
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        if (F.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
            || F.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0
            || F.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Appends to R the text for F, one letter run at a time, and calls itself for the formats that S
// supplies. ADepth counts that nesting and starts at 0.
void FmtDateTimeInto(QString& R, const QString& F, TDateTime V, const TFormatSettings& S, int ADepth)
{
    // A format in S may itself contain c, t or ddddd. Without this stop a ShortDateFormat of "c"
    // would recurse without end.
    if (ADepth > 3)
        return;
    int year, month, day, hour, minute, second, ms;
    DecodeDate(V, year, month, day);
    DecodeTime(V, hour, minute, second, ms);
    // Qt numbers the days from Monday 1 to Sunday 7, so modulo 7 moves Sunday to 0, where the name
    // arrays begin.
    const int dow = ToQDate(V).dayOfWeek() % 7; // 0 = Sunday
    auto num = [&](int AValue, int AWidth) { R += QString::number(AValue).rightJustified(AWidth, u'0'); };
    // The last format letter met, which decides whether m means month or minute.
    QChar lastToken;
    for (int i = 0; i < F.size();) {
        const QChar c = F[i];
        const QChar u = c.toUpper();
        // Quoted text leaves lastToken as it was, so mm in hh"h"mm is still minutes.
        if (c == u'"' || c == u'\'') {
            const int end = F.indexOf(c, i + 1);
            const int stop = end < 0 ? F.size() : end;
            R += F.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int count = FmtCountSame(F, i);
        QChar token = u;
        switch (u.unicode()) {
        case u'Y':
            // Up to two letters give the last two digits of the year and three or more give four
            // digits: 24 or 2024.
            if (count <= 2)
                num(year % 100, 2);
            else
                num(year, 4);
            i += count;
            break;
        case u'M':
            // Right after an hour, one or two m are minutes. The token is then recorded as N, so
            // another mm directly after them is the month.
            if (lastToken == u'H' && count <= 2) {
                num(minute, count);
                token = u'N';
            } else if (count <= 2) {
                num(month, count);
            } else if (count == 3) {
                R += S.ShortMonthNames[static_cast<std::size_t>(month - 1)];
            } else {
                R += S.LongMonthNames[static_cast<std::size_t>(month - 1)];
            }
            i += count;
            break;
        case u'D':
            if (count <= 2)
                num(day, count);
            else if (count == 3)
                R += S.ShortDayNames[static_cast<std::size_t>(dow)];
            else if (count == 4)
                R += S.LongDayNames[static_cast<std::size_t>(dow)];
            else if (count == 5)
                FmtDateTimeInto(R, S.ShortDateFormat, V, S, ADepth + 1);
            else
                FmtDateTimeInto(R, S.LongDateFormat, V, S, ADepth + 1);
            i += count;
            break;
        case u'H': {
            int h = hour;
            // The marker may stand far behind the hour, so the rest of the format is searched.
            // With it, hours 0 and 12 both show as 12 and hour 13 as 1.
            if (FmtHasAmPmAfter(F, i + count)) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            num(h, std::min(count, 2));
            i += count;
            break;
        }
        case u'N':
            num(minute, std::min(count, 2));
            i += count;
            break;
        case u'S':
            num(second, std::min(count, 2));
            i += count;
            break;
        case u'Z':
            // The width is a minimum: 7 milliseconds are 007 with zzz and 7 with z.
            num(ms, count >= 3 ? 3 : 1);
            i += count;
            break;
        case u'T':
            FmtDateTimeInto(R, count == 1 ? S.ShortTimeFormat : S.LongTimeFormat, V, S, ADepth + 1);
            i += count;
            break;
        case u'C':
            FmtDateTimeInto(R, S.ShortDateFormat, V, S, ADepth + 1);
            // A value at exactly midnight is taken as a date without a time and prints the date
            // alone.
            if (hour != 0 || minute != 0 || second != 0 || ms != 0) {
                R += u' ';
                FmtDateTimeInto(R, S.LongTimeFormat, V, S, ADepth + 1);
            }
            i += 1;
            break;
        case u'A':
            // The text is cut from the format itself, which keeps its case: in the afternoon
            // "AM/PM" gives PM and "am/pm" gives pm. The ampm form takes its strings from the
            // settings instead.
            if (F.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                R += hour >= 12 ? F.mid(i + 3, 2) : F.mid(i, 2);
                i += 5;
            } else if (F.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                R += hour >= 12 ? F.mid(i + 2, 1) : F.mid(i, 1);
                i += 3;
            } else if (F.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                R += hour >= 12 ? S.TimePMString : S.TimeAMString;
                i += 4;
            } else {
                R += c;
                i += 1;
            }
            break;
        case u'/':
            R += S.DateSeparator;
            i += 1;
            token = QChar();
            break;
        case u':':
            R += S.TimeSeparator;
            i += 1;
            token = QChar();
            break;
        default:
            R += c;
            i += 1;
            if (!(u >= u'A' && u <= u'Z'))
                token = QChar();
            break;
        }
        // Only letters count as the previous token: "hh:mm" keeps "mm" as minutes.
        if (!token.isNull())
            lastToken = token;
    }
}

} // namespace

QString FormatDateTime(const QString& AFormat, TDateTime AValue, const TFormatSettings& ASettings)
{
    QString r;
    // An empty format means the short date, followed by the long time unless it is midnight.
    FmtDateTimeInto(r, AFormat.isEmpty() ? QStringLiteral("c") : AFormat, AValue, ASettings, 0);
    return r;
}

QString DateToStr(TDateTime AValue, const TFormatSettings& ASettings)
{
    return FormatDateTime(ASettings.ShortDateFormat, AValue, ASettings);
}

QString DateTimeToStr(TDateTime AValue, const TFormatSettings& ASettings)
{
    return FormatDateTime(QStringLiteral("c"), AValue, ASettings);
}

// ---- text to numbers ------------------------------------------------------------------------------

bool TryStrToFloat(const QString& AText, double& AValue, const TFormatSettings& ASettings)
{
    // Copies the accepted characters into ASCII text with a dot as decimal point and lets strtod
    // convert that. What is not a sign, digit, separator or exponent stops the scan, so INF or a
    // number with a space inside is refused.
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    int i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        s += static_cast<char>(t[i++].unicode());
    int mantissaDigits = 0;
    // isDigit also accepts digits of other scripts, which a cast to char would garble, so the code
    // is limited to ASCII.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        s += static_cast<char>(t[i++].unicode());
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == ASettings.DecimalSeparator) {
        s += '.';
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            s += static_cast<char>(t[i++].unicode());
            ++mantissaDigits;
        }
    }
    // Digits on either side of the separator suffice: with a comma, ",5" and "5," pass, while a
    // lone sign or comma fails.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        s += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            s += static_cast<char>(t[i++].unicode());
        int expDigits = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            s += static_cast<char>(t[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // An overflowing number such as 1e999 becomes infinity in strtod and is refused here.
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return false;
    AValue = v;
    return true;
}

double StrToFloat(const QString& AText, const TFormatSettings& ASettings)
{
    double v = 0;
    if (!TryStrToFloat(AText, v, ASettings))
        throw EConvertError(QStringLiteral("„%1” nie jest prawidłową liczbą zmiennoprzecinkową.").arg(AText));
    return v;
}

bool TryStrToInt64(const QString& AText, std::int64_t& AValue)
{
    // Accepts an optional sign, then decimal digits, or hexadecimal digits after $ or 0x. The sign
    // comes before the prefix: -$10 is -16.
    QString t = AText.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) {
        negative = t[0] == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    unsigned __int128 acc = 0;
    for (QChar c : t) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f')
            d = c.toLower().unicode() - u'a' + 10;
        else
            return false;
        acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Tested after each digit, so a long text cannot overflow the 128-bit accumulator. The
        // exact 64-bit limits follow after the loop.
        if (acc > (static_cast<unsigned __int128>(1) << 64))
            return false;
    }
    // The negative side reaches one further: -9223372036854775808 passes and 9223372036854775808
    // does not.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (base == 10 && acc > limit)
        return false;
    if (base == 16) {
        // hexadecimal text may spell the bit pattern of a negative number, as in the original library
        if (acc > std::numeric_limits<std::uint64_t>::max())
            return false;
        const auto bits = static_cast<std::int64_t>(static_cast<std::uint64_t>(acc));
        AValue = negative ? -bits : bits;
        return true;
    }
    // Negating in 128 bits lets the smallest 64-bit value through without overflow.
    AValue = negative ? static_cast<std::int64_t>(-static_cast<__int128>(acc)) : static_cast<std::int64_t>(acc);
    return true;
}

bool TryStrToInt(const QString& AText, int& AValue)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(AText, v))
        return false;
    const QString t = AText.trimmed();
    const bool hex = t.contains(u'$') || t.contains(QLatin1String("0x"), Qt::CaseInsensitive);
    // Hexadecimal text of up to 32 bits is taken as a bit pattern, so $FFFFFFFF is -1. Without
    // this case the range test below would refuse it.
    if (hex && v >= 0 && v <= 0xFFFFFFFFll) {
        AValue = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    AValue = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& AText)
{
    int v = 0;
    if (!TryStrToInt(AText, v))
        throw EConvertError(QStringLiteral("„%1” nie jest prawidłową liczbą całkowitą.").arg(AText));
    return v;
}

std::int64_t StrToInt64(const QString& AText)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(AText, v))
        throw EConvertError(QStringLiteral("„%1” nie jest prawidłową liczbą całkowitą.").arg(AText));
    return v;
}

int StrToIntDef(const QString& AText, int ADefault)
{
    int v = 0;
    // Text that is no integer or does not fit an int gives ADefault, with no exception.
    return TryStrToInt(AText, v) ? v : ADefault;
}

QString JoinSentences(const QString& AText, const QString& ANext)
{
    // A blank AText returns ANext alone. Otherwise a full stop is added when the text lacks an end
    // mark: "Zapisano" and "Dalej" give "Zapisano. Dalej".
    const QString first = AText.trimmed();
    if (first.isEmpty())
        return ANext;
    const QChar last = first.back();
    const bool closed = last == u'.' || last == u'!' || last == u'?' || last == QChar(0x2026);
    return first + (closed ? QStringLiteral(" ") : QStringLiteral(". ")) + ANext;
}

QString EndSentence(const QString& AText)
{
    // Text without two dots in a row skips the regular expression.
    if (!AText.contains(QStringLiteral("..")))
        return AText;
    // Matches a run of exactly two or four dots at the end of a line, with blanks allowed after
    // it. Three dots are left as an ellipsis, because the run may not touch a further dot on
    // either side.
    static const QRegularExpression doubled(QStringLiteral("(?<!\\.)(\\.\\.|\\.\\.\\.\\.)(?=[ \\t]*(\\r?\\n|$))"));
    QString result;
    qsizetype from = 0;
    for (auto it = doubled.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Puts the run back one dot shorter: "o.o.." becomes "o.o." and four dots become three.
        result += AText.mid(from, m.capturedStart(1) - from) + QString(m.capturedLength(1) - 1, QLatin1Char('.'));
        from = m.capturedEnd(1);
    }
    return result + AText.mid(from);
}
