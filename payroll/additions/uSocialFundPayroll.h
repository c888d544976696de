#pragma once
// Fund benefits on payroll items: the components the payroll calculation adds to an item for the grants
// that fall on it, split at what is left of the yearly PIT exemption once the previous program's use is
// known, and the warning of an item whose benefits paid outside the list leave its net below zero.

#include "payroll/additions/uSocialFund.h"
#include "payroll/model/uPayroll.h"

#include <QStringList>

class TPayrollRepository;
class TSocialFundRepository;

// Items in the order of their lists: payroll id, then item id; an id of 0 counts as the highest.
bool ItemOrderBefore(const TPayrollItem& A, const TPayrollItem& B);
// By the payment day, then the payroll month, then ItemOrderBefore.
bool ItemPaidBefore(const TPayrollItem& A, const TPayrollItem& B);
// By the payroll month, then the payment day, then ItemOrderBefore.
bool ItemBeforeInMonth(const TPayrollItem& A, const TPayrollItem& B);

// A benefit component eligible for the yearly exemption.
bool IsSocialExemptComponent(const TPayComponent& AComponent);
Currency SocialExemptComponentsTotal(const TPayComponents& AComponents);
TPayComponent SocialGrantPayComponent(const TSocialBenefitGrant& AGrant);
// One component a grant of more than 0,00 zł, in the grants' order.
TPayComponents SocialGrantPayComponents(const TSocialBenefitGrants& AGrants);
// The eligible components cut at ARemaining: the part above it becomes a taxed copy named
// "… - ponad limit zwolnienia z PIT"; no exempt copy of 0,00 zł is made.
TPayComponents SplitOverExemptLimit(const TPayComponents& AComponents, Currency ARemaining);
// The eligible grants paid on the person's items of the item's tax year that were paid before it.
Currency SocialExemptGrantsBefore(TPayrollRepository& APayroll, TSocialFundRepository& AFund, const TPayrollItem& AItem,
                                  const TEmploymentContract& AContract);

// The components of the fund's grants on the item; AMain: the item is the first of its contract in its month.
TPayComponents SocialBenefitPayComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);
// The warning of an item with a negative net, registered with the payroll repository under "zfss".
QStringList SocialBenefitItemWarnings(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract);
