// Payroll items with their pay components and deductions: the shared loader, the head row of a new item,
// the user's components and the stored result of a calculation.

#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace {

// One calculated column: a money, whole-number or date member of the item; the few others by name.
struct TCalcColumn {
    // The column name also serves as the field name in ReadItem and as the parameter name in
    // StoreItemCalculation, so one spelling must fit all three.
    const char* Name;
    // At most one of the three member pointers is set, and it decides both how the value is read
    // and how it is bound.
    Currency TPayrollItem::*Money = nullptr;
    qint32 TPayrollItem::*Int = nullptr;
    TDateTime TPayrollItem::*Date = nullptr;
};

// The typed parameters let the compiler reject a column paired with a member of the wrong kind,
// such as an amount with a day count.
TCalcColumn M(const char* AName, Currency TPayrollItem::*AField) { return {AName, AField, nullptr, nullptr}; }
TCalcColumn I(const char* AName, qint32 TPayrollItem::*AField) { return {AName, nullptr, AField, nullptr}; }
TCalcColumn D(const char* AName, TDateTime TPayrollItem::*AField) { return {AName, nullptr, nullptr, AField}; }
// A column made this way needs its own branch in both ReadItem and StoreItemCalculation. Without
// them it would be selected but not read, and named in the UPDATE without a value bound to it.
TCalcColumn Other(const char* AName) { return {AName, nullptr, nullptr, nullptr}; }

// Read and written in this order.
const std::vector<TCalcColumn>& CalcColumns()
{
    using P = TPayrollItem;
    // This one table drives the SELECT, the reading and the UPDATE, so a plain new column takes a
    // single entry here besides the database column. Hours, overtime and the manual flag are also
    // written by InsertItemRows and SaveItem; a calculation writes them again from the item it is
    // given.
    static const std::vector<TCalcColumn> columns = {
        D("okres_od", &P::PeriodFrom), D("okres_do", &P::PeriodTo), M("godziny_miesiaca", &P::MonthHours),
        M("godziny_okresu", &P::PeriodHours), M("godziny_pracy", &P::WorkHours), Other("etat_licznik"), Other("etat_mianownik"),
        M("brutto", &P::Gross), Other("kod_tytulu"), M("podstawa_emerytalna", &P::PensionBase),
        M("podstawa_spoleczna", &P::SocialBase), M("podstawa_zdrowotna", &P::HealthBase),
        M("emerytalna_ubezpieczony", &P::PensionInsured), M("emerytalna_platnik", &P::PensionPayer),
        M("rentowa_ubezpieczony", &P::DisabilityInsured), M("rentowa_platnik", &P::DisabilityPayer),
        M("chorobowa", &P::Sickness), M("wypadkowa", &P::Accident), M("fp", &P::LaborFund), M("fgsp", &P::Fgsp),
        M("zdrowotna_pelna", &P::HealthFull), M("zdrowotna", &P::Health), M("przychod", &P::TaxRevenue),
        M("przychod_zwolniony", &P::ExemptRevenue), Other("ulga"), M("skladki_odliczone", &P::DeductedSocial),
        M("koszty", &P::Costs), M("koszty_autorskie", &P::CopyrightCosts), M("dochod", &P::Income),
        M("podstawa_podatku", &P::TaxBase), M("podstawa_32", &P::TaxBaseHigh), M("pit2", &P::Pit2Reduction),
        M("podatek", &P::Tax), M("do_wyplaty", &P::Net), I("dni_wymagane", &P::RequiredDays),
        I("dni_przepracowane", &P::WorkedDays), I("dni_usprawiedliwione", &P::JustifiedDays),
        I("dni_chorobowe", &P::SickPayDays), I("dni_zasilku", &P::BenefitDays),
        M("potracenie_usprawiedliwione", &P::JustifiedDeduction), M("potracenie_inne", &P::OtherDeduction),
        M("nadgodziny_50", &P::Overtime50), M("nadgodziny_100", &P::Overtime100), M("godziny_nocne", &P::NightHours),
        Other("godziny_reczne"), M("ppk_podstawa", &P::PpkBase), M("ppk_pracownik", &P::PpkEmployee),
        M("ppk_pracownik_dodatkowa", &P::PpkEmployeeExtra), M("ppk_pracodawca", &P::PpkEmployer),
        M("ppk_pracodawca_dodatkowa", &P::PpkEmployerExtra), M("ppk_przychod", &P::PpkIncome),
        M("kwota_wolna", &P::FreeAmount), M("potracenia", &P::DeductionTotal), M("zasilki", &P::Benefit),
        M("zasilki_zaliczka", &P::BenefitTax), M("macierzynski", &P::Maternity),
        M("macierzynski_zwolniony", &P::MaternityExempt), M("macierzynski_zaliczka", &P::MaternityTax),
        M("macierzynski_podstawa", &P::MaternityPensionBase), M("macierzynski_emerytalna", &P::MaternityPension),
        M("macierzynski_rentowa", &P::MaternityDisability), M("podwyzszenie", &P::ParentalTopUp),
        M("swiadczenie_rodzicielskie", &P::ParentalMinimum), M("swiadczenie_rodzicielskie_zasilek", &P::ParentalMinimumBenefit),
        M("fep", &P::Fep), M("swiadczenie_rodzicielskie_inne", &P::ParentalOtherBenefit), M("zfss", &P::SocialBenefits),
        M("zfss_zwolniony", &P::SocialExempt), M("bez_wyplaty", &P::NoPayout),
    };
    return columns;
}

// Compares the text, as two equal string literals need not share an address.
bool Is(const TCalcColumn& AColumn, const char* AName)
{
    return std::strcmp(AColumn.Name, AName) == 0;
}

// Built once and reused. The prefixes p, l, u and w are the aliases set by ItemJoins. The list and
// the contract both have a numer column, hence the separate result names.
const QString& ItemColumnList()
{
    static const QString list = [] {
        QString s = QStringLiteral("p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca");
        for (const TCalcColumn& c : CalcColumns())
            s += QStringLiteral(", p.") + QLatin1String(c.Name);
        return s + QStringLiteral(", p.uwagi, l.numer AS numer_listy, l.rok, l.miesiac, l.data_wyplaty, l.stan AS stan_listy, "
                                  "l.stopa_wypadkowa, l.id_firma, u.numer AS numer_umowy, w.nazwisko, w.imie");
    }();
    return list;
}

