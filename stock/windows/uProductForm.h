#pragma once
// The card of one catalogue item: a goods item, a service or a set. Data, prices with VAT and the invoice
// markings are stored by "Zapisz"; the composition (or assembly recipe) and the alternative units are
// stored row by row at once and belong only to a saved item; the stock page shows the movements.

#include "stock/uProductRepository.h"
#include "stock/uStockDocumentModel.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFilterComboBox;
class TNumberEdit;

// Edits a composition row; True when it was stored (the stored row comes back in AComponent).
using TProductComponentEditorFunc = std::function<bool(TProductComponent& AComponent)>;

// "23" gives "23%", a code that is not a whole number is shown as it is: the card's VAT list, in order.
QStringList ProductVatCaptions();
// "(brak)" and GTU_01 to GTU_13.
QStringList ProductGtuItems();

class TfrmProduct : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmProduct(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProduct& AProduct,
                const TProductAccess& AAccess);

    // Own Execute: the card saves more than once and its edit right changes after the first save. True when
    // anything was saved, whichever button closed the card; AProduct then holds the item as saved last.
    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, TProduct& AProduct, const TProductAccess& AAccess);
    static QString WindowTitle(const TProduct& AProduct);

    TProduct EditedProduct() const;
    bool Save();
    void PriceFromComponents();
    void UpdatePriceInfo();

    void LoadComponents(int ASelectId);
    int SelectedComponentIndex() const;
    bool AddComponent();
    bool EditComponent();
    bool DeleteComponent();
    void MoveComponent(int ADelta);
    void LoadUnits(int ASelectId);
    int SelectedUnitIndex() const;
    bool SelectUnit(int AId);
    bool AddUnit();
    bool UpdateUnit();
    bool DeleteUnit();
    void LoadMovements();

    const TProduct& Product() const { return FProduct; }
    const TProductUnits& Units() const { return FUnits; }
    const TProductComponents& Components() const { return FComponents; }
    const TStockMovements& Movements() const { return FMovements; }
    bool WasSaved() const { return FWasSaved; }
    bool CanEdit() const { return FCanEdit; }
    // Whether the page is among the shown tabs, and which one is current.
    bool IsTabShown(TLayoutGroup* APage) const;
    TLayoutGroup* CurrentTab() const;
    // Makes a shown page current.
    void ShowTab(TLayoutGroup* APage);
    QString StockInfoText() const;
    QString PriceInfoText() const;
    QString ComponentsInfoText() const;
    QString UnitsInfoText() const;
    QWidget* InitialFocus() override;

    TProductComponentEditorFunc ComponentEditor;
    TProductConfirmFunc Confirm;
    TProductConfirmFunc ConfirmSave;

private:
    void FillControls();
    void ApplyRights();
    QWidget* FieldControl(TProductField AField, TLayoutGroup*& APage) const;
    void NetPriceChanged();
    void GrossPriceChanged();
    void VatRateChanged();
    QString SelectedVatRate() const;
    bool EnsureSaved(const QString& AWhat);
    void UpdateComponentButtons();
    void UnitSelected();
    bool SaveUnitEditor(int AId);
    void SetPrices(Currency ANet, Currency AGross);

    TProductRepository* FRepository;
    TCompany FCompany;
    TProduct FProduct;
    TProductAccess FAccess;
    bool FCanEdit = false;
    bool FWasSaved = false;
    bool FUpdatingPrices = false;
    TProductComponents FComponents;
    TStockMovements FMovements;
    TProductUnits FUnits;

    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FDataTab = nullptr;
    TLayoutGroup* FPricesTab = nullptr;
    TLayoutGroup* FComponentsTab = nullptr;
    TLayoutGroup* FStockTab = nullptr;
    TLayoutGroup* FUnitsTab = nullptr;
    QLabel* FKindInfo = nullptr;
    QLineEdit* FCode = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FUnit = nullptr;
    TFilterComboBox* FGroup = nullptr;
    QCheckBox* FActive = nullptr;
    QPlainTextEdit* FDescription = nullptr;
    TFilterComboBox* FVatRate = nullptr;
    TNumberEdit* FNetPrice = nullptr;
    TNumberEdit* FGrossPrice = nullptr;
    QCheckBox* FFromGross = nullptr;
    TNumberEdit* FPurchasePrice = nullptr;
    TFilterComboBox* FGtu = nullptr;
    QLineEdit* FPkwiu = nullptr;
    QLineEdit* FCn = nullptr;
    QLineEdit* FGtin = nullptr;
    QLabel* FPriceInfo = nullptr;
    QPushButton* FFromComponentsButton = nullptr;
    TGridTableView* FComponentsView = nullptr;
    QPushButton* FComponentAddButton = nullptr;
    QPushButton* FComponentEditButton = nullptr;
    QPushButton* FComponentDeleteButton = nullptr;
    QPushButton* FComponentUpButton = nullptr;
    QPushButton* FComponentDownButton = nullptr;
    QLabel* FComponentsInfo = nullptr;
    TGridTableView* FUnitsView = nullptr;
    QLineEdit* FUnitName = nullptr;
    TNumberEdit* FUnitFactor = nullptr;
    QLineEdit* FUnitGtin = nullptr;
    QPushButton* FUnitAddButton = nullptr;
    QPushButton* FUnitUpdateButton = nullptr;
    QPushButton* FUnitDeleteButton = nullptr;
    QLabel* FUnitsInfo = nullptr;
    TNumberEdit* FMinStock = nullptr;
    QCheckBox* FTrackBatches = nullptr;
    QLabel* FStockInfo = nullptr;
    TGridTableView* FMovementsView = nullptr;
    QPushButton* FSaveButton = nullptr;
};
