/*
 * Keeps a company's dictionary of pay component templates, the components that employment
 * contracts take from it, and the lookups that give the payroll calculation those in force. Saves
 * work on a copy: they check the right, normalise, validate, compare with stored rows, write
 * inside ChangeAndRecalculate and read the record back for the caller. A contract component is
 * read joined with its template, so its name, kind, flags and method come from the dictionary row
 * and a template change reaches the contracts using it. That is why a template save passes the
 * persons of those contracts to the recalculation. The calculation's lookups read through the
 * connection they are given.
 */
#include "payroll/additions/uPayComponentCatalog.h"

#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>
#include <cmath>

namespace {

QString CatalogParam(const char* AName) { return QString::fromLatin1(AName); }

// Also the table whose existence MonthComponents and DayComponents test before they query it.
const QString ContractTable = QStringLiteral("umowa_o_prace_skladnik");
// One map serves both directions: ReadTemplate fills the record from it, and SaveTemplate takes
// the column names and the bound values from it. A column added here must also be added to the
// SELECT of QueryTemplates.
const TDbColumnMap<TPayComponentTemplate> TemplateMap =
    TDbColumnMap<TPayComponentTemplate>()
        .Text("nazwa", &TPayComponentTemplate::Name)
        .Coded("rodzaj", &TPayComponentTemplate::Kind, PayComponentKindToDb, PayComponentKindFromDb)
        .Money("kwota", &TPayComponentTemplate::Amount)
        .Flag("staly", &TPayComponentTemplate::Fixed)
        .Flag("zus", &TPayComponentTemplate::Zus)
        .Flag("pit", &TPayComponentTemplate::Pit)
        .Flag("chorobowe", &TPayComponentTemplate::SicknessBase)
        .Flag("aktywny", &TPayComponentTemplate::Active)
        .Text("uwagi", &TPayComponentTemplate::Notes)
        .Coded("sposob", &TPayComponentTemplate::Method, PayComponentMethodToDb, PayComponentMethodFromDb)
        .Money("procent", &TPayComponentTemplate::Percent)
        .Int("staz_od_lat", &TPayComponentTemplate::SeniorityFrom)
        .Money("procent_max", &TPayComponentTemplate::PercentMax);

// Halves go away from zero, so 2.345 becomes 2.35 and -2.345 becomes -2.35. Percentages pass
// through here before they are validated, so the value checked is the value stored.
Currency ToHundredths(Currency AValue) { return AValue.Round(2, TRoundingMode::HalfAwayFromZero); }

// The template dictionary's writes: either window's function; a contract's components: the contracts'.
void RequireTemplateRight(TUserPermission ARight)
{
    // The contracts right is tried first without an error; only when it is missing does the
    // payrolls right decide, and the refusal then names that function.
    if (!SessionHasRight(EmploymentContractsFunction, ARight))
        RequireSessionRight<EPayrollError>(PayrollsFunction, ARight);
}

// Stricter than RequireTemplateRight: a right to the payrolls function alone is not enough here.
void RequireComponentRight(TUserPermission ARight) { RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ARight); }

TPayComponentTemplate ReadTemplate(const TDbRow& R)
{
    TPayComponentTemplate t;
    PayrollRowCompanyRecord(R, TemplateMap, t);
    // A count of component rows, not of contracts: a contract holding the template in two separate
    // periods adds 2. SaveTemplate refuses to change the method while this is above zero.
    t.UsageCount = R.Int("uzycia");
    return t;
}

// A contract's component: the template's percent is written beside these, and read by the method.
const TDbColumnMap<TContractPayComponent> ContractComponentMap =
    TDbColumnMap<TContractPayComponent>()
        .Int("id_umowa_o_prace", &TContractPayComponent::ContractId)
        .Int("id_pelvan_skladnik", &TContractPayComponent::TemplateId)
        .Money("kwota", &TContractPayComponent::Amount)
        .Day("data_od", &TContractPayComponent::ValidFrom)
        .Day("data_do", &TContractPayComponent::ValidTo)
        .Text("uwagi", &TContractPayComponent::Notes);

