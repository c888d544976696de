/*
 * Stores a company's balance-sheet depreciation data and calculates from it: the date ranges in
 * which the balance plan is in force, the plan of a card, its impairment events and its units of
 * production. Cards, value changes, suspensions and the connection come from the asset repository
 * passed to the constructor. Writing methods check the session right first, then the company or
 * card and the tables, and only then write; plans and events are also run through the calculation
 * before they are stored. Calculations build the tax plan first and hand it to the balance plan.
 * The period report and the temporary differences are built on those two results.
 */
#include "assets/register/uFixedAssetBalanceRepository.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <algorithm>

namespace {

// Used twice while saving a plan: when the version read differs from the caller's, and when the
// versioned update itself fails.
const QString BrConflict = QStringLiteral("Plan bilansowy karty zmienił w międzyczasie inny użytkownik - otwórz kartę ponownie.");

void BrRequire(TUserPermission ARight)
{
    RequireSessionRight<EFixedAssetBalanceError>(FixedAssetsFunctionCode, ARight);
}

// A NULL date becomes 0, the value this code tests for as "no date"; any time of day is cut off so
// that comparisons work on whole days.
TDateTime BrDay(const TDbRow& r, const char* AName)
{
    return r.IsNull(AName) ? 0 : DateOf(r.DateTime(AName));
}

// Unlike BrDay, keeps the time of day, as needed for audit stamps.
TDateTime BrTime(const TDbRow& r, const char* AName)
{
    return r.IsNull(AName) ? 0 : r.DateTime(AName);
}

// Numbers months consecutively so that they can be compared and stepped through across year ends:
// March 2024 gives 2024 * 12 + 2 = 24290.
int BrMonthIndex(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return y * 12 + m - 1;
}

// The inverse of BrMonthIndex: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3, so 1 March 2024.
TDateTime BrMonthFirstDay(int AIndex)
{
    return EncodeDate(AIndex / 12, AIndex % 12 + 1, 1);
}

// Goes through the first day of the next month, so month lengths and leap years need no table, and
// December rolls over into January of the next year.
TDateTime BrMonthLastDay(int AIndex)
{
    return BrMonthFirstDay(AIndex + 1) - 1;
}

// The single column list behind the SELECT, INSERT and UPDATE of a plan. A column added here also
// needs a parameter in BrBindPlan and a read in SelectPlans.
const QStringList& BrPlanColumns()
{
    static const QStringList c = DbColumnList(QStringLiteral(
        "id_srodek_trwaly, metoda, stawka, wspolczynnik, okres_uzytkowania, wartosc_rezydualna, wartosc_poczatkowa, "
        "miesiac_od, jednostki_razem, umorzenie_poczatkowe, miesiac_przejscia, uwagi"));
    return c;
}

// Binds one parameter for each column of BrPlanColumns, under the column's own name. The audit and
// version columns are not among them, because insert and update fill those differently.
void BrBindPlan(TDbQuery& q, const TFixedAssetBalancePlan& p)
{
    SetParamInt(q, QStringLiteral("id_srodek_trwaly"), p.AssetId);
    SetParamInt(q, QStringLiteral("metoda"), BalanceMethodCode(p.Method));
    SetParamCurrencyAsFloat(q, QStringLiteral("stawka"), p.Rate);
    SetParamCurrencyAsFloat(q, QStringLiteral("wspolczynnik"), p.Coefficient);
    SetParamInt(q, QStringLiteral("okres_uzytkowania"), p.UsefulLifeMonths);
    SetParamCurrencyAsFloat(q, QStringLiteral("wartosc_rezydualna"), p.ResidualValue);
    SetParamCurrencyAsFloat(q, QStringLiteral("wartosc_poczatkowa"), p.InitialValue);
    SetParamDate(q, QStringLiteral("miesiac_od"), p.StartMonth);
    SetParamCurrencyAsFloat(q, QStringLiteral("jednostki_razem"), p.TotalUnits);
    SetParamCurrencyAsFloat(q, QStringLiteral("umorzenie_poczatkowe"), p.OpeningAccumulated);
    SetParamDate(q, QStringLiteral("miesiac_przejscia"), p.OpeningMonth);
    SetParamText(q, QStringLiteral("uwagi"), p.Notes);
}

// The first month whose net value the write-downs take below zero, then the opening balance.
void BrCheckNetValue(const TBalancePlanResult& AResult)
{
    // The entries are checked in order and the first failure is reported, with the shortfall as a
    // positive amount: a net value of -150 gives "150 missing" in that month.
    for (const TBalanceEntry& e : AResult.Entries)
        if (e.NetValue < Currency())
            throw EFixedAssetBalanceError(Format(QStringLiteral("Odpisy aktualizujące przekraczają wartość bilansową netto środka w %s (brakuje %s)."),
                                                 MonthYearToText(e.Year, e.Month), MoneyText(-e.NetValue)));
    // Covers the state before the first monthly entry, which the loop cannot see, also when there
    // are no entries: 10 000 - 7 000 - 3 500 = -500 is refused.
    if (AResult.InitialBase - AResult.OpeningAccumulated - AResult.OpeningImpairment < Currency())
        throw EFixedAssetBalanceError(QStringLiteral("Odpisy aktualizujące przekraczają wartość bilansową netto środka."));
}

// One shared day is enough: a range from 31 March to 10 April touches both March and April.
// PeriodValues therefore treats a month as wholly enabled or wholly not.
bool BrRangeTouchesMonth(const TFixedAssetBalanceRanges& ARanges, int AMonth)
{
    const TDateTime first = BrMonthFirstDay(AMonth), last = BrMonthLastDay(AMonth);
    for (const TFixedAssetBalanceRange& r : ARanges)
        if (r.DateFrom <= last && r.DateTo >= first)
            return true;
    return false;
}

// Sums only improvements and value corrections, with both end days included; other kinds of change
// do not count here. Dates are cut to whole days, so a change late on the last day still falls
// inside.
Currency BrValueChangesWithin(const TFixedAssetChanges& AChanges, TDateTime AFrom, TDateTime ATo)
{
    Currency r;
    for (const TFixedAssetChange& c : AChanges)
        if ((c.Kind == fckImprovement || c.Kind == fckValueCorrection) && DateOf(c.Date) >= AFrom && DateOf(c.Date) <= ATo)
            r += c.Amount;
    return r;
}

} // namespace

