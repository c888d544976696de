/*
 * Runs one database backup in a modal window and decides for the program shell when that window
 * appears. Showing the window starts a worker; the worker queues status texts and one final result
 * to the main thread, where Finish turns the result into text, colour and, after a clean success,
 * a timed close. The shell functions load the settings and the due flag first, then go through
 * RunWindow, log the result and answer the shell with a yes or no. The busy and finished flags
 * order the window's life, and a shared token tells late callbacks that the window is gone.
 */
#include "db/windows/uDbAutoBackupForm.h"

#include "db/uLogger.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// abkInfo leaves the switch by break and gets the Normal colour. With no default label, a compiler
// can point out a newly added kind that has no colour yet.
TFormStatusColour AutoBackupStatusColour(TAutoBackupStatusKind AKind)
{
    switch (AKind) {
    case TAutoBackupStatusKind::abkSuccess: return TFormStatusColour::Success;
    case TAutoBackupStatusKind::abkWarning: return TFormStatusColour::Warning;
    case TAutoBackupStatusKind::abkError: return TFormStatusColour::Error;
    case TAutoBackupStatusKind::abkInfo: break;
    }
    return TFormStatusColour::Normal;
}

// The text starts with a space so callers can append it straight to a message: DeletedCount 2 adds
// " Usunięto najstarsze kopie automatyczne: 2.", while 0 adds nothing.
QString AutoBackupDeletedText(const TDbAutoBackupResult& AResult)
{
    return AResult.DeletedCount > 0 ? Format(QStringLiteral(" Usunięto najstarsze kopie automatyczne: %d."), AResult.DeletedCount) : QString();
}

} // namespace

TfrmDbAutoBackup::TfrmDbAutoBackup(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Kopia bazy danych"))
{
    // Callbacks hold their own reference to this token, so it can still be read after the window
    // has been destroyed.
    FToken = std::make_shared<TDbAutoBackupToken>();
    FSettings = DefaultAutoBackupSettings();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    if (auto* logo = findChild<QLabel*>(QStringLiteral("imgLogo")))
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 52));
    lblInfo = AddLabel(Body(), QString(), true);
    pbProgress = new QProgressBar(this);
    // A range of 0 to 0 makes Qt show a moving busy bar; the backup reports texts, not a
    // percentage.
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(false);
    AddItem(Body(), pbProgress, QString());
    pbProgress->setVisible(false);
    StatusLabel()->setWordWrap(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiOk, nullptr, QDialog::Accepted);
    btnClose->setDefault(true);
    tmrClose = new QTimer(this);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, [this] {
        tmrClose->stop();
        done(QDialog::Accepted);
    });
    resize(520, 250);
    SetStatus(QString(), TAutoBackupStatusKind::abkInfo);
    UpdateInfo();
}

// Queued callbacks test the token before they touch a member, so one that runs after this point
// does nothing.
TfrmDbAutoBackup::~TfrmDbAutoBackup() { FToken->Release(); }

// exec blocks until the window closes, and the result is copied out before the local form is
// destroyed.
TDbAutoBackupResult TfrmDbAutoBackup::Execute(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings)
{
    EnsureAppTheme();
    TfrmDbAutoBackup form;
    form.Prepare(AParams, ASettings);
    form.exec();
    return form.Result();
}

// Call this before the window is shown: showEvent starts the backup with whatever FParams and
// FSettings hold at that moment.
void TfrmDbAutoBackup::Prepare(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings)
{
    FParams = AParams;
    FSettings = ASettings;
    SubtitleLabel()->setText(AParams.Server.trimmed().isEmpty()
                                 ? QStringLiteral("Baza ") + AParams.Database
                                 : Format(QStringLiteral("Baza %s na serwerze %s"), AParams.Database, AParams.Server));
}

QString TfrmDbAutoBackup::InfoText() const { return lblInfo->text(); }

