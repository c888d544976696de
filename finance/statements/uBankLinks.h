#pragma once
// The bank module's links to the revenue-and-expense ledger (KPiR: a bank fee or another expense written as
// a cost) and to the owners' ZUS contribution payments. The host supplies them; the settlement engine lists
// their records as known records, adds one for an operation and removes it again when a settlement is undone.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TBankLedgerCost {
    qint32 Id = 0;
    TDateTime Date = 0;
    QString DocumentNo;
    QString DocumentText;
    QString ContractorName;
    QString ContractorAddress;
    QString Description;
    Currency Amount; // positive
    QString Notes;
};
using TBankLedgerCosts = std::vector<TBankLedgerCost>;

struct TBankZusPayment {
    qint32 Id = 0;
    qint32 OwnerId = 0;
    int Year = 0;
    int Month = 0;
    TDateTime PaymentDate = 0;
    Currency Amount; // positive
    QString Notes;
};
using TBankZusPayments = std::vector<TBankZusPayment>;

class IBankLedgerLink {
public:
    virtual ~IBankLedgerLink() = default;
    // True when the ledger takes a cost in that year; AKeepsCosts is false for a lump-sum revenue register,
    // AError the reason of a refusal.
    virtual bool CheckYear(qint32 ACompanyId, int AYear, bool& AKeepsCosts, QString& AError) = 0;
    // Adds the entry and returns its new Id in the record.
    virtual void AddCost(qint32 ACompanyId, TBankLedgerCost& ACost, const QString& AUser) = 0;
    virtual bool CostExists(qint32 AId) = 0;
    virtual void DeleteCost(qint32 AId) = 0;
    virtual TBankLedgerCosts Costs(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo) = 0;
};
using IBankLedgerLinkPtr = std::shared_ptr<IBankLedgerLink>;

class IBankZusLink {
public:
    virtual ~IBankZusLink() = default;
    virtual std::vector<qint32> OwnerIds(qint32 ACompanyId) = 0;
    virtual QStringList OwnerNames(qint32 ACompanyId) = 0;
    virtual TBankZusPayments Payments(qint32 AOwnerId, TDateTime AFrom, TDateTime ATo) = 0;
    // Adds the payment and returns its new Id in the record.
    virtual void AddPayment(TBankZusPayment& APayment, const QString& AUser) = 0;
    // AUndo: true when the user undoes a settlement, false when a failed settlement takes it back.
    virtual void DeletePayment(qint32 AId, bool AUndo) = 0;
};
using IBankZusLinkPtr = std::shared_ptr<IBankZusLink>;
