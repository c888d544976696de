// The wage history of months before the program: the month's rules in order, the checks against what the
// program settles itself, the readers' order, the person-usage check and the rights of its writes.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/storage/uWageHistory.h"

#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <functional>

namespace {

// Checks the wage history against a real store. Plain month tests run normalisation and validation
// on values built in memory, without saving them. The fixture tests put contracts and approved
// lists straight into the tables, then ask the repository, or an import batch over the same store,
// whether a month may be entered, and save or delete it. Messages are compared word for word, so a
// changed text fails here too. Rights come from the user signed in at that moment, so in the tests
// of rights the order of sign-ins and writes matters.
Currency Wh(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class WageHistoryTest : public TPayrollStoreTest {
protected:
    // Built on the fixture's repository while the test object is constructed, so the store has to
    // be ready before any test body runs.
    TWageHistoryRepository History{&Repo};
    // Google Test makes a fresh fixture object for each test, so each one starts with this person
    // newly added and no history of her own.
    qint32 Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));

    // A month that passes validation as it stands; a test then spoils or extends one thing.
    // APerson 0 stands for the fixture's Person.
    TWageHistoryMonth Month(int AYear, int AMonth, qint32 APerson = 0)
    {
        TWageHistoryMonth m = NewWageHistoryMonth(Company, APerson ? APerson : Person, AYear, AMonth);
        // Without an amount the month would be refused for having no pay, before the rule a test
        // is after could show.
        m.FixedAmount = Wh("5000");
        return m;
    }
    // Inserts the contract by SQL, past the repository's own checks, and returns its id as the
    // highest in the table, which holds because nothing else inserts in between. The start date
    // serves as the signing date too.
    qint32 AddContract(const char* AStart, const char* AEnd, const char* ASettledFrom)
    {
        // An empty text becomes SQL NULL, so a contract can be open-ended or carry no settled-from
        // date; any other text is quoted as a date.
        const auto date = [](const char* A) { return *A ? QStringLiteral("'%1'").arg(QString::fromLatin1(A)) : QStringLiteral("NULL"); };
        // The number counts the rows so far plus one, which gives UP/1/2025 and then UP/2/2025.
        // The last arg call fills %4, %5 and %6 together, and %4 stands in both date columns.
        Exec(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                            "data_zakonczenia, stanowisko, sposob_wynagrodzenia, rozliczana_od) VALUES (%1, %2, 'UP/%3/2025', 1, '%4', '%4', %5, "
                            "'Księgowa', 1, %6)")
                 .arg(Company)
                 .arg(Person)
                 .arg(Scalar(QStringLiteral("SELECT COUNT(*) + 1 FROM umowa_o_prace")))
                 .arg(QString::fromLatin1(AStart), date(AEnd), date(ASettledFrom)));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt();
    }
    // An approved list of March 2025 with the person's item on the contract.
    void ApprovedMarchList(qint32 AContract)
    {
        Exec(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan) VALUES (%1, 'LP/3/2025', 2025, 3, '2025-03-31', 2)")
                 .arg(Company));
        // The item goes to the newest list, so the list has to be inserted first.
        Exec(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) VALUES (%1, %2, %3)")
                 .arg(Scalar(QStringLiteral("SELECT MAX(id) FROM lista_plac")))
                 .arg(AContract)
                 .arg(Person));
    }
};

