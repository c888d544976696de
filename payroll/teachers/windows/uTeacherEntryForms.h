/*
 * Declares three dialogs of one shape: the constructor takes the record, a const Read method makes
 * a new one from the controls, and DoSave stores it. The control pointers start as null and are
 * set by the constructor, so the methods rely on a finished construction.
 */
#pragma once
// The teachers' month dialogs: a day's entry of unrealised hours, a correction or holiday work, an ad hoc
// substitution for an absent teacher, and a range of the school's days without classes.

#include "payroll/teachers/windows/uTeacherForm.h"

class TfrmTeacherEntry : public TAppRecordDialogOf<TfrmTeacherEntry, TTeacherEntry, TTeacherRecordForm> {
    Q_OBJECT
public:
    TfrmTeacherEntry(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherEntry& AEntry, const QString& AUserName, bool ACanEdit);
    // Reads without saving or changing the dialog.
    TTeacherEntry ReadEntry() const;


protected:
    bool DoSave() override;

private:
    // Runs on each change of FKind and once at the end of the constructor.
    void ApplyReasonRule();

    TDateEdit* FDay = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FReason = nullptr;
    TNumberEdit* FHoursEdit = nullptr;
};

class TfrmTeacherSubstitution : public TAppRecordDialogOf<TfrmTeacherSubstitution, TTeacherSubstitution, TTeacherRecordForm> {
    Q_OBJECT
public:
    TfrmTeacherSubstitution(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherSubstitution& ASubstitution,
                            const QString& AUserName, bool ACanEdit);
    TTeacherSubstitution ReadSubstitution() const;
    // Asks the repository for warnings once a person and a date are known.
    void UpdateInfo();


protected:
    bool DoSave() override;

private:
    // The people behind the names in FAbsent, loaded once by the constructor; ReadSubstitution
    // takes the absent teacher's id from here.
    TContractPersons FPersons;
    TDateEdit* FDay = nullptr;
    TNumberEdit* FHoursEdit = nullptr;
    QLineEdit* FStart = nullptr;
    QLineEdit* FEnd = nullptr;
    QComboBox* FAbsent = nullptr;
    QCheckBox* FWithinPay = nullptr;
    QCheckBox* FConsent = nullptr;
};

class TfrmTeacherFreeDay : public TAppRecordDialogOf<TfrmTeacherFreeDay, TTeacherFreeDay, TTeacherRecordForm> {
    Q_OBJECT
public:
    TfrmTeacherFreeDay(QWidget* AOwner, TTeacherRepository* ATeachers, const TTeacherFreeDay& ADay, const QString& AUserName,
                       bool ACanEdit);
    TTeacherFreeDay ReadDay() const;

    TDateEdit* FromEdit() const { return FFrom; }

protected:
    bool DoSave() override;
    // Needed because there is no contract list to focus.
    QWidget* InitialFocus() override;

private:
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FDescription = nullptr;
};
