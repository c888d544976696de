#pragma once
// The sales price lists of a company: a new list, opening one in its window, deleting it (its contractors
// go back to catalogue prices) and its printout as stored.

#include "stock/uPriceLists.h"
#include "stock/uStockDocumentModel.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QCheckBox;
class QPushButton;
class TAppGridSearch;

// Opens a list in its window; True when it was saved (the list then holds what was stored).
using TPriceListEditorFunc = std::function<bool(TPriceList& AList)>;

class TfrmPriceLists : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPriceLists(QWidget* AOwner, TPriceListRepository* APriceLists, const TCompany& ACompany, const QString& AUserName);

    void LoadPriceLists(int ASelectId);
    int SelectedIndex() const;
    bool SelectPriceList(int AId);
    bool AddPriceList();
    bool OpenPriceList();
    bool DeletePriceList();
    bool PrintPriceList();

    const TPriceLists& Items() const { return FItems; }
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TPriceListEditorFunc Editor;
    // The contractors that may be assigned, asked anew at every opening; unset: none.
    TStockPartiesFunc Parties;
    TProductConfirmFunc Confirm;
    TStockPrintProc PrintProc;

private:
    void UpdateButtons();

    TPriceListRepository* FPriceLists;
    TCompany FCompany;
    QString FUserName;
    TPriceLists FItems;
    QCheckBox* FInactive = nullptr;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
