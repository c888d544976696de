// The protections and the record day: the working minutes and breaks of a day, the breaks kept on a
// recorded day with the approved lists they would change, and what the payroll's card and item warnings
// take from the two providers.

#include "payroll/hr/tests/ParentalTestSupport.h"

#include "platform/testing/MessageOf.h"

#include <functional>
#include "platform/data/DbQuery.h"

namespace {

// Each case puts persons, contracts, schedules and recorded days into the fixture's database,
// calls the store or a provider, and compares exact minutes, texts or rows. Breaks are worked out
// from a day's length and the number of children, saved on a recorded day, and then read back
// through the payroll's card and its recalculation. Daily norm and component providers are
// registered on the repository class itself rather than on an object, so they outlive a single
// test and the destructor takes them away again. The module's own hooks are counted, and the last
// cases unregister them to see what the payroll answers without them.
class ParentalProtectionsTest : public TParentalStoreTest {
protected:
    // Both registrations hold lambdas that refer to this fixture or to a test's local variables.
    // Left in place, the next test that calculates a payroll would call into objects that no
    // longer exist. The removal runs for every test, also for those that registered nothing.
    ~ParentalProtectionsTest() override
    {
        TPayrollRepository::RegisterDailyNormProvider({});
        TPayrollRepository::UnregisterComponentProvider(QStringLiteral("przerwy"));
    }

    // Builds the record in memory and saves nothing; the caller chooses whether it goes through
    // Repo or through Store, which treat the breaks differently. Minute 480 is a start at 08:00.
    TWorkRecordDay Record(qint32 APerson, TDateTime ADate, int AMinutes, int ABreaks = 0)
    {
        TWorkRecordDay r;
        r.CompanyId = Company;
        r.PersonId = APerson;
        r.Date = ADate;
        r.StartMinute = 480;
        r.Minutes = AMinutes;
        r.BreastfeedingMinutes = ABreaks;
        return r;
    }
    // Puts the whole table into one string such as "2025-03-03=0 2025-03-04=30", so one comparison
    // catches a wrong value, an extra row and a lost row. The inner query sorts by date before the
    // values are joined, and rows of all persons are included.
    QString BreaksRows()
    {
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(substr(data, 1, 10) || '=' || przerwy_karmienie, ' ') FROM "
                                     "(SELECT * FROM ewidencja_dzien ORDER BY data)"));
    }
    // Counts the calculations of the person's items and what each saw of the day's breaks.
    void WatchCalculations()
    {
        // The name must match the one the destructor unregisters. The query runs on the
        // repository's own connection, so it sees what the running save has written but not yet
        // committed. It takes the highest value of the whole table, not of one day, which is why
        // the tests give each later day a larger break than those stored before. An empty table
        // reads as 0.
        TPayrollRepository::RegisterComponentProvider(QStringLiteral("przerwy"), [this](TPayrollRepository& R, const TPayrollItem&,
                                                                                         const TEmploymentContract&, bool) {
            auto q = std::make_unique<TDbQuery>(R.Connection(), QStringLiteral("SELECT COALESCE(MAX(przerwy_karmienie), 0) FROM ewidencja_dzien"));
            q->Open();
            const int seen = q->Fields(0).AsInteger();
            // Noted before the check below, so a calculation that is made to fail is counted too.
            Seen << seen;
            if (seen == FailOn)
                throw EPayrollError(QStringLiteral("Przeliczenie nie powiodło się."));
            return TPayComponents();
        });
    }

    // One entry for each call of the watched provider, in call order; a test clears it before the
    // save it wants to measure.
    QList<int> Seen;
    // The break minutes at which the watched provider throws. With -1 it does not throw, because
    // stored breaks do not go below 0.
    int FailOn = -1;
};

