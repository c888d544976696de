#pragma once
// The corporate income tax advances of a fiscal year from the books: the cumulative turnovers of the
// taxable-revenue and deductible-cost accounts up to each period's end, the manual and automatic
// adjustments, the losses of earlier years, the rate of the year and the advances due before. It also
// gives the year's input for the CIT-8 return and the year's revenue for the euro limits. It keeps no
// results and writes nothing: every call reads the store and the books again.

#include "ledger/cit/uKrCit.h"

#include <functional>
#include <memory>
#include <vector>

class TKrRepository;
class TKrCitRepository;

class TKrCitCalculator {
public:
    // Raises EArgumentNilException without the books or the CIT store (neither owned); without a turnover
    // source only what needs no turnovers works.
    TKrCitCalculator(TKrRepository* ABooks, TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers);

    std::shared_ptr<IKrTurnoverSource> Turnovers() const { return FTurnovers; }
    void SetTurnovers(std::shared_ptr<IKrTurnoverSource> ATurnovers) { FTurnovers = std::move(ATurnovers); }
    // The calculator's own list once set (an empty one means no providers), else the registered ones.
    TKrCitAdjustmentProviders Providers() const;
    void SetProviders(TKrCitAdjustmentProviders AProviders);
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }

    static TKrCitAdvances Periods(const TKrYear& AYear, TKrCitAdvanceMode AMode);
    // True for a turnover no other account of the list lies under: the source adds analytic turnovers into
    // their parents, so only the lowest accounts present count.
    static std::vector<bool> LeafTurnovers(const TKrTurnovers& ATurnovers);
    static void SumTurnovers(const TKrTurnovers& ATurnovers, Currency& ARevenueOperating, Currency& ACostsOperating,
                             Currency& ARevenueCapital, Currency& ACostsCapital);
    static TKrCitAdjustments ProviderAdjustments(const std::shared_ptr<IKrCitAdjustmentProvider>& AProvider,
                                                 const TKrCitProviderContext& AContext);

    TKrCitAdjustments AutomaticAdjustments(const TKrYear& AYear, qint32 APeriodNumber, bool AApprovedOnly,
                                           const TKrCitProviderSettings& ASettings);
    TKrCitAdjustments AutomaticAdjustments(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly);
    TKrCitAdvances CalculateYear(qint32 AYearId, bool AApprovedOnly);
    TKrCitAdvance Calculate(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly);
    // The period as the books give it now even when it is saved (as calculated, id 0); the saved advances
    // before it stand as saved.
    TKrCitAdvance CalculateAnew(qint32 AYearId, qint32 APeriodNumber, bool AApprovedOnly);
    TKrCitInput YearInput(qint32 AYearId, bool AApprovedOnly);
    Currency YearRevenue(qint32 AYearId, bool AApprovedOnly);

private:
    TKrYear RequireYear(qint32 AYearId) const;
    // The year's periods in order, up to and with AAnewPeriod calculated from the books when it is not 0.
    TKrCitAdvances CalculatePeriods(qint32 AYearId, bool AApprovedOnly, qint32 AAnewPeriod);

    TKrRepository* FBooks;
    TKrCitRepository* FCit;
    std::shared_ptr<IKrTurnoverSource> FTurnovers;
    TKrCitAdjustmentProviders FProviders;
    bool FProvidersAssigned = false;
    std::function<TDateTime()> FClock;
};
