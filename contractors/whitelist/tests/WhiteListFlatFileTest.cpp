/*
 * Follows the ministry's flat file from its 7z archive to the finished store, and tests the parser
 * separately. Processing an archive unpacks the JSON into the parser, which fills a store builder
 * and returns the SHA-512 of the bytes it read; that hash has to agree with the archive's
 * .sha512sum entry, and the date with the expected one, or no store is left at the target path.
 * The parser tests leave the archive out and feed text straight to a fresh builder. Syntax errors
 * are compared with their byte offsets, so a change to the JSON helpers shifts the expected
 * numbers.
 */
#include "contractors/whitelist/uSevenZipReader.h"
#include "contractors/whitelist/uWhiteListFlatFile.h"
#include "WhiteListTestSupport.h"

#include "platform/crypto/Crypto.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Gives the raw 64 bytes, the form kept inside the store. SourceHash and the .sha512sum entries
// hold 128 hex digits, for which callers add toHex.
QByteArray Sha512(const QByteArray& AData)
{
    TSha512 sha;
    sha.Update(AData.constData(), static_cast<std::size_t>(AData.size()));
    return sha.Final();
}

// An empty result stands for success; the archive tests compare with QString() for that reason.
QString FlatTestError(const std::function<void()>& AAction) { return MessageOf<EWhiteListError>(AAction); }

// Parses a JSON text into a fresh builder; the builder is kept for inspection.
struct TFlatTestParse {
    TWhiteListStoreBuilder Builder;
    QString Hash;
    // Parsing runs in the constructor, so a failure leaves no object behind. Tests of errors need
    // only the exception, while tests of values read Builder afterwards.
    explicit TFlatTestParse(const QByteArray& AJson)
    {
        TMemoryStream stream(AJson);
        Hash = TWhiteListFlatFileParser::Parse(&stream, &Builder);
    }
};

QString FlatTestParseError(const QByteArray& AJson)
{
    return FlatTestError([&] { TFlatTestParse parse(AJson); });
}

// ABody needs its own leading comma, since it goes directly behind the closing brace of the
// header. With FlatTestHeader and no body the text has 13 + 63 + 2 = 78 bytes; with " x" added,
// the blank is byte 78 and the x is byte 79, the offset expected below.
QByteArray FlatTestJson(const QByteArray& AHeader, const QByteArray& ABody = {})
{
    return "{\"naglowek\":{" + AHeader + "}" + ABody + "}";
}

// The number of rounds is quoted here, while another test gives it as a plain number; the parser
// takes both.
const QByteArray FlatTestHeader = "\"dataGenerowaniaDanych\":\"20240102\",\"liczbaTransformacji\":\"5000\"";

QByteArray FlatTestSum(const QByteArray& AJson) { return Sha512(AJson).toHex(); }

} // namespace

class WhiteListFlatFileTest : public TTempDirTest {};

