// The session of one connection: what it installs and removes, the persons a trip is ordered for from
// the persons register and the payroll, and the consent warning from the HR records.

#include "trips/uBusinessTripParental.h"
#include "trips/uBusinessTripSession.h"

#include "TripStoreSupport.h"

#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"


namespace {

// Which of the nine slots are filled, in the order of their declaration.
QString FilledHooks()
{
    // A slot counts as filled when its function object holds a target. The string is read by
    // position: 1 persons, 2 consent, 3 vehicles, 4 cash payment, 5 transfer payment, 6 payroll
    // lock, 7 payroll payments, 8 cash desks, 9 payroll recalculation. Another order here would
    // change the meaning of the expected strings below.
    const bool filled[] = {bool(TripPersonsHook),        bool(TripConsentHook),         bool(TripVehiclesHook),
                           bool(TripCashPaymentHook),    bool(TripTransferPaymentHook), bool(TripPayrollLockHook),
                           bool(TripPayrollPaymentsHook), bool(TripCashDesksHook),      bool(TripPayrollRecalcHook)};
    QString s;
    for (bool f : filled)
        s += f ? u'1' : u'0';
    return s;
}

// Joins the payroll store with the trip tables and works on the base's Repo, Company and Db. The
// hooks are globals that outlive a test, so whatever one test left in them would be met by the
// next.
class BusinessTripSessionTest : public TPayrollStoreTest {
protected:
    BusinessTripSessionTest()
    {
        RegisterBusinessTripMigrations();
        // A fixed today, 15 June 2025 at 9:00, decides which contract is in force. With the real
        // clock the contract starting on 1 July 2025 would stop being a future one.
        Repo.SetClock([] { return EncodeDateTime(2025, 6, 15, 9, 0, 0, 0); });
    }
    // Clearing in the destructor also covers a test that stopped early at an ASSERT.
    ~BusinessTripSessionTest() override { ClearTripHooks(); }

