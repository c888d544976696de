#pragma once
// The employment history from before the program: the contracts a person had with the company before the
// transition day and the dated changes of their terms, checked as a whole and turned into ordinary contracts
// with their changes. Keeps no state and no table; the payroll store saves what it plans.

#include "payroll/model/uParentalRights.h" // PeriodsOverlap
#include "payroll/model/uPayroll.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

class TPayrollRepository;

enum class TEmploymentHistoryRowKind { hrkContract, hrkChange };

QString EmploymentHistoryRowKindText(TEmploymentHistoryRowKind AKind);

struct TEmploymentHistoryRow {
    TEmploymentHistoryRowKind Kind = TEmploymentHistoryRowKind::hrkContract;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // contract only; 0: no end
    TEmploymentKind ContractKind = TEmploymentKind::ekProbation;
    QString Number; // empty: the program's next number when saved
    QString Position;
    qint32 WorkTimeNumerator = 0; // of a change 0: unchanged
    qint32 WorkTimeDenominator = 0;
    TEmploymentPayKind PayKind = TEmploymentPayKind::epkMonthly;
    Currency Amount; // of a change read by its contract's pay kind

    static TEmploymentHistoryRow NewContract(TDateTime ADate);
    static TEmploymentHistoryRow NewChange(TDateTime ADate);
    // "3/4"; empty when either number is below 1.
    QString WorkTimeText() const;
};
using TEmploymentHistoryRows = QList<TEmploymentHistoryRow>;

struct TEmploymentHistorySettings {
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime Transition = 0; // the first day settled here; the first of a month
    qint32 PriorMonths = 0;   // at earlier employers, 0..840
    TEducationLevel Education = TEducationLevel::elNone;
};

struct TEmploymentHistoryContract {
    qint32 Row = 0; // 1-based position of the input row
    TEmploymentContract Contract;
    TEmploymentChanges Changes; // oldest first
    bool AutoNumber = false;
};
using TEmploymentHistoryPlan = QList<TEmploymentHistoryContract>;

inline constexpr int EmploymentHistoryMaxRows = 200;
inline constexpr int EmploymentHistoryMaxPriorMonths = 840;
extern const QString EmploymentHistoryAutoNumber; // "UP/przebieg"

// Whole calendar months from AStart to AEnd inclusive; 0 without a start or for a reversed period.
int CompletedMonths(TDateTime AStart, TDateTime AEnd);
// "01.03.2015 - 31.12.2019", or "... - bez daty zakończenia" for ATo 0.
QString PeriodText(TDateTime AFrom, TDateTime ATo);

class TEmploymentHistory {
public:
    // Checks the whole history against the person's saved contracts (AExisting) and builds the contracts,
    // oldest first; writes nothing. Refusals are EPayrollError naming rows by their input position.
    static TEmploymentHistoryPlan Plan(const TEmploymentHistorySettings& ASettings, const TEmploymentHistoryRows& ARows,
                                       const TEmploymentContracts& AExisting);
    // Plans against what is stored and saves every contract and change as one unit: a failure leaves
    // nothing of the call behind (within a caller's transaction only this call's writes are undone).
    static TEmploymentHistoryPlan Save(TPayrollRepository* ARepository, const TEmploymentHistorySettings& ASettings,
                                       const TEmploymentHistoryRows& ARows, const QString& AUser);
};
