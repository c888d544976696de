#pragma once
// The trip windows as the module "Delegacje" of the payroll window catalog; the session travels among the
// catalog context's services, wrapped once per session (the hub's own trip session is such a wrapper).

#include "trips/windows/uBusinessTripWindows.h"

#include "payroll/windows/uPayrollWindowCatalog.h"

#include <memory>

class TBusinessTripSession;

// The session among the catalog's services, since the session itself lives below the payroll windows. It
// owns the session when given one to own.
class TBusinessTripSessionService : public TPayrollTripSession {
public:
    explicit TBusinessTripSessionService(std::shared_ptr<TBusinessTripSession> ASession);
    TBusinessTripSession* Session() const { return FSession.get(); }
    TDbConnection* Connection() const override;
    TPayrollRepository* Payroll() const override;

private:
    std::shared_ptr<TBusinessTripSession> FSession;
};

class TBusinessTripWindowCatalog {
public:
    static void Register();
    // Appends the session once; a second call with the same session changes nothing.
    static void AttachSession(TPayrollWindowContext& AContext, TBusinessTripSession* ASession);
    static TBusinessTripSession* SessionOf(const TPayrollWindowContext& AContext);
};

TBusinessTripWindowContext TripContextOf(TBusinessTripSession* ASession, const TPayrollWindowContext& AContext);
TPayrollWindowEntry NewEntry(const TBusinessTripWindowEntry& AEntry);
TPayrollWindowEntries PayrollEntries();
