// The payroll hub over a session of its own: the tab and its groups, the services attached and detached,
// the tables prepared (or why not, in the log), the program data, and the business-trip session kept in
// step with the session through fake trip slots.

#include "PayrollHubTestSupport.h"
#include "efiling/uPayerSends.h"
#include "payroll/hub/uPayrollRates.h"
#include "payroll/hub/uVerbilPayroll.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/menu/uMenuPermissions.h"
#include "users/uUserRepository.h"

#include <QAction>

namespace {

// A trip session made of nothing but the connection and the payroll it was created with, which is
// enough to see whether the hub kept it or replaced it.
class TFakeTrips : public TPayrollTripSession {
public:
    TFakeTrips(TDbConnection* AConnection, TPayrollRepository* APayroll) : FConnection(AConnection), FPayroll(APayroll) {}
    TDbConnection* Connection() const override { return FConnection; }
    TPayrollRepository* Payroll() const override { return FPayroll; }

private:
    // Neither pointer is owned: the session's database and payroll have to live as long as the
    // fake is used.
    TDbConnection* FConnection;
    TPayrollRepository* FPayroll;
};

// The hubs of these tests read the fixture's own Session, so a test changes that session and then
// calls SessionChanged to see how the hub follows.
class VerbilPayrollTest : public PayrollHubTest {
protected:
    // The slots are global and their functions capture this fixture, so they are emptied before it
    // goes. The module is unregistered after every test, though just one of them registers it.
    void TearDown() override
    {
        PayrollTripSlots() = TPayrollTripSlots();
        TPayrollWindowCatalog::UnregisterModule(QStringLiteral("Delegacje"));
        PayrollHubTest::TearDown();
    }
    std::unique_ptr<TVerbilPayroll> Hub()
    {
        // The function returns the session as it is at the moment of the call, so the hub sees
        // what a test changed after the hub was made.
        return std::make_unique<TVerbilPayroll>(nullptr, &Layout, [this] { return Session; });
    }
    // Signed in with a company on the session's database, with the payroll linked.
    void SignIn(bool ACompany)
    {
        // Needs Connect first, as the user repository is built on the session's open database.
        Session.Users = std::make_shared<TUserRepository>(&Session.Database->UniConnection());
        Session.User.Id = 1;
        Session.User.Login = QStringLiteral("Admin");
        // An Id of 0 stands for no company chosen.
        Session.Company.Id = ACompany ? 1 : 0;
        TVerbilPayroll::Link(Session);
    }
    // Asks SQLite's own list of tables, so it works just for the SQLite databases of these tests.
    // COUNT(*) gives a row even when nothing matches, which is why the first field is read without
    // a check for an empty result.
    bool TableExists(const QString& ATable)
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = :n"));
        q.ParamByName(QStringLiteral("n")).SetAsString(ATable);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    }
    // Trip slots whose sessions are counted.
    void FakeTripSlots()
    {
        // Trips are supported on the same providers as the payroll, so in these tests the two
        // can't disagree about a connection.
        PayrollTripSlots().IsSupported = [](TDbConnection& AConnection) { return TPayrollRepository::IsSupportedProvider(AConnection.ProviderName()); };
        PayrollTripSlots().Create = [this](const TVerbilSession& ASession) {
            ++TripsMade;
            // The fake remembers the connection and the payroll of this moment; a later session
            // with another of either no longer matches it.
            return std::make_shared<TFakeTrips>(&ASession.Database->UniConnection(), ASession.Payroll.get());
        };
    }
    // Goes up with every creation: 1 after a repeated SessionChanged means the first trips were
    // kept, 2 means they were replaced.
    int TripsMade = 0;
};

} // namespace

