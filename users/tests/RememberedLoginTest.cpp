/*
 * Tests how a remembered login is stored and how the setup connects it to a login window. The
 * store turns a record into JSON, seals it and keeps it as one registry value for each program and
 * database; loading reverses this and deletes a value it cannot open or parse. The setup is a
 * template, so simple fakes replace the repository and the window, and the token's path can be
 * followed without a database. Registry and key file are redirected to a temporary folder around
 * each test.
 */
#include "platform/crypto/DataProtection.h"
#include "platform/data/DbConnection.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "users/uRememberedLogin.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <QMap>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kRlKey = QStringLiteral("Software\\QEV Software\\ZapamietaneLogowanie");

class RememberedLoginTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        // The key file has its own subfolder so that a test can switch to a second key in
        // "klucz-b" and act as another user.
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz-a/OchronaDanych.key")));
    }
    void TearDown() override
    {
        // The redirection is process-wide and would otherwise outlast the temporary folder.
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        SetUserDataKeyFilePath(QString());
    }
    // The fields are selector, secret, user id, login and display name. The name has Polish
    // letters and quotes to exercise the JSON escaping.
    static TRememberedLogin Sample()
    {
        return {QStringLiteral("sel1"), QStringLiteral("sekret1"), 12, QStringLiteral("jan"), QStringLiteral("Jan Żółtek \"JŻ\"")};
    }
    // Reads the raw file, bypassing the store, to show what really lies on disk.
    QString IniText() const
    {
        QFile f(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

struct TRlFakeUser {
    qint32 Id = 0;
    QString Login;
    QString Name;
    QString DisplayName() const { return Name; }
};

// Offers just the three calls the setup makes on a repository. The station is recorded but not
// compared, so matching by station is not tested with this fake.
struct TRlFakeRepository {
    QMap<QString, QPair<QString, qint32>> Tokens; // selector -> (secret, user)
    int Issued = 0;
    int AuthenticateToken(const QString& ASelector, const QString& ASecret, const QString& AStation, TRlFakeUser& AUser)
    {
        LastStation = AStation;
        // An unknown selector and a wrong secret give the same non-zero result, and AUser is left
        // as it was.
        if (!Tokens.contains(ASelector) || Tokens[ASelector].first != ASecret)
            return 4;
        AUser.Id = Tokens[ASelector].second;
        return 0;
    }
    void CreateRememberToken(qint32 AUserId, const QString& AStation, QString& ASelector, QString& ASecret)
    {
        LastStation = AStation;
        // Numbered pairs, s1 with k1 and then s2 with k2, let a test tell an older token from a
        // newer one.
        ++Issued;
        ASelector = QStringLiteral("s%1").arg(Issued);
        ASecret = QStringLiteral("k%1").arg(Issued);
        Tokens[ASelector] = {ASecret, AUserId};
    }
    void DeleteRememberToken(const QString& ASelector) { Tokens.remove(ASelector); }
    QString LastStation;
};

// Holds whatever the setup installs, so a test can trigger each action directly and read what
// would be shown.
struct TRlFakeLoginWindow {
    std::function<int(TRlFakeUser&)> Authenticate;
    std::function<void(const TRlFakeUser&)> Remember;
    std::function<void()> Forget;
    QString ShownLogin, ShownName;
    void SetRememberedAuthenticateFunc(std::function<int(TRlFakeUser&)> AFunc) { Authenticate = std::move(AFunc); }
    void SetRememberUserProc(std::function<void(const TRlFakeUser&)> AProc) { Remember = std::move(AProc); }
    void SetForgetUserProc(std::function<void()> AProc) { Forget = std::move(AProc); }
    void SetRemembered(const QString& ALogin, const QString& AName)
    {
        ShownLogin = ALogin;
        ShownName = AName;
    }
};

} // namespace

TEST_F(RememberedLoginTest, StoredPerProgramAndDatabaseAndReadBack)
{
    // The spaces around the program name and the trailing backslash of the key must not reach the
    // registry path, or the same program would look in two places.
    const TRememberedLoginStore store = TRememberedLoginStore::Make(QStringLiteral(" Verbil "), QStringLiteral("SQLite||/Dane/Baza.db"), kRlKey + QLatin1Char('\\'));
    EXPECT_EQ(store.FValue.FKey, kRlKey + QStringLiteral("\\Verbil"));
    // The scope differs only in letter case and must lead to the same value name; the next check
    // changes the database and must not.
    EXPECT_EQ(store.FValue.FValueName, TRememberedLoginStore::Make(QStringLiteral("Verbil"), QStringLiteral("sqlite||/dane/baza.db"), kRlKey).FValue.FValueName);
    EXPECT_NE(store.FValue.FValueName, TRememberedLoginStore::Make(QStringLiteral("Verbil"), QStringLiteral("sqlite||/dane/inna.db"), kRlKey).FValue.FValueName);
    EXPECT_EQ(TRememberedLoginStore::Make(QStringLiteral("Verbil"), QString(), kRlKey).FValue.FValueName,
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb924")) << "the empty scope's name";

    TRememberedLogin loaded;
    EXPECT_FALSE(store.Load(loaded));
    store.Save(Sample());
    EXPECT_TRUE(store.FValue.Exists());
    ASSERT_TRUE(store.Load(loaded));
    EXPECT_EQ(loaded.Selector, QStringLiteral("sel1"));
    EXPECT_EQ(loaded.Secret, QStringLiteral("sekret1"));
    EXPECT_EQ(loaded.UserId, 12);
    EXPECT_EQ(loaded.Login, QStringLiteral("jan"));
    EXPECT_EQ(loaded.DisplayName, QStringLiteral("Jan Żółtek \"JŻ\""));
    EXPECT_FALSE(IniText().contains(QStringLiteral("sekret1"))) << "the registry holds only the sealed form";
    QString text;
    ASSERT_TRUE(store.FValue.LoadText(text));
    EXPECT_EQ(text, QStringLiteral("{\"v\":1,\"selector\":\"sel1\",\"secret\":\"sekret1\",\"userId\":12,\"login\":\"jan\","
                                   "\"name\":\"Jan \\u017b\\u00f3\\u0142tek \\\"J\\u017b\\\"\"}"));

    // Another database of the same user keeps its own value.
    const TRememberedLoginStore other = TRememberedLoginStore::Make(QStringLiteral("Verbil"), QStringLiteral("sqlite||/dane/inna.db"), kRlKey);
    EXPECT_FALSE(other.Load(loaded));
    store.Clear();
    EXPECT_FALSE(store.FValue.Exists());
    // Clearing a value that is already gone must not raise an error.
    store.Clear();

    try {
        // A record without a selector and secret could never sign anyone in, so Save refuses it.
        store.Save(TRememberedLogin());
        FAIL();
    } catch (const ERememberedLogin& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak klucza zapamiętanego logowania."));
    }

    // The scope joins provider, server and database with bars, trimmed and in lower case: " Serwer
    // " becomes "serwer".
    TDbConnection connection(QStringLiteral("SQLite"));
    connection.SetServer(QStringLiteral(" Serwer "));
    connection.SetDatabase(QStringLiteral("/Dane/Baza.DB"));
    EXPECT_EQ(TRememberedLoginStore::ScopeOf(&connection), QStringLiteral("sqlite|serwer|/dane/baza.db"));
    EXPECT_EQ(TRememberedLoginStore::ScopeOf(nullptr), QString());
}

TEST_F(RememberedLoginTest, ValueThatDoesNotOpenOrParseIsRemovedOnLoad)
{
    const TRememberedLoginStore store = TRememberedLoginStore::Make(QStringLiteral("Verbil"), QStringLiteral("sqlite||a.db"), kRlKey);
    // The leading "Software" and vendor parts are dropped from the key here, which is why the file
    // is edited below under the shorter path.
    const QString regKey = ProtectedRegistryKeyOf(store.FValue.FKey);
    EXPECT_EQ(regKey, QStringLiteral("ZapamietaneLogowanie\\Verbil"));
    TRememberedLogin loaded;

    // Tampered on disk: one character of the sealed value changed.
    store.Save(Sample());
    QString sealed = TUserRegistry::ReadString(regKey, store.FValue.FValueName, QString());
    // Swaps in B for an A and A for anything else, so the character is certain to change.
    sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    {
        // The inner scope matters: QSettings writes its changes out when destroyed, which has to
        // happen before Load reads the value. It separates groups with slashes, not backslashes.
        QSettings ini(Temp.FilePath(QStringLiteral("Rejestr.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ZapamietaneLogowanie/Verbil/") + store.FValue.FValueName, sealed);
    }
    EXPECT_FALSE(store.Load(loaded));
    // A failed load also empties the caller's record, so no half-read login can be used.
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(store.FValue.Exists());

    // Valid protection but a text of another version, or not JSON, or an empty record.
    for (const QString& text : {QStringLiteral("{\"v\":2,\"selector\":\"a\",\"secret\":\"b\",\"userId\":1}"), QStringLiteral("nie json"),
                                QStringLiteral("{\"selector\":\"a\",\"secret\":\"b\",\"userId\":1}"), QStringLiteral("{\"v\":1,\"selector\":\"a\",\"secret\":\"b\"}")}) {
        // SaveText seals the text properly, so only the parsing can fail. The last two texts lack
        // the version and the user id.
        store.FValue.SaveText(text);
        EXPECT_FALSE(store.Load(loaded)) << text.toStdString();
        EXPECT_FALSE(store.FValue.Exists()) << text.toStdString();
    }

    // Written by another user of the computer (another key file), or with another entropy.
    store.Save(Sample());
    // The value stays the same and only the key file changes, so it can no longer be opened.
    SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz-b/OchronaDanych.key")));
    EXPECT_FALSE(store.Load(loaded));
    EXPECT_FALSE(store.FValue.Exists());
    // Saved again under the second key, leaving the entropy as the only difference in the next
    // step.
    store.Save(Sample());
    TProtectedRegistryValue otherEntropy = TProtectedRegistryValue::Make(store.FValue.FKey, store.FValue.FValueName, "inna");
    QString text;
    // LoadText itself removes what it cannot open, so the value is gone for the original store as
    // well.
    EXPECT_FALSE(otherEntropy.LoadText(text));
    EXPECT_FALSE(store.FValue.Exists());
}

TEST_F(RememberedLoginTest, SetupRemembersOneUserPerDatabaseAndForgets)
{
    const TRememberedLoginStore store = TRememberedLoginStore::Make(QStringLiteral("Verbil"), QStringLiteral("sqlite||a.db"), kRlKey);
    TRlFakeRepository repository;

    TRlFakeLoginWindow first;
    // The station name is trimmed before it reaches the repository, as the check on LastStation
    // shows.
    TRememberedLoginSetup::Configure(&first, &repository, store, QStringLiteral(" STACJA-1 "));
    EXPECT_TRUE(first.ShownLogin.isEmpty());
    first.Remember(TRlFakeUser{5, QStringLiteral("anna"), QStringLiteral("Anna Nowak")});
    // The first call issued s1 for user 5; this one issues s2 for user 7 and must delete s1,
    // because the store has room for one record and s1 would be left without an owner.
    first.Remember(TRlFakeUser{7, QStringLiteral("jan"), QStringLiteral("Jan Kowalski")});
    EXPECT_EQ(repository.LastStation, QStringLiteral("STACJA-1"));
    ASSERT_EQ(repository.Tokens.size(), 1) << "remembering anew deletes the older token";
    EXPECT_EQ(repository.Tokens.first().second, 7);

    TRlFakeLoginWindow second;
    // A new window learns the login from the store alone, as after a restart.
    TRememberedLoginSetup::Configure(&second, &repository, store, QStringLiteral("STACJA-1"));
    EXPECT_EQ(second.ShownLogin, QStringLiteral("jan"));
    EXPECT_EQ(second.ShownName, QStringLiteral("Jan Kowalski"));
    TRlFakeUser user;
    EXPECT_EQ(second.Authenticate(user), 0);
    EXPECT_EQ(user.Id, 7);

    second.Forget();
    EXPECT_TRUE(repository.Tokens.isEmpty());
    EXPECT_FALSE(store.FValue.Exists());

    TRlFakeLoginWindow third;
    TRememberedLoginSetup::Configure(&third, &repository, store, QStringLiteral("STACJA-1"));
    EXPECT_TRUE(third.ShownLogin.isEmpty());
    // The callback is installed even with nothing stored, and then reports failure instead of
    // signing in.
    EXPECT_NE(third.Authenticate(user), 0);
    // A null window must be accepted quietly. The template arguments are spelled out because a
    // window type cannot be deduced from nullptr.
    TRememberedLoginSetup::Configure<TRlFakeLoginWindow, TRlFakeRepository>(nullptr, &repository, store, QString());
}
