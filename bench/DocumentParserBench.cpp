// Reading recognised text at the size of a long scanned invoice (20 pages, about 60 KB):
// - ProposeDocumentFields of the whole text, ms per call and per line;
// - TaxIdsInText of the same text;
// beside `grep -P -o` running the unit's amount pattern over the same text: a file holds the text `calls`
// times, so grep's own start-up (measured on an empty file and taken off) does not hide its matching;
// the ratio of each to grep's time per text.
// Usage: bench_document_parser [calls=50] [pages=20]

#include "bench/BenchReference.h"
#include "archive/store/uDocumentParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds an invoice text of several pages, prints what the parser finds in it, then times the two
// parser calls as means over many repetitions. The same text is written to disk repeatedly for
// grep, whose median time less its start-up becomes the cost of one text. That cost is the divisor
// of the ratio column. When grep cannot be measured, the negative result travels through to the
// table, which then shows a dash.
const char* const ParserBenchAmountPattern = R"((?<![\d.,])(\d{1,3}(?:[ .,]\d{3})+|\d+)[,.](\d{2})(?!\d|[.,]\d))";

// One page of a purchase invoice as text recognition returns it; about 3 KB.
QString ParserBenchPage(int APage, int APages)
{
    // Each page has seven heading lines, 28 items, three closing lines and an empty one, 39 in
    // all; the last page adds two more.
    QStringList lines{
        QStringLiteral("FAKTURA VAT nr FV/%1/12/2026                                   Strona %1 z %2").arg(APage).arg(APages),
        QStringLiteral("Data wystawienia: 15.12.2026        Data sprzedaży: 14.12.2026"),
        QStringLiteral("Sprzedawca: Hurtownia Papieru Sp. z o.o., ul. Długa 5, 00-001 Warszawa"),
        QStringLiteral("NIP 123-456-32-18   VAT UE: PL1234563218   BDO 000012345"),
        QStringLiteral("Nabywca: Biuro Rachunkowe Jan Nowak, ul. Krótka 7, 30-001 Kraków"),
        QStringLiteral("NIP 526-587-76-35"),
        QStringLiteral("Lp. Nazwa towaru lub usługi          Ilość  J.m.  Cena netto   Wartość netto  VAT  Wartość brutto")};
    for (int i = 1; i <= 28; ++i) {
        // Page and item number vary the amounts without randomness, so each start measures the
        // same text. Page 1, item 1 gives 100 + (37 + 53) = 190, quantity 1 % 7 + 1 = 2 and net
        // value 380.
        const int net = 100 + (APage * 37 + i * 53) % 4000;
        lines << QStringLiteral("%1. Papier biurowy A4 80g karton nr %2   %3  szt.  %4,00   %5,00  23%  %6,%7")
                     .arg(i, 2).arg(APage * 100 + i).arg(i % 7 + 1).arg(net).arg(net * (i % 7 + 1))
                     .arg(net * (i % 7 + 1) * 123 / 100).arg((net * 23) % 100, 2, 10, QLatin1Char('0'));
    }
    lines << QStringLiteral("Razem netto: 12 345,00   VAT: 2 839,35   Razem brutto: 15 184,35")
          << QStringLiteral("Termin płatności: 29.12.2026   Sposób zapłaty: przelew   Konto: PL 61 1090 1014 0000 0712 1981 2874")
          << QStringLiteral("Zgodnie z art. 106e ustawy o VAT (Dz. U. 2024 poz. 361)")
          << QString();
    // The amount to pay stands only at the very end of the whole text; with a single page, that
    // page carries it.
    if (APage == APages)
        lines << QStringLiteral("Do zapłaty: 303 686,99 zł") << QStringLiteral("Słownie: trzysta trzy tysiące ... złotych");
    return lines.join(u'\n');
}

// Gives the median wall time in milliseconds, process start included, or -1 as soon as one run
// fails. grep ends with code 1 when nothing matches, which is the normal outcome on the empty
// file.
double ParserBenchGrep(const QStringList& AArgs, int ARuns, int* AMatches)
{
    std::vector<double> times;
    for (int r = 0; r < ARuns; ++r) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("grep"), AArgs);
        if (!BenchProcessFinished(p, QStringLiteral("grep"), 1))
            return -1;
        times.push_back(t.nsecsElapsed() / 1e6);
        // With -o grep prints each match on a line of its own, so counting newlines counts the
        // amounts. The last run's count remains.
        if (AMatches)
            *AMatches = static_cast<int>(p.readAllStandardOutput().count('\n'));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Returns the mean, not the median: one timer spans all calls and the total is divided by ACalls,
