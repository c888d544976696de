/*
 * Gathers the parental records of employees in TParentalData and declares the rules that read
 * them. OfPerson takes a person's Id and StatusOn a day, giving a TParentalStatus for that day.
 * Planned work enters the checks as a TParentalWorkDay or as dates, and findings come back as
 * TParentalViolation values, each with its own severity. Dates start at 0, which stands for no
 * date, and periods share their day arithmetic through PeriodCoversDay and PeriodsOverlap.
 */
#pragma once
// The protections of pregnant employees and parents of young children: the records of children,
// pregnancies, breastfeeding and written consents; the employee's status on a day; checks of planned
// work (a block, or a warning when a consent in force lifts the ban); breastfeeding breaks; texts and
// validation messages. Pure: the store keeps the records and wraps these operations.

#include "payroll/model/uWorkSchedule.h"

#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

// The position of a kind is also its bit number in TParentalConsentKinds, so reordering or
// inserting kinds changes what a given Bits value means. Database codes go through their own pair
// of conversion functions.
enum class TParentalConsentKind {
    cnkOvertime, cnkNightWork, cnkBusinessTrip, cnkIntermittent, cnkOver8Hours, cnkTeacherExtraHours
};
int ParentalConsentKindToDb(TParentalConsentKind AValue);
// Codes 1..6; any other code gives the first kind and false.
bool ParentalConsentKindFromDb(int ACode, TParentalConsentKind& AKind);
QString ParentalConsentKindText(TParentalConsentKind AValue);
QString ParentalConsentKindShortText(TParentalConsentKind AValue);
QString ParentalConsentKindLegalBasis(TParentalConsentKind AValue);
QString ParentalConsentKindHint(TParentalConsentKind AValue);
QStringList ParentalConsentKindTexts();

// A set of consent kinds packed into one number, bit 0 for the first kind. Including cnkNightWork
// gives 2, adding cnkBusinessTrip gives 6, and Contains(cnkBusinessTrip) then computes 6 >> 2 = 1,
// which is true.
struct TParentalConsentKinds {
    unsigned Bits = 0;
    // The mask drops the bits of later kinds that are still there after the shift; without it, a
    // set holding just a later kind would seem to contain the earlier ones too.
    bool Contains(TParentalConsentKind AKind) const { return (Bits >> int(AKind)) & 1u; }
    void Include(TParentalConsentKind AKind) { Bits |= 1u << int(AKind); }
    bool IsEmpty() const { return Bits == 0; }
    friend bool operator==(TParentalConsentKinds, TParentalConsentKinds) = default;
};

enum class TParentalSeverity { pvsBlock, pvsWarning };

// Ages and periods on whole days.
bool IsUnderAge(TDateTime ABirthDate, int AYears, TDateTime ADay);
void AgeYearsMonths(TDateTime ABirthDate, TDateTime ADay, int& AYears, int& AMonths);
// All three arguments have the same type, so a swapped order still compiles: the period comes
// first and the tested day last.
bool PeriodCoversDay(TDateTime AFrom, TDateTime ATo, TDateTime ADay);
// A missing end counts as 31 December 2099; one shared day is an overlap.
bool PeriodsOverlap(TDateTime AFrom1, TDateTime ATo1, TDateTime AFrom2, TDateTime ATo2);

QString ParentalDateText(TDateTime ADate);
QString ParentalDaysText(int ADays);
QString MinutesText(int AMinutes);
QString AgeText(TDateTime ABirthDate, TDateTime ADay);
QString YearsWord(int AYears);
QString NotesLengthMessage(const QString& ANotes);

// What every parental record carries: whose it is, the notes and who wrote it when.
struct TParentalRecord {
    // An Id of 0 means the record has no identity to compare by; FindOverlap relies on this when
    // it decides whether to leave out the record being checked.
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    QString PersonName;
};

// A record in force for a period of days; a missing end leaves it open.
struct TParentalPeriod : TParentalRecord {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;

    // Looks at the two dates of the period and nothing else, so states that a derived record keeps
    // in further fields do not affect the answer.
    bool Covers(TDateTime ADay) const { return PeriodCoversDay(DateFrom, DateTo, ADay); }
};

struct TEmployeeChild : TParentalRecord {
    QString FirstName;
    TDateTime BirthDate = 0;
    bool OtherParentUses = false;

