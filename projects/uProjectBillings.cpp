// Costs and revenues read through the providers, and the billings of project work and re-invoiced costs.
#include "projects/uProjectRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Two conflict messages: the one for saving also asks the user to enter the changes again, the one
// for linking an invoice asks just for a refresh.
const QString BillingSaveConflict =
    QStringLiteral("Rozliczenie %s zmienił w międzyczasie inny użytkownik - odśwież dane i wprowadź zmiany ponownie.");
const QString BillingLinkConflict = QStringLiteral("Rozliczenie %s zmienił w międzyczasie inny użytkownik - odśwież dane.");

// Ignores case and follows the user's locale. Numbers that differ in case alone compare as equal,
// which lets GetCosts fall through to the line number.
int CompareDocumentNo(const QString& A, const QString& B)
{
    return QString::localeAwareCompare(A.toLower(), B.toLower());
}

// Sets the values of one line by column name, so the names must match the column list of the
// insert in SaveBilling. The billing id is set there separately. ProjectId and TaskNumberText are
// left out because QueryBillings reads them through the task.
void BindBillingLine(TDbQuery& q, const TProjectBillingLine& l)
{
    SetParamInt(q, QStringLiteral("id_zadanie"), l.TaskId);
    SetParamInt(q, QStringLiteral("kolejnosc"), l.Position);
    SetParamText(q, QStringLiteral("nazwa"), l.Name);
    SetParamCurrency(q, QStringLiteral("godziny"), l.Hours);
    SetParamCurrency(q, QStringLiteral("stawka"), l.Rate);
    SetParamCurrency(q, QStringLiteral("netto"), l.Net);
    SetParamText(q, QStringLiteral("stawka_vat"), l.VatRate);
    SetParamCurrency(q, QStringLiteral("godziny_planowane"), l.PlannedHours);
    SetParamCurrency(q, QStringLiteral("godziny_rzeczywiste"), l.ActualHours);
    SetParamCurrency(q, QStringLiteral("stawka_wewnetrzna"), l.InternalRate);
    SetParamCurrency(q, QStringLiteral("koszt_planowany"), l.PlannedCost);
    SetParamCurrency(q, QStringLiteral("koszt_rzeczywisty"), l.ActualCost);
}

// Unlike a task line, a cost item stores its own project id, as there is no task row to find it
// through. ProjectCode is not stored and comes back by a join on the project.
void BindBillingCost(TDbQuery& q, const TProjectBillingCost& c)
{
    SetParamInt(q, QStringLiteral("id_projekt"), c.ProjectId);
    SetParamInt(q, QStringLiteral("kolejnosc"), c.Position);
    SetParamInt(q, QStringLiteral("zrodlo"), CostSourceCode(c.Source));
    SetParamInt(q, QStringLiteral("id_zrodla"), c.SourceId);
    SetParamInt(q, QStringLiteral("pozycja_zrodla"), c.LineNo);
    SetParamText(q, QStringLiteral("nazwa"), c.Name);
    SetParamText(q, QStringLiteral("numer_dokumentu"), c.DocumentNo);
    SetParamCurrency(q, QStringLiteral("koszt"), c.Cost);
    SetParamCurrency(q, QStringLiteral("narzut"), c.MarkupPercent);
    SetParamCurrency(q, QStringLiteral("netto"), c.Net);
    SetParamText(q, QStringLiteral("stawka_vat"), c.VatRate);
}

} // namespace

