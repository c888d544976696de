#pragma once
// Approved purchase invoices written through the purchase store, for the stock tests that read them back
// through the stock's purchase source.

#include "stock/uProductModel.h"

#include "purchases/storage/uPurchaseRepository.h"

// A line in pieces, its VAT at 23 %.
inline TPurchaseLine StockTestPurchaseLine(int APosition, const char* AName, const char* ACode, double AQuantity, double AUnitPrice,
                                           const char* ANet, TPurchaseLineUse AUse = TPurchaseLineUse::pluGoods)
{
    const Currency net = Currency::FromString(QString::fromUtf8(ANet));
    TPurchaseLine l = MakePurchaseLine(QString::fromUtf8(AName), QStringLiteral("23"), net,
                                       RoundTo2Decimals(MultiplyRounded(net, Currency::FromString(QStringLiteral("0.23")), 4)), AUse);
    l.Position = APosition;
    l.ProductCode = QString::fromUtf8(ACode);
    l.UnitName = QStringLiteral("szt.");
    l.Quantity = AQuantity;
    l.UnitNetPrice = AUnitPrice;
    return l;
}

// Saved approved, from the supplier "Hurtownia Gamma sp. z o.o." of that NIP, dated and received on ADay.
inline TPurchaseInvoice SavedStockTestPurchase(TDbConnection& AConnection, int ACompany, const char* ANumber, const char* ATaxId, TDateTime ADay,
                                               const QList<TPurchaseLine>& ALines)
{
    TPurchaseInvoice p = NewPurchaseInvoice(ACompany, ADay);
    p.State = TPurchaseState::pstApproved;
    p.Number = QString::fromUtf8(ANumber);
    p.SupplierName = QStringLiteral("Hurtownia Gamma sp. z o.o.");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = QString::fromUtf8(ATaxId);
    p.IssueDate = ADay;
    p.PurchaseDate = ADay;
    p.ReceiptDate = ADay;
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    p.Lines = ALines;
    Currency net;
    Currency vat;
    for (const TPurchaseLine& l : ALines) {
        net += l.Net;
        vat += l.Vat;
    }
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), net, vat, false)};
    TPurchaseRepository(&AConnection, ACompany).Save(p, QStringLiteral("jan"));
    return p;
}
