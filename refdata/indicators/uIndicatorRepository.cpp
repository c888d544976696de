/*
 * Stores the dated indicator values in table wskaznik_wartosc through the generic FStore, which
 * gets its table layout, row mapping and error rules from the helper functions here. Two write
 * paths meet in it: SaveManual and Delete handle values entered by hand, while SaveCatalog takes
 * batches of supplied ones under import rules chosen by its two public callers. Codes given to the
 * lookups are normalized first. The table comes from a migration step registered at program start,
 * and CreateSchema runs it.
 */
#include "refdata/indicators/uIndicatorRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"


namespace {

// Must stay above IndicatorMigrationsRegistered: statics of one source file are initialized from
// top to bottom, and the registration at the end already reads this name.
const QString IndicatorModule = QStringLiteral("Wskazniki");
QString IndicatorProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Wskaźniki są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString IndicatorMissingError(qint32 AId)
{
    return Format(QStringLiteral("Wartość wskaźnika o identyfikatorze %d nie istnieje - mogła zostać usunięta."), AId);
}

QString IndicatorStoreDay(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

void CreateIndicatorTableV1(TDbConnection& C)
{
    if (!TIndicatorRepository::IsSupportedProvider(C.ProviderName()))
        throw EIndicatorError(IndicatorProviderError(C.ProviderName()));
    const QString dt = DbDateTimeType(C);
    // The unique pair of kod and data_od allows one value per indicator and day, whatever its
    // source. DECIMAL(18,4) has the same four decimal places as Currency. The multi-argument arg()
    // fills each number wherever it occurs, so %3 serves both date columns.
    C.ExecSQL(QStringLiteral("CREATE TABLE wskaznik_wartosc ("
                             "id %1, kod %2 NOT NULL, data_od %3 NOT NULL, wartosc DECIMAL(18,4) NOT NULL, zrodlo %4 NOT NULL, "
                             "akt_prawny %5 NULL, wprowadzil %6 NULL, data_wprowadzenia %3 NOT NULL, "
                             "CONSTRAINT uq_wskaznik_wartosc_kod_data UNIQUE (kod, data_od), "
                             "CONSTRAINT ck_wskaznik_wartosc_wartosc CHECK (wartosc > 0), "
                             "CONSTRAINT ck_wskaznik_wartosc_zrodlo CHECK (zrodlo BETWEEN 1 AND 2))")
                  .arg(DbIdentityKeyType(C), DbVarCharType(C, 40), dt, DbSmallIntType(C), DbVarCharType(C, 200),
                       DbVarCharType(C, 100)));
}

void BindIndicatorValue(TDbQuery& q, const TIndicatorValue& V)
{
    SetParamTextAsIs(q, QStringLiteral("kod"), V.Code);
    SetParamDate(q, QStringLiteral("data_od"), DateOf(V.ValidFrom));
    SetParamFloat(q, QStringLiteral("wartosc"), V.Value.ToDouble());
    SetParamSmallInt(q, QStringLiteral("zrodlo"), static_cast<qint16>(IndicatorSourceToDb(V.Source)));
    SetParamText(q, QStringLiteral("akt_prawny"), V.LegalAct);
    SetParamText(q, QStringLiteral("wprowadzil"), V.EnteredBy);
    SetParamDateTime(q, QStringLiteral("data_wprowadzenia"), V.EnteredAt);
}

TIndicatorValue ReadIndicatorValue(TDbQuery& q)
{
    // Fields are read by position, in the order of the column list in IndicatorTable; change both
    // together. NULL in the optional text columns becomes an empty string.
    TIndicatorValue v;
    v.Id = q.Fields(0).AsInteger();
    v.Code = q.Fields(1).AsString();
    v.ValidFrom = DateOf(q.Fields(2).AsDateTime());
    v.Value = Currency::FromDouble(q.Fields(3).AsFloat());
    v.Source = IndicatorSourceFromDb(q.Fields(4).AsInteger());
    v.LegalAct = q.Fields(5).IsNull() ? QString() : q.Fields(5).AsString();
    v.EnteredBy = q.Fields(6).IsNull() ? QString() : q.Fields(6).AsString();
    v.EnteredAt = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsDateTime();
    return v;
}

TDatedTable IndicatorTable()
{
    return {QStringLiteral("wskaznik_wartosc"), QStringLiteral("kod"), QStringLiteral("data_od"), QStringLiteral("id"),
            DbColumnList(QStringLiteral("id, kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, data_wprowadzenia")),
            QStringLiteral("zrodlo = 2")};
}

TDatedRecord<TIndicatorValue> IndicatorRecord()
{
    return {ReadIndicatorValue, BindIndicatorValue, [](const TIndicatorValue& v) { return v.Code; },
            [](const TIndicatorValue& v) { return v.ValidFrom; }};
}

// Every handler except IsManual reports by throwing EIndicatorError. AValidFrom is used in the
// DayTaken messages only and is captured by value because the rules outlive this call.
TDatedManualRules<TIndicatorValue> IndicatorManualRules(TDateTime AValidFrom)
{
    TDatedManualRules<TIndicatorValue> r;
    r.IsManual = [](const TIndicatorValue& v) { return v.Source == TIndicatorSource::isManual; };
    r.Missing = [](qint32 AId) { throw EIndicatorError(IndicatorMissingError(AId)); };
    r.NotManual = [](const TIndicatorValue& v) {
        throw EIndicatorError(Format(QStringLiteral("Wartości dostarczonej przez QEV nie można zmieniać (%s)."), v.Caption()));
    };
    r.DayTaken = [AValidFrom](const TIndicatorValue& other) {
        if (other.Source == TIndicatorSource::isManual)
            throw EIndicatorError(Format(QStringLiteral("Wartość obowiązująca od %s jest już wpisana (%s) - zmień istniejącą wartość."),
                                         IndicatorStoreDay(AValidFrom), other.Caption()));
        throw EIndicatorError(Format(QStringLiteral("Wartość obowiązująca od %s jest już dostarczona przez QEV (%s) - nie można jej "
                                                    "zastąpić wartością wpisaną ręcznie."),
                                     IndicatorStoreDay(AValidFrom), other.Caption()));
    };
    return r;
}

// Makes a supplied record independent of what the caller filled in: no id, catalog source, no
// user, and the batch's time stamp. An invalid value raises an error naming its code and day.
TIndicatorValue PrepareCatalogValue(const TIndicatorValue& AGiven, TDateTime AMoment)
{
    TIndicatorValue v = AGiven.Normalized();
    v.Id = 0;
    v.Source = TIndicatorSource::isCatalog;
    v.EnteredBy.clear();
    v.EnteredAt = AMoment;
    QString error;
    if (!v.Validate(error))
        throw EIndicatorError(Format(QStringLiteral("Nieprawidłowa wartość wskaźnika %s od %s: %s"), v.Code,
                                     IndicatorStoreDay(v.ValidFrom), error));
    return v;
}

// Its initializer does the registration as the program starts; the constructor refers to it only
// to count it as used.
const bool IndicatorMigrationsRegistered = RegisterIndicatorMigrations();

} // namespace

bool RegisterIndicatorMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(IndicatorModule))
        return true;
    m.AddProc(IndicatorModule, 1, QStringLiteral("Tabela wartości wskaźników"), CreateIndicatorTableV1);
    return true;
}

