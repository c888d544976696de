/*
 * Turns ledger years, periods, accounts and amounts into the texts and list positions that ledger
 * windows show, and wires filter controls to a reload. KrPeriodSortDate and KrPeriodDateText form
 * a pair: the first encodes the kind of period as a fraction of a day and the second reads that
 * fraction back, so their constants must change together. SetKrPeriodColumn puts the second to
 * work as the display text of a grid column.
 */
#include "ledger/windows/uKrJournalUi.h"

#include "db/uCompany.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/GridView.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <cmath>

QStringList KrYearCaptions(const TKrYears& AYears)
{
    QStringList result;
    result.reserve(AYears.size());
    for (const TKrYear& y : AYears)
        result.append(y.IsClosed() ? y.DisplayName() + QStringLiteral(" (zamknięty)") : y.DisplayName());
    return result;
}

int DefaultYearIndex(const TKrYears& AYears, qint32 AYearId, const TKrClock& AClock)
{
    // An id that is not in the list is no error: the search simply goes on to the year containing
    // today.
    if (AYearId != 0)
        for (int i = 0; i < AYears.size(); ++i)
            if (AYears.at(i).Id == AYearId)
                return i;
    const TDateTime today = DateOf(AClock ? AClock() : Now());
    for (int i = 0; i < AYears.size(); ++i)
        if (AYears.at(i).Contains(today))
            return i;
    return static_cast<int>(AYears.size()) - 1;
}

QStringList KrPeriodCaptions(const TKrPeriods& APeriods, const QString& AFirstItem)
{
    QStringList result;
    if (!AFirstItem.isEmpty())
        result.append(AFirstItem);
    for (const TKrPeriod& p : APeriods)
        result.append(p.Caption());
    return result;
}

// For day 45658, period 0 gives 45657.25, period 99 gives 45658.5 and any other 45658.0, so
// sorting by the result puts the opening balance before that day's ordinary rows and the closing
// after them. A time of day in ADate is cut off first, since it would disturb the fractions.
TDateTime KrPeriodSortDate(int APeriodNumber, TDateTime ADate)
{
    // In ten-thousandths of a day, so the fractions are exact and never pass through a time zone.
    const auto day = static_cast<qint64>(std::trunc(ADate)) * 10000;
    if (APeriodNumber == 0)
        return static_cast<double>(day - 7500) / 10000.0;
    if (APeriodNumber == 99)
        return static_cast<double>(day + 5000) / 10000.0;
    return static_cast<double>(day) / 10000.0;
}

QString KrPeriodDateText(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return {};
    double value = 0;
    switch (AValue.metaType().id()) {
    case QMetaType::QDateTime: value = DateTimeFromQDateTime(AValue.toDateTime()); break;
    case QMetaType::QDate: value = DateTimeFromQDate(AValue.toDate()); break;
    default: {
        bool ok = false;
        value = AValue.toDouble(&ok);
        if (!ok)
            return {};
    }
    }
    // Only the fraction matters: 45657.25 reads as the opening balance, 45658.5 as the closing,
    // and a midnight value as neither. The tolerance of 0.0001 day, under nine seconds, absorbs
    // rounding when the value came through a date-time.
    const double fraction = value - std::trunc(value);
    if (std::fabs(fraction - 0.25) <= 0.0001)
        return QStringLiteral("BO");
    if (std::fabs(fraction - 0.5) <= 0.0001)
        return QStringLiteral("Zamknięcie roku");
    return {};
}

void TKrPeriodColumnText::GetDisplayText(TGridColumn* Sender, int ARecord, QString& AText)
{
    if (!Sender || ARecord < 0)
        return;
    // For an ordinary date AText stays as it was passed in, so the column's own date format
    // remains visible.
    const QString text = KrPeriodDateText(Sender->View()->Value(ARecord, Sender));
    if (!text.isEmpty())
        AText = text;
}

void SetKrPeriodColumn(TGridColumn* AColumn)
{
    if (!AColumn)
        return;
    // The column is the handler's parent and deletes it, so the raw pointer captured below needs
    // no separate clean-up.
    auto* handler = new TKrPeriodColumnText(AColumn);
    AColumn->SetOnGetDisplayText(
        [handler](TGridColumn* ASender, int ARecord, QString& AText) { handler->GetDisplayText(ASender, ARecord, AText); });
}

QString KrAccountText(const TKrAccount& AAccount) { return AAccount.Number + QStringLiteral("  ") + AAccount.Name; }

QString FormatKrAmount(Currency AAmount) { return FormatCurr(QStringLiteral(",0.00"), AAmount); }

QString KrBalanceText(Currency AAmount)
{
    if (AAmount > Currency())
        return FormatKrAmount(AAmount) + QStringLiteral(" Wn");
    if (AAmount < Currency())
        return FormatKrAmount(-AAmount) + QStringLiteral(" Ma");
    return FormatKrAmount(Currency());
}

bool HandleKrError(TAppCodeForm* AForm, const std::exception& E)
{
    if (!dynamic_cast<const EKrError*>(&E) && !dynamic_cast<const ECompanyError*>(&E) && !dynamic_cast<const EPrintDocumentError*>(&E))
        return false;
    if (AForm)
        AForm->SetStatus(static_cast<const Exception&>(E).Message(), true);
    return true;
}

TKrYear KrChosenYear(const TKrYears& AYears, const QComboBox* ACombo)
{
    const int index = ACombo ? ACombo->currentIndex() : -1;
    return index >= 0 && index < AYears.size() ? AYears[index] : TKrYear{};
}

void ConnectKrReload(QObject* AContext, const bool& ALoading, std::initializer_list<QComboBox*> ACombos,
                     std::initializer_list<QCheckBox*> AChecks, const std::function<void()>& AReload)
{
    // The lambda keeps the flag's address, not its value at connection time, so the caller's
    // variable must outlive the connections. A member of AContext fits, because destroying
    // AContext also ends them.
    const bool* loading = &ALoading;
    const auto reload = [loading, AReload] {
        if (!*loading)
            AReload();
    };
    for (QComboBox* combo : ACombos)
        QObject::connect(combo, &QComboBox::currentIndexChanged, AContext, reload);
    for (QCheckBox* check : AChecks)
        QObject::connect(check, &QCheckBox::toggled, AContext, reload);
}

