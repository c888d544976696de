#pragma once
// The window "Konta kategorii": a company's category accounts, filtered by kind, with the name of each
// account in the chart of the reference year; add, edit, delete and install the standard set.

#include "db/uCompany.h"
#include "ledger/posting/uKrSchemes.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class TAppGridSearch;
class TKrRepository;
class TKrSchemeRepository;

// Edits a category account; True when it was saved.
using TKrCategoryAccountEditorFunc = std::function<bool(TKrCategoryAccount& AItem)>;
using TKrConfirmFunc = std::function<bool(const QString& AText)>;

class TfrmKrCategoryAccounts : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the books or the scheme repository.
    TfrmKrCategoryAccounts(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                           const TKrSchemeAccess& AAccess);
    ~TfrmKrCategoryAccounts() override;

    static void Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                        const TKrSchemeAccess& AAccess);

    // Reloads and focuses the item ASelectId (0: the item focused before).
    void LoadData(qint32 ASelectId);
    void SelectKind(TKrCategoryKind AKind);
    void SelectAllKinds();
    // Index into Items of the focused row; -1 without one.
    int Selected() const;

    bool AddCategory();
    bool EditCategory();
    bool DeleteCategory();
    bool InstallStandard();

    const TKrCategoryAccounts& Items() const { return FItems; }
    TFilterComboBox* KindFilter() const { return FKindFilter; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddCategoryButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* StandardButton() const { return FStandardButton; }
    TKrCategoryAccountEditorFunc& Editor() { return FEditor; }
    TKrConfirmFunc& Confirm() { return FConfirm; }

private:
    QString AccountNameText(const QString& ANumber) const;
    void UpdateButtons();
    void SetKindFilter(int AIndex);

    TKrRepository* FBooks;
    TKrSchemeRepository* FSchemes;
    TCompany FCompany;
    TKrSchemeAccess FAccess;
    TKrCategoryAccounts FItems;
    TKrYear FYear;
    TKrAccounts FAccounts;
    TKrCategoryAccountEditorFunc FEditor;
    TKrConfirmFunc FConfirm;
    bool FLoading = false;
    TFilterComboBox* FKindFilter = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FStandardButton = nullptr;
};
