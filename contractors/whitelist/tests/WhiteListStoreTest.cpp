/*
 * Exercises the store of white-list hashes and account masks from both ends: a builder takes a
 * header, hashes and masks and writes one sealed file, and a reader opens that file and answers
 * look-ups. The header must be set before saving; hashes are reduced to 16-byte keys, which reach
 * the file sorted and without repeats. Some tests read or change the file's raw bytes, which ties
 * them to its layout: a 160-byte header, the active keys, the exempt keys, then 26-byte masks. A
 * change of that layout means changing the offsets used here.
 */
#include "contractors/whitelist/uWhiteListStore.h"
#include "WhiteListTestSupport.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The same seed gives the same 128-digit lower-case hash, so tests name a hash by its number and
// can ask for ones that were never added.
QString StoreTestHash(int ASeed) { return WhiteListHashText(QString::number(ASeed), 1); }

QString StoreTestError(const std::function<void()>& AAction) { return MessageOf<EWhiteListError>(AAction); }

class WhiteListStoreTest : public TTempDirTest {
protected:
    // A store of 300 active and 5 exempt hashes (one in both sections) and two masks of one bank.
    QString BuildSample(const QString& AName, const QString& ASourceHash = QString())
    {
        TWhiteListStoreBuilder builder;
        builder.SetHeader(EncodeDateTime(2024, 1, 2, 13, 0, 0, 0), 7);
        for (int i = 0; i < 300; ++i)
            builder.AddHash(TWhiteListSection::wssActive, StoreTestHash(i));
        builder.AddHash(TWhiteListSection::wssActive, StoreTestHash(5).toUpper()); // the same key again
        for (int i = 1000; i < 1004; ++i)
            builder.AddHash(TWhiteListSection::wssExempt, StoreTestHash(i));
        // Seed 7 is in the active section as well, which lets Find show which section wins. It
        // brings the exempt count to 5.
        builder.AddHash(TWhiteListSection::wssExempt, StoreTestHash(7));
        // The third mask repeats the first, so two remain. They are added in descending order, so
        // MasksForBank has to return them in another order than they came.
        builder.AddMask(QStringLiteral("XX10901014YYYYXXXXXXXXXXXX"));
        builder.AddMask(QStringLiteral("XX10901014XXXXYYYYXXXXXXXX"));
        builder.AddMask(QStringLiteral("XX10901014YYYYXXXXXXXXXXXX"));
        builder.SetSourceHash(ASourceHash);
        const QString path = Temp.FilePath(AName);
        Info = builder.SaveToFile(path);
        return path;
    }
    TWhiteListFileInfo Info;
};

} // namespace

TEST_F(WhiteListStoreTest, BuildsSortedDistinctKeysAndAnswersLookUps)
{
    const QString source = WhiteListHashText(QStringLiteral("plik"), 1);
    const QString path = BuildSample(QStringLiteral("dane/20240102.qevwl"), source.toUpper());
    EXPECT_EQ(Info.ActiveCount, 300);
    EXPECT_EQ(Info.ExemptCount, 5);
    EXPECT_EQ(Info.MaskCount, 2);
    EXPECT_EQ(Info.FileDate, EncodeDate(2024, 1, 2));
    EXPECT_EQ(Info.SourceHash, source);
    // 305 keys of 16 bytes and two masks of 26 follow the 160-byte header: 160 + 4880 + 52 = 5092
    // bytes. A repeated key or mask that was kept would show up here.
    EXPECT_EQ(QFileInfo(path).size(), 160 + 16 * 305 + 26 * 2);
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(QDir(Temp.FilePath(QStringLiteral("dane"))).entryList(QDir::Files), QStringList{QStringLiteral("20240102.qevwl")});

    TWhiteListStore store(path);
    EXPECT_EQ(store.FileDate(), EncodeDate(2024, 1, 2));
    EXPECT_EQ(store.Transformations(), 7);
    EXPECT_EQ(store.SourceHash(), source);
    EXPECT_GT(store.BuiltAt(), EncodeDate(2020, 1, 1));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(i))) << i;
    EXPECT_FALSE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(1000)));
    EXPECT_TRUE(store.Contains(TWhiteListSection::wssExempt, StoreTestHash(1003).toUpper()));
    // Only the first 32 digits take part.
    EXPECT_TRUE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(9).left(32) + QString(96, u'0')));
    EXPECT_FALSE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(9).left(31)));
    // The 32nd digit is not hexadecimal: a look-up answers false for such text, whereas AddHash
    // throws.
    EXPECT_FALSE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(9).left(31) + u'g' + StoreTestHash(9).mid(32)));
    TWhiteListSection section = TWhiteListSection::wssExempt;
    EXPECT_TRUE(store.Find(StoreTestHash(7), section));
    EXPECT_EQ(section, TWhiteListSection::wssActive);
    EXPECT_TRUE(store.Find(StoreTestHash(1001), section));
    EXPECT_EQ(section, TWhiteListSection::wssExempt);
    // A miss also writes to section: it held wssExempt from the search before and comes back as
    // wssActive. Only the return value tells whether the hash was found.
    EXPECT_FALSE(store.Find(StoreTestHash(5000), section));
    EXPECT_EQ(section, TWhiteListSection::wssActive);
    EXPECT_EQ(store.MasksForBank(QStringLiteral("10901014")),
              (QStringList{QStringLiteral("XX10901014XXXXYYYYXXXXXXXX"), QStringLiteral("XX10901014YYYYXXXXXXXXXXXX")}));
    EXPECT_TRUE(store.MasksForBank(QStringLiteral("12345678")).isEmpty());
    EXPECT_EQ(store.Info().ActiveCount, 300);
}