TEST_F(WhiteListFlatFileTest, TheMinistrySampleBecomesItsStore)
{
    // The directory biala does not exist yet, so writing the store has to create it.
    const QString store = Temp.FilePath(QStringLiteral("biala/20191018.qevwl"));
    QList<TWhiteListProgress> steps;
    const TWhiteListFileInfo info = TWhiteListFlatFile::ProcessArchiveFile(
        WhiteListTestPath(QStringLiteral("sample-20191018.7z")), store, EncodeDate(2019, 10, 18),
        [&](const TWhiteListProgress& AProgress, bool&) { steps.append(AProgress); });
    const QByteArray json = WhiteListTestRead(QStringLiteral("20191018.json"));
    EXPECT_EQ(info.ActiveCount, 1);
    EXPECT_EQ(info.ExemptCount, 1);
    EXPECT_EQ(info.MaskCount, 8);
    EXPECT_EQ(info.Transformations, 5000);
    EXPECT_EQ(info.SourceHash, QString::fromLatin1(Sha512(json).toHex()));

    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The checks below read fixed offsets, so the size is asserted before them.
    ASSERT_EQ(bytes.size(), 400);
    // The length is given because the constructor would otherwise stop at the zero byte, which
    // belongs to the mark.
    EXPECT_EQ(bytes.left(8), QByteArray("QEVWL01\0", 8));
    // Integers in the store are little-endian whatever the machine. The five read here follow each
    // other in steps of four bytes: date at 12, rounds at 16, then the active, exempt and mask
    // counts at 20, 24 and 28.
    const auto int32At = [&](int AOffset) { return qFromLittleEndian<std::int32_t>(bytes.constData() + AOffset); };
    EXPECT_EQ(int32At(12), 20191018);
    EXPECT_EQ(int32At(16), 5000);
    EXPECT_EQ(int32At(20), 1);
    EXPECT_EQ(int32At(24), 1);
    EXPECT_EQ(int32At(28), 8);
    // The digest fills bytes 44 to 107 and is the same value that info.SourceHash gives in hex.
    EXPECT_EQ(bytes.mid(44, 64), Sha512(json));

    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.first().Stage, TWhiteListStage::wlsExtract);
    // The total is the size of the unpacked JSON, not that of the archive.
    EXPECT_EQ(steps.first().Total, json.size());
    EXPECT_EQ(steps.last().Stage, TWhiteListStage::wlsSave);

    // Opening the written file again shows that lookups work from the disk and not just from the
    // builder that made it.
    TWhiteListStore opened(store);
    EXPECT_TRUE(opened.Contains(TWhiteListSection::wssActive,
                                QStringLiteral("d3dfed802034d198b484c9f19e43c1b7540c3a7808503d01a5ccedbb169012bee6a77979ed46b27f5de2bee0d22eb7c7ca9522dfa92e465999e68e9906e01425")));
    EXPECT_EQ(opened.MasksForBank(QStringLiteral("72123370")).size(), 8);

    // The same archive, requested for the following day: the date inside the data decides, and the
    // target stays empty.
    const QString other = Temp.FilePath(QStringLiteral("inny/20191019.qevwl"));
    EXPECT_EQ(FlatTestError([&] {
                  TWhiteListFlatFile::ProcessArchiveFile(WhiteListTestPath(QStringLiteral("sample-20191018.7z")), other, EncodeDate(2019, 10, 19));
              }),
              QStringLiteral("Plik płaski zawiera dane z dnia 2019-10-18 zamiast 2019-10-19."));
    EXPECT_FALSE(QFile::exists(other));
    // An expected date of 0 switches the date comparison off, so only the failed opening can be
    // reported.
    EXPECT_TRUE(FlatTestError([&] { TWhiteListFlatFile::ProcessArchiveFile(Temp.FilePath(QStringLiteral("brak.7z")), other, 0); })
                    .startsWith(QStringLiteral("Nie można otworzyć archiwum pliku płaskiego ")));
}

TEST(WhiteListFlatFileParser, ValuesReachTheBuilderWhereverTheyStand)
{
    const QString hashA = WhiteListHashText(QStringLiteral("a"), 1);
    const QString hashB = WhiteListHashText(QStringLiteral("b"), 1);
    // Header last, rounds as a number, unknown keys with nested data, an object inside a hash list.
    const QByteArray json = "\xEF\xBB\xBF {\"inne\":{\"a\":[1,{\"b\":null}],\"c\":true},\n\t\"skrotyPodatnikowCzynnych\":[\"" + hashA.toLatin1() +
                            "\",{\"x\":\"" + hashB.toLatin1() + "\"},[\"" + hashB.toLatin1() + "\"]],\"skrotyPodatnikowZwolnionych\":[],"
                            "\"maski\":[\"XX72123370XXXXXXXYYYXXXXXX\",\"XX72123370XXXXXXXYYYXXXXXX\"],"
                            "\"naglowek\":{\"schemat\":\"x\",\"liczbaTransformacji\":5000,\"dataGenerowaniaDanych\":\"20240101\","
                            "\"dataGenerowaniaDanych\":\"20240102\"}}\r\n";
    TFlatTestParse parse(json);
    EXPECT_EQ(parse.Hash, QString::fromLatin1(Sha512(json).toHex())); // the byte-order mark counts
    EXPECT_EQ(parse.Builder.SourceHash(), parse.Hash);
    // The date stands twice in the header; the later value, 20240102, replaces 20240101.
    EXPECT_EQ(parse.Builder.FileDate(), EncodeDate(2024, 1, 2));
    EXPECT_EQ(parse.Builder.Transformations(), 5000);
    EXPECT_EQ(parse.Builder.GetCount(TWhiteListSection::wssActive), 2); // the nested array keeps its context
    EXPECT_EQ(parse.Builder.GetCount(TWhiteListSection::wssExempt), 0);
    // The same mask is listed twice and counted once.
    EXPECT_EQ(parse.Builder.MaskCount(), 1);

    // A \u escape reaches the builder as UTF-8: the builder names the letter in its refusal.
    EXPECT_EQ(FlatTestParseError(FlatTestJson(FlatTestHeader, ",\"maski\":[\"\\u0105\"]")),
              QStringLiteral("Nieprawidłowa maska rachunku wirtualnego w pliku płaskim: \"ą\"."));
}

