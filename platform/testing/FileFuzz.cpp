/*
 * Makes damaged copies of a valid file and feeds them to a reader, which must either read each one
 * or refuse it with an Exception. TFileFuzzer draws its choices from one seeded state, so the same
 * file and seed give the same cases in the same order. RunFileFuzz takes the cases one by one,
 * counts the outcomes and reports any other exception with the seed and index needed to repeat it.
 * Separately, MisplacedCdataEndXml builds XML of a set size with "]]>" strewn through plain text.
 */
#include "platform/testing/FileFuzz.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

// Pieces that reach the corners of a reader: markup out of place, references, declarations, odd bytes.
const std::array<const char*, 30> FuzzTokens = {
    "]]>", "<![CDATA[", "<!--", "-->", "<?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&e;", "&", "&amp",
    "&#0;", "&#x110000;", "&#99999999999999;", "<", ">", "</", "/>", "\"", "'", "=", "xmlns:p=\"\"", "p:", " a=\"1\" a=\"2\"",
    "\xEF\xBB\xBF", "\xFF\xFE", "\xC3", "\x00", ";", ",", "\r\n", "-1e9999"};

} // namespace

TFileFuzzer::TFileFuzzer(QByteArray AValid, std::uint32_t ASeed) : FValid(std::move(AValid)), FState(ASeed) {}

// splitmix64: small, and the same on every machine.
std::uint32_t TFileFuzzer::Random()
{
    // The state moves by a fixed step and the mixing works on a copy; the unsigned products are
    // meant to wrap. The result is bits 16 to 47 of the mixed value.
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}

// Gives 0 to ALimit - 1. A limit of 1 or less gives 0 without a draw, so Below(0) on empty data
// neither divides by zero nor moves the state.
int TFileFuzzer::Below(int ALimit) { return ALimit <= 1 ? 0 : static_cast<int>(Random() % static_cast<std::uint32_t>(ALimit)); }

// Starts from the valid file each time, but the random state runs on, so case 7 can be repeated
// only by making the cases before it too. Adding or reordering a draw changes the cases that
// follow.
TFuzzCase TFileFuzzer::Next()
{
    TFuzzCase c;
    c.Index = FIndex++;
    QByteArray data = FValid;
    QStringList kinds;
    // Three cases in four get one change, the rest 1 to 3.
    const int steps = 1 + (Below(4) == 0 ? Below(3) : 0);
    for (int step = 0; step < steps; ++step) {
        // Taken anew at each step, as the step before may have changed the length. at may equal
        // size, which means the very end.
        const int size = static_cast<int>(data.size());
        const int at = Below(size + 1);
        switch (Below(8)) {
        case 0: {
            const int flips = 1 + Below(8);
            // Empty data has no byte to flip. The same bit may be drawn twice, which restores it.
            for (int i = 0; i < flips && size > 0; ++i) {
                const int byte = Below(size); // one call a statement: the order of the draws is the same everywhere
                const int bit = Below(8);
                data[byte] = static_cast<char>(data[byte] ^ (1 << bit));
            }
            kinds << QStringLiteral("bity");
            break;
        }
        case 1:
            data.truncate(at);
            kinds << QStringLiteral("obcięty w %1").arg(at);
            break;
        case 2: {
            const int from = Below(size);
            const QByteArray piece = data.mid(from, 1 + Below(64));
            // Half the time 2 to 21 copies, otherwise 2 to 2001. A piece has at most 64 bytes, so
            // the insert stays below 129 KB.
            const int times = 2 + Below(Below(2) ? 20 : 2000);
            data.insert(at, piece.repeated(times));
            kinds << QStringLiteral("powtórzony fragment x%1 w %2").arg(times).arg(at);
            break;
        }
        case 3: {
            static const char runs[] = {'A', '9', ' ', '<', '&', 'z'};
            const int length = 1 << (10 + Below(11)); // 1 KiB to 1 MiB
            data.insert(at, QByteArray(length, runs[Below(sizeof runs)]));
            kinds << QStringLiteral("długi ciąg %1 w %2").arg(length).arg(at);
            break;
        }
        case 4: {
            const int depth = 1 + Below(Below(2) ? 50 : 20000);
            QByteArray open = QByteArray("<e>").repeated(depth);
            // Half the cases close the tags they open; the others leave up to 20000 levels open,
            // which strains a reader that recurses for each level.
            if (Below(2))
                open += QByteArray("</e>").repeated(depth);
            data.insert(at, open);
            kinds << QStringLiteral("zagnieżdżenie %1 w %2").arg(depth).arg(at);
            break;
        }
        case 5: {
            const char* token = FuzzTokens[static_cast<size_t>(Below(FuzzTokens.size()))];
            // The tokens are C strings, so the NUL token looks empty and is built here as an array
            // of one zero byte.
            data.insert(at, token[0] ? QByteArray(token) : QByteArray(1, '\0'));
            kinds << QStringLiteral("wstawka w %1").arg(at);
            break;
        }
        case 6: {
            // May reach past the end; then only what is there goes.
            const int length = 1 + Below(Below(2) ? 16 : 512);
            data.remove(at, length);
            kinds << QStringLiteral("usunięte %1 w %2").arg(length).arg(at);
            break;
        }
        default: {
            static const char bytes[] = {'\0', '\xFF', '\xC3', '<', '&', '"', '\'', '>', ';', '\n', '-', '.', ','};
            if (size > 0) {
                const int byte = Below(size);
                data[byte] = bytes[Below(sizeof bytes)];
            }
            kinds << QStringLiteral("bajt");
            break;
        }
        }
    }
    c.Kind = kinds.join(QStringLiteral(", "));
    c.Data = std::move(data);
    return c;
}

