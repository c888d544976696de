// Absences stored through the repository: the guards before a write, the days classified and priced (sick
// pay with its base, leave pay), the benefits payer, the parental-leave base, the leave limits and the
// equivalent for leave not taken.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/storage/uWageHistory.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

namespace {

// Takes the amount as text, so the expected values in the tests are written out in decimals and
// not as floating-point literals.
Currency AbsMoney(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

TDateTime AbsDay(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Each test starts with one person who has no contract yet. A test has to add a contract before it
// saves an absence, because days outside a contract are refused.
class PayrollAbsencesTest : public TPayrollRowsTest {
protected:
    PayrollAbsencesTest() { Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")); }

    // Saves through the repository and returns the absence as the save left it, with its id and
    // version. Person 0 means the fixture's own, and a zero base means none was typed. The user
    // name is padded on purpose, as the tests expect it back trimmed.
    TAbsence Saved(TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, qint32 APerson = 0, Currency ABase = {})
    {
        TAbsence a = NewAbsence(Company, APerson ? APerson : Person, AKind, AFrom, ATo);
        a.ManualBase = ABase;
        Repo.SaveAbsence(a, QStringLiteral(" anna "));
        return a;
    }

    // Gives the text of the refusal, for comparison with the exact message. An absence that is
    // accepted after all stays stored, so it would also show in later row counts.
    QString SaveError(TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, qint32 APerson = 0)
    {
        return MessageOf<EPayrollError>([&] { Saved(AKind, AFrom, ATo, APerson); });
    }

    // A list of the month with an item of the contract, stored before any calculation.
    qint32 ItemOn(int AYear, int AMonth, qint32 AContract, int AStatus = 1, const std::function<void(TPayrollItem&)>& AFill = {})
    {
        // The counter gives each list of a test its own number, so the first one for 2025 is
        // LP/1/2025, the name that the refusal messages quote. Status 1 is a draft and 2 an
        // approved list.
        const qint32 list = AddPayroll(QStringLiteral("LP/%1/%2").arg(++Lists).arg(AYear), AYear, AMonth,
                                       QStringLiteral("%1-%2-10").arg(AYear).arg(AMonth, 2, 10, QLatin1Char('0')), AStatus);
        // The list is not read back: the id and the company are all that is filled in for building
        // the item.
        TPayroll p;
        p.Id = list;
        p.CompanyId = Company;
        TPayrollItem item = NewPayrollItem(p, Contract(AContract));
        // Runs before the insert, so what the callback sets is stored together with the item.
        if (AFill)
            AFill(item);
        return Repo.InsertItem(item);
    }

    // Reads the item from the database again, so it sees what a recalculation wrote after the
    // insert. EXPECT is used because ASSERT needs a function returning void; a missing item fails
    // the test and then totals an empty one.
    Currency ComponentTotal(qint32 AItem, TPayComponentKind AKind)
    {
        TPayrollItem item;
        EXPECT_TRUE(Repo.FindItem(AItem, item));
        return TPayComponentArrayHelper::KindTotal(item.Components, AKind);
    }

    // The contract settled by the program from 2025, with December 2024 of the wage history before it.
    void SettledFrom2025WithDecemberHistory(qint32 AContract)
    {
        // Written directly to the contract row. Months before this day come from the wage history
        // instead of the program's own lists.
        Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-01-01 00:00:00.000' WHERE id = %1").arg(AContract));
        TWageHistoryRepository history(&Repo);
        TWageHistoryMonth december = NewWageHistoryMonth(Company, Person, 2024, 12);
        december.FixedAmount = AbsMoney("5000");
        december.SocialBase = AbsMoney("5000");
        // The variable 300 and the 160 hours are December's share in the leave pay average, which
        // the test of the three-month average works out.
        december.LeaveVariable = AbsMoney("300");
        december.WorkHours = AbsMoney("160");
        history.SaveMonth(december, QStringLiteral("anna"));
    }

    qint32 Person = 0;
    int Lists = 0;
};

// Follows one absence through insert, update and a stale save. The first save leaves version 0 and
// the second raises it to 1, so the copy read in between still carries 0 and is refused with the
// conflict error.
TEST_F(PayrollAbsencesTest, AStoredAbsenceReadsBackAsWrittenAndOnlyOverlappingOnesAreListed)
{
    AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    TAbsence a = NewAbsence(Company, Person, TAbsenceKind::akSickness, AbsDay(2025, 3, 10), AbsDay(2025, 3, 14));
    // Lower case and outer spaces are deliberate: the certificate is stored trimmed and in
    // capitals, the notes trimmed with their case kept.
    a.Certificate = QStringLiteral(" zs 123 ");
    a.Notes = QStringLiteral("  grypa ");
    Repo.SaveAbsence(a, QStringLiteral(" anna "));
    TAbsence stored;
    ASSERT_TRUE(Repo.FindAbsence(a.Id, stored));
    EXPECT_EQ(stored.Certificate, QStringLiteral("ZS 123"));
    EXPECT_EQ(stored.Notes, QStringLiteral("grypa"));
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(stored.Version, 0);
    EXPECT_EQ(stored.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(a.Id, stored.Id);

    a.Notes = QStringLiteral("grypa, L4");
    Repo.SaveAbsence(a, QStringLiteral("anna"));
    EXPECT_EQ(a.Version, 1);
    // Saving from the copy read before that save is refused.
    stored.Notes = QStringLiteral("stara kopia");
    EXPECT_NE(MessageOf<EPayrollConflictError>([&] { Repo.SaveAbsence(stored, QStringLiteral("ewa")); }), QString());

    // Both bounds are inclusive and 0 leaves a side open. The absence of 10 to 14 March is found
    // from the 14th, but neither from the 15th nor up to the 9th.
    EXPECT_EQ(Repo.GetAbsences(Company, Person, AbsDay(2025, 3, 14), 0).size(), 1);
    EXPECT_EQ(Repo.GetAbsences(Company, Person, AbsDay(2025, 3, 15), 0).size(), 0);
    EXPECT_EQ(Repo.GetAbsences(Company, 0, 0, AbsDay(2025, 3, 9)).size(), 0);
}

// Rows as another program may have left them (an amount as text, empty days and stamps) read with every field.
TEST_F(PayrollAbsencesTest, AnAbsenceRowReadsBackWithEveryField)
{
    const qint32 other = AddPerson(QStringLiteral("Żak"), QStringLiteral("Ewa"));
    // The rows go in by SQL, past the repository's save, so that the read alone is tested. Markers
    // that occur twice, such as the company's, are filled by one arg call, and the calls follow
    // the marker numbers.
    Exec(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, zaswiadczenie, podstawa, urlop_rodzaj, "
                        "szpital_od, szpital_do, inne_tytuly, zasilek_inne_tytuly, wyrownanie_wniosek, uwagi, utworzyl, data_utworzenia, zmienil, "
                        "data_modyfikacji, wersja, poprzedni_program) VALUES "
                        "(%1, %2, %3, '2025-02-03 00:00:00.000', '2025-06-22 00:00:00.000', 'ZS 9', '6123.45', %4, '2025-02-03 00:00:00.000', "
                        "'2025-02-07 00:00:00.000', %5, 812.5, '2025-07-01 00:00:00.000', 'urlop ½', 'anna', '2025-02-10 08:30:00.000', "
                        "'ewa', NULL, 3, 1), "
                        "(%1, %6, %7, '2025-01-13 00:00:00.000', '2025-01-13 00:00:00.000', NULL, 0, 0, NULL, NULL, 0, 0, NULL, NULL, NULL, "
                        "NULL, NULL, NULL, 0, 0)")
             .arg(Company)
             .arg(Person)
             .arg(AbsenceKindToDb(TAbsenceKind::akMaternity))
             .arg(MaternityLeaveToDb(TMaternityLeave::mlParental))
             .arg(MaternityOtherTitlesToDb(TMaternityOtherTitles::motOtherPayer))
             .arg(other)
             .arg(AbsenceKindToDb(TAbsenceKind::akUnpaidLeave)));
    const TAbsences company = Repo.GetAbsences(Company, 0, 0, 0);
    ASSERT_EQ(company.size(), 2);
    // The row inserted second starts on 13 January and is expected ahead of the one from 3
    // February, so the list does not follow the order of insertion.
    const TAbsence& b = company[0];
    EXPECT_EQ(b.PersonId, other);
    EXPECT_EQ(b.Kind, TAbsenceKind::akUnpaidLeave);
    EXPECT_EQ(b.DateFrom, AbsDay(2025, 1, 13));
    // Days and stamps that are NULL in the table read as 0, the value the model uses for no date.
    EXPECT_EQ(b.HospitalFrom, 0.0);
    EXPECT_EQ(b.CompensationRequest, 0.0);
    EXPECT_EQ(b.CreatedAt, 0.0);
    EXPECT_EQ(b.Certificate, QString());
    EXPECT_FALSE(b.PriorProgram);
    EXPECT_EQ(b.PersonName, QStringLiteral("Żak Ewa"));

    TAbsence a;
    ASSERT_TRUE(Repo.FindAbsence(company[1].Id, a));
    EXPECT_EQ(a.CompanyId, Company);
    EXPECT_EQ(a.Kind, TAbsenceKind::akMaternity);
    EXPECT_EQ(a.DateTo, AbsDay(2025, 6, 22));
    EXPECT_EQ(a.Certificate, QStringLiteral("ZS 9"));
    EXPECT_EQ(a.ManualBase, Currency::FromString(QStringLiteral("6123.45")));
    EXPECT_EQ(a.MaternityLeave, TMaternityLeave::mlParental);
    EXPECT_EQ(a.HospitalFrom, AbsDay(2025, 2, 3));
    EXPECT_EQ(a.HospitalTo, AbsDay(2025, 2, 7));
    EXPECT_EQ(a.OtherTitles, TMaternityOtherTitles::motOtherPayer);
    EXPECT_EQ(a.OtherBenefit, Currency::FromString(QStringLiteral("812.50")));
    EXPECT_EQ(a.CompensationRequest, AbsDay(2025, 7, 1));
    EXPECT_EQ(a.Notes, QStringLiteral("urlop ½"));
    EXPECT_EQ(a.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(a.CreatedAt, EncodeDateTime(2025, 2, 10, 8, 30, 0, 0));
    EXPECT_EQ(a.ModifiedBy, QStringLiteral("ewa"));
    EXPECT_EQ(a.ModifiedAt, 0.0);
    EXPECT_EQ(a.Version, 3);
    EXPECT_TRUE(a.PriorProgram);
    EXPECT_EQ(a.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(Repo.GetAbsences(Company, Person, 0, 0).size(), 1);
}

// The base is the pay less the employee's social contributions, or the typed base when there is
// one, and either is raised to the minimum wage worked out the same way. That floor is reduced by
// the work-time fraction.
TEST_F(PayrollAbsencesTest, SickDaysArePaidByTheEmployerAtEightyPercentOfTheBaseRaisedToTheMinimum)
{
    // Benefit per day = base × 80 ÷ 100 ÷ 30, to the grosz; social rate 9,76 + 1,5 + 2,45 = 13,71 %.
    const struct {
        const char* Salary;
        int Numerator, Denominator;
        const char* Typed;
        const char* Base;
        const char* Daily;
        bool Minimum;
    } cases[] = {
        {"5000", 1, 1, "0", "4314.50", "115.05", false},    // 5 000,00 − 685,50; 4 314,50 × 0,8 ÷ 30 = 115,0533
        {"2000", 1, 2, "0", "2013.15", "53.68", true},      // (4 666,00 − 639,71) × 1/2 = 2 013,145; × 0,8 ÷ 30 = 53,684
        {"5000", 1, 1, "3000", "4026.29", "107.37", true},  // typed 3 000,00 < 4 026,29; × 0,8 ÷ 30 = 107,3677
        {"5000", 1, 1, "6000", "6000", "160", false},       // 6 000,00 × 0,8 ÷ 30 = 160,00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const qint32 person = AddPerson(QStringLiteral("Lis"), QString::fromLatin1(c.Salary));
        // The person's id makes the contract number different for each case, as all cases share
        // one database.
        const qint32 contract = AddContract(person, {QStringLiteral("UP/%1/2024").arg(person), QStringLiteral("2025-01-01"), {}, 1,
                                                     QString::fromLatin1(c.Salary), c.Numerator, c.Denominator});
        // The item has to exist before the absence is saved. The test calls no recalculation, so
        // it is the save that must put the sick pay into the item.
        const qint32 march = ItemOn(2025, 3, contract);
        Saved(TAbsenceKind::akSickness, AbsDay(2025, 3, 10), AbsDay(2025, 3, 14), person, AbsMoney(c.Typed));
        const TAbsenceDays days = Repo.AbsenceDays(person);
        ASSERT_EQ(days.size(), 5);
        for (const TAbsenceDay& d : days) {
            EXPECT_EQ(d.Pay, TAbsencePay::apEmployer);
            EXPECT_EQ(d.Rate, AbsMoney("80"));
            EXPECT_EQ(d.Base, AbsMoney(c.Base));
            EXPECT_EQ(d.DailyPay, AbsMoney(c.Daily));
            if (c.Minimum) {
                EXPECT_EQ(d.BaseRule, QStringLiteral("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)"));
            }
        }
        // The daily amount is rounded first and then multiplied: 115,05 × 5 = 575,25, whereas the
        // unrounded 115,0533 × 5 would give 575,27.
        EXPECT_EQ(ComponentTotal(march, TPayComponentKind::pckSickPay), AbsMoney(c.Daily) * 5);
    }
}

// What decides is a whole calendar month within the break, not its number of days. From 15 March
// to 3 April neither month is complete, so the typed 6 000,00 carries over; from 18 January to 9
// March February is, so the base is worked out anew.
TEST_F(PayrollAbsencesTest, ANewChainKeepsThePreviousBaseUnlessAWholeCalendarMonthLiesBetween)
{
    const struct {
        TDateTime FirstFrom, FirstTo, SecondFrom, SecondTo;
        bool Kept;
    } cases[] = {
        {AbsDay(2025, 3, 10), AbsDay(2025, 3, 14), AbsDay(2025, 4, 4), AbsDay(2025, 4, 8), true},   // 20 days between
        {AbsDay(2025, 1, 13), AbsDay(2025, 1, 17), AbsDay(2025, 3, 10), AbsDay(2025, 3, 14), false}, // all of February between
    };
    const QString art43 = QStringLiteral("podstawa poprzedniego okresu świadczeń (art. 43 - przerwa krótsza niż pełny miesiąc kalendarzowy)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kept);
        const qint32 person = AddPerson(QStringLiteral("Kos"), QStringLiteral("Ewa"));
        AddContract(person, {QStringLiteral("UP/%1/2024").arg(person), QStringLiteral("2024-06-01")});
        // The first chain's typed base is what a chain within the art. 43 break inherits.
        const TAbsence first = Saved(TAbsenceKind::akSickness, c.FirstFrom, c.FirstTo, person, AbsMoney("6000"));
        const TAbsence second = Saved(TAbsenceKind::akSickness, c.SecondFrom, c.SecondTo, person);
        const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(Repo.AbsenceDays(person), second.Id);
        ASSERT_EQ(days.size(), 5);
        // The second absence opens a chain of its own in both cases; only the base may come from
        // the earlier one.
        EXPECT_EQ(days.first().ChainStart, c.SecondFrom);
        // 4 314,50 is what a monthly pay of 5 000,00 leaves after 13,71 % of contributions.
        EXPECT_EQ(days.first().Base, AbsMoney(c.Kept ? "6000" : "4314.50"));
        // Comparing the match with the flag checks both directions: the rule must be named when
        // the base is kept and must not be named otherwise.
        EXPECT_EQ(days.first().BaseRule == art43, c.Kept) << days.first().BaseRule.toStdString();
        EXPECT_EQ(TAbsenceDayArrayHelper::OfAbsence(Repo.AbsenceDays(person), first.Id).first().BaseRule,
                  QStringLiteral("podstawa wpisana w nieobecności"));
    }
}

// The employer pays the benefits when more than 20 persons are insured on 30 November of the year
// before. The test stands exactly on that limit, with 20 insured persons and two contracts that
// miss the day by one.
TEST_F(PayrollAbsencesTest, TheBenefitsPayerFollowsTheInsuredCountOnTheThirtiethOfNovember)
{
    for (int i = 1; i <= 20; ++i)
        AddContract(AddPerson(QStringLiteral("Osoba"), QString::number(i)), {QStringLiteral("UP/%1/2024").arg(i), QStringLiteral("2024-01-01")});
    // A contract that ended before the day does not count.
    AddContract(Person, {QStringLiteral("UP/99/2024"), QStringLiteral("2024-01-01"), QStringLiteral("2024-11-29")});
    const qint32 late = AddPerson(QStringLiteral("Późny"), QStringLiteral("Jan"));
    // Starts one day after the count. Moving it to 30 November in the second case makes the number
    // 21 and turns the answer round.
    const qint32 lateContract = AddContract(late, {QStringLiteral("UP/100/2024"), QStringLiteral("2024-12-01")});

    const qint32 startUp = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    // A company with nobody insured on 30 November is counted on the day its first contract starts
    // instead, here 1 March 2025 with one person.
    AddContract(AddPerson(QStringLiteral("Pierwszy"), QStringLiteral("Adam"), startUp),
                {QStringLiteral("UP/1/2025"), QStringLiteral("2025-03-01")}, startUp);

    const struct {
        qint32 Company;
        QString Move; // the late contract's start, moved before the count when set
        bool PayerPays;
        int Insured;
        TDateTime CountDate;
    } cases[] = {
        {Company, {}, false, 20, AbsDay(2024, 11, 30)},
        {Company, QStringLiteral("2024-11-30"), true, 21, AbsDay(2024, 11, 30)},
        {startUp, {}, false, 1, AbsDay(2025, 3, 1)},
    };
    for (const auto& c : cases) {
        // The change stays in the table for the rows that follow, so the order of the cases
        // matters: the count of 20 has to be checked before the move.
        if (!c.Move.isEmpty())
            Exec(QStringLiteral("UPDATE umowa_o_prace SET data_rozpoczecia = '%1 00:00:00.000' WHERE id = %2").arg(c.Move).arg(lateContract));
        const TPayrollBenefitsPayer payer = Repo.BenefitsPayer(c.Company, 2025);
        EXPECT_EQ(payer.PayerPays, c.PayerPays) << c.Insured;
        EXPECT_EQ(payer.Insured, c.Insured);
        EXPECT_EQ(payer.CountDate, c.CountDate);
    }
    // Filled in by hand to test the wording alone, without the database.
    const TPayrollBenefitsPayer twenty = {2025, bpAuto, false, 20, AbsDay(2024, 11, 30)};
    EXPECT_EQ(twenty.Text(), QStringLiteral("Zasiłki w 2025 r. wypłaca ZUS (zgłoszonych do ubezpieczenia chorobowego 20 - stan na 30.11.2024; "
                                            "płatnik wypłaca przy ponad 20)."));
}

// Pay of 5 000,00 lies between the floor of 3 499,50 and the ceiling of 5 203,80 and passes
// unchanged, without the 13,71 % deduction that the sick pay base has. Its rule text is not
// checked, hence the null pointer.
TEST_F(PayrollAbsencesTest, TheParentalLeaveBaseIsKeptBetweenItsLimits)
{
    const struct {
        const char* Salary;
        const char* Base;
        const char* Rule;
    } cases[] = {
        {"2000", "3499.50", "75% minimalnego wynagrodzenia (najniższa podstawa)"},             // 4 666,00 × 75 %
        {"10000", "5203.80", "60% prognozowanego przeciętnego wynagrodzenia (najwyższa podstawa)"}, // 260 190,00 ÷ 30 × 60 %
        {"5000", "5000", nullptr},
    };
    for (const auto& c : cases) {
        const qint32 person = AddPerson(QStringLiteral("Mama"), QString::fromLatin1(c.Salary));
        AddContract(person, {QStringLiteral("UP/%1/2024").arg(person), QStringLiteral("2024-01-01"), {}, 1, QString::fromLatin1(c.Salary)});
        QString rule;
        // The rule comes back through the last argument; the variable is fresh for each case, so
        // no text is left over from the one before.
        EXPECT_EQ(Repo.ParentalLeaveBase(person, AbsDay(2025, 3, 3), AbsDay(2025, 3, 1), rule), AbsMoney(c.Base)) << c.Salary;
        if (c.Rule) {
            EXPECT_EQ(rule, QString::fromUtf8(c.Rule));
        }
    }
    // Without the annual limit among the rates nothing caps the base.
    Rates->Values.insert(QStringLiteral("ZUS_LIMIT_ROCZNY"), Currency());
    const qint32 high = AddPerson(QStringLiteral("Tata"), QStringLiteral("Jan"));
    AddContract(high, {QStringLiteral("UP/99/2024"), QStringLiteral("2024-01-01"), {}, 1, QStringLiteral("10000")});
    QString rule;
    EXPECT_EQ(Repo.ParentalLeaveBase(high, AbsDay(2025, 3, 3), AbsDay(2025, 3, 1), rule), AbsMoney("10000"));
}

// The contract ends on 31 March, so the second refused absence fits for four days and fails on the
// fifth. The message names the first day outside the contract, not the whole range.
TEST_F(PayrollAbsencesTest, AnAbsenceMustLieWithinAContractAndOverlapNoOther)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01"), QStringLiteral("2025-03-31")});
    Saved(TAbsenceKind::akSickness, AbsDay(2025, 3, 10), AbsDay(2025, 3, 14));
    // Sharing a single day, the 14th, is enough for a refusal, as both ends of an absence belong
    // to it.
    EXPECT_EQ(SaveError(TAbsenceKind::akUnpaidLeave, AbsDay(2025, 3, 14), AbsDay(2025, 3, 18)),
              QStringLiteral("Nieobecność nakłada się na inną nieobecność pracownika (%1, 10.03.2025 - 14.03.2025).")
                  .arg(AbsenceKindText(TAbsenceKind::akSickness)));
    EXPECT_EQ(SaveError(TAbsenceKind::akUnpaidLeave, AbsDay(2025, 3, 28), AbsDay(2025, 4, 1)),
              QStringLiteral("Dzień 01.04.2025 nieobecności jest poza okresem umowy o pracę pracownika."));
    // Still one row: neither refused save left anything behind.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("1"));

    // Moving a stored absence over its own old days is no overlap.
    TAbsence own = Repo.GetAbsences(Company, Person, 0, 0).first();
    own.DateTo = AbsDay(2025, 3, 17);
    Repo.SaveAbsence(own, QStringLiteral("anna"));
    EXPECT_EQ(own.DateTo, AbsDay(2025, 3, 17));

    // Gone already: nothing happens.
    Repo.DeleteAbsence(own.Id + 100);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("1"));
}

// The guard looks at what the change does to the pay. A typed base would alter the approved March
// item and is refused, as is deleting the absence, while new notes leave the amounts as they are
// and go through.
TEST_F(PayrollAbsencesTest, AChangeOfPayWithinAnApprovedItemIsRefusedWhileANotesChangePasses)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    const qint32 march = ItemOn(2025, 3, contract);
    TAbsence sick = Saved(TAbsenceKind::akSickness, AbsDay(2025, 3, 10), AbsDay(2025, 3, 14));
    // The list is approved after the absence is saved, because the same guard would otherwise stop
    // that first save.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = (SELECT id_lista_plac FROM lista_plac_pozycja WHERE id = %1)").arg(march));

    // A copy takes the refused change, so the original keeps its base and version for the notes
    // save further down.
    TAbsence typed = sick;
    typed.ManualBase = AbsMoney("6000");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Repo.SaveAbsence(typed, QStringLiteral("anna")); }),
              QStringLiteral("Zmiana nieobecności zmienia wyliczenie zatwierdzonej listy płac LP/1/2025 (Nowak Anna) - najpierw cofnij "
                             "zatwierdzenie listy LP/1/2025."));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Repo.DeleteAbsence(sick.Id); }).isEmpty(), false);

    sick.Notes = QStringLiteral("tylko uwaga");
    Repo.SaveAbsence(sick, QStringLiteral("anna"));
    EXPECT_EQ(sick.Notes, QStringLiteral("tylko uwaga"));
    EXPECT_EQ(sick.ManualBase, Currency());
}

