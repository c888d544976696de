#pragma once
// The periods of one fiscal year with their document and buffer counts, the history of their closing and
// reopening, and the two actions on the focused period; reopening asks for a reason in its own dialog.

#include "db/uCompany.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/uKrYearHistoryForm.h"
#include "ui/uAppReasonForm.h"

#include <functional>

class QPushButton;
class TAppGridSearch;
class TFilterComboBox;

using TKrConfirmFunc = std::function<bool(const QString&)>;
// The reason for reopening the period; empty when the user cancelled.
using TKrReopenReasonFunc = std::function<QString(const TKrPeriod&)>;

class TfrmKrPeriodReopen : public TAppReasonForm {
    Q_OBJECT
public:
    TfrmKrPeriodReopen(QWidget* AOwner, const TKrPeriod& APeriod, const QString& ASubtitle);
};

class TfrmKrPeriods : public TKrYearHistoryForm {
    Q_OBJECT
public:
    TfrmKrPeriods(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                  const TKrJournalAccess& AAccess, qint32 AYearId);
    static void Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                        qint32 AYearId);

    void LoadData(qint32 ASelectId);
    void SelectYear(qint32 AYearId);
    int SelectedRow() const;
    bool SelectPeriod(int ANumber);
    bool ClosePeriod();
    bool ReopenPeriod();

    const TKrPeriodInfos& Infos() const { return FInfos; }
    const TKrPeriodHistories& History() const { return FHistory; }
    QPushButton* CloseButton() const { return FCloseButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }
    TKrConfirmFunc& Confirm() { return FConfirm; }
    TKrReopenReasonFunc& ReasonFunc() { return FReasonFunc; }

private:
    void UpdateButtons();

    TKrJournalRepository* FRepository;
    TCompany FCompany;
    TKrJournalAccess FAccess;
    TKrPeriodInfos FInfos;
    TKrPeriodHistories FHistory;
    QPushButton* FCloseButton = nullptr;
    QPushButton* FReopenButton = nullptr;
    TKrConfirmFunc FConfirm;
    TKrReopenReasonFunc FReasonFunc;
};
