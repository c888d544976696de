/*
 * Creates and migrates the tables of a document archive and reads and writes their rows, on SQL
 * Server or SQLite. Document lookups share one SELECT, to which ReadDocuments appends a condition
 * and from which ReadArchiveDocument builds each record, while SaveDocument goes the other way
 * through BindArchiveDocument. Recognised text sits in a table of its own with at most one row per
 * document, and hand-corrected lines in a column that the shared SELECT leaves out. Methods that
 * change rows check the session user's right first, and those that touch several tables run in one
 * transaction. The schema must exist before any row method is called, and the connection is
 * borrowed, so it has to outlive the repository.
 */
#include "archive/store/uDocumentRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// The key under which the steps are registered and later migrated. It must stay above
// DocumentMigrationsRegistered, because namespace-level objects in one source are initialised from
// top to bottom and the registration already reads it.
const QString DocumentModule = QStringLiteral("Dokumenty");

QString DocumentProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Archiwum dokumentów działa w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString DocumentMissingMessage(qint32 AId) { return Format(QStringLiteral("Dokument o identyfikatorze %d nie istnieje."), AId); }

// Creates the document table and the settings table. The column widths set here are the limits
// that later writes have to respect.
void DocumentStep1(TDbConnection& C)
{
    // The step is registered with the global migrator and can run without a repository having
    // looked at the connection, so it checks the engine itself. Compact has its own test besides
    // the provider name.
    if (!TDocumentRepository::IsSupportedProvider(C.ProviderName()) || IsSqlServerCompact(C))
        throw EDocumentError(DocumentProviderMessage(DbEngineName(C)));
    const QString dt = DbDateTimeType(C);
    // The unique pair (id_firma, skrot) lets a company hold the same file content once, while
    // another company may hold it too. The CHECK ranges mirror the enum codes: a fifth state or a
    // kind with code 7 would be refused by the database until a migration widens the constraint.
    C.ExecSQL(QStringLiteral("CREATE TABLE dokument (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_firma ") + DbIntegerType(C)
              + QStringLiteral(" NOT NULL, stan ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, rodzaj ") + DbSmallIntType(C)
              + QStringLiteral(" NOT NULL, zrodlo ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, nazwa_pliku ") + DbVarCharType(C, 260)
              + QStringLiteral(" NOT NULL, rozmiar BIGINT NOT NULL, skrot ") + DbVarCharType(C, 64) + QStringLiteral(" NOT NULL, sciezka ")
              + DbVarCharType(C, 500) + QStringLiteral(" NOT NULL, liczba_stron ") + DbIntegerType(C) + QStringLiteral(", numer ")
              + DbVarCharType(C, 60) + QStringLiteral(", data_dokumentu ") + dt + QStringLiteral(", kontrahent_nip ") + DbVarCharType(C, 20)
              + QStringLiteral(", kontrahent_nazwa ") + DbVarCharType(C, 200) + QStringLiteral(", kwota DECIMAL(18,2), waluta ")
              + DbVarCharType(C, 3) + QStringLiteral(" NOT NULL, uwagi ") + DbVarCharType(C, 500) + QStringLiteral(", powiazanie_rodzaj ")
              + DbVarCharType(C, 50) + QStringLiteral(", powiazanie_id ") + DbIntegerType(C) + QStringLiteral(", dodal ")
              + DbVarCharType(C, 100) + QStringLiteral(", data_dodania ") + dt + QStringLiteral(" NOT NULL, zmienil ") + DbVarCharType(C, 100)
              + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_dokument_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"
                               ", CONSTRAINT uq_dokument_skrot UNIQUE (id_firma, skrot)"
                               ", CONSTRAINT ck_dokument_stan CHECK (stan BETWEEN 1 AND 4)"
                               ", CONSTRAINT ck_dokument_rodzaj CHECK (rodzaj BETWEEN 0 AND 6)"
                               ", CONSTRAINT ck_dokument_zrodlo CHECK (zrodlo BETWEEN 1 AND 4))"));
    // Matches the filter of GetDocuments, which fixes the company and then narrows and sorts by
    // the date of adding.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_dokument_firma_data ON dokument (id_firma, data_dodania)"));
    // Nothing in the table limits it to one row; SetFolder keeps it so by updating when a row is
    // present.
    C.ExecSQL(QStringLiteral("CREATE TABLE dokument_ustawienie (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", katalog ")
              + DbVarCharType(C, 500) + QStringLiteral(", zmienil ") + DbVarCharType(C, 100) + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(")"));
}

