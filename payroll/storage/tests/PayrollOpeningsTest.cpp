// Leave adjustments and a person's opening data from a previous program: their checks, the one record of a
// person and year, and the writes' rights.

#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "platform/testing/MessageOf.h"

namespace {

// Checks the records that bring a person's past into the program, leave corrections and the
// opening figures of a year, from their validation to their effect on a calculated payroll item.
// The fixture's helpers build valid records in memory, and the tests spoil one thing at a time to
// see which refusal answers. Amounts are given as text, so a limit such as 1000.01 is exact.
// Saving or deleting an opening also recalculates the person's item on a draft list, which the
// last test reads straight from its table.
Currency Po(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class PayrollOpeningsTest : public TPayrollStoreTest {
protected:
    // Initialised after the base fixture is built, so the database is ready when the person is
    // added.
    qint32 Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));

    // Nothing is stored here. The defaults make a valid record, so a case that changes one
    // argument is refused for that argument alone.
    TLeaveAdjustment Adjustment(const char* AHours, int AYear = 2025, const QString& ADescription = QStringLiteral("Urlop zaległy"))
    {
        TLeaveAdjustment a;
        a.CompanyId = Company;
        a.PersonId = Person;
        a.Year = AYear;
        a.Hours = Po(AHours);
        a.Description = ADescription;
        return a;
    }
    TPayrollOpening Opening()
    {
        TPayrollOpening o = TPayrollOpening::New(Company, Person, 2025, EncodeDate(2025, 7, 1));
        o.Revenue = Po("30000");
        o.Costs = Po("1500");
        // Set just under the yearly limit of 260 190, so that a single salary of 5000 is enough to
        // go over it in the last test.
        o.PensionBase = Po("258000");
        return o;
    }
};

TEST_F(PayrollOpeningsTest, AdjustmentsAreCheckedStoredAndDeleted)
{
    // An empty message means the record is accepted. Limits are tried from both sides where it
    // matters: 1000 hours pass and 1000.01 do not, while negative hours are allowed and only zero
    // is refused.
    const struct {
        const char* What;
        TLeaveAdjustment Record;
        const char* Message;
    } cases[] = {
        {"-8 hours", Adjustment("-8"), ""},
        {"1000 hours", Adjustment("1000"), ""},
        {"0 hours", Adjustment("0"), "Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie)."},
        {"1000.01 hours", Adjustment("1000.01"), "Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie)."},
        {"a description of blanks", Adjustment("8", 2025, QStringLiteral("   ")), "Podaj opis korekty (np. urlop zaległy z poprzedniego programu)."},
        {"201 characters", Adjustment("8", 2025, QString(201, u'x')), "Opis korekty - najwyżej 200 znaków."},
        {"year 1999", Adjustment("8", 1999), "Podaj rok korekty urlopu."},
        {"year 2101", Adjustment("8", 2101), "Podaj rok korekty urlopu."},
    };
    // Each case is copied because the table is const and the call needs a record it can change.
    for (auto c : cases)
        EXPECT_EQ(MessageOf([&] { Repo.AddLeaveAdjustment(c.Record, QStringLiteral(" kadrowa ")); }), QString::fromUtf8(c.Message)) << c.What;
    // Only the two accepted cases of the eight are stored, in the order they were added. The
    // blanks around the user's name are gone.
    const TLeaveAdjustments stored = Repo.GetLeaveAdjustments(Company, Person, 2025);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].Hours, Po("-8"));
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("kadrowa"));
    EXPECT_EQ(stored[0].PersonName, QStringLiteral("Nowak Anna"));
    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    // The person belongs to the fixture's company, so naming another company on the record is what
    // gets it refused.
    TLeaveAdjustment foreign = Adjustment("8");
    foreign.CompanyId = other;
    EXPECT_EQ(MessageOf([&] { Repo.AddLeaveAdjustment(foreign, QString()); }), QStringLiteral("Wybierz pracownika firmy."));
    Repo.DeleteLeaveAdjustment(stored[0].Id);
    Repo.DeleteLeaveAdjustment(stored[0].Id); // already gone: nothing happens
    EXPECT_EQ(Repo.PersonLeaveAdjustments(Person).size(), 1);
    EXPECT_TRUE(Repo.PersonLeaveAdjustments(Person + 100).isEmpty());
}

