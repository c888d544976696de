/*
 * Checks trip records and returns the first broken rule as text, or an empty string when none is
 * broken. Most validators hand FirstFault a list of lambdas, which run in order, so a later check
 * can rely on the earlier ones having passed. The trip, stage, cost and advance checks work on
 * normalized copies and leave the caller's record as it was. ValidateTrip reaches
 * ValidateTripStage through StagesFault, and it shares the payroll refusals with
 * ValidateTripPayout.
 */
#include "trips/uBusinessTripValidation.h"

#include "platform/rtl/Format.h"

#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

// The limit is also the argument of the message, so the number checked and the number shown stay
// the same. A text of exactly AMax passes; the size counts UTF-16 units, so an emoji takes two.
QString TooLong(const QString& AText, int AMax, const char16_t* AMessage)
{
    return AText.size() > AMax ? Format(QString::fromUtf16(AMessage), AMax) : QString();
}

// The checks of one record in their order: the first non-empty message wins.
QString FirstFault(std::initializer_list<std::function<QString()>> AChecks)
{
    // A check is called when its turn comes, so nothing after the first fault is evaluated. That
    // is why the callers pass lambdas and not finished strings.
    for (const auto& check : AChecks) {
        const QString message = check();
        if (!message.isEmpty())
            return message;
    }
    return QString();
}

// The condition is computed by the caller; the message is converted to a QString when it is
// needed.
QString Fault(bool AFails, const char16_t* AMessage) { return AFails ? QString::fromUtf16(AMessage) : QString(); }

// Shared by ValidateTrip and ValidateTripPayout, so that both refuse with the same words.
const char16_t* const OwnerPayrollMessage = u"Rozliczenie właściciela i osoby współpracującej nie jest wypłacane na liście płac.";
const char16_t* const OtherPayrollMessage =
    u"Rozliczenie innej osoby niż pracownik nie jest wypłacane na liście płac - wypłać je przelewem albo z kasy, a nadwyżkę ponad "
    u"limity rozlicz w rachunku lub umowie.";

// Year 0 or month 0 falls outside the range, so a period left unset counts as none.
bool IsPayrollPeriod(int AYear, int AMonth) { return AYear >= 2000 && AYear <= 2099 && AMonth >= 1 && AMonth <= 12; }

QString StagesFault(const TBusinessTrip& t)
{
    // Without stages the return crossing of the border is not asked for, nor checked if it is set.
    if (t.Stages.empty())
        return QString();
    for (size_t i = 0; i < t.Stages.size(); ++i) {
        const QString stage = ValidateTripStage(t, t.Stages[i]);
        if (!stage.isEmpty())
            return stage;
        // Comparing neighbours is enough: if each start is later than the one before, no two are
        // equal. Starts at 10:00, 12:00 and 12:00 fail at i = 2. A list out of order fails here as
        // well.
        if (i > 0 && !(t.Stages[i].StartAt > t.Stages[i - 1].StartAt))
            return QStringLiteral("Etapy zagraniczne muszą zaczynać się w różnych chwilach.");
    }
    // ValidateTripStage skips its border check while this moment is unset, so the missing value
    // has to be caught here.
    if (!(t.ForeignEndAt > 0))
        return QStringLiteral("Podaj powrotne przekroczenie granicy (lądowanie w kraju) - koniec części zagranicznej.");
    // A crossing at the very moment of return passes. The lower limit needs no check of its own,
    // because every stage has already been found to start before the crossing.
    if (t.ForeignEndAt > t.ReturnAt)
        return QStringLiteral("Powrotne przekroczenie granicy nie może być późniejsze niż powrót.");
    return QString();
}

} // namespace

