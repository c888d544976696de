// The question-and-answer catalogue as the questions window searches it: 20,000 entries with 2 KB answers,
// List of three words and Suggest of a 12-stem question, beside the sqlite3 shell running the same LIKE
// query over the folded column; and BodyHtml of a 500 KB answer. Medians in ms; goal: List within 3× the shell.

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"

#include "server/uAppFaq.h"
#include "server/uAppMessageText.h"
#include "server/uServerMigrations.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Twenty roots each get ten endings, a to j, which gives 200 distinct words: faktura becomes
// fakturaa, fakturab and so on to fakturaj. The search query in main is put together from these
// words, so changing the roots or endings changes what List finds.
const QStringList& FaqBenchWords()
{
    // Built on the first call and then shared, so the generator loops below don't assemble the
    // list again for each word.
    static const QStringList words = [] {
        const QStringList roots{QStringLiteral("faktura"), QStringLiteral("korekta"), QStringLiteral("saldo"), QStringLiteral("konto"),
                                QStringLiteral("płatność"), QStringLiteral("zaliczka"), QStringLiteral("deklaracja"), QStringLiteral("księga"),
                                QStringLiteral("przelew"), QStringLiteral("kontrahent"), QStringLiteral("magazyn"), QStringLiteral("remanent"),
                                QStringLiteral("amortyzacja"), QStringLiteral("środek"), QStringLiteral("wynagrodzenie"), QStringLiteral("składka"),
                                QStringLiteral("podatek"), QStringLiteral("zwrot"), QStringLiteral("rabat"), QStringLiteral("waluta")};
        QStringList all;
        for (const QString& r : roots)
            for (int i = 0; i < 10; ++i)
                all << r + QString(QChar(u'a' + i));
        return all;
    }();
    return words;
}

// Adds random words until the text has at least AChars characters, so it may run over by part of a
// word and its separator. About one separator in twelve ends a paragraph. The text ends with a
// separator, which the titles trim away. The same generator state gives the same text.
QString FaqBenchText(QRandomGenerator& ARandom, int AChars)
{
    QString text;
    while (text.size() < AChars) {
        text += FaqBenchWords().at(static_cast<int>(ARandom.bounded(FaqBenchWords().size())));
        text += ARandom.bounded(12) == 0 ? QStringLiteral(".\n\n") : QStringLiteral(" ");
    }
    return text;
}

