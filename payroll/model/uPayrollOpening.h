#pragma once
// A person's totals of a year from the previous program, up to the day before the company moved to this one:
// tax and contribution figures for the yearly limits and PIT-11, leave and absences used, and an incapacity
// that goes on across the transition. The record, its predicates and its validation; it stores nothing.

#include "payroll/model/uCivilContract.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

struct TPayrollOpening {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 Year = 0;
    TDateTime TransitionDate = 0; // the first day the program settles
    Currency Revenue;
    Currency Costs;
    Currency CopyrightRevenue;
    Currency CopyrightCosts;
    Currency TaxBase;
    Currency Advance;
    Currency SocialDeducted;
    Currency Health;
    Currency ExemptRevenue;
    TBillRelief Relief = TBillRelief::brNone;
    Currency SocialExempt;
    Currency PensionBase;
    Currency OvertimeHours;
    qint32 SickPayDays = 0;
    TDateTime IncapacityFrom = 0;
    qint32 BenefitDays = 0;
    bool BenefitFromZus = false;
    Currency LeaveHours;
    qint32 OnDemandDays = 0;
    Currency ChildCareHours;
    Currency ForceMajeureHours;
    qint32 CarerDays = 0;
    QString Notes;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;

    static TPayrollOpening New(qint32 ACompanyId, qint32 APersonId, qint32 AYear, TDateTime ATransitionDate);
    // The day before the transition; 0 without a transition day.
    TDateTime LastPriorDay() const;
    bool HasPriorIncapacity() const;
    bool HasLeaveData() const;
    // Empty when valid, else the first fault's message.
    static QString Validate(const TPayrollOpening& AOpening);
};
using TPayrollOpenings = QList<TPayrollOpening>;

struct TPayrollOpeningArrayHelper : TRecordArrayHelper<TPayrollOpening> {
    // The first record of the person and year; -1 when absent.
    static int IndexOf(const TPayrollOpenings& A, qint32 APersonId, qint32 AYear);
};
