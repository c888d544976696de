#pragma once
// The holiday benefit of an employer without a social fund: the year's setting and amount per full-time
// post within the fund's write-off, the employees entitled by their rest of at least 14 days with the
// amount proposed, the payout on a draft payroll list of a chosen month, and the benefits recorded.

#include "db/uCompany.h"
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/windows/uPayrollCompanyForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <QList>
#include <memory>

class TPayrollRepository;

class TfrmHolidayBenefits : public TPayrollCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmHolidayBenefits(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                        TDateTime AToday = 0);
    ~TfrmHolidayBenefits() override;

    // The chosen year, or the year of the window's day when the combo holds no number.
    int Year() const;
    void LoadAll();
    void FillPayrolls();
    // 0: the first list of the month with the employee.
    qint32 SelectedPayrollId() const;
    void UpdateButtons();
    int SelectedCandidateIndex() const;
    int SelectedBenefitIndex() const;
    bool SaveSettings();
    // The number of benefits saved (0 when none).
    int PayOutSelected();
    int PayOutAll();
    int PayOutPersons(const QList<qint32>& APersonIds);
    bool DeleteBenefit();

    THolidayBenefitRepository& Benefits() const { return *FBenefits; }
    const THolidayCandidates& Candidates() const { return FCandidates; }
    const THolidayBenefits& Paid() const { return FPaid; }

    TContractConfirmFunc& Confirm() { return FConfirm; }

private:
    void BuildCandidatesPage();
    void BuildPaidPage();
    void BuildSettingsPage();
    int PayYear() const;

    std::unique_ptr<THolidayBenefitRepository> FBenefits;
    bool FLoading = true;
    TFilterComboBox* FYear = nullptr;
    QCheckBox* FPays = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLabel* FWriteOff = nullptr;
    QPushButton* FSaveSettingsButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    TLayoutGroup* FTabs = nullptr;
    THolidayCandidates FCandidates;
    TGridTableView* FCandidateView = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TFilterComboBox* FPayroll = nullptr;
    TPayrolls FPayrolls;
    QPushButton* FPayOneButton = nullptr;
    QPushButton* FPayAllButton = nullptr;
    QLabel* FCandidateSummary = nullptr;
    TAppGridSearch* FCandidateSearch = nullptr;
    THolidayBenefits FPaid;
    TGridTableView* FPaidView = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QLabel* FPaidSummary = nullptr;
    TAppGridSearch* FPaidSearch = nullptr;
    TContractConfirmFunc FConfirm;
};
