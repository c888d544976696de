/*
 * Tests how the de minimis discount rate of a day is found from base rates that are built in,
 * parsed from published text or downloaded over HTTP. The pure cases hand row lists to the parser,
 * the merge and the lookup. The download cases start a loopback server, point a registry value at
 * it and let the request, decoding, parsing and merging run as one path. The downloaded table and
 * the registry value outlive a single test, so whoever sets them has to clear them again.
 */
#include "platform/testing/FileFuzz.h"
#include "assets/register/uDeMinimisRates.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace {

TDateTime DmrDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// AExtra is put between two header lines, so it must be empty or made of lines that each end in
// CRLF. The length is counted in bytes from ABody, which keeps it right for bodies that are not
// ASCII.
QByteArray DmrReply(const QByteArray& AStatus, const QByteArray& ABody, const QByteArray& AExtra = {})
{
    return "HTTP/1.1 " + AStatus + "\r\nContent-Length: " + QByteArray::number(ABody.size()) + "\r\n" + AExtra
           + "Connection: close\r\n\r\n" + ABody;
}

// Every case starts with no downloaded rates and leaves neither rates nor a server address behind.
// Without the cleanup a later test would see the last case's rows in CurrentDeMinimisRates or ask
// a port where nobody listens any more.
class DeMinimisDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { SetDownloadedDeMinimisRates({}); }
    void TearDown() override
    {
        SetDownloadedDeMinimisRates({});
        TUserRegistry::DeleteValue(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"));
    }
    static void PointAt(const TLoopbackHttpServer& AServer)
    {
        // The port is known only once the server exists, so this has to be called again for each
        // new server.
        TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"),
                                   QStringLiteral("http://127.0.0.1:%1").arg(AServer.Port()));
    }
};

} // namespace

TEST(DeMinimisRatesTest, RateOfADayFromTheBuiltInTable)
{
    const TDeMinimisBaseRates table = BuiltInDeMinimisRates();
    // An ASSERT, because front() and back() below must not run on an empty list.
    ASSERT_EQ(table.size(), 28);
    // A DateTo of 0 marks a period without an end; the newest row stands first.
    EXPECT_EQ(table.front().DateTo, 0);
    EXPECT_EQ(table.back().DateFrom, DmrDay(2018, 1, 1));
    // The lookup adds one percentage point to the base rate. The cases cover both sides of the
    // change on 1 September 2025, a far day held by the open row, the day before the oldest row,
    // and days of zero or less; where no row fits, the rate is 0.
    const struct {
        TDateTime Day;
        double Rate;
    } cases[] = {
        {DmrDay(2025, 3, 15), 6.73},   {DmrDay(2026, 1, 1), 5.3},    {DmrDay(2031, 7, 4), 5.3},  {DmrDay(2025, 8, 31), 6.73},
        {DmrDay(2025, 9, 1), 5.78},    {DmrDay(2021, 6, 30), 1.15},  {DmrDay(2017, 12, 31), 0},  {0, 0},
        {-5, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(table, c.Day), c.Rate) << c.Day;
    // Holds only while nothing is downloaded, which is why the merge test below clears its rows at
    // the end.
    EXPECT_EQ(CurrentDeMinimisRates(), table);
}

TEST(DeMinimisRatesTest, TheLaterFirstDayWinsWhereRowsOverlap)
{
    // Two rows start on 1 March. On 10 March the one listed first wins, 3 + 1 = 4, and the time of
    // day does not matter. On 1 April that row has ended, so the open one gives 9 + 1 = 10. In
    // February only the first row applies, 2 + 1 = 3.
    const TDeMinimisBaseRates rows = {TDeMinimisBaseRate::Make(DmrDay(2025, 1, 1), 0, 2),
                                      TDeMinimisBaseRate::Make(DmrDay(2025, 3, 1), DmrDay(2025, 3, 31), 3),
                                      TDeMinimisBaseRate::Make(DmrDay(2025, 3, 1), 0, 9)};
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(rows, DmrDay(2025, 3, 10) + 0.75), 4);
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(rows, DmrDay(2025, 4, 1)), 10);
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(rows, DmrDay(2025, 2, 1)), 3);
}

