#pragma once
// Civil-law work: contracts of mandate and for specific work, the persons who perform them (also the
// person card of employees), their dated statements, the bills with every amount of their calculation,
// the payer's settings, their validation with the field it points at, the rights in the two program
// functions of the area, and the identifier, text and money helpers the whole payroll uses. No storage.

#include "db/uCompany.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ZlotyRounding.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

ARDENO_DECLARE_EXCEPTION(ECivilContractError, Exception);
ARDENO_DECLARE_EXCEPTION(ECivilContractConflictError, ECivilContractError);

enum class TContractKind { ckMandate, ckSpecificWork };
using enum TContractKind;
enum class TContractPayKind { cpkAmount, cpkHourly };
using enum TContractPayKind;
enum class TContractStatus { cstActive, cstFinished, cstCancelled };
using enum TContractStatus;
enum class TPersonBusiness { pbNone, pbStandard, pbStartRelief };
using enum TPersonBusiness;
enum class TPensionRight { prNone, prRetirement, prDisability };
using enum TPensionRight;
enum class TDisabilityDegree { ddNone, ddLight, ddModerate, ddSevere };
using enum TDisabilityDegree;
enum class TTaxRelief { trNone, trSenior, trFamily, trReturn };
using enum TTaxRelief;
enum class TPit2Fraction { p2None, p2Twelfth, p2TwentyFourth, p2ThirtySixth };
using enum TPit2Fraction;
enum class TContractBillStatus { cbsDraft, cbsApproved };
using enum TContractBillStatus;
enum class TContractInsurance { ciNone, ciHealthOnly, ciObligatory, ciVoluntary };
// The registration documents a civil contract calls for (stored with the payer's filings).
enum class TContractRegistrationKind { crkZua, crkZza, crkZwua, crkRud };
// "ZUS ZUA", "ZUS ZZA", "ZUS ZWUA", "ZUS RUD".
QString ContractRegistrationKindText(TContractRegistrationKind AKind);
using enum TContractInsurance;
enum class TContractTaxMode { ctmAdvance, ctmLumpSum, ctmExempt };
using enum TContractTaxMode;
enum class TBillRelief { brNone, brYouth, brReturn, brFamily, brSenior };
using enum TBillRelief;
enum class TBenefitsPayer { bpAuto, bpPayer, bpZus };
using enum TBenefitsPayer;

enum class TContractField {
    cfNone, cfFirstName, cfLastName, cfPesel, cfBirthDate, cfCity, cfPostalCode, cfHouseNumber, cfTaxOffice, cfNfz, cfNip,
    cfNumber, cfConclusionDate, cfStartDate, cfEndDate, cfSubject, cfAmount, cfHourlyRate, cfCopyright, cfGross,
    cfPaymentDate, cfHours, cfPeriod, cfValidFrom, cfStatement, cfPayDay, cfZusAccount, cfRegisteredAddress, cfOccupation,
    cfIdDocument
};
using enum TContractField;

// Stored codes and texts. FromDb raises ECivilContractError "Nieznany …: %d." for a code outside the
// enumeration; BenefitsPayerFromDb reads any unknown code as bpAuto.
ARDENO_PAYROLL_ENUM(TContractKind, ContractKind)
ARDENO_PAYROLL_ENUM(TContractPayKind, ContractPayKind)
ARDENO_PAYROLL_ENUM(TContractStatus, ContractStatus)
ARDENO_PAYROLL_ENUM(TPersonBusiness, PersonBusiness)
ARDENO_PAYROLL_ENUM(TPensionRight, PensionRight)
ARDENO_PAYROLL_ENUM(TDisabilityDegree, DisabilityDegree)
ARDENO_PAYROLL_ENUM(TTaxRelief, TaxRelief)
ARDENO_PAYROLL_ENUM(TPit2Fraction, Pit2Fraction)
ARDENO_PAYROLL_ENUM(TContractBillStatus, ContractBillStatus)
ARDENO_PAYROLL_ENUM(TContractInsurance, ContractInsurance)
ARDENO_PAYROLL_ENUM(TContractTaxMode, ContractTaxMode)
ARDENO_PAYROLL_ENUM(TBillRelief, BillRelief)
ARDENO_PAYROLL_ENUM(TBenefitsPayer, BenefitsPayer)

