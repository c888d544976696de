/*
 * Checks how the project repository stores tasks: numbering, board moves, subtasks, history,
 * search, checklists, comments, billing locks, rights and totals. The fixture saves one project
 * through Repo, then the tests write tasks and read them back through Reload, ColumnOrder and
 * EventLines, or count rows with plain SQL through Scalar. SaveTask fills the object it is given
 * with the stored number, position and version, so a test can change that object and save it
 * again. MoveTask works on an id and an expected version instead, so copies held by a test go
 * stale after a move. Stamps come from Clock, which a test moves by hand.
 */
#include "ProjectTestSupport.h"

#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"

namespace {

// The amount goes in as decimal text, so "1.1" reaches Currency without a detour through a binary
// floating-point number. Latin-1 is enough for digits and a point.
Currency TaskMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A project WWW with its five default columns, two users and a clock the test moves.
class ProjectTaskFixture : public ProjectRepositoryFixture {
protected:
    // Copy of the project as it was after its save, so it carries the stored id that NewTask puts
    // in each task.
    TProject Www;
    // Read once in SetUp. A column that a test adds later is not in here and has to be addressed
    // by its own id.
    TProjectColumns Board; // Do zrobienia, W toku, Do sprawdzenia, Zrobione, Anulowane
    // TDateTime counts in days, so Clock += 1 means the same hour on the next day. The due dates
    // in the search test are chosen around this start, 10 March 2025 at 9:00.
    TDateTime Clock = EncodeDateTime(2025, 3, 10, 9, 0, 0, 0);

    void SetUp() override
    {
        // The base fixture has to run first, because the lines below already use Repo and Db.
        ProjectRepositoryFixture::SetUp();
        // The lambda captures this and reads Clock at the time of the call, so a later change of
        // Clock reaches the repository without setting the clock again.
        Repo.SetClock([this] { return Clock; });
        // The ids are fixed so that tests can assign 7 and 8 directly. Ewa has no full name on
        // purpose: she is shown by her login alone, "ewa", while Jan is shown as "Jan Kos (jan)".
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, imie_nazwisko, skrot_hasla) VALUES "
                                               "(7, 'jan', 'Jan Kos', 'x'), (8, 'ewa', NULL, 'x')"));
        TProject p = NewProject(QStringLiteral("WWW"));
        // Tasks with a rate of 0 are costed at this internal rate; the totals test relies on
        // 80.00.
        p.InternalRate = TaskMoney("80.00");
        p.ClientRate = TaskMoney("150.00");
        Repo.SaveProject(p, QStringLiteral("anna"));
        // Copied after the save, not before, because GetColumns on the next line needs the id that
        // the save assigned.
        Www = p;
        Board = Repo.GetColumns(Www.Id);
    }

    // Turns an index in the order listed at Board, starting from 0, into a database id: 3 is
    // Zrobione and 4 is Anulowane. The index is not checked, so it has to stay below five.
    int Col(int AIndex) const { return Board[AIndex].Id; }

    // Builds the task in memory without storing it, for tests that set further fields first or
    // expect the save to be refused. A parent id of 0 makes it a top-level task.
    TTask NewTask(const QString& ATitle, int AColumnIndex = 0, int AParentId = 0)
    {
        TTask t;
        t.ProjectId = Www.Id;
        t.ColumnId = Col(AColumnIndex);
        t.ParentId = AParentId;
        t.Title = ATitle;
        return t;
    }

    // Returns the object after SaveTask has filled it, so the caller can read Id, Number, Position
    // and Version without loading the task again.
    TTask Saved(const QString& ATitle, int AColumnIndex = 0, int AParentId = 0)
    {
        TTask t = NewTask(ATitle, AColumnIndex, AParentId);
        Repo.SaveTask(t, QStringLiteral("anna"));
        return t;
    }

    // Reads the stored state, which may differ from a copy the test still holds. A missing task
    // marks the test as failed but does not stop it, so the checks that follow still run on the
    // object returned.
    TTask Reload(int AId)
    {
        TTask t;
        EXPECT_TRUE(Repo.FindTask(AId, t));
        return t;
    }

    // Ids of a column in board order.
    std::vector<int> ColumnOrder(int AColumnIndex)
    {
        std::vector<int> ids;
        TTaskFilter f;
        f.CompanyId = Company;
        // Subtasks sit in columns of their own and are left out by default; without this flag the
        // order after closing a parent's subtasks would lack them.
        f.IncludeSubtasks = true;
        for (const TTask& t : Repo.GetTasks(f))
            if (t.ColumnId == Col(AColumnIndex))
                ids.push_back(t.Id);
        return ids;
    }

    // Flattens events to "kind|text|old value|new value", newest first, so a whole history can be
    // compared as a list. A move reads "3||Do zrobienia|W toku": kind 3, no text, then the two
    // column names.
    QStringList EventLines(int ATaskId)
    {
        QStringList lines;
        for (const TTaskEvent& e : Repo.GetEvents(ATaskId))
            lines << QStringLiteral("%1|%2|%3|%4").arg(TaskEventKindCode(e.Kind)).arg(e.Text, e.OldValue, e.NewValue);
        return lines;
    }

    // A billing of the company holding the task on one line, as the billing operations store it.
    void Bill(int ATaskId, int ASequence, int AYear)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie (id_firma, rok, numer_kolejny, data, "
                                               "klient_nazwa, podstawa) VALUES (%1, %2, %3, '2025-03-01 00:00:00.000', "
                                               "'Klient', 2)")
                                    .arg(Company)
                                    .arg(AYear)
                                    .arg(ASequence));
        // The line needs the id of the header just inserted. The highest id is that header as long
        // as ids grow and nothing else inserts billings in between.
        const int billing = Scalar(QStringLiteral("SELECT MAX(id) FROM projekt_rozliczenie"));
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie_pozycja (id_rozliczenie, id_zadanie, "
                                               "kolejnosc, nazwa, godziny, stawka, netto, stawka_vat, godziny_planowane, "
                                               "godziny_rzeczywiste, stawka_wewnetrzna, koszt_planowany, "
                                               "koszt_rzeczywisty) VALUES (%1, %2, 1, 'Praca', 1, 150, 150, '23', 1, 1, "
                                               "80, 80, 80)")
                                    .arg(billing)
                                    .arg(ATaskId));
    }
};

} // namespace

