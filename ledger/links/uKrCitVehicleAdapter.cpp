/*
 * Finds what approved purchases cost the company on passenger cars and breaks it down by kind for
 * the CIT adjustments. GetVehicleCosts chooses the invoices by their posting date under the
 * company's date rule, loads each one in full and passes it with the vehicle list to CostsOf. That
 * method works line by line: it takes the line's cost, finds the car and, for a line with leasing
 * or insurance parts, shares the cost out among them. The costs leave here without any limit
 * applied; the car's value and limit travel beside them where they matter.
 */
#include "ledger/links/uKrCitVehicleAdapter.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/posting/uKrSourceTools.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <algorithm>

TKrCitPurchaseVehicleSource::TKrCitPurchaseVehicleSource(TDbConnection* AConnection, TKrPurchaseDateRuleOf ADateRule)
    : FConnection(AConnection), FDateRule(std::move(ADateRule))
{
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło wydatków na samochody wymaga połączenia z bazą danych."));
}

TKrCitVehicleCosts TKrCitPurchaseVehicleSource::GetVehicleCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrCitVehicleCosts result;
    if (!TableExists(*FConnection, QStringLiteral("faktura_zakupu")) || !TableExists(*FConnection, QStringLiteral("pojazd")))
        return result;
    TVehicleRepository vehicleStore(FConnection);
    const QList<TVehicle> vehicles = vehicleStore.GetVehicles(ACompanyId);
    // Without a passenger car no line could yield a cost, so the purchases are not read at all.
    if (std::none_of(vehicles.begin(), vehicles.end(),
                     [](const TVehicle& AVehicle) { return AVehicle.Kind == TVehicleKind::vkPassengerCar; }))
        return result;

    const TKrPurchaseDateRule rule = FDateRule ? FDateRule(ACompanyId) : kpdPurchaseDate;
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    const TPurchaseListFilter filter = TKrPurchaseInvoiceSource::ApprovedFilter(rule, ADateFrom, ADateTo);

    TPurchaseRepository purchases(FConnection, ACompanyId);
    // The filter narrows the list, but the state and the posting date are checked again on each
    // row before the invoice is loaded with its lines.
    for (const TPurchaseInvoice& row : purchases.List(filter)) {
        if (row.State != TPurchaseState::pstApproved || row.Rejected || row.PreviousProgram)
            continue;
        const TDateTime posted = TKrPurchaseInvoiceSource::PostingDate(row, rule);
        if (!TKrSourceTools::DateInRange(posted, from, to))
            continue;
        result.append(CostsOf(purchases.Load(row.Id), vehicles, posted));
    }
    return result;
}

namespace {

// Copies the fields common to the line, so that each part differs only in its kind and amount and
// in what the caller adds afterwards.
TKrCitVehicleCost KrCitVehiclePartCost(const TKrCitVehicleCost& ABase, TKrCitVehicleCostKind AKind, Currency AAmount)
{
    TKrCitVehicleCost c = ABase;
    c.Kind = AKind;
    c.Amount = AAmount;
    return c;
}

} // namespace

