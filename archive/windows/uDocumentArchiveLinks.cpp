/*
 * Ties the document archive to the rest of the program by handing callbacks to its registries.
 * RegisterDocumentArchive fills them, and the other functions here run later, when a menu action,
 * another window or a new session calls for them. The callbacks keep a pointer to the hub and read
 * its session when they run, so the company and rights are those of that moment. An archive window
 * is made in two steps: PrepareArchive checks the database and returns a factory, and the factory
 * builds the window and sets its rights. Purchases made from a scan go through the function that
 * DocumentCostOf returns.
 */
#include "archive/windows/uDocumentArchiveLinks.h"

#include "archive/windows/uDocumentPurchase.h"
#include "archive/windows/uDocumentsForm.h"
#include "archive/windows/uOcrSettingsForm.h"
#include "contractors/register/uContractorRepository.h"
#include "archive/store/uDocumentRepository.h"
#include "archive/windows/uDocumentService.h"
#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "purchases/windows/uPurchasesForm.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"

namespace {

// One key serves as the name of the window in the MDI lookup and as the name of the permission, so
// changing it affects both.
const QString ArchiveKey = QStringLiteral("DOCUMENTS");
const QString ArchiveTitle = QStringLiteral("Archiwum dokumentów");
const QString ArchiveCompanyMessage = QStringLiteral("Wybierz firmę - archiwum dokumentów dotyczy wybranej firmy.");

// The connection is borrowed from the session's database, not owned. The result is null without a
// database or while it is not connected.
TDbConnection* HubConnection(TVerbilDocuments& AHub)
{
    const TVerbilSession& s = AHub.Session();
    return s.Database && s.Database->IsConnected() ? &s.Database->UniConnection() : nullptr;
}

// Purchase invoices and corrections are made from a scan as they are; other kinds only when the user says so.
bool AsksForOtherKind(const TArchiveDocument& ADocument)
{
    switch (ADocument.Kind) {
    // A document with no recognised kind passes without a question too, as nothing in its
    // description speaks against a purchase invoice.
    case TDocumentKind::dkUnknown:
    case TDocumentKind::dkPurchaseInvoice:
    case TDocumentKind::dkCorrectionInvoice:
        return false;
    default:
        return true;
    }
}

// OpenWindow gets no factory here, so it is called just when the window already exists. An archive
// closed in the meantime stays closed.
void BringArchiveForward()
{
    if (TAppMdi::FindWindow(ArchiveKey))
        TAppMdi::OpenWindow(ArchiveKey, nullptr);
}

// Returns an empty function when the user may not add purchases or the company cannot be edited.
// Otherwise the returned function gives false with a reason in AMessage, or false with an empty
// AMessage when the user declines the question about the kind.
TDocumentCostFunc DocumentCostOf(TVerbilDocuments& AHub)
{
    if (!SessionCanEditCompany(AHub.Session()) || !AHub.HasPermission(QStringLiteral("PURCHASES"), upAdd))
        return {};
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    return [hub](const TArchiveDocument& ADocument, QString& AMessage) {
        AMessage.clear();
        if (hub->CompanyId() <= 0) {
            AMessage = QStringLiteral("Wybierz firmę - dokument kosztowy dotyczy wybranej firmy.");
            return false;
        }
        // The rights are checked again at each call, since the function may be used long after it
        // was made and the hub's session may have changed by then.
        if (!SessionCanEditCompany(hub->Session()) || !hub->HasPermission(QStringLiteral("PURCHASES"), upAdd)) {
            AMessage = QStringLiteral("Brak prawa dodawania faktur zakupu.");
            return false;
        }
        if (AsksForOtherKind(ADocument)
            && !Confirm(QStringLiteral("Dokument %1 ma w opisie rodzaj „%2”. Utworzyć z niego fakturę zakupu? "
                                       "Inne dokumenty kosztowe księguj w oknie „Dokumenty księgowe”.")
                            .arg(ADocument.FileName, DocumentKindText(ADocument.Kind)),
                        QStringLiteral("Utwórz zakup"), true, QStringLiteral("Utwórz fakturę")))
            return false;
        const TVerbilSession& s = hub->Session();
        TDbConnection* connection = HubConnection(*hub);
        const int company = hub->CompanyId();
        const TContractorList contractors = hub->ContractorRepository()->GetContractors(true);
        TPurchaseKsefSourceFunc ksef;
        // Without a KSeF service the source stays empty. With one, sign-in waits until the source
        // is really asked for, so a purchase that does not need it causes no sign-in.
        if (VerbilDocumentServices().CreateKsefService)
            ksef = [hub, company]() -> IPurchaseKsefSourcePtr {
                EnsureKsefSignIn(*hub);
                return std::make_shared<TKsefServicePurchaseSource>(hub->KsefService(), company);
            };
        // ShowPurchases is not used for a result, so the window is looked up by its key
        // afterwards. The cast gives null when no such window is open.
        const TPurchasesWindowFunc purchases = [hub]() -> TfrmPurchases* {
            hub->ShowPurchases();
            return qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
        };
        const TDocumentScansFunc scans = [hub](int AId) -> std::shared_ptr<IAppDocumentScans> {
            const auto& f = VerbilDocumentServices().DocumentScans;
            return f ? f(*hub, AId) : nullptr;
        };
        const bool created = CreatePurchaseFromDocument(connection, s.User.DisplayName(), company, ADocument, contractors, purchases,
                                                        scans, AMessage, ksef);
        // Done after a failed creation as well, because the purchases window may have come to the
        // front on the way.
        BringArchiveForward();
        return created;
    };
}

// An empty factory means that no window is to be made, and the user has then already been told
// why.
TVerbilWindowFactory PrepareArchive(TVerbilDocuments& AHub)
{
    if (!IsDocumentArchiveSupported(HubConnection(AHub))) {
        ShowInformation(QStringLiteral("Archiwum dokumentów jest obsługiwane w bazach SQL Server i SQLite."), ArchiveTitle);
        return {};
    }
    TVerbilDocuments* hub = &AHub;
    return [hub]() -> QWidget* {
        const TVerbilSession& s = hub->Session();
        const bool editable = SessionCanEditCompany(s);
        TfrmDocuments* window = CreateDocumentsWindow(HubConnection(*hub), s.User, s.Company, editable);
        // The parameters are copied into the function, so it does not read the session when
        // called. It gets its connection from NewConnection instead of sharing the one the window
        // uses.
        const TDbConnectionParams params = s.ConnectionParams;
        window->WorkerConnection = [params] { return TdmDatabase::NewConnection(params); };
        // Each right needs both an editable company and the permission itself: a user with upAdd
        // in a company that cannot be edited still gets false.
        window->SetRights(editable && hub->HasPermission(ArchiveKey, upAdd), editable && hub->HasPermission(ArchiveKey, upEdit),
                          editable && hub->HasPermission(ArchiveKey, upDelete));
        if (const auto& creator = VerbilDocumentServices().CreateDocumentCost)
            window->SetCostCreator(creator(*hub));
        return window;
    };
}

} // namespace