// The document id is the primary key, so a document has at most one recognition and a new one must
// replace the old. The foreign key has no cascade, which is why DeleteDocument removes this row
// before the document.
void DocumentStep2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE dokument_tekst (id_dokument ") + DbIntegerType(C) + QStringLiteral(" NOT NULL PRIMARY KEY, tekst ")
              + DbTextType(C) + QStringLiteral(", silnik ") + DbVarCharType(C, 20) + QStringLiteral(" NOT NULL, jezyk ") + DbVarCharType(C, 10)
              + QStringLiteral(", pewnosc DECIMAL(5,1), liczba_stron ") + DbIntegerType(C) + QStringLiteral(", rozpoznal ")
              + DbVarCharType(C, 100) + QStringLiteral(", data_rozpoznania ") + DbDateTimeType(C)
              + QStringLiteral(" NOT NULL, CONSTRAINT fk_dokument_tekst_dokument FOREIGN KEY (id_dokument) REFERENCES dokument (id))"));
}

// The column is nullable, so rows written before this step stay valid without a default.
void DocumentStep3(TDbConnection& C) { C.ExecSQL(QStringLiteral("ALTER TABLE dokument_tekst ADD uklad ") + DbTextType(C)); }

// The corrected lines belong to dokument and not to dokument_tekst, so they survive when
// SaveRecognition deletes and rewrites the text row.
void DocumentStep4(TDbConnection& C) { C.ExecSQL(QStringLiteral("ALTER TABLE dokument ADD pozycje ") + DbTextType(C)); }

// One template per company and supplier number: the unique pair (id_firma, nip_dostawcy) refuses a
// second one.
void DocumentStep5(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE dokument_wzorzec (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_firma ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, nip_dostawcy ") + DbVarCharType(C, 20) + QStringLiteral(" NOT NULL, nazwa ")
              + DbVarCharType(C, 200) + QStringLiteral(", dane ") + DbTextType(C) + QStringLiteral(", liczba_uzyc ") + DbIntegerType(C)
              + QStringLiteral(" NOT NULL, liczba_trafien ") + DbIntegerType(C) + QStringLiteral(" NOT NULL, data_uzycia ") + dt
              + QStringLiteral(", utworzyl ") + DbVarCharType(C, 100) + QStringLiteral(", data_utworzenia ") + dt + QStringLiteral(" NOT NULL, zmienil ")
              + DbVarCharType(C, 100) + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_dokument_wzorzec_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"
                               ", CONSTRAINT uq_dokument_wzorzec UNIQUE (id_firma, nip_dostawcy))"));
}

void DocumentStep6(TDbConnection& C)
{
    // The width of 36 is repeated as a cut in BindArchiveDocument; change both together.
    C.ExecSQL(QStringLiteral("ALTER TABLE dokument ADD numer_ksef ") + DbVarCharType(C, 36));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_dokument_numer_ksef ON dokument (id_firma, numer_ksef)"));
    C.ExecSQL(QStringLiteral("ALTER TABLE dokument_tekst ADD kody_qr ") + DbTextType(C));
}

// Registers the steps while static objects are being initialised, so the global migrator knows the
// module even if no repository is ever constructed.
const bool DocumentMigrationsRegistered = RegisterDocumentMigrations();

// The LEFT JOIN keeps documents that have no recognition yet, and it cannot double a document
// because id_dokument is the primary key of the joined table. The trailing space matters, since
// conditions are appended directly. A column added here also needs a line in ReadArchiveDocument.
const QString DocumentColumns = QStringLiteral(
    "SELECT d.id, d.id_firma, d.stan, d.rodzaj, d.zrodlo, d.nazwa_pliku, d.rozmiar, d.skrot, d.sciezka, d.liczba_stron, d.numer, "
    "d.data_dokumentu, d.kontrahent_nip, d.kontrahent_nazwa, d.kwota, d.waluta, d.uwagi, d.numer_ksef, d.powiazanie_rodzaj, "
    "d.powiazanie_id, d.dodal, d.data_dodania, d.zmienil, d.data_modyfikacji, t.data_rozpoznania AS rozpoznano "
    "FROM dokument d LEFT JOIN dokument_tekst t ON t.id_dokument = d.id ");

