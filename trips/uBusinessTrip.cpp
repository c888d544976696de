/*
 * Supplies the rules for business trip records: enum codes and captions, cleaned copies,
 * durations, currency conversion and payroll amounts. New fills a record with starting values, and
 * Normalized returns a tidied copy, which for a trip also sorts and renumbers its stages. Stage
 * times rely on that order, since a stage ends where the next begins, and StageMinutes and
 * DomesticMinutes both count through TripMinutes. Payroll amounts are gathered from totals already
 * present in each trip; nothing here calculates those totals.
 */
#include "trips/uBusinessTrip.h"

#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "refdata/indicators/uIndicatorFile.h"
#include "users/uUsers.h"

#include <algorithm>
#include <cmath>

namespace {

// N, the number of captions, isn't used in the sum, and AValue isn't range-checked: a value
// outside the enum would be turned into a code that reads back as the unknown value.
template <typename E, size_t N>
int TripEnumToDb(E AValue, int AFirstCode)
{
    static_assert(N > 0);
    return static_cast<int>(AValue) + AFirstCode;
}

// Maps a stored code back by its distance from the first code. With four captions and first code
// 1, code 3 gives ordinal 2, while 0 and 5 fall outside and give AUnknown.
template <typename E, size_t N>
E TripEnumFromDb(int ACode, int AFirstCode, E AUnknown)
{
    const int ordinal = ACode - AFirstCode;
    return ordinal >= 0 && ordinal < int(N) ? static_cast<E>(ordinal) : AUnknown;
}

// Gives an empty text for a value without a caption instead of reading past the array.
template <typename E, size_t N>
QString TripEnumCaption(const std::array<const char16_t*, N>& ACaptions, E AValue)
{
    const int ordinal = static_cast<int>(AValue);
    return ordinal >= 0 && ordinal < int(N) ? QString::fromUtf16(ACaptions[size_t(ordinal)]) : QString();
}


// Compares text only: a blank code equals another blank one but not PLN, unlike in IsPlnCode.
// Normalized records avoid the difference because UpperCurrency has filled in PLN.
bool SameCurrency(const QString& A, const QString& B) { return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0; }

bool IsPlnCode(const QString& ACurrency)
{
    const QString c = ACurrency.trimmed();
    return c.isEmpty() || c.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0;
}

QString UpperCurrency(const QString& ACurrency)
{
    const QString c = ACurrency.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// Zero and below stand for a date that isn't set and pass through unchanged; other values lose
// their time of day.
TDateTime DayOf(TDateTime AValue) { return AValue > 0 ? DateOf(AValue) : AValue; }

} // namespace

// Each use defines the caption array and three functions around it. The captions must stand in
// enumerator order, and their count is also the range of codes accepted on reading, so a new
// enumerator without a caption would be read back as Unknown. Changing FirstCode or the order of
// values changes the meaning of codes already stored.
#define ARDENO_TRIP_ENUM(Name, Type, FirstCode, Unknown, ...)                                                     \
    static constexpr std::array Name##Captions{__VA_ARGS__};                                                      \
    int Name##ToDb(Type AValue) { return TripEnumToDb<Type, Name##Captions.size()>(AValue, FirstCode); }          \
    Type Name##FromDb(int ACode) { return TripEnumFromDb<Type, Name##Captions.size()>(ACode, FirstCode, Unknown); } \
    QString Name##Caption(Type AValue) { return TripEnumCaption(Name##Captions, AValue); }

// The argument before the captions is what an unrecognised code becomes, for instance ttOther for
// transport or tvkCarOver900 for a vehicle. Codes start at 1 except for the station transfer,
// where 0 is a valid code for no lump sum.
ARDENO_TRIP_ENUM(TripPersonKind, TTripPersonKind, 1, tpkEmployee, u"Pracownik", u"Właściciel firmy", u"Osoba współpracująca",
                 u"Inna osoba (np. zleceniobiorca)")
ARDENO_TRIP_ENUM(TripState, TTripState, 1, tsOrder, u"Polecenie wyjazdu", u"Rozliczona", u"Zatwierdzona", u"Wypłacona")
ARDENO_TRIP_ENUM(TripTransport, TTripTransport, 1, ttOther, u"Pociąg", u"Autobus", u"Samolot", u"Samochód służbowy",
                 u"Samochód niebędący własnością pracodawcy", u"Inny")
ARDENO_TRIP_ENUM(TripVehicleKind, TTripVehicleKind, 1, tvkCarOver900, u"Samochód osobowy - silnik do 900 cm³",
                 u"Samochód osobowy - silnik powyżej 900 cm³", u"Samochód osobowy elektryczny", u"Motocykl", u"Motorower")
ARDENO_TRIP_ENUM(TripStationTransfer, TTripStationTransfer, 0, tstNone, u"Bez ryczałtu", u"W jedną stronę (50% diety)",
                 u"Do i z dworca (1 dieta)")
ARDENO_TRIP_ENUM(TripCostKind, TTripCostKind, 1, tckOther, u"Bilet / przejazd", u"Kilometrówka (pojazd niebędący własnością pracodawcy)",
                 u"Nocleg - rachunek", u"Nocleg - ryczałt", u"Nocleg zapewniony", u"Dojazdy - rachunek", u"Inny wydatek")
ARDENO_TRIP_ENUM(TripPaymentForm, TTripPaymentForm, 1, tpfCash, u"Kasa", u"Przelew")
ARDENO_TRIP_ENUM(TripPayoutMethod, TTripPayoutMethod, 1, tpmTransfer, u"Przelew", u"Kasa", u"Lista płac")
ARDENO_TRIP_ENUM(TripRateSource, TTripRateSource, 1, trsManual, u"kurs zaliczki", u"NBP", u"ręczny")
ARDENO_TRIP_ENUM(TripRateRule, TTripRateRule, 1, trrDayBeforeSettlement,
                 u"Średni kurs NBP z ostatniego dnia roboczego przed dniem rozliczenia",
                 u"Średni kurs NBP z dnia rozliczenia (ostatni opublikowany)")

#undef ARDENO_TRIP_ENUM

bool IsOwnerOrCooperating(TTripPersonKind AKind) { return AKind == tpkOwner || AKind == tpkCooperating; }
// Approved and paid trips are closed to editing; CanEdit rests on this test.
bool IsTripStateEditable(TTripState AState) { return AState == tsOrder || AState == tsSettled; }
bool IsTransportCost(TTripCostKind AKind) { return AKind == tckTicket || AKind == tckMileage; }
bool IsLodgingCost(TTripCostKind AKind) { return AKind == tckLodgingBill || AKind == tckLodgingLumpSum || AKind == tckLodgingProvided; }
bool IsTransportOrLodgingCost(TTripCostKind AKind) { return IsTransportCost(AKind) || IsLodgingCost(AKind); }
// The kinds whose Amount is entered from a document. TTripCost::Normalized clears Amount for the
// others, so a kind left out here loses its entered amount.
bool IsBillCost(TTripCostKind AKind) { return AKind == tckTicket || AKind == tckLodgingBill || AKind == tckLocalBill || AKind == tckOther; }

QString TripVehicleKindIndicator(TTripVehicleKind AKind)
{
    switch (AKind) {
    case tvkCarOver900:
        return QStringLiteral("KM_SAMOCHOD_PONAD_900");
    case tvkMotorcycle:
        return QStringLiteral("KM_MOTOCYKL");
    case tvkMoped:
        return QStringLiteral("KM_MOTOROWER");
    // Electric cars have no indicator of their own and share the one for engines up to 900 cm³, as
    // TripVehicleKindNote tells the user. A value outside the enum ends there too.
    case tvkCarUpTo900:
    case tvkElectricCar:
        break;
    }
    return QStringLiteral("KM_SAMOCHOD_DO_900");
}

// Finds the value in force on ADay. A day before the first value gets the earliest one, a day of
// zero or less gets the latest, and an unknown code gives zero.
Currency BuiltInTripIndicator(const QString& ACode, TDateTime ADay)
{
    // Loaded on the first call and kept for the life of the program, so the pointers taken below
    // stay valid.
    static const TIndicatorValues values = BuiltInIndicatorValues();
    const QString code = NormalizeIndicatorCode(ACode);
    const TDateTime day = std::floor(ADay);
    const TIndicatorValue *valid = nullptr, *earliest = nullptr, *latest = nullptr;
    for (const TIndicatorValue& v : values) {
        if (NormalizeIndicatorCode(v.Code) != code)
            continue;
        // Validity counts in whole days, so a value applies from midnight of its first day
        // whatever time is stored.
        const TDateTime from = std::floor(v.ValidFrom);
        if (!earliest || from < std::floor(earliest->ValidFrom))
            earliest = &v;
        // With equal start days the later entry in the table wins, here and for valid, while
        // earliest keeps the first one.
        if (!latest || from >= std::floor(latest->ValidFrom))
            latest = &v;
        if (from <= day && (!valid || from >= std::floor(valid->ValidFrom)))
            valid = &v;
    }
    // With values from 1 January 2022 and 1 January 2023, a day in June 2022 gives the first, a
    // day in 2021 also the first, and day 0 the second.
    const TIndicatorValue* chosen = ADay <= 0 ? latest : (valid ? valid : earliest);
    return chosen ? chosen->Value : Currency();
}

// Day 0 asks for the latest built-in value, not the one valid on the date of a trip.
Currency TripVehicleKindStatutoryRate(TTripVehicleKind AKind) { return BuiltInTripIndicator(TripVehicleKindIndicator(AKind), 0); }

QString TripVehicleKindNote(TTripVehicleKind AKind)
{
    return AKind == tvkElectricCar ? QStringLiteral("brak odrębnej stawki w rozporządzeniu, stawka jak do 900 cm³") : QString();
}

// The electric flag outranks the capacity. 900 still counts as the smaller class and 901 as the
// larger; an unknown capacity of 0 also falls into the larger.
TTripVehicleKind TripVehicleKindFor(int AEngineCapacity, bool AElectric)
{
    if (AElectric)
        return tvkElectricCar;
    return AEngineCapacity >= 1 && AEngineCapacity <= 900 ? tvkCarUpTo900 : tvkCarOver900;
}

// --- stages, meals, costs, advances ---

TTripStage TTripStage::Normalized() const
{
    TTripStage s = *this;
    s.CountryCode = CountryCode.trimmed().toUpper();
    s.CountryName = CountryName.trimmed();
    s.City = City.trimmed();
    return s;
}

// Joins the parts that are present, for example "Niemcy (DE), Berlin".
QString TTripStage::Caption() const
{
    QString text = CountryName.trimmed();
    const QString code = CountryCode.trimmed();
    if (!code.isEmpty())
        text += QStringLiteral(" (") + code + QStringLiteral(")");
    if (!City.trimmed().isEmpty())
        text += QStringLiteral(", ") + City.trimmed();
    return text;
}

bool TTripMeals::IsEmpty() const { return !Breakfast && !Lunch && !Dinner && !Hospital; }

QString TTripMeals::Caption() const
{
    QStringList parts;
    if (Hospital)
        parts << QStringLiteral("szpital");
    if (Breakfast)
        parts << QStringLiteral("śniadanie");
    if (Lunch)
        parts << QStringLiteral("obiad");
    if (Dinner)
        parts << QStringLiteral("kolacja");
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

TTripCost TTripCost::New(qint32 ATripId, TTripCostKind AKind)
{
    TTripCost c;
    c.TripId = ATripId;
    c.Kind = AKind;
    c.Currency = QStringLiteral("PLN");
    c.VehicleKind = tvkCarOver900;
    // Lodging starts with a quantity of 1. The type is written ::Currency because inside TTripCost
    // the plain name means the currency code field.
    if (IsLodgingCost(AKind))
        c.Quantity = ::Currency::FromInt(1);
    return c;
}

// Besides trimming, clears the fields that don't belong to the cost's kind, so values left from an
// earlier kind don't stay in the record. Call it after the kind has been set.
TTripCost TTripCost::Normalized() const
{
    TTripCost c = *this;
    c.Date = DayOf(Date);
    c.Description = Description.trimmed();
    c.Document = Document.trimmed();
    c.Currency = UpperCurrency(Currency);
    c.CountryCode = CountryCode.trimmed().toUpper();
    // Poland is held as no country, so on a normalized cost HasCountry is true only for a foreign
    // one.
    if (c.CountryCode == QStringLiteral("PL"))
        c.CountryCode.clear();
    // Inner spaces go too, so "kr 1ab23" and "KR1AB23" become the same registration.
    c.Registration = Registration.trimmed().remove(QLatin1Char(' ')).toUpper();
    // Mileage is always in PLN and is the one kind that keeps the vehicle data and its rate.
    if (Kind == tckMileage) {
        c.Currency = QStringLiteral("PLN");
    } else {
        c.EngineCapacity = 0;
        c.Registration.clear();
        c.VehicleId = 0;
        c.Rate = {};
    }
    if (!IsBillCost(Kind))
        c.Amount = {};
    if (Kind == tckLodgingProvided)
        c.Currency = QStringLiteral("PLN");
    if (Kind != tckLodgingBill)
        c.AboveLimitApproved = false;
    // The country is kept for lodging of any form and for local travel bills; for other kinds it
    // is dropped.
    if (!IsLodgingCost(Kind) && Kind != tckLocalBill)
        c.CountryCode.clear();
    return c;
}

bool TTripCost::HasCountry() const { return !CountryCode.trimmed().isEmpty(); }

TTripAdvance TTripAdvance::Normalized() const
{
    TTripAdvance a = *this;
    a.Date = DayOf(Date);
    a.Currency = UpperCurrency(Currency);
    a.Document = Document.trimmed();
    a.Notes = Notes.trimmed();
    a.RateTable = RateTable.trimmed();
    // PLN needs no table: the rate is fixed at 1 and any table data left from another currency is
    // removed.
    if (a.Currency == QStringLiteral("PLN")) {
        a.Rate = 1;
        a.RateDate = 0;
        a.RateTable.clear();
    }
    return a;
}

bool TTripAdvance::IsPln() const { return IsPlnCode(Currency); }

::Currency TTripAdvance::AmountPln() const
{
    // PLN is returned as it is, without looking at Rate, so this also holds for an advance that
    // wasn't normalized.
    if (IsPln())
        return Amount;
    // 10.50 EUR at 4.2567 is 44.69535, which gives 44.70. Without a positive rate the result is
    // zero, so a caller that must tell a missing rate from a zero amount has to check Rate itself.
    return Rate > 0 ? TripAmountTimesRate(Amount, Rate) : ::Currency();
}

// --- the trip ---

TBusinessTrip TBusinessTrip::New(qint32 ACompanyId, TTripPersonKind APersonKind, TDateTime ADay)
{
    TBusinessTrip t;
    const TDateTime day = DayOf(ADay);
    t.CompanyId = ACompanyId;
    t.PersonKind = APersonKind;
    t.OrderDate = day;
    // A TDateTime counts days, so 8/24 is 08:00 and 16/24 is 16:00 of the order day.
    t.DepartureAt = day + 8.0 / 24.0;
    t.ReturnAt = day + 16.0 / 24.0;
    t.Transport = ttTrain;
    t.LocalLumpSum = true;
    t.State = tsOrder;
    t.PayoutMethod = tpmTransfer;
    return t;
}

// Cleans the trip's own fields and its stages. Advances are copied as they are and have a
// Normalized of their own.
TBusinessTrip TBusinessTrip::Normalized() const
{
    TBusinessTrip t = *this;
    // The pointers lead into the copy t, so the trip itself stays unchanged.
    for (QString* text : {&t.Number, &t.PersonName, &t.PersonPosition, &t.Purpose, &t.Destination, &t.StartPlace, &t.TransportNotes,
                          &t.OrderedBy, &t.Notes, &t.PayoutDocument, &t.BankAccount})
        *text = text->trimmed();
    t.OrderDate = DayOf(OrderDate);
    t.SettlementDate = DayOf(SettlementDate);
    t.PaidDate = DayOf(PaidDate);
    if (t.PersonKind == tpkOwner)
        t.PersonId = 0;
    // The payroll period stays for an employee whatever the payout method, because UsesPayroll can
    // send a taxable excess to payroll even when the trip is paid by transfer or cash.
    if (t.PayoutMethod != tpmPayroll && t.PersonKind != tpkEmployee) {
        t.PayrollYear = 0;
        t.PayrollMonth = 0;
    }
    for (TTripStage& s : t.Stages)
        s = s.Normalized();
    // Sorting comes before numbering, as the old Order still decides between stages with the same
    // start. The new numbers then run from 1 without gaps.
    TTripStageArrayHelper::SortByStart(t.Stages);
    for (size_t i = 0; i < t.Stages.size(); ++i)
        t.Stages[i].Order = qint32(i + 1);
    return t;
}

bool TBusinessTrip::HasStages() const { return !Stages.empty(); }
// Either sign is enough, so a trip with an empty stage list is still called foreign when its flag
// is set.
QString TBusinessTrip::KindText() const { return HasStages() || IsForeign ? QStringLiteral("zagraniczna") : QStringLiteral("krajowa"); }
bool TBusinessTrip::CanEdit() const { return IsTripStateEditable(State); }
bool TBusinessTrip::HasTaxableExcess() const { return PersonKind == tpkEmployee && Totals.ExcessPln > Currency(); }

// True for an employee paid through payroll, and also for one paid another way whose excess is
// above zero, since that excess is taxable.
bool TBusinessTrip::UsesPayroll() const
{
    return PersonKind == tpkEmployee && (PayoutMethod == tpmPayroll || Totals.ExcessPln > Currency());
}

QString TBusinessTrip::PayrollPeriodText() const
{
    if (PayrollYear < 1 || PayrollMonth < 1 || PayrollMonth > 12)
        return QString();
    // March 2025 gives "03.2025".
    return Format(QStringLiteral("%.2d.%d"), PayrollMonth, PayrollYear);
}

QString TBusinessTrip::NumberText() const
{
    const QString n = Number.trimmed();
    return n.isEmpty() ? QStringLiteral("(nowa)") : n;
}

QString TBusinessTrip::Caption() const
{
    QString text = NumberText() + QLatin1Char(' ') + PersonName.trimmed();
    if (!Destination.trimmed().isEmpty())
        text += QStringLiteral(" - ") + Destination.trimmed();
    return text;
}

// Guards the stage methods, which index the vector directly afterwards; a negative index or one
// equal to the count raises ERangeError.
void TBusinessTrip::CheckStageIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(Stages.size()))
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, int(Stages.size()) - 1));
}

