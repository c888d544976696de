/*
 * Turns recognised pages into tab-separated layout text, reads that text back into words and page
 * sizes, and groups the words into visual rows. The writer and the two readers meet only in the
 * text itself, so the header, the S and W tags and the field order have to change in all of them
 * together. Both readers take their lines from one header check and give an empty list when it
 * fails. The column cut at the end runs the whole chain: text to words, words to rows, then gaps
 * between neighbouring words. Nothing is kept between calls.
 */
#include "ocr/uDocumentLayout.h"

#include "archive/store/uDocumentParser.h"
#include "ocr/uDocumentLineText.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {

// Tabs and line breaks separate fields and lines in the layout text, so one left inside a word
// would split its W line. They become spaces before the trim.
QString LayoutCleanWord(const QString& AText)
{
    QString text = AText;
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return OcrTrimText(text);
}

// Lines of a layout text after its header; false when the text is not one.
bool LayoutBodyLines(const QString& AText, QStringList& ALines)
{
    ALines = AText.split(u'\n');
    // Accepts both CRLF and bare LF endings. Without the chop, the last field of each line written
    // by LayoutTextFromPages would keep a carriage return.
    for (QString& line : ALines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // An empty text splits into one empty line and fails here as well. ALines is already filled at
    // this point, so callers must not use it after false.
    if (ALines.isEmpty() || OcrTrimText(ALines.first()) != DocumentLayoutHeader)
        return false;
    ALines.removeFirst();
    return true;
}

// AValue is left untouched on failure. LayoutWordsFromText relies on this when a page number
// cannot be read.
bool LayoutInt(const QString& AText, int32_t& AValue)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (ok)
        AValue = value;
    return ok;
}

// An unreadable coordinate or size counts as 0, so the word or page is still kept.
int32_t LayoutIntOrZero(const QString& AText)
{
    int32_t value = 0;
    return LayoutInt(AText, value) ? value : 0;
}

} // namespace

QString TDocumentLayoutRow::Text() const
{
    QStringList texts;
    texts.reserve(Words.size());
    for (const TDocumentLayoutWord& w : Words)
        texts << w.Text;
    return texts.join(u' ');
}

QString TDocumentLayoutRow::UpperText() const
{
    return UpperAsciiText(Text());
}

QString LayoutTextFromPages(const QList<TOcrPage>& APages)
{
    QString out = DocumentLayoutHeader + QStringLiteral("\r\n");
    bool any = false;
    for (qsizetype p = 0; p < APages.size(); ++p) {
        const TOcrPage& page = APages[p];
        int written = 0;
        for (const TOcrLine& line : page.Lines)
            for (const TOcrWord& word : line.Words) {
                const QString text = LayoutCleanWord(word.Text);
                if (text.isEmpty())
                    continue;
                // The S line is written just before the page's first non-empty word, so a page
                // without words leaves no line. Numbers still follow the position in APages: with
                // page 2 blank, the text holds S 1 and then S 3.
                if (written++ == 0)
                    out += QStringLiteral("S\t%1\t%2\t%3\r\n").arg(p + 1).arg(page.Width).arg(page.Height);
                // The word is appended outside the arg chain, so a recognised text such as %1 is
                // not taken for a place marker.
                out += QStringLiteral("W\t%1\t%2\t%3\t%4\t")
                           .arg(word.Bounds.Left)
                           .arg(word.Bounds.Top)
                           .arg(word.Bounds.Right)
                           .arg(word.Bounds.Bottom) +
                       text + QStringLiteral("\r\n");
                any = true;
            }
    }
    // A header with no words under it is not worth storing; the caller gets an empty string
    // instead.
    return any ? out : QString();
}

QList<TDocumentLayoutWord> LayoutWordsFromText(const QString& AText)
{
    QList<TDocumentLayoutWord> words;
    QStringList lines;
    if (!LayoutBodyLines(AText, lines))
        return words;
    int32_t page = 0;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() >= 2 && fields[0] == u"S") {
            // A failed read keeps the previous number, which the increment then moves on: an
            // unreadable S line after page 2 counts as page 3.
            if (!LayoutInt(fields[1], page))
                ++page;
        } else if (fields.size() >= 6 && fields[0] == u"W") {
            TDocumentLayoutWord word;
            word.Page = page;
            word.Bounds = TOcrRect{LayoutIntOrZero(fields[1]), LayoutIntOrZero(fields[2]), LayoutIntOrZero(fields[3]),
                                   LayoutIntOrZero(fields[4])};
            // The tag and four numbers take fields 0 to 4, and everything from field 5 on is text.
            // The writer puts no tab into a word, so the join matters only for text that has extra
            // tabs.
            word.Text = fields.mid(5).join(u' ');
            words << word;
        }
    }
    return words;
}

QList<TDocumentLayoutPage> LayoutPagesFromText(const QString& AText)
{
    QList<TDocumentLayoutPage> pages;
    QStringList lines;
    if (!LayoutBodyLines(AText, lines))
        return pages;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        // All four fields are needed here, while LayoutWordsFromText is content with the tag and
        // the number. A shorter S line therefore still assigns words to a page but gives no size.
        if (fields.size() < 4 || fields[0] != u"S")
            continue;
        TDocumentLayoutPage page;
        if (!LayoutInt(fields[1], page.Page))
            page.Page = static_cast<int32_t>(pages.size()) + 1;
        page.Width = LayoutIntOrZero(fields[2]);
        page.Height = LayoutIntOrZero(fields[3]);
        pages << page;
    }
    return pages;
}

