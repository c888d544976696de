/*
 * Shows stored news messages in a modal window and watches for new ones from a ribbon button. The
 * window reads a filtered list from the repository, fills the grid and hands the selected id to
 * OpenMessage, which renders the page, marks the message read and refreshes the status line. The
 * notifier works from timers: it starts a background download when one is due, stores the outcome,
 * picks an unread important message and opens the window for it once no modal dialog is up. Both
 * sides pass a cancel token and a QPointer-guarded callback to the updater, so a late result does
 * not touch a destroyed object. Start has to run before the notifier checks or opens anything.
 */
#include "server/windows/uAppMessagesForm.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/GridView.h"
#include "server/uAppMessageText.h"
#include "server/windows/uAppHtmlView.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uAppTaskbarBadge.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"
#include "ui/uAppListFilters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString MsgWindowTitle = QStringLiteral("Wiadomości");
const QString MsgNoDatabase = QStringLiteral("Wiadomości wymagają połączenia z bazą danych programu (SQL Server albo SQLite).");
const QString MsgEmptyStoreHint = QStringLiteral(
    "Nie ma jeszcze żadnych wiadomości. Program pobiera poradniki i komunikaty z serwera QEV przy uruchomieniu i co "
    "kilka godzin; przycisk „Pobierz teraz” pobiera je od razu.");
// One hour. A tick only asks whether a check is due; the four-hour spacing below decides, so a
// tick too soon after the last check ends without a download.
constexpr int MsgCheckIntervalMs = 3600000;
constexpr int MsgImportantIntervalMs = 2000;
constexpr double MsgCheckSpacingDays = 1.0 / 6.0; // four hours

QString MsgErrorText(const std::exception& AError)
{
    return QString::fromUtf8(AError.what());
}

} // namespace

// The item as a large button at the end of a ribbon group; a bar outside a ribbon just gets the action.
void AppendRibbonItem(QToolBar* ABar, QAction* AItem)
{
    // The walk up the parents stops at the nearest ribbon, or runs out at the top and leaves null.
    TAppRibbon* ribbon = nullptr;
    for (QWidget* w = ABar->parentWidget(); w && !ribbon; w = w->parentWidget())
        ribbon = qobject_cast<TAppRibbon*>(w);
    if (!ribbon) {
        ABar->addAction(AItem);
        return;
    }
    QList<QAction*> main, secondary;
    // The present items are split by role and handed back together with the new one, which comes
    // last among the main items.
    for (QAction* a : TAppRibbonLayout::ItemsOf(ABar))
        (TAppRibbonLayout::RoleOf(ABar, a) == rirSecondary ? secondary : main) << a;
    main << AItem;
    TAppRibbonLayout(ribbon).SetItems(ABar, main, secondary);
}

