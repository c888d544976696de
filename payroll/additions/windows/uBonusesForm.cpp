/*
 * Shows and edits one company's bonuses: the grants of a pay year, the employees' sales and the
 * bonus types, with a dialog for each kind of record. The Load methods read the store into
 * FGrants, FSales and FTypes and fill the grids from them; a command finds its record by the
 * focused row's id, runs a dialog on it and reloads. Types must be loaded before grants, because a
 * grant's figures are looked up in FTypes. The dialogs keep input in their controls, gather it in
 * a Read method and write to the store from DoSave, after validation.
 */
#include "payroll/additions/windows/uBonusesForm.h"

#include "payroll/additions/uPayrollBonusCalc.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/declarations/uPayStarter.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppFileFolder.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <cmath>

namespace {

const QString BnTitle = QStringLiteral("Premie");
const QString BnReadOnlyDialog = QStringLiteral("Tylko podgląd.");
// One more than the last kind, so loops from 0 reach akHealthLeave. A kind placed after
// akHealthLeave would be missing from the absence grid until this constant is built from the new
// last value.
constexpr int BnAbsenceKindCount = int(TAbsenceKind::akHealthLeave) + 1;

// The values are column positions and must follow the order of the AddGridColumn calls in
// BuildGrantsPage. Position 0 is the record's id, which SelectedGrantIndex reads back; the
// captioned columns start at 1. A new column has to be put in at the same place here and there, or
// values land under the wrong caption.
enum TBnGrantColumn { bnGcId, bnGcName, bnGcType, bnGcFor, bnGcFrom, bnGcTo, bnGcPayMonth, bnGcSales, bnGcThreshold, bnGcAmount, bnGcState, bnGcNotes };
enum TBnSalesColumn { bnScId, bnScName, bnScMonth, bnScFrom, bnScTo, bnScAmount, bnScSource, bnScNotes };
enum TBnTypeColumn { bnTcId, bnTcName, bnTcKind, bnTcPeriod, bnTcAmount, bnTcAbsences, bnTcZusPit, bnTcActive, bnTcNotes };
// Position 0 is no store id here but the threshold's 1-based place in the sorted list, written
// anew on each refill of the grid.
enum TBnThresholdColumn { bnThNo, bnThFrom, bnThValue, bnThText };
// Position 0 holds the kind's database code. A code of 0 read from the focused row is taken as no
// row.
enum TBnAbsenceColumn { bnAbCode, bnAbReduces, bnAbGroup, bnAbName };

// Puts the amount into the cell as a Currency, not as text, so the column's display format decides
// how it looks.
QVariant BnAmount(Currency AValue) { return QVariant::fromValue(AValue); }

// The callers pass two formats: ",0.00" keeps two decimal places for money, ",0.##" drops trailing
// zeros for threshold values, which may be percents, so 2.00 shows as 2.
TGridColumn* BnAddFormattedColumn(TGridTableView* AView, const QString& ACaption, int AWidth, const QString& AFormat)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(c, AFormat);
    return c;
}

// The PESEL tells apart two employees of the same name.
QString BnPersonItem(const TContractPerson& APerson) { return APerson.LastFirstName() + QStringLiteral(" (PESEL ") + APerson.Pesel + u')'; }

// Item i stands for APersons[i]. The dialogs turn the combo's index straight into a person, so no
// item may be skipped or reordered here.
QStringList BnPersonItems(const TContractPersons& APersons)
{
    QStringList items;
    for (const TContractPerson& p : APersons)
        items << BnPersonItem(p);
    return items;
}

// Qt gives -1 when nothing is selected; that becomes 0, so the result can be cast to an enum
// filled by BnEnumTexts without leaving its range.
int BnComboIndex(const QComboBox* ACombo) { return std::max(0, ACombo->currentIndex()); }

// The bounds come from BonusPeriodRange, which the grant dialog uses too, so the default days of a
// sales entry match those of a monthly bonus.
void BnMonthRange(TDateTime ADay, TDateTime& AFirst, TDateTime& ALast)
{
    BonusPeriodRange(TBonusPeriod::bnpMonthly, YearOfDay(ADay), MonthOfDay(ADay), AFirst, ALast);
}

// Item i is the text of enum value i, which is why the dialogs may cast an index back to the enum.
// ACount must equal the number of the enum's values, counted from 0: a value added to an enum
// stays out of the combo until the caller's count grows.
QStringList BnEnumTexts(int ACount, const std::function<QString(int)>& AText)
{
    QStringList items;
    for (int i = 0; i < ACount; ++i)
        items << AText(i);
    return items;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QString BonusAmountText(const TBonusType& AType)
{
    // A fixed amount is shown as money and a percent without trailing zeros, so 10.00 gives "10%
    // zasadniczego". The sales case only breaks, so the last return serves it as well as any value
    // outside the enum: a type with three thresholds reads "od sprzedaży - progi: 3".
    switch (AType.Method) {
    case TBonusMethod::bmAmount:
        return FormatZloty(AType.Value);
    case TBonusMethod::bmPercent:
        return FormatFloat(QStringLiteral("0.##"), AType.Value.ToDouble()) + QStringLiteral("% zasadniczego");
    case TBonusMethod::bmSales:
        break;
    }
    return Format(QStringLiteral("od sprzedaży - progi: %d"), int(AType.Thresholds.size()));
}

// The first test that holds wins, so the order matters: a kind that counts both as annual and as
// paid leave is shown as annual leave, and a kind that meets none of the tests falls into the
// unpaid group.
QString AbsenceGroupText(TAbsenceKind AKind)
{
    if (AbsenceKindHasBenefit(AKind))
        return QStringLiteral("Choroba i zasiłki");
    if (AbsenceKindIsAnnualLeave(AKind))
        return QStringLiteral("Urlop wypoczynkowy");
    if (AbsenceKindIsPaidLeave(AKind))
        return QStringLiteral("Inne nieobecności płatne");
    return QStringLiteral("Nieobecności bez wynagrodzenia");
}

// ---------------------------------------------------------------------------------------------------------------

TfrmBonuses::TfrmBonuses(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                         TDateTime AToday)
    : TBonusCompanyForm(AOwner, BnTitle, QStringLiteral("Okno premii wymaga repozytorium kadr i płac."), ARepository, ACompany, AAccess, AToday)
{

    // The window's commands reach the dialogs, the delete question, the print preview and the file
    // choice through these members, so replacing one changes that step everywhere. The editors get
    // the store as a plain pointer; the window keeps owning it. FCanEdit is passed on because a
    // user without the right may still open a record to look at it.
    FTypeEditor = [this](TBonusType& A) { return TfrmBonusType::Execute(FBonuses.get(), A, FAccess.UserName, FCanEdit); };
    FGrantEditor = [this](TBonusGrant& A, bool AGroup) {
        return TfrmBonusGrant::Execute(FBonuses.get(), FCompany, A, FAccess.UserName, FCanEdit, AGroup);
    };
    FSalesEditor = [this](TBonusSales& A) { return TfrmBonusSalesEntry::Execute(FBonuses.get(), FCompany, A, FAccess.UserName, FCanEdit); };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, BnTitle, false, QStringLiteral("Usuń")); };
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // The name is empty when the user cancels the choice; ImportSales then stops without a
    // message.
    FImportFile = [this] {
        const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Import sprzedaży pracowników"), AppLastFolder(),
                                                          QStringLiteral("Pliki CSV (*.csv *.txt);;Wszystkie pliki (*.*)"));
        RememberAppFolder(name);
        return name;
    };

    resize(1200, 600);
    FTabs = AddBodyTabs(this);
    BuildGrantsPage();
    BuildSalesPage();
    BuildTypesPage();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The year is chosen before its handler is connected, so the selection does not load the
    // grants at a time when the types are still missing. The LoadAll below does the first load in
    // the right order.
    SelectComboYear(FYear, YearOfDay(FToday));
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadGrants(0); });
    ShowViewOnlyStatus();
    LoadAll();
}

TfrmBonuses::~TfrmBonuses() = default;

QWidget* TfrmBonuses::InitialFocus() { return FGrantView->Table(); }

