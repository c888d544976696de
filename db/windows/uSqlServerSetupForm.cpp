/*
 * Drives the window that installs a local SQL Server instance or, when the instance already
 * exists, tests the sa password against it. Confirm validates the input into FOptions, then either
 * connects at once on the main thread or starts the installer on a worker. The worker reports
 * through calls queued to the main thread, which check a shared token first, because the window
 * may be gone before they run. On success the connection record and message are kept for Execute
 * to hand back.
 */
#include "db/windows/uSqlServerSetupForm.h"

#include "db/uDatabase.h"
#include "platform/rtl/Format.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

TFormStatusColour SetupStatusColour(TSetupStatusKind AKind)
{
    switch (AKind) {
    case TSetupStatusKind::sskSuccess: return TFormStatusColour::Success;
    case TSetupStatusKind::sskWarning: return TFormStatusColour::Warning;
    case TSetupStatusKind::sskError: return TFormStatusColour::Error;
    case TSetupStatusKind::sskInfo: break;
    }
    return TFormStatusColour::Normal;
}

void SetupSetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

} // namespace

// While the hook is empty, StartInstall uses InstallSqlServerExpress. The static is created on the
// first call, so setting it does not depend on initialisation order between units.
TSqlServerInstallFunc& SqlServerInstallHook()
{
    static TSqlServerInstallFunc hook;
    return hook;
}

TSetupFileDialogFunc& SetupFileDialogHook()
{
    static TSetupFileDialogFunc hook;
    return hook;
}

// FOptions is filled before the editors copy from it, and RefreshState comes last because it
// writes to labels, buttons and groups created along the way.
TfrmSqlServerSetup::TfrmSqlServerSetup(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Instalacja SQL Server 2022 Express"), QStringLiteral("Serwer bazy danych programu"))
{
    setWindowTitle(QStringLiteral("Instalacja SQL Server"));
    FToken = std::make_shared<TSqlServerSetupToken>();
    DefaultSetupOptions(FOptions);
    if (auto* logo = findChild<QLabel*>(QStringLiteral("imgLogo"))) {
        logo->setFixedSize(48, 48);
        logo->setPixmap(AppIconPixmap(TAppIcon::aiServer, 48));
    }

    TLayoutGroup* server = AddGroup(Body(), QStringLiteral("Serwer"));
    TLayoutGroup* names = AddPanel(server, TLayoutDirection::Horizontal);
    edInstance = AddText(names, QStringLiteral("Instancja:"), 0, 260);
    edServerName = AddText(names, QStringLiteral("Nazwa serwera:"), 0, 260);
    for (QLineEdit* e : {edInstance, edServerName}) {
        e->setReadOnly(true);
        // Click focus keeps these read-only fields out of the Tab order while their text can still
        // be selected and copied with the mouse.
        e->setFocusPolicy(Qt::ClickFocus);
    }
    lblState = new QLabel(QStringLiteral("nie zainstalowano"), this);
    AddItem(server, lblState, QStringLiteral("Stan:"));

    TLayoutGroup* admins = AddGroup(Body(), QStringLiteral("Administratorzy serwera"));
    edAccount = AddText(admins, QStringLiteral("Konto Windows:"));
    edAccount->setReadOnly(true);
    edAccount->setFocusPolicy(Qt::ClickFocus);
    edPassword = AddText(admins, QStringLiteral("Hasło konta sa:"), 0, 260);
    edPassword->setEchoMode(QLineEdit::Password);
    edPasswordRepeat = AddText(admins, QStringLiteral("Powtórz hasło:"), 0, 260);
    edPasswordRepeat->setEchoMode(QLineEdit::Password);
    FRepeatRow = edPasswordRepeat;
    cbShowPassword = AddCheck(admins, QStringLiteral("Pokaż hasło"));
    lblPasswordHint = AddLabel(admins, QStringLiteral("Co najmniej 8 znaków z 3 grup: wielkie litery, małe litery, cyfry, znaki specjalne."), true);

    FInstallerGroup = AddGroup(Body(), QStringLiteral("Instalator"));
    TLayoutGroup* fileRow = AddPanel(FInstallerGroup, TLayoutDirection::Horizontal);
    edSetupFile = AddText(fileRow, QStringLiteral("Plik instalacyjny:"));
    btnBrowseSetup = AddButton(fileRow, QString(), TAppIcon::aiFolder, [this] { btnBrowseSetupClick(); }, 32);
    btnBrowseSetup->setToolTip(Format(QStringLiteral("Wskaż plik %s"), QString::fromLatin1(SqlServerSetupPackageName)));
    lblSourceHint = AddLabel(FInstallerGroup, QString(), true);
    cbFirewall = AddCheck(FInstallerGroup, QStringLiteral("Zezwól na połączenia z innych komputerów (zapora Windows)"));

    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 100);
    AddItem(Body(), pbProgress, QString());
    pbProgress->setVisible(false);

    StatusLabel()->setWordWrap(true);
    btnInstall = AddFooterButton(QStringLiteral("Instaluj"), TAppIcon::aiServer, [this] { Confirm(); });
    btnInstall->setDefault(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, [this] { btnCloseClick(); });

    edAccount->setText(FOptions.SysAdminAccount);
    edSetupFile->setText(FOptions.SetupFile);
    cbFirewall->setChecked(FOptions.OpenFirewall);
    connect(edSetupFile, &QLineEdit::textChanged, this, [this] { UpdateSourceHint(); });
    connect(cbShowPassword, &QCheckBox::toggled, this, [this](bool AShow) {
        edPassword->setEchoMode(AShow ? QLineEdit::Normal : QLineEdit::Password);
        edPasswordRepeat->setEchoMode(AShow ? QLineEdit::Normal : QLineEdit::Password);
    });
    resize(680, 560);
    setMinimumSize(600, 520);
    RefreshState();
}

