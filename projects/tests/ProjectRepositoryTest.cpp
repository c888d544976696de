/*
 * Runs the project repository against a test database and checks its schema steps, saves, deletes,
 * rights, totals and text helpers. Plain SQL prepares users, events and gaps in the numbering, and
 * counts rows afterwards. A save writes back into the caller's record, so its id, version and
 * tidied texts are current for the next save. The version guards against lost updates: a copy with
 * an older one is refused. Refusals are checked by exception type, often with the exact message,
 * and several tests then read the row again to see that it did not change.
 */
#include "ProjectTestSupport.h"

#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUserRepository.h"

namespace {

// Gives "name:position" in the order the repository returned, so one comparison shows both the
// sorting and any gap in the numbering.
QStringList ColumnNames(const TProjectColumns& AColumns)
{
    QStringList names;
    for (const TProjectColumn& c : AColumns)
        names << QStringLiteral("%1:%2").arg(c.Name).arg(c.Position);
    return names;
}

Currency RepoMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

// The other tests use the tables without creating them, so this call repeats the work on a
// finished schema. Each step must still be recorded once, which the list 1 to 6 proves: no gap and
// no repeat.
TEST_F(ProjectRepositoryFixture, SchemaStepsRunOnceAndProvidersAreChecked)
{
    Repo.CreateSchema();
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT wersja, opis FROM wersja_bazy WHERE modul = 'Projekty' ORDER BY wersja"));
    QList<int> versions;
    QString first;
    // The description is kept for the first step alone; for the later ones the version is enough.
    for (q.Open(); !q.Eof(); q.Next()) {
        versions << q.Fields(0).AsInteger();
        if (versions.size() == 1)
            first = q.Fields(1).AsString();
    }
    EXPECT_EQ(versions, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(first, QStringLiteral("Projekty i zadania: projekty, kolumny tablicy Kanban, zadania, lista kontrolna, historia"));
    EXPECT_TRUE(Repo.SchemaExists());

    // The provider name is accepted in lower case too.
    EXPECT_TRUE(TProjectRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TProjectRepository::IsSupportedProvider(QStringLiteral("SQL Server")));
    // The connection is not opened here, as the constructor of the repository already refuses it
    // by the provider name. A null connection is refused there as well, with a different exception
    // type.
    TDbConnection other(QStringLiteral("PostgreSQL"));
    EXPECT_EQ(MessageOf<EProjectError>([&] { TProjectRepository r(&other); }),
              QStringLiteral("Projekty są obsługiwane w bazach SQL Server i SQLite (wybrano: PostgreSQL)."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TProjectRepository r(nullptr); }),
              QStringLiteral("Repozytorium projektów wymaga połączenia z bazą danych."));
}

TEST_F(ProjectRepositoryFixture, LegacyDueDatesAreRewrittenOnce)
{
    // Only two-digit day, two-digit month and four-digit year, separated by dots, are rewritten.
    // Anything else comes back unchanged: a one-digit day, a short year, hyphens in the old order
    // or a letter among the digits.
    struct Case {
        const char* Stored;
        const char* Expected;
    } cases[] = {{"05.01.2025", "2025-01-05"}, {"2024-12-31", "2024-12-31"}, {"1.12.2024", "1.12.2024"},
                 {"31.12.24", "31.12.24"},     {"31-12-2024", "31-12-2024"}, {"3a.12.2024", "3a.12.2024"}};
    for (const Case& c : cases)
        EXPECT_EQ(ConvertLegacyDate(QString::fromLatin1(c.Stored)), QString::fromLatin1(c.Expected)) << c.Stored;

    const TProject p = Saved(QStringLiteral("WWW"));
    const int column = Repo.GetColumns(p.Id).front().Id;
    const int task = AddTask(p.Id, column, 1);
    // Writes an event row directly, in the old text form. The conversion applies to kind 5; a row
    // of kind 1 must stay as it is even if its text looks like a date.
    auto event = [&](int AKind, const char* ABefore, const char* AAfter) {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO zadanie_zdarzenie (id_zadanie, czas, rodzaj, wartosc_przed, "
                                               "wartosc_po) VALUES (%1, '2025-01-01 00:00:00.000', %2, '%3', '%4')")
                                    .arg(task)
                                    .arg(AKind)
                                    .arg(QString::fromLatin1(ABefore), QString::fromLatin1(AAfter)));
    };
    // The two values of a row are converted separately: here the first one changes and the second
    // keeps its short year. In the next row it is the other way round, the first value being in
    // the new form already.
    event(5, "05.01.2025", "31.12.24");
    event(5, "2024-12-31", "10.02.2025");
    event(1, "05.01.2025", "05.01.2025"); // a comment keeps its text
    // Counts rows, not values: two rows change, with one value each.
    EXPECT_EQ(TProjectRepository::ConvertLegacyDueDateEvents(Db.Connection()), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_zdarzenie WHERE wartosc_przed = '2025-01-05' AND "
                                    "wartosc_po = '31.12.24'")),
              1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_zdarzenie WHERE wartosc_po = '2025-02-10'")), 1);
    // A second run finds nothing to do. The leftover "31.12.24" is not counted, because it cannot
    // be converted.
    EXPECT_EQ(TProjectRepository::ConvertLegacyDueDateEvents(Db.Connection()), 0);
}