QString ValidateTrip(const TBusinessTrip& ATrip)
{
    const TBusinessTrip t = ATrip.Normalized();
    // The first day that is not allowed. It is compared with >=, so 2099-12-31 23:59 passes and
    // 2100-01-01 00:00 does not.
    const TDateTime limit = EncodeDate(2100, 1, 1);
    return FirstFault({
        [&] { return Fault(t.CompanyId <= 0, u"Delegacja wymaga firmy."); },
        [&] { return Fault(t.PersonKind == tpkEmployee && t.PersonId <= 0, u"Wybierz pracownika z listy."); },
        [&] { return Fault(t.PersonName.isEmpty(), u"Podaj osobę delegowaną."); },
        [&] { return TooLong(t.PersonName, 200, u"Osoba delegowana - najwyżej %d znaków."); },
        [&] { return TooLong(t.PersonPosition, 100, u"Stanowisko - najwyżej %d znaków."); },
        [&] { return Fault(t.Purpose.isEmpty(), u"Podaj cel podróży."); },
        [&] { return TooLong(t.Purpose, 500, u"Cel podróży - najwyżej %d znaków."); },
        [&] { return Fault(t.Destination.isEmpty(), u"Podaj miejscowość docelową (trasę)."); },
        [&] { return TooLong(t.Destination, 200, u"Miejscowość docelowa - najwyżej %d znaków."); },
        [&] { return TooLong(t.StartPlace, 100, u"Miejscowość rozpoczęcia - najwyżej %d znaków."); },
        [&] { return TooLong(t.TransportNotes, 100, u"Opis środka transportu - najwyżej %d znaków."); },
        [&] { return TooLong(t.OrderedBy, 100, u"Polecający wyjazd - najwyżej %d znaków."); },
        [&] { return TooLong(t.Notes, 500, u"Uwagi - najwyżej %d znaków."); },
        [&] { return Fault(t.DepartureAt <= 0, u"Podaj datę i godzinę wyjazdu."); },
        [&] { return Fault(!(t.DepartureAt < t.ReturnAt), u"Powrót musi być późniejszy niż wyjazd."); },
        // Whole minutes, so that a double a hair over 366 days is not taken for a longer trip.
        [&] {
            // 366 days make 527,040 minutes: that many pass, one more is refused. The check before
            // has ruled out a return that is not later than the departure.
            return TripMinutes(t.DepartureAt, t.ReturnAt) > TripMaxDays * 1440
                     ? Format(QStringLiteral("Podróż może trwać najwyżej %d dni."), TripMaxDays)
                     : QString();
        },
        [&] { return Fault(t.DepartureAt >= limit || t.ReturnAt >= limit, u"Daty podróży - najpóźniej 2099-12-31."); },
        [&] { return StagesFault(t); },
        [&] { return TooLong(t.BankAccount, 40, u"Rachunek bankowy - najwyżej %d znaków."); },
        [&] { return Fault(t.PayoutMethod == tpmPayroll && IsOwnerOrCooperating(t.PersonKind), OwnerPayrollMessage); },
        [&] { return Fault(t.PayoutMethod == tpmPayroll && t.PersonKind == tpkOther, OtherPayrollMessage); },
    });
}

// Needs the trip for the time window of the stage. Only the stage is normalized here and the trip
// is read as passed; ValidateTrip hands over its normalized copy.
QString ValidateTripStage(const TBusinessTrip& ATrip, const TTripStage& AStage)
{
    const TTripStage s = AStage.Normalized();
    return FirstFault({
        [&] { return Fault(s.CountryCode.isEmpty(), u"Wybierz państwo etapu."); },
        [&] { return TooLong(s.CountryName, 100, u"Nazwa państwa - najwyżej %d znaków."); },
        [&] { return TooLong(s.City, 100, u"Miejscowość - najwyżej %d znaków."); },
        [&] { return Fault(s.StartAt <= 0, u"Podaj początek etapu (przekroczenie granicy, wjazd do państwa)."); },
        [&] {
            // The window includes the departure but not the return. On a trip from Monday 08:00 to
            // Wednesday 18:00 a stage may start on Monday at 08:00, but not on Wednesday at 18:00.
            return s.StartAt < ATrip.DepartureAt || !(s.StartAt < ATrip.ReturnAt)
                     ? Format(QStringLiteral("Etap %s musi zaczynać się między wyjazdem a powrotem."), s.Caption())
                     : QString();
        },
        [&] {
            // Applies once the return crossing is known. A stage starting at that same moment is
            // refused, as it would have no length.
            return ATrip.ForeignEndAt > 0 && !(s.StartAt < ATrip.ForeignEndAt)
                     ? Format(QStringLiteral("Etap %s musi zaczynać się przed powrotnym przekroczeniem granicy."), s.Caption())
                     : QString();
        },
    });
}

