// The pay-component dictionary and contracts' standing components: names unique when trimmed and without
// case, the method kept while used, periods of one template apart, seniority allowances from their
// threshold in the month's components, and the rights asked.

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/tests/BonusTestValues.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace bonustest {

// Covers the dictionary of pay components and the components standing in contracts. Tests save a
// template first, because a contract's component refers to it by id, and then read the components
// due in a month or try changes that must be refused. The constructor provides one person with one
// contract from 1 January 2024, which the helpers use by default. Row counts of both tables are
// compared as one text, so a refused write that left something behind shows up.
class PayComponentCatalogTest : public TPayrollStoreTest {
protected:
    // Registered before the catalog is built and unregistered after it is destroyed. The last step
    // of the seniority test depends on it, as it reaches the additions through their global link.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    PayComponentCatalogTest()
    {
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Contract = SavedContract(Person, QStringLiteral("UP/1/2024"));
    }

    qint32 SavedContract(qint32 APerson, const QString& ANumber)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, D(2024, 1, 1));
        c.Number = ANumber;
        c.Position = QStringLiteral("Specjalista");
        c.MonthlySalary = M("6000");
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // Saves an allowance of 300,00 and returns it with the id given by the save. For the seniority
    // method it also sets the rule: 1 % with a start at 5 years and a ceiling of 20 %. Other
    // methods leave these fields as the new template has them.
    TPayComponentTemplate Saved(const QString& AName, TPayComponentMethod AMethod = TPayComponentMethod::pcmAmount)
    {
        TPayComponentTemplate t = NewPayComponentTemplate(Company, TPayComponentKind::pckAllowance);
        t.Name = AName;
        t.Method = AMethod;
        t.Amount = M("300");
        if (AMethod == TPayComponentMethod::pcmSeniority) {
            t.Percent = M("1");
            t.SeniorityFrom = 5;
            t.PercentMax = M("20");
        }
        Catalog.SaveTemplate(t, QStringLiteral("anna"));
        return t;
    }

    // Fills a component without saving it, so a test can try a save that should fail. Day 0 at
    // either end leaves that end open, and a contract of 0 means the fixture's contract.
    TContractPayComponent Component(const TPayComponentTemplate& ATemplate, TDateTime AFrom, TDateTime ATo, qint32 AContract = 0)
    {
        TContractPayComponent c;
        c.ContractId = AContract ? AContract : Contract;
        c.TemplateId = ATemplate.Id;
        c.Amount = M("250");
        c.ValidFrom = AFrom;
        c.ValidTo = ATo;
        return c;
    }

    // Gives "templates/contract components", for example "1/2" for one template used by two stored
    // components.
    QString Stored() { return Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pelvan_skladnik) || '/' || (SELECT COUNT(*) FROM umowa_o_prace_skladnik)")); }

    TPayComponentCatalog Catalog{&Repo};
    qint32 Person = 0;
    qint32 Contract = 0;
};

TEST_F(PayComponentCatalogTest, StepsAndTemplateNames)
{
    for (const int step : {37, 38, 39})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Place' AND wersja = %1").arg(step)), QStringLiteral("1")) << step;
    TPayComponentTemplate first = Saved(QStringLiteral("premia kwartalna"));
    TPayComponentTemplate second = NewPayComponentTemplate(Company, TPayComponentKind::pckBonus);
    // Trimmed and without case this equals the stored "premia kwartalna", and the different kind,
    // bonus against allowance, does not make room for it. The message quotes the name as typed
    // now, after trimming, not as stored.
    second.Name = QStringLiteral(" Premia kwartalna ");
    EXPECT_EQ(MessageOf([&] { Catalog.SaveTemplate(second, QStringLiteral("anna")); }),
              QStringLiteral("Składnik „Premia kwartalna” już jest w słowniku firmy - zmień nazwę."));
    // A change of letter case alone must not collide with the template's own row. The version goes
    // from 0 to 1, and the count below confirms that the row was rewritten and not added.
    first.Name = QStringLiteral("Premia Kwartalna");
    Catalog.SaveTemplate(first, QStringLiteral("anna"));
    EXPECT_EQ(first.Name, QStringLiteral("Premia Kwartalna"));
    EXPECT_EQ(first.Version, 1);
    EXPECT_EQ(Stored(), QStringLiteral("1/0"));
}

