/*
 * Lets users work on documents in separate working tables and writes the result back to the
 * document tables in one transaction. BeginEdit, BeginNew and BeginCopy create a registry row and
 * fill the working rows, the row and value operations change nothing but those, and Commit
 * validates, writes back and deletes the working copy. Table trees are walked through FTables,
 * which must list a parent before its children: loading and inserting run forwards, deleting
 * backwards. Inside a working copy the parent and internal reference columns hold ids of working
 * rows, translated to stored ids at commit. Editing a stored document is guarded by a lock row
 * and, where the definition has a version field, by a version check.
 */
#include "ui/drafts/uDocumentDrafts.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// Callers append their own WHERE. ReadDraftInfo fetches these columns by name, so the two have to
// change together.
const QString kDraftInfoSelect = QStringLiteral(
    "SELECT id, typ_dokumentu, id_dokument, id_firma, id_uzytkownik, uzytkownik, stanowisko, wersja_zrodla, "
    "rozpoczeto, zmieniono, zmieniony, opis FROM dokument_roboczy");
// Arguments in order: working row id, document table, working copy id.
const QString kDraftRowNotInCopy = QStringLiteral("Wiersz %d tabeli %s nie należy do wersji roboczej %d.");

// HeaderRowId stays 0 here, since finding it takes a query on the header's working table; callers
// that need it fill it in afterwards. A NULL id_dokument has to read as 0 for IsNew() to recognise
// a new document.
TDocumentDraftInfo ReadDraftInfo(const TDbQuery& AQuery)
{
    TDocumentDraftInfo i;
    i.Id = AQuery.FieldByName(QStringLiteral("id")).AsInteger();
    i.DocumentType = AQuery.FieldByName(QStringLiteral("typ_dokumentu")).AsString();
    i.DocumentId = AQuery.FieldByName(QStringLiteral("id_dokument")).AsInteger();
    i.CompanyId = AQuery.FieldByName(QStringLiteral("id_firma")).AsInteger();
    i.UserId = AQuery.FieldByName(QStringLiteral("id_uzytkownik")).AsInteger();
    i.UserName = AQuery.FieldByName(QStringLiteral("uzytkownik")).AsString();
    i.Station = AQuery.FieldByName(QStringLiteral("stanowisko")).AsString();
    i.SourceVersion = AQuery.FieldByName(QStringLiteral("wersja_zrodla")).AsInteger();
    i.Started = AQuery.FieldByName(QStringLiteral("rozpoczeto")).AsDateTime();
    i.Modified = AQuery.FieldByName(QStringLiteral("zmieniono")).AsDateTime();
    i.Changed = AQuery.FieldByName(QStringLiteral("zmieniony")).AsInteger() != 0;
    i.Caption = AQuery.FieldByName(QStringLiteral("opis")).AsString();
    return i;
}

// "col = :col" for a non-zero id, "col IS NULL" for 0.
QString DraftIdCondition(const QString& AColumn, int AValue)
{
    // Company and user ids of 0 are stored as NULL, and "= 0" would never match those rows.
    return AValue != 0 ? AColumn + QStringLiteral(" = :") + AColumn : AColumn + QStringLiteral(" IS NULL");
}

// Covers both the invalid variant that the row readers store for NULL and a typed variant holding
// null.
bool DraftIsNull(const QVariant& AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// Picks the conversion by what the variant holds, so that amounts given as Currency, integers or
// text do not pass through a binary floating point number, which cannot represent 0.1 exactly.
Currency DraftToCurrency(const QVariant& AValue)
{
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>();
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Currency::FromInt(AValue.toLongLong());
    case QMetaType::QString:
        return Currency::FromString(AValue.toString());
    default:
        return Currency::FromDouble(AValue.toDouble());
    }
}

} // namespace

// Joins table and id because ids of different working tables overlap: row 12 of Pozycje_rob
// becomes "pozycje_rob|12". While a document is being copied the number is a stored id, during
// write-back it is a working id, so keys from the two phases must not share a map.
QString DraftRowKey(TDraftTableDef* ATable, int ARowId)
{
    return ATable->DraftTable().toLower() + QLatin1Char('|') + QString::number(ARowId);
}

