#pragma once
// The seam to payroll, cash desks, transfers, parental rights and company vehicles: nine program-wide
// slots that the bridges of those modules fill, and the wrappers through which the module calls them.
// An empty slot never raises: its wrapper answers with a neutral value. The slots have no lock.

#include "trips/uBusinessTrip.h"

#include <functional>
#include <vector>

struct TTripPersonOption {
    TTripPersonKind Kind = tpkEmployee;
    qint32 Id = 0;
    QString Name;
    QString Position;
    QString Info;
    QString BankAccount;

    static TTripPersonOption Make(TTripPersonKind AKind, qint32 AId, const QString& AName, const QString& APosition);
};
using TTripPersonOptions = std::vector<TTripPersonOption>;

struct TTripPersonOptionArrayHelper {
    static int Count(const TTripPersonOptions& AOptions) { return int(AOptions.size()); }
    static void Add(TTripPersonOptions& AOptions, const TTripPersonOption& AOption) { AOptions.push_back(AOption); }
    // By id when it is above 0, else by the trimmed name ignoring case; -1 when none.
    static int IndexOfPerson(const TTripPersonOptions& AOptions, TTripPersonKind AKind, qint32 AId, const QString& AName);
};

struct TTripVehicle {
    qint32 Id = 0;
    QString Registration;
    QString Description;
    TTripVehicleKind Kind = tvkCarOver900;
    qint32 EngineCapacity = 0;
};
using TTripVehicles = std::vector<TTripVehicle>;

struct TTripPaymentRequest {
    qint32 CompanyId = 0;
    qint32 TripId = 0;
    QString TripNumber;
    TTripPersonKind PersonKind = tpkEmployee;
    qint32 PersonId = 0;
    QString PersonName;
    TDateTime Date = 0;
    ::Currency Amount;
    QString Currency;
    QString Description;
    bool IsAdvance = false;
    QString BankAccount;
    qint32 CashDeskId = 0;
};

struct TTripPaymentResult {
    QString Document;
    qint32 DocumentId = 0;
};

struct TTripCashDesk {
    qint32 Id = 0;
    QString Name;
};
using TTripCashDesks = std::vector<TTripCashDesk>;

struct TTripPayrollPayment {
    qint32 TripId = 0;
    qint32 PayrollId = 0;
    QString PayrollNumber;
    TDateTime PaymentDate = 0;
};
using TTripPayrollPayments = std::vector<TTripPayrollPayment>;

using TTripPersonsCallback = std::function<TTripPersonOptions(qint32 ACompanyId, TTripPersonKind AKind)>;
using TTripConsentCallback = std::function<QString(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo)>;
using TTripVehiclesCallback = std::function<TTripVehicles(qint32 ACompanyId)>;
using TTripPaymentCallback = std::function<bool(const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError)>;
using TTripPayrollLockCallback = std::function<QString(qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth)>;
using TTripPayrollPaymentsCallback = std::function<TTripPayrollPayments(qint32 ACompanyId)>;
using TTripCashDesksCallback = std::function<TTripCashDesks(qint32 ACompanyId)>;
using TTripPayrollRecalcCallback = std::function<void(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)>;

extern TTripPersonsCallback TripPersonsHook;
extern TTripConsentCallback TripConsentHook;
extern TTripVehiclesCallback TripVehiclesHook;
extern TTripPaymentCallback TripCashPaymentHook;
extern TTripPaymentCallback TripTransferPaymentHook;
extern TTripPayrollLockCallback TripPayrollLockHook;
extern TTripPayrollPaymentsCallback TripPayrollPaymentsHook;
extern TTripCashDesksCallback TripCashDesksHook;
extern TTripPayrollRecalcCallback TripPayrollRecalcHook;

TTripPersonOptions TripPersonOptions(qint32 ACompanyId, TTripPersonKind AKind);
QString TripConsentWarning(const TBusinessTrip& ATrip);
// Year and month 0 ask about the trip itself; a payroll month asks about the person's list of that month.
QString TripPayrollLockText(qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth);
// Calls the slot only for a person and a complete payroll month; a failure of the callback propagates.
void RecalcTripPayroll(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth);
TTripCashDesks TripCashDesks(qint32 ACompanyId);
bool IsTripPaymentAvailable(bool ATransfer);
// The document's title: the trimmed description, else "Zaliczka na delegację " or "Rozliczenie delegacji "
// with the trip number.
QString TripPaymentTitle(const TTripPaymentRequest& ARequest);
bool CreateTripPayment(bool ATransfer, const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError);
void ClearTripHooks();
