/*
 * Lets the user enter overdue debts with dated payments, shows the interest on them and prints the
 * calculation. The window keeps its input in FRequest and FRates and the last outcome in FCalc.
 * Every change, whether from an editor or a button, ends in Recalculate, which reads the editors
 * back, calculates and refills the grids and the summary. FLoading mutes the change handlers while
 * the code itself fills controls. A small modal dialog serves for both debts and payments, and is
 * reached through replaceable function members, as is the printer.
 */
#include "finance/settlements/uArrearsInterestForm.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Values are positions of the columns in FDebtsView, so they must follow the order in which the
// constructor adds them. A new column needs a change in both places.
enum TArrearsDebtColumn { adcId, adcName, adcDue, adcAmount, adcPaid, adcInterest, adcToPay, adcDays };
enum TArrearsPaymentColumn { apcId, apcDate, apcAmount };
// Twelve columns in the order added to FFlowView. FillFlow sizes its cells array by the literal
// 12, so that number and its loop bound change together with this list.
enum TArrearsFlowColumn { afcDebt, afcItem, afcFrom, afcTo, afcDays, afcPrincipal, afcRate, afcInterest, afcPayment, afcToInterest,
                          afcToPrincipal, afcNotes };

const QString ArrearsDefaultSubtitle = QStringLiteral("Odsetki od zaległości: ustawowe, handlowe, umowne, podatkowe i ZUS");

// A day of 0 stands for no date throughout this form, so an empty or invalid editor gives 0 and
// the callers test for it.
TDateTime ArrearsEditDay(const TDateEdit* AEdit) { return AEdit->Date().isValid() ? DateTimeFromQDate(AEdit->Date()) : 0; }

// Reverse of ArrearsEditDay: a day of 0 or less clears the editor instead of showing the zero date
// of the calendar.
void ArrearsSetEditDay(TDateEdit* AEdit, TDateTime ADay) { AEdit->SetDate(ADay > 0 ? ToQDate(ADay) : QDate()); }

QVariant ArrearsMoney(Currency AValue) { return QVariant::fromValue(AValue); }

// A cell shown empty when the amount is 0.
QVariant ArrearsMoneyOrEmpty(Currency AValue) { return AValue == Currency() ? QVariant() : ArrearsMoney(AValue); }

// Keeps a cell that is blank in the grid blank on paper too; a null variant would otherwise
// convert to a zero amount and print as one.
QString ArrearsPrintMoney(const QVariant& AValue) { return AValue.isNull() ? QString() : PrintAmount(AValue.value<Currency>()); }

// One line of the calculation grid before sorting. Exactly one of Period and Event is an index
// into the matching FCalc list and the other is -1, which is how FillFlow tells them apart. Order
// is 0 for a period and 1 for an event.
struct TFlowRow {
    int Debt;
    TDateTime Day;
    int Order;
    int Period;
    int Event;
};

} // namespace

// ---- entry dialog ---------------------------------------------------------------------------------------------

