/*
 * Exercises the document store against real files in a temporary folder: how names and relative
 * paths are built, how a copy is placed and checked, and how a set of documents is exported to a
 * zip with a CSV index. The first two tests call static functions and need no store. The others
 * use a fixture that makes an empty root and one source file, then passes a source, a relative
 * path and a hash to Put and looks at the disk itself: bytes, mode bits, times and leftover files.
 * Refusals are checked by their exact Polish message, so a change of wording in the store breaks
 * these tests.
 */
#include "archive/store/uDocumentStore.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "platform/zip/Zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The tests reach Put and Remove through this struct alone, while the reading methods are called
// on the store directly. Both functions only forward, so results and exceptions arrive unchanged.
struct TDocumentStoreWrites {
    static bool Put(TDocumentStore& AStore, const QString& ASource, const QString& ARelative, const QString& ASha256)
    {
        return AStore.Put(ASource, ARelative, ASha256);
    }
    static void Remove(TDocumentStore& AStore, const QString& ARelative) { AStore.Remove(ARelative); }
};

namespace {

// An unopened file and an empty file both give an empty array, so a comparison tells something
// only when the expected bytes are not empty.
QByteArray ReadBytes(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first and replaces earlier content. ASSERT_TRUE needs a void function
// and leaves only this helper, so after a failed open the calling test still runs on.
void WriteBytes(const QString& AFile, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(AFile).path());
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AData);
}

// Gives 64 lower-case hex digits; a test that wants the other letter case converts the result
// itself.
QString Sha(const QByteArray& AData) { return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex()); }

// Each test gets its own instance, hence a new temporary folder, an empty root and a newly written
// source file.
class DocumentStoreTest : public ::testing::Test {
protected:
    bool Put(const QString& ASource, const QString& ARelative, const QString& ASha256)
    {
        return TDocumentStoreWrites::Put(Store, ASource, ARelative, ASha256);
    }
    void Remove(const QString& ARelative) { TDocumentStoreWrites::Remove(Store, ARelative); }

    // The root is passed with a trailing slash on purpose of comparison:
    // FullPathRefusesUnsafePaths expects Root() to return it without one.
    DocumentStoreTest() : Root(Temp.FilePath(QStringLiteral("archiwum"))), Store(Root + QStringLiteral("/"))
    {
        QDir().mkpath(Root);
        Source = Temp.FilePath(QStringLiteral("Faktura FV-12.pdf"));
        WriteBytes(Source, Content);
    }
    // Members are initialised in the order declared here: Root is built from Temp and Store from
    // Root, so these three must keep their order. Content gets its value before the constructor
    // body runs, which is why the body can already write it to Source.
    TTempDir Temp;
    QString Root;
    TDocumentStore Store;
    QString Source;
    // 17 + 70000 = 70017 bytes, more than 64 KiB, so a copy or hash that stopped after a first
    // block of that size would show as a mismatch.
    QByteArray Content = QByteArray("%PDF-1.4 faktura ") + QByteArray(70000, 'x');
    // Has the form that RelativePathFor returns, but the eight hex digits are fixed text and not
    // computed from Content. Put is expected to take the path as given.
    QString Relative = QStringLiteral("1234563218/2025/03/2025-03-14_3a5c0e71_Faktura FV-12.pdf");
};

} // namespace

