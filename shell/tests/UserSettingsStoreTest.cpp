/*
 * Checks per-user settings at two levels: TUserSettingsStore, which keeps them as rows of
 * uzytkownik_ustawienie, and the free functions ReadAppUserSetting and WriteAppUserSetting, which
 * put an installed store in front of the user registry. The fixture gives a test two saved users
 * and its own registry file. Tests of the store build it directly with a user's Id; tests of the
 * free functions first install one with SetAppUserSettings. That store, the registry path and the
 * hash iteration count are process-wide, so TearDown puts them back.
 */
#include "shell/uAppUserSettings.h"
#include "db/testing/FixedSessionUser.h"
#include "shell/uUserSettingsStore.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/TempDir.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"
#include "users/uPasswordHash.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A member object, so that its constructor registers the migrations while the fixture is being
// built, before SetUp runs.
struct TShellUserStepsRegistered {
    TShellUserStepsRegistered() { RegisterUserMigrations(); }
};

// A migrated database with two saved users and a private registry file.
class UserSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetPassword below hashes with this global count, so it is lowered first and the old
        // value kept for TearDown.
        FSavedIterations = PasswordHashIterations;
        PasswordHashIterations = 1000;
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        TUserRepository repo(&Base.Connection());
        // The accounts are an administrator's work; the store under test runs as each user or nobody.
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
        // The loop takes addresses, not copies, because the tests later use the Id that saving
        // gives to Anna and Jan.
        for (auto* u : {&Anna, &Jan}) {
            u->Login = u == &Anna ? QStringLiteral("anna") : QStringLiteral("jan");
            u->FullName = u->Login;
            u->SetPassword(QStringLiteral("Haslo-testowe-1"));
            repo.Save(*u);
        }
    }
    void TearDown() override
    {
        // The installed store holds a pointer to the connection of Base, which is destroyed right
        // after TearDown.
        ClearAppUserSettings();
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        PasswordHashIterations = FSavedIterations;
    }

    // Counts the key's rows over all users, so two users with the same key give 2.
    int RowCount(const QString& AKey)
    {
        TDbQuery q(Base.Connection(), QStringLiteral("SELECT COUNT(*) FROM uzytkownik_ustawienie WHERE klucz = :k"));
        q.ParamByName(QStringLiteral("k")).SetAsString(AKey);
        q.Open();
        return q.Fields(0).Value().toInt();
    }

    // Must stay above Base: members are built in declaration order, and the steps have to be
    // registered before the database is migrated.
    TShellUserStepsRegistered Steps;
    TTestDatabase Base;
    TTempDir Temp;
    TUser Anna, Jan;
    int FSavedIterations = 0;
};

TEST_F(UserSettingsStoreTest, KeysOfTwoHundredCharactersOnly)
{
    TUserSettingsStore store(&Base.Connection(), Anna.Id);
    const QString k200(200, QLatin1Char('k'));
    store.Write(k200, QStringLiteral("wartość"));
    QString v;
    EXPECT_TRUE(store.Read(k200, v));
    EXPECT_EQ(v, QStringLiteral("wartość"));
    // Both sides outside the limit: one character too many, and no character at all.
    for (const QString& bad : {QString(201, QLatin1Char('k')), QString()}) {
        try {
            store.Write(bad, QStringLiteral("x"));
            FAIL() << "accepted a key of " << bad.size();
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Niepoprawny klucz ustawienia użytkownika „%1”.").arg(bad));
        }
    }
    EXPECT_EQ(RowCount(QString(201, QLatin1Char('k'))), 0);
}

