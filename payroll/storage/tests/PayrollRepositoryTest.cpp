// The payroll repository's frame: construction, the company check, transactions, what uses a person, and
// the program-wide extension points.

#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "db/uDbTransaction.h"

namespace {

// Exercises the payroll repository against a fixture that supplies the database, one registered
// company and the repository itself. The tests on transactions and person usage write rows with
// plain SQL and then ask the repository what it makes of them. The tests on extension points go
// through static register calls whose effect is program-wide, not tied to one repository object,
// so a leftover entry would reach the next test. Each of those tests therefore starts with a scope
// object that knows its keys and clears them when the test ends, even after a failed assertion.
class PayrollRepositoryTest : public TPayrollStoreTest {};

// Registrations of one test, removed at its end so that a whole run stays clean.
struct TRegistrationScope {
    // Keys are listed before anything is registered, so an early exit from a test still removes
    // what was added by then. Listing a key that never got registered, or was already removed,
    // does no harm, because unregistering an unknown key changes nothing.
    QStringList Components, Warnings, Locks;
    bool Norm = false;
    ~TRegistrationScope()
    {
        for (const QString& k : Components)
            TPayrollRepository::UnregisterComponentProvider(k);
        for (const QString& k : Warnings)
            TPayrollRepository::UnregisterItemWarningProvider(k);
        for (const QString& k : Locks)
            TPayrollRepository::UnregisterPayrollLedgerLockCheck(k);
        // The daily norm has a single slot without a key, so it is emptied by registering an empty
        // function. The flag keeps the other tests from touching that slot.
        if (Norm)
            TPayrollRepository::RegisterDailyNormProvider({});
    }
};

// Sets the name alone and leaves the other fields at their defaults; the name is enough to tell
// which provider a component came from.
TPayComponent Component(const QString& AName)
{
    TPayComponent c;
    c.Name = AName;
    return c;
}

TEST_F(PayrollRepositoryTest, ConstructionRefusesAMissingConnectionAndAnotherProvider)
{
    EXPECT_EQ(MessageOf([] { TPayrollRepository r(nullptr, {}, {}); }), QStringLiteral("Repozytorium kadr i płac wymaga połączenia z bazą danych."));
    // This connection is never opened, so the refusal must rest on the provider name alone, before
    // any query is sent.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf([&] { TPayrollRepository r(&other, {}, {}); }),
              QStringLiteral("Moduł kadr i płac jest obsługiwany w bazach SQL Server i SQLite (wybrano: Oracle)."));
    // Names match without regard to case but as a whole: "SQLITE" passes, while "SQL Server
    // Compact" is refused although it starts with a supported name. An empty name is refused too.
    for (const char* provider : {"SQL Server", "sqlite", "SQLITE"})
        EXPECT_TRUE(TPayrollRepository::IsSupportedProvider(QString::fromLatin1(provider))) << provider;
    for (const char* provider : {"SQL Server Compact", "", "Oracle"})
        EXPECT_FALSE(TPayrollRepository::IsSupportedProvider(QString::fromLatin1(provider))) << provider;
}

TEST_F(PayrollRepositoryTest, RequireCompanyFindsTheRegisteredCompanyOnly)
{
    EXPECT_EQ(Repo.RequireCompany(Company).Id, Company);
    // The id is derived from the fixture's company, so it stays different from the registered one
    // whatever number the database gave out. The message must carry the id asked for.
    EXPECT_EQ(MessageOf([&] { Repo.RequireCompany(Company + 100); }), QStringLiteral("Nie znaleziono firmy (id %1).").arg(Company + 100));
    EXPECT_EQ(MessageOf([&] { Repo.RequireCompany(0); }), QStringLiteral("Nie znaleziono firmy (id 0)."));
}

