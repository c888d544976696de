#pragma once
// The modal pick of one catalogue item of the company: a list narrowed by a search fragment without
// regard to Polish letters and case, a bar-code reader's Enter picking at once, and in the unit variant
// the item's unit, preselected by the scanned GTIN.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPushButton;

class TfrmProductPick : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmProductPick(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter,
                    bool AShowStock, const QList<int>& AExclude = {}, const TProductMatchFunc& AMatch = {});

    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter, TProduct& AProduct,
                        bool AShowStock, const QList<int>& AExclude = {}, const TProductMatchFunc& AMatch = {},
                        const QString& ATitle = QString());
    // The pick with the unit choice; AUnitName receives the chosen unit (empty when nothing was chosen).
    static bool ExecuteUnit(TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter, TProduct& AProduct,
                            QString& AUnitName, bool AShowStock, const QString& ATitle = QString());

    bool ScanCode(const QString& ACode);
    void SetSearchText(const QString& AText);
    void ApplyFilter();
    int SelectedIndex() const;
    bool SelectProduct(int AId);
    bool Choose();

    const TProducts& Items() const { return FVisible; }
    const TProducts& AllItems() const { return FAll; }
    const TProduct& Selected() const { return FSelected; }
    const QString& SelectedUnit() const { return FSelectedUnit; }
    void SetAllowUnits(bool AValue);
    QWidget* InitialFocus() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FillGrid(int AFocusId);
    void UpdateChoose();
    void UpdateUnits();
    bool IsInGrid(const QObject* AObject) const;

    TProductRepository* FRepository;
    int FCompanyId;
    TCompany FCompany;
    TProducts FAll;
    TProducts FVisible;
    TProduct FSelected;
    QString FSelectedUnit;
    bool FShowStock;
    bool FAllowUnits = false;
    int FScannedId = 0;
    QString FScannedUnit;
    QLineEdit* FSearch = nullptr;
    TFilterComboBox* FUnit = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FChooseButton = nullptr;
};
