/*
 * Checks a reader that walks DER data as tag, length and content, using short hex samples. A
 * reader keeps a position that successful reads move forward, while a tag mismatch leaves it in
 * place. Faults are thrown as EKsefDer with a fixed text. The last test covers two helpers that
 * bring unsigned big-endian numbers to a set width or to their shortest form.
 */
#include "ksef/session/uKsefDerReader.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

QByteArray DerHex(const char* AHex)
{
    return QByteArray::fromHex(AHex);
}

// Precedes the fault texts of the reader, so the table below lists only what follows it. The width
// error of FixedWidthUnsigned does not carry it.
const QString kDerPrefix = QStringLiteral("Nieprawidłowe dane ASN.1 (DER): ");

} // namespace

TEST(KsefDerReaderTest, ReadsOidsIntegersAndLengthsAsDer)
{
    // The first byte 2A is 42 = 1 * 40 + 2. The rest is base 128 with the high bit meaning "more":
    // 86 48 is 6 * 128 + 72 = 840, and 86 F7 0D is 6 * 16384 + 119 * 128 + 13 = 113549.
    EXPECT_EQ(TKsefDerReader(DerHex("06092A864886F70D010101")).ReadOid(), QStringLiteral("1.2.840.113549.1.1.1"));
    // 88 37 is 8 * 128 + 55 = 1079 = 2 * 40 + 999. Under a first arc of 2 the second may exceed
    // 39, so a plain division by 40 would give a wrong result.
    EXPECT_EQ(TKsefDerReader(DerHex("06028837")).ReadOid(), QStringLiteral("2.999"));
    EXPECT_EQ(TKsefDerReader(DerHex("06032B0601")).ReadOid(), QStringLiteral("1.3.6.1"));
    EXPECT_EQ(TKsefDerReader(DerHex("04810501020304050A")).ReadOctetString(), DerHex("0102030405")) << "long form for a short length";
    // The leading 00 just keeps the number positive and is dropped, but a lone 00 stays as the
    // value zero.
    EXPECT_EQ(TKsefDerReader(DerHex("02020080")).ReadInteger(), DerHex("80"));
    EXPECT_EQ(TKsefDerReader(DerHex("020100")).ReadInteger(), DerHex("00"));
    EXPECT_EQ(TKsefDerReader(DerHex("020900" "0102030405060708")).ReadInteger(), DerHex("0102030405060708"));
    // Eight content bytes are accepted because the first is zero and seven remain. Eight
    // significant bytes are refused in the table below.
    EXPECT_EQ(TKsefDerReader(DerHex("020800FFFFFFFFFFFFFF")).ReadSmallInteger(), 0xFFFFFFFFFFFFFFLL);
    // The first content byte gives the number of unused bits, here 0, and is not part of the
    // result.
    EXPECT_EQ(TKsefDerReader(DerHex("03030000FF")).ReadBitString(), DerHex("00FF"));

    TKsefDerReader empty{QByteArray()};
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.PeekTag(), 0);
}

