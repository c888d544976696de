/*
 * Checks the zip writer and reader against each other and against outside judges: raw libzip,
 * zlib's crc32 and the unzip program. Helpers at the top produce repeatable content and archives
 * that the writer under test would not make, such as one with a climbing name or one with a false
 * size. Each test works in its own Temp folder, writes an archive, opens it with TZipReader and
 * compares names, sizes, checksums and bytes. The refusal tests also look at the disk afterwards,
 * because a failed extraction must leave no file behind.
 */
#include "platform/zip/Zip.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

namespace {

// The fixed seed gives the same bytes on each run, and a shorter call returns a prefix of a longer
// one. Every seventh byte comes from the generator and the six others are letters from 'a' to 'm'
// picked by position, so index 0 is noise and index 1 is 'b'. The result deflates well without
// being trivially repetitive.
QByteArray ZipTestBytes(int ASize)
{
    QByteArray b;
    b.reserve(ASize);
    quint32 x = 12345;
    for (int i = 0; i < ASize; ++i) {
        x = x * 1103515245u + 12345u;
        b.append(static_cast<char>((i % 7 == 0) ? (x >> 16) : 'a' + i % 13));
    }
    return b;
}

// A failed ASSERT here returns from this helper, not from the test that called it. The file is
// closed when f goes out of scope, so a reader opened after the call sees all the data.
void WriteZipTestFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// An archive written with raw libzip, so names our writer refuses can be stored.
void WriteRawZip(const QString& APath, const char* AName, const QByteArray& AData)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip reads it during zip_close, so
    // AData has to stay alive until then.
    zip_source_t* s = zip_source_buffer(z, AData.constData(), static_cast<zip_uint64_t>(AData.size()), 0);
    ASSERT_GE(zip_file_add(z, AName, s, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// One deflated entry whose headers claim APretendedSize bytes (ZIP64 sizes); the data is an empty stream.
QByteArray ZipWithClaimedSize(quint64 APretendedSize)
{
    QByteArray out;
    // Zip fields are little-endian: the low byte goes first, and the wider writers are built from
    // this one in the same order.
    auto u16 = [&](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    auto u64 = [&](quint64 v) { u32(quint32(v & 0xFFFFFFFFu)); u32(quint32(v >> 32)); };
    const QByteArray name("big.bin");
    // The length is explicit because the second byte is a NUL, which would otherwise end the
    // string. The two bytes are a final deflate block holding just the end mark, so they unpack to
    // nothing and a CRC of 0 is right for them.
    const QByteArray data("\x03\x00", 2);
    // Two 8-byte sizes make the 16 bytes announced here. With the 4 bytes of id and length the
    // field takes 20, the number both headers give as their extra length.
    auto zip64 = [&] { u16(0x0001); u16(16); u64(APretendedSize); u64(quint64(data.size())); };
    // 0xFFFFFFFF in both 32-bit size fields tells a reader to take the sizes from the ZIP64 field
    // that follows the name.
    u32(0x04034b50); u16(45); u16(0); u16(8); u16(0); u16(0x21); u32(0); u32(0xFFFFFFFFu); u32(0xFFFFFFFFu);
    u16(quint16(name.size())); u16(20); out.append(name); zip64(); out.append(data);
    // Taken after the local entry is complete: 30 bytes of header, 7 of name, 20 of extra field
    // and 2 of data put the central directory at offset 59.
    const quint32 cdStart = quint32(out.size());
    u32(0x02014b50); u16(45); u16(45); u16(0); u16(8); u16(0); u16(0x21); u32(0); u32(0xFFFFFFFFu); u32(0xFFFFFFFFu);
    u16(quint16(name.size())); u16(20); u16(0); u16(0); u16(0); u32(0); u32(0); out.append(name); zip64();
    const quint32 cdSize = quint32(out.size()) - cdStart;
    u32(0x06054b50); u16(0); u16(0); u16(1); u16(1); u32(cdSize); u32(cdStart); u16(0);
    return out;
}

} // namespace

// Adds nothing to the base, which supplies Temp; GoogleTest builds a new fixture object for each
// test.
class ZipTest : public TTempDirTest {};

// Blocks of every kind for the parallel writer: text that compresses, random bytes that do not (a
// deflated block bigger than its input), runs of zeros, and an odd tail after the last full block.
TEST_F(ZipTest, ParallelDeflateWritesAStandardArchiveOnAnyNumberOfThreads)
{
    QByteArray data = ZipTestBytes(2 * 1048576);
    // A xorshift state must not be zero, or it would stay zero and the noise would turn into
    // compressible zeros.
    quint64 x = 88172645463325252ull;
    // The extra 4099 bytes push the zeros and the tail off the 1 MiB grid, so a block of that size
    // can hold two kinds of data.
    for (int i = 0; i < 1048576 + 4099; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        data.append(static_cast<char>(x));
    }
    data.append(QByteArray(1048576, '\0'));
    data.append(ZipTestBytes(777));
    WriteZipTestFile(Temp.FilePath("dane.bin"), data);
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // A machine without unzip fails the test instead of skipping it.
    ASSERT_FALSE(unzip.isEmpty()) << "scripts/setup installs unzip";
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        const QString zip = Temp.FilePath(QStringLiteral("p%1/a.zip").arg(threads));
        // Each thread count gets its own folder, so the listing below sees what this one writer
        // left there.
        QDir().mkpath(QFileInfo(zip).absolutePath());
        TZipWriter w(zip);
        w.SetThreadCount(threads);
        w.AddFile(QStringLiteral("dane.bin"), Temp.FilePath("dane.bin"));
        w.AddData(QStringLiteral("żółć.txt"), "zażółć gęślą jaźń");
        w.AddData(QStringLiteral("pusty.txt"), QByteArray());
        w.Close();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permissions: the owner can
        // read and write, nobody else can.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(QDir(QFileInfo(zip).absolutePath()).entryList(QDir::Files), QStringList{"a.zip"}); // no temporary left

        // libzip with its local/central consistency check.
        TZipReader r(zip);
        // ASSERT rather than EXPECT, since the lines below index the entries.
        ASSERT_EQ(r.Count(), 3);
        EXPECT_EQ(r.Entry(0).Name, "dane.bin");
        EXPECT_EQ(r.Entry(0).Size, static_cast<quint64>(data.size()));
        EXPECT_EQ(r.Entry(0).Method, 8);
        // The noise is about 1 MiB of a little over 4 MiB and cannot shrink, so a result below
        // half shows that the text and zeros did.
        EXPECT_LT(r.Entry(0).CompressedSize, r.Entry(0).Size / 2);
        EXPECT_EQ(r.Entry(0).Crc, crc);
        EXPECT_NO_THROW(r.VerifyAll());
        EXPECT_EQ(r.ReadEntry(0), data);
        EXPECT_EQ(r.ReadEntry(r.FindEntry(QStringLiteral("żółć.txt"))), QByteArray("zażółć gęślą jaźń"));
        EXPECT_EQ(r.ReadEntry(2), QByteArray());

        // Info-ZIP's own test of every entry, and its listing of the names.
        QProcess p;
        p.start(unzip, {QStringLiteral("-t"), zip});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
        p.start(unzip, {QStringLiteral("-Z1"), zip});
        ASSERT_TRUE(p.waitForFinished(60000));
        // The listing has one name per line and ends with a newline; SkipEmptyParts drops the
        // empty piece after it.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                  (QStringList{"dane.bin", QStringLiteral("żółć.txt"), "pusty.txt"}));
    }
}

TEST_F(ZipTest, WritesAndReadsBackEntriesWithSizesAndCrc)
{
    // The 17 bytes over 3 MiB leave a short last piece.
    const QByteArray big = ZipTestBytes(3 * 1048576 + 17); // more than one block
    WriteZipTestFile(Temp.FilePath("big.bin"), big);
    {
        TZipWriter w(Temp.FilePath("a.zip"));
        w.AddFile("big.bin", Temp.FilePath("big.bin"));
        w.AddData(QStringLiteral("żółć.txt"), "zażółć");
        w.Close();
    }
    TZipReader r(Temp.FilePath("a.zip"));
    ASSERT_EQ(r.Count(), 2);
    // The false turns off case matching. The next lookup uses the default, which is exact, and
    // gets -1 for the same name.
    const int i = r.FindEntry("BIG.BIN", false);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(r.FindEntry("BIG.BIN"), -1);
    EXPECT_EQ(r.Entry(i).Size, static_cast<quint64>(big.size()));
    EXPECT_LT(r.Entry(i).CompressedSize, r.Entry(i).Size); // deflated
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(big.constData()), static_cast<uInt>(big.size())));
    EXPECT_EQ(r.Entry(i).Crc, crc);
    EXPECT_EQ(r.ComputeCrc(i), crc);
    r.ExtractToFile(i, Temp.FilePath("out.bin"));
    QFile out(Temp.FilePath("out.bin"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), big);
    EXPECT_EQ(r.ReadEntry(r.FindEntry(QStringLiteral("żółć.txt"))), QByteArray("zażółć"));
    // The entry is 3145745 bytes and the limit 100, so the read throws instead of returning a cut
    // result.
    EXPECT_THROW(r.ReadEntry(i, 100), EZipError);
}

