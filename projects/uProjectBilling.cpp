/*
 * Works out what a client is billed for finished tasks and re-invoiced costs, without touching the
 * database or keeping any state. A task is first checked by TaskBillingBlocker, then
 * MakeBillingLine turns its hours and rates into a line; MakeBillingCost does the same for a
 * project cost. ValidateBilling checks the assembled billing. Both checks return a message for the
 * user, and an empty string means there is nothing against it. The client functions decide whether
 * two projects may share one billing.
 */
#include "projects/uProjectBilling.h"

#include "platform/rtl/Format.h"

#include <algorithm>

// Codes run one above the enum order: blsPrepared is 1 and blsInvoiced is 2. Reordering the states
// would change the meaning of codes already stored.
int BillingStateCode(TBillingState AState)
{
    return static_cast<int>(AState) + 1;
}

// Any code other than 2, zero included, reads as prepared.
TBillingState BillingStateFromCode(int ACode)
{
    return ACode == 2 ? TBillingState::blsInvoiced : TBillingState::blsPrepared;
}

TProjectClient ProjectClient(const TProject& AProject)
{
    return {AProject.ClientName, AProject.ClientNip};
}

// Two clients are the same when their keys match. A non-blank NIP decides alone and the name is
// then ignored; the prefix keeps a NIP apart from a client whose name is the same digits. A client
// with a NIP and one with the same name but no NIP get different keys.
QString ClientKey(const TProjectClient& AClient)
{
    const QString nip = AClient.Nip.trimmed();
    if (!nip.isEmpty())
        return QStringLiteral("NIP:") + UnaccentUpper(nip);
    return UnaccentUpper(NormalizeText(AClient.Name));
}

// True when the NIP is blank and the name normalizes to nothing. A NIP alone is enough here,
// though ValidateBilling still asks for a name.
bool IsEmptyClient(const TProjectClient& AClient)
{
    return ClientKey(AClient).isEmpty();
}

bool SameClient(const TProjectClient& A, const TProjectClient& B)
{
    return ClientKey(A) == ClientKey(B);
}

QString ClientCaption(const TProjectClient& AClient)
{
    QString name = AClient.Name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("(klient bez nazwy)");
    const QString nip = AClient.Nip.trimmed();
    return nip.isEmpty() ? name : Format(QStringLiteral("%s (NIP %s)"), name, nip);
}

// Empty until the billing has a number; sequence 7 of year 2024 gives 7/2024.
QString BillingNumberText(const TProjectBilling& ABilling)
{
    if (ABilling.Sequence < 1)
        return {};
    return Format(QStringLiteral("%d/%d"), ABilling.Sequence, ABilling.Year);
}

bool BillingIsPrepared(const TProjectBilling& ABilling)
{
    return ABilling.State == TBillingState::blsPrepared;
}

int BillingLineCount(const TProjectBilling& ABilling) { return int(ABilling.Lines.size()); }
void AddBillingLine(TProjectBilling& ABilling, const TProjectBillingLine& ALine) { ABilling.Lines.push_back(ALine); }
int IndexOfBillingTask(const TProjectBilling& ABilling, int ATaskId)
{
    const auto& lines = ABilling.Lines;
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const TProjectBillingLine& l) { return l.TaskId == ATaskId; });
    return it == lines.end() ? -1 : int(it - lines.begin());
}
int BillingCostCount(const TProjectBilling& ABilling) { return int(ABilling.Costs.size()); }
void AddBillingCost(TProjectBilling& ABilling, const TProjectBillingCost& ACost) { ABilling.Costs.push_back(ACost); }
// Source, source id and line number together identify a cost, so all three must match. Returns -1
// when none does.
int IndexOfBillingCost(const TProjectBilling& ABilling, TProjectCostSource ASource, int ASourceId, int ALineNo)
{
    const auto& costs = ABilling.Costs;
    const auto it = std::find_if(costs.begin(), costs.end(), [&](const TProjectBillingCost& c) {
        return c.Source == ASource && c.SourceId == ASourceId && c.LineNo == ALineNo;
    });
    return it == costs.end() ? -1 : int(it - costs.begin());
}
int BillingCount(const TProjectBillings& ABillings) { return int(ABillings.size()); }
void AddBilling(TProjectBillings& ABillings, const TProjectBilling& ABilling) { ABillings.push_back(ABilling); }
int IndexOfBilling(const TProjectBillings& ABillings, int AId)
{
    const auto it = std::find_if(ABillings.begin(), ABillings.end(), [&](const TProjectBilling& b) { return b.Id == AId; });
    return it == ABillings.end() ? -1 : int(it - ABillings.begin());
}

