/*
 * Seeds persons, statements, contracts and bills for a company and checks what the store's read
 * methods give back: which rows, in what order and with which values. Each test adds its own rows
 * through the fixture's helpers, and some columns are then changed with plain SQL before the read.
 * Ids returned by the helpers are compared with the ids read, so the order of the inserts matters
 * wherever an id breaks a tie. Codes that the readers do not know are written at the end of a
 * test, because from then on reading that row throws.
 */
#include "payroll/contracts/tests/CivilContractTestSupport.h"

#include <vector>

namespace {

// Keeps the order of the reader, so one comparison of the result checks both which persons came
// and how they were sorted.
QStringList LastNames(const TContractPersons& APersons)
{
    QStringList names;
    for (const TContractPerson& p : APersons)
        names << p.LastName;
    return names;
}

// Keeps the reader's order, and a bill read twice would be listed twice, so a query that
// multiplies rows cannot pass the comparison.
QStringList BillNumbers(const TContractBills& ABills)
{
    QStringList numbers;
    for (const TContractBill& b : ABills)
        numbers << b.Number;
    return numbers;
}

} // namespace

// The rows go in unsorted, so insertion order cannot pass for sorting. Plain code point order
// would fail too: it puts both lis and Łoś behind Mazur, while the expected order is Lis, lis,
// Łoś, Mazur.
TEST_F(CivilContractStoreTest, PersonsComeInPolishOrderWithoutCaseThenById)
{
    const int other = Db.AddCompany(QStringLiteral("Druga firma"), QStringLiteral("7740001454"));
    AddPerson(QStringLiteral("Mazur"), QStringLiteral("Ewa"), QStringLiteral("85010100001"));
    AddPerson(QStringLiteral("Łoś"), QStringLiteral("Adam"), QStringLiteral("85010100002"));
    // This person and the next differ only in case, in the first name as well as the last, so no
    // name can decide between them and the lower id has to come first. Swapping the two inserts
    // would break the expected order.
    const int lis = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"), QStringLiteral("85010100003"));
    const int lisLower = AddPerson(QStringLiteral("lis"), QStringLiteral("jan"), QStringLiteral("85010100004"));
    // The 0 in the company's place still puts Adamski into the fixture's company, as the second
    // list below shows; false makes the person inactive.
    AddPerson(QStringLiteral("Adamski"), QStringLiteral("Piotr"), QStringLiteral("85010100005"), 0, false);
    AddPerson(QStringLiteral("Bąk"), QStringLiteral("Ola"), QStringLiteral("85010100006"), other);

    const TContractPersons active = Store.GetPersons(Company, false);
    EXPECT_EQ(LastNames(active), (QStringList{QStringLiteral("Lis"), QStringLiteral("lis"), QStringLiteral("Łoś"), QStringLiteral("Mazur")}));
    // Stops the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(active.size(), 4);
    EXPECT_EQ(active[0].Id, lis);
    EXPECT_EQ(active[1].Id, lisLower);
    EXPECT_EQ(LastNames(Store.GetPersons(Company, true)),
              (QStringList{QStringLiteral("Adamski"), QStringLiteral("Lis"), QStringLiteral("lis"), QStringLiteral("Łoś"),
                           QStringLiteral("Mazur")}))
        << "inactive ones when asked, never another company's";
    EXPECT_FALSE(Store.GetPersons(Company, true).last().LastName == QStringLiteral("Bąk"));
}

TEST_F(CivilContractStoreTest, APersonIsReadWithEveryColumn)
{
    const int id = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    // The two towns differ, so a reader that mixed up the main and the registered address would be
    // caught. The flag is set to 0 because a person added without it is active, and a reader that
    // skipped the column could then go unnoticed.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1985-01-01 00:00:00.000', miejscowosc = 'Kraków', "
                        "zameldowanie_miejscowosc = 'Tarnów', zameldowanie_nr_lokalu = '4', nazwisko_rodowe = 'Kowal', "
                        "aktywny = 0, wersja = 3, utworzyl = 'jan' WHERE id = %1")
             .arg(id));
    TContractPerson p;
    ASSERT_TRUE(Store.FindPerson(id, p));
    EXPECT_EQ(p.CompanyId, Company);
    EXPECT_EQ(p.FullName(), QStringLiteral("Anna Nowak"));
    EXPECT_EQ(p.BirthDate, Day(1985, 1, 1));
    EXPECT_EQ(p.City, QStringLiteral("Kraków"));
    EXPECT_EQ(p.Registered.City, QStringLiteral("Tarnów"));
    EXPECT_EQ(p.Registered.FlatNumber, QStringLiteral("4"));
    EXPECT_EQ(p.FamilyName, QStringLiteral("Kowal"));
    EXPECT_FALSE(p.Active);
    EXPECT_EQ(p.Version, 3);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("jan"));

    // The record still holds Nowak from the read above. A miss has to clear it, otherwise a caller
    // that ignores the result would go on with the previous person.
    EXPECT_FALSE(Store.FindPerson(id + 1, p));
    EXPECT_EQ(p.Id, 0);
    EXPECT_EQ(p.CountryCode, QString()) << "an empty record";
    EXPECT_FALSE(p.Active);
}

