#pragma once
// What the year closing asks of the ledger: the open settlement items of one account at a date. The ledger
// supplies the function when it is linked to the session; the closing only calls it.

#include "ledger/core/uKr.h"

#include <QList>
#include <QString>
#include <functional>

struct TKrOpenItem {
    qint32 SettlementId = 0;
    qint32 AccountId = 0;
    TKrSide Side = ksDebit;
    Currency Amount;         // still open, in złoty
    QString CurrencyCode;
    Currency CurrencyAmount; // still open in the currency
    QString DocumentNumber;
};
using TKrOpenItems = QList<TKrOpenItem>;
using TKrOpenItemArrayHelper = TKrArrayHelper<TKrOpenItem>;
using TKrOpenItemsFunc = std::function<TKrOpenItems(qint32 AAccountId, TDateTime ADate)>;
