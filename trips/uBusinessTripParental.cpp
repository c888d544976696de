/*
 * Answers, through TripConsentHook, whether a trip needs the employee's consent, based on the
 * parental rights in the HR records. The hook keeps the raw payroll pointer, so Unregister has to
 * run before that repository is destroyed.
 */
#include "trips/uBusinessTripParental.h"

#include "trips/uBusinessTripHooks.h"

#include "payroll/hr/uParentalRightsRepository.h"

#include <algorithm>
#include <exception>

void TBusinessTripParental::Register(TPayrollRepository* APayroll)
{
    if (!APayroll)
        throw EArgumentException(QString::fromUtf8("Kontrola uprawnień rodzicielskich wymaga repozytorium kadr."));
    TripConsentHook = [APayroll](qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo) {
        return TripConsentCheck(APayroll, ACompanyId, APersonId, AFrom, ATo);
    };
}

void TBusinessTripParental::Unregister()
{
    TripConsentHook = nullptr;
}

QString TripConsentCheck(TPayrollRepository* APayroll, qint32, qint32 APersonId, TDateTime ADeparture, TDateTime AReturn)
{
    if (!APayroll || APersonId <= 0 || !(ADeparture > 0))
        return QString();
    const QString failed = QString::fromUtf8("Nie można sprawdzić uprawnień rodzicielskich pracownika: ");
    try {
        // A repository of its own per check: the HR records may change between two checks.
        TParentalRightsRepository rights(APayroll);
        // Whole days are passed on. A return of 0 or one before the departure gives a one-day
        // range, because the later of the two moments counts.
        const TDateTime first = DateOf(ADeparture);
        const TDateTime last = DateOf(std::max(ADeparture, AReturn));
        return rights.TripConsentWarning(APersonId, first, last).trimmed();
    } catch (const std::exception& e) {
        return failed + QString::fromUtf8(e.what());
    }
}
