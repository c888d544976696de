/*
 * Keeps the editable rows of a document in working tables, apart from the stored ones, with a
 * draft id selecting one working copy in nearly every call. Public methods name a table by its
 * source name, while the private helpers take a TDraftTableDef, so TableDef links the two layers.
 * Copy-in records row ids in a TRowMap, which RemapReferencesToDraft then reads to redirect
 * references between rows. Write-back passes one TWriteBack through loading, removal, inserts,
 * updates and the references left for last.
 */
#pragma once
// Working copies of multi-table documents: begin an edit under a lock, begin a new document or a
// copy, change rows and values of the working copy, then commit it into the document tables in one
// transaction (with the `wersja` check) or discard it.

#include "platform/data/DbTypes.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class TDbConnection;
class TDbQuery;

// Document ids, draft ids and row ids are all plain int, so the compiler does not catch a swapped
// argument; check the parameter name at each call.
class TDocumentDrafts {
public:
    // Columns of a document table except id, in the order the table returns them.
    struct TDraftColumns {
        // Names and Types run in parallel: the position IndexOf finds for a name also selects its
        // type. With the names a and b, NameList(":") gives ":a, :b", the parameter list that
        // matches the column list.
        QStringList Names;
        QList<TFieldType> Types;
        int IndexOf(const QString& AName) const;
        // Names joined by ", ", each preceded by APrefix, quoted for SQL unless APrefix is ":".
        QString NameList(const QString& APrefix) const;
    };

