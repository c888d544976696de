// Per-user settings of a window: stored under the key of the window's placement, read back, and the default
// for a value that is missing or of another kind.

#include "ui/uAppWindowSettings.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppFormState.h"
#include "platform/testing/TestEnvironment.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

class TfrmSettingsProbe : public QDialog {};

class AppWindowSettingsTest : public TTempDirTest {
protected:
    void SetUp() override { TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
};

} // namespace

TEST_F(AppWindowSettingsTest, KeyIsThatOfThePlacementAndValuesComeBack)
{
    TfrmSettingsProbe form;
    const QString key = WindowSettingsKey(&form);
    EXPECT_EQ(key, QStringLiteral("Okna\\") + AppProgramName() + QStringLiteral("\\TfrmSettingsProbe"));

    EXPECT_EQ(ReadWindowSetting(key, QStringLiteral("PlikiCalyRok"), 0), 0) << "missing value gives the default";
    WriteWindowSetting(key, QStringLiteral("PlikiCalyRok"), 1);
    EXPECT_EQ(ReadWindowSetting(key, QStringLiteral("PlikiCalyRok"), 0), 1);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("PlikiCalyRok"), -1), 1) << "stored in the user's registry";

    TUserRegistry::WriteString(key, QStringLiteral("Inna"), QStringLiteral("tekst"));
    EXPECT_EQ(ReadWindowSetting(key, QStringLiteral("Inna"), 7), 7) << "a value of another kind gives the default";
}
