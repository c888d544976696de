#pragma once
// The contractor register of one company: a searchable list with the commands to add, edit and delete
// a contractor, its history, and the check of many contractors at once in the public registries on a
// worker thread that the user can stop (what was received until then is saved).

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/registries/uContractorBatchCheck.h"
#include "contractors/windows/uContractorForm.h"
#include "db/uCompany.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TContractorRegistry;
class TContractorRepository;

// Edits a contractor; true when it was saved (with the saved id and fields written back).
using TContractorEditorFunc = std::function<bool(TContractor& AContractor)>;
using TContractorHistoryViewerProc = std::function<void(const TContractor& AContractor)>;

// The flags a running check shares with its window: Alive until the window goes, Cancelled when the
// user asked to stop. Written on the main thread, read on the worker.
struct TContractorsGuard {
    std::atomic<bool> Alive{true};
    std::atomic<bool> Cancelled{false};
};

class TfrmContractors : public TContractorCodeForm {
    Q_OBJECT
public:
    // Days after which a VAT status counts as due for a check.
    static constexpr int OverdueDays = 30;

    explicit TfrmContractors(QWidget* AOwner = nullptr);
    ~TfrmContractors() override;

    // The modal list without registry checks and history.
    static void Execute(TContractorRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                        const TContractorFormConfigure& AConfigureEditor = nullptr);
    void Initialize(TContractorRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                    const TContractorFormConfigure& AConfigureEditor = nullptr);
    void LoadContractors(int ASelectId);
    void ApplyFilter(int ASelectId);

    TContractorRegistry* Registry() const { return FRegistry; }
    void SetRegistry(TContractorRegistry* ARegistry);
    TContractorCheckHistory* History() const { return FHistory; }
    void SetHistory(TContractorCheckHistory* AHistory);
    // Objects the window's registry and history live in, kept as long as the window and its check.
    void KeepAlive(std::shared_ptr<void> AObject) { FKeep.push_back(std::move(AObject)); }

    const TContractorList& Contractors() const { return FContractors; }
    int SelectedIndex() const;
    TContractor SelectedContractor() const;
    QList<int> SelectedIndexes() const;
    void SelectContractor(int AIndex);
    TContractorCheckItems RegistryCheckItems(bool ASelectedOnly) const;
    static QString CheckPlanText(const TContractorCheckItems& AItems);
    bool CheckRegistries(bool ASelectedOnly);
    void CheckButtonClick();
    void CancelCheck();
    bool CheckCancelling() const { return FBusy && FGuard->Cancelled; }
    bool Busy() const { return FBusy; }
    bool RunInBackground() const { return FRunInBackground; }
    void SetRunInBackground(bool AValue) { FRunInBackground = AValue; }

    bool AddContractor();
    bool EditContractor(int AIndex);
    bool DeleteContractor(int AIndex);
    void DeleteButtonClick();
    void HistoryButtonClick();
    TContractorParents ParentCandidates(int AExcludeId);
    TContractorParents LinkCandidates(int AExcludeId);
    void ConfigureEditor(TfrmContractor* AForm, int AExcludeId);
    void SetStatus(const QString& AText, bool AIsError);
    QString SummaryText() const;
    bool MatchesSearch(const TContractor& AContractor) const;
    static bool IsOverdue(const TContractor& AContractor, TDateTime AToday);

    TContractorEditorFunc& ContractorEditor() { return FContractorEditor; }
    TContractorHistoryViewerProc& HistoryViewer() { return FHistoryViewer; }

    QLineEdit* SearchEdit() const { return edSearch; }
    QCheckBox* InactiveCheck() const { return chkInactive; }
    QCheckBox* OverdueCheck() const { return FOverdueCheck; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* HistoryButton() const { return FHistoryButton; }
    QPushButton* AddContractorButton() const { return btnAdd; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* CloseButton() const { return btnClose; }
    TGridTableView* Grid() const { return tvContractors; }
    QLabel* SummaryLabel() const { return lblSummary; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void AppearanceChanged() override;
    QWidget* InitialFocus() override;

private:
    bool DefaultEditor(TContractor& AContractor);
    void EditorSave(TContractor& AContractor, QString& AMessage, bool& ASaved);
    void UpdateButtons();
    void UpdateSummary();
    bool FormCloseQuery();
    void ShowCheckProgress(const QString& AText, int ADone, int ATotal);
    void FinishCheck(const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch);
    bool CanRunCheck() const;

    TContractorRepository* FRepository = nullptr;
    TCompany FCompany;
    bool FCanEdit = false;
    TContractorList FAll;
    TContractorList FContractors;
    bool FUpdating = false;
    TContractorFormConfigure FConfigureEditor;
    TContractorEditorFunc FContractorEditor;
    TContractorRegistry* FRegistry = nullptr;
    TContractorCheckHistory* FHistory = nullptr;
    TContractorHistoryViewerProc FHistoryViewer;
    bool FBusy = false;
    bool FRunInBackground = true;
    std::shared_ptr<TContractorsGuard> FGuard;
    int FCheckCount = 0;
    bool FCheckButtonCancels = false;
    bool FCloseAfterCheck = false;
    bool FCloseConfirmed = false;
    std::vector<std::shared_ptr<void>> FKeep;

    QLineEdit* edSearch;
    QCheckBox* chkInactive;
    QCheckBox* FOverdueCheck;
    QPushButton* FCheckButton;
    QPushButton* FHistoryButton;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    TGridTableView* tvContractors;
    QLabel* lblSummary;
    QPushButton* btnClose;
};
