/*
 * Shows a company's jubilee awards in one window (forecast, employees' seniority, awards on
 * record, thresholds) and holds the two dialogs it opens, one for a person's seniority and one for
 * a single award. LoadAll reads thresholds, awards, forecast and employees in that order, and the
 * later steps use the lists kept by the earlier ones. User actions find their record through the
 * key in the focused grid row, go through a dialog or the FBonuses store, and on success run
 * LoadAll again. Threshold edits gather in FThresholds and reach the store through SaveThresholds.
 * Both dialogs write to the store themselves.
 */
#include "payroll/additions/windows/uJubileeForm.h"

#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHash>
#include <QSet>

namespace {

const QString JubileeTitle = QStringLiteral("Nagrody jubileuszowe");
const QString JubileeReadOnlyDialog = QStringLiteral("Tylko podgląd.");
// Feeds the store query, the tab caption and the horizon date in the summary. The explanatory
// label on the thresholds page spells out 2 months as plain text, so a new value here needs that
// text changed as well.
constexpr int ForecastMonths = 2;

// The values are grid column positions, so their order must follow the order in which the matching
// Build method adds columns. Column 0 comes from AddRecordListGrid and the first AddGridColumn
// call makes column 1; fcRightDate is therefore 4, the fourth column added in BuildForecastPage.
enum TForecastColumn { fcNo, fcName, fcSeniority, fcYears, fcRightDate, fcPercent, fcBase, fcAmount, fcCost, fcState };
enum TEmployeeColumn { ecId, ecName, ecStart, ecPeriods, ecSeniority, ecNext };
enum TAwardColumn { acId, acName, acYears, acRightDate, acPercent, acBase, acAmount, acPayMonth, acState, acNotes };

// The column keeps the Currency value type but replaces its display format, so a percentage shows
// no forced decimals: 75 appears as 75, and a half percent still shows its fraction.
TGridColumn* AddPercentColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(c, QStringLiteral("0.##"));
    return c;
}

QVariant AmountValue(Currency AValue) { return QVariant::fromValue(AValue); }

// Goes through QDate so that month lengths are handled: addMonths falls back to the last day of a
// shorter month, so 31 December plus 2 months gives 28 or 29 February, not a day in March.
TDateTime PlusMonths(TDateTime ADay, int AMonths) { return DateTimeFromQDate(ToQDate(ADay).addMonths(AMonths)); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TfrmJubilee::TfrmJubilee(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                         TDateTime AToday)
    : TBonusCompanyForm(AOwner, JubileeTitle, QStringLiteral("Okno nagród jubileuszowych wymaga repozytorium kadr i płac."), ARepository, ACompany,
                        AAccess, AToday)
{

    // The award dialog, the seniority dialog and the delete question are held as function members,
    // and the action methods call them through these. FCanEdit is passed on, so a user without the
    // edit right still gets the dialog, but as a view.
    FAwardEditor = [this](TJubileeAward& A) { return TfrmJubileeAward::Execute(FBonuses.get(), FCompany, A, FAccess.UserName, FCanEdit); };
    FSeniorityEditor = [this](qint32 APersonId) {
        TContractPerson person;
        // A person who can't be found gives an empty name; the dialog still opens, because it
        // works by APersonId and uses the name as caption text.
        const QString name = FRepository->Persons().FindPerson(APersonId, person) ? person.LastFirstName() : QString();
        return TfrmSeniority::Execute(FBonuses.get(), FCompany.Id, APersonId, name, FAccess.UserName, FCanEdit, FCanDelete);
    };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, JubileeTitle, false, QStringLiteral("Usuń")); };

    resize(1200, 600);
    FTabs = AddBodyTabs(this);
    BuildForecastPage();
    BuildEmployeesPage();
    BuildAwardsPage();
    BuildThresholdsPage();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FThresholdYears->setEnabled(FCanEdit);
    FThresholdPercent->setEnabled(FCanEdit);
    FWithAllowances->setEnabled(FCanEdit);
    ShowViewOnlyStatus();
    // Must come after all four Build calls. The load fills every grid and ends up in
    // UpdateButtons, which touches controls from both the forecast and the awards page; a missing
    // page would mean using a control that was not created yet.
    LoadAll();
}

TfrmJubilee::~TfrmJubilee() = default;

