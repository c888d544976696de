/*
 * Turns the recognised layout of a document into proposed invoice lines and checks them against
 * the expected gross total when there is one. ProposeLines drives the steps: the table found by
 * geometry, completed by shipping costs or a document-wide rate if its sum is off, then the lines
 * of a learned template, then policy premiums, and last the rate summary. Steps that try to reach
 * the total work on copies and change the caller's lines only on a match. Reverse charge and
 * missing quantities are settled at the end, whichever source gave the lines.
 */
#include "ocr/uDocumentLines.h"

#include "archive/store/uDocumentParser.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const Currency DlLinesTolerance = Currency::FromRaw(500); // 0.05

QStringList DlTextLines(const QList<TDocumentLayoutRow>& ARows, const QString& APlainText)
{
    // Rows from the layout take precedence; the plain text serves only when there are none. Its
    // line ends are unified first so that no carriage return stays at the end of a line.
    if (ARows.isEmpty()) {
        QString text = APlainText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.split(u'\n');
    }
    QStringList lines;
    lines.reserve(ARows.size());
    for (const TDocumentLayoutRow& row : ARows)
        lines << row.Text();
    return lines;
}

} // namespace

bool LinesMatchExpected(const QList<TDocumentLineProposal>& ALines, Currency AExpected)
{
    if (ALines.isEmpty())
        return false;
    Currency total;
    for (const TDocumentLineProposal& line : ALines)
        total += line.Gross;
    return (total - AExpected).Abs() <= DlLinesTolerance;
}

// Looks at no more than ten rows from AFromRow and stops at a change of page. A row counts when it
// holds exactly one amount and the label before it opens with a shipping word. Net and Gross both
// carry the printed amount as it stands, since nothing here tells which of them it is;
// AddShippingLines settles that.
QList<TDocumentLineProposal> ShippingCostLines(const QList<TDocumentLayoutRow>& ARows, int32_t AFromRow, int32_t APage)
{
    static const QRegularExpression shipping(QStringLiteral(
        R"(^(?:KOSZTY?\s+)?(?:WYSYLK|PRZESYLK|TRANSPORT|DOSTAW|FRACHT|OPAKOWA|SPEDYCJ|SHIPPING|FREIGHT|DELIVERY|POSTAGE|HANDLING|PACKAGING))"));
    static const QRegularExpression trailing(QStringLiteral(R"([:\- ]+$)"));
    QList<TDocumentLineProposal> lines;
    for (int32_t r = std::max(AFromRow, 0); r < ARows.size() && r < AFromRow + 10; ++r) {
        if (ARows[r].Page != APage)
            break;
        const QString text = DocumentLines::FixOcrZeros(ARows[r].Text());
        auto it = DocumentLines::AmountPattern().globalMatch(text);
        QRegularExpressionMatch amount;
        int count = 0;
        while (it.hasNext()) {
            amount = it.next();
            ++count;
        }
        if (count != 1)
            continue;
        QString label = OcrTrimText(text.left(amount.capturedStart(0)));
        label.remove(trailing);
        Currency value;
        if (label.isEmpty() || !shipping.match(UpperAsciiText(label)).hasMatch() || !ParseAmountText(amount.captured(0), value) ||
            value <= Currency())
            continue;
        TDocumentLineProposal line;
        line.Name = label;
        line.Net = value;
        line.Gross = value;
        lines << line;
    }
    return lines;
}

