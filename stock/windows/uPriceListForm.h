#pragma once
// One sales price list in a modal window: its header, the items (a catalogue item with its own net price or
// a discount, or a product group with a discount) and the contractors assigned to it. Everything stays in
// memory until "Zapisz" stores the whole list in one repository call.

#include "stock/uPriceLists.h"
#include "stock/uStockDocumentModel.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "ui/uAppRecordDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFilterComboBox;
class TNumberEdit;

class TfrmPriceList : public TAppRecordDialogOf<TfrmPriceList, TPriceList> {
    Q_OBJECT
public:
    TfrmPriceList(QWidget* AOwner, TPriceListRepository* APriceLists, const TCompany& ACompany, const TPriceList& AList,
                  const QString& AUserName, const TStockParties& AParties);

    // True when a save succeeded; AList then holds the list as the repository read it back.
    static bool Execute(TPriceListRepository* APriceLists, const TCompany& ACompany, TPriceList& AList, const QString& AUserName,
                        const TStockParties& AParties);

    // The items grid with the row numbered ASelectNumber focused (0: the one focused now), and the
    // contractors grid.
    void LoadItems(int ASelectNumber);
    void LoadParties();
    int SelectedItemIndex() const;
    bool SelectItem(int AIndex);
    bool AddProduct();
    bool AddGroupItem(const QString& AGroup);
    bool ApplyRule();
    bool DeleteItem();
    bool AssignParty(int AIndex);
    bool UnassignParty();
    bool Save();
    bool PrintPriceList();

    // The list as edited: the items and contractors in memory with the header editors' texts.
    TPriceList EditedList() const;
    const TPriceList& List() const { return FList; }
    bool WasSaved() const { return FWasSaved; }
    QString PartyCaption(int AId) const;
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TProductPickFunc Picker;
    TStockPrintProc PrintProc;

protected:
    bool DoSave() override;

private:
    void ShowSelectedItem();
    void UpdateButtons();
    int SelectedPartyId() const;

    TPriceListRepository* FPriceLists;
    TCompany FCompany;
    TPriceList FList;
    TStockParties FParties;
    bool FWasSaved = false;
    QLineEdit* FName = nullptr;
    QLineEdit* FDescription = nullptr;
    QCheckBox* FActive = nullptr;
    TGridTableView* FItemsView = nullptr;
    TFilterComboBox* FGroup = nullptr;
    TFilterComboBox* FRule = nullptr;
    TNumberEdit* FValue = nullptr;
    QPushButton* FDeleteItemButton = nullptr;
    QPushButton* FApplyButton = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FPartiesTab = nullptr;
    TFilterComboBox* FPartyCombo = nullptr;
    TGridTableView* FPartiesView = nullptr;
    QPushButton* FUnassignButton = nullptr;
    QLabel* FSummary = nullptr;
};
