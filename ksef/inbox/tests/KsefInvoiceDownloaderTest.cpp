/*
 * Checks against a loopback fake how the downloader cuts a date range into windows, walks pages
 * and shortened answers, compares a file with its digest, and what it hands over when KSeF's limit
 * stops it. Each test lists generated purchases in the fake, sets how it answers, then compares
 * what QueryAll or Download gives with the data listed. QueryAll also returns a mark through its
 * last argument, the point up to which the list is complete. The fake, the token, the client and
 * the downloader build on each other in that order and are new for each test, so limits set in one
 * do not reach the next.
 */
#include "ksef/inbox/uKsefInvoiceDownloader.h"
#include "ksef/testing/KsefFakeServer.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class KsefInvoiceDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client must reach the loopback fake directly, not through a proxy set on the
        // machine.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
    }
    // A purchase of the context (as buyer) issued, sent and stored on the day given.
    static TKsefFakeListedInvoice Purchase(int AIndex, const QDate& ADay)
    {
        TKsefFakeListedInvoice i;
        // The serial is 12 upper-case hexadecimal digits, so index 500 becomes 0000000001F4. The
        // ending 01 is fixed, not a computed check.
        i.KsefNumber = QStringLiteral("1234563218-%1-%2-01").arg(ADay.toString(QStringLiteral("yyyyMMdd"))).arg(AIndex, 12, 16, QLatin1Char('0')).toUpper();
        i.InvoiceNumber = QStringLiteral("FZ/%1").arg(AIndex);
        i.IssueDate = ADay.toString(Qt::ISODate);
        i.InvoicingDate = ADay.toString(Qt::ISODate) + QStringLiteral("T10:00:00.000Z");
        // All three dates fall on the same day, so a query by any of them finds the invoice there;
        // storage comes five seconds after invoicing.
        i.PermanentStorageDate = ADay.toString(Qt::ISODate) + QStringLiteral("T10:00:05.000Z");
        i.SellerNip = QStringLiteral("1234563218");
        i.BuyerNip = TKsefFakeServer::ContextNip();
        // The index in a trailing XML comment makes the bytes, and so the digest, differ from file
        // to file.
        i.Xml = TKsefFakeServer::SampleInvoice() + "<!-- " + QByteArray::number(AIndex) + " -->";
        return i;
    }
    // The date ranges of the metadata queries made, as "from..to".
    QStringList QueriedRanges() const
    {
        QStringList ranges;
        for (const TLoopbackRequest& r : Fake.Requests())
            if (r.RequestLine.contains("/invoices/query/metadata")) {
                // The range is read from the request body and cut to its date. Further pages of
                // one window would show as repeated ranges.
                const QJsonObject range = QJsonDocument::fromJson(r.Body).object().value(QStringLiteral("dateRange")).toObject();
                ranges.append(range.value(QStringLiteral("from")).toString().left(10) + QStringLiteral("..") +
                              range.value(QStringLiteral("to")).toString().left(10));
            }
        return ranges;
    }

    TKsefFakeServer Fake;
    QString Token = Fake.IssueAccessToken();
    TKsefApiClient Api{Fake.BaseUrl()};
    // The token is asked for through a function, which reads the member at the time of the call.
    TKsefInvoiceDownloader Downloader{&Api, [this] { return Token; }};
};

} // namespace

