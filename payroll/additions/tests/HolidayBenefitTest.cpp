// The holiday benefit of an employer without a fund: the amount by work time, the year's settings against
// the fund's write-off, one benefit a person and year within the cap, its component on the payroll list,
// the payout text and the rights asked.

#include "payroll/additions/tests/SocialFundStoreTest.h"
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace holidaybenefit {

using namespace socialfundtest;

// Ties the benefit repository to the payroll store of the social fund fixture. The cap comes from
// a member, so a test sets the year's write-off by assignment and needs no stored fund year.
class HolidayBenefitTest : public SocialFundRepositoryTest {
protected:
    // The function captures this and reads WriteOff at each call, so a later assignment takes
    // effect at once. It ignores the company and the year it is asked about.
    HolidayBenefitTest()
    {
        Holiday.SetBasicWriteOffFunc([this](qint32, int) { return WriteOff; });
    }

    // Builds an unsaved benefit whose year and pay year are both 2026; a test for another year
    // must change Year and LeaveFrom itself. A payroll id of 0 binds it to no list, and the pay
    // month then decides where it is paid.
    THolidayBenefit Benefit(qint32 APerson, TDateTime ALeaveFrom, const char* AAmount, int APayMonth = 6, qint32 APayroll = 0)
    {
        THolidayBenefit b = NewHolidayBenefit(Company, APerson, 2026);
        b.LeaveFrom = ALeaveFrom;
        b.Amount = M(AAmount);
        b.PayYear = 2026;
        b.PayMonth = APayMonth;
        b.PayrollId = APayroll;
        return b;
    }

    // "name amount flags" of the item's holiday-benefit components.
    QString HolidayComponents(qint32 AItem)
    {
        // The item is read back from the store, so the text shows what the recalculation saved. An
        // empty text means the item has no holiday-benefit component.
        TPayrollItem item;
        EXPECT_TRUE(Repo.FindItem(AItem, item));
        QStringList parts;
        // A flag adds its word only when set, so an expected "850.00 pit" also proves that the
        // amount is paid out and not exempt from social insurance.
        for (const TPayComponent& c : item.Components)
            if (c.Kind == TPayComponentKind::pckHolidayBenefit)
                parts << c.Name + u' ' + c.Amount.ToPlainString() + (c.Pit ? u" pit"_s : QString()) + (c.NoPayout ? u" bez wypłaty"_s : QString()) +
                             (c.SocialExempt ? u" zwolnione"_s : QString());
        return parts.join(u"; "_s);
    }

    // Registration lasts as long as the fixture object, and the destructor undoes it even when an
    // ASSERT leaves the test early. Being declared before Holiday, it is destroyed after the
    // repository.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;
    // The usual cap of the tests: 1 700,00 for full time, so 850,00 for half time and 1 275,00 for
    // three quarters.
    Currency WriteOff = M("1700");
    THolidayBenefitRepository Holiday{&Repo};
};

TEST(HolidayBenefitAmounts, ProRataToTenThousandthsTiesToEvenThenToTheGrosz)
{
    // The amount is multiplied by the work-time fraction, kept to four decimal places and then
    // rounded to the grosz. A numerator of 0 means that no work time is known: the amount is not
    // brought down to zero but just rounded, 1 234,567 to 1 234,57.
    const struct {
        const char* Name;
        const char* Amount;
        qint32 Numerator, Denominator;
        const char* Expected;
    } cases[] = {
        {"half time of 1 700,00", "1700", 1, 2, "850"},
        {"three quarters of 1 600,00", "1600", 3, 4, "1200"},
        {"three quarters of 1 500,00", "1500", 3, 4, "1125"},
        {"no work time: the amount to the grosz", "1234.567", 0, 1, "1234.57"},
        // 100,0396 / 8 = 12,50495: to 12,5050 ties to even, then 12,51 (straight to the grosz it would be 12,50).
        {"the two roundings", "100.0396", 1, 8, "12.51"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProRataAmount(M(c.Amount), c.Numerator, c.Denominator), M(c.Expected)) << c.Name;
}

TEST_F(HolidayBenefitTest, SettingsMayNotExceedTheFundsWriteOff)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { THolidayBenefitRepository none(nullptr); }),
              u"Świadczenie urlopowe wymaga repozytorium kadr i płac."_s);
    // A year with nothing saved gives default settings, not an error. The same object then goes
    // through the cases below, which change its two fields.
    THolidayBenefitSettings s = Holiday.GetSettings(Company, 2026);
    EXPECT_FALSE(s.Pays);
    EXPECT_EQ(s.FullTimeAmount, Currency());
    // The cap applies just when the benefit is paid and a write-off is known: 1 800,00 passes
    // while Pays is off, and 5 000,00 passes when the write-off is zero. A zero amount is refused
    // only for a paying employer, a negative one even when nothing is paid.
    const struct {
        const char* Name;
        bool Pays;
        const char* Amount;
        Currency WriteOff;
        QString Message;
    } cases[] = {
        {"within the write-off", true, "1500", M("1700"), {}},
        {"above it", true, "1800", M("1700"),
         u"Świadczenie urlopowe nie może przekroczyć odpisu podstawowego na ZFŚS (1 700,00 zł na pełny etat w 2026 r. - art. 3 ust. 4 ustawy o ZFŚS)."_s},
        {"above it but not paid", false, "1800", M("1700"), {}},
        {"no write-off known", true, "5000", Currency(), {}},
        {"paid without an amount", true, "0", M("1700"), u"Podaj kwotę świadczenia urlopowego na pełny etat."_s},
        {"a negative amount", false, "-1", M("1700"), u"Kwota świadczenia urlopowego nie może być ujemna."_s},
    };
    // An empty expected message means the save went through. Accepted saves replace each other, 1
    // 500, 1 800 and then 5 000, so the order of the cases decides what is stored at the end.
    for (const auto& c : cases) {
        WriteOff = c.WriteOff;
        s.Pays = c.Pays;
        s.FullTimeAmount = M(c.Amount);
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveSettings(s, u" anna "_s); }), c.Message) << c.Name;
    }
    // The two refused saves after 5 000,00 must leave the stored row alone. The name sent as "
    // anna " comes back trimmed, and the count shows one row for the year despite three successful
    // saves.
    const THolidayBenefitSettings stored = Holiday.GetSettings(Company, 2026);
    EXPECT_TRUE(stored.Pays);
    EXPECT_EQ(stored.FullTimeAmount, M("5000")) << "the last save wins";
    EXPECT_EQ(stored.ModifiedBy, u"anna"_s);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM swiadczenie_urlopowe_ustawienia"_s), u"1"_s);

    // The default cap is the fund's write-off per full-time job of the year.
    THolidayBenefitRepository plain(&Repo);
    // This second repository is given no write-off function, so it cannot see the WriteOff member,
    // still 1 700,00 here, and has to reach 2 943,23 by its default route.
    SavedYear(2026);
    EXPECT_EQ(plain.BasicWriteOff(Company, 2026), M("2943.23"));
}