// The texts and the currency are checked for any cost. The amount, the mileage fields and the
// number of nights are checked for the kinds that use them, so values left in the fields of
// another kind do not block the record.
QString ValidateTripCost(const TTripCost& ACost)
{
    const TTripCost c = ACost.Normalized();
    const Currency zero;
    return FirstFault({
        [&] { return TooLong(c.Description, 200, u"Opis - najwyżej %d znaków."); },
        [&] { return TooLong(c.Document, 60, u"Numer dokumentu - najwyżej %d znaków."); },
        [&] { return Fault(!IsCurrencyCode(c.Currency), u"Waluta - trzyliterowy kod ISO 4217 (np. EUR, PLN)."); },
        [&] { return Fault(IsBillCost(c.Kind) && !(c.Amount > zero), u"Podaj kwotę z dokumentu (większą od zera)."); },
        [&] {
            // Other kinds of cost leave here, so their mileage fields are not looked at. The
            // nested FirstFault keeps the rule of one message at a time.
            if (c.Kind != tckMileage)
                return QString();
            return FirstFault({
                [&] {
                    // Zero is refused, exactly 100,000 km passes.
                    return !(c.Quantity > zero) || c.Quantity > Currency::FromInt(TripMaxKilometres)
                             ? Format(QStringLiteral("Liczba kilometrów - od 0,01 do %d."), TripMaxKilometres)
                             : QString();
                },
                [&] {
                    // Zero passes, since it calls for the rate from the company's settings; a
                    // negative rate or one above 100 is a fault.
                    return Fault(c.Rate < zero || c.Rate > Currency::FromInt(100), u"Stawka za 1 km - od 0 do 100 zł (0 - według ustawień firmy).");
                },
                [&] { return Fault(c.EngineCapacity < 0 || c.EngineCapacity > 20000, u"Pojemność silnika - od 0 do 20 000 cm³."); },
                [&] { return TooLong(c.Registration, 20, u"Numer rejestracyjny - najwyżej %d znaków."); },
            });
        },
        [&] {
            // The quantity is a fixed-point number, whole when its raw value divides by the scale
            // without remainder. So 2 passes and 2.5 is refused, although it lies within 1 to 366.
            const bool whole = c.Quantity.Raw() % Currency::Scale == 0;
            return IsLodgingCost(c.Kind) && (c.Quantity < Currency::FromInt(1) || c.Quantity > Currency::FromInt(TripMaxNights) || !whole)
                     ? Format(QStringLiteral("Liczba noclegów - liczba całkowita od 1 do %d."), TripMaxNights)
                     : QString();
        },
    });
}

// An advance may carry a rate of 0, as just a negative one is refused. ValidateTripRate is
// stricter and demands a rate above zero.
QString ValidateTripAdvance(const TTripAdvance& AAdvance)
{
    const TTripAdvance a = AAdvance.Normalized();
    return FirstFault({
        [&] { return Fault(a.Date <= 0, u"Podaj dzień wypłaty zaliczki."); },
        [&] { return Fault(!(a.Amount > Currency()), u"Kwota zaliczki musi być większa od zera."); },
        [&] { return Fault(!IsCurrencyCode(a.Currency), u"Waluta zaliczki - trzyliterowy kod ISO 4217 (np. EUR, PLN)."); },
        [&] { return Fault(a.Rate < 0, u"Kurs zaliczki nie może być ujemny."); },
        [&] { return TooLong(a.Document, 60, u"Dokument - najwyżej %d znaków."); },
        [&] { return TooLong(a.Notes, 200, u"Opis zaliczki - najwyżej %d znaków."); },
        [&] { return TooLong(a.RateTable, 30, u"Numer tabeli kursów - najwyżej %d znaków."); },
    });
}

