/*
 * Keeps the document archive in step between rows in the repository and files in a folder that
 * several databases may share. An added file is copied under a path built from the company's tax
 * number, the date, the hash and the name; the document can then be recognised, described and
 * linked to a program document. Methods that change a document check the session's right and judge
 * its state by the stored row. A linked document refuses description, recognition, line edits,
 * rejection and deletion. Proposed fields and lines are not saved: they are worked out again from
 * the stored recognition, the contractor register and the supplier templates.
 */
#include "archive/windows/uDocumentService.h"

#include "archive/store/uDocumentFolderUsers.h"
#include "contractors/register/uContractorRepository.h"

#include "db/uCompany.h"
#include "db/uSessionUser.h"
#include "ocr/uDocumentLayout.h"
#include "ocr/uOcrImageFile.h"
#include "ocr/uOcrPdfText.h"
#include "ocr/uOcrQrCode.h"
#include "ocr/uOcrSettings.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LibraryText.h"
#include "users/uUsers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

namespace {

QString DsMissingMessage(qint32 AId) { return Format(QStringLiteral("Dokument o identyfikatorze %d nie istnieje."), AId); }

const QString DsLinkedDescribeMessage = QStringLiteral("Dokument jest już w programie - opisu nie można zmienić.");

// Drops trailing separators of both kinds so that one folder is not stored under several
// spellings: " /srv/docs// " becomes "/srv/docs". The size test leaves a lone "/" as it is, since
// cutting it would turn the root into an empty name, which means no folder.
QString DsCleanFolder(const QString& AFolder)
{
    QString folder = AFolder.trimmed();
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

// Callers compare the structures only after true: two paths that cannot be read would otherwise
// look like one file, as both structures start zeroed.
bool DsStat(const QString& APath, struct stat& AInfo)
{
    return !APath.isEmpty() && ::stat(QFile::encodeName(APath).constData(), &AInfo) == 0;
}

// Two names of one folder: the same name once made absolute, or the same device and inode (a link, a bind
// mount), as the file system itself tells them apart.
bool DsSameFolder(const QString& AOld, const QString& ANew)
{
    if (AOld.isEmpty() || ANew.isEmpty())
        return false;
    if (QDir::cleanPath(QFileInfo(AOld).absoluteFilePath()) == QDir::cleanPath(QFileInfo(ANew).absoluteFilePath()))
        return true;
    struct stat a {}, b {};
    return DsStat(AOld, a) && DsStat(ANew, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only device and inode decide, so a link to a file is the same file as its target; a path that
// cannot be read is the same as nothing.
bool DsSameFile(const QString& A, const QString& B)
{
    struct stat a {}, b {};
    return DsStat(A, a) && DsStat(B, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool DsIsPdf(const QString& APath) { return QFileInfo(APath).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0; }

// Page numbers from 0: the first two and the last, of the pages read.
QList<int32_t> DsQrPages(int APageCount)
{
    QList<int32_t> pages;
    for (int i = 0; i < APageCount && i < 2; ++i)
        pages << i;
    // The test for more than two pages keeps the last page from being listed twice: 1 page gives
    // 0, 2 give 0 and 1, 3 give 0, 1 and 2, and 10 give 0, 1 and 9.
    if (APageCount > 2)
        pages << APageCount - 1;
    return pages;
}

} // namespace

// The right is that of the program's session. The service's FCurrentUser plays no part in it; that
// is the name written into the rows.
void RequireDocumentServiceRight(TUserPermission ARight)
{
    RequireSessionRight<EDocumentError>(QString::fromLatin1(DocumentsFunctionCode), ARight);
}

TDocumentAddResult DocumentAddResult(const QString& ASourceFile, TDocumentAddOutcome AOutcome, qint32 ADocumentId, const QString& AMessage)
{
    TDocumentAddResult r;
    r.SourceFile = ASourceFile;
    r.Outcome = AOutcome;
    r.DocumentId = ADocumentId;
    r.Message = AMessage;
    return r;
}

TDocumentService::TDocumentService(TDocumentRepository* ARepository, const QString& ADefaultFolder) : FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Archiwum dokumentów wymaga repozytorium."));
    // The templates work on the same repository, which this service does not free: whoever made it
    // must keep it until the service is gone.
    FTemplates = std::make_unique<TDocumentTemplateRepository>(ARepository);
    FDefaultFolder = DsCleanFolder(ADefaultFolder);
}

TDocumentService::~TDocumentService() = default;

// Only an SQLite database is itself a file that a folder can lie beside: "/data/firma.db" gives
// "/data/Dokumenty". For another provider or a blank name the result is empty, and the archive
// then has no folder until one is set.
QString TDocumentService::DefaultFolderFor(const TDbConnection* AConnection)
{
    if (!AConnection || AConnection->ProviderName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0
        || AConnection->Database().trimmed().isEmpty())
        return QString();
    return QFileInfo(QFileInfo(AConnection->Database().trimmed()).absolutePath(), QStringLiteral("Dokumenty")).filePath();
}

// FClock, when set, replaces the system time. The "::" is needed: without it the method would call
// itself without end.
TDateTime TDocumentService::Now() const { return FClock ? FClock() : ::Now(); }

// Reads the row afresh, so that the state tests of the changing methods rest on the database and
// not on a copy the caller may have held for a while. A missing row raises, so callers need no
// test of their own.
TArchiveDocument TDocumentService::StoredDocument(qint32 AId)
{
    TArchiveDocument d;
    if (!FRepository->FindDocument(AId, d))
        throw EDocumentError(DsMissingMessage(AId));
    return d;
}

QString TDocumentService::CompanyNip(qint32 ACompanyId)
{
    TCompany company;
    if (!FRepository->Companies().FindById(ACompanyId, company))
        throw EDocumentError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    return company.Nip;
}

// --- the shared folder ------------------------------------------------------------------------------------

QString TDocumentService::Folder()
{
    // Asked from the repository on each call instead of being kept in the service; a method that
    // needs one folder throughout, such as ChangeFolder, holds it in a local.
    const QString stored = DsCleanFolder(FRepository->GetFolder());
    return stored.isEmpty() ? FDefaultFolder : stored;
}

// A stored value of blanks only counts as not set, in agreement with Folder, which trims it before
// choosing the default.
bool TDocumentService::FolderIsDefault() { return FRepository->GetFolder().trimmed().isEmpty(); }

bool TDocumentService::CheckFolder(QString& AReason)
{
    const QString folder = Folder();
    if (folder.isEmpty()) {
        AReason = QStringLiteral("Nie ustawiono folderu dokumentów - ustaw folder wspólny dla wszystkich stanowisk (np. \\\\serwer\\QEV\\Dokumenty).");
        return false;
    }
    // Only the default folder is made here. A folder somebody has set goes to the store's check as
    // it is: a share that is not mounted must not be replaced by a new local folder of the same
    // name.
    if (FolderIsDefault() && !QFileInfo::exists(folder)) {
        // Private to the user, as every folder the program makes.
        if (!QDir().mkpath(folder)) {
            AReason = Format(QStringLiteral("Nie można założyć folderu dokumentów %s: %s"), folder, QStringLiteral("brak uprawnień albo nieprawidłowa ścieżka."));
            return false;
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return TDocumentStore::CheckFolder(folder, AReason);
}

bool TDocumentService::JoinFolderUsers()
{
    const QString folder = Folder();
    // A folder that is not there is not made here: the first file added makes it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return TDocumentFolderUsers(folder, FRepository->Connection()).Register();
}

std::unique_ptr<TDocumentStore> TDocumentService::OpenStoreForAdding()
{
    QString reason;
    if (!CheckFolder(reason))
        throw EDocumentError(reason);
    // Unlike in CheckFiles or before a delete, failing to get on the list stops the work here:
    // another database sharing the folder looks at that list before it removes a file, and would
    // not know about the files added now.
    if (!TDocumentFolderUsers(Folder(), FRepository->Connection()).Register())
        throw EDocumentError(Format(QStringLiteral("Nie można zapisać listy baz danych w folderze dokumentów %s."), Folder()));
    return std::make_unique<TDocumentStore>(Folder());
}

bool TDocumentService::FileNamedElsewhere(const QString& AFolder, const TArchiveDocument& ADocument)
{
    // Another company of this database, or another database sharing the folder, may name the same file.
    if (FRepository->RelativePathInUse(ADocument.RelativePath, ADocument.Id))
        return true;
    TDocumentFolderUsers users(AFolder, FRepository->Connection());
    // Put on the list even when it only deletes, so that the others see it from now on; a list that cannot be
    // written does not stop the delete.
    users.Register();
    return users.NamedElsewhere(ADocument.RelativePath);
}

// Nothing is removed from the old folder until the new one holds a verified copy and the setting
// has been switched, so an error on the way leaves the archive working where it was. With
// AMoveFiles the files are copied; without it they must already lie in the new folder. The result
// is the number of documents whose files were copied, 0 when none had to be.
int TDocumentService::ChangeFolder(const QString& ANewFolder, bool AMoveFiles)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    const QString newFolder = DsCleanFolder(ANewFolder);
    QString reason;
    if (!TDocumentStore::CheckFolder(newFolder, reason))
        throw EDocumentError(reason);
    const QString oldFolder = Folder();
    // Another spelling of the current folder changes just the stored name; the files are where
    // they were, so none are checked or copied.
    if (DsSameFolder(oldFolder, newFolder)) {
        FRepository->SetFolder(newFolder, FCurrentUser);
        return 0;
    }
    const TArchiveDocuments documents = FRepository->GetAllDocuments();
    TDocumentStore target(newFolder);
    int copied = 0;
    if (AMoveFiles && !documents.empty()) {
        if (oldFolder.isEmpty())
            throw EDocumentError(QStringLiteral("Brak dotychczasowego folderu dokumentów - nie ma skąd przenieść plików."));
        TDocumentStore source(oldFolder);
        int missing = 0;
        for (const TArchiveDocument& d : documents) {
            // A file that is good in the old folder is copied; one that is good only in the new
            // folder is accepted but not counted, which lets a broken-off move be repeated; one
            // that is good in neither is missing. Of 10 documents with 7 good in the old folder, 2
            // already in the new and 1 nowhere, 7 are copied and 1 is missing, so the move raises.
            if (source.Check(d.RelativePath, d.Sha256) == TDocumentFileCheck::dfcOk) {
                target.Put(source.FullPath(d.RelativePath), d.RelativePath, d.Sha256);
                ++copied;
            } else if (target.Check(d.RelativePath, d.Sha256) != TDocumentFileCheck::dfcOk) {
                ++missing;
            }
        }
        if (missing > 0)
            throw EDocumentError(Format(QStringLiteral("W folderze %s brakuje %d plików dokumentów (albo są zmienione) - folder nie został "
                                                       "zmieniony; skopiowane pliki są w nowym folderze."),
                                        oldFolder, missing));
        // The turning point: before this line an error leaves the old folder in use, after it the
        // new one counts and the rest is only tidying up. The new folder's list is written before
        // any old copy goes.
        FRepository->SetFolder(newFolder, FCurrentUser);
        TDocumentFolderUsers(newFolder, FRepository->Connection()).Register();
        for (const TArchiveDocument& d : documents) {
            try {
                // The old copy goes only when the new one is verified and is another file.
                if (target.Check(d.RelativePath, d.Sha256) != TDocumentFileCheck::dfcOk)
                    continue;
                const QString from = source.FullPath(d.RelativePath);
                if (DsSameFile(from, target.FullPath(d.RelativePath)))
                    continue;
                // Another database may still be working in the old folder; the file it names stays
                // there for it.
                if (TDocumentFolderUsers(oldFolder, FRepository->Connection()).NamedElsewhere(d.RelativePath))
                    continue;
                source.Remove(d.RelativePath);
            } catch (const EDocumentError&) {
                // A file that cannot be removed stays behind in the old folder; the move itself is done.
            }
        }
        return copied;
    }
    // Reached without a move, or with no documents at all. One missing or changed file is enough
    // to refuse the new folder, while an empty archive passes with 0 missing.
    int missing = 0;
    for (const TArchiveDocument& d : documents)
        if (target.Check(d.RelativePath, d.Sha256) != TDocumentFileCheck::dfcOk)
            ++missing;
    if (missing > 0)
        throw EDocumentError(Format(QStringLiteral("W folderze %s brakuje %d z %d plików dokumentów (albo są zmienione) - przenieś pliki albo "
                                                   "zaznacz przeniesienie plików."),
                                    newFolder, missing, static_cast<int>(documents.size())));
    FRepository->SetFolder(newFolder, FCurrentUser);
    TDocumentFolderUsers(newFolder, FRepository->Connection()).Register();
    return 0;
}

// --- adding -----------------------------------------------------------------------------------------------

TDocumentAddResults TDocumentService::AddFiles(qint32 ACompanyId, const QStringList& AFiles, TDocumentSource ASource)
{
    TDocumentAddResults results;
    if (AFiles.isEmpty())
        return results;
    // The right, the company and the folder are checked once for the whole list, and a failure
    // there raises before the first file is touched. Troubles of a single file end up in its own
    // result instead.
    RequireDocumentServiceRight(TUserPermission::upAdd);
    const QString nip = CompanyNip(ACompanyId);
    const std::unique_ptr<TDocumentStore> store = OpenStoreForAdding();
    // Each file is saved before the next one is looked at, so the same content given twice in one
    // list is added the first time and reported as a duplicate the second.
    for (const QString& file : AFiles)
        AppendDocumentAddResult(results, AddOneFile(*store, ACompanyId, nip, file, ASource));
    return results;
}

TDocumentAddResult TDocumentService::AddOneFile(TDocumentStore& AStore, qint32 ACompanyId, const QString& ANip, const QString& AFile,
                                                TDocumentSource ASource)
{
    using O = TDocumentAddOutcome;
    const QFileInfo info(AFile);
    const QString name = DocumentStoredName(info.fileName());
    if (!info.isFile())
        return DocumentAddResult(AFile, O::daoError, 0, Format(QStringLiteral("Plik %s nie istnieje."), name));
    if (!IsSupportedDocumentFile(name))
        return DocumentAddResult(AFile, O::daoRejected, 0,
                                 Format(QStringLiteral("Plik %s - nieobsługiwany rodzaj (obsługiwane: PDF, PNG, JPEG, TIFF, BMP, GIF)."), name));
    // The cheap tests of name and size come before the hash, which has to read the whole file. A
    // file of 60000000 bytes is shown as 57.2 MB (divided by 1048576). The 50 in the message is
    // written by hand and has to follow DocumentMaxFileSize when that changes.
    const qint64 size = info.size();
    if (size == 0)
        return DocumentAddResult(AFile, O::daoRejected, 0, Format(QStringLiteral("Plik %s jest pusty."), name));
    if (size > DocumentMaxFileSize)
        return DocumentAddResult(AFile, O::daoRejected, 0,
                                 Format(QStringLiteral("Plik %s ma %s MB - najwyżej %d MB."), name,
                                        FormatFloat(QStringLiteral("0.0"), static_cast<double>(size) / 1048576.0), 50));
    // Only the two kinds of error caught below become a result of this file and let the list go
    // on. Another exception leaves AddFiles, and the caller does not get the results gathered so
    // far, although the files already added stay in the archive.
    try {
        const QString sha = TDocumentStore::FileSha256(AFile);
        TArchiveDocument existing;
        // The content decides, not the name: the same bytes under a new name are a duplicate. The
        // search is within one company, so another company can have its own row for the same file.
        if (FRepository->FindBySha256(ACompanyId, sha, existing))
            return DocumentAddResult(AFile, O::daoDuplicate, existing.Id,
                                     Format(QStringLiteral("Plik %s jest już w archiwum (%s, dodany %s)."), name, existing.FileName,
                                            FormatDateTime(QStringLiteral("yyyy-mm-dd"), existing.AddedAt)));
        TArchiveDocument d = NewArchiveDocument(ACompanyId, ASource);
        d.FileName = name;
        d.Size = size;
        d.Sha256 = sha;
        d.AddedAt = Now();
        d.AddedBy = FCurrentUser;
        d.RelativePath = TDocumentStore::RelativePathFor(ANip, d.AddedAt, sha, name);
        // The file goes in before the row, so that no saved row names a file that was never
        // copied. The result tells whether this call made the copy, which the clean-up after a
        // failed save depends on.
        const bool created = AStore.Put(AFile, d.RelativePath, sha);
        try {
            FRepository->SaveDocument(d);
        } catch (...) {
            // Only a copy this add made, and that no other row names, may go again.
            try {
                if (created && !FRepository->RelativePathInUse(d.RelativePath, 0))
                    AStore.Remove(d.RelativePath);
            } catch (const Exception&) {
                // The failure of the save is what the user must see.
            }
            throw;
        }
        return DocumentAddResult(AFile, O::daoAdded, d.Id, Format(QStringLiteral("Dodano plik %s."), name));
    } catch (const EDocumentError& e) {
        return DocumentAddResult(AFile, O::daoError, 0, e.Message());
    } catch (const ECompanyError& e) {
        return DocumentAddResult(AFile, O::daoError, 0, e.Message());
    }
}

TDocumentAddResults TDocumentService::ImportFolder(qint32 ACompanyId, const QString& AFolder, bool ARecursive)
{
    if (!QFileInfo(AFolder).isDir())
        throw EDocumentError(Format(QStringLiteral("Folder %s nie istnieje."), AFolder));
    QStringList files;
    TDocumentAddResults refused;
    // The closing slash makes this a test for a folder and not for the start of a name: with
    // "/scans/" a link to "/scans-old/a.pdf" is outside, while "/scans" alone would let it in. The
    // canonical form allows the chosen folder itself to be reached through a link.
    const QString inside = QFileInfo(AFolder).canonicalFilePath() + u'/';
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System,
                    ARecursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!IsSupportedDocumentFile(QFileInfo(path).fileName()))
            continue;
        // A link may lead anywhere the user can read; only what lies in the chosen folder is taken.
        if (!QFileInfo(path).canonicalFilePath().startsWith(inside)) {
            refused.push_back(DocumentAddResult(path, TDocumentAddOutcome::daoRejected, 0,
                                                Format(QStringLiteral("Plik %s jest dowiązaniem do pliku spoza wskazanego folderu - pominięto."),
                                                       QFileInfo(path).fileName())));
            continue;
        }
        files << path;
    }
    // The iterator promises no order. Sorting makes the result repeatable, including which of two
    // identical files is added and which is reported as the duplicate.
    std::sort(files.begin(), files.end(), [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseSensitive) < 0; });
    TDocumentAddResults results = AddFiles(ACompanyId, files, TDocumentSource::dsoFolder);
    // Appended after the added files. With nothing but refused links AddFiles gets an empty list
    // and returns at once, so the refusals are still reported.
    for (const TDocumentAddResult& r : refused)
        AppendDocumentAddResult(results, r);
    return results;
}

TDocumentAddResults TDocumentService::Scan(qint32 ACompanyId, const IDocumentScannerPtr& AScanner)
{
    if (!AScanner)
        throw EDocumentError(QStringLiteral("Brak skanera."));
    // AddFiles checks the same right again, but only after the scan; asking here spares the user
    // from scanning a page that could not be added.
    RequireDocumentServiceRight(TUserPermission::upAdd);
    // Private to this user (0700) and removed with everything in it, whatever happens.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("QEV-Skany-XXXXXX")));
    if (!work.isValid())
        throw EDocumentError(Format(QStringLiteral("Nie można założyć folderu na skan: %s"),
                                    LibraryErrorText(work.errorString(), QStringLiteral("brak miejsca albo uprawnień w folderze tymczasowym"))));
    const QString page = AScanner->Acquire(work.path());
    // No page is not an error: the result is empty and nothing is added.
    if (page.trimmed().isEmpty())
        return {};
    // The page has to be copied into the archive before this method ends, because the temporary
    // folder goes away with the local variable.
    return AddFiles(ACompanyId, {page}, TDocumentSource::dsoScanner);
}

// --- reading ----------------------------------------------------------------------------------------------

TArchiveDocuments TDocumentService::GetDocuments(const TDocumentFilter& AFilter) { return FRepository->GetDocuments(AFilter); }

bool TDocumentService::FindDocument(qint32 AId, TArchiveDocument& ADocument) { return FRepository->FindDocument(AId, ADocument); }

bool TDocumentService::FindLinked(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId, TArchiveDocument& ADocument)
{
    return FRepository->FindByLink(ACompanyId, ALinkKind, ALinkId, ADocument);
}

QString TDocumentService::FilePath(const TArchiveDocument& ADocument)
{
    return TDocumentStore(Folder()).FullPath(ADocument.RelativePath);
}

TDocumentFileStatuses TDocumentService::CheckFiles(const TArchiveDocuments& ADocuments)
{
    TDocumentFileStatuses statuses;
    // Returns before the folder is looked up, so an empty list does not put this database on the
    // folder's list of users.
    if (ADocuments.empty())
        return statuses;
    const TDocumentStore store(Folder());
    // A database that reads the folder is one of its users too (a list that cannot be written changes nothing here).
    TDocumentFolderUsers(Folder(), FRepository->Connection()).Register();
    for (const TArchiveDocument& d : ADocuments) {
        TDocumentFileStatus s;
        s.DocumentId = d.Id;
        s.Check = store.Check(d.RelativePath, d.Sha256);
        AppendFileStatus(statuses, s);
    }
    return statuses;
}

// --- changing ---------------------------------------------------------------------------------------------

void TDocumentService::Describe(TArchiveDocument& ADocument, bool ALearn)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    // The description is copied field by field onto the stored row. The file name, hash, path and
    // link therefore stay as they are in the database, whatever the caller's document holds in
    // them.
    TArchiveDocument stored = StoredDocument(ADocument.Id);
    if (stored.IsLinked())
        throw EDocumentError(DsLinkedDescribeMessage);
    const QStringList problems = ADocument.Validate();
    if (!problems.isEmpty())
        throw EDocumentError(problems.join(u' '));
    const TArchiveDocument n = ADocument.Normalized();
    stored.Kind = n.Kind;
    stored.Number = n.Number;
    stored.DocumentDate = n.DocumentDate;
    stored.ContractorNip = n.ContractorNip;
    stored.ContractorName = n.ContractorName;
    stored.HasAmount = n.HasAmount;
    stored.GrossAmount = n.GrossAmount;
    stored.CurrencyCode = n.CurrencyCode;
    stored.Notes = n.Notes;
    stored.KsefNumber = n.KsefNumber;
    // Only a new document moves on to described; a rejected one can be described and remains
    // rejected until Restore.
    if (stored.State == TDocumentState::dstNew)
        stored.State = TDocumentState::dstDescribed;
    stored.ModifiedBy = FCurrentUser;
    FRepository->SaveDocument(stored);
    // The caller gets back the row as saved, with normalised values. This and the save come before
    // learning, because LearnTemplate reads the row again by its id and has to find the new
    // description there.
    ADocument = stored;
    if (ALearn)
        TryLearnTemplate(ADocument);
}

void TDocumentService::Reject(qint32 AId)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    TArchiveDocument d = StoredDocument(AId);
    if (d.IsLinked())
        throw EDocumentError(QStringLiteral("Dokument jest już w programie - nie można go odrzucić."));
    // Nothing is written for a document already rejected, so the name of who last changed it is
    // kept.
    if (d.State == TDocumentState::dstRejected)
        return;
    d.State = TDocumentState::dstRejected;
    d.ModifiedBy = FCurrentUser;
    FRepository->SaveDocument(d);
}

