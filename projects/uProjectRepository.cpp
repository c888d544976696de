/*
 * Stores projects and the columns of their task boards, and adds up the hours, costs and amounts
 * of a project list. A project save checks the session right, validates a normalised copy, writes
 * it in a transaction under a version check and reads the row back for the caller. Column changes
 * are first tried on a board in memory, which must pass validation before the database is touched.
 * Deleting is refused while other records depend on the project or column. The methods share one
 * connection, one clock and optional cost and revenue providers, and need the schema to exist.
 */
#include "projects/uProjectRepository.h"

#include "projects/uProjectBilling.h"
#include "projects/uProjectSchema.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUserSchema.h"
#include "users/uUsers.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The stored columns of projekt, all but nastepny_numer_zadania.
const QString ProjectColumns = QStringLiteral(
    "id, id_firma, kod, nazwa, rodzaj, stan, klient_nazwa, klient_nip, data_rozpoczecia, data_zakonczenia, "
    "budzet_przychod, budzet_koszt, opis, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja, stawka_klient, "
    "stawka_wewnetrzna, stawka_vat, podstawa_rozliczenia, budzet_koszt_zewnetrzny, narzut, wewnetrzny");

// The columns a save writes besides the creation pair and the version.
const QStringList ProjectEditColumns = DbColumnList(QStringLiteral(
    "kod, nazwa, rodzaj, stan, klient_nazwa, klient_nip, data_rozpoczecia, data_zakonczenia, budzet_przychod, "
    "budzet_koszt, opis, zmienil, data_modyfikacji, stawka_klient, stawka_wewnetrzna, stawka_vat, podstawa_rozliczenia, "
    "budzet_koszt_zewnetrzny, narzut, wewnetrzny"));

// ReadColumnRow reads exactly these fields by name. GetCompanyColumns spells out the same list
// with a table alias, so a new column has to be added in both places.
const QString ColumnColumns = QStringLiteral("id, id_projekt, nazwa, kolejnosc, rodzaj, limit_zadan, wersja");

// Supplies a value for each column in ProjectEditColumns, for the insert as well as the update. A
// column added to that list needs a binding here. The company, the creation pair, the task counter
// and the initial version are bound by the insert alone.
void BindProjectRow(TDbQuery& q, const TProject& p)
{
    SetParamText(q, QStringLiteral("kod"), p.Code);
    SetParamText(q, QStringLiteral("nazwa"), p.Name);
    SetParamInt(q, QStringLiteral("rodzaj"), ProjectKindCode(p.Kind));
    SetParamInt(q, QStringLiteral("stan"), ProjectStateCode(p.State));
    SetParamText(q, QStringLiteral("klient_nazwa"), p.ClientName);
    SetParamText(q, QStringLiteral("klient_nip"), p.ClientNip);
    SetParamDate(q, QStringLiteral("data_rozpoczecia"), p.StartDate);
    SetParamDate(q, QStringLiteral("data_zakonczenia"), p.EndDate);
    SetParamCurrency(q, QStringLiteral("budzet_przychod"), p.RevenueBudget);
    SetParamCurrency(q, QStringLiteral("budzet_koszt"), p.CostBudget);
    SetParamText(q, QStringLiteral("opis"), p.Description);
    SetParamText(q, QStringLiteral("zmienil"), p.ModifiedBy);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), p.ModifiedAt);
    SetParamCurrency(q, QStringLiteral("stawka_klient"), p.ClientRate);
    SetParamCurrency(q, QStringLiteral("stawka_wewnetrzna"), p.InternalRate);
    SetParamText(q, QStringLiteral("stawka_vat"), p.VatRate);
    SetParamInt(q, QStringLiteral("podstawa_rozliczenia"), BillingBasisCode(p.BillingBasis));
    SetParamCurrency(q, QStringLiteral("budzet_koszt_zewnetrzny"), p.ExternalBudget);
    SetParamCurrency(q, QStringLiteral("narzut"), p.CostMarkup);
    SetParamInt(q, QStringLiteral("wewnetrzny"), p.Internal ? 1 : 0);
}