// A stage lasts until the next one starts. The last ends when the foreign part does or, with
// ForeignEndAt unset, at the return. Stages must already be sorted by start.
TDateTime TBusinessTrip::StageEnd(int AIndex) const
{
    CheckStageIndex(AIndex);
    if (AIndex + 1 < int(Stages.size()))
        return Stages[size_t(AIndex) + 1].StartAt;
    return ForeignEndAt > 0 ? ForeignEndAt : ReturnAt;
}

int TBusinessTrip::StageMinutes(int AIndex) const
{
    const TDateTime end = StageEnd(AIndex); // checks the index
    return TripMinutes(Stages[size_t(AIndex)].StartAt, end);
}

int TBusinessTrip::DomesticMinutes() const
{
    if (Stages.empty())
        return TripMinutes(DepartureAt, ReturnAt);
    // Adds the time before the first stage to the time after the foreign part. Departure 08:00,
    // first stage 10:00, foreign end 18:00 and return 20:00 give 120 + 120 = 240 minutes. With
    // ForeignEndAt unset, the second part is zero.
    const TDateTime foreignEnd = ForeignEndAt > 0 ? ForeignEndAt : ReturnAt;
    return TripMinutes(DepartureAt, Stages.front().StartAt) + TripMinutes(foreignEnd, ReturnAt);
}

