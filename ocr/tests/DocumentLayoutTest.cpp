/*
 * Checks the tab-separated text that carries recognised words, with their page and rectangle, from
 * OCR to the search for document lines. Pages made of OCR words are written out as text, the text
 * is read back once as pages and once as words, and words are then grouped into rows. Page size is
 * worked out from page lines and words together, so its test passes hand-made lists of both. The
 * tests share no state, only the small builders.
 */
#include "ocr/tests/DocumentLinesTestSupport.h"

#include <gtest/gtest.h>

namespace {

TOcrPage PageOf(int AWidth, int AHeight, const QList<TOcrWord>& AWords)
{
    TOcrPage page;
    page.Width = AWidth;
    page.Height = AHeight;
    // With no words the page gets no line at all, a different input from a page whose single line
    // holds only blank words.
    if (!AWords.isEmpty())
        page.Lines << MakeOcrLine(AWords);
    return page;
}

TDocumentLayoutWord WordAt(int32_t APage, int32_t ALeft, int32_t ATop, int32_t ABottom, const QString& AText = QStringLiteral("w"))
{
    // The width is fixed at 40, so a right edge expected further down is the left edge plus 40.
    return TDocumentLayoutWord{APage, AText, TOcrRect{ALeft, ATop, ALeft + 40, ABottom}};
}

} // namespace

TEST(DocumentLayoutTest, WritesPagesAndWordsAndLeavesOutWhatHasNoText)
{
    const TOcrWord faktura = MakeOcrWord(QStringLiteral("Faktura"), TOcrRect{1, 2, 3, 4}, 90);
    EXPECT_EQ(LayoutTextFromPages({PageOf(100, 200, {faktura})}),
              QStringLiteral("QEV-UKLAD 1\r\nS\t1\t100\t200\r\nW\t1\t2\t3\t4\tFaktura\r\n"));

    EXPECT_EQ(LayoutTextFromPages({}), QString());
    EXPECT_EQ(LayoutTextFromPages({PageOf(100, 200, {}), PageOf(100, 200, {MakeOcrWord(QStringLiteral(" \r\n "), {}, 1)})}),
              QString())
        << "a page whose only word is blank has no page line, and no page line means no layout at all";

    const TOcrWord tabbed = MakeOcrWord(QStringLiteral(" Nr\tfaktury "), TOcrRect{5, 6, 7, 8}, 90);
    // The empty second page writes nothing but still uses up its number, so the third page comes
    // out as 3 and words keep pointing at the right scan page.
    const QString text = LayoutTextFromPages({PageOf(10, 20, {tabbed}), PageOf(10, 20, {}), PageOf(30, 40, {faktura})});
    EXPECT_EQ(text, QStringLiteral("QEV-UKLAD 1\r\nS\t1\t10\t20\r\nW\t5\t6\t7\t8\tNr faktury\r\nS\t3\t30\t40\r\nW\t1\t2\t3\t4\tFaktura\r\n"));

    const QList<TDocumentLayoutPage> pages = LayoutPagesFromText(text);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].Page, 3);
    EXPECT_EQ(pages[1].Width, 30);
    const QList<TDocumentLayoutWord> words = LayoutWordsFromText(text);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].Text, QStringLiteral("Nr faktury"));
    EXPECT_EQ(words[1].Page, 3);
    EXPECT_EQ(words[1].Bounds, (TOcrRect{1, 2, 3, 4}));
}

