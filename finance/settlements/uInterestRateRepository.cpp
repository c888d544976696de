#include "finance/settlements/uInterestRateRepository.h"

#include "contractors/registries/uRegistryHttp.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>
#include <cmath>

namespace {

const QString InterestRateModule = QStringLiteral("StopyNbp");
const QString InterestRateFunction = QStringLiteral("SETTLEMENTS");

void CreateInterestRateTableV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE stopa_nbp (id ") + DbIdentityKeyType(C) + QStringLiteral(", ") + QStringLiteral("data_od ")
              + DbDateTimeType(C) + QStringLiteral(" NOT NULL, ") + QStringLiteral("stopa DECIMAL(6,2) NOT NULL, ")
              + QStringLiteral("zrodlo SMALLINT DEFAULT 1 NOT NULL, ") + QStringLiteral("data_zapisu ") + DbDateTimeType(C)
              + QStringLiteral(", ") + QStringLiteral("CONSTRAINT uq_stopa_nbp_data UNIQUE (data_od), ")
              + QStringLiteral("CONSTRAINT ck_stopa_nbp_zrodlo CHECK (zrodlo BETWEEN 1 AND 2))"));
}

const bool InterestRateMigrationsRegistered = RegisterInterestRateMigrations();

qint64 InterestRateDayKey(TDateTime ADay) { return static_cast<qint64>(std::floor(ADay)); }

} // namespace

bool RegisterInterestRateMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(InterestRateModule))
        m.AddProc(InterestRateModule, 1, QStringLiteral("Stopa referencyjna NBP"), CreateInterestRateTableV1);
    return true;
}

TInterestRateRepository::TInterestRateRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)InterestRateMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Stopy NBP wymagają połączenia z bazą danych."));
    FFetch = [this](const QString& AUrl) { return DefaultFetch(AUrl); };
}

QString TInterestRateRepository::DefaultFetch(const QString& AUrl) const
{
    const TRegistryHttpResponse reply =
        RegistryHttpGet(QStringLiteral("NBP"), AUrl, QStringLiteral("application/xml"), {}, 10000, 30000);
    if (reply.StatusCode != 200)
        throw EInterestRateError(Format(QStringLiteral("Serwer NBP zwrócił błąd %d (%s)."), reply.StatusCode, AUrl));
    return reply.Content;
}

bool TInterestRateRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("stopa_nbp")); }

void TInterestRateRepository::CreateSchema()
{
    RegisterInterestRateMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, InterestRateModule, error))
        throw EInterestRateError(error);
    QHash<qint64, bool> stored;
    for (const TReferenceRate& r : GetRates())
        stored.insert(InterestRateDayKey(r.EffectiveFrom), true);
    TReferenceRates missing;
    for (const TReferenceRate& r : BuiltInReferenceRates())
        if (!stored.contains(InterestRateDayKey(r.EffectiveFrom)))
            missing.append(r);
    if (!missing.isEmpty())
        SaveRates(missing, InterestRateSourceBuiltIn);
}

TReferenceRates TInterestRateRepository::GetRates()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT data_od, stopa FROM stopa_nbp ORDER BY data_od"));
    q.Open();
    TReferenceRates rates;
    for (; !q.Eof(); q.Next())
        rates.append({std::floor(q.Fields(0).AsDateTime()), q.Fields(1).AsCurrency()});
    return rates;
}

int TInterestRateRepository::Save(const TReferenceRates& ARates, int ASource)
{
    RequireSessionRight<EInterestRateError>(InterestRateFunction, TUserPermissions{upAdd, upEdit},
                                            QStringLiteral("Brak prawa dodawania lub zmiany w rozrachunkach - stóp NBP nie można zapisać."));
    return SaveRates(ARates, ASource);
}

int TInterestRateRepository::SaveRates(const TReferenceRates& ARates, int ASource)
{
    QHash<qint64, Currency> stored;
    for (const TReferenceRate& r : GetRates())
        stored.insert(InterestRateDayKey(r.EffectiveFrom), r.Rate);
    int count = 0;
    RunInTransaction(*FConnection, [&] {
        for (const TReferenceRate& r : ARates) {
            const qint64 key = InterestRateDayKey(r.EffectiveFrom);
            // The column holds two decimals: compare and store what the column keeps.
            const Currency rate = r.Rate.Round(2);
            auto found = stored.constFind(key);
            if (found != stored.constEnd() && found.value() == rate)
                continue;
            TDbQuery q(*FConnection, found == stored.constEnd()
                                         ? QStringLiteral("INSERT INTO stopa_nbp (data_od, stopa, zrodlo, data_zapisu) "
                                                          "VALUES (:data_od, :stopa, :zrodlo, :data_zapisu)")
                                         : QStringLiteral("UPDATE stopa_nbp SET stopa = :stopa, zrodlo = :zrodlo, data_zapisu = :data_zapisu "
                                                          "WHERE data_od = :data_od"));
            SetParamDate(q, QStringLiteral("data_od"), static_cast<TDateTime>(key));
            SetParamCurrency(q, QStringLiteral("stopa"), rate);
            SetParamSmallInt(q, QStringLiteral("zrodlo"), static_cast<qint16>(ASource));
            SetParamDateTime(q, QStringLiteral("data_zapisu"), Now());
            q.ExecSQL();
            stored.insert(key, rate);
            ++count;
        }
    });
    return count;
}

int TInterestRateRepository::UpdateFromNbp()
{
    RequireSessionRight<EInterestRateError>(InterestRateFunction, TUserPermissions{upAdd, upEdit},
                                            QStringLiteral("Brak prawa dodawania lub zmiany w rozrachunkach - stóp NBP nie można pobrać."));
    TReferenceRates gathered;
    try {
        for (const QString& path : {ArchivePath, CurrentPath}) {
            if (!FFetch)
                throw EInterestRateError(QStringLiteral("Brak sposobu pobrania plików NBP."));
            gathered = MergeReferenceRates(gathered, ParseNbpRatesXml(FFetch(FBaseUrl + path)));
        }
    } catch (const EInterestRateError&) {
        throw;
    } catch (const Exception& e) {
        throw EInterestRateError(QStringLiteral("Nie udało się pobrać stóp procentowych z NBP: ") + e.Message());
    } catch (const std::exception& e) {
        throw EInterestRateError(QStringLiteral("Nie udało się pobrać stóp procentowych z NBP: ") + QString::fromUtf8(e.what()));
    }
    if (gathered.isEmpty())
        throw EInterestRateError(QStringLiteral("Pliki NBP nie zawierają stopy referencyjnej - spróbuj później."));
    return SaveRates(gathered, InterestRateSourceNbp);
}
