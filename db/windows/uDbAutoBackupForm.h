#pragma once
// The automatic backup in front of the user: a small window that runs one backup on a worker thread and
// closes itself after a clean success, and the entry points of the program shell (backup at close,
// reminder after start-up, the close option of the exit guard).

#include "db/backup/uDbAutoBackup.h"
#include "db/windows/uDbFormWork.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppExitGuard.h"

#include <atomic>
#include <memory>

class QProgressBar;
class QTimer;
class TProgramParameters;

enum class TAutoBackupStatusKind { abkInfo, abkSuccess, abkWarning, abkError };

class IDbAutoBackupToken {
public:
    virtual ~IDbAutoBackupToken() = default;
    virtual bool IsReleased() const = 0;
    virtual void Release() = 0;
};

class TDbAutoBackupToken : public IDbAutoBackupToken {
public:
    bool IsReleased() const override { return FReleased; }
    void Release() override { FReleased = true; }

private:
    std::atomic<bool> FReleased{false};
};

class TfrmDbAutoBackup : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbAutoBackup(QWidget* AOwner = nullptr);
    ~TfrmDbAutoBackup() override;

    static TDbAutoBackupResult Execute(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings);

    void Prepare(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings);
    void Start();
    void SetStatus(const QString& AText, TAutoBackupStatusKind AKind);
    void ApplyTheme() override;

    const TDbAutoBackupResult& Result() const { return FResult; }
    bool Busy() const { return FBusy; }
    bool Finished() const { return FFinished; }
    TAutoBackupStatusKind StatusKind() const { return FStatusKind; }
    QString InfoText() const;
    QTimer* CloseTimer() const { return tmrClose; }

    QLabel* lblInfo = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool RefuseCloseWhileBusy() override;

private:
    void Finish(const TDbAutoBackupResult& AResult);
    void UpdateInfo();

    TDbConnectionParams FParams;
    TDbAutoBackupSettings FSettings;
    TDbAutoBackupResult FResult;
    bool FBusy = false;
    bool FFinished = false;
    TAutoBackupStatusKind FStatusKind = TAutoBackupStatusKind::abkInfo;
    std::shared_ptr<IDbAutoBackupToken> FToken;
    QTimer* tmrClose = nullptr;
};

// The current connection and program parameters, when the program has them.
using TDbCloseBackupContextFunc = std::function<bool(TDbConnectionParams& AParams, TProgramParameters*& AParameters)>;
// Caption and action of the close option; True when the option is offered.
using TDbCloseOptionFunc = std::function<bool(QString& ACaption, std::function<bool()>& AAction)>;

class TDbAutoBackupUI {
public:
    // Shows the backup window; replaceable so tests need not wait for a real window.
    using TWindowFunc = std::function<TDbAutoBackupResult(const TDbConnectionParams&, const TDbAutoBackupSettings&)>;
    static TWindowFunc& WindowHook();

    static bool RunAtClose(const TDbConnectionParams& AParams, TProgramParameters* AParameters, bool AAllowed);
    static bool Remind(const TDbConnectionParams& AParams, TProgramParameters* AParameters);
    static TDbCloseOptionFunc CloseOption(TDbCloseBackupContextFunc AContext);
    // The same option in the form the exit guard takes.
    static TAppCloseOptionProvider CloseOptionProvider(TDbCloseBackupContextFunc AContext);
    static bool BackupBeforeClose(const TDbConnectionParams& AParams, TProgramParameters* AParameters);
    static bool LoadDueSettings(const TDbConnectionParams& AParams, TProgramParameters* AParameters,
                                TDbAutoBackupSettings& ASettings, bool& ADue);
    static void LogResult(const TDbAutoBackupResult& AResult, const QString& ACaption);

private:
    static TDbAutoBackupResult RunWindow(const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings);
};
