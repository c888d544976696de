// The company's document archive opened through the documents hub, with the purchase creator and the scans
// of purchase invoices that the hub hands on.

#include "AppTestSupport.h"
#include "archive/windows/uDocumentForm.h"
#include "archive/windows/uDocumentsForm.h"
#include "ocr/uDocumentScanner.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/testing/uModalSafetyNet.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QPainter>
#include <QPushButton>

namespace {

// Drives the document archive through the hub's windows against the fixture's database. A PDF made
// here goes in through the replaced file picker, is described in one modal window and becomes a
// purchase in another, and the table dokument then shows the state and the link. Clicks that open
// a modal window do not return until it closes, so the steps inside it are queued beforehand with
// OnModal. The last test needs no main window: it gives a hub of its own several sessions in turn
// and asks the shared services what each session allows.
class DocumentArchiveTest : public AppTest {
protected:
    // Writes a one-page PDF under the fixture's temporary folder and returns its path. The painter
    // and then the writer end with the function, so the file is complete when the caller gets the
    // name.
    QString ArchivePdf(const QString& AText)
    {
        // Counted up first, so a second call in a test gets skan-2.pdf and does not overwrite
        // skan-1.pdf.
        const QString pdf = Temp.FilePath(QStringLiteral("skan-%1.pdf").arg(++PdfCount));
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), AText);
        return pdf;
    }
    // Reads state and linked purchase straight from the table, past the window's own copy. A
    // missing row gives an empty list, so check the size before indexing.
    QVariantList ArchiveRow(qint32 AId)
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT stan, powiazanie_id FROM dokument WHERE id = %1").arg(AId));
        q.Open();
        return q.Eof() ? QVariantList() : QVariantList{q.Fields(0).Value(), q.Fields(1).Value()};
    }
    // Runs AStep on the modal window of type T once it shows; closes whatever is still modal after 8 s while
    // the returned net lives.
    template <class T>
    [[nodiscard]] static std::unique_ptr<QTimer> OnModal(const std::function<void(T*)>& AStep)
    {
        // Runs only once an event loop turns, which is the loop of the modal window opened by the
        // caller's next click. AStep is copied into the lambda because this function has returned
        // by then.
        QTimer::singleShot(0, [AStep] {
            // The wait's result is dropped: if no window of type T comes within 3 s the step is
            // skipped, and the caller notices by the flags it left unset.
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
                AStep(w);
        });
        return CloseModalsAfter(8000);
    }
    int PdfCount = 0;
};

TEST_F(DocumentArchiveTest, TheHubOpensTheArchiveAsATabWithThePurchaseCreator)
{
    OpenMain();
    Main->Documents()->Show(QStringLiteral("DOCUMENTS"));
    auto* form = qobject_cast<TfrmDocuments*>(TAppMdi::FindWindow(QStringLiteral("DOCUMENTS")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(TAppMdi::IsTab(form));
    EXPECT_TRUE(form->CanAdd() && form->CanEdit() && form->CanDelete());
    ASSERT_TRUE(form->CostCreator());
    EXPECT_TRUE(form->CostButton()->isVisibleTo(form));

    // The process id keeps test programs running side by side from writing the same file.
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("ardeno-archiwum-%1.pdf").arg(QCoreApplication::applicationPid()));
    {
        // The block ends painter and writer, so that the PDF is finished before the import reads
        // it.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Faktura FV/7/2026"));
    }
    form->FilesPicker = [pdf] { return QStringList{pdf}; };
    form->AddFilesButton()->click();
    // The source is gone before the list is checked; the archive has to do without it.
    QFile::remove(pdf);
    ASSERT_EQ(form->Documents().size(), 1u);
    const qint32 id = form->Documents().front().Id;

    // The purchase list's scans object for that pending document: not linked yet, so a new invoice has it.
    const auto& scansOf = VerbilDocumentServices().DocumentScans;
    ASSERT_TRUE(scansOf);
    const std::shared_ptr<IAppDocumentScans> scans = scansOf(*Main->Documents(), id);
    ASSERT_TRUE(scans);
    EXPECT_TRUE(scans->HasScan(0));
    form->close();
}

TEST_F(DocumentArchiveTest, TheScanActionBringsTheArchiveForwardAndSaysWhyThereIsNoScanner)
{
    OpenMain();
    EXPECT_TRUE(TVerbilDocuments::HasAction(QStringLiteral("ShowOcrSettings")));
    ASSERT_TRUE(TVerbilDocuments::HasAction(QStringLiteral("ScanDocument")));
    Main->Documents()->Run(QStringLiteral("ScanDocument"));
    auto* form = qobject_cast<TfrmDocuments*>(TAppMdi::FindWindow(QStringLiteral("DOCUMENTS")));
    ASSERT_TRUE(form);
    // Only the end is compared, as the status may say something ahead of the reason.
    EXPECT_TRUE(form->StatusText().endsWith(ScannerUnavailableText())) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->Documents().empty());
    form->close();
}

