/*
 * Shows a given HTML text in its own window and lets the user preview, print or save it. The
 * constructor only stores the text and builds the empty host and the footer; the first showEvent
 * creates the browser, writes the prepared text to a temporary file and loads that file. Preview
 * and Print work on the browser's document, so they need that first show, while SaveHtml starts
 * again from the stored text and hands it to the replaceable Saver. PreparedHtml feeds both the
 * temporary file and the saved one, so the two carry the same markup.
 */
#include "ui/uAppDocumentView.h"
#include "platform/rtl/LibraryText.h"

#include "ui/uAppFileFolder.h"
#include "ui/uAppIcons.h"
#include "ui/uAppTheme.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// PreparedHtml looks for the X-UA-Compatible name to tell whether a text already has these tags,
// so that name must stay in here or a second pass would insert them again.
const QString DocViewMetas = QStringLiteral(
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");

// Default Saver: false means the user cancelled the file dialog, while a failed write throws, so
// the caller can tell the two apart.
bool DocViewDialogSaver(const QString& AFileName, const QString& AHtml)
{
    const QString name = QFileDialog::getSaveFileName(
        nullptr, QString(), InAppLastFolder(AFileName), QStringLiteral("Strona HTML (*.html);;Wszystkie pliki (*.*)"));
    if (name.isEmpty()) return false;
    RememberAppFolder(name);
    QString target = name;
    // Only a name without any suffix is extended: raport becomes raport.html, raport.txt stays as
    // typed.
    if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".html");
    if (!TfrmAppDocumentView::WriteUtf8Bom(target, AHtml))
        throw Exception(QStringLiteral("Nie można zapisać pliku %1.").arg(target));
    return true;
}

} // namespace

TAppDocumentBrowser::TAppDocumentBrowser(QWidget* AParent) : QTextBrowser(AParent)
{
    // Links are not followed: the view shows the one document it was given.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Works from a list of accepted schemes, so an unknown one counts as remote. An empty scheme is a
// relative address and is accepted; the comparison is made in lower case.
bool TAppDocumentBrowser::IsRemoteUrl(const QUrl& AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    return !(scheme.isEmpty() || scheme == QStringLiteral("file") || scheme == QStringLiteral("qrc") ||
             scheme == QStringLiteral("data"));
}

QVariant TAppDocumentBrowser::loadResource(int AType, const QUrl& AName)
{
    // An empty QVariant tells the text browser that the resource is not available, so the document
    // is still shown, just without that picture or style sheet.
    if (IsRemoteUrl(AName)) return QVariant();
    return QTextBrowser::loadResource(AType, AName);
}

TfrmAppDocumentView::TfrmAppDocumentView(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle,
                                         const QString& AHtml, const QString& AFileName)
    : TAppCodeForm(AOwner, ATitle, ASubtitle), FHtml(AHtml), FFileName(AFileName.trimmed())
{
    if (FFileName.isEmpty()) FFileName = QStringLiteral("podglad");
    // Saver is a public member, so a caller can replace it after construction and save without the
    // file dialog.
    Saver = DocViewDialogSaver;
    resize(1000, 760);
    FHost = new QWidget(this);
    FHost->setMinimumHeight(600);
    auto* hostLayout = new QVBoxLayout(FHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    AddItem(Body(), FHost, QString(), TLayoutAlign::Client);
    Body()->SetItemStretch(FHost, 1);
    FPreviewButton = AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiSearch, [this] { Preview(); });
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { Print(); });
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz HTML..."), TAppIcon::aiSave, [this] { SaveHtml(); });
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });
    // Linux has no "Microsoft Print to PDF"; the print dialog's own PDF printer does the same.
    SetStatus(QStringLiteral("Wydruk do PDF: Drukuj... i drukarka „Print to File (PDF)”."), false);
}

TfrmAppDocumentView::~TfrmAppDocumentView() = default; // the temporary file removes itself

// The window has no owner and deletes itself on close, so the returned pointer must not be used
// after that.
TfrmAppDocumentView* TfrmAppDocumentView::Open(const QString& ATitle, const QString& ASubtitle, const QString& AHtml,
                                               const QString& AFileName)
{
    auto* view = new TfrmAppDocumentView(nullptr, ATitle, ASubtitle, AHtml, AFileName);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    return view;
}

