#pragma once
// The providers that correct the books by the difference between the book and the tax amount, cumulatively
// from the first day of the fiscal year: depreciation and impairment per asset, prepayments and accruals per
// schedule, FX valuation under the tax method, and the part of passenger-car costs that is no tax cost.

#include "ledger/cit/uKrCitProviderBase.h"

class TKrCitDepreciationProvider : public TKrCitSourceProvider<IKrCitDepreciationSource> {
public:
    // Raises EArgumentNilException without a source.
    explicit TKrCitDepreciationProvider(std::shared_ptr<IKrCitDepreciationSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;
};

class TKrCitAccrualProvider : public TKrCitSourceProvider<IKrCitAccrualSource> {
public:
    explicit TKrCitAccrualProvider(std::shared_ptr<IKrCitAccrualSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;
};

class TKrCitFxProvider : public TKrCitSourceProvider<IKrCitFxSource> {
public:
    explicit TKrCitFxProvider(std::shared_ptr<IKrCitFxSource> ASource);
    // Nothing, and the source is not asked, for a year on the accounting method.
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;
};

class TKrCitVehicleProvider : public TKrCitSourceProvider<IKrCitVehicleSource> {
public:
    explicit TKrCitVehicleProvider(std::shared_ptr<IKrCitVehicleSource> ASource);
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override;

    // ALimit / AValue when the limit is above 0 and below the value, else 1; for the texts only, the amounts
    // are limited on the exact product (LimitedPart).
    static double LimitShare(Currency ALimit, Currency AValue);
    // AAmount x ALimit / AValue on the 128-bit product to 0.0001 and then to the grosz; AAmount itself when
    // LimitShare is 1.
    static Currency LimitedPart(Currency AAmount, Currency ALimit, Currency AValue);
    // The part of one cost that is no tax cost.
    static Currency NonDeductible(const TKrCitVehicleCost& ACost);
};

QString KrCitVehicleCostKindText(TKrCitVehicleCostKind AKind);
