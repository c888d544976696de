#include "refdata/rates/uExchangeRateRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

const QString ExchangeRateModule = QStringLiteral("Kursy");
const QString ExchangeRateSelect = QStringLiteral(
    "SELECT id, waluta, data_kursu, kurs, numer_tabeli, zrodlo, wprowadzil, data_wprowadzenia FROM kurs_waluty");
const QStringList ExchangeRateInsertColumns =
    DbColumnList(QStringLiteral("waluta, data_kursu, kurs, numer_tabeli, zrodlo, wprowadzil, data_wprowadzenia"));

QString ExchangeRateProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Kursy walut są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString ExchangeRateMissingError(qint32 AId)
{
    return Format(QStringLiteral("Kurs o identyfikatorze %d nie istnieje - mógł zostać usunięty."), AId);
}

QString ExchangeRateDayText(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

QString ExchangeRateKey(const QString& ACode, TDateTime ADay)
{
    return ACode.toUpper() + QLatin1Char('|') + QString::number(static_cast<qint64>(DateOf(ADay)));
}

void CreateExchangeRateTablesV1(TDbConnection& C)
{
    if (!TExchangeRateRepository::IsSupportedProvider(C.ProviderName()))
        throw EExchangeRateError(ExchangeRateProviderError(C.ProviderName()));
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE kurs_waluty ("
                             "id %1, waluta %2 NOT NULL, data_kursu %3 NOT NULL, kurs DECIMAL(18,8) NOT NULL, "
                             "numer_tabeli %4 NULL, zrodlo %5 NOT NULL, wprowadzil %6 NULL, data_wprowadzenia %3 NOT NULL, "
                             "CONSTRAINT uq_kurs_waluty_waluta_data UNIQUE (waluta, data_kursu), "
                             "CONSTRAINT ck_kurs_waluty_kurs CHECK (kurs > 0), "
                             "CONSTRAINT ck_kurs_waluty_zrodlo CHECK (zrodlo BETWEEN 1 AND 2))")
                  .arg(DbIdentityKeyType(C), DbVarCharType(C, 3), dt, DbVarCharType(C, 20), DbSmallIntType(C),
                       DbVarCharType(C, 100)));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kurs_waluty_data ON kurs_waluty (data_kursu)"));
    C.ExecSQL(QStringLiteral("CREATE TABLE kurs_waluty_pobranie ("
                             "id %1, tabela_nbp %2 NOT NULL, sprawdzono_do %3 NOT NULL, data_pobrania %3 NOT NULL, "
                             "CONSTRAINT uq_kurs_waluty_pobranie_tabela UNIQUE (tabela_nbp))")
                  .arg(DbIdentityKeyType(C), DbVarCharType(C, 1), dt));
}

void BindExchangeRate(TDbQuery& q, const TExchangeRate& R)
{
    SetParamTextAsIs(q, QStringLiteral("waluta"), R.CurrencyCode);
    SetParamDate(q, QStringLiteral("data_kursu"), DateOf(R.RateDate));
    SetParamFloat(q, QStringLiteral("kurs"), R.Rate);
    SetParamText(q, QStringLiteral("numer_tabeli"), R.TableNo);
    SetParamSmallInt(q, QStringLiteral("zrodlo"), static_cast<qint16>(ExchangeRateSourceCode(R.Source)));
    SetParamText(q, QStringLiteral("wprowadzil"), R.EnteredBy);
    SetParamDateTime(q, QStringLiteral("data_wprowadzenia"), R.EnteredAt);
}

const bool ExchangeRateMigrationsRegistered = RegisterExchangeRateMigrations();

} // namespace

bool RegisterExchangeRateMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(ExchangeRateModule))
        return true;
    m.AddProc(ExchangeRateModule, 1, QStringLiteral("Tabele kursów walut"), CreateExchangeRateTablesV1);
    return true;
}

TExchangeRateRepository::TExchangeRateRepository(TDbConnection* AConnection)
    : FConnection(AConnection)
{
    (void)ExchangeRateMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium kursów walut wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EExchangeRateError(ExchangeRateProviderError(AConnection->ProviderName()));
}

bool TExchangeRateRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

bool TExchangeRateRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kurs_waluty")); }

