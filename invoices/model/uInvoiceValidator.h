#pragma once
// Checks of an invoice before it is issued or registered: every problem found, in a fixed order,
// as errors that block and warnings that are only shown. The invoice must already be calculated.

#include "invoices/model/uInvoice.h"

enum class TInvoiceIssueSeverity { iisError, iisWarning };

struct TInvoiceIssue {
    TInvoiceIssueSeverity Severity = TInvoiceIssueSeverity::iisError;
    QString Field;
    QString Message;
};
using TInvoiceIssues = QList<TInvoiceIssue>;

class EInvoiceValidation : public EInvoiceError {
public:
    // The message is the caption, CR LF, then the messages of the errors joined by CR LF.
    EInvoiceValidation(const TInvoiceIssues& AIssues, const QString& ACaption);
    const TInvoiceIssues& Issues() const noexcept { return FIssues; }

private:
    TInvoiceIssues FIssues;
};

TInvoiceIssues ValidateInvoice(const TInvoice& AInvoice, bool ARequireNumber);
bool InvoiceHasErrors(const TInvoiceIssues& AIssues);
QString InvoiceIssuesText(const TInvoiceIssues& AIssues, bool AErrorsOnly);
bool IsValidIpksef(const QString& AText);
bool IsValidPaymentLink(const QString& AText);
