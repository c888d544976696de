#pragma once
// The window "Zaksięguj okres": for one month of a fiscal year the posting planner proposes one action per
// source document of the other modules (with the accounting document the scheme gives and its remarks),
// and on the user's command carries the plan out into the ledger buffer. Nothing is approved here.

#include "db/uCompany.h"
#include "ledger/posting/uKrPostingPlan.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>
#include <memory>

class QCheckBox;
class QTabWidget;
class TAppGridSearch;
class TKrRepository;
class TKrSchemeRepository;

using TKrPostingConfirmFunc = std::function<bool(const QString& AText)>;
using TKrDocumentSources = QList<std::shared_ptr<IKrDocumentSource>>;

class TfrmKrPosting : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the books or scheme repository or without the store.
    // AYearId and APeriodNumber 0: the year and the month of today, else the last year and its first month.
    TfrmKrPosting(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                  const TKrSchemeAccess& AAccess, const TKrDocumentSources& ASources, std::shared_ptr<IKrPostingStore> AStore,
                  std::shared_ptr<IKrDictionary> ADictionary, qint32 AYearId = 0, int APeriodNumber = 0);
    ~TfrmKrPosting() override;

    static void Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                        const TKrSchemeAccess& AAccess, const TKrDocumentSources& ASources,
                        std::shared_ptr<IKrPostingStore> AStore, std::shared_ptr<IKrDictionary> ADictionary);

    void SelectPeriod(qint32 AYearId, int APeriodNumber);
    bool SelectedPeriod(TKrPeriod& APeriod) const;
    TKrPlanOptions Options() const;
    bool PreparePlan();
    bool ExecutePlan();
    // The correction document that moves the first conflicting account's opening balance to the analytic
    // account of its dictionary's first item; saved when the user confirms.
    bool CorrectOpening();
    // The year's dictionary accounts whose entries stop their analytics, read by the last plan.
    const TKrAccounts& OpeningConflicts() const { return FConflicts; }
    // Index into the plan's items of the focused plan row; -1 without one.
    int SelectedItem() const;

    const TKrPostingPlan& Plan() const { return FPlan; }
    bool Prepared() const { return FPrepared; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* PeriodCombo() const { return FPeriodCombo; }
    QCheckBox* RefreshEditedCheck() const { return FRefreshEdited; }
    QCheckBox* ReverseCheck() const { return FReverse; }
    QPushButton* PrepareButton() const { return FPrepareButton; }
    QPushButton* ExecuteButton() const { return FExecuteButton; }
    QPushButton* CorrectOpeningButton() const { return FCorrectButton; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const { return FTabs; }
    TGridTableView* PlanView() const { return FPlanView; }
    TGridTableView* EntriesView() const { return FEntriesView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    TKrPostingConfirmFunc& Confirm() { return FConfirm; }

private:
    void LoadYears(qint32 AYearId);
    void LoadPeriods(int APeriodNumber);
    void ResetPlan();
    void FillPlan();
    void ShowItem();
    void UpdateButtons();
    QString PrepareUnavailableReason() const;

    TKrRepository* FBooks;
    TKrSchemeRepository* FSchemes;
    TCompany FCompany;
    TKrSchemeAccess FAccess;
    TKrDocumentSources FSources;
    std::shared_ptr<IKrPostingStore> FStore;
    std::unique_ptr<TKrSchemeEngine> FEngine;
    std::unique_ptr<TKrPostingPlanner> FPlanner;
    TKrYears FYears;
    TKrPeriods FPeriods;
    TKrAccounts FAccounts;
    TKrPostingPlan FPlan;
    TKrAccounts FConflicts;
    qint32 FConflictsYear = 0;
    bool FPrepared = false;
    bool FLoading = false;
    TKrPostingConfirmFunc FConfirm;

    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FPeriodCombo = nullptr;
    QCheckBox* FRefreshEdited = nullptr;
    QCheckBox* FReverse = nullptr;
    QPushButton* FPrepareButton = nullptr;
    QPushButton* FExecuteButton = nullptr;
    QPushButton* FCorrectButton = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    QTabWidget* FTabs = nullptr;
    TGridTableView* FPlanView = nullptr;
    TGridTableView* FEntriesView = nullptr;
    TGridTableView* FIssuesView = nullptr;
};