// Costs come from the provider, but which of them are billed is known from the billing tables
// here. The two are joined in memory by source, source id and line number.
TProjectCosts TProjectRepository::LoadCosts(int ACompanyId, int AProjectId)
{
    // Without a cost provider there are simply no costs; CalculateBilling tests for that case
    // itself to give a clearer error.
    if (!FCosts)
        return {};
    TProjectCosts costs = FCosts->GetCosts(ACompanyId, AProjectId);
    // Clears whatever link the provider filled in, so a cost counts as billed just when a row
    // below says so.
    for (TProjectCost& c : costs) {
        c.BillingId = 0;
        c.BillingNumber.clear();
    }
    if (costs.empty())
        return costs;
    // Reads the billed costs of the whole company, not of one project, so many rows may have no
    // match in the list.
    TDbQuery q(*FConnection, QStringLiteral("SELECT rk.zrodlo, rk.id_zrodla, rk.pozycja_zrodla, r.id, r.rok, r.numer_kolejny "
                                            "FROM projekt_rozliczenie_koszt rk INNER JOIN projekt_rozliczenie r ON "
                                            "r.id = rk.id_rozliczenie WHERE r.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int at = IndexOfCost(costs, CostSourceFromCode(row.Int("zrodlo")), row.Int("id_zrodla"),
                                   row.Int("pozycja_zrodla"));
        // Billed, but not among the costs asked for: it belongs to another project or the provider
        // no longer reports it.
        if (at < 0)
            continue;
        costs[at].BillingId = row.Int("id");
        costs[at].BillingNumber = FormatBillingNumber(row.Int("numer_kolejny"), row.Int("rok"));
    }
    return costs;
}

// Oldest first, then by document number, then by line within the document. The sort is stable, so
// costs equal in all three keep the provider's order.
TProjectCosts TProjectRepository::GetCosts(int ACompanyId, int AProjectId)
{
    TProjectCosts costs = LoadCosts(ACompanyId, AProjectId);
    std::stable_sort(costs.begin(), costs.end(), [](const TProjectCost& A, const TProjectCost& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        if (const int c = CompareDocumentNo(A.DocumentNo, B.DocumentNo); c != 0)
            return c < 0;
        return A.LineNo < B.LineNo;
    });
    return costs;
}

TProjectRevenues TProjectRepository::GetRevenues(int ACompanyId, int AProjectId)
{
    if (!FRevenues)
        return {};
    TProjectRevenues revenues = FRevenues->GetRevenues(ACompanyId, AProjectId);
    std::stable_sort(revenues.begin(), revenues.end(), [](const TProjectRevenue& A, const TProjectRevenue& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        return CompareDocumentNo(A.DocumentNo, B.DocumentNo) < 0;
    });
    return revenues;
}

// Removing blocked costs keeps the order that GetCosts set up. The blocker depends on the
// BillingId filled in by LoadCosts, so the list must come through it.
TProjectCosts TProjectRepository::GetUnbilledCosts(int ACompanyId, int AProjectId)
{
    TProjectCosts costs = GetCosts(ACompanyId, AProjectId);
    costs.erase(std::remove_if(costs.begin(), costs.end(),
                               [](const TProjectCost& c) { return !CostBillingBlocker(c).isEmpty(); }),
                costs.end());
    return costs;
}

// Lists the billings that hold any line of the document, for which the line number is left out of
// the condition. DISTINCT keeps a billing with several lines of that document from being named
// twice. Empty when the document is not billed.
QString TProjectRepository::BilledCostNumbers(TProjectCostSource ASource, int ASourceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT r.rok, r.numer_kolejny FROM projekt_rozliczenie_koszt rk "
                                            "INNER JOIN projekt_rozliczenie r ON r.id = rk.id_rozliczenie WHERE "
                                            "rk.zrodlo = :zrodlo AND rk.id_zrodla = :id_zrodla ORDER BY r.rok, "
                                            "r.numer_kolejny"));
    SetParamInt(q, QStringLiteral("zrodlo"), CostSourceCode(ASource));
    SetParamInt(q, QStringLiteral("id_zrodla"), ASourceId);
    QStringList numbers;
    // Column 0 is the year and column 1 the sequence, while the formatter takes the sequence
    // first.
    for (q.Open(); !q.Eof(); q.Next())
        numbers << FormatBillingNumber(q.Fields(1).AsInteger(), q.Fields(0).AsInteger());
    return numbers.join(QStringLiteral(", "));
}