TEST_F(HolidayBenefitTest, ABenefitIsCappedByTheWriteOffByWorkTimeAndPaidInFullOnTheList)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    // The last two values are the work time, 1/2. The cap for this person is therefore 1 700,00 /
    // 2 = 850,00.
    const qint32 half = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s, u"2026-12-31"_s, 1, u"5000"_s, 1, 2});
    // The contract starts on 1 March, so a leave day of 2 February falls before it.
    AddContract(jan, {u"UP/2/2026"_s, u"2026-03-01"_s});
    // The June list is paid on 3 July, two days after the leave begins on 1 July. The payout text
    // below depends on that order of dates.
    const qint32 june = ItemOn(AddPayroll(u"LP/6/2026"_s, 2026, 6, u"2026-07-03"_s), half);
    const TDateTime july1 = EncodeDate(2026, 7, 1);

    // Each row breaks one rule. The leave of 29 December 2025 is reported as a day without a
    // contract, because the contract starts on 1 January 2026. An unknown write-off blocks a
    // benefit, although the same gap lets the year's settings through.
    const struct {
        const char* Name;
        THolidayBenefit Benefit;
        Currency WriteOff;
        QString Message;
    } refused[] = {
        {"half time caps 1 700,00 at 850,00", Benefit(anna, july1, "850.01"), M("1700"),
         u"Świadczenie urlopowe nie może przekroczyć odpisu podstawowego według etatu pracownika (850,00 zł - art. 3 ust. 4 ustawy o ZFŚS)."_s},
        {"no write-off for the year", Benefit(anna, july1, "100"), Currency(),
         u"Uzupełnij odpis podstawowy na ZFŚS na 2026 r. (okno „Fundusz socjalny”) - świadczenie urlopowe nie może go przekroczyć (art. 3 ust. 4 "
         "ustawy o ZFŚS)."_s},
        {"a leave day without a contract", Benefit(jan, EncodeDate(2026, 2, 2), "100"), M("1700"),
         u"Pracownik nie ma umowy o pracę w dniu "_s + DateToText(EncodeDate(2026, 2, 2)) + u" (pierwszy dzień urlopu)."_s},
        {"a leave of another year", Benefit(anna, EncodeDate(2025, 12, 29), "100"), M("1700"),
         u"Pracownik nie ma umowy o pracę w dniu "_s + DateToText(EncodeDate(2025, 12, 29)) + u" (pierwszy dzień urlopu)."_s},
        {"no leave day", Benefit(anna, 0, "100"), M("1700"), u"Podaj pierwszy dzień urlopu wypoczynkowego w 2026 r. (art. 3 ust. 5 ustawy o ZFŚS)."_s},
        {"no person", Benefit(0, july1, "100"), M("1700"), u"Pracownik nie należy do firmy."_s},
    };
    for (const auto& c : refused) {
        WriteOff = c.WriteOff;
        // SaveBenefit fills in the object it is given, so it needs a copy it can change; the rows
        // of the table are const.
        THolidayBenefit b = c.Benefit;
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(b, u"anna"_s); }), c.Message) << c.Name;
    }
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM swiadczenie_urlopowe"_s), u"0"_s);

    WriteOff = M("1700");
    // Sits exactly on the cap of 850,00, which must still be accepted. The 0.4 adds a time of day,
    // and the save has to cut it off.
    THolidayBenefit b = Benefit(anna, july1 + 0.4, "850");
    // The save also recalculates the person's payroll and writes the result back into b: name,
    // list number, paid amount. No list was chosen, so pay month 6 leads to the June list.
    Holiday.SaveBenefit(b, u" anna "_s);
    EXPECT_DOUBLE_EQ(b.LeaveFrom, july1);
    EXPECT_EQ(b.PersonName, u"Nowak Anna"_s);
    EXPECT_EQ(b.CreatedBy, u"anna"_s);
    // Work time has already limited the amount when it was saved; the list must not reduce it to a
    // half once more.
    EXPECT_EQ(HolidayComponents(june), u"Świadczenie urlopowe za 2026 r. 850.00 pit"_s) << "paid out and taxed in full";
    EXPECT_EQ(b.PayrollNumber, u"LP/6/2026"_s);
    EXPECT_EQ(b.PaidAmount, M("850"));
    EXPECT_EQ(b.PayoutText(), u"na liście LP/6/2026 (robocza); wypłata "_s + DateToText(EncodeDate(2026, 7, 3)) + u" - po rozpoczęciu urlopu "_s +
                                  DateToText(july1) + u" (art. 3 ust. 5a)"_s);
    EXPECT_EQ(HolidayBenefitsTotal(Holiday.GetBenefits(Company, 2026)), M("850"));

    // Another leave and another pay month, 8, and still refused: the limit is one benefit a person
    // and year, not one a month.
    THolidayBenefit second = Benefit(anna, EncodeDate(2026, 8, 3), "100", 8);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(second, u"anna"_s); }),
              u"Świadczenie urlopowe za 2026 r. dla pracownika Nowak Anna jest już zapisane - wypłaca się je raz w roku (art. 3 ust. 5 ustawy o ZFŚS)."_s);

    // On an approved list the benefit is frozen.
    Exec(u"UPDATE lista_plac SET stan = 2 WHERE numer = 'LP/6/2026'"_s);
    const QString locked = u"Świadczenie urlopowe jest na zatwierdzonej liście płac LP/6/2026 - najpierw cofnij zatwierdzenie listy."_s;
    // A copy, so that b goes on matching the stored row. The new amount of 800,00 is below the
    // cap, which leaves the approved list as the reason for the refusal.
    THolidayBenefit edited = b;
    edited.Amount = M("800");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(edited, u"anna"_s); }), locked);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.DeleteBenefit(b.Id); }), locked);
    // Back in state 1 the list counts as a draft again and the delete is allowed.
    Exec(u"UPDATE lista_plac SET stan = 1 WHERE numer = 'LP/6/2026'"_s);
    Holiday.DeleteBenefit(b.Id);
    Holiday.DeleteBenefit(b.Id); // already gone: nothing happens
    EXPECT_EQ(HolidayComponents(june), QString()) << "the person is recalculated after the delete";
}

