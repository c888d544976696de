#pragma once
// "Nie pamiętam hasła": the login, a code sent to the user's e-mail address, then the code and the new
// password. The code group is usable only for the login the current code was sent to.

#include "ui/uAppCodeForm.h"
#include "users/windows/uPasswordReset.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTimer;

class TfrmPasswordReset : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPasswordReset(QWidget* AOwner, TPasswordReset* AReset, const QString& ALogin);
    ~TfrmPasswordReset() override;

    static bool Execute(TPasswordReset* AReset, QString& ALogin);
    static std::function<void(TfrmPasswordReset*)>& BeforeShowHook();

    void SendCode();
    void SavePassword();

    QLineEdit* LoginEdit() const { return FLoginEdit; }
    QPushButton* SendButton() const { return FSendButton; }
    TLayoutGroup* CodeGroup() const { return FCodeGroup; }
    QLineEdit* CodeEdit() const { return FCodeEdit; }
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }
    QLineEdit* ConfirmEdit() const { return FConfirmEdit; }
    QPushButton* SaveButton() const { return FSaveButton; }
    bool Done() const { return FDone; }
    // Refreshes the enabled state once a second, so an expired code or the end of the resend wait shows
    // without a click.
    QTimer* RefreshTimer() const { return FRefreshTimer; }

    QWidget* InitialFocus() override;

private:
    bool CodeUsable() const;
    void UpdateCodeGroup();
    void FocusField(TPasswordResetField AField);

    TPasswordReset* FReset;
    QLineEdit* FLoginEdit = nullptr;
    QPushButton* FSendButton = nullptr;
    TLayoutGroup* FCodeGroup = nullptr;
    QLineEdit* FCodeEdit = nullptr;
    QLineEdit* FPasswordEdit = nullptr;
    QLineEdit* FConfirmEdit = nullptr;
    QPushButton* FSaveButton = nullptr;
    QString FSentLogin;
    bool FDone = false;
    QTimer* FRefreshTimer = nullptr;
};
