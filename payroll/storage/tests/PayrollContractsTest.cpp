// Employment contracts and changes of terms as the repository reads them: the numbering, the order and
// fields of the reads, the contract of a month's one-off payments, the terms of a day and the warnings.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

namespace {

// Stores contracts and changes of terms as rows, reads them back through the repository and
// compares the results with fixed expectations. Each test builds its own persons and contracts
// with the inherited helpers and tells the rows apart by the ids these return. Some tests tie or
// reverse the dates on purpose, so that the order of insertion cannot pass for the order of a
// read. Contracts read back are then handed to the grant, terms and warnings calls, at times
// changed in memory first. The warnings test also swaps the rates provider for one that throws and
// then for none.
class PayrollContractsTest : public TPayrollRowsTest {};

TDateTime Day(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Statutory values missing for every day, as the indicators answer then.
class TMissingRates : public IPayrollRatesProvider {
public:
    // Throws instead of returning zeros, so that the warnings test can show the message becoming a
    // warning and the exception not leaving the repository.
    TPayrollRates RatesOn(TDateTime) override { throw EPayrollError(QStringLiteral("Brak wartości wskaźnika MINIMALNE_WYNAGRODZENIE.")); }
};

TEST_F(PayrollContractsTest, NextNumberCountsOnlyExactPrefixAndYearOfTheCompany)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // Two of the six count, 3 and 7, so the next number is 8. A looser match would show in the
    // result: "up/9" differs in case and would give 10, "UP/12/20245" merely begins with the year
    // and would give 13, "XUP/30" merely ends with the prefix and would give 31.
    for (const char* number : {"UP/3/2024", "UP/7/2024", "UP/x/2024", "up/9/2024", "UP/12/20245", "XUP/30/2024"})
        AddContract(person, {QString::fromLatin1(number), QStringLiteral("2024-02-01")});
    // The second company's 40 must not raise the first company's result, yet must give 41 for its
    // own.
    const qint32 other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    AddContract(AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"), other), {QStringLiteral("UP/40/2024"), QStringLiteral("2024-02-01")}, other);

    // Where nothing matches the numbering starts at 1, both for a year without contracts and for a
    // company id without rows.
    const struct {
        qint32 Company;
        int Year;
        const char* Expected;
    } cases[] = {{Company, 2024, "UP/8/2024"}, {Company, 2025, "UP/1/2025"}, {other, 2024, "UP/41/2024"}, {Company + 100, 2024, "UP/1/2024"}};
    for (const auto& c : cases)
        EXPECT_EQ(Repo.NextContractNumber(c.Company, c.Year), QString::fromLatin1(c.Expected)) << c.Expected;
}

TEST_F(PayrollContractsTest, ReadsComeNewestStartFirstWithEveryFieldAsStored)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak "), QStringLiteral(" Anna"));
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 old = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")});
    // Two contracts start on 1 March, which shows how a tie is broken: the higher id comes first.
    const qint32 sameDayLow = AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-03-01")});
    const qint32 sameDayHigh = AddContract(anna, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-03-01"), {}, 2, QStringLiteral("32.5")});
    // Written straight into the table so that the read has something to interpret: the codes 5 and
    // 2 become enum values, a 2 in a yes/no column counts as no, and the 10:30 is cut off.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET pierwsza_praca = 2, praca_nocna_8 = 1, wyksztalcenie = 5, system_czasu_pracy = 2, "
                        "okres_rozliczeniowy = 3, rozliczana_od = '2025-03-15 10:30:00.000' WHERE id = %1").arg(sameDayHigh));

    // Person 0 means no filter by person, so Jan's contract appears between Anna's two.
    QList<qint32> ids;
    for (const TEmploymentContract& c : Repo.GetContracts(Company, 0))
        ids << c.Id;
    EXPECT_EQ(ids, (QList<qint32>{sameDayHigh, sameDayLow, old}));
    ids.clear();
    for (const TEmploymentContract& c : Repo.GetContracts(Company, anna))
        ids << c.Id;
    EXPECT_EQ(ids, (QList<qint32>{sameDayHigh, old}));

