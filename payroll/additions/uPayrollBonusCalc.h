#pragma once
// What a granted bonus pays: the base by the type's method (an amount, a percentage of the basic salary or
// sales thresholds), the cap of sales bonuses and the reduction for absences; the name of its pay component.

#include "payroll/additions/uPayrollBonus.h"

// Pure: the basic salary, the sales and the absence days are gathered by the caller.
TBonusComputation ComputeBonus(const TBonusType& AType, const TBonusGrant& AGrant, Currency ABasicSalary, Currency ASales,
                               int AAbsenceDays, int APeriodDays);
// AThreshold: the index of the reached threshold among the sorted ones, -1 when none is reached.
Currency BonusFromSales(const TBonusType& AType, Currency ASales, int& AThreshold);
// Days of the type's absence kinds from the first to the last day; 0 for a type reduced by none.
int BonusAbsenceDays(const TBonusType& AType, const TAbsenceDays& ADays, TDateTime AFirstDay, TDateTime ALastDay);
QString BonusThresholdText(const TBonusType& AType, const TBonusComputation& AComputation);
// At most 100 characters; the detail only when it fits whole.
QString BonusComponentName(const TBonusType& AType, const TBonusGrant& AGrant, const QString& ADetail);
