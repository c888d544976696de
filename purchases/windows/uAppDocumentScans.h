#pragma once
// The archived scan of a program document, as a document window reaches it (the archive implements the
// interface), and the "Skan" footer button that shows it. A document id 0 is the window's new document.

#include <QObject>
#include <functional>
#include <memory>

class QPushButton;
class QTimer;
class QWidget;
class TAppCodeForm;

class IAppDocumentScans {
public:
    virtual ~IAppDocumentScans() = default;
    // For AId 0: a pending scan of the company is waiting.
    virtual bool HasScan(int AId) = 0;
    // Shows the scan beside AWindow; raises when there is none.
    virtual void ShowScan(QWidget* AWindow, int AId) = 0;
    // The document now has id AId after saving: a pending scan is linked to it; raises when that fails.
    virtual void Saved(int AId) = 0;
    // The document was deleted: its scan is unlinked and stays in the archive.
    virtual void Removed(int AId) = 0;
};

// Never lets an exception of the scans object reach the window: HasScan gives false, ShowScan the status
// line, Saved a warning; the document's own save stands.
class TAppDocumentScanButton : public QObject {
    Q_OBJECT
public:
    // Owned by AForm; raises EArgumentNilException without a window.
    explicit TAppDocumentScanButton(TAppCodeForm* AForm);

    QPushButton* Button() const { return FButton; }
    const std::shared_ptr<IAppDocumentScans>& Scans() const { return FScans; }
    int DocumentId() const { return FId; }

    void Bind(std::shared_ptr<IAppDocumentScans> AScans, int AId);
    bool HasScan();
    bool ShowScan();
    // From the window's show handler: a new document's pending scan appears 50 ms later, when the window is
    // still shown then.
    void ShowPending();
    // After every successful save; false only when a pending scan was not linked.
    bool Saved(int AId);

private:
    void UpdateButton();

    TAppCodeForm* FForm;
    QPushButton* FButton;
    std::shared_ptr<IAppDocumentScans> FScans;
    int FId = 0;
    QTimer* FTimer = nullptr;
};