// Average rate of the advances in one currency, weighted by amount and rounded to six places. 100
// at 4.20 and 300 at 4.30 give 1710 / 400 = 4.275. Zero means there is no usable rate.
double TBusinessTrip::AdvanceRate(const QString& ACurrency) const
{
    double weighted = 0, amounts = 0;
    for (const TTripAdvance& a : Advances) {
        // An advance without a positive rate is left out of both sums, otherwise it would pull the
        // average down.
        if (!SameCurrency(a.Currency, ACurrency) || !(a.Rate > 0))
            continue;
        weighted += a.Amount.ToDouble() * a.Rate;
        amounts += a.Amount.ToDouble();
    }
    // Avoids dividing by zero when nothing matched or the matching amounts add up to zero.
    if (amounts == 0)
        return 0;
    return RoundTo(weighted / amounts, -6, TRoundingMode::HalfAwayFromZero);
}

TDateTime TBusinessTrip::SettlementDeadline(int ASettlementDays) const
{
    // Counts from midnight of the return day: a return on 3 March at 18:00 with 14 days gives 17
    // March at 00:00. A setting below 1 is taken as 14.
    return std::floor(ReturnAt) + (ASettlementDays < 1 ? 14 : ASettlementDays);
}

// --- settings, filter, payroll amounts ---

