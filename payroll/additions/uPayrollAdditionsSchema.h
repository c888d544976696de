#pragma once
// The payroll additions' steps of module "Place" (bonuses first; the other additions add theirs here).

class TDbConnection;

// Registers the steps once per process; also called by the additions' registration and the test fixture.
bool RegisterPayrollAdditionsMigrations();

// Bonus types stored before the absence rules that were reduced for sickness get the default absence kinds,
// reduced proportionally. Runs inside the step that adds those rules.
void ConvertBonusSicknessFlags(TDbConnection& AConnection);
