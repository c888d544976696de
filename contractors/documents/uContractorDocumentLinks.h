#pragma once
// The contractor checks at document save in the running program: installed by the documents hub at every
// session it is given, over the hub's registry, repository and check history, and removed when it goes.

// Called once by the program's entry, after RegisterContractorWindows.
void RegisterContractorDocumentChecks();