TProjectColumn ReadColumnRow(const TDbRow& r)
{
    TProjectColumn c;
    c.Id = r.Int("id");
    c.ProjectId = r.Int("id_projekt");
    c.Name = r.Text("nazwa");
    c.Position = r.Int("kolejnosc");
    c.Kind = ColumnKindFromCode(r.Int("rodzaj"));
    c.TaskLimit = r.Int("limit_zadan");
    c.Version = r.Int("wersja");
    return c;
}

TProjectColumns ReadColumnRows(TDbQuery& q)
{
    TProjectColumns columns;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        columns.push_back(ReadColumnRow(row));
    return columns;
}

// The version is not among the inserted columns, so the row gets the table's default. SaveColumn
// reports version 0 for a new column and relies on that default being the same.
int InsertColumnRow(TDbConnection& AConnection, const TProjectColumn& AColumn)
{
    return DbInsertReturningId(AConnection, QStringLiteral("projekt_kolumna"),
                               DbColumnList(QStringLiteral("id_projekt, nazwa, kolejnosc, rodzaj, limit_zadan")),
                               [&](TDbQuery& q) {
                                   SetParamInt(q, QStringLiteral("id_projekt"), AColumn.ProjectId);
                                   SetParamText(q, QStringLiteral("nazwa"), AColumn.Name);
                                   SetParamInt(q, QStringLiteral("kolejnosc"), AColumn.Position);
                                   SetParamInt(q, QStringLiteral("rodzaj"), ColumnKindCode(AColumn.Kind));
                                   SetParamInt(q, QStringLiteral("limit_zadan"), AColumn.TaskLimit);
                               });
}

void SortProjectsByCode(TProjects& AProjects)
{
    // The query has no ORDER BY. Sorting here ignores case and follows the locale of the program
    // rather than the collation of the database.
    std::stable_sort(AProjects.begin(), AProjects.end(), [](const TProject& A, const TProject& B) {
        return QString::localeAwareCompare(A.Code.toLower(), B.Code.toLower()) < 0;
    });
}

} // namespace

bool TProjectRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

int TProjectRepository::ConvertLegacyDueDateEvents(TDbConnection& AConnection)
{
    return ::ConvertLegacyDueDateEvents(AConnection);
}

TProjectRepository::TProjectRepository(TDbConnection* AConnection)
{
    // This has to come first, because the provider check below dereferences the pointer.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium projektów wymaga połączenia z bazą danych."));
    CheckProjectProvider(*AConnection);
    FConnection = AConnection;
    FIsSqlServer = IsSqlServer(*AConnection);
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    // The qualified name matters: a plain Now would mean the member function, which itself calls
    // FClock.
    FClock = [] { return ::Now(); };
}

// Defined here, where the header of TCompanyRepository is included, because unique_ptr needs the
// complete type to delete it.
TProjectRepository::~TProjectRepository() = default;

bool TProjectRepository::SchemaExists()
{
    // The task table stands for the whole schema; the other tables are not looked at.
    return TableExists(*FConnection, QStringLiteral("zadanie"));
}

void TProjectRepository::CreateSchema()
{
    // Company tables come first, then the user module, then the project module. Both modules must
    // be registered before the loop can migrate them.
    FCompanies->CreateSchema();
    RegisterUserMigrations();
    RegisterProjectModule();
    for (const QString& module : {UserMigrationModule, ProjectModule()}) {
        QString error;
        // The first module that fails ends the loop with its message, so the project module is not
        // migrated after a failure of the user module.
        if (!TDbMigrator::Global().MigrateModule(*FConnection, module, error))
            throw EProjectError(error);
    }
}

TDateTime TProjectRepository::Now() const
{
    return FClock();
}

int TProjectRepository::ScalarInt(const QString& ASql, const QStringList& ANames, const QList<int>& AValues)
{
    TDbQuery q(*FConnection, ASql);
    // Names and values are paired by index, and whatever is left over in the longer list is
    // ignored.
    for (qsizetype i = 0; i < ANames.size() && i < AValues.size(); ++i)
        SetParamInt(q, ANames[i], AValues[i]);
    q.Open();
    // No row, no field and NULL are all reported as 0. Callers cannot tell these from a stored 0,
    // which suits counts and ids that start at 1.
    if (q.Eof() || q.FieldCount() == 0 || q.Fields(0).IsNull())
        return 0;
    return q.Fields(0).AsInteger();
}

void TProjectRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}

// Doubles as an existence check: the column methods call it for the exception alone and drop the
// result. A company id of 0 is taken to mean that the project is gone.
int TProjectRepository::ProjectCompanyId(int AProjectId)
{
    const int company = ScalarInt(QStringLiteral("SELECT id_firma FROM projekt WHERE id = :id"), {QStringLiteral("id")},
                                  {AProjectId});
    if (company == 0)
        throw EProjectError(Format(QStringLiteral("Nie znaleziono projektu (id %d) - mógł zostać usunięty."), AProjectId));
    return company;
}

QString TProjectRepository::UserDisplayName(int AUserId)
{
    // User id 0 means no user and saves the query. An id without a row gives the same empty text,
    // so callers need not handle deleted users separately.
    if (AUserId == 0)
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT login, imie_nazwisko FROM uzytkownik WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AUserId);
    q.Open();
    if (q.Eof())
        return {};
    TUser user;
    user.Login = q.FieldByName(QStringLiteral("login")).AsString();
    user.FullName = q.FieldByName(QStringLiteral("imie_nazwisko")).AsString();
    return user.DisplayName();
}

TProject TProjectRepository::ReadProject(const TDbQuery& q)
{
    // Fields are found by name, so their order in ProjectColumns is free, but each field read here
    // must be listed there.
    const auto f = [&q](const char* AName) -> const TDbField& { return q.FieldByName(QString::fromLatin1(AName)); };
    TProject p;
    p.Id = f("id").AsInteger();
    p.CompanyId = f("id_firma").AsInteger();
    p.Code = f("kod").AsString();
    p.Name = f("nazwa").AsString();
    p.Kind = ProjectKindFromCode(f("rodzaj").AsInteger());
    p.State = ProjectStateFromCode(f("stan").AsInteger());
    p.Internal = f("wewnetrzny").AsInteger() != 0;
    p.ClientName = f("klient_nazwa").AsString();
    p.ClientNip = f("klient_nip").AsString();
    // Start and end are calendar days, so a time part is cut off. The creation and modification
    // stamps below keep theirs.
    p.StartDate = std::trunc(f("data_rozpoczecia").AsDateTime());
    p.EndDate = std::trunc(f("data_zakonczenia").AsDateTime());
    p.RevenueBudget = f("budzet_przychod").AsCurrency();
    p.CostBudget = f("budzet_koszt").AsCurrency();
    p.ExternalBudget = f("budzet_koszt_zewnetrzny").AsCurrency();
    p.Description = f("opis").AsString();
    p.ClientRate = f("stawka_klient").AsCurrency();
    p.InternalRate = f("stawka_wewnetrzna").AsCurrency();
    p.VatRate = f("stawka_vat").AsString();
    p.BillingBasis = BillingBasisFromCode(f("podstawa_rozliczenia").AsInteger());
    p.CostMarkup = f("narzut").AsCurrency();
    p.CreatedBy = f("utworzyl").AsString();
    p.CreatedAt = f("data_utworzenia").AsDateTime();
    p.ModifiedBy = f("zmienil").AsString();
    p.ModifiedAt = f("data_modyfikacji").AsDateTime();
    p.Version = f("wersja").AsInteger();
    return p;
}

QString TProjectRepository::FormatBillingNumber(int ASequence, int AYear)
{
    // Sequences start at 1, so 0 means that no number has been given yet. Sequence 7 in 2024 gives
    // 7/2024.
    if (ASequence < 1)
        return {};
    return Format(QStringLiteral("%d/%d"), ASequence, AYear);
}

QString TProjectRepository::DateKeyText(TDate ADate)
{
    // Date 0 means no date and gives an empty key. Other dates give fixed-width text such as
    // 2024-03-05, which sorts in date order.
    if (ADate == 0)
        return {};
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate);
}

