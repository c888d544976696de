#pragma once
// The cost and revenue providers over the program's own documents: approved purchase lines and the monthly
// depreciation of project assets as costs, issued sales invoices assigned to a project as revenues.
#include "projects/uProjectRepository.h"

#include <memory>

class TProjectDocumentCosts : public IProjectCosts {
public:
    // AClock gives the day up to which depreciation months count (a month counts once its last day has come).
    TProjectDocumentCosts(TDbConnection* AConnection, TProjectRepository::TClock AClock);
    TProjectCosts GetCosts(int ACompanyId, int AProjectId) override;

private:
    TDbConnection* FConnection;
    TProjectRepository::TClock FClock;
};

class TProjectInvoiceRevenues : public IProjectRevenues {
public:
    explicit TProjectInvoiceRevenues(TDbConnection* AConnection);
    TProjectRevenues GetRevenues(int ACompanyId, int AProjectId) override;

private:
    TDbConnection* FConnection;
};

// A repository with both providers set on the same connection and the repository's clock.
std::unique_ptr<TProjectRepository> ProjectRepositoryWithProviders(TDbConnection& AConnection);
