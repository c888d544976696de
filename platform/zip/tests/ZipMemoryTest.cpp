// Archives held in memory: the fixtures were made once by independent tools (7-Zip's WinZip AES-256,
// which writes AE-2 without a CRC; Info-ZIP's traditional encryption written to a pipe, so with a data
// descriptor and the time as check byte; libzip's AES-128 turned into AE-1 with its real CRC; 7-Zip's
// LZMA; Python's zipfile for the longest comment and a code page 852 name), the odd cases patched here.

#include "platform/zip/Zip.h"

#include "platform/testing/MessageOf.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray ZipFixture(const char* AName)
{
    QFile f(QStringLiteral(ARDENO_SOURCE_DIR "/platform/zip/tests/data/") + QString::fromLatin1(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName;
    return f.readAll();
}

const QByteArray Text = ZipFixture("a.txt");

// Flips one byte of an entry's stored data (after its local header).
QByteArray Tampered(const QByteArray& AArchive, int AByte)
{
    QByteArray b = AArchive;
    const int nameLength = static_cast<uchar>(b[26]) | static_cast<uchar>(b[27]) << 8;
    const int extraLength = static_cast<uchar>(b[28]) | static_cast<uchar>(b[29]) << 8;
    b[30 + nameLength + extraLength + AByte] = static_cast<char>(b[30 + nameLength + extraLength + AByte] ^ 0x55);
    return b;
}

TEST(ZipMemoryTest, EncryptedEntriesExtractWithTheirPassword)
{
    const struct {
        const char* File;
        quint16 Vendor;
        quint8 Strength;
        QByteArray Content;
    } cases[] = {
        {"aes256.zip", 2, 3, Text},
        {"ae1.zip", 1, 1, QByteArray("Seria;Numer;PESEL\r\nZA;1234567;85031510002\r\n")},
        {"trad-dd.zip", 0, 0, Text},
    };
    for (const auto& c : cases) {
        const TZipReader zip(ZipFixture(c.File), QString::fromLatin1(c.File));
        ASSERT_EQ(zip.Count(), 1) << c.File;
        const TZipEntryInfo& e = zip.Entry(0);
        EXPECT_TRUE(e.Encrypted && zip.HasEncrypted()) << c.File;
        EXPECT_EQ(e.AesVendor, c.Vendor) << c.File;
        EXPECT_EQ(e.AesStrength, c.Strength) << c.File;
        EXPECT_EQ(zip.Extract(0, QStringLiteral("Tajne1")), c.Content) << c.File;
        EXPECT_EQ(MessageOf([&] { zip.Extract(0, QStringLiteral("zle-haslo")); }),
                  QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(e.Name)) << c.File;
        EXPECT_THROW(zip.Extract(0, QStringLiteral("zle-haslo")), EZipPasswordError) << c.File;
        EXPECT_THROW(zip.Extract(0, QString()), EZipPasswordError) << c.File;
        EXPECT_EQ(MessageOf([&] { zip.Extract(0, QString()); }),
                  QStringLiteral("Plik %1 w archiwum ZIP jest zaszyfrowany - podaj hasło.").arg(e.Name)) << c.File;
        EXPECT_EQ(zip.Extract(0, QStringLiteral("Tajne1")), c.Content) << c.File << ": the entries stay after a failure";
    }
    const TZipReader aes(ZipFixture("aes256.zip"), QStringLiteral("aes256.zip"));
    EXPECT_EQ(aes.Entry(0).Method, 99);
    EXPECT_EQ(aes.Entry(0).AesMethod, 8);
    EXPECT_EQ(aes.Entry(0).Crc, 0u) << "AE-2 carries no CRC";
}

TEST(ZipMemoryTest, DamageAndWrongPasswordsAreToldApart)
{
    // One changed byte of AES data fails at the authentication code, AE-1 and AE-2 alike.
    for (const char* file : {"aes256.zip", "ae1.zip"}) {
        const TZipReader zip(Tampered(ZipFixture(file), 20), QString::fromLatin1(file));
        const QString m = MessageOf([&] { zip.Extract(0, QStringLiteral("Tajne1")); });
        EXPECT_EQ(m, QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES).").arg(zip.Entry(0).Name)) << file;
    }
    // A traditional entry: damage after the header, or a wrong password passing the one-byte check, is
    // always a wrong password.
    const TZipReader trad(Tampered(ZipFixture("trad-dd.zip"), 20), QStringLiteral("trad-dd.zip"));
    EXPECT_THROW(trad.Extract(0, QStringLiteral("Tajne1")), EZipPasswordError);
    // These passwords pass the scheme's one-byte check (worked out once with the published algorithm);
    // inflation or the CRC then fails, and it is still told as a wrong password.
    const TZipReader original(ZipFixture("trad-dd.zip"), QStringLiteral("trad-dd.zip"));
    for (const char* password : {"proba359", "proba370", "proba616"}) {
        EXPECT_THROW(original.Extract(0, QString::fromLatin1(password)), EZipPasswordError) << password;
        EXPECT_EQ(MessageOf([&] { original.Extract(0, QString::fromLatin1(password)); }),
                  QStringLiteral("Nieprawidłowe hasło do pliku a.txt w archiwum ZIP.")) << password;
    }
    EXPECT_EQ(original.Extract(0, QStringLiteral("Tajne1")), Text);
    // A stored entry with a changed byte fails its CRC.
    const QByteArray stored = ZipFixture("cp852.zip");
    const TZipReader plain(Tampered(stored, 1), QStringLiteral("cp852.zip"));
    EXPECT_EQ(MessageOf([&] { plain.Extract(0, QString()); }),
              QStringLiteral("Plik %1 w archiwum ZIP jest uszkodzony (suma kontrolna).").arg(plain.Entry(0).Name));
    // Deflated data that does not inflate.
    const TZipReader comment(Tampered(ZipFixture("comment.zip"), 3), QStringLiteral("comment.zip"));
    const QString inflate = MessageOf([&] { comment.Extract(0, QString()); });
    EXPECT_TRUE(inflate == QStringLiteral("Plik a.txt w archiwum ZIP jest uszkodzony (dane spakowane).") ||
                inflate == QStringLiteral("Plik a.txt w archiwum ZIP jest uszkodzony (suma kontrolna)."))
        << inflate.toStdString();
}

TEST(ZipMemoryTest, DirectoryNamesCommentsAndMethods)
{
    const TZipReader cp852(ZipFixture("cp852.zip"), QStringLiteral("cp852.zip"));
    EXPECT_EQ(cp852.Entry(0).Name, QString::fromUtf8("zaświadczenie_łódź.txt"));
    EXPECT_EQ(cp852.IndexOf(QString::fromUtf8("ZAświadczenie_łódź.TXT")), 0);
    EXPECT_EQ(cp852.IndexOf(QString::fromUtf8("zaŚwiadczenie_łódź.txt")), -1) << "only ASCII letters fold";
    EXPECT_EQ(cp852.Extract(0, QString()), QByteArray("cp852\n"));
    EXPECT_FALSE(cp852.HasEncrypted());

    const QByteArray longComment = ZipFixture("comment.zip");
    const TZipReader comment(longComment, QStringLiteral("comment.zip"));
    EXPECT_EQ(comment.Extract(0, QString()), QString::fromUtf8("komentarz na końcu archiwum\n").toUtf8());
    EXPECT_EQ(MessageOf([&] { TZipReader(longComment + "#", QStringLiteral("x.zip")); }),
              QStringLiteral("To nie jest archiwum ZIP albo archiwum jest uszkodzone.")) << "the end record hidden behind more than 65 535 bytes";

    const TZipReader lzma(ZipFixture("lzma.zip"), QStringLiteral("lzma.zip"));
    EXPECT_EQ(MessageOf([&] { lzma.Extract(0, QString()); }),
              QStringLiteral("Plik a.txt jest spakowany nieobsługiwaną metodą kompresji (14) - spakuj go metodą Deflate."));

    const QByteArray empty = QByteArray::fromHex("504b0506") + QByteArray(18, '\0');
    EXPECT_TRUE(TZipReader::IsZip(empty));
    EXPECT_EQ(TZipReader(empty, QStringLiteral("pusty.zip")).Count(), 0);
    EXPECT_TRUE(TZipReader::IsZip(longComment));
    EXPECT_FALSE(TZipReader::IsZip("PK"));
    EXPECT_FALSE(TZipReader::IsZip("<?xml version=\"1.0\"?>"));

    const TZipReader nested(ZipFixture("nested.zip"), QStringLiteral("nested.zip"));
    const TZipReader inner(nested.Extract(0, QString()), QStringLiteral("nested.zip/inner.zip"));
    EXPECT_EQ(inner.Extract(inner.IndexOf(QStringLiteral("A.TXT")), QString()), Text);
    EXPECT_EQ(MessageOf([&] { inner.Extract(1, QString()); }), QStringLiteral("Indeks 1 poza zakresem archiwum ZIP (0..0)."));
    EXPECT_THROW(inner.Extract(-1, QString()), ERangeError);
}

// The end record and the directory as the table of refusals says, over patched copies.
TEST(ZipMemoryTest, ForeignAndDamagedArchivesAreRefused)
{
    const QByteArray good = ZipFixture("cp852.zip");
    const int end = static_cast<int>(good.lastIndexOf(QByteArray::fromHex("504b0506")));
    const auto patched = [&](int AOffset, const QByteArray& ABytes) {
        QByteArray b = good;
        b.replace(AOffset, ABytes.size(), ABytes);
        return b;
    };
    const int directory = static_cast<int>(good.indexOf(QByteArray::fromHex("504b0102")));
    const struct {
        const char* What;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"not a zip", QByteArray("Seria;Numer\r\n"), "To nie jest archiwum ZIP albo archiwum jest uszkodzone."},
        {"ZIP64 entry count", patched(end + 10, QByteArray::fromHex("ffff")), "Archiwa ZIP64 nie są obsługiwane."},
        {"ZIP64 directory offset", patched(end + 16, QByteArray::fromHex("ffffffff")), "Archiwa ZIP64 nie są obsługiwane."},
        {"another disk", patched(end + 4, QByteArray::fromHex("0100")), "Archiwa ZIP wieloczęściowe nie są obsługiwane."},
        {"ZIP64 before the disk", patched(end + 4, QByteArray::fromHex("0100")).replace(end + 10, 2, QByteArray::fromHex("ffff")),
         "Archiwa ZIP64 nie są obsługiwane."},
        {"directory signature", patched(directory, QByteArray("XXXX")), "Archiwum ZIP jest uszkodzone albo niepełne."},
        {"directory past the end", patched(end + 16, QByteArray::fromHex("ffffff00")), "Archiwum ZIP jest uszkodzone albo niepełne."},
        {"name past the end", patched(directory + 28, QByteArray::fromHex("ff7f")), "Archiwum ZIP jest uszkodzone albo niepełne."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { TZipReader(c.Bytes, QStringLiteral("x.zip")); }), QString::fromUtf8(c.Message)) << c.What;

    // Strong encryption (flag bit 6) is refused before anything is read.
    QByteArray strong = ZipFixture("trad-dd.zip");
    const int strongDirectory = static_cast<int>(strong.indexOf(QByteArray::fromHex("504b0102")));
    strong[strongDirectory + 8] = static_cast<char>(strong[strongDirectory + 8] | 0x40);
    const TZipReader zip(strong, QStringLiteral("x.zip"));
    EXPECT_EQ(MessageOf([&] { zip.Extract(0, QStringLiteral("Tajne1")); }),
              QStringLiteral("Plik a.txt jest zaszyfrowany nieobsługiwaną metodą (PKWARE strong encryption)."));
    // An entry whose local header is gone.
    const TZipReader noHeader(patched(0, QByteArray("XXXX")), QStringLiteral("x.zip"));
    EXPECT_EQ(MessageOf([&] { noHeader.Extract(0, QString()); }), QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne."));
}

// An entry is refused before it is unpacked when it is bigger than allowed or than its data can hold.
TEST(ZipMemoryTest, SizeCapsHoldBeforeAnythingIsUnpacked)
{
    TZipWriter w{QString()};
    w.AddData(QStringLiteral("zera.bin"), QByteArray(4 * 1024 * 1024, '\0'));
    const QByteArray bomb = w.CloseToMemory();
    const TZipReader zip(bomb, QStringLiteral("bomba.zip"));
    EXPECT_EQ(MessageOf([&] { zip.Extract(0, QString(), 1024 * 1024); }),
              QStringLiteral("Plik zera.bin w archiwum bomba.zip jest za duży: po rozpakowaniu 4.0 MB, dopuszczalne 1.0 MB."));
    EXPECT_EQ(zip.Extract(0, QString()).size(), 4 * 1024 * 1024);
    // A directory entry claiming far more than its few compressed bytes can hold.
    QByteArray forged = bomb;
    const int directory = static_cast<int>(forged.indexOf(QByteArray::fromHex("504b0102")));
    forged.replace(directory + 24, 4, QByteArray::fromHex("00000040")); // 1 GiB
    const TZipReader lie(forged, QStringLiteral("bomba.zip"));
    EXPECT_TRUE(MessageOf([&] { lie.Extract(0, QString(), qint64(2) << 30); }).startsWith(QStringLiteral("Archiwum bomba.zip jest uszkodzone: plik zera.bin")));
}

} // namespace
