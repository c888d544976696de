/*
 * Stores company records in table firma and builds that table through numbered migration steps.
 * Save requires a signed-in user and runs SaveChecked in a transaction, which cleans and validates
 * the record, compares it with the stored companies, writes it and reads it back into the caller's
 * object. One column list feeds the SELECT, INSERT and UPDATE statements, while ReadCompany and
 * BindCompany map the same columns to fields. The checks in code give messages that name the
 * conflicting company, and the unique keys back them up in the database.
 */
#include "db/uCompanyRepository.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbErrors.h"
#include "platform/data/DbQuery.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>

namespace {

// The columns other than id, in one list for reading and writing. SaveChecked splits it at a comma
// followed by one space, so that separator must stay exact. A new column also needs a migration
// step and a line in both ReadCompany and BindCompany.
const QString kCompanyColumns = QStringLiteral(
    "rodzaj, nazwa_skrocona, nazwa, nip, email, imie, nazwisko, data_urodzenia, telefon, adres_linia1, adres_linia2, "
    "data_utworzenia, data_modyfikacji, regon, data_rozpoczecia, bdo, koresp_adres_linia1, koresp_adres_linia2, "
    "wojewodztwo, powiat, gmina, nazwa_skrocona_zus");

QString CompanySelect()
{
    return QStringLiteral("SELECT id, ") + kCompanyColumns + QStringLiteral(" FROM firma");
}

QString CompanyProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Firmy są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// SQL Server's ALTER TABLE takes ADD without the word COLUMN; the other engine gets it spelled
// out.
QString CompanyColumnWord(TDbConnection& AConnection)
{
    return IsSqlServer(AConnection) ? QString() : QStringLiteral("COLUMN ");
}

void AddCompanyColumn(TDbConnection& AConnection, const QString& AColumnAndType)
{
    AConnection.ExecSQL(QStringLiteral("ALTER TABLE firma ADD ") + CompanyColumnWord(AConnection) + AColumnAndType);
}

// Creates the table as step 1 of the module defines it. The columns of steps 2 to 7 must stay out
// of this statement, because those steps would then add them a second time.
void CreateCompanyTableV1(TDbConnection& AConnection)
{
    // SQL Server Compact is refused separately, on top of the provider name test, and the message
    // names the engine instead of the provider.
    if (!TCompanyRepository::IsSupportedProvider(AConnection.ProviderName()) || IsSqlServerCompact(AConnection))
        throw ECompanyError(CompanyProviderMessage(DbEngineName(AConnection)));
    const auto t = [&](int n) { return DbVarCharType(AConnection, n); };
    const QString dt = DbDateTimeType(AConnection);
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE firma (id ") + DbIdentityKeyType(AConnection, false) + QStringLiteral(", ")
                        + QStringLiteral("rodzaj SMALLINT DEFAULT 1 NOT NULL, ")
                        + QStringLiteral("nazwa_skrocona ") + t(100) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("nazwa ") + t(512) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("nip ") + t(10) + QStringLiteral(", ")
                        + QStringLiteral("email ") + t(255) + QStringLiteral(", ")
                        + QStringLiteral("imie ") + t(100) + QStringLiteral(", ")
                        + QStringLiteral("nazwisko ") + t(100) + QStringLiteral(", ")
                        + QStringLiteral("data_urodzenia ") + dt + QStringLiteral(", ")
                        + QStringLiteral("telefon ") + t(16) + QStringLiteral(", ")
                        + QStringLiteral("adres_linia1 ") + t(512) + QStringLiteral(", ")
                        + QStringLiteral("adres_linia2 ") + t(512) + QStringLiteral(", ")
                        + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
                        + QStringLiteral("data_modyfikacji ") + dt + QStringLiteral(", ")
                        + QStringLiteral("CONSTRAINT ck_firma_rodzaj CHECK (rodzaj BETWEEN 1 AND 2), ")
                        + QStringLiteral("CONSTRAINT ck_firma_identyfikator CHECK ((rodzaj = 1 AND nip IS NOT NULL) OR ")
                        + QStringLiteral("(rodzaj = 2 AND email IS NOT NULL)))"));
    // The condition leaves companies without a NIP out of the key; a plain unique index in SQL
    // Server would accept just one NULL.
    AConnection.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_firma_nip ON firma (nip) WHERE nip IS NOT NULL"));
    // The e-mail identifies revenue-records companies only, so several businesses may share an
    // address.
    AConnection.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_firma_email ON firma (email) WHERE rodzaj = 2"));
}

// Reads the current row by column name, so the order of the SELECT list does not matter but every
// name here must be in it. A kind code other than 1 or 2 raises EArgumentOutOfRange from
// CompanyKindFromCode.
TCompany ReadCompany(const TDbQuery& Q)
{
    TCompany c;
    c.Id = Q.FieldByName(QStringLiteral("id")).AsInteger();
    c.Kind = CompanyKindFromCode(Q.FieldByName(QStringLiteral("rodzaj")).AsInteger());
    const auto s = [&](const char* AName) { return Q.FieldByName(QLatin1String(AName)).AsString(); };
    const auto d = [&](const char* AName) { return Q.FieldByName(QLatin1String(AName)).AsDateTime(); };
    c.ShortName = s("nazwa_skrocona");
    c.Name = s("nazwa");
    c.Nip = s("nip");
    c.Email = s("email");
    c.FirstName = s("imie");
    c.LastName = s("nazwisko");
    c.BirthDate = d("data_urodzenia");
    c.Phone = s("telefon");
    c.AddressLine1 = s("adres_linia1");
    c.AddressLine2 = s("adres_linia2");
    c.CreatedAt = d("data_utworzenia");
    c.ModifiedAt = d("data_modyfikacji");
    c.Regon = s("regon");
    c.StartDate = std::trunc(d("data_rozpoczecia"));
    c.Bdo = s("bdo");
    c.CorrAddressLine1 = s("koresp_adres_linia1");
    c.CorrAddressLine2 = s("koresp_adres_linia2");
    c.Voivodeship = s("wojewodztwo");
    c.County = s("powiat");
    c.Commune = s("gmina");
    c.ZusShortName = s("nazwa_skrocona_zus");
    return c;
}

// Parameters bear the names of their columns, because the UPDATE is built as "nip = :nip" from the
// column list. A column added to the list but not bound here would be written without its value.
void BindCompany(TDbQuery& Q, const TCompany& C)
{
    SetParamInt(Q, QStringLiteral("rodzaj"), CompanyKindCode(C.Kind));
    SetParamText(Q, QStringLiteral("nazwa_skrocona"), C.ShortName);
    SetParamText(Q, QStringLiteral("nazwa"), C.Name);
    SetParamText(Q, QStringLiteral("nip"), C.Nip);
    SetParamText(Q, QStringLiteral("email"), C.Email);
    SetParamText(Q, QStringLiteral("imie"), C.FirstName);
    SetParamText(Q, QStringLiteral("nazwisko"), C.LastName);
    SetParamDate(Q, QStringLiteral("data_urodzenia"), C.BirthDate);
    SetParamText(Q, QStringLiteral("telefon"), C.Phone);
    SetParamText(Q, QStringLiteral("adres_linia1"), C.AddressLine1);
    SetParamText(Q, QStringLiteral("adres_linia2"), C.AddressLine2);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), C.CreatedAt);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), C.ModifiedAt);
    SetParamText(Q, QStringLiteral("regon"), C.Regon);
    SetParamDate(Q, QStringLiteral("data_rozpoczecia"), std::trunc(C.StartDate));
    SetParamText(Q, QStringLiteral("bdo"), C.Bdo);
    SetParamText(Q, QStringLiteral("koresp_adres_linia1"), C.CorrAddressLine1);
    SetParamText(Q, QStringLiteral("koresp_adres_linia2"), C.CorrAddressLine2);
    SetParamText(Q, QStringLiteral("wojewodztwo"), C.Voivodeship);
    SetParamText(Q, QStringLiteral("powiat"), C.County);
    SetParamText(Q, QStringLiteral("gmina"), C.Commune);
    SetParamText(Q, QStringLiteral("nazwa_skrocona_zus"), C.ZusShortName);
}

