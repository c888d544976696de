#pragma once
// Value types of the VAT register used by the buyer status check: the buyer's VAT status on a day and the
// record of one check.

#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

// Stored as the ordinal itself (0 to 5).
enum class TVatBuyerStatus : std::uint8_t { vbsUnknown, vbsActive, vbsExempt, vbsNotRegistered, vbsNoTaxId, vbsForeign };

enum class TVatBuyerStatusSource : std::uint8_t { vbssWhiteList, vbssManual };

struct TVatBuyerStatusCheck {
    int InvoiceId = 0;
    QString Nip;
    TVatBuyerStatus Status = TVatBuyerStatus::vbsUnknown;
    TDateTime AsOfDate = 0;
    TVatBuyerStatusSource Source = TVatBuyerStatusSource::vbssWhiteList;
    QString RequestId;
    TDateTime CheckedAt = 0;
    QString CheckedBy;
    QString Reason;
};