TfrmArrearsEntry::TfrmArrearsEntry(QWidget* AOwner, bool AIsDebt)
    : TAppCodeForm(AOwner, AIsDebt ? QStringLiteral("Zaległość") : QStringLiteral("Wpłata")), FIsDebt(AIsDebt)
{
    EnsureAppTheme();
    resize(480, 260);
    TLayoutGroup* group = AddGroup(Body(), AIsDebt ? QStringLiteral("Zaległość") : QStringLiteral("Wpłata"));
    // The description editor is created for a debt alone, so LoadDebt and Debt test the pointer
    // before they use it.
    if (AIsDebt)
        FDescription = AddText(group, QStringLiteral("Opis (np. zaliczka PIT za 10.2026, faktura, rata):"), 200);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row, AIsDebt ? QStringLiteral("Termin płatności:") : QStringLiteral("Data wpłaty:"));
    FAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 140);
    // The dialog reports mrOk just from here and just after Validate passes, so the static Edit
    // functions never copy an entry with a missing date or an amount of zero.
    QPushButton* ok = AddFooterButton(QStringLiteral("OK"), TAppIcon::aiOk, [this] {
        if (Validate())
            done(mrOk);
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

// Checks the date first and then the amount, and shows the first failure found. Zero is refused as
// well as negative amounts, so the smallest accepted entry is 0.01. Success clears the message
// left by an earlier attempt.
bool TfrmArrearsEntry::Validate()
{
    if (!FDate->Date().isValid()) {
        SetStatus(FIsDebt ? QStringLiteral("Wpisz termin płatności.") : QStringLiteral("Wpisz datę wpłaty."), true);
        return false;
    }
    if (FAmount->AsCurrency() <= Currency()) {
        SetStatus(QStringLiteral("Kwota musi być większa od zera."), true);
        return false;
    }
    SetStatus(QString());
    return true;
}

void TfrmArrearsEntry::LoadDebt(const TArrearsDebt& ADebt)
{
    if (FDescription)
        FDescription->setText(ADebt.Description);
    FAmount->SetValue(ADebt.Amount.ToDouble());
    ArrearsSetEditDay(FDate, ADebt.DueDate);
}

void TfrmArrearsEntry::LoadPayment(const TArrearsPayment& APayment)
{
    FAmount->SetValue(APayment.Amount.ToDouble());
    ArrearsSetEditDay(FDate, APayment.PaymentDate);
}

// Payments stays empty in the returned debt, because the dialog does not edit them; a caller must
// not assign the whole structure over an existing debt.
TArrearsDebt TfrmArrearsEntry::Debt() const
{
    TArrearsDebt d;
    d.Description = FDescription ? FDescription->text().trimmed() : QString();
    d.Amount = FAmount->AsCurrency();
    d.DueDate = ArrearsEditDay(FDate);
    return d;
}

TArrearsPayment TfrmArrearsEntry::Payment() const { return {ArrearsEditDay(FDate), FAmount->AsCurrency()}; }

// Runs the dialog on ADebt and returns false with ADebt untouched unless it closes with mrOk. The
// three edited fields are copied one by one so that the payments already recorded in ADebt
// survive.
bool TfrmArrearsEntry::EditDebt(TArrearsDebt& ADebt, const QString& ATitle)
{
    TfrmArrearsEntry dialog(nullptr, true);
    dialog.SetTitle(ATitle);
    dialog.LoadDebt(ADebt);
    if (dialog.exec() != mrOk)
        return false;
    const TArrearsDebt entered = dialog.Debt();
    ADebt.Description = entered.Description;
    ADebt.Amount = entered.Amount;
    ADebt.DueDate = entered.DueDate;
    return true;
}

// Unlike EditDebt, this can replace the whole structure, since a payment consists of just the date
// and amount that the dialog edits.
bool TfrmArrearsEntry::EditPayment(TArrearsPayment& APayment, const QString& ATitle)
{
    TfrmArrearsEntry dialog(nullptr, false);
    dialog.SetTitle(ATitle);
    dialog.LoadPayment(APayment);
    if (dialog.exec() != mrOk)
        return false;
    APayment = dialog.Payment();
    return true;
}

// ---- calculator window ----------------------------------------------------------------------------------------

TfrmArrearsInterest::TfrmArrearsInterest(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Kalkulator odsetek"), ArrearsDefaultSubtitle)
{
    EnsureAppTheme();
    resize(1000, 680);
    // Raised until all controls and handlers are in place, so that nothing recalculates over a
    // half-built window.
    FLoading = true;

    TLayoutGroup* settings = AddGroup(Body(), QStringLiteral("Odsetki"));
    TLayoutGroup* row = AddPanel(settings, TLayoutDirection::Flow);
    QStringList kinds;
    // Captions are added in enum order, so the combo index equals the enum value. Initialize and
    // ReadEditors cast between the two without a lookup table.
    for (int i = 0; i < ArrearsInterestKindCount; ++i)
        kinds << ArrearsKindCaption(static_cast<TArrearsInterestKind>(i));
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"), kinds, 330);
    FCalcDate = AddDate(row, QStringLiteral("Stan na dzień:"));
    // The order of these captions must match TArrearsTaxRate, 0 to 2, because the index is cast to
    // the enum; the same holds for FOrder with its two values.
    FTaxRate = AddCombo(row, QStringLiteral("Stawka:"),
                        {TaxRateCaption(TArrearsTaxRate::atrBasic), TaxRateCaption(TArrearsTaxRate::atrReduced),
                         TaxRateCaption(TArrearsTaxRate::atrIncreased)},
                        250);
    FContractRate = AddNumber(row, QStringLiteral("Stopa umowna (% w skali roku):"), 2, 90);
    FOrder = AddCombo(row, QStringLiteral("Wpłaty po terminie:"),
                      {PaymentOrderCaption(TArrearsPaymentOrder::apoPrincipalFirst), PaymentOrderCaption(TArrearsPaymentOrder::apoInterestFirst)}, 230);
    FRateInfo = AddLabel(settings, QString(), true);
    FRateInfo->setWordWrap(true);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* debtsTab = AddGroup(FTabs, QStringLiteral("Zaległości i wpłaty"), TLayoutDirection::Horizontal);
    TLayoutGroup* debts = AddGroup(debtsTab, QStringLiteral("Zaległości"));
    debtsTab->SetItemStretch(debts, 3);
    TLayoutGroup* debtButtons = AddPanel(debts, TLayoutDirection::Flow);
    AddButton(debtButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddDebtClick(); });
    AddButton(debtButtons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditDebtClick(); });
    AddButton(debtButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDebtClick(); });
    FDebtsView = AddGrid(debts, 220);
    debts->SetItemStretch(FDebtsView, 1);
    SetupReadOnlyGrid(FDebtsView);
    // Carries the debt's index plus 1. Rows are tied to FRequest.Debts through this value and not
    // through their position in the grid.
    AddGridColumn(FDebtsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FDebtsView, QStringLiteral("Zaległość"), TGridValueType::String, 200);
    AddGridDateColumn(FDebtsView, QStringLiteral("Termin płatności"), 90);
    for (const char16_t* caption : {u"Kwota", u"Wpłacono", u"Odsetki", u"Do zapłaty"})
        AddGridAmountColumn(FDebtsView, QString::fromUtf16(caption), 90);
    // Days late of separate debts do not add up to a meaningful figure, so this column is kept out
    // of the totals.
    ExcludeFromAutoSummary(AddGridColumn(FDebtsView, QStringLiteral("Dni zwłoki"), TGridValueType::Integer, 70));
    SetGridStretchColumn(FDebtsView, adcName);

    TLayoutGroup* payments = AddGroup(debtsTab, QStringLiteral("Wpłaty zaległości"));
    debtsTab->SetItemStretch(payments, 1);
    TLayoutGroup* paymentButtons = AddPanel(payments, TLayoutDirection::Flow);
    AddButton(paymentButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddPaymentClick(); });
    AddButton(paymentButtons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditPaymentClick(); });
    AddButton(paymentButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePaymentClick(); });
    FPaymentsView = AddGrid(payments, 220);
    payments->SetItemStretch(FPaymentsView, 1);
    SetupReadOnlyGrid(FPaymentsView);
    AddGridColumn(FPaymentsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FPaymentsView, QStringLiteral("Data wpłaty"), 90);
    AddGridAmountColumn(FPaymentsView, QStringLiteral("Kwota"), 100);

    TLayoutGroup* flowTab = AddGroup(FTabs, QStringLiteral("Obliczenie"));
    FFlowView = AddGrid(flowTab, 260);
    flowTab->SetItemStretch(FFlowView, 1);
    SetupReadOnlyGrid(FFlowView);
    AddGridColumn(FFlowView, QStringLiteral("Zaległość"), TGridValueType::String, 150);
    AddGridColumn(FFlowView, QStringLiteral("Pozycja"), TGridValueType::String, 90);
    AddGridDateColumn(FFlowView, QStringLiteral("Od"), 85);
    AddGridDateColumn(FFlowView, QStringLiteral("Do"), 85);
    ExcludeFromAutoSummary(AddGridColumn(FFlowView, QStringLiteral("Dni"), TGridValueType::Integer, 50));
    // The same principal appears again in each period and event of a debt, so a sum would count it
    // many times over; a sum of rates would mean nothing either.
    ExcludeFromAutoSummary(AddGridAmountColumn(FFlowView, QStringLiteral("Kwota zaległości"), 100));
    ExcludeFromAutoSummary(AddGridAmountColumn(FFlowView, QStringLiteral("Stawka %"), 70));
    for (const char16_t* caption : {u"Odsetki", u"Wpłata", u"Na odsetki", u"Na zaległość"})
        AddGridAmountColumn(FFlowView, QString::fromUtf16(caption), 90);
    AddGridColumn(FFlowView, QStringLiteral("Uwagi"), TGridValueType::String, 220);
    SetGridStretchColumn(FFlowView, afcNotes);

    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The printer and both entry dialogs are held as functions, so they can be replaced without
    // touching the click handlers. An empty one is allowed: the handlers and Print test before
    // calling.
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FDebtEditor = TfrmArrearsEntry::EditDebt;
    FPaymentEditor = TfrmArrearsEntry::EditPayment;

    for (TFilterComboBox* combo : {FKind, FTaxRate, FOrder})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { EditorChanged(); });
    connect(FContractRate, &TNumberEdit::ValueChanged, this, [this] { EditorChanged(); });
    connect(FCalcDate, &TDateEdit::DateChanged, this, [this] { EditorChanged(); });
    // Moving to another debt shows that debt's payments. FillDebts and FocusDebt raise FLoading to
    // mute this handler, so their callers need an explicit FillPayments.
    FDebtsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            FillPayments();
    };
    BindGridActions(FDebtsView, {[this] { EditDebtClick(); }, nullptr, nullptr});
    BindGridActions(FPaymentsView, {[this] { EditPaymentClick(); }, nullptr, nullptr});

    FLoading = false;
    // Gives the window a complete, empty state for use before real data arrives: no debts, no
    // rates, and day 0, which Initialize turns into today.
    Initialize(TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, 0), TArrearsRateTimeline());
}

