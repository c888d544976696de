/*
 * Runs the 7z reader over stored sample archives and archives built in memory, and compares
 * entries, bytes and exact error texts. Building a reader over a stream reads the headers; Extract
 * then hands each entry with its data stream to a callback. The two helpers follow that split: one
 * returns the error message of construction and, on request, of extraction, the other collects the
 * unpacked files in reads of a chosen size. The reader works on a stream it is given by pointer,
 * so every stream here is declared before its reader and outlives it.
 */
#include "contractors/whitelist/uSevenZipReader.h"
#include "WhiteListTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// An empty result means that no ESevenZipError was thrown. With AExtract false only the
// constructor runs, so a message then proves that the fault is found while the headers are read.
QString SevenZipTestError(const QByteArray& AArchive, bool AExtract = false)
{
    return MessageOf<ESevenZipError>([&] {
        TMemoryStream stream(AArchive);
        TSevenZipReader reader(&stream);
        if (AExtract)
            reader.Extract({});
    });
}

// The archive's files as the callback received them, read in chunks of AChunk bytes.
QList<QPair<QString, QByteArray>> SevenZipTestExtract(const QByteArray& AArchive, std::int64_t AChunk)
{
    TMemoryStream stream(AArchive);
    TSevenZipReader reader(&stream);
    QList<QPair<QString, QByteArray>> files;
    reader.Extract([&](const TSevenZipEntry& AEntry, TStream& AData) {
        QByteArray data;
        QByteArray buffer(static_cast<qsizetype>(AChunk), '\0');
        // Reading goes on until Read returns 0, so the loop also shows that the data stream ends
        // with its entry and does not run on into the next file of a solid folder.
        for (std::int64_t n; (n = AData.Read(buffer.data(), AChunk)) > 0;)
            data.append(buffer.constData(), static_cast<qsizetype>(n));
        files.append({AEntry.Name, data});
    });
    return files;
}

} // namespace

TEST(SevenZipReader, ArchivesOf7ZipListAndStreamTheirFiles)
{
    const QByteArray text = WhiteListTestRead(QStringLiteral("plain/tekst.txt"));
    const QByteArray random = WhiteListTestRead(QStringLiteral("plain/losowe.bin"));
    // Sizes and CRCs as `7z l -slt` lists them.
    const QMap<QString, QPair<QByteArray, std::uint32_t>> expected{{QStringLiteral("tekst.txt"), {text, 0xC87D5E74u}},
                                                                   {QStringLiteral("losowe.bin"), {random, 0xDD2A2F71u}}};
    // LZMA2 solid with an encoded header, LZMA with a plain header, LZMA one folder per file, Copy.
    for (const char* name : {"lzma2-solid.7z", "lzma-plainheader.7z", "lzma-nonsolid.7z", "copy.7z"}) {
        SCOPED_TRACE(name);
        const QByteArray archive = WhiteListTestRead(QString::fromLatin1(name));
        TMemoryStream stream(archive);
        TSevenZipReader reader(&stream);
        ASSERT_EQ(reader.Entries().size(), 2);
        for (const TSevenZipEntry& e : reader.Entries()) {
            // On a const QMap, operator[] returns a default value for an unknown key, so without
            // this stop the checks below would compare against an empty array and a zero CRC.
            ASSERT_TRUE(expected.contains(e.Name)) << e.Name.toStdString();
            EXPECT_EQ(e.Size, expected[e.Name].first.size());
            EXPECT_TRUE(e.HasCrc && e.HasStream && !e.IsDirectory);
            EXPECT_EQ(e.Crc, expected[e.Name].second);
        }
        // Single bytes, an odd size that does not line up with power-of-two buffers, and 1 MiB:
        // the bytes received must not depend on how the caller slices its reads.
        for (const std::int64_t chunk : {std::int64_t{1}, std::int64_t{4093}, std::int64_t{1 << 20}}) {
            const auto files = SevenZipTestExtract(archive, chunk);
            ASSERT_EQ(files.size(), 2);
            for (const auto& f : files)
                EXPECT_EQ(f.second, expected[f.first].first) << f.first.toStdString() << " in reads of " << chunk;
        }
    }
}