TTripSettings TTripSettings::Default(qint32 ACompanyId)
{
    TTripSettings s;
    s.CompanyId = ACompanyId;
    // Percentages are held as whole percents, so 100 means the full base and 25 a quarter of it.
    s.ForeignDietPercent = Currency::FromInt(100);
    s.LodgingLumpPercent = Currency::FromInt(150);
    s.ForeignLodgingLumpPercent = Currency::FromInt(25);
    s.LocalLumpPercent = Currency::FromInt(20);
    s.ForeignLocalLumpPercent = Currency::FromInt(10);
    s.RateRule = trrDayBeforeSettlement;
    s.PayoutMethod = tpmTransfer;
    s.SettlementDays = 14;
    return s;
}

TTripFilter TTripFilter::All(qint32 ACompanyId)
{
    TTripFilter f;
    f.CompanyId = ACompanyId;
    return f;
}

// Only an employee's excess is taxable here; for other persons, and for a zero or negative excess,
// the result is zero.
Currency TTripPayrollAmounts::TaxableOf(TTripPersonKind AKind, Currency AExcess)
{
    return AKind == tpkEmployee && AExcess > Currency() ? AExcess : Currency();
}

// A refund goes through payroll only for an employee who chose that method. A negative balance
// gives zero, so it doesn't reduce the payroll.
Currency TTripPayrollAmounts::RefundOf(TTripPersonKind AKind, TTripPayoutMethod AMethod, Currency ABalance)
{
    return AKind == tpkEmployee && AMethod == tpmPayroll && ABalance > Currency() ? ABalance : Currency();
}

