/*
 * Checks the registry against real INI files in a temporary folder: round trips, deletion,
 * replacement, file permissions and a failing write. The fixture redirects the registry before
 * each test, and some tests redirect it again to a path of their own. Results are read back
 * through the public methods, each of which opens the file anew, so the values compared have
 * passed through storage.
 */
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

// The file path is shared by the whole process, so TearDown has to set it back, whatever path the
// test body chose last.
class UserRegistryTest : public TTempDirTest {
protected:
    // This sets only the path; the file appears with the first write, so a test starts with an
    // empty registry.
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

TEST_F(UserRegistryTest, ValuesRoundTripUnderBackslashKeysAndDefaultsWhenMissing)
{
    // A default of -7 cannot be mistaken for a zero produced by a failed conversion.
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("Okna\\TfrmA"), QStringLiteral("SrodekX"), -7), -7);
    // The read just before must not have created the key.
    EXPECT_FALSE(TUserRegistry::KeyExists(QStringLiteral("Okna\\TfrmA")));
    TUserRegistry::WriteInteger(QStringLiteral("Okna\\TfrmA"), QStringLiteral("SrodekX"), 640);
    // Letters outside ASCII show that the text survives the encoding of the INI file.
    TUserRegistry::WriteString(QStringLiteral("Okna\\TfrmA"), QStringLiteral("Nazwa"), QStringLiteral("Zażółć gęślą jaźń"));
    // An empty key puts the value directly in the root.
    TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 125);

    // "Okna" has no value of its own; it exists only through its subkey.
    EXPECT_TRUE(TUserRegistry::KeyExists(QStringLiteral("Okna")));
    EXPECT_TRUE(TUserRegistry::KeyExists(QStringLiteral("Okna\\TfrmA")));
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("Okna\\TfrmA"), QStringLiteral("SrodekX"), 0), 640);
    EXPECT_EQ(TUserRegistry::ReadString(QStringLiteral("Okna\\TfrmA"), QStringLiteral("Nazwa"), QString()),
              QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(TUserRegistry::ReadInteger(QString(), QStringLiteral("SkalaOkien"), 0), 125);
    // A text where a number is expected reads as the default.
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("Okna\\TfrmA"), QStringLiteral("Nazwa"), 3), 3);
    EXPECT_EQ(TUserRegistry::SubKeys(QStringLiteral("Okna")), QStringList{QStringLiteral("TfrmA")});
    EXPECT_EQ(TUserRegistry::KeyPath(QStringLiteral("Okna\\TfrmA")), QStringLiteral("Software\\QEV Software\\Okna\\TfrmA"));
}

TEST_F(UserRegistryTest, DeleteKeyRemovesEverythingBelowButNotNeighbours)
{
    TUserRegistry::WriteInteger(QStringLiteral("Listy\\P\\F\\Listy1\\A"), QStringLiteral("X"), 1);
    // The subkey repeats its parent's name, so the deletion has to work on whole paths, not on the
    // last name alone.
    TUserRegistry::WriteInteger(QStringLiteral("Listy\\P\\F\\Listy1\\A\\A"), QStringLiteral("SourceDPI"), 96);
    TUserRegistry::WriteInteger(QStringLiteral("Listy\\P\\F\\Listy1\\B"), QStringLiteral("X"), 2);
    TUserRegistry::DeleteKey(QStringLiteral("Listy\\P\\F\\Listy1\\A"));
    EXPECT_FALSE(TUserRegistry::KeyExists(QStringLiteral("Listy\\P\\F\\Listy1\\A")));
    EXPECT_FALSE(TUserRegistry::ValueExists(QStringLiteral("Listy\\P\\F\\Listy1\\A\\A"), QStringLiteral("SourceDPI")));
    // B shares every level but the last with the deleted key and must keep its value.
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("Listy\\P\\F\\Listy1\\B"), QStringLiteral("X"), 0), 2);
}

TEST_F(UserRegistryTest, WriteValuesReplacesAKeyInOneWrite)
{
    TUserRegistry::WriteInteger(QStringLiteral("L\\A"), QStringLiteral("Stara"), 1);
    TUserRegistry::WriteInteger(QStringLiteral("L\\B"), QStringLiteral("X"), 2);
    // The second name carries a subkey, so its value is read back below from "L\A\Kolumna0" under
    // the name "Szerokosc".
    TUserRegistry::WriteValues(QStringLiteral("L\\A"), {{QStringLiteral("Kolumny"), 2}, {QStringLiteral("Kolumna0\\Szerokosc"), 120}}, true);
    // "Stara" is not in the new list, so it can vanish only through the replacement.
    EXPECT_FALSE(TUserRegistry::ValueExists(QStringLiteral("L\\A"), QStringLiteral("Stara")));
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("L\\A\\Kolumna0"), QStringLiteral("Szerokosc"), 0), 120);
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("L\\B"), QStringLiteral("X"), 0), 2);
}

TEST_F(UserRegistryTest, TheFileIsPrivateToTheUser)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The folder does not exist yet, so the write has to create both it and the file.
    const QString folder = Temp.FilePath(QStringLiteral("QEV Software"));
    TUserRegistry::SetFilePath(folder + QStringLiteral("/Rejestr.ini"));
    TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 125);
    // The mask drops the flags Qt reports separately for the current user, which would otherwise
    // spoil the comparison.
    EXPECT_EQ(QFile::permissions(TUserRegistry::FilePath()) & (owner | others), owner) << "a new file";
    // Only the bits of others are compared here, as the owner also needs the execute bit to enter
    // a folder.
    EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions()) << "its new folder";
    // A second write makes QSettings replace an existing file, and the narrow mode must survive
    // that.
    TUserRegistry::WriteValues(QStringLiteral("L"), {{QStringLiteral("X"), 1}});
    EXPECT_EQ(QFile::permissions(TUserRegistry::FilePath()) & (owner | others), owner) << "after a rewrite";

    // A file left readable to others by an earlier version is closed on the next write.
    const QString old = Temp.FilePath(QStringLiteral("stary.ini"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The mode is set explicitly, so the starting point does not depend on the umask.
    ASSERT_TRUE(QFile::setPermissions(old, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TUserRegistry::SetFilePath(old);
    TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 100);
    EXPECT_EQ(QFile::permissions(old) & (owner | others), owner);
    EXPECT_EQ(TUserRegistry::ReadInteger(QString(), QStringLiteral("SkalaOkien"), 0), 100);
}

TEST_F(UserRegistryTest, WriteToAnUnwritableFileRaises)
{
    // A regular file in place of the folder stops the write even for root, whom permission bits
    // would not hold back.
    const QString blocker = Temp.FilePath(QStringLiteral("plik"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The registry file would have to live inside a regular file: the write cannot succeed.
    TUserRegistry::SetFilePath(blocker + QStringLiteral("/Rejestr.ini"));
    EXPECT_THROW(TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 100), ERegistryError);
    // Reading from the same impossible path does not raise; it gives the default.
    EXPECT_EQ(TUserRegistry::ReadInteger(QString(), QStringLiteral("SkalaOkien"), 100), 100);
}