// Ends in WHERE, so a condition must follow. The condition may use the aliases p, l, u and w in
// all three reads of LoadItemsThrough. The joins are inner ones: an item without its list,
// contract or person is not returned.
const char* const ItemJoins =
    " JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace "
    "JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE ";

// Works with either row reader, as long as it offers Int, Money and Text by column name and suits
// the PayrollRowDay and PayrollRowFlag helpers.
template <class TRow>
TPayrollItem ReadItem(const TRow& r)
{
    TPayrollItem item;
    item.Id = r.Int("id");
    item.PayrollId = r.Int("id_lista_plac");
    item.ContractId = r.Int("id_umowa_o_prace");
    item.PersonId = r.Int("id_umowa_wykonawca");
    for (const TCalcColumn& c : CalcColumns()) {
        if (c.Money)
            item.*c.Money = r.Money(c.Name);
        else if (c.Int)
            item.*c.Int = r.Int(c.Name);
        else if (c.Date)
            item.*c.Date = PayrollRowDay(r, c.Name);
        else if (Is(c, "etat_licznik"))
            item.WorkTimeNumerator = r.Int(c.Name);
        else if (Is(c, "etat_mianownik"))
            item.WorkTimeDenominator = r.Int(c.Name);
        else if (Is(c, "kod_tytulu"))
            item.InsuranceCode = r.Text(c.Name);
        else if (Is(c, "ulga"))
            item.Relief = BillReliefFromDb(r.Int(c.Name));
        else if (Is(c, "godziny_reczne"))
            item.ManualHours = PayrollRowFlag(r, c.Name);
    }
    // Apart from the notes, the fields from here on come from the joined list, contract and
    // person. They are read with the item for convenience, and StoreItemCalculation does not write
    // them back.
    item.Notes = r.Text("uwagi");
    item.PayrollNumber = r.Text("numer_listy");
    item.Year = r.Int("rok");
    item.Month = r.Int("miesiac");
    item.PaymentDate = PayrollRowDay(r, "data_wyplaty");
    item.PayrollStatus = PayrollStatusFromDb(r.Int("stan_listy"));
    item.AccidentRate = r.Money("stopa_wypadkowa");
    item.CompanyId = r.Int("id_firma");
    item.ContractNumber = r.Text("numer_umowy");
    // Trimmed because an empty surname or first name would leave the joining blank at one end.
    item.PersonName = (r.Text("nazwisko") + QLatin1Char(' ') + r.Text("imie")).trimmed();
    return item;
}

// ItemId matters to the loader, which uses it to hand the component to its item.
template <class TRow>
TPayComponent ReadComponent(const TRow& r)
{
    TPayComponent c;
    c.Id = r.Int("id");
    c.ItemId = r.Int("id_lista_plac_pozycja");
    c.Kind = PayComponentKindFromDb(r.Int("rodzaj"));
    c.Name = r.Text("nazwa");
    c.Amount = r.Money("kwota");
    c.Fixed = PayrollRowFlag(r, "staly");
    c.Zus = PayrollRowFlag(r, "zus");
    c.Pit = PayrollRowFlag(r, "pit");
    c.SicknessBase = PayrollRowFlag(r, "chorobowe");
    c.Auto = PayrollRowFlag(r, "z_umowy");
    c.Order = r.Int("kolejnosc");
    c.BonusPeriod = BonusPeriodFromDb(r.Int("okres_premii"));
    c.ForFrom = PayrollRowDay(r, "za_okres_od");
    c.ForTo = PayrollRowDay(r, "za_okres_do");
    c.SourceId = r.Int("id_zrodla");
    c.NoPayout = PayrollRowFlag(r, "bez_wyplaty");
    c.SocialExempt = PayrollRowFlag(r, "zfss_zwolnienie");
    return c;
}

// Names and values are paired by position; value(i) gives 0 for a name without a value instead of
// reading past the end of the list.
void BindAll(TDbQuery& AQuery, const QStringList& ANames, const QList<qint32>& AValues)
{
    for (int i = 0; i < ANames.size(); ++i)
        AQuery.ParamByName(ANames[i]).SetAsInteger(AValues.value(i));
}

// Amounts go to DECIMAL(…, 2) columns at their scale, as SQL Server would store them.
void SetParamMoney(TDbQuery& AQuery, const QString& AName, Currency AValue)
{
    SetParamCurrency(AQuery, AName, RoundMoney(AValue));
}

// AOrder is stored in place of the component's own Order, as each caller numbers its own group of
// rows. Some statements in StoreItemCalculation have constants where others have parameters, so
// this relies on the setters passing over a name that the statement lacks.
void SetComponentParams(TDbQuery& Q, qint32 AItemId, const TPayComponent& C, int AOrder, bool ATrimName)
{
    SetParamInt(Q, QStringLiteral("id_lista_plac_pozycja"), AItemId);
    SetParamInt(Q, QStringLiteral("rodzaj"), PayComponentKindToDb(C.Kind));
    SetParamText(Q, QStringLiteral("nazwa"), ATrimName ? C.Name.trimmed() : C.Name);
    SetParamMoney(Q, QStringLiteral("kwota"), C.Amount);
    SetParamInt(Q, QStringLiteral("staly"), C.Fixed ? 1 : 0);
    SetParamInt(Q, QStringLiteral("zus"), C.Zus ? 1 : 0);
    SetParamInt(Q, QStringLiteral("pit"), C.Pit ? 1 : 0);
    SetParamInt(Q, QStringLiteral("chorobowe"), C.SicknessBase ? 1 : 0);
    SetParamInt(Q, QStringLiteral("z_umowy"), C.Auto ? 1 : 0);
    SetParamInt(Q, QStringLiteral("kolejnosc"), AOrder);
    SetParamInt(Q, QStringLiteral("okres_premii"), BonusPeriodToDb(C.BonusPeriod));
    SetParamDate(Q, QStringLiteral("za_okres_od"), C.ForFrom);
    SetParamDate(Q, QStringLiteral("za_okres_do"), C.ForTo);
    SetParamInt(Q, QStringLiteral("id_zrodla"), C.SourceId);
    SetParamInt(Q, QStringLiteral("bez_wyplaty"), C.NoPayout ? 1 : 0);
    SetParamInt(Q, QStringLiteral("zfss_zwolnienie"), C.SocialExempt ? 1 : 0);
}

