/*
 * Edits one fixed asset or intangible card in a tabbed window and recalculates its tax and balance
 * depreciation while the user types. Controls are filled from the stored card under a loading
 * flag; after that each wired change builds a normalized card from the controls, sets which inputs
 * are enabled, and recomputes the plans, both plan grids and the information text. Saving writes
 * the card first and the balance plan second, then fills the controls again from what was stored.
 * Changes, balance events and monthly units belong to a card that already has an id, so they are
 * written on their own and reloaded after each write. The box order, the enum values and the grid
 * column order have to agree throughout, because indexes are cast directly.
 */
#include "assets/windows/uFixedAssetForm.h"

#include "assets/register/uKstCatalog.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column numbers of the depreciation plan grid. They have to follow the order of the AddGridColumn
// calls in BuildLayout, because ShowPlan writes cells by these numbers; a column inserted in one
// place only would shift the values that come after it.
enum TFaPlanColumn { fpcYear, fpcMonth, fpcAmount, fpcNonDeductible, fpcAccumulated, fpcNetValue, fpcSource };
enum TFaChangeColumn { fccId, fccText };
// Same order as the columns made in AddBalanceTabs: year and month, then the four summed amounts,
// then accumulated, net value and units.
enum TFaBalanceColumn { fbcYear, fbcMonth, fbcBalance, fbcTax, fbcDifference, fbcImpairment, fbcAccumulated, fbcNetValue, fbcUnits };
// Same order as the event grid columns in AddBalanceTabs. fecId is read back to find which event
// the delete button means.
enum TFaEventColumn { fecId, fecDate, fecKind, fecAmount, fecDescription };

const Currency FaHundred = Currency::FromInt(100);

// Zero stands for "no date" throughout the card, so an empty or invalid edit gives 0 and FaSetDate
// turns 0 back into an empty edit.
TDateTime FaDateOf(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : TDateTime(0);
}

void FaSetDate(TDateEdit* AEdit, TDateTime AValue)
{
    AEdit->SetDate(AValue == 0 ? QDate() : ToQDate(AValue));
}

// An empty edit reads as zero, so the caller cannot tell blank from a typed 0. Where the
// difference matters, as with the VAT percentage and the years of use, EditedAsset tests
// Value().isNull() itself.
Currency FaNumber(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? Currency() : AEdit->AsCurrency();
}

void FaSetNumber(TNumberEdit* AEdit, Currency AValue)
{
    AEdit->SetValue(AValue.ToDouble());
}

// An unselected box (-1) counts as its first item, so the cast to an enum that follows stays
// within the offered values.
int FaIndex(const TFilterComboBox* ACombo)
{
    return std::max(0, ACombo->currentIndex());
}

// Twelve nominative month names, January first.
QStringList FaMonthNames()
{
    QStringList r;
    const QLocale polish(QLocale::Polish);
    for (int m = 1; m <= 12; ++m)
        r.append(polish.standaloneMonthName(m, QLocale::LongFormat));
    return r;
}

QString FaMoney(Currency AAmount)
{
    return MoneyText(AAmount);
}

// DecodeDate returns the three parts together through references; the month and day are simply
// dropped here.
int FaYear(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

int FaMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}

QString FaMonthText(TDateTime ADate)
{
    return MonthYearToText(FaYear(ADate), FaMonth(ADate));
}

} // namespace