void TfrmBonuses::BuildGrantsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Premie przyznane"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FYear = AddCombo(tools, QStringLiteral("Lista płac w roku:"), YearItems(FToday), 80);
    FGrantButton = AddButton(tools, QStringLiteral("Przyznaj"), TAppIcon::aiAdd, [this] { AddGrant(false); });
    FGroupButton = AddButton(tools, QStringLiteral("Przyznaj grupowo"), TAppIcon::aiAdd, [this] { AddGrant(true); });
    FEditGrantButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditGrant(); });
    // The three pages repeat the captions "Edytuj" and "Usuń"; the object names tell the buttons
    // apart.
    FEditGrantButton->setObjectName(QStringLiteral("btnEditGrant"));
    FDeleteGrantButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteGrant(); });
    FDeleteGrantButton->setObjectName(QStringLiteral("btnDeleteGrant"));
    // The report is built from the grants loaded last, so it covers the year shown in the grid.
    AddButton(tools, QStringLiteral("Zestawienie"), TAppIcon::aiPrint, [this] { FShowDocument(Report()); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FGrantView = AddRecordListGrid(this, page, 360);
    AddGridColumn(FGrantView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FGrantView, QStringLiteral("Rodzaj premii"), TGridValueType::String, 160);
    AddGridColumn(FGrantView, QStringLiteral("Za okres"), TGridValueType::String, 140);
    AddGridDateColumn(FGrantView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FGrantView, QStringLiteral("Do"), 90);
    AddGridMonthColumn(FGrantView, QStringLiteral("Lista płac za"), 90);
    BnAddFormattedColumn(FGrantView, QStringLiteral("Sprzedaż"), 110, QStringLiteral(",0.00"));
    AddGridColumn(FGrantView, QStringLiteral("Próg"), TGridValueType::String, 110);
    BnAddFormattedColumn(FGrantView, QStringLiteral("Kwota"), 100, QStringLiteral(",0.00"));
    AddGridColumn(FGrantView, QStringLiteral("Stan"), TGridValueType::String, 200);
    AddGridColumn(FGrantView, QStringLiteral("Uwagi"), TGridValueType::String, 180);
    // The search box sits in the tool row above the grid but is created after it, because it needs
    // the finished view.
    FGridSearch = new TAppGridSearch(this, tools, {FGrantView}, 200);
    BindGridActions(FGrantView, {[this] { EditGrant(); }, {}, {}});
    // The edit and delete buttons depend on the focused row, so each change of focus works out
    // their state again.
    FGrantView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FGrantSummary = AddLabel(page, QString(), true);
    FGrantSummary->setObjectName(QStringLiteral("lblGrantSummary"));
    FGrantSummary->setWordWrap(true);
}

void TfrmBonuses::BuildSalesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Sprzedaż pracowników"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddSalesButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddSales(); });
    FAddSalesButton->setObjectName(QStringLiteral("btnAddSales"));
    FEditSalesButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSales(); });
    FEditSalesButton->setObjectName(QStringLiteral("btnEditSales"));
    FDeleteSalesButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSales(); });
    FDeleteSalesButton->setObjectName(QStringLiteral("btnDeleteSales"));
    FImportSalesButton = AddButton(tools, QStringLiteral("Importuj CSV..."), TAppIcon::aiDefault, [this] { ImportSales(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(page);
    // The range starts as the current year counted from FToday, the window's own day, and not from
    // the system clock.
    FSalesDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Okres sprzedaży:"), drpThisYear, {}, FToday);
    FSalesView = AddRecordListGrid(this, page, 280);
    FSalesSearch = new TAppGridSearch(this, filters, {FSalesView}, 200);
    AddGridColumn(FSalesView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridMonthColumn(FSalesView, QStringLiteral("Miesiąc"), 90);
    AddGridDateColumn(FSalesView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FSalesView, QStringLiteral("Do"), 90);
    BnAddFormattedColumn(FSalesView, QStringLiteral("Sprzedaż netto"), 120, QStringLiteral(",0.00"));
    AddGridColumn(FSalesView, QStringLiteral("Źródło"), TGridValueType::String, 110);
    AddGridColumn(FSalesView, QStringLiteral("Uwagi"), TGridValueType::String, 220);
    BindGridActions(FSalesView, {[this] { EditSales(); }, {}, {}});
    FSalesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FSalesSummary = AddLabel(page, QString(), true);
    FSalesSummary->setObjectName(QStringLiteral("lblSalesSummary"));
    FSalesSummary->setWordWrap(true);
    // Assigned last: LoadSales writes to the grid and to the summary label, and both must exist
    // before a change of the range can call it.
    FSalesDates->OnChange = [this] { LoadSales(0); };
}

void TfrmBonuses::BuildTypesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Rodzaje premii"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddTypeButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddType(); });
    FAddTypeButton->setObjectName(QStringLiteral("btnAddType"));
    FEditTypeButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditType(); });
    FEditTypeButton->setObjectName(QStringLiteral("btnEditType"));
    FDeleteTypeButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteType(); });
    FDeleteTypeButton->setObjectName(QStringLiteral("btnDeleteType"));
    FStarterTypesButton = AddButton(tools, QStringLiteral("Dodaj rodzaje startowe"), TAppIcon::aiAdd, [this] { AddStarterTypes(); });
    FTypeView = AddRecordListGrid(this, page, 300);
    FTypeSearch = new TAppGridSearch(this, tools, {FTypeView}, 200);
    AddGridColumn(FTypeView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FTypeView, QStringLiteral("Premia"), TGridValueType::String, 110);
    AddGridColumn(FTypeView, QStringLiteral("Wypłacana"), TGridValueType::String, 100);
    AddGridColumn(FTypeView, QStringLiteral("Wysokość"), TGridValueType::String, 160);
    AddGridColumn(FTypeView, QStringLiteral("Nieobecności"), TGridValueType::String, 220);
    AddGridColumn(FTypeView, QStringLiteral("ZUS / PIT"), TGridValueType::String, 90);
    AddGridColumn(FTypeView, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    AddGridColumn(FTypeView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    // The first action opens the same editor as the button, also for a user who may only view; the
    // dialog itself then blocks changes.
    BindGridActions(FTypeView, {[this] { EditType(); }, {}, {}});
    FTypeView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    AddLabel(page,
             QStringLiteral("Rodzaj premii określa nazwę składnika listy płac, okres, wysokość (kwota, % zasadniczego albo od sprzedaży), "
                            "nieobecności obniżające premię oraz ZUS, PIT i podstawę zasiłku (art. 41-42 ustawy zasiłkowej)."),
             true);
}

// The year of the window's day stands in when the combo's text is no number, so a load always has
// a year to ask for.
int TfrmBonuses::Year() const { return ComboYear(FYear, YearOfDay(FToday)); }

// The types come first, because LoadGrants works out each grant's figures from FTypes. With the
// order turned round, the grants would be shown with the figures of the types loaded before.
void TfrmBonuses::LoadAll()
{
    LoadTypes(0);
    LoadGrants(0);
    LoadSales(0);
}

// Gives the figures of one grant to both the grid and the report, so the two cannot differ in how
// they count. The result points into FTypes and is valid only until the types are loaded again;
// use it at once and do not store it.
TfrmBonuses::TGrantFigures TfrmBonuses::FiguresOf(const TBonusGrant& AGrant)
{
    TGrantFigures f;
    const int type = TBonusTypeArrayHelper::IndexOfId(FTypes, AGrant.TypeId);
    // The type stays null when FTypes does not hold it, and SalesType is then false. A true
    // SalesType therefore guarantees a type, which the callers rely on when they dereference it.
    f.Type = type >= 0 ? &FTypes[type] : nullptr;
    f.SalesType = f.Type && f.Type->Method == TBonusMethod::bmSales;
    const bool onPayroll = !AGrant.PayrollNumber.isEmpty();
    // A sales bonus is computed even when it is on a payroll, since its sales and threshold
    // columns come from the computation. Other grants on a payroll skip this call to the store;
    // their Computation stays empty and must not be shown.
    if (f.SalesType || !onPayroll)
        f.Computation = FBonuses->GrantComputation(AGrant);
    // Once the grant has a payroll number, the amount on that list counts and not a fresh
    // computation: with 500 zł on the list and 600 zł computed now, 500 zł is shown.
    f.Amount = onPayroll ? AGrant.PaidAmount : f.Computation.Amount;
    return f;
}

// The grants are chosen by the year of their payroll, not by the period they are for: a bonus for
// December 2023 put on the January 2024 list appears under 2024. ASelectId is the record to focus
// after the refill, 0 for none in particular.
void TfrmBonuses::LoadGrants(qint32 ASelectId)
{
    FGrants = FBonuses->GetBonusGrants(FCompany.Id, Year(), 0);
    Currency total;
    FillGridRecords(FGrantView, FGrants, [&](int i, const TBonusGrant& g) {
        const TGrantFigures f = FiguresOf(g);
        // A grant whose type was not found still gets a row, with its period text made as for a
        // type without a period.
        const TBonusPeriod period = f.Type ? f.Type->Period : TBonusPeriod::bnpNone;
        SetGridValue(FGrantView, i, bnGcName, g.PersonName);
        SetGridValue(FGrantView, i, bnGcType, g.TypeName);
        SetGridValue(FGrantView, i, bnGcFor, BonusForPeriodText(period, g.ForFrom, g.ForTo));
        SetGridDate(FGrantView, i, bnGcFrom, g.ForFrom);
        SetGridDate(FGrantView, i, bnGcTo, g.ForTo);
        SetGridMonth(FGrantView, i, bnGcPayMonth, g.PayYear, g.PayMonth);
        // For other methods the cell gets an empty value, so it stays blank; a 0.00 would read as
        // no sales.
        SetGridValue(FGrantView, i, bnGcSales, f.SalesType ? BnAmount(f.Computation.Sales) : QVariant());
        SetGridValue(FGrantView, i, bnGcThreshold, f.SalesType ? BonusThresholdText(*f.Type, f.Computation) : QString());
        SetGridValue(FGrantView, i, bnGcAmount, BnAmount(f.Amount));
        SetGridValue(FGrantView, i, bnGcState, g.PaymentText());
        SetGridValue(FGrantView, i, bnGcNotes, g.Notes);
        // The total adds the amounts as shown, so it mixes amounts from payrolls with computed
        // ones, as the summary text explains. It is summed inside the fill to avoid computing each
        // grant twice.
        total += f.Amount;
    }, ASelectId);
    SetPlainLabelText(FGrantSummary,
                      FGrants.isEmpty()
                          ? Format(QStringLiteral("Brak premii na listach płac %d r."), Year())
                          : Format(QStringLiteral("Premie na listach płac %d r.: %d, razem %s (na listach - kwota z listy, pozostałe - wyliczona)."),
                                   Year(), int(FGrants.size()), FormatZloty(total)));
    UpdateButtons();
}

// Passing false brings inactive types too: the grid has a column for that state, and grants made
// with a type that is no longer active still need it for their figures. The reload replaces
// FTypes, so pointers taken from it before no longer hold.
void TfrmBonuses::LoadTypes(qint32 ASelectId)
{
    FTypes = FBonuses->GetBonusTypes(FCompany.Id, false);
    FillGridRecords(FTypeView, FTypes, [&](int i, const TBonusType& t) {
        const QString absences = t.AbsenceText();
        SetGridValue(FTypeView, i, bnTcName, t.Name);
        SetGridValue(FTypeView, i, bnTcKind, BonusKindText(t.Kind));
        SetGridValue(FTypeView, i, bnTcPeriod, BonusPeriodText(t.Period));
        SetGridValue(FTypeView, i, bnTcAmount, BonusAmountText(t));
        // An empty text means that no absence is marked; the cell says so in words instead of
        // staying blank.
        SetGridValue(FTypeView, i, bnTcAbsences, absences.isEmpty() ? QStringLiteral("nie obniżają") : absences);
        SetGridValue(FTypeView, i, bnTcZusPit,
                     (t.Zus ? QStringLiteral("ZUS") : QStringLiteral("-")) + QStringLiteral(" / ") + (t.Pit ? QStringLiteral("PIT") : QStringLiteral("-")));
        SetGridValue(FTypeView, i, bnTcActive, t.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FTypeView, i, bnTcNotes, t.Notes);
    }, ASelectId);
    UpdateButtons();
}

// The dates come from the filter, so a saved entry that lies outside the chosen range is stored
// but does not show up in the grid.
void TfrmBonuses::LoadSales(qint32 ASelectId)
{
    const TAppDateRange range = FSalesDates->Range();
    FSales = FBonuses->GetSales(FCompany.Id, range.DateFrom, range.DateTo, 0);
    FillGridRecords(FSalesView, FSales, [&](int i, const TBonusSales& s) {
        SetGridValue(FSalesView, i, bnScName, s.PersonName);
        // The month is taken from the entry's first day. An entry from 28 January to 3 February is
        // listed under January, while the next two columns show its real range.
        SetGridMonth(FSalesView, i, bnScMonth, YearOfDay(s.DateFrom), MonthOfDay(s.DateFrom));
        SetGridDate(FSalesView, i, bnScFrom, s.DateFrom);
        SetGridDate(FSalesView, i, bnScTo, s.DateTo);
        SetGridValue(FSalesView, i, bnScAmount, BnAmount(s.Amount));
        SetGridValue(FSalesView, i, bnScSource, BonusSalesSourceText(s.Source));
        SetGridValue(FSalesView, i, bnScNotes, s.Notes);
    }, ASelectId);
    // The total covers all loaded entries, and a correction entered as a negative amount lowers
    // it: 1000 zł and -200 zł give 800 zł.
    SetPlainLabelText(FSalesSummary, FSales.isEmpty() ? QStringLiteral("Brak wpisów sprzedaży w okresie.")
                                                      : Format(QStringLiteral("Wpisy sprzedaży: %d, razem %s."), int(FSales.size()),
                                                               FormatZloty(TBonusSalesArrayHelper::Total(FSales))));
    UpdateButtons();
}

// Goes from the focused row to the record by id and not by row number, so it does not depend on
// the rows standing in the order of the list. The result is -1 when no row is focused, and the
// commands take any negative index as no choice. The two methods below work the same way for types
// and sales.
int TfrmBonuses::SelectedGrantIndex() const
{
    const qint32 id = FocusedGridInt(FGrantView, bnGcId);
    return id == 0 ? -1 : TBonusGrantArrayHelper::IndexOfId(FGrants, id);
}

int TfrmBonuses::SelectedTypeIndex() const
{
    const qint32 id = FocusedGridInt(FTypeView, bnTcId);
    return id == 0 ? -1 : TBonusTypeArrayHelper::IndexOfId(FTypes, id);
}

int TfrmBonuses::SelectedSalesIndex() const
{
    const qint32 id = FocusedGridInt(FSalesView, bnScId);
    return id == 0 ? -1 : TBonusSalesArrayHelper::IndexOfId(FSales, id);
}

void TfrmBonuses::UpdateButtons()
{
    // The loads run while the window is built; the lists built later are not there yet.
    if (!FGrantView || !FSalesView || !FTypeView)
        return;
    // These commands need no focused row, so the right to edit alone decides.
    for (QPushButton* b : {FGrantButton, FGroupButton, FAddSalesButton, FImportSalesButton, FAddTypeButton, FStarterTypesButton})
        b->setEnabled(FCanEdit);
    const bool grant = SelectedGrantIndex() >= 0, sales = SelectedSalesIndex() >= 0, type = SelectedTypeIndex() >= 0;
    // Editing is open to anyone with a focused row, because the dialog also serves as a read-only
    // view. Deleting needs the separate right to delete as well.
    FEditGrantButton->setEnabled(grant);
    FEditSalesButton->setEnabled(sales);
    FEditTypeButton->setEnabled(type);
    FDeleteGrantButton->setEnabled(FCanDelete && grant);
    FDeleteSalesButton->setEnabled(FCanDelete && sales);
    FDeleteTypeButton->setEnabled(FCanDelete && type);
}

// Adds one grant, or with AGroup the same bonus for several employees. Returns true when the
// dialog has saved, after the list was reloaded and the status written.
bool TfrmBonuses::AddGrant(bool AGroup)
{
    if (!FCanEdit)
        return false;
    // The grant dialog offers active types for a new grant, so without one there would be nothing
    // to choose. FTypes also holds inactive types, hence the test of Active and not of an empty
    // list.
    if (std::none_of(FTypes.begin(), FTypes.end(), [](const TBonusType& t) { return t.Active; })) {
        SetStatus(QStringLiteral("Najpierw dodaj rodzaj premii (zakładka „Rodzaje premii”)."), true);
        return false;
    }
    TBonusGrant grant = TBonusGrant::New(FCompany.Id, 0, 0);
    // A single grant must come back with the id given by the store. For a group the id is not
    // tested, since many grants were written and the one record does not stand for them.
    if (!FGrantEditor(grant, AGroup) || (!AGroup && grant.Id == 0))
        return false;
    if (grant.PayYear != 0 && grant.PayYear != Year()) {
        // The year's own change handler reloads the list; the reload below then focuses the grant.
        SelectComboYear(FYear, grant.PayYear);
    }
    // A group has no single row to focus, so 0 is passed. This load is needed even after the year
    // was switched, because the handler's own load does not know the new grant's id.
    LoadGrants(AGroup ? 0 : grant.Id);
    SetStatus(AGroup ? QStringLiteral("Zapisano premie dla zaznaczonych pracowników.")
                     : Format(QStringLiteral("Zapisano premię: %s - %s."), grant.PersonName, grant.TypeName));
    return true;
}

// The lambda's result is joined with FCanEdit, so closing a dialog opened just to look never
// counts as a save and causes no reload. EditType and EditSales use the same test.
bool TfrmBonuses::EditGrant()
{
    return EditFocusedRecord(
        this, FGrants, SelectedGrantIndex(), QStringLiteral("Zaznacz premię na liście."),
        [&](TBonusGrant& G) { return FGrantEditor(G, false) && FCanEdit; },
        [&](const TBonusGrant& G) {
            LoadGrants(G.Id);
            SetStatus(Format(QStringLiteral("Zapisano premię: %s."), G.PersonName));
        });
}

bool TfrmBonuses::DeleteGrant()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FGrants, SelectedGrantIndex(), FConfirm,
        [](const TBonusGrant& G) { return Format(QStringLiteral("Usunąć premię: %s - %s?"), G.PersonName, G.TypeName); },
        [&](const TBonusGrant& G) { FBonuses->DeleteBonusGrant(G.Id); },
        [&] {
            LoadGrants(0);
            SetStatus(QStringLiteral("Usunięto premię."));
        });
}