    // Connection and definition are held as raw pointers and the accessors dereference them
    // without a check, so both must be non-null and outlive their use here. The owner is held by
    // value.
    TDocumentDrafts(TDbConnection* AConnection, TDocumentDefinition* ADefinition, const TDocumentDraftOwner& AOwner);
    ~TDocumentDrafts();
    // FColumns owns its entries through unique_ptr, so a memberwise copy is impossible anyway;
    // deleting it states the rule openly.
    TDocumentDrafts(const TDocumentDrafts&) = delete;
    TDocumentDrafts& operator=(const TDocumentDrafts&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TDocumentDefinition& Definition() const { return *FDefinition; }
    const TDocumentDraftOwner& Owner() const { return FOwner; }

    bool FindForDocument(int ADocumentId, TDocumentDraftInfo& AInfo);
    TDocumentDraftInfo BeginEdit(int ADocumentId);
    TDocumentDraftInfo BeginNew();
    TDocumentDraftInfo BeginCopy(int ASourceDocumentId);
    TDocumentDraftInfo Get(int ADraftId);
    QList<TDocumentDraftInfo> List(bool AAllUsers);
    // Static and without a definition argument, so it can be called before any particular kind of
    // document is chosen.
    static QList<TDocumentDraftInfo> ListForUser(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner);
    void RestoreWarnings(int ADraftId, QStringList& AWarnings);
    int AddRow(int ADraftId, const QString& ASourceTable, int AParentRowId);
    void DeleteRow(int ADraftId, const QString& ASourceTable, int ARowId);
    QVariant GetValue(int ADraftId, const QString& ASourceTable, int ARowId, const QString& AField);
    void SetValue(int ADraftId, const QString& ASourceTable, int ARowId, const QString& AField, const QVariant& AValue);
    TDraftRowIdArray RowIds(int ADraftId, const QString& ASourceTable, int AParentRowId = 0);
    void Touch(int ADraftId);
    void CheckOwner(int ADraftId);
    int Commit(int ADraftId);
    void Discard(int ADraftId);
    void TakeOver(int ADraftId);
    int DiscardUnchanged();
    QString DraftTableName(const QString& ASourceTable);

private:
    friend class TDocumentDefinition;
    friend class TDocumentDraftContext;

    // Carries a row between tables: Id and SourceId are kept apart because the working row and the
    // stored row are numbered separately. An id left at 0 means none was set.
    struct TDraftRow {
        int Id = 0;
        int SourceId = 0;
        int ParentId = 0;
        QList<QVariant> Values;
    };
    // A reference to another working row whose stored id may not exist yet. It names the row and
    // field to fill in and the target by its working id, so ApplyDeferredReferences can complete
    // it later.
    struct TDeferredReference {
        TDraftTableDef* Table = nullptr;
        int RealId = 0;
        QString Field;
        TDraftTableDef* Target = nullptr;
        int TargetDraftId = 0;
    };
    using TRowMap = QHash<QString, int>;
    using TSetParams = std::function<void(TDbQuery&)>;

    void RunInTransaction(const std::function<void()>& AProc);
    TDraftTableDef* TableDef(const QString& ASourceTable);
    // Returns a reference into FColumns. Each entry is a separate heap object, so adding columns
    // of further tables does not move it.
    const TDraftColumns& TableColumns(TDraftTableDef* ATable);
    void ReadColumns(const QString& ATable, TDraftColumns& AColumns);
    int HeaderRowIdOf(int ADraftId);
    bool LoadInfo(int ADraftId, TDocumentDraftInfo& AInfo);
    TDocumentDraftInfo GetInfo(int ADraftId);
    void CheckOwnerOf(const TDocumentDraftInfo& AInfo);
    int CreateRegistry(int ADocumentId, int ASourceVersion);
    void InsertLock(int ADocumentId, int ADraftId);
    int SourceVersion(int ADocumentId);
    void UpdateRegistry(const TDocumentDraftInfo& AInfo, bool AChanged);
    void DeleteDraft(int ADraftId);
    bool RowExists(int ADraftId, TDraftTableDef* ATable, int ARowId);
    QVariant ReadDraftValue(int ADraftId, TDraftTableDef* ATable, int ARowId, const QString& AField);
    void WriteDraftValue(int ADraftId, TDraftTableDef* ATable, int ARowId, const QString& AField, const QVariant& AValue);
    TDraftRowIdArray DoRowIds(int ADraftId, TDraftTableDef* ATable, int AParentRowId);
    void DeleteRowTree(int ADraftId, TDraftTableDef* ATable, int ARowId);
    int CommitDraft(int ADraftId);

    // Copy-in and write-back.
    TDraftRowIdArray SelectIds(const QString& ASql, const TSetParams& ASetParams);
    TDraftRowIdArray SelectIds(const QString& ASql, const QString& AParamName, int AValue);
    void SetDraftParam(TDbQuery& AQuery, const QString& AName, const QVariant& AValue, TFieldType AFieldType);
    QList<TDraftRow> ReadSourceRows(TDraftTableDef* ATable, const QString& AFilterColumn, int AValue);
    int InsertDraftRow(TDraftTableDef* ATable, int ADraftId, int ASourceId, int AParentRowId, const TDraftRow& ARow);
    // AMap is filled across calls for different tables. Row ids may repeat between tables, so the
    // key includes the table: row 7 of working table t becomes "t|7".
    void CopyRowsToDraft(TDraftTableDef* ATable, const QString& AFilterColumn, int AFilterValue, int ADraftId, int AParentRowId,
                         bool AKeepSourceIds, TRowMap& AMap);
    int CopyDocumentToDraft(int ADraftId, int ADocumentId, bool AKeepSourceIds);
    void RemapReferencesToDraft(int ADraftId, const TRowMap& AMap);
    int WriteDocument(const TDocumentDraftInfo& AInfo);
    QList<TDraftRow> ReadDraftRows(TDraftTableDef* ATable, int ADraftId);

    // Only declared here, so this header can pass it by reference but not create one or read its
    // members.
    struct TWriteBack;
    void LoadDraftRows(int ADraftId, TWriteBack& AState);
    void SyncRemovedRows(int ADocumentId, TWriteBack& AState);
    int InsertSourceRow(TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal, const QVariant& AVersionValue, TWriteBack& AState);
    void UpdateSourceRow(TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal, const TDocumentDraftInfo& AInfo, TWriteBack& AState);
    // References found while binding go to AQueued, separate from AState, because a deferred entry
    // needs the real id of its own row, and an inserted row has that only after its INSERT.
    void SetSourceRowParams(TDbQuery& AQuery, TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal,
                            const QVariant& AVersionValue, TWriteBack& AState, QList<TDeferredReference>& AQueued);
    QVariant ResolveSourceValue(TDraftTableDef* ATable, const TDraftRow& ARow, int AIndex, int AParentReal, TWriteBack& AState,
                                QList<TDeferredReference>& AQueued);
    void ApplyDeferredReferences(TWriteBack& AState);

    TDbConnection* FConnection = nullptr;
    TDocumentDefinition* FDefinition = nullptr;
    TDocumentDraftOwner FOwner;
    // Ordered by pointer value, which says nothing about parent and child tables; do not rely on
    // its iteration order.
    std::map<TDraftTableDef*, std::unique_ptr<TDraftColumns>> FColumns;
    QList<TDraftTableDef*> FTables;
};

// Key of a row in the maps of copy-in and write-back: working table, "|", row id.
QString DraftRowKey(TDraftTableDef* ATable, int ARowId);