// Sets the loading flag for a scope and gives back the value it found, whatever way the scope ends.
class TfrmFixedAsset::TLoadingGuard {
public:
    // FSaved takes the flag's value before the body sets it, which is what makes guards nest:
    // ShowRateRows called inside ShowAsset gives back true, not false, and the outer load stays
    // silent until its own guard ends.
    explicit TLoadingGuard(bool& AFlag) : FFlag(AFlag), FSaved(AFlag) { FFlag = true; }
    ~TLoadingGuard() { FFlag = FSaved; }
    // A copy would restore the flag a second time, possibly in the middle of another load, so
    // copying is ruled out.
    TLoadingGuard(const TLoadingGuard&) = delete;
    TLoadingGuard& operator=(const TLoadingGuard&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

// The order matters: the lists, transition date and balance switch are read first because the
// layout uses them, signals are connected once the controls exist, and the plan is computed last
// from filled controls. ARepository is kept as a plain pointer and used by later methods, so it
// has to outlive the window.
TfrmFixedAsset::TfrmFixedAsset(QWidget* AOwner, TFixedAssetRepository* ARepository, const TFixedAsset& AAsset, const TCompany& ACompany,
                               const TUser& AUser, bool ACanEdit)
    : TAppCodeForm(AOwner, QString()), FRepository(ARepository), FCompany(ACompany), FUser(AUser), FCanEdit(ACanEdit), FAsset(AAsset)
{
    if (!FRepository)
        throw EArgumentNilException(QString::fromUtf8("Karta środka trwałego wymaga ewidencji środków trwałych."));
    // The repository's own day wins when it is set, cut to a whole date; otherwise the system date
    // is used. UpdateInfo passes the result to the de minimis text.
    FToday = FRepository->Today() != 0 ? DateOf(FRepository->Today()) : Date();
    SetCardTitle();
    // Printing goes through this function object, so both print methods only build a document and
    // hand it over.
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    resize(980, height());

    // The catalog may be absent. FKinds then stays empty, the symbol box offers nothing, and a
    // typed symbol is still accepted through ChosenKstSymbol.
    if (const TKstCatalog* catalog = FRepository->Catalog())
        FKinds = catalog->Kinds();
    FVehicles = FRepository->GetVehicles(FCompany.Id);
    FTransition = FRepository->TransitionDate(FCompany.Id);
    FSuspensions = FRepository->GetSuspensions(FCompany.Id);
    FProjects = ProjectChoices(FCompany.Id, FAsset.ProjectId > 0 ? QList<int>{FAsset.ProjectId} : QList<int>{});
    FBalance = std::make_unique<TFixedAssetBalanceRepository>(FRepository);
    // Has to be known before BuildLayout, where it decides whether the two balance tabs are
    // visible.
    FBalanceEnabled = FBalance->HasBalance(FCompany.Id);
    // A fresh plan is put in place first, so the balance controls have values to show for a new
    // card or a company without balance books; LoadBalance replaces it when there is a stored one.
    FBalancePlan = NewBalancePlan(FAsset.Id);

    {
        TLoadingGuard loading(FLoading);
        BuildLayout();
    }
    WireInputs();
    ShowAsset();
    // A card without an id has nothing stored under it, so its changes, the months from the
    // previous program and the balance data stay empty.
    if (FAsset.Id != 0) {
        FChanges = FRepository->GetChanges(FAsset.Id);
        FPrevious = FRepository->GetAssetPreviousDepreciation(FAsset.Id);
        LoadBalance();
    }
    ShowChanges();
    ShowBalancePlan();
    ShowBalanceEvents();
    UpdateControls();
    UpdateInfo();
}

TfrmFixedAsset::~TfrmFixedAsset() = default;

// Called again after saving, because a new card then has an id and its caption replaces the "Nowy
// ..." title.
void TfrmFixedAsset::SetCardTitle()
{
    const QString title = FAsset.Id != 0 ? FAsset.Caption()
                                         : QStringLiteral("Nowy ") + (FAsset.Kind == fakIntangible ? QStringLiteral("składnik WNiP")
                                                                                                    : QString::fromUtf8("środek trwały"));
    SetTitle(title, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
}

// Creates the controls without card values. Where a box stands for an enum, its items are added in
// the order of the enum values, since ShowAsset and EditedAsset cast between index and enum;
// reordering a list here would change what gets stored.
void TfrmFixedAsset::BuildLayout()
{
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    // The tab widget is looked up among the group's children and may come back null, which
    // AddBalanceTabs allows for.
    FTabs = tabs->findChild<QTabWidget*>();

    TLayoutGroup* record = AddGroup(tabs, QStringLiteral("Ewidencja"));
    TLayoutGroup* row = AddPanel(record, TLayoutDirection::Horizontal);
    FNumber = AddText(row, QStringLiteral("Numer inwentarzowy:"), FixedAssetMaxInventoryNumberLength, 140);
    FName = AddText(row, QString::fromUtf8("Określenie:"), FixedAssetMaxNameLength, 420);
    QStringList kinds;
    // Items follow FKinds one to one, so the box index is also the index in FKinds.
    for (const TKstItem& k : FKinds)
        kinds.append(k.Text());
    FKst = AddSearchCombo(record, QString::fromUtf8("Symbol KŚT (rodzaj):"), kinds, 620);
    FKst->setMaxVisibleItems(25);
    if (const QString notice = FRepository->CatalogNotice(); !notice.isEmpty()) {
        FKstNotice = AddLabel(record, notice, true);
        FKstNotice->setWordWrap(true);
    }
    QStringList intangibles;
    for (TIntangibleKind k : {ikSoftware, ikFilmLicense, ikDevelopment, ikOther})
        intangibles.append(Format(QString::fromUtf8("%s (najkrócej %d mies.)"), IntangibleKindName(k), IntangibleKindMinMonths(k)));
    FIntangible = AddCombo(record, QStringLiteral("Rodzaj WNiP:"), intangibles, 460);
    row = AddPanel(record, TLayoutDirection::Horizontal);
    FAcquisition = AddDate(row, QStringLiteral("Data nabycia:"));
    FUse = AddDate(row, QString::fromUtf8("Przyjęcie do używania:"));
    FEntry = AddDate(row, QStringLiteral("Wprowadzenie do ewidencji:"));
    row = AddPanel(record, TLayoutDirection::Horizontal);
    FDocument = AddText(row, QStringLiteral("Dokument nabycia:"), FixedAssetMaxDocumentLength, 200);
    QStringList sources;
    for (TAssetSource s : {asPurchase, asProduction, asDonation, asContribution, asDisclosure, asOther})
        sources.append(AssetSourceName(s));
    FSource = AddCombo(row, QString::fromUtf8("Źródło:"), sources, 260);
    row = AddPanel(record, TLayoutDirection::Horizontal);
    FValue = AddNumber(row, QString::fromUtf8("Wartość początkowa (zł):"), 2, 140);
    FBusinessUse = AddNumber(row, QString::fromUtf8("Część w działalności (%):"), 2, 90);
    FInputVat = AddNumber(row, QString::fromUtf8("VAT naliczony (zł):"), 2, 110);
    FVatPercent = AddNumber(row, QStringLiteral("Odliczono (%):"), 2, 70);
    FVatProportion = AddCheck(record, QString::fromUtf8("Odliczenie według proporcji (art. 90) - odliczono proporcję wstępną, korekta roczna według ostatecznej"));
    // The leading "no vehicle" item shifts the list by one: index 0 means none and index 3 means
    // FVehicles.at(2). The project box works the same way.
    QStringList vehicles{QString::fromUtf8("(bez powiązania)")};
    for (const TVehicle& v : FVehicles)
        vehicles.append(v.Caption());
    FVehicle = AddCombo(record, QString::fromUtf8("Pojazd (samochód osobowy - limit wartości):"), vehicles, 420);
    QStringList projects{QStringLiteral("(bez projektu)")};
    for (const TProjectChoice& p : FProjects)
        projects.append(p.Caption());
    FProject = AddCombo(record, QString::fromUtf8("Projekt (odpisy amortyzacyjne kosztem projektu):"), projects, 420);
    // When hidden, the box is also not read: EditedAsset leaves the card's ProjectId as it was.
    SetControlVisible(FProject, HasProjectChoices());
    FNotes = AddText(record, QStringLiteral("Uwagi:"), FixedAssetMaxTextLength);

    TLayoutGroup* depreciation = AddGroup(tabs, QStringLiteral("Amortyzacja"));
    row = AddPanel(depreciation, TLayoutDirection::Horizontal);
    QStringList methods;
    for (TDepreciationMethod m : {dmLinear, dmDegressive, dmIndividual, dmOneOffLowValue, dmOneOffDeMinimis, dmOneOffNew, dmNone})
        methods.append(DepreciationMethodName(m));
    FMethod = AddCombo(row, QStringLiteral("Metoda:"), methods, 330);
    FFrequency = AddCombo(row, QStringLiteral("Odpisy:"),
                          {DepreciationFrequencyName(dfMonthly), DepreciationFrequencyName(dfQuarterly), DepreciationFrequencyName(dfYearly)}, 150);
    const QStringList months = FaMonthNames();
    // The extra "whole year" item makes the index equal to the month number (0 none, 1 January).
    // The "to" box has no such item, so its index is the month less one: March is 3 in the first
    // box and 2 in the second.
    FSeasonFrom = AddCombo(row, QStringLiteral("Sezon od:"), QStringList{QString::fromUtf8("(cały rok)")} + months, 110);
    FSeasonTo = AddCombo(row, QStringLiteral("do:"), months, 110);
    FRateRow = AddCombo(depreciation, QStringLiteral("Pozycja wykazu stawek:"), {}, 740);
    row = AddPanel(depreciation, TLayoutDirection::Horizontal);
    FRate = AddNumber(row, QStringLiteral("Stawka roczna (%):"), 2, 90);
    FCoefficient = AddNumber(row, QString::fromUtf8("Współczynnik:"), 2, 80);
    FOneOff = AddNumber(row, QString::fromUtf8("Odpis jednorazowy (zł; puste - cała wartość):"), 2, 120);
    row = AddPanel(depreciation, TLayoutDirection::Horizontal);
    FIndividualMonths = AddNumber(row, QStringLiteral("Okres indywidualny (mies.):"), 0, 80);
    // The leading "(brak)" item takes index 0, so the three bases begin at 1 when the index is
    // cast to TIndividualBasis.
    QStringList bases{QStringLiteral("(brak)")};
    for (TIndividualBasis b : {ibUsed, ibImproved, ibForeignInvestment})
        bases.append(IndividualBasisName(b));
    FIndividualBasis = AddCombo(row, QStringLiteral("Podstawa:"), bases, 230);
    FShortBuilding = AddCheck(row, QStringLiteral("kiosk / domek / budynek zastępczy (3 lata)"));
    FYearsUsed = AddNumber(row, QString::fromUtf8("Lata używania budynku:"), 0, 60);
    row = AddPanel(depreciation, TLayoutDirection::Horizontal);
    FOpeningAccumulated = AddNumber(row, QString::fromUtf8("Przejście z innego programu - umorzenie przed przejściem:"), 2, 120);
    FOpeningYear = AddNumber(row, QString::fromUtf8("w tym odpisy roku przejścia:"), 2, 120);
    // The two opening amounts make sense only for a company that moved from another program, so
    // without a transition date they are not shown at all.
    SetControlVisible(FOpeningAccumulated, FTransition != 0);
    SetControlVisible(FOpeningYear, FTransition != 0);
    FPlanView = AddGrid(depreciation, 180);
    SetupReadOnlyGrid(FPlanView);
    TGridColumn* year = AddGridColumn(FPlanView, QStringLiteral("Rok"), TGridValueType::Integer, 60);
    AddGridMonthColumn(FPlanView, QString::fromUtf8("Miesiąc"), 80);
    TGridColumn* amount = AddGridColumn(FPlanView, QStringLiteral("Odpis"), TGridValueType::Currency, 110);
    TGridColumn* nonDeductible = AddGridColumn(FPlanView, QStringLiteral("W tym niekosztowe"), TGridValueType::Currency, 120);
    TGridColumn* accumulated = AddGridColumn(FPlanView, QStringLiteral("Umorzenie"), TGridValueType::Currency, 120);
    TGridColumn* net = AddGridColumn(FPlanView, QString::fromUtf8("Wartość netto"), TGridValueType::Currency, 120);
    AddGridColumn(FPlanView, QString::fromUtf8("Źródło"), TGridValueType::String, 130);
    for (TGridColumn* c : {amount, nonDeductible, accumulated, net})
        SetColumnDisplayFormat(c, QStringLiteral(",0.00"));
    // Rows are grouped by year, and the group summary adds up depreciation and its non-deductible
    // part. Accumulated and net value are running balances, for which a sum would mean nothing.
    FPlanView->GroupBy(year);
    for (TGridColumn* c : {amount, nonDeductible})
        FPlanView->DefaultGroupSummary().Add({c, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), false});

    TLayoutGroup* changes = AddGroup(tabs, QStringLiteral("Zmiany i zbycie"));
    FChangeView = AddGrid(changes, 120);
    SetupReadOnlyGrid(FChangeView);
    AddGridColumn(FChangeView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FChangeView, QStringLiteral("Zmiana"), TGridValueType::String, 600);
    SetGridStretchColumn(FChangeView, fccText);
    row = AddPanel(changes, TLayoutDirection::Horizontal);
    QStringList changeKinds;
    for (TFixedAssetChangeKind k : {fckImprovement, fckValueCorrection, fckRateChange, fckVatUseChange})
        changeKinds.append(FixedAssetChangeKindName(k));
    FChangeKind = AddCombo(row, QStringLiteral("Rodzaj:"), changeKinds, 200);
    // Starts with no kind chosen. EditedChange then falls back to fckImprovement.
    FChangeKind->setCurrentIndex(-1);
    FChangeDate = AddDate(row, QStringLiteral("Data:"));
    FChangeAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 110);
    FChangeRate = AddNumber(row, QStringLiteral("Stawka / odliczenie VAT (%):"), 2, 70);
    row = AddPanel(changes, TLayoutDirection::Horizontal);
    FChangeDescription = AddText(row, QStringLiteral("Opis:"), FixedAssetMaxTextLength, 420);
    FAddChangeButton = AddButton(row, QString::fromUtf8("Dodaj zmianę"), TAppIcon::aiAdd, [this] { AddChange(); });
    // The focused row is matched by its stored id, not by its position, so the right change is
    // found whatever order the grid shows. An id of 0 matches nothing.
    FDeleteChangeButton = AddButton(row, QString::fromUtf8("Usuń zaznaczoną"), TAppIcon::aiDelete, [this] {
        const int id = FocusedGridInt(FChangeView, fccId);
        for (int i = 0; i < FChanges.size(); ++i)
            if (FChanges.at(i).Id == id && id != 0) {
                DeleteChange(i);
                return;
            }
    });
    TLayoutGroup* disposal = AddGroup(changes, QStringLiteral("Zbycie / likwidacja (odpisy do końca miesiąca)"));
    row = AddPanel(disposal, TLayoutDirection::Horizontal);
    FDisposalDate = AddDate(row, QStringLiteral("Data:"));
    // Index 0 is "still in use", so the seven kinds that follow are cast from 1 upwards.
    QStringList disposals{QString::fromUtf8("(w używaniu)")};
    for (TDisposalKind k : {dkSale, dkLiquidation, dkShortage, dkDonation, dkWithdrawal, dkOther, dkReturn})
        disposals.append(DisposalKindName(k));
    FDisposalKind = AddCombo(row, QString::fromUtf8("Sposób:"), disposals, 240);
    FDisposalReason = AddText(row, QStringLiteral("Przyczyna / dokument:"), FixedAssetMaxTextLength, 220);
    FSaleExempt = AddCheck(row, QString::fromUtf8("sprzedaż zwolniona z VAT"));
    row = AddPanel(disposal, TLayoutDirection::Horizontal);
    FDisposalButton = AddButton(row, QStringLiteral("Zbycie / wycofanie..."), TAppIcon::aiEdit, [this] { OpenDisposal(); });
    FDisposalHint = AddLabel(row, QString(), true);
    FDisposalHint->setWordWrap(true);

    AddBalanceTabs(tabs);

    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setWordWrap(true);
    StatusLabel()->setWordWrap(true);

    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveAsset(); });
    FReceiptButton = AddFooterButton(QStringLiteral("Druk OT"), TAppIcon::aiPrint, [this] { PrintReceipt(); });
    FLiquidationButton = AddFooterButton(QStringLiteral("Druk LT"), TAppIcon::aiPrint, [this] { PrintLiquidation(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    FSaveButton->setDefault(true);
    // The right to edit does not change while the window is open, so this is set once; SaveAsset
    // checks it again because OpenDisposal calls it too.
    FSaveButton->setEnabled(FCanEdit);
}

// Runs after BuildLayout, when the controls exist. Most inputs share InputChanged; the symbol box
// and the rate list have their own handlers because they write into other controls. The entry
// fields for a unit month or a balance event are not connected, as they affect the plan only once
// stored.
void TfrmFixedAsset::WireInputs()
{
    for (QLineEdit* e : {FNumber, FName, FDocument, FNotes, FDisposalReason})
        connect(e, &QLineEdit::textChanged, this, [this, e] { InputChanged(e); });
    for (TNumberEdit* e : {FValue, FBusinessUse, FInputVat, FVatPercent, FRate, FCoefficient, FOneOff, FIndividualMonths, FYearsUsed,
                           FOpeningAccumulated, FOpeningYear})
        connect(e, &TNumberEdit::ValueChanged, this, [this, e] { InputChanged(e); });
    for (TDateEdit* e : {FAcquisition, FUse, FEntry, FDisposalDate, FChangeDate})
        connect(e, &TDateEdit::DateChanged, this, [this, e] { InputChanged(e); });
    for (TFilterComboBox* c : {FIntangible, FSource, FVehicle, FMethod, FFrequency, FSeasonFrom, FSeasonTo, FIndividualBasis, FDisposalKind})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { InputChanged(c); });
    for (QCheckBox* c : {FVatProportion, FShortBuilding, FSaleExempt})
        connect(c, &QCheckBox::toggled, this, [this, c] { InputChanged(c); });
    for (TNumberEdit* e : {FBalanceLife, FBalanceRate, FBalanceCoefficient, FBalanceInitial, FBalanceResidual, FBalanceTotalUnits, FBalanceOpening})
        connect(e, &TNumberEdit::ValueChanged, this, [this, e] { InputChanged(e); });
    for (TDateEdit* e : {FBalanceStart, FBalanceOpeningMonth})
        connect(e, &TDateEdit::DateChanged, this, [this, e] { InputChanged(e); });
    connect(FBalanceMethod, &QComboBox::currentIndexChanged, this, [this] { InputChanged(FBalanceMethod); });
    connect(FKst, &QComboBox::currentIndexChanged, this, [this] { KstChanged(); });
    if (QLineEdit* typed = FKst->lineEdit())
        connect(typed, &QLineEdit::textChanged, this, [this] {
            // Text that matches no list item leaves the index at -1 and need not raise the index
            // signal, so typed symbols are caught here. When an item is current the index signal
            // does the work, and this test keeps it from being done twice.
            if (FKst->currentIndex() < 0)
                KstChanged();
        });
    connect(FRateRow, &QComboBox::currentIndexChanged, this, [this] { RateRowChosen(); });
}

QWidget* TfrmFixedAsset::InitialFocus()
{
    return FNumber;
}

// Copies FAsset into the controls and is the counterpart of EditedAsset: a field added to one
// normally needs adding to the other. The guard keeps the signals from recalculating a plan out of
// half old and half new values.
void TfrmFixedAsset::ShowAsset()
{
    TLoadingGuard loading(FLoading);
    const TFixedAsset& a = FAsset;
    FNumber->setText(a.InventoryNumber);
    FName->setText(a.Name);
    int kst = -1;
    for (int i = 0; i < FKinds.size(); ++i)
        if (FKinds.at(i).Symbol == a.KstSymbol) {
            kst = i;
            break;
        }
    FKst->setCurrentIndex(kst);
    // A symbol outside the offered list (no classification delivered yet) stays as typed, never dropped.
    if (kst < 0 && !a.KstSymbol.isEmpty())
        FKst->setEditText(a.KstSymbol);
    FIntangible->setCurrentIndex(static_cast<int>(a.IntangibleKind));
    FaSetDate(FAcquisition, a.AcquisitionDate);
    FaSetDate(FUse, a.UseDate);
    FaSetDate(FEntry, a.EntryDate);
    FDocument->setText(a.Document);
    FSource->setCurrentIndex(static_cast<int>(a.Source));
    FaSetNumber(FValue, a.InitialValue);
    // A stored 0 is shown as 100, so a card with no share set is treated as used wholly for the
    // business.
    FaSetNumber(FBusinessUse, a.BusinessUsePercent == Currency() ? FaHundred : a.BusinessUsePercent);
    FaSetNumber(FInputVat, a.InputVat);
    // The stored percentage counts only when there is input VAT; without it the edit shows 100,
    // the same default EditedAsset uses for a blank.
    FaSetNumber(FVatPercent, a.InputVat > Currency() ? a.VatDeductionPercent : FaHundred);
    FVatProportion->setChecked(a.VatProportion);
    const int vehicle = a.VehicleId != 0 ? IndexOfVehicle(FVehicles, a.VehicleId) : -1;
    // No vehicle, or one missing from the list, gives -1 and so lands on item 0, "no link".
    FVehicle->setCurrentIndex(vehicle + 1);
    const int project = a.ProjectId >= 1 ? IndexOfProjectChoice(FProjects, a.ProjectId) : -1;
    FProject->setCurrentIndex(project + 1);
    FNotes->setText(a.Notes);
    FMethod->setCurrentIndex(static_cast<int>(a.Method));
    FFrequency->setCurrentIndex(static_cast<int>(a.Frequency));
    if (a.IsSeasonal()) {
        // The season starts at the month in the mask whose preceding month is not in it, with
        // December preceding January. For November to February, January and February are skipped
        // because their predecessors are in season, and November is found.
        int from = 0;
        for (int m = 1; m <= 12; ++m)
            if (a.IsSeasonMonth(m) && !a.IsSeasonMonth(m == 1 ? 12 : m - 1)) {
                from = m;
                break;
            }
        // Counts forward from the first month and wraps over the year end. November with 4 months
        // gives (11 - 1 + 4 - 1) % 12 + 1 = 2, February, which is item 1 of the "to" box.
        const int to = (from - 1 + a.SeasonMonthCount() - 1) % 12 + 1;
        FSeasonFrom->setCurrentIndex(from);
        FSeasonTo->setCurrentIndex(to - 1);
    } else {
        FSeasonFrom->setCurrentIndex(0);
        FSeasonTo->setCurrentIndex(-1);
    }
    FaSetNumber(FRate, a.Rate);
    // A coefficient of zero means none was set, and is shown as the neutral 1.
    FaSetNumber(FCoefficient, a.Coefficient == Currency() ? Currency::FromInt(1) : a.Coefficient);
    // Zero is shown as a blank edit, which the label explains as depreciating the whole value.
    // EditedAsset reads the blank back as zero.
    if (a.OneOffAmount == Currency())
        FOneOff->SetValue(QVariant());
    else
        FaSetNumber(FOneOff, a.OneOffAmount);
    FIndividualMonths->SetValue(a.IndividualMonths);
    FIndividualBasis->setCurrentIndex(static_cast<int>(a.IndividualBasis));
    FShortBuilding->setChecked(a.ShortBuilding);
    // A negative number marks unknown years of use and is shown blank, so it stays distinct from 0
    // years; EditedAsset turns the blank back into -1.
    if (a.YearsUsedBefore < 0)
        FYearsUsed->SetValue(QVariant());
    else
        FYearsUsed->SetValue(a.YearsUsedBefore);
    FaSetNumber(FOpeningAccumulated, a.OpeningAccumulated);
    FaSetNumber(FOpeningYear, a.OpeningYearDepreciation);
    FaSetDate(FDisposalDate, a.DisposalDate);
    FDisposalKind->setCurrentIndex(static_cast<int>(a.DisposalKind));
    FDisposalReason->setText(a.DisposalReason);
    FSaleExempt->setChecked(a.DisposalVatExempt);
    // Comes last because it reads both the symbol and the rate from the controls filled above.
    ShowRateRows();
}

// A chosen item gives its catalog symbol. Otherwise the first word of the typed text is taken, so
// " 491 komputer" gives "491" and an empty box gives an empty string.
QString TfrmFixedAsset::ChosenKstSymbol() const
{
    const int kst = FKst->currentIndex();
    if (kst >= 0 && kst < FKinds.size())
        return FKinds.at(kst).Symbol;
    return FKst->currentText().trimmed().section(u' ', 0, 0);
}

// Starts from a copy of FAsset, so values with no control here, such as the id, the kind and the
// disposal VAT rate, survive an edit and a save. It changes no state, which is why the window can
// call it on every keystroke.
TFixedAsset TfrmFixedAsset::EditedAsset() const
{
    TFixedAsset a = FAsset;
    a.CompanyId = FCompany.Id;
    a.InventoryNumber = FNumber->text();
    a.Name = FName->text();
    a.KstSymbol = ChosenKstSymbol();
    a.IntangibleKind = static_cast<TIntangibleKind>(FaIndex(FIntangible));
    a.AcquisitionDate = FaDateOf(FAcquisition);
    a.UseDate = FaDateOf(FUse);
    a.EntryDate = FaDateOf(FEntry);
    a.Document = FDocument->text();
    a.Source = static_cast<TAssetSource>(FaIndex(FSource));
    a.InitialValue = FaNumber(FValue);
    a.BusinessUsePercent = FaNumber(FBusinessUse);
    a.InputVat = FaNumber(FInputVat);
    // Blank means the full 100 percent, while a typed 0 stays 0, so the null test cannot be
    // replaced by a test for zero.
    a.VatDeductionPercent = FVatPercent->Value().isNull() ? FaHundred : FaNumber(FVatPercent);
    a.VatProportion = FVatProportion->isChecked();
    const int vehicle = FVehicle->currentIndex() - 1;
    a.VehicleId = vehicle >= 0 && vehicle < FVehicles.size() ? FVehicles.at(vehicle).Id : 0;
    // The cost limit goes with the linked car. Once the link is removed the old limit must not go
    // on restricting the depreciation of an ordinary asset.
    if (a.VehicleId == 0)
        a.CostLimit = Currency();
    if (HasProjectChoices()) {
        const int project = FProject->currentIndex() - 1;
        a.ProjectId = project >= 0 && project < FProjects.size() ? FProjects.at(project).Id : 0;
    }
    a.Notes = FNotes->text();
    a.Method = static_cast<TDepreciationMethod>(FaIndex(FMethod));
    a.Frequency = static_cast<TDepreciationFrequency>(FaIndex(FFrequency));
    const int from = FSeasonFrom->currentIndex();
    // With no end month chosen the season runs to December. The mask is built only when a start
    // month is chosen; "whole year" stores 0.
    const int to = FSeasonTo->currentIndex() >= 0 ? FSeasonTo->currentIndex() + 1 : 12;
    a.SeasonMonths = from >= 1 ? SeasonMask(from, to) : 0;
    a.Rate = FaNumber(FRate);
    a.Coefficient = FaNumber(FCoefficient);
    a.OneOffAmount = FaNumber(FOneOff);
    // Raw() holds the value multiplied by Currency::Scale, so the integer division gives whole
    // months and drops any fraction: 36 is held as 36 * Scale and comes back as 36.
    a.IndividualMonths = static_cast<qint32>(FaNumber(FIndividualMonths).Raw() / Currency::Scale);
    a.IndividualBasis = static_cast<TIndividualBasis>(FaIndex(FIndividualBasis));
    a.ShortBuilding = FShortBuilding->isChecked();
    a.YearsUsedBefore = FYearsUsed->Value().isNull() ? -1 : static_cast<qint32>(FaNumber(FYearsUsed).Raw() / Currency::Scale);
    a.OpeningAccumulated = FaNumber(FOpeningAccumulated);
    a.OpeningYearDepreciation = FaNumber(FOpeningYear);
    a.DisposalDate = FaDateOf(FDisposalDate);
    a.DisposalKind = static_cast<TDisposalKind>(FaIndex(FDisposalKind));
    a.DisposalReason = FDisposalReason->text();
    a.DisposalVatExempt = FSaleExempt->isChecked();
    return a.Normalized();
}

// Plans the card as typed, not as stored, together with the stored changes. PrintLiquidation and
// CurrentBalancePlan use it, so their results include edits that have not been saved.
TDepreciationPlan TfrmFixedAsset::CurrentPlan() const
{
    TDepreciationPlan plan;
    CalculateDepreciationPlan(plan, EditedAsset(), FChanges, FTransition, FSuspensions);
    return plan;
}

// Reloads the table rows offered for the current symbol and selects the one whose rate equals the
// rate edit. It does not change the rate itself. If two rows carry the same rate the first is
// selected; if none does, as with a rate typed by hand, nothing is selected.
void TfrmFixedAsset::ShowRateRows()
{
    // Clearing and refilling the list moves its index, and without the guard RateRowChosen would
    // overwrite the rate with that of some row.
    TLoadingGuard loading(FLoading);
    const QString symbol = ChosenKstSymbol();
    const TKstCatalog* catalog = FRepository->Catalog();
    FRates = catalog && !symbol.isEmpty() ? catalog->RatesFor(symbol) : QList<TKstRate>();
    FRateRow->clear();
    for (const TKstRate& r : FRates)
        FRateRow->addItem(r.WholeSymbol ? r.Text() : r.Text() + QStringLiteral(" (tylko wymienione środki)"));
    // A combo box makes the first item added to an empty list current, so the selection is cleared
    // before looking for a match.
    FRateRow->setCurrentIndex(-1);
    const Currency rate = FaNumber(FRate);
    for (int i = 0; i < FRates.size(); ++i)
        if (FRates.at(i).Rate == rate) {
            FRateRow->setCurrentIndex(i);
            break;
        }
}

// Enables inputs according to the normalized card built from the controls, while the id and the
// stored disposal rate come from FAsset. Disabled controls keep their values, and EditedAsset
// still reads them.
void TfrmFixedAsset::UpdateControls()
{
    const TFixedAsset a = EditedAsset();
    const bool tangible = a.Kind == fakTangible;
    const bool linearOrDegressive = a.Method == dmLinear || a.Method == dmDegressive;
    const bool individual = a.Method == dmIndividual;
    const bool saved = FAsset.Id != 0;
    SetControlVisible(FKst, tangible);
    SetControlVisible(FVehicle, tangible);
    SetControlVisible(FIntangible, !tangible);
    SetControlEnabled(FRateRow, tangible && MethodUsesRate(a.Method));
    SetControlEnabled(FRate, MethodUsesRate(a.Method));
    SetControlEnabled(FCoefficient, linearOrDegressive);
    SetControlEnabled(FOneOff, a.Method == dmOneOffDeMinimis || a.Method == dmOneOffNew);
    SetControlEnabled(FSeasonFrom, linearOrDegressive);
    SetControlEnabled(FSeasonTo, linearOrDegressive && FSeasonFrom->currentIndex() >= 1);
    const bool vat = a.InputVat > Currency();
    SetControlEnabled(FVatPercent, vat);
    SetControlEnabled(FVatProportion, vat);
    // The exemption tick applies to a sale, and only while the card carries no disposal VAT rate;
    // once a rate is stored, the rate decides.
    SetControlEnabled(FSaleExempt, a.DisposalKind == dkSale && FAsset.DisposalVatRate.isEmpty());
    // The element type is spelled out because the widgets have different classes, from which no
    // common list type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{FIndividualMonths, FIndividualBasis, FShortBuilding, FYearsUsed})
        SetControlEnabled(w, individual);
    // Opening amounts describe depreciation booked before the move, so the card has to be entered
    // earlier than the transition date. Entry on 10 May with a transition on 1 January of the next
    // year enables them; entry on the transition date itself does not.
    const bool opening = FTransition != 0 && a.EntryDate != 0 && FTransition > a.EntryDate;
    SetControlEnabled(FOpeningAccumulated, opening);
    SetControlEnabled(FOpeningYear, opening);
    const bool changes = saved && FCanEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{FChangeKind, FChangeDate, FChangeAmount, FChangeRate, FChangeDescription,
                                                      FAddChangeButton, FDeleteChangeButton})
        SetControlEnabled(w, changes);
    // Follows the date in the controls, not the stored one, as the LT document is built from the
    // edited card.
    FLiquidationButton->setEnabled(a.DisposalDate != 0);
    FReceiptButton->setEnabled(saved);
    SetControlVisible(FDisposalButton, static_cast<bool>(FDisposalEditor));
    SetControlEnabled(FDisposalButton, FCanEdit);
    FDisposalHint->setText(FDisposalEditor
                               ? QString::fromUtf8("Cena sprzedaży albo wartość rynkowa netto i VAT, faktura lub dowód WEW - w oknie zbycia "
                                                   "(karta zostanie najpierw zapisana).")
                               : QString::fromUtf8("Cena sprzedaży albo wartość rynkowa netto i VAT - na liście środków trwałych przycisk "
                                                   "„Zbycie / wycofanie...”."));
    UpdateBalanceControls();
}