TProjects TProjectRepository::SelectProjects(int ACompanyId, bool AIncludeClosed)
{
    QString sql = QStringLiteral("SELECT %1 FROM projekt WHERE id_firma = :id_firma").arg(ProjectColumns);
    // The codes are written out in the SQL and must stay in step with ProjectStateCode. Without
    // closed projects, states other than 1 and 2 are left out.
    if (!AIncludeClosed)
        sql += QStringLiteral(" AND stan IN (1, 2)");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TProjects projects;
    for (q.Open(); !q.Eof(); q.Next())
        projects.push_back(ReadProject(q));
    SortProjectsByCode(projects);
    return projects;
}

// Leaves the totals at their defaults, which saves the company-wide queries and provider calls
// that GetProjects makes.
TProjects TProjectRepository::GetProjectList(int ACompanyId, bool AIncludeClosed)
{
    return SelectProjects(ACompanyId, AIncludeClosed);
}

TProjects TProjectRepository::GetProjects(int ACompanyId, bool AIncludeClosed, TDate AToday)
{
    TProjects projects = SelectProjects(ACompanyId, AIncludeClosed);
    // A zero argument means the day of the repository's clock. The time is cut off because due
    // dates are compared as whole days.
    const TDate today = std::trunc(AToday != 0 ? AToday : Now());
    FillTotals(ACompanyId, today, projects);
    return projects;
}

