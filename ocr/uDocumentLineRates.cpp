/*
 * Builds one proposed line per VAT rate from the summary printed on a document, corrects the signs
 * of lines already read, and recomputes a line after one field is edited. A summary row is
 * accepted only when its amounts agree with each other and with the rate, which is also how the
 * column order is found. The two sign corrections build on each other: turning one line negative
 * can make the total match, and merging negative lines requires that match. Edited amounts are
 * rounded to two decimals with halves away from zero.
 */
#include "ocr/uDocumentLineRates.h"

#include "archive/store/uDocumentParser.h"
#include "ocr/uDocumentLineText.h"

#include <QRegularExpression>

namespace {

// Used both for net plus VAT against gross and for finding the line worth half the excess.
const Currency DlRateTolerance = Currency::FromRaw(500); // 0.05

// The VAT of a net amount at a whole percent, as the window computes it.
Currency DlWindowVat(Currency ANet, int APercent)
{
    // The product is rounded again to two decimals: 10.25 at 23 gives 2.3575 and then 2.36.
    return RoundAmount2(Currency::MulDiv(ANet, APercent, 100, TRoundingMode::HalfAwayFromZero));
}

QString DlJoinedNames(const QList<TDocumentLineProposal>& ALines)
{
    QStringList names;
    for (const TDocumentLineProposal& line : ALines)
        names << line.Name.trimmed();
    return names.join(QStringLiteral("; "));
}

} // namespace

Currency RoundAmount2(Currency AAmount)
{
    // Signs are treated alike: 2.345 becomes 2.35 and -2.345 becomes -2.35, so a negated line
    // mirrors its positive form.
    return AAmount.Round(2, TRoundingMode::HalfAwayFromZero);
}

namespace {

// Net, VAT and gross of one rate, when they agree with each other and with the rate.
bool DlRateLineOf(const QString& ACode, Currency ANet, Currency AVat, const Currency* AGross, TDocumentLineProposal& ALine)
{
    // The line is overwritten even when the result is false, so a caller may use it only after
    // true. Quantity and unit price stay at zero, since a summary gives neither.
    ALine = TDocumentLineProposal();
    ALine.Rate = ACode;
    ALine.Net = ANet;
    ALine.Vat = AVat;
    // Without a printed gross the sum is the gross, so the sum test below holds by itself and only
    // the rate can reject the row.
    ALine.Gross = AGross ? *AGross : ANet + AVat;
    const bool sumsUp = (ALine.Net + ALine.Vat - ALine.Gross).Abs() <= DlRateTolerance;
    int percent = 0;
    if (TryRatePercent(ACode, percent)) {
        const Currency expectedVat = CurrencyRound2(ALine.Net.ToDouble() * percent / 100.0);
        // The VAT may be off by 1 percent of the net, but by no less than 0.05. At net 1000.00 and
        // 23 percent, anything from 220.00 to 240.00 passes; at net 2.00 the limit is 0.05.
        const Currency limit = std::max(DlRateTolerance, Currency::MulDiv(ALine.Net.Abs(), 1, 100, TRoundingMode::HalfEven));
        if ((ALine.Vat - expectedVat).Abs() > limit || !sumsUp)
            return false;
    } else if (!ALine.Vat.IsZero() && !sumsUp) {
        return false;
    }
    ALine.Name = QStringLiteral("Stawka %1 według skanu").arg(VatRateText(ACode));
    return true;
}

// Collects the amounts lying wholly between two positions. A match reaching past ATo ends the
// scan, since later matches lie further right.
QList<Currency> DlAmountsBetween(const QString& AFolded, qsizetype AFrom, qsizetype ATo)
{
    QList<Currency> amounts;
    auto it = DocumentLines::AmountPattern().globalMatch(AFolded, AFrom);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedEnd(0) > ATo)
            break;
        Currency value;
        if (ParseAmountText(m.captured(0), value))
            amounts << value;
    }
    return amounts;
}

} // namespace

