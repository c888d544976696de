/*
 * Shields a KSeF test from the machine it runs on: SetUp lets the base fixture start first, then
 * redirects session user, log, registry and key into Temp, and TearDown resets them before the
 * base fixture ends.
 */
#include "ksef/testing/KsefFakeTest.h"

#include "db/testing/FixedSessionUser.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TestEnvironment.h"

void TKsefFakeTest::SetUp()
{
    TInstallationKeyTest::SetUp();
    // Both spellings go, since HTTP clients may honour either.
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
    TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
    SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz/OchronaDanych.key")));
}

void TKsefFakeTest::TearDown()
{
    SetSessionUser(nullptr);
    TUserRegistry::SetFilePath(TestRegistryFilePath());
    SetUserDataKeyFilePath(QString());
    qunsetenv("QEV_LOG_DIRECTORY");
    TInstallationKeyTest::TearDown();
}
