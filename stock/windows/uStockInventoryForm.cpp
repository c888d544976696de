/*
 * Runs the counting sheet of one stocktaking: scanning or typing counts, filling the uncounted
 * lines, saving, closing and reopening. The window edits its own copy, FInventory; changes to
 * lines go there at once, while the day, count times and description stay in their fields until a
 * save collects them. RefreshLines redraws the grid and the summary and leads through
 * ShowSelectedCount to UpdateControls, so FEditable must be set before it runs. Closing saves
 * first, because the repository closes the stored sheet by its id, and then reads the result back.
 */
#include "stock/windows/uStockInventoryForm.h"

#include "stock/uStockPrints.h"
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Grid columns by position, in the order the constructor adds them. silNr is not the printed
// position: it holds the index in FInventory.Lines plus 1 and links a row to its line when a
// filter hides others.
enum { silNr, silPosition, silCode, silName, silGroup, silUnit, silStock, silCounted, silDifference, silPrice, silValue };
// Items of the FShow combo. sisDifferences must stay last, as UpdateColumns removes and adds it
// without shifting the other two.
enum { sisAll, sisUncounted, sisDifferences };

// Exclusive upper limit for a typed count: 99999999.9999 passes in SetCounted, 100000000 does not.
const Currency InventoryCountLimit = Currency::FromInt(100000000);

// Joins both numbers and trims commas and spaces at either end, so a missing one leaves no stray
// separator: "A" with an empty issue gives "A, " and then "A"; two empty numbers give an empty
// text.
QString SheetDocumentList(const TStockInventory& AInventory)
{
    QString r = AInventory.ReceiptNumber + QStringLiteral(", ") + AInventory.IssueNumber;
    while (!r.isEmpty() && (r.front() == QLatin1Char(',') || r.front().isSpace()))
        r.remove(0, 1);
    while (!r.isEmpty() && (r.back() == QLatin1Char(',') || r.back().isSpace()))
        r.chop(1);
    return r;
}

// An empty variant makes a blank cell, which keeps "not counted" apart from a counted 0.
void SetQuantityCell(TGridTableView* AView, int ARow, int AColumn, bool AShow, Currency AValue)
{
    SetGridValue(AView, ARow, AColumn, AShow ? QVariant::fromValue(AValue) : QVariant());
}

} // namespace

// Checks the view right first, then the pointer, and returns the pointer so that constructors can
// call it in their initializer lists, ahead of any use of the repository.
TStockInventoryRepository* RequireStockInventoryRepository(TStockInventoryRepository* AInventories)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    if (!AInventories)
        throw EArgumentNilException(QStringLiteral("Okno inwentaryzacji wymaga repozytorium inwentaryzacji."));
    return AInventories;
}

