// The NBP client against a loopback fake of the NBP web API serving recorded replies.

#include "platform/testing/FileFuzz.h"
#include "NbpFake.h"
#include "db/testing/TestDatabase.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "refdata/rates/uExchangeRateRepository.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Writes the day as the client's addresses do, so expected ranges can be compared as plain text.
QString Day(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

} // namespace

TEST(NbpClientTest, GoodReplyGivesOneTableStoredOnce)
{
    // The handler gets the "from/to" part of the address. Any other range is answered with 404,
    // which gives an empty list and fails the size check below.
    TNbpFake fake([](const QByteArray& ARange) {
        return ARange == "2022-02-25/2022-02-25" ? NbpHttpReply(200, NbpSample(QStringLiteral("tables-A-2022-02-25-excerpt.json")))
                                                 : NbpHttpReply(404);
    });
    const TNbpTables tables = fake.Client()->GetTables(EncodeDate(2022, 2, 25), EncodeDate(2022, 2, 25));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].TableNo, QStringLiteral("039/A/NBP/2022"));
    EXPECT_EQ(tables[0].EffectiveDate, EncodeDate(2022, 2, 25));
    ASSERT_EQ(tables[0].Rates.size(), 1u);
    EXPECT_EQ(tables[0].Rates[0].CurrencyCode, QStringLiteral("THB"));
    EXPECT_EQ(tables[0].Rates[0].Rate, 0.1283);
    ASSERT_EQ(fake.Requests().size(), 1);
    const TLoopbackRequest request = fake.Requests().front();
    // The range ends with a slash before the query, and a single day is sent as a range with equal
    // ends.
    EXPECT_EQ(request.RequestLine, QByteArray("GET /api/exchangerates/tables/A/2022-02-25/2022-02-25/?format=json HTTP/1.1"));
    EXPECT_EQ(request.Header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(request.Header("User-Agent"), QByteArray("QEV Software"));

    TTestDatabase db;
    TExchangeRateRepository repository(&db.Connection());
    repository.CreateSchema();
    // SaveNbpTables counts only the rates it adds, so saving the same table again gives 0.
    EXPECT_EQ(repository.SaveNbpTables(tables), 1);
    EXPECT_EQ(repository.SaveNbpTables(tables), 0);
    EXPECT_EQ(repository.RateCount(), 1);
}

