#include "refdata/indicators/uIndicatorRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"

#include <QSet>

namespace {

const QString IndicatorModule = QStringLiteral("Wskazniki");
const QString IndicatorSelect =
    QStringLiteral("SELECT id, kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, data_wprowadzenia FROM wskaznik_wartosc");
const QStringList IndicatorInsertColumns =
    DbColumnList(QStringLiteral("kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, data_wprowadzenia"));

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

TIndicatorRepository::TIndicatorRepository(TDbConnection* AConnection) : FConnection(AConnection)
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

TIndicatorValues TIndicatorRepository::Select(const QString& ATail, const std::function<void(TDbQuery&)>& AParams, bool AFirstOnly)
{
    QString sql = IndicatorSelect + ATail;
    if (AFirstOnly)
        sql = DbFirstRowsSql(*FConnection, sql);
    TDbQuery q(*FConnection, sql);
    if (AParams)
        AParams(q);
    q.Open();
    TIndicatorValues rows;
    for (; !q.Eof(); q.Next()) {
        TIndicatorValue v;
        v.Id = q.Fields(0).AsInteger();
        v.Code = q.Fields(1).AsString();
        v.ValidFrom = DateOf(q.Fields(2).AsDateTime());
        v.Value = Currency::FromDouble(q.Fields(3).AsFloat());
        v.Source = IndicatorSourceFromDb(q.Fields(4).AsInteger());
        v.LegalAct = q.Fields(5).IsNull() ? QString() : q.Fields(5).AsString();
        v.EnteredBy = q.Fields(6).IsNull() ? QString() : q.Fields(6).AsString();
        v.EnteredAt = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsDateTime();
        rows.push_back(std::move(v));
        if (AFirstOnly)
            break;
    }
    return rows;
}

bool TIndicatorRepository::FindById(qint32 AId, TIndicatorValue& AValue)
{
    const TIndicatorValues rows = Select(QStringLiteral(" WHERE id = :id"), [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    AValue = rows.empty() ? TIndicatorValue() : rows.front();
    return !rows.empty();
}

bool TIndicatorRepository::FindValue(const QString& ACode, TDateTime AValidFrom, TIndicatorValue& AValue)
{
    const TIndicatorValues rows = Select(QStringLiteral(" WHERE kod = :kod AND data_od = :data_od"), [&](TDbQuery& q) {
        SetParamTextAsIs(q, QStringLiteral("kod"), NormalizeIndicatorCode(ACode));
        SetParamDate(q, QStringLiteral("data_od"), DateOf(AValidFrom));
    });
    AValue = rows.empty() ? TIndicatorValue() : rows.front();
    return !rows.empty();
}

bool TIndicatorRepository::FindValidAt(const QString& ACode, TDateTime ADay, TIndicatorValue& AValue)
{
    const TIndicatorValues rows = Select(
        QStringLiteral(" WHERE kod = :kod AND data_od <= :data_od ORDER BY data_od DESC"),
        [&](TDbQuery& q) {
            SetParamTextAsIs(q, QStringLiteral("kod"), NormalizeIndicatorCode(ACode));
            SetParamDate(q, QStringLiteral("data_od"), DateOf(ADay));
        },
        true);
    AValue = rows.empty() ? TIndicatorValue() : rows.front();
    return !rows.empty();
}

TIndicatorValues TIndicatorRepository::GetValues(const QString& ACode)
{
    const QString code = NormalizeIndicatorCode(ACode);
    QString tail = code.isEmpty() ? QString() : QStringLiteral(" WHERE kod = :kod");
    tail += QStringLiteral(" ORDER BY kod, data_od DESC");
    return Select(tail, [&](TDbQuery& q) { SetParamTextAsIs(q, QStringLiteral("kod"), code); });
}

int TIndicatorRepository::ValueCount()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc"));
    q.Open();
    return q.Fields(0).AsInteger();
}

void TIndicatorRepository::SaveManual(TIndicatorValue& AValue)
{
    TIndicatorValue v = AValue.Normalized();
    v.Source = TIndicatorSource::isManual;
    QString error;
    if (!v.Validate(error))
        throw EIndicatorError(error);
    if (v.Id != 0) {
        TIndicatorValue stored;
        if (!FindById(v.Id, stored))
            throw EIndicatorError(IndicatorMissingError(v.Id));
        if (stored.Source != TIndicatorSource::isManual)
            throw EIndicatorError(Format(QStringLiteral("Wartości dostarczonej przez QEV nie można zmieniać (%s)."), stored.Caption()));
    }
    TIndicatorValue other;
    if (FindValue(v.Code, v.ValidFrom, other) && other.Id != v.Id) {
        if (other.Source == TIndicatorSource::isManual)
            throw EIndicatorError(Format(QStringLiteral("Wartość obowiązująca od %s jest już wpisana (%s) - zmień istniejącą wartość."),
                                         IndicatorStoreDay(v.ValidFrom), other.Caption()));
        throw EIndicatorError(Format(QStringLiteral("Wartość obowiązująca od %s jest już dostarczona przez QEV (%s) - nie można jej "
                                                    "zastąpić wartością wpisaną ręcznie."),
                                     IndicatorStoreDay(v.ValidFrom), other.Caption()));
    }
    v.EnteredAt = Now();
    if (v.Id != 0) {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE wskaznik_wartosc SET kod = :kod, data_od = :data_od, wartosc = :wartosc, "
                                                "akt_prawny = :akt_prawny, wprowadzil = :wprowadzil, data_wprowadzenia = "
                                                ":data_wprowadzenia WHERE id = :id AND zrodlo = :zrodlo"));
        BindIndicatorValue(q, v);
        SetParamInt(q, QStringLiteral("id"), v.Id);
        q.ExecSQL();
        if (q.RowsAffected() == 0)
            throw EIndicatorError(IndicatorMissingError(v.Id));
    } else {
        v.Id = DbInsertReturningId(*FConnection, QStringLiteral("wskaznik_wartosc"), IndicatorInsertColumns,
                                   [&](TDbQuery& q) { BindIndicatorValue(q, v); });
    }
    if (!FindById(v.Id, AValue))
        AValue = v;
}

