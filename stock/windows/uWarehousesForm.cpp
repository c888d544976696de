/*
 * Shows a company's warehouses with the value of their stock and edits one of them in a record
 * dialog. The list window loads the records, puts the main warehouse in front as a row with id 0,
 * and finds its way back from a grid row to a record by that id. Adding and editing go through the
 * replaceable Editor, deleting through Confirm and the repository, and after each the list is read
 * again. The dialog validates and saves a copy, so its own record changes only when the save went
 * through.
 */
#include "stock/windows/uWarehousesForm.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column positions of the list's grid; they must follow the order of the AddGridColumn calls in
// the TfrmWarehouses constructor.
enum { whId, whCode, whName, whDescription, whActive, whValue };

// Returns the company unchanged, so that the repository and rights check can run inside the base
// class's argument list, before any part of the window is built. Both constructors here depend on
// that.
const TCompany& WarehouseWindowCompany(const TProductRepository* ARepository, const TCompany& ACompany, const QString& AMessage)
{
    RequireStockWindow(ARepository, AMessage);
    return ACompany;
}

// Id 0 marks a warehouse that hasn't been stored yet.
QString WarehouseTitle(const TWarehouse& AWarehouse)
{
    return AWarehouse.Id != 0 ? AWarehouse.Caption() : QStringLiteral("Nowy magazyn");
}

QString YesNoText(bool AValue) { return AValue ? QStringLiteral("tak") : QStringLiteral("nie"); }

} // namespace

TfrmWarehouse::TfrmWarehouse(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TWarehouse& AWarehouse,
                             const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, WarehouseTitle(AWarehouse),
                         StockCompanySubtitle(WarehouseWindowCompany(ARepository, ACompany, QStringLiteral("Okno magazynu wymaga repozytorium kartoteki."))),
                         AWarehouse, AUserName, ACanEdit, WarehousesReadOnlyText),
      FRepository(ARepository)
{
    resize(560, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Magazyn"));
    FCode = AddText(group, QStringLiteral("Skrót:"), 20, 140);
    FName = AddText(group, QStringLiteral("Nazwa:"), 100);
    FDescription = AddText(group, QStringLiteral("Opis (np. adres):"), 500);
    FActive = AddCheck(group, QStringLiteral("Aktywny (na listach wyboru dokumentów)"));
    QLabel* info = AddLabel(Body(),
                            QStringLiteral("Pozycje dokumentów są w magazynie dokumentu; przesunięcie (MM) przenosi towar między magazynami. Magazynu "
                                           "z dokumentami nie usuwa się - oznacza się go jako nieaktywny."),
                            true);
    info->setWordWrap(true);
    // The fields are filled from the record before FinishRecordDialog receives them.
    FCode->setText(FRecord.Code);
    FName->setText(FRecord.Name);
    FDescription->setText(FRecord.Description);
    FActive->setChecked(FRecord.Active);
    FinishRecordDialog({FCode, FName, FDescription, FActive});
}

QWidget* TfrmWarehouse::InitialFocus() { return FCode; }

bool TfrmWarehouse::DoSave()
{
    // Works on a copy that keeps the id and whatever the dialog doesn't show; a refused save
    // leaves FRecord as it was.
    TWarehouse w = FRecord;
    w.Code = FCode->text();
    w.Name = FName->text();
    w.Description = FDescription->text();
    w.Active = FActive->isChecked();
    // An empty text means valid; otherwise the text goes to the status line, the repository isn't
    // called and the dialog reports failure.
    const QString error = ValidateWarehouse(w);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FRepository->SaveWarehouse(w, UserName()); }))
        return false;
    // Reached only after a successful save, so Warehouse() returns what was passed to the
    // repository.
    FRecord = w;
    return true;
}

TfrmWarehouses::TfrmWarehouses(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Magazyny"),
                   StockCompanySubtitle(WarehouseWindowCompany(ARepository, ACompany, QStringLiteral("Okno magazynów wymaga repozytorium kartoteki.")))),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FCanEdit(AAccess.CanEditStock())
{
    resize(820, 480);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddWarehouse(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditWarehouse(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteWarehouse(); });
    FView = AddGrid(Body(), 300);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdWarehouses"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Skrót"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    AddGridAmountColumn(FView, QStringLiteral("Wartość stanu"), 110);
    SetGridStretchColumn(FView, whDescription);
    QLabel* info = AddLabel(Body(),
                            QStringLiteral("Magazyn główny jest zawsze - dokumenty bez wybranego magazynu i wydania ze sprzedaży są w nim. Wartość "
                                           "stanu według ostatnich cen zakupu."),
                            true);
    info->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    if (!FCanEdit)
        SetStatus(WarehousesReadOnlyText);

    // Default editor, replaceable through the public member. It passes FCanEdit on, so a user
    // without the edit right can still open a warehouse, but read-only.
    Editor = [this](TWarehouse& AWarehouse) {
        return TfrmWarehouse::Execute(FRepository, FCompany, AWarehouse, FAccess.UserName, FCanEdit);
    };
    Confirm = StockConfirm(QStringLiteral("Magazyny"), false, QStringLiteral("Usuń"));
    BindGridActions(FView, {[this] { EditWarehouse(); }, nullptr, nullptr});
    // Comes last because loading fills the grid and sets the buttons, which must both exist by
    // then.
    LoadWarehouses(0);
}

