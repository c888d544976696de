#pragma once
// The SMTP account the program sends from: a company's mailbox, or the program's own account (company id
// 0) that sends the codes of a forgotten password. Loads and saves through the mail settings store and
// sends a test message before saving. A stored password is reused only for the server, port, user and
// encryption it was stored with: pointed elsewhere, the password must be typed again.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "users/uMailSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TNumberEdit;
class TProgramParameters;

class TfrmMailSettings : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmMailSettings(QWidget* AOwner, TProgramParameters* AParameters, const TCompany& ACompany, bool ACanEdit);

    // True when the settings were saved.
    static bool Execute(TProgramParameters* AParameters, const TCompany& ACompany, bool ACanEdit);
    static TCompany ProgramAccount();

    TMailSettings Settings() const;
    bool SendTest();
    bool Save();

    QLineEdit* HostEdit() const { return FHostEdit; }
    TNumberEdit* PortEdit() const { return FPortEdit; }
    QCheckBox* SslCheck() const { return FSslCheck; }
    QLineEdit* UserEdit() const { return FUserEdit; }
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }
    QLabel* PasswordInfo() const { return FPasswordInfo; }
    QLineEdit* FromEdit() const { return FFromEdit; }
    QLineEdit* FromNameEdit() const { return FFromNameEdit; }
    QCheckBox* CopyCheck() const { return FCopyCheck; }
    QPushButton* TestButton() const { return FTestButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* ProgramAccountButton() const { return FProgramAccountButton; }

    QWidget* InitialFocus() override;

private:
    bool IsProgramAccount() const { return FCompany.Id == 0; }
    QString AccountText() const;
    bool SameAccount(const TMailSettings& ASettings) const;
    // True (with the message) when the stored password would go to a changed account.
    bool PasswordToRetype(const TMailSettings& ASettings);

    TProgramParameters* FParameters;
    TCompany FCompany;
    bool FCanEdit;
    TMailSettings FStored;
    QLineEdit* FHostEdit = nullptr;
    TNumberEdit* FPortEdit = nullptr;
    QCheckBox* FSslCheck = nullptr;
    QLineEdit* FUserEdit = nullptr;
    QLineEdit* FPasswordEdit = nullptr;
    QLabel* FPasswordInfo = nullptr;
    QLineEdit* FFromEdit = nullptr;
    QLineEdit* FFromNameEdit = nullptr;
    QCheckBox* FCopyCheck = nullptr;
    QPushButton* FTestButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FProgramAccountButton = nullptr;
};
