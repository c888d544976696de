// The advances of a trip and its exchange rates: one rate row per currency, from the advances, from the
// NBP table of the settlement day or typed by hand; a manual rate is never replaced automatically.

#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripValidation.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Stores and deletes advances and rate rows, and fetches the exchange rates a trip needs for its
// settlement. Saving or deleting goes one way: load the trip for change, check the request, then
// write the row and recalculate the trip in one transaction. A changed advance also passes through
// SyncAdvanceRate, which re-reads the trip and brings that currency's rate row in line before the
// recalculation. Filling rates has two halves: PlanRates asks the provider and works on a copy of
// the trip, then ApplyRates writes the finished plan inside a transaction.
const QStringList AdvanceColumns = {QStringLiteral("data"),       QStringLiteral("kwota"),        QStringLiteral("waluta"),
                                    QStringLiteral("forma"),      QStringLiteral("kurs"),         QStringLiteral("data_kursu"),
                                    QStringLiteral("tabela_kursu"), QStringLiteral("dokument"),   QStringLiteral("id_dokument"),
                                    QStringLiteral("opis")};

// Spaces and letter case do not matter, so " pln " matches. An empty code does not count as PLN
// here.
bool IsTripPlnCode(const QString& ACurrency)
{
    return ACurrency.trimmed().compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0;
}

// The trip's rate row of the currency; null when it has none.
const TTripCurrencyRate* TripRateRowOf(const TBusinessTrip& ATrip, const QString& ACurrency)
{
    // The pointer leads into ATrip.Rates, so it holds only while that trip lives and its rate list
    // is unchanged.
    const int i = TTripCurrencyRateArrayHelper::IndexOfCurrency(ATrip.Rates, ACurrency.trimmed());
    return i < 0 ? nullptr : &ATrip.Rates[static_cast<size_t>(i)];
}

