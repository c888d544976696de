#pragma once
// Employee capital plans (PPK): the company's dated settings, the persons' memberships, the rates of a person
// on a day with the resignation and the re-enrolment every four years, three months of employment and the
// enrolment deadline, the reminders of the PPK window, the contributions of a month grouped by institution and
// account, the employer contributions that become income, and the validation of both records. Rates are
// percentages (2.0000 = 2 %). Pure functions: the payroll store passes the arrays in.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"

#include <QHash>
#include <QList>
#include <QString>

// Stored as ordinal + 1; code 2 reads as pimSameMonth, any other as pimNextMonth.
enum class TPpkIncomeMoment { pimNextMonth, pimSameMonth };
int PpkIncomeMomentToDb(TPpkIncomeMoment AValue);
TPpkIncomeMoment PpkIncomeMomentFromDb(int ACode);
QString PpkIncomeMomentText(TPpkIncomeMoment AValue);

// Stored as ordinal + 1; code 2 reads as pffCsv, any other as pffXml.
enum class TPpkFileFormat { pffXml, pffCsv };
int PpkFileFormatToDb(TPpkFileFormat AValue);
TPpkFileFormat PpkFileFormatFromDb(int ACode);
QString PpkFileFormatText(TPpkFileFormat AValue);
// ".PPK", ".csv".
QString PpkFileExtension(TPpkFileFormat AValue);

struct TPpkSettings : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDateTime ValidFrom = 0;
    QString Institution;
    QString Account; // without spaces
    QString ContractNumber;
    TPpkFileFormat FileFormat = TPpkFileFormat::pffXml;
    Currency EmployerExtra;
    TPpkIncomeMoment IncomeMoment = TPpkIncomeMoment::pimNextMonth;
    QString Notes;
};
using TPpkSettingsList = QList<TPpkSettings>;

struct TPpkSettingsArrayHelper : TRecordArrayHelper<TPpkSettings> {};

TPpkSettings NewPpkSettings(qint32 ACompanyId, TDateTime ADate);
TPpkSettings NormalizePpkSettings(const TPpkSettings& ASettings);
// The latest version not after the day (of one day the higher id); an empty record when none.
TPpkSettings PpkSettingsOn(const TPpkSettingsList& ASettings, TDateTime ADate);

struct TPpkMember : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime DateFrom = 0;
    TDateTime ResignDate = 0; // 0: none
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    bool EmployerExtraOwn = false;
    Currency EmployerExtra;
    QString Notes;
    QString PersonName;

    // Resigned before the contributions began.
    bool ResignedFromStart() const;
    // "2% + 1,5%".
    QString EmployeeRatesText() const;
};
using TPpkMembers = QList<TPpkMember>;

struct TPpkMemberArrayHelper : TRecordArrayHelper<TPpkMember> {
    // The person's latest membership not after the day (of one day the higher id).
    static bool FindOn(const TPpkMembers& A, qint32 APersonId, TDateTime ADate, TPpkMember& AMember);
};

TPpkMember NewPpkMember(qint32 ACompanyId, qint32 APersonId, TDateTime ADate);
TPpkMember NormalizePpkMember(const TPpkMember& AMember);
// "2%", "0,5%", "1,25%".
QString PpkPercentText(Currency AValue);

struct TPpkRates {
    bool Active = false;
    qint32 MemberId = 0;
    qint32 SettingsId = 0;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    bool Reenrolled = false; // active again through the re-enrolment after a resignation
};

bool HasReachedAge(TDateTime ABirthDate, TDateTime ADate, int AYears);
// 1 April of the first year of 2023, 2027, 2031, … whose 1 March is after the day.
TDateTime NextPpkReenrolDate(TDateTime ADate);
TDateTime EndOfFebruary(TDateTime ADate);
TPpkRates CalcPpkRates(const TPpkMembers& AMembers, const TPpkSettingsList& ASettings, const TContractPerson& APerson,
                       TDateTime ADate);
// As if a resignation in the day's month had not been made (an item whose contributions are being refunded).
TPpkRates CalcPpkRatesBeforeResignation(const TPpkMembers& AMembers, const TPpkSettingsList& ASettings,
                                        const TContractPerson& APerson, TDateTime ADate);

// The day the person completes three months of employment (earlier contracts of the last 12 months count);
// 0 when no contract of the person is in force on the day. AStart: the start of the continuous employment.
TDateTime ThreeMonthsEmploymentDate(const TEmploymentContracts& AContracts, qint32 APersonId, TDateTime ADate,
                                    TDateTime& AStart);