// The new type is a blank record of the company. Success needs both the dialog's yes and an id
// from the store, which then focuses the new row.
bool TfrmBonuses::AddType()
{
    if (!FCanEdit)
        return false;
    TBonusType type = TBonusType::New(FCompany.Id);
    if (!FTypeEditor(type) || type.Id == 0)
        return false;
    LoadTypes(type.Id);
    SetStatus(Format(QStringLiteral("Zapisano rodzaj premii: %s."), type.Name));
    return true;
}

// Reloads everything and not just the types: a change of, say, the type's percent gives a new
// amount for the grants that are not on a payroll yet.
bool TfrmBonuses::EditType()
{
    return EditFocusedRecord(
        this, FTypes, SelectedTypeIndex(), QStringLiteral("Zaznacz rodzaj premii na liście."),
        [&](TBonusType& T) { return FTypeEditor(T) && FCanEdit; },
        [&](const TBonusType& T) {
            // The grants' computed amounts follow the type.
            LoadAll();
            SetStatus(Format(QStringLiteral("Zapisano rodzaj premii: %s."), T.Name));
        });
}

bool TfrmBonuses::DeleteType()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FTypes, SelectedTypeIndex(), FConfirm,
        [](const TBonusType& T) { return Format(QStringLiteral("Usunąć rodzaj premii: %s?"), T.Name); },
        [&](const TBonusType& T) { FBonuses->DeleteBonusType(T.Id); },
        [&] {
            LoadTypes(0);
            SetStatus(QStringLiteral("Usunięto rodzaj premii."));
        });
}

// Returns the number of types added, 0 when the store already had them all, and -1 when the user
// may not edit or the store refused. A caller must keep 0 and -1 apart, as 0 is a success.
int TfrmBonuses::AddStarterTypes()
{
    if (!FCanEdit)
        return -1;
    int added = 0;
    try {
        added = SeedStarterBonusTypes(FBonuses.get(), FCompany.Id, FAccess.UserName);
    } catch (const EPayrollError& E) {
        // The list is read again after a refusal too, so the grid shows what the store holds now
        // and not what it held before the attempt.
        LoadTypes(0);
        SetStatus(E.Message(), true);
        return -1;
    }
    LoadTypes(0);
    SetStatus(added == 0 ? QStringLiteral("Wszystkie rodzaje premii startowe już są.")
                         : Format(QStringLiteral("Dodano rodzaje premii startowe: %d. Kwoty i nieobecności można zmienić (Edytuj)."), added));
    return added;
}

// The common end of adding and editing an entry. The status comes after both loads, so the message
// appears when the lists are already up to date.
void TfrmBonuses::SalesSaved(const TBonusSales& ASales)
{
    LoadSales(ASales.Id);
    // Sales change the computed sales bonuses.
    LoadGrants(0);
    SetStatus(Format(QStringLiteral("Zapisano sprzedaż: %s, %s - %s."), ASales.PersonName, ASales.PeriodText(), FormatZloty(ASales.Amount)));
}

