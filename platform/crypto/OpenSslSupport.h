#pragma once
// Shared by the OpenSSL wrappers of this folder: a failure of the library as ECryptoError naming the step,
// byte pointers of arrays, the DER an i2d function writes, and the ask-the-size-then-fill calls.

#include "platform/crypto/Pki.h"

#include <QByteArray>
#include <openssl/crypto.h>
#include <openssl/err.h>

[[noreturn]] inline void OpenSslFail(const char* AStep)
{
    const auto code = static_cast<std::uint32_t>(ERR_peek_last_error());
    ERR_clear_error();
    throw ECryptoError(CryptoErrorText(QString::fromUtf8(AStep), code), QString::fromUtf8(AStep), code);
}

inline void OpenSslCheck(int AResult, const char* AStep)
{
    if (AResult <= 0)
        OpenSslFail(AStep);
}

inline const unsigned char* OpenSslBytes(const QByteArray& A)
{
    static const unsigned char kEmpty = 0;
    return A.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(A.constData());
}

// The DER of an object through its i2d function (i2d_X509, i2d_PUBKEY, ...).
template <typename T, typename F>
QByteArray OpenSslDer(const T* AObject, F AI2d, const char* AStep)
{
    unsigned char* der = nullptr;
    const int n = AI2d(AObject, &der);
    if (n <= 0)
        OpenSslFail(AStep);
    QByteArray out(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return out;
}

// A call that is asked for the output size first (null buffer) and then fills the buffer: sign, decrypt.
template <typename F>
QByteArray OpenSslSizedOutput(F ACall, const char* AStep)
{
    size_t length = 0;
    OpenSslCheck(ACall(nullptr, &length), AStep);
    QByteArray out(static_cast<qsizetype>(length), '\0');
    OpenSslCheck(ACall(reinterpret_cast<unsigned char*>(out.data()), &length), AStep);
    out.truncate(static_cast<qsizetype>(length));
    return out;
}