void TTripPayrollAmounts::AddTrip(qint32 AId, const QString& ANumber, Currency ATaxable, Currency ARefund)
{
    // A trip that brings nothing is not listed, so TripIds and Numbers hold only trips that
    // contributed. The same trip added twice would be counted twice.
    if (ATaxable.IsZero() && ARefund.IsZero())
        return;
    Taxable += ATaxable;
    Refund += ARefund;
    TripIds.push_back(AId);
    Numbers.append(ANumber);
    // Built anew from all the numbers so that the word changes with the count: "Delegacja 1", then
    // "Delegacje 1, 2".
    Description = (Numbers.size() == 1 ? QStringLiteral("Delegacja ") : QStringLiteral("Delegacje ")) + Numbers.join(QStringLiteral(", "));
}

// Sums every trip it is given without looking at its state or payroll period; the caller chooses
// which trips belong together.
TTripPayrollAmounts TripPayrollAmountsOf(const TBusinessTrips& ATrips)
{
    TTripPayrollAmounts amounts;
    for (const TBusinessTrip& t : ATrips)
        amounts.AddTrip(t.Id, t.NumberText(), TTripPayrollAmounts::TaxableOf(t.PersonKind, t.Totals.ExcessPln),
                        TTripPayrollAmounts::RefundOf(t.PersonKind, t.PayoutMethod, t.Totals.BalancePln));
    return amounts;
}

