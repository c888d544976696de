#pragma once
// Installs exchange rates and statutory indicators into the program shell: their migration steps, the
// services of the session, the current user written into manual values, the current year's NBP rates
// filled in the background at start, and the indicator update from the built-in values and the maker's file.
void InstallRefDataHooks();
