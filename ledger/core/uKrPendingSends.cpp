/*
 * Answers questions about the state of a stored JPK file and holds one process-wide refresh
 * function per kind of window, which registration assigns through the returned reference and
 * KrRefreshOpen calls later.
 */
#include "ledger/core/uKrPendingSends.h"

bool TKrJpkFile::IsSubmitted() const { return State == kjsSent || State == kjsAccepted; }

bool TKrJpkFile::IsTestSubmission() const
{
    return (State == kjsSent || State == kjsAccepted || State == kjsRejected) && Gateway == kgwTest;
}

QString TKrJpkFile::Caption() const
{
    const QString structure = Structure.isEmpty() ? QStringLiteral("JPK_KR_PD") : Structure;
    return structure + QStringLiteral(" - ")
        + (Purpose == kjpCorrection ? QStringLiteral("korekta") : QString::fromUtf8("złożenie"));
}

TKrRefreshOpenFunc& KrCit8RefreshOpenSlot()
{
    // Built on the first call, so registration running during static initialisation already finds
    // it constructed.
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
