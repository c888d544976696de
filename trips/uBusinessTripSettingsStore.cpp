/*
 * Saves the trip settings of a company and maintains the shared table of foreign diet rates, as
 * part of TBusinessTripRepository. Each method first ensures the schema, then checks the right,
 * then the data, and writes last. Settings are guarded by a version counter, so a save based on an
 * outdated reading is refused. Foreign rates are guarded by their source: catalogue rows can be
 * neither changed nor deleted. The caller's object is updated after the transaction has succeeded,
 * so a failed save leaves it as it was.
 */
#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripValidation.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Used for both the insert and the update, with parameters of the same names. A new setting needs
// a column from a migration step, an entry here and a line in bind. The key id_firma is absent
// because the update must not change it; the insert puts it in front.
const QStringList SettingsColumns = {
    QStringLiteral("dieta_krajowa"),        QStringLiteral("dieta_zagraniczna_procent"), QStringLiteral("ryczalt_nocleg_procent"),
    QStringLiteral("ryczalt_nocleg_zagr_procent"), QStringLiteral("ryczalt_dojazdy_procent"), QStringLiteral("ryczalt_komunikacja_zagr_procent"),
    QStringLiteral("stawka_km_do_900"),     QStringLiteral("stawka_km_ponad_900"),       QStringLiteral("stawka_km_elektryczny"),
    QStringLiteral("stawka_km_motocykl"),   QStringLiteral("stawka_km_motorower"),       QStringLiteral("kurs_bez_zaliczki"),
    QStringLiteral("sposob_wyplaty"),       QStringLiteral("termin_rozliczenia"),        QStringLiteral("id_kasa"),
    QStringLiteral("zmienil"),              QStringLiteral("data_modyfikacji"),          QStringLiteral("wersja")};

// The id is left out because InsertRow returns it for a new row and the update uses it just in its
// condition.
const QStringList ForeignRateColumns = {QStringLiteral("kod_kraju"), QStringLiteral("kraj"),        QStringLiteral("waluta"),
                                        QStringLiteral("dieta"),     QStringLiteral("limit_noclegu"), QStringLiteral("obowiazuje_od"),
                                        QStringLiteral("zrodlo"),    QStringLiteral("podstawa"),    QStringLiteral("zmienil"),
                                        QStringLiteral("data_modyfikacji")};

QString SettingsConflictText()
{
    return QString::fromUtf8("Ustawienia delegacji zapisał w międzyczasie inny użytkownik.");
}

} // namespace

