/*
 * Declares the list window for stocktakings, which can be shown modally through Execute or built
 * directly and driven through its public methods. The methods that create, open and delete work on
 * the focused row or the entry fields and return whether they succeeded. FItems mirrors the grid
 * and is replaced on each load, so references taken from Items() do not outlive a reload.
 */
#pragma once
// The stocktakings of a company: a new counting sheet for a day, a warehouse and a group, opening a sheet,
// deleting an open one.

#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;

// Opens a sheet; True when anything was stored.
using TStockInventoryOpenFunc = std::function<bool(TStockInventory& AInventory)>;

class TfrmStockInventories : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockInventories(QWidget* AOwner, TStockInventoryRepository* AInventories, const TCompany& ACompany, const QString& AUserName,
                         TDateTime AToday = 0);

    static void Execute(TStockInventoryRepository* AInventories, const TCompany& ACompany, const QString& AUserName);

    // ASelectId 0 keeps the focused row; an id not in the list focuses the first one.
    void LoadInventories(int ASelectId);
    int SelectedIndex() const;
    bool SelectInventory(int AId);
    bool CreateInventory();
    bool OpenInventory();
    bool DeleteInventory();

    const TStockInventories& Items() const { return FItems; }
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    // Both hooks get defaults in the constructor and may be replaced afterwards.
    TStockInventoryOpenFunc OpenSheet;
    TProductConfirmFunc Confirm;

private:
    void UpdateControls();

    TStockInventoryRepository* FInventories;
    TCompany FCompany;
    QString FUserName;
    TWarehouses FWarehouses;
    TStockInventories FItems;
    TDateEdit* FDay = nullptr;
    // Stays null when the company has no warehouses in FWarehouses.
    TFilterComboBox* FWarehouse = nullptr;
    TFilterComboBox* FGroup = nullptr;
    QCheckBox* FIncludeZero = nullptr;
    QCheckBox* FBlind = nullptr;
    QLineEdit* FDescription = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
};
