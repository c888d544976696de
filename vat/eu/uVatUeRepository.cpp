/*
 * Keeps the manual items, the created files and the moves of corrections to earlier months in SQL
 * Server or SQLite. The constructor checks the connection and registers the migrations, and
 * CreateSchema runs them. Each table has one reading function that turns rows into structures,
 * shared by its queries. The methods that change these rows check the user's right first, and
 * those whose decision depends on stored rows read and write in one transaction. A file goes from
 * AddFile through MarkSent to UpdateStatus; its reference number and status code decide what may
 * still be done with it.
 */
#include "vat/eu/uVatUeRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

namespace {

// The rights are those of the JPK_VAT function: whoever may edit or send there may do the same
// here.
const QString kVatUeFunction = QStringLiteral("JPK_VAT");

// Column types that differ between the providers come from helpers, so one statement text serves
// both. The table of companies must exist already, because both tables refer to it with a foreign
// key.
void CreateVatUeTablesV1(TDbConnection& C)
{
    // The widths passed here are repeated in the left() calls of the write methods, for example
    // 240 for the counterparty name and 512 for the status description. Change both places
    // together.
    const auto t = [&](int n) { return DbVarCharType(C, n); };
    const QString dt = DbDateTimeType(C);
    // The constraint admits section numbers 1 to 4 only, so a further section needs a change of
    // the table as well as of the code.
    C.ExecSQL(QStringLiteral("CREATE TABLE vat_ue_pozycja (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, ")
              + QStringLiteral("rok INTEGER NOT NULL, miesiac SMALLINT NOT NULL, czesc SMALLINT NOT NULL, kod_kraju ") + t(2)
              + QStringLiteral(" NOT NULL, numer_vat ") + t(12) + QStringLiteral(" NOT NULL, kwota DECIMAL(15,2) DEFAULT 0 NOT NULL, ")
              + QStringLiteral("trojstronna SMALLINT DEFAULT 0 NOT NULL, numer_vat_zastapiony ") + t(12)
              + QStringLiteral(", powrotne SMALLINT DEFAULT 0 NOT NULL, nazwa_kontrahenta ") + t(240) + QStringLiteral(", uwagi ") + t(500)
              + QStringLiteral(", zmienil ") + t(50) + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_vat_ue_pozycja_firma FOREIGN KEY (id_firma) REFERENCES firma (id)")
              + QStringLiteral(", CONSTRAINT ck_vat_ue_pozycja_czesc CHECK (czesc BETWEEN 1 AND 4)")
              + QStringLiteral(", CONSTRAINT ck_vat_ue_pozycja_miesiac CHECK (miesiac BETWEEN 1 AND 12))"));
    // Matches the filter of GetManualItems: company, year and month.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_vat_ue_pozycja_okres ON vat_ue_pozycja (id_firma, rok, miesiac)"));
    // The row carries the whole life of a file: its XML and hashes from creation, then the
    // reference, status and receipt of the sending. The later columns are nullable or default to 0
    // because a new file does not have them yet.
    C.ExecSQL(QStringLiteral("CREATE TABLE vat_ue_plik (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, ")
              + QStringLiteral("rok INTEGER NOT NULL, miesiac SMALLINT NOT NULL, rodzaj SMALLINT NOT NULL, nazwa_pliku ") + t(100)
              + QStringLiteral(" NOT NULL, plik_xml ") + DbTextType(C) + QStringLiteral(" NOT NULL, skrot_pliku ") + t(64)
              + QStringLiteral(", kod_schematu ") + t(50) + QStringLiteral(", skrot_schematu ") + t(64) + QStringLiteral(", stan_pozycji ")
              + DbTextType(C) + QStringLiteral(", liczba_pozycji INTEGER DEFAULT 0 NOT NULL, poza_programem SMALLINT DEFAULT 0 NOT NULL, ")
              + QStringLiteral("srodowisko ") + t(4) + QStringLiteral(", numer_referencyjny ") + t(100)
              + QStringLiteral(", kod_statusu INTEGER DEFAULT 0 NOT NULL, opis_statusu ") + t(512) + QStringLiteral(", upo ") + DbTextType(C)
              + QStringLiteral(", data_utworzenia ") + dt + QStringLiteral(", utworzyl ") + t(50) + QStringLiteral(", data_wyslania ") + dt
              + QStringLiteral(", wyslal ") + t(50) + QStringLiteral(", data_statusu ") + dt
              + QStringLiteral(", CONSTRAINT fk_vat_ue_plik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)")
              + QStringLiteral(", CONSTRAINT ck_vat_ue_plik_rodzaj CHECK (rodzaj BETWEEN 1 AND 2)")
              + QStringLiteral(", CONSTRAINT ck_vat_ue_plik_miesiac CHECK (miesiac BETWEEN 1 AND 12))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_vat_ue_plik_okres ON vat_ue_plik (id_firma, rok, miesiac)"));
}

// A move has two periods: rok_ujecia and miesiac_ujecia say where the entry was recorded, rok and
// miesiac where it is to be shown. The unique key allows one move per entry of a company. There is
// no foreign key on id_wpisu, so the database itself neither blocks the deletion of a register
// entry nor removes its move.
void CreateVatUeMoveTableV2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE vat_ue_przeniesienie (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, id_wpisu INTEGER NOT NULL, numer_dokumentu ") + DbVarCharType(C, 256)
              + QStringLiteral(", rok_ujecia INTEGER NOT NULL, miesiac_ujecia SMALLINT NOT NULL, rok INTEGER NOT NULL, ")
              + QStringLiteral("miesiac SMALLINT NOT NULL, zmienil ") + DbVarCharType(C, 50) + QStringLiteral(", data_modyfikacji ")
              + DbDateTimeType(C) + QStringLiteral(", CONSTRAINT fk_vat_ue_przeniesienie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)")
              + QStringLiteral(", CONSTRAINT uq_vat_ue_przeniesienie_wpis UNIQUE (id_firma, id_wpisu)")
              + QStringLiteral(", CONSTRAINT ck_vat_ue_przeniesienie_miesiac CHECK (miesiac BETWEEN 1 AND 12 AND miesiac_ujecia BETWEEN 1 AND 12))"));
    // Covers the target period, the case of GetMoves with ASource false.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_vat_ue_przeniesienie_okres ON vat_ue_przeniesienie (id_firma, rok, miesiac)"));
}