// Text, progress bar and button are derived from FBusy, FFinished and FResult, so set those before
// calling. FBusy is tested first and wins over an earlier result.
void TfrmDbAutoBackup::UpdateInfo()
{
    if (FBusy)
        lblInfo->setText(QStringLiteral("Trwa kopia bazy danych. Nie wyłączaj komputera - po zakończeniu okno zamknie się samo."));
    else if (FFinished && FResult.Success)
        // Where the copy went, in the window itself: it closes by itself soon after.
        lblInfo->setText(FResult.FileName.isEmpty() ? QStringLiteral("Kopia bazy danych zakończona.")
                                                    : QStringLiteral("Kopia bazy danych zakończona - zapisano ją w pliku %1")
                                                          .arg(QDir::toNativeSeparators(FResult.FileName)));
    else if (FFinished)
        lblInfo->setText(QStringLiteral("Nie wykonano kopii bazy danych. Sprawdź komunikat poniżej i ustawienia kopii w parametrach programu."));
    else
        lblInfo->setText(QStringLiteral("Kopia bazy danych."));
    pbProgress->setVisible(FBusy);
    btnClose->setEnabled(!FBusy);
    // The only control: once it can be used, Enter and Space close the window.
    if (!FBusy && isVisible() && !focusWidget())
        btnClose->setFocus();
}

// Hiding and showing the window again neither starts a second run beside an active one nor repeats
// a finished one. A direct call of Start can repeat a finished backup, since it tests only FBusy.
void TfrmDbAutoBackup::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    if (!FBusy && !FFinished)
        Start();
}

void TfrmDbAutoBackup::Start()
{
    if (FBusy)
        return;
    FBusy = true;
    FFinished = false;
    FResult = TDbAutoBackupResult();
    UpdateInfo();
    SetStatus(QStringLiteral("Rozpoczęto kopię bazy danych..."), TAutoBackupStatusKind::abkInfo);
    // These copies are taken on the main thread, so the worker does not read the form's fields
    // while it runs.
    const TDbConnectionParams params = FParams;
    const TDbAutoBackupSettings settings = FSettings;
    const std::shared_ptr<IDbAutoBackupToken> token = FToken;
    StartWindowWorker([this, params, settings, token] {
        TDbAutoBackupResult result;
        try {
            // Widgets belong to the main thread, so progress texts are queued there. The token is
            // tested inside the queued call, because the window may be destroyed between queueing
            // and running.
            result = TDbAutoBackup::Run(params, settings, [this, token](const QString& AText) {
                QueueToMainThread([this, token, AText] {
                    if (!token->IsReleased())
                        SetStatus(AText, TAutoBackupStatusKind::abkInfo);
                });
            });
        } catch (const Exception& e) {
            // An exception becomes an ordinary result that carries its message, so Finish still
            // runs and clears FBusy. Otherwise the window would go on refusing to close.
            result = TDbAutoBackupResult();
            result.Message = e.Message();
        } catch (const std::exception& e) {
            result = TDbAutoBackupResult();
            result.Message = QString::fromLocal8Bit(e.what());
        }
        QueueToMainThread([this, token, result] {
            if (!token->IsReleased())
                Finish(result);
        });
    });
}

// Runs on the main thread. The flags and FResult must be set before UpdateInfo, which reads them
// to choose the text and to enable the button.
void TfrmDbAutoBackup::Finish(const TDbAutoBackupResult& AResult)
{
    FBusy = false;
    FFinished = true;
    FResult = AResult;
    UpdateInfo();
    if (!AResult.Success) {
        SetStatus(AResult.Message, TAutoBackupStatusKind::abkError);
    } else if (!AResult.Warning.isEmpty()) {
        // A copy made with a warning leaves the timer alone, so the window stays until the user
        // has read the warning and closed it.
        SetStatus(AResult.Message + QLatin1Char(' ') + AResult.Warning, TAutoBackupStatusKind::abkWarning);
    } else {
        SetStatus(AResult.Message + AutoBackupDeletedText(AResult), TAutoBackupStatusKind::abkSuccess);
        // The timer ends exec after 1.5 seconds. A window that is hidden or not modal is left as
        // it is.
        if (isVisible() && isModal())
            tmrClose->start(1500);
    }
}

void TfrmDbAutoBackup::SetStatus(const QString& AText, TAutoBackupStatusKind AKind)
{
    // The kind is remembered so that ApplyTheme can show the same text again in the colours of the
    // new theme.
    FStatusKind = AKind;
    ShowFormStatus(this, AText, AutoBackupStatusColour(AKind));
}

void TfrmDbAutoBackup::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // btnClose is null until the constructor has created it; a theme call before that leaves the
    // status line alone.
    if (btnClose)
        SetStatus(StatusText(), FStatusKind);
}

