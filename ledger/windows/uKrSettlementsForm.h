#pragma once
// The settlement items of the books (receivables on the Wn side, liabilities on the Ma side) with what is
// still open of each: pairing, compensation, due dates, removal of a manual pairing, aging, the contractor's
// balance and the printout of open items; with the amount and due-date dialogs the window asks through.

#include "db/uCompany.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrConfirmFunc = std::function<bool(const QString&)>;
using TKrPrintProc = std::function<void(const TPrintDocument&)>;
// Asks for the amount and date of a settlement; true when the user accepted.
using TKrSettlementAmountFunc = std::function<bool(const QString& AInfo, Currency& AAmount, TDateTime& ADate)>;
// Edits the due date and description of one item; true when the user accepted.
using TKrSettlementDueDateFunc = std::function<bool(TKrSettlement& ASettlement)>;

class TfrmKrSettlementAmount : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrSettlementAmount(QWidget* AOwner, const QString& ATitle, const QString& AInfo, Currency AAmount, TDateTime ADate);
    static bool Execute(const QString& ATitle, const QString& AInfo, Currency& AAmount, TDateTime& ADate);

    Currency Amount() const;
    TDateTime SelectedDate() const;
    bool Accept();

    TNumberEdit* AmountEdit() const { return FAmount; }
    TDateEdit* DateEdit() const { return FDate; }
    QWidget* InitialFocus() override;

private:
    TNumberEdit* FAmount = nullptr;
    TDateEdit* FDate = nullptr;
    Currency FMaxAmount;
};

class TfrmKrSettlementDueDate : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrSettlementDueDate(QWidget* AOwner, const TKrSettlement& ASettlement, const QString& ASubtitle);
    static bool Execute(TKrSettlement& ASettlement, const QString& ASubtitle);

    bool Accept();

    const TKrSettlement& Settlement() const { return FSettlement; }
    TDateEdit* DueDateEdit() const { return FDueDate; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QWidget* InitialFocus() override;

private:
    TKrSettlement FSettlement;
    TDateEdit* FDueDate = nullptr;
    QLineEdit* FDescription = nullptr;
};

// The open receivables and liabilities by age at a date: one section for each side with its totals.
TPrintDocument KrOpenSettlementsPrintDocument(const TKrAgingRows& AAging, const QString& ASubtitle, TDateTime AAsOfDate);

class TfrmKrSettlements : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrSettlements(QWidget* AOwner, TKrSettlementRepository* ARepository, const TCompany& ACompany,
                      const TKrSettlementAccess& AAccess, qint32 AYearId, TDateTime AAsOfDate);
    static void Execute(TKrSettlementRepository* ARepository, const TCompany& ACompany, const TKrSettlementAccess& AAccess,
                        qint32 AYearId);

    bool SelectAccount(const QString& ANumber);
    TKrSettlementFilter Filter() const;
    void LoadData(qint32 ASelectId);
    int SelectedRow() const;
    QList<qint32> SelectedIds() const;
    int SelectedClearing() const;
    TDateTime AsOfDate() const;

    bool PairSelected();
    bool CompensateSelected();
    bool EditDueDate();
    bool DeleteClearing();
    bool PrintAging();

    const TKrSettlements& Settlements() const { return FSettlements; }
    const TKrClearings& Clearings() const { return FClearings; }
    const TKrAgingRows& Aging() const { return FAging; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* AccountCombo() const { return FAccountCombo; }
    TFilterComboBox* KindCombo() const { return FKindCombo; }
    TDateEdit* DateEdit() const { return FDateEdit; }
    QCheckBox* OpenOnlyCheck() const { return FOpenOnly; }
    TAppGridSearch* Search() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    TGridTableView* ClearingsView() const { return FClearingsView; }
    TGridTableView* AgingView() const { return FAgingView; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* PairButton() const { return FPairButton; }
    QPushButton* CompensateButton() const { return FCompensateButton; }
    QPushButton* DueDateButton() const { return FDueDateButton; }
    QPushButton* DeletePairButton() const { return FDeletePairButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    TKrSettlementAmountFunc& AmountFunc() { return FAmountFunc; }
    TKrSettlementDueDateFunc& DueDateFunc() { return FDueDateFunc; }
    TKrConfirmFunc& Confirm() { return FConfirm; }
    TKrPrintProc& PrintProc() { return FPrintProc; }
    QWidget* InitialFocus() override;

private:
    TKrYear ChosenYear() const;
    void LoadAccounts();
    void LoadClearings();
    void UpdateSummary();
    void UpdateButtons();
    // The two selected items in selection order; false with the status message when it is not two.
    bool SelectedPair(TKrSettlement& AFirst, TKrSettlement& ASecond);
    using TKrPairText = std::function<QString(const TKrSettlement&, const TKrSettlement&)>;
    using TKrPairWrite = std::function<QString(const TKrSettlement&, const TKrSettlement&, Currency, TDateTime)>;
    // The selected pair, the amount and date asked with the text AInfo gives (the smaller remainder proposed, in the
    // currency of a currency item), the write, a reload on the first item and the status line AWrite returns.
    bool SettleSelected(const TKrPairText& AInfo, const TKrPairWrite& AWrite);
    bool ReportError(const std::exception& E);

    TKrSettlementRepository* FRepository;
    TCompany FCompany;
    TKrSettlementAccess FAccess;
    bool FLoading = false;
    TKrYears FYears;
    TKrAccounts FAccounts;
    TKrSettlements FSettlements;
    TKrClearings FClearings;
    TKrAgingRows FAging;
    TKrSettlementAmountFunc FAmountFunc;
    TKrSettlementDueDateFunc FDueDateFunc;
    TKrConfirmFunc FConfirm;
    TKrPrintProc FPrintProc;
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FAccountCombo = nullptr;
    TFilterComboBox* FKindCombo = nullptr;
    TDateEdit* FDateEdit = nullptr;
    QCheckBox* FOpenOnly = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FClearingsView = nullptr;
    TGridTableView* FAgingView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FPairButton = nullptr;
    QPushButton* FCompensateButton = nullptr;
    QPushButton* FDueDateButton = nullptr;
    QPushButton* FDeletePairButton = nullptr;
    QPushButton* FPrintButton = nullptr;
};
