/*
 * Lists a company's stocktakings and lets the user start, open and delete them. LoadInventories
 * fetches FItems from the repository, fills the grid from it and ends in UpdateControls, which
 * sets the buttons for the focused row. Actions find their record by the id in that row, not by
 * row number, and reload the list after a change so that grid and FItems stay in step. Counting
 * happens in the sheet window, reached through the OpenSheet hook; deletion asks through Confirm
 * first.
 */
#include "stock/windows/uStockInventoriesForm.h"

#include "stock/windows/uStockInventoryForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Grid columns by position: the order must match the column calls in the constructor, or values
// land under the wrong heading. sinId has width 0 and carries the key by which rows are found
// again.
enum { sinId, sinNumber, sinDate, sinWarehouse, sinGroup, sinState, sinLines, sinCounted, sinDifferences, sinReceipt, sinIssue };

} // namespace

// The repository passes through RequireStockInventoryRepository in the initializer list, so a null
// pointer throws before the body uses it.
TfrmStockInventories::TfrmStockInventories(QWidget* AOwner, TStockInventoryRepository* AInventories, const TCompany& ACompany,
                                           const QString& AUserName, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Inwentaryzacja magazynowa"), StockCompanySubtitle(ACompany)),
      FInventories(RequireStockInventoryRepository(AInventories)), FCompany(ACompany), FUserName(AUserName)
{
    resize(1000, 560);
    // Read once for the window's life: CreateInventory turns a combo position back into a
    // warehouse through this list, so list and combo must keep the same order.
    FWarehouses = FInventories->Products()->GetWarehouses(FCompany.Id, false);

    TLayoutGroup* create = AddGroup(Body(), QStringLiteral("Nowa inwentaryzacja"));
    TLayoutGroup* fields = AddPanel(create, TLayoutDirection::Flow);
    FDay = AddDate(fields, QStringLiteral("Stan na koniec dnia:"));
    FDay->setObjectName(QStringLiteral("edtDay"));
    FDay->SetDate(ToQDate(AToday == 0 ? Date() : DateOf(AToday)));
    // With no warehouses in the list the combo is not created and FWarehouse stays null. Otherwise
    // item 0 is the main warehouse and FWarehouses[i] sits at item i + 1.
    if (!FWarehouses.isEmpty()) {
        QStringList items{MainWarehouseName};
        for (const TWarehouse& w : FWarehouses)
            items << w.Caption();
        FWarehouse = AddCombo(fields, QStringLiteral("Magazyn:"), items, 220);
        FWarehouse->setObjectName(QStringLiteral("cmbWarehouse"));
        FWarehouse->setCurrentIndex(0);
    }
    FGroup = AddCombo(fields, QStringLiteral("Grupa:"), QStringList{QStringLiteral("Wszystkie grupy")} + FInventories->Products()->GetGroups(FCompany.Id),
                      200);
    FGroup->setObjectName(QStringLiteral("cmbGroup"));
    FGroup->setCurrentIndex(0);
    FIncludeZero = AddCheck(fields, QStringLiteral("Także towary bez stanu"));
    FIncludeZero->setObjectName(QStringLiteral("chkIncludeZero"));
    FBlind = AddCheck(fields, QStringLiteral("Spis ślepy"));
    FBlind->setObjectName(QStringLiteral("chkBlind"));
    FBlind->setToolTip(QStringLiteral("Arkusz i okno bez stanu programu i różnic do zamknięcia inwentaryzacji - liczący nie sugeruje się stanem"));
    TLayoutGroup* describe = AddPanel(create, TLayoutDirection::Horizontal);
    FDescription = AddText(describe, QStringLiteral("Opis:"), 500);
    FDescription->setObjectName(QStringLiteral("edtDescription"));
    AddButton(describe, QStringLiteral("Utwórz arkusz"), TAppIcon::aiAdd, [this] { CreateInventory(); })->setObjectName(QStringLiteral("btnCreate"));

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FOpenButton = AddButton(tools, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenInventory(); });
    FOpenButton->setObjectName(QStringLiteral("btnOpen"));
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteInventory(); });
    FDeleteButton->setObjectName(QStringLiteral("btnDelete"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadInventories(0); });

    FView = AddGrid(Body(), 280);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdInventories"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridDateColumn(FView, QStringLiteral("Dzień"), 85);
    AddGridColumn(FView, QStringLiteral("Magazyn"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Pozycji"), TGridValueType::Integer, 65);
    AddGridColumn(FView, QStringLiteral("Spisanych"), TGridValueType::Integer, 75);
    AddGridColumn(FView, QStringLiteral("Z różnicą"), TGridValueType::Integer, 75);
    AddGridColumn(FView, QStringLiteral("PW"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("RW"), TGridValueType::String, 90);
    SetGridStretchColumn(FView, sinWarehouse);
    FGridSearch = new TAppGridSearch(this, tools, {FView}, 200);
    // The empty list's hint is long: cut with "…" on the row, whole in its tooltip.
    FSummary = AddElidedLabel(tools, QString());
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    OpenSheet = [this](TStockInventory& AInventory) { return TfrmStockInventory::Execute(FInventories, FCompany, AInventory, FUserName); };
    Confirm = StockConfirm(QStringLiteral("Inwentaryzacja"), false, QStringLiteral("Usuń"));

    BindGridActions(FView, {[this] { OpenInventory(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    // Comes last, because loading writes to the grid, the summary label and both buttons.
    LoadInventories(0);
}

void TfrmStockInventories::Execute(TStockInventoryRepository* AInventories, const TCompany& ACompany, const QString& AUserName)
{
    EnsureAppTheme();
    TfrmStockInventories form(nullptr, AInventories, ACompany, AUserName);
    form.exec();
}

QWidget* TfrmStockInventories::InitialFocus() { return FView->Table(); }

QString TfrmStockInventories::SummaryText() const { return FSummary->text(); }

// Refills the list and chooses the focused row: a positive ASelectId asks for that stocktaking, 0
// keeps the one focused now, and -1, which matches no id, leads to the first row.
void TfrmStockInventories::LoadInventories(int ASelectId)
{
    // Must run before the refill, since the focused id is read from the grid itself.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, sinId);
    FItems = FInventories->GetInventories(FCompany.Id);
    FView->BeginUpdate();
    SetGridRowCount(FView, StockInventoryCount(FItems));
    for (int i = 0; i < FItems.size(); ++i) {
        const TStockInventory& v = FItems[i];
        SetGridValue(FView, i, sinId, v.Id);
        SetGridValue(FView, i, sinNumber, v.Number());
        SetGridDate(FView, i, sinDate, v.Date);
        // The main warehouse has id 0 and may come without a name; a stored name wins over the
        // fixed one.
        SetGridValue(FView, i, sinWarehouse, v.WarehouseId == 0 && v.WarehouseName.isEmpty() ? MainWarehouseName : v.WarehouseName);
        SetGridValue(FView, i, sinGroup, v.Group);
        SetGridValue(FView, i, sinState, v.StateText());
        SetGridValue(FView, i, sinLines, StockInventoryLineCount(v.Lines));
        SetGridValue(FView, i, sinCounted, CountedLineCount(v.Lines));
        // An empty variant leaves the cell blank while the sheet hides its stock, as even the
        // number of differences would give the people counting a hint.
        SetGridValue(FView, i, sinDifferences, v.ShowsStock() ? QVariant(DifferenceLineCount(v.Lines)) : QVariant());
        SetGridValue(FView, i, sinReceipt, v.ReceiptNumber);
        SetGridValue(FView, i, sinIssue, v.IssueNumber);
    }
    FView->EndUpdate();
    // LocateGridRow runs only for a real id and moves the focus itself when it finds the row. The
    // first row is the fallback, for example after a deletion.
    if (!FItems.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, sinId)))
        FView->FocusRecord(0);
    const QString text = FItems.isEmpty()
                             ? QStringLiteral("Brak inwentaryzacji. Utwórz arkusz (dzień, magazyn, grupa), wydrukuj go do liczenia albo spisuj czytnikiem "
                                              "kodów; zamknięcie zapisze różnice jako PW i RW.")
                             : Format(QStringLiteral("Inwentaryzacji: %d."), StockInventoryCount(FItems));
    FSummary->setText(text);
    FSummary->setToolTip(text);
    UpdateControls();
}

// Index into FItems, or -1 with no focused row. Going through the id keeps it right even if grid
// rows stand in another order than FItems.
int TfrmStockInventories::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, sinId);
    return id == 0 ? -1 : IndexOfStockInventory(FItems, id);
}

bool TfrmStockInventories::SelectInventory(int AId)
{
    const bool found = LocateGridRow(FView, AId, sinId);
    UpdateControls();
    return found;
}

void TfrmStockInventories::UpdateControls()
{
    const int index = SelectedIndex();
    FOpenButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(index >= 0 && !FItems[index].Closed);
}

// Builds the record from the fields, has the repository create it and opens the sheet at once.
// True means created, whatever the user then does in the sheet.
bool TfrmStockInventories::CreateInventory()
{
    TStockInventory v;
    v.InitNew(FCompany.Id, FDay->IsEmpty() || !FDay->IsValid() ? 0 : DateTimeFromQDate(FDay->Date()));
    const int warehouse = FWarehouse ? FWarehouse->currentIndex() : 0;
    // Item 0 and a missing combo both give id 0, the main warehouse; item 2 gives FWarehouses[1].
    v.WarehouseId = warehouse >= 1 && warehouse <= FWarehouses.size() ? FWarehouses[warehouse - 1].Id : 0;
    v.Group = FGroup->currentIndex() >= 1 ? FGroup->currentText() : QString();
    v.Description = FDescription->text();
    v.Blind = FBlind->isChecked();
    if (!CatchStockErrors(*this, [&] { FInventories->CreateInventory(v, FIncludeZero->isChecked(), FUserName); }))
        return false;
    // This reload shows the new row before the sheet opens; the one after the sheet picks up what
    // was counted or closed there.
    LoadInventories(v.Id);
    SetStatus(Format(QStringLiteral("Utworzono inwentaryzację %s - pozycji w arkuszu: %d."), v.Number(), StockInventoryLineCount(v.Lines)));
    // Cleared only after success, so a refused creation keeps the typed text.
    FDescription->clear();
    TStockInventory sheet;
    if (FInventories->FindInventory(v.Id, sheet) && OpenSheet)
        OpenSheet(sheet);
    LoadInventories(v.Id);
    return true;
}

bool TfrmStockInventories::OpenInventory()
{
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    TStockInventory v;
    // The list can be older than the stored data, so the record is read again by id; if it is
    // gone, the list is reloaded.
    if (!FInventories->FindInventory(FItems[index].Id, v)) {
        SetStatus(QStringLiteral("Inwentaryzacja została usunięta."), true);
        LoadInventories(-1);
        return false;
    }
    const bool stored = OpenSheet && OpenSheet(v);
    LoadInventories(v.Id);
    return stored;
}

bool TfrmStockInventories::DeleteInventory()
{
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    // A copy, not a reference: LoadInventories replaces FItems, and the number is still needed for
    // the final message.
    const TStockInventory v = FItems[index];
    if (v.Closed) {
        SetStatus(Format(QStringLiteral("Inwentaryzacja %s jest zamknięta - otwórz ją ponownie, aby usunąć."), v.Number()), true);
        return false;
    }
    // Without a Confirm hook nothing is deleted.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć inwentaryzację %s z arkuszem (pozycji: %d, spisanych: %d)?"), v.Number(),
                                    StockInventoryLineCount(v.Lines), CountedLineCount(v.Lines))))
        return false;
    if (!CatchStockErrors(*this, [&] { FInventories->DeleteInventory(v.Id); }))
        return false;
    LoadInventories(-1);
    SetStatus(Format(QStringLiteral("Usunięto inwentaryzację %s."), v.Number()));
    return true;
}
