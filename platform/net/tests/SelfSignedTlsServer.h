#pragma once
// A TLS endpoint on 127.0.0.1 with a freshly made self-signed certificate, for showing that clients refuse
// it. It counts connections and completed handshakes; after a handshake it greets like an SMTP server.

#include <atomic>
#include <thread>

class TSelfSignedTlsServer {
public:
    TSelfSignedTlsServer();
    ~TSelfSignedTlsServer();
    int Port() const { return FPort; }
    int Connections() const { return FConnections; }
    int Handshakes() const { return FHandshakes; }

private:
    void Run();
    int FListen = -1;
    int FPort = 0;
    void* FContext = nullptr; // SSL_CTX
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::atomic<int> FHandshakes{0};
    std::thread FThread;
};
