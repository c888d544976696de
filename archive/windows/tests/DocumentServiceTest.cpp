/*
 * Runs the document archive service against a database and a folder on disk, and compares the
 * rows, the files and the messages to the user. A file enters through adding, folder import or
 * scanning, is stored once per company under a path built from its content, and is then described,
 * recognised, linked, rejected or deleted. Tests on shared folders open a second database beside
 * the first, since a file may go only when no database using the folder names it. A stub scanner
 * and stub OCR engines give fixed results, so expected texts and confidences can be traced to
 * them.
 */
#include "ArchiveTestSupport.h"

#include "ocr/tests/OcrTestSupport.h"
#include "archive/store/uDocumentFolderUsers.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QFileInfo>
#include <sys/stat.h>

// The store writes only for the archive service; the test puts a file in place as another copy would.
struct TDocumentStoreWrites {
    // The path and the checksum are given by the caller, so the file lands exactly where an
    // existing row expects it.
    static bool Put(TDocumentStore& AStore, const QString& ASource, const QString& ARelative, const QString& ASha256)
    {
        return AStore.Put(ASource, ARelative, ASha256);
    }
};

namespace {

using O = TDocumentAddOutcome;

// Builds the form in which the test session takes its rights: the area, a colon and the
// permission's code.
QString Right(TUserPermission ARight) { return QStringLiteral("DOCUMENTS:") + PermissionCode(ARight); }

// Notes the folder it was given and that folder's permissions, then either leaves one picture
// there or fails. The notes outlive the folder, which the service removes before the test can look
// at it.
class TCountingScanner : public IDocumentScanner {
public:
    explicit TCountingScanner(bool AFail) : FFail(AFail) {}
    bool Available(QString& AReason) override
    {
        AReason.clear();
        return true;
    }
    QString Acquire(const QString& AFolder) override
    {
        Folder = AFolder;
        // The permissions are read here because the folder exists only while the scan runs, and
        // before the throw below so that the failing case has them too.
        struct stat info {};
        ::stat(QFile::encodeName(AFolder).constData(), &info);
        // The mask drops the file type bits, leaving a value that can be compared with 0700.
        Mode = info.st_mode & 0777;
        if (FFail)
            throw EDocumentError(QStringLiteral("Skaner się zaciął."));
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString path = AFolder + QStringLiteral("/skan.png");
        page.save(path);
        return path;
    }
    QString Folder;
    unsigned Mode = 0;

private:
    bool FFail;
};

// Ignores the picture's content and returns one word with confidence 80. A confidence of 80 in a
// result therefore comes from here and from no real reading.
class TFixedEngine : public IOcrEngine {
public:
    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekTesseract; }
    QString Language() const override { return QStringLiteral("pol"); }
    TOcrPage Recognize(const TOcrImage& AImage) override
    {
        TOcrPage page;
        page.Engine = TOcrEngineKind::oekTesseract;
        page.Width = AImage.Width;
        page.Height = AImage.Height;
        page.Lines << MakeOcrLine({MakeOcrWord(QStringLiteral("skan"), {1, 1, 5, 5}, 80)});
        return page;
    }
};

// An invoice read as Tesseract reads one laid out in two columns: each row carries the seller's words at the
// left and the buyer's beyond a wide gap, as one line.
class TTwoColumnEngine : public TFixedEngine {
public:
    // The base fills in the engine and the page size; only its one line is replaced.
    TOcrPage Recognize(const TOcrImage& AImage) override
    {
        TOcrPage page = TFixedEngine::Recognize(AImage);
        page.Lines.clear();
        const auto row = [&page](int ATop, const QString& ALeft, const QString& ARight) {
            QList<TOcrWord> words;
            // Sets the words side by side, 10 units per character and 6 between words. "Hurtownia
            // Alfa Sp. z o.o." starts at 20 and ends at 254, so the gap to the buyer's column at
            // 400 is 146, far wider than the 6 inside a name.
            const auto place = [&](const QString& AText, int ALeftEdge) {
                int x = ALeftEdge;
                for (const QString& w : AText.split(u' ', Qt::SkipEmptyParts)) {
                    words << MakeOcrWord(w, {x, ATop, x + 10 * static_cast<int>(w.size()), ATop + 14}, 90);
                    x += 10 * static_cast<int>(w.size()) + 6;
                }
            };
            place(ALeft, 20);
            if (!ARight.isEmpty())
                place(ARight, 400);
            // Both columns go into one line on purpose; only the positions of the words still tell
            // them apart.
            page.Lines << MakeOcrLine(words);
        };
        row(20, QStringLiteral("Faktura VAT nr FV/3/2026"), QString());
        row(50, QStringLiteral("Sprzedawca:"), QStringLiteral("Nabywca:"));
        row(70, QStringLiteral("Hurtownia Alfa Sp. z o.o."), QStringLiteral("Biuro Rachunkowe Nowak"));
        row(90, QStringLiteral("ul. Polna 3"), QStringLiteral("ul. Krucza 5"));
        row(110, QStringLiteral("NIP: 123-456-32-18"), QStringLiteral("NIP: 526-025-02-74"));
        return page;
    }
};

} // namespace