// The domestic diet valid today is handed to the validation, so the same settings may be judged
// differently on another day.
void TBusinessTripRepository::SaveSettings(TTripSettings& ASettings, const TUser& AUser)
{
    EnsureSchema();
    RequireCompanyAccess(AUser, ASettings.CompanyId);
    RequirePermission(TripSettingsFunction, upEdit, QString::fromUtf8("zmiana ustawień delegacji"));
    const QString message = ValidateTripSettings(ASettings, FRateProvider->DomesticDiet(DateOf(CurrentTime())));
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    const QString author = AuthorName(AUser);
    // Taken once, so the row and the caller's object get the same time.
    const TDateTime stamp = CurrentTime();
    const TTripSettings& s = ASettings;
    // Serves both statements, so it also sets values that just one of them uses: wersja_odczytana
    // appears in the update's condition and has no column in the insert.
    const auto bind = [&](TDbQuery& q) {
        SetParamCurrency(q, QStringLiteral("dieta_krajowa"), s.DomesticDiet);
        SetParamCurrency(q, QStringLiteral("dieta_zagraniczna_procent"), s.ForeignDietPercent);
        SetParamCurrency(q, QStringLiteral("ryczalt_nocleg_procent"), s.LodgingLumpPercent);
        SetParamCurrency(q, QStringLiteral("ryczalt_nocleg_zagr_procent"), s.ForeignLodgingLumpPercent);
        SetParamCurrency(q, QStringLiteral("ryczalt_dojazdy_procent"), s.LocalLumpPercent);
        SetParamCurrency(q, QStringLiteral("ryczalt_komunikacja_zagr_procent"), s.ForeignLocalLumpPercent);
        SetParamCurrency(q, QStringLiteral("stawka_km_do_900"), s.MileageRates[static_cast<int>(tvkCarUpTo900)]);
        SetParamCurrency(q, QStringLiteral("stawka_km_ponad_900"), s.MileageRates[static_cast<int>(tvkCarOver900)]);
        SetParamCurrency(q, QStringLiteral("stawka_km_elektryczny"), s.MileageRates[static_cast<int>(tvkElectricCar)]);
        SetParamCurrency(q, QStringLiteral("stawka_km_motocykl"), s.MileageRates[static_cast<int>(tvkMotorcycle)]);
        SetParamCurrency(q, QStringLiteral("stawka_km_motorower"), s.MileageRates[static_cast<int>(tvkMoped)]);
        SetParamInt(q, QStringLiteral("kurs_bez_zaliczki"), TripRateRuleToDb(s.RateRule));
        SetParamInt(q, QStringLiteral("sposob_wyplaty"), TripPayoutMethodToDb(s.PayoutMethod));
        SetParamInt(q, QStringLiteral("termin_rozliczenia"), s.SettlementDays);
        SetParamInt(q, QStringLiteral("id_kasa"), s.CashDeskId);
        SetParamText(q, QStringLiteral("zmienil"), author);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), stamp);
        // The row gets the next number while the condition asks for the one that was read. If two
        // users both read version 3, the first save stores 4; the second still looks for 3,
        // changes no row and ends in a conflict.
        SetParamInt(q, QStringLiteral("wersja"), s.Version + 1);
        SetParamInt(q, QStringLiteral("id_firma"), s.CompanyId);
        SetParamInt(q, QStringLiteral("wersja_odczytana"), s.Version);
    };
    InTransaction([&] {
        // A version above 0 means the settings came from a stored row; 0 means the company had
        // none when they were read.
        if (s.Version > 0) {
            if (UpdateRow(QStringLiteral("delegacje_ustawienia"), SettingsColumns,
                          QStringLiteral("id_firma = :id_firma AND wersja = :wersja_odczytana"), bind)
                == 0)
                throw EBusinessTripConflictError(SettingsConflictText());
        } else {
            // Another workstation may have made the company's first row since this one was read.
            if (Settings(s.CompanyId).Version != 0)
                throw EBusinessTripConflictError(SettingsConflictText());
            // Should two workstations both pass the check above, the primary key on id_firma still
            // admits a single row.
            InsertRow(QStringLiteral("delegacje_ustawienia"), QStringList{QStringLiteral("id_firma")} + SettingsColumns, bind);
        }
    });
    // Must come after the transaction, because bind reads the version through the reference s. The
    // raised number lets the caller save again without reading first.
    ASettings.Version += 1;
    ASettings.ModifiedBy = author;
    ASettings.ModifiedAt = stamp;
}

