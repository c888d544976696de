// The archive window's list: TfrmDocuments::LoadDocuments of N documents of one company offscreen (one grid
// update), beside the repository's GetDocuments alone for the same filter.
// Usage: bench_documents_window [documents=100000]

#include "archive/store/uDocumentRepository.h"
#include "archive/windows/uDocumentsForm.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Fills a fresh SQLite archive with documents of one company, then times the repository query
// alone and the window's loading, which goes through the service over the same repository. Each is
// run three times and the fastest counts, and the ratio shows what the window costs beyond the
// query. The data must be committed and the form built before the timing of LoadDocuments begins.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is created; a platform chosen by the user stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.filePath(QStringLiteral("archiwum_okno.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TDocumentRepository repository(&c);
    repository.CreateSchema();
    TCompanyRepository companies(&c);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = company.Name = QStringLiteral("Firma");
    company.Nip = QStringLiteral("5260250274");
    companies.Save(company);
    // One transaction for all documents spares a disk commit for each, which would dominate the
    // preparation.
    c.StartTransaction();
    for (int i = 0; i < rows; ++i) {
        TArchiveDocument d = NewArchiveDocument(company.Id, TDocumentSource::dsoFile);
        d.FileName = QStringLiteral("skan_%1.pdf").arg(i);
        // The index as 64 hexadecimal digits has the length of a SHA-256 and is unique per
        // document: 255 becomes 62 zeros and "ff".
        d.Sha256 = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        d.RelativePath = QStringLiteral("x/%1.pdf").arg(i);
        d.Size = 1000 + i;
        d.AddedAt = EncodeDateTime(2025, 1, 1, 0, 0, 0, 0) + i * 0.001;
        d.Number = QStringLiteral("FV/%1/2025").arg(i);
        d.ContractorName = QStringLiteral("Dostawca sp. z o.o.");
        d.HasAmount = true;
        d.GrossAmount = Currency::FromInt(100 + i % 1000);
        repository.SaveDocument(d);
    }
    c.Commit();

    TDocumentService service(&repository, dir.filePath(QStringLiteral("Dokumenty")));
    QElapsedTimer t;
    double alone = 1e9;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        const TArchiveDocuments list = repository.GetDocuments(TDocumentFilter::ForCompany(company.Id));
        alone = std::min(alone, t.nsecsElapsed() / 1e9);
    }
    // Built once outside the timer, so creating the window's controls is not measured.
    TfrmDocuments form(nullptr, &service, company, true);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        form.LoadDocuments();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    std::printf("LoadDocuments of %d documents of one company offscreen: %.3f s (best of 3), rows %d\n", rows, best,
                static_cast<int>(form.Documents().size()));
    std::printf("GetDocuments alone: %.3f s; ratio %.2f\n", alone, alone > 0 ? best / alone : 0.0);
    // Exit code 0 requires that the window lists exactly the documents written, so a fast but
    // incomplete load does not pass.
    return static_cast<int>(form.Documents().size()) == rows ? 0 : 1;
}
