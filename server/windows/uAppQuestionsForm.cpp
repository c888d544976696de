/*
 * Shows the maker's question catalogue and the user's own threads in two tabs, and keeps a ribbon
 * button informed of new answers. In the window LoadList fills the grid and passes one id to
 * OpenThread, which renders the page and, on the second tab, marks the answer read. Server work
 * runs in the background under the FCancel token; its results go into the repositories first and
 * the views are then reloaded from there. The notifier does nothing until Start has given it
 * settings; after that a timer asks regularly whether a check is due.
 */
#include "server/windows/uAppQuestionsForm.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/GridView.h"
#include "server/uAppMessageText.h"
#include "server/windows/uAppFaqView.h"
#include "server/windows/uAppHtmlView.h"
#include "server/windows/uAppMessagesForm.h"
#include "server/windows/uAppQuestionAskForm.h"
#include "shell/uAppTaskbarBadge.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"
#include "ui/uAppListFilters.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString QsWindowTitle = QStringLiteral("Pytania i odpowiedzi");
const QString QsDot = QStringLiteral("  \u00B7  ");
const QString QsPickHint = QStringLiteral("Wybierz pytanie z listy");
// Counted from 0 in the order the constructor adds the columns: Nr, Data, Temat, Obszar, Stan.
// LoadList and MarkCurrentRead both write to it, so inserting a column before Stan means changing
// this number.
constexpr int QsStateColumn = 4;

QString QsErrorText(const std::exception& AError) { return QString::fromUtf8(AError.what()); }

// An unread answer hides the thread's real status. MarkCurrentRead puts the plain status text back
// once the thread has been read.
QString QsStateText(const TAppQuestionThread& AThread)
{
    return AThread.HasUnreadAnswer() ? QStringLiteral("Nowa odpowiedź") : AppQuestionStatusText(AThread.Status);
}

} // namespace

// A replaceable hook, returned by reference, so the window can be driven without opening the real
// dialog. The flag AReply keeps the dialog's mode type out of the signature.
TfrmAppQuestions::TAskProc& TfrmAppQuestions::AskProc()
{
    static TAskProc proc = [](const TAppQuestionSettings& ASettings, TAppQuestionRepository* ARepository, TAppFaqRepository* AFaq,
                              bool AReply, const TAppQuestionThread& AThread, qint32& ASentId) {
        return TfrmAppQuestionAsk::Execute(ASettings, ARepository, AFaq, AReply ? TAppQuestionAskMode::aqmReply : TAppQuestionAskMode::aqmAsk,
                                           AThread, ASentId);
    };
    return proc;
}

