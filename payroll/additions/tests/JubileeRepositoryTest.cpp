// Seniority and jubilee awards through the store: seniority of contracts, a start set by hand and earlier
// employment, the forecast adding no contributions, an award's
// item free of contributions, the reminder, awards on payroll items
// and against approved lists, and the rights asked.

#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/tests/BonusTestValues.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "db/uAppDateText.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace bonustest {

// Runs the bonus repository over the payroll store of the base fixture. A test saves contracts and
// earlier employment, and the repository turns them into seniority, right dates, a forecast and a
// reminder; awards are then saved and read back from payroll items. Google Test builds a new
// fixture object per test, so the person and the contract counter start afresh. The helpers fall
// back on that one person when no other is named, and the additions stay registered while a test
// runs.
class JubileeRepositoryTest : public TPayrollStoreTest {
protected:
    // Declared as the first member, so registration happens before the repository below is built,
    // and unregistration comes after that repository is gone but while the base fixture's store
    // still exists. Moving the member down would change that order.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    JubileeRepositoryTest() { Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")); }

    // Saves a contract and returns its id. An end of 0 leaves the contract open, and a person of 0
    // means the fixture's own person. The running counter keeps numbers apart within a test, for
    // example UP/1/2015 and then UP/2/2010.
    qint32 Contract(TDateTime AStart, TDateTime AEnd = 0, qint32 APerson = 0, const char* ASalary = "5000")
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson ? APerson : Person, AStart);
        c.Number = QStringLiteral("UP/%1/%2").arg(++FContracts).arg(ToQDate(AStart).year());
        c.Position = QStringLiteral("Specjalista");
        c.MonthlySalary = M(ASalary);
        c.EndDate = AEnd;
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // Stores a finished period of earlier employment, both days included. The spaces around the
    // employer's name are deliberate: the seniority test reads the period back and expects "Huta",
    // so trimming on save is covered by each call.
    void Earlier(TDateTime AFrom, TDateTime ATo, qint32 APerson = 0)
    {
        TSeniorityPeriod p;
        p.CompanyId = Company;
        p.PersonId = APerson ? APerson : Person;
        p.DateFrom = AFrom;
        p.DateTo = ATo;
        p.Employer = QStringLiteral(" Huta ");
        Bonus.SaveSeniorityPeriod(p, QStringLiteral("anna"));
    }

    // Builds an unsaved award for the fixture's person. The right date is set to the first of the
    // pay month and is not worked out from seniority, so it can differ from the day the forecast
    // gives. No payroll is named; the list is left to be found by the pay year and month.
    TJubileeAward NewAward(int AYears, int AYear, int AMonth)
    {
        TJubileeAward a;
        a.CompanyId = Company;
        a.PersonId = Person;
        a.Years = AYears;
        a.RightDate = D(AYear, AMonth, 1);
        a.Percent = M("100");
        a.BaseSalary = M("5000");
        a.Amount = M("5000");
        a.PayYear = AYear;
        a.PayMonth = AMonth;
        return a;
    }

    // Joins full years, months and days, so that 9 years, 5 months and 1 day compare as "9/5/1"
    // and a failure shows all three parts at once.
    QString Text(const TSeniority& A) { return QStringLiteral("%1/%2/%3").arg(A.Years).arg(A.Months).arg(A.Days); }

    TPayrollBonusRepository Bonus{&Repo};
    qint32 Person = 0;

private:
    int FContracts = 0;
};

