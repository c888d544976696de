#pragma once
// The counterparties of the invoices in the KSeF inbox (the seller of a purchase, the buyer of a sale) taken
// into the contractor register, in four steps the inbox window drives: a plan of those not in the register
// yet, the local white-list file, one batch of registry queries (network only, any thread), and the import,
// which saves the new contractors with what the registries answered, their bank accounts and a check record.

#include "contractors/registries/uContractorBatchCheck.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/uContractor.h"
#include "purchases/model/uPurchaseFromKsef.h"

#include <QList>
#include <QString>
#include <QStringList>

class TKsefInboxRepository;
class TContractorRepository;
class TContractorRegistry;
class TContractorCheckHistory;
class TOnlineRegistryService;

struct TKsefContractorCandidate {
    TContractor Contractor;
    QString InvoiceNumber;
    TKsefInboxKind Kind = TKsefInboxKind::kikPurchase;
    bool UsedFile = false;
    bool FileStatusKnown = false;
    QString FileMessage;
};
using TKsefContractorCandidates = QList<TKsefContractorCandidate>;

struct TKsefContractorPlan {
    // Not yet in the register, one per tax id, in the order of the inbox list (newest first).
    TKsefContractorCandidates Candidates;
    int Existing = 0;
    int NoTaxId = 0;
    QStringList Messages; // put first among the import's messages
};

struct TKsefContractorImportResult {
    int Created = 0;
    int Existing = 0;
    int Skipped = 0;
    int NoTaxId = 0;
    int Accounts = 0;
    int VatChecked = 0;
    int VatNotActive = 0;
    int RegonFilled = 0;
    QStringList CreatedNames;
    QStringList Messages;
    TContractorShareResult Shared;
};

extern const QString KsefContractorSource; // "Kontrahenci z faktur KSeF"

TKsefContractorPlan PlanKsefContractors(TKsefInboxRepository& AInbox, const QString& AEnvironmentCode,
                                        TContractorRepository& AContractors);
// AXml may be empty; a file that cannot be read leaves the candidate to the metadata.
bool CandidateFromInboxItem(const TKsefInboxItem& AItem, const QString& AXml, TKsefContractorCandidate& ACandidate);
bool CandidateHasTaxId(const TKsefContractorCandidate& ACandidate);
QString ContractorCandidateKey(const TKsefContractorCandidate& ACandidate);
// ARegistry may be absent (then nothing happens).
void CheckCandidatesInFile(TKsefContractorCandidates& ACandidates, TContractorRegistry* ARegistry);
TContractorCheckItems CandidateCheckItems(const TKsefContractorCandidates& ACandidates);
// Network only: may run on a worker thread.
TContractorRegistryBatch CheckCandidatesInRegistries(const TKsefContractorPlan& APlan, TOnlineRegistryService& AService,
                                                     const QString& ARequesterNip);
// ECompanyError of a save ends the import; what was saved before stays.
TKsefContractorImportResult ImportKsefContractors(const TKsefContractorPlan& APlan, const TContractorRegistryBatch& ABatch,
                                                  TContractorRepository& AContractors, TDateTime ACheckedAt,
                                                  TContractorCheckHistory* AHistory, const QString& AUser);
QString ContractorImportSummary(const TKsefContractorImportResult& AResult);
