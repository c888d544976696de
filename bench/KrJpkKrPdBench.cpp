// The JPK_KR_PD file of a year of 200,000 approved documents and 1,200,000 entries over 1,000 posting accounts,
// made the way the window makes it: a process of its own opens the JPK_KR_PD window offscreen, "Utwórz plik"
// collects the year's head and checks, writes the file streamed from the books to a temporary file, checks it
// against the schema as it reads it and stores it in deflated chunks as it is written; the stored file is then
// written out as
// "Zapisz plik..." does. Its seconds (from the click, the subject dialog before it left out) and peak memory
// beside xmllint --noout --stream reading the written file (and, as a second reference, with the schema), each
// stage alone, and the sqlite3 shell running the file's reads (turnovers, documents, journal lines) and storing
// the written file in its table on a copy of the book.
// Usage: bench_kr_jpk_kr_pd [documents]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "ledger/statements/uKrJpkForm.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "ledger/statements/uKrJpkXml.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <sys/resource.h>

#include <cstdio>

namespace {

double KrPdSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

double KrPdPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Wall time of a child process, or -1 when it failed.
double KrPdRun(const QString& AProgram, const QStringList& AArguments, const QString& AInput = {})
{
    QProcess p;
    if (!AInput.isEmpty())
        p.setStandardInputFile(AInput);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(AProgram, AArguments);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return KrPdSeconds(t);
}

// The taxpayer's address and office, as the subject dialog asks them.
void KrPdSubject(TKrJpkValues& AData)
{
    const std::pair<const char*, const char*> subject[] = {
        {"Naglowek.KodUrzedu", "1471"}, {"Podmiot.KodKraju", "PL"},    {"Podmiot.Wojewodztwo", "mazowieckie"},
        {"Podmiot.Powiat", "Warszawa"}, {"Podmiot.Gmina", "Warszawa"}, {"Podmiot.NrDomu", "12"},
        {"Podmiot.Miejscowosc", "Warszawa"}, {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& [key, value] : subject)
        KrJpkSetValue(AData, QString::fromLatin1(key), QString::fromUtf8(value));
}

// The child: the window's "Utwórz plik" on the book's year, then the stored file written to AOut; prints
// seconds, peak MB, bytes, documents, entries and the peak before the file was written out on one line.
int KrPdWindow(const QString& ABook, const QString& AOut)
{
    TSignedInAdmin signedIn;
    TDbConnection connection(QStringLiteral("SQLite"));
    connection.SetDatabase(ABook);
    connection.Open();
    TCompanyRepository companies(&connection);
    TKrRepository core(&connection, &companies);
    TKrJournalRepository journal(&core);
    TKrJpkRepository jpk(&core);
    const TCompany firm = companies.GetCompanies().at(0);
    const TKrYear year = core.GetYears(firm.Id).at(0);
    TKrJpkAccess access;
    access.UserName = QStringLiteral("bench");
    access.Jpk = TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint, upSend};
    TfrmKrJpk form(nullptr, &core, &jpk, &journal, firm, access, nullptr, nullptr, year.Id);
    form.SetClock([] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
    form.SetSubjectEditor([](TKrJpkValues& AData, const TKrJpkRpd&) {
        KrPdSubject(AData);
        return true;
    });
    // The subject is a dialog of its own before "Utwórz plik": the clock runs from the click on it.
    const bool subject = form.EditSubject();
    QElapsedTimer t;
    t.start();
    if (!subject || !form.CreateFile()) {
        std::fprintf(stderr, "the window made no file: %s\n", qPrintable(form.StatusText()));
        for (const QString& issue : KrJpkIssueTexts(form.Issues()))
            std::fprintf(stderr, "  %s\n", qPrintable(issue));
        return 3;
    }
    const TKrJpkFile made = form.Current();
    const double storedPeak = KrPdPeakMb();
    QFile out(AOut);
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    jpk.CopyFileXml(made.Id, out);
    out.close();
    std::printf("%.4f %.1f %lld %d %d %.1f\n", KrPdSeconds(t), KrPdPeakMb(), static_cast<long long>(made.XmlLength), made.DocumentCount,
                made.EntryCount, storedPeak);
    return 0;
}

// Each stage of the window's path alone, one after another on the bench's own connection: what the
// window runs in parallel (writer and schema check) shows here as the sum.
void KrPdStages(TKrRepository& ACore, TKrJournalRepository& AJournal, const TCompany& AFirm,
                const TKrYear& AYear)
{
    QElapsedTimer t;
    t.start();
    TKrJpkGenerator generator(&ACore, &AJournal, nullptr);
    const TKrJpkData head = generator.CollectHead(AFirm, AYear.Id);
    const double collect = KrPdSeconds(t);
    t.restart();
    AJournal.JpkJournalSummary(AFirm.Id, AYear.Id);
    const double summary = KrPdSeconds(t);
    t.restart();
    AJournal.JpkContractorIds(AFirm.Id, AYear.Id);
    const double contractors = KrPdSeconds(t);
    // As the window reads the head: under its write lock, the summary and contractors on a second connection.
    double beside = -1;
    TDbConnection& db = ACore.Connection();
    db.StartTransaction();
    t.restart();
    if (const std::unique_ptr<TKrJpkBesideReads> reads = TKrJpkBesideReads::Open(db)) {
        generator.CollectHead(AFirm, AYear.Id, reads.get());
        beside = KrPdSeconds(t);
    }
    db.Rollback();
    CheckBenchReference(beside >= 0, QStringLiteral("the second read connection did not open on the bench's book"));
    t.restart();
    qint64 lines = 0;
    AJournal.ReadJpkJournal(AFirm.Id, AYear.Id, [&](const TKrDocumentRow&, const TKrJournalLines& ALines) { lines += ALines.size(); });
    const double read = KrPdSeconds(t);
    QTemporaryFile written;
    if (!written.open())
        return;
    TKrJpkFile file = TKrJpkFile::New(AFirm.Id, AYear.Id, AYear.DateFrom, AYear.DateTo);
    KrPdSubject(file.Data);
    t.restart();
    // Cut as the window cuts it for its check in pieces.
    TKrJpkWrittenFile pieces;
    const int perPiece = KrJpkPieceDocuments(head.DocumentCount);
    WriteKrJpkXml(head, AJournal, written, file, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0), [&](qint64 AAt) { pieces.Cut(AAt); }, perPiece);
    written.flush();
    const double write = KrPdSeconds(t);
    pieces.Grew(written.size());
    pieces.Close();
    written.seek(0);
    t.restart();
    const QString error = CheckKrJpkXmlFile(written);
    const double check = KrPdSeconds(t);
    if (!CheckBenchReference(error.isEmpty(), QStringLiteral("the written file is not valid: %1").arg(error)))
        return;
    t.restart();
    const QString piecesError = CheckKrJpkXmlPieces(written.fileName(), pieces, KrJpkSchemaSet()).Error;
    const double piecesCheck = KrPdSeconds(t);
    if (!CheckBenchReference(piecesError.isEmpty(), QStringLiteral("the written file is not valid in pieces: %1").arg(piecesError)))
        return;
    written.seek(0);
    TKrJpkRepository store(&ACore);
    t.restart();
    store.SaveFile(file, QStringLiteral("bench"), &written);
    const double save = KrPdSeconds(t);
    TDbQuery chunks(ACore.Connection(), QStringLiteral("SELECT COUNT(*), SUM(LENGTH(tresc)) FROM kr_jpk_plik_czesc WHERE id_kr_jpk = %1").arg(file.Id));
    chunks.Open();
    const int chunkCount = chunks.Fields(0).AsInteger();
    const double deflatedMb = static_cast<double>(chunks.Fields(1).AsInt64()) / (1024.0 * 1024.0);
    chunks.Close();
    t.restart();
    QFile out(QProcess::nullDevice());
    out.open(QIODevice::WriteOnly);
    store.CopyFileXml(file.Id, out);
    const double copy = KrPdSeconds(t);
    store.DeleteFile(file.Id);
    std::printf("  stages alone: head and journal summary %.3f s (of it the summary %.3f s, the contractors %.3f s; with those two read "
                "beside the turnovers on a second connection, as the window does: %.3f s), journal read without writing %.3f s "
                "(%lld entries), writer %.3f s, schema check of the whole file %.3f s, the same as pieces of %d documents at once, as the "
                "window checks it: %.3f s, store read back from the written file (the window stores the chunks as it writes them "
                "and reads nothing back) %.3f s as %d chunks, %.1f MB deflated, stored file written out %.3f s\n",
                collect, summary, contractors, beside, read, static_cast<long long>(lines), write, check, perPiece, piecesCheck, save, chunkCount,
                deflatedMb, copy);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--window") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return KrPdWindow(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    const TKrJournal pk = book.DefaultJournals();
    TKrJpkRepository(&core).CreateSchema();

    TKrAccounts synthetic;
    for (int i = 0; i < 50; ++i) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QStringLiteral("%1").arg(400 + i);
        a.Name = QStringLiteral("Konto %1").arg(a.Number);
        a.Kind = kakCost;
        a.MarkerS12_1 = QStringLiteral("RPBI");
        a.MarkerS12_3 = i % 2 ? QStringLiteral("PD4") : QString();
        synthetic.append(a);
    }
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 20);
    QElapsedTimer t;
    t.start();
    KrBenchInsertApprovedDocuments(connection, core, firm, year, pk, documents, leaves, 5);
    // What an approved document of the books carries and the file writes: its proof, dates, text and people.
    connection.ExecSQL(QStringLiteral("UPDATE kr_dokument SET rodzaj_dowodu = 'FV', numer_dowodu = 'FV/' || id || '/2025', "
                                      "opis = 'Zakup towarów ' || id, data_dowodu = data_ksiegowania, data_operacji = data_ksiegowania, "
                                      "utworzyl = 'anna', zatwierdzil = 'jan'"));
    std::printf("JPK_KR_PD of %d approved documents (%d entries each), %lld posting accounts; data made in %.1f s\n", documents, 6,
                static_cast<long long>(leaves.size()), KrPdSeconds(t));

    // The window's way, in a process of its own so that its peak memory is its own.
    const QString path = book.Dir.filePath(QStringLiteral("JPK_KR_PD.xml"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), book.File, path});
    const bool childRan = BenchProcessFinished(child, QStringLiteral("the window's file"));
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ', Qt::SkipEmptyParts);
    const bool madeOk = CheckBenchReference(childRan && figures.size() == 6, QStringLiteral("the window printed no figures"));
    const double made = madeOk ? figures[0].toDouble() : -1;
    const double peak = madeOk ? figures[1].toDouble() : -1;
    const double mb = madeOk ? figures[2].toDouble() / (1024.0 * 1024.0) : 0;
    const double lint = KrPdRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--stream"), path});
    std::printf("  the window's \"Utwórz plik\" (head, checks, streamed file, schema check, store) and the stored file written out: "
                "%.3f s, %.1f MB (%s documents, %s entries), peak %.1f MiB (goal <= 80; %s MiB when the file was stored, before it was "
                "written out)\n",
                made, mb, madeOk ? qPrintable(figures[3]) : "-", madeOk ? qPrintable(figures[4]) : "-", peak,
                madeOk ? qPrintable(figures[5]) : "-");
    std::printf("  xmllint --noout --stream of that file: %.3f s; window / xmllint = %.2f (goal <= 2)\n", lint,
                lint > 0 && made > 0 ? made / lint : 0.0);
    // A second reference that checks what the window checks: the same reader with the schema.
    QProcess schemaLint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), QStringLiteral(ARDENO_SCHEMA_DIR "/catalog.xml"));
    schemaLint.setProcessEnvironment(env);
    schemaLint.setStandardOutputFile(QProcess::nullDevice());
    t.restart();
    schemaLint.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--stream"),
                                                 QStringLiteral("--schema"),
                                                 QStringLiteral(ARDENO_SCHEMA_DIR "/jpk-kr-pd/Schemat_JPK_KR_PD(1)_v1-1.xsd"), path});
    const double schemaLintSeconds = BenchProcessFinished(schemaLint, QStringLiteral("xmllint --schema")) ? KrPdSeconds(t) : -1;
    std::printf("  xmllint --noout --stream --schema of that file: %.3f s; window / xmllint --schema = %.2f\n", schemaLintSeconds,
                schemaLintSeconds > 0 && made > 0 ? made / schemaLintSeconds : 0.0);
    // The library's SAX validation, which the window's check uses: the floor of the check alone.
    t.restart();
    schemaLint.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--sax"),
                                                 QStringLiteral("--schema"),
                                                 QStringLiteral(ARDENO_SCHEMA_DIR "/jpk-kr-pd/Schemat_JPK_KR_PD(1)_v1-1.xsd"), path});
    const double saxLintSeconds = BenchProcessFinished(schemaLint, QStringLiteral("xmllint --sax --schema")) ? KrPdSeconds(t) : -1;
    std::printf("  xmllint --noout --sax --schema of that file (the check's own way): %.3f s\n", saxLintSeconds);
    if (madeOk && CheckBenchReference(lint > 0, QStringLiteral("xmllint --stream did not run"))) {
        CheckBenchReference(figures[3].toInt() == documents, QStringLiteral("the file holds %1 documents, not %2").arg(figures[3]).arg(documents));
        CheckBenchGoal(peak <= 80, QStringLiteral("the window's file peaks at %1 MiB, over 80").arg(peak, 0, 'f', 1));
        CheckBenchGoal(made <= 2 * lint, QStringLiteral("the window's file takes %1 times xmllint --stream, over 2").arg(made / lint, 0, 'f', 2));
    }

    if (madeOk)
        KrPdStages(core, journal, firm, year);

    // The schema check of the window's file beside the same file with an error in every document (its
    // approver emptied): the errors cost no more than the reading.
    if (madeOk) {
        QFile valid(path);
        const QString invalidPath = book.Dir.filePath(QStringLiteral("bledny.xml"));
        QFile invalid(invalidPath);
        // Both cut for the check in pieces where the window's writer cuts: the head's end, then every so many documents.
        TKrJpkWrittenFile validPieces, invalidPieces;
        const int perPiece = KrJpkPieceDocuments(documents);
        if (valid.open(QIODevice::ReadOnly) && invalid.open(QIODevice::WriteOnly)) {
            int journal = 0;
            while (!valid.atEnd()) {
                const qint64 at = valid.pos();
                QByteArray line = valid.readLine();
                if (line == "  <Dziennik>\r\n" && perPiece > 0 && (journal == 0 || journal % perPiece == 0)) {
                    validPieces.Cut(at);
                    invalidPieces.Cut(invalid.pos());
                }
                if (line == "  <Dziennik>\r\n")
                    ++journal;
                if (line.contains("<D_9>jan</D_9>"))
                    line.replace("<D_9>jan</D_9>", "<D_9></D_9>");
                invalid.write(line);
            }
            validPieces.Grew(valid.size());
            invalidPieces.Grew(invalid.pos());
            validPieces.Close();
            invalidPieces.Close();
            invalid.close();
            valid.seek(0);
            t.restart();
            const QString validError = CheckKrJpkXmlFile(valid);
            const double validCheck = KrPdSeconds(t);
            invalid.open(QIODevice::ReadOnly);
            t.restart();
            const QString invalidError = CheckKrJpkXmlFile(invalid);
            const double invalidCheck = KrPdSeconds(t);
            invalid.close();
            const TKrJpkSchemaSet schemas = KrJpkSchemaSet();
            t.restart();
            const QString validPiecesError = CheckKrJpkXmlPieces(path, validPieces, schemas).Error;
            const double validPiecesCheck = KrPdSeconds(t);
            t.restart();
            const QString invalidPiecesError = CheckKrJpkXmlPieces(invalidPath, invalidPieces, schemas).Error;
            const double invalidPiecesCheck = KrPdSeconds(t);
            std::printf("  schema check of the file: %.3f s; of the file with an error in each of its %d documents: %.3f s; "
                        "invalid / valid = %.2f (goal <= 2); the same in pieces, as the window checks: %.3f s and %.3f s, "
                        "invalid / valid = %.2f, the same first error: %s\n",
                        validCheck, documents, invalidCheck, validCheck > 0 ? invalidCheck / validCheck : 0.0, validPiecesCheck,
                        invalidPiecesCheck, validPiecesCheck > 0 ? invalidPiecesCheck / validPiecesCheck : 0.0,
                        validPiecesError.isEmpty() && invalidPiecesError == invalidError ? "yes" : "NO");
            CheckBenchReference(validPiecesError.isEmpty() && invalidPiecesError == invalidError,
                                QStringLiteral("the check in pieces found \"%1\" and \"%2\"").arg(validPiecesError, invalidPiecesError));
            CheckBenchGoal(invalidPiecesCheck <= 2 * validPiecesCheck,
                           QStringLiteral("the invalid file is checked in pieces in %1 times the valid one, over 2")
                               .arg(invalidPiecesCheck / validPiecesCheck, 0, 'f', 2));
            if (CheckBenchReference(validError.isEmpty() && !invalidError.isEmpty(),
                                   QStringLiteral("the check found \"%1\" in the valid file and \"%2\" in the invalid one").arg(validError, invalidError)))
                CheckBenchGoal(invalidCheck <= 2 * validCheck,
                               QStringLiteral("the invalid file is checked in %1 times the valid one, over 2").arg(invalidCheck / validCheck, 0, 'f', 2));
        }
    }

    // The same reads in the sqlite3 shell on a copy: the turnovers, the year's documents, the journal lines.
    const QString copy = book.Dir.filePath(QStringLiteral("kopia.db"));
    QFile::copy(book.File, copy);
    const QString script = book.Dir.filePath(QStringLiteral("odczyt.sql"));
    QFile s(script);
    if (s.open(QIODevice::WriteOnly)) {
        s.write(QStringLiteral("SELECT z.id_kr_konto, SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE 0 END), SUM(CASE WHEN z.strona = 2 THEN "
                               "z.kwota ELSE 0 END) FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE d.id_kr_rok = %1 "
                               "AND d.stan = 2 GROUP BY z.id_kr_konto;\n"
                               "SELECT * FROM kr_dokument WHERE id_kr_rok = %1 ORDER BY lp_dziennika;\n"
                               "SELECT d.id, d.lp_dziennika, z.lp, k.numer, k.nazwa, z.strona, z.kwota, z.kwota_waluta FROM kr_dokument d "
                               "JOIN kr_zapis z ON z.id_kr_dokument = d.id JOIN kr_konto k ON k.id = z.id_kr_konto WHERE d.id_kr_rok = %1 "
                               "AND d.stan = 2 ORDER BY d.lp_dziennika, d.id, z.lp;\n")
                    .arg(year.Id)
                    .toUtf8());
        s.close();
    }
    const double shell = KrPdRun(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy}, script);
    // What the shell takes to keep the same file in the same table: one more write of its bytes.
    const double shellStore =
        KrPdRun(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy,
                                            QStringLiteral("INSERT INTO kr_jpk_plik (id_kr_jpk, dlugosc, tresc) SELECT MAX(id_kr_jpk) + 1, "
                                                           "%1, readfile('%2') FROM kr_jpk_plik;")
                                                .arg(madeOk ? figures[2] : QStringLiteral("0"), path)});
    std::printf("  sqlite3 shell, the file's three reads: %.3f s; storing the written file in its table: %.3f s\n", shell, shellStore);
    if (shell > 0 && shellStore > 0 && lint > 0)
        std::printf("  the shell's reads and store together: %.3f s = %.2f times xmllint --stream, the floor the database sets "
                    "for the goal of 2; window / shell = %.2f\n",
                    shell + shellStore, (shell + shellStore) / lint, made / (shell + shellStore));
    return BenchExitCode();
}