TEST_F(JubileeRepositoryTest, SeniorityOfContractsStartsAndEarlierEmployment)
{
    Contract(D(2015, 3, 1));
    // Both end days count: 1 March 2015 to 28 February 2025 is exactly ten years, with no day left
    // over. The right date is therefore the last day of the tenth year and not its anniversary on
    // 1 March.
    EXPECT_EQ(Text(Bonus.Seniority(Person, D(2025, 2, 28))), QStringLiteral("10/0/0"));
    EXPECT_EQ(Bonus.JubileeRightDate(Person, 10, D(2025, 1, 1)), D(2025, 2, 28));
    Earlier(D(2010, 1, 1), D(2012, 6, 30));
    // The earlier job gives 2 years 6 months, so 7 years 6 months of the contract are still
    // needed; counted from 1 March 2015 they end on 31 August 2022. The day lies before the date
    // asked about and is returned all the same.
    EXPECT_EQ(Bonus.JubileeRightDate(Person, 10, D(2025, 1, 1)), D(2022, 8, 31));
    ASSERT_EQ(Bonus.GetSeniorityPeriods(Company, Person).size(), 1);
    EXPECT_EQ(Bonus.GetSeniorityPeriods(Company, Person).first().Employer, QStringLiteral("Huta"));

    const qint32 other = AddPerson(QStringLiteral("Zając"), QStringLiteral("Ewa"));
    Contract(D(2010, 1, 1), D(2014, 12, 31), other);
    Contract(D(2016, 1, 1), 0, other);
    // The gap year 2015 does not count. The first contract gives 5 years, the second 4 years, 5
    // months and 1 day up to 1 June 2020, together 9/5/1. Ten years then need five years of the
    // second contract, which end on 31 December 2020.
    EXPECT_EQ(Text(Bonus.Seniority(other, D(2020, 6, 1))), QStringLiteral("9/5/1"));
    EXPECT_EQ(Bonus.JubileeRightDate(other, 10, D(2020, 6, 1)), D(2020, 12, 31));
    // Five years were already full before the contract of 2016, so nothing of it is needed and the
    // expected answer is the day before it starts. The standing read below must agree on this case
    // too.
    EXPECT_EQ(Bonus.JubileeRightDate(other, 5, D(2020, 6, 1)), D(2015, 12, 31));
    // The standing of one read gives the same seniority and days.
    const TPayrollBonusRepository::TJubileeStanding standing = Bonus.JubileeStandingOn(other, D(2020, 6, 1));
    EXPECT_EQ(Text(standing.Seniority), QStringLiteral("9/5/1"));
    EXPECT_EQ(standing.RightDate(10), D(2020, 12, 31));
    EXPECT_EQ(standing.RightDate(5), D(2015, 12, 31));

    // A start set by hand stands for the contracts; removed with day 0.
    Bonus.SaveSeniorityStart(Company, other, D(2005, 5, 1), QStringLiteral("anna"));
    EXPECT_EQ(Bonus.GetSeniorityStart(other), D(2005, 5, 1));
    // With the start at 1 May 2005 the twentieth year ends on 30 April 2025. The contracts saved
    // above begin in 2010 and could not give this figure, which shows that they are replaced and
    // not added to.
    EXPECT_EQ(Text(Bonus.Seniority(other, D(2025, 4, 30))), QStringLiteral("20/0/0"));
    Bonus.SaveSeniorityStart(Company, other, 0, QStringLiteral("anna"));
    EXPECT_EQ(Bonus.GetSeniorityStart(other), TDateTime(0));
    // A person without contracts, periods or a set start has no right date. Day 0 is the answer
    // for "none", both from the direct call and from the standing, so callers have to test for it
    // before showing a date.
    EXPECT_EQ(Bonus.JubileeRightDate(AddPerson(QStringLiteral("Bez"), QStringLiteral("Umowy")), 10, D(2020, 1, 1)), TDateTime(0));
    EXPECT_EQ(Bonus.JubileeStandingOn(AddPerson(QStringLiteral("Też"), QStringLiteral("Bez")), D(2020, 1, 1)).RightDate(10), TDateTime(0));
}

TEST_F(JubileeRepositoryTest, ForecastAddsNoContributionsToTheAward)
{
    // Thresholds are handed over with the higher one first. The forecast below still picks 20
    // years at 100 %, which makes 5 000,00 of a 5 000,00 salary.
    Bonus.SaveJubileeThresholds(Company, {{25, M("150")}, {20, M("100")}}, QStringLiteral("anna"));
    // Twenty years on 28 February 2026: 13 years 10 months before the contract of 2020.
    Contract(D(2020, 1, 1));
    Earlier(D(2006, 3, 1), D(2019, 12, 31));
    const qint32 woman = AddPerson(QStringLiteral("Starsza"), QStringLiteral("Maria"), 0, QStringLiteral("65031500280"));
    // The birth date is written straight to the table. It makes her 60 on the day of the first
    // forecast, so the zero employer's cost is checked for a person of known age as well as for
    // the fixture's own.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1965-03-15 00:00:00.000' WHERE id = %1").arg(woman));
    Contract(D(2020, 1, 1), 0, woman);
    Earlier(D(2006, 3, 1), D(2019, 12, 31), woman);

    TJubileeForecasts rows = Bonus.JubileeForecast(Company, D(2026, 1, 15), 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(rows[0].RightDate, D(2026, 2, 28));
    EXPECT_EQ(rows[0].Years, 20);
    EXPECT_EQ(rows[0].Amount, M("5000"));
    EXPECT_EQ(rows[0].EmployerCost, Currency()) << "the award bears no payer's contributions";
    EXPECT_EQ(rows[1].EmployerCost, Currency());
    EXPECT_FALSE(rows[0].Overdue);

    // Overdue up to twelve months back, then no more; the later threshold beyond the horizon.
    rows = Bonus.JubileeForecast(Company, D(2027, 2, 28), 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].Overdue);
    EXPECT_EQ(Bonus.JubileeForecast(Company, D(2027, 3, 1), 2).size(), 0);
    EXPECT_EQ(Bonus.JubileeReminder(Company, D(2027, 3, 1)), QString());
    // The reminder takes no horizon and looks two months ahead by itself. One date fills both
    // places in the expected text, because QString::arg replaces every occurrence of the
    // lowest-numbered marker.
    EXPECT_EQ(Bonus.JubileeReminder(Company, D(2026, 1, 15)),
              QStringLiteral("Nagrody jubileuszowe w ciągu 2 miesięcy (2): Nowak Anna - 20 lat, %1; Starsza Maria - 20 lat, %1.")
                  .arg(DateToText(D(2026, 2, 28))));

    // An award granted takes its row out of the forecast.
    TJubileeAward a = NewAward(20, 2026, 3);
    Bonus.SaveJubileeAward(a, QStringLiteral("anna"));
    rows = Bonus.JubileeForecast(Company, D(2026, 3, 10), 2);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].PersonName, QStringLiteral("Starsza Maria"));
    EXPECT_TRUE(rows[0].Overdue);
    EXPECT_TRUE(Bonus.JubileeReminder(Company, D(2026, 3, 10)).endsWith(QStringLiteral(" (termin minął).")));
}

