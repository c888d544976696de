// The page "Rejestry" that the module adds to "Parametry programu": the white-list folder kept, the CEIDG
// token and the REGON key sealed, the Part's messages before anything is written, an administrator's only.

#include "contractors/whitelist/uCeidgSettings.h"
#include "contractors/whitelist/uWhiteListSettings.h"
#include "contractors/windows/uRegistriesSettingsPage.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDataDirectory.h"
#include "db/uFileEncryption.h"
#include "db/uProgramParameters.h"
#include "db/uSessionUser.h"
#include "platform/testing/TempDir.h"
#include "shell/uProgramSettingsForm.h"
#include "ui/uAppDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Runs the real settings window on a temporary database, with its own data folder and a fixed
// administrator as the session user. The data folder, key variable, dialog handler, page
// registration and session user are process-wide, so each is set in SetUp and undone in TearDown.
class RegistriesSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The installation key that seals the secrets lives in the test's own data folder.
        SetAppDataDirectory(Temp.Path());
        // A key in the environment is put aside for the test, so that the one in the temporary
        // folder is used.
        FSavedKey = qgetenv(TFileEncryption::KeyVariableName);
        qunsetenv(TFileEncryption::KeyVariableName);
        SetAppDialogHandler([](const TAppDialogOptions&) { return static_cast<int>(mrCancel); });
        RegisterRegistriesSettingsPage();
        // Options only points at Parameters, which the fixture keeps alive for as long as the
        // forms of a test.
        Options.Parameters = &Parameters;
        Options.ConnectionParams.Provider = QStringLiteral("SQLite");
        Options.ConnectionParams.Database = Base.FileName();
        TFixedSessionUser::Install(QStringLiteral("Admin"), true);
    }
    void TearDown() override
    {
        SetSessionUser(nullptr);
        UnregisterProgramSettingsPage(RegistriesSettingsCaption);
        SetAppDialogHandler(nullptr);
        SetAppDataDirectory(QString());
        // An empty saved key means there was nothing to restore, and the variable stays unset.
        if (!FSavedKey.isEmpty())
            qputenv(TFileEncryption::KeyVariableName, FSavedKey);
    }
    // Null when the form has no such page or the page is of another type, so tests assert the
    // result before using it.
    static TRegistriesSettingsPage* Page(TfrmProgramSettings& AForm)
    {
        return dynamic_cast<TRegistriesSettingsPage*>(AForm.ModulePage(RegistriesSettingsCaption));
    }

    TTempDir Temp;
    QByteArray FSavedKey;
    TTestDatabase Base;
    // Must stay below Base: members are built in order of declaration, and this one takes the
    // database's connection.
    TProgramParameters Parameters{&Base.Connection()};
    TProgramSettingsOptions Options;
};

} // namespace