TEST(WageHistoryMonthTest, ValidationGivesTheFirstBrokenRule)
{
    // Each case changes a valid January 2025; an empty Message means the month must still pass.
    // The cases sit on the edges of the rules, such as 744 against 744.01 hours, so that a shifted
    // limit shows.
    const struct {
        const char* What;
        std::function<void(TWageHistoryMonth&)> Change;
        const char* Message;
    } cases[] = {
        {"valid", [](TWageHistoryMonth&) {}, ""},
        {"no person", [](TWageHistoryMonth& m) { m.PersonId = 0; }, "Wybierz pracownika."},
        {"month 13", [](TWageHistoryMonth& m) { m.Month = 13; }, "Podaj miesiąc i rok (2000-2099)."},
        {"negative base", [](TWageHistoryMonth& m) { m.SocialBase = Wh("-1"); }, "Kwoty historii wynagrodzeń nie mogą być ujemne."},
        {"nothing paid", [](TWageHistoryMonth& m) { m.FixedAmount = Currency(); m.SocialBase = Wh("100"); },
         "Podaj wynagrodzenie miesiąca (składniki stałe, zmienne albo premię)."},
        {"only a fixed deduction", [](TWageHistoryMonth& m) { m.FixedAmount = Currency(); m.FixedDeduction = Wh("10"); }, ""},
        {"32 days", [](TWageHistoryMonth& m) { m.RequiredDays = 32; }, "Dni pracy w miesiącu: 0-31."},
        {"more days than required", [](TWageHistoryMonth& m) { m.JustifiedDays = 1; },
         "Dni przepracowane i dni nieobecności usprawiedliwionych razem - nie więcej niż dni pracy w miesiącu."},
        {"work time 3/2", [](TWageHistoryMonth& m) { m.WorkTimeNumerator = 3; m.WorkTimeDenominator = 2; },
         "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik."},
        {"744 hours", [](TWageHistoryMonth& m) { m.WorkHours = Wh("744"); }, ""},
        {"744.01 hours", [](TWageHistoryMonth& m) { m.WorkHours = Wh("744.01"); }, "Godziny przepracowane w miesiącu: 0-744."},
        {"bonus without its period",
         [](TWageHistoryMonth& m) {
             // The period and amount are given but both dates are left unset, which is enough for
             // a refusal.
             m.BonusPeriod = TBonusPeriod::bnpQuarterly;
             m.BonusAmount = Wh("900");
         },
         "Premia kwartalna / roczna: podaj okres, za który przysługuje (od - do)."},
        {"quarterly November to January",
         [](TWageHistoryMonth& m) {
             m.BonusPeriod = TBonusPeriod::bnpQuarterly;
             m.BonusAmount = Wh("900");
             // November, December and January are three months, the most a quarterly bonus may
             // cover; crossing the year end does no harm.
             m.BonusFrom = EncodeDate(2024, 11, 1);
             m.BonusTo = EncodeDate(2025, 1, 31);
         },
         ""},
        {"quarterly November to February",
         [](TWageHistoryMonth& m) {
             m.BonusPeriod = TBonusPeriod::bnpQuarterly;
             m.BonusAmount = Wh("900");
             m.BonusFrom = EncodeDate(2024, 11, 1);
             // One month longer than the case above: November to February is four months, so the
             // limit of three refuses it.
             m.BonusTo = EncodeDate(2025, 2, 28);
         },
         "Premia kwartalna - za okres najwyżej 3 miesięcy."},
        {"annual December to January",
         [](TWageHistoryMonth& m) {
             m.BonusPeriod = TBonusPeriod::bnpAnnual;
             m.BonusAmount = Wh("900");
             // Two months would be short enough, but the span touches 2024 and 2025, and an annual
             // bonus has to stay within one calendar year.
             m.BonusFrom = EncodeDate(2024, 12, 1);
             m.BonusTo = EncodeDate(2025, 1, 31);
         },
         "Premia roczna - za okres w jednym roku kalendarzowym."},
        {"a monthly bonus is cleared, not checked",
         [](TWageHistoryMonth& m) {
             // Same amount and missing dates as the first quarterly case, yet valid, because
             // normalisation drops a monthly bonus before validation sees it.
             m.BonusPeriod = TBonusPeriod::bnpMonthly;
             m.BonusAmount = Wh("900");
         },
         ""},
        {"501 characters of notes", [](TWageHistoryMonth& m) { m.Notes = QString(501, u'x'); }, "Uwagi: najwyżej 500 znaków."},
    };
    for (const auto& c : cases) {
        TWageHistoryMonth m = NewWageHistoryMonth(1, 2, 2025, 1);
        m.FixedAmount = Wh("5000");
        c.Change(m);
        // Validation is given the normalised month, in that order; the monthly bonus case passes
        // on account of it.
        EXPECT_EQ(ValidateWageHistoryMonth(NormalizeWageHistoryMonth(m)), QString::fromUtf8(c.Message)) << c.What;
    }
    const TWageHistoryMonth january = NewWageHistoryMonth(1, 2, 2025, 1);
    // January 2025 has 23 weekdays, and the holidays on Wednesday the 1st and Monday the 6th leave
    // 21. A new month starts with all 21 worked, which is why a single justified day of absence in
    // the table above already exceeds the required days.
    EXPECT_EQ(january.RequiredDays, 21) << "working days of January 2025";
    EXPECT_EQ(january.WorkedDays, 21);
    EXPECT_TRUE(january.FullMonth);
}

