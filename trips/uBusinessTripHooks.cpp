/*
 * Holds the callback slots and the functions that guard calls to them. Each wrapper tests its slot
 * first and answers with an empty list, an empty text or a refusal when nothing is registered, so
 * trip code can run without the other modules. Payments pass a second gate: the current session
 * must hold the add right of the target function. The slots are shared by the whole program, so
 * filling or clearing one affects every later call.
 */
#include "trips/uBusinessTripHooks.h"

#include "db/uSessionUser.h"
#include "users/uUsers.h"

#include <QLocale>

TTripPersonsCallback TripPersonsHook;
TTripConsentCallback TripConsentHook;
TTripVehiclesCallback TripVehiclesHook;
TTripPaymentCallback TripCashPaymentHook;
TTripPaymentCallback TripTransferPaymentHook;
TTripPayrollLockCallback TripPayrollLockHook;
TTripPayrollPaymentsCallback TripPayrollPaymentsHook;
TTripCashDesksCallback TripCashDesksHook;
TTripPayrollRecalcCallback TripPayrollRecalcHook;

TTripPersonOption TTripPersonOption::Make(TTripPersonKind AKind, qint32 AId, const QString& AName, const QString& APosition)
{
    TTripPersonOption o;
    o.Kind = AKind;
    o.Id = AId;
    o.Name = AName;
    o.Position = APosition;
    return o;
}

// Returns the first match within the given kind; a positive id decides alone, and the name is then
// ignored. With id 0, " ABC " finds an option named "abc". Only the searched name is trimmed, the
// option's name is compared as it stands.
int TTripPersonOptionArrayHelper::IndexOfPerson(const TTripPersonOptions& AOptions, TTripPersonKind AKind, qint32 AId, const QString& AName)
{
    const QString name = AName.trimmed();
    const QLocale locale;
    for (size_t i = 0; i < AOptions.size(); ++i) {
        const TTripPersonOption& o = AOptions[i];
        if (o.Kind != AKind)
            continue;
        if (AId > 0 ? o.Id == AId : locale.toLower(o.Name) == locale.toLower(name))
            return int(i);
    }
    return -1;
}

TTripPersonOptions TripPersonOptions(qint32 ACompanyId, TTripPersonKind AKind)
{
    return TripPersonsHook ? TripPersonsHook(ACompanyId, AKind) : TTripPersonOptions();
}

QString TripConsentWarning(const TBusinessTrip& ATrip)
{
    // Consent is asked about only for an employee with an id; for other persons, or without a
    // callback, there is no warning. The answer is trimmed, so a blank text also counts as none.
    if (!TripConsentHook || ATrip.PersonKind != tpkEmployee || ATrip.PersonId <= 0)
        return QString();
    return TripConsentHook(ATrip.CompanyId, ATrip.PersonId, ATrip.DepartureAt, ATrip.ReturnAt).trimmed();
}

QString TripPayrollLockText(qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth)
{
    return TripPayrollLockHook ? TripPayrollLockHook(ACompanyId, ATripId, APersonId, AYear, AMonth).trimmed() : QString();
}

void RecalcTripPayroll(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    // Anything outside these ranges is skipped silently: year 0 with month 0, a trip without a
    // payroll month, does nothing, and neither does month 13.
    if (TripPayrollRecalcHook && APersonId > 0 && AYear >= 2000 && AYear <= 2099 && AMonth >= 1 && AMonth <= 12)
        TripPayrollRecalcHook(ACompanyId, APersonId, AYear, AMonth);
}

TTripCashDesks TripCashDesks(qint32 ACompanyId) { return TripCashDesksHook ? TripCashDesksHook(ACompanyId) : TTripCashDesks(); }

namespace {

QString TripPaymentFunction(bool ATransfer) { return ATransfer ? QStringLiteral("TRANSFERS") : QStringLiteral("CASH"); }

// The document is the cash desk's or the transfers' own: their right to add one is asked, not the trips'.
bool MayCreateTripPayment(bool ATransfer) { return SessionHasRight(TripPaymentFunction(ATransfer), {PermissionCode(upAdd)}); }

} // namespace

bool IsTripPaymentAvailable(bool ATransfer)
{
    // The right is asked on each call, so the answer follows the current session.
    return (ATransfer ? bool(TripTransferPaymentHook) : bool(TripCashPaymentHook)) && MayCreateTripPayment(ATransfer);
}

bool CreateTripPayment(bool ATransfer, const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError)
{
    AResult = TTripPaymentResult();
    AError.clear();
    const TTripPaymentCallback& hook = ATransfer ? TripTransferPaymentHook : TripCashPaymentHook;
    // The right is checked here again, as callers need not have asked IsTripPaymentAvailable. An
    // empty slot skips this test and gets the message about the unavailable module instead of one
    // about rights.
    if (hook && !MayCreateTripPayment(ATransfer)) {
        TAppFunction function;
        // The message shows the function's caption, or its code when the function is not found.
        const QString name = FindAppFunction(TripPaymentFunction(ATransfer), function) ? function.Caption : TripPaymentFunction(ATransfer);
        AError = QStringLiteral("Brak prawa dodawania w funkcji „%1” - wpisz numer dokumentu ręcznie.").arg(name);
        return false;
    }
    if (hook)
        return hook(ARequest, AResult, AError);
    AError = ATransfer ? QStringLiteral("Przelewy są niedostępne w tym programie - wpisz numer dokumentu ręcznie.")
                       : QStringLiteral("Kasa jest niedostępna w tym programie - wpisz numer dokumentu ręcznie.");
    return false;
}

QString TripPaymentTitle(const TTripPaymentRequest& ARequest)
{
    const QString description = ARequest.Description.trimmed();
    if (!description.isEmpty())
        return description;
    return (ARequest.IsAdvance ? QString::fromUtf8("Zaliczka na delegację ") : QStringLiteral("Rozliczenie delegacji ")) + ARequest.TripNumber;
}

void ClearTripHooks()
{
    // Emptying a slot also destroys what its callback captured, such as the connection pointer of
    // the cash bridge. A new slot has to be added here too, or its callback would outlive the
    // clearing.
    TripPersonsHook = nullptr;
    TripConsentHook = nullptr;
    TripVehiclesHook = nullptr;
    TripCashPaymentHook = nullptr;
    TripTransferPaymentHook = nullptr;
    TripPayrollLockHook = nullptr;
    TripPayrollPaymentsHook = nullptr;
    TripCashDesksHook = nullptr;
    TripPayrollRecalcHook = nullptr;
}
