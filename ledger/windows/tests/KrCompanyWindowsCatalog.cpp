// The company ledger data windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/windows/uKrCompanyDataForm.h"
#include "ledger/windows/uKrPersonForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Members are built in declaration order: the connection exists before the repositories that take
// its address, and the company row exists before the constructor body reads it back and saves a
// person under it.
struct TKrCompanyCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // The value itself is not read here; holding it as a member makes the registration run before
    // Db is constructed.
    bool Registered = RegisterKrMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TCompany Company;
    TKrAccess Access;
    TKrPerson Person;
    TKrCompanyCatalogBase()
    {
        Companies.FindById(CompanyId, Company);
        Access.UserName = QStringLiteral("Ewa");
        Access.Accounts = {upView, upAdd, upEdit, upDelete};
        Person.CompanyId = CompanyId;
        Person.FirstName = QStringLiteral("Małgorzata");
        Person.LastName = QStringLiteral("Brzęczyszczykiewicz-Wiśniewska");
        Person.Role = kprBookkeeper;
        Person.DateFrom = EncodeDate(2024, 1, 1);
        Repo.SavePerson(Person, QStringLiteral("test"));
    }
};

} // namespace

ARDENO_APP_WINDOW(KrCompanyDataForm, [] {
    // The form gets a raw pointer to base->Repo, so the shared base goes into the sample too. Held
    // by this lambda alone, the repository would be destroyed on return while the form lives on.
    auto base = std::make_shared<TKrCompanyCatalogBase>();
    auto form = std::make_unique<TfrmKrCompanyData>(nullptr, &base->Repo, base->Company, base->Access);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrPersonForm, [] {
    auto base = std::make_shared<TKrCompanyCatalogBase>();
    auto form = std::make_unique<TfrmKrPerson>(nullptr, &base->Repo, base->Company, base->Person, true, base->Access.UserName);
    return AppWindowSample(std::move(form), base);
});