QList<TDocumentLineProposal> RateSummaryLines(const QStringList& ATextLines)
{
    // Per rate, the last line that agrees: a summary stands below the rows it sums.
    QStringList codes;
    // Runs parallel to codes: the line at an index belongs to the code at the same index.
    QList<TDocumentLineProposal> lines;
    for (const QString& textLine : ATextLines) {
        // The positions of the rate match refer to this folded text, so the amounts around it must
        // be taken from the same string.
        const QString folded = DocumentLines::FixOcrZeros(UpperAsciiText(textLine));
        const QRegularExpressionMatch rate = DocumentLines::RatePattern().match(folded);
        if (!rate.hasMatch())
            continue;
        const QString code = ParseVatRate(rate.captured(0));
        if (code.isEmpty())
            continue;
        const QList<Currency> after = DlAmountsBetween(folded, rate.capturedEnd(0), folded.size());
        TDocumentLineProposal line;
        // Tries the order rate, net, VAT, gross first. For "100,00 23% 23,00 123,00" that pairs
        // net 23.00 with VAT 123.00, where about 5.29 is expected, so it is refused and the order
        // below is tried.
        bool found = after.size() >= 2 && DlRateLineOf(code, after[0], after[1], after.size() >= 3 ? &after[2] : nullptr, line);
        if (!found && !after.isEmpty()) {
            // The usual column order: net, rate, VAT, gross.
            const QList<Currency> before = DlAmountsBetween(folded, 0, rate.capturedStart(0));
            // The amount nearest to the left of the rate is the net; amounts further left are
            // ignored. In the same example this gives 100.00, 23.00 and 123.00, which agree.
            if (!before.isEmpty())
                found = DlRateLineOf(code, before.last(), after[0], after.size() >= 2 ? &after[1] : nullptr, line);
        }
        if (!found)
            continue;
        const qsizetype known = codes.indexOf(code);
        if (known >= 0) {
            // Replaced in place, so the lines keep the order in which their rates first appeared.
            lines[known] = line;
        } else {
            codes << code;
            lines << line;
        }
    }
    return lines;
}

bool TDocumentLinesProposal::HasNegativeAmounts() const
{
    return std::any_of(Lines.cbegin(), Lines.cend(),
                       [](const TDocumentLineProposal& l) { return l.Net < Currency() || l.Gross < Currency(); });
}

int32_t TDocumentLinesProposal::FixNegatedLine()
{
    if (!HasExpected || Lines.size() < 2 || MatchesExpected())
        return 0;
    const Currency half = Difference() / 2;
    // The total is below the amount to pay, and negating a positive line would only lower it
    // further.
    if (half <= Currency())
        return 0;
    int32_t candidate = 0;
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].Gross > Currency() && (Lines[i].Gross - half).Abs() <= DlRateTolerance) {
            // Two lines of fitting value leave the choice open, so nothing is changed.
            if (candidate > 0)
                return 0;
            candidate = static_cast<int32_t>(i + 1);
        }
    if (candidate == 0)
        return 0;
    TDocumentLineProposal& line = Lines[candidate - 1];
    // All four amounts change sign together, which keeps net plus VAT equal to gross. Quantity
    // stays positive, so quantity times unit price still has the sign of the net.
    line.UnitNet = -line.UnitNet;
    line.Net = -line.Net;
    line.Vat = -line.Vat;
    line.Gross = -line.Gross;
    return candidate;
}

