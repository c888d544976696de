#pragma once
// A described archive scan turned into a purchase invoice: first through KSeF (the invoice found or
// downloaded there), then a purchase already entered by hand, else a new invoice from the description and
// the proposed lines, opened in the purchase list with the scan beside it. Also the archive's entry
// points for the program: the service, the scans object and the one-off link. No state between calls.

#include "archive/store/uDocument.h"
#include "contractors/uContractor.h"
#include "ksef/inbox/uPurchaseKsefLookup.h"
#include "ocr/uDocumentLineRecords.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/windows/uAppDocumentScans.h"

#include <QString>
#include <functional>
#include <memory>

class TDbConnection;
class TDocumentRepository;
class TDocumentService;
class TPurchaseRepository;
class TfrmPurchases;
class TfrmDocuments;
struct TCompany;
struct TUser;

inline constexpr const char* PurchaseInvoiceLinkKind = "faktura_zakupu";

using TPurchasesWindowFunc = std::function<TfrmPurchases*()>;
using TDocumentScansFunc = std::function<std::shared_ptr<IAppDocumentScans>(int ADocumentId)>;
// May raise; nullptr when there is no source.
using TPurchaseKsefSourceFunc = std::function<IPurchaseKsefSourcePtr()>;

// The service with the repository it works on; the service goes first.
struct TOwnedDocumentService {
    std::unique_ptr<TDocumentRepository> Repository;
    std::unique_ptr<TDocumentService> Service;
    TOwnedDocumentService();
    TOwnedDocumentService(TOwnedDocumentService&&) noexcept;
    TOwnedDocumentService& operator=(TOwnedDocumentService&&) noexcept;
    ~TOwnedDocumentService();
};

bool IsDocumentArchiveSupported(TDbConnection* AConnection);
// With the schema created and the connection's default folder.
TOwnedDocumentService CreateDocumentService(TDbConnection* AConnection, const QString& AUserName);
// The archive window of the company; the service and its repository live as long as the window.
TfrmDocuments* CreateDocumentsWindow(TDbConnection* AConnection, const TUser& AUser, const TCompany& ACompany, bool AEditable);
std::shared_ptr<IAppDocumentScans> CreateDocumentScans(TDbConnection* AConnection, const QString& AUserName, int ACompanyId,
                                                       const QString& ALinkKind, int APendingId);
void LinkArchiveDocument(TDbConnection* AConnection, const QString& AUserName, int ADocumentId, const QString& ALinkKind, int ALinkId);
TDocumentLinesProposal DocumentLinesProposal(TDbConnection* AConnection, const QString& AUserName, const TArchiveDocument& ADocument);
TPurchaseKsefKey KsefKeyFromDocument(TDbConnection* AConnection, const QString& AUserName, const TArchiveDocument& ADocument);

// The fetch behind a modal progress window; replaceable so that tests run it in place.
using TKsefFetchRunner = std::function<void(const QString& ATitle, const QString& ASubtitle, const QString& AStep,
                                            const std::function<void(const TKsefFetchProgress&)>& AWork)>;
void SetKsefFetchRunner(TKsefFetchRunner ARunner);
TPurchaseKsefLookupResult DownloadKsefPurchase(TPurchaseKsefLookup& ALookup, const TPurchaseKsefKey& AKey, IPurchaseKsefSource* ASource,
                                               const QString& AUser);
// 0: go on and create a purchase; 1: the scan is linked; 2: failed (AMessage says why).
int LinkKsefPurchase(TDbConnection* AConnection, const QString& AUserName, int ACompanyId, const TArchiveDocument& ADocument,
                     const TPurchaseKsefSourceFunc& AKsefSource, QString& AMessage, QString& ANote);

// Country and number of a described tax id: "DE123456789" -> "DE", "123456789"; "5260250274" -> "PL".
void SplitTaxId(const QString& AText, QString& ACountry, QString& ANumber);
QString SupplierTaxIdKey(const QString& ACountry, const QString& ATaxId);
// The first active contractor with the key, else the first inactive one; nullptr for none.
const TContractor* FindSupplierContractor(const TContractorList& AContractors, const QString& ACountry, const QString& ATaxId);
TPurchaseTransaction TransactionForCountry(const QString& ACountry);
// False when the name matches two or more covers.
bool InsurancePartKind(const QString& AName, TPurchaseLinePartKind& AKind);
void AddProposedLines(TPurchaseInvoice& AInvoice, const TDocumentLinesProposal& ALines);
void AddInsuranceParts(TPurchaseInvoice& AInvoice);

TPurchaseInvoice PurchaseFromDocument(const TArchiveDocument& ADocument, const TContractorList& AContractors, TDateTime AToday,
                                      const TDocumentLinesProposal& ALines);
QString PurchaseWindowNotes(const TPurchaseInvoice& AInvoice, const TDocumentLinesProposal& ALines);
bool FindExistingPurchase(TPurchaseRepository& ARepository, const TPurchaseInvoice& AInvoice, TPurchaseInvoice& AExisting);

bool CreatePurchaseFromDocument(TDbConnection* AConnection, const QString& AUserName, int ACompanyId, const TArchiveDocument& ADocument,
                                const TContractorList& AContractors, const TPurchasesWindowFunc& APurchasesWindow,
                                const TDocumentScansFunc& ADocumentScans, QString& AMessage,
                                const TPurchaseKsefSourceFunc& AKsefSource = {}, TDateTime AToday = 0);
