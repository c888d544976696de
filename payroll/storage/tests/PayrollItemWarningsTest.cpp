// The remarks under a calculated item: the calculation's checks, the year's overtime, the maternity
// benefit's base, a reduced PPK rate that did not apply and the registered providers, in that order.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/rtl/DateTime.h"

namespace {

// Checks which remarks the repository gives for a calculated item, and in what order. The fixture
// stores one employee with a February and a March list whose overtime, with the opening balance,
// adds up to exactly the yearly limit. Tests take the March item, calculate it, change single
// fields in memory and compare the whole list of remarks, so an unexpected one fails as well.
// Remark providers are registered on the repository class and not on one object, so the fixture
// removes them when a test ends.
class TFailingRates : public IPayrollRatesProvider {
public:
    // The text must reach the list of remarks unchanged, as its first entry.
    TPayrollRates RatesOn(TDateTime) override { throw EPayrollError(QStringLiteral("Brak wskaźnika MINIMALNE_WYNAGRODZENIE na 01.03.2025.")); }
};

class PayrollItemWarningsTest : public TPayrollRowsTest {
protected:
    static Currency Amount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

    // The hours are set up to meet the limit exactly: 40 of February, 60 + 40 of March and 10 from
    // the opening balance make 150. Tests then need half an hour more to cross it.
    PayrollItemWarningsTest()
    {
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        ContractId = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
        const qint32 february = ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2), ContractId);
        MarchId = ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10")), ContractId);
        // Overtime is written directly to the stored rows, because the yearly sum reads the other
        // months from there.
        Exec(QStringLiteral("UPDATE lista_plac_pozycja SET nadgodziny_50 = 40 WHERE id = %1").arg(february));
        Exec(QStringLiteral("UPDATE lista_plac_pozycja SET nadgodziny_50 = 60, nadgodziny_100 = 40 WHERE id = %1").arg(MarchId));
        // The previous program's overtime of the year, and of the year before, which does not count.
        for (const auto& [year, hours] : {std::pair{2025, 10}, std::pair{2024, 500}})
            Exec(QStringLiteral("INSERT INTO pracownik_dane_poczatkowe (id_firma, id_umowa_wykonawca, rok, dzien_przejscia, nadgodziny) "
                                "VALUES (%1, %2, %3, '%3-01-31 00:00:00.000', %4)")
                     .arg(Company)
                     .arg(Person)
                     .arg(year)
                     .arg(hours));
    }

    // Runs also when a test stops early or has registered nothing. A provider left behind would
    // add its remarks to the tests that follow, since the registration outlives the repository
    // object.
    ~PayrollItemWarningsTest() override
    {
        TPayrollRepository::UnregisterItemWarningProvider(QStringLiteral("pierwszy"));
        TPayrollRepository::UnregisterItemWarningProvider(QStringLiteral("drugi"));
    }

    // March as the item window holds it after a calculation, with the stored overtime.
    TPayrollItem March()
    {
        TPayrollItem item;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // method that returns an item.
        EXPECT_TRUE(Repo.FindItem(MarchId, item));
        Repo.Calculate(item);
        // Set after the calculation, so that the hours do not depend on what it leaves in these
        // fields.
        item.Overtime50 = Amount("60");
        item.Overtime100 = Amount("40");
        return item;
    }

    // Year and limit are fixed in the text; the hours come formatted, with a decimal comma.
    static QString Overtime(const char* AHours)
    {
        return QStringLiteral("Godziny nadliczbowe pracownika w 2025 r.: %1 - ponad limit 150 godz. (art. 151 § 3 KP; inny limit tylko z "
                              "układu, regulaminu pracy albo umowy).")
            .arg(QString::fromUtf8(AHours));
    }

    qint32 Person = 0;
    qint32 ContractId = 0;
    qint32 MarchId = 0;
};

