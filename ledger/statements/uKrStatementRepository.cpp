/*
 * Stores financial statements with their corrections, texts and notes, and registers the
 * migrations that create the tables. The methods that change amounts, texts or notes check the
 * permission first, then use LoadForChange to require a draft, and write inside a transaction of
 * the ledger repository; the saving ones end with Touch, which raises the statement's version.
 * Reading methods turn rows into plain structures without a permission check. The connection, the
 * queries and the clock all come from the ledger repository, so a statement is saved in the same
 * database and transactions as the books.
 */
#include "ledger/statements/uKrStatementRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// The key shared by the migrations and the year usage check; registering, migrating and
// unregistering must all use the same text to find each other.
const QString KrStatementModule = QStringLiteral("VerbilSprawozdania");

// Both schema versions build the table from this one definition and differ only in AMaxPart, the
// upper end of the check on czesc. The unique constraint allows one row for a position in a part
// of a statement, which is why saving deletes the old row before it inserts. The flag ma_poprzedni
// tells a previous amount entered as 0 from one not entered.
QString KrStmKwotaTable(TDbConnection& C, int AMaxPart)
{
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    return DbCreateTable(
        C, QStringLiteral("kr_sprawozdanie_kwota"),
        DbColumn(QStringLiteral("id_kr_sprawozdanie"), DbIntegerType(C), true) + DbColumn(QStringLiteral("czesc"), DbSmallIntType(C), true)
            + DbColumn(QStringLiteral("pozycja"), DbVarCharType(C, 60), true) + DbColumn(QStringLiteral("korekta"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("opis_korekty"), DbVarCharType(C, 500), false)
            + DbColumn(QStringLiteral("poprzedni"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("ma_poprzedni"), DbSmallIntType(C), true, QStringLiteral("0")),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_sprawozdanie_kwota_spr FOREIGN KEY (id_kr_sprawozdanie) REFERENCES kr_sprawozdanie (id)"),
         QStringLiteral("CONSTRAINT ck_kr_sprawozdanie_kwota_czesc CHECK (czesc BETWEEN 1 AND %1)").arg(AMaxPart),
         QStringLiteral("CONSTRAINT ck_kr_sprawozdanie_kwota_ma CHECK (ma_poprzedni IN (0, 1))"),
         QStringLiteral("CONSTRAINT uq_kr_sprawozdanie_kwota_poz UNIQUE (id_kr_sprawozdanie, czesc, pozycja)")});
}

// The columns handed to the SQLite rebuild. The list has to agree with the columns of
// KrStmKwotaTable, plus id, which lets rows keep their keys.
const QString KrStmKwotaColumns = QStringLiteral("id, id_kr_sprawozdanie, czesc, pozycja, korekta, opis_korekty, poprzedni, ma_poprzedni");

// May be called many times: the HasModule test keeps the two steps from being added again. Both
// RegisterKrStatementModule and CreateSchema rely on that.
bool RegisterKrStatementMigrations()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrStatementModule)) {
        m.AddProc(KrStatementModule, 1, QStringLiteral("Księgi rachunkowe: sprawozdania finansowe (kwoty, teksty, informacja dodatkowa)"),
                  CreateKrStatementTablesV1);
        m.AddRebuildProc(KrStatementModule, 2,
                         QStringLiteral("Księgi rachunkowe: sprawozdania finansowe - rachunek przepływów, zmiany w kapitale, rozliczenie "
                                        "podatku (zakres części 1..20)"),
                         WidenKrStatementPartsV2);
    }
    return true;
}

} // namespace

// Both cash flow methods share the one CashFlow list, so the method that the options do not
// include gets an empty list instead of the other method's lines. A part without its own case
// returns Income.
TKrStatementLines TKrStatementResult::Lines(TKrStatementPart APart) const
{
    switch (APart) {
    case kspBalance: return Balance;
    case kspCashFlowIndirect:
    case kspCashFlowDirect: return Options.Includes(APart) ? CashFlow : TKrStatementLines();
    case kspEquity: return Equity;
    case kspIncomeTax: return Tax;
    default: return Income;
    }
}

