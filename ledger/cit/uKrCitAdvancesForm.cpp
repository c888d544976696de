/*
 * Shows the advances of one fiscal year and lets the user save, delete, pay and transfer them,
 * reckon interest and maintain the adjustments behind them. Choosing a year sets FYear and runs
 * Recalculate, which reloads the lists and fills the grids from them; the statement and the
 * automatic adjustments follow the focused advance. Actions find their record through the number
 * kept in the focused row, so lists and grids have to be refilled together. Those that change the
 * store write first, then recalculate and look the record up again. Advances are saved from the
 * earliest period on and deleted from the latest back.
 */
#include "ledger/cit/uKrCitAdvancesForm.h"

#include "db/uAppDateText.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/cit/uKrCitTransfer.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace {

const QString CitAdvancesTitle = QStringLiteral("Zaliczki CIT");

// These are column positions, counted from 0 in the order in which the constructor adds the
// columns. A column added or moved there needs the same change here, or values land under the
// wrong heading: cacToPay is 12 because twelve columns are added before it.
enum { cacNr, cacFrom, cacTo, cacRevenue, cacCosts, cacIncome, cacLoss, cacDeductions, cacBase, cacRate, cacTax, cacPrevious,
       cacToPay, cacDue, cacState, cacDocument };
enum { cscNr, cscItem, cscAmount };
enum { cjcId, cjcPeriod, cjcKind, cjcSource, cjcAmount, cjcOrigin, cjcDescription };
enum { cucNr, cucMonth, cucProvider, cucKind, cucSource, cucAmount, cucEffect, cucDescription };

// Called from the initialiser list, so that a missing repository raises before the constructor's
// body reads the years from it.
TKrRepository* CitAdvancesRequireStores(TKrRepository* ABooks, TKrCitRepository* ACit)
{
    if (!ABooks || !ACit)
        throw EArgumentNilException(QStringLiteral("Okno zaliczek CIT wymaga repozytoriów ksiąg i CIT."));
    return ABooks;
}

// An amount column takes part in the grid's automatic totals unless it is excluded, which is what
// the unsummed ones ask for here.
TGridColumn* CitAdvancesAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASummed)
{
    TGridColumn* c = AddGridAmountColumn(AView, ACaption, AWidth);
    if (!ASummed)
        ExcludeFromAutoSummary(c);
    return c;
}

// The calculation runs on the main thread: the frame shows that it is busy meanwhile.
class TCitAdvancesWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set has to be restored once. The
    // destructor does it on every way out of the scope, including an exception.
    TCitAdvancesWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCitAdvancesWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    TCitAdvancesWaitCursor(const TCitAdvancesWaitCursor&) = delete;
    TCitAdvancesWaitCursor& operator=(const TCitAdvancesWaitCursor&) = delete;
};

} // namespace

