/*
 * Fills the payroll hub's trip slots, so that the hub can create a trip session without knowing
 * how it is built. Creating one assembles the session from the connection and the shared services,
 * then registers the cash, transfer and vehicle bridges around it.
 */
#include "app/uTripHooks.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "db/uDatabase.h"
#include "db/uSessionUser.h"
#include "payroll/hub/uVerbilPayroll.h"
#include "refdata/windows/uRefDataLinks.h"
#include "shell/uVerbilApp.h"
#include "trips/uBusinessTripCash.h"
#include "trips/uBusinessTripSchema.h"
#include "trips/uBusinessTripSession.h"
#include "trips/uBusinessTripTransfer.h"
#include "trips/uBusinessTripVehicles.h"
#include "trips/windows/uBusinessTripWindowCatalog.h"
#include "users/uUserRepository.h"

namespace {

// The trip session outlives a change of user on the same connection, so the name is read at each payment.
QString TripSessionUserName(const std::shared_ptr<TUserRepository>& AUsers)
{
    // No signed-in user, no user repository and an id that is not found all give an empty name.
    const std::shared_ptr<ISessionUser> signedIn = SessionUser();
    TUser user;
    if (signedIn && AUsers && AUsers->FindById(signedIn->UserId(), user))
        return user.DisplayName();
    return QString();
}

} // namespace

// The deleter's captured tuple holds shared references, so the services outlive the trip session
// whatever order their other owners let go in. Transfers is in the tuple although the constructor
// does not take it, because the transfer bridge is registered with its raw pointer.
std::shared_ptr<TPayrollTripSession> CreateVerbilTripSession(const TVerbilSession& ASession)
{
    TDbConnection* connection = &ASession.Database->UniConnection();
    // The session holds raw pointers to these: they stay until it goes.
    auto session = std::shared_ptr<TBusinessTripSession>(
        new TBusinessTripSession(connection, ASession.Indicators.get(), ASession.ExchangeRates.get(), ASession.Payroll.get()),
        [keep = std::make_tuple(ASession.Database, ASession.Indicators, ASession.ExchangeRates, ASession.Payroll,
                                ASession.Transfers)](TBusinessTripSession* ASession) { delete ASession; });
    session->SetRateFetchRunner(RefDataRateFetchRunner);
    // The lambda shares ownership of the user repository, so it does not depend on ASession after
    // this function returns.
    TBusinessTripCash::Register(connection, [users = ASession.Users] { return TripSessionUserName(users); });
    if (ASession.Transfers)
        TBusinessTripTransfer::Register(ASession.Transfers.get());
    // The hook is global: creating another trip session replaces it with one for the new
    // connection.
    TripVehiclesHook = TripVehiclesHookOf(
        [vehicles = std::make_shared<TVehicleRepository>(connection)](qint32 ACompanyId) { return vehicles->GetVehicles(ACompanyId); });
    return std::make_shared<TBusinessTripSessionService>(std::move(session));
}

void InstallTripHooks()
{
    VerbilModules().RegisterMigrations.push_back([] { RegisterBusinessTripMigrations(); });
    TPayrollTripSlots& hubTrips = PayrollTripSlots();
    hubTrips.RegisterWindows = [] { TBusinessTripWindowCatalog::Register(); };
    hubTrips.IsSupported = [](TDbConnection& AConnection) { return TBusinessTripSession::IsSupported(&AConnection); };
    hubTrips.Create = CreateVerbilTripSession;
}
