#pragma once
// The list "Faktury pro forma" of one company: new, edit, copy, an invoice made from a pro forma,
// cancel or restore, delete, unfinished drafts, print, PDF, e-mail, mail settings and numbering. Pro
// formas are edited in the invoice window on working copies; dialogs, today and the file picker are
// replaceable so that tests drive the window.

#include "invoices/proforma/uProformaDraftDefinition.h"
#include "invoices/windows/uSalesDocumentListForm.h"

using TProformaNumberingFunc = std::function<bool(TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday)>;

class TfrmProformas : public TSalesDocumentListForm {
    Q_OBJECT
public:
    // ACanEdit: add or edit right on "INVOICES"; ACanSend: send right on "INVOICES" (e-mail).
    // Raises EArgumentNilException without a repository.
    TfrmProformas(QWidget* AOwner, TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                  const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit, bool ACanSend);
    ~TfrmProformas() override;

    static void Execute(TInvoiceRepository* ARepository, TContractorRepository* AContractors, const TDocumentDraftOwner& ADraftOwner,
                        const TCompany& ACompany, bool ACanEdit, bool ACanSend);

    // For the invoice list's unfinished drafts.
    static bool IsProformaDraft(const TDocumentDraftInfo& AInfo);
    static bool ResumeDraft(TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                            const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo);
    static void DiscardDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo);
    static QString DraftTypeName(const QString& ADocumentType);
    // The file name proposed for a pro forma's PDF: its number with characters not allowed in file names
    // replaced by "_", or "proforma".
    static QString ProposedPdfName(const QString& ANumber);
    static QString AskPdfFile(const TInvoice& AProforma);

    void LoadProformas(int ASelectId) { Reload(ASelectId); }

    bool NewProforma();
    bool EditProforma(int AIndex);
    bool CopyProforma(int AIndex);
    bool RealizeProforma(int AIndex);
    bool CancelProforma(int AIndex);
    bool DeleteProforma(int AIndex);
    bool PrintProforma(int AIndex) { return PrintDocument(AIndex); }
    bool SaveProformaPdf(int AIndex, const QString& AFileName) { return SaveDocumentPdf(AIndex, AFileName); }
    bool SendProformaEmail(int AIndex);
    bool EditNumbering();
    bool OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored) override;
    void EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail) override;

    // The button actions with their confirmations.
    void RealizeClick();
    void CancelClick();
    void DeleteClick();
    void PendingClick();

    TProformaRepository* Proformas() const { return FProformas.get(); }
    const TProformaListItems& Items() const { return FItems; }
    const TProformaListItems& AllItems() const { return FAllItems; }
    TProformaDraftDefinition* Definition() const { return FDefinition.get(); }
    TDocumentDrafts* InvoiceDrafts() const { return FInvoiceDrafts.get(); }
    QPushButton* RealizeButton() const { return FRealizeButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QPushButton* NumberingButton() const { return FNumberingButton; }

    // The editor of the invoice made from a pro forma; empty: the registered invoice window.
    TSalesDraftEditorFunc& InvoiceEditor() { return FInvoiceEditor; }
    TProformaNumberingFunc& NumberingDialog() { return FNumberingDialog; }

protected:
    int RecordCount() const override { return static_cast<int>(FItems.size()); }
    int RecordId(int AIndex) const override { return FItems[AIndex].Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;
    QString DraftEditorMissing() const override;
    TInvoice LoadDocument(int AId) override { return FProformas->Load(AId); }
    TInvoiceShowProc RegisteredViewer() const override;
    TInvoiceShowProc RegisteredPrinter() const override;
    TInvoicePdfWriteProc RegisteredPdfWriter() const override;
    QString PdfSavedFormat() const override { return QStringLiteral("Zapisano pro formę %s w pliku %s."); }
    bool MayEditMailSettings() const override { return FCanEdit; }

private:
    TInvoiceFormOutcome RunEditor(bool AInvoice, TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId);

    std::unique_ptr<TProformaRepository> FProformas;
    bool FCanSend;
    std::unique_ptr<TProformaDraftDefinition> FDefinition;
    std::unique_ptr<TInvoiceDraftDefinition> FInvoiceDefinition;
    std::unique_ptr<TDocumentDrafts> FInvoiceDrafts;
    TProformaListItems FAllItems;
    TProformaListItems FItems;
    QPushButton* FRealizeButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FNumberingButton = nullptr;
    QString FEmailBlocked;
    TSalesDraftEditorFunc FInvoiceEditor;
    TProformaNumberingFunc FNumberingDialog;
};
