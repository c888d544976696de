#pragma once
// The pay of months settled before the company ran its payroll here, per person and month, for the
// sickness-benefit base, the Z-3 certificate and the holiday-pay average. Entered by hand or read from
// the employer's ZUS RCA reports; refused for a month the program settles itself.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TDbConnection;
class TPayrollRepository;
struct TRcaMonth;

enum class TWageHistorySource { whsManual, whsRca };
QString WageHistorySourceText(TWageHistorySource ASource);

struct TWageHistoryMonth {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    int Year = 0;
    int Month = 0;
    bool FullMonth = true;
    int WorkTimeNumerator = 0; // 0/0: not given
    int WorkTimeDenominator = 0;
    Currency FixedAmount;
    Currency FixedDeduction;
    Currency VariableAmount;
    Currency SocialBase;
    int RequiredDays = 0;
    int WorkedDays = 0;
    int JustifiedDays = 0;
    Currency LeaveVariable;
    Currency WorkHours;
    TBonusPeriod BonusPeriod = TBonusPeriod::bnpNone;
    Currency BonusAmount;
    TDateTime BonusFrom = 0;
    TDateTime BonusTo = 0;
    TWageHistorySource Source = TWageHistorySource::whsManual;
    QString Notes;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    QString PersonName; // read only

    int MonthKey() const { return Year * 100 + Month; }
    TSicknessBaseMonth SicknessBaseMonth() const;
};
using TWageHistoryMonths = QList<TWageHistoryMonth>;

// A full month at 1/1 with the month's working days required and worked.
TWageHistoryMonth NewWageHistoryMonth(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth);
TWageHistoryMonth NormalizeWageHistoryMonth(const TWageHistoryMonth& AMonth);
// The first rule the (normalised) month breaks; empty when none.
QString ValidateWageHistoryMonth(const TWageHistoryMonth& AMonth);

struct TWageHistoryMonthArrayHelper : TRecordArrayHelper<TWageHistoryMonth> {
    static int IndexOfMonth(const TWageHistoryMonths& A, int AYear, int AMonth);
};

// What an import of RCA entries did: months stored, months refused, and why, in order.
struct TWageHistoryImport {
    int Added = 0;
    int Skipped = 0;
    QStringList Messages;
    QString Text() const;
};

class TWageHistoryRepository {
public:
    // Does not own the payroll repository.
    explicit TWageHistoryRepository(TPayrollRepository* APayroll);

    // The person's months, oldest first; empty without the table (other calculations read it on their own
    // connection, also before the step ran).
    static TWageHistoryMonths Load(TDbConnection* AConnection, qint32 APersonId);
    // Load of every person of the company at once, by person id.
    static QHash<qint32, TWageHistoryMonths> LoadCompany(TDbConnection* AConnection, qint32 ACompanyId);
    // "historia wynagrodzeń" when the person has months.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);

    // Of the company, or of one person (APersonId not 0), newest first.
    TWageHistoryMonths GetMonths(qint32 ACompanyId, qint32 APersonId);
    bool FindMonth(qint32 AId, TWageHistoryMonth& AMonth);
    // Why the month may not be saved; empty when it may.
    QString MonthError(const TWageHistoryMonth& AMonth);
    void SaveMonth(TWageHistoryMonth& AMonth, const QString& AUser);
    void DeleteMonth(qint32 AId);
    // APersonId 0: every employee of the company; otherwise only that person.
    TWageHistoryImport ImportRca(qint32 ACompanyId, const QList<TRcaMonth>& AReports, const QString& AUser, qint32 APersonId);

private:
    friend class TWageHistoryMonthBatch;
    static TWageHistoryMonths Query(TDbConnection* AConnection, const QString& ACondition, qint32 AId, qint32 APersonId);
    // GetMonths unsorted.
    TWageHistoryMonths CompanyMonths(qint32 ACompanyId, qint32 APersonId);
    QString ProgramSettlesMonth(const TWageHistoryMonth& AMonth) const; // rules 4 and 5 of the check
    bool ApprovedListCovers(qint32 APersonId, int AYear, int AMonth) const;
    bool ContractSettles(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth) const;

    TPayrollRepository* FPayroll;
};

// Many months of one company checked and saved as the repository's MonthError and SaveMonth do, for an
// import: the persons, stored months, contracts and approved lists read once, the rights asked once, the
// insert and update prepared once and bound per month, one time stamp for all. The caller holds the
// transaction; a month refused writes nothing.
class TWageHistoryMonthBatch {
public:
    TWageHistoryMonthBatch(TPayrollRepository* APayroll, qint32 ACompanyId);
    ~TWageHistoryMonthBatch();
    TWageHistoryMonthBatch(const TWageHistoryMonthBatch&) = delete;
    TWageHistoryMonthBatch& operator=(const TWageHistoryMonthBatch&) = delete;

    // The company's persons, inactive ones too, as GetEmployees gives them.
    const TContractPersons& Persons() const;
    // Reads the stored months of these persons at once (a person's months are otherwise read at its first
    // month); persons of other companies are ignored.
    void ReadMonths(const QList<qint32>& APersonIds);
    // The person's stored months with those this batch saved (no order); empty for a person without any.
    const TWageHistoryMonths& Months(qint32 APersonId) const;
    QString MonthError(const TWageHistoryMonth& AMonth) const;
    void SaveMonth(TWageHistoryMonth& AMonth, const QString& AUser);

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// The wage history's step of module "Place" and its person-usage check, registered once per process with
// the payroll's steps; the check is removed by UnregisterWageHistoryUsage.
void RegisterWageHistory();
void UnregisterWageHistoryUsage();
