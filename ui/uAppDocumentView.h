#pragma once
// A window that shows ready HTML (official visualisations, reconciliations): the text goes into a
// private temporary file shown by a text browser that loads nothing remote and runs no scripts; the
// footer offers print preview, printing and saving the HTML.

#include "ui/uAppCodeForm.h"

#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTemporaryFile;

using TAppDocumentSaver = std::function<bool(const QString& AFileName, const QString& AHtml)>;

// Shows local files only: every remote resource (http, ftp, ...) is refused.
class TAppDocumentBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TAppDocumentBrowser(QWidget* AParent = nullptr);
    QVariant loadResource(int AType, const QUrl& AName) override;
    static bool IsRemoteUrl(const QUrl& AUrl);
};

class TfrmAppDocumentView : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmAppDocumentView(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AHtml,
                        const QString& AFileName);
    ~TfrmAppDocumentView() override;
    // Shown non-modally; frees itself when closed.
    static TfrmAppDocumentView* Open(const QString& ATitle, const QString& ASubtitle, const QString& AHtml,
                                     const QString& AFileName);
    static QString PreparedHtml(const QString& AHtml);
    // Writes text as UTF-8 with a byte-order mark; false when the file cannot be written.
    static bool WriteUtf8Bom(const QString& AFileName, const QString& AText);
    bool SaveHtml();
    void Preview();
    void Print();

    const QString& Html() const { return FHtml; }
    QString ProposedFileName() const;
    QString TempFileName() const;
    TAppDocumentBrowser* Browser() const { return FBrowser; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    TAppDocumentSaver Saver;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool ReadyForPrint();
    QString FHtml;
    QString FFileName;
    std::unique_ptr<QTemporaryFile> FTempFile;
    QWidget* FHost = nullptr;
    TAppDocumentBrowser* FBrowser = nullptr;
    QPushButton* FCloseButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FSaveButton = nullptr;
};