// Without a schedule the day is 480 minutes times the contract's fraction: 480 × 3/4 = 360, 480 ×
// 2/5 = 192. Below 240 minutes there is no break, from 240 to 360 inclusive there is one, and the
// 480-minute day has two. A break lasts 30 minutes for one child and 45 for two, so 2 × 45 = 90.
TEST_F(ParentalProtectionsTest, TheBreaksOfADayFollowTheContractTheNormAndTheSchedule)
{
    const TDateTime monday = Day(3, 3);
    const struct {
        const char* Case;
        int Numerator, Denominator;
        bool Contract;
        // An empty value saves no schedule at all, so the length comes from the contract. That
        // differs from 0, which saves a free day and makes the schedule the source, with no
        // working minutes.
        std::optional<int> Scheduled; // minutes of a work day; 0 a free day
        int Children;
        bool Combined;
        int DayMinutes, Count, Minutes;
        bool FromSchedule;
        QString Text;
    } cases[] = {
        {"full time", 1, 1, true, {}, 1, false, 480, 2, 60, false, QStringLiteral("2 × 30 min (8 godz. na dobę, etat 1/1)")},
        {"three quarters: 360 is inclusive", 3, 4, true, {}, 1, false, 360, 1, 30, false, QStringLiteral("1 × 30 min (6 godz. na dobę, etat 3/4)")},
        {"half time", 1, 2, true, {}, 1, false, 240, 1, 30, false, QStringLiteral("1 × 30 min (4 godz. na dobę, etat 1/2)")},
        {"two fifths", 2, 5, true, {}, 1, false, 192, 0, 0, false,
         QStringLiteral("nie przysługują (poniżej 4 godz. pracy) (3 godz. 12 min na dobę, etat 2/5)")},
        {"no children", 1, 1, true, {}, 0, false, 480, 0, 0, false, QString()},
        {"a schedule day of 8 hours, two children together", 1, 1, true, 480, 2, true, 480, 2, 90, true,
         QStringLiteral("90 min łącznie (2 × 45 min) (harmonogram: 8 godz.)")},
        {"a 6-hour schedule day: one break, not the combined form", 1, 1, true, 360, 2, true, 360, 1, 45, true,
         QStringLiteral("1 × 45 min (harmonogram: 6 godz.)")},
        {"a free schedule day", 1, 2, true, 0, 1, false, 0, 0, 0, true, QStringLiteral("dzień wolny (harmonogram: dzień wolny)")},
        {"no contract, even with a schedule day", 1, 1, false, 480, 1, false, 0, 0, 0, false, QStringLiteral("brak umowy o pracę w dniu")},
    };
    // Goes up only when a contract is added and keeps the contract numbers of the cases different,
    // since all of them share one company and one database.
    int n = 0;
    for (const auto& c : cases) {
        const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        if (c.Contract)
            AddContract(person, {QStringLiteral("UP/%1/2025").arg(++n), QStringLiteral("2025-01-01"), {}, 1, QStringLiteral("5000"), c.Numerator,
                                 c.Denominator});
        // The schedule covers just the one Monday and replaces the contract's length for it. A
        // half-time contract with a free day therefore gives 0 minutes, not 240.
        if (c.Scheduled)
            Repo.SaveSchedule(Company, person, monday, monday,
                              {*c.Scheduled > 0 ? NewWorkDay(person, monday, 480, *c.Scheduled) : NewFreeDay(person, monday, TScheduleDayKind::sdkFree)},
                              QStringLiteral("anna"));
        // Three quarters of a day is 18:00. The store has to drop the time, or it would miss the
        // schedule day and return a date that differs from the plain Monday.
        const TBreastfeedingBreaks b = Store.BreaksFor(person, monday + 0.75, c.Children, c.Combined);
        EXPECT_EQ(b.Date, monday) << c.Case;
        EXPECT_EQ(b.HasContract, c.Contract) << c.Case;
        EXPECT_EQ(b.DayMinutes, c.DayMinutes) << c.Case;
        EXPECT_EQ(b.FromSchedule, c.FromSchedule) << c.Case;
        EXPECT_EQ(b.Count, c.Count) << c.Case;
        EXPECT_EQ(b.Minutes, c.Minutes) << c.Case;
        EXPECT_EQ(b.Text(), c.Text) << c.Case;
        if (c.Contract) {
            // Packs both parts of the fraction into one number, 3/4 into 34, so that one
            // comparison checks them together. This works while the denominators have one digit,
            // as they do here. Without a contract the fraction is not compared.
            EXPECT_EQ(b.WorkTimeNumerator * 10 + b.WorkTimeDenominator, c.Numerator * 10 + c.Denominator) << c.Case;
        }
    }

    // A shorter daily norm: the product rounded to the minute, halves to the even one.
    const qint32 person = AddWoman(QStringLiteral("Krótka"), QStringLiteral("Norma"));
    // Half time makes the rounding visible: an odd norm divided by two always ends in a half
    // minute.
    const qint32 contract = AddContract(person, {QStringLiteral("UP/99/2025"), QStringLiteral("2025-01-01"), {}, 1, QStringLiteral("5000"), 1, 2});
    int norm = 0;
    // The norm is captured by reference, so the loop changes the answer without registering again.
    // Any contract but this one gets 0.
    TPayrollRepository::RegisterDailyNormProvider([&](TPayrollRepository&, qint32 AContract, TDateTime) { return AContract == contract ? norm : 0; });
    // 421 / 2 = 210.5 goes down to 210 and 423 / 2 = 211.5 goes up to 212, both to the even
    // neighbour. Rounding halves up would give 211 for the first, and cutting them off would give
    // 211 for the second. 420 / 2 = 210 needs no rounding.
    for (const auto& [dailyNorm, expected] : {std::pair{421, 210}, std::pair{423, 212}, std::pair{420, 210}}) {
        norm = dailyNorm;
        // Both flags start with the opposite of the expected answer, so a call that leaves them
        // unwritten fails the checks below.
        bool fromSchedule = true, hasContract = false;
        int numerator = 0, denominator = 0;
        EXPECT_EQ(Store.WorkDayMinutes(person, monday, fromSchedule, hasContract, numerator, denominator), expected) << dailyNorm;
        EXPECT_TRUE(hasContract);
        EXPECT_FALSE(fromSchedule);
    }
    // All four outputs start as true or 1. For a person who is not found the call must clear each
    // of them and not merely return 0, as callers would otherwise go on with old values.
    bool fromSchedule = true, hasContract = true;
    int numerator = 1, denominator = 1;
    EXPECT_EQ(Store.WorkDayMinutes(0, monday, fromSchedule, hasContract, numerator, denominator), 0) << "a person not found";
    EXPECT_FALSE(fromSchedule || hasContract || numerator || denominator);
}