void TDocumentService::Restore(qint32 AId)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    TArchiveDocument d = StoredDocument(AId);
    if (d.State != TDocumentState::dstRejected)
        return;
    // The state before the rejection is not kept, so it is derived from the content: a document
    // with a number comes back as described, one with neither kind, number, contractor name, KSeF
    // number nor amount comes back as new.
    const bool described = d.Kind != TDocumentKind::dkUnknown || !d.Number.trimmed().isEmpty() || !d.ContractorName.trimmed().isEmpty()
        || !d.KsefNumber.trimmed().isEmpty() || d.HasAmount;
    d.State = described ? TDocumentState::dstDescribed : TDocumentState::dstNew;
    d.ModifiedBy = FCurrentUser;
    FRepository->SaveDocument(d);
}

void TDocumentService::Delete(qint32 AId)
{
    RequireDocumentServiceRight(TUserPermission::upDelete);
    const TArchiveDocument d = StoredDocument(AId);
    if (d.IsLinked())
        throw EDocumentError(QStringLiteral("Dokument jest już w programie - nie można go usunąć."));
    // The row goes first. If the file then cannot be removed, a spare file is left behind, which
    // does less harm than a row whose file is gone; the message raised below says that the
    // document itself has been deleted.
    FRepository->DeleteDocument(AId);
    // A stored file stays while a row of this or another database using the folder still names it.
    if (FileNamedElsewhere(Folder(), d))
        return;
    TDocumentStore store(Folder());
    try {
        store.Remove(d.RelativePath);
    } catch (const EDocumentError& e) {
        throw EDocumentError(Format(QStringLiteral("Usunięto dokument z archiwum, ale plik został w folderze: %s"), e.Message()));
    }
}