// Planned hours of 1.10 bill as 1.25. The column decides the minimum: a finished task with no
// hours still bills 0.25.
Currency TaskBillableHours(const TTask& ATask, bool AActual)
{
    const Currency hours = AActual ? ATask.ActualHours : ATask.PlannedHours;
    return ATask.ColumnKind == TBoardColumnKind::bckDone ? RoundUpToQuarterHourMin(hours) : RoundUpToQuarterHour(hours);
}

// Zero on the task means "use the project's rate": a task at 0 in a project at 120 bills at 120.
Currency TaskClientRate(const TTask& ATask, const TProject& AProject)
{
    return ATask.ClientRate.IsZero() ? AProject.ClientRate : ATask.ClientRate;
}

Currency TaskInternalRate(const TTask& ATask, const TProject& AProject)
{
    return ATask.InternalRate.IsZero() ? AProject.InternalRate : ATask.InternalRate;
}

namespace {

// Hours times a rate, exact, then once to the grosz.
Currency BillHoursAtRate(Currency AHours, Currency ARate)
{
    // For example 1.25 h at 99.99 is 124.9875, which becomes 124.99.
    return RoundToCents(Currency::Multiply(AHours, ARate, TRoundingMode::HalfAwayFromZero));
}

} // namespace

// Uses the same rounded-up hours as the client's line, so cost and net can be compared on equal
// time.
Currency TaskCost(const TTask& ATask, const TProject& AProject, bool AActual)
{
    return BillHoursAtRate(TaskBillableHours(ATask, AActual), TaskInternalRate(ATask, AProject));
}

// Gives the first reason found, or an empty string when the task may be billed. A task already on
// a billing is refused even if it is the one being edited, so CalculateBilling clears that link on
// its copy first.
QString TaskBillingBlocker(const TTask& ATask)
{
    if (ATask.ColumnKind != TBoardColumnKind::bckDone)
        return Format(QStringLiteral("Zadanie %s nie jest zakończone - rozlicza się tylko zadania z kolumny zakończonych."),
                      ATask.NumberText());
    if (!ATask.Billable)
        return Format(QStringLiteral("Zadanie %s nie jest oznaczone do rozliczenia z klientem."), ATask.NumberText());
    if (ATask.BillingId != 0)
        return Format(QStringLiteral("Zadanie %s jest już rozliczone (rozliczenie %s)."), ATask.NumberText(),
                      ATask.BillingNumber);
    return {};
}

// Leaves BillingId and Position at zero for the caller to fill. Blockers are not checked here.
TProjectBillingLine MakeBillingLine(const TTask& ATask, const TProject& AProject, bool AActual)
{
    TProjectBillingLine line;
    line.TaskId = ATask.Id;
    line.ProjectId = ATask.ProjectId;
    line.TaskNumberText = ATask.NumberText();
    line.Name = NormalizeText(ATask.ClientDescription);
    if (line.Name.isEmpty())
        line.Name = NormalizeText(ATask.Title);
    line.Hours = TaskBillableHours(ATask, AActual);
    line.Rate = TaskClientRate(ATask, AProject);
    line.Net = BillHoursAtRate(line.Hours, line.Rate);
    line.VatRate = AProject.VatRate;
    // Both hour figures and both costs are kept whatever the basis; Hours above equals one of the
    // two.
    line.PlannedHours = TaskBillableHours(ATask, false);
    line.ActualHours = TaskBillableHours(ATask, true);
    line.InternalRate = TaskInternalRate(ATask, AProject);
    line.PlannedCost = BillHoursAtRate(line.PlannedHours, line.InternalRate);
    line.ActualCost = BillHoursAtRate(line.ActualHours, line.InternalRate);
    return line;
}

TProjectBillingCost MakeBillingCost(const TProjectCost& ACost, const TProject& AProject)
{
    TProjectBillingCost item;
    item.Source = ACost.Source;
    item.SourceId = ACost.SourceId;
    item.LineNo = ACost.LineNo;
    item.ProjectId = ACost.ProjectId;
    item.ProjectCode = AProject.Code;
    item.Name = NormalizeText(ACost.Description);
    if (item.Name.isEmpty())
        item.Name = NormalizeText(CostSourceCaption(ACost.Source) + u' ' + ACost.DocumentNo);
    // Cut to the length ValidateBilling accepts. Task line names are not cut, so a long one is
    // rejected there instead.
    item.Name = item.Name.left(512);
    item.DocumentNo = NormalizeText(ACost.DocumentNo);
    item.Cost = ACost.Amount;
    item.MarkupPercent = CostMarkupPercent(ACost, AProject);
    item.Net = MarkedUpAmount(ACost.Amount, item.MarkupPercent);
    // The cost's own VAT rate wins if an invoice can carry it; otherwise the project's rate is
    // used.
    item.VatRate = IsInvoiceVatRate(ACost.VatRate) ? NormalizeVatRate(ACost.VatRate) : AProject.VatRate;
    return item;
}

