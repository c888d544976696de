/*
 * Converts gateways and sign methods to stored codes and Polish captions, fills requests and
 * locally made outcomes, and runs the form-version check. The check goes through one process-wide
 * slot: SetKrFormChecker fills it and CheckKrForm reads it at each call, so installing or clearing
 * a checker affects the next check. Outcomes made here for a cancelled or failed exchange carry
 * states that AnsweredState answers with false.
 */
#include "ledger/core/uKrSubmission.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

TKrFormChecker& KrFormCheckerSlot()
{
    static TKrFormChecker slot;
    return slot;
}

} // namespace

QString TKrSubmissionResult::Text() const
{
    // Code 0 stands for no code: 200 with " OK " gives "200 - OK", 0 gives "OK".
    if (Code != 0)
        return Format(QStringLiteral("%d - %s"), Code, Message.trimmed());
    return Message.trimmed();
}

QString KrGatewayCode(TKrGateway AGateway) { return AGateway == kgwTest ? QStringLiteral("TEST") : QStringLiteral("PROD"); }

TKrGateway KrGatewayFromCode(const QString& AText)
{
    // Case and outer spaces are ignored, so " test " gives kgwTest; other text, even empty, means
    // production.
    return AText.trimmed().compare(QLatin1String("TEST"), Qt::CaseInsensitive) == 0 ? kgwTest : kgwProduction;
}

QString KrGatewayCaption(TKrGateway AGateway)
{
    return AGateway == kgwTest ? QStringLiteral("testowa") : QStringLiteral("produkcyjna");
}

// The ordinal is the stored value, so reordering the enum would change the meaning of saved
// records.
int KrSignMethodToDb(TKrSignMethod AMethod) { return static_cast<int>(AMethod); }

TKrSignMethod KrSignMethodFromDb(int ACode)
{
    // The limit 3 is the ordinal of ksmSignedOutside; a method added after it needs a higher
    // limit.
    return ACode >= 0 && ACode <= 3 ? static_cast<TKrSignMethod>(ACode) : ksmNone;
}

QString KrSignMethodCaption(TKrSignMethod AMethod)
{
    switch (AMethod) {
    case ksmAuthData: return QString::fromUtf8("dane autoryzujące");
    case ksmQualified: return QStringLiteral("podpis kwalifikowany");
    case ksmSignedOutside: return QStringLiteral("podpisany poza programem");
    case ksmNone: break;
    }
    return {};
}

void InitKrSubmissionRequest(TKrSubmissionRequest& ARequest, qint32 ACompanyId, const QString& AStructure,
                             const QString& ATitle, const QString& AFileName, const QString& AXml, bool ACorrection)
{
    // Resets a reused request before filling it.
    ARequest = TKrSubmissionRequest();
    ARequest.CompanyId = ACompanyId;
    ARequest.Structure = AStructure;
    ARequest.Title = ATitle;
    ARequest.FileName = AFileName;
    ARequest.Xml = AXml;
    ARequest.Correction = ACorrection;
}

TKrSubmissionResult KrSubmissionCancelled()
{
    TKrSubmissionResult r;
    r.State = kssCancelled;
    r.Message = QString::fromUtf8("Anulowano wysyłkę.");
    return r;
}

TKrSubmissionResult KrSubmissionError(const QString& AMessage, int ACode)
{
    TKrSubmissionResult r;
    r.State = kssError;
    r.Code = ACode;
    r.Message = AMessage;
    return r;
}

TKrFormCheck InitKrFormCheck() { return {}; }

void SetKrFormChecker(TKrFormChecker AChecker) { KrFormCheckerSlot() = std::move(AChecker); }

const TKrFormChecker& KrFormChecker() { return KrFormCheckerSlot(); }

TKrFormCheck CheckKrForm(const QString& AFormCode, const QString& AFormName, const QString& AVariant,
                         TDateTime APeriodStart, TDateTime APeriodEnd)
{
    TKrFormCheck result = InitKrFormCheck();
    // A copy, so the running checker survives a replacement of the slot.
    const TKrFormChecker checker = KrFormChecker();
    if (!checker)
        return result;
    try {
        return checker(AFormCode, AFormName, AVariant, APeriodStart, APeriodEnd);
    } catch (const Exception& e) {
        // Unknown is neither current nor outdated, so callers must handle it separately.
        result.State = kfsUnknown;
        result.Text = Format(QString::fromUtf8("Nie sprawdzono aktualności wzoru %s: %s"), AFormName, e.Message());
        return result;
    }
}
