/*
 * Keeps schema files in the table schemat_xml, one row for each distinct text of a file. New text
 * becomes a further row and earlier rows stay, so lookups treat the highest id of a file name as
 * current. AddMissingBuiltIn brings in the embedded files, skipping the work when a saved
 * fingerprint still matches, and the current periods then go to the form version register.
 * FindMain chooses a main schema by date and Resolve gathers what it refers to. Both migrations
 * must have run before Select, which names okres_zmiana.
 */
#include "refdata/schemas/uXmlSchemaRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbQuery.h"
#include "refdata/schemas/uFormVersions.h"

#include <QSet>

#include <algorithm>

namespace {

const QString XmlSchemaModule = QStringLiteral("Schematy");

// Leaves out tresc, the full text, so listings stay light; Select adds it on request.
const QString XmlSchemaColumns = QStringLiteral(
    "id, nazwa_pliku, struktura, kod, przestrzen_nazw, skrot, obowiazuje_od, obowiazuje_do, zrodlo, data_dodania, okres_zmiana");

QString XmlSchemaProviderError(const QString& AProvider)
{
    return QString::fromUtf8("Schematy XSD są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(AProvider);
}

TDateTime XmlSchemaDay(const TDbQuery& AQuery, const QString& AName)
{
    const TDbField& f = AQuery.FieldByName(AName);
    return f.IsNull() ? 0 : DateOf(f.AsDateTime());
}

// The unique pair lets a file name occur again with other text but not twice with the same. The
// period check passes when either limit is NULL, since an open period is allowed. okres_zmiana
// isn't created here; the second step adds it.
void CreateXmlSchemaTableV1(TDbConnection& C)
{
    if (!TXmlSchemaRepository::IsSupportedProvider(C.ProviderName()))
        throw EXmlSchemaError(XmlSchemaProviderError(C.ProviderName()));
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE schemat_xml ("
                             "id %1, "
                             "nazwa_pliku %2 NOT NULL, struktura %3 NULL, kod %4 NULL, przestrzen_nazw %5 NULL, "
                             "tresc %6 NOT NULL, skrot %7 NOT NULL, obowiazuje_od %8 NULL, obowiazuje_do %8 NULL, "
                             "zrodlo %9 NOT NULL, data_dodania %8 NOT NULL, "
                             "CONSTRAINT uq_schemat_xml_plik_skrot UNIQUE (nazwa_pliku, skrot), "
                             "CONSTRAINT ck_schemat_xml_zrodlo CHECK (zrodlo BETWEEN 1 AND 2), "
                             "CONSTRAINT ck_schemat_xml_okres CHECK (obowiazuje_od IS NULL OR obowiazuje_do IS NULL "
                             "OR obowiazuje_do >= obowiazuje_od))")
                  .arg(DbIdentityKeyType(C), DbVarCharType(C, 100), DbVarCharType(C, 50), DbVarCharType(C, 100),
                       DbVarCharType(C, 256), DbTextType(C), DbVarCharType(C, 44), dt, DbSmallIntType(C)));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_schemat_xml_struktura ON schemat_xml (struktura)"));
}

// Rows from before this step hold NULL here. It reads back as 0, earlier than any real period day,
// so a known period with a later day can replace theirs.
void AddXmlSchemaPeriodChangedV2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE schemat_xml ADD okres_zmiana ") + DbDateTimeType(C));
}

// Runs during static initialisation. XmlSchemaModule stands above in the same file, so it is
// constructed before the registration uses it; moving it below would break that.
const bool XmlSchemaMigrationsRegistered = RegisterXmlSchemaMigrations();

} // namespace

bool RegisterXmlSchemaMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(XmlSchemaModule))
        return true;
    m.AddProc(XmlSchemaModule, 1, QString::fromUtf8("Schematy XSD dokumentów elektronicznych (JPK, FA, bramka JPK)"),
              CreateXmlSchemaTableV1);
    m.AddProc(XmlSchemaModule, 2, QString::fromUtf8("Schematy XSD - dzień ustalenia okresu (rejestr wersji wzorów)"),
              AddXmlSchemaPeriodChangedV2);
    return true;
}