// Builds all controls before the first calculation: SelectYear at the end fills the grids, the
// summary and the buttons, so they must exist by then.
TfrmKrCitAdvances::TfrmKrCitAdvances(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                                     const TKrCitAccess& AAccess, std::shared_ptr<IKrTurnoverSource> ATurnovers, qint32 AYearId)
    : TAppCodeForm(AOwner, CitAdvancesTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FBooks(CitAdvancesRequireStores(ABooks, ACit)), FCit(ACit), FCompany(ACompany), FAccess(AAccess),
      FCalculator(std::make_unique<TKrCitCalculator>(ABooks, ACit, std::move(ATurnovers)))
{
    // A new adjustment, with id 0, asks for the right to add and a stored one for the right to
    // edit. The lambda reads FYear when it is called, so it works with the year chosen at that
    // moment.
    FAdjustmentEditor = [this](TKrCitAdjustment& AAdjustment) {
        return TfrmKrCitAdjustment::Execute(FCit, FYear, AAdjustment, FAccess.UserName,
                                            AAdjustment.Id != 0 ? FAccess.CanEdit() : FAccess.CanAdd());
    };
    // The actions test this function and the adjustment editor before calling them; without a
    // confirmation function the question counts as answered with no.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, CitAdvancesTitle, false, QStringLiteral("Tak")); };
    FClock = [] { return Date(); };
    // The providers see the window's day.
    FCalculator->SetClock([this] { return Today(); });

    setWindowTitle(CitAdvancesTitle);
    resize(1120, 620);
    FYears = FBooks->GetYears(FCompany.Id);
    QStringList years;
    for (const TKrYear& y : FYears)
        years << y.DisplayName();

    TLayoutGroup* bar = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(bar, QStringLiteral("Rok:"), years, 110);
    FApprovedOnly = AddCheck(bar, QStringLiteral("Tylko zatwierdzone"));
    FApprovedOnly->setToolTip(QStringLiteral("Obroty kont bez dokumentów księgowych w buforze"));

    // The buttons stand in two panels on the same bar, and ShowTabTools shows the one that belongs
    // to the current page.
    FAdvanceTools = AddPanel(bar, TLayoutDirection::Flow);
    // The success message appears only when the calculation went through; otherwise the error text
    // set by Recalculate stays in the status line.
    FRecalculateButton = AddButton(FAdvanceTools, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] {
        if (Recalculate())
            SetStatus(QStringLiteral("Przeliczono zaliczki roku."));
    });
    FSaveButton = AddButton(FAdvanceTools, QStringLiteral("Zapisz zaliczkę"), TAppIcon::aiSave, [this] { SaveAdvance(); });
    FDeleteButton = AddButton(FAdvanceTools, QStringLiteral("Usuń zapis"), TAppIcon::aiDelete, [this] { DeleteAdvance(); });
    FPaidButton = AddButton(FAdvanceTools, QStringLiteral("Zapłacona"), TAppIcon::aiOk, [this] { TogglePaid(); });
    FTransferButton = AddButton(FAdvanceTools, QStringLiteral("Przelew"), TAppIcon::aiBilling, [this] { CreateTransfer(); });
    FTransferButton->setToolTip(QStringLiteral("Przelew podatkowy zapisanej zaliczki na mikrorachunek (moduł Przelewy)"));
    FInterestButton = AddButton(FAdvanceTools, QStringLiteral("Odsetki"), TAppIcon::aiPercent, [this] { OpenInterest(); });
    FInterestButton->setToolTip(QStringLiteral("Kalkulator odsetek za zwłokę od zaliczki zaznaczonego okresu - kwota zaliczki od "
                                               "terminu płatności i zapłata, stan na dziś"));

    FAdjustmentTools = AddPanel(bar, TLayoutDirection::Flow);
    FAddAdjustmentButton = AddButton(FAdjustmentTools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAdjustment(); });
    FEditAdjustmentButton = AddButton(FAdjustmentTools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAdjustment(); });
    FDeleteAdjustmentButton = AddButton(FAdjustmentTools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAdjustment(); });

    FSummary = AddSummaryLabel(bar);
    FSummary->setWordWrap(true);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    // The order of the four pages matters: ShowTabTools recognises the adjustments by page index
    // 2.
    TLayoutGroup* advancesTab = AddGroup(FTabs, QStringLiteral("Zaliczki"));
    TLayoutGroup* statementTab = AddGroup(FTabs, QStringLiteral("Wyliczenie"));
    TLayoutGroup* adjustmentsTab = AddGroup(FTabs, QStringLiteral("Korekty"));
    TLayoutGroup* autoTab = AddGroup(FTabs, QStringLiteral("Korekty automatyczne"));

    FAdvancesView = AddGrid(advancesTab, 300);
    advancesTab->SetItemStretch(FAdvancesView, 1);
    SetupReadOnlyGrid(FAdvancesView);
    // This column has no width and holds the period number, by which SelectedAdvance finds the
    // record behind the focused row. The adjustments grid does the same with the id.
    AddGridColumn(FAdvancesView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FAdvancesView, QStringLiteral("Okres od"), 85);
    AddGridDateColumn(FAdvancesView, QStringLiteral("Okres do"), 85);
    // Year-to-date figures: only the amounts to pay add up over the periods.
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Przychody"), 105, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Koszty"), 105, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Dochód"), 105, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Strata odliczona"), 105, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Odliczenia"), 105, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Podstawa"), 105, false);
    AddGridColumn(FAdvancesView, QStringLiteral("Stawka"), TGridValueType::String, 55);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Podatek"), 100, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Zaliczki wcześniejsze"), 100, false);
    CitAdvancesAmountColumn(FAdvancesView, QStringLiteral("Do zapłaty"), 100, true);
    AddGridDateColumn(FAdvancesView, QStringLiteral("Termin"), 85);
    AddGridColumn(FAdvancesView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FAdvancesView, QStringLiteral("Dekret"), TGridValueType::String, 110);

    FStatementView = AddGrid(statementTab, 300);
    statementTab->SetItemStretch(FStatementView, 1);
    SetupReadOnlyGrid(FStatementView);
    AddGridColumn(FStatementView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FStatementView, QStringLiteral("Pozycja"), TGridValueType::String, 420);
    CitAdvancesAmountColumn(FStatementView, QStringLiteral("Kwota"), 140, true);
    SetGridStretchColumn(FStatementView, cscItem);

    FAdjustmentsView = AddGrid(adjustmentsTab, 300);
    adjustmentsTab->SetItemStretch(FAdjustmentsView, 1);
    SetupReadOnlyGrid(FAdjustmentsView);
    AddGridColumn(FAdjustmentsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridMonthColumn(FAdjustmentsView, QStringLiteral("Okres"), 80);
    AddGridColumn(FAdjustmentsView, QStringLiteral("Rodzaj"), TGridValueType::String, 220);
    AddGridColumn(FAdjustmentsView, QStringLiteral("Źródło przychodów"), TGridValueType::String, 200);
    CitAdvancesAmountColumn(FAdjustmentsView, QStringLiteral("Kwota"), 110, true);
    AddGridColumn(FAdjustmentsView, QStringLiteral("Pochodzenie"), TGridValueType::String, 120);
    AddGridColumn(FAdjustmentsView, QStringLiteral("Opis"), TGridValueType::String, 280);
    SetGridStretchColumn(FAdjustmentsView, cjcDescription);

    FAutoView = AddGrid(autoTab, 300);
    autoTab->SetItemStretch(FAutoView, 1);
    SetupReadOnlyGrid(FAutoView);
    AddGridColumn(FAutoView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridMonthColumn(FAutoView, QStringLiteral("Miesiąc"), 80);
    AddGridColumn(FAutoView, QStringLiteral("Dostawca"), TGridValueType::String, 200);
    AddGridColumn(FAutoView, QStringLiteral("Rodzaj"), TGridValueType::String, 160);
    AddGridColumn(FAutoView, QStringLiteral("Źródło przychodów"), TGridValueType::String, 150);
    // Amounts that correct revenue and amounts that correct costs do not add up to anything
    // useful, so only the effect on income in the next column is totalled.
    CitAdvancesAmountColumn(FAutoView, QStringLiteral("Kwota"), 105, false);
    CitAdvancesAmountColumn(FAutoView, QStringLiteral("Wpływ na dochód"), 115, true);
    AddGridColumn(FAutoView, QStringLiteral("Opis"), TGridValueType::String, 420);
    SetGridStretchColumn(FAutoView, cucDescription);

    FSearch = new TAppGridSearch(this, bar, {FAdvancesView, FAdjustmentsView, FAutoView}, 200);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The statement, the automatic adjustments and most buttons depend on the focused advance and
    // have to follow each change of row.
    FAdvancesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        FillStatement();
        FillAutoAdjustments();
        UpdateButtons();
    };
    FAdjustmentsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FAdjustmentsView, {[this] { EditAdjustment(); }, nullptr, nullptr});
    // Connected once all pages exist; the direct call after it sets the tools for the page shown
    // at the start, for which no change is signalled.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this] { ShowTabTools(); });
    ShowTabTools();

    // Set before the first calculation, so that an error raised there replaces this notice and not
    // the other way round.
    if (!FAccess.CanEdit())
        SetStatus(QString::fromUtf8("Tylko podgląd - zapis zaliczek wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));

    // Starts from the last year of the list as the fallback. A given id wins on its first match;
    // with id 0 the year containing today is taken, and as that search does not stop, the last
    // such year wins. With three years and no match the index stays 2, and with no years it is -1.
    int index = static_cast<int>(FYears.size()) - 1;
    for (int i = 0; i < FYears.size(); ++i) {
        if (AYearId != 0 && FYears[i].Id == AYearId) {
            index = i;
            break;
        }
        if (AYearId == 0 && FYears[i].Contains(Today()))
            index = i;
    }
    FLoading = true;
    FYearCombo->setCurrentIndex(index);
    FLoading = false;

    // SelectYear sets the combo itself, which signals a change again; FLoading stops that signal
    // from starting a second selection and calculation.
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (FLoading || AIndex < 0 || AIndex >= FYears.size())
            return;
        SelectYear(FYears[AIndex].Id);
    });
    connect(FApprovedOnly, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            Recalculate();
    });

    // Without a year there is nothing to calculate: index is -1 here and must not be used on the
    // list, so only the buttons are brought up to date.
    if (FYears.isEmpty()) {
        SetStatus(QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."), true);
        UpdateButtons();
    } else {
        SelectYear(FYears[index].Id);
    }
}

