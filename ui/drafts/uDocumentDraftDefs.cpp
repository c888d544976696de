/*
 * Describes a document as a tree of tables, each paired with a draft table, and refuses bad names
 * while the tree is being built. TDocumentDefinition owns the header node and supplies default
 * hooks, most of them empty, that a document kind overrides. A TDocumentDraftContext is what those
 * hooks receive: it binds one draft to its TDocumentDrafts and forwards reads and writes there, so
 * it keeps no field values of its own. Whether the document is new is settled when the context is
 * built, by a DocumentId of 0.
 */
#include "ui/drafts/uDocumentDraftDefs.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <QSysInfo>

namespace {

QString DraftDash(const QString& AValue)
{
    return AValue.isEmpty() ? QStringLiteral("-") : AValue;
}

} // namespace

// Takes the first non-empty of the owner's station, COMPUTERNAME and the host name, and cuts it to
// 100 characters.
QString StationName(const TDocumentDraftOwner& AOwner)
{
    QString s = AOwner.Station.trimmed();
    if (s.isEmpty())
        s = qEnvironmentVariable("COMPUTERNAME").trimmed();
    if (s.isEmpty())
        s = QSysInfo::machineHostName(); // Linux has no COMPUTERNAME; the host name is its counterpart
    return s.left(100);
}

// An empty user or station shows as a dash, so a missing station reads "(stanowisko -)".
QString TDocumentDraftInfo::HolderText() const
{
    return Format(QStringLiteral("%s (stanowisko %s) od %s"), DraftDash(UserName), DraftDash(Station), DateTimeToText(Started));
}

int DraftListCount(const QList<TDocumentDraftInfo>& AList)
{
    return static_cast<int>(AList.size());
}

// The wording depends on who holds the draft: the same user is told to restore or discard it,
// another user sees the holder. Info and SameUser let the catcher make that choice without parsing
// the text.
EDocumentDraftLocked::EDocumentDraftLocked(const TDocumentDraftInfo& AInfo, bool ASameUser)
    : EDocumentDraftError(ASameUser
                              ? Format(QStringLiteral("Dokument ma niezakończoną edycję rozpoczętą %s na stanowisku %s. Przywróć ją albo odrzuć."),
                                       DateTimeToText(AInfo.Started), DraftDash(AInfo.Station))
                              : Format(QStringLiteral("Dokument edytuje użytkownik %s."), AInfo.HolderText()))
    , Info(AInfo)
    , SameUser(ASameUser)
{
}

// Trimming applies to the joined errors and not to the heading, whose line break therefore stays.
// Errors keeps the list as it was given.
EDocumentDraftValidation::EDocumentDraftValidation(const QStringList& AErrors)
    : EDocumentDraftError(QStringLiteral("Dokument zawiera błędy:\r\n") + AErrors.join(QStringLiteral("\r\n")).trimmed())
    , Errors(AErrors)
{
}

// Accepts ASCII letters, digits and underscores, with no digit in front: poz2 passes, 2poz and an
// empty name throw. ARole only names the faulty item in the message.
void CheckDraftName(const QString& ARole, const QString& AName)
{
    // Explicit ranges, because QChar::isLetter would also accept letters such as ó.
    const auto isLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    bool ok = !AName.isEmpty() && isLetter(AName.at(0));
    for (qsizetype i = 1; ok && i < AName.size(); ++i)
        ok = isLetter(AName.at(i)) || (AName.at(i) >= u'0' && AName.at(i) <= u'9');
    if (!ok)
        throw EDocumentDraftError(
            Format(QStringLiteral("%s \"%s\": niepoprawna nazwa (litery łacińskie, cyfry, podkreślenie)."), ARole, AName));
}

// These columns cannot serve as a parent, reference or version column. The name is compared
// trimmed and without regard to case, so " ID " is reserved too.
bool IsReservedDraftColumn(const QString& AName)
{
    static const QStringList reserved = {QStringLiteral("id"), QStringLiteral("id_dokument_roboczy"),
                                         QStringLiteral("id_zrodlowy"), QStringLiteral("id_nadrzedny_roboczy")};
    return reserved.contains(AName.trimmed(), Qt::CaseInsensitive);
}

