/*
 * Stores trips with their items, reads the company's trip settings and foreign rates, and keeps
 * the totals in the trip row in step with the calculation. Save and Delete check the schema,
 * company access, right and state before they open a transaction, and Save calculates inside it,
 * so that header and totals change together. Reading has two depths: List returns header rows,
 * while Get and TryGet load the items too. Rights come from the signed-in session; the user passed
 * in supplies only the author's name.
 */
#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripSchema.h"
#include "trips/uBusinessTripValidation.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// The editable header columns, each bound from the parameter of its name by SetTripParams.
const QStringList TripColumns = {
    QStringLiteral("rodzaj_osoby"),   QStringLiteral("id_osoby"),       QStringLiteral("osoba"),           QStringLiteral("stanowisko"),
    QStringLiteral("cel"),            QStringLiteral("miejsce"),        QStringLiteral("miejsce_rozpoczecia"), QStringLiteral("srodek_transportu"),
    QStringLiteral("opis_transportu"), QStringLiteral("data_polecenia"), QStringLiteral("polecajacy"),      QStringLiteral("wyjazd"),
    QStringLiteral("powrot"),         QStringLiteral("granica_powrot"), QStringLiteral("ryczalt_dojazdy"), QStringLiteral("sposob_wyplaty"),
    QStringLiteral("wyplata_rok"),    QStringLiteral("wyplata_miesiac"), QStringLiteral("uwagi"),          QStringLiteral("zagraniczna"),
    QStringLiteral("rachunek")};

// The text ends at WHERE, so every use has to append a condition. ReadTrip reads these columns by
// name: a column added there has to be added here too, and PayrollTrips and SyncPayrollPaid get it
// through TripSelect.
const QString TripSelectSql = QStringLiteral(
    "SELECT id, id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, stanowisko, cel, miejsce, miejsce_rozpoczecia, "
    "srodek_transportu, opis_transportu, data_polecenia, polecajacy, wyjazd, powrot, granica_powrot, ryczalt_dojazdy, zagraniczna, stan, "
    "data_rozliczenia, data_zatwierdzenia, zatwierdzil, sposob_wyplaty, wyplata_rok, wyplata_miesiac, data_wyplaty, dokument_wyplaty, "
    "id_dokument_wyplaty, dieta, noclegi, przejazdy, dojazdy, inne, razem, zaliczki, saldo, zwolnione, nadwyzka, koszt_podatkowy, "
    "rozliczenie_pelne, uwagi, rachunek, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja FROM podroz_sluzbowa WHERE ");

// Builds the inside of an IN list by testing the enum values from 0 to ACount - 1 and turning
// those in the set into stored codes. Values at or above ACount are left out without notice. The
// set must not be empty, as SQL Server rejects IN (); List tests that first.
template <typename E, typename Codes>
QString TripCodeList(TTripSet<E> ASet, int ACount, Codes AToDb)
{
    QStringList codes;
    for (int i = 0; i < ACount; ++i)
        if (ASet.Contains(static_cast<E>(i)))
            codes << QString::number(AToDb(static_cast<E>(i)));
    return codes.join(QStringLiteral(", "));
}

// The rows of one item table of a trip, each read by ARead from the current row.
template <typename T, typename F>
void LoadTripItems(TDbConnection& AConnection, const QString& ASql, qint32 ATripId, std::vector<T>& AItems, F ARead)
{
    // Cleared first, so a second load does not double the items. ASql needs a parameter named id
    // for the trip.
    AItems.clear();
    TDbQuery q(AConnection, ASql);
    SetParamInt(q, QStringLiteral("id"), ATripId);
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        AItems.push_back(ARead(r));
}

} // namespace

const QString& TBusinessTripRepository::TripSelect()
{
    return TripSelectSql;
}