TEST_F(ZipTest, EntryNamesNeverLeaveTheTargetFolder)
{
    const struct {
        const char* Name;
        bool Allowed;
    } cases[] = {
        {"a.txt", true},      {"sub/a.txt", true},     {"sub\\a.txt", true},  {"../a.txt", false},
        {"sub/../../a", false}, {"/etc/passwd", false}, {"C:\\x.txt", false},  {"./a", false},
        {"", false},          {"sub/", true},
    };
    for (const auto& c : cases) {
        const QString p = TZipReader::SafeTargetPath(Temp.Path(), QString::fromUtf8(c.Name));
        // An empty path is how SafeTargetPath says no. A backslash counts as a separator and is
        // accepted, while "./a" is refused although it would stay inside.
        EXPECT_EQ(!p.isEmpty(), c.Allowed) << c.Name;
        if (!p.isEmpty()) {
            EXPECT_TRUE(p.startsWith(Temp.Path() + "/")) << c.Name;
        }
    }

    QDir().mkpath(Temp.FilePath("target"));
    // Extracted naively into target, this entry would land beside it in Temp, which is where the
    // check below looks.
    WriteRawZip(Temp.FilePath("evil.zip"), "../evil.txt", "x");
    TZipReader r(Temp.FilePath("evil.zip"));
    EXPECT_THROW(r.ExtractToFolder(0, Temp.FilePath("target")), EZipError);
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("evil.txt")));

    // A link inside the folder pointing outside does not carry the entry out.
    QDir().mkpath(Temp.FilePath("outside"));
    ASSERT_TRUE(QFile::link(Temp.FilePath("outside"), Temp.FilePath("target/link")));
    // This name has the same shape as the accepted "sub/a.txt", so the refusal has to come from
    // what is on the disk, not from the name.
    WriteRawZip(Temp.FilePath("link.zip"), "link/x.txt", "x");
    TZipReader r2(Temp.FilePath("link.zip"));
    EXPECT_THROW(r2.ExtractToFolder(0, Temp.FilePath("target")), EZipError);
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("outside/x.txt")));

    WriteRawZip(Temp.FilePath("ok.zip"), "sub/ok.txt", "ok");
    TZipReader r3(Temp.FilePath("ok.zip"));
    EXPECT_EQ(r3.ExtractToFolder(0, Temp.FilePath("target")), Temp.FilePath("target/sub/ok.txt"));

    // The writer applies the rule already when an entry is added, before any Close.
    TZipWriter w(Temp.FilePath("w.zip"));
    EXPECT_THROW(w.AddData("../x", "x"), EZipError);
}