// Marks the shared token so that calls still waiting in the main queue skip this window. The
// worker holds its own reference, so the token can outlive the form.
TfrmSqlServerSetup::~TfrmSqlServerSetup() { FToken->Release(); }

// Both outputs are written even after a cancel, so the caller must go by the result.
bool TfrmSqlServerSetup::Execute(TDbConnectionParams& AParams, QString& AMessage)
{
    EnsureAppTheme();
    TfrmSqlServerSetup form(nullptr);
    const bool ok = form.exec() == QDialog::Accepted;
    AParams = form.ConnectionParams();
    AParams.Name.clear();
    AMessage = form.ResultMessage();
    return ok;
}

void TfrmSqlServerSetup::SetInstanceName(const QString& AInstanceName)
{
    FOptions.InstanceName = AInstanceName;
    RefreshState();
}

// Checks again whether the instance exists and switches the window between its two modes; an
// existing one needs just the sa password. Leaves the status line alone, so InstallFinished can
// call it before setting its message.
void TfrmSqlServerSetup::RefreshState()
{
    FInstalled = IsSqlInstanceInstalled(FOptions.InstanceName);
    edInstance->setText(FOptions.InstanceName);
    edServerName->setText(LocalServerName(FOptions.InstanceName));
    SubtitleLabel()->setText(Format(QStringLiteral("Serwer bazy danych programu - instancja %s na tym komputerze"), FOptions.InstanceName));
    if (FInstalled) {
        lblState->setText(QStringLiteral("zainstalowana - podaj hasło konta sa, aby jej użyć"));
        SetupSetLabelColour(lblState, SuccessTextColor());
        btnInstall->setText(QStringLiteral("Użyj instancji"));
    } else {
        lblState->setText(QStringLiteral("nie zainstalowano"));
        SetupSetLabelColour(lblState, NormalTextColor());
        btnInstall->setText(QStringLiteral("Instaluj"));
    }
    SetControlVisible(edPasswordRepeat, !FInstalled);
    cbShowPassword->setVisible(true);
    SetControlVisible(lblPasswordHint, !FInstalled);
    FInstallerGroup->setVisible(!FInstalled);
    UpdateSourceHint();
    UpdateEnabledStates();
}

void TfrmSqlServerSetup::UpdateSourceHint()
{
    const QString file = edSetupFile->text().trimmed();
    if (file.isEmpty())
        lblSourceHint->setText(QStringLiteral("Brak pliku - instalator zostanie pobrany z serwera Microsoft (ok. 250 MB)."));
    else if (QFileInfo(file).isFile())
        lblSourceHint->setText(QStringLiteral("Instalacja z pliku lokalnego - bez pobierania."));
    else
        lblSourceHint->setText(QStringLiteral("Nie znaleziono wskazanego pliku."));
}

void TfrmSqlServerSetup::UpdateEnabledStates()
{
    const bool idle = !FInstalling;
    for (QWidget* w : std::initializer_list<QWidget*>{edPassword, edPasswordRepeat, cbShowPassword, edSetupFile, btnBrowseSetup, cbFirewall, btnInstall})
        SetControlEnabled(w, idle);
    // During an installation this button cancels, so it is disabled when FInstalling is true and
    // FCanCancel is false.
    btnClose->setEnabled(!FInstalling || FCanCancel);
    btnClose->setText(FInstalling ? QStringLiteral("Przerwij") : QStringLiteral("Zamknij"));
    pbProgress->setVisible(FInstalling);
}

void TfrmSqlServerSetup::FieldError(QWidget* AEdit, const QString& AMessage)
{
    if (AEdit && isVisible())
        FocusControl(AEdit);
    SetStatus(AMessage, TSetupStatusKind::sskError);
}