TBusinessTripRepository::TBusinessTripRepository(TDbConnection* AConnection, ITripRateProviderPtr ARateProvider)
{
    // The null check has to come first, because the message of the next one asks the connection
    // for its provider name.
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Delegacje wymagają połączenia z bazą danych."));
    if (!IsSupportedConnection(AConnection))
        throw EBusinessTripError(
            Format(QString::fromUtf8("Delegacje są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AConnection->ProviderName()));
    FConnection = AConnection;
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    // A missing provider is replaced by the default one, so RatesFor can call it without a check.
    FRateProvider = ARateProvider ? std::move(ARateProvider) : std::make_shared<TTripDefaultRateProvider>();
    // Time is read through CurrentTime everywhere in this code, so replacing this function fixes
    // both the stamps of Save and the fallback day of RatesFor.
    FClock = [] { return Now(); };
    RegisterTripFunctions(TripFunctionsGroup);
}

TBusinessTripRepository::~TBusinessTripRepository() = default;

bool TBusinessTripRepository::IsSupportedConnection(const TDbConnection* AConnection)
{
    return AConnection && DbIsSupportedProvider(AConnection->ProviderName());
}

// ---- schema ----------------------------------------------------------------------------------------

void TBusinessTripRepository::CreateSchema()
{
    CreateBusinessTripSchema(FConnection);
    // Set only after the schema call has returned: when it raises, the next use tries again.
    FSchemaReady = true;
}

bool TBusinessTripRepository::SchemaExists()
{
    return BusinessTripSchemaExists(*FConnection);
}

// The check for readers: where the tables are absent it answers false and creates nothing, so a
// reader returns an empty or default result.
bool TBusinessTripRepository::SchemaReady()
{
    if (FSchemaReady)
        return true;
    if (!SchemaExists())
        return false;
    // Tables that already exist go through CreateSchema as well, but once per repository object;
    // afterwards the flag answers without asking the database.
    CreateSchema();
    return true;
}

// The check for writers: unlike SchemaReady, it creates absent tables instead of reporting them.
void TBusinessTripRepository::EnsureSchema()
{
    if (!FSchemaReady)
        CreateSchema();
}

// ---- statements ------------------------------------------------------------------------------------

TDateTime TBusinessTripRepository::CurrentTime() const
{
    return FClock();
}

qint32 TBusinessTripRepository::InsertRow(const QString& ATable, const QStringList& AColumns, const TBindProc& ABind)
{
    return DbInsertReturningId(*FConnection, ATable, AColumns, ABind);
}

// Each column turns into an assignment from the parameter of the same name, so dieta gives "dieta
// = :dieta". ABind must therefore bind every column and also whatever ACondition uses. Table,
// columns and condition enter the text as they stand, so they have to be constants of the program,
// with values only in parameters. The result is the number of changed rows, 0 when the condition
// matched none.
qint64 TBusinessTripRepository::UpdateRow(const QString& ATable, const QStringList& AColumns, const QString& ACondition, const TBindProc& ABind)
{
    QStringList sets;
    for (const QString& c : AColumns)
        sets << c + QStringLiteral(" = :") + c;
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ") + ATable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                 + ACondition);
    ABind(q);
    q.ExecSQL();
    return q.RowsAffected();
}

void TBusinessTripRepository::ExecSql(const QString& ASql, const TBindProc& ABind)
{
    TDbQuery q(*FConnection, ASql);
    // A statement without parameters may come with an empty binder here; UpdateRow always calls
    // its own.
    if (ABind)
        ABind(q);
    q.ExecSQL();
}

void TBusinessTripRepository::ExecSqlIntParams(const QString& ASql, const QStringList& ANames, const QList<qint32>& AValues)
{
    ExecSql(ASql, [&](TDbQuery& q) {
        // Names and values pair up by position, and the shorter list ends the loop.
        for (int i = 0; i < ANames.size() && i < AValues.size(); ++i)
            SetParamInt(q, ANames[i], AValues[i]);
    });
}

void TBusinessTripRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}

// ---- checks ----------------------------------------------------------------------------------------

QString TBusinessTripRepository::AuthorName(const TUser& AUser)
{
    // A user without a display name is recorded as "program", the same author SyncPayrollPaid
    // writes for its own changes.
    const QString name = AUser.DisplayName().trimmed();
    return name.isEmpty() ? QStringLiteral("program") : name;
}

// The companies are the session user's as stored now; the caller's copy of the user may be stale or made up.
void TBusinessTripRepository::RequireCompanyAccess(const TUser&, qint32 ACompanyId)
{
    if (!SessionCanAccessCompany(ACompanyId))
        throw EBusinessTripAccessError(QString::fromUtf8("Brak dostępu do firmy delegacji."));
}

// The right is the session user's as stored now, not what the window's copy of the user says; nobody
// signed in holds none.
void TBusinessTripRepository::RequirePermission(const QString& AFunctionCode, TUserPermission APermission, const QString& AAction)
{
    if (SessionHasRight(AFunctionCode, APermission))
        return;
    // From here on the right is already known to be missing; the caption is looked up just for the
    // message, with the bare code in its place when the function is not registered.
    // RequireSessionRight then tests the right again and gets the exception type and text to
    // raise.
    TAppFunction function;
    const QString caption = FindAppFunction(AFunctionCode, function) ? function.Caption : AFunctionCode;
    RequireSessionRight<EBusinessTripAccessError>(
        AFunctionCode, TUserPermissions{APermission},
        Format(QString::fromUtf8("Brak uprawnienia: %s („%s” - %s)."), AAction, caption, PermissionCaption(APermission).toLower()));
}

void TBusinessTripRepository::RequireTripRead()
{
    // The viewing right of either function is enough, so someone who only approves trips can read
    // them as well. With neither, the refusal below names the right to trips.
    static const QStringList view{PermissionCode(upView)};
    if (SessionHasRight(TripFunction, view) || SessionHasRight(TripApprovalFunction, view))
        return;
    RequirePermission(TripFunction, upView, QString::fromUtf8("podgląd delegacji"));
}

TBusinessTrip TBusinessTripRepository::LoadForChange(qint32 ATripId, const TUser& AUser)
{
    EnsureSchema();
    // Loaded before the access check, because the company to check is the stored one and not
    // something the caller says. Get also demands a viewing right, so the right to edit is not
    // enough by itself.
    TBusinessTrip trip = Get(ATripId);
    RequireCompanyAccess(AUser, trip.CompanyId);
    RequirePermission(TripFunction, upEdit, QString::fromUtf8("zmiana delegacji"));
    if (!trip.CanEdit())
        throw EBusinessTripError(
            Format(QString::fromUtf8("Delegacja %s jest %s - zmiany tylko w poleceniu wyjazdu i rozliczonej (cofnij zatwierdzenie)."), trip.NumberText(),
                   TripStateCaption(trip.State).toLower()));
    return trip;
}

qint32 TBusinessTripRepository::TripIdOfItem(const QString& ATable, qint32 AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_podroz_sluzbowa FROM ") + ATable + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    // A missing row and a stored 0 both count as not found, so the caller always gets a nonzero
    // trip id. ATable enters the text as it stands and must be one of the item tables.
    const qint32 tripId = q.Eof() ? 0 : q.Fields(0).AsInteger();
    if (tripId == 0)
        throw EBusinessTripError(Format(QStringLiteral("Nie znaleziono pozycji delegacji (id %d)."), AId));
    return tripId;
}

// ---- reading ---------------------------------------------------------------------------------------

TBusinessTrip TBusinessTripRepository::ReadTrip(const TDbRow& R)
{
    // Maps the header row alone. Stages, meals, costs, advances and rates stay empty until the
    // Load methods fill them, which TryGet does and List does not.
    TBusinessTrip t;
    t.Id = R.Int("id");
    t.CompanyId = R.Int("id_firma");
    t.Number = R.Text("numer");
    t.Year = R.Int("rok");
    t.YearNumber = R.Int("numer_w_roku");
    t.PersonKind = TripPersonKindFromDb(R.Int("rodzaj_osoby"));
    t.PersonId = R.Int("id_osoby");
    t.PersonName = R.Text("osoba");
    t.PersonPosition = R.Text("stanowisko");
    t.Purpose = R.Text("cel");
    t.Destination = R.Text("miejsce");
    t.StartPlace = R.Text("miejsce_rozpoczecia");
    t.Transport = TripTransportFromDb(R.Int("srodek_transportu"));
    t.TransportNotes = R.Text("opis_transportu");
    t.OrderDate = R.DateTime("data_polecenia");
    t.OrderedBy = R.Text("polecajacy");
    t.DepartureAt = R.DateTime("wyjazd");
    t.ReturnAt = R.DateTime("powrot");
    t.ForeignEndAt = R.DateTime("granica_powrot");
    t.LocalLumpSum = R.Int("ryczalt_dojazdy") != 0;
    // Lets a trip read without its stages still tell that it is foreign; Save and UpdateTotals
    // write this column from HasStages.
    t.IsForeign = R.Int("zagraniczna") != 0;
    t.State = TripStateFromDb(R.Int("stan"));
    t.SettlementDate = R.DateTime("data_rozliczenia");
    t.ApprovedAt = R.DateTime("data_zatwierdzenia");
    t.ApprovedBy = R.Text("zatwierdzil");
    t.PayoutMethod = TripPayoutMethodFromDb(R.Int("sposob_wyplaty"));
    t.PayrollYear = R.Int("wyplata_rok");
    t.PayrollMonth = R.Int("wyplata_miesiac");
    t.PaidDate = R.DateTime("data_wyplaty");
    t.PayoutDocument = R.Text("dokument_wyplaty");
    t.PayoutDocumentId = R.Int("id_dokument_wyplaty");
    // The amounts are those of the last stored calculation. Reading does not calculate, so changed
    // settings or rates show up only after UpdateTotals has run again.
    t.Totals.DietPln = R.Money("dieta");
    t.Totals.LodgingPln = R.Money("noclegi");
    t.Totals.TransportPln = R.Money("przejazdy");
    t.Totals.LocalPln = R.Money("dojazdy");
    t.Totals.OtherPln = R.Money("inne");
    t.Totals.TotalPln = R.Money("razem");
    t.Totals.AdvancesPln = R.Money("zaliczki");
    t.Totals.BalancePln = R.Money("saldo");
    t.Totals.ExemptPln = R.Money("zwolnione");
    t.Totals.ExcessPln = R.Money("nadwyzka");
    t.Totals.TaxCostPln = R.Money("koszt_podatkowy");
    t.Totals.Complete = R.Int("rozliczenie_pelne") != 0;
    t.Notes = R.Text("uwagi");
    t.BankAccount = R.Text("rachunek");
    t.CreatedBy = R.Text("utworzyl");
    t.CreatedAt = R.DateTime("data_utworzenia");
    t.ModifiedBy = R.Text("zmienil");
    t.ModifiedAt = R.DateTime("data_modyfikacji");
    t.Version = R.Int("wersja");
    return t;
}

// Binds every name in TripColumns and no other; Save binds the remaining columns itself. A new
// editable column therefore needs an entry in TripColumns and TripSelectSql, a line here and one
// in ReadTrip.
void TBusinessTripRepository::SetTripParams(TDbQuery& q, const TBusinessTrip& t)
{
    SetParamInt(q, QStringLiteral("rodzaj_osoby"), TripPersonKindToDb(t.PersonKind));
    SetParamInt(q, QStringLiteral("id_osoby"), t.PersonId);
    SetParamText(q, QStringLiteral("osoba"), t.PersonName);
    SetParamText(q, QStringLiteral("stanowisko"), t.PersonPosition);
    SetParamText(q, QStringLiteral("cel"), t.Purpose);
    SetParamText(q, QStringLiteral("miejsce"), t.Destination);
    SetParamText(q, QStringLiteral("miejsce_rozpoczecia"), t.StartPlace);
    SetParamInt(q, QStringLiteral("srodek_transportu"), TripTransportToDb(t.Transport));
    SetParamText(q, QStringLiteral("opis_transportu"), t.TransportNotes);
    SetParamDateTime(q, QStringLiteral("data_polecenia"), t.OrderDate);
    SetParamText(q, QStringLiteral("polecajacy"), t.OrderedBy);
    SetParamDateTime(q, QStringLiteral("wyjazd"), t.DepartureAt);
    SetParamDateTime(q, QStringLiteral("powrot"), t.ReturnAt);
    SetParamDateTime(q, QStringLiteral("granica_powrot"), t.ForeignEndAt);
    SetParamBool(q, QStringLiteral("ryczalt_dojazdy"), t.LocalLumpSum);
    SetParamInt(q, QStringLiteral("sposob_wyplaty"), TripPayoutMethodToDb(t.PayoutMethod));
    SetParamInt(q, QStringLiteral("wyplata_rok"), t.PayrollYear);
    SetParamInt(q, QStringLiteral("wyplata_miesiac"), t.PayrollMonth);
    SetParamText(q, QStringLiteral("uwagi"), t.Notes);
    // Taken from the stages and not from IsForeign, so the caller's flag cannot contradict them.
    // The trip needs its stages loaded at this point, or a foreign one would be stored as
    // domestic.
    SetParamBool(q, QStringLiteral("zagraniczna"), t.HasStages());
    SetParamText(q, QStringLiteral("rachunek"), t.BankAccount);
}

void TBusinessTripRepository::LoadStages(TBusinessTrip& ATrip)
{
    // Sorted by start time and not by kolejnosc, so the stages come in the order they were
    // travelled; the id settles equal starts.
    LoadTripItems(*FConnection,
                  QStringLiteral("SELECT id, id_podroz_sluzbowa, kolejnosc, kod_kraju, kraj, miejscowosc, poczatek, dojazd_dworzec, "
                  "ryczalt_komunikacja FROM podroz_etap WHERE id_podroz_sluzbowa = :id ORDER BY poczatek, id"),
                  ATrip.Id, ATrip.Stages, [](const TDbRow& r) {
        TTripStage s;
        s.Id = r.Int("id");
        s.TripId = r.Int("id_podroz_sluzbowa");
        s.Order = r.Int("kolejnosc");
        s.CountryCode = r.Text("kod_kraju");
        s.CountryName = r.Text("kraj");
        s.City = r.Text("miejscowosc");
        s.StartAt = r.DateTime("poczatek");
        s.StationTransfers = TripStationTransferFromDb(r.Int("dojazd_dworzec"));
        s.LocalLumpSum = r.Int("ryczalt_komunikacja") != 0;
        return s;
    });
}

void TBusinessTripRepository::LoadMeals(TBusinessTrip& ATrip)
{
    // The days of a stage stay together in day order. The groups follow the stage id, which need
    // not be the travel order LoadStages gives, so match meals to stages by StageId and not by
    // position.
    LoadTripItems(*FConnection,
                  QStringLiteral("SELECT id, id_podroz_sluzbowa, id_podroz_etap, numer_doby, sniadanie, obiad, kolacja, szpital "
                  "FROM podroz_dzien WHERE id_podroz_sluzbowa = :id ORDER BY id_podroz_etap, numer_doby"),
                  ATrip.Id, ATrip.Meals, [](const TDbRow& r) {
        TTripMeals m;
        m.Id = r.Int("id");
        m.TripId = r.Int("id_podroz_sluzbowa");
        m.StageId = r.Int("id_podroz_etap");
        m.DayNumber = r.Int("numer_doby");
        m.Breakfast = r.Int("sniadanie") != 0;
        m.Lunch = r.Int("obiad") != 0;
        m.Dinner = r.Int("kolacja") != 0;
        m.Hospital = r.Int("szpital") != 0;
        return m;
    });
}

void TBusinessTripRepository::LoadCosts(TBusinessTrip& ATrip)
{
    // Here kolejnosc decides the order, unlike for stages, and the id keeps costs with an equal
    // position in a stable sequence.
    LoadTripItems(*FConnection,
                  QStringLiteral("SELECT id, id_podroz_sluzbowa, rodzaj, data, opis, dokument, waluta, kwota, ilosc, kod_kraju, rodzaj_pojazdu, "
                                 "pojemnosc, rejestracja, id_pojazd, stawka, ponad_limit, kolejnosc FROM podroz_koszt WHERE id_podroz_sluzbowa = :id "
                                 "ORDER BY kolejnosc, id"),
                  ATrip.Id, ATrip.Costs, [](const TDbRow& r) {
        TTripCost c;
        c.Id = r.Int("id");
        c.TripId = r.Int("id_podroz_sluzbowa");
        c.Kind = TripCostKindFromDb(r.Int("rodzaj"));
        c.Date = r.DateTime("data");
        c.Description = r.Text("opis");
        c.Document = r.Text("dokument");
        c.Currency = r.Text("waluta");
        c.Amount = r.Money("kwota");
        c.Quantity = r.Money("ilosc");
        c.CountryCode = r.Text("kod_kraju");
        c.VehicleKind = TripVehicleKindFromDb(r.Int("rodzaj_pojazdu"));
        c.EngineCapacity = r.Int("pojemnosc");
        c.Registration = r.Text("rejestracja");
        c.VehicleId = r.Int("id_pojazd");
        c.Rate = r.Money("stawka");
        c.AboveLimitApproved = r.Int("ponad_limit") != 0;
        c.Order = r.Int("kolejnosc");
        return c;
    });
}

void TBusinessTripRepository::LoadAdvances(TBusinessTrip& ATrip)
{
    LoadTripItems(*FConnection,
                  QStringLiteral("SELECT id, id_podroz_sluzbowa, data, kwota, waluta, forma, kurs, data_kursu, tabela_kursu, dokument, "
                  "id_dokument, opis FROM podroz_zaliczka WHERE id_podroz_sluzbowa = :id ORDER BY data, id"),
                  ATrip.Id, ATrip.Advances, [](const TDbRow& r) {
        TTripAdvance a;
        a.Id = r.Int("id");
        a.TripId = r.Int("id_podroz_sluzbowa");
        a.Date = r.DateTime("data");
        a.Amount = r.Money("kwota");
        a.Currency = r.Text("waluta");
        a.Form = TripPaymentFormFromDb(r.Int("forma"));
        a.Rate = r.Float("kurs");
        a.RateDate = r.DateTime("data_kursu");
        a.RateTable = r.Text("tabela_kursu");
        a.Document = r.Text("dokument");
        // Anything but 0 here means the advance has a document, and Delete then refuses to remove
        // the whole trip.
        a.DocumentId = r.Int("id_dokument");
        a.Notes = r.Text("opis");
        return a;
    });
}

void TBusinessTripRepository::LoadRates(TBusinessTrip& ATrip)
{
    // These are the exchange rates kept with this one trip, at most a few rows by currency; the
    // diet rates of countries come from ForeignRates and are shared by all trips.
    LoadTripItems(*FConnection,
                  QStringLiteral("SELECT id, id_podroz_sluzbowa, waluta, kurs, data_kursu, tabela, zrodlo FROM podroz_kurs "
                  "WHERE id_podroz_sluzbowa = :id ORDER BY waluta"),
                  ATrip.Id, ATrip.Rates, [](const TDbRow& r) {
        TTripCurrencyRate rate;
        rate.Id = r.Int("id");
        rate.TripId = r.Int("id_podroz_sluzbowa");
        rate.Currency = r.Text("waluta");
        rate.Rate = r.Float("kurs");
        rate.RateDate = r.DateTime("data_kursu");
        rate.Table = r.Text("tabela");
        rate.Source = TripRateSourceFromDb(r.Int("zrodlo"));
        return rate;
    });
}

TCompany TBusinessTripRepository::CompanyOf(qint32 ACompanyId)
{
    TCompany company;
    // The trips can be in a database without a company table, so the table is checked before the
    // look-up. In that case, and when no row is found, the answer is a blank company carrying only
    // the id, not an error.
    if (TableExists(*FConnection, QStringLiteral("firma")) && FCompanies->FindById(ACompanyId, company))
        return company;
    // Drops whatever a failed look-up may have left in the object.
    company = TCompany();
    company.Id = ACompanyId;
    return company;
}

TBusinessTrips TBusinessTripRepository::List(const TTripFilter& AFilter)
{
    TBusinessTrips trips;
    // Asked before the schema, so a user without the right gets the refusal even where there are
    // no trip tables yet.
    RequireTripRead();
    if (!SchemaReady())
        return trips;
    // Only constants and stored codes enter the text; every value is a parameter.
    QString where = QStringLiteral("id_firma = :id_firma");
    // A date of 0 sets no limit. The conditions that add a placeholder here are repeated below
    // where the values are bound; change both together, or a placeholder stays without a value.
    if (AFilter.DateFrom > 0)
        where += QStringLiteral(" AND wyjazd >= :od");
    if (AFilter.DateTo > 0)
        where += QStringLiteral(" AND wyjazd < :do");
    // An empty set means no restriction, not an empty result. The 4 has the enum values 0 to 3
    // tested; a further person kind needs a higher count here, and a further state one in the
    // states condition below.
    if (!AFilter.PersonKinds.IsEmpty())
        where += QStringLiteral(" AND rodzaj_osoby IN (") + TripCodeList(AFilter.PersonKinds, 4, TripPersonKindToDb) + u')';
    // A person with an id is matched by kind and id, whatever name the trip stored. One without an
    // id is matched by name among the rows with id 0, so a registered person of the same name does
    // not get mixed in.
    if (AFilter.HasPerson) {
        where += QStringLiteral(" AND rodzaj_osoby = :rodzaj_osoby");
        where += AFilter.PersonId > 0 ? QStringLiteral(" AND id_osoby = :id_osoby") : QStringLiteral(" AND id_osoby = 0 AND osoba = :osoba");
    }
    if (!AFilter.States.IsEmpty())
        where += QStringLiteral(" AND stan IN (") + TripCodeList(AFilter.States, 4, TripStateToDb) + u')';
    // The latest departure comes first, and the id keeps the order fixed for equal departures.
    TDbQuery q(*FConnection, TripSelectSql + where + QStringLiteral(" ORDER BY wyjazd DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), AFilter.CompanyId);
    if (AFilter.DateFrom > 0)
        SetParamDateTime(q, QStringLiteral("od"), DateOf(AFilter.DateFrom));
    // The last day is included in full: a DateTo of 31 March 2025 binds 1 April, and with "wyjazd
    // < :do" a departure on 31 March at 18:00 still counts.
    if (AFilter.DateTo > 0)
        SetParamDateTime(q, QStringLiteral("do"), DateOf(AFilter.DateTo) + 1);
    if (AFilter.HasPerson) {
        SetParamInt(q, QStringLiteral("rodzaj_osoby"), TripPersonKindToDb(AFilter.PersonKind));
        SetParamInt(q, QStringLiteral("id_osoby"), AFilter.PersonId);
        SetParamText(q, QStringLiteral("osoba"), AFilter.PersonName.trimmed());
    }
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        trips.push_back(ReadTrip(r));
    return trips;
}

bool TBusinessTripRepository::TryGet(qint32 AId, TBusinessTrip& ATrip)
{
    // Emptied before anything can fail, so neither a false answer nor an exception leaves an
    // earlier trip in the caller's variable.
    ATrip = TBusinessTrip();
    RequireTripRead();
    if (AId <= 0 || !SchemaReady())
        return false;
    {
        // The block ends the header query before the item queries open on the same connection.
        TDbQuery q(*FConnection, TripSelectSql + QStringLiteral("id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        if (q.Eof())
            return false;
        ATrip = ReadTrip(TDbRow(q));
    }
    LoadStages(ATrip);
    LoadMeals(ATrip);
    LoadCosts(ATrip);
    LoadAdvances(ATrip);
    LoadRates(ATrip);
    return true;
}

TBusinessTrip TBusinessTripRepository::Get(qint32 AId)
{
    TBusinessTrip trip;
    // An id of 0 or less and absent tables end here too, with the same message as a trip that does
    // not exist.
    if (!TryGet(AId, trip))
        throw EBusinessTripError(Format(QStringLiteral("Nie znaleziono delegacji (id %d)."), AId));
    return trip;
}

TTripPersonOptions TBusinessTripRepository::TripPersons(qint32 ACompanyId)
{
    TTripPersonOptions options;
    if (!SchemaReady())
        return options;
    // DISTINCT compares kind, id and name together, so a person whose name was changed between two
    // trips still comes back twice; the loop merges those rows.
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT rodzaj_osoby, id_osoby, osoba FROM podroz_sluzbowa WHERE id_firma = :id_firma "
                                            "ORDER BY osoba, rodzaj_osoby, id_osoby"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const TTripPersonKind kind = TripPersonKindFromDb(r.Int("rodzaj_osoby"));
        const qint32 id = r.Int("id_osoby");
        const QString name = r.Text("osoba");
        bool known = false;
        // For a known id the first name in sort order is kept: employee 7 stored once as A and
        // once as B is offered as A. The kind is compared too, since the same id under another
        // kind is a different person. Rows with id 0 are told apart by name alone and are never
        // merged.
        if (id > 0)
            for (const TTripPersonOption& o : options)
                known = known || (o.Kind == kind && o.Id == id);
        if (!known)
            options.push_back(TTripPersonOption::Make(kind, id, name, QString()));
    }
    return options;
}

// ---- numbering, save and delete ----------------------------------------------------------------------

qint32 TBusinessTripRepository::NextYearNumber(qint32 ACompanyId, int AYear)
{
    // MAX over no rows still returns one row holding NULL, hence the null test. The first trip of
    // a company in a year gets 1, and after a highest number of 12 comes 13. A gap left by a
    // deleted trip is not filled, but deleting the highest one frees its number.
    TDbQuery q(*FConnection, QStringLiteral("SELECT MAX(numer_w_roku) FROM podroz_sluzbowa WHERE id_firma = :id_firma AND rok = :rok"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger() + 1;
}

void TBusinessTripRepository::Save(TBusinessTrip& ATrip, const TUser& AUser)
{
    EnsureSchema();
    // All work is done on a copy, and ATrip is replaced only after the transaction has ended, so a
    // failed save leaves the caller's object as it was.
    TBusinessTrip copy = ATrip.Normalized();
    RequireCompanyAccess(AUser, copy.CompanyId);
    const bool isNew = copy.Id < 1;
    if (isNew) {
        RequirePermission(TripFunction, upAdd, QStringLiteral("nowa delegacja"));
        // A new trip starts as an order whatever state the caller sent. Its stages and the border
        // return are dropped too, so it is first stored as domestic.
        copy.State = tsOrder;
        copy.Stages.clear();
        copy.ForeignEndAt = 0;
    } else {
        // The stored trip decides the company and whether editing is allowed, as the state in the
        // caller's copy may be out of date.
        const TBusinessTrip stored = Get(copy.Id);
        if (stored.CompanyId != copy.CompanyId)
            throw EBusinessTripError(QString::fromUtf8("Delegacji nie można przenieść do innej firmy."));
        if (!stored.CanEdit())
            throw EBusinessTripError(Format(QString::fromUtf8("Delegacja %s jest %s - zmiany tylko w poleceniu wyjazdu i rozliczonej."),
                                            stored.NumberText(), TripStateCaption(stored.State).toLower()));
        RequirePermission(TripFunction, upEdit, QString::fromUtf8("zmiana delegacji"));
        // For an existing trip Save changes the header columns only. Items, state, number and
        // settlement date are put back from the database, so the validation and calculation below
        // see what is really stored, and item changes made in the caller's object are not saved
        // here.
        copy.Stages = stored.Stages;
        copy.Meals = stored.Meals;
        copy.Costs = stored.Costs;
        copy.Advances = stored.Advances;
        copy.Rates = stored.Rates;
        copy.State = stored.State;
        copy.Number = stored.Number;
        // The number and its year stay with the trip: DS/12/2025 keeps that number even when the
        // departure moves to January 2026.
        copy.Year = stored.Year;
        copy.YearNumber = stored.YearNumber;
        copy.SettlementDate = stored.SettlementDate;
        // Normalized a second time, because the items and state just merged in were not part of
        // the first pass.
        copy = copy.Normalized();
    }
    // Runs after the merge and before the transaction, so a rejected trip costs no write.
    const QString message = ValidateTrip(copy);
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    const QString author = AuthorName(AUser);
    const TDateTime stamp = CurrentTime();
    InTransaction([&] {
        if (!isNew) {
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("podroz_sluzbowa"),
                                                          TripColumns + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
            SetTripParams(q, copy);
            SetParamText(q, QStringLiteral("zmienil"), author);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), stamp);
            // The version compared is the one the caller loaded, not that of the trip read above.
            // If the caller holds version 3 and another save has made it 4, the callback raises,
            // and the exception leaves the transaction before the totals are touched.
            DbExecVersionedUpdate(q, QStringLiteral("podroz_sluzbowa"), copy.Id, copy.Version, [&](const QString&) {
                throw EBusinessTripConflictError(
                    Format(QString::fromUtf8("Delegację %s zmienił w międzyczasie inny użytkownik - wczytaj ją ponownie."), copy.NumberText()));
            });
            // Keeps the copy level with the row, so the caller can save again without reading the
            // trip anew.
            copy.Version += 1;
            copy.ModifiedBy = author;
            copy.ModifiedAt = stamp;
        } else {
            // The year comes from the departure, not from the order date or today, and each year
            // counts from 1. The fifth trip of a company leaving in 2026 becomes DS/5/2026, even
            // if it was entered in December 2025.
            int year = 0, month = 0, day = 0;
            DecodeDate(copy.DepartureAt, year, month, day);
            copy.Year = year;
            copy.YearNumber = NextYearNumber(copy.CompanyId, year);
            copy.Number = Format(QStringLiteral("DS/%d/%d"), copy.YearNumber, copy.Year);
            copy.CreatedBy = copy.ModifiedBy = author;
            copy.CreatedAt = copy.ModifiedAt = stamp;
            copy.Version = 0;
            copy.Id = InsertRow(QStringLiteral("podroz_sluzbowa"),
                                QStringList{QStringLiteral("id_firma"), QStringLiteral("numer"), QStringLiteral("rok"), QStringLiteral("numer_w_roku"),
                                            QStringLiteral("stan"), QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"),
                                            QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")}
                                    + TripColumns,
                                [&](TDbQuery& q) {
                                    SetParamInt(q, QStringLiteral("id_firma"), copy.CompanyId);
                                    SetParamText(q, QStringLiteral("numer"), copy.Number);
                                    SetParamInt(q, QStringLiteral("rok"), copy.Year);
                                    SetParamInt(q, QStringLiteral("numer_w_roku"), copy.YearNumber);
                                    SetParamInt(q, QStringLiteral("stan"), TripStateToDb(copy.State));
                                    SetParamText(q, QStringLiteral("utworzyl"), author);
                                    SetParamDateTime(q, QStringLiteral("data_utworzenia"), stamp);
                                    SetParamText(q, QStringLiteral("zmienil"), author);
                                    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), stamp);
                                    SetParamInt(q, QStringLiteral("wersja"), 0);
                                    SetTripParams(q, copy);
                                });
        }
        // Comes after the insert because the totals are written by row id, which a new trip does
        // not have earlier. Being in the same transaction, a failing calculation also undoes the
        // header, so no trip is left with totals that do not match it.
        const TTripSettlement settlement = Calculate(copy);
        UpdateTotals(copy.Id, settlement.Totals, copy.HasStages());
        copy.Totals = settlement.Totals;
        // Brings the returned trip in line with the column just written, as the caller's flag may
        // have said otherwise.
        copy.IsForeign = copy.HasStages();
    });
    ATrip = copy;
}

void TBusinessTripRepository::Delete(qint32 AId, const TUser& AUser)
{
    EnsureSchema();
    const TBusinessTrip trip = Get(AId);
    RequireCompanyAccess(AUser, trip.CompanyId);
    RequirePermission(TripFunction, upDelete, QString::fromUtf8("usunięcie delegacji"));
    if (!trip.CanEdit())
        throw EBusinessTripError(
            Format(QString::fromUtf8("Delegacji %s nie można usunąć - jest %s."), trip.NumberText(), TripStateCaption(trip.State).toLower()));
    // Tested before anything is deleted, because removing the trip would leave the cash or
    // transfer document of an advance without its origin.
    for (const TTripAdvance& a : trip.Advances)
        if (a.DocumentId != 0)
            throw EBusinessTripError(Format(QString::fromUtf8("Delegacji %s nie można usunąć - zaliczka %s ma dokument %s (kasa / przelew)."),
                                            trip.NumberText(), TripAmountText(a.Amount, a.Currency), a.Document));
    // One transaction covers all the tables, so a failure halfway leaves the trip complete. A new
    // item table of trips has to join the list below, or its rows would stay behind.
    InTransaction([&] {
        // The children have no cascading keys: they go first.
        for (const char* table : {"podroz_dzien", "podroz_etap", "podroz_koszt", "podroz_zaliczka", "podroz_kurs"})
            ExecSqlIntParams(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table) + QStringLiteral(" WHERE id_podroz_sluzbowa = :id"),
                             {QStringLiteral("id")}, {AId});
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_sluzbowa WHERE id = :id"), {QStringLiteral("id")}, {AId});
    });
}

// ---- settings, foreign rates and the calculation -----------------------------------------------------

TTripSettings TBusinessTripRepository::Settings(qint32 ACompanyId)
{
    // Starting from the defaults gives usable settings also when there are no tables or the
    // company has never stored any; neither case is an error.
    TTripSettings s = TTripSettings::Default(ACompanyId);
    if (!SchemaReady())
        return s;
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT id_firma, dieta_krajowa, dieta_zagraniczna_procent, ryczalt_nocleg_procent, ryczalt_nocleg_zagr_procent, "
                              "ryczalt_dojazdy_procent, ryczalt_komunikacja_zagr_procent, stawka_km_do_900, stawka_km_ponad_900, "
                              "stawka_km_elektryczny, stawka_km_motocykl, stawka_km_motorower, kurs_bez_zaliczki, sposob_wyplaty, "
                              "termin_rozliczenia, id_kasa, zmienil, data_modyfikacji, wersja FROM delegacje_ustawienia WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    if (q.Eof())
        return s;
    const TDbRow r(q);
    s.CompanyId = r.Int("id_firma");
    s.DomesticDiet = r.Money("dieta_krajowa");
    s.ForeignDietPercent = r.Money("dieta_zagraniczna_procent");
    s.LodgingLumpPercent = r.Money("ryczalt_nocleg_procent");
    s.ForeignLodgingLumpPercent = r.Money("ryczalt_nocleg_zagr_procent");
    s.LocalLumpPercent = r.Money("ryczalt_dojazdy_procent");
    s.ForeignLocalLumpPercent = r.Money("ryczalt_komunikacja_zagr_procent");
    // The vehicle kind is the index into the array, so each column has a fixed slot. A new kind
    // needs its own column, a place in the query and a line here, or its default rate stays.
    s.MileageRates[static_cast<int>(tvkCarUpTo900)] = r.Money("stawka_km_do_900");
    s.MileageRates[static_cast<int>(tvkCarOver900)] = r.Money("stawka_km_ponad_900");
    s.MileageRates[static_cast<int>(tvkElectricCar)] = r.Money("stawka_km_elektryczny");
    s.MileageRates[static_cast<int>(tvkMotorcycle)] = r.Money("stawka_km_motocykl");
    s.MileageRates[static_cast<int>(tvkMoped)] = r.Money("stawka_km_motorower");
    s.RateRule = TripRateRuleFromDb(r.Int("kurs_bez_zaliczki"));
    s.PayoutMethod = TripPayoutMethodFromDb(r.Int("sposob_wyplaty"));
    s.SettlementDays = r.Int("termin_rozliczenia");
    s.CashDeskId = r.Int("id_kasa");
    s.ModifiedBy = r.Text("zmienil");
    s.ModifiedAt = r.DateTime("data_modyfikacji");
    s.Version = r.Int("wersja");
    return s;
}

TForeignDietRates TBusinessTripRepository::ForeignRates()
{
    // The built-in rates serve only while there are no trip tables. Once the schema exists the
    // table alone counts, even if it is empty.
    if (!SchemaReady())
        return BuiltInForeignDietRates();
    TForeignDietRates rates;
    // Returns every rate of a country, the newest first, without choosing one by date; whoever
    // uses the list has to look at ValidFrom.
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od, zrodlo, podstawa, zmienil, "
                                            "data_modyfikacji FROM dieta_zagraniczna ORDER BY kraj, obowiazuje_od DESC"));
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TForeignDietRate rate;
        rate.Id = r.Int("id");
        rate.CountryCode = r.Text("kod_kraju");
        rate.CountryName = r.Text("kraj");
        rate.Currency = r.Text("waluta");
        rate.Diet = r.Money("dieta");
        rate.LodgingLimit = r.Money("limit_noclegu");
        rate.ValidFrom = r.DateTime("obowiazuje_od");
        rate.Source = ForeignDietSourceFromDb(r.Int("zrodlo"));
        rate.LegalBasis = r.Text("podstawa");
        rate.ModifiedBy = r.Text("zmienil");
        rate.ModifiedAt = r.DateTime("data_modyfikacji");
        rates.push_back(rate);
    }
    return rates;
}

