/*
 * Provides the windows for two-step login: entering a code, setting up the phone app, showing
 * recovery codes and managing the account, plus a ribbon action that opens the account window.
 * Each window has a static Execute-style method that builds it, runs a replaceable hook and then
 * opens it modally unless the hook has already finished it. The account window owns one
 * TUserTwoFactor and lends it to the code window, which must approve new recovery codes and
 * disabling. It re-reads the stored state around its operations, so labels and buttons reflect the
 * database and not the outcome a dialog reported.
 */
#include "users/windows/uTwoFactorForm.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/QrCode.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppTheme.h"
#include "users/uTotp.h"
#include "db/uAppDateText.h"
#include "ui/uAppDialogs.h"
#include "users/uTwoFactorLogin.h"
#include "users/windows/uTwoFactorLogin.h"
#include "users/uUserRepository.h"
#include "ui/uAppIcons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

// Always returns an ASize by ASize image. When the text cannot be encoded, the image carries an
// explanation instead of a code, so callers need no separate error path.
QImage TwoFactorQrImage(const QString& AText, int ASize)
{
    TQrMatrix matrix;
    QString error;
    const bool made = EncodeQrCode(AText, TQrEncodeOptions{}, matrix, error);
    const int modules = matrix.Width;
    QImage image(ASize, ASize, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!made || modules <= 0) {
        // The user copies the key by hand then; the image says why there is no code.
        QPainter painter(&image);
        painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         error.isEmpty() ? QStringLiteral("Klucz nie mieści się w kodzie QR.") : QStringLiteral("Brak kodu QR: ") + error);
        return image;
    }
    // Whole pixels per module keep the edges sharp; at least two modules of quiet zone on each side.
    const int scale = std::max(1, ASize / (modules + 4));
    // Centres the code and spreads the leftover pixels as margin. With ASize 200 and 33 modules,
    // scale is 200 / 37 = 5, the code takes 165 pixels and the offset is (200 - 165) / 2 = 17.
    const int offset = (ASize - scale * modules) / 2;
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (matrix.Dark(x, y))
                painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
    return image;
}

namespace {

// Initial value of FCopyText in the set-up and recovery code windows. They copy through that
// function object, so the clipboard can be replaced by another target.
void TwoFactorDefaultCopy(const QString& AText)
{
    TAppClipboard::SetText(AText);
}

} // namespace

// --- Code window -----------------------------------------------------------------------------------

TfrmTwoFactorCode::TfrmTwoFactorCode(QWidget* AOwner, TUserTwoFactor* ATwoFactor, const TUser& AUser,
                                     TTwoFactorCodeMode AMode, const QString& AAction)
    : TAppCodeForm(AOwner, AMode == tcmLogin ? QStringLiteral("Logowanie dwuetapowe") : QStringLiteral("Potwierdź kodem z aplikacji"),
                   AUser.DisplayName()),
      FTwoFactor(ATwoFactor), FUser(AUser), FMode(AMode)
{
    // Confirm dereferences the pointer without a check, so a window without it must not come into
    // being. The window only borrows the object, and the caller has to keep it alive.
    if (!ATwoFactor)
        throw EArgumentException(QStringLiteral("Okno kodu wymaga logowania dwuetapowego (TUserTwoFactor)."));
    setObjectName(QStringLiteral("frmTwoFactorCode"));
    setWindowTitle(TitleText());
    setMinimumWidth(540);
    // The action text tells the user what the code will approve, so it appears only in confirm
    // mode and only when it is not blank.
    if (AMode == tcmConfirm && !AAction.trimmed().isEmpty())
        AddLabel(Body(), AAction.trimmed(), true)->setWordWrap(true);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Kod z aplikacji"));
    AddLabel(group, QStringLiteral("Otwórz aplikację Google Authenticator na telefonie i wpisz 6-cyfrowy kod widoczny przy koncie "
                                   "„QEV Software” (kod zmienia się co 30 sekund)."),
             true);
    FCodeEdit = AddText(group, QStringLiteral("Kod z aplikacji Google Authenticator:"), 11, 130);
    // Spaces and hyphens are let through so that a recovery code can be typed as printed, like
    // 1234-5678; Confirm strips them before counting digits.
    SetDigitsOnlyInput(FCodeEdit, QStringLiteral(" -"));
    FCodeEdit->setToolTip(QStringLiteral("Kod z aplikacji (6 cyfr) albo kod zapasowy (8 cyfr, np. 1234-5678)"));
    AddLabel(group, QStringLiteral("Nie masz telefonu? W tym samym polu wpisz kod zapasowy (8 cyfr, np. 1234-5678) - każdy kod "
                                   "zapasowy działa tylko raz."),
             true);
    // Created in login mode only, so in confirm mode FTrustLabel gets no label here.
    if (AMode == tcmLogin)
        FTrustLabel = AddLabel(group, Format(QStringLiteral("Na tym komputerze kod nie będzie potrzebny przez %d dni."),
                                             TwoFactorTrustDays),
                               true);
    FOkButton = AddFooterButton(AMode == tcmLogin ? QStringLiteral("Zaloguj") : QStringLiteral("Potwierdź"),
                                AMode == tcmLogin ? TAppIcon::aiLogin : TAppIcon::aiOk, [this] { Confirm(); });
    FOkButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });
    SetStatus(AMode == tcmLogin ? QStringLiteral("Podaj kod z aplikacji, aby dokończyć logowanie.")
                                : QStringLiteral("Podaj kod z aplikacji albo kod zapasowy, aby potwierdzić."),
              false);
}

