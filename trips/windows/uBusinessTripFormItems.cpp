// The item tabs of the trip window: stages and the days' meals, the two cost tabs and the advances.
#include "trips/windows/uBusinessTripForm.h"

#include "trips/windows/uBusinessTripItemForms.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"

#include <QLabel>
#include <QPushButton>

namespace {

// TDateTime counts in days, so one hour is 1/24 and subtracting this constant moves a moment back
// by 60 minutes.
constexpr double HourFraction = 1.0 / 24.0;

// The kinds that get an add button on each cost tab, in button order. ShowCosts sorts costs onto
// the tabs with IsTransportOrLodgingCost instead of these lists, so a kind moved here has to agree
// with that function, or its button would add costs that appear on the other tab. The lists are
// function statics, so the returned reference stays valid.
const std::vector<TTripCostKind>& TabKinds(bool ATransport)
{
    static const std::vector<TTripCostKind> transport{tckTicket, tckMileage, tckLodgingBill, tckLodgingLumpSum, tckLodgingProvided};
    static const std::vector<TTripCostKind> other{tckLocalBill, tckOther};
    return ATransport ? transport : other;
}

// The switch has no default, so a compiler that checks enum switches can report a newly added
// kind. tckOther leaves the switch and shares the last return with a value outside the enum.
QString AddButtonCaption(TTripCostKind AKind)
{
    switch (AKind) {
    case tckTicket: return QStringLiteral("Bilet");
    case tckMileage: return QString::fromUtf8("Kilometrówka");
    case tckLodgingBill: return QStringLiteral("Nocleg - rachunek");
    case tckLodgingLumpSum: return QString::fromUtf8("Nocleg - ryczałt");
    case tckLodgingProvided: return QStringLiteral("Nocleg zapewniony");
    case tckLocalBill: return QStringLiteral("Dojazdy - rachunek");
    case tckOther: break;
    }
    return QStringLiteral("Inny wydatek");
}

// Undoes the button tag written in BuildCostsTab, which is the kind plus one: tag 3 becomes the
// kind with value 2. An unset property reads as 0 and, like anything above 7, gives tckOther. The
// upper bound has to grow when a kind is added.
TTripCostKind CostKindOfCode(int ACode)
{
    return ACode >= 1 && ACode <= 7 ? static_cast<TTripCostKind>(ACode - 1) : tckOther;
}

// The kinds paid by a stated amount. For the other three ShowCosts leaves the amount and currency
// blank. TfrmTripCost shows its amount field for the same four kinds, so both conditions have to
// change together.
bool HasAmount(TTripCostKind AKind)
{
    return AKind == tckTicket || AKind == tckLodgingBill || AKind == tckLocalBill || AKind == tckOther;
}

// Keeps the Currency type inside the variant, so the grid receives an exact amount and not a
// double.
QVariant Amount(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

QString AdvanceAmountText(const TTripAdvance& AAdvance)
{
    return TripAmountText(AAdvance.Amount, AAdvance.Currency);
}

// The focused row's record of AItems by the hidden id, nullptr when none.
template <typename T>
const T* FocusedItem(const TGridTableView* AView, const std::vector<T>& AItems)
{
    // Column 0 of the grid has to hold the item's id. The pointer leads into AItems, so it lasts
    // only as long as that vector is unchanged; the callers copy the item before they open a
    // dialog or call the repository.
    const int index = TTripArrayHelper<T>::IndexOfId(AItems, FocusedGridInt(AView, 0));
    // Id 0 counts as no row, so an item whose id is still 0 is not returned even if the lookup
    // finds it.
    return index < 0 || FocusedGridInt(AView, 0) == 0 ? nullptr : &AItems[index];
}

} // namespace

// The order in which the columns are added is a contract: ShowStages and ShowDays write their
// cells by column number, so inserting a column here means renumbering there.
void TfrmBusinessTrip::BuildStagesTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QString::fromUtf8("Etapy i posiłki"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Horizontal);
    FForeignEnd = AddDateTimeEdit(this, row, QStringLiteral("Powrotne przekroczenie granicy:"));
    FAddStageButton = AddButton(row, QStringLiteral("Dodaj etap"), TAppIcon::aiAdd, [this] { AddStage(); });
    FEditStageButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSelectedStage(); });
    FDeleteStageButton = AddButton(row, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelectedStage(); });
    FStageView = AddGrid(tab, 120);
    SetupReadOnlyGrid(FStageView);
    FStageView->setToolTip(QString::fromUtf8("Etapy zagraniczne: państwo docelowe od wjazdu do następnego etapu albo powrotnego przekroczenia "
                                             "granicy (lotniska, portu). Podróż bez etapów - krajowa."));
    // The hidden id has to stay in column 0, where FocusedItem reads it to find the stage to edit
    // or delete.
    AddGridColumn(FStageView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FStageView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FStageView, QString::fromUtf8("Państwo"), TGridValueType::String, 200);
    AddGridColumn(FStageView, QString::fromUtf8("Miejscowość"), TGridValueType::String, 150);
    AddGridDateTimeColumn(FStageView, QStringLiteral("Wjazd"), 130);
    AddGridDateTimeColumn(FStageView, QStringLiteral("Koniec etapu"), 130);
    AddGridColumn(FStageView, QStringLiteral("Czas"), TGridValueType::String, 120);
    AddGridColumn(FStageView, QStringLiteral("Dojazd z i do dworca"), TGridValueType::String, 170);
    AddGridColumn(FStageView, QStringLiteral("Komunikacja miejscowa"), TGridValueType::String, 90);

    row = AddPanel(tab, TLayoutDirection::Horizontal);
    // The day grid's key is the row number from 1, so key 3 opens FSettlement.Days[2]. A key of 0
    // turns into -1, which EditMeals refuses.
    FMealsButton = AddButton(row, QString::fromUtf8("Posiłki..."), TAppIcon::aiEdit, [this] { EditMeals(FocusedGridInt(FDayView, 0) - 1); });
    QLabel* meals = AddSummaryLabel(row);
    SetPlainLabelText(meals, QString::fromUtf8("Doby podróży z dietą - posiłki zapewnione zmniejszają dietę doby."));
    meals->setToolTip(QString::fromUtf8("W kraju: śniadanie 25%, obiad 50%, kolacja 25% diety; za granicą 15%, 30%, 30%; całodzienne "
                                        "wyżywienie za granicą - 25% diety, szpital - 25% diety."));
    // This grid brings its own key column as column 0, so the first column added below is number 1
    // and the diet amount ends up as number 10.
    FDayView = AddKeyedListGrid(this, tab, 150, QStringLiteral("Klucz"));
    AddGridColumn(FDayView, QString::fromUtf8("Część podróży"), TGridValueType::String, 170);
    AddGridColumn(FDayView, QStringLiteral("Doba"), TGridValueType::Integer, 50);
    AddGridDateTimeColumn(FDayView, QStringLiteral("Od"), 125);
    AddGridDateTimeColumn(FDayView, QStringLiteral("Do"), 125);
    AddGridColumn(FDayView, QStringLiteral("Czas"), TGridValueType::String, 110);
    AddGridColumn(FDayView, QString::fromUtf8("Część doby"), TGridValueType::String, 70);
    AddGridAmountColumn(FDayView, QStringLiteral("Stawka"), 80);
    AddGridColumn(FDayView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    AddGridColumn(FDayView, QString::fromUtf8("Posiłki zapewnione"), TGridValueType::String, 170);
    ExcludeFromAutoSummary(AddGridAmountColumn(FDayView, QStringLiteral("Dieta"), 85));
    // The handler captures view by value, so each grid keeps its own pointer after the loop has
    // moved on.
    for (TGridTableView* view : {FStageView, FDayView})
        BindGridActions(view, {[this, view] { GridDblClick(view); }, {}, {}});
}