// Doubles inner quotes as SQL identifiers require: a"b becomes "a""b".
QString DraftQuoted(const QString& AName)
{
    QString n = AName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// ---------------------------------------------------------------------------------------------

TDraftTableDef::TDraftTableDef(TDraftTableDef* AParent, const QString& ASourceTable, const QString& AParentField,
                               const QString& ADraftTable)
    : FParent(AParent)
{
    CheckDraftName(QStringLiteral("Tabela dokumentu"), ASourceTable);
    FSourceTable = ASourceTable;
    // A blank name counts as none given, so doc_poz gets doc_poz_rob.
    FDraftTable = ADraftTable.trimmed().isEmpty() ? ASourceTable + QStringLiteral("_rob") : ADraftTable.trimmed();
    // Checked after the default is applied, so derived and given names pass the same test.
    CheckDraftName(QStringLiteral("Tabela robocza"), FDraftTable);
    // Ignores case, because SQLite treats doc and DOC as one table.
    if (FDraftTable.compare(FSourceTable, Qt::CaseInsensitive) == 0)
        throw EDocumentDraftError(
            Format(QStringLiteral("Tabela robocza musi mieć inną nazwę niż tabela dokumentu (%s)."), FSourceTable));
    // A child must name the column that points to its parent, as an empty name fails
    // CheckDraftName; the header must not name one.
    if (AParent) {
        CheckDraftName(QStringLiteral("Kolumna wiersza nadrzędnego"), AParentField);
        if (IsReservedDraftColumn(AParentField))
            throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s nie może wskazywać wiersza nadrzędnego."), AParentField));
        FParentField = AParentField;
    } else if (!AParentField.isEmpty()) {
        throw EDocumentDraftError(QStringLiteral("Nagłówek dokumentu nie ma kolumny wiersza nadrzędnego."));
    }
}

// Source and draft names share one namespace across the whole tree. With a header doc stored in
// doc_rob, a child whose source table is doc_rob is refused. The search therefore starts at the
// root, not at this node.
TDraftTableDef* TDraftTableDef::AddChild(const QString& ASourceTable, const QString& AParentField, const QString& ADraftTable)
{
    TDraftTableDef* root = Root();
    const auto taken = [root](const QString& AName) { return root->Find(AName) || root->FindByDraftTable(AName); };
    if (taken(ASourceTable))
        throw EDocumentDraftError(Format(QStringLiteral("Tabela %s jest już w definicji dokumentu."), ASourceTable));
    // Built before the second check because its draft name may be a default known only now. If
    // that check throws, the child is destroyed and the tree is unchanged.
    auto child = std::make_unique<TDraftTableDef>(this, ASourceTable, AParentField, ADraftTable);
    if (taken(child->DraftTable()))
        throw EDocumentDraftError(Format(QStringLiteral("Tabela %s jest już w definicji dokumentu."), child->DraftTable()));
    FChildren.push_back(std::move(child));
    // The child is held by a unique_ptr, so this pointer stays valid when more children are added.
    return FChildren.back().get();
}

// The target's name is checked for form but not looked up, so a reference may point to its own
// table or to one added later.
void TDraftTableDef::AddReference(const QString& AField, const QString& ATargetSourceTable)
{
    CheckDraftName(QStringLiteral("Kolumna odwołania"), AField);
    CheckDraftName(QStringLiteral("Tabela odwołania"), ATargetSourceTable);
    if (IsReservedDraftColumn(AField) || AField.compare(FParentField, Qt::CaseInsensitive) == 0)
        throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s nie może być odwołaniem wewnętrznym."), AField));
    // Entries have the form field=target, such as id_poz_powiazana=doc_poz; the part before the
    // sign is compared, so a column can have one target.
    for (const QString& r : FReferences)
        if (r.section(QLatin1Char('='), 0, 0).compare(AField, Qt::CaseInsensitive) == 0)
            throw EDocumentDraftError(Format(QStringLiteral("Odwołanie %s.%s jest już w definicji dokumentu."), FSourceTable, AField));
    FReferences.append(AField + QLatin1Char('=') + ATargetSourceTable);
}

// Searches this node and then its descendants, depth first, ignoring case. Siblings and ancestors
// are not seen, so call it on the root to cover the document.
TDraftTableDef* TDraftTableDef::Find(const QString& ASourceTable)
{
    if (FSourceTable.compare(ASourceTable, Qt::CaseInsensitive) == 0)
        return this;
    for (auto& c : FChildren)
        if (TDraftTableDef* found = c->Find(ASourceTable))
            return found;
    return nullptr;
}

TDraftTableDef* TDraftTableDef::FindByDraftTable(const QString& ADraftTable)
{
    if (FDraftTable.compare(ADraftTable, Qt::CaseInsensitive) == 0)
        return this;
    for (auto& c : FChildren)
        if (TDraftTableDef* found = c->FindByDraftTable(ADraftTable))
            return found;
    return nullptr;
}

// Puts a parent before its children: doc, doc_poz, doc_poz_sub for a three-level chain. It appends
// without clearing AList.
void TDraftTableDef::CollectTables(QList<TDraftTableDef*>& AList)
{
    AList.append(this);
    for (auto& c : FChildren)
        c->CollectTables(AList);
}

TDraftTableDef* TDraftTableDef::Root()
{
    TDraftTableDef* t = this;
    while (t->FParent)
        t = t->FParent;
    return t;
}

// ---------------------------------------------------------------------------------------------

TDocumentDefinition::TDocumentDefinition(const QString& ADocumentType, const QString& AHeaderSourceTable,
                                         const QString& AHeaderDraftTable)
{
    // Trimmed before both checks, so outer spaces do not count towards the length; a type of
    // exactly MaxDocumentTypeLength characters is accepted.
    FDocumentType = ADocumentType.trimmed();
    if (FDocumentType.isEmpty())
        throw EDocumentDraftError(QStringLiteral("Podaj typ dokumentu."));
    if (FDocumentType.size() > MaxDocumentTypeLength)
        throw EDocumentDraftError(
            Format(QStringLiteral("Typ dokumentu \"%s\" dłuższy niż %d znaków."), FDocumentType, MaxDocumentTypeLength));
    FHeader = std::make_unique<TDraftTableDef>(nullptr, AHeaderSourceTable, QString(), AHeaderDraftTable);
}

TDocumentDefinition::~TDocumentDefinition() = default;

// An empty value switches the version column off. The field is assigned after the checks, so a
// refused name leaves the previous setting in place.
void TDocumentDefinition::SetVersionField(const QString& AValue)
{
    const QString v = AValue.trimmed();
    if (!v.isEmpty()) {
        CheckDraftName(QStringLiteral("Kolumna wersji"), v);
        if (IsReservedDraftColumn(v))
            throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s nie może być kolumną wersji."), v));
        // The expected version travels as :wersja_zrodla in the same statement.
        if (v.compare(QStringLiteral("wersja_zrodla"), Qt::CaseInsensitive) == 0)
            throw EDocumentDraftError(Format(QStringLiteral("Kolumna %s nie może być kolumną wersji."), v));
    }
    FVersionField = v;
}

void TDocumentDefinition::InitializeNew(TDocumentDraftContext&) {}
void TDocumentDefinition::InitializeCopy(TDocumentDraftContext&) {}
void TDocumentDefinition::Validate(TDocumentDraftContext&, QStringList&) {}
void TDocumentDefinition::BeforeCommit(TDocumentDraftContext&) {}

bool TDocumentDefinition::CanEdit(TDbConnection&, int, QString& AReason)
{
    // Clears the text so that a reason left from an earlier call is not taken for this one.
    AReason.clear();
    return true;
}

// The default hands the writing to the drafts object and returns its result; an override can still
// call it and add its own steps.
int TDocumentDefinition::CommitDocument(TDocumentDraftContext& AContext)
{
    return AContext.Drafts().WriteDocument(AContext.Info());
}

void TDocumentDefinition::AfterCommit(TDocumentDraftContext&) {}
void TDocumentDefinition::CheckRestore(TDocumentDraftContext&, QStringList&) {}

// Gives, for example, "DOK_TEST - nowy dokument" for a new document and "DOK_TEST - dokument 1"
// for a stored one.
QString TDocumentDefinition::Caption(TDocumentDraftContext& AContext)
{
    if (AContext.IsNew())
        return Format(QStringLiteral("%s - nowy dokument"), FDocumentType);
    return Format(QStringLiteral("%s - dokument %d"), FDocumentType, AContext.DocumentId());
}

// ---------------------------------------------------------------------------------------------

TDocumentDraftContext::TDocumentDraftContext(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo)
    : FDrafts(ADrafts)
    , FInfo(AInfo)
    , FIsNew(AInfo.DocumentId == 0)
{
}

TDbConnection& TDocumentDraftContext::Connection() const
{
    return FDrafts.Connection();
}

TDocumentDraftOwner TDocumentDraftContext::Owner() const
{
    return FDrafts.Owner();
}

// Uses the header row id held in the info, so callers name just the field; GetValue needs the
// table and row as well.
QVariant TDocumentDraftContext::GetHeaderValue(const QString& AField)
{
    return FDrafts.ReadDraftValue(FInfo.Id, FDrafts.Definition().Header(), FInfo.HeaderRowId, AField);
}

void TDocumentDraftContext::SetHeaderValue(const QString& AField, const QVariant& AValue)
{
    FDrafts.WriteDraftValue(FInfo.Id, FDrafts.Definition().Header(), FInfo.HeaderRowId, AField, AValue);
}

// Callers pass the source table's name even though the value read is the draft's; TableDef turns
// it into the definition.
QVariant TDocumentDraftContext::GetValue(const QString& ASourceTable, int ARowId, const QString& AField)
{
    return FDrafts.ReadDraftValue(FInfo.Id, FDrafts.TableDef(ASourceTable), ARowId, AField);
}

void TDocumentDraftContext::SetValue(const QString& ASourceTable, int ARowId, const QString& AField, const QVariant& AValue)
{
    FDrafts.WriteDraftValue(FInfo.Id, FDrafts.TableDef(ASourceTable), ARowId, AField, AValue);
}

TDraftRowIdArray TDocumentDraftContext::RowIds(const QString& ASourceTable, int AParentRowId)
{
    return FDrafts.DoRowIds(FInfo.Id, FDrafts.TableDef(ASourceTable), AParentRowId);
}

// Reads the row ids with 0 as the parent and counts them, so prefer RowIds when the ids are needed
// too.
int TDocumentDraftContext::RowCount(const QString& ASourceTable)
{
    return static_cast<int>(FDrafts.DoRowIds(FInfo.Id, FDrafts.TableDef(ASourceTable), 0).size());
}
