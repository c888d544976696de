#pragma once
// The window in which the signed-in user picks the company to work on; companies can be added or edited
// in the company data window without leaving it.

#include "db/uCompany.h"
#include "db/windows/uCompanyForm.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class TCompanyRepository;

// True when the company data window saved the company (the record then holds it with its id).
using TCompanyEditFunc = std::function<bool(TCompany& ACompany)>;

class TfrmCompanySelect : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanySelect(QWidget* AOwner = nullptr);
    ~TfrmCompanySelect() override;

    static bool Execute(TCompanyRepository* ARepository, TCompany& ACompany, TCompanyRegistryLookupFunc ARegistryLookup,
                        TCompanyFilterFunc AFilter);
    // Called with the window right before it runs modally (tests drive it from here).
    static std::function<void(TfrmCompanySelect*)>& BeforeShowHook();

    void Initialize(TCompanyRepository* ARepository, int ASelectedId);
    void LoadCompanies(int ASelectedId);
    bool SelectById(int AId);
    bool SelectedCompany(TCompany& ACompany) const;
    void UpdateInfo();
    bool AddCompany();
    bool EditSelected();
    bool ConfirmSelection();
    void SetStatus(const QString& AText, bool AIsError);

    static QString IdentityText(const TCompany& ACompany);

    const TCompanyList& Companies() const { return FCompanies; }
    const TCompanyEditFunc& EditCompany() const { return FEditCompany; }
    void SetEditCompany(TCompanyEditFunc AFunc) { FEditCompany = std::move(AFunc); }
    const TCompanyRegistryLookupFunc& RegistryLookup() const { return FRegistryLookup; }
    void SetRegistryLookup(TCompanyRegistryLookupFunc AFunc) { FRegistryLookup = std::move(AFunc); }
    const TCompanyFilterFunc& Filter() const { return FFilter; }
    void SetFilter(TCompanyFilterFunc AFunc) { FFilter = std::move(AFunc); }
    int HiddenCount() const { return FHiddenCount; }
    TGridTableView* View() const { return FView; }
    QLabel* InfoLabel() const { return FInfo; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* SelectButton() const { return FSelectButton; }

    void ApplyTheme() override;

private:
    void SelectAndClose();

    TCompanyRepository* FRepository = nullptr;
    TCompanyList FCompanies;
    TCompanyEditFunc FEditCompany;
    TCompanyRegistryLookupFunc FRegistryLookup;
    TCompanyFilterFunc FFilter;
    QList<int> FAddedIds;
    int FHiddenCount = 0;
    bool FInfoIsWarning = false;
    TGridTableView* FView = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FSelectButton = nullptr;
};
