// The task operations of the projects' repository: the board's tasks, their checklists, history and counters.
#include "projects/uProjectRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <cmath>

namespace {

// The z prefix ties this list to QueryTasks, where zadanie is also joined as n for the parent
// task, so unprefixed names would be ambiguous. A new stored column has to be added here and in
// ReadTaskRow; if a full save may change it, TaskEditColumns and BindTaskEdit need it too.
const QString TaskStoredColumns = QStringLiteral(
    "z.id, z.id_projekt, z.id_projekt_kolumna, z.id_zadanie_nadrzedne, z.numer, z.kolejnosc, z.tytul, z.opis, "
    "z.priorytet, z.termin, z.id_uzytkownik_wykonawca, z.id_uzytkownik_zglaszajacy, z.wstrzymane, "
    "z.powod_wstrzymania, z.data_zakonczenia, z.utworzyl, z.data_utworzenia, z.zmienil, z.data_modyfikacji, "
    "z.wersja, z.godziny_planowane, z.godziny_rzeczywiste, z.do_rozliczenia, z.stawka_klient, z.stawka_wewnetrzna, "
    "z.opis_dla_klienta");

// What a full save of a stored task writes; column, position, number and completion stamp are not among them.
const QStringList TaskEditColumns = DbColumnList(QStringLiteral(
    "id_zadanie_nadrzedne, tytul, opis, priorytet, termin, id_uzytkownik_wykonawca, id_uzytkownik_zglaszajacy, "
    "wstrzymane, powod_wstrzymania, godziny_planowane, godziny_rzeczywiste, do_rozliczenia, stawka_klient, "
    "stawka_wewnetrzna, opis_dla_klienta, zmienil, data_modyfikacji"));

const QString TaskGoneMessage = QStringLiteral("Nie znaleziono zadania - mogło zostać usunięte.");
const QString ForeignColumnMessage = QStringLiteral("Kolumna tablicy nie należy do projektu zadania.");
// Raised by SaveTask when the caller's copy is stale: once from the version read before the
// transaction, and again from the versioned UPDATE if another user saved in between. %s takes the
// number of the stored task, not the caller's text.
const QString SaveConflictMessage =
    QStringLiteral("Zadanie %s zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie.");
// Raised by MoveTask and MoveToColumn. The text tells the user that the board has been refreshed,
// but nothing here reloads it: whoever catches EProjectConflictError has to do that before showing
// the message.
const QString BoardConflictMessage =
    QStringLiteral("Zadanie %s zmienił w międzyczasie inny użytkownik - tablica została odświeżona.");

// Counted after NormalizeText, so whitespace it removes does not use up the limit.
constexpr int ChecklistTextLimit = 200;
// Equal to the length at which WriteTaskEvent cuts its text. Raise both together, otherwise a
// comment accepted by AddComment would be stored shortened.
constexpr int CommentTextLimit = 1000;

// Fills one parameter for each name in TaskEditColumns. The same binding serves the INSERT of a
// new task and the UPDATE of a stored one, so a name added to the list but not bound here affects
// both paths. SaveTask must set ModifiedBy and ModifiedAt first, because they are written from the
// task and not from the clock.
void BindTaskEdit(TDbQuery& q, const TTask& t)
{
    // The last argument marks a value that may be stored as NULL. A missing parent, held as 0, has
    // to reach the table as NULL: GetTasks finds top-level tasks with IS NULL, and a stored 0
    // would drop them from the board. The assignee depends on this in the same way, through the
    // "unassigned" filter.
    SetParamInt(q, QStringLiteral("id_zadanie_nadrzedne"), t.ParentId, true);
    SetParamText(q, QStringLiteral("tytul"), t.Title);
    SetParamText(q, QStringLiteral("opis"), t.Description, true);
    SetParamInt(q, QStringLiteral("priorytet"), TaskPriorityCode(t.Priority));
    SetParamDate(q, QStringLiteral("termin"), t.DueDate);
    SetParamInt(q, QStringLiteral("id_uzytkownik_wykonawca"), t.AssigneeId, true);
    SetParamInt(q, QStringLiteral("id_uzytkownik_zglaszajacy"), t.ReporterId, true);
    SetParamBool(q, QStringLiteral("wstrzymane"), t.OnHold);
    SetParamText(q, QStringLiteral("powod_wstrzymania"), t.HoldReason);
    SetParamCurrency(q, QStringLiteral("godziny_planowane"), t.PlannedHours);
    SetParamCurrency(q, QStringLiteral("godziny_rzeczywiste"), t.ActualHours);
    SetParamBool(q, QStringLiteral("do_rozliczenia"), t.Billable);
    SetParamCurrency(q, QStringLiteral("stawka_klient"), t.ClientRate);
    SetParamCurrency(q, QStringLiteral("stawka_wewnetrzna"), t.InternalRate);
    SetParamText(q, QStringLiteral("opis_dla_klienta"), t.ClientDescription);
    SetParamText(q, QStringLiteral("zmienil"), t.ModifiedBy);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), t.ModifiedAt);
}