// Rights come from the signed-in session and not from the user name passed in: the same name is
// refused at first and accepted later, when only the session's rights have changed.
TEST_F(PayrollAbsencesTest, DeletingNeedsTheDeleteRightAndLeavesTheAbsenceWithoutIt)
{
    AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    // Saved while the fixture's administrator is still signed in; the restricted users come
    // afterwards.
    const TAbsence a = Saved(TAbsenceKind::akLeave, AbsDay(2025, 3, 3), AbsDay(2025, 3, 4));
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie"),
                QStringLiteral("EMPLOYMENT_CONTRACTS:edycja")});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Repo.DeleteAbsence(a.Id, QStringLiteral("kadrowa")); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("1"));

    // With the viewing right alone a new absence is refused too, and the message names the missing
    // right to add.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    EXPECT_EQ(SaveError(TAbsenceKind::akLeave, AbsDay(2025, 3, 10), AbsDay(2025, 3, 10)), NoPermissionMessage(upAdd));

    // The right to delete is sufficient by itself, without viewing or editing.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:kasowanie")});
    Repo.DeleteAbsence(a.Id, QStringLiteral("kadrowa"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("0"));
}

// Three limits are tried, each first used up exactly and then exceeded by one more absence: days
// on demand, child care hours and the yearly leave.
TEST_F(PayrollAbsencesTest, LeaveLimitsAreCheckedInEveryYearTheAbsenceTouches)
{
    AddContract(Person, {QStringLiteral("UP/1/2020"), QStringLiteral("2020-01-01")});
    // Four days on demand pass, the fifth does not.
    Saved(TAbsenceKind::akLeaveOnDemand, AbsDay(2025, 3, 3), AbsDay(2025, 3, 6));
    EXPECT_EQ(SaveError(TAbsenceKind::akLeaveOnDemand, AbsDay(2025, 3, 10), AbsDay(2025, 3, 10)),
              QStringLiteral("Urlop na żądanie w 2025 r.: najwyżej 4 dni (art. 167² KP)."));

    // Child care: 16 hours a year whatever the work time (8 or 4 hours a day here).
    const struct {
        int Numerator, Denominator;
        // 2 days × 8 hours and 4 days × 4 hours both make 16 hours, so a half-time employee gets
        // twice as many days.
        int AllowedDays;
    } care[] = {{1, 1, 2}, {1, 2, 4}};
    for (const auto& c : care) {
        const qint32 person = AddPerson(QStringLiteral("Opiekun"), QString::number(c.Denominator));
        AddContract(person, {QStringLiteral("UP/%1/2020").arg(person), QStringLiteral("2020-01-01"), {}, 1, QStringLiteral("5000"),
                             c.Numerator, c.Denominator});
        // The number of allowed days serves as the last day of the month too: the absence runs
        // from 1 April to the 2nd or the 4th, all of them working days.
        Saved(TAbsenceKind::akChildCare, AbsDay(2025, 4, 1), AbsDay(2025, 4, c.AllowedDays), person);
        // The message is the same for both work times, as it quotes the legal limit and not the
        // person's own number of days.
        EXPECT_EQ(SaveError(TAbsenceKind::akChildCare, AbsDay(2025, 4, 10), AbsDay(2025, 4, 10), person),
                  QStringLiteral("Opieka nad dzieckiem (art. 188 KP) w 2025 r.: najwyżej 2 dni albo 16 godz."));
    }

    // Leave over the new year: the year whose leave is used up refuses it, either one.
    for (const int exhausted : {2025, 2026}) {
        // A new person for each year, so that the cut in one year does not affect the other case.
        const qint32 person = AddPerson(QStringLiteral("Zimowy"), QString::number(exhausted));
        AddContract(person, {QStringLiteral("UP/%1/2020").arg(person), QStringLiteral("2020-01-01")});
        TLeaveAdjustment cut;
        cut.CompanyId = Company;
        cut.PersonId = person;
        cut.Year = exhausted;
        // Minus 1000 hours is 125 days of 8 hours, far beyond a year's leave, so nothing is left
        // whatever the entitlement comes to.
        cut.Hours = Currency::FromInt(-1000);
        cut.Description = QStringLiteral("wykorzystany");
        Repo.AddLeaveAdjustment(cut, QStringLiteral("anna"));
        // The absence has working days on both sides of the new year, so each year is checked for
        // its own part. Only the start of the message is compared, up to the point where it has
        // named the year.
        EXPECT_TRUE(SaveError(TAbsenceKind::akLeave, AbsDay(2025, 12, 29), AbsDay(2026, 1, 2), person)
                        .startsWith(QStringLiteral("Urlop wypoczynkowy w %1 r. przekracza wymiar").arg(exhausted)));
    }
}

