#pragma once
// The form variants of the payer's annual declarations that the program writes: one per document code.

#include <QString>
#include <QStringList>

// "PIT-11", "PIT-4R", "PIT-8AR" without regard to case; empty for any other code.
QStringList PayerDeclarationVariants(const QString& ADocumentCode);
// The newest variant of the code ("PIT-11 (29)"); empty when the code has none. The year changes nothing
// while each code has one variant.
QString LatestDeclarationVariant(const QString& ADocumentCode, int AYear = 0);