TEST_F(HolidayBenefitTest, ABenefitBoundToAListIsPaidThereOnlyAndNotOnTheMonthsFirstItem)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 contract = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    // Both lists are for June and hold the same contract, so the month alone could not tell which
    // item should pay the benefit.
    const qint32 first = ItemOn(AddPayroll(u"LP/6/2026"_s, 2026, 6, u"2026-06-30"_s), contract);
    const qint32 secondList = AddPayroll(u"LP/6a/2026"_s, 2026, 6, u"2026-06-30"_s);
    const qint32 second = ItemOn(secondList, contract);
    // The final 2 creates this list already approved, the same state the UPDATE in the test above
    // sets.
    const qint32 approved = AddPayroll(u"LP/5/2026"_s, 2026, 5, u"2026-05-29"_s, 2);

    THolidayBenefit onApproved = Benefit(anna, EncodeDate(2026, 6, 1), "500", 5, approved);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(onApproved, u"anna"_s); }),
              u"Lista płac LP/5/2026 jest zatwierdzona - świadczenie urlopowe można wypłacić na liście roboczej."_s);
    // Month 3 is passed on purpose although the chosen list is for June. The list wins, and the
    // save corrects PayMonth to 6.
    THolidayBenefit bound = Benefit(anna, EncodeDate(2026, 6, 1), "500", 3, secondList);
    Holiday.SaveBenefit(bound, u"anna"_s);
    EXPECT_EQ(bound.PayMonth, 6) << "the month of the list chosen";
    EXPECT_EQ(HolidayComponents(first), QString());
    EXPECT_EQ(HolidayComponents(second), u"Świadczenie urlopowe za 2026 r. 500.00 pit"_s);
}