TEST(DeMinimisRatesTest, PublishedLinesAreReadOrSkipped)
{
    // Accepted: a comma or a point in the rate, a percent sign, spaces, one-digit days and months,
    // an extra field and either line ending. Skipped one by one, without ending the reading: the
    // heading, a period without a dash, a rate above 50, days that are not in the calendar and a
    // line with a single field. Exactly 50 still passes.
    const QString text = QStringLiteral("Okres obowiązywania;Stopa bazowa\r\n"
                                        "01.01.2026 - ;4,30\r\n"
                                        "01.01.2024 - 31.12.2024;5.68%\n"
                                        " 1.9.2025-31.12.2025 ; 4.78 % ;uwagi\n"
                                        "01.01.2023 31.10.2023;7,62\n"
                                        "01.01.2022 - ;50,5\n"
                                        "31.02.2025 - ;1\n"
                                        "01.02.2025 - 30.02.2025;1\n"
                                        "01.05.2022 - 31.05.2022;50\n"
                                        "tylko jedno pole\n");
    const TDeMinimisBaseRates rows = ParseDeMinimisRates(text);
    const TDeMinimisBaseRates expected = {
        TDeMinimisBaseRate::Make(DmrDay(2026, 1, 1), 0, 4.30),
        TDeMinimisBaseRate::Make(DmrDay(2024, 1, 1), DmrDay(2024, 12, 31), 5.68),
        TDeMinimisBaseRate::Make(DmrDay(2025, 9, 1), DmrDay(2025, 12, 31), 4.78),
        TDeMinimisBaseRate::Make(DmrDay(2022, 5, 1), DmrDay(2022, 5, 31), 50),
    };
    EXPECT_EQ(rows, expected);
}

TEST(DeMinimisRatesTest, DownloadedRowsReplaceTheBuiltInRowsFromTheirFirstDay)
{
    const TDeMinimisBaseRates downloaded = {TDeMinimisBaseRate::Make(DmrDay(2025, 1, 1), 0, 4.0),
                                            TDeMinimisBaseRate::Make(DmrDay(2024, 1, 1), DmrDay(2024, 6, 30), 5.0)};
    // The cut is the earliest first day among the downloaded rows, here 1 January 2024, not the
    // first row's. The 24 built-in rows that start before it are kept after the two downloaded
    // ones, and the other 4 are dropped.
    const TDeMinimisBaseRates merged = MergeDeMinimisRates(downloaded, BuiltInDeMinimisRates());
    ASSERT_EQ(merged.size(), 2 + 24);
    EXPECT_EQ(merged[0], downloaded[0]);
    EXPECT_EQ(merged[2].DateFrom, DmrDay(2023, 11, 1));
    // The gap the download leaves in the second half of 2024 is not filled from the built-in table.
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(merged, DmrDay(2024, 9, 1)), 0);
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(merged, DmrDay(2023, 12, 1)), 7.35);
    EXPECT_EQ(MergeDeMinimisRates({}, BuiltInDeMinimisRates()), BuiltInDeMinimisRates());

    // The current table has to equal the explicit merge, so both go by the same rule.
    SetDownloadedDeMinimisRates(downloaded);
    EXPECT_EQ(CurrentDeMinimisRates(), merged);
    SetDownloadedDeMinimisRates({});
}

TEST_F(DeMinimisDownloadTest, AWindows1250FileIsReadAndBecomesTheDownloadedTable)
{
    // "Okres obowiązywania;Stopa bazowa" in Windows-1250: ą is 0xB9.
    const QByteArray body = "Okres obowi\xB9zywania;Stopa bazowa (%)\r\n01.01.2026 - ;4,30\r\n01.01.2025 - 31.12.2025;5,00\r\n";
    TLoopbackHttpServer server(DmrReply("200 OK", body, "Content-Type: text/csv\r\n"));
    PointAt(server);
    TDeMinimisBaseRates rates;
    QString error;
    ASSERT_TRUE(UpdateDeMinimisRates(rates, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].RequestLine, "GET /storage/dmp/stopy/stopa-bazowa-dyskontowa-csv.csv HTTP/1.1");
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "QEV Software");
    EXPECT_EQ(DownloadedDeMinimisRates().size(), 2);
    // The download reaches back to 1 January 2025, and 25 built-in rows start before that day.
    EXPECT_EQ(rates.size(), 2 + 25);
    // The downloaded base of 5.00 plus one point; the built-in table would give 6.73 for this day.
    EXPECT_DOUBLE_EQ(DeMinimisDiscountRateAt(rates, DmrDay(2025, 3, 15)), 6);
}