// Keeps the bare pointer that the queries use, so the connection has to outlive the repository.
TXmlSchemaRepository::TXmlSchemaRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)XmlSchemaMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Schematy XSD wymagają połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EXmlSchemaError(XmlSchemaProviderError(AConnection->ProviderName()));
}

bool TXmlSchemaRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

bool TXmlSchemaRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("schemat_xml")); }

void TXmlSchemaRepository::CreateSchema()
{
    RegisterXmlSchemaMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, XmlSchemaModule, error))
        throw EXmlSchemaError(error);
}

// ACondition goes into the SQL as written and may end in ORDER BY, so it must be fixed text from
// the code; values belong in named parameters, which AParams sets before the query opens. Without
// AWithContent the files come back with Content empty.
TXmlSchemaFiles TXmlSchemaRepository::Select(const QString& ACondition, bool AWithContent,
                                             const std::function<void(TDbQuery&)>& AParams)
{
    QString sql = QStringLiteral("SELECT ") + XmlSchemaColumns + (AWithContent ? QStringLiteral(", tresc") : QString())
                + QStringLiteral(" FROM schemat_xml");
    if (!ACondition.isEmpty())
        sql += QStringLiteral(" WHERE ") + ACondition;
    TDbQuery q(*FConnection, sql);
    if (AParams)
        AParams(q);
    q.Open();
    TXmlSchemaFiles files;
    for (; !q.Eof(); q.Next()) {
        TXmlSchemaFile f;
        f.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
        f.FileName = q.FieldByName(QStringLiteral("nazwa_pliku")).AsString();
        f.Structure = q.FieldByName(QStringLiteral("struktura")).AsString();
        f.Code = q.FieldByName(QStringLiteral("kod")).AsString();
        f.Namespace = q.FieldByName(QStringLiteral("przestrzen_nazw")).AsString();
        f.Sha256 = q.FieldByName(QStringLiteral("skrot")).AsString();
        f.ValidFrom = XmlSchemaDay(q, QStringLiteral("obowiazuje_od"));
        f.ValidTo = XmlSchemaDay(q, QStringLiteral("obowiazuje_do"));
        f.Source = SchemaSourceFromCode(q.FieldByName(QStringLiteral("zrodlo")).AsInteger());
        const TDbField& added = q.FieldByName(QStringLiteral("data_dodania"));
        f.AddedAt = added.IsNull() ? 0 : added.AsDateTime();
        f.PeriodChanged = XmlSchemaDay(q, QStringLiteral("okres_zmiana"));
        if (AWithContent)
            f.Content = q.FieldByName(QStringLiteral("tresc")).AsString();
        files.push_back(std::move(f));
    }
    return files;
}

TXmlSchemaFiles TXmlSchemaRepository::GetSchemas(bool AWithContent)
{
    // Select writes WHERE before any condition, so a bare sort order needs a condition that holds
    // for all rows.
    return Select(QStringLiteral("1 = 1 ORDER BY nazwa_pliku, id"), AWithContent);
}

// Several rows may share the name, so the descending id puts the latest text first. AFile is left
// empty when nothing is found.
bool TXmlSchemaRepository::FindByFileName(const QString& AFileName, TXmlSchemaFile& AFile)
{
    AFile = TXmlSchemaFile();
    const TXmlSchemaFiles rows = Select(QStringLiteral("nazwa_pliku = :nazwa ORDER BY id DESC"), true,
                                        [&](TDbQuery& q) { SetParamText(q, QStringLiteral("nazwa"), AFileName); });
    if (rows.empty())
        return false;
    AFile = rows.front();
    return true;
}

