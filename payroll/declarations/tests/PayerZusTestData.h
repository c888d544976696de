/*
 * Builds the fixed input that the KEDU tests hand to ZusMonthKedu. MarchZusMonth runs two bills
 * through ContractZusMonth and wraps the reports it returns as payer reports, and MarchDraFile
 * turns that month into XML without an owner. The contributions of a bill are written out by hand,
 * so expected sums are one bill doubled.
 */
#pragma once
// The payer's ZUS month of the file tests: the two approved March 2025 mandate bills of one payee, 2 500,00
// each, insured for pension, disability and accident but not sickness.

#include "payroll/declarations/uPayerZusKedu.h"
#include "payroll/declarations/tests/CivilContractTestData.h"

namespace contract_test {

inline TContractBill MarchMandateBill(int ADay)
{
    TContractBill b = Bill("2500", "213", EncodeDate(2025, 3, ADay));
    b.PersonId = 1;
    b.Insurance = TContractInsurance::ciObligatory;
    b.InsuranceCode = QStringLiteral("041100");
    b.PensionBase = b.SocialBase = Dc("2500");
    b.PensionInsured = b.PensionPayer = Dc("244");
    b.DisabilityInsured = Dc("37.50");
    b.DisabilityPayer = Dc("162.50");
    b.Accident = Dc("41.75");
    b.LaborFund = Dc("61.25");
    b.Fgsp = Dc("2.50");
    // 2500 - 244 - 37.50 = 2218.50, and 9% of that, 199.665, is rounded to 199.67.
    b.HealthBase = Dc("2218.50");
    b.Health = Dc("199.67");
    return b;
}

inline TPayerZusMonth MarchZusMonth()
{
    TContractPerson p = Payee();
    // The id has to be the PersonId that MarchMandateBill puts on the bills.
    p.Id = 1;
    const TContractZusMonth civil = ContractZusMonth({p}, {MarchMandateBill(10), MarchMandateBill(31)}, 2025, 3);
    TPayerZusMonth m;
    m.Year = 2025;
    m.Month = 3;
    for (const TContractZusReport& c : civil.Reports) {
        TPayerZusReport r;
        r.Report = c;
        r.Sources = TPayerZusSources::Of(pzsBills);
        m.Reports.append(r);
    }
    m.Totals = civil.Totals;
    return m;
}

inline TPayerKeduPayer KeduCompany()
{
    TCompany c;
    c.Nip = QStringLiteral("526-025-02-74");
    c.Regon = QStringLiteral("012345678");
    c.ShortName = QStringLiteral(" Kowalska & Syn ");
    return KeduPayerFromCompany(c, QString(), 0, QString());
}

inline TPayerKeduProgram KeduProgram() { return {QStringLiteral("QEV Software"), QStringLiteral("Pelvan i Płace"), QStringLiteral("1.0")}; }

inline QString MarchDraFile()
{
    return ZusMonthKedu(KeduCompany(), MarchZusMonth(), {}, Dc("1.67"), EncodeDate(2025, 4, 10), KeduProgram());
}

} // namespace contract_test