    const TEmploymentContract c = Contract(sameDayHigh);
    EXPECT_EQ(c.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(c.PayKind, TEmploymentPayKind::epkHourly);
    EXPECT_EQ(c.HourlyRate, Currency::FromString(QStringLiteral("32.5")));
    EXPECT_EQ(c.Kind, TEmploymentKind::ekIndefinite);
    EXPECT_EQ(c.Education, TEducationLevel::elHigher);
    EXPECT_EQ(c.WorkTimeSystem, TWorkTimeSystem::wtsEquivalent);
    EXPECT_EQ(c.SettlementMonths, 3);
    EXPECT_FALSE(c.FirstJob) << "only a stored 1 is a yes";
    EXPECT_TRUE(c.LimitedNightWork);
    EXPECT_EQ(c.SettledFrom, Day(2025, 3, 15)) << "dates keep no time of day";
    // A contract without an end reads as day 0, so code comparing end dates has to treat 0 apart.
    EXPECT_EQ(c.EndDate, 0.0);
    EXPECT_EQ(Contract(old).EndDate, Day(2024, 12, 31));

    // Filled beforehand to show that a failed find clears the record; the caller is not left with
    // data of an earlier contract.
    TEmploymentContract missing;
    missing.Number = QStringLiteral("left over");
    EXPECT_FALSE(Repo.FindContract(old + 100, missing));
    EXPECT_EQ(missing.Id, 0);
    EXPECT_TRUE(missing.Number.isEmpty());

    // Kept for the end of the test, because from here on reading Anna's contracts throws: an
    // unknown code is refused, not mapped to some default level.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET wyksztalcenie = 9 WHERE id = %1").arg(old));
    EXPECT_EQ(MessageOf([&] { Repo.GetContracts(Company, anna); }), QStringLiteral("Nieznany poziom wykształcenia: 9."));
}

TEST_F(PayrollContractsTest, GrantContractIsTheLowestIdActiveOnPaymentElseOverlappingTheMonth)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // Both active on 10 April; the lower id ends in March and starts earlier.
    const qint32 first = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01"), QStringLiteral("2025-04-15")});
    // On 20 April this contract alone is left for Anna, as the first one ended on the 15th.
    const qint32 second = AddContract(anna, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-03-10")});
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 ended = AddContract(jan, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-02-01"), QStringLiteral("2025-03-20")});
    // Both of Jan's contracts touch March and neither lasts until 10 April, which forces the
    // choice by month.
    const qint32 later = AddContract(jan, {QStringLiteral("UP/4/2025"), QStringLiteral("2025-03-25"), QStringLiteral("2025-03-31")});

    // The payment day is tried first and the month is the fallback. Two rows stand apart: nothing
    // overlaps June, and then the contract asked about is accepted, while month 0 gives false even
    // though the contract runs on the payment day.
    const struct {
        const char* Case;
        qint32 Contract;
        int Year, Month;
        TDateTime Paid;
        bool Expected;
    } cases[] = {
        {"two active on the payment day: the lower id", first, 2025, 3, Day(2025, 4, 10), true},
        {"two active on the payment day: not the higher id", second, 2025, 3, Day(2025, 4, 10), false},
        {"only the later one active on the payment day", second, 2025, 3, Day(2025, 4, 20), true},
        {"nothing active on the payment day: lowest overlapping the month", ended, 2025, 3, Day(2025, 4, 10), true},
        {"nothing active on the payment day: not the later one", later, 2025, 3, Day(2025, 4, 10), false},
        {"no payment day: lowest overlapping the month", ended, 2025, 3, 0, true},
        {"no contract overlaps the month", later, 2025, 6, 0, true},
        {"no month", first, 2025, 0, Day(2025, 4, 10), false},
    };
    for (const auto& c : cases) {
        TPayrollItem item;
        item.Year = c.Year;
        item.Month = c.Month;
        item.PaymentDate = c.Paid;
        EXPECT_EQ(Repo.IsGrantContract(item, Contract(c.Contract)), c.Expected) << c.Case;
    }
    TPayrollItem item;
    item.Year = 2025;
    item.Month = 3;
    // By its dates this contract would qualify for March, so the zero person id alone makes the
    // answer false.
    TEmploymentContract nobody = Contract(first);
    nobody.PersonId = 0;
    EXPECT_FALSE(Repo.IsGrantContract(item, nobody)) << "no person";
}

TEST_F(PayrollContractsTest, ChangesComeInDateOrderAndGiveTheTermsFromTheirDay)
{
    const qint32 contract = AddContract(AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")), {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // July goes in before April, so the expected list cannot come from the order of insertion;
    // equal dates fall back on the id.
    const qint32 july = AddChange(contract, QStringLiteral("2025-07-01"), QStringLiteral("6000"));
    const qint32 april = AddChange(contract, QStringLiteral("2025-04-01"), QStringLiteral("5500"), QStringLiteral("Starsza księgowa"));
    const qint32 aprilAgain = AddChange(contract, QStringLiteral("2025-04-01"), QStringLiteral("5600"));

    QList<qint32> ids;
    for (const TEmploymentChange& c : Repo.GetChanges(contract))
        ids << c.Id;
    EXPECT_EQ(ids, (QList<qint32>{april, aprilAgain, july}));
    EXPECT_TRUE(Repo.GetChanges(0).isEmpty());
    const TEmploymentChange stored = Repo.GetChanges(contract).first();
    EXPECT_EQ(stored.ValidFrom, Day(2025, 4, 1));
    EXPECT_EQ(stored.Position, QStringLiteral("Starsza księgowa"));
    EXPECT_EQ(stored.ContractId, contract);

    const TEmploymentContract c = Contract(contract);
    // On 31 March no change has begun and the contract's own 5000 holds. On 1 April two changes
    // begin and the later row wins, 5600 over 5500. It lasts through 30 June, and 6000 applies
    // from 1 July itself.
    const struct {
        TDateTime On;
        const char* Salary;
    } cases[] = {{Day(2025, 3, 31), "5000"}, {Day(2025, 4, 1), "5600"}, {Day(2025, 6, 30), "5600"}, {Day(2025, 7, 1), "6000"}};
    for (const auto& t : cases)
        EXPECT_EQ(Repo.TermsOn(c, t.On).MonthlySalary, Currency::FromString(QString::fromLatin1(t.Salary))) << t.Salary;
}

TEST_F(PayrollContractsTest, WarningsForALongEquivalentPeriodAndPayBelowTheMinimumForTheWorkTime)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const QString below = QStringLiteral("Wynagrodzenie %1 jest niższe niż minimalne przy etacie %2 (%3).");
    // The minimum wage of 2025 is 4 666,00: a half is 2 333,00, a third 1 555,33(3), two thirds 3 110,66(6).
    const struct {
        const char* Case;
        int PayKind, Numerator, Denominator;
        const char* Salary;
        QString Expected;
    } cases[] = {
        {"half time one grosz below", 1, 1, 2, "2332.99", below.arg(QStringLiteral("2 332,99 zł"), QStringLiteral("1/2"), QStringLiteral("2 333,00 zł"))},
        {"half time exactly", 1, 1, 2, "2333", {}},
        {"a third rounds down once", 1, 1, 3, "1555.33", {}},
        {"two thirds rounds up once", 1, 2, 3, "3110.66", below.arg(QStringLiteral("3 110,66 zł"), QStringLiteral("2/3"), QStringLiteral("3 110,67 zł"))},
        {"two thirds at the rounded minimum", 1, 2, 3, "3110.67", {}},
        {"full time below", 1, 1, 1, "4665", below.arg(QStringLiteral("4 665,00 zł"), QStringLiteral("1/1"), QStringLiteral("4 666,00 zł"))},
        {"no salary", 1, 1, 1, "0", {}},
        {"paid by the hour", 2, 1, 2, "10", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const qint32 id = AddContract(person, {QStringLiteral("UP/%1/2025").arg(++n), QStringLiteral("2025-03-01"), {}, c.PayKind,
                                               QString::fromLatin1(c.Salary), c.Numerator, c.Denominator});
        const QStringList expected = c.Expected.isEmpty() ? QStringList() : QStringList{c.Expected};
        // With day 0 the check uses the contract's start date, here 1 March 2025.
        EXPECT_EQ(Repo.ContractWarnings(Contract(id), 0), expected) << c.Case;
    }

    // The pay is 4000 up to 31 May and 4700 from 1 June, on either side of the minimum of 4666, so
    // one contract warns on one day and not on the next.
    const qint32 raised = AddContract(person, {QStringLiteral("UP/90/2025"), QStringLiteral("2025-01-01"), {}, 1, QStringLiteral("4000")});
    AddChange(raised, QStringLiteral("2025-06-01"), QStringLiteral("4700"));
    EXPECT_EQ(Repo.ContractWarnings(Contract(raised), Day(2025, 6, 1)), QStringList()) << "the terms of the day count";
    EXPECT_EQ(Repo.ContractWarnings(Contract(raised), Day(2025, 5, 31)).size(), 1);

    const QString settlement = QStringLiteral(
        "System równoważny z okresem rozliczeniowym 3 mies. - tylko w szczególnie uzasadnionych przypadkach (do 3 miesięcy) "
        "albo przy pracach sezonowych lub zależnych od warunków atmosferycznych (do 4) - art. 135 § 2-3 KP.");
    // Changed in memory and not stored: the system and the period are taken from the record passed
    // in, while the raise of 1 June still comes from the stored rows.
    TEmploymentContract equivalent = Contract(raised);
    equivalent.WorkTimeSystem = TWorkTimeSystem::wtsEquivalent;
    equivalent.SettlementMonths = 1;
    EXPECT_EQ(Repo.ContractWarnings(equivalent, Day(2025, 6, 1)), QStringList());
    equivalent.SettlementMonths = 3;
    EXPECT_EQ(Repo.ContractWarnings(equivalent, Day(2025, 6, 1)), QStringList{settlement});
    // 1 May lies before the raise, so the warning about pay joins the one about the period.
    EXPECT_EQ(Repo.ContractWarnings(equivalent, Day(2025, 5, 1)).size(), 2) << "the settlement warning comes first";
    EXPECT_EQ(Repo.ContractWarnings(equivalent, Day(2025, 5, 1)).first(), settlement);

    TEmploymentContract noDay = Contract(raised);
    noDay.StartDate = 0;
    EXPECT_EQ(Repo.ContractWarnings(noDay, 0), QStringList()) << "no day to check on";

    // The rates error takes the place of the pay warning; the settlement warning needs no rates
    // and stays.
    Repo.SetRates(std::make_shared<TMissingRates>());
    EXPECT_EQ(Repo.ContractWarnings(equivalent, Day(2025, 5, 1)),
              (QStringList{settlement, QStringLiteral("Brak wartości wskaźnika MINIMALNE_WYNAGRODZENIE.")}));
    // Without a provider the pay check is skipped silently, unlike with one that throws; the 4000
    // of 31 May would otherwise be reported.
    Repo.SetRates({});
    EXPECT_EQ(Repo.ContractWarnings(Contract(raised), Day(2025, 5, 1)), QStringList()) << "no rates provider";
}

} // namespace
