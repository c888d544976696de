#pragma once
// "Parametry programu": the look of the program for this user and computer (window size, theme, closing
// after idle time) and, for an administrator, the program-wide settings kept in the program parameters:
// the automatic database backup, the program's e-mail account and the public registries (white-list data
// folder and its automatic download, the CEIDG token and the GUS REGON user key, both stored sealed).

#include "db/uDbConnectionConfig.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TLayoutGroup;
class TProgramParameters;
struct TDbAutoBackupSettings;
struct TMailSettings;
class TWhiteListService;

struct TProgramSettingsOptions {
    TProgramParameters* Parameters = nullptr; // nullptr: only the page "Wygląd"
    TDbConnectionParams ConnectionParams;
    bool CanEditBackup = false;
    TWhiteListService* WhiteList = nullptr; // the session's: a new data folder applies to it at once

    bool ShowsBackupPage() const;
    bool ShowsMailPage() const;
    bool ShowsRegistriesPage() const;
};

class TfrmProgramSettings : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmProgramSettings(QWidget* AOwner = nullptr);
    ~TfrmProgramSettings() override;

    static bool Execute(const TProgramSettingsOptions& AOptions);
    static bool Execute();

    void Initialize(const TProgramSettingsOptions& AOptions);
    bool Save();
    bool SendMailTest();
    void RefreshLastBackup();
    void SetStatus(const QString& AText, bool AIsError);

    // Controls, for the main window's tests and for the tests of this window.
    QComboBox* cbScale = nullptr;
    QLabel* lblScaleHint = nullptr;
    QCheckBox* chkBackupEnabled = nullptr;
    QComboBox* cbBackupFrequency = nullptr;
    QLineEdit* edBackupDirectory = nullptr;
    QCheckBox* chkBackupZip = nullptr;
    QSpinBox* seBackupKeepCount = nullptr;
    QSpinBox* seBackupReminderDays = nullptr;
    QLabel* lblBackupHint = nullptr;
    QLabel* lblBackupLast = nullptr;
    QPushButton* btnBackupNow = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QComboBox* FThemeCombo = nullptr;
    QSpinBox* FIdleSpin = nullptr;
    QLineEdit* FMailHost = nullptr;
    QSpinBox* FMailPort = nullptr;
    QCheckBox* FMailSsl = nullptr;
    QLineEdit* FMailUser = nullptr;
    QLineEdit* FMailPassword = nullptr;
    QLineEdit* FMailFrom = nullptr;
    QLineEdit* FMailFromName = nullptr;
    QPushButton* FMailTestButton = nullptr;
    QLabel* FMailHint = nullptr;
    QLineEdit* edWhiteListDirectory = nullptr;
    QPushButton* btnWhiteListTest = nullptr;
    QCheckBox* chkWhiteListAuto = nullptr;
    QLineEdit* edCeidgToken = nullptr;
    QCheckBox* chkCeidgTokenClear = nullptr;
    QLineEdit* edGusUserKey = nullptr;
    QCheckBox* chkGusUserKeyClear = nullptr;
    QLabel* lblRegistriesHint = nullptr;
    QWidget* PageBackup() const { return FBackupPage; }
    QWidget* PageMail() const { return FMailPage; }
    QWidget* PageRegistries() const { return FRegistriesPage; }
    void ShowPage(QWidget* APage);
    bool TestWhiteListFolder();
    bool PageVisible(QWidget* APage) const;

    void btnBackupNowClick();
    void chkBackupEnabledPropertiesChange();

private:
    void BuildMailControls();
    void BuildRegistriesControls();
    void LoadRegistries();
    bool CheckRegistriesFields();
    void SaveRegistries();
    void UpdateBackupStates();
    void ApplyThemeColours();
    TDbAutoBackupSettings BackupFields() const;
    TMailSettings MailFields() const;
    bool CheckBackupFields();
    bool BackupPageShown() const;

    TProgramSettingsOptions FOptions;
    bool FStatusIsError = false;
    TLayoutGroup* FPages = nullptr;
    QWidget* FBackupPage = nullptr;
    QWidget* FMailPage = nullptr;
    QWidget* FRegistriesPage = nullptr;
    QString FMailStoredPassword;
    QString FStoredWhiteListDirectory;
    bool FCeidgTokenStored = false;
    bool FGusUserKeyStored = false;
};
