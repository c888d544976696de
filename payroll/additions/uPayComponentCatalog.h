#pragma once
// The company's dictionary of pay components and the standing components of employment contracts made from
// it. Works over the payroll repository: its connection and clock, and every change that can move payroll
// amounts goes through its ChangeAndRecalculate. The class-level operations answer the payroll calculation
// on its own connection and inside its transactions; each answers nothing while its table is missing.

#include "payroll/model/uPayComponentTemplate.h"

#include <QStringList>
#include <functional>

class TDbConnection;
class TPayrollRepository;

class TPayComponentCatalog {
public:
    // EArgumentNilException without the payroll repository.
    explicit TPayComponentCatalog(TPayrollRepository* APayroll);

    // By name (case ignored in the user's locale), then id.
    TPayComponentTemplates GetTemplates(qint32 ACompanyId, bool AActiveOnly);
    bool FindTemplate(qint32 AId, TPayComponentTemplate& ATemplate);
    // "UP/1/2024 - Nowak Anna" of every contract with a component of the template, by contract number.
    QStringList TemplateUsage(qint32 ATemplateId);
    void SaveTemplate(TPayComponentTemplate& ATemplate, const QString& AUser);
    void DeleteTemplate(qint32 AId);

    // By name, then start, then id.
    TContractPayComponents GetContractComponents(qint32 AContractId);
    bool FindContractComponent(qint32 AId, TContractPayComponent& AComponent);
    void SaveContractComponent(TContractPayComponent& AComponent, const QString& AUser);
    void DeleteContractComponent(qint32 AId);

    // The contract's components in force in the part of the month it covers; a seniority one only from its
    // threshold, the years asked once on the month's first day.
    static TPayrollContractComponents MonthComponents(TDbConnection& AConnection, const TEmploymentContract& AContract, int AYear, int AMonth,
                                                      const std::function<int(TDateTime)>& ASeniorityYears);
    // The full years of the person's seniority on the day.
    static int SeniorityYears(TPayrollRepository& ARepository, qint32 APersonId, TDateTime ADate);
    static TContractPayComponents DayComponents(TDbConnection& AConnection, qint32 AContractId, TDateTime ADate);

private:
    TPayComponentTemplates QueryTemplates(const QString& ACondition, qint32 AId);
    static TContractPayComponents QueryContractComponents(TDbConnection& AConnection, const QString& ACondition, qint32 AId);
    QList<qint32> TemplatePersons(qint32 ATemplateId);

    TPayrollRepository* FPayroll;
};