// which main keeps at 1 or more.
template <typename F>
double ParserBenchMs(int ACalls, F AWork)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ACalls; ++i)
        AWork();
    return t.nsecsElapsed() / 1e6 / ACalls;
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering must be set before the first output; finished lines then appear at once even
    // when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int calls = std::max(1, argc > 1 ? std::atoi(argv[1]) : 50);
    const int pages = std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);

    QStringList pageTexts;
    for (int p = 1; p <= pages; ++p)
        pageTexts << ParserBenchPage(p, pages);
    const QString text = pageTexts.join(u'\n');
    const qsizetype lines = SplitTextLines(text).size();
    const QByteArray utf8 = text.toUtf8();
    std::printf("text: %d pages, %lld lines, %.1f KB (UTF-8)\n", pages, static_cast<long long>(lines), utf8.size() / 1024.0);

    // This is the buyer's number from each page, written without dashes, so the text holds both
    // the company's own tax number and a seller's.
    const QString ownNip = QStringLiteral("5265877635");
    const TDocumentProposal proposal = ProposeDocumentFields(text, ownNip);
    std::printf("proposal: %s | %s | %s | %s | %s %s\n", qPrintable(ProposalFieldsCaption(proposal.Fields)), qPrintable(proposal.Number),
                qPrintable(ToQDate(proposal.DocumentDate).toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(proposal.ContractorNip),
                qPrintable(proposal.GrossAmount.ToPlainString(2)), qPrintable(proposal.CurrencyCode));
    std::printf("tax ids: %s\n", qPrintable(TaxIdsInText(text, ownNip).join(QStringLiteral(", "))));

    const double proposeMs = ParserBenchMs(calls, [&] { (void)ProposeDocumentFields(text, ownNip); });
    const double taxIdsMs = ParserBenchMs(calls, [&] { (void)TaxIdsInText(text, ownNip); });

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tekst.txt"));
    const QString empty = dir.filePath(QStringLiteral("pusty.txt"));
    {
        // Both files live in this block so that their destructors flush and close them before grep
        // opens them.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The newline after each copy keeps its last line from joining the first line of the next,
        // so the total match count divides evenly by calls.
        for (int i = 0; i < calls; ++i)
            if (f.write(utf8) != utf8.size() || f.write("\n", 1) != 1)
                return 1;
        QFile e(empty);
        if (!e.open(QIODevice::WriteOnly))
            return 1;
    }
    int grepMatches = 0;
    // The pattern needs Perl syntax for its lookarounds. "12 345,00" matches as one amount, while
    // the date 15.12.2026 gives none: "15.12" is followed by a dot and a digit, and "12.20" is
    // preceded by a dot.
    const QString pattern = QString::fromUtf8(ParserBenchAmountPattern);
    const int grepRuns = 5;
    const double grepAllMs = ParserBenchGrep({QStringLiteral("-P"), QStringLiteral("-o"), pattern, file}, grepRuns, &grepMatches);
    const double grepStartMs = ParserBenchGrep({QStringLiteral("-P"), QStringLiteral("-o"), pattern, empty}, grepRuns, nullptr);
    // With 60 ms for 50 copies and 10 ms of start-up, one text costs 1 ms. The floor of 0.001
    // keeps timer noise from giving a zero or negative divisor; -1 marks a failed grep.
    const double grepMs = grepAllMs > 0 && grepStartMs >= 0 ? std::max(0.001, (grepAllMs - grepStartMs) / calls) : -1;

    std::printf("%-34s %10s %12s %14s\n", "", "ms/call", "us/line", "x grep -P -o");
    const auto row = [&](const char* AName, double AMs) {
        // The text behind qPrintable lives only until the end of this full expression, so the
        // conversion has to stay inside the printf call.
        std::printf("%-34s %10.3f %12.3f %14s\n", AName, AMs, AMs * 1000.0 / lines,
                    grepMs > 0 ? qPrintable(QString::number(AMs / grepMs, 'f', 2)) : "-");
    };
    row("ProposeDocumentFields", proposeMs);
    row("TaxIdsInText", taxIdsMs);
    if (grepMs > 0) {
        row("grep -P -o (amount pattern)", grepMs);
        std::printf("  grep over %d copies: %.3f ms, start-up on an empty file %.3f ms; %d amounts per text\n", calls, grepAllMs,
                    grepStartMs, grepMatches / calls);
    }
    return BenchExitCode();
}
