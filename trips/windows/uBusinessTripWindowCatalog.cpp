/*
 * Plugs the trip windows into the payroll window catalog. Register hands over the entry list and
 * the function registration, and AttachSession puts a trip session among the context's services.
 * The Check and CreateForm callbacks of each entry later find that session through SessionOf, so
 * it has to be attached before a window can open.
 */
#include "trips/windows/uBusinessTripWindowCatalog.h"

#include "trips/uBusinessTripSession.h"
#include "trips/windows/uBusinessTripSettingsForm.h"
#include "trips/windows/uBusinessTripsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

namespace {

// The parameter only fits the callback signature; the group is fixed to TripFunctionsGroup.
void RegisterModuleFunctions(const QString&)
{
    RegisterTripFunctions(TripFunctionsGroup);
}

} // namespace

TBusinessTripSessionService::TBusinessTripSessionService(std::shared_ptr<TBusinessTripSession> ASession) : FSession(std::move(ASession)) {}

TDbConnection* TBusinessTripSessionService::Connection() const { return FSession ? FSession->Connection() : nullptr; }

TPayrollRepository* TBusinessTripSessionService::Payroll() const { return FSession ? FSession->Payroll() : nullptr; }

// The callback is handed to the catalog and also called directly, so the functions are registered
// at once and do not depend on when the catalog uses it.
void TBusinessTripWindowCatalog::Register()
{
    TPayrollWindowCatalog::RegisterModule(TripFunctionsGroup, PayrollEntries, RegisterModuleFunctions);
    RegisterModuleFunctions(TripFunctionsGroup);
}

// A null session or one already attached changes nothing, so repeated calls add no duplicates. The
// shared pointer has an empty deleter, which means the session must outlive its use through the
// context.
void TBusinessTripWindowCatalog::AttachSession(TPayrollWindowContext& AContext, TBusinessTripSession* ASession)
{
    if (!ASession)
        return;
    for (const auto& service : AContext.Data.Services)
        if (auto* s = dynamic_cast<TBusinessTripSessionService*>(service.get()); s && s->Session() == ASession)
            return;
    // Not owned: the caller keeps the session.
    AContext.Data.Services.push_back(
        std::make_shared<TBusinessTripSessionService>(std::shared_ptr<TBusinessTripSession>(ASession, [](TBusinessTripSession*) {})));
}

TBusinessTripSession* TBusinessTripWindowCatalog::SessionOf(const TPayrollWindowContext& AContext)
{
    const auto* service = AContext.Service<TBusinessTripSessionService>();
    return service ? service->Session() : nullptr;
}

// Without a session the repository is null, while company and user are still filled in.
TBusinessTripWindowContext TripContextOf(TBusinessTripSession* ASession, const TPayrollWindowContext& AContext)
{
    return TBusinessTripWindowContext::Make(ASession ? &ASession->Repository() : nullptr, AContext.Company, AContext.User);
}

TPayrollWindowEntry NewEntry(const TBusinessTripWindowEntry& AEntry)
{
    TPayrollWindowEntry e;
    e.Key = AEntry.Key;
    e.Caption = AEntry.Caption;
    e.Hint = AEntry.Hint;
    e.Icon = AEntry.Icon;
    e.Group = prgBusinessTrips;
    e.Functions = AEntry.Functions;
    e.Kind = AEntry.Kind == bwkModal ? pwkModal : pwkTab;
    e.RequiresCompany = false;
    e.Shared = false;
    // The key is copied because both callbacks may run long after AEntry is gone.
    const QString key = AEntry.Key;
    // The order matters: a missing session is reported first, then a missing company, and only
    // then are the window's own rules asked. Since the company is tested here, RequiresCompany
    // stays false and the message can be specific to trips.
    e.Check = [key](const TPayrollWindowContext& AContext) {
        TBusinessTripSession* session = TBusinessTripWindowCatalog::SessionOf(AContext);
        if (!session)
            return QString::fromUtf8("Delegacje są niedostępne w tym programie.");
        if (!AContext.HasCompany())
            return QString::fromUtf8("Wybierz firmę - delegacje dotyczą wybranej firmy.");
        return TripWindowError(TripContextOf(session, AContext), key);
    };
    // Keys are compared without regard to case, and one that matches neither test opens the
    // settings dialog. That dialog throws on a null repository, so Check should have passed first.
    e.CreateForm = [key](const TPayrollWindowContext& AContext) -> QWidget* {
        const TBusinessTripWindowContext x = TripContextOf(TBusinessTripWindowCatalog::SessionOf(AContext), AContext);
        if (key.compare(TripFunction, Qt::CaseInsensitive) == 0)
            return CreateTripsWindow(x);
        if (key.compare(QStringLiteral("DELEGACJE_DIETY"), Qt::CaseInsensitive) == 0)
            return CreateForeignDietRatesWindow(x);
        return new TfrmBusinessTripSettings(nullptr, x.Repository, x.Company, x.User);
    };
    return e;
}

// Builds a new list on each call, in the order of TripWindowEntries.
TPayrollWindowEntries PayrollEntries()
{
    TPayrollWindowEntries entries;
    for (const TBusinessTripWindowEntry& e : TripWindowEntries())
        entries.append(NewEntry(e));
    return entries;
}
