/*
 * Finds the table of items among the rows of a layout and turns the rows below its header into
 * proposed lines. Each row is tried as a header: its words are joined into cells, the cells are
 * given column kinds by keyword, and the set of kinds decides whether it is a table. Words of the
 * following rows then go to columns by horizontal position alone, so the cells must stay ordered
 * from left to right. Amounts missing from a row are derived from those that were read. The search
 * ends with the first header that yields at least one line.
 */
#include "ocr/uDocumentLineTable.h"

#include "archive/store/uDocumentParser.h"
#include "ocr/uDocumentLineText.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {

// A column kind with the title words that announce it.
struct TDlKeywordGroup {
    QStringList Keywords;
    TColumnKind Kind;
};

// The first group with a match decides, so the order carries meaning: "CENA NETTO" is a unit price
// and not a net value, "STAWKA VAT" a rate and not a VAT amount. Keywords are in folded capitals,
// and those with spaces rely on the padding of DlPreparedTitle.
const QList<TDlKeywordGroup>& DlHeaderKeywords()
{
    static const QList<TDlKeywordGroup> groups{
        {{"CENA", "PRICE"}, TColumnKind::ckUnitPrice},
        {{"STAWKA", "%", " RATE "}, TColumnKind::ckRate},
        {{"BRUTTO", "GROSS", " TOTAL "}, TColumnKind::ckGross},
        {{" VAT ", " TAX ", "PODATEK"}, TColumnKind::ckVat},
        {{"NETTO", " NET ", "AMOUNT", "WARTOSC", "KWOTA", "NALEZNOSC"}, TColumnKind::ckNet},
        {{"ILOSC", " IL ", " QTY ", "QUANTITY", " ILOSC ", " LICZBA "}, TColumnKind::ckQuantity},
        {{" J M ", " JM ", "JEDN", " UNIT ", " UOM "}, TColumnKind::ckUnit},
        {{"NAZWA", "OPIS", "TOWAR", "USLUG", "DESCRIPTION", " ITEM", "PRODUCT", "SERVICE", "ARTYKUL", "OZNACZENIE"},
         TColumnKind::ckName},
        {{" LP ", " L P ", " NR ", " NO ", " # ", " POZ "}, TColumnKind::ckIndex}};
    return groups;
}

// Words allowed in the second row of a header. They are compared whole, unlike the title keywords.
const QStringList& DlUnitRowWords()
{
    static const QStringList words{"NETTO", "BRUTTO", "VAT",   "NET",  "GROSS", "%",       "PLN",  "ZL",    "EUR",   "USD",
                                   "JEDN",  "STAWKA", "KWOTA", "CENA", "WARTOSC", "TAX", "RATE", "PRICE", "AMOUNT"};
    return words;
}

// Phrases that end a table. Some are stems, so that "CALKOWIT" also covers its inflected endings.
const QStringList& DlSummaryWords()
{
    static const QStringList words{"RAZEM",     "SUMA",        "OGOLEM",     "PODSUMOWANIE", "DO ZAPLATY", "ZAPLACONO",
                                   "TOTAL",     "SUBTOTAL",    "AMOUNT DUE", "AMOUNT PAID",  "W TYM",      "PODATEK VAT",
                                   "WEDLUG STAWKI", "LACZNA",  "LACZNIE",    "LACZNY",       "CALKOWIT"};
    return words;
}

// Full stops and colons to spaces, one space at each end: keywords with a space match at word bounds.
QString DlPreparedTitle(const QString& AFolded)
{
    // "Lp." folded to "LP." becomes " LP " with spare space, which the keyword " LP " finds, while
    // a longer word containing those letters does not match.
    QString text = AFolded;
    for (QChar& c : text)
        if (c == u'.' || c == u':')
            c = u' ';
    return u' ' + text + u' ';
}

QString DlAppendText(const QString& AText, const QString& AMore)
{
    // The trim lets either part be empty without leaving a space at the edge.
    return (AText + u' ' + AMore).trimmed();
}

bool DlHasKind(const QList<THeaderCell>& ACells, TColumnKind AKind)
{
    return std::any_of(ACells.cbegin(), ACells.cend(), [AKind](const THeaderCell& c) { return c.Kind == AKind; });
}

} // namespace

