#pragma once
// Installs the projects into the program: module "Projekty" with its usage check at start-up, and at every
// session the project choices that the sales-invoice, purchase and fixed-asset windows offer.

void InstallProjectHooks();
