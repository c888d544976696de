#pragma once
// One person's wages of the months before the program: the list of months with their sums, added, edited
// and deleted one by one or read from the ZUS RCA reports of a KEDU file, and the dialog of one month.

#include "payroll/hr/windows/uEmployeeRecordsForm.h"
#include "payroll/storage/uWageHistory.h"
#include "ui/uAppFormWidgets.h"

#include <functional>
#include <memory>

// True when a file was chosen; the name then holds it.
using TWageHistoryFileFunc = std::function<bool(QString&)>;
using TWageHistoryMessageProc = std::function<void(const QString&)>;

class TfrmWageHistory : public TEmployeeRecordsForm<TWageHistoryMonth> {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmWageHistory(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                    const QString& APersonName, const TPayrollAccess& AAccess, TDateTime AToday = 0);
    ~TfrmWageHistory() override;
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId, const QString& APersonName,
                        const TPayrollAccess& AAccess);

    // ASelectId 0 keeps the focused month.
    void LoadMonths(qint32 ASelectId);
    bool SelectMonth(qint32 AId) { return SelectRecord(AId); }
    bool AddMonth();
    bool EditMonth();
    bool DeleteMonth();
    bool ImportRca();
    TWageHistoryImport ImportRcaFile(const QString& AFileName);

    TWageHistoryRepository* History() const { return FHistory.get(); }
    TWageHistoryFileFunc& FileFunc() { return FFileFunc; }
    TWageHistoryMessageProc& MessageProc() { return FMessageProc; }

private:
    void Reload(qint32 ASelectId) override { LoadMonths(ASelectId); }
    void UpdateButtons() override;

    std::unique_ptr<TWageHistoryRepository> FHistory;
    QPushButton* FRcaButton = nullptr;
    TWageHistoryFileFunc FFileFunc;
    TWageHistoryMessageProc FMessageProc;
};

class TfrmWageHistoryMonth : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the wage history (not owned).
    TfrmWageHistoryMonth(QWidget* AOwner, TWageHistoryRepository* AHistory, const TWageHistoryMonth& AMonth, const QString& AUserName,
                         bool ACanEdit);
    // True when the user saved; AMonth then holds the saved month with its id.
    // Own Execute: keeps "Zapisz" without the right and refuses with its own message, unlike the shared record dialog.
    static bool Execute(TWageHistoryRepository* AHistory, TWageHistoryMonth& AMonth, const QString& AUserName, bool ACanEdit);

    TWageHistoryMonth EditedMonth() const;
    bool Save();

    const TWageHistoryMonth& Month() const { return FMonth; }

    // "Składniki stałe (wypłacone):".
    QWidget* InitialFocus() override;

private:
    void ShowMonth();

    TWageHistoryRepository* FHistory;
    TWageHistoryMonth FMonth;
    QString FUserName;
    bool FCanEdit;
    TNumberEdit* FYear = nullptr;
    TFilterComboBox* FMonthNo = nullptr;
    QCheckBox* FFullMonth = nullptr;
    TNumberEdit* FNumerator = nullptr;
    TNumberEdit* FDenominator = nullptr;
    TNumberEdit* FFixed = nullptr;
    TNumberEdit* FDeduction = nullptr;
    TNumberEdit* FVariable = nullptr;
    TNumberEdit* FRequiredDays = nullptr;
    TNumberEdit* FWorkedDays = nullptr;
    TNumberEdit* FJustifiedDays = nullptr;
    TNumberEdit* FLeaveVariable = nullptr;
    TNumberEdit* FHours = nullptr;
    TFilterComboBox* FBonusPeriod = nullptr;
    TNumberEdit* FBonusAmount = nullptr;
    TDateEdit* FBonusFrom = nullptr;
    TDateEdit* FBonusTo = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QPushButton* FSaveButton = nullptr;
};