// Keeps the pointer and the address of its connection for later calls, so the asset repository
// must outlive this object. The null check has to come before the connection is taken.
TFixedAssetBalanceRepository::TFixedAssetBalanceRepository(TFixedAssetRepository* AAssets) : FAssets(AAssets)
{
    if (!AAssets)
        throw EArgumentNilException(QStringLiteral("Plan amortyzacji bilansowej wymaga ewidencji środków trwałych."));
    FConnection = &AAssets->Connection();
    FIsSqlServer = FConnection->ProviderName().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

// True only when the asset tables and all four tables of the balance plan exist; a partly migrated
// database counts as having no schema.
bool TFixedAssetBalanceRepository::SchemaExists()
{
    if (!FAssets->SchemaExists())
        return false;
    for (const char* t : {"srodek_trwaly_bilans_okres", "srodek_trwaly_bilansowy", "srodek_trwaly_odpis_aktualizujacy",
                          "srodek_trwaly_bilans_jednostki"})
        if (!TableExists(*FConnection, QString::fromLatin1(t)))
            return false;
    return true;
}

// The tables are created by the asset repository's own schema step. Clearing the flag makes the
// next SchemaReady look at the database again.
void TFixedAssetBalanceRepository::CreateSchema()
{
    FAssets->CreateSchema();
    FSchemaReady = false;
}

// Only a positive answer is remembered. While tables are missing, each call checks again, so a
// migration run in the meantime is noticed without a new object.
bool TFixedAssetBalanceRepository::SchemaReady()
{
    if (!FSchemaReady)
        FSchemaReady = SchemaExists();
    return FSchemaReady;
}

// Guard for the writing methods: where the reading methods return an empty list when the tables
// are missing, this one throws and tells the user to run the migration.
void TFixedAssetBalanceRepository::RequireCompany(qint32 ACompanyId)
{
    TCompany c;
    if (ACompanyId == 0 || !FAssets->Companies().FindById(ACompanyId, c))
        throw EFixedAssetBalanceError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    if (!SchemaReady())
        throw EFixedAssetBalanceError(QStringLiteral("Baza nie ma tabel planu amortyzacji bilansowej - uruchom aktualizację bazy "
                                                     "(migracja środków trwałych v7)."));
}

// Returns the card as stored now, so callers validate and calculate against current data. A card
// not saved yet has Id 0 and is refused, because the rows written here refer to its Id.
TFixedAsset TFixedAssetBalanceRepository::RequireCard(qint32 AAssetId)
{
    TFixedAsset a;
    if (AAssetId == 0 || !FAssets->FindById(AAssetId, a))
        throw EFixedAssetBalanceError(QStringLiteral("Najpierw zapisz kartę środka trwałego."));
    RequireCompany(a.CompanyId);
    return a;
}

// --- ranges -----------------------------------------------------------------------------------------------

TFixedAssetBalanceRanges TFixedAssetBalanceRepository::GetRanges(qint32 ACompanyId)
{
    if (!SchemaReady())
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma, data_od, data_do, utworzyl, data_utworzenia FROM srodek_trwaly_bilans_okres "
                                            "WHERE id_firma = :id ORDER BY data_od"));
    SetParamInt(q, QStringLiteral("id"), ACompanyId);
    TFixedAssetBalanceRanges r;
    TDbRow row(q);
    // The values are given by position, so their order must follow the members of
    // TFixedAssetBalanceRange.
    for (q.Open(); !q.Eof(); q.Next())
        r.append({row.Int("id"), row.Int("id_firma"), BrDay(row, "data_od"), BrDay(row, "data_do"), row.Text("utworzyl"),
                  BrTime(row, "data_utworzenia")});
    return r;
}