// Neither contract has any variable pay to average. A monthly salary then adds nothing for a leave
// day, while an hourly contract is priced at its own rate.
TEST_F(PayrollAbsencesTest, LeaveDaysWithoutHistoryArePricedFromTheHourlyRateOnly)
{
    const struct {
        int PayKind;
        const char* Rate;
        const char* HourRate;
        const char* Daily;
    } cases[] = {{1, "5000", "0", "0"}, {2, "40", "40", "320"}}; // 40,00 × 8 h × 100 %
    for (const auto& c : cases) {
        const qint32 person = AddPerson(QStringLiteral("Urlopowy"), QString::number(c.PayKind));
        AddContract(person, {QStringLiteral("UP/%1/2020").arg(person), QStringLiteral("2020-01-01"), {}, c.PayKind, QString::fromLatin1(c.Rate)});
        Saved(TAbsenceKind::akLeave, AbsDay(2025, 3, 3), AbsDay(2025, 3, 4), person);
        for (const TAbsenceDay& d : Repo.AbsenceDays(person)) {
            // The day counts as paid leave of 8 hours even where the amount is 0, so a zero price
            // does not mean an unpaid day.
            EXPECT_EQ(d.Pay, TAbsencePay::apPaidLeave);
            EXPECT_EQ(d.Hours, AbsMoney("8"));
            EXPECT_EQ(d.HourRate, AbsMoney(c.HourRate));
            EXPECT_EQ(d.DailyPay, AbsMoney(c.Daily));
        }
    }
}