TEST_F(PayrollOpeningsTest, OneOpeningAPersonAndYearWithItsChecks)
{
    TPayrollOpening o = Opening();
    Repo.SaveOpening(o, QStringLiteral(" kadrowa "));
    EXPECT_GT(o.Id, 0);
    EXPECT_EQ(o.ModifiedBy, QStringLiteral("kadrowa"));
    // The first save gave the object its Id, so this one updates the same record instead of
    // meeting the one-per-year rule. The surrounding blanks are dropped from the notes.
    o.Notes = QStringLiteral("  poprawione  ");
    Repo.SaveOpening(o, QStringLiteral("kadrowa")); // the same record again
    TPayrollOpening found;
    ASSERT_TRUE(Repo.FindOpening(Person, 2025, found));
    EXPECT_EQ(found.Notes, QStringLiteral("poprawione"));
    EXPECT_EQ(found.PensionBase, Po("258000"));
    EXPECT_EQ(found.TransitionDate, EncodeDate(2025, 7, 1));
    EXPECT_FALSE(Repo.FindOpening(Person, 2024, found));

    // Same person and year but no Id, so it counts as a new record and collides with the stored
    // one.
    TPayrollOpening second = Opening();
    EXPECT_EQ(MessageOf([&] { Repo.SaveOpening(second, QString()); }),
              QStringLiteral("Dane z poprzedniego programu pracownika Nowak Anna na 2025 r. są już zapisane - popraw je."));
    TPayrollOpening january = Opening();
    // A year without a stored opening, so the duplicate check cannot answer first. The notes case
    // below uses 2026 for the same reason.
    january.Year = 2026;
    january.TransitionDate = EncodeDate(2026, 1, 1);
    EXPECT_EQ(MessageOf([&] { Repo.SaveOpening(january, QString()); }),
              QStringLiteral("Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się."));
    TPayrollOpening notes = Opening();
    notes.Year = 2026;
    notes.TransitionDate = EncodeDate(2026, 5, 4);
    // One character over the limit of 500.
    notes.Notes = QString(501, u'u');
    EXPECT_EQ(MessageOf([&] { Repo.SaveOpening(notes, QString()); }), QStringLiteral("Uwagi - najwyżej 500 znaków."));
    TPayrollOpening foreign = Opening();
    foreign.CompanyId = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf([&] { Repo.SaveOpening(foreign, QString()); }), QStringLiteral("Wybierz pracownika firmy."));
    // A 0 in the person's place asks for the whole company, so a record stored for anyone by
    // mistake would be counted too.
    EXPECT_EQ(Repo.GetOpenings(Company, 0).size(), 1) << "nothing written by the refusals";

    // Saved over a record another station deleted: refused, not reported as saved.
    TPayrollOpening stale = o;
    Repo.DeleteOpening(o.Id);
    Repo.DeleteOpening(o.Id); // already gone: nothing happens
    EXPECT_EQ(MessageOf([&] { Repo.SaveOpening(stale, QString()); }),
              QStringLiteral("Nie znaleziono danych z poprzedniego programu - mogły zostać usunięte."));
    EXPECT_TRUE(Repo.GetOpenings(Company, Person).isEmpty());
}

TEST_F(PayrollOpeningsTest, WritesNeedTheEmploymentContractsRights)
{
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    TLeaveAdjustment a = Adjustment("8");
    TPayrollOpening o = Opening();
    EXPECT_THROW(Repo.AddLeaveAdjustment(a, QString()), EPayrollError);
    EXPECT_THROW(Repo.SaveOpening(o, QString()), EPayrollError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM urlop_korekta")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pracownik_dane_poczatkowe")), QStringLiteral("0"));
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie")});
    // The same objects that were refused are now saved with the right to add, so only the missing
    // right stood in their way.
    Repo.AddLeaveAdjustment(a, QString());
    Repo.SaveOpening(o, QString());
    EXPECT_THROW(Repo.DeleteLeaveAdjustment(a.Id), EPayrollError) << "deleting needs the edit right";
    // The object has had an Id since the save above, which turns this into a change of a stored
    // record.
    EXPECT_THROW(Repo.SaveOpening(o, QString()), EPayrollError) << "a stored record needs the edit right";
}

TEST_F(PayrollOpeningsTest, TheOpeningEntersTheYearsPensionBaseLimit)
{
    TEmploymentContract c = NewEmploymentContract(Company, Person, EncodeDate(2025, 1, 2));
    c.Number = QStringLiteral("UP/1/2025");
    c.Position = QStringLiteral("Księgowa");
    c.MonthlySalary = Currency::FromInt(5000);
    Repo.SaveContract(c, QStringLiteral("anna"));
    TPayroll march = Repo.NewPayroll(Company, 2025, 3);
    Repo.SavePayroll(march, QStringLiteral("anna"));
    ASSERT_EQ(Repo.AddEmployees(march.Id, QStringLiteral("anna")), 1);
    // Reads one column without naming an item, which works because the list holds exactly one, as
    // asserted just above.
    const auto stored = [&](const char* AColumn) {
        return Scalar(QStringLiteral("SELECT %1 FROM lista_plac_pozycja").arg(QString::fromLatin1(AColumn))).toDouble();
    };
    EXPECT_DOUBLE_EQ(stored("podstawa_emerytalna"), 5000.0);
    TPayrollOpening o = Opening(); // 258 000,00 of pension base before the transition
    // No recalculation is called for here; the save does it. The pension base becomes the smaller
    // of 5000 and what is left of the limit, 2190, while the social base stays at 5000 because
    // that limit does not apply to it.
    Repo.SaveOpening(o, QStringLiteral("anna"));
    EXPECT_DOUBLE_EQ(stored("podstawa_emerytalna"), 2190.0) << "260 190,00 of the yearly limit less 258 000,00";
    EXPECT_DOUBLE_EQ(stored("podstawa_spoleczna"), 5000.0);
    Repo.DeleteOpening(o.Id);
    EXPECT_DOUBLE_EQ(stored("podstawa_emerytalna"), 5000.0) << "the delete recalculates too";
}

} // namespace
