#pragma once
// The payroll hub's own windows: the 21 rows of the payroll tab in their order, each with its creator once
// its window is built, and the creators with what they hand to their windows.

#include "finance/transfers/uTransfersForm.h"
#include "payroll/contracts/windows/uPayerDeclarationsForm.h"
#include "payroll/windows/uPayrollWindowCatalog.h"

// Every row, a creator only where the window is built.
TPayrollWindowEntries PayrollBuiltInRows();
// The rows whose window is built: what the catalog shows.
TPayrollWindowEntries PayrollBuiltInEntries();

// The company's active persons with a bank account as transfer recipients, read at each call.
TTransferRecipientsFunc PersonRecipients(TCivilContractRepository* APersons, qint32 ACompanyId);
// The company's transfers, editable with the transfer rights; persons as recipients.
QWidget* CreateTransfers(const TPayrollWindowContext& AContext);
// The payer's ZUS and PIT window of the company: the program's DRA note and KEDU version, draft transfers
// with the transfer rights, sends to e-Deklaracje with the send history.
QWidget* CreatePayerDeclarations(const TPayrollWindowContext& AContext);
// Payments become draft transfers of the company; created ones are known by the key in their notes.
void BindPayments(TfrmPayerDeclarations& AForm, TTransferService* ATransfers, qint32 ACompanyId);
// Sends go through the e-declaration send dialog into the history; the UPO is asked of the gateway.
void BindSends(TfrmPayerDeclarations& AForm, TPayerSendRepository* ASends, const TCompany& ACompany, const QString& ALogin, bool ACanSend);
// The persons register, tabbed, with the person rights.
QWidget* CreatePersons(const TPayrollWindowContext& AContext);
// The payer settings, modal, with the payer rights; the program's suggestions fill what is empty.
QWidget* CreatePayerSettings(const TPayrollWindowContext& AContext);
// The company's civil contracts with the contract rights, from today; bills print from them.
QWidget* CreateCivilContracts(const TPayrollWindowContext& AContext);
// The company's bills of this month with the contract rights, with their printout.
QWidget* CreateContractBills(const TPayrollWindowContext& AContext);
// The statutory indicators, editable with the add or edit right of INDICATORS.
QWidget* CreateIndicators(const TPayrollWindowContext& AContext);
// The company's employment contracts for the user's payroll rights, from today; the persons register and an
// employee's data from the previous program open from it.
QWidget* CreateEmploymentContracts(const TPayrollWindowContext& AContext);
// The company's payroll lists for the user's payroll rights, from today.
QWidget* CreatePayrolls(const TPayrollWindowContext& AContext);
// The company's PPK for the user's payroll rights, from today.
QWidget* CreatePpk(const TPayrollWindowContext& AContext);
// The company's deduction titles and their history for the user's payroll rights, from today.
QWidget* CreateDeductions(const TPayrollWindowContext& AContext);
// The company's bonus types, the bonuses of the payroll year of today and the sales register.
QWidget* CreateBonuses(const TPayrollWindowContext& AContext);
// The jubilee awards of the company: thresholds, seniority, the forecast and the awards paid.
QWidget* CreateJubilee(const TPayrollWindowContext& AContext);
// The holiday benefit of a company without a social fund, for the year of today.
QWidget* CreateHolidayBenefits(const TPayrollWindowContext& AContext);
QWidget* CreateSocialFund(const TPayrollWindowContext& AContext);
// The company's parental rights for the user's payroll rights, from today.
QWidget* CreateParentalRights(const TPayrollWindowContext& AContext);
// The company's medical duties for the user's payroll rights, from today.
QWidget* CreateMedicalDuties(const TPayrollWindowContext& AContext);
// The company's teachers for the user's payroll rights, from today.
QWidget* CreateTeachers(const TPayrollWindowContext& AContext);
// The company's pay-component dictionary, modal, editable with the add or edit right of payroll lists.
QWidget* CreatePayComponents(const TPayrollWindowContext& AContext);
// The company's absences, leave cards and leave adjustments for the user's payroll rights, from today.
QWidget* CreateAbsences(const TPayrollWindowContext& AContext);
// An employee's working time for the user's payroll rights, from today: the schedule, its checks and the card.
QWidget* CreateWorkSchedules(const TPayrollWindowContext& AContext);
// The hub's starter step: the company's starter pay components and bonus types, once.
TPayrollStarterResult PayrollStarterStep(TPayrollRepository& APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess);