// Cycles through heading, nested list, table, quote and plain paragraphs, so a long text exercises
// each kind in equal number. The counter is raised inside the switch, before the heading uses it:
// the first heading reads 1 and the next one, five blocks later, 6.
QString FaqBenchMarkdown(QRandomGenerator& ARandom, int AChars)
{
    QString text;
    int block = 0;
    while (text.size() < AChars) {
        switch (block++ % 5) {
        case 0: text += QStringLiteral("## Rozdział %1\n").arg(block); break;
        case 1: text += QStringLiteral("- **punkt** ") + FaqBenchText(ARandom, 80) + QStringLiteral("\n  - *pod* https://a.pl/x\n"); break;
        case 2: text += QStringLiteral("| Kwota | Opis |\n|---:|---|\n| 1 234,56 zł | `kod` |\n"); break;
        case 3: text += QStringLiteral("> ") + FaqBenchText(ARandom, 120) + u'\n'; break;
        default: text += FaqBenchText(ARandom, 400) + QStringLiteral("\n\n");
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    const QString file = dir.filePath(QStringLiteral("faq.db"));
    RegisterServerMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(file);
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TAppFaqRepository faq(&c, QStringLiteral("VERBIL"));
    faq.CreateSchema();
    // A fixed seed gives the same catalogue on each run, so the times and the numbers found can be
    // compared between runs.
    QRandomGenerator random(44);
    constexpr int entries = 20000;
    TAppMessages batch;
    batch.reserve(entries);
    // Ids and revisions both run from 1 to 20,000, so the number handed to Apply is also the
    // highest revision in the batch.
    for (int i = 1; i <= entries; ++i) {
        TAppMessage m;
        m.Id = i;
        m.Revision = i;
        m.Title = QStringLiteral("Jak ") + FaqBenchText(random, 60).trimmed() + u'?';
        m.Category = QStringLiteral("Kategoria %1").arg(i % 17);
        // Dividing by 100.0 keeps the fraction: entry 150 falls at 46001.5, and the whole
        // catalogue spreads over 200 days.
        m.PublishedAt = 46000 + i / 100.0;
        m.Content = FaqBenchText(random, 2048);
        batch.push_back(std::move(m));
    }
    const double fill = BenchTimedMs([&] { faq.Apply(batch, entries); });
    // The answers alone take about 82 MB (20,000 × 2,048 characters of two bytes), so the batch is
    // dropped before the searches are timed.
    batch.clear();
    std::printf("Apply of %d entries with 2 KB answers: %.0f ms\n", entries, fill);

    const QString query = QStringLiteral("FAKTURAA Korektab saldoc");
    // The words come from the program's own splitter, so the shell looks for the same forms as
    // List.
    const QStringList words = TAppMessageText::SearchWords(query, 20);
    // The output goes to /dev/null, so the shell's time is reading and matching, not printing. The
    // words are pasted straight into the patterns, which requires a query with no apostrophe, % or
    // _ in it.
    QString sql = QStringLiteral(".output /dev/null\nSELECT id_wiadomosci, rewizja, pytanie, kategoria, opublikowano FROM pytanie_odpowiedz "
                                 "WHERE produkt = 'VERBIL'");
    for (const QString& w : words)
        sql += QStringLiteral(" AND szukaj LIKE '%") + w + QStringLiteral("%'");
    sql += QStringLiteral(";\n");
    const QString question =
        QStringLiteral("Czy mogę zaksięgować fakturęa korektęb salda kontac przelewemd zaliczkie deklaracjaf magazyng remanenth "
                       "amortyzacjai podatekj waluta rabatb zwrotc?");
    std::vector<double> list, shell, suggest;
    qsizetype found = 0, suggested = 0;
    // The three measurements alternate within a round, so a slow spell of the machine touches them
    // all and not just one. The counts printed later are those of the last round.
    for (int run = 0; run < 5; ++run) {
        list.push_back(BenchTimedMs([&] { found = static_cast<qsizetype>(faq.List(query).size()); }));
        shell.push_back(ShellSeconds(file, sql) * 1000.0);
        suggest.push_back(BenchTimedMs([&] { suggested = static_cast<qsizetype>(faq.Suggest(question, 5).size()); }));
    }
    // The size is in characters, not bytes: 500 × 1024 is 512,000 of them. It draws from the same
    // generator as the entries, so changing their number changes this text too.
    const QString big = FaqBenchMarkdown(random, 500 * 1024);
    std::vector<double> html;
    qsizetype htmlSize = 0;
    for (int run = 0; run < 5; ++run)
        html.push_back(BenchTimedMs([&] { htmlSize = TAppMessageText::BodyHtml(big).size(); }));

    std::printf("List of three words (%lld found), median of 5: %.1f ms\n", static_cast<long long>(found), BenchMedian(list));
    std::printf("Suggest of %lld stems (%lld suggested), median of 5: %.1f ms\n",
                static_cast<long long>(TAppFaqRepository::SuggestWords(question).size()), static_cast<long long>(suggested),
                BenchMedian(suggest));
    std::printf("BodyHtml of a %lld KB answer (%lld KB of HTML), median of 5: %.1f ms\n", static_cast<long long>(big.size() / 1024),
                static_cast<long long>(htmlSize / 1024), BenchMedian(html));
    // A negative time stands for a shell that could not be run. Going on would compare List with a
    // negative limit and report the goal as missed.
    if (shell.front() < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    const double reference = BenchMedian(shell);
    std::printf("sqlite3 shell, the same LIKE query over szukaj: %.1f ms\n", reference);
    std::printf("ratio List / shell: %.2f (goal: at most 3)\n", reference > 0 ? BenchMedian(list) / reference : 0.0);
    // With List at 30 ms and the shell at 12 ms the ratio is 2.50, and the goal holds because 30
    // is at most 36.
    CheckBenchGoal(BenchMedian(list) <= 3 * reference, QStringLiteral("List within 3x the sqlite3 shell"));
    return BenchExitCode();
}