const char* const ComponentInsert =
    "INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, z_umowy, "
    "kolejnosc, okres_premii, za_okres_od, za_okres_do, id_zrodla, bez_wyplaty, zfss_zwolnienie) VALUES "
    "(:id_lista_plac_pozycja, :rodzaj, :nazwa, :kwota, :staly, :zus, :pit, :chorobowe, :z_umowy, :kolejnosc, :okres_premii, "
    ":za_okres_od, :za_okres_do, :id_zrodla, :bez_wyplaty, :zfss_zwolnienie)";

// ASql must take the item's id as :id and have no other parameter. The query is made for this one
// run and released at the end.
void ExecForItem(TPayrollRepository& ARepo, const QString& ASql, qint32 AItemId)
{
    auto q = std::make_unique<TDbQuery>(ARepo.Connection(), ASql);
    SetParamInt(*q, QStringLiteral("id"), AItemId);
    q->ExecSQL();
}

// The items of ACondition with their components and deductions; ARun(sql, read) runs a statement and calls
// read with each of its rows, through either reader.
template <class TRun>
TPayrollItems LoadItemsThrough(const QString& ACondition, const TRun& ARun)
{
    // Three reads share one condition: the items, then their components, then their deductions.
    // The rows of the last two are joined to the items in memory, which avoids a pair of queries
    // for each item.
    TPayrollItems items;
    ARun(QStringLiteral("SELECT ") + ItemColumnList() + QStringLiteral(" FROM lista_plac_pozycja p") + QLatin1String(ItemJoins) +
             ACondition + QStringLiteral(" ORDER BY p.id"),
         [&](const auto& row) { items << ReadItem(row); });
    // With no items the two further statements are not run at all.
    if (items.isEmpty())
        return items;
    // Maps an item's id to its position. The positions stay valid because the list of items no
    // longer grows or changes order after this.
    QHash<qint32, int> at;
    for (int i = 0; i < items.size(); ++i)
        at.insert(items[i].Id, i);

    // Sorted by kolejnosc within an item, so the components come back entered ones first, then
    // those from the contract, then the calculated ones, following the numbers given when they
    // were stored.
    ARun(QStringLiteral("SELECT s.id, s.id_lista_plac_pozycja, s.rodzaj, s.nazwa, s.kwota, s.staly, s.zus, s.pit, s.chorobowe, "
                        "s.z_umowy, s.kolejnosc, s.okres_premii, s.za_okres_od, s.za_okres_do, s.id_zrodla, s.bez_wyplaty, "
                        "s.zfss_zwolnienie FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja") +
             QLatin1String(ItemJoins) + ACondition + QStringLiteral(" ORDER BY s.id_lista_plac_pozycja, s.kolejnosc, s.id"),
         [&](const auto& row) {
             TPayComponent c = ReadComponent(row);
             // A component whose item was not among those read is skipped, as can happen when a
             // row appears between the two statements.
             if (const auto it = at.constFind(c.ItemId); it != at.cend())
                 items[*it].Components << c;
         });

    // A stored deduction holds just its title's id and the amount. Kind, creditor and reference
    // come from the title as it stands now, so an edited title shows on older items too.
    ARun(QStringLiteral("SELECT d.id, d.id_lista_plac_pozycja, d.id_potracenie, d.kwota, t.rodzaj, t.wierzyciel, t.sygnatura "
                        "FROM lista_plac_potracenie d JOIN potracenie t ON t.id = d.id_potracenie "
                        "JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja") +
             QLatin1String(ItemJoins) + ACondition + QStringLiteral(" ORDER BY d.id_lista_plac_pozycja, d.id"),
         [&](const auto& row) {
             TItemDeduction d;
             d.Id = row.Int("id");
             d.ItemId = row.Int("id_lista_plac_pozycja");
             d.TitleId = row.Int("id_potracenie");
             d.Amount = row.Money("kwota");
             // A temporary title is filled only far enough for DisplayText to build the
             // description.
             TDeductionTitle title;
             title.Kind = DeductionKindFromDb(row.Int("rodzaj"));
             title.Creditor = row.Text("wierzyciel");
             title.Reference = row.Text("sygnatura");
             d.Kind = title.Kind;
             d.Description = title.DisplayText();
             if (const auto it = at.constFind(d.ItemId); it != at.cend())
                 items[*it].Deductions << d;
         });
    return items;
}

} // namespace

TPayrollItems TPayrollRepository::LoadItems(const QString& ACondition, const QStringList& AParamNames, const QList<qint32>& AParamValues)
{
    // Other databases go through the overload with a binding function, which reads by way of
    // TDbQuery.
    if (!FConnection->IsSQLite())
        return LoadItems(ACondition, [&](TDbQuery& AQuery) { BindAll(AQuery, AParamNames, AParamValues); });
    // Straight from SQLite's statement: every change of a person reads their items, and a value made per
    // column of these wide rows was much of that read.
    return LoadItemsThrough(ACondition, [&](const QString& ASql, const auto& ARead) {
        TSQLiteRows q(*FConnection, ASql);
        // The same parameters are bound anew for each of the statements, since each one gets its
        // own TSQLiteRows.
        for (int i = 0; i < AParamNames.size(); ++i)
            q.SetInt(AParamNames[i], AParamValues.value(i));
        // One row object stands over the moving cursor, so ARead must copy what it needs before
        // the next step.
        const TSQLiteNamedRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            ARead(row);
    });
}

TPayrollItems TPayrollRepository::LoadItems(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind)
{
    // One query, its text set anew for each read, as the rows need no statement of their own.
    auto q = NewQuery(QString());
    // ABind is called once for each statement, three times when items are found, so it should do
    // no more than set parameters. It comes after SetSQL because the new text brings its own
    // parameters.
    return LoadItemsThrough(ACondition, [&](const QString& ASql, const auto& ARead) {
        q->SetSQL(ASql);
        ABind(*q);
        const TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next())
            ARead(row);
    });
}

