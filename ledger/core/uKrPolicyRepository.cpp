/*
 * Stores the versions of a year's accounting policy and their section texts, and moves a version
 * from draft to adopted. A draft starts as a numbered row plus one text per section, taken from
 * the templates or from customised texts of the latest adopted version; texts and options are then
 * edited until adoption closes the version to these methods. Public writes check the permission
 * first, then the draft state, and carry the wersja they read into the UPDATE, so a concurrent
 * save ends in a conflict error. The schema and the year usage check must be registered under one
 * module key before the tables are used.
 */
#include "ledger/core/uKrPolicyRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "db/uDbWrite.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"

namespace {

// The key shared by the migrator and the year usage check; registering and unregistering must use
// the same one.
const QString KrPolicyModule = QStringLiteral("VerbilDokumentacja");

const QString KrPolicyVersionConflictText = QString::fromUtf8(
    "Wersję dokumentacji zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");

// One message for both places where a stale section text is noticed: the check before the write in
// CheckStoredText and the versioned update in UpdateText.
QString KrPolicyTextConflict(TKrPolicySection ASection)
{
    return Format(QStringLiteral("Sekcję „%s” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."),
                  KrPolicySectionTitle(ASection));
}

// Can be called repeatedly: HasModule keeps the migration from being added twice. That matters
// because both RegisterKrPolicyModule and CreateSchema call it, in whatever order the program
// happens to run them.
bool RegisterKrPolicyMigrations()
{
    // The books' migrations come first because the policy tables have foreign keys into kr_rok and
    // firma.
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrPolicyModule))
        m.AddProc(KrPolicyModule, 1,
                  QString::fromUtf8("Księgi rachunkowe: dokumentacja zasad (polityki) rachunkowości - wersje i teksty sekcji"),
                  CreateKrPolicyTablesV1);
    return true;
}

} // namespace

// The numeric defaults and CHECK ranges repeat the stored codes, which are the enum ordinal plus
// one: metoda_zapasow defaults to 2, that is kpmFifo with ordinal 1, and BETWEEN 1 AND 4 covers
// the four stock methods. A new enum value therefore needs its CHECK widened too, or its rows are
// refused. The queries below also use id, wersja and the created and modified columns, which are
// not listed here and so depend on DbCreateTable.
void CreateKrPolicyTablesV1(TDbConnection& C)
{
    // Column types are asked of the connection because the same schema has to be created on
    // different database engines.
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString amount = QStringLiteral("DECIMAL(18,2)");
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    // The unique pair (id_kr_rok, numer) stops two workstations from storing the same version
    // number for one year, since LastNumber is read before the insert. The lengths 200, 300 and
    // 2000 are the ones Adopt cuts its texts to, so change them together.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_dokumentacja"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("numer"), small, true) + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("data_przyjecia"), date, false) + DbColumn(QStringLiteral("data_od"), date, false)
            + DbColumn(QStringLiteral("podstawa"), text(200), false) + DbColumn(QStringLiteral("przyjal"), text(300), false)
            + DbColumn(QStringLiteral("opis_zmian"), text(2000), false)
            + DbColumn(QStringLiteral("data_eksploatacji"), date, false)
            + DbColumn(QStringLiteral("prog_istotnosci"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("wartosc_niskocenna"), amount, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("metoda_zapasow"), small, true, QStringLiteral("2"))
            + DbColumn(QStringLiteral("metoda_walut"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("stawki_amortyzacji"), small, true, QStringLiteral("1")),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_dokumentacja_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_dokumentacja_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_dokumentacja_numer UNIQUE (id_kr_rok, numer)"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_stan CHECK (stan IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_zapasy CHECK (metoda_zapasow BETWEEN 1 AND 4)"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_waluty CHECK (metoda_walut IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_amortyzacja CHECK (stawki_amortyzacji IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_kwoty CHECK (prog_istotnosci >= 0 AND wartosc_niskocenna >= 0)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_dokumentacja_firma ON kr_dokumentacja (id_firma)"));

    // Created second because it references kr_dokumentacja. The unique pair allows one row per
    // section code in a version, which the lookups by section rely on. The section is stored as
    // its code, not its ordinal, so reordering the enum leaves old rows readable.
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_dokumentacja_sekcja"),
        DbColumn(QStringLiteral("id_kr_dokumentacja"), integer, true) + DbColumn(QStringLiteral("sekcja"), text(30), true)
            + DbColumn(QStringLiteral("tresc"), DbTextType(C), false)
            + DbColumn(QStringLiteral("wlasny"), small, true, QStringLiteral("0")),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_dokumentacja_sekcja_dok FOREIGN KEY (id_kr_dokumentacja) REFERENCES kr_dokumentacja (id)"),
         QStringLiteral("CONSTRAINT uq_kr_dokumentacja_sekcja UNIQUE (id_kr_dokumentacja, sekcja)"),
         QStringLiteral("CONSTRAINT ck_kr_dokumentacja_sekcja_wlasny CHECK (wlasny IN (0, 1))")}));
}

// Answers the usage check with a phrase saying what the year has, or with an empty string when no
// version, draft or adopted, refers to it.
QString KrPolicyYearUsage(TDbConnection& AConnection, qint32 AYearId)
{
    // The check can be registered while the open database has no policy tables yet; without this
    // test the SELECT would fail there instead of reporting no usage.
    if (!TableExists(AConnection, QStringLiteral("kr_dokumentacja")))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja WHERE id_kr_rok = :id"));
    SetParamInt(q, QStringLiteral("id"), AYearId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("ma dokumentację zasad (polityki) rachunkowości") : QString();
}

// Adds the migration and the usage check; CreateSchema covers only the first, so the check is
// missing until this has run.
bool RegisterKrPolicyModule()
{
    RegisterKrPolicyMigrations();
    TKrRepository::RegisterYearUsageCheck(KrPolicyModule, KrPolicyYearUsage);
    return true;
}

// Removes the usage check only; the migration stays registered in the global migrator.
void UnregisterKrPolicyModule() { TKrRepository::UnregisterYearUsageCheck(KrPolicyModule); }

// ---- Repository ----

TKrPolicyRepository::TKrPolicyRepository(TKrRepository* ABooks) : FBooks(ABooks), FConnection(nullptr), FIsSqlServer(false)
{
    // Tested before the first use of the pointer, which is why FConnection and FIsSqlServer get
    // placeholder values in the initialiser list and their real ones below.
    if (!ABooks)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium dokumentacji zasad rachunkowości wymaga repozytorium ksiąg."));
    FConnection = &ABooks->Connection();
    // Compact is excluded here, so FIsSqlServer stands for the full server alone and
    // DatabaseCaption can tell the two apart.
    FIsSqlServer = ABooks->IsSqlServer() && !IsSqlServerCompact(*FConnection);
}

void TKrPolicyRepository::CreateSchema()
{
    // The books' own tables must exist first, as the policy tables reference them. The migrations
    // are registered again here so that the schema can be built without a prior call to
    // RegisterKrPolicyModule.
    FBooks->CreateSchema();
    RegisterKrPolicyMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrPolicyModule, error))
        throw EKrError(error);
}