// Sorts by start day, newest first, and takes the first row that covers the date. With PIT-36 rows
// from 2025-01-01 and 2026-01-01, both open-ended, 2026-03-01 gets the second; for 2025-06-01 that
// one fails AppliesTo and the first is used.
bool TXmlSchemaRepository::FindMain(const QString& AStructure, TDateTime ADate, TXmlSchemaFile& AFile)
{
    AFile = TXmlSchemaFile();
    TXmlSchemaFiles rows = Select(QStringLiteral("struktura = :struktura ORDER BY obowiazuje_od DESC, id DESC"), false,
                                  [&](TDbQuery& q) { SetParamText(q, QStringLiteral("struktura"), AStructure); });
    // Databases differ on where NULL sorts; rows without a start come after every dated row.
    std::stable_partition(rows.begin(), rows.end(), [](const TXmlSchemaFile& f) { return f.ValidFrom != 0; });
    for (const TXmlSchemaFile& row : rows) {
        if (!row.AppliesTo(ADate))
            continue;
        // A row gives way to a later row of the same file name even when that later one doesn't
        // cover the date. Otherwise a replaced text would return through its old period.
        const bool superseded = std::any_of(rows.begin(), rows.end(), [&](const TXmlSchemaFile& other) {
            return other.Id > row.Id && other.FileName.compare(row.FileName, Qt::CaseInsensitive) == 0;
        });
        if (superseded)
            continue;
        // The candidates were listed without text, so only the chosen row is read in full. If it
        // is gone by then, that counts as not found.
        const TXmlSchemaFiles full = Select(QStringLiteral("id = :id"), true,
                                            [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), row.Id); });
        if (full.empty())
            return false;
        AFile = full.front();
        return true;
    }
    return false;
}

bool TXmlSchemaRepository::Exists(const QString& AFileName, const QString& AHash)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) AS n FROM schemat_xml WHERE nazwa_pliku = :nazwa AND skrot = :skrot"));
    SetParamText(q, QStringLiteral("nazwa"), AFileName);
    SetParamText(q, QStringLiteral("skrot"), AHash);
    q.Open();
    return !q.Eof() && q.Fields(0).AsInteger() > 0;
}

// Changes the caller's object: text, hash, namespace, time of adding and id are set on the way.
// The checks come before the insert, so a refused file leaves no row.
void TXmlSchemaRepository::Add(TXmlSchemaFile& AFile)
{
    if (!IsValidSchemaFileName(AFile.FileName))
        throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa nazwa pliku schematu: %1.").arg(AFile.FileName));
    // Flattening comes before hashing, so the stored hash describes the stored text. A hash
    // supplied by the caller must therefore be that of the flattened text, or the comparison below
    // rejects the file.
    AFile.Content = FlattenSchemaLocations(StripBom(AFile.Content));
    if (AFile.Content.trimmed().isEmpty())
        throw EXmlSchemaError(QString::fromUtf8("Schemat %1 jest pusty.").arg(AFile.FileName));
    const QString hash = SchemaContentHash(AFile.Content);
    if (!AFile.Sha256.isEmpty() && AFile.Sha256 != hash)
        throw EXmlSchemaError(QString::fromUtf8("Skrót schematu %1 nie zgadza się z treścią.").arg(AFile.FileName));
    AFile.Sha256 = hash;
    AFile.Namespace = SchemaTargetNamespace(AFile.Content);
    if (AFile.IsMain() && AFile.Code.trimmed().isEmpty())
        throw EXmlSchemaError(QString::fromUtf8("Schemat główny %1 nie ma kodu struktury.").arg(AFile.FileName));
    if (AFile.ValidFrom != 0 && AFile.ValidTo != 0 && DateOf(AFile.ValidFrom) > DateOf(AFile.ValidTo))
        throw EXmlSchemaError(QString::fromUtf8("Schemat %1: koniec okresu przed jego początkiem.").arg(AFile.FileName));
    if (Exists(AFile.FileName, AFile.Sha256))
        throw EXmlSchemaError(QString::fromUtf8("Schemat %1 jest już zapisany.").arg(AFile.FileName));
    AFile.AddedAt = Now();

    TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("schemat_xml"),
                                         DbColumnList(QStringLiteral("nazwa_pliku, struktura, kod, przestrzen_nazw, tresc, skrot, "
                                                                     "obowiazuje_od, obowiazuje_do, zrodlo, data_dodania, okres_zmiana")),
                                         true));
    SetParamText(q, QStringLiteral("nazwa_pliku"), AFile.FileName);
    SetParamText(q, QStringLiteral("struktura"), AFile.Structure);
    SetParamText(q, QStringLiteral("kod"), AFile.Code);
    SetParamText(q, QStringLiteral("przestrzen_nazw"), AFile.Namespace);
    SetParamMemoAsIs(q, QStringLiteral("tresc"), AFile.Content);
    SetParamText(q, QStringLiteral("skrot"), AFile.Sha256);
    SetParamDate(q, QStringLiteral("obowiazuje_od"), DateOf(AFile.ValidFrom));
    SetParamDate(q, QStringLiteral("obowiazuje_do"), DateOf(AFile.ValidTo));
    SetParamSmallInt(q, QStringLiteral("zrodlo"), static_cast<qint16>(SchemaSourceToCode(AFile.Source)));
    SetParamDateTime(q, QStringLiteral("data_dodania"), AFile.AddedAt);
    SetParamDate(q, QStringLiteral("okres_zmiana"), DateOf(AFile.PeriodChanged));
    AFile.Id = DbExecInsertReturningId(q);
}