void TfrmJubilee::BuildForecastPage()
{
    TLayoutGroup* page = AddGroup(FTabs, Format(QStringLiteral("Prognoza (%d miesiące)"), ForecastMonths));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FPayButton = AddButton(tools, QStringLiteral("Wypłać na liście płac..."), TAppIcon::aiAdd, [this] { PayForecast(); });
    AddButton(tools, QStringLiteral("Staż pracownika..."), TAppIcon::aiEdit, [this] { EditForecastSeniority(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FForecastView = AddRecordListGrid(this, page, 320, QStringLiteral("Lp."));
    AddGridColumn(FForecastView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FForecastView, QStringLiteral("Staż na dziś"), TGridValueType::String, 150);
    AddGridColumn(FForecastView, QStringLiteral("Próg (lata)"), TGridValueType::Integer, 70);
    AddGridDateColumn(FForecastView, QStringLiteral("Dzień nabycia prawa"), 100);
    AddPercentColumn(FForecastView, QStringLiteral("%"), 60);
    AddGridAmountColumn(FForecastView, QStringLiteral("Wynagrodzenie"), 100);
    AddGridAmountColumn(FForecastView, QStringLiteral("Kwota nagrody"), 100);
    AddGridAmountColumn(FForecastView, QStringLiteral("Koszt pracodawcy"), 100);
    AddGridColumn(FForecastView, QStringLiteral("Stan"), TGridValueType::String, 160);
    // The grid runs the same PayForecast as the button, which is why that method checks the right
    // and the selection itself and does not lean on the button being disabled.
    BindGridActions(FForecastView, {[this] { PayForecast(); }, {}, {}});
    FForecastView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FGridSearch = new TAppGridSearch(this, tools, {FForecastView}, 200);
    FForecastSummary = AddLabel(page, QString(), true);
    FForecastSummary->setObjectName(QStringLiteral("lblForecastSummary"));
}

void TfrmJubilee::BuildEmployeesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Staż pracowników"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Staż pracownika..."), TAppIcon::aiEdit, [this] { EditEmployeeSeniority(); });
    FEmployeeView = AddRecordListGrid(this, page, 320);
    AddGridColumn(FEmployeeView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridDateColumn(FEmployeeView, QStringLiteral("Staż u płatnika od (wpisany)"), 120);
    AddGridColumn(FEmployeeView, QStringLiteral("Wcześniejsze okresy"), TGridValueType::Integer, 90);
    AddGridColumn(FEmployeeView, QStringLiteral("Staż na dziś"), TGridValueType::String, 160);
    AddGridColumn(FEmployeeView, QStringLiteral("Następna nagroda"), TGridValueType::String, 220);
    BindGridActions(FEmployeeView, {[this] { EditEmployeeSeniority(); }, {}, {}});
    FEmployeeSearch = new TAppGridSearch(this, tools, {FEmployeeView}, 200);
}

void TfrmJubilee::BuildAwardsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Wypłacone nagrody"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FEditAwardButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAward(); });
    FDeleteAwardButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAward(); });
    FDeleteAwardButton->setObjectName(QStringLiteral("btnDeleteAward"));
    FAwardView = AddRecordListGrid(this, page, 320);
    AddGridColumn(FAwardView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FAwardView, QStringLiteral("Lata"), TGridValueType::Integer, 60);
    AddGridDateColumn(FAwardView, QStringLiteral("Dzień nabycia prawa"), 100);
    AddPercentColumn(FAwardView, QStringLiteral("%"), 60);
    AddGridAmountColumn(FAwardView, QStringLiteral("Wynagrodzenie"), 100);
    AddGridAmountColumn(FAwardView, QStringLiteral("Kwota"), 100);
    AddGridMonthColumn(FAwardView, QStringLiteral("Lista płac za"), 90);
    AddGridColumn(FAwardView, QStringLiteral("Stan"), TGridValueType::String, 200);
    AddGridColumn(FAwardView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    BindGridActions(FAwardView, {[this] { EditAward(); }, {}, {}});
    FAwardView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FAwardSearch = new TAppGridSearch(this, tools, {FAwardView}, 200);
}

void TfrmJubilee::BuildThresholdsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Progi"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FThresholdYears = AddNumber(tools, QStringLiteral("Lata stażu:"), 0, 70);
    FThresholdPercent = AddNumber(tools, QStringLiteral("% wynagrodzenia:"), 2, 90);
    FSetThresholdButton = AddButton(tools, QStringLiteral("Dodaj / zmień"), TAppIcon::aiAdd, [this] { AddOrChangeThreshold(); });
    AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] {
        // Column 0 holds the years of the row, and thresholds entered through the editor start at
        // 1, so 0 stands for no focused row and nothing is removed.
        const int years = FocusedGridInt(FThresholdView, 0);
        if (years > 0)
            RemoveThreshold(years);
    });
    AddButton(tools, QStringLiteral("Przykład samorządowy"), TAppIcon::aiDefault, [this] { UseExample(); });
    FSaveThresholdsButton = AddButton(tools, QStringLiteral("Zapisz progi"), TAppIcon::aiSave, [this] { SaveThresholds(); });
    FWithAllowances = AddCheck(page, QStringLiteral("Podstawa nagrody z dodatkami stałymi (gdy tak stanowi regulamin; dodatki z ostatniej "
                                                    "zatwierdzonej listy płac) - zapis z progami"));
    FWithAllowances->setObjectName(QStringLiteral("chkWithAllowances"));
    FThresholdView = AddRecordListGrid(this, page, 240, QStringLiteral("Lata"));
    AddGridColumn(FThresholdView, QStringLiteral("Lata stażu"), TGridValueType::Integer, 90);
    AddPercentColumn(FThresholdView, QStringLiteral("% wynagrodzenia"), 120);
    AddLabel(page,
             QStringLiteral("Nagroda jubileuszowa w firmie prywatnej przysługuje tylko z regulaminu wynagradzania, układu zbiorowego albo "
                            "umowy - wpisz progi z regulaminu. Przykład samorządowy (art. 38 ustawy o pracownikach samorządowych): 20 lat "
                            "- 75%, 25 - 100%, 30 - 150%, 35 - 200%, 40 - 300%, 45 lat - 400% wynagrodzenia miesięcznego. Prognoza "
                            "obejmuje nagrody, do których prawo powstanie w ciągu 2 miesięcy."),
             true);
}