// Reads billings in three queries, headers, lines and costs, instead of two more for each billing.
// The condition is pasted into all three, so it must refer to the billing table by the alias r and
// use :id or :id_firma. It is SQL text, so callers pass fixed strings and put the value in AValue.
TProjectBillings TProjectRepository::QueryBillings(const QString& ACondition, int AValue)
{
    TProjectBillings billings;
    // Sets the one value under both names, because the condition uses either the billing id or the
    // company id.
    const auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id"), AValue);
        SetParamInt(q, QStringLiteral("id_firma"), AValue);
    };
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma, rok, numer_kolejny, data, klient_nazwa, klient_nip, "
                                                "podstawa, stan, id_faktura, numer_faktury, uwagi, utworzyl, "
                                                "data_utworzenia, zmienil, data_modyfikacji, wersja FROM "
                                                "projekt_rozliczenie r WHERE %1 ORDER BY data DESC, rok DESC, "
                                                "numer_kolejny DESC")
                                     .arg(ACondition));
        bind(q);
        TDbRow r(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TProjectBilling b;
            b.Id = r.Int("id");
            b.CompanyId = r.Int("id_firma");
            b.Year = r.Int("rok");
            b.Sequence = r.Int("numer_kolejny");
            // Drops any time of day, so dates compare as whole days.
            b.Date = std::trunc(r.DateTime("data"));
            b.ClientName = r.Text("klient_nazwa");
            b.ClientNip = r.Text("klient_nip");
            // Code 1 is planned and anything else reads as actual. For the state below, 2 is
            // invoiced and anything else is prepared.
            b.Basis = r.Int("podstawa") == 1 ? TBillingBasis::bbPlanned : TBillingBasis::bbActual;
            b.State = r.Int("stan") == 2 ? TBillingState::blsInvoiced : TBillingState::blsPrepared;
            b.InvoiceId = r.Int("id_faktura");
            b.InvoiceNumber = r.Text("numer_faktury");
            b.Notes = r.Text("uwagi");
            b.CreatedBy = r.Text("utworzyl");
            b.CreatedAt = r.DateTime("data_utworzenia");
            b.ModifiedBy = r.Text("zmienil");
            b.ModifiedAt = r.DateTime("data_modyfikacji");
            b.Version = r.Int("wersja");
            AddBilling(billings, b);
        }
    }
    // No headers means no children to attach, so the other two queries are skipped.
    if (billings.empty())
        return billings;
    // Maps a billing id to its place in the vector. The vector must not grow or be reordered from
    // here on, or the places would point to the wrong billing.
    QHash<int, int> indexOf;
    for (int i = 0; i < BillingCount(billings); ++i)
        indexOf.insert(billings[i].Id, i);
    // Lines and costs come with their billing's id; rows of a billing not read above are skipped.
    const auto eachChild = [&](const QString& ASql, const std::function<void(TDbRow&, TProjectBilling&)>& AAdd) {
        TDbQuery q(*FConnection, ASql.arg(ACondition));
        bind(q);
        TDbRow r(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto it = indexOf.constFind(r.Int("id_rozliczenie"));
            if (it != indexOf.constEnd())
                AAdd(r, billings[*it]);
        }
    };
    // The task number and project are taken from the task and project tables as they are now,
    // whereas the name, hours, rates and amounts are those saved with the line. Ordering by
    // position restores the sequence in which CalculateBilling numbered them.
    eachChild(QStringLiteral("SELECT rp.id, rp.id_rozliczenie, rp.id_zadanie, rp.kolejnosc, rp.nazwa, "
                             "rp.godziny, rp.stawka, rp.netto, rp.stawka_vat, rp.godziny_planowane, "
                             "rp.godziny_rzeczywiste, rp.stawka_wewnetrzna, rp.koszt_planowany, "
                             "rp.koszt_rzeczywisty, z.id_projekt, z.numer, p.kod FROM "
                             "projekt_rozliczenie_pozycja rp INNER JOIN projekt_rozliczenie r ON "
                             "r.id = rp.id_rozliczenie INNER JOIN zadanie z ON z.id = rp.id_zadanie "
                             "INNER JOIN projekt p ON p.id = z.id_projekt WHERE %1 ORDER BY "
                             "rp.id_rozliczenie, rp.kolejnosc, rp.id"),
              [](TDbRow& r, TProjectBilling& b) {
            TProjectBillingLine l;
            l.Id = r.Int("id");
            l.BillingId = r.Int("id_rozliczenie");
            l.TaskId = r.Int("id_zadanie");
            l.Position = r.Int("kolejnosc");
            l.Name = r.Text("nazwa");
            l.Hours = r.Money("godziny");
            l.Rate = r.Money("stawka");
            l.Net = r.Money("netto");
            l.VatRate = r.Text("stawka_vat");
            l.PlannedHours = r.Money("godziny_planowane");
            l.ActualHours = r.Money("godziny_rzeczywiste");
            l.InternalRate = r.Money("stawka_wewnetrzna");
            l.PlannedCost = r.Money("koszt_planowany");
            l.ActualCost = r.Money("koszt_rzeczywisty");
            l.ProjectId = r.Int("id_projekt");
            l.TaskNumberText = Format(QStringLiteral("%s-%d"), r.Text("kod"), r.Int("numer"));
            AddBillingLine(b, l);
        });
    // Here the project is the one saved with the cost item, and just its code is looked up.
    eachChild(QStringLiteral("SELECT rk.id, rk.id_rozliczenie, rk.id_projekt, rk.kolejnosc, rk.zrodlo, "
                             "rk.id_zrodla, rk.pozycja_zrodla, rk.nazwa, rk.numer_dokumentu, rk.koszt, "
                             "rk.narzut, rk.netto, rk.stawka_vat, p.kod FROM projekt_rozliczenie_koszt "
                             "rk INNER JOIN projekt_rozliczenie r ON r.id = rk.id_rozliczenie INNER "
                             "JOIN projekt p ON p.id = rk.id_projekt WHERE %1 ORDER BY "
                             "rk.id_rozliczenie, rk.kolejnosc, rk.id"),
              [](TDbRow& r, TProjectBilling& b) {
            TProjectBillingCost c;
            c.Id = r.Int("id");
            c.BillingId = r.Int("id_rozliczenie");
            c.ProjectId = r.Int("id_projekt");
            c.Position = r.Int("kolejnosc");
            c.Source = CostSourceFromCode(r.Int("zrodlo"));
            c.SourceId = r.Int("id_zrodla");
            c.LineNo = r.Int("pozycja_zrodla");
            c.Name = r.Text("nazwa");
            c.DocumentNo = r.Text("numer_dokumentu");
            c.Cost = r.Money("koszt");
            c.MarkupPercent = r.Money("narzut");
            c.Net = r.Money("netto");
            c.VatRate = r.Text("stawka_vat");
            c.ProjectCode = r.Text("kod");
            AddBillingCost(b, c);
        });
    return billings;
}

