#pragma once
// The program's loadable modules (libraries opened on first use, so what they pull in is not mapped at the
// start): next to the program (../lib of its bin folder), then the build's own lib folder.

#include <QString>

// The address of the module's entry point, or null with a Polish reason; a module, once opened, stays.
void* ProgramModuleSymbol(const QString& AModuleName, const char* ASymbol, const QString& ACaption, QString& AError);