// The position found is valid in Names, in Types and in the Values of a row read by this class, as
// the three are filled in the same order. Returns -1 when there is no such column.
int TDocumentDrafts::TDraftColumns::IndexOf(const QString& AName) const
{
    for (int i = 0; i < Names.size(); ++i)
        if (Names.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With columns nr and data, the prefix ":" gives ":nr, :data" and an empty prefix gives both names
// quoted. Parameter names stay unquoted, as quotes are not part of a parameter.
QString TDocumentDrafts::TDraftColumns::NameList(const QString& APrefix) const
{
    QStringList parts;
    for (const QString& n : Names)
        parts << (APrefix == QLatin1String(":") ? APrefix + n : APrefix + DraftQuoted(n));
    return parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------------

TDocumentDrafts::TDocumentDrafts(TDbConnection* AConnection, TDocumentDefinition* ADefinition, const TDocumentDraftOwner& AOwner)
    : FConnection(AConnection)
    , FDefinition(ADefinition)
    , FOwner(AOwner)
{
    if (!FConnection)
        throw EDocumentDraftError(QStringLiteral("Wersje robocze dokumentów: brak połączenia z bazą danych."));
    if (!FDefinition)
        throw EDocumentDraftError(QStringLiteral("Wersje robocze dokumentów: brak definicji typu dokumentu."));
    // The definition's tree is flattened once; the loops below depend on its parent-before-child
    // order.
    FDefinition->Header()->CollectTables(FTables);
}

TDocumentDrafts::~TDocumentDrafts() = default;

// May be nested. An inner call joins the running transaction and neither commits nor rolls back,
// so its exception has to reach the outer caller; swallowing it on the way could commit half of
// AProc's writes.
void TDocumentDrafts::RunInTransaction(const std::function<void()>& AProc)
{
    if (FConnection->InTransaction()) {
        AProc(); // the outer caller commits or rolls back
        return;
    }
    FConnection->StartTransaction();
    try {
        AProc();
        FConnection->Commit();
    } catch (...) {
        try {
            FConnection->Rollback();
        } catch (const std::exception&) {
            // The first failure is the one to report; a failed rollback leaves the engine to undo it.
        }
        // The inner handler has ended by now, so this rethrows AProc's or Commit's failure, not
        // the one from Rollback.
        throw;
    }
}

// Expects the document table's name, not the working table's. It raises instead of returning null,
// so callers use the result unchecked.
TDraftTableDef* TDocumentDrafts::TableDef(const QString& ASourceTable)
{
    TDraftTableDef* t = FDefinition->Header()->Find(ASourceTable);
    if (!t)
        throw EDocumentDraftError(
            Format(QStringLiteral("Dokument typu %s nie ma tabeli %s."), FDefinition->DocumentType(), ASourceTable));
    return t;
}

// The condition 1 = 0 yields no rows but still describes the columns, which works without
// engine-specific catalog queries.
void TDocumentDrafts::ReadColumns(const QString& ATable, TDraftColumns& AColumns)
{
    // Emptied first so that nothing from an earlier read remains if the query fails.
    AColumns = TDraftColumns();
    try {
        TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM ") + DraftQuoted(ATable) + QStringLiteral(" WHERE 1 = 0"));
        q.Open();
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QString name = q.Fields(i).FieldName();
            // id is left out because each side numbers its own rows; the statements that need it
            // name it explicitly.
            if (name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
                continue;
            AColumns.Names << name;
            AColumns.Types << q.Fields(i).DataType();
        }
    } catch (const EDatabaseError& e) {
        // Turned into the framework's own exception so that the message names the table. BeginEdit
        // passes that kind through without suspecting a competing lock.
        throw EDocumentDraftError(Format(QStringLiteral("Nie można odczytać tabeli %s: %s"), ATable, e.Message()));
    }
}

// Compares definition, document table and working table on first use and caches the result per
// table. The cached object lives on the heap, so a returned reference stays valid while other
// tables are added. A schema change made later in this object's life goes unnoticed.
const TDocumentDrafts::TDraftColumns& TDocumentDrafts::TableColumns(TDraftTableDef* ATable)
{
    const auto found = FColumns.find(ATable);
    if (found != FColumns.end())
        return *found->second;

    // Stored in the cache only after the checks pass, so a mismatch is reported again on the next
    // call.
    auto cols = std::make_unique<TDraftColumns>();
    ReadColumns(ATable->SourceTable(), *cols);
    for (const QString& n : cols->Names) {
        if (IsReservedDraftColumn(n))
            throw EDocumentDraftError(Format(QStringLiteral("Tabela %s: kolumna %s jest zarezerwowana dla tabel roboczych."),
                                             ATable->SourceTable(), n));
        // Column names become parameter names and SQL text: only plain identifiers are used.
        CheckDraftName(QStringLiteral("Kolumna"), n);
    }
    // SQL Server Compact (DECIMAL read through its catalog) cannot be opened on this platform.

    TDraftColumns draft;
    ReadColumns(ATable->DraftTable(), draft);
    QStringList missing;
    QStringList extra;
    // Differences are refused both ways. With nr, data and uwagi in the document table but only nr
    // and data in the working one, uwagi could not be copied; a column only the working table has
    // would hold values that are never written back.
    for (const QString& n : cols->Names)
        if (draft.IndexOf(n) < 0)
            missing << n;
    for (const QString& n : draft.Names)
        if (!IsReservedDraftColumn(n) && cols->IndexOf(n) < 0)
            extra << n;
    if (!missing.isEmpty())
        throw EDocumentDraftError(Format(QStringLiteral("Tabela robocza %s nie ma kolumn tabeli %s: %s. Dodaj krok migracji "
                                                        "(TDocumentDraftSchema.AddMissingColumns)."),
                                         ATable->DraftTable(), ATable->SourceTable(), missing.join(QStringLiteral(", "))));
    if (!extra.isEmpty())
        throw EDocumentDraftError(Format(QStringLiteral("Tabela robocza %s ma kolumny, których nie ma w tabeli %s: %s. Usuń je krokiem migracji."),
                                         ATable->DraftTable(), ATable->SourceTable(), extra.join(QStringLiteral(", "))));
    // Later code takes the parent column by position without testing for -1 and depends on this
    // check. The same goes for the reference columns checked below.
    if (!ATable->ParentField().isEmpty() && cols->IndexOf(ATable->ParentField()) < 0)
        throw EDocumentDraftError(
            Format(QStringLiteral("Tabela %s nie ma kolumny %s (wiersz nadrzędny)."), ATable->SourceTable(), ATable->ParentField()));
    // Only the table without a parent, the header, carries the version.
    if (!ATable->Parent() && !FDefinition->VersionField().isEmpty() && cols->IndexOf(FDefinition->VersionField()) < 0)
        throw EDocumentDraftError(
            Format(QStringLiteral("Tabela %s nie ma kolumny wersji %s."), ATable->SourceTable(), FDefinition->VersionField()));
    for (const QString& r : ATable->References()) {
        const QString field = r.section(QLatin1Char('='), 0, 0);
        if (cols->IndexOf(field) < 0)
            throw EDocumentDraftError(Format(QStringLiteral("Tabela %s nie ma kolumny odwołania %s."), ATable->SourceTable(), field));
        // Called for its exception: the target of a reference has to be a table of this document
        // kind.
        TableDef(r.section(QLatin1Char('='), 1));
    }
    return *FColumns.emplace(ATable, std::move(cols)).first->second;
}

// Returns 0 when the working copy has no header row. The unique constraint on the header's working
// table rules out a second one.
int TDocumentDrafts::HeaderRowIdOf(int ADraftId)
{
    const TDraftRowIdArray ids = SelectIds(QStringLiteral("SELECT id FROM ") + DraftQuoted(FDefinition->Header()->DraftTable())
                                               + QStringLiteral(" WHERE id_dokument_roboczy = :id_dokument_roboczy"),
                                           QStringLiteral("id_dokument_roboczy"), ADraftId);
    return ids.isEmpty() ? 0 : ids.first();
}

// Returns false and leaves AInfo as it was when the registry has no such row.
bool TDocumentDrafts::LoadInfo(int ADraftId, TDocumentDraftInfo& AInfo)
{
    TDbQuery q(*FConnection, kDraftInfoSelect + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), ADraftId, false);
    q.Open();
    if (q.Eof())
        return false;
    AInfo = ReadDraftInfo(q);
    // Finished before HeaderRowIdOf starts another query on the same connection.
    q.Close();
    // A working copy of another document kind keeps its header in a different table, so nothing is
    // looked up for it; GetInfo refuses such a copy afterwards.
    if (AInfo.DocumentType.compare(FDefinition->DocumentType(), Qt::CaseInsensitive) == 0)
        AInfo.HeaderRowId = HeaderRowIdOf(ADraftId);
    return true;
}

// The entry check of operations that take a working copy's id. It reads the registry anew, so a
// copy committed or discarded from another station is noticed, and it refuses a copy of another
// document kind.
TDocumentDraftInfo TDocumentDrafts::GetInfo(int ADraftId)
{
    TDocumentDraftInfo info;
    if (!LoadInfo(ADraftId, info))
        throw EDocumentDraftError(
            Format(QStringLiteral("Wersja robocza %d nie istnieje (została zatwierdzona lub odrzucona)."), ADraftId));
    if (info.DocumentType.compare(FDefinition->DocumentType(), Qt::CaseInsensitive) != 0)
        throw EDocumentDraftError(Format(QStringLiteral("Wersja robocza %d dotyczy dokumentu typu %s, a nie %s."), ADraftId,
                                         info.DocumentType, FDefinition->DocumentType()));
    return info;
}

// Compares the user alone, not the station, so the same person may continue on another computer.
// Administrators get no exemption here: they have to call TakeOver first and become the owner.
void TDocumentDrafts::CheckOwnerOf(const TDocumentDraftInfo& AInfo)
{
    if (AInfo.UserId != FOwner.UserId)
        throw EDocumentDraftError(
            Format(QStringLiteral("Wersja robocza należy do użytkownika %s - zmienić ją może tylko on. Administrator może ją przejąć."),
                   AInfo.UserName.isEmpty() ? QStringLiteral("-") : AInfo.UserName));
}

// Adds the registry row and returns its id; the lock is a separate step. ADocumentId 0 is stored
// as NULL and stands for a document not saved yet.
int TDocumentDrafts::CreateRegistry(int ADocumentId, int ASourceVersion)
{
    // Taken once so that start and modification time are equal in a fresh working copy.
    const TDateTime now = Now();
    return DbInsertReturningId(
        *FConnection, DraftQuoted(QStringLiteral("dokument_roboczy")),
        DbColumnList(QStringLiteral("typ_dokumentu, id_dokument, id_firma, id_uzytkownik, uzytkownik, stanowisko, wersja_zrodla, rozpoczeto, zmieniono")),
        [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("typ_dokumentu"), FDefinition->DocumentType(), false);
            SetParamInt(q, QStringLiteral("id_dokument"), ADocumentId, true);
            SetParamInt(q, QStringLiteral("id_firma"), FOwner.CompanyId, true);
            SetParamInt(q, QStringLiteral("id_uzytkownik"), FOwner.UserId, true);
            // Cut to the width of the column.
            SetParamText(q, QStringLiteral("uzytkownik"), FOwner.UserName.left(100), false);
            SetParamText(q, QStringLiteral("stanowisko"), StationName(FOwner), false);
            // The version is NULL only when both numbers are 0. An edited document whose version
            // is 0 keeps that 0.
            SetParamInt(q, QStringLiteral("wersja_zrodla"), ASourceVersion, ADocumentId == 0 && ASourceVersion == 0);
            SetParamDateTime(q, QStringLiteral("rozpoczeto"), now);
            SetParamDateTime(q, QStringLiteral("zmieniono"), now);
        });
}

// A second working copy of the same document fails here on the primary key. New documents and
// copies take no lock, as they have no stored document to protect.
void TDocumentDrafts::InsertLock(int ADocumentId, int ADraftId)
{
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO dokument_blokada (typ_dokumentu, id_dokument, id_dokument_roboczy) "
                                            "VALUES (:typ_dokumentu, :id_dokument, :id_dokument_roboczy)"));
    SetParamText(q, QStringLiteral("typ_dokumentu"), FDefinition->DocumentType(), false);
    SetParamInt(q, QStringLiteral("id_dokument"), ADocumentId, false);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    q.ExecSQL();
}

// Does two jobs: raises when the document does not exist, and returns the version the working copy
// starts from. Without a version field it selects id just to see the row and returns 0.
int TDocumentDrafts::SourceVersion(int ADocumentId)
{
    const QString column = FDefinition->VersionField().isEmpty() ? QStringLiteral("id") : FDefinition->VersionField();
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DraftQuoted(column) + QStringLiteral(" FROM ")
                                 + DraftQuoted(FDefinition->Header()->SourceTable()) + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), ADocumentId, false);
    q.Open();
    if (q.Eof())
        throw EDocumentDraftError(
            Format(QStringLiteral("Dokument %s o id %d nie istnieje."), FDefinition->DocumentType(), ADocumentId));
    return FDefinition->VersionField().isEmpty() ? 0 : q.Fields(0).AsInteger();
}