void TProjectRepository::FillTotals(int ACompanyId, TDate AToday, TProjects& AProjects)
{
    // Three company-wide queries and one call of each provider, matched to the listed projects in memory.
    QHash<int, TProject*> byId;
    // The hash holds pointers into AProjects, so the list must not grow, shrink or be reordered
    // until the method ends.
    for (TProject& p : AProjects)
        byId.insert(p.Id, &p);
    {
        TDbQuery q(*FConnection, QStringLiteral(
            "SELECT z.id_projekt, z.termin, k.rodzaj, z.godziny_planowane, z.godziny_rzeczywiste, z.stawka_wewnetrzna "
            "FROM zadanie z INNER JOIN projekt_kolumna k ON k.id = z.id_projekt_kolumna "
            "INNER JOIN projekt p ON p.id = z.id_projekt WHERE p.id_firma = :id_firma"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The query covers the whole company, so it also returns tasks of projects that are
            // not in the list, such as closed ones. Those are skipped here, and in the loops below
            // in the same way.
            TProject* p = byId.value(row.Int("id_projekt"));
            if (!p)
                continue;
            // A partial task with just the fields loaded by this query. If TaskBillableHours or
            // TaskCost come to need another field, it has to be added to the SELECT and filled in
            // here.
            TTask t;
            t.DueDate = std::trunc(row.DateTime("termin"));
            t.ColumnKind = ColumnKindFromCode(row.Int("rodzaj"));
            t.PlannedHours = row.Money("godziny_planowane");
            t.ActualHours = row.Money("godziny_rzeczywiste");
            t.InternalRate = row.Money("stawka_wewnetrzna");
            ++p->TaskCount;
            if (!IsClosedColumnKind(t.ColumnKind)) {
                ++p->OpenTaskCount;
                // A task due today is not overdue yet: with today at 10 March, a due date of 9
                // March counts and 10 March does not. Tasks without a due date or in a closed
                // column are left out.
                if (t.DueDate != 0 && t.DueDate < AToday)
                    ++p->OverdueTaskCount;
            }
            // A cancelled task no longer belongs to the plan, but hours already worked on it still
            // count as actual hours and cost below.
            if (t.ColumnKind != TBoardColumnKind::bckCancelled) {
                p->PlannedHours += TaskBillableHours(t, false);
                p->PlannedCost += TaskCost(t, *p, false);
            }
            p->ActualHours += TaskBillableHours(t, true);
            p->ActualCost += TaskCost(t, *p, true);
        }
    }
    // Billed tasks and billed costs are summed by separate queries, as joining both in one would
    // multiply the rows. Task positions reach their project through the task, costs name it
    // directly. With 1000.00 of tasks and 200.00 of costs, BilledAmount becomes 1200.00.
    const QString sums[] = {
        QStringLiteral("SELECT z.id_projekt, SUM(rp.netto) AS netto FROM projekt_rozliczenie_pozycja rp "
                       "INNER JOIN zadanie z ON z.id = rp.id_zadanie INNER JOIN projekt p ON p.id = z.id_projekt "
                       "WHERE p.id_firma = :id_firma GROUP BY z.id_projekt"),
        QStringLiteral("SELECT rk.id_projekt, SUM(rk.netto) AS netto FROM projekt_rozliczenie_koszt rk "
                       "INNER JOIN projekt p ON p.id = rk.id_projekt WHERE p.id_firma = :id_firma GROUP BY rk.id_projekt"),
    };
    for (const QString& sql : sums) {
        TDbQuery q(*FConnection, sql);
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            if (TProject* p = byId.value(row.Int("id_projekt")))
                p->BilledAmount += row.Money("netto");
    }
    // Both providers are optional, and without one its total stays untouched. Project id 0 asks
    // for the whole company at once. The totals are added to what the records hold, so the method
    // expects freshly read projects; a second run on the same list would double them.
    if (FCosts)
        for (const TProjectCost& cost : FCosts->GetCosts(ACompanyId, 0))
            if (TProject* p = byId.value(cost.ProjectId))
                p->ExternalCost += cost.Amount;
    if (FRevenues)
        for (const TProjectRevenue& revenue : FRevenues->GetRevenues(ACompanyId, 0))
            if (TProject* p = byId.value(revenue.ProjectId))
                p->InvoicedAmount += revenue.Amount;
}

bool TProjectRepository::FindProject(int AId, TProject& AProject)
{
    // Cleared first, so a caller that gets false holds an empty project and not the data of an
    // earlier search.
    AProject = TProject();
    TDbQuery q(*FConnection, QStringLiteral("SELECT %1 FROM projekt WHERE id = :id").arg(ProjectColumns));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AProject = ReadProject(q);
    return true;
}

void TProjectRepository::SaveProject(TProject& AProject, const QString& AUserName)
{
    // An id of 0 marks a new project throughout this method, and it asks for the right to add
    // instead of the right to edit.
    RequireSessionRight<EProjectError>(ProjectFunctionCode, AProject.Id == 0 ? TUserPermission::upAdd
                                                                              : TUserPermission::upEdit);
    // The work is done on a copy, so the caller's record is unchanged if a check or the write
    // throws.
    TProject p = NormalizeProject(AProject);
    const TProjectValidationResult check = ValidateProject(p);
    if (!check.IsValid())
        throw EProjectError(check.Message);
    {
        TDbQuery q(*FConnection,
                   QStringLiteral("SELECT COUNT(*) FROM projekt WHERE id_firma = :id_firma AND kod = :kod AND id <> :id"));
        SetParamInt(q, QStringLiteral("id_firma"), p.CompanyId);
        SetParamText(q, QStringLiteral("kod"), p.Code);
        SetParamInt(q, QStringLiteral("id"), p.Id);
        q.Open();
        if (!q.Eof() && q.Fields(0).AsInteger() > 0)
            throw EProjectError(Format(QStringLiteral("Projekt o kodzie %s już istnieje w firmie."), p.Code));
    }
    const TDateTime now = Now();
    if (p.Id != 0) {
        // The stored row shows whether the project still exists and belongs to the same company.
        // It also supplies the creation pair, so values set by the caller are not used.
        TProject stored;
        if (!FindProject(p.Id, stored))
            throw EProjectError(Format(QStringLiteral("Nie znaleziono projektu %s - mógł zostać usunięty."), p.Code));
        if (stored.CompanyId != p.CompanyId)
            throw EProjectError(QStringLiteral("Projektu nie można przenieść do innej firmy."));
        p.CreatedBy = stored.CreatedBy;
        p.CreatedAt = stored.CreatedAt;
    } else {
        p.CreatedBy = AUserName;
        p.CreatedAt = now;
    }
    p.ModifiedBy = AUserName;
    p.ModifiedAt = now;
    int id = p.Id;
    InTransaction([&] {
        if (p.Id != 0) {
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("projekt"), ProjectEditColumns));
            BindProjectRow(q, p);
            // p.Version is the version the caller read. If the row has moved on since then, the
            // callback throws, and the exception leaves the transaction body before anything is
            // overwritten.
            DbExecVersionedUpdate(q, QStringLiteral("projekt"), p.Id, p.Version, [&](const QString&) {
                throw EProjectConflictError(Format(QStringLiteral("Projekt %s zmienił w międzyczasie inny użytkownik - "
                                                                  "odśwież dane i wprowadź zmiany ponownie."),
                                                   p.Code));
            });
            // Leaves just the lambda. The transaction then ends normally and the project is read
            // back below.
            return;
        }
        QStringList columns = ProjectEditColumns;
        columns << QStringLiteral("id_firma") << QStringLiteral("utworzyl") << QStringLiteral("data_utworzenia")
                << QStringLiteral("nastepny_numer_zadania") << QStringLiteral("wersja");
        id = DbInsertReturningId(*FConnection, QStringLiteral("projekt"), columns, [&](TDbQuery& q) {
            BindProjectRow(q, p);
            SetParamInt(q, QStringLiteral("id_firma"), p.CompanyId);
            SetParamText(q, QStringLiteral("utworzyl"), p.CreatedBy);
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), p.CreatedAt);
            // A new project numbers its tasks from 1. This column is missing from
            // ProjectEditColumns, so a later save cannot reset the counter.
            SetParamInt(q, QStringLiteral("nastepny_numer_zadania"), 1);
            SetParamInt(q, QStringLiteral("wersja"), 0);
        });
        // The default columns go into the same transaction as the project, so a failure here does
        // not leave a project with an incomplete board. The loop variable is a copy because it
        // receives the new project id.
        for (TProjectColumn column : DefaultColumns()) {
            column.ProjectId = id;
            InsertColumnRow(*FConnection, column);
        }
    });
    // Reading the row back gives the caller the new id, the current version and the normalised
    // texts. Without the current version, the next save of the same record would end in a
    // conflict.
    FindProject(id, AProject);
}

