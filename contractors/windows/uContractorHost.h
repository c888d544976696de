#pragma once
// The contractors list in the running program: the documents hub's window "CONTRACTORS", whose cards
// are configured and saved the way the hub does it for every contractor card (uContractorLinks).

// Called once by the program's entry, after RegisterContractorServices.
void RegisterContractorWindows();
