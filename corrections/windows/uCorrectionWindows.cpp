/*
 * Registers the correction tasks window with the documents hub under the key CORRECTIONS, giving
 * it a factory that builds the form from the session and a loader that reloads the list and
 * selects a task.
 */
#include "corrections/windows/uCorrectionWindows.h"

#include "corrections/uCorrectionRepository.h"
#include "corrections/windows/uCorrectionsForm.h"
#include "db/uDatabase.h"
#include "shell/uVerbilDocuments.h"
#include "users/uUsers.h"

#include <memory>

bool RegisterCorrectionWindows()
{
    RegisterDocumentForm<TfrmCorrections>(
            QStringLiteral("CORRECTIONS"), QStringLiteral("Korekty do zrobienia"),
            QString::fromUtf8("Wybierz firmę - lista „Korekty do zrobienia” dotyczy wybranej firmy."),
            [](TVerbilDocuments& AHub) {
                return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& ASession) -> QWidget* {
                    TDbConnection* connection = &ASession.Database->UniConnection();
                    auto repository = std::make_unique<TCorrectionRepository>(connection);
                    auto form = std::make_unique<TfrmCorrections>();
                    form->Initialize(repository.get(), connection, ASession.Company, ASession.User.Login,
                                     AOpening.CanEdit(QStringLiteral("CORRECTIONS")), ASession.User.IsAdmin);
                    // Moving the pointer leaves the repository at the same address, so the one
                    // Initialize stored stays valid. Should Initialize throw, both objects are
                    // still held by local pointers and are released.
                    form->OwnRepository(std::move(repository));
                    return form.release();
                });
            },
            [](TfrmCorrections& AForm, int ASelectId) { AForm.LoadTasks(ASelectId); });
    return true;
}