TEST_F(ParentalProtectionsTest, TheRecordsGiveTheBreaksAndTheProtectionsOfADay)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // The first period ends the day before the next one starts, so each date asked for below falls
    // into one period at most.
    TBreastfeedingPeriod older = Breastfeeding(anna, Day(1, 1), Day(2, 28), 1);
    Store.SaveBreastfeeding(older, QStringLiteral("anna"));
    // The end date 0 leaves the period open, and it then covers any later day.
    TBreastfeedingPeriod twins = Breastfeeding(anna, Day(3, 1), 0, 2);
    twins.Combined = true;
    Store.SaveBreastfeeding(twins, QStringLiteral("anna"));

    // Children and the combined form come from the period that covers the date, the 480 minutes
    // from the contract: 2 breaks × 45 minutes = 90.
    const TBreastfeedingBreaks march = Store.BreastfeedingBreaks(anna, Day(3, 3));
    EXPECT_EQ(march.Children, 2);
    EXPECT_TRUE(march.Combined);
    EXPECT_EQ(march.Text(), QStringLiteral("90 min łącznie (2 × 45 min) (8 godz. na dobę, etat 1/1)"));
    // In February the older period with one child applies: 2 × 30 = 60.
    EXPECT_EQ(Store.BreastfeedingBreaks(anna, Day(2, 3)).Minutes, 60);
    // On this date there is neither a breastfeeding period nor a contract yet. Having no children
    // decides first: the text is empty and does not report the absent contract. The half day is
    // dropped from the date here as well.
    const TBreastfeedingBreaks before = Store.BreastfeedingBreaks(anna, Day(12, 3, 2024) + 0.5);
    EXPECT_EQ(before.Date, Day(12, 3, 2024));
    // Neither figure is negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(before.Children + before.DayMinutes, 0);
    EXPECT_EQ(before.Text(), QString());

    // The model's answers on the person's records, unchanged.
    TPregnancyPeriod pregnancy = Pregnancy(anna, Day(6, 1));
    Store.SavePregnancy(pregnancy, QStringLiteral("anna"));
    // Loaded after the pregnancy was saved. It is a copy taken at this moment, so a record saved
    // later would reach the store's answers but not this one.
    const TParentalData data = Store.PersonData(anna);
    EXPECT_EQ(data.Pregnancies.size(), 1);
    EXPECT_TRUE(Store.StatusOn(anna, Day(6, 2)).Pregnant);
    // Starts at 22 × 60 = 1320, that is 22:00, and runs 480 minutes to 06:00 of the next day. All
    // of it is counted as night work and one hour as overtime, so the pregnancy has something to
    // object to.
    TParentalWorkDay night = NewParentalWorkDay(Day(6, 2), 22 * 60, 480);
    night.NightMinutes = 480;
    night.OvertimeMinutes = 60;
    EXPECT_EQ(Store.CheckWorkDay(anna, night).size(), data.CheckWorkDay(night).size());
    // Two empty lists would also have equal sizes; this check keeps the comparison above from
    // passing on nothing.
    EXPECT_FALSE(Store.CheckWorkDay(anna, night).isEmpty());
    EXPECT_EQ(Store.TripConsentWarning(anna, Day(6, 2), Day(6, 4)), data.TripConsentWarning(Day(6, 2), Day(6, 4)));
    EXPECT_EQ(Store.ExtraHoursConsentWarning(anna, Day(6, 2)), data.ExtraHoursConsentWarning(Day(6, 2)));
    EXPECT_EQ(Store.PayrollWarnings(anna, Day(6, 1), Day(6, 30), 60, 0), data.PayrollWarnings(Day(6, 1), Day(6, 30), 60, 0));
    // The same person and month without extra minutes give no warning, so being pregnant is not
    // enough by itself.
    EXPECT_TRUE(Store.PayrollWarnings(anna, Day(6, 1), Day(6, 30), 0, 0).isEmpty());
    // Person 0 reads as somebody without records and raises no error.
    EXPECT_TRUE(Store.PersonData(0).Breastfeedings.isEmpty());
    EXPECT_FALSE(Store.StatusOn(0, Day(6, 2)).Pregnant);
}

