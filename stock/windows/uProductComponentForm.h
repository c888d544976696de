#pragma once
// One row of a set's composition or of a goods item's assembly recipe: the item used, picked from the
// catalogue, and how much of it goes into one base unit of the owner. The repository checks the row again
// (repeats, cycles) when it stores it.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "ui/uAppRecordDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TNumberEdit;

class TfrmProductComponent : public TAppRecordDialogOf<TfrmProductComponent, TProductComponent> {
    Q_OBJECT
public:
    TfrmProductComponent(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProduct& AParent,
                         const TProductComponent& AComponent, bool ACanEdit, bool AShowStock = true);

    // Own Execute: the pick it opens shows stock only with the caller's right. The stored row goes back into
    // AComponent only when the user saved it.
    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProduct& AParent, TProductComponent& AComponent,
                        bool ACanEdit, bool AShowStock);

    bool PickProduct();
    // Without the right to edit the refusal goes to the status line.
    bool Save();
    QString InfoText() const;

    const TProductComponent& Component() const { return FRecord; }
    const TProduct& Chosen() const { return FChosen; }
    bool WasSaved() const { return FWasSaved; }
    TProductPickFunc Picker;
    QWidget* InitialFocus() override;

protected:
    bool DoSave() override;

private:
    void UpdateInfo();
    Currency Quantity() const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TProduct FParent;
    TProduct FChosen;
    bool FShowStock;
    bool FWasSaved = false;
    QLineEdit* FProductText = nullptr;
    QPushButton* FPickButton = nullptr;
    TNumberEdit* FQuantity = nullptr;
    QLabel* FUnit = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
