#pragma once
// The company's labour costs read from the payroll module: approved payroll lists (wages and the employer's
// PPK), approved civil-contract bills (remuneration and PPK) and the payer's contributions of each month,
// each with its deadline and, from the bank transfers that carry the payment's key, whether it was paid.

#include "ledger/cit/uKrCitLaborCosts.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "platform/data/DbConnection.h"

#include <functional>

// The payer's contributions of a month as the ZUS month gives them.
struct TKrLaborZusTotals {
    Currency PensionPayer;
    Currency DisabilityPayer;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Fep;

    Currency Total() const { return PensionPayer + DisabilityPayer + Accident + LaborFund + Fgsp + Fep; }
};

// The reads of the payroll storage the costs need; the payroll repository fills them over its stores.
struct TKrLaborCostReads {
    // The company's lists; zero dates mean no bound.
    std::function<TPayrolls(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)> Payrolls;
    std::function<TPayrollItems(qint32 APayrollId)> Items;
    // Bills whose payment day lies in the year.
    std::function<TContractBills(qint32 ACompanyId, int AYear)> BillsOfYear;
    std::function<TContractPayerSettings(qint32 ACompanyId)> PayerSettings;
    // The months AFromMonth to AToMonth of one year, a total each in their order: a year's months are read
    // together, as building each month alone reads the year's registers again.
    std::function<QList<TKrLaborZusTotals>(qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth)> PayerContributions;
    // The book's connection, for the bank transfers; not owned.
    TDbConnection* Connection = nullptr;
};

class TPayrollRepository;

// The reads over the payroll store and its civil-contract register, with the book's connection (neither owned).
TKrLaborCostReads KrPayrollLaborCostReads(TPayrollRepository* APayroll, TDbConnection* AConnection);

// Answers in place of the transfers: whether the payment of the month is known, and its day (0 unpaid).
using TKrPaymentLookup = std::function<bool(qint32 ACompanyId, TKrLaborCostKind AKind, int AYear, int AMonth, TDateTime& APaidDate)>;

class TKrLaborCostSource : public IKrLaborCostSource {
public:
    // Raises EArgumentNilException when a read or the connection is missing.
    explicit TKrLaborCostSource(TKrLaborCostReads AReads);

    TKrLaborCosts GetLaborCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // PPK from the month's PPK transfers, every other kind from its ZUS transfers: True when the table holds
    // at least one transfer of the key; the latest execution day only when all of them are exported.
    bool TransferPayment(qint32 ACompanyId, TKrLaborCostKind AKind, int AYear, int AMonth, TDateTime& APaidDate);

    void SetPaymentLookup(TKrPaymentLookup ALookup) { FPaymentLookup = std::move(ALookup); }

private:
    void ApplyPayment(TKrLaborCost& ACost, qint32 ACompanyId, int AYear, int AMonth);
    void AddPayerContributions(TKrLaborCosts& ACosts, qint32 ACompanyId, int AYear, int AMonth, Currency ATotal);

    TKrLaborCostReads FReads;
    TKrPaymentLookup FPaymentLookup;
};
