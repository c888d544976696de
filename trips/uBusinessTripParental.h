#pragma once
// The consent warning of a trip of a pregnant employee or one raising a young child, from the HR records.

#include "platform/rtl/DateTime.h"

#include <QString>

class TPayrollRepository;

class TBusinessTripParental {
public:
    // EArgumentException without a payroll repository.
    static void Register(TPayrollRepository* APayroll);
    static void Unregister();
};

// Empty when nothing needs a consent; a failing look-up answers its reason instead of raising.
QString TripConsentCheck(TPayrollRepository* APayroll, qint32 ACompanyId, qint32 APersonId, TDateTime ADeparture, TDateTime AReturn);
