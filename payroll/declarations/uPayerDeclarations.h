#pragma once
// The payer's ZUS month and tax year over employees and contractors together: the RCA reports per person and
// title, the RSA lines of breaks and benefits, the DRA totals; the year's withheld tax and every payee's
// PIT-11. Everything is read from the stores; nothing is written.

#include "payroll/declarations/uCivilContractDeclarations.h"
#include "payroll/declarations/uCivilContractZus.h"
#include "payroll/declarations/uContractXml.h"
#include "payroll/declarations/uPayrollDeclarations.h"

#include <QList>
#include <QString>
#include <functional>

class TPayrollRepository;

enum class TPayerZusSource { pzsBills, pzsPayroll };
using enum TPayerZusSource;

struct TPayerZusSources {
    bool Bills = false;
    bool Payroll = false;

    bool Has(TPayerZusSource A) const { return A == pzsBills ? Bills : Payroll; }
    void Add(TPayerZusSource A) { (A == pzsBills ? Bills : Payroll) = true; }
    static TPayerZusSources Of(TPayerZusSource A)
    {
        TPayerZusSources s;
        s.Add(A);
        return s;
    }
};

// The twelve amounts and the count of AFrom added into AInto.
void AddZusAmounts(TContractZusReport& AInto, const TContractZusReport& AFrom);

struct TPayerZusReport {
    TContractZusReport Report;
    TPayerZusSources Sources;
    int WorkTimeNumerator = 0; // 0/0: none (contractors)
    int WorkTimeDenominator = 0;
    Currency PensionBudget, DisabilityBudget, HealthBudget;
    Currency PpkEmployer;
    bool PpkOnly = false;
    bool MaternityNoPayment = false;

    bool IsMaternity() const { return Report.InsuranceCode.startsWith(QLatin1String("1240")); }
    bool IsParentalLeave() const { return Report.InsuranceCode.startsWith(QLatin1String("1211")); }
    bool IsBudgetFinanced() const { return IsMaternity() || IsParentalLeave(); }
    void AddAmounts(const TContractZusReport& AReport);
    QString Description() const;
};
using TPayerZusReports = QList<TPayerZusReport>;

struct TPayerRsaEntry {
    TContractPerson Person;
    QString InsuranceCode;
    QString Code;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int Days = 0;
    Currency Amount;

    // A break without benefit.
    bool IsBreak() const { return Code.startsWith(QLatin1Char('1')); }
};
using TPayerRsaEntries = QList<TPayerRsaEntry>;

struct TPayerZusMonth {
    int Year = 0;
    int Month = 0;
    TPayerZusReports Reports;
    TPayerRsaEntries Rsa;
    TContractZusReport Totals;
    int BillDrafts = 0;
    int PayrollDrafts = 0;
    Currency SicknessBenefits, AccidentBenefits;
    Currency ParentalTopUps;
    int FepCount = 0;
    int FepPositions = 0;
    Currency Fep;

    bool IsEmpty() const { return Reports.isEmpty(); }
    bool HasDrafts() const { return BillDrafts > 0 || PayrollDrafts > 0; }
    Currency BenefitsTotal() const { return SicknessBenefits + AccidentBenefits + ParentalTopUps; }
    int InsuredCount() const;
    Currency BudgetTotal() const;
    Currency PpkEmployerTotal() const;
    // The 15th of the next month.
    TDateTime DueDate() const;
};

struct TPayerZusReportArrayHelper {
    // Exact comparison of the title; -1 when none.
    static int IndexOf(const TPayerZusReports& A, qint32 APersonId, const QString& AInsuranceCode);
    static int Add(TPayerZusReports& A, const TPayerZusReport& AReport);
};

struct TPayerPit11 {
    TContractPerson Person;
    TContractPit11 Civil;
    TPayrollPit11 Payroll;

    bool HasCivil() const { return !Civil.IsEmpty(); }
    bool HasPayroll() const { return !Payroll.IsEmpty(); }
    Currency RevenueTotal() const;
    Currency CostsTotal() const;
    Currency AdvanceTotal() const;
    Currency SocialTotal() const;
    Currency HealthTotal() const;
    // The one record the PIT-11 writer and the printout take.
    TContractPit11 Merged() const;
};
using TPayerPit11List = QList<TPayerPit11>;

struct TPayerRegistration;
struct TPayrollZusFiling;

struct TPayerDeclarations {
    static TPayerZusMonth ZusMonth(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth);
    // ZusMonth of each month from AFromMonth to AToMonth of AYear, the year's registers read once for them all.
    static QList<TPayerZusMonth> ZusMonths(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth);
    // Percent; 0 when no list of the month has one and the contract rates give none.
    static Currency MonthAccidentRate(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth);
    // The title of the person's last "0110" report, else the employee title of the statement valid on the day.
    static QString RsaInsuranceCode(TPayrollRepository& ARepository, const TPayerZusReports& AReports, const TContractPerson& APerson,
                                    TDateTime ADay);
    // Consecutive days of one code and person make one line.
    static void AddRsaDay(TPayerRsaEntries& AEntries, const TContractPerson& APerson, const QString& AInsuranceCode, const QString& ACode,
                          TDateTime ADay, Currency AAmount);

    static TContractYearTax YearTax(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear);
    static TPayerPit11List Pit11List(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear);
    static TContractPayer DeclarationPayer(TPayrollRepository& ARepository, const TCompany& ACompany);

    // Every registration the company's civil and employment contracts call for, checked on ADate
    // (uPayerRegistrations). ECivilContractError without the contract rates.
    static QList<TPayerRegistration> Registrations(TPayrollRepository& ARepository, qint32 ACompanyId, TDateTime ADate);
    static QList<TPayerRegistration> EmploymentRegistrations(const TEmploymentContracts& AContracts, const TContractPersons& APersons,
                                                             const std::function<TPersonStatements(qint32)>& AStatements,
                                                             const QList<TPayrollZusFiling>& AFilings, TDateTime ADate);
};
