/*
 * Creates a sales invoice for a sold asset by way of a draft. The sale data is normalised first,
 * then written into a new draft as its single line, and the draft is handed to a replaceable
 * function that by default opens the invoice window. The outcome and the saved id together decide
 * whether the sale counts as invoiced.
 */
#include "assets/windows/uAssetSaleInvoicing.h"

#include "invoices/model/uInvoiceTypes.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/ufrmInvoice.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <cmath>

TAssetSaleData TAssetSaleData::Make(const QString& AAssetName, const QString& AInventoryNumber, TDateTime ASaleDate, Currency ANet,
                                    const QString& AVatRate)
{
    TAssetSaleData r;
    r.AssetName = AAssetName.trimmed();
    r.InventoryNumber = AInventoryNumber.trimmed();
    // The whole part of a TDateTime is the day, so the time is dropped.
    r.SaleDate = std::floor(ASaleDate);
    r.Net = ANet;
    r.VatRate = AVatRate.trimmed();
    return r;
}

QString TAssetSaleData::LineName() const
{
    QString r = AssetName;
    if (!InventoryNumber.isEmpty())
        r += Format(QStringLiteral(" (nr inw. %s)"), InventoryNumber);
    return r.trimmed();
}

TAssetSaleInvoicing::TAssetSaleInvoicing(std::unique_ptr<TInvoiceRepository> ARepository, TContractorRepository* AContractors,
                                         const TDocumentDraftOwner& ADraftOwner)
    : FRepository(std::move(ARepository)), FContractors(AContractors), FDraftOwner(ADraftOwner)
{
    if (!FRepository)
        throw EArgumentNilException(QString::fromUtf8("Faktura sprzedaży środka trwałego wymaga repozytorium faktur."));
    // The default captures this, so it depends on the object staying where it is; copying is
    // disabled in the class. AInfo is const, hence the local copy for ExecuteDraft.
    FExecute = [this](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo, int& ASavedId) {
        TDocumentDraftInfo info = AInfo;
        return TfrmInvoice::ExecuteDraft(ADefinition, ADrafts, info, FContractors, FDraftOwner.UserName, false, ASavedId, nullptr);
    };
}

TAssetSaleInvoicing::~TAssetSaleInvoicing() = default;

void TAssetSaleInvoicing::FillInvoice(TInvoice& AInvoice, const TAssetSaleData& ASale) const
{
    AInvoice.Lines.clear();
    TInvoiceLine line;
    line.LineNo = 1;
    line.Name = ASale.LineName();
    line.UnitName = QStringLiteral("szt.");
    line.Quantity = 1;
    line.NetPrice = ASale.Net.ToDouble();
    // A rate that is not a known code becomes 23, so a blank rate on the asset does not reach the
    // line.
    line.VatRate = IsVatRateCode(ASale.VatRate) ? ASale.VatRate : QStringLiteral("23");
    AInvoice.Lines.append(line);
    // A zero sale date means none was given. A sale on the issue day leaves the invoice's own
    // SaleDate untouched.
    if (ASale.SaleDate != 0 && std::floor(ASale.SaleDate) != std::floor(AInvoice.IssueDate))
        AInvoice.SaleDate = std::floor(ASale.SaleDate);
    const QString note = Format(QString::fromUtf8("Sprzedaż środka trwałego %s z ewidencji środków trwałych."), ASale.InventoryNumber);
    const QString notes = AInvoice.Notes.trimmed();
    AInvoice.Notes = notes.isEmpty() ? note : notes + QStringLiteral("\r\n") + note;
}

bool TAssetSaleInvoicing::CreateInvoice(const TAssetSaleData& ASale, int& AInvoiceId, QString& AInvoiceNumber)
{
    AInvoiceId = 0;
    AInvoiceNumber.clear();
    // Both are freed on every path.
    auto definition = std::make_unique<TInvoiceDraftDefinition>(FRepository.get(), QStringLiteral("FAKTURA_SPRZEDAZY"));
    // Declared after definition because it is given a pointer to it; locals are destroyed in
    // reverse, so drafts goes first.
    auto drafts = std::make_unique<TDocumentDrafts>(&FRepository->Connection(), definition.get(), FDraftOwner);
    const TDocumentDraftInfo started = definition->BeginNew(*drafts, TInvoiceKind::ikVat);
    try {
        TInvoice invoice = definition->Load(*drafts, started);
        FillInvoice(invoice, ASale);
        definition->Store(*drafts, started, invoice);
    } catch (...) {
        // The draft already exists at this point, so a failure while filling it must remove it
        // before the error goes on.
        drafts->Discard(started.Id);
        throw;
    }
    // Read again after Store, so the window gets the draft's present state and not the one from
    // its creation.
    const TDocumentDraftInfo info = drafts->Get(started.Id);
    int savedId = 0;
    const TInvoiceFormOutcome outcome = FExecute ? FExecute(definition.get(), drafts.get(), info, savedId) : TInvoiceFormOutcome::ifoNone;
    // A saved outcome with no id is not a success; the outputs then stay at 0 and empty.
    const bool success = (outcome == TInvoiceFormOutcome::ifoSaved || outcome == TInvoiceFormOutcome::ifoIssued) && savedId != 0;
    if (success) {
        AInvoiceId = savedId;
        TInvoice saved;
        // An invoice saved as a draft still returns its id, but its number stays empty.
        if (FRepository->FindById(savedId, saved) && saved.State != TInvoiceState::isDraft)
            AInvoiceNumber = saved.Number;
        if (FOnInvoiceSaved)
            FOnInvoiceSaved();
    }
    return success;
}
