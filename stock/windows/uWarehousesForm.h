#pragma once
// The company's warehouses: the list with the value of each warehouse's stock (the main warehouse, which has
// no record, as its first row) and the editor of one warehouse.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppRecordDialog.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TGridTableView;

// Edits a warehouse in place; True when it was saved.
using TWarehouseEditorFunc = std::function<bool(TWarehouse& AWarehouse)>;

inline const QString WarehousesReadOnlyText =
    QStringLiteral("Tylko podgląd - zmiana magazynów wymaga uprawnienia do zmian dokumentów magazynowych.");

class TfrmWarehouse : public TAppRecordDialogOf<TfrmWarehouse, TWarehouse> {
    Q_OBJECT
public:
    TfrmWarehouse(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TWarehouse& AWarehouse,
                  const QString& AUserName, bool ACanEdit);

    const TWarehouse& Warehouse() const { return FRecord; }
    QWidget* InitialFocus() override;

protected:
    bool DoSave() override;

private:
    TProductRepository* FRepository;
    QLineEdit* FCode = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FDescription = nullptr;
    QCheckBox* FActive = nullptr;
};

class TfrmWarehouses : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmWarehouses(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess);
    static void Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess);

    void LoadWarehouses(int ASelectId);
    // -1 without a focused row and on the main warehouse's row.
    int SelectedIndex() const;
    bool AddWarehouse();
    bool EditWarehouse();
    bool DeleteWarehouse();

    const TWarehouses& Items() const { return FItems; }
    QWidget* InitialFocus() override;

    TWarehouseEditorFunc Editor;
    TProductConfirmFunc Confirm;

private:
    void UpdateButtons();

    TProductRepository* FRepository;
    TCompany FCompany;
    TProductAccess FAccess;
    bool FCanEdit;
    TWarehouses FItems;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