TProjectBillings TProjectRepository::GetBillings(int ACompanyId)
{
    return QueryBillings(QStringLiteral("r.id_firma = :id_firma"), ACompanyId);
}

// The result is reset first, so on false the caller holds an empty billing and not its previous
// contents.
bool TProjectRepository::FindBilling(int AId, TProjectBilling& ABilling)
{
    ABilling = TProjectBilling();
    const TProjectBillings found = QueryBillings(QStringLiteral("r.id = :id"), AId);
    if (found.empty())
        return false;
    ABilling = found.front();
    return true;
}

// For callers that cannot go on without the billing; FindBilling is for those that can.
TProjectBilling TProjectRepository::RequireBilling(int AId)
{
    TProjectBilling b;
    if (!FindBilling(AId, b))
        throw EProjectError(QStringLiteral("Nie znaleziono rozliczenia - mogło zostać usunięte."));
    return b;
}

// Rebuilds the billing from current data. Of the lines passed in, just the task ids are used, and
// of the costs the source key plus the document number for an error text; names, rates, markups
// and amounts set by the caller are replaced. New lists are built aside and moved in at the end,
// so an exception leaves ABilling as it was. Repeated tasks or costs are not caught here but by
// ValidateBilling, which SaveBilling runs next.
void TProjectRepository::CalculateBilling(TProjectBilling& ABilling)
{
    QHash<int, TProject> projects;
    TProjectClient client;
    bool haveClient = false;
    // Loads a project on first use and checks it once: same company, has a client, and the same
    // client as the projects before it. Later items of that project get the cached copy. The
    // reference points into the hash, and the next call may insert and move entries, so it has to
    // be used up before then.
    const auto projectOf = [&](int AProjectId, const QString& ACaption) -> const TProject& {
        if (const auto it = projects.constFind(AProjectId); it != projects.constEnd())
            return *it;
        TProject p;
        if (!FindProject(AProjectId, p))
            throw EProjectError(
                Format(QStringLiteral("Nie znaleziono projektu pozycji %s - mógł zostać usunięty."), ACaption));
        if (p.CompanyId != ABilling.CompanyId)
            throw EProjectError(Format(QStringLiteral("%s należy do projektu innej firmy."), ACaption));
        const TProjectClient own = ProjectClient(p);
        if (IsEmptyClient(own))
            throw EProjectError(
                Format(QStringLiteral("Projekt %s nie ma klienta - uzupełnij klienta w danych projektu."), p.Code));
        // The first project met sets the client, and lines are handled before costs. Its spelling
        // of the name goes on the billing, even if another project with the same NIP writes it
        // differently.
        if (!haveClient) {
            client = own;
            haveClient = true;
        } else if (!SameClient(own, client)) {
            throw EProjectError(Format(QStringLiteral("Rozliczenie obejmuje zadania i koszty jednego klienta - projekt %s "
                                                      "ma klienta %s, a pozostałe pozycje - %s."),
                                       p.Code, ClientCaption(own), ClientCaption(client)));
        }
        return *projects.insert(AProjectId, p);
    };
    const bool actual = ABilling.Basis == TBillingBasis::bbActual;
    TProjectBillingLines lines;
    for (const TProjectBillingLine& wanted : ABilling.Lines) {
        TTask task;
        if (!FindTask(wanted.TaskId, task))
            throw EProjectError(QStringLiteral("Nie znaleziono zadania rozliczenia - mogło zostać usunięte."));
        // When billing 12 is saved again, its tasks already carry BillingId 12 and would block
        // themselves. The link is cleared on the local copy alone; a task on billing 9 keeps it
        // and is refused.
        if (ABilling.Id != 0 && task.BillingId == ABilling.Id) {
            task.BillingId = 0;
            task.BillingNumber.clear();
        }
        if (const QString blocker = TaskBillingBlocker(task); !blocker.isEmpty())
            throw EProjectError(blocker);
        const TProject& project = projectOf(task.ProjectId, QStringLiteral("Zadanie ") + task.NumberText());
        TProjectBillingLine line = MakeBillingLine(task, project, actual);
        line.BillingId = ABilling.Id;
        // Positions are renumbered from 1 in the order given, so removing a line leaves no gap.
        line.Position = int(lines.size()) + 1;
        lines.push_back(line);
    }
    TProjectBillingCosts items;
    if (!ABilling.Costs.empty()) {
        // Without this test LoadCosts would return an empty list, and the first cost would be
        // reported as no longer assigned to a project.
        if (!FCosts)
            throw EProjectError(
                QStringLiteral("Refaktura kosztów wymaga programu z dokumentami kosztowymi (np. Solvik)."));
        // Passes zero as the project because one billing may take costs from several projects of a
        // client. Order does not matter for the lookup by key, so the sorting of GetCosts is not
        // needed.
        TProjectCosts costs = LoadCosts(ABilling.CompanyId, 0);
        for (const TProjectBillingCost& wanted : ABilling.Costs) {
            const int at = IndexOfCost(costs, wanted.Source, wanted.SourceId, wanted.LineNo);
            if (at < 0)
                throw EProjectError(Format(QStringLiteral("Koszt %s %s nie jest już przypisany do projektu (dokument "
                                                          "zmieniony albo usunięty) - odśwież listę kosztów."),
                                           CostSourceCaption(wanted.Source), wanted.DocumentNo));
            // A copy, for the same reason as with tasks: the billing's own link is lifted so that
            // it does not block the cost.
            TProjectCost cost = costs[at];
            if (ABilling.Id != 0 && cost.BillingId == ABilling.Id) {
                cost.BillingId = 0;
                cost.BillingNumber.clear();
            }
            if (const QString blocker = CostBillingBlocker(cost); !blocker.isEmpty())
                throw EProjectError(blocker);
            const TProject& project = projectOf(cost.ProjectId, QStringLiteral("Koszt ") + CostCaption(cost));
            TProjectBillingCost item = MakeBillingCost(cost, project);
            item.BillingId = ABilling.Id;
            item.Position = int(items.size()) + 1;
            items.push_back(item);
        }
    }
    // With no lines and no costs the client ends up empty; ValidateBilling reports the missing
    // items first.
    ABilling.Lines = std::move(lines);
    ABilling.Costs = std::move(items);
    ABilling.ClientName = haveClient ? client.Name : QString();
    ABilling.ClientNip = haveClient ? client.Nip : QString();
}