// The function arrives after construction, so the controls are refreshed here to show the disposal
// button and the matching hint.
void TfrmFixedAsset::SetDisposalEditor(TFixedAssetCardDisposalFunc AValue)
{
    FDisposalEditor = std::move(AValue);
    UpdateControls();
}

// Common handler of the wired inputs. It does nothing during a load, because the loading code
// refreshes the window itself once the controls hold a complete card.
void TfrmFixedAsset::InputChanged(QObject* ASender)
{
    if (FLoading)
        return;
    // Comes before the refresh, since a suggestion may fill the reason and the date that the two
    // calls below read.
    if (ASender == FDisposalKind)
        SuggestReturnDocument();
    UpdateControls();
    UpdateInfo();
}

// Applies the consequences of a new symbol: the default rate and, where needed, the method. The
// rate list is rebuilt after that, so that it can select the row matching the new rate.
void TfrmFixedAsset::KstChanged()
{
    if (FLoading)
        return;
    {
        // The rate and method set here would each trigger InputChanged; with the guard one refresh
        // at the end covers them both.
        TLoadingGuard loading(FLoading);
        const QString symbol = ChosenKstSymbol();
        const TKstCatalog* catalog = FRepository->Catalog();
        TKstRate rate;
        if (catalog && !symbol.isEmpty() && catalog->DefaultRate(symbol, rate))
            FaSetNumber(FRate, rate.Rate);
        // A symbol that is not depreciated forces dmNone. Moving to a depreciable one turns dmNone
        // back into linear, also when the user had picked dmNone, while any other method is left
        // alone.
        if (!KstNotDepreciableText(symbol).isEmpty())
            FMethod->setCurrentIndex(static_cast<int>(dmNone));
        else if (FMethod->currentIndex() == static_cast<int>(dmNone))
            FMethod->setCurrentIndex(static_cast<int>(dmLinear));
    }
    ShowRateRows();
    UpdateControls();
    UpdateInfo();
}

