#pragma once
// The payroll tables of module "Place": the steps this library owns (1-11, 15-18, 20, 24, 29, 42, 43, the
// wage history's 44, and 45).
// Other payroll libraries register their own steps of the same key; the migrator orders them by number.

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;

QString PayrollModule(); // "Place"

// A step of the payroll tables, described "Pelvan i płace: <ADescription>" (UTF-8).
void AddPayrollMigrationStep(int AVersion, const char* ADescription, std::function<void(TDbConnection&)> AProc);

// Registers this library's steps once per process (a step registered twice is refused, and several
// libraries share the key, so the key's presence cannot tell). The module stays deferred: it is migrated
// when a session first opens the payroll. Also registers the wage history's person-usage check.
bool RegisterPayrollMigrations();

// SQLite: the one-row table whose mark the triggers of step 45 change with every write of an approved list,
// of its items or of their deductions, on any connection; and those triggers' names.
QString ApprovedListsMarkTable();
const QStringList& ApprovedListsMarkTriggers();

// The component kinds a payroll component may have; step 29 widened them to this.
constexpr int PayrollComponentKindMax = 60;
