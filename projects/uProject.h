/*
 * Defines the data passed around for projects, boards and tasks, and declares the rules applied to
 * it. The structs are plain values with public fields that refer to each other by integer id, so
 * nothing here owns or follows a link. Input is meant to pass through a Normalize function for
 * storing and a Validate function for judging, and the two are separate calls. Problems with the
 * input come back as a result or text whose empty message means success, not as exceptions.
 */
#pragma once
// The project model: projects, the columns of their task board, tasks with checklists and history, and the
// pure rules that normalise and validate them before they are stored.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ArrayIndex.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EProjectError, Exception);
// Derives from EProjectError, so a handler for the base also catches a conflict; code that treats
// conflicts differently must catch this type first.
ARDENO_DECLARE_EXCEPTION(EProjectConflictError, EProjectError);

using TDate = TDateTime;

// The order of the enumerators in this and the next five types fixes their stored codes. Add new
// ones at the end only, and raise the count in the matching FromCode function.
enum class TProjectKind { prkOrder, prkResearch, prkIpBox, prkGrant };
enum class TProjectState { pstPlanned, pstActive, pstFinished, pstCancelled };
enum class TBillingBasis { bbPlanned, bbActual };
enum class TBoardColumnKind { bckToDo, bckInProgress, bckDone, bckCancelled };
enum class TTaskPriority { tprLow, tprNormal, tprHigh, tprUrgent };
enum class TTaskEventKind { tekComment, tekCreated, tekMoved, tekAssigned, tekDueDate, tekOnHold, tekResumed };
// Names the input a validation message belongs to. These values, like those of TTaskField, have no
// stored code, so their order is free.
enum class TProjectField { pjfNone, pjfCode, pjfName, pjfClient, pjfDates, pjfBudget, pjfDescription, pjfRates, pjfMarkup };
enum class TTaskField { tkfNone, tkfTitle, tkfProject, tkfColumn, tkfParent, tkfDescription, tkfHoldReason, tkfHours, tkfRates };

// Stored codes are the ordinal plus one; an unknown code reads back as the type's default.
int ProjectKindCode(TProjectKind AKind);
TProjectKind ProjectKindFromCode(int ACode);
int ProjectStateCode(TProjectState AState);
TProjectState ProjectStateFromCode(int ACode);
int BillingBasisCode(TBillingBasis ABasis);
// Unknown codes read as bbActual, although a new TProject starts as bbPlanned.
TBillingBasis BillingBasisFromCode(int ACode);
int ColumnKindCode(TBoardColumnKind AKind);
TBoardColumnKind ColumnKindFromCode(int ACode);
int TaskPriorityCode(TTaskPriority APriority);
TTaskPriority TaskPriorityFromCode(int ACode);
int TaskEventKindCode(TTaskEventKind AKind);
TTaskEventKind TaskEventKindFromCode(int ACode);
// Done and cancelled both count as closed, so closed does not mean the work was completed.
bool IsClosedColumnKind(TBoardColumnKind AKind);
inline bool IsClosedProjectState(TProjectState AState)
{
    return AState == TProjectState::pstFinished || AState == TProjectState::pstCancelled;
}

// A default project is an active order billed by planned hours at the 23 rate, but it does not
// validate until it has a code and a name.
struct TProject {
    int Id = 0;
    int CompanyId = 0;
    // Prefix of the task numbers; upper case after normalising, at most 20 characters and without
    // a hyphen.
    QString Code;
    QString Name;
    TProjectKind Kind = TProjectKind::prkOrder;
    TProjectState State = TProjectState::pstActive;
    bool Internal = false;
    QString ClientName;
    // Letters and digits only after normalising, at most 20 of them.
    QString ClientNip;
    // 0 means not set, for the end date too; the order of the dates is checked only when both are
    // given.
    TDate StartDate = 0;
    TDate EndDate = 0;
    // Each of the three budgets must lie between 0 and MaxProjectAmount.
    Currency RevenueBudget;
    Currency CostBudget;
    Currency ExternalBudget;
    QString Description;
    Currency ClientRate;
    Currency InternalRate;
    // Has to be one of InvoiceVatRates; empty text is refused.
    QString VatRate = QStringLiteral("23");
    TBillingBasis BillingBasis = TBillingBasis::bbPlanned;
    // Percentage from 0 to 1000.
    Currency CostMarkup;
    QString CreatedBy;
    QString ModifiedBy;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    int Version = 0;
    // Totals filled only by the project list with totals.
    int TaskCount = 0;
    int OpenTaskCount = 0;
    int OverdueTaskCount = 0;
    Currency PlannedHours;
    Currency ActualHours;
    Currency PlannedCost;
    Currency ActualCost;
    Currency ExternalCost;
    Currency BilledAmount;
    Currency InvoicedAmount;
};
using TProjects = std::vector<TProject>;

