#pragma once
// The cash-register obligation of one company for a chosen year: the state line, the explanation with its
// legal basis, the months and the sales counted, and the settings that steer the check. Saving the settings
// recomputes the year.

#include "fiscal/uFiscalObligationRepository.h"
#include "ui/uAppCodeForm.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;

class TfrmFiscalObligation : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository (not owned unless OwnRepository); AToday 0 is today.
    // Loads nothing.
    TfrmFiscalObligation(QWidget* AOwner, TFiscalObligationRepository* ARepository, const QString& AUser, bool ACanEdit,
                         TDateTime AToday = 0);
    ~TfrmFiscalObligation() override;

    // A window over its own repository of the company, the obligation tables made, today's year loaded.
    static TfrmFiscalObligation* CreateForCompany(QWidget* AOwner, TDbConnection* AConnection, const TCompany& ACompany,
                                                  const QString& AUser, bool ACanEdit);
    // Modal, on a repository the caller keeps, for today's year.
    static void Execute(TFiscalObligationRepository* ARepository, const QString& AUser, bool ACanEdit);

    void LoadYear(int AYear);
    int SelectedYear() const;
    TFiscalObligationSettings EditedSettings() const;
    bool SaveSettings();
    void ApplyTheme() override;
    QWidget* InitialFocus() override;

    const TFiscalObligationSummary& Summary() const { return FSummary; }
    const TFiscalObligationSettings& Settings() const { return FSettings; }
    bool Modified() const { return FModified; }
    bool CanEdit() const { return FCanEdit; }
    TDateTime Today() const { return FToday; }

private:
    void BuildSummaryTabs();
    void BuildSettingsTab();
    void BuildListTabs();
    void ShowSettings();
    void ShowFarmers();
    void ShowSummary();
    void ShowState();
    void UpdateControls();
    void SettingsChanged();
    QCheckBox* AddSettingsCheck(TLayoutGroup* AParent, const QString& ACaption, const QString& AHint);

    TFiscalObligationRepository* FRepository = nullptr;
    std::unique_ptr<TFiscalObligationRepository> FOwnedRepository;
    QString FUser;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    TFiscalObligationSummary FSummary;
    TFiscalObligationSettings FSettings;
    TFiscalFarmers FBuyers;
    bool FLoading = false;
    bool FModified = false;
    std::vector<int> FYears;

    TFilterComboBox* FYear = nullptr;
    QPushButton* FSaveButton = nullptr;
    QLabel* FStateLabel = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TGridTableView* FNotesView = nullptr;
    TGridTableView* FMonthsView = nullptr;
    TGridTableView* FSalesView = nullptr;
    TGridTableView* FActivitiesView = nullptr;
    TGridTableView* FPartOneView = nullptr;
    TGridTableView* FFarmersView = nullptr;
    QCheckBox* FHasRegister = nullptr;
    QCheckBox* FBankServices = nullptr;
    QCheckBox* FBankMailOrder = nullptr;
    QCheckBox* FCardAsBank = nullptr;
    QCheckBox* FMobileAsBank = nullptr;
    QCheckBox* FRemoteServices = nullptr;
    QCheckBox* FUncodedAsPartOne = nullptr;
    QCheckBox* FPredictedPartOne = nullptr;
    TDateEdit* FRegisterFrom = nullptr;
    TDateEdit* FSalesStart = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
};

// The window in the documents hub under "FISCAL_OBLIGATION"; registered again, it replaces itself.
bool RegisterFiscalObligationWindow();
