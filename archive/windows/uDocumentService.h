#pragma once
// The one entry point of the document archive: the shared folder, adding files (picked, a whole folder, a
// scanner page), describing, rejecting, restoring, deleting, linking to program documents, checking files
// and ZIP copies; and recognition of a document's text with its field and line proposals and supplier
// templates. Works through the archive repository and a file store on the current folder for each task.
// Every write checks the session user's right on DOCUMENTS first.

#include "archive/store/uDocument.h"
#include "archive/store/uDocumentParser.h"
#include "archive/store/uDocumentRepository.h"
#include "archive/store/uDocumentStore.h"
#include "ocr/uDocumentLines.h"
#include "ocr/uDocumentScanner.h"
#include "ocr/uDocumentTemplate.h"
#include "ocr/uDocumentTemplateRepository.h"
#include "ocr/uOcr.h"
#include "ocr/uOcrKsefCode.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDbConnection;

enum class TDocumentAddOutcome { daoAdded, daoDuplicate, daoRejected, daoError };

struct TDocumentAddResult {
    QString SourceFile;
    TDocumentAddOutcome Outcome = TDocumentAddOutcome::daoError;
    qint32 DocumentId = 0;
    QString Message;
};
using TDocumentAddResults = std::vector<TDocumentAddResult>;
TDocumentAddResult DocumentAddResult(const QString& ASourceFile, TDocumentAddOutcome AOutcome, qint32 ADocumentId, const QString& AMessage);

struct TDocumentFileStatus {
    qint32 DocumentId = 0;
    TDocumentFileCheck Check = TDocumentFileCheck::dfcMissing;
};
using TDocumentFileStatuses = std::vector<TDocumentFileStatus>;

struct TDocumentRecognitionResult {
    TDocumentRecognition Recognition;
    TDocumentProposal Proposal;
};

// The largest file the archive takes (50 MiB; exactly that is accepted).
inline constexpr qint64 DocumentMaxFileSize = 52'428'800;
inline constexpr int DocumentMaxRecognizedPages = 20;

using TDocumentClock = std::function<TDateTime()>;
// Creates the engine of the user's OCR settings; called only when a page needs OCR.
using TOcrEngineFactory = std::function<IOcrEnginePtr()>;

class TDocumentService {
public:
    // Raises EArgumentNilException without a repository.
    TDocumentService(TDocumentRepository* ARepository, const QString& ADefaultFolder);
    ~TDocumentService();
    TDocumentService(const TDocumentService&) = delete;
    TDocumentService& operator=(const TDocumentService&) = delete;

    // "Dokumenty" beside an SQLite database file; empty otherwise.
    static QString DefaultFolderFor(const TDbConnection* AConnection);

    TDocumentRepository& Repository() const { return *FRepository; }
    TDocumentTemplateRepository& Templates() const { return *FTemplates; }
    const TDocumentTemplateLearnResult& LastLearn() const { return FLastLearn; }
    TDocumentTemplateLearnResult& LastLearn() { return FLastLearn; }
    const TDocumentClock& Clock() const { return FClock; }
    void SetClock(TDocumentClock AClock) { FClock = std::move(AClock); }
    const QString& CurrentUser() const { return FCurrentUser; }
    void SetCurrentUser(const QString& AUser) { FCurrentUser = AUser; }
    bool ReadQrCodes() const { return FReadQrCodes; }
    void SetReadQrCodes(bool AValue) { FReadQrCodes = AValue; }
    void SetEngineFactory(TOcrEngineFactory AFactory) { FEngineFactory = std::move(AFactory); }

    // --- the shared folder
    QString Folder();
    bool FolderIsDefault();
    bool CheckFolder(QString& AReason);
    // Returns the number of files copied.
    int ChangeFolder(const QString& ANewFolder, bool AMoveFiles);
    // Puts this database on the list of its folder's users when the folder is there, at the start of each
    // session: a database restored or copied beside another one is known to it before either deletes a file.
    // False when the folder is not there or its list cannot be written; never raises for the folder.
    bool JoinFolderUsers();

    // --- adding
    TDocumentAddResults AddFiles(qint32 ACompanyId, const QStringList& AFiles, TDocumentSource ASource);
    TDocumentAddResults ImportFolder(qint32 ACompanyId, const QString& AFolder, bool ARecursive);
    TDocumentAddResults Scan(qint32 ACompanyId, const IDocumentScannerPtr& AScanner);