TEST(SevenZipReader, LargeLzma2FoldersDecodeTheirPartsOnWorkerThreads)
{
    // Three pieces that reset the dictionary, 9 MiB in all: large enough for the worker threads.
    const QList<QByteArray> pieces = {WhiteListTestText(3 << 20, 1), WhiteListTestText(3 << 20, 2), WhiteListTestText(3 << 20, 3)};
    const QByteArray text = pieces.join();
    // packed remains the valid encoding of text throughout. The fault cases below pair it with a
    // different text, so only the values declared in the archive disagree with the data, or change
    // a copy of it.
    const QByteArray packed = WhiteListTestLzma2(pieces);
    const QByteArray archive = WhiteListTestLzma2Archive(QStringLiteral("20240102.json"), text, packed);
    {
        TMemoryStream stream(archive);
        TSevenZipReader reader(&stream);
        // The index counts from 0. The archive holds a single file, so index 1 is past its only
        // folder and gives 0 instead of an error.
        EXPECT_EQ(reader.IndependentParts(0), 3);
        EXPECT_EQ(reader.IndependentParts(1), 0);
    }
    for (const std::int64_t chunk : {std::int64_t{4093}, std::int64_t{3 << 20}}) {
        const auto files = SevenZipTestExtract(archive, chunk);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].first, QStringLiteral("20240102.json"));
        EXPECT_TRUE(files[0].second == text) << "reads of " << chunk;
    }
    // The CRC is still checked, and damage in a later part still reaches the caller as the archive's error.
    QByteArray other = text;
    // Offset 5 MiB lies in the second piece, which covers 3 to 6 MiB. The packed bytes still
    // decode without trouble to the old text, so nothing but the checksum can reveal the
    // difference.
    other[5 << 20] = '#';
    EXPECT_EQ(SevenZipTestError(WhiteListTestLzma2Archive(QStringLiteral("a.json"), other, packed), true),
              QStringLiteral("Błąd sumy kontrolnej pliku \"a.json\" w archiwum 7z (plik uszkodzony)."));
    // A size the chunks do not add up to: decoded in one piece, which ends too soon.
    EXPECT_EQ(SevenZipTestError(WhiteListTestLzma2Archive(QStringLiteral("a.json"), text + "x", packed), true),
              QStringLiteral("Archiwum 7z jest uszkodzone: Dane spakowane są niekompletne (koniec strumienia przed końcem danych)."));
    QByteArray damaged = packed;
    TMemoryStream scan(packed);
    const std::vector<TLzma2Part> parts = FindLzma2Parts(&scan, text.size());
    // Three parts must be there before parts[2] is used below.
    ASSERT_EQ(parts.size(), 3u);
    // Counting from the third part's PackOffset leaves the first two parts intact, so the error
    // arises only after good data has been decoded.
    damaged[static_cast<qsizetype>(parts[2].PackOffset) + 6] = 1;
    EXPECT_EQ(SevenZipTestError(WhiteListTestLzma2Archive(QStringLiteral("a.json"), text, damaged), true),
              QStringLiteral("Archiwum 7z jest uszkodzone: Uszkodzone dane spakowane (LZMA)."));
}

TEST(SevenZipReader, SkippedEntriesAreStillCheckedAndDamageIsReported)
{
    const QByteArray archive = WhiteListTestRead(QStringLiteral("lzma2-solid.7z"));
    {
        // The callback reads nothing of the first entry; the second still starts at its first byte.
        TMemoryStream stream(archive);
        TSevenZipReader reader(&stream);
        QByteArray second;
        // Both files share one solid folder, so the unread data of the first must still be decoded
        // and dropped before the second can begin.
        reader.Extract([&](const TSevenZipEntry& AEntry, TStream& AData) {
            if (AEntry.Index == 1) {
                // ReadBuffer writes straight into the array, which therefore needs its full size
                // first.
                second.resize(AEntry.Size);
                AData.ReadBuffer(second.data(), second.size());
            }
        });
        EXPECT_EQ(second, WhiteListTestRead(QStringLiteral("plain/") + reader.Entries()[1].Name));
    }
    {
        // One changed byte of a stored file fails its CRC even though nobody read it.
        QByteArray damaged = WhiteListTestRead(QStringLiteral("copy.7z"));
        // The packed data of a 7z file follow its 32-byte signature header, so this is byte 100 of
        // the first stored file. Copy has no structure that could break, hence only the CRC
        // notices the flipped bit.
        damaged[32 + 100] = static_cast<char>(damaged[32 + 100] ^ 1);
        TMemoryStream stream(damaged);
        // SevenZipTestError does not fit here: the expected text contains the first entry's name,
        // so the reader has to be alive in the handler, outside the try block.
        TSevenZipReader reader(&stream);
        try {
            reader.Extract({});
            // Reached only when Extract returns normally.
            FAIL();
        } catch (const ESevenZipError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Błąd sumy kontrolnej pliku \"%1\" w archiwum 7z (plik uszkodzony).").arg(reader.Entries()[0].Name));
        }
    }
    {
        QByteArray damaged = archive;
        // A change 40 bytes into LZMA2 data may stop the decoder or may yield wrong bytes that
        // only the CRC catches. Both outcomes are correct, so the check accepts either opening.
        damaged[32 + 40] = static_cast<char>(damaged[32 + 40] ^ 0x55);
        const QString message = SevenZipTestError(damaged, true);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Archiwum 7z jest uszkodzone: ")) || message.startsWith(QStringLiteral("Błąd sumy kontrolnej pliku")))
            << message.toStdString();
    }
}

