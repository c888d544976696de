#pragma once
// The corrections subsystem joined to the program: its migration steps pushed into the program's start-up,
// the purchase hooks and the run's source action of purchases. Once per process; the unregistration undoes
// it in reverse.

void RegisterCorrections();
void UnregisterCorrections();
