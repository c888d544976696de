#pragma once
// The print model of a sales invoice or pro forma: every text of the printout, formatted, captioned and
// joined, so that the printout only places them on the page.

#include "invoices/model/uInvoice.h"

#include <QList>
#include <QString>

struct TInvoicePrintPair {
    QString Caption;
    QString Value;
};

struct TInvoicePrintLine {
    QString No; // ordinal number, or "przed" for a line before the correction
    QString Name;
    QString Quantity;
    QString UnitName;
    QString Price;
    QString Value;
    QString Rate;
    bool Before = false; // printed in italics
};

struct TInvoicePrintSummary {
    QString Rate;
    QString Net;
    QString Vat;
    QString Gross;
    QString VatPln;
};

// Multi-line fields are joined with CR LF; an empty text prints nothing.
struct TInvoicePrintData {
    QString Title;
    QString Number;
    QString Notice;
    QList<TInvoicePrintPair> Dates;
    QString Seller;
    QString Buyer;
    QString OtherParties;
    QString PriceCaption;
    QString ValueCaption;
    QList<TInvoicePrintLine> Lines;
    QList<TInvoicePrintSummary> Summary;
    bool ShowVatPln = false;
    QString CurrencyCode;
    QString TotalNet, TotalVat, TotalGross, AmountDue;
    QString Payment;
    QString Annotations;
    QString Correction;
    QString Footer;
    QString KsefNumber;
    QString QrUrl;
    QString QrLabel;
    QString CertificateQrUrl;
    QString CertificateQrLabel;
    QString KsefNote;

    // The whole model as plain text, one item per line.
    QString Text() const;
};

class TInvoicePrintBuilder {
public:
    // Reads nothing and shows nothing: the invoice must be loaded whole. A verification link that cannot
    // be made becomes a note; anything else propagates.
    static TInvoicePrintData Build(const TInvoice& AInvoice);
    static TInvoicePrintData BuildProforma(const TInvoice& AProforma);
};
