/*
 * Keeps posting schemes with their positions, and the accounts assigned to category codes, in the
 * tables kr_schemat, kr_schemat_pozycja and kr_konto_kategorii, and creates and upgrades those
 * tables. All access runs over the connection, queries and transactions of the books repository,
 * so CreateSchema has to run before the first read or write on a new database. A save works on a
 * copy: it normalises, validates, compares with the stored row and its version, writes, and only
 * then hands the result to the caller. Public saves check the permission and pass on to an
 * unchecked variant, which the installers of standard content call directly after one check of
 * their own.
 */
#include "ledger/posting/uKrSchemeRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/rtl/Format.h"

namespace {

// Registration and MigrateModule must use the same name, because the migrator finds the steps by
// it.
const QString KrSchemeModule = QStringLiteral("VerbilSchematy");

// A NULL column reads as an empty text, so callers need not tell an optional column that was never
// filled from one that holds nothing.
QString SchText(const TDbQuery& AQuery, const QString& AFieldName)
{
    const TDbField& f = AQuery.FieldByName(AFieldName);
    return f.IsNull() ? QString() : f.AsString();
}

// The whole CREATE TABLE of kr_konto_kategorii with the given upper bound of its kind.
QString SchCategoryTable(const TDbConnection& C, int AMaxKind)
{
    // Both schema versions build the table from this one text and differ only in the bound: 4
    // gives "rodzaj BETWEEN 1 AND 4", 20 gives "BETWEEN 1 AND 20". A column added here would
    // change what both steps create, while a database already past them would keep its old table,
    // so a new column needs a step of its own.
    return DbCreateTable(
        C, QStringLiteral("kr_konto_kategorii"),
        DbColumn(QStringLiteral("id_firma"), DbIntegerType(C), true) + DbColumn(QStringLiteral("rodzaj"), DbSmallIntType(C), true)
            + DbColumn(QStringLiteral("kod"), DbVarCharType(C, 50), true)
            + DbColumn(QStringLiteral("numer_konta"), DbVarCharType(C, 50), true)
            + DbColumn(QStringLiteral("opis"), DbVarCharType(C, 200), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_konto_kategorii_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_kategorii_rodzaj CHECK (rodzaj BETWEEN 1 AND %1)").arg(AMaxKind),
         QStringLiteral("CONSTRAINT uq_kr_konto_kategorii_kod UNIQUE (id_firma, rodzaj, kod)")});
}

// The columns carried over when SQLite rebuilds the table. The list has to name id, the audit
// columns and wersja as well, although SchCategoryTable does not spell them out; a column left out
// would lose its content in the rebuild.
const QString SchCategoryColumns = QStringLiteral(
    "id, id_firma, rodzaj, kod, numer_konta, opis, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja");

// Shared by the check before the write and by the versioned UPDATE, so the user reads the same
// message whichever of the two notices the other writer.
QString SchSchemeConflict(const QString& AName)
{
    return Format(QStringLiteral("Schemat „%s” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."), AName);
}

QString SchCategoryConflict(const QString& ACode)
{
    return Format(QStringLiteral("Konto kategorii „%s” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."),
                  ACode);
}

} // namespace