// Follows a task number and a position side by side: numbers are used up for good, while positions
// are worked out from what is in the column now.
TEST_F(ProjectTaskFixture, NumbersAndPositionsComeFromTheProjectAndTheColumn)
{
    const TTask first = Saved(QStringLiteral("Pierwsze"));
    EXPECT_EQ(first.Number, 1);
    EXPECT_EQ(first.Position, 1);
    EXPECT_EQ(first.NumberText(), QStringLiteral("WWW-1"));
    EXPECT_EQ(first.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(first.Version, 0);
    EXPECT_EQ(first.CompletedAt, 0);
    Saved(QStringLiteral("Drugie"));
    const TTask third = Saved(QStringLiteral("Trzecie"));
    EXPECT_EQ(third.Position, 3);
    Repo.DeleteTask(third.Id);
    Repo.DeleteTask(third.Id); // gone: nothing to do
    const TTask fourth = Saved(QStringLiteral("Czwarte"));
    // Three tasks were saved and the third deleted, yet its number 3 is not given out again.
    // Position 3, on the other hand, is free again.
    EXPECT_EQ(fourth.Number, 4);
    EXPECT_EQ(fourth.Position, 3); // the highest position left + 1

    // Completion stamps follow the column kinds.
    const TTask done = Saved(QStringLiteral("Gotowe"), 3);
    EXPECT_EQ(done.CompletedAt, Clock);
    EXPECT_EQ(done.CreatedAt, Clock);
    // A second column of the done kind is needed to show that a move between two done columns is
    // not a new completion.
    TProjectColumn accepted = TProjectColumn::Make(QStringLiteral("Odebrane"), TBoardColumnKind::bckDone, 0);
    accepted.ProjectId = Www.Id;
    Repo.SaveColumn(accepted);
    const TDateTime created = Clock;
    // Moving the clock makes the old stamp and a fresh one differ; with the same time the next
    // check could not tell whether the stamp was kept.
    Clock += 1;
    Repo.MoveTask(done.Id, accepted.Id, 0, done.Version, QStringLiteral("anna"));
    EXPECT_EQ(Reload(done.Id).CompletedAt, created);
    // A version of -1 skips the check for changes by others. The task has already been moved once,
    // so done.Version is out of date here.
    Repo.MoveTask(done.Id, Col(0), 0, -1, QStringLiteral("anna"));
    // Leaving the closed columns clears the stamp to 0.
    EXPECT_EQ(Reload(done.Id).CompletedAt, 0);
    // A cancelled column stamps the task as well, and with the present time, since the earlier
    // stamp was cleared by reopening.
    Repo.MoveTask(done.Id, Col(4), 0, -1, QStringLiteral("anna"));
    EXPECT_EQ(Reload(done.Id).CompletedAt, Clock);
}

TEST_F(ProjectTaskFixture, MoveTaskPlacesTheTaskBeforeAnotherOrLast)
{
    const TTask a = Saved(QStringLiteral("A"), 1);
    const TTask b = Saved(QStringLiteral("B"), 1);
    const TTask c = Saved(QStringLiteral("C"), 1);
    const TTask other = Saved(QStringLiteral("Inna kolumna"), 0);
    const TTask moved = Saved(QStringLiteral("M"), 0);

    // The cases build on each other: each move starts from the order the one before it left, so
    // reordering or removing a row can change what the others prove.
    struct Case {
        const char* What;
        int Before;
        std::vector<int> Expected;
    } cases[] = {
        {"before B", b.Id, {a.Id, moved.Id, b.Id, c.Id}},
        {"before itself", moved.Id, {a.Id, b.Id, c.Id, moved.Id}},
        {"before a task of another column", other.Id, {a.Id, b.Id, c.Id, moved.Id}},
        {"before A", a.Id, {moved.Id, a.Id, b.Id, c.Id}},
        {"at the end", 0, {a.Id, b.Id, c.Id, moved.Id}},
    };
    for (const Case& k : cases) {
        Repo.MoveTask(moved.Id, Col(1), k.Before, -1, QStringLiteral("anna"));
        EXPECT_EQ(ColumnOrder(1), k.Expected) << k.What;
    }
    // The first move changed its column: one event; moves within the column write none.
    const QStringList events = EventLines(moved.Id);
    EXPECT_EQ(events.count(QStringLiteral("3||Do zrobienia|W toku")), 1) << events.join(u'\n').toStdString();
    // The two events are the creation and the one change of column.
    EXPECT_EQ(events.size(), 2);
    // Every move raises the version by one, also those within a column that leave no event: five
    // cases, version 5.
    EXPECT_EQ(Reload(moved.Id).Version, int(std::size(cases)));
}

// Tries one broken rule at a time and compares the message, then checks that the refused saves
// left no rows and used up no numbers. The second half covers two users saving the same task.
TEST_F(ProjectTaskFixture, ChecksRefuseBeforeAnythingIsWritten)
{
    const TTask parent = Saved(QStringLiteral("Rodzic"));
    const TTask child = Saved(QStringLiteral("Dziecko"), 0, parent.Id);
    TProject other = NewProject(QStringLiteral("INNY"));
    Repo.SaveProject(other, QStringLiteral("anna"));
    const int foreignColumn = Repo.GetColumns(other.Id).front().Id;

    TTask grandchild = NewTask(QStringLiteral("Wnuk"), 0, child.Id);
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(grandchild, QStringLiteral("anna")); }),
              QStringLiteral("Podzadanie nie może mieć własnych podzadań (jeden poziom podzadań)."));
    TTask foreign = NewTask(QStringLiteral("Obca kolumna"));
    foreign.ColumnId = foreignColumn;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(foreign, QStringLiteral("anna")); }),
              QStringLiteral("Kolumna tablicy nie należy do projektu zadania."));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.MoveTask(parent.Id, foreignColumn, 0, -1, QStringLiteral("anna")); }),
              QStringLiteral("Kolumna tablicy nie należy do projektu zadania."));
    // The rule of one level is also checked from the other side: a task that has a subtask may not
    // be put under another one, although the new parent itself is a top-level task.
    TTask parentAsChild = Reload(parent.Id);
    const TTask free = Saved(QStringLiteral("Wolne"));
    parentAsChild.ParentId = free.Id;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(parentAsChild, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie ma podzadania - nie może samo zostać podzadaniem."));
    TTask ghostUser = NewTask(QStringLiteral("Duch"));
    ghostUser.ReporterId = 99;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(ghostUser, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono użytkownika wybranego w zadaniu - mógł zostać usunięty."));
    TTask moved = Reload(free.Id);
    moved.ProjectId = other.Id;
    // The column is changed together with the project so that the two match. Otherwise the message
    // about a foreign column could hide the rule tested here.
    moved.ColumnId = foreignColumn;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(moved, QStringLiteral("anna")); }),
              QStringLiteral("Zadania nie można przenieść do innego projektu."));
    // Parent, child and free are the three saved tasks. The next number is 4, so the refused new
    // tasks did not take a number on the way.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie")), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nastepny_numer_zadania FROM projekt WHERE kod = 'WWW'")), 4);

    // Another workstation saved the task in between.
    TTask mine = Reload(free.Id);
    // Both copies carry the same version. Saving theirs raises the stored one, so mine is now one
    // behind and its save must be refused.
    TTask theirs = mine;
    theirs.Title = QStringLiteral("Ich tytuł");
    Repo.SaveTask(theirs, QStringLiteral("jan"));
    mine.Title = QStringLiteral("Mój tytuł");
    mine.ColumnId = Col(1);
    // Kept to show that a refused save leaves the caller's object as it was, with the user's title
    // still in it and the version not moved on.
    const TTask before = mine;
    EXPECT_EQ(MessageOf<EProjectConflictError>([&] { Repo.SaveTask(mine, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie WWW-3 zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany "
                             "ponownie."));
    EXPECT_EQ(mine.Title, before.Title);
    EXPECT_EQ(mine.Version, before.Version);
    EXPECT_EQ(Reload(free.Id).ColumnId, Col(0));
    // The move checks the version too when it gets one that is not -1. Its message differs from
    // that of a save, as it speaks of the board.
    EXPECT_EQ(MessageOf<EProjectConflictError>(
                  [&] { Repo.MoveTask(free.Id, Col(1), 0, before.Version, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie WWW-3 zmienił w międzyczasie inny użytkownik - tablica została odświeżona."));

    // A save that changes the column takes two versions: the move and the edit.
    TTask fresh = Reload(free.Id);
    fresh.ColumnId = Col(1);
    Repo.SaveTask(fresh, QStringLiteral("anna"));
    // Theirs was at version 1, so the result is 3. Code that expects a save to add exactly one
    // would take the user's own save for a conflict.
    EXPECT_EQ(fresh.Version, theirs.Version + 2);
    EXPECT_EQ(fresh.ColumnName, QStringLiteral("W toku"));
    EXPECT_EQ(fresh.ModifiedBy, QStringLiteral("anna"));
}

// Compares the same step with and without the flag that closes subtasks: first through SaveTask,
// then through MoveTask.
TEST_F(ProjectTaskFixture, DoneColumnsCloseOpenSubtasksOnlyWhenAsked)
{
    const TTask parent = Saved(QStringLiteral("Rodzic"), 1);
    const TTask open1 = Saved(QStringLiteral("Otwarte 1"), 0, parent.Id);
    const TTask open2 = Saved(QStringLiteral("Otwarte 2"), 1, parent.Id);
    const TTask cancelled = Saved(QStringLiteral("Anulowane"), 4, parent.Id);
    const TTask alreadyDone = Saved(QStringLiteral("Zrobione"), 3);

    TTask t = Reload(parent.Id);
    EXPECT_EQ(t.SubtaskCount, 2); // the cancelled one counts in neither
    EXPECT_EQ(t.SubtaskDoneCount, 0);
    EXPECT_EQ(Repo.OpenSubtaskCount(parent.Id), 2);

    t.ColumnId = Col(3);
    // With false the parent is done while its two open subtasks stay where they are.
    Repo.SaveTask(t, QStringLiteral("anna"), false);
    EXPECT_EQ(Reload(open1.Id).ColumnId, Col(0));
    EXPECT_EQ(Repo.OpenSubtaskCount(parent.Id), 2);

    // The parent first goes back to W toku, so that the second save enters the done column again,
    // this time with the flag set.
    t.ColumnId = Col(1);
    Repo.SaveTask(t, QStringLiteral("anna"));
    t.ColumnId = Col(3);
    Repo.SaveTask(t, QStringLiteral("anna"), true);
    // The closed subtasks are added after the parent in their own order, behind what the column
    // already held.
    EXPECT_EQ(ColumnOrder(3), (std::vector<int>{alreadyDone.Id, parent.Id, open1.Id, open2.Id}));
    EXPECT_EQ(Reload(cancelled.Id).ColumnId, Col(4));
    EXPECT_EQ(Repo.OpenSubtaskCount(parent.Id), 0);
    const TTask closed1 = Reload(open1.Id);
    EXPECT_EQ(closed1.CompletedAt, Clock);
    // Being closed along with the parent counts as one change of the subtask itself, so a copy of
    // it that someone else holds becomes stale.
    EXPECT_EQ(closed1.Version, 1);
    EXPECT_EQ(EventLines(open1.Id).front(), QStringLiteral("3||Do zrobienia|Zrobione"));
    EXPECT_EQ(EventLines(open2.Id).front(), QStringLiteral("3||W toku|Zrobione"));
    EXPECT_EQ(closed1.ParentNumber, parent.Number);
    EXPECT_EQ(closed1.ParentTitle, QStringLiteral("Rodzic"));

    t = Reload(parent.Id);
    EXPECT_EQ(t.SubtaskCount, 2);
    EXPECT_EQ(t.SubtaskDoneCount, 2);

    // The board's move closes them the same way; deleting the parent takes its subtasks.
    const TTask other = Saved(QStringLiteral("Inny rodzic"));
    const TTask sub = Saved(QStringLiteral("Pod"), 1, other.Id);
    Repo.MoveTask(other.Id, Col(3), 0, -1, QStringLiteral("anna"), true);
    EXPECT_EQ(Reload(sub.Id).ColumnId, Col(3));
    // The checklist item gives the subtask a dependent row, which lets the counts below prove that
    // deleting the parent clears two levels down.
    TTaskChecklistItem item;
    item.TaskId = sub.Id;
    item.Text = QStringLiteral("Punkt");
    Repo.SaveChecklistItem(item);
    Repo.DeleteTask(other.Id);
    TTask gone;
    EXPECT_FALSE(Repo.FindTask(sub.Id, gone));
    // A failed search leaves the id at 0 in an object that was new.
    EXPECT_EQ(gone.Id, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_punkt")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_zdarzenie WHERE id_zadanie = %1").arg(sub.Id)), 0);
}

// One save can write several events with the same time. Their order still counts: the list is
// newest first, so what was written first in a save comes last among its lines.
TEST_F(ProjectTaskFixture, HistoryRecordsEveryChangeThatMatters)
{
    TTask t = NewTask(QStringLiteral("Nowe"));
    t.AssigneeId = 7;
    t.OnHold = true;
    t.HoldReason = QStringLiteral("czeka na klienta");
    Repo.SaveTask(t, QStringLiteral("anna"));
    // Read from the end: created, assigned, put on hold. The creation event names the column, and
    // the hold event carries the reason as its text.
    EXPECT_EQ(EventLines(t.Id), (QStringList{QStringLiteral("6|czeka na klienta||"), QStringLiteral("4|||Jan Kos (jan)"),
                                             QStringLiteral("2|w kolumnie „Do zrobienia”||")}));
    EXPECT_EQ(t.AssigneeName, QStringLiteral("Jan Kos (jan)"));

    Clock += 1;
    t.AssigneeId = 8;
    t.DueDate = EncodeDate(2025, 4, 1);
    t.OnHold = false;
    Repo.SaveTask(t, QStringLiteral("jan"));
    Clock += 1;
    t.DueDate = 0;
    t.AssigneeId = 0;
    t.ColumnId = Col(1);
    Repo.SaveTask(t, QStringLiteral("jan"));
    const QStringList events = EventLines(t.Id);
    // Three saves with three events each. The slices below take the last save from 0 to 2 and the
    // second from 3 to 5.
    ASSERT_EQ(events.size(), 9);
    // Clearing a field is recorded with the old value and an empty new one; the person and the
    // date are stored as text, not as ids.
    EXPECT_EQ(events.mid(0, 3), (QStringList{QStringLiteral("5||2025-04-01|"), QStringLiteral("4||ewa|"),
                                             QStringLiteral("3||Do zrobienia|W toku")}));
    EXPECT_EQ(events.mid(3, 3), (QStringList{QStringLiteral("7|||"), QStringLiteral("5|||2025-04-01"),
                                             QStringLiteral("4||Jan Kos (jan)|ewa")}));
    const TTaskEvent newest = Repo.GetEvents(t.Id).front();
    EXPECT_EQ(newest.UserName, QStringLiteral("jan"));
    EXPECT_EQ(newest.Time, Clock);

    // Long texts are cut to the column's size.
    Repo.AddComment(t.Id, QString(1000, u'k'), QString(150, u'u'));
    EXPECT_EQ(Repo.GetEvents(t.Id).front().UserName.size(), 100);
}

// The tasks differ in column, assignee, reporter and due date so that each filter picks out a
// different set. The filter object is reused, so settings made for one check stay on for the next.
TEST_F(ProjectTaskFixture, SearchFiltersAndCounts)
{
    TTask turtle = NewTask(QStringLiteral("Żółw na stronie"), 1);
    turtle.AssigneeId = 7;
    turtle.DueDate = EncodeDate(2025, 3, 9);
    Repo.SaveTask(turtle, QStringLiteral("anna"));
    TTask today = NewTask(QStringLiteral("Logo"), 1);
    today.AssigneeId = 7;
    today.DueDate = EncodeDate(2025, 3, 10);
    Repo.SaveTask(today, QStringLiteral("anna"));
    TTask doneLate = NewTask(QStringLiteral("Stopka"), 3);
    doneLate.AssigneeId = 7;
    doneLate.DueDate = EncodeDate(2025, 1, 1);
    Repo.SaveTask(doneLate, QStringLiteral("anna"));
    TTask reported = NewTask(QStringLiteral("Zgłoszone"));
    reported.ReporterId = 8;
    reported.DueDate = EncodeDate(2025, 1, 1);
    Repo.SaveTask(reported, QStringLiteral("anna"));
    Saved(QStringLiteral("Podzadanie"), 0, reported.Id);

    TTaskFilter f;
    f.CompanyId = Company;
    const auto titles = [&](const TTaskFilter& AFilter) {
        QStringList list;
        for (const TTask& t : Repo.GetTasks(AFilter))
            list << t.Title;
        return list;
    };
    // The result follows the columns of the board, not the order of saving: Zgłoszone was saved
    // fourth but stands in the first column. The subtask is missing by default.
    EXPECT_EQ(titles(f), (QStringList{QStringLiteral("Zgłoszone"), QStringLiteral("Żółw na stronie"),
                                     QStringLiteral("Logo"), QStringLiteral("Stopka")}));
    struct Case {
        const char* Search;
        QStringList Expected;
    } cases[] = {
        {"zolw", {QStringLiteral("Żółw na stronie")}},
        {"   ", {QStringLiteral("Zgłoszone"), QStringLiteral("Żółw na stronie"), QStringLiteral("Logo"),
                 QStringLiteral("Stopka")}},
        {"www-3", {QStringLiteral("Stopka")}},
        {"jan kos", {QStringLiteral("Żółw na stronie"), QStringLiteral("Logo"), QStringLiteral("Stopka")}},
        {"brak", {}},
    };
    for (const Case& c : cases) {
        f.Search = QString::fromUtf8(c.Search);
        EXPECT_EQ(titles(f), c.Expected) << c.Search;
    }
    f.Search.clear();
    // An assignee of -1 asks for tasks without one. Zgłoszone qualifies although it has a
    // reporter.
    f.AssigneeId = -1;
    EXPECT_EQ(titles(f), QStringList{QStringLiteral("Zgłoszone")});
    f.IncludeSubtasks = true;
    EXPECT_EQ(titles(f), (QStringList{QStringLiteral("Zgłoszone"), QStringLiteral("Podzadanie")}));
    f.AssigneeId = 7;
    // Stopka was completed on 10 March, before this date, so it drops out; open tasks are kept
    // whatever the date.
    f.ClosedSince = EncodeDate(2025, 3, 11);
    EXPECT_EQ(titles(f), (QStringList{QStringLiteral("Żółw na stronie"), QStringLiteral("Logo")}));

    Www.State = TProjectState::pstFinished;
    Repo.SaveProject(Www, QStringLiteral("anna"));
    // A new filter drops the assignee, subtask and date settings above, so the empty result comes
    // from the finished project alone.
    f = TTaskFilter();
    f.CompanyId = Company;
    EXPECT_TRUE(titles(f).isEmpty());
    f.IncludeClosedProjects = true;
    EXPECT_EQ(titles(f).size(), 4);

    const TDate day = EncodeDate(2025, 3, 10);
    // The 0.9 makes it 21:36 on 10 March. The time of day must not count, or Logo, due that same
    // day, would be overdue too and give 2.
    EXPECT_EQ(Repo.OverdueTaskCount(Company, 7, day + 0.9), 1); // due yesterday and still in progress
    EXPECT_EQ(Repo.OverdueTaskCount(Company, 8, day), 0);       // a reporter does not count
    // Unlike the overdue count, this one includes tasks the user merely reported, and done ones:
    // Jan has three, one of them finished.
    EXPECT_EQ(Repo.UserTaskCount(8), 1);
    EXPECT_EQ(Repo.UserTaskCount(7), 3);
    // The project is finished by now, so closed projects have to be asked for.
    const TProjects projects = Repo.GetProjects(Company, true, day);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.front().OverdueTaskCount, 2); // the project counts the reporter's task too
}

TEST_F(ProjectTaskFixture, ChecklistsAndComments)
{
    const TTask t = Saved(QStringLiteral("Lista"));
    // An empty Error means that the save must succeed. The second row has more than 200 characters
    // as typed but exactly 200 once the blanks around it are removed, so the limit applies to the
    // trimmed text.
    struct Case {
        QString Text;
        QString Error;
    } cases[] = {
        {QString(200, u'a'), {}},
        {QStringLiteral("  ") + QString(200, u'b') + QStringLiteral(" \n"), {}},
        {QString(201, u'c'), QStringLiteral("Punkt listy kontrolnej może mieć najwyżej 200 znaków.")},
        {QStringLiteral(" \t\n "), QStringLiteral("Podaj treść punktu listy kontrolnej.")},
    };
    for (const Case& c : cases) {
        TTaskChecklistItem item;
        item.TaskId = t.Id;
        item.Text = c.Text;
        EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveChecklistItem(item); }), c.Error) << c.Text.size();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_punkt")), 2);
    // Clears the two accepted items so that the positions below start from 1.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM zadanie_punkt"));

    std::vector<TTaskChecklistItem> items;
    for (const char* text : {"Jeden", "Dwa  i\n trzy", "Trzy"}) {
        TTaskChecklistItem item;
        item.TaskId = t.Id;
        item.Text = QString::fromLatin1(text);
        Repo.SaveChecklistItem(item);
        items.push_back(item);
    }
    // Runs of blanks and line breaks inside an item become one space; a comment, further down,
    // keeps them.
    EXPECT_EQ(items[1].Text, QStringLiteral("Dwa i trzy"));
    EXPECT_EQ(items[2].Position, 3);
    Repo.DeleteChecklistItem(items[1].Id);
    // Deleting an item that is already gone is not an error, as with tasks.
    Repo.DeleteChecklistItem(items[1].Id);
    TTaskChecklistItem fourth;
    fourth.TaskId = t.Id;
    fourth.Text = QStringLiteral("Cztery");
    fourth.Done = true;
    Repo.SaveChecklistItem(fourth);
    // Two items are left at positions 1 and 3, and the new one gets 3 + 1. The gap at 2 is not
    // filled.
    EXPECT_EQ(fourth.Position, 4);
    items[0].Done = true;
    items[0].Text = QStringLiteral("Jeden poprawiony");
    // The position cannot be changed through a save: the stored 1 wins and is written back into
    // the object.
    items[0].Position = 9;
    Repo.SaveChecklistItem(items[0]);
    EXPECT_EQ(items[0].Position, 1);
    QStringList list;
    for (const TTaskChecklistItem& i : Repo.GetChecklist(t.Id))
        list << QStringLiteral("%1:%2:%3").arg(i.Position).arg(i.Text).arg(int(i.Done));
    EXPECT_EQ(list, (QStringList{QStringLiteral("1:Jeden poprawiony:1"), QStringLiteral("3:Trzy:0"),
                                 QStringLiteral("4:Cztery:1")}));
    // A copy read before another save of the item is refused; the other save stays.
    TTaskChecklistItem staleItem = Repo.GetChecklist(t.Id).front();
    // Saving the same content again is enough to make the copy read just before it stale.
    Repo.SaveChecklistItem(items[0]);
    staleItem.Done = false;
    EXPECT_EQ(MessageOf<EProjectConflictError>([&] { Repo.SaveChecklistItem(staleItem); }),
              QStringLiteral("Punkt listy kontrolnej zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie."));
    EXPECT_TRUE(Repo.GetChecklist(t.Id).front().Done);
    TTaskChecklistItem stray = items[2];
    // The item exists but belongs to another task, so the save looks for the pair of ids and
    // reports the item as not found.
    stray.TaskId = Saved(QStringLiteral("Inne")).Id;
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveChecklistItem(stray); }),
              QStringLiteral("Nie znaleziono punktu listy kontrolnej - mógł zostać usunięty."));
    TTaskChecklistItem orphan;
    orphan.TaskId = 999;
    orphan.Text = QStringLiteral("x");
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveChecklistItem(orphan); }),
              QStringLiteral("Nie znaleziono zadania - mogło zostać usunięte."));

    const QString comment = QStringLiteral("Pierwsza linia\n\n  druga  linia");
    Clock += 1;
    Repo.AddComment(t.Id, QStringLiteral("  ") + comment + QStringLiteral("\n"), QStringLiteral("ewa"));
    Repo.AddComment(t.Id, QString(1000, u'z'), QStringLiteral("ewa"));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.AddComment(t.Id, QString(1001, u'z'), QStringLiteral("ewa")); }),
              QStringLiteral("Komentarz może mieć najwyżej 1000 znaków."));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.AddComment(t.Id, QStringLiteral(" \n "), QStringLiteral("ewa")); }),
              QStringLiteral("Wpisz treść komentarza."));
    const TTaskEvents events = Repo.GetEvents(t.Id);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Text.size(), 1000);
    // The blanks around the comment are gone, while its empty line and double spaces are kept.
    EXPECT_EQ(events[1].Text, comment);
    EXPECT_EQ(events[2].Kind, TTaskEventKind::tekCreated);
    const TTask counted = Reload(t.Id);
    EXPECT_EQ(counted.CommentCount, 2);
    EXPECT_EQ(counted.ChecklistCount, 3);
    EXPECT_EQ(counted.ChecklistDoneCount, 2);
    // So someone editing the task does not run into a conflict because a colleague commented or
    // ticked an item.
    EXPECT_EQ(counted.Version, 0); // checklist items and comments leave the task's row alone
}