// Index -1 arises when the list has no selection and is ignored. The controls need no refresh
// here, because which inputs are enabled depends on the method and not on the size of the rate.
void TfrmFixedAsset::RateRowChosen()
{
    const int i = FRateRow->currentIndex();
    if (FLoading || i < 0 || i >= FRates.size())
        return;
    {
        TLoadingGuard loading(FLoading);
        FaSetNumber(FRate, FRates.at(i).Rate);
    }
    UpdateInfo();
}

// Lists the months taken over from the previous program first and the calculated ones after them,
// marking the origin in the last column. It is called from UpdateInfo, so the rows are rewritten
// on each recalculation.
void TfrmFixedAsset::ShowPlan(const TDepreciationPlan& APlan)
{
    TDepreciationRecords previous;
    // Takes over only months before the plan begins, so none is listed twice. With a plan from
    // January 2024, December 2023 is kept and January 2024 is left to the plan. A plan without a
    // first month keeps them all.
    for (const TDepreciationRecord& r : FPrevious)
        if (APlan.FirstMonth == 0 || EncodeDate(r.Year, r.Month, 1) < APlan.FirstMonth)
            previous.append(r);
    // The updates are bracketed so that the grid is not redrawn for each cell; the row count has
    // to be set before the values are written.
    FPlanView->BeginUpdate();
    SetGridRowCount(FPlanView, int(previous.size() + APlan.Entries.size()));
    int row = 0;
    for (const TDepreciationRecord& r : previous) {
        SetGridValue(FPlanView, row, fpcYear, r.Year);
        SetGridMonth(FPlanView, row, fpcMonth, r.Year, r.Month);
        SetGridValue(FPlanView, row, fpcAmount, QVariant::fromValue(r.Amount));
        SetGridValue(FPlanView, row, fpcNonDeductible, QVariant::fromValue(r.NonDeductible));
        SetGridValue(FPlanView, row, fpcAccumulated, QVariant::fromValue(r.Accumulated));
        SetGridValue(FPlanView, row, fpcNetValue, QVariant::fromValue(r.NetValue));
        SetGridValue(FPlanView, row, fpcSource, QStringLiteral("poprzedni program"));
        ++row;
    }
    for (const TDepreciationEntry& e : APlan.Entries) {
        SetGridValue(FPlanView, row, fpcYear, e.Year);
        SetGridMonth(FPlanView, row, fpcMonth, e.Year, e.Month);
        SetGridValue(FPlanView, row, fpcAmount, QVariant::fromValue(e.Amount));
        SetGridValue(FPlanView, row, fpcNonDeductible, QVariant::fromValue(e.NonDeductible));
        SetGridValue(FPlanView, row, fpcAccumulated, QVariant::fromValue(e.Accumulated));
        SetGridValue(FPlanView, row, fpcNetValue, QVariant::fromValue(e.NetValue));
        SetGridValue(FPlanView, row, fpcSource, e.OneOff ? QStringLiteral("plan (jednorazowo)") : QStringLiteral("plan"));
        ++row;
    }
    FPlanView->EndUpdate();
    FPlanView->FullExpand();
}