// Refreshes the caption, and with AChanged also the modification time and the changed flag. Call
// it after the working rows are written, because the definition may build the caption from them.
// With AChanged false the flag is left alone, so DiscardUnchanged can still drop the copy.
void TDocumentDrafts::UpdateRegistry(const TDocumentDraftInfo& AInfo, bool AChanged)
{
    TDocumentDraftContext ctx(*this, AInfo);
    const QString caption = FDefinition->Caption(ctx).left(400);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE dokument_roboczy SET opis = :opis")
                                 + (AChanged ? QStringLiteral(", zmieniono = :zmieniono, zmieniony = 1") : QString())
                                 + QStringLiteral(" WHERE id = :id"));
    SetParamText(q, QStringLiteral("opis"), caption, false);
    // Without AChanged the statement has no :zmieniono, so this call counts on an absent parameter
    // being passed over.
    SetParamDateTime(q, QStringLiteral("zmieniono"), Now());
    SetParamInt(q, QStringLiteral("id"), AInfo.Id, false);
    q.ExecSQL();
}

// Deletes the working rows, then the lock, then the registry row they refer to. The explicit order
// does not rely on cascades, which SQLite performs only when foreign keys are switched on. It
// opens no transaction, so callers wrap it in one.
void TDocumentDrafts::DeleteDraft(int ADraftId)
{
    // Backwards through the tables, so children go before the rows they hang on.
    for (auto it = FTables.crbegin(); it != FTables.crend(); ++it) {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + DraftQuoted((*it)->DraftTable())
                                     + QStringLiteral(" WHERE id_dokument_roboczy = :id_dokument_roboczy"));
        SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
        q.ExecSQL();
    }
    TDbQuery lock(*FConnection, QStringLiteral("DELETE FROM dokument_blokada WHERE id_dokument_roboczy = :id_dokument_roboczy"));
    SetParamInt(lock, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    lock.ExecSQL();
    TDbQuery reg(*FConnection, QStringLiteral("DELETE FROM dokument_roboczy WHERE id = :id"));
    SetParamInt(reg, QStringLiteral("id"), ADraftId, false);
    reg.ExecSQL();
}

// Tests the row id together with the working copy's id, so a row of somebody else's copy does not
// pass.
bool TDocumentDrafts::RowExists(int ADraftId, TDraftTableDef* ATable, int ARowId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM ") + DraftQuoted(ATable->DraftTable())
                                 + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
    SetParamInt(q, QStringLiteral("id"), ARowId, false);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    q.Open();
    return !q.Eof();
}

// Returns an invalid QVariant for NULL and raises for an unknown column or a row outside the copy.
// The framework's own columns cannot be read this way, as the column list does not contain them.
QVariant TDocumentDrafts::ReadDraftValue(int ADraftId, TDraftTableDef* ATable, int ARowId, const QString& AField)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const int index = cols.IndexOf(AField);
    if (index < 0)
        throw EDocumentDraftError(Format(QStringLiteral("Tabela %s nie ma kolumny %s."), ATable->SourceTable(), AField));
    // The column name comes from the list read from the database, not from the caller's text.
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DraftQuoted(cols.Names.at(index)) + QStringLiteral(" FROM ")
                                 + DraftQuoted(ATable->DraftTable())
                                 + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
    SetParamInt(q, QStringLiteral("id"), ARowId, false);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    q.Open();
    if (q.Eof())
        throw EDocumentDraftError(Format(kDraftRowNotInCopy, ARowId, ATable->SourceTable(), ADraftId));
    return q.Fields(0).IsNull() ? QVariant() : q.Fields(0).Value();
}

void TDocumentDrafts::WriteDraftValue(int ADraftId, TDraftTableDef* ATable, int ARowId, const QString& AField, const QVariant& AValue)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const int index = cols.IndexOf(AField);
    if (index < 0)
        throw EDocumentDraftError(Format(QStringLiteral("Tabela %s nie ma kolumny %s."), ATable->SourceTable(), AField));
    // The parameter bears the column's name. It cannot collide with :id or :id_dokument_roboczy,
    // since TableColumns refuses document columns with those names.
    const QString column = cols.Names.at(index);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ") + DraftQuoted(ATable->DraftTable()) + QStringLiteral(" SET ")
                                 + DraftQuoted(column) + QStringLiteral(" = :") + column
                                 + QStringLiteral(" WHERE id = :id AND id_dokument_roboczy = :id_dokument_roboczy"));
    // Bound by the column's type, not just by what the variant happens to hold.
    SetDraftParam(q, column, AValue, cols.Types.at(index));
    SetParamInt(q, QStringLiteral("id"), ARowId, false);
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    q.ExecSQL();
    // The engines count matched rows even if the value stays the same, so 0 means the row is not
    // in this working copy.
    if (q.RowsAffected() == 0)
        throw EDocumentDraftError(Format(kDraftRowNotInCopy, ARowId, ATable->SourceTable(), ADraftId));
}

// AParentRowId 0 returns the table's rows across the whole working copy, any other value just the
// rows under that working row. Sorting by id gives the order in which the rows were added.
TDraftRowIdArray TDocumentDrafts::DoRowIds(int ADraftId, TDraftTableDef* ATable, int AParentRowId)
{
    return SelectIds(QStringLiteral("SELECT id FROM ") + DraftQuoted(ATable->DraftTable())
                         + QStringLiteral(" WHERE id_dokument_roboczy = :id_dokument_roboczy")
                         + (AParentRowId != 0 ? QStringLiteral(" AND id_nadrzedny_roboczy = :id_nadrzedny_roboczy") : QString())
                         + QStringLiteral(" ORDER BY id"),
                     [&](TDbQuery& q) {
                         SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
                         SetParamInt(q, QStringLiteral("id_nadrzedny_roboczy"), AParentRowId, false);
                     });
}

// Goes depth first: for a line with two discounts the discounts are deleted, then the line. It
// does not test that the row belongs to the copy, so the caller has to. ARowId must not be 0, or
// DoRowIds would return the child rows of the whole copy.
void TDocumentDrafts::DeleteRowTree(int ADraftId, TDraftTableDef* ATable, int ARowId)
{
    for (int c = 0; c < ATable->ChildCount(); ++c) {
        TDraftTableDef* child = ATable->GetChild(c);
        // The ids are read into a list before the first delete, so no query is open while rows
        // disappear.
        for (int id : DoRowIds(ADraftId, child, ARowId))
            DeleteRowTree(ADraftId, child, id);
    }
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + DraftQuoted(ATable->DraftTable()) + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), ARowId, false);
    q.ExecSQL();
}

// ---------------------------------------------------------------------------------------------
// Public operations

bool TDocumentDrafts::FindForDocument(int ADocumentId, TDocumentDraftInfo& AInfo)
{
    // Reset so that a false result comes with an empty info and not with data from an earlier
    // call.
    AInfo = TDocumentDraftInfo();
    // Working copies made by BeginNew and BeginCopy have NULL in id_dokument and are not found
    // here. Should several rows match, the oldest wins.
    TDbQuery q(*FConnection, kDraftInfoSelect
                                 + QStringLiteral(" WHERE typ_dokumentu = :typ_dokumentu AND id_dokument = :id_dokument ORDER BY id"));
    SetParamText(q, QStringLiteral("typ_dokumentu"), FDefinition->DocumentType(), false);
    SetParamInt(q, QStringLiteral("id_dokument"), ADocumentId, false);
    q.Open();
    if (q.Eof())
        return false;
    AInfo = ReadDraftInfo(q);
    q.Close();
    AInfo.HeaderRowId = HeaderRowIdOf(AInfo.Id);
    return true;
}

