#pragma once
// The HR records' registrations at program start and their removal at its end.

// Steps 28, 40 and 41 of module "Place" once per process (the migrator refuses a step twice and never forgets
// one); the person-usage checks "UprawnieniaRodzicielskie", "SwiadectwaPracy" and "PracaZdalnaOkazjonalna" and the payroll
// providers on the first call.
void RegisterHrRecordModule();
// Removes the checks and the providers after as many calls as RegisterHrRecordModule had; the steps stay.
void UnregisterHrRecordModule();
