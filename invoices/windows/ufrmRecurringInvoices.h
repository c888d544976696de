#pragma once
// "Faktury cykliczne": the company's recurring-invoice templates with their schedule, next and last issue,
// totals, sending options and state; new, edit, pause or resume, delete; and the due list, which issues.
// The window itself issues nothing: it hands the e-mail service, the KSeF outbox and the send right on.

#include "db/uCompany.h"
#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QPushButton;
class TAppGridSearch;

// Edits one template; ASavedId gets the stored template's id. True when it was saved.
using TRecurringTemplateEditorFunc = std::function<bool(const TRecurringTemplate& ATemplate, int& ASavedId)>;
using TRecurringDueEditorProc = std::function<void()>;
using TRecurringClockFunc = std::function<TDateTime()>;

class TfrmRecurringInvoices : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository. Loads nothing.
    TfrmRecurringInvoices(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit,
                          const QString& AUserName);
    ~TfrmRecurringInvoices() override;

    static void Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, bool ACanEdit, const QString& AUserName);

    void EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode, const TKsefGatewayFactory& AGatewayFactory);
    void EnableEmail(const std::shared_ptr<IInvoiceEmail>& AEmail) { FEmail = AEmail; }

    void LoadTemplates(int ASelectId);
    int SelectedIndex() const;
    static QString StateText(const TRecurringTemplateItem& AItem);
    TDateTime Today() const;
    bool NewTemplate();
    bool EditTemplate(int AIndex);
    bool ToggleActive(int AIndex);
    bool DeleteTemplate(int AIndex);
    void DeleteClick();
    void OpenDue();
    void ConfigureDue(TfrmRecurringDue* AForm);

    TRecurringInvoiceRepository* Recurring() const { return FRecurring.get(); }
    const TRecurringTemplateItems& Items() const { return FItems; }
    TGridTableView* View() const { return FView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* ActiveButton() const { return FActiveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* DueButton() const { return FDueButton; }
    TRecurringTemplateEditorFunc& TemplateEditor() { return FTemplateEditor; }
    TRecurringDueEditorProc& DueEditor() { return FDueEditor; }
    TRecurringClockFunc& Clock() { return FClock; }
    TRecurringConfirmFunc& ConfirmFunc() { return FConfirm; }
    bool& CanSend() { return FCanSend; }

    QWidget* InitialFocus() override;

private:
    void UpdateButtons();
    bool TryGetItem(int AIndex, TRecurringTemplateItem& AItem) const;

    TInvoiceRepository* FInvoices;
    std::unique_ptr<TRecurringInvoiceRepository> FRecurring;
    TCompany FCompany;
    bool FCanEdit;
    QString FUserName;
    TRecurringTemplateItems FItems;
    TGridTableView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FActiveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FDueButton = nullptr;
    TRecurringTemplateEditorFunc FTemplateEditor;
    TRecurringDueEditorProc FDueEditor;
    TRecurringConfirmFunc FConfirm;
    std::shared_ptr<IInvoiceEmail> FEmail;
    TInvoiceKsefOutbox* FKsefOutbox = nullptr;
    QString FKsefEnvironment;
    TKsefGatewayFactory FKsefGateway;
    bool FCanSend = false;
    TRecurringClockFunc FClock;
};
