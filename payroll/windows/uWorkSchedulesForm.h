#pragma once
// Working time of one employee: the schedule of the settlement period holding the chosen month, filled
// from a shift pattern within the parental protections, checked against the labour code and saved; the
// month's record card with the actual time of a single day; both printed. Beside it the two day dialogs
// and the parsers of times and lengths they share.

#include "db/uCompany.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uParentalRights.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/model/uScheduleChecks.h"
#include "payroll/model/uWorkTimeRecord.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <functional>
#include <memory>

using TScheduleDayEditorFunc = std::function<bool(TScheduleDay& ADay)>;
using TWorkRecordEditorFunc =
    std::function<bool(TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool& ADelete)>;
using TWorkTimeDocumentProc = std::function<void(const TPrintDocument& ADocument)>;

// "poniedziałek" ... "niedziela".
QString WeekDayName(TDateTime ADate);
// "7", "7:00" or "7.00"; hours up to 23.
bool ParseTimeOfDay(const QString& AText, int& AMinute);
// "7:30" or decimal hours ("7,5", "7.5"), at most 24 hours.
bool ParseDuration(const QString& AText, int& AMinutes);
// 450 minutes give "7,5" under Polish settings.
QString HoursInputText(int AMinutes);
// The parental check of each planned work day; a consent warning is given once per check.
TScheduleDayCheck ParentalDayCheck(const TParentalData& AParental, const TScheduleSettings& ASettings);

// Edits a day in memory: the schedule window stores it.
class TfrmScheduleDay : public TAppRecordDialogOf<TfrmScheduleDay, TScheduleDay> {
    Q_OBJECT
public:
    TfrmScheduleDay(QWidget* AOwner, const TScheduleDay& ADay);
    bool ReadDay(TScheduleDay& ADay);

protected:
    bool DoSave() override;

private:
    void UpdateFields();

    TFilterComboBox* FKind;
    QLineEdit* FStart;
    QLineEdit* FDuration;
    QLineEdit* FNotes;
};

class TfrmWorkRecordDay : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmWorkRecordDay(QWidget* AOwner, const TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool AShowBreaks);
    // Own Execute: edits a day in memory and hands back also a request to delete it.
    static bool Execute(TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool& ADelete, bool AShowBreaks);
    bool ReadRecord(TWorkRecordDay& ARecord);

    const TWorkRecordDay& WorkRecord() const { return FRecord; }
    bool DeleteRequested() const { return FDelete; }
    bool ShowBreaks() const { return FShowBreaks; }

private:
    TWorkRecordDay FRecord;
    bool FDelete = false;
    bool FShowBreaks;
    QLineEdit* FStart;
    QLineEdit* FDuration;
    QLineEdit* FBreaks;
    QLineEdit* FNotes;
    QPushButton* FScheduleButton = nullptr;
};

class TfrmWorkSchedules : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmWorkSchedules(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                      TDateTime AToday);
    ~TfrmWorkSchedules() override;

    void SelectPerson(qint32 APersonId);
    void SelectMonth(int AYear, int AMonth);
    void LoadSchedule();
    TScheduleLimits ParentalLimits() const;
    int SuggestedOffset(int APattern);
    TScheduleProblems Validate();
    bool FillPattern(int APattern, int AOffset);
    bool EditDay(TDateTime ADate);
    bool SaveSchedule();
    bool EditRecord(TDateTime ADate);
    void PrintSchedule();
    void PrintCard();

    const TScheduleDays& Days() const { return FDays; }
    const TScheduleProblems& Problems() const { return FProblems; }
    const TWorkTimeCard& Card() const { return FCard; }
    TParentalRightsRepository* Rights() const { return FRights.get(); }
    const TParentalData& Parental() const { return FParental; }
    const TSettlementPeriod& Period() const { return FPeriod; }
    const TScheduleSettings& Settings() const { return FSettings; }
    TDateTime DateFrom() const { return FFrom; }
    TDateTime DateTo() const { return FTo; }
    bool Dirty() const { return FDirty; }
    TGridTableView* View() const { return FView; }
    TGridTableView* ProblemView() const { return FProblemView; }
    QTabWidget* Tabs() const;
    QLabel* SummaryLabel() const { return FSummary; }

    TScheduleDayEditorFunc& DayEditor() { return FDayEditor; }
    TWorkRecordEditorFunc& RecordEditor() { return FRecordEditor; }
    TContractConfirmFunc& Confirmation() { return FConfirm; }
    TWorkTimeDocumentProc& ShowDocument() { return FShowDocument; }

private:
    qint32 SelectedPersonId() const;
    TDateTime SelectedMonthStart() const;
    TScheduleDay DayAt(TDateTime ADate) const;
    void PutDay(const TScheduleDay& ADay);
    TScheduleDays DaysInRange() const;
    QString PersonName() const;
    void ShowSchedule();
    void ShowCard();
    void UpdateButtons();
    void FillOffsets();
    void ChoiceChanged();
    void NightChanged();
    void EditFocusedDay();
    void EditFocusedRecord();

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit;
    TDateTime FToday;
    bool FLoading = true;
    // The list positions of the loaded schedule, put back when the user keeps its unsaved changes.
    int FLoadedPerson = -1;
    int FLoadedYear = -1;
    int FLoadedMonth = -1;
    TContractPersons FPersons;
    TFilterComboBox* FPersonCombo;
    TFilterComboBox* FYearCombo;
    TFilterComboBox* FMonthCombo;
    TFilterComboBox* FNightCombo;
    TAppGridSearch* FGridSearch;
    QLabel* FSettingsLabel;
    TLayoutGroup* FTabs;
    TFilterComboBox* FPatternCombo;
    TFilterComboBox* FOffsetCombo;
    QPushButton* FFillButton;
    QPushButton* FEditDayButton;
    QPushButton* FSaveButton;
    QPushButton* FPrintScheduleButton;
    TGridTableView* FView;
    TGridTableView* FProblemView;
    TLayoutGroup* FProblemsTab;
    QLabel* FSummary;
    TGridTableView* FCardView;
    QLabel* FCardSummary;
    QPushButton* FRecordButton;
    QPushButton* FPrintCardButton;
    bool FHasContract = false;
    TScheduleSettings FSettings;
    TSettlementPeriod FPeriod;
    TDateTime FFrom = 0;
    TDateTime FTo = 0;
    QList<TDateTime> FDates;
    TScheduleDays FDays;
    bool FDirty = false;
    TScheduleProblems FProblems;
    TWorkTimeCard FCard;
    std::unique_ptr<TParentalRightsRepository> FRights;
    TParentalData FParental;
    bool FShowRecordBreaks = false;
    TScheduleDayEditorFunc FDayEditor;
    TWorkRecordEditorFunc FRecordEditor;
    TContractConfirmFunc FConfirm;
    TWorkTimeDocumentProc FShowDocument;
};