std::function<void(TfrmTwoFactorCode*)>& TfrmTwoFactorCode::BeforeShowHook()
{
    // One hook shared by all code windows, for login and for confirmation alike. An empty function
    // means there is nothing to run.
    static std::function<void(TfrmTwoFactorCode*)> hook;
    return hook;
}

QWidget* TfrmTwoFactorCode::InitialFocus() { return FCodeEdit; }

// Checks the typed code and returns true only when this call verified it. Once the window is
// verified or locked, further calls do nothing, so a second click cannot send another attempt.
bool TfrmTwoFactorCode::Confirm()
{
    if (FVerified || FLocked)
        return false;
    // The length decides before Verify is called: "1234-5678" gives 8 digits and goes on, "12345"
    // gives 5 and is refused here without counting as an attempt in Verify.
    const QString digits = TotpDigitsOnly(FCodeEdit->text());
    if (digits.length() != 6 && digits.length() != 8) {
        SetStatus(Format(QStringLiteral("Wpisz %d-cyfrowy kod z aplikacji albo %d-cyfrowy kod zapasowy."), 6, 8), true);
        FocusControl(FCodeEdit);
        return false;
    }
    TTwoFactorCheck result;
    try {
        result = FTwoFactor->Verify(FUser.Id, digits);
    } catch (const Exception& e) {
        // A failed check is not a wrong code: neither FVerified nor FLocked changes, the window
        // stays open and the typed code remains in the field for another try.
        LogErrorFmt(QStringLiteral("Nie sprawdzono kodu logowania dwuetapowego użytkownika %s: %s"), FUser.Login, e.Message());
        SetStatus(QStringLiteral("Nie można sprawdzić kodu: ") + e.Message(), true);
        return false;
    }
    switch (result) {
    case tfcOk:
    case tfcNotEnabled:
        FVerified = true;
        accept();
        return true;
    case tfcLocked:
        // The flag and the text are stored before the window closes, because ExecuteLogin and
        // ExecuteConfirm read them through RefusalMessage afterwards.
        FLocked = true;
        FRefusal = TwoFactorCheckText(tfcLocked);
        LogWarningFmt(QStringLiteral("Logowanie dwuetapowe użytkownika %s zablokowane po błędnych kodach."), FUser.Login);
        // A result of 3 differs from both Accepted (1) and Rejected (0), so a lock can be told
        // apart from a cancelled window.
        done(3);
        return false;
    case tfcWrongCode:
        // Leaves the switch for the shared wrong-code handling below; the other results have
        // already returned.
        break;
    }
    LogWarningFmt(QStringLiteral("Błędny kod logowania dwuetapowego użytkownika %s."), FUser.Login);
    FCodeEdit->clear();
    SetStatus(TwoFactorCheckText(tfcWrongCode), true);
    FocusControl(FCodeEdit);
    return false;
}

// Explains why the window ended without a verified code. The order of the tests matters: success
// gives no text, a lock gives its own text in both modes, and a plain cancel gives text only for a
// login, since cancelling a confirmation needs no explanation.
QString TfrmTwoFactorCode::RefusalMessage() const
{
    if (FVerified)
        return QString();
    if (FLocked)
        return FRefusal;
    if (FMode == tcmConfirm)
        return QString();
    return QStringLiteral("Logowanie przerwane - bez kodu z aplikacji Google Authenticator nie ma możliwości zalogowania "
                          "na tym komputerze.");
}