void TProjectRepository::DeleteProject(int AId)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upDelete);
    TProject p;
    // A project that is already gone counts as deleted, so repeating the call does no harm and
    // raises no error.
    if (!FindProject(AId, p))
        return;
    const int tasks = ScalarInt(QStringLiteral("SELECT COUNT(*) FROM zadanie WHERE id_projekt = :id_projekt"),
                                {QStringLiteral("id_projekt")}, {AId});
    // Tasks, costs and revenues are checked before the transaction starts, and the first kind
    // found stops the deletion with its own message. Board columns do not stop it, as they are
    // removed along with the project.
    if (tasks > 0)
        throw EProjectError(Format(QStringLiteral("Projekt %s ma zadania (%d) - zamiast usuwać, oznacz go jako zakończony "
                                                  "albo anulowany."),
                                   p.Code, tasks));
    const int costs = int(LoadCosts(p.CompanyId, AId).size());
    if (costs > 0)
        throw EProjectError(Format(QStringLiteral("Do projektu %s przypisano koszty (%d) - zamiast usuwać, oznacz go jako "
                                                  "zakończony albo anulowany."),
                                   p.Code, costs));
    const int revenues = FRevenues ? int(FRevenues->GetRevenues(p.CompanyId, AId).size()) : 0;
    if (revenues > 0)
        throw EProjectError(Format(QStringLiteral("Do projektu %s przypisano faktury sprzedaży (%d) - zamiast usuwać, "
                                                  "oznacz go jako zakończony albo anulowany."),
                                   p.Code, revenues));
    InTransaction([&] {
        // The columns refer to the project, so they go first. The transaction keeps a failure in
        // the second step from leaving a project without its board.
        TDbQuery columns(*FConnection, QStringLiteral("DELETE FROM projekt_kolumna WHERE id_projekt = :id_projekt"));
        SetParamInt(columns, QStringLiteral("id_projekt"), AId);
        columns.ExecSQL();
        TDbQuery project(*FConnection, QStringLiteral("DELETE FROM projekt WHERE id = :id"));
        SetParamInt(project, QStringLiteral("id"), AId);
        project.ExecSQL();
    });
}