// NULL and empty text become the same empty string, so the code above needs one test.
QString VatUeText(const TDbField& AField) { return AField.IsNull() ? QString() : AField.AsString(); }
// NULL becomes 0, which stands for no date; the printout, for instance, skips a sending time of 0.
TDateTime VatUeDate(const TDbField& AField) { return AField.IsNull() ? 0 : AField.AsDateTime(); }

// Pending: sent to production and neither accepted nor rejected.
const QString kVatUePendingWhere = QStringLiteral(
    "srodowisko = 'PROD' AND numer_referencyjny IS NOT NULL AND kod_statusu NOT IN (100, 101, 200, 300) AND kod_statusu < 400");

} // namespace

bool RegisterVatUeMigrations()
{
    // The migrator is global while each repository constructor calls this function, so the steps
    // are added only if the module is not there yet.
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(VatUeModule))
        return true;
    // The steps are numbered, and step 2 relies on what step 1 does not provide. A later change of
    // the tables belongs in a new step, because a database that has passed a step would not pick
    // up an edit made to it.
    m.AddProc(VatUeModule, 1,
              QStringLiteral("Informacja podsumowująca VAT-UE / korekta VAT-UEK: pozycje ręczne i pliki z wysyłką przez e-Deklaracje"),
              CreateVatUeTablesV1);
    m.AddProc(VatUeModule, 2, QStringLiteral("Informacja VAT-UE: przeniesienia korekt faktur do informacji za okres pierwotnej transakcji"),
              CreateVatUeMoveTableV2);
    return true;
}

// MarkSent and UpdateStatus ask for the sending right; the methods that change items, files and
// moves ask for the editing right.
void RequireVatUeRight(bool ASend)
{
    RequireSessionRight(kVatUeFunction, ASend ? TUserPermission::upSend : TUserPermission::upEdit);
}

bool TVatUeFile::IsRejected() const
{
    // A sent file is rejected with code 100, 101 or 300, or with any code from 400 up. Code 200 is
    // the accepted one, and a code such as 301 stays pending. The same codes are written out in
    // kVatUePendingWhere, so both have to be changed together.
    return IsSent() && (StatusCode == 100 || StatusCode == 101 || StatusCode == 300 || StatusCode >= 400);
}

// The precision pads the month to two digits: month 3 of 2024 gives "03.2024".
QString TVatUeFile::PeriodText() const { return Format(QStringLiteral("%.2d.%d"), Month, Year); }

// The order of the tests matters. External comes before IsSent, so a file filed elsewhere is never
// shown as unsent, whatever its reference. The last line is reached only by a sent file that is
// neither accepted nor rejected.
QString TVatUeFile::StateText() const
{
    if (External && IsAccepted())
        return QStringLiteral("Złożony w poprzednim programie (UPO)");
    if (External)
        return QStringLiteral("Złożony poza programem");
    if (!IsSent())
        return QStringLiteral("Niewysłany");
    // An acceptance by the test gateway is marked in the text because it reports nothing:
    // FindReported counts only production files.
    if (IsAccepted())
        return QStringLiteral("Przyjęty (UPO)")
             + (Environment == TEDeclarationEnvironment::edeProduction ? QString() : QStringLiteral(" - bramka testowa"));
    if (IsRejected())
        return QStringLiteral("Odrzucony: ") + StatusDescription
             + TEDeclarationGateway::DuplicateHint(StatusCode, Kind == TVatUeKind::vukCorrection, QStringLiteral("informację za ten miesiąc"));
    return QStringLiteral("W trakcie weryfikacji") + (StatusDescription.isEmpty() ? QString() : QStringLiteral(": ") + StatusDescription);
}