// LoadItems returns the items by id; they are put in order of the person's name here.
TPayrollItems TPayrollRepository::GetItems(qint32 APayrollId)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    TPayrollItems items = LoadItems(QStringLiteral("p.id_lista_plac = :id"), {QStringLiteral("id")}, {APayrollId});
    PayrollSortByName(items, &TPayrollItem::PersonName, [](const TPayrollItem& i) { return i.Id; });
    return items;
}

bool TPayrollRepository::FindItem(qint32 AId, TPayrollItem& AItem)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    const TPayrollItems found = LoadItems(QStringLiteral("p.id = :id"), {QStringLiteral("id")}, {AId});
    // When nothing is found AItem is overwritten with an empty item, so a caller must not pass one
    // whose contents it still needs.
    AItem = found.isEmpty() ? TPayrollItem() : found.first();
    return !found.isEmpty();
}

TPayrollItems TPayrollRepository::GetPersonItems(qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    return PersonItems(APersonId);
}

// Carries no check of rights, unlike GetPersonItems, so that calculations can call it under the
// rights of the operation they serve. Items already kept for the person are returned in place of a
// new read.
TPayrollItems TPayrollRepository::PersonItems(qint32 APersonId)
{
    if (std::optional<TPayrollItems> kept = KeptItems(APersonId))
        return *kept;
    return LoadItems(QStringLiteral("p.id_umowa_wykonawca = :id"), {QStringLiteral("id")}, {APersonId});
}

// Gives the person's items for calculating drafts: the drafts whole, the approved ones with just
// their bases and totals. Whenever the calculation would need an approved item's components or
// deductions, it falls back to the full read of PersonItems. Either way the items come ordered by
// id.
TPayrollItems TPayrollRepository::DraftCalculationItems(qint32 APersonId, bool AWithAbsences)
{
    // The full read is taken when absences are needed, when whole items are asked for, when the
    // database is not SQLite, as the short read uses its statements directly, and when the
    // person's items are already in memory.
    if (AWithAbsences || FWholeCalculationItems || !FConnection->IsSQLite() || KeptItems(APersonId))
        return PersonItems(APersonId);
    // A contract ending by a draft's month pays a leave equivalent, whose base reads the earlier items' components.
    const auto endsByItsMonth = [&](const TPayrollItem& ADraft) {
        TEmploymentContract c;
        // A contract ended on 15 March counts for the March draft, as the 15th is not after the
        // 31st, but not for the February one. An end date of 0 means no end. A contract that
        // cannot be found counts as ending, which leads to the full read.
        return !FindContract(ADraft.ContractId, c) ||
               (c.EndDate != 0 && DateOf(c.EndDate) <= EncodeDate(ADraft.Year, ADraft.Month, QDate(ADraft.Year, ADraft.Month, 1).daysInMonth()));
    };
    // Taken, not copied: the approved items stay as read and only the drafts are replaced.
    TPayrollItems items;
    // Ids of the person's drafts. With draftsRead set they were gathered after a write, and may
    // include an item the change has deleted.
    QList<qint32> drafts;
    bool draftsRead = false;
    if (FItemsBeforeChange && FItemsBeforeChange->contains(APersonId)) {
        // Taking removes the entry, so a later call for the same person reads from the database
        // and does not see this older state again.
        TItemsBeforeChange before = FItemsBeforeChange->take(APersonId);
        items = std::move(before.Items);
        if (before.Written) {
            // The change wrote drafts only: those read before (if still there) and the items it added.
            for (const TPayrollItem& X : std::as_const(items))
                if (X.PayrollStatus != TPayrollStatus::prsApproved)
                    drafts << X.Id;
            // Relies on new rows getting higher ids than AddedAfter. With AddedAfter 40, a known
            // draft 38 and a new row 41, the drafts become 38 and 41. If the change deleted 38,
            // the later load simply does not return it.
            TSQLiteRows q(*FConnection, QStringLiteral("SELECT id FROM lista_plac_pozycja WHERE id_umowa_wykonawca = :id AND id > :od"));
            q.SetInt(QStringLiteral("id"), APersonId);
            q.SetInt(QStringLiteral("od"), before.AddedAfter);
            for (q.Open(); !q.Eof(); q.Next())
                drafts << q.AsInteger(0);
            draftsRead = true;
        }
    } else {
        // The short read leaves out the deductions themselves and reports whether an approved item
        // has some, in which case the items are read in full.
        bool deductions = false;
        items = ItemsForDraftCalculation(APersonId, deductions);
        if (deductions)
            return PersonItems(APersonId);
    }
    // When nothing was written, the drafts in memory are current and their contracts can be tested
    // before the costlier load. After a write that test waits for the fresh rows below.
    if (!draftsRead)
        for (const TPayrollItem& X : std::as_const(items)) {
            if (X.PayrollStatus == TPayrollStatus::prsApproved)
                continue;
            drafts << X.Id;
            if (endsByItsMonth(X))
                return PersonItems(APersonId);
        }
    // The drafts read in short form must go before the whole ones are added, or each would appear
    // twice.
    items.removeIf([](const TPayrollItem& X) { return X.PayrollStatus != TPayrollStatus::prsApproved; });
    // The drafts whole; one of them found by its key rather than among all the person's items.
    TPayrollItems whole;
    // One id is loaded by key, several by person and status. With no drafts nothing is loaded and
    // the approved items stand alone.
    if (drafts.size() == 1)
        whole = LoadItems(QStringLiteral("p.id = :id"), {QStringLiteral("id")}, {drafts.first()});
    else if (!drafts.isEmpty())
        whole = LoadItems(QStringLiteral("p.id_umowa_wykonawca = :id AND l.stan <> :stan"), {QStringLiteral("id"), QStringLiteral("stan")},
                          {APersonId, PayrollStatusToDb(TPayrollStatus::prsApproved)});
    // The drafts were gathered by id alone, so the loaded rows are tested now. An approved item
    // among them, or a contract ending by its month, means the short items are not enough.
    if (draftsRead)
        for (const TPayrollItem& X : std::as_const(whole))
            if (X.PayrollStatus == TPayrollStatus::prsApproved || endsByItsMonth(X))
                return PersonItems(APersonId);
    items << whole;
    // Restores the order PersonItems gives: approved items 12 and 30 followed by draft 21 become
    // 12, 21, 30.
    std::sort(items.begin(), items.end(), [](const TPayrollItem& A, const TPayrollItem& B) { return A.Id < B.Id; });
    return items;
}