TEST_F(UserSettingsStoreTest, WriteReplacesPerUserAndEmptyStaysEmpty)
{
    TUserSettingsStore anna(&Base.Connection(), Anna.Id);
    TUserSettingsStore jan(&Base.Connection(), Jan.Id);
    anna.Write(QStringLiteral("Verbil\\Zakladka wstazki"), QStringLiteral("Podatki"));
    anna.Write(QStringLiteral("Verbil\\Zakladka wstazki"), QStringLiteral("Księgi"));
    // A null string is a stored value: Read answers true with an empty text, while a key without a
    // row answers false.
    jan.Write(QStringLiteral("Verbil\\Zakladka wstazki"), QString());
    // Two writes by Anna share one row and Jan has his own, hence 2 and not 3.
    EXPECT_EQ(RowCount(QStringLiteral("Verbil\\Zakladka wstazki")), 2);
    QString v = QStringLiteral("?");
    EXPECT_TRUE(anna.Read(QStringLiteral("Verbil\\Zakladka wstazki"), v));
    EXPECT_EQ(v, QStringLiteral("Księgi"));
    EXPECT_TRUE(jan.Read(QStringLiteral("Verbil\\Zakladka wstazki"), v));
    EXPECT_TRUE(v.isEmpty());
    EXPECT_FALSE(jan.Read(QStringLiteral("inny"), v));

    SetAppUserSettings(QStringLiteral("jan"), std::make_shared<TUserSettingsStore>(&Base.Connection(), Jan.Id));
    // The default stands in for a missing key only; a stored empty text is returned as it is.
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("Verbil\\Zakladka wstazki"), QStringLiteral("domyślna")), QString());
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("brak"), QStringLiteral("domyślna")), QStringLiteral("domyślna"));
}

TEST_F(UserSettingsStoreTest, ConstructionRefusals)
{
    EXPECT_THROW(TUserSettingsStore(nullptr, 1), EArgumentNilException);
    try {
        TUserSettingsStore(&Base.Connection(), 0);
        FAIL();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ustawienia zapisuje się tylko dla zapisanego użytkownika."));
    }
}

TEST_F(UserSettingsStoreTest, NobodySignedInReadsDefaultsAndStoresNothing)
{
    ClearAppUserSettings();
    WriteAppUserSetting(QStringLiteral("klucz"), QStringLiteral("x"));
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("klucz"), QStringLiteral("d")), QStringLiteral("d"));
    // Without a store the write is dropped altogether: it reaches neither the table nor the
    // registry.
    EXPECT_EQ(RowCount(QStringLiteral("klucz")), 0);
    EXPECT_TRUE(TUserRegistry::SubKeys(QString()).isEmpty());
}

// A store that fails like an unreachable database.
class TFailingSettingsStore : public IAppUserSettingsStore {
public:
    bool Read(const QString&, QString&) override { throw EDatabaseErrorStub(); }
    void Write(const QString&, const QString&) override { throw EDatabaseErrorStub(); }
    // Declared after its use above, which is allowed because member function bodies are compiled
    // once the class is complete.
    struct EDatabaseErrorStub : Exception {
        EDatabaseErrorStub() : Exception(QStringLiteral("Brak połączenia")) {}
    };
};

TEST_F(UserSettingsStoreTest, RegistryValueOfAnOfflineWriteMovesIntoTheDatabaseAtTheNextRead)
{
    // The failing store makes both calls fall back to the registry, where the value is kept under
    // the user's login.
    SetAppUserSettings(QStringLiteral("anna"), std::make_shared<TFailingSettingsStore>());
    WriteAppUserSetting(QStringLiteral("Place\\Import"), QStringLiteral("A;B;C"));
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("Place\\Import"), QString()), QStringLiteral("A;B;C"));
    EXPECT_EQ(RowCount(QStringLiteral("Place\\Import")), 0);

    SetAppUserSettings(QStringLiteral("anna"), std::make_shared<TUserSettingsStore>(&Base.Connection(), Anna.Id));
    // The database has no row yet, so the registry value is returned and also copied, taking the
    // count from 0 to 1.
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("Place\\Import"), QString()), QStringLiteral("A;B;C"));
    EXPECT_EQ(RowCount(QStringLiteral("Place\\Import")), 1);
    // From now on the database answers: a change there wins over the registry copy.
    WriteAppUserSetting(QStringLiteral("Place\\Import"), QStringLiteral("X"));
    EXPECT_EQ(ReadAppUserSetting(QStringLiteral("Place\\Import"), QString()), QStringLiteral("X"));
    // A write that the database accepts leaves the older registry copy untouched.
    EXPECT_EQ(TUserRegistry::ReadString(QStringLiteral("Place\\Import"), QStringLiteral("anna"), QString()), QStringLiteral("A;B;C"));
    // Through the accessor a bad key ends in the registry instead of failing.
    const QString k201(201, QLatin1Char('k'));
    WriteAppUserSetting(k201, QStringLiteral("r"));
    EXPECT_EQ(ReadAppUserSetting(k201, QString()), QStringLiteral("r"));
    EXPECT_EQ(RowCount(k201), 0);
}

} // namespace