// Builds both cost tabs from one layout. ATransport picks the button list, the edit and delete
// buttons and the view member that are filled, and the handlers capture it so that they later work
// on the grid of their own tab.
void TfrmBusinessTrip::BuildCostsTab(TLayoutGroup* ATabs, bool ATransport)
{
    TLayoutGroup* tab = AddGroup(ATabs, ATransport ? QStringLiteral("Przejazdy i noclegi") : QStringLiteral("Inne koszty"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Flow);
    std::vector<QPushButton*>& buttons = ATransport ? FTransportButtons : FOtherButtons;
    for (TTripCostKind kind : TabKinds(ATransport)) {
        // The button is created without a handler because the handler needs the button itself to
        // read its tag; it is connected two lines below.
        QPushButton* button = AddButton(row, AddButtonCaption(kind), TAppIcon::aiAdd, nullptr);
        // Stored as kind plus one, so that 0 stays free to mean an unset tag; CostKindOfCode takes
        // the one off again.
        button->setProperty("tag", static_cast<int>(kind) + 1);
        connect(button, &QPushButton::clicked, this, [this, button] { AddCost(CostKindOfCode(button->property("tag").toInt())); });
        buttons.push_back(button);
    }
    (ATransport ? FEditTransportButton : FEditOtherButton) =
        AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this, ATransport] { EditSelectedCost(ATransport); });
    (ATransport ? FDeleteTransportButton : FDeleteOtherButton) =
        AddButton(row, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this, ATransport] { DeleteSelectedCost(ATransport); });
    TGridTableView* view = AddGrid(tab, 250);
    (ATransport ? FTransportView : FOtherView) = view;
    SetupReadOnlyGrid(view);
    AddGridColumn(view, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 190);
    AddGridDateColumn(view, QStringLiteral("Data"), 90);
    AddGridColumn(view, QStringLiteral("Opis"), TGridValueType::String, 220);
    // One column serves two units, nights for lodging and kilometres for mileage, so a total over
    // it would mean nothing and it is kept out of the summary.
    TGridColumn* quantity = AddGridColumn(view, QStringLiteral("Noclegi / km"), TGridValueType::Float, 85);
    SetColumnDisplayFormat(quantity, QStringLiteral(",0.##"));
    ExcludeFromAutoSummary(quantity);
    // The amounts stand in the currency of each cost, so adding 100 EUR to 100 PLN in a footer
    // would give a false total.
    ExcludeFromAutoSummary(AddGridAmountColumn(view, QStringLiteral("Kwota"), 100));
    AddGridColumn(view, QStringLiteral("Waluta"), TGridValueType::String, 55);
    AddGridColumn(view, QString::fromUtf8("Państwo"), TGridValueType::String, 90);
    AddGridColumn(view, QStringLiteral("Dokument"), TGridValueType::String, 110);
    BindGridActions(view, {[this, view] { GridDblClick(view); }, {}, {}});
}

