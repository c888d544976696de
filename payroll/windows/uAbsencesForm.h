#pragma once
// Employees' absences: the company's list with the pay of each absence, every employee's leave card and the
// leave adjustments of a year (TfrmAbsences); one absence entered while its days are classified and priced
// on screen (TfrmAbsence); one leave adjustment added (TfrmLeaveAdjustment).

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"
#include "ui/uAppCodeForm.h"

#include <QHash>
#include <QList>
#include <functional>

class TLayoutGroup;

struct TLeaveCard {
    TContractPerson Person;
    TLeaveYear Leave;
};
using TLeaveCards = QList<TLeaveCard>;

// One row of the absence's preview: a run of consecutive days paid alike.
struct TAbsenceSegment {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int Days = 0;
    TAbsencePay Pay = TAbsencePay::apNone;
    bool DayOff = false;
    bool Hospital = false;
    bool Rehabilitation = false;
    Currency Rate;
    Currency Base;
    Currency DailyPay; // for days paid like leave the hourly rate
    Currency Amount;
};
using TAbsenceSegments = QList<TAbsenceSegment>;

using TAbsenceEditorFunc = std::function<bool(TAbsence&)>;
using TLeaveAdjustmentEditorFunc = std::function<bool(TLeaveAdjustment&)>;
using TAbsenceImportFunc = std::function<bool()>;
using TAbsenceDocumentProc = std::function<void(const TPrintDocument&)>;
// Another module's comment on an absence; empty for none.
using TAbsenceNoticeFunc = std::function<QString(TPayrollRepository& ARepository, const TAbsence& AAbsence)>;
// The e-ZLA import window of the module above this one: True when at least one certificate was saved.
using TAbsenceEzlaImportFunc =
    std::function<bool(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess)>;

class TfrmAbsence : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmAbsence(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TAbsence& AAbsence,
                const TPayrollAccess& AAccess);

    // Own Execute: works under the payroll rights (TPayrollAccess), not a user name and one edit flag.
    static bool Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TAbsence& AAbsence, const TPayrollAccess& AAccess);

    // Asked once for a stored absence, and for the absence while it is typed.
    static TAbsenceNoticeFunc& SavedAbsenceNotice();
    static TAbsenceNoticeFunc& EditedAbsenceNotice();
    // The slot's answer trimmed; empty for an empty slot or a provider that failed (logged).
    static QString AbsenceNoticeText(const TAbsenceNoticeFunc& AProvider, TPayrollRepository& ARepository, const TAbsence& AAbsence);

    static bool IsDayOff(const TAbsenceDay& ADay);
    static int DaysCount(const TAbsence& AAbsence, const TAbsenceDays& ADays);
    static TAbsenceSegments Segments(const TAbsenceDays& ADays, bool APayerPays);
    static QString PayText(const TAbsenceDays& ADays);
    static QString SummaryText(const TAbsenceDays& ADays, bool APayerPays);
    static QString PrenatalExamText(TPayrollRepository* ARepository, const TAbsence& AAbsence);
    static QString LeaveText(const TLeaveYear& ALeave);

    TAbsence ReadAbsence() const;
    bool Save();
    void UpdatePreview();

    const TAbsence& Absence() const { return FAbsence; }
    const TAbsenceDays& Days() const { return FDays; }
    const TAbsenceSegments& PreviewSegments() const { return FSegments; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const;

protected:
    QWidget* InitialFocus() override;

private:
    void BuildLayout();
    void FillControls();
    void UpdateFieldStates();
    void UpdateInfo();
    void Changed();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TAbsence FAbsence;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    TAbsenceDays FDays;
    TAbsenceSegments FSegments;
    bool FPayerPays = false;
    QString FSourceText;
    TLayoutGroup* FTabs = nullptr;
    QLabel* FInfo = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QLineEdit* FCertificate = nullptr;
    TDateEdit* FHospitalFrom = nullptr;
    TDateEdit* FHospitalTo = nullptr;
    QCheckBox* FPriorProgram = nullptr;
    TNumberEdit* FBase = nullptr;
    TFilterComboBox* FMaternity = nullptr;
    TDateEdit* FCompensation = nullptr;
    TFilterComboBox* FOtherTitles = nullptr;
    TNumberEdit* FOtherBenefit = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TGridTableView* FPreview = nullptr;
    QLabel* FSummary = nullptr;
};

class TfrmLeaveAdjustment : public TAppRecordDialogOf<TfrmLeaveAdjustment, TLeaveAdjustment> {
    Q_OBJECT
public:
    TfrmLeaveAdjustment(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TLeaveAdjustment& AAdjustment,
                        const QString& AUserName);

    TLeaveAdjustment ReadAdjustment() const;

protected:
    QWidget* InitialFocus() override;
    bool DoSave() override;

private:
    TPayrollRepository* FRepository = nullptr;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TNumberEdit* FHours = nullptr;
    QLineEdit* FDescription = nullptr;
};

class TfrmAbsences : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmAbsences(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                 TDateTime AToday);

    // Filled by the import module when it registers its windows; while empty there is no import.
    static TAbsenceEzlaImportFunc& DefaultEzlaImporter();

    void LoadAbsences(int ASelectId);
    int SelectedIndex() const;
    bool SelectAbsence(int AId);
    bool AddAbsence();
    bool EditAbsence();
    bool DeleteAbsence();
    bool ImportEzla();
    bool PrintZ3();
    void SetLeaveYear(int AYear);
    void LoadLeave();
    bool AddAdjustment();
    bool DeleteAdjustment();

    const TAbsences& Items() const { return FItems; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;
    TAppDateRangeFilter* DateFilter() const { return FDateFilter; }
    QTabWidget* Tabs() const;
    const TLeaveCards& Cards() const { return FCards; }
    const TLeaveAdjustments& Adjustments() const { return FAdjustments; }

    TAbsenceEditorFunc Editor;
    TLeaveAdjustmentEditorFunc AdjustmentEditor;
    TContractConfirmFunc Confirm;
    TAbsenceImportFunc EzlaImporter;
    TAbsenceDocumentProc ShowDocument;

protected:
    QWidget* InitialFocus() override;

private:
    void UpdateButtons();
    int LeaveYearValue() const;
    TAbsenceDays DaysOf(qint32 AAbsenceId) const;
    // APersonDays: the days of persons read in the same load, which the cards then do not read again.
    void LoadLeaveCards(const QHash<qint32, TAbsenceDays>& APersonDays);

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    TDateTime FToday = 0;
    bool FCanEdit = false;
    bool FLoading = false;
    TAbsences FItems;
    // The days of the persons listed, by absence: the rows and the summary look their days up.
    QHash<qint32, TAbsenceDays> FAbsenceDays;
    TLeaveCards FCards;
    TLeaveAdjustments FAdjustments;
    TLayoutGroup* FTabs = nullptr;
    TAppDateRangeFilter* FDateFilter = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QPushButton* FZ3Button = nullptr;
    TFilterComboBox* FYear = nullptr;
    TGridTableView* FCardView = nullptr;
    QPushButton* FAddAdjustmentButton = nullptr;
    QPushButton* FDeleteAdjustmentButton = nullptr;
    TGridTableView* FAdjustmentView = nullptr;
    QLabel* FAdjustmentLabel = nullptr;
};