// The result goes into the system description that the section templates are filled with, so a
// changed caption makes uncustomised texts differ from their template at the next SaveOptions.
QString TKrPolicyRepository::DatabaseCaption() const
{
    if (FIsSqlServer)
        return QStringLiteral("Microsoft SQL Server");
    if (IsSqlServerCompact(*FConnection))
        return QStringLiteral("Microsoft SQL Server Compact (baza lokalna)");
    if (IsSQLite(*FConnection))
        return QStringLiteral("SQLite (baza lokalna)");
    return DbEngineName(*FConnection);
}

TKrPolicySystemInfo TKrPolicyRepository::DetectSystem(const QString& AProgramName) const
{
    return BuildKrPolicySystemInfo(AProgramName, DatabaseCaption());
}

std::unique_ptr<TDbQuery> TKrPolicyRepository::NewQuery(const QString& ASql) const { return FBooks->NewQuery(ASql); }

// Time stamps and the reference date take their time from the books' repository, so both follow
// one clock.
TDateTime TKrPolicyRepository::CurrentTime() const { return FBooks->CurrentTime(); }

// Maps the current row and expects the query to stand on one, so callers test Eof first. It reads
// by column name, which is why the SELECT * queries can feed it. DateOf drops any time part,
// keeping later date comparisons on whole days.
TKrPolicyVersion TKrPolicyRepository::ReadVersion(const TDbQuery& Q) const
{
    const TDbRow QRow(Q);
    TKrPolicyVersion v;
    v.Id = QRow.Int("id");
    v.CompanyId = QRow.Int("id_firma");
    v.YearId = QRow.Int("id_kr_rok");
    v.Number = QRow.Int("numer");
    v.State = KrPolicyStateFromDb(QRow.Int("stan"));
    v.AdoptedAt = DateOf(QRow.DateTime("data_przyjecia"));
    v.ValidFrom = DateOf(QRow.DateTime("data_od"));
    v.Basis = QRow.Text("podstawa");
    v.AdoptedBy = QRow.Text("przyjal");
    v.ChangeNote = QRow.Text("opis_zmian");
    v.Options.SystemStartDate = DateOf(QRow.DateTime("data_eksploatacji"));
    v.Options.Materiality = KrFieldAsCurrency(QRow.Field("prog_istotnosci"));
    v.Options.LowValueLimit = KrFieldAsCurrency(QRow.Field("wartosc_niskocenna"));
    v.Options.StockMethod = KrPolicyStockMethodFromDb(QRow.Int("metoda_zapasow"));
    v.Options.FxOutflow = KrPolicyFxOutflowFromDb(QRow.Int("metoda_walut"));
    v.Options.Depreciation = KrPolicyDepreciationFromDb(QRow.Int("stawki_amortyzacji"));
    v.CreatedBy = QRow.Text("utworzyl");
    v.CreatedAt = QRow.DateTime("data_utworzenia");
    v.ModifiedBy = QRow.Text("zmienil");
    v.ModifiedAt = QRow.DateTime("data_modyfikacji");
    v.Version = QRow.Int("wersja");
    return v;
}

// Gives false for a section code this program does not know, leaving AText at its defaults.
// GetTexts skips such a row instead of failing, so an unknown section does not block the rest of
// the document.
bool TKrPolicyRepository::ReadText(const TDbQuery& Q, TKrPolicyText& AText) const
{
    const TDbRow QRow(Q);
    AText = TKrPolicyText();
    TKrPolicySection section = kpsBasis;
    if (!KrPolicySectionFromCode(QRow.Text("sekcja"), section))
        return false;
    AText.Id = QRow.Int("id");
    AText.VersionId = QRow.Int("id_kr_dokumentacja");
    AText.Section = section;
    AText.Text = QRow.Text("tresc");
    AText.Custom = QRow.Int("wlasny") == 1;
    AText.ModifiedBy = QRow.Text("zmienil");
    AText.ModifiedAt = QRow.DateTime("data_modyfikacji");
    // A row that was inserted but never updated has no modifier, so the creator and creation time
    // stand in. InsertText fills the record the same way, and a freshly saved text looks the same
    // as one read back.
    if (AText.ModifiedBy.isEmpty()) {
        AText.ModifiedBy = QRow.Text("utworzyl");
        AText.ModifiedAt = QRow.DateTime("data_utworzenia");
    }
    AText.Version = QRow.Int("wersja");
    return true;
}