// Adds files whose name and text aren't stored yet. For stored ones it only renews the period, and
// the result counts the added files alone.
int TXmlSchemaRepository::AddMissing(const TXmlSchemaFiles& AFiles)
{
    TXmlSchemaFiles stored = GetSchemas(false);
    TXmlSchemaFiles periods;
    int added = 0;
    for (const TXmlSchemaFile& given : AFiles) {
        // Repeats the steps of Add, because the hashes in the table are of flattened text and
        // given.Sha256 may not be. For the same reason the copy's hash is cleared before Add,
        // which would refuse a different one.
        const QString hash = SchemaContentHash(FlattenSchemaLocations(StripBom(given.Content)));
        const TXmlSchemaFile* found = nullptr;
        for (const TXmlSchemaFile& row : stored)
            if (row.Sha256 == hash && row.FileName.compare(given.FileName, Qt::CaseInsensitive) == 0)
                found = &row;
        if (!found) {
            TXmlSchemaFile file = given;
            file.Sha256.clear();
            Add(file);
            // The text is no longer needed, but the entry is: it lets the same file, given twice
            // in one call, be found instead of raising an error in Add.
            file.Content.clear();
            stored.push_back(std::move(file));
            ++added;
        } else if (DateOf(found->PeriodChanged) < DateOf(given.PeriodChanged)) {
            // The same text with a later period day changes the period only. The copy carries the
            // flattened hash, by which UpdatePeriod finds the row.
            TXmlSchemaFile update = given;
            update.Sha256 = hash;
            update.Content.clear();
            periods.push_back(std::move(update));
        }
    }
    UpdatePeriods(periods);
    LoadFormVersions();
    return added;
}

// Takes a shortcut when the saved fingerprint equals the present one and each embedded file has a
// row; then only the form versions are loaded. The rows are checked too, because one may have gone
// since the fingerprint was saved. An Exception on this path is logged and leads to the full
// check.
int TXmlSchemaRepository::AddMissingBuiltIn()
{
    static const QString parameter = QStringLiteral("SchematyXSD.Wbudowane");
    const QString fingerprint = BuiltInSchemaFingerprint();
    try {
        RegisterProgramParametersMigrations();
        QString error;
        if (TDbMigrator::Global().MigrateModule(*FConnection, QStringLiteral("ParametryProgramu"), error)
            && TProgramParameters(FConnection).GetString(parameter) == fingerprint) {
            QSet<QString> stored;
            // zrodlo 1: the program's own rows
            TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT nazwa_pliku FROM schemat_xml WHERE zrodlo = 1"));
            for (q.Open(); !q.Eof(); q.Next())
                stored.insert(q.Fields(0).AsString().toLower());
            const auto isStored = [&](const TBuiltInEntry& AEntry) {
                // The stored name first: asking for a resource reads beside its data.
                return stored.contains(QString::fromUtf8(AEntry.FileName).toLower()) || !HasBuiltInResource(QString::fromLatin1(AEntry.ResourceName));
            };
            if (std::all_of(BuiltInTable().begin(), BuiltInTable().end(), isStored)) {
                LoadFormVersions();
                return 0;
            }
        }
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Schematy XSD: nie odczytano znacznika wbudowanych schematów (sprawdzam wszystkie): ") + e.Message());
    }
    const int added = AddMissing(BuiltInSchemaFiles());
    // Written only after AddMissing has finished: if that throws, the old fingerprint stays and
    // the next call checks again. A failed write merely costs another full check.
    try {
        TProgramParameters(FConnection).SetString(parameter, fingerprint);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Schematy XSD: nie zapisano znacznika wbudowanych schematów: ") + e.Message());
    }
    return added;
}