TEST_F(DeMinimisDownloadTest, AFailedDownloadLeavesTheTableAsItWas)
{
    // A table differing from the built-in one, so that a failure which cleared or replaced it
    // would show.
    const TDeMinimisBaseRates before = {TDeMinimisBaseRate::Make(DmrDay(2025, 1, 1), 0, 4.0)};
    SetDownloadedDeMinimisRates(before);
    // 2 << 20 is 2 097 152 bytes. Despite its status of 200, a body of this size ends as a failed
    // download and not as an unknown layout.
    const QByteArray twoMegabytes(2 << 20, 'x');
    const struct {
        QByteArray Reply;
        QString Error; // empty: only that it failed
    } cases[] = {
        {DmrReply("500 Internal Server Error", "blad"), QStringLiteral("Serwer UOKiK zwrócił błąd 500 (Internal Server Error).")},
        {DmrReply("200 OK", "<html><body>Strona w przebudowie</body></html>"),
         QStringLiteral("Plik stóp UOKiK ma nieznany układ - stopa z tabeli programu.")},
        {DmrReply("302 Found", "", "Location: https://example.com/stopy.csv\r\n"), QStringLiteral("Serwer UOKiK zwrócił błąd 302 (Found).")},
        {DmrReply("200 OK", twoMegabytes), {}},
    };
    for (const auto& c : cases) {
        TLoopbackHttpServer server(c.Reply);
        PointAt(server);
        // Filled beforehand to show that a failure empties the caller's list instead of leaving
        // old rows in it.
        TDeMinimisBaseRates rates = BuiltInDeMinimisRates();
        QString error;
        EXPECT_FALSE(UpdateDeMinimisRates(rates, error));
        EXPECT_TRUE(rates.isEmpty());
        if (!c.Error.isEmpty())
            EXPECT_EQ(error, c.Error);
        else
            EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można pobrać stóp bazowych z UOKiK - sprawdź połączenie z internetem. ")))
                << error.toStdString();
        EXPECT_EQ(DownloadedDeMinimisRates(), before);
    }
}

TEST_F(DeMinimisDownloadTest, PlainHttpGoesOnlyToTheLoopback)
{
    // The refusal names the full address, host and path joined, so the user can see which setting
    // is wrong. The loopback cases above use plain HTTP too and are let through.
    TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QStringLiteral("http://uokik.example.com"));
    TDeMinimisBaseRates rates;
    QString error;
    EXPECT_FALSE(FetchDeMinimisRates(rates, error));
    EXPECT_EQ(error, u"Nieprawidłowy adres serwera UOKiK: http://uokik.example.com/storage/dmp/stopy/stopa-bazowa-dyskontowa-csv.csv.");
    // With the value gone the host falls back to the default, which uses HTTPS.
    TUserRegistry::DeleteValue(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"));
    EXPECT_EQ(DeMinimisRatesHost(), u"https://uokik.gov.pl");
}

// The authority's file is outside input: mutations of a real one are read or skipped, never a crash.
TEST(DeMinimisRatesTest, FuzzSeed19Mutations2000OfThePublishedFile)
{
    const QString text = QStringLiteral("Okres obowiązywania;Stopa bazowa\n01.01.2026 - ;4,43%\n01.10.2025 - 31.12.2025;4,78%\n"
                                        "01.01.2025 - 30.09.2025;5,68%\n");
    ASSERT_EQ(ParseDeMinimisRates(text).size(), 3);
    // Counts the mutations that still gave rows. If it stayed at 0, the run would have tried only
    // the rejecting paths of the parser.
    int withRows = 0;
    RunFileFuzz("stopy de minimis", text.toUtf8(), 19, 2000,
                [&](const QByteArray& AData) { withRows += ParseDeMinimisRates(QString::fromUtf8(AData)).isEmpty() ? 0 : 1; });
    EXPECT_GT(withRows, 0);
}
