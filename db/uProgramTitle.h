#pragma once
// The program title of this run, kept once by the start-up code and read by the windows
// that propose names after it (default database name, suggested connection).

#include <QString>

void SetProgramTitle(const QString& ATitle);
QString ProgramTitle();
