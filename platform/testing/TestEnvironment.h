#pragma once
// Common set-up of every test executable: a private runtime folder, test-mode standard paths
// (settings and data folders never touch the real user's), and the C locale for number parsing.

void PrepareTestEnvironment();

// Folder where tests put artefacts to look at (screenshots, PDFs): <build>/test-artifacts.
#include <QString>
QString TestArtifactsDir();

// How long a stop request may take to end waiting work in a test: a second, as the program promises;
// five under the sanitizers, which slow every step several times over; more on a machine loaded past
// its cores.
int TestStopBoundMs();