    bool IsUnder(int AYears, TDateTime ADay) const { return IsUnderAge(BirthDate, AYears, ADay); }
    // The leading :: is required: inside the struct this method hides the free function of the
    // same name, and an unqualified call with two arguments would not compile.
    QString AgeText(TDateTime ADay) const { return ::AgeText(BirthDate, ADay); }
};
using TEmployeeChildren = QList<TEmployeeChild>;

struct TPregnancyPeriod : TParentalPeriod {
    TDateTime ExpectedBirth = 0;
    TDateTime CertificateDate = 0;

    QString StateText(TDateTime ADay) const;
};
using TPregnancyPeriods = QList<TPregnancyPeriod>;

struct TBreastfeedingPeriod : TParentalPeriod {
    qint32 ChildrenCount = 1;
    TDateTime StatementDate = 0;
    bool Combined = false;

    QString StateText(TDateTime ADay) const;
};
using TBreastfeedingPeriods = QList<TBreastfeedingPeriod>;

// A consent has a revocation date besides its period. The inherited Covers does not see RevokedOn,
// so ask ActiveOn, not Covers, whether a consent is in force.
struct TParentalConsent : TParentalPeriod {
    TParentalConsentKind Kind = TParentalConsentKind::cnkOvertime;
    TDateTime FiledOn = 0;
    TDateTime RevokedOn = 0;

    bool ActiveOn(TDateTime ADay) const;
    QString StateText(TDateTime ADay) const;
    QString FiledText() const;
};
using TParentalConsents = QList<TParentalConsent>;

struct TParentalWorkDay {
    TDateTime Date = 0;
    qint32 StartMinute = 0;
    qint32 Minutes = 0;
    bool ExtendedNorm = false;
    bool Intermittent = false;
    qint32 OvertimeMinutes = 0;
    qint32 NightMinutes = 0;
};

// Severity starts as a block, so a finding whose severity is never set counts as the stricter of
// the two. ConsentId stays 0 unless a consent is recorded with the finding.
struct TParentalViolation {
    TParentalSeverity Severity = TParentalSeverity::pvsBlock;
    TParentalConsentKind Kind = TParentalConsentKind::cnkOvertime;
    bool Pregnancy = false;
    TDateTime Date = 0;
    QString Text;
    QString LegalBasis;
    qint32 ConsentId = 0;

    QString DisplayText() const;
};
using TParentalViolations = QList<TParentalViolation>;
QString ParentalViolationsText(const TParentalViolations& AFindings, TParentalSeverity ASeverity);

// A snapshot for one day, holding copies and counts rather than links to the records. It does not
// follow later changes, so take a new one after editing a record or moving to another day.
struct TParentalStatus {
    TDateTime Date = 0;
    bool Pregnant = false;
    qint32 PregnancyId = 0;
    TDateTime ExpectedBirth = 0;
    bool Breastfeeding = false;
    qint32 BreastfeedingId = 0;
    qint32 BreastfedChildren = 0;
    bool BreaksCombined = false;
    qint32 ChildrenUnder4 = 0;
    qint32 ChildrenUnder8 = 0;
    qint32 AllChildrenUnder4 = 0;
    TDateTime YoungestBirthDate = 0;
    TParentalConsentKinds Consents;
    QStringList Notes;

    bool HasChildUnder4() const { return ChildrenUnder4 > 0; }
    bool HasChildUnder8() const { return ChildrenUnder8 > 0; }
    bool HasConsent(TParentalConsentKind AKind) const { return Consents.Contains(AKind); }
    QString SummaryText() const;
    QString ConsentsText() const;
    // Notes are joined by a single space with no other punctuation, so each entry should read as a
    // complete sentence. With no notes the text is empty.
    QString NotesText() const { return Notes.join(QLatin1Char(' ')); }
};

// The lists may hold records of several people, and StatusOn and the checks have no parameter for
// a person. Narrow the data with OfPerson before asking about one employee.
struct TParentalData {
    TEmployeeChildren Children;
    TPregnancyPeriods Pregnancies;
    TBreastfeedingPeriods Breastfeedings;
    TParentalConsents Consents;