// A billing line on a task locks what the client was charged for. The test tries the forbidden
// changes first, then two that stay allowed: a new title and a move to another done column.
TEST_F(ProjectTaskFixture, BilledTasksStayAmongTheDoneOnes)
{
    TTask billed = NewTask(QStringLiteral("Rozliczone"), 3);
    billed.Billable = true;
    billed.ActualHours = TaskMoney("1");
    Repo.SaveTask(billed, QStringLiteral("anna"));
    TTask unbilled = NewTask(QStringLiteral("Do rozliczenia"), 3);
    unbilled.Billable = true;
    Repo.SaveTask(unbilled, QStringLiteral("anna"));
    TTask notBillable = NewTask(QStringLiteral("Wewnętrzne"), 3);
    Repo.SaveTask(notBillable, QStringLiteral("anna"));
    const TTask open = Saved(QStringLiteral("Otwarte"));
    Bill(billed.Id, 3, 2025);

    // Bill writes straight to the tables, so the object in hand knows nothing of the billing until
    // it is loaded again. The copies made from it below have the current version, which leaves the
    // billing as the reason for refusal.
    billed = Reload(billed.Id);
    EXPECT_EQ(billed.BillingNumber, QStringLiteral("3/2025"));
    EXPECT_GT(billed.BillingId, 0);
    const QString cancelRefused = QStringLiteral("Zadanie WWW-1 jest rozliczone z klientem (rozliczenie 3/2025) - zostaje "
                                                 "wśród zakończonych (nie można go otworzyć ponownie ani anulować). "
                                                 "Najpierw usuń rozliczenie.");
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.MoveTask(billed.Id, Col(4), 0, -1, QStringLiteral("anna")); }),
              cancelRefused);
    TTask reopened = billed;
    reopened.ColumnId = Col(0);
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(reopened, QStringLiteral("anna")); }), cancelRefused);
    TTask rehoured = billed;
    rehoured.ActualHours = TaskMoney("2");
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.SaveTask(rehoured, QStringLiteral("anna")); }),
              QStringLiteral("Zadanie WWW-1 jest rozliczone z klientem (rozliczenie 3/2025) - roboczogodzin, stawek i "
                             "opisu dla klienta nie można już zmienić. Najpierw usuń rozliczenie."));
    EXPECT_EQ(MessageOf<EProjectError>([&] { Repo.DeleteTask(billed.Id); }),
              QStringLiteral("Zadanie WWW-1 jest rozliczone z klientem (rozliczenie 3/2025) - nie można go usunąć. "
                             "Najpierw usuń rozliczenie."));
    TTask retitled = billed;
    retitled.Title = QStringLiteral("Nowy tytuł");
    Repo.SaveTask(retitled, QStringLiteral("anna"));
    EXPECT_EQ(retitled.Title, QStringLiteral("Nowy tytuł"));
    TProjectColumn accepted = TProjectColumn::Make(QStringLiteral("Odebrane"), TBoardColumnKind::bckDone, 0);
    accepted.ProjectId = Www.Id;
    Repo.SaveColumn(accepted);
    // The save of the new title raised the version, so the move passes -1 instead of the older one
    // in billed.
    Repo.MoveTask(billed.Id, accepted.Id, 0, -1, QStringLiteral("anna"));
    EXPECT_EQ(Reload(billed.Id).ColumnId, accepted.Id);

    QStringList unbilledTitles;
    // A project id of 0 means all projects of the company. Rozliczone is out because of its
    // billing line and Wewnętrzne because it is not marked as billable.
    for (const TTask& t : Repo.GetUnbilledTasks(Company, 0))
        unbilledTitles << t.Title;
    EXPECT_EQ(unbilledTitles, QStringList{QStringLiteral("Do rozliczenia")});
    EXPECT_EQ(Repo.GetUnbilledTasks(Company, Www.Id + 100).size(), 0u);
    EXPECT_EQ(Repo.GetUnbilledTasks(Company + 100, 0).size(), 0u);
    (void)open;
}

