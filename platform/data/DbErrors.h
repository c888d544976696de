#pragma once
// Database errors in Polish, decided in one place for every provider. The kind of an engine failure
// picks the message the user reads; the engine's own text goes to the log through a hook that the
// program's log installs (this layer sits below the log).

#include "platform/data/DbTypes.h"

#include <QString>
#include <functional>

// The Polish message of a kind; for a constraint the message its module registered, when there is one.
// Other has no message of its own (the engine's text is used).
QString DbErrorMessage(TDbErrorKind AKind, const QString& AConstraint = {});

// A module's own message for one of its constraints (unique key, index, foreign key or check, by name;
// names compare without regard to case). An empty message removes it.
void RegisterDbConstraintMessage(const QString& AConstraint, const QString& AMessage);

// Told of every engine failure that is shown to the user in Polish: its kind and the engine's text.
using TDbErrorLogHook = std::function<void(TDbErrorKind, const QString&)>;
void SetDbErrorLogHook(TDbErrorLogHook AHook);

// Engine failures of the kind Other that the user can act on, not faults of the program: they reach the
// user in Polish too, with the engine's text in the log.
enum class TDbEngineFault { None, IoError, CannotOpen, TooBig, NoMemory, MissingObject };
QString DbEngineFaultMessage(TDbEngineFault AFault);

// The error to raise for an engine failure. The engine's text, with AContext (the statement) after it,
// goes to the log; the message is Polish for every kind but Other, which keeps the engine's text unless
// AFault names one of the failures above.
EDatabaseError DbEngineError(TDbErrorKind AKind, const QString& AEngineText, const QString& AConstraint = {},
                             const QString& AContext = {}, TDbEngineFault AFault = TDbEngineFault::None);

// Every amount bound for storage passes here: from 10^13 up a REAL no longer holds the grosz exactly
// (80,000,000,000,000.01 reads back .02), so such an amount raises EDatabaseError instead.
void CheckStorableAmount(Currency AValue);

// SQL Server through ODBC: the kind told by the SQLSTATE, refined by the server's error number.
TDbErrorKind OdbcErrorKind(const QString& ASqlState, int ANativeError, const QString& AText);
// SQL Server through ODBC: the fault told by the SQLSTATEs of joined diagnostics ("[42S02] ...").
TDbEngineFault OdbcEngineFault(const QString& ADiagnostics);
// The constraint or index a SQL Server message names ("... constraint 'uq_x' ...", "... unique index 'ix'").
QString SqlServerConstraintName(const QString& AText);
