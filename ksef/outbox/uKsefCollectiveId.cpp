/*
 * Normalises, checks and picks out collective payment identifiers, touching neither the database
 * nor the network. The finders and getters lean on one check, IsValidCollectiveId, which demands
 * the right form and a matching checksum, so a mistyped identifier counts as no identifier at all.
 */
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
    // Of the 35 characters, the first 32 are covered by the checksum, position 32 is the last
    // hyphen and positions 33-34 hold the checksum itself.
    return id.size() == 35 && pattern.match(id).hasMatch() && CollectiveIdChecksum(id.left(32)) == id.mid(33, 2);
}

QString CollectiveIdNip(const QString& AIdentifier)
{
    return IsValidCollectiveId(AIdentifier) ? NormalizeCollectiveId(AIdentifier).left(10) : QString();
}

QStringList FindCollectiveIds(const QString& AText)
{
    // The look-around at both ends keeps a match from being cut out of a longer run of digits or
    // hexadecimal characters.
    static const QRegularExpression pattern(QStringLiteral(
        "(?<!\\d)\\d(?:\\s*\\d){9}\\s*-\\s*I\\s*Z(?:\\s*\\d){4}\\s*(?:0\\s*[1-9]|1\\s*[0-2])\\s*-(?:\\s*[0-9A-F]){12}\\s*-"
        "(?:\\s*[0-9A-F]){2}(?![0-9A-F])"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList r;
    for (auto it = pattern.globalMatch(AText.toUpper()); it.hasNext();) {
        QString id = it.next().captured(0);
        id.remove(blanks);
        // The pattern proves only the form; the checksum drops chance matches.
        if (IsValidCollectiveId(id) && !r.contains(id))
            r.append(id);
    }
    return r;
}