// The 10th of the next month.
TDateTime PpkEnrolDeadline(TDateTime ADate);

enum class TPpkNoticeKind {
    pnkSettings, pnkEnrol, pnkEnrolLate, pnkOnRequest, pnkReenrol, pnkReenrolOnRequest, pnkIncome, pnkReport,
    pnkStatement, pnkTransferRequest, pnkInstitutionChange, pnkRefund
};
QString PpkNoticeKindText(TPpkNoticeKind AValue);

struct TPpkNotice {
    qint32 PersonId = 0; // 0: the company
    QString PersonName;
    TPpkNoticeKind Kind = TPpkNoticeKind::pnkSettings;
    TDateTime Date = 0;
    QString Text;
};
using TPpkNotices = QList<TPpkNotice>;

TPpkNotices PpkEnrolmentNotices(const TEmploymentContracts& AContracts, const TContractPersons& APersons,
                                const TPpkSettingsList& ASettings, const TPpkMembers& AMembers, TDateTime ADate);

// Items and bills whose contributions are being refunded.
struct TPpkExclusions {
    QList<qint32> ItemIds;
    QList<qint32> BillIds;

    bool HasItem(qint32 AId) const { return ItemIds.contains(AId); }
    bool HasBill(qint32 AId) const { return BillIds.contains(AId); }
    bool IsEmpty() const { return ItemIds.isEmpty() && BillIds.isEmpty(); }
};

struct TPpkMonthLine {
    qint32 ItemId = 0;
    qint32 BillId = 0;
    qint32 PersonId = 0;
    QString PersonName;
    qint32 PayrollId = 0;
    QString PayrollNumber; // or the bill's number
    TDateTime PaymentDate = 0;
    bool Approved = false;
    Currency Base;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    QString Institution;
    QString Account;
    bool Refunded = false;

    Currency Total() const { return EmployeeBasic + EmployeeExtra + EmployerBasic + EmployerExtra; }
    // The employee's basic contribution is below 2 % of the base.
    bool Reduced() const;
};

struct TPpkMonthGroup {
    QString Institution;
    QString Account;
    Currency Employee; // approved lines
    Currency Employer;
    Currency Draft; // lines of lists and bills not approved
    qint32 Count = 0;

    Currency Total() const { return Employee + Employer; }
};

struct TPpkMonth {
    qint32 Year = 0;
    qint32 Month = 0;
    TDateTime DueDate = 0;
    QList<TPpkMonthLine> Lines;
    QList<TPpkMonthGroup> Groups;

    // A refunded line joins no group; institutions are compared without regard to case, accounts exactly.
    void AddLine(const TPpkMonthLine& ALine);
};

TPpkMonth BuildPpkMonth(const TPayrollItems& AItems, const TContractBills& ABills, const TPpkSettingsList& ASettings,
                        int AYear, int AMonth, const TPpkExclusions& AExclusions);
// The first day of the month in which employer contributions paid on the day become income.
TDateTime PpkIncomeMonth(const TPpkSettingsList& ASettings, TDateTime APaymentDate);

struct TPpkEmployerTransfer {
    qint32 PersonId = 0;
    bool FromBill = false;
    QString InsuranceCode;
    qint32 WorkTimeNumerator = 0;
    qint32 WorkTimeDenominator = 0;
    TDateTime PaymentDate = 0; // the latest payment
    Currency Amount;
};
using TPpkEmployerTransfers = QList<TPpkEmployerTransfer>;

// One entry per person and FromBill, in the order of first appearance.
TPpkEmployerTransfers PpkEmployerTransfers(const TPayrollItems& AItems, const TContractBills& ABills,
                                           const TPpkSettingsList& ASettings, int AYear, int AMonth,
                                           const TPpkExclusions& AExclusions);

struct TPpkInstitutionChange {
    qint32 SettingsId = 0;
    TDateTime Date = 0;
    QString OldInstitution;
    QString NewInstitution;
};

struct TPpkCalc {
    static QList<TPpkInstitutionChange> InstitutionChanges(const TPpkSettingsList& ASettings);
};

// 0 when the person has no membership that outlived its first month.
TDateTime EarliestPpkMembership(const TPpkMembers& AMembers, qint32 APersonId);
// The same day of every person with one, in one pass over the memberships.
QHash<qint32, TDateTime> EarliestPpkMemberships(const TPpkMembers& AMembers);
QList<qint32> PpkMembersBefore(const TPpkMembers& AMembers, TDateTime ADate);

TPayrollValidationResult ValidatePpkSettings(const TPpkSettings& ASettings);
TPayrollValidationResult ValidatePpkMember(const TPpkMember& AMember);