TProjectColumns TProjectRepository::GetColumns(int AProjectId)
{
    // The id settles the order of columns with equal positions, so the board comes out the same on
    // each read.
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT %1 FROM projekt_kolumna WHERE id_projekt = :id_projekt ORDER BY kolejnosc, id")
                   .arg(ColumnColumns));
    SetParamInt(q, QStringLiteral("id_projekt"), AProjectId);
    return ReadColumnRows(q);
}

// Gets the boards of all the company's projects with one query instead of one per project. Columns
// of the same project come out next to each other, in board order, so a caller can group them in
// one pass.
TProjectColumns TProjectRepository::GetCompanyColumns(int ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT k.id, k.id_projekt, k.nazwa, k.kolejnosc, k.rodzaj, k.limit_zadan, k.wersja "
                                            "FROM projekt_kolumna k INNER JOIN projekt p ON p.id = k.id_projekt "
                                            "WHERE p.id_firma = :id_firma ORDER BY k.id_projekt, k.kolejnosc, k.id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    return ReadColumnRows(q);
}

bool TProjectRepository::FindColumn(int AId, TProjectColumn& AColumn)
{
    AColumn = TProjectColumn();
    TDbQuery q(*FConnection, QStringLiteral("SELECT %1 FROM projekt_kolumna WHERE id = :id").arg(ColumnColumns));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TProjectColumns found = ReadColumnRows(q);
    if (found.empty())
        return false;
    AColumn = found.front();
    return true;
}

int TProjectRepository::ColumnTaskCount(int AColumnId)
{
    return ScalarInt(QStringLiteral("SELECT COUNT(*) FROM zadanie WHERE id_projekt_kolumna = :id_projekt_kolumna"),
                     {QStringLiteral("id_projekt_kolumna")}, {AColumnId});
}

void TProjectRepository::SaveColumn(TProjectColumn& AColumn)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    TProjectColumn column = AColumn;
    column.Name = NormalizeText(column.Name);
    const QString invalid = ValidateColumn(column);
    if (!invalid.isEmpty())
        throw EProjectError(invalid);
    // Throws if the project has been deleted in the meantime.
    ProjectCompanyId(column.ProjectId);
    // The edited or new column is placed on this copy of the board, so ValidateBoard judges the
    // board as it would look after the save.
    TProjectColumns board = GetColumns(column.ProjectId);
    QString storedName;
    if (column.Id != 0) {
        const int at = IndexOfColumn(board, column.Id);
        if (at < 0)
            throw EProjectError(QStringLiteral("Nie znaleziono kolumny - mogła zostać usunięta."));
        const TProjectColumn& stored = board[at];
        storedName = stored.Name;
        // What matters is the step between open and closed, because it changes how the tasks on
        // the column are counted. A change between two closed kinds is allowed even with tasks,
        // and the count query runs only if that step is made.
        if (IsClosedColumnKind(stored.Kind) != IsClosedColumnKind(column.Kind) && ColumnTaskCount(column.Id) > 0)
            throw EProjectError(Format(QStringLiteral("Kolumna „%s” ma zadania - nie można zmienić jej rodzaju na %s. "
                                                      "Przenieś najpierw zadania do innej kolumny."),
                                       stored.Name,
                                       IsClosedColumnKind(column.Kind) ? QStringLiteral("zamknięty")
                                                                       : QStringLiteral("otwarty")));
        // A save does not move a column. The position sent by the caller is replaced by the stored
        // one, and moving is left to MoveColumn.
        column.Position = stored.Position;
        board[at] = column;
    } else {
        // A new column goes to the end. Positions may have gaps, so the highest one counts and not
        // the number of columns: 1, 2 and 5 give 6, an empty board gives 1.
        int highest = 0;
        for (const TProjectColumn& c : board)
            highest = std::max(highest, c.Position);
        column.Position = highest + 1;
        board.push_back(column);
    }
    const QString boardError = ValidateBoard(board);
    if (!boardError.isEmpty())
        throw EProjectError(boardError);
    if (column.Id != 0) {
        TDbQuery q(*FConnection,
                   DbVersionedUpdateSql(QStringLiteral("projekt_kolumna"), DbColumnList(QStringLiteral("nazwa, rodzaj, limit_zadan"))));
        SetParamText(q, QStringLiteral("nazwa"), column.Name);
        SetParamInt(q, QStringLiteral("rodzaj"), ColumnKindCode(column.Kind));
        SetParamInt(q, QStringLiteral("limit_zadan"), column.TaskLimit);
        DbExecVersionedUpdate(q, QStringLiteral("projekt_kolumna"), column.Id, column.Version, [&](const QString&) {
            // The message uses the name read from the database, which the user knows from the
            // board, and not the new name that failed to be saved.
            throw EProjectConflictError(Format(
                QStringLiteral("Kolumnę „%s” zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie."), storedName));
        });
        // The row is not read again, so the version is raised here to match the successful update.
        // The caller can then save the same record once more.
        ++column.Version;
    } else {
        column.Id = InsertColumnRow(*FConnection, column);
        column.Version = 0;
    }
    // The results are handed over after the write has succeeded, so an exception leaves the
    // caller's record as it was.
    AColumn.Name = column.Name;
    AColumn.Position = column.Position;
    AColumn.Id = column.Id;
    AColumn.Version = column.Version;
}