// Turns a row of the QueryTasks SELECT into a task; the aliases read here, such as kolumna_rodzaj
// and nadrzedne_numer, exist in no other query. Columns from the LEFT JOINs can be NULL, and the
// code counts on these reading as 0 or empty: ParentId, AssigneeId and BillingId are tested
// against 0 elsewhere. BillingNumber and the counters are not set here but by QueryTasks.
TTask ReadTaskRow(const TDbRow& r)
{
    TTask t;
    t.Id = r.Int("id");
    t.ProjectId = r.Int("id_projekt");
    t.ColumnId = r.Int("id_projekt_kolumna");
    t.ParentId = r.Int("id_zadanie_nadrzedne");
    t.Number = r.Int("numer");
    t.Position = r.Int("kolejnosc");
    t.Title = r.Text("tytul");
    t.Description = r.Text("opis");
    t.Priority = TaskPriorityFromCode(r.Int("priorytet"));
    // A due date is a whole day. Dropping the time part keeps a value stored with a time from
    // looking changed when SaveTask compares due dates to decide on a history entry.
    t.DueDate = std::trunc(r.DateTime("termin"));
    t.AssigneeId = r.Int("id_uzytkownik_wykonawca");
    t.ReporterId = r.Int("id_uzytkownik_zglaszajacy");
    t.OnHold = r.Int("wstrzymane") != 0;
    t.HoldReason = r.Text("powod_wstrzymania");
    t.CompletedAt = r.DateTime("data_zakonczenia");
    t.CreatedBy = r.Text("utworzyl");
    t.CreatedAt = r.DateTime("data_utworzenia");
    t.ModifiedBy = r.Text("zmienil");
    t.ModifiedAt = r.DateTime("data_modyfikacji");
    t.Version = r.Int("wersja");
    t.PlannedHours = r.Money("godziny_planowane");
    t.ActualHours = r.Money("godziny_rzeczywiste");
    t.Billable = r.Int("do_rozliczenia") != 0;
    t.ClientRate = r.Money("stawka_klient");
    t.InternalRate = r.Money("stawka_wewnetrzna");
    t.ClientDescription = r.Text("opis_dla_klienta");
    t.ProjectCode = r.Text("projekt_kod");
    t.ProjectName = r.Text("projekt_nazwa");
    t.ColumnName = r.Text("kolumna_nazwa");
    t.ColumnKind = ColumnKindFromCode(r.Int("kolumna_rodzaj"));
    // The name is built by TUser from login and full name, so that the rule for displaying a user
    // stays in one place. Without an assignee the join gives no user and AssigneeName stays empty.
    if (t.AssigneeId != 0) {
        TUser assignee;
        assignee.Login = r.Text("wykonawca_login");
        assignee.FullName = r.Text("wykonawca_nazwa");
        t.AssigneeName = assignee.DisplayName();
    }
    t.ParentNumber = r.Int("nadrzedne_numer");
    t.ParentTitle = r.Text("nadrzedne_tytul");
    t.BillingId = r.Int("rozliczenie_id");
    return t;
}

// Names the fields frozen once a task is on a billing; SaveTask refuses the save when this returns
// true for a billed task. Changing ActualHours from 3 to 3.5 is then refused, while a new title,
// assignee or due date passes. A further field that feeds the billing belongs in this comparison.
bool TaskBillingFieldsDiffer(const TTask& A, const TTask& B)
{
    return A.PlannedHours != B.PlannedHours || A.ActualHours != B.ActualHours || A.Billable != B.Billable
           || A.ClientRate != B.ClientRate || A.InternalRate != B.InternalRate
           || A.ClientDescription != B.ClientDescription;
}

} // namespace

// The one query behind FindTask, GetTasks, GetSubtasks and GetUnbilledTasks, which differ only in
// the condition they pass. The condition may use the aliases z, p, k, u, n, rp and r and the
// parameters bound below; values go through parameters, not into the text. The join to
// projekt_rozliczenie_pozycja expects at most one billing line per task, as a second line would
// return the task twice.
TTasks TProjectRepository::QueryTasks(const QString& ACondition, const TTaskFilter& AFilter, int AId)
{
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT %1, p.id_firma, p.kod AS projekt_kod, p.nazwa AS projekt_nazwa, "
                              "k.nazwa AS kolumna_nazwa, k.rodzaj AS kolumna_rodzaj, u.login AS wykonawca_login, "
                              "u.imie_nazwisko AS wykonawca_nazwa, n.numer AS nadrzedne_numer, "
                              "n.tytul AS nadrzedne_tytul, r.id AS rozliczenie_id, r.rok AS rozliczenie_rok, "
                              "r.numer_kolejny AS rozliczenie_numer FROM zadanie z "
                              "INNER JOIN projekt p ON p.id = z.id_projekt "
                              "INNER JOIN projekt_kolumna k ON k.id = z.id_projekt_kolumna "
                              "LEFT JOIN uzytkownik u ON u.id = z.id_uzytkownik_wykonawca "
                              "LEFT JOIN zadanie n ON n.id = z.id_zadanie_nadrzedne "
                              "LEFT JOIN projekt_rozliczenie_pozycja rp ON rp.id_zadanie = z.id "
                              "LEFT JOIN projekt_rozliczenie r ON r.id = rp.id_rozliczenie "
                              "WHERE %2 ORDER BY p.kod, k.kolejnosc, z.kolejnosc, z.numer")
                   .arg(TaskStoredColumns, ACondition));
    // All five values are set whatever the condition says, though a given condition names just
    // some of them: GetSubtasks uses :id alone. The setters therefore have to accept a name that
    // does not occur in the SQL. For the same reason an empty filter with company 0 does not
    // restrict FindTask.
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), AFilter.CompanyId);
    SetParamInt(q, QStringLiteral("id_projekt"), AFilter.ProjectId);
    SetParamInt(q, QStringLiteral("id_uzytkownik_wykonawca"), AFilter.AssigneeId);
    SetParamDate(q, QStringLiteral("data_od"), AFilter.ClosedSince);
    TTasks tasks;
    int company = 0;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TTask t = ReadTaskRow(row);
        t.BillingNumber = FormatBillingNumber(row.Int("rozliczenie_numer"), row.Int("rozliczenie_rok"));
        // The last row's company stands for the whole result. That holds because the list queries
        // filter by one company, and a look-up by id yields either one task or the subtasks of one
        // parent, which SaveTask keeps in the parent's project. A new condition that spans
        // companies would leave counters at zero for some tasks.
        company = row.Int("id_firma");
        tasks.push_back(std::move(t));
    }
    if (!tasks.empty())
        FillTaskCounters(company, tasks);
    return tasks;
}