bool TfrmBonuses::AddSales()
{
    if (!FCanEdit)
        return false;
    TBonusSales sales = TBonusSales::New(FCompany.Id, 0);
    // A new entry starts with the whole current month, counted from FToday, so the dialog opens
    // with a complete range instead of empty dates.
    BnMonthRange(FToday, sales.DateFrom, sales.DateTo);
    if (!FSalesEditor(sales) || sales.Id == 0)
        return false;
    SalesSaved(sales);
    return true;
}

bool TfrmBonuses::EditSales()
{
    return EditFocusedRecord(this, FSales, SelectedSalesIndex(), QStringLiteral("Zaznacz wpis sprzedaży na liście."),
                             [&](TBonusSales& S) { return FSalesEditor(S) && FCanEdit; }, [&](const TBonusSales& S) { SalesSaved(S); });
}

bool TfrmBonuses::DeleteSales()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FSales, SelectedSalesIndex(), FConfirm,
        [](const TBonusSales& S) {
            return Format(QStringLiteral("Usunąć sprzedaż: %s, %s - %s?"), S.PersonName, S.PeriodText(), FormatZloty(S.Amount));
        },
        [&](const TBonusSales& S) { FBonuses->DeleteSales(S.Id); },
        [&] {
            LoadSales(0);
            LoadGrants(0);
            SetStatus(QStringLiteral("Usunięto wpis sprzedaży."));
        });
}

// Chooses and reads the file, then leaves the work to ImportSalesText, which can also be called
// with text that came from elsewhere.
bool TfrmBonuses::ImportSales()
{
    if (!FCanEdit)
        return false;
    const QString name = FImportFile();
    if (name.isEmpty())
        return false;
    QString text;
    try {
        // The size limit is applied while reading and the bytes are decoded to text afterwards. A
        // file that cannot be read or decoded ends here with a status message, before the store is
        // touched.
        text = DecodeImportBytes(ReadOutsideFile(name, BonusSalesFileMaxBytes));
    } catch (const Exception& E) {
        SetStatus(QStringLiteral("Nie odczytano pliku: ") + E.Message(), true);
        return false;
    }
    return ImportSalesText(text);
}

// Tests the right to edit once more, because it can be called without ImportSales. A refusal by
// the store and faulty rows are two different ends: the first is caught and shown as a status, the
// second comes back as a list of errors in the result.
bool TfrmBonuses::ImportSalesText(const QString& AText)
{
    if (!FCanEdit)
        return false;
    TBonusSalesImport result;
    if (!ShowStoreRefusal(this, [&] { result = FBonuses->ImportSales(FCompany.Id, AText, FAccess.UserName); }))
        return false;
    // The status has room for the first error only, so it gives the count and that one, and the
    // report lists them all. With errors the lists are not reloaded, since nothing was imported.
    if (result.HasErrors()) {
        SetStatus(Format(QStringLiteral("Nie zaimportowano sprzedaży - błędy: %d (lista w raporcie). %s"), int(result.Errors.size()),
                         result.Errors.first()),
                  true);
        FShowDocument(ImportReport(result));
        return false;
    }
    // Both lists are reloaded, because the imported sales also enter the computed amounts of sales
    // bonuses.
    LoadSales(0);
    LoadGrants(0);
    SetStatus(Format(QStringLiteral("Zaimportowano wpisy sprzedaży: %d, razem %s."), int(result.Sales.size()),
                     FormatZloty(TBonusSalesArrayHelper::Total(result.Sales))));
    return true;
}

// The notes repeat the expected columns, so the user can correct the file with the printed page at
// hand.
TPrintDocument TfrmBonuses::ImportReport(const TBonusSalesImport& AImport) const
{
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Import sprzedaży - błędy"), FCompany.ShortName, false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Wiersze z błędami"));
    s.AddColumn(QStringLiteral("Błąd"), 100, TPrintAlign::paLeft);
    for (const QString& error : AImport.Errors)
        s.AddRow({error});
    s.Notes = QStringLiteral("Nic nie zostało zaimportowane. Popraw plik i zaimportuj go ponownie. Kolumny: pracownik (PESEL albo nazwisko i "
                             "imię); okres - miesiąc RRRR-MM albo data od i data do; kwota sprzedaży netto; uwagi.");
    AddPrintSection(document, s);
    return document;
}

// Goes through FGrants as last loaded and takes the figures from FiguresOf, as the grid does. It
// does not read the grants again, so a change made elsewhere appears after a refresh. Each row has
// eight cells in the order of the columns added here.
TPrintDocument TfrmBonuses::Report()
{
    TPrintDocument document =
        TPrintDocument::Make(QStringLiteral("Zestawienie premii"), Format(QStringLiteral("%s - listy płac %d r."), FCompany.ShortName, Year()), true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Premie przyznane"));
    s.AddColumn(QStringLiteral("Pracownik"), 20, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj premii"), 18, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Za okres"), 16, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Lista płac za"), 9, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Sprzedaż"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Próg"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stan"), 17, TPrintAlign::paLeft);
    Currency total;
    for (const TBonusGrant& g : FGrants) {
        const TGrantFigures f = FiguresOf(g);
        s.AddRow({g.PersonName, g.TypeName, BonusForPeriodText(f.Type ? f.Type->Period : TBonusPeriod::bnpNone, g.ForFrom, g.ForTo),
                  PrintMonth(g.PayYear, g.PayMonth), f.SalesType ? PrintAmount(f.Computation.Sales) : QString(),
                  f.SalesType ? BonusThresholdText(*f.Type, f.Computation) : QString(), PrintAmount(f.Amount), g.PaymentText()});
        total += f.Amount;
    }
    // Without grants the section gets one row saying so and no total; a total of 0.00 would
    // suggest that there was something to add up.
    if (FGrants.isEmpty())
        s.AddRow({QStringLiteral("brak premii"), {}, {}, {}, {}, {}, {}, {}});
    else
        s.AddTotal({QStringLiteral("Razem"), {}, {}, {}, {}, {}, PrintAmount(total), {}});
    s.Notes = QStringLiteral("Kwota: premia na liście płac - kwota z listy (robocza albo zatwierdzona), pozostałe - wyliczona z rodzaju "
                             "premii, wynagrodzenia zasadniczego, sprzedaży i nieobecności. Sprzedaż i próg - premie od sprzedaży (sprzedaż "
                             "z rejestru albo wpisana w premii).");
    AddPrintSection(document, s);
    return document;
}

// ---------------------------------------------------------------------------------------------------------------

