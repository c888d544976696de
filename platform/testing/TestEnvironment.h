#pragma once
// Common set-up of every test executable: a private runtime folder, test-mode standard paths
// (settings and data folders never touch the real user's), and the C locale for number parsing.

void PrepareTestEnvironment();

// Folder where tests put artefacts to look at (screenshots, PDFs): <build>/test-artifacts.
#include <QString>
#include <QtGlobal>
QString TestArtifactsDir();
// The registry file of this test process, set by PrepareTestEnvironment; a test that pointed the registry
// at a file of its own puts it back with this, never to the user's default file shared by every process.
QString TestRegistryFilePath();

// How long every waiting work of the tests lasts when nothing stops it: a silent server, a held fake or a
// sleeping engine wait a minute.
inline constexpr qint64 TestWaitingWorkMs = 60000;
// Whether a stop request ended the work: the work ended after the request, and long before it would have
// ended alone. An order of events, not a wall time: a shared or sanitized machine may take seconds to act on
// a request, never half of the work's own minute.
bool EndedByTheStopRequest(qint64 ARequestedAt, qint64 AEndedAt, qint64 AWorkAloneMs = TestWaitingWorkMs);