TTripRates TBusinessTripRepository::RatesFor(const TBusinessTrip& ATrip)
{
    // Rates follow the day of departure, so a trip of last year that is recalculated today still
    // asks for last year's values. Only a trip without a departure falls back to the current day.
    const TDateTime day = ATrip.DepartureAt > 0 ? DateOf(ATrip.DepartureAt) : DateOf(CurrentTime());
    TTripRates rates;
    rates.DomesticDiet = FRateProvider->DomesticDiet(day);
    // Filled for every vehicle kind, so the calculation finds a maximum whichever vehicle the
    // costs name.
    for (int k = 0; k < TripVehicleKindCount; ++k)
        rates.MileageMax[static_cast<size_t>(k)] = FRateProvider->MileageMax(static_cast<TTripVehicleKind>(k), day);
    // Unlike the domestic rates, these are not narrowed down to the day; all periods are handed
    // over.
    rates.Foreign = ForeignRates();
    return rates;
}

TTripSettlement TBusinessTripRepository::Calculate(const TBusinessTrip& ATrip)
{
    // Calculates without storing anything. The trip must carry its items, as after Get; one taken
    // from List would be settled as if it had no stages, costs or advances.
    return CalculateTrip(ATrip, RatesFor(ATrip), Settings(ATrip.CompanyId));
}