QString ContractKindShortCode(TContractKind AValue); // "UZ", "UD"
int Pit2Divisor(TPit2Fraction AValue);               // 0, 12, 24, 36
QString ContractTaxModeShortText(TContractTaxMode AValue);
bool ContractInsuranceHasSocial(TContractInsurance AValue);
bool ContractInsuranceHasHealth(TContractInsurance AValue);
TBillRelief BillReliefOf(TTaxRelief ARelief);

// A question to the user; True when the confirming button (not the default No) was chosen.
using TContractConfirmFunc = std::function<bool(const QString& AQuestion)>;

// ---- Text and money helpers ----

// Trimmed, every run of spaces made one space. In its own namespace: the bank statements have a
// CollapseSpaces of their own that folds every kind of white space.
namespace payroll {
QString CollapseSpaces(const QString& AText);
}
// DigitsOnly (only the characters 0 to 9) is the program's one, of db/uCompany.
// To the grosz, halves away from zero.
Currency RoundMoney(Currency AAmount);
// RoundToZloty (to the zloty, halves away from zero) and PercentOf (the exact product rounded once to the
// grosz) are the program's ones, of platform/rtl/ZlotyRounding.h.
Currency MaxCurrency(Currency A, Currency B);
Currency MinCurrency(Currency A, Currency B);
// "1 234,50 zł": plain spaces between thousands, a decimal comma.
QString FormatZloty(Currency AAmount);

// ---- Identifiers ----

bool IsValidPesel(const QString& APesel);
// The birth date of the first six digits (the month field gives the century); false and 0 otherwise.
bool PeselBirthDate(const QString& APesel, TDateTime& ADate);
bool PeselIsFemale(const QString& APesel);
bool IsValidContractNip(const QString& ANip);
bool IsValidPostalCode(const QString& ACode);
bool IsValidNfzBranch(const QString& ACode);
bool IsValidTaxOfficeCode(const QString& ACode);
bool IsValidZusAccount(const QString& AAccount);
bool IsValidOccupationCode(const QString& ACode);
QStringList NfzBranchList();
QString NfzBranchCode(const QString& AEntry);
QStringList VoivodeshipList();

// ---- Records ----

struct TPersonAddress {
    QString PostalCode;
    QString City;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;

    // Postal code, city, street and house number all empty (commune and flat do not count).
    bool IsEmpty() const;
};
TPersonAddress NormalizePersonAddress(const TPersonAddress& AAddress);

struct TContractPerson : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString FirstName;
    QString SecondName;
    QString LastName;
    QString FamilyName;
    QString Citizenship;
    QString Pesel;
    QString Nip;
    TDateTime BirthDate = 0;
    QString CountryCode = QStringLiteral("PL");
    QString Voivodeship;
    QString County;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    QString City;
    QString PostalCode;
    QString Post;
    TPersonAddress Registered;
    QString TaxOfficeCode;
    QString NfzBranch;
    QString BankAccount;
    QString Email;
    QString Phone;
    QString Notes;
    bool Active = true;

    QString FullName() const;
    QString LastFirstName() const;
    bool IsFemale() const;
    bool IsDomestic() const;
    // "Długa 5/3, 00-950 Warszawa"; a foreign country code is appended: "Rynek 1, 12345 Berlin, DE".
    QString AddressText() const;
    TPersonAddress ResidenceAddress() const;
    void SetResidenceAddress(const TPersonAddress& AAddress);
    // No Labour Fund and FGŚP contributions are due on the day (the month after 55 or 60 years).
    bool LaborFundExemptOn(TDateTime ADate) const;
};
using TContractPersons = QList<TContractPerson>;
TContractPerson NewContractPerson(qint32 ACompanyId);
TContractPerson NormalizeContractPerson(const TContractPerson& APerson);