// Adds all the shipping lines or none, and only if the total then matches. With one common
// positive rate the printed amounts are tried as net, then as gross: at 23 per cent, 10.00 becomes
// 10.00 + 2.30 = 12.30, or 8.13 + 1.87 = 10.00. Otherwise the amounts are taken as they are, with
// no VAT.
bool AddShippingLines(QList<TDocumentLineProposal>& ALines, const QList<TDocumentLineProposal>& AShipping, Currency AExpected)
{
    if (ALines.isEmpty() || AShipping.isEmpty())
        return false;
    // Lines with differing rates leave this empty, so no single rate is then assumed for the
    // shipping.
    QString rate = ALines.first().Rate;
    for (const TDocumentLineProposal& line : ALines)
        if (line.Rate != rate)
            rate.clear();
    int percent = 0;
    const bool known = TryRatePercent(rate, percent) && percent > 0;
    for (int attempt = 0; attempt < (known ? 2 : 1); ++attempt) {
        QList<TDocumentLineProposal> added = AShipping;
        for (TDocumentLineProposal& line : added) {
            const Currency amount = line.Net;
            line.Rate = rate;
            if (!known) {
                line.Vat = Currency();
                line.Gross = amount;
            } else if (attempt == 0) {
                line.Vat = CurrencyRound2(amount.ToDouble() * percent / 100.0);
                line.Gross = amount + line.Vat;
            } else {
                // VAT is the remainder after the rounded net, not rounded by itself, so that net
                // and VAT add up to the printed amount exactly.
                line.Net = CurrencyRound2(amount.ToDouble() / (1.0 + percent / 100.0));
                line.Vat = amount - line.Net;
                line.Gross = amount;
            }
        }
        if (LinesMatchExpected(ALines + added, AExpected)) {
            ALines += added;
            return true;
        }
    }
    return false;
}

// For tables without a VAT column: takes the single non-zero rate named anywhere in the text and
// applies it to the net amounts, so 200.00 at 23 per cent becomes 246.00. Two different rates make
// the choice ambiguous and nothing is changed. The result is kept only if it reaches the expected
// total, alone or with the shipping lines.
bool ApplyDocumentRate(QList<TDocumentLineProposal>& ALines, const QStringList& ATextLines,
                       const QList<TDocumentLineProposal>& AShipping, Currency AExpected)
{
    if (ALines.isEmpty())
        return false;
    // One line with its own rate or VAT is enough to refuse, as a document-wide rate would
    // overwrite what was read.
    for (const TDocumentLineProposal& line : ALines)
        if (!line.Rate.isEmpty() || !line.Vat.IsZero())
            return false;
    int number = 0;
    for (const QString& textLine : ATextLines) {
        auto it = DocumentLines::RatePattern().globalMatch(DocumentLines::FixOcrZeros(UpperAsciiText(textLine)));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!m.hasCaptured(1))
                continue;
            const int value = m.captured(1).toInt();
            if (value == 0)
                continue;
            if (number != 0 && value != number)
                return false;
            number = value;
        }
    }
    if (number == 0)
        return false;
    QList<TDocumentLineProposal> copy = ALines;
    for (TDocumentLineProposal& line : copy) {
        line.Rate = QString::number(number);
        line.Vat = CurrencyRound2(line.Net.ToDouble() * number / 100.0);
        line.Gross = line.Net + line.Vat;
    }
    if (!LinesMatchExpected(copy, AExpected) && !AddShippingLines(copy, AShipping, AExpected))
        return false;
    ALines = copy;
    return true;
}

void ApplyReverseCharge(QList<TDocumentLineProposal>& ALines, const QStringList& ATextLines)
{
    static const QRegularExpression reverse(QStringLiteral(R"(REVERSE\s+CHARGE|ODWROTNE\s+OBCIAZENIE)"));
    // The lines are joined by spaces so that the phrase is found even when it is broken across two
    // of them.
    if (!reverse.match(UpperAsciiText(ATextLines.join(u' '))).hasMatch())
        return;
    const QString code = ParseVatRate(QStringLiteral("reverse charge"));
    for (TDocumentLineProposal& line : ALines)
        if (line.Rate.isEmpty() && line.Vat.IsZero())
            line.Rate = code;
}