// Joins neighbouring title words into one cell until a gap exceeds two character widths. The words
// must come sorted by left edge, as BuildRows leaves them.
QList<THeaderCell> HeaderCells(const TDocumentLayoutRow& ARow)
{
    QList<THeaderCell> cells;
    for (const TDocumentLayoutWord& word : ARow.Words) {
        const int32_t charWidth = CharWidth(word);
        // The index column is narrow and its title may stand right beside the next one, so a cell
        // reading "Lp." is closed whatever the gap. Otherwise "Lp. Nazwa" would become one column.
        if (cells.isEmpty() || word.Bounds.Left - cells.last().Right > 2 * charWidth || IsIndexHeader(cells.last().Text)) {
            cells << THeaderCell{TColumnKind::ckOther, word.Bounds.Left, word.Bounds.Right, word.Text};
        } else {
            cells.last().Text += u' ' + word.Text;
            cells.last().Right = word.Bounds.Right;
        }
    }
    return cells;
}

// Full stops and colons are dropped, so "L.P." and "Lp:" both count.
bool IsIndexHeader(const QString& AText)
{
    QString folded = UpperAsciiText(AText);
    folded.remove(u'.');
    folded.remove(u':');
    return folded == u"LP" || folded == u"POZ";
}

// Expects text already folded by UpperAsciiText. Without any keyword the column is ckOther, whose
// texts can still add to the name.
TColumnKind HeaderColumnKind(const QString& AFoldedText)
{
    const QString text = DlPreparedTitle(AFoldedText);
    for (const TDlKeywordGroup& group : DlHeaderKeywords())
        if (ContainsAnyText(text, group.Keywords))
            return group.Kind;
    return TColumnKind::ckOther;
}

void ClassifyHeaderCells(QList<THeaderCell>& ACells)
{
    bool seenDue = false;
    for (THeaderCell& cell : ACells) {
        const QString folded = UpperAsciiText(cell.Text);
        cell.Kind = HeaderColumnKind(folded);
        // Only the first column titled with this word may be the net; a repeat becomes ckOther, so
        // its amounts cannot overwrite the net already read.
        if (cell.Kind == TColumnKind::ckNet && folded.contains(QLatin1String("NALEZNOSC"))) {
            if (seenDue)
                cell.Kind = TColumnKind::ckOther;
            seenDue = true;
        }
    }
    // The rest serves tables in which every value column is titled as a price.
    if (DlHasKind(ACells, TColumnKind::ckNet) || DlHasKind(ACells, TColumnKind::ckGross))
        return;
    THeaderCell* last = nullptr;
    int prices = 0;
    for (THeaderCell& cell : ACells)
        if (cell.Kind == TColumnKind::ckUnitPrice) {
            ++prices;
            last = &cell;
        }
    // A single price column stays the unit price; with two or more, the last may hold the value of
    // the line.
    if (prices < 2)
        return;
    static const QStringList netWords{" NET ", "EXTENDED", " LINE ", " OGOLEM ", " LACZNIE "};
    const QString text = DlPreparedTitle(UpperAsciiText(last->Text));
    // In "Unit price" and "Extended price" both match PRICE, and here the second becomes the net.
    // "Total price" becomes the gross in the same way.
    if (ContainsAnyText(text, netWords))
        last->Kind = TColumnKind::ckNet;
    else if (text.contains(QLatin1String(" TOTAL ")))
        last->Kind = TColumnKind::ckGross;
}

// A name and a net or gross are not enough, since other parts of a page can carry such a pair of
// titles; one more typical column is required.
bool IsLineTableHeader(const QList<THeaderCell>& ACells)
{
    using K = TColumnKind;
    return DlHasKind(ACells, K::ckName) && (DlHasKind(ACells, K::ckNet) || DlHasKind(ACells, K::ckGross)) &&
           (DlHasKind(ACells, K::ckIndex) || DlHasKind(ACells, K::ckQuantity) || DlHasKind(ACells, K::ckUnit) ||
            DlHasKind(ACells, K::ckUnitPrice) || DlHasKind(ACells, K::ckRate) || DlHasKind(ACells, K::ckVat));
}

bool IsHeaderUnitRow(const TDocumentLayoutRow& ARow)
{
    // An empty row has to be refused here, because the loop below would find nothing wrong with
    // it.
    if (ARow.Words.isEmpty() || ARow.Words.size() > 8)
        return false;
    for (const TDocumentLayoutWord& word : ARow.Words) {
        QString folded = UpperAsciiText(word.Text);
        // Lets a bracketed unit such as "(PLN)" match its plain word.
        for (QChar drop : {u'.', u'(', u')', u'[', u']'})
            folded.remove(drop);
        if (!DlUnitRowWords().contains(folded))
            return false;
    }
    return true;
}

