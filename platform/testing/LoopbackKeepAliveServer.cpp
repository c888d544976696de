/*
 * Accepts connections on one thread and gives each a worker that repeats read, record, handle and
 * write until one side ends the exchange. Bytes received beyond one request stay in the worker's
 * buffer for the next. The request list and the connection list are appended together under FLock,
 * so equal indexes describe the same request. Handlers of different connections can run at the
 * same time, so state they share needs its own locking. Blocking waits are cut into 50 ms slices
 * so that FStop is noticed.
 */
#include "platform/testing/LoopbackKeepAliveServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits up to 50 ms for data; false when the server stops or the peer is gone.
bool KeepAliveWaitReadable(int ASocket)
{
    pollfd p{ASocket, POLLIN, 0};
    // A hang-up or socket error also makes poll positive, which leaves it to the following recv to
    // report the end. A plain timeout gives false, and the callers then test FStop and wait again.
    return ::poll(&p, 1, 50) > 0;
}

bool KeepAliveWriteAll(int ASocket, const QByteArray& AData)
{
    qsizetype sent = 0;
    while (sent < AData.size()) {
        // One send may take only part of the data, so the loop continues from the offset reached.
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(ASocket, AData.constData() + sent, static_cast<size_t>(AData.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool KeepAliveClosesAfter(const QByteArray& AHead)
{
    for (const QByteArray& line : AHead.split('\n')) {
        const QByteArray l = line.trimmed().toLower();
        if (l.startsWith("connection:") && l.contains("close"))
            return true;
    }
    return false;
}

} // namespace

TLoopbackKeepAliveServer::TLoopbackKeepAliveServer(THandler AHandler) : FHandler(std::move(AHandler))
{
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose a free port, and getsockname reads back which one. If any step
    // fails, FPort stays 0 and no accept thread starts.
    if (FListen >= 0 && ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(FListen, 64) == 0 && ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        FPort = ntohs(address.sin_port);
    if (FPort != 0)
        FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TLoopbackKeepAliveServer::~TLoopbackKeepAliveServer()
{
    FStop = true;
    if (FAcceptThread.joinable())
        FAcceptThread.join();
    // The accept thread is joined first, so no worker can be added after the swap. The workers are
    // joined outside the lock because each takes FLock to record a request, and holding it here
    // would deadlock.
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(FLock);
        workers.swap(FWorkers);
    }
    for (std::thread& t : workers)
        t.join();
    if (FListen >= 0)
        ::close(FListen);
}

QList<TLoopbackRequest> TLoopbackKeepAliveServer::Requests() const
{
    std::lock_guard lock(FLock);
    return FRequests;
}

QList<int> TLoopbackKeepAliveServer::RequestConnections() const
{
    std::lock_guard lock(FLock);
    return FRequestConnections;
}

QByteArray TLoopbackKeepAliveServer::Reply(int AStatus, const QByteArray& AReason, const QByteArray& AContentType,
                                           const QByteArray& ABody, const QByteArray& AExtraHeaders)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(AStatus) + " " + AReason + "\r\n";
    if (!AContentType.isEmpty())
        reply += "Content-Type: " + AContentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n" + AExtraHeaders + "\r\n" + ABody;
    return reply;
}

void TLoopbackKeepAliveServer::AcceptLoop()
{
    while (!FStop) {
        if (!KeepAliveWaitReadable(FListen))
            continue;
        const int socket = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        const int connection = ++FConnections;
        std::lock_guard lock(FLock);
        FWorkers.emplace_back([this, socket, connection] { Serve(socket, connection); });
    }
}

void TLoopbackKeepAliveServer::Serve(int ASocket, int AConnection)
{
    QByteArray received;
    bool open = true;
    // Appends one chunk to the buffer, retrying after timeouts. False means the peer closed, the
    // read failed or the server is stopping, and the callers then drop the unfinished request.
    auto readMore = [&] {
        while (!FStop) {
            if (!KeepAliveWaitReadable(ASocket))
                continue;
            char buffer[16384];
            const ssize_t n = ::recv(ASocket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return false;
            received.append(buffer, n);
            return true;
        }
        return false;
    };
    while (open && !FStop) {
        // Searched before reading, because the previous round may have left a whole further
        // request in the buffer.
        qsizetype headEnd = received.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            if (!readMore()) {
                ::close(ASocket);
                return;
            }
            headEnd = received.indexOf("\r\n\r\n");
        }
        TLoopbackRequest request;
        const QByteArray head = received.left(headEnd);
        const QList<QByteArray> lines = head.split('\n');
        request.RequestLine = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i)
            request.HeaderLines.append(lines[i].trimmed());
        const qsizetype length = request.Header("Content-Length").toLongLong();
        // With headEnd at 60 and a length of 10, the request is complete at 74 bytes. A missing
        // Content-Length counts as 0, so the request then ends at its blank line.
        while (received.size() < headEnd + 4 + length) {
            if (!readMore()) {
                ::close(ASocket);
                return;
            }
        }
        request.Body = received.mid(headEnd + 4, length);
        received.remove(0, headEnd + 4 + length);
        {
            std::lock_guard lock(FLock);
            FRequests.append(request);
            FRequestConnections.append(AConnection);
        }
        const QByteArray reply = FHandler(request, AConnection);
        // Only the reply's head is examined, so a body containing the same words does not close
        // the connection.
        const qsizetype replyHeadEnd = reply.indexOf("\r\n\r\n");
        open = KeepAliveWriteAll(ASocket, reply) && !KeepAliveClosesAfter(reply.left(replyHeadEnd))
               && !KeepAliveClosesAfter(head);
    }
    ::shutdown(ASocket, SHUT_RDWR);
    ::close(ASocket);
}