// A task counts for a user who performs it or reports it. User 7 has three: two reported and one
// performed.
TEST_F(ProjectRepositoryFixture, UsageCheckCountsTasksOfTheUser)
{
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, skrot_hasla) VALUES (7, 'jan', 'x'), "
                                           "(8, 'ewa', 'x')"));
    const TProject p = Saved(QStringLiteral("WWW"));
    const int column = Repo.GetColumns(p.Id).front().Id;
    AddTask(p.Id, column, 1, QStringLiteral(", id_uzytkownik_zglaszajacy"), QStringLiteral(", 7"));
    AddTask(p.Id, column, 2, QStringLiteral(", id_uzytkownik_zglaszajacy"), QStringLiteral(", 7"));
    AddTask(p.Id, column, 3, QStringLiteral(", id_uzytkownik_wykonawca, id_uzytkownik_zglaszajacy"),
            QStringLiteral(", 7, 8"));
    // User 8 holds both roles here, yet the task counts once; with task 3 that makes 2, not 3.
    AddTask(p.Id, column, 4, QStringLiteral(", id_uzytkownik_wykonawca, id_uzytkownik_zglaszajacy"),
            QStringLiteral(", 8, 8"));
    EXPECT_EQ(ProjectUserUsage(Db.Connection(), 7), QStringLiteral("jest wykonawcą lub zgłaszającym zadań w projektach (3)"));
    EXPECT_EQ(ProjectUserUsage(Db.Connection(), 8), QStringLiteral("jest wykonawcą lub zgłaszającym zadań w projektach (2)"));
    // A user without tasks gives an empty text, not a sentence with a zero.
    EXPECT_EQ(ProjectUserUsage(Db.Connection(), 9), QString());

    // The description in the users module has to include the project tasks as well, so the two
    // modules must stay connected.
    TUserRepository users(&Db.Connection());
    EXPECT_TRUE(users.UsageDescription(7).contains(QStringLiteral("zadań w projektach (3)"))) << users.UsageDescription(7).toStdString();
}

