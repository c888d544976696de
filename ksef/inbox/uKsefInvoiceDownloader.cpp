/*
 * Walks a date range window by window and page by page through the KSeF client, and compares each
 * downloaded file with the digest in its metadata when there is one. QueryAll keeps three things
 * in step: the result with its set of seen numbers, the moment up to which the listing is
 * complete, and the mark handed back to the caller. Download takes one metadata row and needs its
 * number and digest.
 */
#include "ksef/inbox/uKsefInvoiceDownloader.h"

#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/rtl/Format.h"

#include <QSet>
#include <cmath>

namespace {

TDateTime KidDateOf(const TKsefInvoiceMetadata& AInvoice, TKsefInvoiceDateType AType)
{
    // The issue date also serves a value outside the enum, since both reach the final return.
    switch (AType) {
    case TKsefInvoiceDateType::kidInvoicing:
        return AInvoice.InvoicingDate;
    case TKsefInvoiceDateType::kidPermanentStorage:
        return AInvoice.PermanentStorageDate;
    case TKsefInvoiceDateType::kidIssue:
        break;
    }
    return AInvoice.IssueDate;
}

// KSeF numbers compare trimmed and without regard to case.
QString KidNumberKey(const QString& AKsefNumber)
{
    return AKsefNumber.trimmed().toUpper();
}

} // namespace

TKsefInvoiceDownloader::TKsefInvoiceDownloader(TKsefApiClient* AApi, TAccessToken AAccessToken)
    : FApi(AApi), FAccessToken(std::move(AAccessToken))
{
    if (!AApi)
        throw EArgumentNilException(QStringLiteral("Pobieranie faktur z KSeF wymaga klienta API."));
    if (!FAccessToken)
        throw EArgumentNilException(QStringLiteral("Pobieranie faktur z KSeF wymaga tokena dostępu."));
}

TDateTime TKsefInvoiceDownloader::UtcNow() const
{
    return Clock ? Clock() : KsefUtcNow();
}

QString TKsefInvoiceDownloader::HashOf(const QByteArray& AData)
{
    return KsefBase64Encode(KsefSha256(AData));
}

TKsefInvoiceMetadataList TKsefInvoiceDownloader::QueryAll(TKsefInvoiceSubject ASubject, TKsefInvoiceDateType ADateType, TDateTime AFrom,
                                                          TDateTime ATo, TDateTime& AHwmDate)
{
    TKsefInvoiceMetadataList result;
    QSet<QString> seen; // the numbers in the result, so a long listing is not searched again per invoice
    if (ATo == 0)
        ATo = UtcNow();
    // This value stays when KSeF reports no mark for the last window, or when AFrom is not before
    // ATo and no request is made.
    AHwmDate = ATo;
    const int days = std::max(MaxWindowDays, 1);
    TDateTime windowStart = AFrom;
    TDateTime complete = AFrom; // the listing is complete up to here
    while (ATo > windowStart) {
        // With the default 90 days, a range of 200 days gives windows of 90, 90 and 20 days.
        // Neighbours share their boundary moment, and the set of seen numbers drops an invoice
        // listed in both.
        const TDateTime windowEnd = std::min(ATo, windowStart + days);
        TKsefInvoiceQuery query = TKsefInvoiceQuery::Create(ASubject, ADateType, windowStart, windowEnd);
        query.PageOffset = 0;
        query.PageSize = 0;
        const bool lastWindow = windowEnd == ATo;
        for (;;) {
            ++FQueries;
            TKsefInvoiceMetadataPage page;
            try {
                page = FApi->QueryInvoiceMetadata(FAccessToken(), query);
            } catch (const EKsefRateLimit& e) {
                // With nothing gathered and no progress past AFrom there is nothing to hand over,
                // so the plain rate limit goes up unchanged.
                if (result.isEmpty() && complete <= AFrom)
                    throw;
                throw EKsefListLimit(e, result, complete > AFrom ? std::min(complete, ATo) : 0);
            }
            if (!page.Invoices.isEmpty())
                complete = std::max(complete, KidDateOf(page.Invoices.last(), ADateType));
            for (const TKsefInvoiceMetadata& invoice : page.Invoices) {
                const QString key = KidNumberKey(invoice.KsefNumber);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                result.append(invoice);
            }
            // Only the window that ends at ATo may set the mark, and a later page overwrites an
            // earlier one.
            if (lastWindow && page.PermanentStorageHwmDate != 0)
                AHwmDate = std::min(ATo, page.PermanentStorageHwmDate);
            if (!page.HasMore)
                break;
            if (!page.IsTruncated || page.Invoices.isEmpty()) {
                ++query.PageOffset;
                continue;
            }
            const TDateTime last = KidDateOf(page.Invoices.last(), ADateType);
            // Restarting from the same date would bring the same truncated answer again and loop
            // without end.
            if (last <= query.DateFrom)
                throw EKsefError(QStringLiteral("KSeF zwrócił obcięty wynik bez postępu zakresu dat - zawęź zakres pobierania."), 0, 0,
                                 QString());
            // The new range starts at the last invoice's own date, so others with that date are
            // not lost; those already read are dropped as seen.
            query.DateFrom = last;
            query.PageOffset = 0;
        }
        windowStart = windowEnd;
        complete = std::max(complete, windowEnd);
    }
    return result;
}

QByteArray TKsefInvoiceDownloader::Download(const TKsefInvoiceMetadata& AMetadata)
{
    const QByteArray data = FApi->DownloadInvoice(FAccessToken(), AMetadata.KsefNumber);
    if (AMetadata.InvoiceHash.isEmpty())
        return data;
    if (HashOf(data) != AMetadata.InvoiceHash)
        throw EKsefError(Format(QStringLiteral("Plik faktury %s pobrany z KSeF ma inny skrót niż w KSeF - pobierz go ponownie."),
                                AMetadata.KsefNumber),
                         0, 0, QString());
    return data;
}
