// The stages, meals of the days and costs of a trip, each change recalculated in its transaction.

#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripValidation.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <map>

namespace {

// Used for both INSERT and UPDATE, so each name here needs a parameter of the same name in the
// bind of SaveStage. The trip's id is left out and added only on insert, so an update cannot move
// a stage to another trip.
const QStringList StageColumns = {QStringLiteral("kolejnosc"),   QStringLiteral("kod_kraju"),      QStringLiteral("kraj"),
                                  QStringLiteral("miejscowosc"), QStringLiteral("poczatek"),       QStringLiteral("dojazd_dworzec"),
                                  QStringLiteral("ryczalt_komunikacja")};

// The same arrangement for costs: a column added here must also be bound in SaveCost.
const QStringList CostColumns = {QStringLiteral("rodzaj"),    QStringLiteral("data"),        QStringLiteral("opis"),     QStringLiteral("dokument"),
                                 QStringLiteral("waluta"),    QStringLiteral("kwota"),       QStringLiteral("ilosc"),    QStringLiteral("kod_kraju"),
                                 QStringLiteral("rodzaj_pojazdu"), QStringLiteral("pojemnosc"), QStringLiteral("rejestracja"), QStringLiteral("id_pojazd"),
                                 QStringLiteral("stawka"),    QStringLiteral("ponad_limit"), QStringLiteral("kolejnosc")};

} // namespace

// Places the stage in a loaded copy of the trip, validates the trip as it would look after the
// change, and only then writes. The stage row, the numbering, the trip's foreign data and the
// recalculated sums go into one transaction, so a failure in any of them leaves the stored trip as
// it was.
void TBusinessTripRepository::SaveStage(TTripStage& AStage, const TUser& AUser)
{
    TTripStage stage = AStage.Normalized();
    TBusinessTrip trip = LoadForChange(stage.TripId, AUser);
    // A positive id must be found among the trip's own stages; otherwise a caller could overwrite
    // a stage of another trip.
    const int index = TTripStageArrayHelper::IndexOfId(trip.Stages, stage.Id);
    if (stage.Id > 0 && index < 0)
        throw EBusinessTripError(QString::fromUtf8("Etap nie należy do tej delegacji."));
    if (index < 0)
        trip.Stages.push_back(stage);
    else
        trip.Stages[static_cast<size_t>(index)] = stage;
    // The end of the foreign part defaults to the return of the whole trip. It is set before
    // validation, so the checks see the same value that is stored below.
    if (trip.ForeignEndAt <= 0)
        trip.ForeignEndAt = trip.ReturnAt;
    trip = trip.Normalized();
    // The stage is checked first, so its own message wins over one about the whole trip.
    QString message = ValidateTripStage(trip, stage);
    if (message.isEmpty())
        message = ValidateTrip(trip);
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    InTransaction([&] {
        // One bind serves both statements: the insert needs the trip's id, the update needs the
        // row's id.
        const auto bind = [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_podroz_sluzbowa"), trip.Id);
            SetParamInt(q, QStringLiteral("id"), stage.Id);
            SetParamInt(q, QStringLiteral("kolejnosc"), stage.Order);
            SetParamText(q, QStringLiteral("kod_kraju"), stage.CountryCode);
            SetParamText(q, QStringLiteral("kraj"), stage.CountryName);
            SetParamText(q, QStringLiteral("miejscowosc"), stage.City);
            SetParamDateTime(q, QStringLiteral("poczatek"), stage.StartAt);
            SetParamInt(q, QStringLiteral("dojazd_dworzec"), TripStationTransferToDb(stage.StationTransfers));
            SetParamBool(q, QStringLiteral("ryczalt_komunikacja"), stage.LocalLumpSum);
        };
        if (stage.Id > 0)
            UpdateRow(QStringLiteral("podroz_etap"), StageColumns, QStringLiteral("id = :id"), bind);
        else
            stage.Id = InsertRow(QStringLiteral("podroz_etap"), QStringList{QStringLiteral("id_podroz_sluzbowa")} + StageColumns, bind);
        // The stages are read again because a new stage in the trip's list still lacks the id that
        // the insert has just given it, and the renumbering needs the id of every row.
        TBusinessTrip stored = trip;
        LoadStages(stored);
        for (size_t i = 0; i < stored.Stages.size(); ++i) {
            // Numbers run from 1 without gaps in the order in which the stages were loaded: rows
            // numbered 1, 2 and 5 become 1, 2 and 3. The saved stage takes over its final number
            // for the caller.
            const qint32 order = qint32(i + 1);
            ExecSqlIntParams(QStringLiteral("UPDATE podroz_etap SET kolejnosc = :kolejnosc WHERE id = :id"),
                             {QStringLiteral("kolejnosc"), QStringLiteral("id")}, {order, stored.Stages[i].Id});
            if (stored.Stages[i].Id == stage.Id)
                stage.Order = order;
        }
        // Having a stage makes a trip foreign, so the flag is set on every save; DeleteStage takes
        // it back with the last stage.
        ExecSql(QStringLiteral("UPDATE podroz_sluzbowa SET granica_powrot = :granica_powrot, zagraniczna = 1 WHERE id = :id"), [&](TDbQuery& q) {
            SetParamDateTime(q, QStringLiteral("granica_powrot"), trip.ForeignEndAt);
            SetParamInt(q, QStringLiteral("id"), trip.Id);
        });
        // Recalculate receives only the id, so it has to come after all the writes whose data it
        // should count.
        Recalculate(trip.Id);
    });
    // Reached only when the transaction has succeeded; after an exception the caller's record
    // keeps its old id and values.
    AStage = stage;
}