// Puts the stored manual amounts on calculated lines, matched by part and element. Values are
// assigned, not added, so applying the same amounts twice changes nothing more. A row without
// HasPrevious leaves the line's Previous as it was: a stored correction of 100 alone sets
// Correction to 100 and does not mark the previous year as manual.
void TKrStatementRepository::ApplyAmounts(TKrStatementLines& ALines, TKrStatementPart APart, const TKrStatementAmounts& AAmounts)
{
    for (TKrStatementLine& l : ALines) {
        const int i = TKrStatementAmountArrayHelper::IndexOf(AAmounts, APart, l.Position.Element);
        if (i < 0)
            continue;
        const TKrStatementAmount& a = AAmounts.at(i);
        l.Correction = a.Correction;
        l.CorrectionNote = a.CorrectionNote;
        if (a.HasPrevious) {
            l.Previous = a.Previous;
            l.PreviousManual = true;
        }
    }
}

// ---- Schema and registration ----

void CreateKrStatementTablesV1(TDbConnection& C)
{
    // The statement table comes first because the other three refer to it by foreign keys. It
    // refers itself to firma and kr_rok, so these must exist before this step runs.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString memo = DbTextType(C);
    // The unique constraint on id_kr_rok allows one statement for a ledger year; FindForYear
    // depends on it when it reads just the first row.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_sprawozdanie"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("struktura"), small, true) + DbColumn(QStringLiteral("wariant_rzis"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("w_tysiacach"), small, true, QStringLiteral("0")) + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("data_sporzadzenia"), date, false) + DbColumn(QStringLiteral("data_zatwierdzenia"), date, false)
            + DbColumn(QStringLiteral("data_zlozenia"), date, false) + DbColumn(QStringLiteral("plik_xml"), memo, false)
            + DbColumn(QStringLiteral("skrot"), DbVarCharType(C, 64), false) + DbColumn(QStringLiteral("uwagi"), DbVarCharType(C, 500), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_sprawozdanie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_sprawozdanie_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_sprawozdanie_rok UNIQUE (id_kr_rok)"),
         QStringLiteral("CONSTRAINT ck_kr_sprawozdanie_struktura CHECK (struktura BETWEEN 1 AND 4)"),
         QStringLiteral("CONSTRAINT ck_kr_sprawozdanie_w_tysiacach CHECK (w_tysiacach IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_sprawozdanie_stan CHECK (stan BETWEEN 1 AND 4)")}));
    // Version 1 accepts parts 1..4; the wider range comes with step 2, WidenKrStatementPartsV2.
    C.ExecSQL(KrStmKwotaTable(C, 4));
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_sprawozdanie_tekst"),
        DbColumn(QStringLiteral("id_kr_sprawozdanie"), integer, true) + DbColumn(QStringLiteral("klucz"), DbVarCharType(C, 40), true)
            + DbColumn(QStringLiteral("tresc"), memo, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_sprawozdanie_tekst_spr FOREIGN KEY (id_kr_sprawozdanie) REFERENCES kr_sprawozdanie (id)"),
         QStringLiteral("CONSTRAINT uq_kr_sprawozdanie_tekst_klucz UNIQUE (id_kr_sprawozdanie, klucz)")}));
    // A note has its own audit columns but no version column; SaveNote raises the version of the
    // statement instead.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_sprawozdanie_informacja"),
        DbColumn(QStringLiteral("id_kr_sprawozdanie"), integer, true) + DbColumn(QStringLiteral("lp"), integer, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("opis"), memo, true) + DbColumn(QStringLiteral("nazwa_pliku"), DbVarCharType(C, 55), false)
            + DbColumn(QStringLiteral("zawartosc"), memo, false) + DbColumn(QStringLiteral("utworzyl"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("data_utworzenia"), date, false) + DbColumn(QStringLiteral("zmienil"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("data_modyfikacji"), date, false),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_sprawozdanie_inf_spr FOREIGN KEY (id_kr_sprawozdanie) REFERENCES kr_sprawozdanie (id)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_sprawozdanie_inf_spr ON kr_sprawozdanie_informacja (id_kr_sprawozdanie)"));
}

// Widens the check on the part number from 1..4 to 1..20, by a table rebuild on SQLite and by
// replacing the constraint elsewhere.
void WidenKrStatementPartsV2(TDbConnection& C)
{
    if (IsSQLite(C)) {
        // SQLite cannot change a check constraint: the documented rebuild keeps the rows and the key.
        const QString create = KrStmKwotaTable(C, 20);
        // The rebuild takes only the text between the outer brackets, so the opening words and the
        // final bracket are cut off: "CREATE TABLE kr_sprawozdanie_kwota (x)" becomes "x". This
        // holds only while DbCreateTable starts with exactly this prefix and ends with the closing
        // bracket.
        const QString prefix = QStringLiteral("CREATE TABLE kr_sprawozdanie_kwota (");
        RebuildSQLiteTable(C, QStringLiteral("kr_sprawozdanie_kwota"), create.mid(prefix.size(), create.size() - prefix.size() - 1),
                           KrStmKwotaColumns);
        return;
    }
    // The old constraint has to go first, as the new one takes over its name.
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_sprawozdanie_kwota DROP CONSTRAINT ck_kr_sprawozdanie_kwota_czesc"));
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_sprawozdanie_kwota ADD CONSTRAINT ck_kr_sprawozdanie_kwota_czesc CHECK (czesc BETWEEN 1 AND 20)"));
}

// Answers the ledger's question whether a year is in use: a text with the reason, or an empty
// string when no statement belongs to the year. The table test comes first because the check can
// be registered before the table has been created, and the query would then fail.
QString KrStatementYearUsage(TDbConnection& AConnection, qint32 AYearId)
{
    if (!TableExists(AConnection, QStringLiteral("kr_sprawozdanie")))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM kr_sprawozdanie WHERE id_kr_rok = :id"));
    SetParamInt(q, QStringLiteral("id"), AYearId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("ma sprawozdanie finansowe") : QString();
}

// Adds the migrations and the year usage check. UnregisterKrStatementModule takes back only the
// check; the migrations stay in the global migrator.
bool RegisterKrStatementModule()
{
    RegisterKrStatementMigrations();
    TKrRepository::RegisterYearUsageCheck(KrStatementModule, KrStatementYearUsage);
    return true;
}

void UnregisterKrStatementModule() { TKrRepository::UnregisterYearUsageCheck(KrStatementModule); }

// ---- The store ----

TKrStatementRepository::TKrStatementRepository(TKrRepository* ACore, std::shared_ptr<IKrTurnoverSource> ATurnovers)
    : FCore(ACore), FConnection(nullptr), FIsSqlServer(false), FTurnovers(std::move(ATurnovers))
{
    // The null test must precede the first use of ACore, so FConnection is filled in the body and
    // not in the initialiser list. It is kept as a pointer, so the connection must outlive this
    // object.
    if (!ACore)
        throw EArgumentNilException(QStringLiteral("Repozytorium sprawozdań wymaga repozytorium ksiąg."));
    FConnection = &ACore->Connection();
    FIsSqlServer = IsSqlServer(*FConnection);
}

bool TKrStatementRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_sprawozdanie")); }

// The ledger schema goes first because the statement tables have foreign keys to kr_rok and firma.
// MigrateModule reports failure by its result and a message, which is turned into an exception
// here.
void TKrStatementRepository::CreateSchema()
{
    FCore->CreateSchema();
    RegisterKrStatementMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrStatementModule, error))
        throw EKrError(error);
}

