#pragma once
// How the ledger asks for an official file to be sent and reads the outcome, and the check that the form
// a file is built on is still in force. The sending itself is done by the electronic-filing module.

#include "platform/rtl/DateTime.h"

#include <QString>
#include <functional>

enum class TKrGateway { kgwProduction, kgwTest };
using enum TKrGateway;
enum class TKrSignMethod { ksmNone, ksmAuthData, ksmQualified, ksmSignedOutside };
using enum TKrSignMethod;
enum class TKrSubmissionState { kssCancelled, kssError, kssSent, kssInProgress, kssAccepted, kssRejected };
using enum TKrSubmissionState;
enum class TKrFormState { kfsCurrent, kfsUnknown, kfsNewer, kfsExpired, kfsNoForm };
using enum TKrFormState;

// The sign methods a structure allows (bit n = method with ordinal n).
class TKrSignMethods {
public:
    constexpr TKrSignMethods() = default;
    constexpr TKrSignMethods(std::initializer_list<TKrSignMethod> AMethods)
    {
        for (TKrSignMethod m : AMethods) Include(m);
    }
    constexpr bool Contains(TKrSignMethod AMethod) const { return (FBits & Bit(AMethod)) != 0; }
    constexpr void Include(TKrSignMethod AMethod) { FBits = static_cast<unsigned char>(FBits | Bit(AMethod)); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TKrSignMethods&) const = default;

private:
    static constexpr unsigned char Bit(TKrSignMethod AMethod) { return static_cast<unsigned char>(1u << static_cast<int>(AMethod)); }
    unsigned char FBits = 0;
};

struct TKrSubmissionRequest {
    qint32 CompanyId = 0;
    QString Structure;
    QString Title;
    QString FileName;
    QString Xml;
    bool Correction = false;
};

struct TKrSubmissionResult {
    TKrSubmissionState State = kssCancelled;
    TKrGateway Gateway = kgwProduction;
    TKrSignMethod Method = ksmNone;
    QString Reference;
    int Code = 0;
    QString Message;
    QString Upo;

    // "%d - %s" with the code when there is one, else the trimmed message.
    QString Text() const;
    // The state the answer gives a sent record: ASent while it waits, AAccepted or ARejected. False for a
    // cancelled or failed exchange, which changes nothing (AState is then ASent).
    template <typename TState>
    bool AnsweredState(TState ASent, TState AAccepted, TState ARejected, TState& AState) const
    {
        AState = ASent;
        switch (State) {
        case kssSent:
        case kssInProgress: return true;
        case kssAccepted: AState = AAccepted; return true;
        case kssRejected: AState = ARejected; return true;
        case kssCancelled:
        case kssError: break;
        }
        return false;
    }
};

struct TKrFormCheck {
    TKrFormState State = kfsCurrent;
    QString Text;

    bool IsCurrent() const { return State == kfsCurrent; }
    bool IsOutdated() const { return State == kfsNewer || State == kfsExpired || State == kfsNoForm; }
};

QString KrGatewayCode(TKrGateway AGateway);
TKrGateway KrGatewayFromCode(const QString& AText);
QString KrGatewayCaption(TKrGateway AGateway);
int KrSignMethodToDb(TKrSignMethod AMethod);
// A code outside 0..3 gives ksmNone.
TKrSignMethod KrSignMethodFromDb(int ACode);
QString KrSignMethodCaption(TKrSignMethod AMethod);

void InitKrSubmissionRequest(TKrSubmissionRequest& ARequest, qint32 ACompanyId, const QString& AStructure,
                             const QString& ATitle, const QString& AFileName, const QString& AXml, bool ACorrection);
TKrSubmissionResult KrSubmissionCancelled();
TKrSubmissionResult KrSubmissionError(const QString& AMessage, int ACode);

class IKrSubmission {
public:
    virtual ~IKrSubmission() = default;
    virtual TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) = 0;
    virtual TKrSubmissionResult CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway AGateway) = 0;
};

// The form-version checker: (form code, form or schema name, variant, period start, period end).
using TKrFormChecker = std::function<TKrFormCheck(const QString&, const QString&, const QString&, TDateTime, TDateTime)>;

TKrFormCheck InitKrFormCheck();
// The one slot of the program: the link layer installs its checker here and clears it when it unlinks.
void SetKrFormChecker(TKrFormChecker AChecker);
const TKrFormChecker& KrFormChecker();
// Every form counts as current while no checker is installed; a checker failing with the program's
// exception gives kfsUnknown with the reason.
TKrFormCheck CheckKrForm(const QString& AFormCode, const QString& AFormName, const QString& AVariant,
                         TDateTime APeriodStart, TDateTime APeriodEnd);