TEST_F(ProjectTaskFixture, ProjectTotalsOfRealTasks)
{
    // Internal rate of the project 80.00; hours rounded up to quarters by the save.
    struct Row {
        int Column;
        const char* Planned;
        const char* Actual;
        const char* Rate;
    } rows[] = {
        {3, "0", "0", "0"},       // done, no hours: 0.25 h each way, 20.00
        {4, "5", "1.1", "0"},     // cancelled: actual 1.25 h (100.00), planned left out
        {1, "2", "0", "100"},     // in progress at its own rate: planned 200.00, no actual hours yet
    };
    for (const Row& r : rows) {
        TTask t = NewTask(QStringLiteral("Praca"), r.Column);
        t.PlannedHours = TaskMoney(r.Planned);
        t.ActualHours = TaskMoney(r.Actual);
        t.InternalRate = TaskMoney(r.Rate);
        Repo.SaveTask(t, QStringLiteral("anna"));
    }
    const TProject p = Repo.GetProjects(Company, false, EncodeDate(2025, 3, 10)).front();
    EXPECT_EQ(p.TaskCount, 3);
    EXPECT_EQ(p.OpenTaskCount, 1);
    // 0.25 h from the done task and 2 h from the one in progress; at 80 and 100 that is 20.00 +
    // 200.00 = 220.00.
    EXPECT_EQ(p.PlannedHours, TaskMoney("2.25"));
    EXPECT_EQ(p.PlannedCost, TaskMoney("220.00"));
    // 0.25 h from the done task and 1.25 h from the cancelled one, both at 80: 20.00 + 100.00 =
    // 120.00. Work done before a cancellation still costs.
    EXPECT_EQ(p.ActualHours, TaskMoney("1.50"));
    EXPECT_EQ(p.ActualCost, TaskMoney("120.00"));
}

