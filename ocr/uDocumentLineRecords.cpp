/*
 * Totals the proposed lines and compares them with the amount to pay, words the outcome for the
 * user, turns printed VAT rates into fixed codes, and stores lines as JSON and reads them back.
 * The total feeds the difference, which feeds the match test, and the summary text draws on all
 * three. Rate codes are the common currency: lines hold a code, and percents and display texts are
 * derived from it when needed. The JSON writer and reader share their key names and keep numbers
 * as strings.
 */
#include "ocr/uDocumentLines.h"

#include "archive/store/uDocumentParser.h"
#include "users/uRememberedLogin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace {

const Currency DlMatchTolerance = Currency::FromRaw(500); // 0.05

// Plain "0" is not among the codes of DocumentLineRateCodes; zero percent is held as "0 KR".
QString DlRateFromNumber(const QString& ANumber)
{
    return ANumber == u"0" ? QStringLiteral("0 KR") : ANumber;
}

// Takes only a JSON string with digits, an optional sign and a dot before the decimals. A missing
// key or a bare JSON number reads as an empty string and fails, as do grouping and exponents.
bool DlReadJsonAmount(const QJsonObject& ALine, const char* AName, Currency& AValue)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?\d+(?:\.\d+)?$)"));
    const QString text = ALine.value(QLatin1String(AName)).toString();
    return plain.match(text).hasMatch() && Currency::TryFromString(text, AValue);
}

bool DlReadJsonQuantity(const QJsonObject& ALine, double& AValue)
{
    bool ok = false;
    const double value = ALine.value(QLatin1String("quantity")).toString().toDouble(&ok);
    // The conversion also accepts texts such as "inf" and "nan", which would spoil every amount
    // computed from the quantity. AValue is untouched on failure.
    if (!ok || !std::isfinite(value))
        return false;
    AValue = value;
    return true;
}

// Shortest text that reads back as the same double, without grouping or locale.
QString DlQuantityText(double AValue)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    // to_chars writes no terminating zero, so the length is passed. The shortest form of a double
    // fits easily into 64 characters.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

Currency TDocumentLinesProposal::TotalGross() const
{
    Currency total;
    for (const TDocumentLineProposal& line : Lines)
        total += line.Gross;
    return total;
}

Currency TDocumentLinesProposal::Difference() const
{
    // Positive when the lines exceed the amount to pay. Without an expected amount this is simply
    // the total, so check HasExpected before reading it as a deviation.
    return HasExpected ? TotalGross() - Expected : TotalGross();
}

bool TDocumentLinesProposal::MatchesExpected() const
{
    // An empty proposal does not match, even when the amount to pay is zero. The limit is
    // inclusive: 100.05 against 100.00 still matches.
    return HasExpected && Count() > 0 && Difference().Abs() <= DlMatchTolerance;
}

// Builds the sentence in three steps: where the lines come from, which sign corrections were made,
// and how the total compares. With no lines read it returns at once, without the other two.
QString TDocumentLinesProposal::Summary() const
{
    QString text;
    switch (Source) {
    case TDocumentLinesSource::dlsNone:
        return QStringLiteral("Pozycji nie odczytano z rozpoznanego tekstu (ani tabeli pozycji, ani podsumowania stawek) - "
                              "wpisz je z podglądem skanu.");
    case TDocumentLinesSource::dlsTable:
        text = FromTemplate ? QStringLiteral("Pozycje z rozpoznanego tekstu według wzorca dostawcy: %1").arg(Count())
                            : QStringLiteral("Pozycje z rozpoznanego tekstu: %1").arg(Count());
        break;
    case TDocumentLinesSource::dlsRates:
        text = QStringLiteral("Pozycje według stawek z podsumowania skanu: %1").arg(Count());
        break;
    case TDocumentLinesSource::dlsEdited:
        text = QStringLiteral("Pozycje poprawione ręcznie: %1").arg(Count());
        break;
    }
    // Depends on NegatedLine having been stored by whoever called FixNegatedLine, which only
    // returns the number.
    if (NegatedLine > 0)
        text += QStringLiteral(", pozycja %1 z kwotą ujemną (minus nieodczytany - wynika z kwoty do zapłaty)").arg(NegatedLine);
    if (NegativeMerged)
        text += QStringLiteral(", kwoty ujemne odjęte od pozycji tej samej stawki (faktura nie może mieć ujemnych kwot)");
    if (!HasExpected)
        text += QStringLiteral(" - sprawdź z podglądem skanu.");
    else if (MatchesExpected())
        text += QStringLiteral(", suma zgodna z kwotą do zapłaty - sprawdź z podglądem skanu.");
    else
        text += QStringLiteral(", suma brutto %1 różni się od kwoty do zapłaty %2 o %3 - sprawdź z podglądem skanu.")
                    .arg(FormatLineAmount(TotalGross()), FormatLineAmount(Expected), FormatLineAmount(Difference().Abs()));
    return text;
}

const QStringList& DocumentLineRateCodes()
{
    static const QStringList codes{QString(),          QStringLiteral("23"), QStringLiteral("8"),    QStringLiteral("5"),
                                   QStringLiteral("0 KR"), QStringLiteral("zw"), QStringLiteral("np I"), QStringLiteral("oo")};
    return codes;
}

// Gives the percent of a numeric code: "23" gives 23 and "0 KR" gives 0, while "zw" and the empty
// code give false. APercent is set to 0 in the false case too.
bool TryRatePercent(const QString& ACode, int& APercent)
{
    APercent = 0;
    if (ACode == u"0 KR")
        return true;
    // Nine digits are the most that surely fit an int, so the conversion below cannot overflow.
    if (ACode.isEmpty() || ACode.size() > 9)
        return false;
    for (QChar c : ACode)
        if (c < u'0' || c > u'9')
            return false;
    APercent = ACode.toInt();
    return true;
}