// Replaces all data of the window and may be called again at any time. The request goes into the
// editors before Recalculate, since Recalculate starts by reading the editors back into FRequest
// and would otherwise overwrite the new settings with the old ones.
void TfrmArrearsInterest::Initialize(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ARates)
{
    FRequest = ARequest;
    FRates = ARates;
    if (FRequest.CalculationDate <= 0)
        FRequest.CalculationDate = Date();
    const QString title = FRequest.Title.trimmed();
    SetTitle(QStringLiteral("Kalkulator odsetek"), title.isEmpty() ? ArrearsDefaultSubtitle : title);
    // Without this guard, setting FKind would fire EditorChanged, and ReadEditors would then
    // replace the tax rate, payment order, contract rate and day just received with what the other
    // editors still show.
    FLoading = true;
    try {
        FKind->setCurrentIndex(static_cast<int>(FRequest.Kind));
        FTaxRate->setCurrentIndex(static_cast<int>(FRequest.TaxRate));
        FOrder->setCurrentIndex(static_cast<int>(FRequest.PaymentOrder));
        FContractRate->SetValue(FRequest.ContractRate.ToDouble());
        ArrearsSetEditDay(FCalcDate, FRequest.CalculationDate);
    } catch (...) {
        // Lowered before the exception travels on; if it stayed raised, the window would ignore
        // every later edit.
        FLoading = false;
        throw;
    }
    FLoading = false;
    UpdateKindControls();
    Recalculate();
    // Focuses the first debt so that the payments grid and the payment buttons have a debt to work
    // on at once.
    if (!FRequest.Debts.isEmpty())
        FocusDebt(0);
}

