#pragma once
// Installs the schema store into the program shell: its migration steps, the built-in schemas stored at
// every start, and one background update from the maker's server after sign-in.
void InstallSchemaHooks();