void TBusinessTripRepository::DeleteStage(qint32 AId, const TUser& AUser)
{
    // The lookup of the trip by the stage's id already reads the database, so the schema is
    // ensured before it.
    EnsureSchema();
    const TBusinessTrip trip = LoadForChange(TripIdOfItem(QStringLiteral("podroz_etap"), AId), AUser);
    // Counted from the trip as loaded, before the delete: with one stage left this gives 0, and
    // the trip turns domestic below.
    const int remaining = int(trip.Stages.size()) - 1;
    InTransaction([&] {
        // The meal rows of the stage go with it, otherwise they would point to a stage that no
        // longer exists.
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_dzien WHERE id_podroz_sluzbowa = :id AND id_podroz_etap = :id_etap"),
                         {QStringLiteral("id"), QStringLiteral("id_etap")}, {trip.Id, AId});
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_etap WHERE id = :id"), {QStringLiteral("id")}, {AId});
        // Without stages there is no foreign part: the border time is emptied and the flag cleared
        // before the sums are recalculated.
        if (remaining < 1)
            ExecSqlIntParams(QStringLiteral("UPDATE podroz_sluzbowa SET granica_powrot = NULL, zagraniczna = 0 WHERE id = :id"), {QStringLiteral("id")},
                             {trip.Id});
        Recalculate(trip.Id);
    });
}

// Checks a record against the loaded trip and writes nothing. Stage id 0 stands for days outside
// any foreign stage; this is why a hospital stay, allowed only abroad, needs a stage. Day numbers
// start at 1.
void TBusinessTripRepository::CheckMeals(const TBusinessTrip& ATrip, const TTripMeals& AMeals)
{
    if (AMeals.StageId != 0 && TTripStageArrayHelper::IndexOfId(ATrip.Stages, AMeals.StageId) < 0)
        throw EBusinessTripError(QString::fromUtf8("Etap posiłków nie należy do tej delegacji."));
    if (AMeals.DayNumber < 1)
        throw EBusinessTripError(QString::fromUtf8("Numer doby musi być większy od zera."));
    if (AMeals.Hospital && AMeals.StageId == 0)
        throw EBusinessTripError(QString::fromUtf8("Pobyt w szpitalu (25% diety) dotyczy podróży zagranicznej (§ 15)."));
}

// The day's row is replaced whatever id the record carries: one row per trip, stage and day.
void TBusinessTripRepository::WriteMeals(TTripMeals& AMeals)
{
    // Must run inside the caller's transaction, as a failed insert after this delete would lose
    // the day's old meals.
    ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_dzien WHERE id_podroz_sluzbowa = :id AND id_podroz_etap = :id_etap AND numer_doby = :numer_doby"),
                     {QStringLiteral("id"), QStringLiteral("id_etap"), QStringLiteral("numer_doby")},
                     {AMeals.TripId, AMeals.StageId, AMeals.DayNumber});
    // An empty record is stored as no row at all, so clearing the last mark of a day deletes it.
    // The id goes back to 0 because the old row is gone.
    if (AMeals.IsEmpty()) {
        AMeals.Id = 0;
        return;
    }
    AMeals.Id = InsertRow(QStringLiteral("podroz_dzien"),
                          {QStringLiteral("id_podroz_sluzbowa"), QStringLiteral("id_podroz_etap"), QStringLiteral("numer_doby"),
                           QStringLiteral("sniadanie"), QStringLiteral("obiad"), QStringLiteral("kolacja"), QStringLiteral("szpital")},
                          [&](TDbQuery& q) {
                              SetParamInt(q, QStringLiteral("id_podroz_sluzbowa"), AMeals.TripId);
                              SetParamInt(q, QStringLiteral("id_podroz_etap"), AMeals.StageId);
                              SetParamInt(q, QStringLiteral("numer_doby"), AMeals.DayNumber);
                              SetParamBool(q, QStringLiteral("sniadanie"), AMeals.Breakfast);
                              SetParamBool(q, QStringLiteral("obiad"), AMeals.Lunch);
                              SetParamBool(q, QStringLiteral("kolacja"), AMeals.Dinner);
                              SetParamBool(q, QStringLiteral("szpital"), AMeals.Hospital);
                          });
}

