#pragma once
// A company's dictionary of pay components (bonuses, allowances, awards, other) and the standing components
// of an employment contract made from it: a fixed monthly amount, a percentage of the basic salary, or so
// many per cent for each full year of seniority. Records, texts, validation and the amount rule; the store
// is the additions' catalog.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"

#include <QList>
#include <QString>

// The four kinds a template may have, in this order.
QList<TPayComponentKind> TemplateComponentKinds();
bool IsTemplateComponentKind(TPayComponentKind AKind);

struct TPayComponentTemplate : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Name;
    TPayComponentKind Kind = TPayComponentKind::pckBonus;
    Currency Amount; // suggested monthly amount of pcmAmount
    bool Fixed = false;
    bool Zus = false;
    bool Pit = false;
    bool SicknessBase = false;
    bool Active = true;
    QString Notes;
    qint32 UsageCount = 0; // contract components using it (read only)
    TPayComponentMethod Method = TPayComponentMethod::pcmAmount;
    Currency Percent;     // of the basic salary, or per year of seniority
    qint32 SeniorityFrom = 0;
    Currency PercentMax;  // 0: no limit

    TPayComponent AsPayComponent() const;
    QString FlagsText() const;
    QString MethodDetails() const;
    // "Dodatek stażowy (dodatek; 1% za rok stażu od 5 lat, najwyżej 20%)".
    QString Caption() const;
    Currency SeniorityPercentFor(int AYears) const;
};
using TPayComponentTemplates = QList<TPayComponentTemplate>;

// A company and kind, active, by amount, with the flags a new component of the kind has.
TPayComponentTemplate NewPayComponentTemplate(qint32 ACompanyId, TPayComponentKind AKind);

struct TPayComponentTemplateArrayHelper : TRecordArrayHelper<TPayComponentTemplate> {
    // Trimmed names compared without regard to case; -1 when absent.
    static int IndexOfName(const TPayComponentTemplates& A, const QString& AName);
};
// The active templates and the one a component already uses (AKeepId), in their order.
TPayComponentTemplates ActiveTemplates(const TPayComponentTemplates& ATemplates, qint32 AKeepId);

// A standing component of one contract; the fields after Percent are read from its template each time.
struct TContractPayComponent {
    qint32 Id = 0;
    qint32 ContractId = 0;
    qint32 TemplateId = 0;
    Currency Amount; // of pcmAmount
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    Currency Percent; // of the basic salary, for pcmBasicPercent
    qint32 CompanyId = 0;
    QString Name;
    TPayComponentKind Kind = TPayComponentKind::pckBonus;
    bool Fixed = false;
    bool Zus = false;
    bool Pit = false;
    bool SicknessBase = false;
    TPayComponentMethod Method = TPayComponentMethod::pcmAmount;
    Currency YearPercent;
    qint32 SeniorityFrom = 0;
    Currency PercentMax;

    void AssignTemplate(const TPayComponentTemplate& ATemplate);
    bool Overlaps(TDateTime AFrom, TDateTime ATo) const;
    bool ActiveOn(TDateTime ADate) const { return Overlaps(ADate, ADate); }
    QString PeriodText() const;
    QString MethodText() const;
    Currency PercentFor(int AYears) const;
    // The amount, or the basic salary × the percent ÷ 100 to 0.0001, then to the grosz (halves away from zero).
    Currency AmountFor(Currency ABasicSalary, int AYears) const;
    TPayrollContractComponent ToPayrollComponent(int AYears) const;
};
using TContractPayComponents = QList<TContractPayComponent>;

struct TContractPayComponentArrayHelper : TRecordArrayHelper<TContractPayComponent> {};

// "12,5%" (at most two decimals, no trailing zeros, the user's number format).
QString PayPercentText(Currency APercent);
// "1% za rok stażu od 5 lat, najwyżej 20%".
QString PaySeniorityText(Currency APercent, int AFrom, Currency AMax);

TPayrollValidationResult ValidatePayComponentTemplate(const TPayComponentTemplate& ATemplate);
TPayrollValidationResult ValidateContractPayComponent(const TContractPayComponent& AComponent, const TEmploymentContract& AContract);