// Builds one record from two tables. The amount, days, notes and own percent belong to the
// contract; the company, name, kind, flags and method come from the template as it stands now.
TContractPayComponent ReadComponent(const TDbRow& R)
{
    TContractPayComponent c;
    c.Id = R.Int("id");
    ContractComponentMap.Read(R, c);
    c.CreatedBy = R.Text("utworzyl");
    // An empty date column becomes 0, which stands for no date in these records.
    c.CreatedAt = R.IsNull("data_utworzenia") ? TDateTime(0) : R.DateTime("data_utworzenia");
    c.ModifiedBy = R.Text("zmienil");
    c.ModifiedAt = R.IsNull("data_modyfikacji") ? TDateTime(0) : R.DateTime("data_modyfikacji");
    c.CompanyId = R.Int("id_firma");
    c.Name = R.Text("nazwa");
    c.Kind = PayComponentKindFromDb(R.Int("rodzaj"));
    c.Fixed = PayrollRowFlag(R, "staly");
    c.Zus = PayrollRowFlag(R, "zus");
    c.Pit = PayrollRowFlag(R, "pit");
    c.SicknessBase = PayrollRowFlag(R, "chorobowe");
    c.Method = PayComponentMethodFromDb(R.Int("sposob"));
    // Two different percentages: "procent" is the contract's own column, while "procent_rok" is
    // the alias QueryContractComponents gives the template's percent. The method decides which is
    // kept. A seniority template with 1 percent, from 5 years, at most 20, gives YearPercent 1,
    // SeniorityFrom 5, PercentMax 20 and Percent 0; a basic-percent component with its own 10
    // gives Percent 10 and zero in the other three.
    const Currency own = R.Money("procent"), perYear = R.Money("procent_rok");
    const int from = R.Int("staz_od_lat");
    const Currency max = R.Money("procent_max");
    c.Percent = c.Method == TPayComponentMethod::pcmBasicPercent ? own : Currency();
    const bool seniority = c.Method == TPayComponentMethod::pcmSeniority;
    c.YearPercent = seniority ? perYear : Currency();
    c.SeniorityFrom = seniority ? from : 0;
    c.PercentMax = seniority ? max : Currency();
    return c;
}

} // namespace

TPayComponentCatalog::TPayComponentCatalog(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // The methods that go through FPayroll use it without testing it, so a missing repository is
    // refused at construction.
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Słownik składników wynagrodzenia wymaga repozytorium kadr i płac."));
}

// ---- templates -----------------------------------------------------------------------------------------

TPayComponentTemplates TPayComponentCatalog::QueryTemplates(const QString& ACondition, qint32 AId)
{
    // ACondition becomes part of the SQL text, so it must be a fixed condition on alias k with the
    // single parameter :id, to which AId is bound. The subquery counts uses for each template,
    // zero included.
    const QString sql = QStringLiteral("SELECT k.id, k.id_firma, k.nazwa, k.rodzaj, k.kwota, k.staly, k.zus, k.pit, k.chorobowe, "
                                       "k.aktywny, k.uwagi, k.utworzyl, k.data_utworzenia, k.zmienil, k.data_modyfikacji, k.wersja, "
                                       "k.sposob, k.procent, k.staz_od_lat, k.procent_max, (SELECT COUNT(*) FROM umowa_o_prace_skladnik s "
                                       "WHERE s.id_pelvan_skladnik = k.id) AS uzycia FROM pelvan_skladnik k WHERE ")
                        + ACondition;
    TPayComponentTemplates list = PayrollReadRows(FPayroll->Connection(), sql, {CatalogParam("id")}, {AId}, ReadTemplate);
    // Sorted here and not in SQL; templates with equal names follow their id, so the order is
    // stable between reads.
    PayrollSortByName(list, &TPayComponentTemplate::Name, [](const TPayComponentTemplate& T) { return T.Id; });
    return list;
}

TPayComponentTemplates TPayComponentCatalog::GetTemplates(qint32 ACompanyId, bool AActiveOnly)
{
    TPayComponentTemplates list = QueryTemplates(QStringLiteral("k.id_firma = :id"), ACompanyId);
    if (AActiveOnly)
        list.removeIf([](const TPayComponentTemplate& T) { return !T.Active; });
    return list;
}

bool TPayComponentCatalog::FindTemplate(qint32 AId, TPayComponentTemplate& ATemplate)
{
    // When nothing is found the output is reset to an empty template, so the caller can't go on
    // with values left from before.
    const TPayComponentTemplates found = QueryTemplates(QStringLiteral("k.id = :id"), AId);
    ATemplate = found.isEmpty() ? TPayComponentTemplate() : found.first();
    return !found.isEmpty();
}