TEST_F(ZipTest, DamagedOrForeignFilesAreRefusedAndLeaveNothing)
{
    WriteZipTestFile(Temp.FilePath("text.zip"), "to nie jest archiwum");
    EXPECT_THROW(TZipReader(Temp.FilePath("text.zip")), EZipError);
    EXPECT_THROW(TZipReader(Temp.FilePath("missing.zip")), EZipError);

    // Stored (not deflated) content, then one byte of it changed: the CRC check must catch it.
    const QByteArray data = ZipTestBytes(200000);
    {
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(Temp.FilePath("bad.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        zip_source_t* s = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t idx = zip_file_add(z, "d.bin", s, 0);
        // Without compression the content sits in the archive as it is, so the search below can
        // find a piece of it.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    QFile f(Temp.FilePath("bad.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray all = f.readAll();
    const qsizetype at = all.indexOf(data.mid(1000, 64));
    // A miss gives -1, and 0 is impossible for content because the local header comes first.
    ASSERT_GT(at, 0);
    all[at] = static_cast<char>(all[at] ^ 0x5a);
    // readAll left the position at the end, so without the seek the changed copy would be
    // appended.
    f.seek(0);
    f.write(all);
    f.close();
    // Opening succeeds, since the headers are untouched; the damage shows during extraction, after
    // output may have begun.
    TZipReader r(Temp.FilePath("bad.zip"));
    EXPECT_THROW(r.ExtractToFile(0, Temp.FilePath("d.bin")), EZipError);
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("d.bin")));
}

TEST_F(ZipTest, UnclosedWriterLeavesTheOldFile)
{
    WriteZipTestFile(Temp.FilePath("keep.zip"), "old");
    {
        TZipWriter w(Temp.FilePath("keep.zip"));
        // The writer is destroyed here without Close, and the file must keep its three old bytes.
        w.AddData("a", "b");
    }
    QFile f(Temp.FilePath("keep.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(ZipTest, ClaimedSizeBeyondTheFreeSpaceIsRefusedBeforeWriting)
{
    WriteZipTestFile(Temp.FilePath("huge.zip"), ZipWithClaimedSize(quint64(1) << 52)); // 4 PiB
    TZipReader r(Temp.FilePath("huge.zip"));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Entry(0).Size, quint64(1) << 52);
    try {
        r.ExtractToFile(0, Temp.FilePath("big.bin"));
        ADD_FAILURE() << "extracted";
    } catch (const EZipError& e) {
        // This claim is also impossible for two bytes of data, so the message shows that free
        // space is checked before plausibility.
        EXPECT_TRUE(e.Message().startsWith("Za mało miejsca na dysku, aby rozpakować big.bin")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("big.bin")));
    EXPECT_THROW(r.ReadEntry(0), EZipError);

    // A claim its two bytes of deflate could never hold, and a claim above the caller's cap.
    WriteZipTestFile(Temp.FilePath("bomb.zip"), ZipWithClaimedSize(200 * 1048576));
    TZipReader b(Temp.FilePath("bomb.zip"));
    try {
        b.ExtractToFile(0, Temp.FilePath("bomb.bin"));
        ADD_FAILURE() << "extracted";
    } catch (const EZipError& e) {
        EXPECT_TRUE(e.Message().contains("jest uszkodzone: plik big.bin ma zapisany rozmiar 200.0 MB")) << e.what();
    }
    WriteZipTestFile(Temp.FilePath("cap.zip"), ZipWithClaimedSize(1000));
    EXPECT_THROW(TZipReader(Temp.FilePath("cap.zip")).ExtractToFile(0, Temp.FilePath("cap.bin"), 999), EZipError);
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("bomb.bin")));
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("cap.bin")));

    // A small claim over a stream that ends early: the entry is short, nothing is left behind.
    WriteZipTestFile(Temp.FilePath("short.zip"), ZipWithClaimedSize(1000));
    TZipReader s(Temp.FilePath("short.zip"));
    EXPECT_THROW(s.ExtractToFile(0, Temp.FilePath("short.bin")), EZipError);
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("short.bin")));
}