// Copies the settings from the editors to FRequest; the title and debts are not touched. A combo
// without a selection has index -1, which fails the range test, so the previous value stays.
void TfrmArrearsInterest::ReadEditors()
{
    const int kind = FKind->currentIndex();
    if (kind >= 0 && kind < ArrearsInterestKindCount)
        FRequest.Kind = static_cast<TArrearsInterestKind>(kind);
    const int rate = FTaxRate->currentIndex();
    if (rate >= 0 && rate <= 2)
        FRequest.TaxRate = static_cast<TArrearsTaxRate>(rate);
    const int order = FOrder->currentIndex();
    if (order >= 0 && order <= 1)
        FRequest.PaymentOrder = static_cast<TArrearsPaymentOrder>(order);
    FRequest.ContractRate = FContractRate->AsCurrency();
    const TDateTime day = ArrearsEditDay(FCalcDate);
    // A cleared date means today, so the calculation always has a day, though the editor itself
    // remains empty.
    FRequest.CalculationDate = day > 0 ? day : Date();
}

// Shows the settings that matter for the chosen kind. Hidden editors keep their values and
// ReadEditors still reads them, so switching from the contract kind to another and back brings the
// same rate again.
void TfrmArrearsInterest::UpdateKindControls()
{
    const TArrearsInterestKind kind = FRequest.Kind;
    SetControlVisible(FTaxRate, kind == TArrearsInterestKind::aikTax);
    SetControlVisible(FContractRate, kind == TArrearsInterestKind::aikContract);
    SetControlVisible(FOrder, !IsTaxArrearsKind(kind));
}

void TfrmArrearsInterest::EditorChanged()
{
    if (FLoading)
        return;
    // Has to come first, because UpdateKindControls decides by FRequest.Kind and not by the combo.
    ReadEditors();
    UpdateKindControls();
    Recalculate();
}

// Builds the line under the settings from the rate on the calculation day alone. Periods in the
// calculation carry their own rates, so those may differ from the one shown here. In the format
// text %s%% gives the rate followed by a single percent sign.
void TfrmArrearsInterest::RebuildRateInfo()
{
    const TDateTime day = FRequest.CalculationDate;
    QString text;
    Currency rate;
    if (TryGetArrearsRate(FRequest, FRates, day, rate))
        text = Format(QStringLiteral("Stawka w dniu %s: %s%% w skali roku. "), DateToText(day), FormatArrearsRate(rate));
    else
        text = Format(QStringLiteral("Brak stawki w dniu %s - zaktualizuj wskaźniki. "), DateToText(day));
    Currency threshold;
    // The threshold sentence is added just for kinds treated as tax and just when a threshold is
    // found for the day; otherwise it is left out instead of showing a zero limit.
    if (FRequest.Kind == TArrearsInterestKind::aikContract)
        text += QStringLiteral("Stopa umowna nie wyższa niż odsetki maksymalne za opóźnienie. ");
    else if (IsTaxArrearsKind(FRequest.Kind) && TryGetArrearsThreshold(FRequest.Kind, day, FRates, threshold))
        text += Format(QStringLiteral("Odsetki zaokrąglane do pełnych złotych, do %s zł nie nalicza się; wpłata po terminie dzielona "
                                      "proporcjonalnie na zaległość i odsetki. "),
                       FormatArrearsAmount(threshold));
    text += QStringLiteral("Podstawa: ") + ArrearsKindLegalBasis(FRequest.Kind) + QLatin1Char('.');
    FRateInfo->setText(text);
}

// Central refresh behind every change. It returns whether the calculation succeeded, which Print
// relies on. On failure the debts and payments stay on screen, the summary is cleared and the
// reason goes to the status line.
bool TfrmArrearsInterest::Recalculate()
{
    ReadEditors();
    RebuildRateInfo();
    FCalc = CalculateArrearsInterest(FRequest, FRates);
    const bool valid = FCalc.IsValid();
    // Read before FillDebts, which rebuilds the rows and may move the focus. The grid still holds
    // the old ids here: after the last of three debts is removed, focused id 3 exceeds the new
    // size 2, so the result is -1 and no focus is restored.
    const int focused = FocusedDebt();
    FillDebts();
    if (focused >= 0)
        FocusDebt(focused);
    // FocusDebt has already done this when a debt was focused; the call is needed for the other
    // case, to empty the payments grid.
    FillPayments();
    FillFlow();
    if (valid) {
        FSummary->setText(FCalc.Summary());
        if (FCalc.Warnings.isEmpty())
            SetStatus(QString());
        else
            SetStatus(FCalc.Warnings.join(QLatin1Char(' ')), true);
    } else {
        FSummary->clear();
        SetStatus(FCalc.Error, true);
    }
    return valid;
}

