#pragma once
// Installs the schema store into the program shell: its migration steps, the built-in schemas stored at
// every start, the tax-office list read from it then and after an update that stored files, and one
// background update from the maker's server after sign-in.
void InstallSchemaHooks();
