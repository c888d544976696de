/*
 * Tests the window that previews an archived document and the link between a scan and the record
 * it belongs to. The documents are real files added through the service, so the preview reads them
 * from the store as it would in use. The first group checks what is shown for pictures, PDFs and
 * damaged files, then zooming and the placement beside another window. The second follows a scan
 * from pending to linked and back, reading the database columns directly. A sample window with its
 * own database is registered at the end.
 */
#include "ArchiveTestSupport.h"

#include "archive/windows/uDocumentPreviewForm.h"
#include "archive/windows/uDocumentScanLink.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/PdfViewer.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Each helper adds a file and returns the row read back from the database, so the tests get the
// stored path and id and not the values they passed in.
class DocumentPreviewTest : public ArchiveServiceTest {
protected:
    TArchiveDocument AddDocument(const QString& AName, const QByteArray& AData)
    {
        return Stored(AddOne(Company, NewFile(AName, AData)));
    }
    TArchiveDocument AddPdf(const QString& AName, int APages)
    {
        const QString path = Source.FilePath(AName);
        WriteArchiveTestPdf(path, APages);
        return Stored(AddOne(Company, path));
    }
    // Uses isHidden because many of these windows are never shown. isVisible would be false for
    // each of their children, whatever the preview decided.
    static bool Shown(QWidget* AControl) { return !AControl->isHidden(); }
};

TEST_F(DocumentPreviewTest, APictureIsShownFrameByFrameWithItsPageButtons)
{
    // The three frames are 10, 11 and 12 pixels wide, so the width of the shown image tells which
    // one is on display.
    TfrmDocumentPreview preview(nullptr, &Service, AddDocument(QStringLiteral("skan.tif"), ArchiveMultiFrameTiff(3)));
    TDocumentFilePreview* p = preview.Preview();
    EXPECT_EQ(p->PageCount(), 3);
    EXPECT_EQ(p->PageLabel()->text(), QStringLiteral("Strona 1 z 3"));
    EXPECT_FALSE(p->PriorButton()->isEnabled());
    EXPECT_TRUE(p->NextButton()->isEnabled());
    EXPECT_TRUE(Shown(p->NextButton()));
    EXPECT_TRUE(Shown(p->ImageView()));
    EXPECT_FALSE(Shown(p->PdfViewer()));
    EXPECT_FALSE(Shown(p->Info()));
    EXPECT_EQ(p->ShownImage().width(), 10);

    // Two clicks lead from the first frame to the last, index 2, where the image is 12 pixels wide
    // and the button for the next page goes off.
    QTest::mouseClick(p->NextButton(), Qt::LeftButton);
    QTest::mouseClick(p->NextButton(), Qt::LeftButton);
    EXPECT_EQ(p->PageIndex(), 2);
    EXPECT_EQ(p->PageLabel()->text(), QStringLiteral("Strona 3 z 3"));
    EXPECT_EQ(p->ShownImage().width(), 12);
    EXPECT_TRUE(p->PriorButton()->isEnabled());
    EXPECT_FALSE(p->NextButton()->isEnabled());
    // Index 3 is one past the last frame. The request is ignored and the current frame stays.
    p->ShowPage(3);
    EXPECT_EQ(p->PageIndex(), 2);

    // A picture with a single frame has nowhere to turn to, so the button and the page label are
    // hidden and not just disabled.
    QImage single(20, 10, QImage::Format_RGB32);
    single.fill(Qt::gray);
    const QString png = Source.FilePath(QStringLiteral("jedna.png"));
    ASSERT_TRUE(single.save(png));
    TfrmDocumentPreview one(nullptr, &Service, Stored(AddOne(Company, png)));
    EXPECT_EQ(one.Preview()->PageCount(), 1);
    EXPECT_FALSE(Shown(one.Preview()->NextButton()));
    EXPECT_FALSE(Shown(one.Preview()->PageLabel()));
}

TEST_F(DocumentPreviewTest, APdfGoesToThePageViewWithoutPageButtons)
{
    TfrmDocumentPreview preview(nullptr, &Service, AddPdf(QStringLiteral("faktura.pdf"), 2));
    TDocumentFilePreview* p = preview.Preview();
    EXPECT_TRUE(Shown(p->PdfViewer()));
    EXPECT_EQ(p->PdfViewer()->PageCount(), 2);
    // The preview counts only picture frames itself. The two pages of the PDF are known to its
    // viewer, which also takes over moving between them.
    EXPECT_EQ(p->PageCount(), 0);
    EXPECT_FALSE(Shown(p->NextButton()));
    EXPECT_FALSE(Shown(p->ImageView()));
    EXPECT_FALSE(Shown(p->Info()));
}

