/*
 * Gives each record type its own dialog through a template that takes the dialog, the record and a
 * shared base, which holds the store pointer and offers a person picker. A dialog starts from a
 * record passed by const reference, returns a new record by value from its const Read method, and
 * overrides DoSave for the saving step. Each constructor takes ACanEdit, so a dialog can also be
 * opened for a user who may only look.
 */
#pragma once
// The dialogs of one parental record each: an employee's child, a pregnancy, a breastfeeding period
// and a consent. Each checks its record and saves it through the parental rights store.

#include "payroll/hr/uParentalRightsRepository.h"
#include "ui/uAppCodeForm.h"
#include "payroll/contracts/windows/uPersonRecordDialog.h"
#include "ui/uAppFormWidgets.h"

class TParentalRecordForm : public TPersonRecordDialog {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the store (not owned).
    TParentalRecordForm(QWidget* AOwner, TParentalRightsRepository* ARights, const QString& ATitle, const QString& ASubtitle,
                        const QString& AUserName, bool ACanEdit);

protected:
    void AddPersonCombo(TLayoutGroup* AParent, const QString& ACaption, qint32 ACompanyId, qint32 APersonId);

    // Must outlive the dialog. TfrmParentalRights passes the raw pointer out of its own
    // unique_ptr, so that window has to stay alive while a dialog is open.
    TParentalRightsRepository* FRights;
};

// Execute, which TfrmParentalRights calls on this class, is inherited and not declared here. The
// dialog's own type and its record type go in as template arguments, so a new dialog must name
// itself first.
class TfrmEmployeeChild : public TAppRecordDialogOf<TfrmEmployeeChild, TEmployeeChild, TParentalRecordForm> {
    Q_OBJECT
public:
    TfrmEmployeeChild(QWidget* AOwner, TParentalRightsRepository* ARights, const TEmployeeChild& AChild, const QString& AUserName,
                      bool ACanEdit);
    TEmployeeChild ReadChild() const;

protected:
    bool DoSave() override;

private:
    // The field widgets of these dialogs start as null pointers, so code may use them only once
    // they have been assigned.
    QLineEdit* FFirstName = nullptr;
    TDateEdit* FBirthDate = nullptr;
    QCheckBox* FOtherParent = nullptr;
};

class TfrmPregnancyPeriod : public TAppRecordDialogOf<TfrmPregnancyPeriod, TPregnancyPeriod, TParentalRecordForm> {
    Q_OBJECT
public:
    TfrmPregnancyPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TPregnancyPeriod& APeriod, const QString& AUserName,
                        bool ACanEdit);
    TPregnancyPeriod ReadPeriod() const;

protected:
    bool DoSave() override;

private:
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateEdit* FExpected = nullptr;
    TDateEdit* FCertificate = nullptr;
};

class TfrmBreastfeedingPeriod : public TAppRecordDialogOf<TfrmBreastfeedingPeriod, TBreastfeedingPeriod, TParentalRecordForm> {
    Q_OBJECT
public:
    // APreviewDate 0: the breaks are previewed for the current date.
    TfrmBreastfeedingPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TBreastfeedingPeriod& APeriod,
                            const QString& AUserName, bool ACanEdit, TDateTime APreviewDate = 0);
    TBreastfeedingPeriod ReadPeriod() const;
    void UpdatePreview();

protected:
    bool DoSave() override;

private:
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TNumberEdit* FChildren = nullptr;
    TDateEdit* FStatement = nullptr;
    QCheckBox* FCombined = nullptr;
    QLabel* FPreview = nullptr;
    TDateTime FPreviewDate = 0;
};

class TfrmParentalConsent : public TAppRecordDialogOf<TfrmParentalConsent, TParentalConsent, TParentalRecordForm> {
    Q_OBJECT
public:
    TfrmParentalConsent(QWidget* AOwner, TParentalRightsRepository* ARights, const TParentalConsent& AConsent, const QString& AUserName,
                        bool ACanEdit);
    TParentalConsent ReadConsent() const;

protected:
    bool DoSave() override;

private:
    void UpdateInfo();

    TFilterComboBox* FKind = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateEdit* FFiledOn = nullptr;
    TDateEdit* FRevokedOn = nullptr;
    QLabel* FInfo = nullptr;
};
