#include "ledger/links/uKrLinkSourceSchemes.h"

TKrSchemeInstallCounts TKrSourceSchemes::Install(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, qint32 ACompanyId,
                                                 const QString& AUser)
{
    if (!ABooks || !ASchemes)
        throw EArgumentNilException(
            QString::fromUtf8("Instalacja schematów źródeł wymaga repozytoriów ksiąg i schematów."));
    TKrSchemeInstallCounts counts;
    counts.StandardSchemes = ASchemes->InstallStandardSchemes(ACompanyId, AUser);
    counts.StandardCategoryAccounts = ASchemes->InstallStandardCategoryAccounts(ACompanyId, AUser);
    return counts;
}