TKrCitVehicleCosts TKrCitPurchaseVehicleSource::CostsOf(const TPurchaseInvoice& AInvoice, const QList<TVehicle>& AVehicles,
                                                        TDateTime ADate)
{
    TKrCitVehicleCosts result;
    // Without a rate above zero the costs cannot be expressed in zlotys, so the invoice gives
    // none.
    if (AInvoice.IsForeignCurrency() && !(AInvoice.ExchangeRate > 0))
        return result;
    // Recalculate changes the invoice, so it works on a copy and the caller's object stays as it
    // was.
    TPurchaseInvoice invoice = AInvoice;
    invoice.Recalculate();
    const QList<Currency> costs = invoice.LineCostValues(true);
    for (int i = 0; i < invoice.Lines.size() && i < costs.size(); ++i) {
        const Currency lineCost = costs[i];
        if (lineCost.IsZero())
            continue;
        const int vehicleId = invoice.LineVehicleId(i);
        if (vehicleId <= 0)
            continue;
        const int index = IndexOfVehicle(AVehicles, vehicleId);
        if (index < 0)
            continue;
        // Kind, ownership, value and limits are all taken from this normalised copy and not from
        // the register's record.
        const TVehicle car = NormalizeVehicle(AVehicles[index]);
        if (car.Kind != TVehicleKind::vkPassengerCar)
            continue;
        // The limits follow the invoice's own purchase or issue date; ADate, the posting date,
        // only dates the resulting cost.
        const TVehicleTaxLimits limits = VehicleTaxLimits(car, invoice.PurchaseOrIssueDate());

        TKrCitVehicleCost base;
        base.Date = DateOf(ADate);
        base.VehicleId = car.Id;
        base.VehicleName = car.Caption();
        // A car with a usage percentage of 75 is marked as mixed use, one with 100 is not.
        base.MixedUse = limits.UsageCostPercent < 100;
        base.Description = invoice.Number.trimmed();
        base.IncomeSource = kisOperating;

        const TPurchaseLine& line = invoice.Lines[i];
        // Only a line used as a cost is looked at for parts. Any other line, or one without parts,
        // becomes a single operating cost.
        const QList<TPurchaseLinePart> parts =
            line.Use == TPurchaseLineUse::pluCost ? LinePartsOrDetected(line) : QList<TPurchaseLinePart>();
        if (parts.isEmpty()) {
            result.append(KrCitVehiclePartCost(base, kvcOperating, lineCost));
            continue;
        }
        QList<Currency> weights;
        for (const TPurchaseLinePart& p : parts)
            weights.append(p.Net);
        // The parts' net amounts serve only as proportions, because the line's cost may differ
        // from their sum: a cost of 1100.00 over nets of 800.00 and 200.00 gives 880.00 and
        // 220.00.
        const QList<Currency> shares = TKrSourceTools::SplitAmount(lineCost, weights);
        for (int k = 0; k < parts.size() && k < shares.size(); ++k) {
            if (shares[k].IsZero())
                continue;
            switch (parts[k].Kind) {
            case TPurchaseLinePartKind::plpCapital: {
                // An owned, finance-leased or private car is depreciated: its instalment's capital is no cost here.
                if (car.Ownership == TVehicleOwnership::voOwn || car.Ownership == TVehicleOwnership::voFinanceLease
                    || car.Ownership == TVehicleOwnership::voPrivate)
                    break;
                TKrCitVehicleCost c = KrCitVehiclePartCost(base, kvcLeaseCapital, shares[k]);
                // The capital is passed on in full, with the car's value and limit for whoever
                // applies the limit.
                c.VehicleValue = car.Value;
                c.CostLimit = limits.Limit;
                result.append(c);
                break;
            }
            case TPurchaseLinePartKind::plpInterest:
                result.append(KrCitVehiclePartCost(base, kvcLeaseInterest, shares[k]));
                break;
            case TPurchaseLinePartKind::plpAc:
            case TPurchaseLinePartKind::plpGap: {
                TKrCitVehicleCost c = KrCitVehiclePartCost(base, kvcInsurance, shares[k]);
                // The insured value of the policy comes first; the car's own value stands in when
                // none above zero was given.
                c.VehicleValue = parts[k].InsuredValue > Currency() ? parts[k].InsuredValue : car.Value;
                result.append(c);
                break;
            }
            // Fees and the other kinds of insurance count as plain running costs, without a
            // vehicle value or limit.
            case TPurchaseLinePartKind::plpFee:
            case TPurchaseLinePartKind::plpOc:
            case TPurchaseLinePartKind::plpNnw:
            case TPurchaseLinePartKind::plpAssistance:
            case TPurchaseLinePartKind::plpGlass:
            case TPurchaseLinePartKind::plpOtherInsurance:
            case TPurchaseLinePartKind::plpGreenCard:
                result.append(KrCitVehiclePartCost(base, kvcOperating, shares[k]));
                break;
            }
        }
    }
    return result;
}
