#pragma once
// Accruals and prepayments: one amount spread over a run of months by a dated schedule, each line booked
// in its month between the counter account and the accrual account. The kinds, methods and tax modes with
// their codes and texts, the records exchanged with the store, the windows and the income tax, schedule
// generation, validation with the user's messages and the short/long-term split. Nothing here reads the
// database.

#include "ledger/core/uKr.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>


enum class TKrAccrualKind { kmkPrepaidCost, kmkAccruedCost, kmkDeferredRevenue };
using enum TKrAccrualKind;
enum class TKrAccrualMethod { kmmMonthly, kmmDaily, kmmManual };
using enum TKrAccrualMethod;
enum class TKrAccrualTaxMode { kmtBook, kmtAtDate, kmtNone };
using enum TKrAccrualTaxMode;

inline constexpr int KrAccrualMaxNameLength = 200;
inline constexpr int KrAccrualMaxSourceNumberLength = 100;
inline constexpr int KrAccrualMaxMonths = 240;

// Codes are the ordinals; the from-code functions raise EKrError outside 0..2.
int KrAccrualKindToDb(TKrAccrualKind AKind);
TKrAccrualKind KrAccrualKindFromDb(int ACode);
QString KrAccrualKindCaption(TKrAccrualKind AKind);
QString KrAccrualKindShortCaption(TKrAccrualKind AKind);
QStringList KrAccrualKindCaptions();
int KrAccrualMethodToDb(TKrAccrualMethod AMethod);
TKrAccrualMethod KrAccrualMethodFromDb(int ACode);
QString KrAccrualMethodCaption(TKrAccrualMethod AMethod);
QStringList KrAccrualMethodCaptions();
int KrAccrualTaxModeToDb(TKrAccrualTaxMode AMode);
TKrAccrualTaxMode KrAccrualTaxModeFromDb(int ACode);
QString KrAccrualTaxModeCaption(TKrAccrualTaxMode AMode);
QStringList KrAccrualTaxModeCaptions();

bool KrAccrualKindIsRevenue(TKrAccrualKind AKind);
bool KrAccrualKindHasLongTerm(TKrAccrualKind AKind);
QString KrAccrualDefaultAccount(TKrAccrualKind AKind);
QString KrAccrualDefaultLongTermAccount(TKrAccrualKind AKind);
TKrAccrualTaxMode KrAccrualDefaultTaxMode(TKrAccrualKind AKind);
QString KrAccrualCounterAccountCaption(TKrAccrualKind AKind);

struct TKrAccrualLine {
    qint32 Id = 0;
    qint32 AccrualId = 0;
    int Lp = 0;
    TDateTime Date = 0;
    Currency Amount;
    // 0 while no live document books the line (a deleted or reversed one counts as none).
    qint32 DocumentId = 0;
    QString DocumentNumber;
    bool DocumentApproved = false;

    bool IsPosted() const { return DocumentId != 0; }
    QString StateCaption() const;
};
using TKrAccrualLines = QList<TKrAccrualLine>;

struct TKrAccrualLineArrayHelper {
    static int Count(const TKrAccrualLines& ALines) { return static_cast<int>(ALines.size()); }
    static void Add(TKrAccrualLines& ALines, const TKrAccrualLine& ALine) { ALines.append(ALine); }
    // Raises ERangeError for an index outside the array.
    static void Delete(TKrAccrualLines& ALines, int AIndex);
    static Currency Total(const TKrAccrualLines& ALines);
    static Currency PostedTotal(const TKrAccrualLines& ALines);
    static bool HasPosted(const TKrAccrualLines& ALines);
    // The lines dated after the whole day ADate.
    static Currency TotalAfter(const TKrAccrualLines& ALines, TDateTime ADate);
    // Sorted by day, then by the old position; numbered from 1.
    static void Renumber(TKrAccrualLines& ALines);
};

struct TKrAccrual {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TKrAccrualKind Kind = kmkPrepaidCost;
    QString Name;
    QString AccrualAccount;
    QString LongTermAccount;
    QString CounterAccount;
    Currency Amount;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TKrAccrualMethod Method = kmmMonthly;
    TKrSourceKind SourceKind = kskManual;
    qint32 SourceId = 0;
    QString SourceNumber;
    TDateTime SourceDate = 0;
    qint32 ContractorId = 0;
    TKrAccrualTaxMode TaxMode = kmtBook;
    TDateTime TaxDate = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    qint32 Version = 0;
    TKrAccrualLines Lines;

