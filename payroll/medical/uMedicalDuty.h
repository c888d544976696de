#pragma once
// Medical on-call duty: the company's duty pay settings, the duty and readiness schedule, the employees'
// opt-out consents and the medical norm periods of employment contracts; the working-time checks over a
// person's work (48 hours, rest after a duty, 24 hours, parental protections) and the split and pricing of
// duty minutes. Plain values and pure functions; the store is uMedicalDutyRepository.
//
// A time of day is whole minutes from midnight, a date a day count (0 = not set), money the four-decimal
// Currency; every computed amount is rounded to the grosz through MedicalMoney.

#include "payroll/model/uParentalRights.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>

enum class TMedicalDutyPayMethod { mdmSupplement, mdmRate };
enum class TMedicalDutyKind { mdkDuty, mdkStandby };
enum class TMedicalViolationKind { mvkWeekly48, mvkOptOutLimit, mvkRestAfterDuty, mvkContinuous24, mvkParental };

// Stored as the ordinal + 1; reading gives the second value for 2 and the first for any other code.
int MedicalPayMethodToDb(TMedicalDutyPayMethod AValue);
TMedicalDutyPayMethod MedicalPayMethodFromDb(int ACode);
QString MedicalPayMethodText(TMedicalDutyPayMethod AValue);
int MedicalDutyKindToDb(TMedicalDutyKind AValue);
TMedicalDutyKind MedicalDutyKindFromDb(int ACode);
QString MedicalDutyKindText(TMedicalDutyKind AValue);

// ---- Money -------------------------------------------------------------------------------------------------

// The raw four-decimal quotient ANumerator / ADenominator (exact, half to even), then to the grosz with
// halves away from zero. Amounts are formed from raw fixed-point values, never from doubles.
Currency MedicalMoney(__int128 ARawNumerator, __int128 ADenominator);

// ---- Records -----------------------------------------------------------------------------------------------

struct TMedicalDutySettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TMedicalDutyPayMethod Method = TMedicalDutyPayMethod::mdmSupplement;
    qint32 DayPercent = 0;
    qint32 HigherPercent = 0;
    Currency DayRate;
    Currency HigherRate;
    qint32 NightStart = 0; // start included, end excluded; may wrap midnight
    qint32 NightEnd = 0;
    qint32 HolidayStart = 0;
    qint32 OptOutWeeklyMinutes = 0; // 0: no company cap
    qint32 StandbyPercent = 0;
    Currency StandbyRate; // above 0 replaces StandbyPercent
    QString Notes;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;

    static TMedicalDutySettings Default(qint32 ACompanyId);
    bool IsNight(int AMinuteOfDay) const;
    QString NightText() const;
    QString PayText() const;
    // The first broken rule's message, or empty.
    QString Validate() const;
};

struct TMedicalDuty : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TMedicalDutyKind Kind = TMedicalDutyKind::mdkDuty;
    qint32 ContractId = 0; // 0: the person's contract in force on Date
    TDateTime Date = 0;
    qint32 StartMinute = 0;
    qint32 EndMinute = 0; // not later than the start: the next day; equal: 24 hours
    QString Place;
    QString Notes;
    QString PersonName; // filled when read

    static TMedicalDuty New(qint32 ACompanyId, qint32 APersonId);
    // 1..1440.
    int Minutes() const;
    bool EndsNextDay() const;
    TDateTime StartsAt() const;
    TDateTime EndsAt() const;
    bool IsDuty() const { return Kind == TMedicalDutyKind::mdkDuty; }
    QString TimeText() const;
    QString Validate() const;
};
using TMedicalDuties = QList<TMedicalDuty>;

struct TMedicalOptOut : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open-ended
    TDateTime SignedOn = 0;
    TDateTime RevokedOn = 0;
    QString Notes;
    QString PersonName;

    static TMedicalOptOut New(qint32 ACompanyId, qint32 APersonId);
    // A revoked consent stays in effect for a month after the revocation.
    TDateTime EffectiveEnd() const;
    bool ActiveOn(TDateTime ADate) const;
    QString StatusText(TDateTime ADate) const;
    QString Validate() const;
};
using TMedicalOptOuts = QList<TMedicalOptOut>;

struct TMedicalEmployee : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 ContractId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open-ended
    qint32 DailyMinutes = 0;
    qint32 WeeklyMinutes = 0;
    QString Notes;
    QString PersonName;
    QString ContractNumber; // filled when read

    static TMedicalEmployee New(qint32 ACompanyId, qint32 APersonId, qint32 AContractId);
    bool ActiveOn(TDateTime ADate) const;
    QString NormText() const;
    QString Validate() const;
};
using TMedicalEmployees = QList<TMedicalEmployee>;

// Every duty minute counts in exactly one of the first four; NightAll counts the night-window minutes of any day.
struct TMedicalDutyHours {
    qint32 DayMinutes = 0;
    qint32 NightMinutes = 0;
    qint32 SundayMinutes = 0;
    qint32 HolidayMinutes = 0;
    qint32 NightAll = 0;

    int Total() const { return DayMinutes + NightMinutes + SundayMinutes + HolidayMinutes; }
    int Higher() const { return NightMinutes + SundayMinutes + HolidayMinutes; }
    void Add(const TMedicalDutyHours& AOther);
    QString Text() const;
};