TEST(DocumentLayoutTest, ReadsHandEditedTextsLeniently)
{
    // Line ends are mixed and the header has spaces around it. The unreadable top edge becomes 0
    // instead of dropping the word, and extra tabs count as part of the text.
    const QString text = QStringLiteral(" QEV-UKLAD 1 \nW\t1\t2\t3\t4\tprzed\r\nS\tx\t100\t200\nW\t1\tx\t3\t4\tPo\tTAB\tie\nZ\t1\n\nS\t7\n");
    const QList<TDocumentLayoutWord> words = LayoutWordsFromText(text);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].Page, 0) << "a word before any page line";
    EXPECT_EQ(words[1].Page, 1) << "a page line without a number follows the previous page";
    EXPECT_EQ(words[1].Text, QStringLiteral("Po TAB ie"));
    EXPECT_EQ(words[1].Bounds.Top, 0);

    const QList<TDocumentLayoutPage> pages = LayoutPagesFromText(text);
    ASSERT_EQ(pages.size(), 1) << "the pages reader needs four fields";
    EXPECT_EQ(pages[0].Page, 1);
    EXPECT_EQ(pages[0].Height, 200);

    // The header has to match in letter case and in version number, otherwise both readers return
    // nothing.
    for (const QString& foreign : {QString(), QStringLiteral("qev-uklad 1\nS\t1\t2\t3"), QStringLiteral("QEV-UKLAD 2\nW\t1\t2\t3\t4\tx")}) {
        EXPECT_TRUE(LayoutWordsFromText(foreign).isEmpty()) << foreign.toStdString();
        EXPECT_TRUE(LayoutPagesFromText(foreign).isEmpty()) << foreign.toStdString();
    }
}

TEST(DocumentLayoutTest, PageSizeFallsBackOnTheWordsAndNeverBelowOne)
{
    const QList<TDocumentLayoutPage> pages{{1, 1000, 2000}, {2, 0, 500}, {1, 1100, 2100}};
    // Page 2 has right edges 340 and 50 and bottoms 700 and 20, so the zero width becomes 340 and
    // the stated height of 500 grows to 700.
    const QList<TDocumentLayoutWord> words{WordAt(2, 300, 10, 700), WordAt(3, 800, 5, 90), WordAt(2, 10, 10, 20)};
    const auto size = [&](int32_t APage) {
        const TDocumentPageSize s = LayoutPageSize(pages, APage, words);
        return std::pair(s.Width, s.Height);
    };
    EXPECT_EQ(size(1), std::pair(1100, 2100)) << "the last page line wins";
    EXPECT_EQ(size(2), std::pair(340, 700)) << "a zero width reaches for the right-most edge; the height only grows";
    EXPECT_EQ(size(3), std::pair(840, 90));
    EXPECT_EQ(size(4), std::pair(1, 1));
}

TEST(DocumentLayoutTest, RowsJoinWithinSixTenthsOfTheHeightAndNeverAcrossPages)
{
    // Both words are 20 high, so six tenths allow a distance of 12, and 13 starts a second row.
    for (const auto& [distance, rows] : {std::pair(12, 1), std::pair(13, 2)}) {
        const QList<TDocumentLayoutRow> built = BuildRows({WordAt(1, 500, 0, 20, "b"), WordAt(1, 100, distance, 20 + distance, "a")});
        ASSERT_EQ(built.size(), rows) << distance;
        if (rows == 1) {
            EXPECT_EQ(built[0].Text(), QStringLiteral("a b")) << "the row's words run by their left edge";
            EXPECT_EQ(built[0].Top, 0);
            EXPECT_EQ(built[0].Bottom, 32);
        }
    }
    const QList<TDocumentLayoutRow> pages = BuildRows({WordAt(2, 100, 0, 20), WordAt(1, 100, 0, 20), WordAt(1, 200, 0, 20)});
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].Page, 1);
    EXPECT_EQ(pages[0].Words.size(), 2);
    EXPECT_EQ(pages[1].Page, 2);

    // A slanted line is followed word by word, as each word widens the row.
    const QList<TDocumentLayoutRow> slanted =
        BuildRows({WordAt(1, 0, 0, 20), WordAt(1, 50, 8, 28), WordAt(1, 100, 16, 36), WordAt(1, 0, 40, 60)});
    // Against the first word alone the third starts 16 lower, more than the 12 allowed, so it
    // joins only because the second word has stretched the row.
    ASSERT_EQ(slanted.size(), 2);
    EXPECT_EQ(slanted[0].Words.size(), 3);
}
