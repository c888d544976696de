#pragma once
// The KSeF collective payment identifier: an identifier KSeF issues for a set of invoices paid with one
// transfer. Its form and check, the record of an invoice put into one, and the provider through which the
// bank statements learn which invoices an identifier covers (the KSeF service below implements it).

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EKsefCollectiveIdError, Exception);

struct TKsefCollectiveInvoice {
    QString KsefNumber;   // trimmed, upper case
    Currency Amount;
    QString CurrencyCode; // trimmed, upper case
    QString Description;  // trimmed, at most 512 characters
    static TKsefCollectiveInvoice Make(const QString& AKsefNumber, Currency AAmount, const QString& ACurrencyCode,
                                       const QString& ADescription);
};
using TKsefCollectiveInvoices = QList<TKsefCollectiveInvoice>;

class IKsefCollectiveIdProvider {
public:
    virtual ~IKsefCollectiveIdProvider() = default;
    // A valid identifier covering the invoices; failures raise EKsefCollectiveIdError.
    virtual QString Generate(const TKsefCollectiveInvoices& AInvoices) = 0;
    // The KSeF numbers an identifier covers; empty when it is unknown.
    virtual QStringList InvoicesOf(const QString& AIdentifier) = 0;
};
using IKsefCollectiveIdProviderPtr = std::shared_ptr<IKsefCollectiveIdProvider>;

QString NormalizeCollectiveId(const QString& AText);
bool IsValidCollectiveId(const QString& AText);
QString CollectiveIdChecksum(const QString& AText);
QString CollectiveIdNip(const QString& AIdentifier);
// Every valid identifier in a free text, in order of appearance and without repeats; white space inside one
// is tolerated (a title wrapped or spaced by the bank).
QStringList FindCollectiveIds(const QString& AText);