// A file is recognised by its content within one company: the same path given twice yields one
// document and a duplicate that points to it, while another company gets a document of its own.
// The second half runs a mixed list to show that a refused file does not stop the ones after it.
TEST_F(ArchiveServiceTest, AddsEachContentOncePerCompanyAndRefusesWhatTheArchiveDoesNotTake)
{
    const QString pdf = NewFile(QStringLiteral("faktura.pdf"), QByteArray("%PDF-1.4 faktura"));
    const TDocumentAddResults first = Service.AddFiles(Company, {pdf, pdf}, TDocumentSource::dsoFile);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].Outcome, O::daoAdded);
    EXPECT_EQ(first[0].Message, QStringLiteral("Dodano plik faktura.pdf."));
    EXPECT_EQ(first[1].Outcome, O::daoDuplicate);
    EXPECT_EQ(first[1].DocumentId, first[0].DocumentId);
    EXPECT_EQ(first[1].Message, QStringLiteral("Plik faktura.pdf jest już w archiwum (faktura.pdf, dodany 2026-03-02)."));
    const TArchiveDocument stored = Stored(first[0].DocumentId);
    EXPECT_EQ(stored.AddedBy, QStringLiteral("jan"));
    EXPECT_EQ(FileCheck(stored.Id), TDocumentFileCheck::dfcOk);

    const int second = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7680002466"));
    const TDocumentAddResults other = Service.AddFiles(second, {pdf}, TDocumentSource::dsoFile);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].Outcome, O::daoAdded);
    EXPECT_NE(other[0].DocumentId, first[0].DocumentId);

    const QString exact = Source.FilePath(QStringLiteral("y.pdf"));
    const QString over = Source.FilePath(QStringLiteral("x.pdf"));
    // One file has exactly the largest size allowed and the other a single byte more, so the limit
    // itself is tested as allowed.
    for (const auto& [path, size] : {std::pair{exact, DocumentMaxFileSize}, std::pair{over, DocumentMaxFileSize + 1}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        // Growing the file after its four-byte signature reaches the size without writing the
        // content out.
        ASSERT_TRUE(f.resize(size));
    }
    // Results are compared with this table by index, so they have to come back in the order of the
    // list, refused files included.
    const struct {
        QString File;
        O Outcome;
        QString Message; // a prefix
    } cases[] = {
        {exact, O::daoAdded, QStringLiteral("Dodano plik y.pdf.")},
        {over, O::daoRejected, QStringLiteral("Plik x.pdf ma 50,0 MB - najwyżej 50 MB.")},
        // Two dots in a name lead nowhere: only a path component ".." is refused.
        {NewFile(QStringLiteral("faktura..pdf"), "%PDF kropki"), O::daoAdded, QStringLiteral("Dodano plik faktura..pdf.")},
        {Source.FilePath(QStringLiteral("brak.pdf")), O::daoError, QStringLiteral("Plik brak.pdf nie istnieje.")},
        {NewFile(QStringLiteral("opis.txt"), "tekst"), O::daoRejected,
         QStringLiteral("Plik opis.txt - nieobsługiwany rodzaj (obsługiwane: PDF, PNG, JPEG, TIFF, BMP, GIF).")},
        {NewFile(QStringLiteral("pusty.png"), QByteArray()), O::daoRejected, QStringLiteral("Plik pusty.png jest pusty.")},
    };
    QStringList files;
    for (const auto& c : cases)
        files << c.File;
    const TDocumentAddResults results = Service.AddFiles(Company, files, TDocumentSource::dsoFile);
    ASSERT_EQ(results.size(), std::size(cases));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, cases[i].Outcome) << cases[i].File.toStdString();
        EXPECT_TRUE(results[i].Message.startsWith(cases[i].Message)) << results[i].Message.toStdString();
        EXPECT_EQ(results[i].SourceFile, cases[i].File);
    }
    // The added ones are y.pdf and faktura..pdf; x.pdf, opis.txt and pusty.png are rejected and
    // brak.pdf is the error. Only the first problem is quoted in full.
    EXPECT_EQ(AddResultsSummary(results), QStringLiteral("Dodano 2, już w archiwum 0, odrzucono 3, błędy 1. Plik x.pdf ma 50,0 MB - najwyżej 50 MB."));
    // Four rows: faktura.pdf in each of the two companies, y.pdf and faktura..pdf. Neither the
    // duplicate nor the refused files leave a row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM dokument")).toInt(), 4);
}

// A missing folder setting matters only when there is something to store, so an empty list passes
// and a single file is refused.
TEST_F(ArchiveServiceTest, ImportTakesOnlyArchiveFilesAndAnEmptyListNeedsNoFolder)
{
    TDocumentService noFolder(&Repo, QString());
    EXPECT_TRUE(noFolder.AddFiles(Company, {}, TDocumentSource::dsoFile).empty());
    EXPECT_EQ(MessageOf([&] { noFolder.AddFiles(Company, {NewFile(QStringLiteral("a.pdf"), "%PDF a")}, TDocumentSource::dsoFile); }),
              QStringLiteral("Nie ustawiono folderu dokumentów - ustaw folder wspólny dla wszystkich stanowisk (np. \\\\serwer\\QEV\\Dokumenty)."));

    const QString folder = Source.FilePath(QStringLiteral("import"));
    WriteArchiveTestFile(folder + QStringLiteral("/skan.pdf"), "%PDF skan");
    WriteArchiveTestFile(folder + QStringLiteral("/notatka.txt"), "notatka");
    WriteArchiveTestFile(folder + QStringLiteral("/pod/drugi.png"), "PNG drugi");
    const TDocumentAddResults flat = Service.ImportFolder(Company, folder, false);
    // The text file gives no result at all: an import passes over other kinds, while AddFiles
    // above reports them as rejected.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].Outcome, O::daoAdded);
    EXPECT_EQ(Stored(flat[0].DocumentId).Source, TDocumentSource::dsoFolder);
    // With subfolders the count is 2. The file imported a moment ago is listed again, and
    // pod/drugi.png joins it.
    EXPECT_EQ(Service.ImportFolder(Company, folder, true).size(), 2u);
    EXPECT_EQ(MessageOf([&] { Service.ImportFolder(Company, folder + QStringLiteral("/nie"), false); }),
              QStringLiteral("Folder %1/nie nie istnieje.").arg(folder));
}

// Both a good scan and a failing one must leave no folder behind, since it holds pictures of
// documents. The scanner's own error has to reach the caller unchanged.
TEST_F(ArchiveServiceTest, TheScannerWorksInAPrivateFolderThatIsAlwaysRemoved)
{
    for (const bool fail : {false, true}) {
        auto scanner = std::make_shared<TCountingScanner>(fail);
        const QString error = MessageOf([&] {
            const TDocumentAddResults r = Service.Scan(Company, scanner);
            // An ASSERT inside a lambda leaves only the lambda; the checks after the call still
            // run.
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].Outcome, O::daoAdded);
            EXPECT_EQ(Stored(r[0].DocumentId).FileName, QStringLiteral("skan.png"));
            EXPECT_EQ(Stored(r[0].DocumentId).Source, TDocumentSource::dsoScanner);
        });
        EXPECT_EQ(error, fail ? QStringLiteral("Skaner się zaciął.") : QString());
        EXPECT_TRUE(QFileInfo(scanner->Folder).fileName().startsWith(QStringLiteral("QEV-Skany-"))) << scanner->Folder.toStdString();
        // Only the owner may read, write or enter the folder while the scan is in it.
        EXPECT_EQ(scanner->Mode, 0700u);
        EXPECT_FALSE(QFileInfo::exists(scanner->Folder)) << fail;
    }
    EXPECT_EQ(MessageOf([&] { Service.Scan(Company, nullptr); }), QStringLiteral("Brak skanera."));
}