// Rows come from FRequest and not from FCalc, so what the user entered remains visible when the
// calculation fails; the calculated columns are then blank.
void TfrmArrearsInterest::FillDebts()
{
    // The earlier state is saved and put back, instead of simply setting false, so a call made
    // during loading does not switch the handlers on too early.
    const bool loading = FLoading;
    FLoading = true;
    FDebtsView->BeginUpdate();
    SetGridRowCount(FDebtsView, static_cast<int>(FRequest.Debts.size()));
    for (int i = 0; i < FRequest.Debts.size(); ++i) {
        const TArrearsDebt& d = FRequest.Debts.at(i);
        SetGridValue(FDebtsView, i, adcId, i + 1);
        SetGridValue(FDebtsView, i, adcName, FCalc.DebtName(i));
        SetGridDate(FDebtsView, i, adcDue, d.DueDate);
        SetGridValue(FDebtsView, i, adcAmount, ArrearsMoney(d.Amount));
        SetGridValue(FDebtsView, i, adcPaid, ArrearsMoneyOrEmpty(d.PaidAmount()));
        if (FCalc.IsValid() && i < FCalc.Debts.size()) {
            const TArrearsDebtResult& r = FCalc.Debts.at(i);
            SetGridValue(FDebtsView, i, adcInterest, ArrearsMoney(r.Interest));
            // A negative unpaid principal is an overpayment and must not reduce the interest still
            // due: with -50.00 principal and 12.00 interest the cell shows 12.00, not -38.00.
            SetGridValue(FDebtsView, i, adcToPay, ArrearsMoney(r.InterestUnpaid + std::max(r.PrincipalUnpaid, Currency())));
            SetGridValue(FDebtsView, i, adcDays, r.DaysLate);
        } else {
            for (int c : {adcInterest, adcToPay, adcDays})
                SetGridValue(FDebtsView, i, c, QVariant());
        }
    }
    FDebtsView->EndUpdate();
    FLoading = loading;
}

// Shows the payments of the focused debt, or no rows when no debt is focused. Ids are the index in
// that debt's list plus 1, so they are valid just as long as the same debt stays focused.
void TfrmArrearsInterest::FillPayments()
{
    const int debt = FocusedDebt();
    const QList<TArrearsPayment> payments = debt >= 0 ? FRequest.Debts.at(debt).Payments : QList<TArrearsPayment>();
    FPaymentsView->BeginUpdate();
    SetGridRowCount(FPaymentsView, static_cast<int>(payments.size()));
    for (int i = 0; i < payments.size(); ++i) {
        SetGridValue(FPaymentsView, i, apcId, i + 1);
        SetGridDate(FPaymentsView, i, apcDate, payments.at(i).PaymentDate);
        SetGridValue(FPaymentsView, i, apcAmount, ArrearsMoney(payments.at(i).Amount));
    }
    FPaymentsView->EndUpdate();
}

