#include "app/uProjectHooks.h"

#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"

#include <memory>

namespace {

TProjectChoice ChoiceOfProject(const TProject& AProject)
{
    return TProjectChoice::Make(AProject.Id, AProject.Code, AProject.Name, IsClosedProjectState(AProject.State),
                                AProject.Internal, AProject.State == TProjectState::pstActive);
}

// The company's open projects, and every project a document already carries whatever its state.
TProjectChoices SessionProjectChoices(TDbConnection& AConnection, int ACompanyId, const QList<int>& AKeepIds)
{
    TProjectChoices choices;
    if (ACompanyId == 0 || !TableExists(AConnection, QStringLiteral("projekt")))
        return choices;
    TProjectRepository projects(&AConnection);
    for (const TProject& p : projects.GetProjectList(ACompanyId, false))
        choices.append(ChoiceOfProject(p));
    for (const int id : AKeepIds) {
        TProject kept;
        if (id != 0 && IndexOfProjectChoice(choices, id) < 0 && projects.FindProject(id, kept)
            && kept.CompanyId == ACompanyId)
            choices.append(ChoiceOfProject(kept));
    }
    return choices;
}

void InstallSessionProjectChoices(TVerbilDocuments& AHub)
{
    const std::shared_ptr<TdmDatabase> database = AHub.Session().Database;
    if (!database) {
        ProjectChoiceProvider() = nullptr;
        return;
    }
    // The provider keeps the session's database alive while the windows may ask it.
    ProjectChoiceProvider() = [database](int ACompanyId, const QList<int>& AKeepIds) {
        return SessionProjectChoices(database->UniConnection(), ACompanyId, AKeepIds);
    };
}

} // namespace

void InstallProjectHooks()
{
    RegisterProjectModule();
    VerbilModules().RegisterMigrations.push_back([] { RegisterProjectModule(); });
    VerbilDocumentServices().InstallHooks.push_back(InstallSessionProjectChoices);
    VerbilDocumentServices().RemoveHooks.push_back([] { ProjectChoiceProvider() = nullptr; });
}