// Adds subtask, checklist and comment counts to tasks already read, with three grouped queries
// instead of three per task. Rows are matched to tasks through indexOf, and a task with no row
// keeps the counts it came with. ATasks must not be resized or reordered while this runs, since
// the hash holds positions in it.
void TProjectRepository::FillTaskCounters(int ACompanyId, TTasks& ATasks)
{
    QHash<int, int> indexOf;
    indexOf.reserve(qsizetype(ATasks.size()));
    for (int i = 0; i < int(ATasks.size()); ++i)
        indexOf.insert(ATasks[i].Id, i);
    // A few tasks (one found, one's subtasks) narrow the grouped queries to their own rows: the same counts
    // without reading the whole company's checklists and history for each look-up.
    QString only[3];
    // With 50 tasks or fewer each query gets an IN list, for instance " AND zp.id_zadanie IN
    // (4,9)"; the leading space is needed as the text is put straight after the condition. With 51
    // or more the three strings stay empty and the queries cover the whole company. Ids are
    // integers from the database, so they can be joined into the SQL as text.
    if (ATasks.size() <= 50) {
        QStringList ids;
        for (const TTask& t : ATasks)
            ids << QString::number(t.Id);
        const QString list = ids.join(u',');
        only[0] = QStringLiteral(" AND z.id_zadanie_nadrzedne IN (%1)").arg(list);
        only[1] = QStringLiteral(" AND zp.id_zadanie IN (%1)").arg(list);
        only[2] = QStringLiteral(" AND zz.id_zadanie IN (%1)").arg(list);
    }
    const auto each = [&](const QString& ASql, const std::function<void(TTask&, const TDbRow&)>& AAdd) {
        TDbQuery q(*FConnection, ASql);
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            // In the company-wide form the queries also return tasks that are not in the list,
            // such as those hidden by a filter; their rows are skipped.
            const auto it = indexOf.constFind(row.Int("id_zadanie"));
            if (it != indexOf.constEnd())
                AAdd(ATasks[*it], row);
        }
    };
    // Rows are grouped by parent and column kind, so one parent can get several rows and the
    // counts are summed rather than assigned. Cancelled subtasks count towards neither total: with
    // 3 done, 2 in progress and 1 cancelled, the task shows 3 of 5, and it can reach full
    // completion although one subtask was dropped.
    each(QStringLiteral("SELECT z.id_zadanie_nadrzedne AS id_zadanie, k.rodzaj, COUNT(*) AS liczba FROM zadanie z "
                        "INNER JOIN projekt_kolumna k ON k.id = z.id_projekt_kolumna "
                        "INNER JOIN projekt p ON p.id = z.id_projekt "
                        "WHERE p.id_firma = :id_firma AND z.id_zadanie_nadrzedne IS NOT NULL%1 "
                        "GROUP BY z.id_zadanie_nadrzedne, k.rodzaj")
             .arg(only[0]),
         [](TTask& t, const TDbRow& r) {
             const TBoardColumnKind kind = ColumnKindFromCode(r.Int("rodzaj"));
             if (kind != TBoardColumnKind::bckCancelled)
                 t.SubtaskCount += r.Int("liczba");
             if (kind == TBoardColumnKind::bckDone)
                 t.SubtaskDoneCount += r.Int("liczba");
         });
    // One row per task here, so the counts are assigned. SUM over wykonany gives the number of
    // ticked items because the flag is stored as 0 or 1.
    each(QStringLiteral("SELECT zp.id_zadanie, COUNT(*) AS liczba, SUM(zp.wykonany) AS wykonane FROM zadanie_punkt zp "
                        "INNER JOIN zadanie z ON z.id = zp.id_zadanie INNER JOIN projekt p ON p.id = z.id_projekt "
                        "WHERE p.id_firma = :id_firma%1 GROUP BY zp.id_zadanie")
             .arg(only[1]),
         [](TTask& t, const TDbRow& r) {
             t.ChecklistCount = r.Int("liczba");
             t.ChecklistDoneCount = r.Int("wykonane");
         });
    each(QStringLiteral("SELECT zz.id_zadanie, COUNT(*) AS liczba FROM zadanie_zdarzenie zz "
                        "INNER JOIN zadanie z ON z.id = zz.id_zadanie INNER JOIN projekt p ON p.id = z.id_projekt "
                        "WHERE p.id_firma = :id_firma AND zz.rodzaj = %1%2 GROUP BY zz.id_zadanie")
             .arg(TaskEventKindCode(TTaskEventKind::tekComment))
             .arg(only[2]),
         [](TTask& t, const TDbRow& r) { t.CommentCount = r.Int("liczba"); });
}

// Builds the condition from the parts of the filter that are set, then applies the text search to
// the rows read. The company condition is always present, so CompanyId must be filled in by the
// caller; a zero ProjectId, AssigneeId or ClosedSince means no restriction.
TTasks TProjectRepository::GetTasks(const TTaskFilter& AFilter)
{
    QString condition = QStringLiteral("p.id_firma = :id_firma");
    if (AFilter.ProjectId != 0)
        condition += QStringLiteral(" AND z.id_projekt = :id_projekt");
    // -1 asks for tasks without an assignee, which needs IS NULL as no comparison with a value
    // matches NULL; 0 means any assignee.
    if (AFilter.AssigneeId == -1)
        condition += QStringLiteral(" AND z.id_uzytkownik_wykonawca IS NULL");
    else if (AFilter.AssigneeId != 0)
        condition += QStringLiteral(" AND z.id_uzytkownik_wykonawca = :id_uzytkownik_wykonawca");
    if (!AFilter.IncludeSubtasks)
        condition += QStringLiteral(" AND z.id_zadanie_nadrzedne IS NULL");
    // Keeps unfinished tasks whatever their age and drops those finished before the given date. It
    // depends on MoveToColumn clearing data_zakonczenia when a task is reopened, else a reopened
    // task could vanish from the board.
    if (AFilter.ClosedSince != 0)
        condition += QStringLiteral(" AND (z.data_zakonczenia IS NULL OR z.data_zakonczenia >= :data_od)");
    if (!AFilter.IncludeClosedProjects)
        condition += QStringLiteral(" AND p.stan IN (1, 2)");
    TTasks tasks = QueryTasks(condition, AFilter, 0);
    // The search runs in memory, with the phrase and the task text both passed through
    // UnaccentUpper so that they compare in the same form. The phrase is matched as a whole, not
    // word by word. As the fields are joined with a space, it may span two of them: a title ending
    // in "raport" and a description starting with "za maj" match "raport za maj".
    const QString key = UnaccentUpper(AFilter.Search.trimmed());
    if (key.isEmpty())
        return tasks;
    TTasks found;
    for (TTask& t : tasks) {
        const QString text = UnaccentUpper(QStringList{t.NumberText(), t.Title, t.Description, t.AssigneeName}.join(u' '));
        if (text.contains(key))
            found.push_back(std::move(t));
    }
    return found;
}

