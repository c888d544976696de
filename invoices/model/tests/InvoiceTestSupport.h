/*
 * Turns C string literals into amounts, texts and invoice lines for test tables; Utf8 is the one
 * for Polish letters.
 */
#pragma once
// Small builders shared by the invoice model tests.

#include "invoices/model/uInvoice.h"
#include "platform/testing/MessageOf.h"

inline Currency Amount(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

inline QString Utf8(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Fields not set here, VAT among them, keep their defaults.
inline TInvoiceLine NetLine(const char* ANet, const char* ARate, int ALineNo = 0)
{
    TInvoiceLine line;
    line.LineNo = ALineNo;
    line.Name = QStringLiteral("Usługa");
    line.NetValue = Amount(ANet);
    line.VatRate = QString::fromLatin1(ARate);
    return line;
}

