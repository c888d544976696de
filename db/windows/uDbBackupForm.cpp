/*
 * Lets the user back up a database or restore it from a copy, choosing between SQLite file copies,
 * ZIP copies and the server's own backups. Loading, refreshing, backup and restore check their
 * conditions on the main thread and hand a piece of work to RunInBackground. That runs the work on
 * a worker, then reads the list of copies and passes everything to FinishOperation, which updates
 * the fields and controls. The form keeps the ZIP mode, the list and the current operation, and
 * the worker gets copies. For the shell, ExecuteForProgram adds the restart needed once
 * connections have been given up.
 */
#include "db/windows/uDbBackupForm.h"

#include "db/uSessionUser.h"

#include "db/backup/uDbFileBackup.h"
#include "db/backup/uDbZipBackup.h"
#include "db/uLogger.h"
#include "db/windows/uAppFolderPick.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

TFormStatusColour BackupStatusColour(TBackupStatusKind AKind)
{
    switch (AKind) {
    case TBackupStatusKind::bskSuccess: return TFormStatusColour::Success;
    case TBackupStatusKind::bskWarning: return TFormStatusColour::Warning;
    case TBackupStatusKind::bskError: return TFormStatusColour::Error;
    case TBackupStatusKind::bskInfo: break;
    }
    return TFormStatusColour::Normal;
}

// Shared by the refusal in StartRestore and the tooltip of the restore button, so both give the
// same reason.
const QString BackupRestoreAdminOnly = QStringLiteral(
    "Odtworzenie bazy zastępuje dane wszystkich firm - może je wykonać tylko administrator programu.");

// False has two meanings, and ARead tells them apart: the server could not be asked, or it runs on
// another computer. Use AInfo only when ARead is true.
bool BackupIsServerLocal(const TDbConnectionParams& AParams, TDbServerInfo& AInfo, bool& ARead)
{
    QString error;
    ARead = TDbMaintenance::ReadServerInfo(AParams, AInfo, error);
    return ARead && TDbMaintenance::IsThisComputer(AInfo.ComputerName);
}

} // namespace

// Units step by 1024, and a size exactly on a limit takes the larger unit. 2048 bytes give 2 KB,
// 1572864 bytes divide to 1.5 and are shown in MB, and 0 bytes stay in KB. KB has no decimals; MB
// and GB have one.
QString FormatBackupSize(qint64 ABytes)
{
    constexpr double kib = 1024.0;
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 gib = qint64(1) << 30;
    if (ABytes >= gib)
        return FormatFloat(QStringLiteral("0.0"), double(ABytes) / double(gib)) + QStringLiteral(" GB");
    if (ABytes < mib)
        return FormatFloat(QStringLiteral("0"), double(ABytes) / kib) + QStringLiteral(" KB");
    return FormatFloat(QStringLiteral("0.0"), double(ABytes) / double(mib)) + QStringLiteral(" MB");
}

