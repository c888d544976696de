/*
 * Declares a window of five tabs whose widgets are kept in arrays indexed by the TParentalTab
 * value, so one accessor or record method serves any tab. LoadAll, UpdateButtons and the add, edit
 * and delete methods are public, so the window can be driven from code as well as by its buttons.
 * Adding and editing go through replaceable editor functions that change a record in place and
 * answer whether it was stored. The window owns its parental rights repository, while the payroll
 * repository it is given must outlive it.
 */
#pragma once
// The parental data of one company's employees: each employee's protections on a chosen day with the
// breastfeeding breaks, and the pregnancy, breastfeeding, children and consent records kept in their
// dialogs.

#include "db/uCompany.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/contracts/windows/uPayrollEmploymentForm.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <array>
#include <functional>
#include <memory>

class TPayrollRepository;

// The values are array indexes starting at 0, so ptEmployees is slot 0 and ptConsents slot 4;
// reordering them moves every per-tab lookup.
enum class TParentalTab { ptEmployees, ptPregnancy, ptBreastfeeding, ptChildren, ptConsents };
// Must equal the number of TParentalTab values, since it sizes the per-tab arrays: the last value
// is 4, so the count is 5.
inline constexpr int ParentalTabCount = 5;

// Each edits its record in place; true when it was stored.
using TEmployeeChildEditorFunc = std::function<bool(TEmployeeChild&)>;
using TPregnancyEditorFunc = std::function<bool(TPregnancyPeriod&)>;
using TBreastfeedingEditorFunc = std::function<bool(TBreastfeedingPeriod&)>;
using TParentalConsentEditorFunc = std::function<bool(TParentalConsent&)>;

class TfrmParentalRights : public TPayrollEmploymentForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmParentalRights(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                       TDateTime AToday = 0);
    ~TfrmParentalRights() override;

    // The date edit's day, the window's today when it is empty.
    TDateTime StatusDate() const;
    void SetStatusDate(TDateTime ADate);
    // The tab is cast straight to an array index with no range check, here and in the accessors
    // below, and the slot is null until a widget has been put in it.
    TGridTableView* View(TParentalTab ATab) const { return FViews[int(ATab)]; }
    TLayoutGroup* Page(TParentalTab ATab) const { return FPages[int(ATab)]; }
    QLabel* HealthNote(TParentalTab ATab) const { return FHealthNotes[int(ATab)]; }
    QPushButton* AddButtonOf(TParentalTab ATab) const { return FAddButtons[int(ATab)]; }
    QPushButton* EditButtonOf(TParentalTab ATab) const { return FEditButtons[int(ATab)]; }
    QPushButton* DeleteButtonOf(TParentalTab ATab) const { return FDeleteButtons[int(ATab)]; }
    qint32 SelectedPersonId() const;
    bool SelectPerson(qint32 APersonId);
    // Focuses the record with that id on the tab's list.
    bool SelectRecord(TParentalTab ATab, qint32 AId);

    void LoadAll();
    void UpdateButtons();
    bool AddRecord(TParentalTab ATab);
    bool EditRecord(TParentalTab ATab);
    bool DeleteRecord(TParentalTab ATab);

    // Dereferences the owned pointer, so it may be called only once FRights has been created; the
    // reference ends with the window.
    TParentalRightsRepository& Rights() const { return *FRights; }
    const TParentalData& Data() const { return FData; }
    const TContractPersons& Employees() const { return FEmployees; }
    QLabel* SummaryLabel() const { return FSummary; }
    // Returns the stored function by non-const reference so that a caller can replace the dialog
    // with its own code, as the hub's test does before it calls AddRecord.
    TEmployeeChildEditorFunc& ChildEditor() { return FChildEditor; }
    TPregnancyEditorFunc& PregnancyEditor() { return FPregnancyEditor; }
    TBreastfeedingEditorFunc& BreastfeedingEditor() { return FBreastfeedingEditor; }
    TParentalConsentEditorFunc& ConsentEditor() { return FConsentEditor; }

private:
    void BuildEmployeesPage();
    void BuildRecordPage(TParentalTab ATab, const QString& ACaption, const QString& AHint, bool AHealthNote);
    TGridTableView* AddListGrid(TLayoutGroup* APage, TParentalTab ATab, const QString& AHint);
    void FillEmployees();
    void FillPregnancies();
    void FillBreastfeedings();
    void FillChildren();
    void FillConsents();
    // The new record is taken by value, which gives the editor a private copy to change in place.
    template <typename T>
    bool AddWith(TParentalTab ATab, T ARecord, const std::function<bool(T&)>& AEditor, const std::function<QString(const T&)>& AStatus);
    // The list is const while the editor needs a changeable record, so the record to edit has to
    // be copied out of the list first.
    template <typename T>
    bool EditWith(TParentalTab ATab, const QList<T>& ARecords, const std::function<bool(T&)>& AEditor);

    std::unique_ptr<TParentalRightsRepository> FRights;
    bool FLoading = false;
    TDateEdit* FDate = nullptr;
    QLabel* FSummary = nullptr;
    TAppGridSearch* FSearch = nullptr;
    TLayoutGroup* FTabs = nullptr;
    std::array<TLayoutGroup*, ParentalTabCount> FPages{};
    std::array<TGridTableView*, ParentalTabCount> FViews{};
    std::array<QPushButton*, ParentalTabCount> FAddButtons{};
    std::array<QPushButton*, ParentalTabCount> FEditButtons{};
    std::array<QPushButton*, ParentalTabCount> FDeleteButtons{};
    // Starts with five null pointers; a tab that gets no label keeps null here.
    std::array<QLabel*, ParentalTabCount> FHealthNotes{};
    TContractPersons FEmployees;
    TEmploymentContracts FContracts;
    TParentalData FData;
    TEmployeeChildEditorFunc FChildEditor;
    TPregnancyEditorFunc FPregnancyEditor;
    TBreastfeedingEditorFunc FBreastfeedingEditor;
    TParentalConsentEditorFunc FConsentEditor;
};
