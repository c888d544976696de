#pragma once
// The increases owed after a buyer pays an invoice whose VAT was already decreased as a bad debt: one per
// month of payments, each restoring its part of the decrease, together exactly the decrease once paid up.

#include "finance/settlements/uLatePaymentInterest.h"
#include "vat/model/uVatRegister.h"

#include <QList>

struct TBadDebtRecovery {
    int DecreaseEntryId = 0;
    int InvoiceId = 0;
    QString Number;
    QString BuyerName;
    TDateTime DueDate = 0;
    int CorrectionYear = 0;
    int CorrectionMonth = 0;
    Currency UnpaidAtCorrection;
    int PaymentYear = 0;
    int PaymentMonth = 0;
    TDateTime PaymentDate = 0;
    Currency Paid;
    double Fraction = 0;
    TJpkAmounts Amounts; // K_15 to K_20 only
    bool Recorded = false;
};
using TBadDebtRecoveries = QList<TBadDebtRecovery>;

TBadDebtRecoveries BadDebtRecoveries(const TVatRegisterEntry& ADecrease, int AInvoiceId, Currency AAmountDue, const TInterestPayments& APayments);
Currency RecoveryBaseTotal(const TBadDebtRecovery& ARecovery);
Currency RecoveryVatTotal(const TBadDebtRecovery& ARecovery);
void AddBadDebtRecovery(TBadDebtRecoveries& AList, const TBadDebtRecovery& AItem);
