#pragma once
// The VAT settlement of each declaration period as a ledger source document: the register's output and
// input VAT, the declared amounts in whole złoty (from the accepted or newest usable JPK_V7 file of the
// period when there is one) and the rounding between the two. Reads the VAT register and JPK files only.

#include "ledger/posting/uKrSources.h"
#include "vat/jpk/uJpkVat.h"

class TDbConnection;

class TKrVatSettlementSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    explicit TKrVatSettlementSource(TDbConnection* AConnection);

    TKrSourceKind Kind() override { return kskVat; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // The whole number of the first element AField (any namespace prefix) of the text; a decimal value
    // does not match. No XML parse: the stored file was validated when it was made.
    static bool XmlField(const QString& AXml, const QString& AField, qint64& AValue);
    static TKrSourceDocument FromDeclaration(const TJpkVatRequest& ARequest, const TJpkVatDeclaration& ADeclaration,
                                             const QString& ASource);

private:
    TDbConnection* FConnection;
};
