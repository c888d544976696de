#pragma once
// The history of one contractor: its changes and its registry checks (with the request ids that prove
// them), and the hold of the anonymisation of the whole company's history.

#include "contractors/register/uContractorChangeHistory.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmContractorHistory : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmContractorHistory(QWidget* AOwner = nullptr);

    // ACanEdit: whether the user may edit contractors; without it the hold stays read-only, since the
    // hold concerns the whole company.
    static void Execute(TContractorChangeHistory* AChanges, TContractorCheckHistory* AChecks, const TContractor& AContractor,
                        bool ACanEdit);

    void Bind(TContractorChangeHistory* AChanges, TContractorCheckHistory* AChecks, const TContractor& AContractor, bool ACanEdit);
    void LoadTab(int AIndex);
    void SaveSuspension();
    static QString CheckResultText(const TContractorChecks& AChecks, int AIndex);

    QTabWidget* Tabs() const { return FTabs; }
    QWidget* ChecksTab() const { return FChecksTab; }
    TGridTableView* ChangesView() const { return FChangesView; }
    TGridTableView* ChecksView() const { return FChecksView; }
    bool ChangesLoaded() const { return FChangesLoaded; }
    bool ChecksLoaded() const { return FChecksLoaded; }
    const TContractorChanges& ChangeRows() const { return FChangeRows; }
    const TContractorChecks& CheckRows() const { return FCheckRows; }
    QCheckBox* SuspendCheck() const { return FSuspend; }
    QLineEdit* ReasonEdit() const { return FReason; }
    QPushButton* SuspendButton() const { return FSuspendButton; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void LoadSuspension();

    TContractorChangeHistory* FChanges = nullptr;
    TContractorCheckHistory* FChecks = nullptr;
    TContractor FContractor;
    bool FCanEdit = false;
    QTabWidget* FTabs;
    QWidget* FChangesTab;
    QWidget* FChecksTab;
    TGridTableView* FChangesView;
    TGridTableView* FChecksView;
    bool FChangesLoaded = false;
    bool FChecksLoaded = false;
    TContractorChanges FChangeRows;
    TContractorChecks FCheckRows;
    QCheckBox* FSuspend;
    QLineEdit* FReason;
    QPushButton* FSuspendButton;
};
