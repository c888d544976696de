// Business trips in the running program: "Finanse" → "Delegacje" opens the company's trips and the foreign
// per-diem table as tabs and the trip settings as a modal dialog, all passing the frame's checks, each button
// shown by its rights and each window checked again when it opens; the
// payroll hub's trip session is the one the trip windows find, with its bridges and the NBP download
// installed, and a vehicle register that cannot be read offers no cars and leaves one warning.

#include "AppTestSupport.h"
#include "app/uTripHooks.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "finance/cash/uCashDeskRepository.h"
#include "payroll/hub/uVerbilPayroll.h"
#include "platform/data/DbQuery.h"
#include "trips/uBusinessTripHooks.h"
#include "trips/uBusinessTripSession.h"
#include "trips/windows/uBusinessTripSettingsForm.h"
#include "trips/windows/uBusinessTripWindowCatalog.h"
#include "trips/windows/uBusinessTripsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

namespace {

// Opens the trip windows from a running main window and calls the global Trip...Hook functions
// that join trips to the cash desk, transfers and vehicles. Each test therefore runs OpenMain()
// before it uses a window or a hook, and a test with another user sets Session.User before that.
// Hub() finds the payroll hub among the children of the main window's menu permissions, and
// TripSession() asks the window catalog for the session held in that hub's window context. The
// hooks are shared state: they are there while a trip session lives and are emptied with it.
class BusinessTripsRibbonTest : public AppTest {
protected:
    // findChild gives null when no hub was made, so the test of the hub asserts the result before
    // it reads anything through it.
    TVerbilPayroll* Hub() const { return Main->MenuPermissions()->findChild<TVerbilPayroll*>(); }
    TBusinessTripSession* TripSession() const { return TBusinessTripWindowCatalog::SessionOf(Hub()->WindowContext()); }
};

TEST_F(BusinessTripsRibbonTest, TheTripWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    // The lists are compared in order, so the place of each button in the group counts as well as
    // its caption.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Delegacje")),
              (QStringList{QStringLiteral("Delegacje"), QStringLiteral("Diety zagraniczne"), QStringLiteral("Ustawienia delegacji")}));
    ExpectTabFromRibbonPasses<TfrmBusinessTrips>(QStringLiteral("DELEGACJE"), QStringLiteral("DELEGACJE"));
    ExpectTabFromRibbonPasses<TfrmForeignDietRates>(QStringLiteral("DELEGACJE_DIETY"), QStringLiteral("DELEGACJE_DIETY"));
    ExpectModalFromRibbonPasses<TfrmBusinessTripSettings>(QStringLiteral("DELEGACJE_USTAWIENIA"));
    // Dialogs collects the messages shown to the user, so a window that opened but left a
    // complaint also fails here.
    EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.value(0).Message.toStdString();
}

