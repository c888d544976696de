/*
 * Stores and reads the vehicles of a company in table pojazd, on SQL Server or SQLite. A save runs
 * through the rights check, normalisation, the company check and validation, and then enters a
 * transaction that looks for duplicates and writes the row. Reads share one SELECT whose column
 * order the row reader follows by position, while writes bind the same columns by name. A delete
 * first searches the database catalog for columns that refer to the vehicle, so tables added later
 * are covered without a change here. The schema grows in numbered migration steps, and the queries
 * need the columns of all four.
 */
#include "assets/vehicles/uVehicleRepository.h"

#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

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

// SQL Server's ALTER TABLE takes ADD without the word COLUMN, so the two engines need different
// openings; the caller appends the column's name and type.
QString VehicleAddColumn(const TDbConnection& C)
{
    return IsSqlServer(C) ? QStringLiteral("ALTER TABLE pojazd ADD ") : QStringLiteral("ALTER TABLE pojazd ADD COLUMN ");
}

// Step 1 of the module. The provider is checked here as well as in the constructor, because the
// migrator calls this step with a bare connection and no repository has to exist.
void CreateVehicleTableV1(TDbConnection& C)
{
    if (!TVehicleRepository::IsSupportedProvider(C.ProviderName()) || IsSqlServerCompact(C))
        throw EVehicleError(VehicleProviderMessage(DbEngineName(C)));
    const QString dt = DbDateTimeType(C);
    const QString si = DbSmallIntType(C);
    // The CHECK ranges repeat the codes that the enum conversions write: 1 to 5 for rodzaj and
    // forma_wladania, 1 to 8 for naped, 1 to 2 for sposob_uzytkowania. A new code beyond its range
    // is refused by the database until a further migration step widens the constraint. Rows with
    // naped 7 or 8 must have NULL, not 0, in pojemnosc_silnika and emisja_co2. The last period
    // check accepts uzywany_do equal to uzywany_od, so a single day of use is valid.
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
    // Listing, counting and the duplicate search in Save all filter by id_firma, which this index
    // serves.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pojazd_firma ON pojazd (id_firma)"));
}

// Reads the current row by position, so its order must be exactly that of VehicleSelect. A column
// added to one and not to the other shifts every field after it without any error from the
// compiler.
TVehicle ReadVehicleRow(const TDbQuery& Q)
{
    TVehicle v;
    int i = 0;
    // Each call hands out the next field and moves the counter on, which is why there is one call
    // per statement: the order of evaluation is then fixed.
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
    // Amounts are bound as floating point when written, so rounding to two places on reading
    // brings back the exact stored amount.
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
    // The two time stamps keep their time of day, unlike the calendar dates above, which DateOf
    // cuts to whole days.
    v.CreatedAt = next().AsDateTime();
    v.ModifiedAt = next().AsDateTime();
    return v;
}

// The stored columns after id, in the order of the list queries.
const QStringList VehicleColumns = DbColumnList(QStringLiteral(
    "id_firma, numer_rejestracyjny, marka, model, vin, rok_produkcji, data_pierwszej_rejestracji, rodzaj, naped, "
    "pojemnosc_silnika, moc_silnika, emisja_co2, pojemnosc_baterii, dmc, forma_wladania, data_nabycia, uzywany_od, uzywany_do, "
    "wartosc, sposob_uzytkowania, data_vat26, wylaczony_uzytek_prywatny, numer_umowy, polecenie_zaplaty, wartosc_netto, uwagi, "
    "data_utworzenia, data_modyfikacji"));

const QString VehicleFunction = QStringLiteral("VEHICLES");

// Turns a missing right on VEHICLES into EVehicleError, the same type as the other refusals of
// this repository, so a caller needs one handler.
void RequireVehicleRight(TUserPermission ARight)
{
    RequireSessionRight<EVehicleError>(VehicleFunction, ARight);
}

QString VehicleMissingMessage(int AId)
{
    return Format(QStringLiteral("Pojazd o identyfikatorze %d nie istnieje - mógł zostać usunięty."), AId);
}