// A scan opens as wide as the window, readable at once, and is zoomed by the buttons or Ctrl with + and -.
TEST_F(DocumentPreviewTest, APageOpensAsWideAsTheWindowAndZooms)
{
    QImage scan(850, 1100, QImage::Format_RGB32);
    scan.fill(Qt::white);
    const QString png = Source.FilePath(QStringLiteral("skan.png"));
    ASSERT_TRUE(scan.save(png));
    // The same steps run for a PDF and for a picture, since they are drawn by different views but
    // must zoom alike. The name goes into each message to show which case failed.
    const struct {
        const char* Name;
        TArchiveDocument Document;
    } cases[] = {{"a PDF", AddPdf(QStringLiteral("faktura.pdf"), 1)}, {"a picture", Stored(AddOne(Company, png))}};
    for (const auto& c : cases) {
        TfrmDocumentPreview preview(nullptr, &Service, c.Document);
        preview.show();
        // The key presses further down go to this window, so it is made active and exposed before
        // they are sent.
        QApplication::setActiveWindow(&preview);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        preview.resize(900, 800);
        TDocumentFilePreview* p = preview.Preview();
        QApplication::processEvents(); // the scroll bars settle
        // Zoom 0 stands for fitting the width and is not a percentage. The scale really in use is
        // read from ShownPercent.
        EXPECT_EQ(p->Zoom(), 0) << c.Name;
        EXPECT_EQ(p->ZoomLabel()->text(), QStringLiteral("szerokość strony")) << c.Name;
        // Kept as the reference for the rest of the loop: a step up must exceed it, and Ctrl+0
        // must come back to it.
        const int fitted = p->ShownPercent();
        EXPECT_GT(fitted, 60) << c.Name << ": a page fills the width of a wide window";
        p->StepZoom(1);
        EXPECT_GT(p->Zoom(), fitted) << c.Name;
        EXPECT_EQ(p->ShownPercent(), p->Zoom()) << c.Name;
        EXPECT_EQ(p->ZoomLabel()->text(), QStringLiteral("%1%").arg(p->Zoom())) << c.Name;
        const int zoomed = p->Zoom();
        QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_LT(p->Zoom(), zoomed) << c.Name;
        QTest::keyClick(&preview, Qt::Key_0, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(p->Zoom(), 0) << c.Name;
        // Two points of tolerance are allowed because the fitted width may come out slightly
        // different once the layout has settled again.
        EXPECT_NEAR(p->ShownPercent(), fitted, 2) << c.Name;
        // Twelve steps are more than enough to reach the upper limit. The zoom must stop at 400
        // and the button must go off there.
        for (int i = 0; i < 12; ++i)
            p->StepZoom(1);
        EXPECT_EQ(p->Zoom(), 400) << c.Name;
        EXPECT_FALSE(p->ZoomInButton()->isEnabled()) << c.Name;
    }
}

TEST_F(DocumentPreviewTest, AMissingOrUnreadableFileGivesAMessageAndNeverAnException)
{
    const TArchiveDocument pdf = AddPdf(QStringLiteral("zgubiony.pdf"), 1);
    // Asked from the service before the file is deleted, because the expected messages contain the
    // full path.
    const QString path = Service.FilePath(pdf);
    // The store keeps its files read-only, so the write bit is given back before the file is
    // deleted behind the archive's back.
    TDocumentStore::SetReadOnly(path, false);
    ASSERT_TRUE(QFile::remove(path));
    TfrmDocumentPreview missing(nullptr, &Service, pdf);
    QLabel* info = missing.Preview()->Info();
    EXPECT_EQ(info->text(), QStringLiteral("Brak pliku w folderze dokumentów: ") + path);
    EXPECT_TRUE(Shown(info));
    EXPECT_EQ(info->palette().color(QPalette::WindowText), ErrorTextColor());
    EXPECT_FALSE(Shown(missing.Preview()->PdfViewer()));
    // Counts the calls of the replaced opener. A missing file must be reported in the window
    // without the opener being called at all.
    int opened = 0;
    missing.SetFileOpener([&opened](const QString&) { ++opened; });
    EXPECT_FALSE(missing.OpenFile());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(missing.StatusText(), QStringLiteral("Brak pliku w folderze dokumentów: ") + path);
    EXPECT_TRUE(missing.StatusIsError());

    const struct {
        // Each file has a name that promises a format its content does not deliver. The TIFF is
        // given with its length because it contains a zero byte, where a constructor without a
        // length would stop.
        const char* Name;
        QByteArray Data;
    } broken[] = {{"zepsuty.png", QByteArray("nie obraz", 9)}, {"zepsuty.pdf", QByteArray("%PDF-1.4 bez stron")}, {"zepsuty.tif", QByteArray("II*\0", 4)}};
    for (const auto& b : broken) {
        std::unique_ptr<TfrmDocumentPreview> preview;
        EXPECT_NO_THROW(preview = std::make_unique<TfrmDocumentPreview>(nullptr, &Service, AddDocument(QString::fromLatin1(b.Name), b.Data)))
            << b.Name;
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->Preview()->Info()->text().startsWith(QStringLiteral("Nie można wyświetlić pliku: "))) << b.Name;
        EXPECT_FALSE(Shown(preview->Preview()->PdfViewer())) << b.Name;
        EXPECT_FALSE(Shown(preview->Preview()->NextButton())) << b.Name;
    }

    // A path the archive refuses is a message too.
    TArchiveDocument unsafe = pdf;
    // The row is changed only in memory. The ".." component makes TDocumentStore::FullPath refuse
    // the path, and the expected text shows that its message reaches the user.
    unsafe.RelativePath = QStringLiteral("../poza.pdf");
    TfrmDocumentPreview refused(nullptr, &Service, unsafe);
    EXPECT_TRUE(refused.Preview()->Info()->text().startsWith(QStringLiteral("Nie można wyświetlić pliku: Nieprawidłowa ścieżka"))) << refused.Preview()->Info()->text().toStdString();
    EXPECT_TRUE(refused.FilePath().isEmpty());

    const TArchiveDocument good = AddPdf(QStringLiteral("dobry.pdf"), 2);
    TfrmDocumentPreview shown(nullptr, &Service, good);
    // The opener stores the path and starts no program, so the test can compare it with the one
    // the service gives.
    QString openedPath;
    shown.SetFileOpener([&openedPath](const QString& APath) { openedPath = APath; });
    EXPECT_TRUE(shown.OpenFile());
    EXPECT_EQ(openedPath, Service.FilePath(good));
}