TEST(DocumentStoreNames, SafeNamesAndRelativePaths)
{
    // Six forbidden characters and one control character give seven underscores: each is replaced
    // by itself, and a run is not merged.
    EXPECT_EQ(TDocumentStore::SafeFileName(QStringLiteral("\"*<>?|\x01")), QStringLiteral("_______"));
    // A name with nothing left after trimming falls back to a fixed word, so a stored file still
    // has a name.
    EXPECT_EQ(TDocumentStore::SafeFileName(QStringLiteral("   ")), QStringLiteral("dokument"));
    // The backslash counts as a separator on this platform too, so only the last part is kept.
    // Polish letters and the space inside the name stay.
    EXPECT_EQ(TDocumentStore::SafeFileName(QStringLiteral("C:\\skany\\Łódź faktura.pdf")), QStringLiteral("Łódź faktura.pdf"));
    // Controls that reorder the shown text never reach a stored name.
    EXPECT_EQ(TDocumentStore::SafeFileName(QStringLiteral("faktura\u202Efdp.exe")), QStringLiteral("fakturafdp.exe"));
    // Six direction controls of different kinds (embedding, isolates, marks) sit between the
    // letters; all six are dropped, not replaced by underscores.
    EXPECT_EQ(DocumentStoredName(QStringLiteral("\u202Ab\u2066c\u2069\u200Fd\u061Ce\u200Ef.pdf")), QStringLiteral("bcdef.pdf"));
    // 146 + 4 = 150 characters are cut to 100, and the cut is taken from the stem: 96 letters plus
    // ".pdf".
    const QString longPdf = QString(146, QLatin1Char('a')) + QStringLiteral(".pdf");
    EXPECT_EQ(TDocumentStore::SafeFileName(longPdf), QString(96, QLatin1Char('a')) + QStringLiteral(".pdf"));
    // Here the part after the stem is 11 characters with its dot. It is not kept as an extension,
    // so the 150 characters are simply cut to the first 100.
    const QString longExtension = QString(139, QLatin1Char('b')) + QStringLiteral(".abcdefghij");
    EXPECT_EQ(TDocumentStore::SafeFileName(longExtension), QString(100, QLatin1Char('b')));

    // One minute before midnight: the path must keep the 14th, so the time part may not round the
    // date up.
    const TDateTime added = EncodeDateTime(2025, 3, 14, 23, 59, 0, 0);
    // Only the first eight hash digits enter the name, in lower case: 3A5C0E71FFFF becomes
    // 3a5c0e71.
    EXPECT_EQ(TDocumentStore::RelativePathFor(QStringLiteral("1234563218"), added, QStringLiteral("3A5C0E71FFFF"), QStringLiteral("Faktura FV-12.pdf")),
              QStringLiteral("1234563218/2025/03/2025-03-14_3a5c0e71_Faktura FV-12.pdf"));
    // A blank NIP gets a folder of its own, so the path keeps the same number of levels.
    EXPECT_EQ(TDocumentStore::RelativePathFor(QStringLiteral(" "), added, QStringLiteral("abcdef01"), QStringLiteral("a.pdf")),
              QStringLiteral("bez-NIP/2025/03/2025-03-14_abcdef01_a.pdf"));
    EXPECT_EQ(MessageOf<EDocumentError>([] { TDocumentStore(QStringLiteral("  ")); }), QStringLiteral("Nie ustawiono folderu dokumentów."));
}

TEST(DocumentStoreNames, CheckFolder)
{
    TTempDir temp;
    // One variable serves all the calls below, so the last check proves that success clears the
    // reason left by an earlier failure.
    QString reason;
    EXPECT_FALSE(TDocumentStore::CheckFolder(QStringLiteral(" "), reason));
    EXPECT_EQ(reason, QStringLiteral("Podaj folder dokumentów."));
    // A relative name is refused for its form, with a different message from the one for a full
    // path that does not exist.
    EXPECT_FALSE(TDocumentStore::CheckFolder(QStringLiteral("skany"), reason));
    EXPECT_EQ(reason, QStringLiteral("Folder dokumentów skany musi być pełną ścieżką (dysk albo udział sieciowy)."));
    const QString missing = temp.FilePath(QStringLiteral("brak"));
    EXPECT_FALSE(TDocumentStore::CheckFolder(missing, reason));
    EXPECT_EQ(reason, QStringLiteral("Folder dokumentów %1 nie istnieje.").arg(missing));
    EXPECT_TRUE(TDocumentStore::CheckFolder(temp.Path(), reason));
    EXPECT_TRUE(reason.isEmpty());
}