TKrYear TKrPolicyRepository::RequireYear(qint32 AYearId)
{
    TKrYear year;
    if (!FBooks->FindYear(AYearId, year))
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    return year;
}

TKrPolicyVersion TKrPolicyRepository::RequireVersion(qint32 AId)
{
    TKrPolicyVersion v;
    if (!FindVersion(AId, v))
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono wersji dokumentacji zasad rachunkowości (id %d)."), AId));
    return v;
}

// The gate for changing an existing version: SaveText, RestoreTemplate, SaveOptions, Adopt and
// DeleteDraft pass through it. It reads the row again by id rather than relying on the caller's
// copy, whose state may be out of date, then checks the company and finally the draft state.
TKrPolicyVersion TKrPolicyRepository::RequireDraft(qint32 AId)
{
    const TKrPolicyVersion v = RequireVersion(AId);
    FBooks->RequireBooksCompany(v.CompanyId);
    if (!v.IsDraft())
        throw EKrPolicyError(Format(
            QStringLiteral("Wersja %d dokumentacji została przyjęta i nie może być zmieniana - utwórz nową wersję."), v.Number));
    return v;
}

// AVersion is reset first, so after false the caller holds defaults with Id 0 and not the data of
// an earlier lookup.
bool TKrPolicyRepository::FindVersion(qint32 AId, TKrPolicyVersion& AVersion)
{
    AVersion = TKrPolicyVersion();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_dokumentacja WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AVersion = ReadVersion(*q);
    return true;
}

TKrPolicyVersions TKrPolicyRepository::GetVersions(qint32 AYearId)
{
    TKrPolicyVersions versions;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_dokumentacja WHERE id_kr_rok = :id_kr_rok ORDER BY numer"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    for (q->Open(); !q->Eof(); q->Next())
        versions.append(ReadVersion(*q));
    return versions;
}

