// The policy windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/closing/uKrPolicyForm.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// A company with the year 2025 and a draft of its documentation, and every right to it.
struct TKrPolicyCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Members are initialised in the order they are declared, so the module is registered before
    // the database and the stores below are built.
    bool Registered = RegisterKrPolicyModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    TKrSchemeRepository Schemes{&Repo};
    TKrPolicyRepository Policies{&Repo};
    // The company is stored while the members are still being initialised, so Db has to stay
    // declared above this line. The constructor body then looks the record up by this id.
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TCompany Company;
    TKrYear Year;
    TKrPolicySystemInfo System = BuildKrPolicySystemInfo(QStringLiteral("Verbil"), QStringLiteral("SQLite"));
    TKrAccess Access;

    TKrPolicyCatalogBase()
    {
        // The order matters: the tables come first, then the year, then the draft, which is
        // created for Year.Id.
        Policies.CreateSchema();
        Journals.CreateSchema();
        Schemes.CreateSchema();
        Companies.FindById(CompanyId, Company);
        InitKrYear(Year, CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
        Policies.CreateDraft(Year.Id, System, QStringLiteral("test"));
        Access.UserName = QStringLiteral("test");
        Access.Accounts = {upView, upAdd, upEdit, upDelete, upPrint};
    }
    ~TKrPolicyCatalogBase()
    {
        // The destructor body runs before the members are destroyed, so both modules are
        // unregistered while the database and the stores still exist.
        UnregisterKrPolicyModule();
        UnregisterKrJournalModule();
    }
};

} // namespace

ARDENO_APP_WINDOW(KrPolicyForm, [] {
    // The form gets raw pointers to the stores inside base. The sample therefore receives base
    // along with the form, as the stores must live as long as the window.
    auto base = std::make_shared<TKrPolicyCatalogBase>();
    auto form = std::make_unique<TfrmKrPolicy>(nullptr, &base->Policies, &base->Journals, &base->Schemes, base->Company,
                                               base->Access, base->System, 0);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrPolicyAdoptForm, [] {
    auto base = std::make_shared<TKrPolicyCatalogBase>();
    // The fixture's draft is what makes the list non-empty; first() must not be called on an empty
    // list.
    const TKrPolicyVersions versions = base->Policies.GetVersions(base->Year.Id);
    TKrPolicyAdoption proposal = KrPolicyDefaultAdoption(base->Year, 1, QStringLiteral("Anna Kowalska (prezes zarządu)"), {},
                                                         EncodeDate(2025, 1, 15));
    auto form = std::make_unique<TfrmKrPolicyAdopt>(nullptr, base->Year, versions.first(), proposal, false, QString());
    return AppWindowSample(std::move(form), base);
});
