#include "ksef/inbox/uKsefInvoiceWindows.h"

#include "db/uDatabase.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "invoices/windows/ufrmRecurringInvoices.h"
#include "ksef/inbox/uKsefInboxSource.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "ksef/session/uKsefService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"

bool RegisterKsefInvoiceWindows()
{
    VerbilDocumentServices().EnableInvoicesKsef = [](TVerbilDocuments& AHub, QWidget* AWindow) {
        const TVerbilSession& session = AHub.Session();
        if (session.Company.Nip.trimmed().isEmpty() || !AWindow)
            return;
        TKsefService* service = AHub.KsefService();
        TKsefEnvironment environment;
        if (!service->Repository().TryGetEnvironment(AHub.CompanyId(), environment))
            return;
        auto* invoices = qobject_cast<TfrmInvoices*>(AWindow);
        auto* recurring = qobject_cast<TfrmRecurringInvoices*>(AWindow);
        auto* due = qobject_cast<TfrmRecurringDue*>(AWindow);
        if (!invoices && !recurring && !due)
            return;
        TInvoiceKsefOutbox* outbox =
            TAppMdi::BindObject(AWindow, std::make_unique<TInvoiceKsefOutbox>(&session.Database->UniConnection(), AHub.CompanyId()));
        TVerbilDocuments* hub = &AHub; // the hub outlives the windows it wired
        const int company = AHub.CompanyId();
        const TKsefGatewayFactory factory = [hub, company]() -> IKsefInvoiceGatewayPtr {
            EnsureKsefSignIn(*hub);
            return std::make_shared<TKsefServiceInvoiceGateway>(hub->KsefService(), company);
        };
        const QString code = KsefEnvironmentCode(environment);
        const bool canSend = SessionCanEditCompany(session) && AHub.HasPermission(QStringLiteral("INVOICES"), TUserPermission::upSend);
        if (invoices) {
            invoices->EnableKsef(outbox, code, factory);
            invoices->SetCanSend(canSend);
        } else if (recurring) {
            recurring->EnableKsef(outbox, code, factory);
            recurring->CanSend() = canSend;
        } else {
            due->EnableKsef(outbox, code, factory);
            due->CanSend() = canSend;
        }
    };
    return true;
}