// ATask is cleared first, so after a false result it holds an empty task and not the data of an
// earlier one. Passing the id of the same object is fine, since AId is a copy taken before the
// clearing.
bool TProjectRepository::FindTask(int AId, TTask& ATask)
{
    ATask = TTask();
    const TTasks found = QueryTasks(QStringLiteral("z.id = :id"), TTaskFilter(), AId);
    if (found.empty())
        return false;
    ATask = found.front();
    return true;
}

// Returns subtasks in whatever state, closed ones included: CloseSubtasks skips these itself, and
// DeleteTask needs them all. As subtasks have no subtasks of their own, this is the whole tree
// below a task.
TTasks TProjectRepository::GetSubtasks(int AParentId)
{
    return QueryTasks(QStringLiteral("z.id_zadanie_nadrzedne = :id"), TTaskFilter(), AParentId);
}

// Counts directly in SQL by the kind of the column each subtask stands in, using the same pair of
// kinds as OverdueTaskCount, without loading tasks and their counters. Keep the two in step if a
// column kind is added.
int TProjectRepository::OpenSubtaskCount(int ATaskId)
{
    return ScalarInt(QStringLiteral("SELECT COUNT(*) FROM zadanie z INNER JOIN projekt_kolumna k ON k.id = "
                                    "z.id_projekt_kolumna WHERE z.id_zadanie_nadrzedne = :id AND k.rodzaj IN (1, 2)"),
                     {QStringLiteral("id")}, {ATaskId});
}

// Tasks that can go on a billing: in a column of the done kind, marked billable and without a
// billing line yet. Cancelled tasks are left out although they are closed too. With AProjectId 0
// the result covers the whole company.
TTasks TProjectRepository::GetUnbilledTasks(int ACompanyId, int AProjectId)
{
    TTaskFilter filter;
    filter.CompanyId = ACompanyId;
    filter.ProjectId = AProjectId;
    QString condition = QStringLiteral("p.id_firma = :id_firma");
    if (AProjectId != 0)
        condition += QStringLiteral(" AND z.id_projekt = :id_projekt");
    condition += QStringLiteral(" AND k.rodzaj = %1 AND z.do_rozliczenia = 1 AND rp.id IS NULL")
                     .arg(ColumnKindCode(TBoardColumnKind::bckDone));
    return QueryTasks(condition, filter, 0);
}

// Gives the column's order as it stands, with one task left out. Callers then put that task back
// where they want it, so it cannot appear twice even when it is already in the column. The task
// number settles the order where positions are equal.
TTaskIds TProjectRepository::ColumnTaskIds(int AColumnId, int AExceptTaskId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM zadanie WHERE id_projekt_kolumna = :id_projekt_kolumna "
                                            "ORDER BY kolejnosc, numer"));
    SetParamInt(q, QStringLiteral("id_projekt_kolumna"), AColumnId);
    TTaskIds ids;
    for (q.Open(); !q.Eof(); q.Next())
        if (const int id = q.Fields(0).AsInteger(); id != AExceptTaskId)
            AddTaskId(ids, id);
    return ids;
}

// Writes positions 1, 2, 3... in the order given: ids 7, 3, 9 get 1, 2, 3. The version of the
// tasks is not raised, so moving one card does not turn other users' open edits of its neighbours
// into conflicts. The caller should hold a transaction, as a partial run would leave duplicate
// positions.
void TProjectRepository::RenumberColumn(const TTaskIds& AIds)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE zadanie SET kolejnosc = :kolejnosc WHERE id = :id"));
    for (int i = 0; i < TaskIdCount(AIds); ++i) {
        SetParamInt(q, QStringLiteral("kolejnosc"), i + 1);
        SetParamInt(q, QStringLiteral("id"), AIds[i]);
        q.ExecSQL();
    }
}

// Sets positions only; the task must be put into the column by MoveToColumn. The column it left is
// not renumbered: the gap there does not disturb the order.
void TProjectRepository::AppendToColumn(int AColumnId, int ATaskId)
{
    TTaskIds ids = ColumnTaskIds(AColumnId, ATaskId);
    AddTaskId(ids, ATaskId);
    RenumberColumn(ids);
}

// Writes the new column, completion stamp and modification data, and a history entry when the
// column changes. ATask has to be the stored state, since its version guards the update and its
// column name goes into the history. The object is not changed, so a caller that updates the same
// task again must count the raised version itself. Position is left to the caller.
void TProjectRepository::MoveToColumn(const TTask& ATask, const TProjectColumn& AColumn, const QString& AUser)
{
    // Three cases: an open target clears the stamp; a closed target stamps an open task with the
    // present time; a move between two closed columns, say from done to cancelled, keeps the date
    // on which the task was first closed.
    TDateTime completed = ATask.CompletedAt;
    if (!IsClosedColumnKind(AColumn.Kind))
        completed = 0;
    else if (!ATask.IsClosed())
        completed = Now();
    TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("zadanie"),
                                                  DbColumnList(QStringLiteral("id_projekt_kolumna, data_zakonczenia, "
                                                                              "zmienil, data_modyfikacji"))));
    SetParamInt(q, QStringLiteral("id_projekt_kolumna"), AColumn.Id);
    SetParamDate(q, QStringLiteral("data_zakonczenia"), completed);
    SetParamText(q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    DbExecVersionedUpdate(q, QStringLiteral("zadanie"), ATask.Id, ATask.Version, [&](const QString&) {
        throw EProjectConflictError(Format(BoardConflictMessage, ATask.NumberText()));
    });
    if (AColumn.Id != ATask.ColumnId)
        WriteTaskEvent(ATask.Id, TTaskEventKind::tekMoved, AUser, {}, ATask.ColumnName, AColumn.Name);
}

