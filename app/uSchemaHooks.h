#pragma once
// Installs the schema store into the program shell: its migration steps, the built-in schemas stored at
// every start, the tax-office list read from it then and after an update that stored files, and one
// background update from the maker's server after sign-in; the JPK_MAG and JPK_FA checks get the store
// for the session.
void InstallSchemaHooks();