TfrmAppQuestions::TfrmAppQuestions(QWidget* AOwner, const TAppQuestionSettings& ASettings, int APage, qint32 AFocusId)
    : TAppCodeForm(AOwner, QsWindowTitle, QStringLiteral("Odpowiedzi QEV Software i Twoje pytania do QEV")), FSettings(ASettings)
{
    TDbConnection* connection = FSettings.Database();
    // The order matters: the pointer is tested before it is used, and the provider is asked once
    // the connection is known to be open. The exception leaves the constructor and Execute turns
    // it into a message.
    if (!connection || !connection->Connected() || !TAppQuestionRepository::IsSupportedProvider(connection->ProviderName()))
        throw EAppQuestionError(QStringLiteral("Pytania i odpowiedzi wymagają połączenia z bazą danych programu (SQL Server albo SQLite)."));
    FRepository = std::make_unique<TAppQuestionRepository>(connection, FSettings.ProductCode());
    // The tables have to exist before the catalogue view and LoadList read from them further down.
    FRepository->CreateSchema();
    FFaqRepository = std::make_unique<TAppFaqRepository>(connection, FSettings.ProductCode());
    FFaqRepository->CreateSchema();
    FCancel = TAppQuestionUpdater::NewCancel();
    resize(1120, 660);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* faqTab = AddGroup(FTabs, QStringLiteral("Pytania i odpowiedzi"));
    TLayoutGroup* mineTab = AddGroup(FTabs, QStringLiteral("Moje pytania"));

    FFaqHost = new QWidget(this);
    FFaqHost->setObjectName(QStringLiteral("FaqHost"));
    FFaqHost->resize(1060, 420);
    auto* faqLayout = new QVBoxLayout(FFaqHost);
    faqLayout->setContentsMargins(0, 0, 0, 0);
    FFaqView = new TAppFaqView(FFaqHost);
    FFaqView->setObjectName(QStringLiteral("FaqView"));
    faqLayout->addWidget(FFaqView);
    AddItem(faqTab, FFaqHost, QString(), TLayoutAlign::Client);
    faqTab->SetItemStretch(FFaqHost, 1);
    // The view borrows the repository; the form keeps the ownership.
    FFaqView->Load(FFaqRepository.get());

    TLayoutGroup* actions = AddPanel(mineTab, TLayoutDirection::Flow);
    FAskButton = AddButton(actions, QStringLiteral("Zadaj pytanie…"), TAppIcon::aiQuestion, [this] { AskQuestion(); });
    FAskButton->setObjectName(QStringLiteral("Ask"));
    FReplyButton = AddButton(actions, QStringLiteral("Dopisz…"), TAppIcon::aiEdit, [this] {
        // The focused row and the displayed thread can differ, for example after a failed read, so
        // the action first moves to the row the user sees as selected. The close button does the
        // same.
        TakeFocusedRow();
        ReplyQuestion();
    });
    FReplyButton->setObjectName(QStringLiteral("Reply"));
    FCloseQuestionButton = AddButton(actions, QStringLiteral("Zamknij pytanie"), TAppIcon::aiOk, [this] {
        TakeFocusedRow();
        CloseQuestion();
    });
    FCloseQuestionButton->setObjectName(QStringLiteral("CloseQuestion"));
    FLimitLabel = AddSummaryLabel(actions);
    FLimitLabel->setObjectName(QStringLiteral("Limit"));
    FLimitLabel->setMinimumWidth(320);

    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(mineTab);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data pytania:"), drpAll);
    // Passing 0 keeps the displayed thread if the new date range still contains it; otherwise the
    // first row is taken.
    FDates->OnChange = [this] { LoadList(0); };

    TLayoutGroup* content = AddPanel(mineTab, TLayoutDirection::Horizontal);
    mineTab->SetItemStretch(content, 1);
    FView = AddGrid(content, 380);
    FView->setObjectName(QStringLiteral("Questions"));
    SetupReadOnlyGrid(FView);
    FView->resize(660, 380);
    AddGridColumn(FView, QStringLiteral("Nr"), TGridValueType::Integer, 50);
    AddGridDateColumn(FView, QStringLiteral("Data"), 80);
    AddGridColumn(FView, QStringLiteral("Temat"), TGridValueType::String, 190);
    AddGridColumn(FView, QStringLiteral("Obszar"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 100);
    AddGridDateTimeColumn(FView, QStringLiteral("Ostatni wpis"), 110);
    AddGridDateColumn(FView, QStringLiteral("Usunięcie"), 80);
    FAuthorColumn = AddGridColumn(FView, QStringLiteral("Autor"), TGridValueType::String, 100, !FSettings.IsAdmin);
    // Author names are meant for administrators, so other users are not offered the column in the
    // customisation either.
    FAuthorColumn->SetVisibleForCustomization(FSettings.IsAdmin);
    FView->SetEmptyText(QStringLiteral("<Brak pytań - „Zadaj pytanie…” wysyła pytanie do QEV Software>"));
    FHost = new QWidget(this);
    FHost->setObjectName(QStringLiteral("ThreadHost"));
    FHost->resize(400, 380);
    auto* hostLayout = new QVBoxLayout(FHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    AddItem(content, FHost, QString(), TLayoutAlign::Client);
    content->SetItemStretch(FHost, 1);

    FDownloadButton = AddFooterButton(QStringLiteral("Pobierz teraz"), TAppIcon::aiDownload, [this] { StartDownload(); });
    FDownloadButton->setObjectName(QStringLiteral("Download"));
    // Background work can be broken off; its deadline is the transport's.
    FStopButton = AddFooterButton(QStringLiteral("Przerwij"), TAppIcon::aiCancel, [this] { StopDownload(); });
    FStopButton->setObjectName(QStringLiteral("Stop"));
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, QDialog::Rejected);

    // Filling the grid moves the focus too; without the FLoading test, rows passed on the way
    // could be opened and marked read. An id equal to the current one is skipped, so the same
    // thread is not rendered twice.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (FLoading) return;
        const qint32 id = FocusedGridInt(FView, 0);
        if (id != 0 && id != FCurrent.Id) OpenThread(id);
    };

    FHtml = TAppMessageText::PageHtml(QString(), QString(), QString());
    // Page 1 opens the user's own questions; other values open the catalogue.
    Tabs()->setCurrentIndex(APage == 1 ? 1 : 0);
    // Bound after the first choice, which must not mark anything read by itself.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this] {
        if (ActivePage() == 1) MarkCurrentRead();
    });
    // Comes last because it needs the date filter, the grid, the tabs and the footer buttons. When
    // the window opens on the second tab, this call already marks the displayed answer read.
    LoadList(AFocusId);
}

TfrmAppQuestions::~TfrmAppQuestions()
{
    // Queued completions are dropped and never reach the freed window.
    if (FCancel) FCancel->Cancel();
    // The tab widget is a child and is destroyed after this class's members. A tab change
    // signalled during that teardown would run MarkCurrentRead on a form that is already gone.
    if (Tabs()) disconnect(Tabs(), nullptr, this, nullptr);
}

// True means the window was shown, not that something was changed or sent. Errors from the
// constructor are logged, shown to the user and reported as false.
bool TfrmAppQuestions::Execute(const TAppQuestionSettings& ASettings, int APage, qint32 AFocusId, std::function<void()> AOnChanged,
                               std::function<void()> AOnSent)
{
    std::unique_ptr<TfrmAppQuestions> form;
    try {
        form = std::make_unique<TfrmAppQuestions>(QApplication::activeWindow(), ASettings, APage, AFocusId);
    } catch (const std::exception& e) {
        const QString message = QsErrorText(e);
        LogError(QStringLiteral("Nie otwarto pytań i odpowiedzi: ") + message);
        ShowError(message, QsWindowTitle);
        return false;
    }
    // The callbacks are set after construction, so an answer marked read by the constructor's
    // LoadList is not announced through AOnChanged. A caller that shows a count has to refresh it
    // after the window closes, as ShowWindow does.
    form->SetOnChanged(std::move(AOnChanged));
    form->SetOnSent(std::move(AOnSent));
    form->exec();
    return true;
}

