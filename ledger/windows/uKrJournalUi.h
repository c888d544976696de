#pragma once
// Small presentation helpers shared by the ledger windows: pick lists of years and periods, the year a
// window opens on, the date that places opening-balance and year-closing rows inside a day with the grid
// column that names them, the account, amount and balance texts, and ledger errors in the status line.
// Nothing here touches the database.

#include "ledger/core/uKr.h"
#include "ledger/core/uKrRepository.h"

#include <QObject>
#include <functional>
#include <initializer_list>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class TAppCodeForm;
class TGridColumn;

// The captions of an enumeration's values in ordinal order, so an item index is the value.
template <typename E>
QStringList KrEnumCaptions(E ALast, QString (*ACaption)(E))
{
    QStringList r;
    for (int i = 0; i <= static_cast<int>(ALast); ++i)
        r << ACaption(static_cast<E>(i));
    return r;
}

// "DisplayName" of each year, with " (zamknięty)" for a closed one.
QStringList KrYearCaptions(const TKrYears& AYears);
// The year AYearId, else the first year containing today (AClock, the program's clock when empty), else
// the last year; -1 for no years.
int DefaultYearIndex(const TKrYears& AYears, qint32 AYearId, const TKrClock& AClock = {});
// AFirstItem (when not empty) and then the caption of every period.
QStringList KrPeriodCaptions(const TKrPeriods& APeriods, const QString& AFirstItem);

// The date under which a ledger row of the period is listed: the opening balance at 06:00 of the day
// before, the year closing at noon, any other period at midnight of its day.
TDateTime KrPeriodSortDate(int APeriodNumber, TDateTime ADate);
// "BO" or "Zamknięcie roku" for a value made by KrPeriodSortDate, else empty. Takes a number of days
// or a date-time as a grid cell holds it.
QString KrPeriodDateText(const QVariant& AValue);

// The display-text event of one period-date column; owned by the column.
class TKrPeriodColumnText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void GetDisplayText(TGridColumn* Sender, int ARecord, QString& AText);
};
void SetKrPeriodColumn(TGridColumn* AColumn);

// Number, two spaces, name.
QString KrAccountText(const TKrAccount& AAccount);
// ",0.00" under the program's format settings.
QString FormatKrAmount(Currency AAmount);
// The absolute amount followed by " Wn" (above zero) or " Ma" (below zero); zero has no side.
QString KrBalanceText(Currency AAmount);

// A ledger, company-register or printout error goes to the window's status line as an error: true.
// Any other exception: nothing shown, false (the caller re-raises it).
bool HandleKrError(TAppCodeForm* AForm, const std::exception& E);

// The year at the list's index; an empty year (Id 0) when none is chosen.
TKrYear KrChosenYear(const TKrYears& AYears, const QComboBox* ACombo);
// Every change of the lists and check boxes runs AReload, except while ALoading is set (the window fills them).
void ConnectKrReload(QObject* AContext, const bool& ALoading, std::initializer_list<QComboBox*> ACombos,
                     std::initializer_list<QCheckBox*> AChecks, const std::function<void()>& AReload);
