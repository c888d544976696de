#pragma once
// "Rachunki firmy" in the running program: the modal action of the documents hub over the session's
// transfer store, which this module prepares while no transfer module does.

// Called once by the program's entry, before the database is prepared.
void RegisterCompanyAccountsWindows();
