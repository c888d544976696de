#pragma once
// The sources of the automatic CIT adjustments over the books context: the unpaid liabilities of art. 15b and
// the interest notes among the settlement items, the balance plans' period values, the accruals' tax months,
// the FX differences of the currency valuation (with the valuation documents still in the buffer), and the
// passenger-car costs of the purchases.
// Each adapter reads only the repository it is given, which it does not own; their errors pass on whole.

#include "ledger/cit/uKrCitProviderSet.h"
#include "ledger/core/uKrSettlement.h"

#include <QHash>
#include <memory>

class TFixedAssetBalanceRepository;
class TFixedAssetRepository;
struct TFixedAssetPeriodValues;
class TKrAccrualRepository;
struct TKrAccrualTaxMonth;
class TKrFxValuationRepository;
class TKrSettlementRepository;
class TKrBooksContext;
class TKrUnpaidLiabilities;
struct TKrUnpaidLiability;

class TKrCitUnpaidLiabilitySource : public IKrCitUnpaidInvoiceSource {
public:
    // The asset register and the accruals, when given, add the costs a liability brings in later.
    explicit TKrCitUnpaidLiabilitySource(TKrSettlementRepository* ASettlements, TFixedAssetRepository* AFixedAssets = nullptr,
                                         TKrAccrualRepository* AAccruals = nullptr);
    ~TKrCitUnpaidLiabilitySource() override;

    // The art. 15b reckoning of the settlement items: the liabilities whose cost decrease or a later payment
    // may fall in the range, with every payment up to its end, and the tax write-offs of the cards bought with
    // them and the tax months of the cost accruals made from them up to that end.
    TKrCitUnpaidInvoices GetUnpaidInvoices(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;
    static TKrCitUnpaidInvoice InvoiceOf(const TKrUnpaidLiability& ALiability);

private:
    // The liability a card or an accrual came from: its purchase, else its document number.
    class TLiabilityIndex;
    void AddWriteOffs(qint32 ACompanyId, TDateTime ADateTo, const TLiabilityIndex& AIndex, TKrCitUnpaidInvoices& AInvoices);
    void AddAccrualMonths(qint32 ACompanyId, TDateTime ADateTo, const TLiabilityIndex& AIndex, TKrCitUnpaidInvoices& AInvoices);

    std::unique_ptr<TKrUnpaidLiabilities> FLiabilities;
    TFixedAssetRepository* FFixedAssets;
    TKrAccrualRepository* FAccruals;
};

class TKrCitFixedAssetDepreciationSource : public IKrCitDepreciationSource {
public:
    explicit TKrCitFixedAssetDepreciationSource(TFixedAssetBalanceRepository* ABalance);

    // The cards with at least one non-zero amount in the range, dated on its last day.
    TKrCitDepreciationItems GetDepreciation(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;
    static TKrCitDepreciationItem ItemOf(const TFixedAssetPeriodValues& AValues, TDateTime ADateTo);

private:
    TFixedAssetBalanceRepository* FBalance;
};

class TKrCitAccrualRepositorySource : public IKrCitAccrualSource {
public:
    explicit TKrCitAccrualRepositorySource(TKrAccrualRepository* AAccruals);

    TKrCitAccrualItems GetAccruals(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo, bool AApprovedOnly) override;
    static TKrCitAccrualItem ItemOf(const TKrAccrualTaxMonth& AMonth);

private:
    TKrAccrualRepository* FAccruals;
};

class TKrCitFxReportSource : public IKrCitFxSource {
public:
    explicit TKrCitFxReportSource(TKrFxValuationRepository* AValuations);

    // The year's tax report up to the day of ADateTo; without AApprovedOnly also the year's valuation and the
    // previous year's reversal while they are still in the buffer. Another company's year gives nothing.
    TKrCitFxItems GetFxDifferences(qint32 ACompanyId, qint32 AYearId, TDateTime ADateTo, bool AApprovedOnly) override;

private:
    void AddBufferDocument(TKrCitFxItems& AItems, qint32 ADocumentId, TKrCitFxItemKind AKind, TDateTime ADateTo,
                           const TKrSettlementSettings& ASettings, TKrIncomeSource ASource);

    TKrFxValuationRepository* FValuations;
};

class TKrCitSettlementInterestSource : public IKrCitInterestSource {
public:
    explicit TKrCitSettlementInterestSource(TKrSettlementRepository* ASettlements);

    // Each interest note once under the item it was booked with, with the clearings of the items that carry it
    // into later years.
    TKrCitInterestItems GetInterestNotes(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

private:
    // The ledger source of every settlement item's document of the company, in one read.
    void ReadSources(qint32 ACompanyId);
    TKrSourceKind SourceOf(qint32 ADocumentId);

    TKrSettlementRepository* FSettlements;
    // Document id → its source; cleared at the start of every call.
    QHash<qint32, TKrSourceKind> FSources;
};

struct TKrLinkCit {
    // The sources the books offer the CIT module; the repositories stay the context's and must outlive them.
    // Raises EArgumentNilException without a context.
    static TKrCitProviderSources Sources(TKrBooksContext* AContext);
};
