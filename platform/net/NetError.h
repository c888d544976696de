#pragma once
// Failures of the network layer: the message says what failed in Polish; the library's own text follows it.

#include "platform/rtl/Exception.h"

ARDENO_DECLARE_EXCEPTION(ENetError, Exception);
// The server could not be reached or the exchange broke off (connection, TLS, time-out).
ARDENO_DECLARE_EXCEPTION(ENetTransportError, ENetError);