// Sorts by number descending and reads just the first row, which gives the highest-numbered match.
// ACondition goes into the SQL as text, so it must stay a constant of this unit and never carry a
// value from outside.
bool TKrPolicyRepository::FindLast(const QString& ACondition, qint32 AYearId, TKrPolicyVersion& AVersion)
{
    AVersion = TKrPolicyVersion();
    // ACondition is one of this unit's constants.
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_dokumentacja WHERE id_kr_rok = :id_kr_rok AND ") + ACondition
                      + QStringLiteral(" ORDER BY numer DESC"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    q->Open();
    if (q->Eof())
        return false;
    AVersion = ReadVersion(*q);
    return true;
}

// The literals 1 here and 2 in FindLatestAdopted are the stored codes of kpvDraft and kpvAdopted;
// they must agree with KrPolicyStateToDb.
bool TKrPolicyRepository::FindDraft(qint32 AYearId, TKrPolicyVersion& AVersion)
{
    return FindLast(QStringLiteral("stan = 1"), AYearId, AVersion);
}

bool TKrPolicyRepository::FindLatestAdopted(qint32 AYearId, TKrPolicyVersion& AVersion)
{
    return FindLast(QStringLiteral("stan = 2"), AYearId, AVersion);
}

// The draft wins over the adopted version. With version 2 adopted and version 3 in draft the
// result is 3; once the draft is deleted it is 2 again. False means the year has no version at
// all.
bool TKrPolicyRepository::FindCurrent(qint32 AYearId, TKrPolicyVersion& AVersion)
{
    return FindDraft(AYearId, AVersion) || FindLatestAdopted(AYearId, AVersion);
}

int TKrPolicyRepository::LastNumber(qint32 AYearId)
{
    auto q = NewQuery(QStringLiteral("SELECT MAX(numer) FROM kr_dokumentacja WHERE id_kr_rok = :id_kr_rok"));
    SetParamInt(*q, QStringLiteral("id_kr_rok"), AYearId);
    q->Open();
    // MAX over no rows still returns one row, holding NULL, so a year without versions gives 0 and
    // its first draft becomes number 1. As drafts are really deleted, the number of a deleted last
    // draft is given out again.
    return q->Fields(0).IsNull() ? 0 : q->Fields(0).AsInteger();
}

// Finds the adopted version that AVersion follows: the highest lower number in the same year,
// otherwise the latest adopted version of the preceding year. With 1 and 2 adopted and 3 in draft,
// version 3 gives 2, version 2 gives 1, and version 1 goes to the preceding year. Only one year
// back is searched; a preceding year without an adopted version gives false.
bool TKrPolicyRepository::PreviousVersion(const TKrPolicyVersion& AVersion, TKrPolicyVersion& APrevious)
{
    APrevious = TKrPolicyVersion();
    int best = -1;
    const TKrPolicyVersions versions = GetVersions(AVersion.YearId);
    for (int i = 0; i < versions.size(); ++i)
        if (versions.at(i).IsAdopted() && versions.at(i).Number < AVersion.Number
            && (best < 0 || versions.at(i).Number > versions.at(best).Number))
            best = i;
    if (best >= 0) {
        APrevious = versions.at(best);
        return true;
    }
    TKrYear year;
    if (FBooks->FindYear(AVersion.YearId, year) && year.PreviousYearId != 0)
        return FindLatestAdopted(year.PreviousYearId, APrevious);
    return false;
}

// ---- Texts ----

TKrPolicyTexts TKrPolicyRepository::GetTexts(qint32 AVersionId)
{
    // Rows come back in no set order, hence the sort into outline order at the end. The list can
    // be shorter than the outline when a section has no row; FullTexts fills such gaps.
    TKrPolicyTexts texts;
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_dokumentacja_sekcja WHERE id_kr_dokumentacja = :id_kr_dokumentacja"));
    SetParamInt(*q, QStringLiteral("id_kr_dokumentacja"), AVersionId);
    for (q->Open(); !q->Eof(); q->Next()) {
        TKrPolicyText t;
        if (ReadText(*q, t))
            texts.append(t);
    }
    TKrPolicyTextArrayHelper::SortBySection(texts);
    return texts;
}

bool TKrPolicyRepository::FindText(qint32 AId, TKrPolicyText& AText)
{
    AText = TKrPolicyText();
    auto q = NewQuery(QStringLiteral("SELECT * FROM kr_dokumentacja_sekcja WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    return !q->Eof() && ReadText(*q, AText);
}

// Returns a text for every section without writing anything. Gaps are filled from the templates
// using the version's own options: with 24 of the 25 sections stored, the missing one is added
// with Id 0 and Custom false. SaveText and RestoreTemplate take that Id 0 as the sign to insert
// rather than update.
TKrPolicyTexts TKrPolicyRepository::FullTexts(const TKrPolicyVersion& AVersion, const TKrPolicySystemInfo& ASystem)
{
    TKrPolicyTexts texts = GetTexts(AVersion.Id);
    const TKrPolicySections all = KrPolicyAllSections();
    bool complete = true;
    for (TKrPolicySection s : all)
        complete = complete && TKrPolicyTextArrayHelper::IndexOfSection(texts, s) >= 0;
    // Leaves before the context is built, which needs several reads and throws when the year or
    // company cannot be found; a complete version needs none of that.
    if (complete)
        return texts;
    const TKrPolicyContext context = Context(AVersion.YearId, AVersion.Options, ASystem);
    for (TKrPolicySection s : all)
        if (TKrPolicyTextArrayHelper::IndexOfSection(texts, s) < 0) {
            TKrPolicyText t;
            t.VersionId = AVersion.Id;
            t.Section = s;
            t.Text = KrPolicyTemplateText(s, context);
            texts.append(t);
        }
    // Filled-in sections were appended at the end, so the list is sorted again.
    TKrPolicyTextArrayHelper::SortBySection(texts);
    return texts;
}

// A preview for a year, independent of its stored versions: the default options are used even if a
// draft has others.
TKrPolicyTexts TKrPolicyRepository::TemplateTexts(qint32 AYearId, const TKrPolicySystemInfo& ASystem)
{
    const TKrYear year = RequireYear(AYearId);
    return KrPolicyTemplateTexts(Context(AYearId, KrPolicyDefaultOptions(year), ASystem));
}

// ---- Context ----

TDateTime TKrPolicyRepository::ReferenceDate(const TKrYear& AYear) const
{
    // Today limited to the span of the year, so that the persons are those in office during it.
    // For a year from 1 January to 31 December 2025, a call on 10 February 2026 gives 31 December
    // 2025 and a call in November 2024 gives 1 January 2025.
    const TDateTime today = DateOf(CurrentTime());
    if (DateOf(AYear.DateFrom) > today)
        return DateOf(AYear.DateFrom);
    if (today > DateOf(AYear.DateTo))
        return DateOf(AYear.DateTo);
    return today;
}

// Each board member active on the date appears as full name with the role in brackets, joined by
// commas; the result is empty when nobody qualifies.
QString TKrPolicyRepository::BoardNames(qint32 ACompanyId, TDateTime ADate)
{
    QStringList names;
    for (const TKrPerson& p : FBooks->GetPersons(ACompanyId))
        if (KrPersonRoleIsBoard(p.Role) && p.IsActiveOn(ADate))
            names << Format(QStringLiteral("%s (%s)"), p.FullName(), KrPersonRoleCaption(p.Role).toLower());
    return names.join(QStringLiteral(", "));
}

// Gathers what the section templates need. The options come from the caller and not from the
// stored version, which lets SaveOptions produce the texts for values it has not written yet.
TKrPolicyContext TKrPolicyRepository::Context(qint32 AYearId, const TKrPolicyOptions& AOptions, const TKrPolicySystemInfo& ASystem)
{
    TKrPolicyContext c;
    c.Year = RequireYear(AYearId);
    if (!FBooks->Companies().FindById(c.Year.CompanyId, c.Company))
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), c.Year.CompanyId));
    c.CompanyData = FBooks->GetCompanyData(c.Year.CompanyId);
    c.Options = AOptions;
    c.System = ASystem;
    const TDateTime date = ReferenceDate(c.Year);
    // The first active bookkeeper in the order of GetPersons is taken; when none is active on the
    // date, the field keeps its initial value.
    for (const TKrPerson& p : FBooks->GetPersons(c.Year.CompanyId))
        if (p.Role == kprBookkeeper && p.IsActiveOn(date)) {
            c.Bookkeeper = p.FullName();
            break;
        }
    c.Board = BoardNames(c.Year.CompanyId, date);
    return c;
}