// Moves the open subtasks into the parent's new column, each placed at its end. Subtasks already
// closed stay where they are: of an open, a done and a cancelled one just the first moves, and the
// others keep their column and completion date. It runs inside the caller's transaction, so a
// conflict on one subtask also stops the move of the parent.
void TProjectRepository::CloseSubtasks(int AParentId, const TProjectColumn& AColumn, const QString& AUser)
{
    for (const TTask& sub : GetSubtasks(AParentId)) {
        if (sub.IsClosed())
            continue;
        MoveToColumn(sub, AColumn, AUser);
        AppendToColumn(AColumn.Id, sub.Id);
    }
}

// A billed task may move between columns of the done kind but not to an open or cancelled one,
// because the billing charges the client for finished work. Expects the task as read by
// QueryTasks, which supplies BillingId and BillingNumber.
void TProjectRepository::CheckBilledTaskColumn(const TTask& ATask, const TProjectColumn& AColumn)
{
    if (ATask.BillingId != 0 && AColumn.Kind != TBoardColumnKind::bckDone)
        throw EProjectError(Format(QStringLiteral("Zadanie %s jest rozliczone z klientem (rozliczenie %s) - zostaje wśród "
                                                  "zakończonych (nie można go otworzyć ponownie ani anulować). "
                                                  "Najpierw usuń rozliczenie."),
                                   ATask.NumberText(), ATask.BillingNumber));
}

// Adds one history row and checks neither rights nor the task; callers have done that. Called
// within their transactions, the entry is kept or dropped together with the change it describes.
// Texts are cut to fit, so a column name over 100 characters is shortened in the history instead
// of failing the whole save.
void TProjectRepository::WriteTaskEvent(int ATaskId, TTaskEventKind AKind, const QString& AUser, const QString& AText,
                                        const QString& AOldValue, const QString& ANewValue)
{
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO zadanie_zdarzenie (id_zadanie, uzytkownik, czas, rodzaj, tresc, "
                                            "wartosc_przed, wartosc_po) VALUES (:id_zadanie, :uzytkownik, :czas, "
                                            ":rodzaj, :tresc, :wartosc_przed, :wartosc_po)"));
    SetParamInt(q, QStringLiteral("id_zadanie"), ATaskId);
    SetParamText(q, QStringLiteral("uzytkownik"), AUser.left(100));
    SetParamDateTime(q, QStringLiteral("czas"), Now());
    SetParamInt(q, QStringLiteral("rodzaj"), TaskEventKindCode(AKind));
    SetParamText(q, QStringLiteral("tresc"), AText.left(1000));
    SetParamText(q, QStringLiteral("wartosc_przed"), AOldValue.left(100));
    SetParamText(q, QStringLiteral("wartosc_po"), ANewValue.left(100));
    q.ExecSQL();
}

// Loads the task for an operation on its checklist or comments, and throws when it is gone. The
// company returned by ProjectCompanyId is not used; the call stands before the write so that an
// exception from it stops the operation.
void TProjectRepository::RequireTaskProject(int ATaskId, TTask& ATask)
{
    if (!FindTask(ATaskId, ATask))
        throw EProjectError(TaskGoneMessage);
    ProjectCompanyId(ATask.ProjectId);
}