// The order matters. LoadForecast looks at FThresholds to choose its summary text, and
// LoadEmployees needs both FThresholds and FAwards to work out the next award. Thresholds are read
// from the store again here, so the in-memory list is replaced by the saved one.
void TfrmJubilee::LoadAll()
{
    LoadThresholds();
    LoadAwards(0);
    LoadForecast();
    LoadEmployees();
}

void TfrmJubilee::LoadForecast()
{
    // The store does the selection and the money; this method shows the rows and adds them up. The
    // list is kept in FForecast because PayForecast and EditForecastSeniority later look up the
    // chosen row in it.
    FForecast = FBonuses->JubileeForecast(FCompany.Id, FToday, ForecastMonths);
    Currency amounts, costs;
    FForecastView->BeginUpdate();
    SetGridRowCount(FForecastView, int(FForecast.size()));
    for (int i = 0; i < FForecast.size(); ++i) {
        const TJubileeForecast& f = FForecast[i];
        // The row number doubles as the key: SelectedForecastIndex subtracts 1 from it to get back
        // to the FForecast index, so it must stay i + 1.
        SetGridValue(FForecastView, i, fcNo, i + 1);
        SetGridValue(FForecastView, i, fcName, f.PersonName);
        SetGridValue(FForecastView, i, fcSeniority, f.Seniority.Text());
        SetGridValue(FForecastView, i, fcYears, f.Years);
        SetGridDate(FForecastView, i, fcRightDate, f.RightDate);
        SetGridValue(FForecastView, i, fcPercent, AmountValue(f.Percent));
        SetGridValue(FForecastView, i, fcBase, AmountValue(f.BaseSalary));
        SetGridValue(FForecastView, i, fcAmount, AmountValue(f.Amount));
        SetGridValue(FForecastView, i, fcCost, AmountValue(f.EmployerCost));
        // Dates count in days, so the difference is the number of days left: a right date of 15
        // June seen on 5 June gives 10. DateOf drops any time part first. Overdue entries get a
        // fixed text in place of a count.
        SetGridValue(FForecastView, i, fcState,
                     f.Overdue ? QStringLiteral("termin minął - do wypłaty")
                               : Format(QStringLiteral("za %d dni"), int(DateOf(f.RightDate) - FToday)));
        amounts += f.Amount;
        costs += f.EmployerCost;
    }
    FForecastView->EndUpdate();
    const QString horizon = DateToText(PlusMonths(FToday, ForecastMonths));
    QString text;
    // Missing thresholds are tested before an empty forecast, because the user can act on the
    // first case by filling in the thresholds tab, while the second just reports that nothing
    // falls due by the horizon.
    if (FThresholds.isEmpty())
        text = QStringLiteral("Brak progów nagród jubileuszowych - wpisz je w zakładce „Progi” (regulamin wynagradzania).");
    else if (FForecast.isEmpty())
        text = Format(QStringLiteral("Brak nagród z prawem do %s."), horizon);
    else
        text = Format(QStringLiteral("Nagrody do wypłaty (do %s i zaległe): %d, kwota szacunkowa %s, koszt pracodawcy (składki, FP, FGŚP) %s, "
                                     "razem %s."),
                      horizon, int(FForecast.size()), FormatZloty(amounts), FormatZloty(costs), FormatZloty(amounts + costs));
    SetPlainLabelText(FForecastSummary, text);
    UpdateButtons();
}

// Lists the employees with a contract active on FToday and, for each, the nearest coming threshold
// without a recorded award. FThresholds and FAwards must be loaded before this runs.
void TfrmJubilee::LoadEmployees()
{
    // A set, so a person with two active contracts still gets one row.
    QSet<qint32> active;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        if (c.ActiveOn(FToday))
            active.insert(c.PersonId);
    FEmployees.clear();
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, false))
        if (active.contains(p.Id))
            FEmployees.append(p);
    // Passing 0 where a person id would go asks for the whole company's periods, which are then
    // counted per person in one pass. People without earlier periods have no entry, and value()
    // gives 0 for them later.
    QHash<qint32, int> periods;
    for (const TSeniorityPeriod& p : FBonuses->GetSeniorityPeriods(FCompany.Id, 0))
        ++periods[p.PersonId];
    const TJubileeThresholds thresholds = TJubileeThresholdArrayHelper::Sorted(FThresholds);
    // One read of every person's periods for the seniority and every threshold's day.
    const QHash<qint32, TPayrollBonusRepository::TJubileeStanding> standings = FBonuses->JubileeStandings(FCompany.Id, FToday);
    FEmployeeView->BeginUpdate();
    SetGridRowCount(FEmployeeView, int(FEmployees.size()));
    for (int i = 0; i < FEmployees.size(); ++i) {
        const TContractPerson& p = FEmployees[i];
        SetGridValue(FEmployeeView, i, ecId, p.Id);
        SetGridValue(FEmployeeView, i, ecName, p.LastFirstName());
        // value() returns a default-constructed standing when the person has no entry, so the row
        // is still written without a separate check.
        const TPayrollBonusRepository::TJubileeStanding standing = standings.value(p.Id);
        SetGridDate(FEmployeeView, i, ecStart, standing.Start);
        SetGridValue(FEmployeeView, i, ecPeriods, periods.value(p.Id));
        SetGridValue(FEmployeeView, i, ecSeniority, standing.Seniority.Text());
        QString next;
        // Thresholds run in sorted order and the loop stops at the first match, so the nearest one
        // is shown. For thresholds 20, 25 and 30, where 20 already has an award and the 25-year
        // day is still ahead, the column shows 25.
        for (const TJubileeThreshold& t : thresholds) {
            if (TJubileeAwardArrayHelper::IndexOfPersonYears(FAwards, p.Id, t.Years) >= 0)
                continue;
            const TDateTime right = standing.RightDate(t.Years);
            // A zero date means there is no right day for this threshold. Days before today are
            // passed over as well, so this column looks forward, while rights already due are
            // marked as overdue in the forecast; a right falling today still counts.
            if (right != 0 && DateOf(right) >= FToday) {
                next = Format(QStringLiteral("za %d lat - %s"), t.Years, DateToText(right));
                break;
            }
        }
        SetGridValue(FEmployeeView, i, ecNext, next);
    }
    FEmployeeView->EndUpdate();
}