// The first advance of the currency with a rate (advances by date, then id), whose day and table the
// currency's advance rate carries.
const TTripAdvance* FirstRatedAdvance(const TBusinessTrip& ATrip, const QString& ACurrency)
{
    // The result follows the order of ATrip.Advances; nothing is sorted here. Advances with a zero
    // rate are passed over, and null means the currency has no rated advance.
    for (const TTripAdvance& a : ATrip.Advances)
        if (a.Rate > 0 && a.Currency.trimmed().compare(ACurrency.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

} // namespace

// Inserts when ARowId is below 1, otherwise updates that row, and returns the row's id either way.
// It opens no transaction and does not recalculate, so the caller does both.
qint32 TBusinessTripRepository::WriteTripRate(qint32 ATripId, qint32 ARowId, const QString& ACurrency, double ARate, TDateTime ARateDate,
                                              const QString& ATable, TTripRateSource ASource)
{
    // One binder serves both statements, although the insert lists no id and the update names
    // neither trip nor currency.
    const auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_podroz_sluzbowa"), ATripId);
        SetParamInt(q, QStringLiteral("id"), ARowId);
        SetParamText(q, QStringLiteral("waluta"), ACurrency.trimmed().toUpper());
        SetParamFloat(q, QStringLiteral("kurs"), ARate);
        SetParamDateTime(q, QStringLiteral("data_kursu"), ARateDate);
        SetParamText(q, QStringLiteral("tabela"), ATable);
        SetParamInt(q, QStringLiteral("zrodlo"), TripRateSourceToDb(ASource));
    };
    if (ARowId < 1)
        return InsertRow(QStringLiteral("podroz_kurs"),
                         {QStringLiteral("id_podroz_sluzbowa"), QStringLiteral("waluta"), QStringLiteral("kurs"), QStringLiteral("data_kursu"),
                          QStringLiteral("tabela"), QStringLiteral("zrodlo")},
                         bind);
    // Trip and currency stay as stored, so the caller must pass the id of a row that already
    // belongs to ACurrency. The source is rewritten too: an NBP row updated from an advance
    // becomes an advance row.
    ExecSql(QStringLiteral("UPDATE podroz_kurs SET kurs = :kurs, data_kursu = :data_kursu, tabela = :tabela, zrodlo = :zrodlo WHERE id = :id"), bind);
    return ARowId;
}

void TBusinessTripRepository::UpdateAdvanceRate(qint32 AAdvanceId, double ARate, TDateTime ARateDate, const QString& ATable)
{
    ExecSql(QStringLiteral("UPDATE podroz_zaliczka SET kurs = :kurs, data_kursu = :data_kursu, tabela_kursu = :tabela_kursu WHERE id = :id"),
            [&](TDbQuery& q) {
                SetParamFloat(q, QStringLiteral("kurs"), ARate);
                SetParamDateTime(q, QStringLiteral("data_kursu"), ARateDate);
                SetParamText(q, QStringLiteral("tabela_kursu"), ATable);
                SetParamInt(q, QStringLiteral("id"), AAdvanceId);
            });
}

// Call it after the advance row is written or deleted and before Recalculate, because it decides
// from what the database holds at that moment.
void TBusinessTripRepository::SyncAdvanceRate(qint32 ATripId, const QString& ACurrency)
{
    if (IsTripPlnCode(ACurrency))
        return;
    // Read inside the caller's transaction: it sees the advance just written or deleted.
    const TBusinessTrip trip = Get(ATripId);
    const TTripCurrencyRate* row = TripRateRowOf(trip, ACurrency);
    if (row && row->Source == trsManual)
        return;
    const double rate = trip.AdvanceRate(ACurrency.trimmed());
    // With a rated advance the row is inserted or overwritten, even when it came from NBP. Without
    // one, only a row that itself came from advances is deleted; an NBP row stays, since it never
    // depended on them.
    if (rate > 0) {
        const TTripAdvance* first = FirstRatedAdvance(trip, ACurrency);
        WriteTripRate(ATripId, row ? row->Id : 0, ACurrency, rate, first ? first->RateDate : 0, first ? first->RateTable : QString(), trsAdvance);
    } else if (row && row->Source == trsAdvance) {
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_kurs WHERE id = :id"), {QStringLiteral("id")}, {row->Id});
    }
}

void TBusinessTripRepository::SaveAdvance(TTripAdvance& AAdvance, const TUser& AUser)
{
    // All work is done on a normalised copy, so a refused or failed save leaves the caller's
    // record untouched.
    TTripAdvance advance = AAdvance.Normalized();
    const TBusinessTrip trip = LoadForChange(advance.TripId, AUser);
    // A new advance has Id 0 and ends with index -1, which later selects the insert. A positive id
    // missing from this trip is refused, so an advance cannot be moved to another trip by changing
    // its TripId.
    const int index = TTripAdvanceArrayHelper::IndexOfId(trip.Advances, advance.Id);
    if (advance.Id > 0 && index < 0)
        throw EBusinessTripError(QString::fromUtf8("Zaliczka nie należy do tej delegacji."));
    QString previousCurrency;
    if (index >= 0) {
        const TTripAdvance& stored = trip.Advances[static_cast<size_t>(index)];
        previousCurrency = stored.Currency;
        // The lock compares with the stored row, not with the DocumentId passed in, so clearing
        // that field in the request does not lift it. Date, form, rate and notes can still change.
        if (stored.DocumentId != 0
            && (stored.Amount != advance.Amount || stored.Currency.compare(advance.Currency, Qt::CaseInsensitive) != 0))
            throw EBusinessTripError(
                Format(QString::fromUtf8("Zaliczka ma dokument %s (kasa / przelew) - kwoty i waluty nie można zmienić."), stored.Document));
    }
    const QString message = ValidateTripAdvance(advance);
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    // The provider may download a table: asked before the transaction, never inside it.
    if (!advance.IsPln() && advance.Rate <= 0) {
        double rate = 0;
        TDateTime rateDate = 0;
        QString table, error;
        if (FRateProvider->TryExchangeRate(advance.Currency, advance.Date, false, rate, rateDate, table, error)) {
            advance.Rate = rate;
            advance.RateDate = rateDate;
            advance.RateTable = table;
        }
        // Without a rate the advance is saved as it is: FillRates asks again at the settlement.
    }
    const QString author = AuthorName(AUser);
    const TDateTime stamp = CurrentTime();
    InTransaction([&] {
        const auto bind = [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_podroz_sluzbowa"), trip.Id);
            SetParamInt(q, QStringLiteral("id"), advance.Id);
            SetParamText(q, QStringLiteral("utworzyl"), author);
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), stamp);
            SetParamDateTime(q, QStringLiteral("data"), advance.Date);
            SetParamCurrency(q, QStringLiteral("kwota"), advance.Amount);
            SetParamText(q, QStringLiteral("waluta"), advance.Currency);
            SetParamInt(q, QStringLiteral("forma"), TripPaymentFormToDb(advance.Form));
            SetParamFloat(q, QStringLiteral("kurs"), advance.Rate);
            SetParamDateTime(q, QStringLiteral("data_kursu"), advance.RateDate);
            SetParamText(q, QStringLiteral("tabela_kursu"), advance.RateTable);
            SetParamText(q, QStringLiteral("dokument"), advance.Document);
            SetParamInt(q, QStringLiteral("id_dokument"), advance.DocumentId);
            SetParamText(q, QStringLiteral("opis"), advance.Notes);
        };
        // The update takes only AdvanceColumns, so the author and creation time bound above reach
        // the database on insert alone.
        if (index >= 0)
            UpdateRow(QStringLiteral("podroz_zaliczka"), AdvanceColumns, QStringLiteral("id = :id"), bind);
        else
            advance.Id = InsertRow(QStringLiteral("podroz_zaliczka"),
                                   QStringList{QStringLiteral("id_podroz_sluzbowa"), QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia")}
                                       + AdvanceColumns,
                                   bind);
        SyncAdvanceRate(trip.Id, advance.Currency);
        // When an advance changes from EUR to USD, the first call sets the USD row and this one
        // revisits EUR, removing its advance-based row if no other rated EUR advance is left. A
        // change of letter case alone is not a change of currency.
        if (!previousCurrency.isEmpty() && previousCurrency.compare(advance.Currency, Qt::CaseInsensitive) != 0)
            SyncAdvanceRate(trip.Id, previousCurrency);
        Recalculate(trip.Id);
    });
    // Hands back the new id, the normalised texts and any fetched rate, only once the transaction
    // has gone through.
    AAdvance = advance;
}