// Adds a task when Id is 0, else saves the whole edit form. Work is done on a normalized copy, and
// ATask changes only by the final reload, so after an exception the form keeps what the user
// typed. The checks run before the transaction; the versioned UPDATE inside it then catches a
// change made since. ACloseSubtasks matters only when the save also moves the task to a closed
// column.
void TProjectRepository::SaveTask(TTask& ATask, const QString& AUser, bool ACloseSubtasks)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode,
                                       ATask.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TTask t = NormalizeTask(ATask);
    const TTaskValidationResult check = ValidateTask(t);
    if (!check.IsValid())
        throw EProjectError(check.Message);
    TProject project;
    if (!FindProject(t.ProjectId, project))
        throw EProjectError(QStringLiteral("Nie znaleziono projektu zadania - mógł zostać usunięty."));
    TProjectColumn column;
    // The foreign key alone would accept a column of another project's board, so the project is
    // compared as well.
    if (!FindColumn(t.ColumnId, column) || column.ProjectId != t.ProjectId)
        throw EProjectError(ForeignColumnMessage);
    if (t.ParentId != 0) {
        TTask parent;
        if (!FindTask(t.ParentId, parent))
            throw EProjectError(QStringLiteral("Nie znaleziono zadania nadrzędnego - mogło zostać usunięte."));
        if (parent.ProjectId != t.ProjectId)
            throw EProjectError(QStringLiteral("Podzadanie musi należeć do projektu zadania nadrzędnego."));
        // One level of subtasks is kept from both sides: the chosen parent may not be a subtask,
        // and a task that has subtasks may not become one. GetSubtasks, CloseSubtasks and
        // DeleteTask go down a single level and would miss deeper tasks.
        if (parent.ParentId != 0)
            throw EProjectError(QStringLiteral("Podzadanie nie może mieć własnych podzadań (jeden poziom podzadań)."));
        if (t.Id != 0
            && ScalarInt(QStringLiteral("SELECT COUNT(*) FROM zadanie WHERE id_zadanie_nadrzedne = :id"),
                         {QStringLiteral("id")}, {t.Id})
                   > 0)
            throw EProjectError(QStringLiteral("Zadanie ma podzadania - nie może samo zostać podzadaniem."));
    }
    for (const int user : {t.AssigneeId, t.ReporterId})
        if (user != 0
            && ScalarInt(QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE id = :id"), {QStringLiteral("id")}, {user})
                   == 0)
            throw EProjectError(QStringLiteral("Nie znaleziono użytkownika wybranego w zadaniu - mógł zostać usunięty."));
    TTask stored;
    if (t.Id != 0) {
        if (!FindTask(t.Id, stored))
            throw EProjectError(TaskGoneMessage);
        if (stored.ProjectId != t.ProjectId)
            throw EProjectError(QStringLiteral("Zadania nie można przenieść do innego projektu."));
        // Checked before the billing rules, so a user with an old copy is told to refresh rather
        // than being shown an error about fields somebody else changed.
        if (stored.Version != t.Version)
            throw EProjectConflictError(Format(SaveConflictMessage, stored.NumberText()));
        if (stored.BillingId != 0) {
            if (stored.ColumnId != t.ColumnId)
                CheckBilledTaskColumn(stored, column);
            if (TaskBillingFieldsDiffer(t, stored))
                throw EProjectError(Format(QStringLiteral("Zadanie %s jest rozliczone z klientem (rozliczenie %s) - "
                                                          "roboczogodzin, stawek i opisu dla klienta nie można już "
                                                          "zmienić. Najpierw usuń rozliczenie."),
                                           stored.NumberText(), stored.BillingNumber));
        }
    }
    const TDateTime stamp = Now();
    t.ModifiedBy = AUser;
    t.ModifiedAt = stamp;
    InTransaction([&] {
        if (t.Id == 0) {
            // The counter is raised before it is read: the UPDATE locks the project row, so a
            // second save waits and gets the next number. With 8 in the table, it becomes 9 and
            // this task takes 9 - 1 = 8. The number of a deleted task is not given out again, and
            // a rolled-back insert returns its number.
            TDbQuery counter(*FConnection, QStringLiteral("UPDATE projekt SET nastepny_numer_zadania = "
                                                          "nastepny_numer_zadania + 1 WHERE id = :id"));
            SetParamInt(counter, QStringLiteral("id"), t.ProjectId);
            counter.ExecSQL();
            t.Number = ScalarInt(QStringLiteral("SELECT nastepny_numer_zadania - 1 FROM projekt WHERE id = :id"),
                                 {QStringLiteral("id")}, {t.ProjectId});
            // Puts the new task at the end of the column. In an empty column MAX gives NULL, which
            // has to come back as 0 for the first task to get position 1.
            t.Position = ScalarInt(QStringLiteral("SELECT MAX(kolejnosc) FROM zadanie WHERE id_projekt_kolumna = "
                                                  ":id_projekt_kolumna"),
                                   {QStringLiteral("id_projekt_kolumna")}, {t.ColumnId})
                         + 1;
            // A task can be created straight in a closed column; it then gets the same moment as
            // creation, modification and completion time.
            t.CompletedAt = IsClosedColumnKind(column.Kind) ? stamp : 0;
            QStringList columns = TaskEditColumns;
            columns << QStringLiteral("id_projekt") << QStringLiteral("id_projekt_kolumna") << QStringLiteral("numer")
                    << QStringLiteral("kolejnosc") << QStringLiteral("data_zakonczenia") << QStringLiteral("utworzyl")
                    << QStringLiteral("data_utworzenia") << QStringLiteral("wersja");
            t.Id = DbInsertReturningId(*FConnection, QStringLiteral("zadanie"), columns, [&](TDbQuery& q) {
                BindTaskEdit(q, t);
                SetParamInt(q, QStringLiteral("id_projekt"), t.ProjectId);
                SetParamInt(q, QStringLiteral("id_projekt_kolumna"), t.ColumnId);
                SetParamInt(q, QStringLiteral("numer"), t.Number);
                SetParamInt(q, QStringLiteral("kolejnosc"), t.Position);
                SetParamDate(q, QStringLiteral("data_zakonczenia"), t.CompletedAt);
                SetParamText(q, QStringLiteral("utworzyl"), AUser);
                SetParamDateTime(q, QStringLiteral("data_utworzenia"), stamp);
                SetParamInt(q, QStringLiteral("wersja"), 0);
            });
            WriteTaskEvent(t.Id, TTaskEventKind::tekCreated, AUser,
                           Format(QStringLiteral("w kolumnie „%s”"), column.Name), {}, {});
            if (t.AssigneeId != 0)
                WriteTaskEvent(t.Id, TTaskEventKind::tekAssigned, AUser, {}, {}, UserDisplayName(t.AssigneeId));
            if (t.OnHold)
                WriteTaskEvent(t.Id, TTaskEventKind::tekOnHold, AUser, t.HoldReason, {}, {});
            // Leaves the lambda, not SaveTask: the update branch below is skipped, while the
            // transaction ends normally and the reload at the end still runs.
            return;
        }
        // The column is written by a separate versioned update, since TaskEditColumns leaves it
        // out. It is passed the stored task, whose old column name and completion date are needed
        // there.
        if (stored.ColumnId != t.ColumnId) {
            MoveToColumn(stored, column, AUser);
            AppendToColumn(column.Id, t.Id);
            // The move has raised the version in the table, so the second update must expect the
            // raised one. With version 4 stored, the move makes it 5 and the field update makes it
            // 6; without this line the save would report a conflict with itself.
            t.Version = stored.Version + 1;
            if (IsClosedColumnKind(column.Kind) && ACloseSubtasks)
                CloseSubtasks(t.Id, column, AUser);
        }
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("zadanie"), TaskEditColumns));
        BindTaskEdit(q, t);
        DbExecVersionedUpdate(q, QStringLiteral("zadanie"), t.Id, t.Version, [&](const QString&) {
            throw EProjectConflictError(Format(SaveConflictMessage, stored.NumberText()));
        });
        if (stored.AssigneeId != t.AssigneeId)
            WriteTaskEvent(t.Id, TTaskEventKind::tekAssigned, AUser, {}, UserDisplayName(stored.AssigneeId),
                           UserDisplayName(t.AssigneeId));
        if (stored.DueDate != t.DueDate)
            WriteTaskEvent(t.Id, TTaskEventKind::tekDueDate, AUser, {}, DateKeyText(stored.DueDate),
                           DateKeyText(t.DueDate));
        // Only the change of state is recorded. A new reason given while the task stays on hold is
        // saved with the task but adds no history entry.
        if (!stored.OnHold && t.OnHold)
            WriteTaskEvent(t.Id, TTaskEventKind::tekOnHold, AUser, t.HoldReason, {}, {});
        else if (stored.OnHold && !t.OnHold)
            WriteTaskEvent(t.Id, TTaskEventKind::tekResumed, AUser, {}, {}, {});
    });
    // Reads the task back so that the caller gets the current version for its next save, along
    // with the number, position, joined names and counters.
    FindTask(t.Id, ATask);
}