bool TFixedAssetBalanceRepository::HasBalance(qint32 ACompanyId)
{
    return !GetRanges(ACompanyId).isEmpty();
}

// Both ends of a range belong to it, and the time of day in ADay is ignored.
bool TFixedAssetBalanceRepository::IsEnabledAt(qint32 ACompanyId, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    for (const TFixedAssetBalanceRange& r : GetRanges(ACompanyId))
        if (r.DateFrom <= day && day <= r.DateTo)
            return true;
    return false;
}

// Joins the new period with the stored ranges that overlap or adjoin it, so the company's ranges
// stay separate and never directly adjacent.
void TFixedAssetBalanceRepository::Enable(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, const QString& AUser)
{
    BrRequire(upEdit);
    RequireCompany(ACompanyId);
    TDateTime from = DateOf(AFrom), to = DateOf(ATo);
    if (from == 0 || from > to)
        throw EFixedAssetBalanceError(QStringLiteral("Podaj okres planu bilansowego (data od nie późniejsza niż data do)."));
    TFixedAssetBalanceRanges kept;
    for (const TFixedAssetBalanceRange& r : GetRanges(ACompanyId)) {
        // The one-day margin also joins neighbours: with 1 January to 31 March stored, enabling 1
        // April to 30 June gives one range from 1 January to 30 June. The bounds grow inside the
        // loop, so later ranges are compared with the widened period.
        if (r.DateFrom <= to + 1 && r.DateTo >= from - 1) {
            from = std::min(from, r.DateFrom);
            to = std::max(to, r.DateTo);
        } else {
            kept.append(r);
        }
    }
    // A joined range counts as newly created: it gets the current user, and with no creation time
    // set here WriteRanges stamps it with the present one. Ranges left apart keep their own author
    // and time.
    TFixedAssetBalanceRange merged;
    merged.CompanyId = ACompanyId;
    merged.DateFrom = from;
    merged.DateTo = to;
    merged.CreatedBy = AUser;
    kept.append(merged);
    std::sort(kept.begin(), kept.end(), [](const auto& A, const auto& B) { return A.DateFrom < B.DateFrom; });
    WriteRanges(ACompanyId, kept);
}

// Cuts the period out of the stored ranges. With the whole year 2024 stored, disabling 1 April to
// 30 June leaves 1 January to 31 March and 1 July to 31 December.
void TFixedAssetBalanceRepository::Disable(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    BrRequire(upEdit);
    RequireCompany(ACompanyId);
    const TDateTime from = DateOf(AFrom), to = DateOf(ATo);
    if (from == 0 || from > to)
        throw EFixedAssetBalanceError(QStringLiteral("Podaj okres planu bilansowego (data od nie późniejsza niż data do)."));
    TFixedAssetBalanceRanges kept;
    for (const TFixedAssetBalanceRange& r : GetRanges(ACompanyId)) {
        if (r.DateTo < from || r.DateFrom > to) {
            kept.append(r);
            continue;
        }
        // The parts left of a range keep its author and time.
        if (r.DateFrom < from) {
            // Both this part and the one after the period may be kept, which splits one range in
            // two; a range lying wholly inside the period yields neither and disappears.
            TFixedAssetBalanceRange before = r;
            before.DateTo = from - 1;
            kept.append(before);
        }
        if (r.DateTo > to) {
            TFixedAssetBalanceRange after = r;
            after.DateFrom = to + 1;
            kept.append(after);
        }
    }
    WriteRanges(ACompanyId, kept);
}

// Replaces the whole set of the company's ranges, so ARanges must be complete: a range left out is
// deleted. Rows get new ids each time, so a range's Id must not be held across a write.
void TFixedAssetBalanceRepository::WriteRanges(qint32 ACompanyId, const TFixedAssetBalanceRanges& ARanges)
{
    const TDateTime now = Now();
    // Delete and inserts share one transaction; otherwise a failed insert would leave the company
    // with some or all of its ranges gone.
    RunInTransaction(*FConnection, [&] {
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM srodek_trwaly_bilans_okres WHERE id_firma = :id"));
        SetParamInt(d, QStringLiteral("id"), ACompanyId);
        d.ExecSQL();
        const QStringList columns = DbColumnList(QStringLiteral("id_firma, data_od, data_do, utworzyl, data_utworzenia"));
        for (const TFixedAssetBalanceRange& r : ARanges)
            DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_bilans_okres"), columns, [&](TDbQuery& q) {
                SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
                SetParamDate(q, QStringLiteral("data_od"), r.DateFrom);
                SetParamDate(q, QStringLiteral("data_do"), r.DateTo);
                SetParamText(q, QStringLiteral("utworzyl"), r.CreatedBy);
                // Zero marks a range just made by Enable; kept ranges carry their original time
                // through the rewrite.
                SetParamDateTime(q, QStringLiteral("data_utworzenia"), r.CreatedAt != 0 ? r.CreatedAt : now);
            });
    });
}

