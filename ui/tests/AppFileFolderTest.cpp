/*
 * Checks how document numbers become usable file names and how file dialogs remember the folder
 * used last. The fixture gives each test an empty user registry file in a temporary folder, so no
 * earlier choice is found, and afterwards returns to the registry file shared by the tests.
 */
#include "ui/uAppFileFolder.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class AppFileFolderTest : public TTempDirTest {
protected:
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

} // namespace

TEST_F(AppFileFolderTest, DocumentNumbersBecomeFileNames)
{
    // Each forbidden character or tab becomes one underscore, while outer blanks and dots and the
    // invisible direction marks are dropped. Windows device names get a leading underscore in any
    // letter case and with any extension; COM0 and LPT10 are not such names. "PRN" followed by a
    // mark shows that marks go before names are compared.
    const struct {
        const char* Text;
        const char* Name;
    } cases[] = {
        {"FV/1/03/2026", "FV_1_03_2026"},
        {"KOR\\2\\2026", "KOR_2_2026"},
        {"Faktura: \"pilne\" <1>?*|", "Faktura_ _pilne_ _1____"},
        {"  ..ukryty.  ", "ukryty"},
        {"a\tb", "a_b"},
        {"", ""},
        {"faktura\u202Efdp.exe", "fakturafdp.exe"},
        {"\u2066a\u2067b\u2068c\u2069\u202Ad\u202Be\u202Cf\u202D", "abcdef"},
        {"CON", "_CON"},
        {"con.pdf", "_con.pdf"},
        {"Nul.tar.gz", "_Nul.tar.gz"},
        {"COM1", "_COM1"},
        {"lpt9.txt", "_lpt9.txt"},
        {"AUX .csv", "_AUX .csv"},
        {"PRN\u202E", "_PRN"},
        {"COM0", "COM0"},
        {"CONTRAKT.pdf", "CONTRAKT.pdf"},
        {"LPT10", "LPT10"},
        {"plik CON", "plik CON"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppSafeFileName(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Name)) << c.Text;
}

TEST_F(AppFileFolderTest, DialogsStartInTheFolderChosenLast)
{
    EXPECT_EQ(AppLastFolder(), QDir::homePath()) << "nothing chosen yet";
    ASSERT_TRUE(QDir(Temp.Path()).mkpath(QStringLiteral("Wydruki")));
    const QString folder = Temp.FilePath(QStringLiteral("Wydruki"));
    // A file path is passed in, and only its folder is remembered; the file itself need not exist.
    RememberAppFolder(QDir(folder).filePath(QStringLiteral("FV_1_03_2026.pdf")));
    EXPECT_EQ(AppLastFolder(), folder);
    EXPECT_EQ(InAppLastFolder(QStringLiteral("FV_2_03_2026.pdf")), QDir(folder).filePath(QStringLiteral("FV_2_03_2026.pdf")));
    EXPECT_EQ(InAppLastFolder(QStringLiteral("/tmp/inny.pdf")), QStringLiteral("/tmp/inny.pdf")) << "a name with its own folder";
    RememberAppFolder(QString()); // a cancelled dialog
    EXPECT_EQ(AppLastFolder(), folder);
    // The folder removed since: the home folder again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder is checked when it is asked for, so one deleted after being remembered is not
    // offered.
    EXPECT_EQ(AppLastFolder(), QDir::homePath());
}