TFuzzTally RunFileFuzz(const char* AReader, const QByteArray& AValid, std::uint32_t ASeed, int ACount,
                       const std::function<void(const QByteArray&)>& ARead)
{
    TFuzzTally tally;
    TFileFuzzer fuzzer(AValid, ASeed);
    for (int i = 0; i < ACount; ++i) {
        const TFuzzCase c = fuzzer.Next();
        // A refusal by Exception is a good outcome and is counted. Anything else thrown fails the
        // test but not the run, and enters neither count, so Read and Refused then add up to less
        // than ACount.
        try {
            ARead(c.Data);
            ++tally.Read;
        } catch (const Exception&) {
            ++tally.Refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << AReader << ": seed " << ASeed << ", case " << c.Index << " (" << c.Kind.toStdString()
                          << "): " << e.what();
        } catch (...) {
            ADD_FAILURE() << AReader << ": seed " << ASeed << ", case " << c.Index << " (" << c.Kind.toStdString()
                          << "): an unknown exception";
        }
    }
    std::printf("fuzz %s: seed %u, %d mutations: %d read, %d refused\n", AReader, ASeed, ACount, tally.Read, tally.Refused);
    return tally;
}

// Returns exactly ABytes bytes. The Uwagi element is never closed, and it holds at most ACount
// marks.
QByteArray MisplacedCdataEndXml(const QByteArray& AValid, int ABytes, int ACount)
{
    QByteArray data = AValid.trimmed();
    // In well-formed XML the last closing tag is the root's; without it Uwagi lands inside the
    // root.
    const qsizetype lastClose = data.lastIndexOf("</");
    if (lastClose > 0)
        data.truncate(lastClose);
    data += "<Uwagi>";
    const qsizetype room = ABytes - data.size();
    // Spreads the marks evenly. For 157200 bytes, 94 marks and 1200 bytes already used, room is
    // 156000, a share 1659 and the gap 1656, the other 3 bytes being "]]>" itself. With too little
    // room the gap is 1.
    const qsizetype gap = ACount > 0 ? std::max<qsizetype>(room / ACount - 3, 1) : room;
    for (int i = 0; i < ACount && data.size() < ABytes; ++i) {
        data += QByteArray(gap, 'x');
        data += "]]>";
    }
    // Fills what the division left over: 94 shares of 1659 make 155946, so 54 bytes remain.
    if (data.size() < ABytes)
        data += QByteArray(ABytes - data.size(), 'y');
    // Cuts the overrun when the valid text or the smallest gaps take more than ABytes; the cut may
    // fall inside a mark.
    data.truncate(ABytes);
    return data;
}

QList<QByteArray> MisplacedCdataEndCases(const QByteArray& AValid)
{
    return {MisplacedCdataEndXml(AValid, 157200, 94), MisplacedCdataEndXml(AValid, 300000, 150)};
}