// Drops a card into a column before ABeforeTaskId, or at the end when that is 0. The version the
// board was showing is compared first; a negative AExpectedVersion skips this comparison, though
// the update inside the transaction is still guarded by the version just read.
void TProjectRepository::MoveTask(int ATaskId, int ATargetColumnId, int ABeforeTaskId, int AExpectedVersion,
                                  const QString& AUser, bool ACloseSubtasks)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    TTask task;
    if (!FindTask(ATaskId, task))
        throw EProjectError(TaskGoneMessage);
    if (AExpectedVersion >= 0 && AExpectedVersion != task.Version)
        throw EProjectConflictError(Format(BoardConflictMessage, task.NumberText()));
    TProjectColumn column;
    if (!FindColumn(ATargetColumnId, column) || column.ProjectId != task.ProjectId)
        throw EProjectError(ForeignColumnMessage);
    CheckBilledTaskColumn(task, column);
    ProjectCompanyId(task.ProjectId);
    InTransaction([&] {
        if (column.Id == task.ColumnId) {
            // A reorder within the column changes no field of the task, yet its modification data
            // are written so that the version goes up and two users dragging the same card collide
            // here. It leaves no history entry, unlike a move to another column.
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("zadanie"),
                                                          DbColumnList(QStringLiteral("zmienil, data_modyfikacji"))));
            SetParamText(q, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
            DbExecVersionedUpdate(q, QStringLiteral("zadanie"), task.Id, task.Version, [&](const QString&) {
                throw EProjectConflictError(
                    Format(QStringLiteral("Zadanie %s zmienił w międzyczasie inny użytkownik."), task.NumberText()));
            });
        } else {
            MoveToColumn(task, column, AUser);
        }
        // The order is read after the move and without the task, then the task is inserted. In a
        // column 5, 7, 9, dropping 9 before 7 gives 5, 7, index 1, and so 5, 9, 7. If the target
        // card has meanwhile left the column, or is the moved task itself, it is not found and the
        // task goes to the end.
        TTaskIds ids = ColumnTaskIds(column.Id, task.Id);
        const int before = ABeforeTaskId != 0 ? IndexOfTaskId(ids, ABeforeTaskId) : -1;
        InsertTaskId(ids, before >= 0 ? before : TaskIdCount(ids), task.Id);
        RenumberColumn(ids);
        // Runs after the renumbering, so the subtasks land below the cards already placed, the
        // parent among them. It also applies to a reorder inside a closed column, where subtasks
        // still open are then closed.
        if (IsClosedColumnKind(column.Kind) && ACloseSubtasks)
            CloseSubtasks(task.Id, column, AUser);
    });
}

// Deletes a task with its subtasks, checklists and history; a task that no longer exists is taken
// as already deleted. The billing check covers the whole set before anything is removed, so one
// billed subtask blocks the deletion of its parent.
void TProjectRepository::DeleteTask(int AId)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upDelete);
    TTask task;
    if (!FindTask(AId, task))
        return;
    ProjectCompanyId(task.ProjectId);
    TTasks doomed = GetSubtasks(AId);
    // The task goes last so that its subtasks, which refer to it as their parent, are deleted
    // before it.
    doomed.push_back(task);
    for (const TTask& t : doomed)
        if (t.BillingId != 0)
            throw EProjectError(Format(QStringLiteral("Zadanie %s jest rozliczone z klientem (rozliczenie %s) - nie można "
                                                      "go usunąć. Najpierw usuń rozliczenie."),
                                       t.NumberText(), t.BillingNumber));
    InTransaction([&] {
        // Checklist items and history point to the tasks, so both tables are emptied for the whole
        // set before the first task row goes.
        for (const TTask& t : doomed)
            for (const char* table : {"zadanie_punkt", "zadanie_zdarzenie"}) {
                TDbQuery q(*FConnection, QStringLiteral("DELETE FROM %1 WHERE id_zadanie = :id_zadanie")
                                             .arg(QString::fromLatin1(table)));
                SetParamInt(q, QStringLiteral("id_zadanie"), t.Id);
                q.ExecSQL();
            }
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM zadanie WHERE id = :id"));
        for (const TTask& t : doomed) {
            SetParamInt(q, QStringLiteral("id"), t.Id);
            q.ExecSQL();
        }
    });
}

TTaskChecklistItems TProjectRepository::GetChecklist(int ATaskId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_zadanie, kolejnosc, tresc, wykonany, wersja FROM zadanie_punkt "
                                            "WHERE id_zadanie = :id_zadanie ORDER BY kolejnosc, id"));
    SetParamInt(q, QStringLiteral("id_zadanie"), ATaskId);
    TTaskChecklistItems items;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TTaskChecklistItem item;
        item.Id = row.Int("id");
        item.TaskId = row.Int("id_zadanie");
        item.Position = row.Int("kolejnosc");
        item.Text = row.Text("tresc");
        item.Done = row.Int("wykonany") != 0;
        item.Version = row.Int("wersja");
        AddChecklistItem(items, item);
    }
    return items;
}

