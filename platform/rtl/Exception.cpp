/*
 * Encodes the message once, so what() returns bytes the exception owns.
 */
#include "platform/rtl/Exception.h"

Exception::Exception(const QString& AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}