QString TVatUeMove::TargetText() const { return Format(QStringLiteral("%.2d.%d"), TargetMonth, TargetYear); }

// Returns -1 when the id is absent, so the result has to be tested before it is used as an index.
int TVatUeFileArrayHelper::IndexOfId(const TVatUeFiles& AFiles, qint32 AId)
{
    for (size_t i = 0; i < AFiles.size(); ++i)
        if (AFiles[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

// Searches by the id of the register entry, not by the id of the move record.
int TVatUeMoveArrayHelper::IndexOfEntry(const TVatUeMoves& AMoves, qint32 AEntryId)
{
    for (size_t i = 0; i < AMoves.size(); ++i)
        if (AMoves[i].EntryId == AEntryId)
            return static_cast<int>(i);
    return -1;
}

bool TVatUeRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// The connection is borrowed and also handed to the company repository, so it must outlive this
// object. It is tested for null before its provider name is read, and an unsupported provider is
// refused before anything else is built on the connection.
TVatUeRepository::TVatUeRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Informacja VAT-UE wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw EVatUeRepositoryError(
            Format(QStringLiteral("Informacja VAT-UE jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."), FConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(FConnection);
    RegisterVatUeMigrations();
}

// All the tables have to be there. A database that has the items and files but not the moves
// answers false, although most of the schema exists.
bool TVatUeRepository::SchemaExists()
{
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("vat_ue_pozycja"))
        && TableExists(*FConnection, QStringLiteral("vat_ue_plik")) && TableExists(*FConnection, QStringLiteral("vat_ue_przeniesienie"));
}

// The company tables come first because the tables of this module refer to them. An error of the
// company repository is rethrown as EVatUeRepositoryError, so a caller has one type to catch for
// both stages.
void TVatUeRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EVatUeRepositoryError(e.Message());
    }
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatUeModule, error))
        throw EVatUeRepositoryError(error);
}

// Guards the writing of items, files and move targets. The queries do not call it: a period
// outside the range simply finds no rows. The tables limit only the month, so the range of years
// is kept here alone.
void TVatUeRepository::CheckPeriod(int AYear, int AMonth)
{
    if (AYear < 2021 || AYear > 2100 || AMonth < 1 || AMonth > 12)
        throw EVatUeRepositoryError(Format(QStringLiteral("Nieprawidłowy okres informacji VAT-UE: %d-%d."), AYear, AMonth));
}

// ---- manual items -----------------------------------------------------------------------------------------

TVatUeItems TVatUeRepository::ReadItems(TDbQuery& AQuery)
{
    TVatUeItems list;
    // Opens, walks and closes the query itself; the caller only prepares the SQL and its
    // parameters.
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        auto f = [&AQuery](const char* AName) -> const TDbField& { return AQuery.FieldByName(QString::fromLatin1(AName)); };
        TVatUeItem i;
        i.Id = f("id").AsInteger();
        i.Section = TVatUeSectionHelper::FromNumber(f("czesc").AsInteger());
        i.CountryCode = VatUeText(f("kod_kraju"));
        i.VatNumber = VatUeText(f("numer_vat"));
        i.Amount = f("kwota").AsCurrency();
        i.Triangular = f("trojstronna").AsInteger() != 0;
        i.ReplacedVatNumber = VatUeText(f("numer_vat_zastapiony"));
        i.ReturnMovement = f("powrotne").AsInteger() != 0;
        i.CounterpartyName = VatUeText(f("nazwa_kontrahenta"));
        i.Notes = VatUeText(f("uwagi"));
        // Not a column: whatever comes from this table is a manual item by definition.
        i.Manual = true;
        list.push_back(i);
    }
    AQuery.Close();
    return list;
}

TVatUeItems TVatUeRepository::GetManualItems(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    // Ordered by id so that the items keep a stable order between loads.
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_pozycja WHERE id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac ORDER BY id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    return ReadItems(q);
}

bool TVatUeRepository::FindManualItem(qint32 AId, TVatUeItem& AItem)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_pozycja WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TVatUeItems list = ReadItems(q);
    // A miss resets the output, so no content of an earlier item stays in it.
    AItem = list.empty() ? TVatUeItem() : list.front();
    return !list.empty();
}