TDocumentPageSize LayoutPageSize(const QList<TDocumentLayoutPage>& APages, int32_t APage,
                                 const QList<TDocumentLayoutWord>& AWords)
{
    int32_t width = 0;
    int32_t height = 0;
    for (const TDocumentLayoutPage& page : APages)
        if (page.Page == APage) {
            width = page.Width;
            height = page.Height;
        }
    // When either stored side is below 1, both are stretched to the furthest word edges of the
    // page. A page stored as 0 by 0 whose words reach 900 and 1200 becomes 900 by 1200. With no
    // words either, the result is 1 by 1.
    if (width < 1 || height < 1)
        for (const TDocumentLayoutWord& word : AWords)
            if (word.Page == APage) {
                width = std::max(width, word.Bounds.Right);
                height = std::max(height, word.Bounds.Bottom);
            }
    return TDocumentPageSize{std::max(width, 1), std::max(height, 1)};
}

// Sorts light keys by page, vertical centre and left edge, then sweeps once and compares each word
// with the last row only. The sort is what makes this enough: once a word falls outside the last
// row's band, a new row begins and the older one is closed.
QList<TDocumentLayoutRow> BuildRows(const QList<TDocumentLayoutWord>& AWords)
{
    struct TKeyed {
        int32_t Page;
        int32_t Centre;
        int32_t Left;
        qsizetype Index;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(static_cast<size_t>(AWords.size()));
    for (qsizetype i = 0; i < AWords.size(); ++i) {
        const TOcrRect& b = AWords[i].Bounds;
        keyed.push_back(TKeyed{AWords[i].Page, (b.Top + b.Bottom) / 2, b.Left, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& A, const TKeyed& B) {
        if (A.Page != B.Page)
            return A.Page < B.Page;
        if (A.Centre != B.Centre)
            return A.Centre < B.Centre;
        return A.Left < B.Left;
    });

    QList<TDocumentLayoutRow> rows;
    for (const TKeyed& k : keyed) {
        const TDocumentLayoutWord& word = AWords[k.Index];
        // At least 1, so a box without height still has a band above zero.
        const int32_t height = std::max(word.Bounds.Bottom - word.Bounds.Top, 1);
        if (!rows.isEmpty()) {
            TDocumentLayoutRow& row = rows.last();
            // 0.6 of the larger height, compared in tenths so that a band of exactly 12 pixels holds.
            const int64_t band = 6LL * std::max(row.Bottom - row.Top, height);
            // For a row 20 high, a centre 12 away joins (120 against 120) and one 13 away starts a
            // new row (120 against 130). The subtraction is done in 64 bits so that extreme
            // coordinates cannot overflow.
            if (row.Page == word.Page && band >= 10LL * std::abs(static_cast<int64_t>(k.Centre) - row.Middle())) {
                row.Words << word;
                // The row's box grows with each word, which moves Middle and can widen the band
                // for the words that follow.
                row.Top = std::min(row.Top, word.Bounds.Top);
                row.Bottom = std::max(row.Bottom, word.Bounds.Bottom);
                continue;
            }
        }
        TDocumentLayoutRow row;
        row.Page = word.Page;
        row.Top = word.Bounds.Top;
        row.Bottom = word.Bounds.Bottom;
        row.Words << word;
        rows << row;
    }
    // Words were added in order of their centres, so reading order has to be restored once the
    // rows are complete. Equal left edges keep the order in which they joined.
    for (TDocumentLayoutRow& row : rows)
        std::stable_sort(row.Words.begin(), row.Words.end(),
                         [](const TDocumentLayoutWord& A, const TDocumentLayoutWord& B) { return A.Bounds.Left < B.Bounds.Left; });
    return rows;
}

// Finds the first row containing the text, follows the words from the match until a wide gap, and
// cuts the text there if it runs past that gap. Later rows are not tried once one has matched.
QString TextWithinItsColumn(const QString& AText, const QString& ALayout)
{
    // Runs of whitespace shrink to single spaces, because the row's words are joined with single
    // spaces below and the search is exact.
    const QString text = AText.simplified();
    if (text.isEmpty() || ALayout.isEmpty())
        return AText;
    for (const TDocumentLayoutRow& row : BuildRows(LayoutWordsFromText(ALayout))) {
        // The row's words joined as the recognised lines join them, each word's start kept.
        QString joined;
        // Offsets of the words in the joined text: "Alfa" and "Bis" start at 0 and 5. They turn a
        // character position back into a word and its box.
        QList<qsizetype> starts;
        for (const TDocumentLayoutWord& w : row.Words) {
            if (!joined.isEmpty())
                joined += u' ';
            starts << joined.size();
            joined += w.Text;
        }
        const qsizetype at = joined.indexOf(text);
        if (at < 0)
            continue;
        // The last word starting at or before the match. With starts 0 and 5, a match at 3 lies in
        // word 0 and a match at 5 in word 1.
        qsizetype first = 0;
        while (first + 1 < starts.size() && starts[first + 1] <= at)
            ++first;
        // Walks right while the gap is at most three character widths of the left word: at a width
        // of 10, a gap of 30 still belongs to the column and 31 ends it.
        qsizetype last = first;
        while (last + 1 < row.Words.size()
               && row.Words[last + 1].Bounds.Left - row.Words[last].Bounds.Right <= 3 * CharWidth(row.Words[last]))
            ++last;
        const qsizetype end = starts[last] + row.Words[last].Text.size();
        // The text ends inside its column, so the caller gets its own string back, with the
        // original spacing.
        if (at + text.size() <= end)
            return AText;
        QString cut = joined.mid(at, end - at).trimmed();
        // A separator left hanging at the cut led into the next column and is dropped. If nothing
        // remains after that, the original text is returned.
        while (!cut.isEmpty() && (cut.back() == u',' || cut.back() == u';' || cut.back() == u'-'))
            cut.chop(1);
        return cut.trimmed().isEmpty() ? AText : cut.trimmed();
    }
    return AText;
}