// Works on a separate list and replaces Lines only at the end, so a refusal at any rate leaves the
// proposal as it was. The result is grouped by rate, in order of first appearance.
bool TDocumentLinesProposal::MergeNegativeLines()
{
    if (!HasNegativeAmounts() || !MatchesExpected())
        return false;
    QStringList codes;
    for (const TDocumentLineProposal& line : Lines)
        if (!codes.contains(line.Rate))
            codes << line.Rate;
    QList<TDocumentLineProposal> merged;
    for (const QString& code : codes) {
        QList<TDocumentLineProposal> all, positive, negative;
        Currency net, vat, gross;
        for (const TDocumentLineProposal& line : Lines) {
            if (line.Rate != code)
                continue;
            all << line;
            (line.Net >= Currency() && line.Gross >= Currency() ? positive : negative) << line;
            net += line.Net;
            vat += line.Vat;
            gross += line.Gross;
        }
        // A rate without negative lines keeps its lines unchanged, with their quantities and
        // units.
        if (negative.isEmpty()) {
            merged << all;
            continue;
        }
        // Nothing positive to subtract from, or nothing positive left: the whole merge is refused,
        // including rates already handled.
        if (positive.isEmpty() || net <= Currency() || gross <= Currency())
            return false;
        // Sums replace the lines: 100.00 + 23.00 and -20.00 - 4.60 become net 80.00, VAT 18.40 and
        // gross 98.40. VAT is summed and not recomputed, so the total gross, and its match with
        // the amount to pay, stays the same.
        TDocumentLineProposal line;
        line.Name = QStringLiteral("%1 (po odjęciu: %2)").arg(DlJoinedNames(positive), DlJoinedNames(negative));
        line.Quantity = 1;
        line.UnitName = QStringLiteral("szt");
        line.UnitNet = net;
        line.Net = net;
        line.Rate = code;
        line.Vat = vat;
        line.Gross = gross;
        merged << line;
    }
    Lines = merged;
    NegativeMerged = true;
    return true;
}

// The edited field is kept as entered and the others follow from it. The helper steps below read
// the line's current values, so Net has to be set before they run.
void TDocumentLineProposalHelper::Recalculate(TDocumentLineProposal& ALine, TDocumentLineField AChanged)
{
    int percent = 0;
    bool hasPercent = TryRatePercent(ALine.Rate, percent);
    // A code without a percent, such as zw, counts as 0 percent, so its VAT becomes zero. An empty
    // rate leaves the VAT as it stands.
    if (!hasPercent && !ALine.Rate.isEmpty()) {
        percent = 0;
        hasPercent = true;
    }
    const auto unitFromNet = [&ALine] {
        // Without a quantity there is nothing to divide by, and the unit price stays.
        if (ALine.Quantity > 0)
            ALine.UnitNet = RoundAmount2(Currency::FromDouble(ALine.Net.ToDouble() / ALine.Quantity));
    };
    const auto vatAndGross = [&] {
        if (hasPercent)
            ALine.Vat = DlWindowVat(ALine.Net, percent);
        ALine.Gross = ALine.Net + ALine.Vat;
    };
    switch (AChanged) {
    case TDocumentLineField::dlfQuantity:
    case TDocumentLineField::dlfUnitNet:
        // With either factor missing, the product would wipe out a net read from the document, so
        // nothing is recomputed.
        if (ALine.Quantity <= 0 || ALine.UnitNet.IsZero())
            return;
        // For 3 at 19.99 and 23 percent: net 59.97, VAT 13.79 and gross 73.76.
        ALine.Net = RoundAmount2(Currency::FromDouble(ALine.Quantity * ALine.UnitNet.ToDouble()));
        vatAndGross();
        break;
    case TDocumentLineField::dlfNet:
        vatAndGross();
        // Net leads and the unit price follows: net 100.00 for 3 gives 33.33, and the net is not
        // recomputed to 99.99.
        unitFromNet();
        break;
    case TDocumentLineField::dlfRate:
        vatAndGross();
        break;
    case TDocumentLineField::dlfVat:
        ALine.Gross = ALine.Net + ALine.Vat;
        break;
    case TDocumentLineField::dlfGross:
        if (hasPercent) {
            // VAT is the remainder and not a second rounding, so both parts add up to the entered
            // gross: 100.00 at 23 percent gives 81.30 and 18.70.
            ALine.Net = RoundAmount2(Currency::MulDiv(ALine.Gross, 100, 100 + percent, TRoundingMode::HalfAwayFromZero));
            ALine.Vat = ALine.Gross - ALine.Net;
        } else {
            ALine.Net = ALine.Gross - ALine.Vat;
        }
        unitFromNet();
        break;
    case TDocumentLineField::dlfName:
    case TDocumentLineField::dlfUnitName:
        break;
    }
}