TEST_F(KsefInvoiceDownloaderTest, LongRangeGoesInWindowsAndOnlyTheLastSetsTheMark)
{
    const QDate start(2026, 1, 1);
    for (int i = 0; i < 200; ++i)
        Fake.AddListedInvoice(Purchase(i, start.addDays(i)));
    // Day 90 is 1 April, where the first window ends and the second begins. With the 200 daily
    // invoices the list must have 201 entries, so neither invoice of that day may be lost or
    // doubled.
    Fake.AddListedInvoice(Purchase(500, start.addDays(90))); // on the border of two windows
    Fake.SetPermanentStorageHwm(QStringLiteral("2026-07-18T12:00:00.000Z"));
    TDateTime hwm = 0;
    const TDateTime from = EncodeDate(2026, 1, 1);
    const TDateTime to = from + 200;
    const TKsefInvoiceMetadataList all = Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue, from, to, hwm);
    // Windows are 90 days long: 200 days make 90, 90 and a last one of 20. Each fits on one page,
    // hence three queries.
    EXPECT_EQ(QueriedRanges(), QStringList({QStringLiteral("2026-01-01..2026-04-01"), QStringLiteral("2026-04-01..2026-06-30"),
                                            QStringLiteral("2026-06-30..2026-07-20")}));
    EXPECT_EQ(all.size(), 201);
    EXPECT_EQ(Downloader.Queries(), 3);
    EXPECT_EQ(TKsefApiClient::FormatDateTime(hwm), QStringLiteral("2026-07-18T12:00:00.000Z"));

    // No mark from KSeF: the end of the range; no range: no request.
    Fake.SetPermanentStorageHwm(QString());
    Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue, from, from + 10, hwm);
    EXPECT_EQ(hwm, from + 10);
    // Counted before the empty range, to show that it sends nothing and yet sets the mark to its
    // end.
    const qsizetype requests = Fake.Requests().size();
    EXPECT_TRUE(Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue, to, to, hwm).isEmpty());
    EXPECT_EQ(hwm, to);
    EXPECT_EQ(Fake.Requests().size(), requests);

    // Windows of less than a day are one day long.
    Downloader.MaxWindowDays = 0;
    // Queries is a running total, so the difference is compared. A window of zero days would never
    // advance; taken as one day, three days need three queries.
    const int before = Downloader.Queries();
    Downloader.QueryAll(TKsefInvoiceSubject::kisSeller, TKsefInvoiceDateType::kidIssue, from, from + 3, hwm);
    EXPECT_EQ(Downloader.Queries() - before, 3);
}

TEST_F(KsefInvoiceDownloaderTest, PagesAndTruncatedAnswersAreWalkedWithoutRepeats)
{
    const QDate start(2026, 2, 1);
    for (int i = 0; i < 600; ++i)
        Fake.AddListedInvoice(Purchase(i, start.addDays(i / 20))); // 20 a day
    // 270 falls inside a day: 13 full days make 260, and 10 of the next 20 follow. Going on from
    // that day reads some invoices again, and they must be dropped.
    Fake.SetMetadataTruncateAfter(270);
    TDateTime hwm = 0;
    const TKsefInvoiceMetadataList all = Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidInvoicing,
                                                             EncodeDate(2026, 2, 1), EncodeDate(2026, 3, 15), hwm);
    ASSERT_EQ(all.size(), 600);
    QSet<QString> numbers;
    for (const TKsefInvoiceMetadata& m : all)
        numbers.insert(m.KsefNumber);
    // As many different numbers as entries, so nothing came twice.
    EXPECT_EQ(numbers.size(), 600);
    EXPECT_EQ(all.first().InvoiceNumber, QStringLiteral("FZ/0"));

    // Every answer cut short on the start's own date cannot move on.
    TKsefInvoiceDownloader stuck(&Api, [this] { return Token; });
    // With 20 invoices on 1 February, an answer cut at 10 ends on the day it started. The next
    // query would be the same, so an error has to end the loop.
    Fake.SetMetadataTruncateAfter(10);
    EXPECT_EQ(MessageOf([&] {
                  stuck.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue, EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 2), hwm);
              }),
              QStringLiteral("KSeF zwrócił obcięty wynik bez postępu zakresu dat - zawęź zakres pobierania."));
}