struct TProjectColumn {
    int Id = 0;
    int ProjectId = 0;
    QString Name;
    // Decides which column comes first, whatever the order in the vector. DefaultColumns numbers
    // from 1.
    int Position = 0;
    TBoardColumnKind Kind = TBoardColumnKind::bckToDo;
    int TaskLimit = 0; // 0: no limit; kept and validated, never enforced
    int Version = 0;

    static TProjectColumn Make(const QString& AName, TBoardColumnKind AKind, int ATaskLimit);
};
using TProjectColumns = std::vector<TProjectColumn>;

// ProjectId, ColumnId and a title are required. The derived fields at the end hold defaults in a
// task built in memory, so IsClosed and NumberText give full answers only once those are filled.
struct TTask {
    int Id = 0;
    int ProjectId = 0;
    int ColumnId = 0;
    // 0 means the task has no parent.
    int ParentId = 0;
    int Number = 0;
    int Position = 0;
    QString Title;
    QString Description;
    TTaskPriority Priority = TTaskPriority::tprNormal;
    TDate DueDate = 0;
    int AssigneeId = 0;
    int ReporterId = 0;
    bool OnHold = false;
    // Required while OnHold is set and cleared by NormalizeTask otherwise.
    QString HoldReason;
    TDateTime CompletedAt = 0;
    // Planned and actual hours are normalised up to whole quarters, with 9999.75 as the highest
    // value.
    Currency PlannedHours;
    Currency ActualHours;
    bool Billable = false;
    Currency ClientRate;   // 0: the project's rate applies
    Currency InternalRate; // 0: the project's rate applies
    // Becomes the name of the invoice item, so it is kept to a single line of at most 512
    // characters.
    QString ClientDescription;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;
    // Derived when tasks are read, never stored.
    QString ProjectCode;
    QString ProjectName;
    QString ColumnName;
    // The default is an open kind, so a task whose column was not read counts as open.
    TBoardColumnKind ColumnKind = TBoardColumnKind::bckToDo;
    QString AssigneeName;
    int ParentNumber = 0;
    QString ParentTitle;
    int BillingId = 0;
    QString BillingNumber;
    int SubtaskCount = 0;
    int SubtaskDoneCount = 0;
    int ChecklistCount = 0;
    int ChecklistDoneCount = 0;
    int CommentCount = 0;

    QString NumberText() const;
    // Follows the kind of the column, not CompletedAt.
    bool IsClosed() const { return IsClosedColumnKind(ColumnKind); }
};
using TTasks = std::vector<TTask>;

struct TTaskEvent {
    int Id = 0;
    int TaskId = 0;
    QString UserName;
    TDateTime Time = 0;
    TTaskEventKind Kind = TTaskEventKind::tekComment;
    QString Text;
    QString OldValue;
    QString NewValue;
};
using TTaskEvents = std::vector<TTaskEvent>;

struct TTaskChecklistItem {
    int Id = 0;
    int TaskId = 0;
    int Position = 0;
    QString Text;
    bool Done = false;
    int Version = 0;
};
using TTaskChecklistItems = std::vector<TTaskChecklistItem>;