QString CompanyMissingMessage(int AId)
{
    return Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - mogła zostać usunięta."), AId);
}

// Initializing this constant registers the steps as a side effect, so no start-up code has to call
// the function for that.
const bool kCompanyMigrationsRegistered = RegisterCompanyMigrations();

} // namespace

bool RegisterCompanyMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    // Makes repeated calls harmless: the steps and messages are registered once, and true is
    // returned either way.
    if (m.HasModule(QStringLiteral("Firmy")))
        return true;
    // Saves check these first; the keys still stop a save that a check of another server session missed.
    RegisterDbConstraintMessage(QStringLiteral("uq_firma_nip"), QStringLiteral("Firma z tym numerem NIP już istnieje."));
    RegisterDbConstraintMessage(QStringLiteral("uq_firma_email"),
                                QStringLiteral("Ewidencja przychodów dla tego adresu e-mail już istnieje."));
    const QString module = QStringLiteral("Firmy");
    // New steps go at the end with the next number. The column widths repeat the limits of the
    // checks in ValidateCompany, such as 14 for REGON and 31 for the ZUS name, so a limit and its
    // column have to change together.
    m.AddProc(module, 1, QStringLiteral("Tabela firm"), CreateCompanyTableV1);
    m.AddProc(module, 2, QStringLiteral("REGON firmy"),
              [](TDbConnection& C) { AddCompanyColumn(C, QStringLiteral("regon ") + DbVarCharType(C, 14)); });
    m.AddProc(module, 3, QStringLiteral("Data rozpoczęcia działalności firmy"),
              [](TDbConnection& C) { AddCompanyColumn(C, QStringLiteral("data_rozpoczecia ") + DbDateTimeType(C)); });
    m.AddProc(module, 4, QStringLiteral("Numer rejestrowy BDO firmy"),
              [](TDbConnection& C) { AddCompanyColumn(C, QStringLiteral("bdo ") + DbVarCharType(C, 9)); });
    // SQLite adds one column per ALTER TABLE, hence a separate statement for each address line.
    m.AddProc(module, 5, QStringLiteral("Adres do korespondencji firmy"), [](TDbConnection& C) {
        AddCompanyColumn(C, QStringLiteral("koresp_adres_linia1 ") + DbVarCharType(C, 512));
        AddCompanyColumn(C, QStringLiteral("koresp_adres_linia2 ") + DbVarCharType(C, 512));
    });
    m.AddProc(module, 6, QStringLiteral("Województwo, powiat i gmina firmy"), [](TDbConnection& C) {
        for (const char* col : {"wojewodztwo", "powiat", "gmina"})
            AddCompanyColumn(C, QLatin1String(col) + QStringLiteral(" ") + DbVarCharType(C, 36));
    });
    m.AddProc(module, 7, QStringLiteral("Nazwa skrócona płatnika w ZUS"),
              [](TDbConnection& C) { AddCompanyColumn(C, QStringLiteral("nazwa_skrocona_zus ") + DbVarCharType(C, 31)); });
    return true;
}