TEST_F(ParentalProtectionsTest, TheBreaksOfARecordedDayAreCheckedInTheirOrder)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Saved through Repo, so the day exists with 0 break minutes before any of the calls under
    // test.
    TWorkRecordDay day = Record(anna, Day(1, 15), 480);
    Repo.SaveWorkRecord(day, QStringLiteral("anna"));
    const QString range = QStringLiteral("Przerwy na karmienie w dniu: od 0 do 90 minut (art. 187 KP).");
    const QString noRecord =
        QStringLiteral("Przerwy na karmienie wpisuje się w dniu z rzeczywistym czasem pracy - najpierw zapisz czas pracy dnia.");
    // An empty Expected means the save has to go through. The last two cases pass because the
    // value equals what is already read for the day, and a day without a record reads as 0. That
    // comparison comes before the demand for recorded time.
    const struct {
        const char* Case;
        qint32 Person;
        TDateTime Date;
        int Minutes;
        QString Expected;
    } cases[] = {
        {"91 minutes", anna, Day(1, 15), 91, range},
        {"below 0", anna, Day(1, 15), -1, range},
        {"a person not found", 4242, Day(1, 15), 30, QStringLiteral("Wybierz pracownika firmy.")},
        {"a day without recorded time", anna, Day(1, 16), 30, noRecord},
        {"nothing on a day without recorded time", anna, Day(1, 16), 0, QString()},
        {"the stored value again", anna, Day(1, 15), 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveRecordBreaks(c.Person, c.Date, c.Minutes); }), c.Expected) << c.Case;
    // Neither the refused saves nor the unchanged ones may alter the row or create one for 16
    // January.
    EXPECT_EQ(BreaksRows(), QStringLiteral("2025-01-15=0"));

    // An approved list of the next month blocks while both months lie in one settlement period.
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2), contract);
    // With a settlement period of two months, January and February belong together, so a change in
    // January reaches the approved February list. The value is set straight in the table, which
    // leaves the list and its item as they are.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 2 WHERE id = %1").arg(contract));
    const QString approved = QStringLiteral("Lista płac LP/2/2025 za %1 z pracownikiem jest zatwierdzona - najpierw cofnij zatwierdzenie "
                                            "(przerwy na karmienie zmieniają kartę ewidencji).")
                                 .arg(MonthYearText(2025, 2));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveRecordBreaks(anna, Day(1, 15), 30); }), approved);
    // 16 January has no recorded time either, so two refusals apply; the one that is reported
    // shows their order.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveRecordBreaks(anna, Day(1, 16), 30); }), approved) << "the list comes before the record";
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveRecordBreaks(anna, Day(1, 15), 0); }), QString()) << "unchanged passes";
    // Back to one month, January stands alone, and the same save that was refused above now
    // succeeds though the February list is still approved.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET okres_rozliczeniowy = 1 WHERE id = %1").arg(contract));
    // The time of day is dropped both when saving and when reading, so 0.4 and 0.9 find the same
    // row.
    Store.SaveRecordBreaks(anna, Day(1, 15) + 0.4, 30);
    EXPECT_EQ(BreaksRows(), QStringLiteral("2025-01-15=30"));
    EXPECT_EQ(Store.RecordBreaks(anna, Day(1, 15) + 0.9), 30);
    EXPECT_EQ(Store.RecordBreaks(anna, Day(1, 16)), 0);
}

