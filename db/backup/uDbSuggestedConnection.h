#pragma once
// The connection the program proposes when the connection file has none: named after the program title,
// a SQLite file named by the default database name in the program's data folder (SQL Server Express
// cannot be installed on this system). Used by the start-up and by the connection window alike.

#include "db/uDbConnectionConfig.h"

TDbConnectionParams ProgramSuggestedConnection();
