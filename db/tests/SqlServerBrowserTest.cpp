/*
 * Tests the search for SQL Server instances over UDP, from the parsing of one reply to a whole
 * discovery run. BrowserReply builds datagrams, well formed or with a false length, and
 * TFakeBrowser sends them from its own thread to whoever asks. Discovery gets the fake's port and
 * the loopback address, so no real server is needed. The last test covers silence, which gives an
 * empty list after the timeout, and a request that cannot be sent, which raises.
 */
#include "db/uSqlServerBrowser.h"

#include <QElapsedTimer>
#include <QMutex>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Puts a 3-byte header before the payload: the value 5, then the length with its low byte first.
// ALength replaces the true length to make malformed replies; 500 is written as F4 01.
QByteArray BrowserReply(const QByteArray& APayload, int ALength = -1)
{
    const int length = ALength < 0 ? static_cast<int>(APayload.size()) : ALength;
    QByteArray data;
    data.append(char(5));
    data.append(char(length & 0xFF));
    data.append(char((length >> 8) & 0xFF));
    return data + APayload;
}

// A SQL Server Browser on 127.0.0.1 that answers every request with the datagrams it was given.
class TFakeBrowser {
public:
    explicit TFakeBrowser(QList<QByteArray> AReplies) : FReplies(std::move(AReplies))
    {
        FFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The port stays 0, so the system picks a free one at bind and getsockname reads it back.
        // Parallel test runs therefore do not collide.
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        // Started in the constructor body, when the socket is ready and the members declared after
        // FThread, such as FLock and FRequests, already exist.
        FThread = std::thread([this] { Serve(); });
    }
    ~TFakeBrowser()
    {
        // The order matters: the flag ends the loop, the join waits for it, and only then is the
        // socket closed, so Serve never uses a closed descriptor.
        FStop = true;
        FThread.join();
        ::close(FFd);
    }
    quint16 Port() const { return FPort; }
    QList<QByteArray> Requests()
    {
        QMutexLocker locker(&FLock);
        return FRequests;
    }

private:
    void Serve()
    {
        char buffer[2048];
        while (!FStop) {
            // Waiting at most 20 ms lets the loop look at FStop again; a plain blocking recvfrom
            // would leave the destructor's join hanging when no request comes.
            pollfd pfd {FFd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            sockaddr_in from {};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(FFd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                continue;
            {
                // The lock covers only FRequests, which the test thread reads through Requests.
                // FReplies is not changed once the thread runs and needs none.
                QMutexLocker locker(&FLock);
                FRequests.append(QByteArray(buffer, static_cast<qsizetype>(n)));
            }
            for (const QByteArray& reply : FReplies)
                ::sendto(FFd, reply.constData(), static_cast<size_t>(reply.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    QList<QByteArray> FReplies;
    int FFd = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    QMutex FLock;
    QList<QByteArray> FRequests;
};

TEST(SqlServerBrowser, ParsesReplies)
{
    // "ServerName;A" is 12 bytes, so a stated length of 13 runs one byte past the datagram.
    // Literals with a zero byte pass their size, 3 + 12 = 15, or they would be cut at the zero.
    // The Windows-1250 literal is split before "d", which would otherwise be read as part of the
    // hex escape.
    const struct {
        const char* name;
        QByteArray data;
        QStringList expected;
    } cases[] = {
        {"default and named instance",
         BrowserReply("ServerName;BIURO;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;"
                      "ServerName;BIURO;InstanceName;SQLEXPRESS;IsClustered;No;Version;16.0.1000.6;tcp;50123;;"),
         {QStringLiteral("BIURO"), QStringLiteral("BIURO\\SQLEXPRESS")}},
        {"keys in any case, values trimmed, odd last token",
         BrowserReply("servername; SERWER ;INSTANCENAME; Ksiegi ;tcp"), {QStringLiteral("SERWER\\Ksiegi")}},
        {"Windows-1250 payload", BrowserReply("ServerName;KSI\xCAGOWO\x8C\xC6;InstanceName;\xA3\xF3" "d\x9F;;"),
         {QStringLiteral("KSIĘGOWOŚĆ\\Łódź")}},
        {"bytes past the payload length are ignored", BrowserReply("ServerName;A;;") + "ServerName;B",
         {QStringLiteral("A")}},
        {"record without a server name", BrowserReply("InstanceName;SQLEXPRESS;tcp;1433;;"), {}},
        {"payload length 0", BrowserReply("ServerName;A", 0), {}},
        {"payload length past the datagram", BrowserReply("ServerName;A", 13), {}},
        {"wrong response type", QByteArray("\x04\x0c\x00ServerName;A", 15), {}},
        {"too short", QByteArray("\x05\x01", 2), {}},
    };
    for (const auto& c : cases) {
        // The earlier entry shows that parsing appends to the list and leaves it alone when the
        // reply is refused.
        QStringList list{QStringLiteral("earlier")};
        EXPECT_EQ(ParseBrowserReply(c.data, list), !c.expected.isEmpty()) << c.name;
        EXPECT_EQ(list.mid(1), c.expected) << c.name;
        EXPECT_EQ(list.first(), QStringLiteral("earlier")) << c.name;
    }
}

TEST(SqlServerBrowser, DiscoversThroughAFakeBrowser)
{
    TFakeBrowser browser({
        BrowserReply("ServerName;ZETA;InstanceName;MSSQLSERVER;;ServerName;BIURO;InstanceName;SQLEXPRESS;tcp;1;;"),
        BrowserReply("ServerName;A", 500), // malformed: ignored
        BrowserReply("ServerName;biuro;InstanceName;sqlexpress;;"),
    });
    QStringList list{QStringLiteral("kept")};
    const QString loopback = QStringLiteral("127.0.0.1");
    // Both requests reach the same server, as the broadcast and the loopback request do.
    DiscoverSqlServersAt(list, 500, {loopback, loopback}, browser.Port());
    // MSSQLSERVER is dropped from the name, and biuro\sqlexpress counts as a duplicate regardless
    // of case, with the first spelling kept. New names are sorted among themselves, while "kept"
    // stays in front.
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("BIURO\\SQLEXPRESS"), QStringLiteral("ZETA")}));
    EXPECT_EQ(browser.Requests(), (QList<QByteArray>{QByteArray(1, '\x02'), QByteArray(1, '\x02')}));
}

TEST(SqlServerBrowser, NoAnswerAndSendFailure)
{
    // The socket is bound but never read, which holds the port so that nothing else can answer on
    // it.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr); // a port that never answers
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    QStringList list;
    QElapsedTimer timer;
    timer.start();
    DiscoverSqlServersAt(list, 300, {QStringLiteral("127.0.0.1")}, ntohs(addr.sin_port));
    // Discovery must wait out its time even when nothing arrives; 280 leaves 20 ms of slack for
    // timer rounding.
    EXPECT_GE(timer.elapsed(), 280);
    EXPECT_TRUE(list.isEmpty());
    ::close(fd);

    // The only request fails, so an exception is due instead of an empty list, which would look
    // like a network without servers.
    try {
        // Port 0 cannot be sent to.
        DiscoverSqlServersAt(list, 300, {QStringLiteral("127.0.0.1")}, 0);
        FAIL() << "no request could be sent";
    } catch (const ESqlServerBrowser& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie można wysłać zapytania do SQL Server Browser (błąd %1).").arg(EINVAL));
    }
}

} // namespace
