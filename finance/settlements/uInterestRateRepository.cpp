/*
 * Keeps the NBP reference rates in the table stopa_nbp, one row for each starting day, filled from
 * built-in rates, from a caller's list or from two XML files downloaded from NBP. The table and
 * record descriptions tell FStore how to read, bind and date a row. Save and UpdateFromNbp check
 * the user's right first and then write through SaveRates, which CreateSchema also uses once the
 * table exists. A download is gathered whole before anything is written.
 */
#include "finance/settlements/uInterestRateRepository.h"

#include "contractors/registries/uRegistryHttp.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "users/uUsers.h"

#include <cmath>

namespace {

const QString InterestRateModule = QStringLiteral("StopyNbp");
const QString InterestRateFunction = QStringLiteral("SETTLEMENTS");

// The unique data_od allows one rate per starting day. The check admits only sources 1 and 2, so a
// further source code needs a migration that changes this constraint.
void CreateInterestRateTableV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE stopa_nbp (id ") + DbIdentityKeyType(C) + QStringLiteral(", ") + QStringLiteral("data_od ")
              + DbDateTimeType(C) + QStringLiteral(" NOT NULL, ") + QStringLiteral("stopa DECIMAL(6,2) NOT NULL, ")
              + QStringLiteral("zrodlo SMALLINT DEFAULT 1 NOT NULL, ") + QStringLiteral("data_zapisu ") + DbDateTimeType(C)
              + QStringLiteral(", ") + QStringLiteral("CONSTRAINT uq_stopa_nbp_data UNIQUE (data_od), ")
              + QStringLiteral("CONSTRAINT ck_stopa_nbp_zrodlo CHECK (zrodlo BETWEEN 1 AND 2))"));
}

// Registers the migration during static initialisation. It has to stay below InterestRateModule,
// which the call reads, since variables in one file are initialised in the order they are defined.
const bool InterestRateMigrationsRegistered = RegisterInterestRateMigrations();

TDatedTable InterestRateTable()
{
    return {QStringLiteral("stopa_nbp"), QString(), QStringLiteral("data_od"), QStringLiteral("id"),
            DbColumnList(QStringLiteral("id, data_od, stopa, zrodlo, data_zapisu")), QString()};
}

TDatedRecord<TStoredReferenceRate> InterestRateRecord()
{
    TDatedRecord<TStoredReferenceRate> r;
    // Field numbers follow the column list in InterestRateTable: 1 is data_od, 2 stopa, 3 zrodlo.
    // Changing that list means changing these numbers too. Floor drops the time of day, so
    // 45000.75 becomes 45000.
    r.Read = [](TDbQuery& q) {
        return TStoredReferenceRate{{std::floor(q.Fields(1).AsDateTime()), q.Fields(2).AsCurrency()}, q.Fields(3).AsInteger()};
    };
    r.Bind = [](TDbQuery& q, const TStoredReferenceRate& v) {
        SetParamDate(q, QStringLiteral("data_od"), std::floor(v.Rate.EffectiveFrom));
        // The column holds two decimals: compare and store what the column keeps.
        SetParamCurrency(q, QStringLiteral("stopa"), v.Rate.Rate.Round(2));
        SetParamSmallInt(q, QStringLiteral("zrodlo"), static_cast<qint16>(v.Source));
        SetParamDateTime(q, QStringLiteral("data_zapisu"), Now());
    };
    r.Day = [](const TStoredReferenceRate& v) { return v.Rate.EffectiveFrom; };
    return r;
}

QString InterestRateCancelledMessage()
{
    return QStringLiteral("Pobieranie stóp procentowych z NBP przerwano - nie zapisano żadnej stopy.");
}

} // namespace

bool RegisterInterestRateMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    // Registration runs at start-up and again from CreateSchema; the test keeps version 1 from
    // being added twice.
    if (!m.HasModule(InterestRateModule))
        m.AddProc(InterestRateModule, 1, QStringLiteral("Stopa referencyjna NBP"), CreateInterestRateTableV1);
    return true;
}

