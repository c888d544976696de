/*
 * Runs the forgotten-password window: Execute shows it modally and reports whether a new password
 * was stored. SendCode asks the TPasswordReset for a code and remembers in FSentLogin which login
 * it went to; SavePassword then hands the code and both passwords to the same object. CodeUsable
 * compares that remembered login with the field, and UpdateCodeGroup enables or disables the code
 * fields from its answer. That update runs on login edits, on each timer tick and after sending or
 * a failed save, so the fields follow the reset object's state.
 */
#include "users/windows/uPasswordResetForm.h"

#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmPasswordReset::TfrmPasswordReset(QWidget* AOwner, TPasswordReset* AReset, const QString& ALogin)
    : TAppCodeForm(AOwner, QStringLiteral("Nie pamiętam hasła"), QStringLiteral("nowe hasło kodem wysłanym e-mailem")),
      FReset(AReset)
{
    if (!AReset)
        throw EArgumentNilException(QStringLiteral("Okno resetu hasła wymaga obsługi resetu (TPasswordReset)."));
    setObjectName(QStringLiteral("frmPasswordReset"));
    setWindowTitle(QStringLiteral("Nie pamiętam hasła"));
    TLayoutGroup* first = AddGroup(Body(), QStringLiteral("1. Kod na adres e-mail"));
    TLayoutGroup* row = AddPanel(first, TLayoutDirection::Horizontal);
    FLoginEdit = AddText(row, QStringLiteral("Login:"), 50, 200);
    FLoginEdit->setText(ALogin.trimmed());
    FSendButton = AddButton(row, QStringLiteral("Wyślij kod"), TAppIcon::aiMail, [this] { SendCode(); });
    AddLabel(first,
             QStringLiteral("Kod zostanie wysłany na adres e-mail zapisany przy użytkowniku w kartotece użytkowników. "
                            "Kod jest ważny 15 minut."),
             true);
    FCodeGroup = AddGroup(Body(), QStringLiteral("2. Kod i nowe hasło"));
    FCodeEdit = AddText(FCodeGroup, QStringLiteral("Kod z e-maila:"), 10, 120);
    FPasswordEdit = AddText(FCodeGroup, QStringLiteral("Nowe hasło:"), 0, 240);
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    FConfirmEdit = AddText(FCodeGroup, QStringLiteral("Powtórz nowe hasło:"), 0, 240);
    FConfirmEdit->setEchoMode(QLineEdit::Password);
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz nowe hasło"), TAppIcon::aiSave, [this] { SavePassword(); });
    FSaveButton->setFixedWidth(160);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });
    // Connected only after the code fields exist, because UpdateCodeGroup touches them; the
    // setText above therefore triggers nothing.
    connect(FLoginEdit, &QLineEdit::textChanged, this, [this] { UpdateCodeGroup(); });
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setInterval(1000);
    connect(FRefreshTimer, &QTimer::timeout, this, [this] { UpdateCodeGroup(); });
    FRefreshTimer->start();
    setMinimumWidth(560);
    SetStatus(QStringLiteral("Podaj login i wyślij kod na adres e-mail."), false);
    // FSentLogin is still empty here, so the code fields and the save button start disabled.
    UpdateCodeGroup();
}

TfrmPasswordReset::~TfrmPasswordReset() = default;

std::function<void(TfrmPasswordReset*)>& TfrmPasswordReset::BeforeShowHook()
{
    static std::function<void(TfrmPasswordReset*)> hook;
    return hook;
}

bool TfrmPasswordReset::Execute(TPasswordReset* AReset, QString& ALogin)
{
    EnsureAppTheme();
    TfrmPasswordReset form(nullptr, AReset, ALogin);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    form.exec();
    if (!form.Done())
        return false;
    // ALogin is overwritten only on success, with the login of the user that was reset rather than
    // the text typed.
    ALogin = AReset->User().Login;
    return true;
}

QWidget* TfrmPasswordReset::InitialFocus()
{
    return FLoginEdit->text().isEmpty() ? static_cast<QWidget*>(FLoginEdit) : FSendButton;
}

bool TfrmPasswordReset::CodeUsable() const
{
    // Trimmed and case-insensitive: after sending to "Anna", typing "anna " keeps the code usable,
    // while "Ann" disables the fields until the login matches again.
    return FReset->HasCode() && !FSentLogin.isEmpty() &&
           FLoginEdit->text().trimmed().compare(FSentLogin, Qt::CaseInsensitive) == 0;
}

void TfrmPasswordReset::UpdateCodeGroup()
{
    const bool usable = CodeUsable();
    for (QWidget* w : std::initializer_list<QWidget*>{FCodeEdit, FPasswordEdit, FConfirmEdit, FSaveButton})
        SetControlEnabled(w, usable);
}

void TfrmPasswordReset::FocusField(TPasswordResetField AField)
{
    switch (AField) {
    case prfLogin: FocusControl(FLoginEdit); break;
    case prfCode: FocusControl(FCodeEdit); break;
    case prfPassword: FocusControl(FPasswordEdit); break;
    case prfPasswordConfirm: FocusControl(FConfirmEdit); break;
    case prfNone: break;
    }
}

void TfrmPasswordReset::SendCode()
{
    QString message;
    TPasswordResetField field = prfNone;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool sent = false;
    try {
        sent = FReset->SendCode(FLoginEdit->text(), message, field);
    } catch (...) {
        // Override cursors are stacked, so the wait cursor must be popped on this path too before
        // the exception goes on.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    SetStatus(message, !sent);
    if (sent) {
        // Must be set before UpdateCodeGroup, which reads it through CodeUsable; the focus comes
        // last because a disabled field cannot take it.
        FSentLogin = FLoginEdit->text().trimmed();
        FCodeEdit->clear();
        UpdateCodeGroup();
        FocusControl(FCodeEdit);
    } else {
        UpdateCodeGroup();
        FocusField(field);
    }
}

void TfrmPasswordReset::SavePassword()
{
    // Checked again because the button state can lag by up to a timer tick, and this method is
    // public.
    if (!CodeUsable()) {
        SetStatus(QStringLiteral("Najpierw wyślij kod na adres e-mail."), true);
        UpdateCodeGroup();
        return;
    }
    QString message;
    TPasswordResetField field = prfNone;
    const bool saved = FReset->ResetPassword(FCodeEdit->text(), FPasswordEdit->text(), FConfirmEdit->text(), message, field);
    SetStatus(message, !saved);
    if (saved) {
        FDone = true;
        accept();
        return;
    }
    // A failed attempt may have used up the code. The fields are then disabled, so the focus goes
    // to the login for a new code.
    UpdateCodeGroup();
    if (FReset->HasCode())
        FocusField(field);
    else
        FocusControl(FLoginEdit);
}