// Turns the current row into a record without moving the query. Null dates become 0, which the
// rest of this code treats as "not set".
TArchiveDocument ReadArchiveDocument(const TDbQuery& Q)
{
    const auto f = [&Q](const char* AName) -> const TDbField& { return Q.FieldByName(QString::fromLatin1(AName)); };
    TArchiveDocument d;
    d.Id = f("id").AsInteger();
    d.CompanyId = f("id_firma").AsInteger();
    d.State = DocumentStateFromCode(f("stan").AsInteger());
    d.Kind = DocumentKindFromCode(f("rodzaj").AsInteger());
    d.Source = DocumentSourceFromCode(f("zrodlo").AsInteger());
    d.FileName = f("nazwa_pliku").AsString();
    d.Size = f("rozmiar").AsInt64();
    d.Sha256 = f("skrot").AsString();
    d.RelativePath = f("sciezka").AsString();
    d.PageCount = f("liczba_stron").AsInteger();
    d.Number = f("numer").AsString();
    // Only the day is kept, so a time of day stored in the column does not reach the caller.
    d.DocumentDate = f("data_dokumentu").IsNull() ? 0 : DateOf(f("data_dokumentu").AsDateTime());
    d.ContractorNip = f("kontrahent_nip").AsString();
    d.ContractorName = f("kontrahent_nazwa").AsString();
    // HasAmount is what separates a missing amount from a real zero, because GrossAmount is a
    // zero-like default in the first case.
    d.HasAmount = !f("kwota").IsNull();
    d.GrossAmount = d.HasAmount ? f("kwota").AsCurrency() : Currency();
    d.CurrencyCode = f("waluta").AsString();
    d.Notes = f("uwagi").AsString();
    d.KsefNumber = f("numer_ksef").AsString();
    d.LinkKind = f("powiazanie_rodzaj").AsString();
    d.LinkId = f("powiazanie_id").AsInteger();
    d.AddedBy = f("dodal").AsString();
    d.AddedAt = f("data_dodania").IsNull() ? 0 : f("data_dodania").AsDateTime();
    d.ModifiedBy = f("zmienil").AsString();
    d.ModifiedAt = f("data_modyfikacji").IsNull() ? 0 : f("data_modyfikacji").AsDateTime();
    // Comes from the joined text row, so 0 also means that the document has not been recognised.
    d.RecognizedAt = f("rozpoznano").IsNull() ? 0 : f("rozpoznano").AsDateTime();
    return d;
}

// Serves both statements of SaveDocument, with parameters named after their columns. The UPDATE
// does not name zrodlo, nazwa_pliku, rozmiar, skrot, sciezka, dodal or data_dodania, so the values
// given for them here take effect on insert only.
void BindArchiveDocument(TDbQuery& Q, const TArchiveDocument& D)
{
    SetParamInt(Q, QStringLiteral("id_firma"), D.CompanyId);
    SetParamSmallInt(Q, QStringLiteral("stan"), static_cast<qint16>(DocumentStateCode(D.State)));
    SetParamSmallInt(Q, QStringLiteral("rodzaj"), static_cast<qint16>(DocumentKindCode(D.Kind)));
    SetParamSmallInt(Q, QStringLiteral("zrodlo"), static_cast<qint16>(DocumentSourceCode(D.Source)));
    SetParamText(Q, QStringLiteral("nazwa_pliku"), D.FileName);
    SetParamInt64(Q, QStringLiteral("rozmiar"), D.Size);
    SetParamText(Q, QStringLiteral("skrot"), D.Sha256);
    SetParamText(Q, QStringLiteral("sciezka"), D.RelativePath);
    SetParamIntOrNull(Q, QStringLiteral("liczba_stron"), D.PageCount);
    SetParamText(Q, QStringLiteral("numer"), D.Number);
    SetParamDate(Q, QStringLiteral("data_dokumentu"), D.DocumentDate);
    SetParamText(Q, QStringLiteral("kontrahent_nip"), D.ContractorNip);
    SetParamText(Q, QStringLiteral("kontrahent_nazwa"), D.ContractorName);
    // The column is DECIMAL(18,2), hence two places. Without an amount a typed null is written,
    // which ReadArchiveDocument turns back into HasAmount = false.
    if (D.HasAmount)
        SetParamCurrency(Q, QStringLiteral("kwota"), D.GrossAmount.Round(2));
    else
        SetParamNull(Q, QStringLiteral("kwota"), TFieldType::Currency);
    SetParamText(Q, QStringLiteral("waluta"), D.CurrencyCode);
    SetParamText(Q, QStringLiteral("uwagi"), D.Notes);
    // Cut to the column width from step 6, so a longer value loses its tail instead of exceeding
    // the column.
    SetParamText(Q, QStringLiteral("numer_ksef"), D.KsefNumber.left(36));
    SetParamText(Q, QStringLiteral("powiazanie_rodzaj"), D.LinkKind);
    SetParamIntOrNull(Q, QStringLiteral("powiazanie_id"), D.LinkId);
    SetParamText(Q, QStringLiteral("dodal"), D.AddedBy);
    SetParamDate(Q, QStringLiteral("data_dodania"), D.AddedAt);
    SetParamText(Q, QStringLiteral("zmienil"), D.ModifiedBy);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), D.ModifiedAt);
}