// The order matters: kr_schemat has to exist before the positions, whose foreign key refers to it.
// That key has no cascade, so code that deletes a scheme must delete its positions first.
void CreateKrSchemeTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_schemat"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("zrodlo"), small, true)
            + DbColumn(QStringLiteral("nazwa"), text(100), true) + DbColumn(QStringLiteral("warunek"), text(500), false)
            + DbColumn(QStringLiteral("kod_dziennika"), text(10), false)
            + DbColumn(QStringLiteral("domyslny"), small, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("aktywny"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("kolejnosc"), integer, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("opis"), text(500), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_schemat_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT ck_kr_schemat_zrodlo CHECK (zrodlo BETWEEN 0 AND 99)"),
         QStringLiteral("CONSTRAINT ck_kr_schemat_domyslny CHECK (domyslny IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_schemat_aktywny CHECK (aktywny IN (0, 1))"),
         QStringLiteral("CONSTRAINT uq_kr_schemat_nazwa UNIQUE (id_firma, zrodlo, nazwa)")}));

    // Positions carry no audit columns and no version of their own. They are guarded by the
    // version of their scheme and are replaced together with it.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_schemat_pozycja"),
        DbColumn(QStringLiteral("id_kr_schemat"), integer, true) + DbColumn(QStringLiteral("kolejnosc"), integer, true)
            + DbColumn(QStringLiteral("strona"), small, true) + DbColumn(QStringLiteral("wzor_konta"), text(100), true)
            + DbColumn(QStringLiteral("wyrazenie_kwoty"), text(200), true) + DbColumn(QStringLiteral("opis"), text(200), false)
            + DbColumn(QStringLiteral("warunek"), text(200), false)
            + DbColumn(QStringLiteral("powtarzanie"), small, true, QStringLiteral("1")),
        false,
        {QStringLiteral("CONSTRAINT fk_kr_schemat_pozycja_schemat FOREIGN KEY (id_kr_schemat) REFERENCES kr_schemat (id)"),
         QStringLiteral("CONSTRAINT ck_kr_schemat_pozycja_strona CHECK (strona IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_schemat_pozycja_powtarzanie CHECK (powtarzanie BETWEEN 1 AND 4)")}));
    // Positions are read and deleted by id_kr_schemat, and a foreign key does not bring an index
    // of its own on every database.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_schemat_pozycja_schemat ON kr_schemat_pozycja (id_kr_schemat)"));

    // The bound stays at 4 because this is the state of version 1; the next step widens it to 20.
    C.ExecSQL(SchCategoryTable(C, 4));
}

// Raises the upper bound of rodzaj from 4 to 20 and leaves the rows as they are. SQLite gets a new
// table with the rows copied over, other databases get a new constraint.
void WidenKrCategoryKindV2(TDbConnection& C)
{
    if (IsSQLite(C)) {
        // SQLite cannot change a check constraint: the documented rebuild, never an edit of sqlite_master.
        const QString create = SchCategoryTable(C, 20);
        // The rebuild wants only what stands between the outer brackets. The prefix has 33
        // characters, so from a statement of 500 the call takes 466, from position 33 to 498, and
        // drops the closing bracket at 499. This holds only while DbCreateTable writes exactly
        // this beginning and ends with the bracket.
        const QString prefix = QStringLiteral("CREATE TABLE kr_konto_kategorii (");
        RebuildSQLiteTable(C, QStringLiteral("kr_konto_kategorii"), create.mid(prefix.size(), create.size() - prefix.size() - 1),
                           SchCategoryColumns);
        return;
    }
    // The old constraint goes first because the new one takes over its name. Stored rows have
    // kinds 1 to 4 and so meet the wider range already.
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_konto_kategorii DROP CONSTRAINT ck_kr_konto_kategorii_rodzaj"));
    C.ExecSQL(QStringLiteral("ALTER TABLE kr_konto_kategorii ADD CONSTRAINT ck_kr_konto_kategorii_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"));
}

// Registers the steps of this module after those of the books. It may be called repeatedly, and
// CreateSchema does so on each run.
bool RegisterKrSchemeMigrations()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Without this test a second call would register versions 1 and 2 again.
    if (!m.HasModule(KrSchemeModule)) {
        m.AddProc(KrSchemeModule, 1,
                  QStringLiteral("Księgi rachunkowe: schematy księgowań, pozycje schematów, konta kategorii"), CreateKrSchemeTablesV1);
        // Registered as a rebuild step because its SQLite branch replaces the whole table instead
        // of altering it.
        m.AddRebuildProc(KrSchemeModule, 2,
                         QStringLiteral("Księgi rachunkowe: rodzaj konta kategorii „operacja bankowa” (zakres rodzajów 1..20)"),
                         WidenKrCategoryKindV2);
    }
    return true;
}

// ---- Repository ----

TKrSchemeRepository::TKrSchemeRepository(TKrRepository* ABooks) : FBooks(ABooks), FConnection(nullptr), FIsSqlServer(false)
{
    // The test comes before the first use of the pointer; the initialisers above have only stored
    // it. The books must outlive this object, since it keeps both their pointer and the address of
    // their connection.
    if (!ABooks)
        throw EArgumentNilException(QStringLiteral("Repozytorium schematów wymaga repozytorium ksiąg."));
    FConnection = &ABooks->Connection();
    // SQL Server Compact does not count as SQL Server here, whatever the books report for it.
    FIsSqlServer = ABooks->IsSqlServer() && !IsSqlServerCompact(*FConnection);
}