// --- plans ------------------------------------------------------------------------------------------------

TFixedAssetBalancePlans TFixedAssetBalanceRepository::SelectPlans(const QString& ACondition, qint32 AId)
{
    if (!SchemaReady())
        return {};
    QString columns;
    for (const QString& c : BrPlanColumns())
        columns += QStringLiteral(", b.") + c;
    TDbQuery q(*FConnection, QStringLiteral("SELECT b.id") + columns
                                 + QStringLiteral(", b.utworzyl, b.data_utworzenia, b.zmienil, b.data_modyfikacji, b.wersja "
                                                  "FROM srodek_trwaly_bilansowy b JOIN srodek_trwaly s ON s.id = b.id_srodek_trwaly WHERE ")
                                 + ACondition + QStringLiteral(" ORDER BY b.id_srodek_trwaly"));
    SetParamInt(q, QStringLiteral("id"), AId);
    TFixedAssetBalancePlans r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TFixedAssetBalancePlan p;
        p.Id = row.Int("id");
        p.AssetId = row.Int("id_srodek_trwaly");
        p.Method = BalanceMethodFromCode(row.Int("metoda"));
        p.Rate = row.Money("stawka");
        p.Coefficient = row.Money("wspolczynnik");
        p.UsefulLifeMonths = row.Int("okres_uzytkowania");
        p.ResidualValue = row.Money("wartosc_rezydualna");
        p.InitialValue = row.Money("wartosc_poczatkowa");
        p.StartMonth = BrDay(row, "miesiac_od");
        p.TotalUnits = row.Money("jednostki_razem");
        p.OpeningAccumulated = row.Money("umorzenie_poczatkowe");
        p.OpeningMonth = BrDay(row, "miesiac_przejscia");
        p.Notes = row.Text("uwagi");
        p.CreatedBy = row.Text("utworzyl");
        p.CreatedAt = BrTime(row, "data_utworzenia");
        p.ModifiedBy = row.Text("zmienil");
        p.ModifiedAt = BrTime(row, "data_modyfikacji");
        p.Version = row.Int("wersja");
        r.append(p);
    }
    return r;
}

// A card without a stored row gets the default plan instead of an error. SavePlan recognises that
// case by a zero Id.
TFixedAssetBalancePlan TFixedAssetBalanceRepository::GetPlan(qint32 AAssetId)
{
    const TFixedAssetBalancePlans found = SelectPlans(QStringLiteral("b.id_srodek_trwaly = :id"), AAssetId);
    return found.isEmpty() ? NewBalancePlan(AAssetId) : found.first();
}

// Guards against concurrent edits by the plan's Id and Version. APlan is overwritten only at the
// very end, so after an exception the caller still holds the values as entered.
void TFixedAssetBalanceRepository::SavePlan(TFixedAssetBalancePlan& APlan, const QString& AUser)
{
    BrRequire(APlan.Id == 0 ? upAdd : upEdit);
    const TFixedAsset card = RequireCard(APlan.AssetId);
    TFixedAssetBalancePlan p = NormalizeBalancePlan(APlan);
    const QString message = ValidateBalancePlan(APlan, card);
    if (!message.isEmpty())
        throw EFixedAssetBalanceError(message);

    // The row is read again and compared with the caller's copy: a plan that has gone or been
    // replaced, a plan someone else added first, or the same plan in another version each stop the
    // save.
    const TFixedAssetBalancePlan stored = GetPlan(card.Id);
    if (p.Id != 0 && stored.Id != p.Id)
        throw EFixedAssetBalanceError(QStringLiteral("Plan bilansowy karty został w międzyczasie usunięty - otwórz kartę ponownie."));
    if (p.Id == 0 && stored.Id != 0)
        throw EFixedAssetBalanceError(QStringLiteral("Kartę zmienił w międzyczasie inny użytkownik (plan bilansowy) - otwórz ją ponownie."));
    if (stored.Id != 0 && stored.Version != p.Version)
        throw EFixedAssetBalanceError(BrConflict);

    // A new method, life or initial value can make existing write-downs exceed the net value, so
    // the unsaved plan is calculated with the stored events and units first.
    BrCheckNetValue(CalculateWith(card, p, FAssets->GetChanges(card.Id), GetEvents(card.Id), GetUnits(card.Id)));

    const TDateTime now = Now();
    if (stored.Id != 0) {
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("srodek_trwaly_bilansowy"),
                                                      BrPlanColumns() + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
        BrBindPlan(q, p);
        BindDbAudit(q, TDbAudit{AUser, now});
        // The version is checked once more by the update itself, which catches a save made by
        // someone else after GetPlan above.
        DbExecVersionedUpdate(q, QStringLiteral("srodek_trwaly_bilansowy"), stored.Id, stored.Version,
                              [](const QString&) { throw EFixedAssetBalanceError(BrConflict); });
        // Brings the caller's copy in line with the stored row. Without the raised version, the
        // user's next save of the same plan would look like a conflict.
        p.Id = stored.Id;
        p.CreatedBy = stored.CreatedBy;
        p.CreatedAt = stored.CreatedAt;
        p.Version = stored.Version + 1;
        p.ModifiedBy = AUser;
        p.ModifiedAt = now;
    } else {
        p.Id = DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_bilansowy"),
                                   BrPlanColumns() + DbColumnList(QStringLiteral("utworzyl, data_utworzenia, wersja")), [&](TDbQuery& q) {
                                       BrBindPlan(q, p);
                                       SetParamText(q, QStringLiteral("utworzyl"), AUser);
                                       SetParamDateTime(q, QStringLiteral("data_utworzenia"), now);
                                       SetParamInt(q, QStringLiteral("wersja"), 1);
                                   });
        p.Version = 1;
        p.CreatedBy = AUser;
        p.CreatedAt = now;
        p.ModifiedBy.clear();
        p.ModifiedAt = 0;
    }
    APlan = p;
}