// The vehicle's columns as parameters: empty texts, zero numbers, dates and amounts as NULL; amounts
// rounded to their column's two places, so that both engines keep the same value.
void BindVehicle(TDbQuery& Q, const TVehicle& V)
{
    // Parameters carry the names of their columns, so the order here is free, but the set must
    // cover VehicleColumns: both the INSERT and the UPDATE are built from that list.
    SetParamInt(Q, QStringLiteral("id_firma"), V.CompanyId);
    SetParamText(Q, QStringLiteral("numer_rejestracyjny"), V.RegistrationNumber);
    SetParamText(Q, QStringLiteral("marka"), V.Make);
    SetParamText(Q, QStringLiteral("model"), V.Model);
    SetParamText(Q, QStringLiteral("vin"), V.Vin);
    SetParamIntOrNull(Q, QStringLiteral("rok_produkcji"), V.ProductionYear);
    SetParamDate(Q, QStringLiteral("data_pierwszej_rejestracji"), V.FirstRegistrationDate);
    SetParamInt(Q, QStringLiteral("rodzaj"), VehicleKindCode(V.Kind));
    SetParamInt(Q, QStringLiteral("naped"), VehiclePowertrainCode(V.Powertrain));
    // Zero has to become NULL here and for emisja_co2: ck_pojazd_bezemisyjny refuses a row with
    // naped 7 or 8 that holds 0 in either column.
    SetParamIntOrNull(Q, QStringLiteral("pojemnosc_silnika"), V.EngineCapacity);
    SetParamIntOrNull(Q, QStringLiteral("moc_silnika"), V.EnginePower);
    SetParamIntOrNull(Q, QStringLiteral("emisja_co2"), V.Co2Emission);
    SetParamCurrencyAsFloat(Q, QStringLiteral("pojemnosc_baterii"), V.BatteryCapacity.Round(2), true);
    SetParamIntOrNull(Q, QStringLiteral("dmc"), V.GrossWeight);
    SetParamInt(Q, QStringLiteral("forma_wladania"), VehicleOwnershipCode(V.Ownership));
    SetParamDate(Q, QStringLiteral("data_nabycia"), V.AcquisitionDate);
    SetParamDate(Q, QStringLiteral("uzywany_od"), V.UsedFrom);
    SetParamDate(Q, QStringLiteral("uzywany_do"), V.UsedTo);
    SetParamCurrencyAsFloat(Q, QStringLiteral("wartosc"), V.Value.Round(2), true);
    SetParamInt(Q, QStringLiteral("sposob_uzytkowania"), VehicleUseCode(V.Use));
    SetParamDate(Q, QStringLiteral("data_vat26"), V.Vat26Date);
    SetParamInt(Q, QStringLiteral("wylaczony_uzytek_prywatny"), V.PrivateUseExcluded ? 1 : 0);
    SetParamText(Q, QStringLiteral("numer_umowy"), V.ContractNumber);
    SetParamInt(Q, QStringLiteral("polecenie_zaplaty"), V.DirectDebit ? 1 : 0);
    SetParamCurrencyAsFloat(Q, QStringLiteral("wartosc_netto"), V.NetValue.Round(2), true);
    SetParamText(Q, QStringLiteral("uwagi"), V.Notes, true);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), V.CreatedAt);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), V.ModifiedAt);
}

// A table or view of the connection's own schema, as the catalog names it.
struct TVehicleCatalogTable {
    QString Schema; // empty on SQLite
    QString Name;
};

