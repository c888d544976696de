/*
 * Drives the documents window through its public methods and checks the status line, the list, the
 * buttons and the stored records. Window() hands the window a steerable scanner, a fixed OCR
 * engine and a scripted answer to confirmations, so a test sets the outcome first and reads back
 * what happened. What was recognised is read from the stored document, not only from the status
 * text. Runs over several documents also need a connection hook, because they read on a worker
 * thread. The last part builds a filled sample of the window for the window catalog.
 */
#include "ArchiveTestSupport.h"
#include "platform/testing/TestEnvironment.h"

#include "archive/windows/uDocumentsForm.h"
#include "ocr/uOcr.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QMutex>
#include <QThread>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// The two fields pick the outcome: a non-empty Reason makes the scanner unavailable, Cancel makes
// Acquire return an empty path, and otherwise a blank page is written. The fixture keeps the
// pointer it gives to the window, so a test can change them between two scans.
class TPageScanner : public IDocumentScanner {
public:
    bool Available(QString& AReason) override
    {
        AReason = Reason;
        return Reason.isEmpty();
    }
    QString Acquire(const QString& AFolder) override
    {
        if (Cancel)
            return QString();
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString path = AFolder + QStringLiteral("/skan.png");
        page.save(path);
        return path;
    }
    QString Reason;
    bool Cancel = false;
};

// Reads every picture as one line of text.
class TOneLineEngine : public IOcrEngine {
public:
    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekTesseract; }
    QString Language() const override { return QStringLiteral("pl"); }
    // The pixels are not looked at: only the size is taken over, so any picture, even a blank one,
    // gives the same single line.
    TOcrPage Recognize(const TOcrImage& AImage) override
    {
        TOcrPage page;
        page.Engine = Kind();
        page.Width = AImage.Width;
        page.Height = AImage.Height;
        TOcrLine line;
        line.Text = QStringLiteral("Faktura VAT FV/5/2026");
        line.Words.append(TOcrWord{QStringLiteral("Faktura"), {}, 90});
        page.Lines.append(line);
        return page;
    }
};

} // namespace

class DocumentsFormTest : public ArchiveServiceTest {
protected:
    void SetUp() override
    {
        ArchiveServiceTest::SetUp();
        // SetMode stores the OCR settings in the registry, so each test gets a registry file in
        // its own folder and no mode leaks into the next test.
        TUserRegistry::SetFilePath(Source.FilePath(QStringLiteral("Rejestr.ini")));
        CompanyRecord.Id = Company;
        CompanyRecord.ShortName = QStringLiteral("Firma testowa");
    }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }

    std::unique_ptr<TfrmDocuments> Window(bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmDocuments>(nullptr, &Service, CompanyRecord, ACanEdit);
        w->Scanner = Scanner;
        w->EngineCreator = [](const TOcrSettings&) { return std::make_shared<TOneLineEngine>(); };
        // Answer is read when the question comes, not when the window is made, so a test may
        // change it in between. The lambda captures the fixture, so the window must not outlive
        // the test.
        w->Confirmer = [this](const QString& AMessage, const QString&, bool, const QString&) {
            Questions << AMessage;
            return Answer;
        };
        return w;
    }
    QString Pdf(const QString& AName)
    {
        const QString path = Source.FilePath(AName);
        // The page shows the file's own name, so files with different names differ in content and
        // are not taken for one document.
        WriteArchiveTestPdf(path, 1, [AName](QPainter& APainter, int) { APainter.drawText(QPointF(72, 140), AName); });
        return path;
    }
    void SetMode(TOcrRecognitionMode AMode)
    {
        TOcrSettings s = DefaultOcrSettings();
        s.Recognition = AMode;
        SaveOcrSettings(s);
    }
    // Looks the document up by id instead of trusting the copy in the window's list; a
    // RecognizedAt of zero means not recognised.
    bool Recognized(qint32 AId) { return Stored(AId).RecognizedAt != 0; }

    TCompany CompanyRecord;
    std::shared_ptr<TPageScanner> Scanner = std::make_shared<TPageScanner>();
    QStringList Questions;
    bool Answer = true;
};

