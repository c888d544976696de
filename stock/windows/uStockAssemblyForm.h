#pragma once
// Assembly (KPL) or disassembly (DKP) of a goods item by its recipe: the item, quantity, date, description and
// warehouse, a preview of the lines with stock and shortages, and the whole document saved in one call.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class TfrmStockAssembly : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockAssembly(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                      bool ADisassembly, TDateTime AToday = 0, int AProductId = 0);
    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess, bool ADisassembly,
                        TDateTime AToday, TStockDocument& ADocument, int AProductId = 0);

    bool SetProduct(int AProductId);
    bool PickProduct();
    void Recalculate();
    bool Save();
    // 0 (the main warehouse) outside the list.
    int SelectedWarehouseId() const;

    const TProduct& Product() const { return FProduct; }
    const TStockLines& Lines() const { return FLines; }
    const TStockShortages& Shortages() const { return FShortages; }
    const TStockDocument& Document() const { return FDocument; }
    bool WasSaved() const { return FWasSaved; }
    const TWarehouses& WarehouseChoices() const { return FWarehouseChoices; }
    QString InfoText() const;
    QWidget* InitialFocus() override;

    TProductPickFunc Picker;

private:
    QString CheckText() const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TProductAccess FAccess;
    bool FDisassembly;
    bool FCanEdit;
    TProduct FProduct;
    TStockLines FLines;
    TStockShortages FShortages;
    TStockDocument FDocument;
    bool FWasSaved = false;
    QLineEdit* FProductText = nullptr;
    QPushButton* FPickButton = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TDateEdit* FDate = nullptr;
    QLineEdit* FDescription = nullptr;
    TFilterComboBox* FWarehouse = nullptr;
    TWarehouses FWarehouseChoices;
    TGridTableView* FView = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