TEST_F(PayComponentCatalogTest, UsedTemplatesKeepTheirMethodAndStay)
{
    TPayComponentTemplate t = Saved(QStringLiteral("Dodatek funkcyjny"));
    // The first is open at the start and ends on 31 March, the second begins the next day and is
    // open at the end. Both days of a period are included, so they touch without sharing a day.
    TContractPayComponent a = Component(t, 0, D(2024, 3, 31)), b = Component(t, D(2024, 4, 1), 0);
    Catalog.SaveContractComponent(a, QStringLiteral("anna"));
    Catalog.SaveContractComponent(b, QStringLiteral("anna"));
    EXPECT_EQ(Catalog.GetContractComponents(Contract).size(), 2) << "up to 31 March and from 1 April";

    // One day is enough to clash. 31 March is the last day of the first component, and the message
    // names that component's period, not the one being saved.
    TContractPayComponent sharing = Component(t, D(2024, 3, 31), D(2024, 3, 31));
    EXPECT_EQ(MessageOf([&] { Catalog.SaveContractComponent(sharing, QStringLiteral("anna")); }),
              QStringLiteral("Składnik „Dodatek funkcyjny” już jest w umowie w tym okresie (%1) - zmień dni „od” / „do”.").arg(a.PeriodText()));

    TPayComponentTemplate changed = t;
    Catalog.FindTemplate(t.Id, changed);
    // While contracts use the template its method is fixed, because the stored components were
    // entered for the old one. The message counts components (2), whereas the refusal to delete
    // further down lists the contract once.
    changed.Method = TPayComponentMethod::pcmBasicPercent;
    changed.Percent = M("10");
    EXPECT_EQ(MessageOf([&] { Catalog.SaveTemplate(changed, QStringLiteral("anna")); }),
              QStringLiteral("Składnik „Dodatek funkcyjny” jest w umowach o pracę (2) - nie ma możliwości zmiany sposobu wyliczenia („%1”). Dodaj "
                             "nowy składnik albo usuń ten z umów.")
                  .arg(PayComponentMethodText(TPayComponentMethod::pcmAmount)));
    EXPECT_EQ(MessageOf([&] { Catalog.DeleteTemplate(t.Id); }),
              QStringLiteral("Składnik „Dodatek funkcyjny” jest w umowach o pracę (UP/1/2024 - Nowak Anna) - usuń go z umów albo oznacz jako nieużywany."));

    // Loaded again to drop the refused method and percentage from the object; without this the
    // next save would fail for the old reason and not test the inactive mark.
    Catalog.FindTemplate(t.Id, changed);
    changed.Active = false;
    Catalog.SaveTemplate(changed, QStringLiteral("anna"));
    // Marking a template as unused closes it to new components and leaves existing ones editable.
    // The component for the second contract is new and is refused, so the count stays at two.
    b.Amount = M("275");
    EXPECT_NO_THROW(Catalog.SaveContractComponent(b, QStringLiteral("anna"))) << "a component already using it";
    TContractPayComponent fresh = Component(t, D(2025, 1, 1), 0, SavedContract(AddPerson(QStringLiteral("Zając"), QStringLiteral("Ewa")), QStringLiteral("UP/2/2024")));
    EXPECT_EQ(MessageOf([&] { Catalog.SaveContractComponent(fresh, QStringLiteral("anna")); }),
              QStringLiteral("Składnik „Dodatek funkcyjny” jest oznaczony w słowniku jako nieużywany."));
    EXPECT_EQ(Stored(), QStringLiteral("1/2"));
}