void TBusinessTripRepository::DeleteAdvance(qint32 AId, const TUser& AUser)
{
    EnsureSchema();
    const TBusinessTrip trip = LoadForChange(TripIdOfItem(QStringLiteral("podroz_zaliczka"), AId), AUser);
    const TTripAdvance& advance = trip.Advances[static_cast<size_t>(TTripAdvanceArrayHelper::IndexOfId(trip.Advances, AId))];
    if (advance.DocumentId != 0)
        throw EBusinessTripError(
            Format(QString::fromUtf8("Zaliczki z dokumentem %s (kasa / przelew) nie można usunąć - najpierw usuń dokument."), advance.Document));
    InTransaction([&] {
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_zaliczka WHERE id = :id"), {QStringLiteral("id")}, {AId});
        // The currency comes from the trip loaded before the delete, while SyncAdvanceRate reads
        // the trip afresh and no longer finds the advance.
        SyncAdvanceRate(trip.Id, advance.Currency);
        Recalculate(trip.Id);
    });
}

void TBusinessTripRepository::SaveRate(TTripCurrencyRate& ARate, const TUser& AUser)
{
    TTripCurrencyRate rate = ARate;
    rate.Currency = rate.Currency.trimmed().toUpper();
    rate.Table = rate.Table.trimmed();
    // Whatever source the caller passed, a rate saved here becomes manual, which makes
    // SyncAdvanceRate and PlanRates skip its currency from then on.
    rate.Source = trsManual;
    const TBusinessTrip trip = LoadForChange(rate.TripId, AUser);
    const QString message = ValidateTripRate(rate);
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    // The row is looked up by currency, not by ARate.Id, which keeps one row per currency: saving
    // USD over an NBP row with id 7 turns row 7 into a manual one.
    const TTripCurrencyRate* row = TripRateRowOf(trip, rate.Currency);
    const qint32 rowId = row ? row->Id : 0;
    InTransaction([&] {
        rate.Id = WriteTripRate(trip.Id, rowId, rate.Currency, rate.Rate, rate.RateDate, rate.Table, trsManual);
        Recalculate(trip.Id);
    });
    ARate = rate;
}

void TBusinessTripRepository::DeleteRate(qint32 AId, const TUser& AUser)
{
    EnsureSchema();
    const TBusinessTrip trip = LoadForChange(TripIdOfItem(QStringLiteral("podroz_kurs"), AId), AUser);
    // No rate is put in its place here. Once a manual row is gone its currency is open again to
    // SyncAdvanceRate and FillRates.
    InTransaction([&] {
        ExecSqlIntParams(QStringLiteral("DELETE FROM podroz_kurs WHERE id = :id"), {QStringLiteral("id")}, {AId});
        Recalculate(trip.Id);
    });
}

