#pragma once
// The one storage class of the projects: projects and their board columns here; tasks, checklists, history,
// costs, revenues and billings join it. Works on SQL Server and SQLite, on the connection it is given.
#include "projects/uProject.h"
#include "projects/uProjectBilling.h"
#include "projects/uProjectCost.h"
#include "projects/uProjectRevenue.h"

#include <functional>
#include <memory>

class TCompanyRepository;
class TDbConnection;
class TDbQuery;

// The program function whose rights guard every write of the projects.
inline const QString ProjectFunctionCode = QStringLiteral("PROJECTS");

class TProjectRepository {
public:
    using TClock = std::function<TDateTime()>;

    static bool IsSupportedProvider(const QString& AProvider);
    // Rewrites the due-date history values kept as dd.mm.yyyy; returns how many it rewrote.
    static int ConvertLegacyDueDateEvents(TDbConnection& AConnection);

    // Raises EArgumentNilException without a connection, EProjectError for another provider.
    explicit TProjectRepository(TDbConnection* AConnection);
    ~TProjectRepository();
    TProjectRepository(const TProjectRepository&) = delete;
    TProjectRepository& operator=(const TProjectRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    void SetCosts(std::shared_ptr<IProjectCosts> ACosts) { FCosts = std::move(ACosts); }
    void SetRevenues(std::shared_ptr<IProjectRevenues> ARevenues) { FRevenues = std::move(ARevenues); }
    const TClock& Clock() const { return FClock; }
    void SetClock(TClock AClock) { FClock = std::move(AClock); }

    bool SchemaExists();
    // The companies' tables, then modules "Uzytkownicy" and "Projekty".
    void CreateSchema();

    // Projects with their task, cost and billing totals, sorted by code; AToday 0 takes the clock's date.
    TProjects GetProjects(int ACompanyId, bool AIncludeClosed, TDate AToday = 0);
    // The same without totals (the dictionary of documents and of the chart).
    TProjects GetProjectList(int ACompanyId, bool AIncludeClosed);
    bool FindProject(int AId, TProject& AProject);
    // Needs "dodawanie" for a new project, "edycja" for a stored one; the record comes back as stored.
    void SaveProject(TProject& AProject, const QString& AUserName);
    // Needs "kasowanie"; a project with tasks, costs or invoices is kept.
    void DeleteProject(int AId);

    TProjectColumns GetColumns(int AProjectId);
    TProjectColumns GetCompanyColumns(int ACompanyId);
    bool FindColumn(int AId, TProjectColumn& AColumn);
    int ColumnTaskCount(int AColumnId);
    // The column operations need "edycja" on the projects.
    void SaveColumn(TProjectColumn& AColumn);
    void DeleteColumn(int AId);
    void MoveColumn(int AId, int ADelta);

    // Tasks in board order (project code, column, position, number) with their derived fields and counters.
    TTasks GetTasks(const TTaskFilter& AFilter);
    bool FindTask(int AId, TTask& ATask);
    // Needs "dodawanie" for a new task, "edycja" for a stored one; ATask comes back as stored, or unchanged
    // when the save is refused.
    void SaveTask(TTask& ATask, const QString& AUser, bool ACloseSubtasks = false);
    // ABeforeTaskId 0 puts the task last; AExpectedVersion below 0 skips the board's version check.
    void MoveTask(int ATaskId, int ATargetColumnId, int ABeforeTaskId, int AExpectedVersion, const QString& AUser,
                  bool ACloseSubtasks = false);
    // The task with its subtasks, their checklists and history; needs "kasowanie".
    void DeleteTask(int AId);
    TTasks GetSubtasks(int AParentId);
    int OpenSubtaskCount(int ATaskId);
    // Billable tasks in done columns no billing holds; AProjectId 0 for every project.
    TTasks GetUnbilledTasks(int ACompanyId, int AProjectId);

    TTaskChecklistItems GetChecklist(int ATaskId);
    void SaveChecklistItem(TTaskChecklistItem& AItem);
    void DeleteChecklistItem(int AId);
    // Newest first, comments among the automatic entries.
    TTaskEvents GetEvents(int ATaskId);
    void AddComment(int ATaskId, const QString& AText, const QString& AUser);
    // Open tasks of the assignee due before AToday.
    int OverdueTaskCount(int ACompanyId, int AUserId, TDate AToday);
    // Tasks the user is assignee or reporter of, in every company.
    int UserTaskCount(int AUserId);

    // Costs of the cost provider marked with the billing that re-invoices them, by date, document and line.
    TProjectCosts GetCosts(int ACompanyId, int AProjectId);
    TProjectRevenues GetRevenues(int ACompanyId, int AProjectId);
    TProjectCosts GetUnbilledCosts(int ACompanyId, int AProjectId);
    // The numbers of the billings re-invoicing any line of the document, "2/2024, 5/2024".
    QString BilledCostNumbers(TProjectCostSource ASource, int ASourceId);

    // Newest first, with their lines and cost items.
    TProjectBillings GetBillings(int ACompanyId);
    bool FindBilling(int AId, TProjectBilling& ABilling);
    // Needs "dodawanie" for a new billing, "edycja" for a stored one; recalculated from the tasks and costs.
    void SaveBilling(TProjectBilling& ABilling, const QString& AUser);
    // Needs "kasowanie"; its tasks and costs become billable again.
    void DeleteBilling(int AId);
    // The invoice link and its removal need "edycja".
    void SetBillingInvoice(int AId, int AExpectedVersion, int AInvoiceId, const QString& AInvoiceNumber,
                           const QString& AUser);
    void ClearBillingInvoice(int AId, int AExpectedVersion, const QString& AUser);

protected:
    // Helpers shared by every operation of the repository.
    TDateTime Now() const;
    int ScalarInt(const QString& ASql, const QStringList& ANames, const QList<int>& AValues);
    void InTransaction(const std::function<void()>& ABody);
    // Raises EProjectError when the project is gone.
    int ProjectCompanyId(int AProjectId);
    QString UserDisplayName(int AUserId);
    static TProject ReadProject(const TDbQuery& AQuery);
    static QString FormatBillingNumber(int ASequence, int AYear);
    static QString DateKeyText(TDate ADate);
    static int BoolToInt(bool AFlag) { return AFlag ? 1 : 0; }

private:
    TProjects SelectProjects(int ACompanyId, bool AIncludeClosed);
    void FillTotals(int ACompanyId, TDate AToday, TProjects& AProjects);
    void WriteColumnPositions(const TProjectColumns& AColumns);

    TTasks QueryTasks(const QString& ACondition, const TTaskFilter& AFilter, int AId);
    void FillTaskCounters(int ACompanyId, TTasks& ATasks);
    TTaskIds ColumnTaskIds(int AColumnId, int AExceptTaskId);
    void RenumberColumn(const TTaskIds& AIds);
    void AppendToColumn(int AColumnId, int ATaskId);
    void MoveToColumn(const TTask& ATask, const TProjectColumn& AColumn, const QString& AUser);
    void CloseSubtasks(int AParentId, const TProjectColumn& AColumn, const QString& AUser);
    static void CheckBilledTaskColumn(const TTask& ATask, const TProjectColumn& AColumn);
    void WriteTaskEvent(int ATaskId, TTaskEventKind AKind, const QString& AUser, const QString& AText,
                        const QString& AOldValue, const QString& ANewValue);
    void RequireTaskProject(int ATaskId, TTask& ATask);

    TProjectCosts LoadCosts(int ACompanyId, int AProjectId);
    void CalculateBilling(TProjectBilling& ABilling);
    TProjectBillings QueryBillings(const QString& ACondition, int AValue);
    TProjectBilling RequireBilling(int AId);
    void SetInvoiceState(const TProjectBilling& ABilling, int AExpectedVersion, TBillingState AState, int AInvoiceId,
                         const QString& AInvoiceNumber, const QString& AUser);

    TDbConnection* FConnection = nullptr;
    bool FIsSqlServer = false;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::shared_ptr<IProjectCosts> FCosts;
    std::shared_ptr<IProjectRevenues> FRevenues;
    TClock FClock;
};