// --- events -----------------------------------------------------------------------------------------------

TFixedAssetBalanceEvents TFixedAssetBalanceRepository::SelectEvents(const QString& ACondition, qint32 AId)
{
    if (!SchemaReady())
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.id, o.id_srodek_trwaly, o.data, o.rodzaj, o.kwota, o.opis, o.dokument, o.utworzyl, "
                                            "o.data_utworzenia FROM srodek_trwaly_odpis_aktualizujacy o JOIN srodek_trwaly s "
                                            "ON s.id = o.id_srodek_trwaly WHERE ")
                                 + ACondition + QStringLiteral(" ORDER BY o.data, o.id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    TFixedAssetBalanceEvents r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TFixedAssetBalanceEvent e;
        e.Id = row.Int("id");
        e.AssetId = row.Int("id_srodek_trwaly");
        e.Date = BrDay(row, "data");
        e.Kind = BalanceEventKindFromCode(row.Int("rodzaj"));
        e.Amount = row.Money("kwota");
        e.Description = row.Text("opis");
        e.Document = row.Text("dokument");
        e.CreatedBy = row.Text("utworzyl");
        e.CreatedAt = BrTime(row, "data_utworzenia");
        r.append(e);
    }
    return r;
}

TFixedAssetBalanceEvents TFixedAssetBalanceRepository::GetEvents(qint32 AAssetId)
{
    return SelectEvents(QStringLiteral("o.id_srodek_trwaly = :id"), AAssetId);
}

// Events are only added or deleted, never edited. The new event is tried out in the calculation
// together with the stored ones, and AEvent receives the Id and audit values only once the insert
// has succeeded.
void TFixedAssetBalanceRepository::AddEvent(TFixedAssetBalanceEvent& AEvent, const QString& AUser)
{
    BrRequire(upAdd);
    const TFixedAsset card = RequireCard(AEvent.AssetId);
    if (AEvent.Id != 0)
        throw EFixedAssetBalanceError(QStringLiteral("Zapisanego odpisu aktualizującego nie poprawia się - usuń go i dodaj ponownie."));
    const TFixedAssetBalanceEvents stored = GetEvents(card.Id);
    const QString message = ValidateBalanceEvent(AEvent, card, stored);
    if (!message.isEmpty())
        throw EFixedAssetBalanceError(message);
    // Works on a copy cut to the whole day and trimmed, so the calculation below sees the same
    // values that are then stored.
    TFixedAssetBalanceEvent e = AEvent;
    e.Date = DateOf(e.Date);
    e.Description = e.Description.trimmed();
    e.Document = e.Document.trimmed();
    e.CreatedBy = AUser;
    e.CreatedAt = Now();
    // AddBalanceEvent extends a copy of the stored list, so nothing reaches the database if the
    // net value falls below zero in some month.
    BrCheckNetValue(CalculateWith(card, GetPlan(card.Id), FAssets->GetChanges(card.Id), AddBalanceEvent(stored, e), GetUnits(card.Id)));

    e.Id = DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_odpis_aktualizujacy"),
                               DbColumnList(QStringLiteral("id_srodek_trwaly, data, rodzaj, kwota, opis, dokument, utworzyl, data_utworzenia")),
                               [&](TDbQuery& q) {
                                   SetParamInt(q, QStringLiteral("id_srodek_trwaly"), e.AssetId);
                                   SetParamDate(q, QStringLiteral("data"), e.Date);
                                   SetParamInt(q, QStringLiteral("rodzaj"), BalanceEventKindCode(e.Kind));
                                   SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), e.Amount);
                                   SetParamText(q, QStringLiteral("opis"), e.Description);
                                   SetParamText(q, QStringLiteral("dokument"), e.Document);
                                   SetParamText(q, QStringLiteral("utworzyl"), e.CreatedBy);
                                   SetParamDateTime(q, QStringLiteral("data_utworzenia"), e.CreatedAt);
                               });
    AEvent = e;
}