// Stops at the first problem, so the order of checks decides which message the user sees. Run it
// after the lines and client have been filled in.
QString ValidateBilling(const TProjectBilling& B)
{
    if (B.CompanyId == 0)
        return QStringLiteral("Brak firmy rozliczenia.");
    if (B.Date == 0)
        return QStringLiteral("Podaj datę rozliczenia.");
    if (B.Lines.empty() && B.Costs.empty())
        return QStringLiteral("Zaznacz zadania lub koszty do rozliczenia.");
    if (NormalizeText(B.ClientName).isEmpty())
        return QStringLiteral("Rozliczenie wymaga klienta - uzupełnij nazwę klienta w projekcie.");
    const QString noName = QStringLiteral("Pozycja %d rozliczenia nie ma nazwy.");
    const QString longName = QStringLiteral("Nazwa pozycji %d może mieć najwyżej %d znaków.");
    const QString badRate = QStringLiteral("Pozycja %d: nieprawidłowa stawka VAT „%s”.");
    // Numbering runs on from lines to costs: after three lines the first cost is reported as item
    // 4, although its Position is 1.
    int item = 0;
    for (std::size_t i = 0; i < B.Lines.size(); ++i) {
        const TProjectBillingLine& line = B.Lines[i];
        ++item;
        // Compares with earlier lines alone, so the second occurrence is the one reported.
        for (std::size_t j = 0; j < i; ++j)
            if (B.Lines[j].TaskId == line.TaskId)
                return Format(QStringLiteral("Zadanie %s występuje w rozliczeniu więcej niż raz."), line.TaskNumberText);
        if (NormalizeText(line.Name).isEmpty())
            return Format(noName, item);
        if (line.Name.size() > 512)
            return Format(longName, item, 512);
        // A quarter of the scale is 0.25 h, the least a finished task gets from TaskBillableHours.
        // A zero rate passes below; a negative one does not.
        if (line.Hours < Currency::FromRaw(Currency::Scale / 4))
            return Format(QStringLiteral("Pozycja %d: czas zadania to co najmniej 15 minut."), item);
        if (line.Rate < Currency())
            return Format(QStringLiteral("Pozycja %d: stawka nie może być ujemna."), item);
        if (!IsInvoiceVatRate(line.VatRate))
            return Format(badRate, item, line.VatRate);
    }
    for (std::size_t i = 0; i < B.Costs.size(); ++i) {
        const TProjectBillingCost& cost = B.Costs[i];
        ++item;
        for (std::size_t j = 0; j < i; ++j)
            if (B.Costs[j].Source == cost.Source && B.Costs[j].SourceId == cost.SourceId && B.Costs[j].LineNo == cost.LineNo)
                return Format(QStringLiteral("Koszt %s %s występuje w rozliczeniu więcej niż raz."),
                              CostSourceCaption(cost.Source), cost.DocumentNo);
        if (NormalizeText(cost.Name).isEmpty())
            return Format(noName, item);
        if (cost.Name.size() > 512)
            return Format(longName, item, 512);
        if (cost.Cost <= Currency())
            return Format(QStringLiteral("Pozycja %d: refakturować można tylko koszt większy od zera."), item);
        const QString markup = CheckMarkupPercent(cost.MarkupPercent);
        if (!markup.isEmpty())
            return Format(QStringLiteral("Pozycja %d: %s"), item, markup);
        if (!IsInvoiceVatRate(cost.VatRate))
            return Format(badRate, item, cost.VatRate);
    }
    if (B.Notes.size() > 500)
        return Format(QStringLiteral("Uwagi do rozliczenia mogą mieć najwyżej %d znaków."), 500);
    if (B.InvoiceNumber.size() > 256)
        return Format(QStringLiteral("Numer faktury może mieć najwyżej %d znaków."), 256);
    // An invoiced billing needs an invoice id or a number; either one is enough.
    if (B.State == TBillingState::blsInvoiced && B.InvoiceId == 0 && B.InvoiceNumber.trimmed().isEmpty())
        return QStringLiteral("Podaj numer faktury.");
    return {};
}