TfrmStockInventory::TfrmStockInventory(QWidget* AOwner, TStockInventoryRepository* AInventories, const TCompany& ACompany,
                                       const TStockInventory& AInventory, const QString& AUserName)
    : TAppCodeForm(AOwner, QStringLiteral("Inwentaryzacja ") + AInventory.Number(), StockCompanySubtitle(ACompany)),
      FInventories(RequireStockInventoryRepository(AInventories)), FCompany(ACompany), FInventory(AInventory), FUserName(AUserName)
{
    resize(1060, 640);
    TLayoutGroup* head = AddGroup(Body(), QStringLiteral("Inwentaryzacja"));
    FHeader = AddLabel(head, QString(), true);
    TLayoutGroup* dates = AddPanel(head, TLayoutDirection::Horizontal);
    FDay = AddDate(dates, QStringLiteral("Stan na koniec dnia:"));
    FCountStart = AddCountTimeEdit(this, dates, QStringLiteral("Początek spisu:"));
    FCountEnd = AddCountTimeEdit(this, dates, QStringLiteral("Koniec spisu:"));
    FDescription = AddText(dates, QStringLiteral("Opis:"), 500);

    TLayoutGroup* scan = AddPanel(Body(), TLayoutDirection::Flow);
    FScan = AddText(scan, QStringLiteral("Kod (czytnik):"), 50, 200);
    FScan->setObjectName(QStringLiteral("edtScan"));
    FScan->setToolTip(QStringLiteral("Zeskanuj kod kreskowy (GTIN towaru albo opakowania) albo wpisz kod towaru i Enter - ilość spisana rośnie "
                                     "o „Ilość” (opakowanie - o jego przelicznik)"));
    FQuantity = AddNumber(scan, QStringLiteral("Ilość:"), 4, 90);
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    // Scanning does not reset this field, so a quantity entered here also applies to the scans
    // that follow.
    FQuantity->SetValue(1.0);
    FShow = AddCombo(scan, QStringLiteral("Pokaż:"), {QStringLiteral("Wszystkie pozycje"), QStringLiteral("Niespisane"), QStringLiteral("Z różnicą")},
                     170);
    FShow->setObjectName(QStringLiteral("cmbShow"));

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj towar..."), TAppIcon::aiAdd, [this] { AddProduct(); });
    FZeroButton = AddButton(tools, QStringLiteral("Niespisane = 0"), TAppIcon::aiNo, [this] { FillUncounted(false); });
    FStockButton = AddButton(tools, QStringLiteral("Niespisane = stan"), TAppIcon::aiOkAll, [this] { FillUncounted(true); });
    AddButton(tools, QStringLiteral("Drukuj arkusz"), TAppIcon::aiPrint, [this] { PrintSheet(); });
    FDifferencesButton = AddButton(tools, QStringLiteral("Drukuj różnice"), TAppIcon::aiPrint, [this] { PrintDifferences(); });

    FView = AddGrid(Body(), 300);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdLines"));
    AddGridColumn(FView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    for (const QString& caption : {QStringLiteral("Stan"), QStringLiteral("Spisano"), QStringLiteral("Różnica")})
        SetColumnDisplayFormat(AddGridColumn(FView, caption, TGridValueType::Currency, 80), QStringLiteral(",0.####"));
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Cena"), TGridValueType::Currency, 90), QStringLiteral(",0.00##"));
    AddGridAmountColumn(FView, QStringLiteral("Wartość różnicy"), 110);
    SetGridStretchColumn(FView, silName);

    TLayoutGroup* count = AddPanel(Body(), TLayoutDirection::Horizontal);
    FCounted = AddNumber(count, QStringLiteral("Spisano (zaznaczona pozycja):"), 4, 110);
    FCounted->setObjectName(QStringLiteral("edtCounted"));
    FSetButton = AddButton(count, QStringLiteral("Wpisz"), TAppIcon::aiOk, [this] { SetCounted(SelectedIndex(), FCounted->AsCurrency()); });
    FClearButton = AddButton(count, QStringLiteral("Wyczyść"), TAppIcon::aiDelete, [this] { ClearCounted(SelectedIndex()); });
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));

    AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij inwentaryzację"), TAppIcon::aiOkAll, [this] { CloseInventory(); });
    FReopenButton = AddFooterButton(QStringLiteral("Otwórz ponownie"), TAppIcon::aiRefresh, [this] { Reopen(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Unsaved counts are dropped on closing without a question.
    SetAsksBeforeDiscard(false);

    // Offers only goods, the same kind that ScanCode accepts.
    Pick = [this](TProduct& AProduct) {
        return TfrmProductPick::Execute(FInventories->Products(), FCompany, MakeProductFilter({TProductKind::pkGoods}, false), AProduct, false, {},
                                        {}, QStringLiteral("Towar do arkusza inwentaryzacji"));
    };
    Confirm = StockConfirm(QStringLiteral("Inwentaryzacja"), true, QStringLiteral("Tak"));
    PrintProc = [](const TPrintDocument& APrint) { TPrintReport::ShowDocument(APrint); };

    // The handlers are attached before the first RefreshLines at the end, which needs all the
    // controls built above.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ShowSelectedCount(); };
    connect(FShow, &QComboBox::currentIndexChanged, this, [this] { RefreshLines(-1); });
    FScan->installEventFilter(this);
    FCounted->installEventFilter(this);

    if (FInventory.Date != 0)
        FDay->SetDate(ToQDate(FInventory.Date));
    SetCountTime(FCountStart, FInventory.CountStart);
    SetCountTime(FCountEnd, FInventory.CountEnd);
    FDescription->setText(FInventory.Description);
    // Set before RefreshLines, which passes it on to the controls.
    FEditable = !FInventory.Closed;
    if (FInventory.Closed)
        SetStatus(Format(QStringLiteral("Inwentaryzacja jest zamknięta (%s) - aby zmienić spis, otwórz ją ponownie."), DocumentList()));
    UpdateHeader();
    UpdateColumns();
    RefreshLines(-1);
}

// Shows the sheet modally. AInventory is overwritten only when something was stored; otherwise the
// caller keeps its record untouched and gets False.
bool TfrmStockInventory::Execute(TStockInventoryRepository* AInventories, const TCompany& ACompany, TStockInventory& AInventory,
                                 const QString& AUserName)
{
    EnsureAppTheme();
    TfrmStockInventory form(nullptr, AInventories, ACompany, AInventory, AUserName);
    form.exec();
    if (!form.WasStored())
        return false;
    AInventory = form.Inventory();
    return true;
}

TDateEdit* TfrmStockInventory::AddCountTimeEdit(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption)
{
    TDateEdit* edit = AForm->AddDate(AParent, ACaption);
    edit->SetWithTime(true);
    edit->setMinimumWidth(170);
    edit->setMaximumWidth(170);
    edit->setToolTip(QStringLiteral("Data i godzina spisu - termin inwentaryzacji w pliku JPK_MAG (2), sekcja INW; można uzupełnić także po "
                                    "zamknięciu inwentaryzacji"));
    return edit;
}

// Returns 0 for a missing, empty or invalid field, so 0 means "not given" in the record;
// SetCountTime turns 0 back into an empty field.
TDateTime TfrmStockInventory::CountTime(const TDateEdit* AEdit)
{
    if (!AEdit || AEdit->IsEmpty() || !AEdit->IsValid())
        return 0;
    const QDateTime value = AEdit->DateTime();
    return value.isValid() ? DateTimeFromQDateTime(value) : 0;
}

void TfrmStockInventory::SetCountTime(TDateEdit* AEdit, TDateTime AValue)
{
    AEdit->SetDateTime(AValue == 0 ? QDateTime() : ToQDateTime(AValue));
}

// A closed sheet has its scan field disabled, so the focus goes to the grid instead.
QWidget* TfrmStockInventory::InitialFocus() { return FEditable ? static_cast<QWidget*>(FScan) : FView->Table(); }

QString TfrmStockInventory::HeaderText() const { return FHeader->text(); }
QString TfrmStockInventory::SummaryText() const { return FSummary->text(); }

QString TfrmStockInventory::DocumentList() const { return SheetDocumentList(FInventory); }

void TfrmStockInventory::UpdateHeader()
{
    QString text = Format(QStringLiteral("%s - %s, magazyn: %s%s."), FInventory.Number(), FInventory.StateText(), FInventory.WarehouseName,
                          FInventory.Group.isEmpty() ? QString() : QStringLiteral(", grupa: ") + FInventory.Group);
    if (FInventory.Closed)
        text += Format(QStringLiteral(" Różnice: %s."), DocumentList());
    SetPlainLabelText(FHeader, text);
    SetTitle(QStringLiteral("Inwentaryzacja ") + FInventory.Number(), StockCompanySubtitle(FCompany));
}

// Shows or hides what would reveal the program's stock: three columns, two buttons and the filter
// for differences. It must run again after closing and reopening, since ShowsStock may then give
// another answer.
void TfrmStockInventory::UpdateColumns()
{
    const bool shows = FInventory.ShowsStock();
    for (int c : {silStock, silDifference, silValue}) {
        FView->Column(c)->SetVisible(shows);
        FView->Column(c)->SetVisibleForCustomization(shows);
    }
    SetControlVisible(FStockButton, shows);
    SetControlVisible(FDifferencesButton, shows);
    const int selected = FShow->currentIndex();
    // Signals are blocked because changing items or the index would start RefreshLines in the
    // middle of the update; callers refresh afterwards.
    FShow->blockSignals(true);
    if (shows && FShow->count() < 3)
        FShow->addItem(QStringLiteral("Z różnicą"));
    else if (!shows && FShow->count() > 2)
        FShow->removeItem(sisDifferences);
    // The selection survives if its item still exists. With item 2 chosen and then removed, count
    // is 2, so the filter falls back to sisAll.
    FShow->setCurrentIndex(selected >= 0 && selected < FShow->count() ? selected : sisAll);
    FShow->blockSignals(false);
}

bool TfrmStockInventory::LineVisible(const TStockInventoryLine& ALine) const
{
    switch (FShow->currentIndex()) {
    case sisUncounted:
        return !ALine.IsCounted;
    case sisDifferences:
        return !ALine.Difference().IsZero();
    default:
        return true;
    }
}

// AFocus is an index in FInventory.Lines, not a grid row; a negative value keeps the line focused
// now. If the filter hides the wanted line, the first visible row gets the focus.
void TfrmStockInventory::RefreshLines(int AFocus)
{
    // Read before the rows are rebuilt, as SelectedIndex takes its answer from the grid.
    if (AFocus < 0)
        AFocus = SelectedIndex();
    const bool shows = FInventory.ShowsStock();
    FView->BeginUpdate();
    QList<int> shown;
    for (int i = 0; i < FInventory.Lines.size(); ++i)
        if (LineVisible(FInventory.Lines[i]))
            shown.append(i);
    SetGridRowCount(FView, static_cast<int>(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const TStockInventoryLine& l = FInventory.Lines[shown[row]];
        SetGridValue(FView, row, silNr, shown[row] + 1);
        SetGridValue(FView, row, silPosition, l.Position);
        SetGridValue(FView, row, silCode, l.Code);
        SetGridValue(FView, row, silName, l.Name);
        SetGridValue(FView, row, silGroup, l.Group);
        SetGridValue(FView, row, silUnit, l.UnitName);
        SetQuantityCell(FView, row, silStock, shows, l.Stock);
        SetQuantityCell(FView, row, silCounted, l.IsCounted, l.Counted);
        // A difference needs both a visible stock and a count; without the second test an
        // uncounted line would show a figure nobody had counted.
        SetQuantityCell(FView, row, silDifference, shows && l.IsCounted, l.Difference());
        SetGridValue(FView, row, silPrice, QVariant::fromValue(l.Price));
        SetQuantityCell(FView, row, silValue, shows && l.IsCounted, l.DifferenceValue());
    }
    FView->EndUpdate();
    if (!shown.isEmpty() && (AFocus < 0 || !LocateGridRow(FView, AFocus + 1, silNr)))
        FView->FocusRecord(0);

    // The summary covers the whole sheet, not just the rows the filter lets through.
    const TStockInventoryLines& lines = FInventory.Lines;
    QString text;
    if (lines.isEmpty()) {
        text = QStringLiteral("Arkusz jest pusty - dopisz towary („Dodaj towar...” albo czytnikiem).");
    } else {
        const int counted = CountedLineCount(lines);
        text = Format(QStringLiteral("Pozycji: %d, spisanych: %d, niespisanych: %d."), StockInventoryLineCount(lines), counted,
                      StockInventoryLineCount(lines) - counted);
        if (shows)
            text += Format(QStringLiteral(" Różnice: %d poz. - nadwyżki %s, niedobory %s."), DifferenceLineCount(lines),
                           FormatPrice(InventorySurplusValue(lines)), FormatPrice(InventoryShortageValue(lines)));
        else
            text += QStringLiteral(" Spis ślepy - stan programu i różnice po zamknięciu inwentaryzacji.");
    }
    if (FModified)
        text += QStringLiteral(" Zmiany niezapisane.");
    FSummary->setText(text);
    // Called directly, since the focused line may have a new count although the focus has not
    // moved.
    ShowSelectedCount();
}

// Copies the focused line's count into the entry field; an uncounted line or no line gives 0. It
// also runs on each focus change, so a typed value not yet entered is replaced.
void TfrmStockInventory::ShowSelectedCount()
{
    const int index = SelectedIndex();
    const bool counted = index >= 0 && FInventory.Lines[index].IsCounted;
    FCounted->SetValue(counted ? FInventory.Lines[index].Counted.ToDouble() : 0.0);
    UpdateControls();
}

void TfrmStockInventory::UpdateControls()
{
    // The count time fields are left out on purpose: SaveClosedCountTimes stores them for a closed
    // sheet too. The filter and printing also stay available.
    for (QWidget* w : std::initializer_list<QWidget*>{FDay, FDescription, FScan, FQuantity, FAddButton, FZeroButton, FStockButton, FCounted,
                                                      FSetButton, FClearButton, FCloseButton})
        w->setEnabled(FEditable);
    SetControlVisible(FReopenButton, FInventory.Closed);
    FReopenButton->setEnabled(FInventory.Closed);
    SetControlVisible(FCloseButton, !FInventory.Closed);
}

// Index of the focused line in FInventory.Lines, or -1. The range check also rejects a row number
// that no longer fits the lines.
int TfrmStockInventory::SelectedIndex() const
{
    const int nr = FocusedGridInt(FView, silNr);
    return nr >= 1 && nr <= FInventory.Lines.size() ? nr - 1 : -1;
}

// Returns False for a negative index and for a line the current filter hides; the entry field is
// updated either way.
bool TfrmStockInventory::SelectLine(int AIndex)
{
    const bool found = AIndex >= 0 && LocateGridRow(FView, AIndex + 1, silNr);
    ShowSelectedCount();
    return found;
}

// Ignores an index the combo does not have, such as sisDifferences while the sheet hides its
// stock. A real change refreshes the grid through the combo's signal.
void TfrmStockInventory::SetFilter(int AShow)
{
    if (AShow >= 0 && AShow < FShow->count())
        FShow->setCurrentIndex(AShow);
}

// Blocking the signal avoids a first refresh with -1, so the grid is rebuilt once and with the
// wanted line focused.
void TfrmStockInventory::ShowAllLines(int AIndex)
{
    FShow->blockSignals(true);
    FShow->setCurrentIndex(sisAll);
    FShow->blockSignals(false);
    RefreshLines(AIndex);
}

// Adds an uncounted product and returns its index, which relies on the new line standing last.
// NewLine is evaluated before the list is touched, so an exception from it leaves the lines as
// they were.
int TfrmStockInventory::AppendNewLine(const TProduct& AProduct)
{
    AppendStockInventoryLine(FInventory.Lines, FInventories->NewLine(FInventory, AProduct));
    RenumberStockInventoryLines(FInventory.Lines);
    FModified = true;
    return static_cast<int>(FInventory.Lines.size()) - 1;
}

// Adds a scanned quantity to the product's line, creating the line when the sheet has none. A scan
// accumulates, whereas SetCounted replaces. An empty code or a closed sheet returns False without
// a message.
bool TfrmStockInventory::ScanCode(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (!FEditable || code.isEmpty())
        return false;
    TProduct product;
    QString unitName;
    // A code that belongs to something other than goods is refused just like an unknown one.
    if (!FInventories->Products()->FindByBarcode(FCompany.Id, code, product, unitName) || product.Kind != TProductKind::pkGoods) {
        SetStatus(Format(QStringLiteral("Nieznany kod: %s - nie ma towaru o tym GTIN ani kodzie."), code), true);
        return false;
    }
    // A factor of zero or less would cancel or reverse the scan, so it counts as 1; the quantity
    // below is treated the same way.
    Currency factor = product.UnitFactor(unitName);
    if (factor <= Currency())
        factor = Currency::FromInt(1);
    Currency quantity = FQuantity->AsCurrency();
    if (quantity <= Currency())
        quantity = Currency::FromInt(1);
    int index = IndexOfInventoryProduct(FInventory.Lines, product.Id);
    if (index < 0)
        index = AppendNewLine(product);
    // The reference is taken only after a possible AppendNewLine, because appending can move the
    // list's storage.
    TStockInventoryLine& line = FInventory.Lines[index];
    // An uncounted line starts from zero. With quantity 2 and a pack factor of 12 the scan adds
    // 24, so a line counted at 5 becomes 29.
    line.Counted = (line.IsCounted ? line.Counted : Currency()) + ToBaseQuantity(quantity, factor);
    line.IsCounted = true;
    FModified = true;
    // With the "uncounted" filter on, the line has just dropped out of view; the filter is lifted
    // so that the user sees what was scanned.
    if (!LineVisible(line))
        ShowAllLines(index);
    else
        RefreshLines(index);
    SetStatus(Format(QStringLiteral("%s: spisano %s %s (+%s %s)."), line.ProductText(), FormatQuantity(line.Counted), line.UnitName,
                     FormatQuantity(quantity), product.ResolveUnitName(unitName)));
    return true;
}

// Replaces the count of one line. The index check also catches the -1 that SelectedIndex gives
// when no row is focused.
bool TfrmStockInventory::SetCounted(int AIndex, Currency AValue)
{
    if (!FEditable || AIndex < 0 || AIndex >= FInventory.Lines.size())
        return false;
    // Zero is a valid count, meaning that none were found; only negative values and those from the
    // limit up are refused.
    if (AValue < Currency() || AValue >= InventoryCountLimit) {
        SetStatus(QStringLiteral("Ilość spisana nie może być ujemna ani zbyt duża."), true);
        return false;
    }
    FInventory.Lines[AIndex].Counted = AValue;
    FInventory.Lines[AIndex].IsCounted = true;
    FModified = true;
    // Under the "uncounted" filter the line disappears now and the focus moves to the first one
    // left, so counts can be entered one after another.
    RefreshLines(AIndex);
    return true;
}

// Resets both fields: a zero alone would still pass as counted, and IsCounted is what the filter
// and the check before closing look at.
bool TfrmStockInventory::ClearCounted(int AIndex)
{
    if (!FEditable || AIndex < 0 || AIndex >= FInventory.Lines.size())
        return false;
    FInventory.Lines[AIndex].Counted = Currency();
    FInventory.Lines[AIndex].IsCounted = false;
    FModified = true;
    RefreshLines(AIndex);
    return true;
}

// Fills the uncounted lines and returns how many there were; existing counts stay. Filling from
// stock is refused while the sheet hides it.
int TfrmStockInventory::FillUncounted(bool AUseStock)
{
    if (!FEditable || (AUseStock && !FInventory.ShowsStock()))
        return 0;
    int count = 0;
    for (TStockInventoryLine& l : FInventory.Lines) {
        if (l.IsCounted)
            continue;
        // A negative stock cannot be a count, so it becomes 0: stock 7 gives 7, stock -3 gives 0.
        l.Counted = AUseStock && l.Stock > Currency() ? l.Stock : Currency();
        l.IsCounted = true;
        ++count;
    }
    if (count > 0)
        FModified = true;
    RefreshLines(-1);
    SetStatus(Format(QStringLiteral("Uzupełniono niespisane pozycje: %d (%s)."), count,
                     AUseStock ? QStringLiteral("ilość = stan programu") : QStringLiteral("ilość 0")));
    return count;
}

// A product already in the sheet gets no second line, only the focus, and the result is still
// True. A new line stays uncounted until a quantity is entered.
bool TfrmStockInventory::AddProduct()
{
    TProduct product;
    if (!FEditable || !Pick || !Pick(product))
        return false;
    int index = IndexOfInventoryProduct(FInventory.Lines, product.Id);
    if (index >= 0) {
        SetStatus(Format(QStringLiteral("%s jest już w arkuszu."), product.Caption()));
    } else {
        // The lambda sets index by reference; if NewLine throws, the method leaves before the
        // index is used.
        if (!CatchStockErrors(*this, [&] { index = AppendNewLine(product); }))
            return false;
        SetStatus(Format(QStringLiteral("Dopisano %s - wpisz ilość spisaną."), product.Caption()));
    }
    ShowAllLines(index);
    return true;
}

// Puts the head fields into a copy, so a save that fails later leaves FInventory as it was.
TStockInventory TfrmStockInventory::CollectInventory() const
{
    TStockInventory r = FInventory;
    r.Date = FDay->IsEmpty() || !FDay->IsValid() ? 0 : DateTimeFromQDate(FDay->Date());
    r.CountStart = CountTime(FCountStart);
    r.CountEnd = CountTime(FCountEnd);
    r.Description = FDescription->text();
    return r;
}

// Stores the whole open sheet; for a closed one only the count times. FInventory takes the new
// state and FModified is cleared only after both validation and the repository call succeed, so
// after a failure the user can correct and try again.
bool TfrmStockInventory::Save()
{
    if (!FEditable)
        return SaveClosedCountTimes();
    TStockInventory copy = CollectInventory();
    const QString problem = ValidateStockInventory(copy);
    if (!problem.isEmpty()) {
        SetStatus(problem, true);
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FInventories->SaveInventory(copy, FUserName); }))
        return false;
    FInventory = copy;
    FStored = true;
    FModified = false;
    RefreshLines(-1);
    SetStatus(Format(QStringLiteral("Zapisano inwentaryzację %s."), FInventory.Number()));
    return true;
}

bool TfrmStockInventory::SaveClosedCountTimes()
{
    // Starts from FInventory instead of CollectInventory, so only the two count times can differ
    // from the closed record.
    TStockInventory copy = FInventory;
    copy.CountStart = CountTime(FCountStart);
    copy.CountEnd = CountTime(FCountEnd);
    if (!CatchStockErrors(*this, [&] { FInventories->SaveCountTimes(copy, FUserName); }))
        return false;
    FInventory = copy;
    FStored = true;
    RefreshLines(-1);
    SetStatus(Format(QStringLiteral("Zapisano początek i koniec spisu inwentaryzacji %s."), FInventory.Number()));
    return true;
}

// The steps run in a fixed order: no uncounted lines, the user's consent, a save, the closing
// itself and a fresh read. A failure at any step before the read leaves the sheet editable here; a
// save already made stays stored.
bool TfrmStockInventory::CloseInventory()
{
    if (!FEditable)
        return false;
    const int uncounted = StockInventoryLineCount(FInventory.Lines) - CountedLineCount(FInventory.Lines);
    // With 10 lines and 8 counted, the result is 2: closing stops and the filter switches to those
    // two lines.
    if (uncounted > 0) {
        SetFilter(sisUncounted);
        SetStatus(Format(QStringLiteral("Niespisane pozycje: %d - wpisz ilości (albo „Niespisane = 0”) i zamknij ponownie."), uncounted), true);
        return false;
    }
    // The amounts are left out while the sheet hides its stock, so the question does not reveal
    // differences before closing.
    const QString values = FInventory.ShowsStock() ? Format(QStringLiteral(" (nadwyżki %s, niedobory %s)"),
                                                            FormatPrice(InventorySurplusValue(FInventory.Lines)),
                                                            FormatPrice(InventoryShortageValue(FInventory.Lines)))
                                                   : QString();
    // Taken from the field, as FInventory gets the day only in the Save below.
    const TDateTime day = FDay->IsEmpty() || !FDay->IsValid() ? 0 : DateTimeFromQDate(FDay->Date());
    if (!Confirm || !Confirm(Format(QStringLiteral("Zamknąć inwentaryzację %s? Różnice%s trafią do PW i RW z dniem %s, a spis nie będzie się "
                                                   "zmieniał."),
                                    FInventory.Number(), values, day == 0 ? QString() : DateToStr(day))))
        return false;
    // The repository call below receives only the id, so counts still held in this window must be
    // stored first.
    if (!Save())
        return false;
    TStockCountResult result;
    if (!CatchStockErrors(*this, [&] { result = FInventories->CloseInventory(FInventory.Id, FUserName); }))
        return false;
    // Reads back the closed state and the document numbers that the header shows.
    FInventories->FindInventory(FInventory.Id, FInventory);
    // Comes before the refresh, which disables the controls by this flag; UpdateColumns in turn
    // must settle the filter before RefreshLines applies it.
    FEditable = false;
    UpdateHeader();
    UpdateColumns();
    RefreshLines(-1);
    QString text = Format(QStringLiteral("Zamknięto inwentaryzację %s: %s."), FInventory.Number(), result.Plan.Summary());
    if (!result.ReceiptNumber.isEmpty())
        text += QStringLiteral(" Nadwyżki - ") + result.ReceiptNumber + QStringLiteral(".");
    if (!result.IssueNumber.isEmpty())
        text += QStringLiteral(" Niedobory - ") + result.IssueNumber + QStringLiteral(".");
    // The times can still be entered now, as both fields stay enabled and Save stores them for a
    // closed sheet.
    if (!FInventory.HasCountTimes())
        text += QStringLiteral(" Uzupełnij początek i koniec spisu - bez nich inwentaryzacja nie trafi do pliku JPK_MAG (2).");
    SetStatus(text);
    return true;
}

// Opens a closed sheet for counting again after a confirmation that names the documents to be
// removed.
bool TfrmStockInventory::Reopen()
{
    if (!FInventory.Closed)
        return false;
    if (!Confirm || !Confirm(Format(QStringLiteral("Otworzyć ponownie inwentaryzację %s? Dokumenty różnic (%s) zostaną usunięte."),
                                    FInventory.Number(), DocumentList())))
        return false;
    if (!CatchStockErrors(*this, [&] { FInventories->ReopenInventory(FInventory.Id, FUserName); }))
        return false;
    FInventories->FindInventory(FInventory.Id, FInventory);
    FEditable = true;
    // The repository has already stored the change, so Execute must hand it to the caller even if
    // Save is never pressed; in CloseInventory the Save call does this.
    FStored = true;
    UpdateHeader();
    UpdateColumns();
    RefreshLines(-1);
    SetStatus(Format(QStringLiteral("Inwentaryzacja %s jest znów otwarta - dokumenty różnic usunięte."), FInventory.Number()));
    return true;
}

bool TfrmStockInventory::PrintSheet()
{
    TPrintDocument print;
    // Prints the lines as they stand in the window, unsaved counts included. The last argument
    // becomes true once at least one line is counted.
    BuildInventorySheetPrint(print, FCompany, FInventory, false, CountedLineCount(FInventory.Lines) > 0);
    if (PrintProc)
        PrintProc(print);
    return true;
}

bool TfrmStockInventory::PrintDifferences()
{
    // The button is hidden in this state, but the method can be called directly and must not
    // reveal the stock either.
    if (!FInventory.ShowsStock())
        return false;
    TPrintDocument print;
    BuildInventoryDifferencesPrint(print, FCompany, FInventory);
    if (PrintProc)
        PrintProc(print);
    return true;
}

// Makes Enter in the scan and count fields enter the value. Returning true ends the key's handling
// here, so it does not also reach the field or the window; other events go to the base class.
bool TfrmStockInventory::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress && IsPlainEnterKey(static_cast<QKeyEvent*>(AEvent))) {
        if (AWatched == FScan) {
            // The text is taken before the field is cleared, leaving it empty and ready for the
            // next code.
            const QString text = FScan->text();
            FScan->clear(); // whatever the scan finds
            ScanCode(text);
            return true;
        }
        if (AWatched == FCounted) {
            SetCounted(SelectedIndex(), FCounted->AsCurrency()); // reading the value posts what was typed
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
