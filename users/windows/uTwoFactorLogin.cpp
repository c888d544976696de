/*
 * Adds a second factor to the login window by wrapping the user check and password change it
 * already holds. The wrapped check calls SecondStep, which asks TUserTwoFactor what the user needs
 * and then lets the sign-in pass, opens the code window or goes through RunSetup. The bool result
 * says whether the sign-in may go on, while APassed says whether a code or a set-up was really
 * completed. Only a completed one stores the user's id, which the password wrapper compares later
 * before it trusts the computer again.
 */
#include "users/windows/uTwoFactorLogin.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "users/uUserTwoFactor.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uTwoFactorForm.h"

#include <QFileInfo>
#include <memory>

namespace {

const QString TwoFactorCheckFailedText = QStringLiteral(
    "Nie udało się sprawdzić logowania dwuetapowego (błąd bazy danych). Spróbuj zalogować się ponownie; jeżeli błąd się "
    "powtarza, skontaktuj się z administratorem.");
const QString TwoFactorNoCodeText = QStringLiteral(
    "Logowanie przerwane - bez kodu z aplikacji Google Authenticator nie ma możliwości zalogowania na tym komputerze.");

} // namespace

QString TwoFactorLockedText(TDateTime AUntil)
{
    return Format(QStringLiteral("Zbyt wiele błędnych kodów - logowanie dwuetapowe zablokowane do %s. Spróbuj ponownie później."),
                  DateTimeToText(AUntil));
}

// Builds the account label as login@database: " anna " with "C:\data\firm.fdb" gives "anna@firm".
// Without a connection or a database name the trimmed login stands alone.
QString AccountName(const QString& ALogin, const TDbConnection* AConnection)
{
    QString account = ALogin.trimmed();
    if (!AConnection)
        return account;
    QString database = AConnection->Database().trimmed();
    if (database.isEmpty())
        return account;
    // A name without slashes is kept whole, dots included. In a path the backslashes are turned
    // first, because QFileInfo takes them as separators only on Windows; completeBaseName then
    // drops just the last extension.
    if (database.contains(QLatin1Char('\\')) || database.contains(QLatin1Char('/'))) {
        QString path = database;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        database = QFileInfo(path).completeBaseName();
    }
    return account + QLatin1Char('@') + database;
}

// A set-up that is not completed returns before anything is logged, shown or trusted. Exceptions
// are left to the caller.
bool RunSetup(TUserTwoFactor& ATwoFactor, TDbConnection* AConnection, const TUser& AUser, bool ARequired)
{
    const QString account = AccountName(AUser.Login, AConnection);
    QStringList codes;
    if (!TfrmTwoFactorSetup::Execute(&ATwoFactor, AUser, account, ARequired, codes))
        return false;
    LogInfoFmt(QStringLiteral("Użytkownik %s włączył logowanie dwuetapowe (kod z aplikacji, konto %s)."), AUser.Login, account);
    if (!codes.isEmpty())
        TfrmTwoFactorRecoveryCodes::Execute(AUser, codes);
    TrustThisComputer(ATwoFactor, AConnection, AUser.Id);
    return true;
}

