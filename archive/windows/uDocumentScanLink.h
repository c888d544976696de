#pragma once
// The archive's side of the scans of program documents: one object per company and kind of program
// document finds the scan linked to a document, shows it beside the document's window, links a waiting
// scan when a new document is first saved and unlinks the scan of a deleted document.

#include "archive/store/uDocument.h"
#include "purchases/windows/uAppDocumentScans.h"

#include <QString>

class TDocumentService;

class TDocumentScanLink : public IAppDocumentScans {
public:
    // Raises EArgumentNilException without a service. With AOwnsService the link frees the service and
    // then the service's repository.
    TDocumentScanLink(TDocumentService* AService, bool AOwnsService, int ACompanyId, const QString& ALinkKind, int APendingId);
    ~TDocumentScanLink() override;
    TDocumentScanLink(const TDocumentScanLink&) = delete;
    TDocumentScanLink& operator=(const TDocumentScanLink&) = delete;

    TDocumentService* Service() const { return FService; }
    int CompanyId() const { return FCompanyId; }
    const QString& LinkKind() const { return FLinkKind; }
    int PendingId() const { return FPendingId; }
    void SetPendingId(int AId) { FPendingId = AId; }

    bool Find(int AId, TArchiveDocument& ADocument);

    bool HasScan(int AId) override;
    void ShowScan(QWidget* AWindow, int AId) override;
    void Saved(int AId) override;
    void Removed(int AId) override;

private:
    bool TablesExist();

    TDocumentService* FService;
    bool FOwnsService;
    int FCompanyId;
    QString FLinkKind;
    int FPendingId;
    bool FSchemaChecked = false;
    bool FSchemaExists = false;
};
