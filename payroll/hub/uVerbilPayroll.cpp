/*
 * Ties the payroll module to a session and to the main window. The static functions put payroll
 * stores into a session, make window contexts from it and create its tables, while an instance
 * owns the ribbon tab and the trip session. RegisterPayrollHub plugs both into the shell's hooks:
 * each ribbon build makes a hub, and session notices reach it through a shared wiring record that
 * drops repeats. Link has to come before PrepareSchema, which does nothing while the session has
 * no Payroll.
 */
#include "payroll/hub/uVerbilPayroll.h"

#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "efiling/uPayerSends.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/hub/uCivilContractRates.h"
#include "payroll/hub/uPayrollBuiltInWindows.h"
#include "payroll/hub/uPayrollRates.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Exception.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilMainForm.h"
#include "users/menu/uMenuPermissions.h"
#include "vat/register/uTaxOffices.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <algorithm>
#include <optional>
#include <tuple>

namespace {

const QString PayrollTabCaption = QStringLiteral("Pelvan i płace");

} // namespace

// The slots are built on the first call, so a module may fill them during start-up whatever the
// order in which translation units are initialised. Callers share this one object and write to it
// through the reference.
TPayrollTripSlots& PayrollTripSlots()
{
    static TPayrollTripSlots tripSlots;
    return tripSlots;
}

QString PayrollKeduVersion(const QString& AProgramVersion)
{
    return AProgramVersion.isEmpty() ? QStringLiteral("1.0") : AProgramVersion;
}

// ---- class operations --------------------------------------------------------------------------------------

void TVerbilPayroll::RegisterFunctions() { TPayrollWindowCatalog::RegisterFunctions(PayrollTabCaption, QStringLiteral("Kartoteki")); }

void TVerbilPayroll::DeferModules(TDbMigrator& AMigrator)
{
    for (const QString& module : {QStringLiteral("Umowy"), QStringLiteral("Place"), PayerSendsModule}) AMigrator.DeferModule(module);
}

void TVerbilPayroll::Link(TVerbilSession& ASession)
{
    // The indicators of the moment of linking: the rates read through them for as long as they live.
    const std::shared_ptr<TIndicatorService> indicators = ASession.Indicators;
    // The lambda holds a share of the service, so the bare pointer it returns stays valid after
    // the session lets go of its own.
    const TIndicatorServiceFunc service = [indicators] { return indicators.get(); };
    if (!SessionConnected(ASession)) return;
    TDbConnection& connection = ASession.Database->UniConnection();
    // With another provider both fields stay as they were, and a fresh session simply goes on
    // without payroll.
    if (!TPayrollRepository::IsSupportedProvider(connection.ProviderName())) return;
    // Each store is tested by itself, so a repeated call keeps what exists and fills only the gap.
    // Both get the connection by address, which ties their use to the life of the session's
    // database.
    if (!ASession.Payroll)
        ASession.Payroll = std::make_shared<TPayrollRepository>(&connection, std::make_shared<TIndicatorPayrollRates>(service),
                                                                std::make_shared<TIndicatorContractRates>(service));
    if (!ASession.PayerSends) ASession.PayerSends = std::make_shared<TPayerSendRepository>(&connection);
}

void TVerbilPayroll::Unlink(TVerbilSession& ASession)
{
    // reset() empties the field before the object goes, so nothing freed is reached through the session.
    ASession.PayerSends.reset();
    ASession.Payroll.reset();
}

TPayrollProgramData TVerbilPayroll::ProgramData(const TVerbilSession& ASession)
{
    TPayrollProgramData data;
    data.Payroll = ASession.Payroll;
    data.PayerSends = ASession.PayerSends;
    data.Transfers = ASession.Transfers;
    data.Indicators = ASession.Indicators;
    for (const TTaxOffice& office : TaxOfficeList()) data.TaxOffices.append(office.DisplayText());
    data.KeduVersion = PayrollKeduVersion(ProgramVersionText());
    // Filled in whether or not payroll is there, so the text alone does not tell that payroll is
    // missing.
    data.NoPayrollText = QStringLiteral("Pelvan i płace są niedostępne - brak połączenia z bazą danych programu.");
    return data;
}

// The trip session is not in this context, because it belongs to an instance; WindowContext adds
// it.
TPayrollWindowContext TVerbilPayroll::Context(const TVerbilSession& ASession)
{
    TPayrollWindowContext context;
    context.Data = ProgramData(ASession);
    context.Company = ASession.Company;
    context.User = ASession.User;
    context.CanEditCompany = SessionCanEditCompany(ASession);
    return context;
}