std::unique_ptr<TDbQuery> TKrStatementRepository::NewQuery(const QString& ASql) const { return FCore->NewQuery(ASql); }

TDateTime TKrStatementRepository::Now() const { return FCore->CurrentTime(); }

// Expects the query to stand on a row with all columns of kr_sprawozdanie, as SELECT * gives. A
// date that is NULL in the database becomes 0, which stands for a step not yet dated.
TKrStatement TKrStatementRepository::ReadStatement(const TDbQuery& AQuery) const
{
    const TDbRow row(AQuery);
    TKrStatement s;
    s.Id = row.Int("id");
    s.CompanyId = row.Int("id_firma");
    s.YearId = row.Int("id_kr_rok");
    s.Structure = KrStatementStructureFromCode(row.Int("struktura"));
    s.IncomeVariant = KrIncomeVariantFromDb(row.Int("wariant_rzis"));
    s.InThousands = row.Int("w_tysiacach") == 1;
    s.State = KrStatementStateFromCode(row.Int("stan"));
    s.PreparedAt = row.IsNull("data_sporzadzenia") ? 0 : row.DateTime("data_sporzadzenia");
    s.ApprovedAt = row.IsNull("data_zatwierdzenia") ? 0 : row.DateTime("data_zatwierdzenia");
    s.FiledAt = row.IsNull("data_zlozenia") ? 0 : row.DateTime("data_zlozenia");
    s.Xml = row.Text("plik_xml");
    s.XmlHash = row.Text("skrot");
    s.Notes = row.Text("uwagi");
    s.Version = row.Int("wersja");
    return s;
}

