/*
 * Turns the rows of a policy into proposed lines by finding a title row, taking the left edge of
 * its premium column and reading each row under it as a name followed by an amount. Reading stops
 * at a summary or schedule phrase or at the end of the page. A title that yields no line is
 * dropped and the search goes on with the next row, so the first title with a readable premium
 * decides the result.
 */
#include "ocr/uDocumentPolicyLines.h"

#include "archive/store/uDocumentParser.h"
#include "ocr/uDocumentLineTable.h"
#include "ocr/uDocumentLineText.h"

#include <QRegularExpression>

namespace {

const QStringList& DlPolicyStopWords()
{
    static const QStringList words{"LACZN", "RAZEM", "DO ZAPLATY", "OGOLEM", "SUMA SKLADEK", "HARMONOGRAM", "PLATNOS", "KLAUZUL"};
    return words;
}

// Left edge of the premium column of a title row; false when the row is no title row.
bool DlPremiumColumn(const TDocumentLayoutRow& ARow, int32_t& ALeft)
{
    const QString text = ARow.Text();
    // A digit rules the row out, so a component row such as "Składka OC 120,00" is never taken for
    // a title.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool found = false;
    for (const THeaderCell& cell : HeaderCells(ARow))
        if (UpperAsciiText(cell.Text).startsWith(QLatin1String("SKLADK")) &&
            cell.Text.split(u' ', Qt::SkipEmptyParts).size() <= 3) {
            // A later match overwrites an earlier one, so the last premium cell of the row sets
            // the edge.
            ALeft = cell.Left;
            found = true;
        }
    return found;
}

bool DlPremiumLine(const TDocumentLayoutRow& ARow, int32_t AAmountLine, TDocumentLineProposal& ALine)
{
    static const QRegularExpression group(QStringLiteral(R"(^\d{1,3}$)"));
    const QList<TDocumentLayoutWord>& words = ARow.Words;
    qsizetype start = 0;
    while (start < words.size() && words[start].Bounds.Right < AAmountLine)
        ++start;
    if (start >= words.size())
        return false;
    // Steps back over short digit groups standing close by: in "1 234,50" the "1" may end left of
    // the column edge and would otherwise fall into the name.
    while (start > 0) {
        const TDocumentLayoutWord& before = words[start - 1];
        if (!group.match(before.Text).hasMatch() || words[start].Bounds.Left - before.Bounds.Right > 2 * CharWidth(before))
            break;
        --start;
    }
    QString amountText;
    for (qsizetype i = start; i < words.size(); ++i)
        amountText += u' ' + words[i].Text;
    Currency amount;
    if (!TryParsePremiumAmount(amountText, amount))
        return false;

    TDocumentLayoutRow nameRow;
    nameRow.Page = ARow.Page;
    nameRow.Words = words.mid(0, start);
    if (!nameRow.Words.isEmpty() && IsCheckMark(nameRow.Words.first().Text))
        nameRow.Words.removeFirst();
    if (nameRow.Words.isEmpty())
        return false;
    QString name = HeaderCells(nameRow).first().Text.trimmed();
    // Searching from position 1 keeps a name that itself opens with a parenthesis; "OC
    // (obowiązkowe)" becomes "OC".
    const qsizetype parenthesis = name.indexOf(u'(', 1);
    if (parenthesis > 0)
        name = name.left(parenthesis).trimmed();
    if (name.isEmpty())
        return false;
    ALine = TDocumentLineProposal();
    ALine.Name = name;
    ALine.Rate = QStringLiteral("zw");
    ALine.Net = amount;
    ALine.Gross = amount;
    return true;
}

} // namespace

QList<TDocumentLineProposal> PolicyPremiumLines(const QList<TDocumentLayoutRow>& ARows)
{
    for (qsizetype i = 0; i < ARows.size(); ++i) {
        int32_t amountLine = 0;
        if (!DlPremiumColumn(ARows[i], amountLine))
            continue;
        QList<TDocumentLineProposal> lines;
        for (qsizetype r = i + 1; r < ARows.size(); ++r) {
            const TDocumentLayoutRow& row = ARows[r];
            if (row.Page != ARows[i].Page || ContainsAnyText(row.UpperText(), DlPolicyStopWords()))
                break;
            TDocumentLineProposal line;
            if (DlPremiumLine(row, amountLine, line))
                lines << line;
        }
        if (!lines.isEmpty())
            return lines;
    }
    return {};
}
