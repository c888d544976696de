#pragma once
// Picks one lowest-level account of a fiscal year's chart: only such accounts take postings, so an
// account with sub-accounts is shown but refused.

#include "ledger/core/uKr.h"
#include "ui/uAppCodeForm.h"

#include <QList>

class TAppGridSearch;

class TfrmKrAccountPick : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrAccountPick(QWidget* AOwner, const QList<TKrAccount>& AAccounts, const TKrYear& AYear, const QString& ANumber);
    static bool Execute(const QList<TKrAccount>& AAccounts, const TKrYear& AYear, QString& ANumber);

    int SelectedRow() const;
    bool FocusNumber(const QString& ANumber);
    bool Choose();

    const QList<TKrAccount>& Accounts() const { return FAccounts; }
    const QString& Number() const { return FNumber; }
    TGridTableView* View() const { return FView; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QWidget* InitialFocus() override;

private:
    void ChooseAndClose();

    QList<TKrAccount> FAccounts;
    QList<bool> FLeaf;
    QString FNumber;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
};