// The first contract ends on 20 March. A next one from the 21st continues the employment and
// nothing is paid out; one from the 22nd leaves a day without a contract, and that gap makes the
// equivalent due.
TEST_F(PayrollAbsencesTest, ALeaveEquivalentIsPaidOnlyWhenEmploymentStops)
{
    const struct {
        const char* NextStart;
        bool Paid;
    } cases[] = {{"2025-03-21", false}, {"2025-03-22", true}};
    for (const auto& c : cases) {
        const qint32 person = AddPerson(QStringLiteral("Odchodzący"), QString::fromLatin1(c.NextStart));
        const qint32 ending =
            AddContract(person, {QStringLiteral("UP/%1/2024").arg(person), QStringLiteral("2025-01-01"), QStringLiteral("2025-03-20")});
        AddContract(person, {QStringLiteral("UP/%1/2025").arg(person), QString::fromLatin1(c.NextStart)});
        const qint32 item = ItemOn(2025, 3, ending);
        // Called explicitly, since the item was stored without a calculation and no absence is
        // saved here that would start one.
        Repo.RecalculatePerson(person, 0, true);
        // Only whether something is paid is checked; the amount is left open.
        EXPECT_EQ(ComponentTotal(item, TPayComponentKind::pckLeaveEquivalent) > Currency(), c.Paid) << c.NextStart;
    }
}