// Adds the words of a second header row to the cells above them, so "Wartość" over "netto" can be
// classified as one title. The kinds are not updated here; the caller classifies again.
void MergeHeaderRow(QList<THeaderCell>& ACells, const TDocumentLayoutRow& ARow)
{
    if (ACells.isEmpty())
        return;
    for (const TDocumentLayoutWord& word : ARow.Words) {
        const int32_t centre = (word.Bounds.Left + word.Bounds.Right) / 2;
        qsizetype best = 0;
        int64_t bestDistance = -1;
        for (qsizetype i = 0; i < ACells.size(); ++i) {
            const THeaderCell& cell = ACells[i];
            // Zero when the centre lies within the cell, otherwise the distance to its nearer
            // edge. With cells at 100-160 and 200-260, a centre of 175 is 15 from the first and 25
            // from the second.
            const int64_t distance = centre >= cell.Left && centre <= cell.Right
                                         ? 0
                                         : std::min(std::abs(static_cast<int64_t>(centre) - cell.Left),
                                                    std::abs(static_cast<int64_t>(centre) - cell.Right));
            // -1 means that no cell has been measured yet. On equal distances the cell further
            // left wins.
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        THeaderCell& cell = ACells[best];
        cell.Text += u' ' + word.Text;
        // The widened cell counts for the next words of this row and later for the column borders
        // in CellIndexAt.
        cell.Left = std::min(cell.Left, word.Bounds.Left);
        cell.Right = std::max(cell.Right, word.Bounds.Right);
    }
}

bool IsSummaryRow(const TDocumentLayoutRow& ARow)
{
    QString text;
    // Only the first three words are tested, so a summary word deep inside an item's description
    // does not end the table.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, ARow.Words.size()); ++i)
        text += u' ' + ARow.Words[i].Text;
    return ContainsAnyText(UpperAsciiText(text), DlSummaryWords());
}

// Complements IsSummaryRow by looking at columns: summary words count only outside the index and
// name columns, so an item with "total" in its name does not end the table.
bool IsTotalsRow(const TDocumentLayoutRow& ARow, const QList<THeaderCell>& ACells)
{
    bool hasName = false;
    bool labelled = false;
    QString amounts;
    for (const TDocumentLayoutWord& word : ARow.Words) {
        const int32_t index = CellIndexAt(ACells, word);
        const TColumnKind kind = index >= 0 ? ACells[index].Kind : TColumnKind::ckOther;
        if (kind == TColumnKind::ckIndex || kind == TColumnKind::ckName) {
            hasName = true;
            continue;
        }
        amounts += u' ' + word.Text;
        // A label such as "Netto:" ends with a colon and has no digit. It marks a totals row only
        // when nothing stands in the index or name column.
        if (word.Text.endsWith(u':') && std::none_of(word.Text.cbegin(), word.Text.cend(), [](QChar c) { return c.isDigit(); }))
            labelled = true;
    }
    if (labelled && !hasName)
        return true;
    return ContainsAnyText(UpperAsciiText(amounts), DlSummaryWords());
}

// Columns meet halfway between neighbouring titles. If one ends at 160 and the next begins at 200,
// the border is 180: a centre of 179 goes left and 180 goes right. Every word gets a column, the
// last one taking all that lies beyond; -1 comes only from an empty list.
int32_t CellIndexAt(const QList<THeaderCell>& ACells, const TDocumentLayoutWord& AWord)
{
    if (ACells.isEmpty())
        return -1;
    const int32_t centre = (AWord.Bounds.Left + AWord.Bounds.Right) / 2;
    for (qsizetype k = 0; k + 1 < ACells.size(); ++k)
        if (centre < (ACells[k].Right + ACells[k + 1].Left) / 2)
            return static_cast<int32_t>(k);
    return static_cast<int32_t>(ACells.size() - 1);
}

QString RateFromAmounts(Currency ANet, Currency AVat)
{
    // A zero net cannot be divided by, and zero VAT does not tell which of the codes without tax
    // applies.
    if (ANet.IsZero() || AVat.IsZero())
        return QString();
    const double percent = AVat.ToDouble() / ANet.ToDouble() * 100.0;
    for (int rate : {23, 8, 5})
        if (std::abs(percent - rate) <= 1.0)
            return QString::number(rate);
    return QString();
}

// Fills what the table did not give, in dependent order: net, VAT, gross, then rate and unit price
// from the finished amounts. Values that were read are kept, even if they do not agree with each
// other.
void CompleteLineAmounts(TDocumentLineProposal& ALine, bool ANetRead, bool AVatRead, bool AGrossRead)
{
    bool netKnown = ANetRead;
    // Quantity times unit price is preferred to working back from the gross, since it needs no
    // rate.
    if (!ANetRead && ALine.Quantity > 0 && !ALine.UnitNet.IsZero()) {
        ALine.Net = CurrencyRound2(ALine.Quantity * ALine.UnitNet.ToDouble());
        netKnown = true;
    }
    int percent = 0;
    const bool hasPercent = TryRatePercent(ALine.Rate, percent);
    if (AGrossRead && !netKnown) {
        // Gross 123.00 at 23 percent gives net 100.00. With neither rate nor VAT known, the net
        // equals the gross and the VAT below comes out as zero.
        if (hasPercent)
            ALine.Net = CurrencyRound2(ALine.Gross.ToDouble() / (1.0 + percent / 100.0));
        else if (AVatRead)
            ALine.Net = ALine.Gross - ALine.Vat;
        else
            ALine.Net = ALine.Gross;
    }
    if (!AVatRead) {
        // The difference is preferred to the rate, so net plus VAT equals the gross that was read.
        if (AGrossRead)
            ALine.Vat = ALine.Gross - ALine.Net;
        else if (hasPercent)
            ALine.Vat = CurrencyRound2(ALine.Net.ToDouble() * percent / 100.0);
        else
            ALine.Vat = Currency();
    }
    if (!AGrossRead)
        ALine.Gross = ALine.Net + ALine.Vat;
    // Has to come after net and VAT are settled. Net 80.00 with VAT 18.40 gives "23".
    if (ALine.Rate.isEmpty())
        ALine.Rate = RateFromAmounts(ALine.Net, ALine.Vat);
    if (ALine.UnitNet.IsZero() && ALine.Quantity > 0)
        ALine.UnitNet = CurrencyRound2(ALine.Net.ToDouble() / ALine.Quantity);
}

// AHeaderRow is the lower row of the header, and reading starts below it. ACells must not be
// empty, because each word's column indexes texts directly; FindTableLines ensures this by testing
// the header first.
TTableRowsResult ReadTableRows(const QList<TDocumentLayoutRow>& ARows, int32_t AHeaderRow, const QList<THeaderCell>& ACells)
{
    // Finds the unit in a text such as "2 szt.", where it shares the column with the quantity.
    static const QRegularExpression unitAfterDigit(QStringLiteral(R"(\d\s*([A-Za-ząćęłńóśźżĄĆĘŁŃÓŚŹŻ.]{1,6})\s*$)"));
    // Removes a row number that ended up in the name, as in "1. Usługa". The space is required, so
    // a name beginning "3M" keeps its digit.
    static const QRegularExpression leadingIndex(QStringLiteral(R"(^\d{1,3}[.)]?\s+)"));
    TTableRowsResult result;
    const int32_t page = ARows[AHeaderRow].Page;
    int32_t index = AHeaderRow + 1;
    // Rows without a line or a usable text since the last line read. After the first such row,
    // later texts are no longer joined to a name.
    int misses = 0;
    QString pendingName;
    while (index < ARows.size()) {
        const TDocumentLayoutRow& row = ARows[index];
        // The table ends at a page change or at the first totals row.
        if (row.Page != page || IsSummaryRow(row) || IsTotalsRow(row, ACells))
            break;
        QStringList texts(ACells.size());
        for (const TDocumentLayoutWord& word : row.Words) {
            const int32_t cell = CellIndexAt(ACells, word);
            texts[cell] = DlAppendText(texts[cell], word.Text);
        }

        TDocumentLineProposal line;
        bool unitPriceRead = false, netRead = false, vatRead = false, grossRead = false;
        QString name, quantityText;
        for (qsizetype c = 0; c < ACells.size(); ++c) {
            const QString& text = texts[c];
            if (text.isEmpty())
                continue;
            Currency amount;
            switch (ACells[c].Kind) {
            case TColumnKind::ckOther:
                // Text under an unknown title is taken as part of the description, while a lone
                // amount there is dropped.
                if (!IsAmountOnlyText(text))
                    name = DlAppendText(name, text);
                break;
            case TColumnKind::ckIndex:
                break;
            case TColumnKind::ckName:
                name = DlAppendText(name, text);
                break;
            case TColumnKind::ckQuantity: {
                double quantity = 0;
                if (TryParseQuantity(text, quantity)) {
                    line.Quantity = quantity;
                    quantityText = text;
                    const QRegularExpressionMatch m = unitAfterDigit.match(text);
                    // The unit found beside the quantity is provisional; a unit column further
                    // right overwrites it.
                    if (line.UnitName.isEmpty() && m.hasMatch())
                        line.UnitName = m.captured(1);
                } else {
                    // Not a number, so it is probably a long name reaching into this column.
                    name = DlAppendText(name, text);
                }
                break;
            }
            case TColumnKind::ckUnit:
                line.UnitName = text;
                break;
            case TColumnKind::ckUnitPrice:
                if (TryParseLineAmount(text, amount)) {
                    line.UnitNet = amount;
                    unitPriceRead = true;
                }
                break;
            case TColumnKind::ckNet:
                // If the text cannot be read, the flag stays false and CompleteLineAmounts derives
                // the value instead.
                if (TryParseLineAmount(text, amount)) {
                    line.Net = amount;
                    netRead = true;
                }
                break;
            case TColumnKind::ckRate:
                line.Rate = ParseVatRate(text);
                break;
            case TColumnKind::ckVat: {
                const QString code = ParseVatRate(text);
                // A column titled VAT may hold rates or amounts. Text that gives a rate code and
                // contains no amount sets the rate; anything else is tried as an amount.
                if (!code.isEmpty() && AmountCount(text) == 0) {
                    line.Rate = code;
                } else if (TryParseLineAmount(text, amount)) {
                    line.Vat = amount;
                    vatRead = true;
                }
                break;
            }
            case TColumnKind::ckGross:
                if (TryParseLineAmount(text, amount)) {
                    line.Gross = amount;
                    grossRead = true;
                }
                break;
            }
        }

        // A unit price alone does not make a line; it needs a quantity, from which the net can be
        // computed.
        if (netRead || grossRead || (unitPriceRead && line.Quantity > 0)) {
            misses = 0;
            name.remove(leadingIndex);
            // Names may be printed above the row with the amounts. The text collected there is
            // used only when the row has no name of its own, and it is cleared either way so it
            // cannot reach a later item.
            if (name.isEmpty())
                name = pendingName;
            pendingName.clear();
            line.Name = name;
            CompleteLineAmounts(line, netRead, vatRead, grossRead);
            result.Lines << line;
        } else {
            // In a row without amounts, a number under the quantity title belongs to the text, so
            // it is put back.
            if (!name.isEmpty() && !quantityText.isEmpty())
                name += u' ' + quantityText;
            if (!name.isEmpty() && IsGoodsCodeLine(name)) {
                // a customs or article code printed under the item
            } else if (!name.isEmpty() && !result.Lines.isEmpty() && misses == 0) {
                // Text directly below an item continues its name.
                result.Lines.last().Name = DlAppendText(result.Lines.last().Name, name);
            } else if (!name.isEmpty() && result.Lines.isEmpty() && misses == 0) {
                // No item has been read yet, so the text waits for the first row with amounts.
                pendingName = DlAppendText(pendingName, name);
            } else if (++misses >= 3) {
                // The third miss leaves the loop before index moves on, so StopRow points at that
                // row.
                break;
            }
        }
        ++index;
    }
    result.StopRow = index;
    return result;
}

// Scans downwards, trying each row alone and together with the row below it. With no table found,
// the result keeps its defaults.
TTableLinesResult FindTableLines(const QList<TDocumentLayoutRow>& ARows)
{
    TTableLinesResult result;
    int32_t i = 0;
    while (i < ARows.size()) {
        QList<THeaderCell> cells = HeaderCells(ARows[i]);
        ClassifyHeaderCells(cells);
        int32_t headerRow = i;
        // The second row must be on the same page and hold only unit words, and neither row may
        // contain an amount, so an item row is not swallowed by the header.
        if (i + 1 < ARows.size() && ARows[i + 1].Page == ARows[i].Page && AmountCount(ARows[i].Text()) == 0 &&
            AmountCount(ARows[i + 1].Text()) == 0 && IsHeaderUnitRow(ARows[i + 1])) {
            // Built afresh, so if the merged header fails the test, the cells of the single row
            // are still intact.
            QList<THeaderCell> merged = HeaderCells(ARows[i]);
            MergeHeaderRow(merged, ARows[i + 1]);
            ClassifyHeaderCells(merged);
            if (IsLineTableHeader(merged)) {
                cells = merged;
                // Reading has to start below the second header row.
                headerRow = i + 1;
            }
        }
        if (IsLineTableHeader(cells)) {
            TTableRowsResult read = ReadTableRows(ARows, headerRow, cells);
            if (!read.Lines.isEmpty()) {
                result.Lines = read.Lines;
                result.EndRow = read.StopRow;
                return result;
            }
            // A header without lines is passed over together with the rows already examined. The
            // maximum guarantees progress of at least one row.
            i = std::max(read.StopRow, i + 1);
            continue;
        }
        ++i;
    }
    return result;
}
