#pragma once
// The payer's monthly ZUS file: the settlement DRA, a report RCA per insured person and title and, with breaks
// or benefits, the reports RSA, in one KEDU file; the owner's own contributions, when he insures himself,
// enter the same file. Every missing datum is collected first and the whole file refused at once.

#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/declarations/uPayerKeduWriter.h"

#include <QList>
#include <QString>

// The previous year's annual settlement of the owner's health contribution, one tax form.
struct TPayerOwnerAnnual {
    int TaxForm = 0; // 1 to 3
    Currency Income;
    bool AssetSaleIncluded = false;
    Currency TaxDue;
    Currency Base;
    Currency Due;
    Currency Paid;

    Currency Surcharge() const { return Due - Paid > Currency() ? Due - Paid : Currency(); }
    Currency Overpayment() const { return Paid - Due > Currency() ? Paid - Due : Currency(); }
};

// The owner's contributions of the month; an empty title means no owner in the file.
struct TPayerOwnerZus {
    QString LastName, FirstName, Pesel;
    QString InsuranceCode;
    Currency PensionBase, SocialBase;
    Currency Pension, Disability, Sickness, Accident, LaborFund;
    Currency HealthBase, Health;
    bool LimitExceeded = false;
    int TaxForm = 0; // 1 to 4, 0 none
    Currency HealthIncome;
    bool HealthPreviousYear = false;
    bool Holiday = false; // the budget pays the social contributions
    QList<TPayerOwnerAnnual> Annual;

    bool IsEmpty() const { return InsuranceCode.isEmpty(); }
    Currency SocialTotal() const { return Pension + Disability + Sickness + Accident; }
    Currency SocialDue() const { return Holiday ? Currency() : SocialTotal(); }
    bool HasAnnual() const { return !Annual.isEmpty(); }
    Currency AnnualSurcharge() const;
    Currency AnnualOverpayment() const;
    Currency HealthDue() const { return AnnualSurcharge() + Health; }
    Currency TotalDue() const { return IsEmpty() ? Currency() : SocialDue() + LaborFund + HealthDue(); }
};

// The title a holiday month is reported under ("0510" to "0514" and so on); empty for any other code.
QString HolidayInsuranceCode(const QString& ACode);

// The whole file; EPayerKeduError "Plik KEDU - brakujące dane:" with every problem when data are missing.
QString ZusMonthKedu(const TPayerKeduPayer& APayer, const TPayerZusMonth& AMonth, const TPayerOwnerZus& AOwner, Currency AAccidentRate,
                     TDateTime ADate, const TPayerKeduProgram& AProgram);
