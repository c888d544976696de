// Payroll items as stored: the head row with the user's components, the order of the reads, a stored
// calculation with its order bands, and which component rows a calculation replaces.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/DateTime.h"

namespace {

// Writes payroll items and reads them back, to fix what storage changes on the way and what it
// must leave alone. An item is inserted with its components first; a calculation is then stored
// over the same id, replacing results, deductions and the calculated or contract rows while the
// user's rows stay. The reads are checked for their order and their filters, and the two ways of
// reading are held against each other field by field. Component rows are also looked at directly
// in the table, since their order numbers decide the order of the next read.
class PayrollItemsTest : public TPayrollRowsTest {
protected:
    // Fills in nothing but the three links. The id stays unset until the insert returns it, and a
    // test must copy it into the item before storing a calculation.
    TPayrollItem NewItem(qint32 APayroll, qint32 AContract, qint32 APerson)
    {
        TPayrollItem item;
        item.PayrollId = APayroll;
        item.ContractId = AContract;
        item.PersonId = APerson;
        return item;
    }

    // AAuto marks a row taken from the contract and ends up in z_umowy; with the default the row
    // counts as the user's own. ASource tells which entry of the contract it came from.
    static TPayComponent Component(TPayComponentKind AKind, const QString& AName, const char* AAmount, bool AAuto = false, qint32 ASource = 0)
    {
        TPayComponent c;
        c.Kind = AKind;
        c.Name = AName;
        c.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        c.Auto = AAuto;
        c.SourceId = ASource;
        c.Zus = c.Pit = true;
        return c;
    }

    // "kind:name:amount:z_umowy:kolejnosc" of the item's rows in stored order.
    QStringList Rows(qint32 AItem)
    {
        QStringList rows;
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT rodzaj, nazwa, kwota, z_umowy, kolejnosc FROM lista_plac_skladnik "
                                                   "WHERE id_lista_plac_pozycja = :id ORDER BY kolejnosc, id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AItem);
        for (q.Open(); !q.Eof(); q.Next())
            rows << QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(q.Fields(0).AsInteger())
                        .arg(q.Fields(1).IsNull() ? QStringLiteral("NULL") : q.Fields(1).AsString())
                        .arg(q.Fields(2).AsCurrency().ToDouble())
                        .arg(q.Fields(3).AsInteger())
                        .arg(q.Fields(4).AsInteger());
        return rows;
    }
};

TEST_F(PayrollItemsTest, InsertedItemReadsBackWithTheListContractAndPersonAndItsComponents)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 payroll = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));

    TPayrollItem item = NewItem(payroll, contract, anna);
    // Half an hour in the time, spaces around the notes and the bonus name and a third decimal in
    // the amount are there to show what storing does: the hours stay, the texts are trimmed,
    // 300.005 becomes 300.01.
    item.WorkHours = Currency::FromString(QStringLiteral("167.5"));
    item.Notes = QStringLiteral("  nadgodziny w marcu ");
    item.ManualHours = true;
    item.Components << Component(TPayComponentKind::pckBasic, QStringLiteral("Wynagrodzenie zasadnicze"), "0", true)
                    << Component(TPayComponentKind::pckBonus, QStringLiteral("  Premia  "), "300.005");
    const qint32 id = Repo.InsertItem(item);

    TPayrollItem read;
    // ASSERT stops the test here, as the lines below would examine an empty item.
    ASSERT_TRUE(Repo.FindItem(id, read));
    // The item held nothing but ids for these, so number, month, payment day, status and names
    // have to come from the joined rows.
    EXPECT_EQ(read.PayrollNumber, QStringLiteral("LP/3/2025"));
    EXPECT_EQ(read.Year, 2025);
    EXPECT_EQ(read.Month, 3);
    EXPECT_EQ(read.PaymentDate, EncodeDate(2025, 4, 10));
    EXPECT_EQ(read.AccidentRate, Currency::FromString(QStringLiteral("1.67")));
    EXPECT_EQ(read.PayrollStatus, TPayrollStatus::prsDraft);
    EXPECT_EQ(read.CompanyId, Company);
    EXPECT_EQ(read.ContractNumber, QStringLiteral("UP/1/2025"));
    EXPECT_EQ(read.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(read.WorkHours, Currency::FromString(QStringLiteral("167.5")));
    EXPECT_EQ(read.Notes, QStringLiteral("nadgodziny w marcu"));
    EXPECT_TRUE(read.ManualHours);
    EXPECT_EQ(read.WorkTimeNumerator, 1) << "the table's default until the first calculation";
    ASSERT_EQ(read.Components.size(), 2);
    EXPECT_TRUE(read.Components[0].Auto);
    EXPECT_EQ(read.Components[1].Name, QStringLiteral("Premia"));
    EXPECT_EQ(read.Components[1].Amount, Currency::FromString(QStringLiteral("300.01"))) << "stored at the column's scale";
    // An insert numbers the components from 1 in the order of the list.
    EXPECT_EQ(Rows(id), (QStringList{QStringLiteral("1:Wynagrodzenie zasadnicze:0:1:1"), QStringLiteral("2:Premia:300.01:0:2")}));

    // Filled beforehand to show that a failed find clears the record.
    TPayrollItem missing;
    missing.Notes = QStringLiteral("left over");
    EXPECT_FALSE(Repo.FindItem(id + 100, missing));
    EXPECT_EQ(missing.Id, 0);
    EXPECT_TRUE(missing.Notes.isEmpty());
}

