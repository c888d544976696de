#pragma once
// A loopback HTTP server that answers each request slowly: a head announcing ABytes of body at once, then the
// body one byte every AGapMs (a server holding a client with a trickle, or silent when the gap is long).
// Serves connections one after another until it is destroyed; the destructor does not wait out the gaps.

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TLoopbackTrickleServer {
public:
    TLoopbackTrickleServer(int ABytes, int AGapMs, const QByteArray& AContentType = "application/json");
    ~TLoopbackTrickleServer();
    TLoopbackTrickleServer(const TLoopbackTrickleServer&) = delete;
    TLoopbackTrickleServer& operator=(const TLoopbackTrickleServer&) = delete;
    quint16 Port() const { return FPort; }
    int Requests() const { return FRequests; }

private:
    void Serve(int ASocket);
    bool WaitGap();
    int FListen = -1;
    quint16 FPort = 0;
    int FBytes;
    int FGapMs;
    QByteArray FContentType;
    std::atomic<int> FRequests{0};
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::condition_variable FWake;
    std::thread FThread;
};
