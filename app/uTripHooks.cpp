#include "app/uTripHooks.h"

#include "shell/uVerbilApp.h"
#include "trips/uBusinessTripSchema.h"

void InstallTripHooks()
{
    VerbilModules().RegisterMigrations.push_back([] { RegisterBusinessTripMigrations(); });
}