TEST(SevenZipReader, UnsupportedMethodsAndBrokenArchives)
{
    EXPECT_EQ(SevenZipTestError(WhiteListTestRead(QStringLiteral("ppmd.7z")), true),
              QStringLiteral("Nieobsługiwana metoda kompresji archiwum 7z: PPMd."));
    EXPECT_EQ(SevenZipTestError(WhiteListTestRead(QStringLiteral("bcj.7z")), true),
              QStringLiteral("Nieobsługiwany sposób kompresji archiwum 7z (łańcuch metod lub filtr, BCJ)."));
    EXPECT_TRUE(SevenZipTestError(WhiteListTestRead(QStringLiteral("aes.7z")), true).contains(QStringLiteral("AES (szyfrowanie)")));

    const QByteArray good = WhiteListTestRead(QStringLiteral("lzma2-solid.7z"));
    // 31 bytes are one short of the fixed 32-byte signature header.
    EXPECT_EQ(SevenZipTestError(good.left(31)), QStringLiteral("Nieprawidłowe archiwum 7z: plik jest za krótki."));
    QByteArray other = good;
    other[0] = 'P';
    EXPECT_EQ(SevenZipTestError(other), QStringLiteral("Plik nie jest archiwum 7z."));
    // These offsets fall in the position, the size and the CRC of the end header, three fields
    // covered by the start header's own checksum. That check comes first: a changed position is
    // reported as a checksum error, not as a header past the end of the file.
    for (const int at : {12, 20, 31}) {
        QByteArray changed = good;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_EQ(SevenZipTestError(changed), QStringLiteral("Nieprawidłowe archiwum 7z: błąd sumy kontrolnej nagłówka (plik uszkodzony lub niepełny)."));
    }
    QByteArray version = good;
    // The two version bytes lie outside that checksum, and the reader does not turn a higher
    // version away: 9.9 still extracts.
    version[6] = 9;
    version[7] = 9;
    EXPECT_EQ(SevenZipTestError(version, true), QString());
    // The end header closes the file, so with ten bytes cut off its declared end lies past the end
    // of the stream.
    EXPECT_EQ(SevenZipTestError(good.left(good.size() - 10)), QStringLiteral("Nieprawidłowe archiwum 7z: nagłówek poza końcem pliku (plik niepełny)."));
    QByteArray header = good;
    // The third byte from the end belongs to the end header. The start header is unchanged and
    // passes, which leaves the second checksum to report the fault.
    header[good.size() - 3] = static_cast<char>(header[good.size() - 3] ^ 1);
    EXPECT_EQ(SevenZipTestError(header), QStringLiteral("Nieprawidłowe archiwum 7z: błąd sumy kontrolnej nagłówka końcowego."));
}