// The advance id is the key in column 0 here, and ShowAdvances fills columns 1 to 7 in the order
// in which they are added below.
void TfrmBusinessTrip::BuildAdvancesTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QStringLiteral("Zaliczki"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Horizontal);
    FAddAdvanceButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAdvance(); });
    FEditAdvanceButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSelectedAdvance(); });
    FDeleteAdvanceButton = AddButton(row, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelectedAdvance(); });
    FAdvanceSummary = AddSummaryLabel(row);
    FAdvanceView = AddKeyedListGrid(this, tab, 250);
    AddGridDateColumn(FAdvanceView, QString::fromUtf8("Dzień wypłaty"), 100);
    // The paid amount may be in different currencies and is not summed; the zloty column added
    // further down is left in the summary, because its values share one currency.
    ExcludeFromAutoSummary(AddGridAmountColumn(FAdvanceView, QStringLiteral("Kwota"), 100));
    AddGridColumn(FAdvanceView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    // Shows at least four and at most six decimals, so a rate of 4.25 is padded to four places and
    // 4.256712 is shown in full.
    SetColumnDisplayFormat(AddGridColumn(FAdvanceView, QStringLiteral("Kurs"), TGridValueType::Float, 85), QStringLiteral(",0.0000##"));
    AddGridAmountColumn(FAdvanceView, QString::fromUtf8("Kwota zł"), 100);
    AddGridColumn(FAdvanceView, QStringLiteral("Forma"), TGridValueType::String, 80);
    AddGridColumn(FAdvanceView, QStringLiteral("Dokument"), TGridValueType::String, 140);
    BindGridActions(FAdvanceView, {[this] { GridDblClick(FAdvanceView); }, {}, {}});
}

// Works on a sorted copy of the whole trip, because StageEnd and StageMinutes are asked by index
// on that trip. With the same copy used for all columns, index i means the same stage throughout
// the row, and FTrip keeps its own order.
void TfrmBusinessTrip::ShowStages()
{
    TBusinessTrip sorted = FTrip;
    TTripStageArrayHelper::SortByStart(sorted.Stages);
    FStageView->BeginUpdate();
    SetGridRowCount(FStageView, static_cast<int>(sorted.Stages.size()));
    for (int i = 0; i < static_cast<int>(sorted.Stages.size()); ++i) {
        const TTripStage& s = sorted.Stages[i];
        SetGridValue(FStageView, i, 0, s.Id);
        // The visible number is the place in start order, so it can change when another stage is
        // added or moved; the id in column 0 is what identifies the stage.
        SetGridValue(FStageView, i, 1, i + 1);
        SetGridValue(FStageView, i, 2, s.CountryName + QStringLiteral(" (") + s.CountryCode + u')');
        SetGridValue(FStageView, i, 3, s.City);
        SetGridDate(FStageView, i, 4, s.StartAt);
        SetGridDate(FStageView, i, 5, sorted.StageEnd(i));
        SetGridValue(FStageView, i, 6, TripDurationText(sorted.StageMinutes(i)));
        SetGridValue(FStageView, i, 7, TripStationTransferCaption(s.StationTransfers));
        SetGridValue(FStageView, i, 8, s.LocalLumpSum ? QStringLiteral("tak") : QStringLiteral("nie"));
    }
    FStageView->EndUpdate();
}

