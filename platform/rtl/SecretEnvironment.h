#pragma once
// Secrets handed to the program in environment variables (the installation key, registry credentials) are
// taken out of the environment at start, before any thread runs, so that no child process (a system tool,
// a file opened in another program) inherits them. The program reads them from here.

#include <QByteArray>
#include <QProcessEnvironment>
#include <initializer_list>

// Moves the variables that are set into the program's own store and removes them from the environment.
// Call once at the start of main, before any thread; later calls add nothing.
void TakeSecretEnvironment(std::initializer_list<const char*> ANames);
// The variable when it is set now (a test may set one), else the value taken at start; empty when neither.
QByteArray SecretEnvironmentValue(const char* AName);
// The taken secrets put back, for the program's own restart.
void AddSecretEnvironment(QProcessEnvironment& AEnvironment);