// What ItemsForDraftCalculation reads of an approved item, kept compact: a company's years of approved lists
// stay in memory between operations.
struct TPayrollRepository::TKeptApprovedRows {
    // ItemsForDraftCalculation fills the row by position, so a change in the order of the fields
    // must be repeated there. The person's id is the key in Persons and is not held again.
    struct TRow {
        qint32 Id, PayrollId, ContractId, CompanyId;
        qint16 Year, Month;
        TDateTime PaymentDate;
        Currency PensionBase, SocialBase, MaternityPensionBase, TaxBase, Costs, CopyrightCosts, ExemptRevenue, SocialExempt, Pit2Reduction,
            PpkEmployer, PpkEmployerExtra, Net, DeductionTotal;
        QString PayrollNumber;
    };
    // The state of the approved lists these rows belong to. Under another mark the whole set is
    // discarded.
    QString Mark;
    // An entry with no rows still tells something: the person was read and had no approved items.
    // A person without an entry is read from the start.
    QHash<qint32, std::vector<TRow>> Persons;
    // The total over all persons, kept in step by hand wherever rows are added or removed, and
    // compared with MaxRows.
    qsizetype Rows = 0;
    // Beyond it no more persons are kept (ten years of 1 000 employees' monthly lists).
    static constexpr qsizetype MaxRows = 120000;
};

