// The backup window on a SQLite database: sizes, the proposed folder, a backup on the worker thread
// listed afterwards, the administrator-only restore, and a provider that cannot be backed up.

#include "db/backup/uDbFileBackup.h"
#include "db/testing/FixedSessionUser.h"
#include "db/windows/tests/DbWindowsTestSupport.h"
#include "db/windows/uDbBackupForm.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the backup window against a real SQLite file that holds one table with one row of Polish
// text. The fixture builds that file and leaves the connection parameters the tests pass to
// LoadDatabase. Loading a usable database, backing up and restoring run away from the window's
// thread, so the tests wait with WaitFor, which keeps events flowing, until IsBusy turns false and
// only then read the status and history. Calls that are refused return false at once and need no
// wait.
class DbBackupFormTest : public TTempDirTest {
protected:
    TSignedInAdmin SignedIn;
    QString DbFile;
    TDbConnectionParams Params;
    void SetUp() override
    {
        DbFile = Temp.FilePath(QStringLiteral("dane/firma.db"));
        // The folder has to exist before Open: SQLite can create a missing database file but not a
        // missing directory.
        QDir().mkpath(Temp.FilePath(QStringLiteral("dane")));
        auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
        c->SetDatabase(DbFile);
        c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        c->Open();
        c->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT)"));
        c->ExecSQL(QStringLiteral("INSERT INTO t (nazwa) VALUES ('Zażółć gęślą jaźń')"));
        // Closed before a test starts, so the fixture holds no connection while the window copies
        // or replaces the file.
        c->Close();
        Params.Name = QStringLiteral("Test");
        Params.Provider = QStringLiteral("SQLite");
        Params.Database = DbFile;
    }
    // The handler set by a test captures that test's local variables by reference, so it must not
    // outlive the test.
    void TearDown() override { SetAppDialogHandler(nullptr); }
};

} // namespace

