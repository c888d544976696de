#pragma once
// The social fund's store for the tests of its window and dialogs: a company with two employees (Anna since
// 2025, Jan from January to March 2026) and the rows the tests build on.

#include "payroll/additions/tests/SocialFundStoreTest.h"
#include "payroll/additions/uSocialFundRepository.h"

#include "db/uCompanyRepository.h"

namespace socialfundtest {

struct TSocialFundDialogStore : SocialFundRepositoryTest {
    TSocialFundDialogStore()
    {
        Repo.Companies().FindById(Company, CompanyRecord);
        Anna = AddPerson(u"Nowak"_s, u"Anna"_s);
        Jan = AddPerson(u"Lis"_s, u"Jan"_s);
        AnnaContract = AddContract(Anna, {u"UP/1/2025"_s, u"2025-01-01"_s});
        JanContract = AddContract(Jan, {u"UP/2/2026"_s, u"2026-01-01"_s, u"2026-03-31"_s});
    }
    void TestBody() override {}

    using SocialFundRepositoryTest::Company;
    using SocialFundRepositoryTest::Fund;
    using SocialFundRepositoryTest::Grant;
    using SocialFundRepositoryTest::SavedYear;

    // The year's fund with an opening balance.
    TSocialFundYear FundOf(int AYear, const char* AOpening)
    {
        TSocialFundYear f = SavedYear(AYear);
        f.OpeningBalance = M(AOpening);
        Fund.SaveYear(f, u"anna"_s);
        return f;
    }

    void StatementOf(qint32 APerson, int AYear, const char* AIncome)
    {
        TSocialIncomeStatement s = NewSocialIncomeStatement(Company, APerson, AYear);
        s.FiledOn = EncodeDate(AYear, 1, 10);
        s.IncomePerPerson = M(AIncome);
        Fund.SaveStatement(s, u"anna"_s);
    }

    // Exempt fund benefits on an approved list of the person paid in the year.
    void ProgramExemptOf(qint32 AContract, int AYear, const char* AAmount)
    {
        const qint32 list = AddPayroll(u"LP/1/%1"_s.arg(AYear), AYear, 1, u"%1-01-10"_s.arg(AYear), 2);
        Exec(u"UPDATE lista_plac_pozycja SET zfss_zwolniony = %1 WHERE id = %2"_s.arg(QString::fromLatin1(AAmount)).arg(ItemOn(list, AContract)));
    }

    TSocialBenefitType Allowance()
    {
        TSocialBenefitType t = SavedType(u"Zapomoga"_s, {{M("2000"), M("500")}, {Currency(), M("200")}});
        t.Active = true;
        t.NoStatement = TSocialNoStatementRule::snsNoRight;
        Fund.SaveBenefitType(t, u"anna"_s);
        return t;
    }

    TCompany CompanyRecord;
    qint32 Anna = 0, Jan = 0, AnnaContract = 0, JanContract = 0;
};

} // namespace socialfundtest
