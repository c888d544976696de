/*
 * Declares the data of a billing and the rules that build and check it. A TProjectBilling holds
 * its task lines and cost items by value, so copying it copies them too. The Make functions fill
 * single items, the Add functions append them, and ValidateBilling judges the whole. IndexOf
 * functions return -1 when nothing matches.
 */
#pragma once
// Billings of project work and re-invoiced costs, and the pure rules that make their lines and check them.
#include "projects/uProjectCost.h"

// The order matters: BillingStateCode derives the stored number from it.
enum class TBillingState { blsPrepared, blsInvoiced };
int BillingStateCode(TBillingState AState);
TBillingState BillingStateFromCode(int ACode);

struct TProjectClient {
    QString Name;
    QString Nip;
};

// Amounts and rates are copied from the task and project when the line is made, so later changes
// there do not alter a saved line.
struct TProjectBillingLine {
    int Id = 0;
    int BillingId = 0;
    int TaskId = 0;
    int Position = 0;
    QString Name;
    // Equals PlannedHours or ActualHours, depending on the billing's basis.
    Currency Hours;
    Currency Rate;
    Currency Net;
    QString VatRate;
    Currency PlannedHours;
    Currency ActualHours;
    Currency InternalRate;
    Currency PlannedCost;
    Currency ActualCost;
    // Not stored with the line; read back through its task.
    int ProjectId = 0;
    QString TaskNumberText; // derived
};
using TProjectBillingLines = std::vector<TProjectBillingLine>;

// Source, SourceId and LineNo point back to the cost that was billed.
struct TProjectBillingCost {
    int Id = 0;
    int BillingId = 0;
    int Position = 0;
    TProjectCostSource Source = TProjectCostSource::pcsPurchase;
    int SourceId = 0;
    int LineNo = 0;
    int ProjectId = 0;
    QString Name;
    QString DocumentNo;
    Currency Cost;
    Currency MarkupPercent;
    Currency Net;
    QString VatRate;
    QString ProjectCode; // derived
};
using TProjectBillingCosts = std::vector<TProjectBillingCost>;

struct TProjectBilling {
    // Zero marks a billing not saved yet.
    int Id = 0;
    int CompanyId = 0;
    // Taken from Date on the first save and kept afterwards, even if Date moves to another year.
    int Year = 0;
    // Counted from 1 within a company and year.
    int Sequence = 0;
    TDate Date = 0;
    QString ClientName;
    QString ClientNip;
    TBillingBasis Basis = TBillingBasis::bbPlanned;
    TBillingState State = TBillingState::blsPrepared;
    // Zero when there is no invoice, or when just its number was entered.
    int InvoiceId = 0;
    QString InvoiceNumber;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    // Compared on update to notice a change by someone else.
    int Version = 0;
    TProjectBillingLines Lines;
    TProjectBillingCosts Costs;
};
using TProjectBillings = std::vector<TProjectBilling>;

TProjectClient ProjectClient(const TProject& AProject);
QString ClientKey(const TProjectClient& AClient);
bool IsEmptyClient(const TProjectClient& AClient);
bool SameClient(const TProjectClient& A, const TProjectClient& B);
QString ClientCaption(const TProjectClient& AClient);

QString BillingNumberText(const TProjectBilling& ABilling);
bool BillingIsPrepared(const TProjectBilling& ABilling);
int BillingLineCount(const TProjectBilling& ABilling);
void AddBillingLine(TProjectBilling& ABilling, const TProjectBillingLine& ALine);
int IndexOfBillingTask(const TProjectBilling& ABilling, int ATaskId);
int BillingCostCount(const TProjectBilling& ABilling);
void AddBillingCost(TProjectBilling& ABilling, const TProjectBillingCost& ACost);
int IndexOfBillingCost(const TProjectBilling& ABilling, TProjectCostSource ASource, int ASourceId, int ALineNo);
int BillingCount(const TProjectBillings& ABillings);
void AddBilling(TProjectBillings& ABillings, const TProjectBilling& ABilling);
int IndexOfBilling(const TProjectBillings& ABillings, int AId);

// The hours a task bills: actual or planned, in whole quarters, a finished task at least a quarter.
Currency TaskBillableHours(const TTask& ATask, bool AActual);
Currency TaskClientRate(const TTask& ATask, const TProject& AProject);
Currency TaskInternalRate(const TTask& ATask, const TProject& AProject);
Currency TaskCost(const TTask& ATask, const TProject& AProject, bool AActual);
QString TaskBillingBlocker(const TTask& ATask);
TProjectBillingLine MakeBillingLine(const TTask& ATask, const TProject& AProject, bool AActual);
TProjectBillingCost MakeBillingCost(const TProjectCost& ACost, const TProject& AProject);
QString ValidateBilling(const TProjectBilling& ABilling);