void TExchangeRateRepository::CreateSchema()
{
    RegisterExchangeRateMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, ExchangeRateModule, error))
        throw EExchangeRateError(error);
}

TExchangeRates TExchangeRateRepository::Select(const QString& ATail, const std::function<void(TDbQuery&)>& AParams,
                                               bool AFirstOnly)
{
    QString sql = ExchangeRateSelect + ATail;
    if (AFirstOnly)
        sql = DbFirstRowsSql(*FConnection, sql);
    TDbQuery q(*FConnection, sql);
    if (AParams)
        AParams(q);
    q.Open();
    TExchangeRates rows;
    for (; !q.Eof(); q.Next()) {
        TExchangeRate r;
        r.Id = q.Fields(0).AsInteger();
        r.CurrencyCode = q.Fields(1).AsString();
        r.RateDate = DateOf(q.Fields(2).AsDateTime());
        r.Rate = RoundExchangeRate(q.Fields(3).AsFloat());
        r.TableNo = q.Fields(4).IsNull() ? QString() : q.Fields(4).AsString();
        r.Source = ExchangeRateSourceFromCode(q.Fields(5).AsInteger());
        r.EnteredBy = q.Fields(6).IsNull() ? QString() : q.Fields(6).AsString();
        r.EnteredAt = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsDateTime();
        rows.push_back(std::move(r));
    }
    return rows;
}

bool TExchangeRateRepository::FindById(qint32 AId, TExchangeRate& ARate)
{
    const TExchangeRates rows = Select(QStringLiteral(" WHERE id = :id"), [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    ARate = rows.empty() ? TExchangeRate() : rows.front();
    return !rows.empty();
}

bool TExchangeRateRepository::FindRate(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate)
{
    const TExchangeRates rows = Select(QStringLiteral(" WHERE waluta = :waluta AND data_kursu = :data_kursu"), [&](TDbQuery& q) {
        SetParamTextAsIs(q, QStringLiteral("waluta"), NormalizeCurrencyCode(ACurrency));
        SetParamDate(q, QStringLiteral("data_kursu"), DateOf(ADay));
    });
    ARate = rows.empty() ? TExchangeRate() : rows.front();
    return !rows.empty();
}

bool TExchangeRateRepository::FindLatestBefore(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate)
{
    const TExchangeRates rows =
        Select(QStringLiteral(" WHERE waluta = :waluta AND data_kursu < :data_kursu ORDER BY data_kursu DESC"), [&](TDbQuery& q) {
            SetParamTextAsIs(q, QStringLiteral("waluta"), NormalizeCurrencyCode(ACurrency));
            SetParamDate(q, QStringLiteral("data_kursu"), DateOf(ADay));
        }, true);
    ARate = rows.empty() ? TExchangeRate() : rows.front();
    return !rows.empty();
}

TExchangeRates TExchangeRateRepository::GetRates(const QString& ACurrency, TDateTime AFrom, TDateTime ATo)
{
    const QString code = NormalizeCurrencyCode(ACurrency);
    QString tail = QStringLiteral(" WHERE data_kursu BETWEEN :data_od AND :data_do");
    if (!code.isEmpty())
        tail += QStringLiteral(" AND waluta = :waluta");
    tail += QStringLiteral(" ORDER BY data_kursu DESC, waluta");
    return Select(tail, [&](TDbQuery& q) {
        SetParamDate(q, QStringLiteral("data_od"), DateOf(AFrom));
        SetParamDate(q, QStringLiteral("data_do"), DateOf(ATo));
        SetParamTextAsIs(q, QStringLiteral("waluta"), code);
    });
}

TCurrencyCodes TExchangeRateRepository::GetCurrencies(TDateTime AFrom, TDateTime ATo)
{
    QString sql = QStringLiteral("SELECT DISTINCT waluta FROM kurs_waluty");
    const bool ranged = AFrom > 0 || ATo > 0;
    if (ranged)
        sql += QStringLiteral(" WHERE data_kursu BETWEEN :data_od AND :data_do");
    sql += QStringLiteral(" ORDER BY waluta");
    TDbQuery q(*FConnection, sql);
    if (ranged) {
        SetParamDate(q, QStringLiteral("data_od"), DateOf(AFrom));
        SetParamDate(q, QStringLiteral("data_do"), ATo > 0 ? DateOf(ATo) : EncodeDate(2099, 12, 31));
    }
    q.Open();
    TCurrencyCodes codes;
    for (; !q.Eof(); q.Next())
        codes.append(q.Fields(0).AsString());
    return codes;
}

std::vector<TDateTime> TExchangeRateRepository::GetNbpDates(TDateTime AFrom, TDateTime ATo)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT data_kursu FROM kurs_waluty WHERE zrodlo = :zrodlo "
                                            "AND data_kursu BETWEEN :data_od AND :data_do ORDER BY data_kursu"));
    SetParamSmallInt(q, QStringLiteral("zrodlo"), 1);
    SetParamDate(q, QStringLiteral("data_od"), DateOf(AFrom));
    SetParamDate(q, QStringLiteral("data_do"), DateOf(ATo));
    q.Open();
    std::vector<TDateTime> days;
    for (; !q.Eof(); q.Next())
        days.push_back(DateOf(q.Fields(0).AsDateTime()));
    return days;
}