TTripSettlement TBusinessTripRepository::Recalculate(qint32 ATripId)
{
    // Reads the trip anew, so item changes already written on this connection are included. No
    // transaction is opened here: a caller that changes items and recalculates has to put both
    // into one InTransaction to keep them together.
    const TBusinessTrip trip = Get(ATripId);
    const TTripSettlement settlement = Calculate(trip);
    UpdateTotals(trip.Id, settlement.Totals, trip.HasStages());
    return settlement;
}

void TBusinessTripRepository::UpdateTotals(qint32 ATripId, const TTripTotals& T, bool AForeign)
{
    // Neither the version nor the modification stamp is written, so a recalculation alone does not
    // turn a copy someone is editing into a conflict at their next save.
    ExecSql(QStringLiteral("UPDATE podroz_sluzbowa SET dieta = :dieta, noclegi = :noclegi, przejazdy = :przejazdy, dojazdy = :dojazdy, inne = :inne, "
                           "razem = :razem, zaliczki = :zaliczki, saldo = :saldo, zwolnione = :zwolnione, nadwyzka = :nadwyzka, "
                           "koszt_podatkowy = :koszt_podatkowy, rozliczenie_pelne = :rozliczenie_pelne, zagraniczna = :zagraniczna WHERE id = :id"),
            [&](TDbQuery& q) {
                SetParamCurrency(q, QStringLiteral("dieta"), T.DietPln);
                SetParamCurrency(q, QStringLiteral("noclegi"), T.LodgingPln);
                SetParamCurrency(q, QStringLiteral("przejazdy"), T.TransportPln);
                SetParamCurrency(q, QStringLiteral("dojazdy"), T.LocalPln);
                SetParamCurrency(q, QStringLiteral("inne"), T.OtherPln);
                SetParamCurrency(q, QStringLiteral("razem"), T.TotalPln);
                SetParamCurrency(q, QStringLiteral("zaliczki"), T.AdvancesPln);
                SetParamCurrency(q, QStringLiteral("saldo"), T.BalancePln);
                SetParamCurrency(q, QStringLiteral("zwolnione"), T.ExemptPln);
                SetParamCurrency(q, QStringLiteral("nadwyzka"), T.ExcessPln);
                SetParamCurrency(q, QStringLiteral("koszt_podatkowy"), T.TaxCostPln);
                SetParamBool(q, QStringLiteral("rozliczenie_pelne"), T.Complete);
                // Passed in separately because the totals do not say whether the trip is foreign;
                // the callers here derive it from the loaded stages.
                SetParamBool(q, QStringLiteral("zagraniczna"), AForeign);
                SetParamInt(q, QStringLiteral("id"), ATripId);
            });
}