bool JoinArchiveFolderUsers(const TVerbilSession& ASession)
{
    TDbConnection* connection = ASession.Database && ASession.Database->IsConnected() ? &ASession.Database->UniConnection() : nullptr;
    if (!connection || !IsDocumentArchiveSupported(connection))
        return false;
    try {
        TDocumentRepository repository(connection);
        // Checked before the service is made, so a database without the archive's tables ends here
        // and its folder is not even worked out.
        if (!repository.SchemaExists())
            return false;
        TDocumentService service(&repository, TDocumentService::DefaultFolderFor(connection));
        // A plain false from the service ends in the same result as an exception, but without a
        // log entry.
        if (service.JoinFolderUsers())
            return true;
    } catch (const Exception& e) {
        // The start goes on; the list is written again at the first file added or deleted.
        LogWarning(QStringLiteral("Nie wpisano bazy danych na listę folderu dokumentów: ") + e.Message());
    }
    return false;
}

// Each call puts another layer on RegisterLinks, so calling this twice would make every session
// join its folder's list twice.
bool RegisterDocumentArchive()
{
    RegisterDocumentForm<TfrmDocuments>(ArchiveKey, ArchiveTitle, ArchiveCompanyMessage, PrepareArchive,
                                        [](TfrmDocuments& AForm, int) { AForm.LoadDocuments(); });

    TVerbilDocumentAction scan;
    scan.Name = QStringLiteral("ScanDocument");
    scan.Title = ArchiveTitle;
    scan.CompanyMessage = ArchiveCompanyMessage;
    scan.Run = [](TVerbilDocuments& AHub) {
        AHub.Show(ArchiveKey);
        // Show may leave no archive window, for example on an unsupported database. The lookup
        // then gives null and no scan starts.
        if (auto* form = qobject_cast<TfrmDocuments*>(TAppMdi::FindWindow(ArchiveKey)))
            form->ScanDocument();
    };
    RegisterDocumentAction(scan);

    TVerbilDocumentAction ocr;
    ocr.Name = QStringLiteral("ShowOcrSettings");
    ocr.Title = QStringLiteral("Rozpoznawanie tekstu (OCR)");
    ocr.Run = [](TVerbilDocuments&) { TfrmOcrSettings::Execute(); };
    RegisterDocumentAction(ocr);

    VerbilDocumentServices().DocumentScans = [](TVerbilDocuments& AHub, int APendingId) -> std::shared_ptr<IAppDocumentScans> {
        TDbConnection* connection = HubConnection(AHub);
        // Null tells the caller that scans are not to be had: no connection, no company chosen, an
        // unsupported database or no right to view the archive.
        if (!connection || AHub.CompanyId() <= 0 || !IsDocumentArchiveSupported(connection) || !AHub.HasPermission(ArchiveKey, upView))
            return nullptr;
        return CreateDocumentScans(connection, AHub.Session().User.DisplayName(), AHub.CompanyId(),
                                   QString::fromLatin1(PurchaseInvoiceLinkKind), APendingId);
    };
    VerbilDocumentServices().CreateDocumentCost = [](TVerbilDocuments& AHub) { return DocumentCostOf(AHub); };
    VerbilMainHooks().ScannerAvailable = [] {
        QString reason;
        return TWiaDocumentScanner().Available(reason);
    };
    // Each session puts its database on its archive folder's list of users, so that a copy restored beside
    // the real database (a training copy) keeps the files both name from the first start.
    VerbilModules().RegisterLinks = [previous = VerbilModules().RegisterLinks](TVerbilSession& ASession) {
        // The capture took the handler that stood here before the assignment. Without this call
        // the links registered earlier would be lost.
        if (previous)
            previous(ASession);
        // The result is dropped on purpose of the flow: a session starts whether or not its
        // database got onto the list.
        JoinArchiveFolderUsers(ASession);
    };
    VerbilMainHooks().ArchiveSupported = [](const TVerbilSession& ASession) {
        return ASession.Database && IsDocumentArchiveSupported(&ASession.Database->UniConnection());
    };
    return true;
}