// Own transaction, or the caller's when one is open.
void DocumentInTransaction(TDbConnection& C, const std::function<void()>& AWork)
{
    // Decided before anything is started: when the caller already has a transaction open, this
    // function neither commits nor rolls back, and the caller settles the outcome.
    const bool own = !C.InTransaction();
    if (own)
        C.StartTransaction();
    try {
        AWork();
        // The commit is inside the try block, so a commit that throws is followed by a rollback as
        // well.
        if (own)
            C.Commit();
    } catch (...) {
        if (own) {
            try {
                C.Rollback();
            } catch (const Exception&) {
                // the write's own error is the one to report
            }
        }
        // The inner handler has finished by now, so this rethrows the exception of the work or the
        // commit, not that of the rollback. Under a caller's transaction it is also the signal to
        // roll back.
        throw;
    }
}

} // namespace

// The result is always true and exists so that a constant can be initialised with it. Repeated
// calls, from the static initialiser and from CreateSchema, stop at the HasModule test and do not
// add the steps twice.
bool RegisterDocumentMigrations()
{
    // The company module comes first because the document tables have foreign keys to firma.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(DocumentModule))
        return true;
    // The numbers carry a dependency: step 3 alters the table made by step 2, step 4 the one made
    // by step 1, and step 6 both. A further schema change belongs in a new step after these.
    m.AddProc(DocumentModule, 1, QStringLiteral("Dokumenty - archiwum skanów i ustawienia"), DocumentStep1);
    m.AddProc(DocumentModule, 2, QStringLiteral("Dokumenty - tekst rozpoznany (OCR) w archiwum"), DocumentStep2);
    m.AddProc(DocumentModule, 3, QStringLiteral("Dokumenty - układ stron rozpoznania (pozycje dokumentu zakupu)"), DocumentStep3);
    m.AddProc(DocumentModule, 4, QStringLiteral("Dokumenty - pozycje poprawione ręcznie"), DocumentStep4);
    m.AddProc(DocumentModule, 5, QStringLiteral("Dokumenty - wzorce dostawców"), DocumentStep5);
    m.AddProc(DocumentModule, 6, QStringLiteral("Dokumenty - numer KSeF i kody QR ze skanu"), DocumentStep6);
    return true;
}

// Raises when the right is missing. The methods that change rows call it before their first
// statement, so a refused call leaves the data untouched.
void RequireDocumentRight(TUserPermission ARight)
{
    RequireSessionRight(QString::fromLatin1(DocumentsFunctionCode), ARight);
}

bool TDocumentRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

TDocumentRepository::TDocumentRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)DocumentMigrationsRegistered;
    // The null test must precede the provider test, which dereferences the pointer. The company
    // repository is built last, once the connection has passed both.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium dokumentów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw EDocumentError(DocumentProviderMessage(FConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(FConnection);
}

// Looks only for the table of step 1, so true does not tell whether the later steps have run.
bool TDocumentRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("dokument")); }

void TDocumentRepository::CreateSchema()
{
    // Has to run first: the foreign keys in steps 1 and 5 need the table firma to exist.
    FCompanies->CreateSchema();
    RegisterDocumentMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, DocumentModule, error))
        throw EDocumentError(error);
}