// Lists tables and views alike, since INFORMATION_SCHEMA.TABLES contains both and the SQLite query
// asks for both. On SQL Server only the connection's default schema is searched.
QList<TVehicleCatalogTable> VehicleCatalogTables(TDbConnection& C)
{
    QList<TVehicleCatalogTable> tables;
    const bool sqlServer = IsSqlServer(C);
    // SQLite selects an empty text as its first column so that the name is field 1 on both
    // engines. The underscore is escaped because LIKE would otherwise take it for any single
    // character and also drop a user table such as sqlitex.
    TDbQuery q(C, sqlServer ? QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES "
                                             "WHERE TABLE_SCHEMA = SCHEMA_NAME() ORDER BY TABLE_NAME")
                            : QStringLiteral("SELECT '', name FROM sqlite_master WHERE type IN ('table', 'view') "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    for (q.Open(); !q.Eof(); q.Next())
        tables.append({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return tables;
}

QStringList VehicleCatalogColumns(TDbConnection& C, const TVehicleCatalogTable& ATable)
{
    QStringList columns;
    const bool sqlServer = IsSqlServer(C);
    TDbQuery q(C, sqlServer ? QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = :schema "
                                             "AND TABLE_NAME = :table_name ORDER BY ORDINAL_POSITION")
                            : QStringLiteral("SELECT name FROM pragma_table_info(:table_name) ORDER BY cid"));
    SetParamTextAsIs(q, QStringLiteral("schema"), ATable.Schema);
    SetParamTextAsIs(q, QStringLiteral("table_name"), ATable.Name);
    for (q.Open(); !q.Eof(); q.Next())
        columns.append(q.Fields(0).AsString());
    return columns;
}

// The table as it goes into SQL: every part quoted, never spliced raw.
QString VehicleQuotedTable(const TDbConnection& C, const TVehicleCatalogTable& ATable)
{
    const QString name = DbQuotedName(C, ATable.Name);
    // An empty schema, as on SQLite, gives the bare quoted name; otherwise schema and name are
    // quoted separately, because quoting them together would make one identifier with a dot in it.
    return ATable.Schema.isEmpty() ? name : DbQuotedName(C, ATable.Schema) + u'.' + name;
}

// Must list id followed by VehicleColumns in the same order, as ReadVehicleRow counts fields. A
// new column goes into this text, that list, the reader and BindVehicle together, along with a
// migration step.
const QString VehicleSelect = QStringLiteral(
    "SELECT id, id_firma, numer_rejestracyjny, marka, model, vin, rok_produkcji, data_pierwszej_rejestracji, rodzaj, naped, "
    "pojemnosc_silnika, moc_silnika, emisja_co2, pojemnosc_baterii, dmc, forma_wladania, data_nabycia, uzywany_od, uzywany_do, "
    "wartosc, sposob_uzytkowania, data_vat26, wylaczony_uzytek_prywatny, numer_umowy, polecenie_zaplaty, wartosc_netto, uwagi, "
    "data_utworzenia, data_modyfikacji FROM pojazd");

} // namespace

// Registers the module while the program's globals are initialised, before main needs it.
const bool kVehicleMigrationsRegistered = RegisterVehicleMigrations();

// Can be called repeatedly and from the static initialisation of other units, so it must not use
// this unit's global strings such as VehicleSelect, which may not be constructed yet at that
// moment.
bool RegisterVehicleMigrations()
{
    // Table pojazd has a foreign key to firma, so the company module has to be registered first.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Without this test a second call, for example from CreateSchema, would add the four steps
    // again.
    if (m.HasModule(VehicleModule()))
        return true;
    m.AddProc(VehicleModule(), 1, QStringLiteral("Kartoteka pojazdów (także elektrycznych)"), CreateVehicleTableV1);
    m.AddProc(VehicleModule(), 2, QStringLiteral("Kartoteka pojazdów: numer umowy leasingu / najmu"), [](TDbConnection& C) {
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("numer_umowy ") + DbVarCharType(C, 50));
    });
    m.AddProc(VehicleModule(), 3, QStringLiteral("Kartoteka pojazdów: polecenie zapłaty rat"), [](TDbConnection& C) {
        // The default is required: neither engine can add a NOT NULL column to a table that
        // already has rows without a value for them. Existing vehicles therefore get 0, no direct
        // debit. The columns of steps 2 and 4 allow NULL and need no default.
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("polecenie_zaplaty ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL"));
    });
    m.AddProc(VehicleModule(), 4, QStringLiteral("Kartoteka pojazdów: wartość netto z umowy"), [](TDbConnection& C) {
        C.ExecSQL(VehicleAddColumn(C) + QStringLiteral("wartosc_netto DECIMAL(15,2)"));
    });
    return true;
}

// The connection is borrowed, not owned, and must outlive the repository. The null check comes
// first because the provider check already dereferences the pointer.
TVehicleRepository::TVehicleRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Kartoteka pojazdów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()) || IsSqlServerCompact(*AConnection))
        throw EVehicleError(VehicleProviderMessage(DbEngineName(*AConnection)));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

// Defined here rather than left implicit, next to the include of the repository class that the
// unique_ptr destroys.
TVehicleRepository::~TVehicleRepository() = default;