// Merges the periods and events of FCalc into one chronological list for each debt, fills the grid
// from it and collects the same rows as text in FFlowPrintRows for printing.
void TfrmArrearsInterest::FillFlow()
{
    QList<TFlowRow> rows;
    // A period is placed by its last day, not its first, so that it comes before the event that
    // closes it.
    for (int i = 0; i < FCalc.Periods.size(); ++i)
        rows.append({FCalc.Periods.at(i).DebtIndex, FCalc.Periods.at(i).ToDate, 0, i, -1});
    for (int i = 0; i < FCalc.Events.size(); ++i)
        rows.append({FCalc.Events.at(i).DebtIndex, FCalc.Events.at(i).EventDate, 1, -1, i});
    // Insertion sort: stable, so a period ending on a payment day stays before that payment.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const TFlowRow row = rows.at(i);
        qsizetype j = i - 1;
        // Compares debt, then day, then Order. Equal rows are not "after" one another, so they
        // keep the order in which they were appended.
        auto after = [](const TFlowRow& A, const TFlowRow& B) {
            if (A.Debt != B.Debt)
                return A.Debt > B.Debt;
            if (A.Day != B.Day)
                return A.Day > B.Day;
            return A.Order > B.Order;
        };
        // Shifts later rows one place down until the gap for the current row is found. With
        // periods ending on days 10 and 31 and a payment on day 20, the list starts as 10, 31, 20;
        // the row of day 31 moves down and the result is 10, 20, 31.
        while (j >= 0 && after(rows.at(j), row)) {
            rows[j + 1] = rows.at(j);
            --j;
        }
        rows[j + 1] = row;
    }
    // Taken from the request stored with the result, so the layout matches the figures being
    // shown. For tax-like kinds the interest column is filled from events, for the others from
    // periods, so the two never both add to its total.
    const bool taxLike = IsTaxArrearsKind(FCalc.Request.Kind);
    FFlowPrintRows.clear();
    FFlowView->BeginUpdate();
    SetGridRowCount(FFlowView, static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TFlowRow& row = rows.at(r);
        QVariant cells[12];
        TDateTime from = 0, to = 0;
        cells[afcDebt] = FCalc.DebtName(row.Debt);
        if (row.Event >= 0) {
            const TArrearsEvent& e = FCalc.Events.at(row.Event);
            cells[afcItem] = e.Kind == TArrearsEventKind::aekBalance ? QStringLiteral("Stan na dzień") : QStringLiteral("Wpłata");
            to = e.EventDate;
            cells[afcPrincipal] = ArrearsMoney(e.PrincipalAfter);
            if (taxLike)
                cells[afcInterest] = ArrearsMoneyOrEmpty(e.Interest);
            cells[afcPayment] = ArrearsMoneyOrEmpty(e.Amount);
            cells[afcToInterest] = ArrearsMoneyOrEmpty(e.ToInterest);
            cells[afcToPrincipal] = ArrearsMoneyOrEmpty(e.ToPrincipal);
            QString note = e.Note;
            // Interest still owed after the event is appended to its note with a semicolon, or
            // stands alone when the note is blank.
            if (e.InterestUnpaidAfter > Currency()) {
                const QString unpaid = QStringLiteral("odsetki do zapłaty ") + FormatArrearsAmount(e.InterestUnpaidAfter);
                note = note.trimmed().isEmpty() ? unpaid : note + QStringLiteral("; ") + unpaid;
            }
            cells[afcNotes] = note.trimmed();
        } else {
            const TArrearsPeriod& p = FCalc.Periods.at(row.Period);
            cells[afcItem] = QStringLiteral("Okres");
            from = p.FromDate;
            to = p.ToDate;
            cells[afcDays] = p.Days;
            cells[afcPrincipal] = ArrearsMoney(p.Principal);
            cells[afcRate] = ArrearsMoney(p.Rate);
            // The interest of a tax-like period is not yet rounded, so it goes into the notes and
            // stays out of the summed column; the event carries the amount that counts.
            if (taxLike) {
                cells[afcNotes] = Format(QStringLiteral("odsetki okresu %s (przed zaokrągleniem)"), FormatArrearsAmount(p.Interest));
            } else {
                cells[afcInterest] = ArrearsMoney(p.Interest);
                cells[afcNotes] = p.Note;
            }
        }
        // The date cells are skipped because from and to are plain days, not variants, and are
        // written through SetGridDate below. For an event from stays 0, as it has a single day.
        for (int c = 0; c < 12; ++c)
            if (c != afcFrom && c != afcTo)
                SetGridValue(FFlowView, r, c, cells[c]);
        SetGridDate(FFlowView, r, afcFrom, from);
        SetGridDate(FFlowView, r, afcTo, to);
        // Five texts here and six amounts below make eleven cells, matching the eleven columns of
        // the second section in ToPrintDocument. The notes are not printed. A change of columns
        // has to be made in both methods.
        QStringList printed{cells[afcDebt].toString(), cells[afcItem].toString(), PrintDate(from), PrintDate(to),
                            cells[afcDays].isNull() ? QString() : QString::number(cells[afcDays].toInt())};
        for (int c : {afcPrincipal, afcRate, afcInterest, afcPayment, afcToInterest, afcToPrincipal})
            printed << ArrearsPrintMoney(cells[c]);
        FFlowPrintRows.append(printed);
    }
    FFlowView->EndUpdate();
}

// Returns the index in FRequest.Debts, or -1. An empty id cell reads as 0 and is refused, and so
// is an id beyond the list, which occurs while the grid still shows rows from before a deletion.
int TfrmArrearsInterest::FocusedDebt() const
{
    const int row = FocusedGridRow(FDebtsView);
    if (row < 0)
        return -1;
    const int id = GetGridValue(FDebtsView, row, adcId).toInt();
    return id < 1 || id > FRequest.Debts.size() ? -1 : id - 1;
}

// A result of 0 or more also proves that a debt is focused, so callers may then use FocusedDebt
// without a second test.
int TfrmArrearsInterest::FocusedPayment() const
{
    const int debt = FocusedDebt();
    if (debt < 0)
        return -1;
    const int row = FocusedGridRow(FPaymentsView);
    if (row < 0)
        return -1;
    const int id = GetGridValue(FPaymentsView, row, apcId).toInt();
    return id < 1 || id > FRequest.Debts.at(debt).Payments.size() ? -1 : id - 1;
}

// Finds the row by id, AIndex + 1, with the focus handler muted, and then fills the payments once
// itself. They are refreshed even when the row is not found, and the result tells which case it
// was.
bool TfrmArrearsInterest::FocusDebt(int AIndex)
{
    const bool loading = FLoading;
    FLoading = true;
    const bool found = LocateGridRow(FDebtsView, AIndex + 1, adcId);
    FLoading = loading;
    FillPayments();
    return found;
}

int TfrmArrearsInterest::AddDebt(const QString& ADescription, Currency AAmount, TDateTime ADueDate)
{
    const int index = FRequest.AddDebt(ADescription, AAmount, ADueDate);
    Recalculate();
    // Must follow Recalculate, which puts the focus back on the debt that was current before.
    FocusDebt(index);
    return index;
}

// Changes the debt in place, so its payments and its index stay the same. An index outside the
// list is ignored. Any time of day is cut off, as the calculation works with whole days.
void TfrmArrearsInterest::UpdateDebt(int AIndex, const QString& ADescription, Currency AAmount, TDateTime ADueDate)
{
    if (AIndex < 0 || AIndex >= FRequest.Debts.size())
        return;
    TArrearsDebt& d = FRequest.Debts[AIndex];
    d.Description = ADescription.trimmed();
    d.Amount = AAmount;
    d.DueDate = DateOf(ADueDate);
    Recalculate();
    FocusDebt(AIndex);
}

