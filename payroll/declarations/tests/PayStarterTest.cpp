// The starter pay components and bonus types: seeded once per company and scope, only into empty lists,
// names matched the way each list matches them, only for a user who may change payroll lists, and a failed
// scope left unmarked for the next opening.

#include "payroll/declarations/uPayStarter.h"

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include <gtest/gtest.h>

namespace {

// Registered is declared before the catalogue and the bonus repository, so it is constructed first
// and destroyed last: the payroll additions stay registered for as long as those two exist.
class PayStarterTest : public TPayrollStoreTest {
protected:
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    // The user name has blanks on both sides on purpose; the marks are expected to hold it
    // trimmed, as "kadrowa".
    static TPayrollAccess Access(TUserPermissions APayrolls = {upView, upAdd, upEdit})
    {
        return TPayrollAccess{QStringLiteral(" kadrowa "), {}, APayrolls};
    }

    // The repository is a parameter so that a test can seed through a second connection, as
    // another workstation would.
    TPayStarterResult Seed(TPayrollRepository& ARepo) { return SeedStarterCatalog(&ARepo, Company, Access()); }

    // The three row counts as components/bonus types/marks, so "13/3/2" is a full set with both
    // scopes marked. The rows are counted over the whole tables, not for one company.
    QString Counts()
    {
        return Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pelvan_skladnik) || '/' || (SELECT COUNT(*) FROM premia_rodzaj) || '/' || "
                                     "(SELECT COUNT(*) FROM pelvan_start)"));
    }

    // Goes through the catalogue, so the name is stored as that store tidies it. A test that needs
    // an untidy name has to write it by SQL.
    void OwnTemplate(const QString& AName)
    {
        TPayComponentTemplate t = NewPayComponentTemplate(Company, TPayComponentKind::pckBonus);
        t.Name = AName;
        Catalog.SaveTemplate(t, QStringLiteral("anna"));
    }

    void OwnBonusType(const QString& AName)
    {
        TBonusType t = TBonusType::New(Company);
        t.Name = AName;
        Bonuses.SaveBonusType(t, QStringLiteral("anna"));
    }

    TPayComponentCatalog Catalog{&Repo};
    TPayrollBonusRepository Bonuses{&Repo};
};