TEST_F(DocumentArchiveTest, AScanDescribedAndTurnedIntoAPurchaseIsLinkedOnSaveAndFreedWhenThePurchaseIsDeleted)
{
    OpenMain();
    // The purchase list with the hub's scans, as the documents hub hands them to it.
    Main->Documents()->ShowPurchases();
    auto* list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(list);
    list->Scans = VerbilDocumentServices().DocumentScans(*Main->Documents(), 0);
    ASSERT_TRUE(list->Scans);

    Main->Documents()->Show(QStringLiteral("DOCUMENTS"));
    auto* form = qobject_cast<TfrmDocuments*>(TAppMdi::FindWindow(QStringLiteral("DOCUMENTS")));
    ASSERT_TRUE(form);
    const QString pdf = ArchivePdf(QStringLiteral("Faktura FV/8/2026"));
    form->FilesPicker = [pdf] { return QStringList{pdf}; };
    form->AddFilesButton()->click();
    ASSERT_EQ(form->Documents().size(), 1u);
    const qint32 id = form->Documents().front().Id;

    bool described = false;
    const auto describeNet = OnModal<TfrmDocument>([&](TfrmDocument* AWindow) {
        AWindow->NumberEdit()->setText(QStringLiteral("FV/8/2026"));
        AWindow->DateEdit()->SetDate(QDate(2026, 3, 2));
        AWindow->NipEdit()->setText(QStringLiteral("7251801126"));
        AWindow->ContractorEdit()->setText(QStringLiteral("Dostawca sp. z o.o."));
        AWindow->AmountEdit()->SetValue(123.0);
        // One unit at 100 net with 23 % gives 23 tax and 123 gross, the amount typed into the
        // window above.
        TDocumentLineProposal line;
        line.Name = QStringLiteral("Usługa serwisowa");
        line.Quantity = 1;
        line.UnitNet = Currency::FromInt(100);
        line.Net = Currency::FromInt(100);
        line.Rate = QStringLiteral("23");
        line.Vat = Currency::FromInt(23);
        line.Gross = Currency::FromInt(123);
        described = AWindow->AddLine(line);
        AWindow->SaveButton()->click();
    });
    // Returns only after the queued step has saved and the window has closed, so described is
    // final on the next line.
    form->EditButton()->click();
    ASSERT_TRUE(described);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano opis dokumentu "))) << form->StatusText().toStdString();

    QString scanCaption;
    bool scanVisible = false;
    const auto costNet = OnModal<TfrmPurchase>([&](TfrmPurchase* AWindow) {
        // The ampersand marks the shortcut key in a Qt caption and is no part of the visible word.
        scanCaption = AWindow->ScanButton()->text().remove(u'&');
        scanVisible = AWindow->ScanButton()->isVisible();
        AWindow->SaveButton()->click();
    });
    // Checked first because click() on a disabled button does nothing, and the failure would show
    // up only later.
    ASSERT_TRUE(form->CostButton()->isEnabled());
    form->CostButton()->click();
    EXPECT_TRUE(scanVisible);
    EXPECT_EQ(scanCaption, QStringLiteral("Skan"));
    // The purchase list came forward for the new invoice; the archive is in front again afterwards.
    QMdiArea* area = Main->findChild<QMdiArea*>();
    ASSERT_TRUE(area && area->activeSubWindow());
    EXPECT_EQ(area->activeSubWindow()->widget(), form);

    TPurchaseRepository purchases(&Session.Database->UniConnection(), Session.Company.Id);
    TPurchaseInvoice saved;
    ASSERT_TRUE(purchases.FindByNumberAndName(QStringLiteral("FV/8/2026"), QStringLiteral("Dostawca sp. z o.o."), saved, 0))
        << form->StatusText().toStdString();
    // The described scan has become a purchase: state 3 together with the id of the new invoice.
    EXPECT_EQ(ArchiveRow(id), (QVariantList{3, saved.Id}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano fakturę zakupu FV/8/2026. Skan jest w programie."));

    // Deleting the purchase from the list gives the scan back to the archive.
    list->LoadItems(saved.Id);
    // SelectedIndex goes into Items on the next line, so a negative one has to stop the test here.
    ASSERT_GE(list->SelectedIndex(), 0);
    ASSERT_EQ(list->Items()[list->SelectedIndex()].Id, saved.Id);
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
    list->DeleteButton()->click();
    Answer = nullptr;
    const QVariantList row = ArchiveRow(id);
    ASSERT_EQ(row.size(), 2);
    EXPECT_NE(row[0].toInt(), 3);
    // An emptied link may be stored as NULL or 0; toInt gives 0 for both.
    EXPECT_EQ(row[1].toInt(), 0);
    form->close();
    list->close();
}

TEST_F(DocumentArchiveTest, TheHubsArchiveServicesFollowTheRightsAndAskBeforeAnotherKindOfDocument)
{
    const TVerbilDocumentServices& services = VerbilDocumentServices();
    ASSERT_TRUE(services.CreateDocumentCost && services.DocumentScans);
    TVerbilDocuments hub;
    TVerbilSession clerk = Session;
    clerk.User = Clerk({{QStringLiteral("PURCHASES"), TUserPermissions{upView}}});
    hub.SetSession(clerk);
    EXPECT_FALSE(services.CreateDocumentCost(hub));
    EXPECT_FALSE(services.DocumentScans(hub, 0)) << "no view right of DOCUMENTS";

    clerk.User = Clerk({{QStringLiteral("PURCHASES"), TUserPermissions{upView, upAdd}}, {QStringLiteral("DOCUMENTS"), TUserPermissions{upView}}});
    hub.SetSession(clerk);
    EXPECT_TRUE(services.DocumentScans(hub, 0));
    const TDocumentCostFunc create = services.CreateDocumentCost(hub);
    ASSERT_TRUE(create);

    TArchiveDocument receipt;
    receipt.FileName = QStringLiteral("paragon.pdf");
    receipt.Kind = TDocumentKind::dkReceipt;
    // Old text, so that the empty message after the refusal proves that the creator cleared it.
    QString message = QStringLiteral("stare");
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrNo); };
    EXPECT_FALSE(create(receipt, message));
    EXPECT_TRUE(message.isEmpty());
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Dokument paragon.pdf ma w opisie rodzaj „paragon”. Utworzyć z niego fakturę zakupu? "
                                                 "Inne dokumenty kosztowe księguj w oknie „Dokumenty księgowe”."));
    EXPECT_EQ(Dialogs[0].EffectiveTitle(), QStringLiteral("Utwórz zakup"));
    EXPECT_EQ(Dialogs[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Utwórz fakturę"));
    EXPECT_EQ(Dialogs[0].EffectiveDefaultButton(), TAppDialogButton::dbYes);
    EXPECT_FALSE(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));

    // The right taken away, or the company, after the creator was handed out: refused before any question.
    clerk.User = Clerk({{QStringLiteral("PURCHASES"), TUserPermissions{upView}}});
    // create is the function handed out under the earlier session. It refuses now, so it reads the
    // hub's session at each call instead of keeping the rights it was made with.
    hub.SetSession(clerk);
    EXPECT_FALSE(create(receipt, message));
    EXPECT_EQ(message, QStringLiteral("Brak prawa dodawania faktur zakupu."));
    // The clerk still lacks upAdd here, yet the message is about the company: that check comes
    // before the one of the right.
    clerk.Company = TCompany();
    hub.SetSession(clerk);
    EXPECT_FALSE(create(receipt, message));
    EXPECT_EQ(message, QStringLiteral("Wybierz firmę - dokument kosztowy dotyczy wybranej firmy."));
    EXPECT_FALSE(services.DocumentScans(hub, 0));
    EXPECT_EQ(Dialogs.size(), 1);
}

} // namespace