    // An AEnd of 0 stands for a contract without an end date. The number is drawn for 2025
    // whatever year AStart falls in.
    void Contract(qint32 APerson, TDateTime AStart, TDateTime AEnd, const char* APosition)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        c.Number = Repo.NextContractNumber(Company, 2025);
        c.EndDate = AEnd;
        c.Position = QString::fromUtf8(APosition);
        c.MonthlySalary = Currency::FromInt(6000);
        Repo.SaveContract(c, QStringLiteral("anna"));
    }
    // One text per person, such as "Kowal Jan|Magazynier|", lets a single comparison check order,
    // names and blanks: a missing position or account leaves its place empty.
    QStringList Listed(TTripPersonKind AKind)
    {
        QStringList rows;
        for (const TTripPersonOption& o : TBusinessTripSession::Persons(&Repo, Company, AKind))
            rows << QStringLiteral("%1|%2|%3").arg(o.Name, o.Position, o.BankAccount);
        return rows;
    }
    // Only the module's row in wersja_bazy goes; its tables and their data stay. An empty answer
    // afterwards can't be put down to a missing table.
    void ForgetModule(const char* AModule)
    {
        Exec(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = '%1'").arg(QLatin1String(AModule)));
    }
};

TEST_F(BusinessTripSessionTest, CreateInstallsTheHooksAndDestroyEmptiesAllNine)
{
    EXPECT_EQ(MessageOf<EArgumentException>([] { TBusinessTripSession(nullptr, nullptr, nullptr, nullptr); }),
              QString::fromUtf8("Sesja delegacji wymaga połączenia z bazą danych."));
    // The refused constructor must leave no hook behind, because no destructor runs for an object
    // whose constructor threw.
    EXPECT_EQ(FilledHooks(), QStringLiteral("000000000"));

    EXPECT_TRUE(TBusinessTripSession::IsSupported(&Db.Connection()));
    EXPECT_FALSE(TBusinessTripSession::IsSupported(nullptr));
    // Created but not opened: a connection object alone is not enough.
    TDbConnection closed(QStringLiteral("SQLite"));
    EXPECT_FALSE(TBusinessTripSession::IsSupported(&closed));

    {
        // The braces end the session's life, so the check after them sees what its destructor did.
        // Without a payroll repository the persons hook is still installed and answers with an
        // empty list.
        TBusinessTripSession withoutPayroll(&Db.Connection(), nullptr, nullptr, nullptr);
        EXPECT_EQ(FilledHooks(), QStringLiteral("100000000")) << "only the persons hook";
        EXPECT_TRUE(TripPersonOptions(Company, tpkEmployee).empty());
    }
    EXPECT_EQ(FilledHooks(), QStringLiteral("000000000"));

    {
        TBusinessTripSession session(&Db.Connection(), nullptr, nullptr, &Repo);
        EXPECT_EQ(&session.Repository().Connection(), &Db.Connection());
        EXPECT_EQ(session.Payroll(), &Repo);
        EXPECT_EQ(session.Repository().RateProvider().get(), &session.RateProvider());
        // With the payroll, five slots are filled: persons, consent, payroll lock, payroll
        // payments and payroll recalculation.
        EXPECT_EQ(FilledHooks(), QStringLiteral("110001101"));
        // What the other bridges install goes with the session as well.
        TripVehiclesHook = [](qint32) { return TTripVehicles(); };
        TripCashDesksHook = [](qint32) { return TTripCashDesks(); };
        // With the vehicles and cash desks above, these fill the four slots still at 0, so all
        // nine are set when the destructor runs. A destructor that removed just its own five would
        // leave 001110010.
        TripCashPaymentHook = TripTransferPaymentHook = [](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return true; };

        bool ran = false;
        // The runner takes a text, here the currency, and returns a function that is handed the
        // work. This one only notes that it was called and doesn't run the work, so no rate is
        // fetched.
        session.SetRateFetchRunner([&](const QString&) { return [&](const std::function<void()>&) { ran = true; }; });
        ASSERT_TRUE(session.RateProvider().FetchRunner());
        session.RateProvider().FetchRunner()(QStringLiteral("EUR"))([] {});
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(FilledHooks(), QStringLiteral("000000000"));
}

TEST_F(BusinessTripSessionTest, EmployeesGetThePositionOfTheContractInForceOrTheNextOne)
{
    const qint32 current = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // On 15 June 2025 the first contract has been over since 31 March and the second, open-ended
    // from 1 April, is in force, so the position must be the second one's.
    Contract(current, EncodeDate(2024, 1, 1), EncodeDate(2025, 3, 31), "Stażystka");
    Contract(current, EncodeDate(2025, 4, 1), 0, "Księgowa");
    const qint32 future = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    // Nothing is in force for this person on 15 June, so the position comes from the contract that
    // starts on 1 July.
    Contract(future, EncodeDate(2025, 7, 1), 0, "Magazynier");
    AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 inactive = AddPerson(QStringLiteral("Zieliński"), QStringLiteral("Piotr"));
    // Four persons are added but three are expected: aktywny = 0 takes this one off both lists.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1").arg(inactive));
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET rachunek = '61109010140000071219812874' WHERE id = %1").arg(current));

    // The list is ordered by name, not by the order of adding. A person without a contract stays
    // on it with an empty position.
    EXPECT_EQ(Listed(tpkEmployee), (QStringList{QStringLiteral("Adamska Ewa||"), QStringLiteral("Kowal Jan|Magazynier|"),
                                                QString::fromUtf8("Nowak Anna|Księgowa|61109010140000071219812874")}));
    // The same persons as another kind lose the position, even with a contract in force, but keep
    // the bank account.
    EXPECT_EQ(Listed(tpkOther), (QStringList{QStringLiteral("Adamska Ewa||"), QStringLiteral("Kowal Jan||"),
                                             QStringLiteral("Nowak Anna||61109010140000071219812874")}));
    // A user of trips alone chooses among the same persons; a user of neither sees none.
    SignInWith({QStringLiteral("DELEGACJE:dodawanie")});
    EXPECT_EQ(Listed(tpkEmployee).size(), 3);
    EXPECT_EQ(Listed(tpkOther).size(), 3);
    SignInWith({QStringLiteral("KR_DOCUMENTS:podglad")});
    EXPECT_TRUE(Listed(tpkEmployee).isEmpty());
    // The previous user saw nobody, so rights are given back before the hook is asked.
    SignInWith({QStringLiteral("DELEGACJE:podglad"), QStringLiteral("EMPLOYMENT_CONTRACTS:podglad"), QStringLiteral("PAYROLLS:podglad")});
    // Through the hook the session installs.
    TBusinessTripSession session(&Db.Connection(), nullptr, nullptr, &Repo);
    const TTripPersonOptions hooked = TripPersonOptions(Company, tpkEmployee);
    ASSERT_EQ(hooked.size(), 3u);
    // Index 2 is Nowak, the last of the three by name.
    EXPECT_EQ(hooked[2].Id, current);
    EXPECT_EQ(hooked[2].Kind, tpkEmployee);
}

TEST_F(BusinessTripSessionTest, PersonsAnswerEmptyWithoutTheirTablesOrOnAFailure)
{
    AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // Each row has one reason to answer before any read: a kind that isn't taken from the
    // register, no company, or no repository.
    const struct {
        const char* Name;
        TPayrollRepository* Payroll;
        qint32 Company;
        TTripPersonKind Kind;
    } empty[] = {
        {"owner", &Repo, Company, tpkOwner},
        {"cooperating", &Repo, Company, tpkCooperating},
        {"company 0", &Repo, 0, tpkEmployee},
        {"no payroll", nullptr, Company, tpkOther},
    };
    // None of them may read: the register's table is gone, so a read would fail and log.
    Exec(QStringLiteral("ALTER TABLE umowa_wykonawca RENAME TO umowa_wykonawca_poza"));
    for (const auto& c : empty)
        EXPECT_TRUE(TBusinessTripSession::Persons(c.Payroll, c.Company, c.Kind).empty()) << c.Name;

    // The same missing table with a kind that is read: the error doesn't reach the caller, who
    // gets an empty list while the cause goes to the log.
    const QString logged = TripLoggedText([&] { EXPECT_TRUE(Listed(tpkOther).isEmpty()); });
    EXPECT_TRUE(logged.contains(QString::fromUtf8("BŁĄD"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QString::fromUtf8("Delegacje - nie można odczytać osób z kartoteki kadr: "))) << logged.toStdString();
    // The table must be back before the module checks, or their empty lists would come from the
    // failed read.
    Exec(QStringLiteral("ALTER TABLE umowa_wykonawca_poza RENAME TO umowa_wykonawca"));

    // Employees need the module "Place" while other persons don't. Without "Umowy" neither list is
    // read, so that row has to go second.
    ForgetModule("Place");
    EXPECT_EQ(Listed(tpkOther), QStringList{QStringLiteral("Nowak Anna||")});
    EXPECT_TRUE(Listed(tpkEmployee).isEmpty());
    ForgetModule("Umowy");
    EXPECT_TRUE(Listed(tpkOther).isEmpty());
    EXPECT_TRUE(Listed(tpkEmployee).isEmpty());
}

TEST_F(BusinessTripSessionTest, TheConsentCheckAsksTheHrRecordsForTheTripsDays)
{
    EXPECT_EQ(MessageOf<EArgumentException>([] { TBusinessTripParental::Register(nullptr); }),
              QString::fromUtf8("Kontrola uprawnień rodzicielskich wymaga repozytorium kadr."));
    CreateParentalRightsSchema(Db.Connection());
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031520024"));
    TParentalRightsRepository rights(&Repo);
    TPregnancyPeriod pregnancy = NewPregnancyPeriod(Company, anna);
    // The pregnancy starts on 10 March 2025, and the trips below are placed just before, on and
    // after that day.
    pregnancy.DateFrom = EncodeDate(2025, 3, 10);
    rights.SavePregnancy(pregnancy, QStringLiteral("anna"));
    // A person of 0 is replaced by anna here, so the check for no person further down has to call
    // TripConsentCheck directly.
    const auto check = [&](TDateTime ADeparture, TDateTime AReturn, qint32 APerson = 0) {
        return TripConsentCheck(&Repo, Company, APerson ? APerson : anna, ADeparture, AReturn);
    };
    const QString warning = check(TripAt(2025, 3, 11, 8), TripAt(2025, 3, 12, 20));
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_EQ(warning, warning.trimmed());
    EXPECT_FALSE(check(TripAt(2025, 3, 9, 8), TripAt(2025, 3, 10, 20)).isEmpty()) << "the return day counts";
    EXPECT_EQ(check(TripAt(2025, 3, 5, 8), TripAt(2025, 3, 9, 20)), QString()) << "before the pregnancy";
    // A return on 1 March with a departure on 10 March is checked as 10 March alone, which is
    // within the pregnancy. The next line does the same with 9 March, one day too early.
    EXPECT_FALSE(check(TripAt(2025, 3, 10, 8), TripAt(2025, 3, 1, 20)).isEmpty()) << "a return before the departure: the departure day";
    EXPECT_EQ(check(TripAt(2025, 3, 9, 8), TripAt(2025, 3, 1, 20)), QString()) << "a return before the departure: nothing before it";

    // Without a departure or a person nothing is read: the missing table would be reported otherwise.
    Exec(QStringLiteral("ALTER TABLE umowa_wykonawca RENAME TO umowa_wykonawca_poza"));
    EXPECT_EQ(check(0, TripAt(2025, 3, 12, 20)), QString());
    EXPECT_EQ(TripConsentCheck(&Repo, Company, 0, TripAt(2025, 3, 11, 8), TripAt(2025, 3, 12, 20)), QString());
    EXPECT_EQ(TripConsentCheck(nullptr, Company, anna, TripAt(2025, 3, 11, 8), TripAt(2025, 3, 12, 20)), QString());
    // Unlike the persons list, a failed read is told to the user as text. An empty answer would
    // look like a trip that needs no consent.
    EXPECT_TRUE(check(TripAt(2025, 3, 11, 8), TripAt(2025, 3, 12, 20))
                    .startsWith(QString::fromUtf8("Nie można sprawdzić uprawnień rodzicielskich pracownika: ")));
    Exec(QStringLiteral("ALTER TABLE umowa_wykonawca_poza RENAME TO umowa_wykonawca"));

    // Through the hook of a session with the payroll, for an employee's trip.
    TBusinessTripSession session(&Db.Connection(), nullptr, nullptr, &Repo);
    // The same person and days as in the first check, so the hook must give the very same text.
    TBusinessTrip trip = TBusinessTrip::New(Company, tpkEmployee, EncodeDate(2025, 3, 11));
    trip.PersonId = anna;
    trip.DepartureAt = TripAt(2025, 3, 11, 8);
    trip.ReturnAt = TripAt(2025, 3, 12, 20);
    EXPECT_EQ(TripConsentWarning(trip), warning);
}

} // namespace