// Codes are compared in their normalised form, so "abc" clashes with "ABC" in one company and is
// accepted in the other.
TEST_F(ProjectRepositoryFixture, CodesAreUniquePerCompanyAndNewBoardsHaveTheDefaultColumns)
{
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    Saved(QStringLiteral("ABC"));
    TProject dup = NewProject(QStringLiteral("abc"));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveProject(dup, QStringLiteral("anna")); }),
              QStringLiteral("Projekt o kodzie ABC już istnieje w firmie."));
    TProject elsewhere = NewProject(QStringLiteral("abc"), other);
    Repo.SaveProject(elsewhere, QStringLiteral("anna"));
    EXPECT_EQ(elsewhere.Code, QStringLiteral("ABC"));
    EXPECT_EQ(elsewhere.CreatedBy, QStringLiteral("anna"));
    // A new record starts at version 0; each later save adds one.
    EXPECT_EQ(elsewhere.Version, 0);
    EXPECT_EQ(ColumnNames(Repo.GetColumns(elsewhere.Id)),
              (QStringList{QStringLiteral("Do zrobienia:1"), QStringLiteral("W toku:2"), QStringLiteral("Do sprawdzenia:3"),
                           QStringLiteral("Zrobione:4"), QStringLiteral("Anulowane:5")}));

    TProject moved = elsewhere;
    moved.CompanyId = Company;
    // The first company already has ABC. Without a new code the duplicate check could refuse the
    // save, and the ban on changing the company would not be tested.
    moved.Code = QStringLiteral("XYZ");
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveProject(moved, QStringLiteral("anna")); }),
              QStringLiteral("Projektu nie można przenieść do innej firmy."));
}

// Two copies start from version 0. Saving one raises the stored version to 1, so the other no
// longer matches and is refused without overwriting anything.
TEST_F(ProjectRepositoryFixture, StaleCopyIsRefusedAndTheReturnedRecordSavesAgain)
{
    TProject mine = Saved(QStringLiteral("WWW"));
    TProject theirs = mine;
    theirs.Name = QStringLiteral("Ich zmiana");
    Repo.SaveProject(theirs, QStringLiteral("jan"));
    EXPECT_EQ(theirs.Version, 1);

    mine.Name = QStringLiteral("Moja zmiana");
    EXPECT_EQ(MessageOf<EProjectConflictError>([&] { Repo.SaveProject(mine, QStringLiteral("anna")); }),
              QStringLiteral("Projekt WWW zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie."));
    TProject stored;
    ASSERT_TRUE(Repo.FindProject(mine.Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("Ich zmiana"));
    EXPECT_EQ(stored.ModifiedBy, QStringLiteral("jan"));

    // The same record is saved again without reading it from the database; this works because the
    // previous save put version 1 into it. The returned record also shows the tidied tax number,
    // and the author stays "anna" although "jan" makes the change.
    theirs.Internal = true;
    theirs.CostMarkup = RepoMoney("12.5");
    theirs.ClientNip = QStringLiteral("pl 123-456-78-19");
    Repo.SaveProject(theirs, QStringLiteral("jan"));
    EXPECT_EQ(theirs.Version, 2);
    EXPECT_TRUE(theirs.Internal);
    EXPECT_EQ(theirs.CostMarkup, RepoMoney("12.5"));
    EXPECT_EQ(theirs.ClientNip, QStringLiteral("PL1234567819"));
    EXPECT_EQ(theirs.CreatedBy, QStringLiteral("anna"));

    // A board column: the same from two copies.
    TProjectColumn column = Repo.GetColumns(mine.Id).front();
    // Copied before the first save, so it keeps the old version while the original moves on twice.
    TProjectColumn staleColumn = column;
    column.TaskLimit = 4;
    Repo.SaveColumn(column);
    Repo.SaveColumn(column);   // the saved copy carries the new version
    staleColumn.Name = QStringLiteral("Pomysły");
    // The message names the column as it is stored, not by the new name that was refused.
    EXPECT_EQ(MessageOf<EProjectConflictError>([&] { Repo.SaveColumn(staleColumn); }),
              QStringLiteral("Kolumnę „Do zrobienia” zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie."));
    EXPECT_EQ(Repo.GetColumns(mine.Id).front().Name, QStringLiteral("Do zrobienia"));
    // The limit set by the accepted save must survive the refused one.
    EXPECT_EQ(Repo.GetColumns(mine.Id).front().TaskLimit, 4);
}

// Rights are checked inside the repository, whatever screen or code calls it. The first session
// can view and edit but neither create nor delete; the second has no rights at all.
TEST_F(ProjectRepositoryFixture, WritesNeedTheProjectRights)
{
    const TProject kept = Saved(QStringLiteral("WWW"));
    {
        TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(
            QStringLiteral("ola"), QStringList{QStringLiteral("PROJECTS:podglad"), QStringLiteral("PROJECTS:edycja")}));
        TProject p = NewProject(QStringLiteral("NEW"));
        EXPECT_THROW(Repo.SaveProject(p, QStringLiteral("ola")), EProjectError);
        EXPECT_THROW(Repo.DeleteProject(kept.Id), EProjectError);
    }
    {
        // With an empty list of rights, editing the project, adding a column and moving a column
        // are each refused.
        TSessionUserScope nobody(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{}));
        TProject p = kept;
        p.Name = QStringLiteral("Zmiana");
        EXPECT_THROW(Repo.SaveProject(p, QStringLiteral("ola")), EProjectError);
        TProjectColumn c = TProjectColumn::Make(QStringLiteral("Nowa"), TBoardColumnKind::bckInProgress, 0);
        c.ProjectId = kept.Id;
        EXPECT_THROW(Repo.SaveColumn(c), EProjectError);
        EXPECT_THROW(Repo.MoveColumn(Repo.GetColumns(kept.Id).front().Id, 1), EProjectError);
    }
    // Nothing may be left half done: one project, its five default columns, the old name and
    // version 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM projekt")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM projekt_kolumna")), 5);
    TProject stored;
    Repo.FindProject(kept.Id, stored);
    EXPECT_EQ(stored.Name, kept.Name);
    EXPECT_EQ(stored.Version, 0);
}