// Three companies without a NIP lead to the same path for the same content, so several rows can
// name one file. The file has to survive a failed add and the deletion of one row, and go with the
// last.
TEST_F(ArchiveServiceTest, AFileSharedByTwoCompaniesStaysWhileARowNamesIt)
{
    // Companies kept without a NIP (a foundation, a private person) share the folder "bez-NIP".
    // Revenue records without a NIP: their files go to the folder "bez-NIP" of every such company.
    const auto withoutNip = [this](const QString& AName) {
        TCompanyRepository companies(&Db.Connection());
        TCompany c;
        InitCompany(c, TCompanyKind::ckRevenueRecords);
        c.ShortName = AName;
        c.Name = AName;
        c.Email = AName.right(1).toLower() + QStringLiteral("@example.pl");
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Nowak");
        companies.Save(c);
        return c.Id;
    };
    const int a = withoutNip(QStringLiteral("Bez NIP A"));
    const int b = withoutNip(QStringLiteral("Bez NIP B"));
    const int c = withoutNip(QStringLiteral("Bez NIP C"));
    const QString pdf = NewFile(QStringLiteral("wspolny.pdf"), "%PDF wspólny");
    const qint32 first = AddOne(a, pdf);
    const qint32 second = AddOne(b, pdf);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // The rest of the test depends on this: with two paths there would be two files and nothing
    // shared.
    ASSERT_EQ(Stored(first).RelativePath, Stored(second).RelativePath);

    // A failed save of a record whose file was already there keeps that file.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER odmowa BEFORE INSERT ON dokument BEGIN SELECT RAISE(ABORT, 'zapis zablokowany'); END"));
    EXPECT_FALSE(MessageOf([&] { Service.AddFiles(c, {pdf}, TDocumentSource::dsoFile); }).isEmpty());
    EXPECT_EQ(FileCheck(first), TDocumentFileCheck::dfcOk);
    // ... while a copy the failed add made itself goes again.
    const QString fresh = NewFile(QStringLiteral("nowy.pdf"), "%PDF nowy");
    EXPECT_FALSE(MessageOf([&] { Service.AddFiles(c, {fresh}, TDocumentSource::dsoFile); }).isEmpty());
    // The failed add returned no path, so it is worked out from the same parts the service uses:
    // no NIP, the fixture's clock, the content's checksum and the file name.
    const QString freshPath = TDocumentStore(Service.Folder())
                                  .FullPath(TDocumentStore::RelativePathFor(QString(), Clock, TDocumentStore::FileSha256(fresh), QStringLiteral("nowy.pdf")));
    EXPECT_FALSE(QFileInfo::exists(freshPath));
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER odmowa"));

    Service.Delete(first);
    EXPECT_FALSE(Service.FindDocument(first, *std::make_unique<TArchiveDocument>()));
    EXPECT_EQ(FileCheck(second), TDocumentFileCheck::dfcOk);
    // The path is taken before the delete, because afterwards there is no row to build it from.
    const QString path = Service.FilePath(Stored(second));
    Service.Delete(second);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A training copy restored beside the real database shares its folder: neither deletes a file the other names.
TEST_F(ArchiveServiceTest, TwoDatabasesSharingTheFolderKeepEachOthersFiles)
{
    const qint32 id = AddOne(Company, NewFile(QStringLiteral("faktura.pdf"), "%PDF faktura"));
    ASSERT_GT(id, 0);
    const QString stored = Service.FilePath(Stored(id));
    const QString copyFile = Shared.FilePath(QStringLiteral("kopia-szkoleniowa.db"));
    // VACUUM INTO writes a complete second database, so the copy holds the same row, with the same
    // id and path.
    Db.Connection().ExecSQL(QStringLiteral("VACUUM INTO '%1'").arg(copyFile));

    TDbConnection copy(QStringLiteral("SQLite"));
    copy.SetDatabase(copyFile);
    copy.Open();
    TDocumentRepository copyRepo(&copy);
    TDocumentService copyService(&copyRepo, Shared.FilePath(QStringLiteral("Dokumenty")));
    // The copy loses its row, but the file stays, because the original database is on the folder's
    // list and still names it.
    copyService.Delete(id);
    EXPECT_FALSE(copyService.FindDocument(id, *std::make_unique<TArchiveDocument>()));
    EXPECT_TRUE(QFileInfo::exists(stored)) << "the real database still names the file";
    EXPECT_EQ(FileCheck(id), TDocumentFileCheck::dfcOk);
    const QStringList users = TDocumentFolderUsers(Service.Folder(), Db.Connection()).Users();
    EXPECT_EQ(users.size(), 2) << users.join(u';').toStdString();

    // Once no database names it, the last delete removes it; a database on the list whose file is gone names nothing.
    const qint32 other = AddOne(Company, NewFile(QStringLiteral("druga.pdf"), "%PDF druga"));
    // The connection is closed before the database file is removed, as an open file cannot be
    // deleted on every platform.
    copy.Close();
    ASSERT_TRUE(QFile::remove(copyFile));
    Service.Delete(id);
    EXPECT_FALSE(QFileInfo::exists(stored));
    const QString second = Service.FilePath(Stored(other));
    Service.Delete(other);
    EXPECT_FALSE(QFileInfo::exists(second));
}

// A copy restored beside the real database that has only been started keeps its files: its session put it on
// the folder's list, so the real database's delete leaves the file the copy names. A copy never started is not
// known, and then the file goes with the last row the folder's users name.
TEST_F(ArchiveServiceTest, ACopyThatHasOnlyBeenStartedKeepsTheFilesItNames)
{
    const qint32 kept = AddOne(Company, NewFile(QStringLiteral("zachowana.pdf"), "%PDF zachowana"));
    const qint32 gone = AddOne(Company, NewFile(QStringLiteral("usunieta.pdf"), "%PDF usunieta"));
    ASSERT_GT(kept, 0);
    ASSERT_GT(gone, 0);
    const QString keptPath = Service.FilePath(Stored(kept));
    const QString gonePath = Service.FilePath(Stored(gone));
    const QString copyFile = Shared.FilePath(QStringLiteral("kopia-po-odtworzeniu.db"));
    // Both documents are in the copy at first; one of them is taken out below to tell the two
    // cases apart.
    Db.Connection().ExecSQL(QStringLiteral("VACUUM INTO '%1'").arg(copyFile));
    {
        TDbConnection copy(QStringLiteral("SQLite"));
        copy.SetDatabase(copyFile);
        copy.Open();
        // The row is removed by plain SQL, past the service, so the copy stops naming the file
        // while the file itself stays on disk.
        copy.ExecSQL(QStringLiteral("DELETE FROM dokument WHERE id = %1").arg(gone));
        TDocumentRepository copyRepo(&copy);
        TDocumentService copyService(&copyRepo, Shared.FilePath(QStringLiteral("Dokumenty")));
        // Joining the list is the one thing the copy does with the folder, as a program that was
        // only started would.
        ASSERT_TRUE(copyService.JoinFolderUsers());
    }
    Service.Delete(kept);
    Service.Delete(gone);
    EXPECT_TRUE(QFileInfo::exists(keptPath)) << "the started copy still names it";
    EXPECT_FALSE(QFileInfo::exists(gonePath)) << "no database names it any more";

    TDocumentRepository emptyRepo(&Db.Connection());
    TDocumentService nowhere(&emptyRepo, Shared.FilePath(QStringLiteral("brak")));
    // The setting has to name the missing folder too, so that the setting and the service agree
    // and only the folder's absence can be the reason for the refusal.
    Repo.SetFolder(Shared.FilePath(QStringLiteral("brak")), QStringLiteral("jan"));
    EXPECT_FALSE(nowhere.JoinFolderUsers()) << "a folder that is not there is not made";
    EXPECT_FALSE(QFileInfo::exists(Shared.FilePath(QStringLiteral("brak"))));
}

// One row whose file was replaced by a link, or whose path was altered, is reported; the others are checked.
TEST_F(ArchiveServiceTest, CheckingFilesReportsATamperedRowAndChecksTheRest)
{
    const qint32 good = AddOne(Company, NewFile(QStringLiteral("dobry.pdf"), "%PDF dobry"));
    const qint32 linked = AddOne(Company, NewFile(QStringLiteral("dowiazany.pdf"), "%PDF dowiązany"));
    const qint32 moved = AddOne(Company, NewFile(QStringLiteral("przeniesiony.pdf"), "%PDF przeniesiony"));
    const QString linkedFile = Service.FilePath(Stored(linked));
    // The read-only flag is lifted first, because some platforms refuse to remove a file that has
    // it.
    TDocumentStore::SetReadOnly(linkedFile, false);
    ASSERT_TRUE(QFile::remove(linkedFile));
    // The link leads to a file with the very same bytes, so the checksum would match. Only the
    // fact that it is a link can give the change away.
    ASSERT_TRUE(QFile::link(NewFile(QStringLiteral("obcy.pdf"), "%PDF dowiązany"), linkedFile));
    // The altered path climbs out of the documents folder. It must be reported as changed and not
    // followed.
    Repo.SetRelativePath(moved, QStringLiteral("../") + Stored(moved).RelativePath);

    TDocumentFileStatuses statuses;
    EXPECT_EQ(MessageOf([&] { statuses = Service.CheckFiles({Stored(good), Stored(linked), Stored(moved)}); }), QString());
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].Check, TDocumentFileCheck::dfcOk);
    EXPECT_EQ(statuses[1].Check, TDocumentFileCheck::dfcChanged);
    EXPECT_EQ(statuses[2].Check, TDocumentFileCheck::dfcChanged);
}