// Raises EDocumentDraftLocked when a working copy already exists, even the caller's own; SameUser
// then lets the caller offer to resume it.
TDocumentDraftInfo TDocumentDrafts::BeginEdit(int ADocumentId)
{
    if (ADocumentId < 1)
        throw EDocumentDraftError(QStringLiteral("Podaj dokument do edycji."));
    TDocumentDraftInfo found;
    // An early look, so that the usual case gets a message naming the holder. It does not replace
    // the lock, since another station may get in between this check and InsertLock.
    if (FindForDocument(ADocumentId, found))
        throw EDocumentDraftLocked(found, found.UserId == FOwner.UserId);
    QString reason;
    if (!FDefinition->CanEdit(*FConnection, ADocumentId, reason))
        throw EDocumentDraftError(reason.trimmed().isEmpty() ? QStringLiteral("Tego dokumentu nie można zmieniać.") : reason);

    int draftId = 0;
    try {
        RunInTransaction([&] {
            // Read before the rows are copied. If someone saves in between, the remembered version
            // is too old and the commit reports a conflict; reading it afterwards could hide that
            // change and overwrite it.
            const int version = SourceVersion(ADocumentId);
            draftId = CreateRegistry(ADocumentId, version);
            // Locked before copying, so the loser of a race fails before the document's rows are
            // copied.
            InsertLock(ADocumentId, draftId);
            CopyDocumentToDraft(draftId, ADocumentId, true);
            UpdateRegistry(GetInfo(draftId), false);
        });
    } catch (const EDocumentDraftError&) {
        // The framework's own errors already carry a message for the user and need no second look.
        throw;
    } catch (const std::exception&) {
        // Another workstation may have begun the same document meanwhile: the lock's primary key refused us.
        if (FConnection->InTransaction())
            throw;
        // The failed attempt has been rolled back, so a copy found now belongs to whoever won the
        // race and its holder is reported. If there is none, the original error goes on.
        if (FindForDocument(ADocumentId, found))
            throw EDocumentDraftLocked(found, found.UserId == FOwner.UserId);
        throw;
    }
    // Read again so that the result includes the caption just stored.
    return GetInfo(draftId);
}

// Creates an unlocked copy with document id 0 and an empty header row. The header's other columns
// start with the defaults that the working table took over from the document table.
TDocumentDraftInfo TDocumentDrafts::BeginNew()
{
    int draftId = 0;
    RunInTransaction([&] {
        draftId = CreateRegistry(0, 0);
        DbInsertReturningId(*FConnection, DraftQuoted(FDefinition->Header()->DraftTable()), {QStringLiteral("id_dokument_roboczy")},
                            [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id_dokument_roboczy"), draftId, false); });
        // Called for its checks, so a working table out of step with the document table is
        // reported before the definition starts to fill it.
        TableColumns(FDefinition->Header());
        const TDocumentDraftInfo info = GetInfo(draftId);
        TDocumentDraftContext ctx(*this, info);
        FDefinition->InitializeNew(ctx);
        // Comes after InitializeNew so that the caption can use the values it set.
        UpdateRegistry(info, false);
    });
    return GetInfo(draftId);
}

// Copies the rows without their source ids and registers document id 0, so the commit inserts
// everything as a new document. The original is neither locked nor changed.
TDocumentDraftInfo TDocumentDrafts::BeginCopy(int ASourceDocumentId)
{
    if (ASourceDocumentId < 1)
        throw EDocumentDraftError(QStringLiteral("Podaj dokument do skopiowania."));
    int draftId = 0;
    RunInTransaction([&] {
        // The version is not needed; the call makes a missing source document fail before anything
        // is created.
        SourceVersion(ASourceDocumentId);
        draftId = CreateRegistry(0, 0);
        CopyDocumentToDraft(draftId, ASourceDocumentId, false);
        const TDocumentDraftInfo info = GetInfo(draftId);
        TDocumentDraftContext ctx(*this, info);
        FDefinition->InitializeCopy(ctx);
        UpdateRegistry(info, false);
    });
    return GetInfo(draftId);
}

TDocumentDraftInfo TDocumentDrafts::Get(int ADraftId)
{
    return GetInfo(ADraftId);
}

// Always limited to the owner's company and this document kind, newest change first; AAllUsers
// lifts the restriction to the owner.
QList<TDocumentDraftInfo> TDocumentDrafts::List(bool AAllUsers)
{
    TDbQuery q(*FConnection, kDraftInfoSelect + QStringLiteral(" WHERE typ_dokumentu = :typ_dokumentu AND ")
                                 + DraftIdCondition(QStringLiteral("id_firma"), FOwner.CompanyId)
                                 + (AAllUsers ? QString() : QStringLiteral(" AND ") + DraftIdCondition(QStringLiteral("id_uzytkownik"), FOwner.UserId))
                                 + QStringLiteral(" ORDER BY zmieniono DESC, id DESC"));
    SetParamText(q, QStringLiteral("typ_dokumentu"), FDefinition->DocumentType(), false);
    SetParamInt(q, QStringLiteral("id_firma"), FOwner.CompanyId, false);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), FOwner.UserId, false);
    QList<TDocumentDraftInfo> out;
    for (q.Open(); !q.Eof(); q.Next())
        out << ReadDraftInfo(q);
    q.Close();
    // Done after the query is closed, because each header lookup is a query of its own.
    for (TDocumentDraftInfo& i : out)
        i.HeaderRowId = HeaderRowIdOf(i.Id);
    return out;
}

