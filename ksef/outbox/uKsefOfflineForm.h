#pragma once
// The choice of an offline mode while issuing an invoice without KSeF (offline24, unavailability, failure,
// total failure) with the day the outage ended when known, or, in its second use, the announced end of an
// outage for every invoice waiting for it. Shows the send deadline the choice gives; stores nothing.

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppCodeForm.h"

#include <QList>

class QLabel;
class QPushButton;
class TDateEdit;
class TFilterComboBox;

class TfrmKsefOffline : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKsefOffline(QWidget* AOwner, bool AEndMode);

    void Initialize(const QString& ANumber, TDateTime AIssueDate);
    TKsefOfflineReason SelectedReason() const;
    bool SelectReason(TKsefOfflineReason AReason);
    TDateTime SelectedEndDate() const;
    void UpdateInfo();
    bool Validate(QString& AMessage) const;

    static bool ChooseIssue(const QString& ANumber, TDateTime AIssueDate, TKsefOfflineReason& AReason, TDateTime& AEndDate);
    static bool ChooseEnd(TKsefOfflineReason& AReason, TDateTime& AEndDate);

    TFilterComboBox* ReasonCombo() const { return FReason; }
    TDateEdit* EndDateEdit() const { return FEndDate; }
    QLabel* DeadlineLabel() const { return FDeadlineInfo; }
    QPushButton* OkButton() const { return FOkButton; }

protected:
    QWidget* InitialFocus() override;

private:
    void InputChanged();
    void ConfirmClick();

    bool FEndMode;
    QList<TKsefOfflineReason> FReasons;
    TDateTime FIssueDate = 0;
    TFilterComboBox* FReason = nullptr;
    TDateEdit* FEndDate = nullptr;
    QLabel* FDeadlineInfo = nullptr;
    QPushButton* FOkButton = nullptr;
};
