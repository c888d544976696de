#pragma once
// The tables of module "Kasa": daily reports with their rate lines, receipts, register cards and the tables
// of the cash-register obligation check, in five steps.

#include <QString>

class TDbConnection;

QString FiscalModule();   // "Kasa"

// Registers the seven steps with the global migrator, once per process.
bool RegisterFiscalMigrations();

void CreateFiscalTablesV1(TDbConnection& AConnection);
void AddFiscalDevicesV2(TDbConnection& AConnection);
void CreateFiscalObligationTablesV3(TDbConnection& AConnection);
void AddFiscalObligationItemsV4(TDbConnection& AConnection);
void AddFiscalLastReportBeforeV5(TDbConnection& AConnection);
// wersja on the daily reports, receipts and devices: a save from a stale copy is refused.
void AddFiscalVersionsV6(TDbConnection& AConnection);
// wersja on the company's cash-register obligation settings.
void AddFiscalObligationVersionV7(TDbConnection& AConnection);
