#pragma once
// The catalogue of a company: goods and sets, or services, with the stock, the quantities bound by open
// orders and the stock value when the user may see stock. Items are added and changed on the product card;
// the list deletes only what nothing uses and starts an assembly by recipe.

#include "stock/uProductRepository.h"
#include "stock/uStockDocumentModel.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

enum class TProductCatalogMode { pcmGoods, pcmServices };
enum class TProductListFilter { plfAll, plfGoods, plfSets, plfAssembled, plfBelowMinimum };

// Opens the product card; True when the item was saved.
using TProductEditorFunc = std::function<bool(TProduct& AProduct)>;
// Opens the assembly of the item; True and the saved document when one was stored.
using TProductAssemblyFunc = std::function<bool(int AProductId, TStockDocument& ADocument)>;

class TfrmProducts : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmProducts(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                 TProductCatalogMode AMode, TDateTime AToday = 0);

    void LoadProducts(int ASelectId);
    void SetSearchText(const QString& AText);
    void SetFilter(TProductListFilter AFilter, bool AIncludeInactive);
    int SelectedIndex() const;
    bool SelectProduct(int AId);
    bool AddProduct();
    bool AddSet();
    bool EditProduct();
    bool DeleteProduct();
    bool AssembleProduct();
    QString GetSummaryText() const;
    bool MatchesFilter(const TProduct& AProduct) const;

    TProductCatalogMode Mode() const { return FMode; }
    const TProducts& AllItems() const { return FAll; }
    const TProducts& Items() const { return FVisible; }
    TDateTime Today() const { return FToday; }
    QWidget* InitialFocus() override;

    TProductEditorFunc Editor;
    TProductAssemblyFunc Assembly;
    TProductConfirmFunc Confirm;

private:
    bool AddItem(TProductKind AKind);
    void UpdateButtons();
    void UpdateSummary();
    QString ModeTitle() const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TProductAccess FAccess;
    TProductCatalogMode FMode;
    bool FShowStock;
    TDateTime FToday;
    TProducts FAll;
    TProducts FVisible;
    QLineEdit* FSearch = nullptr;
    TFilterComboBox* FFilter = nullptr;
    QCheckBox* FInactive = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FAddSetButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FAssembleButton = nullptr;
};
