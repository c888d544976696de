#pragma once
// What the stores of the JPK_KR_PD and JPK_ST_KR files share: one row per file of a fiscal year with its
// XML, digest, subject data, counts and totals, and the sending, gateway status and UPO, kept through the
// life cycle created - sent - accepted or rejected. Each store names its table and columns and messages.

#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrJpk.h"

#include <memory>

class TDbQuery;
class TDbRow;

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
    // a stored file "edycja".
    void SaveFile(TKrJpkFile& AFile, const QString& AUser);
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

    TKrRepository* FBooks;
    TDbConnection* FConnection;
    bool FIsSqlServer;
    TKrJpkTableInfo FInfo;
    // The row reader keys its cache by the name's address: these live as long as the store.
    QByteArray FCorrectedName, FCountName, FEntryName, FDebitName, FCreditName;
};

// Step 1 of a store: its table as AInfo names the columns, with the keys, checks and year index.
void CreateKrJpkFileTable(TDbConnection& AConnection, const TKrJpkTableInfo& AInfo);
// " ADD " on SQL Server, " ADD COLUMN " on the others.
QString KrJpkAddColumnSql(const TDbConnection& AConnection, const QString& ATable, const QString& AColumn);
// The four send columns of step 2 of both stores.
void AddKrJpkSendColumns(TDbConnection& AConnection, const QString& ATable);