TEST(WhiteListFlatFileParser, SyntaxAndHeaderErrorsNameTheirByte)
{
    // The brackets begin at byte 8, so 64 of the 70 lie before byte 72, where the refusal is
    // reported.
    const QByteArray deep = "{\"inne\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}";
    // Offsets count from 0 and mostly name the character that does not fit: in {"a" 1} the blank
    // is skipped and the 1 is byte 5. After a bad escape the position is one further, so the q at
    // byte 7 gives 8. An overlong value is reported at its first character, byte 6. Header faults
    // carry the length of the whole text, here 80, 73 and 49, because the header may stand last
    // and is judged only after the object has closed.
    const struct {
        QByteArray Json;
        const char16_t* Message;
    } cases[] = {
        {"[]", u"Nieprawidłowy plik płaski (bajt 0): oczekiwano obiektu JSON."},
        {FlatTestJson(FlatTestHeader) + " x", u"Nieprawidłowy plik płaski (bajt 79): nieoczekiwane dane po końcu obiektu JSON."},
        {FlatTestJson("\"dataGenerowaniaDanych\":\"2024-01-02\",\"liczbaTransformacji\":\"5000\""),
         u"Nieprawidłowy plik płaski (bajt 80): brak lub nieprawidłowa data generowania danych w nagłówku."},
        {FlatTestJson("\"dataGenerowaniaDanych\":\"20240102\",\"liczbaTransformacji\":0"),
         u"Nieprawidłowy plik płaski (bajt 73): brak lub nieprawidłowa liczba transformacji w nagłówku."},
        {FlatTestJson("\"dataGenerowaniaDanych\":\"20240102\""),
         u"Nieprawidłowy plik płaski (bajt 49): brak lub nieprawidłowa liczba transformacji w nagłówku."},
        {"{\"a\" 1}", u"Nieprawidłowy plik płaski (bajt 5): oczekiwano znaku \":\"."},
        {"{\"a\":1 \"b\":2}", u"Nieprawidłowy plik płaski (bajt 7): oczekiwano przecinka lub końca obiektu."},
        {"{\"a\":[1 2]}", u"Nieprawidłowy plik płaski (bajt 8): oczekiwano przecinka lub końca tablicy."},
        {"{\"a\":}", u"Nieprawidłowy plik płaski (bajt 5): oczekiwano wartości."},
        {"{1:2}", u"Nieprawidłowy plik płaski (bajt 1): oczekiwano tekstu."},
        {"{\"a\":\"\\q\"}", u"Nieprawidłowy plik płaski (bajt 8): nieprawidłowa sekwencja w tekście."},
        {"{\"a\":\"\\u01g5\"}", u"Nieprawidłowy plik płaski (bajt 11): nieprawidłowy znak \\u w tekście."},
        {"{\"a\":[\"abc", u"Nieprawidłowy plik płaski (bajt 10): nieoczekiwany koniec danych."},
        {"{\"a\":\"" + QByteArray(70000, 'x') + "\"}", u"Nieprawidłowy plik płaski (bajt 6): za długa wartość."},
        {deep, u"Nieprawidłowy plik płaski (bajt 72): za głęboko zagnieżdżone dane."},
    };
    // The failure output is cut to 80 bytes, since one case holds 70,000 characters.
    for (const auto& c : cases)
        EXPECT_EQ(FlatTestParseError(c.Json), QString::fromUtf16(c.Message)) << c.Json.left(80).constData();
    EXPECT_THROW(TWhiteListFlatFileParser::Parse(nullptr, nullptr), EArgumentNilException);
}