// Asks for the code during login. The return value tells whether login may go on, and AMessage is
// always overwritten, with an empty text on success.
bool TfrmTwoFactorCode::ExecuteLogin(TUserTwoFactor* ATwoFactor, const TUser& AUser, QString& AMessage)
{
    TfrmTwoFactorCode form(nullptr, ATwoFactor, AUser, tcmLogin);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    // The hook may already have verified the code or locked the form. Calling exec then would show
    // a finished window again and wait for the user.
    if (!form.Verified() && !form.Locked())
        form.exec();
    AMessage = form.RefusalMessage();
    return form.Verified();
}

// Same course as ExecuteLogin, but for approving one action of a user. A false result with an
// empty AMessage means the user cancelled, while a lock leaves its text there.
bool TfrmTwoFactorCode::ExecuteConfirm(TUserTwoFactor* ATwoFactor, const TUser& AUser, const QString& AAction,
                                       QString& AMessage)
{
    TfrmTwoFactorCode form(nullptr, ATwoFactor, AUser, tcmConfirm, AAction);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    if (!form.Verified() && !form.Locked())
        form.exec();
    AMessage = form.RefusalMessage();
    return form.Verified();
}

// --- Set-up window ---------------------------------------------------------------------------------

TfrmTwoFactorSetup::TfrmTwoFactorSetup(QWidget* AOwner, TUserTwoFactor* ATwoFactor, const TUser& AUser,
                                       const QString& AAccount, bool ARequired)
    : TAppCodeForm(AOwner, QStringLiteral("Włącz logowanie dwuetapowe"), AUser.DisplayName()),
      FTwoFactor(ATwoFactor), FUser(AUser), FAccount(AAccount), FCopyText(TwoFactorDefaultCopy)
{
    if (!ATwoFactor)
        throw EArgumentException(QStringLiteral("Okno włączania wymaga logowania dwuetapowego (TUserTwoFactor)."));
    setObjectName(QStringLiteral("frmTwoFactorSetup"));
    setWindowTitle(TitleText());
    setMinimumWidth(660);
    // Setup begins as soon as the window is constructed, not when the user confirms. The QR code,
    // the key field and the copied key all come from this one FSecret, so they must not be filled
    // from a second BeginSetup call.
    FSecret = FTwoFactor->BeginSetup(FUser.Id);
    FUri = TotpUri(TwoFactorIssuer, FAccount, FSecret);
    if (ARequired)
        AddLabel(Body(), QStringLiteral("Administrator wymaga logowania dwuetapowego dla tego konta. Włącz je teraz - bez tego "
                                        "nie ma możliwości zalogowania."),
                 true);
    TLayoutGroup* app = AddGroup(Body(), QStringLiteral("1. Aplikacja na telefonie"));
    AddLabel(app, QStringLiteral("Zainstaluj na telefonie bezpłatną aplikację Google Authenticator (Google Play albo App Store). "
                                 "Działa też każda inna aplikacja kodów jednorazowych (TOTP), np. Microsoft Authenticator."),
             true);
    TLayoutGroup* qr = AddGroup(Body(), QStringLiteral("2. Kod QR"), TLayoutDirection::Horizontal);
    // The image is drawn at exactly the size of the label, so the pixmap is shown without scaling
    // and the module edges stay sharp.
    FBarCodeImage = TwoFactorQrImage(FUri, TwoFactorQrPixels);
    FBarCode = new QLabel(this);
    FBarCode->setObjectName(QStringLiteral("imgQrCode"));
    FBarCode->setFixedSize(TwoFactorQrPixels, TwoFactorQrPixels);
    FBarCode->setPixmap(QPixmap::fromImage(FBarCodeImage));
    AddItem(qr, FBarCode, QString(), TLayoutAlign::Left);
    TLayoutGroup* texts = AddPanel(qr, TLayoutDirection::Vertical);
    AddLabel(texts, QStringLiteral("W aplikacji naciśnij „+”, wybierz „Zeskanuj kod QR” i skieruj aparat telefonu na kod obok. "
                                   "W aplikacji pojawi się konto „QEV Software” (") + FAccount + QStringLiteral(")."),
             true);
    AddLabel(texts, QStringLiteral("Nie możesz zeskanować kodu? Wybierz „Wpisz klucz konfiguracji”, jako nazwę konta wpisz ") +
                        FAccount + QStringLiteral(", a jako klucz (rodzaj: oparty na czasie):"),
             true);
    TLayoutGroup* keyRow = AddPanel(texts, TLayoutDirection::Horizontal);
    FKeyEdit = AddText(keyRow, QString());
    FKeyEdit->setReadOnly(true);
    // The field shows the key formatted for reading and typing by hand; CopyKey works from FSecret
    // and not from this text.
    FKeyEdit->setText(TotpFormatSecret(FSecret));
    FCopyButton = AddButton(keyRow, QStringLiteral("Kopiuj klucz"), TAppIcon::aiCopy, [this] { CopyKey(); });
    TLayoutGroup* first = AddGroup(Body(), QStringLiteral("3. Pierwszy kod"));
    AddLabel(first, QStringLiteral("Wpisz 6-cyfrowy kod, który aplikacja pokazuje przy nowym koncie - potwierdzi, że kod QR "
                                   "zeskanowano poprawnie."),
             true);
    FCodeEdit = AddText(first, QStringLiteral("Kod z aplikacji Google Authenticator:"), 11, 130);
    SetDigitsOnlyInput(FCodeEdit, QStringLiteral(" -"));
    FEnableButton = AddFooterButton(QStringLiteral("Włącz"), TAppIcon::aiOk, [this] { Confirm(); });
    // As the default button it also reacts to Enter in the code field.
    FEnableButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });
    SetStatus(QStringLiteral("Zeskanuj kod QR aplikacją na telefonie i wpisz pierwszy kod."), false);
}

