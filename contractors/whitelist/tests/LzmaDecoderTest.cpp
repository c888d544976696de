/*
 * Tests the sequential LZMA and LZMA2 decoder and its multi-threaded LZMA2 counterpart on packed
 * samples and on short hand-written byte strings. Raw LZMA samples come from liblzma's own
 * encoder, with the property bytes handed over separately as the decoder expects them. For
 * parallel decoding the packed stream is first scanned by FindLzma2Parts, and the parts found are
 * then given to TLzma2ParallelStream together with a fresh source. Refusals are mostly compared by
 * their exact Polish message, which shows which check stopped the data.
 */
#include "contractors/whitelist/uLzmaDecoder.h"
#include "WhiteListTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <utility>

namespace {

// Raw LZMA1 as liblzma's encoder writes it: with an end marker; the five property bytes apart.
QByteArray LzmaTestEncode(const QByteArray& AData, QByteArray& AProperties)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // Replaces the preset's dictionary with one of 65536 bytes. The same value goes into the
    // property bytes below, and the two must agree because the decoder sizes its window from them.
    options.dict_size = 1 << 16;
    // The LZMA_VLI_UNKNOWN entry ends the filter chain; liblzma reads the array up to it.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The encoder does not enlarge its output buffer, so room is left for data that hardly
    // shrinks: half as much again plus 1 KiB.
    QByteArray out(AData.size() + AData.size() / 2 + 1024, '\0');
    // Both the starting position in the buffer and, afterwards, the end of the output, so it must
    // begin at 0.
    size_t written = 0;
    EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(AData.constData()),
                                     static_cast<size_t>(AData.size()), reinterpret_cast<uint8_t*>(out.data()), &written,
                                     static_cast<size_t>(out.size())),
              LZMA_OK);
    out.truncate(static_cast<qsizetype>(written));
    // Packs the three parameters into one byte: lc 3, lp 0 and pb 2 give (2 * 5 + 0) * 9 + 3 = 93.
    // The 32-bit dictionary size fills the other four of the five bytes.
    AProperties = QByteArray(1, static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc));
    WhiteListTestPut32(AProperties, options.dict_size);
    return out;
}

// Collects output until a read returns 0, so short reads are fine. AChunk must be positive,
// because a request for no bytes would look like the end. A decoding error passes through to the
// caller.
QByteArray LzmaTestReadAll(TStream& AStream, std::int64_t AChunk)
{
    QByteArray out;
    QByteArray buffer(static_cast<qsizetype>(AChunk), '\0');
    for (std::int64_t n; (n = AStream.Read(buffer.data(), AChunk)) > 0;)
        out.append(buffer.constData(), static_cast<qsizetype>(n));
    return out;
}

QString LzmaTestError(const std::function<void()>& AAction) { return MessageOf<ELzmaError>(AAction); }

} // namespace

TEST(LzmaDecoder, EndMarkerKnownSizeAndSmallReads)
{
    const QByteArray text = WhiteListTestRead(QStringLiteral("plain/tekst.txt"));
    // An empty sample would let the comparisons below pass without decoding anything.
    ASSERT_FALSE(text.isEmpty());
    QByteArray props;
    const QByteArray packed = LzmaTestEncode(text, props);

    // Reads of 1 and 7 bytes stop in the middle of matches, which the decoder must resume; 100000
    // asks for more than the 65536-byte dictionary in one call.
    for (const std::int64_t chunk : {std::int64_t{1}, std::int64_t{7}, std::int64_t{100000}}) {
        TMemoryStream source(packed);
        // Size -1 means unknown, so the end marker alone tells the decoder where to stop.
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, props, -1);
        EXPECT_EQ(LzmaTestReadAll(decoder, chunk), text) << chunk;
        char c;
        EXPECT_EQ(decoder.Read(&c, 1), 0); // ended cleanly at the marker
    }
    {
        // A known size stops decoding there; the marker after it is not needed.
        TMemoryStream source(packed);
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, props, text.size() - 5);
        EXPECT_EQ(LzmaTestReadAll(decoder, 4096), text.left(text.size() - 5));
        EXPECT_EQ(decoder.GetSize(), text.size() - 5);
        // The stream already stands at its end here, so this seek moves nothing and just reports
        // the position.
        EXPECT_EQ(decoder.Seek(0, TSeekOrigin::soEnd), text.size() - 5);
    }
    {
        TMemoryStream source(packed);
        // Ten bytes more are promised than were packed, so the marker comes too early and must be
        // reported instead of passing for a normal end.
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, props, text.size() + 10);
        EXPECT_EQ(LzmaTestError([&] { LzmaTestReadAll(decoder, 1 << 20); }),
                  QStringLiteral("Dane spakowane są niekompletne (koniec strumienia przed końcem danych)."));
    }
    {
        // Without its last byte the source runs dry before the marker is complete. That has its
        // own message, different from a marker that comes too soon.
        TMemoryStream source(packed.left(packed.size() - 1));
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, props, -1);
        EXPECT_EQ(LzmaTestError([&] { LzmaTestReadAll(decoder, 1 << 20); }),
                  QStringLiteral("Dane spakowane są niekompletne (nieoczekiwany koniec archiwum)."));
    }
    {
        QByteArray damaged = packed;
        damaged[0] = 1; // the range decoder's first byte must be 0
        TMemoryStream source(damaged);
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma, props, -1);
        EXPECT_EQ(LzmaTestError([&] { LzmaTestReadAll(decoder, 1 << 20); }), QStringLiteral("Uszkodzone dane spakowane (LZMA)."));
    }
}