TEST_F(JubileeRepositoryTest, AwardsLandOnTheirItemAndStayOffApprovedLists)
{
    const qint32 contract = Contract(D(2000, 1, 1));
    TPayroll june = Repo.NewPayroll(Company, 2024, 6);
    Repo.SavePayroll(june, QStringLiteral("anna"));
    // The item exists before the award does. Saving the award has to find June's draft list by
    // year and month and put a component on this item, with the award's id as the component's
    // source.
    Repo.AddItem(june.Id, contract, QStringLiteral("anna"));

    TJubileeAward a = NewAward(25, 2024, 6);
    Bonus.SaveJubileeAward(a, QStringLiteral(" anna "));
    // The save writes back into the object passed in: the trimmed author, the number of the list
    // found and the amount paid there. The later checks rely on this refreshed object.
    EXPECT_EQ(a.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(a.PayrollNumber, june.Number);
    EXPECT_EQ(a.PaidAmount, M("5000"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwa || '/' || rodzaj || '/' || id_zrodla FROM lista_plac_skladnik WHERE rodzaj = 16")),
              QStringLiteral("Nagroda jubileuszowa za 25 lat pracy/16/%1").arg(a.Id));

    // Another pay month does not make it another award: one person gets the award for 25 years
    // once, and the message points to the list month of the first.
    TJubileeAward again = NewAward(25, 2024, 9);
    EXPECT_EQ(MessageOf([&] { Bonus.SaveJubileeAward(again, QStringLiteral("anna")); }),
              QStringLiteral("Nagroda za 25 lat pracy dla tego pracownika już jest (lista za %1).").arg(MonthYearText(2024, 6)));
    // The copy is taken before the next save, which raises the stored version. Saving the copy
    // afterwards must fail with the conflict error and name the user who saved last.
    TJubileeAward stale = a;
    Bonus.SaveJubileeAward(a, QStringLiteral("beata"));
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Bonus.SaveJubileeAward(stale, QStringLiteral("anna")); }),
              QStringLiteral("Nagrodę zmienił w międzyczasie inny użytkownik (beata) - zamknij okno i otwórz je ponownie."));

    Repo.ApprovePayroll(june.Id, QStringLiteral("anna"));
    const QString approved =
        QStringLiteral("Nagroda jubileuszowa jest na zatwierdzonej liście płac %1 - najpierw cofnij zatwierdzenie listy.").arg(june.Number);
    EXPECT_EQ(MessageOf([&] { Bonus.SaveJubileeAward(a, QStringLiteral("anna")); }), approved);
    EXPECT_EQ(MessageOf([&] { Bonus.DeleteJubileeAward(a.Id); }), approved);
    // The approved list blocks a new award as well when it is named directly by its id. The
    // message differs from the one above because this award is not on the list yet.
    TJubileeAward thirty = NewAward(30, 2024, 6);
    thirty.PayrollId = june.Id;
    EXPECT_EQ(MessageOf([&] { Bonus.SaveJubileeAward(thirty, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac %1 jest zatwierdzona - nagrodę można wypłacić na liście roboczej.").arg(june.Number));
    EXPECT_EQ(Bonus.GetJubileeAwards(Company, 0).size(), 1);
    EXPECT_TRUE(Bonus.GetJubileeAwards(Company, Person).first().Approved);
    // Deleting an id that has no row passes quietly for a user with the rights. The test of rights
    // below uses this: there a delete of such a row must throw.
    EXPECT_NO_THROW(Bonus.DeleteJubileeAward(999));
}

// A 7 000,00 award on a 7 000,00 salary in March 2026: contributions on the salary only (social 13,71 % = 959,70;
// health 9 % of 6 040,30 = 543,63), tax on both (14 000,00 - 959,70 - 250,00 = 12 790; 12 % - 300,00 = 1 235),
// net 14 000,00 - 959,70 - 543,63 - 1 235 = 11 261,67; the payer adds 20,48 % of 7 000,00 = 1 433,60.
TEST_F(JubileeRepositoryTest, AnAwardIsTaxedOnlyAndOutsideEveryContributionBase)
{
    // Sets the declaration on the rows stored so far, so it has to follow the person's creation in
    // the fixture's constructor. It is the source of the 300,00 taken off the tax: 12 % of 12 790
    // is 1 534,80, less 300,00 gives 1 234,80, rounded to 1 235.
    Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    const qint32 contract = Contract(D(2000, 1, 1), 0, 0, "7000");
    TPayroll march = Repo.NewPayroll(Company, 2026, 3);
    march.AccidentRate = M("1.67");
    Repo.SavePayroll(march, QStringLiteral("anna"));
    Repo.AddItem(march.Id, contract, QStringLiteral("anna"));
    TJubileeAward a = NewAward(25, 2026, 3);
    a.BaseSalary = a.Amount = M("7000");
    Bonus.SaveJubileeAward(a, QStringLiteral("anna"));

    // Read after the award is saved, since that save recomputes the item. The rows below hold a
    // reference into this list, so it must outlive them.
    const TPayrollItems items = Repo.GetItems(march.Id);
    ASSERT_EQ(items.size(), 1);
    const TPayrollItem& i = items[0];
    // The labour fund is 2,45 % of the salary alone, 171,50, and the employer's cost is the gross
    // of 14 000,00 plus 1 433,60. Had the award entered a base, the two bases would read 14000.
    const struct {
        const char* Name;
        Currency Actual;
        const char* Expected;
    } figures[] = {
        {"brutto", i.Gross, "14000"},          {"podstawa społeczna", i.SocialBase, "7000"},
        {"podstawa emerytalna", i.PensionBase, "7000"}, {"społeczne pracownika", i.InsuredSocial(), "959.70"},
        {"zdrowotna", i.Health, "543.63"},     {"podatek", i.Tax, "1235"},
        {"do wypłaty", i.Net, "11261.67"},     {"FP", i.LaborFund, "171.50"},
        {"koszt pracodawcy", i.EmployerCost(), "15433.60"},
    };
    for (const auto& f : figures)
        EXPECT_EQ(f.Actual, M(f.Expected)) << f.Name;
}

TEST_F(JubileeRepositoryTest, WritesAskTheRightFirst)
{
    Contract(D(2015, 3, 1));
    // The contract is saved first, while the fixture's user still has full rights. From here on
    // the user may only view payrolls.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    const struct {
        const char* Name;
        std::function<void()> Write;
    } writes[] = {
        {"thresholds", [&] { Bonus.SaveJubileeThresholds(Company, {{20, M("75")}}, QStringLiteral("anna")); }},
        {"setting", [&] { Bonus.SaveJubileeWithAllowances(Company, true, QStringLiteral("anna")); }},
        {"start", [&] { Bonus.SaveSeniorityStart(Company, Person, D(2010, 1, 1), QStringLiteral("anna")); }},
        {"period", [&] { Earlier(D(2010, 1, 1), D(2011, 1, 1)); }},
        {"award", [&] { TJubileeAward a = NewAward(20, 2025, 3); Bonus.SaveJubileeAward(a, QStringLiteral("anna")); }},
        {"period delete", [&] { Bonus.DeleteSeniorityPeriod(1); }},
        {"award delete", [&] { Bonus.DeleteJubileeAward(1); }},
    };
    for (const auto& w : writes)
        EXPECT_THROW(w.Write(), EPayrollError) << w.Name;
    // The five counts are added up, so a single row left by a refused write in any of the tables
    // makes the sum differ from 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM nagroda_jubileuszowa_prog) + (SELECT COUNT(*) FROM nagroda_jubileuszowa_ustawienia) + "
                                    "(SELECT COUNT(*) FROM pracownik_staz) + (SELECT COUNT(*) FROM staz_okres) + "
                                    "(SELECT COUNT(*) FROM nagroda_jubileuszowa)")),
              QStringLiteral("0"));
}

} // namespace bonustest
