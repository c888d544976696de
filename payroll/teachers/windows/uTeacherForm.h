#pragma once
// The base of the teachers' record dialogs (the store, the user and the edit right, the contract list, the
// footer, the store's refusals in the status line) and the two dialogs that carry the load rules: a teacher's
// data of an employment contract and the weekly plan with its lessons.

#include "payroll/teachers/uTeacherRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <array>
#include <initializer_list>

// "Nowak Anna - UP/1/2025 (od 01.09.2025)" for pickers.
QString EmploymentContractCaption(const TEmploymentContract& AContract);

class TTeacherRecordForm : public TAppRecordDialog {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the store (not owned).
    TTeacherRecordForm(QWidget* AOwner, TTeacherRepository* ATeachers, const QString& ATitle, const QString& ASubtitle,
                       const QString& AUserName, bool ACanEdit);

    const TEmploymentContracts& Contracts() const { return FContracts; }

protected:
    QWidget* InitialFocus() override;

    void AddContractCombo(TLayoutGroup* AParent, qint32 ACompanyId, qint32 AContractId);
    bool SelectedContract(TEmploymentContract& AContract) const;
    // The chosen contract's id and person into the record, 0 and 0 without a choice.
    template <typename T>
    void ReadContract(T& ARecord) const
    {
        TEmploymentContract c;
        SelectedContract(c);
        ARecord.ContractId = c.Id;
        ARecord.PersonId = c.PersonId;
    }
    // The list's item as a member of its enumeration; the first member outside the list.
    template <typename E>
    static E ItemOf(const QComboBox* ACombo, int ACount)
    {
        const int index = ComboIndex(ACombo);
        return static_cast<E>(index >= 0 && index < ACount ? index : 0);
    }
    static int ComboIndex(const QComboBox* ACombo);
    // The caption and the hint of the explanation label.
    void ShowInfo(const QString& AText);

    TTeacherRepository* FTeachers;
    TEmploymentContracts FContracts;
    TFilterComboBox* FContract = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmTeacherContract : public TAppRecordDialogOf<TfrmTeacherContract, TTeacherContract, TTeacherRecordForm> {
    Q_OBJECT
public:
    TfrmTeacherContract(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherContract& ATeacher, const QString& AUserName,
                        bool ACanEdit);
    TTeacherContract ReadTeacher() const;
    void UpdatePreview();

    TDateEdit* FromEdit() const { return FFrom; }

protected:
    bool DoSave() override;

private:
    void ApplyPostRule();
    void ApplyLoadRule();
    bool LoadUnchanged() const;

    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TFilterComboBox* FPost = nullptr;
    QLineEdit* FPostName = nullptr;
    TNumberEdit* FBase = nullptr;
    TFilterComboBox* FChange = nullptr;
    TNumberEdit* FPensum = nullptr;
    QLineEdit* FBasis = nullptr;
    TFilterComboBox* FSchool = nullptr;
    QCheckBox* FFourDays = nullptr;
    TNumberEdit* FSalary = nullptr;
    TNumberEdit* FAllowance = nullptr;
    QCheckBox* FAllowanceInRate = nullptr;
    QCheckBox* FConsent = nullptr;
    QCheckBox* FVocational = nullptr;
    TNumberEdit* FLesson = nullptr;
    TNumberEdit* FOther = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
};

// "Pn" .. "Nd" for 1 = Monday .. 7 = Sunday.
QString TeacherWeekdayName(int ADay);

class TfrmTeacherPlan : public TAppRecordDialogOf<TfrmTeacherPlan, TTeacherPlan, TTeacherRecordForm> {
    Q_OBJECT
public:
    TfrmTeacherPlan(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherPlan& APlan, const QString& AUserName, bool ACanEdit);
    TTeacherPlan ReadPlan() const;
    bool AddLesson();
    bool DeleteLesson();
    void UpdatePreview();

    TDateEdit* FromEdit() const { return FFrom; }
    // 1 = Monday .. 7 = Sunday.
    TNumberEdit* HoursEdit(int ADay) const { return FHours[ADay]; }
    const TTeacherLessons& Lessons() const { return FLessons; }
    TGridTableView* LessonView() const { return FLessonView; }

protected:
    bool DoSave() override;

private:
    void FillLessons();

    TDateEdit* FFrom = nullptr;
    std::array<TNumberEdit*, 8> FHours{};
    TTeacherLessons FLessons;
    TFilterComboBox* FLessonDay = nullptr;
    QLineEdit* FLessonStart = nullptr;
    QLineEdit* FLessonEnd = nullptr;
    TGridTableView* FLessonView = nullptr;
    QPushButton* FLessonAdd = nullptr;
    QPushButton* FLessonDelete = nullptr;
};
