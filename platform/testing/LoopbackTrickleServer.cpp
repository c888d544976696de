/*
 * Serves one client at a time on a single thread: reads a request head, sends the reply head at
 * once, then sends the body byte by byte with a gap before each. The gaps are waits on a condition
 * variable, which the destructor wakes before joining the thread. The listening socket is closed
 * only after that join, since the thread polls it until then.
 */
#include "platform/testing/LoopbackTrickleServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TLoopbackTrickleServer::TLoopbackTrickleServer(int ABytes, int AGapMs, const QByteArray& AContentType)
    : FBytes(ABytes), FGapMs(AGapMs), FContentType(AContentType)
{
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(FListen, 8);
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int s = ::accept(FListen, nullptr, nullptr);
            if (s < 0)
                continue;
            Serve(s);
            ::close(s);
        }
    });
}

TLoopbackTrickleServer::~TLoopbackTrickleServer()
{
    {
        // The flag changes under the lock WaitGap holds while testing it. Without that, the
        // notification could fall between the test and the sleep, and the destructor would wait
        // out the whole gap.
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
    ::close(FListen);
}

bool TLoopbackTrickleServer::WaitGap()
{
    std::unique_lock lock(FLock);
    // The predicate form returns true when stopping, so the negation yields true for a full gap
    // and false for a stop.
    return !FWake.wait_for(lock, std::chrono::milliseconds(FGapMs), [this] { return FStop.load(); });
}

void TLoopbackTrickleServer::Serve(int ASocket)
{
    char buffer[4096];
    QByteArray head;
    while (!FStop && !head.contains("\r\n\r\n")) {
        pollfd p{ASocket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(ASocket, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
    ++FRequests;
    const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Type: " + FContentType + "\r\nContent-Length: " + QByteArray::number(FBytes)
                           + "\r\nConnection: close\r\n\r\n";
    if (::send(ASocket, start.constData(), static_cast<size_t>(start.size()), MSG_NOSIGNAL) <= 0)
        return;
    for (int i = 0; i < FBytes; ++i) {
        // The gap comes before the first byte too: 3 bytes at 100 ms arrive at about 100, 200 and
        // 300 ms.
        if (!WaitGap())
            return;
        // A client that gave up has closed its end: stop at once instead of writing into the void.
        pollfd p{ASocket, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && ::recv(ASocket, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0)
            return;
        // The bracket opens a JSON array that the spaces never close, so even a body of full
        // length does not parse.
        if (::send(ASocket, i == 0 ? "[" : " ", 1, MSG_NOSIGNAL) <= 0)
            return;
    }
}
