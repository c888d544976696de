#pragma once
// TKsefSecret: a KSeF token held encrypted in memory for the life of the process and revealed only for the
// moment of use. Plain copies are wiped by their users with TKsefSecret::Wipe.
//
// Linux has no in-process memory protection of the operating system: the buffer (a multiple of 16 bytes) is
// encrypted in place with AES-256 without padding under a random key made once per process and kept in
// locked memory that is wiped when the process ends. A protected buffer cannot be read in another process
// or after a restart, so a secret is never stored.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EKsefSecretError, Exception);

struct TKsefSecret {
    QByteArray FData; // protected; its length is FLength rounded up to a multiple of 16
    int FLength = 0;

    static TKsefSecret FromUtf8(const QByteArray& ABytes);
    static TKsefSecret FromString(const QString& AValue);
    bool IsEmpty() const { return FLength == 0; }
    int Utf8Length() const { return FLength; }
    // The plain bytes: the caller wipes them after use.
    QByteArray RevealUtf8() const;
    QString Reveal() const;
    bool SameAs(const TKsefSecret& AOther) const;
    QByteArray ProtectedData() const { return FData; }
    // Overwrites every byte with 0 and empties the array.
    static void Wipe(QByteArray& ABytes);
};
