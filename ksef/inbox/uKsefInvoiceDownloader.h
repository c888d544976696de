#pragma once
// Lists invoice metadata from KSeF over any date range and downloads invoice files with their digest
// checked: the range is cut into windows KSeF accepts, pages are walked, a truncated answer narrows the
// range, repeats are dropped, and the listing's high-water mark is worked out. Holds no KSeF state: a
// valid access token is asked for before every request.

#include "ksef/uKsefApi.h"

#include <functional>

class TKsefInvoiceDownloader {
public:
    using TAccessToken = std::function<QString()>;
    using TClock = std::function<TDateTime()>; // current UTC time

    TKsefInvoiceDownloader(TKsefApiClient* AApi, TAccessToken AAccessToken);

    TClock Clock;
    int MaxWindowDays = 90;
    int Queries() const { return FQueries; }

    // Every invoice of the subject whose date of the type lies in AFrom..ATo (UTC; ATo 0: now), each KSeF
    // number once, in the order first met.
    TKsefInvoiceMetadataList QueryAll(TKsefInvoiceSubject ASubject, TKsefInvoiceDateType ADateType, TDateTime AFrom, TDateTime ATo,
                                      TDateTime& AHwmDate);
    static QString HashOf(const QByteArray& AData);
    QByteArray Download(const TKsefInvoiceMetadata& AMetadata);

private:
    TDateTime UtcNow() const;

    TKsefApiClient* FApi;
    TAccessToken FAccessToken;
    int FQueries = 0;
};
