// The connection window: the proposal for a missing file, editing, validation, saving the sealed file,
// deleting the default, a provider this system lacks, testing a SQLite connection and the window scale.

#include "db/backup/uDbMaintenance.h"
#include "db/backup/uDbSuggestedConnection.h"
#include "db/uAppDataDirectory.h"
#include "db/uProgramTitle.h"
#include "db/windows/tests/DbWindowsTestSupport.h"
#include "db/windows/uDbConnectionForm.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppScale.h"
#include "platform/testing/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Exercises the window that edits a list of database connections in memory and writes it to a file
// only when Save accepts it. Tests add, type, select and delete through the window, then compare
// its status line, its list and the file read back by a separate TDbConnectionConfig. The program
// title, the registry file path and the install hook are shared by the whole process, so the
// fixture sets or clears them around each test. The connection file itself is not created by the
// fixture, so a test that needs one writes it first.
class DbConnectionFormTest : public TTempDirTest {
protected:
    QString FileName;
    void SetUp() override
    {
        SetProgramTitle(QStringLiteral("Ardeno Księgi"));
        // Settings written during a test go to a file in the temporary folder instead of the one
        // shared by the test run.
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        FileName = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    }
    void TearDown() override
    {
        SetProgramTitle(QString());
        // The hook is static, so one left behind would answer for the windows of later tests.
        TfrmDbConnection::InstallHook() = nullptr;
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
    // Sends a key event for each character, so the field reacts as it does to a user; setText
    // would not emit textEdited. The key code stays unknown because the character travels in the
    // event's text, which also lets Polish letters through: "Łódź" is four events.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->clear();
        for (QChar ch : AText)
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
};

} // namespace