// An unknown id returns quietly, so deleting an event that another user has already removed is no
// error.
void TFixedAssetBalanceRepository::DeleteEvent(qint32 AId)
{
    BrRequire(upDelete);
    const TFixedAssetBalanceEvents found = SelectEvents(QStringLiteral("o.id = :id"), AId);
    if (found.isEmpty())
        return;
    const TFixedAsset card = RequireCard(found.first().AssetId);
    TFixedAssetBalanceEvents others;
    for (const TFixedAssetBalanceEvent& e : GetEvents(card.Id))
        if (e.Id != AId)
            others.append(e);
    // Checks the remaining events as if the deletion were done. With an impairment of 1 000 in
    // March and a reversal of 600 in May, removing the impairment leaves 0 - 600 = -600 in May, so
    // it is refused. Only reversal days need the test, as only a reversal lowers the balance.
    for (const TFixedAssetBalanceEvent& e : others)
        if (e.Kind == bekReversal && ImpairmentBalanceAt(others, e.Date) < Currency())
            throw EFixedAssetBalanceError(QStringLiteral("Nie można usunąć odpisu aktualizującego - jest rozwiązany. Najpierw usuń rozwiązanie."));
    TDbQuery d(*FConnection, QStringLiteral("DELETE FROM srodek_trwaly_odpis_aktualizujacy WHERE id = :id"));
    SetParamInt(d, QStringLiteral("id"), AId);
    d.ExecSQL();
}

// --- units ------------------------------------------------------------------------------------------------

TFixedAssetUnitsList TFixedAssetBalanceRepository::SelectUnits(const QString& ACondition, qint32 AId)
{
    if (!SchemaReady())
        return {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT j.id, j.id_srodek_trwaly, j.rok, j.miesiac, j.jednostki FROM srodek_trwaly_bilans_jednostki j "
                                            "JOIN srodek_trwaly s ON s.id = j.id_srodek_trwaly WHERE ")
                                 + ACondition + QStringLiteral(" ORDER BY j.rok, j.miesiac"));
    SetParamInt(q, QStringLiteral("id"), AId);
    TFixedAssetUnitsList r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.append({row.Int("id"), row.Int("id_srodek_trwaly"), row.Int("rok"), row.Int("miesiac"), row.Money("jednostki")});
    return r;
}

TFixedAssetUnitsList TFixedAssetBalanceRepository::GetUnits(qint32 AAssetId)
{
    return SelectUnits(QStringLiteral("j.id_srodek_trwaly = :id"), AAssetId);
}

// Sets the units of one month, replacing what was there; it does not add to them. Zero removes the
// month's row.
void TFixedAssetBalanceRepository::SetUnits(qint32 AAssetId, int AYear, int AMonth, Currency AUnits)
{
    BrRequire(upEdit);
    const TFixedAsset card = RequireCard(AAssetId);
    if (AMonth < 1 || AMonth > 12 || AYear < 1950 || AYear > 2099)
        throw EFixedAssetBalanceError(QStringLiteral("Podaj poprawny miesiąc jednostek."));
    if (AUnits < Currency() || AUnits > FixedAssetMaxAmount)
        throw EFixedAssetBalanceError(QStringLiteral("Liczba jednostek nie może być ujemna."));
    // Deleting first keeps a single row per card and month without asking whether one exists; the
    // transaction keeps the old value if the insert fails.
    RunInTransaction(*FConnection, [&] {
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM srodek_trwaly_bilans_jednostki WHERE id_srodek_trwaly = :id AND rok = :rok "
                                                "AND miesiac = :miesiac"));
        SetParamInt(d, QStringLiteral("id"), card.Id);
        SetParamInt(d, QStringLiteral("rok"), AYear);
        SetParamInt(d, QStringLiteral("miesiac"), AMonth);
        d.ExecSQL();
        if (AUnits > Currency())
            DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_bilans_jednostki"),
                                DbColumnList(QStringLiteral("id_srodek_trwaly, rok, miesiac, jednostki")), [&](TDbQuery& q) {
                                    SetParamInt(q, QStringLiteral("id_srodek_trwaly"), card.Id);
                                    SetParamInt(q, QStringLiteral("rok"), AYear);
                                    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
                                    SetParamCurrencyAsFloat(q, QStringLiteral("jednostki"), AUnits);
                                });
    });
}

// --- calculation ------------------------------------------------------------------------------------------

TBalancePlanResult TFixedAssetBalanceRepository::CalculateWith(const TFixedAsset& AAsset, const TFixedAssetBalancePlan& APlan,
                                                               const TFixedAssetChanges& AChanges,
                                                               const TFixedAssetBalanceEvents& AEvents, const TFixedAssetUnitsList& AUnits)
{
    TDepreciationPlan tax;
    CalculateDepreciationPlan(tax, AAsset, AChanges, FAssets->TransitionDate(AAsset.CompanyId), FAssets->GetSuspensions(AAsset.CompanyId));
    return CalculateBalancePlan(AAsset, AChanges, APlan, AEvents, AUnits, tax);
}

