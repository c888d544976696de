#pragma once
// The reference rates of de minimis aid: the Commission's base rate for Poland as the competition
// authority (UOKiK) publishes it, a table shipped with the program, the rows downloaded from the
// authority's file (kept for the process), the rate of a day and the download.

#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>

struct TDeMinimisBaseRate {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open, valid until further notice
    double BaseRate = 0;  // percent, 4.3 for 4,30 %

    static TDeMinimisBaseRate Make(TDateTime AFrom, TDateTime ATo, double ABaseRate);
    // The base rate plus one percentage point, to four places (halves to even).
    double DiscountRate() const;
    bool Covers(TDateTime ADate) const;
    bool operator==(const TDeMinimisBaseRate&) const = default;
};
using TDeMinimisBaseRates = QList<TDeMinimisBaseRate>;

// A source of the table: true with the rows, or false with the error text.
using TDeMinimisRatesProvider = std::function<bool(TDeMinimisBaseRates& ARates, QString& AError)>;

// The published file's path on the authority's server.
inline const QString DeMinimisRatesPath = QStringLiteral("/storage/dmp/stopy/stopa-bazowa-dyskontowa-csv.csv");
// The server: value AdresUOKiK under [Rejestry] of the user's settings, the authority's public server when unset.
QString DeMinimisRatesHost();

// 28 periods, newest first; made anew at each call.
TDeMinimisBaseRates BuiltInDeMinimisRates();
// The rows of the published file (semicolon-separated periods and rates) in file order; lines that do not
// read are skipped.
TDeMinimisBaseRates ParseDeMinimisRates(const QString& AText);
// The downloaded rows, then the built-in rows older than the oldest of them.
TDeMinimisBaseRates MergeDeMinimisRates(const TDeMinimisBaseRates& ADownloaded, const TDeMinimisBaseRates& ABuiltIn);
// What every user of the rates reads: the downloaded rows merged over the built-in table.
TDeMinimisBaseRates CurrentDeMinimisRates();
// The process's downloaded rows. Written on the main thread only.
void SetDownloadedDeMinimisRates(const TDeMinimisBaseRates& ARates);
TDeMinimisBaseRates DownloadedDeMinimisRates();
// The discount rate (percent) of a day: the covering row with the latest first day; 0 when none covers it.
double DeMinimisDiscountRateAt(const TDeMinimisBaseRates& ARates, TDateTime ADate);

// Downloads and reads the published file over HTTPS (plain http only to a loopback fake), 10 s to connect
// and 10 s of silence at most, at most 1 MiB, no redirect followed. Touches no shared state: may run on a
// worker thread, and obeys its stop request.
bool FetchDeMinimisRates(TDeMinimisBaseRates& ARates, QString& AError);
// FetchDeMinimisRates; on success the rows become the downloaded table and ARates gets the current table.
// On failure the downloaded table stays as it was and ARates is empty.
bool UpdateDeMinimisRates(TDeMinimisBaseRates& ARates, QString& AError);