// --- array helpers ---

void TTripStageArrayHelper::SortByStart(TTripStages& AStages)
{
    // Order and then Id settle equal starts, and the stable sort keeps the existing sequence when
    // even those agree, such as for stages that share an Id.
    std::stable_sort(AStages.begin(), AStages.end(), [](const TTripStage& A, const TTripStage& B) {
        if (A.StartAt != B.StartAt)
            return A.StartAt < B.StartAt;
        if (A.Order != B.Order)
            return A.Order < B.Order;
        return A.Id < B.Id;
    });
}

// Both stage and day number must match, as day numbers alone can repeat between stages. Returns
// the first match or -1.
int TTripMealsArrayHelper::IndexOfDay(const TTripMealsList& AMeals, qint32 AStageId, qint32 ADayNumber)
{
    for (size_t i = 0; i < AMeals.size(); ++i)
        if (AMeals[i].StageId == AStageId && AMeals[i].DayNumber == ADayNumber)
            return int(i);
    return -1;
}

int TTripCurrencyRateArrayHelper::IndexOfCurrency(const TTripCurrencyRates& ARates, const QString& ACurrency)
{
    for (size_t i = 0; i < ARates.size(); ++i)
        if (SameCurrency(ARates[i].Currency, ACurrency))
            return int(i);
    return -1;
}

