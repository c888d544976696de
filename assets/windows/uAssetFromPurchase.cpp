/*
 * Turns a line of a purchase invoice into an asset card and finds the correction that documents a
 * return. The card is built from a recalculated copy, so the caller's invoice stays as it was. The
 * line gives the name and kind, while dates, links and amounts come from the invoice as a whole.
 * The two functions share no state.
 */
#include "assets/windows/uAssetFromPurchase.h"

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"

TFixedAsset AssetFromPurchaseLine(const TPurchaseInvoice& AInvoice, int AIndex, TDateTime ADay)
{
    // The line values follow the invoice's current lines and rates, whatever was stored with them.
    TPurchaseInvoice invoice = AInvoice;
    invoice.Recalculate();
    // The index is tested before the line is read, so a wrong index ends in the exception and not
    // in an access outside the list.
    if (AIndex < 0 || AIndex >= invoice.Lines.size() || !IsAssetLineUse(invoice.Lines.at(AIndex).Use))
        throw EPurchaseError(QString::fromUtf8("Kartę tworzy się z pozycji faktury o przeznaczeniu „środek trwały” albo „wartość niematerialna i prawna”."));
    const TPurchaseLine& line = invoice.Lines.at(AIndex);

    TFixedAsset asset = NewFixedAsset(invoice.CompanyId, line.Use == TPurchaseLineUse::pluIntangible ? fakIntangible : fakTangible, ADay);
    asset.Name = line.Name.trimmed().left(FixedAssetMaxNameLength);

    asset.AcquisitionDate = DateOf(invoice.PurchaseOrIssueDate());
    // Keeps acquisition <= use <= entry. The use date is settled first because the entry date is
    // compared with it: with both at 10.03 and a purchase on 15.03, both move to 15.03.
    if (asset.AcquisitionDate > asset.UseDate)
        asset.UseDate = asset.AcquisitionDate;
    if (asset.UseDate > asset.EntryDate)
        asset.EntryDate = asset.UseDate;

    QString document = QStringLiteral("Faktura ") + invoice.Number.trimmed();
    if (invoice.KsefMarker == TJpkKsefMarker::jkmKsefNumber && !invoice.KsefNumber.trimmed().isEmpty())
        document += QStringLiteral(", KSeF ") + invoice.KsefNumber.trimmed();
    asset.Document = document.left(FixedAssetMaxDocumentLength);

    asset.Source = asPurchase;
    asset.PurchaseInvoiceId = invoice.Id;
    asset.VehicleId = invoice.VehicleId;
    asset.ProjectId = invoice.LineProjectId(AIndex);
    asset.InitialValue = invoice.AssetInitialValue(AIndex);
    // The input VAT of the line and the part of it the purchase deducted, for the corrections of later years.
    asset.InputVat = line.VatPln;
    asset.VatDeductionPercent = Currency::FromInt(invoice.LineVatDeductionPercent(AIndex));
    asset.VatProportion = invoice.LineVatProportion(AIndex);

    const Currency net = invoice.LineNetPln(AIndex);
    QString notes = Format(QStringLiteral("Z faktury zakupu %s od %s, pozycja %d: netto %s zł"), invoice.Number.trimmed(),
                           invoice.SupplierName.trimmed(), line.Position, FormatAmount(net));
    // The initial value can exceed the net: with 1000 net and 1115 initial, the note adds the
    // remaining 115.
    if (asset.InitialValue != net)
        notes += Format(QStringLiteral(" + koszty nabycia i VAT nieodliczony %s zł"), FormatAmount(asset.InitialValue - net));
    notes += u'.';
    asset.Notes = notes.left(FixedAssetMaxTextLength);
    return asset;
}

bool CorrectionReturnDocument(const QList<TPurchaseInvoice>& AInvoices, QString& ADocument, TDateTime& ADate)
{
    // Cleared before the search, so a false result leaves an empty document and a zero date.
    ADocument.clear();
    ADate = 0;
    for (const TPurchaseInvoice& invoice : AInvoices) {
        if (!IsCorrectionKind(invoice.Kind) || invoice.Number.trimmed().isEmpty())
            continue;
        ADocument = invoice.Number.trimmed();
        ADate = DateOf(invoice.ReceiptDate != 0 ? invoice.ReceiptDate : invoice.IssueDate);
        return true;
    }
    return false;
}
