#pragma once
// A one-thread HTTP/1.1 server on 127.0.0.1 for tests of clients of outside services: one connection at a
// time, each request answered by the test's handler (or one fixed reply) and kept for inspection.

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

struct TLoopbackRequest {
    QByteArray RequestLine; // "GET /path HTTP/1.1"
    QList<QByteArray> HeaderLines;
    QByteArray Body;
    QByteArray Header(const QByteArray& AName) const;
};

class TLoopbackHttpServer {
public:
    // AHandler returns the whole reply (status line, headers, body); the connection is closed after it.
    using THandler = std::function<QByteArray(const TLoopbackRequest&)>;
    explicit TLoopbackHttpServer(THandler AHandler);
    explicit TLoopbackHttpServer(const QByteArray& AReply);
    ~TLoopbackHttpServer();
    quint16 Port() const { return FPort; }
    QList<TLoopbackRequest> Requests() const;

private:
    void Run(std::promise<quint16>* APort);
    THandler FHandler;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    mutable std::mutex FLock;
    QList<TLoopbackRequest> FRequests;
};