TEST_F(ZipTest, ArchiveInMemoryIsStandardAndTouchesNoFile)
{
    const QByteArray big = ZipTestBytes(2 * 1048576 + 5);
    TZipWriter w(Temp.FilePath("nie-powstanie.zip"));
    w.AddData(QStringLiteral("1.xml"), "<a/>");
    w.AddData(QStringLiteral("2.xml"), big);
    const QByteArray bytes = w.CloseToMemory();
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("nie-powstanie.zip")));
    // Has to run before kopia.zip is written to the same folder.
    EXPECT_TRUE(QDir(Temp.Path()).entryList(QDir::Files).isEmpty());
    // Closing to memory works once per writer.
    EXPECT_THROW(w.CloseToMemory(), EZipError);
    WriteZipTestFile(Temp.FilePath("kopia.zip"), bytes);
    TZipReader r(Temp.FilePath("kopia.zip"));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.ReadEntry(r.FindEntry(QStringLiteral("1.xml"))), QByteArray("<a/>"));
    EXPECT_EQ(r.ReadEntry(r.FindEntry(QStringLiteral("2.xml"))), big);
    EXPECT_EQ(r.Entry(1).Method, 8);

    TZipWriter files(Temp.FilePath("x.zip"));
    files.AddFile(QStringLiteral("k.zip"), Temp.FilePath("kopia.zip"));
    // A writer that took content through AddFile accepts it and refuses later, when asked to close
    // to memory.
    EXPECT_THROW(files.CloseToMemory(), EZipError);
}