TEST_F(DocumentStoreTest, FullPathRefusesUnsafePaths)
{
    EXPECT_EQ(Store.Root(), Root);
    // Backslashes are turned into slashes before the root is put in front.
    EXPECT_EQ(Store.FullPath(QStringLiteral("a\\b.pdf")), Root + QStringLiteral("/a/b.pdf"));
    // Only a component ".." leads out of the root; two dots inside a name are a name.
    EXPECT_EQ(Store.FullPath(QStringLiteral("x/faktura..pdf")), Root + QStringLiteral("/x/faktura..pdf"));
    EXPECT_EQ(Store.FullPath(QStringLiteral("..x/a.pdf")), Root + QStringLiteral("/..x/a.pdf"));
    // The list covers ".." in the middle, at the end and at the start, with either separator and
    // with a blank before the dots, then absolute paths of three kinds and a blank path. The
    // message must quote the path as it was passed, not its converted form.
    for (const char* bad : {"x/../a.pdf", "x\\..\\a.pdf", "x/ ../a.pdf", "x/..", "../a.pdf", "/etc/passwd", "C:\\a.pdf", "\\\\serwer\\a.pdf", "  "})
        EXPECT_EQ(MessageOf<EDocumentError>([&] { Store.FullPath(QString::fromLatin1(bad)); }),
                  QStringLiteral("Nieprawidłowa ścieżka pliku dokumentu: %1").arg(QString::fromLatin1(bad)))
            << bad;
}