// Returns the row with the lowest id, or an empty string when no folder has been saved yet.
QString TDocumentRepository::GetFolder()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT katalog FROM dokument_ustawienie ORDER BY id"));
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
}

// Keeps a single settings row. The UPDATE has no WHERE clause, so it relies on that row being the
// only one.
void TDocumentRepository::SetFolder(const QString& AFolder, const QString& AUser)
{
    RequireDocumentRight(TUserPermission::upEdit);
    TDbQuery count(*FConnection, QStringLiteral("SELECT COUNT(*) FROM dokument_ustawienie"));
    count.Open();
    const bool exists = count.Fields(0).AsInteger() > 0;
    // Both statements use the same three parameter names, so the binding below fits either of
    // them.
    TDbQuery q(*FConnection, exists ? QStringLiteral("UPDATE dokument_ustawienie SET katalog = :katalog, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji")
                                    : QStringLiteral("INSERT INTO dokument_ustawienie (katalog, zmienil, data_modyfikacji) VALUES (:katalog, :zmienil, :data_modyfikacji)"));
    SetParamText(q, QStringLiteral("katalog"), AFolder.trimmed());
    SetParamText(q, QStringLiteral("zmienil"), AUser);
    SetParamDate(q, QStringLiteral("data_modyfikacji"), Now());
    q.ExecSQL();
}

// ACondition is pasted into the SQL and must use the aliases d and t; values belong in parameters
// set by ABind. ABind runs before the query is opened and may be empty when the condition has no
// parameters.
TArchiveDocuments TDocumentRepository::ReadDocuments(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind)
{
    TDbQuery q(*FConnection, DocumentColumns + ACondition);
    if (ABind)
        ABind(q);
    TArchiveDocuments documents;
    for (q.Open(); !q.Eof(); q.Next())
        documents.push_back(ReadArchiveDocument(q));
    return documents;
}

// Builds the condition from the filter parts that are set. A date of 0 leaves that end of the
// range open, and an empty set of states means no restriction by state.
TArchiveDocuments TDocumentRepository::GetDocuments(const TDocumentFilter& AFilter)
{
    QString condition = QStringLiteral("WHERE d.id_firma = :id_firma");
    if (AFilter.DateFrom != 0)
        condition += QStringLiteral(" AND d.data_dodania >= :od");
    // The upper bound is exclusive and is bound as the day after DateTo, so the whole last day
    // counts. With DateTo at day 45000 the bound is 45001, and a document added at 45000.99 is
    // still found.
    if (AFilter.DateTo != 0)
        condition += QStringLiteral(" AND d.data_dodania < :do");
    if (!AFilter.States.empty()) {
        QStringList codes;
        for (TDocumentState state : AFilter.States) // std::set keeps them ascending
            codes << QString::number(DocumentStateCode(state));
        // The codes are integers made from the enum, so they can go straight into the text, where
        // a varying number of parameters would be awkward. States with codes 1 and 3 give "IN (1,
        // 3)".
        condition += QStringLiteral(" AND d.stan IN (") + codes.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    // The id settles the order of documents added at the same moment, so the list does not shuffle
    // between calls.
    condition += QStringLiteral(" ORDER BY d.data_dodania DESC, d.id DESC");
    return ReadDocuments(condition, [&AFilter](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), AFilter.CompanyId);
        // These tests must repeat the ones above exactly, so that a parameter is bound only when
        // the text contains it.
        if (AFilter.DateFrom != 0)
            SetParamDateTime(Q, QStringLiteral("od"), DateOf(AFilter.DateFrom));
        if (AFilter.DateTo != 0)
            SetParamDateTime(Q, QStringLiteral("do"), DateOf(AFilter.DateTo) + 1);
    });
}

// Covers every company, oldest id first, and passes an empty binder because the text has no
// parameters.
TArchiveDocuments TDocumentRepository::GetAllDocuments() { return ReadDocuments(QStringLiteral("ORDER BY d.id"), {}); }

bool TDocumentRepository::FindDocument(qint32 AId, TArchiveDocument& ADocument)
{
    // Cleared first, so a caller that ignores a false result sees an empty document and not the
    // previous one. The other Find methods do the same with their output.
    ADocument = TArchiveDocument();
    const TArchiveDocuments found = ReadDocuments(QStringLiteral("WHERE d.id = :id"), [AId](TDbQuery& Q) { SetParamInt(Q, QStringLiteral("id"), AId); });
    if (found.empty())
        return false;
    ADocument = found.front();
    return true;
}

