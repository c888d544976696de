/*
 * Plugs KSeF into the documents hub by filling its table of service factories and adding the
 * settings window as a document action. Registration only stores lambdas, so no service exists
 * until the hub asks for one. The KSeF service comes first: the sign-in check, the settings window
 * and the collective-identifier provider each take it from the hub. The provider passes through
 * the sign-in check whenever it asks for the service, not when it is created.
 */
#include "ksef/outbox/uKsefDocumentServices.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/outbox/uKsefSettingsForm.h"
#include "ksef/session/uKsefService.h"
#include "ksef/session/ufrmKsefSignIn.h"
#include "platform/data/DbErrors.h"
#include "platform/rtl/Format.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppDialogs.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The service and the settings repository it reads, kept together; the service goes first.
struct TKsefHubService {
    // Members are destroyed in reverse order of declaration, and the service holds a raw pointer
    // to the repository, so the repository must stay declared first.
    std::unique_ptr<TKsefSettingsRepository> Repository;
    std::unique_ptr<TKsefService> Service;
};

const QString kKdsNotSignedIn = QStringLiteral("Nie połączono z KSeF - podpisz dokument uwierzytelnienia, aby wysłać lub pobrać faktury.");

} // namespace

void EnsureKsefSignIn(TVerbilDocuments& AHub)
{
    TKsefService* service = AHub.KsefService();
    if (!service->NeedsExternalSignature(AHub.CompanyId()))
        return;
    // The sign-in window can only be shown from the main thread; work already on a worker stops here.
    QCoreApplication* app = QCoreApplication::instance();
    // Evaluated left to right, so the window is not opened without an application object or on a
    // wrong thread. Both cases, and a sign-in that returns false, end in the same EKsefAuthError.
    if (!app || QThread::currentThread() != app->thread() || !TfrmKsefSignIn::Execute(service, AHub.CompanyId()))
        throw EKsefAuthError(kKdsNotSignedIn, 0, 0, QString());
}

namespace {

void KdsShowSettings(TVerbilDocuments& AHub)
{
    const TVerbilSession& session = AHub.Session();
    if (session.Company.Nip.trimmed().isEmpty()) {
        ShowInformation(Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), session.Company.ShortName),
                        QStringLiteral("Ustawienia KSeF"));
        return;
    }
    TDbConnection* connection = &session.Database->UniConnection();
    const int companyId = session.Company.Id;
    TKsefUnfinishedSendsFunc unfinished;
    // Connection and company id are captured by value, so the function does not depend on the
    // locals here; the connection itself must still be open when it is called.
    unfinished = [connection, companyId](const QString& AEnvironmentCode) {
        try {
            TInvoiceKsefOutbox outbox(connection, companyId);
            return outbox.Unfinished(AEnvironmentCode);
        } catch (const EDatabaseError& e) {
            // A database error is only logged and gives an empty result, so the settings window
            // still opens.
            LogWarningFmt(QStringLiteral("KSeF: nie sprawdzono niezakończonych wysyłek - %s"), e.Message());
            return TKsefUnfinishedSends();
        }
    };
    TfrmKsefSettings::Execute(AHub.KsefService(), session.Company, session.User, AHub.CanEdit(QStringLiteral("KSEF_SETTINGS")), unfinished);
}

} // namespace

bool RegisterKsefDocumentServices()
{
    RegisterKsefCollectiveIdMigrations();
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.CreateKsefService = [](const TVerbilSession& ASession) {
        if (!SessionConnected(ASession) || !SessionHasCompany(ASession))
            throw EKsefSettingsError(QStringLiteral("Wybierz firmę - KSeF dotyczy wybranej firmy."));
        auto holder = std::make_shared<TKsefHubService>();
        holder->Repository = std::make_unique<TKsefSettingsRepository>(&ASession.Database->UniConnection());
        holder->Repository->CreateSchema();
        holder->Service = std::make_unique<TKsefService>(holder->Repository.get());
        // The returned pointer addresses the service but shares ownership of the whole holder. The
        // repository therefore lives until the last copy of the service pointer is gone.
        return std::shared_ptr<TKsefService>(holder, holder->Service.get());
    };
    // Keys of the personal store are opened at their first signature: the user gives the password then.
    if (!KsefKeyPasswordPrompt)
        KsefKeyPasswordPrompt = KsefAskKeyPassword;
    services.CreateKsefCollectiveIds = [](TVerbilDocuments& AHub) -> std::shared_ptr<IKsefCollectiveIdProvider> {
        TVerbilDocuments* hub = &AHub; // the hub outlives the windows that hold a provider
        return std::make_shared<TKsefCollectiveIdService>(
            [hub] {
                // Throws when the user does not sign in, so the provider never gets a service that
                // still waits for a signature.
                EnsureKsefSignIn(*hub);
                return hub->KsefService();
            },
            &AHub.Session().Database->UniConnection(), AHub.CompanyId());
    };
    TVerbilDocumentAction settings;
    settings.Name = QStringLiteral("ShowKsefSettings");
    settings.Title = QStringLiteral("Ustawienia KSeF");
    settings.CompanyMessage = QStringLiteral("Wybierz firmę - ustawienia KSeF dotyczą wybranej firmy.");
    settings.Run = KdsShowSettings;
    RegisterDocumentAction(settings);
    return true;
}
