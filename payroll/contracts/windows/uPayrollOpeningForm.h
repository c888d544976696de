#pragma once
// An employee's year-to-date figures brought from the program used before the transition, one year at a
// time: income and tax, the pension base, sickness, leave and time off. Saving recalculates the person's
// draft payroll lists.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollOpening.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <utility>
#include <vector>

class TPayrollRepository;

class TfrmPayrollOpening : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmPayrollOpening(QWidget* AOwner, TPayrollRepository* ARepository, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                       const QString& AUserName, bool ACanEdit, TDateTime AToday = 0);
    // Own Execute: a person's year-to-date figures, year by year, no one record to hand back.
    static bool Execute(TPayrollRepository* ARepository, qint32 ACompanyId, qint32 APersonId, const QString& APersonName,
                        const QString& AUserName, bool ACanEdit);

    void LoadYear(int AYear);
    TPayrollOpening EditedOpening() const;
    bool Save();
    bool DeleteOpening();

    const TPayrollOpening& Opening() const { return FOpening; }
    // Asked before "Usuń" deletes; No is the default answer.
    TContractConfirmFunc& ConfirmDelete() { return FConfirmDelete; }

protected:
    QWidget* InitialFocus() override;

private:
    TNumberEdit* AddMoney(TLayoutGroup* AParent, const QString& ACaption);
    TNumberEdit* AddCount(TLayoutGroup* AParent, const QString& ACaption, int ADecimals, double AMax, int AWidth = 80);
    // The editors of the opening's amounts and of its day counts, each beside its member.
    std::vector<std::pair<TNumberEdit*, Currency TPayrollOpening::*>> AmountEditors() const;
    std::vector<std::pair<TNumberEdit*, qint32 TPayrollOpening::*>> DayEditors() const;
    void ShowOpening();
    void YearChanged();
    void DeleteClicked();

    TPayrollRepository* FRepository;
    qint32 FCompanyId;
    qint32 FPersonId;
    QString FUserName;
    bool FCanEdit;
    TDateTime FToday;
    TPayrollOpening FOpening;
    bool FLoading = false;
    TContractConfirmFunc FConfirmDelete;
    QList<QWidget*> FEditors;
    TNumberEdit* FYear = nullptr;
    TDateEdit* FTransition = nullptr;
    QLabel* FStateInfo = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TNumberEdit* FRevenue = nullptr;
    TNumberEdit* FCosts = nullptr;
    TNumberEdit* FCopyrightRevenue = nullptr;
    TNumberEdit* FCopyrightCosts = nullptr;
    TNumberEdit* FTaxBase = nullptr;
    TNumberEdit* FAdvance = nullptr;
    TNumberEdit* FSocialDeducted = nullptr;
    TNumberEdit* FHealth = nullptr;
    TNumberEdit* FExempt = nullptr;
    TFilterComboBox* FRelief = nullptr;
    TNumberEdit* FSocialExempt = nullptr;
    TNumberEdit* FPensionBase = nullptr;
    TNumberEdit* FOvertime = nullptr;
    TNumberEdit* FSickDays = nullptr;
    TDateEdit* FIncapacityFrom = nullptr;
    TNumberEdit* FBenefitDays = nullptr;
    QCheckBox* FBenefitZus = nullptr;
    TNumberEdit* FLeaveHours = nullptr;
    TNumberEdit* FOnDemandDays = nullptr;
    TNumberEdit* FChildCareHours = nullptr;
    TNumberEdit* FForceMajeureHours = nullptr;
    TNumberEdit* FCarerDays = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