TEST_F(ParentalProtectionsTest, ARecordedDayAndItsBreaksAreOneUnitRecalculatedOnceMoreForTheBreaks)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // The item has to exist first, because without it a recorded day would have nothing to
    // recalculate. The watching starts afterwards, so adding the item leaves no entry in Seen.
    ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10")), contract);
    WatchCalculations();

    TWorkRecordDay plain = Record(anna, Day(3, 3), 480);
    Store.SaveWorkRecord(plain, QStringLiteral("anna"));
    // How many provider calls one save without breaks causes. It is measured, not assumed, so the
    // test does not depend on how often the payroll asks its providers within one recalculation.
    const int once = int(Seen.size());
    ASSERT_GT(once, 0);
    EXPECT_EQ(plain.BreastfeedingMinutes, 0);

    Seen.clear();
    // The date carries a time and the user name below has blanks around it; the store has to
    // normalise both in the caller's record.
    TWorkRecordDay fed = Record(anna, Day(3, 4) + 0.3, 480, 30);
    Store.SaveWorkRecord(fed, QStringLiteral(" kadrowa "));
    EXPECT_EQ(Seen.size(), 2 * once) << "the storage's recalculation and one more";
    // The day is first stored without its breaks and recalculated, so the highest value is still
    // 0. The breaks are written next and the second recalculation reads 30.
    EXPECT_EQ(Seen.first(), 0);
    EXPECT_EQ(Seen.last(), 30) << "the second sees the breaks";
    EXPECT_GT(fed.Id, plain.Id);
    EXPECT_EQ(fed.Date, Day(3, 4));
    EXPECT_EQ(fed.BreastfeedingMinutes, 30);
    EXPECT_EQ(fed.CreatedBy, QStringLiteral("kadrowa"));
    EXPECT_EQ(BreaksRows(), QStringLiteral("2025-03-03=0 2025-03-04=30"));

    // A recalculation that fails leaves the day and the caller's record as they were.
    FailOn = 45;
    // The same day as before, now with 300 minutes and 45 minutes of breaks. The provider throws
    // only once 45 is in the table, which is during the second recalculation, after the new
    // minutes were already written. Both writes must therefore be undone together.
    TWorkRecordDay failing = Record(anna, Day(3, 4), 300, 45);
    const TWorkRecordDay copy = failing;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveWorkRecord(failing, QStringLiteral("anna")); }), QStringLiteral("Przeliczenie nie powiodło się."));
    // An id handed out by a save that was rolled back would point the caller at the wrong row on
    // the next attempt.
    EXPECT_EQ(failing.Id, copy.Id);
    EXPECT_EQ(failing.Minutes, 300);
    EXPECT_EQ(BreaksRows(), QStringLiteral("2025-03-03=0 2025-03-04=30"));
    // Read from the table because 300 was written before the failure; 480 shows that the day
    // itself was restored, not just its breaks.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT minuty FROM ewidencja_dzien WHERE id = %1").arg(fed.Id)), QStringLiteral("480"));

    TWorkRecordDay tooMany = Record(anna, Day(3, 5), 480, 91);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SaveWorkRecord(tooMany, QStringLiteral("anna")); }),
              QStringLiteral("Przerwy na karmienie w dniu: od 0 do 90 minut (art. 187 KP)."));
    // The refusal of 91 minutes also covers the working time: no day without breaks may stay
    // behind.
    EXPECT_EQ(Repo.GetWorkRecords(anna, Day(3, 5), Day(3, 5)).size(), 0);
}

