#pragma once
// Issued sales invoices and their corrections as ledger source documents: one document per invoice with
// PLN amounts, its lines sorted into goods, services, advances or the sale of a fixed asset, and the
// goods-or-service guess from the line's product, codes, name and unit that the purchase source shares.
// Reads the invoice and contractor registers only.

#include "invoices/model/uInvoice.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"

#include <QList>
#include <functional>

class TDbConnection;
class TContractorRepository;

// (product id, out is a service): True when the product is known.
using TKrProductKindLookup = std::function<bool(int AProductId, bool& AIsService)>;

// Whether a line is a service or goods; the unknown answer leaves the default category.
enum class TKrServiceGuess { ksgUnknown, ksgService, ksgGoods };
using enum TKrServiceGuess;

struct TKrRevenueCategories {
    // Null without a connection; a product unknown to the catalogue (or no catalogue tables) answers false.
    static TKrProductKindLookup ProductKinds(TDbConnection* AConnection);
    // The unit normalised and stripped of "." and " ", looked up in the service and goods units.
    static TKrServiceGuess IsServiceUnit(const QString& AUnit);
    static TKrServiceGuess GuessServiceKind(const QString& AName, const QString& AUnit, const QString& AGtu, const QString& ACn,
                                            const QString& APkob, const QString& APkwiu);
    static QString LineCategory(const TInvoiceLine& ALine, const TKrSalesSourceOptions& AOptions,
                                const TKrProductKindLookup& AProductKind);
};

class TKrSalesInvoiceSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned); without ARates the stored NBP rates.
    TKrSalesInvoiceSource(TDbConnection* AConnection, const TKrSalesSourceOptions& AOptions, TKrRateLookup ARates = {});

    TKrSourceKind Kind() override { return kskSalesInvoice; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    static TDateTime PostingDate(const TInvoice& AInvoice, TKrSalesDateRule ARule);
    // AContractors may be null: then no look-up by tax id.
    static int BuyerContractorId(const TInvoice& AInvoice, TContractorRepository* AContractors);
    static QString BuyerCountry(const TInvoice& AInvoice);
    // The sales invoices of the company's sold fixed assets; none without the asset register.
    static QList<int> AssetSaleInvoiceIds(TDbConnection* AConnection, qint32 ACompanyId);
    static bool IsAssetSale(const TInvoice& AInvoice, const QList<int>& AAssetInvoiceIds);
    static TKrSourceDocument FromInvoice(const TInvoice& AInvoice, int AContractorId, double ARate,
                                         const TKrSalesSourceOptions& AOptions, const TKrProductKindLookup& AProductKind,
                                         bool AAssetSale);

private:
    TDbConnection* FConnection;
    TKrSalesSourceOptions FOptions;
    TKrRateLookup FRates;
};
