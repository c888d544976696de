/*
 * Decides in which months a suspension of business stops depreciation, and whether a period is
 * valid and clear of the others. Month tests compare the first days of months and overlap tests
 * compare whole days, so the time of day plays no part. The list functions apply the per-period
 * methods and stop at the first hit.
 */
#include "assets/register/uBusinessSuspension.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

namespace {

TDateTime BsMonth(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime BsEnd(const TBusinessSuspension& APeriod)
{
    return APeriod.IsOpen() ? EncodeDate(2099, 12, 31) : DateOf(APeriod.ResumedOn);
}

} // namespace

QString TBusinessSuspension::Text() const
{
    QString r = QStringLiteral("od ") + DateToText(SuspendedFrom);
    return IsOpen() ? r + QStringLiteral(" (trwa)") : r + QStringLiteral(" do ") + DateToText(ResumedOn);
}

bool TBusinessSuspension::SuspendsDepreciation(TDateTime AMonth) const
{
    if (SuspendedFrom == 0)
        return false;
    const TDateTime month = BsMonth(AMonth);
    // The month of suspension is left out and the month of resumption included: 15.03.2025 to
    // 10.05.2025 covers April and May, while 01.05.2025 to 10.05.2025 covers no month.
    return month > BsMonth(SuspendedFrom) && (IsOpen() || month <= BsMonth(ResumedOn));
}

bool TBusinessSuspension::Overlaps(const TBusinessSuspension& AOther) const
{
    // Two closed ranges meet when each starts no later than the other ends, so sharing a single
    // day is already an overlap.
    return DateOf(SuspendedFrom) <= BsEnd(AOther) && DateOf(AOther.SuspendedFrom) <= BsEnd(*this);
}

QString TBusinessSuspension::Validate() const
{
    if (SuspendedFrom == 0)
        return QStringLiteral("Podaj dzień zawieszenia działalności.");
    int y, m, d;
    DecodeDate(SuspendedFrom, y, m, d);
    if (y < 2000)
        return QStringLiteral("Dzień zawieszenia działalności jest niepoprawny.");
    if (ResumedOn != 0 && DateOf(ResumedOn) <= DateOf(SuspendedFrom))
        return QStringLiteral("Dzień wznowienia musi być późniejszy niż dzień zawieszenia.");
    if (Notes.trimmed().size() > BusinessSuspensionMaxNotesLength)
        return Format(QStringLiteral("Uwagi mogą mieć najwyżej %d znaków."), BusinessSuspensionMaxNotesLength);
    return QString();
}

bool IsSuspended(const TBusinessSuspensions& APeriods, TDateTime AMonth)
{
    for (const TBusinessSuspension& p : APeriods)
        if (p.SuspendsDepreciation(AMonth))
            return true;
    return false;
}

bool FindOverlappingSuspension(const TBusinessSuspensions& APeriods, const TBusinessSuspension& AItem,
                               TBusinessSuspension& AFound)
{
    for (const TBusinessSuspension& p : APeriods) {
        // A new item has Id 0 and is compared with every period.
        if (AItem.Id != 0 && p.Id == AItem.Id)
            continue;
        if (p.Overlaps(AItem)) {
            AFound = p;
            return true;
        }
    }
    AFound = TBusinessSuspension();
    return false;
}