// At first the contract is settled here from its start, so an absence marked as settled elsewhere
// is refused on its first day. Once the start of settlement moves to 1 March, the February absence
// fits in front of it.
TEST_F(PayrollAbsencesTest, APriorProgramAbsenceFitsOnlyBeforeTheContractIsSettledHereAndReplacesTheHandedOverSickDays)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    TAbsence prior = NewAbsence(Company, Person, TAbsenceKind::akSickness, AbsDay(2025, 2, 3), AbsDay(2025, 2, 7));
    prior.PriorProgram = true;
    // Works on a copy, so that the failed save cannot change the absence that is saved later in
    // the test.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TAbsence copy = prior; Repo.SaveAbsence(copy, QStringLiteral("anna")); }),
              QStringLiteral("Nieobecność rozliczona w poprzednim programie - dzień 03.02.2025 jest już rozliczany w programie "
                             "(umowa - „W programie od”); podziel nieobecność albo usuń zaznaczenie."));

    Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-03-01 00:00:00.000' WHERE id = %1").arg(contract));
    TPayrollOpening opening = TPayrollOpening::New(Company, Person, 2025, AbsDay(2025, 3, 1));
    // The opening hands over five sick days as a bare number, the same five that the February
    // absence later describes by date.
    opening.SickPayDays = 5;
    Repo.SaveOpening(opening, QStringLiteral("anna"));
    // Adds up the earlier sick days that the sickness settings hold for this employer, leaving out
    // those of others.
    const auto handedOver = [&] {
        int days = 0;
        for (const TPreviousSickDays& p : Repo.SicknessSettings(Person).Previous)
            if (p.SameEmployer)
                days += p.Days;
        return days;
    };
    EXPECT_EQ(handedOver(), 5);
    Repo.SaveAbsence(prior, QStringLiteral("anna"));
    // The stored absence now supplies these days itself. If the handed-over number stayed as well,
    // the five days would count twice, as ten.
    EXPECT_EQ(handedOver(), 0);
    // This is the person's only absence, so the loop sees just its days. They are kept for
    // counting but carry no pay.
    for (const TAbsenceDay& d : Repo.AbsenceDays(Person)) {
        EXPECT_TRUE(d.Prior);
        EXPECT_EQ(d.DailyPay, Currency());
    }
}

