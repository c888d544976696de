#pragma once
// The trip windows as the module "Delegacje" of the payroll window catalog; the session travels among the
// catalog context's services, wrapped once per session.

#include "trips/windows/uBusinessTripWindows.h"

#include "payroll/windows/uPayrollWindowCatalog.h"

class TBusinessTripSession;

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