// Adds an item when Id is 0, else saves its text and tick. AItem is overwritten only at the end,
// so a refused save leaves the caller's copy as it was. The item has its own version: ticking it
// does not raise that of the task, and a form open on the task stays valid.
void TProjectRepository::SaveChecklistItem(TTaskChecklistItem& AItem)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    TTaskChecklistItem item = AItem;
    item.Text = NormalizeText(AItem.Text);
    if (item.Text.isEmpty())
        throw EProjectError(QStringLiteral("Podaj treść punktu listy kontrolnej."));
    if (item.Text.size() > ChecklistTextLimit)
        throw EProjectError(
            Format(QStringLiteral("Punkt listy kontrolnej może mieć najwyżej %d znaków."), ChecklistTextLimit));
    TTask task;
    RequireTaskProject(item.TaskId, task);
    if (item.Id != 0) {
        // The extra condition ties the item to the task that was checked above; an item id
        // belonging to another task updates no row.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("zadanie_punkt"), DbColumnList(QStringLiteral("tresc, wykonany")),
                                                      QStringLiteral("id_zadanie = :id_zadanie")));
        SetParamText(q, QStringLiteral("tresc"), item.Text);
        SetParamBool(q, QStringLiteral("wykonany"), item.Done);
        SetParamInt(q, QStringLiteral("id_zadanie"), item.TaskId);
        DbExecVersionedUpdate(q, QStringLiteral("zadanie_punkt"), item.Id, item.Version, [&](const QString&) {
            // The update reports just that no row matched. Looking the item up again tells a
            // deleted item, or one of another task, from one whose version has moved on, since
            // only in the last case does refreshing and repeating the edit help.
            if (ScalarInt(QStringLiteral("SELECT COUNT(*) FROM zadanie_punkt WHERE id = :id AND id_zadanie = :id_zadanie"),
                          {QStringLiteral("id"), QStringLiteral("id_zadanie")}, {item.Id, item.TaskId})
                == 0)
                throw EProjectError(QStringLiteral("Nie znaleziono punktu listy kontrolnej - mógł zostać usunięty."));
            throw EProjectConflictError(
                QStringLiteral("Punkt listy kontrolnej zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie."));
        });
        // Follows the raise made by the update, so the caller can save the same item again without
        // reading the list. The position is read back because this update does not write it and
        // the caller's value may be old.
        ++item.Version;
        item.Position = ScalarInt(QStringLiteral("SELECT kolejnosc FROM zadanie_punkt WHERE id = :id"),
                                  {QStringLiteral("id")}, {item.Id});
    } else {
        InTransaction([&] {
            item.Position = ScalarInt(QStringLiteral("SELECT MAX(kolejnosc) FROM zadanie_punkt WHERE id_zadanie = "
                                                     ":id_zadanie"),
                                      {QStringLiteral("id_zadanie")}, {item.TaskId})
                            + 1;
            item.Id = DbInsertReturningId(*FConnection, QStringLiteral("zadanie_punkt"),
                                          DbColumnList(QStringLiteral("id_zadanie, kolejnosc, tresc, wykonany")),
                                          [&](TDbQuery& q) {
                                              SetParamInt(q, QStringLiteral("id_zadanie"), item.TaskId);
                                              SetParamInt(q, QStringLiteral("kolejnosc"), item.Position);
                                              SetParamText(q, QStringLiteral("tresc"), item.Text);
                                              SetParamBool(q, QStringLiteral("wykonany"), item.Done);
                                          });
        });
        // wersja is not among the inserted columns, so this relies on the table giving a new row
        // version 0; any other default would make the first edit of the item a conflict.
        item.Version = 0;
    }
    AItem = item;
}

// Only the item id is given, so the task and its project are reached through the item. A missing
// item is taken as already deleted. Another user who still holds the item and saves it gets the
// "not found" message from SaveChecklistItem.
void TProjectRepository::DeleteChecklistItem(int AId)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upDelete);
    const int task = ScalarInt(QStringLiteral("SELECT id_zadanie FROM zadanie_punkt WHERE id = :id"),
                               {QStringLiteral("id")}, {AId});
    if (task == 0)
        return;
    TTask owner;
    if (FindTask(task, owner))
        ProjectCompanyId(owner.ProjectId);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM zadanie_punkt WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Newest first. One save can write several entries within the same instant, and the id then
// decides: for a new task the assignment stands above the creation.
TTaskEvents TProjectRepository::GetEvents(int ATaskId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_zadanie, uzytkownik, czas, rodzaj, tresc, wartosc_przed, "
                                            "wartosc_po FROM zadanie_zdarzenie WHERE id_zadanie = :id_zadanie "
                                            "ORDER BY czas DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_zadanie"), ATaskId);
    TTaskEvents events;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TTaskEvent e;
        e.Id = row.Int("id");
        e.TaskId = row.Int("id_zadanie");
        e.UserName = row.Text("uzytkownik");
        e.Time = row.DateTime("czas");
        e.Kind = TaskEventKindFromCode(row.Int("rodzaj"));
        e.Text = row.Text("tresc");
        e.OldValue = row.Text("wartosc_przed");
        e.NewValue = row.Text("wartosc_po");
        AddTaskEvent(events, e);
    }
    return events;
}

// Comments are kept as history entries of their own kind, which is what FillTaskCounters counts.
// Just the ends are trimmed, so line breaks inside the text survive. The task row is not touched,
// so a comment does not make another user's open edit stale.
void TProjectRepository::AddComment(int ATaskId, const QString& AText, const QString& AUser)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    const QString text = AText.trimmed();
    if (text.isEmpty())
        throw EProjectError(QStringLiteral("Wpisz treść komentarza."));
    if (text.size() > CommentTextLimit)
        throw EProjectError(Format(QStringLiteral("Komentarz może mieć najwyżej %d znaków."), CommentTextLimit));
    TTask task;
    RequireTaskProject(ATaskId, task);
    WriteTaskEvent(ATaskId, TTaskEventKind::tekComment, AUser, text, {}, {});
}

int TProjectRepository::OverdueTaskCount(int ACompanyId, int AUserId, TDate AToday)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT z.termin FROM zadanie z INNER JOIN projekt_kolumna k ON k.id = "
                                            "z.id_projekt_kolumna INNER JOIN projekt p ON p.id = z.id_projekt "
                                            "WHERE p.id_firma = :id_firma AND z.id_uzytkownik_wykonawca = "
                                            ":id_uzytkownik_wykonawca AND k.rodzaj IN (1, 2) AND z.termin IS NOT NULL"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_uzytkownik_wykonawca"), AUserId);
    // Dates are compared here as whole days, so a time part on either side has no effect. A task
    // due today is not yet overdue: on 10 May a due date of 9 May counts and one of 10 May does
    // not.
    const TDate today = std::trunc(AToday);
    int count = 0;
    for (q.Open(); !q.Eof(); q.Next())
        if (std::trunc(q.Fields(0).AsDateTime()) < today)
            ++count;
    return count;
}

// One condition with OR, so a user who is both assignee and reporter of a task counts once for it.
// Finished tasks and those of every company are included, since they refer to the user as well.
int TProjectRepository::UserTaskCount(int AUserId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM zadanie WHERE id_uzytkownik_wykonawca = :id OR "
                                            "id_uzytkownik_zglaszajacy = :id"));
    SetParamInt(q, QStringLiteral("id"), AUserId);
    q.Open();
    return q.Fields(0).AsInteger();
}
