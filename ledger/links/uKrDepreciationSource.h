#pragma once
// The fixed-asset register as a ledger source: one document a month with a line per asset that has a
// write-off, an impairment event or a disposal in it, and a line per transfer or write-off of an asset under
// construction. Posts the book (balance-sheet) plan or the tax plan, chosen when the source is made.

#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"

class TDbConnection;

struct TKrDepreciationItem {
    qint32 AssetId = 0;
    bool Intangible = false;
    QString Name;
    Currency Amount;
    Currency NonDeductible;
    Currency Impairment;
    Currency Reversal;
    bool Disposed = false;
    Currency DisposalBase;
    Currency DisposalNet;
    Currency DisposalVat;
    qint32 ProjectId = 0;
    qint32 VehicleId = 0;
};
using TKrDepreciationItems = QList<TKrDepreciationItem>;

struct TKrConstructionMove {
    bool Transfer = false;
    Currency Amount;
    qint32 AssetId = 0;
    QString Name;
};
using TKrConstructionMoves = QList<TKrConstructionMove>;

class TKrDepreciationSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    TKrDepreciationSource(TDbConnection* AConnection, TKrDepreciationPlanKind APlan);

    TKrSourceKind Kind() override { return kskDepreciation; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    void CollectMonth(qint32 ACompanyId, TDateTime AMonthStart, TDateTime AMonthEnd, TKrDepreciationItems& AItems,
                      TKrConstructionMoves& AMoves);
    static TKrSourceDocument FromItems(const TKrDepreciationItems& AItems, const TKrConstructionMoves& AMoves, int AYear, int AMonth,
                                       TKrDepreciationPlanKind APlan);

private:
    TDbConnection* FConnection;
    TKrDepreciationPlanKind FPlan;
};