// ---- Writes ----

void TKrPolicyRepository::InsertVersion(TKrPolicyVersion& AVersion, const QString& AUser)
{
    // Expects the caller to hold the transaction, since a version is only complete with its texts.
    // The stored wersja is the literal 1, repeated in AVersion.Version below, so the returned
    // record can be used directly for the first versioned save.
    auto q = NewQuery(FBooks->InsertStatement(
        QStringLiteral("kr_dokumentacja"),
        QStringLiteral("id_firma, id_kr_rok, numer, stan, data_przyjecia, data_od, podstawa, przyjal, opis_zmian, "
                       "data_eksploatacji, prog_istotnosci, wartosc_niskocenna, metoda_zapasow, metoda_walut, "
                       "stawki_amortyzacji, utworzyl, data_utworzenia, wersja"),
        QStringLiteral(":id_firma, :id_kr_rok, :numer, :stan, :data_przyjecia, :data_od, :podstawa, :przyjal, :opis_zmian, "
                       ":data_eksploatacji, :prog_istotnosci, :wartosc_niskocenna, :metoda_zapasow, :metoda_walut, "
                       ":stawki_amortyzacji, :utworzyl, :data_utworzenia, 1")));
    const TDateTime now = CurrentTime();
    SetParamIntOrNull(*q, QStringLiteral("id_firma"), AVersion.CompanyId);
    SetParamIntOrNull(*q, QStringLiteral("id_kr_rok"), AVersion.YearId);
    SetParamInt(*q, QStringLiteral("numer"), AVersion.Number);
    SetParamInt(*q, QStringLiteral("stan"), KrPolicyStateToDb(AVersion.State));
    SetParamDate(*q, QStringLiteral("data_przyjecia"), DateOf(AVersion.AdoptedAt));
    SetParamDate(*q, QStringLiteral("data_od"), DateOf(AVersion.ValidFrom));
    SetParamText(*q, QStringLiteral("podstawa"), AVersion.Basis);
    SetParamText(*q, QStringLiteral("przyjal"), AVersion.AdoptedBy);
    SetParamText(*q, QStringLiteral("opis_zmian"), AVersion.ChangeNote);
    SetParamDate(*q, QStringLiteral("data_eksploatacji"), DateOf(AVersion.Options.SystemStartDate));
    SetParamCurrency(*q, QStringLiteral("prog_istotnosci"), RoundAmount(AVersion.Options.Materiality));
    SetParamCurrency(*q, QStringLiteral("wartosc_niskocenna"), RoundAmount(AVersion.Options.LowValueLimit));
    SetParamInt(*q, QStringLiteral("metoda_zapasow"), KrPolicyStockMethodToDb(AVersion.Options.StockMethod));
    SetParamInt(*q, QStringLiteral("metoda_walut"), KrPolicyFxOutflowToDb(AVersion.Options.FxOutflow));
    SetParamInt(*q, QStringLiteral("stawki_amortyzacji"), KrPolicyDepreciationToDb(AVersion.Options.Depreciation));
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
    // The new id is needed at once: CreateDraft links the section rows to it within the same
    // transaction.
    AVersion.Id = FBooks->ExecuteInsert(*q);
    AVersion.CreatedBy = AUser;
    AVersion.CreatedAt = now;
    AVersion.Version = 1;
}

void TKrPolicyRepository::InsertText(TKrPolicyText& AText, const QString& AUser)
{
    // Normalised before storing and written back to the caller's record, so memory and table hold
    // the same text.
    AText.Text = KrPolicyNormalizeText(AText.Text);
    auto q = NewQuery(FBooks->InsertStatement(
        QStringLiteral("kr_dokumentacja_sekcja"),
        QStringLiteral("id_kr_dokumentacja, sekcja, tresc, wlasny, utworzyl, data_utworzenia, wersja"),
        QStringLiteral(":id_kr_dokumentacja, :sekcja, :tresc, :wlasny, :utworzyl, :data_utworzenia, 1")));
    const TDateTime now = CurrentTime();
    SetParamIntOrNull(*q, QStringLiteral("id_kr_dokumentacja"), AText.VersionId);
    SetParamText(*q, QStringLiteral("sekcja"), KrPolicySectionCode(AText.Section));
    SetParamMemo(*q, QStringLiteral("tresc"), AText.Text);
    SetParamInt(*q, QStringLiteral("wlasny"), KrBoolToInt(AText.Custom));
    SetParamText(*q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), now);
    AText.Id = FBooks->ExecuteInsert(*q);
    AText.ModifiedBy = AUser;
    AText.ModifiedAt = now;
    AText.Version = 1;
}

