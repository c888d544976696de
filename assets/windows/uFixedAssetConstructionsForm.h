/*
 * Keeps the constructions, the selected one and its movements as its own copies and replaces them
 * from the repository after a write. The public commands are the same ones the buttons run, and
 * their bool result tells a caller whether the step was carried out. Accessors expose the widgets
 * and the two replaceable dialog functions, so the window can be filled in and operated from code
 * as well as by hand.
 */
#pragma once
// Assets under construction (account 080) of one company: the investments with their outlays and write-offs,
// and the transfer of the outlays to a new asset card, which the window then opens for completion. The store
// keeps the rules; the window collects input, calls it and shows the outcome.

#include "assets/register/uFixedAssetConstruction.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

using TConstructionAssetEditor = std::function<void(TFixedAsset& AAsset)>;
using TConstructionConfirmFunc = std::function<bool(const QString& AQuestion)>;

// FItems always belongs to FCurrent: SelectConstruction and NewConstruction change the two
// together, and other methods that need a new selection go through them. An FCurrent.Id of 0 marks
// a construction that is not stored yet.
class TfrmFixedAssetConstructions : public TAppCodeForm {
    Q_OBJECT
public:
    // AAssets is not owned; none raises EArgumentNilException.
    TfrmFixedAssetConstructions(QWidget* AOwner, TFixedAssetRepository* AAssets, const TCompany& ACompany, const TUser& AUser,
                                bool ACanEdit);
    ~TfrmFixedAssetConstructions() override;
    static void Execute(TFixedAssetRepository* AAssets, const TCompany& ACompany, const TUser& AUser, bool ACanEdit);

    void LoadConstructions(int AFocusId);
    bool SelectConstruction(int AId);
    bool NewConstruction();
    bool SaveConstruction();
    bool DeleteConstruction();
    bool AddItem();
    // AIndex is a position in Items() and not a grid row; FocusedItemIndex() converts the focused
    // row. Out of range returns false.
    bool DeleteItem(int AIndex);
    bool Transfer();
    // The movement focused in its grid, -1 when none.
    int FocusedItemIndex() const;

    // These three return references to members whose content is replaced by the next load or
    // selection, so a caller copies what it wants to compare across a command.
    const TFixedAssetConstructions& Constructions() const { return FConstructions; }
    const TFixedAssetConstruction& Current() const { return FCurrent; }
    const TFixedAssetConstructionItems& Items() const { return FItems; }
    QString SummaryText() const;
    QTabWidget* Tabs() const { return FTabs; }
    TGridTableView* ListView() const { return FListView; }
    TGridTableView* ItemsView() const { return FItemsView; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* NameEdit() const { return FName; }
    TDateEdit* StartEdit() const { return FStart; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    TFilterComboBox* ItemKindCombo() const { return FItemKind; }
    TDateEdit* ItemDateEdit() const { return FItemDate; }
    TNumberEdit* ItemAmountEdit() const { return FItemAmount; }
    QLineEdit* ItemDocumentEdit() const { return FItemDocument; }
    QLineEdit* ItemDescriptionEdit() const { return FItemDescription; }
    QPushButton* AddItemButton() const { return FAddItemButton; }
    QPushButton* DeleteItemButton() const { return FDeleteItemButton; }
    TDateEdit* TransferDateEdit() const { return FTransferDate; }
    TNumberEdit* TransferAmountEdit() const { return FTransferAmount; }
    TFilterComboBox* TransferKstCombo() const { return FTransferKst; }
    // Shown only while the classification data are missing.
    QLabel* KstNoticeLabel() const { return FKstNotice; }
    QPushButton* TransferButton() const { return FTransferButton; }
    // Returned by reference so that a caller can assign its own function. An empty editor skips
    // opening the card, while an empty confirm function refuses the deletions that ask.
    TConstructionAssetEditor& AssetEditor() { return FAssetEditor; }
    TConstructionConfirmFunc& ConfirmFunc() { return FConfirm; }

private:
    void ListFocusChanged();
    void ShowCurrent();
    void FillList(int AFocusId);
    void FillItems();
    void UpdateControls();
    // The common condition for deleting the construction, adding movements and transferring: the
    // user may edit and the record exists in the store.
    bool CanChangeCurrent() const { return FCanEdit && FCurrent.Id != 0; }

    // Has to outlive the window, because FRepository works on it and the commands and the default
    // editor keep using it.
    TFixedAssetRepository* FAssets;
    std::unique_ptr<TFixedAssetConstructionRepository> FRepository;
    // Company and user are held by value, so the caller's objects are not needed after
    // construction.
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit;
    TFixedAssetConstructions FConstructions;
    TFixedAssetConstruction FCurrent;
    TFixedAssetConstructionItems FItems;
    // Parallel to the entries of FTransferKst; empty when there is no catalog.
    QList<TKstItem> FKinds;
    // Set while code fills widgets; only ListFocusChanged tests it.
    bool FLoading = false;

    QTabWidget* FTabs = nullptr;
    TGridTableView* FListView = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FName = nullptr;
    TDateEdit* FStart = nullptr;
    QLineEdit* FNotes = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QLabel* FSummary = nullptr;
    QLabel* FKstNotice = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FItemsView = nullptr;
    TFilterComboBox* FItemKind = nullptr;
    TDateEdit* FItemDate = nullptr;
    TNumberEdit* FItemAmount = nullptr;
    QLineEdit* FItemDocument = nullptr;
    QLineEdit* FItemDescription = nullptr;
    QPushButton* FAddItemButton = nullptr;
    QPushButton* FDeleteItemButton = nullptr;
    TDateEdit* FTransferDate = nullptr;
    TNumberEdit* FTransferAmount = nullptr;
    TFilterComboBox* FTransferKst = nullptr;
    QPushButton* FTransferButton = nullptr;
    TConstructionAssetEditor FAssetEditor;
    TConstructionConfirmFunc FConfirm;
};