TEST_F(PayComponentCatalogTest, SeniorityAllowanceFromItsThreshold)
{
    const TPayComponentTemplate seniority = Saved(QStringLiteral("Dodatek stażowy"), TPayComponentMethod::pcmSeniority);
    const TPayComponentTemplate fixed = Saved(QStringLiteral("Dodatek za dyżury"));
    TContractPayComponent s = Component(seniority, 0, 0), f = Component(fixed, D(2024, 3, 1), 0);
    Catalog.SaveContractComponent(s, QStringLiteral("anna"));
    Catalog.SaveContractComponent(f, QStringLiteral("anna"));
    TEmploymentContract contract;
    ASSERT_TRUE(Repo.FindContract(Contract, contract));
    // Joins the names of the components due in a month of 2024. Seniority comes from a callback
    // that gives the same years for whatever day it is asked, so the threshold can be tested
    // without stored employment.
    const auto names = [&](int AMonth, int AYears) {
        QStringList r;
        for (const TPayrollContractComponent& c : TPayComponentCatalog::MonthComponents(Db.Connection(), contract, 2024, AMonth, [&](TDateTime) { return AYears; }))
            r << c.Component.Name;
        return r.join(u',');
    };
    EXPECT_EQ(names(2, 4), QString()) << "4 years, below 5; the other starts in March";
    // Seven years reach the threshold of 5 and the fixed allowance starts on 1 March, so both are
    // due. The expected text also fixes their order.
    EXPECT_EQ(names(3, 7), QStringLiteral("Dodatek stażowy,Dodatek za dyżury"));
    // A month outside 1 to 12 yields no components and no error.
    EXPECT_EQ(names(13, 7), QString());

    // Seven years of earlier employment reach the threshold through the store.
    TPayrollBonusRepository bonus(&Repo);
    TSeniorityPeriod earlier;
    earlier.CompanyId = Company;
    earlier.PersonId = Person;
    earlier.DateFrom = D(2016, 1, 1);
    earlier.DateTo = D(2022, 12, 31);
    bonus.SaveSeniorityPeriod(earlier, QStringLiteral("anna"));
    // 2016 to 2022 makes seven full years, and the contract adds two months and a day by 1 March
    // 2024. The months do not round up, so the answer is 7.
    EXPECT_EQ(TPayComponentCatalog::SeniorityYears(Repo, Person, D(2024, 3, 1)), 7);
    // On 1 February the open-ended component alone is in force, as the other begins on 1 March.
    EXPECT_EQ(TPayComponentCatalog::DayComponents(Db.Connection(), Contract, D(2024, 2, 1)).size(), 1);
    // Goes through the registered link and not through the catalog. Both component rows of the
    // contract disappear while the two templates remain, hence "2/0".
    TPayrollAdditionsLink::Global().DeleteContractRows(Db.Connection(), Contract);
    EXPECT_EQ(Stored(), QStringLiteral("2/0"));
}

TEST_F(PayComponentCatalogTest, WritesAskTheRightFirst)
{
    // Stored before the rights are cut, so that the refused component and the refused delete below
    // have a real template to work on.
    const TPayComponentTemplate t = Saved(QStringLiteral("Dodatek funkcyjny"));
    SignInWith({QStringLiteral("PAYROLLS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    TPayComponentTemplate fresh = NewPayComponentTemplate(Company, TPayComponentKind::pckBonus);
    fresh.Name = QStringLiteral("Nowy");
    EXPECT_THROW(Catalog.SaveTemplate(fresh, QStringLiteral("anna")), EPayrollError);
    TContractPayComponent c = Component(t, 0, 0);
    EXPECT_THROW(Catalog.SaveContractComponent(c, QStringLiteral("anna")), EPayrollError);
    EXPECT_THROW(Catalog.DeleteTemplate(t.Id), EPayrollError);
    EXPECT_EQ(Stored(), QStringLiteral("1/0"));

    // The new sign-in holds no right to contracts at all. The same two objects refused above are
    // tried again, which separates the right that serves the dictionary from the one a contract's
    // component needs.
    SignInWith({QStringLiteral("PAYROLLS:dodawanie")});
    EXPECT_NO_THROW(Catalog.SaveTemplate(fresh, QStringLiteral("anna"))) << "the payroll lists' right serves the dictionary";
    EXPECT_THROW(Catalog.SaveContractComponent(c, QStringLiteral("anna")), EPayrollError) << "a contract's component needs the contracts' right";
}

} // namespace bonustest
