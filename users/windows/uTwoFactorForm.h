#pragma once
// Windows of the second sign-in factor: the code window (sign-in or confirmation of an action), the set-up
// window with the QR code of the key URI, the recovery codes and the user's own account window.

#include "ui/uAppCodeForm.h"
#include "users/uUserTwoFactor.h"
#include "users/uUsers.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDbConnection;

enum class TTwoFactorCodeMode { tcmLogin, tcmConfirm };
using enum TTwoFactorCodeMode;

inline const QString TwoFactorIssuer = QStringLiteral("QEV Software");
inline constexpr int TwoFactorQrPixels = 180;

// The QR code of a text as a black-on-white image of ASize pixels (quiet zone included).
QImage TwoFactorQrImage(const QString& AText, int ASize = TwoFactorQrPixels);

using TTwoFactorCopyText = std::function<void(const QString&)>;

class TfrmTwoFactorCode : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmTwoFactorCode(QWidget* AOwner, TUserTwoFactor* ATwoFactor, const TUser& AUser, TTwoFactorCodeMode AMode,
                      const QString& AAction = QString());

    static bool ExecuteLogin(TUserTwoFactor* ATwoFactor, const TUser& AUser, QString& AMessage);
    static bool ExecuteConfirm(TUserTwoFactor* ATwoFactor, const TUser& AUser, const QString& AAction, QString& AMessage);
    static std::function<void(TfrmTwoFactorCode*)>& BeforeShowHook();

    bool Confirm();
    QString RefusalMessage() const;

    QLineEdit* CodeEdit() const { return FCodeEdit; }
    QLabel* TrustLabel() const { return FTrustLabel; }
    QPushButton* OkButton() const { return FOkButton; }
    TTwoFactorCodeMode Mode() const { return FMode; }
    bool Verified() const { return FVerified; }
    bool Locked() const { return FLocked; }
    QWidget* InitialFocus() override;

private:
    TUserTwoFactor* FTwoFactor;
    TUser FUser;
    TTwoFactorCodeMode FMode;
    QLineEdit* FCodeEdit = nullptr;
    QLabel* FTrustLabel = nullptr;
    QPushButton* FOkButton = nullptr;
    bool FVerified = false;
    bool FLocked = false;
    QString FRefusal;
};

class TfrmTwoFactorSetup : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmTwoFactorSetup(QWidget* AOwner, TUserTwoFactor* ATwoFactor, const TUser& AUser, const QString& AAccount,
                       bool ARequired);

    static bool Execute(TUserTwoFactor* ATwoFactor, const TUser& AUser, const QString& AAccount, bool ARequired,
                        QStringList& ARecoveryCodes);
    static std::function<void(TfrmTwoFactorSetup*)>& BeforeShowHook();

    bool Confirm();
    void CopyKey();

    QLabel* BarCode() const { return FBarCode; }
    const QImage& BarCodeImage() const { return FBarCodeImage; }
    QLineEdit* KeyEdit() const { return FKeyEdit; }
    QLineEdit* CodeEdit() const { return FCodeEdit; }
    QPushButton* EnableButton() const { return FEnableButton; }
    const QString& Secret() const { return FSecret; }
    const QString& Uri() const { return FUri; }
    const QString& Account() const { return FAccount; }
    const QStringList& RecoveryCodes() const { return FRecoveryCodes; }
    bool Done() const { return FDone; }
    const TTwoFactorCopyText& CopyText() const { return FCopyText; }
    void SetCopyText(TTwoFactorCopyText AProc) { FCopyText = std::move(AProc); }
    QWidget* InitialFocus() override;

private:
    TUserTwoFactor* FTwoFactor;
    TUser FUser;
    QString FAccount;
    QString FSecret;
    QString FUri;
    QLabel* FBarCode = nullptr;
    QImage FBarCodeImage;
    QLineEdit* FKeyEdit = nullptr;
    QPushButton* FCopyButton = nullptr;
    QLineEdit* FCodeEdit = nullptr;
    QPushButton* FEnableButton = nullptr;
    QStringList FRecoveryCodes;
    bool FDone = false;
    TTwoFactorCopyText FCopyText;
};

