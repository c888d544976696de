#pragma once
// Backup and restore of the database of one connection (SQL Server or SQLite): a verified backup into a
// chosen folder, the list of known backups, and a restore after a safety copy. The work runs on worker
// threads. A restore replaces the data of every company, so only an administrator may start one.

#include "db/backup/uDbAutoBackup.h"
#include "db/windows/uDbFormWork.h"
#include "ui/uAppCodeForm.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class QProgressBar;

enum class TBackupStatusKind { bskInfo, bskSuccess, bskWarning, bskError };
enum class TBackupOperation { boNone, boLoad, boBackup, boRestore };

class IDbBackupToken {
public:
    virtual ~IDbBackupToken() = default;
    virtual bool IsReleased() const = 0;
    virtual void Release() = 0;
};

class TDbBackupToken : public IDbBackupToken {
public:
    bool IsReleased() const override { return FReleased; }
    void Release() override { FReleased = true; }

private:
    std::atomic<bool> FReleased{false};
};

using TDbReleaseDatabaseFunc = std::function<bool()>;
// Shows the window for a connection with a release function; True when a restore took place.
using TDbBackupExecuteFunc = std::function<bool(const TDbConnectionParams&, TDbReleaseDatabaseFunc)>;
using TBackupWorkResult = std::pair<TBackupStatusKind, QString>;
using TBackupWork = std::function<TBackupWorkResult(const TDbMaintenanceProgress&)>;

// "1024 KB", "1,0 MB", "1,0 GB" in the program's number format.
QString FormatBackupSize(qint64 ABytes);

class TfrmDbBackup : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbBackup(QWidget* AOwner = nullptr);
    ~TfrmDbBackup() override;

    // ARestoreAllowed: the signed-in user is an administrator.
    static bool Execute(const TDbConnectionParams& AParams, TDbReleaseDatabaseFunc AReleaseDatabase, bool ARestoreAllowed);
    // The entry of the running program; True when the program must restart.
    static bool ExecuteForProgram(const TDbConnectionParams& AParams, const QString& AUser, bool AUserIsAdmin,
                                  TDbReleaseDatabaseFunc AReleaseDatabase, std::function<void()> ARestart,
                                  TDbBackupExecuteFunc AExecute);

    void LoadDatabase(const TDbConnectionParams& AParams);
    bool StartBackup();
    bool StartRestore();
    void RefreshHistory();
    void SetStatus(const QString& AText, TBackupStatusKind AKind);
    void ApplyTheme() override;

    const TDbConnectionParams& Params() const { return FParams; }
    void SetReleaseDatabase(TDbReleaseDatabaseFunc AFunc) { FReleaseDatabase = std::move(AFunc); }
    void SetRestoreAllowed(bool AAllowed);
    bool RestoreAllowed() const { return FRestoreAllowed; }
    const std::vector<TDbBackupInfo>& History() const { return FHistory; }
    const TDbZipMode& Zip() const { return FZip; }
    bool IsBusy() const { return FOperation != TBackupOperation::boNone; }
    bool Restored() const { return FRestored; }
    TBackupStatusKind StatusKind() const { return FStatusKind; }

    QLineEdit* edBackupDir = nullptr;
    QPushButton* btnBackup = nullptr;
    QLabel* lblHint = nullptr;
    TGridTableView* tvHistory = nullptr;
    QLineEdit* edRestoreFile = nullptr;
    QCheckBox* chkConfirmRestore = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnRefresh = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnClose = nullptr;
    TGridColumn* colFile = nullptr;

protected:
    bool RefuseCloseWhileBusy() override;

private:
    bool IsSqlite() const;
    bool IsUsable() const;
    void UpdateControls();
    void UpdateZipTexts();
    void FillHistory();
    void RunInBackground(TBackupOperation AOperation, const QString& AText, TBackupWork AWork);
    void FinishOperation(TBackupOperation AOperation, TBackupStatusKind AKind, const QString& AMessage,
                         const QString& AProposedFolder, const std::vector<TDbBackupInfo>& AList, bool AListRead,
                         const TDbZipMode& AZip);

    TDbConnectionParams FParams;
    std::vector<TDbBackupInfo> FHistory;
    TBackupOperation FOperation = TBackupOperation::boNone;
    bool FRestored = false;
    bool FRestoreAllowed = false;
    std::shared_ptr<IDbBackupToken> FToken;
    TBackupStatusKind FStatusKind = TBackupStatusKind::bskInfo;
    TDbReleaseDatabaseFunc FReleaseDatabase;
    TDbZipMode FZip;
};
