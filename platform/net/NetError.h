#pragma once
// Failures of the network layer: the message says what failed in Polish; the library's own text follows it.

#include "platform/rtl/Exception.h"

#include <functional>

ARDENO_DECLARE_EXCEPTION(ENetError, Exception);
// The server could not be reached or the exchange broke off (connection, TLS, time-out).
ARDENO_DECLARE_EXCEPTION(ENetTransportError, ENetError);
// The secure channel failed: the server's certificate was refused or the TLS handshake broke off.
ARDENO_DECLARE_EXCEPTION(ENetTlsError, ENetTransportError);
// The exchange took longer than its deadline, or the server sent too slowly for the low-speed limit.
ARDENO_DECLARE_EXCEPTION(ENetTimeout, ENetTransportError);
// The caller stopped the transfer (a receive callback answered false, or the work was asked to stop).
ARDENO_DECLARE_EXCEPTION(ENetCancelled, ENetError);

// The connection ended before the body reached the length the server announced.
class ENetIncompleteBody : public ENetTransportError {
public:
    ENetIncompleteBody(const QString& AMessage, qint64 AReceived, qint64 AExpected)
        : ENetTransportError(AMessage), FReceived(AReceived), FExpected(AExpected) {}
    qint64 Received() const noexcept { return FReceived; }
    qint64 Expected() const noexcept { return FExpected; }

private:
    qint64 FReceived;
    qint64 FExpected;
};

// Told of the library's own (English) text of every failed transfer; the user reads a Polish one. The
// program's log installs it (this layer sits below the log).
using TNetErrorLogHook = std::function<void(const QString&)>;
void SetNetErrorLogHook(TNetErrorLogHook AHook);
