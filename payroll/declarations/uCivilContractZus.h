#pragma once
// The contract side of the payer's ZUS documents: a month's insured persons with the sums of their approved
// mandate bills, and the registration documents (ZUA, ZZA, ZWUA, RUD) contracts call for with their due and
// filing days. Pure: callers load the records.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uCivilContractCalc.h"

#include <QList>
#include <functional>

struct TContractZusReport {
    TContractPerson Person; // only its Id when the person is not among those given
    TContractInsurance Insurance = TContractInsurance::ciNone;
    QString InsuranceCode;
    Currency PensionBase, SocialBase, HealthBase;
    Currency PensionInsured, PensionPayer, DisabilityInsured, DisabilityPayer, Sickness, Accident, LaborFund, Fgsp, Health;
    int BillCount = 0;

    // The strongest insurance keeps its code (of equal strength the first); the amounts add up.
    void AddBill(const TContractBill& ABill);
    Currency SocialTotal() const;
    Currency ZusTotal() const;
};
using TContractZusReports = QList<TContractZusReport>;

struct TContractZusMonth {
    int Year = 0;
    int Month = 0;
    TContractZusReports Reports; // one a person, in the order of first appearance
    TContractZusReport Totals;
    int DraftCount = 0; // mandate bills of the month not approved
};

struct TContractRegistration {
    TCivilContract Contract;
    TContractPerson Person;
    TContractRegistrationKind Kind = TContractRegistrationKind::crkZua;
    QString InsuranceCode;
    TContractInsurance Insurance = TContractInsurance::ciNone;
    bool VoluntarySickness = false;
    TDateTime DueDate = 0;
    TDateTime FiledOn = 0;
};
using TContractRegistrations = QList<TContractRegistration>;

using TPersonStatementsFunc = std::function<TPersonStatements(qint32 APersonId)>;

// 0 none, 1 health only, 2 voluntary, 3 obligatory.
int ContractInsuranceRank(TContractInsurance AInsurance);
// The index of the person's report; -1 when none.
int IndexOfZusReport(const TContractZusReports& AReports, qint32 APersonId);

TContractZusMonth ContractZusMonth(const TContractPersons& APersons, const TContractBills& ABills, int AYear, int AMonth);
// AStatements may be empty (no statements: the empty one applies).
TContractRegistrations ContractRegistrations(const TCivilContracts& AContracts, const TContractPersons& APersons,
                                             const TPersonStatementsFunc& AStatements, const TContractRates& ARates, TDateTime AReferenceDay);
