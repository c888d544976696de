#include "assets/vehicles/uVehicleRepository.h"

#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QCollator>
#include <algorithm>

namespace {

// A function, not a global: registration runs during static initialisation of other units.
QString VehicleModule()
{
    return QStringLiteral("Pojazdy");
}

QString VehicleProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Kartoteka pojazdów jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

QString VehicleAddColumn(const TDbConnection& C)
{
    return IsSqlServer(C) ? QStringLiteral("ALTER TABLE pojazd ADD ") : QStringLiteral("ALTER TABLE pojazd ADD COLUMN ");
}

void CreateVehicleTableV1(TDbConnection& C)
{
    if (!TVehicleRepository::IsSupportedProvider(C.ProviderName()) || IsSqlServerCompact(C))
        throw EVehicleError(VehicleProviderMessage(DbEngineName(C)));
    const QString dt = DbDateTimeType(C);
    const QString si = DbSmallIntType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE pojazd (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
              + QStringLiteral("id_firma INTEGER NOT NULL, ")
              + QStringLiteral("numer_rejestracyjny ") + DbVarCharType(C, 15) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("marka ") + DbVarCharType(C, 50) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("model ") + DbVarCharType(C, 50) + QStringLiteral(", ")
              + QStringLiteral("vin ") + DbVarCharType(C, 17) + QStringLiteral(", ")
              + QStringLiteral("rok_produkcji INTEGER, ")
              + QStringLiteral("data_pierwszej_rejestracji ") + dt + QStringLiteral(", ")
              + QStringLiteral("rodzaj ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, ")
              + QStringLiteral("naped ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, ")
              + QStringLiteral("pojemnosc_silnika INTEGER, moc_silnika INTEGER, emisja_co2 INTEGER, ")
              + QStringLiteral("pojemnosc_baterii DECIMAL(9,2), dmc INTEGER, ")
              + QStringLiteral("forma_wladania ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, ")
              + QStringLiteral("data_nabycia ") + dt + QStringLiteral(", ")
              + QStringLiteral("uzywany_od ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("uzywany_do ") + dt + QStringLiteral(", ")
              + QStringLiteral("wartosc DECIMAL(15,2), ")
              + QStringLiteral("sposob_uzytkowania ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, ")
              + QStringLiteral("data_vat26 ") + dt + QStringLiteral(", ")
              + QStringLiteral("wylaczony_uzytek_prywatny ") + si + QStringLiteral(" DEFAULT 0 NOT NULL, ")
              + QStringLiteral("uwagi ") + DbVarCharType(C, 1000) + QStringLiteral(", ")
              + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("data_modyfikacji ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_pojazd_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_rodzaj CHECK (rodzaj BETWEEN 1 AND 5), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_naped CHECK (naped BETWEEN 1 AND 8), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_forma_wladania CHECK (forma_wladania BETWEEN 1 AND 5), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_sposob_uzytkowania CHECK (sposob_uzytkowania BETWEEN 1 AND 2), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_bezemisyjny CHECK (naped NOT IN (7, 8) OR ")
              + QStringLiteral("(pojemnosc_silnika IS NULL AND emisja_co2 IS NULL)), ")
              + QStringLiteral("CONSTRAINT ck_pojazd_okres CHECK (uzywany_do IS NULL OR uzywany_do >= uzywany_od))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pojazd_firma ON pojazd (id_firma)"));
}

TVehicle ReadVehicleRow(const TDbQuery& Q)
{
    TVehicle v;
    int i = 0;
    auto next = [&]() -> const TDbField& { return Q.Fields(i++); };
    v.Id = next().AsInteger();
    v.CompanyId = next().AsInteger();
    v.RegistrationNumber = next().AsString();
    v.Make = next().AsString();
    v.Model = next().AsString();
    v.Vin = next().AsString();
    v.ProductionYear = next().AsInteger();
    v.FirstRegistrationDate = DateOf(next().AsDateTime());
    v.Kind = VehicleKindFromCode(next().AsInteger());
    v.Powertrain = VehiclePowertrainFromCode(next().AsInteger());
    v.EngineCapacity = next().AsInteger();
    v.EnginePower = next().AsInteger();
    v.Co2Emission = next().AsInteger();
    v.BatteryCapacity = next().AsCurrency().Round(2);
    v.GrossWeight = next().AsInteger();
    v.Ownership = VehicleOwnershipFromCode(next().AsInteger());
    v.AcquisitionDate = DateOf(next().AsDateTime());
    v.UsedFrom = DateOf(next().AsDateTime());
    v.UsedTo = DateOf(next().AsDateTime());
    v.Value = next().AsCurrency().Round(2);
    v.Use = VehicleUseFromCode(next().AsInteger());
    v.Vat26Date = DateOf(next().AsDateTime());
    v.PrivateUseExcluded = next().AsInteger() != 0;
    v.ContractNumber = next().AsString();
    v.DirectDebit = next().AsInteger() != 0;
    v.NetValue = next().AsCurrency().Round(2);
    v.Notes = next().AsString();
    v.CreatedAt = next().AsDateTime();
    v.ModifiedAt = next().AsDateTime();
    return v;
}

const QString VehicleSelect = QStringLiteral(
    "SELECT id, id_firma, numer_rejestracyjny, marka, model, vin, rok_produkcji, data_pierwszej_rejestracji, rodzaj, naped, "
    "pojemnosc_silnika, moc_silnika, emisja_co2, pojemnosc_baterii, dmc, forma_wladania, data_nabycia, uzywany_od, uzywany_do, "
    "wartosc, sposob_uzytkowania, data_vat26, wylaczony_uzytek_prywatny, numer_umowy, polecenie_zaplaty, wartosc_netto, uwagi, "
    "data_utworzenia, data_modyfikacji FROM pojazd");

} // namespace

const bool kVehicleMigrationsRegistered = RegisterVehicleMigrations();

bool RegisterVehicleMigrations()
{
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(VehicleModule()))
        return true;
    m.AddProc(VehicleModule(), 1, QStringLiteral("Kartoteka pojazdów (także elektrycznych)"), CreateVehicleTableV1);
    m.AddProc(VehicleModule(), 2, QStringLiteral("Kartoteka pojazdów: numer umowy leasingu / najmu"), [](TDbConnection& C) {
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("numer_umowy ") + DbVarCharType(C, 50));
    });
    m.AddProc(VehicleModule(), 3, QStringLiteral("Kartoteka pojazdów: polecenie zapłaty rat"), [](TDbConnection& C) {
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("polecenie_zaplaty ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
    });
    m.AddProc(VehicleModule(), 4, QStringLiteral("Kartoteka pojazdów: wartość netto z umowy"), [](TDbConnection& C) {
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("wartosc_netto DECIMAL(15,2)"));
    });
    return true;
}

TVehicleRepository::TVehicleRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Kartoteka pojazdów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()) || IsSqlServerCompact(*AConnection))
        throw EVehicleError(VehicleProviderMessage(DbEngineName(*AConnection)));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TVehicleRepository::~TVehicleRepository() = default;

bool TVehicleRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

bool TVehicleRepository::SchemaExists()
{
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("pojazd"));
}

void TVehicleRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EVehicleError(e.Message());
    }
    RegisterVehicleMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VehicleModule(), error))
        throw EVehicleError(error);
}

QList<TVehicle> TVehicleRepository::GetVehicles(int ACompanyId)
{
    QList<TVehicle> result;
    TDbQuery q(*FConnection, VehicleSelect + QStringLiteral(" WHERE id_firma = :id_firma"));
    q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    for (q.Open(); !q.Eof(); q.Next())
        result.append(ReadVehicleRow(q));
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&](const TVehicle& A, const TVehicle& B) {
        const int c = collator.compare(A.RegistrationNumber, B.RegistrationNumber);
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    return result;
}
