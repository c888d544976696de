/*
 * Lets the user maintain a company's invoice numbering series in one window: the grid picks a
 * series, the editor below shows it, and typed changes reach the repository only through the
 * buttons. LoadSeries rereads the list and ends in SeriesSelected, which hands the focused series
 * or a new one to ShowSeries; that fills the editor, the products grid, the preview and the button
 * states. FEditedId ties these parts together, with 0 for a series not stored yet. The writing
 * methods check the edit right, call the repository, set FChanged and reload what they changed.
 * Execute returns that flag.
 */
#include "invoices/windows/ufrmInvoiceSeries.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

namespace {

// Columns of the series grid.
enum { iscId, iscSymbol, iscName, iscPattern, iscKind, iscPeriod, iscDefault, iscActive, iscLastNumber };
// Columns of the products grid.
enum { ispId, ispCode, ispName };

// Position n must hold the kind whose enum value is n. The combo is filled in this order and
// EditedSeries reads the choice back through this array, but ShowSeries selects by the enum value
// itself; an entry out of place would show a series with one kind and save it with another.
const TInvoiceKind kSeriesKinds[] = {TInvoiceKind::ikVat,        TInvoiceKind::ikCorrection,        TInvoiceKind::ikAdvance,
                                     TInvoiceKind::ikSettlement, TInvoiceKind::ikSimplified,        TInvoiceKind::ikAdvanceCorrection,
                                     TInvoiceKind::ikSettlementCorrection};
// Must follow the enum values in the same way as kSeriesKinds, since ShowSeries and EditedSeries
// treat the period combo alike.
const TNumberingPeriod kSeriesPeriods[] = {TNumberingPeriod::npMonthly, TNumberingPeriod::npYearly, TNumberingPeriod::npContinuous,
                                           TNumberingPeriod::npDaily};

// Joins the trimmed code and name, so "A1" and "Papier" give "A1 - Papier", while a blank part
// drops out together with the dash. Only when both are blank does the id step in, as in "towar nr
// 17", so the text is never empty.
QString SeriesProductText(const TInvoiceSeriesProduct& AProduct)
{
    const QString code = AProduct.Code.trimmed();
    const QString name = AProduct.Name.trimmed();
    if (code.isEmpty() && name.isEmpty())
        return Format(QStringLiteral("towar nr %d"), AProduct.ProductId);
    return code.isEmpty() ? name : name.isEmpty() ? code : code + QStringLiteral(" - ") + name;
}

} // namespace