// An item with Id 0 is inserted, any other is updated. The update leaves the company and the
// period of the record alone, so editing cannot carry an item to another month. The caller's item
// is replaced only after the write, with the normalized values and the new id; a failed check
// leaves it as it was.
void TVatUeRepository::SaveManualItem(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeItem& AItem, const QString& ALogin)
{
    RequireVatUeRight(false);
    // The item's check and its write see one state of the row.
    RunInTransaction(*FConnection, [&] {
        CheckPeriod(AYear, AMonth);
        // Normalized before the check, so that the values checked are the values stored.
        TVatUeItem item = AItem.Normalized();
        item.Manual = true;
        const QString problem = VatUeItemError(item);
        if (!problem.isEmpty())
            throw EVatUeRepositoryError(problem);
        // Parts that carry no amount are exempt; elsewhere a negative amount passes and only zero
        // is refused.
        if (TVatUeSectionHelper::HasAmount(item.Section) && item.Amount.IsZero())
            throw EVatUeRepositoryError(QStringLiteral("Podaj wartość pozycji (kwota różna od zera)."));
        // Cut to the width of the columns, so a long name or note is shortened instead of failing
        // the write.
        item.CounterpartyName = item.CounterpartyName.left(240);
        item.Notes = item.Notes.left(500);
        TVatUeItem stored;
        // An UPDATE that matches no row raises no error, so without this test an item deleted
        // meanwhile would seem to be saved.
        if (item.Id != 0 && !FindManualItem(item.Id, stored))
            throw EVatUeRepositoryError(Format(QStringLiteral("Pozycja VAT-UE o identyfikatorze %d nie istnieje."), item.Id));

        // Both statements use the same parameter names for the content, which lets one block bind
        // them. Only the identifying parameters differ and are bound separately further down.
        const QString sql =
            item.Id != 0
                ? QStringLiteral("UPDATE vat_ue_pozycja SET czesc = :czesc, kod_kraju = :kod_kraju, numer_vat = :numer_vat, kwota = :kwota, "
                                 "trojstronna = :trojstronna, numer_vat_zastapiony = :numer_vat_zastapiony, powrotne = :powrotne, "
                                 "nazwa_kontrahenta = :nazwa_kontrahenta, uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji "
                                 "WHERE id = :id")
                : DbInsertSql(*FConnection, QStringLiteral("vat_ue_pozycja"),
                              DbColumnList(QStringLiteral("id_firma, rok, miesiac, czesc, kod_kraju, numer_vat, kwota, trojstronna, "
                                                          "numer_vat_zastapiony, powrotne, nazwa_kontrahenta, uwagi, zmienil, data_modyfikacji")),
                              true);
        TDbQuery q(*FConnection, sql);
        SetParamInt(q, QStringLiteral("czesc"), TVatUeSectionHelper::Number(item.Section));
        SetParamText(q, QStringLiteral("kod_kraju"), item.CountryCode);
        SetParamText(q, QStringLiteral("numer_vat"), item.VatNumber);
        SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), item.Amount);
        SetParamInt(q, QStringLiteral("trojstronna"), item.Triangular ? 1 : 0);
        SetParamText(q, QStringLiteral("numer_vat_zastapiony"), item.ReplacedVatNumber);
        SetParamInt(q, QStringLiteral("powrotne"), item.ReturnMovement ? 1 : 0);
        SetParamText(q, QStringLiteral("nazwa_kontrahenta"), item.CounterpartyName);
        SetParamText(q, QStringLiteral("uwagi"), item.Notes);
        SetParamText(q, QStringLiteral("zmienil"), ALogin.left(50));
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
        // Each branch binds only the parameters its statement contains: the id for the update, the
        // company and period for the insert.
        if (item.Id != 0) {
            SetParamInt(q, QStringLiteral("id"), item.Id);
            q.ExecSQL();
        } else {
            SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(q, QStringLiteral("rok"), AYear);
            SetParamInt(q, QStringLiteral("miesiac"), AMonth);
            item.Id = DbExecInsertReturningId(q);
        }
        AItem = item;
    });
}

// An id that does not exist is not an error, since no row is affected. Files already created hold
// their own XML and do not change.
void TVatUeRepository::DeleteManualItem(qint32 AId)
{
    RequireVatUeRight(false);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM vat_ue_pozycja WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// ---- files ----------------------------------------------------------------------------------------------------

TVatUeFiles TVatUeRepository::ReadFiles(TDbQuery& AQuery)
{
    // Each row brings the full XML and receipt texts, so a list of many files costs more than its
    // length suggests.
    TVatUeFiles list;
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        auto f = [&AQuery](const char* AName) -> const TDbField& { return AQuery.FieldByName(QString::fromLatin1(AName)); };
        TVatUeFile file;
        file.Id = f("id").AsInteger();
        file.CompanyId = f("id_firma").AsInteger();
        file.Year = f("rok").AsInteger();
        file.Month = f("miesiac").AsInteger();
        file.Kind = TVatUeKindHelper::FromNumber(f("rodzaj").AsInteger());
        file.FileName = VatUeText(f("nazwa_pliku"));
        file.Xml = VatUeText(f("plik_xml"));
        file.Sha256 = VatUeText(f("skrot_pliku"));
        file.SchemaCode = VatUeText(f("kod_schematu"));
        file.SchemaSha256 = VatUeText(f("skrot_schematu"));
        file.State = VatUeText(f("stan_pozycji"));
        file.ItemCount = f("liczba_pozycji").AsInteger();
        file.External = f("poza_programem").AsInteger() != 0;
        file.Environment = EDeclarationEnvironmentFromCode(VatUeText(f("srodowisko")));
        file.ReferenceNumber = VatUeText(f("numer_referencyjny"));
        file.StatusCode = f("kod_statusu").AsInteger();
        file.StatusDescription = VatUeText(f("opis_statusu"));
        file.Upo = VatUeText(f("upo"));
        file.CreatedAt = VatUeDate(f("data_utworzenia"));
        file.CreatedBy = VatUeText(f("utworzyl"));
        file.SentAt = VatUeDate(f("data_wyslania"));
        file.SentBy = VatUeText(f("wyslal"));
        file.StatusAt = VatUeDate(f("data_statusu"));
        list.push_back(file);
    }
    AQuery.Close();
    return list;
}

