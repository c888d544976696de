// Bonuses and jubilee awards on the payroll items the calculation computes: the list or the month they are
// bound to, the person's paying contract, and the components' names and flags as stored.

#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/tests/BonusTestValues.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "payroll/model/uPayrollTypes.h"

#include <gtest/gtest.h>

namespace bonustest {

// Tests save contracts and lists, add an award or a grant, and compare the stored components
// through Paid. GoogleTest builds a new fixture object for each test, so each gets its own person.
class BonusComponentsTest : public TPayrollStoreTest {
protected:
    // Ties registration to the object's lifetime, so a test left early by an ASSERT still
    // unregisters. As the first member it is built before Bonus and before the constructor's body
    // runs.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    BonusComponentsTest() { Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")); }

    // Returns the id the contract carries after the save. The salary of 6000 is the base of the
    // percentage bonus tested below.
    qint32 SavedContract(TDateTime AStart, const QString& ANumber)
    {
        TEmploymentContract c = NewEmploymentContract(Company, Person, AStart);
        c.Number = ANumber;
        c.Position = QStringLiteral("Handlowiec");
        c.MonthlySalary = M("6000");
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // The list is saved before its items, which need its id. Items are added in the order given,
    // so a test can choose which contract comes first.
    TPayroll List(int AYear, int AMonth, int APaidDay, const QList<qint32>& AContracts)
    {
        TPayroll p = Repo.NewPayroll(Company, AYear, AMonth);
        p.PaymentDate = D(AYear, AMonth, APaidDay);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        for (const qint32 c : AContracts)
            Repo.AddItem(p.Id, c, QStringLiteral("anna"));
        return p;
    }

    // Writes the row directly, past the repository, so the items do not change until the explicit
    // recalculation. A list id of 0 leaves the award unbound, to be placed by its payment year and
    // month.
    qint32 Award(int AYears, qint32 AList, int AYear = 2024, int AMonth = 6)
    {
        Exec(QStringLiteral("INSERT INTO nagroda_jubileuszowa (id_firma, id_umowa_wykonawca, lata, data_nabycia, procent, podstawa, kwota, "
                            "rok_wyplaty, miesiac_wyplaty, id_lista_plac) VALUES (%1, %2, %3, '2024-05-20 00:00:00.000', 100, 6000, 6000, %4, %5, %6)")
                 .arg(Company)
                 .arg(Person)
                 .arg(AYears)
                 .arg(AYear)
                 .arg(AMonth)
                 .arg(AList));
        // The highest id is the row just inserted, as long as nothing else writes in between.
        const qint32 id = Scalar(QStringLiteral("SELECT MAX(id) FROM nagroda_jubileuszowa")).toInt();
        Repo.RecalculatePerson(Person, 0, true);
        return id;
    }

    // "list number: kind/source/amount" of every bonus and award component, by list and component.
    QString Paid()
    {
        // Kind 15 is a bonus and 16 an award. The last group joins the ZUS, PIT and sickness
        // flags, so "010" means taxed but outside both ZUS and the sickness base. With no such
        // components the result is empty.
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(x, ' | ') FROM (SELECT l.numer || ': ' || s.rodzaj || '/' || s.id_zrodla || '/' || s.kwota "
                                     "|| '/' || s.zus || s.pit || s.chorobowe AS x FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON "
                                     "p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac WHERE s.rodzaj IN (15, 16) "
                                     "ORDER BY l.id, s.id)"));
    }