struct TPersonStatement {
    qint32 Id = 0;
    qint32 PersonId = 0;
    TDateTime ValidFrom = 0;
    bool Student = false;
    bool EmployedMinWage = false;
    bool OtherMandateMinWage = false;
    TPersonBusiness Business = pbNone;
    TPensionRight PensionRight = prNone;
    TDisabilityDegree Disability = ddNone;
    bool VoluntarySickness = false;
    bool VoluntarySocial = false;
    TPit2Fraction Pit2 = p2None;
    bool YouthReliefWaived = false;
    TTaxRelief Relief = trNone;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;

    // "uczeń / student; PIT-2 (1/12)"; "bez innych tytułów i ulg" when nothing applies.
    QString Summary() const;
};
using TPersonStatements = QList<TPersonStatement>;

struct TCivilContract : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TContractKind Kind = ckMandate;
    QString Number;
    TDateTime ConclusionDate = 0;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    QString Subject;
    TContractPayKind PayKind = cpkAmount;
    Currency Amount;
    Currency HourlyRate;
    qint32 CopyrightPercent = 0;
    bool AtPayerPremises = false;
    QString OccupationCode;
    bool EnforcementProtected = false;
    TContractStatus Status = cstActive;
    TDateTime ZusRegisteredOn = 0;
    TDateTime ZusDeregisteredOn = 0;
    TDateTime RudSentOn = 0;
    QString Notes;
    QString PersonName;

    // Amount of an amount contract, 0 for an hourly one.
    Currency FixedAmount() const;
    bool ActiveOn(TDateTime ADate) const;
};
using TCivilContracts = QList<TCivilContract>;
TCivilContract NewCivilContract(qint32 ACompanyId, qint32 APersonId, TContractKind AKind, TDateTime ADate);
TCivilContract NormalizeCivilContract(const TCivilContract& AContract);

struct TBillDeduction {
    qint32 TitleId = 0;
    qint32 KindCode = 0;
    Currency Amount;
    QString Description;
};
using TBillDeductions = QList<TBillDeduction>;

// What the calculation of a bill and of a payroll item both fill: the insurance title, the bases and
// contributions, the relief, the costs and the tax, PPK, and the net pay after the deductions' total.
struct TPayoutResults {
    QString InsuranceCode;
    Currency PensionBase;
    Currency SocialBase;
    Currency HealthBase;
    Currency PensionInsured;
    Currency PensionPayer;
    Currency DisabilityInsured;
    Currency DisabilityPayer;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Health;
    Currency ExemptRevenue;
    TBillRelief Relief = brNone;
    Currency DeductedSocial;
    Currency Costs;
    Currency CopyrightCosts;
    Currency TaxBase;
    Currency Pit2Reduction;
    Currency Tax;
    Currency PpkBase;
    Currency PpkEmployee;
    Currency PpkEmployeeExtra;
    Currency PpkEmployer;
    Currency PpkEmployerExtra;
    Currency PpkIncome;
    Currency DeductionTotal;
    Currency Net;

    Currency NetBeforeDeductions() const { return Net + DeductionTotal; }
    Currency PpkEmployeeTotal() const { return PpkEmployee + PpkEmployeeExtra; }
    Currency PpkEmployerTotal() const { return PpkEmployer + PpkEmployerExtra; }
    Currency InsuredSocial() const { return PensionInsured + DisabilityInsured + Sickness; }
    Currency PayerSocial() const { return PensionPayer + DisabilityPayer + Accident; }
    // Every result back to its empty value.
    void ClearPayoutResults() { *this = TPayoutResults(); }

    friend bool operator==(const TPayoutResults&, const TPayoutResults&) = default;
};

struct TContractBill : TPayoutResults, TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime PaymentDate = 0;
    TDateTime PeriodFrom = 0;
    TDateTime PeriodTo = 0;
    Currency Hours;
    Currency Gross;
    TContractInsurance Insurance = ciNone;
    TContractTaxMode TaxMode = ctmAdvance;
    TBillDeductions Deductions;
    TContractBillStatus Status = cbsDraft;
    QString Notes;
    QString ContractNumber;
    TContractKind ContractKind = ckMandate;
    QString PersonName;

    // Every calculated field back to its empty value; the inputs stay.
    void ClearCalculation();
    Currency ZusTotal() const { return InsuredSocial() + PayerSocial() + Health + LaborFund + Fgsp; }
    Currency PayerCost() const { return Gross + PayerSocial() + LaborFund + Fgsp + PpkEmployerTotal(); }
    // year x 100 + month of the payment date (202503).
    int PayMonth() const;
};
using TContractBills = QList<TContractBill>;
TContractBill NewContractBill(const TCivilContract& AContract, TDateTime ADate);

