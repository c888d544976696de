#pragma once
// Shared helpers of the white-list tests: the test data folder, whole files, and a 7z archive built by hand
// from packed data and header bytes (for headers that 7-Zip never writes).

#include "contractors/whitelist/WhiteListTestData.h"
#include "platform/testing/QtPrinters.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <lzma.h>
#include <ostream>

inline QString WhiteListTestPath(const QString& AName) { return QStringLiteral(ARDENO_WHITELIST_TEST_DATA "/") + AName; }

inline QByteArray WhiteListTestRead(const QString& AName)
{
    QFile f(WhiteListTestPath(AName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WhiteListTestPut32(QByteArray& AOut, std::uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

inline void WhiteListTestPut64(QByteArray& AOut, std::uint64_t AValue)
{
    WhiteListTestPut32(AOut, static_cast<std::uint32_t>(AValue));
    WhiteListTestPut32(AOut, static_cast<std::uint32_t>(AValue >> 32));
}

inline std::uint32_t WhiteListTestCrc(const QByteArray& AData)
{
    return lzma_crc32(reinterpret_cast<const std::uint8_t*>(AData.constData()), static_cast<size_t>(AData.size()), 0);
}

// Signature, version 0.4, start-header CRC, then the packed data and the header after it.
inline QByteArray WhiteListTestArchive(const QByteArray& APacked, const QByteArray& AHeader)
{
    QByteArray tail;
    WhiteListTestPut64(tail, static_cast<std::uint64_t>(APacked.size()));
    WhiteListTestPut64(tail, static_cast<std::uint64_t>(AHeader.size()));
    WhiteListTestPut32(tail, WhiteListTestCrc(AHeader));
    QByteArray out = QByteArray::fromHex("377abcaf271c0004");
    WhiteListTestPut32(out, WhiteListTestCrc(tail));
    return out + tail + APacked + AHeader;
}

// A number of the 7z header in its five-byte form (values below 2^36).
inline QByteArray WhiteListTestNumber(std::uint64_t AValue)
{
    QByteArray out(1, static_cast<char>(0xF0 | ((AValue >> 32) & 0x0F)));
    WhiteListTestPut32(out, static_cast<std::uint32_t>(AValue));
    return out;
}

// A 7z archive of the files, each stored (Copy) in a folder of its own, with CRCs and names.
inline QByteArray WhiteListTestCopyArchive(const QList<QPair<QString, QByteArray>>& AFiles)
{
    const auto n = static_cast<std::uint64_t>(AFiles.size());
    QByteArray packed, sizes, crcs, names(1, '\0');
    for (const auto& f : AFiles) {
        packed += f.second;
        sizes += WhiteListTestNumber(static_cast<std::uint64_t>(f.second.size()));
        WhiteListTestPut32(crcs, WhiteListTestCrc(f.second));
        for (QChar c : f.first + QChar(0)) {
            names.append(static_cast<char>(c.unicode() & 0xFF));
            names.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    QByteArray folders;
    for (std::uint64_t i = 0; i < n; ++i)
        folders += QByteArray::fromHex("010100");
    const QByteArray header = QByteArray::fromHex("010406") + WhiteListTestNumber(0) + WhiteListTestNumber(n) + QByteArray(1, 0x09) + sizes +
                              QByteArray::fromHex("00070b") + WhiteListTestNumber(n) + QByteArray(1, 0) + folders + QByteArray(1, 0x0C) + sizes +
                              QByteArray::fromHex("00080a01") + crcs + QByteArray::fromHex("0000") + QByteArray::fromHex("05") +
                              WhiteListTestNumber(n) + QByteArray(1, 0x11) + WhiteListTestNumber(static_cast<std::uint64_t>(names.size())) + names +
                              QByteArray::fromHex("0000");
    return WhiteListTestArchive(packed, header);
}

// LZMA2 of several encoders one after another, as a multi-threaded encoder writes it: each piece resets
// the dictionary and brings its properties; one end byte after the last. The window is 1 MiB (byte 16).
inline QByteArray WhiteListTestLzma2(const QList<QByteArray>& APieces)
{
    QByteArray out;
    for (const QByteArray& piece : APieces) {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 1);
        options.dict_size = 1 << 20;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        QByteArray packed(piece.size() + piece.size() / 8 + 4096, '\0');
        size_t written = 0;
        if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(piece.constData()), static_cast<size_t>(piece.size()),
                                   reinterpret_cast<uint8_t*>(packed.data()), &written, static_cast<size_t>(packed.size()))
            != LZMA_OK)
            return {};
        out += packed.left(static_cast<qsizetype>(written) - 1); // without its end byte
    }
    return out + QByteArray(1, '\0');
}

inline const QByteArray WhiteListTestLzma2Properties(1, 16);

// Text that packs well, different for each seed.
inline QByteArray WhiteListTestText(int ASize, int ASeed)
{
    QByteArray out;
    for (int i = 0; out.size() < ASize; ++i)
        out += "wiersz " + QByteArray::number(ASeed) + '/' + QByteArray::number(i) + ": " + QByteArray::number(i * 7919 % 10007) + '\n';
    return out.left(ASize);
}

// Bytes that do not pack: the encoder stores them in uncompressed chunks.
inline QByteArray WhiteListTestNoise(int ASize)
{
    QByteArray out(ASize, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// A 7z archive of one file in one LZMA2 folder (packed as given, window byte 16), with its CRC and name.
inline QByteArray WhiteListTestLzma2Archive(const QString& AName, const QByteArray& AData, const QByteArray& APacked)
{
    QByteArray crc, names(1, '\0');
    WhiteListTestPut32(crc, WhiteListTestCrc(AData));
    for (QChar c : AName + QChar(0)) {
        names.append(static_cast<char>(c.unicode() & 0xFF));
        names.append(static_cast<char>(c.unicode() >> 8));
    }
    const QByteArray header = QByteArray::fromHex("010406") + WhiteListTestNumber(0) + WhiteListTestNumber(1) + QByteArray(1, 0x09) +
                              WhiteListTestNumber(static_cast<std::uint64_t>(APacked.size())) + QByteArray::fromHex("00070b") +
                              WhiteListTestNumber(1) + QByteArray::fromHex("00" "01" "21" "21" "01") + WhiteListTestLzma2Properties +
                              QByteArray(1, 0x0C) + WhiteListTestNumber(static_cast<std::uint64_t>(AData.size())) +
                              QByteArray::fromHex("00080a01") + crc + QByteArray::fromHex("0000") + QByteArray::fromHex("05") +
                              WhiteListTestNumber(1) + QByteArray(1, 0x11) + WhiteListTestNumber(static_cast<std::uint64_t>(names.size())) + names +
                              QByteArray::fromHex("0000");
    return WhiteListTestArchive(APacked, header);
}
