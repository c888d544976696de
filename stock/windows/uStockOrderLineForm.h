#pragma once
// One line of an order: the catalogue item, the quantity in the base or an alternative unit and the net
// price per that unit, with the item's stock, what other orders reserve and what suppliers still bring.

#include "stock/uStockOrderRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TNumberEdit;

// The net price of an item for the order's customer, per base unit.
using TStockOrderPriceFunc = std::function<Currency(const TProduct& AProduct)>;

class TfrmStockOrderLine : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockOrderLine(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrderKind AKind, int AOrderId,
                       const TStockOrderLine& ALine, bool ACanEdit);

    static bool Execute(TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrderKind AKind, int AOrderId, TStockOrderLine& ALine,
                        bool ACanEdit, const TStockOrderPriceFunc& APriceFunc = {});

    bool SetProduct(int AProductId, const QString& AUnitName);
    bool SetUnit(const QString& AUnitName);
    bool PickProduct();
    bool Accept();
    void UpdateInfo();

    const TStockOrderLine& Line() const { return FLine; }
    QString InfoText() const;
    QWidget* InitialFocus() override;

    TProductPickFunc Picker;
    TStockOrderPriceFunc PriceFunc;

private:
    void LoadUnits(const QString& AUnitName);
    void UnitChanged();
    Currency FactorOf(const QString& AUnitName) const;

    TStockOrderRepository* FOrders;
    TCompany FCompany;
    TStockOrderKind FKind;
    int FOrderId;
    TStockOrderLine FLine;
    TProduct FChosen;
    bool FCanEdit;
    Currency FFactor;
    QLineEdit* FProductText = nullptr;
    QPushButton* FPickButton = nullptr;
    TNumberEdit* FQuantity = nullptr;
    QComboBox* FUnit = nullptr;
    TNumberEdit* FPrice = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FOkButton = nullptr;
    bool FLoadingUnits = false;
};