TEST_F(DocumentPreviewTest, TheSubtitleNamesWhatIsKnown)
{
    // Starts from an empty document and fills it in steps, so each comparison shows which parts
    // are left out while they are unknown.
    TArchiveDocument d;
    d.FileName = QStringLiteral("skan.pdf");
    EXPECT_EQ(DocumentPreviewSubtitle(d), QStringLiteral("skan.pdf"));
    d.Number = QStringLiteral("FV/7");
    d.ContractorNip = QStringLiteral("7251801126");
    // The number is already set here but has no kind to stand beside, so it is left out. With no
    // contractor name, the NIP takes its place.
    EXPECT_EQ(DocumentPreviewSubtitle(d), QStringLiteral("skan.pdf - 7251801126")) << "no kind, no number";
    d.Kind = TDocumentKind::dkPurchaseInvoice;
    d.DocumentDate = EncodeDate(2026, 3, 2);
    d.ContractorName = QStringLiteral("Dostawca sp. z o.o.");
    d.HasAmount = true;
    d.GrossAmount = Currency::FromString(QStringLiteral("1234.5"));
    // With the kind set the number appears, and the contractor's name replaces the NIP. The amount
    // 1234.5 is written with grouped thousands and two decimals, and PLN is expected although the
    // test sets no currency.
    EXPECT_EQ(DocumentPreviewSubtitle(d), DocumentKindText(d.Kind).prepend(QStringLiteral("skan.pdf - ")) +
                                              QStringLiteral(" FV/7 - 02.03.2026 - Dostawca sp. z o.o. - 1 234,50 PLN"));
}