TEST_F(DocumentStoreTest, PutStoresAVerifiedReadOnlyCopyOnce)
{
    // The upper-case hash shows that Put compares digests without regard to letter case. True
    // means that a new copy was made.
    EXPECT_TRUE(Put(Source, Relative, Sha(Content).toUpper()));
    const QString stored = Store.FullPath(Relative);
    EXPECT_EQ(ReadBytes(stored), Content);
    EXPECT_EQ(TDocumentStore::FileSha256(stored), Sha(Content));
    EXPECT_TRUE(TDocumentStore::IsReadOnly(stored));
    // Private to the user whatever the umask, as every file the program writes.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(stored).constData(), &st), 0);
    // The mask 07777 takes in the special bits as well, so the mode must be exactly read for the
    // owner and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0400u) << std::oct << (st.st_mode & 07777);
    // QDir::Hidden is needed to see a leftover whose name starts with a dot.
    EXPECT_TRUE(QDir(QFileInfo(stored).path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary copy left";
    EXPECT_EQ(Store.Check(Relative, Sha(Content)), TDocumentFileCheck::dfcOk);

    // Putting the same content again returns false, and the unchanged time shows that the stored
    // file was not written a second time.
    const QDateTime before = QFileInfo(stored).lastModified();
    EXPECT_FALSE(Put(Source, Relative, Sha(Content)));
    EXPECT_EQ(QFileInfo(stored).lastModified(), before);

    // The same path with other content is an error, even though the hash passed here is right for
    // its source.
    const QString other = Temp.FilePath(QStringLiteral("inny.pdf"));
    WriteBytes(other, "inna treść");
    EXPECT_EQ(MessageOf<EDocumentError>([&] { Put(other, Relative, Sha("inna treść")); }),
              QStringLiteral("W folderze dokumentów jest już inny plik %1.").arg(Relative));

    // The hash belongs to a different text than the source, so the copy fails its check. Neither
    // the target nor a temporary file may remain, which the two checks after the call confirm.
    const QString second = QStringLiteral("bez-NIP/2025/03/2025-03-14_aaaaaaaa_inny.pdf");
    EXPECT_EQ(MessageOf<EDocumentError>([&] { Put(other, second, Sha("coś innego")); }),
              QStringLiteral("Kopia pliku inny.pdf w folderze dokumentów różni się od oryginału - plik nie został dodany."));
    EXPECT_FALSE(QFileInfo::exists(Store.FullPath(second)));
    EXPECT_TRUE(QDir(QFileInfo(Store.FullPath(second)).path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The stored copy has mode 0400, so the write permission has to be given back before
    // WriteBytes can change it.
    TDocumentStore::SetReadOnly(stored, false);
    WriteBytes(stored, "podmieniony");
    EXPECT_EQ(Store.Check(Relative, Sha(Content)), TDocumentFileCheck::dfcChanged);
    // Remove does not depend on the content: the altered file is deleted, and Check then moves
    // from changed to missing.
    Remove(Relative);
    EXPECT_EQ(Store.Check(Relative, Sha(Content)), TDocumentFileCheck::dfcMissing);
    Remove(Relative); // a missing file is no error
    EXPECT_EQ(DocumentFileCheckText(TDocumentFileCheck::dfcChanged), QStringLiteral("plik zmieniony"));
}

// The folder is shared: a level replaced by a link must not let the store write or delete outside it.
TEST_F(DocumentStoreTest, LinksNeverLeadOutOfTheRoot)
{
    const QString outside = Temp.FilePath(QStringLiteral("poza"));
    QDir().mkpath(outside + QStringLiteral("/03"));
    // The file has the same name as the last part of Relative, so once the year folder is a link,
    // Relative would resolve to exactly this file.
    const QString victim = outside + QStringLiteral("/03/2025-03-14_3a5c0e71_Faktura FV-12.pdf");
    WriteBytes(victim, Content);
    QDir().mkpath(Root + QStringLiteral("/1234563218"));
    // Only the middle level is a link. The folder above it is real, so checking the first or the
    // last component alone would not find it.
    ASSERT_TRUE(QFile::link(outside, Root + QStringLiteral("/1234563218/2025")));

    const QString refused = QStringLiteral("Nieprawidłowa ścieżka pliku dokumentu: %1").arg(Relative);
    EXPECT_EQ(MessageOf<EDocumentError>([&] { Put(Source, Relative, Sha(Content)); }), refused);
    EXPECT_EQ(MessageOf<EDocumentError>([&] { Remove(Relative); }), refused);
    // This target does not exist yet, so the refusal has to come from the linked folder and not
    // from a file already there. The count of one below shows that nothing was written outside.
    EXPECT_EQ(MessageOf<EDocumentError>([&] { Put(Source, QStringLiteral("1234563218/2025/03/nowy.pdf"), Sha(Content)); }),
              QStringLiteral("Nieprawidłowa ścieżka pliku dokumentu: 1234563218/2025/03/nowy.pdf"));
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_EQ(QDir(outside + QStringLiteral("/03")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A stored file replaced by a link is refused too, and SetReadOnly never follows one.
    const QString file = Root + QStringLiteral("/x/plik.pdf");
    QDir().mkpath(Root + QStringLiteral("/x"));
    // Now the folder is real and the last component is the link, pointing to a file whose content
    // even has the right hash.
    ASSERT_TRUE(QFile::link(victim, file));
    // Checking reads it as changed: that row is reported and the others are checked on.
    EXPECT_EQ(MessageOf<EDocumentError>([&] { EXPECT_EQ(Store.Check(QStringLiteral("x/plik.pdf"), Sha(Content)), TDocumentFileCheck::dfcChanged); }),
              QString());
    // FullPath throws for a path with "..", but Check reports it as changed, so one bad row does
    // not stop a run over many documents.
    EXPECT_EQ(Store.Check(QStringLiteral("x/../plik.pdf"), Sha(Content)), TDocumentFileCheck::dfcChanged);
    EXPECT_FALSE(MessageOf<EDocumentError>([&] { TDocumentStore::SetReadOnly(file, true); }).isEmpty());
    // If the call above had followed the link, the outside file would now be read-only.
    EXPECT_FALSE(TDocumentStore::IsReadOnly(victim));
}

TEST_F(DocumentStoreTest, ZipCopyWithItsIndex)
{
    const QString zipFile = Temp.FilePath(QStringLiteral("kopie/archiwum.zip"));
    // Starts at -1 so that the 0 below proves ExportZip sets the counter even for an empty list.
    int missing = -1;
    EXPECT_EQ(Store.ExportZip({}, zipFile, missing), 0);
    EXPECT_EQ(missing, 0);
    {
        // The block ends this reader before the next export replaces the file at the same path.
        TZipReader zip(zipFile);
        ASSERT_EQ(zip.Count(), 1);
        EXPECT_EQ(zip.Entry(0).Name, QStringLiteral("dokumenty.csv"));
        // Even an empty export has its index: the UTF-8 byte order mark, one header row with
        // semicolons, and CRLF at the end.
        EXPECT_EQ(zip.ReadEntry(0), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Id;Plik;Ścieżka;Skrót SHA-256;Rozmiar (B);Stan;Rodzaj;Numer;"
                                                                               "Data dokumentu;NIP kontrahenta;Kontrahent;Kwota brutto;Waluta;"
                                                                               "Dodano;Dodał;Uwagi;W kopii\r\n").toUtf8());
    }
    EXPECT_EQ(QFileInfo(zipFile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    ASSERT_TRUE(Put(Source, Relative, Sha(Content)));
    // The values are picked for the CSV rules: a semicolon and quotes inside text, and fields that
    // start with "-", "=" or "@".
    TArchiveDocument present = NewArchiveDocument(1, TDocumentSource::dsoFile);
    present.Id = 5;
    present.FileName = QStringLiteral("Faktura;12.pdf");
    present.RelativePath = Relative;
    present.Sha256 = Sha(Content);
    present.Size = Content.size();
    present.Number = QStringLiteral("-5");
    present.ContractorName = QStringLiteral("=1+1");
    present.HasAmount = true;
    present.GrossAmount = Currency::FromString(QStringLiteral("1234.5"));
    present.DocumentDate = EncodeDate(2025, 3, 14);
    present.AddedAt = EncodeDateTime(2025, 3, 14, 23, 59, 0, 0);
    present.AddedBy = QStringLiteral("@admin");
    present.Notes = QStringLiteral("mówi \"pilne\"");
    TArchiveDocument absent = present;
    absent.Id = 6;
    absent.FileName = QStringLiteral("brak.pdf");
    absent.RelativePath = QStringLiteral("bez-NIP/2025/03/brak.pdf");
    // GrossAmount keeps its copied 1234.5, so the empty column checked below has to come from
    // HasAmount.
    absent.HasAmount = false;
    // The result counts the files packed and the last argument those not found, so a missing file
    // does not make the export fail.
    EXPECT_EQ(Store.ExportZip({present, absent}, zipFile, missing), 1);
    EXPECT_EQ(missing, 1);
    TZipReader zip(zipFile);
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(zip.ReadEntry(zip.FindEntry(Relative)), Content);
    const QStringList lines = QString::fromUtf8(zip.ReadEntry(zip.FindEntry(QStringLiteral("dokumenty.csv")))).split(QStringLiteral("\r\n"));
    // Header, two rows and the empty piece after the final CRLF make four.
    ASSERT_EQ(lines.size(), 4);
    // A field with a semicolon or a quote is enclosed in quotes, and inner quotes are doubled. A
    // leading "-", "=" or "@" gets an apostrophe in front, so a spreadsheet shows text instead of
    // running a formula. The amount 1234.5 is written as 1234,50, and the empty field after the
    // date is the unset NIP.
    EXPECT_EQ(lines[1], QStringLiteral("5;\"Faktura;12.pdf\";%1;%2;%3;do opisania;nieokreślony;'-5;2025-03-14;;'=1+1;1234,50;PLN;"
                                       "2025-03-14 23:59;'@admin;\"mówi \"\"pilne\"\"\";tak")
                            .arg(Relative, Sha(Content))
                            .arg(Content.size()));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("6;brak.pdf;"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";;PLN;2025-03-14 23:59;'@admin;\"mówi \"\"pilne\"\"\";brak pliku"))) << lines[2].toStdString();

    // A failed export keeps the earlier copy byte for byte.
    const QByteArray earlier = ReadBytes(zipFile);
    TArchiveDocument unsafe = present;
    // The good document stands first in the list, so the export has to refuse the whole set
    // because of the second one.
    unsafe.RelativePath = QStringLiteral("../poza.pdf");
    const QString message = MessageOf<EDocumentError>([&] { Store.ExportZip({present, unsafe}, zipFile, missing); });
    // Only the start is compared, since the text after the colon gives the cause.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można zapisać kopii plików archiwum.zip: "))) << message.toStdString();
    EXPECT_EQ(ReadBytes(zipFile), earlier);
}
