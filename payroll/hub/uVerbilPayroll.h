#pragma once
// Payroll and HR in the main window: the payroll functions at start, the deferred payroll migrations, the
// payroll services attached to the session and detached at its end, the tab "Pelvan i płace" built from
// the payroll window catalog, the payroll tables prepared when a user with a company is signed in, the
// business-trip session kept in step with the session, and payroll windows opened by key.

#include "payroll/hub/uPayrollRibbonBuilder.h"
#include "payroll/windows/uPayrollWindowCatalog.h"
#include "shell/uVerbilApp.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QWidget;
class TAppRibbonLayout;
class TDbConnection;
class TDbMigrator;
class TMenuPermissions;
struct TVerbilRibbonContext;

// Slots of the business-trip module, filled by it when it is built; while empty the hub has no trips.
struct TPayrollTripSlots {
    // Its windows in the payroll catalog (module "Delegacje"), before the hub's builder takes the entries.
    std::function<void()> RegisterWindows;
    std::function<bool(TDbConnection& AConnection)> IsSupported;
    // A trip session on the session's connection with its indicators, rates and payroll, its bridges
    // (cash desks, transfers, the company's vehicles) installed anew.
    std::function<std::shared_ptr<TPayrollTripSession>(const TVerbilSession& ASession)> Create;
};
TPayrollTripSlots& PayrollTripSlots();

using TVerbilSessionFunc = std::function<TVerbilSession()>;

// The payroll's KEDU program version: the program's version text, "1.0" without one.
QString PayrollKeduVersion(const QString& AProgramVersion);

class TVerbilPayroll : public QObject {
    Q_OBJECT
public:
    // Keep no state: the session is their argument.
    static void RegisterFunctions();
    static void DeferModules(TDbMigrator& AMigrator);
    // Payroll and PayerSends on the session's connection when it is connected on SQL Server or SQLite and
    // they are missing; no tables are made.
    static void Link(TVerbilSession& ASession);
    // PayerSends, then Payroll, each field emptied before its object goes.
    static void Unlink(TVerbilSession& ASession);
    static TPayrollProgramData ProgramData(const TVerbilSession& ASession);
    static TPayrollWindowContext Context(const TVerbilSession& ASession);
    // The tables of modules "Umowy", "Place" and "Platnik"; False without payroll or on failure (logged).
    static bool PrepareSchema(const TVerbilSession& ASession, QString& AError);

    // EArgumentNilException without a bar manager. The trip module's windows are registered first.
    TVerbilPayroll(QObject* AOwner, TAppRibbonLayout* ABarManager, TVerbilSessionFunc ASessionFunc);
    ~TVerbilPayroll() override;

    // The tab "Pelvan i płace" on the ribbon given (its tab and groups by caption); the trips' and the rates'
    // groups are used when given, else the tab gets its own. EArgumentNilException without a ribbon.
    void BuildTab(TVerbilRibbonContext* ARibbon, TMenuPermissions* APermissions, QToolBar* ATripsBar, QToolBar* ARatesBar);
    // After every change of user or company: the tables prepared for a signed-in user with a company, the
    // trip session made or released to match.
    void SessionChanged();
    void ReleaseTrips();
    bool ShowWindow(const QString& AKey);
    QAction* ButtonOf(const QString& AKey) const;

    TPayrollRibbonBuilder* Builder() const { return FBuilder; }
    QWidget* Tab() const { return FTab; }
    const QList<QToolBar*>& Bars() const { return FBars; }
    const std::shared_ptr<TPayrollTripSession>& Trips() const { return FTrips; }
    // The window context of the moment, with the trip session among its services while there is one.
    TPayrollWindowContext WindowContext() const;

private:
    TVerbilSession Session() const;
    QToolBar* AddBar(TVerbilRibbonContext& ARibbon, const QString& ACaption);
    void UpdateTrips(const TVerbilSession& ASession);

    TAppRibbonLayout* FBarManager;
    TVerbilSessionFunc FSessionFunc;
    TPayrollRibbonBuilder* FBuilder = nullptr;
    QWidget* FTab = nullptr;
    QList<QToolBar*> FBars;
    std::shared_ptr<TPayrollTripSession> FTrips;
};

// The hub in the running program: the shell's payroll hooks, the tab on every main window, and the main
// window's session changes and release. Called once by the program's entry.
void RegisterPayrollHub();