TEST_F(PayrollRepositoryTest, AnOuterTransactionRollsBackTheInnerOneToo)
{
    // The person is stored before the transaction starts, so the rollback below does not take the
    // row away and it can still be asked about at the end.
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const auto insertList = [&](const char* ANumber) {
        Exec(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (%1, '%2', 2025, 1, '2025-01-31')")
                 .arg(Company)
                 .arg(QString::fromLatin1(ANumber)));
    };
    // The inner call joins the transaction already open on the connection instead of starting its
    // own. The exception comes after both inserts, so a count of 0 afterwards shows that the list
    // from the finished inner body went with the outer one, and that the exception still reached
    // the caller.
    EXPECT_THROW(RunInTransaction(Repo.Connection(), [&] {
        RunInTransaction(Repo.Connection(), [&] { insertList("LP/1/2025"); });
        EXPECT_TRUE(Db.Connection().InTransaction()) << "the inner body commits nothing by itself";
        insertList("LP/2/2025");
        throw EPayrollError(QStringLiteral("przerwane"));
    }),
                 EPayrollError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac")), QStringLiteral("0"));
    // Reuses the number of the list that was rolled back. List numbers are unique within a
    // company, so this insert would be refused if the first row had survived.
    RunInTransaction(Repo.Connection(), [&] { insertList("LP/1/2025"); });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac")), QStringLiteral("1"));
    // The list stored above has no items, so nothing ties it to the person.
    EXPECT_TRUE(Repo.PersonUsage(person).isEmpty());
}

// Rows are added in the reverse of the order in which the registers are searched. Each new row
// takes over the answer while the older ones stay: first deductions, then PPK over deductions,
// then the employment contract over both. Adding them the other way round would give the same
// answer three times and prove no order.
TEST_F(PayrollRepositoryTest, PersonUsageNamesTheFirstRegisterThatHoldsThePerson)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    Exec(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (%1, %2, 1, '2025-01-01')").arg(Company).arg(person));
    EXPECT_EQ(Repo.PersonUsage(person), QStringLiteral("tytuły potrąceń"));
    Exec(QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od) VALUES (%1, %2, '2025-01-01')").arg(Company).arg(person));
    EXPECT_EQ(Repo.PersonUsage(person), QStringLiteral("wpisy PPK"));
    EXPECT_FALSE(Repo.Persons().PersonIsEmployee(person)) << "no contract of employment yet";
    Exec(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, stanowisko, "
                        "sposob_wynagrodzenia) VALUES (%1, %2, 'UP/1/2025', 1, '2025-01-02', '2025-01-02', 'Księgowa', 1)")
             .arg(Company)
             .arg(person));
    EXPECT_EQ(Repo.PersonUsage(person), QStringLiteral("umowy o pracę"));
    EXPECT_TRUE(Repo.Persons().PersonIsEmployee(person)) << "the windows call him pracownik";
    // The persons register asks the payroll before it deletes a person, and keeps it.
    EXPECT_TRUE(MessageOf([&] { Repo.Persons().DeletePerson(person); }).contains(QStringLiteral("umowy o pracę")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca WHERE id = %1").arg(person)), QStringLiteral("1"));
    // The counterpart: a person whom no payroll register holds is really deleted, so the refusal
    // above comes from the usage and not from deletion as such.
    const qint32 free = AddPerson(QStringLiteral("Wolna"), QStringLiteral("Ewa"));
    Repo.Persons().DeletePerson(free);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca WHERE id = %1").arg(free)), QStringLiteral("0"));
}

TEST_F(PayrollRepositoryTest, KeyedRegistriesRefuseNamelessOrEmptyEntriesAndReplaceByKeyInPlace)
{
    TRegistrationScope scope;
    scope.Components = {QStringLiteral("Dyzury"), QStringLiteral("Nauczyciele")};
    scope.Warnings = {QStringLiteral("zfss")};
    scope.Locks = {QStringLiteral("KH")};
    // These three functions are valid and return or do nothing, so in the blank-key rows below the
    // key is the only possible reason for a refusal.
    const TPayrollComponentProvider provider = [](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool) {
        return TPayComponents{};
    };
    const TPayrollItemWarningProvider warnings = [](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&) { return QStringList{}; };
    const TPayrollLedgerLockCheck check = [](TLedgerMonthLock&, TDbConnection&, const TPayroll&, TPayrollLedgerAction) {};
    // Blank means empty or spaces only, as the rows with three spaces, none and one space show. In
    // the rows without a function the key is good, and the message names it.
    const struct {
        const char* What;
        std::function<void()> Call;
        const char* Message;
    } refusals[] = {
        {"components, blank key", [&] { TPayrollRepository::RegisterComponentProvider(QStringLiteral("   "), provider); },
         "Dostawca składników listy płac bez nazwy."},
        {"components, no function", [&] { TPayrollRepository::RegisterComponentProvider(QStringLiteral("Dyzury"), {}); },
         "Dostawca składników listy płac Dyzury bez funkcji."},
        {"warnings, blank key", [&] { TPayrollRepository::RegisterItemWarningProvider(QString(), warnings); }, "Dostawca uwag listy płac bez nazwy."},
        {"warnings, no function", [&] { TPayrollRepository::RegisterItemWarningProvider(QStringLiteral("zfss"), {}); },
         "Dostawca uwag listy płac zfss bez funkcji."},
        {"locks, blank key", [&] { TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral(" "), check); },
         "Sprawdzenie księgi list płac bez nazwy."},
        {"locks, no function", [&] { TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral("KH"), {}); },
         "Sprawdzenie księgi list płac KH bez funkcji."},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(MessageOf(r.Call), QString::fromUtf8(r.Message)) << r.What;

    // The returned function owns its copy of the name, because the registry keeps it and calls it
    // after this lambda has returned.
    const auto named = [](const char* AName) {
        return [name = QString::fromUtf8(AName)](TPayrollRepository&, const TPayrollItem&, const TEmploymentContract&, bool) {
            return TPayComponents{Component(name)};
        };
    };
    TPayrollItem item;
    TEmploymentContract contract;
    // Nothing may be registered at this point, which also shows that the six refused calls left no
    // entry behind.
    EXPECT_TRUE(Repo.ProviderComponents(item, contract, true).isEmpty());
    TPayrollRepository::RegisterComponentProvider(QStringLiteral("Dyzury"), named("dyżur"));
    TPayrollRepository::RegisterComponentProvider(QStringLiteral("Nauczyciele"), named("godziny ponadwymiarowe"));
    // Keys are compared without regard to case, so this third registration replaces the first one:
    // three calls, two entries.
    TPayrollRepository::RegisterComponentProvider(QStringLiteral("DYZURY"), named("dyżur nowy"));
    const auto entries = TPayrollExtensions::Global().ComponentProviders.Entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, QStringLiteral("Dyzury")) << "the key stays as first written";
    const TPayComponents got = Repo.ProviderComponents(item, contract, true);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].Name, QStringLiteral("dyżur nowy")) << "replaced in its place, ahead of the later provider";
    EXPECT_EQ(got[1].Name, QStringLiteral("godziny ponadwymiarowe"));
    // An unknown key is ignored without an error. The next removal uses yet another spelling,
    // "dyzury", and still finds its entry, which leaves one provider.
    TPayrollRepository::UnregisterComponentProvider(QStringLiteral("nieznany"));
    EXPECT_EQ(TPayrollExtensions::Global().ComponentProviders.Entries().size(), 2);
    TPayrollRepository::UnregisterComponentProvider(QStringLiteral("dyzury"));
    EXPECT_EQ(Repo.ProviderComponents(item, contract, true).size(), 1);
}