// A project with tasks is kept and the message suggests closing it. One without tasks goes
// together with its columns.
TEST_F(ProjectRepositoryFixture, DeleteKeepsProjectsWithTasks)
{
    const TProject busy = Saved(QStringLiteral("WWW"));
    AddTask(busy.Id, Repo.GetColumns(busy.Id).front().Id, 1);
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteProject(busy.Id); }),
              QStringLiteral("Projekt WWW ma zadania (1) - zamiast usuwać, oznacz go jako zakończony albo anulowany."));
    const TProject idle = Saved(QStringLiteral("IDLE"));
    Repo.DeleteProject(idle.Id);
    // Deleting an id that is gone must be silent, so that two users deleting the same project do
    // not get an error.
    Repo.DeleteProject(idle.Id); // gone: nothing to do
    TProject found;
    EXPECT_FALSE(Repo.FindProject(idle.Id, found));
    EXPECT_TRUE(Repo.GetColumns(idle.Id).empty());
}

// The indices below refer to the list read at the start, in the default order. It is not
// refreshed, so board[0] stays "Do zrobienia" wherever that column moves later.
TEST_F(ProjectRepositoryFixture, ColumnsKeepDensePositionsAndTheBoardRules)
{
    const TProject p = Saved(QStringLiteral("WWW"));
    TProjectColumns board = Repo.GetColumns(p.Id);
    const int inProgress = board[1].Id;
    AddTask(p.Id, inProgress, 1);

    TProjectColumn c = board[1];
    // A change between two open kinds is allowed even with tasks in the column. The save also
    // brings the version in c up to date, so the next attempt fails because of its kind and not as
    // a conflict.
    c.Kind = TBoardColumnKind::bckToDo;
    Repo.SaveColumn(c);
    c.Kind = TBoardColumnKind::bckDone;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveColumn(c); }),
              QStringLiteral("Kolumna „W toku” ma zadania - nie można zmienić jej rodzaju na zamknięty. Przenieś najpierw "
                             "zadania do innej kolumny."));
    // This column has no tasks; it is refused because the board would lose its one column of the
    // finished kind. The next one is refused because of its task.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteColumn(board[3].Id); }),
              QStringLiteral("Tablica musi mieć co najmniej jedną kolumnę rodzaju „Zakończone”."));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteColumn(inProgress); }),
              QStringLiteral("Kolumna „W toku” ma zadania (1) - przenieś je do innej kolumny przed usunięciem."));

    // The gap is closed at once: "Zrobione" goes from 4 to 3 and "Anulowane" from 5 to 4.
    Repo.DeleteColumn(board[2].Id); // Do sprawdzenia
    EXPECT_EQ(ColumnNames(Repo.GetColumns(p.Id)),
              (QStringList{QStringLiteral("Do zrobienia:1"), QStringLiteral("W toku:2"), QStringLiteral("Zrobione:3"),
                           QStringLiteral("Anulowane:4")}));

    // A move past either end is ignored, not shortened: +10 leaves the first column first instead
    // of sending it to the end.
    for (const auto& [delta, what] : {std::pair{-1, "first by -1"}, {10, "first by +10"}, {0, "by 0"}}) {
        Repo.MoveColumn(board[0].Id, delta);
        EXPECT_EQ(Repo.GetColumns(p.Id).front().Id, board[0].Id) << what;
    }
    // Two steps to the right take the column from position 1 to 3, and the two it passes move down
    // by one.
    Repo.MoveColumn(board[0].Id, 2);
    EXPECT_EQ(ColumnNames(Repo.GetColumns(p.Id)),
              (QStringList{QStringLiteral("W toku:1"), QStringLiteral("Zrobione:2"), QStringLiteral("Do zrobienia:3"),
                           QStringLiteral("Anulowane:4")}));

    // Positions 1, 2, 5 on the board: a new column comes after the highest.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE projekt_kolumna SET kolejnosc = 5 WHERE id = %1").arg(board[4].Id));
    // Plain SQL leaves the gap that DeleteColumn would close. The board still has a "to do"
    // column, since "W toku" was given that kind above.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM projekt_kolumna WHERE id = %1").arg(board[0].Id));
    TProjectColumn added = TProjectColumn::Make(QStringLiteral("  Testy   UI "), TBoardColumnKind::bckInProgress, 3);
    added.ProjectId = p.Id;
    // The requested position is ignored for a new column. It gets the highest one plus 1, so 5 + 1
    // = 6; counting the three columns would give 4.
    added.Position = 1;
    Repo.SaveColumn(added);
    EXPECT_EQ(added.Position, 6);
    EXPECT_EQ(added.Name, QStringLiteral("Testy UI"));
    EXPECT_GT(added.Id, 0);
    TProjectColumn twice = TProjectColumn::Make(QStringLiteral("testy ui"), TBoardColumnKind::bckInProgress, 0);
    twice.ProjectId = p.Id;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveColumn(twice); }),
              QStringLiteral("Kolumna „testy ui” występuje dwa razy - nazwy kolumn muszą być różne."));
}