void TBusinessTripRepository::SaveMeals(TTripMeals& AMeals, const TUser& AUser)
{
    const TBusinessTrip trip = LoadForChange(AMeals.TripId, AUser);
    CheckMeals(trip, AMeals);
    // WriteMeals changes the id, so it works on a copy; the caller's record is updated only after
    // the commit.
    TTripMeals meals = AMeals;
    InTransaction([&] {
        WriteMeals(meals);
        Recalculate(trip.Id);
    });
    AMeals = meals;
}

void TBusinessTripRepository::SaveMealsList(TTripMealsList& AMeals, const TUser& AUser)
{
    // Every trip and every day is checked before anything is written.
    std::map<qint32, TBusinessTrip> trips;
    // Each trip is loaded once and kept in the map: five days spread over two trips cause two
    // loads here and two recalculations below.
    for (const TTripMeals& m : AMeals) {
        auto it = trips.find(m.TripId);
        if (it == trips.end())
            it = trips.emplace(m.TripId, LoadForChange(m.TripId, AUser)).first;
        CheckMeals(it->second, m);
    }
    if (trips.empty())
        return;
    TTripMealsList meals = AMeals;
    // One transaction covers all trips, so an error in one of them undoes the changes in the
    // others too. All days are written first, and each trip is then recalculated once with its
    // complete meals. If a trip, stage and day occurs twice, the later record replaces the earlier
    // one.
    InTransaction([&] {
        for (TTripMeals& m : meals)
            WriteMeals(m);
        for (const auto& [id, trip] : trips)
            Recalculate(id);
    });
    AMeals = meals;
}

void TBusinessTripRepository::SaveCost(TTripCost& ACost, const TUser& AUser)
{
    TTripCost cost = ACost.Normalized();
    const TBusinessTrip trip = LoadForChange(cost.TripId, AUser);
    // An existing cost must belong to the loaded trip, otherwise the update by id would change a
    // row of another one.
    if (cost.Id > 0 && TTripCostArrayHelper::IndexOfId(trip.Costs, cost.Id) < 0)
        throw EBusinessTripError(QString::fromUtf8("Koszt nie należy do tej delegacji."));
    const QString message = ValidateTripCost(cost);
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    // Order 0 means that no position was given: in a trip with three costs the record gets 4. A
    // position already set is kept.
    if (cost.Order == 0)
        cost.Order = qint32(trip.Costs.size()) + 1;
    InTransaction([&] {
        const auto bind = [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_podroz_sluzbowa"), trip.Id);
            SetParamInt(q, QStringLiteral("id"), cost.Id);
            SetParamInt(q, QStringLiteral("rodzaj"), TripCostKindToDb(cost.Kind));
            SetParamDateTime(q, QStringLiteral("data"), cost.Date);
            SetParamText(q, QStringLiteral("opis"), cost.Description);
            SetParamText(q, QStringLiteral("dokument"), cost.Document);
            SetParamText(q, QStringLiteral("waluta"), cost.Currency);
            SetParamCurrency(q, QStringLiteral("kwota"), cost.Amount);
            SetParamCurrency(q, QStringLiteral("ilosc"), cost.Quantity);
            SetParamText(q, QStringLiteral("kod_kraju"), cost.CountryCode);
            // The vehicle kind has a meaning only for mileage; other costs store 0, whatever the
            // record holds.
            SetParamInt(q, QStringLiteral("rodzaj_pojazdu"), cost.Kind == tckMileage ? TripVehicleKindToDb(cost.VehicleKind) : 0);
            SetParamInt(q, QStringLiteral("pojemnosc"), cost.EngineCapacity);
            SetParamText(q, QStringLiteral("rejestracja"), cost.Registration);
            SetParamInt(q, QStringLiteral("id_pojazd"), cost.VehicleId);
            SetParamCurrency(q, QStringLiteral("stawka"), cost.Rate);
            SetParamBool(q, QStringLiteral("ponad_limit"), cost.AboveLimitApproved);
            SetParamInt(q, QStringLiteral("kolejnosc"), cost.Order);
        };
        if (cost.Id > 0)
            UpdateRow(QStringLiteral("podroz_koszt"), CostColumns, QStringLiteral("id = :id"), bind);
        else
            cost.Id = InsertRow(QStringLiteral("podroz_koszt"), QStringList{QStringLiteral("id_podroz_sluzbowa")} + CostColumns, bind);
        Recalculate(trip.Id);
    });
    ACost = cost;
}

void TBusinessTripRepository::DeleteCost(qint32 AId, const TUser& AUser)
{
    EnsureSchema();
    // Only the cost's id is given, so its trip is looked up first; LoadForChange then decides
    // whether that trip may be changed by this user.
    const TBusinessTrip trip = LoadForChange(TripIdOfItem(QStringLiteral("podroz_koszt"), AId), AUser);
    InTransaction([&] {
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_koszt WHERE id = :id"), {QStringLiteral("id")}, {AId});
        Recalculate(trip.Id);
    });
}