// Fills the awards grid and puts the focus on ASelectId; LoadAll passes 0 when no particular award
// is to be selected.
void TfrmJubilee::LoadAwards(qint32 ASelectId)
{
    FAwards = FBonuses->GetJubileeAwards(FCompany.Id, 0);
    // The callback leaves out column acId, so the key that SelectedAwardIndex reads back has to
    // come from FillGridRecords.
    FillGridRecords(FAwardView, FAwards, [&](int i, const TJubileeAward& a) {
        SetGridValue(FAwardView, i, acName, a.PersonName);
        SetGridValue(FAwardView, i, acYears, a.Years);
        SetGridDate(FAwardView, i, acRightDate, a.RightDate);
        SetGridValue(FAwardView, i, acPercent, AmountValue(a.Percent));
        SetGridValue(FAwardView, i, acBase, AmountValue(a.BaseSalary));
        SetGridValue(FAwardView, i, acAmount, AmountValue(a.Amount));
        SetGridMonth(FAwardView, i, acPayMonth, a.PayYear, a.PayMonth);
        SetGridValue(FAwardView, i, acState, a.PaymentText());
        SetGridValue(FAwardView, i, acNotes, a.Notes);
    }, ASelectId);
    // New rows can change what is selected. On the first load this runs before the forecast is
    // read, which works because SelectedForecastIndex checks its number against the current size
    // of FForecast.
    UpdateButtons();
}

void TfrmJubilee::LoadThresholds()
{
    FThresholds = FBonuses->GetJubileeThresholds(FCompany.Id);
    FWithAllowances->setChecked(FBonuses->GetJubileeWithAllowances(FCompany.Id));
    FillThresholds();
}

// Sorts FThresholds itself and not just the display, so SetThreshold can append at the end and
// leave the ordering to this call. It works on the in-memory list, without touching the store.
void TfrmJubilee::FillThresholds()
{
    FThresholds = TJubileeThresholdArrayHelper::Sorted(FThresholds);
    FThresholdView->BeginUpdate();
    SetGridRowCount(FThresholdView, int(FThresholds.size()));
    for (int i = 0; i < FThresholds.size(); ++i) {
        // The years are written twice: column 0 is the key that the delete button reads back,
        // column 1 is the titled column for the user.
        SetGridValue(FThresholdView, i, 0, FThresholds[i].Years);
        SetGridValue(FThresholdView, i, 1, FThresholds[i].Years);
        SetGridValue(FThresholdView, i, 2, AmountValue(FThresholds[i].Percent));
    }
    FThresholdView->EndUpdate();
}

// Turns the 1-based row number into an index, so row 3 gives 2. The bounds check also covers no
// focused row and a grid still showing numbers from a longer, earlier list; both give -1.
int TfrmJubilee::SelectedForecastIndex() const
{
    const int n = FocusedGridInt(FForecastView, fcNo);
    return n < 1 || n > FForecast.size() ? -1 : n - 1;
}

// Looks the award up by id and not by row position, so the result does not depend on how the grid
// orders its rows.
int TfrmJubilee::SelectedAwardIndex() const
{
    const qint32 id = FocusedGridInt(FAwardView, acId);
    return id == 0 ? -1 : TJubileeAwardArrayHelper::IndexOfId(FAwards, id);
}

void TfrmJubilee::UpdateButtons()
{
    const bool award = SelectedAwardIndex() >= 0;
    FPayButton->setEnabled(FCanEdit && SelectedForecastIndex() >= 0);
    // Editing needs just a selected award, not the edit right, because the dialog opens as a view
    // for users without that right. Deleting needs both the right and a selection.
    FEditAwardButton->setEnabled(award);
    FDeleteAwardButton->setEnabled(FCanDelete && award);
}