// A folder import takes what lies in the folder, never a file a link leads to elsewhere; names lose the
// controls that reorder them.
TEST_F(ArchiveServiceTest, FolderImportRefusesLinksOutOfTheFolderAndCleansNames)
{
    const QString folder = Source.FilePath(QStringLiteral("import"));
    // U+202E makes the text after it display from right to left. The escape takes exactly four
    // digits, so the "f" that follows belongs to the name, and "fakturafdp.pdf" is what remains
    // once the control is dropped.
    WriteArchiveTestFile(folder + QStringLiteral("/faktura\u202Efdp.pdf"), "%PDF odwrócona");
    WriteArchiveTestFile(folder + QStringLiteral("/pod/w-srodku.pdf"), "%PDF w środku");
    const QString secret = Shared.FilePath(QStringLiteral("poza/tajny.pdf"));
    WriteArchiveTestFile(secret, "%PDF tajny");
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("/dowiazanie.pdf")));
    // This link stays within the imported folder, so it is allowed; the one above leads outside
    // and is not.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/pod/w-srodku.pdf"), folder + QStringLiteral("/kopia.pdf")));

    const TDocumentAddResults results = Service.ImportFolder(Company, folder, true);
    int added = 0;
    for (const TDocumentAddResult& r : results) {
        // The refused link is found by its name, because the order in which a folder is listed is
        // not fixed.
        if (r.SourceFile.endsWith(QStringLiteral("dowiazanie.pdf"))) {
            EXPECT_EQ(r.Outcome, O::daoRejected);
            EXPECT_EQ(r.Message, QStringLiteral("Plik dowiazanie.pdf jest dowiązaniem do pliku spoza wskazanego folderu - pominięto."));
        } else if (r.Outcome == O::daoAdded) {
            ++added;
            const TArchiveDocument d = Stored(r.DocumentId);
            EXPECT_FALSE(d.FileName.contains(QChar(0x202E))) << d.FileName.toStdString();
            EXPECT_FALSE(d.RelativePath.contains(QChar(0x202E))) << d.RelativePath.toStdString();
            // Comparing checksums proves that the outside file did not come in under some other
            // name.
            EXPECT_NE(TDocumentStore::FileSha256(Service.FilePath(d)), TDocumentStore::FileSha256(secret));
        }
    }
    EXPECT_EQ(added, 2) << "the reversed name and the file inside (its link inside the folder is the same content)";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM dokument WHERE nazwa_pliku = 'fakturafdp.pdf'")).toInt(), 1);
}

