#pragma once
// The cash desks in the books: every KP and KW as a source document with one line of the category the user
// chose, the desks as analytic items, and the people a cash document may name. Reads the cash store only.

#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskLinks.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "ledger/posting/uKrSources.h"

class TDbConnection;

class TKrCashSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    explicit TKrCashSource(TDbConnection* AConnection);

    TKrSourceKind Kind() override { return kskCash; }
    QString Caption() override { return QStringLiteral("Dowody kasowe KP / KW"); }
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    static TKrSourceDocument FromDocument(const TCashDocument& ADocument, qint32 AContractorId);
    // "NALEZNOSC", "ZOBOWIAZANIE", … as the bank statements' categories.
    static QString LineCategory(TCashCategory ACategory);

private:
    TDbConnection* FConnection;
};

// The company's desks, active or not: the symbol as code when it is letters and digits, else the id in three digits.
class TKrCashDeskDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrCashDeskDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkCash) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;

    static TKrDictionaryItem DeskItem(const TCashDesk& ADesk);
};

// The persons of the company's civil-contract register, inactive ones included; none without its table.
class TKrCashDeskPeople : public ICashDeskPeople {
public:
    explicit TKrCashDeskPeople(TDbConnection* AConnection) : FConnection(AConnection) {}
    TCashPersons Employees(int ACompanyId) override;

private:
    TDbConnection* FConnection;
};