TEST_F(PayrollRepositoryTest, DailyNormKeepsOnlyAnswersBelowEightHours)
{
    TRegistrationScope scope;
    scope.Norm = true;
    EXPECT_EQ(Repo.DailyNormMinutes(7, EncodeDate(2025, 3, 3)), 0) << "no provider";
    int answer = 0;
    TDateTime asked = 0;
    // The lambda holds references to the test's locals, so one registration serves all the rows
    // below, and it must not be called once the test has ended.
    TPayrollRepository::RegisterDailyNormProvider([&](TPayrollRepository&, qint32, TDateTime ADay) {
        asked = ADay;
        return answer;
    });
    // The result is in minutes, and 0 stands for no shorter norm. Eight hours are 480 minutes, so
    // 479 passes unchanged while 480 becomes 0, as does a negative answer.
    for (const auto& [given, expected] : {std::pair{480, 0}, std::pair{-1, 0}, std::pair{479, 479}, std::pair{0, 0}, std::pair{455, 455}}) {
        answer = given;
        EXPECT_EQ(Repo.DailyNormMinutes(7, EncodeDateTime(2025, 3, 3, 14, 30, 0, 0)), expected) << given;
    }
    EXPECT_EQ(asked, EncodeDate(2025, 3, 3)) << "the provider is asked for the whole day";
    // 300 would be a valid answer, so the 0 comes from the missing contract and not from the
    // provider.
    answer = 300;
    EXPECT_EQ(Repo.DailyNormMinutes(0, EncodeDate(2025, 3, 3)), 0) << "contract 0";
}