QStringList TPayComponentCatalog::TemplateUsage(qint32 ATemplateId)
{
    // DISTINCT folds several periods of one contract into one line, so this list can be shorter
    // than UsageCount.
    return PayrollReadRows(FPayroll->Connection(),
                           QStringLiteral("SELECT DISTINCT u.numer, w.nazwisko, w.imie FROM umowa_o_prace_skladnik s JOIN umowa_o_prace u ON "
                                          "u.id = s.id_umowa_o_prace JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca WHERE "
                                          "s.id_pelvan_skladnik = :id ORDER BY u.numer"),
                           {CatalogParam("id")}, {ATemplateId},
                           [](const TDbRow& R) { return R.Text("numer") + QStringLiteral(" - ") + PayrollRowPersonName(R); });
}

QList<qint32> TPayComponentCatalog::TemplatePersons(qint32 ATemplateId)
{
    // Contracts are not filtered by date, so persons whose contract or component has ended are
    // returned too. A person with two contracts using the template appears once.
    return PayrollReadRows(FPayroll->Connection(),
                           QStringLiteral("SELECT DISTINCT u.id_umowa_wykonawca FROM umowa_o_prace_skladnik s JOIN umowa_o_prace u ON "
                                          "u.id = s.id_umowa_o_prace WHERE s.id_pelvan_skladnik = :id"),
                           {CatalogParam("id")}, {ATemplateId}, [](const TDbRow& R) { return R.Int("id_umowa_wykonawca"); });
}