TEST_F(HolidayBenefitTest, TheTablesRefuseWhatTheirConstraintsForbid)
{
    EXPECT_EQ(Scalar(u"SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 25"_s), u"Pelvan i płace: świadczenie urlopowe pracodawcy bez ZFŚS"_s);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const QString settings = u"INSERT INTO swiadczenie_urlopowe_ustawienia (id_firma, rok) VALUES (%1, 2026)"_s.arg(Company);
    // The month and the year stay open as placeholders. The statements go straight to the
    // database, past the checks of the repository, so a refusal here comes from the tables.
    const QString benefit = u"INSERT INTO swiadczenie_urlopowe (id_firma, id_umowa_wykonawca, rok, urlop_od, rok_wyplaty, miesiac_wyplaty) "
                            "VALUES (%1, %2, %3, '2026-07-01', 2026, %4)"_s;
    // The order matters. Month 13 is tried before a benefit exists, so it cannot fail as a
    // duplicate. The valid row follows, and the next one repeats its person and year with another
    // month. The last uses an id 100 above that of the one person added, so it belongs to nobody.
    const struct {
        const char* Name;
        QString Sql;
        bool Refused;
    } rows[] = {
        {"settings", settings, false},
        {"the same year's settings again", settings, true},
        {"pay month 13", benefit.arg(Company).arg(anna).arg(2026).arg(13), true},
        {"a benefit", benefit.arg(Company).arg(anna).arg(2026).arg(12), false},
        {"a second benefit of the person and year", benefit.arg(Company).arg(anna).arg(2026).arg(7), true},
        {"a person of no register", benefit.arg(Company).arg(anna + 100).arg(2027).arg(7), true},
    };
    for (const auto& r : rows) {
        // Reset for each row, since a refused statement must not colour the result of the next
        // one.
        bool refused = false;
        try {
            Exec(r.Sql);
        } catch (const Exception&) {
            refused = true;
        }
        EXPECT_EQ(refused, r.Refused) << r.Name;
    }
}

