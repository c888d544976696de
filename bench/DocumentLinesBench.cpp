// Proposed lines of a very long recognised document: 100,000 layout words (about 280 invoice pages of
// a 40-row line table each).
// - BuildRows over the words read from the layout text;
// - TDocumentLineParser::ProposeLines over the whole layout text (reading, rows, table, reconciliation);
// beside a plain std::sort of the same words by the same keys (page, vertical centre, left edge), the
// least any grouping into rows must do; the ratio of each to the sort.
// Usage: bench_document_lines [words=100000] [runs=5]

#include "ocr/uDocumentLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Times row building and line proposal against a plain sort over the same made-up document.
// LinesBenchPages lays words out on pages through LinesBenchWord, which places one word and moves
// the caller's x past it, until the asked word count is reached. main turns the pages into layout
// text and back into words once, outside any timer, then hands each of the three jobs to
// LinesBenchMedianMs. The sort's median is the divisor of both printed ratios.
void LinesBenchWord(TOcrLine& ALine, int& AX, int AY, const QString& AText)
{
    // The width follows the text at 20 units a character, so words in a row cannot overlap:
    // "Razem:" starting at 100 ends at 220 and the next word starts at 280.
    const int right = AX + 20 * static_cast<int>(AText.size());
    ALine.Words << MakeOcrWord(AText, TOcrRect{AX, AY, right, AY + 30}, 90);
    AX = right + 60;
}

QList<TOcrPage> LinesBenchPages(int AWords)
{
    QList<TOcrPage> pages;
    int words = 0;
    int item = 0;
    // The count is tested before each page and each table row, so the result can exceed AWords by
    // the rest of a row and the closing total. A full page holds 14 + 40 * 10 + 2 = 416 words;
    // zero or a negative count gives no pages.
    while (words < AWords) {
        TOcrPage page;
        page.Width = 2480;
        page.Height = 3508;
        int y = 200;
        // Captures words, page and y by reference: each call adds a line, moves y down by 60 and
        // raises the count that both loops test.
        const auto row = [&](const QStringList& ATexts) {
            TOcrLine line;
            int x = 100;
            for (const QString& text : ATexts)
                LinesBenchWord(line, x, y + (x / 400) % 3, text); // a slight slant, as scans have
            words += static_cast<int>(line.Words.size());
            page.Lines << line;
            y += 60;
        };
        row({"Lp.", "Nazwa", "Ilość", "J.m.", "Cena", "netto", "Wartość", "netto", "VAT", "%", "Kwota", "VAT", "Wartość", "brutto"});
        for (int r = 0; r < 40 && words < AWords; ++r) {
            ++item;
            // Whole net amounts of 100 to 999 keep VAT and gross exact to two decimals. Item 9
            // gives net 109, VAT 2507 / 100 = 25,07 and gross 13407 / 100 = 134,07; without the
            // zero padding the VAT would read 25,7.
            const int net = 100 + item % 900;
            row({QString::number(r + 1), QStringLiteral("Towar"), QString::number(item), QStringLiteral("1"), QStringLiteral("szt"),
                 QStringLiteral("%1,00").arg(net), QStringLiteral("%1,00").arg(net), QStringLiteral("23%"),
                 QStringLiteral("%1,%2").arg(net * 23 / 100).arg(net * 23 % 100, 2, 10, QLatin1Char('0')),
                 QStringLiteral("%1,%2").arg(net * 123 / 100).arg(net * 123 % 100, 2, 10, QLatin1Char('0'))});
        }
        row({"Razem:", "0,00"});
        pages << page;
    }
    return pages;
}

template <typename F>
double LinesBenchMedianMs(int ARuns, F&& ABody)
{
    std::vector<double> times;
    for (int r = 0; r < ARuns; ++r) {
        QElapsedTimer t;
        t.start();
        ABody();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    // For an even number of runs this takes the upper of the two middle times. ARuns must be at
    // least 1, which main ensures, or there is no element to return.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const QList<TOcrPage> pages = LinesBenchPages(count);
    const QString layout = LayoutTextFromPages(pages);
    const QList<TDocumentLayoutWord> words = LayoutWordsFromText(layout);

    size_t sink = 0;
    const double sortMs = LinesBenchMedianMs(runs, [&] {
        // Each run sorts a fresh copy, since a second sort of the same vector would get ordered
        // input. The copying is part of the reference time.
        std::vector<TDocumentLayoutWord> copy(words.cbegin(), words.cend());
        std::sort(copy.begin(), copy.end(), [](const TDocumentLayoutWord& A, const TDocumentLayoutWord& B) {
            const int ca = (A.Bounds.Top + A.Bounds.Bottom) / 2, cb = (B.Bounds.Top + B.Bounds.Bottom) / 2;
            if (A.Page != B.Page)
                return A.Page < B.Page;
            if (ca != cb)
                return ca < cb;
            return A.Bounds.Left < B.Bounds.Left;
        });
        sink += copy.size();
    });
    qsizetype rows = 0;
    const double rowsMs = LinesBenchMedianMs(runs, [&] { rows = BuildRows(words).size(); });
    TDocumentLinesProposal proposal;
    const double proposeMs = LinesBenchMedianMs(runs, [&] {
        proposal = TDocumentLineParser::ProposeLines(layout, QString(), Currency::FromInt(1), true, TDocumentTableTemplate());
    });

    std::printf("layout: %lld words, %lld pages, %lld rows, %.1f MB of text\n", static_cast<long long>(words.size()),
                static_cast<long long>(pages.size()), static_cast<long long>(rows), layout.size() * 2 / 1e6);
    std::printf("std::sort of the words (reference): %8.2f ms\n", sortMs);
    std::printf("BuildRows:                          %8.2f ms  (%.2f x the sort)\n", rowsMs, rowsMs / sortMs);
    std::printf("ProposeLines (whole layout text):   %8.2f ms  (%.2f x the sort), %d lines\n", proposeMs, proposeMs / sortMs,
                proposal.Count());
    // Using the sizes keeps the sorted copies observable, and a layout that yields no words ends
    // with exit code 1.
    return sink == 0 ? 1 : 0;
}