// Shows the days as the settlement calculated them, in the order of FSettlement.Days. FSettlement
// therefore has to be up to date before this runs.
void TfrmBusinessTrip::ShowDays()
{
    FDayView->BeginUpdate();
    SetGridRowCount(FDayView, static_cast<int>(FSettlement.Days.size()));
    for (int i = 0; i < static_cast<int>(FSettlement.Days.size()); ++i) {
        const TTripDay& d = FSettlement.Days[i];
        // The key is the position plus one, which the meals button turns back into an index.
        // Sorting or filtering the days here without carrying the original position would open the
        // wrong day.
        SetGridValue(FDayView, i, 0, i + 1);
        SetGridValue(FDayView, i, 1, d.PlaceText());
        SetGridValue(FDayView, i, 2, d.Number);
        SetGridDate(FDayView, i, 3, d.StartAt);
        SetGridDate(FDayView, i, 4, d.EndAt);
        SetGridValue(FDayView, i, 5, TripDurationText(d.Minutes));
        SetGridValue(FDayView, i, 6, TripDayFractionCaption(d.Fraction));
        SetGridValue(FDayView, i, 7, Amount(d.EmployerRate));
        SetGridValue(FDayView, i, 8, d.Currency);
        SetGridValue(FDayView, i, 9, d.Meals.Caption());
        SetGridValue(FDayView, i, 10, Amount(d.EmployerAmount));
    }
    FDayView->EndUpdate();
}

// Fills one of the two cost grids. It has to run once for each tab after a change, since a call
// touches only the view chosen by ATransport.
void TfrmBusinessTrip::ShowCosts(bool ATransport)
{
    TGridTableView* view = CostView(ATransport);
    TTripCosts costs;
    // Comparing the predicate with ATransport sends each cost to exactly one of the tabs, so none
    // is lost or shown twice.
    for (const TTripCost& c : FTrip.Costs)
        if (IsTransportOrLodgingCost(c.Kind) == ATransport)
            costs.push_back(c);
    view->BeginUpdate();
    SetGridRowCount(view, static_cast<int>(costs.size()));
    for (int i = 0; i < static_cast<int>(costs.size()); ++i) {
        const TTripCost& c = costs[i];
        const bool quantity = IsLodgingCost(c.Kind) || c.Kind == tckMileage;
        SetGridValue(view, i, 0, c.Id);
        SetGridValue(view, i, 1, TripCostKindCaption(c.Kind));
        SetGridDate(view, i, 2, c.Date);
        SetGridValue(view, i, 3, c.Description);
        // An invalid variant leaves the cell empty. A ticket has no number of nights or
        // kilometres, and a 0 here would look like an entered value.
        SetGridValue(view, i, 4, quantity ? QVariant(c.Quantity.ToDouble()) : QVariant());
        SetGridValue(view, i, 5, HasAmount(c.Kind) ? Amount(c.Amount) : QVariant());
        SetGridValue(view, i, 6, HasAmount(c.Kind) ? c.Currency : QString());
        // A stored country code is shown as it is. Without one, lodging and local transport bills
        // read "kraj", because for them an empty code means a domestic cost, while a ticket
        // without a code shows nothing.
        SetGridValue(view, i, 7,
                     !c.CountryCode.isEmpty()                                   ? c.CountryCode
                     : (IsLodgingCost(c.Kind) || c.Kind == tckLocalBill) ? QStringLiteral("kraj")
                                                                              : QString());
        // Mileage has no document number, its dialog hides that field, so the column shows the
        // vehicle's registration instead.
        SetGridValue(view, i, 8, c.Kind == tckMileage ? c.Registration : c.Document);
    }
    view->EndUpdate();
}