// Brings the books' schema up to date first, then this module. Registration has to precede
// MigrateModule, which reports a failure as a text; that text becomes the message of the
// exception.
void TKrSchemeRepository::CreateSchema()
{
    FBooks->CreateSchema();
    RegisterKrSchemeMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrSchemeModule, error))
        throw EKrError(error);
}

// Maps the header row only and leaves Lines empty for the caller to fill. The version read here
// must travel with the scheme unchanged, because a later save compares it with the stored one.
TKrScheme TKrSchemeRepository::ReadScheme(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrScheme s;
    s.Id = QRow.Int("id");
    s.CompanyId = QRow.Int("id_firma");
    s.Source = KrSourceKindFromDb(QRow.Int("zrodlo"));
    s.Name = SchText(Q, QStringLiteral("nazwa"));
    s.Condition = SchText(Q, QStringLiteral("warunek"));
    s.JournalCode = SchText(Q, QStringLiteral("kod_dziennika"));
    // Only 1 counts as set. The column is NOT NULL and its check constraint admits nothing but 0
    // and 1.
    s.IsDefault = QRow.Int("domyslny") == 1;
    s.Active = QRow.Int("aktywny") == 1;
    s.Order = QRow.Int("kolejnosc");
    s.Description = SchText(Q, QStringLiteral("opis"));
    s.Version = QRow.Int("wersja");
    return s;
}

// SchemeId is read along with the rest because GetSchemes uses it to hand each position to its
// scheme.
TKrSchemeLine TKrSchemeRepository::ReadLine(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrSchemeLine l;
    l.Id = QRow.Int("id");
    l.SchemeId = QRow.Int("id_kr_schemat");
    l.Order = QRow.Int("kolejnosc");
    l.Side = KrSideFromDb(QRow.Int("strona"));
    l.AccountPattern = SchText(Q, QStringLiteral("wzor_konta"));
    l.AmountExpression = SchText(Q, QStringLiteral("wyrazenie_kwoty"));
    l.Description = SchText(Q, QStringLiteral("opis"));
    l.Condition = SchText(Q, QStringLiteral("warunek"));
    l.RepeatMode = KrSchemeRepeatFromDb(QRow.Int("powtarzanie"));
    return l;
}

TKrCategoryAccount TKrSchemeRepository::ReadCategoryAccount(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrCategoryAccount a;
    a.Id = QRow.Int("id");
    a.CompanyId = QRow.Int("id_firma");
    a.Kind = KrCategoryKindFromDb(QRow.Int("rodzaj"));
    a.Code = SchText(Q, QStringLiteral("kod"));
    a.AccountNumber = SchText(Q, QStringLiteral("numer_konta"));
    a.Description = SchText(Q, QStringLiteral("opis"));
    a.Version = QRow.Int("wersja");
    return a;
}

// Reads all schemes of the company with two queries, one for the headers and one for the
// positions, instead of one more query per scheme. The inner block releases the first query before
// the second one opens.
TKrSchemes TKrSchemeRepository::GetSchemes(qint32 ACompanyId)
{
    TKrSchemes schemes;
    {
        auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_schemat WHERE id_firma = :id_firma ORDER BY zrodlo, kolejnosc, nazwa, id"));
        SetParamIntOrNull(*q, QStringLiteral("id_firma"), ACompanyId);
        for (q->Open(); !q->Eof(); q->Next())
            schemes.append(ReadScheme(*q));
    }
    if (schemes.isEmpty())
        return schemes;
    auto q = FBooks->NewQuery(QStringLiteral(
        "SELECT p.* FROM kr_schemat_pozycja p INNER JOIN kr_schemat s ON s.id = p.id_kr_schemat WHERE s.id_firma = :id_firma "
        "ORDER BY p.id_kr_schemat, p.kolejnosc, p.id"));
    SetParamIntOrNull(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        const TKrSchemeLine line = ReadLine(*q);
        // Positions arrive sorted by kolejnosc within their scheme, so appending keeps their
        // order. No match is possible when another user adds a scheme between the two queries; its
        // positions are then passed over.
        const int i = TKrSchemeArrayHelper::IndexOfId(schemes, line.SchemeId);
        if (i >= 0)
            schemes[i].Lines.append(line);
    }
    return schemes;
}

