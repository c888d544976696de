/*
 * Declares how a recurring template becomes dated invoices. An occurrence is addressed by its
 * index: IssueDateOf turns the template and the index into an issue date, and PeriodOf goes from
 * that date to the billed period. The schedule keeps no state of its own, so the template is
 * passed into the calculations. Replacement line names sit in a separate list that is searched by
 * line number.
 */
#pragma once
// Recurring invoices: the template record and the stateless schedule over it (occurrence dates, billed
// periods, period texts, line-name placeholders, a template proposed from an invoice, validation).

#include "invoices/model/uInvoice.h"

#include <QList>
#include <QString>

ARDENO_DECLARE_EXCEPTION(ERecurringInvoiceError, Exception);

enum class TRecurringCycle { rcMonth, rcQuarter, rcYear, rcMonths };
enum class TRecurringPeriodMode { rpmCurrent, rpmPrevious };
enum class TRecurringSaleDate { rsdPeriodEnd, rsdIssueDate };

// Each enum has two database conversions and a text function, so a new enumerator has to be
// handled in all three.
int RecurringCycleToDb(TRecurringCycle AValue);
TRecurringCycle RecurringCycleFromDb(int ACode);
QString RecurringCycleText(TRecurringCycle AValue);
int RecurringPeriodModeToDb(TRecurringPeriodMode AValue);
TRecurringPeriodMode RecurringPeriodModeFromDb(int ACode);
QString RecurringPeriodModeText(TRecurringPeriodMode AValue);
int RecurringSaleDateToDb(TRecurringSaleDate AValue);
TRecurringSaleDate RecurringSaleDateFromDb(int ACode);
QString RecurringSaleDateText(TRecurringSaleDate AValue);

struct TRecurringLineName {
    int LineNo = 0;
    QString Name;
};
using TRecurringLineNames = QList<TRecurringLineName>;

// A default record is active and monthly but sends nothing: both send flags have to be switched
// on.
struct TRecurringTemplate {
    int Id = 0;
    int CompanyId = 0;
    QString Name;
    int SourceInvoiceId = 0;
    TRecurringCycle Cycle = TRecurringCycle::rcMonth;
    int Months = 1;
    int IssueDay = 1;
    TRecurringPeriodMode PeriodMode = TRecurringPeriodMode::rpmCurrent;
    TRecurringSaleDate SaleDate = TRecurringSaleDate::rsdIssueDate;
    int PaymentDays = 14;
    TDateTime FirstDate = 0;
    TDateTime LastDate = 0;
    bool SendKsef = false;
    bool SendEmail = false;
    bool Active = true;
    QString Notes;
    TRecurringLineNames LineNames;
    int Version = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
};

// Holds plain copies of the dates, so a later change to the template does not reach occurrences
// already computed.
struct TRecurringOccurrence {
    int TemplateId = 0;
    int Index = 0;
    TDateTime IssueDate = 0;
    TDateTime PeriodFrom = 0;
    TDateTime PeriodTo = 0;
};
using TRecurringOccurrences = QList<TRecurringOccurrence>;

QString RecurringMonthName(int AMonth);
QString RecurringQuarterName(int AMonth);
// The result tells whether the line number was found; check it before using AName, since an empty
// text alone does not answer that.
bool FindRecurringLineName(const TRecurringLineNames& ANames, int ALineNo, QString& AName);
void AddRecurringLineName(TRecurringLineNames& ANames, const TRecurringLineName& AName);
void AddRecurringOccurrence(TRecurringOccurrences& AOccurrences, const TRecurringOccurrence& AOccurrence);

// First day of the month ANMonths after the month of ADate (ANMonths may be 0 or negative).
TDateTime MonthStartAfter(TDateTime ADate, int ANMonths);
TDateTime MonthEnd(TDateTime ADate);

class TRecurringSchedule {
public:
    TRecurringSchedule() = delete;

    // At one invoice a month, 1200 occurrences cover 100 years (1200 / 12).
    static constexpr int MaxOccurrences = 1200;
    static TDateTime EndlessDate();
    // Takes the whole template because rcMonths names no length by itself; the number is in
    // Months.
    static int CycleMonths(const TRecurringTemplate& ATemplate);
    static bool HasEnd(const TRecurringTemplate& ATemplate);
    static TDateTime IssueDateOf(const TRecurringTemplate& ATemplate, int AIndex);
    // Works from the issue date, not the index, and returns both ends of the period through AFrom
    // and ATo.
    static void PeriodOf(const TRecurringTemplate& ATemplate, TDateTime AIssueDate, TDateTime& AFrom, TDateTime& ATo);
    static TRecurringOccurrence Occurrence(const TRecurringTemplate& ATemplate, int AIndex);
    static TRecurringOccurrences OccurrencesUntil(const TRecurringTemplate& ATemplate, TDateTime ADay);
    static TRecurringOccurrences FirstOccurrences(const TRecurringTemplate& ATemplate, int ACount);
    static QString PeriodText(const TRecurringTemplate& ATemplate, TDateTime AFrom, TDateTime ATo);
    static QString ExpandLineName(const QString& AText, const TRecurringTemplate& ATemplate, const TRecurringOccurrence& AOccurrence);
    static QString NormalizeLineName(const QString& AText);
    static TRecurringTemplate ProposeFromInvoice(const TInvoice& AInvoice);
    static QString Validate(const TRecurringTemplate& ATemplate);
    static QString Describe(const TRecurringTemplate& ATemplate);

private:
    // Occurrences while the issue date is not after ALimit, at most AMax of them.
    static TRecurringOccurrences Walk(const TRecurringTemplate& ATemplate, TDateTime ALimit, int AMax);
};