bool TVehicleRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Looks only at whether the tables exist, not at the version of pojazd; bringing an older table up
// to date is the work of CreateSchema.
bool TVehicleRepository::SchemaExists()
{
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("pojazd"));
}

void TVehicleRepository::CreateSchema()
{
    // The company tables come first because pojazd refers to firma. Their error is raised again as
    // EVehicleError, so callers of this method see one exception type for both parts.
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

// Sorting happens in memory, as the order of an SQL ORDER BY would depend on the collation of each
// engine or database. Numbers that differ only in case compare as equal and then go by id, so "wa
// 1" with id 3 precedes "WA 1" with id 7.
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

bool TVehicleRepository::FindById(int AId, TVehicle& AVehicle)
{
    // Cleared before the query, so a caller that ignores the result does not keep working with the
    // vehicle of an earlier search.
    AVehicle = TVehicle();
    TDbQuery q(*FConnection, VehicleSelect + QStringLiteral(" WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
    q.Open();
    if (q.Eof())
        return false;
    AVehicle = ReadVehicleRow(q);
    return true;
}

int TVehicleRepository::VehicleCount(int ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pojazd WHERE id_firma = :id_firma"));
    q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
    q.Open();
    // COUNT(*) without GROUP BY returns exactly one row, even for a company with no vehicles, so
    // there is no test for the end of the data.
    return q.Fields(0).AsInteger();
}

// Refuses a company that does not exist and one that is not a business. Both Save and Delete ask
// it, so the vehicles of a company that has stopped being a business can still be read but not
// changed.
void TVehicleRepository::CheckCompany(int ACompanyId)
{
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw EVehicleError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    if (!company.IsBusiness())
        throw EVehicleError(Format(QStringLiteral("%s prowadzi ewidencję przychodów bez rozliczeń z urzędem skarbowym - "
                                                  "kartoteka pojazdów jej nie dotyczy."),
                                   company.ShortName));
}

void TVehicleRepository::Save(TVehicle& AVehicle)
{
    // Id 0 marks a new vehicle and asks for the right to add; any other id asks for the right to
    // edit.
    RequireVehicleRight(AVehicle.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // All work is done on this copy. When a check or the transaction raises, the caller's vehicle
    // still holds what was entered, without a half-assigned id.
    TVehicle v = NormalizeVehicle(AVehicle);
    CheckCompany(v.CompanyId);
    const TVehicleValidationResult check = ValidateVehicle(v, 0);
    if (check.IsError())
        throw EVehicleError(check.Message);

    // The stored row and the other vehicles are read inside the write transaction (BEGIN IMMEDIATE on
    // SQLite), so that no other workstation can store the same number between the check and the write.
    RunInTransaction(*FConnection, [&] {
        TVehicle stored;
        if (v.Id != 0) {
            if (!FindById(v.Id, stored))
                throw EVehicleError(VehicleMissingMessage(v.Id));
            // The UPDATE also writes id_firma, so without this test an edited CompanyId would move
            // the vehicle, together with the data pointing to it, to another company.
            if (stored.CompanyId != v.CompanyId)
                throw EVehicleError(QStringLiteral("Nie można przenieść pojazdu do innej firmy."));
        }
        // Numbers are compared exactly, on the normalised text of the new vehicle. The vehicle's
        // own row is passed over, otherwise every edit would collide with itself. An empty VIN is
        // not compared, so many vehicles may lack one.
        for (const TVehicle& other : GetVehicles(v.CompanyId)) {
            if (other.Id == v.Id)
                continue;
            if (other.RegistrationNumber == v.RegistrationNumber)
                throw EVehicleError(Format(QStringLiteral("Numer rejestracyjny %s ma już pojazd %s."), v.RegistrationNumber, other.Caption()));
            if (!v.Vin.isEmpty() && other.Vin == v.Vin)
                throw EVehicleError(Format(QStringLiteral("Numer VIN %s ma już pojazd %s."), v.Vin, other.Caption()));
        }
        const TDateTime now = Now();
        v.CreatedAt = v.Id != 0 ? stored.CreatedAt : now;
        v.ModifiedAt = now;
        if (v.Id != 0) {
            QStringList set;
            // The creation time is left out of the SET list, so an edit cannot overwrite it.
            for (const QString& column : VehicleColumns)
                if (column != QStringLiteral("data_utworzenia"))
                    set << column + QStringLiteral(" = :") + column;
            TDbQuery q(*FConnection, QStringLiteral("UPDATE pojazd SET ") + set.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
            BindVehicle(q, v);
            q.ParamByName(QStringLiteral("id")).SetAsInteger(v.Id);
            q.ExecSQL();
            // No affected row means that the vehicle is gone, which is reported instead of passing
            // for a successful save.
            if (q.RowsAffected() == 0)
                throw EVehicleError(VehicleMissingMessage(v.Id));
        } else {
            v.Id = DbInsertReturningId(*FConnection, QStringLiteral("pojazd"), VehicleColumns, [&](TDbQuery& q) { BindVehicle(q, v); });
        }
    });

    // The row is read back once the transaction is over, so the caller gets the values as the
    // database keeps them. If the row can no longer be found, the caller gets the values that were
    // written.
    TVehicle saved;
    AVehicle = FindById(v.Id, saved) ? saved : v;
}

// Finds references by column name, not by foreign keys, so tables without a declared constraint
// count too. A column refers to a vehicle when it is id_pojazd or starts with id_pojazd_, apart
// from names that point to child tables. Every matching column gives its own entry, so a table
// with two of them can appear twice.
QString TVehicleRepository::DeleteBlockers(int AId)
{
    const QList<TVehicleCatalogTable> tables = VehicleCatalogTables(*FConnection);
    // "id_pojazd_przebieg" points to a child table of a vehicle (a mileage entry), not to the vehicle.
    QStringList childColumns;
    for (const TVehicleCatalogTable& t : tables)
        if (t.Name.startsWith(QStringLiteral("pojazd_"), Qt::CaseInsensitive))
            childColumns << QStringLiteral("id_") + t.Name;
    // With a table pojazd_przebieg present, both id_pojazd_przebieg and id_pojazd_przebieg_2 are
    // child references and are passed over, while id_pojazd_2 still counts as a vehicle.
    auto isChildColumn = [&](const QString& AColumn) {
        for (const QString& child : childColumns)
            if (AColumn.compare(child, Qt::CaseInsensitive) == 0 || AColumn.startsWith(child + u'_', Qt::CaseInsensitive))
                return true;
        return false;
    };

    QStringList found;
    for (const TVehicleCatalogTable& t : tables) {
        if (t.Name.compare(QStringLiteral("pojazd"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString& column : VehicleCatalogColumns(*FConnection, t)) {
            const bool reference = column.compare(QStringLiteral("id_pojazd"), Qt::CaseInsensitive) == 0
                || column.startsWith(QStringLiteral("id_pojazd_"), Qt::CaseInsensitive);
            if (!reference || isChildColumn(column))
                continue;
            // Identifiers cannot be bound as parameters, so table and column go in quoted and only
            // the id is a parameter.
            TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM ") + VehicleQuotedTable(*FConnection, t) + QStringLiteral(" WHERE ")
                                         + DbQuotedName(*FConnection, column) + QStringLiteral(" = :id"));
            q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
            q.Open();
            const qint64 count = q.Fields(0).AsInt64();
            if (count > 0)
                found << Format(QStringLiteral("%s (%d)"), t.Name, count);
        }
    }
    return found.join(QStringLiteral(", "));
}

// Search and delete share one transaction, so that the blockers are judged together with the
// removal they decide on. A vehicle that is already gone ends the call quietly, before the company
// is checked.
void TVehicleRepository::Delete(int AId)
{
    RequireVehicleRight(TUserPermission::upDelete);
    RunInTransaction(*FConnection, [&] {
        TVehicle v;
        if (!FindById(AId, v))
            return;
        CheckCompany(v.CompanyId);
        const QString blockers = DeleteBlockers(AId);
        if (!blockers.isEmpty())
            throw EVehicleError(Format(QStringLiteral("Nie można usunąć pojazdu %s - są do niego przypisane dane: %s. "
                                                      "Zamiast usuwać, wpisz datę końca używania."),
                                       v.Caption(), blockers));
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM pojazd WHERE id = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
        q.ExecSQL();
    });
}
