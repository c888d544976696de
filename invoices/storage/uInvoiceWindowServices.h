#pragma once
// How windows outside the invoice window reach it, its printout and the company's e-mail service. The
// invoice window and the printout install their functions here when they are built into the program;
// until then a caller finds the function empty and tells the user that the window is not available.

#include "invoices/model/uInvoice.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <QString>
#include <functional>

class TAppFormPool;
class TContractorRepository;
class TDocumentDrafts;
class TInvoiceDraftDefinition;

// How one editing of an invoice or pro forma in the invoice window ended.
enum class TInvoiceFormOutcome : quint8 { ifoNone, ifoSaved, ifoIssued, ifoDiscarded, ifoKeptDraft };

// Writes the printout of an invoice or pro forma as a PDF file at AFileName.
using TInvoicePdfWriteProc = std::function<void(const TInvoice& AInvoice, const QString& AFileName)>;

// The e-mail service of one company's invoices and pro formas.
class IInvoiceEmail {
public:
    virtual ~IInvoiceEmail() = default;
    virtual bool CanSend(const TInvoice& AInvoice, QString& AReason) = 0;
    // Why e-mail cannot be used at all; empty when it can.
    virtual QString BlockedReason() = 0;
    virtual bool Send(const TInvoice& AInvoice, QString& AStatus, bool& AIsError) = 0;
    virtual bool SendProforma(const TInvoice& AProforma, const TInvoicePdfWriteProc& APdfWriter, QString& AStatus,
                              bool& AIsError) = 0;
    virtual bool SendWithoutPreview(const TInvoice& AInvoice, QString& AStatus, bool& AIsError) = 0;
    // The company's mail settings window.
    virtual void EditSettings() = 0;
};

// TfrmInvoice.ExecuteDraft: edits the working copy AInfo modally; ASavedId receives the stored document's id.
using TInvoiceExecuteDraftFunc = std::function<TInvoiceFormOutcome(
    TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, TDocumentDraftInfo& AInfo, TContractorRepository* AContractors,
    const QString& AUserName, bool ARestored, int& ASavedId, const QString& AKsefNote, TAppFormPool* APool)>;
// Shows one document: the read-only invoice window of a pro forma, or its printout in the preview.
using TInvoiceShowProc = std::function<void(const TInvoice& AInvoice)>;

struct TInvoiceWindowServices {
    TInvoiceExecuteDraftFunc ExecuteDraft;    // TfrmInvoice.ExecuteDraft
    TInvoiceShowProc ExecuteProformaView;     // TfrmInvoice.ExecuteProformaView
    TInvoiceShowProc ShowProforma;            // TInvoicePrintReport.ShowProforma
    TInvoicePdfWriteProc SaveProformaPdf;     // TInvoicePrintReport.SaveProformaPdf
    TInvoiceShowProc ShowInvoice;             // TInvoicePrintReport.ShowInvoice
    TInvoicePdfWriteProc SaveInvoicePdf;      // TInvoicePrintReport.SaveInvoicePdf
};

// Lets the user choose a product and fills the line from it; False when nothing was chosen.
using TInvoiceProductLookupFunc = std::function<bool(TInvoiceLine& ALine, TInvoiceCalculation ACalculation)>;
// A buyer-specific product lookup (the buyer's prices) for a contractor id.
using TInvoiceBuyerProductLookupFunc = std::function<TInvoiceProductLookupFunc(int AContractorId)>;

// The line editor's two look-up slots, empty until the stock module installs them; read afresh at every use.
TInvoiceProductLookupFunc& InvoiceProductLookup();
TInvoiceBuyerProductLookupFunc& InvoiceBuyerProductLookup();

// The program-wide registration point; read afresh at every use.
TInvoiceWindowServices& InvoiceWindowServices();

// The messages of a call made while the function is not installed.
QString InvoiceWindowUnavailableText();
QString InvoicePrintUnavailableText();
