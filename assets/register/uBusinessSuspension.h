#pragma once
// A period in which a company suspended its business: no fixed asset is depreciated from the month after the
// suspension up to and including the month of resumption.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EBusinessSuspensionError, Exception);

inline constexpr int BusinessSuspensionMaxNotesLength = 500;

struct TBusinessSuspension {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDateTime SuspendedFrom = 0;
    TDateTime ResumedOn = 0; // 0 while the suspension lasts
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;

    bool IsOpen() const { return ResumedOn == 0; }
    // "od 01.05.2025 do 10.05.2025", "od 15.03.2025 (trwa)"
    QString Text() const;
    bool SuspendsDepreciation(TDateTime AMonth) const;
    // Both ends included; an open period runs to 31.12.2099.
    bool Overlaps(const TBusinessSuspension& AOther) const;
    // The first error message, or the empty text.
    QString Validate() const;
};
using TBusinessSuspensions = QList<TBusinessSuspension>;

bool IsSuspended(const TBusinessSuspensions& APeriods, TDateTime AMonth);
// The first period overlapping AItem other than the stored row of AItem itself.
bool FindOverlappingSuspension(const TBusinessSuspensions& APeriods, const TBusinessSuspension& AItem,
                               TBusinessSuspension& AFound);