// Defined here, where the calculator's full type is included, because std::unique_ptr needs it to
// delete the object.
TfrmKrCitAdvances::~TfrmKrCitAdvances() = default;

void TfrmKrCitAdvances::Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
                                std::shared_ptr<IKrTurnoverSource> ATurnovers)
{
    EnsureAppTheme();
    // Year id 0 lets the constructor open the year that contains today.
    TfrmKrCitAdvances form(nullptr, ABooks, ACit, ACompany, AAccess, std::move(ATurnovers), 0);
    form.exec();
}

QWidget* TfrmKrCitAdvances::InitialFocus() { return FAdvancesView->Table(); }

// The callers use the result without testing it, so FTabs has to stay a tabbed group whose content
// is a QTabWidget.
QTabWidget* TfrmKrCitAdvances::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// Saving, deleting and marking as paid all start from this test: it needs the right to edit, a
// chosen year, since id 0 means none, and a year that is not closed.
bool TfrmKrCitAdvances::CanWrite() const { return FAccess.CanEdit() && FYear.Id != 0 && !FYear.IsClosed(); }

// The time of day is cut off, so that a due date, a payment date and today compare as whole days.
// Without a clock function the system date is used.
TDateTime TfrmKrCitAdvances::Today() const { return std::floor(FClock ? FClock() : Date()); }

void TfrmKrCitAdvances::SelectYear(qint32 AYearId)
{
    // Reset first, so that an id missing from the list leaves year id 0, with which Recalculate
    // stops and CanWrite refuses.
    FYear = TKrYear();
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId) {
            FYear = FYears[i];
            FLoading = true;
            FYearCombo->setCurrentIndex(i);
            FLoading = false;
            break;
        }
    Recalculate();
}

// Reads everything about the chosen year anew and refills the window. It returns false without a
// year or after an EKrError, whose message is then in the status line; other exceptions pass
// through. The lists are replaced, so references and indexes taken from them before the call must
// not be used after it.
bool TfrmKrCitAdvances::Recalculate()
{
    // Emptied before anything is read, so that a failure cannot leave records of the year shown
    // before.
    FAdvances.clear();
    FAdjustments.clear();
    FRates = TKrCitRates::Default();
    FSettings = TKrCitSettings();
    if (FYear.Id == 0) {
        UpdateButtons();
        return false;
    }
    TCitAdvancesWaitCursor wait;
    bool ok = true;
    // The order decides what survives an error: when only the calculation fails, the adjustments
    // read before it remain listed and can still be opened and corrected.
    try {
        FRates = KrCitRatesForYear(FYear);
        FSettings = FCit->GetSettings(FYear.Id);
        FAdjustments = FCit->GetAdjustments(FYear.Id);
        FAdvances = FCalculator->CalculateYear(FYear.Id, FApprovedOnly->isChecked());
    } catch (const EKrError& e) {
        FAdvances.clear();
        SetStatus(e.Message(), true);
        ok = false;
    }
    // Filled after a failure as well, because the grids would otherwise go on showing figures that
    // are no longer in the lists.
    FillAdvances();
    FillAdjustments();
    UpdateSummary();
    UpdateButtons();
    return ok;
}

// Gives the index in FAdvances, or -1 when no row is focused. It goes by the period number held in
// the row and not by the row's position, so the two need not agree.
int TfrmKrCitAdvances::SelectedAdvance() const
{
    const int nr = FocusedGridInt(FAdvancesView, cacNr);
    return nr == 0 ? -1 : IndexOfKrCitAdvance(FAdvances, nr);
}

int TfrmKrCitAdvances::SelectedAdjustment() const
{
    const int id = FocusedGridInt(FAdjustmentsView, cjcId);
    return id == 0 ? -1 : IndexOfKrCitAdjustment(FAdjustments, id);
}

// Period 1 is the month of the year's first day, and later ones may fall into the next calendar
// year. For a year starting in July 2024, period 7 gives 2024 * 12 + 6 + 7 - 1 = 24300, that is
// January 2025.
void TfrmKrCitAdvances::MonthOfPeriod(qint32 APeriodNumber, int& AYear, int& AMonth) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(FYear.DateFrom, y, m, d);
    const int index = y * 12 + (m - 1) + APeriodNumber - 1;
    AYear = index / 12;
    AMonth = index % 12 + 1;
}