TEST_F(PayrollItemsTest, ReadsSortByNameOrIdAndKeepAnItemUnderItsPayrollAndPaymentYear)
{
    // Persons are created in another order than their items below: the lower-case one has the
    // lower person id but the higher item id. So the tie between equal names shows that the item's
    // id decides.
    const qint32 lower = AddPerson(QStringLiteral("nowak"), QStringLiteral("anna"));
    const qint32 upper = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 first = AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    // Belongs to December 2024 and is paid in January 2025, so it falls under two years.
    const qint32 december = AddPayroll(QStringLiteral("LP/12/2024"), 2024, 12, QStringLiteral("2025-01-10"));
    const qint32 november = AddPayroll(QStringLiteral("LP/11/2024"), 2024, 11, QStringLiteral("2024-11-29"), 2);
    const qint32 empty = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-02-10"));
    QList<qint32> ids;
    int n = 0;
    for (const qint32 person : {upper, lower, first}) {
        const qint32 contract = AddContract(person, {QStringLiteral("UP/%1/2024").arg(++n), QStringLiteral("2024-01-01")});
        ids << Repo.InsertItem(NewItem(december, contract, person));
    }
    // The lowest contract id is the one made first in the loop, that of the upper-case Anna, so
    // this is her second item.
    const qint32 old = Repo.InsertItem(NewItem(november, Scalar(QStringLiteral("SELECT MIN(id) FROM umowa_o_prace")).toInt(), upper));

    const auto idsOf = [](const TPayrollItems& AItems) {
        QList<qint32> list;
        for (const TPayrollItem& i : AItems)
            list << i.Id;
        return list;
    };
    EXPECT_EQ(idsOf(Repo.GetItems(december)), (QList<qint32>{ids[2], ids[0], ids[1]})) << "names equal but for case go by id";
    EXPECT_TRUE(Repo.GetItems(empty).isEmpty());
    EXPECT_EQ(idsOf(Repo.GetPersonItems(upper)), (QList<qint32>{ids[0], old}));
    EXPECT_EQ(Repo.GetPersonItems(upper).last().PayrollStatus, TPayrollStatus::prsApproved);
    // The company read goes by id and not by name: Adamska, first in the list read above, is last
    // here.
    EXPECT_EQ(idsOf(Repo.GetCompanyItems(Company, 2025)), (QList<qint32>{ids[0], ids[1], ids[2]})) << "paid in January 2025";
    // December's items match 2024 by the month of their list and the November one as well, so all
    // four appear.
    EXPECT_EQ(idsOf(Repo.GetCompanyItems(Company, 2024)), (QList<qint32>{ids[0], ids[1], ids[2], old}));
    // Year 0 switches the filter off.
    EXPECT_EQ(idsOf(Repo.GetCompanyItems(Company, 0)).size(), 4);
    EXPECT_TRUE(Repo.GetCompanyItems(Company, 2023).isEmpty());
}