void TfrmArrearsInterest::DeleteDebt(int AIndex)
{
    if (AIndex < 0 || AIndex >= FRequest.Debts.size())
        return;
    FRequest.Debts.removeAt(AIndex);
    Recalculate();
    // With the list empty the minimum below would be -1, so the payments grid is just cleared.
    // Otherwise the focus stays at the same index or falls back to the last debt: removing index 2
    // of three gives min(2, 1) = 1.
    if (FRequest.Debts.isEmpty())
        FillPayments();
    else
        FocusDebt(std::min<int>(AIndex, static_cast<int>(FRequest.Debts.size()) - 1));
}

// Returns the new payment's index, or -1 for a wrong debt; the test here comes before
// FRequest.AddPayment, which raises an exception for such an index.
int TfrmArrearsInterest::AddPayment(int ADebt, TDateTime ADate, Currency AAmount)
{
    if (ADebt < 0 || ADebt >= FRequest.Debts.size())
        return -1;
    FRequest.AddPayment(ADebt, ADate, AAmount);
    const int index = static_cast<int>(FRequest.Debts.at(ADebt).Payments.size()) - 1;
    Recalculate();
    FocusDebt(ADebt);
    // Works only after FocusDebt, since that call fills the payments grid with the rows of this
    // debt.
    LocateGridRow(FPaymentsView, index + 1, apcId);
    return index;
}

void TfrmArrearsInterest::UpdatePayment(int ADebt, int APayment, TDateTime ADate, Currency AAmount)
{
    // The order of the tests matters: the payment index is compared with the debt's list only once
    // the debt index is known to be valid.
    if (ADebt < 0 || ADebt >= FRequest.Debts.size() || APayment < 0 || APayment >= FRequest.Debts.at(ADebt).Payments.size())
        return;
    FRequest.Debts[ADebt].Payments[APayment] = {DateOf(ADate), AAmount};
    Recalculate();
    FocusDebt(ADebt);
    LocateGridRow(FPaymentsView, APayment + 1, apcId);
}

void TfrmArrearsInterest::DeletePayment(int ADebt, int APayment)
{
    if (ADebt < 0 || ADebt >= FRequest.Debts.size() || APayment < 0 || APayment >= FRequest.Debts.at(ADebt).Payments.size())
        return;
    FRequest.Debts[ADebt].Payments.removeAt(APayment);
    Recalculate();
    FocusDebt(ADebt);
}

void TfrmArrearsInterest::AddDebtClick()
{
    // Starts without a date and with a zero amount, both of which the entry dialog refuses, so the
    // user has to fill them in.
    TArrearsDebt debt;
    if (FDebtEditor && FDebtEditor(debt, QStringLiteral("Nowa zaległość")))
        AddDebt(debt.Description, debt.Amount, debt.DueDate);
}

void TfrmArrearsInterest::EditDebtClick()
{
    const int index = FocusedDebt();
    if (index < 0) {
        SetStatus(QStringLiteral("Wskaż zaległość na liście."), true);
        return;
    }
    // The dialog works on a copy, so FRequest changes only through UpdateDebt, which also
    // recalculates.
    TArrearsDebt debt = FRequest.Debts.at(index);
    if (FDebtEditor && FDebtEditor(debt, QStringLiteral("Zmiana zaległości")))
        UpdateDebt(index, debt.Description, debt.Amount, debt.DueDate);
}

void TfrmArrearsInterest::DeleteDebtClick()
{
    const int index = FocusedDebt();
    if (index < 0) {
        SetStatus(QStringLiteral("Wskaż zaległość na liście."), true);
        return;
    }
    DeleteDebt(index);
}

void TfrmArrearsInterest::AddPaymentClick()
{
    const int debt = FocusedDebt();
    if (debt < 0) {
        SetStatus(QStringLiteral("Najpierw dodaj albo wskaż zaległość, której dotyczy wpłata."), true);
        return;
    }
    // Proposes the calculation day as the payment date; the zero amount still has to be replaced
    // before the dialog accepts it.
    TArrearsPayment payment{FRequest.CalculationDate, Currency()};
    if (FPaymentEditor && FPaymentEditor(payment, QStringLiteral("Nowa wpłata - ") + FCalc.DebtName(debt)))
        AddPayment(debt, payment.PaymentDate, payment.Amount);
}

void TfrmArrearsInterest::EditPaymentClick()
{
    const int debt = FocusedDebt();
    const int index = FocusedPayment();
    // Testing the payment alone is enough, because FocusedPayment returns -1 when no debt is
    // focused; debt is therefore valid below.
    if (index < 0) {
        SetStatus(QStringLiteral("Wskaż wpłatę na liście."), true);
        return;
    }
    TArrearsPayment payment = FRequest.Debts.at(debt).Payments.at(index);
    if (FPaymentEditor && FPaymentEditor(payment, QStringLiteral("Zmiana wpłaty - ") + FCalc.DebtName(debt)))
        UpdatePayment(debt, index, payment.PaymentDate, payment.Amount);
}

void TfrmArrearsInterest::DeletePaymentClick()
{
    const int index = FocusedPayment();
    if (index < 0) {
        SetStatus(QStringLiteral("Wskaż wpłatę na liście."), true);
        return;
    }
    DeletePayment(FocusedDebt(), index);
}