// Id 0 means no document and gives an empty cell. The text falls back to the bare id when there is
// no journal or when it raises an error, so one unreadable document does not stop the grid from
// being filled.
QString TfrmKrCitAdvances::DocumentText(qint32 ADocumentId) const
{
    if (ADocumentId == 0)
        return QString();
    if (FPosting) {
        try {
            return FPosting->DocumentCaption(ADocumentId);
        } catch (const EKrError&) {
            // A document the journal cannot read is still named by its id.
        }
    }
    return Format(QStringLiteral("dokument %d"), ADocumentId);
}

// Looks for the provider by its code, ignoring case and passing over empty entries; an adjustment
// whose provider is not registered shows the caption of its origin.
QString TfrmKrCitAdvances::ProviderCaption(const TKrCitAdjustment& AAdjustment) const
{
    for (const auto& provider : FCalculator->Providers())
        if (provider && provider->Code().compare(AAdjustment.ProviderCode, Qt::CaseInsensitive) == 0)
            return provider->Name();
    return KrCitAdjustmentOriginCaption(AAdjustment.Origin);
}

void TfrmKrCitAdvances::FillAdvances()
{
    // The focus is remembered by period number, because the rows may change with the refill; 0
    // means that no row was focused and none is looked for afterwards.
    const int focused = FocusedGridInt(FAdvancesView, cacNr);
    FAdvancesView->BeginUpdate();
    SetGridRowCount(FAdvancesView, static_cast<int>(FAdvances.size()));
    for (int i = 0; i < FAdvances.size(); ++i) {
        const TKrCitAdvance& a = FAdvances[i];
        SetGridValue(FAdvancesView, i, cacNr, a.PeriodNumber);
        SetGridDate(FAdvancesView, i, cacFrom, a.DateFrom);
        SetGridDate(FAdvancesView, i, cacTo, a.DateTo);
        // Each figure joins both income sources, and revenue and costs include their adjustments.
        // Operating revenue of 100 000 with an adjustment of 5 000 and capital revenue of 20 000
        // without one show as 125 000.
        SetGridValue(FAdvancesView, i, cacRevenue,
                     QVariant::fromValue(a.RevenueOperating + a.AdjRevenueOperating + a.RevenueCapital + a.AdjRevenueCapital));
        SetGridValue(FAdvancesView, i, cacCosts,
                     QVariant::fromValue(a.CostsOperating + a.AdjCostsOperating + a.CostsCapital + a.AdjCostsCapital));
        SetGridValue(FAdvancesView, i, cacIncome, QVariant::fromValue(a.IncomeOperating + a.IncomeCapital));
        SetGridValue(FAdvancesView, i, cacLoss, QVariant::fromValue(a.LossDeductedOperating + a.LossDeductedCapital));
        SetGridValue(FAdvancesView, i, cacDeductions, QVariant::fromValue(a.DeductionsOperating + a.DeductionsCapital));
        SetGridValue(FAdvancesView, i, cacBase, QVariant::fromValue(a.BaseOperating + a.BaseCapital));
        // Only the operating rate is shown, although the tax beside it covers both sources; the
        // statement page gives the capital rate as well.
        SetGridValue(FAdvancesView, i, cacRate, Format(QStringLiteral("%d%%"), a.RateOperating));
        SetGridValue(FAdvancesView, i, cacTax, QVariant::fromValue(a.Tax));
        SetGridValue(FAdvancesView, i, cacPrevious, QVariant::fromValue(a.PreviousAdvances));
        SetGridValue(FAdvancesView, i, cacToPay, QVariant::fromValue(a.ToPay));
        SetGridDate(FAdvancesView, i, cacDue, a.DueDate);
        SetGridValue(FAdvancesView, i, cacState, KrCitAdvanceStateCaption(a.State));
        SetGridValue(FAdvancesView, i, cacDocument, DocumentText(a.DocumentId));
    }
    FAdvancesView->EndUpdate();
    if (focused != 0)
        LocateGridRow(FAdvancesView, focused, cacNr);
    // Called directly and not left to the focus event: the focused row may stay the same while the
    // figures behind it have changed.
    FillStatement();
    FillAutoAdjustments();
}

