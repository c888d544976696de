#pragma once
// What the payer pays for a month once its lists and bills are approved: every net pay, the one ZUS
// transfer, the PIT advances and flat-rate tax, the PPK contributions by institution and the deductions owed
// to creditors; each with the key its draft transfer carries, and the reason when no transfer can be made.

#include "db/uCompany.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/declarations/uPayerZusKedu.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uCivilContract.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>

class TPayrollRepository;

enum class TPayerPaymentKind { ppkSalary, ppkZus, ppkPit4R, ppkPit8AR, ppkPpk, ppkDeduction };
using enum TPayerPaymentKind;

QString PayerPaymentKindText(TPayerPaymentKind AKind);
// Tax payments go to the tax micro-account made of TaxNip.
bool IsTaxPaymentKind(TPayerPaymentKind AKind);

struct TPayerPayment {
    TPayerPaymentKind Kind = ppkSalary;
    QString Key;
    qint32 PersonId = 0;
    QString RecipientName;     // at most 70 characters
    QString RecipientAddress1; // at most 35
    QString RecipientAddress2; // at most 35
    QString Account;           // empty for tax payments
    Currency Amount;
    QString Title;             // at most 140
    TDateTime DueDate = 0;
    QString TaxNip;
    QString TaxPeriod;         // 25M03
    QString TaxForm;           // "PIT-4R" or "PIT-8AR"
    QString Problem;

    bool CanTransfer() const { return Problem.isEmpty() && Amount > Currency(); }
};
using TPayerPaymentList = QList<TPayerPayment>;

// 03/2025.
QString PaymentPeriodText(int AYear, int AMonth);
// The 15th of the month after the day's month.
TDateTime ZusContributionDueDate(TDateTime ADay);
TPayerPayment PersonPayment(const TContractPerson& APerson, Currency AAmount, const QString& ATitle, const QString& AKey, TDateTime ADueDate);

// The steps of ForMonth over what it read, appending their payments to AList.
void PayerZusPayment(TPayerPaymentList& AList, const TContractPayerSettings& ASettings, const TPayerZusMonth& AZus, const TPayerOwnerZus& AOwnerZus,
                     int AYear, int AMonth);
// A group of an institution keeps its place in the key's suffix when an earlier one pays nothing.
void PayerPpkPayments(TPayerPaymentList& AList, const TPpkMonth& APpk, int AYear, int AMonth);
// Only deductions paid on to a creditor: the approved history lines of the month summed by title.
void PayerDeductionPayments(TPayerPaymentList& AList, const TDeductionTitles& ATitles, const TDeductionHistoryLines& AHistory,
                            const std::function<TContractPerson(qint32)>& APersonOf, int AYear, int AMonth);

struct TPayerPayments {
    // The month's payments in the order: lists' net pay, bills' net pay, ZUS, PIT-4R, PIT-8AR, PPK, deductions.
    static TPayerPaymentList ForMonth(TPayrollRepository& ARepository, const TCompany& ACompany, int AYear, int AMonth,
                                      const TPayerOwnerZus& AOwnerZus);
};