// The preview returns the days of the given absence alone, although the person already has a
// stored one, while the leave year shown with it counts both.
TEST_F(PayrollAbsencesTest, APreviewGivesOnlyTheUnsavedAbsencesDays)
{
    AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    Saved(TAbsenceKind::akLeave, AbsDay(2025, 3, 3), AbsDay(2025, 3, 4));
    TAbsence a = NewAbsence(Company, Person, TAbsenceKind::akLeave, AbsDay(2025, 3, 10), AbsDay(2025, 3, 12));
    const TAbsenceDays days = Repo.PreviewAbsence(a);
    ASSERT_EQ(days.size(), 3);
    // Id 0 marks days of an absence that has not been stored.
    EXPECT_EQ(days.first().AbsenceId, 0);
    // The preview counts 2 stored and 3 new days, 40 hours; the ordinary reading still gives 16,
    // which shows that nothing was written.
    EXPECT_EQ(Repo.PreviewLeaveYear(a, 2025).UsedHours, Currency::FromInt(5 * 8));
    EXPECT_EQ(Repo.LeaveYear(Person, 2025).UsedHours, Currency::FromInt(2 * 8));

    // The start now lies after the end of 12 March, and a reversed range gives no days rather than
    // an error.
    a.DateFrom = AbsDay(2025, 3, 13);
    EXPECT_TRUE(Repo.PreviewAbsence(a).isEmpty());
    // An empty absence has no person to look up and gives an empty leave year, recognised by its
    // year 0.
    EXPECT_EQ(Repo.PreviewLeaveYear(TAbsence(), 2025).Year, 0);
}

// The exemption begins with the month after the return and lasts 36 months: from August 2025 to
// July 2028. The four cases are the months on either side of both ends.
TEST_F(PayrollAbsencesTest, TheFundsAreNotPaidForThirtySixMonthsAfterTheReturnFromAParentalLeave)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    Saved(TAbsenceKind::akParentalLeave, AbsDay(2025, 1, 1), AbsDay(2025, 6, 30));
    const struct {
        int Year, Month;
        bool Exempt;
    } months[] = {{2025, 7, false}, {2025, 8, true}, {2028, 7, true}, {2028, 8, false}}; // back on 1 July 2025
    // The contract is read once, after the leave is stored; the question is then put for each
    // month separately.
    const TEmploymentContract c = Contract(contract);
    for (const auto& m : months)
        EXPECT_EQ(Repo.FundsExemptIn(c, m.Year, m.Month), m.Exempt) << m.Year << "-" << m.Month;
}

// A parental leave from February 2026 reaches back to the December 2025 draft, which lies within
// the twelve months before it. An unpaid leave over the same days must leave that draft alone.
TEST_F(PayrollAbsencesTest, AParentalLeaveRecalculatesTheDraftsOfTheTwelveMonthsBeforeIt)
{
    const struct {
        TAbsenceKind Kind;
        TMaternityLeave Leave;
        bool Recalculated;
    } cases[] = {
        {TAbsenceKind::akMaternity, TMaternityLeave::mlParental, true},
        {TAbsenceKind::akUnpaidLeave, TMaternityLeave::mlMaternity, false},
    };
    for (const auto& c : cases) {
        const qint32 person = AddPerson(QStringLiteral("Rodzic"), QString::number(int(c.Kind)));
        const qint32 contract = AddContract(person, {QStringLiteral("UP/%1/2024").arg(person), QStringLiteral("2024-06-01")});
        const qint32 december = ItemOn(2025, 12, contract);
        Repo.RecalculatePerson(person, 0, true);
        // A gross of 1 serves as a marker written past the repository. If it is gone after the
        // save, the item was recalculated; if it is still there, the item was not touched.
        Exec(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 1 WHERE id = %1").arg(december));
        TAbsence a = NewAbsence(Company, person, c.Kind, AbsDay(2026, 2, 2), AbsDay(2026, 3, 31));
        // Decides the first case, where the maternity kind covers several sorts of leave and the
        // parental one is meant.
        a.MaternityLeave = c.Leave;
        Repo.SaveAbsence(a, QStringLiteral("anna"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT brutto FROM lista_plac_pozycja WHERE id = %1").arg(december)) != QStringLiteral("1"),
                  c.Recalculated);
    }
}

// Leave in March looks at December, January and February. The program settles the contract from
// January, so December comes from the wage history and the other two months from the approved
// items.
TEST_F(PayrollAbsencesTest, LeavePayIsTheVariablePayOfThreeMonthsOverTheirHoursFromApprovedItemsElseTheWageHistory)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    SettledFrom2025WithDecemberHistory(contract);
    const struct {
        int Month;
        const char* Overtime;
        const char* Hours;
    } approved[] = {{1, "200", "168"}, {2, "100", "160"}};
    // Status 2 stores the lists as approved from the start. The hours and the overtime are put in
    // by the callback and not calculated.
    for (const auto& a : approved)
        ItemOn(2025, a.Month, contract, 2, [&](TPayrollItem& AItem) {
            AItem.WorkHours = AbsMoney(a.Hours);
            AItem.Components << NewPayComponent(TPayComponentKind::pckOvertime, AbsMoney(a.Overtime));
        });
    Saved(TAbsenceKind::akLeave, AbsDay(2025, 3, 3), AbsDay(2025, 3, 4));
    // (300 + 200 + 100) ÷ (160 + 168 + 160) = 1,229508 → 1,2295 an hour; × 8 h = 9,836 → 9,84.
    for (const TAbsenceDay& d : Repo.AbsenceDays(Person)) {
        // The hourly rate is rounded to four decimals before it is multiplied by the hours, and
        // the day's pay to the grosz after that.
        EXPECT_EQ(d.HourRate, AbsMoney("1.2295"));
        EXPECT_EQ(d.DailyPay, AbsMoney("9.84"));
    }
}

// The recorder turns each call into a line of text, and the whole list is compared at the end, so
// a missing, doubled or misplaced call fails the test.
TEST_F(PayrollAbsencesTest, TheAbsenceNotifyHearsOfEverySaveAndDelete)
{
    struct TRecorder : IPayrollAbsenceNotify {
        QStringList Calls;
        void AbsenceSaved(const TAbsence& ABefore, const TAbsence& AAfter, const QString& AUser) override
        {
            // A new absence has id 0 before the save, so an insert shows as 0>id and an update as
            // id>id with the raised version.
            Calls << QStringLiteral("saved %1>%2 %3 %4").arg(ABefore.Id).arg(AAfter.Id).arg(AAfter.Version).arg(AUser);
        }
        void AbsenceDeleted(const TAbsence& AStored, const QString& AUser) override
        {
            Calls << QStringLiteral("deleted %1 %2").arg(AStored.Id).arg(AUser);
        }
    };
    const auto recorder = std::make_shared<TRecorder>();
    // Set before the first save; the test keeps its own pointer to the recorder to read the calls
    // afterwards.
    Repo.SetAbsenceNotify(recorder);
    AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    TAbsence a = Saved(TAbsenceKind::akUnpaidLeave, AbsDay(2025, 3, 3), AbsDay(2025, 3, 4));
    a.Notes = QStringLiteral("zmiana");
    // The padded names here and in the delete show that the listener gets the user already
    // trimmed.
    Repo.SaveAbsence(a, QStringLiteral("ewa "));
    Repo.DeleteAbsence(a.Id, QStringLiteral(" ewa"));
    EXPECT_EQ(recorder->Calls, (QStringList{QStringLiteral("saved 0>%1 0 anna").arg(a.Id), QStringLiteral("saved %1>%1 1 ewa").arg(a.Id),
                                            QStringLiteral("deleted %1 ewa").arg(a.Id)}));
}

// Besides the employee, a mandate counts when its sickness insurance is voluntary and chosen, and
// the contract is not cancelled. One of the three mandates meets both conditions.
TEST_F(PayrollAbsencesTest, MandatesWithVoluntarySicknessCountAmongTheInsuredWhenTheirRatesAreKnown)
{
    struct TRates : IContractRatesProvider {
        bool Fail = false;
        TContractRates RatesOn(TDateTime) override
        {
            // The switch lets the same provider fail later on, the way one without rates for the
            // day would.
            if (Fail)
                throw ECivilContractError(QStringLiteral("Brak wskaźników."));
            TContractRates r;
            r.MinimumWage = AbsMoney("4666");
            return r;
        }
    };
    const auto rates = std::make_shared<TRates>();
    // These rates go to the persons' side of the repository, apart from the payroll rates it was
    // built with.
    Repo.Persons().SetRates(rates);
    AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    const auto mandate = [&](const QString& ALastName, bool AVoluntary, TContractStatus AStatus) {
        const qint32 person = AddPerson(ALastName, QStringLiteral("Jan"));
        // Changes the statement that AddPerson has already stored, so the choice holds from 1
        // January 2025, before the mandate starts.
        Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET dobrowolne_chorobowe = %1 WHERE id_umowa_wykonawca = %2").arg(AVoluntary ? 1 : 0).arg(person));
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota, stan) VALUES (%1, %2, %3, 'UZ/%2/2025', '2025-01-02 00:00:00.000', "
                            "'2025-01-02 00:00:00.000', 'Usługi', 1, 5000, %4)")
                 .arg(Company)
                 .arg(person)
                 .arg(ContractKindToDb(ckMandate))
                 .arg(ContractStatusToDb(AStatus)));
    };
    mandate(QStringLiteral("Zleceniobiorca"), true, cstActive);
    mandate(QStringLiteral("Bez chorobowego"), false, cstActive);
    mandate(QStringLiteral("Anulowany"), true, cstCancelled);
    EXPECT_EQ(Repo.SicknessInsuredOn(Company, AbsDay(2025, 3, 3)), 2);
    EXPECT_EQ(Repo.SicknessInsuredOn(Company, AbsDay(2025, 1, 1)), 1); // before the mandates start
    // When the rates cannot be had, the mandates drop out and the employee is still counted; the
    // error must not reach the caller.
    rates->Fail = true;
    EXPECT_EQ(Repo.SicknessInsuredOn(Company, AbsDay(2025, 3, 3)), 1);
}

