// The document archive at scale, each beside its reference on the same data:
// - Put and Check of many scans of 5 MiB beside sha256sum and openssl dgst -sha256 of the same files;
// - ExportZip of those files beside zip -6 -r of the same folder;
// - GetDocuments of one company among many rows beside the same SELECT in the sqlite3 shell, with its plan.
// Usage: bench_document_archive [files=1000] [MiB per file=5] [rows=100000]

#include "bench/BenchAdmin.h"
#include "bench/BenchShell.h"
#include "archive/store/uDocumentRepository.h"
#include "archive/store/uDocumentStore.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

// The bench times the store's own write, as its tests reach it.
struct TDocumentStoreWrites {
    // Passes the arguments on unchanged and returns the store's own answer. The timing loop in
    // main ignores that answer, so a failed write shows up later as a lower count from Check.
    static bool Put(TDocumentStore& AStore, const QString& ASource, const QString& ARelative, const QString& ASha256)
    {
        return AStore.Put(ASource, ARelative, ASha256);
    }
};

#include <cstdio>
#include <cstdlib>

namespace {

// Gives the wall time in seconds, including the start of the process, or -1 when the tool did not
// finish properly. The working directory matters to zip, which is told to pack ".".
double ArchiveBenchRun(const QString& AProgram, const QStringList& AArgs, const QString& AWorkDir = QString())
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    if (!AWorkDir.isEmpty())
        p.setWorkingDirectory(AWorkDir);
    // The tools' output is not needed, and discarding it spares this process from collecting it.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(AProgram, AArgs);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// A valid NIP for the k-th company of the bench.
QString ArchiveBenchNip(int AIndex)
{
    // The tenth digit is the weighted sum of the first nine modulo 11. For index 0 the prefix
    // 526025000 sums to 108, the remainder is 9 and the result is 5260250009.
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    // Indexes are ten prefixes apart, which leaves room to skip one without running into the next
    // company's numbers.
    for (int prefix = 526025000 + AIndex * 10;; ++prefix) {
        const QString digits = QString::number(prefix);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += digits[i].digitValue() * weights[i];
        // A remainder of 10 does not fit in one digit, so that prefix is passed over. Index 2
        // shows it: 526025020 sums to 120 and leaves 10, then 526025021 sums to 127 and leaves 6,
        // giving 5260250216. One skip is enough, because raising the last digit by one adds 7 to
        // the sum and changes the remainder.
        if (sum % 11 != 10)
            return digits + QString::number(sum % 11);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering has to be set before the first output. It lets each result appear as soon as
    // it is ready, even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int mib = argc > 2 ? std::atoi(argv[2]) : 5;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 100000;
    SignInBenchAdmin();
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("zrodla"));
    const QString root = dir.filePath(QStringLiteral("archiwum"));
    QDir().mkpath(sources);
    QDir().mkpath(root);

    // Scans that compress like real PDFs: a text-like head and a noisy body.
    std::printf("writing %d files of %d MiB...\n", files, mib);
    QStringList names;
    QStringList hashes;
    // One buffer serves all the files. It may start uninitialized because the loop below fills it
    // completely for each of them.
    QByteArray block(mib * 1024 * 1024, Qt::Uninitialized);
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < files; ++i) {
        for (qsizetype k = 0; k < block.size(); k += 4) {
            const quint32 v = random->generate();
            std::memcpy(block.data() + k, &v, std::min<qsizetype>(4, block.size() - k));
        }
        // Overwrites the first half with a repeating cycle of 26 letters, beginning A, H, O, V, C
        // for file 0. That half compresses to almost nothing while the random half hardly shrinks,
        // so a 5 MiB file packs to about 2.5 MiB. The random half also keeps the files, and so
        // their digests, different from each other.
        for (qsizetype k = 0; k < block.size() / 2; ++k)
            block[k] = static_cast<char>('A' + (k * 7 + i) % 26);
        const QString name = sources + QStringLiteral("/skan_%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        // The file object ends with each pass of the loop, which flushes and closes the file
        // before the digests are taken.
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(block);
        names << name;
    }

    TDocumentStore store(root);
    QElapsedTimer t;
    t.start();
    // The digests are computed in a separate timed step, since Put and Check both receive the
    // expected value as an argument.
    for (const QString& name : names)
        hashes << TDocumentStore::FileSha256(name);
    const double digest = t.nsecsElapsed() / 1e9;
    t.restart();
    QStringList relatives;
    for (int i = 0; i < files; ++i) {
        // The day stays between 1 and 28, which spreads the files over March. The path is kept
        // because Check and the export find the stored file through it.
        const QString relative = TDocumentStore::RelativePathFor(QStringLiteral("5260250274"), EncodeDate(2026, 3, 1 + i % 28), hashes[i],
                                                                 QFileInfo(names[i]).fileName());
        TDocumentStoreWrites::Put(store, names[i], relative, hashes[i]);
        relatives << relative;
    }
    const double put = t.nsecsElapsed() / 1e9;
    t.restart();
    int ok = 0;
    // Any result other than dfcOk just leaves the count lower, so one bad file does not stop the
    // timing and shows as, say, 999 of 1000.
    for (int i = 0; i < files; ++i)
        ok += store.Check(relatives[i], hashes[i]) == TDocumentFileCheck::dfcOk ? 1 : 0;
    const double check = t.nsecsElapsed() / 1e9;
    // The size is held in GiB and multiplied back for the rates: 1000 files of 5 MiB are 5000 MiB,
    // so 10 s would print as 500 MiB/s.
    const double gib = double(files) * mib / 1024;
    std::printf("FileSha256 of the sources: %7.2f s (%.0f MiB/s)\n", digest, gib * 1024 / digest);
    std::printf("Put (copy, verify, read-only): %7.2f s (%.0f MiB/s)\n", put, gib * 1024 / put);
    std::printf("Check: %7.2f s (%.0f MiB/s), %d of %d in order\n", check, gib * 1024 / check, ok, files);
    QStringList shaArgs = names;
    const double sha256sum = ArchiveBenchRun(QStringLiteral("sha256sum"), shaArgs);
    // The arguments are prepended in reverse, so the list ends up as dgst, -sha256 and then the
    // files. It must happen after the sha256sum run, which takes the bare names.
    shaArgs.prepend(QStringLiteral("-sha256"));
    shaArgs.prepend(QStringLiteral("dgst"));
    const double openssl = ArchiveBenchRun(QStringLiteral("openssl"), shaArgs);
    std::printf("sha256sum: %7.2f s; openssl dgst -sha256: %7.2f s; Check / sha256sum = %.2f, Put / sha256sum = %.2f\n", sha256sum, openssl,
                check / sha256sum, put / sha256sum);

    // These records exist in memory only; the export is timed before there is a database. Each
    // combines the path and digest of a file already stored by Put.
    TArchiveDocuments documents;
    for (int i = 0; i < files; ++i) {
        TArchiveDocument d = NewArchiveDocument(1, TDocumentSource::dsoFile);
        d.Id = i + 1;
        d.FileName = QFileInfo(names[i]).fileName();
        d.RelativePath = relatives[i];
        d.Sha256 = hashes[i];
        d.Size = block.size();
        documents.push_back(d);
    }
    const QString zipFile = dir.filePath(QStringLiteral("kopia.zip"));
    int missing = 0;
    t.restart();
    const int zipped = store.ExportZip(documents, zipFile, missing);
    const double exportZip = t.nsecsElapsed() / 1e9;
    // zip runs inside the store's root and writes its archive one level above it, so the archive
    // cannot pack itself.
    const double zipRef = ArchiveBenchRun(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-r"), QStringLiteral("-q"),
                                                                  dir.filePath(QStringLiteral("zip-ref.zip")), QStringLiteral(".")},
                                          root);
    // The MB here are millions of bytes, unlike the MiB of the lines above.
    std::printf("ExportZip of %d files: %7.2f s (%lld MB); zip -6 -r: %7.2f s (%lld MB); ratio %.2f\n", zipped, exportZip,
                static_cast<long long>(QFileInfo(zipFile).size() / 1000000), zipRef,
                static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("zip-ref.zip"))).size() / 1000000), exportZip / zipRef);
    // The export and zip have both read from the store, and nothing below needs the sources, so
    // their disk space is given back before the database is filled.
    for (const QString& name : names)
        QFile::remove(name);

    const QString dbFile = dir.filePath(QStringLiteral("archiwum.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dbFile);
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TDocumentRepository repository(&c);
    repository.CreateSchema();
    TCompanyRepository companies(&c);
    QList<int> companyIds;
    for (int k = 0; k < 10; ++k) {
        TCompany company;
        InitCompany(company, TCompanyKind::ckBusiness);
        company.ShortName = company.Name = QStringLiteral("Firma %1").arg(k);
        company.Nip = ArchiveBenchNip(k);
        companies.Save(company);
        // The id is read after Save, and the documents and the filter below refer to the companies
        // through it.
        companyIds << company.Id;
    }
    // One transaction for all the documents keeps the fill from paying for a commit on each row.
    c.StartTransaction();
    for (int i = 0; i < rows; ++i) {
        // The remainder deals the documents out in turn, so 100000 rows give each of the ten
        // companies 10000.
        TArchiveDocument d = NewArchiveDocument(companyIds[i % 10], TDocumentSource::dsoFile);
        d.FileName = QStringLiteral("skan_%1.pdf").arg(i);
        // The row number in hexadecimal, padded to the 64 digits of a SHA-256, is different for
        // each row: 255 becomes 62 zeros and "ff". No file stands behind these records.
        d.Sha256 = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        d.RelativePath = QStringLiteral("x/%1.pdf").arg(i);
        d.Size = 1000 + i;
        // Dates count in days, so the step of 0.01 is 14.4 minutes and 100000 rows cover 1000
        // days. The filter below takes 334 of those days, which leaves about 3340 documents of the
        // chosen company.
        d.AddedAt = EncodeDateTime(2025, 1, 1, 0, 0, 0, 0) + i * 0.01;
        d.Number = QStringLiteral("FV/%1/2025").arg(i);
        d.HasAmount = true;
        d.GrossAmount = Currency::FromInt(100 + i % 1000);
        repository.SaveDocument(d);
    }
    c.Commit();
    TDocumentFilter filter = TDocumentFilter::ForCompany(companyIds[3]);
    filter.DateFrom = EncodeDate(2025, 2, 1);
    filter.DateTo = EncodeDate(2025, 12, 31);
    t.restart();
    const TArchiveDocuments list = repository.GetDocuments(filter);
    const double ours = t.nsecsElapsed() / 1e9;
    // Must ask for the same rows as the filter above. The dates are written out in the text, so a
    // change to DateFrom or DateTo has to be repeated here. The upper bound is the start of the
    // following day, which keeps the whole of 31 December. The left join also returns documents
    // without a row in dokument_tekst.
    const QString select = QStringLiteral(
        "SELECT d.id, d.id_firma, d.stan, d.rodzaj, d.zrodlo, d.nazwa_pliku, d.rozmiar, d.skrot, d.sciezka, d.liczba_stron, d.numer, "
        "d.data_dokumentu, d.kontrahent_nip, d.kontrahent_nazwa, d.kwota, d.waluta, d.uwagi, d.numer_ksef, d.powiazanie_rodzaj, "
        "d.powiazanie_id, d.dodal, d.data_dodania, d.zmienil, d.data_modyfikacji, t.data_rozpoznania AS rozpoznano "
        "FROM dokument d LEFT JOIN dokument_tekst t ON t.id_dokument = d.id WHERE d.id_firma = %1 AND d.data_dodania >= '2025-02-01 00:00:00.000' "
        "AND d.data_dodania < '2026-01-01 00:00:00.000' ORDER BY d.data_dodania DESC, d.id DESC;\n")
                               .arg(companyIds[3]);
    // Closed first, so the shell opens a file that this process no longer holds.
    c.Close();
    QString output;
    const double shell = ShellSeconds(dbFile, QStringLiteral(".output /dev/null\n") + select, &output);
    QString plan;
    // The prefix makes SQLite describe how it would run the same statement without running it. The
    // returned time is ignored, and the output is not redirected because the text is what is
    // wanted.
    ShellSeconds(dbFile, QStringLiteral("EXPLAIN QUERY PLAN ") + select, &plan);
    std::printf("GetDocuments of one company among %d rows: %d documents in %.3f s; sqlite3 shell %.3f s; ratio %.2f\n", rows,
                static_cast<int>(list.size()), ours, shell, ours / shell);
    // When the index is not used the whole plan is printed, which shows what SQLite chose instead.
    // This is information only and does not change the exit code.
    std::printf("plan: %s\n", plan.contains(QLatin1String("ix_dokument_firma_data")) ? "uses ix_dokument_firma_data" : qPrintable(plan));
    return BenchExitCode();
}