// Covers document kinds of every sort, so no single header table applies and HeaderRowId stays 0
// in the results.
QList<TDocumentDraftInfo> TDocumentDrafts::ListForUser(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner)
{
    if (!AConnection)
        throw EDocumentDraftError(QStringLiteral("Wersje robocze dokumentów: brak połączenia z bazą danych."));
    TDbQuery q(*AConnection, kDraftInfoSelect + QStringLiteral(" WHERE ") + DraftIdCondition(QStringLiteral("id_firma"), AOwner.CompanyId)
                                 + QStringLiteral(" AND ") + DraftIdCondition(QStringLiteral("id_uzytkownik"), AOwner.UserId)
                                 + QStringLiteral(" ORDER BY zmieniono DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), AOwner.CompanyId, false);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AOwner.UserId, false);
    QList<TDocumentDraftInfo> out;
    for (q.Open(); !q.Eof(); q.Next())
        out << ReadDraftInfo(q);
    return out;
}

// Gathers what the definition has to say before a copy is resumed. There is no ownership check, so
// another user may ask as well.
void TDocumentDrafts::RestoreWarnings(int ADraftId, QStringList& AWarnings)
{
    AWarnings.clear();
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    TDocumentDraftContext ctx(*this, info);
    FDefinition->CheckRestore(ctx, AWarnings);
}

// Creates a row holding just its links; the remaining columns keep their defaults until SetValue
// fills them. Returns the working row id, which the other row operations expect.
int TDocumentDrafts::AddRow(int ADraftId, const QString& ASourceTable, int AParentRowId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    TDraftTableDef* table = TableDef(ASourceTable);
    if (!table->Parent())
        throw EDocumentDraftError(QStringLiteral("Nagłówek dokumentu jest jeden - nie można dodać kolejnego."));
    TableColumns(table);
    // Without this check the row could hang on a parent in another working copy and never be
    // reached from its own header.
    if (!RowExists(ADraftId, table->Parent(), AParentRowId))
        throw EDocumentDraftError(Format(QStringLiteral("Wiersz nadrzędny %d tabeli %s nie należy do wersji roboczej %d."),
                                         AParentRowId, table->Parent()->SourceTable(), ADraftId));
    // The document's own parent column receives the working parent's id as well.
    // ResolveSourceValue replaces it with the stored parent's id at commit.
    const QString parentField = TableColumns(table).Names.at(TableColumns(table).IndexOf(table->ParentField()));
    const int id = DbInsertReturningId(
        *FConnection, DraftQuoted(table->DraftTable()),
        {QStringLiteral("id_dokument_roboczy"), QStringLiteral("id_nadrzedny_roboczy"), DraftQuoted(parentField)},
        {QStringLiteral(":id_dokument_roboczy"), QStringLiteral(":id_nadrzedny_roboczy"), u':' + parentField}, [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
            SetParamInt(q, QStringLiteral("id_nadrzedny_roboczy"), AParentRowId, false);
            SetParamInt(q, parentField, AParentRowId, false);
        });
    UpdateRegistry(info, true);
    return id;
}

// Removes the row and its descendants from the working copy alone. The stored rows remain until
// commit, when SyncRemovedRows finds they have no working counterpart.
void TDocumentDrafts::DeleteRow(int ADraftId, const QString& ASourceTable, int ARowId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    TDraftTableDef* table = TableDef(ASourceTable);
    if (!table->Parent())
        throw EDocumentDraftError(QStringLiteral("Nie można usunąć nagłówka dokumentu - odrzuć wersję roboczą."));
    if (!RowExists(ADraftId, table, ARowId))
        throw EDocumentDraftError(Format(kDraftRowNotInCopy, ARowId, table->SourceTable(), ADraftId));
    // Row deletion and changed flag succeed or fail together, so a modified copy cannot look
    // unchanged to DiscardUnchanged.
    RunInTransaction([&] {
        DeleteRowTree(ADraftId, table, ARowId);
        UpdateRegistry(info, true);
    });
}

// Reading needs no ownership; GetInfo is called just to refuse a vanished copy or one of another
// kind.
QVariant TDocumentDrafts::GetValue(int ADraftId, const QString& ASourceTable, int ARowId, const QString& AField)
{
    GetInfo(ADraftId);
    return ReadDraftValue(ADraftId, TableDef(ASourceTable), ARowId, AField);
}

// Marks the copy as changed even when the new value equals the old one, as the two are not
// compared.
void TDocumentDrafts::SetValue(int ADraftId, const QString& ASourceTable, int ARowId, const QString& AField, const QVariant& AValue)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    TDraftTableDef* table = TableDef(ASourceTable);
    RunInTransaction([&] {
        WriteDraftValue(ADraftId, table, ARowId, AField, AValue);
        UpdateRegistry(info, true);
    });
}

// AParentRowId is a working row id; 0 asks for the whole table. Open to users other than the
// owner.
TDraftRowIdArray TDocumentDrafts::RowIds(int ADraftId, const QString& ASourceTable, int AParentRowId)
{
    GetInfo(ADraftId);
    return DoRowIds(ADraftId, TableDef(ASourceTable), AParentRowId);
}

// Marks the copy as changed without writing a value, which keeps DiscardUnchanged from dropping
// it.
void TDocumentDrafts::Touch(int ADraftId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    UpdateRegistry(info, true);
}

void TDocumentDrafts::CheckOwner(int ADraftId)
{
    CheckOwnerOf(GetInfo(ADraftId));
}

QString TDocumentDrafts::DraftTableName(const QString& ASourceTable)
{
    return TableDef(ASourceTable)->DraftTable();
}

// Runs the definition's steps in a fixed order and opens no transaction, so it has to be called
// within one, as Commit does. The working copy is deleted last, so AfterCommit can still read its
// rows. Validate is not called here.
int TDocumentDrafts::CommitDraft(int ADraftId)
{
    // Read again although Commit has checked it: the copy may have been taken over or discarded
    // while validation ran.
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    TDocumentDraftContext ctx(*this, info);
    FDefinition->BeforeCommit(ctx);
    const int id = FDefinition->CommitDocument(ctx);
    // A definition may override CommitDocument; a result below 1 is taken as a failure, and the
    // exception makes the transaction undo what was written.
    if (id < 1)
        throw EDocumentDraftError(
            Format(QStringLiteral("Zapis dokumentu %s nie zwrócił jego identyfikatora."), FDefinition->DocumentType()));
    // Gives AfterCommit the stored id even for a new document, whose context started with 0.
    ctx.SetDocumentId(id);
    FDefinition->AfterCommit(ctx);
    DeleteDraft(ADraftId);
    return id;
}

// Validation collects its errors before a transaction starts, and any of them stops the commit
// with nothing written. When the write itself fails, the rollback brings the working copy back
// too, so the user can correct it and try again.
int TDocumentDrafts::Commit(int ADraftId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    CheckOwnerOf(info);
    QStringList errors;
    {
        TDocumentDraftContext ctx(*this, info);
        FDefinition->Validate(ctx, errors);
    }
    if (!errors.isEmpty())
        throw EDocumentDraftValidation(errors);
    int id = 0;
    RunInTransaction([&] { id = CommitDraft(ADraftId); });
    // Reached only if the write raised nothing. The info from the start is used because the
    // registry row is gone by now.
    LogInfoFmt(QStringLiteral("Zapisano dokument %s (id %d) z wersji roboczej %d%s."), FDefinition->DocumentType(), id, ADraftId,
               info.IsNew() ? QStringLiteral(" - nowy dokument") : QString());
    return id;
}

// Open to the owner and to an administrator, who need not take the copy over first. The document
// tables are not touched; deleting the lock frees the document for editing.
void TDocumentDrafts::Discard(int ADraftId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    if (info.UserId != FOwner.UserId && !FOwner.IsAdministrator)
        throw EDocumentDraftError(Format(QStringLiteral("Wersję roboczą użytkownika %s może odrzucić tylko on albo administrator."),
                                         info.UserName.isEmpty() ? QStringLiteral("-") : info.UserName));
    RunInTransaction([&] { DeleteDraft(ADraftId); });
    // Recorded only when the copy belonged to someone else, because that person loses work.
    if (info.UserId != FOwner.UserId)
        LogWarningFmt(QStringLiteral("Odrzucono wersję roboczą %d dokumentu %s użytkownika %s (odrzucił: %s)."), ADraftId,
                      FDefinition->DocumentType(), info.HolderText(), FOwner.UserName);
}

// Changes the registered user and station and leaves the working rows, the lock and the times
// alone. An owner may call it as well, which moves the copy to the current station.
void TDocumentDrafts::TakeOver(int ADraftId)
{
    const TDocumentDraftInfo info = GetInfo(ADraftId);
    if (info.UserId != FOwner.UserId && !FOwner.IsAdministrator)
        throw EDocumentDraftError(Format(QStringLiteral("Wersję roboczą użytkownika %s może przejąć tylko administrator."),
                                         info.UserName.isEmpty() ? QStringLiteral("-") : info.UserName));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE dokument_roboczy SET id_uzytkownik = :id_uzytkownik, uzytkownik = :uzytkownik, "
                                            "stanowisko = :stanowisko WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id_uzytkownik"), FOwner.UserId, true);
    SetParamText(q, QStringLiteral("uzytkownik"), FOwner.UserName.left(100), false);
    SetParamText(q, QStringLiteral("stanowisko"), StationName(FOwner), false);
    SetParamInt(q, QStringLiteral("id"), ADraftId, false);
    q.ExecSQL();
    if (info.UserId != FOwner.UserId)
        LogWarningFmt(QStringLiteral("Przejęto wersję roboczą %d dokumentu %s użytkownika %s (przejął: %s)."), ADraftId,
                      FDefinition->DocumentType(), info.HolderText(), FOwner.UserName);
}

// Drops the owner's copies of this kind that were opened but not changed. The ids are collected
// first and each copy is discarded in its own RunInTransaction call, so a failure part-way does
// not return a count.
int TDocumentDrafts::DiscardUnchanged()
{
    const TDraftRowIdArray ids = SelectIds(
        QStringLiteral("SELECT id FROM dokument_roboczy WHERE typ_dokumentu = :typ_dokumentu AND zmieniony = 0 AND ")
            + DraftIdCondition(QStringLiteral("id_firma"), FOwner.CompanyId) + QStringLiteral(" AND ")
            + DraftIdCondition(QStringLiteral("id_uzytkownik"), FOwner.UserId),
        [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("typ_dokumentu"), FDefinition->DocumentType(), false);
            SetParamInt(q, QStringLiteral("id_firma"), FOwner.CompanyId, false);
            SetParamInt(q, QStringLiteral("id_uzytkownik"), FOwner.UserId, false);
        });
    for (int id : ids)
        Discard(id);
    return static_cast<int>(ids.size());
}

// ---------------------------------------------------------------------------------------------
// Transfer between document tables and working tables

