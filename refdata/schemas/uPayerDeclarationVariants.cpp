/*
 * Turns a payer's document code, in any letter case, into the text of its form variant, as PIT-11
 * into PIT-11 (29).
 */
#include "refdata/schemas/uPayerDeclarationVariants.h"

QStringList PayerDeclarationVariants(const QString& ADocumentCode)
{
    static const QList<QPair<QString, QString>> variants = {{QStringLiteral("PIT-11"), QStringLiteral("PIT-11 (29)")},
                                                            {QStringLiteral("PIT-4R"), QStringLiteral("PIT-4R (13)")},
                                                            {QStringLiteral("PIT-8AR"), QStringLiteral("PIT-8AR (14)")}};
    // The first match ends the search, so a second pair with the same code would not be returned.
    for (const auto& [code, variant] : variants)
        if (code.compare(ADocumentCode, Qt::CaseInsensitive) == 0)
            return {variant};
    return {};
}

QString LatestDeclarationVariant(const QString& ADocumentCode, int /*AYear*/)
{
    const QStringList variants = PayerDeclarationVariants(ADocumentCode);
    return variants.isEmpty() ? QString() : variants.last();
}