TEST_F(HolidayBenefitTest, WritesAskThePayrollsRights)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    // Saved before the sign-in below, while writing is still allowed; the edit and the delete need
    // a stored benefit to work on.
    THolidayBenefit stored = Benefit(anna, EncodeDate(2026, 7, 1), "500");
    Holiday.SaveBenefit(stored, u"anna"_s);
    // Moved to 2027, because a second benefit for 2026 would already be refused as a duplicate and
    // the missing right would not be what is tested.
    THolidayBenefit fresh = Benefit(anna, EncodeDate(2026, 7, 1), "500");
    fresh.Year = 2027;
    fresh.LeaveFrom = EncodeDate(2027, 7, 1);
    // The copy keeps the id of the stored benefit, so saving it asks for the right to edit, while
    // fresh has no id and asks for the right to add.
    THolidayBenefit edited = stored;
    edited.Amount = M("400");
    THolidayBenefitSettings settings = Holiday.GetSettings(Company, 2026);
    settings.Pays = true;
    settings.FullTimeAmount = M("1000");
    // A fingerprint of both tables: an added or removed row changes a count, a new amount changes
    // the sum, and a rewritten row with a raised version changes the last figure.
    const auto rows = [&] {
        return Scalar(u"SELECT COUNT(*) || '/' || SUM(kwota) || '/' || SUM(wersja) FROM swiadczenie_urlopowe"_s) +
               Scalar(u"SELECT ' ' || COUNT(*) FROM swiadczenie_urlopowe_ustawienia"_s);
    };
    const QString before = rows();
    // From here on the user holds the viewing right alone, so the four writes below must each name
    // the right they lack and leave the tables as they were.
    SignInWith({u"PAYROLLS:podglad"_s});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(fresh, u"anna"_s); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveBenefit(edited, u"anna"_s); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.DeleteBenefit(stored.Id); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.SaveSettings(settings, u"anna"_s); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(rows(), before);
}

} // namespace holidaybenefit