TDraftRowIdArray TDocumentDrafts::SelectIds(const QString& ASql, const TSetParams& ASetParams)
{
    TDbQuery q(*FConnection, ASql);
    if (ASetParams)
        ASetParams(q);
    TDraftRowIdArray ids;
    for (q.Open(); !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    return ids;
}

TDraftRowIdArray TDocumentDrafts::SelectIds(const QString& ASql, const QString& AParamName, int AValue)
{
    return SelectIds(ASql, [&](TDbQuery& q) { SetParamInt(q, AParamName, AValue, false); });
}

// Binds one value by the type of its column. Rows are moved between the two sets of tables as
// variants, whose own type may differ from what the column needs.
void TDocumentDrafts::SetDraftParam(TDbQuery& AQuery, const QString& AName, const QVariant& AValue, TFieldType AFieldType)
{
    TDbParam* p = AQuery.FindParam(AName);
    // A name that does not occur in the statement is passed over.
    if (!p)
        return;
    if (DraftIsNull(AValue)) {
        // A NULL is bound with the column's type; unknown and long text columns use the ordinary
        // string type.
        p->SetNull(AFieldType == TFieldType::Unknown || AFieldType == TFieldType::WideMemo ? TFieldType::WideString : AFieldType);
        return;
    }
    // Text stays text even for a numeric or date column, so the database does the conversion.
    if (AValue.typeId() == QMetaType::QString) {
        const QString text = AValue.toString();
        // On SQL Server NVARCHAR(n) ends at 4000 characters: a text of 4001 goes as a memo, one of
        // 4000 as a string unless the column itself is long. Other engines get a plain string at
        // any length.
        const bool isLong = AFieldType == TFieldType::WideMemo || text.size() > 4000;
        if (isLong && IsSqlServer(*FConnection))
            p->SetAsMemo(text);
        else
            p->SetAsString(text);
        return;
    }
    switch (AFieldType) {
    case TFieldType::SmallInt:
        p->SetAsSmallInt(static_cast<qint16>(AValue.toInt()));
        break;
    case TFieldType::Integer:
        p->SetAsInteger(AValue.toInt());
        break;
    case TFieldType::LargeInt:
        p->SetAsInt64(AValue.toLongLong());
        break;
    case TFieldType::Float:
        p->SetAsFloat(AValue.toDouble());
        break;
    case TFieldType::Currency:
    case TFieldType::Bcd:
        p->SetAsCurrency(DraftToCurrency(AValue));
        break;
    default:
        // Column types not named above take the value as it is, except that small integer variants
        // are widened to int first.
        switch (AValue.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            p->SetValue(QVariant(AValue.toInt()));
            break;
        default:
            p->SetValue(AValue);
        }
    }
}

// Reads the document rows whose AFilterColumn equals AValue: id for the header, the parent column
// for children. The rows are returned as a finished list, because the caller inserts and queries
// on the same connection while going through them.
QList<TDocumentDrafts::TDraftRow> TDocumentDrafts::ReadSourceRows(TDraftTableDef* ATable, const QString& AFilterColumn, int AValue)
{
    const TDraftColumns& cols = TableColumns(ATable);
    // id comes first and the rest follows the order of Names, so value i of a row belongs to
    // column i. The comma is left out for a table that has no column besides id.
    TDbQuery q(*FConnection, QStringLiteral("SELECT id") + (cols.Names.isEmpty() ? QString() : QStringLiteral(", ") + cols.NameList(QString()))
                                 + QStringLiteral(" FROM ") + DraftQuoted(ATable->SourceTable()) + QStringLiteral(" WHERE ")
                                 + DraftQuoted(AFilterColumn) + QStringLiteral(" = :") + AFilterColumn + QStringLiteral(" ORDER BY id"));
    SetParamInt(q, AFilterColumn, AValue, false);
    QList<TDraftRow> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        TDraftRow r;
        r.Id = q.Fields(0).AsInteger();
        // Starts at 1 because field 0 is the id.
        for (int i = 1; i < q.FieldCount(); ++i)
            r.Values << (q.Fields(i).IsNull() ? QVariant() : q.Fields(i).Value());
        rows << r;
    }
    return rows;
}

// Writes one copied row with its three framework columns and returns the new working id. ASourceId
// 0 becomes NULL and marks a row that commit has to insert.
int TDocumentDrafts::InsertDraftRow(TDraftTableDef* ATable, int ADraftId, int ASourceId, int AParentRowId, const TDraftRow& ARow)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const QString more = cols.Names.isEmpty() ? QString() : QStringLiteral(", ");
    return DbInsertReturningId(
        *FConnection, DraftQuoted(ATable->DraftTable()),
        DbColumnList(QStringLiteral("id_dokument_roboczy, id_zrodlowy, id_nadrzedny_roboczy") + more + cols.NameList(QString())),
        DbColumnList(QStringLiteral(":id_dokument_roboczy, :id_zrodlowy, :id_nadrzedny_roboczy") + more + cols.NameList(QStringLiteral(":"))),
        [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
            SetParamInt(q, QStringLiteral("id_zrodlowy"), ASourceId, true);
            SetParamInt(q, QStringLiteral("id_nadrzedny_roboczy"), AParentRowId, true);
            for (int i = 0; i < cols.Names.size(); ++i) {
                if (!ATable->ParentField().isEmpty() && cols.Names.at(i).compare(ATable->ParentField(), Qt::CaseInsensitive) == 0)
                    SetParamInt(q, cols.Names.at(i), AParentRowId, true);
                else
                    SetDraftParam(q, cols.Names.at(i), ARow.Values.value(i), cols.Types.at(i));
            }
        });
}

// Copies one level and calls itself for each child table. Say document 7 becomes working row 3:
// its lines are then read by parent 7 and inserted under 3. AMap collects stored key to working id
// for the references.
void TDocumentDrafts::CopyRowsToDraft(TDraftTableDef* ATable, const QString& AFilterColumn, int AFilterValue, int ADraftId,
                                      int AParentRowId, bool AKeepSourceIds, TRowMap& AMap)
{
    const QList<TDraftRow> rows = ReadSourceRows(ATable, AFilterColumn, AFilterValue);
    for (const TDraftRow& row : rows) {
        // Without source ids the rows count as new, which is what BeginCopy needs.
        const int newId = InsertDraftRow(ATable, ADraftId, AKeepSourceIds ? row.Id : 0, AParentRowId, row);
        // Recorded under the stored id even when that id is not kept in the row, because the
        // reference columns still hold stored ids at this stage.
        AMap.insert(DraftRowKey(ATable, row.Id), newId);
        for (int c = 0; c < ATable->ChildCount(); ++c) {
            TDraftTableDef* child = ATable->GetChild(c);
            // Children are selected by the stored id of the row and attached to its new working
            // id.
            CopyRowsToDraft(child, TableColumns(child).Names.at(TableColumns(child).IndexOf(child->ParentField())), row.Id, ADraftId,
                            newId, AKeepSourceIds, AMap);
        }
    }
}

// Returns the working id of the header row.
int TDocumentDrafts::CopyDocumentToDraft(int ADraftId, int ADocumentId, bool AKeepSourceIds)
{
    TRowMap map;
    TDraftTableDef* header = FDefinition->Header();
    CopyRowsToDraft(header, QStringLiteral("id"), ADocumentId, ADraftId, 0, AKeepSourceIds, map);
    const QString key = DraftRowKey(header, ADocumentId);
    // No entry for the header means the document row was not there when it was read.
    if (!map.contains(key))
        throw EDocumentDraftError(
            Format(QStringLiteral("Dokument %s o id %d nie istnieje."), FDefinition->DocumentType(), ADocumentId));
    // Waits until the last table is copied, as a reference may point at a row that was copied
    // after the one holding it.
    RemapReferencesToDraft(ADraftId, map);
    return map.value(key);
}