bool TCompanyRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Keeps the pointer without owning it, so the connection must outlive the repository. The null
// test comes first because the provider test already uses the connection.
TCompanyRepository::TCompanyRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)kCompanyMigrationsRegistered;
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium firm wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw ECompanyError(CompanyProviderMessage(FConnection->ProviderName()));
}

bool TCompanyRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("firma"));
}

// Brings module "Firmy" up to date and turns a failure reported through the error text into an
// exception.
void TCompanyRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, QStringLiteral("Firmy"), error))
        throw ECompanyError(error);
}

TCompanyList TCompanyRepository::GetCompanies()
{
    TCompanyList r;
    TDbQuery q(*FConnection, CompanySelect());
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back(ReadCompany(q));
    // Sorting happens here rather than in SQL so that Polish letters order the same way whatever
    // the database's collation. Equal names fall back to Id, which keeps the list order fixed
    // between calls.
    std::stable_sort(r.begin(), r.end(), [](const TCompany& A, const TCompany& B) {
        const int c = PolishCompare(A.ShortName, B.ShortName, true, false);
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    return r;
}

// Shared lookup behind FindById and FindByNip. AWhere becomes part of the SQL text, so it must be
// a fixed condition, with the searched value passed through the parameter. When nothing matches,
// ACompany is reset to an empty record, so the caller's earlier content is lost.
bool TCompanyRepository::FindWhere(const QString& AWhere, const QString& AParam, const QVariant& AValue, TCompany& ACompany)
{
    TDbQuery q(*FConnection, CompanySelect() + QStringLiteral(" WHERE ") + AWhere);
    // Text is bound as text and anything else as an integer; a value of another type would be
    // forced through toInt().
    if (AValue.typeId() == QMetaType::QString)
        SetParamText(q, AParam, AValue.toString());
    else
        SetParamInt(q, AParam, AValue.toInt());
    q.Open();
    if (q.Eof()) {
        ACompany = TCompany();
        return false;
    }
    ACompany = ReadCompany(q);
    return true;
}

void TCompanyRepository::RequireEditable(int ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM firma WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(ACompanyId);
    // COUNT(*) yields one row even when no company matches, so the first field can be read without
    // testing Eof.
    q.Open();
    if (q.Fields(0).AsInteger() == 0)
        throw ECompanyError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), ACompanyId));
}

bool TCompanyRepository::FindById(int AId, TCompany& ACompany)
{
    return FindWhere(QStringLiteral("id = :id"), QStringLiteral("id"), AId, ACompany);
}

bool TCompanyRepository::FindByNip(const QString& ANip, TCompany& ACompany)
{
    const QString digits = DigitsOnly(ANip);
    // Input without digits, such as "brak", ends here as not found instead of searching for an
    // empty NIP. Otherwise separators do not matter, since the column holds bare digits.
    if (digits.isEmpty()) {
        ACompany = TCompany();
        return false;
    }
    return FindWhere(QStringLiteral("nip = :nip"), QStringLiteral("nip"), digits, ACompany);
}

int TCompanyRepository::CompanyCount()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM firma"));
    q.Open();
    return q.Fields(0).AsInteger();
}