TEST(NbpClientTest, RepliesOfAnotherShapeAreRefused)
{
    // The table C sample carries no average rate, so it fails at its first currency. The other
    // three are replies about a single currency, which are not a list of tables and are refused
    // before any rate is read.
    const struct {
        const char* Sample;
        const char* Message;
    } cases[] = {
        {"tables-C-2022-02-25-excerpt.json",
         "Nieprawidłowa odpowiedź serwera NBP: brak kursu średniego EUR w tabeli 039/C/NBP/2022."},
        {"rates-A-EUR-2022-02-25.json", "Nieprawidłowa odpowiedź serwera NBP: oczekiwano listy tabel kursów."},
        {"rates-A-EUR-2024-06-20.json", "Nieprawidłowa odpowiedź serwera NBP: oczekiwano listy tabel kursów."},
        {"rates-B-EUR-2004-04-28.json", "Nieprawidłowa odpowiedź serwera NBP: oczekiwano listy tabel kursów."},
    };
    for (const auto& c : cases) {
        const QByteArray body = NbpSample(QString::fromLatin1(c.Sample));
        // Stops at a sample that could not be read, which would otherwise look like a wrong
        // message from the client.
        ASSERT_FALSE(body.isEmpty()) << c.Sample;
        TNbpFake fake([&](const QByteArray&) { return NbpHttpReply(200, body); });
        auto client = fake.Client();
        EXPECT_EQ(MessageOf<ENbpError>([&] { client->GetTables(EncodeDate(2022, 2, 25), EncodeDate(2022, 2, 25)); }),
                  QString::fromUtf8(c.Message))
            << c.Sample;
    }
    // The month and day need two digits. ParseTables is static, so the text is checked without a
    // server.
    EXPECT_EQ(MessageOf<ENbpError>([] { TNbpClient::ParseTables(QStringLiteral("[{\"no\":\"1\",\"effectiveDate\":\"2022-2-5\",\"rates\":[]}]")); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera NBP: nieprawidłowa data tabeli \"2022-2-5\"."));
    // Downloaded rates pass the same record rules as manual ones: PLN is refused even at 1, and
    // the table number is put before the rule's own message.
    EXPECT_EQ(MessageOf<ENbpError>([] {
                  TNbpClient::ParseTables(QStringLiteral("[{\"no\":\"T\",\"effectiveDate\":\"2022-02-25\",\"rates\":[{\"code\":\"PLN\",\"mid\":1}]}]"));
              }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera NBP: tabela T: Kurs złotego (PLN) wynosi zawsze 1 - nie trzeba go wpisywać."));
}

TEST(NbpClientTest, MissingTablesRepeatsAndServerErrors)
{
    TNbpFake missing([](const QByteArray&) { return NbpHttpReply(404); });
    EXPECT_TRUE(missing.Client()->GetTables(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)).empty());
    // A year is asked for in parts of at most 90 days: 365 = 4 × 90 + 5 gives five requests. A 404
    // for one part does not stop the next.
    EXPECT_EQ(missing.Requests().size(), 5);

    // The same table twice and one outside the range asked for: each day once, in order.
    const QByteArray twice =
        "[{\"no\":\"2\",\"effectiveDate\":\"2022-02-25\",\"rates\":[{\"code\":\"EUR\",\"mid\":4.6}]},"
        "{\"no\":\"1\",\"effectiveDate\":\"2022-02-24\",\"rates\":[{\"code\":\"EUR\",\"mid\":4.5}]},"
        "{\"no\":\"2\",\"effectiveDate\":\"2022-02-25\",\"rates\":[{\"code\":\"EUR\",\"mid\":4.6}]},"
        "{\"no\":\"9\",\"effectiveDate\":\"2022-03-25\",\"rates\":[{\"code\":\"EUR\",\"mid\":4.7}]}]";
    TNbpFake repeated([&](const QByteArray&) { return NbpHttpReply(200, twice); });
    const TNbpTables tables = repeated.Client()->GetTables(EncodeDate(2022, 2, 24), EncodeDate(2022, 2, 25));
    // Four tables came in: the second copy of 25 February and the table of 25 March are dropped.
    // The rest are sorted by day, although the reply had table 2 first.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].TableNo, QStringLiteral("1"));
    EXPECT_EQ(tables[1].TableNo, QStringLiteral("2"));

    TNbpFake failing([](const QByteArray&) { return NbpHttpReply(500); });
    auto client = failing.Client();
    // Unlike 404, status 500 is an error, and the message gives the full address that was asked
    // for.
    EXPECT_EQ(MessageOf<ENbpError>([&] { client->GetTables(EncodeDate(2022, 2, 25), EncodeDate(2022, 2, 25)); }),
              QStringLiteral("Serwer NBP zwrócił błąd 500 (Internal Server Error) dla zapytania %1/2022-02-25/2022-02-25/?format=json.")
                  .arg(failing.BaseUrl()));
}

TEST(NbpClientTest, UnreachableServerGivesTheConnectionMessage)
{
    // The fake lives only long enough to be given a free port. After the block nothing listens
    // there, so the connection is refused.
    quint16 port = 0;
    {
        TNbpFake closed([](const QByteArray&) { return NbpHttpReply(404); });
        port = QUrl(closed.BaseUrl()).port();
    }
    TNbpClient client(QStringLiteral("http://127.0.0.1:%1/api/exchangerates/tables/A/").arg(port));
    const QString message = MessageOf<ENbpError>([&] { client.GetTables(EncodeDate(2022, 2, 25), EncodeDate(2022, 2, 25)); });
    // Only the beginning is compared, because the details after it come from the network layer and
    // can differ.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można pobrać kursów walut z serwera NBP (api.nbp.pl). Sprawdź połączenie z internetem. Szczegóły: ")))
        << message.toStdString();
    // A detail that mentions SSL adds the hint about antivirus programs and firewalls; the spaces
    // around the detail are trimmed.
    EXPECT_EQ(TNbpClient::ConnectionErrorMessage(QStringLiteral(" SSL certificate problem ")),
              QStringLiteral("Nie można pobrać kursów walut z serwera NBP (api.nbp.pl). Sprawdź połączenie z internetem. "
                             "Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może przechwytywać "
                             "połączenia HTTPS. Szczegóły: SSL certificate problem"));
}

TEST(NbpClientTest, ATricklingServerEndsAtTheDeadlineOfBothTimeOuts)
{
    // Two bytes a second is never silence, so only the deadline (1 s to connect + 2 s to answer) ends it.
    TLoopbackTrickleServer trickle(4000, 500);
    // The time-outs are in milliseconds: 1000 + 2000 gives the 3 s named in the message.
    TNbpClient client(QStringLiteral("http://127.0.0.1:%1/api/exchangerates/tables/A/").arg(trickle.Port()), 1000, 2000);
    const QString message = MessageOf<ENbpError>([&] { client.GetTables(EncodeDate(2022, 2, 25), EncodeDate(2022, 2, 25)); });
    EXPECT_EQ(message, QStringLiteral("Nie można pobrać kursów walut z serwera NBP (api.nbp.pl). Sprawdź połączenie z internetem. "
                                      "Szczegóły: Serwer 127.0.0.1 nie przesłał odpowiedzi w wyznaczonym czasie (3 s) - spróbuj "
                                      "ponownie później."))
        << message.toStdString();
    // A request that ran out of time is not sent again.
    EXPECT_EQ(trickle.Requests(), 1);
}

TEST(NbpClientTest, RangesAndAddresses)
{
    std::vector<QString> got;
    // Both ends belong to a part, so 90 days from 1 January end on 31 March and the next part
    // starts on 1 April, with no gap or overlap. The last part holds the remaining five days.
    for (const TNbpRange& r : TNbpClient::SplitRange(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)))
        got.push_back(Day(r.DateFrom) + QLatin1Char('/') + Day(r.DateTo));
    EXPECT_EQ(got, (std::vector<QString>{QStringLiteral("2025-01-01/2025-03-31"), QStringLiteral("2025-04-01/2025-06-29"),
                                         QStringLiteral("2025-06-30/2025-09-27"), QStringLiteral("2025-09-28/2025-12-26"),
                                         QStringLiteral("2025-12-27/2025-12-31")}));
    // A start before 2 January 2002 is moved up to that day, which leaves nine days and one part.
    const auto early = TNbpClient::SplitRange(EncodeDate(2001, 1, 1), EncodeDate(2002, 1, 10));
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].DateFrom, EncodeDate(2002, 1, 2));
    // A reversed range gives no parts. So does one that ends before 2 January 2002, since its
    // start is moved past its end.
    EXPECT_TRUE(TNbpClient::SplitRange(EncodeDate(2025, 2, 1), EncodeDate(2025, 1, 1)).empty());
    EXPECT_TRUE(TNbpClient::SplitRange(EncodeDate(2000, 2, 1), EncodeDate(2001, 1, 1)).empty());

    // A blank address falls back to the default. Others are trimmed and given a final slash,
    // because the range is appended directly to them.
    EXPECT_EQ(TNbpClient(QStringLiteral("   ")).BaseUrl(), TNbpClient::DefaultBaseUrl);
    EXPECT_EQ(TNbpClient(QStringLiteral(" http://x/a ")).BaseUrl(), QStringLiteral("http://x/a/"));
    EXPECT_TRUE(TNbpClient::DefaultBaseUrl.startsWith(QStringLiteral("https://")));
}

// The bank's answer is outside input: mutations of a real table are read or refused, never a crash.
TEST(NbpClientTest, FuzzSeed23Mutations2000OfATableAnswer)
{
    const QString json = QStringLiteral(
        "[{\"table\":\"A\",\"no\":\"038/A/NBP/2022\",\"effectiveDate\":\"2022-02-24\",\"rates\":"
        "[{\"currency\":\"euro\",\"code\":\"EUR\",\"mid\":4.6531},{\"currency\":\"dolar amerykański\",\"code\":\"USD\",\"mid\":4.1424}]}]");
    // The unchanged text must parse first; otherwise refusals in the run below would say nothing
    // about the mutations.
    ASSERT_EQ(TNbpClient::ParseTables(json).size(), 1);
    // The seed is fixed, so a failing mutation comes up again on the next run.
    const TFuzzTally tally = RunFileFuzz("tabele NBP", json.toUtf8(), 23, 2000, [](const QByteArray& AData) {
        const auto tables = TNbpClient::ParseTables(QString::fromUtf8(AData));
        (void)tables;
    });
    // Both counts must be above zero: with no refusals the mutations never reached anything that
    // matters, and with no reads they only broke the text before its contents were looked at.
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.Read, 0);
}