// Pairs each write with the right it needs. Adding a checklist item or a comment counts as editing
// the task, so both ask for "edycja" and not for "dodawanie".
TEST_F(ProjectTaskFixture, EveryWriteNeedsItsRight)
{
    const TTask parent = Saved(QStringLiteral("Rodzic"));
    TTaskChecklistItem item;
    item.TaskId = parent.Id;
    item.Text = QStringLiteral("Punkt");
    Repo.SaveChecklistItem(item);

    const std::vector<TProjectRightsWrite> writes = {
        {"new task", QStringLiteral("dodawanie"),
         [&] {
             TTask t = NewTask(QStringLiteral("Nowe"));
             Repo.SaveTask(t, QStringLiteral("ola"));
         }},
        {"stored task", QStringLiteral("edycja"),
         [&] {
             // Loaded inside the lambda, so the version is the current one when the write runs,
             // even after other writes to the same task.
             TTask t = Reload(parent.Id);
             t.Title = QStringLiteral("Zmiana");
             Repo.SaveTask(t, QStringLiteral("ola"));
         }},
        {"move", QStringLiteral("edycja"), [&] { Repo.MoveTask(parent.Id, Col(1), 0, -1, QStringLiteral("ola")); }},
        {"checklist item", QStringLiteral("edycja"),
         [&] {
             TTaskChecklistItem i = item;
             // An id of 0 makes the copy a new item. The original keeps its id, which the deletion
             // below needs.
             i.Id = 0;
             Repo.SaveChecklistItem(i);
         }},
        {"comment", QStringLiteral("edycja"), [&] { Repo.AddComment(parent.Id, QStringLiteral("Uwaga"), QStringLiteral("ola")); }},
        {"checklist delete", QStringLiteral("kasowanie"), [&] { Repo.DeleteChecklistItem(item.Id); }},
        {"task delete", QStringLiteral("kasowanie"), [&] { Repo.DeleteTask(parent.Id); }},
    };
    // Folds row counts and versions into one number to compare before and after a write. The sum
    // of versions is there because an edit or a move adds no task row.
    const auto snapshot = [&] {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie")) * 10000
               + Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_punkt")) * 1000
               + Scalar(QStringLiteral("SELECT COUNT(*) FROM zadanie_zdarzenie")) * 10
               + Scalar(QStringLiteral("SELECT SUM(wersja) FROM zadanie"));
    };
    ExpectWritesNeedTheirRights(writes, snapshot);
}