TEST_F(PayStarterTest, ANewCompanyGetsTheWholeSetAndBothMarksOnce)
{
    const TPayStarterResult first = Seed(Repo);
    EXPECT_EQ(first.ComponentsAdded, 13);
    EXPECT_EQ(first.BonusTypesAdded, 3);
    EXPECT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
    EXPECT_EQ(Counts(), QStringLiteral("13/3/2"));
    // The scope is stored as a number, 1 and 2, and each has a row of its own with the user who
    // seeded it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(zakres || ':' || utworzyl, ',') FROM (SELECT * FROM pelvan_start ORDER BY zakres)")),
              QStringLiteral("1:kadrowa,2:kadrowa"));

    const TPayStarterResult second = Seed(Repo);
    EXPECT_EQ(second.ComponentsAdded + second.BonusTypesAdded, 0);
    EXPECT_EQ(Counts(), QStringLiteral("13/3/2"));

    // Read back as stored, not as built.
    const TPayComponentTemplates stored = Catalog.GetTemplates(Company, false);
    const int i = TPayComponentTemplateArrayHelper::IndexOfName(stored, QStringLiteral("Dodatek stażowy"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(stored[i].Method, TPayComponentMethod::pcmSeniority);
    EXPECT_EQ(stored[i].Percent, Currency::FromInt(1));
    EXPECT_EQ(stored[i].SeniorityFrom, 5);
    EXPECT_EQ(stored[i].PercentMax, Currency::FromInt(20));
    EXPECT_EQ(stored[i].Kind, TPayComponentKind::pckAllowance);
    // All starters but the seniority allowance are plain amounts without percentages, so the other
    // 12 rows have to pass here. The row is left out by its Id, not by its place.
    for (const TPayComponentTemplate& t : stored) {
        if (t.Id != stored[i].Id) {
            EXPECT_TRUE(t.Method == TPayComponentMethod::pcmAmount && t.Percent.IsZero() && t.PercentMax.IsZero() && t.Active) << t.Name.toStdString();
        }
    }
    const int pension = TPayComponentTemplateArrayHelper::IndexOfName(stored, QStringLiteral("Odprawa emerytalna / rentowa"));
    ASSERT_GE(pension, 0);
    // This severance is taxed but carries no ZUS contributions. The flags are checked as read
    // back, since a column mixed up in storing would show only here.
    EXPECT_TRUE(stored[pension].Pit && !stored[pension].Zus && !stored[pension].Fixed && !stored[pension].SicknessBase);

    const TBonusTypes types = Bonuses.GetBonusTypes(Company, false);
    ASSERT_EQ(types.size(), 3);
    // The order of the list is not relied on. A name that fits neither of the first two branches
    // must be the third starter, so an unexpected type fails in the last one.
    for (const TBonusType& t : types) {
        if (t.Name == QStringLiteral("Premia frekwencyjna")) {
            EXPECT_EQ(t.AbsenceKinds, StarterAttendanceAbsenceKinds());
            // The kinds that must not cost an employee the bonus are named one by one. The
            // comparison above would still hold if the starter function itself began to include
            // one of them.
            EXPECT_FALSE(t.AbsenceKinds.Contains(TAbsenceKind::akPregnancy) || t.AbsenceKinds.Contains(TAbsenceKind::akLeave) ||
                         t.AbsenceKinds.Contains(TAbsenceKind::akMaternity) || t.AbsenceKinds.Contains(TAbsenceKind::akCare));
            EXPECT_EQ(t.AbsenceMode, TBonusAbsenceMode::bamForfeit);
        } else if (t.Name == QStringLiteral("Premia regulaminowa miesięczna")) {
            EXPECT_EQ(t.Method, TBonusMethod::bmPercent);
            EXPECT_EQ(t.Value, Currency::FromInt(10));
            EXPECT_EQ(t.AbsenceKinds, DefaultBonusAbsenceKinds());
        } else {
            EXPECT_EQ(t.Name, QStringLiteral("Premia uznaniowa"));
            EXPECT_EQ(t.Kind, TBonusKind::bkDiscretionary);
            EXPECT_TRUE(t.AbsenceKinds.IsEmpty());
        }
    }
}

// The two scopes are decided separately: one template of the company's own keeps all 13 components
// out, while the empty bonus list still gets its three. Both are marked all the same, hence 1/3/2.
TEST_F(PayStarterTest, AListOfItsOwnIsMarkedWithoutStarters)
{
    OwnTemplate(QStringLiteral("Premia kwartalna"));
    const TPayStarterResult r = Seed(Repo);
    EXPECT_EQ(r.ComponentsAdded, 0);
    EXPECT_EQ(r.BonusTypesAdded, 3);
    EXPECT_EQ(Counts(), QStringLiteral("1/3/2"));
}

TEST_F(PayStarterTest, ADeletedStarterBonusTypeStaysDeletedUntilAddedOnDemand)
{
    Seed(Repo);
    for (const TBonusType& t : Bonuses.GetBonusTypes(Company, false))
        if (t.Name == QStringLiteral("Premia uznaniowa"))
            Bonuses.DeleteBonusType(t.Id);
    // The automatic seeding respects the mark and leaves the deletion alone. The call on demand
    // below does not look at the mark: it adds what is missing by name, one type at first and then
    // none.
    EXPECT_EQ(Seed(Repo).BonusTypesAdded, 0);
    EXPECT_EQ(Counts(), QStringLiteral("13/2/2"));
    EXPECT_EQ(SeedStarterBonusTypes(&Bonuses, Company, QStringLiteral("anna")), 1);
    EXPECT_EQ(SeedStarterBonusTypes(&Bonuses, Company, QStringLiteral("anna")), 0);
}

TEST_F(PayStarterTest, NamesAreMatchedAsEachListMatchesThem)
{
    // The full numbers are 13 templates and 3 bonus types; each list that recognises the company's
    // own name adds one fewer. "Premia uznaniowa" and "Premia regulaminowa miesięczna" are
    // starters in both lists, "Dodatek stażowy" only among the templates.
    const struct {
        const char* Own;
        int TemplatesAdded;
        int BonusTypesAdded;
    } cases[] = {
        {"premia uznaniowa ", 12, 3},                // templates trimmed without case; bonus types keep the blank
        {"PREMIA UZNANIOWA", 12, 2},                 // both ignore the case of ASCII letters
        {"DODATEK STAŻOWY", 12, 3},                  // Polish letters without case only among templates
        {"PREMIA REGULAMINOWA MIESIĘCZNA", 12, 3},   // … so a capital Ę is another bonus-type name
        {"Premia regulaminowa MIESIĘCZNA", 12, 3},
        {"Premia regulaminowa MIESIęCZNA", 12, 2},
        {"Premia kwartalna", 13, 3},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("DELETE FROM pelvan_skladnik"));
        Exec(QStringLiteral("DELETE FROM premia_rodzaj"));
        // The name "x" matches no starter. It only provides one row in each table, which the
        // updates without a WHERE then rename to the name of the case.
        OwnTemplate(QStringLiteral("x"));
        OwnBonusType(QStringLiteral("x"));
        // Written past the stores' trimming, as an older program or an import left them.
        Exec(QStringLiteral("UPDATE pelvan_skladnik SET nazwa = '%1'").arg(QString::fromUtf8(c.Own)));
        Exec(QStringLiteral("UPDATE premia_rodzaj SET nazwa = '%1'").arg(QString::fromUtf8(c.Own)));
        // The functions for a single list are called directly, because SeedStarterCatalog would
        // refuse to add to lists that are not empty.
        EXPECT_EQ(SeedStarterTemplates(&Catalog, Company, QStringLiteral("anna")), c.TemplatesAdded) << c.Own;
        EXPECT_EQ(SeedStarterBonusTypes(&Bonuses, Company, QStringLiteral("anna")), c.BonusTypesAdded) << c.Own;
    }
    EXPECT_THROW(SeedStarterTemplates(nullptr, Company, {}), EArgumentNilException);
    EXPECT_THROW(SeedStarterBonusTypes(nullptr, Company, {}), EArgumentNilException);
}