TEST(WhiteListStoreBuilder, RawHashWithOneNonHexByteAnywhereIsRefused)
{
    // The bytes next to each range of digits, a high byte and a zero, in the key's part and in the rest.
    const QByteArray good = StoreTestHash(1).toLatin1();
    const char bad[] = {'/', ':', '@', 'G', '`', 'g', '\x80', '\0', ' '};
    // Places 0, 15, 16 and 31 are the edges of the two 16-digit halves of the key; 32, 100 and 127
    // lie behind it. Those digits take no part in look-ups but must still be valid.
    for (const int at : {0, 15, 16, 31, 32, 100, 127})
        for (const char c : bad) {
            TWhiteListStoreBuilder builder;
            QByteArray hash = good;
            hash[at] = c;
            EXPECT_TRUE(StoreTestError([&] { builder.AddHash(TWhiteListSection::wssActive, hash.constData(), hash.size()); })
                            .startsWith(QStringLiteral("Nieprawidłowy skrót w pliku płaskim: ")))
                << "byte " << int(static_cast<unsigned char>(c)) << " at " << at;
            EXPECT_EQ(builder.GetCount(TWhiteListSection::wssActive), 0);
        }
    TWhiteListStoreBuilder builder;
    const QByteArray upper = good.toUpper();
    builder.AddHash(TWhiteListSection::wssActive, upper.constData(), upper.size());
    builder.AddHash(TWhiteListSection::wssActive, good.constData(), good.size());
    // Both spellings give one key, yet the count is 2: before saving, GetCount counts what was
    // added, and repeats are dropped only by SaveToFile.
    EXPECT_EQ(builder.GetCount(TWhiteListSection::wssActive), 2);
}

