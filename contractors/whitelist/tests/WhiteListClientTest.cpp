/*
 * Checks the downloader of the daily archive against a small HTTP server on the loopback address,
 * which gives the tests control of status, headers and body. A download takes a day, a target path
 * and a progress callback; it derives the file name from the day, writes the body to the target
 * and returns true. It returns false when the server answers 404, and throws on the other failures
 * tested here or when the callback sets its cancel flag. The failure tests also look at the disk,
 * because a file at the target has to mean a complete download.
 */
#include "contractors/whitelist/uWhiteListClient.h"
#include "WhiteListTestSupport.h"

#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Success gives a fixed text instead of an empty string, so an error with an empty message cannot
// pass for it. The prefix tells a cancelled run from a failed one, and exceptions of other types
// pass through and fail the test.
QString ClientTestError(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const EWhiteListCancelled& e) {
        return QStringLiteral("[przerwane] ") + e.Message();
    } catch (const EWhiteListError& e) {
        return e.Message();
    }
    return QStringLiteral("(bez błędu)");
}

class WhiteListClientTest : public TTempDirTest {
protected:
    // libcurl reads such variables by itself, so they have to be gone before a download starts.
    // The change lasts for the rest of the process.
    void SetUp() override
    {
        // The loopback server is reached directly, whatever proxy the machine names.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
    // There is no slash at the end, so each use also relies on the downloader to add it.
    QString Base(const TLoopbackHttpServer& AServer) const { return QStringLiteral("http://127.0.0.1:%1/pliki").arg(AServer.Port()); }
    // The subdirectory does not exist in a fresh temporary directory; in the first test Download
    // has to create it.
    QString Target() const { return Temp.FilePath(QStringLiteral("pobrane/20191018.7z")); }
    const TDateTime Day = EncodeDate(2019, 10, 18);
};

} // namespace

TEST_F(WhiteListClientTest, DownloadsTheDaysArchiveWithProgress)
{
    const QByteArray archive = WhiteListTestRead(QStringLiteral("sample-20191018.7z"));
    TLoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(archive.size()) + "\r\nConnection: close\r\n\r\n" + archive);
    // The blanks around the address have to go and a slash has to be added, so that the file name
    // can be appended directly.
    TWhiteListHttpDownloader downloader(QStringLiteral("  ") + Base(server) + QStringLiteral(" "));
    EXPECT_EQ(downloader.BaseUrl(), Base(server) + u'/');
    QList<TWhiteListProgress> steps;
    EXPECT_TRUE(downloader.Download(Day, Target(), [&](const TWhiteListProgress& AProgress, bool&) { steps.append(AProgress); }));
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), archive);
    const auto requests = server.Requests();
    // Exactly one request: the file is fetched without a separate probe for its size or existence.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].RequestLine, QByteArray("GET /pliki/20191018.7z HTTP/1.1"));
    EXPECT_EQ(requests[0].Header("User-Agent"), QByteArray("QEV Software"));
    // Calling last() on an empty list is not allowed, hence the ASSERT. The final report has to
    // reach the announced length, with Done equal to Total.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last().Stage, TWhiteListStage::wlsDownload);
    EXPECT_EQ(steps.last().Done, archive.size());
    EXPECT_EQ(steps.last().Total, archive.size());

    EXPECT_EQ(TWhiteListHttpDownloader().BaseUrl(), QStringLiteral("https://plikplaski.mf.gov.pl/pliki/"));
    // The constructor has already completed the base with its slash; BuildUrl appends the day as
    // eight digits, year first, and the extension.
    EXPECT_EQ(TWhiteListHttpDownloader::BuildUrl(TWhiteListHttpDownloader(QStringLiteral("https://x/pliki")).BaseUrl(), Day),
              QStringLiteral("https://x/pliki/20191018.7z"));
}