// Stops at the first failure and shows it. FOptions receives the entered values after the last
// check of the chosen path, so a refused attempt leaves the earlier ones in place.
bool TfrmSqlServerSetup::ValidateInput()
{
    QString message;
    if (!CheckInstanceName(FOptions.InstanceName, message)) {
        FieldError(nullptr, message);
        return false;
    }
    const QString password = edPassword->text();
    if (password.isEmpty()) {
        FieldError(edPassword, QStringLiteral("Podaj hasło konta sa."));
        return false;
    }
    // An existing instance already has its password, so neither the strength rules nor the repeat
    // apply; the server itself decides in TestInstalledInstance.
    if (FInstalled) {
        FOptions.SaPassword = password;
        return true;
    }
    if (!CheckSaPassword(password, message)) {
        FieldError(edPassword, message);
        return false;
    }
    if (edPasswordRepeat->text() != password) {
        FieldError(edPasswordRepeat, QStringLiteral("Powtórzone hasło różni się od hasła sa."));
        return false;
    }
    const QString file = edSetupFile->text().trimmed();
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        FieldError(edSetupFile, Format(QStringLiteral("Nie znaleziono pliku %s."), file));
        return false;
    }
    if (!CheckSqlServerOs(message)) {
        FieldError(nullptr, message);
        return false;
    }
    FOptions.SetupFile = file;
    FOptions.OpenFirewall = cbFirewall->isChecked();
    FOptions.SaPassword = password;
    return true;
}

void TfrmSqlServerSetup::Confirm()
{
    if (FInstalling || !ValidateInput())
        return;
    if (FInstalled)
        TestInstalledInstance();
    else
        StartInstall();
}

// Connects on the main thread, so the window does not respond until Connect returns. This is a
// trial connection, closed at once; the parameters are what is kept.
void TfrmSqlServerSetup::TestInstalledInstance()
{
    TDbConnectionParams params = SetupConnectionParams(FOptions, QString());
    SetStatus(Format(QStringLiteral("Łączenie z serwerem %s..."), params.Server), TSetupStatusKind::sskInfo);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TdmDatabase module;
    const bool connected = module.Connect(params);
    // Read before Disconnect, so that closing cannot replace the reason of the failure.
    const QString error = module.LastError();
    module.Disconnect();
    QApplication::restoreOverrideCursor();
    if (connected) {
        FConnectionParams = params;
        FResultMessage = Format(QStringLiteral("Połączenie z instancją %s (%s) działa - wybierz lub utwórz bazę danych."),
                                FOptions.InstanceName, params.Server);
        SetStatus(FResultMessage, TSetupStatusKind::sskSuccess);
        accept();
    } else {
        FieldError(edPassword, QStringLiteral("Nie można połączyć się z serwerem jako sa: ") + error);
    }
}

void TfrmSqlServerSetup::StartInstall()
{
    FInstalling = true;
    FCanCancel = true;
    // winId belongs to the main thread and may create the native window, so the handle is taken
    // here, before the options are copied for the worker.
    FOptions.ParentWindow = static_cast<quint64>(winId());
    UpdateEnabledStates();
    pbProgress->setRange(0, 0);
    SetStatus(QStringLiteral("Przygotowanie instalacji..."), TSetupStatusKind::sskInfo);
    // The worker gets copies of the options, token and installer, so later changes to the form or
    // the hook do not reach it. The captured this is used only inside queued calls, after the
    // token check.
    const TSqlServerSetupOptions options = FOptions;
    const std::shared_ptr<ISqlServerSetupToken> token = FToken;
    const TSqlServerInstallFunc install = SqlServerInstallHook() ? SqlServerInstallHook() : TSqlServerInstallFunc(InstallSqlServerExpress);
    StartWindowWorker([this, options, token, install] {
        TSqlServerSetupResult result;
        try {
            result = install(options,
                [this, token](const QString& AText, int APercent, bool ACanCancel) {
                    QueueToMainThread([this, token, AText, APercent, ACanCancel] {
                        // The destructor and this check both run on the main thread, so the form
                        // cannot disappear between the check and the call.
                        if (!token->IsReleased())
                            InstallProgress(AText, APercent, ACanCancel);
                    });
                },
                [token] { return token->IsCancelled(); });
        } catch (const std::exception& e) {
            // Starts from a fresh result, so nothing half filled is reported. The program's own
            // Exception supplies its text directly; other exceptions give 8-bit text that is
            // converted from the local encoding.
            result = TSqlServerSetupResult();
            const auto* own = dynamic_cast<const Exception*>(&e);
            result.Message = QStringLiteral("Instalacja SQL Server nie powiodła się: ")
                             + (own ? own->Message() : QString::fromLocal8Bit(e.what()));
        }
        QueueToMainThread([this, token, result] {
            if (!token->IsReleased())
                InstallFinished(result);
        });
    });
}

