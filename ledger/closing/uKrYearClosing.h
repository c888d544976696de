#pragma once
// The year-end closing of the books as values: the closing accounts of a company, the eleven steps with
// their kinds and states, the closing status of a fiscal year, the history of closing and reopening, the
// income tax offered by the CIT module, the result distribution lines and the user's rights on the closing.
// No database access here.

#include "ledger/core/uKr.h"
#include "ledger/core/uKrOpenItems.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>

struct TKrClosingSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString CostSettlementAccount;
    QString ResultAccount;
    QString IncomeTaxAccount;
    QString TaxLiabilityAccount;
    QString RetainedResultAccount;
    QString ReserveCapitalAccount;
    QString DividendAccount;
    qint32 Version = 0;
};

enum class TKrClosingStep {
    kcsMonths, kcsBuffer, kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory, kcsCostSettlement,
    kcsResultTransfer, kcsIncomeTax, kcsTaxTransfer, kcsCloseYear
};
using enum TKrClosingStep;
inline constexpr int KrClosingStepCount = 11;

enum class TKrClosingStepKind { kckCheck, kckConfirmation, kckDocument, kckYear };
using enum TKrClosingStepKind;

enum class TKrClosingStepStatus { kssPending, kssDone, kssNotApplicable };
using enum TKrClosingStepStatus;

struct TKrClosingStepState {
    TKrClosingStep Step = kcsMonths;
    TKrClosingStepStatus Status = kssPending;
    QString Info;
    QString Note;
    QString ConfirmedBy;
    TDateTime ConfirmedAt = 0;
    Currency Amount;
    qint32 DocumentCount = 0;
    QString DocumentNumbers;

    bool IsFinished() const { return Status == kssDone || Status == kssNotApplicable; }
};
using TKrClosingStepStates = QList<TKrClosingStepState>;
struct TKrClosingStepStateArrayHelper : TKrArrayHelper<TKrClosingStepState> {
    static int IndexOfStep(const TKrClosingStepStates& AStates, TKrClosingStep AStep);
};

struct TKrClosingStatus {
    TKrYear Year;
    TKrClosingStepStates Steps;
    Currency GrossResult;
    Currency IncomeTax;
    qint32 NextYearId = 0;
    qint32 OpeningBalanceCount = 0;

    Currency NetResult() const { return GrossResult - IncomeTax; }
    TKrClosingStepState StepState(TKrClosingStep AStep) const;
    bool FirstOpenStepBefore(TKrClosingStep AStep, TKrClosingStep& AOpen) const;
};

enum class TKrYearHistoryAction { kyaClose, kyaReopen };
using enum TKrYearHistoryAction;

struct TKrYearHistory {
    qint32 Id = 0;
    qint32 YearId = 0;
    TKrYearHistoryAction Action = kyaClose;
    QString Reason;
    QString UserName;
    TDateTime ChangedAt = 0;
};
using TKrYearHistories = QList<TKrYearHistory>;
using TKrYearHistoryArrayHelper = TKrArrayHelper<TKrYearHistory>;

// The year's income tax as the corporate-income-tax module computes it.
class IKrIncomeTaxSource {
public:
    virtual ~IKrIncomeTaxSource() = default;
    // AInfo explains the answer either way.
    virtual bool AnnualIncomeTax(qint32 ACompanyId, qint32 AYearId, Currency& AAmount, QString& AInfo) = 0;
};

enum class TKrDistributionKind { kdkReserveCapital, kdkDividend, kdkOtherCapital, kdkLossCoverage };
using enum TKrDistributionKind;

struct TKrDistributionLine {
    TKrDistributionKind Kind = kdkReserveCapital;
    QString AccountNumber;
    Currency Amount;

    bool IsLossCoverage() const { return Kind == kdkLossCoverage; }
};
using TKrDistributionLines = QList<TKrDistributionLine>;
using TKrDistributionLineArrayHelper = TKrArrayHelper<TKrDistributionLine>;

struct TKrClosingAccess {
    QString UserName;
    bool IsAdmin = false;
    TUserPermissions Closing;

    bool CanEdit() const { return Closing.Contains(upEdit); }
    bool CanReopen() const { return IsAdmin && Closing.Contains(upEdit); }
};

void InitKrClosingSettings(TKrClosingSettings& ASettings, qint32 ACompanyId);
// Empty when valid, else the first error.
QString ValidateKrClosingSettings(const TKrClosingSettings& ASettings);

int KrClosingStepToDb(TKrClosingStep AStep);
// Raises EKrError for a code outside 1..11.
TKrClosingStep KrClosingStepFromDb(int ACode);
int KrYearHistoryActionToDb(TKrYearHistoryAction AAction);
// Raises EKrError for a code other than 1 and 2.
TKrYearHistoryAction KrYearHistoryActionFromDb(int ACode);

QString KrClosingStepCaption(TKrClosingStep AStep);
QString KrClosingStepKindCaption(TKrClosingStepKind AKind);
QString KrClosingStepStatusCaption(TKrClosingStepStatus AStatus);
QString KrYearHistoryActionCaption(TKrYearHistoryAction AAction);
QString KrDistributionKindCaption(TKrDistributionKind AKind);
TKrClosingStepKind KrClosingStepKindOf(TKrClosingStep AStep);

TKrClosingAccess KrClosingAccessOf(const TUser& AUser);
