#pragma once
// What the lists of sales documents (invoices, pro formas) share on the record list base: the company and
// its invoice repository, the working copies edited in the invoice window, the buttons every such list
// has (new, edit, copy, delete, unfinished, print, PDF, e-mail, mail settings), the document columns
// from the issue date to the currency, and printing, PDF and mail settings of the selected document.

#include "db/uCompany.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <functional>
#include <memory>

class QPushButton;
class TContractorRepository;
class TDocumentDrafts;
class TViesNipSnapshot;

using TSalesDraftEditorFunc = std::function<TInvoiceFormOutcome(const TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId)>;
using TSalesDocumentShowProc = std::function<void(const TInvoice& ADocument)>;
// The PDF file of a document; empty: the user gave up.
using TSalesPdfFileFunc = std::function<QString(const TInvoice& ADocument)>;

class TSalesDocumentListForm : public TAppRecordListForm {
    Q_OBJECT
public:
    // AMissingRepository: the message raised (EArgumentNilException) without a repository.
    TSalesDocumentListForm(QWidget* AOwner, const QString& ATitle, const QString& AMissingRepository, TInvoiceRepository* ARepository,
                           TContractorRepository* AContractors, const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany,
                           bool ACanEdit);
    ~TSalesDocumentListForm() override;

    virtual void EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail);
    void MailSettingsClick();

    TDocumentDrafts* Drafts() const { return FDrafts.get(); }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* CopyButton() const { return FCopyButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PendingButton() const { return FPendingButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* PdfButton() const { return FPdfButton; }
    QPushButton* EmailButton() const { return FEmailButton; }
    QPushButton* MailSettingsButton() const { return FMailSettingsButton; }

    // Replaceable functions. Empty viewer, printer or PDF writer: the registered invoice window and printout.
    TSalesDraftEditorFunc& DraftEditor() { return FDraftEditor; }
    TSalesDocumentShowProc& Viewer() { return FViewer; }
    TSalesDocumentShowProc& Printer() { return FPrinter; }
    TSalesPdfFileFunc& PdfFile() { return FPdfFile; }
    TInvoicePdfWriteProc& PdfWriter() { return FPdfWriter; }

protected:
    // The working copies of the list's documents, made once the subclass has its definition.
    void MakeDrafts(TDocumentDefinition* ADefinition);
    // "Drukuj" and "PDF" (with its hint).
    void AddPrintButtons(const QString& APdfHint);
    // "Wyślij e-mailem" (with its hint) and "Poczta...".
    void AddEmailButtons(std::function<void()> AEmail, const QString& AEmailHint);
    // The columns "Data wystawienia" to "Waluta", the gross one captioned AGrossCaption; returns the buyer's column.
    int AddDocumentColumns(const QString& AGrossCaption);
    // Writes those columns of a row from the document's fields.
    template <class TItem>
    void SetDocumentCells(int ARow, const TItem& AItem, Currency AGross, const TViesNipSnapshot& AVies);

    bool PrintDocument(int AIndex);
    bool SaveDocumentPdf(int AIndex, const QString& AFileName);
    // An e-mail of ASend (status, error flag): its status shown, a failure also in a message.
    bool SendByEmail(const std::function<bool(QString& AStatus, bool& AIsError)>& ASend);
    void ShowDocument(const TInvoice& ADocument);

    virtual TInvoice LoadDocument(int AId) = 0;
    virtual TInvoiceShowProc RegisteredViewer() const = 0;
    virtual TInvoiceShowProc RegisteredPrinter() const = 0;
    virtual TInvoicePdfWriteProc RegisteredPdfWriter() const = 0;
    // "Zapisano … %s w pliku %s." with the number and the file.
    virtual QString PdfSavedFormat() const = 0;
    virtual bool MayEditMailSettings() const { return true; }
    TInvoicePdfWriteProc EffectivePdfWriter() const { return FPdfWriter ? FPdfWriter : RegisteredPdfWriter(); }

    TInvoiceRepository* FInvoices;
    TContractorRepository* FContractors;
    TDocumentDraftOwner FDraftOwner;
    TCompany FCompany;
    bool FCanEdit;
    std::unique_ptr<TDocumentDrafts> FDrafts;
    std::shared_ptr<IInvoiceEmail> FEmail;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FCopyButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPendingButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FPdfButton = nullptr;
    QPushButton* FEmailButton = nullptr;
    QPushButton* FMailSettingsButton = nullptr;
    TSalesDraftEditorFunc FDraftEditor;
    TSalesDocumentShowProc FViewer;
    TSalesDocumentShowProc FPrinter;
    TSalesPdfFileFunc FPdfFile;
    TInvoicePdfWriteProc FPdfWriter;

private:
    int FFirstDocumentColumn = 0;
};

void SetSalesDocumentCells(TGridTableView* AView, int ARow, int AFirstColumn, TDateTime AIssueDate, const QString& ABuyer,
                           const QString& ATaxId, Currency ANet, Currency AVat, Currency AGross, const QString& ACurrency);
QString SalesDocumentTaxId(const TViesNipSnapshot& AVies, const QString& ACountry, const QString& ATaxId);

template <class TItem>
void TSalesDocumentListForm::SetDocumentCells(int ARow, const TItem& AItem, Currency AGross, const TViesNipSnapshot& AVies)
{
    SetSalesDocumentCells(View(), ARow, FFirstDocumentColumn, AItem.IssueDate, AItem.BuyerName,
                          SalesDocumentTaxId(AVies, AItem.BuyerTaxIdCountry, AItem.BuyerTaxId), AItem.TotalNet, AItem.TotalVat, AGross,
                          AItem.CurrencyCode);
}