// Copies the forecast row into a new award, lets the dialog adjust and save it, and reloads
// everything. The return value tells whether an award was really stored.
bool TfrmJubilee::PayForecast()
{
    const int index = SelectedForecastIndex();
    if (!FCanEdit || index < 0) {
        SetStatus(QStringLiteral("Zaznacz nagrodę w prognozie."), true);
        return false;
    }
    const TJubileeForecast& f = FForecast[index];
    TJubileeAward award;
    award.CompanyId = FCompany.Id;
    award.PersonId = f.PersonId;
    award.PersonName = f.PersonName;
    award.Years = f.Years;
    award.RightDate = f.RightDate;
    award.Percent = f.Percent;
    award.BaseSalary = f.BaseSalary;
    award.Amount = f.Amount;
    // Proposes the payroll month: a future right date gives its own month, a right due today or
    // earlier gives the current month. With today at 20 February, a right date of 10 March
    // proposes March and one of 10 January proposes February.
    const TDateTime payDay = DateOf(f.RightDate) > FToday ? f.RightDate : FToday;
    award.PayYear = YearOfDay(payDay);
    award.PayMonth = MonthOfDay(payDay);
    // An accepted dialog is not enough; the id must be non-zero as proof that the award has been
    // stored.
    if (!FAwardEditor(award) || award.Id == 0)
        return false;
    // LoadAll replaces FForecast, and f refers into that list, so f must not be used after this
    // call. The status text takes its values from award, which is a separate copy.
    LoadAll();
    SetStatus(Format(QStringLiteral("Zapisano nagrodę jubileuszową: %s - %d lat, lista płac za %s."), award.PersonName, award.Years,
                     MonthYearText(award.PayYear, award.PayMonth)));
    return true;
}

bool TfrmJubilee::EditAward()
{
    return EditFocusedRecord(
        this, FAwards, SelectedAwardIndex(), QStringLiteral("Zaznacz nagrodę na liście."),
        [&](TJubileeAward& A) { return FAwardEditor(A) && FCanEdit; },
        [&](const TJubileeAward& A) {
            // LoadAll refreshes the pages that depend on awards but loads the awards without a
            // selection; the second load brings the edited award back into focus.
            LoadAll();
            LoadAwards(A.Id);
            SetStatus(Format(QStringLiteral("Zapisano nagrodę jubileuszową: %s."), A.PersonName));
        });
}

bool TfrmJubilee::DeleteAward()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FAwards, SelectedAwardIndex(), FConfirm,
        [](const TJubileeAward& A) { return Format(QStringLiteral("Usunąć nagrodę jubileuszową: %s - %d lat?"), A.PersonName, A.Years); },
        [&](const TJubileeAward& A) { FBonuses->DeleteJubileeAward(A.Id); },
        [&] {
            // A full reload, because the next-award column on the employees page skips thresholds
            // with a recorded award and changes when one is deleted.
            LoadAll();
            SetStatus(QStringLiteral("Usunięto nagrodę jubileuszową."));
        });
}

// Returns false without the edit right or when the store refuses. After a refusal LoadAll is not
// reached, so the edited thresholds stay on screen for correction.
bool TfrmJubilee::SaveThresholds()
{
    if (!FCanEdit)
        return false;
    // The setting goes only with thresholds the store took.
    if (!ShowStoreRefusal(this, [&] {
            FBonuses->SaveJubileeThresholds(FCompany.Id, FThresholds, FAccess.UserName);
            FBonuses->SaveJubileeWithAllowances(FCompany.Id, FWithAllowances->isChecked(), FAccess.UserName);
        }))
        return false;
    LoadAll();
    // Comes after LoadAll, so the count is that of the thresholds read back from the store.
    SetStatus(Format(QStringLiteral("Zapisano progi nagród jubileuszowych: %d."), int(FThresholds.size())));
    return true;
}

void TfrmJubilee::AddOrChangeThreshold()
{
    const QVariant years = FThresholdYears->Value();
    // An empty field becomes 0 and a fraction is cut off, so both an empty entry and 0.5 fail the
    // test for at least one year below. A percentage of zero or less is refused too.
    const int whole = years.isNull() ? 0 : int(years.toDouble());
    const Currency percent = CurrencyEditValue(FThresholdPercent);
    if (whole < 1 || percent <= Currency()) {
        SetStatus(QStringLiteral("Podaj lata stażu i procent wynagrodzenia progu."), true);
        return;
    }
    SetThreshold(whole, percent);
}

// Years are the key: an existing threshold gets the new percentage, otherwise one is added, so
// repeated entries for 25 years leave one row. The change stays in memory until SaveThresholds.
void TfrmJubilee::SetThreshold(int AYears, Currency APercent)
{
    const int index = TJubileeThresholdArrayHelper::IndexOfYears(FThresholds, AYears);
    if (index >= 0)
        FThresholds[index].Percent = APercent;
    else
        FThresholds.append({AYears, APercent});
    FillThresholds();
}

void TfrmJubilee::RemoveThreshold(int AYears)
{
    const int index = TJubileeThresholdArrayHelper::IndexOfYears(FThresholds, AYears);
    if (index >= 0)
        FThresholds.removeAt(index);
    FillThresholds();
}

void TfrmJubilee::UseExample()
{
    // The example replaces whatever was entered, so no earlier thresholds mix with it. The result
    // is not saved; the user is asked to compare it with the company's rules first.
    FThresholds.clear();
    // Only the first entry spells out std::pair. The element type is deduced from it, and the
    // plain braces after it would not compile without it.
    for (const auto& [years, percent] : {std::pair{20, 75}, {25, 100}, {30, 150}, {35, 200}, {40, 300}, {45, 400}})
        SetThreshold(years, Currency::FromInt(percent));
    SetStatus(QStringLiteral("Wpisano progi z przykładu samorządowego - sprawdź je z regulaminem i zapisz."));
}