bool TDocumentRepository::FindBySha256(qint32 ACompanyId, const QString& ASha256, TArchiveDocument& ADocument)
{
    ADocument = TArchiveDocument();
    const TArchiveDocuments found = ReadDocuments(QStringLiteral("WHERE d.id_firma = :id_firma AND d.skrot = :skrot"), [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
        // SaveDocument stores the hash in lower case, so the search value is folded the same way.
        // The unique pair of company and hash allows one match at most.
        SetParamText(Q, QStringLiteral("skrot"), ASha256.toLower());
    });
    if (found.empty())
        return false;
    ADocument = found.front();
    return true;
}

bool TDocumentRepository::FindByLink(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId, TArchiveDocument& ADocument)
{
    ADocument = TArchiveDocument();
    // A blank kind or an id of 0 or less stands for no link, so it is answered without a query and
    // cannot match unlinked documents.
    if (ALinkKind.trimmed().isEmpty() || ALinkId <= 0)
        return false;
    // No constraint makes links unique. When several documents share one, the order by id makes
    // the lowest id win.
    const TArchiveDocuments found = ReadDocuments(
        QStringLiteral("WHERE d.id_firma = :id_firma AND d.powiazanie_rodzaj = :powiazanie_rodzaj AND d.powiazanie_id = :powiazanie_id ORDER BY d.id"),
        [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
            SetParamText(Q, QStringLiteral("powiazanie_rodzaj"), ALinkKind.trimmed());
            SetParamInt(Q, QStringLiteral("powiazanie_id"), ALinkId);
        });
    if (found.empty())
        return false;
    ADocument = found.front();
    return true;
}

