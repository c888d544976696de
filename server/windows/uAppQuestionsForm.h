#pragma once
// The maker's question-and-answer service in one window: the published catalogue and the user's own
// questions to support as threads, with asking, adding an entry, closing and a download at once.

#include "server/uAppQuestionUpdate.h"
#include "server/windows/uAppMessagesForm.h"
#include "ui/uAppCodeForm.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QPushButton;
class QTabWidget;
class TAppDateRangeFilter;
class TAppFaqView;
class TAppHtmlView;
class TGridColumn;
class TGridTableView;

class TfrmAppQuestions : public TAppCodeForm {
    Q_OBJECT
public:
    // APage 1: "Moje pytania", anything else the catalogue; AFocusId 0: the first question.
    TfrmAppQuestions(QWidget* AOwner, const TAppQuestionSettings& ASettings, int APage, qint32 AFocusId);
    ~TfrmAppQuestions() override;

    // Opens the window modally; false after showing why it could not be opened.
    static bool Execute(const TAppQuestionSettings& ASettings, int APage, qint32 AFocusId, std::function<void()> AOnChanged,
                        std::function<void()> AOnSent);

    void SetOnChanged(std::function<void()> AOnChanged) { FOnChanged = std::move(AOnChanged); }
    void SetOnSent(std::function<void()> AOnSent) { FOnSent = std::move(AOnSent); }
    int ActivePage() const;
    void ShowPage(int APage);
    TAppQuestionFilter Filter() const;
    void LoadList(qint32 AFocusId);
    void OpenThread(qint32 AId);
    void StartDownload();
    void StopDownload();
    void AskQuestion();
    void ReplyQuestion();
    void CloseQuestion();
    static QString ThreadHtml(const TAppQuestionThread& AThread, bool AShowAuthor);

    const TAppQuestionThreads& Threads() const { return FThreads; }
    const TAppQuestionThread& Current() const { return FCurrent; }
    const QString& Html() const { return FHtml; }
    bool Busy() const { return FDownloading || FFaqDownloading || FSending; }
    TAppFaqView* FaqView() const { return FFaqView; }
    TAppHtmlView* Browser() const { return FBrowser; }

    // The ask window as the window opens it; tests replace it.
    using TAskProc = std::function<bool(const TAppQuestionSettings&, TAppQuestionRepository*, TAppFaqRepository*, bool AReply,
                                        const TAppQuestionThread&, qint32& ASentId)>;
    static TAskProc& AskProc();

protected:
    QWidget* InitialFocus() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QTabWidget* Tabs() const;
    void EnsureBrowser();
    void ShowHtml();
    void MarkCurrentRead();
    void UpdateButtons();
    void UpdateStatus();
    void TakeFocusedRow();
    void DownloadFinished();

    TAppQuestionSettings FSettings;
    std::unique_ptr<TAppQuestionRepository> FRepository;
    std::unique_ptr<TAppFaqRepository> FFaqRepository;
    TLayoutGroup* FTabs = nullptr;
    QWidget* FFaqHost = nullptr;
    TAppFaqView* FFaqView = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TGridTableView* FView = nullptr;
    TGridColumn* FAuthorColumn = nullptr;
    TAppQuestionThreads FThreads;
    TAppQuestionThread FCurrent;
    QString FHtml;
    QWidget* FHost = nullptr;
    TAppHtmlView* FBrowser = nullptr;
    QPushButton* FAskButton = nullptr;
    QPushButton* FReplyButton = nullptr;
    QPushButton* FCloseQuestionButton = nullptr;
    QPushButton* FDownloadButton = nullptr;
    QPushButton* FStopButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    QLabel* FLimitLabel = nullptr;
    bool FDownloading = false;
    bool FFaqDownloading = false;
    bool FSending = false;
    QString FDownloadError;
    qint32 FFocusAfterDownload = 0;
    std::shared_ptr<IAppMessageCancel> FCancel;
    bool FLoading = false;
    std::function<void()> FOnChanged;
    std::function<void()> FOnSent;
};

class TAppQuestionsNotifier : public TAppRibbonNotifier {
    Q_OBJECT
public:
    // The notifier of the ribbon group ABar, which owns it; its button goes at the end of the group.
    static TAppQuestionsNotifier* Attach(QToolBar* ABar);

    // The hours between two question downloads.
    static int ThreadsIntervalHours(bool AHasWaiting) { return AHasWaiting ? 1 : 4; }
    void Start(const TAppQuestionSettings& ASettings);
    void RefreshUnread();
    // AForce starts both downloads whatever their schedule.
    void CheckInBackground(bool AForce);
    // APage -1: "Moje pytania" while answers are new, else the catalogue.
    void ShowWindow(int APage);

    const TAppQuestionSettings& Settings() const { return FSettings; }
    bool Checking() const { return FChecking; }
    bool FaqChecking() const { return FFaqChecking; }
    const TAppQuestionUpdateResult& LastResult() const { return FLastResult; }
    const TAppMessageUpdateResult& LastFaqResult() const { return FLastFaqResult; }
    std::function<void()> OnChecked;

    static inline const QString BadgeSource = QStringLiteral("Odpowiedzi");
    // How a notifier opens the window; tests replace it.
    using TWindowOpener = std::function<bool(const TAppQuestionSettings&, int, qint32, std::function<void()>, std::function<void()>)>;
    static TWindowOpener& WindowOpener();

private:
    explicit TAppQuestionsNotifier(QToolBar* ABar);
    bool OpenRepositories(std::unique_ptr<TAppQuestionRepository>& AStore, std::unique_ptr<TAppFaqRepository>& AFaq);
    void QuestionsChecked(const TAppQuestionDownload& ADownload);
    void FaqChecked(const TAppMessageDownload& ADownload);

    TAppQuestionSettings FSettings;
    bool FStarted = false;
    bool FSchemaReady = false;
    bool FChecking = false;
    bool FFaqChecking = false;
    TDateTime FLastAttempt = 0;
    TDateTime FFaqLastAttempt = 0;
    TAppQuestionUpdateResult FLastResult;
    TAppMessageUpdateResult FLastFaqResult;
};
