#pragma once
// The ZUS registrations a company's contracts call for, on both sides: civil contracts (ZUA, ZZA, ZWUA,
// RUD) and employment (ZUA at the start of insurance, ZWUA and ZUA when the title changes, a ZUA reporting a
// new occupation code, the final ZWUA), each with its due day and whether it is marked as filed.

#include "payroll/declarations/uCivilContractZus.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QHash>
#include <QList>

struct TPayerTermination {
    TDateTime EndDate = 0;
    QString ModeCode;
    QString LegalBasisCode;
    QString LegalBasisText;
    qint32 InitiatedBy = 0;

    bool IsEmpty() const;
};

struct TPayerRegistration {
    TContractRegistrationKind Kind = TContractRegistrationKind::crkZua;
    TPayerZusSource Source = pzsBills;
    TContractPerson Person;
    TContractRegistration Civil; // the civil registration it came from; empty for employment
    QString ContractNumber;      // for employment the numbers of the period, joined by ", "
    QString InsuranceCode;
    TDateTime EventDate = 0;
    QString ReasonCode;          // "100" or "600" for a ZWUA
    TDateTime DueDate = 0;
    TDateTime FiledOn = 0;
    TContractInsurance Insurance = TContractInsurance::ciNone;
    bool VoluntarySickness = false;
    QString OccupationCode;
    TPayerTermination Termination;
    bool DataChange = false;
    TDateTime InsuredFrom = 0;

    bool IsFiled() const { return FiledOn != 0; }
    bool IsOverdue(TDateTime ADate) const;
    QString ContractKindText() const;
    QString ReasonText() const;
    TPayrollZusFiling ToFiling(TDateTime AFiledOn) const;
    // A deregistration of an employee ending the employment ("100" or "500"): it carries the termination.
    bool NeedsTermination() const;
};
using TPayerRegistrations = QList<TPayerRegistration>;

// Consecutive employment contracts of one person: one insurance.
struct TEmploymentPeriod {
    TDateTime StartDate = 0;
    TDateTime EndDate = 0; // 0: open-ended
    QString Numbers;
    TEmploymentContracts Contracts;

    // The contract active on the day (one with an occupation code wins over an earlier one without).
    TEmploymentContract ContractOn(TDateTime ADate) const;
    // Of the contracts ending on the period's end, the one that started last.
    TEmploymentContract LastContract() const;
};

TPayerRegistrations PendingRegistrations(const TPayerRegistrations& AList);
// The code's first four digits are those of an employee title (0110, 0111, 0120, 0125, 0126).
bool IsEmployeeInsuranceTitle(const QString& ACode);