// Throws when the settings give no connection; Execute turns that into an error box. LoadList has
// to stay last, because it reads the filter controls and writes to the grid, the page text, the
// buttons and the status line.
TfrmAppMessages::TfrmAppMessages(QWidget* AOwner, const TAppMessageSettings& ASettings, qint32 AFocusId)
    : TAppCodeForm(AOwner, MsgWindowTitle, QStringLiteral("Poradniki i komunikaty QEV Software")), FSettings(ASettings)
{
    TDbConnection* connection = FSettings.Database();
    if (!connection) throw EAppMessageError(MsgNoDatabase);
    FRepository = std::make_unique<TAppMessageRepository>(connection, FSettings.Product);
    FRepository->CreateSchema();
    FCancel = TAppMessageUpdater::NewCancel();
    resize(1120, 660);

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Horizontal);
    FSearch = AddText(filters, QStringLiteral("Szukaj:"), 200, 260);
    FSearch->installEventFilter(this);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data:"), drpAll);
    FUnreadOnly = AddCheck(filters, QStringLiteral("Tylko nieprzeczytane"));
    FSearchTimer = new QTimer(this);
    // A repeating timer, so its handler and the Enter key stop it themselves; left running, it
    // would reload the list every 400 ms.
    FSearchTimer->setSingleShot(false);
    FSearchTimer->setInterval(400);

    TLayoutGroup* content = AddPanel(Body(), TLayoutDirection::Horizontal);
    Body()->SetItemStretch(content, 1);
    FView = AddGrid(content, 200);
    FView->resize(600, 420);
    // Column 0 holds the message id that the focus handler, SetRowRead and LocateGridRow go by.
    // The order of the columns must match the numbers LoadList writes to, and column 5 is the one
    // SetRowRead changes.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Data"), 90);
    AddGridColumn(FView, QStringLiteral("Tytuł"), TGridValueType::String, 230);
    AddGridColumn(FView, QStringLiteral("Kategoria"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Priorytet"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 100);
    SetGridStretchColumn(FView, 2);
    FView->SetEmptyText(QStringLiteral("<Brak wiadomości>"));
    FHost = new QWidget(this);
    FHost->setObjectName(QStringLiteral("MessageHost"));
    FHost->resize(560, 420);
    auto* hostLayout = new QVBoxLayout(FHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    AddItem(content, FHost, QString(), TLayoutAlign::Client);
    content->SetItemStretch(FHost, 1);

    FDownloadButton = AddFooterButton(QStringLiteral("Pobierz teraz"), TAppIcon::aiDownload, [this] { StartDownload(); });
    // A download can be broken off; its deadline is the transport's.
    FStopButton = AddFooterButton(QStringLiteral("Przerwij"), TAppIcon::aiCancel, [this] { StopDownload(); });
    FUnreadButton = AddFooterButton(QStringLiteral("Oznacz jako nieprzeczytaną"), TAppIcon::aiMail, [this] { MarkUnread(); });
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { PrintMessage(); });
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, QDialog::Rejected);

    // Each change restarts the 400 ms wait, so a word typed quickly queries the store once, after
    // its last letter.
    connect(FSearch, &QLineEdit::textChanged, this, [this] {
        FSearchTimer->stop();
        FSearchTimer->start();
    });
    connect(FSearchTimer, &QTimer::timeout, this, [this] {
        FSearchTimer->stop();
        LoadList(0);
    });
    FDates->OnChange = [this] { LoadList(0); };
    connect(FUnreadOnly, &QCheckBox::toggled, this, [this] { LoadList(0); });
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int ARecord, bool) {
        // While LoadList fills the grid, a focus change must not open a message, since opening
        // also marks it read.
        if (FLoading) return;
        const qint32 id = ARecord >= 0 ? GetGridValue(FView, ARecord, 0).toInt() : 0;
        // Focusing the message that is already open does nothing, so one just marked as unread is
        // not turned back to read by it.
        if (id != 0 && id != FCurrent.Id) OpenMessage(id);
    };

    FHtml = TAppMessageText::PageHtml(QString(), QString(), QString());
    LoadList(AFocusId);
}

TfrmAppMessages::~TfrmAppMessages()
{
    // Cancels the token a running download may still hold. Its callback has only a QPointer to
    // this window, which is null once the window is gone.
    if (FCancel) FCancel->Cancel();
}

bool TfrmAppMessages::Execute(const TAppMessageSettings& ASettings, qint32 AFocusId, std::function<void()> AOnChanged)
{
    std::unique_ptr<TfrmAppMessages> form;
    try {
        form = std::make_unique<TfrmAppMessages>(QApplication::activeWindow(), ASettings, AFocusId);
    } catch (const std::exception& e) {
        const QString message = MsgErrorText(e);
        LogError(QStringLiteral("Nie otwarto wiadomości: ") + message);
        ShowError(message, MsgWindowTitle);
        return false;
    }
    // Attached after construction, so a message marked read by the constructor's own LoadList does
    // not reach this callback. The notifier makes up for it by recounting once the window has
    // closed.
    form->SetOnChanged(std::move(AOnChanged));
    form->exec();
    return true;
}

QWidget* TfrmAppMessages::InitialFocus()
{
    return FSearch;
}

void TfrmAppMessages::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    EnsureBrowser();
}

bool TfrmAppMessages::eventFilter(QObject* AObject, QEvent* AEvent)
{
    // Enter searches at once. Stopping the timer saves a second load 400 ms later, and returning
    // true keeps the key from travelling on to the dialog, where it could press a default button.
    if (AObject == FSearch && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FSearchTimer->stop();
            LoadList(0);
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AObject, AEvent);
}

// Read afresh from the controls for each load; a search text of blanks only is trimmed to an empty
// query.
TAppMessageFilter TfrmAppMessages::Filter() const
{
    TAppMessageFilter f;
    f.Query = FSearch->text().trimmed();
    const TAppDateRange range = FDates->Range();
    f.DateFrom = range.DateFrom;
    f.DateTo = range.DateTo;
    f.UnreadOnly = FUnreadOnly->isChecked();
    return f;
}

