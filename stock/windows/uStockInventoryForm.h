#pragma once
// One stocktaking sheet: counting by hand or by scanner, storing, closing into the PW and RW of the
// differences, reopening. A blind count keeps the book stock hidden until the sheet is closed.

#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// The item picker of the sheet: True and the item when the user chose one.
using TStockInventoryPickFunc = std::function<bool(TProduct& AProduct)>;

// The stocktaking windows' first check: the stock view right of the signed-in user, then the repository.
TStockInventoryRepository* RequireStockInventoryRepository(TStockInventoryRepository* AInventories);

class TfrmStockInventory : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockInventory(QWidget* AOwner, TStockInventoryRepository* AInventories, const TCompany& ACompany, const TStockInventory& AInventory,
                       const QString& AUserName);

    static bool Execute(TStockInventoryRepository* AInventories, const TCompany& ACompany, TStockInventory& AInventory,
                        const QString& AUserName);

    // The count-time editors, shared with the JPK_MAG window.
    static TDateEdit* AddCountTimeEdit(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption);
    static TDateTime CountTime(const TDateEdit* AEdit);
    static void SetCountTime(TDateEdit* AEdit, TDateTime AValue);

    int SelectedIndex() const;
    bool SelectLine(int AIndex);
    void SetFilter(int AShow);
    bool ScanCode(const QString& ACode);
    bool SetCounted(int AIndex, Currency AValue);
    bool ClearCounted(int AIndex);
    int FillUncounted(bool AUseStock);
    bool AddProduct();
    bool Save();
    bool CloseInventory();
    bool Reopen();
    bool PrintSheet();
    bool PrintDifferences();

    const TStockInventory& Inventory() const { return FInventory; }
    bool WasStored() const { return FStored; }
    bool Modified() const { return FModified; }
    QString HeaderText() const;
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockInventoryPickFunc Pick;
    TProductConfirmFunc Confirm;
    TStockPrintProc PrintProc;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateHeader();
    void UpdateColumns();
    bool LineVisible(const TStockInventoryLine& ALine) const;
    void RefreshLines(int AFocus);
    void ShowSelectedCount();
    void UpdateControls();
    void ShowAllLines(int AIndex);
    int AppendNewLine(const TProduct& AProduct);
    TStockInventory CollectInventory() const;
    bool SaveClosedCountTimes();
    QString DocumentList() const;

    TStockInventoryRepository* FInventories;
    TCompany FCompany;
    TStockInventory FInventory;
    QString FUserName;
    bool FEditable = false;
    bool FStored = false;
    bool FModified = false;
    QLabel* FHeader = nullptr;
    TDateEdit* FDay = nullptr;
    TDateEdit* FCountStart = nullptr;
    TDateEdit* FCountEnd = nullptr;
    QLineEdit* FDescription = nullptr;
    QLineEdit* FScan = nullptr;
    TNumberEdit* FQuantity = nullptr;
    TFilterComboBox* FShow = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FZeroButton = nullptr;
    QPushButton* FStockButton = nullptr;
    QPushButton* FDifferencesButton = nullptr;
    TGridTableView* FView = nullptr;
    TNumberEdit* FCounted = nullptr;
    QPushButton* FSetButton = nullptr;
    QPushButton* FClearButton = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FCloseButton = nullptr;
    QPushButton* FReopenButton = nullptr;
};