    // The first fault, empty when valid; neither raises.
    QString Validate() const;
    QString ValidateSchedule() const;
    int MonthCount() const;
    // Replaces the lines by the generated schedule unless the method is manual.
    void GenerateSchedule();
    bool HasPostedLines() const { return TKrAccrualLineArrayHelper::HasPosted(Lines); }
    Currency PostedAmount() const { return TKrAccrualLineArrayHelper::PostedTotal(Lines); }
    Currency UnpostedAmount() const { return TKrAccrualLineArrayHelper::Total(Lines) - PostedAmount(); }
    // Both 0 for a kind without a long-term part.
    void SplitAt(TDateTime ABalanceDate, Currency& AShortTerm, Currency& ALongTerm) const;
    // The whole amount when the tax date falls in the month of ADate, else 0.
    Currency TaxAmountInMonth(TDateTime ADate) const;
    QString SourceCaption() const;
};
using TKrAccruals = QList<TKrAccrual>;

struct TKrAccrualArrayHelper {
    static int Count(const TKrAccruals& AAccruals) { return static_cast<int>(AAccruals.size()); }
    static void Add(TKrAccruals& AAccruals, const TKrAccrual& AAccrual) { AAccruals.append(AAccrual); }
    static int IndexOfId(const TKrAccruals& AAccruals, qint32 AId);
};

// The defaults of a new accrual of the kind.
void InitKrAccrual(TKrAccrual& AAccrual, qint32 ACompanyId, TKrAccrualKind AKind);

struct TKrAccrualFilter {
    bool AllKinds = true;
    TKrAccrualKind Kind = kmkPrepaidCost;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;

    static TKrAccrualFilter All();
    static TKrAccrualFilter ForYear(const TKrYear& AYear);
    // The kind, and a period overlapping the filter's dates (0 leaves a side open).
    bool Matches(const TKrAccrual& AAccrual) const;
};

struct TKrAccrualSplit {
    qint32 AccrualId = 0;
    QString Name;
    TKrAccrualKind Kind = kmkPrepaidCost;
    QString AccrualAccount;
    QString LongTermAccount;
    Currency Remaining;
    Currency ShortTerm;
    Currency LongTerm;
};
using TKrAccrualSplits = QList<TKrAccrualSplit>;
struct TKrAccrualSplitArrayHelper {
    static void Add(TKrAccrualSplits& ASplits, const TKrAccrualSplit& ASplit) { ASplits.append(ASplit); }
};

struct TKrAccrualTaxMonth {
    TDateTime Date = 0; // the month's last day
    qint32 AccrualId = 0;
    QString Name;
    TKrAccrualKind Kind = kmkPrepaidCost;
    bool IsRevenue = false;
    Currency BookAmount;
    Currency BookTaxAmount;
    Currency TaxAmount;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrAccrualTaxMonths = QList<TKrAccrualTaxMonth>;
struct TKrAccrualTaxMonthArrayHelper {
    static void Add(TKrAccrualTaxMonths& AMonths, const TKrAccrualTaxMonth& AMonth) { AMonths.append(AMonth); }
};

// The rights of the accrual windows: the user's rights to KR_JOURNAL.
struct TKrAccrualAccess {
    QString UserName;
    TUserPermissions Journal;

    static TKrAccrualAccess ForUser(const TUser& AUser);
    bool CanAdd() const { return Journal.Contains(upAdd); }
    bool CanEdit() const { return Journal.Contains(upEdit); }
    bool CanDelete() const { return Journal.Contains(upDelete); }
};

// Both partial months count whole; 0 when a day is missing or the end is before the start.
int KrAccrualMonthCount(TDateTime AFrom, TDateTime ATo);
// Whole grosze, one line per month with a non-zero amount, dated on the month's last day.
TKrAccrualLines KrAccrualBuildSchedule(Currency AAmount, TDateTime AFrom, TDateTime ATo, TKrAccrualMethod AMethod);
// Lines after the balance-sheet day: long-term when after the last day of the month twelve months on.
void KrAccrualSplitLines(const TKrAccrualLines& ALines, TDateTime ABalanceDate, Currency& AShortTerm, Currency& ALongTerm);
// The first and the last day of the month of ADate.
TDateTime KrAccrualMonthStart(TDateTime ADate);
TDateTime KrAccrualMonthEnd(TDateTime ADate);
