#pragma once
// The teachers window of one company and one month: the teacher data of employment contracts, the weekly
// plans, the month's results that payroll pays, the month's substitutions and entries, one teacher's work card,
// the school's days without classes and the annual leave written into the school holidays; every record is
// edited in its dialog and stored by the teachers' store.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "ui/print/uPrintDocument.h"
#include "payroll/contracts/windows/uPayrollEmploymentForm.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <array>
#include <functional>
#include <memory>

class TGridColumn;
class TPayrollRepository;

enum class TTeacherTab { ttTeachers, ttPlans, ttMonth, ttRecords, ttCard, ttCardDays, ttFreeDays, ttHolidays };
inline constexpr int TeacherTabCount = 8;

// Each edits its record in place; true when it was stored.
using TTeacherContractEditorFunc = std::function<bool(TTeacherContract&)>;
using TTeacherPlanEditorFunc = std::function<bool(TTeacherPlan&)>;
using TTeacherEntryEditorFunc = std::function<bool(TTeacherEntry&)>;
using TTeacherSubstitutionEditorFunc = std::function<bool(TTeacherSubstitution&)>;
using TTeacherFreeDayEditorFunc = std::function<bool(TTeacherFreeDay&)>;
using TTeacherDocumentProc = std::function<void(const TPrintDocument&)>;

// Hours (",0.##") and zloty (",0.00") columns; without ASum the column stays out of the footer sums.
TGridColumn* AddHoursColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASum);
TGridColumn* AddAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASum);

class TfrmTeachers : public TPayrollEmploymentForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the payroll repository (not owned).
    TfrmTeachers(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                 TDateTime AToday = 0);
    ~TfrmTeachers() override;

    int SelectedYear() const;
    int SelectedMonth() const;
    void SetMonth(int AYear, int AMonth);
    TDateTime StatusDate() const;
    TLayoutGroup* Page(TTeacherTab ATab) const { return FPages[int(ATab)]; }
    void LoadAll();
    qint32 SelectedContractId() const;

    bool AddTeacher();
    bool EditTeacher();
    bool DeleteTeacher();
    bool AddPlan();
    bool EditPlan();
    bool DeletePlan();
    bool AddSubstitution();
    bool AddEntry();
    bool EditRecord();
    bool DeleteRecord();
    bool AddFreeDay();
    bool EditFreeDay();
    bool DeleteFreeDay();

    // The work card of the contract's month result on the page "Karta pracy"; false without one.
    bool ShowCard(qint32 AContractId);
    // The chosen teacher's month result; HasTeacher false when none is chosen.
    TTeacherMonth CardMonth() const;
    bool PrintCard();

    // False when the id is not among the holiday periods.
    bool SelectHoliday(qint32 AFreeDayId);
    // True when at least one absence was written.
    bool ApplyHolidayLeave();

    TTeacherRepository& Teachers() const { return *FTeachers; }
    QLabel* Summary() const { return FSummary; }
    TGridTableView* TeacherView() const { return FTeacherView; }
    TGridTableView* PlanView() const { return FPlanView; }
    TGridTableView* MonthView() const { return FMonthView; }
    TGridTableView* RecordView() const { return FRecordView; }
    TGridTableView* FreeDayView() const { return FFreeDayView; }
    TAppDateRangeFilter* FreeDates() const { return FFreeDates; }
    const TTeacherContracts& TeacherList() const { return FTeacherList; }
    const TTeacherPlans& Plans() const { return FPlans; }
    const TTeacherMonths& Months() const { return FMonths; }
    const TTeacherEntries& Entries() const { return FEntries; }
    const TTeacherSubstitutions& Substitutions() const { return FSubstitutions; }
    const TTeacherFreeDays& FreeDays() const { return FFreeDays; }
    TFilterComboBox* CardCombo() const { return FCardCombo; }
    QLabel* CardLabel() const { return FCardLabel; }
    QLabel* CardDaysLabel() const { return FCardDaysLabel; }
    QPushButton* PrintButton() const { return FPrintButton; }
    TGridTableView* WeekView() const { return FWeekView; }
    TGridTableView* DayView() const { return FDayView; }
    TFilterComboBox* HolidayCombo() const { return FHolidayCombo; }
    QPushButton* HolidayButton() const { return FHolidayButton; }
    QLabel* HolidayLabel() const { return FHolidayLabel; }
    TGridTableView* HolidayView() const { return FHolidayView; }
    const TTeacherFreeDays& HolidayList() const { return FHolidayList; }
    const TTeacherHolidayRows& HolidayRows() const { return FHolidayRows; }
    // "Dodaj" of the teachers, plans and free days, then "Dodaj zastępstwo" and "Dodaj niezrealizowane / korektę".
    const QList<QPushButton*>& AddButtons() const { return FAddButtons; }
    // "Edytuj" and "Usuń" of the teachers, plans, month entries and free days.
    const QList<QPushButton*>& EditButtons() const { return FEditButtons; }
    const QList<QPushButton*>& DeleteButtons() const { return FDeleteButtons; }

    TContractConfirmFunc& ConfirmApply() { return FConfirmApply; }
    TTeacherDocumentProc& ShowDocument() { return FShowDocument; }
    TTeacherContractEditorFunc& ContractEditor() { return FContractEditor; }
    TTeacherPlanEditorFunc& PlanEditor() { return FPlanEditor; }
    TTeacherEntryEditorFunc& EntryEditor() { return FEntryEditor; }
    TTeacherSubstitutionEditorFunc& SubstitutionEditor() { return FSubstitutionEditor; }
    TTeacherFreeDayEditorFunc& FreeDayEditor() { return FFreeDayEditor; }

