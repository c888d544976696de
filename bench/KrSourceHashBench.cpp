// Fingerprints of source documents: 100,000 invoices of 10 lines each, the canonical text alone and the
// whole fingerprint (text + SHA-256), in documents and MB of canonical text per second, printed beside
// `openssl speed sha256` for blocks of the average text size on the same machine.
// Usage: bench_kr_source_hash [documents] [lines]

#include "bench/BenchReference.h"
#include "ledger/posting/uKrSchemes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

double HashBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Builds all documents in memory before a timer starts, so generation costs nothing in the
// measured rounds. Every value comes from the document and line index, so two runs with the same
// arguments hash the same data.
TKrSourceDocuments HashBenchDocuments(int ACount, int ALines)
{
    TKrSourceDocuments docs;
    docs.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        TKrSourceDocument d;
        d.Kind = i % 2 ? kskPurchaseInvoice : kskSalesInvoice;
        d.Id = i + 1;
        d.DocumentKind = QStringLiteral("FV");
        d.Number = QStringLiteral("FV/%1/03/2025").arg(i + 1);
        // The remainder of 28 keeps the day between 1 and 28.
        d.IssueDate = EncodeDate(2025, 3, 1 + i % 28);
        d.PostingDate = d.IssueDate;
        d.ContractorId = 1 + i % 5000;
        d.ContractorName = QStringLiteral("Przedsiębiorstwo Handlowe nr %1 sp. z o.o.").arg(d.ContractorId);
        d.CurrencyCode = QStringLiteral("PLN");
        d.Rate = 1;
        d.Description = QStringLiteral("Dostawa materiałów biurowych");
        // Running totals of the lines. With no lines they stay zero, and so do the three document
        // values made from them.
        Currency net, vat;
        for (int l = 0; l < ALines; ++l) {
            TKrSourceLine line;
            line.Category = l % 3 ? QStringLiteral("MATERIALY") : QStringLiteral("USLUGI");
            line.VatRate = QStringLiteral("23");
            line.Description = QStringLiteral("Pozycja %1 - papier, tonery, segregatory").arg(l + 1);
            // Raw units are ten-thousandths here: 1234500 is 123.45 and each step of 10000 adds
            // 1.00. The remainder bounds a line between 123.45 and 1119.45.
            const Currency lineNet = Currency::FromRaw(1234500 + 10000 * ((i + l) % 997));
            // 2300 raw is 0.23, so 123.45 net gives 28.3935, rounded to 28.39. Rounding before the
            // sum makes the document's VAT equal the sum of its lines exactly.
            const Currency lineVat = Currency::Multiply(lineNet, Currency::FromRaw(2300), TRoundingMode::HalfAwayFromZero)
                                         .Round(2);
            line.Values = {{QStringLiteral("NETTO"), lineNet}, {QStringLiteral("VAT"), lineVat}};
            line.Refs = {{QStringLiteral("PROJEKT"), 1 + l}};
            net += lineNet;
            vat += lineVat;
            d.Lines.append(line);
        }
        d.Values = {{QStringLiteral("NETTO"), net}, {QStringLiteral("VAT"), vat}, {QStringLiteral("BRUTTO"), net + vat}};
        d.Refs = {{QStringLiteral("KONTRAHENT"), d.ContractorId}};
        d.Attributes = {{QStringLiteral("TERMIN"), QStringLiteral("2025-04-15")}, {QStringLiteral("KRAJ"), QStringLiteral("PL")}};
        docs.append(d);
    }
    return docs;
}

// Megabytes are decimal: 200,000,000 bytes in 0.5 s print as 400.0 MB/s.
void HashBenchPrint(const char* ALabel, int ADocuments, qint64 ABytes, double ASeconds)
{
    std::printf("%-34s %8.3f s  %10.0f documents/s  %8.1f MB/s\n", ALabel, ASeconds, ADocuments / ASeconds,
                static_cast<double>(ABytes) / 1e6 / ASeconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which the check below turns away for the document
    // count and takes as empty documents for the line count.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    // At least one document is needed, because the average text size divides by the count. Zero
    // lines are a valid measurement of the header fields alone.
    if (count < 1 || lines < 0) {
        std::fprintf(stderr, "Usage: bench_kr_source_hash [documents >= 1] [lines >= 0]\n");
        return 2;
    }
    std::printf("Source-document fingerprints: %d documents of %d lines\n", count, lines);
    const TKrSourceDocuments docs = HashBenchDocuments(count, lines);

    // One unmeasured round over a few documents: the allocator's first growth is not the code's speed.
    for (int i = 0; i < std::min(count, 1000); ++i)
        TKrSourceHash::Compute(docs.at(i));

    QElapsedTimer t;
    t.start();
    // Summed in the first round and used again for the second, so both rates refer to the same
    // amount of canonical text.
    qint64 bytes = 0;
    for (const TKrSourceDocument& d : docs)
        bytes += TKrSourceHash::CanonicalText(d).size();
    HashBenchPrint("canonical text only", count, bytes, HashBenchSeconds(t));

    t.restart();
    // Holds the result of each round of the loop and is printed afterwards, so the fingerprints
    // are used and can be compared between runs.
    QString last;
    for (const TKrSourceDocument& d : docs)
        last = TKrSourceHash::Compute(d);
    HashBenchPrint("fingerprint (text + SHA-256)", count, bytes, HashBenchSeconds(t));
    // Integer division drops the fraction, as the -bytes option below needs a whole number.
    const qint64 average = bytes / count;
    std::printf("average canonical text: %lld bytes; last fingerprint %s\n", static_cast<long long>(average),
                last.toLatin1().constData());

    // The reference: OpenSSL's own SHA-256 over blocks of the same size, one per "document".
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-seconds"), QStringLiteral("3"),
                                        QStringLiteral("-bytes"), QString::number(average), QStringLiteral("sha256")});
    // By now the program's own figures are printed; without a finished openssl run only the
    // comparison is lost, and the exit code is 1.
    if (!BenchProcessFinished(p, QStringLiteral("openssl speed sha256 (scripts/setup installs openssl)")))
        return 1;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    std::printf("openssl speed -bytes %lld sha256:\n", static_cast<long long>(average));
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        std::printf("  %s\n", line.toLocal8Bit().constData());
        // Runs of blanks collapse to one, so the split yields no empty columns. Each line is
        // echoed, but only the sha256 row passes the test below.
        const QStringList cols = line.simplified().split(u' ');
        // "sha256  <k-bytes per second>k": the last column, in thousands of bytes per second.
        if (cols.size() >= 2 && cols.first() == QLatin1String("sha256") && cols.last().endsWith(u'k')) {
            bool ok = false;
            // Drops the trailing k before converting. With 500000.00k and an average of 1000
            // bytes, the output is 500000 blocks/s and 500.0 MB/s.
            const double kbps = cols.last().chopped(1).toDouble(&ok);
            if (ok && kbps > 0)
                std::printf("openssl alone: %.0f blocks/s, %.1f MB/s\n", kbps * 1000 / static_cast<double>(average),
                            kbps / 1000);
        }
    }
    return BenchExitCode();
}