TEST_F(PayrollRepositoryTest, LedgerLockTakesTheFirstCheckThatReportsAWholeMonth)
{
    TRegistrationScope scope;
    scope.Locks = {QStringLiteral("bez miesiaca"), QStringLiteral("KH"), QStringLiteral("awaria")};
    TPayroll payroll;
    // With no check registered the month counts as open, and there is no warning either.
    EXPECT_FALSE(Repo.PayrollLedgerLock(payroll, TPayrollLedgerAction::plaApprove).IsLocked());
    EXPECT_TRUE(Repo.PayrollApproveWarning(payroll).isEmpty());
    int asked = 0;
    // Checks run in the order of registration, so this one must come first: it fills in a year but
    // month 0, and the search has to go on to the next check.
    TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral("bez miesiaca"), [&](TLedgerMonthLock& L, TDbConnection&, const TPayroll&, TPayrollLedgerAction) {
        ++asked;
        L = TLedgerMonthLock::Make(2025, 0, QStringLiteral("KH"));
    });
    TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral("KH"), [&](TLedgerMonthLock& L, TDbConnection&, const TPayroll&, TPayrollLedgerAction) {
        ++asked;
        L = TLedgerMonthLock::Make(2025, 3, QStringLiteral("KH"));
    });
    const TLedgerMonthLock lock = Repo.PayrollLedgerLock(payroll, TPayrollLedgerAction::plaUnapprove);
    EXPECT_EQ(asked, 2) << "a year without a month is no lock: the next check is asked";
    EXPECT_EQ(lock.Month, 3);
    EXPECT_EQ(Repo.PayrollApproveWarning(payroll), lock.ApproveWarning(QStringLiteral("lista płac")));

    // The lock from "KH" would end the search before the failing check is reached. The check that
    // reports month 0 stays, since it does not stop the search.
    TPayrollRepository::UnregisterPayrollLedgerLockCheck(QStringLiteral("KH"));
    TPayrollRepository::RegisterPayrollLedgerLockCheck(QStringLiteral("awaria"), [](TLedgerMonthLock&, TDbConnection&, const TPayroll&, TPayrollLedgerAction) {
        throw EPayrollError(QStringLiteral("brak połączenia z księgą"));
    });
    // Asking for the warning does not let the exception out: its message is appended to a text
    // saying that the month was not checked, so a failure is not mistaken for an open month.
    EXPECT_EQ(Repo.PayrollApproveWarning(payroll), QStringLiteral("Nie sprawdzono, czy miesiąc księgi listy płac jest otwarty: brak połączenia z księgą"));
}

TEST_F(PayrollRepositoryTest, ThePersonsRegisterStampsWithThePayrollClockSetLater)
{
    const TDateTime stamp = EncodeDateTime(2025, 6, 30, 12, 0, 0, 0);
    // The clock is set on a repository that already exists, and the persons register must return
    // that same clock. In Clock()() the first call fetches the function and the second runs it.
    Repo.SetClock([stamp] { return stamp; });
    EXPECT_EQ(Repo.Persons().Clock()(), stamp);
    EXPECT_TRUE(Repo.Posting() == nullptr);
    EXPECT_TRUE(Repo.AbsenceNotify() == nullptr);
}

} // namespace