// A negative percentage means unknown progress and shows a busy bar (range 0 to 0); others are
// capped, so 130 is shown as 100. A report that comes once FInstalling is false is dropped.
void TfrmSqlServerSetup::InstallProgress(const QString& AText, int APercent, bool ACanCancel)
{
    if (!FInstalling)
        return;
    FCanCancel = ACanCancel;
    if (APercent < 0) {
        pbProgress->setRange(0, 0);
    } else {
        pbProgress->setRange(0, 100);
        pbProgress->setValue(std::min(APercent, 100));
    }
    // After a cancel request the message about stopping stays, though the bar and FCanCancel still
    // follow the worker.
    if (!FToken->IsCancelled())
        SetStatus(AText, TSetupStatusKind::sskInfo);
    UpdateEnabledStates();
}

// Clears the busy flags before RefreshState, which enables the controls again by them. A failure
// leaves the window open with its message; a success closes it if visible, otherwise the results
// just stay stored.
void TfrmSqlServerSetup::InstallFinished(const TSqlServerSetupResult& AResult)
{
    FInstalling = false;
    FCanCancel = false;
    pbProgress->setRange(0, 100);
    FResultMessage = AResult.Message;
    RefreshState();
    if (!AResult.Success) {
        SetStatus(AResult.Message, TSetupStatusKind::sskError);
        return;
    }
    FConnectionParams = SetupConnectionParams(FOptions, QString());
    // If the firewall was to be opened but was not configured, a new installation ends with a
    // warning; with AlreadyInstalled true the same case is a success, unless a reboot is required.
    const bool warn = AResult.RebootRequired || (FOptions.OpenFirewall && !AResult.FirewallConfigured && !AResult.AlreadyInstalled);
    SetStatus(AResult.Message, warn ? TSetupStatusKind::sskWarning : TSetupStatusKind::sskSuccess);
    if (isVisible())
        accept();
}

// ShowFormStatus calls the base form's overload that takes a bool, not this one, so there is no
// recursion. The kind is remembered for ApplyTheme.
void TfrmSqlServerSetup::SetStatus(const QString& AText, TSetupStatusKind AKind)
{
    FStatusKind = AKind;
    ShowFormStatus(this, AText, SetupStatusColour(AKind));
}

void TfrmSqlServerSetup::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The constructor creates btnInstall after lblState, so this test covers both. The colours sit
    // in the labels' palettes and must be set again for the new theme.
    if (btnInstall) {
        SetStatus(StatusText(), FStatusKind);
        SetupSetLabelColour(lblState, FInstalled ? SuccessTextColor() : NormalTextColor());
    }
}

// Cancelling just records the request; the window stays until InstallFinished arrives. It calls
// done and not reject, because reject comes back here and would recurse without end.
void TfrmSqlServerSetup::btnCloseClick()
{
    if (!FInstalling) {
        done(QDialog::Rejected);
        return;
    }
    if (FCanCancel) {
        FToken->Cancel();
        SetStatus(QStringLiteral("Przerywanie pobierania..."), TSetupStatusKind::sskWarning);
    }
}

// Sends Esc through the same rules as the button, so it cannot close the dialog during an
// installation.
void TfrmSqlServerSetup::reject()
{
    btnCloseClick();
}

// True refuses the close; the attempt also counts as a cancel request while cancelling is
// possible.
bool TfrmSqlServerSetup::RefuseCloseWhileBusy()
{
    if (!FInstalling)
        return false;
    if (FCanCancel) {
        FToken->Cancel();
        SetStatus(QStringLiteral("Przerywanie pobierania..."), TSetupStatusKind::sskWarning);
    } else {
        SetStatus(QStringLiteral("Trwa instalacja SQL Server - poczekaj na jej zakończenie."), TSetupStatusKind::sskWarning);
    }
    return true;
}

void TfrmSqlServerSetup::btnBrowseSetupClick()
{
    const QString current = edSetupFile->text().trimmed();
    QString chosen;
    if (SetupFileDialogHook()) {
        chosen = SetupFileDialogHook()(current);
    } else {
        chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Wskaż pakiet SQL Server 2022 Express"), current,
                                              Format(QStringLiteral("Pakiet SQL Server 2022 Express (%s);;Programy (*.exe)"),
                                                     QString::fromLatin1(SqlServerSetupPackageName)));
    }
    // An empty choice, as from a cancelled dialog, keeps the old path. setText fires textChanged
    // when the path differs, which refreshes the source hint.
    if (!chosen.isEmpty())
        edSetupFile->setText(chosen);
}
