/*
 * Drives the program settings window against a real test database and checks what its Save leaves
 * behind. Each test fills the form's fields directly, calls Save or SendMailTest, and then reads
 * the program-wide state or the stored parameters rather than the form. The cases cover an
 * administrator, an ordinary user, invalid input, a page added by a module and a test message sent
 * to a local SMTP server. Scale and idle time belong to the whole process, so the fixture saves
 * and restores them around each test.
 */
#include "shell/uProgramSettingsForm.h"

#include "ShellTestSupport.h"
#include "db/backup/uDbAutoBackup.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/testing/FakeSmtpServer.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/uVerbilSignIn.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppScale.h"
#include "users/uMailSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class ProgramSettingsFormTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Taken before a form can change them; TearDown puts both values back so that the next
        // test in this process does not inherit them.
        SavedScale = CurrentScale();
        SavedIdle = TAppExitGuard::IdleMinutes();
        Options.Parameters = &Parameters;
        Options.ConnectionParams.Provider = QStringLiteral("SQLite");
        Options.ConnectionParams.Database = Base.FileName();
        Options.CanEditBackup = true;
        // Tests run as an administrator unless they install another user; ShellTest::TearDown
        // clears the session user.
        TFixedSessionUser::Install(QStringLiteral("Admin"), true);
    }
    void TearDown() override
    {
        SetAppScale(SavedScale, true);
        TAppExitGuard::SetIdleMinutes(SavedIdle);
        ShellTest::TearDown();
    }
    // Reads the account back from the parameters, so a test sees what Save wrote and not what the
    // fields show. A load error fails the test but still returns the settings.
    TMailSettings StoredMail()
    {
        TMailSettings m;
        QString error;
        TMailSettingsStore::Load(&Parameters, 0, m, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return m;
    }

    TTestDatabase Base;
    // Uses the connection owned by Base, so it must be declared after Base; it is then also
    // destroyed first.
    TProgramParameters Parameters{&Base.Connection()};
    TProgramSettingsOptions Options;
    int SavedScale = 100;
    int SavedIdle = 0;
};

TEST_F(ProgramSettingsFormTest, AdministratorSavesLookBackupAndMailAccount)
{
    TfrmProgramSettings form;
    form.Initialize(Options);
    EXPECT_TRUE(form.PageVisible(form.PageBackup()));
    EXPECT_TRUE(form.PageVisible(form.PageMail()));
    EXPECT_TRUE(form.chkBackupZip->isHidden()); // SQLite: no ZIP of a server backup
    EXPECT_TRUE(form.lblBackupHint->text().contains(QDir(QFileInfo(Base.FileName()).absolutePath()).filePath(QStringLiteral("Kopie"))));
    // Nothing is stored yet, so this is the port the form offers by default.
    EXPECT_EQ(form.FMailPort->value(), 465);

    // Index 1 of the list is the 125% scale checked after the save; index 2, used in later tests,
    // is 150%.
    form.cbScale->setCurrentIndex(1);
    form.FIdleSpin->setValue(0);
    form.seBackupKeepCount->setValue(5);
    form.seBackupReminderDays->setValue(3);
    // The spaces around the host are deliberate: the stored value must come back trimmed.
    form.FMailHost->setText(QStringLiteral("  smtp.example.pl "));
    form.FMailPort->setValue(587);
    form.FMailUser->setText(QStringLiteral("biuro"));
    form.FMailPassword->setText(QStringLiteral("tajne-haslo"));
    form.FMailFrom->setText(QStringLiteral("biuro@example.pl"));
    // The window is shown and its pending events handled before the grab, so that the picture has
    // the final layout. The picture is only kept for viewing; nothing compares it.
    form.show();
    QApplication::processEvents();
    form.grab().save(QDir(TestArtifactsDir()).filePath(QStringLiteral("program-settings.png")));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();

    EXPECT_EQ(CurrentScale(), 125);
    EXPECT_EQ(TAppExitGuard::IdleMinutes(), 0);
    // Zero idle minutes means that the program is never closed for inactivity, and the status text
    // has to say so.
    EXPECT_TRUE(form.StatusText().endsWith(QStringLiteral("zamykanie programu: tylko przez użytkownika.")))
        << form.StatusText().toStdString();
    const TDbAutoBackupSettings backup = LoadAutoBackupSettings(Parameters);
    EXPECT_EQ(backup.KeepCount, 5);
    EXPECT_EQ(backup.ReminderDays, 3);
    TMailSettings mail = StoredMail();
    EXPECT_EQ(mail.Host, QStringLiteral("smtp.example.pl"));
    EXPECT_EQ(mail.Port, 587);
    EXPECT_EQ(mail.Password, QStringLiteral("tajne-haslo"));
    EXPECT_TRUE(mail.SavedByAdmin);
    // Save clears the field, so the password does not stay in the open window.
    EXPECT_TRUE(form.FMailPassword->text().isEmpty());

    // A second visit: the password is not shown, and saving with the field empty keeps it.
    TfrmProgramSettings again;
    again.Initialize(Options);
    EXPECT_TRUE(again.FMailPassword->text().isEmpty());
    EXPECT_TRUE(again.FMailHint->text().contains(QStringLiteral("Hasło zapisane")));
    // Changing only the user name forces the account to be written again, which would lose the
    // password if the empty field were taken as a new value.
    again.FMailUser->setText(QStringLiteral("kadry"));
    again.FIdleSpin->setValue(30);
    ASSERT_TRUE(again.Save());
    mail = StoredMail();
    EXPECT_EQ(mail.UserName, QStringLiteral("kadry"));
    EXPECT_EQ(mail.Password, QStringLiteral("tajne-haslo"));
    EXPECT_TRUE(again.StatusText().endsWith(QStringLiteral("po 30 min bezczynności.")));
}

