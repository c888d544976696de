#pragma once
// A migrated database with a signed-in administrator, program functions registered once, fast password
// hashing, and dialogs that fail the test when they would pop up.

#include "db/testing/TestDatabase.h"
#include "users/uUserRepository.h"

#include <QString>
#include <memory>

class QWidget;

class UserWindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TUser SaveUser(const QString& ALogin, const QString& AFullName, bool AAdmin = false, bool AActive = true);
    TUserRole SaveRole(const QString& AName, bool AActive = true, const TFunctionPermissions& APermissions = {});
    // Shows the window offscreen, lets it lay out and saves its picture for a look.
    static void Shot(QWidget* AWindow, const QString& AName);

    TTestDatabase Base;
    std::unique_ptr<TUserRepository> Repo;
    TUser Admin;

private:
    qint32 FSavedIterations = 0;
};

// Codes of the functions the tests register.
inline const QString kUwInvoices = QStringLiteral("UW_FAKTURY");
inline const QString kUwKsef = QStringLiteral("UW_KSEF");
inline const QString kUwReport = QStringLiteral("UW_RAPORT");