std::function<void(TfrmTwoFactorSetup*)>& TfrmTwoFactorSetup::BeforeShowHook()
{
    static std::function<void(TfrmTwoFactorSetup*)> hook;
    return hook;
}

QWidget* TfrmTwoFactorSetup::InitialFocus() { return FCodeEdit; }

// Finishes the setup with the first code from the app and returns true only when two-step login
// has just been enabled. On every other path the window stays open with a status message.
bool TfrmTwoFactorSetup::Confirm()
{
    if (FDone)
        return false;
    // Only 6 digits are accepted here, unlike in the code window: the recovery codes are not
    // handed out until this step succeeds. The digits are extracted just for counting, and
    // ConfirmSetup gets the text as typed.
    if (TotpDigitsOnly(FCodeEdit->text()).length() != 6) {
        SetStatus(Format(QStringLiteral("Wpisz %d-cyfrowy kod z aplikacji."), 6), true);
        FocusControl(FCodeEdit);
        return false;
    }
    try {
        QStringList codes;
        switch (FTwoFactor->ConfirmSetup(FUser.Id, FCodeEdit->text(), codes)) {
        case tfcOk:
            // Kept in the form before it closes, because Execute fetches the codes from it after
            // exec returns.
            FRecoveryCodes = codes;
            FDone = true;
            accept();
            return true;
        case tfcNotEnabled:
            // Typing another code cannot help, since this window's key was fixed in the
            // constructor. The field is therefore left alone and the user is told to start again.
            SetStatus(QStringLiteral("Kod QR jest nieaktualny (włączanie rozpoczęto ponownie w innym oknie). Zamknij okno i "
                                     "włącz logowanie dwuetapowe jeszcze raz."),
                      true);
            return false;
        case tfcWrongCode:
        case tfcLocked:
            // Both results are answered as a wrong code: the window stays open with the same QR
            // code and an empty field for the next one.
            FCodeEdit->clear();
            SetStatus(QStringLiteral("Niepoprawny kod. Sprawdź, czy zeskanowano kod QR z tego okna, i wpisz aktualny kod z "
                                     "aplikacji (zmienia się co 30 sekund)."),
                      true);
            FocusControl(FCodeEdit);
            return false;
        }
    } catch (const Exception& e) {
        // Continues to the final return, so an exception leaves FDone false and the user can try
        // again.
        LogErrorFmt(QStringLiteral("Nie włączono logowania dwuetapowego użytkownika %s: %s"), FUser.Login, e.Message());
        SetStatus(QStringLiteral("Nie można włączyć logowania dwuetapowego: ") + e.Message(), true);
    }
    return false;
}

void TfrmTwoFactorSetup::CopyKey()
{
    // The spaces are removed from a temporary copy, so FSecret itself stays as BeginSetup returned
    // it.
    try {
        if (FCopyText)
            FCopyText(QString(FSecret).remove(QLatin1Char(' ')));
        SetStatus(QStringLiteral("Skopiowano klucz do schowka - wklej go w aplikacji („Wpisz klucz konfiguracji”)."), false);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie można skopiować klucza: ") + e.Message(), true);
    }
}

