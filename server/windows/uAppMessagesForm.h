#pragma once
// The maker's news messages: the window that lists, searches, shows and prints them and downloads them at
// once, and the ribbon notifier that counts the unread ones, checks the server in the background and opens
// an important message by itself when no dialog is open.

#include "platform/rtl/DateTime.h"
#include "server/uAppMessageRepository.h"
#include "ui/uAppCodeForm.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;
class TAppDateRangeFilter;
class TAppHtmlView;
class TGridTableView;

// The item as a large button at the end of a ribbon group; a bar outside a ribbon just gets the action.
void AppendRibbonItem(QToolBar* ABar, QAction* AItem);

// A button at the end of a ribbon group that counts what is new, with the taskbar badge of its source; it
// owns the background work's cancel and the check timer. The maker's messages and questions build on it.
class TAppRibbonNotifier : public QObject {
public:
    ~TAppRibbonNotifier() override;
    QString ButtonCaption() const;
    QAction* Button() const { return FButton; }
    qint32 Unread() const { return FUnread; }

protected:
    // ACaption is the button's text without a count; ABadgeText the badge's hint with %1 for the count.
    TAppRibbonNotifier(QToolBar* ABar, const QString& ABadgeSource, const QString& ACaption, const QString& ABadgeText);
    // The button (opening AOpen, as the badge does) and the check timer running ACheck every AIntervalMs.
    void AttachButton(QToolBar* ABar, TAppIcon AIcon, const QString& AObjectName, const QString& AHint, int AIntervalMs,
                      std::function<void()> AOpen, std::function<void()> ACheck);
    void UpdateButton();

    QPointer<QAction> FButton;
    qint32 FUnread = 0;
    std::shared_ptr<IAppMessageCancel> FCancel;
    QTimer* FCheckTimer = nullptr;

private:
    QString FBadgeSource;
    QString FCaption;
    QString FBadgeText;
    std::function<void()> FOpen;
};

class TfrmAppMessages : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmAppMessages(QWidget* AOwner, const TAppMessageSettings& ASettings, qint32 AFocusId);
    ~TfrmAppMessages() override;

    // Opens the window modally; false after showing why it could not be opened.
    static bool Execute(const TAppMessageSettings& ASettings, qint32 AFocusId, std::function<void()> AOnChanged);

    void SetOnChanged(std::function<void()> AOnChanged) { FOnChanged = std::move(AOnChanged); }
    TAppMessageFilter Filter() const;
    void LoadList(qint32 AFocusId);
    void OpenMessage(qint32 AId);
    void MarkUnread();
    void StartDownload();
    void StopDownload();
    void PrintMessage();

    const TAppMessage& Current() const { return FCurrent; }
    const QString& Html() const { return FHtml; }
    bool Downloading() const { return FDownloading; }
    TAppHtmlView* View() const { return FBrowser; }

    static QString MetaLine(const TAppMessage& AMessage);

protected:
    QWidget* InitialFocus() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void EnsureBrowser();
    void ShowHtml();
    void SetRowRead(qint32 AId, bool ARead);
    void NotifyChanged();
    void UpdateButtons();
    void DownloadDone(const TAppMessageDownload& ADownload);

    TAppMessageSettings FSettings;
    std::unique_ptr<TAppMessageRepository> FRepository;
    TAppMessages FMessages;
    TAppMessage FCurrent;
    QString FHtml;
    QLineEdit* FSearch = nullptr;
    QTimer* FSearchTimer = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    QCheckBox* FUnreadOnly = nullptr;
    TGridTableView* FView = nullptr;
    QWidget* FHost = nullptr;
    TAppHtmlView* FBrowser = nullptr;
    QPushButton* FDownloadButton = nullptr;
    QPushButton* FStopButton = nullptr;
    QPushButton* FUnreadButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    bool FDownloading = false;
    std::shared_ptr<IAppMessageCancel> FCancel;
    bool FLoading = false;
    std::function<void()> FOnChanged;
};

class TAppMessagesNotifier : public TAppRibbonNotifier {
    Q_OBJECT
public:
    // The notifier of the ribbon group ABar, which owns it; its button goes at the end of the group.
    static TAppMessagesNotifier* Attach(QToolBar* ABar);

    void Start(const TAppMessageSettings& ASettings);
    void RefreshUnread();
    void CheckInBackground(bool AForce);
    bool ShowImportantIfIdle();
    void ShowWindow(qint32 AFocusId);

    const TAppMessageSettings& Settings() const { return FSettings; }
    bool Checking() const { return FChecking; }
    qint32 PendingImportant() const { return FPendingImportant; }
    const TAppMessageUpdateResult& LastResult() const { return FLastResult; }
    std::function<void()> OnChecked;

    static inline const QString BadgeSource = QStringLiteral("Wiadomosci");
    // How a notifier opens the window; tests replace it.
    using TWindowOpener = std::function<bool(const TAppMessageSettings&, qint32, std::function<void()>)>;
    static TWindowOpener& WindowOpener();

private:
    explicit TAppMessagesNotifier(QToolBar* ABar);
    std::unique_ptr<TAppMessageRepository> OpenRepository();
    bool DueCheck(bool AForce, qint64& ARevision);
    void MessagesChecked(const TAppMessageDownload& ADownload);
    void PickImportant(TAppMessageRepository& AStore);

    TAppMessageSettings FSettings;
    bool FStarted = false;
    bool FSchemaReady = false;
    bool FChecking = false;
    TDateTime FLastAttempt = 0;
    std::vector<qint32> FShown;
    qint32 FPendingImportant = 0;
    TAppMessageUpdateResult FLastResult;
    QTimer* FImportantTimer = nullptr;
};
