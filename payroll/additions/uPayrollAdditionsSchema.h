#pragma once
// The payroll additions' steps of module "Place" (bonuses first; the other additions add theirs here).

// Registers the steps once per process (through the additions' module registration); also called by the test
// fixture, which needs the tables and none of the slots.
bool RegisterPayrollAdditionsMigrations();
// The steps themselves, for the module registration only: a second call raises in the migrator.
void AddPayrollAdditionsSteps();

class TDbConnection;

// Part of the schema step that adds the absence rules to the bonus types: the types of before them that were
// reduced for sickness alone get the default kinds.
void ConvertBonusSicknessFlags(TDbConnection& AConnection);