TEST_F(WhiteListStoreTest, BuilderRefusesBadInputBeforeWriting)
{
    TWhiteListStoreBuilder builder;
    EXPECT_EQ(StoreTestError([&] { builder.SaveToFile(Temp.FilePath(QStringLiteral("x.qevwl"))); }),
              QStringLiteral("Brak nagłówka pliku płaskiego (data generowania danych)."));
    EXPECT_TRUE(QDir(Temp.Path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(StoreTestError([&] { builder.SetHeader(0, 1); }), QStringLiteral("Nieprawidłowa data pliku płaskiego."));
    EXPECT_EQ(StoreTestError([&] { builder.SetHeader(EncodeDate(2024, 1, 2), 0); }), QStringLiteral("Nieprawidłowa liczba transformacji skrótu: 0."));
    EXPECT_EQ(StoreTestError([&] { builder.AddHash(TWhiteListSection::wssActive, QStringLiteral("abc")); }),
              QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"abc\"."));
    EXPECT_EQ(StoreTestError([&] { builder.AddHash(TWhiteListSection::wssActive, QString(200, u'z')); }),
              QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%1\".").arg(QString(140, u'z')));
    EXPECT_EQ(StoreTestError([&] { builder.AddMask(QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXXXX")); }),
              QStringLiteral("Nieprawidłowa maska rachunku wirtualnego w pliku płaskim: \"XXXXXXXXXXXXXXXXXXXXXXXXXX\"."));

    // An invalid source hash is written as zeros and read back as unknown; the info keeps it as set.
    builder.SetHeader(EncodeDate(2024, 1, 2), 1);
    builder.SetSourceHash(QStringLiteral("ABC"));
    // The refusals above leave the builder usable. It holds no hashes and no masks by now, so this
    // also shows that an empty store can be saved and opened.
    const TWhiteListFileInfo info = builder.SaveToFile(Temp.FilePath(QStringLiteral("20240102.qevwl")));
    EXPECT_EQ(info.SourceHash, QStringLiteral("abc"));
    EXPECT_EQ(TWhiteListStore(Temp.FilePath(QStringLiteral("20240102.qevwl"))).SourceHash(), QString());
}

TEST_F(WhiteListStoreTest, DamagedFilesAreRefused)
{
    const QString path = BuildSample(QStringLiteral("20240102.qevwl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const auto write = [&](const QByteArray& AData) {
        const QString p = Temp.FilePath(QStringLiteral("zly.qevwl"));
        QFile out(p);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(AData);
        return p;
    };
    // Writes AValue over four bytes at AOffset, lowest byte first: 3 becomes 03 00 00 00.
    const auto patched = [&](int AOffset, std::int32_t AValue) {
        QByteArray d = good;
        for (int i = 0; i < 4; ++i)
            d[AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
        return d;
    };
    const QString notStore = QStringLiteral("nie jest plikiem danych białej listy lub jest uszkodzony.");
    const QString size = QStringLiteral("jest uszkodzony (nieprawidłowy rozmiar).");
    // The day 20240231 does not exist and gets the same ending as a file with one byte too many.
    // The last case, 100 bytes, is shorter than the header alone.
    const struct {
        QByteArray Data;
        QString Ending;
    } cases[] = {
        {good + 'x', size},
        {patched(12, 20240231), size},
        {patched(8, 3), notStore},
        {patched(32, 32), notStore},
        {patched(16, 0), notStore},
        {patched(20, -1), notStore},
        {good.left(100), notStore},
    };
    for (const auto& c : cases) {
        const QString p = write(c.Data);
        const QString message = StoreTestError([&] { TWhiteListStore store(p); });
        EXPECT_TRUE(message.endsWith(c.Ending)) << message.toStdString();
    }
    EXPECT_TRUE(StoreTestError([&] { TWhiteListStore store(Temp.FilePath(QStringLiteral("brak.qevwl"))); })
                    .startsWith(QStringLiteral("Nie można otworzyć pliku danych białej listy ")));
}

TEST_F(WhiteListStoreTest, ReplacingAStoreKeepsAnOpenReaderAnswering)
{
    const QString path = BuildSample(QStringLiteral("20240102.qevwl"));
    // Opened before the file is replaced, so it must keep answering from the 300 active keys it
    // was opened on, not from the one key written below.
    TWhiteListStore reader(path);
    // Linux renames over a file that is open: the reader keeps the old file, so no sharing error can arise.
    TWhiteListStoreBuilder builder;
    builder.SetHeader(EncodeDate(2024, 1, 2), 7);
    builder.AddHash(TWhiteListSection::wssActive, StoreTestHash(99999));
    builder.SaveToFile(path);
    EXPECT_TRUE(reader.Contains(TWhiteListSection::wssActive, StoreTestHash(10)));
    EXPECT_EQ(reader.ActiveCount(), 300);
    TWhiteListStore fresh(path);
    EXPECT_EQ(fresh.ActiveCount(), 1);
    EXPECT_FALSE(fresh.Contains(TWhiteListSection::wssActive, StoreTestHash(10)));
    EXPECT_EQ(QDir(Temp.Path()).entryList(QDir::Files), QStringList{QStringLiteral("20240102.qevwl")});
}

TEST_F(WhiteListStoreTest, LargeSectionsAnswerEveryKeyAlsoAfterRepeatedSearches)
{
    // Enough keys for the search to pass its remembered first levels and read blocks below them.
    TWhiteListStoreBuilder builder;
    builder.SetHeader(EncodeDate(2024, 1, 2), 1);
    // Even seeds only: 10,000 keys are stored, and the odd seeds looked up below must miss.
    for (int i = 0; i < 20000; i += 2)
        builder.AddHash(TWhiteListSection::wssExempt, StoreTestHash(i));
    builder.SaveToFile(Temp.FilePath(QStringLiteral("20240102.qevwl")));
    TWhiteListStore store(Temp.FilePath(QStringLiteral("20240102.qevwl")));
    // The second round searches with whatever the first one left remembered, so a wrongly kept
    // block would show as a changed answer.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(store.Contains(TWhiteListSection::wssExempt, StoreTestHash(i)), i % 2 == 0) << i;
    EXPECT_FALSE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(0)));
}

TEST(WhiteListStoreNames, FileNamesOfDays)
{
    EXPECT_EQ(TWhiteListStore::FileNameFor(EncodeDate(2019, 10, 18)), QStringLiteral("20191018.qevwl"));
    // The folder is ignored and the extension matches in upper case too. For the unsuitable names
    // below the result is 0, the date that SetHeader refuses.
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("/dane/20191018.QEVWL")), EncodeDate(2019, 10, 18));
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("/dane/20191018.tmp")), 0);
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("2019101.qevwl")), 0);
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("20190231.qevwl")), 0);
}