// The result is cleared first, so after False the caller holds an empty scheme and not the content
// of an earlier search.
bool TKrSchemeRepository::FindScheme(qint32 AId, TKrScheme& AScheme)
{
    AScheme = TKrScheme();
    {
        auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_schemat WHERE id = :id"));
        SetParamIntOrNull(*q, QStringLiteral("id"), AId);
        q->Open();
        if (q->Eof())
            return false;
        AScheme = ReadScheme(*q);
    }
    auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_schemat_pozycja WHERE id_kr_schemat = :id ORDER BY kolejnosc, id"));
    SetParamIntOrNull(*q, QStringLiteral("id"), AId);
    for (q->Open(); !q->Eof(); q->Next())
        AScheme.Lines.append(ReadLine(*q));
    return true;
}

void TKrSchemeRepository::SaveScheme(TKrScheme& AScheme, const QString& AUser)
{
    // Id 0 marks a scheme not stored yet, which needs the right to add; any other id needs the
    // right to edit.
    RequireKrPermission(KrFunctionAccounts, AScheme.Id == 0 ? upAdd : upEdit);
    SaveSchemeUnchecked(AScheme, AUser);
}

// Expects the permission to be checked by the caller. Everything up to the final reload works on
// the copy s, so an exception during validation or writing leaves AScheme as it was, with its Id
// still 0 for a new scheme.
void TKrSchemeRepository::SaveSchemeUnchecked(TKrScheme& AScheme, const QString& AUser)
{
    TKrScheme s = AScheme;
    // 1. Normalisation: positions without an order go last, in their given sequence.
    s.Name = s.Name.trimmed();
    s.Condition = s.Condition.trimmed();
    s.Description = s.Description.trimmed();
    s.JournalCode = KrUpperAscii(s.JournalCode.trimmed());
    for (int i = 0; i < s.Lines.size(); ++i) {
        TKrSchemeLine& l = s.Lines[i];
        // For example, orders 0, 20, 0 become 1000000, 20, 1000002; sorting puts the second
        // position first, then the first and the third. Renumber has to follow the sort, as it
        // replaces these temporary numbers.
        if (l.Order < 1)
            l.Order = 1000000 + i;
        l.AccountPattern = NormalizeAccountPattern(l.AccountPattern);
        l.AmountExpression = l.AmountExpression.trimmed();
        l.Description = l.Description.trimmed();
        l.Condition = l.Condition.trimmed();
    }
    TKrSchemeLineArrayHelper::SortByOrder(s.Lines);
    TKrSchemeLineArrayHelper::Renumber(s.Lines);

    // 2-3. Validation.
    if (s.CompanyId < 1)
        throw EKrError(QStringLiteral("Nie wskazano firmy schematu."));
    // Validation comes after trimming, so a name made only of spaces is judged as an empty one.
    const QString error = s.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    FBooks->RequireBooksCompany(s.CompanyId);

    // 4. The name within the company and source kind.
    {
        // The unique constraint would refuse a duplicate too, but this query gives a message that
        // names the scheme and its source.
        auto q = FBooks->NewQuery(QStringLiteral(
            "SELECT id FROM kr_schemat WHERE id_firma = :id_firma AND zrodlo = :zrodlo AND nazwa = :nazwa AND id <> :id"));
        SetParamIntOrNull(*q, QStringLiteral("id_firma"), s.CompanyId);
        SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(s.Source));
        SetParamText(*q, QStringLiteral("nazwa"), s.Name);
        // Leaving out its own id lets a scheme keep its name. For a new scheme the 0 must be bound
        // as a number: compared with NULL, the condition would hold for no row and a duplicate
        // would go unnoticed.
        SetParamInt(*q, QStringLiteral("id"), s.Id);
        q->Open();
        if (!q->Eof())
            throw EKrError(Format(QStringLiteral("Schemat „%s” dla źródła „%s” już jest."), s.Name, KrSourceKindCaption(s.Source)));
    }

    // 5. The stored scheme.
    TKrScheme stored;
    // The stored scheme is loaded to refuse a change of company and an outdated version before
    // anything is written. Its name also goes into the conflict message, because the new name may
    // be unknown to the other user.
    if (s.Id != 0) {
        if (!FindScheme(s.Id, stored))
            throw EKrError(Format(QStringLiteral("Nie znaleziono schematu (id %d)."), s.Id));
        if (stored.CompanyId != s.CompanyId)
            throw EKrError(QStringLiteral("Schemat należy do innej firmy."));
        if (stored.Version != s.Version)
            throw EKrConflictError(SchSchemeConflict(stored.Name));
    }

    // 6. The write.
    FBooks->InTransaction([&] {
        const TDateTime now = FBooks->CurrentTime();
        // Binds what UPDATE and INSERT have in common. The company is not among it: a stored
        // scheme keeps its company, so only the INSERT sets that.
        auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("zrodlo"), KrSourceKindToDb(s.Source));
            SetParamText(Q, QStringLiteral("nazwa"), s.Name);
            SetParamText(Q, QStringLiteral("warunek"), s.Condition);
            SetParamText(Q, QStringLiteral("kod_dziennika"), s.JournalCode);
            SetParamInt(Q, QStringLiteral("domyslny"), KrBoolToInt(s.IsDefault));
            SetParamInt(Q, QStringLiteral("aktywny"), KrBoolToInt(s.Active));
            SetParamInt(Q, QStringLiteral("kolejnosc"), s.Order);
            SetParamText(Q, QStringLiteral("opis"), s.Description);
        };
        if (s.Id != 0) {
            // The version goes into the UPDATE: a writer that came in after the check above changes no row.
            auto q = FBooks->NewQuery(QStringLiteral(
                "UPDATE kr_schemat SET zrodlo = :zrodlo, nazwa = :nazwa, warunek = :warunek, kod_dziennika = :kod_dziennika, "
                "domyslny = :domyslny, aktywny = :aktywny, kolejnosc = :kolejnosc, opis = :opis, zmienil = :zmienil, "
                "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
            bind(*q);
            BindDbAudit(*q, {AUser, now});
            // Two users load version 3 and the first one saves, which makes it 4. The UPDATE of
            // the second still asks for wersja = 3, finds no row and raises the conflict before
            // the positions are touched.
            DbExecVersionedUpdate(*q, QStringLiteral("kr_schemat"), s.Id, s.Version,
                                  [&](const QString&) { throw EKrConflictError(SchSchemeConflict(stored.Name)); });
            // Positions are not compared one by one: the old rows go and the whole list is
            // inserted below. Their ids therefore change with every save of an existing scheme and
            // must not be kept elsewhere.
            auto del = FBooks->NewQuery(QStringLiteral("DELETE FROM kr_schemat_pozycja WHERE id_kr_schemat = :id"));
            SetParamIntOrNull(*del, QStringLiteral("id"), s.Id);
            del->ExecSQL();
        } else {
            auto q = FBooks->NewQuery(FBooks->InsertStatement(
                QStringLiteral("kr_schemat"),
                QStringLiteral("id_firma, zrodlo, nazwa, warunek, kod_dziennika, domyslny, aktywny, kolejnosc, opis, utworzyl, "
                               "data_utworzenia, wersja"),
                QStringLiteral(":id_firma, :zrodlo, :nazwa, :warunek, :kod_dziennika, :domyslny, :aktywny, :kolejnosc, :opis, "
                               ":utworzyl, :data_utworzenia, 1")));
            bind(*q);
            SetParamIntOrNull(*q, QStringLiteral("id_firma"), s.CompanyId);
            SetParamText(*q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
            // The default flags and the positions below need the new id. It is set only in the
            // copy, so a failed transaction does not leave the caller with an id that was never
            // stored.
            s.Id = FBooks->ExecuteInsert(*q);
        }
        // Keeps at most one default scheme per company and source kind: saving a default one
        // clears the flag of the others. It shares the transaction with the write, so there is no
        // moment at which others see two defaults or none.
        if (s.IsDefault) {
            auto q = FBooks->NewQuery(QStringLiteral(
                "UPDATE kr_schemat SET domyslny = 0 WHERE id_firma = :id_firma AND zrodlo = :zrodlo AND id <> :id AND domyslny = 1"));
            SetParamIntOrNull(*q, QStringLiteral("id_firma"), s.CompanyId);
            SetParamInt(*q, QStringLiteral("zrodlo"), KrSourceKindToDb(s.Source));
            SetParamIntOrNull(*q, QStringLiteral("id"), s.Id);
            q->ExecSQL();
        }
        auto q = FBooks->NewQuery(QStringLiteral(
            "INSERT INTO kr_schemat_pozycja (id_kr_schemat, kolejnosc, strona, wzor_konta, wyrazenie_kwoty, opis, warunek, "
            "powtarzanie) VALUES (:id_kr_schemat, :kolejnosc, :strona, :wzor_konta, :wyrazenie_kwoty, :opis, :warunek, :powtarzanie)"));
        // One statement serves all positions, so every parameter has to be set in each round; one
        // left out would keep the value of the previous position.
        for (const TKrSchemeLine& l : s.Lines) {
            SetParamIntOrNull(*q, QStringLiteral("id_kr_schemat"), s.Id);
            SetParamInt(*q, QStringLiteral("kolejnosc"), l.Order);
            SetParamInt(*q, QStringLiteral("strona"), KrSideToDb(l.Side));
            SetParamText(*q, QStringLiteral("wzor_konta"), l.AccountPattern);
            SetParamText(*q, QStringLiteral("wyrazenie_kwoty"), l.AmountExpression);
            SetParamText(*q, QStringLiteral("opis"), l.Description);
            SetParamText(*q, QStringLiteral("warunek"), l.Condition);
            SetParamInt(*q, QStringLiteral("powtarzanie"), KrSchemeRepeatToDb(l.RepeatMode));
            q->ExecSQL();
        }
    });

    // 7. The caller gets the stored scheme.
    if (!FindScheme(s.Id, AScheme))
        throw EKrError(QStringLiteral("Nie znaleziono zapisanego schematu."));
}