// Adds the meta tags to a text that lacks them. A fragment without a head is wrapped in a whole
// page; otherwise the tags go right behind the opening head tag, ahead of whatever the head
// already holds.
QString TfrmAppDocumentView::PreparedHtml(const QString& AHtml)
{
    if (AHtml.contains(QStringLiteral("X-UA-Compatible"))) return AHtml;
    // The search runs on a lower-case copy so that HEAD is found too, and the position is then
    // used in the original text. When the head tag directly follows a bare six-character html tag,
    // head is 6, its closing bracket is at 11 and the insertion point is 12.
    const int head = AHtml.toLower().indexOf(QStringLiteral("<head"));
    if (head < 0)
        return QStringLiteral("<html><head>") + DocViewMetas + QStringLiteral("</head><body>") + AHtml +
               QStringLiteral("</body></html>");
    const int close = AHtml.indexOf(QLatin1Char('>'), head);
    if (close < 0) return AHtml + DocViewMetas; // an unterminated head tag: the metas follow it
    QString result = AHtml;
    result.insert(close + 1, DocViewMetas);
    return result;
}

// QSaveFile collects the data in a separate file and puts it in place of the target only in
// commit. The write results need no check of their own, because commit returns false after a
// failed write and an existing target then keeps its old content.
bool TfrmAppDocumentView::WriteUtf8Bom(const QString& AFileName, const QString& AText)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("\xEF\xBB\xBF");
    file.write(AText.toUtf8());
    return file.commit();
}

QString TfrmAppDocumentView::ProposedFileName() const
{
    // Only .html counts, in any case: podglad becomes podglad.html, A.HTML stays, and a.htm
    // becomes a.htm.html.
    if (FFileName.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) return FFileName;
    return FFileName + QStringLiteral(".html");
}

QString TfrmAppDocumentView::TempFileName() const { return FTempFile ? FTempFile->fileName() : QString(); }

void TfrmAppDocumentView::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    // Show events come again when the window is hidden and shown; the browser's existence marks
    // the first one, so the file is written and loaded once.
    if (FBrowser) return;
    FBrowser = new TAppDocumentBrowser(FHost);
    FHost->layout()->addWidget(FBrowser);
    // The document first, then the footer's buttons; the reader starts in the document.
    setTabOrder(FBrowser, FPreviewButton);
    setTabOrder(FPreviewButton, FPrintButton);
    setTabOrder(FPrintButton, FSaveButton);
    setTabOrder(FSaveButton, FCloseButton);
    FBrowser->show();
    FBrowser->setFocus();
    // Private to the user (mode 0600) and never under a name another user could predict.
    FTempFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/QEV-podglad-XXXXXXXX.html"));
    // The file gets its real name only when it is opened, so fileName may be used for loading only
    // after this succeeds.
    if (!FTempFile->open())
        throw Exception(QStringLiteral("Nie można utworzyć pliku tymczasowego podglądu: %1")
                            .arg(DeviceErrorText(*FTempFile)));
    FTempFile->write("\xEF\xBB\xBF");
    FTempFile->write(PreparedHtml(FHtml).toUtf8());
    // The browser reads the file through its path, not through this object, so text still in the
    // write buffer would be missing from the page.
    FTempFile->flush();
    FBrowser->setSource(QUrl::fromLocalFile(FTempFile->fileName()), QTextDocument::HtmlResource);
}

// The source stays empty until showEvent has loaded the file, so a print request before the first
// show ends with a status message and no dialog.
bool TfrmAppDocumentView::ReadyForPrint()
{
    if (FBrowser && !FBrowser->source().isEmpty()) return true;
    SetStatus(QStringLiteral("Strona jeszcze się wczytuje - spróbuj za chwilę."), true);
    return false;
}

void TfrmAppDocumentView::Preview()
{
    if (!ReadyForPrint()) return;
    QPrintPreviewDialog dialog(this);
    // The preview asks for the pages again whenever its settings change, so the document is
    // printed to the preview's printer on each request.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* APrinter) { FBrowser->document()->print(APrinter); });
    dialog.exec();
}

void TfrmAppDocumentView::Print()
{
    if (!ReadyForPrint()) return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) FBrowser->document()->print(&printer);
}

bool TfrmAppDocumentView::SaveHtml()
{
    const QString name = ProposedFileName();
    // An empty Saver counts as not saved. The status changes only on success, so a cancelled
    // dialog leaves the previous text standing.
    const bool saved = Saver && Saver(name, PreparedHtml(FHtml));
    if (saved) SetStatus(QStringLiteral("Zapisano ") + name + QStringLiteral("."), false);
    return saved;
}
