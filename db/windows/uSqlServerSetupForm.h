#pragma once
// The window that installs SQL Server 2022 Express for the program, or takes an installed instance of
// that name, and hands a ready connection record to the connection window.

#include "db/setup/uSqlServerSetup.h"
#include "db/windows/uDbFormWork.h"
#include "ui/uAppCodeForm.h"

#include <QLineEdit>

#include <atomic>
#include <memory>

class QProgressBar;

enum class TSetupStatusKind { sskInfo, sskSuccess, sskWarning, sskError };

// Shared with the worker thread: cancelled by the user, released when the window is gone.
class ISqlServerSetupToken {
public:
    virtual ~ISqlServerSetupToken() = default;
    virtual bool IsCancelled() const = 0;
    virtual bool IsReleased() const = 0;
    virtual void Cancel() = 0;
    virtual void Release() = 0;
};

class TSqlServerSetupToken : public ISqlServerSetupToken {
public:
    bool IsCancelled() const override { return FCancelled || FReleased; }
    bool IsReleased() const override { return FReleased; }
    void Cancel() override { FCancelled = true; }
    void Release() override { FReleased = true; }

private:
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FReleased{false};
};

class TfrmSqlServerSetup : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmSqlServerSetup(QWidget* AOwner = nullptr);
    ~TfrmSqlServerSetup() override;

    // Shows the window modally; True with a connection record (without a name) when it closed with OK.
    static bool Execute(TDbConnectionParams& AParams, QString& AMessage);

    const TSqlServerSetupOptions& Options() const { return FOptions; }
    bool IsInstalled() const { return FInstalled; }
    bool IsInstalling() const { return FInstalling; }
    bool CanCancel() const { return FCanCancel; }
    const TDbConnectionParams& ConnectionParams() const { return FConnectionParams; }
    const QString& ResultMessage() const { return FResultMessage; }
    TSetupStatusKind StatusKind() const { return FStatusKind; }

    void SetInstanceName(const QString& AInstanceName);
    void RefreshState();
    bool ValidateInput();
    void Confirm();
    void StartInstall();
    void SetStatus(const QString& AText, TSetupStatusKind AKind);
    void ApplyTheme() override;

    QLineEdit* edInstance;
    QLineEdit* edServerName;
    QLabel* lblState;
    QLineEdit* edAccount;
    QLineEdit* edPassword;
    QLineEdit* edPasswordRepeat;
    QCheckBox* cbShowPassword;
    QLabel* lblPasswordHint;
    QLineEdit* edSetupFile;
    QPushButton* btnBrowseSetup;
    QLabel* lblSourceHint;
    QCheckBox* cbFirewall;
    QProgressBar* pbProgress;
    QPushButton* btnInstall;
    QPushButton* btnClose;

protected:
    bool RefuseCloseWhileBusy() override;
    void reject() override;
    QWidget* InitialFocus() override { return edPassword; }

private:
    void btnCloseClick();
    void btnBrowseSetupClick();
    void UpdateSourceHint();
    void UpdateEnabledStates();
    void TestInstalledInstance();
    void FieldError(QWidget* AEdit, const QString& AMessage);
    void InstallProgress(const QString& AText, int APercent, bool ACanCancel);
    void InstallFinished(const TSqlServerSetupResult& AResult);

    TSqlServerSetupOptions FOptions;
    bool FInstalled = false;
    bool FInstalling = false;
    bool FCanCancel = false;
    std::shared_ptr<ISqlServerSetupToken> FToken;
    TDbConnectionParams FConnectionParams;
    QString FResultMessage;
    TSetupStatusKind FStatusKind = TSetupStatusKind::sskInfo;
    TLayoutGroup* FInstallerGroup;
    QWidget* FRepeatRow;
};

// The installation run by the worker; replaceable so tests can play an installer's progress.
using TSqlServerInstallFunc = std::function<TSqlServerSetupResult(const TSqlServerSetupOptions&, const TSqlServerSetupProgress&,
                                                                  const TSqlServerSetupCancelQuery&)>;
TSqlServerInstallFunc& SqlServerInstallHook();

// The file dialog of the browse button, replaceable by tests: the current name in, the chosen file out.
using TSetupFileDialogFunc = std::function<QString(const QString& ACurrent)>;
TSetupFileDialogFunc& SetupFileDialogHook();