struct TContractPayerSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString TaxOfficeCode;
    QString OwnerPesel;
    qint32 OwnerIdDocumentType = 0; // 0 none, 1 identity card, 2 passport or other document
    QString OwnerIdDocumentNumber;
    qint32 PayDay = 0; // 1..31; 0: the last day of the month
    bool PayNextMonth = false;
    QString ZusAccount;
    TBenefitsPayer BenefitsPayer = bpAuto;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;

    // The pay day of the month worked (in the next month when so set), the last day for a day beyond it;
    // one on a Saturday, Sunday or public holiday moves to the working day before it.
    TDateTime PayDateFor(int AYear, int AMonth) const;
    QString PayDayText() const;
};
TContractPayerSettings NewContractPayerSettings(qint32 ACompanyId);
QString IdDocumentTypeText(qint32 AType);
QString NormalizeIdDocumentNumber(const QString& ANumber);
// Empty when valid, else the first failing rule's message.
QString ValidateOwnerIdDocument(qint32 AType, const QString& ANumber);
bool HasOwnerIdDocument(qint32 AType, const QString& ANumber);

// ---- Validation ----

struct TContractValidationResult {
    bool Valid = true;
    TContractField Field = cfNone;
    QString Message;

    static TContractValidationResult Ok() { return {}; }
    static TContractValidationResult Fail(TContractField AField, const QString& AMessage) { return {false, AField, AMessage}; }
};
TContractValidationResult ValidateContractPerson(const TContractPerson& APerson);
TContractValidationResult ValidatePersonStatement(const TPersonStatement& AStatement);
TContractValidationResult ValidateCivilContract(const TCivilContract& AContract);
TContractValidationResult ValidateContractBill(const TContractBill& ABill, const TCivilContract& AContract);
TContractValidationResult ValidateContractPayerSettings(const TContractPayerSettings& ASettings);

// ---- Array helpers ----

struct TContractPersonArrayHelper : TRecordArrayHelper<TContractPerson> {};
struct TPersonStatementArrayHelper : TRecordArrayHelper<TPersonStatement> {
    // The latest ValidFrom not after the day (of equal days the larger id); -1 for none.
    static int IndexOn(const TPersonStatements& A, TDateTime ADate);
    // That statement, or an empty one.
    static TPersonStatement StatementOn(const TPersonStatements& A, TDateTime ADate);
};
struct TCivilContractArrayHelper : TRecordArrayHelper<TCivilContract> {};
struct TBillDeductionArrayHelper : TRecordArrayHelper<TBillDeduction> {
    static Currency Total(const TBillDeductions& A);
    static Currency TotalOfTitle(const TBillDeductions& A, qint32 ATitleId);
};
struct TContractBillArrayHelper : TRecordArrayHelper<TContractBill> {
    static Currency TotalGross(const TContractBills& A);
    static Currency TotalNet(const TContractBills& A);
    static Currency TotalZus(const TContractBills& A);
};

// ---- Rights ----

extern const QString CivilContractsFunction;            // "CIVIL_CONTRACTS"
extern const QString CivilContractDeclarationsFunction; // "CIVIL_CONTRACT_DECLARATIONS"

struct TCivilContractAccess {
    QString UserName;
    TUserPermissions Contracts;
    TUserPermissions Declarations;

    static TCivilContractAccess Create(const TUser& AUser);
    bool CanEditContracts() const { return Contracts.Contains(upEdit); }
    bool CanPrintContracts() const { return Contracts.Contains(upPrint); }
    bool CanPrepareDeclarations() const { return Declarations.Contains(upAdd) || Declarations.Contains(upEdit); }
    bool CanSendDeclarations() const { return Declarations.Contains(upSend); }
};
// Registers the two functions in AGroup (the payroll hub calls it once "CIVIL_CONTRACTS" is missing).
void RegisterContractFunctions(const QString& AGroup);