void TfrmJubilee::EditForecastSeniority()
{
    const int index = SelectedForecastIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika w prognozie albo w zakładce „Staż pracowników”."), true);
        return;
    }
    if (FSeniorityEditor(FForecast[index].PersonId))
        LoadAll();
}

void TfrmJubilee::EditEmployeeSeniority()
{
    const qint32 person = FocusedGridInt(FEmployeeView, ecId);
    if (person == 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika na liście."), true);
        return;
    }
    if (FSeniorityEditor(person))
        LoadAll();
}

// ---------------------------------------------------------------------------------------------------------------

TfrmSeniority::TfrmSeniority(QWidget* AOwner, TPayrollBonusRepository* ABonuses, qint32 ACompanyId, qint32 APersonId,
                             const QString& APersonName, const QString& AUserName, bool ACanEdit, bool ACanDelete, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Staż pracownika do nagrody jubileuszowej"), APersonName), FBonuses(ABonuses),
      FCompanyId(ACompanyId), FPersonId(APersonId), FUserName(AUserName), FCanEdit(ACanEdit), FCanDelete(ACanEdit && ACanDelete)
{
    if (!ABonuses)
        throw EArgumentNilException(QStringLiteral("Okno stażu wymaga repozytorium nagród jubileuszowych."));
    // Zero means no day was given and the current date is used; a given day loses its time part so
    // that comparisons with right dates are by whole days.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    resize(860, height());
    TLayoutGroup* own = AddGroup(Body(), QStringLiteral("Zatrudnienie u płatnika"));
    FStart = AddDate(own, QStringLiteral("Staż u tego płatnika od (puste - z umów o pracę w programie):"));
    TLayoutGroup* earlier = AddGroup(Body(), QStringLiteral("Wcześniejsze okresy zatrudnienia wliczane do stażu (świadectwa pracy)"));
    TLayoutGroup* editors = AddPanel(earlier, TLayoutDirection::Horizontal);
    FFrom = AddDate(editors, QStringLiteral("Od:"));
    FTo = AddDate(editors, QStringLiteral("Do:"));
    FEmployer = AddText(editors, QStringLiteral("Pracodawca:"), 200, 240);
    TLayoutGroup* buttons = AddPanel(earlier, TLayoutDirection::Horizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj okres"), TAppIcon::aiAdd, [this] { AddPeriod(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń okres"), TAppIcon::aiDelete, [this] { DeletePeriod(); });
    FView = AddKeyedListGrid(this, earlier, 180);
    AddGridDateColumn(FView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do"), 90);
    AddGridColumn(FView, QStringLiteral("Pracodawca"), TGridValueType::String, 280);
    AddGridColumn(FView, QStringLiteral("Długość (staż)"), TGridValueType::String, 160);
    FSummary = AddLabel(Body(), QString(), true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    SetDateEditValue(FStart, FBonuses->GetSeniorityStart(FPersonId));
    for (QWidget* w : std::initializer_list<QWidget*>{FStart, FFrom, FTo, FEmployer})
        w->setEnabled(FCanEdit);
    LoadPeriods();
    if (!FCanEdit)
        SetStatus(JubileeReadOnlyDialog);
}

bool TfrmSeniority::Execute(TPayrollBonusRepository* ABonuses, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                            const QString& AUserName, bool ACanEdit, bool ACanDelete)
{
    TfrmSeniority dialog(nullptr, ABonuses, ACompanyId, APersonId, APersonName, AUserName, ACanEdit, ACanDelete);
    // The caller reloads its lists when this is true, so it must mean that the dialog was accepted
    // and not just closed.
    return dialog.exec() == QDialog::Accepted;
}

void TfrmSeniority::LoadPeriods()
{
    FPeriods = FBonuses->GetSeniorityPeriods(FCompanyId, FPersonId);
    FView->BeginUpdate();
    SetGridRowCount(FView, int(FPeriods.size()));
    for (int i = 0; i < FPeriods.size(); ++i) {
        const TSeniorityPeriod& p = FPeriods[i];
        SetGridValue(FView, i, 0, p.Id);
        SetGridDate(FView, i, 1, p.DateFrom);
        SetGridDate(FView, i, 2, p.DateTo);
        SetGridValue(FView, i, 3, p.Employer);
        // Each row shows the length of its own period. The rows need not add up to the total in
        // the summary, where overlapping days count once.
        SetGridValue(FView, i, 4, SeniorityOfPeriod(p.DateFrom, p.DateTo).Text());
    }
    FView->EndUpdate();
    // The summary is rebuilt with each reload because an added or deleted period can change both
    // the total and the coming right dates.
    SetPlainLabelText(FSummary, SummaryText());
}

// Reads seniority and thresholds from the store, so a start date typed but not yet saved has no
// effect on the text. Recorded awards are not looked at here: every threshold with a right day
// today or later is listed, unlike the single next award in LoadEmployees.
QString TfrmSeniority::SummaryText() const
{
    QString text = QStringLiteral("Staż na dziś: ") + FBonuses->Seniority(FPersonId, FToday).Text() + u'.';
    QStringList next;
    for (const TJubileeThreshold& t : TJubileeThresholdArrayHelper::Sorted(FBonuses->GetJubileeThresholds(FCompanyId))) {
        const TDateTime right = FBonuses->JubileeRightDate(FPersonId, t.Years, FToday);
        if (right != 0 && DateOf(right) >= FToday)
            next << Format(QStringLiteral("za %d lat - %s"), t.Years, DateToText(right));
    }
    if (!next.isEmpty())
        text += QStringLiteral(" Kolejne nagrody: ") + next.join(QStringLiteral("; ")) + u'.';
    return text + QStringLiteral(" Okresy nakładające się liczone raz; dni ponad 30 - miesiąc, miesiące ponad 12 - rok.");
}

bool TfrmSeniority::AddPeriod()
{
    if (!FCanEdit)
        return false;
    TSeniorityPeriod period;
    period.CompanyId = FCompanyId;
    period.PersonId = FPersonId;
    period.DateFrom = DateEditValue(FFrom);
    period.DateTo = DateEditValue(FTo);
    period.Employer = FEmployer->text().trimmed();
    if (!ShowStoreRefusal(this, [&] { FBonuses->SaveSeniorityPeriod(period, FUserName); }))
        return false;
    // The fields are cleared after a successful save, so a refused period stays in place and can
    // be corrected.
    SetDateEditValue(FFrom, 0);
    SetDateEditValue(FTo, 0);
    FEmployer->clear();
    LoadPeriods();
    SetStatus(QStringLiteral("Dodano okres zatrudnienia."));
    return true;
}

bool TfrmSeniority::DeletePeriod()
{
    // Column 0 holds the period id; 0 stands for no focused row.
    const qint32 id = FocusedGridInt(FView, 0);
    if (!FCanDelete || id == 0)
        return false;
    FBonuses->DeleteSeniorityPeriod(id);
    LoadPeriods();
    SetStatus(QStringLiteral("Usunięto okres zatrudnienia."));
    return true;
}

bool TfrmSeniority::Save()
{
    // Without the edit right the store is not called and the result is false. An empty date is
    // passed on as it is and means, as the field's caption says, that seniority is taken from the
    // contracts.
    return FCanEdit && ShowStoreRefusal(this, [&] { FBonuses->SaveSeniorityStart(FCompanyId, FPersonId, DateEditValue(FStart), FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmJubileeAward::TfrmJubileeAward(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany,
                                   const TJubileeAward& AAward, const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Nagroda jubileuszowa"), AAward.PersonName, AAward, AUserName, ACanEdit,
                         JubileeReadOnlyDialog),
      FBonuses(ABonuses), FCompany(ACompany)
{
    if (!ABonuses)
        throw EArgumentNilException(QStringLiteral("Okno nagrody wymaga repozytorium nagród jubileuszowych."));
    FToday = Date();
    resize(760, height());
    // The combo items are built from this sorted list in the same order, so a combo index is also
    // an index into FThresholds. ThresholdChanged and ReadAward depend on that.
    FThresholds = TJubileeThresholdArrayHelper::Sorted(FBonuses->GetJubileeThresholds(FCompany.Id));
    QStringList items;
    for (const TJubileeThreshold& t : FThresholds)
        items << Format(QStringLiteral("%d lat (%s%%)"), t.Years, FormatFloat(QStringLiteral("0.##"), t.Percent.ToDouble()));

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Nagroda"));
    TLayoutGroup* threshold = AddPanel(group, TLayoutDirection::Horizontal);
    FYears = AddCombo(threshold, QStringLiteral("Próg stażu:"), items, 160);
    FRightDate = AddDate(threshold, QStringLiteral("Dzień nabycia prawa:"));
    TLayoutGroup* money = AddPanel(group, TLayoutDirection::Horizontal);
    FPercent = AddNumber(money, QStringLiteral("% wynagrodzenia:"), 2, 90);
    FBase = AddNumber(money, QStringLiteral("Wynagrodzenie miesięczne:"), 2, 110);
    FAmount = AddNumber(money, QStringLiteral("Kwota nagrody:"), 2, 110);
    TLayoutGroup* pay = AddPanel(group, TLayoutDirection::Horizontal);
    FPayYear = AddCombo(pay, QStringLiteral("Lista płac za:"), YearItems(FToday), 80);
    FPayMonth = AddCombo(pay, QString(), MonthItems(), 120);
    FPayMonth->setObjectName(QStringLiteral("cmbPayMonth"));
    FPayroll = AddCombo(pay, QStringLiteral("Lista:"), {}, 260);
    AddLabel(group,
             QStringLiteral("Nagroda jest składnikiem listy płac (ZUS i PIT, poza podstawą wynagrodzenia chorobowego). Wynagrodzenie - "
                            "zasadnicze z umowy w dniu nabycia prawa, a gdy regulamin wlicza dodatki (zakładka Progi) - także stałe "
                            "dodatki z ostatniej zatwierdzonej listy płac."),
             true);
    AddNotes(Body(), AAward.Notes);

    // When the award's threshold has since been removed, the index is -1 and the combo stays
    // without a choice; ReadAward then keeps the years from the record.
    FYears->setCurrentIndex(TJubileeThresholdArrayHelper::IndexOfYears(FThresholds, AAward.Years));
    SetDateEditValue(FRightDate, AAward.RightDate);
    SetCurrencyEditValue(FPercent, AAward.Percent);
    SetCurrencyEditValue(FBase, AAward.BaseSalary);
    SetCurrencyEditValue(FAmount, AAward.Amount);
    SelectComboYear(FPayYear, AAward.PayYear != 0 ? AAward.PayYear : YearOfDay(FToday));
    // Months run from 1 to 12 and combo indexes from 0 to 11, so March becomes 2. An award without
    // a month gets the current one.
    FPayMonth->setCurrentIndex((AAward.PayMonth != 0 ? AAward.PayMonth : MonthOfDay(FToday)) - 1);
    // Needs the year and month combos set first, since it reads the period from them.
    FillPayrolls();
    for (QWidget* w : std::initializer_list<QWidget*>{FYears, FRightDate, FPercent, FBase, FAmount, FPayYear, FPayMonth, FPayroll, FNotes})
        w->setEnabled(CanEdit());

    // Connected after the stored values are in place, so opening an award does not recalculate its
    // amount; an amount typed by hand earlier is kept.
    connect(FYears, &QComboBox::currentIndexChanged, this, [this] { ThresholdChanged(); });
    connect(FPercent, &TNumberEdit::ValueChanged, this, [this] { UpdateAmount(); });
    connect(FBase, &TNumberEdit::ValueChanged, this, [this] { UpdateAmount(); });
    for (TFilterComboBox* c : {FPayYear, FPayMonth})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                FillPayrolls();
        });
    FLoading = false;
    FinishRecordDialog();
}

// Offers the draft payrolls of the chosen month, with the record's payroll passed along. FPayrolls
// is kept because ReadAward needs it to turn the combo choice back into an id, so the combo and
// this list must be refilled together.
void TfrmJubileeAward::FillPayrolls()
{
    FPayrolls = FillDraftPayrollCombo(FPayroll, FBonuses->Payroll(), FCompany.Id, ComboYear(FPayYear, YearOfDay(FToday)),
                                      ComboMonth(FPayMonth), FRecord.PayrollId);
}

// Choosing a threshold proposes the right date, the percentage and the base salary for it, and
// then the amount. An index of -1, when nothing is chosen, changes nothing.
void TfrmJubileeAward::ThresholdChanged()
{
    const int index = FYears->currentIndex();
    if (FLoading || index < 0 || index >= FThresholds.size())
        return;
    const TJubileeThreshold& t = FThresholds[index];
    const TDateTime right = FBonuses->JubileeRightDate(FRecord.PersonId, t.Years, 0);
    // Setting the percentage and the base fires their change handlers. The flag holds UpdateAmount
    // back, so no amount is worked out from the new percentage and the old base.
    FLoading = true;
    try {
        SetDateEditValue(FRightDate, right);
        SetCurrencyEditValue(FPercent, t.Percent);
        // Without a right day there is no day to look the salary up for, so the base stays as it
        // was while the date field is cleared.
        if (right != 0)
            SetCurrencyEditValue(FBase, FBonuses->JubileeBaseOn(FRecord.PersonId, right));
    } catch (...) {
        // The flag must be released when a store call fails as well; if it stayed set, later
        // changes of base, percentage or threshold would no longer update anything.
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Must follow the reset of FLoading, because UpdateAmount returns at once while the flag is
    // set.
    UpdateAmount();
}

// Runs after a change of threshold, percentage or base and overwrites the amount. FAmount has no
// change handler of its own, so an amount typed by hand stands until one of those three changes
// again.
void TfrmJubileeAward::UpdateAmount()
{
    if (FLoading)
        return;
    FLoading = true;
    SetCurrencyEditValue(FAmount, JubileeAmount(CurrencyEditValue(FBase), CurrencyEditValue(FPercent)));
    FLoading = false;
}

TJubileeAward TfrmJubileeAward::ReadAward() const
{
    // Starts from the record, so fields without an editor here, such as the person, are carried
    // over unchanged.
    TJubileeAward a = FRecord;
    const int index = FYears->currentIndex();
    if (index >= 0 && index < FThresholds.size())
        a.Years = FThresholds[index].Years;
    a.RightDate = DateEditValue(FRightDate);
    a.Percent = CurrencyEditValue(FPercent);
    a.BaseSalary = CurrencyEditValue(FBase);
    a.Amount = CurrencyEditValue(FAmount);
    a.PayYear = ComboYear(FPayYear, 0);
    a.PayMonth = ComboMonth(FPayMonth);
    a.PayrollId = DraftPayrollComboId(FPayroll, FPayrolls);
    a.Notes = NotesText();
    return a;
}

// ReadAward builds a separate copy, which goes to SaveValidated with the validator and the store
// call. The store call takes the award by reference, and PayForecast later relies on a non-zero id
// to see that the save took place.
bool TfrmJubileeAward::DoSave()
{
    if (!CanEdit())
        return false;
    return SaveValidated(this, ReadAward(), FRecord, ValidateJubileeAward,
                         [&](TJubileeAward& AAward) { FBonuses->SaveJubileeAward(AAward, UserName()); });
}
