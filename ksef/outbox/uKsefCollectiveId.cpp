#include "ksef/outbox/uKsefCollectiveId.h"

#include "ksef/uKsefWinCrypt.h"

#include <QRegularExpression>

TKsefCollectiveInvoice TKsefCollectiveInvoice::Make(const QString& AKsefNumber, Currency AAmount, const QString& ACurrencyCode,
                                                    const QString& ADescription)
{
    TKsefCollectiveInvoice invoice;
    invoice.KsefNumber = AKsefNumber.trimmed().toUpper();
    invoice.Amount = AAmount;
    invoice.CurrencyCode = ACurrencyCode.trimmed().toUpper();
    invoice.Description = ADescription.trimmed().left(512);
    return invoice;
}

QString NormalizeCollectiveId(const QString& AText)
{
    return AText.trimmed().toUpper();
}

QString CollectiveIdChecksum(const QString& AText)
{
    return KsefChecksum(AText);
}

bool IsValidCollectiveId(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{10}-IZ\\d{4}(0[1-9]|1[0-2])-[0-9A-F]{12}-[0-9A-F]{2}$"));
    const QString id = NormalizeCollectiveId(AText);
    return id.size() == 35 && pattern.match(id).hasMatch() && CollectiveIdChecksum(id.left(32)) == id.mid(33, 2);
}

QString CollectiveIdNip(const QString& AIdentifier)
{
    return IsValidCollectiveId(AIdentifier) ? NormalizeCollectiveId(AIdentifier).left(10) : QString();
}