void TDocumentDrafts::RemapReferencesToDraft(int ADraftId, const TRowMap& AMap)
{
    for (TDraftTableDef* table : FTables) {
        for (const QString& ref : table->References()) {
            TDraftTableDef* target = TableDef(ref.section(QLatin1Char('='), 1));
            const TDraftColumns& cols = TableColumns(table);
            const QString column = cols.Names.at(cols.IndexOf(ref.section(QLatin1Char('='), 0, 0)));
            // Collected first so that the reading query is closed before the same table is
            // updated.
            QList<QPair<int, int>> pairs;
            {
                TDbQuery q(*FConnection, QStringLiteral("SELECT id, ") + DraftQuoted(column) + QStringLiteral(" FROM ")
                                             + DraftQuoted(table->DraftTable())
                                             + QStringLiteral(" WHERE id_dokument_roboczy = :id_dokument_roboczy AND ")
                                             + DraftQuoted(column) + QStringLiteral(" IS NOT NULL"));
                SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
                for (q.Open(); !q.Eof(); q.Next())
                    pairs.append({q.Fields(0).AsInteger(), q.Fields(1).AsInteger()});
            }
            for (const auto& [rowId, value] : pairs) {
                const QString key = DraftRowKey(target, value);
                // A reference declared as internal must stay within the document. A value from
                // outside has no working row to point to, and keeping the stored number could
                // later be mistaken for a working id.
                if (!AMap.contains(key))
                    throw EDocumentDraftError(
                        Format(QStringLiteral("Kolumna %s.%s = %d wskazuje wiersz spoza dokumentu (to nie jest odwołanie wewnętrzne)."),
                               table->SourceTable(), column, value));
                TDbQuery u(*FConnection, QStringLiteral("UPDATE ") + DraftQuoted(table->DraftTable()) + QStringLiteral(" SET ")
                                             + DraftQuoted(column) + QStringLiteral(" = :") + column + QStringLiteral(" WHERE id = :id"));
                SetParamInt(u, column, AMap.value(key), false);
                SetParamInt(u, QStringLiteral("id"), rowId, false);
                u.ExecSQL();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Write-back

struct TDocumentDrafts::TWriteBack {
    // Working rows per table in id order, without those whose parent is gone.
    std::map<TDraftTableDef*, QList<TDraftRow>> RowsByTable;
    // Keys of the rows that will be written, whether or not they have a stored id yet.
    QSet<QString> Present;
    // Working row key to stored id. Starts with the rows that came from the document and grows
    // with each insert.
    TRowMap RealIds;
    // References to rows that had no stored id when the referring row was written; they are filled
    // in at the end.
    QList<TDeferredReference> Deferred;
};

// Fields 0 to 2 are the framework's ids and the document columns follow from 3. A NULL id_zrodlowy
// has to read as 0, which marks the row as new.
QList<TDocumentDrafts::TDraftRow> TDocumentDrafts::ReadDraftRows(TDraftTableDef* ATable, int ADraftId)
{
    const TDraftColumns& cols = TableColumns(ATable);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_zrodlowy, id_nadrzedny_roboczy")
                                 + (cols.Names.isEmpty() ? QString() : QStringLiteral(", ") + cols.NameList(QString()))
                                 + QStringLiteral(" FROM ") + DraftQuoted(ATable->DraftTable())
                                 + QStringLiteral(" WHERE id_dokument_roboczy = :id_dokument_roboczy ORDER BY id"));
    SetParamInt(q, QStringLiteral("id_dokument_roboczy"), ADraftId, false);
    QList<TDraftRow> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        TDraftRow r;
        r.Id = q.Fields(0).AsInteger();
        r.SourceId = q.Fields(1).AsInteger();
        r.ParentId = q.Fields(2).AsInteger();
        for (int i = 3; i < q.FieldCount(); ++i)
            r.Values << (q.Fields(i).IsNull() ? QVariant() : q.Fields(i).Value());
        rows << r;
    }
    return rows;
}

// Needs parents before children in FTables, because a table's rows are filtered by what its parent
// table left in Present.
void TDocumentDrafts::LoadDraftRows(int ADraftId, TWriteBack& AState)
{
    for (TDraftTableDef* table : FTables) {
        QList<TDraftRow> rows = ReadDraftRows(table, ADraftId);
        if (table->Parent()) {
            // A row whose parent working row is gone is not written (nor are its descendants).
            rows.removeIf([&](const TDraftRow& r) { return !AState.Present.contains(DraftRowKey(table->Parent(), r.ParentId)); });
        }
        // Only surviving rows are entered, so dropping a line also drops its discounts when their
        // table is reached.
        for (const TDraftRow& r : rows)
            AState.Present.insert(DraftRowKey(table, r.Id));
        AState.RowsByTable[table] = rows;
    }
}

// Writes the whole working copy and returns the document's id. The order is: known ids, header and
// removed rows, then the child tables from the top down, and finally the deferred references. It
// depends on the caller's transaction, as a conflict may surface after some rows were already
// changed.
int TDocumentDrafts::WriteDocument(const TDocumentDraftInfo& AInfo)
{
    TWriteBack state;
    LoadDraftRows(AInfo.Id, state);
    TDraftTableDef* header = FDefinition->Header();
    const QList<TDraftRow>& headerRows = state.RowsByTable[header];
    if (headerRows.size() != 1)
        throw EDocumentDraftError(Format(QStringLiteral("Wersja robocza %d nie ma nagłówka dokumentu."), AInfo.Id));
    const TDraftRow headerRow = headerRows.first();
    // Entered before anything is written, so a reference to an already stored row resolves at once
    // and just those to new rows may have to wait.
    for (TDraftTableDef* table : FTables)
        for (const TDraftRow& r : state.RowsByTable[table])
            if (r.SourceId >= 1)
                state.RealIds.insert(DraftRowKey(table, r.Id), r.SourceId);

    int result = 0;
    if (AInfo.DocumentId == 0) {
        // A new document must not carry the id of a stored header; registry and working row would
        // contradict each other.
        if (headerRow.SourceId != 0)
            throw EDocumentDraftError(Format(QStringLiteral("Wersja robocza %d nowego dokumentu wskazuje istniejący nagłówek."), AInfo.Id));
        // A new document starts at version 1 when the definition has a version field.
        result = InsertSourceRow(header, headerRow, 0, QVariant(1), state);
        state.RealIds.insert(DraftRowKey(header, headerRow.Id), result);
    } else {
        if (headerRow.SourceId != AInfo.DocumentId)
            throw EDocumentDraftError(Format(QStringLiteral("Wersja robocza %d wskazuje inny dokument niż w rejestrze."), AInfo.Id));
        result = AInfo.DocumentId;
        // Runs ahead of the inserts, so a new row may take over a unique value that a removed row
        // still holds.
        SyncRemovedRows(result, state);
        // Contains the version check. If it fails, its exception relies on the transaction to
        // restore the rows just removed.
        UpdateSourceRow(header, headerRow, 0, AInfo, state);
    }
    for (TDraftTableDef* table : FTables) {
        if (!table->Parent())
            continue;
        for (const TDraftRow& row : state.RowsByTable[table]) {
            // The parent is in the map already: it was either stored before or inserted in an
            // earlier round of this loop.
            const int parentReal = state.RealIds.value(DraftRowKey(table->Parent(), row.ParentId));
            // A new row's stored id is recorded straight away: if working row 12 is inserted as
            // 88, its children are written with parent 88.
            if (row.SourceId < 1)
                state.RealIds.insert(DraftRowKey(table, row.Id), InsertSourceRow(table, row, parentReal, QVariant(), state));
            else
                UpdateSourceRow(table, row, parentReal, AInfo, state);
        }
    }
    ApplyDeferredReferences(state);
    return result;
}

// Deletes the stored rows that no longer have a working row. It first establishes which rows the
// document holds now, refuses the commit if a row being edited is no longer among them, and then
// clears references and deletes.
void TDocumentDrafts::SyncRemovedRows(int ADocumentId, TWriteBack& AState)
{
    // Ids the document holds at this moment, gathered level by level from the header down.
    std::map<TDraftTableDef*, TDraftRowIdArray> current;
    current[FDefinition->Header()] = {ADocumentId};
    for (TDraftTableDef* table : FTables) {
        if (!table->Parent())
            continue;
        const TDraftColumns& cols = TableColumns(table);
        const QString pf = cols.Names.at(cols.IndexOf(table->ParentField()));
        // The reference stays valid while the inner loop looks up the parent's entry, since
        // std::map does not move its elements.
        TDraftRowIdArray& ids = current[table];
        for (int parentId : current[table->Parent()])
            ids << SelectIds(QStringLiteral("SELECT id FROM ") + DraftQuoted(table->SourceTable()) + QStringLiteral(" WHERE ")
                                 + DraftQuoted(pf) + QStringLiteral(" = :") + pf + QStringLiteral(" ORDER BY id"),
                             pf, parentId);
    }
    // Every table is checked before anything is deleted.
    for (TDraftTableDef* table : FTables) {
        if (!table->Parent())
            continue;
        // The row was deleted or moved to another parent document since editing began. New rows
        // have source id 0 and are not tested.
        for (const TDraftRow& r : AState.RowsByTable[table])
            if (r.SourceId >= 1 && !current[table].contains(r.SourceId))
                throw EDocumentDraftConflict(
                    Format(QStringLiteral("Wiersz %d tabeli %s nie należy już do dokumentu (zmiana po rozpoczęciu edycji). "
                                          "Zmian nie zapisano - wersja robocza została zachowana."),
                           r.SourceId, table->SourceTable()));
    }
    // Stored minus kept. With 40, 41 and 42 stored and working rows that come from 40 and 42, only
    // 41 is removed.
    std::map<TDraftTableDef*, TDraftRowIdArray> removed;
    for (TDraftTableDef* table : FTables) {
        if (!table->Parent())
            continue;
        QSet<int> kept;
        for (const TDraftRow& r : AState.RowsByTable[table])
            kept.insert(r.SourceId);
        for (int id : current[table])
            if (!kept.contains(id))
                removed[table] << id;
    }
    // Stored rows may still point at a removed row through an internal reference (the working copy
    // no longer does, or the write-back refuses it); those values are cleared first so that a foreign
    // key on the reference does not stop the delete. Kept rows get their working values right after.
    for (TDraftTableDef* table : FTables) {
        for (const QString& ref : table->References()) {
            TDraftTableDef* target = TableDef(ref.section(QLatin1Char('='), 1));
            // Nothing points at a removed row of this target, so the stored references can stay as
            // they are.
            if (removed[target].isEmpty())
                continue;
            const TDraftColumns& cols = TableColumns(table);
            const QString column = cols.Names.at(cols.IndexOf(ref.section(QLatin1Char('='), 0, 0)));
            for (int id : removed[target]) {
                TDbQuery q(*FConnection, QStringLiteral("UPDATE ") + DraftQuoted(table->SourceTable()) + QStringLiteral(" SET ")
                                             + DraftQuoted(column) + QStringLiteral(" = NULL WHERE ") + DraftQuoted(column)
                                             + QStringLiteral(" = :") + column);
                SetParamInt(q, column, id, false);
                q.ExecSQL();
            }
        }
    }
    // Children first, so a foreign key to the parent row does not block the delete.
    for (auto it = FTables.crbegin(); it != FTables.crend(); ++it) {
        TDraftTableDef* table = *it;
        if (!table->Parent())
            continue;
        for (int id : removed[table]) {
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ") + DraftQuoted(table->SourceTable()) + QStringLiteral(" WHERE id = :id"));
            SetParamInt(q, QStringLiteral("id"), id, false);
            q.ExecSQL();
        }
    }
}

// Works out what goes into one column of a document row. The cases are tried in order: parent
// column, NULL, internal reference, plain value. A reference yields a stored id, or NULL plus a
// queued entry when the target has not been stored yet.
QVariant TDocumentDrafts::ResolveSourceValue(TDraftTableDef* ATable, const TDraftRow& ARow, int AIndex, int AParentReal,
                                             TWriteBack& AState, QList<TDeferredReference>& AQueued)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const QString& name = cols.Names.at(AIndex);
    // Comes first because the working value in this column is a working row id and must not reach
    // the document table.
    if (!ATable->ParentField().isEmpty() && name.compare(ATable->ParentField(), Qt::CaseInsensitive) == 0)
        return QVariant(AParentReal);
    const QVariant value = ARow.Values.value(AIndex);
    if (DraftIsNull(value))
        return value;
    for (const QString& ref : ATable->References()) {
        if (ref.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        TDraftTableDef* target = TableDef(ref.section(QLatin1Char('='), 1));
        const int v = value.toInt();
        const QString key = DraftRowKey(target, v);
        // The target is stored already: with working row 12 mapped to 88, the value 12 is written
        // as 88.
        if (AState.RealIds.contains(key))
            return QVariant(AState.RealIds.value(key));
        // The target is part of this write but comes later, for instance a new row further on in
        // the same table. NULL goes in for now, so a reference column that can meet this case has
        // to accept NULL. The 0 in the entry is replaced by the referring row's stored id after
        // its own write.
        if (AState.Present.contains(key)) {
            AQueued.append(TDeferredReference{ATable, 0, name, target, v});
            return QVariant();
        }
        // Neither stored nor about to be: the target was deleted from the copy while this row
        // still points at it.
        throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s.%s wskazuje wiersz %d, którego nie ma w dokumencie."),
                                         ATable->SourceTable(), name, v));
    }
    return value;
}

