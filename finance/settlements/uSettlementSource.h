#pragma once
// Open settlement items as another module (the books) delivers them, and the one process-wide slot through
// which that module offers its source. The slot is filled on the main thread at start; an empty slot, a
// factory that answers nothing and a source that does not handle the company all mean: no source.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDbConnection;

struct TSettlementSourcePayment {
    TDateTime PaymentDate = 0;
    Currency Amount;
};
TSettlementSourcePayment SettlementSourcePayment(TDateTime ADay, Currency AAmount);
void AddSourcePayment(QList<TSettlementSourcePayment>& APayments, const TSettlementSourcePayment& APayment);

struct TSettlementSourceItem {
    bool Receivable = false;
    int SettlementId = 0;
    int InvoiceId = 0;
    QString Number;
    QString Counterparty;
    QString TaxId;
    int ContractorId = 0;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    ::Currency Gross;
    ::Currency Paid;
    QString CurrencyCode;
    QString Account;
    QList<TSettlementSourcePayment> Payments;

    ::Currency Outstanding() const { return Gross - Paid; }
    // Trimmed, upper case; "PLN" when empty.
    QString Currency() const;
};
void AddSourceItem(QList<TSettlementSourceItem>& AItems, const TSettlementSourceItem& AItem);

// The currency rule shared with surpluses: trimmed, "PLN" when empty, upper case.
QString SettlementCurrencyOf(const QString& ACode);

class ISettlementSource {
public:
    virtual ~ISettlementSource() = default;
    virtual QString Caption() = 0;
    virtual bool Handles(int ACompanyId, TDateTime AAsOf) = 0;
    virtual QList<TSettlementSourceItem> GetItems(int ACompanyId, TDateTime AAsOf, bool AOpenOnly) = 0;
    // The numbers of documents up to the day whose items are not among GetItems yet (the books' buffer).
    virtual QStringList PendingDocuments(int /*ACompanyId*/, TDateTime /*AAsOf*/) { return {}; }
};
using TSettlementSourceFactory = std::function<std::shared_ptr<ISettlementSource>(TDbConnection* AConnection)>;

void RegisterSettlementSource(TSettlementSourceFactory AFactory);
void UnregisterSettlementSource();
// A fresh source of the registered factory for the connection; nothing when the slot is empty.
std::shared_ptr<ISettlementSource> SettlementSourceFor(TDbConnection* AConnection);
// The source, kept only when it handles the company on the day.
std::shared_ptr<ISettlementSource> ActiveSettlementSource(TDbConnection* AConnection, int ACompanyId, TDateTime AAsOf);