TEST(LzmaDecoder, PropertiesWindowAndRefusals)
{
    // No decoded data is read in this test, so sixteen zero bytes serve as the source for all the
    // cases.
    TMemoryStream source(QByteArray(16, '\0'));
    QByteArray gib = QByteArray(1, 93); // lc 3, lp 0, pb 2
    WhiteListTestPut32(gib, 1u << 30);
    // The properties ask for 1 GiB, but with 10 bytes of output a window that large is never
    // needed. It shrinks to 4096 bytes.
    EXPECT_EQ(TLzmaDecoderStream(&source, TLzmaMethod::lmLzma, gib, 10).DictionarySize(), 4096u);
    // An even byte b means 2 << (b / 2 + 11), so 18 gives 2 << 20, or 2 MiB. The unknown size
    // leaves it at that.
    EXPECT_EQ(TLzmaDecoderStream(&source, TLzmaMethod::lmLzma2, QByteArray(1, 18), -1).DictionarySize(), 2u << 20);
    EXPECT_EQ(TLzmaDecoderStream::Lzma2DictionarySize(0), 4096u);
    // An odd byte has 3 in place of 2: 37 gives 3 << 29 = 1610612736. The last value, 40, stands
    // for 4 GiB less one byte, the largest size 32 bits can hold.
    EXPECT_EQ(TLzmaDecoderStream::Lzma2DictionarySize(37), 1610612736u);
    EXPECT_EQ(TLzmaDecoderStream::Lzma2DictionarySize(40), 4294967295u);

    // Properties the constructor must refuse. Byte e1 is 225, one above the largest combination (4
    // * 5 + 4) * 9 + 8 = 224, and 0d is 13 = 1 * 9 + 4, so lp 1 and lc 4. For LZMA2, 41 lies
    // outside the defined range, while 38 and 40 are defined but too large when the output size is
    // unknown.
    const struct {
        TLzmaMethod Method;
        QByteArray Properties;
        const char16_t* Message;
    } cases[] = {
        {TLzmaMethod::lmLzma, QByteArray(4, '\0'), u"Nieprawidłowe właściwości kompresji LZMA (oczekiwano 5 bajtów)."},
        {TLzmaMethod::lmLzma, QByteArray::fromHex("e100100000"), u"Nieprawidłowe właściwości kompresji LZMA (lc/lp/pb)."},
        // lc 4 + lp 1: liblzma takes raw LZMA only up to lc + lp = 4.
        {TLzmaMethod::lmLzma, QByteArray::fromHex("0d00100000"), u"Nieprawidłowe właściwości kompresji LZMA (lc/lp/pb)."},
        {TLzmaMethod::lmLzma2, QByteArray(), u"Nieprawidłowe właściwości kompresji LZMA2 (oczekiwano 1 bajtu)."},
        {TLzmaMethod::lmLzma2, QByteArray(1, 41), u"Nieprawidłowy rozmiar słownika LZMA2."},
        {TLzmaMethod::lmLzma2, QByteArray(1, 40), u"Za duży słownik kompresji - archiwum nie jest obsługiwane."},
        {TLzmaMethod::lmLzma2, QByteArray(1, 38), u"Za duży słownik kompresji - archiwum nie jest obsługiwane."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LzmaTestError([&] { TLzmaDecoderStream(&source, c.Method, c.Properties, -1); }), QString::fromUtf16(c.Message))
            << c.Properties.toHex().constData();
    // A known small size makes the largest dictionary byte usable.
    EXPECT_EQ(TLzmaDecoderStream(&source, TLzmaMethod::lmLzma2, QByteArray(1, 40), 100).DictionarySize(), 4096u);
    // A missing source is a caller's mistake and not bad data, so it has a different exception
    // type from the refusals above.
    EXPECT_THROW(TLzmaDecoderStream(nullptr, TLzmaMethod::lmLzma2, QByteArray(1, 0), -1), EArgumentNilException);
}

TEST(LzmaDecoder, CorruptLzma2ChunksAndRestrictedSeeks)
{
    // In the first control byte, 02 is a stored chunk that keeps the dictionary, and values from
    // 80 up are LZMA chunks whose bits 5 and 6 say what is reset: 80 nothing, a0 the state, e0
    // everything, with new properties. Sizes are written less one, so 0000 means one byte.
    const QByteArray streams[] = {
        QByteArray::fromHex("020000" "61" "00"),             // stored chunk without a dictionary reset first
        QByteArray::fromHex("80000000050000000000" "00"),    // LZMA chunk without reset
        QByteArray::fromHex("a0000000050000000000" "00"),    // LZMA chunk without properties
        QByteArray::fromHex("e00000000a0d0000000000" "00"),  // properties lc 4, lp 1
        QByteArray::fromHex("05"),                           // control bytes 3 to 127 are not defined
    };
    for (const QByteArray& data : streams) {
        TMemoryStream source(data);
        TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, QByteArray(1, 0), -1);
        char buffer[16];
        EXPECT_EQ(LzmaTestError([&] { decoder.Read(buffer, 16); }), QStringLiteral("Uszkodzone dane spakowane (LZMA).")) << data.toHex().constData();
    }

    // Control 01 is a stored chunk with a dictionary reset, and 0002 means three bytes.
    TMemoryStream source(QByteArray::fromHex("010002616263" "00")); // stored "abc", end
    TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, QByteArray(1, 0), -1);
    char buffer[8] = {};
    EXPECT_EQ(decoder.Read(buffer, 2), 2);
    // Asking for the position, or seeking to where the stream already stands, is allowed. Going
    // back is not, as the next check shows.
    EXPECT_EQ(decoder.Seek(0, TSeekOrigin::soCurrent), 2);
    EXPECT_EQ(decoder.Seek(2, TSeekOrigin::soBeginning), 2);
    EXPECT_EQ(LzmaTestError([&] { decoder.Seek(0, TSeekOrigin::soBeginning); }),
              QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny."));
    EXPECT_EQ(LzmaTestError([&] { decoder.Write(buffer, 1); }), QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
    EXPECT_EQ(decoder.Read(buffer + 2, 8), 1);
    // The refused seek and write must leave the position at 2, so that "c" follows "ab".
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
    EXPECT_EQ(decoder.Read(buffer, 8), 0);
}

TEST(LzmaDecoder, Lzma2PartsDecodeSideBySideInOrder)
{
    const int kib = 1024;
    const struct {
        const char* Name;
        QList<QByteArray> Pieces;
        // The expected number of parts after joining. In the third case 300 + 300 + 600 = 1200 KiB
        // first reaches 1024 with the third piece, so those three form one part and the 1100 KiB
        // piece another.
        int Parts;
    } cases[] = {
        {"three pieces", {WhiteListTestText(1500 * kib, 1), WhiteListTestText(1200 * kib, 2), WhiteListTestText(1100 * kib, 3)}, 3},
        // Starts with stored chunks; its first compressed chunk brings properties, so it stands alone.
        {"a piece opened by stored chunks",
         {WhiteListTestText(1200 * kib, 4), WhiteListTestNoise(300 * kib) + WhiteListTestText(900 * kib, 5), WhiteListTestText(1024 * kib, 6)},
         3},
        // A part under 1 MiB is not worth a thread: the pieces after it join it.
        {"small pieces join", {WhiteListTestText(300 * kib, 7), WhiteListTestText(300 * kib, 8), WhiteListTestText(600 * kib, 9), WhiteListTestText(1100 * kib, 10)}, 2},
        {"one piece", {WhiteListTestText(2500 * kib, 11)}, 1},
    };
    for (const auto& c : cases) {
        const QByteArray packed = WhiteListTestLzma2(c.Pieces);
        const QByteArray text = c.Pieces.join();
        TMemoryStream scan(packed);
        // The scan has a stream of its own, so its reading does not move the sources that the
        // decoders start from.
        const std::vector<TLzma2Part> parts = FindLzma2Parts(&scan, text.size());
        ASSERT_EQ(static_cast<int>(parts.size()), c.Parts) << c.Name;
        std::int64_t unpacked = 0, next = 0;
        for (const TLzma2Part& p : parts) {
            // Each part must begin where the one before ended; a gap or an overlap would lose or
            // repeat packed bytes.
            EXPECT_EQ(p.PackOffset, next) << c.Name;
            next += p.PackSize;
            unpacked += p.UnpackSize;
        }
        EXPECT_EQ(next, packed.size() - 1) << c.Name << ": all but the end byte";
        EXPECT_EQ(unpacked, text.size()) << c.Name;

        // Few threads and a small buffer make the workers wait for the reader; many and a large one let them run ahead.
        for (const auto& [threads, limit] : {std::pair{1, std::int64_t{1} << 20}, std::pair{3, std::int64_t{1} << 20}, std::pair{4, std::int64_t{16} << 20}}) {
            TMemoryStream source(packed);
            TLzma2ParallelStream decoder(&source, WhiteListTestLzma2Properties, parts, threads, limit);
            EXPECT_EQ(decoder.GetSize(), text.size());
            // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
            // Reads of 65537 bytes do not line up with the part boundaries, so some of them span
            // two parts.
            EXPECT_TRUE(LzmaTestReadAll(decoder, 65537) == text) << c.Name << ", threads " << threads;
            char byte;
            EXPECT_EQ(decoder.Read(&byte, 1), 0);
        }
    }
}

TEST(LzmaDecoder, Lzma2PartsDamageAndEarlyStop)
{
    // Each piece is 1100 KiB, above the 1 MiB a part needs, so none is joined to its neighbour.
    const QList<QByteArray> pieces = {WhiteListTestText(1100 * 1024, 1), WhiteListTestText(1100 * 1024, 2), WhiteListTestText(1100 * 1024, 3)};
    const QByteArray text = pieces.join();
    const QByteArray packed = WhiteListTestLzma2(pieces);
    TMemoryStream scan(packed);
    const std::vector<TLzma2Part> parts = FindLzma2Parts(&scan, text.size());
    // The blocks below index parts[1] and parts[2], so the test must stop here if the scan found
    // fewer.
    ASSERT_EQ(parts.size(), 3u);

    {
        // The range decoder of the second part must start with 0: the first part still comes out whole.
        QByteArray damaged = packed;
        // Six header bytes come first: the control byte, two for each of the two sizes and one for
        // the properties. Offset 6 is therefore the first byte of the range decoder.
        damaged[static_cast<qsizetype>(parts[1].PackOffset) + 6] = 1;
        TMemoryStream source(damaged);
        TLzma2ParallelStream decoder(&source, WhiteListTestLzma2Properties, parts, 3, 1 << 20);
        QByteArray first(static_cast<qsizetype>(parts[0].UnpackSize), '\0');
        decoder.ReadBuffer(first.data(), first.size());
        EXPECT_TRUE(first == pieces[0]);
        // The damage is met while decoding the second part, yet the exception must reach the
        // thread that reads, and only after the first part was delivered.
        EXPECT_EQ(LzmaTestError([&] { LzmaTestReadAll(decoder, 1 << 20); }), QStringLiteral("Uszkodzone dane spakowane (LZMA)."));
    }
    {
        // A reader that stops early: the workers, waiting with full buffers, are stopped and joined.
        TMemoryStream source(packed);
        // The 1 MiB limit is smaller than any one of the 1100 KiB parts, so the workers cannot
        // finish unless somebody reads.
        TLzma2ParallelStream decoder(&source, WhiteListTestLzma2Properties, parts, 3, 1 << 20);
        char head[10];
        decoder.ReadBuffer(head, sizeof head);
        EXPECT_EQ(QByteArray(head, sizeof head), text.left(10));
    }
    EXPECT_EQ(LzmaTestError([&] { TMemoryStream source(packed); TLzma2ParallelStream(&source, QByteArray(1, 41), parts, 2, 1 << 20); }),
              QStringLiteral("Nieprawidłowy rozmiar słownika LZMA2."));

    // Headers that do not add up leave the stream to the one decoder, which names the damage.
    QByteArray badControl = packed;
    badControl[static_cast<qsizetype>(parts[2].PackOffset)] = 5;
    // Each row breaks one thing the scan relies on: the total size, the length of the packed data,
    // a control byte or the opening dictionary reset. In the last row size 1 does match the stored
    // chunk, so the missing reset alone is the reason to refuse.
    const struct {
        const char* Name;
        QByteArray Data;
        std::int64_t Size;
    } broken[] = {
        {"size too large", packed, text.size() + 1},
        {"size too small", packed, text.size() - 1},
        {"cut short", packed.left(static_cast<qsizetype>(parts[2].PackOffset) + 100), text.size()},
        {"undefined control byte", badControl, text.size()},
        {"no dictionary reset first", QByteArray::fromHex("020000" "61" "00"), 1},
    };
    for (const auto& b : broken) {
        TMemoryStream source(b.Data);
        // The scan answers with an empty list and not with an exception.
        EXPECT_TRUE(FindLzma2Parts(&source, b.Size).empty()) << b.Name;
    }
}