// The controls are built first, then the product choices are read and the preview signals
// connected, and the series are loaded last. That load selects a series at once, which fills the
// controls and reads FChoices for the button states, so both must exist by then.
TfrmInvoiceSeries::TfrmInvoiceSeries(QWidget* AOwner, TInvoiceRepository* ARepository, const QString& ACompanyName, bool ACanEdit,
                                     TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Serie numeracji faktur"), ACompanyName), FRepository(ARepository), FCanEdit(ACanEdit),
      FToday(DateOf(AToday))
{
    // Checked before the first repository call further down; the initializer list only stores the
    // pointer.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Serie numeracji wymagają repozytorium faktur."));
    resize(800, height());

    TLayoutGroup* list = AddGroup(Body(), QStringLiteral("Serie firmy"));
    FSeriesView = AddGrid(list, 150);
    SetupReadOnlyGrid(FSeriesView);
    // Columns must be added in the order of the isc constants, because LoadSeries writes cells by
    // those positions. The Id column serves to find a row again and to tell which series is
    // focused.
    AddGridColumn(FSeriesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FSeriesView, QStringLiteral("Symbol"), TGridValueType::String, 70);
    AddGridColumn(FSeriesView, QStringLiteral("Nazwa"), TGridValueType::String, 120);
    AddGridColumn(FSeriesView, QStringLiteral("Wzorzec"), TGridValueType::String, 150);
    AddGridColumn(FSeriesView, QStringLiteral("Rodzaj"), TGridValueType::String, 100);
    AddGridColumn(FSeriesView, QStringLiteral("Okres"), TGridValueType::String, 85);
    AddGridColumn(FSeriesView, QStringLiteral("Domyślna"), TGridValueType::String, 70);
    AddGridColumn(FSeriesView, QStringLiteral("Aktywna"), TGridValueType::String, 60);
    AddGridColumn(FSeriesView, QStringLiteral("Ostatni numer"), TGridValueType::Integer, 95);
    FSeriesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { SeriesSelected(); };

    TLayoutGroup* series = AddGroup(Body(), QStringLiteral("Seria"));
    TLayoutGroup* names = AddPanel(series, TLayoutDirection::Flow);
    FSymbol = AddText(names, QStringLiteral("Symbol"), 20, 90);
    FName = AddText(names, QStringLiteral("Nazwa"), 100, 240);
    QStringList kinds;
    for (TInvoiceKind kind : kSeriesKinds)
        kinds << InvoiceKindName(kind);
    FKind = AddCombo(names, QStringLiteral("Rodzaj faktur"), kinds, 190);
    TLayoutGroup* numbering = AddPanel(series, TLayoutDirection::Flow);
    FPattern = AddText(numbering, QStringLiteral("Wzorzec numeru"), 100, 220);
    FPattern->setToolTip(QStringLiteral("Pola: {NR} - numer w okresie, {NR:n} - numer dopełniony zerami do n cyfr, {DD} - dzień, "
                                        "{MM} - miesiąc, {RRRR} / {RR} - rok; np. FV/{NR}/{MM}/{RRRR}"));
    QStringList periods;
    for (TNumberingPeriod period : kSeriesPeriods)
        periods << NumberingPeriodName(period);
    FPeriod = AddCombo(numbering, QStringLiteral("Okres numeracji"), periods, 150);
    TLayoutGroup* flags = AddPanel(series, TLayoutDirection::Flow);
    FDefault = AddCheck(flags, QStringLiteral("Domyślna dla rodzaju"));
    FActive = AddCheck(flags, QStringLiteral("Aktywna"));
    FNewButton = AddButton(flags, QStringLiteral("Nowa seria"), TAppIcon::aiAdd, [this] { NewSeries(); });
    FSaveButton = AddButton(flags, QStringLiteral("Zapisz serię"), TAppIcon::aiSave, [this] { SaveSeries(); });
    FPreview = AddLabel(series, QString(), true);
    FPreview->setWordWrap(true);

    TLayoutGroup* counter = AddGroup(Body(), QStringLiteral("Numer w okresie"), TLayoutDirection::Flow);
    FCounterDate = AddDate(counter, QStringLiteral("Okres z dniem"));
    FLastNumber = AddNumber(counter, QStringLiteral("Ostatni numer"), 0, 90);
    FLastNumberButton = AddButton(counter, QStringLiteral("Ustaw ostatni numer"), TAppIcon::aiOk, [this] { SetLastNumber(); });
    FLastNumberButton->setToolTip(QStringLiteral("Numer ostatniej faktury z dotychczasowego programu - następna faktura w tym okresie "
                                                 "dostanie kolejny"));

    TLayoutGroup* products = AddGroup(Body(), QStringLiteral("Towary i usługi serii"));
    FProductsNote = AddLabel(products, QStringLiteral("Towar albo usługa przypisana do serii ustawia ją na fakturze po dodaniu pozycji."), true);
    FProductsNote->setWordWrap(true);
    FProductsView = AddGrid(products, 90);
    SetupReadOnlyGrid(FProductsView);
    // The same rule ties these columns to the isp constants used in LoadProducts.
    AddGridColumn(FProductsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FProductsView, QStringLiteral("Kod"), TGridValueType::String, 120);
    AddGridColumn(FProductsView, QStringLiteral("Nazwa"), TGridValueType::String, 320);
    TLayoutGroup* assign = AddPanel(products, TLayoutDirection::Flow);
    FProduct = AddSearchCombo(assign, QStringLiteral("Towar / usługa"), {}, 280);
    FAssignButton = AddButton(assign, QStringLiteral("Przypisz"), TAppIcon::aiAdd, [this] { AssignProduct(); });
    FUnassignButton = AddButton(assign, QStringLiteral("Odłącz"), TAppIcon::aiDelete, [this] { UnassignProduct(); });

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Set before the signals are connected, so this first value does not run the preview while no
    // series is loaded.
    FCounterDate->SetDate(ToQDate(FToday));
    FChoices = FRepository->ProductChoices();
    // Each entry carries its product id as item data, which AssignProduct reads back; the visible
    // text is not used to identify the product.
    for (const TInvoiceSeriesProduct& p : FChoices)
        FProduct->addItem(SeriesProductText(p), p.ProductId);
    // A combo box selects its first item by itself when it is filled from empty, so the choice is
    // cleared to keep a product from being preselected.
    FProduct->setCurrentIndex(-1);
    if (FChoices.isEmpty())
        FProductsNote->setText(QStringLiteral("Kartoteka towarów i usług jest pusta - nie ma czego przypisać do serii."));
    // The counter date is left out on purpose of this list: without the edit right it still picks
    // the period that the preview shows.
    for (QWidget* w : std::initializer_list<QWidget*>{FSymbol, FName, FKind, FPattern, FPeriod, FDefault, FActive, FLastNumber})
        SetControlEnabled(w, FCanEdit);
    connect(FPattern, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
    connect(FPeriod, &QComboBox::currentIndexChanged, this, [this] { RefreshPreview(); });
    connect(FCounterDate, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
    LoadSeries(0);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - serie zmienia użytkownik z prawem dodawania albo edycji faktur."));
}

// Runs the window modally and returns Changed instead of the dialog result, because the footer
// button closes with mrCancel even after successful saves.
bool TfrmInvoiceSeries::Execute(TInvoiceRepository* ARepository, const QString& ACompanyName, bool ACanEdit, TDateTime AToday)
{
    EnsureAppTheme();
    TfrmInvoiceSeries form(nullptr, ARepository, ACompanyName, ACanEdit, AToday);
    form.exec();
    return form.Changed();
}

// Returns 0 when the field holds no valid date. The preview and the list replace that 0 with
// FToday, while SetLastNumber refuses it.
TDateTime TfrmInvoiceSeries::CounterDate() const
{
    const QDate d = FCounterDate->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// Refills the grid from the repository and then shows the selected series once. A requested id
// that is no longer in the list, or no selection at all, falls back to the first series; an empty
// list ends in a new series.
void TfrmInvoiceSeries::LoadSeries(int ASelectId)
{
    // The current selection has to be read before the rows are replaced below.
    const int selectId = ASelectId != 0 ? ASelectId : SelectedSeriesId();
    FSeries = FRepository->GetSeries(false);
    const TDateTime day = CounterDate() != 0 ? CounterDate() : FToday;
    // Filling the grid can move its focus and fire the handler; the flag keeps SeriesSelected from
    // showing half-loaded data. It is lowered before the explicit call at the end, which would
    // otherwise return without doing anything.
    FLoading = true;
    FSeriesView->BeginUpdate();
    SetGridRowCount(FSeriesView, static_cast<int>(FSeries.size()));
    for (int r = 0; r < FSeries.size(); ++r) {
        const TInvoiceSeries& s = FSeries[r];
        SetGridValue(FSeriesView, r, iscId, s.Id);
        SetGridValue(FSeriesView, r, iscSymbol, s.Symbol);
        SetGridValue(FSeriesView, r, iscName, s.Name);
        SetGridValue(FSeriesView, r, iscPattern, s.Pattern);
        SetGridValue(FSeriesView, r, iscKind, InvoiceKindName(s.Kind));
        SetGridValue(FSeriesView, r, iscPeriod, NumberingPeriodName(s.Period));
        SetGridValue(FSeriesView, r, iscDefault, s.IsDefault ? QStringLiteral("tak") : QString());
        SetGridValue(FSeriesView, r, iscActive, s.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        // The number belongs to the period that contains day, so the same series can show
        // different values for different counter dates.
        SetGridValue(FSeriesView, r, iscLastNumber, FRepository->GetLastNumber(s, day));
    }
    FSeriesView->EndUpdate();
    if (!FSeries.isEmpty() && (selectId == 0 || !LocateGridRow(FSeriesView, selectId, iscId)))
        LocateGridRow(FSeriesView, FSeries.first().Id, iscId);
    FLoading = false;
    SeriesSelected();
}

int TfrmInvoiceSeries::SelectedSeriesId() const
{
    return FocusedGridInt(FSeriesView, iscId);
}

// Copies the series as last read from the repository, without typed changes. When the id is not
// found, ASeries stays as the caller prepared it, which EditedSeries relies on.
bool TfrmInvoiceSeries::FindLoaded(int AId, TInvoiceSeries& ASeries) const
{
    for (const TInvoiceSeries& s : FSeries)
        if (s.Id == AId) {
            ASeries = s;
            return true;
        }
    return false;
}

// Turns the grid focus into editor content. With an empty list no id can match, so the editor
// opens on a new series.
void TfrmInvoiceSeries::SeriesSelected()
{
    if (FLoading)
        return;
    TInvoiceSeries s;
    if (FindLoaded(SelectedSeriesId(), s))
        ShowSeries(s);
    else
        NewSeries();
}

void TfrmInvoiceSeries::ShowSeries(const TInvoiceSeries& ASeries)
{
    // Set before the fields, because changing the pattern or period below fires RefreshPreview,
    // which builds its series through FEditedId; the old id would mix two series.
    FEditedId = ASeries.Id;
    FSymbol->setText(ASeries.Symbol);
    FName->setText(ASeries.Name);
    FPattern->setText(ASeries.Pattern);
    FKind->setCurrentIndex(static_cast<int>(ASeries.Kind));
    FPeriod->setCurrentIndex(static_cast<int>(ASeries.Period));
    FDefault->setChecked(ASeries.IsDefault);
    FActive->setChecked(ASeries.Active);
    const TDateTime day = CounterDate();
    // An unsaved series or a missing date has no counter to read, so the field is left empty. That
    // differs from 0, which SetLastNumber accepts as a number.
    FLastNumber->SetValue(ASeries.Id != 0 && day != 0 ? QVariant(FRepository->GetLastNumber(ASeries, day)) : QVariant());
    LoadProducts();
    // Needed although the pattern and period signals also refresh: they stay silent when the next
    // series has the same pattern and period, and some fire before the remaining fields are
    // filled.
    RefreshPreview();
    UpdateActions();
}

// Puts an unsaved series into the editor without touching the repository or the grid, so a row can
// stay focused there while FEditedId is 0. SaveSeries is what stores it.
void TfrmInvoiceSeries::NewSeries()
{
    TInvoiceSeries s;
    s.Pattern = QStringLiteral("FV/{NR}/{MM}/{RRRR}");
    // The first series of a company is proposed as the default one; later ones start without the
    // mark.
    s.IsDefault = FSeries.isEmpty();
    ShowSeries(s);
    // Focus moves only once the window is on screen. While the constructor runs, the starting
    // control is left to InitialFocus.
    if (FCanEdit && isVisible())
        FSymbol->setFocus();
}

// Starts from the loaded series so that fields without a control keep their values, then lays the
// typed ones over it. Nothing is validated here, so the result can hold a blank symbol or a bad
// pattern.
TInvoiceSeries TfrmInvoiceSeries::EditedSeries() const
{
    TInvoiceSeries s;
    FindLoaded(FEditedId, s);
    s.Id = FEditedId;
    s.CompanyId = FRepository->CompanyId();
    s.Symbol = FSymbol->text().trimmed();
    s.Name = FName->text().trimmed();
    s.Pattern = FPattern->text().trimmed();
    const int kind = FKind->currentIndex();
    // A combo without a choice has index -1; the check then keeps the kind already in s instead of
    // reading outside the array.
    if (kind >= 0 && kind < static_cast<int>(std::size(kSeriesKinds)))
        s.Kind = kSeriesKinds[kind];
    const int period = FPeriod->currentIndex();
    if (period >= 0 && period < static_cast<int>(std::size(kSeriesPeriods)))
        s.Period = kSeriesPeriods[period];
    s.IsDefault = FDefault->isChecked();
    s.Active = FActive->isChecked();
    return s;
}

// Shows the number the next invoice would get with the typed, still unsaved values: a last number
// of 41 previews 42, and a new series previews 1. A pattern that does not suit its period shows
// the reason instead, and the counter is not read.
void TfrmInvoiceSeries::RefreshPreview()
{
    const TInvoiceSeries s = EditedSeries();
    QString error;
    QString text;
    if (!ValidatePatternForPeriod(s.Pattern, s.Period, error)) {
        text = error;
    } else {
        const TDateTime day = CounterDate() != 0 ? CounterDate() : FToday;
        try {
            const int last = s.Id != 0 ? FRepository->GetLastNumber(s, day) : 0;
            text = Format(QStringLiteral("Następna faktura (%s): %s"), s.PeriodText(day), FormatInvoiceNumber(s.Pattern, last + 1, day));
        } catch (const EInvoiceError& e) {
            text = e.Message();
        }
    }
    FPreview->setText(text);
    FPreview->setToolTip(text);
}

// Row r of the grid and FAssigned[r] describe the same product. UnassignProduct uses the focused
// row as an index into FAssigned, so both must be refilled together and in the same order.
void TfrmInvoiceSeries::LoadProducts()
{
    FAssigned = FEditedId != 0 ? FRepository->SeriesProducts(FEditedId) : TInvoiceSeriesProducts();
    FProductsView->BeginUpdate();
    SetGridRowCount(FProductsView, static_cast<int>(FAssigned.size()));
    for (int r = 0; r < FAssigned.size(); ++r) {
        SetGridValue(FProductsView, r, ispId, FAssigned[r].ProductId);
        SetGridValue(FProductsView, r, ispCode, FAssigned[r].Code);
        // A product without a name shows its code here, or "towar nr" with its id when the code is
        // blank too.
        SetGridValue(FProductsView, r, ispName, FAssigned[r].Name.isEmpty() ? SeriesProductText(FAssigned[r]) : FAssigned[r].Name);
    }
    FProductsView->EndUpdate();
    if (!FAssigned.isEmpty())
        LocateGridRow(FProductsView, FAssigned.first().ProductId, ispId);
}

// The counter and the product assignments are kept under a series id, so their controls stay off
// until the series is saved. Reads FAssigned and FChoices, so it must run after LoadProducts.
void TfrmInvoiceSeries::UpdateActions()
{
    const bool stored = FEditedId != 0;
    FNewButton->setEnabled(FCanEdit);
    FSaveButton->setEnabled(FCanEdit);
    FLastNumberButton->setEnabled(FCanEdit && stored);
    SetControlEnabled(FLastNumber, FCanEdit && stored);
    SetControlEnabled(FProduct, FCanEdit && stored && !FChoices.isEmpty());
    FAssignButton->setEnabled(FCanEdit && stored && !FChoices.isEmpty());
    FUnassignButton->setEnabled(FCanEdit && stored && !FAssigned.isEmpty());
}

// Puts the error in the status line and returns false every time, so a catch block can end with a
// single return. The program's own exceptions give their text through Message; others go through
// what(), read as UTF-8.
bool TfrmInvoiceSeries::Failed(const std::exception& AError)
{
    const auto* e = dynamic_cast<const Exception*>(&AError);
    SetStatus(e ? e->Message() : QString::fromUtf8(AError.what()), true);
    return false;
}

bool TfrmInvoiceSeries::SaveSeries()
{
    if (!FCanEdit)
        return false;
    TInvoiceSeries s = EditedSeries();
    // Decided before the save, because afterwards s.Id serves as the id of the stored series and
    // would no longer tell an added one from a changed one.
    const bool added = s.Id == 0;
    try {
        FRepository->SaveSeries(s);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    FChanged = true;
    LogInfoFmt(QStringLiteral("Zapisano serię numeracji faktur %s (%s)."), s.Symbol, s.Pattern);
    // Selects the saved series by id, so a newly added one becomes the focused row and FEditedId
    // stops being 0.
    LoadSeries(s.Id);
    SetStatus(Format(added ? QStringLiteral("Dodano serię %s.") : QStringLiteral("Zapisano serię %s."), s.Symbol));
    return true;
}

// Works on the series as loaded, not on the typed values: an unsaved change of pattern or period
// affects neither the counter written nor the number in the final message.
bool TfrmInvoiceSeries::SetLastNumber()
{
    if (!FCanEdit)
        return false;
    TInvoiceSeries s;
    if (!FindLoaded(FEditedId, s)) {
        SetStatus(QStringLiteral("Zapisz serię przed ustawieniem jej ostatniego numeru."), true);
        return false;
    }
    if (!CheckDateFields())
        return false;
    const TDateTime day = CounterDate();
    // No fallback to today here, unlike the preview: the day decides which period's counter is
    // overwritten.
    if (day == 0) {
        SetStatus(QStringLiteral("Podaj dzień okresu, którego ostatni numer ustawiasz."), true);
        return false;
    }
    const QVariant value = FLastNumber->Value();
    if (value.isNull()) {
        SetStatus(QStringLiteral("Podaj ostatni numer nadany w tym okresie (0 - numeracja od 1)."), true);
        return false;
    }
    const double number = value.toDouble();
    // Compared as a double, before the cast, because a value such as 5e9 does not fit an int. The
    // limit also leaves room for the + 1 in the message below: 1000000000 passes and gives
    // 1000000001.
    if (number > 1e9) {
        SetStatus(QStringLiteral("Ostatni numer serii jest za duży."), true);
        return false;
    }
    try {
        FRepository->SetLastNumber(s, day, static_cast<int>(number));
    } catch (const std::exception& e) {
        return Failed(e);
    }
    FChanged = true;
    LogInfoFmt(QStringLiteral("Seria %s: ostatni numer w okresie %s ustawiony na %d."), s.Symbol, s.PeriodText(day), static_cast<int>(number));
    LoadSeries(s.Id);
    SetStatus(Format(QStringLiteral("Seria %s: następna faktura w okresie %s dostanie numer %s."), s.Symbol, s.PeriodText(day),
                     FormatInvoiceNumber(s.Pattern, static_cast<int>(number) + 1, day)));
    return true;
}

bool TfrmInvoiceSeries::AssignProduct()
{
    if (!FCanEdit || FEditedId == 0)
        return false;
    const int index = FProduct->currentIndex();
    // With nothing chosen the index is -1 and the id passed on is 0; if the repository raises an
    // exception, its text ends up in the status line.
    const int productId = index >= 0 ? FProduct->itemData(index).toInt() : 0;
    try {
        FRepository->AssignProduct(FEditedId, productId);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    FChanged = true;
    // Only the products are reread. A full LoadSeries would fill the editor again and drop changes
    // typed but not yet saved.
    LoadProducts();
    UpdateActions();
    SetStatus(Format(QStringLiteral("Przypisano do serii: %s."), FProduct->itemText(index)));
    return true;
}

bool TfrmInvoiceSeries::UnassignProduct()
{
    if (!FCanEdit || FEditedId == 0)
        return false;
    const int row = FocusedGridRow(FProductsView);
    if (row < 0 || row >= FAssigned.size()) {
        SetStatus(QStringLiteral("Wybierz towar albo usługę z listy serii."), true);
        return false;
    }
    // A copy, not a reference, because LoadProducts replaces FAssigned before the message below
    // uses the product.
    const TInvoiceSeriesProduct product = FAssigned[row];
    try {
        FRepository->UnassignProduct(FEditedId, product.ProductId);
    } catch (const std::exception& e) {
        return Failed(e);
    }
    FChanged = true;
    LoadProducts();
    UpdateActions();
    SetStatus(Format(QStringLiteral("Odłączono od serii: %s."), SeriesProductText(product)));
    return true;
}

QWidget* TfrmInvoiceSeries::InitialFocus()
{
    return FSeriesView;
}