private:
    void BuildTeachersPage();
    void BuildPlansPage();
    void BuildMonthPage();
    void BuildRecordsPage();
    void BuildFreeDaysPage();
    void BuildCardPages();
    void BuildHolidayPage();
    TLayoutGroup* AddRecordTools(TLayoutGroup* APage, std::function<void()> AAdd, std::function<void()> AEdit, std::function<void()> ADelete);
    // A read-only list stretched over the rest of the page.
    TGridTableView* AddListGrid(TLayoutGroup* APage, const QString& AHint);
    // With the hidden id first; Enter and a double click run AEdit.
    TGridTableView* AddRecordGrid(TLayoutGroup* APage, const QString& AHint, std::function<void()> AEdit);
    void FillTeachers();
    void FillPlans();
    void FillMonth();
    void FillRecords();
    void FillFreeDays();
    // Sets the choice as loading, so its change handler does not fill the page as well; false without one.
    bool SelectQuietly(TFilterComboBox* ACombo, int AIndex);
    void FillCardChoice();
    void FillCard();
    void FillHolidayChoice();
    void FillHolidays();
    int ChosenHoliday() const;
    int HolidayDaysToWrite() const;
    QTabWidget* TabWidget() const;
    void LoadFreeDays();
    void UpdateButtons();
    bool RequireEdit();
    bool RequireDelete();
    void ShowSavedStatus(const QString& AText, const QString& AWarning);
    bool RunDelete(const QString& AQuestion, const std::function<void()>& ADelete, const QString& ADone);
    // After a dialog stored a record of a list: reload (unless the caller did), refocus it and say so.
    bool ShowSaved(TGridTableView* AView, qint32 AId, const QString& AStatus, bool AReload = true);
    // The focused record of the list in its dialog; AMissing without one.
    template <class TRecord>
    bool EditFocused(const QList<TRecord>& ARecords, TGridTableView* AView, const std::function<bool(TRecord&)>& AEditor,
                     const QString& AMissing, const QString& ADone);
    // The focused record of the list deleted after AQuestion about it; AMissing without one.
    template <class TRecord>
    bool DeleteFocused(const QList<TRecord>& ARecords, TGridTableView* AView, const QString& AMissing,
                       const std::function<QString(const TRecord&)>& AQuestion, const std::function<void(const TRecord&)>& ADelete,
                       const QString& ADone);
    TDateTime DefaultDay() const;
    bool InChosenMonth(TDateTime ADay) const;
    void Refocus(TGridTableView* AView, qint32 AId);
    // The focused record row's id and kind (1 substitution, 2 entry); false without one.
    bool FocusedRecord(qint32& AId, int& AKind) const;
    Currency HourRateOf(const TTeacherContract& ATeacher, const TEmploymentContracts& AContracts);

    std::unique_ptr<TTeacherRepository> FTeachers;
    bool FLoading = false;
    TDateEdit* FDate = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    std::array<TLayoutGroup*, TeacherTabCount> FPages{};
    TGridTableView* FTeacherView = nullptr;
    TGridTableView* FPlanView = nullptr;
    TGridTableView* FMonthView = nullptr;
    TGridTableView* FRecordView = nullptr;
    TGridTableView* FFreeDayView = nullptr;
    TGridTableView* FWeekView = nullptr;
    TGridTableView* FDayView = nullptr;
    TFilterComboBox* FCardCombo = nullptr;
    QLabel* FCardLabel = nullptr;
    QLabel* FCardDaysLabel = nullptr;
    QPushButton* FPrintButton = nullptr;
    qint32 FCardContract = 0; // the contract of the card shown last
    TAppDateRangeFilter* FFreeDates = nullptr;
    TFilterComboBox* FHolidayCombo = nullptr;
    QPushButton* FHolidayButton = nullptr;
    QLabel* FHolidayLabel = nullptr;
    TGridTableView* FHolidayView = nullptr;
    TTeacherFreeDays FHolidayList;
    TTeacherHolidayRows FHolidayRows;
    QList<QPushButton*> FAddButtons;
    QList<QPushButton*> FEditButtons;
    QList<QPushButton*> FDeleteButtons;
    TTeacherContracts FTeacherList;
    TTeacherPlans FPlans;
    TTeacherMonths FMonths;
    TTeacherEntries FEntries;
    TTeacherSubstitutions FSubstitutions;
    TTeacherFreeDays FFreeDays;
    TTeacherContractEditorFunc FContractEditor;
    TTeacherPlanEditorFunc FPlanEditor;
    TTeacherEntryEditorFunc FEntryEditor;
    TTeacherSubstitutionEditorFunc FSubstitutionEditor;
    TTeacherFreeDayEditorFunc FFreeDayEditor;
    TContractConfirmFunc FConfirmApply;
    TTeacherDocumentProc FShowDocument;
};