void TfrmFixedAsset::ShowChanges()
{
    FChangeView->BeginUpdate();
    SetGridRowCount(FChangeView, int(FChanges.size()));
    for (int i = 0; i < FChanges.size(); ++i) {
        SetGridValue(FChangeView, i, fccId, FChanges.at(i).Id);
        SetGridValue(FChangeView, i, fccText, FChanges.at(i).Text());
    }
    FChangeView->EndUpdate();
}

// UpdateInfo runs on each input change, so each day's rate is asked for once and then kept. The
// two lists run in parallel, with the same index for a day and its rate. A rate of 0, which is
// also the result with no function set, is remembered as well.
double TfrmFixedAsset::CachedEuroRate(TDateTime ADay)
{
    const int day = static_cast<int>(DateOf(ADay));
    const int i = FEuroCacheDays.indexOf(day);
    if (i >= 0)
        return FEuroCacheRates.at(i);
    const double rate = FEuroRate ? FEuroRate(TDateTime(day)) : 0;
    FEuroCacheDays.append(day);
    FEuroCacheRates.append(rate);
    return rate;
}

void TfrmFixedAsset::SetDeMinimis(const TDeMinimisAids& AAids, const TEuroRateFunc& AEuroRate)
{
    FDeMinimisEnabled = true;
    FDeMinimisAids = AAids;
    FEuroRate = AEuroRate;
    // The remembered rates came from the previous function, so both lists are emptied together
    // before the next calculation.
    FEuroCacheDays.clear();
    FEuroCacheRates.clear();
    UpdateInfo();
}

QString TfrmFixedAsset::InfoText() const
{
    return FInfo->text();
}

// Calculates the tax plan once and uses it for the grid, the disposal sentence and the balance
// part, so the three agree with each other. Besides the text it also refreshes both plan grids, so
// a path that changes FChanges, the events or the units has to end with this call.
void TfrmFixedAsset::UpdateInfo()
{
    const TFixedAsset a = EditedAsset();
    const TKstCatalog* catalog = FRepository->Catalog();
    QStringList sentences;
    if (a.Kind == fakTangible) {
        if (!a.KstSymbol.isEmpty() && catalog)
            sentences.append(catalog->Describe(a.KstSymbol));
        const QString note = KstNotDepreciableText(a.KstSymbol);
        if (!note.isEmpty())
            sentences.append(note);
        TKstRate rate;
        if (catalog && !a.KstSymbol.isEmpty() && catalog->DefaultRate(a.KstSymbol, rate))
            sentences.append(QStringLiteral("Stawka z wykazu: ") + rate.Text() + u'.');
    }
    // The check also gets the sum of value changes up to the transition date, since the opening
    // depreciation has to be judged against the value the asset had then. Without a transition the
    // sum is zero.
    const TFixedAssetValidationResult verdict =
        ValidateFixedAsset(a, catalog, FTransition != 0 ? ValueChangesUpTo(FChanges, FTransition) : Currency());
    sentences.append(verdict.Message);

    TDepreciationPlan plan;
    CalculateDepreciationPlan(plan, a, FChanges, FTransition, FSuspensions);
    ShowPlan(plan);
    // An empty plan explains itself through its message. Otherwise the sentence gives the first
    // and last month, and the total covers the first year only.
    if (plan.Entries.isEmpty()) {
        if (!plan.Message.isEmpty())
            sentences.append(plan.Message);
    } else {
        const TDepreciationEntry& first = plan.Entries.first();
        sentences.append(Format(QStringLiteral("Odpisy od %s do %s, pierwszy %s; razem w %d r.: %s."), MonthYearToText(first.Year, first.Month),
                                plan.LastMonth != 0 ? FaMonthText(plan.LastMonth) : QString(), FaMoney(first.Amount), first.Year,
                                FaMoney(plan.YearTotal(first.Year))));
    }

    if (a.DisposalDate != 0) {
        // A return is worded differently from other disposals: it names the deductible
        // depreciation to be withdrawn instead of the value left undepreciated, and shows no
        // price.
        if (a.DisposalKind == dkReturn) {
            sentences.append(Format(QString::fromUtf8("Zwrot do sprzedawcy (data - otrzymanie faktury korygującej): odpisy w kosztach %s wycofane "
                                                      "w KPiR w dniu zwrotu, wartość niezamortyzowana nie jest kosztem; VAT - korekta zakupu."),
                                    FaMoney(plan.DeductibleTotal())));
        } else {
            sentences.append(Format(QString::fromUtf8("Wartość niezamortyzowana przy wyksięgowaniu: %s."), FaMoney(plan.DisposalNetValue)));
            const QString value = a.DisposalPriceText();
            if (!value.isEmpty())
                sentences.append(Format(QStringLiteral("%s: %s%s."), DisposalKindName(a.DisposalKind), value,
                                        a.DisposalReason.isEmpty() ? QString() : QStringLiteral(" (") + a.DisposalReason + u')'));
        }
    }

    if (FBalanceEnabled)
        sentences.append(BalanceSentence(a, plan));

    if (FDeMinimisEnabled) {
        const QString info = TDeMinimisRules::AssetInfoText(FDeMinimisAids, a, [this](TDateTime ADay) { return CachedEuroRate(ADay); }, FToday);
        if (!info.isEmpty())
            sentences.append(info);
    }
    if (!FSuspensions.isEmpty())
        sentences.append(Format(QString::fromUtf8("Okresy zawieszenia działalności: %d (bez odpisów w miesiącach zawieszenia)."),
                                int(FSuspensions.size())));
    // Zero years means the asset has no VAT adjustment period and the sentence is left out. A
    // linked passenger car gets a period counted in months from purchase, other assets one counted
    // in years from the year of first use.
    const int years = AdjustmentYears(a);
    if (years > 0) {
        const bool vehicle = IsVehicleAsset(a, FVehicles);
        const TVatAdjustments adjustments = CalculateVatAdjustments(a, FChanges, vehicle, FFinalProportionFunc);
        const QString summary = adjustments.isEmpty()
            ? QStringLiteral("bez korekt")
            : Format(QStringLiteral("korekt %d, razem %s"), int(adjustments.size()), FaMoney(VatAdjustmentTotal(adjustments)));
        if (vehicle)
            sentences.append(Format(QStringLiteral("Korekta VAT art. 90b (pojazd): okres %d mies. od %s, %s."), VehicleAdjustmentMonths(a),
                                    FaMonthText(a.AcquisitionDate), summary));
        else
            sentences.append(Format(QStringLiteral("Korekta VAT art. 91: okres %d lat od %d r., %s."), years, FaYear(a.UseDate), summary));
    }
    FInfo->setText(sentences.join(u' '));
    // Only the card check decides the colour. A balance plan finding or a de minimis remark
    // appears in the same text without turning it into a warning.
    const bool warn = verdict.Kind == TStatusKind::skWarning || verdict.Kind == TStatusKind::skError;
    QPalette palette = FInfo->palette();
    palette.setColor(QPalette::WindowText, warn ? WarningTextColor() : NormalTextColor());
    FInfo->setPalette(palette);
}

