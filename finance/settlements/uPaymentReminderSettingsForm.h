#pragma once
// One company's payment reminder settings: switched on, the reminder before the due date and its days, the
// stages after it, the invoice PDF, and the subjects and bodies on both sides of the due date with the
// template fields to insert into a body. Writes only on "Zapisz".

#include "finance/settlements/uPaymentReminderRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TNumberEdit;

class TfrmPaymentReminderSettings : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmPaymentReminderSettings(QWidget* AOwner = nullptr);

    // True after a successful save.
    static bool Execute(TPaymentReminderRepository* ARepository, const QString& AUser, bool APdfAvailable);

    // EArgumentNilException without a repository.
    void Initialize(TPaymentReminderRepository* ARepository, const QString& AUser, bool APdfAvailable);
    void ShowSettings(const TPaymentReminderSettings& ASettings);
    bool ReadSettings(TPaymentReminderSettings& ASettings, QString& AError);
    bool Save();
    void RestoreDefaultTexts();
    bool InsertField(int AIndex);

    QCheckBox* EnabledCheck() const { return FEnabled; }
    QCheckBox* BeforeDueCheck() const { return FBeforeDue; }
    TNumberEdit* DaysBeforeEdit() const { return FDaysBefore; }
    QLineEdit* AfterDueEdit() const { return FAfterDue; }
    QCheckBox* AttachPdfCheck() const { return FAttachPdf; }
    QTabWidget* Tabs() const;
    QLineEdit* SubjectBeforeEdit() const { return FSubjectBefore; }
    QPlainTextEdit* BodyBeforeMemo() const { return FBodyBefore; }
    QLineEdit* SubjectAfterEdit() const { return FSubjectAfter; }
    QPlainTextEdit* BodyAfterMemo() const { return FBodyAfter; }
    TGridTableView* FieldsView() const { return FFieldsView; }
    QPushButton* InsertFieldButton() const { return FInsertButton; }
    QPushButton* SaveButton() const { return FSaveButton; }

    QWidget* InitialFocus() override;

private:
    void UpdateDaysEnabled();

    TPaymentReminderRepository* FRepository = nullptr;
    QString FUser;
    bool FPdfAvailable = false;
    QCheckBox* FEnabled;
    QCheckBox* FBeforeDue;
    TNumberEdit* FDaysBefore;
    QLineEdit* FAfterDue;
    QCheckBox* FAttachPdf;
    TLayoutGroup* FTabs;
    QLineEdit* FSubjectBefore;
    QPlainTextEdit* FBodyBefore;
    QLineEdit* FSubjectAfter;
    QPlainTextEdit* FBodyAfter;
    TGridTableView* FFieldsView;
    QPushButton* FInsertButton;
    QPushButton* FSaveButton;
};
