#pragma once
// "Faktury cykliczne do wystawienia": the occurrences of recurring-invoice templates due on a chosen day
// (overdue ones included), a check box on each; a preview of the invoice an occurrence would make; issuing
// of the checked ones, each in its own transaction; then e-mail and KSeF for the templates that ask for them.
// The KSeF network step runs on a worker thread; its result comes back only while the window lives.

#include "db/uCompany.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TDateEdit;
class TfrmRecurringDue;

using TRecurringDueConfigureProc = std::function<void(TfrmRecurringDue* AForm)>;
using TRecurringInvoiceViewerProc = std::function<void(const TInvoice& AInvoice)>;
using TRecurringConfirmFunc = std::function<bool(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)>;

// Alive from the window's creation until its destruction; shared with the queued result of a send.
struct TRecurringDueGuard {
    bool Alive = true;
};

class TfrmRecurringDue : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository. ADay 0: today. Loads nothing.
    TfrmRecurringDue(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName,
                     TDateTime ADay);
    ~TfrmRecurringDue() override;

    static void Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName,
                        const TRecurringDueConfigureProc& AConfigure);
    // At program start: asks whether to open the list when something is due.
    static bool Remind(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName,
                       const TRecurringDueConfigureProc& AConfigure);

    void EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode, const TKsefGatewayFactory& AGatewayFactory);
    void EnableEmail(const std::shared_ptr<IInvoiceEmail>& AEmail) { FEmail = AEmail; }

    void LoadDue(TDateTime ADay);
    int SelectedIndex() const;
    bool IsChecked(int AIndex) const;
    void SetChecked(int AIndex, bool AValue);
    QString RowResult(int AIndex) const;
    bool Preview(int AIndex);
    int IssueChecked();
    void IssueClick();

    TRecurringInvoiceRepository* Recurring() const { return FRecurring.get(); }
    const TRecurringDueItems& Items() const { return FItems; }
    TDateEdit* DayEdit() const { return FDay; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* View() const { return FView; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    QPushButton* CheckAllButton() const { return FCheckAllButton; }
    QPushButton* UncheckAllButton() const { return FUncheckAllButton; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* IssueButton() const { return FIssueButton; }
    QPushButton* CloseButton() const { return FCloseButton; }
    TRecurringInvoiceViewerProc& Viewer() { return FViewer; }
    TRecurringConfirmFunc& ConfirmFunc() { return FConfirm; }
    bool& CanSend() { return FCanSend; }
    bool& RunInBackground() { return FRunInBackground; }
    bool Busy() const { return FBusy; }
    QString KsefStatus() const { return FKsefStatus; }

    QWidget* InitialFocus() override;
    void done(int AResult) override;

private:
    QList<int> PendingCheckedIndexes() const;
    void SetRowResult(int AIndex, const QString& AText);
    void UpdateSummary();
    void UpdateButtons();
    void SendIssued(const QList<int>& ARows, const TRecurringIssueResults& AResults);
    void SendToKsef(const QList<int>& AInvoiceIds);
    void ApplyKsefResults(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, IKsefInvoiceGateway& AGateway);
    TDateTime EditedDay() const;

    TInvoiceRepository* FInvoices;
    std::unique_ptr<TRecurringInvoiceRepository> FRecurring;
    TCompany FCompany;
    bool FCanEdit;
    QString FUserName;
    TRecurringDueItems FItems;
    QStringList FResults;
    TDateEdit* FDay = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FCheckAllButton = nullptr;
    QPushButton* FUncheckAllButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FIssueButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    TRecurringInvoiceViewerProc FViewer;
    TRecurringConfirmFunc FConfirm;
    std::shared_ptr<IInvoiceEmail> FEmail;
    TInvoiceKsefOutbox* FKsefOutbox = nullptr;
    QString FKsefEnvironment;
    TKsefGatewayFactory FKsefGateway;
    bool FCanSend = false;
    bool FRunInBackground = true;
    bool FBusy = false;
    QString FKsefStatus;
    bool FFilling = false;
    std::shared_ptr<TRecurringDueGuard> FGuard;
};