TEST_F(WhiteListStoreTest, ASealedStoreOpensOnlyUnchangedAndUnderItsKey)
{
    const QString path = BuildSample(QStringLiteral("20240102.qevwl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    {
        TWhiteListStore untouched(path);
        EXPECT_TRUE(untouched.Contains(TWhiteListSection::wssActive, StoreTestHash(42)));
    }
    const auto write = [&](const QByteArray& AData) {
        const QString p = Temp.FilePath(QStringLiteral("20240102-zmieniony.qevwl"));
        QFile out(p);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(AData);
        return p;
    };
    const auto flipped = [&](int AOffset) {
        QByteArray d = good;
        d[AOffset] = static_cast<char>(d[AOffset] ^ 0x01);
        return d;
    };
    const QString sealFails = QStringLiteral("został zmieniony poza programem albo zapisany z innym kluczem szyfrowania instalacji - "
                                             "program go nie użyje, a wykaz z tego dnia zostanie pobrany ponownie.");
    // Offsets follow the layout: key 10 of the active section, counted from zero, starts at 160 +
    // 160 = 320, and the exempt section at 160 + 4800 = 4960. The change five bytes from the end
    // turns an X of the last mask into a Y, a letter that masks do use. The seal fills the 32
    // bytes from 108 to 139, and the reserved zeros follow it.
    const struct {
        const char* Name;
        QByteArray Data;
        QString Ending;
    } cases[] = {
        {"a key planted in the active section", flipped(160 + 16 * 10 + 3), sealFails},
        {"a key in the exempt section", flipped(160 + 16 * 300 + 1), sealFails},
        {"a mask", flipped(good.size() - 5), sealFails},
        {"the build time", flipped(40), sealFails},
        {"the seal itself", flipped(108 + 31), sealFails},
        {"the reserved zeros", flipped(150), sealFails},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.Data, good) << c.Name;
        const QString p = write(c.Data);
        const QString message = StoreTestError([&] { TWhiteListStore store(p); });
        EXPECT_TRUE(message.endsWith(c.Ending)) << c.Name << ": " << message.toStdString();
    }

    // Another installation's key (a workstation without the shared key file) does not open it either.
    EXPECT_TRUE(StoreTestError([&] { TWhiteListStore store(path, QByteArray(32, 'k')); }).endsWith(sealFails));
    // A store of the earlier, unsealed format is refused so that the day is downloaded again.
    QByteArray earlier = good;
    earlier[8] = 1;
    std::fill(earlier.begin() + 108, earlier.begin() + 140, '\0');
    // This ending differs from the seal's, so the format number in byte 8 is looked at before the
    // seal.
    EXPECT_TRUE(StoreTestError([&] { TWhiteListStore store(write(earlier)); })
                    .endsWith(QStringLiteral("pochodzi z wcześniejszej wersji programu i nie ma zabezpieczenia - wykaz z tego dnia "
                                             "zostanie pobrany ponownie.")));
}

