#pragma once
// The progressive income-tax scale of the payroll, built from the statutory indicators "PIT_SKALA_…" (or
// from two arrays), with the tax on an amount laid on top of the year's base and the part of an amount
// above the first threshold. Pure values; no state.

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

ARDENO_DECLARE_EXCEPTION(ETaxScaleError, Exception);

struct TTaxScaleBracket {
    Currency LowerLimit;
    Currency UpperLimit; // 0: no upper limit
    Currency Rate;       // percent: 12 % is 12.0000
};

// An indicator's value for the code, when there is one.
using TTaxScaleLookup = std::function<bool(const QString& ACode, Currency& AValue)>;

// At most four brackets without gaps, rising upper limits, only the last one open; empty: no scale known.
struct TTaxScale {
    QList<TTaxScaleBracket> Brackets;

    int Count() const { return static_cast<int>(Brackets.size()); }
    bool IsEmpty() const { return Brackets.isEmpty(); }
    // The upper limit of the first bracket; 0 for an empty or one-bracket scale.
    Currency FirstThreshold() const;
    // The tax on AAmount laid on top of ABefore (a negative before counts as 0), to four decimals, not
    // rounded to grosze: summed exactly over the brackets and rounded once, ties to even.
    Currency TaxOn(Currency ABefore, Currency AAmount) const;
    Currency AmountAboveFirstThreshold(Currency ABefore, Currency AAmount) const;
};

struct TTaxScaleHelper {
    // A missing value shortens the scale where it is missing; without rate 1 (or a lookup) it is empty.
    static TTaxScale FromIndicators(const TTaxScaleLookup& ALookup);
    // One to four rates and one threshold fewer, ascending; other counts raise ETaxScaleError.
    static TTaxScale Make(const QList<Currency>& ARates, const QList<Currency>& AThresholds);
};

// "PIT_SKALA_STAWKA_1" … "_4"; ETaxScaleError outside 1..4.
QString TaxScaleRateCode(int AN);
// "PIT_SKALA_PROG", "PIT_SKALA_PROG_2", "PIT_SKALA_PROG_3"; ETaxScaleError outside 1..3.
QString TaxScaleThresholdCode(int AN);
// Rate 1, threshold 1, rate 2, threshold 2, rate 3, threshold 3, rate 4.
QStringList TaxScaleCodes();
// Rate 1, threshold 1, rate 2: without them there is no scale.
QStringList TaxScaleRequiredCodes();
