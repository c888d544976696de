#pragma once
// The receivables and payables of a company kept in books: the items of the ledger's settlement accounts as
// the settlements report reads them, an item carried from year to year reported once with its whole history,
// the counterparty from the contractor register; the tax office's items (VAT, ZUS) are not a counterparty's. Three queries for the company, the chains followed in memory.

#include "finance/settlements/uSettlementSource.h"
#include "ledger/core/uKr.h"

#include <QHash>
#include <functional>
#include <memory>

class TCompanyRepository;
class TDbConnection;
class TKrJournalRepository;
class TKrRepository;
class TKrSettlementRepository;

// (company id, contractor id, out name, out tax id): True when the contractor is known.
using TKrSettlementPartyFunc = std::function<bool(qint32 ACompanyId, qint32 AContractorId, QString& AName, QString& ATaxId)>;

class TKrSettlementSource : public ISettlementSource {
public:
    struct TParty {
        bool Found = false;
        QString Name;
        QString TaxId;
    };
    struct TOrigin {
        qint32 PreviousId = 0;
        TKrSourceKind Source = kskManual;
        qint32 SourceId = 0;
    };
    static constexpr int MaxChainLinks = 100;

    // Over a repository the source does not own; without AParty the contractor register of its connection.
    TKrSettlementSource(TKrSettlementRepository* ASettlements, TKrSettlementPartyFunc AParty = {});
    // Over a connection: the source makes and owns the repositories it reads through.
    explicit TKrSettlementSource(TDbConnection* AConnection, TKrSettlementPartyFunc AParty = {});
    ~TKrSettlementSource() override;
    TKrSettlementSource(const TKrSettlementSource&) = delete;
    TKrSettlementSource& operator=(const TKrSettlementSource&) = delete;

    QString Caption() override { return QStringLiteral("konta rozrachunkowe ksiąg rachunkowych"); }
    bool Handles(int ACompanyId, TDateTime AAsOf) override;
    QList<TSettlementSourceItem> GetItems(int ACompanyId, TDateTime AAsOf, bool AOpenOnly) override;
    // Documents in the buffer posted up to the day with an entry on a counterparty's settlement account:
    // their items open only when they are approved.
    QStringList PendingDocuments(int ACompanyId, TDateTime AAsOf) override;

    // The company's contractors, then the shared ones: a register without a company sees only the shared.
    static TKrSettlementPartyFunc ContractorParty(TDbConnection* AConnection);

private:
    void Init(TKrSettlementRepository* ASettlements, TKrSettlementPartyFunc AParty);
    TParty PartyOf(qint32 ACompanyId, qint32 AContractorId);
    bool IsPublicLaw(qint32 AAccountId);

    std::unique_ptr<TCompanyRepository> FOwnedCompanies;
    std::unique_ptr<TKrRepository> FOwnedCore;
    std::unique_ptr<TKrJournalRepository> FOwnedJournals;
    std::unique_ptr<TKrSettlementRepository> FOwnedSettlements;
    TKrSettlementRepository* FSettlements = nullptr;
    TKrSettlementPartyFunc FParty;
    QHash<qint32, TParty> FParties;
    QHash<qint32, bool> FPublicLaw;
};

// The settlements report's factory: a source over the connection, without a party function.
void RegisterKrSettlementSource();
void UnregisterKrSettlementSource();
