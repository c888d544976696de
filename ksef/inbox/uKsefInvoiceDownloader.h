#pragma once
// Lists invoice metadata from KSeF over any date range and downloads invoice files with their digest
// checked: the range is cut into windows KSeF accepts, pages are walked, a truncated answer narrows the
// range, repeats are dropped, and the listing's high-water mark is worked out. Holds no KSeF state: a
// valid access token is asked for before every request.

#include "ksef/uKsefApi.h"

#include <functional>

// A listing that KSeF refused for its rate limit after some pages had been read: what those pages brought
// and the UTC moment up to which the listing is complete (0 when none), so that the next run goes on from
// there instead of starting again from the same mark.
class EKsefListLimit : public EKsefRateLimit {
public:
    EKsefListLimit(const EKsefRateLimit& ACause, TKsefInvoiceMetadataList AInvoices, TDateTime AHwm)
        : EKsefRateLimit(ACause), FInvoices(std::move(AInvoices)), FHwm(AHwm) {}
    const TKsefInvoiceMetadataList& Invoices() const { return FInvoices; }
    TDateTime Hwm() const { return FHwm; }

private:
    TKsefInvoiceMetadataList FInvoices;
    TDateTime FHwm;
};

class TKsefInvoiceDownloader {
public:
    using TAccessToken = std::function<QString()>;
    using TClock = std::function<TDateTime()>; // current UTC time

    TKsefInvoiceDownloader(TKsefApiClient* AApi, TAccessToken AAccessToken);

    TClock Clock;
    int MaxWindowDays = 90;
    int Queries() const { return FQueries; }

    // Every invoice of the subject whose date of the type lies in AFrom..ATo (UTC; ATo 0: now), each KSeF
    // number once, in the order first met. A rate limit after the first page raises EKsefListLimit with
    // what was gathered; the pages come sorted ascending by the date type, so the date of the last invoice
    // of the last page read is where the listing is complete.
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