void TDocumentService::Link(qint32 ADocumentId, const QString& ALinkKind, qint32 ALinkId)
{
    const QString kind = ALinkKind.trimmed();
    if (kind.isEmpty() || ALinkId < 1)
        throw EDocumentError(QStringLiteral("Brak dokumentu programu do powiązania ze skanem."));
    RequireDocumentServiceRight(TUserPermission::upEdit);
    TArchiveDocument d = StoredDocument(ADocumentId);
    if (d.IsLinked()) {
        // Repeating the same link does nothing, so a caller may link twice without an error. The
        // kind is compared without regard to case and outer blanks.
        if (d.LinkKind.trimmed().compare(kind, Qt::CaseInsensitive) == 0 && d.LinkId == ALinkId)
            return;
        throw EDocumentError(Format(QStringLiteral("Dokument %s jest już w programie (powiązany z innym dokumentem)."), d.FileName));
    }
    if (d.State == TDocumentState::dstRejected)
        throw EDocumentError(
            Format(QStringLiteral("Dokument %s jest odrzucony - przywróć go przed powiązaniem z dokumentem programu."), d.FileName));
    TArchiveDocument other;
    // Keeps the rule of one scan for one program document within a company, which lets FindLinked
    // return a single document.
    if (FRepository->FindByLink(d.CompanyId, kind, ALinkId, other) && other.Id != d.Id)
        throw EDocumentError(Format(QStringLiteral("Dokument programu ma już skan w archiwum: %s."), other.FileName));
    d.State = TDocumentState::dstLinked;
    d.LinkKind = kind;
    d.LinkId = ALinkId;
    d.ModifiedBy = FCurrentUser;
    FRepository->SaveDocument(d);
}