TEST_F(PayrollItemsTest, StoredCalculationReplacesContractAndCalculatedRowsAndKeepsTheUsersOnes)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 payroll = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    TPayrollItem item = NewItem(payroll, contract, anna);
    // The insert gives these rows the places 1 to 4; the user's bonus is in place 4 and has to
    // stay there through the calculation.
    item.Components << Component(TPayComponentKind::pckBasic, QStringLiteral("Wynagrodzenie zasadnicze"), "0", true)
                    << Component(TPayComponentKind::pckAllowance, QStringLiteral("Dodatek funkcyjny"), "200", true, 7)
                    << Component(TPayComponentKind::pckAllowance, QStringLiteral("Dodatek stażowy"), "150", true, 8)
                    << Component(TPayComponentKind::pckBonus, QStringLiteral("Premia uznaniowa"), "400");
    const qint32 id = Repo.InsertItem(item);
    // Read back into the same variable, so the calculation below starts from stored components
    // with their ids, as it would in use.
    ASSERT_TRUE(Repo.FindItem(id, item));

    // What a calculation leaves: the basic salary of part of the month, the functional allowance taken from
    // the contract again (the seniority allowance no longer is), sick pay, and the results.
    item.Components[0].Amount = Currency::FromString(QStringLiteral("2619.0476"));
    // Index 2 is the seniority allowance; a contract row absent from the list must disappear from
    // the table. The bonus moves up to index 2.
    item.Components.removeAt(2);
    item.Components[1].Name = QStringLiteral("  Dodatek funkcyjny  ");
    item.Components << Component(TPayComponentKind::pckSickPay, QStringLiteral("  Wynagrodzenie chorobowe "), "12.345");
    // A work time of 0/0 must not reach the table: it is stored as 1/1, so a later division by the
    // denominator cannot meet zero.
    item.WorkTimeNumerator = 0;
    item.WorkTimeDenominator = 0;
    item.PeriodFrom = EncodeDate(2025, 3, 17);
    item.PeriodTo = EncodeDate(2025, 3, 31);
    item.MonthHours = Currency::FromInt(168);
    item.PeriodHours = Currency::FromInt(88);
    item.Gross = Currency::FromString(QStringLiteral("5000"));
    item.Health = Currency::FromString(QStringLiteral("388.305"));
    item.Tax = Currency::FromInt(188);
    item.Net = Currency::FromString(QStringLiteral("3738.19"));
    item.Fep = Currency::FromString(QStringLiteral("5.5"));
    item.ParentalOtherBenefit = Currency::FromString(QStringLiteral("1.25"));
    item.InsuranceCode = QStringLiteral("011000");
    item.Relief = brFamily;
    item.RequiredDays = 11;
    Repo.UpdateItemCalculation(item);

    // The order numbers show the bands. Basic pay stays at 1 and the user's bonus at 4. A contract
    // row gets 500 plus its index in the list, here 501, and a calculated row 1000 plus its index,
    // here 1003. The contract row's name is trimmed, the calculated one is stored as given, and
    // 12.345 becomes 12.35.
    EXPECT_EQ(Rows(id), (QStringList{QStringLiteral("1:Wynagrodzenie zasadnicze:2619.05:1:1"), QStringLiteral("2:Premia uznaniowa:400:0:4"),
                                     QStringLiteral("3:Dodatek funkcyjny:200:1:501"),
                                     QStringLiteral("6:  Wynagrodzenie chorobowe :12.35:0:1003")}));
    TPayrollItem read;
    ASSERT_TRUE(Repo.FindItem(id, read));
    EXPECT_EQ(read.WorkTimeNumerator, 1);
    EXPECT_EQ(read.WorkTimeDenominator, 1);
    EXPECT_EQ(read.PeriodFrom, EncodeDate(2025, 3, 17));
    EXPECT_EQ(read.PeriodTo, EncodeDate(2025, 3, 31));
    EXPECT_EQ(read.PeriodHours, Currency::FromInt(88));
    EXPECT_EQ(read.Health, Currency::FromString(QStringLiteral("388.31")));
    EXPECT_EQ(read.Tax, Currency::FromInt(188));
    EXPECT_EQ(read.Net, Currency::FromString(QStringLiteral("3738.19")));
    EXPECT_EQ(read.Fep, Currency::FromString(QStringLiteral("5.5")));
    EXPECT_EQ(read.ParentalOtherBenefit, Currency::FromString(QStringLiteral("1.25")));
    EXPECT_EQ(read.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(read.Relief, brFamily);
    EXPECT_EQ(read.RequiredDays, 11);

    // Stored again as read, the contract row takes its new place once and then keeps it.
    Repo.UpdateItemCalculation(read);
    const QStringList once = Rows(id);
    EXPECT_EQ(once[2], QStringLiteral("3:Dodatek funkcyjny:200:1:502"));
    ASSERT_TRUE(Repo.FindItem(id, read));
    // The order read now equals the order stored, so another round changes nothing. If numbers
    // kept growing, repeated calculations would push contract rows into the next band.
    Repo.UpdateItemCalculation(read);
    EXPECT_EQ(Rows(id), once);
}

