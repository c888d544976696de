#pragma once
// Outgoing mail of the program: the SMTP account of a company (company 0 = the program's own) kept in the
// program parameters "poczta.<company id>.<key>", the checks of settings and address lists, and the one sender,
// which sends over SMTP through the network layer (libcurl): certificates always verified, SMTPS on port 465
// and STARTTLS required on other ports when SSL is asked for; names and addresses with control characters
// are refused and header texts encoded, so no text can add headers.

#include "platform/net/Smtp.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TProgramParameters;

ARDENO_DECLARE_EXCEPTION(EMailError, Exception);
// Sending refused by the mail-sending right check before anything went out.
ARDENO_DECLARE_EXCEPTION(EMailBlockedError, EMailError);

struct TMailSettings {
    QString Host;
    int Port = 465;
    bool UseSsl = true;
    QString UserName;
    QString Password; // in clear in memory only; never logged
    QString FromAddress;
    QString FromName;
    bool CopyToSelf = true;
    bool SavedByAdmin = false;

    bool IsConfigured() const;
    QString ValidationError() const;
    QString FromText() const;
};

struct TMailMessage {
    QString ToAddress;
    QString CcAddress;
    QString Subject;
    QString Body;
    QStringList Attachments; // file paths
};

// What goes to the server: the account, the envelope (Bcc receivers included) and the message bytes.
struct TPreparedMail {
    TSmtpServer Server;
    QString MailFrom;
    QStringList Recipients;
    QByteArray Data;
};

class IMailSender {
public:
    virtual ~IMailSender() = default;
    virtual void Send(const TMailSettings& ASettings, const TMailMessage& AMessage) = 0;
};

class TCdoMailSender : public IMailSender {
public:
    void Send(const TMailSettings& ASettings, const TMailMessage& AMessage) override;
    static TPreparedMail BuildMessage(const TMailSettings& ASettings, const TMailMessage& AMessage);
};

QStringList SplitEmailList(const QString& AText);
// The mail unit's own address rule; db/uCompany.h has another IsValidEmail for company data, hence the
// unit name as a namespace.
namespace uMailSettings {
bool IsValidEmail(const QString& AText);
}
bool IsValidEmailList(const QString& AText);
QString NormalizeEmailList(const QString& AText);
std::shared_ptr<IMailSender> NewMailSender();
// Raises EMailBlockedError with MailSendingBlockReason when it is not empty.
std::shared_ptr<IMailSender> CheckedMailSender(int ACompanyId);

// The mail-sending right check of a company: a reason text refuses, empty allows. An empty slot until a
// module installs one.
using TMailSendingRightHook = std::function<QString(int ACompanyId)>;
TMailSendingRightHook& MailSendingRightHook();
// The reason of the installed check; empty without one. A check that fails refuses with its message.
QString MailSendingBlockReason(int ACompanyId);

// The company's parameter name of a key: "poczta.<id>.<key>".
QString MailParameterName(int ACompanyId, const QString& AKey);

struct TMailSettingsStore {
    static void Load(TProgramParameters* AParameters, int ACompanyId, TMailSettings& ASettings, QString& AError);
    // SavedByAdmin is stored from the session user, whatever ASettings holds. Refused (EMailError) with nobody
    // signed in, and for the program's own account (company id 0) unless an administrator saves it.
    static void Save(TProgramParameters* AParameters, int ACompanyId, const TMailSettings& ASettings);
};

QList<int> ConfiguredMailCompanyIds(TProgramParameters* AParameters);

using TMailCompanyFilter = std::function<bool(int)>;
bool FindPasswordResetMailSettings(TProgramParameters* AParameters, const TMailCompanyFilter& ACompanyFilter,
                                   TMailSettings& ASettings, QString& AMessage);