int TBusinessTripRepository::FillRates(qint32 ATripId, TDateTime ASettlementDate, QStringList& AMessages)
{
    AMessages.clear();
    EnsureSchema();
    RequirePermission(TripFunction, upEdit, QString::fromUtf8("zmiana delegacji"));
    // Planning may wait for the provider, so it finishes before the transaction opens. AMessages
    // collects the rates that could not be found; they do not stop the others.
    const TRatePlan plan = PlanRates(Get(ATripId), ASettlementDate, AMessages);
    if (plan.Empty())
        return 0;
    InTransaction([&] {
        ApplyRates(ATripId, plan);
        Recalculate(ATripId);
    });
    // Counts only currencies that had no rate row before. Refreshed rows and rates given to
    // advances are left out, so 0 can also follow a successful write.
    return plan.Added;
}

// Writes nothing to the database. The trip is taken by value because the loop below fills rates
// into its advances.
TBusinessTripRepository::TRatePlan TBusinessTripRepository::PlanRates(TBusinessTrip trip, TDateTime ASettlementDate, QStringList& AMessages)
{
    const TTripSettings settings = Settings(trip.CompanyId);
    TRatePlan plan;
    for (TTripAdvance& a : trip.Advances) {
        if (a.IsPln() || a.Rate > 0)
            continue;
        double rate = 0;
        TDateTime rateDate = 0;
        QString table, error;
        // An advance is always asked for with the flag off, whatever the rate rule in the
        // settings; the rule applies only to the settlement day below.
        if (FRateProvider->TryExchangeRate(a.Currency, a.Date, false, rate, rateDate, table, error)) {
            plan.Advances.push_back({a.Id, rate, rateDate, table});
            // The trip as it will stand after the write: an advance that gains a rate gives its currency
            // the advance rate below.
            a.Rate = rate;
            a.RateDate = rateDate;
            a.RateTable = table;
        } else {
            AMessages << Format(QStringLiteral("Zaliczka %s: %s"), a.Currency, error);
        }
    }
    // Calculated on the completed copy, to learn which currencies the settlement holds, including
    // those that appear only in costs or diets.
    const TTripSettlement settlement = Calculate(trip);
    for (const TTripCurrencyTotal& total : settlement.Currencies) {
        if (IsTripPlnCode(total.Currency))
            continue;
        const TTripCurrencyRate* row = TripRateRowOf(trip, total.Currency);
        if (row && row->Source == trsManual)
            continue;
        if (trip.AdvanceRate(total.Currency) > 0) {
            // The zeros are placeholders: ApplyRates ignores them for such an entry and lets
            // SyncAdvanceRate work out the rate from the stored advances.
            plan.Currencies.push_back({total.Currency, true, 0, 0, 0, QString()});
            if (!row)
                ++plan.Added;
            continue;
        }
        double rate = 0;
        TDateTime rateDate = 0;
        QString table, error;
        if (FRateProvider->TryExchangeRate(total.Currency, ASettlementDate, settings.RateRule == trrDayBeforeSettlement, rate, rateDate, table,
                                           error)) {
            // Row id 0 leads to an insert; an existing row that is not manual is refreshed with
            // the newly found rate.
            plan.Currencies.push_back({total.Currency, false, row ? row->Id : 0, rate, rateDate, table});
            if (!row)
                ++plan.Added;
        } else if (!row) {
            AMessages << Format(QStringLiteral("%s: %s"), total.Currency, error);
        }
    }
    return plan;
}

void TBusinessTripRepository::ApplyRates(qint32 ATripId, const TRatePlan& APlan)
{
    // Advances go first: SyncAdvanceRate below re-reads the trip, and without these rates it could
    // find none for the currency and write no row.
    for (const TRatePlan::TAdvanceRate& a : APlan.Advances)
        UpdateAdvanceRate(a.Id, a.Rate, a.Date, a.Table);
    for (const TRatePlan::TCurrencyRate& p : APlan.Currencies) {
        if (p.FromAdvances)
            SyncAdvanceRate(ATripId, p.Currency);
        else
            WriteTripRate(ATripId, p.RowId, p.Currency, p.Rate, p.Date, p.Table, trsNbp);
    }
}