TEST(WageHistoryMonthTest, NormalisedAndSicknessBaseView)
{
    TWageHistoryMonth m = NewWageHistoryMonth(1, 2, 2025, 3);
    // Half a grosz, to show the rounding: 4000.005 becomes 4000.01.
    m.FixedAmount = Wh("4000.005");
    // A zero numerator makes the work time incomplete, so normalisation has to clear the
    // denominator as well.
    m.WorkTimeNumerator = 0;
    m.BonusPeriod = TBonusPeriod::bnpAnnual;
    m.BonusAmount = Wh("1200");
    // The hour is there to be cut off: the normalised start is compared with midnight of the same
    // day.
    m.BonusFrom = EncodeDateTime(2024, 1, 1, 10, 0, 0, 0);
    m.BonusTo = EncodeDate(2024, 12, 31);
    const TWageHistoryMonth n = NormalizeWageHistoryMonth(m);
    EXPECT_EQ(n.FixedAmount, Wh("4000.01"));
    EXPECT_EQ(n.WorkTimeDenominator, 0) << "a half-given work time is none";
    EXPECT_EQ(n.BonusFrom, EncodeDate(2024, 1, 1));
    // The view for the sickness base turns the month's single bonus into a list of one, with a
    // fixed name, and carries the rounded fixed amount over.
    const TSicknessBaseMonth s = n.SicknessBaseMonth();
    ASSERT_EQ(s.Bonuses.size(), 1);
    EXPECT_EQ(s.Bonuses[0].Name, QStringLiteral("premia z historii wynagrodzeń"));
    EXPECT_EQ(s.Bonuses[0].Amount, Wh("1200"));
    EXPECT_EQ(s.FixedAmount, Wh("4000.01"));
    EXPECT_EQ(WageHistorySourceText(TWageHistorySource::whsRca), QStringLiteral("raport RCA"));
}