TEST_F(DbConnectionFormTest, MissingFileProposesTheProgramsSqliteDatabaseAndSavesASealedFile)
{
    TfrmDbConnection form;
    // A missing file is no error: the list is empty, nothing is selected and the name field is
    // disabled.
    form.LoadFromFile(FileName);
    EXPECT_EQ(form.ConnectionCount(), 0);
    EXPECT_EQ(form.SelectedIndex(), -1);
    EXPECT_FALSE(form.edName->isEnabled());
    form.AddSuggestedConnection();
    ASSERT_EQ(form.ConnectionCount(), 1);
    const TDbConnectionParams& p = form.Connections().at(0);
    EXPECT_EQ(p.Name, QStringLiteral("Ardeno Księgi"));
    EXPECT_EQ(p.Provider, QStringLiteral("SQLite"));
    EXPECT_EQ(p.Database, QDir(AppDataDirectory()).filePath(TDbMaintenance::DefaultDatabaseName() + QStringLiteral(".db")));
    EXPECT_EQ(p.Name, ProgramSuggestedConnection().Name);
    EXPECT_EQ(p.Database, ProgramSuggestedConnection().Database);
    // The first connection added becomes the default without a separate step.
    EXPECT_EQ(form.DefaultIndex(), 0);
    EXPECT_EQ(form.lblDefault->text(), QStringLiteral("Domyślne: Ardeno Księgi"));
    // The label shows the bare file name, without its folder.
    EXPECT_EQ(form.lblFile->text(), QStringLiteral("Plik: Verbil_Polaczenia.dat"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Proponowane połączenie programu (SQLite) - wskaż plik bazy danych."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.cbDatabase->currentText(), p.Database);
    // isVisibleTo tells whether the button would show once the form does, so it can be asked
    // before show().
    EXPECT_FALSE(form.btnInstallServer->isVisibleTo(&form));
    EXPECT_TRUE(form.btnCreateDatabase->isVisibleTo(&form)); // a SQLite file can be made here too
    form.show();
    SaveWindowShot(&form, QStringLiteral("DbConnectionForm"));

    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano połączenia: 1."));
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A saved file starts with these four bytes; the test of an unreadable file below writes the
    // same ones.
    EXPECT_EQ(f.read(4), QByteArray("QEVE"));
    // Read back through a fresh object, so the check covers the file's content and not what the
    // window still has in memory.
    TDbConnectionConfig config;
    config.LoadFromFile(FileName);
    TDbConnectionParams stored;
    ASSERT_TRUE(config.GetDefault(stored));
    EXPECT_EQ(stored.Name, p.Name);
    EXPECT_EQ(stored.Provider, p.Provider);
    EXPECT_EQ(stored.Database, p.Database);
    EXPECT_TRUE(stored.SpecificOptions.isEmpty());
}

TEST_F(DbConnectionFormTest, EditingValidatingAndDeletingConnections)
{
    TfrmDbConnection form;
    form.LoadFromFile(FileName);
    // Shown early because isVisible is false for a child of a hidden window.
    form.show();
    form.AddConnection();
    EXPECT_EQ(form.Connections().at(0).Name, QStringLiteral("Nowe połączenie"));
    EXPECT_EQ(form.Connections().at(0).Provider, QStringLiteral("SQL Server"));
    EXPECT_TRUE(form.btnInstallServer->isVisible());
    Type(form.edName, QStringLiteral("A"));
    form.cbProvider->setCurrentText(QStringLiteral("SQLite"));
    form.cbDatabase->setEditText(Temp.FilePath(QStringLiteral("a.db")));
    // Adding a second connection moves the selection to it. The edits made to the first must
    // already be in the list by then, which the checks on index 0 confirm.
    form.AddConnection();
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_EQ(form.Connections().at(0).Name, QStringLiteral("A"));
    EXPECT_EQ(form.Connections().at(0).Provider, QStringLiteral("SQLite"));
    // Differs from the first name only in case and still counts as a duplicate when saving.
    Type(form.edName, QStringLiteral("a"));
    // The grid follows the typing; no save or change of row is needed.
    EXPECT_EQ(GetGridValue(form.tvConnections, 1, 1).toString(), QStringLiteral("a"));

    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nazwa \"a\" jest użyta więcej niż raz."));
    EXPECT_TRUE(form.StatusIsError());
    // After a refusal the selection stands on the entry at fault, and no file has been written.
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_FALSE(QFileInfo::exists(FileName));
    Type(form.edName, QStringLiteral("Kopia [1]"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nazwa \"Kopia [1]\" nie może zawierać znaków [ ]."));
    form.edName->clear();
    EXPECT_FALSE(form.Save());
    // With no name to quote, the message uses the position counted from one: index 1 is number 2.
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie nr 2: podaj nazwę."));
    Type(form.edName, QStringLiteral("Łódź"));
    // Index -1 clears the choice, leaving a valid name without a provider.
    form.cbProvider->setCurrentIndex(-1);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie \"Łódź\": wybierz typ bazy danych."));

    // A provider this system lacks says so in the status line.
    form.cbProvider->setCurrentText(QStringLiteral("SQL Server Compact"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Typ bazy \"SQL Server Compact\" nie jest dostępny w tym systemie - wybierz inny typ bazy."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.btnFindServers->isEnabled());

    // Deleting the default makes the first remaining one the default; deleting the last leaves none.
    form.SelectConnection(0);
    // Row 0 is already the default, so there is nothing to set.
    EXPECT_FALSE(form.btnSetDefault->isEnabled());
    // Removes index 0, so the entry from index 1 moves to 0, becomes the default and fills the
    // edit fields.
    form.DeleteConnection();
    EXPECT_EQ(form.ConnectionCount(), 1);
    EXPECT_EQ(form.DefaultIndex(), 0);
    EXPECT_EQ(form.edName->text(), QStringLiteral("Łódź"));
    // Needs no new selection, because the previous delete left the remaining entry selected.
    form.DeleteConnection();
    EXPECT_EQ(form.DefaultIndex(), -1);
    EXPECT_EQ(form.SelectedIndex(), -1);
    EXPECT_EQ(form.lblDefault->text(), QStringLiteral("Domyślne: (brak)"));
    // An empty list is valid and can be saved.
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano połączenia: 0."));
}

