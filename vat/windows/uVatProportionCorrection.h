#pragma once
// The annual correction of deductions made with the preliminary proportion (art. 91 ust. 1-3): one item per
// purchase and deduction percent, recorded as one internal document in K_45 of the next January.

#include "platform/rtl/Currency.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>
#include <QString>

struct TVatProportionCorrectionItem {
    qint32 PurchaseId = 0;
    QString Number;
    QString SupplierName;
    qint32 VatYear = 0;
    qint32 VatMonth = 0;
    Currency Vat;
    qint32 AppliedPercent = 0;
    // Positive when the final proportion is above the applied percent.
    Currency Amount;
};

using TVatProportionCorrection = QList<TVatProportionCorrectionItem>;

TVatProportionCorrection BuildVatProportionCorrection(const QList<TPurchaseInvoice>& APurchases, int AYear, int AFinalPercent);
Currency VatProportionCorrectionTotal(const TVatProportionCorrection& AItems);
QString VatProportionCorrectionNumber(int AYear);