TEST_F(WhiteListClientTest, FailuresLeaveNoFile)
{
    // The date in the request line picks the answer, so one server covers all cases: the 18th is
    // not found, the 19th breaks off early, the 20th is unavailable, and any other day gets 3 MiB
    // whose end is marked only by closing the connection.
    TLoopbackHttpServer server([](const TLoopbackRequest& ARequest) -> QByteArray {
        if (ARequest.RequestLine.contains("20191018"))
            return "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbrak";
        if (ARequest.RequestLine.contains("20191019"))
            return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + QByteArray(600, 'x');
        if (ARequest.RequestLine.contains("20191020"))
            return "HTTP/1.1 503 Service Unavailable \r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(3 << 20, 'y');
    });
    TWhiteListHttpDownloader downloader(Base(server));
    {
        // An older file waits at the target. QFile does not create directories, hence mkpath, and
        // the end of the block closes and flushes the file before the download begins.
        QFile old(Target());
        QDir().mkpath(QFileInfo(Target()).absolutePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
    }
    // A 404 is an answer and not an exception, yet the old file has to go, or it would pass for
    // that day's archive.
    EXPECT_FALSE(downloader.Download(Day, Target(), {}));
    EXPECT_FALSE(QFile::exists(Target()));

    EXPECT_EQ(ClientTestError([&] { downloader.Download(EncodeDate(2019, 10, 19), Target(), {}); }),
              QStringLiteral("Plik z serwera MF został pobrany tylko częściowo (600 z 1000 bajtów)."));
    EXPECT_FALSE(QFile::exists(Target()));
    // The status line has a blank after its reason phrase, which must not show up inside the
    // brackets.
    EXPECT_EQ(ClientTestError([&] { downloader.Download(EncodeDate(2019, 10, 20), Target(), {}); }),
              QStringLiteral("Serwer MF zwrócił błąd HTTP 503 (Service Unavailable) przy pobieraniu pliku płaskiego z dnia 2019-10-20."));
    EXPECT_FALSE(QFile::exists(Target()));

    // No content length: any size is taken and the progress has no total; a stop ends it.
    std::int64_t total = 1;
    EXPECT_EQ(ClientTestError([&] {
                  downloader.Download(EncodeDate(2019, 10, 21), Target(), [&](const TWhiteListProgress& AProgress, bool& ACancel) {
                      // total starts at 1, so the later check for at most 0 also proves that the
                      // callback ran. The flag turns true past 100,000 of 3,145,728 bytes, in the
                      // middle of the body.
                      total = AProgress.Total;
                      ACancel = AProgress.Done > 100000;
                  });
              }),
              QStringLiteral("[przerwane] Pobieranie wykazu przerwane."));
    EXPECT_LE(total, 0);
    EXPECT_FALSE(QFile::exists(Target()));
    // The same day again without a callback: the whole body arrives, so neither the unknown length
    // nor the earlier stop stands in the way.
    EXPECT_TRUE(downloader.Download(EncodeDate(2019, 10, 21), Target(), {}));
    EXPECT_EQ(QFileInfo(Target()).size(), 3 << 20);
}

TEST(WhiteListClient, ConnectionErrorMessages)
{
    // With no details the message ends after the advice, without an empty closing part.
    EXPECT_EQ(TWhiteListHttpDownloader::ConnectionErrorMessage(QString()),
              QStringLiteral("Nie można pobrać pliku z serwera MF (plik płaski Wykazu podatników VAT (MF)). Sprawdź połączenie z internetem."));
    // A certificate error adds the sentences about intercepted connections, and the details lose
    // their outer blanks.
    EXPECT_EQ(TWhiteListHttpDownloader::ConnectionErrorMessage(QStringLiteral(" SSL certificate problem: unable to get local issuer ")),
              QStringLiteral("Nie można pobrać pliku z serwera MF (plik płaski Wykazu podatników VAT (MF)). Sprawdź połączenie z internetem. "
                             "Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może przechwytywać połączenia HTTPS. "
                             "Szczegóły: SSL certificate problem: unable to get local issuer"));
    // A closed port: the connection error with libcurl's details, and no file.
    TTempDir temp;
    quint16 port;
    {
        // The server takes a port and gives it up at the end of the block, so nothing listens
        // there when the download tries it.
        TLoopbackHttpServer probe(QByteArray{});
        port = probe.Port();
    }
    TWhiteListHttpDownloader downloader(QStringLiteral("http://127.0.0.1:%1/pliki/").arg(port));
    const QString message = ClientTestError([&] { downloader.Download(EncodeDate(2019, 10, 18), temp.FilePath(QStringLiteral("a.7z")), {}); });
    // Only the beginning is compared, because libcurl's own wording follows it and may differ
    // between versions.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można pobrać pliku z serwera MF (plik płaski Wykazu podatników VAT (MF)). Sprawdź połączenie z internetem. Szczegóły: ")))
        << message.toStdString();
    EXPECT_FALSE(QFile::exists(temp.FilePath(QStringLiteral("a.7z"))));
}
