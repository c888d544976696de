#pragma once
// "Parametry programu": the look of the program for this user and computer (window size, theme, closing
// after idle time) and, for an administrator, the program-wide settings kept in the program parameters:
// the automatic database backup, the program's e-mail account and the pages the modules registered.

#include "db/uDbConnectionConfig.h"
#include "shell/uProgramSettingsPages.h"
#include "ui/uAppCodeForm.h"

#include <memory>
#include <vector>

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

struct TProgramSettingsOptions {
    TProgramParameters* Parameters = nullptr; // nullptr: only the page "Wygląd"
    TDbConnectionParams ConnectionParams;
    bool CanEditBackup = false;
    TVerbilSession* Session = nullptr; // the session's services, for the modules' pages

    bool ShowsBackupPage() const;
    bool ShowsMailPage() const;
    // The pages the modules registered.
    bool ShowsModulePages() const;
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
    QWidget* PageBackup() const { return FBackupPage; }
    QWidget* PageMail() const { return FMailPage; }
    void ShowPage(QWidget* APage);
    bool PageVisible(QWidget* APage) const;
    // A module's page by its caption, and its tab (nullptr when the window shows none of that caption).
    TProgramSettingsPage* ModulePage(const QString& ACaption) const;
    QWidget* ModulePageTab(const QString& ACaption) const;

    void btnBackupNowClick();
    void chkBackupEnabledPropertiesChange();

private:
    void BuildMailControls();
    void BuildModulePages();
    bool CheckModulePages();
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
    QString FMailStoredPassword;
    struct TModulePage {
        QString Caption;
        QWidget* Tab = nullptr;
        std::unique_ptr<TProgramSettingsPage> Page;
    };
    // Filled with the options at Initialize; the pages keep a reference to it.
    TProgramSettingsPageContext FPageContext;
    std::vector<TModulePage> FModulePages;
};
