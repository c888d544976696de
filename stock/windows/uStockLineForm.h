#pragma once
// The modal editor of one line of a stock document: the goods item from the catalogue, the quantity in the
// base unit or an alternative unit, the purchase price of a receipt, and the stock now and after saving
// with the reservations of other customers' orders. The repository stores the line in base units.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "ui/uAppRecordDialog.h"

class QLineEdit;
class QPushButton;

class TfrmStockLine : public TAppRecordDialogOf<TfrmStockLine, TStockLine> {
    Q_OBJECT
public:
    TfrmStockLine(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument,
                  const TStockLine& ALine, bool ACanEdit, const QString& AUserName);

    bool SetProduct(int AProductId, const QString& AUnitName);
    bool SetUnit(const QString& AUnitName);
    bool PickProduct();
    // Without the right to edit the refusal goes to the status line.
    bool Save();
    QString ReservationWarning();

    const TStockLine& Line() const { return FRecord; }
    const TProduct& Chosen() const { return FChosen; }
    bool WasSaved() const { return FWasSaved; }
    TProductPickFunc Picker;
    TProductConfirmFunc ConfirmReservation;
    QWidget* InitialFocus() override;

protected:
    bool DoSave() override;

private:
    void LoadUnits(const QString& AUnitName);
    void UnitChanged();
    void UpdateInfo();
    Currency BaseQuantity() const;
    // The line's stored quantity when it holds the chosen item, else 0.
    Currency OldQuantity() const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TStockDocument FDocument;
    TProduct FChosen;
    bool FWasSaved = false;
    QLineEdit* FProductText = nullptr;
    QPushButton* FPickButton = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TFilterComboBox* FUnit = nullptr;
    Currency FFactor = Currency::FromInt(1);
    bool FLoadingUnits = false;
    TNumberEdit* FPrice = nullptr;
    QLabel* FInfo = nullptr;
    bool FCheckReservations = false;
    int FReservedProductId = 0;
    Currency FReservedForOthers;
};