// Follows one setting through four changes: to a link to the same folder, to a folder while a file
// is missing, to that folder once it is complete, and to an empty one without moving. The setting
// may change only when the new folder holds all files with the right content.
TEST_F(ArchiveServiceTest, ChangingTheFolderMovesVerifiedFilesAndNeverEmptiesTheSameFolder)
{
    const qint32 one = AddOne(Company, NewFile(QStringLiteral("jeden.pdf"), "%PDF jeden"));
    const qint32 two = AddOne(Company, NewFile(QStringLiteral("dwa.pdf"), "%PDF dwa"));
    ASSERT_GT(two, 0);
    const QString old = Service.Folder();

    // A symbolic link to the current folder is the same folder.
    const QString link = Shared.FilePath(QStringLiteral("skrot"));
    ASSERT_TRUE(QFile::link(old, link));
    // Nothing is moved, so the result is 0. Taken for another folder, the link would have its
    // files copied onto themselves and then deleted as the old copies.
    EXPECT_EQ(Service.ChangeFolder(link + QStringLiteral("/"), true), 0);
    // The link is stored as typed, without the slash at its end.
    EXPECT_EQ(Repo.GetFolder(), link);
    EXPECT_EQ(FileCheck(one), TDocumentFileCheck::dfcOk);
    EXPECT_EQ(FileCheck(two), TDocumentFileCheck::dfcOk);

    // Missing in both folders: refused, the setting stays, the copies wait in the new folder.
    const QString target = Shared.FilePath(QStringLiteral("nowy"));
    QDir().mkpath(target);
    // The path is asked for now, while the setting still leads to the file that is about to be
    // removed.
    const QString onePath = Service.FilePath(Stored(one));
    TDocumentStore::SetReadOnly(onePath, false);
    ASSERT_TRUE(QFile::remove(onePath));
    EXPECT_EQ(MessageOf([&] { Service.ChangeFolder(target, true); }),
              QStringLiteral("W folderze %1 brakuje 1 plików dokumentów (albo są zmienione) - folder nie został zmieniony; skopiowane pliki są "
                             "w nowym folderze.")
                  .arg(link));
    EXPECT_EQ(Repo.GetFolder(), link);
    // A separate store looks into the new folder, as the service still works with the old one.
    const TDocumentStore moved(target);
    EXPECT_EQ(moved.Check(Stored(two).RelativePath, Stored(two).Sha256), TDocumentFileCheck::dfcOk);

    // Present in the new folder only: the move completes, and the old copy of the other file goes.
    TDocumentStore placed(target);
    TDocumentStoreWrites::Put(placed, NewFile(QStringLiteral("jeden.pdf"), "%PDF jeden"), Stored(one).RelativePath, Stored(one).Sha256);
    // Both files are in the new folder by now, but only dwa.pdf still has a copy in the old one,
    // hence 1.
    EXPECT_EQ(Service.ChangeFolder(target, true), 1);
    EXPECT_EQ(Service.Folder(), target);
    EXPECT_EQ(FileCheck(one), TDocumentFileCheck::dfcOk);
    EXPECT_EQ(FileCheck(two), TDocumentFileCheck::dfcOk);
    EXPECT_FALSE(QFileInfo::exists(TDocumentStore(old).FullPath(Stored(two).RelativePath)));

    // Without moving, every file must already be there.
    const QString empty = Shared.FilePath(QStringLiteral("pusty"));
    QDir().mkpath(empty);
    // With false nothing is copied: both files are missing there, so the change is refused and the
    // folder stays as it was.
    EXPECT_EQ(MessageOf([&] { Service.ChangeFolder(empty, false); }),
              QStringLiteral("W folderze %1 brakuje 2 z 2 plików dokumentów (albo są zmienione) - przenieś pliki albo zaznacz przeniesienie "
                             "plików.")
                  .arg(empty));
    EXPECT_EQ(Service.Folder(), target);
}

