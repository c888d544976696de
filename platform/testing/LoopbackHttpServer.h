#pragma once
// A one-thread HTTP/1.1 server on 127.0.0.1 for the client's tests: answers every request with the reply
// the test set and keeps what it received.

#include <QByteArray>
#include <QList>
#include <atomic>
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
    explicit TLoopbackHttpServer(QByteArray AReply);
    ~TLoopbackHttpServer();
    quint16 Port() const { return FPort; }
    QList<TLoopbackRequest> Requests() const;

private:
    void Run(std::promise<quint16>* APort);
    QByteArray FReply;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    mutable std::mutex FLock;
    QList<TLoopbackRequest> FRequests;
};
