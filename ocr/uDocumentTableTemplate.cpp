/*
 * Learns where the columns of a supplier's line table stand and reads later documents with them.
 * LearnTable pairs confirmed lines with rows through MatchLineToRow, which widens one shared set
 * of column spans, and then stores the row above the first match as the header, with positions as
 * fractions of the page. TemplateTableLines goes the other way: it looks for the row most like
 * that header, moves the columns by the header's offset and hands them to ReadTableRows. Column
 * kinds are cast by ordinal between two enums, so both must keep the same order.
 */
#include "ocr/uDocumentLines.h"

#include "archive/store/uDocumentParser.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Names stand in the order of TDocumentLineColumnKind, because ColumnKindName indexes the list by
// ordinal and TryColumnKindFromName casts the position back.
const QStringList& DlColumnKindNames()
{
    static const QStringList names{"other", "index", "name", "quantity", "unit", "unitPrice", "net", "rate", "vat", "gross"};
    return names;
}

struct TDlAmountCell {
    bool IsAmount = false;
    Currency Amount;
    bool Used = false;
};

// The right-most unused amount cell before ALimit holding AValue; -1 when none.
int DlFindAmount(std::vector<TDlAmountCell>& ACells, Currency AValue, bool AZeroAllowed, int ALimit)
{
    // Zero is looked for only on request, as for VAT, where 0,00 is a genuine cell.
    if (AValue.IsZero() && !AZeroAllowed)
        return -1;
    for (int i = ALimit - 1; i >= 0; --i)
        if (ACells[i].IsAmount && !ACells[i].Used && ACells[i].Amount == AValue) {
            // A cell serves one amount only: for "100,00 0,00 100,00" gross takes the last cell,
            // VAT the middle one and net the first.
            ACells[i].Used = true;
            return i;
        }
    return -1;
}

QString DlWithoutTrailingStops(const QString& AText)
{
    QString text = AText;
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

double DlRound4(double AValue)
{
    return RoundTo(AValue, -4, TRoundingMode::HalfEven);
}

} // namespace

QString ColumnKindName(TDocumentLineColumnKind AKind)
{
    return DlColumnKindNames().value(static_cast<int>(AKind));
}

bool TryColumnKindFromName(const QString& AName, TDocumentLineColumnKind& AKind)
{
    for (qsizetype i = 0; i < DlColumnKindNames().size(); ++i)
        if (AName.compare(DlColumnKindNames()[i], Qt::CaseInsensitive) == 0) {
            AKind = static_cast<TDocumentLineColumnKind>(i);
            return true;
        }
    AKind = TDocumentLineColumnKind::lckOther;
    return false;
}

bool TDocumentTableTemplate::IsEmpty() const
{
    return Columns.isEmpty() || OcrTrimText(Header).isEmpty();
}

double RoundFraction5(double AValue)
{
    return RoundTo(AValue, -5, TRoundingMode::HalfEven);
}

// Strips punctuation from both ends of a word but keeps it inside, so "J.M." gives "J.M", and a
// piece made only of punctuation disappears.
QStringList SplitHeaderWords(const QString& AText)
{
    static const QString strip = QStringLiteral(".,:;()[]%/-\"");
    QStringList words;
    for (QString piece : AText.split(QRegularExpression(QStringLiteral("[ \t]")), Qt::SkipEmptyParts)) {
        qsizetype first = 0, last = piece.size();
        while (first < last && strip.contains(piece[first]))
            ++first;
        while (last > first && strip.contains(piece[last - 1]))
            --last;
        if (last > first)
            words << piece.mid(first, last - first);
    }
    return words;
}

double HeaderWordOverlap(const QString& AText, const QString& AHeader)
{
    const QStringList first = SplitHeaderWords(AText);
    const QStringList second = SplitHeaderWords(AHeader);
    if (first.isEmpty() || second.isEmpty())
        return 0;
    const auto common = std::count_if(second.cbegin(), second.cend(), [&first](const QString& w) { return first.contains(w); });
    // Dividing by the longer list makes extra words lower the score as much as lacking ones: four
    // shared words between lists of five and four give 0.8.
    return static_cast<double>(common) / static_cast<double>(std::max(first.size(), second.size()));
}