// Walks one document through its states, with a second one that stays unlinked for the refusals.
// What a restored document becomes depends on its description: a date alone makes it new, a number
// makes it described.
TEST_F(ArchiveServiceTest, StatesMoveAsTheTableSays)
{
    const qint32 id = AddOne(Company, NewFile(QStringLiteral("skan.pdf"), "%PDF skan"));
    const qint32 next = AddOne(Company, NewFile(QStringLiteral("drugi.pdf"), "%PDF drugi"));

    // Rejected with only a date: restored as new; with a number: described.
    TArchiveDocument d = Stored(id);
    d.DocumentDate = EncodeDate(2026, 2, 27);
    Service.Describe(d, false);
    // The document passed in is updated as well, so its state can be read without loading it
    // again.
    EXPECT_EQ(d.State, TDocumentState::dstDescribed);
    Service.Reject(id);
    Service.Restore(id);
    EXPECT_EQ(Stored(id).State, TDocumentState::dstNew);
    Service.Reject(id);
    d = Stored(id);
    d.Number = QStringLiteral("FV/1/2026");
    // A rejected document still takes a description but does not leave its state. The number saved
    // here is what makes the restore below end in dstDescribed.
    Service.Describe(d, false);
    EXPECT_EQ(Stored(id).State, TDocumentState::dstRejected);
    EXPECT_EQ(MessageOf([&] { Service.Link(id, QStringLiteral("faktura_zakupu"), 42); }),
              QStringLiteral("Dokument skan.pdf jest odrzucony - przywróć go przed powiązaniem z dokumentem programu."));
    Service.Restore(id);
    EXPECT_EQ(Stored(id).State, TDocumentState::dstDescribed);

    // The same link twice saves once, in any letter case.
    Service.Link(id, QStringLiteral(" faktura_zakupu "), 42);
    const TArchiveDocument linked = Stored(id);
    EXPECT_EQ(linked.State, TDocumentState::dstLinked);
    EXPECT_EQ(linked.LinkKind, QStringLiteral("faktura_zakupu"));
    // Another user is set so that a second save would show: ModifiedBy still names the first one,
    // so the repeated link wrote nothing.
    Service.SetCurrentUser(QStringLiteral("ewa"));
    Service.Link(id, QStringLiteral("FAKTURA_ZAKUPU"), 42);
    EXPECT_EQ(Stored(id).ModifiedBy, QStringLiteral("jan"));

    // These all run while the first document is linked to 42 and the second is free, and none may
    // change that, or the later entries would fail for another reason. A link is refused from both
    // sides: one scan per program document, one program document per scan.
    const struct {
        std::function<void()> Work;
        QString Message;
    } refusals[] = {
        {[&] { Service.Link(next, QStringLiteral("faktura_zakupu"), 42); }, QStringLiteral("Dokument programu ma już skan w archiwum: skan.pdf.")},
        {[&] { Service.Link(id, QStringLiteral("faktura_zakupu"), 43); },
         QStringLiteral("Dokument skan.pdf jest już w programie (powiązany z innym dokumentem).")},
        {[&] { Service.Link(next, QStringLiteral(" "), 43); }, QStringLiteral("Brak dokumentu programu do powiązania ze skanem.")},
        {[&] { Service.Link(next, QStringLiteral("faktura_zakupu"), 0); }, QStringLiteral("Brak dokumentu programu do powiązania ze skanem.")},
        {[&] { TArchiveDocument x = Stored(id); Service.Describe(x, false); }, QStringLiteral("Dokument jest już w programie - opisu nie można zmienić.")},
        {[&] { Service.Reject(id); }, QStringLiteral("Dokument jest już w programie - nie można go odrzucić.")},
        {[&] { Service.Delete(id); }, QStringLiteral("Dokument jest już w programie - nie można go usunąć.")},
        {[&] { Service.Reject(999); }, QStringLiteral("Dokument o identyfikatorze 999 nie istnieje.")},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(MessageOf(r.Work), r.Message);

    // The scan is found by company, kind and the program document's id. With its number still
    // there it goes back to described, and a second call finds nothing and returns false.
    EXPECT_TRUE(Service.Unlink(Company, QStringLiteral("faktura_zakupu"), 42));
    EXPECT_EQ(Stored(id).State, TDocumentState::dstDescribed);
    EXPECT_TRUE(Stored(id).LinkKind.isEmpty());
    EXPECT_FALSE(Service.Unlink(Company, QStringLiteral("faktura_zakupu"), 42));
}

// The rights are taken from the session at the moment of the call, so installing another user
// changes what the same service may do. After a refusal the row, the file and the state must be as
// before.
TEST_F(ArchiveServiceTest, EveryWriteChecksTheSessionUsersRight)
{
    const qint32 id = AddOne(Company, NewFile(QStringLiteral("skan.pdf"), "%PDF skan"));
    const QString path = Service.FilePath(Stored(id));
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {Right(upView), Right(upEdit)});
    EXPECT_EQ(MessageOf([&] { Service.Delete(id); }), NoPermissionMessage(upDelete));
    EXPECT_TRUE(Service.FindDocument(id, *std::make_unique<TArchiveDocument>()));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(MessageOf([&] { Service.AddFiles(Company, {NewFile(QStringLiteral("b.pdf"), "%PDF b")}, TDocumentSource::dsoFile); }),
              NoPermissionMessage(upAdd));
    // Rejecting needs only the right to edit; this user may not delete.
    EXPECT_NO_THROW(Service.Reject(id));

    // Now the right to edit is missing while adding and deleting are allowed, so the three
    // refusals below can come only from that one right.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {Right(upView), Right(upAdd), Right(upDelete)});
    EXPECT_EQ(MessageOf([&] { Service.Restore(id); }), NoPermissionMessage(upEdit));
    // No engine is given, and still the answer is about the right: it is checked first.
    EXPECT_EQ(MessageOf([&] { Service.Recognize(id, nullptr); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf([&] { Service.ChangeFolder(Shared.Path(), false); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(Stored(id).State, TDocumentState::dstRejected);
}

// A PDF with its own text is read from that text, and the factory's counter proves that no engine
// was even created. The result goes to the caller, to the text table and, for the page count, to
// the document's row.
TEST_F(ArchiveServiceTest, ATextPdfIsRecognisedWithoutAnyEngine)
{
    const QString pdf = Source.FilePath(QStringLiteral("tekst.pdf"));
    WriteArchiveTestPdf(pdf, 2);
    const qint32 id = AddOne(Company, pdf);
    int engines = 0;
    Service.SetEngineFactory([&engines]() -> IOcrEnginePtr {
        ++engines;
        return std::make_shared<TFixedEngine>();
    });
    const TDocumentRecognitionResult r = Service.Recognize(id, nullptr);
    EXPECT_EQ(engines, 0);
    EXPECT_EQ(r.Recognition.Engine, QStringLiteral("pdf"));
    EXPECT_TRUE(r.Recognition.Language.isEmpty());
    // Words from a text layer have no confidence: -1 in the result, NULL in the table.
    EXPECT_EQ(r.Recognition.Confidence, -1);
    EXPECT_EQ(r.Recognition.PageCount, 2);
    EXPECT_TRUE(r.Recognition.Text.contains(QStringLiteral("FV/2/2026")));
    EXPECT_TRUE(r.Recognition.Text.contains(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(r.Recognition.Layout.startsWith(QStringLiteral("QEV-UKLAD 1")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT silnik FROM dokument_tekst")).toString(), QStringLiteral("pdf"));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT pewnosc FROM dokument_tekst")).isNull());
    EXPECT_EQ(Stored(id).PageCount, 2);
    // Recognition only proposes values, so the document is still new after it.
    EXPECT_EQ(Stored(id).State, TDocumentState::dstNew);
    EXPECT_EQ(RecognitionSummary(r), QStringLiteral("Rozpoznano 2 str. (tekst z pliku PDF)."));

    // Once linked, the document refuses a new recognition just as it refuses a new description.
    Service.Link(id, QStringLiteral("faktura_zakupu"), 7);
    EXPECT_EQ(MessageOf([&] { Service.Recognize(id, nullptr); }), QStringLiteral("Dokument jest już w programie - opisu nie można zmienić."));
}

// Thirty pages show the limit of twenty, and codes on five of them show which pages are searched:
// the first two and the last one read.
TEST_F(ArchiveServiceTest, ALongPdfIsReadOnItsFirstTwentyPagesAndSearchedForQrCodesOnThreeOfThem)
{
    const QString pdf = Source.FilePath(QStringLiteral("dlugi.pdf"));
    // Pages are counted from 0 here. The code on 2 lies just behind the first two and the one on
    // 25 beyond the pages read, so both must be absent from the result; 19 is the twentieth page.
    WriteArchiveTestPdf(pdf, 30, [](QPainter& APainter, int APage) {
        if (APage != 0 && APage != 1 && APage != 2 && APage != 19 && APage != 25)
            return;
        QImage code(330, 330, QImage::Format_RGB32);
        code.fill(Qt::white);
        PaintOcrTestQrCode(code, QStringLiteral("strona-%1").arg(APage), 40, 40, 10);
        APainter.drawImage(QRectF(400, 600, 120, 120), code);
    });
    const qint32 id = AddOne(Company, pdf);
    const TDocumentRecognitionResult r = Service.Recognize(id, std::make_shared<TFixedEngine>());
    EXPECT_EQ(r.Recognition.PageCount, 20);
    QStringList codes = r.Recognition.QrCodeList();
    // Sorting makes the comparison independent of the order in which the codes were found.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("strona-0"), QStringLiteral("strona-1"), QStringLiteral("strona-19")}));

    Service.SetReadQrCodes(false);
    EXPECT_TRUE(Service.Recognize(id, std::make_shared<TFixedEngine>()).Recognition.QrCodes.isEmpty());
}

// The same choice as for a long PDF, here on a picture with six frames that all carry a code: 0, 1
// and 5 are searched, 2 to 4 are not.
TEST_F(ArchiveServiceTest, TheQrCodesOfAPictureAreReadFromItsFirstTwoAndLastFrames)
{
    QList<QImage> frames;
    for (int i = 0; i < 6; ++i) {
        QImage frame(330, 330, QImage::Format_RGB32);
        frame.fill(Qt::white);
        PaintOcrTestQrCode(frame, QStringLiteral("klatka-%1").arg(i), 40, 40, 10);
        frames << frame;
    }
    const qint32 six = AddOne(Company, NewFile(QStringLiteral("skan.tif"), ArchiveTiffOf(frames)));
    const TDocumentRecognitionResult r = Service.Recognize(six, std::make_shared<TFixedEngine>());
    EXPECT_EQ(r.Recognition.PageCount, 6);
    EXPECT_EQ(r.Recognition.Engine, QStringLiteral("tesseract"));
    EXPECT_EQ(r.Recognition.Language, QStringLiteral("pol"));
    // This is the confidence the stub engine gives its word on all six frames, so the mean is 80
    // as well.
    EXPECT_EQ(r.Recognition.Confidence, 80);
    QStringList codes = r.Recognition.QrCodeList();
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("klatka-0"), QStringLiteral("klatka-1"), QStringLiteral("klatka-5")}));

    // With one frame the first and the last are the same; its code must be listed once, not twice.
    // It is the frame with code 3, which was passed over above.
    const qint32 one = AddOne(Company, NewFile(QStringLiteral("jedna.tif"), ArchiveTiffOf({frames[3]})));
    EXPECT_EQ(Service.Recognize(one, std::make_shared<TFixedEngine>()).Recognition.QrCodes, QStringLiteral("klatka-3"));
}

// A template is learned from a document that has a supplier's tax number and recognised text. The
// test removes one obstacle after another, and the reason reported changes with it.
TEST_F(ArchiveServiceTest, LearningReportsWhyNoTemplateWasSaved)
{
    const QString pdf = Source.FilePath(QStringLiteral("faktura.pdf"));
    WriteArchiveTestPdf(pdf, 1);
    const qint32 id = AddOne(Company, pdf);
    TArchiveDocument d = Stored(id);
    // The number is written with a prefix, a space and dashes, and must still be recognised as the
    // company's own.
    d.ContractorNip = QStringLiteral("PL 526-025-02-74"); // the company's own
    Service.Describe(d, false);
    EXPECT_EQ(Service.LearnTemplate(d).Reason, QStringLiteral("NIP kontrahenta jest NIP-em firmy - bez wzorca dostawcy."));
    d.ContractorNip = QStringLiteral("7251801126");
    // With true the save of the description also runs the learning, and its outcome is kept in
    // LastLearn.
    Service.Describe(d, true);
    EXPECT_EQ(Service.LastLearn().Reason, QStringLiteral("Dokument nie był rozpoznany - bez wzorca dostawcy."));

    Service.Recognize(id, nullptr);
    d.Number = QStringLiteral("FV/1/2026");
    Service.Describe(d, false);
    // The trigger refuses the template's row, so the learning fails only at the save.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER odmowa BEFORE INSERT ON dokument_wzorzec BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"));
    // TryLearnTemplate returns the failure as a result instead of throwing, and LastLearn keeps
    // the same outcome.
    const TDocumentTemplateLearnResult failed = Service.TryLearnTemplate(d);
    EXPECT_TRUE(failed.IsError);
    EXPECT_TRUE(failed.Reason.startsWith(QStringLiteral("Nie zapisano wzorca dostawcy: "))) << failed.Reason.toStdString();
    EXPECT_TRUE(Service.LastLearn().IsError);
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER odmowa"));
    const TDocumentTemplateLearnResult learned = Service.LearnTemplate(d);
    EXPECT_TRUE(learned.Learned) << learned.Reason.toStdString();
    // There is one template, so the refused attempt before it left nothing behind.
    ASSERT_EQ(Service.GetTemplates(Company).size(), 1);
    EXPECT_EQ(Service.GetTemplates(Company).front().CreatedBy, QStringLiteral("jan"));
}

// Lines the user has saved replace those read from the text until they are reset; after that the
// source is no longer dlsEdited.
TEST_F(ArchiveServiceTest, SavedLinesWinUntilReset)
{
    const QString pdf = Source.FilePath(QStringLiteral("faktura.pdf"));
    WriteArchiveTestPdf(pdf, 1);
    const qint32 id = AddOne(Company, pdf);
    TArchiveDocument d = Stored(id);
    // Before recognition there is no text to read from: the proposal is empty and the lines have
    // no source, with no error raised.
    EXPECT_TRUE(ProposalIsEmpty(Service.Proposal(d)));
    EXPECT_EQ(Service.RecognizedLines(d).Source, TDocumentLinesSource::dlsNone);
    Service.Recognize(id, nullptr);

    TDocumentLineProposal line;
    line.Name = QStringLiteral("Usługa serwisowa");
    line.Gross = Currency::FromInt(123);
    Service.SaveLines(d, {line});
    EXPECT_TRUE(Service.HasEditedLines(id));
    const TDocumentLinesProposal edited = Service.LinesProposal(d);
    EXPECT_EQ(edited.Source, TDocumentLinesSource::dlsEdited);
    ASSERT_EQ(edited.Lines.size(), 1);
    EXPECT_EQ(edited.Lines[0].Name, QStringLiteral("Usługa serwisowa"));
    Service.ResetLines(d);
    EXPECT_FALSE(Service.HasEditedLines(id));
    EXPECT_NE(Service.LinesProposal(d).Source, TDocumentLinesSource::dlsEdited);

    // From here the lines belong to the program's document, so even a save that worked before is
    // refused.
    Service.Link(id, QStringLiteral("faktura_zakupu"), 5);
    EXPECT_EQ(MessageOf([&] { Service.SaveLines(d, {line}); }),
              QStringLiteral("Dokument jest w programie - pozycje poprawia się w dokumencie programu."));
}

// A text that is no KSeF number is not passed on as one, even when it was typed into the document.
// The document is only built in memory and never saved.
TEST_F(ArchiveServiceTest, ATypedKsefNumberWinsOverTheScan)
{
    TArchiveDocument d = NewArchiveDocument(Company, TDocumentSource::dsoFile);
    d.KsefNumber = QStringLiteral("nie-numer");
    EXPECT_TRUE(Service.KsefCode(d).KsefNumber.isEmpty());
    // Without a connection there is no place to suggest, so the default folder is empty; with one
    // it is "Dokumenty" beside the database file.
    EXPECT_EQ(TDocumentService::DefaultFolderFor(nullptr), QString());
    EXPECT_EQ(TDocumentService::DefaultFolderFor(&Db.Connection()),
              QFileInfo(QFileInfo(Db.Connection().Database()).absolutePath(), QStringLiteral("Dokumenty")).filePath());
}

// The first and third pages are pictures and the second has text. The engine name joins both
// sources, and the language and the confidence come from the engine alone.
TEST_F(ArchiveServiceTest, OnlyTheScannedPagesOfAMixedPdfGoToTheEngine)
{
    const QString pdf = Source.FilePath(QStringLiteral("mieszany.pdf"));
    QPdfWriter writer(pdf);
    writer.setResolution(72);
    // At 72 dots per inch and without margins one unit is one point, so the picture of 595 by 842
    // covers the whole A4 page.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    {
        // The painter ends with this block, which completes the PDF before the archive reads it.
        QPainter painter(&writer);
        QImage scan(600, 850, QImage::Format_RGB32);
        scan.fill(Qt::white);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                writer.newPage();
            if (page == 1)
                painter.drawText(QPointF(72, 72), QStringLiteral("Faktura numer FV/1/2026 towar netto brutto razem"));
            else
                painter.drawImage(QRectF(0, 0, 595, 842), scan);
        }
    }
    const qint32 id = AddOne(Company, pdf);
    const TDocumentRecognitionResult r = Service.Recognize(id, std::make_shared<TFixedEngine>());
    EXPECT_EQ(r.Recognition.Engine, QStringLiteral("pdf+tesseract"));
    EXPECT_EQ(r.Recognition.Language, QStringLiteral("pol"));
    EXPECT_EQ(r.Recognition.Confidence, 80) << "the text layer's words carry no confidence";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pewnosc FROM dokument_tekst")).toDouble(), 80);
    EXPECT_EQ(RecognitionSummary(r), QStringLiteral("Rozpoznano 3 str. (tekst z pliku PDF i Tesseract)."));

    const QString zip = Source.FilePath(QStringLiteral("kopia.zip"));
    // Only this copy in memory gets a path to a file that is not there; the stored row stays good.
    // The export must save the one and count the other as missing instead of stopping.
    TArchiveDocument lost = Stored(id);
    lost.RelativePath = QStringLiteral("bez-NIP/2026/03/brak.pdf");
    EXPECT_EQ(Service.ExportZip({Stored(id), lost}, zip),
              QStringLiteral("Zapisano kopię 1 plików dokumentów w %1. Brak 1 plików w folderze - pominięte (opis w spisie dokumenty.csv).").arg(zip));
}

// The result is filled in by hand, so only the wording is tested. A KSeF code without a number
// earns a remark, a code from elsewhere does not, and a number that was read is quoted.
TEST_F(ArchiveServiceTest, TheSummaryNamesAKsefQrCodeWithoutANumber)
{
    TDocumentRecognitionResult r;
    r.Recognition.PageCount = 1;
    r.Recognition.Engine = QStringLiteral("tesseract");
    r.Recognition.QrCodes = QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/5265877635/15-12-2026/abc");
    EXPECT_EQ(RecognitionSummary(r), QStringLiteral("Rozpoznano 1 str. (Tesseract). Kod QR KSeF bez odczytanego numeru KSeF."));
    r.Recognition.QrCodes = QStringLiteral("https://example.com/invoice/1");
    EXPECT_EQ(RecognitionSummary(r), QStringLiteral("Rozpoznano 1 str. (Tesseract)."));
    r.Proposal.KsefNumber = QStringLiteral("5265877635-20261215-0123456789AB-CD");
    EXPECT_EQ(RecognitionSummary(r), QStringLiteral("Rozpoznano 1 str. (Tesseract). Numer KSeF: 5265877635-20261215-0123456789AB-CD."));
}

// The text has no word for the seller, so the name must be found from the tax number. The street
// between them is passed over: the name stands two lines above the number. Once the register knows
// the number, the register's name wins.
TEST_F(ArchiveServiceTest, ASellerWithoutALabelIsNamedByTheRegisterElseByTheLineOfItsTaxNumber)
{
    const QString pdf = Source.FilePath(QStringLiteral("piekarnia.pdf"));
    {
        // The writer and the painter live in this block, so the file is complete before it is
        // added.
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        const QStringList lines{QStringLiteral("Faktura nr FV/9/2026"), QStringLiteral("Piekarnia Wypiek"),
                                QStringLiteral("ul. Polna 3"), QStringLiteral("NIP: 123-456-32-18"),
                                QStringLiteral("Prosimy o przelew na rachunek 27 1140 2004 0000 3002 1234 5678")};
        // The lines are 20 points apart, so they are read as separate lines in this order.
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(72, 72 + 20 * static_cast<double>(i)), lines[i]);
    }
    const qint32 id = AddOne(Company, pdf);
    const TDocumentProposal fromText = Service.Recognize(id, nullptr).Proposal;
    EXPECT_EQ(fromText.ContractorNip, QStringLiteral("1234563218"));
    EXPECT_EQ(fromText.ContractorName, QStringLiteral("Piekarnia Wypiek"));
    EXPECT_EQ(fromText.Number, QStringLiteral("FV/9/2026"));

    // The contractor is saved after the recognition. The proposal below is worked out again from
    // the stored text, so it can use a register that was filled later.
    TContractorRepository contractors(&Db.Connection(), Company);
    contractors.CreateSchema();
    TContractor c;
    InitContractor(c);
    c.Name = QStringLiteral("Piekarnia Wypiek Anna Nowak");
    c.ShortName = QStringLiteral("Wypiek");
    c.TaxId = QStringLiteral("1234563218");
    c.Address.Line1 = QStringLiteral("ul. Polna 3");
    c.Address.Line2 = QStringLiteral("00-950 Warszawa");
    contractors.Save(c, QStringLiteral("test"));
    const TDocumentProposal fromRegister = Service.Proposal(Stored(id));
    EXPECT_TRUE(fromRegister.Fields.Contains(TDocumentProposalField::dpfContractor));
    EXPECT_EQ(fromRegister.ContractorName, QStringLiteral("Piekarnia Wypiek Anna Nowak"));
}

// The seller's name of an invoice laid out in two columns ends where the buyer's column begins.
TEST_F(ArchiveServiceTest, TheSellersNameIsNotMergedWithTheBuyersColumn)
{
    // The picture is blank, because the words come from the stub engine. Its size matters only as
    // the size of the page, wide enough for the column that starts at 400.
    QImage scan(800, 200, QImage::Format_RGB32);
    scan.fill(Qt::white);
    const qint32 id = AddOne(Company, NewFile(QStringLiteral("faktura.tif"), ArchiveTiffOf({scan})));
    const TDocumentProposal p = Service.Recognize(id, std::make_shared<TTwoColumnEngine>()).Proposal;
    // The buyer's number stands in the same line as the seller's, so the right one shows that
    // numbers are told apart by column too.
    EXPECT_EQ(p.ContractorNip, QStringLiteral("1234563218"));
    EXPECT_EQ(p.ContractorName, QStringLiteral("Hurtownia Alfa Sp. z o.o."));
    // This reading has only what was saved, so the gap between the columns must survive in the
    // stored layout.
    EXPECT_EQ(Service.Proposal(Stored(id)).ContractorName, QStringLiteral("Hurtownia Alfa Sp. z o.o.")) << "read again from the stored text";
}