TEST_F(PayrollItemsTest, DeductionsAreStoredWithTheCalculationAndReadWithTheirTitle)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 payroll = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    // The title carries kind, creditor and reference; the item's deduction will point to it by id.
    Exec(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, wierzyciel, sygnatura, data_od, kolejnosc) "
                        "VALUES (%1, %2, 2, 'Komornik Sądowy', 'KM 12/25', '2025-01-01 00:00:00.000', 1)")
             .arg(Company)
             .arg(anna));
    // The highest id belongs to the title just inserted, the only one in this test.
    const qint32 title = Scalar(QStringLiteral("SELECT MAX(id) FROM potracenie")).toInt();
    TPayrollItem item = NewItem(payroll, contract, anna);
    // The id has to be in the item before the calculation is stored, as the update finds its row
    // by it.
    item.Id = Repo.InsertItem(item);
    TItemDeduction d;
    d.TitleId = title;
    // Stored at the column's scale, so 250.004 reads back as 250.
    d.Amount = Currency::FromString(QStringLiteral("250.004"));
    item.Deductions << d;
    Repo.UpdateItemCalculation(item);

    TPayrollItem read;
    ASSERT_TRUE(Repo.FindItem(item.Id, read));
    ASSERT_EQ(read.Deductions.size(), 1);
    EXPECT_EQ(read.Deductions[0].Amount, Currency::FromInt(250));
    // Kind and description were not set on the deduction; the read builds them from the title,
    // with the reference in brackets after the creditor.
    EXPECT_EQ(read.Deductions[0].Kind, TDeductionKind::dkEnforcement);
    EXPECT_EQ(read.Deductions[0].Description, DeductionKindText(TDeductionKind::dkEnforcement) + QStringLiteral(" - Komornik Sądowy (KM 12/25)"));

    // Storing replaces the whole set of deductions, so an empty list removes the row stored
    // before.
    read.Deductions.clear();
    Repo.UpdateItemCalculation(read);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_potracenie")), QStringLiteral("0"));
}