// Works on a normalized copy and hands it back at the end. The rates belong to no company, so the
// right to the settings is checked but no company access.
void TBusinessTripRepository::SaveForeignRate(TForeignDietRate& ARate, const TUser& AUser)
{
    EnsureSchema();
    RequirePermission(TripSettingsFunction, upEdit, QString::fromUtf8("zmiana tabeli diet zagranicznych"));
    TForeignDietRate rate = ARate.Normalized();
    // Whatever source the caller sends, the row is saved as manual, so a catalogue rate cannot be
    // created this way.
    rate.Source = fdsManual;
    const QString message = rate.Validate();
    if (!message.isEmpty())
        throw EBusinessTripError(message);
    const TForeignDietRates rates = ForeignRates();
    if (rate.Id > 0) {
        const int index = TForeignDietRateArrayHelper::IndexOfId(rates, rate.Id);
        if (index < 0)
            throw EBusinessTripError(Format(QStringLiteral("Nie znaleziono stawki diety (id %d)."), rate.Id));
        // The source is taken from the stored row, since that of the copy has just been
        // overwritten.
        if (rates[static_cast<size_t>(index)].Source == fdsCatalog)
            throw EBusinessTripError(
                QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można zmienić - dodaj nową stawkę z datą obowiązywania."));
    }
    // The rate's own id is skipped, so saving it again is no duplicate. Letter case and time of
    // day are ignored: "DE" at 10:00 clashes with "de" at midnight of the same day. Catalogue rows
    // are compared too, so a manual rate needs another start date.
    for (const TForeignDietRate& other : rates)
        if (other.Id != rate.Id && other.CountryCode.compare(rate.CountryCode, Qt::CaseInsensitive) == 0
            && DateOf(other.ValidFrom) == DateOf(rate.ValidFrom))
            throw EBusinessTripError(Format(QString::fromUtf8("Stawka dla państwa %s od %s już jest w tabeli."), rate.CountryCode,
                                            FormatDateTime(QStringLiteral("yyyy-mm-dd"), rate.ValidFrom)));
    rate.ModifiedBy = AuthorName(AUser);
    rate.ModifiedAt = CurrentTime();
    const auto bind = [&](TDbQuery& q) {
        SetParamText(q, QStringLiteral("kod_kraju"), rate.CountryCode);
        SetParamText(q, QStringLiteral("kraj"), rate.CountryName);
        SetParamText(q, QStringLiteral("waluta"), rate.Currency);
        SetParamCurrency(q, QStringLiteral("dieta"), rate.Diet);
        SetParamCurrency(q, QStringLiteral("limit_noclegu"), rate.LodgingLimit);
        SetParamDateTime(q, QStringLiteral("obowiazuje_od"), rate.ValidFrom);
        SetParamInt(q, QStringLiteral("zrodlo"), ForeignDietSourceToDb(fdsManual));
        SetParamText(q, QStringLiteral("podstawa"), rate.LegalBasis);
        SetParamText(q, QStringLiteral("zmienil"), rate.ModifiedBy);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), rate.ModifiedAt);
        SetParamInt(q, QStringLiteral("id"), rate.Id);
    };
    // The lambda changes rate.Id through its reference: during the insert it is still 0,
    // afterwards it holds the new row's id.
    InTransaction([&] {
        if (rate.Id == 0)
            rate.Id = InsertRow(QStringLiteral("dieta_zagraniczna"), ForeignRateColumns, bind);
        else
            UpdateRow(QStringLiteral("dieta_zagraniczna"), ForeignRateColumns, QStringLiteral("id = :id"), bind);
    });
    // Gives the caller the normalized values, the author, the time and the id of a new row.
    ARate = rate;
}

// The list is read first to tell an unknown id from a catalogue rate, which a bare DELETE could
// not report.
void TBusinessTripRepository::DeleteForeignRate(qint32 AId, const TUser& AUser)
{
    Q_UNUSED(AUser);
    EnsureSchema();
    RequirePermission(TripSettingsFunction, upEdit, QString::fromUtf8("zmiana tabeli diet zagranicznych"));
    const TForeignDietRates rates = ForeignRates();
    const int index = TForeignDietRateArrayHelper::IndexOfId(rates, AId);
    if (index < 0)
        throw EBusinessTripError(Format(QStringLiteral("Nie znaleziono stawki diety (id %d)."), AId));
    if (rates[static_cast<size_t>(index)].Source == fdsCatalog)
        throw EBusinessTripError(QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można usunąć."));
    ExecSqlIntParams(QStringLiteral("DELETE FROM dieta_zagraniczna WHERE id = :id"), {QStringLiteral("id")}, {AId});
}
