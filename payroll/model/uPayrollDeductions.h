#pragma once
// Deductions from pay under the Labour Code: the titles (alimony and other enforcement, advances, fines,
// voluntary deductions), their validation, and the allocation of the titles in force to the net pay of a
// payroll item, to the benefits paid with it and to a civil-contract bill, within the legal limits and the
// amounts that must stay free. The allocations count in whole grosze.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// Stored as ordinal + 1; any other stored code reads as dsWages.
enum class TDeductionScope { dsWages, dsContracts, dsBoth };

int DeductionScopeToDb(TDeductionScope AValue);
TDeductionScope DeductionScopeFromDb(int ACode);
QString DeductionScopeText(TDeductionScope AValue);
bool DeductionScopeCoversWages(TDeductionScope AValue);
bool DeductionScopeCoversContracts(TDeductionScope AValue);

struct TDeductionTitle : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDeductionKind Kind = TDeductionKind::dkAlimony;
    TDeductionScope Scope = TDeductionScope::dsWages;
    TDateTime ServedDate = 0;
    QString Creditor;
    QString Address1;
    QString Address2;
    QString Reference;
    QString Account;
    Currency Debt;          // 0: no total
    Currency MonthlyAmount; // 0: no monthly amount
    TDateTime DateFrom = 0; // a payment day
    TDateTime DateTo = 0;   // 0: open
    qint32 Order = 0;
    Currency PriorDeducted; // before the program was used
    QString Notes;
    QString PersonName;
    Currency Deducted;         // by the program so far
    Currency DeductedApproved; // of that, on approved lists and bills

    bool ActiveOn(TDateTime ADate) const;
    // What is left of the debt (0 without a debt), never below 0.
    Currency Remaining() const;
    Currency DeductedTotal() const { return PriorDeducted + Deducted; }
    // "Egzekucja innych należności - Komornik Jan Nowak (Km 12/25)".
    QString DisplayText() const;
};
using TDeductionTitles = QList<TDeductionTitle>;

struct TDeductionTitleArrayHelper : TRecordArrayHelper<TDeductionTitle> {};

struct TDeductionRequest {
    TDeductionTitle Title;
    Currency DeductedBefore;  // everything before this payout, the prior deductions included
    Currency DeductedInMonth; // in earlier payouts of the same month
};
using TDeductionRequests = QList<TDeductionRequest>;

// The person's earlier payouts of the month.
struct TDeductionMonth {
    Currency NetBefore;
    std::array<Currency, 6> Deducted{}; // by TDeductionKind

    void AddItem(const TPayrollItem& AItem);
};

struct TDeductionHistoryLine {
    qint32 TitleId = 0;
    qint32 PersonId = 0;
    qint32 ItemId = 0; // 0 for a bill
    qint32 PayrollId = 0;
    qint32 BillId = 0; // 0 for a payroll item
    QString PersonName;
    TDeductionKind Kind = TDeductionKind::dkAlimony;
    QString Creditor;
    QString Reference;
    QString PayrollNumber;
    qint32 Year = 0;
    qint32 Month = 0;
    TDateTime PaymentDate = 0;
    bool Approved = false;
    Currency Amount;
};
using TDeductionHistoryLines = QList<TDeductionHistoryLine>;

TDeductionTitle NewDeductionTitle(qint32 ACompanyId, qint32 APersonId, TDateTime ADate);
TDeductionTitle NormalizeDeductionTitle(const TDeductionTitle& ATitle);
// The first failing rule on the normalised copy.
TPayrollValidationResult ValidateDeductionTitle(const TDeductionTitle& ATitle);

// The part of the free amount that stays free for the kind (0 for alimony).
Currency DeductionKindFreeAmount(TDeductionKind AKind, Currency AFreeAmount);
// Kind, then order, then the earlier from-day, then the lower id.
bool DeductionRequestPrecedes(const TDeductionRequest& A, const TDeductionRequest& B);
// Stable.
void SortDeductionRequests(TDeductionRequests& ARequests);
// The whole amount from 30 days up, else its part for the days, to the grosz.
Currency BenefitFreeForDays(Currency AAmount, int ADays);

// Amount x 100 to the nearest whole number, ties to even.
std::int64_t ToGrosze(Currency AAmount);
Currency FromGrosze(std::int64_t AGrosze);

// The lines come in the order of the sorted requests; Id and ItemId stay 0 for the store.
TItemDeductions AllocateWageDeductions(Currency ANet, const TDeductionMonth& AMonth, Currency AFreeAmount,
                                       const TDeductionRequests& ARequests);
// Only enforcement; a bill not protected like wages gives it up to the whole net.
TItemDeductions AllocateContractDeductions(Currency ANet, bool AProtected, const TDeductionMonth& AMonth,
                                           Currency AFreeAmount, const TDeductionRequests& ARequests);
// Alimony and other enforcement from sickness and maternity benefits paid by the payer.
TItemDeductions AllocateBenefitDeductions(Currency ABenefitNet, Currency ABenefitGross, int ABenefitDays,
                                          Currency AAlimonyFree, Currency AEnforcementFree,
                                          const TDeductionRequests& ARequests);