// Fills the parameters named after the columns, for inserts and updates alike. References that
// cannot be resolved yet go to AQueued, because the id of an inserted row is not known at this
// point.
void TDocumentDrafts::SetSourceRowParams(TDbQuery& AQuery, TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal,
                                         const QVariant& AVersionValue, TWriteBack& AState, QList<TDeferredReference>& AQueued)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const bool header = !ATable->Parent();
    for (int i = 0; i < cols.Names.size(); ++i) {
        // The version comes from the caller and not from the working copy, so a value edited there
        // has no effect.
        const bool isVersion = header && !FDefinition->VersionField().isEmpty()
            && cols.Names.at(i).compare(FDefinition->VersionField(), Qt::CaseInsensitive) == 0;
        const QVariant value = isVersion ? AVersionValue : ResolveSourceValue(ATable, ARow, i, AParentReal, AState, AQueued);
        SetDraftParam(AQuery, cols.Names.at(i), value, cols.Types.at(i));
    }
}

// Returns the stored id given by the database. AVersionValue matters for the header alone.
int TDocumentDrafts::InsertSourceRow(TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal, const QVariant& AVersionValue,
                                     TWriteBack& AState)
{
    const TDraftColumns& cols = TableColumns(ATable);
    QList<TDeferredReference> queued;
    const int id = DbInsertReturningId(*FConnection, DraftQuoted(ATable->SourceTable()), DbColumnList(cols.NameList(QString())),
                                       DbColumnList(cols.NameList(QStringLiteral(":"))), [&](TDbQuery& q) { SetSourceRowParams(q, ATable, ARow, AParentReal, AVersionValue, AState, queued); });
    // The row's id exists only now, so the queued references are completed and handed over to the
    // final pass.
    for (TDeferredReference& d : queued) {
        d.RealId = id;
        AState.Deferred.append(d);
    }
    return id;
}

// Overwrites a stored row with its working values. For a header with a version field the same
// statement also tests that nobody has saved the document since editing began, which leaves no gap
// between test and write.
void TDocumentDrafts::UpdateSourceRow(TDraftTableDef* ATable, const TDraftRow& ARow, int AParentReal, const TDocumentDraftInfo& AInfo,
                                      TWriteBack& AState)
{
    const TDraftColumns& cols = TableColumns(ATable);
    const bool header = !ATable->Parent();
    const bool checkVersion = header && !FDefinition->VersionField().isEmpty();
    QStringList sets;
    for (const QString& n : cols.Names)
        sets << DraftQuoted(n) + QStringLiteral(" = :") + n;
    QString sql = QStringLiteral("UPDATE ") + DraftQuoted(ATable->SourceTable()) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE id = :id");
    // For a copy taken at version 5 the statement sets 6 where the version is still 5; if another
    // save has already made it 6, no row matches. A NULL version counts as 0, as in SourceVersion.
    if (checkVersion)
        sql += QStringLiteral(" AND COALESCE(") + DraftQuoted(FDefinition->VersionField()) + QStringLiteral(", 0) = :wersja_zrodla");
    TDbQuery q(*FConnection, sql);
    QList<TDeferredReference> queued;
    SetSourceRowParams(q, ATable, ARow, AParentReal, QVariant(AInfo.SourceVersion + 1), AState, queued);
    SetParamInt(q, QStringLiteral("id"), ARow.SourceId, false);
    // Child rows and unversioned headers have no :wersja_zrodla in their statement; the value is
    // then passed over.
    SetParamInt(q, QStringLiteral("wersja_zrodla"), AInfo.SourceVersion, false);
    q.ExecSQL();
    // The row did not match, so the commit stops with a conflict. The exception makes the
    // transaction undo the earlier writes and the working copy survives.
    if (q.RowsAffected() == 0) {
        if (header) {
            // A second query tells the two reasons apart: the row is still there with another
            // version, or it has been deleted.
            const bool exists = !SelectIds(QStringLiteral("SELECT id FROM ") + DraftQuoted(ATable->SourceTable()) + QStringLiteral(" WHERE id = :id"),
                                           QStringLiteral("id"), ARow.SourceId)
                                     .isEmpty();
            throw EDocumentDraftConflict(
                exists ? QStringLiteral("Dokument został zmieniony po rozpoczęciu edycji (przez innego użytkownika lub program). "
                                        "Zmian nie zapisano - wersja robocza została zachowana.")
                       : QStringLiteral("Dokument został usunięty po rozpoczęciu edycji. Zmian nie zapisano - wersja robocza została zachowana."));
        }
        // SyncRemovedRows found this row a moment ago, so it disappeared between that check and
        // this update.
        throw EDocumentDraftConflict(Format(QStringLiteral("Wiersz %d tabeli %s został usunięty po rozpoczęciu edycji. "
                                                           "Zmian nie zapisano - wersja robocza została zachowana."),
                                            ARow.SourceId, ATable->SourceTable()));
    }
    for (TDeferredReference& d : queued) {
        d.RealId = ARow.SourceId;
        AState.Deferred.append(d);
    }
}

// Runs after the last table, when the rows of the working copy have their stored ids. If row 88
// was to point at working row 15 and that one became 91, the column left NULL in row 88 now gets
// 91.
void TDocumentDrafts::ApplyDeferredReferences(TWriteBack& AState)
{
    for (const TDeferredReference& d : AState.Deferred) {
        const QString key = DraftRowKey(d.Target, d.TargetDraftId);
        // Raised before the update, so a target without a stored id cannot put a working id or 0
        // into the document table.
        if (!AState.RealIds.contains(key))
            throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s.%s wskazuje wiersz %d, którego nie zapisano."),
                                             d.Table->SourceTable(), d.Field, d.TargetDraftId));
        TDbQuery q(*FConnection, QStringLiteral("UPDATE ") + DraftQuoted(d.Table->SourceTable()) + QStringLiteral(" SET ")
                                     + DraftQuoted(d.Field) + QStringLiteral(" = :") + d.Field + QStringLiteral(" WHERE id = :id"));
        SetParamInt(q, d.Field, AState.RealIds.value(key), false);
        SetParamInt(q, QStringLiteral("id"), d.RealId, false);
        q.ExecSQL();
    }
}