// Month 0 asks for the whole year. The condition and its parameter are then both left out; they
// have to appear or disappear together. The newest file comes first.
TVatUeFiles TVatUeRepository::GetFiles(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_plik WHERE id_firma = :id_firma AND rok = :rok")
                                 + (AMonth != 0 ? QStringLiteral(" AND miesiac = :miesiac") : QString()) + QStringLiteral(" ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    if (AMonth != 0)
        SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    return ReadFiles(q);
}

bool TVatUeRepository::FindFile(qint32 AId, TVatUeFile& AFile)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_plik WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TVatUeFiles list = ReadFiles(q);
    AFile = list.empty() ? TVatUeFile() : list.front();
    return !list.empty();
}

// For callers that cannot go on without the file. Inside a transaction the exception also ends the
// work before anything is written.
TVatUeFile TVatUeRepository::RequireFile(qint32 AId)
{
    TVatUeFile file;
    if (!FindFile(AId, file))
        throw EVatUeRepositoryError(Format(QStringLiteral("Plik VAT-UE o identyfikatorze %d nie istnieje."), AId));
    return file;
}

// Finds the newest file that counts as filed for the month: one filed outside the program, or one
// accepted by production with code 200. With file 5 accepted, file 7 accepted and file 9 unsent
// the answer is file 7. Rejected, pending and test files are passed over.
bool TVatUeRepository::FindReported(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeFile& AFile)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_plik WHERE id_firma = :id_firma AND rok = :rok AND miesiac = :miesiac AND "
                                            "(poza_programem = 1 OR (srodowisko = 'PROD' AND kod_statusu = 200 AND numer_referencyjny IS NOT NULL)) "
                                            "ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    const TVatUeFiles list = ReadFiles(q);
    AFile = list.empty() ? TVatUeFile() : list.front();
    return !list.empty();
}

// Company 0 asks for the pending files of all companies.
TVatUeFiles TVatUeRepository::GetPendingFiles(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_plik WHERE ") + kVatUePendingWhere
                                 + (ACompanyId != 0 ? QStringLiteral(" AND id_firma = :id_firma") : QString()) + QStringLiteral(" ORDER BY id DESC"));
    if (ACompanyId != 0)
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    return ReadFiles(q);
}

// A file created in the program always enters as unsent. The caller's structure receives the id
// and the stored values only after the insert has succeeded.
void TVatUeRepository::AddFile(TVatUeFile& AFile)
{
    RequireVatUeRight(false);
    CheckPeriod(AFile.Year, AFile.Month);
    if (AFile.Xml.trimmed().isEmpty())
        throw EVatUeRepositoryError(QStringLiteral("Plik VAT-UE jest pusty."));
    if (AFile.FileName.trimmed().isEmpty())
        throw EVatUeRepositoryError(QStringLiteral("Podaj nazwę pliku VAT-UE."));
    TVatUeFile f = AFile;
    // Clears whatever the structure brings from a sending, so a copy of a sent file cannot be
    // stored as sent. An external file keeps these fields, because they describe a filing that has
    // already taken place.
    if (!f.External) {
        f.ReferenceNumber.clear();
        f.StatusDescription.clear();
        f.Upo.clear();
        f.SentBy.clear();
        f.StatusCode = 0;
        f.SentAt = 0;
        f.StatusAt = 0;
    }
    // The creation time is set here and overrides the one given by the caller.
    f.CreatedAt = Now();
    f.FileName = f.FileName.trimmed().left(100);
    f.ReferenceNumber = f.ReferenceNumber.trimmed();
    f.StatusDescription = f.StatusDescription.left(512);
    TDbQuery q(*FConnection,
               DbInsertSql(*FConnection, QStringLiteral("vat_ue_plik"),
                           DbColumnList(QStringLiteral("id_firma, rok, miesiac, rodzaj, nazwa_pliku, plik_xml, skrot_pliku, kod_schematu, "
                                                       "skrot_schematu, stan_pozycji, liczba_pozycji, poza_programem, srodowisko, numer_referencyjny, "
                                                       "kod_statusu, opis_statusu, upo, data_utworzenia, utworzyl, data_wyslania, wyslal, data_statusu")),
                           true));
    SetParamInt(q, QStringLiteral("id_firma"), f.CompanyId);
    SetParamInt(q, QStringLiteral("rok"), f.Year);
    SetParamInt(q, QStringLiteral("miesiac"), f.Month);
    SetParamInt(q, QStringLiteral("rodzaj"), TVatUeKindHelper::Number(f.Kind));
    SetParamText(q, QStringLiteral("nazwa_pliku"), f.FileName);
    SetParamMemo(q, QStringLiteral("plik_xml"), f.Xml);
    SetParamText(q, QStringLiteral("skrot_pliku"), f.Sha256);
    SetParamText(q, QStringLiteral("kod_schematu"), f.SchemaCode);
    SetParamText(q, QStringLiteral("skrot_schematu"), f.SchemaSha256);
    SetParamMemo(q, QStringLiteral("stan_pozycji"), f.State);
    SetParamInt(q, QStringLiteral("liczba_pozycji"), f.ItemCount);
    SetParamInt(q, QStringLiteral("poza_programem"), f.External ? 1 : 0);
    // An external file is stored as a production one whatever environment its structure names.
    SetParamText(q, QStringLiteral("srodowisko"),
                 f.External ? QStringLiteral("PROD") : EDeclarationEnvironmentCode(f.Environment));
    // The pending query tells a sent file by a reference that is not NULL. An unsent file must
    // therefore have NULL here: with an empty text, a production file with code 0 would count as
    // pending.
    SetParamText(q, QStringLiteral("numer_referencyjny"), f.ReferenceNumber);
    SetParamInt(q, QStringLiteral("kod_statusu"), f.StatusCode);
    SetParamText(q, QStringLiteral("opis_statusu"), f.StatusDescription);
    SetParamMemo(q, QStringLiteral("upo"), f.Upo);
    SetParamDateTime(q, QStringLiteral("data_utworzenia"), f.CreatedAt);
    SetParamText(q, QStringLiteral("utworzyl"), f.CreatedBy.left(50));
    SetParamDateTime(q, QStringLiteral("data_wyslania"), f.SentAt);
    SetParamText(q, QStringLiteral("wyslal"), f.SentBy.left(50));
    SetParamDateTime(q, QStringLiteral("data_statusu"), f.StatusAt);
    f.Id = DbExecInsertReturningId(q);
    // Repeats in the structure what was written to the row, so the caller sees the same
    // environment as a later read.
    if (f.External)
        f.Environment = TEDeclarationEnvironment::edeProduction;
    AFile = f;
}