// The tab widget is the content of the tabbed layout group, so the result is null until that group
// has been made.
QTabWidget* TfrmAppQuestions::Tabs() const { return FTabs ? qobject_cast<QTabWidget*>(FTabs->Content()) : nullptr; }

int TfrmAppQuestions::ActivePage() const { return Tabs()->currentIndex(); }

// Numbers outside the existing tabs and the page already shown are ignored, so a needless call
// cannot trigger the read marking.
void TfrmAppQuestions::ShowPage(int APage)
{
    if (APage < 0 || APage >= Tabs()->count() || APage == ActivePage()) return;
    Tabs()->setCurrentIndex(APage); // the tab-change handling runs from the signal
}

// The grid takes the focus on the second tab, so the arrow keys move through the threads at once.
QWidget* TfrmAppQuestions::InitialFocus()
{
    return ActivePage() == 1 ? static_cast<QWidget*>(FView) : FFaqView;
}

// The browser is made on the first show. Until then the current page lives in FHtml alone.
void TfrmAppQuestions::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    EnsureBrowser();
}

// Show events can come repeatedly, so an existing browser is kept. A new one gets the page that
// OpenThread prepared before the window became visible.
void TfrmAppQuestions::EnsureBrowser()
{
    if (FBrowser) return;
    FBrowser = new TAppHtmlView(FHost, TAppFaqView::FilePrefix);
    FBrowser->setObjectName(QStringLiteral("ThreadView"));
    FHost->layout()->addWidget(FBrowser);
    ShowHtml();
}

// Does nothing before the browser exists, which lets the constructor load a thread early. FHtml
// keeps the latest page for EnsureBrowser.
void TfrmAppQuestions::ShowHtml()
{
    if (FBrowser && !FBrowser->SetHtml(FHtml))
        SetStatus(QStringLiteral("Nie zapisano strony pytania w folderze tymczasowym."), true);
}

TAppQuestionFilter TfrmAppQuestions::Filter() const
{
    const TAppDateRange range = FDates->Range();
    TAppQuestionFilter f;
    f.DateFrom = range.DateFrom;
    f.DateTo = range.DateTo;
    return f;
}