// Runs the setup window and hands the recovery codes to the caller without showing them.
// ARecoveryCodes is always overwritten and is empty unless the setup was completed.
bool TfrmTwoFactorSetup::Execute(TUserTwoFactor* ATwoFactor, const TUser& AUser, const QString& AAccount, bool ARequired,
                                 QStringList& ARecoveryCodes)
{
    TfrmTwoFactorSetup form(nullptr, ATwoFactor, AUser, AAccount, ARequired);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    // The hook can complete the setup by itself; the window is then not opened.
    if (!form.Done())
        form.exec();
    ARecoveryCodes = form.Done() ? form.RecoveryCodes() : QStringList();
    return form.Done();
}

// --- Recovery codes --------------------------------------------------------------------------------

TfrmTwoFactorRecoveryCodes::TfrmTwoFactorRecoveryCodes(QWidget* AOwner, const TUser& AUser, const QStringList& ACodes)
    : TAppCodeForm(AOwner, QStringLiteral("Kody zapasowe"), AUser.DisplayName()), FCodes(ACodes), FCopyText(TwoFactorDefaultCopy)
{
    setObjectName(QStringLiteral("frmTwoFactorRecoveryCodes"));
    setWindowTitle(TitleText());
    setMinimumWidth(520);
    AddLabel(Body(), QStringLiteral("Zapisz te kody w bezpiecznym miejscu (np. wydrukuj albo zapisz w menedżerze haseł) - program "
                                    "nie pokaże ich ponownie. Gdy nie masz telefonu, wpisz kod zapasowy zamiast kodu z "
                                    "aplikacji; każdy kod działa tylko raz. Nowe kody (poprzednie przestaną działać) utworzysz "
                                    "w oknie „Logowanie dwuetapowe”."),
             true);
    FView = AddGrid(Body(), 300);
    AddGridColumn(FView, QStringLiteral("Kod zapasowy"), TGridValueType::String, 200);
    // The rows have to exist before the loop writes to them, one per code in column 0.
    SetGridRowCount(FView, static_cast<int>(FCodes.size()));
    for (int r = 0; r < FCodes.size(); ++r)
        SetGridValue(FView, r, 0, FCodes.at(r));
    AddFooterButton(QStringLiteral("Kopiuj kody"), TAppIcon::aiCopy, [this] { CopyCodes(); });
    // Closing with Accepted is also the mark Execute looks for after the hook.
    AddFooterButton(QStringLiteral("Gotowe"), TAppIcon::aiOk, [this] { accept(); })->setDefault(true);
}

std::function<void(TfrmTwoFactorRecoveryCodes*)>& TfrmTwoFactorRecoveryCodes::BeforeShowHook()
{
    static std::function<void(TfrmTwoFactorRecoveryCodes*)> hook;
    return hook;
}

void TfrmTwoFactorRecoveryCodes::CopyCodes()
{
    // One code per line, with a Windows line break between codes and none after the last.
    try {
        if (FCopyText)
            FCopyText(FCodes.join(QStringLiteral("\r\n")));
        SetStatus(QStringLiteral("Skopiowano kody zapasowe do schowka."), false);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie można skopiować kodów: ") + e.Message(), true);
    }
}

void TfrmTwoFactorRecoveryCodes::Execute(const TUser& AUser, const QStringList& ACodes)
{
    TfrmTwoFactorRecoveryCodes form(nullptr, AUser, ACodes);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    // A new dialog has the result Rejected, so Accepted here can only mean that the hook has
    // already closed the window.
    if (form.result() != QDialog::Accepted)
        form.exec();
}

// --- Account window --------------------------------------------------------------------------------