// Builds two sections, the debts with totals and the course of the calculation, from FCalc and
// FFlowPrintRows. It calculates nothing, so Recalculate must have run after the last change, as
// Print ensures.
TPrintDocument TfrmArrearsInterest::ToPrintDocument() const
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Obliczenie odsetek"),
                                              QStringLiteral("stan na dzień ") + PrintDate(FCalc.CalculationDate), true);
    const TArrearsInterestRequest& q = FCalc.Request;
    const QString title = q.Title.trimmed();
    TPrintSection s = TPrintSection::Make(title.isEmpty() ? QStringLiteral("Odsetki od zaległości") : title);
    s.AddPair(QStringLiteral("Rodzaj odsetek"), ArrearsKindName(q.Kind));
    s.AddPair(QStringLiteral("Podstawa prawna"), ArrearsKindLegalBasis(q.Kind));
    // Settings are printed under the same conditions as UpdateKindControls shows them, so a value
    // left in a hidden editor does not appear on paper.
    if (q.Kind == TArrearsInterestKind::aikTax)
        s.AddPair(QStringLiteral("Stawka"), TaxRateCaption(q.TaxRate));
    if (q.Kind == TArrearsInterestKind::aikContract)
        s.AddPair(QStringLiteral("Stopa umowna"), FormatArrearsRate(q.ContractRate) + QStringLiteral("% w skali roku"));
    if (!IsTaxArrearsKind(q.Kind))
        s.AddPair(QStringLiteral("Wpłaty po terminie"), PaymentOrderCaption(q.PaymentOrder));
    s.AddColumn(QStringLiteral("Zaległość"), 24, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Termin płatności"), 11, TPrintAlign::paCenter);
    for (const char16_t* caption : {u"Kwota", u"Wpłacono"})
        s.AddColumn(QString::fromUtf16(caption), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Dni zwłoki"), 8, TPrintAlign::paRight);
    for (const char16_t* caption : {u"Odsetki", u"Odsetki do zapłaty", u"Zaległość do zapłaty"})
        s.AddColumn(QString::fromUtf16(caption), 11, TPrintAlign::paRight);
    // Each row has eight cells in the order of the columns above. An overpaid debt prints 0 as
    // unpaid principal instead of a negative amount.
    for (const TArrearsDebtResult& d : FCalc.Debts)
        s.AddRow({d.Description, PrintDate(d.DueDate), PrintAmount(d.Amount), PrintAmount(d.Paid), QString::number(d.DaysLate),
                  PrintAmount(d.Interest), PrintAmount(d.InterestUnpaid), PrintAmount(std::max(d.PrincipalUnpaid, Currency()))});
    // Also eight cells: the label, four blanks for the due date, amount, paid and days columns,
    // and three totals taken from the result, not summed from the printed rows.
    s.AddTotal({QStringLiteral("Razem ") + q.CurrencyText(), QString(), QString(), QString(), QString(), PrintAmount(FCalc.Interest),
                PrintAmount(FCalc.InterestUnpaid), PrintAmount(FCalc.PrincipalUnpaid)});
    s.Notes = FCalc.Summary();
    if (!FCalc.Warnings.isEmpty())
        s.Notes += QStringLiteral("\r\n") + FCalc.Warnings.join(QStringLiteral("\r\n"));
    AddPrintSection(doc, s);

    TPrintSection flow = TPrintSection::Make(QStringLiteral("Przebieg obliczenia"));
    flow.AddColumn(QStringLiteral("Zaległość"), 18, TPrintAlign::paLeft);
    flow.AddColumn(QStringLiteral("Pozycja"), 9, TPrintAlign::paLeft);
    flow.AddColumn(QStringLiteral("Od"), 9, TPrintAlign::paCenter);
    flow.AddColumn(QStringLiteral("Do"), 9, TPrintAlign::paCenter);
    flow.AddColumn(QStringLiteral("Dni"), 5, TPrintAlign::paRight);
    flow.AddColumn(QStringLiteral("Kwota zaległości"), 10, TPrintAlign::paRight);
    flow.AddColumn(QStringLiteral("Stawka %"), 6, TPrintAlign::paRight);
    for (const char16_t* caption : {u"Odsetki", u"Wpłata", u"Na odsetki", u"Na zaległość"})
        flow.AddColumn(QString::fromUtf16(caption), 9, TPrintAlign::paRight);
    for (const QStringList& row : FFlowPrintRows)
        flow.AddRow(row);
    AddPrintSection(doc, flow);
    return doc;
}

// Recalculates first, so the printout agrees with the editors, and returns false when the
// calculation fails, no printer function is set or an Exception is raised. In each case the reason
// is left in the status line.
bool TfrmArrearsInterest::Print()
{
    if (!Recalculate())
        return false;
    try {
        const TPrintDocument doc = ToPrintDocument();
        if (!FPrinter) {
            SetStatus(QStringLiteral("Brak wydruku w tym oknie."), true);
            return false;
        }
        FPrinter(doc);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

// Shows the window modally and returns once it is closed. The form works on its own copy of the
// request, so the caller's ARequest is unchanged and the user's edits end with the window.
void TfrmArrearsInterest::Execute(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ARates)
{
    TfrmArrearsInterest form(nullptr);
    form.Initialize(ARequest, ARates);
    form.exec();
}