// The statement in force is the one with the latest start day that is not after the day asked
// about; when two start on the same day, the higher id wins.
TEST_F(CivilContractStoreTest, TheStatementInForceOnADay)
{
    const int person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    const int january = AddStatement(person, Day(2025, 1, 1), 1);
    const int marchFirst = AddStatement(person, Day(2025, 3, 10), 2);
    const int marchSecond = AddStatement(person, Day(2025, 3, 10), 3);

    const TPersonStatements all = Store.GetStatements(person);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].Id, marchSecond) << "of one day the higher id first";
    EXPECT_EQ(all[1].Id, marchFirst);
    EXPECT_EQ(all[2].Id, january);
    EXPECT_EQ(all[2].Pit2, p2Twelfth);

    struct TCase {
        const char* Name;
        TDateTime Day;
        int Expected;
    };
    // Adding 0.9 to a TDateTime gives 21:36 of the same day, so the time of day must not change
    // the answer. 9 March lies before both March statements and falls back to the January one; 31
    // December 2024 precedes them all and gives a record with id 0.
    const std::vector<TCase> cases{
        {"the statement's own day", Day(2025, 3, 10), marchSecond},
        {"its own day late in the evening", Day(2025, 3, 10) + 0.9, marchSecond},
        {"a day earlier", Day(2025, 3, 9), january},
        {"before every statement", Day(2024, 12, 31), 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Store.StatementOn(person, c.Day).Id, c.Expected) << c.Name;
    EXPECT_EQ(Store.StatementOn(person, Day(2024, 12, 31)).Pit2, p2None);

    // Read for the whole company at once: the same lists by person, nobody of another company.
    const int other = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Ewa"), QStringLiteral("90010112345"));
    const int otherFirst = AddStatement(other, Day(2025, 2, 1), 1);
    const int stranger = AddPerson(QStringLiteral("Obcy"), QStringLiteral("Jan"), QStringLiteral("80010112345"), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454")));
    AddStatement(stranger, Day(2025, 1, 1), 1);
    // One read for the company has to group the rows by person and keep each group in the order of
    // GetStatements, which is why the loop below compares the ids position by position.
    const QHash<qint32, TPersonStatements> byPerson = Store.GetCompanyStatements(Company);
    EXPECT_EQ(byPerson.size(), 2);
    ASSERT_EQ(byPerson.value(person).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(byPerson.value(person)[i].Id, all[i].Id);
    ASSERT_EQ(byPerson.value(other).size(), 1);
    EXPECT_EQ(byPerson.value(other)[0].Id, otherFirst);
    EXPECT_FALSE(byPerson.contains(stranger));

    // SQLite then accepts values that a CHECK constraint would refuse, so the unknown code 7 gets
    // into the table and the reader's own check can be tested.
    Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET dzialalnosc = 7 WHERE id = %1").arg(january));
    // One bad row fails the whole list; the reader neither drops the row nor replaces the code
    // with a default.
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.GetStatements(person); }),
              QStringLiteral("Nieznany rodzaj działalności wykonawcy: 7."));
}

