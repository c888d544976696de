/*
 * Supplies the document windows with project data through global hooks. Installing registers the
 * module and puts two functions on the hub's lists: one fills the hooks with lambdas that share
 * the session's database, the other clears them. The reads answer with an empty result while their
 * table does not exist, whereas the write checks the user's right and the project's company before
 * it touches faktura_projekt.
 */
#include "app/uProjectHooks.h"

#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "invoices/storage/uProjectRevenues.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"
#include "users/uUsers.h"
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
    // Company 0 or a database without the projekt table gives an empty list instead of a failing
    // query.
    if (ACompanyId == 0 || !TableExists(AConnection, QStringLiteral("projekt")))
        return choices;
    TProjectRepository projects(&AConnection);
    for (const TProject& p : projects.GetProjectList(ACompanyId, false))
        choices.append(ChoiceOfProject(p));
    // A document may carry a project that the list above left out. With listed projects 3 and 5
    // and kept ids 0, 5 and 8, only 8 is looked up: 0 means no project and 5 would be a duplicate.
    // It is appended only if it belongs to the same company.
    for (const int id : AKeepIds) {
        TProject kept;
        if (id != 0 && IndexOfProjectChoice(choices, id) < 0 && projects.FindProject(id, kept)
            && kept.CompanyId == ACompanyId)
            choices.append(ChoiceOfProject(kept));
    }
    return choices;
}

int StoredInvoiceProject(TDbConnection& AConnection, int AInvoiceId)
{
    // The answer 0 stands both for an invoice without a project and for a database without the
    // link table.
    if (AInvoiceId == 0 || !TableExists(AConnection, QStringLiteral("faktura_projekt")))
        return 0;
    TDbQuery q(AConnection, QStringLiteral("SELECT id_projekt FROM faktura_projekt WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

// Part of the invoice's save: the invoice rights of the signed-in user decide, fail-closed.
void StoreInvoiceProject(TDbConnection& AConnection, int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin)
{
    RequireSessionRight<EProjectError>(QStringLiteral("INVOICES"), {TUserPermission::upAdd, TUserPermission::upEdit},
                                       NoPermissionMessage(TUserPermission::upEdit));
    // Id 0 detaches the project and needs no lookup. For another id the exception leaves before
    // the transaction starts, so the stored link stays as it was.
    if (AProjectId != 0) {
        TProject project;
        if (!TProjectRepository(&AConnection).FindProject(AProjectId, project) || project.CompanyId != ACompanyId)
            throw EProjectError(QStringLiteral("Wybrany projekt nie należy do firmy faktury."));
    }
    RunInTransaction(AConnection, [&] {
        if (AProjectId == 0) {
            TDbQuery d(AConnection, QStringLiteral("DELETE FROM faktura_projekt WHERE id_faktura = :id_faktura"));
            SetParamInt(d, QStringLiteral("id_faktura"), AInvoiceId);
            d.ExecSQL();
            return;
        }
        TDbQuery u(AConnection, QStringLiteral("UPDATE faktura_projekt SET id_firma = :id_firma, id_projekt = :id_projekt, "
                                               "zmienil = :zmienil, data_zmiany = :data_zmiany WHERE id_faktura = :id_faktura"));
        TDbQuery i(AConnection, QStringLiteral("INSERT INTO faktura_projekt (id_firma, id_faktura, id_projekt, zmienil, "
                                               "data_zmiany) VALUES (:id_firma, :id_faktura, :id_projekt, :zmienil, "
                                               ":data_zmiany)"));
        const TDateTime now = Now();
        // Both statements take the same five parameters, so whichever one runs stores the same
        // values and the same time.
        for (TDbQuery* q : {&u, &i}) {
            SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(*q, QStringLiteral("id_faktura"), AInvoiceId);
            SetParamInt(*q, QStringLiteral("id_projekt"), AProjectId);
            SetParamText(*q, QStringLiteral("zmienil"), ALogin.left(100));
            SetParamDateTime(*q, QStringLiteral("data_zmiany"), now);
        }
        u.ExecSQL();
        // An update that touched no row means the invoice had no link yet, so the insert adds it.
        if (u.RowsAffected() == 0)
            i.ExecSQL();
    });
}

void RemoveSessionProjectHooks()
{
    // Dropping the lambdas also releases the database references they captured.
    ProjectChoiceProvider() = nullptr;
    ReinvoicedCostProvider() = nullptr;
    ClearProjectRevenueHooks();
}

void InstallSessionProjectChoices(TVerbilDocuments& AHub)
{
    const std::shared_ptr<TdmDatabase> database = AHub.Session().Database;
    // Without a database the hooks of an earlier session are removed, not left working on its
    // connection.
    if (!database) {
        RemoveSessionProjectHooks();
        return;
    }
    // The hooks keep the session's database alive while the windows and repositories may ask them.
    ProjectChoiceProvider() = [database](int ACompanyId, const QList<int>& AKeepIds) {
        return SessionProjectChoices(database->UniConnection(), ACompanyId, AKeepIds);
    };
    ReinvoicedCostProvider() = [database](TProjectCostSource ASource, int ADocumentId) {
        TDbConnection& c = database->UniConnection();
        if (!TableExists(c, QStringLiteral("projekt_rozliczenie_koszt")))
            return QString();
        return TProjectRepository(&c).BilledCostNumbers(ASource, ADocumentId);
    };
    InvoiceProjectReader() = [database](int AInvoiceId) {
        return StoredInvoiceProject(database->UniConnection(), AInvoiceId);
    };
    InvoiceProjectWriter() = [database](int ACompanyId, int AInvoiceId, int AProjectId, const QString& ALogin) {
        StoreInvoiceProject(database->UniConnection(), ACompanyId, AInvoiceId, AProjectId, ALogin);
    };
    // The project changes no figure of the invoice, so an issued one may still take it.
    IssuedInvoiceProjectEditable() = true;
    // The login is taken once here, not at each save, so a change of user needs this function to
    // run again.
    InvoiceProjectUser() = AHub.Session().User.Login;
}

} // namespace

void InstallProjectHooks()
{
    RegisterProjectModule();
    // The module is registered at once and again with the migration steps, so the registration can
    // run more than once.
    VerbilModules().RegisterMigrations.push_back([] { RegisterProjectModule(); });
    VerbilDocumentServices().InstallHooks.push_back(InstallSessionProjectChoices);
    VerbilDocumentServices().RemoveHooks.push_back(RemoveSessionProjectHooks);
}
