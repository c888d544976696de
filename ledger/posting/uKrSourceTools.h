#pragma once
// What every module source does alike when it builds ledger source documents: lines with an upper-case
// category, dictionary items with a code, amounts at a rate and split over lines to the grosz, dates,
// keyword matching, the fingerprint; and the sources' default look-up of stored NBP rates.

#include "ledger/core/uKr.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;

// (currency code, day, out rate): True with a positive rate when one is known.
using TKrRateLookup = std::function<bool(const QString&, TDateTime, double&)>;

struct TKrSourceTools {
    // Category trimmed and upper-cased, description trimmed and cut to 200 characters.
    static TKrSourceLine NewLine(const QString& ACategory, const QString& ADescription);
    // Without a code the id zero-padded to ADigits digits becomes the code.
    static TKrDictionaryItem DictionaryItem(TKrDictionaryKind AKind, qint32 AId, const QString& ACode, const QString& AName,
                                            int ADigits);
    // One part per weight in whole grosze: the parts add up to AAmount rounded to the grosz, each within a
    // grosz of its exact share, ties to the earlier line. Weights that sum to zero put everything on the
    // first weight of the largest magnitude.
    static QList<Currency> SplitAmount(Currency AAmount, const QList<Currency>& AWeights);
    // The exact product rounded half to even at 0.0001, then to the grosz; a rate of 0 leaves the amount.
    static Currency AmountAtRate(Currency AAmount, double ARate);
    static QString DateText(TDateTime ADate);
    static bool DateInRange(TDateTime ADate, TDateTime AFrom, TDateTime ATo);
    static TDateTime MonthEnd(int AYear, int AMonth);
    // Trimmed, lower case, Polish letters as their Latin base letters, runs of white space as one space.
    static QString NormalizeText(const QString& AText);
    // Case-sensitive: the sources pass a normalised text and lower-case keywords.
    static bool ContainsAny(const QString& AText, const QStringList& AWords);
    // Trimmed and upper-cased; the złoty becomes the empty code.
    static QString CurrencyCode(const QString& ACode);
    // The last step of building a document.
    static void UpdateHash(TKrSourceDocument& ADocument);
    // The stored NBP rate of the last table before the day, never downloading; the connection (not owned)
    // must outlive the function. No connection gives no function.
    static TKrRateLookup NbpRates(TDbConnection* AConnection);
};