// Finds the cells of one row that hold the amounts of a confirmed line, then places the other
// columns around them. ASpans changes only when the row matches, so a failed attempt leaves the
// result of earlier rows intact.
bool MatchLineToRow(const TDocumentLayoutRow& ARow, const TDocumentLineProposal& ALine, TColumnSpans& ASpans)
{
    static const QRegularExpression indexText(QStringLiteral(R"(^\d{1,3}[.)]?$)"));
    const QList<THeaderCell> cells = HeaderCells(ARow);
    const int count = static_cast<int>(cells.size());
    std::vector<TDlAmountCell> amounts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        amounts[i].IsAmount = AmountCount(cells[i].Text) == 1 && TryParseLineAmount(cells[i].Text, amounts[i].Amount);

    // Amounts are sought from right to left as gross, VAT, net and unit price, and each hit bounds
    // the next search.
    int limit = count;
    const int gross = DlFindAmount(amounts, ALine.Gross, false, limit);
    if (gross >= 0)
        limit = gross;
    const int vat = DlFindAmount(amounts, ALine.Vat, true, limit);
    if (vat >= 0)
        limit = vat;
    int net = DlFindAmount(amounts, ALine.Net, false, limit);
    // A net sum not found on the left may stand right of VAT or gross, so the whole row is
    // searched; with net equal to gross the retry is skipped, as the value would not tell the two
    // columns apart.
    if (net < 0 && ALine.Net != ALine.Gross)
        net = DlFindAmount(amounts, ALine.Net, false, count);
    if (net >= 0)
        limit = net;
    const int unitPrice = DlFindAmount(amounts, ALine.UnitNet, false, limit);
    if (gross < 0 && net < 0)
        return false;

    int firstAmount = count;
    for (int found : {gross, vat, net, unitPrice})
        if (found >= 0)
            firstAmount = std::min(firstAmount, found);
    const int index = count > 1 && indexText.match(cells[0].Text.trimmed()).hasMatch() ? 0 : -1;
    int name = -1;
    for (int i = index + 1; i < firstAmount; ++i)
        if (HasLetter(cells[i].Text) && ParseVatRate(cells[i].Text).isEmpty()) {
            name = i;
            break;
        }

    int quantity = -1, unit = -1, rate = -1;
    const QString lineUnit = DlWithoutTrailingStops(UpperAsciiText(ALine.UnitName.trimmed()));
    for (int i = std::max(name, index) + 1; i < count; ++i) {
        if (amounts[i].Used)
            continue;
        const QString text = cells[i].Text.trimmed();
        const bool rateLike = !ParseVatRate(text).isEmpty() && AmountCount(text) == 0;
        double read = 0;
        // Quantity is tried before the rate, so a bare number equal to the line's quantity is not
        // taken for a rate.
        if (i < firstAmount && quantity < 0 && ALine.Quantity > 0 && AmountCount(text) == 0 && TryParseQuantity(text, read) &&
            std::abs(read - ALine.Quantity) < 0.0005)
            quantity = i;
        else if (i < firstAmount && unit < 0 && !lineUnit.isEmpty() &&
                 DlWithoutTrailingStops(UpperAsciiText(text)).compare(lineUnit, Qt::CaseInsensitive) == 0)
            unit = i;
        else if (rateLike && rate < 0)
            rate = i;
    }

    const std::pair<TColumnKind, int> chosen[] = {
        {TColumnKind::ckIndex, index},         {TColumnKind::ckName, name}, {TColumnKind::ckQuantity, quantity},
        {TColumnKind::ckUnit, unit},           {TColumnKind::ckUnitPrice, unitPrice}, {TColumnKind::ckNet, net},
        {TColumnKind::ckRate, rate},           {TColumnKind::ckVat, vat},   {TColumnKind::ckGross, gross}};
    for (const auto& [kind, cell] : chosen) {
        if (cell < 0)
            continue;
        TColumnSpan& span = ASpans[static_cast<size_t>(kind)];
        if (!span.Found) {
            span = TColumnSpan{true, cells[cell].Left, cells[cell].Right};
        } else {
            // The span grows to hold each matched row: cells at 100-300 and 120-420 give 100-420.
            span.Left = std::min(span.Left, cells[cell].Left);
            span.Right = std::max(span.Right, cells[cell].Right);
        }
    }
    return true;
}