// Adds a billing when Id is zero and otherwise updates it. Everything is done on a copy: rights,
// stored state and version are checked first, then the content is recalculated and validated, and
// just then written. If a check throws, the caller's ABilling still holds what the user entered.
void TProjectRepository::SaveBilling(TProjectBilling& ABilling, const QString& AUser)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode,
                                       ABilling.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TProjectBilling billing = ABilling;
    billing.Date = std::trunc(billing.Date);
    billing.Notes = billing.Notes.trimmed();
    // Saving does not set or change an invoice link, whatever the caller passes. That goes through
    // SetBillingInvoice and ClearBillingInvoice.
    billing.State = TBillingState::blsPrepared;
    billing.InvoiceId = 0;
    billing.InvoiceNumber.clear();
    if (billing.Id != 0) {
        const TProjectBilling stored = RequireBilling(billing.Id);
        if (stored.CompanyId != billing.CompanyId)
            throw EProjectError(QStringLiteral("Rozliczenia nie można przenieść do innej firmy."));
        // Tests the stored state, since the state in the copy has just been overwritten.
        if (!BillingIsPrepared(stored))
            throw EProjectError(Format(QStringLiteral("Rozliczenie %s jest zafakturowane - aby je zmienić, najpierw "
                                                      "odłącz fakturę."),
                                       BillingNumberText(stored)));
        // An early check, before the work of recalculating. A change that slips in after this read
        // is left to the versioned update below.
        if (stored.Version != billing.Version)
            throw EProjectConflictError(Format(BillingSaveConflict, BillingNumberText(stored)));
        // The number stays with the billing: 7/2024 redated to 2025 is still 7/2024. These four
        // values are not in the update's column list and are restored so that the copy agrees with
        // the stored row.
        billing.Year = stored.Year;
        billing.Sequence = stored.Sequence;
        billing.CreatedBy = stored.CreatedBy;
        billing.CreatedAt = stored.CreatedAt;
    }
    CalculateBilling(billing);
    if (const QString invalid = ValidateBilling(billing); !invalid.isEmpty())
        throw EProjectError(invalid);
    // One moment for the whole save, so a new billing has equal creation and modification times.
    const TDateTime stamp = Now();
    InTransaction([&] {
        // The header is updated before its lines are touched, so a version conflict throws while
        // the old lines are still there.
        if (billing.Id != 0) {
            TDbQuery q(*FConnection,
                       DbVersionedUpdateSql(QStringLiteral("projekt_rozliczenie"),
                                            DbColumnList(QStringLiteral("data, klient_nazwa, klient_nip, podstawa, uwagi, "
                                                                        "zmienil, data_modyfikacji"))));
            SetParamDate(q, QStringLiteral("data"), billing.Date);
            SetParamText(q, QStringLiteral("klient_nazwa"), billing.ClientName);
            SetParamText(q, QStringLiteral("klient_nip"), billing.ClientNip);
            SetParamInt(q, QStringLiteral("podstawa"), BillingBasisCode(billing.Basis));
            SetParamText(q, QStringLiteral("uwagi"), billing.Notes);
            SetParamText(q, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), stamp);
            DbExecVersionedUpdate(q, QStringLiteral("projekt_rozliczenie"), billing.Id, billing.Version, [&](const QString&) {
                throw EProjectConflictError(Format(BillingSaveConflict, BillingNumberText(billing)));
            });
            // Lines and costs are not compared with the stored ones: the old rows are deleted and
            // the full new set is inserted below. Their row ids should therefore not be relied on
            // from one save to the next.
            for (const char* table : {"projekt_rozliczenie_pozycja", "projekt_rozliczenie_koszt"}) {
                TDbQuery d(*FConnection, QStringLiteral("DELETE FROM %1 WHERE id_rozliczenie = :id_rozliczenie")
                                             .arg(QString::fromLatin1(table)));
                SetParamInt(d, QStringLiteral("id_rozliczenie"), billing.Id);
                d.ExecSQL();
            }
        } else {
            int month = 0, day = 0;
            // Fills billing.Year directly; the month and day are needed just for the call.
            DecodeDate(billing.Date, billing.Year, month, day);
            TDbQuery m(*FConnection, QStringLiteral("SELECT MAX(numer_kolejny) FROM projekt_rozliczenie WHERE "
                                                    "id_firma = :id_firma AND rok = :rok"));
            SetParamInt(m, QStringLiteral("id_firma"), billing.CompanyId);
            SetParamInt(m, QStringLiteral("rok"), billing.Year);
            m.Open();
            // MAX over no rows gives null, which counts as 0, so a company's first billing of a
            // year gets 1. If the highest existing number is 7, the next is 8. Read inside the
            // same InTransaction call as the insert that uses it.
            billing.Sequence = (m.Eof() || m.Fields(0).IsNull() ? 0 : m.Fields(0).AsInteger()) + 1;
            // The new id has to be in billing.Id before the lines are written, as they refer to
            // it. The invoice columns are not listed, since a new billing has no invoice.
            billing.Id = DbInsertReturningId(
                *FConnection, QStringLiteral("projekt_rozliczenie"),
                DbColumnList(QStringLiteral("id_firma, rok, numer_kolejny, data, klient_nazwa, klient_nip, podstawa, stan, "
                                            "uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja")),
                [&](TDbQuery& q) {
                    SetParamInt(q, QStringLiteral("id_firma"), billing.CompanyId);
                    SetParamInt(q, QStringLiteral("rok"), billing.Year);
                    SetParamInt(q, QStringLiteral("numer_kolejny"), billing.Sequence);
                    SetParamDate(q, QStringLiteral("data"), billing.Date);
                    SetParamText(q, QStringLiteral("klient_nazwa"), billing.ClientName);
                    SetParamText(q, QStringLiteral("klient_nip"), billing.ClientNip);
                    SetParamInt(q, QStringLiteral("podstawa"), BillingBasisCode(billing.Basis));
                    SetParamInt(q, QStringLiteral("stan"), BillingStateCode(TBillingState::blsPrepared));
                    SetParamText(q, QStringLiteral("uwagi"), billing.Notes);
                    SetParamText(q, QStringLiteral("utworzyl"), AUser);
                    SetParamDateTime(q, QStringLiteral("data_utworzenia"), stamp);
                    SetParamText(q, QStringLiteral("zmienil"), AUser);
                    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), stamp);
                    SetParamInt(q, QStringLiteral("wersja"), 0);
                });
        }
        // One insert statement serves all lines. Its parameters are set again for each row, so a
        // column added to this list also needs a value in BindBillingLine, and one added for costs
        // needs it in BindBillingCost.
        TDbQuery line(*FConnection,
                      DbInsertSql(*FConnection, QStringLiteral("projekt_rozliczenie_pozycja"),
                                  DbColumnList(QStringLiteral("id_rozliczenie, id_zadanie, kolejnosc, nazwa, godziny, "
                                                              "stawka, netto, stawka_vat, godziny_planowane, "
                                                              "godziny_rzeczywiste, stawka_wewnetrzna, koszt_planowany, "
                                                              "koszt_rzeczywisty")),
                                  false));
        for (const TProjectBillingLine& l : billing.Lines) {
            SetParamInt(line, QStringLiteral("id_rozliczenie"), billing.Id);
            BindBillingLine(line, l);
            line.ExecSQL();
        }
        TDbQuery cost(*FConnection,
                      DbInsertSql(*FConnection, QStringLiteral("projekt_rozliczenie_koszt"),
                                  DbColumnList(QStringLiteral("id_rozliczenie, id_projekt, kolejnosc, zrodlo, id_zrodla, "
                                                              "pozycja_zrodla, nazwa, numer_dokumentu, koszt, narzut, "
                                                              "netto, stawka_vat")),
                                  false));
        for (const TProjectBillingCost& c : billing.Costs) {
            SetParamInt(cost, QStringLiteral("id_rozliczenie"), billing.Id);
            BindBillingCost(cost, c);
            cost.ExecSQL();
        }
    });
    // Reads the billing back, so the caller gets the assigned number, the row ids and the current
    // version. Without that version a second save of the same object could end in a conflict.
    FindBilling(billing.Id, ABilling);
}