TfrmBonusType::TfrmBonusType(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TBonusType& AType, const QString& AUserName,
                             bool ACanEdit)
    : TAppRecordDialogOf(AOwner, AType.Id != 0 ? QStringLiteral("Rodzaj premii") : QStringLiteral("Nowy rodzaj premii"),
                         AType.Name.isEmpty() ? BnTitle : AType.Name, AType, AUserName, ACanEdit, BnReadOnlyDialog),
      FBonuses(ABonuses)
{
    // The dialog works with the caller's store and cannot save without it, so a missing one stops
    // the construction before any control is built.
    if (!ABonuses)
        throw EArgumentNilException(QStringLiteral("Okno rodzaju premii wymaga repozytorium premii."));
    // The thresholds and absence kinds are edited in these two copies, as no single control holds
    // them. They reach the record in ReadType, so closing the dialog without saving leaves the
    // type as it was.
    FThresholds = TBonusThresholdArrayHelper::Sorted(AType.Thresholds);
    FAbsenceKinds = AType.AbsenceKinds;
    resize(760, height());
    FTabs = AddBodyTabs(this);

    TLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Rodzaj premii"));
    FName = AddText(main, QStringLiteral("Nazwa (składnik listy płac):"), 100);
    TLayoutGroup* kind = AddPanel(main, TLayoutDirection::Horizontal);
    // The counts 2, 4 and 3 given to these combos, and 2 for those on the other pages, are the
    // numbers of values of their enums.
    FKind = AddCombo(kind, QStringLiteral("Premia:"), BnEnumTexts(2, [](int i) { return BonusKindText(TBonusKind(i)); }), 160);
    FPeriod = AddCombo(kind, QStringLiteral("Okres:"), BnEnumTexts(4, [](int i) { return BonusPeriodText(TBonusPeriod(i)); }), 140);
    TLayoutGroup* method = AddPanel(main, TLayoutDirection::Horizontal);
    FMethod = AddCombo(method, QStringLiteral("Wysokość:"), BnEnumTexts(3, [](int i) { return BonusMethodText(TBonusMethod(i)); }), 240);
    FValue = AddNumber(method, QStringLiteral("Kwota albo %:"), 2, 110);
    TLayoutGroup* checks = AddPanel(main, TLayoutDirection::Horizontal);
    FZus = AddCheck(checks, QStringLiteral("Oskładkowana (ZUS)"));
    FPit = AddCheck(checks, QStringLiteral("Opodatkowana (PIT)"));
    FActive = AddCheck(checks, QStringLiteral("Aktywny (do wyboru przy przyznawaniu premii)"));
    AddNotes(main, AType.Notes);
    AddLabel(main,
             QStringLiteral("% - od wynagrodzenia zasadniczego z umowy za okres premii. Od sprzedaży - według progów (zakładka „Progi "
                            "sprzedaży”) i sprzedaży pracownika w okresie premii."),
             true);

    TLayoutGroup* sales = AddGroup(FTabs, QStringLiteral("Progi sprzedaży"));
    TLayoutGroup* mode = AddPanel(sales, TLayoutDirection::Horizontal);
    FSalesValue =
        AddCombo(mode, QStringLiteral("Wartość progu:"), BnEnumTexts(2, [](int i) { return BonusSalesValueText(TBonusSalesValue(i)); }), 140);
    FSalesMode = AddCombo(mode, QStringLiteral("Tryb:"), BnEnumTexts(2, [](int i) { return BonusSalesModeText(TBonusSalesMode(i)); }), 280);
    FMaxAmount = AddNumber(sales, QStringLiteral("Najwyższa kwota premii (0 - bez limitu):"), 2, 110);
    TLayoutGroup* threshold = AddPanel(sales, TLayoutDirection::Horizontal);
    FThresholdFrom = AddNumber(threshold, QStringLiteral("Od kwoty sprzedaży:"), 2, 120);
    FThresholdValue = AddNumber(threshold, QStringLiteral("Wartość (% albo zł):"), 2, 90);
    AddButton(threshold, QStringLiteral("Dodaj / zmień"), TAppIcon::aiAdd, [this] { AddOrChangeThreshold(); });
    AddButton(threshold, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { RemoveFocusedThreshold(); });
    // This grid keeps no record ids, so its number column is added by hand as position 0. The
    // column widths and order must match TBnThresholdColumn.
    FThresholdView = AddGrid(sales, 130);
    SetupReadOnlyGrid(FThresholdView);
    DisableAutoSummary(FThresholdView);
    AddGridColumn(FThresholdView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    BnAddFormattedColumn(FThresholdView, QStringLiteral("Od kwoty sprzedaży"), 150, QStringLiteral(",0.00"));
    BnAddFormattedColumn(FThresholdView, QStringLiteral("Wartość"), 100, QStringLiteral(",0.##"));
    AddGridColumn(FThresholdView, QStringLiteral("Opis"), TGridValueType::String, 240);
    // Moving to a row copies it into the two editors above, so a threshold is changed by picking
    // it, typing a new value and pressing the add button.
    FThresholdView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ThresholdFocused(); };
    AddLabel(sales,
             QStringLiteral("Sprzedaż poniżej pierwszego progu - bez premii. Cała sprzedaż według osiągniętego progu - % najwyższego "
                            "osiągniętego progu od całej sprzedaży albo kwota tego progu; schodkowo - każdy przedział od progu do "
                            "następnego progu swoim % (np. 50 000 zł × 1% + 30 000 zł × 2%). Premia od sprzedaży wchodzi do podstawy "
                            "wynagrodzenia chorobowego i zasiłków - jej kwota zależy od osiągniętej sprzedaży (art. 41 ustawy zasiłkowej)."),
             true);

    TLayoutGroup* absences = AddGroup(FTabs, QStringLiteral("Nieobecności"));
    AddLabel(absences,
             QStringLiteral("Premię obniżają zaznaczone nieobecności - nie dotyczy urlopu wypoczynkowego i na żądanie, chyba że je "
                            "zaznaczysz. Dwuklik albo „Zaznacz / odznacz” zmienia zaznaczenie."),
             true);
    TLayoutGroup* marks = AddPanel(absences, TLayoutDirection::Horizontal);
    AddButton(marks, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocusedAbsence(); });
    AddButton(marks, QStringLiteral("Choroba i zasiłki"), TAppIcon::aiOkAll, [this] { MarkDefaultAbsences(); });
    AddButton(marks, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] { ClearAbsences(); });
    FAbsenceView = AddKeyedListGrid(this, absences, 160, QStringLiteral("Kod"));
    AddGridColumn(FAbsenceView, QStringLiteral("Obniża"), TGridValueType::Boolean, 60)->SetEditorKind(TGridEditorKind::CheckBox);
    AddGridColumn(FAbsenceView, QStringLiteral("Grupa"), TGridValueType::String, 190);
    AddGridColumn(FAbsenceView, QStringLiteral("Nieobecność"), TGridValueType::String, 330);
    BindGridActions(FAbsenceView, {[this] { ToggleFocusedAbsence(); }, {}, {}});
    TLayoutGroup* forfeit = AddPanel(absences, TLayoutDirection::Horizontal);
    FAbsenceMode =
        AddCombo(forfeit, QStringLiteral("Sposób:"), BnEnumTexts(2, [](int i) { return BonusAbsenceModeText(TBonusAbsenceMode(i)); }), 260);
    FForfeitDays = AddNumber(forfeit, QStringLiteral("Utrata od dni nieobecności:"), 0, 60);
    AddLabel(absences,
             QStringLiteral("Premię obniżają zaznaczone nieobecności - nie dotyczy urlopu wypoczynkowego i na żądanie, chyba że je "
                            "zaznaczysz. Dwuklik albo „Zaznacz / odznacz” zmienia zaznaczenie."),
             true);

    // The controls are filled here while FLoading still holds, and the handlers are connected
    // further down, so setting one control does not react on another that has no value yet.
    FName->setText(AType.Name);
    FKind->setCurrentIndex(int(AType.Kind));
    FPeriod->setCurrentIndex(int(AType.Period));
    FMethod->setCurrentIndex(int(AType.Method));
    SetCurrencyEditValue(FValue, AType.Value);
    FZus->setChecked(AType.Zus);
    FPit->setChecked(AType.Pit);
    FActive->setChecked(AType.Active);
    FSalesValue->setCurrentIndex(int(AType.SalesValue));
    FSalesMode->setCurrentIndex(int(AType.SalesMode));
    SetCurrencyEditValue(FMaxAmount, AType.MaxAmount);
    FAbsenceMode->setCurrentIndex(int(AType.AbsenceMode));
    // The editor starts at 1 at least, the same lower limit that ReadType applies when it reads it
    // back.
    FForfeitDays->SetValue(std::max(1, AType.ForfeitDays));
    FillThresholds();
    FillAbsences();
    // First the right to edit decides for all input controls; UpdateControls then narrows this by
    // the chosen method and absence mode.
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FKind, FPeriod, FMethod, FValue, FZus, FPit, FActive, FNotes, FSalesValue,
                                                     FSalesMode, FMaxAmount, FThresholdFrom, FThresholdValue, FAbsenceMode, FForfeitDays})
        w->setEnabled(CanEdit());
    // These three combos change which other fields make sense: the method turns the sales page on
    // or off, the threshold's value changes the wording of the rows, and the absence mode governs
    // the number of days.
    for (QComboBox* c : {static_cast<QComboBox*>(FMethod), static_cast<QComboBox*>(FSalesValue), static_cast<QComboBox*>(FAbsenceMode)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // From here on UpdateControls does its work; before this line it returns at once. The explicit
    // call brings the fields in line with the values just loaded.
    FLoading = false;
    UpdateControls();
    FinishRecordDialog();
}

// Sorts the working list first, so a row's number is its index in FThresholds plus 1. The removal
// and the copying into the editors depend on that, so any change to the list has to end with a
// call here.
void TfrmBonusType::FillThresholds()
{
    FThresholds = TBonusThresholdArrayHelper::Sorted(FThresholds);
    // The same number means money or a percent depending on the combo: a value of 2 from 50 000
    // reads as a bonus of 2 zł or as 2% of the sales.
    const bool amount = BnComboIndex(FSalesValue) == int(TBonusSalesValue::bsvAmount);
    FThresholdView->BeginUpdate();
    SetGridRowCount(FThresholdView, int(FThresholds.size()));
    for (int i = 0; i < FThresholds.size(); ++i) {
        const TBonusThreshold& t = FThresholds[i];
        SetGridValue(FThresholdView, i, bnThNo, i + 1);
        SetGridValue(FThresholdView, i, bnThFrom, BnAmount(t.SalesFrom));
        SetGridValue(FThresholdView, i, bnThValue, BnAmount(t.Value));
        const QString value = amount ? QStringLiteral("premia ") + FormatZloty(t.Value)
                                     : FormatFloat(QStringLiteral("0.##"), t.Value.ToDouble()) + QStringLiteral("% sprzedaży");
        SetGridValue(FThresholdView, i, bnThText, Format(QStringLiteral("od %s - %s"), FormatZloty(t.SalesFrom), value));
    }
    FThresholdView->EndUpdate();
}

// Writes one row per absence kind, row i for enum value i. SetAbsence addresses rows by the enum
// value and would tick the wrong kind if this order changed.
void TfrmBonusType::FillAbsences()
{
    // The focused kind is remembered by its code before the refill and found again afterwards; 0
    // means that no row was focused.
    const int code = FocusedGridInt(FAbsenceView, bnAbCode);
    FAbsenceView->BeginUpdate();
    SetGridRowCount(FAbsenceView, BnAbsenceKindCount);
    for (int i = 0; i < BnAbsenceKindCount; ++i) {
        const auto kind = TAbsenceKind(i);
        SetGridValue(FAbsenceView, i, bnAbCode, AbsenceKindToDb(kind));
        SetGridValue(FAbsenceView, i, bnAbReduces, FAbsenceKinds.Contains(kind));
        SetGridValue(FAbsenceView, i, bnAbGroup, AbsenceGroupText(kind));
        SetGridValue(FAbsenceView, i, bnAbName, AbsenceKindText(kind));
    }
    FAbsenceView->EndUpdate();
    if (code != 0)
        LocateGridRow(FAbsenceView, code, bnAbCode);
}

// Runs after loading and at each change of the method, the threshold's value or the absence mode.
// Every condition includes CanEdit, so a change here cannot open a field in a read-only dialog.
void TfrmBonusType::UpdateControls()
{
    if (FLoading)
        return;
    // A sales bonus takes its size from the thresholds, so the plain amount or percent is locked
    // for it, and the threshold fields are locked for the other methods.
    const bool sales = BnComboIndex(FMethod) == int(TBonusMethod::bmSales);
    FValue->setEnabled(CanEdit() && !sales);
    for (QWidget* w : std::initializer_list<QWidget*>{FSalesValue, FSalesMode, FMaxAmount, FThresholdFrom, FThresholdValue})
        w->setEnabled(CanEdit() && sales);
    FForfeitDays->setEnabled(CanEdit() && BnComboIndex(FAbsenceMode) == int(TBonusAbsenceMode::bamForfeit));
    // The rows describe their values as money or percent, so they are written again when the kind
    // of value may have changed.
    FillThresholds();
}

// Adds a threshold or, when one starts at the same sales amount, replaces its value: 50 000 with 1
// and then 50 000 with 2 leaves a single row with 2. No two thresholds added here can therefore
// share a starting amount.
void TfrmBonusType::SetThreshold(Currency ASalesFrom, Currency AValue)
{
    // Both numbers are rounded before the search, because the match is by amount: an unrounded
    // start could miss the stored one and add a second row that looks the same.
    const Currency from = RoundMoney(ASalesFrom), value = RoundMoney(AValue);
    const int index = TBonusThresholdArrayHelper::IndexOfSalesFrom(FThresholds, from);
    if (index >= 0)
        FThresholds[index].Value = value;
    else
        FThresholds.append({from, value});
    FillThresholds();
}

// Rounds the start as SetThreshold does, so the search meets the stored amount. A start that is
// not in the list removes nothing.
void TfrmBonusType::RemoveThreshold(Currency ASalesFrom)
{
    const int index = TBonusThresholdArrayHelper::IndexOfSalesFrom(FThresholds, RoundMoney(ASalesFrom));
    if (index >= 0)
        FThresholds.removeAt(index);
    FillThresholds();
}

void TfrmBonusType::AddOrChangeThreshold()
{
    if (!CanEdit())
        return;
    const Currency from = CurrencyEditValue(FThresholdFrom), value = CurrencyEditValue(FThresholdValue);
    // Zero is allowed for both: a threshold from 0 covers sales from the first złoty, and a value
    // of 0 gives a step without a bonus.
    if (from < Currency() || value < Currency()) {
        SetStatus(QStringLiteral("Próg i wartość nie mogą być ujemne."), true);
        return;
    }
    SetThreshold(from, value);
    // The message reminds the user that the threshold is so far kept in the window alone and
    // reaches the store when the type is saved.
    SetStatus(Format(QStringLiteral("Próg od %s zapisany w oknie - zapisz rodzaj premii."), FormatZloty(from)));
}

void TfrmBonusType::RemoveFocusedThreshold()
{
    // The grid's number is 1-based and reads as 0 when no row is focused, which gives -1 here and
    // fails the range test.
    const int position = FocusedGridInt(FThresholdView, bnThNo) - 1;
    if (CanEdit() && position >= 0 && position < FThresholds.size())
        RemoveThreshold(FThresholds[position].SalesFrom);
}

void TfrmBonusType::ThresholdFocused()
{
    // A number outside the list leaves the editors alone, so what the user has typed there is not
    // wiped when the grid has no focused row.
    const int position = FocusedGridInt(FThresholdView, bnThNo) - 1;
    if (position < 0 || position >= FThresholds.size())
        return;
    SetCurrencyEditValue(FThresholdFrom, FThresholds[position].SalesFrom);
    SetCurrencyEditValue(FThresholdValue, FThresholds[position].Value);
}

// Keeps the set and the tick in the grid in step; change marks through here and not in just one of
// the two. The buttons and the double-click do not test the right to edit themselves, so the test
// at the top is what keeps a read-only dialog unchanged.
void TfrmBonusType::SetAbsence(TAbsenceKind AKind, bool AReduces)
{
    if (!CanEdit())
        return;
    if (AReduces)
        FAbsenceKinds.Include(AKind);
    else
        FAbsenceKinds.Exclude(AKind);
    // The enum value serves as the row number, which holds because FillAbsences writes the rows in
    // enum order.
    SetGridValue(FAbsenceView, int(AKind), bnAbReduces, AReduces);
}

// Finds the kind by the code in the focused row and not by the row's position, then turns its
// present mark around.
void TfrmBonusType::ToggleFocusedAbsence()
{
    const int code = FocusedGridInt(FAbsenceView, bnAbCode);
    if (code == 0)
        return;
    const TAbsenceKind kind = AbsenceKindFromDb(code);
    SetAbsence(kind, !FAbsenceKinds.Contains(kind));
}

// Adds the default kinds to those already marked and removes none: an annual leave ticked by hand
// stays ticked. Clear the marks first to get exactly the defaults.
void TfrmBonusType::MarkDefaultAbsences()
{
    const TBonusAbsenceKinds defaults = DefaultBonusAbsenceKinds();
    for (int i = 0; i < BnAbsenceKindCount; ++i)
        if (defaults.Contains(TAbsenceKind(i)))
            SetAbsence(TAbsenceKind(i), true);
}

void TfrmBonusType::ClearAbsences()
{
    for (int i = 0; i < BnAbsenceKindCount; ++i)
        SetAbsence(TAbsenceKind(i), false);
}

// Starts from a copy of the record, so fields without a control, such as the id, keep their
// values. It changes nothing in the dialog, and the result is not validated yet.
TBonusType TfrmBonusType::ReadType() const
{
    TBonusType t = FRecord;
    t.Name = FName->text().trimmed();
    t.Kind = TBonusKind(BnComboIndex(FKind));
    // With nothing selected the period is monthly by name, while the other combos fall back to
    // their first value.
    t.Period = FPeriod->currentIndex() >= 0 ? TBonusPeriod(FPeriod->currentIndex()) : TBonusPeriod::bnpMonthly;
    t.Method = TBonusMethod(BnComboIndex(FMethod));
    t.SalesValue = TBonusSalesValue(BnComboIndex(FSalesValue));
    t.SalesMode = TBonusSalesMode(BnComboIndex(FSalesMode));
    t.AbsenceMode = TBonusAbsenceMode(BnComboIndex(FAbsenceMode));
    const bool sales = t.Method == TBonusMethod::bmSales;
    // The value and the thresholds exclude each other. A type switched from sales to a fixed
    // amount is saved without thresholds, and one switched to sales with a value of 0, so no
    // leftover from the former method gets into the store. FThresholds itself is kept, so
    // switching back before saving brings the rows back.
    t.Value = sales ? Currency() : CurrencyEditValue(FValue);
    t.MaxAmount = CurrencyEditValue(FMaxAmount);
    t.Thresholds = sales ? FThresholds : TBonusThresholds();
    t.AbsenceKinds = FAbsenceKinds;
    const QVariant days = FForfeitDays->Value();
    // Cuts off a fraction and never goes below 1: an empty editor or 0 gives 1, and 3.7 gives 3.
    t.ForfeitDays = std::max(1, days.isNull() ? 0 : int(std::trunc(days.toDouble())));
    t.Zus = FZus->isChecked();
    t.Pit = FPit->isChecked();
    t.Active = FActive->isChecked();
    t.Notes = NotesText();
    return t;
}

// Works on a local copy for validation and storing; FRecord is the target for what the store gave
// back, so a refusal leaves it as it was for the next attempt.
bool TfrmBonusType::DoSave()
{
    if (!CanEdit())
        return false;
    TBonusType type = ReadType();
    return SaveValidated(this, type, FRecord, ValidateBonusType,
                         [&](TBonusType& ARecord) { FBonuses->SaveBonusType(ARecord, UserName()); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmBonusGrant::TfrmBonusGrant(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany, const TBonusGrant& AGrant,
                               const QString& AUserName, bool ACanEdit, bool AGroup)
    : TAppRecordDialogOf(AOwner,
                         AGroup ? QStringLiteral("Premia dla grupy pracowników")
                                : (AGrant.Id != 0 ? QStringLiteral("Premia") : QStringLiteral("Nowa premia")),
                         AGrant.PersonName.isEmpty() ? ACompany.ShortName : AGrant.PersonName, AGrant, AUserName, ACanEdit,
                         BnReadOnlyDialog),
      FBonuses(ABonuses), FCompany(ACompany), FGroup(AGroup)
{
    if (!ABonuses)
        throw EArgumentNilException(QStringLiteral("Okno premii wymaga repozytorium premii."));
    // Inactive types are left out, except the one this grant already uses; without it, opening an
    // old grant would silently switch it to another type.
    for (const TBonusType& t : FBonuses->GetBonusTypes(FCompany.Id, false))
        if (t.Active || t.Id == AGrant.TypeId)
            FTypes.append(t);
    // The grant's own person is asked for by id, so that the combo can show it even if the person
    // would not be listed otherwise.
    FPersons = ContractEmployees(FBonuses->Payroll(), FCompany.Id, AGrant.PersonId);
    // Runs parallel to FPersons: FSelected[i] tells whether FPersons[i] gets the bonus. Both keep
    // their length for the life of the dialog.
    FSelected = QList<bool>(FPersons.size(), false);
    const TDateTime today = Date();
    resize(900, height());

    // The items follow FTypes one to one, because SelectedType uses the combo's index as an index
    // into that list.
    QStringList types;
    for (const TBonusType& t : FTypes)
        types << t.Name + QStringLiteral(" (") + t.Description() + u')';
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Premia"));
    FType = AddCombo(group, QStringLiteral("Rodzaj premii:"), types);
    // In a group dialog there is no person combo; FPerson stays null, and the code below tests it
    // or FGroup before using it.
    if (!FGroup)
        FPerson = AddSearchCombo(group, QStringLiteral("Pracownik:"), BnPersonItems(FPersons));
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddCombo(period, QStringLiteral("Za okres - rok:"), YearItems(today), 80);
    FIndex = AddCombo(period, QString(), {}, 150);
    FIndex->setObjectName(QStringLiteral("cmbIndex"));
    FForFrom = AddDate(period, QStringLiteral("od:"));
    FForTo = AddDate(period, QStringLiteral("do:"));
    TLayoutGroup* pay = AddPanel(group, TLayoutDirection::Horizontal);
    FPayYear = AddCombo(pay, QStringLiteral("Lista płac za:"), YearItems(today), 80);
    FPayMonth = AddCombo(pay, QString(), MonthItems(), 120);
    FPayMonth->setObjectName(QStringLiteral("cmbPayMonth"));
    FPayroll = AddCombo(pay, QStringLiteral("Lista:"), {}, 260);
    TLayoutGroup* money = AddPanel(group, TLayoutDirection::Horizontal);
    FAmount = AddNumber(money, QStringLiteral("Kwota albo % (0 - z rodzaju premii):"), 2, 110);
    FSales = AddNumber(money, QStringLiteral("Sprzedaż w okresie (0 - z rejestru sprzedaży):"), 2, 130);
    AddNotes(group, AGrant.Notes);
    FPreview = AddLabel(group, QString(), true);
    FPreview->setObjectName(QStringLiteral("lblPreview"));
    FPreview->setWordWrap(true);
    if (FGroup) {
        TLayoutGroup* people = AddGroup(Body(), QStringLiteral("Pracownicy"));
        TLayoutGroup* marks = AddPanel(people, TLayoutDirection::Horizontal);
        AddButton(marks, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocusedPerson(); });
        AddButton(marks, QStringLiteral("Zaznacz wszystkich"), TAppIcon::aiOkAll, [this] {
            for (int i = 0; i < FPersons.size(); ++i)
                SetSelected(i, true);
        });
        AddButton(marks, QStringLiteral("Odznacz wszystkich"), TAppIcon::aiNo, [this] {
            for (int i = 0; i < FPersons.size(); ++i)
                SetSelected(i, false);
        });
        FView = AddKeyedListGrid(this, people, 240);
        AddGridColumn(FView, QStringLiteral("Premia"), TGridValueType::Boolean, 60)->SetEditorKind(TGridEditorKind::CheckBox);
        AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 220);
        AddGridColumn(FView, QStringLiteral("PESEL"), TGridValueType::String, 100);
        // Row i belongs to FPersons[i], with the person's id in column 0 and the tick in column 1.
        // SetSelected writes by row and ToggleFocusedPerson reads the id, so both columns must
        // keep their places.
        SetGridRowCount(FView, int(FPersons.size()));
        for (int i = 0; i < FPersons.size(); ++i) {
            SetGridValue(FView, i, 0, FPersons[i].Id);
            SetGridValue(FView, i, 1, false);
            SetGridValue(FView, i, 2, FPersons[i].LastFirstName());
            SetGridValue(FView, i, 3, FPersons[i].Pesel);
        }
        BindGridActions(FView, {[this] { ToggleFocusedPerson(); }, {}, {}});
    }

    // A new grant has no type yet and starts with the first one. With no types at all the index
    // stays -1, and the preview asks the user to add one.
    int type = TBonusTypeArrayHelper::IndexOfId(FTypes, AGrant.TypeId);
    if (type < 0 && !FTypes.isEmpty())
        type = 0;
    FType->setCurrentIndex(type);
    if (FPerson)
        FPerson->setCurrentIndex(TContractPersonArrayHelper::IndexOf(FPersons, AGrant.PersonId));
    // The last day of the period chooses the year and the item below. A new grant has none and
    // takes the end of the current month.
    TDateTime day = AGrant.ForTo, first = 0;
    if (day == 0)
        BnMonthRange(today, first, day);
    SelectComboYear(FYear, YearOfDay(day));
    // The type has to be selected before this call, since its period decides whether the combo
    // lists months, quarters or one whole year.
    FillPeriodItems();
    switch (SelectedPeriod()) {
    case TBonusPeriod::bnpQuarterly:
        // Integer division turns the month into a quarter's index from 0: May gives (5 - 1) / 3 =
        // 1, the second quarter, and December gives 11 / 3 = 3, the fourth.
        FIndex->setCurrentIndex((MonthOfDay(day) - 1) / 3);
        break;
    case TBonusPeriod::bnpAnnual:
        FIndex->setCurrentIndex(0);
        break;
    default:
        FIndex->setCurrentIndex(MonthOfDay(day) - 1);
    }
    // The days come from the record and not from the period combo, so a grant for an unusual range
    // keeps it when opened. Only a grant without a first day gets the days of the chosen period.
    SetDateEditValue(FForFrom, AGrant.ForFrom);
    SetDateEditValue(FForTo, AGrant.ForTo);
    if (AGrant.ForFrom == 0)
        PeriodChanged();
    // A grant without a payroll month is offered the current one. Year and month must be set
    // before FillPayrolls, which reads both combos to find the lists.
    SelectComboYear(FPayYear, AGrant.PayYear != 0 ? AGrant.PayYear : YearOfDay(today));
    FPayMonth->setCurrentIndex((AGrant.PayMonth != 0 ? AGrant.PayMonth : MonthOfDay(today)) - 1);
    FillPayrolls();
    SetCurrencyEditValue(FAmount, AGrant.Amount);
    SetCurrencyEditValue(FSales, AGrant.Sales);
    for (QWidget* w : std::initializer_list<QWidget*>{FType, FYear, FIndex, FForFrom, FForTo, FPayYear, FPayMonth, FPayroll, FAmount, FSales, FNotes})
        w->setEnabled(CanEdit());
    if (FPerson)
        FPerson->setEnabled(CanEdit());

    // The handlers are connected after all values are in place, so filling the dialog neither
    // overwrites the stored days nor runs the computation several times.
    connect(FType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    for (QComboBox* c : {static_cast<QComboBox*>(FYear), static_cast<QComboBox*>(FIndex)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                PeriodChanged();
        });
    // Another pay month has other draft lists, so the combo of lists is filled again before the
    // preview reads the chosen one.
    for (QComboBox* c : {static_cast<QComboBox*>(FPayYear), static_cast<QComboBox*>(FPayMonth)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (FLoading)
                return;
            FillPayrolls();
            UpdatePreview();
        });
    OnEditorsChanged(this, {FForFrom, FForTo}, {FAmount, FSales}, [this] { UpdatePreview(); });
    if (FPerson)
        connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    // Cleared just before the two calls below, because UpdatePreview does nothing while it is set.
    FLoading = false;
    UpdateAmountFields();
    UpdatePreview();
    FinishRecordDialog();
}

// Null when no type is chosen or none exists; the callers must test it. The pointer leads into
// FTypes, which is not changed after the constructor.
const TBonusType* TfrmBonusGrant::SelectedType() const
{
    const int index = FType->currentIndex();
    return index >= 0 && index < FTypes.size() ? &FTypes[index] : nullptr;
}

// Without a type the period counts as monthly, so the period controls still work.
TBonusPeriod TfrmBonusGrant::SelectedPeriod() const
{
    const TBonusType* type = SelectedType();
    return type ? type->Period : TBonusPeriod::bnpMonthly;
}

// Rewrites the items for the type's period and keeps the chosen position when the new list has it.
// It is a position and not a date: August, index 7, does not exist among four quarters and falls
// back to the first.
void TfrmBonusGrant::FillPeriodItems()
{
    const int remembered = FIndex->currentIndex();
    QStringList items;
    switch (SelectedPeriod()) {
    case TBonusPeriod::bnpQuarterly:
        items = {QStringLiteral("I kwartał"), QStringLiteral("II kwartał"), QStringLiteral("III kwartał"), QStringLiteral("IV kwartał")};
        break;
    case TBonusPeriod::bnpAnnual:
        items = {QStringLiteral("cały rok")};
        break;
    default:
        items = MonthItems();
    }
    // Clearing and refilling would each report a new index and set the days from a half-built
    // list. The signals are held back, and the caller sets the days once when the list is ready.
    const QSignalBlocker block(FIndex);
    FIndex->clear();
    FIndex->addItems(items);
    FIndex->setCurrentIndex(remembered >= 0 && remembered < items.size() ? remembered : 0);
}

// Puts the whole chosen period into the two date editors, over anything typed there. The combo
// counts from 0 and BonusPeriodRange from 1, hence the added 1: the second quarter of 2024 has
// index 1, is asked for as 2 and gives 1 April to 30 June.
void TfrmBonusGrant::PeriodChanged()
{
    const int year = ComboYear(FYear, YearOfDay(Date()));
    TDateTime first = 0, last = 0;
    BonusPeriodRange(SelectedPeriod(), year, FIndex->currentIndex() + 1, first, last);
    // While the first date is new and the second still old, the range may be wrong, so the
    // previews set off by the editors are held back and one is made at the end. The former value
    // is restored, not just false, because the constructor also calls this while loading.
    const bool loading = FLoading;
    FLoading = true;
    SetDateEditValue(FForFrom, first);
    SetDateEditValue(FForTo, last);
    FLoading = loading;
    if (!FLoading)
        UpdatePreview();
}

// The items must be rebuilt first, since PeriodChanged turns the combo's index into days by the
// new type's period. The preview is refreshed at the end of PeriodChanged.
void TfrmBonusGrant::TypeChanged()
{
    if (FLoading)
        return;
    FillPeriodItems();
    UpdateAmountFields();
    PeriodChanged();
}

// Shows one of the two number fields. The hidden one may still hold a typed number, which
// ReadGrant leaves out by the same test of the method.
void TfrmBonusGrant::UpdateAmountFields()
{
    const TBonusType* type = SelectedType();
    const bool sales = type && type->Method == TBonusMethod::bmSales;
    SetControlVisible(FSales, sales);
    SetControlVisible(FAmount, !sales);
}

// FPayrolls must be replaced together with the combo's items, because DraftPayrollComboId finds
// the chosen list through both. The record's own list is selected again if it is among those of
// the month, else the first item.
void TfrmBonusGrant::FillPayrolls()
{
    FPayrolls = FillDraftPayrollCombo(FPayroll, FBonuses->Payroll(), FCompany.Id, ComboYear(FPayYear, YearOfDay(Date())),
                                      ComboMonth(FPayMonth), FRecord.PayrollId);
}

// Builds the grant from the controls on top of the loaded record, so the id and other fields
// without a control are kept. Both the preview and the save use it, so the amount shown belongs to
// the same data that would be stored.
TBonusGrant TfrmBonusGrant::ReadGrant() const
{
    TBonusGrant g = FRecord;
    const TBonusType* type = SelectedType();
    g.TypeId = type ? type->Id : 0;
    // For a group the person stays as in the record; DoSave fills it in from the ticked employees.
    if (!FGroup) {
        const int person = FPerson->currentIndex();
        g.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    }
    g.ForFrom = DateEditValue(FForFrom);
    g.ForTo = DateEditValue(FForTo);
    // An unreadable year becomes 0 here and not the current year, so no year the user did not
    // choose gets into the record.
    g.PayYear = ComboYear(FPayYear, 0);
    g.PayMonth = ComboMonth(FPayMonth);
    g.PayrollId = DraftPayrollComboId(FPayroll, FPayrolls);
    // A sales bonus carries only sales and the other methods only an amount. After typing 300 as
    // the amount and switching to a sales type, the grant is read with an amount of 0.
    const bool sales = type && type->Method == TBonusMethod::bmSales;
    g.Amount = sales ? Currency() : CurrencyEditValue(FAmount);
    g.Sales = sales ? CurrencyEditValue(FSales) : Currency();
    g.Notes = NotesText();
    return g;
}

// Computes the bonus for the unsaved input at each change, so the user sees the effect of the
// period, the sales and the absences before saving. Nothing is written to the store.
void TfrmBonusGrant::UpdatePreview()
{
    if (FLoading)
        return;
    const TBonusGrant g = ReadGrant();
    const TBonusType* type = SelectedType();
    if (!type) {
        SetPlainLabelText(FPreview, QStringLiteral("Dodaj rodzaj premii w zakładce „Rodzaje premii”."));
        return;
    }
    QString text = type->Description() + u'.';
    // An amount needs one person and a full range in the right order. For a group, or while the
    // input is incomplete, the text stops at the type's description.
    if (!FGroup && g.PersonId != 0 && g.ForFrom != 0 && g.ForFrom <= g.ForTo) {
        try {
            const TBonusComputation c = FBonuses->GrantComputation(g);
            text += Format(QStringLiteral(" Kwota premii: %s (składnik „%s”)."), FormatZloty(c.Amount), BonusComponentName(*type, g, c.Detail));
            // The loss of the bonus is tested first: a lost bonus has days of absence too and
            // would otherwise be described as merely reduced.
            if (c.Forfeited)
                text += Format(QStringLiteral(" Utrata premii - %d dni nieobecności w okresie."), c.AbsenceDays);
            else if (c.AbsenceDays > 0)
                text += Format(QStringLiteral(" Obniżona za %d dni nieobecności."), c.AbsenceDays);
        } catch (const EPayrollError& E) {
            text += u' ' + E.Message();
        }
    }
    SetPlainLabelText(FPreview, text);
}

// Keeps FSelected and the tick in the grid equal. Calls outside a group, without the right to edit
// or with a wrong index do nothing, so the mark buttons need no tests of their own.
void TfrmBonusGrant::SetSelected(int AIndex, bool ASelected)
{
    if (!FGroup || !CanEdit() || AIndex < 0 || AIndex >= FPersons.size())
        return;
    FSelected[AIndex] = ASelected;
    SetGridValue(FView, AIndex, 1, ASelected);
}

// The focused row is matched by the person's id; without a focused row the search finds nobody and
// nothing changes.
void TfrmBonusGrant::ToggleFocusedPerson()
{
    const int index = TContractPersonArrayHelper::IndexOf(FPersons, FocusedGridInt(FView, 0));
    if (index >= 0)
        SetSelected(index, !FSelected[index]);
}

// The ids come in the order of the list and not in that of ticking.
QList<qint32> TfrmBonusGrant::SelectedPersonIds() const
{
    QList<qint32> ids;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FSelected[i])
            ids << FPersons[i].Id;
    return ids;
}

bool TfrmBonusGrant::DoSave()
{
    if (!CanEdit())
        return false;
    TBonusGrant grant = ReadGrant();
    QList<qint32> persons;
    if (FGroup) {
        persons = SelectedPersonIds();
        // Stopped before validation, since the line below takes the first id and needs at least
        // one.
        if (persons.isEmpty()) {
            SetStatus(QStringLiteral("Zaznacz pracowników, którym przyznajesz premię."), true);
            return false;
        }
        // The validation checks a single grant, so the first ticked employee is put in as its
        // person. The grants for all of them are made from the list of ids passed to GrantToGroup.
        grant.PersonId = persons.first();
    }
    // Group and single grants share the validation and the handling of a refusal and differ only
    // in the call that stores them.
    return SaveValidated(this, grant, FRecord, ValidateBonusGrant, [&](TBonusGrant& AGrant) {
        if (FGroup)
            FBonuses->GrantToGroup(AGrant, persons, UserName());
        else
            FBonuses->SaveBonusGrant(AGrant, UserName());
    });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmBonusSalesEntry::TfrmBonusSalesEntry(QWidget* AOwner, TPayrollBonusRepository* ABonuses, const TCompany& ACompany,
                                         const TBonusSales& ASales, const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, ASales.Id != 0 ? QStringLiteral("Sprzedaż pracownika") : QStringLiteral("Nowy wpis sprzedaży"),
                         ASales.PersonName.isEmpty() ? ACompany.ShortName : ASales.PersonName, ASales, AUserName, ACanEdit,
                         BnReadOnlyDialog),
      FBonuses(ABonuses)
{
    if (!ABonuses)
        throw EArgumentNilException(QStringLiteral("Okno sprzedaży wymaga repozytorium premii."));
    // The entry's own person is kept in the list, so an old entry can be opened even if that
    // person would no longer be offered.
    FPersons = ContractEmployees(FBonuses->Payroll(), ACompany.Id, ASales.PersonId);
    const TDateTime today = Date();
    resize(640, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Sprzedaż"));
    FPerson = AddSearchCombo(group, QStringLiteral("Pracownik:"), BnPersonItems(FPersons));
    TLayoutGroup* month = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddCombo(month, QStringLiteral("Miesiąc:"), YearItems(today), 80);
    FMonth = AddCombo(month, QString(), MonthItems(), 120);
    FMonth->setObjectName(QStringLiteral("cmbMonth"));
    TLayoutGroup* dates = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(dates, QStringLiteral("Okres od:"));
    FTo = AddDate(dates, QStringLiteral("do:"));
    FAmount = AddNumber(group, QStringLiteral("Sprzedaż netto (korekta - ujemna):"), 2, 130);
    FNotes = AddText(group, QStringLiteral("Uwagi:"), 500);
    AddLabel(group,
             QStringLiteral("Premia od sprzedaży liczy sprzedaż pracownika w okresie premii; wpis częściowo w okresie - proporcjonalnie do "
                            "dni. Wiele wpisów możesz zaimportować z pliku CSV (okno Premie, zakładka „Sprzedaż pracowników”)."),
             true);

    FPerson->setCurrentIndex(TContractPersonArrayHelper::IndexOf(FPersons, ASales.PersonId));
    // Missing days are filled from whole months: without a first day the entry covers the current
    // month, and with a first day of 10 March but no last day it ends on 31 March. The variables
    // first and last merely take the bound that is not needed.
    TDateTime from = ASales.DateFrom, to = ASales.DateTo, first = 0, last = 0;
    if (from == 0)
        BnMonthRange(today, from, last);
    if (to == 0)
        BnMonthRange(from, first, to);
    // The combos show the month of the first day, while the editors get the exact days. An entry
    // from 10 to 20 March therefore stays as it is until the user picks another month.
    SelectComboYear(FYear, YearOfDay(from));
    FMonth->setCurrentIndex(MonthOfDay(from) - 1);
    SetDateEditValue(FFrom, from);
    SetDateEditValue(FTo, to);
    SetCurrencyEditValue(FAmount, ASales.Amount);
    FNotes->setText(ASales.Notes);
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FYear, FMonth, FFrom, FTo, FAmount, FNotes})
        w->setEnabled(CanEdit());
    // Connected after the combos and days are set; otherwise choosing the month above would
    // stretch a partial range to the whole month.
    for (QComboBox* c : {static_cast<QComboBox*>(FYear), static_cast<QComboBox*>(FMonth)})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { MonthChanged(); });
    FLoading = false;
    FinishRecordDialog();
}

// Picking a month or a year replaces both days with the bounds of that month. With no month
// selected the days stay, because there is no month to take them from.
void TfrmBonusSalesEntry::MonthChanged()
{
    const int month = ComboMonth(FMonth);
    if (FLoading || month == 0)
        return;
    TDateTime first = 0, last = 0;
    BonusPeriodRange(TBonusPeriod::bnpMonthly, ComboYear(FYear, YearOfDay(Date())), month, first, last);
    SetDateEditValue(FFrom, first);
    SetDateEditValue(FTo, last);
}

// Starts from the loaded record to keep its id. No valid choice in the person combo gives a person
// id of 0, and the amount may be negative, as a correction.
TBonusSales TfrmBonusSalesEntry::ReadSales() const
{
    TBonusSales s = FRecord;
    const int person = FPerson->currentIndex();
    s.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    s.DateFrom = DateEditValue(FFrom);
    s.DateTo = DateEditValue(FTo);
    s.Amount = CurrencyEditValue(FAmount);
    s.Notes = FNotes->text().trimmed();
    return s;
}

// The same path as in the other dialogs: read, validate, store, and take the stored entry into
// FRecord once the store has accepted it.
bool TfrmBonusSalesEntry::DoSave()
{
    if (!CanEdit())
        return false;
    TBonusSales sales = ReadSales();
    return SaveValidated(this, sales, FRecord, ValidateBonusSales, [&](TBonusSales& ARecord) { FBonuses->SaveSales(ARecord, UserName()); });
}
