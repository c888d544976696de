#pragma once
// The user's registry of one test in a file of its own, put back to the process's file at the end: a window
// setting one test chose does not open the next test's window.

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

class TPrivateRegistry {
public:
    TPrivateRegistry() { TUserRegistry::SetFilePath(FDir.FilePath(QStringLiteral("Rejestr.ini"))); }
    ~TPrivateRegistry() { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
    TPrivateRegistry(const TPrivateRegistry&) = delete;
    TPrivateRegistry& operator=(const TPrivateRegistry&) = delete;

private:
    TTempDir FDir;
};
