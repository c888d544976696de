/*
 * Connects KSeF to the inbox window, the sales-invoice windows and the main window's reminder
 * panel. RegisterKsefInvoiceWindows only registers and fills hooks; the work happens later, when
 * those callbacks run. Opening the inbox goes through PrepareKsefInbox, which checks the company
 * and returns a factory that builds the form. The reminder panel is shared state: it reads through
 * HubKsefReminders and is refreshed when the session changes or an invoice list's overdue count
 * moves.
 */
#include "ksef/inbox/uKsefInvoiceWindows.h"

#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "platform/data/DbQuery.h"
#include "ui/uAppDialogs.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "invoices/windows/ufrmRecurringInvoices.h"
#include "ksef/inbox/uKsefInboxSource.h"
#include "ksef/inbox/uKsefReminderPanel.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "ksef/session/uKsefService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppMdi.h"
#include "users/uUsers.h"

#include <QStatusBar>

namespace {

const QString kInboxWindowTitle = QStringLiteral("Faktury z KSeF");

// The main window's one reminder panel, told again when an invoice list's KSeF state changes.
QPointer<TKsefReminderPanel>& KsefReminderPanel()
{
    // QPointer turns null when the panel is destroyed elsewhere, so a refresh after that does
    // nothing instead of using a dead widget.
    static QPointer<TKsefReminderPanel> panel;
    return panel;
}

void RefreshKsefReminderPanel()
{
    if (TKsefReminderPanel* panel = KsefReminderPanel())
        panel->Refresh();
}

// The open company's KSeF reminders for whoever sees its invoices; empty without KSeF.
TKsefReminders HubKsefReminders(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    // The order matters: the session must be known to be connected before its database is
    // dereferenced below, and the service must exist before its repository is asked.
    if (!SessionConnected(session) || !SessionHasCompany(session) || session.Company.Nip.trimmed().isEmpty()
        || !AHub.HasPermission(QStringLiteral("INVOICES"), TUserPermission::upView) || !AHub.KsefService())
        return {};
    TDbConnection& connection = session.Database->UniConnection();
    TKsefEnvironment environment;
    if (!TableExists(connection, QStringLiteral("faktura_ksef"))
        || !AHub.KsefService()->Repository().TryGetEnvironment(AHub.CompanyId(), environment))
        return {};
    return TInvoiceKsefOutbox(&connection, AHub.CompanyId()).Reminders(KsefEnvironmentCode(environment), Date(), 0);
}

void OpenKsefOverdue(TVerbilDocuments& AHub)
{
    // The list has to be open before it can be looked up by its key; if no such window is found,
    // nothing more happens.
    AHub.ShowInvoices();
    if (auto* list = qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(QStringLiteral("INVOICES"))))
        list->ShowKsefOverdue();
}

TVerbilWindowFactory PrepareKsefInbox(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    // Both checks run before any form is built; a refusal shows its message and returns an empty
    // factory.
    if (session.Company.Nip.trimmed().isEmpty()) {
        ShowInformation(Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), session.Company.ShortName),
                        kInboxWindowTitle);
        return {};
    }
    TKsefEnvironment environment;
    if (!AHub.KsefService()->Repository().TryGetEnvironment(AHub.CompanyId(), environment)) {
        ShowInformation(QStringLiteral("KSeF nie jest skonfigurowany dla tej firmy - wybierz środowisko i dane dostępowe w oknie „Ustawienia "
                                       "KSeF” (Start → KSeF)."),
                        kInboxWindowTitle);
        return {};
    }
    TVerbilDocuments* hub = &AHub; // the hub outlives the windows it opens
    return [hub]() -> QWidget* {
        const TVerbilSession& s = hub->Session();
        const int company = hub->CompanyId();
        // Held by unique_ptr until the end, so an exception from the environment lookup or the
        // schema step destroys the half-built form.
        auto form = std::make_unique<TfrmKsefInbox>();
        TKsefEnvironment env;
        // The environment is read again because the factory runs later than the check above, and
        // the settings may have changed in between.
        if (!hub->KsefService()->Repository().TryGetEnvironment(company, env))
            throw Exception(QStringLiteral("KSeF nie jest skonfigurowany dla tej firmy - wybierz środowisko i dane dostępowe w oknie „Ustawienia KSeF”."));
        TDbConnection& connection = s.Database->UniConnection();
        TKsefInboxRepository* inbox = TAppMdi::BindObject(form.get(), std::make_unique<TKsefInboxRepository>(&connection, company));
        // The schema is created before Initialize hands the store to the form.
        inbox->CreateSchema();
        // Sign-in happens when the form asks for a source, not when the window opens. The company
        // id is fixed here, so the source stays with the company the window was built for.
        const TKsefSourceFactory factory = [hub, company]() -> IKsefInvoiceSourcePtr {
            EnsureKsefSignIn(*hub);
            return std::make_shared<TKsefServiceInvoiceSource>(hub->KsefService(), company);
        };
        const QString key = QStringLiteral("KSEF_INBOX");
        const bool canEdit = hub->CanEdit(key);
        // Without a BooksStart callback the start is 0, and KsefInboxDefaultFrom falls back to the
        // previous month.
        const auto& booksStart = KsefInboxWiring().BooksStart;
        form->Initialize(inbox, s.Company, s.User.Login, canEdit, KsefEnvironmentCode(env), factory,
                         KsefInboxDefaultFrom(booksStart ? booksStart(*hub) : 0, Date()));
        form->SetCanReceive(SessionCanEditCompany(s) && hub->HasPermission(key, TUserPermission::upReceive));
        if (const auto wire = KsefInboxWiring().Wire)
            wire(*hub, *form);
        // Ownership passes to the caller from here.
        return form.release();
    };
}

} // namespace

