#pragma once
// Authenticated encryption of small files and stored secrets: a self-describing block
// "QEVE", version 1, PBKDF2 iteration count, salt, nonce, GCM tag and AES-256-GCM ciphertext.
//
// The default secret is the installation key (every workstation sharing a database uses the same): the
// environment variable QEV_FILE_KEY (64 hexadecimal digits = 32 bytes), else the key file
// "KluczSzyfrowania.key" in the program's data folder (32 bytes, or the same 64 digits as text; private to
// its owner). A start that finds neither writes a new random key file. The built-in key of earlier versions
// opens nothing any more, except for the one pass that seals such data again under the installation key
// (the connection file when it is read, the database's secrets when it is first opened: uSealedSecrets).

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

ARDENO_DECLARE_EXCEPTION(EFileEncryption, Exception);

class TFileEncryption {
public:
    static constexpr int HeaderSize = 37;
    static constexpr int TagSize = 16;
    static constexpr int Overhead = HeaderSize + TagSize; // 53
    static constexpr std::uint32_t Iterations = 600000;
    static constexpr std::uint32_t MinIterations = 100000;
    static constexpr std::uint32_t MaxIterations = 10000000;

    static QByteArray RandomBytes(int ACount);
    static QByteArray Pbkdf2Sha256(const QByteArray& ASecret, const QByteArray& ASalt, std::uint32_t AIterations, int AKeySize);
    // True when AData is longer than 52 bytes and begins with the magic; nothing else is checked.
    static bool IsEncrypted(const QByteArray& AData);
    static QByteArray Encrypt(const QByteArray& AData);
    static QByteArray Encrypt(const QByteArray& AData, const QByteArray& ASecret);
    // Opens a block sealed under the installation key.
    static QByteArray Decrypt(const QByteArray& AData);
    // Also a block of an earlier version sealed under the built-in key (ABuiltIn true): for the pass that
    // seals it again under the installation key at once, never for a plain read.
    static QByteArray DecryptAllowingBuiltInKey(const QByteArray& AData, bool& ABuiltIn);
    static QByteArray Decrypt(const QByteArray& AData, const QByteArray& ASecret);

    // A 32-byte key for one purpose (an HMAC seal, a derivation), taken from the installation key so that
    // every workstation sharing it gets the same; the installation key itself never leaves this unit.
    static QByteArray DerivedKey(const QByteArray& APurpose);

    static constexpr const char* KeyVariableName = "QEV_FILE_KEY";
    static QString KeyFileName() { return QStringLiteral("KluczSzyfrowania.key"); }
    // Folder searched for the key file; empty (the default) means the program's data folder.
    static void SetKeyFolder(const QString& AFolder);
    // Full path of the key file that would be read.
    static QString KeyFilePath();
    // How many key derivations this process has run (each Encrypt or Decrypt costs at least one).
    static std::uint64_t DerivationCount();
};
