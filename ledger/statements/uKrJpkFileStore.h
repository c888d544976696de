#pragma once
// What the stores of the JPK_KR_PD and JPK_ST_KR files share: one row per file of a fiscal year with its
// XML, digest, subject data, counts and totals, and the sending, gateway status and UPO, kept through the
// life cycle created - sent - accepted or rejected. Each store names its table and columns and messages.

#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkFileChunks.h"
#include "platform/data/DbLargeValue.h"

#include <memory>

class QIODevice;
class TDbQuery;
class TDbRow;
class TKrJpkChunkSpool;

// A stored text up to this length comes with its record; a longer one (a year's journal) is read on demand.
inline constexpr qint64 KrJpkInlineXmlLength = 1024 * 1024;

struct TKrJpkTableInfo {
    QString Table;
    QString Module;
    QString CorrectedColumn;
    QString CountColumn;
    // Empty when the structure has no entries.
    QString EntryColumn;
    QString DebitColumn;
    QString CreditColumn;
    // The table stores the structure name; else every file is of Structure.
    bool HasStructureColumn = false;
    QString Structure;
    // The year's company must keep books before a file is saved.
    bool RequireBooks = false;
    // The table of the texts streamed in (key "id_<Table>", one text a file), for structures whose file can
    // be far larger than memory; empty: the text is kept in the file's own row.
    QString ContentTable;
    // The table of the chunks of such a text (key "id_<Table>", ordinal, offset, length, kind, bytes); the
    // content table's row then gives the whole length and holds no text.
    QString ChunkTable;
    QString NotFoundMessage;  // with %d
    QString ConflictMessage;
};

class TKrJpkFileStore : public IKrJpkFileStore {
public:
    TKrRepository& Books() const { return *FBooks; }
    TDbConnection& Connection() const { return *FConnection; }

    // The books' tables, then the pending steps of the store's module.
    void CreateSchema();
    bool SchemaExists();

    // The year's files in ascending id order.
    TKrJpkFiles GetFiles(qint32 AYearId);
    bool FindFile(qint32 AId, TKrJpkFile& AFile);
    // The subject and header values of the company's newest file that has any.
    TKrJpkValues LatestSubject(qint32 ACompanyId);
    // Inserts (Id 0) or updates; AFile becomes what was stored. Adding asks "dodawanie" on KR_JPK, changing
    // a stored file "edycja". With AText the stored text is the rest of that device (UTF-8), streamed in the
    // same transaction, and AFile.Xml is not used.
    void SaveFile(TKrJpkFile& AFile, const QString& AUser, QIODevice* AText = nullptr);
    // True when a text streamed in is stored as chunks (the content and chunk tables are named).
    bool StoresChunks() const { return FChunks; }
    // A file stored as it is written, inside the caller's transaction: StartStreamedFile saves AFile's record
    // as SaveFile does (its rights, state and version checked) without a text, AddFileChunk keeps the text's
    // chunks in order, and FinishStreamedFile stores the rest of AChunks and the record's written values
    // (name, hash, counts, totals) on the started record AStarted; AFile becomes what was stored.
    void StartStreamedFile(TKrJpkFile& AFile, const QString& AUser);
    void AddFileChunk(qint32 AId, const TKrJpkChunk& AChunk);
    void FinishStreamedFile(const TKrJpkFile& AStarted, TKrJpkFile& AFile, TKrJpkChunkSpool& AChunks);
    // The stored text of a file, whole; empty without one.
    QString FileXml(const TKrJpkFile& AFile);
    // At most ASize bytes (UTF-8) of the stored text from AOffset.
    QByteArray FileXmlBytes(qint32 AId, qint64 AOffset, qint64 ASize);
    // The stored text written to AOut as it is read; raises EStreamError when AOut refuses it.
    void CopyFileXml(qint32 AId, QIODevice& AOut);
    // Created or rejected files, and sends of the test gateway, without a correction ("kasowanie").
    void DeleteFile(qint32 AId);
    // The state changes ask "wysylanie"; each is conditional on the state it starts from, so two
    // workstations cannot both send one file.
    void SetFileSent(qint32 AId, const QString& AReference, TDateTime ASentAt, const QString& AUser, TKrGateway AGateway,
                     TKrSignMethod AMethod);
    void SetFileStatus(qint32 AId, TKrJpkState AState, const QString& AMessage, const QString& AUpo, const QString& AUser,
                       qint32 ACode);
    std::vector<TKrJpkFile> GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway) override;
    bool ApplyFileStatus(qint32 AId, const TKrSubmissionResult& AStatus, const QString& AUser, TKrJpkState& AState,
                         QString& AText) override;

protected:
    // Raises EArgumentNilException with AMissingBooks without the books, which are not owned.
    TKrJpkFileStore(TKrRepository* ABooks, TKrJpkTableInfo AInfo, const QString& AMissingBooks);
    // Registers the store's module with the global migrator.
    virtual void RegisterMigrations() = 0;

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime Now() const;
    TKrJpkFile ReadFile(const TDbRow& ARow) const;
    TKrJpkFile RequireFile(qint32 AId);
    TDbLargeCell ContentCell(qint32 AId) const;
    QStringList FileColumns() const;
    void BindFileColumns(TDbQuery& AQuery, const TKrJpkFile& AFile) const;
    // The chunks of a stored text that hold its bytes from AOffset on (all of them: AOffset 0); nil for a
    // text stored whole.
    std::unique_ptr<TDbQuery> ChunksFrom(qint32 AId, qint64 AOffset, qint64 AEnd) const;

    TKrRepository* FBooks;
    TDbConnection* FConnection;
    bool FIsSqlServer;
    TKrJpkTableInfo FInfo;
    // The row reader keys its cache by the name's address: these live as long as the store.
    // The columns of a record with its text only when short.
    QString FSelect;
    // Texts go to the content table.
    bool FContent = false;
    bool FChunks = false;
    QByteArray FCorrectedName, FCountName, FEntryName, FDebitName, FCreditName;
};

// Step 1 of a store: its table as AInfo names the columns, with the keys, checks and year index.
void CreateKrJpkFileTable(TDbConnection& AConnection, const TKrJpkTableInfo& AInfo);
// " ADD " on SQL Server, " ADD COLUMN " on the others.
QString KrJpkAddColumnSql(const TDbConnection& AConnection, const QString& ATable, const QString& AColumn);
// The four send columns of step 2 of both stores.
void AddKrJpkSendColumns(TDbConnection& AConnection, const QString& ATable);
// The content table of AInfo: the file's key and its text, last, removed with the file.
void CreateKrJpkContentTable(TDbConnection& AConnection, const TKrJpkTableInfo& AInfo);
// The chunk table of AInfo, its rows removed with the file.
void CreateKrJpkChunkTable(TDbConnection& AConnection, const TKrJpkTableInfo& AInfo);
