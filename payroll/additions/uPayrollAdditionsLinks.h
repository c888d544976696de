#pragma once
// The payroll additions plugged into the payroll storage: their schema steps and the answers the storage
// asks of them through its slots.

// The steps once per process, the slots on the first of nested registrations.
void RegisterPayrollAdditions();
// Empties the slots after as many calls as RegisterPayrollAdditions had; the steps stay registered.
void UnregisterPayrollAdditions();
