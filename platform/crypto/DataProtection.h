#pragma once
// Data protection for the current user of this computer: AES-256-GCM under a key of 32 random bytes kept in
// a file of the user's configuration folder ("QEV Software/OchronaDanych.key", mode 0600, created once,
// exclusively). What one user protected cannot be read with another user's key file; the caller's entropy is
// authenticated with the data, so a blob opens only with the same entropy.

#include "platform/crypto/Crypto.h"

#include <QByteArray>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EDataProtection, ECryptoError);

// A sealed blob: "QEVP", version 1, the description (length byte + UTF-8), nonce, tag, ciphertext.
// Raises EDataProtection when the key file cannot be made or read.
QByteArray ProtectUserData(const QByteArray& APlain, const QByteArray& AEntropy, const QString& ADescription);
// False for anything that does not open: another format, another user's key, other entropy, changed bytes.
// Raises EDataProtection only when this user's key file is unusable.
bool UnprotectUserData(const QByteArray& ABlob, const QByteArray& AEntropy, QByteArray& APlain);

// The key file in use; tests point it elsewhere (empty = the user's default file).
QString UserDataKeyFilePath();
void SetUserDataKeyFilePath(const QString& APath);