TEST_F(DocumentPreviewTest, OnePreviewBesideAWindowPlacedAtTheLeftOfTheWorkArea)
{
    const TArchiveDocument d = AddPdf(QStringLiteral("faktura.pdf"), 1);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect work = screen->availableGeometry();

    TAppCodeForm window(nullptr, QStringLiteral("Faktura zakupu"));
    // Placed a little away from the corner and at half the size of the work area, so the positions
    // checked later can only come from ShowBeside moving the window.
    window.setGeometry(work.left() + 10, work.top() + 20, work.width() / 2, work.height() / 2);
    window.show();
    TfrmDocumentPreview* first = TfrmDocumentPreview::ShowBeside(&window, &Service, d);
    ASSERT_TRUE(first);
    // A second call for the same window and document must return the preview that is already open;
    // the count of children proves that no other was created.
    EXPECT_EQ(TfrmDocumentPreview::ShowBeside(&window, &Service, d), first);
    EXPECT_EQ(window.findChildren<TfrmDocumentPreview*>().size(), 1);
    EXPECT_EQ(TfrmDocumentPreview::FindOpen(&window, d.Id), first);
    EXPECT_EQ(TfrmDocumentPreview::FindOpen(&window, d.Id + 1), nullptr);
    EXPECT_EQ(TfrmDocumentPreview::FindOpen(nullptr, d.Id), nullptr);
    // The window goes flush right, narrowed for a readable page but not below what it needs; the preview takes
    // the rest from the left edge and lies over none of the window's fields.
    const int readable = qRound(DocumentPreviewReadableWidth * screen->logicalDotsPerInch() / 96.0);
    // Shared by the normal and the maximised window, which must end up in the same arrangement. It
    // is called after ShowBeside, when both windows have their final places.
    const auto expectSideBySide = [&](TAppCodeForm& AWindow, TfrmDocumentPreview* APreview, const char* ACase) {
        EXPECT_EQ(AWindow.frameGeometry().right(), work.right()) << ACase;
        EXPECT_GE(AWindow.width(), AWindow.minimumSizeHint().width()) << ACase;
        EXPECT_EQ(APreview->frameGeometry().left(), work.left()) << ACase;
        EXPECT_EQ(APreview->frameGeometry().top(), work.top()) << ACase;
        EXPECT_EQ(APreview->frameGeometry().height(), work.height()) << ACase;
        EXPECT_FALSE(APreview->frameGeometry().intersects(AWindow.frameGeometry()))
            << ACase << " preview " << APreview->frameGeometry().x() << "+" << APreview->frameGeometry().width() << " min "
            << APreview->minimumSizeHint().width() << ", window " << AWindow.frameGeometry().x() << "+" << AWindow.frameGeometry().width()
            << ", work " << work.width();
        // The preview gets the readable width or, on a narrow screen, whatever the window leaves
        // over. The smaller of the two is the most that can be demanded.
        EXPECT_GE(APreview->frameGeometry().width(), std::min(readable, work.width() - AWindow.frameGeometry().width())) << ACase;
    };
    expectSideBySide(window, first, "a normal window");

    TAppCodeForm maximised(nullptr, QStringLiteral("Faktura zakupu"));
    maximised.showMaximized();
    QApplication::processEvents();
    TfrmDocumentPreview* beside = TfrmDocumentPreview::ShowBeside(&maximised, &Service, d);
    // A maximised window would cover the whole work area, so it has to leave that state before it
    // can be moved aside.
    EXPECT_FALSE(maximised.isMaximized());
    expectSideBySide(maximised, beside, "a maximised window");

    first->close();
    // Closing only schedules the deletion. The test runs no event loop that would carry it out, so
    // the pending deletions are sent by hand before FindOpen is asked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TfrmDocumentPreview::FindOpen(&window, d.Id), nullptr) << "closing frees it";
    EXPECT_THROW(TfrmDocumentPreview(nullptr, nullptr, d), EArgumentNilException);
}

