/*
 * Writes each page to one file in a private temporary folder and has the browser load it from
 * there. SetHtml overwrites that file every time, while FollowLink sorts clicks into external
 * links, jumps within the page and other addresses. Opening links and printing go through
 * replaceable static functions shared by all views.
 */
#include "server/windows/uAppHtmlView.h"

#include "ui/uAppDocumentView.h"

#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QUuid>
#include <QVBoxLayout>

TAppHtmlView::TAppHtmlView(QWidget* AParent, const QString& AFilePrefix)
    : QWidget(AParent), FBrowser(new TAppDocumentBrowser(this)), FFolder(QDir::tempPath() + QStringLiteral("/QEV-XXXXXX"))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FBrowser->setObjectName(QStringLiteral("HtmlPage"));
    layout->addWidget(FBrowser);
    setFocusProxy(FBrowser);
    // Without a folder the file name stays empty, and SetHtml then returns false.
    if (FFolder.isValid())
        FFileName = QDir(FFolder.path())
                        .filePath(AFilePrefix + QUuid::createUuid().toString(QUuid::WithBraces) +
                                  QStringLiteral(".html"));
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& AUrl) { FollowLink(AUrl); });
}

// The folder and the page go with the view (QTemporaryDir removes them).
TAppHtmlView::~TAppHtmlView() = default;

bool TAppHtmlView::SetHtml(const QString& AHtml)
{
    if (FFileName.isEmpty() || !TfrmAppDocumentView::WriteUtf8Bom(FFileName, AHtml)) return false;
    const QUrl url = QUrl::fromLocalFile(FFileName);
    // The address is the same for every page, and setSource does not load a source that is already
    // current, so later pages need reload.
    if (FBrowser->source() == url)
        FBrowser->reload();
    else
        FBrowser->setSource(url);
    FLoaded = true;
    return true;
}

bool TAppHtmlView::IsExternalLink(const QString& AUrl)
{
    const QString lower = QLocale().toLower(AUrl);
    return lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://")) ||
           lower.startsWith(QStringLiteral("mailto:"));
}

void TAppHtmlView::FollowLink(const QUrl& AUrl)
{
    if (IsExternalLink(AUrl.toString())) {
        if (const TLinkOpener& open = LinkOpener()) open(AUrl);
        return;
    }
    // Both "#part" and the page's own address followed by "#part" only scroll; anything else is
    // loaded as a new source.
    if (AUrl.hasFragment() && (AUrl.path().isEmpty() || AUrl.adjusted(QUrl::RemoveFragment) == FBrowser->source()))
        FBrowser->scrollToAnchor(AUrl.fragment());
    else
        FBrowser->setSource(AUrl);
}

bool TAppHtmlView::Print()
{
    // FLoaded is set by the first SetHtml that succeeds.
    if (!FLoaded) return false;
    if (const TPrinter& print = Printer()) print(FBrowser->document(), this);
    return true;
}

TAppHtmlView::TLinkOpener& TAppHtmlView::LinkOpener()
{
    // Returned by reference, so an assignment replaces it for the whole process.
    static TLinkOpener opener = [](const QUrl& AUrl) { QDesktopServices::openUrl(AUrl); };
    return opener;
}

TAppHtmlView::TPrinter& TAppHtmlView::Printer()
{
    static TPrinter printer = [](QTextDocument* ADocument, QWidget* AParent) {
        QPrinter device;
        QPrintDialog dialog(&device, AParent);
        if (dialog.exec() == QDialog::Accepted) ADocument->print(&device);
    };
    return printer;
}
