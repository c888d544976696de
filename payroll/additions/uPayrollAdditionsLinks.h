#pragma once
// The payroll additions plugged into the payroll storage: their schema steps and the answers the storage
// asks of them through its slots.

// Idempotent: the steps once per process, the slots filled anew.
void RegisterPayrollAdditions();
// Empties the slots; the steps stay registered.
void UnregisterPayrollAdditions();