// On a small laptop's screen, at every scale, the scan and the window it is read beside both lie on the screen.
TEST_F(DocumentPreviewTest, OnASmallLaptopScreenThePreviewAndItsWindowLieOnTheScreen)
{
    const TArchiveDocument d = AddPdf(QStringLiteral("faktura.pdf"), 1);
    TOffscreenScreenSize laptop(QSize(1366, 768));
    ASSERT_TRUE(laptop.Applied());
    // A larger scale makes the windows need more room on the same 1366 x 768 screen, so 150 is the
    // tightest case.
    for (int scale : {100, 125, 150}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        TAppCodeForm window(nullptr, QStringLiteral("Faktura zakupu"));
        window.AddText(window.Body(), QStringLiteral("Dostawca:"), 200, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        TfrmDocumentPreview* preview = TfrmDocumentPreview::ShowBeside(&window, &Service, d);
        ASSERT_TRUE(preview);
        // Gives the window system time to apply the new positions before the frames are measured.
        QTest::qWait(60);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(work.contains(preview->frameGeometry())) << "preview " << preview->frameGeometry().x() << "," << preview->frameGeometry().y()
                                                             << " " << preview->frameGeometry().width() << " x " << preview->frameGeometry().height();
        EXPECT_TRUE(work.contains(window.frameGeometry())) << "window " << window.frameGeometry().x() << "," << window.frameGeometry().y()
                                                           << " " << window.frameGeometry().width() << " x " << window.frameGeometry().height();
        preview->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The scale applies to the application and not to one window, so it is set back for the tests
    // that follow.
    SetAppScale(100, false);
}

class DocumentScanLinkTest : public DocumentPreviewTest {
protected:
    // Reads one number straight from the table, past the service. A missing row or a NULL comes
    // back as 0.
    qint32 Row(const QString& AColumn, qint32 AId)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM dokument WHERE id = %2").arg(AColumn).arg(AId)).toInt();
    }
};

TEST_F(DocumentScanLinkTest, APendingScanIsLinkedAtTheFirstSaveOnly)
{
    const TArchiveDocument pending = AddPdf(QStringLiteral("skan.pdf"), 1);
    // The kind is passed with spaces around it to show that the link trims them; otherwise they
    // would end up in the database column.
    TDocumentScanLink link(&Service, false, Company, QStringLiteral(" faktura_zakupu "), pending.Id);
    EXPECT_EQ(link.LinkKind(), QStringLiteral("faktura_zakupu"));
    // Id 0 stands for a record not saved yet. The pending scan belongs to it, while record 42 has
    // none so far.
    EXPECT_TRUE(link.HasScan(0));
    EXPECT_FALSE(link.HasScan(42));
    // Saving without a real id must not use up the pending scan, which has to wait for the first
    // proper save.
    link.Saved(0);
    EXPECT_EQ(link.PendingId(), pending.Id);

    link.Saved(42);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT powiazanie_rodzaj FROM dokument WHERE id = %1").arg(pending.Id)).toString(), QStringLiteral("faktura_zakupu"));
    EXPECT_EQ(Row(QStringLiteral("powiazanie_id"), pending.Id), 42);
    EXPECT_EQ(Row(QStringLiteral("stan"), pending.Id), 3);
    EXPECT_EQ(link.PendingId(), 0);
    EXPECT_TRUE(link.HasScan(42));
    EXPECT_FALSE(link.HasScan(0));
    // By now nothing is pending, so a later save under another id must leave the scan with record
    // 42.
    link.Saved(43);
    EXPECT_EQ(Row(QStringLiteral("powiazanie_id"), pending.Id), 42);

    TAppCodeForm window(nullptr, QStringLiteral("Faktura zakupu"));
    window.show();
    link.ShowScan(&window, 42);
    EXPECT_NE(TfrmDocumentPreview::FindOpen(&window, pending.Id), nullptr);
    // Record 43 has no scan, and the refusal arrives as a message and not as an empty window.
    EXPECT_EQ(MessageOf([&] { link.ShowScan(&window, 43); }), QStringLiteral("Dokument nie ma skanu w archiwum dokumentów."));

    // Removing id 0 changes nothing. Removing the linked record 42 gives the scan back to the
    // archive, and its state goes from 3 to 1.
    link.Removed(0);
    EXPECT_EQ(Row(QStringLiteral("stan"), pending.Id), 3);
    link.Removed(42);
    EXPECT_EQ(Row(QStringLiteral("stan"), pending.Id), 1);
    EXPECT_FALSE(link.HasScan(42));
}

TEST_F(DocumentScanLinkTest, AScanOfAnotherCompanyOrARefusedLinkStaysPending)
{
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7680002466"));
    const qint32 foreign = AddOne(other, NewFile(QStringLiteral("obcy.pdf"), "%PDF obcy"));
    // The scan exists but belongs to the other company, so the link must treat it like the id 999
    // below, which does not exist at all.
    TDocumentScanLink elsewhere(&Service, false, Company, QStringLiteral("faktura_zakupu"), foreign);
    EXPECT_FALSE(elsewhere.HasScan(0));
    TDocumentScanLink gone(&Service, false, Company, QStringLiteral("faktura_zakupu"), 999);
    EXPECT_FALSE(gone.HasScan(0));

    const TArchiveDocument rejected = AddPdf(QStringLiteral("odrzucony.pdf"), 1);
    Service.Reject(rejected.Id);
    TDocumentScanLink link(&Service, false, Company, QStringLiteral("faktura_zakupu"), rejected.Id);
    // The service refuses to link a rejected document and the exception reaches the caller. The
    // scan must then still be pending, and its row must keep state 4.
    EXPECT_THROW(link.Saved(42), EDocumentError);
    EXPECT_EQ(link.PendingId(), rejected.Id);
    EXPECT_EQ(Row(QStringLiteral("stan"), rejected.Id), 4);
    EXPECT_THROW(TDocumentScanLink(nullptr, false, Company, QString(), 0), EArgumentNilException);
}

TEST(DocumentScanLinkSchema, WithoutTheArchiveTablesThereIsNoScanAndItOwnsWhatItWasGiven)
{
    TSignedInAdmin admin;
    TTestDatabase db;
    for (const char* table : {"dokument_tekst", "dokument"})
        db.Connection().ExecSQL(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
    // Created with new and not deleted by the test, which passes true to the link as its second
    // argument. The other tests pass false, since their service is a member of the fixture.
    auto* repository = new TDocumentRepository(&db.Connection());
    auto* service = new TDocumentService(repository, QString());
    {
        TDocumentScanLink link(service, true, 1, QStringLiteral("faktura_zakupu"), 5);
        EXPECT_FALSE(link.HasScan(0));
        EXPECT_FALSE(link.HasScan(5));
        EXPECT_NO_THROW(link.Removed(5));
        // Asked while the link still exists, because the repository must not be used after the
        // block has ended.
        EXPECT_FALSE(repository->SchemaExists()) << "the link never creates the tables";
    }
}

// Holds what the sample window needs for as long as it is open. The members are destroyed from the
// bottom up, so the service goes before the repository, and the repository before the database.
struct TPreviewSampleContext {
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TTempDir Folder;
    std::unique_ptr<TDocumentRepository> Repo;
    std::unique_ptr<TDocumentService> Service;
};

TAppWindowSample PreviewWindowSample()
{
    auto c = std::make_shared<TPreviewSampleContext>();
    c->Repo = std::make_unique<TDocumentRepository>(&c->Db.Connection());
    c->Repo->CreateSchema();
    const int company = c->Db.AddCompany();
    c->Service = std::make_unique<TDocumentService>(c->Repo.get(), c->Folder.FilePath(QStringLiteral("Dokumenty")));
    const QString tiff = c->Folder.FilePath(QStringLiteral("skan.tif"));
    WriteArchiveTestFile(tiff, ArchiveMultiFrameTiff(3));
    const TDocumentAddResults added = c->Service->AddFiles(company, {tiff}, TDocumentSource::dsoFile);
    TArchiveDocument d;
    c->Service->FindDocument(added.at(0).DocumentId, d);
    // These fields are set on the local copy only and are not saved. They give the window a full
    // subtitle, while the row in the database stays as it was added.
    d.Kind = TDocumentKind::dkPurchaseInvoice;
    d.Number = QStringLiteral("FV/2026/03/0001");
    d.ContractorName = QStringLiteral("Dostawca materiałów biurowych sp. z o.o.");
    d.DocumentDate = EncodeDate(2026, 3, 2);
    d.HasAmount = true;
    d.GrossAmount = Currency::FromInt(1230);
    // The window keeps a plain pointer to the service, so the shared context is handed over with
    // it and keeps the service, the database and the folder alive.
    return AppWindowSample(std::make_unique<TfrmDocumentPreview>(nullptr, c->Service.get(), d), c);
}

ARDENO_APP_WINDOW(DocumentPreviewForm, PreviewWindowSample);

} // namespace
