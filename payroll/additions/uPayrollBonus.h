#pragma once
// Bonuses of employees: the company's bonus types with their sales thresholds and absence rules, the bonuses
// granted to employees, the register of their sales, the result of computing one granted bonus and of a
// sales import. Codes, captions, constructors, normalisation, validation and the texts of the windows.
// Plain values and pure functions: the store and the computation live beside.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stored as the ordinal + 1.
enum class TBonusKind { bkRegulation, bkDiscretionary };
enum class TBonusMethod { bmAmount, bmPercent, bmSales };
enum class TBonusSalesValue { bsvPercent, bsvAmount };
enum class TBonusSalesMode { bsmWhole, bsmTiered };
enum class TBonusAbsenceMode { bamProportional, bamForfeit };
enum class TBonusSalesSource { bssManual, bssImport };

// FromDb raises EPayrollError "Nieznany …: %d." for a code that belongs to no value.
ARDENO_PAYROLL_ENUM(TBonusKind, BonusKind)
ARDENO_PAYROLL_ENUM(TBonusMethod, BonusMethod)
ARDENO_PAYROLL_ENUM(TBonusSalesValue, BonusSalesValue)
ARDENO_PAYROLL_ENUM(TBonusSalesMode, BonusSalesMode)
ARDENO_PAYROLL_ENUM(TBonusAbsenceMode, BonusAbsenceMode)
ARDENO_PAYROLL_ENUM(TBonusSalesSource, BonusSalesSource)

// A set of absence kinds; bit n stands for the kind of ordinal n, as in the stored mask.
struct TBonusAbsenceKinds {
    quint32 Bits = 0;

    bool Contains(TAbsenceKind AKind) const { return (Bits >> int(AKind)) & 1u; }
    void Include(TAbsenceKind AKind) { Bits |= 1u << int(AKind); }
    void Exclude(TAbsenceKind AKind) { Bits &= ~(1u << int(AKind)); }
    bool IsEmpty() const { return Bits == 0; }
    friend bool operator==(const TBonusAbsenceKinds&, const TBonusAbsenceKinds&) = default;
};

// The kinds paid from sickness insurance (mask 65663).
TBonusAbsenceKinds DefaultBonusAbsenceKinds();
int BonusAbsenceKindsToDb(const TBonusAbsenceKinds& AKinds);
// Bits of no kind are dropped.
TBonusAbsenceKinds BonusAbsenceKindsFromDb(int AMask);
QString BonusAbsenceKindText(TAbsenceKind AKind);
// "choroba i zasiłki" for the whole default set, then the other kinds in their order.
QString BonusAbsenceKindsText(const TBonusAbsenceKinds& AKinds);
// "2,5%".
QString BonusPercentText(Currency APercent);

struct TBonusThreshold {
    Currency SalesFrom;
    Currency Value; // a percentage of the sales or a fixed amount, by the type's SalesValue
};
using TBonusThresholds = QList<TBonusThreshold>;

struct TBonusThresholdArrayHelper {
    static int Count(const TBonusThresholds& A) { return int(A.size()); }
    static void Add(TBonusThresholds& A, const TBonusThreshold& AValue) { A.append(AValue); }
    static TBonusThresholds Sorted(const TBonusThresholds& A);
    static int IndexOfSalesFrom(const TBonusThresholds& A, Currency ASalesFrom);
};

struct TBonusType : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Name;
    TBonusKind Kind = TBonusKind::bkRegulation;
    TBonusPeriod Period = TBonusPeriod::bnpNone;
    TBonusMethod Method = TBonusMethod::bmAmount;
    Currency Value;
    TBonusSalesValue SalesValue = TBonusSalesValue::bsvPercent;
    TBonusSalesMode SalesMode = TBonusSalesMode::bsmWhole;
    TBonusThresholds Thresholds;
    Currency MaxAmount;
    TBonusAbsenceKinds AbsenceKinds;
    TBonusAbsenceMode AbsenceMode = TBonusAbsenceMode::bamProportional;
    qint32 ForfeitDays = 0;
    bool Zus = false;
    bool Pit = false;
    bool Active = false;
    QString Notes;

    static TBonusType New(qint32 ACompanyId);
    QString ValueText() const;
    QString AbsenceText() const;
    QString Description() const;
    bool ReducedForIncapacity() const;
    bool InSicknessBase() const;
};
using TBonusTypes = QList<TBonusType>;