bool TDocumentLineParser::LearnTable(const QString& ALayoutText, const QList<TDocumentLineProposal>& ALines,
                                     TDocumentTableTemplate& ATable)
{
    ATable.Clear();
    if (ALines.isEmpty())
        return false;
    const QList<TDocumentLayoutWord> words = LayoutWordsFromText(ALayoutText);
    const QList<TDocumentLayoutRow> rows = BuildRows(words);
    TColumnSpans spans{};
    int first = -1;
    // Each search resumes below the last matched row, so lines must come in document order; a line
    // that matches no row leaves the starting point unchanged.
    int next = 0;
    for (const TDocumentLineProposal& line : ALines)
        for (int r = next; r < rows.size(); ++r) {
            if (first >= 0 && rows[r].Page != rows[first].Page)
                break;
            // Summary rows are skipped because the total of a one-line document can equal the
            // line's own amounts.
            if (!IsSummaryRow(rows[r]) && MatchLineToRow(rows[r], line, spans)) {
                if (first < 0)
                    first = r;
                next = r + 1;
                break;
            }
        }
    const auto found = [&spans](TColumnKind AKind) { return spans[static_cast<size_t>(AKind)].Found; };
    // Row 0 cannot serve as the first match, as the header is the row directly above it; a name
    // and a net or gross column are the least a table must have.
    if (first < 1 || !found(TColumnKind::ckName) || !(found(TColumnKind::ckNet) || found(TColumnKind::ckGross)))
        return false;
    const TDocumentLayoutRow& header = rows[first - 1];
    if (header.Page != rows[first].Page || AmountCount(header.Text()) != 0)
        return false;

    const TDocumentPageSize size = LayoutPageSize(LayoutPagesFromText(ALayoutText), header.Page, words);
    ATable.Page = header.Page;
    ATable.Header = header.UpperText();
    ATable.HeaderLeft = RoundFraction5(static_cast<double>(header.Words.first().Bounds.Left) / size.Width);
    ATable.HeaderTop = RoundFraction5(static_cast<double>(header.Top) / size.Height);
    for (size_t k = 0; k < spans.size(); ++k)
        if (spans[k].Found)
            ATable.Columns << TDocumentLineColumn{static_cast<TDocumentLineColumnKind>(k),
                                                  RoundFraction5(static_cast<double>(spans[k].Left) / size.Width),
                                                  RoundFraction5(static_cast<double>(spans[k].Right) / size.Width)};
    std::stable_sort(ATable.Columns.begin(), ATable.Columns.end(),
                     [](const TDocumentLineColumn& A, const TDocumentLineColumn& B) { return A.Left < B.Left; });
    return true;
}

QList<TDocumentLineProposal> TemplateTableLines(const QList<TDocumentLayoutRow>& ARows, const QList<TDocumentLayoutPage>& APages,
                                                const QList<TDocumentLayoutWord>& AWords, const TDocumentTableTemplate& ATable)
{
    if (ATable.IsEmpty())
        return {};
    int best = -1;
    double bestOverlap = 0, bestDistance = 0;
    for (int r = 0; r < ARows.size(); ++r) {
        const TDocumentLayoutRow& row = ARows[r];
        if (row.Words.isEmpty())
            continue;
        const double overlap = DlRound4(HeaderWordOverlap(row.UpperText(), ATable.Header));
        // Two shared words of three (0.6667) pass, four of seven (0.5714) do not.
        if (overlap < 0.6)
            continue;
        const TDocumentPageSize size = LayoutPageSize(APages, row.Page, AWords);
        // A different page adds a whole 1, which outweighs a height difference within a page: a
        // row 0.05 lower on the learned page beats one at the same height on another.
        const double distance = DlRound4(std::abs(static_cast<double>(row.Top) / size.Height - ATable.HeaderTop) +
                                         (row.Page != ATable.Page ? 1.0 : 0.0));
        // Word overlap decides first; distance counts only between overlaps within 0.001 of each
        // other, and a full tie keeps the earlier row.
        if (best < 0 || overlap > bestOverlap + 0.001 || (std::abs(overlap - bestOverlap) <= 0.001 && distance < bestDistance)) {
            best = r;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return {};
    const TDocumentLayoutRow& header = ARows[best];
    const double width = LayoutPageSize(APages, header.Page, AWords).Width;
    // With the header learned at 0.08 and now at 0.10 of a 1000-wide page, the shift is 0.02 and a
    // column edge at 0.50 lands on 520.
    const double shift = header.Words.first().Bounds.Left / width - ATable.HeaderLeft;
    QList<THeaderCell> cells;
    for (const TDocumentLineColumn& column : ATable.Columns)
        cells << THeaderCell{static_cast<TColumnKind>(column.Kind), OcrRound((column.Left + shift) * width),
                             OcrRound((column.Right + shift) * width), ColumnKindName(column.Kind)};
    std::stable_sort(cells.begin(), cells.end(), [](const THeaderCell& A, const THeaderCell& B) { return A.Left < B.Left; });
    return ReadTableRows(ARows, best, cells).Lines;
}