// Records a sending that has already been made and whose answer is in AResult; nothing is sent
// from here.
void TVatUeRepository::MarkSent(qint32 AId, TEDeclarationEnvironment AEnvironment, const TEDeclarationResult& AResult, const QString& ALogin)
{
    RequireVatUeRight(true);
    // Checked and written in one write transaction: a second workstation sending the same file meanwhile
    // finds its reference instead of overwriting it.
    RunInTransaction(*FConnection, [&] {
        const TVatUeFile file = RequireFile(AId);
        if (file.External)
            throw EVatUeRepositoryError(QStringLiteral("Plik złożony poza programem nie jest wysyłany."));
        // A reference number is given once. Repeating the sending takes a new file, even when this
        // one was rejected.
        if (file.IsSent())
            throw EVatUeRepositoryError(
                Format(QStringLiteral("Plik %s został już wysłany (numer referencyjny %s)."), file.FileName, file.ReferenceNumber));
        const QString reference = AResult.ReferenceId.trimmed();
        // Without a reference the file could not be asked about later and would still look unsent.
        if (reference.isEmpty())
            throw EVatUeRepositoryError(QStringLiteral("Brak numeru referencyjnego wysyłki."));
        // One time for both columns, so the first status is dated exactly as the sending.
        const TDateTime now = Now();
        TDbQuery q(*FConnection, QStringLiteral("UPDATE vat_ue_plik SET srodowisko = :srodowisko, numer_referencyjny = :numer_referencyjny, "
                                                "kod_statusu = :kod_statusu, opis_statusu = :opis_statusu, data_wyslania = :data_wyslania, "
                                                "data_statusu = :data_statusu, wyslal = :wyslal WHERE id = :id"));
        SetParamText(q, QStringLiteral("srodowisko"), EDeclarationEnvironmentCode(AEnvironment));
        SetParamText(q, QStringLiteral("numer_referencyjny"), reference.left(100));
        SetParamInt(q, QStringLiteral("kod_statusu"), AResult.Status);
        SetParamText(q, QStringLiteral("opis_statusu"), AResult.Description.left(512));
        SetParamDateTime(q, QStringLiteral("data_wyslania"), now);
        SetParamDateTime(q, QStringLiteral("data_statusu"), now);
        SetParamText(q, QStringLiteral("wyslal"), ALogin.left(50));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

// Changes the status, its description, its date and the receipt. The reference, the environment
// and the sending data stay as MarkSent wrote them.
void TVatUeRepository::UpdateStatus(qint32 AId, const TEDeclarationResult& AResult)
{
    RequireVatUeRight(true);
    // The stored receipt read and kept under the same lock as the write.
    RunInTransaction(*FConnection, [&] {
        const TVatUeFile file = RequireFile(AId);
        if (!file.IsSent())
            throw EVatUeRepositoryError(QStringLiteral("Plik nie został wysłany - brak stanu do sprawdzenia."));
        TDbQuery q(*FConnection, QStringLiteral("UPDATE vat_ue_plik SET kod_statusu = :kod_statusu, opis_statusu = :opis_statusu, upo = :upo, "
                                                "data_statusu = :data_statusu WHERE id = :id"));
        SetParamInt(q, QStringLiteral("kod_statusu"), AResult.Status);
        SetParamText(q, QStringLiteral("opis_statusu"), AResult.Description.left(512));
        // A receipt once stored is never lost to an answer without one.
        SetParamMemo(q, QStringLiteral("upo"), AResult.Upo.isEmpty() ? file.Upo : AResult.Upo);
        SetParamDateTime(q, QStringLiteral("data_statusu"), Now());
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

// A file that is already gone is treated as deleted. A rejected file is refused like an accepted
// one, since IsRejected is true only for a sent file.
void TVatUeRepository::DeleteFile(qint32 AId)
{
    RequireVatUeRight(false);
    // A file sent meanwhile from another workstation is not deleted.
    RunInTransaction(*FConnection, [&] {
        TVatUeFile file;
        // Leaves only the lambda: the transaction ends normally with nothing changed.
        if (!FindFile(AId, file))
            return;
        if (file.IsSent())
            throw EVatUeRepositoryError(QStringLiteral("Nie można usunąć pliku wysłanego do urzędu skarbowego."));
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM vat_ue_plik WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

// ---- moves ----------------------------------------------------------------------------------------------------

TVatUeMoves TVatUeRepository::ReadMoves(TDbQuery& AQuery)
{
    TVatUeMoves list;
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next()) {
        auto f = [&AQuery](const char* AName) -> const TDbField& { return AQuery.FieldByName(QString::fromLatin1(AName)); };
        TVatUeMove m;
        m.Id = f("id").AsInteger();
        m.CompanyId = f("id_firma").AsInteger();
        m.EntryId = f("id_wpisu").AsInteger();
        m.DocumentNumber = VatUeText(f("numer_dokumentu"));
        // The columns with the suffix ujecia are the source period; the plain rok and miesiac
        // below are the target.
        m.SourceYear = f("rok_ujecia").AsInteger();
        m.SourceMonth = f("miesiac_ujecia").AsInteger();
        m.TargetYear = f("rok").AsInteger();
        m.TargetMonth = f("miesiac").AsInteger();
        m.ChangedBy = VatUeText(f("zmienil"));
        m.ChangedAt = VatUeDate(f("data_modyfikacji"));
        list.push_back(m);
    }
    AQuery.Close();
    return list;
}

// With ASource true it lists the moves out of the period, with false the moves into it. An entry
// of 2024-05 moved to 2024-02 is found for May with true and for February with false. Both
// conditions use the same parameter names, so the binding does not depend on the choice.
TVatUeMoves TVatUeRepository::GetMoves(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ASource)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_przeniesienie WHERE id_firma = :id_firma AND ")
                                 + (ASource ? QStringLiteral("rok_ujecia = :rok AND miesiac_ujecia = :miesiac")
                                            : QStringLiteral("rok = :rok AND miesiac = :miesiac"))
                                 + QStringLiteral(" ORDER BY id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    SetParamInt(q, QStringLiteral("miesiac"), AMonth);
    return ReadMoves(q);
}

// The unique key on company and entry means that at most one row can come back.
bool TVatUeRepository::FindMove(qint32 ACompanyId, qint32 AEntryId, TVatUeMove& AMove)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM vat_ue_przeniesienie WHERE id_firma = :id_firma AND id_wpisu = :id_wpisu"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_wpisu"), AEntryId);
    const TVatUeMoves list = ReadMoves(q);
    AMove = list.empty() ? TVatUeMove() : list.front();
    return !list.empty();
}

void TVatUeRepository::AddMove(TVatUeMove& AMove)
{
    RequireVatUeRight(false);
    // The entry moved once even when two workstations move it at the same time.
    RunInTransaction(*FConnection, [&] {
        CheckPeriod(AMove.TargetYear, AMove.TargetMonth);
        // Only the month of the source is tested. Its year needs no lower limit of its own,
        // because the target is at least 2021 and has to be earlier than the source.
        if (AMove.SourceMonth < 1 || AMove.SourceMonth > 12)
            throw EVatUeRepositoryError(QStringLiteral("Nieprawidłowy okres ujęcia wpisu ewidencji VAT."));
        // Counting in months makes the comparison work across years: 2023-12 is 24288 and 2024-01
        // is 24289, so a move from January back to December is accepted. An equal period is
        // refused too.
        if (AMove.TargetYear * 12 + AMove.TargetMonth >= AMove.SourceYear * 12 + AMove.SourceMonth)
            throw EVatUeRepositoryError(QStringLiteral("Korektę przenosi się do wcześniejszego okresu - okresu pierwotnej transakcji."));
        TVatUeMove stored;
        // Looked up before the insert so that the user reads where the document has gone, and not
        // a violation of the unique key.
        if (FindMove(AMove.CompanyId, AMove.EntryId, stored))
            throw EVatUeRepositoryError(
                Format(QStringLiteral("Dokument %s przeniesiono już do informacji za %s."), stored.DocumentNumber, stored.TargetText()));
        // Completed on a copy; the caller's move is replaced only after the insert has returned
        // its id.
        TVatUeMove m = AMove;
        m.ChangedAt = Now();
        m.DocumentNumber = m.DocumentNumber.trimmed().left(256);
        TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("vat_ue_przeniesienie"),
                                             DbColumnList(QStringLiteral("id_firma, id_wpisu, numer_dokumentu, rok_ujecia, miesiac_ujecia, "
                                                                         "rok, miesiac, zmienil, data_modyfikacji")),
                                             true));
        SetParamInt(q, QStringLiteral("id_firma"), m.CompanyId);
        SetParamInt(q, QStringLiteral("id_wpisu"), m.EntryId);
        SetParamText(q, QStringLiteral("numer_dokumentu"), m.DocumentNumber);
        SetParamInt(q, QStringLiteral("rok_ujecia"), m.SourceYear);
        SetParamInt(q, QStringLiteral("miesiac_ujecia"), m.SourceMonth);
        SetParamInt(q, QStringLiteral("rok"), m.TargetYear);
        SetParamInt(q, QStringLiteral("miesiac"), m.TargetMonth);
        SetParamText(q, QStringLiteral("zmienil"), m.ChangedBy.left(50));
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), m.ChangedAt);
        m.Id = DbExecInsertReturningId(q);
        AMove = m;
    });
}

// Addressed by the entry, not by the id of the move. Removing a move that does not exist is not an
// error, and afterwards AddMove accepts the entry again.
void TVatUeRepository::DeleteMove(qint32 ACompanyId, qint32 AEntryId)
{
    RequireVatUeRight(false);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM vat_ue_przeniesienie WHERE id_firma = :id_firma AND id_wpisu = :id_wpisu"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_wpisu"), AEntryId);
    q.ExecSQL();
}