    TParentalData OfPerson(qint32 APersonId) const;
    TParentalStatus StatusOn(TDateTime ADay) const;
    bool FindBreastfeeding(TDateTime ADay, TBreastfeedingPeriod& APeriod) const;
    bool FindConsent(TParentalConsentKind AKind, TDateTime ADay, TParentalConsent& AConsent) const;
    TParentalViolation ConsentViolation(TParentalConsentKind AKind, bool APregnancy, TDateTime ADay,
                                        const QString& AText, const QString& ALegalBasis) const;
    TParentalViolations CheckWorkDay(const TParentalWorkDay& ADay) const;
    TParentalViolations CheckBusinessTrip(TDateTime AFrom, TDateTime ATo) const;
    QString TripConsentWarning(TDateTime AFrom, TDateTime ATo) const;
    TParentalViolations CheckTeacherExtraHours(TDateTime ADay) const;
    QString ExtraHoursConsentWarning(TDateTime ADay) const;
    QStringList PayrollWarnings(TDateTime AFrom, TDateTime ATo, int AOvertimeMinutes, int ANightMinutes) const;
};

TEmployeeChild NewEmployeeChild(qint32 ACompanyId, qint32 APersonId);
TPregnancyPeriod NewPregnancyPeriod(qint32 ACompanyId, qint32 APersonId);
TBreastfeedingPeriod NewBreastfeedingPeriod(qint32 ACompanyId, qint32 APersonId);
TParentalConsent NewParentalConsent(qint32 ACompanyId, qint32 APersonId, TParentalConsentKind AKind);
// The Normalize functions take a const record and return another one, so a caller has to go on
// with the returned value; the argument keeps its old contents.
TEmployeeChild NormalizeEmployeeChild(const TEmployeeChild& AValue);
TPregnancyPeriod NormalizePregnancyPeriod(const TPregnancyPeriod& AValue);
TBreastfeedingPeriod NormalizeBreastfeedingPeriod(const TBreastfeedingPeriod& AValue);
TParentalConsent NormalizeParentalConsent(const TParentalConsent& AValue);

// FindOverlap needs T to have Id, PersonId, DateFrom and DateTo. Members of a class template are
// compiled only when used, which is why the alias for TEmployeeChild, a record without a period,
// is valid as long as FindOverlap is not called through it.
template <typename T>
struct TParentalArrayHelper : TRecordArrayHelper<T> {
    // The first other period of the same person whose dates overlap; -1 if none.
    static int FindOverlap(const QList<T>& A, const T& APeriod)
    {
        for (int i = 0; i < A.size(); ++i) {
            const T& e = A[i];
            // Skips other people's records and the stored copy of the period being edited, which
            // would otherwise overlap itself. With Id 0 nothing is skipped by Id. Other fields,
            // such as the kind of a consent, are not compared.
            if (e.PersonId != APeriod.PersonId || (APeriod.Id != 0 && e.Id == APeriod.Id))
                continue;
            // For example, an open period from 1 June 2024 is taken to end on 31 December 2099, so
            // it overlaps one of 10 to 20 July 2025 and its index is returned.
            if (PeriodsOverlap(e.DateFrom, e.DateTo, APeriod.DateFrom, APeriod.DateTo))
                return i;
        }
        return -1;
    }
};
using TEmployeeChildArrayHelper = TParentalArrayHelper<TEmployeeChild>;
using TPregnancyPeriodArrayHelper = TParentalArrayHelper<TPregnancyPeriod>;
using TBreastfeedingPeriodArrayHelper = TParentalArrayHelper<TBreastfeedingPeriod>;
using TParentalConsentArrayHelper = TParentalArrayHelper<TParentalConsent>;
struct TParentalViolationArrayHelper : TRecordArrayHelper<TParentalViolation> {};

TParentalWorkDay NewParentalWorkDay(TDateTime ADay, int AStartMinute, int AMinutes);
TParentalWorkDay ParentalWorkDayFromSchedule(const TScheduleDay& ADay, const TScheduleSettings& ASettings,
                                             int AOvertimeMinutes);
bool AllowsLongShifts(TWorkTimeSystem ASystem);

int BreastfeedingBreakCount(int AWorkedMinutes);
int BreastfeedingBreakLength(int AChildren);
int BreastfeedingBreakMinutes(int AWorkedMinutes, int AChildren);
QString BreastfeedingBreaksText(int AWorkedMinutes, int AChildren, bool ACombined);
int WorkDayMinutes(int ANumerator, int ADenominator);

// The message of the first failing rule, empty when valid; AToday 0 skips the future-date rule.
QString ValidateEmployeeChild(const TEmployeeChild& AValue, TDateTime AToday);
// This check and the ones below see a single record and no list, so they cannot detect a clash
// with another period; that takes a separate call to FindOverlap.
QString ValidatePregnancyPeriod(const TPregnancyPeriod& AValue);
QString ValidateBreastfeedingPeriod(const TBreastfeedingPeriod& AValue);
QString ValidateParentalConsent(const TParentalConsent& AValue);