struct TTaskFilter {
    int CompanyId = 0;
    int ProjectId = 0;  // 0: all projects
    int AssigneeId = 0; // 0: anyone, -1: unassigned only
    QString Search;
    bool IncludeSubtasks = false;
    TDate ClosedSince = 0;
    bool IncludeClosedProjects = false;
};

using TTaskIds = std::vector<int>;

struct TProjectValidationResult {
    TProjectField Field = TProjectField::pjfNone;
    QString Message;
    // Only the message decides; Field merely says where to show it, and a failure made with an
    // empty message would count as valid.
    bool IsValid() const { return Message.isEmpty(); }
    static TProjectValidationResult Make(TProjectField AField, const QString& AMessage);
};

struct TTaskValidationResult {
    TTaskField Field = TTaskField::tkfNone;
    QString Message;
    bool IsValid() const { return Message.isEmpty(); }
    static TTaskValidationResult Make(TTaskField AField, const QString& AMessage);
};

// Text helpers. Other modules keep helpers of these names with their own rules (the OCR's rate reading):
// the namespace keeps the two apart at link time.
inline namespace project_text {
QString NormalizeText(const QString& AText);
// Only Polish letters lose their accents; the result is all upper case as far as a to z goes.
QString UnaccentUpper(const QString& AText);
const QStringList& InvoiceVatRates();
bool IsInvoiceVatRate(const QString& AText);
// Returns the listed spelling of a known rate and the trimmed text of an unknown one, so the
// result alone does not prove the rate is valid.
QString NormalizeVatRate(const QString& AText);
} // namespace project_text

// Hours in whole quarter hours, rounded up.
Currency RoundUpToQuarterHour(Currency AHours);
// Gives at least 0.25, even for zero or negative hours.
Currency RoundUpToQuarterHourMin(Currency AHours);

// Highest amount of a budget or rate: 9 999 999 999,99.
constexpr Currency MaxProjectAmount = Currency::FromRaw(99999999999900LL);

TProject NormalizeProject(const TProject& AProject);
// Normalises a copy for itself, so raw input may be passed, but a valid result does not mean the
// argument is already tidy.
TProjectValidationResult ValidateProject(const TProject& AProject);

TProjectColumns DefaultColumns();
// Returns a vector index, or -1 when there is no such column; read Id from the element found.
int FirstColumnOfKind(const TProjectColumns& AColumns, TBoardColumnKind AKind);
QString ValidateColumn(const TProjectColumn& AColumn);
// Covers each column's own rules as well, so ValidateColumn need not be called first.
QString ValidateBoard(const TProjectColumns& AColumns);

TTask NormalizeTask(const TTask& ATask);
// Pass the task as typed: after NormalizeTask negative hours are already 0 and can no longer be
// refused.
TTaskValidationResult ValidateTask(const TTask& ATask);


int ProjectCount(const TProjects& AProjects);
void AddProject(TProjects& AProjects, const TProject& AProject);
int IndexOfProject(const TProjects& AProjects, int AId);
void AddColumn(TProjectColumns& AColumns, const TProjectColumn& AColumn);
// Needs an index inside the list, so a -1 from IndexOfColumn must be handled before the call.
void DeleteColumnAt(TProjectColumns& AColumns, int AIndex);
int IndexOfColumn(const TProjectColumns& AColumns, int AId);
int TaskIdCount(const TTaskIds& AIds);
void AddTaskId(TTaskIds& AIds, int AId);
int IndexOfTaskId(const TTaskIds& AIds, int AId);
// Unlike DeleteColumnAt, accepts an index out of range and uses the nearest end.
void InsertTaskId(TTaskIds& AIds, int AIndex, int AId);
int TaskCount(const TTasks& ATasks);
void AddTask(TTasks& ATasks, const TTask& ATask);
int IndexOfTask(const TTasks& ATasks, int AId);
void AddTaskEvent(TTaskEvents& AEvents, const TTaskEvent& AEvent);
void AddChecklistItem(TTaskChecklistItems& AItems, const TTaskChecklistItem& AItem);
