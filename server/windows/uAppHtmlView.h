#pragma once
// The HTML page of the maker's content: written to a file of the view's own private folder and shown from
// there by a browser that loads nothing remote and runs no scripts. Web and mail links go to the user's
// programs; printing goes through the print dialog.

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextDocument;
class TAppDocumentBrowser;

class TAppHtmlView : public QWidget {
    Q_OBJECT
public:
    // AFilePrefix starts the page's file name (the kind of content it shows).
    explicit TAppHtmlView(QWidget* AParent = nullptr, const QString& AFilePrefix = QStringLiteral("QEV-wiadomosc-"));
    ~TAppHtmlView() override;

    // Writes the page and shows it; false (the page unchanged) when the file cannot be written.
    bool SetHtml(const QString& AHtml);
    const QString& FileName() const { return FFileName; }
    // Handles a link as a click on it would.
    void FollowLink(const QUrl& AUrl);
    // False when there is no page yet.
    bool Print();

    static bool IsExternalLink(const QString& AUrl);
    // Where web and mail links go (the user's browser or mail program); tests replace it.
    using TLinkOpener = std::function<void(const QUrl&)>;
    static TLinkOpener& LinkOpener();
    // Prints a document with the print dialog; tests replace it.
    using TPrinter = std::function<void(QTextDocument*, QWidget*)>;
    static TPrinter& Printer();

private:
    TAppDocumentBrowser* FBrowser;
    // Private to the user (0700): a page under a guessable name in the shared temporary folder could be
    // read or replaced by another local user.
    QTemporaryDir FFolder;
    QString FFileName;
    bool FLoaded = false;
};