// The figures come from four tasks, each there for a different rule: overdue, own rate with
// rounding, finished without hours, and cancelled.
TEST_F(ProjectRepositoryFixture, ProjectListCarriesItsTotals)
{
    TProject p = NewProject(QStringLiteral("WWW"));
    // Used for tasks that have no rate of their own.
    p.InternalRate = RepoMoney("80.00");
    Repo.SaveProject(p, QStringLiteral("anna"));
    TProject closed = NewProject(QStringLiteral("ARCH"));
    // Finished, so it must be missing from the first list and present in the second.
    closed.State = TProjectState::pstFinished;
    Repo.SaveProject(closed, QStringLiteral("anna"));
    const TProjectColumns board = Repo.GetColumns(p.Id);
    // The day is passed in, so what counts as overdue does not depend on when the test runs.
    const TDate today = EncodeDate(2025, 3, 10);
    // Due yesterday in "W toku": overdue; due today: not; finished without hours: 0.25 h at 80.00.
    AddTask(p.Id, board[1].Id, 1, QStringLiteral(", termin, godziny_planowane"),
            QStringLiteral(", '2025-03-09 00:00:00.000', 2"));
    // The task's own rate of 100 replaces the project's 80, and 1.1 h is rounded up to 1.25 h
    // before it is priced. It is due today, which is not yet overdue.
    AddTask(p.Id, board[1].Id, 2, QStringLiteral(", termin, stawka_wewnetrzna, godziny_rzeczywiste"),
            QStringLiteral(", '2025-03-10 00:00:00.000', 100, 1.1"));
    // A finished task with no hours counts as a quarter of an hour, both planned and actual. Its
    // old due date does not matter any more.
    AddTask(p.Id, board[3].Id, 3, QStringLiteral(", termin"), QStringLiteral(", '2025-01-01 00:00:00.000'"));
    // For a cancelled task the planned 5 h are left out, while the hour already worked still costs
    // money.
    AddTask(p.Id, board[4].Id, 4, QStringLiteral(", godziny_planowane, godziny_rzeczywiste"), QStringLiteral(", 5, 1"));

    TProjects list = Repo.GetProjects(Company, false, today);
    ASSERT_EQ(list.size(), 1u);
    const TProject& t = list.front();
    EXPECT_EQ(t.TaskCount, 4);
    // The two tasks in "W toku" are open; the finished and the cancelled one add to TaskCount
    // alone.
    EXPECT_EQ(t.OpenTaskCount, 2);
    EXPECT_EQ(t.OverdueTaskCount, 1);
    EXPECT_EQ(t.PlannedHours, RepoMoney("2.25"));  // 2 + 0 + 0.25; the cancelled task's 5 h left out
    EXPECT_EQ(t.PlannedCost, RepoMoney("180.00")); // 2 h and 0.25 h at 80.00
    EXPECT_EQ(t.ActualHours, RepoMoney("2.50"));   // 0 + 1.25 + 0.25 + 1
    EXPECT_EQ(t.ActualCost, RepoMoney("225.00"));  // 1.25 h at 100.00, 0.25 h and 1 h at 80.00
    EXPECT_TRUE(t.ExternalCost.IsZero());

    // The plain list is sorted by code and leaves the totals at zero: WWW shows no tasks here
    // although it has four.
    const TProjects all = Repo.GetProjectList(Company, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Code, QStringLiteral("ARCH"));
    EXPECT_EQ(all[1].TaskCount, 0);
}