// A billing that is already gone is not an error, so deleting twice does nothing the second time.
// An invoiced one must first be released with ClearBillingInvoice.
void TProjectRepository::DeleteBilling(int AId)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upDelete);
    TProjectBilling b;
    if (!FindBilling(AId, b))
        return;
    if (!BillingIsPrepared(b))
        throw EProjectError(Format(QStringLiteral("Rozliczenie %s jest zafakturowane - aby je usunąć, najpierw odłącz "
                                                  "fakturę."),
                                   BillingNumberText(b)));
    // Lines and costs go before the billing they refer to. Once the cost rows are gone, LoadCosts
    // no longer marks those costs as billed. All three statements name the parameter :id, so one
    // binding fits them.
    InTransaction([&] {
        for (const char* sql : {"DELETE FROM projekt_rozliczenie_pozycja WHERE id_rozliczenie = :id",
                                "DELETE FROM projekt_rozliczenie_koszt WHERE id_rozliczenie = :id",
                                "DELETE FROM projekt_rozliczenie WHERE id = :id"}) {
            TDbQuery q(*FConnection, QString::fromLatin1(sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
    });
}

// Refuses a billing that already has an invoice, so a link is not replaced silently; it has to be
// cleared first.
void TProjectRepository::SetBillingInvoice(int AId, int AExpectedVersion, int AInvoiceId, const QString& AInvoiceNumber,
                                           const QString& AUser)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    const TProjectBilling b = RequireBilling(AId);
    if (!BillingIsPrepared(b))
        throw EProjectError(
            Format(QStringLiteral("Rozliczenie %s ma już fakturę %s."), BillingNumberText(b), b.InvoiceNumber));
    SetInvoiceState(b, AExpectedVersion, TBillingState::blsInvoiced, AInvoiceId, AInvoiceNumber, AUser);
}

void TProjectRepository::ClearBillingInvoice(int AId, int AExpectedVersion, const QString& AUser)
{
    RequireSessionRight<EProjectError>(ProjectFunctionCode, TUserPermission::upEdit);
    const TProjectBilling b = RequireBilling(AId);
    // Nothing to clear, so it returns without comparing versions or writing anything.
    if (BillingIsPrepared(b))
        return;
    // Id zero and an empty number remove the link, and validation does not ask for a number in the
    // prepared state.
    SetInvoiceState(b, AExpectedVersion, TBillingState::blsPrepared, 0, {}, AUser);
}

// Shared by setting and clearing the invoice. ABilling must have been read just before, because
// its version guards the update; the state change itself was already judged by the caller.
void TProjectRepository::SetInvoiceState(const TProjectBilling& ABilling, int AExpectedVersion, TBillingState AState,
                                         int AInvoiceId, const QString& AInvoiceNumber, const QString& AUser)
{
    // A negative expected version skips this comparison, for callers that hold no version. The
    // update below still checks the version just read, so a change made in between is noticed
    // either way.
    if (AExpectedVersion >= 0 && AExpectedVersion != ABilling.Version)
        throw EProjectConflictError(Format(BillingLinkConflict, BillingNumberText(ABilling)));
    TProjectBilling linked = ABilling;
    linked.State = AState;
    linked.InvoiceId = AInvoiceId;
    linked.InvoiceNumber = AInvoiceNumber.trimmed();
    // Checks the whole stored billing again, not just the invoice fields, so a saved line that
    // breaks a rule stops the link as well. For the invoiced state this is where a missing id and
    // blank number are refused.
    if (const QString invalid = ValidateBilling(linked); !invalid.isEmpty())
        throw EProjectError(invalid);
    // Writes the state, invoice fields and modification stamp alone; lines, costs and amounts stay
    // as they were saved.
    TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("projekt_rozliczenie"),
                                                  DbColumnList(QStringLiteral("stan, id_faktura, numer_faktury, zmienil, "
                                                                              "data_modyfikacji"))));
    SetParamInt(q, QStringLiteral("stan"), BillingStateCode(AState));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId, true);
    SetParamText(q, QStringLiteral("numer_faktury"), linked.InvoiceNumber);
    SetParamText(q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    DbExecVersionedUpdate(q, QStringLiteral("projekt_rozliczenie"), ABilling.Id, ABilling.Version, [&](const QString&) {
        throw EProjectConflictError(Format(BillingLinkConflict, BillingNumberText(ABilling)));
    });
}