bool TDocumentRepository::RelativePathInUse(const QString& ARelativePath, qint32 AExceptId)
{
    // Separators are unified on both sides, since SetRelativePath stores the path as given: a row
    // with "a\b.pdf" matches a search for "a/b.pdf". There is deliberately no company in the
    // condition.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM dokument WHERE REPLACE(sciezka, '\\', '/') = :sciezka AND id <> :id"));
    QString path = ARelativePath.trimmed();
    path.replace(u'\\', u'/');
    SetParamText(q, QStringLiteral("sciezka"), path);
    SetParamInt(q, QStringLiteral("id"), AExceptId);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

int TDocumentRepository::DocumentCount(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM dokument WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    return q.Fields(0).AsInteger();
}

// An Id of 0 means a new document and decides both the required right and the statement. The work
// is done on a copy, so if anything throws, the caller's document is unchanged.
void TDocumentRepository::SaveDocument(TArchiveDocument& ADocument)
{
    RequireDocumentRight(ADocument.Id != 0 ? TUserPermission::upEdit : TUserPermission::upAdd);
    TArchiveDocument d = ADocument.Normalized();
    d.Sha256 = d.Sha256.toLower();
    // Rounded here as well as when binding, so the document handed back carries the amount that
    // was written: 12.3456 comes back as 12.35.
    if (d.HasAmount)
        d.GrossAmount = d.GrossAmount.Round(2);
    if (d.Id != 0) {
        d.ModifiedAt = Now();
        // The file's name, size, hash, path and source, and who added it and when, are left out
        // and so cannot be changed by an edit. The path has SetRelativePath and the corrected
        // lines have SaveLines.
        TDbQuery q(*FConnection,
                   QStringLiteral("UPDATE dokument SET stan = :stan, rodzaj = :rodzaj, liczba_stron = :liczba_stron, numer = :numer, "
                                  "data_dokumentu = :data_dokumentu, kontrahent_nip = :kontrahent_nip, kontrahent_nazwa = :kontrahent_nazwa, "
                                  "kwota = :kwota, waluta = :waluta, uwagi = :uwagi, numer_ksef = :numer_ksef, powiazanie_rodzaj = :powiazanie_rodzaj, "
                                  "powiazanie_id = :powiazanie_id, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji "
                                  "WHERE id = :id AND id_firma = :id_firma"));
        BindArchiveDocument(q, d);
        SetParamInt(q, QStringLiteral("id"), d.Id);
        q.ExecSQL();
        // The company is part of the WHERE clause, so an id that belongs to another company is
        // reported as missing too.
        if (q.RowsAffected() == 0)
            throw EDocumentError(DocumentMissingMessage(d.Id));
    } else {
        // A date supplied by the caller is kept; only 0 is replaced by the current time.
        if (d.AddedAt == 0)
            d.AddedAt = Now();
        // The column list has to agree with the parameter names in BindArchiveDocument. A new
        // column must be added in both, and in the UPDATE above if it may be edited.
        d.Id = DbInsertReturningId(
            *FConnection, QStringLiteral("dokument"),
            DbColumnList(QStringLiteral("id_firma, stan, rodzaj, zrodlo, nazwa_pliku, rozmiar, skrot, sciezka, liczba_stron, numer, "
                                        "data_dokumentu, kontrahent_nip, kontrahent_nazwa, kwota, waluta, uwagi, numer_ksef, "
                                        "powiazanie_rodzaj, powiazanie_id, dodal, data_dodania, zmienil, data_modyfikacji")),
            [&](TDbQuery& q) { BindArchiveDocument(q, d); });
    }
    ADocument = d;
}

// Removes the database rows only; the file that sciezka points to is not touched here.
void TDocumentRepository::DeleteDocument(qint32 AId)
{
    RequireDocumentRight(TUserPermission::upDelete);
    TArchiveDocument existing;
    if (!FindDocument(AId, existing))
        throw EDocumentError(DocumentMissingMessage(AId));
    DocumentInTransaction(*FConnection, [&] {
        // The text row goes first because its foreign key would block deleting the document. If
        // the second statement fails, the transaction brings the text back.
        for (const char* sql : {"DELETE FROM dokument_tekst WHERE id_dokument = :id", "DELETE FROM dokument WHERE id = :id"}) {
            TDbQuery q(*FConnection, QString::fromLatin1(sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
    });
}

// Writes the path alone, without stamping zmienil or data_modyfikacji. An unknown id matches no
// row and raises nothing, unlike in SaveDocument.
void TDocumentRepository::SetRelativePath(qint32 AId, const QString& ARelativePath)
{
    RequireDocumentRight(TUserPermission::upEdit);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE dokument SET sciezka = :sciezka WHERE id = :id"));
    SetParamText(q, QStringLiteral("sciezka"), ARelativePath);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Replaces the document's recognition as a whole: the old row is deleted and a new one inserted,
// so nothing of the earlier result is merged in. Doing both in one transaction means a failed
// insert does not lose the old text.
void TDocumentRepository::SaveRecognition(const TDocumentRecognition& ARecognition)
{
    RequireDocumentRight(TUserPermission::upEdit);
    TArchiveDocument existing;
    // Checked up front to give a readable message; otherwise the foreign key would reject the
    // insert with a database error.
    if (!FindDocument(ARecognition.DocumentId, existing))
        throw EDocumentError(DocumentMissingMessage(ARecognition.DocumentId));
    DocumentInTransaction(*FConnection, [&] {
        {
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM dokument_tekst WHERE id_dokument = :id_dokument"));
            SetParamInt(q, QStringLiteral("id_dokument"), ARecognition.DocumentId);
            q.ExecSQL();
        }
        TDbQuery q(*FConnection, QStringLiteral("INSERT INTO dokument_tekst (id_dokument, tekst, silnik, jezyk, pewnosc, liczba_stron, rozpoznal, "
                                                "data_rozpoznania, uklad, kody_qr) VALUES (:id_dokument, :tekst, :silnik, :jezyk, :pewnosc, "
                                                ":liczba_stron, :rozpoznal, :data_rozpoznania, :uklad, :kody_qr)"));
        SetParamInt(q, QStringLiteral("id_dokument"), ARecognition.DocumentId);
        SetParamMemo(q, QStringLiteral("tekst"), ARecognition.Text);
        SetParamMemo(q, QStringLiteral("uklad"), ARecognition.Layout);
        SetParamMemo(q, QStringLiteral("kody_qr"), ARecognition.QrCodes);
        // The engine, language and user names are cut to the widths of their columns in step 2.
        SetParamText(q, QStringLiteral("silnik"), ARecognition.Engine.left(20));
        SetParamText(q, QStringLiteral("jezyk"), ARecognition.Language.left(10));
        // A negative confidence means unknown and is stored as null, which FindRecognition turns
        // back into -1. Zero is a real value and is kept.
        if (ARecognition.Confidence >= 0) {
            // One decimal, halves to the even neighbour, taken from the shortest decimal form of the double.
            const Currency tenths = Currency::FromDouble(ARecognition.Confidence).Round(1, TRoundingMode::HalfEven);
            // For example, 87.25 is stored as 87.2 and 87.35 as 87.4.
            SetParamCurrency(q, QStringLiteral("pewnosc"), tenths);
        } else {
            SetParamNull(q, QStringLiteral("pewnosc"), TFieldType::Currency);
        }
        SetParamIntOrNull(q, QStringLiteral("liczba_stron"), ARecognition.PageCount);
        SetParamText(q, QStringLiteral("rozpoznal"), ARecognition.RecognizedBy.left(100));
        // The column is NOT NULL, so a missing time is filled with the current one.
        SetParamDate(q, QStringLiteral("data_rozpoznania"), ARecognition.RecognizedAt != 0 ? ARecognition.RecognizedAt : Now());
        q.ExecSQL();
        // The document row has its own page count, brought in line within the same transaction. A
        // count of 0 is skipped, so a recognition without one does not wipe the number already
        // known.
        if (ARecognition.PageCount > 0) {
            TDbQuery u(*FConnection, QStringLiteral("UPDATE dokument SET liczba_stron = :liczba_stron WHERE id = :id"));
            SetParamInt(u, QStringLiteral("liczba_stron"), ARecognition.PageCount);
            SetParamInt(u, QStringLiteral("id"), ARecognition.DocumentId);
            u.ExecSQL();
        }
    });
}

// Returns false when the document has no recognition, which looks the same as an id that does not
// exist.
bool TDocumentRepository::FindRecognition(qint32 ADocumentId, TDocumentRecognition& ARecognition)
{
    ARecognition = TDocumentRecognition();
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_dokument, tekst, silnik, jezyk, pewnosc, liczba_stron, rozpoznal, data_rozpoznania, "
                                            "uklad, kody_qr FROM dokument_tekst WHERE id_dokument = :id"));
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    q.Open();
    if (q.Eof())
        return false;
    const auto f = [&q](const char* AName) -> const TDbField& { return q.FieldByName(QString::fromLatin1(AName)); };
    ARecognition.DocumentId = f("id_dokument").AsInteger();
    ARecognition.Text = f("tekst").AsString();
    ARecognition.Engine = f("silnik").AsString();
    ARecognition.Language = f("jezyk").AsString();
    ARecognition.Confidence = f("pewnosc").IsNull() ? -1 : f("pewnosc").AsCurrency().ToDouble();
    ARecognition.PageCount = f("liczba_stron").AsInteger();
    ARecognition.RecognizedBy = f("rozpoznal").AsString();
    ARecognition.RecognizedAt = f("data_rozpoznania").IsNull() ? 0 : f("data_rozpoznania").AsDateTime();
    ARecognition.Layout = f("uklad").AsString();
    ARecognition.QrCodes = f("kody_qr").AsString();
    return true;
}

bool TDocumentRepository::FindLines(qint32 ADocumentId, QString& AText)
{
    AText.clear();
    TDbQuery q(*FConnection, QStringLiteral("SELECT pozycje FROM dokument WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    q.Open();
    // A missing document, a null and blank text all count as having no corrected lines, so the
    // caller cannot tell them apart.
    if (q.Eof() || q.Fields(0).IsNull() || q.Fields(0).AsString().trimmed().isEmpty())
        return false;
    AText = q.Fields(0).AsString();
    return true;
}

// Stores the text in the document row and stamps who changed it and when. Saving blank text in
// effect withdraws the corrections, because FindLines then returns false.
void TDocumentRepository::SaveLines(qint32 ADocumentId, const QString& AText, const QString& AUser)
{
    RequireDocumentRight(TUserPermission::upEdit);
    TArchiveDocument existing;
    // Without this check an unknown id would update no row and the corrections would be lost
    // without an error.
    if (!FindDocument(ADocumentId, existing))
        throw EDocumentError(DocumentMissingMessage(ADocumentId));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE dokument SET pozycje = :pozycje, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji WHERE id = :id"));
    SetParamMemo(q, QStringLiteral("pozycje"), AText.trimmed());
    SetParamText(q, QStringLiteral("zmienil"), AUser.left(100));
    SetParamDate(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    q.ExecSQL();
}