TEST_F(PayrollItemWarningsTest, TheYearsOvertimeAboveOneHundredAndFiftyHoursIsRemarked)
{
    TPayrollItem exact = March();
    TPayrollItem half = March();
    // 60.5 + 40 in memory, 40 of February and 10 opened make 150.5. Counting the stored March row
    // too would give 250.5.
    half.Overtime50 = Amount("60.5");
    TPayrollItem fresh = March();
    // Without an id there is no stored copy to leave out, so March's 100 hours count: 0.5 + 100 +
    // 40 + 10 = 150.5.
    fresh.Id = 0;
    fresh.Overtime50 = Amount("0.5");
    fresh.Overtime100 = Amount("0");
    // Carries the same hours as the item above, so the missing year alone silences the remark.
    TPayrollItem yearless = half;
    yearless.Year = 0;
    const struct {
        const char* Case;
        TPayrollItem Item;
        QStringList Expected;
    } cases[] = {
        {"100 in memory, 40 of February, 10 opened: exactly 150", exact, {}},
        {"150,5, the stored copy of March not counted again", half, {Overtime("150,5")}},
        {"a new item besides every stored one", fresh, {Overtime("150,5")}},
        {"an item of year 0", yearless, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Repo.ItemWarnings(c.Item), c.Expected) << c.Case;
}

TEST_F(PayrollItemWarningsTest, TheMaternityBaseAndTheReducedPpkRateAreRemarked)
{
    // The scheme and the membership at 0.5% both start on 1 January, before the payment on 10
    // April.
    Exec(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja) VALUES (%1, '2025-01-01 00:00:00.000', 'PFR TFI')")
             .arg(Company));
    Exec(QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa) "
                        "VALUES (%1, %2, '2025-01-01 00:00:00.000', 0.5)")
             .arg(Company)
             .arg(Person));
    // Overwrites the results after the calculation, so each case states its amounts directly.
    // Overtime stays at the limit of 150 and adds no remark.
    const auto with = [&](const char* AMaternity, const char* ABase, const char* ATopUp, const char* APpkBase, const char* APpk) {
        TPayrollItem item = March();
        item.Maternity = Amount(AMaternity);
        item.MaternityPensionBase = Amount(ABase);
        item.ParentalTopUp = Amount(ATopUp);
        item.PpkBase = Amount(APpkBase);
        item.PpkEmployee = Amount(APpk);
        return item;
    };
    // 3 200 is the benefit of 3000 with its top-up of 200, the sum that the base of 2500 is held
    // against.
    const QString maternity = QStringLiteral("Zasiłek macierzyński: podstawa składek emerytalnej i rentowych z budżetu państwa 2 500,00 zł "
                                             "zamiast 3 200,00 zł - przekroczona roczna podstawa (30-krotność; raport RCA 12 40 00).");
    const QString ppk = QStringLiteral("PPK: obniżona wpłata podstawowa 0,5% nie przysługuje - wynagrodzenie wypłacone w miesiącu ponad "
                                       "1,2 minimalnego; naliczono 2% (art. 27 ust. 5 ustawy o PPK).");
    // Same amounts as the case that is remarked; without a payment day the PPK check does not
    // speak.
    TPayrollItem unpaid = with("0", "0", "0", "6000", "120");
    unpaid.PaymentDate = 0;
    // The rate charged follows from the amounts: 120 of 6000 is 2%, 30 of 6000 is 0.5%. A top-up
    // without a benefit gives no remark, although the base of 0 is below it.
    const struct {
        const char* Case;
        TPayrollItem Item;
        QStringList Expected;
    } cases[] = {
        {"a base below the benefit with its top-up", with("3000", "2500", "200", "0", "0"), {maternity}},
        {"the base of the whole benefit", with("3000", "3200", "200", "0", "0"), {}},
        {"no benefit", with("0", "0", "200", "0", "0"), {}},
        {"a 0,5 % member charged 2 %", with("0", "0", "0", "6000", "120"), {ppk}},
        {"a 0,5 % member charged 0,5 %", with("0", "0", "0", "6000", "30"), {}},
        {"no payment day", unpaid, {}},
        {"both", with("3000", "2500", "200", "6000", "120"), {maternity, ppk}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Repo.ItemWarnings(c.Item), c.Expected) << c.Case;
}

TEST_F(PayrollItemWarningsTest, ACalculationErrorComesFirstAndTheProvidersLast)
{
    TPayrollItem item = March();
    item.Overtime50 = Amount("60.5");
    // The id and the contract number in the text prove that the provider receives this item and
    // its contract.
    TPayrollRepository::RegisterItemWarningProvider(QStringLiteral("pierwszy"), [](TPayrollRepository&, const TPayrollItem& AItem,
                                                                                  const TEmploymentContract& AContract) {
        return QStringList{QStringLiteral("uwaga 1 (%1, %2)").arg(AItem.Id).arg(AContract.Number)};
    });
    // Providers answer in the order of registration: by name "drugi" would come before "pierwszy".
    // A provider may return several remarks, and they keep their order.
    TPayrollRepository::RegisterItemWarningProvider(QStringLiteral("drugi"), [](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&) {
        return QStringList{QStringLiteral("uwaga 2"), QStringLiteral("uwaga 3")};
    });
    const QString first = QStringLiteral("uwaga 1 (%1, UP/1/2025)").arg(MarchId);
    EXPECT_EQ(Repo.ItemWarnings(item), QStringList({Overtime("150,5"), first, QStringLiteral("uwaga 2"), QStringLiteral("uwaga 3")}));

    // The error does not cut the list short; overtime and providers still follow it.
    Repo.SetRates(std::make_shared<TFailingRates>());
    EXPECT_EQ(Repo.ItemWarnings(item), QStringList({QStringLiteral("Brak wskaźnika MINIMALNE_WYNAGRODZENIE na 01.03.2025."), Overtime("150,5"),
                                                     first, QStringLiteral("uwaga 2"), QStringLiteral("uwaga 3")}));

    // Without rates or a contract there is nothing to check.
    Repo.SetRates({});
    // Even the providers, still registered here, are not asked.
    EXPECT_EQ(Repo.ItemWarnings(item), QStringList());
    // The rates are put back so that the empty list below is due to the missing contract alone.
    Repo.SetRates(Rates);
    item.ContractId = 0;
    EXPECT_EQ(Repo.ItemWarnings(item), QStringList());
}

} // namespace
