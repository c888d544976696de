#pragma once
// Shared set-up of the sign-in window tests: a migrated database with the users' tables, fast password
// hashes, a fake clock, a mail sender that keeps what it was given, and screenshots into the artefacts.

#include "db/testing/TestDatabase.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TestEnvironment.h"
#include "users/uMailSettings.h"
#include "users/uPasswordHash.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

struct TSignInStepsRegistered {
    TSignInStepsRegistered() { RegisterUserMigrations(); }
};

class TKeptMailSender : public IMailSender {
public:
    void Send(const TMailSettings& ASettings, const TMailMessage& AMessage) override
    {
        if (!FailWith.isEmpty())
            throw EMailError(FailWith);
        Settings.append(ASettings);
        Messages.append(AMessage);
    }
    QList<TMailSettings> Settings;
    QList<TMailMessage> Messages;
    QString FailWith;
};

class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedIterations = PasswordHashIterations;
        PasswordHashIterations = 1000;
        qunsetenv("QEV_ADMIN_INITIAL_PASSWORD");
        Users = std::make_unique<TUserRepository>(&Db.Connection());
    }
    void TearDown() override
    {
        Users.reset();
        PasswordHashIterations = FSavedIterations;
    }

    // The accounts are prepared by an administrator, outside the sign-in under test (where nobody is signed in).
    static void AsAdministrator(const std::function<void()>& AWrite)
    {
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
        AWrite();
    }

    TUser AddUser(const QString& ALogin, const QString& APassword, const QString& AEmail = QString(), bool AAdmin = false)
    {
        TUser u;
        u.Clear();
        u.Login = ALogin;
        u.Email = AEmail;
        u.IsAdmin = AAdmin;
        u.SetPassword(APassword);
        AsAdministrator([&] { Users->Save(u); });
        return u;
    }

    static void Shot(QWidget* AWidget, const QString& AName)
    {
        AWidget->show();
        QApplication::processEvents();
        AWidget->grab().save(QDir(TestArtifactsDir()).filePath(AName + QStringLiteral(".png")));
    }

    TSignInStepsRegistered Registered;
    TFakeClock Clock;
    TTestDatabase Db;
    std::unique_ptr<TUserRepository> Users;

private:
    qint32 FSavedIterations = 0;
};