TEST_F(DbConnectionFormTest, FileWithAForeignProviderAndTheTestOfASqliteConnection)
{
    TDbConnectionConfig config;
    TDbConnectionParams fire;
    fire.Name = QStringLiteral("Stara");
    fire.Provider = QStringLiteral("InterBase");
    fire.Database = QStringLiteral("C:/dane/stara.fdb");
    config.AddOrUpdate(fire);
    TDbConnectionParams lite;
    lite.Name = QStringLiteral("Lokalna");
    lite.Provider = QStringLiteral("SQLite");
    lite.Database = Temp.FilePath(QStringLiteral("lokalna.db"));
    lite.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    config.AddOrUpdate(lite);
    // The default is deliberately the second entry: the window must open on index 1, not simply on
    // the first row.
    config.SetDefaultName(QStringLiteral("Lokalna"));
    config.SaveToFile(FileName);

    TfrmDbConnection form;
    form.LoadFromFile(FileName);
    EXPECT_EQ(form.ConnectionCount(), 2);
    EXPECT_EQ(form.SelectedIndex(), 1);
    // The option to create the file is not kept: the missing file is named and "Utwórz bazę" offered.
    const QString advice = QStringLiteral("Nie znaleziono pliku bazy danych %1. Kliknij „Utwórz bazę”, aby założyć nową, "
                                          "pustą bazę danych w tym pliku.").arg(lite.Database);
    EXPECT_EQ(form.StatusText(), advice);
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.btnCreateDatabase->isVisibleTo(&form));
    // Testing must not create the missing file as a side effect; it repeats the advice, and the
    // file is still absent afterwards.
    EXPECT_FALSE(form.TestConnection());
    EXPECT_EQ(form.StatusText(), advice);
    EXPECT_FALSE(QFile::exists(lite.Database));
    // Creation is a separate, explicit step, after which the same connection test passes.
    ASSERT_TRUE(form.CreateDatabase()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utworzono plik bazy danych %1. Tabele program utworzy przy pierwszym "
                                                "połączeniu.").arg(lite.Database));
    EXPECT_FALSE(form.CreateDatabase()); // never over an existing database
    EXPECT_EQ(form.StatusText(), QStringLiteral("Plik bazy danych %1 już istnieje.").arg(lite.Database));
    EXPECT_TRUE(form.TestConnection());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie \"Lokalna\" działa poprawnie."));
    form.SelectConnection(0);
    // A provider read from the file stays shown even though connecting with it fails, so opening
    // the window does not lose the entry's type.
    EXPECT_EQ(form.cbProvider->currentText(), QStringLiteral("InterBase"));
    EXPECT_EQ(form.cbProvider->count(), 4);
    EXPECT_FALSE(form.TestConnection());
    // Only the beginning is compared, because the rest depends on the reason for the failure.
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Nie udało się połączyć: "))) << form.StatusText().toStdString();
    form.FindServers();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Typ bazy \"InterBase\" nie obsługuje wyszukiwania serwerów."));

    // Editing then cancelling leaves the file as it was.
    form.edName->setText(QStringLiteral("Zmieniona"));
    // Leaves without Save, so the name typed above must not reach the file.
    form.reject();
    TDbConnectionConfig again;
    again.LoadFromFile(FileName);
    // The old name is still found at index 0.
    EXPECT_EQ(again.IndexOf(QStringLiteral("Stara")), 0);
}