void TKrPolicyRepository::UpdateText(TKrPolicyText& AText, const QString& AUser)
{
    AText.Text = KrPolicyNormalizeText(AText.Text);
    // The version read is the condition of the update: a save of another workstation in between is refused
    // rather than overwritten.
    auto q = NewQuery(QStringLiteral("UPDATE kr_dokumentacja_sekcja SET tresc = :tresc, wlasny = :wlasny, zmienil = :zmienil, "
                                     "data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
    const TDateTime now = CurrentTime();
    SetParamMemo(*q, QStringLiteral("tresc"), AText.Text);
    SetParamInt(*q, QStringLiteral("wlasny"), KrBoolToInt(AText.Custom));
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), now);
    // The id and the expected wersja are handed over here and not set with the parameters above.
    // The handler throws, so the lines below, which bring the record up to the stored state, run
    // only after a successful update.
    DbExecVersionedUpdate(*q, QStringLiteral("kr_dokumentacja_sekcja"), AText.Id, AText.Version,
                          [&](const QString&) { throw EKrConflictError(KrPolicyTextConflict(AText.Section)); });
    AText.ModifiedBy = AUser;
    AText.ModifiedAt = now;
    // Mirrors wersja = wersja + 1 in the statement; without it a second save of the same record
    // would be reported as a conflict with the user's own first one.
    AText.Version += 1;
}

// Confirms that the row exists and belongs to the version named in AText. RequireDraft checked
// only that version, so without the comparison a row of an adopted version could be changed
// through the id of a draft. A change made after this check is still caught by the update in
// UpdateText.
void TKrPolicyRepository::CheckStoredText(const TKrPolicyText& AText)
{
    TKrPolicyText stored;
    if (!FindText(AText.Id, stored) || stored.VersionId != AText.VersionId)
        throw EKrPolicyError(Format(QStringLiteral("Nie znaleziono sekcji dokumentacji (id %d)."), AText.Id));
    if (stored.Version != AText.Version)
        throw EKrConflictError(KrPolicyTextConflict(AText.Section));
}

// Starts the next version of a year, with at most one draft at a time. Options come from the
// year's latest adopted version, else from that of the preceding year, else from the defaults.
// With versions 1 and 2 adopted, the new draft is number 3 and starts from version 2.
TKrPolicyVersion TKrPolicyRepository::CreateDraft(qint32 AYearId, const TKrPolicySystemInfo& ASystem, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upAdd);
    const TKrYear year = RequireYear(AYearId);
    FBooks->RequireBooksCompany(year.CompanyId);
    TKrPolicyVersion draft;
    if (FindDraft(AYearId, draft))
        throw EKrPolicyError(
            Format(QStringLiteral("Rok obrotowy %s ma już wersję roboczą dokumentacji (wersja %d) - zmień ją albo usuń."),
                   year.DisplayName(), draft.Number));
    TKrPolicyVersion source;
    bool hasSource = FindLatestAdopted(AYearId, source);
    if (!hasSource && year.PreviousYearId != 0)
        hasSource = FindLatestAdopted(year.PreviousYearId, source);

    TKrPolicyVersion n;
    n.CompanyId = year.CompanyId;
    n.YearId = AYearId;
    n.Number = LastNumber(AYearId) + 1;
    n.State = kpvDraft;
    n.Options = hasSource ? source.Options : KrPolicyDefaultOptions(year);
    const TKrPolicyTexts sourceTexts = hasSource ? GetTexts(source.Id) : TKrPolicyTexts();
    // Templates are filled for the new year and the inherited options, so sections nobody
    // customised get current dates and names rather than a copy of the old wording.
    const TKrPolicyTexts templates = KrPolicyTemplateTexts(Context(AYearId, n.Options, ASystem));

    // The version and its texts are stored together or not at all. The context was built
    // beforehand, so a missing year or company stops the work before anything is written.
    FBooks->InTransaction([&] {
        InsertVersion(n, AUser);
        for (TKrPolicyText t : templates) {
            t.VersionId = n.Id;
            const int i = TKrPolicyTextArrayHelper::IndexOfSection(sourceTexts, t.Section);
            // Only customised texts are carried over. Keeping Custom set protects them from being
            // regenerated when the options of the draft are saved.
            if (i >= 0 && sourceTexts.at(i).Custom) {
                t.Text = sourceTexts.at(i).Text;
                t.Custom = true;
            }
            InsertText(t, AUser);
        }
    });
    return n;
}

void TKrPolicyRepository::SaveText(TKrPolicyText& AText, const TKrPolicySystemInfo& ASystem, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    const TKrPolicyVersion v = RequireDraft(AText.VersionId);
    // Work is done on a copy and handed back on the last line, so a refused save leaves the
    // caller's text and its version number as they were.
    TKrPolicyText w = AText;
    w.Text = KrPolicyNormalizeText(w.Text);
    if (w.Text.isEmpty())
        throw EKrPolicyError(Format(QStringLiteral("Sekcja „%s” nie może być pusta - wpisz treść albo przywróć wzór."),
                                    KrPolicySectionTitle(w.Section)));
    const TKrPolicyContext context = Context(v.YearId, v.Options, ASystem);
    // The flag is worked out and not taken from the caller: typing the template wording back in
    // clears it, and the section follows the options again.
    w.Custom = !KrPolicyTextsEqual(w.Text, KrPolicyTemplateText(w.Section, context));
    if (w.Id != 0) {
        CheckStoredText(w);
        UpdateText(w, AUser);
    } else {
        // Id 0 means the section had no row when it was read. If one has appeared since, another
        // user stored it first, and the unique constraint would refuse the insert; this test turns
        // that into a readable conflict message.
        if (TKrPolicyTextArrayHelper::IndexOfSection(GetTexts(v.Id), w.Section) >= 0)
            throw EKrConflictError(
                Format(QStringLiteral("Sekcję „%s” zapisał w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."),
                       KrPolicySectionTitle(w.Section)));
        InsertText(w, AUser);
    }
    AText = w;
}

