#pragma once
// The modules built above the shell put themselves into its registration points: their migration steps,
// the session's services, the documents hub's windows and the ribbon items. The end-to-end tests call
// WireVerbilModules once before they prepare their database.
void WireVerbilModules();
// The two halves of it, in its order: what the start-up, the database preparation, the program functions and
// the sign-in window use, then the windows, ribbon items and document hooks a signed-in session uses.
void WireVerbilStartModules();
void WireVerbilSessionModules();
// The program's entry: the first half now, the second once the first user has signed in, so that the sign-in
// window does not wait for (nor keep resident) the code that registers every window of the program.
void WireVerbilModulesAfterSignIn();
