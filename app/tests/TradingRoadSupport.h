#pragma once
// What the trading road's tests share: a sale issued with one goods line, and the company as it stands in the
// head of its JPK_MAG file.

#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "stock/jpk/uStockJpkMag.h"

// Issued today at 23 %, so that the invoice hook makes its WZ.
inline TInvoice TradingRoadIssuedSale(TDbConnection& AConnection, int ACompanyId, const QString& AUser, int ABuyerId, int AProductId,
                                      const QString& AName, double AQuantity, const char* ANet)
{
    TInvoiceRepository invoices(&AConnection, ACompanyId);
    invoices.EnsureDefaultSeries();
    TInvoice invoice = DraftInvoice(ACompanyId, {});
    invoice.ContractorId = ABuyerId;
    invoice.IssueDate = Date();
    invoice.SaleDate = Date();
    TInvoiceLine line;
    line.LineNo = 1;
    line.ProductId = AProductId;
    line.Name = AName;
    line.Quantity = AQuantity;
    line.NetValue = Currency::FromString(QString::fromUtf8(ANet));
    line.VatRate = QStringLiteral("23");
    invoice.Lines.append(line);
    invoices.Save(invoice, AUser);
    invoices.Issue(invoice.Id, AUser);
    return invoice;
}

inline TStockJpkMagSubject TradingRoadJpkSubject(TStockJpkMagSubject ASubject)
{
    ASubject.Nip = QStringLiteral("5260250274");
    ASubject.FullName = QStringLiteral("Hurtownia Alfa Sp. z o.o.");
    ASubject.TaxOfficeCode = QStringLiteral("1471");
    ASubject.CountryCode = QStringLiteral("PL");
    ASubject.Province = QStringLiteral("mazowieckie");
    ASubject.District = QStringLiteral("Warszawa");
    ASubject.Commune = QStringLiteral("Warszawa");
    ASubject.Street = QStringLiteral("Długa");
    ASubject.HouseNumber = QStringLiteral("5");
    ASubject.City = QStringLiteral("Warszawa");
    ASubject.PostCode = QStringLiteral("00-950");
    return ASubject;
}