TBalancePlanResult TFixedAssetBalanceRepository::Calculate(const TFixedAsset& AAsset)
{
    // An unsaved card can have no rows under its Id, so it is calculated with the default plan and
    // empty lists.
    if (AAsset.Id == 0)
        return CalculateWith(AAsset, NewBalancePlan(0), {}, {}, {});
    return CalculateWith(AAsset, GetPlan(AAsset.Id), FAssets->GetChanges(AAsset.Id), GetEvents(AAsset.Id), GetUnits(AAsset.Id));
}

// Returns one row per card in use during the period. Amounts are summed by whole months even if
// AFrom or ATo falls mid-month: 15 March to 10 April takes in all of March and April. Without the
// balance tables the lists come back empty, no month is enabled, and the book amounts equal the
// tax ones.
TFixedAssetPeriodValuesList TFixedAssetBalanceRepository::PeriodValues(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime from = DateOf(AFrom), to = DateOf(ATo);
    if (from == 0 || from > to)
        throw EFixedAssetBalanceError(QStringLiteral("Podaj okres (data od nie późniejsza niż data do)."));

    // Everything of the company once, split by card in memory.
    const TFixedAssetBalanceRanges ranges = GetRanges(ACompanyId);
    const TDateTime transition = FAssets->TransitionDate(ACompanyId);
    const TBusinessSuspensions suspensions = FAssets->GetSuspensions(ACompanyId);
    QHash<qint32, TFixedAssetBalancePlan> plans;
    for (const TFixedAssetBalancePlan& p : SelectPlans(QStringLiteral("s.id_firma = :id"), ACompanyId))
        plans.insert(p.AssetId, p);
    QHash<qint32, TFixedAssetBalanceEvents> events;
    // The rows arrive sorted by date, so each card's list keeps that order; the same holds for the
    // units by year and month.
    for (const TFixedAssetBalanceEvent& e : SelectEvents(QStringLiteral("s.id_firma = :id"), ACompanyId))
        events[e.AssetId].append(e);
    QHash<qint32, TFixedAssetUnitsList> units;
    for (const TFixedAssetUnits& u : SelectUnits(QStringLiteral("s.id_firma = :id"), ACompanyId))
        units[u.AssetId].append(u);
    QHash<qint32, TFixedAssetChanges> changes;
    for (const TFixedAssetChange& c : FAssets->GetCompanyChanges(ACompanyId))
        changes[c.AssetId].append(c);

    const int firstMonth = BrMonthIndex(from), lastMonth = BrMonthIndex(to);
    // Which months are enabled depends on the company alone, so it is worked out once for all
    // cards. Index 0 is firstMonth.
    std::vector<bool> enabled;
    for (int m = firstMonth; m <= lastMonth; ++m)
        enabled.push_back(BrRangeTouchesMonth(ranges, m));

    TFixedAssetPeriodValuesList result;
    for (const TFixedAsset& a : FAssets->GetAssets(ACompanyId)) {
        // A card disposed of on the first day of the period stays in, and so does one entered on
        // the last day.
        if (a.EntryDate > to || (a.DisposalDate != 0 && a.DisposalDate < from))
            continue;
        const TFixedAssetChanges cardChanges = changes.value(a.Id);
        TDepreciationPlan tax;
        CalculateDepreciationPlan(tax, a, cardChanges, transition, suspensions);
        TFixedAssetPeriodValues v;
        v.Asset = a;
        v.BalancePlan = plans.contains(a.Id) ? plans.value(a.Id) : NewBalancePlan(a.Id);
        const TBalancePlanResult balance = CalculateBalancePlan(a, cardChanges, v.BalancePlan, events.value(a.Id), units.value(a.Id), tax);

        // Both plans run in month order: walk them alongside the period's months.
        qsizetype t = 0, b = 0;
        // Must number months exactly as BrMonthIndex does, since the results are compared with m.
        auto monthOf = [](int AYear, int AMonth) { return AYear * 12 + AMonth - 1; };
        for (int m = firstMonth; m <= lastMonth; ++m) {
            Currency taxAmount, taxNonDeductible, amount, impairment, reversal;
            // Passes over entries from before the period, which matters mostly for the first
            // month, as a plan may have begun years earlier. The position never moves back, so
            // each plan is read once per card.
            while (t < tax.Entries.size() && monthOf(tax.Entries.at(t).Year, tax.Entries.at(t).Month) < m)
                ++t;
            // A month may hold several entries, which are added up, or none, which leaves zeros.
            for (; t < tax.Entries.size() && monthOf(tax.Entries.at(t).Year, tax.Entries.at(t).Month) == m; ++t) {
                taxAmount += tax.Entries.at(t).Amount;
                taxNonDeductible += tax.Entries.at(t).NonDeductible;
            }
            while (b < balance.Entries.size() && monthOf(balance.Entries.at(b).Year, balance.Entries.at(b).Month) < m)
                ++b;
            for (; b < balance.Entries.size() && monthOf(balance.Entries.at(b).Year, balance.Entries.at(b).Month) == m; ++b) {
                amount += balance.Entries.at(b).Amount;
                impairment += balance.Entries.at(b).Impairment;
                reversal += balance.Entries.at(b).Reversal;
            }
            ++v.Months;
            v.TaxAmount += taxAmount;
            v.TaxNonDeductible += taxNonDeductible;
            v.BalanceAmount += amount;
            v.Impairment += impairment;
            v.Reversal += reversal;
            // The Book values follow the plan in force that month: the balance plan where enabled,
            // otherwise the tax plan with its non-deductible part. The TaxAmount and BalanceAmount
            // totals above run through all months regardless.
            if (enabled[std::size_t(m - firstMonth)]) {
                ++v.BalanceMonths;
                v.BookAmount += amount;
                v.BookImpairment += impairment;
                v.BookReversal += reversal;
                // Balance depreciation less the deductible part of tax depreciation: 500 - (800 -
                // 100) = -200.
                v.BookTaxDifference += amount - (taxAmount - taxNonDeductible);
            } else {
                v.BookAmount += taxAmount;
                v.BookNonDeductible += taxNonDeductible;
            }
        }

        // Everything up to the end date, for the closing bases, while BrValueChangesWithin gives
        // only the movement inside the period. Both plans take the same changes.
        const Currency changesToEnd = ValueChangesUpTo(cardChanges, to);
        v.TaxValueChange = BrValueChangesWithin(cardChanges, from, to);
        v.BalanceValueChange = v.TaxValueChange;
        v.TaxBase = a.DepreciationBase() + changesToEnd;
        // Turns the month index back into year and month, so the tax accumulation covers the whole
        // last month.
        const int endYear = lastMonth / 12, endMonth = lastMonth % 12 + 1;
        v.TaxAccumulated = tax.AccumulatedAt(endYear, endMonth);
        v.TaxOpeningAccumulated = a.OpeningAccumulated;
        v.BalanceBase = BalanceInitialBase(NormalizeBalancePlan(v.BalancePlan), a) + changesToEnd;
        v.BalanceAccumulated = BalanceAccumulatedAt(balance, to);
        v.ImpairmentTotal = BalanceImpairmentAt(balance, to);
        v.BalanceNetValue = v.BalanceBase - v.BalanceAccumulated - v.ImpairmentTotal;
        // Disposal on either end day counts as within the period. The tax value comes from the tax
        // plan's own disposal figure, the balance value from the net value just worked out.
        if (a.DisposalDate != 0 && a.DisposalDate >= from && a.DisposalDate <= to) {
            v.Disposed = true;
            v.TaxNetAtDisposal = tax.DisposalNetValue;
            v.BalanceNetAtDisposal = v.BalanceNetValue;
        }
        result.append(v);
    }
    return result;
}

