#pragma once
// The contents of an employment certificate as computed from the payroll data, its 34 editable positions,
// a certificate of the register, the unit's exception, and the text and period helpers the builder, the
// register and the printout share. Pure computation: no database, no windows.

#include "payroll/hr/uZ3Certificate.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EEmploymentDocumentError, EPayrollError);

struct TCertificateSeizure {
    QString Creditor;
    QString Reference;
    Currency Debt; // 0: not given
    Currency Deducted;
    Currency Remaining;
};
using TCertificateSeizures = QList<TCertificateSeizure>;

struct TEmploymentCertificate {
    QString EmployerName;
    QString EmployerAddress;
    QString EmployerNip;
    QString EmployerRegon;
    QString Place;
    TDateTime IssueDate = 0;
    qint32 CompanyId = 0;
    TContractPerson Person;
    QString PersonNames;
    TZ3Periods Periods; // Code: the work-time fraction "1/1"
    TDateTime EmploymentFrom = 0;
    TDateTime EmploymentTo = 0;
    TZ3Periods Skipped; // Code: the number of the certificate issued for it
    QStringList Positions;
    bool Ended = false;
    bool Expiry = false;
    QString TerminationText;
    QString TerminationSide;
    QString ShortenedNotice;
    qint32 Year = 0;
    QString ForceMajeureText;
    QString LeaveText;
    QString LeaveOnDemandText;
    QString LeaveEquivalentText;
    QString CarerLeaveText;
    TZ3Periods UnpaidLeave;
    QString PaternityText;
    QString ParentalText;
    TZ3Periods ParentalLeave;
    QString ParentalLeaveText;
    QString ProtectionText;
    QString ChildCareText;
    qint32 RemoteWorkDays = 0;
    QString RemoteWorkText;
    qint32 SickPayDays = 0;
    QString Year2003Text;
    QString MilitaryText;
    QString SpecialWorkText;
    QString AdditionalText;
    TZ3Periods NonContributory;
    TCertificateSeizures Seizures;
    QStringList Supplementary;
    QStringList Warnings;
};

struct TCertificateField {
    QString Key;
    QString Point;
    QString Caption;
    QString Value;
    QString Computed;
    bool Part = false;

    bool IsEdited() const { return !Part && Value != Computed; }
};
using TCertificateFields = QList<TCertificateField>;

struct TCertificateFieldArrayHelper {
    static int Count(const TCertificateFields& A) { return int(A.size()); }
    static void Add(TCertificateFields& A, const TCertificateField& AItem) { A.append(AItem); }
    // Keys compared without regard to case; -1 when absent.
    static int IndexOf(const TCertificateFields& A, const QString& AKey);
    static QString ValueOf(const TCertificateFields& A, const QString& AKey);
};

// Keys of the certificate's heading, by an exact, case-sensitive prefix "naglowek.".
bool IsHeaderFieldKey(const QString& AKey);

struct TSavedCertificate {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime DeliveryDate = 0;
    TZ3Periods Periods;
    qint32 CorrectsId = 0;
    bool IncludePay = false;
    QString Notes;
    TCertificateFields Fields;
    QStringList Warnings;
    bool Ended = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;
    QString PersonName;
    QString CorrectsNumber;
    QString CorrectedBy;

    TDateTime FirstDay() const;
    // 0 when the period that ends last is open.
    TDateTime LastDay() const;
    QString RangeText() const;
    QString CorrectionText() const;
};
using TSavedCertificates = QList<TSavedCertificate>;

struct TSavedCertificateArrayHelper : TRecordArrayHelper<TSavedCertificate> {};

// The 34 positions in the form's order, Value and Computed alike.
TCertificateFields CertificateFields(const TEmploymentCertificate& ACertificate);
// The new positions, each keeping the old reworded Value of its key; old positions no longer produced follow.
TCertificateFields MergeCertificateFields(const TCertificateFields& AOld, const TCertificateFields& ANew);
TSavedCertificate SavedFromCertificate(const TEmploymentCertificate& ACertificate);

// 31.12.2099 for an open end (0).
TDateTime PeriodEndDay(TDateTime ADay);
// "od 2024.02.01", "2024.05.31", "2024.01.01 - 2024.05.31".
QString DateRangeText(TDateTime AFrom, TDateTime ATo);
QString PeriodListText(const TZ3Periods& APeriods, bool AWithCode);
// "2,5 dni (20 godz.)".
QString DaysHoursText(Currency ADays, Currency AHours);
// "1/2 etatu"; empty when the denominator is below 1.
QString WorkTimeFractionText(int ANumerator, int ADenominator);
QString PersonFullName(const TContractPerson& APerson);
// The city of "00-950 Warszawa"; the whole line without a postal code.
QString PlaceFromAddress(const QString& ALine);
QString ContractTerminationText(const TEmploymentContract& AContract);
// "pracownik", "pracodawca" or empty; the contract's own entry first, then what the mode implies.
QString ContractTerminationSide(const TEmploymentContract& AContract);
// The parts of APeriod no removed period covers, each with APeriod's code.
TZ3Periods SubtractPeriods(const TZ3Period& APeriod, const TZ3Periods& ARemoved);
// "1 dzień", "2 dni".
QString DayCountText(int ADays);
// At most two decimals with the program's decimal separator.
QString CertificateNumberText(Currency AValue);