// An empty result means that changes to the approved lists cannot be followed, and so nothing may
// be kept. That is the answer for other databases, for an incomplete set of triggers and for a
// mark table without a row.
QString TPayrollRepository::ReadApprovedMark()
{
    if (!FConnection->IsSQLite())
        return {};
    // Without every trigger (a table rebuilt since) the mark would not follow every write.
    static const QString triggers = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN ('") +
                                    ApprovedListsMarkTriggers().join(QStringLiteral("', '")) + QStringLiteral("')");
    {
        // Counting by name is enough: fewer triggers than names means that one of them is gone.
        TSQLiteRows q(*FConnection, triggers);
        q.Open();
        if (q.Eof() || q.AsInteger(0) != ApprovedListsMarkTriggers().size())
            return {};
    }
    TSQLiteRows q(*FConnection, QStringLiteral("SELECT znacznik FROM ") + ApprovedListsMarkTable());
    q.Open();
    return q.Eof() ? QString() : q.AsString(0);
}

// An approval changes the mark, which would throw away the kept rows of every person. This carries
// them over to the new mark, as the approval of one list leaves the other approved items
// unchanged.
void TPayrollRepository::KeepApprovedAfterApproval(const QString& AMarkBefore, qint32 APayrollId)
{
    // Rows kept under a mark other than the one read before the approval may have missed another
    // change. They are not carried over, and the next read starts anew.
    if (AMarkBefore.isEmpty() || !FKeptApproved || FKeptApproved->Mark != AMarkBefore)
        return;
    const QString now = ReadApprovedMark();
    // Without a readable mark later changes would go unnoticed, so the rows are dropped.
    if (now.isEmpty()) {
        FKeptApproved.reset();
        return;
    }
    // The list's items were drafts when kept rows were read; none of them is among those.
    for (std::vector<TKeptApprovedRows::TRow>& rows : FKeptApproved->Persons)
        FKeptApproved->Rows -= qsizetype(std::erase_if(rows, [&](const TKeptApprovedRows::TRow& R) { return R.PayrollId == APayrollId; }));
    // The newly approved items are not added here. The next ItemsForDraftCalculation of a person
    // finds them outside the kept ids, reads them and adds them then.
    FKeptApproved->Mark = now;
}

// Reads the items in short form, SQLite only, and joins them with the approved rows kept from
// earlier calls. AApprovedDeductions tells of deductions on approved items. AHasBills is optional
// and is left untouched when the person has no items and no kept entry, so a caller should set it
// beforehand.
TPayrollItems TPayrollRepository::ItemsForDraftCalculation(qint32 APersonId, bool& AApprovedDeductions, bool* AHasBills)
{
    // The approved items, which no change of a draft writes, with just what a draft's calculation reads of them:
    // their bases, year totals, PPK and net, and the day and month that order them; the others by list and day.
    // Read by position (this runs for every person of a list); the keys keep every item's contract and person.
    static const QString select = QStringLiteral(
        "SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, p.podstawa_emerytalna, p.podstawa_spoleczna, "
        "p.macierzynski_podstawa, p.podstawa_podatku, p.koszty, p.koszty_autorskie, p.przychod_zwolniony, p.zfss_zwolniony, p.pit2, "
        "p.ppk_pracodawca, p.ppk_pracodawca_dodatkowa, p.do_wyplaty, p.potracenia, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.id_firma, "
        "l.stan, CASE WHEN l.stan = :stan THEN EXISTS (SELECT 1 FROM lista_plac_potracenie d WHERE d.id_lista_plac_pozycja = p.id) ELSE 0 END, "
        "EXISTS (SELECT 1 FROM umowa_rachunek r WHERE r.id_umowa_wykonawca = :id) "
        "FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE p.id_umowa_wykonawca = :id");
    static const QString all = select + QStringLiteral(" ORDER BY p.id");
    // The index on the person holds the item's id: the kept ones are passed over without reading their rows.
    static const QString others = select + QStringLiteral(" AND instr(:zatwierdzone, ',' || p.id || ',') = 0 ORDER BY p.id");
    // With an empty mark the kept rows are neither used nor filled, and each call reads the
    // person's items from the database.
    const bool keeping = !FApprovedMark.isEmpty();
    if (keeping && (!FKeptApproved || FKeptApproved->Mark != FApprovedMark)) {
        // A new object takes the place of the old one, which is not emptied, so another holder of
        // the shared pointer keeps the rows it had.
        FKeptApproved = std::make_shared<TKeptApprovedRows>();
        FKeptApproved->Mark = FApprovedMark;
    }
    // Points into the hash, so its rows are used before Persons is changed below. After that just
    // the fact that it was set still counts.
    const std::vector<TKeptApprovedRows::TRow>* kept = nullptr;
    if (keeping)
        if (const auto it = FKeptApproved->Persons.constFind(APersonId); it != FKeptApproved->Persons.cend())
            kept = &*it;
    TSQLiteRows q(*FConnection, kept ? others : all);
    q.SetInt(QStringLiteral("id"), APersonId);
    q.SetInt(QStringLiteral("stan"), PayrollStatusToDb(TPayrollStatus::prsApproved));
    if (kept) {
        QStringList ids;
        for (const TKeptApprovedRows::TRow& R : *kept)
            ids << QString::number(R.Id);
        // Commas surround each id so that whole ids are matched: with 12 and 112 kept the text is
        // ",12,112,", where ",2," is not found and item 2 is read. With no kept ids it is ",,",
        // which matches no item.
        q.SetText(QStringLiteral("zatwierdzone"), u',' + ids.join(u',') + u',');
    }
    AApprovedDeductions = false;
    // Tells whether a row came back at all, as the answer about bills travels on the rows.
    bool rows = false;
    TPayrollItems items;
    items.reserve(16);
    for (q.Open(); !q.Eof(); q.Next()) {
        rows = true;
        TPayrollItem& X = items.emplaceBack();
        // The numbers are positions in the SELECT above, so a column added there in the middle
        // shifts all those after it.
        X.Id = q.AsInteger(0);
        X.PayrollId = q.AsInteger(1);
        X.ContractId = q.AsInteger(2);
        X.PersonId = q.AsInteger(3);
        X.PensionBase = q.AsCurrency(4);
        X.SocialBase = q.AsCurrency(5);
        X.MaternityPensionBase = q.AsCurrency(6);
        X.TaxBase = q.AsCurrency(7);
        X.Costs = q.AsCurrency(8);
        X.CopyrightCosts = q.AsCurrency(9);
        X.ExemptRevenue = q.AsCurrency(10);
        X.SocialExempt = q.AsCurrency(11);
        X.Pit2Reduction = q.AsCurrency(12);
        X.PpkEmployer = q.AsCurrency(13);
        X.PpkEmployerExtra = q.AsCurrency(14);
        X.Net = q.AsCurrency(15);
        X.DeductionTotal = q.AsCurrency(16);
        X.PayrollNumber = q.AsString(17);
        X.Year = q.AsInteger(18);
        X.Month = q.AsInteger(19);
        // A list without a payment date gives 0, which the rest of the code takes as no date.
        X.PaymentDate = q.IsNull(20) ? TDateTime(0) : DateOf(q.AsDateTime(20));
        X.CompanyId = q.AsInteger(21);
        X.PayrollStatus = PayrollStatusFromDb(q.AsInteger(22));
        // Their deductions count towards a title's later ones: such items are read whole.
        AApprovedDeductions = AApprovedDeductions || q.AsInteger(23) != 0;
        // The subquery depends on the person alone, so each row repeats the same answer.
        if (AHasBills)
            *AHasBills = q.AsInteger(24) != 0;
    }
    // Marks where the items read now end, before the kept ones are appended. The loop below stops
    // there; otherwise kept rows would be kept a second time.
    const qsizetype fresh = items.size();
    if (kept) {
        // When all the person's items are kept, the query returns no row to carry the answer about
        // bills, so it is asked on its own.
        if (!rows && AHasBills) {
            TSQLiteRows b(*FConnection, QStringLiteral("SELECT EXISTS (SELECT 1 FROM umowa_rachunek r WHERE r.id_umowa_wykonawca = :id)"));
            b.SetInt(QStringLiteral("id"), APersonId);
            b.Open();
            *AHasBills = !b.Eof() && b.AsInteger(0) != 0;
        }
        // Kept rows were approved when read and the mark has not changed since, so the status is
        // set without being stored in the row.
        for (const TKeptApprovedRows::TRow& R : *kept) {
            TPayrollItem& X = items.emplaceBack();
            X.Id = R.Id, X.PayrollId = R.PayrollId, X.ContractId = R.ContractId, X.PersonId = APersonId;
            X.PensionBase = R.PensionBase, X.SocialBase = R.SocialBase, X.MaternityPensionBase = R.MaternityPensionBase;
            X.TaxBase = R.TaxBase, X.Costs = R.Costs, X.CopyrightCosts = R.CopyrightCosts, X.ExemptRevenue = R.ExemptRevenue;
            X.SocialExempt = R.SocialExempt, X.Pit2Reduction = R.Pit2Reduction, X.PpkEmployer = R.PpkEmployer;
            X.PpkEmployerExtra = R.PpkEmployerExtra, X.Net = R.Net, X.DeductionTotal = R.DeductionTotal;
            X.PayrollNumber = R.PayrollNumber, X.Year = R.Year, X.Month = R.Month, X.PaymentDate = R.PaymentDate;
            X.CompanyId = R.CompanyId, X.PayrollStatus = TPayrollStatus::prsApproved;
        }
    }
    if (keeping) {
        // The approved ones read now join those kept; a person with an approved item's deductions keeps none,
        // as such items are read whole.
        if (AApprovedDeductions) {
            // The count is lowered while the entry still exists; it could not be told after the
            // removal.
            if (kept)
                FKeptApproved->Rows -= qsizetype(kept->size());
            FKeptApproved->Persons.remove(APersonId);
        } else if (kept || FKeptApproved->Rows < TKeptApprovedRows::MaxRows) {
            // The limit stops new persons, not those already kept. With 119 990 rows a person with
            // 24 more is still taken, giving 120 014, and the next new one is not. The entry is
            // made even without approved items, so the next call knows the person was read.
            std::vector<TKeptApprovedRows::TRow>& keep = FKeptApproved->Persons[APersonId];
            for (qsizetype i = 0; i < fresh; ++i)
                if (const TPayrollItem& X = items[i]; X.PayrollStatus == TPayrollStatus::prsApproved) {
                    keep.push_back({X.Id, X.PayrollId, X.ContractId, X.CompanyId, qint16(X.Year), qint16(X.Month), X.PaymentDate, X.PensionBase,
                                    X.SocialBase, X.MaternityPensionBase, X.TaxBase, X.Costs, X.CopyrightCosts, X.ExemptRevenue, X.SocialExempt,
                                    X.Pit2Reduction, X.PpkEmployer, X.PpkEmployerExtra, X.Net, X.DeductionTotal, X.PayrollNumber});
                    ++FKeptApproved->Rows;
                }
        }
    }
    // The kept items were appended after the fresh ones. Without them the order of the query
    // already holds.
    if (kept)
        std::sort(items.begin(), items.end(), [](const TPayrollItem& A, const TPayrollItem& B) { return A.Id < B.Id; });
    return items;
}

TPayrollItems TPayrollRepository::GetCompanyItems(qint32 ACompanyId, int AYear)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    TPayrollItems items = LoadItems(QStringLiteral("l.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
    if (AYear != 0)
        items.removeIf([&](const TPayrollItem& AItem) {
            // An item stays when either its month or its payment falls in the year: a December
            // 2023 list paid in January 2024 is returned for 2023 and for 2024. AYear 0 returns
            // all years.
            return AItem.Year != AYear && (AItem.PaymentDate == 0 || ToQDate(AItem.PaymentDate).year() != AYear);
        });
    return items;
}

TPayrollItems TPayrollRepository::GetCompanyItemsPaid(qint32 ACompanyId, TDateTime AFrom, TDateTime ABefore)
{
    RequirePayrollDataRead<EPayrollError>(PayrollListFunctions());
    // The end day is excluded: from 1 January to 1 February takes a payment of 31 January and not
    // one of 1 February. Lists without a payment date match neither bound and are left out.
    return LoadItems(QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"), [&](TDbQuery& AQuery) {
        SetParamInt(AQuery, QStringLiteral("id_firma"), ACompanyId);
        SetParamDateTime(AQuery, QStringLiteral("od"), DateOf(AFrom));
        SetParamDateTime(AQuery, QStringLiteral("do"), DateOf(ABefore));
    });
}

// This method and the two below check the right to write and pass on to an unchecked counterpart.
// The unchecked ones serve operations that made their check at the start.
qint32 TPayrollRepository::InsertItem(const TPayrollItem& AItem)
{
    RequirePayrollWrite(true);
    return InsertItemRows(AItem);
}

void TPayrollRepository::WriteComponents(const TPayrollItem& AItem)
{
    RequirePayrollWrite(false);
    WriteItemComponents(AItem);
}

void TPayrollRepository::UpdateItemCalculation(const TPayrollItem& AItem)
{
    RequirePayrollWrite(false);
    StoreItemCalculation(AItem);
}

// Stores the keys and the values a user enters; the calculated columns are filled later by
// StoreItemCalculation. Returns the new item's id.
qint32 TPayrollRepository::InsertItemRows(const TPayrollItem& AItem)
{
    const qint32 id = DbInsertReturningId(
        *FConnection, QStringLiteral("lista_plac_pozycja"),
        {QStringLiteral("id_lista_plac"), QStringLiteral("id_umowa_o_prace"), QStringLiteral("id_umowa_wykonawca"),
         QStringLiteral("godziny_pracy"), QStringLiteral("uwagi"), QStringLiteral("nadgodziny_50"), QStringLiteral("nadgodziny_100"),
         QStringLiteral("godziny_nocne"), QStringLiteral("godziny_reczne")},
        [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_lista_plac"), AItem.PayrollId);
            SetParamInt(Q, QStringLiteral("id_umowa_o_prace"), AItem.ContractId);
            SetParamInt(Q, QStringLiteral("id_umowa_wykonawca"), AItem.PersonId);
            SetParamMoney(Q, QStringLiteral("godziny_pracy"), AItem.WorkHours);
            SetParamText(Q, QStringLiteral("uwagi"), AItem.Notes.trimmed());
            SetParamMoney(Q, QStringLiteral("nadgodziny_50"), AItem.Overtime50);
            SetParamMoney(Q, QStringLiteral("nadgodziny_100"), AItem.Overtime100);
            SetParamMoney(Q, QStringLiteral("godziny_nocne"), AItem.NightHours);
            SetParamInt(Q, QStringLiteral("godziny_reczne"), AItem.ManualHours ? 1 : 0);
        });
    // The components need the new id and AItem is constant, so a copy carries it.
    TPayrollItem stored = AItem;
    stored.Id = id;
    WriteItemComponents(stored);
    return id;
}

// Replaces all the item's components. They get new rows, so component ids read earlier may no
// longer match, and StoreItemCalculation, which updates the basic pay by id, needs an item read
// after this.
void TPayrollRepository::WriteItemComponents(const TPayrollItem& AItem)
{
    ExecForItem(*this, QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id"), AItem.Id);
    auto q = NewQuery(QLatin1String(ComponentInsert));
    // Numbered from 1 in list order, whatever Order the components held.
    for (int i = 0; i < AItem.Components.size(); ++i) {
        SetComponentParams(*q, AItem.Id, AItem.Components[i], i + 1, true);
        q->ExecSQL();
    }
}

// Brings the stored item in line with a calculation: its columns, the basic pay, the contract's
// components, the calculated ones and the deductions. Components that the user entered are left
// alone. The steps belong together, so the caller should hold a transaction around them.
void TPayrollRepository::StoreItemCalculation(const TPayrollItem& AItem)
{
    QStringList sets;
    // Both places are filled by the one argument, so brutto gives "brutto = :brutto".
    for (const TCalcColumn& c : CalcColumns())
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c.Name));
    auto q = NewQuery(QStringLiteral("UPDATE lista_plac_pozycja SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
    for (const TCalcColumn& c : CalcColumns()) {
        const QString name = QLatin1String(c.Name);
        // The branches mirror those of ReadItem. Both parts of the working-time fraction are
        // stored as at least 1, so an unset 0/0 becomes 1/1 and the stored denominator is not
        // zero.
        if (c.Money)
            SetParamMoney(*q, name, AItem.*c.Money);
        else if (c.Int)
            SetParamInt(*q, name, AItem.*c.Int);
        else if (c.Date)
            SetParamDate(*q, name, AItem.*c.Date);
        else if (Is(c, "etat_licznik"))
            SetParamInt(*q, name, std::max(AItem.WorkTimeNumerator, 1));
        else if (Is(c, "etat_mianownik"))
            SetParamInt(*q, name, std::max(AItem.WorkTimeDenominator, 1));
        else if (Is(c, "kod_tytulu"))
            SetParamText(*q, name, AItem.InsuranceCode);
        else if (Is(c, "ulga"))
            SetParamInt(*q, name, BillReliefToDb(AItem.Relief));
        else if (Is(c, "godziny_reczne"))
            SetParamInt(*q, name, AItem.ManualHours ? 1 : 0);
    }
    SetParamInt(*q, QStringLiteral("id"), AItem.Id);
    q->ExecSQL();

    // Basic pay from the contract keeps its row and gets a new amount. A component with Id 0 has
    // no row yet and is passed over.
    auto basic = NewQuery(QStringLiteral("UPDATE lista_plac_skladnik SET kwota = :kwota WHERE id = :id AND z_umowy = 1"));
    for (const TPayComponent& c : AItem.Components)
        if (c.Auto && c.Kind == TPayComponentKind::pckBasic && c.Id != 0) {
            SetParamMoney(*basic, QStringLiteral("kwota"), c.Amount);
            SetParamInt(*basic, QStringLiteral("id"), c.Id);
            basic->ExecSQL();
        }

    // Removes the rows that the contract's own components gave at the last calculation. A source
    // id above 0 marks them; basic pay was updated above, and the calculated kinds are dealt with
    // further down.
    auto drop = NewQuery(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id AND z_umowy = 1 AND "
                                        "id_zrodla > 0 AND rodzaj <> :zasadnicze AND rodzaj < :wyliczane"));
    SetParamInt(*drop, QStringLiteral("id"), AItem.Id);
    SetParamInt(*drop, QStringLiteral("zasadnicze"), PayComponentKindToDb(TPayComponentKind::pckBasic));
    SetParamInt(*drop, QStringLiteral("wyliczane"), PayComponentKindToDb(TPayComponentKind::pckSickPay));
    drop->ExecSQL();
    auto contract = NewQuery(QStringLiteral(
        "INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, z_umowy, "
        "kolejnosc, okres_premii, id_zrodla, bez_wyplaty, zfss_zwolnienie) VALUES (:id_lista_plac_pozycja, :rodzaj, :nazwa, "
        ":kwota, :staly, :zus, :pit, :chorobowe, 1, :kolejnosc, 0, :id_zrodla, 0, 0)"));
    for (int i = 0; i < AItem.Components.size(); ++i)
        if (AItem.Components[i].Auto && AItem.Components[i].IsContractComponent()) {
            // Numbers from 500 place these after the entered components, counted from 1, and
            // before the calculated ones, from 1000. A component at index 2 gets 502.
            SetComponentParams(*contract, AItem.Id, AItem.Components[i], 500 + i, true);
            contract->ExecSQL();
        }

    // Relies on the stored numbers of the calculated kinds starting at sick pay, with the entered
    // kinds below it. A new kind numbered on the wrong side would be deleted here or left to pile
    // up.
    auto calculated = NewQuery(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id AND rodzaj >= :rodzaj"));
    SetParamInt(*calculated, QStringLiteral("id"), AItem.Id);
    SetParamInt(*calculated, QStringLiteral("rodzaj"), PayComponentKindToDb(TPayComponentKind::pckSickPay));
    calculated->ExecSQL();
    // The query object is used again with new text once the delete has run. Here the fixed and
    // contract flags are constants, both 0.
    calculated->SetSQL(QStringLiteral(
        "INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, z_umowy, "
        "kolejnosc, okres_premii, za_okres_od, za_okres_do, id_zrodla, bez_wyplaty, zfss_zwolnienie) VALUES "
        "(:id_lista_plac_pozycja, :rodzaj, :nazwa, :kwota, 0, :zus, :pit, :chorobowe, 0, :kolejnosc, :okres_premii, "
        ":za_okres_od, :za_okres_do, :id_zrodla, :bez_wyplaty, :zfss_zwolnienie)"));
    for (int i = 0; i < AItem.Components.size(); ++i)
        if (AItem.Components[i].IsCalculated()) {
            // The name is stored as the calculation made it, without trimming. IsCalculated must
            // hold only for kinds that the delete above covers, or each recalculation would add
            // the row again.
            SetComponentParams(*calculated, AItem.Id, AItem.Components[i], 1000 + i, false);
            calculated->ExecSQL();
        }

    // Deleting comes before the test for an empty list, so an item that no longer has deductions
    // loses its old rows.
    ExecForItem(*this, QStringLiteral("DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja = :id"), AItem.Id);
    if (AItem.Deductions.isEmpty())
        return;
    auto deduction = NewQuery(QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) "
                                             "VALUES (:id_lista_plac_pozycja, :id_potracenie, :kwota)"));
    // The kind and description are not stored, as LoadItemsThrough takes them from the title.
    for (const TItemDeduction& d : AItem.Deductions) {
        SetParamInt(*deduction, QStringLiteral("id_lista_plac_pozycja"), AItem.Id);
        SetParamInt(*deduction, QStringLiteral("id_potracenie"), d.TitleId);
        SetParamMoney(*deduction, QStringLiteral("kwota"), d.Amount);
        deduction->ExecSQL();
    }
}

