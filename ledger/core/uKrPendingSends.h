#pragma once
// The ledger's annual files sent to the tax authority and still waiting for their final status: the
// JPK_KR_PD and JPK_ST_KR files, as far as the collector of official receipts needs them (the CIT-8
// returns have their record and store interface in the income-tax module). The stores and windows
// implement the interfaces here and fill the refresh slots when they are built.

#include "ledger/core/uKrSubmission.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <functional>
#include <vector>

enum class TKrJpkState { kjsCreated, kjsSent, kjsAccepted, kjsRejected };
using enum TKrJpkState;
enum class TKrJpkPurpose { kjpFiling, kjpCorrection };
using enum TKrJpkPurpose;

// One stored JPK_KR_PD or JPK_ST_KR file of a fiscal year.
struct TKrJpkFile {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    QString Structure;
    TKrJpkPurpose Purpose = kjpFiling;
    QString Reference;
    TDateTime SentAt = 0;
    QString StatusMessage;
    TKrGateway Gateway = kgwProduction;
    qint32 StatusCode = 0;
};

// "JPK_KR_PD - złożenie", "JPK_ST_KR - korekta"; an empty structure reads as JPK_KR_PD.
QString KrJpkFileCaption(const TKrJpkFile& AFile);

// A store of JPK files (one per structure).
class IKrJpkFileStore {
public:
    virtual ~IKrJpkFileStore() = default;
    // Sent files with a reference number, of the company (0: all), without test-gateway sends unless
    // included, oldest send first.
    virtual std::vector<TKrJpkFile> GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway) = 0;
    // Stores the gateway's answer; False (nothing stored) for a cancelled or failed answer. AText starts
    // as the answer's text; a file already accepted or rejected keeps its state and its stored message.
    virtual bool ApplyFileStatus(qint32 AFileId, const TKrSubmissionResult& AResult, const QString& AUserName,
                                 TKrJpkState& AState, QString& AText) = 0;
};

// Refreshes the open windows of one company (0: any) and gives how many there were.
using TKrRefreshOpenFunc = std::function<int(qint32 ACompanyId)>;
// The slots the CIT-8, JPK_KR_PD and JPK_ST_KR windows fill while they are registered.
TKrRefreshOpenFunc& KrCit8RefreshOpenSlot();
TKrRefreshOpenFunc& KrJpkRefreshOpenSlot();
TKrRefreshOpenFunc& KrJpkStRefreshOpenSlot();
// The slot's answer; 0 while it is empty.
int KrRefreshOpen(const TKrRefreshOpenFunc& ASlot, qint32 ACompanyId);
