/*
 * Prepares and clears the surroundings of each user window test, and offers helpers that save
 * accounts and roles and take pictures of windows. Migrations are registered while the program
 * loads, SetUp then fills process-wide state (hash iterations, program functions, dialog handler,
 * session user), and TearDown puts back what would leak into the next test. The helpers save as an
 * administrator, so they work whoever is signed in.
 */
#include "UserWindowsTestSupport.h"
#include "users/uAppUser.h"
#include "db/testing/FixedSessionUser.h"

#include "db/uSessionUser.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/uAppDialogs.h"
#include "users/uPasswordHash.h"
#include "users/uUserSchema.h"
#include "users/uUserSessionLock.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {
// Before any test database is built: the users' and the sessions' migrations.
struct TUwMigrationsRegistered {
    // Runs during static initialisation. The fixture's Base member is constructed before SetUp, so
    // registering there would come too late for the first database.
    TUwMigrationsRegistered()
    {
        RegisterUserMigrations();
        RegisterUserSessionMigrations();
    }
} UwMigrationsRegistered;
} // namespace

void UserWindowsTest::SetUp()
{
    FSavedIterations = PasswordHashIterations;
    PasswordHashIterations = PasswordHashMinIterations;
    // Registered functions outlast a single test, so a second SetUp must not add them again. The
    // three go in together, which is why checking the first is enough.
    if (!IsAppFunctionRegistered(kUwInvoices)) {
        RegisterAppFunction(kUwInvoices, QStringLiteral("Faktury sprzedaży"), QStringLiteral("Sprzedaż"),
                            TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint});
        RegisterAppFunction(kUwKsef, QStringLiteral("Wysyłka do KSeF"), QStringLiteral("Sprzedaż"), TUserPermissions{upView, upSend, upReceive});
        RegisterAppFunction(kUwReport, QStringLiteral("Zestawienie żądań"), QStringLiteral("Raporty"), TUserPermissions{upView});
    }
    // A dialog would wait for a click that does not come. This handler fails the test with the
    // dialog's text and answers Cancel, so the code under test carries on.
    SetAppDialogHandler([](const TAppDialogOptions& AOptions) -> int {
        ADD_FAILURE() << "unexpected dialog: " << AOptions.Message.toStdString();
        return mrCancel;
    });
    Repo = std::make_unique<TUserRepository>(&Base.Connection());
    Admin = SaveUser(QStringLiteral("admin"), QStringLiteral("Anna Zając"), true);
    // The user windows are an administrator's; a test that asks for less signs in someone else.
    SetAppUser(&Base.Connection(), Admin);
}

void UserWindowsTest::TearDown()
{
    // The session user and the dialog handler are global, so they are cleared here. Base is
    // destroyed after TearDown, so Repo goes while its connection still exists.
    SetSessionUser(nullptr);
    SetAppDialogHandler(nullptr);
    Repo.reset();
    PasswordHashIterations = FSavedIterations;
}

TUser UserWindowsTest::SaveUser(const QString& ALogin, const QString& AFullName, bool AAdmin, bool AActive)
{
    TUser u;
    u.Clear();
    u.Login = ALogin;
    u.FullName = AFullName;
    u.IsAdmin = AAdmin;
    u.IsActive = AActive;
    u.SetPassword(QStringLiteral("Haslo123!"));
    // Prepared by an administrator, whoever the test has signed in.
    TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
    Repo->Save(u);
    return u;
}

TUserRole UserWindowsTest::SaveRole(const QString& AName, bool AActive, const TFunctionPermissions& APermissions)
{
    TUserRole r;
    r.Clear();
    r.Name = AName;
    r.IsActive = AActive;
    r.Permissions = APermissions;
    TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
    Repo->SaveRole(r);
    return r;
}

void UserWindowsTest::Shot(QWidget* AWindow, const QString& AName)
{
    AWindow->show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString dir = TestArtifactsDir();
    QDir().mkpath(dir);
    AWindow->grab().save(dir + QStringLiteral("/") + AName + QStringLiteral(".png"));
}
