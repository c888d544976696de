#pragma once
// Small helpers the parts of the invoice window share.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"

// The whole day in the field; 0 for an empty field.
inline TDateTime InvoiceFormDateOf(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

inline void InvoiceFormSetDate(TDateEdit* AEdit, TDateTime AValue)
{
    AEdit->SetDate(AValue < 1 ? QDate() : ToQDate(DateOf(AValue)));
}

// Money on screen: "#,##0.00" with a decimal comma and a space between thousands.
inline QString InvoiceFormMoney(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AValue);
}

inline QString InvoiceFormRate(double AValue)
{
    return FormatFloat(QStringLiteral("0.0000"), AValue);
}

// Line breaks become single spaces, so a message fits the one status line.
inline QString InvoiceFormOneLine(QString AText)
{
    AText.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return AText;
}

// An amount in a foreign currency times the rate, rounded once to the grosz (halves away from zero).
Currency InvoiceFormPln(Currency AAmount, double ARate);
