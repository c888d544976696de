#pragma once
// The modules built above the shell put themselves into its registration points: their migration steps,
// the session's services, the documents hub's windows and the ribbon items. The program's entry calls it
// once before the main block; the end-to-end tests call it before they prepare their database.
void WireVerbilModules();
