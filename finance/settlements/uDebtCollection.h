#pragma once
// Payment demands and interest notes: a debtor's overdue invoices turned into one letter with its interest,
// the recovery compensation in euro converted at the central bank's rate, the totals, the summary line and
// the printout. Pure computation over the values handed in.

#include "finance/settlements/uLatePaymentInterest.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

ARDENO_DECLARE_EXCEPTION(EDebtLetterError, Exception);

enum class TDebtLetterKind : quint8 { dlkPaymentDemand, dlkInterestNote };

struct TDebtLetterOptions {
    TDebtLetterKind Kind = TDebtLetterKind::dlkPaymentDemand;
    QString Number;
    QString Place;
    TDateTime DocumentDate = 0;
    TDateTime InterestDate = 0;
    int PaymentDays = 0;
    TInterestKind InterestKind = TInterestKind::ikCommercial;
    bool WithCompensation = false;
    TDateTime PaidFrom = 0;

    TDateTime PaymentDeadline() const;
    // The first failure, or empty.
    QString Validate() const;
};

struct TDebtParty {
    QString Name;
    QString TaxId;
    QString AddressLine1;
    QString AddressLine2;
    int ContractorId = 0;
};

struct TDebtInvoice {
    int DocumentId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    Currency Gross;
    Currency Outstanding;
    QString CurrencyCode;
    bool HasPayments = false;
    TInterestPayments Payments;
    TDateTime NotedUntil = 0;
    bool CompensationCharged = false;

    Currency OutstandingOn(TDateTime ADay) const;
};

struct TDebtLetterItem {
    int DocumentId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    Currency Gross;
    Currency Outstanding;
    TDateTime PaidDate = 0;
    TInterestCalculation Interest;
    int CompensationEur = 0;
    double EurRate = 0;
    TDateTime EurRateDate = 0;
    Currency Compensation;
};

struct TDebtLetter {
    TDebtLetterOptions Options;
    TDebtParty Creditor;
    QString CreditorAccount;
    TDebtParty Debtor;
    QString CurrencyCode;
    QList<TDebtLetterItem> Items;
    QStringList Warnings;

    Currency TotalOutstanding() const;
    Currency TotalInterest() const;
    Currency TotalCompensation() const;
    // Interest and compensation; a payment demand adds the principal.
    Currency TotalDue() const;
    QString Title() const;
    QString Summary() const;
};

// The central bank's average euro rate of the last table before ADay, and that table's day. May be empty.
using TDebtEurRateFunc = std::function<bool(TDateTime ADay, double& ARate, TDateTime& ARateDate, QString& AError)>;

QString DebtLetterKindText(TDebtLetterKind AKind);
TDebtLetterOptions DefaultDebtLetterOptions(TDebtLetterKind AKind, TDateTime ADay);
// Raises EDebtLetterError.
TDebtLetter BuildDebtLetter(const TDebtLetterOptions& AOptions, const TDebtParty& ACreditor, const QString& ACreditorAccount,
                            const TDebtParty& ADebtor, const QList<TDebtInvoice>& AInvoices, const TReferenceRates& ARates,
                            const TDebtEurRateFunc& AEurRate);
TPrintDocument DebtLetterToPrintDocument(const TDebtLetter& ALetter);
// Four decimals with a decimal comma: 4,3012.
QString EurRateText(double ARate);

// The text a window shows for a refusal: the program's own message, else the library's.
inline QString DebtErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}
