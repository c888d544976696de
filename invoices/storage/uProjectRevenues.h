#pragma once
// A sales invoice assigned to one project (a project revenue outside the project billings): the table
// faktura_projekt of module "FakturyProjekty" and the hooks through which the invoice window reads and
// stores the project of an invoice. Whoever provides project revenues installs the hooks; until then
// project assignment is unavailable.

#include "platform/data/DbConnection.h"

#include <QString>
#include <functional>

// The project of an invoice, 0 for none.
using TInvoiceProjectReaderFunc = std::function<int(int AInvoiceId)>;
// Stores the project of an invoice (0: the user chose no project).
using TInvoiceProjectWriterFunc = std::function<void(int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin)>;

// Program-wide, empty (False, '') at start.
TInvoiceProjectReaderFunc& InvoiceProjectReader();
TInvoiceProjectWriterFunc& InvoiceProjectWriter();
// The invoice window lets the project of an otherwise read-only (issued) invoice change.
bool& IssuedInvoiceProjectEditable();
// The login the invoice window passes when it stores the project of a read-only invoice.
QString& InvoiceProjectUser();
// Empties all four.
void ClearProjectRevenueHooks();

// Both hooks installed and the project module offers projects.
bool HasProjectRevenues();
// 0 without a reader or for invoice 0.
int InvoiceProjectId(int AInvoiceId);
// Does nothing without a writer; the writer's errors reach the caller.
void SaveInvoiceProject(int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin);

// Step 1 of "FakturyProjekty": table faktura_projekt with its unique invoice and its project index.
void CreateInvoiceProjectTable(TDbConnection& AConnection);
// Registers the module's steps with the global migrator, once.
bool RegisterProjectRevenueMigrations();