namespace {

// The module's own error, which the company windows show in their status line.
void RequireCompanySignedIn()
{
    if (!SessionUser())
        throw ECompanyError(CompanySignInMessage);
}

void RequireCompanyAdmin()
{
    if (!SessionIsAdmin())
        throw ECompanyError(CompanyDeleteAdminMessage);
}

} // namespace

void TCompanyRepository::Save(TCompany& ACompany)
{
    // Tested before the transaction starts, so a refused save does not touch the company table.
    RequireCompanySignedIn();
    // The checks against other companies and the write are one transaction: two workstations saving
    // the same NIP at once take turns, and the second one sees the first.
    RunInTransaction(*FConnection, [&] { SaveChecked(ACompany); });
}

// Must run inside the transaction opened by Save, or another workstation could store the same NIP
// between the comparison and the write. It works on copy n and assigns ACompany in its last
// statement, so an exception thrown here leaves the caller's record as it was.
void TCompanyRepository::SaveChecked(TCompany& ACompany)
{
    TCompany n = NormalizeCompany(ACompany);
    const TCompanyValidationResult v = ValidateCompany(n);
    if (v.HasError())
        throw ECompanyError(v.Message);
    TCompany stored;
    // Id 0 marks a new company. Any other Id must still exist in the table and keep its stored
    // kind.
    const bool loaded = n.Id != 0;
    if (loaded) {
        if (!FindById(n.Id, stored))
            throw ECompanyError(CompanyMissingMessage(n.Id));
        if (stored.Kind != n.Kind)
            throw ECompanyError(Format(QStringLiteral("Nie można zmienić rodzaju firmy %s (%s)."), stored.ShortName, CompanyKindText(stored.Kind)));
    }
    for (const TCompany& c : GetCompanies()) {
        // Without this skip, saving an existing company again would report its own NIP as a
        // duplicate.
        if (c.Id == n.Id)
            continue;
        // The NIP is compared across both kinds, but an empty one is not a duplicate of another
        // empty one.
        if (!n.Nip.isEmpty() && n.Nip == c.Nip)
            throw ECompanyError(Format(QStringLiteral("Firma z NIP %s już istnieje (%s)."), n.NipText(), c.ShortName));
        // E-mails are compared just between two revenue-records companies, as in key
        // uq_firma_email. Ignoring case also catches a stored address that has capital letters.
        if (n.Kind == TCompanyKind::ckRevenueRecords && c.Kind == TCompanyKind::ckRevenueRecords
            && n.Email.compare(c.Email, Qt::CaseInsensitive) == 0)
            throw ECompanyError(Format(QStringLiteral("Ewidencja przychodów dla adresu %s już istnieje (%s)."), n.Email, c.ShortName));
    }
    // One reading of the clock serves both fields, so a new company starts with equal creation and
    // modification times.
    const TDateTime now = Now();
    n.CreatedAt = loaded ? stored.CreatedAt : now;
    n.ModifiedAt = now;
    if (loaded) {
        QStringList sets;
        // The creation date is left out of the SET list, so an update cannot alter it.
        for (const QString& c : kCompanyColumns.split(QStringLiteral(", ")))
            if (c != QLatin1String("data_utworzenia"))
                sets << c + QStringLiteral(" = :") + c;
        TDbQuery q(*FConnection, QStringLiteral("UPDATE firma SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
        BindCompany(q, n);
        SetParamInt(q, QStringLiteral("id"), n.Id);
        q.ExecSQL();
        // No affected row means the company vanished after the lookup above; without this test the
        // lost change would look like a successful save.
        if (q.RowsAffected() == 0)
            throw ECompanyError(CompanyMissingMessage(n.Id));
    } else {
        // The database assigns the key, which is stored in n.Id so that the read-back below can
        // find the new row.
        n.Id = DbInsertReturningId(*FConnection, QStringLiteral("firma"), DbColumnList(kCompanyColumns),
                                   [&](TDbQuery& q) { BindCompany(q, n); });
    }
    TCompany back;
    // The caller receives the row as the database holds it, including the new Id and times, or the
    // written copy if the row cannot be read back.
    ACompany = FindById(n.Id, back) ? back : n;
}

// Deleting an Id that is not in the table raises no error here, as the number of affected rows is
// not examined. A foreign key violation becomes a message for the user; other database errors pass
// on unchanged.
void TCompanyRepository::Delete(int AId)
{
    RequireCompanyAdmin();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM firma WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    try {
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        // Only rows elsewhere stop the delete; a busy or damaged database says so itself.
        if (e.Kind() != TDbErrorKind::ForeignKey)
            throw;
        throw ECompanyError(QStringLiteral("Nie można usunąć firmy, która ma dane w programie (np. ustawienia podatkowe)."));
    }
}
