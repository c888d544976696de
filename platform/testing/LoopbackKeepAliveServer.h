#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests of clients that keep connections open or call from several
// threads: every connection is served on a thread of its own and stays open between requests until the
// client closes it or a reply carries "Connection: close". Each request is kept for inspection with the
// number of the connection it came on (1, 2, ... in the order of accepting).

#include "platform/testing/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TLoopbackKeepAliveServer {
public:
    // The whole reply (status line, headers, body). A reply whose head holds "Connection: close" closes
    // the connection after it is written, whatever its length says: a short body then breaks the exchange.
    using THandler = std::function<QByteArray(const TLoopbackRequest& ARequest, int AConnection)>;
    explicit TLoopbackKeepAliveServer(THandler AHandler);
    ~TLoopbackKeepAliveServer();
    TLoopbackKeepAliveServer(const TLoopbackKeepAliveServer&) = delete;
    TLoopbackKeepAliveServer& operator=(const TLoopbackKeepAliveServer&) = delete;

    quint16 Port() const { return FPort; }
    QList<TLoopbackRequest> Requests() const;
    QList<int> RequestConnections() const; // the connection of each request, in the order of Requests
    int ConnectionCount() const { return FConnections; }

    // A reply with a body and its length; AExtraHeaders are whole lines ending in CR LF.
    static QByteArray Reply(int AStatus, const QByteArray& AReason, const QByteArray& AContentType,
                            const QByteArray& ABody, const QByteArray& AExtraHeaders = {});

private:
    void AcceptLoop();
    void Serve(int ASocket, int AConnection);
    THandler FHandler;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FAcceptThread;
    mutable std::mutex FLock;
    std::vector<std::thread> FWorkers;
    QList<TLoopbackRequest> FRequests;
    QList<int> FRequestConnections;
};