TEST_F(DocumentsFormTest, TheRecognitionModeDecidesWhatIsRecognisedAfterAdding)
{
    struct TCase {
        TOcrRecognitionMode Mode;
        bool FileRecognized;
        bool ScanRecognized;
    };
    const TCase cases[] = {{TOcrRecognitionMode::ormOnDemandAndScan, false, true},
                           {TOcrRecognitionMode::ormAutomatic, true, true},
                           {TOcrRecognitionMode::ormOnDemand, false, false}};
    int n = 0;
    for (const TCase& c : cases) {
        // The mode is saved before the round's window exists, and each round has a window of its
        // own, so nothing held by an earlier one can decide the result.
        SetMode(c.Mode);
        auto w = Window();
        // The counter gives plik1.pdf, plik2.pdf and plik3.pdf. These files stay in the archive
        // between rounds, so each round needs new content.
        ASSERT_TRUE(w->AddFiles({Pdf(QStringLiteral("plik%1.pdf").arg(++n))}));
        TArchiveDocument file;
        ASSERT_TRUE(w->SelectedDocument(file));
        EXPECT_EQ(Recognized(file.Id), c.FileRecognized) << n;

        ASSERT_TRUE(w->ScanDocument());
        TArchiveDocument scan;
        ASSERT_TRUE(w->SelectedDocument(scan));
        EXPECT_EQ(scan.Source, TDocumentSource::dsoScanner);
        EXPECT_EQ(Recognized(scan.Id), c.ScanRecognized) << n;
        // Scans of one white page are one file; each round starts without it.
        Service.Delete(scan.Id);
    }
}

TEST_F(DocumentsFormTest, ScannerOutcomesAndTheStateFilter)
{
    auto w = Window();
    // Reason is still empty here, so the scanner counts as available and Acquire is reached.
    // Below, Reason is set while Cancel stays true, and the unavailable scanner must win and be
    // shown as an error, which a cancelled scan is not.
    Scanner->Cancel = true;
    EXPECT_FALSE(w->ScanDocument());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Skanowanie anulowane."));
    EXPECT_FALSE(w->StatusIsError());

    Scanner->Reason = QStringLiteral("Brak skanera w tym systemie.");
    EXPECT_FALSE(w->ScanDocument());
    EXPECT_EQ(w->StatusText(), Scanner->Reason);
    EXPECT_TRUE(w->StatusIsError());

    w->AddFiles({Pdf(QStringLiteral("a.pdf")), Pdf(QStringLiteral("b.pdf"))});
    EXPECT_EQ(w->Documents().size(), 2u);
    // With no state checked the list is empty, not unfiltered. Item 0 alone then brings both new
    // documents back.
    w->StateFilter()->SetAll(false);
    EXPECT_TRUE(w->Documents().empty());
    w->StateFilter()->SetChecked(0, true);
    EXPECT_EQ(w->Documents().size(), 2u);
    // Item 0 has to be cleared first; otherwise the two documents would stay listed and checking
    // item 3 would prove nothing.
    w->StateFilter()->SetChecked(0, false);
    w->StateFilter()->SetChecked(3, true);
    EXPECT_TRUE(w->Documents().empty());
}