namespace holidaybenefit {

namespace {

// Monday to Friday, but for the days given as free.
std::function<bool(TDateTime)> WeekdaysBut(QList<TDateTime> AFree = {})
{
    // The list is captured by value, so the function stays valid after the argument is gone.
    // DateOf cuts the time of day before the comparison, and dayOfWeek counts from Monday as 1, so
    // 6 and 7 are the weekend.
    return [AFree](TDateTime ADay) { return ToQDate(ADay).dayOfWeek() <= 5 && !AFree.contains(DateOf(ADay)); };
}

// Both ends belong to the range; an end before the start gives an empty list.
QList<TDateTime> Days(TDateTime AFrom, TDateTime ATo)
{
    QList<TDateTime> list;
    for (TDateTime d = AFrom; d <= ATo; d += 1)
        list << d;
    return list;
}

// The leave days of a leave from AFrom to ATo taken on working days only.
QList<TDateTime> Weekdays(TDateTime AFrom, TDateTime ATo)
{
    // Knows weekends but not the free days given to WeekdaysBut. A case with a free Wednesday
    // therefore joins two ranges around it.
    QList<TDateTime> list;
    for (const TDateTime d : Days(AFrom, ATo))
        if (ToQDate(d).dayOfWeek() <= 5)
            list << d;
    return list;
}

// "from-to leave days/rest days" of each period, as day numbers of September 2025 (31 August is 0).
QString Periods(const TRestPeriods& APeriods)
{
    // With 31 August as 0, the numbers 1 to 30 are the days of September and Saturday 30 August is
    // -1. A rest from -1 to 14 is thus 14 + 1 + 1 = 16 days long.
    const TDateTime base = EncodeDate(2025, 8, 31);
    QStringList parts;
    for (const TRestPeriod& p : APeriods)
        parts << u"%1..%2 %3/%4"_s.arg(int(p.DateFrom - base)).arg(int(p.DateTo - base)).arg(p.LeaveDays).arg(p.Days());
    return parts.join(u", "_s);
}

} // namespace

TEST(HolidayRestPeriods, LeaveDaysAreBridgedAndWidenedByFreeDays)
{
    const auto sep = [](int ADay) { return EncodeDate(2025, 9, ADay); };
    // Free days between leave days join them into one rest, and free days at either end widen it.
    // Working Monday 8 splits the third case: the second rest starts on the 9th with nothing free
    // before it, and ends on Sunday 14. In the last case the days from 1 to 14 are free, yet the
    // rest reaches back 7 days from the 15th, to the 8th. That makes 14 days and entitles with
    // just 5 leave days, whereas 9 days do not.
    const struct {
        const char* Name;
        QList<TDateTime> Leave;
        std::function<bool(TDateTime)> Working;
        QString Expected;
        bool Entitled;
    } cases[] = {
        {"Monday 1 to Friday 12: one rest over the middle weekend, 16 days", Weekdays(sep(1), sep(12)), WeekdaysBut(), u"-1..14 10/16"_s, true},
        {"one week: 9 days with both weekends", Weekdays(sep(1), sep(5)), WeekdaysBut(), u"-1..7 5/9"_s, false},
        {"a worked Monday between two weeks of leave", Weekdays(sep(1), sep(5)) + Weekdays(sep(9), sep(12)), WeekdaysBut(), u"-1..7 5/9, 9..14 4/6"_s, false},
        {"a free Wednesday inside the leave bridges it", Weekdays(sep(1), sep(9)) + Weekdays(sep(11), sep(12)), WeekdaysBut({sep(10)}), u"-1..14 9/16"_s, true},
        {"the same days twice count once", Weekdays(sep(1), sep(5)) + Weekdays(sep(3), sep(5)), WeekdaysBut(), u"-1..7 5/9"_s, false},
        {"more than 7 free days before widen by 7 only", Weekdays(sep(15), sep(19)), WeekdaysBut(Weekdays(sep(1), sep(12))), u"8..21 5/14"_s, true},
    };
    for (const auto& c : cases) {
        const TRestPeriods periods = BuildRestPeriods(c.Leave, c.Working);
        EXPECT_EQ(Periods(periods), c.Expected) << c.Name;
        TRestPeriod rest;
        EXPECT_EQ(FirstEntitlingRest(periods, 2025, rest), c.Entitled) << c.Name;
    }

    // A rest from 28 December to 10 January counts for the year of its first leave day only.
    const TRestPeriods turn = BuildRestPeriods(Days(EncodeDate(2025, 12, 28), EncodeDate(2026, 1, 10)), WeekdaysBut());
    // One object serves both calls on purpose. The first call fills it, the second finds nothing
    // for 2026 and must clear it, or the rest of 2025 would still be there to be read.
    TRestPeriod rest;
    EXPECT_TRUE(FirstEntitlingRest(turn, 2025, rest));
    // This is the first leave day and not the start of the widened rest: 28 December is a Sunday,
    // so the free Saturday before it belongs to the rest but not to the leave.
    EXPECT_DOUBLE_EQ(rest.LeaveFrom, EncodeDate(2025, 12, 28));
    EXPECT_FALSE(FirstEntitlingRest(turn, 2026, rest));
    EXPECT_EQ(rest.Days(), 0);
}

TEST_F(HolidayBenefitTest, CandidatesGetTheAmountByWorkTimeAndArePaidOnce)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    // Work time 3/4 and no end date. The fraction limits both the proposed amount and the cap.
    AddContract(anna, {u"UP/1/2025"_s, u"2025-01-01"_s, {}, 1, u"5000"_s, 3, 4});
    AddContract(jan, {u"UP/2/2025"_s, u"2025-01-01"_s});
    // Absences are inserted directly, with both dates at midnight. The last arg() call takes two
    // texts at once, so neither is searched for placeholders of the other.
    const auto leave = [&](qint32 APerson, const char* AFrom, const char* ATo) {
        Exec(u"INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, inne_tytuly, "
             "zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (%1, %2, %3, '%4 00:00:00.000', '%5 00:00:00.000', 0, 0, 0, 0, 0, 0)"_s
                 .arg(Company)
                 .arg(APerson)
                 .arg(AbsenceKindToDb(TAbsenceKind::akLeave))
                 .arg(QString::fromLatin1(AFrom), QString::fromLatin1(ATo)));
    };
    // Monday 1 to Friday 12 September becomes a rest of 16 days with its weekends, while the
    // single week of the other person gives 9 and entitles to nothing.
    leave(anna, "2025-09-01", "2025-09-12");
    leave(jan, "2025-09-01", "2025-09-05");