// The scheme is loaded before deleting because only the stored row tells which company's books
// must be checked.
void TKrSchemeRepository::DeleteScheme(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    TKrScheme stored;
    if (!FindScheme(AId, stored))
        throw EKrError(Format(QStringLiteral("Nie znaleziono schematu (id %d)."), AId));
    FBooks->RequireBooksCompany(stored.CompanyId);
    FBooks->InTransaction([&] {
        // Positions first: the foreign key would refuse to delete a scheme that still has some.
        // The transaction keeps a failure from leaving a scheme without its positions.
        auto lines = FBooks->NewQuery(QStringLiteral("DELETE FROM kr_schemat_pozycja WHERE id_kr_schemat = :id"));
        SetParamIntOrNull(*lines, QStringLiteral("id"), AId);
        lines->ExecSQL();
        auto q = FBooks->NewQuery(QStringLiteral("DELETE FROM kr_schemat WHERE id = :id"));
        SetParamIntOrNull(*q, QStringLiteral("id"), AId);
        q->ExecSQL();
    });
}

// The unit type comes from the company's last year; a company without any year counts as kutSmall.
TKrUnitType TKrSchemeRepository::CompanyUnitType(qint32 ACompanyId)
{
    TKrYear year;
    return FBooks->LastYear(ACompanyId, year) ? year.UnitType : kutSmall;
}