// The scale and the backup count are valid and only the sender address is wrong. A Save that
// stored one page after another would already have changed them before reaching the error, so all
// pages must be checked first.
TEST_F(ProgramSettingsFormTest, InvalidFieldsStopTheSaveBeforeAnythingIsWritten)
{
    // The scale another test process saved may be anything; start from a known one in this process.
    SetAppScale(100, false);
    TfrmProgramSettings form;
    form.Initialize(Options);
    form.show();
    form.cbScale->setCurrentIndex(2);
    form.seBackupKeepCount->setValue(9);
    form.FMailHost->setText(QStringLiteral("smtp.example.pl"));
    form.FMailFrom->setText(QStringLiteral("to nie jest adres"));
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.StatusText().isEmpty());
    EXPECT_EQ(CurrentScale(), 100);
    // Compared with the value typed above, so the test does not depend on what the default count
    // is.
    EXPECT_NE(LoadAutoBackupSettings(Parameters).KeepCount, 9);
    EXPECT_TRUE(StoredMail().Host.isEmpty());

    // An empty host switches the account off without checks.
    form.FMailHost->clear();
    // The sender address is still the invalid one, but with no host it is not checked. The 9
    // copies typed before the failed save are still in the field and are stored now.
    EXPECT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(LoadAutoBackupSettings(Parameters).KeepCount, 9);
}

TEST_F(ProgramSettingsFormTest, UserWhoIsNotAnAdministratorChangesOnlyTheLook)
{
    TFixedSessionUser::Install(QStringLiteral("anna"), false, 2);
    Options.CanEditBackup = false;
    // Read before the form exists, so the later comparison shows that Save left the stored count
    // alone.
    const int keep = LoadAutoBackupSettings(Parameters).KeepCount;
    TfrmProgramSettings form;
    form.Initialize(Options);
    EXPECT_FALSE(form.FMailHost->isEnabled());
    EXPECT_FALSE(form.FMailTestButton->isEnabled());
    EXPECT_FALSE(form.seBackupKeepCount->isEnabled());
    EXPECT_TRUE(form.btnBackupNow->isHidden());
    EXPECT_TRUE(form.FMailHint->text().endsWith(QStringLiteral(" Konto zmienia administrator programu.")));
    EXPECT_TRUE(form.lblBackupHint->text().endsWith(QStringLiteral(" Ustawienia kopii zmienia administrator programu.")));
    // Disabling a widget stops the user, not setValue or setText. The fields really hold new
    // values here, so the test shows that Save itself skips them; keep + 1 is sure to differ from
    // the stored count.
    form.seBackupKeepCount->setValue(keep + 1);
    form.FMailHost->setText(QStringLiteral("smtp.example.pl"));
    form.cbScale->setCurrentIndex(2);
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(CurrentScale(), 150);
    EXPECT_EQ(LoadAutoBackupSettings(Parameters).KeepCount, keep);
    EXPECT_TRUE(StoredMail().Host.isEmpty());
    // The host was filled in above, yet a user without the right to change the account cannot send
    // the test message either.
    EXPECT_FALSE(form.SendMailTest());

    // Without program parameters only the page "Wygląd" is there.
    TfrmProgramSettings plain;
    plain.Initialize(TProgramSettingsOptions());
    EXPECT_FALSE(plain.PageVisible(plain.PageBackup()));
    EXPECT_FALSE(plain.PageVisible(plain.PageMail()));
}