TEST_F(VerbilPayrollTest, TheTabGetsItsOwnGroupsOnlyWhereNoneIsGiven)
{
    // Has to come before the hub is made, because the hub's builder takes its entries at
    // construction.
    FakeRows();
    EXPECT_EQ(MessageOf<EArgumentNilException>([this] { TVerbilPayroll hub(nullptr, nullptr, [this] { return Session; }); }),
              QStringLiteral("Zakładka kadr i płac wymaga menedżera pasków wstążki."));
    std::unique_ptr<TVerbilPayroll> alone = Hub();
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { alone->BuildTab(nullptr, nullptr, nullptr, nullptr); }),
              QStringLiteral("Zakładka kadr i płac wymaga wstążki."));
    TMenuPermissions permissions;
    // Without a trips and a rates bar from outside the hub makes those two groups itself, which
    // gives the six captions below.
    alone->BuildTab(&Ribbon, &permissions, nullptr, nullptr);
    QStringList captions;
    for (QToolBar* bar : alone->Bars()) captions.append(bar->windowTitle());
    EXPECT_EQ(captions, (QStringList{"Pelvan", "Płace", "Umowy cywilnoprawne", "Płatnik", "Delegacje", "Kartoteki"}));
    EXPECT_EQ(alone->Tab(), Tabs.value(QStringLiteral("Pelvan i płace")));
    EXPECT_TRUE(permissions.Containers().contains(alone->Tab()));
    for (QToolBar* bar : alone->Bars()) EXPECT_TRUE(permissions.Containers().contains(bar)) << bar->windowTitle().toStdString();
    EXPECT_EQ(alone->ButtonOf(QStringLiteral("PELVAN_PRZELEWY")), nullptr) << "shared outside the registers";
    // The indicators are shared too, yet they have a button here, in the group of the registers.
    ASSERT_TRUE(alone->ButtonOf(QStringLiteral("INDICATORS")));

    // The main window's trips and rates groups: four groups of its own.
    TAppRibbon otherRibbon;
    TAppRibbonLayout otherLayout(&otherRibbon);
    QToolBar* trips = otherLayout.AddBar(QStringLiteral("Delegacje"));
    QToolBar* rates = otherLayout.AddBar(QStringLiteral("Kursy i wskaźniki"));
    Groups.clear();
    // A second hub on a layout of its own, so the bars and buttons of the first can't be mistaken
    // for those checked below.
    TVerbilPayroll hub(nullptr, &otherLayout, [this] { return Session; });
    hub.BuildTab(&Ribbon, nullptr, trips, rates);
    // Six groups less the two handed in. Bars() lists the hub's own bars, without the ones it was
    // given.
    ASSERT_EQ(hub.Bars().size(), 4);
    EXPECT_FALSE(hub.Bars().contains(trips));
    EXPECT_FALSE(hub.Bars().contains(rates));
    // The button of a group that was given from outside is put on that bar and belongs to it.
    EXPECT_EQ(hub.ButtonOf(QStringLiteral("INDICATORS"))->parent(), rates);
    // Opening by key goes through the builder.
    EXPECT_TRUE(hub.ShowWindow(QStringLiteral("PELVAN_UMOWY")));
    EXPECT_EQ(Opened, QStringList{"PELVAN_UMOWY"});
}

TEST_F(VerbilPayrollTest, LinkAttachesThePayrollOnASupportedConnectionOnce)
{
    // There is no connection yet: Link attaches nothing and raises no error.
    TVerbilPayroll::Link(Session);
    EXPECT_FALSE(Session.Payroll);
    EXPECT_FALSE(Session.PayerSends);
    Connect();
    TVerbilPayroll::Link(Session);
    ASSERT_TRUE(Session.Payroll);
    ASSERT_TRUE(Session.PayerSends);
    EXPECT_TRUE(std::dynamic_pointer_cast<TIndicatorPayrollRates>(Session.Payroll->Rates()));
    // Copies of the pointers keep the first objects alive, so equality after the second Link
    // proves that they are the same objects and not new ones at a reused address.
    const auto payroll = Session.Payroll;
    const auto sends = Session.PayerSends;
    TVerbilPayroll::Link(Session);
    EXPECT_EQ(Session.Payroll, payroll);
    EXPECT_EQ(Session.PayerSends, sends);
    // Besides checking Unlink this clears the way for the next step, since Link leaves services
    // that are already attached as they are.
    TVerbilPayroll::Unlink(Session);
    EXPECT_FALSE(Session.Payroll);
    EXPECT_FALSE(Session.PayerSends);

    // Just the name of the provider changes while the database stays the same, so the name is what
    // decides.
    Session.Database->UniConnection().SetProviderName(QStringLiteral("PostgreSQL"));
    TVerbilPayroll::Link(Session);
    EXPECT_FALSE(Session.Payroll) << "no payroll on another provider";
    EXPECT_FALSE(Session.PayerSends);
}

TEST_F(VerbilPayrollTest, TheTablesComeWithTheFirstSignedInSessionWithACompany)
{
    Connect();
    std::unique_ptr<TVerbilPayroll> hub = Hub();
    QString error;
    EXPECT_FALSE(TVerbilPayroll::PrepareSchema(Session, error)) << "nothing linked";
    // False with an empty text means that there was nothing to prepare; a real failure comes with
    // a text, as the next test shows.
    EXPECT_TRUE(error.isEmpty());
    SignIn(false);
    hub->SessionChanged();
    EXPECT_FALSE(TableExists(QStringLiteral("umowa_wykonawca"))) << "no company, no tables";
    Session.Company.Id = 1;
    // The same hub is told again after the company was set, and now the tables are made: the
    // earlier call without a company didn't use up the chance.
    hub->SessionChanged();
    EXPECT_TRUE(TableExists(QStringLiteral("umowa_wykonawca")));
    EXPECT_TRUE(TableExists(QStringLiteral("lista_plac")));
    EXPECT_TRUE(TableExists(QStringLiteral("platnik_wysylka")));
    // Preparing over tables that already exist succeeds, so it may be repeated.
    EXPECT_TRUE(TVerbilPayroll::PrepareSchema(Session, error)) << error.toStdString();
}