// The wanted id is the argument, or the displayed thread when that is 0. With thread 7 displayed,
// LoadList(0) selects 7 again if the list still has it, otherwise the first row, and 0 if the list
// is empty. A failed read counts as an empty list, so no old rows remain on the screen.
void TfrmAppQuestions::LoadList(qint32 AFocusId)
{
    const qint32 focus = AFocusId != 0 ? AFocusId : FCurrent.Id;
    QString failure;
    try {
        FThreads = FRepository->List(Filter());
    } catch (const std::exception& e) {
        FThreads.clear();
        failure = QStringLiteral("Nie odczytano pytań: ") + QsErrorText(e);
    }
    // Silences the focus handler while rows are rewritten and the target row is located; the
    // thread is opened once, further down.
    FLoading = true;
    qint32 target = 0;
    try {
        FView->BeginUpdate();
        SetGridRowCount(FView, static_cast<int>(FThreads.size()));
        for (int r = 0; r < static_cast<int>(FThreads.size()); ++r) {
            const TAppQuestionThread& t = FThreads[r];
            SetGridValue(FView, r, 0, t.Id);
            SetGridDate(FView, r, 1, DateOf(t.CreatedAt));
            SetGridValue(FView, r, 2, t.Subject);
            SetGridValue(FView, r, 3, t.Area);
            SetGridValue(FView, r, QsStateColumn, QsStateText(t));
            SetGridDate(FView, r, 5, t.LastEntryAt);
            SetGridDate(FView, r, 6, DateOf(t.DeleteAt));
            SetGridValue(FView, r, 7, t.AuthorName);
        }
        FView->EndUpdate();
        // A wanted thread may be missing because the date filter excludes it or because it has
        // been removed.
        if (focus != 0 && AppQuestionIndexOf(FThreads, focus) >= 0)
            target = focus;
        else if (!FThreads.empty())
            target = FThreads.front().Id;
        if (target != 0) LocateGridRow(FView, target, 0);
    } catch (...) {
        // Without this reset an exception would leave the focus handler silent and clicks on rows
        // would no longer open threads.
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Called explicitly, because the focus handler was off. It also reads the thread again when
    // its id has not changed, so entries that have just arrived appear.
    OpenThread(target);
    // OpenThread ends by writing the normal status, so the error has to be set after it to stay
    // visible.
    if (!failure.isEmpty()) SetStatus(failure, true);
}

// FCurrent is emptied first, and an Id of 0 then means that no thread is displayed; the buttons
// depend on this. An id of 0, a missing thread and a failed read all end in the hint page.
void TfrmAppQuestions::OpenThread(qint32 AId)
{
    FCurrent = TAppQuestionThread();
    QString failure;
    bool found = false;
    if (AId != 0) {
        try {
            found = FRepository->Find(AId, FCurrent);
        } catch (const std::exception& e) {
            found = false;
            failure = QStringLiteral("Nie odczytano pytania: ") + QsErrorText(e);
        }
        // Find may have filled part of the thread before it failed, so whatever is there is
        // dropped.
        if (!found) FCurrent = TAppQuestionThread();
    }
    if (found) {
        FHtml = ThreadHtml(FCurrent, FSettings.IsAdmin);
        // With the catalogue tab in front the user has not seen the answer. It stays unread until
        // the tab change calls MarkCurrentRead.
        if (ActivePage() == 1) MarkCurrentRead();
    } else {
        FHtml = TAppMessageText::PageHtml(
            QString(), QString(),
            !FThreads.empty() ? QStringLiteral("Wybierz pytanie z listy.")
                              : QStringLiteral("Nie ma jeszcze pytań. „Zadaj pytanie…” wysyła pytanie do QEV Software - odpowiedź pojawi się tutaj."));
    }
    ShowHtml();
    UpdateStatus();
    // Set after UpdateStatus, which would otherwise replace it with the counts.
    if (!failure.isEmpty()) SetStatus(failure, true);
}

// Builds the page from its arguments alone. PageHtml provides the frame with an empty body, and
// the entries and their style are inserted at its closing tags, so the frame must go on containing
// a literal "</head>" and "</body>".
QString TfrmAppQuestions::ThreadHtml(const TAppQuestionThread& AThread, bool AShowAuthor)
{
    QString meta = QStringLiteral("Nr %1").arg(AThread.Id) + QsDot + AThread.Area + QsDot + AppQuestionStatusText(AThread.Status);
    if (AShowAuthor && !AThread.AuthorName.isEmpty()) meta += QsDot + AThread.AuthorName;
    // A DeleteAt of 0 means that no deletion date is known, and the line leaves it out.
    if (AThread.DeleteAt != 0) meta += QsDot + QStringLiteral("usunięcie ") + DateToText(AThread.DeleteAt);
    QString blocks;
    for (const TAppQuestionEntry& e : AThread.Entries) {
        const bool qev = e.From == TAppQuestionSender::aqfQev;
        const QString writer = qev ? QStringLiteral("QEV Software") : (e.Author.isEmpty() ? QStringLiteral("Klient") : e.Author);
        blocks += QStringLiteral("<div class=\"entry ") + (qev ? QStringLiteral("qev") : QStringLiteral("client")) + QStringLiteral("\">");
        blocks += QStringLiteral("<div class=\"who\">") + TAppMessageText::HtmlEscape(writer + QsDot + DateTimeToText(e.CreatedAt)) +
                  QStringLiteral("</div>");
        // Answers from the maker go through BodyHtml, while the customer's own words are shown as
        // plain text with escaped characters and line breaks.
        if (qev) {
            blocks += TAppMessageText::BodyHtml(e.Content);
        } else {
            // Escaping comes first; done after the line breaks it would turn the inserted <br>
            // tags into visible text.
            QString text = TAppMessageText::HtmlEscape(e.Content);
            // The pair "\r\n" is replaced before a single '\r'. So "a\r\nb" becomes "a\nb" and
            // gives one <br>; in the opposite order it would give two.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            text.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
            blocks += QStringLiteral("<p class=\"text\">") + text + QStringLiteral("</p>");
        }
        blocks += QStringLiteral("</div>");
    }
    QString page = TAppMessageText::PageHtml(AThread.Subject, meta, QString());
    // The style goes in before the entries, so this replacement does not search the text of the
    // messages.
    page.replace(QStringLiteral("</head>"),
                 QStringLiteral("<style>.entry{margin:10px 0;padding:6px 12px;border-left:4px solid #c8c8c8}.entry.qev{border-left-color:"
                                "#1a5fa8;background:#f3f7fc}.who{color:#707070;font-size:9pt;margin:0 0 4px 0}.text{margin:4px 0}</style>"
                                "</head>"));
    page.replace(QStringLiteral("</body>"), blocks + QStringLiteral("</body>"));
    return page;
}

// The repository is written first. If that fails, the thread stays unread in memory as well, and
// the next visit tries again. After success the displayed thread, its copy in FThreads and the
// grid cell are brought into line before FOnChanged lets the owner recount.
void TfrmAppQuestions::MarkCurrentRead()
{
    if (FCurrent.HasUnreadAnswer()) {
        try {
            FRepository->MarkRead(FCurrent.Id);
            FCurrent.ReadRevision = FCurrent.Revision;
            const int index = AppQuestionIndexOf(FThreads, FCurrent.Id);
            if (index >= 0) FThreads[index].ReadRevision = FCurrent.Revision;
            // The row is found by its id in column 0 and not by the index in FThreads.
            for (int r = 0; r < GridRowCount(FView); ++r)
                if (GetGridValue(FView, r, 0).toInt() == FCurrent.Id) SetGridValue(FView, r, QsStateColumn, AppQuestionStatusText(FCurrent.Status));
            if (FOnChanged) FOnChanged();
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Nie zapisano przeczytania pytania: ") + QsErrorText(e));
        }
    }
    // Runs for a thread without news too, because OpenThread and the tab change rely on it for
    // fresh buttons.
    UpdateStatus();
}

// Derives all button states from the flags, the displayed thread and the stored limit, so it has
// to be called after a change to one of them. The limit is read again each time because the ask
// dialog may have saved a new one. If it cannot be read, it counts as unknown.
void TfrmAppQuestions::UpdateButtons()
{
    // The catalogue download is left out on purpose of this condition: it touches no threads, so
    // asking and replying need not wait for it.
    const bool busy = FSending || FDownloading;
    TAppQuestionLimit limit;
    try {
        limit = FRepository->Limit();
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Pytania do QEV - odczyt limitu: ") + QsErrorText(e));
        limit = {};
    }
    const TDateTime now = Now();
    const bool exhausted = limit.IsExhausted(now);
    // The fallbacks serve the tooltip. With no known limit it speaks of 5 questions in 7 days; a
    // known limit of 3 with Days equal to 0 gives 3 questions in 7 days.
    const int max = limit.IsKnown() ? limit.Max : 5;
    const int days = limit.IsKnown() && limit.Days >= 1 ? limit.Days : 7;
    FLimitLabel->setText(limit.Text(now));
    FLimitLabel->setToolTip(QStringLiteral("W ciągu %1 dni można zadać najwyżej %2 nowych pytań (dopisania bez limitu).").arg(days).arg(max));

    // The limit blocks new questions alone; replying below does not look at it.
    FAskButton->setEnabled(!busy && !exhausted);
    FAskButton->setToolTip(exhausted ? limit.Text(now) : QStringLiteral("Nowe pytanie do QEV Software - odpowiedź zobaczysz w tym oknie"));
    const bool shown = FCurrent.Id != 0;
    const bool open = shown && AppQuestionStatusIsOpen(FCurrent.Status);
    FReplyButton->setEnabled(!busy && shown && FCurrent.CanReply());
    // The first matching reason wins: nothing selected, then closed, then ready for a reply, and
    // finally waiting for the answer.
    FReplyButton->setToolTip(!shown                ? QsPickHint
                             : !open               ? QStringLiteral("Pytanie jest zamknięte - zadaj nowe pytanie")
                             : FCurrent.CanReply() ? QStringLiteral("Dopisz do wybranego pytania")
                                                   : QStringLiteral("Poczekaj na odpowiedź QEV - przed odpowiedzią można dopisać jeden wpis"));
    FCloseQuestionButton->setEnabled(!busy && shown && FCurrent.CanClose());
    FCloseQuestionButton->setToolTip(!shown  ? QsPickHint
                                     : open ? QStringLiteral("Zamknij wybrane pytanie (sprawa załatwiona)")
                                            : QStringLiteral("Pytanie jest już zamknięte"));
    // A running send does not block this button, but either half of a running download does, since
    // StartDownload would return without doing anything.
    FDownloadButton->setEnabled(!FDownloading && !FFaqDownloading);
    FDownloadButton->setToolTip(QStringLiteral("Pobierz z serwera QEV pytania i odpowiedzi oraz odpowiedzi na Twoje pytania"));
    SetControlVisible(FStopButton, Busy());
}

// The buttons are refreshed in each case, but during background work the progress text stays in
// the status line.
void TfrmAppQuestions::UpdateStatus()
{
    UpdateButtons();
    if (Busy()) return;
    int unread = 0;
    TDateTime last = 0;
    try {
        unread = FRepository->UnreadAnswers();
        last = FRepository->LastCheck();
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Pytania do QEV - stan: ") + QsErrorText(e));
    }
    // The first number counts the rows within the current date filter, while the unread count
    // comes from the repository. A last check of 0 is shown as not downloaded yet.
    SetStatus(QStringLiteral("Pytania: %1, nowe odpowiedzi: %2. Ostatnie pobieranie z serwera QEV: %3.")
                  .arg(FThreads.size())
                  .arg(unread)
                  .arg(last > 0 ? DateTimeToText(last) : QStringLiteral("jeszcze nie pobierano")));
}

// With no focused row the displayed thread stays as it is.
void TfrmAppQuestions::TakeFocusedRow()
{
    const qint32 id = FocusedGridInt(FView, 0);
    if (id != 0 && id != FCurrent.Id) OpenThread(id);
}

// Starts the thread download and the catalogue download as a pair. The values from the
// repositories are read before a flag is set, so a failed read leaves the window ready for another
// try.
void TfrmAppQuestions::StartDownload()
{
    if (FDownloading || FFaqDownloading) return;
    QString databaseId;
    qint64 revision = 0, faqRevision = 0;
    try {
        databaseId = FRepository->DatabaseId();
        revision = FRepository->Revision();
        faqRevision = FFaqRepository->Revision();
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano stanu pytań: ") + QsErrorText(e), true);
        return;
    }
    // Both flags go up before either download starts. If the second were set later, an early end
    // of the first would look like the end of both in DownloadFinished.
    FDownloading = true;
    FFaqDownloading = true;
    FDownloadError.clear();
    UpdateButtons();
    SetStatus(QStringLiteral("Pobieranie pytań i odpowiedzi z serwera QEV..."));
    TAppQuestionUpdater::StartDownload(FSettings.QuestionServer(), FSettings.PublicKey(), FSettings.ProductCode(), databaseId, revision,
                                       FCancel, [this](const TAppQuestionDownload& ADownload) {
                                           FDownloading = false;
                                           const TAppQuestionUpdateResult result = TAppQuestionUpdater::ApplyDownload(*FRepository, ADownload);
                                           if (!result.Error.isEmpty()) {
                                               LogWarning(result.Summary());
                                               // The message is kept instead of shown, because the
                                               // reload at the end of the pair writes its own
                                               // status.
                                               FDownloadError = QStringLiteral("Nie pobrano pytań: ") + result.Error;
                                           } else if (result.Applied.Changed()) {
                                               LogInfo(result.Summary());
                                           }
                                           DownloadFinished();
                                       });
    TAppFaqUpdater::StartDownload(FSettings.FaqServerOrDefault(), FSettings.PublicKey(), FSettings.ProductCode(), faqRevision, FCancel,
                                  [this](const TAppMessageDownload& ADownload) {
                                      FFaqDownloading = false;
                                      const TAppMessageUpdateResult result = TAppFaqUpdater::ApplyDownload(*FFaqRepository, ADownload);
                                      if (!result.Error.isEmpty()) {
                                          LogWarning(TAppFaqUpdater::Summary(result));
                                          // The question error wins whichever download ends first.
                                          if (FDownloadError.isEmpty()) FDownloadError = QStringLiteral("Nie pobrano pytań i odpowiedzi: ") + result.Error;
                                      } else if (result.Applied.Changed()) {
                                          LogInfo(TAppFaqUpdater::Summary(result));
                                      }
                                      // Each completion clears its own flag and then calls this;
                                      // whichever comes last does the reload.
                                      DownloadFinished();
                                  });
}

// Stops a running close request as well as the downloads, since they share the token. The
// completions will not run, so the flags they would have cleared are reset here; otherwise the
// buttons would stay disabled.
void TfrmAppQuestions::StopDownload()
{
    if (!Busy()) return;
    // The stopped work's completions are dropped with its token; the next work gets a fresh one.
    FCancel->Cancel();
    // The cancelled token cannot serve again: work started with it would have its completion
    // dropped.
    FCancel = TAppQuestionUpdater::NewCancel();
    FDownloading = FFaqDownloading = FSending = false;
    FDownloadError.clear();
    // The thread remembered for this download must not take the focus after a later, unrelated
    // one.
    FFocusAfterDownload = 0;
    UpdateButtons();
    SetStatus(QStringLiteral("Przerwano pobieranie pytań i odpowiedzi."));
}

// Acts as a gate that lets the second of the two completions through. FOnChanged is called even
// when a download failed, because the other one may have brought something new.
void TfrmAppQuestions::DownloadFinished()
{
    if (FDownloading || FFaqDownloading) return;
    // Taken and cleared before the reload, so the focus request is used once.
    const qint32 target = FFocusAfterDownload;
    FFocusAfterDownload = 0;
    LoadList(target);
    FFaqView->Reload();
    if (FOnChanged) FOnChanged();
    // Comes after LoadList, whose status text would cover the error.
    if (!FDownloadError.isEmpty()) {
        SetStatus(FDownloadError, true);
        FDownloadError.clear();
    }
}

// The dialog stores no question itself, so a sent one appears in the list through the download
// that follows.
void TfrmAppQuestions::AskQuestion()
{
    qint32 sentId = 0;
    if (!AskProc()(FSettings, FRepository.get(), FFaqRepository.get(), false, TAppQuestionThread{}, sentId)) {
        // A refused send can still have saved a new limit, so the ask button is evaluated again
        // even though nothing was sent.
        UpdateButtons();
        return;
    }
    ShowPage(1);
    // The id is 0 when the dialog was closed during the send. LoadList then stays with the thread
    // displayed so far.
    FFocusAfterDownload = sentId;
    if (FOnSent) FOnSent();
    StartDownload();
}

void TfrmAppQuestions::ReplyQuestion()
{
    // Tested again here because TakeFocusedRow may have switched to another thread after the
    // button was enabled.
    if (!FCurrent.CanReply()) return;
    qint32 sentId = 0;
    if (!AskProc()(FSettings, FRepository.get(), FFaqRepository.get(), true, FCurrent, sentId)) return;
    // A reply belongs to the thread already displayed, so its own id is used and sentId is not
    // needed.
    FFocusAfterDownload = FCurrent.Id;
    if (FOnSent) FOnSent();
    StartDownload();
}

// A closed thread cannot be opened again, hence the question to the user before anything is sent.
// The local copy is not changed here; the new status comes with the download started after the
// server has accepted.
void TfrmAppQuestions::CloseQuestion()
{
    if (!FCurrent.CanClose() || FSending) return;
    if (!Confirm(QStringLiteral("Zamknąć pytanie nr %1 „%2”? Zamkniętego pytania nie można otworzyć - kolejne sprawy wysyłaj jako nowe pytanie.")
                     .arg(FCurrent.Id)
                     .arg(FCurrent.Subject),
                 QStringLiteral("Zamknij pytanie"), false, QStringLiteral("Zamknij pytanie")))
        return;
    QString databaseId;
    try {
        databaseId = FRepository->DatabaseId();
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano identyfikatora bazy programu: ") + QsErrorText(e), true);
        return;
    }
    const std::shared_ptr<IAppQuestionServer> server = FSettings.QuestionServer();
    const QString product = FSettings.ProductCode();
    // Copied because the user can move to another thread while the request runs, and the log line
    // must still name the right one.
    const qint32 id = FCurrent.Id;
    // Disables asking, replying and closing through UpdateButtons until the completion or
    // StopDownload clears it.
    FSending = true;
    UpdateButtons();
    SetStatus(QStringLiteral("Zamykanie pytania na serwerze QEV..."));
    TAppQuestionUpdater::StartSend([server, product, databaseId, id] { return TAppQuestionUpdater::CloseQuestion(server.get(), product, databaseId, id); },
                                   FCancel, [this, id](const TAppQuestionSendResult& AResult) {
                                       // Cleared before the calls below, so that UpdateButtons and
                                       // UpdateStatus see the finished state.
                                       FSending = false;
                                       if (AResult.Succeeded()) {
                                           LogInfo(QStringLiteral("Pytania do QEV: zamknięto pytanie nr %1.").arg(id));
                                           if (FOnSent) FOnSent();
                                           StartDownload();
                                       } else {
                                           LogWarning(QStringLiteral("Pytania do QEV - zamknięcie: ") + AResult.Error);
                                           UpdateButtons();
                                           SetStatus(AResult.Error, true);
                                       }
                                   });
}

// The notifier.

namespace {
// Ten minutes between timer ticks. A tick merely asks whether a check is due; the spacing of
// server calls is decided in CheckInBackground.
constexpr int QnCheckIntervalMs = 600000;
constexpr double QnFaqSpacingDays = 1.0 / 6.0; // four hours

// Compared in whole milliseconds: hours as fractions of a day do not add up exactly.
bool QnDue(TDateTime ALast, double ASpacingDays)
{
    // For the four-hour spacing the right side is 14400000: a check exactly four hours old is due,
    // one younger by a millisecond is not. A time of 0, meaning never, is always long past.
    return qRound64((Now() - ALast) * 86400000.0) >= qRound64(ASpacingDays * 86400000.0);
}
} // namespace

// Opens the real window unless another function has been assigned through the reference.
TAppQuestionsNotifier::TWindowOpener& TAppQuestionsNotifier::WindowOpener()
{
    static TWindowOpener opener = &TfrmAppQuestions::Execute;
    return opener;
}

TAppQuestionsNotifier::TAppQuestionsNotifier(QToolBar* ABar)
    : TAppRibbonNotifier(ABar, BadgeSource, QStringLiteral("Pytania i odpowiedzi"), QStringLiteral("Nowe odpowiedzi QEV na pytania: %1."))
{
}

// Creates the button with its two handlers, but checks and clicks have no effect until Start is
// called. The page number -1 lets ShowWindow choose the tab.
TAppQuestionsNotifier* TAppQuestionsNotifier::Attach(QToolBar* ABar)
{
    if (!ABar) throw EArgumentNilException(QStringLiteral("Pytania i odpowiedzi wymagają menedżera pasków i grupy wstążki."));
    auto* n = new TAppQuestionsNotifier(ABar);
    n->AttachButton(ABar, TAppIcon::aiQuestion, QStringLiteral("QuestionsButton"),
                    QStringLiteral("Pytania i odpowiedzi QEV Software oraz Twoje pytania do QEV (odpowiedzi w programie)"), QnCheckIntervalMs,
                    [n] { n->ShowWindow(-1); }, [n] { n->CheckInBackground(false); });
    n->FCancel = TAppQuestionUpdater::NewCancel();
    return n;
}

// Makes a new pair of repositories for the caller, who owns them for one operation. False means
// there is no usable database, which is a normal state and not logged. Real errors are thrown
// after both pointers have been reset, so the caller never holds half a pair.
bool TAppQuestionsNotifier::OpenRepositories(std::unique_ptr<TAppQuestionRepository>& AStore, std::unique_ptr<TAppFaqRepository>& AFaq)
{
    AStore.reset();
    AFaq.reset();
    TDbConnection* connection = FSettings.Database();
    if (!connection || !connection->Connected() || !TAppQuestionRepository::IsSupportedProvider(connection->ProviderName())) return false;
    try {
        AStore = std::make_unique<TAppQuestionRepository>(connection, FSettings.ProductCode());
        AFaq = std::make_unique<TAppFaqRepository>(connection, FSettings.ProductCode());
        // The tables are created once per Start and not on each timer tick. The flag is set after
        // both calls, so a failure is tried again next time.
        if (!FSchemaReady) {
            AStore->CreateSchema();
            AFaq->CreateSchema();
            FSchemaReady = true;
        }
    } catch (...) {
        AStore.reset();
        AFaq.reset();
        throw;
    }
    return true;
}

// May be called again with other settings. FSchemaReady is dropped then, because the new settings
// can point to a database without the tables.
void TAppQuestionsNotifier::Start(const TAppQuestionSettings& ASettings)
{
    FSettings = ASettings;
    FStarted = true;
    FSchemaReady = false;
    FCheckTimer->start();
    try {
        std::unique_ptr<TAppQuestionRepository> store;
        std::unique_ptr<TAppFaqRepository> faq;
        if (OpenRepositories(store, faq)) {
            // Expired threads are removed before the unread answers are counted, so they do not
            // show up in the badge. A failure here is logged and the check below is still
            // attempted.
            const int removed = store->RemoveExpired(Now());
            if (removed > 0) LogInfo(QStringLiteral("Pytania do QEV: usunięto %1 pytań po terminie usunięcia.").arg(removed));
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Pytania i odpowiedzi z serwera QEV: ") + QsErrorText(e));
    }
    RefreshUnread();
    CheckInBackground(false);
}

// Without a database, or after an error, the count is 0. The button is updated in each case, so an
// old number cannot remain on it.
void TAppQuestionsNotifier::RefreshUnread()
{
    FUnread = 0;
    try {
        std::unique_ptr<TAppQuestionRepository> store;
        std::unique_ptr<TAppFaqRepository> faq;
        if (OpenRepositories(store, faq)) FUnread = store->UnreadAnswers();
    } catch (const std::exception& e) {
        FUnread = 0;
        LogWarning(QStringLiteral("Pytania do QEV - liczba nowych odpowiedzi: ") + QsErrorText(e));
    }
    UpdateButton();
}

// Handles the threads and the catalogue independently: one may be running or not yet due while the
// other starts. AForce skips the waiting time but does not start a second copy of a running check.
void TAppQuestionsNotifier::CheckInBackground(bool AForce)
{
    if (!FStarted || (FChecking && FFaqChecking)) return;
    bool questionsDue = false, faqDue = false;
    QString databaseId;
    qint64 revision = 0, faqRevision = 0;
    try {
        std::unique_ptr<TAppQuestionRepository> store;
        std::unique_ptr<TAppFaqRepository> faq;
        if (!OpenRepositories(store, faq)) return;
        // The later of the last stored check and the last attempt counts. With a check at 8:00 and
        // a failed attempt at 9:00 the waiting time runs from 9:00, so an unreachable server is
        // not asked on every tick. The interval depends on whether a thread is waiting, and is
        // given in hours, so it is divided by 24 to get days.
        questionsDue = !FChecking && (AForce || QnDue(std::max(store->LastCheck(), FLastAttempt), ThreadsIntervalHours(store->HasWaiting()) / 24.0));
        faqDue = !FFaqChecking && (AForce || QnDue(std::max(faq->LastCheck(), FFaqLastAttempt), QnFaqSpacingDays));
        databaseId = store->DatabaseId();
        revision = store->Revision();
        faqRevision = faq->Revision();
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Pytania i odpowiedzi z serwera QEV: ") + QsErrorText(e));
        return;
    }
    // The notifier can be destroyed before a download ends; the completions then find a null
    // pointer and do nothing.
    QPointer<TAppQuestionsNotifier> self(this);
    if (questionsDue) {
        // Noted at the start and not at the end, so a check that fails also counts for the
        // spacing.
        FLastAttempt = Now();
        FChecking = true;
        TAppQuestionUpdater::StartDownload(FSettings.QuestionServer(), FSettings.PublicKey(), FSettings.ProductCode(), databaseId, revision,
                                           FCancel, [self](const TAppQuestionDownload& ADownload) {
                                               if (self) self->QuestionsChecked(ADownload);
                                           });
    }
    if (faqDue) {
        FFaqLastAttempt = Now();
        FFaqChecking = true;
        TAppFaqUpdater::StartDownload(FSettings.FaqServerOrDefault(), FSettings.PublicKey(), FSettings.ProductCode(), faqRevision, FCancel,
                                      [self](const TAppMessageDownload& ADownload) {
                                          if (self) self->FaqChecked(ADownload);
                                      });
    }
}

// The repositories are opened again, because those used to start the check went out of scope with
// that call. If the database has gone away meanwhile, the result stays empty and nothing is
// logged.
void TAppQuestionsNotifier::QuestionsChecked(const TAppQuestionDownload& ADownload)
{
    // Cleared before anything can fail; left set, it would block all further thread checks.
    FChecking = false;
    FLastResult = TAppQuestionUpdateResult();
    try {
        std::unique_ptr<TAppQuestionRepository> store;
        std::unique_ptr<TAppFaqRepository> faq;
        if (OpenRepositories(store, faq)) FLastResult = TAppQuestionUpdater::ApplyDownload(*store, ADownload);
    } catch (const std::exception& e) {
        FLastResult.Error = QsErrorText(e);
    }
    if (!FLastResult.Error.isEmpty())
        LogWarning(FLastResult.Summary());
    else if (FLastResult.Applied.Changed())
        LogInfo(FLastResult.Summary());
    RefreshUnread();
    if (OnChecked) OnChecked();
}

// Works like QuestionsChecked but leaves the badge alone, as catalogue entries are not part of the
// unread count.
void TAppQuestionsNotifier::FaqChecked(const TAppMessageDownload& ADownload)
{
    FFaqChecking = false;
    FLastFaqResult = TAppMessageUpdateResult();
    try {
        std::unique_ptr<TAppQuestionRepository> store;
        std::unique_ptr<TAppFaqRepository> faq;
        if (OpenRepositories(store, faq)) FLastFaqResult = TAppFaqUpdater::ApplyDownload(*faq, ADownload);
    } catch (const std::exception& e) {
        FLastFaqResult.Error = QsErrorText(e);
    }
    if (!FLastFaqResult.Error.isEmpty())
        LogWarning(TAppFaqUpdater::Summary(FLastFaqResult));
    else if (FLastFaqResult.Applied.Changed())
        LogInfo(TAppFaqUpdater::Summary(FLastFaqResult));
    if (OnChecked) OnChecked();
}

// The count is refreshed first because a negative page depends on it: with 2 unread answers the
// own questions open, with none the catalogue does.
void TAppQuestionsNotifier::ShowWindow(int APage)
{
    if (!FStarted) return;
    RefreshUnread();
    const int page = APage < 0 ? (FUnread > 0 ? 1 : 0) : APage;
    // The flag is shared with the callback, so it stays valid however long the window keeps the
    // callback.
    auto sent = std::make_shared<bool>(false);
    QPointer<TAppQuestionsNotifier> self(this);
    if (const TWindowOpener& open = WindowOpener())
        open(FSettings, page, 0,
             [self] {
                 if (self) self->RefreshUnread();
             },
             [sent] { *sent = true; });
    // The window runs its own event loop, during which the notifier may be destroyed; no member
    // may be touched before this test.
    if (!self) return;
    // Also picks up answers marked read while the window was being built, before its callback was
    // set.
    RefreshUnread();
    // After a send the server has news of its own making, so the usual waiting time is skipped.
    if (*sent) CheckInBackground(true);
}