bool TVerbilPayroll::PrepareSchema(const TVerbilSession& ASession, QString& AError)
{
    AError.clear();
    // False with an empty AError means there was nothing to prepare; false with a text means the
    // tables failed.
    if (!SessionConnected(ASession) || !ASession.Payroll) return false;
    try {
        // Payroll's tables come first, and an exception here skips those of PayerSends.
        ASession.Payroll->CreateSchema();
        if (ASession.PayerSends) ASession.PayerSends->CreateSchema();
    } catch (const Exception& e) {
        AError = QStringLiteral("Nie można przygotować tabel modułu Pelvan i Płace: ") + e.Message();
    } catch (const std::exception& e) {
        AError = QStringLiteral("Nie można przygotować tabel modułu Pelvan i Płace: ") + QString::fromUtf8(e.what());
    }
    if (AError.isEmpty()) return true;
    LogError(AError);
    return false;
}

// ---- the instance ------------------------------------------------------------------------------------------

TVerbilPayroll::TVerbilPayroll(QObject* AOwner, TAppRibbonLayout* ABarManager, TVerbilSessionFunc ASessionFunc)
    : QObject(AOwner), FBarManager(ABarManager), FSessionFunc(std::move(ASessionFunc))
{
    if (!ABarManager) throw EArgumentNilException(QStringLiteral("Zakładka kadr i płac wymaga menedżera pasków wstążki."));
    // The builder takes the catalog's entries once: the trips' windows must be there before it.
    if (const auto& registerTrips = PayrollTripSlots().RegisterWindows) registerTrips();
    // The builder gets a function and not a ready context, so a window opened later sees the
    // session and the trips of that moment.
    FBuilder = new TPayrollRibbonBuilder(this, [this] { return WindowContext(); });
}

TVerbilPayroll::~TVerbilPayroll() { ReleaseTrips(); }

TVerbilSession TVerbilPayroll::Session() const
{
    // The session comes back by value, so SessionChanged can take both its steps on one copy.
    if (FSessionFunc) return FSessionFunc();
    TVerbilSession empty;
    ClearSession(empty);
    return empty;
}

TPayrollWindowContext TVerbilPayroll::WindowContext() const
{
    TPayrollWindowContext context = Context(Session());
    TPayrollWindowServices& services = context.Data.Services;
    // The search keeps one trip session from being listed twice among the services.
    if (FTrips && std::find(services.begin(), services.end(), FTrips) == services.end()) services.push_back(FTrips);
    return context;
}

void TVerbilPayroll::BuildTab(TVerbilRibbonContext* ARibbon, TMenuPermissions* APermissions, QToolBar* ATripsBar, QToolBar* ARatesBar)
{
    if (!ARibbon) throw EArgumentNilException(QStringLiteral("Zakładka kadr i płac wymaga wstążki."));
    // The ribbon's own tab is asked for first; a missing function or a null answer falls back to a
    // tab added by the layout.
    FTab = ARibbon->Tab ? ARibbon->Tab(PayrollTabCaption) : nullptr;
    if (!FTab) FTab = FBarManager->AddTab(PayrollTabCaption, -1);
    for (const TPayrollRibbonGroup group : {prgStaff, prgPay, prgContracts, prgPayer, prgBusinessTrips, prgRegisters}) {
        // Bars handed in by the caller do not enter FBars. With both given, four of the six groups
        // make their own bar, so FBars ends with four.
        QToolBar* bar = group == prgBusinessTrips ? ATripsBar : group == prgRegisters ? ARatesBar : nullptr;
        if (!bar) bar = AddBar(*ARibbon, PayrollRibbonGroupCaption(group));
        // AddItem may delete the button, as BuildPayrollRibbon's does for INDICATORS, so nothing
        // may touch the button after that call.
        for (QAction* button : FBuilder->AddButtons(bar, group, APermissions, group == prgRegisters))
            if (ARibbon->AddItem) ARibbon->AddItem(button->objectName(), bar, button);
    }
    if (!ARibbon->Group) FBarManager->SetGroups(FTab, FBars);
    if (APermissions) {
        for (QToolBar* bar : FBars) APermissions->AddContainer(bar);
        APermissions->AddContainer(FTab);
    }
}

QToolBar* TVerbilPayroll::AddBar(TVerbilRibbonContext& ARibbon, const QString& ACaption)
{
    QToolBar* bar = ARibbon.Group ? ARibbon.Group(ACaption) : FBarManager->AddBar(ACaption);
    FBars.append(bar);
    return bar;
}

void TVerbilPayroll::SessionChanged()
{
    const TVerbilSession session = Session();
    if (SessionSignedIn(session) && SessionHasCompany(session)) {
        // A failure is in the log already; the windows stay available.
        QString error;
        PrepareSchema(session, error);
    }
    // Runs for a signed-out session too, since trips bound to an old connection have to go. Coming
    // after PrepareSchema, it makes new trips once the tables have been attempted.
    UpdateTrips(session);
}