// The headers are put together by hand. The refused cases do not ask for extraction, so the
// constructor itself has to turn them down.
TEST(SevenZipReader, HostileCountsAreRefusedBeforeAllocating)
{
    const QString tooLarge = QStringLiteral("Nieprawidłowe archiwum 7z: za duża liczba w nagłówku.");
    // 2^30 files.
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive({}, QByteArray::fromHex("0105") + WhiteListTestNumber(1u << 30) + QByteArray::fromHex("0000"))),
              tooLarge);
    // A million folders in a header of a few bytes.
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive({}, QByteArray::fromHex("0104070b") + WhiteListTestNumber(1000000) + QByteArray::fromHex("00"))),
              tooLarge);
    // A folder of 17 GiB.
    const QByteArray big = QByteArray::fromHex("01040600010905000" "7" "0b0100010100" "0c") + WhiteListTestNumber(17ull << 30) +
                           QByteArray::fromHex("000000");
    // Five packed bytes stand against a declared 17 GiB. The hex literals above join before
    // fromHex sees them: 17 digits and the single 7 make nine whole bytes, so an edit has to keep
    // the digits paired.
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive(QByteArray(5, 'x'), big)), tooLarge);
    // 200,000 substreams.
    const QByteArray many = QByteArray::fromHex("01040600010905000" "7" "0b0100010100" "0c0500" "080d") + WhiteListTestNumber(200000) +
                            QByteArray::fromHex("000000");
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive(QByteArray(5, 'x'), many)), tooLarge);
    // Two files in one folder without their sizes.
    const QByteArray unsized = QByteArray::fromHex("01040600010905000" "7" "0b0100010100" "0c0500" "080d020000" "00");
    // A single file can take the size of its folder; with two files nothing says where the first
    // one ends.
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive(QByteArray(5, 'x'), unsized)),
              QStringLiteral("Nieprawidłowe archiwum 7z: brak rozmiarów plików folderu z wieloma plikami."));
    // The same folder with one file of Copy data reads.
    const QByteArray one = QByteArray::fromHex("01040600010905000" "7" "0b0100010100" "0c0500" "00" "05010000");
    // Success here shows that the opening bytes shared with the cases above are valid, so those
    // refusals come from the counts and sizes alone.
    EXPECT_EQ(SevenZipTestError(WhiteListTestArchive(QByteArray("abcde"), one), true), QString());
}

TEST(SevenZipReader, EmptyItemsSignatureProbeAndMethodNames)
{
    const QByteArray archive = WhiteListTestRead(QStringLiteral("empty-items.7z"));
    TMemoryStream stream(archive);
    TSevenZipReader reader(&stream);
    QMap<QString, bool> directories;
    for (const TSevenZipEntry& e : reader.Entries()) {
        // Directories and empty files both come without a stream, so IsDirectory is what tells
        // them apart.
        EXPECT_FALSE(e.HasStream);
        EXPECT_EQ(e.Size, 0);
        directories[e.Name] = e.IsDirectory;
    }
    // The outer parentheses keep the commas of the braced map from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(directories, (QMap<QString, bool>{{QStringLiteral("katalog"), true}, {QStringLiteral("katalog/pod"), true},
                                                {QStringLiteral("pusty.txt"), false}}));
    int calls = 0;
    // Items without data reach the callback too, directories included, each with a stream of size
    // 0.
    reader.Extract([&](const TSevenZipEntry&, TStream& AData) {
        ++calls;
        EXPECT_EQ(AData.GetSize(), 0);
    });
    EXPECT_EQ(calls, 3);
    TSevenZipEntry e;
    // Both kinds of separator occur in one name; what follows the last of them is the file name.
    e.Name = QStringLiteral("katalog\\pod/plik.json");
    EXPECT_EQ(e.FileName(), QStringLiteral("plik.json"));

    // The hundred leading bytes show that the probe looks at the current position and not at the
    // start of the stream. It also has to put the position back, so that a caller can probe before
    // opening.
    TMemoryStream probe(QByteArray(100, 'x') + archive);
    probe.SetPosition(100);
    EXPECT_TRUE(TSevenZipReader::IsSevenZip(&probe));
    EXPECT_EQ(probe.Position(), 100);
    probe.SetPosition(0);
    EXPECT_FALSE(TSevenZipReader::IsSevenZip(&probe));
    // An id without a known name comes back as its hex digits, so a message can still identify the
    // method.
    EXPECT_EQ(TSevenZipReader::MethodName(QByteArray::fromHex("040109")), QStringLiteral("040109"));
    EXPECT_EQ(TSevenZipReader::MethodName(QByteArray::fromHex("06f10701")), QStringLiteral("AES (szyfrowanie)"));
    EXPECT_THROW(TSevenZipReader(nullptr), EArgumentNilException);
}