    TPayrollBonusRepository Bonus{&Repo};
    qint32 Person = 0;
};

TEST_F(BonusComponentsTest, AwardGoesToItsListOrToTheFirstItemOfItsMonth)
{
    const qint32 contract = SavedContract(D(2024, 1, 1), QStringLiteral("UP/1/2024"));
    // This list is created first but paid on the 28th, the next one on the 10th. The award must
    // therefore follow the payment date and not the order of creation.
    const TPayroll bonuses = List(2024, 6, 28, {contract});
    const TPayroll june = List(2024, 6, 10, {contract});
    const qint32 unbound = Award(25, 0);
    EXPECT_EQ(Paid(), QStringLiteral("%1: 16/%2/6000/010").arg(june.Number).arg(unbound)) << "the item paid first in June, taxed only";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwa FROM lista_plac_skladnik WHERE rodzaj = 16")), QStringLiteral("Nagroda jubileuszowa za 25 lat pracy"));

    // The binding and a month far away are set together, so the award can appear only if the list
    // takes precedence over the month.
    Exec(QStringLiteral("UPDATE nagroda_jubileuszowa SET id_lista_plac = %1, rok_wyplaty = 2030 WHERE id = %2").arg(bonuses.Id).arg(unbound));
    Repo.RecalculatePerson(Person, 0, true);
    EXPECT_EQ(Paid(), QStringLiteral("%1: 16/%2/6000/010").arg(bonuses.Number).arg(unbound)) << "bound to its list, whatever its month";

    // The month has to be valid again before the list is deleted, otherwise the award would have
    // no June item to return to.
    Exec(QStringLiteral("UPDATE nagroda_jubileuszowa SET rok_wyplaty = 2024 WHERE id = %1").arg(unbound));
    Repo.DeletePayroll(bonuses.Id);
    Repo.RecalculatePerson(Person, 0, true);
    EXPECT_EQ(Paid(), QStringLiteral("%1: 16/%2/6000/010").arg(june.Number).arg(unbound)) << "its list gone, back to its month";
}

TEST_F(BonusComponentsTest, OnlyThePayingContractGetsThem)
{
    const qint32 first = SavedContract(D(2024, 1, 1), QStringLiteral("UP/1/2024"));
    const qint32 second = SavedContract(D(2024, 3, 1), QStringLiteral("UP/2/2024"));
    // The second contract's item is added first, so the order of items cannot be what selects the
    // paying contract.
    List(2024, 6, 10, {second, first});
    const qint32 award = Award(20, 0);
    const QString itemOfFirst = Scalar(QStringLiteral("SELECT id FROM lista_plac_pozycja WHERE id_umowa_o_prace = %1").arg(first));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT p.id FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                    "WHERE s.rodzaj = 16 AND s.id_zrodla = %1")
                         .arg(award)),
              itemOfFirst);
    // The count guards against the award being paid once on each contract's item.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik WHERE rodzaj = 16")), QStringLiteral("1"));

    // Paid after both contracts ended: the lowest id of those overlapping the month.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET data_zakonczenia = '2024-06-30 00:00:00.000'"));
    // Asks for the components directly, with an unsaved June item paid on 10 July, when neither
    // contract is running any more. The contract is read again here, so it carries the end date
    // set by the update above.
    const auto componentsOf = [&](qint32 AContract) {
        TPayrollItem item;
        item.Year = 2024;
        item.Month = 6;
        item.PaymentDate = D(2024, 7, 10);
        TEmploymentContract c;
        Repo.FindContract(AContract, c);
        return PayrollItemBonusComponents(Repo, item, c, true, {});
    };
    EXPECT_TRUE(componentsOf(second).isEmpty());
    const TPayComponents paid = componentsOf(first);
    // Stops the test before the indexing below if the list is empty.
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].SourceId, award);
    EXPECT_EQ(paid[0].ForFrom, D(2024, 5, 20));
    EXPECT_FALSE(paid[0].SicknessBase);
}

// No recalculation is called in this test: saving or deleting the grant has to refresh the payroll
// items by itself.
TEST_F(BonusComponentsTest, GrantedBonusesFollowTheirSaves)
{
    const qint32 contract = SavedContract(D(2024, 1, 1), QStringLiteral("UP/1/2024"));
    const TPayroll july = List(2024, 7, 10, {contract});
    TBonusType type = TBonusType::New(Company);
    type.Name = QStringLiteral("Kwartalna");
    type.Period = TBonusPeriod::bnpQuarterly;
    type.Method = TBonusMethod::bmPercent;
    type.Value = M("10");
    type.AbsenceMode = TBonusAbsenceMode::bamForfeit;
    type.ForfeitDays = 3;
    // The type is saved first because the grant refers to its id.
    Bonus.SaveBonusType(type, QStringLiteral("anna"));
    TBonusGrant g = TBonusGrant::New(Company, type.Id, Person);
    // The months earned and the month paid are separate: April to June give the name and the
    // factor of three, July selects the list.
    g.ForFrom = D(2024, 4, 1);
    g.ForTo = D(2024, 6, 30);
    g.PayYear = 2024;
    g.PayMonth = 7;
    Bonus.SaveBonusGrant(g, QStringLiteral("anna"));
    // 10 % of 6 000,00 for three months; reduced for sickness, so in the sickness base.
    EXPECT_EQ(Paid(), QStringLiteral("%1: 15/%2/1800/111").arg(july.Number).arg(g.Id));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwa || '/' || okres_premii || '/' || substr(za_okres_od, 1, 10) FROM lista_plac_skladnik WHERE rodzaj = 15")),
              QStringLiteral("Kwartalna za II kwartał 2024/2/2024-04-01"));
    // The grant is read again because the paid amount and the payment text depend on the computed
    // item, not on the values set in g.
    TBonusGrant read;
    ASSERT_TRUE(Bonus.FindBonusGrant(g.Id, read));
    EXPECT_EQ(read.PaidAmount, M("1800"));
    EXPECT_EQ(read.PaymentText(), QStringLiteral("na liście %1 (robocza)").arg(july.Number));

    g.Amount = M("0.001");
    // August has no list, so the component must leave the July item without appearing anywhere
    // else.
    g.PayMonth = 8;
    Bonus.SaveBonusGrant(g, QStringLiteral("anna"));
    EXPECT_EQ(Paid(), QString()) << "moved to another month";
    Bonus.DeleteBonusGrant(g.Id);
    EXPECT_EQ(Paid(), QString());
}

} // namespace bonustest