int TExchangeRateRepository::RateCount()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM kurs_waluty"));
    q.Open();
    return q.Fields(0).AsInteger();
}

void TExchangeRateRepository::SaveManual(TExchangeRate& ARate)
{
    TExchangeRate r = ARate.Normalized();
    r.Source = TExchangeRateSource::ersManual;
    QString error;
    if (!ValidateExchangeRate(r, error))
        throw EExchangeRateError(error);
    if (r.Id != 0) {
        TExchangeRate stored;
        if (!FindById(r.Id, stored))
            throw EExchangeRateError(ExchangeRateMissingError(r.Id));
        if (stored.Source != TExchangeRateSource::ersManual)
            throw EExchangeRateError(Format(QStringLiteral("Kursu pobranego z NBP nie można zmieniać (%s)."), stored.DisplayText()));
    }
    TExchangeRate other;
    if (FindRate(r.CurrencyCode, r.RateDate, other) && other.Id != r.Id) {
        if (other.Source == TExchangeRateSource::ersManual)
            throw EExchangeRateError(Format(QStringLiteral("Kurs %s z dnia %s jest już wpisany - zmień istniejący kurs."),
                                            r.CurrencyCode, ExchangeRateDayText(r.RateDate)));
        throw EExchangeRateError(Format(QStringLiteral("Kurs %s z dnia %s jest już pobrany z NBP (%s) - nie można go zastąpić "
                                                       "kursem wpisanym ręcznie."),
                                        r.CurrencyCode, ExchangeRateDayText(r.RateDate), other.DisplayText()));
    }
    r.EnteredAt = Now();
    if (r.Id != 0) {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE kurs_waluty SET waluta = :waluta, data_kursu = :data_kursu, kurs = :kurs, "
                                                "numer_tabeli = :numer_tabeli, wprowadzil = :wprowadzil, "
                                                "data_wprowadzenia = :data_wprowadzenia WHERE id = :id AND zrodlo = :zrodlo"));
        BindExchangeRate(q, r);
        SetParamInt(q, QStringLiteral("id"), r.Id);
        q.ExecSQL();
        if (q.RowsAffected() == 0)
            throw EExchangeRateError(ExchangeRateMissingError(r.Id));
    } else {
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("kurs_waluty"), ExchangeRateInsertColumns,
                                   [&](TDbQuery& q) { BindExchangeRate(q, r); });
    }
    if (!FindById(r.Id, ARate))
        ARate = r;
}

void TExchangeRateRepository::Delete(qint32 AId)
{
    TExchangeRate stored;
    if (!FindById(AId, stored))
        throw EExchangeRateError(ExchangeRateMissingError(AId));
    if (stored.Source != TExchangeRateSource::ersManual)
        throw EExchangeRateError(Format(QStringLiteral("Kursu pobranego z NBP nie można usunąć (%s)."), stored.DisplayText()));
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM kurs_waluty WHERE id = :id AND zrodlo = :zrodlo"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamSmallInt(q, QStringLiteral("zrodlo"), 2);
    q.ExecSQL();
}