// Builds the change from the entry row as typed, without checking it. The box index equals the
// enum value because the box is filled in enum order.
TFixedAssetChange TfrmFixedAsset::EditedChange() const
{
    TFixedAssetChange c;
    c.AssetId = FAsset.Id;
    c.Kind = FChangeKind->currentIndex() >= 0 ? static_cast<TFixedAssetChangeKind>(FChangeKind->currentIndex()) : fckImprovement;
    c.Date = FaDateOf(FChangeDate);
    c.Amount = FaNumber(FChangeAmount);
    c.Rate = FaNumber(FChangeRate);
    c.Description = FChangeDescription->text();
    return c;
}

void TfrmFixedAsset::ReloadChanges()
{
    FChanges = FRepository->GetChanges(FAsset.Id);
}

// Keeps the present FAsset when the card is not found. The controls are not refilled, so edits not
// yet saved stay on screen and are laid over the reloaded card by EditedAsset.
void TfrmFixedAsset::ReloadStoredAsset()
{
    TFixedAsset stored;
    if (FRepository->FindById(FAsset.Id, stored))
        FAsset = stored;
}

// Common path for writes that must stop the calling method when they fail: false means the caller
// returns at once and leaves its lists as they were. The balance plan in SaveAsset is handled
// apart, because by then the card is already stored.
bool TfrmFixedAsset::Stored(const std::function<void()>& AWrite)
{
    return AssetWriteDone(*this, AWrite);
}

// Runs after a successful add or delete. FDataChanged is set, but not FWasSaved, so the caller of
// Execute learns that data changed even if the card was never saved. The status comes last, after
// the recalculation.
void TfrmFixedAsset::ChangesStored(const QString& AStatus)
{
    FDataChanged = true;
    ReloadChanges();
    ReloadStoredAsset();
    ShowChanges();
    UpdateInfo();
    SetStatus(AStatus);
}

void TfrmFixedAsset::BalanceEventsStored(const QString& AStatus)
{
    FDataChanged = true;
    FBalanceEvents = FBalance->GetEvents(FAsset.Id);
    ShowBalanceEvents();
    UpdateInfo();
    SetStatus(AStatus);
}

// Needs a stored card, because the change is tied to it by FAsset.Id, which is 0 on a new card.
bool TfrmFixedAsset::AddChange()
{
    if (FAsset.Id == 0 || !FCanEdit) {
        SetStatus(QString::fromUtf8("Najpierw zapisz kartę - zmiany należą do zapisanego środka trwałego."), true);
        return false;
    }
    TFixedAssetChange change = EditedChange();
    const QString text = change.Text();
    if (!Stored([&] { FRepository->SaveChange(change); }))
        return false;
    ChangesStored(QString::fromUtf8("Zapisano zmianę: ") + text);
    return true;
}

// AIndex points into FChanges as last loaded. The list is read again after the write, so an index
// kept from before a deletion no longer fits.
bool TfrmFixedAsset::DeleteChange(int AIndex)
{
    if (AIndex < 0 || AIndex >= FChanges.size() || !FCanEdit)
        return false;
    if (!Stored([&] { FRepository->DeleteChange(FChanges.at(AIndex).Id); }))
        return false;
    ChangesStored(QString::fromUtf8("Usunięto zmianę."));
    return true;
}

// Stores the card and then its balance plan. The result is true once the card is stored, even if
// the plan then failed; that failure is reported in the status. OpenDisposal relies on this result
// before it goes on.
bool TfrmFixedAsset::SaveAsset()
{
    if (!FCanEdit) {
        SetStatus(QString::fromUtf8("Brak prawa zmian - karty nie można zapisać."), true);
        return false;
    }
    TFixedAsset card = EditedAsset();
    // Read now, while the controls still hold what the user typed; ShowBalancePlan overwrites them
    // further down.
    TFixedAssetBalancePlan balance = EditedBalancePlan();
    const bool isNew = card.Id == 0;
    if (FBalanceEnabled) {
        // Checked before the first write, so a faulty balance plan also holds back the card and
        // nothing is half saved because of it.
        const QString finding = ValidateBalancePlan(balance, card);
        if (!finding.isEmpty()) {
            SetStatus(QStringLiteral("Plan bilansowy: ") + finding, true);
            return false;
        }
    }
    TFixedAssetValidationResult verdict;
    if (!Stored([&] { verdict = FRepository->Save(card); }))
        return false;
    // The local card is the one passed to Save, and the code below relies on it carrying the
    // stored id, also for a card that was new.
    FAsset = card;
    FWasSaved = true;
    FDataChanged = true;
    ReloadChanges();
    QString balanceNote;
    if (FBalanceEnabled) {
        balance.AssetId = FAsset.Id;
        // The card is already written, so an error here becomes a note in the status and not a
        // failed save. FBalancePlan is replaced only after the plan was written, which means
        // ShowBalancePlan shows the stored state in either case.
        try {
            FBalance->SavePlan(balance, FUser.Login);
            FBalancePlan = balance;
        } catch (const EFixedAssetError& E) {
            balanceNote = QString::fromUtf8(" Nie zapisano planu bilansowego: ") + E.Message();
        } catch (const ECompanyError& E) {
            balanceNote = QString::fromUtf8(" Nie zapisano planu bilansowego: ") + E.Message();
        }
    }
    // Fills the controls from the stored card, so the user sees the values as they were
    // normalized. The refresh of controls and plan follows, because loading itself raises no
    // recalculation.
    ShowAsset();
    ShowChanges();
    ShowBalancePlan();
    ShowBalanceEvents();
    SetCardTitle();
    UpdateControls();
    UpdateInfo();
    const bool warning = verdict.Kind == TStatusKind::skWarning;
    QString status = isNew ? QString::fromUtf8("Zapisano kartę - możesz dodawać zmiany (ulepszenia, stawka).") : QString::fromUtf8("Zapisano kartę.");
    if (warning)
        status += QStringLiteral(" Uwaga: ") + verdict.Message;
    status += balanceNote;
    SetStatus(status, warning || !balanceNote.isEmpty());
    MarkSaved();
    return true;
}

// Fills in the correcting invoice of a return, when the kind is a return and the reason is still
// blank. A text typed by the user is therefore kept, and so is a date already entered. The caller
// has to refresh the window, as the guard silences the signals.
bool TfrmFixedAsset::SuggestReturnDocument()
{
    if (!FReturnDocumentFunc || FaIndex(FDisposalKind) != static_cast<int>(dkReturn) || !FDisposalReason->text().trimmed().isEmpty())
        return false;
    QString document;
    TDateTime date = 0;
    if (!FReturnDocumentFunc(EditedAsset(), document, date) || document.isEmpty())
        return false;
    {
        TLoadingGuard loading(FLoading);
        FDisposalReason->setText(document);
        if (FDisposalDate->IsEmpty() && date != 0)
            FaSetDate(FDisposalDate, date);
    }
    SetStatus(Format(QStringLiteral("Z faktur zakupu: faktura korygująca %s (otrzymana %s)."), document,
                     date != 0 ? DateToText(date) : QStringLiteral("?")));
    return true;
}

// The card is saved first, because the disposal window works on the stored card and would not see
// pending edits. It gets a copy, so when the function returns false FAsset stays as saved; when it
// returns true the card may still come with an error message.
bool TfrmFixedAsset::OpenDisposal()
{
    if (!FDisposalEditor || !FCanEdit || !SaveAsset())
        return false;
    TFixedAsset card = FAsset;
    QString message;
    bool isError = false;
    if (!FDisposalEditor(card, message, isError))
        return false;
    FAsset = card;
    FWasSaved = true;
    FDataChanged = true;
    ShowAsset();
    UpdateControls();
    UpdateInfo();
    SetStatus(message.trimmed(), isError);
    return true;
}

// Prints the stored card with the plan calculated by the repository, so edits not yet saved do not
// reach the OT document. PrintLiquidation differs here, as it prints the card from the controls.
bool TfrmFixedAsset::PrintReceipt()
{
    if (FAsset.Id == 0) {
        SetStatus(QString::fromUtf8("Najpierw zapisz kartę."), true);
        return false;
    }
    FPrintProc(AssetReceiptDocument(FCompany, TFixedAssetPlanned::Make(FAsset, FRepository->Plan(FAsset), FChanges)));
    return true;
}

bool TfrmFixedAsset::PrintLiquidation()
{
    const TFixedAsset card = EditedAsset();
    if (card.DisposalDate == 0) {
        SetStatus(QString::fromUtf8("Podaj datę i sposób zbycia lub likwidacji."), true);
        return false;
    }
    FPrintProc(AssetLiquidationDocument(FCompany, TFixedAssetPlanned::Make(card, CurrentPlan(), FChanges)));
    return true;
}