TEST_F(WhiteListFlatFileTest, SumFilesAndArchiveFaults)
{
    const QByteArray json = FlatTestJson(FlatTestHeader, ",\"skrotyPodatnikowCzynnych\":[\"" + WhiteListHashText(QStringLiteral("a"), 1).toLatin1() + "\"]");
    const QString store = Temp.FilePath(QStringLiteral("20240102.qevwl"));
    // Each call packs the given files into a new archive in memory, in the order listed, and aims
    // at the same store path. A date of 0 accepts whatever day the data carry.
    const auto process = [&](const QList<QPair<QString, QByteArray>>& AFiles, TDateTime AExpected = 0) {
        return FlatTestError([&] {
            TMemoryStream archive(WhiteListTestCopyArchive(AFiles));
            TWhiteListFlatFile::ProcessArchiveStream(&archive, store, AExpected);
        });
    };
    const QByteArray sum = FlatTestSum(json);
    // The sum in upper case with two blanks and the name, or with " *name"; the sum's name is not compared.
    EXPECT_EQ(process({{QStringLiteral("dane/20240102.json"), json}, {QStringLiteral("x.JSON.sha512sum"), sum.toUpper() + "  20240102.json\n"}}),
              QString());
    EXPECT_TRUE(QFile::exists(store));
    // The sum comes before the JSON here and after it above, so the comparison cannot depend on
    // the order of the entries.
    EXPECT_EQ(process({{QStringLiteral("20240102.json.sha512sum"), sum + " *20240102.json"}, {QStringLiteral("20240102.json"), json}},
                      EncodeDate(2024, 1, 2)),
              QString());
    // Without this the store of the successful runs would still be there, and the checks for its
    // absence below would fail.
    QFile::remove(store);

    // In the first case the 128 digits are right, but 4,096 blanks bring the entry to 4,224 bytes,
    // and so long a file counts as no sum at all. The fourth has a well-formed sum, taken from a
    // text one blank longer. In the last one the sum agrees, which leaves the date as the only
    // difference.
    const struct {
        QList<QPair<QString, QByteArray>> Files;
        TDateTime Expected;
        QString Message;
    } cases[] = {
        {{{QStringLiteral("20240102.json"), json}, {QStringLiteral("20240102.json.sha512sum"), sum + QByteArray(4096, ' ')}}, 0,
         QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum).")},
        {{{QStringLiteral("20240102.json"), json}}, 0, QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum).")},
        {{{QStringLiteral("20240102.json"), json}, {QStringLiteral("20240102.json.sha512sum"), "brak"}}, 0,
         QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum).")},
        {{{QStringLiteral("20240102.json"), json}, {QStringLiteral("20240102.json.sha512sum"), FlatTestSum(json + " ")}}, 0,
         QStringLiteral("Suma kontrolna SHA-512 pliku płaskiego jest niezgodna z plikiem .sha512sum - plik jest uszkodzony.")},
        {{{QStringLiteral("20240102.txt"), json}}, 0, QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json).")},
        {{{QStringLiteral("20240102.json"), json}, {QStringLiteral("20240102.json.sha512sum"), sum}}, EncodeDate(2024, 1, 3),
         QStringLiteral("Plik płaski zawiera dane z dnia 2024-01-02 zamiast 2024-01-03.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process(c.Files, c.Expected), c.Message);
        EXPECT_FALSE(QFile::exists(store));
    }

    QByteArray damaged = WhiteListTestRead(QStringLiteral("sample-20191018.7z"));
    // Byte 40 lies behind the 32-byte signature header. The fault is found by the 7z reader, but
    // has to arrive as an EWhiteListError with the flat file's own opening words.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x40);
    const QString message = FlatTestError([&] {
        TMemoryStream archive(damaged);
        TWhiteListFlatFile::ProcessArchiveStream(&archive, store, 0);
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Archiwum pliku płaskiego jest uszkodzone: "))) << message.toStdString();
    // Files of any name are looked for, so a temporary or half-written one would show up as well.
    EXPECT_TRUE(QDir(Temp.Path()).entryList(QDir::Files).isEmpty());
}

TEST_F(WhiteListFlatFileTest, CancellingStopsWithinABlockAndWritesNothing)
{
    // Three MiB of hashes: the reading is asked to stop after its first 64 KiB block.
    QByteArray body = ",\"skrotyPodatnikowCzynnych\":[";
    const QByteArray hash = WhiteListHashText(QStringLiteral("a"), 1).toLatin1();
    // Each hash takes 128 digits, two quotes and a comma, 131 bytes, so 24,000 of them give about
    // 3,144,000 bytes, some 48 blocks of 64 KiB. Only the first has no comma before it.
    for (int i = 0; i < 24000; ++i)
        body += (i ? ",\"" : "\"") + hash + "\"";
    body += "]";
    const QByteArray json = FlatTestJson(FlatTestHeader, body);
    // The sum is correct and the JSON valid, so nothing but the cancel flag can end the run.
    TMemoryStream archive(WhiteListTestCopyArchive({{QStringLiteral("20240102.json"), json}, {QStringLiteral("20240102.json.sha512sum"), FlatTestSum(json)}}));
    std::int64_t lastDone = 0;
    EXPECT_THROW(TWhiteListFlatFile::ProcessArchiveStream(&archive, Temp.FilePath(QStringLiteral("20240102.qevwl")), 0,
                                                          [&](const TWhiteListProgress& AProgress, bool& ACancel) {
                                                              // Every report overwrites lastDone. The final 65536
                                                              // therefore proves that none followed the first
                                                              // block; a second one would have left a larger
                                                              // number.
                                                              lastDone = AProgress.Done;
                                                              ACancel = true;
                                                          }),
                 EWhiteListCancelled);
    EXPECT_EQ(lastDone, 65536);
    EXPECT_TRUE(QDir(Temp.Path()).entryList(QDir::Files).isEmpty());
}