struct TMedicalDutyPay {
    TMedicalDutyHours Hours;
    Currency HourlyRate;
    Currency DayAmount;
    Currency HigherAmount;
    qint32 StandbyMinutes = 0;
    Currency StandbyAmount;

    Currency Total() const { return DayAmount + HigherAmount + StandbyAmount; }
    Currency DutyAmount() const { return DayAmount + HigherAmount; }
};

struct TMedicalWorkInterval {
    TDateTime StartsAt = 0;
    TDateTime EndsAt = 0;
    bool IsDuty = false;
    qint32 DutyId = 0;

    static TMedicalWorkInterval Make(TDateTime AStart, TDateTime AEnd, bool AIsDuty, qint32 ADutyId);
    static TMedicalWorkInterval OfDuty(const TMedicalDuty& ADuty);
};
using TMedicalWorkIntervals = QList<TMedicalWorkInterval>;

struct TMedicalViolation {
    TMedicalViolationKind Kind = TMedicalViolationKind::mvkWeekly48;
    TDateTime Date = 0;
    qint32 DutyId = 0;
    bool Blocking = false;
    QString Text;
    QString LegalBasis;

    static TMedicalViolation Make(TMedicalViolationKind AKind, TDateTime ADate, const QString& AText, const QString& ALegalBasis,
                                  bool ABlocking, qint32 ADutyId);
    QString FullText() const;
};
using TMedicalViolations = QList<TMedicalViolation>;

// The parental-rights check of one planned day of a person.
using TMedicalParentalCheckFunc = std::function<TParentalViolations(qint32 APersonId, const TParentalWorkDay& ADay)>;

// ---- Lists -------------------------------------------------------------------------------------------------

struct TMedicalDutyArrayHelper : TRecordArrayHelper<TMedicalDuty> {};
struct TMedicalOptOutArrayHelper : TRecordArrayHelper<TMedicalOptOut> {};
struct TMedicalEmployeeArrayHelper : TRecordArrayHelper<TMedicalEmployee> {};

TMedicalDuties MedicalDutiesOfKind(const TMedicalDuties& ADuties, TMedicalDutyKind AKind);
int MedicalDutiesMinutes(const TMedicalDuties& ADuties);
// A consent of the person in effect on both days (the days between are not looked at).
bool HasMedicalOptOut(const TMedicalOptOuts& AConsents, qint32 APersonId, TDateTime AFirst, TDateTime ALast);
// The first period of the contract in list order active on the day; false and an empty record when none.
bool FindMedicalNorm(const TMedicalEmployees& APeriods, qint32 AContractId, TDateTime ADate, TMedicalEmployee& APeriod);

// ---- Texts -------------------------------------------------------------------------------------------------

QString MedicalMoneyText(Currency AAmount);
QString MedicalMinutesText(int AMinutes);
QString MedicalClockText(int AMinuteOfDay);
// "7", "7:05", "7.05"; -1 when invalid. 24:00 only with AAllowEndOfDay.
int ParseMedicalClock(const QString& AText, bool AAllowEndOfDay);

// ---- Working-time checks -----------------------------------------------------------------------------------

void AddMedicalWorkInterval(TMedicalWorkIntervals& AList, const TMedicalWorkInterval& AInterval);
struct TMedicalWorkIntervalArrayHelper {
    // A sorted copy, earliest start first.
    static TMedicalWorkIntervals Sorted(const TMedicalWorkIntervals& A);
};
void AddMedicalViolations(TMedicalViolations& ATarget, const TMedicalViolations& ASource);
QString MedicalViolationsText(const TMedicalViolations& AList);

// Zero or one violation for the settlement period AFirst..ALast.
TMedicalViolations CheckMedicalWeeklyAverage(const TMedicalWorkIntervals& AIntervals, TDateTime AFirst, TDateTime ALast,
                                             bool AHasOptOut, int AOptOutWeeklyMinutes);
// The rest violations, then the continuous-work violations.
TMedicalViolations CheckMedicalRest(const TMedicalWorkIntervals& AIntervals);
// APersonId 0: every person. Nothing without a check function.
TMedicalViolations CheckMedicalParental(qint32 APersonId, const TMedicalDuties& ADuties, const TMedicalDutySettings& ASettings,
                                        const TMedicalParentalCheckFunc& ACheck);

// ---- Split and pricing -------------------------------------------------------------------------------------

TMedicalDutyHours ClassifyMedicalDuty(const TMedicalDuty& ADuty, const TMedicalDutySettings& ASettings);
TMedicalDutyHours ClassifyMedicalDuties(const TMedicalDuties& ADuties, const TMedicalDutySettings& ASettings);
TMedicalDutyPay PriceMedicalDutyHours(const TMedicalDutyHours& AHours, const TMedicalDutySettings& ASettings, Currency AHourlyRate);
Currency MedicalStandbyAmount(int AMinutes, const TMedicalDutySettings& ASettings, Currency AHourlyRate);
TMedicalDutyPay PriceMedicalDuties(const TMedicalDuties& AEntries, const TMedicalDutySettings& ASettings, Currency AHourlyRate);
// The hourly rate of the terms for a month of ANormHours full-time hours: the hourly rate itself when paid
// by the hour, else the salary over the hours of the work time; 0 when there are no hours.
Currency HourlyRateFromNorm(const TEmploymentTerms& ATerms, Currency ANormHours);