struct TBonusGrant : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 TypeId = 0;
    qint32 PersonId = 0;
    TDateTime ForFrom = 0;
    TDateTime ForTo = 0;
    qint32 PayYear = 0;
    qint32 PayMonth = 0;
    qint32 PayrollId = 0; // 0: the person's list of the pay month
    Currency Amount;      // replaces the type's amount or percentage when above 0
    Currency Sales;       // 0: from the sales register
    QString Notes;
    // Read with the grant.
    QString TypeName;
    QString PersonName;
    Currency PaidAmount;
    QString PayrollNumber;
    bool Approved = false;

    static TBonusGrant New(qint32 ACompanyId, qint32 ATypeId, qint32 APersonId);
    QString PaymentText() const;
};
using TBonusGrants = QList<TBonusGrant>;

struct TBonusSales : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    Currency Amount;
    TBonusSalesSource Source = TBonusSalesSource::bssManual;
    QString Notes;
    QString PersonName;

    static TBonusSales New(qint32 ACompanyId, qint32 APersonId);
    QString PeriodText() const;
    // The part of the entry that falls into the period, prorated by days.
    Currency AmountIn(TDateTime AFirstDay, TDateTime ALastDay) const;
};
using TBonusSalesList = QList<TBonusSales>;

struct TBonusComputation {
    Currency BaseAmount;
    Currency Amount;
    Currency Sales;
    qint32 Threshold = -1;
    bool Capped = false;
    qint32 AbsenceDays = 0;
    bool Forfeited = false;
    QString Detail;
};

struct TBonusSalesImport {
    TBonusSalesList Sales;
    QStringList Errors;
    bool HasErrors() const { return !Errors.isEmpty(); }
};

struct TBonusTypeArrayHelper {
    static int Count(const TBonusTypes& A) { return int(A.size()); }
    static void Add(TBonusTypes& A, const TBonusType& AValue) { A.append(AValue); }
    static int IndexOfId(const TBonusTypes& A, qint32 AId);
};
struct TBonusGrantArrayHelper {
    static int Count(const TBonusGrants& A) { return int(A.size()); }
    static void Add(TBonusGrants& A, const TBonusGrant& AValue) { A.append(AValue); }
    static int IndexOfId(const TBonusGrants& A, qint32 AId);
};
struct TBonusSalesArrayHelper {
    static int Count(const TBonusSalesList& A) { return int(A.size()); }
    static void Add(TBonusSalesList& A, const TBonusSales& AValue) { A.append(AValue); }
    static int IndexOfId(const TBonusSalesList& A, qint32 AId);
    static Currency Total(const TBonusSalesList& A);
};

TBonusType NormalizeBonusType(const TBonusType& AType);
TBonusGrant NormalizeBonusGrant(const TBonusGrant& AGrant);
TBonusSales NormalizeBonusSales(const TBonusSales& ASales);
// The first fault of the normalised copy.
TPayrollValidationResult ValidateBonusType(const TBonusType& AType);
// A person's period: the person chosen, both days given (AMissing) and the end not before the start (AReversed).
TPayrollValidationResult ValidatePersonPeriod(qint32 APersonId, TDateTime AFrom, TDateTime ATo, const QString& AMissing, const QString& AReversed);
TPayrollValidationResult ValidateBonusGrant(const TBonusGrant& AGrant);
TPayrollValidationResult ValidateBonusSales(const TBonusSales& ASales);

// "na liście 3/2025 (robocza)" of a record on a list, else "do wypłaty - lista za …" of its pay month.
QString PayrollAdditionPaymentText(const QString& APayrollNumber, bool AApproved, int APayYear, int APayMonth);

// Calendar months touched from the first to the last day; 1 for no or a reversed range.
int MonthsInPeriod(TDateTime AFirstDay, TDateTime ALastDay);
// The month, quarter or year of a bonus period; a number out of range counts as 1.
void BonusPeriodRange(TBonusPeriod APeriod, int AYear, int ANumber, TDateTime& AFirstDay, TDateTime& ALastDay);
// "II kwartał 2024", "rok 2024", "marzec 2024" or the two dates.
QString BonusForPeriodText(TBonusPeriod APeriod, TDateTime AFirstDay, TDateTime ALastDay);