void TPayComponentCatalog::SaveTemplate(TPayComponentTemplate& ATemplate, const QString& AUser)
{
    // Id 0 means a new record and needs the right to add; otherwise the right to edit is needed.
    RequireTemplateRight(ATemplate.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // All changes go to a copy, so a refused save leaves the caller's record as it was. ATemplate
    // is filled only by the read at the end.
    TPayComponentTemplate t = ATemplate;
    t.Name = t.Name.trimmed();
    t.Notes = t.Notes.trimmed();
    // Amount and percent exclude each other: a fixed-amount template loses its percent, the other
    // methods lose the amount. Values left from a method chosen earlier are therefore not stored.
    if (t.Method == TPayComponentMethod::pcmAmount)
        t.Percent = {};
    else
        t.Amount = {};
    if (t.Method != TPayComponentMethod::pcmSeniority) {
        t.SeniorityFrom = 0;
        t.PercentMax = {};
    }
    // Rounding comes before validation; done afterwards, a value could pass the check and be
    // stored as a different one.
    t.Percent = ToHundredths(t.Percent);
    t.PercentMax = ToHundredths(t.PercentMax);
    t.Amount = RoundMoney(t.Amount);
    if (const TPayrollValidationResult v = ValidatePayComponentTemplate(t); !v.Valid)
        throw EPayrollError(v.Message);
    FPayroll->RequireCompany(t.CompanyId);
    // Unused templates are included, so their names stay taken as well. The same list supplies the
    // stored row below.
    const TPayComponentTemplates all = GetTemplates(t.CompanyId, false);
    // A one-element list goes to IndexOfName so that names are compared by the helper's own rule;
    // index 0 means a match. The record's own id is skipped, or saving without a new name would
    // clash with itself.
    for (const TPayComponentTemplate& other : all)
        if (other.Id != t.Id && TPayComponentTemplateArrayHelper::IndexOfName({other}, t.Name) == 0)
            throw EPayrollError(Format(QStringLiteral("Składnik „%s” już jest w słowniku firmy - zmień nazwę."), t.Name));
    QList<qint32> persons;
    if (t.Id != 0) {
        // The search covers only the templates of t.CompanyId, so an id that belongs to another
        // company also ends as not found.
        const int at = TPayComponentTemplateArrayHelper::IndexOf(all, t.Id);
        if (at < 0)
            throw EPayrollError(QStringLiteral("Nie znaleziono składnika słownika - mógł zostać usunięty."));
        const TPayComponentTemplate& stored = all[at];
        // An early check that can name the user who made the other change. The version also goes
        // into the write below, for a change made between this read and that write.
        if (stored.Version != t.Version)
            throw EPayrollConflictError(
                Format(QStringLiteral("Składnik „%s” zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."), stored.Name,
                       stored.ModifiedBy));
        // Contract rows hold either an amount or a percent, depending on the method. After a
        // switch from amount to basic percent, rows already in contracts would carry an amount
        // that no longer applies and a percent of zero.
        if (stored.Method != t.Method && stored.UsageCount > 0)
            throw EPayrollError(Format(QStringLiteral("Składnik „%s” jest w umowach o pracę (%d) - nie ma możliwości zmiany sposobu wyliczenia („%s”). "
                                                      "Dodaj nowy składnik albo usuń ten z umów."),
                                       stored.Name, stored.UsageCount, PayComponentMethodText(stored.Method)));
        // Filled for an existing template only; a new one is in no contract yet, so the list stays
        // empty.
        persons = TemplatePersons(t.Id);
    }
    const TDateTime stamp = FPayroll->Now();
    qint32 id = t.Id;
    // The write is handed over together with the affected persons, because their contract
    // components take the kind, flags and seniority settings from this row.
    FPayroll->ChangeAndRecalculate(persons, [&] {
        id = PayrollWriteVersioned(
            FPayroll->Connection(), CatalogParam("pelvan_skladnik"), TemplateMap.Names(), t.Id, t.Version, AUser.trimmed(), stamp,
            PayrollBindCompanyRecord(TemplateMap, t),
            Format(QStringLiteral("Składnik „%s” zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), t.Name));
    });
    // Read back so that the caller holds the new id, version and stamps; with the old version its
    // next save would be refused as a conflict.
    if (!FindTemplate(id, ATemplate))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego składnika słownika."));
}

void TPayComponentCatalog::DeleteTemplate(qint32 AId)
{
    RequireTemplateRight(TUserPermission::upDelete);
    TPayComponentTemplate t;
    // A template that is already gone counts as deleted, without an error.
    if (!FindTemplate(AId, t))
        return;
    // A template in use stays, and the message lists the contracts that hold it. Those past this
    // check are in no contract, so the delete below recalculates nobody.
    if (const QStringList uses = TemplateUsage(AId); !uses.isEmpty())
        throw EPayrollError(Format(QStringLiteral("Składnik „%s” jest w umowach o pracę (%s) - usuń go z umów albo oznacz jako nieużywany."), t.Name,
                                   uses.join(QStringLiteral(", "))));
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("DELETE FROM pelvan_skladnik WHERE id = :id"));
    SetParamInt(*q, CatalogParam("id"), AId);
    q->ExecSQL();
}

// ---- contract components --------------------------------------------------------------------------------

TContractPayComponents TPayComponentCatalog::QueryContractComponents(TDbConnection& AConnection, const QString& ACondition, qint32 AId)
{
    // The template's percent needs the alias procent_rok, since s.procent already takes the name
    // "procent" and ReadComponent reads both. The inner join returns a component only together
    // with its template. ACondition is fixed SQL text with the one parameter :id, as in
    // QueryTemplates.
    TDbQuery q(AConnection, QStringLiteral("SELECT s.id, s.id_umowa_o_prace, s.id_pelvan_skladnik, s.kwota, s.data_od, s.data_do, s.uwagi, "
                                           "s.utworzyl, s.data_utworzenia, s.zmienil, s.data_modyfikacji, s.procent, k.id_firma, k.nazwa, "
                                           "k.rodzaj, k.staly, k.zus, k.pit, k.chorobowe, k.sposob, k.procent AS procent_rok, k.staz_od_lat, "
                                           "k.procent_max FROM umowa_o_prace_skladnik s JOIN pelvan_skladnik k ON k.id = s.id_pelvan_skladnik "
                                           "WHERE ") +
                                ACondition);
    SetParamInt(q, CatalogParam("id"), AId);
    TContractPayComponents list;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        list << ReadComponent(row);
    // Rows of the same name come in order of their first day, then id. An open start is 0 and so
    // precedes dated ones.
    PayrollSortByName(list, &TContractPayComponent::Name, [](const TContractPayComponent& c) { return std::tuple(c.ValidFrom, c.Id); });
    return list;
}

TContractPayComponents TPayComponentCatalog::GetContractComponents(qint32 AContractId)
{
    return QueryContractComponents(FPayroll->Connection(), QStringLiteral("s.id_umowa_o_prace = :id"), AContractId);
}

bool TPayComponentCatalog::FindContractComponent(qint32 AId, TContractPayComponent& AComponent)
{
    const TContractPayComponents found = QueryContractComponents(FPayroll->Connection(), QStringLiteral("s.id = :id"), AId);
    // As in FindTemplate, a miss empties the output record.
    AComponent = found.isEmpty() ? TContractPayComponent() : found.first();
    return !found.isEmpty();
}

void TPayComponentCatalog::SaveContractComponent(TContractPayComponent& AComponent, const QString& AUser)
{
    RequireComponentRight(AComponent.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // A copy again, so AComponent keeps the caller's values if a check below throws.
    TContractPayComponent c = AComponent;
    c.Notes = c.Notes.trimmed();
    c.Amount = RoundMoney(c.Amount);
    TEmploymentContract contract;
    // A component needs a stored contract: a contract still without an id is refused before any
    // lookup.
    if (c.ContractId == 0 || !FPayroll->FindContract(c.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę - zapisz najpierw umowę."));
    TPayComponentTemplate t;
    // The template must belong to the contract's company; one from another company's dictionary is
    // refused like a missing one.
    if (c.TemplateId == 0 || !FindTemplate(c.TemplateId, t) || t.CompanyId != contract.CompanyId)
        throw EPayrollError(QStringLiteral("Wybierz składnik ze słownika składników wynagrodzenia firmy."));
    TContractPayComponent stored;
    // An existing component can't be moved to another contract: the stored row must carry the same
    // contract id. The stored record is also needed by the next check.
    if (c.Id != 0 && (!FindContractComponent(c.Id, stored) || stored.ContractId != c.ContractId))
        throw EPayrollError(QStringLiteral("Nie znaleziono składnika umowy - mógł zostać usunięty."));
    // An unused template blocks new assignments but not edits of a component that already has it.
    // Changing the dates of such a component passes; switching another component to that template
    // does not.
    if (!t.Active && !(c.Id != 0 && stored.TemplateId == t.Id))
        throw EPayrollError(Format(QStringLiteral("Składnik „%s” jest oznaczony w słowniku jako nieużywany."), t.Name));
    // Must precede the lines below, which clear the amount or percent by c.Method.
    c.AssignTemplate(t);
    if (c.Method != TPayComponentMethod::pcmAmount)
        c.Amount = {};
    // Only the basic-percent method has a percent of its own in the contract. For seniority the
    // column gets zero, and the yearly percent is read from the template.
    c.Percent = c.Method == TPayComponentMethod::pcmBasicPercent ? ToHundredths(c.Percent) : Currency();
    if (const TPayrollValidationResult v = ValidateContractPayComponent(c, contract); !v.Valid)
        throw EPayrollError(v.Message);
    // Open ends meet everything: from 1 January 1900, to 31 December 2099.
    const TDateTime from = c.ValidFrom != 0 ? c.ValidFrom : EncodeDate(1900, 1, 1), to = c.ValidTo != 0 ? c.ValidTo : EncodeDate(2099, 12, 31);
    // One template may be in a contract several times if the periods don't meet. With a stored row
    // from 1 January to 30 June, a new one from 1 March is refused and one from 1 July is
    // accepted. The row being edited is skipped, or it would overlap itself.
    for (const TContractPayComponent& other : GetContractComponents(c.ContractId))
        if (other.Id != c.Id && other.TemplateId == c.TemplateId && other.Overlaps(from, to))
            throw EPayrollError(Format(QStringLiteral("Składnik „%s” już jest w umowie w tym okresie (%s) - zmień dni „od” / „do”."), c.Name,
                                       other.PeriodText()));
    // Taken once, so a new row gets the same creation and modification time.
    const TDateTime stamp = FPayroll->Now();
    const QString user = AUser.trimmed();
    FPayroll->ChangeAndRecalculate({contract.PersonId}, [&] {
        // The contract stays as it was on an update: its SQL has no :id_umowa_o_prace.
        const auto bind = [&](TDbQuery& Q) {
            ContractComponentMap.Bind(Q, c);
            SetParamText(Q, CatalogParam("zmienil"), user);
            SetParamDateTime(Q, CatalogParam("data_modyfikacji"), stamp);
            SetParamCurrency(Q, CatalogParam("procent"), c.Percent);
        };
        if (c.Id != 0) {
            // mid(1) drops the first mapped name, id_umowa_o_prace, from the SET list. That column
            // must therefore stay first in ContractComponentMap; with another order the update
            // would skip a different column and write the contract id.
            auto q = std::make_unique<TDbQuery>(
                FPayroll->Connection(),
                PayrollUpdateSql(ContractTable, ContractComponentMap.Names().mid(1) + DbColumnList(QStringLiteral("zmienil, data_modyfikacji, procent")),
                                 QStringLiteral("id = :id")));
            bind(*q);
            SetParamInt(*q, CatalogParam("id"), c.Id);
            q->ExecSQL();
            return;
        }
        // The new id is put in c, where the read after the transaction looks for it. Only the
        // insert sets the creator and creation time; an update leaves them alone.
        c.Id = DbInsertReturningId(FPayroll->Connection(), ContractTable,
                                   ContractComponentMap.Names() +
                                       DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji, procent")),
                                   [&](TDbQuery& Q) {
                                       bind(Q);
                                       SetParamText(Q, CatalogParam("utworzyl"), user);
                                       SetParamDateTime(Q, CatalogParam("data_utworzenia"), stamp);
                                   });
    });
    // The second read brings the joined template fields and the stamps into the caller's record.
    if (!FindContractComponent(c.Id, AComponent))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego składnika umowy."));
}

void TPayComponentCatalog::DeleteContractComponent(qint32 AId)
{
    RequireComponentRight(TUserPermission::upDelete);
    TContractPayComponent c;
    TEmploymentContract contract;
    // A missing component or contract ends quietly. The contract is looked up before the delete
    // because it names the person to recalculate.
    if (!FindContractComponent(AId, c) || !FPayroll->FindContract(c.ContractId, contract))
        return;
    FPayroll->ChangeAndRecalculate({contract.PersonId}, [&] {
        auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("DELETE FROM umowa_o_prace_skladnik WHERE id = :id"));
        SetParamInt(*q, CatalogParam("id"), AId);
        q->ExecSQL();
    });
}

// ---- what the payroll calculation asks ------------------------------------------------------------------

TPayrollContractComponents TPayComponentCatalog::MonthComponents(TDbConnection& AConnection, const TEmploymentContract& AContract, int AYear,
                                                                 int AMonth, const std::function<int(TDateTime)>& ASeniorityYears)
{
    TDateTime from = 0, to = 0;
    // The order matters: MonthRange runs last, only for a month from 1 to 12 and when the table
    // exists. It fills from and to, the period the components are tested against. Any failed
    // condition gives an empty list, not an error.
    if (AContract.Id == 0 || AYear == 0 || AMonth < 1 || AMonth > 12 || !TableExists(AConnection, ContractTable) ||
        !AContract.MonthRange(AYear, AMonth, from, to))
        return {};
    TPayrollContractComponents result;
    // Seniority is asked for at most once a call, and not at all if no seniority component meets
    // the period.
    bool asked = false;
    int years = 0;
    for (const TContractPayComponent& c : QueryContractComponents(AConnection, QStringLiteral("s.id_umowa_o_prace = :id"), AContract.Id)) {
        if (!c.Overlaps(from, to))
            continue;
        const bool seniority = c.Method == TPayComponentMethod::pcmSeniority;
        if (seniority && !asked) {
            asked = true;
            // Taken on the first day of the month, so a year completed on 10 May first counts in
            // June. Without a function, or with a negative answer, it is 0.
            years = ASeniorityYears ? std::max(0, ASeniorityYears(EncodeDate(AYear, AMonth, 1))) : 0;
        }
        // A seniority component that gives no percent yet is left out entirely. Components of the
        // other methods stay, even with a zero amount.
        if (seniority && c.PercentFor(years) <= Currency())
            continue;
        result << c.ToPayrollComponent(years);
    }
    return result;
}

int TPayComponentCatalog::SeniorityYears(TPayrollRepository& ARepository, qint32 APersonId, TDateTime ADate)
{
    // Without a person or a date the answer is 0 and nothing is queried.
    if (APersonId == 0 || ADate == 0)
        return 0;
    // A bonus repository made for this one call does the counting; only the full years of its
    // result are used.
    return TPayrollBonusRepository(&ARepository).Seniority(APersonId, ADate).Years;
}

TContractPayComponents TPayComponentCatalog::DayComponents(TDbConnection& AConnection, qint32 AContractId, TDateTime ADate)
{
    if (AContractId == 0 || !TableExists(AConnection, ContractTable))
        return {};
    TContractPayComponents list = QueryContractComponents(AConnection, QStringLiteral("s.id_umowa_o_prace = :id"), AContractId);
    // Tests a single day where MonthComponents tests a period. Seniority is not asked for here, so
    // a seniority component stays in the list even if its percent would be zero.
    list.removeIf([&](const TContractPayComponent& C) { return !C.ActiveOn(ADate); });
    return list;
}