void TDocumentService::UnlinkDocument(qint32 ADocumentId)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    TArchiveDocument d = StoredDocument(ADocumentId);
    // A row that is not in the linked state but still carries a link kind is not skipped, so
    // leftovers of a link are cleared too.
    if (!d.IsLinked() && d.LinkKind.trimmed().isEmpty())
        return;
    // As in Restore, the earlier state is not stored: a document with nothing described becomes
    // new, another one described.
    d.State = d.IsBlank() ? TDocumentState::dstNew : TDocumentState::dstDescribed;
    d.LinkKind.clear();
    d.LinkId = 0;
    d.ModifiedBy = FCurrentUser;
    FRepository->SaveDocument(d);
}

bool TDocumentService::Unlink(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId)
{
    TArchiveDocument d;
    // A program document without a scan is a plain false. The right is checked only in
    // UnlinkDocument, so a user without it can still delete program documents that have no scan.
    if (!FRepository->FindByLink(ACompanyId, ALinkKind, ALinkId, d))
        return false;
    UnlinkDocument(d.Id);
    return true;
}

QString TDocumentService::ExportZip(const TArchiveDocuments& ADocuments, const QString& AZipFile)
{
    const TDocumentStore store(Folder());
    int missing = 0;
    // Files not found do not stop the export: the store counts them in missing, and the message
    // mentions them only when there are some.
    const int written = store.ExportZip(ADocuments, AZipFile, missing);
    QString message = Format(QStringLiteral("Zapisano kopię %d plików dokumentów w %s."), written, AZipFile);
    if (missing > 0)
        message += Format(QStringLiteral(" Brak %d plików w folderze - pominięte (opis w spisie dokumenty.csv)."), missing);
    return message;
}