TEST_F(RegistriesSettingsPageTest, KeepsTheFolderAndSealsTheKeys)
{
    TfrmProgramSettings form;
    form.Initialize(Options);
    TRegistriesSettingsPage* page = Page(form);
    ASSERT_TRUE(page);
    ASSERT_TRUE(form.PageVisible(form.ModulePageTab(RegistriesSettingsCaption)));
    EXPECT_TRUE(page->chkWhiteListAuto->isChecked()) << "downloads automatically by default";
    EXPECT_FALSE(page->chkCeidgTokenClear->isEnabled()) << "nothing stored to remove";

    // The Part's messages, on the page, before anything is written.
    const struct {
        QString Folder;
        QString Message;
    } invalid[] = {
        {QStringLiteral("BialaLista"),
         QStringLiteral("Podaj pełną ścieżkę katalogu danych białej listy (np. \\\\SERWER\\QEV\\BialaLista lub D:\\QEV\\BialaLista).")},
        {QString(241, QLatin1Char('a')).prepend(QLatin1Char('/')), QStringLiteral("Katalog danych białej listy może mieć najwyżej 240 znaków.")},
    };
    form.show();
    // Another page is put in front, so that the failed save has to bring the registries page
    // forward.
    form.ShowPage(form.PageMail());
    for (const auto& c : invalid) {
        page->edWhiteListDirectory->setText(c.Folder);
        EXPECT_FALSE(form.Save());
        EXPECT_EQ(form.StatusText(), c.Message);
        EXPECT_EQ(form.findChild<QTabWidget*>()->currentWidget(), form.ModulePageTab(RegistriesSettingsCaption)) << "the page with the error comes forward";
    }
    // Both refused saves left the stored folder empty.
    EXPECT_EQ(LoadWhiteListSettings(&Parameters).DataDirectory, QString());

    const QString folder = QDir(QFileInfo(Base.FileName()).absolutePath()).filePath(QStringLiteral("BialaLista"));
    // The added spaces must be gone from the stored value, which is compared with the bare path
    // below.
    page->edWhiteListDirectory->setText(QStringLiteral(" ") + folder + QStringLiteral(" "));
    ASSERT_TRUE(page->TestWhiteListFolder()) << form.StatusText().toStdString();
    page->chkWhiteListAuto->setChecked(false);
    page->edCeidgToken->setText(QStringLiteral("token-ceidg"));
    page->edGusUserKey->setText(QStringLiteral("klucz-gus"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    const TWhiteListSettings saved = LoadWhiteListSettings(&Parameters);
    EXPECT_EQ(saved.DataDirectory, folder);
    EXPECT_FALSE(saved.AutoDownload);
    QString error;
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), QStringLiteral("token-ceidg"));
    EXPECT_EQ(LoadGusUserKey(&Parameters, error), QStringLiteral("klucz-gus"));
    // The raw parameter is read past the loading functions, to show that the secret is not stored
    // as plain text.
    EXPECT_FALSE(Parameters.GetString(QStringLiteral("ceidg_token")).contains(QStringLiteral("token-ceidg")));
    EXPECT_FALSE(Parameters.GetString(QStringLiteral("gus_klucz_uzytkownika")).contains(QStringLiteral("klucz-gus")));
    EXPECT_TRUE(page->edCeidgToken->text().isEmpty()) << "a saved secret is not shown again";

    // A second visit keeps what is stored when the fields stay empty, and removes what is ticked.
    TfrmProgramSettings again;
    again.Initialize(Options);
    ASSERT_TRUE(Page(again));
    EXPECT_EQ(Page(again)->edWhiteListDirectory->text(), folder);
    EXPECT_TRUE(Page(again)->chkCeidgTokenClear->isEnabled());
    // Only the REGON key is ticked for removal; the CEIDG token field is left empty and unticked,
    // so the token must survive the same save.
    Page(again)->chkGusUserKeyClear->setChecked(true);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), QStringLiteral("token-ceidg"));
    EXPECT_EQ(LoadGusUserKey(&Parameters, error), QString());
    // Removal deletes the parameter itself and does not just store an empty value.
    EXPECT_FALSE(Parameters.Exists(QStringLiteral("gus_klucz_uzytkownika")));

    // Somebody who is not an administrator sees the page but changes nothing on it.
    TFixedSessionUser::Install(QStringLiteral("anna"), false, 2);
    TfrmProgramSettings user;
    user.Initialize(Options);
    ASSERT_TRUE(Page(user));
    EXPECT_FALSE(Page(user)->edWhiteListDirectory->isEnabled());
    EXPECT_FALSE(Page(user)->edCeidgToken->isEnabled());
    EXPECT_TRUE(Page(user)->lblRegistriesHint->text().endsWith(QStringLiteral(" Ustawienia rejestrów zmienia administrator programu.")));
    // The right is enforced in the save function too, not only by the disabled fields, and the
    // token stored earlier stays as it was.
    EXPECT_THROW(SaveCeidgToken(&Parameters, QStringLiteral("inny")), ESessionRights);
    EXPECT_EQ(LoadCeidgToken(&Parameters, error), QStringLiteral("token-ceidg"));
}

