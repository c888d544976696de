#pragma once
// The imported bank statements as ledger source documents: one document per statement and month with a
// line per operation, each line classified (what it paid, the bank module's advice, own accounts, the
// company's contractors and people, keywords of the title) so that a scheme books it without the user.
// Reads the statement, contractor, invoice and purchase stores only.

#include "finance/statements/uBankStatementRepository.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"

#include <QHash>
#include <QList>

class TDbConnection;

struct TKrBankParty {
    qint32 Id = 0;
    QString Name;        // normalised
    QString TaxId;       // upper case without "-" and blanks
    QStringList Accounts; // normalised
};
using TKrBankParties = QList<TKrBankParty>;

// The first party of each account, tax number and name, so that thousands of operations are not each
// compared with every party.
struct TKrBankPartyIndex {
    QHash<QString, int> Accounts;
    QHash<QString, int> TaxIds;
    QHash<QString, int> Names;
};
TKrBankPartyIndex IndexBankParties(const TKrBankParties& AParties);

struct TKrBankContext {
    QStringList OwnAccounts;
    QStringList OwnerNames;
    TKrBankParties Contractors;
    TKrBankParties Employees;
    // Filled by IndexContext; without it the parties are searched one by one, with the same answers.
    bool Indexed = false;
    TKrBankPartyIndex ContractorIndex;
    TKrBankPartyIndex EmployeeIndex;
};
void IndexContext(TKrBankContext& AContext);

struct TKrBankRule {
    QString Category;
    qint32 ContractorId = 0;
    qint32 EmployeeId = 0;
    QString Rule;
};
TKrBankRule NewBankRule(const QString& ACategory, const QString& ARule, qint32 AContractorId = 0, qint32 AEmployeeId = 0);

// The first matching rule of the twenty; ASettledContractor is the contractor of the document the operation
// was settled against (0: none).
TKrBankRule ClassifyBankOperation(const TStoredBankOperation& AOperation, const TKrBankContext& AContext,
                                  qint32 ASettledContractor);
// Each gives the index of the first matching party, or -1.
int FindPartyByAccount(const TKrBankParties& AParties, const QString& AAccount);
int FindPartyByTaxId(const TKrBankParties& AParties, const QString& ATaxId);
// Names of two characters or fewer (normalised) never match.
int FindPartyByName(const TKrBankParties& AParties, const QString& AName);
// "VAT", "CIT", "PIT" or "PODATKI_INNE" of a tax transfer's title.
QString BankTaxCategory(const QString& ATitle);

class TKrBankStatementSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned); without ARates the stored NBP rates.
    TKrBankStatementSource(TDbConnection* AConnection, const TKrBankSourceOptions& AOptions, TKrRateLookup ARates = {});

    TKrSourceKind Kind() override { return kskBankStatement; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    TKrBankContext BuildContext(qint32 ACompanyId, TBankStatementRepository& AStatements);

private:
    TDbConnection* FConnection;
    TKrBankSourceOptions FOptions;
    TKrRateLookup FRates;
};
