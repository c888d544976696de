/*
 * Edits and tests the mailbox settings of one company, or of the program itself when the company
 * id is 0. The constructor loads the stored settings into FStored and the controls; Settings
 * builds a fresh record from the controls, which SendTest sends with and Save writes. FStored
 * stays unchanged as the baseline that tells whether the stored password may still be used. Both
 * actions first call PasswordToRetype, which stops them when the account has changed without a new
 * password.
 */
#include "invoices/windows/ufrmMailSettings.h"

#include "db/uLogger.h"
#include "db/uProgramTitle.h"
#include "invoices/windows/uInvoiceFormFooter.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppTheme.h"
#include "users/uAppUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Company id 0 switches the titles, the reset codes tab and the default sender name to the
// program's own account; ProgramAccount builds such a record.
TfrmMailSettings::TfrmMailSettings(QWidget* AOwner, TProgramParameters* AParameters, const TCompany& ACompany, bool ACanEdit)
    : TAppCodeForm(AOwner, ACompany.Id == 0 ? QStringLiteral("Konto e-mail programu") : QStringLiteral("Poczta e-mail firmy"),
                   ACompany.Id == 0 ? QStringLiteral("kody resetu hasła użytkowników") : ACompany.ShortName),
      FParameters(AParameters), FCompany(ACompany), FCanEdit(ACanEdit)
{
    resize(640, height());
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* server = AddGroup(tabs, QStringLiteral("Serwer poczty (SMTP)"));
    FHostEdit = AddText(server, QStringLiteral("Serwer:"), 200);
    TLayoutGroup* portRow = AddPanel(server, TLayoutDirection::Horizontal);
    FPortEdit = AddNumber(portRow, QStringLiteral("Port:"), 0, 90);
    FSslCheck = AddCheck(portRow, QStringLiteral("Połączenie szyfrowane (SSL/TLS)"));
    FUserEdit = AddText(server, QStringLiteral("Użytkownik (zwykle adres skrzynki):"), 200);
    FPasswordEdit = AddText(server, QStringLiteral("Hasło:"), 200);
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    FPasswordInfo = AddLabel(server, QStringLiteral("Hasło zapisane - wpisz je tylko, gdy chcesz je zmienić."), true);
    AddLabel(server,
             QStringLiteral("Gmail: serwer smtp.gmail.com, port 465, połączenie szyfrowane, hasło aplikacji z ustawień bezpieczeństwa "
                            "konta Google. Microsoft 365 / Outlook.com: serwer smtp.office365.com, port 587. Inne skrzynki (np. WP, Onet, "
                            "Interia, home.pl, OVH): dane z ustawień poczty u dostawcy."),
             true)
        ->setWordWrap(true);
    TLayoutGroup* sender = AddGroup(tabs, QStringLiteral("Nadawca"));
    FFromEdit = AddText(sender, QStringLiteral("Adres e-mail nadawcy:"), 254);
    FFromNameEdit = AddText(sender, QStringLiteral("Nazwa nadawcy:"), 100);
    FCopyCheck = AddCheck(sender, QStringLiteral("Kopia ukryta każdej wiadomości na adres nadawcy (zostaje w skrzynce firmy)"));
    TLayoutGroup* codes = AddGroup(tabs, QStringLiteral("Kody resetu hasła"));
    if (IsProgramAccount()) {
        AddLabel(codes,
                 QStringLiteral("Z tego konta program wysyła kody „Nie pamiętam hasła” z okna logowania - przed pocztą firm. Wyłączenie "
                                "konta: usuń serwer i zapisz."),
                 true)
            ->setWordWrap(true);
    } else {
        TLayoutGroup* row = AddPanel(codes, TLayoutDirection::Horizontal);
        // Created only for a company, so the pointer stays null in the program account's window
        // and has to be checked before use. The administrator right is asked again at the click,
        // and the second window opens with editing on whatever FCanEdit says here.
        FProgramAccountButton = AddButton(row, QStringLiteral("Konto e-mail programu..."), TAppIcon::aiMail, [this] {
            if (AppUserIsAdmin())
                Execute(FParameters, ProgramAccount(), true);
        });
        FProgramAccountButton->setToolTip(QStringLiteral("Osobna skrzynka do kodów resetu hasła (tylko administrator)"));
        AddLabel(row,
                 QStringLiteral("Kody „Nie pamiętam hasła” wysyła konto e-mail programu (także w parametrach programu - zakładka „Poczta "
                                "e-mail”), a gdy go nie ma - poczta firmy. Tylko ustawienia zapisane przez administratora."),
                 true)
            ->setWordWrap(true);
    }
    TLayoutGroup* testRow = AddPanel(Body(), TLayoutDirection::Horizontal);
    FTestButton = AddButton(testRow, QStringLiteral("Wyślij test"), TAppIcon::aiMail, [this] { SendTest(); });
    AddLabel(testRow, QStringLiteral("Wiadomość testowa na adres nadawcy - sprawdzenie ustawień przed zapisem."), true);
    FSaveButton = AddEditFooter(this, FCanEdit, [this] { return Save(); }).Save;

    QString error;
    // A failed load does not stop the window: the error text is kept and shown once the fields are
    // filled.
    TMailSettingsStore::Load(FParameters, FCompany.Id, FStored, error);
    FHostEdit->setText(FStored.Host);
    FPortEdit->SetValue(FStored.Port);
    FSslCheck->setChecked(FStored.UseSsl);
    FUserEdit->setText(FStored.UserName);
    // Missing sender data is proposed from the company, or from the program title for the name.
    // The proposals go only into the controls, so they are not stored until Save.
    FFromEdit->setText(FStored.FromAddress.isEmpty() ? FCompany.Email : FStored.FromAddress);
    QString fromName = FStored.FromName;
    if (fromName.isEmpty())
        fromName = IsProgramAccount() ? ProgramTitle() : (FCompany.Name.isEmpty() ? FCompany.ShortName : FCompany.Name);
    FFromNameEdit->setText(fromName);
    FCopyCheck->setChecked(FStored.CopyToSelf);
    // The stored password is never put into its field; this label is the only sign that there is
    // one. An empty field therefore means "unchanged", as Settings reads it.
    SetControlVisible(FPasswordInfo, !FStored.Password.isEmpty());
    // One message at most, the most pressing first: a load error, then settings saved without
    // administrator rights, then a missing account. Settings saved by an administrator leave the
    // status alone.
    if (!error.isEmpty())
        SetStatus(error, true);
    else if (FStored.IsConfigured() && !FStored.SavedByAdmin)
        SetStatus(QStringLiteral("Ustawienia zapisał użytkownik bez uprawnień administratora - ta skrzynka nie wysyła kodów resetu hasła, "
                                 "dopóki administrator nie zapisze ich ponownie."));
    else if (!FStored.IsConfigured())
        SetStatus((IsProgramAccount() ? QStringLiteral("Konto e-mail programu nie jest ustawione") : QStringLiteral("Poczta firmy nie jest ustawiona"))
                  + QStringLiteral(" - wpisz dane skrzynki i sprawdź je przyciskiem „Wyślij test”."));
    for (QWidget* w : std::initializer_list<QWidget*>{FHostEdit, FPortEdit, FSslCheck, FUserEdit, FPasswordEdit, FFromEdit, FFromNameEdit,
                                                      FCopyCheck, FTestButton, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    if (FProgramAccountButton)
        SetControlEnabled(FProgramAccountButton, AppUserIsAdmin());
    // Must come after the loop above, which would switch the test button on again for a user with
    // the edit right. The reason becomes the tooltip of the disabled button.
    if (!IsProgramAccount()) {
        const QString reason = MailSendingBlockReason(FCompany.Id);
        if (!reason.isEmpty()) {
            SetControlEnabled(FTestButton, false);
            FTestButton->setToolTip(reason);
        }
    }
}

// Returns true only when the window was accepted; a test message sent before cancelling does not
// count.
bool TfrmMailSettings::Execute(TProgramParameters* AParameters, const TCompany& ACompany, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmMailSettings form(nullptr, AParameters, ACompany, ACanEdit);
    return form.exec() == QDialog::Accepted;
}

TCompany TfrmMailSettings::ProgramAccount()
{
    TCompany c;
    c.Id = 0;
    c.ShortName = QStringLiteral("Konto e-mail programu");
    return c;
}

QString TfrmMailSettings::AccountText() const
{
    return IsProgramAccount() ? QStringLiteral("konta e-mail programu") : QStringLiteral("poczty firmy ") + FCompany.ShortName;
}

// Builds a new record from the controls on each call. Texts are trimmed except the password, where
// a leading or trailing space can be part of it.
TMailSettings TfrmMailSettings::Settings() const
{
    TMailSettings s;
    s.Host = FHostEdit->text().trimmed();
    // Rounds instead of truncating, so a port held as 464.9999 still becomes 465.
    s.Port = static_cast<int>(std::lround(FPortEdit->AsDouble()));
    s.UseSsl = FSslCheck->isChecked();
    s.UserName = FUserEdit->text().trimmed();
    s.FromAddress = FFromEdit->text().trimmed();
    s.FromName = FFromNameEdit->text().trimmed();
    s.CopyToSelf = FCopyCheck->isChecked();
    // Not taken from FStored: Save sets it from the rights of the user who is saving now.
    s.SavedByAdmin = false;
    // The stored password goes only to the account it was stored for; a changed server, port, user or
    // encryption would otherwise hand it to whoever runs that server.
    if (!FPasswordEdit->text().isEmpty())
        s.Password = FPasswordEdit->text();
    else if (SameAccount(s))
        s.Password = FStored.Password;
    return s;
}

// Server, port, encryption and user name identify the account; sender and copy settings can change
// freely. Server names ignore case, as host names do, while user names must match exactly. Moving
// from port 465 to 587 already counts as another account.
bool TfrmMailSettings::SameAccount(const TMailSettings& ASettings) const
{
    return ASettings.Host.compare(FStored.Host, Qt::CaseInsensitive) == 0 && ASettings.Port == FStored.Port
           && ASettings.UseSsl == FStored.UseSsl && ASettings.UserName == FStored.UserName;
}

// Stops the caller when Settings had to leave out the stored password because the account changed.
// It lets the action go on when a password was typed, none was stored, or the account is the same,
// and also when the server is blank, so that an account can be removed without a password.
bool TfrmMailSettings::PasswordToRetype(const TMailSettings& ASettings)
{
    if (!FPasswordEdit->text().isEmpty() || FStored.Password.isEmpty() || SameAccount(ASettings) || ASettings.Host.isEmpty())
        return false;
    SetStatus(QStringLiteral("Zmieniono serwer, port, użytkownika albo szyfrowanie - wpisz hasło ponownie."), true);
    FocusControl(FPasswordEdit);
    return true;
}

// Sends with the values typed in the window and stores nothing, so settings can be tried before
// they are saved.
bool TfrmMailSettings::SendTest()
{
    if (!FCanEdit)
        return false;
    TMailSettings s = Settings();
    if (PasswordToRetype(s))
        return false;
    if (const QString problem = s.ValidationError(); !problem.isEmpty()) {
        SetStatus(problem, true);
        return false;
    }
    TMailMessage m;
    m.ToAddress = s.FromAddress;
    m.Subject = QStringLiteral("Test poczty - ") + ProgramTitle();
    m.Body = QStringLiteral("Wiadomość testowa z programu ") + ProgramTitle() + QStringLiteral(" - ustawienia ") + AccountText()
             + QStringLiteral(" działają.\r\n\r\nSerwer: ") + s.Host + QStringLiteral(", port ") + QString::number(s.Port)
             + (s.UseSsl ? QStringLiteral(", połączenie szyfrowane.") : QStringLiteral(", bez szyfrowania."));
    // The message already goes to the sender's address, so a hidden copy would arrive there a
    // second time.
    s.CopyToSelf = false;
    // Override cursors are stacked, so each way out below has to restore it exactly once. The last
    // handler does that for other exceptions and passes them on; without it the wait cursor would
    // stay on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        (IsProgramAccount() ? NewMailSender() : CheckedMailSender(FCompany.Id))->Send(s, m);
    } catch (const EMailError& e) {
        QApplication::restoreOverrideCursor();
        SetStatus(e.Message(), true);
        LogWarningFmt(QStringLiteral("Poczta firmy %s: test nieudany - %s"), FCompany.ShortName, e.Message());
        return false;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    SetStatus(Format(QStringLiteral("Wysłano wiadomość testową na adres %s - sprawdź skrzynkę."), s.FromAddress));
    LogInfoFmt(QStringLiteral("Poczta firmy %s: wysłano wiadomość testową (%s:%d)."), FCompany.ShortName, s.Host, s.Port);
    return true;
}

bool TfrmMailSettings::Save()
{
    if (!FCanEdit)
        return false;
    // Asked once, so the permission check, the stored mark and the log line agree.
    const bool admin = AppUserIsAdmin();
    if (IsProgramAccount() && !admin) {
        SetStatus(QStringLiteral("Konto e-mail programu może zmienić tylko administrator."), true);
        return false;
    }
    TMailSettings s = Settings();
    if (PasswordToRetype(s))
        return false;
    // The mark follows the current user: when someone without administrator rights saves again
    // what an administrator had stored, it is lost, and the window reports that at the next
    // opening.
    s.SavedByAdmin = admin;
    try {
        TMailSettingsStore::Save(FParameters, FCompany.Id, s);
    } catch (const EMailError& e) {
        // The window stays on the typed values with the reason in the status line; the false
        // result tells the footer's save action that nothing was stored.
        SetStatus(e.Message(), true);
        return false;
    }
    LogInfoFmt(QStringLiteral("Zapisano ustawienia %s%s."), AccountText(), admin ? QStringLiteral(" (administrator)") : QString());
    return true;
}

QWidget* TfrmMailSettings::InitialFocus()
{
    return FHostEdit;
}
