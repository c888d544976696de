/*
 * Keeps the state of one reset and declares its two steps: SendCode, then ResetPassword. The user
 * lookup, password saving, mail settings, mail sender and clock can each be replaced through a
 * setter, so the same steps also run without a database or real mail. Both steps report through a
 * message and a TPasswordResetField, which tells the window which input the message concerns.
 */
#pragma once
// Password reset by a one-time code sent by e-mail: the code lives only as its SHA-256 digest in this
// object, for one reset window; it expires after 15 minutes and dies after 5 wrong entries.

#include "platform/rtl/DateTime.h"
#include "users/uMailSettings.h"
#include "users/uUsers.h"

#include <QString>
#include <functional>
#include <memory>

class TUserRepository;

// prfNone goes with success and with failures that no input can mend, such as a mail or saving
// error.
enum class TPasswordResetField { prfNone, prfLogin, prfCode, prfPassword, prfPasswordConfirm };
using enum TPasswordResetField;

using TPasswordResetFindFunc = std::function<bool(const QString& ALogin, TUser& AUser)>;
using TPasswordResetSaveProc = std::function<void(qint32 AUserId, const QString& ANewPassword)>;
using TPasswordResetMailFunc = std::function<bool(const TUser& AUser, TMailSettings& ASettings, QString& AMessage)>;

// Tied to the 1000000 in CodeOfRandom: raising only this number would add leading zeros but no
// further codes.
inline constexpr int PasswordResetCodeDigits = 6;
// Keep it a multiple of 60: the mail and the message show it divided by 60 as an integer, so 900
// gives 15 but 90 would give 1.
inline constexpr int PasswordResetValidSeconds = 900;
inline constexpr int PasswordResetResendSeconds = 60;
inline constexpr int PasswordResetMaxAttempts = 5;

class TPasswordReset {
public:
    explicit TPasswordReset(TUserRepository* AUsers = nullptr);

    const TUser& User() const { return FUser; }
    const QString& Recipients() const { return FRecipients; }
    const TPasswordResetFindFunc& FindUserFunc() const { return FFindUserFunc; }
    void SetFindUserFunc(TPasswordResetFindFunc AFunc) { FFindUserFunc = std::move(AFunc); }
    const TPasswordResetSaveProc& SavePasswordProc() const { return FSavePasswordProc; }
    void SetSavePasswordProc(TPasswordResetSaveProc AProc) { FSavePasswordProc = std::move(AProc); }
    const TPasswordResetMailFunc& MailSettingsFunc() const { return FMailSettingsFunc; }
    void SetMailSettingsFunc(TPasswordResetMailFunc AFunc) { FMailSettingsFunc = std::move(AFunc); }
    const std::shared_ptr<IMailSender>& Sender() const { return FSender; }
    // May stay null; SendCode then gets a sender from NewMailSender for that one message.
    void SetSender(std::shared_ptr<IMailSender> ASender) { FSender = std::move(ASender); }
    const std::function<TDateTime()>& NowFunc() const { return FNowFunc; }
    void SetNowFunc(std::function<TDateTime()> AFunc) { FNowFunc = std::move(AFunc); }
    const QString& ProgramTitle() const { return FProgramTitle; }
    void SetProgramTitle(const QString& ATitle) { FProgramTitle = ATitle; }

    // Call this first and again for a new code; success resets the count of wrong entries.
    bool SendCode(const QString& ALogin, QString& AMessage, TPasswordResetField& AField);
    bool ResetPassword(const QString& ACode, const QString& ANewPassword, const QString& AConfirm, QString& AMessage,
                       TPasswordResetField& AField);
    bool HasCode() const;
    int ResendWaitSeconds() const;

    static QString GenerateCode();
    // The code of a random 32-bit number: its remainder of 1,000,000 with leading zeros.
    static QString CodeOfRandom(quint32 ARandom);
    static QString MaskEmail(const QString& AAddresses);
    // The mail with the code, as it is sent.
    static TMailMessage BuildMail(const QString& ARecipients, const QString& ALogin, const QString& AProgramTitle,
                                  const QString& ACode, const QString& AComputer);

private:
    TDateTime Clock() const;
    void DropCode();

    TPasswordResetFindFunc FFindUserFunc;
    TPasswordResetSaveProc FSavePasswordProc;
    TPasswordResetMailFunc FMailSettingsFunc;
    std::shared_ptr<IMailSender> FSender;
    std::function<TDateTime()> FNowFunc;
    QString FProgramTitle;
    // The user of the last code sent. ResetPassword takes the Id from here and has no login
    // parameter, so the password is saved for the user to whom the code was mailed.
    TUser FUser;
    QString FRecipients;
    QString FCodeHash;
    // 0 means that nothing has been sent yet. It is kept when the code is dropped, unlike the two
    // members below.
    TDateTime FSentAt = 0;
    TDateTime FExpiresAt = 0;
    int FAttempts = 0;
};