// Records who changed the statement and when, and raises wersja in the UPDATE itself, so no
// earlier read of the number is needed. The saving methods call it inside their transaction, so
// the new version and the changed rows are committed together.
void TKrStatementRepository::Touch(qint32 AStatementId, const QString& AUser)
{
    auto q = NewQuery(QStringLiteral("UPDATE kr_sprawozdanie SET zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 "
                                     "WHERE id = :id"));
    BindDbAudit(*q, TDbAudit{AUser, Now()});
    SetParamInt(*q, QStringLiteral("id"), AStatementId);
    q->ExecSQL();
}

// The common gate before a change: an unknown id throws in GetStatement, and with ARequireDraft a
// statement in any state other than draft throws with the name of that state. The result also
// gives callers the structure for checking positions.
TKrStatement TKrStatementRepository::LoadForChange(qint32 AStatementId, bool ARequireDraft)
{
    const TKrStatement s = GetStatement(AStatementId);
    if (ARequireDraft && !s.IsDraft())
        throw EKrStatementError(Format(QStringLiteral("Sprawozdanie jest w stanie „%s” - zmiany tylko w sprawozdaniu roboczym (przywróć stan "
                                                      "roboczy)."),
                                       KrStatementStateCaption(s.State)));
    return s;
}

// Compares the version the caller loaded with the one in the database. If the caller holds 7 and
// somebody's save has raised the row to 8, it throws a conflict and the caller must reload.
void TKrStatementRepository::CheckVersion(const TKrStatement& AStatement)
{
    if (GetStatement(AStatement.Id).Version != AStatement.Version)
        throw EKrConflictError(
            QStringLiteral("Sprawozdanie zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
}

// The output is reset before the query, so a false result leaves a default statement and not data
// from an earlier call. FindForYear works the same way, and GetStatement turns the false into an
// exception.
bool TKrStatementRepository::Find(qint32 AId, TKrStatement& AStatement)
{
    AStatement = TKrStatement();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_sprawozdanie WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AStatement = ReadStatement(*q);
    return true;
}

bool TKrStatementRepository::FindForYear(qint32 AYearId, TKrStatement& AStatement)
{
    AStatement = TKrStatement();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_sprawozdanie WHERE id_kr_rok = :id_kr_rok"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    q->Open();
    if (q->Eof())
        return false;
    AStatement = ReadStatement(*q);
    return true;
}

TKrStatement TKrStatementRepository::GetStatement(qint32 AId)
{
    TKrStatement s;
    if (!Find(AId, s))
        throw EKrStatementError(Format(QStringLiteral("Nie znaleziono sprawozdania finansowego (id %d)."), AId));
    return s;
}

TKrStatementAmounts TKrStatementRepository::GetAmounts(qint32 AStatementId)
{
    TKrStatementAmounts result;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_sprawozdanie_kwota WHERE id_kr_sprawozdanie = :id ORDER BY czesc, id"));
    SetParamInt(*q, QStringLiteral("id"), AStatementId);
    // The row reader is bound to the query once, before it opens, and then reads whichever row the
    // loop stands on.
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrStatementAmount a;
        a.Id = row.Int("id");
        a.StatementId = AStatementId;
        a.Part = KrStatementPartFromCode(row.Int("czesc"));
        a.Element = row.Text("pozycja");
        a.Correction = KrFieldAsCurrency(row.Field("korekta"));
        a.CorrectionNote = row.Text("opis_korekty");
        a.Previous = KrFieldAsCurrency(row.Field("poprzedni"));
        a.HasPrevious = row.Int("ma_poprzedni") == 1;
        result.append(a);
    }
    return result;
}

// Expects a query made from KrStmInsertAmountSql and sets each of its parameters, so one query can
// serve a whole loop. The note is passed separately because SaveAmount stores a trimmed one.
// Without HasPrevious the previous amount is written as zero, whatever the structure holds.
void TKrStatementRepository::InsertAmount(TDbQuery& Q, qint32 AStatementId, const TKrStatementAmount& A, const QString& ANote)
{
    SetParamInt(Q, QStringLiteral("id"), AStatementId);
    SetParamInt(Q, QStringLiteral("czesc"), KrStatementPartCode(A.Part));
    SetParamText(Q, QStringLiteral("pozycja"), A.Element);
    SetParamCurrency(Q, QStringLiteral("korekta"), RoundAmount(A.Correction));
    SetParamText(Q, QStringLiteral("opis_korekty"), ANote);
    SetParamCurrency(Q, QStringLiteral("poprzedni"), A.HasPrevious ? RoundAmount(A.Previous) : Currency());
    SetParamInt(Q, QStringLiteral("ma_poprzedni"), A.HasPrevious ? 1 : 0);
    Q.ExecSQL();
}

namespace {
const QString KrStmInsertAmountSql = QStringLiteral(
    "INSERT INTO kr_sprawozdanie_kwota (id_kr_sprawozdanie, czesc, pozycja, korekta, opis_korekty, poprzedni, ma_poprzedni) "
    "VALUES (:id, :czesc, :pozycja, :korekta, :opis_korekty, :poprzedni, :ma_poprzedni)");
}

// Replaces the stored amount of one position. The checks run before the transaction starts, so a
// refused amount leaves the old row alone. An amount that IsEmpty is a request to clear: the old
// row is deleted and none is inserted.
void TKrStatementRepository::SaveAmount(qint32 AStatementId, const TKrStatementAmount& AAmount, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    const TKrStatement s = LoadForChange(AStatementId, true);
    TKrStatementPosition position;
    if (!FindStatementPosition(s.Structure, AAmount.Part, AAmount.Element, position))
        throw EKrStatementError(Format(QStringLiteral("Pozycji %s nie ma w części „%s” sprawozdania (%s)."), AAmount.Element,
                                       KrStatementPartCaption(AAmount.Part), KrStatementStructureCaption(s.Structure)));
    // A container may only be cleared; the temporary line exists just to get the position's
    // display name for the message.
    if (position.Container && !AAmount.IsEmpty()) {
        TKrStatementLine line;
        line.Position = position;
        throw EKrStatementError(
            Format(QStringLiteral("Pozycja %s grupuje pozycje bez własnej kwoty - wpisz korektę pozycji podrzędnej."), line.DisplayName()));
    }
    const QString note = AAmount.CorrectionNote.trimmed();
    // The correction is tested as it will be stored, after rounding, so one that rounds to zero
    // needs no description.
    if (!RoundAmount(AAmount.Correction).IsZero() && note.isEmpty())
        throw EKrStatementError(QStringLiteral("Podaj opis korekty pozycji sprawozdania."));
    // The length is measured before trimming, so outer blanks count: 499 characters and two spaces
    // are refused.
    if (AAmount.CorrectionNote.size() > 500)
        throw EKrStatementError(QStringLiteral("Opis korekty może mieć najwyżej 500 znaków."));
    FCore->InTransaction([&] {
        auto d = NewQuery(
            QStringLiteral("DELETE FROM kr_sprawozdanie_kwota WHERE id_kr_sprawozdanie = :id AND czesc = :czesc AND pozycja = :pozycja"));
        SetParamInt(*d, QStringLiteral("id"), AStatementId);
        SetParamInt(*d, QStringLiteral("czesc"), KrStatementPartCode(AAmount.Part));
        SetParamText(*d, QStringLiteral("pozycja"), AAmount.Element);
        d->ExecSQL();
        if (!AAmount.IsEmpty()) {
            auto q = NewQuery(KrStmInsertAmountSql);
            InsertAmount(*q, AStatementId, AAmount, note);
        }
        Touch(AStatementId, AUser);
    });
}

// Replaces all previous year amounts of the statement but keeps the corrections. With A stored as
// correction 50 and previous 200, B as previous 300 only, and the input A = 210 and C = 70, the
// result is A with 50 and 210, C with 70, and no row for B.
void TKrStatementRepository::SetPreviousAmounts(qint32 AStatementId, const TKrStatementAmounts& AAmounts, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    const TKrStatement s = LoadForChange(AStatementId, true);
    TKrStatementAmounts kept;
    // A row without a correction held only a previous amount, so it is dropped; the others lose
    // their old previous amount and wait for a new one.
    for (TKrStatementAmount a : GetAmounts(AStatementId)) {
        if (a.Correction.IsZero())
            continue;
        a.Previous = Currency();
        a.HasPrevious = false;
        kept.append(a);
    }
    for (const TKrStatementAmount& given : AAmounts) {
        TKrStatementPosition position;
        // A position that this structure does not have is skipped silently, while SaveAmount
        // throws for it, so a list made for another structure can be passed in.
        if (!FindStatementPosition(s.Structure, given.Part, given.Element, position))
            continue;
        // Looking in the list being built also catches duplicates in the input: the later one
        // overwrites the earlier, and the unique constraint on the table is kept.
        int i = TKrStatementAmountArrayHelper::IndexOf(kept, given.Part, given.Element);
        if (i < 0) {
            TKrStatementAmount a;
            a.StatementId = AStatementId;
            a.Part = given.Part;
            a.Element = given.Element;
            kept.append(a);
            i = static_cast<int>(kept.size()) - 1;
        }
        kept[i].Previous = given.Previous;
        kept[i].HasPrevious = true;
    }
    // The rows are all deleted and inserted again, so their ids change even where the amounts do
    // not.
    FCore->InTransaction([&] {
        auto d = NewQuery(QStringLiteral("DELETE FROM kr_sprawozdanie_kwota WHERE id_kr_sprawozdanie = :id"));
        SetParamInt(*d, QStringLiteral("id"), AStatementId);
        d->ExecSQL();
        auto q = NewQuery(KrStmInsertAmountSql);
        for (const TKrStatementAmount& a : kept)
            InsertAmount(*q, AStatementId, a, a.CorrectionNote);
        Touch(AStatementId, AUser);
    });
}

// An empty list clears the previous amounts: rows with a correction survive, rows with only a
// previous amount are deleted.
void TKrStatementRepository::ClearPreviousAmounts(qint32 AStatementId, const QString& AUser)
{
    SetPreviousAmounts(AStatementId, {}, AUser);
}

TKrStatementTexts TKrStatementRepository::GetTexts(qint32 AStatementId)
{
    TKrStatementTexts result;
    auto q = NewQuery(QStringLiteral("SELECT klucz, tresc FROM kr_sprawozdanie_tekst WHERE id_kr_sprawozdanie = :id ORDER BY klucz"));
    SetParamInt(*q, QStringLiteral("id"), AStatementId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        result.append(TKrStatementText{row.Text("klucz"), row.Text("tresc")});
    return result;
}

// Saves only the keys given; texts under other keys stay as they are. The whole list is checked
// before the transaction, so one bad text stops the save before anything is written.
void TKrStatementRepository::SaveTexts(qint32 AStatementId, const TKrStatementTexts& ATexts, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    LoadForChange(AStatementId, true);
    for (const TKrStatementText& t : ATexts) {
        const QString key = t.Key.trimmed();
        // The limit of 40 matches the width of the klucz column.
        if (key.isEmpty() || key.size() > 40)
            throw EKrStatementError(QStringLiteral("Klucz tekstu sprawozdania ma 1-40 znaków."));
        if (t.Text.size() > 3500)
            throw EKrStatementError(
                Format(QStringLiteral("Tekst „%s” może mieć najwyżej 3500 znaków (struktura e-Sprawozdania)."), key.toUpper()));
    }
    FCore->InTransaction([&] {
        auto d = NewQuery(QStringLiteral("DELETE FROM kr_sprawozdanie_tekst WHERE id_kr_sprawozdanie = :id AND klucz = :klucz"));
        auto q = NewQuery(QStringLiteral("INSERT INTO kr_sprawozdanie_tekst (id_kr_sprawozdanie, klucz, tresc) VALUES (:id, :klucz, :tresc)"));
        for (const TKrStatementText& t : ATexts) {
            // Keys are stored trimmed and in upper case, so " pkd" and "PKD" mean the same row.
            // The delete before each insert makes the later of two equal keys win.
            const QString key = t.Key.trimmed().toUpper();
            SetParamInt(*d, QStringLiteral("id"), AStatementId);
            SetParamText(*d, QStringLiteral("klucz"), key);
            d->ExecSQL();
            const QString text = t.Text.trimmed();
            // A blank text is not stored: the delete above has already removed the old row, so
            // saving a blank clears the key.
            if (text.isEmpty())
                continue;
            SetParamInt(*q, QStringLiteral("id"), AStatementId);
            SetParamText(*q, QStringLiteral("klucz"), key);
            SetParamMemo(*q, QStringLiteral("tresc"), text);
            q->ExecSQL();
        }
        Touch(AStatementId, AUser);
    });
}

TKrStatementNotes TKrStatementRepository::GetNotes(qint32 AStatementId)
{
    TKrStatementNotes result;
    // Items with the same lp fall back to the order of their ids, which keeps the sequence stable.
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_sprawozdanie_informacja WHERE id_kr_sprawozdanie = :id ORDER BY lp, id"));
    SetParamInt(*q, QStringLiteral("id"), AStatementId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrStatementNote n;
        n.Id = row.Int("id");
        n.StatementId = AStatementId;
        n.Lp = row.Int("lp");
        n.Description = row.Text("opis");
        n.FileName = row.Text("nazwa_pliku");
        n.Content = row.Text("zawartosc");
        result.append(n);
    }
    return result;
}

// Adds a note when its Id is 0 and updates it otherwise. The work is done on a trimmed copy, and
// the caller's note gets its Id and Lp only after the transaction, so an exception leaves it
// unchanged.
void TKrStatementRepository::SaveNote(TKrStatementNote& ANote, const QString& AUser)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    TKrStatementNote n = ANote;
    n.Description = n.Description.trimmed();
    const QString error = n.Validate();
    if (!error.isEmpty())
        throw EKrStatementError(error);
    LoadForChange(n.StatementId, true);
    FCore->InTransaction([&] {
        const TDbAudit audit{AUser, Now()};
        if (n.Id != 0) {
            // The statement id in the condition keeps the update to a note of the statement whose
            // draft state was just checked. A note of another statement matches no row and ends in
            // the exception below, before Touch.
            auto q = NewQuery(QStringLiteral("UPDATE kr_sprawozdanie_informacja SET lp = :lp, opis = :opis, nazwa_pliku = :nazwa_pliku, "
                                             "zawartosc = :zawartosc, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji "
                                             "WHERE id = :id AND id_kr_sprawozdanie = :id_kr_sprawozdanie"));
            SetParamInt(*q, QStringLiteral("lp"), n.Lp);
            SetParamMemo(*q, QStringLiteral("opis"), n.Description);
            SetParamText(*q, QStringLiteral("nazwa_pliku"), n.FileName);
            // The Base64 text of the file as given, not trimmed.
            SetParamMemo(*q, QStringLiteral("zawartosc"), n.Content);
            BindDbAudit(*q, audit);
            SetParamInt(*q, QStringLiteral("id"), n.Id);
            SetParamInt(*q, QStringLiteral("id_kr_sprawozdanie"), n.StatementId);
            q->ExecSQL();
            if (q->RowsAffected() == 0)
                throw EKrStatementError(QStringLiteral("Nie znaleziono pozycji informacji dodatkowej w tym sprawozdaniu."));
        } else {
            // Zero asks for a place at the end: with 3 stored items the new one gets 4. A number
            // set by the caller is kept.
            if (n.Lp == 0) {
                auto c = NewQuery(QStringLiteral("SELECT COUNT(*) FROM kr_sprawozdanie_informacja WHERE id_kr_sprawozdanie = :id"));
                SetParamInt(*c, QStringLiteral("id"), n.StatementId);
                c->Open();
                n.Lp = c->Fields(0).AsInteger() + 1;
            }
            // Only this branch writes the creator and the creation time; the update above writes
            // the audit columns of a change and leaves these two as they were.
            n.Id = DbInsertReturningId(*FConnection, QStringLiteral("kr_sprawozdanie_informacja"),
                                       DbColumnList(QStringLiteral("id_kr_sprawozdanie, lp, opis, nazwa_pliku, zawartosc, utworzyl, data_utworzenia")),
                                       [&](TDbQuery& Q) {
                                           SetParamInt(Q, QStringLiteral("id_kr_sprawozdanie"), n.StatementId);
                                           SetParamInt(Q, QStringLiteral("lp"), n.Lp);
                                           SetParamMemo(Q, QStringLiteral("opis"), n.Description);
                                           SetParamText(Q, QStringLiteral("nazwa_pliku"), n.FileName);
                                           SetParamMemo(Q, QStringLiteral("zawartosc"), n.Content);
                                           SetParamText(Q, QStringLiteral("utworzyl"), audit.User);
                                           SetParamDateTime(Q, QStringLiteral("data_utworzenia"), audit.At);
                                       });
        }
        Touch(n.StatementId, AUser);
    });
    ANote.Id = n.Id;
    ANote.Lp = n.Lp;
}

// The caller gives only the note's id, so its statement is looked up first; LoadForChange needs it
// to refuse a deletion from a statement that is no longer a draft.
void TKrStatementRepository::DeleteNote(qint32 AId)
{
    RequireKrPermission(KrFunctionStatements, upEdit);
    auto q = NewQuery(QStringLiteral("SELECT id_kr_sprawozdanie FROM kr_sprawozdanie_informacja WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        throw EKrStatementError(Format(QStringLiteral("Nie znaleziono pozycji informacji dodatkowej (id %d)."), AId));
    const qint32 statementId = q->Fields(0).AsInteger();
    // The lookup is closed before further queries run on the same connection.
    q->Close();
    LoadForChange(statementId, true);
    auto d = NewQuery(QStringLiteral("DELETE FROM kr_sprawozdanie_informacja WHERE id = :id"));
    SetParamInt(*d, QStringLiteral("id"), AId);
    d->ExecSQL();
}

// A statement with Id 0 is not saved yet and has no stored texts, so the query is skipped and the
// options follow from an empty list, the structure and the company's legal form.
TKrStatementOptions TKrStatementRepository::GetOptions(const TKrStatement& AStatement)
{
    const TKrStatementTexts texts = AStatement.Id == 0 ? TKrStatementTexts() : GetTexts(AStatement.Id);
    const TKrCompanyData data = FCore->GetCompanyData(AStatement.CompanyId);
    return TKrStatementOptions::FromTexts(texts, AStatement.Structure, data.LegalForm);
}
