// Bonuses and jubilee awards as pay components of the payroll item being computed.

#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/uPayrollBonusCalc.h"
#include "payroll/additions/uPayrollJubilee.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"

#include <QDate>
#include <QHash>

namespace {

// The contract that takes the person's bonuses and awards in the item's month.
const TEmploymentContract* PayingContract(const TEmploymentContracts& AContracts, TDateTime APaymentDay, TDateTime AFirst, TDateTime ALast)
{
    const TEmploymentContract* paying = nullptr;
    // Keeps the lowest Id among the fitting contracts, so the choice doesn't depend on the order
    // of the list.
    const auto lowest = [&](const auto& AFits) {
        for (const TEmploymentContract& c : AContracts)
            if (AFits(c) && (!paying || c.Id < paying->Id))
                paying = &c;
    };
    // A contract active on the payment day comes first; a payment day of 0 skips this step.
    if (APaymentDay != 0)
        lowest([&](const TEmploymentContract& C) { return C.ActiveOn(APaymentDay); });
    // Otherwise a contract that overlaps the month at all will do, for instance one that ended
    // before the payment day. An EndDate of 0 is open-ended.
    if (!paying)
        lowest([&](const TEmploymentContract& C) {
            return DateOf(C.StartDate) <= ALast && (C.EndDate == 0 || DateOf(C.EndDate) >= AFirst);
        });
    // Points into AContracts, so that list must outlive the result; null when no contract fits.
    return paying;
}

// Builds the condition that places a record on the item: it names the item's list or, with
// AByMonth, it has no list or one that no longer exists and its pay month is the item's. Every %s
// becomes the table alias. The text has a bare OR at its top level, so the caller must put it in
// brackets.
QString FallsOnItem(const QString& AAlias, bool AByMonth)
{
    QString text = QStringLiteral("(%s.id_lista_plac = :id_lista_plac AND %s.id_lista_plac <> 0)");
    if (AByMonth)
        text += QStringLiteral(" OR ((%s.id_lista_plac = 0 OR %s.id_lista_plac IS NULL OR NOT EXISTS (SELECT 1 FROM lista_plac "
                               "l WHERE l.id = %s.id_lista_plac)) AND %s.rok_wyplaty = :rok AND %s.miesiac_wyplaty = :miesiac)");
    return text.replace(QStringLiteral("%s"), AAlias);
}

// AByMonth must be the value given to FallsOnItem, since :rok and :miesiac appear in the statement
// only when it is true.
void BindItem(TDbQuery& AQuery, qint32 APerson, const TPayrollItem& AItem, bool AByMonth)
{
    SetParamInt(AQuery, QStringLiteral("id_osoby"), APerson);
    SetParamInt(AQuery, QStringLiteral("id_lista_plac"), AItem.PayrollId);
    if (AByMonth) {
        SetParamInt(AQuery, QStringLiteral("rok"), AItem.Year);
        SetParamInt(AQuery, QStringLiteral("miesiac"), AItem.Month);
    }
}

} // namespace

