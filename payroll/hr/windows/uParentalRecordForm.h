#pragma once
// The dialogs of one parental record each: an employee's child, a pregnancy, a breastfeeding period
// and a consent. Each checks its record and saves it through the parental rights store.

#include "payroll/hr/uParentalRightsRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class TParentalRecordForm : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the store (not owned).
    TParentalRecordForm(QWidget* AOwner, TParentalRightsRepository* ARights, const QString& ATitle, const QString& ASubtitle,
                        const QString& AUserName, bool ACanEdit);

    // False without the edit right; otherwise the dialog's check and save, failures in the status line.
    bool Save();

    const TContractPersons& Persons() const { return FPersons; }
    TFilterComboBox* PersonCombo() const { return FPerson; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    qint32 SelectedPersonId() const;
    bool CanEdit() const { return FCanEdit; }

protected:
    virtual bool DoSave() = 0;
    QWidget* InitialFocus() override;

    void AddPersonCombo(TLayoutGroup* AParent, const QString& ACaption, qint32 ACompanyId, qint32 APersonId);
    void AddNotes(TLayoutGroup* AParent, const QString& ANotes);
    void AddFooterButtons();
    // Every editor, the person and the notes follow the edit right.
    void EnableEditors(std::initializer_list<QWidget*> AEditors);
    // A validation message, or the store's save; the store's refusal lands in the status line.
    bool CheckAndStore(const QString& AMessage, const std::function<void()>& AStore);
    // The same for one record: ARecord goes to the store, and the stored version into AField.
    template <typename T>
    bool StoreRecord(T& AField, T ARecord, const QString& AMessage, void (TParentalRightsRepository::*ASave)(T&, const QString&))
    {
        // The store and the user taken here, not through this in the closure: the sanitizer's type check
        // reads an implicitly captured this inside a member template as no object.
        TParentalRightsRepository* const rights = FRights;
        const QString user = FUserName;
        if (!CheckAndStore(AMessage, [rights, &user, &ARecord, ASave] { (rights->*ASave)(ARecord, user); }))
            return false;
        AField = ARecord;
        return true;
    }
    QString NotesText() const;

    TParentalRightsRepository* FRights;
    QString FUserName;
    bool FCanEdit;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmEmployeeChild : public TParentalRecordForm {
    Q_OBJECT
public:
    TfrmEmployeeChild(QWidget* AOwner, TParentalRightsRepository* ARights, const TEmployeeChild& AChild, const QString& AUserName,
                      bool ACanEdit);
    // True after a save; AChild then holds the stored record.
    static bool Execute(TParentalRightsRepository* ARights, TEmployeeChild& AChild, const QString& AUserName, bool ACanEdit);
    TEmployeeChild ReadChild() const;

    const TEmployeeChild& Child() const { return FChild; }
    QLineEdit* FirstNameEdit() const { return FFirstName; }
    TDateEdit* BirthDateEdit() const { return FBirthDate; }

protected:
    bool DoSave() override;

private:
    TEmployeeChild FChild;
    QLineEdit* FFirstName = nullptr;
    TDateEdit* FBirthDate = nullptr;
    QCheckBox* FOtherParent = nullptr;
};

class TfrmPregnancyPeriod : public TParentalRecordForm {
    Q_OBJECT
public:
    TfrmPregnancyPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TPregnancyPeriod& APeriod, const QString& AUserName,
                        bool ACanEdit);
    static bool Execute(TParentalRightsRepository* ARights, TPregnancyPeriod& APeriod, const QString& AUserName, bool ACanEdit);
    TPregnancyPeriod ReadPeriod() const;

    const TPregnancyPeriod& Period() const { return FPeriod; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    TDateEdit* CertificateEdit() const { return FCertificate; }

protected:
    bool DoSave() override;

private:
    TPregnancyPeriod FPeriod;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateEdit* FExpected = nullptr;
    TDateEdit* FCertificate = nullptr;
};

class TfrmBreastfeedingPeriod : public TParentalRecordForm {
    Q_OBJECT
public:
    // APreviewDate 0: the breaks are previewed for the current date.
    TfrmBreastfeedingPeriod(QWidget* AOwner, TParentalRightsRepository* ARights, const TBreastfeedingPeriod& APeriod,
                            const QString& AUserName, bool ACanEdit, TDateTime APreviewDate = 0);
    static bool Execute(TParentalRightsRepository* ARights, TBreastfeedingPeriod& APeriod, const QString& AUserName, bool ACanEdit);
    TBreastfeedingPeriod ReadPeriod() const;
    void UpdatePreview();

    const TBreastfeedingPeriod& Period() const { return FPeriod; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    QLabel* PreviewLabel() const { return FPreview; }

protected:
    bool DoSave() override;

private:
    TBreastfeedingPeriod FPeriod;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TNumberEdit* FChildren = nullptr;
    TDateEdit* FStatement = nullptr;
    QCheckBox* FCombined = nullptr;
    QLabel* FPreview = nullptr;
    TDateTime FPreviewDate = 0;
};

class TfrmParentalConsent : public TParentalRecordForm {
    Q_OBJECT
public:
    TfrmParentalConsent(QWidget* AOwner, TParentalRightsRepository* ARights, const TParentalConsent& AConsent, const QString& AUserName,
                        bool ACanEdit);
    static bool Execute(TParentalRightsRepository* ARights, TParentalConsent& AConsent, const QString& AUserName, bool ACanEdit);
    TParentalConsent ReadConsent() const;

    const TParentalConsent& Consent() const { return FConsent; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    TDateEdit* FiledOnEdit() const { return FFiledOn; }
    TDateEdit* RevokedOnEdit() const { return FRevokedOn; }
    QLabel* InfoLabel() const { return FInfo; }

protected:
    bool DoSave() override;

private:
    void UpdateInfo();

    TParentalConsent FConsent;
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TDateEdit* FFiledOn = nullptr;
    TDateEdit* FRevokedOn = nullptr;
    QLabel* FInfo = nullptr;
};
