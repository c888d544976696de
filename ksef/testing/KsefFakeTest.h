#pragma once
// A test against the loopback KSeF fake: no proxy from the environment, an administrator signed in (the
// settings are prepared by one; a test that asks for less signs in someone else), the log, the user registry
// and the data-protection key in the test's folder, all put back after. It holds the fake, a transport to it,
// a database with the KSeF settings, a company of the fake's NIP and the settings store.

#include "db/testing/InstallationKeyTest.h"
#include "db/testing/TestDatabase.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/uKsefSettingsRepository.h"

class TKsefFakeTest : public TInstallationKeyTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TKsefFakeServer Fake;
    IKsefTransportPtr Transport = std::make_shared<TKsefRedirectTransport>(Fake.BaseUrl());
    TTestDatabase Db = [] {
        RegisterKsefSettingsMigrations();
        return TTestDatabase();
    }();
    int Company = Db.AddCompany(QStringLiteral("Firma Testowa"), TKsefFakeServer::ContextNip());
    TKsefSettingsRepository Repo{&Db.Connection()};
};
