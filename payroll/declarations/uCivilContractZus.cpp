/*
 * Adds up approved mandate bills into ZUS figures per person and per month, and derives from
 * contracts the registrations they call for with their due days. ContractZusMonth passes each
 * accepted bill through AddBill twice, into the person's report and into the month's totals, so
 * both follow one rule. ContractRegistrations reads no bills: it settles the insurance from the
 * contract, the person and the statement for the start day.
 */
#include "payroll/declarations/uCivilContractZus.h"

#include "payroll/model/uPayrollMonth.h"

int ContractInsuranceRank(TContractInsurance AInsurance)
{
    switch (AInsurance) {
    case TContractInsurance::ciNone: return 0;
    case TContractInsurance::ciHealthOnly: return 1;
    case TContractInsurance::ciVoluntary: return 2;
    case TContractInsurance::ciObligatory: return 3;
    }
    return 0;
}

void TContractZusReport::AddBill(const TContractBill& B)
{
    // Insurance and code change together so they stay a pair: after health only (1), an obligatory
    // bill (3) replaces both, and a later voluntary one (2) changes neither.
    if (ContractInsuranceRank(B.Insurance) > ContractInsuranceRank(Insurance)) {
        Insurance = B.Insurance;
        InsuranceCode = B.InsuranceCode;
    }
    PensionBase += B.PensionBase;
    SocialBase += B.SocialBase;
    HealthBase += B.HealthBase;
    PensionInsured += B.PensionInsured;
    PensionPayer += B.PensionPayer;
    DisabilityInsured += B.DisabilityInsured;
    DisabilityPayer += B.DisabilityPayer;
    Sickness += B.Sickness;
    Accident += B.Accident;
    LaborFund += B.LaborFund;
    Fgsp += B.Fgsp;
    Health += B.Health;
    ++BillCount;
}

Currency TContractZusReport::SocialTotal() const
{
    return PensionInsured + PensionPayer + DisabilityInsured + DisabilityPayer + Sickness + Accident;
}

Currency TContractZusReport::ZusTotal() const
{
    return SocialTotal() + Health + LaborFund + Fgsp;
}

int IndexOfZusReport(const TContractZusReports& AReports, qint32 APersonId)
{
    for (int i = 0; i < AReports.size(); ++i)
        if (AReports[i].Person.Id == APersonId)
            return i;
    return -1;
}

TContractZusMonth ContractZusMonth(const TContractPersons& APersons, const TContractBills& ABills, int AYear, int AMonth)
{
    TContractZusMonth r;
    r.Year = AYear;
    r.Month = AMonth;
    for (const TContractBill& b : ABills) {
        if (!DateInMonth(b.PaymentDate, AYear, AMonth) || b.ContractKind != TContractKind::ckMandate)
            continue;
        // Tested before the insurance, so an unapproved mandate bill counts as a draft even when
        // it carries no insurance.
        if (b.Status != TContractBillStatus::cbsApproved) {
            ++r.DraftCount;
            continue;
        }
        if (b.Insurance == TContractInsurance::ciNone)
            continue;
        int i = IndexOfZusReport(r.Reports, b.PersonId);
        if (i < 0) {
            TContractZusReport report;
            const int p = TContractPersonArrayHelper::IndexOf(APersons, b.PersonId);
            // An unknown person still needs the Id set, or the next bill would not find this
            // report and would open a second one.
            if (p >= 0)
                report.Person = APersons[p];
            else
                report.Person.Id = b.PersonId;
            r.Reports.append(report);
            i = int(r.Reports.size()) - 1;
        }
        r.Reports[i].AddBill(b);
        r.Totals.AddBill(b);
    }
    return r;
}

TContractRegistrations ContractRegistrations(const TCivilContracts& AContracts, const TContractPersons& APersons,
                                             const TPersonStatementsFunc& AStatements, const TContractRates& ARates, TDateTime AReferenceDay)
{
    TContractRegistrations r;
    for (const TCivilContract& c : AContracts) {
        if (c.Status == TContractStatus::cstCancelled)
            continue;
        const int p = TContractPersonArrayHelper::IndexOf(APersons, c.PersonId);
        if (p < 0)
            continue;
        TContractRegistration reg;
        reg.Contract = c;
        reg.Person = APersons[p];
        // Specific work yields only a RUD, without any insurance test: concluded on 3 March, it is
        // due on 10 March.
        if (c.Kind == TContractKind::ckSpecificWork) {
            reg.Kind = TContractRegistrationKind::crkRud;
            reg.DueDate = DateOf(c.ConclusionDate) + 7;
            reg.FiledOn = c.RudSentOn;
            r.append(reg);
            continue;
        }
        const TPersonStatement statement =
            TPersonStatementArrayHelper::StatementOn(AStatements ? AStatements(c.PersonId) : TPersonStatements(), c.StartDate);
        // Only a fixed-amount contract is tested with its own amount; the other pay kinds are
        // tested as if they paid the minimum wage.
        const Currency amount = c.PayKind == TContractPayKind::cpkAmount ? c.Amount : ARates.MinimumWage;
        const TContractInsurance insurance = DetermineContractInsurance(TContractKind::ckMandate, reg.Person, statement, c.StartDate, amount, ARates);
        if (insurance == TContractInsurance::ciNone)
            continue;
        const bool social = ContractInsuranceHasSocial(insurance);
        reg.InsuranceCode = ContractInsuranceTitleCode(statement);
        reg.Insurance = insurance;
        reg.Kind = social ? TContractRegistrationKind::crkZua : TContractRegistrationKind::crkZza;
        reg.VoluntarySickness = social && statement.VoluntarySickness;
        reg.DueDate = DateOf(c.StartDate) + 7;
        reg.FiledOn = c.ZusRegisteredOn;
        r.append(reg);
        // The deregistration comes on top of the registration and copies its insurance. With an
        // end date of 31 March and a contract not yet marked finished, it appears from a reference
        // day of 1 April and is due on 7 April; without an end date there is none.
        if (c.EndDate != 0 && (c.Status == TContractStatus::cstFinished || DateOf(AReferenceDay) > DateOf(c.EndDate))) {
            TContractRegistration end = reg;
            end.Kind = TContractRegistrationKind::crkZwua;
            end.DueDate = DateOf(c.EndDate) + 7;
            end.FiledOn = c.ZusDeregisteredOn;
            r.append(end);
        }
    }
    return r;
}