// The company reads hand out what each person's own statements read: days and leave years must come out the
// same for persons with different contracts, changes, items, openings, adjustments and absence kinds.
TEST_F(PayrollAbsencesTest, TheCompanyReadsGiveEachPersonTheSameDaysAndLeaveYears)
{
    const qint32 anna = AddContract(Person, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-06-01")});
    AddChange(anna, QStringLiteral("2025-02-01"), QStringLiteral("6200"));
    SettledFrom2025WithDecemberHistory(anna);
    ItemOn(2025, 2, anna);
    Saved(TAbsenceKind::akLeave, AbsDay(2025, 1, 13), AbsDay(2025, 1, 17));
    Saved(TAbsenceKind::akSickness, AbsDay(2025, 3, 10), AbsDay(2025, 3, 14));
    Saved(TAbsenceKind::akLeaveOnDemand, AbsDay(2025, 6, 2), AbsDay(2025, 6, 2));

    const qint32 jan = AddPerson(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    AddContract(jan, {QStringLiteral("UP/2/2023"), QStringLiteral("2023-01-01"), QStringLiteral("2024-12-31")});
    // Follows the earlier contract without a gap but at half time, so this person's normal day is
    // 4 hours.
    const qint32 janNow = AddContract(jan, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-01-01"), {}, 1, QStringLiteral("4000"), 1, 2});
    ItemOn(2025, 3, janNow);
    Saved(TAbsenceKind::akCare, AbsDay(2025, 4, 7), AbsDay(2025, 4, 8), jan);
    Saved(TAbsenceKind::akSickness, AbsDay(2025, 4, 14), AbsDay(2025, 4, 30), jan);
    Saved(TAbsenceKind::akUnpaidLeave, AbsDay(2025, 7, 1), AbsDay(2025, 7, 3), jan);
    TPayrollOpening opening = TPayrollOpening::New(Company, jan, 2025, AbsDay(2025, 7, 1));
    opening.SickPayDays = 20;
    opening.LeaveHours = Currency::FromInt(24);
    Repo.SaveOpening(opening, QStringLiteral("kadrowa"));

    const qint32 ewa = AddPerson(QStringLiteral("Zając"), QStringLiteral("Ewa"));
    AddContract(ewa, {QStringLiteral("UP/4/2025"), QStringLiteral("2025-03-01")});
    Saved(TAbsenceKind::akChildCare, AbsDay(2025, 3, 20), AbsDay(2025, 3, 20), ewa);
    TLeaveAdjustment adjustment;
    adjustment.CompanyId = Company;
    adjustment.PersonId = ewa;
    adjustment.Year = 2025;
    adjustment.Hours = Currency::FromInt(16);
    adjustment.Description = QStringLiteral("Urlop zaległy");
    Repo.AddLeaveAdjustment(adjustment, QStringLiteral("kadrowa"));
    // Of another company: answered by its own statements even while the reads are held.
    const qint32 second = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    const qint32 other = AddPerson(QStringLiteral("Obcy"), QStringLiteral("Piotr"), second);

    // Planned days move the hours of absence days: a long and a free day in Anna's leave, a short one in
    // Jan's sickness, and a day of another company's person.
    const auto plan = [&](qint32 APerson, qint32 ACompany, const char* ADay, TScheduleDayKind AKind, int AMinutes) {
        Exec(QStringLiteral("INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty) "
                                             "VALUES (%1, %2, '%3 00:00:00.000', %4, 480, %5)")
                                  .arg(ACompany)
                                  .arg(APerson)
                                  .arg(QLatin1String(ADay))
                                  .arg(ScheduleDayKindToDb(AKind))
                                  .arg(AMinutes));
    };
    plan(Person, Company, "2025-01-14", TScheduleDayKind::sdkWork, 600);
    plan(Person, Company, "2025-01-15", TScheduleDayKind::sdkFree, 0);
    plan(jan, Company, "2025-04-15", TScheduleDayKind::sdkWork, 300);
    plan(other, second, "2025-04-15", TScheduleDayKind::sdkWork, 300);

    // The last one belongs to the other company and has neither a contract nor an absence, so
    // their lists are expected to be empty both ways.
    const QList<qint32> persons{Person, jan, ewa, other};
    const TEmploymentContracts contracts = Repo.GetContracts(Company, 0);
    const TContractPersons employees = Repo.GetEmployees(Company, true);
    const TLeaveAdjustments adjustments = Repo.GetLeaveAdjustments(Company, 0, 2025);
    const TAbsences absences = Repo.GetAbsences(Company, 0, 0, 0);
    const TAbsences marchOn = Repo.GetAbsences(Company, 0, AbsDay(2025, 3, 20), AbsDay(2025, 12, 31));
    // Makes sure that the date range really leaves something out and still finds something;
    // otherwise comparing the filtered lists would prove nothing.
    ASSERT_GT(absences.size(), marchOn.size());
    ASSERT_FALSE(marchOn.isEmpty());
    QHash<qint32, TAbsenceDays> alone;
    QHash<qint32, TLeaveYear> aloneYears;
    for (const qint32 p : persons) {
        alone.insert(p, Repo.AbsenceDays(p));
        aloneYears.insert(p, Repo.LeaveYear(p, 2025));
    }
    // Five days in January, five in March and one in June. The day planned as free stays in the
    // list, with no hours.
    ASSERT_EQ(alone.value(Person).size(), 5 + 5 + 1);
    // Sickness runs over calendar days, so 14 to 30 April gives 17, weekends included.
    ASSERT_EQ(alone.value(jan).size(), 2 + 17 + 3);

    // From here to the end of the test the company's data are held by this object. The separate
    // readings above must come before it, or both sides would have the same source.
    const TPayrollRepository::TCompanyReads reads(Repo, Company);
    // The company's lists, as the window reads them beside the days.
    const auto ids = [](const auto& AList) {
        // Works for any list whose elements have an id. The order is compared as well, since the
        // lists must match place by place.
        QList<qint32> r;
        for (const auto& x : AList)
            r << x.Id;
        return r;
    };
    EXPECT_EQ(ids(Repo.GetContracts(Company, 0)), ids(contracts));
    EXPECT_EQ(ids(Repo.GetEmployees(Company, true)), ids(employees));
    EXPECT_EQ(ids(Repo.GetLeaveAdjustments(Company, 0, 2025)), ids(adjustments));
    EXPECT_EQ(ids(Repo.GetAbsences(Company, 0, 0, 0)), ids(absences));
    EXPECT_EQ(ids(Repo.GetAbsences(Company, 0, AbsDay(2025, 3, 20), AbsDay(2025, 12, 31))), ids(marchOn));
    EXPECT_EQ(Repo.GetAbsences(Company, 0, 0, 0).value(0).PersonName, absences.value(0).PersonName);
    // The only adjustment belongs to 2025, so the held data must still be filtered by year.
    EXPECT_TRUE(Repo.GetLeaveAdjustments(Company, 0, 2024).isEmpty());
    for (const qint32 p : persons) {
        SCOPED_TRACE(p);
        const TAbsenceDays days = Repo.AbsenceDays(p);
        const TAbsenceDays& want = alone.value(p);
        // Has to stop the test on a difference, because the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(days.size(), want.size());
        for (int i = 0; i < days.size(); ++i) {
            const TAbsenceDay &d = days[i], &w = want[i];
            EXPECT_EQ(d.Date, w.Date);
            EXPECT_EQ(d.AbsenceId, w.AbsenceId);
            EXPECT_EQ(d.Kind, w.Kind);
            EXPECT_EQ(d.Pay, w.Pay);
            EXPECT_EQ(d.Rate, w.Rate);
            EXPECT_EQ(d.ChainStart, w.ChainStart);
            EXPECT_EQ(d.EmployerDay, w.EmployerDay);
            EXPECT_EQ(d.BenefitDay, w.BenefitDay);
            EXPECT_EQ(d.Base, w.Base);
            EXPECT_EQ(d.BaseRule, w.BaseRule);
            EXPECT_EQ(d.DailyPay, w.DailyPay);
            EXPECT_EQ(d.Hours, w.Hours);
            EXPECT_EQ(d.HourRate, w.HourRate);
            EXPECT_EQ(d.Prior, w.Prior);
        }
        const TLeaveYear l = Repo.LeaveYear(p, 2025), &lw = aloneYears[p];
        EXPECT_EQ(l.Employed, lw.Employed);
        EXPECT_EQ(l.BaseDays, lw.BaseDays);
        EXPECT_EQ(l.Months, lw.Months);
        EXPECT_EQ(l.WorkTimeNumerator, lw.WorkTimeNumerator);
        EXPECT_EQ(l.WorkTimeDenominator, lw.WorkTimeDenominator);
        EXPECT_EQ(l.EntitlementHours, lw.EntitlementHours);
        EXPECT_EQ(l.CarryHours, lw.CarryHours);
        EXPECT_EQ(l.AdjustHours, lw.AdjustHours);
        EXPECT_EQ(l.UsedHours, lw.UsedHours);
        EXPECT_EQ(l.OnDemandDays, lw.OnDemandDays);
        EXPECT_EQ(l.ChildCareHours, lw.ChildCareHours);
        EXPECT_EQ(l.PriorUsedHours, lw.PriorUsedHours);
        EXPECT_EQ(l.HasPrior, lw.HasPrior);
        EXPECT_EQ(l.Rule, lw.Rule);
    }
    // The fixture reaches what the reads hand out: a paid sick day, a priced leave day, the adjustment, the opening.
    EXPECT_EQ(TAbsenceDayArrayHelper::CountPay(alone.value(Person), TAbsencePay::apEmployer), 5);
    EXPECT_GT(alone.value(Person).first().DailyPay, Currency());
    EXPECT_EQ(aloneYears.value(ewa).AdjustHours, Currency::FromInt(16));
    const auto hoursOn = [&](qint32 APerson, int AMonth, int ADay) {
        for (const TAbsenceDay& d : alone.value(APerson))
            if (DateOf(d.Date) == AbsDay(2025, AMonth, ADay))
                return d.Hours;
        // Minus 1 stands for a day that is not in the list, which keeps it apart from a day
        // present with 0 hours.
        return Currency::FromInt(-1);
    };
    // The plan overrides the normal day: 600 minutes give 10 hours instead of 8, the free day
    // gives 0, and 300 minutes give the half-time person 5 instead of 4.
    EXPECT_EQ(hoursOn(Person, 1, 14), Currency::FromInt(10));
    EXPECT_EQ(hoursOn(Person, 1, 15), Currency());
    EXPECT_EQ(hoursOn(jan, 4, 15), Currency::FromInt(5));
    // One, two and one contract of the three persons of this company; the person of the other
    // company adds none.
    EXPECT_EQ(contracts.size(), 4);
    EXPECT_EQ(adjustments.size(), 1);
    // Comes from the opening saved for the second person.
    EXPECT_TRUE(aloneYears.value(jan).HasPrior);
}

} // namespace
