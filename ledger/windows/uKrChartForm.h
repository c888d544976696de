#pragma once
// The chart of accounts of one fiscal year: the accounts grouped by account group with the JPK_KR_PD
// marker problems of each, the actions on accounts, the check of the markers, filling an empty chart from
// a standard template and the "Zakładowy plan kont" printout; and the dialog that picks the template.

#include "db/uCompany.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/core/uKrMarkers.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QPushButton;
class TAppGridSearch;
class TKrRepository;

// True when the account was saved; the reference then holds the stored account.
using TKrAccountEditorFunc = std::function<bool(TKrAccount& AAccount)>;
// True when the user confirmed the kind now held in the reference.
using TKrTemplateChooserFunc = std::function<bool(TKrChartTemplateKind& AKind)>;
using TKrConfirmFunc = std::function<bool(const QString& AText)>;
using TKrPrintProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmKrChart : public TAppCodeForm {
    Q_OBJECT
public:
    // AYearId 0 (or one the company lacks) selects the last year. Raises EArgumentNilException without a repository.
    TfrmKrChart(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess,
                qint32 AYearId);
    static void Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess, qint32 AYearId);

    // "0 - Aktywa trwałe" … "9 - Konta pozabilansowe"; "?" for any other group.
    static QString GroupCaption(int AGroup);
    static TPrintDocument ChartDocument(const TCompany& ACompany, const TKrYear& AYear, const TKrAccounts& AAccounts);

    // Reloads and focuses the account ASelectId (0: the account focused before).
    void LoadData(qint32 ASelectId);
    // Nothing happens for a year that is not in the list.
    void SelectYear(qint32 AYearId);
    // Index into Accounts of the focused row; -1 without one.
    int SelectedAccount() const;
    bool FocusAccount(const QString& ANumber);
    // Rows of the grid after the filter "Tylko konta z uwagami".
    int RowCount() const;

    bool AddAccount();
    bool AddAnalytic();
    bool EditAccount();
    bool DeleteAccount();
    bool CheckMarkers();
    bool ApplyTemplate();
    bool Print();

    const TKrYear& Year() const { return FYear; }
    const TKrYears& Years() const { return FYears; }
    const TKrAccounts& Accounts() const { return FAccounts; }
    const QList<TKrMarkerIssue>& Issues() const { return FIssues; }
    bool CanChange() const { return FCanChange; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    QCheckBox* IssuesOnlyCheck() const { return FIssuesOnly; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddAccountButton() const { return FAddButton; }
    QPushButton* AddAnalyticButton() const { return FAddAnalyticButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* TemplateButton() const { return FTemplateButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    TKrAccountEditorFunc& AccountEditor() { return FAccountEditor; }
    TKrTemplateChooserFunc& TemplateChooser() { return FTemplateChooser; }
    TKrConfirmFunc& Confirm() { return FConfirm; }
    TKrPrintProc& PrintProc() { return FPrintProc; }
    QWidget* InitialFocus() override;

private:
    void FillGrid();
    void UpdateButtons();
    bool RunAccountEditor(TKrAccount& AAccount, qint32 AFallbackId);

    TKrRepository* FRepository;
    TCompany FCompany;
    TKrAccess FAccess;
    TKrYears FYears;
    TKrYear FYear;
    TKrAccounts FAccounts;
    QList<TKrMarkerIssue> FIssues;
    bool FCanChange = false;
    bool FLoading = false;
    TFilterComboBox* FYearCombo = nullptr;
    QCheckBox* FIssuesOnly = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FAddAnalyticButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FTemplateButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    TKrAccountEditorFunc FAccountEditor;
    TKrTemplateChooserFunc FTemplateChooser;
    TKrConfirmFunc FConfirm;
    TKrPrintProc FPrintProc;
};

class TfrmKrChartTemplate : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrChartTemplate(QWidget* AOwner, const TCompany& ACompany, const TKrYear& AYear);
    // Starts at AKind; on OK writes the chosen kind into AKind.
    static bool Execute(const TCompany& ACompany, const TKrYear& AYear, TKrChartTemplateKind& AKind);
    // The chosen kind; kctTradeServices when nothing is chosen.
    TKrChartTemplateKind Kind() const;

    TFilterComboBox* TemplateCombo() const { return FTemplate; }
    QLabel* InfoLabel() const { return FInfo; }

private:
    void UpdateInfo();

    TFilterComboBox* FTemplate = nullptr;
    QLabel* FInfo = nullptr;
    QLabel* FPreview = nullptr;
};