TEST_F(ParentalProtectionsTest, TheCardAndTheItemWarningsTakeWhatTheProvidersAnswer)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 annaContract = AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const qint32 ewa = AddWoman(QStringLiteral("Lis"), QStringLiteral("Ewa"));
    const qint32 ewaContract = AddContract(ewa, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    // Without further arguments the period covers one child and the whole of March, which is what
    // the provider is asked about below.
    TBreastfeedingPeriod feeding = Breastfeeding(anna, Day(3, 1));
    Store.SaveBreastfeeding(feeding, QStringLiteral("anna"));
    TWorkRecordDay day = Record(anna, Day(3, 3), 480, 60);
    Store.SaveWorkRecord(day, QStringLiteral("anna"));
    TPregnancyPeriod pregnancy = Pregnancy(ewa, Day(2, 1));
    Store.SavePregnancy(pregnancy, QStringLiteral("anna"));

    // Builds the card anew on each call, so it follows the registration of the moment. A day that
    // is not on the card comes back as an empty one.
    const auto cardDay = [&](qint32 APerson, TDateTime ADay) {
        for (const TWorkTimeCardDay& d : Repo.WorkTimeCard(APerson, 2025, 3).Days)
            if (d.Date == ADay)
                return d;
        return TWorkTimeCardDay();
    };
    EXPECT_EQ(cardDay(anna, Day(3, 3)).BreastfeedingMinutes, 60);
    // The breaks count as working time on the card: 480 recorded + 60 of breaks = 540.
    EXPECT_EQ(cardDay(anna, Day(3, 3)).WorkedMinutes, 540);
    const TBreastfeedingDayFunc f = ParentalBreastfeedingProvider(Repo, anna, Day(3, 1), Day(3, 31));
    // The provider may answer with an empty function, so the test stops here before calling it.
    ASSERT_TRUE(f);
    EXPECT_EQ(f(Day(3, 3) + 0.5).Children, 1);
    EXPECT_EQ(f(Day(3, 3) + 0.5).RecordedMinutes, 60);
    // A day outside the range asked for, and before the period starts, has no children. On 4 March
    // the period applies but no time is recorded, so the recorded breaks are 0.
    EXPECT_EQ(f(Day(2, 27)).Children, 0);
    EXPECT_EQ(f(Day(3, 4)).RecordedMinutes, 0);
    EXPECT_FALSE(ParentalBreastfeedingProvider(Repo, ewa, Day(3, 1), Day(3, 31))) << "neither periods nor breaks";

    TPayrollItem item;
    item.ContractId = ewaContract;
    item.PersonId = ewa;
    item.Year = 2025;
    item.Month = 3;
    // 1.5 + 0.4999 = 1.9999 hours, times 60 = 119.994, which rounds to 120 minutes. Cutting off
    // the fraction would give 119 and the text would no longer say 2 hours.
    item.Overtime50 = Currency::FromString(QStringLiteral("1.5"));
    item.Overtime100 = Currency::FromString(QStringLiteral("0.4999"));
    const QStringList model = Store.PersonData(ewa).PayrollWarnings(Day(3, 1), Day(3, 31), 120, 0);
    ASSERT_FALSE(model.isEmpty());
    EXPECT_TRUE(model.first().contains(QStringLiteral("2 godz."))) << model.first().toStdString();
    EXPECT_EQ(ParentalItemWarnings(Repo, item, Contract(ewaContract)), model) << "1.9999 hours read as 120 minutes";
    // Goes through the registered hook. The repository may add warnings of its own, so the test
    // looks for this one and does not compare the lists.
    EXPECT_TRUE(Repo.ItemWarnings(item).contains(model.first()));
    // Without a year the item names no month to check, so the answer is empty although the
    // overtime is still there.
    TPayrollItem noYear = item;
    noYear.Year = 0;
    EXPECT_TRUE(ParentalItemWarnings(Repo, noYear, Contract(ewaContract)).isEmpty());
    TPayrollItem annas = item;
    annas.ContractId = annaContract;
    annas.PersonId = anna;
    EXPECT_TRUE(ParentalItemWarnings(Repo, annas, Contract(annaContract)).isEmpty()) << "not pregnant";

    // Without the module the card and the warnings are the storage's own.
    UnregisterHrRecordModule();
    // The card is built again from the same stored day, which still holds its 60 minutes. Without
    // the hook they are neither shown nor added, and the 480 below also proves that the day was
    // found.
    EXPECT_EQ(cardDay(anna, Day(3, 3)).BreastfeedingMinutes, 0);
    EXPECT_EQ(cardDay(anna, Day(3, 3)).WorkedMinutes, 480);
    EXPECT_FALSE(Repo.ItemWarnings(item).contains(model.first()));
}