// PLN always succeeds with rate 1 and needs no row in the list. On failure ARate is 0.
bool TTripCurrencyRateArrayHelper::TryRateOf(const TTripCurrencyRates& ARates, const QString& ACurrency, double& ARate)
{
    ARate = 0;
    if (IsPlnCode(ACurrency)) {
        ARate = 1;
        return true;
    }
    const int i = IndexOfCurrency(ARates, ACurrency);
    // A row without a positive rate counts as a missing rate. Only the first row of the currency
    // is looked at, so a later duplicate isn't tried.
    if (i < 0 || !(ARates[size_t(i)].Rate > 0))
        return false;
    ARate = ARates[size_t(i)].Rate;
    return true;
}

// --- texts and amounts ---

bool IsCurrencyCode(const QString& AText)
{
    const QString t = AText.trimmed();
    // Exactly three letters from A to Z: " EUR " passes because it is trimmed, "eur" doesn't, so
    // convert to upper case first.
    return t.size() == 3 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

int TripMinutes(TDateTime AFrom, TDateTime ATo)
{
    // Equal or reversed moments give 0, so sums of durations never receive a negative part.
    if (!(ATo > AFrom))
        return 0;
    // Moments are fractions of a day in floating point, so two hours may come out slightly under
    // 120 minutes; rounding prevents the loss of a minute that truncating would cause.
    return int(RoundToInt64((ATo - AFrom) * 1440.0, TRoundingMode::HalfEven));
}

// Parts equal to zero are left out: 1505 minutes give "1 dzień 1 godz. 5 min" and 1440 just "1
// dzień". Zero minutes still give "0 min".
QString TripDurationText(int AMinutes)
{
    const int days = AMinutes / 1440, hours = (AMinutes % 1440) / 60, rest = AMinutes % 60;
    QStringList parts;
    if (days > 0)
        parts << QString::number(days) + (days == 1 ? QStringLiteral(" dzień") : QStringLiteral(" dni"));
    if (hours > 0)
        parts << QString::number(hours) + QStringLiteral(" godz.");
    if (rest > 0 || parts.isEmpty())
        parts << QString::number(rest) + QStringLiteral(" min");
    return parts.join(QLatin1Char(' '));
}

// A blank currency is shown as PLN, in line with IsPlnCode.
QString TripAmountText(Currency AAmount, const QString& ACurrency)
{
    const QString code = ACurrency.trimmed().toUpper();
    return FormatCurr(QStringLiteral(",0.00"), AAmount) + QLatin1Char(' ')
         + (code.isEmpty() || code == QStringLiteral("PLN") ? QStringLiteral("zł") : code);
}

Currency RoundTripAmount(double AValue) { return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfAwayFromZero)); }
// Halves move away from zero on both sides: 0.125 becomes 0.13 and -0.125 becomes -0.13.
Currency RoundTripAmount(Currency AValue) { return AValue.Round(2, TRoundingMode::HalfAwayFromZero); }
Currency TripAmountTimesRate(Currency AAmount, double ARate) { return CurrencyTimesFactor(AAmount, ARate, 2, TRoundingMode::HalfAwayFromZero); }

void RegisterTripFunctions(const QString& AGroup)
{
    const struct {
        const QString& Code;
        const char16_t* Caption;
        TUserPermissions Rights;
    } functions[] = {
        {TripFunction, u"Delegacje - podróże służbowe", {upView, upAdd, upEdit, upDelete, upPrint}},
        {TripApprovalFunction, u"Delegacje - zatwierdzanie i wypłata", {upView, upEdit}},
        {TripSettingsFunction, u"Delegacje - ustawienia i diety zagraniczne", {upView, upEdit}},
    };
    // Codes already registered are skipped, so a second call changes nothing and the earlier group
    // and rights stay.
    for (const auto& f : functions)
        if (!IsAppFunctionRegistered(f.Code))
            RegisterAppFunction(f.Code, QString::fromUtf16(f.Caption), AGroup, f.Rights);
}