// The connection is held as a plain pointer and has to outlive the repository.
TIndicatorRepository::TIndicatorRepository(TDbConnection* AConnection)
    : FConnection(AConnection), FStore(AConnection, IndicatorTable(), IndicatorRecord())
{
    (void)IndicatorMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium wskaźników wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EIndicatorError(IndicatorProviderError(AConnection->ProviderName()));
}

bool TIndicatorRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

bool TIndicatorRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("wskaznik_wartosc")); }

void TIndicatorRepository::CreateSchema()
{
    RegisterIndicatorMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, IndicatorModule, error))
        throw EIndicatorError(error);
}

bool TIndicatorRepository::FindById(qint32 AId, TIndicatorValue& AValue) { return FStore.FindById(AId, AValue); }

bool TIndicatorRepository::FindValue(const QString& ACode, TDateTime AValidFrom, TIndicatorValue& AValue)
{
    return FStore.At(NormalizeIndicatorCode(ACode), AValidFrom, AValue);
}

// FindValue asks for the value starting on exactly AValidFrom; this one asks for the value in
// force on ADay, which may have started earlier.
bool TIndicatorRepository::FindValidAt(const QString& ACode, TDateTime ADay, TIndicatorValue& AValue)
{
    return FStore.InForce(NormalizeIndicatorCode(ACode), ADay, AValue);
}