// The entry for callers acting under their own rights to civil contracts; BillsOfPerson is the one
// for calculations, which grants itself the view for as long as it runs.
TContractBills TPayrollRepository::PersonBills(qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(CivilContractFunctions());
    return BillsOfPerson(APersonId);
}

TContractBills TPayrollRepository::BillsOfPerson(qint32 APersonId)
{
    // The pay of a person who also works under civil contracts depends on the bills.
    const TCausedWriteScope reads(GrantedRights(CivilContractsFunction, {upView}));
    qint32 company = 0;
    // The remembered company is used just within a run, when FRunDepth is above 0. Outside one the
    // person is looked up each time.
    if (const auto it = FRunPersonCompany.constFind(APersonId); FRunDepth > 0 && it != FRunPersonCompany.cend()) {
        company = *it;
    } else {
        TContractPerson person;
        // An unknown person has no bills. The failed lookup is not remembered, so a later call
        // asks again.
        if (!FPersons->FindPerson(APersonId, person))
            return {};
        company = person.CompanyId;
        // A person stays in the company: within a run it is looked up once.
        if (FRunDepth > 0)
            FRunPersonCompany.insert(APersonId, company);
    }
    // The person and company alone narrow the bills; the other three are set to 0 explicitly,
    // whatever the filter starts with.
    TContractBillFilter filter;
    filter.Year = 0;
    filter.Month = 0;
    filter.ContractId = 0;
    filter.PersonId = APersonId;
    return FPersons->GetBills(company, filter);
}