    // Pays stays off at first. PayOut must then refuse, but Candidates still proposes amounts in
    // the loop below, so an employer can see them before deciding.
    THolidayBenefitSettings s = Holiday.GetSettings(Company, 2025);
    s.FullTimeAmount = M("1600");
    Holiday.SaveSettings(s, u"anna"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.PayOut(Company, 2025, {anna, jan}, 2025, 9, 0, u"anna"_s); }),
              u"Firma nie wypłaca świadczenia urlopowego w 2025 r. - zaznacz to w ustawieniach roku i podaj kwotę na pełny etat."_s);

    // 3/4 of 1 600,00 = 1 200,00 under 3/4 of 1 700,00; with a write-off of 1 500,00 its 3/4, 1 125,00, is less.
    const struct {
        Currency WriteOff;
        const char* Amount;
    } proposals[] = {{M("1700"), "1200"}, {M("1500"), "1125"}};
    // Changing WriteOff is enough to move the proposal, with no settings saved in between, since
    // the cap is asked for again at each call.
    for (const auto& p : proposals) {
        WriteOff = p.WriteOff;
        const THolidayCandidates c = Holiday.Candidates(Company, 2025);
        // ASSERT and not EXPECT, because the lines below index c[0] and must not run on an empty
        // list.
        ASSERT_EQ(c.size(), 1) << "a week's leave entitles nobody";
        EXPECT_EQ(c[0].PersonId, anna);
        EXPECT_EQ(c[0].PersonName, u"Nowak Anna"_s);
        EXPECT_EQ(c[0].Rest.Days(), 16);
        // Packs the fraction into one number: 3 * 10 + 4 = 34 stands for 3/4.
        EXPECT_EQ(c[0].WorkTimeNumerator * 10 + c[0].WorkTimeDenominator, 34);
        EXPECT_EQ(c[0].Amount, M(p.Amount));
        // An id of 0 marks a candidate who has no benefit for the year yet.
        EXPECT_EQ(c[0].BenefitId, 0);
    }

    s.Pays = true;
    WriteOff = M("1700");
    Holiday.SaveSettings(s, u"anna"_s);
    // Two people are asked for and one benefit is made: a person without an entitling rest is
    // passed over, not reported as an error.
    EXPECT_EQ(Holiday.PayOut(Company, 2025, {anna, jan}, 2025, 9, 0, u"anna"_s), 1);
    const THolidayBenefits paid = Holiday.GetBenefits(Company, 2025);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, M("1200"));
    // The benefit takes the first leave day, Monday 1 September, although the rest itself begins
    // on Saturday 30 August.
    EXPECT_DOUBLE_EQ(paid[0].LeaveFrom, EncodeDate(2025, 9, 1));
    // A paid person stays among the candidates and now carries the id of the benefit. A second
    // payout skips such a person and returns 0 where SaveBenefit would throw.
    EXPECT_EQ(Holiday.Candidates(Company, 2025).first().BenefitId, paid[0].Id);
    EXPECT_EQ(Holiday.PayOut(Company, 2025, {anna}, 2025, 9, 0, u"anna"_s), 0) << "a benefit of the year is paid once";

    SignInWith({u"PAYROLLS:podglad"_s});
    // The right is asked for even though this person is already paid and nothing would be written.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Holiday.PayOut(Company, 2025, {anna}, 2025, 9, 0, u"anna"_s); }), NoPermissionMessage(upAdd));
}

} // namespace holidaybenefit