TEST_F(ProgramSettingsFormTest, AModulesPageIsShownCheckedAndSavedWithTheWindow)
{
    // A page of a module, known to the shell only through its registration.
    struct TNotePage : TProgramSettingsPage {
        // Keeps a reference, not a copy, so the context must live as long as the page.
        explicit TNotePage(const TProgramSettingsPageContext& AContext) : Context(AContext) {}
        // Has to run before Load, Check and Save, which all use Note without testing it for null.
        void Build(TLayoutGroup* APage) override { Note = Context.Form->AddText(APage, QStringLiteral("Notatka:"), 0, 200); }
        QString Load() override
        {
            Note->setText(Context.Parameters->GetString(QStringLiteral("notatka")));
            return QString();
        }
        // On failure it returns the message for the status line and the field at fault; on success
        // both arguments stay untouched.
        bool Check(QString& AMessage, QWidget*& AField) override
        {
            if (Note->text() != QStringLiteral("zła"))
                return true;
            AMessage = QStringLiteral("Notatka nie może być zła.");
            AField = Note;
            return false;
        }
        // The form may call this only after Check has passed; the test proves it by finding the
        // old note stored after the refused save.
        void Save() override { Context.Parameters->SetString(QStringLiteral("notatka"), Note->text()); }
        const TProgramSettingsPageContext& Context;
        QLineEdit* Note = nullptr;
    };
    RegisterProgramSettingsPage(QStringLiteral("Notatki"), [](const TProgramSettingsPageContext& AContext) {
        return std::make_unique<TNotePage>(AContext);
    });
    // The registry outlives the test, so a destructor removes the page even when an ASSERT leaves
    // early. It is declared before the forms and therefore runs after they are destroyed.
    struct TUnregister {
        ~TUnregister() { UnregisterProgramSettingsPage(QStringLiteral("Notatki")); }
    } unregister;
    // Stored before Initialize, which loads the page's value.
    Parameters.SetString(QStringLiteral("notatka"), QStringLiteral("stara"));

    TfrmProgramSettings form;
    form.Initialize(Options);
    // The cast relies on the factory above being the one registered under this name, as it creates
    // nothing but TNotePage.
    auto* page = static_cast<TNotePage*>(form.ModulePage(QStringLiteral("Notatki")));
    ASSERT_TRUE(page);
    ASSERT_TRUE(form.PageVisible(form.ModulePageTab(QStringLiteral("Notatki"))));
    EXPECT_EQ(page->Note->text(), QStringLiteral("stara"));
    form.show();
    // Another page is brought to the front first, so that the switch to the faulty page can be
    // seen.
    form.ShowPage(form.PageMail());
    page->Note->setText(QStringLiteral("zła"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Notatka nie może być zła."));
    EXPECT_EQ(form.findChild<QTabWidget*>()->currentWidget(), form.ModulePageTab(QStringLiteral("Notatki")))
        << "the page with the error comes forward";
    EXPECT_EQ(Parameters.GetString(QStringLiteral("notatka")), QStringLiteral("stara"));
    page->Note->setText(QStringLiteral("nowa"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(Parameters.GetString(QStringLiteral("notatka")), QStringLiteral("nowa"));

    // Without program parameters only "Wygląd" is shown.
    TfrmProgramSettings plain;
    plain.Initialize(TProgramSettingsOptions());
    // The tab of the module's page can still be asked for, but it is hidden, as the page would
    // have no parameters to load from.
    EXPECT_FALSE(plain.PageVisible(plain.ModulePageTab(QStringLiteral("Notatki"))));
}

TEST_F(ProgramSettingsFormTest, MailTestGoesToTheSenderAddressAndNothingIsStored)
{
    // Listens on this machine and keeps the messages it receives, so the test needs no outside
    // mail server; its port is read from it below.
    TFakeSmtpServer server;
    TfrmProgramSettings form;
    form.Initialize(Options);
    form.FMailHost->setText(QStringLiteral("127.0.0.1"));
    form.FMailPort->setValue(server.Port());
    form.FMailSsl->setChecked(false);
    // The test message goes to the sender's own address, so this is also the expected recipient.
    form.FMailFrom->setText(QStringLiteral("biuro@example.pl"));
    ASSERT_TRUE(form.SendMailTest()) << form.StatusText().toStdString();
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Messages().first().Recipients, QStringList{QStringLiteral("biuro@example.pl")});
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wysłano wiadomość testową na adres biuro@example.pl - sprawdź skrzynkę."));
    // The message was sent with the values in the fields; without a Save the stored account
    // remains empty.
    EXPECT_TRUE(StoredMail().Host.isEmpty());

    form.FMailFrom->setText(QStringLiteral("bez-malpy"));
    EXPECT_FALSE(form.SendMailTest());
    EXPECT_TRUE(form.StatusIsError());
    // The address without an @ was refused before anything was sent, so the count is still that of
    // the first message.
    EXPECT_EQ(server.Messages().size(), 1);
}

} // namespace