    // --- reading
    TArchiveDocuments GetDocuments(const TDocumentFilter& AFilter);
    bool FindDocument(qint32 AId, TArchiveDocument& ADocument);
    bool FindLinked(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId, TArchiveDocument& ADocument);
    QString FilePath(const TArchiveDocument& ADocument);
    TDocumentFileStatuses CheckFiles(const TArchiveDocuments& ADocuments);

    // --- changing
    void Describe(TArchiveDocument& ADocument, bool ALearn);
    void Reject(qint32 AId);
    void Restore(qint32 AId);
    void Delete(qint32 AId);
    void Link(qint32 ADocumentId, const QString& ALinkKind, qint32 ALinkId);
    void UnlinkDocument(qint32 ADocumentId);
    bool Unlink(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId);

    QString ExportZip(const TArchiveDocuments& ADocuments, const QString& AZipFile);

    // --- recognition, proposals, lines and templates
    TDocumentRecognitionResult Recognize(qint32 ADocumentId, const IOcrEnginePtr& AEngine);
    bool FindRecognition(qint32 ADocumentId, TDocumentRecognition& ARecognition);
    TDocumentProposal Proposal(const TArchiveDocument& ADocument);
    TOcrKsefCode KsefCode(const TArchiveDocument& ADocument);
    TDocumentLinesProposal RecognizedLines(const TArchiveDocument& ADocument);
    TDocumentLinesProposal LinesProposal(const TArchiveDocument& ADocument);
    void SaveLines(const TArchiveDocument& ADocument, const QList<TDocumentLineProposal>& ALines);
    void ResetLines(const TArchiveDocument& ADocument);
    bool HasEditedLines(qint32 ADocumentId);
    TDocumentTemplateLearnResult LearnTemplate(const TArchiveDocument& ADocument);
    TDocumentTemplateLearnResult TryLearnTemplate(const TArchiveDocument& ADocument);
    QList<TDocumentTemplate> GetTemplates(qint32 ACompanyId);
    void DeleteTemplate(qint32 AId);

private:
    TDateTime Now() const;
    TArchiveDocument StoredDocument(qint32 AId);
    QString CompanyNip(qint32 ACompanyId);
    std::unique_ptr<TDocumentStore> OpenStoreForAdding();
    bool FileNamedElsewhere(const QString& AFolder, const TArchiveDocument& ADocument);
    TDocumentAddResult AddOneFile(TDocumentStore& AStore, qint32 ACompanyId, const QString& ANip, const QString& AFile,
                                  TDocumentSource ASource);
    QString ReadQrText(const QString& APath, int APageCount);
    TDocumentProposal ProposalFrom(const TArchiveDocument& ADocument, const TDocumentRecognition& ARecognition,
                                   TDocumentTemplate* ATemplate);
    void ProposeSellerFromRegister(qint32 ACompanyId, const QString& AText, TDocumentProposal& AProposal);

    TDocumentRepository* FRepository;
    std::unique_ptr<TDocumentTemplateRepository> FTemplates;
    TDocumentTemplateLearnResult FLastLearn;
    QString FDefaultFolder;
    TDocumentClock FClock;
    QString FCurrentUser;
    bool FReadQrCodes = true;
    TOcrEngineFactory FEngineFactory;
};

// The session user must hold ARight on DOCUMENTS; raises EDocumentError with NoPermissionMessage.
void RequireDocumentServiceRight(TUserPermission ARight);

int CountAddOutcome(const TDocumentAddResults& AResults, TDocumentAddOutcome AOutcome);
int CountFileCheck(const TDocumentFileStatuses& AStatuses, TDocumentFileCheck ACheck);
QString AddResultsSummary(const TDocumentAddResults& AResults);
int DocumentAddResultCount(const TDocumentAddResults& AResults);
void AppendDocumentAddResult(TDocumentAddResults& AResults, const TDocumentAddResult& AResult);
void AppendFileStatus(TDocumentFileStatuses& AStatuses, const TDocumentFileStatus& AStatus);
QString RecognitionSummary(const TDocumentRecognitionResult& AResult);