int TKrSchemeRepository::InstallStandardSchemes(qint32 ACompanyId, const QString& AUser)
{
    return InstallStandardSchemes(ACompanyId, CompanyUnitType(ACompanyId), AUser);
}

// Copies standard schemes only for source kinds in which the company has none, so its own schemes
// are neither changed nor mixed with standard ones. Returns how many were added, 0 when every kind
// is already covered.
int TKrSchemeRepository::InstallStandardSchemes(qint32 ACompanyId, TKrUnitType AUnitType, const QString& AUser,
                                                const QStringList& AExcept)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    FBooks->RequireBooksCompany(ACompanyId);
    // Read once, before the loop, on purpose. If a kind has three standard schemes and the company
    // has none, all three are copied; a fresh read in each round would find the first copy and
    // skip the other two.
    const TKrSchemes own = GetSchemes(ACompanyId);
    int added = 0;
    FBooks->InTransaction([&] {
        for (const TKrScheme& standard : TKrStandardSchemes::Schemes(AUnitType, AExcept)) {
            if (!TKrSchemeArrayHelper::OfSource(own, standard.Source, false).isEmpty())
                continue;
            TKrScheme copy = standard;
            // Id 0 sends the save down its INSERT branch, where the copy gets its own id and
            // version 1.
            copy.Id = 0;
            copy.CompanyId = ACompanyId;
            copy.Version = 0;
            for (TKrSchemeLine& l : copy.Lines) {
                l.Id = 0;
                l.SchemeId = 0;
            }
            // The right to add was checked above, so the unchecked save is enough. It opens a
            // transaction within the one already running, so InTransaction has to allow nesting.
            SaveSchemeUnchecked(copy, AUser);
            ++added;
        }
    });
    return added;
}