bool TVatUeRepository::IsCorrectionInvoice(qint32 AInvoiceId)
{
    // The table may be absent from the database. The answer is then false, not an SQL error.
    if (AInvoiceId < 1 || !TableExists(*FConnection, QStringLiteral("faktura_korygowana")))
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_korygowana WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    q.Open();
    // COUNT gives exactly one row, also for no matches, so no test for the end of the data is
    // needed.
    return q.Fields(0).AsInteger() > 0;
}

// Finds the month of the original transaction in two steps: first the corrected invoice, then its
// entry in the VAT register, with the issue date as the fallback. An invoice issued on 2024-01-31
// but registered in February gives 2024-02; without an entry it gives 2024-01. True means only
// that a corrected invoice is recorded: when neither source has a date, the year and month stay 0,
// so the caller must test them.
bool TVatUeRepository::CorrectedPeriod(qint32 ACompanyId, qint32 AInvoiceId, qint32& AYear, qint32& AMonth)
{
    // Cleared first, so that no early return leaves an old period in the caller's variables.
    AYear = 0;
    AMonth = 0;
    if (AInvoiceId < 1 || !TableExists(*FConnection, QStringLiteral("faktura_korygowana")))
        return false;
    qint32 correctedId = 0;
    QString number;
    TDateTime issued = 0;
    {
        // The query lives in its own block and is gone before the next one starts; only the three
        // values it read are carried on.
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura_korygowana, numer, data_wystawienia FROM faktura_korygowana "
                                                "WHERE id_faktura = :id_faktura ORDER BY kolejnosc"));
        SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
        q.Open();
        // When several invoices are corrected at once, only the first by kolejnosc decides the
        // period.
        if (q.Eof())
            return false;
        correctedId = q.FieldByName(QStringLiteral("id_faktura_korygowana")).AsInteger();
        number = VatUeText(q.FieldByName(QStringLiteral("numer")));
        issued = VatUeDate(q.FieldByName(QStringLiteral("data_wystawienia")));
    }
    if (TableExists(*FConnection, QStringLiteral("rejestr_vat"))) {
        // Matches by id or by document number, within the company, because numbers can repeat
        // between companies. The earliest period comes first and is the one taken.
        TDbQuery q(*FConnection, QStringLiteral("SELECT rok, miesiac FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = 1 AND "
                                                "(id_faktura = :id_faktura OR numer_dokumentu = :numer) ORDER BY rok, miesiac"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        // A corrected invoice without an id is looked up by its number alone: -1 keeps the id
        // condition from matching rows that hold 0.
        SetParamInt(q, QStringLiteral("id_faktura"), correctedId < 1 ? -1 : correctedId);
        SetParamText(q, QStringLiteral("numer"), number);
        q.Open();
        if (!q.Eof()) {
            AYear = q.Fields(0).AsInteger();
            AMonth = q.Fields(1).AsInteger();
            return true;
        }
    }
    // Reached only when the register gave no period. The day is decoded because the call requires
    // it and is then dropped.
    if (issued != 0) {
        int d = 0;
        DecodeDate(issued, AYear, AMonth, d);
    }
    return true;
}
