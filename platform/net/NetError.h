#pragma once
// Failures of the network layer: the message says what failed in Polish; the library's own text follows it.

#include "platform/rtl/Exception.h"

ARDENO_DECLARE_EXCEPTION(ENetError, Exception);
// The server could not be reached or the exchange broke off (connection, TLS, time-out).
ARDENO_DECLARE_EXCEPTION(ENetTransportError, ENetError);
// The secure channel failed: the server's certificate was refused or the TLS handshake broke off.
ARDENO_DECLARE_EXCEPTION(ENetTlsError, ENetTransportError);
