#pragma once
// The list "Faktury pro forma" of one company: new, edit, copy, an invoice made from a pro forma,
// cancel or restore, delete, unfinished drafts, print, PDF, e-mail, mail settings and numbering. Pro
// formas are edited in the invoice window on working copies; dialogs, today and the file picker are
// replaceable so that tests drive the window.

#include "db/uCompany.h"
#include "invoices/proforma/uProformaDraftDefinition.h"
#include "invoices/windows/uInvoiceWindowServices.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;
class TContractorRepository;
class TDocumentDrafts;

using TProformaDraftEditorFunc = std::function<TInvoiceFormOutcome(const TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId)>;
using TProformaShowProc = std::function<void(const TInvoice& AProforma)>;
// The PDF file to write a pro forma to; empty: the user gave up.
using TProformaPdfFileFunc = std::function<QString(const TInvoice& AProforma)>;
using TProformaClockFunc = std::function<TDateTime()>;
using TProformaConfirmFunc =
    std::function<bool(const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes)>;
// mrYes: restore the unfinished edit, mrNo: start again, anything else: do nothing.
using TProformaRestoreChoiceFunc = std::function<int(const TDocumentDraftInfo& AInfo)>;
using TProformaNumberingFunc = std::function<bool(TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday)>;
using TProformaPendingProc = std::function<void(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                                                const std::function<bool(const TDocumentDraftInfo&)>& AOnOpen,
                                                const std::function<void(const TDocumentDraftInfo&)>& AOnDiscard,
                                                const std::function<QString(const QString&)>& AOnTypeName)>;

class TfrmProformas : public TAppCodeForm {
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

    void LoadProformas(int ASelectId);
    int SelectedIndex() const;
    TDateTime Today() const;

    bool NewProforma();
    bool EditProforma(int AIndex);
    bool CopyProforma(int AIndex);
    bool RealizeProforma(int AIndex);
    bool CancelProforma(int AIndex);
    bool DeleteProforma(int AIndex);
    bool PrintProforma(int AIndex);
    bool SaveProformaPdf(int AIndex, const QString& AFileName);
    bool SendProformaEmail(int AIndex);
    bool EditNumbering();
    bool OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored);
    void EnableEmail(std::shared_ptr<IInvoiceEmail> AEmail);

    // The button actions with their confirmations.
    void RealizeClick();
    void CancelClick();
    void DeleteClick();
    void PendingClick();
    void MailSettingsClick();

    TProformaRepository* Proformas() const { return FProformas.get(); }
    const TProformaListItems& Items() const { return FItems; }
    const TProformaListItems& AllItems() const { return FAllItems; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    TGridTableView* View() const { return FView; }
    TProformaDraftDefinition* Definition() const { return FDefinition.get(); }
    TDocumentDrafts* Drafts() const { return FDrafts.get(); }
    TDocumentDrafts* InvoiceDrafts() const { return FInvoiceDrafts.get(); }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* CopyButton() const { return FCopyButton; }
    QPushButton* RealizeButton() const { return FRealizeButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PendingButton() const { return FPendingButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* PdfButton() const { return FPdfButton; }
    QPushButton* EmailButton() const { return FEmailButton; }
    QPushButton* MailSettingsButton() const { return FMailSettingsButton; }
    QPushButton* NumberingButton() const { return FNumberingButton; }

    // Replaceable functions. The editors, the viewer, the printer and the PDF writer are empty by default:
    // then the invoice window and its printout of the registration point are used (InvoiceWindowServices).
    TProformaDraftEditorFunc& DraftEditor() { return FDraftEditor; }
    TProformaDraftEditorFunc& InvoiceEditor() { return FInvoiceEditor; }
    TProformaShowProc& Viewer() { return FViewer; }
    TProformaShowProc& Printer() { return FPrinter; }
    TProformaPdfFileFunc& PdfFile() { return FPdfFile; }
    TInvoicePdfWriteProc& PdfWriter() { return FPdfWriter; }
    TProformaClockFunc& Clock() { return FClock; }
    TProformaConfirmFunc& ConfirmFunc() { return FConfirm; }
    TProformaRestoreChoiceFunc& RestoreChoice() { return FRestoreChoice; }
    TProformaNumberingFunc& NumberingDialog() { return FNumberingDialog; }
    TProformaPendingProc& PendingDrafts() { return FPendingDrafts; }

    QWidget* InitialFocus() override;

private:
    void UpdateActions();
    void FillGrid();
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < FItems.size(); }
    bool HasWorkingCopy(int AId, TDocumentDraftInfo* AInfo = nullptr);
    bool DraftEditorReady(bool AInvoice);
    TInvoiceFormOutcome RunEditor(bool AInvoice, TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId);
    void ShowView(const TInvoice& AProforma);
    TInvoicePdfWriteProc EffectivePdfWriter() const;
    bool Failed(const std::exception& E);
    bool StartDraft(const std::function<TDocumentDraftInfo()>& ABegin);

    TInvoiceRepository* FInvoices;
    std::unique_ptr<TProformaRepository> FProformas;
    TContractorRepository* FContractors;
    TDocumentDraftOwner FDraftOwner;
    TCompany FCompany;
    bool FCanEdit;
    bool FCanSend;
    std::unique_ptr<TProformaDraftDefinition> FDefinition;
    std::unique_ptr<TDocumentDrafts> FDrafts;
    std::unique_ptr<TInvoiceDraftDefinition> FInvoiceDefinition;
    std::unique_ptr<TDocumentDrafts> FInvoiceDrafts;
    TProformaListItems FAllItems;
    TProformaListItems FItems;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    bool FLoading = false;
    TGridTableView* FView = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FCopyButton = nullptr;
    QPushButton* FRealizeButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPendingButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FPdfButton = nullptr;
    QPushButton* FEmailButton = nullptr;
    QPushButton* FMailSettingsButton = nullptr;
    QPushButton* FNumberingButton = nullptr;
    std::shared_ptr<IInvoiceEmail> FEmail;
    QString FEmailBlocked;
    TProformaDraftEditorFunc FDraftEditor;
    TProformaDraftEditorFunc FInvoiceEditor;
    TProformaShowProc FViewer;
    TProformaShowProc FPrinter;
    TProformaPdfFileFunc FPdfFile;
    TInvoicePdfWriteProc FPdfWriter;
    TProformaClockFunc FClock;
    TProformaConfirmFunc FConfirm;
    TProformaRestoreChoiceFunc FRestoreChoice;
    TProformaNumberingFunc FNumberingDialog;
    TProformaPendingProc FPendingDrafts;
};