// Returns true only when the card was saved, and only then changes AAsset. ADataChanged is wider:
// a change or balance event added without saving the card sets it while the result is false, so a
// caller refreshing a list should look at both.
bool TfrmFixedAsset::Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany, const TUser& AUser,
                             bool ACanEdit, const TFinalProportionFunc& AFinalProportion, const TFixedAssetConfigureProc& AConfigure,
                             bool& ADataChanged)
{
    TfrmFixedAsset form(nullptr, ARepository, AAsset, ACompany, AUser, ACanEdit);
    form.FinalProportionFunc() = AFinalProportion;
    if (AConfigure)
        AConfigure(&form);
    // The constructor calculated the text before the proportion function and the settings made by
    // AConfigure were in place, so it is calculated again before the window is shown.
    form.UpdateInfo();
    form.exec();
    ADataChanged = form.DataChanged();
    if (form.WasSaved())
        AAsset = form.Asset();
    return form.WasSaved();
}

bool TfrmFixedAsset::Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany, const TUser& AUser,
                             bool ACanEdit, const TFinalProportionFunc& AFinalProportion, const TFixedAssetConfigureProc& AConfigure)
{
    bool changed = false;
    return Execute(ARepository, AAsset, ACompany, AUser, ACanEdit, AFinalProportion, AConfigure, changed);
}

// The controls are created even when the company has no balance books and only the tabs are
// hidden, because ShowBalancePlan and ShowBalanceEvents write to them without checking the switch.
void TfrmFixedAsset::AddBalanceTabs(TLayoutGroup* ATabs)
{
    TLayoutGroup* balance = AddGroup(ATabs, QStringLiteral("Bilansowo"));
    FBalanceTab = balance;
    TLayoutGroup* row = AddPanel(balance, TLayoutDirection::Horizontal);
    QStringList methods;
    for (TBalanceMethod m : {bmTax, bmLinear, bmDegressive, bmOneOff, bmUnits, bmNone})
        methods.append(BalanceMethodText(m));
    FBalanceMethod = AddCombo(row, QStringLiteral("Metoda bilansowa:"), methods, 220);
    FBalanceLife = AddNumber(row, QString::fromUtf8("Okres użyteczności (mies.):"), 0, 80);
    FBalanceRate = AddNumber(row, QStringLiteral("Stawka roczna (%):"), 2, 80);
    FBalanceCoefficient = AddNumber(row, QString::fromUtf8("Współczynnik:"), 2, 70);
    row = AddPanel(balance, TLayoutDirection::Horizontal);
    FBalanceInitial = AddNumber(row, QString::fromUtf8("Wartość początkowa bilansowa (puste - z karty):"), 2, 120);
    FBalanceResidual = AddNumber(row, QString::fromUtf8("Wartość rezydualna:"), 2, 110);
    FBalanceStart = AddDate(row, QString::fromUtf8("Pierwszy miesiąc odpisów:"));
    row = AddPanel(balance, TLayoutDirection::Horizontal);
    FBalanceTotalUnits = AddNumber(row, QStringLiteral("Jednostki planowane (metoda naturalna):"), 4, 110);
    FUnitsMonth = AddDate(row, QString::fromUtf8("Miesiąc:"));
    FUnitsValue = AddNumber(row, QString::fromUtf8("Jednostki miesiąca:"), 4, 90);
    FSaveUnitsButton = AddButton(row, QStringLiteral("Zapisz jednostki"), TAppIcon::aiSave, [this] { SaveBalanceUnits(); });
    row = AddPanel(balance, TLayoutDirection::Horizontal);
    FBalanceOpening = AddNumber(row, QString::fromUtf8("Przejście - umorzenie bilansowe przed miesiącem:"), 2, 120);
    FBalanceOpeningMonth = AddDate(row, QString::fromUtf8("miesiąc:"));
    FBalanceView = AddGrid(balance, 160);
    SetupReadOnlyGrid(FBalanceView);
    TGridColumn* year = AddGridColumn(FBalanceView, QStringLiteral("Rok"), TGridValueType::Integer, 60);
    AddGridMonthColumn(FBalanceView, QString::fromUtf8("Miesiąc"), 80);
    QList<TGridColumn*> summed;
    // The four amounts are kept in a list so that each gets the same format and a yearly sum. The
    // order has to match fbcBalance to fbcImpairment.
    for (const char* caption : {"Odpis bilansowy", "Odpis podatkowy", "Różnica", "Odpis aktualizujący"})
        summed.append(AddGridColumn(FBalanceView, QString::fromUtf8(caption), TGridValueType::Currency, 110));
    TGridColumn* accumulated = AddGridColumn(FBalanceView, QStringLiteral("Umorzenie"), TGridValueType::Currency, 110);
    TGridColumn* net = AddGridColumn(FBalanceView, QString::fromUtf8("Wartość netto"), TGridValueType::Currency, 110);
    SetColumnDisplayFormat(AddGridColumn(FBalanceView, QStringLiteral("Jednostki"), TGridValueType::Float, 80), QStringLiteral(",0.####"));
    for (TGridColumn* c : summed) {
        SetColumnDisplayFormat(c, QStringLiteral(",0.00"));
        FBalanceView->DefaultGroupSummary().Add({c, TGridSummaryKind::Sum, 0, QStringLiteral(",0.00"), false});
    }
    SetColumnDisplayFormat(accumulated, QStringLiteral(",0.00"));
    SetColumnDisplayFormat(net, QStringLiteral(",0.00"));
    FBalanceView->GroupBy(year);

    TLayoutGroup* events = AddGroup(ATabs, QString::fromUtf8("Odpisy aktualizujące"));
    FEventsTab = events;
    FEventsView = AddGrid(events, 120);
    SetupReadOnlyGrid(FEventsView);
    AddGridColumn(FEventsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FEventsView, QStringLiteral("Data"), 90);
    AddGridColumn(FEventsView, QStringLiteral("Rodzaj"), TGridValueType::String, 230);
    SetColumnDisplayFormat(AddGridColumn(FEventsView, QString::fromUtf8("Kwota (+ odpis, − rozwiązanie)"), TGridValueType::Currency, 150),
                           QStringLiteral(",0.00"));
    AddGridColumn(FEventsView, QStringLiteral("Opis"), TGridValueType::String, 300);
    SetGridStretchColumn(FEventsView, fecDescription);
    row = AddPanel(events, TLayoutDirection::Horizontal);
    // Two items only: AddBalanceEvent takes index 1 as a reversal and anything else as an
    // impairment.
    FEventKind = AddCombo(row, QStringLiteral("Rodzaj:"), {BalanceEventKindText(bekImpairment), BalanceEventKindText(bekReversal)}, 230);
    FEventKind->setCurrentIndex(0);
    FEventDate = AddDate(row, QStringLiteral("Data:"));
    FEventAmount = AddNumber(row, QStringLiteral("Kwota:"), 2, 110);
    row = AddPanel(events, TLayoutDirection::Horizontal);
    FEventDescription = AddText(row, QStringLiteral("Przyczyna / opis:"), FixedAssetMaxTextLength, 420);
    FAddEventButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddBalanceEvent(); });
    // The focused row's id is turned into a list index first; DeleteBalanceEvent rejects an index
    // outside the list.
    FDeleteEventButton = AddButton(row, QString::fromUtf8("Usuń zaznaczony"), TAppIcon::aiDelete,
                                   [this] { DeleteBalanceEvent(IndexOfBalanceEvent(FBalanceEvents, FocusedGridInt(FEventsView, fecId))); });

    if (FTabs) {
        FTabs->setTabVisible(FTabs->indexOf(FBalanceTab), FBalanceEnabled);
        FTabs->setTabVisible(FTabs->indexOf(FEventsTab), FBalanceEnabled);
    }
}

// Returning early leaves the plan made by NewBalancePlan and empty lists, which the display
// methods can show as they are.
void TfrmFixedAsset::LoadBalance()
{
    if (!FBalanceEnabled || FAsset.Id == 0)
        return;
    FBalancePlan = FBalance->GetPlan(FAsset.Id);
    FBalanceEvents = FBalance->GetEvents(FAsset.Id);
    FBalanceUnits = FBalance->GetUnits(FAsset.Id);
}

void TfrmFixedAsset::ShowBalancePlan()
{
    TLoadingGuard loading(FLoading);
    const TFixedAssetBalancePlan& p = FBalancePlan;
    FBalanceMethod->setCurrentIndex(static_cast<int>(p.Method));
    FBalanceLife->SetValue(p.UsefulLifeMonths);
    FaSetNumber(FBalanceRate, p.Rate);
    FaSetNumber(FBalanceCoefficient, p.Coefficient == Currency() ? Currency::FromInt(1) : p.Coefficient);
    FaSetNumber(FBalanceInitial, p.InitialValue);
    FaSetNumber(FBalanceResidual, p.ResidualValue);
    FaSetDate(FBalanceStart, p.StartMonth);
    FaSetNumber(FBalanceTotalUnits, p.TotalUnits);
    FaSetNumber(FBalanceOpening, p.OpeningAccumulated);
    FaSetDate(FBalanceOpeningMonth, p.OpeningMonth);
}

// Built on a copy of FBalancePlan in the same way as the card, with the id of the current asset.
// On a new card that id is 0, so SaveAsset sets AssetId again after the card is stored.
TFixedAssetBalancePlan TfrmFixedAsset::EditedBalancePlan() const
{
    TFixedAssetBalancePlan p = FBalancePlan;
    p.AssetId = FAsset.Id;
    p.Method = FBalanceMethod->currentIndex() >= 0 ? static_cast<TBalanceMethod>(FBalanceMethod->currentIndex()) : bmTax;
    p.UsefulLifeMonths = static_cast<qint32>(FaNumber(FBalanceLife).Raw() / Currency::Scale);
    p.Rate = FaNumber(FBalanceRate);
    p.Coefficient = FaNumber(FBalanceCoefficient);
    p.InitialValue = FaNumber(FBalanceInitial);
    p.ResidualValue = FaNumber(FBalanceResidual);
    p.StartMonth = FaDateOf(FBalanceStart);
    p.TotalUnits = FaNumber(FBalanceTotalUnits);
    p.OpeningAccumulated = FaNumber(FBalanceOpening);
    p.OpeningMonth = FaDateOf(FBalanceOpeningMonth);
    return NormalizeBalancePlan(p);
}

