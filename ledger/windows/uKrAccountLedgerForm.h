#pragma once
// The card of one account of a fiscal year with all its sub-accounts: the entries of a range of periods
// with the running balance, under the opening balance, the turnovers and the closing balance; printable.

#include "db/uCompany.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrPrintProc = std::function<void(const TPrintDocument&)>;

// Shared by the report windows of a range of periods.
// The periods of the year without the opening balance (months and the year closing); none without a year.
TKrPeriods KrRangePeriods(TKrRepository& ACore, qint32 AYearId);
// "Od:" on the first period and "Do:" on the last; nothing selected for no periods.
void FillKrRangeCombos(TFilterComboBox* AFrom, TFilterComboBox* ATo, const TKrPeriods& APeriods);
// The number of the period chosen in the list; -1 when none is chosen.
int KrRangeNumber(const TKrPeriods& APeriods, const TFilterComboBox* ACombo);
void SelectKrRange(const TKrPeriods& APeriods, TFilterComboBox* AFrom, TFilterComboBox* ATo, int APeriodFrom, int APeriodTo);
// "Od - Do" with both captions; empty when either list has no choice.
QString KrRangeText(const TFilterComboBox* AFrom, const TFilterComboBox* ATo);
// "%s (NIP %s) - rok obrotowy %s": the subtitle of a year's printouts.
QString KrPrintSubtitle(const TCompany& ACompany, const TKrYear& AYear);

class TfrmKrAccountLedger : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrAccountLedger(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                        const TKrJournalAccess& AAccess, qint32 AYearId, qint32 AAccountId, int APeriodFrom, int APeriodTo);
    static void Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                        qint32 AYearId, qint32 AAccountId, int APeriodFrom, int APeriodTo);

    void LoadData();
    bool SelectAccount(const QString& ANumber);
    void SelectRange(int APeriodFrom, int APeriodTo);
    bool PrintLedger();

    const TKrLedger& Ledger() const { return FLedger; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* AccountCombo() const { return FAccountCombo; }
    TFilterComboBox* FromCombo() const { return FFromCombo; }
    TFilterComboBox* ToCombo() const { return FToCombo; }
    QCheckBox* ApprovedOnlyCheck() const { return FApprovedOnly; }
    TAppGridSearch* Search() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* PrintButton() const { return FPrintButton; }
    TKrPrintProc& PrintProc() { return FPrintProc; }
    QWidget* InitialFocus() override;

private:
    TKrYear ChosenYear() const;
    int PeriodNumber(const TFilterComboBox* ACombo) const;
    void FillLists();

    TKrJournalRepository* FRepository;
    TCompany FCompany;
    TKrJournalAccess FAccess;
    TKrYears FYears;
    TKrPeriods FPeriods;
    TKrAccounts FAccounts;
    TKrLedger FLedger;
    bool FLoading = false;
    TKrPrintProc FPrintProc;
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FAccountCombo = nullptr;
    TFilterComboBox* FFromCombo = nullptr;
    TFilterComboBox* FToCombo = nullptr;
    QCheckBox* FApprovedOnly = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FPrintButton = nullptr;
};
