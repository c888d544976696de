/*
 * Asks SQL Server Browser services for their instances over one UDP socket and turns the replies
 * into server names. DiscoverSqlServers supplies the usual targets and port; DiscoverSqlServersAt
 * sends the request to each target, collects datagrams until the time is spent and hands each one
 * to ParseBrowserReply. Names gather in a local list first, so the caller's list stays as it was
 * when sending raises. The calling thread is blocked for about ATimeoutMs.
 */
#include "db/uSqlServerBrowser.h"

#include "platform/rtl/Format.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QStringDecoder>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Replies carry the server's ANSI code page; Polish servers use Windows-1250.
QString BrowserDecodePayload(const QByteArray& ABytes)
{
    QStringDecoder decoder("windows-1250");
    // A Qt built without this code page gives an invalid decoder; Latin-1 still reads the ASCII
    // part of a name correctly.
    if (!decoder.isValid())
        return QString::fromLatin1(ABytes);
    return decoder.decode(ABytes);
}

// Sorted, without duplicates regardless of case; the first spelling seen is kept.
void BrowserAddUnique(QStringList& AList, const QString& AName)
{
    // The search relies on the list being sorted by this same comparison, and inserting at the
    // found place keeps it so. With "ALFA" in the list, "alfa" lands on it and is dropped.
    auto it = std::lower_bound(AList.begin(), AList.end(), AName, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (it != AList.end() && it->compare(AName, Qt::CaseInsensitive) == 0)
        return;
    AList.insert(it, AName);
}

// Owns the descriptor, so it is closed also when an exception leaves the function. Copying is
// barred because two copies would close the same descriptor twice.
class TBrowserSocket {
public:
    TBrowserSocket() : FFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)) {}
    ~TBrowserSocket()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TBrowserSocket(const TBrowserSocket&) = delete;
    TBrowserSocket& operator=(const TBrowserSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

} // namespace

void DiscoverSqlServers(QStringList& AList, int ATimeoutMs)
{
    DiscoverSqlServersAt(AList, ATimeoutMs, {QStringLiteral("255.255.255.255"), QStringLiteral("127.0.0.1")},
                         SqlServerBrowserPort);
}

void DiscoverSqlServersAt(QStringList& AList, int ATimeoutMs, const QStringList& ATargets, quint16 APort)
{
    TBrowserSocket socket;
    if (socket.Fd() < 0)
        throw ESqlServerBrowser(Format(QStringLiteral("Nie można utworzyć gniazda UDP (błąd %d)."), errno));
    const int on = 1;
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    const char request = 2; // broadcast enumeration request
    bool sent = false;
    int lastError = 0;
    // One accepted send is enough to go on; the last error is reported when no target took the
    // request.
    for (const QString& target : ATargets) {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(APort);
        if (::inet_pton(AF_INET, target.toLatin1().constData(), &to.sin_addr) != 1) {
            // inet_pton does not set errno for a malformed address, so the code is put in by hand.
            lastError = EINVAL;
            continue;
        }
        const ssize_t n = ::sendto(socket.Fd(), &request, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n == 1)
            sent = true;
        else
            lastError = errno;
    }
    if (!sent)
        throw ESqlServerBrowser(
            Format(QStringLiteral("Nie można wysłać zapytania do SQL Server Browser (błąd %d)."), lastError));

    QStringList found;
    std::vector<char> buffer(65535);
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        // Counted anew in each pass, so replies do not prolong the wait: with 1000 ms and a reply
        // after 300, the next poll waits at most 700. With a timeout of zero the request goes out
        // but no reply is read.
        const qint64 remaining = ATimeoutMs - stopwatch.elapsed();
        if (remaining <= 0)
            break;
        pollfd pfd {socket.Fd(), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(remaining));
        // A signal cut the wait short; the next pass goes on with the time still left.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(pfd.revents & POLLIN))
            break;
        const ssize_t n = ::recv(socket.Fd(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            QStringList names;
            ParseBrowserReply(QByteArray(buffer.data(), static_cast<qsizetype>(n)), names);
            for (const QString& name : std::as_const(names))
                BrowserAddUnique(found, name);
        }
        // A failed receive (e.g. ICMP port unreachable from a target without a browser) ends nothing.
    }
    // Names already in the caller's list are neither compared nor sorted with the new ones.
    AList.append(found);
}

bool ParseBrowserReply(const QByteArray& AData, QStringList& AList)
{
    if (AData.size() < 3 || static_cast<quint8>(AData[0]) != 5)
        return false;
    // The length comes low byte first: bytes 0x2C 0x01 give 300. The casts keep bytes above 127
    // from turning negative.
    const int length = static_cast<quint8>(AData[1]) | (static_cast<quint8>(AData[2]) << 8);
    if (length == 0 || AData.size() < length + 3)
        return false;
    const QString text = BrowserDecodePayload(AData.mid(3, length));
    bool added = false;
    for (const QString& record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList tokens = record.split(QLatin1Char(';'));
        QString server, instance;
        // Names and values alternate, so "ServerName;PC1;InstanceName;SQLEXPRESS" gives
        // "PC1\SQLEXPRESS". A last name without a value is passed over.
        for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
            if (tokens[i].compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
                server = tokens[i + 1].trimmed();
            else if (tokens[i].compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                instance = tokens[i + 1].trimmed();
        }
        if (server.isEmpty())
            continue;
        // MSSQLSERVER is the name of the default instance, which is reached by the machine name
        // alone.
        if (!instance.isEmpty() && instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) != 0)
            AList.append(server + QLatin1Char('\\') + instance);
        else
            AList.append(server);
        added = true;
    }
    return added;
}
