#pragma once
// The tables of module "Projekty": projects, board columns, tasks with checklists and history, billings with
// their lines and re-invoiced costs, in five steps; and the check that tells, before a user is deleted,
// in how many tasks the user works.
#include <QString>

class TDbConnection;

QString ProjectModule(); // "Projekty"

// Registers the five steps and the user-usage check "Projekty", once per process.
bool RegisterProjectModule();

// Raises EProjectError for a provider other than SQL Server and SQLite.
void CheckProjectProvider(const TDbConnection& AConnection);

void CreateProjectTablesV1(TDbConnection& AConnection);
void CreateProjectBillingV2(TDbConnection& AConnection);
void CreateProjectCostsV3(TDbConnection& AConnection);
void AddProjectInternalFlag(TDbConnection& AConnection);
// wersja on board columns and checklist items: a save from a stale copy is refused.
void AddProjectColumnAndChecklistVersions(TDbConnection& AConnection);

// dd.mm.yyyy as yyyy-mm-dd; any other text unchanged.
QString ConvertLegacyDate(const QString& AText);
// Rewrites the due-date values of the task history kept as dd.mm.yyyy; returns how many it rewrote.
int ConvertLegacyDueDateEvents(TDbConnection& AConnection);

// "jest wykonawcą lub zgłaszającym zadań w projektach (%d)", empty when the user has no task.
QString ProjectUserUsage(TDbConnection& AConnection, int AUserId);