void TfrmWarehouses::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess)
{
    TfrmWarehouses form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

QWidget* TfrmWarehouses::InitialFocus() { return FView->Table(); }

void TfrmWarehouses::LoadWarehouses(int ASelectId)
{
    // With 0 the focused warehouse is kept. Its id has to be read here, before the rows are
    // rewritten below.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, whId);
    FItems = FRepository->GetWarehouses(FCompany.Id, true);
    // Position 0 is the main warehouse, then one per record; stock of an unknown warehouse counts nowhere.
    QList<Currency> totals(FItems.size() + 1);
    // Maps a warehouse id to its place in totals, which is also its grid row. With records of ids
    // 5 and 9 the map is 0 to 0, 5 to 1 and 9 to 2, so stock in warehouse 9 adds to totals[2] and
    // shows in row 2.
    QHash<int, int> slotOf{{0, 0}};
    for (int i = 0; i < FItems.size(); ++i)
        slotOf.insert(FItems[i].Id, i + 1);
    for (const TWarehouseStock& s : FRepository->GetWarehouseStockAt(FCompany.Id, Date())) {
        const auto slot = slotOf.constFind(s.WarehouseId);
        if (slot != slotOf.constEnd())
            totals[*slot] += s.Product.StockValue();
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, FItems.size() + 1);
    // Takes the value from totals by row number, so the rows must be filled in the same order as
    // slotOf was built.
    auto fill = [this, &totals](int ARow, int AId, const QString& ACode, const QString& AName, const QString& ADescription, bool AActive) {
        SetGridValue(FView, ARow, whId, AId);
        SetGridValue(FView, ARow, whCode, ACode);
        SetGridValue(FView, ARow, whName, AName);
        SetGridValue(FView, ARow, whDescription, ADescription);
        SetGridValue(FView, ARow, whActive, YesNoText(AActive));
        SetGridValue(FView, ARow, whValue, QVariant::fromValue(totals[ARow]));
    };
    // The main warehouse has no record, so its row is made up here with id 0, which SelectedIndex
    // treats as not selectable.
    fill(0, 0, QString(), MainWarehouseName, QStringLiteral("Magazyn domyślny firmy"), true);
    for (int i = 0; i < FItems.size(); ++i)
        fill(i + 1, FItems[i].Id, FItems[i].Code, FItems[i].Name, FItems[i].Description, FItems[i].Active);
    FView->EndUpdate();
    // Id 0 here means that no row, or the main warehouse's row, had the focus, so there is nothing
    // to look for.
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, whId);
    // Follows the locating step, because the buttons depend on which row has the focus.
    UpdateButtons();
}

int TfrmWarehouses::SelectedIndex() const
{
    if (FocusedGridRow(FView) < 0)
        return -1;
    // Goes by id, not by row number: grid rows are shifted by one against FItems because of the
    // main warehouse.
    const int id = FocusedGridInt(FView, whId);
    return id == 0 ? -1 : IndexOfWarehouse(FItems, id);
}

void TfrmWarehouses::UpdateButtons()
{
    const bool selected = SelectedIndex() >= 0;
    FAddButton->setEnabled(FCanEdit);
    // Doesn't ask for FCanEdit, since the editor also serves as a read-only view.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && selected);
}

bool TfrmWarehouses::AddWarehouse()
{
    if (!FCanEdit || !Editor)
        return false;
    TWarehouse w = NewWarehouse(FCompany.Id);
    const bool saved = Editor(w);
    // The list is read again even after a cancelled dialog; a saved warehouse is then focused
    // through the id the editor left in w.
    LoadWarehouses(saved ? w.Id : 0);
    // A save that left the id at 0 counts as not added, so no success message appears.
    if (!saved || w.Id == 0)
        return false;
    SetStatus(QStringLiteral("Zapisano magazyn ") + w.Caption() + QStringLiteral("."));
    return true;
}

bool TfrmWarehouses::EditWarehouse()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz magazyn na liście (magazynu głównego się nie zmienia)."), true);
        return false;
    }
    if (!Editor)
        return false;
    TWarehouse w = FItems[index];
    const bool saved = Editor(w);
    // The id is passed by value, so it stays valid while LoadWarehouses replaces FItems.
    LoadWarehouses(FItems[index].Id);
    return saved;
}

bool TfrmWarehouses::DeleteWarehouse()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, because the reload below replaces FItems and the closing message still needs the
    // caption.
    const TWarehouse w = FItems[index];
    // An unset Confirm skips the question, and the deletion goes ahead.
    if (Confirm && !Confirm(Format(QStringLiteral("Usunąć magazyn %s?"), w.Caption())))
        return false;
    // A refusal by the repository lands in the status line, and the list stays as it is.
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteWarehouse(w.Id); }))
        return false;
    LoadWarehouses(0);
    SetStatus(QStringLiteral("Usunięto magazyn ") + w.Caption() + QStringLiteral("."));
    return true;
}