TDateTime KsefInboxDefaultFrom(TDateTime ABooksStart, TDateTime AToday)
{
    // Without a books start, 15 January 2027 gives 1 December 2026; January needs its own case
    // because month 0 does not exist. On 5 February 2026 the previous month gives 1 January 2026,
    // which the last line raises to 1 February 2026.
    TDateTime from = DateOf(ABooksStart);
    if (from <= 0) {
        int y = 0, m = 0, d = 0;
        DecodeDate(AToday, y, m, d);
        from = m == 1 ? EncodeDate(y - 1, 12, 1) : EncodeDate(y, m - 1, 1);
    }
    return std::max(from, EncodeDate(2026, 2, 1));
}

TKsefInboxWiring& KsefInboxWiring()
{
    // A function-local static is built on first use, so the wiring can be filled from any other
    // module's start-up code.
    static TKsefInboxWiring wiring;
    return wiring;
}

bool RegisterKsefInboxWindow()
{
    RegisterDocumentList<TfrmKsefInbox>(QStringLiteral("KSEF_INBOX"), kInboxWindowTitle,
                                        QStringLiteral("Wybierz firmę - faktury z KSeF dotyczą wybranej firmy."), PrepareKsefInbox,
                                        &TfrmKsefInbox::LoadItems);
    return true;
}

bool RegisterKsefInvoiceWindows()
{
    RegisterKsefInboxWindow();
    VerbilMainHooks().KsefRemindersAttach = [](QStatusBar* AStatusBar, TVerbilDocuments* AHub) {
        // The old panel goes first, so a second attach never leaves two. Attaching with a null hub
        // just removes it, and this must happen before the hub is destroyed, because the panel's
        // callbacks hold a raw pointer to it.
        delete KsefReminderPanel().data();
        if (!AHub)
            return;
        KsefReminderPanel() = new TKsefReminderPanel(
            AStatusBar, AStatusBar, [AHub] { return HubKsefReminders(*AHub); }, [AHub] { OpenKsefOverdue(*AHub); });
    };
    VerbilMainHooks().KsefRemindersSessionChanged = [](const TVerbilSession&) { RefreshKsefReminderPanel(); };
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
        // Nothing is created for a window of another type, so the final else below can only mean
        // the due list.
        if (!invoices && !recurring && !due)
            return;
        // The outbox is handed to the window through BindObject, and the raw pointer is what the
        // window's EnableKsef receives.
        TInvoiceKsefOutbox* outbox =
            TAppMdi::BindObject(AWindow, std::make_unique<TInvoiceKsefOutbox>(&session.Database->UniConnection(), AHub.CompanyId()));
        TVerbilDocuments* hub = &AHub; // the hub outlives the windows it wired
        const int company = AHub.CompanyId();
        // As in the inbox, sign-in waits until a gateway is asked for, and the company id is the
        // one from the time of wiring.
        const TKsefGatewayFactory factory = [hub, company]() -> IKsefInvoiceGatewayPtr {
            EnsureKsefSignIn(*hub);
            return std::make_shared<TKsefServiceInvoiceGateway>(hub->KsefService(), company);
        };
        const QString code = KsefEnvironmentCode(environment);
        const bool canSend = SessionCanEditCompany(session) && AHub.HasPermission(QStringLiteral("INVOICES"), TUserPermission::upSend);
        if (invoices) {
            invoices->EnableKsef(outbox, code, factory);
            invoices->SetCanSend(canSend);
            // A reload that changes nothing overdue reads no reminders.
            invoices->OnKsefChanged() = [list = QPointer<TfrmInvoices>(invoices), last = std::make_shared<int>(-1)] {
                // The last count lives in a shared_ptr so that copies of this callback share it.
                // It starts at -1, so even a first count of 0 refreshes the panel; counts 2, 2, 3
                // then refresh on the first and third call only. A list already destroyed counts
                // as 0.
                const int overdue = list ? list->KsefOverdueCount() : 0;
                if (overdue != *last) {
                    *last = overdue;
                    RefreshKsefReminderPanel();
                }
            };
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