TfrmDbBackup::TfrmDbBackup(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Kopia i odtworzenie bazy danych"))
{
    // Background callbacks share this token and can still read it when the form no longer exists.
    FToken = std::make_shared<TDbBackupToken>();
    if (auto* logo = findChild<QLabel*>(QStringLiteral("imgLogo")))
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 52));

    TLayoutGroup* backup = AddGroup(Body(), QStringLiteral("Kopia bazy"), TLayoutDirection::Horizontal);
    edBackupDir = new QLineEdit(this);
    TLayoutItem* dirItem = AddItem(backup, edBackupDir, QStringLiteral("Katalog kopii:"));
    AddPickButton(dirItem, edBackupDir, QStringLiteral("Katalog kopii"), QString());
    btnBackup = AddButton(backup, QStringLiteral("Utwórz kopię"), TAppIcon::aiSave, [this] { StartBackup(); });
    lblHint = AddLabel(Body(), QStringLiteral("Katalog na komputerze z SQL Server (serwer zapisuje plik kopii). Kopia jest sprawdzana po wykonaniu."), true);

    TLayoutGroup* restore = AddGroup(Body(), QStringLiteral("Odtworzenie bazy z kopii"));
    tvHistory = AddGrid(restore, 220);
    SetupPlainListGrid(tvHistory);
    tvHistory->SetEmptyText(QStringLiteral("Brak kopii tej bazy w historii serwera."));
    AddGridDateTimeColumn(tvHistory, QStringLiteral("Data kopii"), 140);
    colFile = AddGridColumn(tvHistory, QStringLiteral("Plik kopii (na serwerze)"), TGridValueType::String, 420);
    TGridColumn* size = AddGridColumn(tvHistory, QStringLiteral("Rozmiar"), TGridValueType::String, 90);
    size->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Focusing a row copies its path into the restore field, and the change of text then updates
    // the restore button. The range test covers the case of no focused row; it also protects the
    // time before edRestoreFile is created below, as FHistory is still empty then.
    tvHistory->OnFocusedRecordChanged = [this](TGridTableView*, int, int ARecord, bool) {
        if (ARecord >= 0 && ARecord < int(FHistory.size()))
            edRestoreFile->setText(FHistory[size_t(ARecord)].FileName);
    };
    edRestoreFile = new QLineEdit(this);
    TLayoutItem* fileItem = AddItem(restore, edRestoreFile, QStringLiteral("Plik kopii:"));
    AddPickButton(fileItem, edRestoreFile, QStringLiteral("Plik kopii do odtworzenia"),
                  QStringLiteral("Kopie bazy danych (*.bak; *.zip)|*.bak;*.zip|Wszystkie pliki (*.*)|*.*"));
    chkConfirmRestore = AddCheck(restore, QStringLiteral("Rozumiem, że bieżące dane zostaną zastąpione. Przed odtworzeniem program wykona nową kopię bieżącej bazy."));
    TLayoutGroup* buttons = AddPanel(restore, TLayoutDirection::Horizontal);
    btnRestore = AddButton(buttons, QStringLiteral("Odtwórz bazę"), TAppIcon::aiDownload, [this] { StartRestore(); });
    btnRefresh = AddButton(buttons, QStringLiteral("Odśwież listę"), TAppIcon::aiSearch, [this] { RefreshHistory(); });

    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(false);
    AddItem(Body(), pbProgress, QString());
    StatusLabel()->setWordWrap(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    // The restore button depends on both the tick and the path, so a change of either one
    // re-evaluates it.
    connect(chkConfirmRestore, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(edRestoreFile, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    resize(820, 600);
    setMinimumSize(700, 520);
    UpdateControls();
}

// Progress texts and results still queued find the token released and skip the destroyed form.
TfrmDbBackup::~TfrmDbBackup() { FToken->Release(); }

// The release callback and the restore right are set before LoadDatabase starts the first
// background read. The return value tells whether any restore succeeded while the window was open;
// a later failed operation does not reset it.
bool TfrmDbBackup::Execute(const TDbConnectionParams& AParams, TDbReleaseDatabaseFunc AReleaseDatabase, bool ARestoreAllowed)
{
    EnsureAppTheme();
    TfrmDbBackup form;
    form.SetReleaseDatabase(std::move(AReleaseDatabase));
    form.SetRestoreAllowed(ARestoreAllowed);
    form.LoadDatabase(AParams);
    form.exec();
    return form.Restored();
}

// True means the restart path was taken, after a restore or after connections were closed without
// one. False means the program can carry on as before.
bool TfrmDbBackup::ExecuteForProgram(const TDbConnectionParams& AParams, const QString& AUser, bool AUserIsAdmin,
                                     TDbReleaseDatabaseFunc AReleaseDatabase, std::function<void()> ARestart,
                                     TDbBackupExecuteFunc AExecute)
{
    // The flag lives on the heap because std::function copies its target: every copy of the
    // wrapper must set the same flag that is read after the window closes.
    auto released = std::make_shared<bool>(false);
    TDbReleaseDatabaseFunc wrapper = [AReleaseDatabase, released] {
        // With no release function the restore may go ahead, but the flag stays false because no
        // connection was closed.
        if (!AReleaseDatabase)
            return true;
        const bool ok = AReleaseDatabase();
        if (ok)
            *released = true;
        return ok;
    };
    bool restored;
    // AExecute takes the place of the window and is not given AUserIsAdmin; only the real window
    // receives it as the restore right.
    if (AExecute)
        restored = AExecute(AParams, wrapper);
    else
        restored = Execute(AParams, wrapper, AUserIsAdmin);
    if (restored) {
        LogInfo(Format(QStringLiteral("Użytkownik %s odtworzył bazę danych z kopii."), AUser));
        ShowInformation(QStringLiteral("Odtworzono bazę danych z kopii. Program uruchomi się ponownie i połączy się z odtworzoną bazą."),
                        QStringLiteral("Kopia bazy danych"));
    } else if (*released) {
        // The restore did not succeed, but the program has already given up its connections. It
        // therefore restarts here too, back to the current database.
        ShowInformation(QStringLiteral("Nie odtworzono bazy danych - połączenia z bazą zostały zamknięte. Program uruchomi się ponownie i połączy się z bieżącą bazą."),
                        QStringLiteral("Kopia bazy danych"));
    } else {
        return false;
    }
    if (ARestart)
        ARestart();
    return true;
}

// This right is only one half of the check: StartRestore also asks SessionIsAdmin when the button
// is pressed.
void TfrmDbBackup::SetRestoreAllowed(bool AAllowed)
{
    FRestoreAllowed = AAllowed;
    UpdateControls();
}

bool TfrmDbBackup::IsSqlite() const { return TDbFileBackup::IsSqliteProvider(FParams.Provider); }

bool TfrmDbBackup::IsUsable() const
{
    return (IsSqlite() || TDbMaintenance::IsSqlServerProvider(FParams.Provider)) && !FParams.Database.trimmed().isEmpty();
}

void TfrmDbBackup::LoadDatabase(const TDbConnectionParams& AParams)
{
    FParams = AParams;
    // The ZIP mode belongs to the previous database, so it is reset before the texts are set. The
    // mode of the new one is resolved on the worker during boLoad and arrives through
    // FinishOperation.
    FZip = TDbZipMode();
    UpdateZipTexts();
    // Copies of the previous database, the chosen file and the confirmation are all dropped, so
    // none of them can be used to restore over the new one.
    FHistory.clear();
    FillHistory();
    edRestoreFile->clear();
    chkConfirmRestore->setChecked(false);
    const QString shown = AParams.Database.isEmpty() ? QStringLiteral("(nie wybrano)") : AParams.Database;
    if (IsSqlite()) {
        SubtitleLabel()->setText(QStringLiteral("Baza ") + shown);
        lblHint->setText(QStringLiteral("Katalog na tym komputerze (puste pole - katalog Kopie obok pliku bazy). Kopia - spójny obraz bazy w pliku ZIP - jest sprawdzana po wykonaniu."));
        colFile->SetCaption(QStringLiteral("Plik kopii"));
        tvHistory->SetEmptyText(QStringLiteral("Brak kopii tej bazy w katalogu kopii."));
        // The default folder is proposed only for an empty field; a folder already entered stays.
        if (edBackupDir->text().trimmed().isEmpty() && !AParams.Database.trimmed().isEmpty())
            edBackupDir->setText(TDbFileBackup::DefaultSqliteBackupDirectory(AParams.Database));
    } else {
        SubtitleLabel()->setText(Format(QStringLiteral("Baza %s na serwerze %s"), shown,
                                        AParams.Server.isEmpty() ? QStringLiteral("(nie wybrano)") : AParams.Server));
    }
    // Both early returns start no worker, so they must call UpdateControls themselves to disable
    // what does not apply to the new connection.
    if (!IsSqlite() && !TDbMaintenance::IsSqlServerProvider(AParams.Provider)) {
        SetStatus(Format(QStringLiteral("Kopia i odtworzenie są dostępne tylko dla bazy SQL Server i SQLite (wybrano: %s)."), AParams.Provider),
                  TBackupStatusKind::bskError);
        UpdateControls();
        return;
    }
    if (AParams.Database.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Wybierz bazę danych w połączeniu, aby wykonać kopię lub odtworzenie."), TBackupStatusKind::bskError);
        UpdateControls();
        return;
    }
    // The work passed here only supplies the closing text. The reading is done by RunInBackground,
    // which fetches the list after any kind of work.
    RunInBackground(TBackupOperation::boLoad, QStringLiteral("Odczyt katalogu kopii i historii kopii..."), [](const TDbMaintenanceProgress&) {
        return TBackupWorkResult(TBackupStatusKind::bskInfo, QStringLiteral("Utwórz kopię albo wybierz kopię z listy, aby odtworzyć bazę."));
    });
}

// SQLite texts do not depend on the ZIP mode and are set in LoadDatabase, so they must not be
// overwritten here.
void TfrmDbBackup::UpdateZipTexts()
{
    if (IsSqlite())
        return;
    if (FZip.Active) {
        lblHint->setText(QStringLiteral("Katalog na tym komputerze z SQL Server albo na dysku sieciowym (puste pole - ")
                         + TDbFileBackup::BackupRootFolder() + QStringLiteral("). Kopia w pliku ZIP jest sprawdzana po wykonaniu."));
        colFile->SetCaption(QStringLiteral("Plik kopii"));
    } else {
        lblHint->setText(QStringLiteral("Katalog na komputerze z SQL Server (serwer zapisuje plik kopii); dysk sieciowy tego komputera - kopia ZIP zapisywana przez program, gdy SQL Server jest na tym komputerze. Kopia jest sprawdzana po wykonaniu."));
        colFile->SetCaption(QStringLiteral("Plik kopii (na serwerze)"));
    }
}

void TfrmDbBackup::FillHistory()
{
    // Grid row r shows FHistory[r]. The focus handler uses the same index to find the file, so the
    // two must be filled together.
    SetGridRowCount(tvHistory, int(FHistory.size()));
    for (int r = 0; r < int(FHistory.size()); ++r) {
        const TDbBackupInfo& info = FHistory[size_t(r)];
        // A finish time of 0 stands for no known time and leaves the cell empty instead of showing
        // a false date.
        SetGridValue(tvHistory, r, 0, info.FinishedAt == 0 ? QVariant() : QVariant(ToQDateTime(info.FinishedAt)));
        SetGridValue(tvHistory, r, 1, info.FileName);
        SetGridValue(tvHistory, r, 2, FormatBackupSize(info.SizeBytes));
    }
}

// Common path of every operation: the work, then the list of copies, then FinishOperation on the
// main thread. It does not test IsBusy itself; StartBackup, StartRestore and RefreshHistory do so
// before calling. FOperation is set ahead of UpdateControls, so the controls match the operation
// that is starting.
void TfrmDbBackup::RunInBackground(TBackupOperation AOperation, const QString& AText, TBackupWork AWork)
{
    FOperation = AOperation;
    UpdateControls();
    SetStatus(AText, TBackupStatusKind::bskInfo);
    // All that the worker needs is read from fields and widgets here, on the main thread, and
    // captured by value.
    const std::shared_ptr<IDbBackupToken> token = FToken;
    const TDbConnectionParams params = FParams;
    const bool sqlite = IsSqlite();
    const QString sqliteFolder = TDbFileBackup::SqliteBackupDirectory(edBackupDir->text().trimmed(), FParams.Database);
    const TDbZipMode zip = FZip;
    // A typed folder wins; an empty field falls back to the directory of the current ZIP mode.
    const QString zipFolder = edBackupDir->text().trimmed().isEmpty() ? FZip.Directory : edBackupDir->text().trimmed();
    StartWindowWorker([this, AOperation, AWork, token, params, sqlite, sqliteFolder, zip, zipFolder] {
        TBackupWorkResult result(TBackupStatusKind::bskInfo, QString());
        std::vector<TDbBackupInfo> list;
        bool listRead = false;
        QString reason;
        QString proposed;
        TDbZipMode mode = zip;
        QString folder = zipFolder;
        try {
            // The work runs before the list is read, so a copy just made can appear in it. If the
            // work throws, the reading is skipped and listRead stays false, which keeps the old
            // list on screen.
            result = AWork([this, token](const QString& AText) {
                QueueToMainThread([this, token, AText] {
                    if (!token->IsReleased())
                        SetStatus(AText, TBackupStatusKind::bskInfo);
                });
            });
            if (sqlite) {
                // This inner try keeps a failed list from turning a finished backup or restore
                // into an error; it only sets the reason for a warning.
                try {
                    list = TDbFileBackup::GetBackupHistory(sqliteFolder, params.Database);
                    listRead = true;
                } catch (const Exception& e) {
                    reason = QStringLiteral("Nie można odczytać listy kopii: ") + e.Message();
                }
            } else {
                // Only a load resolves the ZIP mode, and it then reads from the directory of that
                // mode. Backup and restore go on with the mode captured at their start.
                if (AOperation == TBackupOperation::boLoad) {
                    mode = ResolveZipMode(params);
                    folder = mode.Directory;
                }
                QString error;
                if (mode.Active) {
                    proposed = mode.Directory;
                    listRead = TDbZipBackup::GetBackupHistory(params, folder, list, error);
                } else {
                    // The default directory is only a proposal. If it cannot be found, both it and
                    // its error are cleared, so the error is not reported later as the reason for
                    // an unreadable list.
                    if (!TDbMaintenance::DefaultBackupDirectory(params, proposed, error))
                        proposed.clear();
                    error.clear();
                    // StartBackup can write ZIP copies to a network folder, so for such a folder
                    // the list comes from the ZIP side and not from the server's history.
                    if (TDbFileBackup::IsNetworkPath(folder))
                        listRead = TDbZipBackup::GetBackupHistory(params, folder, list, error);
                    else
                        listRead = TDbMaintenance::GetBackupHistory(params, list, error);
                }
                if (!listRead)
                    reason = error;
                // The warning about the mode replaces the neutral closing text of a load, but must
                // not hide an error.
                if (AOperation == TBackupOperation::boLoad && !mode.Warning.isEmpty() && result.first != TBackupStatusKind::bskError)
                    result = TBackupWorkResult(TBackupStatusKind::bskWarning, mode.Warning);
            }
            // The reason is appended to the text already there, so nothing is lost: a successful
            // backup with an unreadable list still names the new file, followed by the reason, but
            // as a warning. Coming after the mode warning, this keeps that text as well.
            if (!listRead && result.first != TBackupStatusKind::bskError)
                result = TBackupWorkResult(TBackupStatusKind::bskWarning, result.second + QLatin1Char(' ') + reason);
        } catch (const Exception& e) {
            result = TBackupWorkResult(TBackupStatusKind::bskError, e.Message());
        } catch (const std::exception& e) {
            result = TBackupWorkResult(TBackupStatusKind::bskError, QString::fromLocal8Bit(e.what()));
        }
        QueueToMainThread([this, token, AOperation, result, proposed, list, listRead, mode] {
            if (!token->IsReleased())
                FinishOperation(AOperation, result.first, result.second, proposed, list, listRead, mode);
        });
    });
}

void TfrmDbBackup::FinishOperation(TBackupOperation AOperation, TBackupStatusKind AKind, const QString& AMessage,
                                   const QString& AProposedFolder, const std::vector<TDbBackupInfo>& AList, bool AListRead,
                                   const TDbZipMode& AZip)
{
    // The operation ends before UpdateControls runs below, so the controls and the close button
    // become usable again.
    FOperation = TBackupOperation::boNone;
    // Only a load brings a newly resolved mode; for backup and restore AZip is just the copy they
    // started with.
    if (AOperation == TBackupOperation::boLoad && !IsSqlite()) {
        FZip = AZip;
        UpdateZipTexts();
    }
    if (!AProposedFolder.isEmpty() && edBackupDir->text().trimmed().isEmpty())
        edBackupDir->setText(AProposedFolder);
    // When the list could not be read, the previous one stays instead of being shown as empty.
    if (AListRead) {
        FHistory = AList;
        FillHistory();
    }
    if (AOperation == TBackupOperation::boRestore && AKind == TBackupStatusKind::bskSuccess) {
        // FRestored is what Execute returns, and nothing sets it back. Clearing the tick makes
        // another restore ask for a new confirmation.
        FRestored = true;
        chkConfirmRestore->setChecked(false);
    }
    SetStatus(AMessage, AKind);
    UpdateControls();
}

// True means the backup was started, not that it succeeded; the outcome arrives later in the
// status line.
bool TfrmDbBackup::StartBackup()
{
    if (IsBusy())
        return false;
    if (!IsUsable()) {
        SetStatus(QStringLiteral("Kopia jest dostępna tylko dla wybranej bazy SQL Server lub SQLite."), TBackupStatusKind::bskError);
        return false;
    }
    const bool sqlite = IsSqlite();
    const QString folder = edBackupDir->text().trimmed();
    if (folder.isEmpty()) {
        SetStatus(sqlite ? QStringLiteral("Podaj katalog kopii.") : QStringLiteral("Podaj katalog kopii na komputerze z SQL Server."),
                  TBackupStatusKind::bskError);
        return false;
    }
    // For SQL Server there are three routes. An active ZIP mode writes a ZIP file; a network
    // folder without that mode is decided on the worker; any other folder gets a file written by
    // the server itself. SQLite takes none of these.
    const bool zip = !sqlite && FZip.Active;
    const bool network = !sqlite && !zip && TDbFileBackup::IsNetworkPath(folder);
    const TDateTime now = Now();
    // The ZIP name is worked out in advance because the network route may switch to it on the
    // worker. Both names use the same reading of the clock, so they carry the same time.
    const QString zipName = TDbFileBackup::ZipBackupFileName(TDbFileBackup::NormalizeBackupDirectory(folder), FParams.Database, now, QString());
    QString fileName;
    if (sqlite)
        fileName = TDbFileBackup::ZipBackupFileName(folder, FParams.Database, now, QString());
    else if (zip)
        fileName = zipName;
    else
        fileName = TDbMaintenance::BackupFileName(folder, FParams.Database, now, QString());
    const TDbConnectionParams params = FParams;
    RunInBackground(TBackupOperation::boBackup, Format(QStringLiteral("Tworzenie kopii bazy %s..."), FParams.Database),
                    [params, sqlite, zip, network, folder, zipName, fileName](const TDbMaintenanceProgress&) {
        TDbServerInfo info;
        bool infoRead = false;
        bool local = false;
        QString target = fileName;
        // Asking the server where it runs is left to the worker, so the window does not wait for
        // it. Take a network folder: if the server is on this computer, target becomes zipName and
        // BackupToZip runs; if it is elsewhere or cannot be asked, target stays fileName and the
        // server writes it.
        if (network) {
            local = BackupIsServerLocal(params, info, infoRead);
            if (local)
                target = zipName;
        }
        QString error;
        bool ok;
        if (sqlite)
            ok = TDbFileBackup::BackupSqliteFile(params, target, error);
        else if (zip || (network && local))
            ok = TDbFileBackup::BackupToZip(params, target, error);
        else
            ok = TDbMaintenance::Backup(params, target, true, error);
        // Explains a failure in a network folder when the server is on another computer or could
        // not be identified; in the second case the computer name is passed empty. trimmed removes
        // the leading space when error was empty.
        if (!ok && network && !local)
            error = (error + QLatin1Char(' ') + NetworkFolderWarning(folder, infoRead ? info.ComputerName : QString())).trimmed();
        if (ok)
            return TBackupWorkResult(TBackupStatusKind::bskSuccess, Format(QStringLiteral("Utworzono i sprawdzono kopię: %s"), target));
        return TBackupWorkResult(TBackupStatusKind::bskError, error);
    });
    return true;
}

// True means the restore was started. The checks go from rights to input to confirmation, and the
// connections are released only when all of them have passed.
bool TfrmDbBackup::StartRestore()
{
    if (IsBusy())
        return false;
    // Asked of the user as stored now, before the program gives up its connections for the restore.
    if (!FRestoreAllowed || !SessionIsAdmin()) {
        SetStatus(BackupRestoreAdminOnly, TBackupStatusKind::bskError);
        return false;
    }
    const bool sqlite = IsSqlite();
    const QString file = edRestoreFile->text().trimmed();
    if (file.isEmpty()) {
        SetStatus(QStringLiteral("Wybierz kopię z listy albo wpisz ścieżkę pliku kopii") + (sqlite ? QStringLiteral(".") : QStringLiteral(" na serwerze.")),
                  TBackupStatusKind::bskError);
        return false;
    }
    if (!chkConfirmRestore->isChecked()) {
        SetStatus(QStringLiteral("Zaznacz potwierdzenie - odtworzenie zastąpi bieżące dane."), TBackupStatusKind::bskError);
        return false;
    }
    // This comes last because it can close the program's connections, after which
    // ExecuteForProgram restarts the program even if the restore fails. With no release function
    // set, the restore simply goes on.
    if (FReleaseDatabase && !FReleaseDatabase()) {
        SetStatus(QStringLiteral("Odtworzenie anulowane - program nie zamknął połączeń z bazą."), TBackupStatusKind::bskWarning);
        return false;
    }
    // The file itself can select the ZIP route even when ZIP mode is off: "kopia.ZIP" matches,
    // since case is ignored, while "kopia.bak" does not.
    const bool zip = !sqlite && (FZip.Active || QFileInfo(file).suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0);
    // Folder for the copy made before the restore. It is the typed folder, except when a ZIP file
    // is restored with ZIP mode off: then an empty string is passed, because the typed folder was
    // meant for backups written by the server.
    const QString safety = (!zip || FZip.Active) ? edBackupDir->text().trimmed() : QString();
    // Either path being on the network is enough to need the check, because the restore uses both
    // the chosen file and the folder of the new copy.
    const bool network = !sqlite && !zip && (TDbFileBackup::IsNetworkPath(file) || TDbFileBackup::IsNetworkPath(safety));
    const TDbConnectionParams params = FParams;
    RunInBackground(TBackupOperation::boRestore, QStringLiteral("Odtwarzanie bazy - najpierw kopia bezpieczeństwa bieżącej bazy..."),
                    [params, sqlite, zip, network, file, safety](const TDbMaintenanceProgress& AProgress) {
        // local stays false when no network path is involved, so such a restore goes to the
        // server. With a network path and the server on this computer, RestoreFromZip is used
        // instead.
        bool local = false;
        if (network) {
            TDbServerInfo info;
            bool read = false;
            local = BackupIsServerLocal(params, info, read);
        }
        TDbRestoreResult r;
        if (sqlite)
            r = TDbFileBackup::RestoreSqliteFile(params, file, safety, AProgress);
        else if (zip || local)
            r = TDbFileBackup::RestoreFromZip(params, file, safety, AProgress);
        else
            r = TDbMaintenance::Restore(params, file, safety, AProgress);
        return TBackupWorkResult(r.Success ? TBackupStatusKind::bskSuccess : TBackupStatusKind::bskError, r.Message);
    });
    return true;
}

// Runs as boLoad, so it also resolves the ZIP mode again and may change the hint and the column
// caption.
void TfrmDbBackup::RefreshHistory()
{
    if (IsBusy() || !IsUsable())
        return;
    RunInBackground(TBackupOperation::boLoad, QStringLiteral("Odczyt historii kopii..."), [](const TDbMaintenanceProgress&) {
        return TBackupWorkResult(TBackupStatusKind::bskInfo, QStringLiteral("Odczytano historię kopii."));
    });
}

// Called after every change that matters here: operation, connection, restore right, tick or path.
// The button state is only a convenience; StartRestore repeats the checks and adds SessionIsAdmin.
void TfrmDbBackup::UpdateControls()
{
    const bool usable = IsUsable();
    const bool idle = !IsBusy();
    for (QWidget* w : std::initializer_list<QWidget*>{edBackupDir, btnBackup, btnRefresh, tvHistory, edRestoreFile, chkConfirmRestore})
        SetControlEnabled(w, usable && idle);
    btnRestore->setEnabled(usable && idle && FRestoreAllowed && chkConfirmRestore->isChecked() && !edRestoreFile->text().trimmed().isEmpty());
    btnRestore->setToolTip(FRestoreAllowed ? QString() : BackupRestoreAdminOnly);
    // Closing depends only on being idle, so the window can still be left when the connection is
    // not usable.
    btnClose->setEnabled(idle);
    pbProgress->setVisible(!idle);
}

void TfrmDbBackup::SetStatus(const QString& AText, TBackupStatusKind AKind)
{
    // Kept for ApplyTheme, which shows the current text again in the colour of the same kind.
    FStatusKind = AKind;
    ShowFormStatus(this, AText, BackupStatusColour(AKind));
}

void TfrmDbBackup::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // Before the constructor has created btnClose there is no finished form to repaint, so only
    // the base part is themed.
    if (btnClose)
        SetStatus(StatusText(), FStatusKind);
}

// True keeps the window open. The warning replaces the progress text until the worker reports
// again or finishes.
bool TfrmDbBackup::RefuseCloseWhileBusy()
{
    if (!IsBusy())
        return false;
    SetStatus(QStringLiteral("Trwa operacja na bazie danych - poczekaj na jej zakończenie."), TBackupStatusKind::bskWarning);
    return true;
}
