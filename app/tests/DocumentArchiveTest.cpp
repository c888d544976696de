// The company's document archive opened through the documents hub, with the purchase creator and the scans
// of purchase invoices that the hub hands on.

#include "AppTestSupport.h"
#include "archive/windows/uDocumentsForm.h"
#include "ocr/uDocumentScanner.h"
#include "purchases/windows/uAppDocumentScans.h"

#include <QPdfWriter>
#include <QPainter>
#include <QPushButton>

namespace {

class DocumentArchiveTest : public AppTest {};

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

    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("ardeno-archiwum-%1.pdf").arg(QCoreApplication::applicationPid()));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Faktura FV/7/2026"));
    }
    form->FilesPicker = [pdf] { return QStringList{pdf}; };
    form->AddFilesButton()->click();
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
    EXPECT_TRUE(form->StatusText().endsWith(ScannerUnavailableText())) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->Documents().empty());
    form->close();
}

} // namespace
