#pragma once
// One line of a purchase invoice: the goods or service with its catalogue link, amounts, the purpose
// (KPiR column or a fixed asset), adding a shipping or insurance cost to an asset's value, an own VAT
// deduction and vehicle, the project, the ledger account and the components of a leasing or insurance
// line. Stores nothing but an item added to the catalogue: the purchase window takes the line back.

#include "assets/vehicles/uVehicle.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/model/uPurchaseProducts.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;
class TNumberEdit;

// Edits the components of a line (the components window by default); true when they were taken.
using TPurchaseLinePartsEditor = std::function<bool(QList<TPurchaseLinePart>& AParts, const QString& ALineName, Currency ALineNet,
                                                    Currency ALineCost, const TPurchaseVehicleCostRule& ARule, bool AHasRule)>;

class TfrmPurchaseLine : public TAppCodeForm {
    Q_OBJECT
public:
    // AProportion: the preliminary VAT proportion of the invoice's year, negative when none is set. No
    // attachments opener for an invoice not saved yet; no accounts without the ledger.
    TfrmPurchaseLine(QWidget* AOwner, const TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, bool ACanEdit,
                     const QList<TVehicle>& AVehicles, int AProportion, std::function<void()> AAttachmentsOpener,
                     std::shared_ptr<IPurchaseAccounts> AAccounts);

    // On OK ALine becomes the edited line and the result is true.
    static bool Execute(TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, bool ACanEdit, const QList<TVehicle>& AVehicles,
                        int AProportion, std::function<void()> AAttachmentsOpener, std::shared_ptr<IPurchaseAccounts> AAccounts);

    const TPurchaseLine& Line() const { return FLine; }
    // The line as the controls show it now.
    TPurchaseLine EditedLine() const;
    bool Save();
    bool PickProduct();
    bool AddToProducts();
    bool UnlinkProduct();
    void ApplyProduct(const TPurchaseCatalogItem& AProduct);
    bool PickAccount();
    bool LineVehicle(TVehicle& AVehicle) const;
    // The line's KPiR cost before components: net plus the VAT not deducted, in PLN.
    Currency PreviewCost(const TPurchaseLine& ALine) const;
    bool EditParts();
    void SetParts(const QList<TPurchaseLinePart>& AParts);

    TPurchaseLinePartsEditor PartsEditor;

    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* ProductCodeEdit() const { return FProductCode; }
    TNumberEdit* QuantityEdit() const { return FQuantity; }
    TNumberEdit* UnitPriceEdit() const { return FUnitPrice; }
    TNumberEdit* NetEdit() const { return FNet; }
    TFilterComboBox* RateCombo() const { return FRate; }
    TNumberEdit* VatEdit() const { return FVat; }
    TNumberEdit* VatPlnEdit() const { return FVatPln; }
    TFilterComboBox* UseCombo() const { return FUse; }
    TFilterComboBox* CostKindCombo() const { return FCostKind; }
    QCheckBox* CapitalizeCheck() const { return FCapitalize; }
    TFilterComboBox* AssetTargetCombo() const { return FAssetTarget; }
    QLabel* UseInfo() const { return FUseInfo; }
    QLabel* VatCheck() const { return FVatCheck; }
    QCheckBox* OwnSettlementCheck() const { return FOwnSettlement; }
    TFilterComboBox* DeductionCombo() const { return FDeduction; }
    TFilterComboBox* VehicleCombo() const { return FVehicle; }
    TNumberEdit* ProportionEdit() const { return FProportion; }
    QLabel* SettlementInfo() const { return FSettlementInfo; }
    TFilterComboBox* ProjectCombo() const { return FProject; }
    QPushButton* PickProductButton() const { return FPickProductButton; }
    QPushButton* AddProductButton() const { return FAddProductButton; }
    QPushButton* UnlinkProductButton() const { return FUnlinkProductButton; }
    QLabel* ProductInfo() const { return FProductInfo; }
    QPushButton* PartsButton() const { return FPartsButton; }
    QLabel* PartsInfo() const { return FPartsInfo; }
    QLineEdit* AccountEdit() const { return FAccountEdit; }
    QLabel* AccountInfo() const { return FAccountInfo; }
    bool AccountVisible() const { return FAccountVisible; }
    QPushButton* SaveButton() const { return FSaveButton; }

    QWidget* InitialFocus() override;

private:
    TPurchaseLineUse SelectedUse() const;
    TDateTime AccountDay() const;
    bool OtherAssetLines() const;
    void FillControls();
    void WriteAmounts(const TPurchaseLine& ALine);
    void RecalculateVat();
    void UpdateVatCheck();
    void QuantityOrPriceChanged();
    void PurposeChanged();
    void UpdatePurposeInfo();
    void UpdateSettlement();
    void VehicleChanged();
    void SelectDeduction(int APercent);
    void UpdateCatalog();
    void UpdatePartsInfo();
    void UpdateAccountInfo();
    void LinkProduct(const TPurchaseCatalogItem& AProduct);

    TPurchaseLine FLine;
    TPurchaseInvoice FInvoice;
    bool FCanEdit;
    bool FLoading = false;
    QStringList FRates;
    QList<int> FAssetPositions;
    QList<TVehicle> FVehicles;
    int FDefaultProportion;
    TProjectChoices FProjects;
    std::function<void()> FAttachmentsOpener;
    std::shared_ptr<IPurchaseAccounts> FAccounts;
    std::shared_ptr<IPurchaseProductCatalog> FCatalog;
    bool FAccountVisible = false;
    QString FProductName;

    QLineEdit* FName = nullptr;
    QLineEdit* FProductCode = nullptr;
    QLineEdit* FUnitName = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TNumberEdit* FUnitPrice = nullptr;
    TNumberEdit* FNet = nullptr;
    TFilterComboBox* FRate = nullptr;
    TNumberEdit* FVat = nullptr;
    TNumberEdit* FVatPln = nullptr;
    QLabel* FVatCheck = nullptr;
    TFilterComboBox* FUse = nullptr;
    TFilterComboBox* FCostKind = nullptr;
    QCheckBox* FCapitalize = nullptr;
    TFilterComboBox* FAssetTarget = nullptr;
    QLabel* FUseInfo = nullptr;
    QCheckBox* FOwnSettlement = nullptr;
    TFilterComboBox* FDeduction = nullptr;
    TFilterComboBox* FVehicle = nullptr;
    TNumberEdit* FProportion = nullptr;
    QLabel* FSettlementInfo = nullptr;
    TLayoutGroup* FProjectGroup = nullptr;
    TFilterComboBox* FProject = nullptr;
    TLayoutGroup* FCatalogRow = nullptr;
    QPushButton* FPickProductButton = nullptr;
    QPushButton* FAddProductButton = nullptr;
    QPushButton* FUnlinkProductButton = nullptr;
    QLabel* FProductInfo = nullptr;
    QPushButton* FPartsButton = nullptr;
    QLabel* FPartsInfo = nullptr;
    TLayoutGroup* FAccountRow = nullptr;
    QLineEdit* FAccountEdit = nullptr;
    QPushButton* FAccountButton = nullptr;
    QLabel* FAccountInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