// Lays out the focused advance as a numbered calculation. Without a focused advance the list of
// lines stays empty, which clears the grid.
void TfrmKrCitAdvances::FillStatement()
{
    const int index = SelectedAdvance();
    struct TLine {
        QString Caption;
        Currency Amount;
    };
    QList<TLine> lines;
    if (index >= 0) {
        const TKrCitAdvance& a = FAdvances[index];
        // Each source runs from the book figures through adjustments, income or loss and
        // deductions to its base and tax, and the last lines go from the joint tax to the amount
        // due. The line on automatic adjustments only singles out a share already contained in the
        // adjustment lines above, so it must not be added again. The operating rate comes from the
        // advance, the capital rate from the settings and rates of the year.
        lines = {
            {QStringLiteral("Przychody inne niż z zysków kapitałowych - z ksiąg"), a.RevenueOperating},
            {QStringLiteral("Korekty przychodów (inne niż zyski kapitałowe)"), a.AdjRevenueOperating},
            {QStringLiteral("Koszty uzyskania przychodów - z ksiąg"), a.CostsOperating},
            {QStringLiteral("Korekty kosztów"), a.AdjCostsOperating},
            {QStringLiteral("Dochód (inne niż zyski kapitałowe)"), a.IncomeOperating},
            {QStringLiteral("Strata (inne niż zyski kapitałowe)"), a.LossOperating},
            {QStringLiteral("Strata z lat ubiegłych odliczona"), a.LossDeductedOperating},
            {QStringLiteral("Darowizny i inne odliczenia"), a.DeductionsOperating},
            {QStringLiteral("Podstawa opodatkowania (inne niż zyski kapitałowe)"), a.BaseOperating},
            {Format(QStringLiteral("Podatek %d%% (inne niż zyski kapitałowe)"), a.RateOperating), a.TaxOperating},
            {QStringLiteral("Przychody z zysków kapitałowych - z ksiąg"), a.RevenueCapital},
            {QStringLiteral("Korekty przychodów z zysków kapitałowych"), a.AdjRevenueCapital},
            {QStringLiteral("Koszty zysków kapitałowych - z ksiąg"), a.CostsCapital},
            {QStringLiteral("Korekty kosztów zysków kapitałowych"), a.AdjCostsCapital},
            {QStringLiteral("Dochód z zysków kapitałowych"), a.IncomeCapital},
            {QStringLiteral("Strata z zysków kapitałowych"), a.LossCapital},
            {QStringLiteral("Strata z lat ubiegłych odliczona (zyski kapitałowe)"), a.LossDeductedCapital},
            {QStringLiteral("Odliczenia (zyski kapitałowe)"), a.DeductionsCapital},
            {QStringLiteral("Podstawa opodatkowania (zyski kapitałowe)"), a.BaseCapital},
            {Format(QStringLiteral("Podatek %d%% (zyski kapitałowe)"), FSettings.CapitalRate(FRates)), a.TaxCapital},
            {QStringLiteral("W korektach wyżej: korekty automatyczne - wpływ na dochód"), KrCitAdjustmentsIncomeEffect(a.AutoAdjustments)},
            {QStringLiteral("Podatek narastająco od początku roku"), a.Tax},
            {QStringLiteral("Zaliczki należne za poprzednie okresy"), a.PreviousAdvances},
            {Format(QStringLiteral("Zaliczka za %s - termin %s"), a.PeriodCaption(), DateToText(a.DueDate)), a.ToPay},
        };
    }
    FStatementView->BeginUpdate();
    SetGridRowCount(FStatementView, static_cast<int>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        SetGridValue(FStatementView, i, cscNr, i + 1);
        SetGridValue(FStatementView, i, cscItem, lines[i].Caption);
        SetGridValue(FStatementView, i, cscAmount, QVariant::fromValue(lines[i].Amount));
    }
    FStatementView->EndUpdate();
}

void TfrmKrCitAdvances::FillAutoAdjustments()
{
    const int index = SelectedAdvance();
    // These come with the calculated advance and not from FAdjustments, so they exist only as long
    // as an advance is selected. They have no id to show, hence the running number.
    const TKrCitAdjustments items = index >= 0 ? FAdvances[index].AutoAdjustments : TKrCitAdjustments();
    FAutoView->BeginUpdate();
    SetGridRowCount(FAutoView, static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const TKrCitAdjustment& a = items[i];
        int year = 0, month = 0;
        MonthOfPeriod(a.PeriodNumber, year, month);
        SetGridValue(FAutoView, i, cucNr, i + 1);
        SetGridMonth(FAutoView, i, cucMonth, year, month);
        SetGridValue(FAutoView, i, cucProvider, ProviderCaption(a));
        SetGridValue(FAutoView, i, cucKind, KrCitAdjustmentKindCaption(a.Kind));
        SetGridValue(FAutoView, i, cucSource, KrIncomeSourceCaption(a.IncomeSource));
        SetGridValue(FAutoView, i, cucAmount, QVariant::fromValue(a.Amount));
        SetGridValue(FAutoView, i, cucEffect, QVariant::fromValue(a.IncomeEffect()));
        SetGridValue(FAutoView, i, cucDescription, a.Description);
    }
    FAutoView->EndUpdate();
}

void TfrmKrCitAdvances::FillAdjustments()
{
    // Kept by id, so that an edited adjustment stays focused even if its row has moved; a deleted
    // one is simply not found again.
    const int focused = FocusedGridInt(FAdjustmentsView, cjcId);
    FAdjustmentsView->BeginUpdate();
    SetGridRowCount(FAdjustmentsView, static_cast<int>(FAdjustments.size()));
    for (int i = 0; i < FAdjustments.size(); ++i) {
        const TKrCitAdjustment& a = FAdjustments[i];
        int year = 0, month = 0;
        MonthOfPeriod(a.PeriodNumber, year, month);
        SetGridValue(FAdjustmentsView, i, cjcId, a.Id);
        SetGridMonth(FAdjustmentsView, i, cjcPeriod, year, month);
        SetGridValue(FAdjustmentsView, i, cjcKind, KrCitAdjustmentKindCaption(a.Kind));
        SetGridValue(FAdjustmentsView, i, cjcSource, KrIncomeSourceCaption(a.IncomeSource));
        SetGridValue(FAdjustmentsView, i, cjcAmount, QVariant::fromValue(a.Amount));
        SetGridValue(FAdjustmentsView, i, cjcOrigin, KrCitAdjustmentOriginCaption(a.Origin));
        SetGridValue(FAdjustmentsView, i, cjcDescription, a.Description);
    }
    FAdjustmentsView->EndUpdate();
    if (focused != 0)
        LocateGridRow(FAdjustmentsView, focused, cjcId);
}

