#pragma once
// The base of the teachers' record dialogs (the store, the user and the edit right, the contract list, the
// footer, the store's refusals in the status line) and the two dialogs that carry the load rules: a teacher's
// data of an employment contract and the weekly plan with its lessons.

#include "payroll/teachers/uTeacherRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <array>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// "Nowak Anna - UP/1/2025 (od 01.09.2025)" for pickers.
QString EmploymentContractCaption(const TEmploymentContract& AContract);

class TTeacherRecordForm : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the store (not owned).
    TTeacherRecordForm(QWidget* AOwner, TTeacherRepository* ATeachers, const QString& ATitle, const QString& ASubtitle,
                       const QString& AUserName, bool ACanEdit);

    // False without the edit right; else the dialog's read, check and save, the store's refusals in the status line.
    bool Save();

    const TEmploymentContracts& Contracts() const { return FContracts; }
    TFilterComboBox* ContractCombo() const { return FContract; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    QLabel* InfoLabel() const { return FInfo; }
    bool CanEdit() const { return FCanEdit; }

protected:
    virtual bool SaveRecord() = 0;
    QWidget* InitialFocus() override;

    void AddContractCombo(TLayoutGroup* AParent, qint32 ACompanyId, qint32 AContractId);
    void AddFooter();
    void EnableEditors(std::initializer_list<QWidget*> AControls);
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
    // The model's rule on the record, then the store's save; false with the message shown.
    template <typename T>
    bool StoreRecord(T& AField, T ARecord, const QString& AMessage, void (TTeacherRepository::*ASave)(T&, const QString&))
    {
        if (!AMessage.isEmpty()) {
            SetStatus(AMessage, true);
            return false;
        }
        (FTeachers->*ASave)(ARecord, FUserName);
        AField = ARecord;
        return true;
    }
    // One modal run; the caller's record changes only after a save.
    template <typename TForm, typename TRecord>
    static bool RunModal(TTeacherRepository* ATeachers, TRecord& ARecord, const QString& AUserName, bool ACanEdit,
                         const TRecord& (TForm::*AStored)() const)
    {
        EnsureAppTheme();
        TForm form(nullptr, ATeachers, ARecord, AUserName, ACanEdit);
        if (form.exec() != mrOk)
            return false;
        ARecord = (form.*AStored)();
        return true;
    }
    // The caption and the hint of the explanation label.
    void ShowInfo(const QString& AText);

    TTeacherRepository* FTeachers;
    QString FUserName;
    bool FCanEdit;
    TEmploymentContracts FContracts;
    TFilterComboBox* FContract = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmTeacherContract : public TTeacherRecordForm {
    Q_OBJECT
public:
    TfrmTeacherContract(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherContract& ATeacher, const QString& AUserName,
                        bool ACanEdit);
    // True after a save; ATeacher then holds the stored record.
    static bool Execute(TTeacherRepository* ATeachers, TTeacherContract& ATeacher, const QString& AUserName, bool ACanEdit);
    TTeacherContract ReadTeacher() const;
    void UpdatePreview();

    const TTeacherContract& Teacher() const { return FTeacher; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    TFilterComboBox* PostCombo() const { return FPost; }
    TNumberEdit* BaseEdit() const { return FBase; }
    TFilterComboBox* ChangeCombo() const { return FChange; }
    TNumberEdit* PensumEdit() const { return FPensum; }
    QLineEdit* BasisEdit() const { return FBasis; }
    TNumberEdit* SalaryEdit() const { return FSalary; }
    TNumberEdit* AllowanceEdit() const { return FAllowance; }
    QCheckBox* AllowanceCheck() const { return FAllowanceInRate; }
    TNumberEdit* LessonEdit() const { return FLesson; }

protected:
    bool SaveRecord() override;

private:
    void ApplyPostRule();
    void ApplyLoadRule();
    bool LoadUnchanged() const;

    TTeacherContract FTeacher;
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

class TfrmTeacherPlan : public TTeacherRecordForm {
    Q_OBJECT
public:
    TfrmTeacherPlan(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherPlan& APlan, const QString& AUserName, bool ACanEdit);
    static bool Execute(TTeacherRepository* ATeachers, TTeacherPlan& APlan, const QString& AUserName, bool ACanEdit);
    TTeacherPlan ReadPlan() const;
    bool AddLesson();
    bool DeleteLesson();
    void UpdatePreview();

    const TTeacherPlan& Plan() const { return FPlan; }
    TDateEdit* FromEdit() const { return FFrom; }
    // 1 = Monday .. 7 = Sunday.
    TNumberEdit* HoursEdit(int ADay) const { return FHours[ADay]; }
    const TTeacherLessons& Lessons() const { return FLessons; }
    TFilterComboBox* LessonDayCombo() const { return FLessonDay; }
    QLineEdit* LessonStartEdit() const { return FLessonStart; }
    QLineEdit* LessonEndEdit() const { return FLessonEnd; }
    TGridTableView* LessonView() const { return FLessonView; }

protected:
    bool SaveRecord() override;

private:
    void FillLessons();

    TTeacherPlan FPlan;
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