// True means the window must stay open. The reason appears in the status line until the next
// progress text or the final result replaces it.
bool TfrmDbAutoBackup::RefuseCloseWhileBusy()
{
    if (!FBusy)
        return false;
    SetStatus(QStringLiteral("Trwa kopia bazy danych - poczekaj na jej zakończenie."), TAutoBackupStatusKind::abkWarning);
    return true;
}

// --- Entry points of the program shell ---------------------------------------------------------------

TDbAutoBackupUI::TWindowFunc& TDbAutoBackupUI::WindowHook()
{
    // One hook serves the whole program and is created on first use. It is returned by reference,
    // so callers assign to it; assigning an empty function brings the real window back.
    static TWindowFunc hook;
    return hook;
}

TDbAutoBackupResult TDbAutoBackupUI::RunWindow(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings)
{
    if (WindowHook())
        return WindowHook()(AParams, ASettings);
    return TfrmDbAutoBackup::Execute(AParams, ASettings);
}

// The return value and ADue answer different questions. False means there are no usable settings:
// the provider is not accepted, the parameters are missing or reading them failed. True with ADue
// false means the settings were read, but backups are turned off or none is due yet.
bool TDbAutoBackupUI::LoadDueSettings(const TDbConnectionParams& AParams, TProgramParameters* AParameters,
                                      TDbAutoBackupSettings& ASettings, bool& ADue)
{
    // The outputs get a disabled state first, so the early returns leave the caller with defined
    // values.
    ASettings = TDbAutoBackupSettings();
    ASettings.Enabled = false;
    ASettings.Frequency = TDbBackupFrequency::bfEveryClose;
    ASettings.KeepCount = 0;
    ASettings.ReminderDays = 0;
    ADue = false;
    if (!IsBackupProvider(AParams.Provider) || !AParameters)
        return false;
    try {
        ASettings = LoadAutoBackupSettings(*AParameters);
    } catch (const Exception& e) {
        LogError(QStringLiteral("Automatyczna kopia bazy danych: nie można odczytać ustawień: ") + e.Message());
        return false;
    }
    if (!ASettings.Enabled)
        return true;
    TDateTime last = 0;
    QString error;
    // An unreadable last backup time does not stop the check: last goes back to 0 and IsDue
    // decides from that. Remind gives up at the same failure.
    if (!LastBackupTime(AParams, ASettings.Directory, last, error)) {
        LogWarning(QStringLiteral("Automatyczna kopia bazy danych: ") + error);
        last = 0;
    }
    ADue = ASettings.IsDue(last, Now());
    return true;
}

// ACaption appears only in the failure entry. A success logs its own message, and a warning
// follows as a separate entry.
void TDbAutoBackupUI::LogResult(const TDbAutoBackupResult& AResult, const QString& ACaption)
{
    if (!AResult.Success) {
        LogError(ACaption + QStringLiteral(" nieudana: ") + AResult.Message);
        return;
    }
    LogInfo(AResult.Message + AutoBackupDeletedText(AResult));
    if (!AResult.Warning.isEmpty())
        LogWarning(AResult.Warning);
}

// True only when a backup was due, ran and succeeded. Not allowed, nothing due and a failed backup
// all return false; the log tells the failure apart.
bool TDbAutoBackupUI::RunAtClose(const TDbConnectionParams& AParams, TProgramParameters* AParameters, bool AAllowed)
{
    if (!AAllowed)
        return false;
    TDbAutoBackupSettings settings;
    bool due = false;
    if (!LoadDueSettings(AParams, AParameters, settings, due) || !due)
        return false;
    const TDbAutoBackupResult result = RunWindow(AParams, settings);
    LogResult(result, QStringLiteral("Automatyczna kopia bazy danych"));
    return result.Success;
}