int TExchangeRateRepository::SaveNbpTablesBody(const TNbpTables& ATables)
{
    TDateTime first = DateOf(ATables.front().EffectiveDate), last = first;
    for (const TNbpTable& t : ATables) {
        first = std::min(first, DateOf(t.EffectiveDate));
        last = std::max(last, DateOf(t.EffectiveDate));
    }
    QSet<QString> stored;
    for (const TExchangeRate& r : GetRates(QString(), first, last))
        stored.insert(ExchangeRateKey(r.CurrencyCode, r.RateDate));
    const TDateTime now = Now();
    TDbQuery insert(*FConnection, DbInsertSql(*FConnection, QStringLiteral("kurs_waluty"), ExchangeRateInsertColumns, false));
    int count = 0;
    for (const TNbpTable& t : ATables) {
        for (const TExchangeRate& given : t.Rates) {
            TExchangeRate r = given.Normalized();
            r.Id = 0;
            r.Source = TExchangeRateSource::ersNbp;
            r.RateDate = DateOf(t.EffectiveDate);
            r.TableNo = t.TableNo;
            r.EnteredBy.clear();
            r.EnteredAt = now;
            QString error;
            if (!ValidateExchangeRate(r, error))
                throw EExchangeRateError(Format(QStringLiteral("Nieprawidłowy kurs w tabeli NBP %s: %s"), t.TableNo, error));
            const QString key = ExchangeRateKey(r.CurrencyCode, r.RateDate);
            if (stored.contains(key))
                continue;
            BindExchangeRate(insert, r);
            insert.ExecSQL();
            stored.insert(key);
            ++count;
        }
    }
    return count;
}

int TExchangeRateRepository::SaveNbpTables(const TNbpTables& ATables)
{
    if (ATables.empty())
        return 0;
    if (FConnection->InTransaction())
        throw EExchangeRateError(QStringLiteral("Zapisu kursów NBP nie można wykonać w otwartej transakcji."));
    int count = 0;
    try {
        RunInTransactionTwice(*FConnection, [&] { count = SaveNbpTablesBody(ATables); });
    } catch (const EDatabaseError& e) {
        throw EExchangeRateError(QStringLiteral("Nie można zapisać kursów walut pobranych z NBP: ") + e.Message());
    }
    return count;
}

TDateTime TExchangeRateRepository::GetCheckedUntil()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT sprawdzono_do FROM kurs_waluty_pobranie WHERE tabela_nbp = :tabela_nbp"));
    SetParamTextAsIs(q, QStringLiteral("tabela_nbp"), QStringLiteral("A"));
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull())
        return 0;
    return DateOf(q.Fields(0).AsDateTime());
}

void TExchangeRateRepository::SetCheckedUntil(TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    if (day < 1)
        return;
    const TDateTime stored = GetCheckedUntil();
    if (!(day > stored))
        return;
    const bool exists = [&] {
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM kurs_waluty_pobranie WHERE tabela_nbp = :tabela_nbp"));
        SetParamTextAsIs(q, QStringLiteral("tabela_nbp"), QStringLiteral("A"));
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    }();
    if (exists) {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE kurs_waluty_pobranie SET sprawdzono_do = :sprawdzono_do, "
                                                "data_pobrania = :data_pobrania WHERE tabela_nbp = :tabela_nbp"));
        SetParamDate(q, QStringLiteral("sprawdzono_do"), day);
        SetParamDateTime(q, QStringLiteral("data_pobrania"), Now());
        SetParamTextAsIs(q, QStringLiteral("tabela_nbp"), QStringLiteral("A"));
        q.ExecSQL();
        return;
    }
    try {
        TDbQuery q(*FConnection, QStringLiteral("INSERT INTO kurs_waluty_pobranie (tabela_nbp, sprawdzono_do, data_pobrania) "
                                                "VALUES (:tabela_nbp, :sprawdzono_do, :data_pobrania)"));
        SetParamTextAsIs(q, QStringLiteral("tabela_nbp"), QStringLiteral("A"));
        SetParamDate(q, QStringLiteral("sprawdzono_do"), day);
        SetParamDateTime(q, QStringLiteral("data_pobrania"), Now());
        q.ExecSQL();
    } catch (const EDatabaseError&) {
        // Another workstation inserted the marker row meanwhile; its day stands.
    }
}