// --- recognition ------------------------------------------------------------------------------------------

QString TDocumentService::ReadQrText(const QString& APath, int APageCount)
{
    if (!FReadQrCodes || APageCount <= 0)
        return QString();
    // Chosen from the pages that were read, so for a document longer than the recognition limit
    // the last page here is the last one read, not the last of the file.
    const QList<int32_t> pages = DsQrPages(APageCount);
    try {
        QList<TOcrQrCode> codes;
        // The images arrive without page numbers, so index pairs them with the list by order: for
        // pages 0, 1 and 9 the third image is page 9. A text already found is not added again,
        // which keeps a code printed on several pages to one entry.
        const auto scan = [&codes, &pages, index = 0](TOcrImage&& AImage) mutable {
            for (const TOcrQrCode& code : ScanPageQrCodes(AImage, pages.value(index)))
                if (IndexOfQrText(codes, code.Text) < 0)
                    codes << code;
            ++index;
        };
        // One page image at a time, so three pages at 300 dpi are never held together.
        if (DsIsPdf(APath))
            RenderPdfPagesEach(APath, 300, 0, pages, false, scan);
        else
            ReadImageFileFrameList(APath, pages, scan);
        return QrCodesText(QrCodeTexts(codes));
    } catch (const Exception&) {
        // QR codes are a help: a file that cannot be rendered again still keeps its recognised text.
        return QString();
    } catch (const std::exception&) {
        return QString();
    }
}