// Creates the HTML view on the first show, not in the constructor, and loads whatever FHtml holds
// by then. Before that ShowHtml does nothing, and OpenMessage merely leaves its page in FHtml.
// Later shows return at once.
void TfrmAppMessages::EnsureBrowser()
{
    if (FBrowser) return;
    FBrowser = new TAppHtmlView(FHost);
    FBrowser->setObjectName(QStringLiteral("MessageView"));
    FHost->layout()->addWidget(FBrowser);
    ShowHtml();
}

void TfrmAppMessages::ShowHtml()
{
    if (FBrowser && !FBrowser->SetHtml(FHtml))
        SetStatus(QStringLiteral("Nie zapisano strony wiadomości w folderze tymczasowym."), true);
}

// Reloads the list with the current filters, then opens one message: AFocusId, else the one open
// before, else the first in the list, else none. With message 7 open, LoadList(0) keeps 7 if the
// filter still lists it; otherwise the first row is opened and, if new, marked read.
void TfrmAppMessages::LoadList(qint32 AFocusId)
{
    qint32 focus = AFocusId != 0 ? AFocusId : FCurrent.Id;
    QString failure;
    try {
        FMessages = FRepository->List(Filter(), FSettings.UserId);
    } catch (const std::exception& e) {
        // A failed read counts as an empty list, so the window stays usable; the reason is kept
        // for the status line at the end.
        FMessages.clear();
        failure = QStringLiteral("Nie odczytano wiadomości: ") + MsgErrorText(e);
    }
    FLoading = true;
    qint32 selected = 0;
    try {
        FView->BeginUpdate();
        SetGridRowCount(FView, AppMessageCount(FMessages));
        for (int r = 0; r < AppMessageCount(FMessages); ++r) {
            const TAppMessage& m = FMessages[r];
            SetGridValue(FView, r, 0, m.Id);
            SetGridDate(FView, r, 1, DateOf(m.PublishedAt));
            SetGridValue(FView, r, 2, m.Title);
            SetGridValue(FView, r, 3, m.Category);
            SetGridValue(FView, r, 4, m.Important ? QStringLiteral("Ważna") : QString());
            SetGridValue(FView, r, 5, m.Read ? QStringLiteral("Przeczytana") : QStringLiteral("Nowa"));
        }
        FView->EndUpdate();
        if (focus != 0 && AppMessageIndexOf(FMessages, focus) >= 0)
            selected = focus;
        else if (!FMessages.empty())
            selected = FMessages.front().Id;
        if (selected != 0) LocateGridRow(FView, selected, 0);
    } catch (...) {
        // Cleared before the exception goes on, as a flag left set would make the grid ignore
        // later selections.
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Focus changes during the fill were ignored, so the chosen message is opened explicitly here,
    // even when it is the one already open: its stored text may have changed.
    OpenMessage(selected);
    // Set after the page's counts, which would otherwise replace it at once.
    if (!failure.isEmpty()) SetStatus(failure, true);
}

QString TfrmAppMessages::MetaLine(const TAppMessage& AMessage)
{
    const QString dot = QStringLiteral("  \u00B7  ");
    QString meta = DateToText(AMessage.PublishedAt) + dot + AMessage.Category;
    if (AMessage.Important) meta += dot + QStringLiteral("Ważna");
    return meta;
}

// Loads one message, renders it and marks it read for the current user. Zero, or an id the store
// does not find, gives a hint page instead, and FCurrent.Id stays 0, which disables the unread and
// print buttons.
void TfrmAppMessages::OpenMessage(qint32 AId)
{
    FCurrent = TAppMessage();
    TAppMessage found;
    bool isFound = false;
    qint32 stored = 0;
    QString failure;
    try {
        isFound = AId != 0 && FRepository->Find(AId, FSettings.UserId, found);
        // Count takes no filter, so a search that matches nothing is told apart from a store with
        // no messages: the first asks to choose from the list, the second explains how to
        // download.
        if (!isFound) stored = FRepository->Count();
    } catch (const std::exception& e) {
        // An unreadable store shows the empty page and says why, never ends the program.
        isFound = false;
        failure = QStringLiteral("Nie odczytano wiadomości: ") + MsgErrorText(e);
    }
    if (isFound) {
        FCurrent = found;
        FHtml = TAppMessageText::PageHtml(FCurrent.Title, MetaLine(FCurrent), FCurrent.Content);
        if (!FCurrent.Read) {
            // Saving the read mark may fail without spoiling the display: the page is shown
            // anyway, and FCurrent.Read stays false because it is set only after SetRead returns.
            try {
                FRepository->SetRead(FCurrent.Id, FSettings.UserId, true);
                FCurrent.Read = true;
                SetRowRead(FCurrent.Id, true);
                NotifyChanged();
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Nie zapisano przeczytania wiadomości: ") + MsgErrorText(e));
            }
        }
    } else {
        FHtml = TAppMessageText::PageHtml(QString(), QString(),
                                          stored > 0 ? QStringLiteral("Wybierz wiadomość z listy.") : MsgEmptyStoreHint);
    }
    ShowHtml();
    UpdateButtons();
    if (!failure.isEmpty()) SetStatus(failure, true);
}

// Changes the cached list and the grid cell without a reload, so a message just read stays in view
// even under the unread-only filter; the next LoadList applies the filter again. The grid row is
// found by its id, not by its position in FMessages.
void TfrmAppMessages::SetRowRead(qint32 AId, bool ARead)
{
    const int index = AppMessageIndexOf(FMessages, AId);
    if (index < 0) return;
    FMessages[index].Read = ARead;
    for (int r = 0; r < GridRowCount(FView); ++r)
        if (GetGridValue(FView, r, 0).toInt() == AId)
            SetGridValue(FView, r, 5, ARead ? QStringLiteral("Przeczytana") : QStringLiteral("Nowa"));
}

// The store is written first. If that fails, the row, FCurrent and the unread counters still say
// read, in step with what is stored.
void TfrmAppMessages::MarkUnread()
{
    if (FCurrent.Id == 0) return;
    try {
        FRepository->SetRead(FCurrent.Id, FSettings.UserId, false);
    } catch (const std::exception& e) {
        SetStatus(MsgErrorText(e), true);
        return;
    }
    FCurrent.Read = false;
    SetRowRead(FCurrent.Id, false);
    NotifyChanged();
    UpdateButtons();
}

// Lets whoever opened the window recount its unread messages; the callback is empty until
// SetOnChanged is called.
void TfrmAppMessages::NotifyChanged()
{
    if (FOnChanged) FOnChanged();
}

// Brings the buttons and the status line in step with FCurrent and FDownloading. Outside a
// download it overwrites the status line with the counts, so callers with a text of their own set
// it after this call.
void TfrmAppMessages::UpdateButtons()
{
    FUnreadButton->setEnabled(FCurrent.Id != 0 && FCurrent.Read);
    FPrintButton->setEnabled(FCurrent.Id != 0);
    FDownloadButton->setEnabled(!FDownloading);
    SetControlVisible(FStopButton, FDownloading);
    // Leaves before the counts, so the progress text set by StartDownload stays visible, also when
    // another message is opened meanwhile.
    if (FDownloading) return;
    try {
        // Zero stands for no check so far and is shown in words instead of as a date.
        const TDateTime last = FRepository->LastCheck();
        SetStatus(QStringLiteral("Wiadomości: %1, nieprzeczytane: %2. Ostatnie pobieranie z serwera QEV: %3.")
                      .arg(FRepository->Count())
                      .arg(FRepository->UnreadCount(FSettings.UserId))
                      .arg(last > 0 ? DateTimeToText(last) : QStringLiteral("jeszcze nie pobierano")));
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano wiadomości: ") + MsgErrorText(e), true);
    }
}

void TfrmAppMessages::StartDownload()
{
    if (FDownloading) return;
    // Set before UpdateButtons, which reads it to disable the download button and show the stop
    // button. It also turns away a second start, as the window keeps one token for one download.
    FDownloading = true;
    SetStatus(QStringLiteral("Pobieranie wiadomości z serwera QEV..."));
    UpdateButtons();
    QPointer<TfrmAppMessages> self(this);
    TAppMessageUpdater::StartDownload(FSettings.MessageServer(), FSettings.PublicKey, FRepository->Product(), FRepository->Revision(),
                                      FCancel, [self](const TAppMessageDownload& ADownload) {
                                          if (self) self->DownloadDone(ADownload);
                                      });
}

void TfrmAppMessages::StopDownload()
{
    if (!FDownloading) return;
    // The stopped download's completion is dropped with its token; the next one gets a fresh token.
    FCancel->Cancel();
    FCancel = TAppMessageUpdater::NewCancel();
    // Cleared before UpdateButtons, so the stop button goes away; the counts written there are
    // then replaced by the text below.
    FDownloading = false;
    UpdateButtons();
    SetStatus(QStringLiteral("Przerwano pobieranie wiadomości."));
}

// Stores the downloaded messages and reports the outcome. An error leaves the list as it was;
// success reloads it, keeping the open message if it is still listed, and lets the opener recount.
void TfrmAppMessages::DownloadDone(const TAppMessageDownload& ADownload)
{
    FDownloading = false;
    const TAppMessageUpdateResult result = TAppMessageUpdater::ApplyDownload(*FRepository, ADownload);
    if (!result.Error.isEmpty()) {
        LogWarning(result.Summary());
        UpdateButtons();
        SetStatus(QStringLiteral("Nie pobrano wiadomości: ") + result.Error, true);
        return;
    }
    if (result.Applied.Changed()) LogInfo(result.Summary());
    LoadList(0);
    NotifyChanged();
    // Comes last because LoadList ends by writing the counts to the status line. With 2 added, 1
    // updated and 0 removed the user reads "nowe 2, zmienione 1, wycofane 0".
    if (result.Applied.Changed())
        SetStatus(QStringLiteral("Pobrano wiadomości: nowe %1, zmienione %2, wycofane %3.")
                      .arg(result.Applied.Added)
                      .arg(result.Applied.Updated)
                      .arg(result.Applied.Removed));
    else
        SetStatus(QStringLiteral("Nie ma nowych wiadomości."));
}

void TfrmAppMessages::PrintMessage()
{
    // A view not created yet and a print request it turns down get the same answer: try again in a
    // moment.
    if (!FBrowser || !FBrowser->Print())
        SetStatus(QStringLiteral("Wiadomość jeszcze się wczytuje - spróbuj za chwilę."), true);
}

// The notifier.

TAppMessagesNotifier::TWindowOpener& TAppMessagesNotifier::WindowOpener()
{
    // One opener shared by all notifiers. It is returned by reference, so assigning to it changes
    // what later ShowWindow calls open.
    static TWindowOpener opener = &TfrmAppMessages::Execute;
    return opener;
}

// The bar becomes the parent and so frees the notifier. Button and check timer stay null until
// AttachButton makes them.
TAppRibbonNotifier::TAppRibbonNotifier(QToolBar* ABar, const QString& ABadgeSource, const QString& ACaption, const QString& ABadgeText)
    : QObject(ABar), FBadgeSource(ABadgeSource), FCaption(ACaption), FBadgeText(ABadgeText)
{
}

// Creates the button and the check timer but does not start the timer; the derived notifier does
// that once it has its settings. AOpen must hold a function, as both the click and the badge call
// it without a test.
void TAppRibbonNotifier::AttachButton(QToolBar* ABar, TAppIcon AIcon, const QString& AObjectName, const QString& AHint, int AIntervalMs,
                                      std::function<void()> AOpen, std::function<void()> ACheck)
{
    auto* button = new QAction(AppIcon(AIcon), ButtonCaption(), ABar);
    button->setObjectName(AObjectName);
    button->setToolTip(AHint);
    button->setStatusTip(AHint);
    AppendRibbonItem(ABar, button);
    FButton = button;
    FOpen = std::move(AOpen);
    connect(button, &QAction::triggered, this, [this] { FOpen(); });
    FCheckTimer = new QTimer(this);
    FCheckTimer->setInterval(AIntervalMs);
    connect(FCheckTimer, &QTimer::timeout, this, std::move(ACheck));
    // The badge keeps this action outside the object, so it gets a weak pointer. The click handler
    // can use this directly, because its connection ends with the notifier.
    QPointer<TAppRibbonNotifier> self(this);
    TAppTaskbarBadge::SetAction(FBadgeSource, [self] {
        if (self) self->FOpen();
    });
}

// Takes back what lives outside the object: the background download's token and the badge's action
// and count for this source. Otherwise the taskbar would go on showing a number for a notifier
// that is gone.
TAppRibbonNotifier::~TAppRibbonNotifier()
{
    if (FCancel) FCancel->Cancel();
    TAppTaskbarBadge::SetAction(FBadgeSource, nullptr);
    TAppTaskbarBadge::SetCount(FBadgeSource, 0, QString());
}

// With the caption "Wiadomości", 3 unread give "Wiadomości (3)" and 0 give the plain caption.
QString TAppRibbonNotifier::ButtonCaption() const
{
    return FUnread >= 1 ? QStringLiteral("%1 (%2)").arg(FCaption).arg(FUnread) : FCaption;
}

void TAppRibbonNotifier::UpdateButton()
{
    // The action belongs to the bar and may be freed before the notifier; the badge is updated in
    // either case.
    if (FButton) FButton->setText(ButtonCaption());
    TAppTaskbarBadge::SetCount(FBadgeSource, FUnread, FUnread > 0 ? FBadgeText.arg(FUnread) : QString());
}

TAppMessagesNotifier::TAppMessagesNotifier(QToolBar* ABar)
    : TAppRibbonNotifier(ABar, BadgeSource, QStringLiteral("Wiadomości"), QStringLiteral("Nieprzeczytane wiadomości od QEV: %1."))
{
}

// Throws on a null bar. The result stays idle until Start, with both timers stopped. The lambdas
// may hold n itself: the timer and click connections end with it, and the badge reaches it through
// a QPointer.
TAppMessagesNotifier* TAppMessagesNotifier::Attach(QToolBar* ABar)
{
    if (!ABar) throw EArgumentException(QStringLiteral("Wiadomości wymagają menedżera pasków i grupy wstążki."));
    auto* n = new TAppMessagesNotifier(ABar);
    n->AttachButton(ABar, TAppIcon::aiMail, QStringLiteral("MessagesButton"),
                    QStringLiteral("Poradniki i komunikaty QEV Software pobrane z serwera: przeglądanie i wyszukiwanie"), MsgCheckIntervalMs,
                    [n] { n->ShowWindow(0); }, [n] { n->CheckInBackground(false); });
    n->FCancel = TAppMessageUpdater::NewCancel();
    n->FImportantTimer = new QTimer(n);
    n->FImportantTimer->setInterval(MsgImportantIntervalMs);
    connect(n->FImportantTimer, &QTimer::timeout, n, [n] { n->ShowImportantIfIdle(); });
    return n;
}

// Asks the settings for the connection at each use and returns null when there is none, which
// callers take as nothing to do. FSchemaReady is set only after CreateSchema returns, so a failed
// attempt is repeated at the next call.
std::unique_ptr<TAppMessageRepository> TAppMessagesNotifier::OpenRepository()
{
    TDbConnection* connection = FSettings.Database();
    if (!connection) return nullptr;
    auto store = std::make_unique<TAppMessageRepository>(connection, FSettings.Product);
    if (!FSchemaReady) {
        store->CreateSchema();
        FSchemaReady = true;
    }
    return store;
}

void TAppMessagesNotifier::Start(const TAppMessageSettings& ASettings)
{
    // Start may be called again. A different user begins with an empty FShown, so important
    // messages already opened for the previous one can open for them too; the same user keeps the
    // list.
    if (FStarted && ASettings.UserId != FSettings.UserId) FShown.clear();
    FSettings = ASettings;
    FStarted = true;
    // New settings may lead to another database, so its schema has to be checked again.
    FSchemaReady = false;
    FCheckTimer->start();
    // An important message already in the store is picked before the server is asked, so it does
    // not wait for a download. A failure here is logged and the rest of the start goes on.
    try {
        if (auto store = OpenRepository()) PickImportant(*store);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Wiadomości z serwera QEV: ") + MsgErrorText(e));
    }
    RefreshUnread();
    CheckInBackground(false);
}

// A missing connection or a failed read counts as zero, which clears the number from button and
// badge instead of leaving an old one.
void TAppMessagesNotifier::RefreshUnread()
{
    FUnread = 0;
    try {
        if (auto store = OpenRepository()) FUnread = store->UnreadCount(FSettings.UserId);
    } catch (const std::exception& e) {
        FUnread = 0;
        LogWarning(QStringLiteral("Wiadomości z serwera QEV - liczba nieprzeczytanych: ") + MsgErrorText(e));
    }
    UpdateButton();
}

// Tells whether to ask the server now and hands out the stored revision for the request. Without a
// connection, or when the store cannot be read, the answer is false even with AForce.
bool TAppMessagesNotifier::DueCheck(bool AForce, qint64& ARevision)
{
    ARevision = 0;
    try {
        auto store = OpenRepository();
        if (!store) return false;
        // The later of the stored check and this notifier's last attempt counts. With a check
        // stored at 6:00 and an attempt at 8:00, the next one is due at 12:00, which is 14,400,000
        // ms after the attempt.
        const TDateTime last = std::max(store->LastCheck(), FLastAttempt);
        // Compared in whole milliseconds: four hours of day fractions do not add up exactly.
        const bool due = AForce || qRound64((Now() - last) * 86400000.0) >= qRound64(MsgCheckSpacingDays * 86400000.0);
        ARevision = store->Revision();
        return due;
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Wiadomości z serwera QEV: ") + MsgErrorText(e));
        return false;
    }
}

void TAppMessagesNotifier::CheckInBackground(bool AForce)
{
    if (!FStarted || FChecking) return;
    qint64 revision = 0;
    if (!DueCheck(AForce, revision)) return;
    // Noted before the download starts, so an attempt that fails also waits out the four hours
    // instead of being repeated at each hourly tick.
    FLastAttempt = Now();
    // Stays set until MessagesChecked, which keeps a timer tick or a forced check from starting a
    // second download beside this one.
    FChecking = true;
    QPointer<TAppMessagesNotifier> self(this);
    TAppMessageUpdater::StartDownload(FSettings.MessageServer(), FSettings.PublicKey, FSettings.Product, revision, FCancel,
                                      [self](const TAppMessageDownload& ADownload) {
                                          if (self) self->MessagesChecked(ADownload);
                                      });
}

// Ends a background check. An exception from the store lands in FLastResult.Error like an error
// reported by the updater, so both are logged the same way. The unread count and OnChecked follow
// after success and failure alike.
void TAppMessagesNotifier::MessagesChecked(const TAppMessageDownload& ADownload)
{
    FChecking = false;
    FLastResult = TAppMessageUpdateResult();
    try {
        if (auto store = OpenRepository()) {
            FLastResult = TAppMessageUpdater::ApplyDownload(*store, ADownload);
            if (FLastResult.Error.isEmpty()) PickImportant(*store);
        }
    } catch (const std::exception& e) {
        FLastResult.Error = MsgErrorText(e);
    }
    if (!FLastResult.Error.isEmpty())
        LogWarning(FLastResult.Summary());
    else if (FLastResult.Applied.Changed())
        LogInfo(FLastResult.Summary());
    RefreshUnread();
    if (OnChecked) OnChecked();
}

// Chooses the first unread important message not yet opened by this notifier. With 5 in FShown and
// 5, 8 and 9 unread, 8 becomes pending and 9 is left for a later pick. The timer runs only while
// something is pending.
void TAppMessagesNotifier::PickImportant(TAppMessageRepository& AStore)
{
    FPendingImportant = 0;
    for (const TAppMessage& m : AStore.UnreadImportant(FSettings.UserId))
        if (std::find(FShown.begin(), FShown.end(), m.Id) == FShown.end()) {
            FPendingImportant = m.Id;
            break;
        }
    if (FPendingImportant != 0)
        FImportantTimer->start();
    else
        FImportantTimer->stop();
}

bool TAppMessagesNotifier::ShowImportantIfIdle()
{
    if (FPendingImportant == 0) {
        FImportantTimer->stop();
        return false;
    }
    // The pending id and the running timer are kept, so the next tick, two seconds later, tries
    // again.
    if (QApplication::activeModalWidget()) return false;
    const qint32 id = FPendingImportant;
    // State is settled before the window opens, because ShowWindow normally blocks until it is
    // closed. A background check may finish meanwhile and pick the next message; clearing
    // afterwards would wipe out that pick, and an id missing from FShown could be picked twice.
    FPendingImportant = 0;
    FImportantTimer->stop();
    FShown.push_back(id);
    ShowWindow(id);
    return true;
}

void TAppMessagesNotifier::ShowWindow(qint32 AFocusId)
{
    if (!FStarted) return;
    // The window runs its own event loop, in which the bar and this notifier with it may be
    // destroyed. So both the callback and the recount after closing test the pointer first.
    QPointer<TAppMessagesNotifier> self(this);
    if (const TWindowOpener& open = WindowOpener())
        open(FSettings, AFocusId, [self] {
            if (self) self->RefreshUnread();
        });
    if (self) RefreshUnread();
}
