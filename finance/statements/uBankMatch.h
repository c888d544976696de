#pragma once
// Which open document a statement operation most likely pays, how sure that is and why: by number, KSeF
// number, tax id, account and amount, or by the invoices of a KSeF collective identifier in its title.

#include "finance/statements/uBankStatement.h"
#include "ksef/outbox/uKsefCollectiveId.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

enum class TBankMatchLevel { bmlNone, bmlWeak, bmlMedium, bmlStrong };
using enum TBankMatchLevel;

struct TBankMatch {
    TBankMatchLevel Level = bmlNone;
    int DocumentIndex = -1; // a collective match: its oldest document
    QString Reason;
    QString CollectiveId;             // identifiers found, joined with ", "; empty for a single match
    std::vector<int> DocumentIndexes; // a collective match: oldest first
    std::vector<Currency> Amounts;    // the part of the operation allotted to each of those
};
using TBankMatches = std::vector<TBankMatch>;

QString BankMatchLevelText(TBankMatchLevel ALevel);
bool IsCollectiveMatch(const TBankMatch& AMatch);
QString BankMatchText(const TBankMatch& AMatch, const TBankDocuments& ADocuments);
QString InvoiceCountText(int ACount);
// Parts of AAmount over AAmounts in order, each capped at what is left; ARest is what stays.
std::vector<Currency> AllocateOldestFirst(Currency AAmount, const std::vector<Currency>& AAmounts, Currency& ARest);

// Text tests.
QString NormalizeDocumentNumber(const QString& AText);
bool ContainsWholeNumber(const QString& AText, const QString& ANumber);
bool TextContainsDocumentNumber(const QString& ANumber, const QString& AText);
bool TextContainsTaxId(const QString& ATaxId, const QString& AText);
bool SameBankAccount(const QString& AAccount1, const QString& AAccount2);

// The cache in front of the collective-identifier provider: known answers for the object's life, empty
// answers and the first failure for one pass, so a pass costs at most one failing remote call.
class TBankCollectiveLookup {
public:
    explicit TBankCollectiveLookup(IKsefCollectiveIdProviderPtr AProvider);

    const IKsefCollectiveIdProviderPtr& Provider() const { return FProvider; }
    const QString& Error() const { return FError; }
    int Calls() const { return FCalls; }
    bool Enabled() const { return FProvider != nullptr; }

    void NewPass();
    bool TryInvoicesOf(const QString& AIdentifier, QStringList& AInvoices);

private:
    IKsefCollectiveIdProviderPtr FProvider;
    QHash<QString, QStringList> FKnown;
    QHash<QString, QStringList> FEmpty;
    QString FError;
    int FCalls = 0;
};

// Matchers. The lookup may be absent.
TBankMatch MatchOperation(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments);
TBankMatch MatchCollective(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments,
                           TBankCollectiveLookup* ALookup, QString& ANote);
TBankMatch BestOperationMatch(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments,
                              TBankCollectiveLookup* ALookup);
// One match per operation; strong and medium matches use up the outstanding amounts of a private copy of
// the documents, so later operations of the batch do not claim them again.
TBankMatches MatchOperations(const TBankOperations& AOperations, const QStringList& ACurrencies, const TBankDocuments& ADocuments,
                             TBankCollectiveLookup* ALookup);
// The same over operations held elsewhere, without copying them; a null one gets no match, as a reversal.
TBankMatches MatchOperations(const std::vector<const TBankOperation*>& AOperations, const QStringList& ACurrencies,
                             const TBankDocuments& ADocuments, TBankCollectiveLookup* ALookup);
