#pragma once
// Description of a document kind kept in several tables (a header and child tables), its working
// copies ("wersja robocza") and the errors of the drafts framework.

#include "platform/data/DbTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TDbConnection;
class TDocumentDrafts;

// Who works on a working copy.
struct TDocumentDraftOwner {
    int CompanyId = 0;
    int UserId = 0;
    QString UserName;
    QString Station; // empty: the computer's name
    bool IsAdministrator = false;
};

// Station trimmed, or COMPUTERNAME (then the host name) when empty; at most 100 characters.
QString StationName(const TDocumentDraftOwner& AOwner);

// One row of dokument_roboczy.
struct TDocumentDraftInfo {
    int Id = 0;
    QString DocumentType;
    int DocumentId = 0;
    int HeaderRowId = 0;
    int CompanyId = 0;
    int UserId = 0;
    QString UserName;
    QString Station;
    int SourceVersion = 0;
    TDateTime Started = 0;
    TDateTime Modified = 0;
    bool Changed = false;
    QString Caption;

    bool IsNew() const { return DocumentId == 0; }
    // "user (stanowisko station) od started" for messages and lists.
    QString HolderText() const;
};

using TDraftRowIdArray = QList<int>;
int DraftListCount(const QList<TDocumentDraftInfo>& AList);

ARDENO_DECLARE_EXCEPTION(EDocumentDraftError, Exception);
ARDENO_DECLARE_EXCEPTION(EDocumentDraftConflict, EDocumentDraftError);

class EDocumentDraftLocked : public EDocumentDraftError {
public:
    EDocumentDraftLocked(const TDocumentDraftInfo& AInfo, bool ASameUser);
    TDocumentDraftInfo Info;
    bool SameUser = false;
};

class EDocumentDraftValidation : public EDocumentDraftError {
public:
    explicit EDocumentDraftValidation(const QStringList& AErrors);
    QStringList Errors;
};

// Raises EDocumentDraftError unless AName is an ASCII letter or underscore followed by letters,
// digits and underscores. Every table and column name of the framework passes this.
void CheckDraftName(const QString& ARole, const QString& AName);
// id, id_dokument_roboczy, id_zrodlowy, id_nadrzedny_roboczy (any letter case).
bool IsReservedDraftColumn(const QString& AName);
// A checked name quoted for SQL.
QString DraftQuoted(const QString& AName);

// One document table of a definition.
class TDraftTableDef {
public:
    TDraftTableDef(TDraftTableDef* AParent, const QString& ASourceTable, const QString& AParentField, const QString& ADraftTable);
    TDraftTableDef(const TDraftTableDef&) = delete;
    TDraftTableDef& operator=(const TDraftTableDef&) = delete;

    TDraftTableDef* Parent() const { return FParent; }
    const QString& SourceTable() const { return FSourceTable; }
    const QString& DraftTable() const { return FDraftTable; }
    const QString& ParentField() const { return FParentField; }
    TDraftTableDef* GetChild(int AIndex) const { return FChildren.at(static_cast<size_t>(AIndex)).get(); }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    // "column=target document table", one per internal reference.
    const QStringList& References() const { return FReferences; }

    TDraftTableDef* AddChild(const QString& ASourceTable, const QString& AParentField, const QString& ADraftTable = {});
    void AddReference(const QString& AField, const QString& ATargetSourceTable);
    TDraftTableDef* Find(const QString& ASourceTable);
    TDraftTableDef* FindByDraftTable(const QString& ADraftTable);
    void CollectTables(QList<TDraftTableDef*>& AList);
    TDraftTableDef* Root();

private:
    TDraftTableDef* FParent = nullptr;
    QString FSourceTable;
    QString FDraftTable;
    QString FParentField;
    std::vector<std::unique_ptr<TDraftTableDef>> FChildren;
    QStringList FReferences;
};

class TDocumentDraftContext;

// A document kind. Modules subclass it, add children and references in their constructor and
// override the operations they need.
class TDocumentDefinition {
public:
    static constexpr int MaxDocumentTypeLength = 30;

    TDocumentDefinition(const QString& ADocumentType, const QString& AHeaderSourceTable, const QString& AHeaderDraftTable = {});
    virtual ~TDocumentDefinition();
    TDocumentDefinition(const TDocumentDefinition&) = delete;
    TDocumentDefinition& operator=(const TDocumentDefinition&) = delete;

    const QString& DocumentType() const { return FDocumentType; }
    TDraftTableDef* Header() const { return FHeader.get(); }
    const QString& VersionField() const { return FVersionField; }
    void SetVersionField(const QString& AValue);

    virtual void InitializeNew(TDocumentDraftContext& AContext);
    virtual void InitializeCopy(TDocumentDraftContext& AContext);
    virtual void Validate(TDocumentDraftContext& AContext, QStringList& AErrors);
    virtual void BeforeCommit(TDocumentDraftContext& AContext);
    virtual bool CanEdit(TDbConnection& AConnection, int ADocumentId, QString& AReason);
    // Default: the generic write-back of all working rows.
    virtual int CommitDocument(TDocumentDraftContext& AContext);
    virtual void AfterCommit(TDocumentDraftContext& AContext);
    virtual void CheckRestore(TDocumentDraftContext& AContext, QStringList& AWarnings);
    virtual QString Caption(TDocumentDraftContext& AContext);

private:
    QString FDocumentType;
    std::unique_ptr<TDraftTableDef> FHeader;
    QString FVersionField;
};

// Handed to the definition's operations: one working copy as it was when the call began.
class TDocumentDraftContext {
public:
    TDocumentDraftContext(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo);

    TDocumentDrafts& Drafts() const { return FDrafts; }
    TDbConnection& Connection() const;
    const TDocumentDraftInfo& Info() const { return FInfo; }
    TDocumentDraftOwner Owner() const;
    bool IsNew() const { return FIsNew; }
    int DocumentId() const { return FInfo.DocumentId; }
    void SetDocumentId(int AValue) { FInfo.DocumentId = AValue; }

    QVariant GetHeaderValue(const QString& AField);
    void SetHeaderValue(const QString& AField, const QVariant& AValue);
    QVariant GetValue(const QString& ASourceTable, int ARowId, const QString& AField);
    void SetValue(const QString& ASourceTable, int ARowId, const QString& AField, const QVariant& AValue);
    TDraftRowIdArray RowIds(const QString& ASourceTable, int AParentRowId = 0);
    int RowCount(const QString& ASourceTable);

private:
    TDocumentDrafts& FDrafts;
    TDocumentDraftInfo FInfo;
    bool FIsNew = false;
};
