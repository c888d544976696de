/*
 * Reads the matching items once on opening and then works on two lists: the full one and the part
 * of it that fits the search text, which the grid shows. Each change of the search text rebuilds
 * the second list, refills the grid and refreshes the button and the unit box. The current item is
 * found through the id in the focused row. Choosing reads that item again from the repository,
 * keeps it with its unit and closes the window with mrOk, after which the static functions copy
 * the result to the caller.
 */
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Grid column positions, which must follow the order of the AddGridColumn calls in the
// constructor. The hidden id column ties a row to its item.
enum { ppcId, ppcCode, ppcName, ppcKind, ppcGroup, ppcUnit, ppcVat, ppcNet, ppcGross, ppcAvailable };

} // namespace

TfrmProductPick::TfrmProductPick(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter,
                                 bool AShowStock, const QList<int>& AExclude, const TProductMatchFunc& AMatch)
    : TAppCodeForm(AOwner, QStringLiteral("Wybór z kartoteki"), StockCompanySubtitle(ACompany)), FRepository(ARepository),
      FCompanyId(ACompany.Id), FCompany(ACompany), FShowStock(AShowStock)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno wyboru wymaga repozytorium kartoteki."));
    resize(980, 560);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FSearch = AddText(top, QStringLiteral("Szukaj:"), 100, 320);
    FSearch->setToolTip(QStringLiteral("Fragment kodu, nazwy, grupy, GTIN albo PKWiU (bez polskich znaków i wielkości liter); kod z "
                                       "czytnika i Enter - wybór pozycji"));
    // Stays hidden until UpdateUnits finds a focused item with alternative units and the unit
    // choice switched on.
    FUnit = AddCombo(top, QStringLiteral("Jednostka:"), {}, 120);
    SetControlVisible(FUnit, false);
    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdProducts"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("VAT"), TGridValueType::String, 50);
    AddGridAmountColumn(FView, QStringLiteral("Cena netto"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Cena brutto"), 90);
    // Without stock the column is hidden rather than left out, so ppcAvailable always points at an
    // existing column.
    TGridColumn* available = AddGridColumn(FView, QStringLiteral("Stan / dostępne"), TGridValueType::Currency, 90, !AShowStock);
    SetColumnDisplayFormat(available, QStringLiteral(",0.####"));
    SetGridStretchColumn(FView, ppcName);
    FInfo = AddLabel(Body(), QString(), true);
    FChooseButton = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] { Choose(); });
    FChooseButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Excluded and unmatched items never enter FAll, so neither the search nor a scanned code can
    // reach them. An empty AMatch lets every item through.
    for (const TProduct& p : FRepository->GetProducts(FCompanyId, AFilter))
        if (!AExclude.contains(p.Id) && (!AMatch || AMatch(p)))
            FAll.append(p);

    BindGridActions(FView, {[this] { Choose(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        UpdateChoose();
        UpdateUnits();
    };
    connect(FSearch, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    // Both controls are watched because Enter and Down are handled in eventFilter, before the
    // controls see them.
    FSearch->installEventFilter(this);
    FView->Table()->installEventFilter(this);
    // The first fill comes last, since it needs the loaded items, the info label and the choose
    // button.
    ApplyFilter();
}

bool TfrmProductPick::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter, TProduct& AProduct,
                              bool AShowStock, const QList<int>& AExclude, const TProductMatchFunc& AMatch, const QString& ATitle)
{
    // Cleared first, so a cancelled pick leaves the caller with a blank item and not with the one
    // passed in.
    AProduct = TProduct();
    EnsureAppTheme();
    TfrmProductPick form(nullptr, ARepository, ACompany, AFilter, AShowStock, AExclude, AMatch);
    if (!ATitle.isEmpty())
        form.SetTitle(ATitle, StockCompanySubtitle(ACompany));
    if (form.exec() != mrOk || form.Selected().Id == 0)
        return false;
    AProduct = form.Selected();
    return true;
}

bool TfrmProductPick::ExecuteUnit(TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter, TProduct& AProduct,
                                  QString& AUnitName, bool AShowStock, const QString& ATitle)
{
    AProduct = TProduct();
    AUnitName.clear();
    EnsureAppTheme();
    TfrmProductPick form(nullptr, ARepository, ACompany, AFilter, AShowStock);
    // The constructor has already filled the grid with the unit choice off; this call refreshes
    // the unit box for the row focused then.
    form.SetAllowUnits(true);
    if (!ATitle.isEmpty())
        form.SetTitle(ATitle, StockCompanySubtitle(ACompany));
    if (form.exec() != mrOk || form.Selected().Id == 0)
        return false;
    AProduct = form.Selected();
    AUnitName = form.SelectedUnit();
    return true;
}

QWidget* TfrmProductPick::InitialFocus() { return FSearch; }

void TfrmProductPick::SetAllowUnits(bool AValue)
{
    FAllowUnits = AValue;
    UpdateUnits();
}

void TfrmProductPick::SetSearchText(const QString& AText)
{
    // Qt sends no textChanged when the text stays the same, so the filter has to be run by hand
    // here.
    if (FSearch->text() == AText)
        ApplyFilter();
    else
        FSearch->setText(AText); // textChanged applies the filter
}

void TfrmProductPick::ApplyFilter()
{
    // The focused id is taken before FVisible is replaced, because SelectedIndex looks the id up
    // in that list.
    const int index = SelectedIndex();
    const int focusId = index >= 0 ? FVisible[index].Id : 0;
    FVisible = FilterProducts(FAll, FSearch->text());
    FillGrid(focusId);
    if (FAll.isEmpty())
        FInfo->setText(QStringLiteral("Kartoteka nie ma pasujących aktywnych pozycji - dodaj je w kartotece towarów i usług."));
    else
        FInfo->setText(Format(QStringLiteral("Pozycji: %d z %d. Enter albo dwuklik - wybór."), ProductCount(FVisible), ProductCount(FAll)));
    UpdateChoose();
    UpdateUnits();
}

void TfrmProductPick::FillGrid(int AFocusId)
{
    FView->BeginUpdate();
    SetGridRowCount(FView, ProductCount(FVisible));
    for (int i = 0; i < FVisible.size(); ++i) {
        const TProduct& p = FVisible[i];
        SetGridValue(FView, i, ppcId, p.Id);
        SetGridValue(FView, i, ppcCode, p.Code);
        SetGridValue(FView, i, ppcName, p.Name);
        SetGridValue(FView, i, ppcKind, ProductKindName(p.Kind));
        SetGridValue(FView, i, ppcGroup, p.Group);
        SetGridValue(FView, i, ppcUnit, p.UnitName);
        SetGridValue(FView, i, ppcVat, VatRateCaption(p.VatRate));
        SetGridValue(FView, i, ppcNet, QVariant::fromValue(p.NetPrice));
        SetGridValue(FView, i, ppcGross, QVariant::fromValue(p.GrossPrice));
        // A service has no stock, so its cell stays empty instead of showing a zero.
        SetGridValue(FView, i, ppcAvailable, p.Kind == TProductKind::pkService ? QVariant() : QVariant::fromValue(p.Available));
    }
    FView->EndUpdate();
    if (FVisible.isEmpty())
        return;
    // Focus returns to the item held before, or goes to the first row when there was none or the
    // search has dropped it.
    if (AFocusId == 0 || !LocateGridRow(FView, AFocusId, ppcId))
        FView->FocusRecord(0);
}

// Returns the position in FVisible, or -1 when no row is focused. Going through the id avoids
// relying on the grid's row number.
int TfrmProductPick::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, ppcId);
    return id == 0 ? -1 : IndexOfProduct(FVisible, id);
}

