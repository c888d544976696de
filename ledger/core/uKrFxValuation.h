#pragma once
// The balance-sheet FX valuation: the source of NBP average rates it asks.

#include "platform/rtl/DateTime.h"

#include <QString>

class IKrRateSource {
public:
    virtual ~IKrRateSource() = default;
    // The NBP average rate that applies to ADate, the date of its table and the table's number; false when
    // there is none.
    virtual bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) = 0;
};
