#pragma once
// Late-payment interest from the central bank's reference rate: the rate history, statutory and commercial
// annual rates, the reader of the bank's rate file, interest on an amount (also with part payments),
// rounding to grosze and the recovery compensation in euro. Pure computation; nothing is raised.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>

enum class TInterestKind : quint8 { ikCommercial, ikStatutory };

struct TReferenceRate {
    TDateTime EffectiveFrom = 0;
    Currency Rate;
};
// Ascending by day, one row a day.
using TReferenceRates = QList<TReferenceRate>;

struct TInterestPayment {
    TDateTime PaymentDate = 0;
    Currency Amount;
};

struct TInterestPayments : QList<TInterestPayment> {
    using QList<TInterestPayment>::QList;
    void Add(const TInterestPayment& APayment) { append(APayment); }
    Currency PaidUpTo(TDateTime ADay) const;
    TDateTime LastPaymentUpTo(TDateTime ADay) const;
    TInterestPayments Sorted() const;
};

struct TInterestPeriod {
    Currency Amount;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int Days = 0;
    Currency Rate;
    Currency Interest;
};

struct TInterestCalculation {
    TInterestKind Kind = TInterestKind::ikStatutory;
    Currency Amount;
    TDateTime DueDate = 0;
    TDateTime ToDate = 0;
    int Days = 0;
    QList<TInterestPeriod> Periods;
    Currency Interest;
    QString Error;
};

TDateTime EarliestInterestDate();
TReferenceRates BuiltInReferenceRates();
bool TryGetReferenceRate(const TReferenceRates& ARates, TDateTime ADay, Currency& ARate);
bool TryGetInterestRate(TInterestKind AKind, const TReferenceRates& ARates, TDateTime ADay, Currency& ARate);
// Regular expressions over the text: no XML parser, so no entity or DTD is ever loaded.
// The bank's rate files as read: at most this many characters (the files are a few kilobytes).
inline constexpr qsizetype NbpRatesMaxChars = 8 * 1024 * 1024;
// The reference rates of the bank's rate file, in one pass over the text; EStreamError past the cap,
// ENetCancelled when the work running on this thread is asked to stop.
TReferenceRates ParseNbpRatesXml(const QString& AText);
TReferenceRates MergeReferenceRates(const TReferenceRates& AFirst, const TReferenceRates& ASecond);

// A due date on a Saturday, a Sunday or a public holiday passes to the next working day (art. 115 KC).
TDateTime InterestDueDate(TDateTime ADueDate);
// Interest runs from the day after the moved due date; AChargedUntil, the last day an earlier note charged,
// starts it later and is taken as it is.
TInterestCalculation CalculateInterest(const TReferenceRates& ARates, TInterestKind AKind, Currency AAmount, TDateTime ADueDate,
                                       TDateTime AToDate, TDateTime AChargedUntil = 0);
TInterestCalculation CalculateInterestWithPayments(const TReferenceRates& ARates, TInterestKind AKind, Currency AAmount,
                                                   TDateTime ADueDate, TDateTime AToDate, const TInterestPayments& APayments,
                                                   TDateTime AChargedUntil = 0);
// To the grosz, halves away from zero; decided on the value's shortest decimal form, so 2.675 gives 2.68.
Currency RoundToCents(double AValue);

QString InterestKindName(TInterestKind AKind);
QString InterestLegalBasis(TInterestKind AKind);

int CompensationAmountEur(Currency AAmount);
TDateTime CompensationRateMonthStart(TDateTime ADueDate);