TEST_F(KsefInvoiceDownloaderTest, DownloadedFileMustMatchItsDigestExactly)
{
    const TKsefFakeListedInvoice good = Purchase(1, QDate(2026, 2, 1));
    TKsefFakeListedInvoice otherCase = Purchase(2, QDate(2026, 2, 1));
    // The digest is Base64, where case counts: in lower case it stands for other bytes, so a
    // comparison that ignored case would wrongly accept the file.
    otherCase.Hash = TKsefInvoiceDownloader::HashOf(otherCase.Xml).toLower();
    Fake.AddListedInvoice(good);
    Fake.AddListedInvoice(otherCase);
    TDateTime hwm = 0;
    const TKsefInvoiceMetadataList all = Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidIssue,
                                                             EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 2), hwm);
    ASSERT_EQ(all.size(), 2);
    // 44 characters are what Base64 makes of 32 bytes.
    EXPECT_EQ(TKsefInvoiceDownloader::HashOf(good.Xml).size(), 44);
    EXPECT_EQ(Downloader.Download(all[0]), good.Xml);
    EXPECT_EQ(MessageOf([&] { Downloader.Download(all[1]); }),
              QStringLiteral("Plik faktury %1 pobrany z KSeF ma inny skrót niż w KSeF - pobierz go ponownie.").arg(otherCase.KsefNumber));
    TKsefInvoiceMetadata withoutDigest = all[1];
    // Without a digest there is nothing to compare, and the file is returned as it came.
    withoutDigest.InvoiceHash.clear();
    EXPECT_EQ(Downloader.Download(withoutDigest), otherCase.Xml);

    EXPECT_EQ(MessageOf([] { TKsefInvoiceDownloader(nullptr, [] { return QString(); }); }),
              QStringLiteral("Pobieranie faktur z KSeF wymaga klienta API."));
    EXPECT_EQ(MessageOf([&] { TKsefInvoiceDownloader(&Api, nullptr); }), QStringLiteral("Pobieranie faktur z KSeF wymaga tokena dostępu."));
}

TEST_F(KsefInvoiceDownloaderTest, RateLimitPartWayKeepsThePagesReadAndWhereTheyEnd)
{
    const QDate start(2026, 1, 1);
    for (int i = 0; i < 200; ++i)
        Fake.AddListedInvoice(Purchase(i, start.addDays(i)));
    const TDateTime from = EncodeDate(2026, 1, 1);
    const TDateTime to = from + 200;
    TDateTime hwm = 0;

    // Refused at once: nothing gathered, the plain rate limit.
    Fake.SetListQueryLimit(0, 30);
    try {
        Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidPermanentStorage, from, to, hwm);
        // Reached only if nothing was thrown; without it the test would pass in silence.
        ADD_FAILURE() << "no refusal";
    } catch (const EKsefListLimit&) {
        ADD_FAILURE() << "nothing was read";
    } catch (const EKsefRateLimit& e) {
        EXPECT_EQ(e.RetryAfter(), 30);
    }

    // The first window read, the second refused: its 90 days are complete.
    Fake.SetListQueryLimit(1, 30);
    try {
        Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidPermanentStorage, from, to, hwm);
        ADD_FAILURE() << "no refusal";
    } catch (const EKsefListLimit& e) {
        // Days 0 to 89 were stored before the window's end at midnight on 1 April; the invoice of
        // day 90 came at 10:00:05 and belongs to the next.
        EXPECT_EQ(e.Invoices().size(), 90);
        EXPECT_EQ(e.Hwm(), from + 90) << "the end of the window read";
        EXPECT_EQ(e.RetryAfter(), 30);
    }

    // One window over the whole range: its first page of 250 read, the second refused; the mark is the
    // last invoice of the page read.
    Downloader.MaxWindowDays = 400;
    Fake.SetListQueryLimit(1, 30);
    // These 260 join the one already on day 150. In date order the first page holds the 150
    // earlier invoices and 100 of that day's 261, so it ends among equal storage times and reading
    // must resume at the mark, not after it.
    for (int i = 200; i < 460; ++i)
        Fake.AddListedInvoice(Purchase(i, start.addDays(150)));
    try {
        Downloader.QueryAll(TKsefInvoiceSubject::kisBuyer, TKsefInvoiceDateType::kidPermanentStorage, from, to, hwm);
        ADD_FAILURE() << "no refusal";
    } catch (const EKsefListLimit& e) {
        // An assertion, because last() below needs a list that is not empty.
        ASSERT_EQ(e.Invoices().size(), 250);
        EXPECT_EQ(e.Hwm(), e.Invoices().last().PermanentStorageDate);
    }
}
