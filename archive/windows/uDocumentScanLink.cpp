/*
 * Finds the scan that belongs to one program document of a company and acts on it through the
 * document service. Find is the common path: a non-zero id is looked up by link, while id 0, a
 * document not saved yet, gives the waiting scan. Saved turns the waiting scan into a linked one,
 * after which Find reaches it by the document's id.
 */
#include "archive/windows/uDocumentScanLink.h"

#include "archive/windows/uDocumentPreviewForm.h"
#include "archive/windows/uDocumentService.h"

TDocumentScanLink::TDocumentScanLink(TDocumentService* AService, bool AOwnsService, int ACompanyId, const QString& ALinkKind, int APendingId)
    : FService(AService), FOwnsService(AOwnsService), FCompanyId(ACompanyId), FLinkKind(ALinkKind.trimmed()), FPendingId(APendingId)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Skany dokumentów wymagają archiwum dokumentów."));
}

TDocumentScanLink::~TDocumentScanLink()
{
    if (!FOwnsService)
        return;
    // The service refers to its repository to the end, so it goes first.
    TDocumentRepository* repository = &FService->Repository();
    delete FService;
    delete repository;
}

bool TDocumentScanLink::TablesExist()
{
    // The answer is kept for the life of the object, so tables created after the first question
    // are not noticed.
    if (!FSchemaChecked) {
        FSchemaExists = FService->Repository().SchemaExists();
        FSchemaChecked = true;
    }
    return FSchemaExists;
}

bool TDocumentScanLink::Find(int AId, TArchiveDocument& ADocument)
{
    ADocument = TArchiveDocument();
    if (!TablesExist())
        return false;
    if (AId != 0)
        return FService->FindLinked(FCompanyId, FLinkKind, AId, ADocument);
    if (FPendingId <= 0)
        return false;
    TArchiveDocument pending;
    // A waiting scan of another company counts as no scan.
    if (!FService->FindDocument(FPendingId, pending) || pending.CompanyId != FCompanyId)
        return false;
    ADocument = pending;
    return true;
}

bool TDocumentScanLink::HasScan(int AId)
{
    TArchiveDocument d;
    return Find(AId, d);
}

void TDocumentScanLink::ShowScan(QWidget* AWindow, int AId)
{
    TArchiveDocument d;
    if (!Find(AId, d))
        throw EDocumentError(QStringLiteral("Dokument nie ma skanu w archiwum dokumentów."));
    TfrmDocumentPreview::ShowBeside(AWindow, FService, d);
}

void TDocumentScanLink::Saved(int AId)
{
    if (FPendingId <= 0 || AId <= 0)
        return;
    // Link comes before the reset: if it raises, the waiting id is kept.
    FService->Link(FPendingId, FLinkKind, AId);
    FPendingId = 0;
}

void TDocumentScanLink::Removed(int AId)
{
    if (AId <= 0 || !TablesExist())
        return;
    FService->Unlink(FCompanyId, FLinkKind, AId);
}
