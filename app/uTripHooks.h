#pragma once
// Installs the business-trip module into the program shell: the steps of module "Delegacje", registered
// at start-up and left deferred until a session first needs the trips' tables.
void InstallTripHooks();
