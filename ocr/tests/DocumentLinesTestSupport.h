/*
 * Builds recognised pages for layout tests without running any OCR. A test chains Page and Row on
 * a TLayoutFixture, which collects lines page by page. Pages, Text and Rows work out their result
 * anew on each call, so rows may still be added between calls. The invoice helpers produce cells
 * for Row at one shared set of column positions.
 */
#pragma once
// Layout fixtures: rows of words placed by hand, each character 20 pixels wide and each word 30 high,
// the words of one text one space (20 pixels) apart.

#include "ocr/uDocumentLines.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// X is the left edge of the first word; the words after it follow from the text's length.
struct TLayoutCellText {
    int X;
    QString Text;
};

class TLayoutFixture {
public:
    // The default size is an A4 page at 300 dpi.
    explicit TLayoutFixture(int AWidth = 2480, int AHeight = 3508) : FWidth(AWidth), FHeight(AHeight) {}

    // Later rows go to the page started here. Row starts the first page itself, so a fixture of
    // one page does not need this call.
    TLayoutFixture& Page()
    {
        FPages.push_back({});
        return *this;
    }
    // Turns the cells into words: Cena netto at 1060 becomes Cena from 1060 to 1140 and netto from
    // 1160 to 1260. Cells are taken in the given order and not checked for overlap, so the caller
    // has to leave room between them.
    TLayoutFixture& Row(int AY, const std::vector<TLayoutCellText>& ACells)
    {
        if (FPages.empty())
            Page();
        TOcrLine line;
        for (const TLayoutCellText& cell : ACells) {
            int x = cell.X;
            for (const QString& word : cell.Text.split(u' ', Qt::SkipEmptyParts)) {
                const int right = x + 20 * static_cast<int>(word.size());
                line.Words << MakeOcrWord(word, TOcrRect{x, AY, right, AY + 30}, 90);
                x = right + 20;
            }
        }
        FPages.back() << line;
        return *this;
    }

    QList<TOcrPage> Pages() const
    {
        QList<TOcrPage> pages;
        for (const QList<TOcrLine>& lines : FPages) {
            TOcrPage page;
            page.Width = FWidth;
            page.Height = FHeight;
            page.Lines = lines;
            pages << page;
        }
        return pages;
    }
    QString Text() const { return LayoutTextFromPages(Pages()); }
    // Goes through the layout text and back, so the rows are those a reader of that text would
    // get.
    QList<TDocumentLayoutRow> Rows() const { return BuildRows(LayoutWordsFromText(Text())); }

private:
    int FWidth;
    int FHeight;
    std::vector<QList<TOcrLine>> FPages;
};

// The header of a Polish purchase invoice, its columns where item rows put their values.
namespace InvoiceColumns {
// A name of 26 characters ends at 740, one space before Quantity; a longer one runs into that
// column. The last title ends at 2320, so on the default page a shift of up to 160 still fits.
inline constexpr int Index = 100, Name = 220, Quantity = 760, Unit = 920, Price = 1060, Net = 1320, Rate = 1640, Vat = 1800,
                     Gross = 2040;
}

inline std::vector<TLayoutCellText> InvoiceHeaderCells(int AShift = 0)
{
    using namespace InvoiceColumns;
    return {{Index + AShift, "Lp."},       {Name + AShift, "Nazwa towaru"}, {Quantity + AShift, "Ilość"},
            {Unit + AShift, "J.m."},       {Price + AShift, "Cena netto"},  {Net + AShift, "Wartość netto"},
            {Rate + AShift, "VAT %"},      {Vat + AShift, "Kwota VAT"},     {Gross + AShift, "Wartość brutto"}};
}

// Values are texts as printed on the page. An empty one leaves its cell out of the row.
struct TInvoiceItem {
    QString Name;
    QString Quantity;
    QString Price;
    QString Net;
    QString Rate;
    QString Vat;
    QString Gross;
};

// The shift has to match the one given to InvoiceHeaderCells, or the values no longer stand under
// their titles. The unit is szt in every row, even when the other values are empty.
inline std::vector<TLayoutCellText> InvoiceItemCells(int AIndex, const TInvoiceItem& AItem, int AShift = 0)
{
    using namespace InvoiceColumns;
    std::vector<TLayoutCellText> cells{{Index + AShift, QString::number(AIndex)}, {Name + AShift, AItem.Name}};
    const std::pair<int, QString> rest[] = {{Quantity, AItem.Quantity}, {Unit, QStringLiteral("szt")}, {Price, AItem.Price},
                                            {Net, AItem.Net},           {Rate, AItem.Rate},            {Vat, AItem.Vat},
                                            {Gross, AItem.Gross}};
    for (const auto& [x, text] : rest)
        if (!text.isEmpty())
            cells.push_back({x + AShift, text});
    return cells;
}