// True means the program may close: either the copy succeeded or the user agreed to close without
// one. The due flag is ignored here, because the user asked for this backup.
bool TDbAutoBackupUI::BackupBeforeClose(const TDbConnectionParams& AParams, TProgramParameters* AParameters)
{
    TDbAutoBackupSettings settings;
    bool due = false;
    // Unreadable settings do not cancel the user's request; the backup then runs with the
    // defaults.
    if (!LoadDueSettings(AParams, AParameters, settings, due))
        settings = DefaultAutoBackupSettings();
    const TDbAutoBackupResult result = RunWindow(AParams, settings);
    LogResult(result, QStringLiteral("Kopia bazy danych przy zamykaniu programu"));
    if (result.Success)
        return true;
    TAppDialogOptions options = AppDialogOptions(TAppDialogKind::dkConfirmation,
                                                 result.Message + QStringLiteral("\n\nZamknąć program bez kopii bazy?"),
                                                 QStringLiteral("Kopia bazy danych"));
    options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
    // No is the default after a failed backup, so closing without a copy takes a deliberate
    // choice.
    options.DefaultButton = TAppDialogButton::dbNo;
    options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Zamknij bez kopii");
    return ShowAppDialog(options) == mrYes;
}

// AContext is called each time the returned function runs, not here, so the option follows the
// connection of that moment.
TDbCloseOptionFunc TDbAutoBackupUI::CloseOption(TDbCloseBackupContextFunc AContext)
{
    return [AContext](QString& ACaption, std::function<bool()>& AAction) {
        ACaption = QStringLiteral("Utwórz kopię bazy i zamknij");
        AAction = nullptr;
        TDbConnectionParams params;
        TProgramParameters* parameters = nullptr;
        if (!AContext || !AContext(params, parameters))
            return false;
        TDbAutoBackupSettings settings;
        bool due = false;
        // A due backup is the case RunAtClose covers. The extra option is offered only when the
        // settings were read and nothing is due, which includes automatic backups being turned
        // off.
        if (!LoadDueSettings(params, parameters, settings, due) || due)
            return false;
        // The connection is captured by value but the program parameters only by pointer, so that
        // object must outlive the action.
        AAction = [params, parameters] { return BackupBeforeClose(params, parameters); };
        return true;
    };
}

// Translates the flag and output arguments of CloseOption into an optional: false becomes nullopt,
// so a half-filled caption is not passed on.
TAppCloseOptionProvider TDbAutoBackupUI::CloseOptionProvider(TDbCloseBackupContextFunc AContext)
{
    TDbCloseOptionFunc option = CloseOption(std::move(AContext));
    return [option]() -> std::optional<TAppCloseOption> {
        TAppCloseOption result;
        if (!option(result.Caption, result.Action))
            return std::nullopt;
        return result;
    };
}

// True means the question was shown, whatever the user answered and however the backup ended.
// False means nobody was asked.
bool TDbAutoBackupUI::Remind(const TDbConnectionParams& AParams, TProgramParameters* AParameters)
{
    if (!IsBackupProvider(AParams.Provider) || !AParameters)
        return false;
    TDbAutoBackupSettings settings;
    try {
        settings = LoadAutoBackupSettings(*AParameters);
    } catch (const Exception& e) {
        LogError(QStringLiteral("Przypomnienie o kopii bazy danych: nie można odczytać ustawień: ") + e.Message());
        return false;
    }
    TDateTime last = 0;
    QString error;
    // Without a known last backup time the reminder could be wrong, so it is skipped and only
    // logged.
    if (!LastBackupTime(AParams, settings.Directory, last, error)) {
        LogWarning(QStringLiteral("Przypomnienie o kopii bazy danych: ") + error);
        return false;
    }
    // One reading of the clock serves both the due test and the text, so the two cannot disagree.
    const TDateTime now = Now();
    if (!settings.IsReminderDue(last, now))
        return false;
    TAppDialogOptions options = AppDialogOptions(TAppDialogKind::dkWarning,
        LastBackupText(last, now) + QStringLiteral("\n\nRegularna kopia chroni dane przed utratą (awaria dysku, błąd, wirus). Czy wykonać kopię teraz?"),
        QStringLiteral("Kopia bazy danych"));
    options.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
    options.DefaultButton = TAppDialogButton::dbYes;
    options.Captions[static_cast<int>(TAppDialogButton::dbYes)] = QStringLiteral("Wykonaj kopię teraz");
    options.Captions[static_cast<int>(TAppDialogButton::dbNo)] = QStringLiteral("Później");
    if (ShowAppDialog(options) == mrYes) {
        const TDbAutoBackupResult result = RunWindow(AParams, settings);
        LogResult(result, QStringLiteral("Automatyczna kopia bazy danych"));
    } else {
        LogInfo(QStringLiteral("Przypomnienie o kopii bazy danych - kopia odłożona."));
    }
    return true;
}
