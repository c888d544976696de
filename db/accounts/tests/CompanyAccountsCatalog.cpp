// The company bank account windows in the frame's window checks.

#include "db/accounts/uCompanyAccountForm.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Member order matters: Repository works on the connection inside Db, so it is declared after it
// and destroyed first.
struct TCompanyAccountsCatalogBase {
    TTestDatabase Db;
    int Company = 0;
    std::unique_ptr<TTransferRepository> Repository;
    TCompanyAccountsCatalogBase()
    {
        // Registered before Migrate runs, so that the transfer migrations are among those it
        // applies.
        RegisterTransferMigrations();
        QString error;
        TDbMigrator::Global().Migrate(Db.Connection(), error);
        Company = Db.AddCompany();
        Repository = std::make_unique<TTransferRepository>(&Db.Connection());
    }
};

} // namespace

ARDENO_APP_WINDOW(CompanyAccountsForm, [] {
    auto base = std::make_shared<TCompanyAccountsCatalogBase>();
    auto form = std::make_unique<TfrmCompanyAccounts>();
    form->Initialize(base->Repository.get(), base->Company, QStringLiteral("Firma testowa"), true);
    // The window gets only a raw repository pointer, so base travels with the sample; otherwise
    // the database would be gone when the lambda returns.
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(CompanyAccountForm, [] {
    auto base = std::make_shared<TCompanyAccountsCatalogBase>();
    auto form = std::make_unique<TfrmCompanyAccount>();
    TCompanyBankAccount account;
    // Fills in a new account for the company, so the window opens in its state for adding one.
    NewCompanyAccount(account, base->Company);
    form->Initialize(base->Repository.get(), account);
    return AppWindowSample(std::move(form), base);
});