// The grid comes from FTrip.Advances but the total beside the buttons from FSettlement.Totals, so
// both have to come from the same load or the label and the rows will disagree.
void TfrmBusinessTrip::ShowAdvances()
{
    FAdvanceView->BeginUpdate();
    SetGridRowCount(FAdvanceView, static_cast<int>(FTrip.Advances.size()));
    for (int i = 0; i < static_cast<int>(FTrip.Advances.size()); ++i) {
        const TTripAdvance& a = FTrip.Advances[i];
        SetGridValue(FAdvanceView, i, 0, a.Id);
        SetGridDate(FAdvanceView, i, 1, a.Date);
        SetGridValue(FAdvanceView, i, 2, Amount(a.Amount));
        SetGridValue(FAdvanceView, i, 3, a.Currency);
        // A rate of 0 means that none is set yet, and the cell stays empty.
        SetGridValue(FAdvanceView, i, 4, a.Rate > 0 ? QVariant(a.Rate) : QVariant());
        SetGridValue(FAdvanceView, i, 5, Amount(a.AmountPln()));
        SetGridValue(FAdvanceView, i, 6, TripPaymentFormCaption(a.Form));
        SetGridValue(FAdvanceView, i, 7, a.Document);
    }
    FAdvanceView->EndUpdate();
    const QString text = Format(QStringLiteral("Zaliczki: %s"), TripAmountText(FSettlement.Totals.AdvancesPln, QString()));
    SetPlainLabelText(FAdvanceSummary, text);
    FAdvanceSummary->setToolTip(text);
}

// The add methods share this course: check that items may be added, prepare a record with
// defaults, let the editor change it, and report through ItemChanged only when the editor returned
// true. The editor gets a local record, so a cancelled dialog leaves FTrip as it was.
bool TfrmBusinessTrip::AddStage()
{
    if (!ItemsAvailable())
        return false;
    TTripStage stage;
    stage.TripId = FTrip.Id;
    // With stages present the proposal is one hour before the end of the last one in the list, so
    // it falls within the trip and not on its final moment: an end at 18:00 proposes 17:00. The
    // first stage starts at the departure.
    stage.StartAt = FTrip.HasStages() ? FTrip.StageEnd(static_cast<int>(FTrip.Stages.size()) - 1) - HourFraction : FTrip.DepartureAt;
    if (!StageEditor(FTrip, stage))
        return false;
    ItemChanged(Format(QStringLiteral("Dodano etap: %s."), stage.Caption()));
    return true;
}

// The editor works on a copy of the focused stage, so cancelling leaves the trip untouched.
// Without edit rights or a focused row nothing opens.
bool TfrmBusinessTrip::EditSelectedStage()
{
    const TTripStage* focused = FCanEdit ? FocusedItem(FStageView, FTrip.Stages) : nullptr;
    if (!focused)
        return false;
    TTripStage stage = *focused;
    if (!StageEditor(FTrip, stage))
        return false;
    ItemChanged(Format(QStringLiteral("Zapisano etap: %s."), stage.Caption()));
    return true;
}

// The order matters: the question comes first, then the repository call, and ItemChanged only
// after that call succeeded, so a refused deletion is not reported as done.
bool TfrmBusinessTrip::DeleteSelectedStage()
{
    const TTripStage* focused = FCanEdit ? FocusedItem(FStageView, FTrip.Stages) : nullptr;
    if (!focused)
        return false;
    // A copy, because the id and caption are still needed in the closing message after the
    // repository has been called.
    const TTripStage stage = *focused;
    if (!Confirm(Format(QString::fromUtf8("Usunąć etap %s razem z posiłkami jego dób?"), stage.Caption())))
        return false;
    if (!Guarded([&] { FRepository->DeleteStage(stage.Id, FUser); }))
        return false;
    ItemChanged(Format(QString::fromUtf8("Usunięto etap: %s."), stage.Caption()));
    return true;
}

// ADayIndex is a position in FSettlement.Days. It is checked against the current list, so an index
// of -1 or one past the end returns false before anything is read.
bool TfrmBusinessTrip::EditMeals(int ADayIndex)
{
    if (!ItemsAvailable() || ADayIndex < 0 || ADayIndex >= static_cast<int>(FSettlement.Days.size()))
        return false;
    const TTripDay day = FSettlement.Days[ADayIndex];
    // The full list of days goes along with the chosen one, since the meals may be applied to the
    // other days of the same part of the trip.
    if (!MealsEditor(FTrip, day, FSettlement.Days))
        return false;
    ItemChanged(Format(QString::fromUtf8("Zapisano posiłki: %s, doba %d."), day.PlaceText(), day.Number));
    return true;
}