TEST_F(VerbilPayrollTest, TablesThatCannotBeMadeAreLoggedWithTheReason)
{
    Connect();
    // A table with the right name and one foreign column stands in the way and makes the
    // preparation fail.
    TDbQuery(Session.Database->UniConnection(), QStringLiteral("CREATE TABLE umowa_wykonawca (cos INTEGER)")).ExecSQL();
    // Signing in links the payroll but makes no tables, so the failure comes from the direct call
    // below.
    SignIn(true);
    QString error;
    EXPECT_FALSE(TVerbilPayroll::PrepareSchema(Session, error));
    const QString prefix = QStringLiteral("Nie można przygotować tabel modułu Pelvan i Płace: ");
    ASSERT_TRUE(error.startsWith(prefix)) << error.toStdString();
    EXPECT_GT(error.size(), prefix.size()) << "the reason follows";
    // The text handed back is also the text in the log, written there once.
    EXPECT_EQ(TestLogLines(error).size(), 1);
}

TEST_F(VerbilPayrollTest, TheProgramDataAndTheContextOfTheSession)
{
    Connect();
    SignIn(true);
    const TPayrollProgramData data = TVerbilPayroll::ProgramData(Session);
    EXPECT_EQ(data.Payroll, Session.Payroll);
    EXPECT_EQ(data.PayerSends, Session.PayerSends);
    // The text for a missing payroll is filled in even though the payroll is linked here.
    EXPECT_EQ(data.NoPayrollText, QStringLiteral("Pelvan i płace są niedostępne - brak połączenia z bazą danych programu."));
    EXPECT_EQ(data.KeduVersion, ProgramVersionText());
    // Stops the test on an empty list, where first() below would not be allowed.
    ASSERT_FALSE(data.TaxOffices.isEmpty());
    EXPECT_TRUE(data.TaxOffices.first().contains(QStringLiteral(" - ")));
    // An empty version is replaced by 1.0, and any other text given here passes unchanged.
    EXPECT_EQ(PayrollKeduVersion(QString()), QStringLiteral("1.0"));
    EXPECT_EQ(PayrollKeduVersion(QStringLiteral("2.1.0.7")), QStringLiteral("2.1.0.7"));
    const TPayrollWindowContext context = TVerbilPayroll::Context(Session);
    EXPECT_EQ(context.Company.Id, 1);
    EXPECT_EQ(context.User.Login, QStringLiteral("Admin"));
    EXPECT_FALSE(context.CanEditCompany) << "no company register";
    EXPECT_TRUE(context.IsConnected());
}

TEST_F(VerbilPayrollTest, TheTripSessionFollowsTheSessionAndJoinsTheContextOnce)
{
    FakeTripSlots();
    // The trips' windows are in the catalog before the builder takes its entries.
    PayrollTripSlots().RegisterWindows = [this] {
        // Both functions capture the fixture, which is why TearDown resets the slots and
        // unregisters this module.
        TPayrollWindowCatalog::RegisterModule(QStringLiteral("Delegacje"), [this] {
            return TPayrollWindowEntries{MakePayrollWindowEntry("DELEGACJE", "Delegacje", QString(), TAppIcon::aiVehicle, prgBusinessTrips,
                                                                {}, Creator("DELEGACJE"))};
        });
    };
    Connect();
    std::unique_ptr<TVerbilPayroll> hub = Hub();
    // Shows that the constructor called RegisterWindows before it made the builder; in the other
    // order the key would not be found.
    EXPECT_EQ(TPayrollWindowCatalog::IndexOfKey(hub->Builder()->Entries(), QStringLiteral("DELEGACJE")), 0);

    hub->SessionChanged();
    EXPECT_FALSE(hub->Trips()) << "nobody signed in";
    EXPECT_TRUE(hub->WindowContext().Data.Services.empty());
    SignIn(true);
    hub->SessionChanged();
    ASSERT_TRUE(hub->Trips());
    EXPECT_EQ(hub->Trips()->Payroll(), Session.Payroll.get());
    const TPayrollWindowContext context = hub->WindowContext();
    // The trips join the context as its one service, and the look-up by type must give the same
    // object the hub holds.
    ASSERT_EQ(context.Data.Services.size(), 1u);
    EXPECT_EQ(context.Service<TPayrollTripSession>(), hub->Trips().get());
    // Nothing changed since the last call, neither connection nor payroll, so no second trip
    // session may be created.
    hub->SessionChanged();
    EXPECT_EQ(TripsMade, 1) << "a matching session is kept";

    // Another payroll repository: the old trips go, new ones come.
    TVerbilPayroll::Unlink(Session);
    // The connection stays and just the repository is new, which alone must be enough to replace
    // the trips.
    TVerbilPayroll::Link(Session);
    hub->SessionChanged();
    EXPECT_EQ(TripsMade, 2);
    EXPECT_EQ(hub->Trips()->Payroll(), Session.Payroll.get());

    // Without a company the schema is not touched, but trips on another connection are released.
    const auto first = Session.Database;
    Connect(QStringLiteral("druga.db"));
    Session.Company.Id = 0;
    Session.User.Id = 0;
    hub->SessionChanged();
    EXPECT_FALSE(hub->Trips());
    EXPECT_FALSE(TableExists(QStringLiteral("umowa_wykonawca")));
    EXPECT_TRUE(hub->WindowContext().Data.Services.empty());
    // Releasing is allowed when no trips are held.
    hub->ReleaseTrips();
}
