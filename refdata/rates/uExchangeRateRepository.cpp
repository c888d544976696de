/*
 * Keeps currency rates in SQL tables, one row per currency and day whatever the source, plus a
 * mark of how far the NBP tables have been asked for. Generic dated-value classes do the storing;
 * this code gives them the table description, the row mapping and the rules for manual rates.
 * Every rate written is first normalised and validated here. The tables come from a migration
 * step, so CreateSchema or the program-wide migrator has to run before rates are read or written.
 */
#include "refdata/rates/uExchangeRateRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"


namespace {

const QString ExchangeRateModule = QStringLiteral("Kursy");
QString ExchangeRateProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Kursy walut są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString ExchangeRateMissingError(qint32 AId)
{
    return Format(QStringLiteral("Kurs o identyfikatorze %d nie istnieje - mógł zostać usunięty."), AId);
}

QString ExchangeRateDayText(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

// First schema step. The unique key on currency and day makes NBP and manual rates compete for the
// same row. The text widths 20 and 100 equal ExchangeRateTableNoMaxLength and
// ExchangeRateUserMaxLength, so the constants and the columns have to change together.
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

// Fields are read by position, so this order has to match the column list in ExchangeRateTable. A
// source code other than 1 or 2 makes the read fail with EExchangeRateError.
TExchangeRate ReadExchangeRate(TDbQuery& q)
{
    TExchangeRate r;
    r.Id = q.Fields(0).AsInteger();
    r.CurrencyCode = q.Fields(1).AsString();
    r.RateDate = DateOf(q.Fields(2).AsDateTime());
    // The value comes back as a binary double; rounding brings it to the same eight places that
    // Normalized gave it before saving.
    r.Rate = RoundExchangeRate(q.Fields(3).AsFloat());
    r.TableNo = q.Fields(4).IsNull() ? QString() : q.Fields(4).AsString();
    r.Source = ExchangeRateSourceFromCode(q.Fields(5).AsInteger());
    r.EnteredBy = q.Fields(6).IsNull() ? QString() : q.Fields(6).AsString();
    r.EnteredAt = q.Fields(7).IsNull() ? 0 : q.Fields(7).AsDateTime();
    return r;
}

// The last string is the SQL test for a manual rate and has to agree with ExchangeRateSourceCode,
// which gives ersManual the code 2.
TDatedTable ExchangeRateTable()
{
    return {QStringLiteral("kurs_waluty"), QStringLiteral("waluta"), QStringLiteral("data_kursu"), QStringLiteral("id"),
            DbColumnList(QStringLiteral("id, waluta, data_kursu, kurs, numer_tabeli, zrodlo, wprowadzil, data_wprowadzenia")),
            QStringLiteral("zrodlo = 2")};
}

TDatedRecord<TExchangeRate> ExchangeRateRecord()
{
    return {ReadExchangeRate, BindExchangeRate, [](const TExchangeRate& r) { return r.CurrencyCode; },
            [](const TExchangeRate& r) { return r.RateDate; }};
}

// Builds the callbacks by which the store refuses a change. Missing, NotManual and DayTaken each
// throw, so control does not come back to the store after a refusal. AVerb completes the Polish
// sentence in NotManual, and AGiven is read by DayTaken alone; Delete passes an empty rate for it.
TDatedManualRules<TExchangeRate> ExchangeRateManualRules(const TExchangeRate& AGiven, const QString& AVerb)
{
    TDatedManualRules<TExchangeRate> r;
    r.IsManual = [](const TExchangeRate& v) { return v.Source == TExchangeRateSource::ersManual; };
    r.Missing = [](qint32 AId) { throw EExchangeRateError(ExchangeRateMissingError(AId)); };
    r.NotManual = [AVerb](const TExchangeRate& v) {
        throw EExchangeRateError(Format(QStringLiteral("Kursu pobranego z NBP nie można %s (%s)."), AVerb, v.DisplayText()));
    };
    r.DayTaken = [AGiven](const TExchangeRate& other) {
        if (other.Source == TExchangeRateSource::ersManual)
            throw EExchangeRateError(Format(QStringLiteral("Kurs %s z dnia %s jest już wpisany - zmień istniejący kurs."),
                                            AGiven.CurrencyCode, ExchangeRateDayText(AGiven.RateDate)));
        throw EExchangeRateError(Format(QStringLiteral("Kurs %s z dnia %s jest już pobrany z NBP (%s) - nie można go zastąpić "
                                                       "kursem wpisanym ręcznie."),
                                        AGiven.CurrencyCode, ExchangeRateDayText(AGiven.RateDate), other.DisplayText()));
    };
    return r;
}

// Runs the registration at program start. It has to stay below ExchangeRateModule, because these
// statics are initialised from top to bottom and the registration reads that name.
const bool ExchangeRateMigrationsRegistered = RegisterExchangeRateMigrations();

} // namespace

// Called both at program start and from CreateSchema; the HasModule test keeps the step from being
// added twice.
bool RegisterExchangeRateMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(ExchangeRateModule))
        return true;
    m.AddProc(ExchangeRateModule, 1, QStringLiteral("Tabele kursów walut"), CreateExchangeRateTablesV1);
    return true;
}