QString ValidateTripRate(const TTripCurrencyRate& ARate)
{
    return FirstFault({
        [&] {
            // The record is not normalized here, so letter case is handled on the spot: "eur" is
            // raised before the format check, and "pln" is refused just like "PLN".
            return Fault(!IsCurrencyCode(ARate.Currency.toUpper()) || ARate.Currency.trimmed().compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0,
                         u"Waluta kursu - trzyliterowy kod ISO 4217 inny niż PLN.");
        },
        [&] { return Fault(!(ARate.Rate > 0), u"Kurs musi być większy od zera."); },
        [&] { return Fault(ARate.Rate > 100000, u"Kurs za 1 jednostkę waluty jest za duży."); },
        [&] { return TooLong(ARate.Table.trimmed(), 30, u"Numer tabeli kursów - najwyżej %d znaków."); },
    });
}

QString ValidateTripSettings(const TTripSettings& ASettings, Currency AStatutoryDiet)
{
    const TTripSettings& s = ASettings;
    const Currency zero;
    // Both ends are allowed: 0 and AMax pass.
    const auto outside = [&](Currency AValue, int AMax) { return AValue < zero || AValue > Currency::FromInt(AMax); };
    return FirstFault({
        [&] { return Fault(s.CompanyId <= 0, u"Ustawienia delegacji wymagają firmy."); },
        [&] {
            // A diet of 0 skips the lower limit. With a statutory diet of 45.00, an employer's
            // diet of 44.99 is refused and 45.00 passes.
            return !s.DomesticDiet.IsZero() && s.DomesticDiet < AStatutoryDiet
                     ? Format(QStringLiteral("Dieta krajowa pracodawcy nie może być niższa niż dieta z rozporządzenia (%s zł - art. 77⁵ § 4 "
                                             "Kodeksu pracy)."),
                              FormatCurr(QStringLiteral("0.00"), AStatutoryDiet))
                     : QString();
        },
        [&] { return Fault(s.DomesticDiet > Currency::FromInt(10000), u"Dieta krajowa pracodawcy jest za duża."); },
        [&] {
            // The five percentages share one range and one message. Zero passes here, but the next
            // check refuses it for the foreign diet.
            for (Currency p : {s.ForeignDietPercent, s.LodgingLumpPercent, s.ForeignLodgingLumpPercent, s.LocalLumpPercent, s.ForeignLocalLumpPercent})
                if (outside(p, 1000))
                    return QStringLiteral("Procenty w ustawieniach - od 0 do 1000.");
            return QString();
        },
        [&] { return Fault(!(s.ForeignDietPercent > zero), u"Dieta zagraniczna pracodawcy - procent stawki większy od zera."); },
        [&] {
            for (Currency r : s.MileageRates)
                if (outside(r, 100))
                    return QStringLiteral("Stawki za 1 km - od 0 do 100 zł (0 - stawka maksymalna z rozporządzenia).");
            return QString();
        },
        [&] { return Fault(s.SettlementDays < 1 || s.SettlementDays > 365, u"Termin rozliczenia - od 1 do 365 dni."); },
    });
}

// The payroll method needs a permitted person and a valid month. The other methods need a payment
// day, and for an employee with an excess over the limits also a month, because that excess goes
// through the payroll whichever method pays the rest.
QString ValidateTripPayout(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod, int APayrollYear, int APayrollMonth, TDateTime APaidDate)
{
    const bool period = IsPayrollPeriod(APayrollYear, APayrollMonth);
    if (AMethod == tpmPayroll) {
        if (IsOwnerOrCooperating(ATrip.PersonKind))
            return QString::fromUtf16(OwnerPayrollMessage);
        if (ATrip.PersonKind == tpkOther)
            return QString::fromUtf16(OtherPayrollMessage);
        // Returns without looking at APaidDate, so a caller that needs the day must check it
        // itself, as MarkPaid does.
        return period ? QString() : QStringLiteral("Podaj miesiąc wypłaty listy płac.");
    }
    // An employee paid by transfer with an excess of 50 zł and month 0 is refused here. With no
    // excess the period is ignored.
    if (ATrip.PersonKind == tpkEmployee && ATrip.Totals.ExcessPln > Currency() && !period)
        return QStringLiteral("Podaj miesiąc listy płac, na której zostanie wypłacona nadwyżka ponad limity (przychód pracownika - PIT i ZUS).");
    if (APaidDate <= 0)
        return QStringLiteral("Podaj dzień wypłaty.");
    return QString();
}
