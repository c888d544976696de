#pragma once
// What a civil-contract bill of a person learns from the payroll: the year's and month's payroll figures,
// the employment with the payer in the bill's period and PPK; and the enforcement deductions that fall on
// it beside those the person's payroll items and earlier bills took. The persons register holds both; they
// read on the repository's connection, inside the bill's own transaction, under the bill's own write.

#include "payroll/contracts/uCivilContractRepository.h"

class TPayrollRepository;

class TPayrollContractIncome : public IContractOtherIncome {
public:
    explicit TPayrollContractIncome(TPayrollRepository& ARepository) : FRepository(ARepository) {}
    void AddTo(const TContractBill& ABill, TContractCalcContext& AContext) override;

private:
    TPayrollRepository& FRepository;
};

class TPayrollBillDeductions : public IContractBillDeductions {
public:
    explicit TPayrollBillDeductions(TPayrollRepository& ARepository) : FRepository(ARepository) {}
    TBillDeductions Allocate(const TContractBill& ABill, const TCivilContract& AContract, const TContractBills& AOtherBills) override;

private:
    TPayrollRepository& FRepository;
};
