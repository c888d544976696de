#pragma once
// The program functions every right is tied to: the shell's own and, in a fixed order, those of the
// modules, registered at the very start of a run so that every window sees the same list.

#include "users/uUsers.h"

#include <QList>

// One of the shell's own functions.
struct TShellFunction {
    QString Code;
    QString Caption;
    QString Group;
    TUserPermissions Available;
};

// The shell's own functions in the order of registration.
QList<TShellFunction> ShellFunctions();

// Registers the ledger's, the shell's and the modules' functions; a code already registered keeps its
// first registration, so a second call changes nothing.
void RegisterProgramFunctions();
