#pragma once
// The small window of one invoice or pro forma line: name, PKWiU, unit, GTU, quantity, net or gross price
// (the invoice's calculation method), a discount amount and the VAT rate, with a live preview of the
// line's values. The invoice window keeps one in a pool of its own and opens it through Execute.

#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TAppFormPool;
class TFilterComboBox;
class TNumberEdit;


class TfrmInvoiceLine : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmInvoiceLine(QWidget* AOwner, TInvoiceCalculation ACalculation, bool ACanEdit);

    // True when the user accepted the line, which is then written back into ALine.
    static bool Execute(TInvoiceLine& ALine, TInvoiceCalculation ACalculation, bool ACanEdit,
                        const TInvoiceProductLookupFunc& AProductLookup, TAppFormPool* APool);
    static TfrmInvoiceLine* AcquireLine(TAppFormPool* APool, TInvoiceCalculation ACalculation, bool ACanEdit,
                                        const TInvoiceProductLookupFunc& AProductLookup);
    // The preview amounts (to the grosz, halves away from zero); False when the rate is not a numeric one.
    static bool PreviewValues(const TInvoiceLine& ALine, TInvoiceCalculation ACalculation, Currency& ANet, Currency& AVat,
                              Currency& AGross);

    // Raises EInvalidOperation while the window is open.
    void Reuse(TInvoiceCalculation ACalculation, bool ACanEdit);
    bool CanReturnToPool() const;
    // Frees the window without a pool.
    void ReleaseTo(TAppFormPool* APool, bool AKeep);

    void LoadLine(const TInvoiceLine& ALine);
    TInvoiceLine ReadLine() const;
    bool Validate(QString& AError) const;
    bool Save();
    bool LookupProduct();
    void SetProductLookup(const TInvoiceProductLookupFunc& AValue);

    QWidget* InitialFocus() override;

    const TInvoiceLine& Line() const { return FLine; }
    TInvoiceCalculation Calculation() const { return FCalculation; }
    bool CanEdit() const { return FCanEdit; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* PkwiuEdit() const { return FPkwiu; }
    QLineEdit* UnitEdit() const { return FUnit; }
    TNumberEdit* QuantityEdit() const { return FQuantity; }
    TNumberEdit* PriceEdit() const { return FPrice; }
    TNumberEdit* DiscountEdit() const { return FDiscount; }
    TFilterComboBox* VatRateCombo() const { return FVatRate; }
    TFilterComboBox* GtuCombo() const { return FGtu; }
    QLabel* PreviewLabel() const { return FPreview; }
    QPushButton* ProductButton() const { return FProductButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QString PriceCaption() const;

private:
    void ApplyMode();
    void FieldChanged();
    void ShowPreview();

    TInvoiceLine FLine;
    TInvoiceCalculation FCalculation;
    bool FCanEdit;
    bool FLoading = false;
    TInvoiceProductLookupFunc FProductLookup;
    QPushButton* FProductButton = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FPkwiu = nullptr;
    QLineEdit* FUnit = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TNumberEdit* FPrice = nullptr;
    TNumberEdit* FDiscount = nullptr;
    TFilterComboBox* FVatRate = nullptr;
    TFilterComboBox* FGtu = nullptr;
    QLabel* FPreview = nullptr;
    QPushButton* FSaveButton = nullptr;
};
