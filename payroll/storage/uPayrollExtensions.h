#pragma once
// The program-wide extension points of the payroll calculation: other payroll modules plug in components,
// item warnings, norms, duty minutes, night hours, leave rules and ledger-lock checks. They are filled at
// start-up and emptied at shutdown, while no payroll operation runs, so they are not locked; the callers
// iterate over copies.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/model/uWorkTimeRecord.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TPayrollRepository;
struct TLedgerMonthLock;

enum class TPayrollLedgerAction { plaUnapprove, plaApprove };

using TPayrollComponentProvider =
    std::function<TPayComponents(TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool AMain)>;
using TPayrollItemWarningProvider = std::function<QStringList(TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&)>;
using TPayrollBreastfeedingProvider = std::function<TBreastfeedingDayFunc(TPayrollRepository&, qint32 APersonId, TDateTime AFrom, TDateTime ATo)>;
using TPayrollDutyMinutesProvider = std::function<TDutyDayFunc(TPayrollRepository&, qint32 APersonId, TDateTime AFrom, TDateTime ATo)>;
using TPayrollDailyNormProvider = std::function<int(TPayrollRepository&, qint32 AContractId, TDateTime ADay)>;
using TPayrollNightHoursProvider =
    std::function<Currency(TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool AMain)>;
using TPayrollLeaveContractProc = std::function<void(TPayrollRepository&, const TEmploymentContract&, TLeaveContract&)>;
using TPayrollLeavePayProc = std::function<void(TPayrollRepository&, qint32 APersonId, TAbsenceDays&)>;
using TPayrollLeaveEquivalentFunc = std::function<bool(TPayrollRepository&, const TEmploymentContract&, int AYear, Currency AMonthlySalary,
                                                       Currency AHoursLeft, Currency& AAmount)>;
using TPayrollLedgerLockCheck = std::function<void(TLedgerMonthLock&, TDbConnection&, const TPayroll&, TPayrollLedgerAction)>;

// An ordered list of (key, function). Keys compare without regard to case and are kept as first written.
template <typename F>
class TPayrollKeyedRegistry {
public:
    // The three texts: no name; no function (with %1 for the key).
    TPayrollKeyedRegistry(const char* ANoName, const char* ANoFunction) : FNoName(ANoName), FNoFunction(ANoFunction) {}

    void Register(const QString& AKey, F AFunction)
    {
        CheckRegistration(AKey, static_cast<bool>(AFunction));
        for (auto& entry : FEntries)
            if (entry.first.compare(AKey, Qt::CaseInsensitive) == 0) {
                entry.second = std::move(AFunction);
                return;
            }
        FEntries.append({AKey, std::move(AFunction)});
    }

    void Unregister(const QString& AKey)
    {
        for (qsizetype i = FEntries.size() - 1; i >= 0; --i)
            if (FEntries[i].first.compare(AKey, Qt::CaseInsensitive) == 0)
                FEntries.removeAt(i);
    }

    QList<QPair<QString, F>> Entries() const { return FEntries; }

private:
    void CheckRegistration(const QString& AKey, bool AHasFunction) const;

    const char* FNoName;
    const char* FNoFunction;
    QList<QPair<QString, F>> FEntries;
};

void PayrollRegistryRefusal(const QString& AKey, bool AHasFunction, const char* ANoName, const char* ANoFunction);

template <typename F>
void TPayrollKeyedRegistry<F>::CheckRegistration(const QString& AKey, bool AHasFunction) const
{
    PayrollRegistryRefusal(AKey, AHasFunction, FNoName, FNoFunction);
}

// The class-level extension points, one set for the program.
struct TPayrollExtensions {
    static TPayrollExtensions& Global();

    TPayrollKeyedRegistry<TPayrollComponentProvider> ComponentProviders{"Dostawca składników listy płac bez nazwy.",
                                                                       "Dostawca składników listy płac %1 bez funkcji."};
    TPayrollKeyedRegistry<TPayrollItemWarningProvider> ItemWarningProviders{"Dostawca uwag listy płac bez nazwy.",
                                                                           "Dostawca uwag listy płac %1 bez funkcji."};
    TPayrollKeyedRegistry<TPayrollLedgerLockCheck> LedgerLockChecks{"Sprawdzenie księgi list płac bez nazwy.",
                                                                   "Sprawdzenie księgi list płac %1 bez funkcji."};
    TPayrollBreastfeedingProvider Breastfeeding;
    TPayrollDailyNormProvider DailyNorm;
    TPayrollDutyMinutesProvider DutyMinutes;
    TPayrollNightHoursProvider NightHours;
    TPayrollLeaveContractProc LeaveContract;
    TPayrollLeavePayProc LeavePay;
    TPayrollLeaveEquivalentFunc LeaveEquivalent;
};
