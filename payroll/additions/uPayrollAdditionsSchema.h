#pragma once
// The payroll additions' steps of module "Place" (bonuses first; the other additions add theirs here).

// Registers the steps once per process; also called by the additions' registration and the test fixture.
bool RegisterPayrollAdditionsMigrations();

