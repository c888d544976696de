#pragma once
// Rows of the payroll's module stores (medical duty, teachers) with wersja and the audit columns: one insert
// or versioned update that tells a row deleted meanwhile from one changed meanwhile, and a delete by id.

#include "db/uDbWrite.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

class TDbConnection;

// For id 0 inserts the row, otherwise updates it under AVersion; AColumns lead with id_firma, which ABind sets
// with the others. A row gone raises EPayrollError "Nie znaleziono zapisu - mógł zostać usunięty przez innego
// użytkownika.", a row changed EPayrollConflictError. The row's id.
qint32 PayrollSaveModuleRow(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                            const QString& AUser, TDateTime AAt, const TDbBindProc& ABind);
// A missing row is no error.
void PayrollDeleteModuleRow(TDbConnection& AConnection, const QString& ATable, qint32 AId);

// The two refusals of such a write, for a store that checks a row of its own before it writes.
QString PayrollRowGoneMessage();
QString PayrollRowConflictMessage();

// EPayrollError unless the signed-in user may add (AId 0) or edit (a stored row) employment contracts' data,
// or delete them.
void RequireEmploymentRowSave(qint32 AId);
void RequireEmploymentRowDelete();