TDocumentRecognitionResult TDocumentService::Recognize(qint32 ADocumentId, const IOcrEnginePtr& AEngine)
{
    TDocumentRecognitionResult result;
    RequireDocumentServiceRight(TUserPermission::upEdit);
    const TArchiveDocument d = StoredDocument(ADocumentId);
    if (d.IsLinked())
        throw EDocumentError(DsLinkedDescribeMessage);
    const QString path = FilePath(d);
    if (!QFileInfo(path).isFile())
        throw EDocumentError(Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), path));
    IOcrEnginePtr engine = AEngine;
    // The engine is made when the recognition first asks for it and is then reused for the
    // remaining pages. If it is never asked for, neither the factory nor the OCR settings are
    // touched, and engine may still be null afterwards.
    const TOcrEngineProvider provider = [&]() {
        if (!engine)
            engine = FEngineFactory ? FEngineFactory() : CreateOcrEngine(LoadOcrSettings());
        return engine;
    };
    const QList<TOcrPage> pages = RecognizeDocumentFile(path, DocumentMaxRecognizedPages, provider);
    bool anyOcr = false;
    QStringList texts;
    Currency sum;
    qint64 words = 0;
    for (const TOcrPage& page : pages) {
        anyOcr = anyOcr || !page.FromPdfText;
        texts << OcrPageText(page);
        const double confidence = OcrPageConfidence(page);
        const int32_t count = OcrPageWordCount(page);
        // The mean is weighted by words, so a nearly empty page does not pull it down: 300 words
        // at 90 and 100 words at 60 give (27000 + 6000) / 400 = 82.5, not 75. Pages with a
        // negative confidence or without words are left out; if no page counts, the result is -1.
        if (confidence >= 0 && count > 0) {
            sum += Currency::FromDouble(confidence * count);
            words += count;
        }
    }
    TDocumentRecognition& r = result.Recognition;
    r.DocumentId = d.Id;
    r.Text = texts.join(QStringLiteral("\r\n\r\n"));
    r.Engine = RecognitionEngineCode(pages);
    // A language is recorded only if at least one page really went through OCR; text taken from
    // the PDF itself has none, even when the caller passed an engine.
    r.Language = anyOcr && engine ? engine->Language() : QString();
    r.Confidence = words > 0 ? sum.ToDouble() / static_cast<double>(words) : -1;
    r.PageCount = static_cast<qint32>(pages.size());
    r.RecognizedAt = Now();
    r.RecognizedBy = FCurrentUser;
    r.Layout = LayoutTextFromPages(pages);
    r.QrCodes = ReadQrText(path, r.PageCount);
    FRepository->SaveRecognition(r);
    // Read back after the save, so that the proposal below is made from what the database holds,
    // as later calls of Proposal will make it.
    FRepository->FindRecognition(d.Id, r);
    result.Proposal = ProposalFrom(d, r, nullptr);
    return result;
}

bool TDocumentService::FindRecognition(qint32 ADocumentId, TDocumentRecognition& ARecognition)
{
    return FRepository->FindRecognition(ADocumentId, ARecognition);
}

// Builds the proposal in layers, and the order matters because a later layer may replace an
// earlier one: first the fields found in the text, then the seller's name from the register, its
// cut to the column, the supplier's template and last the KSeF code. The template is looked for
// after the first steps because the search takes the proposal made so far as well as the tax
// number typed in the document.
TDocumentProposal TDocumentService::ProposalFrom(const TArchiveDocument& ADocument, const TDocumentRecognition& ARecognition,
                                                 TDocumentTemplate* ATemplate)
{
    const QString ownNip = CompanyNip(ADocument.CompanyId);
    TDocumentProposal proposal = ProposeDocumentFields(ARecognition.Text, ownNip);
    ProposeSellerFromRegister(ADocument.CompanyId, ARecognition.Text, proposal);
    // A line of the text may run across both columns of the page: the seller's name stops at the buyer's.
    if (proposal.Fields.Contains(TDocumentProposalField::dpfContractor))
        proposal.ContractorName = TextWithinItsColumn(proposal.ContractorName, ARecognition.Layout);
    TDocumentTemplate found;
    if (FindTemplateForDocument(FTemplates->GetTemplates(ADocument.CompanyId), ARecognition.Text, ownNip, ADocument.ContractorNip,
                                proposal, found)) {
        proposal = ProposeWithTemplate(found, ARecognition.Layout, proposal);
        // Left untouched when no template fits, so a caller that wants to know has to pass in an
        // empty one, as RecognizedLines does.
        if (ATemplate)
            *ATemplate = found;
    }
    const TOcrKsefCode code = DetectKsefCode(ARecognition.Text, ARecognition.QrCodeList());
    // The description of the code is passed on even without a number. The number and its field
    // flag are set only together, so a code without a number does not wipe out one proposed
    // earlier.
    if (!code.IsEmpty()) {
        proposal.KsefText = code.Description;
        if (!code.KsefNumber.isEmpty()) {
            proposal.KsefNumber = code.KsefNumber;
            proposal.Fields.Include(TDocumentProposalField::dpfKsefNumber);
        }
    }
    return proposal;
}

void TDocumentService::ProposeSellerFromRegister(qint32 ACompanyId, const QString& AText, TDocumentProposal& AProposal)
{
    // A seller named by a label stays; one guessed from the line of its tax number gives way to the register.
    if (!AProposal.Fields.Contains(TDocumentProposalField::dpfNip) ||
        (AProposal.Fields.Contains(TDocumentProposalField::dpfContractor) &&
         AProposal.ContractorName != SellerNameNearNip(AText, AProposal.ContractorNip)))
        return;
    // The register may be absent from the database; the proposal then stays as it was, as it also
    // does when the number is unknown there.
    TContractorRepository contractors(&FRepository->Connection(), ACompanyId);
    if (!contractors.SchemaExists())
        return;
    const QString nip = AProposal.ContractorNip;
    // Ten digits and nothing else are taken for a Polish number and looked up without a country:
    // "5260250274". Otherwise the first two characters are the country and the rest the number:
    // "DE123456789" is looked up as "DE" and "123456789".
    const bool polish = nip.size() == 10 && DigitsOnly(nip) == nip;
    TContractor found;
    if (!contractors.FindByTaxId(polish ? TTaxIdType::tiNip : TTaxIdType::tiEuVat, polish ? QString() : nip.left(2),
                                 polish ? nip : nip.mid(2), found))
        return;
    // The full name goes before the short one. With both blank, a name guessed from the text is
    // better than none and stays.
    const QString name = found.Name.trimmed().isEmpty() ? found.ShortName.trimmed() : found.Name.trimmed();
    if (name.isEmpty())
        return;
    AProposal.ContractorName = name.left(200);
    AProposal.Fields.Include(TDocumentProposalField::dpfContractor);
}