TExchangeRateRepository::TExchangeRateRepository(TDbConnection* AConnection)
    : FConnection(AConnection), FStore(AConnection, ExchangeRateTable(), ExchangeRateRecord()),
      FCheckedUntil(AConnection, QStringLiteral("kurs_waluty_pobranie"), QStringLiteral("tabela_nbp"), QStringLiteral("A"),
                    QStringLiteral("sprawdzono_do"), QStringLiteral("data_pobrania"))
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

bool TExchangeRateRepository::FindById(qint32 AId, TExchangeRate& ARate) { return FStore.FindById(AId, ARate); }

bool TExchangeRateRepository::FindRate(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate)
{
    return FStore.At(NormalizeCurrencyCode(ACurrency), ADay, ARate);
}

bool TExchangeRateRepository::FindLatestBefore(const QString& ACurrency, TDateTime ADay, TExchangeRate& ARate)
{
    return FStore.LatestBefore(NormalizeCurrencyCode(ACurrency), ADay, ARate);
}

// Both end days are included and the newest come first. An empty currency code drops the currency
// condition and gives the rates of every currency.
TExchangeRates TExchangeRateRepository::GetRates(const QString& ACurrency, TDateTime AFrom, TDateTime ATo)
{
    const QString code = NormalizeCurrencyCode(ACurrency);
    QString tail = QStringLiteral(" WHERE data_kursu BETWEEN :data_od AND :data_do");
    if (!code.isEmpty())
        tail += QStringLiteral(" AND waluta = :waluta");
    tail += QStringLiteral(" ORDER BY data_kursu DESC, waluta");
    return FStore.Select(tail, [&](TDbQuery& q) {
        SetParamDate(q, QStringLiteral("data_od"), DateOf(AFrom));
        SetParamDate(q, QStringLiteral("data_do"), DateOf(ATo));
        SetParamTextAsIs(q, QStringLiteral("waluta"), code);
    });
}

// With both days zero the whole table is searched. One given day is enough for a range: a missing
// start stays at the zero date and a missing end becomes the last day of 2099.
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

// Days must come out ascending, because MissingDaysOfYear searches the result with binary_search.
// Manual rates are left out, so a day with nothing but a rate typed in by hand still counts as not
// downloaded.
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

int TExchangeRateRepository::RateCount() { return FStore.Count(); }

// Works on a normalised copy, so ARate stays as it was when validation or the store refuses. The
// source is forced to manual, whatever the caller set, and the entry time is this moment.
void TExchangeRateRepository::SaveManual(TExchangeRate& ARate)
{
    TExchangeRate r = ARate.Normalized();
    r.Source = TExchangeRateSource::ersManual;
    QString error;
    if (!ValidateExchangeRate(r, error))
        throw EExchangeRateError(error);
    r.EnteredAt = Now();
    FStore.SaveManual(r, ExchangeRateManualRules(r, QStringLiteral("zmieniać")));
    // Rereading gives the caller the row as stored; if it cannot be found, the values sent to the
    // store are returned.
    if (!FindById(r.Id, ARate))
        ARate = r;
}

void TExchangeRateRepository::Delete(qint32 AId)
{
    FStore.DeleteManual(AId, ExchangeRateManualRules(TExchangeRate(), QStringLiteral("usunąć")));
}

// Builds and validates the whole list before the store is called, so one bad rate refuses the
// entire download and leaves the database untouched. An open transaction is refused, as the import
// runs in its own.
int TExchangeRateRepository::SaveNbpTables(const TNbpTables& ATables)
{
    if (ATables.empty())
        return 0;
    if (FConnection->InTransaction())
        throw EExchangeRateError(QStringLiteral("Zapisu kursów NBP nie można wykonać w otwartej transakcji."));
    const TDateTime now = Now();
    TExchangeRates rates;
    for (const TNbpTable& t : ATables) {
        for (const TExchangeRate& given : t.Rates) {
            TExchangeRate r = given.Normalized();
            // Day and table number come from the table, not from the rate, and all rows of one
            // call share one entry time.
            r.Id = 0;
            r.Source = TExchangeRateSource::ersNbp;
            r.RateDate = DateOf(t.EffectiveDate);
            r.TableNo = t.TableNo;
            r.EnteredBy.clear();
            r.EnteredAt = now;
            QString error;
            if (!ValidateExchangeRate(r, error))
                throw EExchangeRateError(Format(QStringLiteral("Nieprawidłowy kurs w tabeli NBP %s: %s"), t.TableNo, error));
            rates.push_back(std::move(r));
        }
    }
    try {
        return FStore.Import(rates, TDatedImport<TExchangeRate>());
    } catch (const EDatabaseError& e) {
        // Database errors are rethrown as EExchangeRateError, the type TryGetPreviousDayRate turns
        // into an error text; an EDatabaseError would leave that method as an exception.
        throw EExchangeRateError(QStringLiteral("Nie można zapisać kursów walut pobranych z NBP: ") + e.Message());
    }
}

TDateTime TExchangeRateRepository::GetCheckedUntil() { return FCheckedUntil.CheckedUntil(); }

void TExchangeRateRepository::SetCheckedUntil(TDateTime ADay) { FCheckedUntil.SetCheckedUntil(ADay); }