void TKrPolicyRepository::RestoreTemplate(TKrPolicyText& AText, const TKrPolicySystemInfo& ASystem, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    const TKrPolicyVersion v = RequireDraft(AText.VersionId);
    TKrPolicyText w = AText;
    // The template is filled with the options stored for the draft, so option changes not yet
    // saved on the caller's side have no effect here.
    w.Text = KrPolicyTemplateText(w.Section, Context(v.YearId, v.Options, ASystem));
    w.Custom = false;
    if (w.Id != 0) {
        CheckStoredText(w);
        UpdateText(w, AUser);
    } else {
        InsertText(w, AUser);
    }
    AText = w;
}

// Saves the options and regenerates the sections that depend on them, returning how many texts
// were written. If 3 of 25 sections are customised, 1 has no row and 4 of the remaining 21 differ
// from their new template, the result is 5. Customised texts stay untouched.
int TKrPolicyRepository::SaveOptions(TKrPolicyVersion& AVersion, const TKrPolicySystemInfo& ASystem, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    const TKrPolicyVersion e = RequireDraft(AVersion.Id);
    // Compares the version the caller was editing with the stored one; RequireDraft returned a
    // fresh record, so the versioned update alone would not notice that the caller's copy was
    // older.
    if (e.Version != AVersion.Version)
        throw EKrConflictError(KrPolicyVersionConflictText);
    TKrPolicyOptions options = AVersion.Options;
    // Dates and amounts are brought to their stored form before validation, so the rules are
    // checked on the very values that will be written.
    options.SystemStartDate = DateOf(options.SystemStartDate);
    options.Materiality = RoundAmount(options.Materiality);
    options.LowValueLimit = RoundAmount(options.LowValueLimit);
    const QString error = options.Validate();
    if (!error.isEmpty())
        throw EKrPolicyError(error);
    const TKrPolicyContext context = Context(e.YearId, options, ASystem);
    TKrPolicyTexts stored = GetTexts(e.Id);
    int count = 0;
    FBooks->InTransaction([&] {
        // The stan = 1 condition also refuses a version adopted since RequireDraft read it, and
        // the version row goes first so that a conflict throws before any text is written.
        auto q = NewQuery(QStringLiteral(
            "UPDATE kr_dokumentacja SET data_eksploatacji = :data_eksploatacji, prog_istotnosci = :prog_istotnosci, "
            "wartosc_niskocenna = :wartosc_niskocenna, metoda_zapasow = :metoda_zapasow, metoda_walut = :metoda_walut, "
            "stawki_amortyzacji = :stawki_amortyzacji, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
            "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja AND stan = 1"));
        SetParamDate(*q, QStringLiteral("data_eksploatacji"), options.SystemStartDate);
        SetParamCurrency(*q, QStringLiteral("prog_istotnosci"), options.Materiality);
        SetParamCurrency(*q, QStringLiteral("wartosc_niskocenna"), options.LowValueLimit);
        SetParamInt(*q, QStringLiteral("metoda_zapasow"), KrPolicyStockMethodToDb(options.StockMethod));
        SetParamInt(*q, QStringLiteral("metoda_walut"), KrPolicyFxOutflowToDb(options.FxOutflow));
        SetParamInt(*q, QStringLiteral("stawki_amortyzacji"), KrPolicyDepreciationToDb(options.Depreciation));
        SetParamText(*q, QStringLiteral("zmienil"), AUser);
        SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), CurrentTime());
        DbExecVersionedUpdate(*q, QStringLiteral("kr_dokumentacja"), e.Id, e.Version,
                              [&](const QString&) { throw EKrConflictError(KrPolicyVersionConflictText); });
        for (TKrPolicySection s : KrPolicyAllSections()) {
            const QString text = KrPolicyTemplateText(s, context);
            const int i = TKrPolicyTextArrayHelper::IndexOfSection(stored, s);
            // A section without a row is added on this occasion, which brings an incomplete draft
            // up to the full outline.
            if (i < 0) {
                TKrPolicyText t;
                t.VersionId = e.Id;
                t.Section = s;
                t.Text = text;
                InsertText(t, AUser);
                ++count;
            } else if (!stored.at(i).Custom && !KrPolicyTextsEqual(stored.at(i).Text, text)) {
                // The copy keeps the id and wersja read before the transaction, so a section
                // edited by someone else in between raises a conflict and undoes the option change
                // as well.
                TKrPolicyText t = stored.at(i);
                t.Text = text;
                UpdateText(t, AUser);
                ++count;
            }
        }
    });
    // Read again after the transaction to give the caller the new wersja and modification data
    // along with the normalised options.
    AVersion = RequireVersion(e.Id);
    return count;
}