TEST_F(CivilContractStoreTest, ContractsOfAYearAndOfAPerson)
{
    const int anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    const int jan = AddPerson(QStringLiteral("Zieliński"), QStringLiteral("Jan"), QStringLiteral("85010154321"));
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET imie = '' WHERE id = %1").arg(jan));
    const int older = AddContract(anna, QStringLiteral("UZ/1/2024"), Day(2024, 2, 1));
    const int later = AddContract(jan, QStringLiteral("UZ/2/2024"), Day(2024, 11, 30));
    AddContract(anna, QStringLiteral("UZ/1/2025"), Day(2025, 1, 2));
    // Only the end date moves into 2025. The contract was concluded on 2024-11-30 and has to stay
    // in 2024, so the year is taken from the conclusion date and not from the time the contract
    // runs.
    Exec(QStringLiteral("UPDATE umowa SET data_zakonczenia = '2025-03-31 00:00:00.000' WHERE id = %1").arg(later));

    // A person id of 0 means every person and a year of 0 every year. The latest conclusion date
    // comes first, so the November contract precedes the February one.
    const TCivilContracts of2024 = Store.GetContracts(Company, 0, 2024);
    ASSERT_EQ(of2024.size(), 2) << "a contract concluded 2025-01-02 is not of 2024, one running into 2025 is";
    EXPECT_EQ(of2024[0].Id, later);
    EXPECT_EQ(of2024[0].EndDate, Day(2025, 3, 31));
    EXPECT_EQ(of2024[0].PersonName, QStringLiteral("Zieliński")) << "without a first name the last name alone";
    EXPECT_EQ(of2024[1].Id, older);
    // Lists show the last name first, unlike FullName of a person, which gives Anna Nowak.
    EXPECT_EQ(of2024[1].PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(of2024[1].Amount, Currency::FromString(QStringLiteral("2500")));
    EXPECT_EQ(of2024[1].Kind, ckMandate);

    EXPECT_EQ(Store.GetContracts(Company, anna, 0).size(), 2);
    EXPECT_EQ(Store.GetContracts(Company, 0, 0).size(), 3);

    TCivilContract c;
    ASSERT_TRUE(Store.FindContract(older, c));
    EXPECT_EQ(c.Number, QStringLiteral("UZ/1/2024"));
    EXPECT_EQ(c.ConclusionDate, Day(2024, 2, 1));
    EXPECT_FALSE(Store.FindContract(older + 10, c));
    EXPECT_EQ(c.Id, 0);

    Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    // FindContract read this same row without trouble above, so the unknown state alone causes the
    // error.
    Exec(QStringLiteral("UPDATE umowa SET stan = 9 WHERE id = %1").arg(older));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.FindContract(older, c); }), QStringLiteral("Nieznany stan umowy: 9."));
}