void TfrmKrCitAdvances::UpdateSummary()
{
    QString rate = Format(QStringLiteral("stawka %d%%"), FSettings.OperatingRate(FRates));
    // The increased rate replaces the normal one only when the settings ask for it. The year's
    // rates may not have such a rate, and then the text says so without giving a number.
    if (FSettings.IsIncreasedRate())
        rate = FRates.HasIncreased() ? Format(QStringLiteral("stawka podwyższona %d%%"), FRates.Increased)
                                     : QStringLiteral("stawka podwyższona - nie obowiązuje w roku");
    int saved = 0;
    Currency total;
    for (const TKrCitAdvance& a : FAdvances) {
        saved += a.IsSaved() ? 1 : 0;
        // The amounts to pay belong to single periods and can be added, unlike the year-to-date
        // figures: 1 200, 0 and 800 give 2 000 for the year.
        total = total + a.ToPay;
    }
    const QString text = Format(QStringLiteral("%s, %s. Okresów: %d, zapisanych: %d, zaliczki roku: %s zł."),
                                KrCitAdvanceModeCaption(FSettings.AdvanceMode), rate, static_cast<int>(FAdvances.size()), saved,
                                FormatCurr(QStringLiteral(",0"), total));
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Has to run after each change of the lists, the focus or the year. The conditions mirror checks
// made by the actions, which test again on their own and do not rely on the button's state.
void TfrmKrCitAdvances::UpdateButtons()
{
    const int index = SelectedAdvance();
    const bool selected = index >= 0;
    // Without a selection this is an empty record, so the conditions below also need the selected
    // flag, which is part of write.
    const TKrCitAdvance advance = selected ? FAdvances[index] : TKrCitAdvance();
    bool earlierSaved = true;
    // An advance can be saved only when all earlier ones are. With periods 1 and 2 saved, period 3
    // may be saved and period 4 may not. Without a selection the loop does not run, and write
    // alone disables the button.
    for (int i = 0; i < index; ++i)
        earlierSaved = earlierSaved && FAdvances[i].IsSaved();
    const bool write = CanWrite() && selected;
    const bool paid = advance.State == kasPaid;
    const bool positive = advance.ToPay > Currency();
    SetControlEnabled(FSaveButton, write && !paid && earlierSaved);
    // A paid advance has to be set back to unpaid before its record can be deleted.
    SetControlEnabled(FDeleteButton, write && advance.State == kasSaved);
    // Stays enabled for a paid advance, because the same button takes the payment back.
    SetControlEnabled(FPaidButton, write && advance.IsSaved());
    SetControlEnabled(FTransferButton, FTransfer && write && advance.IsSaved() && !paid && positive);
    // Needs no right to write, since the calculator only opens on the figures and changes nothing
    // in the advance.
    SetControlEnabled(FInterestButton, selected && positive);
    SetControlEnabled(FAddAdjustmentButton, FAccess.CanAdd() && FYear.Id != 0);
    // Enabled without the right to edit, because the dialog then opens for viewing with its fields
    // locked.
    SetControlEnabled(FEditAdjustmentButton, SelectedAdjustment() >= 0);
    SetControlEnabled(FDeleteAdjustmentButton, FAccess.CanDelete() && SelectedAdjustment() >= 0);
}

void TfrmKrCitAdvances::ShowTabTools()
{
    const bool adjustments = Tabs()->currentIndex() == 2;
    SetControlVisible(FAdvanceTools, !adjustments);
    SetControlVisible(FAdjustmentTools, adjustments);
}

// Returns false when the year has no such period. The dependent grids are filled in either case,
// since the row may already have been the focused one and then no change of focus is signalled.
bool TfrmKrCitAdvances::FocusPeriod(qint32 APeriodNumber)
{
    const bool found = LocateGridRow(FAdvancesView, APeriodNumber, cacNr);
    FillStatement();
    FillAutoAdjustments();
    return found;
}

// Has two courses. An advance not yet saved is stored as it is shown; a saved one is calculated
// anew from the books and written over its old record, together with its document if the amount
// has changed. A refusal returns false, with the reason in the status line where there is one to
// tell.
bool TfrmKrCitAdvances::SaveAdvance()
{
    const int index = SelectedAdvance();
    if (!CanWrite() || index < 0)
        return false;
    // A period's amount is reckoned after the advances due for the periods before it, so those
    // have to be fixed first.
    for (int i = 0; i < index; ++i)
        if (!FAdvances[i].IsSaved()) {
            SetStatus(Format(QStringLiteral("Najpierw zapisz zaliczkę za %s - zaliczki zapisuje się kolejno."), FAdvances[i].PeriodCaption()),
                      true);
            return false;
        }
    // Copies, not references: Recalculate at the end replaces the list, and the old amount is
    // still needed for comparison with the new one.
    const TKrCitAdvance shown = FAdvances[index];
    TKrCitAdvance advance = shown;
    bool replacePosting = false;
    if (shown.IsSaved()) {
        // Saved again: the period as the books give it now, over the stored row it was read as.
        try {
            advance = FCalculator->CalculateAnew(FYear.Id, shown.PeriodNumber, FApprovedOnly->isChecked());
        } catch (const EKrError& e) {
            SetStatus(e.Message(), true);
            return false;
        }
        // The new calculation supplies the figures only. The id and version tie it to the stored
        // row, while the document link and the notes would be lost if they were not carried over.
        advance.Id = shown.Id;
        advance.Version = shown.Version;
        advance.DocumentId = shown.DocumentId;
        advance.Notes = shown.Notes;
        // With an unchanged amount neither the later periods nor the document are affected, and
        // the checks are skipped. If 1 000 has become 1 300 and the next period is saved, saving
        // is refused until that later record is deleted.
        if (advance.ToPay != shown.ToPay) {
            // Later periods were reckoned against the amount saved here.
            for (int i = index + 1; i < FAdvances.size(); ++i)
                if (FAdvances[i].IsSaved()) {
                    SetStatus(Format(QStringLiteral("Najpierw usuń zapis zaliczki za późniejszy okres (%s)."), FAdvances[i].PeriodCaption()),
                              true);
                    return false;
                }
            if (shown.DocumentId != 0) {
                // Without the journal the old document could not be removed and would keep the old
                // amount, so nothing is changed.
                if (!FPosting) {
                    SetStatus(QStringLiteral("Zaliczka ma dekret w dzienniku, a program nie przekazał dziennika - zaliczki nie zmieniono."),
                              true);
                    return false;
                }
                if (!FConfirm
                    || !FConfirm(Format(QStringLiteral("Zaliczka za %s po przeliczeniu wynosi %s zł zamiast %s zł. Zapisać nową kwotę i "
                                                       "zmienić dekret %s?"),
                                        shown.PeriodCaption(), FormatCurr(QStringLiteral(",0"), advance.ToPay),
                                        FormatCurr(QStringLiteral(",0"), shown.ToPay), DocumentText(shown.DocumentId))))
                    return false;
                replacePosting = true;
            }
        }
    }
    QString note;
    bool postingFailed = false;
    if (replacePosting) {
        // The new amount, the old document's removal and the new document stand or fall together.
        try {
            const TKrCitSettings settings = FCit->GetSettings(FYear.Id);
            qint32 document = 0;
            FBooks->InTransaction([&] {
                // The order matters: the old document goes first and the link is cleared, so that
                // the row is stored without a reference to it, and only then is a new document
                // made for the new amount.
                FPosting->RemovePosting(shown.DocumentId);
                advance.DocumentId = 0;
                FCit->SaveAdvance(advance, FAccess.UserName);
                document = FCit->PostAdvance(*FPosting, advance, settings, FAccess.UserName);
            });
            // Document id 0 means that none was made, and the message then leaves it out.
            if (document != 0)
                note = Format(QStringLiteral(" Dekret: %s."), FPosting->DocumentCaption(document));
        } catch (const EKrError& e) {
            SetStatus(e.Message(), true);
            return false;
        }
    } else {
        // Here the advance is stored on its own before any posting. If the posting then fails, the
        // advance stays saved: the method still returns true, and the status shows the message as
        // an error with the reason added.
        try {
            FCit->SaveAdvance(advance, FAccess.UserName);
        } catch (const EKrError& e) {
            SetStatus(e.Message(), true);
            return false;
        }
        try {
            const TKrCitSettings settings = FCit->GetSettings(FYear.Id);
            // Posts only when the settings ask for it, the amount is above zero and there is no
            // document yet. An advance saved again with the same amount keeps its document and is
            // not posted twice.
            if (settings.PostAdvance && advance.DocumentId == 0 && advance.ToPay > Currency()) {
                if (FPosting) {
                    const qint32 document = FCit->PostAdvance(*FPosting, advance, settings, FAccess.UserName);
                    if (document != 0)
                        note = Format(QStringLiteral(" Dekret: %s."), FPosting->DocumentCaption(document));
                } else {
                    note = QStringLiteral(" Dekret zaliczki nie powstał - program nie przekazał dziennika.");
                    postingFailed = true;
                }
            }
        } catch (const EKrError& e) {
            note = QStringLiteral(" Dekret zaliczki nie powstał: ") + e.Message();
            postingFailed = true;
        }
    }
    // The list has just been replaced, so the period is found again by its number before the
    // buttons are set for the new record.
    Recalculate();
    FocusPeriod(advance.PeriodNumber);
    UpdateButtons();
    SetStatus(Format(QStringLiteral("Zapisano zaliczkę za %s: %s zł, termin %s.%s"), advance.PeriodCaption(),
                     FormatCurr(QStringLiteral(",0"), advance.ToPay), DateToText(advance.DueDate), note),
              postingFailed);
    return true;
}

bool TfrmKrCitAdvances::DeleteAdvance()
{
    const int index = SelectedAdvance();
    if (!CanWrite() || index < 0 || !FAdvances[index].IsSaved())
        return false;
    const TKrCitAdvance advance = FAdvances[index];
    // The question names the document only if there is one, because it will be removed together
    // with the record.
    const QString withPosting = advance.DocumentId != 0 ? QStringLiteral(", a dekret zaliczki usunięty z bufora") : QString();
    if (!FConfirm
        || !FConfirm(Format(QStringLiteral("Usunąć zapis zaliczki za %s? Okres zostanie wyliczony od nowa%s."), advance.PeriodCaption(),
                            withPosting)))
        return false;
    // Later saved periods were reckoned with this advance as an earlier one, so they have to go
    // first. With periods 1 to 3 saved, only period 3 can be deleted.
    for (int i = index + 1; i < FAdvances.size(); ++i)
        if (FAdvances[i].IsSaved()) {
            SetStatus(Format(QStringLiteral("Najpierw usuń zapis zaliczki za późniejszy okres (%s)."), FAdvances[i].PeriodCaption()), true);
            return false;
        }
    // Deleting the record alone would leave a document in the journal that no advance refers to.
    if (advance.DocumentId != 0 && !FPosting) {
        SetStatus(QStringLiteral("Zaliczka ma dekret w dzienniku, a program nie przekazał dziennika - zapisu nie usunięto."), true);
        return false;
    }
    try {
        // One transaction: a delete the store refuses leaves the buffer document and the advance's link to it.
        FBooks->InTransaction([&] {
            if (advance.DocumentId != 0)
                FPosting->RemovePosting(advance.DocumentId);
            FCit->DeleteAdvance(advance.Id);
        });
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Recalculate();
    FocusPeriod(advance.PeriodNumber);
    UpdateButtons();
    SetStatus(Format(QStringLiteral("Usunięto zapis zaliczki za %s."), advance.PeriodCaption()));
    return true;
}

bool TfrmKrCitAdvances::TogglePaid()
{
    const int index = SelectedAdvance();
    if (!CanWrite() || index < 0 || !FAdvances[index].IsSaved())
        return false;
    const TKrCitAdvance advance = FAdvances[index];
    // Date 0 stands for unpaid, so the same call sets and takes back the payment; otherwise the
    // payment is dated today.
    const TDateTime paidAt = advance.State == kasPaid ? 0 : Today();
    try {
        FCit->SetAdvancePaid(advance.Id, paidAt, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Recalculate();
    FocusPeriod(advance.PeriodNumber);
    UpdateButtons();
    if (paidAt != 0)
        SetStatus(Format(QStringLiteral("Zaliczka za %s zapłacona %s."), advance.PeriodCaption(), DateToText(paidAt)));
    else
        SetStatus(Format(QStringLiteral("Cofnięto zapłatę zaliczki za %s."), advance.PeriodCaption()));
    return true;
}

bool TfrmKrCitAdvances::CreateTransfer()
{
    const int index = SelectedAdvance();
    if (index < 0)
        return false;
    if (!FTransfer) {
        SetStatus(QStringLiteral("Przelew zaliczki wymaga modułu Przelewy."), true);
        return false;
    }
    const TKrCitAdvance& advance = FAdvances[index];
    // A transfer is made for a stored amount only, since an unsaved one may change with the next
    // calculation.
    if (!advance.IsSaved()) {
        SetStatus(Format(QStringLiteral("Najpierw zapisz zaliczkę za %s."), advance.PeriodCaption()), true);
        return false;
    }
    QString info;
    // The transfer module supplies the text for success and failure alike; the result only decides
    // whether it is shown as an error.
    const bool made = FTransfer->CreateTransfer(KrCitTransferRequestFor(advance, FCompany.Nip), info);
    SetStatus(info, !made);
    return made;
}

bool TfrmKrCitAdvances::AddAdjustment()
{
    if (!FAccess.CanAdd() || FYear.Id == 0)
        return false;
    const int index = SelectedAdvance();
    TKrCitAdjustment adjustment;
    // The new adjustment starts from the focused advance's period, or from period 1 when none is
    // focused.
    InitKrCitAdjustment(adjustment, FCompany.Id, FYear.Id, index >= 0 ? FAdvances[index].PeriodNumber : 1);
    bool saved = false;
    try {
        // The editor's yes is not enough: the record must also have received an id, by which its
        // row is looked up below.
        saved = FAdjustmentEditor && FAdjustmentEditor(adjustment) && adjustment.Id != 0;
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
    }
    // Runs after a cancel or an error too, so that the window shows what the store really holds.
    Recalculate();
    if (!saved)
        return false;
    LocateGridRow(FAdjustmentsView, adjustment.Id, cjcId);
    UpdateButtons();
    SetStatus(QStringLiteral("Zapisano korektę: ") + adjustment.Description + QStringLiteral("."));
    return true;
}

bool TfrmKrCitAdvances::EditAdjustment()
{
    const int index = SelectedAdjustment();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz korektę na liście."), true);
        return false;
    }
    // A copy goes to the editor; the list itself changes only through Recalculate. Automatic
    // adjustments may be opened too, and the dialog then shows them locked.
    TKrCitAdjustment adjustment = FAdjustments[index];
    bool changed = false;
    try {
        changed = FAdjustmentEditor && FAdjustmentEditor(adjustment);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
    }
    Recalculate();
    // Looked up by id, because the list index taken above belongs to the list before the
    // recalculation.
    LocateGridRow(FAdjustmentsView, adjustment.Id, cjcId);
    UpdateButtons();
    return changed;
}

bool TfrmKrCitAdvances::DeleteAdjustment()
{
    const int index = SelectedAdjustment();
    if (!FAccess.CanDelete() || index < 0)
        return false;
    // Copied, because the description is still needed for the message after the list has been
    // replaced.
    const TKrCitAdjustment adjustment = FAdjustments[index];
    if (!FConfirm
        || !FConfirm(Format(QString::fromUtf8("Usunąć korektę „%s” (%s)?"), adjustment.Description,
                            KrCitAdjustmentKindCaption(adjustment.Kind))))
        return false;
    try {
        FCit->DeleteAdjustment(adjustment.Id);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Recalculate();
    SetStatus(QStringLiteral("Usunięto korektę: ") + adjustment.Description + QStringLiteral("."));
    return true;
}

// Turns the focused advance into a request for the interest calculator, reckoned up to today. It
// raises EArgumentException without a focused period, for an amount of zero or less and without a
// due date; OpenInterest shows these messages.
TArrearsInterestRequest TfrmKrCitAdvances::InterestRequest() const
{
    const int index = SelectedAdvance();
    if (index < 0)
        throw EArgumentException(QStringLiteral("Zaznacz okres na liście."));
    const TKrCitAdvance& advance = FAdvances[index];
    if (advance.ToPay <= Currency())
        throw EArgumentException(Format(QStringLiteral("Zaliczka za %s wynosi 0 zł - bez odsetek."), advance.PeriodCaption()));
    if (advance.DueDate == 0)
        throw EArgumentException(
            Format(QStringLiteral("Zaliczka za %s nie ma terminu płatności - odsetek nie można obliczyć."), advance.PeriodCaption()));
    TArrearsInterestRequest request = TArrearsInterestRequest::Make(TArrearsInterestKind::aikTax, Today());
    request.Title = Format(QStringLiteral("Zaliczka na podatek dochodowy od osób prawnych za %s - %s"), advance.PeriodCaption(),
                           FCompany.ShortName);
    // The debt runs from the due date. An advance of 2 000 due on 20 March and paid on 5 April
    // gives a debt of 2 000 dated 20 March and a payment of 2 000 dated 5 April.
    const int debt = request.AddDebt(QStringLiteral("Zaliczka CIT za ") + advance.PeriodCaption(), advance.ToPay,
                                     std::floor(advance.DueDate));
    // Without a recorded payment the debt stays open up to the day of the request. A payment
    // counts for the full amount, as the advance holds only a payment date.
    if (advance.State == kasPaid && advance.PaidAt != 0)
        request.AddPayment(debt, std::floor(advance.PaidAt), advance.ToPay);
    return request;
}

bool TfrmKrCitAdvances::OpenInterest()
{
    try {
        OpenArrearsInterest(InterestRequest(), FInterestViewer);
        // Catches Exception and not only EKrError, because InterestRequest reports its refusals as
        // EArgumentException.
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}