// Loads each task both as part of the full list and alone, and expects the same counters from the
// two ways of counting.
TEST_F(ProjectTaskFixture, CountersOfABoardMatchThoseOfOneTask)
{
    // Over fifty tasks take the company-wide counting; one task found alone counts only its own rows.
    std::vector<int> parents;
    for (int i = 0; i < 30; ++i)
        parents.push_back(Saved(QStringLiteral("Rodzic %1").arg(i)).Id);
    for (int i = 0; i < 30; ++i) {
        // The different remainders spread the rows unevenly: subtasks over seven parents, items
        // over eleven, comments over four. Tasks with several kinds of rows and tasks with none
        // both occur, which would show up rows counted twice.
        Saved(QStringLiteral("Pod %1").arg(i), i % 5, parents[i % 7]);
        TTaskChecklistItem item;
        item.TaskId = parents[i % 11];
        item.Text = QStringLiteral("Punkt %1").arg(i);
        item.Done = i % 2 == 0;
        Repo.SaveChecklistItem(item);
        if (i % 3 == 0)
            Repo.AddComment(parents[i % 4], QStringLiteral("Uwaga"), QStringLiteral("anna"));
    }
    TTaskFilter f;
    f.CompanyId = Company;
    f.IncludeSubtasks = true;
    const TTasks board = Repo.GetTasks(f);
    // 30 parents and 30 subtasks, enough to pass the limit of fifty.
    ASSERT_EQ(board.size(), 60u);
    int subtasks = 0, checklist = 0, comments = 0;
    for (const TTask& t : board) {
        const TTask alone = Reload(t.Id);
        EXPECT_EQ(std::tuple(alone.SubtaskCount, alone.SubtaskDoneCount, alone.ChecklistCount, alone.ChecklistDoneCount,
                             alone.CommentCount),
                  std::tuple(t.SubtaskCount, t.SubtaskDoneCount, t.ChecklistCount, t.ChecklistDoneCount, t.CommentCount))
            << t.Title.toStdString();
        subtasks += t.SubtaskCount + t.SubtaskDoneCount;
        // The factor of 100 keeps two totals in one number; the done items add up to 15 and cannot
        // spill over into the hundreds.
        checklist += t.ChecklistCount * 100 + t.ChecklistDoneCount;
        comments += t.CommentCount;
    }
    // The totals are checked against known figures as well, because the comparison above would
    // also pass if both ways made the same mistake. Comments fall on i = 0, 3, ... 27, which makes
    // 10.
    EXPECT_EQ(subtasks, 24 + 6);  // six cancelled subtasks in neither, six done in both
    EXPECT_EQ(checklist, 30 * 100 + 15);
    EXPECT_EQ(comments, 10);
}