TInterestRateRepository::TInterestRateRepository(TDbConnection* AConnection)
    : FConnection(AConnection), FStore(AConnection, InterestRateTable(), InterestRateRecord())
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
    // Any status other than 200 is an error, so the body of an error page never reaches the XML
    // parser.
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
    // Calls SaveRates directly, so creating the schema needs no user right. Replacement is off
    // because a repeated call may meet rates that were stored from NBP in the meantime.
    SaveRates(BuiltInReferenceRates(), InterestRateSourceBuiltIn, false);
}

TReferenceRates TInterestRateRepository::GetRates()
{
    TReferenceRates rates;
    for (const TStoredReferenceRate& r : FStore.Series())
        rates.append(r.Rate);
    return rates;
}

int TInterestRateRepository::Save(const TReferenceRates& ARates, int ASource)
{
    RequireSessionRight<EInterestRateError>(InterestRateFunction, TUserPermissions{upAdd, upEdit},
                                            QStringLiteral("Brak prawa dodawania lub zmiany w rozrachunkach - stóp NBP nie można zapisać."));
    return SaveRates(ARates, ASource, true);
}

int TInterestRateRepository::SaveRates(const TReferenceRates& ARates, int ASource, bool AReplaceChanged)
{
    std::vector<TStoredReferenceRate> rows;
    for (const TReferenceRate& r : ARates)
        rows.push_back({r, ASource});
    TDatedImport<TStoredReferenceRate> rules;
    rules.ReplaceChanged = AReplaceChanged;
    // The given rate is rounded as Bind rounds it. A given 5.754 is stored as 5.75 and compares
    // equal next time; unrounded, it would look changed at every import.
    rules.Same = [](const TStoredReferenceRate& AStored, const TStoredReferenceRate& AGiven) {
        return AStored.Rate.Rate == AGiven.Rate.Rate.Round(2);
    };
    return FStore.Import(rows, rules);
}

int TInterestRateRepository::UpdateFromNbp()
{
    // Checked before the download, so a user without the right causes no network traffic.
    RequireSessionRight<EInterestRateError>(InterestRateFunction, TUserPermissions{upAdd, upEdit},
                                            QStringLiteral("Brak prawa dodawania lub zmiany w rozrachunkach - stóp NBP nie można pobrać."));
    TReferenceRates gathered;
    // Handlers are tried from the top, so the specific ones must stay first: the module's own
    // errors pass unchanged and a cancelled download gets its own message, while the general
    // handlers add a prefix to the cause. A failure in either file drops the rates gathered from
    // both.
    try {
        for (const QString& path : {ArchivePath, CurrentPath}) {
            if (!FFetch)
                throw EInterestRateError(QStringLiteral("Brak sposobu pobrania plików NBP."));
            gathered = MergeReferenceRates(gathered, ParseNbpRatesXml(FFetch(FBaseUrl + path)));
        }
    } catch (const EInterestRateError&) {
        throw;
    } catch (const ENetCancelled&) {
        throw EInterestRateError(InterestRateCancelledMessage());
    } catch (const Exception& e) {
        throw EInterestRateError(QStringLiteral("Nie udało się pobrać stóp procentowych z NBP: ") + e.Message());
    } catch (const std::exception& e) {
        throw EInterestRateError(QStringLiteral("Nie udało się pobrać stóp procentowych z NBP: ") + QString::fromUtf8(e.what()));
    }
    // Files that were read but gave no rate are reported as an error, not as an update with zero
    // changes.
    if (gathered.isEmpty())
        throw EInterestRateError(QStringLiteral("Pliki NBP nie zawierają stopy referencyjnej - spróbuj później."));
    // The user may cancel after the last file has arrived, when no download is left to raise
    // ENetCancelled. Asking once more before the write keeps the message true that no rate was
    // saved.
    if (WorkCancelRequested())
        throw EInterestRateError(InterestRateCancelledMessage());
    return SaveRates(gathered, InterestRateSourceNbp, true);
}
