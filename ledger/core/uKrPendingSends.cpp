#include "ledger/core/uKrPendingSends.h"

QString KrJpkFileCaption(const TKrJpkFile& AFile)
{
    const QString structure = AFile.Structure.isEmpty() ? QStringLiteral("JPK_KR_PD") : AFile.Structure;
    return structure + QStringLiteral(" - ")
        + (AFile.Purpose == kjpCorrection ? QStringLiteral("korekta") : QString::fromUtf8("złożenie"));
}

TKrRefreshOpenFunc& KrCit8RefreshOpenSlot()
{
    static TKrRefreshOpenFunc slot;
    return slot;
}

TKrRefreshOpenFunc& KrJpkRefreshOpenSlot()
{
    static TKrRefreshOpenFunc slot;
    return slot;
}

TKrRefreshOpenFunc& KrJpkStRefreshOpenSlot()
{
    static TKrRefreshOpenFunc slot;
    return slot;
}

int KrRefreshOpen(const TKrRefreshOpenFunc& ASlot, qint32 ACompanyId) { return ASlot ? ASlot(ACompanyId) : 0; }