TfrmTwoFactorAccount::TfrmTwoFactorAccount(QWidget* AOwner, TDbConnection* AConnection, const TUser& AUser)
    : TAppCodeForm(AOwner, QStringLiteral("Logowanie dwuetapowe"), AUser.DisplayName()), FConnection(AConnection), FUser(AUser)
{
    if (!AConnection)
        throw EArgumentException(QStringLiteral("Okno logowania dwuetapowego wymaga połączenia z bazą danych."));
    // The window owns this object and lends it to the code and setup steps, which run modally and
    // so end before it is destroyed.
    FTwoFactor = std::make_unique<TUserTwoFactor>(AConnection);
    setObjectName(QStringLiteral("frmTwoFactorAccount"));
    setWindowTitle(TitleText());
    setMinimumWidth(700);
    TLayoutGroup* state = AddGroup(Body(), QStringLiteral("Stan"));
    FStateLabel = AddLabel(state, QString());
    FStateLabel->setWordWrap(true);
    FComputerLabel = AddLabel(state, QString(), true);
    FRequiredLabel = AddLabel(state, QStringLiteral("Administrator wymaga logowania dwuetapowego dla tego konta - po wyłączeniu "
                                                    "program poprosi o ponowne włączenie (nowy kod QR) przy następnym logowaniu."),
                              true);
    TLayoutGroup* how = AddGroup(Body(), QStringLiteral("Jak to działa"));
    AddLabel(how, Format(QStringLiteral("Po haśle albo zapamiętanym logowaniu („Zaloguj jako...”) program prosi o 6-cyfrowy kod z "
                                        "aplikacji Google Authenticator na telefonie - najwyżej raz na %d dni na każdym komputerze. "
                                        "Bez telefonu wpisz kod zapasowy (8 cyfr, każdy działa tylko raz)."),
                         TwoFactorTrustDays),
             true);
    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FEnableButton = AddButton(row, QStringLiteral("Włącz..."), TAppIcon::aiVerify, [this] { EnableTwoFactor(); });
    FNewCodesButton = AddButton(row, QStringLiteral("Nowe kody zapasowe..."), TAppIcon::aiRefresh, [this] { NewRecoveryCodes(); });
    FForgetButton = AddButton(row, QStringLiteral("Zapomnij zaufane komputery"), TAppIcon::aiDelete, [this] { ForgetTrusted(); });
    FDisableButton = AddButton(row, QStringLiteral("Wyłącz..."), TAppIcon::aiNo, [this] { DisableTwoFactor(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { accept(); });
    // Has to come last, because it writes to the labels and buttons created above.
    RefreshState();
}

TfrmTwoFactorAccount::~TfrmTwoFactorAccount() = default;

std::function<void(TfrmTwoFactorAccount*)>& TfrmTwoFactorAccount::BeforeShowHook()
{
    static std::function<void(TfrmTwoFactorAccount*)> hook;
    return hook;
}

// Opens the account window for a stored user. Without a connection or with an Id of 0 it returns
// silently, as there is no account to manage.
void TfrmTwoFactorAccount::Execute(TDbConnection* AConnection, const TUser& AUser)
{
    if (!AConnection || AUser.Id == 0)
        return;
    // The schema is tested with a separate object first, because the window's constructor already
    // reads the user's state through RefreshState. On a database not yet updated the user gets an
    // explanation instead of the window.
    TUserTwoFactor probe(AConnection);
    if (!probe.SchemaExists()) {
        ShowInformation(QStringLiteral("Logowanie dwuetapowe będzie dostępne po aktualizacji bazy danych programu."),
                        QStringLiteral("Logowanie dwuetapowe"));
        return;
    }
    TfrmTwoFactorAccount form(nullptr, AConnection, AUser);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    if (form.result() != QDialog::Accepted)
        form.exec();
}

// Reloads FState and derives the texts and the enabled buttons from it. The methods below call it
// before deciding anything and again after a change, so FState is the last state read and not a
// live value.
void TfrmTwoFactorAccount::RefreshState()
{
    FState = FTwoFactor->State(FUser.Id);
    FStateLabel->setText(QStringLiteral("Logowanie dwuetapowe: ") + FState.Text() + QLatin1Char('.'));
    if (!FState.Enabled) {
        FComputerLabel->setText(QStringLiteral("Do zalogowania wystarczy hasło albo zapamiętane logowanie. Włącz logowanie "
                                               "dwuetapowe, aby program prosił też o kod z telefonu."));
    } else {
        // A value of 0 or less means that this computer has no current trust, so the text says a
        // code will be needed.
        const TDateTime until = TrustedUntil(*FTwoFactor, FConnection, FUser.Id);
        FComputerLabel->setText(until > 0 ? Format(QStringLiteral("Ten komputer jest zaufany do %s - do tego czasu kod z "
                                                                  "aplikacji nie jest potrzebny."),
                                                   DateTimeToText(until))
                                          : QStringLiteral("Ten komputer nie jest zaufany - przy logowaniu program poprosi o "
                                                           "kod z aplikacji."));
    }
    // Depends only on the administrator's requirement, so the note is shown whether two-step login
    // is on or off.
    SetControlVisible(FRequiredLabel, FState.Required);
    // Enabling is the exact opposite of the other three actions, which make sense only while
    // two-step login is on.
    FEnableButton->setEnabled(!FState.Enabled);
    FNewCodesButton->setEnabled(FState.Enabled);
    FForgetButton->setEnabled(FState.Enabled);
    FDisableButton->setEnabled(FState.Enabled);
}

// Lets the user approve AAction with a code. It relies on FState, so the callers run RefreshState
// first.
bool TfrmTwoFactorAccount::ConfirmWithCode(const QString& AAction)
{
    // During a lock the code window is not opened at all; the status says until when the lock
    // lasts.
    if (FState.LockedUntil > 0) {
        SetStatus(TwoFactorLockedText(FState.LockedUntil), true);
        return false;
    }
    QString message;
    if (TfrmTwoFactorCode::ExecuteConfirm(FTwoFactor.get(), FUser, AAction, message))
        return true;
    // The message is empty when the user simply cancelled, and the status line then keeps its
    // previous text.
    if (!message.isEmpty())
        SetStatus(message, true);
    return false;
}

// Runs the setup and returns whether two-step login is on afterwards. It is therefore also true
// when it was already on and no setup took place.
bool TfrmTwoFactorAccount::EnableTwoFactor()
{
    // The state may have changed elsewhere since the window was opened; without this a second
    // setup could start over an enabled one.
    RefreshState();
    if (!FState.Enabled) {
        try {
            RunSetup(*FTwoFactor, FConnection, FUser, FState.Required);
        } catch (const Exception& e) {
            LogErrorFmt(QStringLiteral("Nie włączono logowania dwuetapowego użytkownika %s: %s"), FUser.Login, e.Message());
            SetStatus(QStringLiteral("Nie można włączyć logowania dwuetapowego: ") + e.Message(), true);
        }
    }
    // The outcome is read from the stored state and not from RunSetup, so a cancelled or failed
    // setup is not reported as enabled.
    RefreshState();
    if (FState.Enabled)
        SetStatus(Format(QStringLiteral("Włączono logowanie dwuetapowe. Ten komputer jest zaufany przez %d dni."), TwoFactorTrustDays),
                  false);
    return FState.Enabled;
}

// Replaces the recovery codes after a confirmation by code. It returns false, with nothing
// replaced, if two-step login is off or the user does not confirm.
bool TfrmTwoFactorAccount::NewRecoveryCodes()
{
    RefreshState();
    if (!FState.Enabled ||
        !ConfirmWithCode(QStringLiteral("Nowe kody zapasowe - dotychczasowe kody zapasowe przestaną działać.")))
        return false;
    QStringList codes;
    try {
        codes = FTwoFactor->NewRecoveryCodes(FUser.Id);
    } catch (const Exception& e) {
        LogErrorFmt(QStringLiteral("Nie utworzono kodów zapasowych użytkownika %s: %s"), FUser.Login, e.Message());
        SetStatus(QStringLiteral("Nie można utworzyć kodów zapasowych: ") + e.Message(), true);
        return false;
    }
    LogInfoFmt(QStringLiteral("Użytkownik %s utworzył nowe kody zapasowe logowania dwuetapowego."), FUser.Login);
    // The codes are shown right after creation, since the window itself tells the user that they
    // will not be shown again.
    TfrmTwoFactorRecoveryCodes::Execute(FUser, codes);
    RefreshState();
    SetStatus(QStringLiteral("Utworzono nowe kody zapasowe - poprzednie przestały działać."), false);
    return true;
}

// Withdraws the trust from the user's computers. No code is asked for, as the effect is only that
// the next login requires one.
bool TfrmTwoFactorAccount::ForgetTrusted()
{
    try {
        FTwoFactor->ForgetTrusted(FUser.Id);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie można zapomnieć zaufanych komputerów: ") + e.Message(), true);
        return false;
    }
    // Reached only when ForgetTrusted succeeded. It must precede RefreshState, which reads the
    // trust of this computer again for its label.
    ClearTrust(FConnection, FUser.Id);
    LogInfoFmt(QStringLiteral("Użytkownik %s usunął zaufane komputery logowania dwuetapowego."), FUser.Login);
    RefreshState();
    SetStatus(QStringLiteral("Zapomniano zaufane komputery (także ten) - przy następnym logowaniu program poprosi o kod z aplikacji."),
              false);
    return true;
}

// Turns two-step login off after a confirmation by code. Returns true only when this call disabled
// it; if it was already off, the answer is false.
bool TfrmTwoFactorAccount::DisableTwoFactor()
{
    RefreshState();
    if (!FState.Enabled)
        return false;
    QString action = QStringLiteral("Wyłączenie logowania dwuetapowego.");
    // The user learns before confirming that the requirement remains and that the next login will
    // ask for a new setup.
    if (FState.Required)
        action += QStringLiteral(" Administrator wymaga go dla tego konta - przy następnym logowaniu program poprosi ") +
                  QStringLiteral("o ponowne włączenie.");
    if (!ConfirmWithCode(action))
        return false;
    try {
        FTwoFactor->Disable(FUser.Id);
    } catch (const Exception& e) {
        LogErrorFmt(QStringLiteral("Nie wyłączono logowania dwuetapowego użytkownika %s: %s"), FUser.Login, e.Message());
        SetStatus(QStringLiteral("Nie można wyłączyć logowania dwuetapowego: ") + e.Message(), true);
        return false;
    }
    ClearTrust(FConnection, FUser.Id);
    LogInfoFmt(QStringLiteral("Użytkownik %s wyłączył logowanie dwuetapowe."), FUser.Login);
    // Saved first because RefreshState overwrites FState, while the closing message should match
    // the warning given before the confirmation.
    const bool required = FState.Required;
    RefreshState();
    SetStatus(required ? QStringLiteral("Wyłączono logowanie dwuetapowe. Administrator wymaga go dla tego konta - przy następnym "
                                        "logowaniu program poprosi o ponowne włączenie (nowy kod QR).")
                       : QStringLiteral("Wyłączono logowanie dwuetapowe - do logowania wystarczy hasło. Usuń konto „QEV "
                                        "Software” z aplikacji na telefonie."),
              false);
    return true;
}

// Stores the two functions without calling them. The user and the repository are looked up at each
// click, so the button can be attached before anyone has logged in.
TTwoFactorButton::TTwoFactorButton(QObject* AOwner, TUserFunction AUser, TUsersFunction AUsers)
    : QObject(AOwner), FUser(std::move(AUser)), FUsers(std::move(AUsers))
{
}

// Creates the action and places it directly after AAfter in every widget where AAfter appears.
// AAfter must already be placed somewhere, since its positions are the only guide to where the new
// action goes.
TTwoFactorButton* TTwoFactorButton::Attach(QAction* AAfter, TUserFunction AUser, TUsersFunction AUsers)
{
    if (!AAfter || AAfter->associatedObjects().isEmpty())
        throw EArgumentException(
            QStringLiteral("Przycisk logowania dwuetapowego wymaga przycisku na wstążce (np. „Zmień hasło”)."));
    // The button object and the action share this owner and are deleted with it. If AAfter has no
    // parent, it becomes the owner itself.
    QObject* owner = AAfter->parent() ? AAfter->parent() : AAfter;
    auto* button = new TTwoFactorButton(owner, std::move(AUser), std::move(AUsers));
    auto* action = new QAction(QStringLiteral("Logowanie dwuetapowe"), owner);
    action->setToolTip(Format(QStringLiteral("Logowanie dwuetapowe: kod z aplikacji Google Authenticator na telefonie "
                                             "(najwyżej raz na %d dni na komputerze), kody zapasowe, zaufane komputery"),
                              30));
    action->setIcon(AppIcon(TAppIcon::aiVerify));
    button->FButton = action;
    // Passing the button as context ends the connection when the button is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(action, &QAction::triggered, button, [button] { button->Click(); });
    // A copy: inserting changes the lists being walked.
    const QList<QObject*> places = AAfter->associatedObjects();
    for (QObject* place : places) {
        auto* widget = qobject_cast<QWidget*>(place);
        // An action can also be associated with objects that are not widgets; these have no action
        // list to insert into.
        if (!widget)
            continue;
        const QList<QAction*> actions = widget->actions();
        const qsizetype at = actions.indexOf(AAfter);
        if (at < 0)
            continue;
        // Qt inserts before a given action, so the one following AAfter is passed. With three
        // actions and AAfter at index 1 that is index 2; with AAfter last, nullptr appends the new
        // action at the end.
        widget->insertAction(at + 1 < actions.size() ? actions.at(at + 1) : nullptr, action);
    }
    return button;
}

// Opens the account window for the user known at this moment. A missing function, a user with Id 0
// or a missing repository makes the click do nothing.
void TTwoFactorButton::Click()
{
    const TUser user = FUser ? FUser() : TUser();
    TUserRepository* users = FUsers ? FUsers() : nullptr;
    if (user.Id == 0 || !users)
        return;
    TfrmTwoFactorAccount::Execute(&users->Connection(), user);
}