// The items of a person or list are read straight from SQLite's statement, those paid in a period through
// the general statement: both give the same items, to the last field.
TEST_F(PayrollItemsTest, TheDirectReadGivesWhatTheStatementReadGives)
{
    // Anna's surname sorts after Jan's but her item is inserted first, so the positions used below
    // rely on the order by id.
    const qint32 anna = AddPerson(QStringLiteral("Żak"), QStringLiteral("Anna"));
    const qint32 jan = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    const qint32 annas = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 jans = AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-02-01")});
    const qint32 march = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    const qint32 april = AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-05-10"), 2);
    Exec(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, wierzyciel, sygnatura, data_od, kolejnosc) "
                        "VALUES (%1, %2, 2, 'Komornik Sądowy', 'KM 12/25', '2025-01-01 00:00:00.000', 1)")
             .arg(Company)
             .arg(jan));
    const qint32 title = Scalar(QStringLiteral("SELECT MAX(id) FROM potracenie")).toInt();

    // This item fills many kinds of fields: text beyond ASCII, dates, fractions of an hour, a tax
    // of 0.01, a flag and codes with a leading zero. A reader that converts one of them
    // differently would show in the comparison.
    TPayrollItem first = NewItem(march, annas, anna);
    first.Notes = QStringLiteral("zaliczka ½ etatu");
    TPayComponent bonus = Component(TPayComponentKind::pckBonus, QStringLiteral("Premia kwartalna"), "1200.50");
    bonus.ForFrom = EncodeDate(2025, 1, 1);
    bonus.ForTo = EncodeDate(2025, 3, 31);
    bonus.BonusPeriod = TBonusPeriod::bnpQuarterly;
    first.Components << Component(TPayComponentKind::pckBasic, QStringLiteral("Wynagrodzenie zasadnicze"), "4300", true) << bonus;
    first.Id = Repo.InsertItem(first);
    first.PeriodFrom = EncodeDate(2025, 3, 1);
    first.PeriodTo = EncodeDate(2025, 3, 31);
    first.WorkTimeNumerator = 1;
    first.WorkTimeDenominator = 2;
    first.InsuranceCode = QStringLiteral("0110");
    first.Relief = brYouth;
    first.Gross = Currency::FromString(QStringLiteral("5500.50"));
    first.WorkHours = Currency::FromString(QStringLiteral("84.25"));
    first.Tax = Currency::FromString(QStringLiteral("0.01"));
    first.Net = Currency::FromString(QStringLiteral("4012.37"));
    first.WorkedDays = 21;
    first.ManualHours = true;
    Repo.UpdateItemCalculation(first);

    // The second item leaves most fields at their defaults and has a deduction instead of
    // components, so both reads also meet empty values.
    TPayrollItem second = NewItem(april, jans, jan);
    second.Id = Repo.InsertItem(second);
    TItemDeduction d;
    d.TitleId = title;
    d.Amount = Currency::FromInt(250);
    second.Deductions << d;
    second.Gross = Currency::FromInt(3000);
    Repo.UpdateItemCalculation(second);
    // A value written by hand in another form than this program's own.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = '3000.10', okres_od = NULL WHERE id = %1").arg(second.Id));

    const TPayrollItems direct = Repo.GetCompanyItems(Company, 0);
    // The range holds both payment days, 10 April and 10 May 2025, so this read returns the same
    // two items as year 0 does above.
    const TPayrollItems general = Repo.GetCompanyItemsPaid(Company, EncodeDate(2000, 1, 1), EncodeDate(2100, 1, 1));
    // Both sizes are asserted first, because the loop below indexes both lists.
    ASSERT_EQ(direct.size(), 2);
    ASSERT_EQ(general.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(direct[i] == general[i]) << "item " << i;
        EXPECT_TRUE(direct[i].Components == general[i].Components) << "item " << i;
    }
    // Equality alone would also hold if both reads lost the same field, so a few values are
    // checked against what was stored.
    EXPECT_EQ(direct[0].Components.size(), 2);
    EXPECT_EQ(direct[0].Components[1].ForTo, EncodeDate(2025, 3, 31));
    EXPECT_EQ(direct[0].Relief, brYouth);
    EXPECT_EQ(direct[0].Notes, QStringLiteral("zaliczka ½ etatu"));
    EXPECT_EQ(direct[1].Deductions.size(), 1);
    EXPECT_EQ(direct[1].Gross, Currency::FromString(QStringLiteral("3000.10")));
    EXPECT_EQ(direct[1].PayrollStatus, general[1].PayrollStatus);
    TPayrollItem found;
    // Finding one item and reading one person's items have to agree with the general read as well.
    ASSERT_TRUE(Repo.FindItem(first.Id, found));
    EXPECT_TRUE(found == general[0]);
    EXPECT_TRUE(Repo.GetPersonItems(jan) == TPayrollItems{general[1]});
}

} // namespace