TEST(DbBackupSizeTest, SizesInTheProgramsNumberFormat)
{
    // The values sit on both sides of each change of unit. The unit is chosen from the raw byte
    // count before rounding: 1048575 is one byte short of a megabyte, so it stays in KB and rounds
    // up to 1024 KB, while 1048576 gives 1,0 MB. GB is the largest unit, so 5 shifted by 40 bits
    // becomes 5 * 1024 = 5120,0 GB.
    const struct {
        qint64 Bytes;
        const char* Text;
    } cases[] = {
        {0, "0 KB"},
        {1536, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1,0 MB"},
        {1572864, "1,5 MB"},
        {(qint64(1) << 30) - 1, "1024,0 MB"},
        {qint64(1) << 30, "1,0 GB"},
        {qint64(5) << 40, "5120,0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatBackupSize(c.Bytes), QString::fromUtf8(c.Text)) << c.Bytes;
}

TEST_F(DbBackupFormTest, SqliteBackupIsMadeListedAndRestoredOnlyByAnAdministrator)
{
    TfrmDbBackup form;
    form.LoadDatabase(Params);
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Baza ") + DbFile);
    // Compared as directories rather than as text, so the spelling of the path does not decide the
    // result.
    EXPECT_EQ(QDir(form.edBackupDir->text()), QDir(Temp.FilePath(QStringLiteral("dane/Kopie"))));
    // Checked before any events are processed: LoadDatabase must already have marked the window
    // busy when it returns.
    EXPECT_TRUE(form.IsBusy());
    EXPECT_FALSE(form.btnClose->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !form.IsBusy(); }));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utwórz kopię albo wybierz kopię z listy, aby odtworzyć bazę."));
    EXPECT_TRUE(form.History().empty());

    ASSERT_TRUE(form.StartBackup());
    EXPECT_FALSE(form.StartBackup()); // one operation at a time
    ASSERT_TRUE(WaitFor([&] { return !form.IsBusy(); }));
    // An assertion, because the lines below index the first history entry.
    ASSERT_EQ(form.StatusKind(), TBackupStatusKind::bskSuccess) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Utworzono i sprawdzono kopię: ")));
    ASSERT_EQ(form.History().size(), 1u);
    const QString copy = form.History()[0].FileName;
    EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    EXPECT_EQ(GridRowCount(form.tvHistory), 1);
    EXPECT_EQ(GetGridValue(form.tvHistory, 0, 2).toString(), FormatBackupSize(form.History()[0].SizeBytes));
    // Focusing a history row is what fills the restore path; the restore further down relies on
    // this file.
    form.tvHistory->FocusRecord(0);
    EXPECT_EQ(form.edRestoreFile->text(), copy);

    // Not an administrator: the restore cannot start, whatever is ticked.
    form.chkConfirmRestore->setChecked(true);
    EXPECT_FALSE(form.btnRestore->isEnabled());
    // Called directly as well, because a disabled button alone would not stop a caller of the
    // method.
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Odtworzenie bazy zastępuje dane wszystkich firm - może je wykonać tylko administrator programu."));
    EXPECT_FALSE(form.Restored());

    form.SetRestoreAllowed(true);
    // With the right granted, the missing tick is the only obstacle left, so the message must
    // change to the one about confirmation.
    form.chkConfirmRestore->setChecked(false);
    EXPECT_FALSE(form.btnRestore->isEnabled());
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz potwierdzenie - odtworzenie zastąpi bieżące dane."));
    form.chkConfirmRestore->setChecked(true);
    EXPECT_TRUE(form.btnRestore->isEnabled());
    // A release function that returns false means the program kept its connections. The restore is
    // then given up before any work starts, with a warning rather than an error.
    form.SetReleaseDatabase([] { return false; });
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Odtworzenie anulowane - program nie zamknął połączeń z bazą."));
    EXPECT_EQ(form.StatusKind(), TBackupStatusKind::bskWarning);

    {
        // Empties the table after the backup, so the row read at the end can only come from the
        // restored copy. The inner scope closes this connection before the restore replaces the
        // file.
        TDbConnection c(QStringLiteral("SQLite"));
        c.SetDatabase(DbFile);
        c.Open();
        c.ExecSQL(QStringLiteral("DELETE FROM t"));
    }
    int released = 0;
    // Returns true and counts its calls. The tick and the path survived the refused attempt, so
    // nothing has to be set again.
    form.SetReleaseDatabase([&] { return ++released > 0; });
    ASSERT_TRUE(form.StartRestore());
    ASSERT_TRUE(WaitFor([&] { return !form.IsBusy(); }));
    ASSERT_EQ(form.StatusKind(), TBackupStatusKind::bskSuccess) << form.StatusText().toStdString();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(form.Restored());
    // The tick is cleared after a success, so another restore needs a fresh confirmation.
    EXPECT_FALSE(form.chkConfirmRestore->isChecked());
    // The safety copy joined the list.
    EXPECT_EQ(form.History().size(), 2u);
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(DbFile);
    c.Open();
    TDbQuery q(c, QStringLiteral("SELECT nazwa FROM t"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Zażółć gęślą jaźń"));
    form.show();
    SaveWindowShot(&form, QStringLiteral("DbBackupForm"));
}

TEST_F(DbBackupFormTest, ProvidersThatCannotBeBackedUpAndMissingInput)
{
    TfrmDbBackup form;
    TDbConnectionParams compact = Params;
    compact.Provider = QStringLiteral("SQL Server Compact");
    form.LoadDatabase(compact);
    // No wait is needed: an unsupported provider is refused inside LoadDatabase and no work
    // begins.
    EXPECT_FALSE(form.IsBusy());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kopia i odtworzenie są dostępne tylko dla bazy SQL Server i SQLite (wybrano: SQL Server Compact)."));
    EXPECT_EQ(form.StatusKind(), TBackupStatusKind::bskError);
    // The element type is spelled out because buttons and edits have different pointer types, from
    // which no common list type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{form.btnBackup, form.btnRestore, form.btnRefresh, form.edBackupDir, form.edRestoreFile})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(form.StartBackup());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kopia jest dostępna tylko dla wybranej bazy SQL Server lub SQLite."));

    TDbConnectionParams empty = Params;
    empty.Database.clear();
    form.LoadDatabase(empty);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz bazę danych w połączeniu, aby wykonać kopię lub odtworzenie."));

    // The same window recovers from the two refusals once it is given a usable database.
    form.LoadDatabase(Params);
    ASSERT_TRUE(WaitFor([&] { return !form.IsBusy(); }));
    // Spaces alone count as no folder.
    form.edBackupDir->setText(QStringLiteral("  "));
    EXPECT_FALSE(form.StartBackup());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj katalog kopii."));
    // Without this right the refusal would be about the administrator and the check of the path
    // would not be reached.
    form.SetRestoreAllowed(true);
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz kopię z listy albo wpisz ścieżkę pliku kopii."));
}

TEST_F(DbBackupFormTest, ProgramEntryRestartsAfterAReleaseEvenWithoutRestore)
{
    std::vector<TAppDialogOptions> shown;
    // Records each message and answers OK, so no real dialog blocks the test.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown.push_back(AOptions);
        return mrOk;
    });
    int restarts = 0;
    // Nothing released, nothing restored: no restart.
    EXPECT_FALSE(TfrmDbBackup::ExecuteForProgram(Params, QStringLiteral("admin"), true, [] { return true; }, [&] { ++restarts; },
                                                 [](const TDbConnectionParams&, TDbReleaseDatabaseFunc) { return false; }));
    EXPECT_EQ(restarts, 0);
    // Released but the restore failed.
    EXPECT_TRUE(TfrmDbBackup::ExecuteForProgram(Params, QStringLiteral("admin"), true, [] { return true; }, [&] { ++restarts; },
                                                [](const TDbConnectionParams&, TDbReleaseDatabaseFunc ARelease) { return !ARelease(); }));
    EXPECT_EQ(restarts, 1);
    // One message after two runs shows that the first run stayed silent.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Message, QStringLiteral("Nie odtworzono bazy danych - połączenia z bazą zostały zamknięte. Program uruchomi się ponownie i połączy się z bieżącą bazą."));
    // The opposite case: no release function at all, but a restore reported as done, which is
    // enough for a restart.
    EXPECT_TRUE(TfrmDbBackup::ExecuteForProgram(Params, QStringLiteral("admin"), true, nullptr, [&] { ++restarts; },
                                                [](const TDbConnectionParams&, TDbReleaseDatabaseFunc) { return true; }));
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(shown.back().Message, QStringLiteral("Odtworzono bazę danych z kopii. Program uruchomi się ponownie i połączy się z odtworzoną bazą."));
}

TEST_F(DbBackupFormTest, AWindowDestroyedDuringWorkDropsTheLateResult)
{
    {
        TfrmDbBackup form;
        form.LoadDatabase(Params);
        // The first listing must end before the backup, since StartBackup refuses while the window
        // is busy.
        ASSERT_TRUE(WaitFor([&] { return !form.IsBusy(); }));
        ASSERT_TRUE(form.StartBackup());
    }
    // The work goes on without its window; its queued finish must then meet a released token.
    const QDir folder(Temp.FilePath(QStringLiteral("dane/Kopie")));
    // The window is gone, so the folder itself is polled for the finished copy.
    EXPECT_TRUE(WaitFor([&] { return folder.entryList(QDir::Files).size() == 1; }));
    // Keeps the event loop running long enough for the queued finish to be delivered after the
    // window's end.
    QTest::qWait(200);
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 1);
}