// Numbers the columns from 1 in list order, which closes gaps as well. Just the position is
// written and the version stays, so moving columns does not cause a conflict for someone who is
// editing one of them.
void TProjectRepository::WriteColumnPositions(const TProjectColumns& AColumns)
{
    InTransaction([&] {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE projekt_kolumna SET kolejnosc = :kolejnosc WHERE id = :id"));
        for (int i = 0; i < int(AColumns.size()); ++i) {
            SetParamInt(q, QStringLiteral("kolejnosc"), i + 1);
            SetParamInt(q, QStringLiteral("id"), AColumns[i].Id);
            q.ExecSQL();
        }
    });
}

void TProjectRepository::DeleteColumn(int AId)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    TProjectColumn column;
    if (!FindColumn(AId, column))
        return;
    ProjectCompanyId(column.ProjectId);
    const int tasks = ColumnTaskCount(AId);
    if (tasks > 0)
        throw EProjectError(Format(QStringLiteral("Kolumna „%s” ma zadania (%d) - przenieś je do innej kolumny przed "
                                                  "usunięciem."),
                                   column.Name, tasks));
    // The deletion is tried on a copy of the board first. If the remaining columns do not pass
    // ValidateBoard, nothing has been changed in the database.
    TProjectColumns rest = GetColumns(column.ProjectId);
    const int at = IndexOfColumn(rest, AId);
    if (at >= 0)
        DeleteColumnAt(rest, at);
    const QString boardError = ValidateBoard(rest);
    if (!boardError.isEmpty())
        throw EProjectError(boardError);
    // Deleting and renumbering belong together: with positions 1, 2 and 3, removing the second
    // leaves 1 and 2. If renumbering fails, the transaction takes back the deletion too.
    InTransaction([&] {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM projekt_kolumna WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
        WriteColumnPositions(rest);
    });
}

void TProjectRepository::MoveColumn(int AId, int ADelta)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    TProjectColumn column;
    if (!FindColumn(AId, column))
        return;
    ProjectCompanyId(column.ProjectId);
    TProjectColumns board = GetColumns(column.ProjectId);
    const int at = IndexOfColumn(board, AId);
    // Added in 64 bits, so an extreme ADelta cannot overflow before the range check.
    const qint64 target = qint64(at) + ADelta;
    // A move beyond either end is ignored, not shortened to the last possible place, so a step
    // left from the first column changes nothing.
    if (at < 0 || ADelta == 0 || target < 0 || target >= qint64(board.size()))
        return;
    // Copied before the erase, which destroys the element. The target is the index after the move:
    // in A B C D, moving A by 2 leaves B C D, and inserting at 2 gives B C A D.
    const TProjectColumn moved = board[at];
    board.erase(board.begin() + at);
    board.insert(board.begin() + int(target), moved);
    WriteColumnPositions(board);
}