TEST_F(WhiteListStoreTest, KeysSpilledInRunsComeOutAsOneSortedDistinctSection)
{
    // Duplicates fall within one run and across runs, the two sections interleave, and each file is
    // checked against the keys worked out here, byte for byte.
    std::vector<std::pair<TWhiteListSection, QString>> input;
    // Index 0 holds the active keys and 1 the exempt ones. The sets sort and drop repeats without
    // the builder's help, which makes them an independent answer to compare with.
    std::array<std::set<TWhiteListHashKey>, 2> expected;
    // Of the 700 hashes 140 are exempt and 560 active. The 40 seeds return every 120 steps, and
    // 120 divides by 5, so a returning seed lands in the same section again. That leaves 101
    // distinct exempt keys (93 + 8) and 405 active ones (373 + 32).
    for (int i = 0; i < 700; ++i) {
        const auto section = i % 5 == 0 ? TWhiteListSection::wssExempt : TWhiteListSection::wssActive;
        const QString hash = StoreTestHash(i % 3 == 0 ? (i / 3) % 40 : 1000 + i); // every third one of 40 seeds again
        input.emplace_back(section, i % 7 == 0 ? hash.toUpper() : hash);
        TWhiteListHashKey key;
        ASSERT_TRUE(WhiteListKeyFromText(hash, key));
        expected[static_cast<std::size_t>(section)].insert(key);
    }
    QByteArray keyBytes;
    for (const auto& keys : expected)
        for (const TWhiteListHashKey& key : keys) {
            // Hi takes the first 8 bytes and Lo the next 8, both lowest byte first. The raw bytes
            // therefore need not rise from key to key: a Hi of 1 starts with 01, a Hi of 256 with
            // 00 01.
            char out[16];
            qToLittleEndian(key.Hi, out);
            qToLittleEndian(key.Lo, out + 8);
            keyBytes.append(out, 16);
        }

    // 80: 7 active runs and the 0 keys left in memory fill a merge of eight ways exactly, the exempt ones two.
    for (const std::size_t runKeys : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{80}, TWhiteListStoreBuilder::DefaultRunKeys}) {
        SCOPED_TRACE(runKeys);
        // With 1 key per run the 560 active keys make 560 runs, with 7 they make 80, and with 64
        // they make 8 runs and leave 48 keys in memory, one source more than a merge of eight ways
        // takes.
        TWhiteListStoreBuilder builder(runKeys);
        builder.SetHeader(EncodeDate(2024, 1, 2), 3);
        for (const auto& [section, hash] : input)
            builder.AddHash(section, hash);
        builder.AddMask(QStringLiteral("XX10901014YYYYXXXXXXXXXXXX"));
        EXPECT_EQ(builder.GetCount(TWhiteListSection::wssActive) + builder.GetCount(TWhiteListSection::wssExempt), 700);
        // Run sizes below the 560 active keys must send some of them to a file; a larger one keeps
        // them in memory until the save.
        EXPECT_EQ(builder.RunCount(TWhiteListSection::wssActive) > 0, runKeys < 560);
        const QString path = Temp.FilePath(QStringLiteral("20240102.qevwl"));
        const TWhiteListFileInfo info = builder.SaveToFile(path);
        EXPECT_EQ(info.ActiveCount, static_cast<int>(expected[0].size()));
        EXPECT_EQ(info.ExemptCount, static_cast<int>(expected[1].size()));
        EXPECT_EQ(builder.GetCount(TWhiteListSection::wssActive), info.ActiveCount);

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        EXPECT_EQ(data.mid(160, keyBytes.size()), keyBytes);
        EXPECT_EQ(data.mid(160 + keyBytes.size()), QByteArrayLiteral("XX10901014YYYYXXXXXXXXXXXX"));
        TWhiteListStore store(path); // the seal covers what was merged
        EXPECT_EQ(store.ActiveCount(), info.ActiveCount);
        EXPECT_TRUE(store.Contains(TWhiteListSection::wssExempt, StoreTestHash(0)));
        EXPECT_TRUE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(1001)));
        // Seed 1000 would need i = 0, which is divisible by 3 and uses seed 0 instead.
        EXPECT_FALSE(store.Contains(TWhiteListSection::wssActive, StoreTestHash(1000)));
    }
}

TEST_F(WhiteListStoreTest, KeysThatCannotGoToATemporaryFileAreRefused)
{
    const QByteArray saved = qgetenv("TMPDIR");
    // The folder does not exist, so a temporary file cannot be created in it. The variable belongs
    // to the whole process, hence the copy taken before.
    qputenv("TMPDIR", Temp.FilePath(QStringLiteral("brak/folderu")).toLocal8Bit());
    TWhiteListStoreBuilder builder(2);
    // With runs of two keys the first stays in memory; the second fills the run and makes the
    // builder write it out.
    builder.AddHash(TWhiteListSection::wssActive, StoreTestHash(1));
    const QString message = StoreTestError([&] { builder.AddHash(TWhiteListSection::wssActive, StoreTestHash(2)); });
    // Put back before the comparison below, so that tests run later in this process see the old
    // value. A null copy means that the variable was not set, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    EXPECT_EQ(message, QStringLiteral("Nie można utworzyć pliku tymczasowego na skróty pliku płaskiego."));
}