// The database narrows a year or a month of a year to its payment days: the first and the last day are in.
TEST_F(CivilContractStoreTest, BillsOfAPeriodReachFromItsFirstToItsLastDay)
{
    const int anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    const int contract = AddContract(anna, QStringLiteral("UZ/1/2024"), Day(2024, 1, 2));
    // The payment days sit on both sides of each limit. For March 2025, 28 February and 1 April
    // must stay out while 1 and 31 March come in; for the year 2025, the last day of 2024 and the
    // first of 2026 must stay out.
    const struct {
        const char* Number;
        TDateTime Paid;
    } bills[] = {{"R/1/2024", Day(2024, 12, 31)}, {"R/1/2025", Day(2025, 1, 1)}, {"R/2/2025", Day(2025, 2, 28)},
                 {"R/3/2025", Day(2025, 3, 1)},   {"R/4/2025", Day(2025, 3, 31)}, {"R/5/2025", Day(2025, 4, 1)},
                 {"R/6/2025", Day(2025, 12, 31)}, {"R/1/2026", Day(2026, 1, 1)}};
    for (const auto& b : bills)
        AddBill(contract, anna, QString::fromLatin1(b.Number), b.Paid);
    // A month of 0 asks for the whole year and a year of 0 for that month in every year. December
    // of every year therefore finds two separate days, 2025-12-31 and 2024-12-31, which no single
    // range of dates could pick without the bills between them.
    const struct {
        const char* Name;
        TContractBillFilter Filter;
        QStringList Numbers;
    } cases[] = {
        {"March", TContractBillFilter::ForMonth(2025, 3), {"R/4/2025", "R/3/2025"}},
        {"December", TContractBillFilter::ForMonth(2025, 12), {"R/6/2025"}},
        {"January", TContractBillFilter::ForMonth(2025, 1), {"R/1/2025"}},
        {"the year", TContractBillFilter::ForMonth(2025, 0), {"R/6/2025", "R/5/2025", "R/4/2025", "R/3/2025", "R/2/2025", "R/1/2025"}},
        {"December of every year", TContractBillFilter::ForMonth(0, 12), {"R/6/2025", "R/1/2024"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillNumbers(Store.GetBills(Company, c.Filter)), c.Numbers) << c.Name;
}

TEST_F(CivilContractStoreTest, BillsByFilterWithTheirDeductionLines)
{
    const int anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    const int jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"), QStringLiteral("85010154321"));
    const int annaContract = AddContract(anna, QStringLiteral("UZ/1/2024"), Day(2024, 1, 2));
    const int janContract = AddContract(jan, QStringLiteral("UZ/2/2024"), Day(2024, 1, 2));
    // The last argument is the bill's deduction total, 150, and matches the two lines added below,
    // 100 and 50.
    const int march2024 = AddBill(annaContract, anna, QStringLiteral("R/1/2024"), Day(2024, 3, 10), QStringLiteral("150"));
    AddBill(annaContract, anna, QStringLiteral("R/2/2024"), Day(2024, 4, 10));
    AddBill(janContract, jan, QStringLiteral("R/1/2025"), Day(2025, 3, 31));
    // No deduction total is given here, yet a line of 80 is added below. The reader goes by the
    // total on the bill, so that line must not appear.
    const int zeroTotal = AddBill(annaContract, anna, QStringLiteral("R/2/2025"), Day(2025, 3, 20));
    AddDeduction(march2024, 4, QStringLiteral("100"), QStringLiteral("Komornik Jan Kos"));
    AddDeduction(march2024, 5, QStringLiteral("50"), QStringLiteral("Alimenty"));
    AddDeduction(zeroTotal, 4, QStringLiteral("80"), QStringLiteral("Rozliczone wcześniej"));

    struct TCase {
        const char* Name;
        TContractBillFilter Filter;
        QStringList Numbers;
    };
    // Only the person is set; the fields left at their defaults put no limit on the result, as the
    // first case with an empty filter shows.
    TContractBillFilter ofJan;
    ofJan.PersonId = jan;
    const std::vector<TCase> cases{
        {"everything, latest payment first", {}, {"R/1/2025", "R/2/2025", "R/2/2024", "R/1/2024"}},
        {"a whole year", TContractBillFilter::ForMonth(2025, 0), {"R/1/2025", "R/2/2025"}},
        {"one month", TContractBillFilter::ForMonth(2024, 3), {"R/1/2024"}},
        {"March of every year", TContractBillFilter::ForMonth(0, 3), {"R/1/2025", "R/2/2025", "R/1/2024"}},
        {"one contract", TContractBillFilter::ForContract(annaContract), {"R/2/2025", "R/2/2024", "R/1/2024"}},
        {"one person", ofJan, {"R/1/2025"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BillNumbers(Store.GetBills(Company, c.Filter)), c.Numbers) << c.Name;

    TContractBill bill;
    // A single bill also carries data from other tables: the number and kind of its contract, the
    // name of the person and the deduction lines in the order they were added.
    ASSERT_TRUE(Store.FindBill(march2024, bill));
    EXPECT_EQ(bill.ContractNumber, QStringLiteral("UZ/1/2024"));
    EXPECT_EQ(bill.ContractKind, ckMandate);
    EXPECT_EQ(bill.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(bill.Net, Currency::FromString(QStringLiteral("1805.83")));
    EXPECT_EQ(bill.Status, cbsDraft);
    EXPECT_EQ(bill.TaxMode, ctmAdvance);
    ASSERT_EQ(bill.Deductions.size(), 2);
    EXPECT_EQ(bill.Deductions[0].TitleId, 4);
    EXPECT_EQ(bill.Deductions[0].Description, QStringLiteral("Komornik Jan Kos"));
    EXPECT_EQ(bill.Deductions[1].Amount, Currency::FromString(QStringLiteral("50")));

    // The order is R/1/2025, R/2/2025, R/1/2024, so index 1 is the bill with a zero total and
    // index 2 the one with two lines.
    const TContractBills march = Store.GetBills(Company, TContractBillFilter::ForMonth(0, 3));
    ASSERT_EQ(march.size(), 3);
    EXPECT_TRUE(march[1].Deductions.isEmpty()) << "deduction rows under a zero total are not read";
    EXPECT_EQ(march[2].Deductions.size(), 2);
    EXPECT_FALSE(Store.FindBill(march2024 + 100, bill));
}
