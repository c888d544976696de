#pragma once
// The contractor register in the running program: the company's shared contractor repository and history
// of registry checks that the documents hub hands to document windows, and the FA(3) parties shown on
// the contractor card where the e-invoice module fills them.

// Called once by the program's entry.
void RegisterContractorServices();