// Closes a draft: its state, dates, legal basis, approver and change note are written in one
// versioned update. The checks run before the write, and afterwards RequireDraft refuses the
// version to the other editing methods.
void TKrPolicyRepository::Adopt(TKrPolicyVersion& AVersion, const TKrPolicyAdoption& AAdoption, const QString& AUser)
{
    RequireKrPermission(KrFunctionAccounts, upEdit);
    const TKrPolicyVersion e = RequireDraft(AVersion.Id);
    if (e.Version != AVersion.Version)
        throw EKrConflictError(KrPolicyVersionConflictText);
    const TKrYear year = RequireYear(e.YearId);
    TKrPolicyVersion previous;
    // Whether there is an earlier adopted version, in this year or the preceding one, decides if
    // the change note is required; a first version has nothing to describe changes against.
    const bool hasPrevious = PreviousVersion(e, previous);
    const QString error = AAdoption.Validate(year, hasPrevious);
    if (!error.isEmpty())
        throw EKrPolicyError(error);
    const TDateTime validFrom = DateOf(AAdoption.ValidFrom);
    // Compared only within the same year, as a version from the preceding year belongs to another
    // span. If version 1 is valid from 1 July, version 2 may start on 1 July or later, but not in
    // May.
    if (hasPrevious && previous.YearId == e.YearId && previous.ValidFrom > validFrom)
        throw EKrPolicyError(Format(
            QStringLiteral("Data „obowiązuje od” nie może być wcześniejsza niż w poprzedniej wersji dokumentacji (%s)."),
            DateToText(previous.ValidFrom)));
    // Checks the stored rows and not FullTexts, so a section shown from its template but never
    // saved counts as blank. An adopted version thus holds its own wording for each section and
    // does not change when a template does.
    const TKrPolicyTexts stored = GetTexts(e.Id);
    QStringList blank;
    for (TKrPolicySection s : KrPolicyAllSections())
        if (TKrPolicyTextArrayHelper::TextOf(stored, s).trimmed().isEmpty())
            blank << KrPolicySectionTitle(s);
    if (!blank.isEmpty())
        throw EKrPolicyError(QStringLiteral("Przed przyjęciem uzupełnij puste sekcje dokumentacji: ") + blank.join(QStringLiteral(", "))
                             + u'.');

    auto q = NewQuery(QStringLiteral(
        "UPDATE kr_dokumentacja SET stan = :stan, data_przyjecia = :data_przyjecia, data_od = :data_od, podstawa = :podstawa, "
        "przyjal = :przyjal, opis_zmian = :opis_zmian, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
        "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja AND stan = 1"));
    SetParamInt(*q, QStringLiteral("stan"), KrPolicyStateToDb(kpvAdopted));
    SetParamDate(*q, QStringLiteral("data_przyjecia"), DateOf(AAdoption.AdoptedAt));
    SetParamDate(*q, QStringLiteral("data_od"), validFrom);
    // Cut to the column widths set in CreateKrPolicyTablesV1, after trimming, so surrounding
    // blanks do not use up the length.
    SetParamText(*q, QStringLiteral("podstawa"), AAdoption.Basis.trimmed().left(200));
    SetParamText(*q, QStringLiteral("przyjal"), AAdoption.AdoptedBy.trimmed().left(300));
    SetParamText(*q, QStringLiteral("opis_zmian"), AAdoption.ChangeNote.trimmed().left(2000));
    SetParamText(*q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(*q, QStringLiteral("data_modyfikacji"), CurrentTime());
    DbExecVersionedUpdate(*q, QStringLiteral("kr_dokumentacja"), e.Id, e.Version,
                          [&](const QString&) { throw EKrConflictError(KrPolicyVersionConflictText); });
    AVersion = RequireVersion(e.Id);
}

void TKrPolicyRepository::DeleteDraft(qint32 AId)
{
    RequireKrPermission(KrFunctionAccounts, upDelete);
    const TKrPolicyVersion e = RequireDraft(AId);
    FBooks->InTransaction([&] {
        // The texts go first because their foreign key points at the version row.
        auto texts = NewQuery(QStringLiteral("DELETE FROM kr_dokumentacja_sekcja WHERE id_kr_dokumentacja = :id"));
        SetParamInt(*texts, QStringLiteral("id"), e.Id);
        texts->ExecSQL();
        // A version adopted on another workstation since it was read keeps its texts: the delete rolls back.
        auto version = NewQuery(QStringLiteral("DELETE FROM kr_dokumentacja WHERE id = :id AND stan = 1"));
        SetParamInt(*version, QStringLiteral("id"), e.Id);
        version->ExecSQL();
        // Throwing inside the transaction is what brings the texts deleted above back; a plain
        // return would commit their loss.
        if (version->RowsAffected() == 0)
            throw EKrPolicyError(Format(
                QStringLiteral("Wersja %d dokumentacji została przyjęta i nie może być zmieniana - utwórz nową wersję."), e.Number));
    });
}

// ---- History ----

TKrPolicySections TKrPolicyRepository::ChangedSections(const TKrPolicyVersion& AVersion)
{
    // Compares stored texts with those of the version before. Without a predecessor the list is
    // empty, so a first version shows no changes. A section without a row counts as empty text and
    // is listed if the other side has content.
    TKrPolicySections changed;
    TKrPolicyVersion previous;
    if (!PreviousVersion(AVersion, previous))
        return changed;
    const TKrPolicyTexts mine = GetTexts(AVersion.Id);
    const TKrPolicyTexts theirs = GetTexts(previous.Id);
    for (TKrPolicySection s : KrPolicyAllSections())
        if (!KrPolicyTextsEqual(TKrPolicyTextArrayHelper::TextOf(mine, s), TKrPolicyTextArrayHelper::TextOf(theirs, s)))
            changed.append(s);
    return changed;
}

// Lists the year's versions in ascending number, a draft included, each with the sections changed
// since its predecessor. With 1 and 2 adopted and 3 in draft, item 3 is compared with 2. The
// predecessor and both sets of texts are read anew for each version, so the number of queries
// grows with the list.
TKrPolicyHistoryItems TKrPolicyRepository::History(qint32 AYearId)
{
    TKrPolicyHistoryItems items;
    for (const TKrPolicyVersion& v : GetVersions(AYearId))
        items.append({v, ChangedSections(v)});
    return items;
}