void TVerbilPayroll::UpdateTrips(const TVerbilSession& ASession)
{
    // Payroll and connection are compared by address. SessionConnected is asked before Database is
    // dereferenced, so that order has to stay.
    if (FTrips
        && (FTrips->Payroll() != ASession.Payroll.get() || !SessionConnected(ASession)
            || FTrips->Connection() != &ASession.Database->UniConnection()))
        ReleaseTrips();
    const TPayrollTripSlots& trips = PayrollTripSlots();
    // Empty slots leave the hub without trips. IsSupported is called last because it needs the
    // connection of a signed-in session.
    if (!FTrips && SessionSignedIn(ASession) && trips.IsSupported && trips.Create && trips.IsSupported(ASession.Database->UniConnection()))
        FTrips = trips.Create(ASession);
}

void TVerbilPayroll::ReleaseTrips() { FTrips.reset(); }

bool TVerbilPayroll::ShowWindow(const QString& AKey) { return FBuilder->OpenWindow(AKey); }

QAction* TVerbilPayroll::ButtonOf(const QString& AKey) const { return FBuilder->ButtonOf(AKey); }

// ---- the running program -------------------------------------------------------------------------------------

namespace {

// What of a session the hub follows: the user, the company and the stores it is bound to.
using TPayrollSessionMark = std::tuple<qint32, qint32, const TdmDatabase*, bool, const TPayrollRepository*>;

// Hub turns null by itself when the main window's hub is deleted, so the hooks holding this record
// may outlive it. An empty Told lets the next notice through.
struct TPayrollHubWiring {
    QPointer<TVerbilPayroll> Hub;
    // The main window tells of its session far more often than the session changes (every badge update).
    std::optional<TPayrollSessionMark> Told;
};

void BuildPayrollRibbon(TVerbilRibbonContext& AContext, const std::shared_ptr<TPayrollHubWiring>& AWiring)
{
    TVerbilSession* session = AContext.Session;
    // The permissions object is the hub's parent and deletes it. The lambda keeps the session's
    // address and reads it at each call, so the session has to outlive the hub.
    auto* hub = new TVerbilPayroll(AContext.Permissions, AContext.Layout, [session] { return *session; });
    AWiring->Hub = hub;
    // A new hub has been told nothing yet, even when the session is the one last reported to its
    // predecessor.
    AWiring->Told.reset();
    // A copy, so that replacing AddItem affects this build alone.
    TVerbilRibbonContext ribbon = AContext;
    // "Wskaźniki" of the reference data stays the program's item (it opens the same tab INDICATORS): the
    // hub's twin goes.
    ribbon.AddItem = [add = AContext.AddItem](const QString& AKey, QToolBar* AGroup, QAction* AItem) {
        if (AKey == QStringLiteral("INDICATORS")) delete AItem;
        else if (add) add(AKey, AGroup, AItem);
    };
    // Group is called here without a test, so the context must provide it, unlike AddItem.
    hub->BuildTab(&ribbon, AContext.Permissions, AContext.Group(QStringLiteral("Delegacje")),
                  AContext.Group(QStringLiteral("Kursy i wskaźniki")));
}

} // namespace

void RegisterPayrollHub()
{
    RegisterPayrollAdditions();
    TPayrollWindowCatalog::BuiltInRows() = PayrollBuiltInEntries;
    TPayrollWindowCatalog::StarterStep() = PayrollStarterStep;
    TVerbilModuleHooks& hooks = VerbilModules();
    // The earlier hook is copied into the lambda before the field is overwritten, so it still
    // runs, after payroll's own functions. The hooks below replace what was there.
    hooks.RegisterPayrollFunctions = [earlier = hooks.RegisterPayrollFunctions] {
        TVerbilPayroll::RegisterFunctions();
        if (earlier) earlier();
    };
    hooks.DeferPayrollModules = TVerbilPayroll::DeferModules;
    hooks.PayrollLink = TVerbilPayroll::Link;
    hooks.PayrollUnlink = TVerbilPayroll::Unlink;
    auto wiring = std::make_shared<TPayrollHubWiring>();
    VerbilRibbonBuilders().push_back([wiring](TVerbilRibbonContext& AContext) { BuildPayrollRibbon(AContext, wiring); });
    VerbilMainHooks().PayrollSessionChanged = [wiring](const TVerbilSession& ASession) {
        const TPayrollSessionMark mark{ASession.User.Id, ASession.Company.Id, ASession.Database.get(), SessionConnected(ASession),
                                       ASession.Payroll.get()};
        // A badge update with the same user, company and stores gives an equal mark and stops
        // here. An empty Told equals no mark.
        if (!wiring->Hub || wiring->Told == mark) return;
        // Stored before the call, so a notice raised from inside SessionChanged with the same
        // session returns at once.
        wiring->Told = mark;
        wiring->Hub->SessionChanged();
    };
    VerbilMainHooks().PayrollRelease = [wiring] {
        // Forgetting the mark lets the next notice make the trips again even if the session is
        // unchanged.
        wiring->Told.reset();
        if (wiring->Hub) wiring->Hub->ReleaseTrips();
    };
}
