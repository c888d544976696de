#pragma once
// Authenticated encryption of small files and stored secrets: a self-describing block
// "QEVE", version 1, PBKDF2 iteration count, salt, nonce, GCM tag and AES-256-GCM ciphertext.
//
// The default secret is a setting of the installation (every workstation sharing a database uses the same):
// the environment variable QEV_FILE_KEY (64 hexadecimal digits = 32 bytes), else the key file
// "KluczSzyfrowania.key" in the program's data folder (the same text), else the built-in default.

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
    static QByteArray Decrypt(const QByteArray& AData);
    static QByteArray Decrypt(const QByteArray& AData, const QByteArray& ASecret);

    static constexpr const char* KeyVariableName = "QEV_FILE_KEY";
    static QString KeyFileName() { return QStringLiteral("KluczSzyfrowania.key"); }
    // Folder searched for the key file; empty (the default) means the program's data folder.
    static void SetKeyFolder(const QString& AFolder);
    // Full path of the key file that would be read.
    static QString KeyFilePath();
};