namespace {

// The shared helpers the later operations build on.
class TRepositoryHelpers : public TProjectRepository {
public:
    using TProjectRepository::DateKeyText;
    using TProjectRepository::FormatBillingNumber;
    using TProjectRepository::ProjectCompanyId;
    using TProjectRepository::TProjectRepository;
    using TProjectRepository::UserDisplayName;
};

} // namespace

// These helpers turn missing values into empty text, so callers can print the result without
// checking first. The company lookup at the end is different and raises an error.
TEST_F(ProjectRepositoryFixture, HelpersNameUsersBillingsAndDates)
{
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, imie_nazwisko, skrot_hasla) VALUES "
                                           "(7, 'jan', NULL, 'x'), (8, 'ewa', 'Ewa Nowak', 'x')"));
    TRepositoryHelpers helpers(&Db.Connection());
    // Without a full name the login stands alone; with one, the login follows in brackets.
    EXPECT_EQ(helpers.UserDisplayName(7), QStringLiteral("jan"));
    EXPECT_EQ(helpers.UserDisplayName(8), QStringLiteral("Ewa Nowak (ewa)"));
    // Id 0 and an id with no user are treated alike: an empty text and no error.
    EXPECT_EQ(helpers.UserDisplayName(0), QString());
    EXPECT_EQ(helpers.UserDisplayName(99), QString());
    // Number 0 stands for a billing without a number, so the year is not printed either.
    EXPECT_EQ(TRepositoryHelpers::FormatBillingNumber(0, 2025), QString());
    EXPECT_EQ(TRepositoryHelpers::FormatBillingNumber(7, 2025), QStringLiteral("7/2025"));
    EXPECT_EQ(TRepositoryHelpers::DateKeyText(EncodeDate(2025, 1, 5)), QStringLiteral("2025-01-05"));
    // Date 0 means no date and must not appear as a real day.
    EXPECT_EQ(TRepositoryHelpers::DateKeyText(0), QString());
    // A missing project cannot belong to a company, so the lookup fails with a message instead of
    // returning 0.
    EXPECT_EQ(MessageOf<EProjectError>([&] { helpers.ProjectCompanyId(404); }),
              QStringLiteral("Nie znaleziono projektu (id 404) - mógł zostać usunięty."));
}