class TfrmTwoFactorRecoveryCodes : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmTwoFactorRecoveryCodes(QWidget* AOwner, const TUser& AUser, const QStringList& ACodes);

    static void Execute(const TUser& AUser, const QStringList& ACodes);
    static std::function<void(TfrmTwoFactorRecoveryCodes*)>& BeforeShowHook();

    void CopyCodes();
    TGridTableView* View() const { return FView; }
    const TTwoFactorCopyText& CopyText() const { return FCopyText; }
    void SetCopyText(TTwoFactorCopyText AProc) { FCopyText = std::move(AProc); }

private:
    QStringList FCodes;
    TGridTableView* FView = nullptr;
    TTwoFactorCopyText FCopyText;
};

// The signed-in user's own window: state, trust of this computer, enabling, new recovery codes,
// forgetting trusted computers and disabling (the last two with a code first where the rules ask).
class TfrmTwoFactorAccount : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmTwoFactorAccount(QWidget* AOwner, TDbConnection* AConnection, const TUser& AUser);
    ~TfrmTwoFactorAccount() override;

    static void Execute(TDbConnection* AConnection, const TUser& AUser);
    static std::function<void(TfrmTwoFactorAccount*)>& BeforeShowHook();

    void RefreshState();
    bool EnableTwoFactor();
    bool NewRecoveryCodes();
    bool ForgetTrusted();
    bool DisableTwoFactor();

    TUserTwoFactor* TwoFactor() const { return FTwoFactor.get(); }
    const TTwoFactorState& State() const { return FState; }
    QLabel* StateLabel() const { return FStateLabel; }
    QLabel* ComputerLabel() const { return FComputerLabel; }
    QLabel* RequiredLabel() const { return FRequiredLabel; }
    QPushButton* EnableButton() const { return FEnableButton; }
    QPushButton* NewCodesButton() const { return FNewCodesButton; }
    QPushButton* ForgetButton() const { return FForgetButton; }
    QPushButton* DisableButton() const { return FDisableButton; }

private:
    bool ConfirmWithCode(const QString& AAction);

    TDbConnection* FConnection;
    TUser FUser;
    std::unique_ptr<TUserTwoFactor> FTwoFactor;
    TTwoFactorState FState;
    QLabel* FStateLabel = nullptr;
    QLabel* FComputerLabel = nullptr;
    QLabel* FRequiredLabel = nullptr;
    QPushButton* FEnableButton = nullptr;
    QPushButton* FNewCodesButton = nullptr;
    QPushButton* FForgetButton = nullptr;
    QPushButton* FDisableButton = nullptr;
};

class QAction;
class TUserRepository;

// The ribbon item "Logowanie dwuetapowe", placed right after a given item (e.g. "Zmień hasło") wherever
// that item stands: in every tool bar and menu that shows it. It opens the signed-in user's account window.
class TTwoFactorButton : public QObject {
    Q_OBJECT
public:
    using TUserFunction = std::function<TUser()>;
    using TUsersFunction = std::function<TUserRepository*()>;

    // Raises EArgumentException when AAfter is missing or not shown anywhere. The button is owned by
    // the item's parent, so it lives as long as the ribbon.
    static TTwoFactorButton* Attach(QAction* AAfter, TUserFunction AUser, TUsersFunction AUsers);

    // Empty once the ribbon item has been destroyed.
    QAction* Button() const { return FButton; }
    void Click();

private:
    TTwoFactorButton(QObject* AOwner, TUserFunction AUser, TUsersFunction AUsers);

    QPointer<QAction> FButton;
    TUserFunction FUser;
    TUsersFunction FUsers;
};