TKrCategoryAccounts TKrSchemeRepository::GetCategoryAccounts(qint32 ACompanyId)
{
    TKrCategoryAccounts r;
    auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_konto_kategorii WHERE id_firma = :id_firma ORDER BY rodzaj, kod"));
    SetParamIntOrNull(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next())
        r.append(ReadCategoryAccount(*q));
    return r;
}

bool TKrSchemeRepository::FindCategoryAccount(qint32 ACompanyId, TKrCategoryKind AKind, const QString& ACode, TKrCategoryAccount& AItem)
{
    AItem = TKrCategoryAccount();
    auto q = FBooks->NewQuery(
        QStringLiteral("SELECT * FROM kr_konto_kategorii WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND kod = :kod"));
    SetParamIntOrNull(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(*q, QStringLiteral("rodzaj"), KrCategoryKindToDb(AKind));
    // The code is searched in the form in which SaveCategoryAccountUnchecked stores it: " fuel "
    // finds the row "FUEL". The two normalisations have to stay the same, or stored codes would no
    // longer be found.
    SetParamText(*q, QStringLiteral("kod"), KrUpperAscii(ACode.trimmed()));
    q->Open();
    if (q->Eof())
        return false;
    AItem = ReadCategoryAccount(*q);
    return true;
}

bool TKrSchemeRepository::FindCategoryAccountById(qint32 AId, TKrCategoryAccount& AItem)
{
    AItem = TKrCategoryAccount();
    auto q = FBooks->NewQuery(QStringLiteral("SELECT * FROM kr_konto_kategorii WHERE id = :id"));
    SetParamIntOrNull(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AItem = ReadCategoryAccount(*q);
    return true;
}

void TKrSchemeRepository::SaveCategoryAccount(TKrCategoryAccount& AItem, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, AItem.Id == 0 ? upAdd : upEdit);
    SaveCategoryAccountUnchecked(AItem, AUser);
}

// Like the save of a scheme, it expects a checked permission and changes AItem only at the end,
// but it builds the result from the copy instead of reading the row again.
void TKrSchemeRepository::SaveCategoryAccountUnchecked(TKrCategoryAccount& AItem, const QString& AUser)
{
    TKrCategoryAccount a = AItem;
    a.Code = KrUpperAscii(a.Code.trimmed());
    a.AccountNumber = NormalizeAccountPattern(a.AccountNumber);
    a.Description = a.Description.trimmed();
    const QString error = a.Validate();
    if (!error.isEmpty())
        throw EKrError(error);
    FBooks->RequireBooksCompany(a.CompanyId);

    TKrCategoryAccount other;
    // An entry that finds itself is no duplicate, which allows changing only its account or
    // description. A new one has Id 0, so any row found belongs to another entry.
    if (FindCategoryAccount(a.CompanyId, a.Kind, a.Code, other) && other.Id != a.Id)
        throw EKrError(Format(QStringLiteral("Kategoria „%s” (%s) ma już konto %s."), a.Code, KrCategoryKindCaption(a.Kind),
                              other.AccountNumber));

    const TDateTime now = FBooks->CurrentTime();
    // A single statement does the write, so no transaction is opened. The version in the WHERE
    // clause still catches a writer that comes in after the checks.
    if (a.Id != 0) {
        TKrCategoryAccount stored;
        if (!FindCategoryAccountById(a.Id, stored))
            throw EKrError(Format(QStringLiteral("Nie znaleziono konta kategorii (id %d)."), a.Id));
        if (stored.CompanyId != a.CompanyId)
            throw EKrError(QStringLiteral("Konto kategorii należy do innej firmy."));
        if (stored.Version != a.Version)
            throw EKrConflictError(SchCategoryConflict(stored.Code));
        auto q = FBooks->NewQuery(QStringLiteral(
            "UPDATE kr_konto_kategorii SET rodzaj = :rodzaj, kod = :kod, numer_konta = :numer_konta, opis = :opis, "
            "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
        SetParamInt(*q, QStringLiteral("rodzaj"), KrCategoryKindToDb(a.Kind));
        SetParamText(*q, QStringLiteral("kod"), a.Code);
        SetParamText(*q, QStringLiteral("numer_konta"), a.AccountNumber);
        SetParamText(*q, QStringLiteral("opis"), a.Description);
        BindDbAudit(*q, {AUser, now});
        DbExecVersionedUpdate(*q, QStringLiteral("kr_konto_kategorii"), a.Id, a.Version,
                              [&](const QString&) { throw EKrConflictError(SchCategoryConflict(stored.Code)); });
        // Repeats in memory the wersja + 1 of the UPDATE, so the caller can save the same object
        // again without a false conflict.
        a.Version += 1;
    } else {
        auto q = FBooks->NewQuery(FBooks->InsertStatement(
            QStringLiteral("kr_konto_kategorii"),
            QStringLiteral("id_firma, rodzaj, kod, numer_konta, opis, utworzyl, data_utworzenia, wersja"),
            QStringLiteral(":id_firma, :rodzaj, :kod, :numer_konta, :opis, :utworzyl, :data_utworzenia, 1")));
        SetParamIntOrNull(*q, QStringLiteral("id_firma"), a.CompanyId);
        SetParamInt(*q, QStringLiteral("rodzaj"), KrCategoryKindToDb(a.Kind));
        SetParamText(*q, QStringLiteral("kod"), a.Code);
        SetParamText(*q, QStringLiteral("numer_konta"), a.AccountNumber);
        SetParamText(*q, QStringLiteral("opis"), a.Description);
        SetParamText(*q, QStringLiteral("utworzyl"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
        a.Id = FBooks->ExecuteInsert(*q);
        a.Version = 1;
    }
    AItem = a;
}

// No other table here refers to a category account, so one DELETE is enough. The row is read first
// to learn its company.
void TKrSchemeRepository::DeleteCategoryAccount(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    TKrCategoryAccount stored;
    if (!FindCategoryAccountById(AId, stored))
        throw EKrError(Format(QStringLiteral("Nie znaleziono konta kategorii (id %d)."), AId));
    FBooks->RequireBooksCompany(stored.CompanyId);
    auto q = FBooks->NewQuery(QStringLiteral("DELETE FROM kr_konto_kategorii WHERE id = :id"));
    SetParamIntOrNull(*q, QStringLiteral("id"), AId);
    q->ExecSQL();
}

int TKrSchemeRepository::InstallStandardCategoryAccounts(qint32 ACompanyId, const QString& AUser)
{
    return InstallStandardCategoryAccounts(ACompanyId, CompanyUnitType(ACompanyId), AUser);
}

// Fills the gaps by kind and code, not by kind as a whole as the schemes do.
int TKrSchemeRepository::InstallStandardCategoryAccounts(qint32 ACompanyId, TKrUnitType AUnitType, const QString& AUser,
                                                         const QStringList& AExcept)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    FBooks->RequireBooksCompany(ACompanyId);
    const TKrCategoryAccounts own = GetCategoryAccounts(ACompanyId);
    int added = 0;
    FBooks->InTransaction([&] {
        for (const TKrCategoryAccount& standard : TKrStandardSchemes::CategoryAccounts(AUnitType, AExcept)) {
            // If the company has its own account for one code of a kind, that one stays and the
            // other standard codes of the same kind are still added.
            if (TKrCategoryAccountArrayHelper::Find(own, standard.Kind, standard.Code) >= 0)
                continue;
            TKrCategoryAccount copy = standard;
            copy.Id = 0;
            copy.CompanyId = ACompanyId;
            copy.Version = 0;
            // A failure of one entry ends the loop with its exception, and the count is not
            // returned.
            SaveCategoryAccountUnchecked(copy, AUser);
            ++added;
        }
    });
    return added;
}
