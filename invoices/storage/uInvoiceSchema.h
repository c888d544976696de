#pragma once
// The invoice tables (faktura and its children, numbering series and counters, KSeF registration,
// received payments, pro formas and recurring templates) and their thirteen steps of module "Faktury".

#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"

#include <QString>

ARDENO_DECLARE_EXCEPTION(EInvoiceSchemaError, Exception);

// "SQL Server" or "SQLite", in any case.
bool IsInvoiceSchemaProvider(const QString& AProvider);

// Brings the modules "Firmy", "Kontrahenci", "DokumentyRobocze" and "Faktury" up to date, in this
// order; cheap once they are. Raises EArgumentNilException without a connection and
// EInvoiceSchemaError with the migrator's text when a module fails (also inside an open transaction).
void EnsureInvoiceTables(TDbConnection* AConnection);

// Registers the steps of module "Faktury" (and the modules it refers to) with the global migrator, once.
bool RegisterInvoiceMigrations();

// The steps, in version order; each runs inside the migrator's transaction.
void CreateInvoiceTablesV1(TDbConnection& AConnection);
void AddInvoiceDraftTablesV2(TDbConnection& AConnection);
void CreateInvoicePaymentTableV3(TDbConnection& AConnection);
void AddExternalInvoiceColumnsV4(TDbConnection& AConnection);
void CreateKsefSessionUpoTableV5(TDbConnection& AConnection);
void AddKsefOffline24ColumnsV6(TDbConnection& AConnection);
void AddKsefOfflineModeColumnsV7(TDbConnection& AConnection);
void CreateOutsideKsefTableV8(TDbConnection& AConnection);
void AddInvoiceFooter2V9(TDbConnection& AConnection);
void CreateProformaTablesV10(TDbConnection& AConnection);
void CreateRecurringTablesV11(TDbConnection& AConnection);
// On SQLite a rebuild step (foreign keys off around its transaction): faktura_seria gets the daily
// period in its check, both counter tables the day column.
void AddDailyNumberingV12(TDbConnection& AConnection);
void CreateSeriesProductTableV13(TDbConnection& AConnection);