TDocumentProposal TDocumentService::Proposal(const TArchiveDocument& ADocument)
{
    TDocumentRecognition r;
    // Empty for an unsaved or unrecognised document. As the proposal is made afresh each time, a
    // template learned or a contractor entered since the recognition changes it without another
    // OCR.
    if (ADocument.Id <= 0 || !FRepository->FindRecognition(ADocument.Id, r))
        return TDocumentProposal();
    return ProposalFrom(ADocument, r, nullptr);
}

TOcrKsefCode TDocumentService::KsefCode(const TArchiveDocument& ADocument)
{
    TOcrKsefCode code;
    TDocumentRecognition r;
    if (ADocument.Id > 0 && FRepository->FindRecognition(ADocument.Id, r))
        code = DetectKsefCode(r.Text, r.QrCodeList());
    const QString typed = ADocument.Normalized().KsefNumber;
    // A valid number in the description wins over the one read from the scan; an invalid one is
    // passed over and the read number stays. NumberCorrected tells about the read number, so it is
    // cleared together with it.
    if (!typed.isEmpty() && IsValidKsefNumber(typed)) {
        code.KsefNumber = typed;
        code.NumberCorrected = false;
    }
    return code;
}

TDocumentLinesProposal TDocumentService::RecognizedLines(const TArchiveDocument& ADocument)
{
    TDocumentRecognition r;
    if (ADocument.Id <= 0 || !FRepository->FindRecognition(ADocument.Id, r))
        return TDocumentLinesProposal();
    TDocumentTemplate used;
    const TDocumentProposal proposal = ProposalFrom(ADocument, r, &used);
    bool hasExpected = false;
    Currency expected;
    // The amount in the description goes before the recognised one. The separate flag keeps an
    // amount of 0.00 apart from no amount, since the value alone cannot tell them apart.
    if (ADocument.HasAmount) {
        hasExpected = true;
        expected = ADocument.GrossAmount;
    } else if (proposal.Fields.Contains(TDocumentProposalField::dpfAmount)) {
        hasExpected = true;
        expected = proposal.GrossAmount;
    }
    return TDocumentLineParser::ProposeLines(r.Layout, r.Text, expected, hasExpected, used.Table);
}

TDocumentLinesProposal TDocumentService::LinesProposal(const TArchiveDocument& ADocument)
{
    QString text;
    QList<TDocumentLineProposal> lines;
    // Lines edited by the user replace the recognised ones as a whole. Blank text, or text that
    // cannot be parsed, falls through to the recognised lines at the end.
    if (ADocument.Id > 0 && FRepository->FindLines(ADocument.Id, text) && !text.trimmed().isEmpty()
        && TDocumentLineParser::LinesFromText(text, lines)) {
        TDocumentLinesProposal p;
        p.Source = TDocumentLinesSource::dlsEdited;
        p.Lines = lines;
        if (ADocument.HasAmount) {
            p.HasExpected = true;
            p.Expected = ADocument.GrossAmount;
        } else {
            // Edited lines carry no expected total of their own. Without an amount in the
            // description the whole recognition is run for these two values alone, and its lines
            // are dropped.
            const TDocumentLinesProposal recognized = RecognizedLines(ADocument);
            p.HasExpected = recognized.HasExpected;
            p.Expected = recognized.Expected;
        }
        return p;
    }
    return RecognizedLines(ADocument);
}

void TDocumentService::SaveLines(const TArchiveDocument& ADocument, const QList<TDocumentLineProposal>& ALines)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    // The stored row is tested, not the caller's document, which may date from before the scan was
    // linked.
    const TArchiveDocument d = StoredDocument(ADocument.Id);
    if (d.IsLinked())
        throw EDocumentError(QStringLiteral("Dokument jest w programie - pozycje poprawia się w dokumencie programu."));
    FRepository->SaveLines(d.Id, LinesToJson(ALines), FCurrentUser);
}

void TDocumentService::ResetLines(const TArchiveDocument& ADocument)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    const TArchiveDocument d = StoredDocument(ADocument.Id);
    if (d.IsLinked())
        throw EDocumentError(QStringLiteral("Dokument jest w programie - pozycje poprawia się w dokumencie programu."));
    // The empty text is the mark for "not edited": HasEditedLines and LinesProposal treat blank
    // text like a missing entry, so the recognised lines come back.
    FRepository->SaveLines(d.Id, QString(), FCurrentUser);
}

bool TDocumentService::HasEditedLines(qint32 ADocumentId)
{
    QString text;
    return FRepository->FindLines(ADocumentId, text) && !text.trimmed().isEmpty();
}