TEST_F(PayStarterTest, OnlyAUserWhoMayChangePayrollListsNowSeeds)
{
    // Viewing payrolls and editing employment contracts: the right to edit belongs to another
    // module and must not open the payroll lists.
    SignInWith({QStringLiteral("PAYROLLS:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:edycja")});
    // The access handed in claims more than the session holds now; the session decides.
    for (const TUserPermissions passed : {TUserPermissions{upView}, TUserPermissions{upView, upEdit}}) {
        const TPayStarterResult r = SeedStarterCatalog(&Repo, Company, Access(passed));
        EXPECT_EQ(r.ComponentsAdded + r.BonusTypesAdded, 0);
        EXPECT_TRUE(r.Error.isEmpty());
    }
    // No marks either. Had the refused attempt left one, the user with enough rights further down
    // would get nothing.
    EXPECT_EQ(Counts(), QStringLiteral("0/0/0"));
    // The right to add is enough, without the right to view or edit.
    SignInWith({QStringLiteral("PAYROLLS:dodawanie")});
    EXPECT_EQ(SeedStarterCatalog(&Repo, Company, Access({upAdd})).ComponentsAdded, 13);
    // A missing repository is quietly passed over here, whereas the functions for a single list
    // throw on a null argument.
    EXPECT_EQ(SeedStarterCatalog(nullptr, Company, Access()).Error, QString());
}

TEST_F(PayStarterTest, ADatabaseWithoutTheMarksTableSeedsNothingSilently)
{
    Exec(QStringLiteral("DROP TABLE pelvan_start"));
    const std::unique_ptr<TDbConnection> fresh = Db.OpenConnection(); // table answers are cached per connection
    TPayrollRepository repo(fresh.get(), Rates, {});
    // Without the table the scope counts as seeded. Otherwise the starters would be added with no
    // mark to record it.
    EXPECT_TRUE(StarterSeeded(repo, Company, TPayStarterScope::pssComponents));
    const TPayStarterResult r = Seed(repo);
    EXPECT_EQ(r.ComponentsAdded + r.BonusTypesAdded, 0);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // Counts() cannot be used here, as its query reads the table that was dropped.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pelvan_skladnik")), QStringLiteral("0"));
}

TEST_F(PayStarterTest, TwoWorkstationsAddOneSet)
{
    // The connection is declared before the repository that uses its raw pointer, so it is
    // destroyed after it.
    const std::unique_ptr<TDbConnection> other = Db.OpenConnection();
    TPayrollRepository repo(other.get(), Rates, {});
    EXPECT_EQ(Seed(Repo).ComponentsAdded, 13);
    // The second connection has to see the rows and marks written by the first, and treats them as
    // work already done, not as an error.
    const TPayStarterResult r = Seed(repo);
    EXPECT_EQ(r.ComponentsAdded + r.BonusTypesAdded, 0);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // A mark the other workstation wrote first is no failure.
    EXPECT_NO_THROW(MarkStarterSeeded(repo, Company, TPayStarterScope::pssBonusTypes, QStringLiteral("anna")));
    // The repeated mark added no third row.
    EXPECT_EQ(Counts(), QStringLiteral("13/3/2"));
}

TEST_F(PayStarterTest, AFailedScopeIsRolledBackAndTriedAgainNextTime)
{
    // The trigger refuses one single component by name, so the failure comes in the middle of the
    // set, when others may already have been inserted.
    Exec(QStringLiteral("CREATE TRIGGER no_award BEFORE INSERT ON pelvan_skladnik WHEN NEW.nazwa = 'Nagroda uznaniowa' "
                        "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
    const TPayStarterResult failed = Seed(Repo);
    EXPECT_FALSE(failed.Error.isEmpty());
    // The result counts what was kept, not what was tried: rows taken back by the rollback are not
    // reported as added.
    EXPECT_EQ(failed.ComponentsAdded, 0);
    // The bonus types are at zero too, although the trigger does not touch them, and no mark is
    // left for either scope.
    EXPECT_EQ(Counts(), QStringLiteral("0/0/0"));
    EXPECT_FALSE(StarterSeeded(Repo, Company, TPayStarterScope::pssComponents));

    Exec(QStringLiteral("DROP TRIGGER no_award"));
    const TPayStarterResult again = Seed(Repo);
    // All 13 are added and not just a remainder, which shows that nothing of the failed attempt
    // had stayed behind.
    EXPECT_EQ(again.ComponentsAdded, 13);
    EXPECT_EQ(again.BonusTypesAdded, 3);
    EXPECT_TRUE(again.Error.isEmpty());
}

} // namespace
