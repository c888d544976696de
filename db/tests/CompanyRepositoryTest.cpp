/*
 * Runs the company repository against a temporary, fully migrated SQLite database and compares
 * both its answers and the stored rows with what is expected. A save passes through the sign-in
 * check, the cleaning and validation of fields and the search for duplicates, and each refusal
 * arrives as an ECompanyError whose exact text is checked. The signed-in user and the clock are
 * set outside the repository, so the fixture puts both in place before a test begins. Some tests
 * go round the repository with plain SQL to show that the database's own keys hold as well.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// ANip is taken as typed, so a test can pass "PL 526-025-02-74" and watch Save clean it. No Id is
// set, which makes Save add a new company.
TCompany NewBusiness(const QString& AShortName, const QString& ANip)
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.ShortName = AShortName;
    c.Name = AShortName + QStringLiteral(" spółka");
    c.Nip = ANip;
    return c;
}

// No NIP is given: this kind is told apart by its e-mail address.
TCompany NewRevenueRecords(const QString& AShortName, const QString& AEmail)
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckRevenueRecords);
    c.ShortName = AShortName;
    c.Name = AShortName;
    c.Email = AEmail;
    return c;
}

// Gives the message of the refusal, or an empty string when the save went through. The company is
// taken by value, so the Id and cleaned fields that Save fills in do not reach the caller; tests
// that need them call Save directly.
QString SaveError(TCompanyRepository& ARepository, TCompany ACompany)
{
    return MessageOf<ECompanyError>([&] { ARepository.Save(ACompany); });
}

} // namespace

// The base class is built first, so Db is already migrated when Repo takes the address of its
// connection. The administrator lets ordinary tests write without further setup, and the clock
// stands still until a test moves it.
class CompanyRepositoryTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    TFakeClock Clock{QDateTime(QDate(2026, 1, 15), QTime(10, 0))};
    TCompanyRepository Repo{&Db.Connection()};
};

// Nobody signed in adds and changes no company; a signed-in user does, whatever his rights. Deleting is an
// administrator's: a user with every right of every function and a former administrator are refused.
TEST_F(CompanyRepositoryTest, NobodyWritesCompaniesAndOnlyAnAdministratorDeletesOne)
{
    TCompany alfa = NewBusiness(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Repo.Save(alfa);
    // Joins every row into one text such as "1:Alfa", so an added, renamed or deleted company each
    // changes the result and one comparison covers all three.
    const auto stored = [&] {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT group_concat(id || ':' || nazwa_skrocona, ',') FROM firma"));
        q.Open();
        return q.Fields(0).AsString();
    };
    const QString before = stored();
    // A null user means that nobody is signed in; the fixture's administrator would otherwise let
    // everything through.
    SetSessionUser(nullptr);
    TCompany changed = alfa;
    changed.ShortName = QStringLiteral("Zmieniona");
    EXPECT_EQ(SaveError(Repo, changed), CompanySignInMessage);
    EXPECT_EQ(SaveError(Repo, NewBusiness(QStringLiteral("Beta"), QStringLiteral("1234563218"))), CompanySignInMessage);
    EXPECT_EQ(MessageOf<ECompanyError>([&] { Repo.Delete(alfa.Id); }), CompanyDeleteAdminMessage);
    EXPECT_EQ(stored(), before);

    // Built as an administrator and then demoted, so a refusal proves that the present flag counts
    // and not the one given at the start.
    auto demoted = std::make_shared<TFixedSessionUser>(QStringLiteral("byly"), true);
    demoted->SetAdmin(false);
    const struct {
        const char* Case;
        std::shared_ptr<ISessionUser> User;
    } others[] = {
        {"every right of every function", TFixedSessionUser::EveryRightBut(QStringLiteral("ola"), QStringLiteral("-"))},
        {"an administrator no more", demoted},
    };
    for (const auto& o : others) {
        SetSessionUser(o.User);
        EXPECT_EQ(MessageOf<ECompanyError>([&] { Repo.Delete(alfa.Id); }), CompanyDeleteAdminMessage) << o.Case;
        EXPECT_EQ(stored(), before) << o.Case;
    }
    // The user is not an administrator, yet the same change refused above now goes through: saving
    // needs just a sign-in.
    TFixedSessionUser::Install(QStringLiteral("ola"), false, 7);
    Repo.Save(changed);
    TCompany beta = NewBusiness(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    Repo.Save(beta);
    EXPECT_EQ(Repo.CompanyCount(), 2);
    // Reading back into the variable that was saved replaces its fields, so the name checked next
    // comes from the database.
    ASSERT_TRUE(Repo.FindById(alfa.Id, changed));
    EXPECT_EQ(changed.ShortName, QStringLiteral("Zmieniona"));
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    Repo.Delete(alfa.Id);
    EXPECT_EQ(Repo.CompanyCount(), 1);
}

TEST_F(CompanyRepositoryTest, OneCompanyPerNip)
{
    TCompany a = NewBusiness(QStringLiteral("Alfa"), QStringLiteral("PL 526-025-02-74"));
    Repo.Save(a);
    EXPECT_GT(a.Id, 0);
    // Save writes the cleaned NIP back into the object it was given, and the query below confirms
    // the same digits in the column.
    EXPECT_EQ(a.Nip, QStringLiteral("5260250274"));
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT nip FROM firma WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(a.Id);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("5260250274"));
    q.Close();
    // The duplicate is found after cleaning, so the spelling typed makes no difference. The
    // message shows the NIP with dashes and names the company that already has it.
    EXPECT_EQ(SaveError(Repo, NewBusiness(QStringLiteral("Beta"), QStringLiteral("PL 526-025-02-74"))),
              QStringLiteral("Firma z NIP 526-025-02-74 już istnieje (Alfa)."));
    EXPECT_EQ(Repo.CompanyCount(), 1);
    a.Name = QStringLiteral("Alfa po zmianie");
    EXPECT_EQ(SaveError(Repo, a), QString()); // its own NIP is no duplicate
    TCompany found;
    EXPECT_TRUE(Repo.FindByNip(QStringLiteral("526-025-02-74"), found));
    EXPECT_EQ(found.Name, QStringLiteral("Alfa po zmianie"));
    // Nothing is left of "PL --" once the prefix and dashes are removed, so there is no match. The
    // variable still held Alfa from the search before and has to be reset, which the Id of 0
    // shows.
    EXPECT_FALSE(Repo.FindByNip(QStringLiteral("PL --"), found));
    EXPECT_EQ(found.Id, 0);
}

TEST_F(CompanyRepositoryTest, RevenueRecordsAreUniquePerAddressAndKindsNeverChange)
{
    TCompany r1 = NewRevenueRecords(QStringLiteral("Ewidencja"), QStringLiteral("Jan@Example.pl"));
    Repo.Save(r1);
    EXPECT_EQ(r1.Email, QStringLiteral("jan@example.pl"));
    // Addresses are compared in lower case, so a different mix of capitals is still the same
    // address.
    EXPECT_EQ(SaveError(Repo, NewRevenueRecords(QStringLiteral("Druga"), QStringLiteral("JAN@example.PL"))),
              QStringLiteral("Ewidencja przychodów dla adresu jan@example.pl już istnieje (Ewidencja)."));
    TCompany b = NewBusiness(QStringLiteral("Firma"), QStringLiteral("5260250274"));
    b.Email = QStringLiteral("jan@example.pl");
    // A business may use the address of a revenue record, because the address is unique among
    // revenue records and not across both kinds.
    EXPECT_EQ(SaveError(Repo, b), QString());
    TCompany changed = r1;
    // The changed copy also receives a NIP, because a business without one would be refused for
    // that field and the rule about kinds would go untested.
    changed.Kind = TCompanyKind::ckBusiness;
    changed.Nip = QStringLiteral("1233000006");
    changed.Nip = QStringLiteral("7680002466");
    EXPECT_EQ(SaveError(Repo, changed),
              QStringLiteral("Nie można zmienić rodzaju firmy Ewidencja (Ewidencja przychodów (bez rozliczeń z US))."));
    TCompany stored;
    ASSERT_TRUE(Repo.FindById(r1.Id, stored));
    EXPECT_EQ(stored.Kind, TCompanyKind::ckRevenueRecords);
    TCompany gone = r1;
    // A company with an unknown Id is reported and not quietly added as a new one.
    gone.Id = 999;
    EXPECT_EQ(SaveError(Repo, gone), QStringLiteral("Firma o identyfikatorze 999 nie istnieje - mogła zostać usunięta."));
}

TEST_F(CompanyRepositoryTest, TimesNullsAndReadBack)
{
    TCompany c = NewBusiness(QStringLiteral("Gamma"), QStringLiteral("5260250274"));
    // The time of day is dropped on saving: 4 May 2020 13:00 comes back as the bare date.
    c.StartDate = EncodeDateTime(2020, 5, 4, 13, 0, 0, 0);
    Repo.Save(c);
    EXPECT_EQ(c.CreatedAt, c.ModifiedAt);
    EXPECT_EQ(c.StartDate, EncodeDate(2020, 5, 4));
    const TDateTime created = c.CreatedAt;
    // The clock does not run by itself, so without this step the second save would carry the same
    // time and ModifiedAt could not be seen to grow.
    Clock.AdvanceSeconds(90);
    c.Phone = QStringLiteral("600 100 200");
    Repo.Save(c);
    EXPECT_EQ(c.CreatedAt, created);
    EXPECT_GT(c.ModifiedAt, created);
    EXPECT_EQ(c.Phone, QStringLiteral("600100200"));
    // Empty fields go into the table as NULL, not as empty text or zero. The table holds a single
    // row here, so no condition is needed.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT email IS NULL, regon IS NULL, data_urodzenia IS NULL, telefon FROM firma"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    EXPECT_EQ(q.Fields(2).AsInteger(), 1);
    EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("600100200"));
    TCompany back;
    ASSERT_TRUE(Repo.FindById(c.Id, back));
    // On reading, NULL turns back into an empty string, and into 0.0 for a date.
    EXPECT_EQ(back.Email, QString());
    EXPECT_EQ(back.BirthDate, 0.0);
    TCompany invalid = c;
    invalid.Name.clear();
    EXPECT_EQ(SaveError(Repo, invalid), QStringLiteral("Podaj pełną nazwę firmy."));
}

TEST_F(CompanyRepositoryTest, ListSortedByPolishRulesThenId)
{
    // Saved out of order, each with its own NIP because duplicates are refused. L sorts before Ł
    // and Ł before M; "Łabędź" precedes "Łąka" because a comes before ą. "lis" and "Lis" are equal
    // when case is ignored, so the lower id, that of the one saved first, decides.
    const char* names[][2] = {{"Łąka", "5260250274"}, {"lis", "7680002466"}, {"Mewa", "1132853869"}, {"Lis", "5252248481"}, {"Łabędź", "9512345675"}};
    for (const auto& n : names) {
        TCompany c = NewBusiness(QString::fromUtf8(n[0]), QString::fromLatin1(n[1]));
        ASSERT_EQ(SaveError(Repo, c), QString()) << n[0];
    }
    QStringList order;
    for (const TCompany& c : Repo.GetCompanies())
        order << c.ShortName;
    EXPECT_EQ(order, (QStringList{"lis", "Lis", "Łabędź", "Łąka", "Mewa"}));
}

TEST_F(CompanyRepositoryTest, TheDatabaseKeysSpeakTheCompanysLanguage)
{
    TCompany c = NewBusiness(QStringLiteral("Delta"), QStringLiteral("5260250274"));
    Repo.Save(c);
    TCompany r = NewRevenueRecords(QStringLiteral("Ewa"), QStringLiteral("ewa@example.com"));
    Repo.Save(r);
    // Rows that passed no check of the repository (another program, another server session).
    const struct {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, data_utworzenia, data_modyfikacji) "
         "SELECT rodzaj, 'Kopia', nazwa, nip, data_utworzenia, data_modyfikacji FROM firma WHERE nip IS NOT NULL",
         "Firma z tym numerem NIP już istnieje."},
        {"INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, email, data_utworzenia, data_modyfikacji) "
         "SELECT rodzaj, 'Kopia', nazwa, email, data_utworzenia, data_modyfikacji FROM firma WHERE rodzaj = 2",
         "Ewidencja przychodów dla tego adresu e-mail już istnieje."},
    };
    for (const auto& k : cases) {
        try {
            Db.Connection().ExecSQL(QString::fromUtf8(k.Sql));
            ADD_FAILURE() << k.Sql;
        } catch (const EDatabaseError& e) {
            // The exception from the connection already carries the sentence meant for the user in
            // place of the database's own constraint text.
            EXPECT_EQ(e.Message(), QString::fromUtf8(k.Message));
        }
    }
    EXPECT_EQ(Repo.CompanyCount(), 2);
}

TEST_F(CompanyRepositoryTest, ACompanyWithRowsElsewhereIsNotDeleted)
{
    TCompany c = NewBusiness(QStringLiteral("Delta"), QStringLiteral("5260250274"));
    Repo.Save(c);
    // The table is made up for this test; its foreign key to firma is what ties the company to
    // data elsewhere.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE ustawienia (id_firma INTEGER NOT NULL REFERENCES firma (id))"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO ustawienia VALUES (%1)").arg(c.Id));
    try {
        Repo.Delete(c.Id);
        FAIL();
    } catch (const ECompanyError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie można usunąć firmy, która ma dane w programie (np. ustawienia podatkowe)."));
    }
    EXPECT_EQ(Repo.CompanyCount(), 1);
    // With the referring row gone the same company can be deleted, so the refusal was about the
    // data and not about the company.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM ustawienia"));
    Repo.Delete(c.Id);
    Repo.Delete(c.Id); // a missing id is no error
    EXPECT_EQ(Repo.CompanyCount(), 0);
}

TEST(CompanyRepository, RefusesMissingConnectionAndOtherProviders)
{
    EXPECT_THROW(TCompanyRepository(nullptr), EArgumentNilException);
    // The connection is never opened: the provider's name is enough for the constructor to refuse
    // it.
    TDbConnection pg(QStringLiteral("PostgreSQL"));
    try {
        TCompanyRepository r(&pg);
        FAIL();
    } catch (const ECompanyError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Firmy są obsługiwane w bazach SQL Server i SQLite (wybrano: PostgreSQL)."));
    }
    EXPECT_TRUE(TCompanyRepository::IsSupportedProvider(QStringLiteral("sqlite")));
}