bool TfrmBusinessTrip::AddCost(TTripCostKind AKind)
{
    if (!ItemsAvailable())
        return false;
    TTripCost cost = TTripCost::New(FTrip.Id, AKind);
    // A journey by car is proposed for the day of departure, with the time of day cut off. Other
    // kinds keep the date that TTripCost::New gave them.
    if (AKind == tckMileage)
        cost.Date = DateOf(FTrip.DepartureAt);
    if (!CostEditor(FTrip, cost))
        return false;
    ItemChanged(Format(QStringLiteral("Dodano koszt: %s."), TripCostKindCaption(cost.Kind)));
    return true;
}

bool TfrmBusinessTrip::EditSelectedCost(bool ATransport)
{
    // The id comes from the grid of one tab but is looked up in all the trip's costs, so the
    // filtering done by ShowCosts does not disturb the search.
    const TTripCost* focused = FCanEdit ? FocusedItem(CostView(ATransport), FTrip.Costs) : nullptr;
    if (!focused)
        return false;
    TTripCost cost = *focused;
    if (!CostEditor(FTrip, cost))
        return false;
    ItemChanged(Format(QStringLiteral("Zapisano koszt: %s."), TripCostKindCaption(cost.Kind)));
    return true;
}

// Asks, deletes and reports in the same order as the stage deletion; the row is taken from the
// grid that ATransport names.
bool TfrmBusinessTrip::DeleteSelectedCost(bool ATransport)
{
    const TTripCost* focused = FCanEdit ? FocusedItem(CostView(ATransport), FTrip.Costs) : nullptr;
    if (!focused)
        return false;
    const TTripCost cost = *focused;
    // The question names the kind and, if there is one, the description after a dash, so that two
    // costs of the same kind can be told apart.
    QString what = TripCostKindCaption(cost.Kind);
    if (!cost.Description.isEmpty())
        what += QStringLiteral(" - ") + cost.Description;
    if (!Confirm(Format(QString::fromUtf8("Usunąć koszt „%s”?"), what)))
        return false;
    if (!Guarded([&] { FRepository->DeleteCost(cost.Id, FUser); }))
        return false;
    ItemChanged(Format(QString::fromUtf8("Usunięto koszt: %s."), TripCostKindCaption(cost.Kind)));
    return true;
}

// A new advance starts in PLN, and the user changes the currency in the dialog.
bool TfrmBusinessTrip::AddAdvance()
{
    if (!ItemsAvailable())
        return false;
    TTripAdvance advance;
    advance.TripId = FTrip.Id;
    advance.Currency = QStringLiteral("PLN");
    // The order date is proposed when the trip has one; 0 means unset and gives today.
    advance.Date = FTrip.OrderDate > 0 ? FTrip.OrderDate : Today();
    if (!AdvanceEditor(FTrip, advance))
        return false;
    ItemChanged(Format(QStringLiteral("Dodano zaliczkę %s."), AdvanceAmountText(advance)));
    return true;
}

bool TfrmBusinessTrip::EditSelectedAdvance()
{
    const TTripAdvance* focused = FCanEdit ? FocusedItem(FAdvanceView, FTrip.Advances) : nullptr;
    if (!focused)
        return false;
    TTripAdvance advance = *focused;
    if (!AdvanceEditor(FTrip, advance))
        return false;
    ItemChanged(Format(QStringLiteral("Zapisano zaliczkę %s."), AdvanceAmountText(advance)));
    return true;
}

// Amount and date are both put in the question, as a trip may have several advances of the same
// amount.
bool TfrmBusinessTrip::DeleteSelectedAdvance()
{
    const TTripAdvance* focused = FCanEdit ? FocusedItem(FAdvanceView, FTrip.Advances) : nullptr;
    if (!focused)
        return false;
    const TTripAdvance advance = *focused;
    if (!Confirm(Format(QString::fromUtf8("Usunąć zaliczkę %s z %s?"), AdvanceAmountText(advance), DateToText(advance.Date))))
        return false;
    if (!Guarded([&] { FRepository->DeleteAdvance(advance.Id, FUser); }))
        return false;
    ItemChanged(QString::fromUtf8("Usunięto zaliczkę."));
    return true;
}