TEST(KsefDerReaderTest, FaultsGiveTheirTexts)
{
    // The 30.. rows take the length apart. 80 is the indefinite form, 85 announces five length
    // bytes, 82 announces two but one follows, and 84 80000000 is a readable length that is too
    // large.
    const struct {
        const char* Hex;
        std::function<void(TKsefDerReader&)> Read;
        const char* Text;
    } cases[] = {
        {"30", [](TKsefDerReader& r) { r.ReadRaw(); }, "nieoczekiwany koniec danych."},
        {"3080", [](TKsefDerReader& r) { r.ReadRaw(); }, "nieobsługiwana długość elementu."},
        {"3085000000000100", [](TKsefDerReader& r) { r.ReadRaw(); }, "nieobsługiwana długość elementu."},
        {"308280", [](TKsefDerReader& r) { r.ReadRaw(); }, "nieoczekiwany koniec danych."},
        {"3084800000000000", [](TKsefDerReader& r) { r.ReadRaw(); }, "za długi element."},
        {"3004010203", [](TKsefDerReader& r) { r.ReadRaw(); }, "element dłuższy niż dane."},
        {"1F0100", [](TKsefDerReader& r) { r.ReadRaw(); }, "nieobsługiwany znacznik wielobajtowy."},
        {"020180", [](TKsefDerReader& r) { r.ReadInteger(); }, "oczekiwano liczby nieujemnej."},
        {"0200", [](TKsefDerReader& r) { r.ReadInteger(); }, "pusta liczba całkowita."},
        {"02080102030405060708", [](TKsefDerReader& r) { r.ReadSmallInteger(); }, "za duża liczba całkowita."},
        {"030201FF", [](TKsefDerReader& r) { r.ReadBitString(); }, "ciąg bitów z nieużywanymi bitami."},
        {"0600", [](TKsefDerReader& r) { r.ReadOid(); }, "pusty identyfikator OID."},
        {"06022A86", [](TKsefDerReader& r) { r.ReadOid(); }, "niedokończony identyfikator OID."},
        {"060B2AFFFFFFFFFFFFFFFFFF7F", [](TKsefDerReader& r) { r.ReadOid(); }, "za duży element identyfikatora OID."},
        {"0400", [](TKsefDerReader& r) { r.ReadContent(0x02); }, "oczekiwano znacznika 02, jest 04."},
    };
    for (const auto& c : cases) {
        // A fresh reader for each row, so a failed read cannot affect the next one.
        TKsefDerReader reader(DerHex(c.Hex));
        EXPECT_EQ(MessageOf<EKsefDer>([&] { c.Read(reader); }), kDerPrefix + QString::fromUtf8(c.Text)) << c.Hex;
    }
}

TEST(KsefDerReaderTest, TryReadAndTagMismatchLeaveThePosition)
{
    TKsefDerReader reader(DerHex("0401AA020105"));
    QByteArray content;
    // The data hold 04 01 AA and then 02 01 05. Asking for 02 first returns false, asking for 30
    // through ReadContent throws, and the 04 element can still be read after both.
    EXPECT_FALSE(reader.TryRead(0x02, content));
    EXPECT_TRUE(content.isEmpty());
    EXPECT_FALSE(MessageOf<EKsefDer>([&] { reader.ReadContent(0x30); }).startsWith(QStringLiteral("<no")));
    EXPECT_TRUE(reader.TryRead(0x04, content));
    EXPECT_EQ(content, DerHex("AA"));
    EXPECT_EQ(reader.ReadSmallInteger(), 5);
    EXPECT_TRUE(reader.AtEnd());

    // A constructed element is read through its own reader; the outer one moves past it.
    TKsefDerReader outer(DerHex("3006020101020102020103"));
    // Length 06 covers the two integers 1 and 2, so the inner reader ends there and the outer one
    // continues with 3.
    TKsefDerReader inner = outer.ReadSequence();
    EXPECT_EQ(inner.ReadSmallInteger(), 1);
    EXPECT_EQ(inner.ReadSmallInteger(), 2);
    EXPECT_TRUE(inner.AtEnd()) << "the window ends with the sequence";
    EXPECT_EQ(outer.ReadSmallInteger(), 3);
}

TEST(KsefDerReaderTest, FixedWidthAndLeadingZeros)
{
    EXPECT_EQ(FixedWidthUnsigned(DerHex("0001"), 4), DerHex("00000001"));
    EXPECT_EQ(FixedWidthUnsigned(DerHex("00"), 3), DerHex("000000"));
    // Five bytes fit into four here because the first is zero; five significant bytes throw
    // instead of being cut.
    EXPECT_EQ(FixedWidthUnsigned(DerHex("0001020304"), 4), DerHex("01020304")) << "a leading zero does not count";
    EXPECT_EQ(MessageOf<EKsefDer>([] { FixedWidthUnsigned(DerHex("0102030405"), 4); }), QStringLiteral("Liczba nie mieści się w 4 bajtach."));
    // Empty input and a run of zeros both give a single 00, so the result has at least one byte.
    // Zeros after the first significant byte stay.
    EXPECT_EQ(StripLeadingZeros(QByteArray()), DerHex("00"));
    EXPECT_EQ(StripLeadingZeros(DerHex("000000")), DerHex("00"));
    EXPECT_EQ(StripLeadingZeros(DerHex("0000AB00")), DerHex("AB00"));
}