// The fixture starts with one registration, so the calls go from one to two, back to one, and then
// to none, where the hooks are taken away. The usage text of the person's card serves as the sign
// that they are in place.
TEST_F(ParentalProtectionsTest, TheHooksStayUntilTheLastRegistrationIsRemoved)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    TEmployeeChild c = Child(anna, QStringLiteral("Ola"), Day(5, 1, 2020));
    Store.SaveChild(c, QStringLiteral("anna"));
    const auto usage = [&] { return Repo.Persons().PersonUsageText(anna); };
    RegisterHrRecordModule();
    UnregisterHrRecordModule();
    EXPECT_EQ(usage(), QStringLiteral("dane uprawnień rodzicielskich (dzieci)")) << "one registration is left";
    UnregisterHrRecordModule();
    EXPECT_EQ(usage(), QString());
    EXPECT_FALSE(TPayrollExtensions::Global().Breastfeeding);
    // One removal too many. If the counter went to minus one here, the next registration would
    // only bring it back to zero and the hooks would stay off. The test ends with one
    // registration, as it began.
    UnregisterHrRecordModule();
    RegisterHrRecordModule();
    EXPECT_EQ(usage(), QStringLiteral("dane uprawnień rodzicielskich (dzieci)")) << "the counter never goes below none";
}

} // namespace