TBalancePlanResult TfrmFixedAsset::CurrentBalancePlan() const
{
    return CalculateBalancePlan(EditedAsset(), FChanges, EditedBalancePlan(), FBalanceEvents, FBalanceUnits, CurrentPlan());
}

// The plan's method decides which inputs matter: with bmTax the plan follows the tax depreciation
// and its own values are disabled. Units and events also need a stored card and the right to edit.
void TfrmFixedAsset::UpdateBalanceControls()
{
    if (!FBalanceEnabled)
        return;
    const TFixedAssetBalancePlan p = EditedBalancePlan();
    const bool own = p.Method != bmTax;
    const bool stored = FAsset.Id != 0 && FCanEdit;
    SetControlEnabled(FBalanceLife, p.Method == bmLinear);
    // For the linear method the useful life comes before the rate: with 60 months entered the rate
    // is disabled, and with the life at 0 it can be typed.
    SetControlEnabled(FBalanceRate, p.Method == bmDegressive || (p.Method == bmLinear && p.UsefulLifeMonths == 0));
    SetControlEnabled(FBalanceCoefficient, p.Method == bmDegressive);
    for (QWidget* w : std::initializer_list<QWidget*>{FBalanceInitial, FBalanceResidual, FBalanceStart, FBalanceOpening, FBalanceOpeningMonth})
        SetControlEnabled(w, own);
    SetControlEnabled(FBalanceTotalUnits, p.Method == bmUnits);
    for (QWidget* w : std::initializer_list<QWidget*>{FUnitsMonth, FUnitsValue, FSaveUnitsButton})
        SetControlEnabled(w, stored && p.Method == bmUnits);
    for (QWidget* w : std::initializer_list<QWidget*>{FEventKind, FEventDate, FEventAmount, FEventDescription, FAddEventButton, FDeleteEventButton})
        SetControlEnabled(w, stored);
}

void TfrmFixedAsset::ShowBalanceEvents()
{
    FEventsView->BeginUpdate();
    SetGridRowCount(FEventsView, int(FBalanceEvents.size()));
    for (int i = 0; i < FBalanceEvents.size(); ++i) {
        const TFixedAssetBalanceEvent& e = FBalanceEvents.at(i);
        SetGridValue(FEventsView, i, fecId, e.Id);
        SetGridDate(FEventsView, i, fecDate, e.Date);
        SetGridValue(FEventsView, i, fecKind, BalanceEventKindText(e.Kind));
        // Shown with the sign taken from the event's kind, as the column heading explains; the
        // amount in the list itself is left as stored.
        SetGridValue(FEventsView, i, fecAmount, QVariant::fromValue(BalanceEventSignedAmount(e)));
        SetGridValue(FEventsView, i, fecDescription, e.Description);
    }
    FEventsView->EndUpdate();
}

// Refreshes the balance grid before validating, so the table follows the input even when the
// sentence returned is only a finding. The yearly comparison uses the year of the first balance
// month for both the balance and the tax amount.
QString TfrmFixedAsset::BalanceSentence(const TFixedAsset& AAsset, const TDepreciationPlan& ATaxPlan)
{
    const TFixedAssetBalancePlan p = EditedBalancePlan();
    const TBalancePlanResult result = CalculateBalancePlan(AAsset, FChanges, p, FBalanceEvents, FBalanceUnits, ATaxPlan);
    UpdateBalancePlan(result, ATaxPlan);
    const QString finding = ValidateBalancePlan(p, AAsset);
    if (!finding.isEmpty())
        return QStringLiteral("Plan bilansowy: ") + finding;
    if (result.Entries.isEmpty() || result.LastMonth == 0)
        return QStringLiteral("Plan bilansowy: ") + BalancePlanText(p) + QStringLiteral(". ") + result.Message;
    const int year = FaYear(result.FirstMonth);
    return Format(QStringLiteral("Plan bilansowy: %s; odpisy do %s, w %d r.: %s (podatkowo %s)."), BalancePlanText(p),
                  FaMonthText(result.LastMonth), year,
                  FaMoney(BalanceAmountBetween(result, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31))), FaMoney(ATaxPlan.YearTotal(year)));
}

// Joins the months of both plans in one table, so a month found in just one of them still gets a
// row and the difference between the two shows in full.
void TfrmFixedAsset::UpdateBalancePlan(const TBalancePlanResult& AResult, const TDepreciationPlan& ATaxPlan)
{
    // Sorted month numbers without duplicates, year * 12 + month - 1. March 2024 gives 24288 + 2 =
    // 24290, and back: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3. Taking off the 1 keeps December
    // within its own year.
    QList<int> keys;
    auto insert = [&](int AKey) {
        const auto at = std::lower_bound(keys.begin(), keys.end(), AKey);
        if (at == keys.end() || *at != AKey)
            keys.insert(at, AKey);
    };
    for (const TBalanceEntry& e : AResult.Entries)
        insert(e.Year * 12 + e.Month - 1);
    for (const TDepreciationEntry& e : ATaxPlan.Entries)
        insert(e.Year * 12 + e.Month - 1);
    FBalanceView->BeginUpdate();
    SetGridRowCount(FBalanceView, int(keys.size()));
    for (int row = 0; row < keys.size(); ++row) {
        const int year = keys.at(row) / 12;
        const int month = keys.at(row) % 12 + 1;
        const int i = IndexOfBalanceEntry(AResult, year, month);
        // A month known only to the tax plan gets an empty balance entry, so a tax amount of 300
        // shows a balance amount of 0 and a difference of -300.
        const TBalanceEntry entry = i >= 0 ? AResult.Entries.at(i) : TBalanceEntry();
        const Currency tax = ATaxPlan.AmountFor(year, month);
        const TDateTime day = EncodeDate(year, month, 1);
        SetGridValue(FBalanceView, row, fbcYear, year);
        SetGridMonth(FBalanceView, row, fbcMonth, year, month);
        SetGridValue(FBalanceView, row, fbcBalance, QVariant::fromValue(entry.Amount));
        SetGridValue(FBalanceView, row, fbcTax, QVariant::fromValue(tax));
        SetGridValue(FBalanceView, row, fbcDifference, QVariant::fromValue(entry.Amount - tax));
        SetGridValue(FBalanceView, row, fbcImpairment, QVariant::fromValue(entry.Impairment - entry.Reversal));
        // Accumulated and net value are asked for by date and not taken from the entry, so months
        // without a balance entry can show the running state as well.
        SetGridValue(FBalanceView, row, fbcAccumulated, QVariant::fromValue(BalanceAccumulatedAt(AResult, day)));
        SetGridValue(FBalanceView, row, fbcNetValue, QVariant::fromValue(BalanceNetValueAt(AResult, day)));
        SetGridValue(FBalanceView, row, fbcUnits, entry.Units.ToDouble());
    }
    FBalanceView->EndUpdate();
    FBalanceView->FullExpand();
}

// Writes the event under the current login. The kind carries its direction, so the amount is
// passed as typed, and an empty amount goes on as zero.
bool TfrmFixedAsset::AddBalanceEvent()
{
    if (FAsset.Id == 0 || !FCanEdit || !FBalanceEnabled) {
        SetStatus(QString::fromUtf8("Najpierw zapisz kartę - odpisy aktualizujące należą do zapisanego środka trwałego."), true);
        return false;
    }
    TFixedAssetBalanceEvent e;
    e.AssetId = FAsset.Id;
    e.Kind = FEventKind->currentIndex() == 1 ? bekReversal : bekImpairment;
    e.Date = FaDateOf(FEventDate);
    e.Amount = FaNumber(FEventAmount);
    e.Description = FEventDescription->text();
    if (!Stored([&] { FBalance->AddEvent(e, FUser.Login); }))
        return false;
    BalanceEventsStored(QStringLiteral("Zapisano: ") + BalanceEventText(e));
    return true;
}

bool TfrmFixedAsset::DeleteBalanceEvent(int AIndex)
{
    if (AIndex < 0 || AIndex >= FBalanceEvents.size() || !FCanEdit)
        return false;
    if (!Stored([&] { FBalance->DeleteEvent(FBalanceEvents.at(AIndex).Id); }))
        return false;
    BalanceEventsStored(QString::fromUtf8("Usunięto odpis aktualizujący."));
    return true;
}

// Sets the units of one month for the natural method. Any day of the month will do, since only the
// year and month are passed on. An empty number is stored as zero.
bool TfrmFixedAsset::SaveBalanceUnits()
{
    if (FAsset.Id == 0 || !FCanEdit || !FBalanceEnabled) {
        SetStatus(QString::fromUtf8("Najpierw zapisz kartę."), true);
        return false;
    }
    const TDateTime month = FaDateOf(FUnitsMonth);
    if (month == 0) {
        SetStatus(QString::fromUtf8("Podaj miesiąc jednostek."), true);
        return false;
    }
    if (!Stored([&] { FBalance->SetUnits(FAsset.Id, FaYear(month), FaMonth(month), FaNumber(FUnitsValue)); }))
        return false;
    FDataChanged = true;
    // The units are read back before the recalculation, so the balance plan uses what was actually
    // stored.
    FBalanceUnits = FBalance->GetUnits(FAsset.Id);
    UpdateInfo();
    SetStatus(Format(QStringLiteral("Zapisano jednostki za %s."), FaMonthText(month)));
    return true;
}