TEST_F(BusinessTripsRibbonTest, TheSettingsRightAloneShowsTheRatesButtonButNotTheirWindow)
{
    // Set before OpenMain(), so the ribbon is built for this clerk, who may view the trip settings
    // and nothing else.
    Session.User = Clerk({{QStringLiteral("DELEGACJE_USTAWIENIA"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Delegacje")), (QStringList{QStringLiteral("Diety zagraniczne"), QStringLiteral("Ustawienia delegacji")}));
    // Messages from the start of the program are dropped, so the one counted below can only come
    // from the click.
    Dialogs.clear();
    Click(QStringLiteral("DELEGACJE_DIETY"));
    EXPECT_FALSE(TAppMdi::FindWindow(QStringLiteral("DELEGACJE_DIETY")));
    ASSERT_EQ(Dialogs.size(), 1);
    // The message bears the title of the window asked for but names the right to "Delegacje", the
    // one this clerk lacks: the button is shown by one rule and the window opens by a stricter
    // one.
    EXPECT_EQ(Dialogs.front().Title, QStringLiteral("Diety zagraniczne"));
    EXPECT_EQ(Dialogs.front().Message, QString::fromUtf8("Brak uprawnienia do okna „Delegacje” (podgląd)."));
}

TEST_F(BusinessTripsRibbonTest, TheHubsTripSessionIsTheOneTheWindowsFind)
{
    OpenMain();
    ASSERT_TRUE(Hub());
    ASSERT_TRUE(Hub()->Trips());
    // This copy of the context holds the trip session among its services. It must be emptied
    // before ReleaseTrips() below, or the session would live on and keep its hooks in place.
    TPayrollWindowContext context = Hub()->WindowContext();
    ASSERT_EQ(context.Data.Services.size(), 1u);
    TBusinessTripSession* session = TBusinessTripWindowCatalog::SessionOf(context);
    ASSERT_TRUE(session);
    TBusinessTripWindowCatalog::AttachSession(context, session);
    EXPECT_EQ(context.Data.Services.size(), 1u) << "the hub's session is not attached a second time";
    EXPECT_EQ(session->Connection(), &Session.Database->UniConnection());
    EXPECT_EQ(session->Payroll(), Session.Payroll.get());
    EXPECT_TRUE(session->RateProvider().FetchRunner()) << "the NBP download of the windows";
    EXPECT_TRUE(TripCashPaymentHook);
    EXPECT_TRUE(TripCashDesksHook);
    ASSERT_TRUE(Session.Transfers);
    EXPECT_TRUE(TripTransferPaymentHook) << "the session has transfers";
    EXPECT_TRUE(TripPersonsHook);

    // The bridges go with the session, once no window context holds it.
    context = TPayrollWindowContext();
    Hub()->ReleaseTrips();
    EXPECT_FALSE(TripCashPaymentHook);
    EXPECT_FALSE(TripVehiclesHook);

    // Only the copy loses its transfers; the fixture's session keeps its own.
    TVerbilSession noTransfers = Session;
    noTransfers.Transfers.reset();
    // The hooks were emptied above, so a cash hook found now was installed by this second session.
    // The local pointer keeps that session, and with it the hooks, alive through both checks.
    const std::shared_ptr<TPayrollTripSession> other = CreateVerbilTripSession(noTransfers);
    EXPECT_TRUE(TripCashPaymentHook);
    EXPECT_FALSE(TripTransferPaymentHook) << "a session without transfers";
}

TEST_F(BusinessTripsRibbonTest, ATripPaidFromTheCashDeskNamesTheSignedInUser)
{
    OpenMain();
    // Asserted, not just expected, because the hook is called below and an empty one cannot be.
    ASSERT_TRUE(TripCashPaymentHook);
    TCashDeskRepository cash(&Session.Database->UniConnection(), Session.Company.Id);
    cash.CreateSchema();
    // The desk is dated 1 January 2025, before the payment of 20 March, and starts with 1000,
    // enough for the 150 paid out.
    TCashDesk desk = TCashDesk::NewDesk(Session.Company.Id, EncodeDate(2025, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QString::fromUtf8("Kasa główna");
    desk.OpeningBalance = Currency::FromInt(1000);
    cash.SaveDesk(desk, QStringLiteral("Admin"));

    // The request is given neither a desk nor a user, so the hook has to find both itself: the
    // desk is the one saved above, the user the one signed in.
    TTripPaymentRequest request;
    request.CompanyId = Session.Company.Id;
    request.TripNumber = QStringLiteral("DS/1/2025");
    request.PersonName = QStringLiteral("Anna Kowalska");
    request.Date = EncodeDate(2025, 3, 20);
    request.Amount = Currency::FromInt(150);
    request.Currency = QStringLiteral("PLN");
    request.Description = QStringLiteral("Rozliczenie delegacji DS/1/2025");
    TTripPaymentResult result;
    QString error;
    ASSERT_TRUE(TripCashPaymentHook(request, result, error)) << error.toStdString();
    const TCashDocuments documents = cash.GetDocuments(TCashDocumentFilter::Create(desk.Id, 0, 0), false);
    ASSERT_EQ(static_cast<int>(documents.size()), 1);
    EXPECT_EQ(documents.front().Id, result.DocumentId);
    EXPECT_EQ(documents.front().CreatedBy, Session.User.DisplayName());
}

TEST_F(BusinessTripsRibbonTest, TheCarsComeFromTheVehicleRegisterAndAFailedReadOffersNone)
{
    OpenMain();
    ASSERT_TRUE(TripSession());
    ASSERT_TRUE(TripVehiclesHook);
    TDbConnection& connection = Session.Database->UniConnection();
    // The table has to exist before the row below is inserted, and it is dropped again later to
    // make the read fail.
    TVehicleRepository(&connection).CreateSchema();
    TDbQuery car(connection, QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, model, uzywany_od, forma_wladania) "
                                            "VALUES (:f, 'WX 1234', 'Skoda', 'Fabia', '2025-01-01 00:00:00.000', 5)"));
    car.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    car.ExecSQL();
    // The car was added after the hook was installed, so the hook reads the register when called.
    // Its description joins make and model: "Skoda" and "Fabia" give "Skoda Fabia".
    const TTripVehicles cars = TripVehiclesHook(Session.Company.Id);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars.front().Registration, QStringLiteral("WX 1234"));
    EXPECT_EQ(cars.front().Description, QStringLiteral("Skoda Fabia"));

    const QString warning = QString::fromUtf8("Delegacje - nie można odczytać pojazdów firmy: ");
    // No such warning exists while the register can be read, so the single line found later
    // belongs to the failed read.
    EXPECT_TRUE(TestLogLines(warning).isEmpty());
    connection.ExecSQL(QStringLiteral("DROP TABLE pojazd"));
    // The failed read reaches the caller as an empty list, not as an exception; the log alone
    // tells it from a company without cars.
    EXPECT_TRUE(TripVehiclesHook(Session.Company.Id).empty());
    const QStringList lines = TestLogLines(warning);
    ASSERT_EQ(lines.size(), 1) << LogText().toStdString();
    EXPECT_TRUE(lines.front().contains(QString::fromUtf8("OSTRZEŻENIE"))) << lines.front().toStdString();
}

} // namespace