// Returns true only when a limit really moved; if a later day brings the same limits, okres_zmiana
// is still updated but the result is false. A file without a hash or period day, or with its
// limits reversed, is passed over without an error.
bool TXmlSchemaRepository::UpdatePeriod(const TXmlSchemaFile& AFile)
{
    if (AFile.PeriodChanged == 0 || AFile.Sha256.isEmpty())
        return false;
    if (AFile.ValidFrom != 0 && AFile.ValidTo != 0 && DateOf(AFile.ValidTo) < DateOf(AFile.ValidFrom))
        return false;
    const TXmlSchemaFiles rows = Select(QStringLiteral("nazwa_pliku = :nazwa AND skrot = :skrot"), false, [&](TDbQuery& q) {
        SetParamText(q, QStringLiteral("nazwa"), AFile.FileName);
        SetParamText(q, QStringLiteral("skrot"), AFile.Sha256);
    });
    // The day must be strictly later, so repeating a call with the same data changes nothing and
    // an older program can't undo a newer period.
    if (rows.empty() || !(DateOf(rows.front().PeriodChanged) < DateOf(AFile.PeriodChanged)))
        return false;
    const TXmlSchemaFile& row = rows.front();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE schemat_xml SET obowiazuje_od = :obowiazuje_od, obowiazuje_do = :obowiazuje_do, "
                                            "okres_zmiana = :okres_zmiana WHERE id = :id"));
    SetParamDate(q, QStringLiteral("obowiazuje_od"), DateOf(AFile.ValidFrom));
    SetParamDate(q, QStringLiteral("obowiazuje_do"), DateOf(AFile.ValidTo));
    SetParamDate(q, QStringLiteral("okres_zmiana"), DateOf(AFile.PeriodChanged));
    SetParamInt(q, QStringLiteral("id"), row.Id);
    q.ExecSQL();
    return DateOf(row.ValidFrom) != DateOf(AFile.ValidFrom) || DateOf(row.ValidTo) != DateOf(AFile.ValidTo);
}

int TXmlSchemaRepository::UpdatePeriods(const TXmlSchemaFiles& AFiles)
{
    int changed = 0;
    for (const TXmlSchemaFile& f : AFiles)
        if (UpdatePeriod(f))
            ++changed;
    return changed;
}

// Rows come in id order, so a row is kept only if no later one has its file name. With A at 3, B
// at 5 and A again at 8, rows 5 and 8 remain.
TXmlSchemaFiles TXmlSchemaRepository::GetMainSchemas()
{
    const TXmlSchemaFiles rows = Select(QStringLiteral("struktura IS NOT NULL ORDER BY id"), false);
    TXmlSchemaFiles result;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].IsMain())
            continue;
        bool later = false;
        for (size_t j = i + 1; j < rows.size() && !later; ++j)
            later = rows[j].FileName.compare(rows[i].FileName, Qt::CaseInsensitive) == 0;
        if (!later)
            result.push_back(rows[i]);
    }
    return result;
}

void TXmlSchemaRepository::LoadFormVersions()
{
    // A form the program writes whose schema file it does not ship (PIT-8AR (14)) is never stored, yet its
    // version applies all the same: the file is made, only not checked against a schema.
    TXmlSchemaFiles forms = GetMainSchemas();
    // Stored rows win over the table: a built-in entry is added only when no stored file has its
    // name, so a period updated in the database isn't overridden.
    for (const TXmlSchemaFile& builtIn : BuiltInMainSchemaFiles())
        if (std::none_of(forms.begin(), forms.end(), [&](const TXmlSchemaFile& f) {
                return f.FileName.compare(builtIn.FileName, Qt::CaseInsensitive) == 0;
            }))
            forms.push_back(builtIn);
    SetFormVersionRegister(forms);
}

// AMain must have its content loaded, as FindMain does; a row from GetMainSchemas has none and
// would resolve to itself alone. Each reference is served by the newest row of its name.
TXmlSchemaFiles TXmlSchemaRepository::Resolve(const TXmlSchemaFile& AMain)
{
    return CollectSchemaSet(AMain, [this](const QString& AName, TXmlSchemaFile& AFile) { return FindByFileName(AName, AFile); },
                            QString::fromUtf8("Brak schematu %1 potrzebnego do %2."));
}
