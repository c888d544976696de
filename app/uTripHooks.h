#pragma once
// Installs the business-trip module into the program shell: the steps of module "Delegacje", registered
// at start-up and left deferred until a session first needs the trips' tables, the trip windows in the
// payroll catalog, and the trip session the payroll hub keeps for the session's connection.

#include <memory>

class TPayrollTripSession;
struct TVerbilSession;

void InstallTripHooks();

// The hub's trip session on the session's connection, with the cash-desk, transfer and vehicle bridges
// and the NBP download installed; it keeps the session's services it uses alive while it lives.
std::shared_ptr<TPayrollTripSession> CreateVerbilTripSession(const TVerbilSession& ASession);