TEST_F(WageHistoryTest, MonthsTheProgramSettlesAreRefused)
{
    TWageHistoryMonth january = Month(2025, 1);
    // Saving writes back into the passed month: the new Id, the trimmed user and the person's name
    // are all read from it below.
    History.SaveMonth(january, QStringLiteral("  kadrowa  "));
    EXPECT_GT(january.Id, 0);
    EXPECT_EQ(january.ModifiedBy, QStringLiteral("kadrowa"));
    EXPECT_EQ(january.PersonName, QStringLiteral("Nowak Anna"));
    // A second record for January with Id 0, so it counts as a new entry and clashes with the
    // stored one.
    TWageHistoryMonth again = Month(2025, 1);
    EXPECT_EQ(MessageOf([&] { History.SaveMonth(again, QString()); }),
              QStringLiteral("%1 jest już w historii wynagrodzeń pracownika - popraw ten wpis.").arg(MonthYearText(2025, 1)));
    History.SaveMonth(january, QString()) ; // the same month saved again is its own

    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    // The month names the other company while the person belongs to the fixture's, so the pair
    // does not match.
    TWageHistoryMonth foreign = NewWageHistoryMonth(other, Person, 2025, 2);
    foreign.FixedAmount = Wh("1");
    EXPECT_EQ(History.MonthError(foreign), QStringLiteral("Wybierz pracownika firmy."));

    // An approved list of March: refused whatever the contracts say.
    const qint32 contract = AddContract("2020-01-01", "", "");
    // The contract carries no settled-from date, so the refusal of March can come from the
    // approved list alone, and April stays open.
    ApprovedMarchList(contract);
    EXPECT_TRUE(History.MonthError(Month(2025, 3)).startsWith(QStringLiteral("Za %1 jest zatwierdzona lista płac w programie").arg(MonthYearText(2025, 3))));
    EXPECT_TRUE(History.MonthError(Month(2025, 4)).isEmpty()) << "a draft or no list does not refuse";

    // "W programie od" the 15th: that month is still before the program, the next is not.
    AddContract("2024-06-01", "", "2025-06-15");
    // June is accepted although the contract is settled from its 15th; a month is refused from the
    // first one that starts after that date, here July.
    EXPECT_TRUE(History.MonthError(Month(2025, 6)).isEmpty());
    EXPECT_EQ(History.MonthError(Month(2025, 7)),
              QStringLiteral("Miesiąc %1 jest rozliczany w programie (umowa o pracę - „W programie od”) - historia wynagrodzeń obejmuje miesiące "
                             "sprzed przejścia do programu.")
                  .arg(MonthYearText(2025, 7)));

    // The copy keeps its Id past the delete. Saving it must fail as a missing row, not quietly
    // insert the month again.
    TWageHistoryMonth gone = january;
    History.DeleteMonth(january.Id);
    EXPECT_EQ(MessageOf([&] { History.SaveMonth(gone, QString()); }),
              QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty."));
    EXPECT_EQ(MessageOf([&] { History.DeleteMonth(january.Id); }), QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty."));
}

TEST_F(WageHistoryTest, ReadersOrderMonthsAndThePersonStaysWhileItHasThem)
{
    // Saved out of date order on purpose, so that neither reader can pass by returning rows as
    // they were inserted.
    for (const auto& [year, month] : {std::pair{2024, 11}, std::pair{2025, 2}, std::pair{2024, 12}}) {
        TWageHistoryMonth m = Month(year, month);
        History.SaveMonth(m, QStringLiteral("kadrowa"));
    }
    QStringList newest, oldest;
    // Person 0 asks for the whole company. This reader gives the newest month first, while Load
    // gives the oldest first.
    for (const TWageHistoryMonth& m : History.GetMonths(Company, 0))
        newest << QString::number(m.MonthKey());
    for (const TWageHistoryMonth& m : TWageHistoryRepository::Load(&Db.Connection(), Person))
        oldest << QString::number(m.MonthKey());
    EXPECT_EQ(newest.join(u' '), QStringLiteral("202502 202412 202411"));
    EXPECT_EQ(oldest.join(u' '), QStringLiteral("202411 202412 202502"));
    EXPECT_TRUE(TWageHistoryRepository::Load(&Db.Connection(), 0).isEmpty());

    // The usage text names what still holds the person, and the refusal to delete her has to
    // contain the same words.
    EXPECT_EQ(TWageHistoryRepository::PersonUsage(Db.Connection(), Person), QStringLiteral("historia wynagrodzeń"));
    EXPECT_TRUE(MessageOf([&] { Repo.Persons().DeletePerson(Person); }).contains(QStringLiteral("historia wynagrodzeń")));
    const qint32 none = AddPerson(QStringLiteral("Bez"), QStringLiteral("Historii"));
    EXPECT_TRUE(TWageHistoryRepository::PersonUsage(Db.Connection(), none).isEmpty());

    Exec(QStringLiteral("DROP TABLE historia_wynagrodzen"));
    // The connection's cached knowledge of its tables has to go after the DROP, or the readers
    // could still take the table as present.
    TDbTableCache::Forget(Db.Connection());
    EXPECT_TRUE(TWageHistoryRepository::Load(&Db.Connection(), Person).isEmpty()) << "no table yet: nothing, no error";
    EXPECT_TRUE(TWageHistoryRepository::PersonUsage(Db.Connection(), Person).isEmpty());
}

TEST_F(WageHistoryTest, AnImportsBatchChecksAndSavesAsOneMonthIsCheckedAndSaved)
{
    TWageHistoryMonth january = Month(2025, 1);
    History.SaveMonth(january, QStringLiteral("kadrowa"));
    const qint32 contract = AddContract("2020-01-01", "", "");
    ApprovedMarchList(contract);
    AddContract("2024-06-01", "", "2025-06-15");
    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    const qint32 stranger = AddPerson(QStringLiteral("Obca"), QStringLiteral("Ewa"), other);

    // The stored month, the approved list and both contracts are in place before the batch is
    // made, so it and the repository judge the same data.
    TWageHistoryMonthBatch batch(&Repo, Company);
    TWageHistoryMonth changed = january;
    changed.VariableAmount = Wh("300");
    TWageHistoryMonth gone = january;
    // One row is stored at this point, so an Id 100 higher belongs to no row and stands for a
    // month deleted in the meantime.
    gone.Id = january.Id + 100;
    TWageHistoryMonth foreign = NewWageHistoryMonth(other, stranger, 2025, 2);
    foreign.FixedAmount = Wh("1");
    TWageHistoryMonth otherPerson = Month(2025, 2, stranger);
    TWageHistoryMonth unpaid = Month(2025, 2);
    unpaid.FixedAmount = Currency();
    const struct {
        const char* What;
        TWageHistoryMonth Month;
    } cases[] = {
        {"a new month", Month(2025, 2)},     {"the stored month again", january}, {"a second row of January", Month(2025, 1)},
        {"an approved list", Month(2025, 3)}, {"before the program", Month(2025, 6)}, {"settled in the program", Month(2025, 7)},
        {"a changed stored month", changed},  {"a month deleted meanwhile", gone},
        {"a person of another company", otherPerson}, {"nothing paid", unpaid},
    };
    // The repository's answer is the expected value: the batch has to give the same message, or
    // the same silence, for each row.
    for (const auto& c : cases)
        EXPECT_EQ(batch.MonthError(c.Month), History.MonthError(c.Month)) << c.What;
    EXPECT_EQ(batch.MonthError(foreign), QStringLiteral("Wybierz pracownika firmy.")) << "the batch is its company's";
    // Equal answers could also be two empty ones, so three of the refusals are checked to be real.
    EXPECT_FALSE(batch.MonthError(Month(2025, 1)).isEmpty());
    EXPECT_FALSE(batch.MonthError(Month(2025, 3)).isEmpty());
    EXPECT_FALSE(batch.MonthError(Month(2025, 7)).isEmpty());

    // Saved months count for the months after them; the stored ones keep their rows.
    TWageHistoryMonth february = Month(2025, 2);
    // The batch was made before this save, and the next check of February has to see it as already
    // stored.
    batch.SaveMonth(february, QStringLiteral("import"));
    EXPECT_GT(february.Id, january.Id);
    EXPECT_EQ(february.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(batch.MonthError(Month(2025, 2)), QStringLiteral("%1 jest już w historii wynagrodzeń pracownika - popraw ten wpis.").arg(MonthYearText(2025, 2)));
    batch.SaveMonth(changed, QStringLiteral("import"));
    // The changed January is updated in its own row, not added as a second one.
    EXPECT_EQ(changed.Id, january.Id);
    TWageHistoryMonth approved = Month(2025, 3);
    EXPECT_THROW(batch.SaveMonth(approved, QStringLiteral("import")), EPayrollError);
    const TWageHistoryMonths months = History.GetMonths(Company, Person);
    // The newest month comes first, so index 0 is February and index 1 is January with its new
    // variable amount. The size is asserted before the indexing.
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[1].VariableAmount, Wh("300"));
    EXPECT_EQ(months[0].ModifiedBy, QStringLiteral("import"));
    EXPECT_EQ(batch.Months(Person).size(), 2);

    // The rights are the signed-in user's.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    // A new batch under a user with the view right alone: its save is refused, and the count below
    // shows that no row was added.
    TWageHistoryMonthBatch viewer(&Repo, Company);
    TWageHistoryMonth april = Month(2025, 4);
    EXPECT_THROW(viewer.SaveMonth(april, QString()), EPayrollError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen")), QStringLiteral("2"));
}

TEST_F(WageHistoryTest, WritesNeedTheEmploymentContractsRights)
{
    EXPECT_EQ(MessageOf([] { TWageHistoryRepository r(nullptr); }), QStringLiteral("Historia wynagrodzeń wymaga repozytorium kadr i płac."));
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    TWageHistoryMonth m = Month(2025, 1);
    EXPECT_THROW(History.SaveMonth(m, QString()), EPayrollError);
    // Refused even with an empty list to import, so the right is checked whether or not there is
    // anything to write.
    EXPECT_THROW(History.ImportRca(Company, {}, QString(), 0), EPayrollError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen")), QStringLiteral("0"));
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie")});
    History.SaveMonth(m, QString());
    // The save above gave m its Id, so saving it again is an edit, which the add right does not
    // cover.
    m.VariableAmount = Wh("100");
    EXPECT_THROW(History.SaveMonth(m, QString()), EPayrollError) << "a stored month needs the edit right";
    EXPECT_THROW(History.DeleteMonth(m.Id), EPayrollError);
    // The refused edit carried 100, so a stored zero shows that nothing of it reached the table.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT skladniki_zmienne FROM historia_wynagrodzen")).toDouble(), 0.0);
}

} // namespace