void NormalizeQuantities(QList<TDocumentLineProposal>& ALines)
{
    for (TDocumentLineProposal& line : ALines) {
        if (line.Quantity <= 0) {
            double quotient = 0;
            if (!line.UnitNet.IsZero() && !line.Net.IsZero())
                quotient = RoundTo(line.Net.ToDouble() / line.UnitNet.ToDouble(), -3, TRoundingMode::HalfEven);
            // The quotient is rounded to three decimals, so it is multiplied back and accepted
            // within 0.01 of the net: 100.00 at 30.00 gives 3.333 and 99.99, which passes. A zero
            // price or net, or a negative quotient, falls to one piece priced at the whole net.
            if (quotient > 0 && (CurrencyRound2(quotient * line.UnitNet.ToDouble()) - line.Net).Abs() <= Currency::FromRaw(100)) {
                line.Quantity = quotient;
            } else {
                line.Quantity = 1;
                line.UnitNet = line.Net;
            }
        }
        if (OcrTrimText(line.UnitName).isEmpty())
            line.UnitName = QStringLiteral("szt");
    }
}

TDocumentLinesProposal TDocumentLineParser::ProposeLines(const QString& ALayoutText, const QString& APlainText, Currency AExpected,
                                                         bool AHasExpected, const TDocumentTableTemplate& ATable)
{
    TDocumentLinesProposal proposal;
    proposal.HasExpected = AHasExpected;
    proposal.Expected = AHasExpected ? AExpected : Currency();
    try {
        const QList<TDocumentLayoutWord> words = LayoutWordsFromText(ALayoutText);
        const QList<TDocumentLayoutRow> rows = BuildRows(words);
        const QStringList textLines = DlTextLines(rows, APlainText);

        const TTableLinesResult table = FindTableLines(rows);
        QList<TDocumentLineProposal> lines = table.Lines;
        // Lines that already match are left alone. EndRow above zero also guarantees a row before
        // it, whose page limits the search for shipping. Shipping is tried first with the rates as
        // read; ApplyDocumentRate may try it again once the lines have a rate.
        if (AHasExpected && table.EndRow > 0 && !LinesMatchExpected(lines, AExpected)) {
            const QList<TDocumentLineProposal> shipping = ShippingCostLines(rows, table.EndRow, rows[table.EndRow - 1].Page);
            if (!AddShippingLines(lines, shipping, AExpected))
                ApplyDocumentRate(lines, textLines, shipping, AExpected);
        }
        if (!ATable.IsEmpty() && !rows.isEmpty()) {
            const QList<TDocumentLineProposal> learned = TemplateTableLines(rows, LayoutPagesFromText(ALayoutText), words, ATable);
            // Learned lines replace the generic ones unless only the generic ones reach the
            // expected total. Without an expected total the learned lines win whenever there are
            // any.
            const bool keepGeneric =
                !lines.isEmpty() && AHasExpected && LinesMatchExpected(lines, AExpected) && !LinesMatchExpected(learned, AExpected);
            if (!learned.isEmpty() && !keepGeneric) {
                lines = learned;
                proposal.FromTemplate = true;
            }
        }
        if (lines.isEmpty())
            lines = PolicyPremiumLines(rows);
        if (!lines.isEmpty()) {
            proposal.Source = TDocumentLinesSource::dlsTable;
        } else {
            lines = RateSummaryLines(textLines);
            if (!lines.isEmpty())
                proposal.Source = TDocumentLinesSource::dlsRates;
        }
        ApplyReverseCharge(lines, textLines);
        NormalizeQuantities(lines);
        proposal.Lines = lines;
        // The lines must be stored in the proposal first, because FixNegatedLine takes no
        // arguments and works from the proposal itself.
        proposal.NegatedLine = proposal.FixNegatedLine();
    } catch (const EOverflow&) {
        // Amounts too large for the amount type come only from garbage text: no lines rather than an error.
        const TDocumentLinesProposal empty = proposal;
        proposal.Clear();
        proposal.HasExpected = empty.HasExpected;
        proposal.Expected = empty.Expected;
    }
    return proposal;
}
