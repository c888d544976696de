#pragma once
// The picker of a transfer's recipient: one row per Polish PLN account of an active contractor, searched
// by name (Polish letters or not), NIP or account digits.

#include "contractors/uContractor.h"
#include "finance/transfers/uTransfer.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;

class TfrmTransferRecipientSelect : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferRecipientSelect(QWidget* AOwner = nullptr);
    ~TfrmTransferRecipientSelect() override;

    static bool Execute(const TTransferRecipients& ARecipients, TTransferRecipient& ARecipient);

    void Initialize(const TTransferRecipients& ARecipients);
    void SetFilter(const QString& AText);
    bool SelectFocused();

    const TTransferRecipients& Visible() const { return FVisible; }
    const TTransferRecipient& Selected() const { return FSelected; }
    QLineEdit* SearchEdit() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QWidget* InitialFocus() override;

private:
    TTransferRecipients FRecipients;
    TTransferRecipients FVisible;
    TTransferRecipient FSelected;
    QLineEdit* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    bool FFiltering = false;
};

// The recipients of the contractors: active ones, default accounts first, domestic PLN accounts only.
TTransferRecipients TransferRecipientsFromContractors(const TContractorList& AContractors);
// Trimmed, Polish letters as Latin ones, upper case, without blanks and hyphens.
QString NormalizeRecipientSearch(const QString& AText);