// Compares balance and tax net values per card on one day, using PeriodValues with a period of
// that single day. Accumulated tax depreciation therefore includes the whole month of ADay.
TFixedAssetTemporaryDifferences TFixedAssetBalanceRepository::TemporaryDifferences(qint32 ACompanyId, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    TFixedAssetTemporaryDifferences r;
    for (const TFixedAssetPeriodValues& v : PeriodValues(ACompanyId, day, day)) {
        const TFixedAsset& a = v.Asset;
        // A card disposed of on the day itself is left out here, although PeriodValues still
        // returns it.
        if (a.EntryDate > day || (a.DisposalDate != 0 && a.DisposalDate <= day))
            continue;
        TFixedAssetTemporaryDifference d;
        d.AssetId = a.Id;
        d.Kind = a.Kind;
        d.InventoryNumber = a.InventoryNumber;
        d.Name = a.Name;
        d.BalanceNetValue = v.BalanceNetValue;
        d.TaxNetValue = v.TaxBase - v.TaxAccumulated;
        // Only a card whose tax base exceeds its cost limit has a non-deductible share. The
        // conditions also ensure that the base, the divisor below, is above zero.
        if (a.CostLimit > Currency() && a.CostLimit < v.TaxBase && d.TaxNetValue > Currency()) {
            // net × (base − limit) / base in one exact step to the grosz, halves to even
            const __int128 grosze = RoundedDivide(__int128(d.TaxNetValue.Raw()) * (v.TaxBase - a.CostLimit).Raw(),
                                                  __int128(v.TaxBase.Raw()) * 100, TRoundingMode::HalfEven);
            // Raw holds four decimals, so one grosz is 100 units. Base 300 000, limit 225 000 and
            // net 100 000 give 100 000 * 75 000 / 300 000 = 25 000. The 128-bit product is needed
            // because two amounts of 400 000 already multiply to 1.6e19 in raw units, beyond 64
            // signed bits.
            d.TaxNonDeductibleNet = Currency::FromRaw(std::int64_t(grosze * 100));
        }
        // Only the deductible part of the tax net value is compared: 120 000 - (100 000 - 25 000)
        // = 45 000. The result is negative when the balance value is the lower one.
        d.Difference = d.BalanceNetValue - (d.TaxNetValue - d.TaxNonDeductibleNet);
        r.append(d);
    }
    return r;
}