bool TfrmProductPick::SelectProduct(int AId)
{
    const bool found = LocateGridRow(FView, AId, ppcId);
    UpdateChoose();
    UpdateUnits();
    return found;
}

void TfrmProductPick::UpdateChoose() { FChooseButton->setEnabled(SelectedIndex() >= 0); }

void TfrmProductPick::UpdateUnits()
{
    const int index = SelectedIndex();
    const bool show = FAllowUnits && index >= 0 && !FVisible[index].Units.isEmpty();
    // Signals are held back while the list is emptied and refilled, so no listener sees the states
    // in between.
    FUnit->blockSignals(true);
    FUnit->clear();
    if (show) {
        const TProduct& p = FVisible[index];
        FUnit->addItems(p.UnitNames());
        int pick = 0;
        // The scanned unit counts only for the scanned item. With the names "szt" and "karton" and
        // a scan of "karton", findText gives 1 and that entry is set; an unknown name gives -1 and
        // the first entry stays.
        if (p.Id == FScannedId) {
            const int at = FUnit->findText(p.ResolveUnitName(FScannedUnit));
            if (at >= 0)
                pick = at;
        }
        FUnit->setCurrentIndex(pick);
    }
    FUnit->blockSignals(false);
    SetControlVisible(FUnit, show);
}

// False when the code is unknown, when its item is not in FAll or when Choose fails.
bool TfrmProductPick::ScanCode(const QString& ACode)
{
    TProduct found;
    QString unit;
    if (!FRepository->FindByBarcode(FCompanyId, ACode, found, unit) || IndexOfProduct(FAll, found.Id) < 0)
        return false;
    // Stored before SelectProduct, which runs UpdateUnits and so reads both values to preselect
    // the unit.
    FScannedId = found.Id;
    FScannedUnit = unit;
    // The search text, often the scanned code itself, may have filtered the item out; clearing it
    // brings the row back so that it can be focused.
    if (IndexOfProduct(FVisible, found.Id) < 0)
        SetSearchText(QString());
    SelectProduct(found.Id);
    return Choose();
}

bool TfrmProductPick::Choose()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pozycję na liście."), true);
        return false;
    }
    // The list was read on opening, so the item is read again: the caller gets the current record,
    // and one deleted meanwhile is refused with the window left open.
    TProduct stored;
    if (!FRepository->FindProduct(FVisible[index].Id, stored)) {
        SetStatus(QStringLiteral("Pozycja została usunięta z kartoteki."), true);
        return false;
    }
    FSelected = stored;
    // The chosen unit is resolved against the fresh record. Without a unit choice the item's own
    // unit is returned.
    if (FAllowUnits && !stored.Units.isEmpty() && !FUnit->currentText().isEmpty())
        FSelectedUnit = stored.ResolveUnitName(FUnit->currentText());
    else
        FSelectedUnit = stored.UnitName;
    done(mrOk);
    return true;
}

// Walks up the parents, so the inner table and its child widgets count as the grid too.
bool TfrmProductPick::IsInGrid(const QObject* AObject) const
{
    for (const QObject* o = AObject; o; o = o->parent())
        if (o == FView)
            return true;
    return false;
}

bool TfrmProductPick::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (AWatched == FSearch && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && !FVisible.isEmpty()) {
            FView->Table()->setFocus();
            return true;
        }
        // Enter tries the text as a bar code first and otherwise picks the focused row. Returning
        // true keeps the key from going on to the dialog's default button.
        if (IsPlainEnterKey(key) && AWatched == FSearch) {
            if (!ScanCode(FSearch->text()))
                Choose();
            return true;
        }
        if (IsPlainEnterKey(key) && IsInGrid(AWatched)) {
            Choose();
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
