#pragma once
// The turnover-and-balance sheet of a fiscal year for a range of periods at a chosen level of the chart,
// with the check that the Wn and Ma sides agree, its printout and the account card of the focused account.

#include "ledger/windows/uKrAccountLedgerForm.h"

#include <functional>

// Opens the card of an account for a range of periods.
using TKrLedgerProc = std::function<void(qint32 AYearId, qint32 AAccountId, int APeriodFrom, int APeriodTo)>;

class TfrmKrTurnovers : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrTurnovers(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                    const TKrJournalAccess& AAccess, qint32 AYearId);
    static void Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                        qint32 AYearId);

    void LoadData();
    void SelectRange(int APeriodFrom, int APeriodTo);
    void SelectLevel(int ALevel);
    int SelectedLevel() const;
    int SelectedRow() const;
    bool PrintTurnovers();
    bool OpenLedger();

    const TKrTurnovers& Turnovers() const { return FTurnovers; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* FromCombo() const { return FFromCombo; }
    TFilterComboBox* ToCombo() const { return FToCombo; }
    TFilterComboBox* LevelCombo() const { return FLevelCombo; }
    QCheckBox* ApprovedOnlyCheck() const { return FApprovedOnly; }
    QCheckBox* IncludeEmptyCheck() const { return FIncludeEmpty; }
    TAppGridSearch* Search() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* LedgerButton() const { return FLedgerButton; }
    TKrPrintProc& PrintProc() { return FPrintProc; }
    TKrLedgerProc& LedgerProc() { return FLedgerProc; }
    QWidget* InitialFocus() override;

private:
    TKrYear ChosenYear() const;
    void FillLists();
    void UpdateLedgerButton();

    TKrJournalRepository* FRepository;
    TCompany FCompany;
    TKrJournalAccess FAccess;
    TKrYears FYears;
    TKrPeriods FPeriods;
    QList<int> FLevels;
    TKrTurnovers FTurnovers;
    bool FLoading = false;
    TKrPrintProc FPrintProc;
    TKrLedgerProc FLedgerProc;
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FFromCombo = nullptr;
    TFilterComboBox* FToCombo = nullptr;
    TFilterComboBox* FLevelCombo = nullptr;
    QCheckBox* FApprovedOnly = nullptr;
    QCheckBox* FIncludeEmpty = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FLedgerButton = nullptr;
};