TIndicatorValues TIndicatorRepository::GetValues(const QString& ACode)
{
    const QString code = NormalizeIndicatorCode(ACode);
    // An empty code selects the whole table. Within one code the newest value comes first, an
    // order that GetGroupValues in the service passes on.
    QString tail = code.isEmpty() ? QString() : QStringLiteral(" WHERE kod = :kod");
    tail += QStringLiteral(" ORDER BY kod, data_od DESC");
    return FStore.Select(tail, [&](TDbQuery& q) { SetParamTextAsIs(q, QStringLiteral("kod"), code); });
}

int TIndicatorRepository::ValueCount() { return FStore.Count(); }

void TIndicatorRepository::SaveManual(TIndicatorValue& AValue)
{
    // Work happens on a copy, so a validation error leaves AValue as it was. The source is forced
    // to manual whatever the caller passed.
    TIndicatorValue v = AValue.Normalized();
    v.Source = TIndicatorSource::isManual;
    QString error;
    if (!v.Validate(error))
        throw EIndicatorError(error);
    v.EnteredAt = Now();
    FStore.SaveManual(v, IndicatorManualRules(v.ValidFrom));
    // Reading the row back hands the caller the values as the database keeps them; if the row is
    // already gone, the saved copy is returned instead.
    if (!FindById(v.Id, AValue))
        AValue = v;
}

void TIndicatorRepository::Delete(qint32 AId)
{
    // No day is involved in a delete, so 0 will do; only the refusal text for supplied values
    // differs from that of saving.
    TDatedManualRules<TIndicatorValue> rules = IndicatorManualRules(0);
    rules.NotManual = [](const TIndicatorValue& v) {
        throw EIndicatorError(Format(QStringLiteral("Wartości dostarczonej przez QEV nie można usunąć (%s)."), v.Caption()));
    };
    FStore.DeleteManual(AId, rules);
}

int TIndicatorRepository::SaveCatalog(const TIndicatorValues& AValues, const TDatedImport<TIndicatorValue>& ARules)
{
    if (AValues.empty())
        return 0;
    if (FConnection->InTransaction())
        throw EIndicatorError(QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    // The whole batch is prepared before the import starts, so one invalid value stops it with
    // nothing written. All rows share one time stamp.
    const TDateTime moment = Now();
    TIndicatorValues prepared;
    for (const TIndicatorValue& given : AValues)
        prepared.push_back(PrepareCatalogValue(given, moment));
    try {
        return FStore.Import(prepared, ARules);
    } catch (const EDatabaseError& e) {
        throw EIndicatorError(QStringLiteral("Nie można zapisać wartości wskaźników: ") + e.Message());
    }
}

int TIndicatorRepository::SaveCatalogValues(const TIndicatorValues& AValues)
{
    return SaveCatalog(AValues, TDatedImport<TIndicatorValue>());
}

int TIndicatorRepository::UpdateCatalogValues(const TIndicatorValues& AValues)
{
    // Corrections of supplied values only: a manual value of the same day stays.
    TDatedImport<TIndicatorValue> rules;
    // With AddMissing off, a value that has no stored row is left out; inserting is the job of
    // SaveCatalogValues.
    rules.AddMissing = false;
    rules.ReplaceChanged = true;
    rules.MayReplace = [](const TIndicatorValue& AStored) { return AStored.Source == TIndicatorSource::isCatalog; };
    return SaveCatalog(AValues, rules);
}