// Learns from the stored description, so unsaved changes in the caller's document have no effect;
// only its id is used. The reasons for not learning are returned in the result, while a missing
// right, document or company raises.
TDocumentTemplateLearnResult TDocumentService::LearnTemplate(const TArchiveDocument& ADocument)
{
    TDocumentTemplateLearnResult result;
    RequireDocumentServiceRight(TUserPermission::upEdit);
    const TArchiveDocument d = StoredDocument(ADocument.Id);
    // Templates are found by the normalised tax number. Both sides of the comparison below are
    // normalised, so the company's own number is recognised however it was typed.
    const QString key = NormalizeTaxId(d.ContractorNip);
    if (key.isEmpty()) {
        result.Reason = QStringLiteral("Dokument bez NIP-u kontrahenta - bez wzorca dostawcy.");
    } else if (key == NormalizeTaxId(CompanyNip(d.CompanyId))) {
        result.Reason = QStringLiteral("NIP kontrahenta jest NIP-em firmy - bez wzorca dostawcy.");
    } else {
        TDocumentRecognition r;
        if (!FRepository->FindRecognition(d.Id, r)) {
            result.Reason = QStringLiteral("Dokument nie był rozpoznany - bez wzorca dostawcy.");
        } else {
            TDocumentTemplate existing;
            // Cleared after a failed search, so that learning starts from an empty template; an Id
            // of 0 in the learned one then marks it as new.
            if (!FTemplates->FindTemplate(d.CompanyId, key, existing))
                existing = TDocumentTemplate();
            QList<TDocumentLineProposal> lines;
            QString text;
            // Lines the user has edited are taken as they are. Recognised ones count only if they
            // come from a table and agree with the expected amount; otherwise the list stays empty
            // and the template is learned without line examples, so that a misread table is not
            // passed on to later documents.
            if (!(FRepository->FindLines(d.Id, text) && !text.trimmed().isEmpty() && TDocumentLineParser::LinesFromText(text, lines))) {
                lines.clear();
                const TDocumentLinesProposal recognized = RecognizedLines(d);
                if (recognized.Source == TDocumentLinesSource::dlsTable && recognized.MatchesExpected())
                    lines = recognized.Lines;
            }
            TDocumentTemplate learned;
            if (LearnSupplierTemplate(d, r, lines, existing, learned, result)) {
                // One reading of the clock serves all the fields, so a new template has equal
                // creation and change times. The time of last use moves only when the document was
                // counted, and the creation fields are not touched on later saves.
                const TDateTime now = Now();
                learned.CompanyId = d.CompanyId;
                if (result.Counted)
                    learned.LastUsedAt = now;
                learned.ModifiedAt = now;
                learned.ModifiedBy = FCurrentUser;
                if (learned.Id == 0) {
                    learned.CreatedAt = now;
                    learned.CreatedBy = FCurrentUser;
                }
                FTemplates->SaveTemplate(learned);
            }
        }
    }
    // Set for refusals as well as for successes, because Describe drops the returned result and
    // this field is where it remains.
    FLastLearn = result;
    return result;
}

// Keeps a failed template from spoiling the description that Describe has already saved. IsError
// separates a real failure from an ordinary reason for not learning, which LearnTemplate returns
// without it.
TDocumentTemplateLearnResult TDocumentService::TryLearnTemplate(const TArchiveDocument& ADocument)
{
    try {
        return LearnTemplate(ADocument);
    } catch (const Exception& e) {
        TDocumentTemplateLearnResult failed;
        failed.Reason = QStringLiteral("Nie zapisano wzorca dostawcy: ") + e.Message();
        failed.IsError = true;
        FLastLearn = failed;
        return failed;
    }
}

QList<TDocumentTemplate> TDocumentService::GetTemplates(qint32 ACompanyId) { return FTemplates->GetTemplates(ACompanyId); }

void TDocumentService::DeleteTemplate(qint32 AId)
{
    RequireDocumentServiceRight(TUserPermission::upEdit);
    FTemplates->DeleteTemplate(AId);
}

// --- helpers ----------------------------------------------------------------------------------------------

int CountAddOutcome(const TDocumentAddResults& AResults, TDocumentAddOutcome AOutcome)
{
    return static_cast<int>(std::count_if(AResults.begin(), AResults.end(), [AOutcome](const TDocumentAddResult& R) { return R.Outcome == AOutcome; }));
}

int CountFileCheck(const TDocumentFileStatuses& AStatuses, TDocumentFileCheck ACheck)
{
    return static_cast<int>(std::count_if(AStatuses.begin(), AStatuses.end(), [ACheck](const TDocumentFileStatus& S) { return S.Check == ACheck; }));
}

// Gives the four counts and then the message of the first rejected or failed file only, so a long
// import still fits in one sentence or two. With 3 added, 1 duplicate and 2 rejected, the counts
// 3, 1, 2 and 0 are followed by the first rejection; duplicates are counted but not explained.
QString AddResultsSummary(const TDocumentAddResults& AResults)
{
    using O = TDocumentAddOutcome;
    QString text = Format(QStringLiteral("Dodano %d, już w archiwum %d, odrzucono %d, błędy %d."), CountAddOutcome(AResults, O::daoAdded),
                          CountAddOutcome(AResults, O::daoDuplicate), CountAddOutcome(AResults, O::daoRejected),
                          CountAddOutcome(AResults, O::daoError));
    for (const TDocumentAddResult& r : AResults)
        if (r.Outcome == O::daoRejected || r.Outcome == O::daoError)
            return text + u' ' + r.Message;
    return text;
}

int DocumentAddResultCount(const TDocumentAddResults& AResults) { return static_cast<int>(AResults.size()); }

void AppendDocumentAddResult(TDocumentAddResults& AResults, const TDocumentAddResult& AResult) { AResults.push_back(AResult); }

void AppendFileStatus(TDocumentFileStatuses& AStatuses, const TDocumentFileStatus& AStatus) { AStatuses.push_back(AStatus); }

QString RecognitionSummary(const TDocumentRecognitionResult& AResult)
{
    const TDocumentRecognition& r = AResult.Recognition;
    QString text = Format(QStringLiteral("Rozpoznano %d str. (%s)."), r.PageCount, RecognitionEngineCaption(r.Engine));
    if (HasTemplate(AResult.Proposal))
        text += u' ' + TemplateCaption(AResult.Proposal);
    if (!AResult.Proposal.KsefNumber.isEmpty()) {
        text += Format(QStringLiteral(" Numer KSeF: %s."), AResult.Proposal.KsefNumber);
    } else {
        // Looked for only when no KSeF number was found: a code that names one of the known KSeF
        // hosts then shows that the invoice has a KSeF code even though its number could not be
        // read. Case is ignored, as it has no meaning in host names.
        bool ksefQr = false;
        for (const QString& code : r.QrCodeList())
            for (const QString& host : KsefQrHosts())
                ksefQr = ksefQr || code.contains(host, Qt::CaseInsensitive);
        if (ksefQr)
            text += QStringLiteral(" Kod QR KSeF bez odczytanego numeru KSeF.");
    }
    return text;
}