void TIndicatorRepository::Delete(qint32 AId)
{
    TIndicatorValue stored;
    if (!FindById(AId, stored))
        throw EIndicatorError(IndicatorMissingError(AId));
    if (stored.Source != TIndicatorSource::isManual)
        throw EIndicatorError(Format(QStringLiteral("Wartości dostarczonej przez QEV nie można usunąć (%s)."), stored.Caption()));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM wskaznik_wartosc WHERE id = :id AND zrodlo = :zrodlo"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamSmallInt(q, QStringLiteral("zrodlo"), 2);
    q.ExecSQL();
}

int TIndicatorRepository::SaveCatalogBatch(const TIndicatorValues& AValues)
{
    QSet<QString> keys;
    for (const TIndicatorValue& v : GetValues())
        keys.insert(IndicatorValueKey(v.Code, v.ValidFrom));
    const TDateTime moment = Now();
    TDbQuery insert(*FConnection, DbInsertSql(*FConnection, QStringLiteral("wskaznik_wartosc"), IndicatorInsertColumns, false));
    int count = 0;
    for (const TIndicatorValue& given : AValues) {
        const TIndicatorValue v = PrepareCatalogValue(given, moment);
        const QString key = IndicatorValueKey(v.Code, v.ValidFrom);
        if (keys.contains(key))
            continue;
        BindIndicatorValue(insert, v);
        insert.ExecSQL();
        keys.insert(key);
        ++count;
    }
    return count;
}

int TIndicatorRepository::SaveCatalogValues(const TIndicatorValues& AValues)
{
    if (AValues.empty())
        return 0;
    if (FConnection->InTransaction())
        throw EIndicatorError(QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    int count = 0;
    try {
        RunInTransactionTwice(*FConnection, [&] { count = SaveCatalogBatch(AValues); });
    } catch (const EDatabaseError& e) {
        throw EIndicatorError(QStringLiteral("Nie można zapisać wartości wskaźników: ") + e.Message());
    }
    return count;
}

int TIndicatorRepository::UpdateCatalogValues(const TIndicatorValues& AValues)
{
    if (AValues.empty())
        return 0;
    if (FConnection->InTransaction())
        throw EIndicatorError(QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    const TDateTime moment = Now();
    TIndicatorValues prepared;
    for (const TIndicatorValue& given : AValues)
        prepared.push_back(PrepareCatalogValue(given, moment));
    int changed = 0;
    RunInTransaction(*FConnection, [&] {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE wskaznik_wartosc SET wartosc = :wartosc, akt_prawny = :akt_prawny, "
                                                "data_wprowadzenia = :data_wprowadzenia WHERE kod = :kod AND data_od = :data_od "
                                                "AND zrodlo = :zrodlo"));
        for (const TIndicatorValue& v : prepared) {
            SetParamFloat(q, QStringLiteral("wartosc"), v.Value.ToDouble());
            SetParamText(q, QStringLiteral("akt_prawny"), v.LegalAct);
            SetParamDateTime(q, QStringLiteral("data_wprowadzenia"), v.EnteredAt);
            SetParamTextAsIs(q, QStringLiteral("kod"), v.Code);
            SetParamDate(q, QStringLiteral("data_od"), v.ValidFrom);
            SetParamSmallInt(q, QStringLiteral("zrodlo"), 1);
            q.ExecSQL();
            changed += int(q.RowsAffected());
        }
    });
    return changed;
}