// A file this installation cannot open (another key, damage) is kept as a copy before the window replaces it.
TEST_F(DbConnectionFormTest, UnreadableFileIsKeptBeforeItIsReplaced)
{
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The expected first four bytes followed by 80 bytes that were not produced by a save, 84 in
    // all.
    const QByteArray foreign = QByteArray("QEVE") + QByteArray(80, 'k');
    f.write(foreign);
    // Closed so that the bytes are on disk before the window reads them.
    f.close();

    TfrmDbConnection form;
    form.LoadFromFile(FileName);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Nie można odczytać pliku połączeń: ")));
    form.AddSuggestedConnection();
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    // The end of the copy's name is not fixed, so the copy is found by pattern.
    const QStringList copies = QDir(Temp.Path()).entryList({QStringLiteral("Verbil_Polaczenia.dat.nieczytelny-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = Temp.FilePath(copies.first());
    EXPECT_TRUE(form.StatusText().endsWith(
        QStringLiteral(" Poprzedni plik, którego nie można było odczytać, zachowano jako „%1”.").arg(copy)))
        << form.StatusText().toStdString();
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept copy must match the old file byte for byte, as it is the only trace of the replaced
    // content.
    EXPECT_EQ(kept.readAll(), foreign);
    // Neither the group nor other users may read the copy.
    EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    TDbConnectionConfig saved;
    saved.LoadFromFile(FileName);
    EXPECT_EQ(saved.Count(), 1);

    // The next save replaces a file that was read: no further copy.
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(QDir(Temp.Path()).entryList({QStringLiteral("Verbil_Polaczenia.dat.nieczytelny-*")}, QDir::Files).size(), 1);
}

TEST_F(DbConnectionFormTest, SqlServerHelpersAndTheWindowScale)
{
    TfrmDbConnection form;
    form.LoadFromFile(FileName);
    form.AddConnection();
    form.show();
    EXPECT_TRUE(form.btnCreateDatabase->isVisible());
    EXPECT_EQ(form.btnCreateDatabase->toolTip(),
              QStringLiteral("Utwórz bazę danych programu (") + TDbMaintenance::DefaultDatabaseName() + QStringLiteral(") na serwerze SQL Server"));
    // A new connection has no server yet, so creation is refused before any connection is tried.
    EXPECT_FALSE(form.CreateDatabase());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj serwer, na którym ma powstać baza danych."));
    form.cbWindowsAuth->setChecked(true);
    EXPECT_FALSE(form.edUser->isEnabled());
    form.cbWindowsAuth->setChecked(false);
    EXPECT_TRUE(form.edUser->isEnabled());

    // Takes the place of the real installer: it fills in the parameters, sets the message for the
    // status line and returns true for success.
    TfrmDbConnection::InstallHook() = [](TDbConnectionParams& AParams, QString& AMessage) {
        AParams.Provider = QStringLiteral("SQL Server");
        AParams.Server = QStringLiteral("KOMPUTER\\ARDENO");
        AParams.UserName = QStringLiteral("sa");
        AParams.Password = QStringLiteral("Tajne#2025");
        AMessage = QStringLiteral("Połączenie z instancją działa.");
        return true;
    };
    form.InstallSqlServer();
    const TDbConnectionParams& p = form.Connections().at(0);
    EXPECT_EQ(p.Server, QStringLiteral("KOMPUTER\\ARDENO"));
    EXPECT_EQ(p.UserName, QStringLiteral("sa"));
    // The hook leaves the name alone, and the window keeps the one it had.
    EXPECT_EQ(p.Name, QStringLiteral("Nowe połączenie"));
    // The hook does not set this option either; it has to be there without its help.
    EXPECT_TRUE(p.SpecificOptions.contains(QStringLiteral("SQL Server.Provider=prDirect")));
    EXPECT_EQ(form.cbServer->currentText(), QStringLiteral("KOMPUTER\\ARDENO"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie z instancją działa."));

    // The scale belongs to the whole process and TearDown does not reset it, so the old value is
    // kept here and put back at the end of the test.
    const int before = CurrentScale();
    // The list works with positions, so the percentage is turned into an index first. Choosing an
    // entry applies and stores the scale at once, without Save.
    form.cbScale->setCurrentIndex(ScaleIndexOf(125));
    EXPECT_EQ(CurrentScale(), 125);
    EXPECT_EQ(ReadStoredScale(), 125);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wielkość okien: ") + ScaleCaption(125) + QStringLiteral("."));
    SetAppScale(before, true);
}