// "23" becomes "23%" and "0 KR" becomes "0%"; a code without a percent is shown as it is.
QString VatRateText(const QString& ACode)
{
    int percent = 0;
    return TryRatePercent(ACode, percent) ? QString::number(percent) + u'%' : ACode;
}

QString NormalizeVatRate(const QString& AText)
{
    const QString text = OcrTrimText(AText);
    // Display texts are compared first, so whatever VatRateText shows leads back to its code: "0%"
    // gives "0 KR". An empty text meets the empty code first and stays empty. Only other input
    // goes to the freer parser.
    for (const QString& code : DocumentLineRateCodes())
        if (text.compare(VatRateText(code), Qt::CaseInsensitive) == 0)
            return code;
    return ParseVatRate(text);
}

// Tries the reverse charge phrases, then the rate pattern, then a number standing alone; empty
// means no rate was found. The result can be a code outside DocumentLineRateCodes, such as "22" or
// "7", which TryRatePercent still understands.
QString ParseVatRate(const QString& AText)
{
    // Recognition may read the zero of "0%" as the letter O. The look-behind leaves an O at the
    // end of a word alone, as in "PRO %".
    static const QRegularExpression letterZero(QStringLiteral(R"((?<![A-Z0-9])O(\s?%))"));
    static const QRegularExpression reverse(QStringLiteral("REVERSE CHARGE|ODWROTNE OBCIAZENIE"));
    // Without a percent sign, the whole text must be one of these rates, so a stray number such as
    // 12 is not taken for one.
    static const QRegularExpression bareNumber(QStringLiteral(R"(^\s*(23|22|8|7|5|0)\s*$)"));
    QString folded = UpperAsciiText(AText);
    folded.replace(letterZero, QStringLiteral("0\\1"));
    if (reverse.match(folded).hasMatch())
        return QStringLiteral("np I");
    const QRegularExpressionMatch m = DocumentLines::RatePattern().match(folded);
    if (m.hasMatch()) {
        // Group 1 of the pattern holds a number and group 2 a word.
        if (m.hasCaptured(1))
            return DlRateFromNumber(m.captured(1));
        const QString word = m.captured(2);
        if (word == u"ZW")
            return QStringLiteral("zw");
        if (word == u"NP")
            return QStringLiteral("np I");
        // Every word other than ZW and NP ends here, so a new word in RatePattern needs its own
        // branch above.
        return QStringLiteral("oo");
    }
    const QRegularExpressionMatch n = bareNumber.match(folded);
    return n.hasMatch() ? DlRateFromNumber(n.captured(1)) : QString();
}

QString FormatLineAmount(Currency AAmount)
{
    QString text = AAmount.ToPlainString(2);
    // The sign is taken off before grouping; otherwise "-100" would count four characters and come
    // out as "- 100".
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    QString whole = text.left(point);
    // Going from right to left keeps the remaining positions valid after each insertion: "1234567"
    // becomes "1234 567" and then "1 234 567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' + text.mid(point + 1);
}

// Amounts and quantity are written as strings because LinesFromText refuses bare JSON numbers. A
// renamed key has to change there too.
QString LinesToJson(const QList<TDocumentLineProposal>& ALines)
{
    QString out = QStringLiteral("{\"ver\":1,\"lines\":[");
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const TDocumentLineProposal& line = ALines[i];
        if (i > 0)
            out += u',';
        out += QStringLiteral("{\"name\":") + ProtectedJsonString(line.Name) +
               QStringLiteral(",\"quantity\":") + ProtectedJsonString(DlQuantityText(line.Quantity)) +
               QStringLiteral(",\"unit\":") + ProtectedJsonString(line.UnitName) +
               QStringLiteral(",\"unitNet\":") + ProtectedJsonString(line.UnitNet.ToShortString()) +
               QStringLiteral(",\"net\":") + ProtectedJsonString(line.Net.ToShortString()) +
               QStringLiteral(",\"rate\":") + ProtectedJsonString(line.Rate) +
               QStringLiteral(",\"vat\":") + ProtectedJsonString(line.Vat.ToShortString()) +
               QStringLiteral(",\"gross\":") + ProtectedJsonString(line.Gross.ToShortString()) + u'}';
    }
    return out + QStringLiteral("]}");
}

// All or nothing: ALines is emptied first and filled only after every element has been read, so
// false always leaves it empty. An empty lines array is valid and returns true.
bool TDocumentLineParser::LinesFromText(const QString& AText, QList<TDocumentLineProposal>& ALines)
{
    ALines.clear();
    if (OcrTrimText(AText).isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonValue lines = document.object().value(QLatin1String("lines"));
    if (!lines.isArray())
        return false;
    QList<TDocumentLineProposal> read;
    for (const QJsonValue& element : lines.toArray()) {
        if (!element.isObject())
            return false;
        const QJsonObject o = element.toObject();
        TDocumentLineProposal line;
        // A missing name, unit or rate just stays empty, while a missing or malformed number below
        // rejects the whole text.
        line.Name = o.value(QLatin1String("name")).toString();
        line.UnitName = o.value(QLatin1String("unit")).toString();
        line.Rate = o.value(QLatin1String("rate")).toString();
        if (!DlReadJsonQuantity(o, line.Quantity) || !DlReadJsonAmount(o, "unitNet", line.UnitNet) ||
            !DlReadJsonAmount(o, "net", line.Net) || !DlReadJsonAmount(o, "vat", line.Vat) ||
            !DlReadJsonAmount(o, "gross", line.Gross))
            return false;
        read << line;
    }
    ALines = read;
    return true;
}
