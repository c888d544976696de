/*
 * Runs a TLS server on a background thread, one connection at a time, so that a client's
 * connection attempts and finished handshakes can be told apart. The constructor prepares the
 * context and the listening socket and starts the thread last, because Run uses both at once. The
 * stop flag and the counters are atomic since the owner's thread touches them while Run is
 * working.
 */
#include "SelfSignedTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

SSL_CTX* TlsTestMakeContext()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("no key or certificate");
    // The version field counts from zero, so 2 means X.509 v3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Signing comes after every field is set, since the signature covers them all.
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to both objects, so the local ones can go.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

} // namespace

TSelfSignedTlsServer::TSelfSignedTlsServer()
{
    FContext = TlsTestMakeContext();
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one.
    addr.sin_port = 0;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListen, 4) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Run(); });
}

TSelfSignedTlsServer::~TSelfSignedTlsServer()
{
    FStop = true;
    // Join before closing and freeing: Run may still be using the socket and the context.
    FThread.join();
    ::close(FListen);
    SSL_CTX_free(static_cast<SSL_CTX*>(FContext));
}

void TSelfSignedTlsServer::Run()
{
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        // The 50 ms limit lets an idle loop notice FStop soon.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(FListen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++FConnections;
        // A silent client can block a single receive for two seconds at most.
        timeval timeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(FContext));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            ++FHandshakes;
            const char greeting[] = "220 tls.test ESMTP\r\n";
            SSL_write(ssl, greeting, sizeof greeting - 1);
            char buffer[256];
            while (SSL_read(ssl, buffer, sizeof buffer) > 0) {
            }
        }
        SSL_free(ssl);
        ::close(fd);
    }
}
