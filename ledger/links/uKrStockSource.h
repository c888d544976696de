#pragma once
// Stock documents in the books: one source document a stored document with a valued line, its lines
// carrying what entered (PRZYCHOD) or left (ROZCHOD) the stock under the category of the document's kind,
// which the stock schemes turn into the counter-account.

#include "ledger/posting/uKrSources.h"
#include "stock/uStockDocumentModel.h"

#include <functional>

class TProductRepository;

// The account of one stock line (its result trimmed); empty leaves the schemes' goods account.
using TKrStockLineAccountFunc = std::function<QString(const TStockDocument& ADocument, const TStockLine& ALine)>;

class TKrStockSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a product repository (not owned).
    explicit TKrStockSource(TProductRepository* AProducts);

    TKrSourceKind Kind() override { return kskStock; }
    QString Caption() override { return KrSourceKindCaption(kskStock); }
    // The documents dated in the range, whole days, by day and then id; numbering years on either side
    // are read too, for documents dated across the turn of a year.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // "PW", "RW", "PZ", "WZ", "KPL", "DKP", "MM", or "INW_NADWYZKA" / "INW_NIEDOBOR" for a count's receipt or issue.
    static QString CategoryOf(const TStockDocument& ADocument);
    // The ZRODLO attribute of a document's source; empty for none.
    static QString SourceText(TStockSource ASource);
    // False, with an empty ASource, when no line of the document has a value.
    bool DocumentOf(const TStockDocument& ADocument, TKrSourceDocument& ASource) const;

    // Nothing in the program sets it: a caller may give per-item accounts through it.
    TKrStockLineAccountFunc LineAccount;

private:
    TProductRepository* FProducts;
};