TEST_F(DocumentsFormTest, RecognisingTwoOfWhichOneFailsCountsAndNamesTheFailure)
{
    auto w = Window();
    SetMode(TOcrRecognitionMode::ormOnDemand);
    w->AddFiles({Pdf(QStringLiteral("a.pdf"))});
    const qint32 id = w->Documents().front().Id;
    // No document here has the id 999999, so the run holds one success and one failure. The result
    // counts successes only: 1 of 2.
    EXPECT_EQ(w->RecognizeDocuments({id, 999999}, QString()), 1);
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Rozpoznano 1 z 2 dokumentów. Błąd rozpoznania: "))) << w->StatusText().toStdString();
    // A longer text than the bare prefix proves that a reason follows, without fixing its wording.
    EXPECT_GT(w->StatusText().size(), QStringLiteral("Rozpoznano 1 z 2 dokumentów. Błąd rozpoznania: ").size());
    EXPECT_TRUE(w->StatusIsError());

    EXPECT_TRUE(w->RecognizeSelected());
    EXPECT_FALSE(w->StatusText().startsWith(QStringLiteral("Rozpoznano 1 z 1")));
}

TEST_F(DocumentsFormTest, SeveralAddedDocumentsAreRecognisedOnAWorkerThroughAConnectionOfTheirOwn)
{
    SetMode(TOcrRecognitionMode::ormAutomatic);
    // The list and its mutex are declared before the window, so they outlive the engines that keep
    // references to them.
    QList<QThread*> engineThreads;
    QMutex guard;
    class TThreadNotingEngine : public TOneLineEngine {
    public:
        TThreadNotingEngine(QList<QThread*>& AThreads, QMutex& AGuard) : FThreads(AThreads), FGuard(AGuard) {}
        TOcrPage Recognize(const TOcrImage& AImage) override
        {
            QMutexLocker lock(&FGuard);
            FThreads << QThread::currentThread();
            return TOneLineEngine::Recognize(AImage);
        }
    private:
        QList<QThread*>& FThreads;
        QMutex& FGuard;
    };
    // Pictures, so that the engine reads them (a PDF with text needs none); each of its own shade.
    int shade = 0;
    const auto picture = [&](const QString& AName) {
        QImage page(40, 30, QImage::Format_RGB32);
        // The red part falls by 20 with each picture, 200, 180, 160, 140 and 120 from a.png to
        // e.png, so the five files differ in content.
        page.fill(QColor(200 - 20 * shade, 200, 200));
        ++shade;
        const QString path = Source.FilePath(AName);
        page.save(path);
        return path;
    };
    auto w = Window();
    w->EngineCreator = [&](const TOcrSettings&) { return std::make_shared<TThreadNotingEngine>(engineThreads, guard); };
    int opened = 0;
    bool failOpening = false;
    // Counting the calls tells a run on a worker, which asks for a connection, from a run in
    // place, which does not.
    w->WorkerConnection = [&]() -> std::unique_ptr<TDbConnection> {
        ++opened;
        if (failOpening)
            throw std::runtime_error("baza zajęta");
        return Db.OpenConnection();
    };

    ASSERT_TRUE(w->AddFiles({picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png"))}));
    // One connection serves the whole run: two documents give two engine calls but only one
    // opening.
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(engineThreads.size(), 2);
    // The application object belongs to the main thread, which is also the thread of the window
    // and of this test.
    for (QThread* t : engineThreads)
        EXPECT_NE(t, QApplication::instance()->thread());
    for (const TArchiveDocument& d : w->Documents())
        EXPECT_TRUE(Recognized(d.Id)) << d.FileName.toStdString();
    // The leading space shows that the count is appended to the message about adding, not put in
    // its place.
    EXPECT_TRUE(w->StatusText().endsWith(QStringLiteral(" Rozpoznano 2 z 2 dokumentów."))) << w->StatusText().toStdString();
    EXPECT_FALSE(w->StatusIsError());

    // One document is recognised in place.
    engineThreads.clear();
    ASSERT_TRUE(w->AddFiles({picture(QStringLiteral("c.png"))}));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(engineThreads.size(), 1);
    EXPECT_EQ(engineThreads[0], QApplication::instance()->thread());

    // Without a connection of its own nothing is recognised, the documents stay added and the window says why.
    failOpening = true;
    ASSERT_TRUE(w->AddFiles({picture(QStringLiteral("d.png")), picture(QStringLiteral("e.png"))}));
    EXPECT_TRUE(w->StatusText().endsWith(QStringLiteral(" Rozpoznano 0 z 2 dokumentów. Błąd rozpoznania: baza zajęta"))) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    // Two, one and two documents were added, which makes 5, and only the first two runs recognised
    // theirs, which makes 3.
    EXPECT_EQ(w->Documents().size(), 5u);
    EXPECT_EQ(std::count_if(w->Documents().begin(), w->Documents().end(), [this](const TArchiveDocument& d) { return Recognized(d.Id); }), 3);
}

// "Przerwij" of the recognition run: the page being read stops (the engine obeys the work's stop request),
// the documents after it are not started and none is stored as recognised.
TEST_F(DocumentsFormTest, PrzerwijStopsTheRecognitionRunAndLeavesTheRestUnread)
{
    SetMode(TOcrRecognitionMode::ormOnDemand);
    class TStoppableEngine : public TOneLineEngine {
    public:
        // Atomic, because the engine counts on the thread that reads while the test looks at the
        // number from its own.
        std::atomic<int> Calls{0};
        TOcrPage Recognize(const TOcrImage&) override
        {
            ++Calls;
            // The long wait keeps the first page in progress while the button is found and
            // pressed. However the wait ends, the reading finishes as cancelled and gives no page.
            WorkSleep(60000);
            throw EOcrCancelled(OcrCancelledText());
        }
    };
    auto engine = std::make_shared<TStoppableEngine>();
    auto w = Window();
    // The same engine is returned each time, so Calls adds up over the whole run even if the
    // creator is called again.
    w->EngineCreator = [&](const TOcrSettings&) { return engine; };
    w->WorkerConnection = [&] { return Db.OpenConnection(); };
    QList<qint32> ids;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(QColor(180, 200, 200 - 30 * static_cast<int>(ids.size())));
        const QString path = Source.FilePath(QString::fromLatin1(name));
        page.save(path);
        ASSERT_TRUE(w->AddFiles({path}));
        ids << w->Documents().front().Id;
    }
    // Each id was taken from the front of the list right after adding. Dropping duplicates and
    // then asking for 3 proves that these were three different documents.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ASSERT_EQ(ids.size(), 3);

    // The presser must exist before the run starts, because RecognizeDocuments returns only after
    // the run has ended.
    TAppPrzerwijPresser presser;
    EXPECT_EQ(w->RecognizeDocuments(ids, QString()), 0);
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij on the progress window";
    EXPECT_TRUE(presser.EndedThePressedWork());
    EXPECT_EQ(engine->Calls.load(), 1) << "the documents after the stopped one are not started";
    EXPECT_TRUE(w->StatusText().contains(OcrCancelledText())) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    for (const qint32 id : ids)
        EXPECT_FALSE(Recognized(id)) << id;
}

TEST_F(DocumentsFormTest, RightsAndStatesEnableTheButtons)
{
    const qint32 linked = AddOne(Company, Pdf(QStringLiteral("w-programie.pdf")));
    Service.Link(linked, QStringLiteral("faktura_zakupu"), 5);
    const qint32 rejected = AddOne(Company, Pdf(QStringLiteral("odrzucony.pdf")));
    Service.Reject(rejected);

    auto w = Window();
    // Without a cost creator the cost button is hidden, as the second window below shows. With one
    // set, the disabled button on the rejected document is due to its state.
    w->SetCostCreator([](const TArchiveDocument&, QString&) { return true; });
    ASSERT_TRUE(LocateGridRow(w->View(), linked, 0));
    EXPECT_FALSE(w->RecognizeButton()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_FALSE(w->RejectButton()->isEnabled());
    EXPECT_TRUE(w->EditButton()->isEnabled());

    ASSERT_TRUE(LocateGridRow(w->View(), rejected, 0));
    EXPECT_EQ(w->RejectButton()->text(), QStringLiteral("Przywróć"));
    EXPECT_FALSE(w->CostButton()->isEnabled());
    EXPECT_TRUE(w->DeleteButton()->isEnabled());

    // Only the last right is taken away. Calling DeleteAction directly must fail too, and before
    // the confirmation, so Questions stays empty.
    w->SetRights(true, true, false);
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_FALSE(w->DeleteAction());
    EXPECT_TRUE(Questions.isEmpty());

    w->SetRights(false, true, true);
    EXPECT_FALSE(w->AddFilesButton()->isEnabled());
    // Dropping files does not go through the disabled button, so it needs a refusal of its own;
    // the count of 2 below shows that nothing was added.
    EXPECT_FALSE(w->DropFiles({Pdf(QStringLiteral("upuszczony.pdf"))}));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak prawa zmian dokumentów - pliki nie zostały dodane."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Documents().size(), 2u);

    auto without = Window();
    // The window is not shown in this test, so isVisible would be false for any button.
    // isVisibleTo tells whether the button would appear together with its window.
    EXPECT_FALSE(without->CostButton()->isVisibleTo(without.get()));
}

TEST_F(DocumentsFormTest, FolderZipNameAndTheCostCreator)
{
    auto w = Window();
    const QString empty = Source.FilePath(QStringLiteral("pusty"));
    QDir().mkpath(empty);
    EXPECT_FALSE(w->ImportFolder(empty, false));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Folder %1 nie zawiera skanów (PDF, PNG, JPEG, TIFF, BMP, GIF).").arg(empty));

    w->Today = EncodeDate(2025, 3, 14);
    EXPECT_EQ(w->ProposedZipName(), QStringLiteral("Dokumenty  2025-03-14.zip"));

    const qint32 id = AddOne(Company, Pdf(QStringLiteral("koszt.pdf")));
    // The document was added through the service, past the window, so the list is loaded again
    // before its row is looked for.
    w->LoadDocuments();
    ASSERT_TRUE(LocateGridRow(w->View(), id, 0));
    TArchiveDocument handed;
    // When the creator returns false, the message it filled in becomes the window's error text.
    w->SetCostCreator([&](const TArchiveDocument& ADocument, QString& AMessage) {
        handed = ADocument;
        AMessage = QStringLiteral("Nie można otworzyć faktur zakupu.");
        return false;
    });
    EXPECT_FALSE(w->CreateCostSelected());
    EXPECT_EQ(handed.Id, id);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Nie można otworzyć faktur zakupu."));
    EXPECT_TRUE(w->StatusIsError());
}

namespace {

// Members are destroyed from the last to the first: the service goes before the repository it
// uses, the repository before the database, and the folder after them.
struct TDocumentsWindowContext {
    TSignedInAdmin Admin;
    TTempDir Folder;
    TTestDatabase Db;
    std::unique_ptr<TDocumentRepository> Repo;
    std::unique_ptr<TDocumentService> Service;
};

ARDENO_APP_WINDOW(DocumentsForm, [] {
    auto c = std::make_shared<TDocumentsWindowContext>();
    c->Repo = std::make_unique<TDocumentRepository>(&c->Db.Connection());
    c->Repo->CreateSchema();
    TCompany company;
    company.Id = c->Db.AddCompany();
    company.ShortName = QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe Testowe");
    c->Service = std::make_unique<TDocumentService>(c->Repo.get(), c->Folder.FilePath(QStringLiteral("Dokumenty")));
    const QString pdf = c->Folder.FilePath(QStringLiteral("faktura-zakupu-marzec-2026.pdf"));
    WriteArchiveTestPdf(pdf, 1);
    c->Service->AddFiles(company.Id, {pdf}, TDocumentSource::dsoFile);
    auto w = std::make_unique<TfrmDocuments>(nullptr, c->Service.get(), company, true);
    w->SetCostCreator([](const TArchiveDocument&, QString&) { return false; });
    // The window holds a plain pointer to the service, so the context is handed over with it and
    // must live as long as the window.
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(w)), c);
});

} // namespace