// True with APassed false means that no second factor was asked for: no connection, no positive
// id, no two-factor tables or no need. Every false return has put a text for the user in AMessage.
bool SecondStep(TDbConnection* AConnection, const TUser& AUser, QString& AMessage, bool& APassed)
{
    AMessage.clear();
    APassed = false;
    if (!AConnection || AUser.Id <= 0)
        return true;
    TUserTwoFactor twoFactor(AConnection);
    TTwoFactorNeed need = tfnNone;
    TTwoFactorState state;
    // Reading comes before any window opens, so a failed read refuses the sign-in instead of
    // skipping the step. The state is loaded only for tfnCode, where the lock matters.
    try {
        if (!twoFactor.SchemaExists()) {
            LogWarningFmt(QStringLiteral("Logowanie użytkownika %s bez drugiego etapu - baza danych bez tabel logowania "
                                         "dwuetapowego (przed aktualizacją)."),
                          AUser.Login);
            return true;
        }
        const TTrustedComputer trust = LoadTrust(AConnection, AUser.Id);
        need = twoFactor.LoginNeed(AUser.Id, trust.Selector, trust.Secret);
        if (need == tfnCode)
            state = twoFactor.State(AUser.Id);
    } catch (const Exception& e) {
        AMessage = TwoFactorCheckFailedText;
        LogErrorFmt(QStringLiteral("Logowanie użytkownika %s odrzucone - nie sprawdzono logowania dwuetapowego: %s"),
                    AUser.Login, e.Message());
        return false;
    }
    if (need == tfnNone)
        return true;
    if (need == tfnCode) {
        // Checked before the code window opens, so a locked user sees the end of the lock instead
        // of a prompt.
        if (state.LockedUntil > 0) {
            AMessage = TwoFactorLockedText(state.LockedUntil);
            LogWarningFmt(QStringLiteral("Logowanie użytkownika %s odrzucone - blokada kodów z aplikacji do %s."), AUser.Login,
                          DateTimeToText(state.LockedUntil));
            return false;
        }
        QString refusal;
        if (TfrmTwoFactorCode::ExecuteLogin(&twoFactor, AUser, refusal)) {
            APassed = true;
            const TDateTime until = TrustThisComputer(twoFactor, AConnection, AUser.Id);
            LogInfoFmt(QStringLiteral("Logowanie dwuetapowe: użytkownik %s podał poprawny kod%s."), AUser.Login,
                       until > 0 ? QStringLiteral(" - komputer zaufany do ") + DateTimeToText(until) : QString());
            return true;
        }
        // An empty refusal means the window gave no reason of its own, so the general text is
        // used.
        AMessage = refusal.isEmpty() ? TwoFactorNoCodeText : refusal;
        LogWarningFmt(QStringLiteral("Logowanie użytkownika %s przerwane w drugim etapie: %s"), AUser.Login, AMessage);
        return false;
    }
    // What remains is a required set-up; an exception in it refuses the sign-in just like a failed
    // check.
    bool enabled = false;
    try {
        enabled = RunSetup(twoFactor, AConnection, AUser, true);
    } catch (const Exception& e) {
        AMessage = TwoFactorCheckFailedText;
        LogErrorFmt(QStringLiteral("Logowanie użytkownika %s odrzucone - nie sprawdzono logowania dwuetapowego: %s"),
                    AUser.Login, e.Message());
        return false;
    }
    if (enabled) {
        APassed = true;
        return true;
    }
    AMessage = QStringLiteral("Administrator wymaga logowania dwuetapowego dla tego konta - bez jego włączenia nie ma "
                              "możliwości zalogowania.");
    LogWarningFmt(QStringLiteral("Logowanie użytkownika %s przerwane - administrator wymaga logowania dwuetapowego, użytkownik "
                                 "go nie włączył."),
                  AUser.Login);
    return false;
}

// Call it after the window has got its own functions: they are captured here, and setting them
// later would replace the wrappers. AConnection is captured as a plain pointer and must outlive
// their use.
void TTwoFactorLogin::Configure(TfrmLogin* ALogin, TDbConnection* AConnection)
{
    if (!ALogin || !AConnection)
        return;
    // The id verified by a code or a set-up in this sign-in, shared by the two wrapped functions.
    auto verifiedId = std::make_shared<qint32>(0);
    const TCheckUserFunc previous = ALogin->CheckUserFunc();
    ALogin->SetCheckUserFunc([AConnection, previous, verifiedId](const TUser& AUser, QString& AMessage) {
        bool passed = false;
        const bool allowed = SecondStep(AConnection, AUser, AMessage, passed);
        if (allowed && passed)
            *verifiedId = AUser.Id;
        // The earlier check runs after the second step and can still refuse the sign-in.
        if (allowed && previous)
            return previous(AUser, AMessage);
        return allowed;
    });
    const TChangePasswordProc change = ALogin->ChangePasswordProc();
    if (change) {
        ALogin->SetChangePasswordProc([AConnection, change, verifiedId](qint32 AUserId, const QString& APassword) {
            // The change goes first, so if it throws, no trust is stored. The shared id starts at
            // 0 and matches no real user until a code or set-up succeeds.
            change(AUserId, APassword);
            if (AUserId == *verifiedId) {
                TUserTwoFactor twoFactor(AConnection);
                TrustThisComputer(twoFactor, AConnection, AUserId);
            }
        });
    }
}