// Gathers the person's bonuses, computed here, and then the jubilee awards, whose amounts are
// already stored, each group in order of id. An item gets them only if its contract is the paying
// one.
TPayComponents PayrollItemBonusComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                          bool AByMonth, const TAbsenceDays& AAbsences)
{
    const qint32 person = AContract.PersonId;
    if (person == 0 || AItem.Year == 0)
        return {};
    const QDate first(AItem.Year, AItem.Month, 1);
    const TDateTime from = DateTimeFromQDate(first), to = DateTimeFromQDate(first.addDays(first.daysInMonth() - 1));
    const TEmploymentContracts contracts = APayroll.GetContracts(AContract.CompanyId, person);
    // With several contracts in the month, only the chosen one takes the additions; otherwise each
    // contract's item would pay them again. When none is found, the item's own contract takes
    // them.
    if (const TEmploymentContract* paying = PayingContract(contracts, DateOf(AItem.PaymentDate), from, to); paying && paying->Id != AContract.Id)
        return {};

    TPayComponents result;
    // The brackets around FallsOnItem keep its OR from escaping the person condition.
    auto grants = std::make_unique<TDbQuery>(APayroll.Connection(), QStringLiteral("SELECT g.id, g.id_premia_rodzaj, g.za_okres_od, g.za_okres_do, g.kwota, g.sprzedaz, "
                                                   "g.id_lista_plac, g.rok_wyplaty, g.miesiac_wyplaty FROM premia g WHERE "
                                                   "g.id_umowa_wykonawca = :id_osoby AND (") +
                                    FallsOnItem(QStringLiteral("g"), AByMonth) + QStringLiteral(") ORDER BY g.id"));
    BindItem(*grants, person, AItem, AByMonth);
    // Read whole before computing: the computation runs statements of its own on the connection.
    TBonusGrants fallen;
    {
        const TDbRow row(*grants);
        for (grants->Open(); !grants->Eof(); grants->Next()) {
            TBonusGrant g;
            g.Id = row.Int("id");
            g.TypeId = row.Int("id_premia_rodzaj");
            g.PersonId = person;
            g.ForFrom = PayrollRowDay(row, "za_okres_od");
            g.ForTo = PayrollRowDay(row, "za_okres_do");
            g.Amount = row.Money("kwota");
            g.Sales = row.Money("sprzedaz");
            fallen << g;
        }
        grants->Close();
    }
    // The types only for an item that has bonuses: most items have none.
    const TBonusTypes types = fallen.isEmpty() ? TBonusTypes() : TPayrollBonusRepository(&APayroll).GetBonusTypes(AContract.CompanyId, false);
    // Maps a type's id to its position in the list, sparing a search for each grant.
    QHash<qint32, int> typeIndex;
    for (int i = 0; i < types.size(); ++i)
        typeIndex.insert(types[i].Id, i);
    for (const TBonusGrant& g : fallen) {
        const auto it = typeIndex.constFind(g.TypeId);
        // A grant whose type is not among the company's types adds no component.
        if (it == typeIndex.constEnd())
            continue;
        const TBonusType& type = types[*it];
        const TBonusComputation computed = ComputeBonusGrant(APayroll, type, g, AContract, AAbsences);
        // A bonus that comes to nothing, say forfeited or below the first threshold, leaves no
        // line on the item.
        if (computed.Amount <= Currency())
            continue;
        TPayComponent c = NewPayComponent(TPayComponentKind::pckBonusGrant, computed.Amount);
        c.Name = BonusComponentName(type, g, computed.Detail);
        // Contributions, tax and the sickness base follow the bonus type, so they are set over
        // what NewPayComponent gave.
        c.Zus = type.Zus;
        c.Pit = type.Pit;
        c.SicknessBase = type.InSicknessBase();
        c.BonusPeriod = type.Period;
        c.ForFrom = g.ForFrom;
        c.ForTo = g.ForTo;
        // Links the component back to the grant it pays.
        c.SourceId = g.Id;
        result << c;
    }

    auto awards = std::make_unique<TDbQuery>(APayroll.Connection(), QStringLiteral("SELECT a.id, a.lata, a.data_nabycia, a.kwota FROM nagroda_jubileuszowa a WHERE "
                                                   "a.id_umowa_wykonawca = :id_osoby AND (") +
                                    FallsOnItem(QStringLiteral("a"), AByMonth) + QStringLiteral(") ORDER BY a.id"));
    BindItem(*awards, person, AItem, AByMonth);
    const TDbRow row(*awards);
    // The amount is taken as stored and no other statement is run per row here, so components are
    // built while the query is open.
    for (awards->Open(); !awards->Eof(); awards->Next()) {
        TJubileeAward a;
        a.Years = row.Int("lata");
        // The kind's own flags: outside every contribution base, taxed only.
        TPayComponent c = NewPayComponent(TPayComponentKind::pckJubilee, row.Money("kwota"));
        c.Name = a.Caption();
        // An award belongs to a single day, so both ends of its period get it.
        c.ForFrom = c.ForTo = PayrollRowDay(row, "data_nabycia");
        c.SourceId = row.Int("id");
        result << c;
    }
    return result;
}
