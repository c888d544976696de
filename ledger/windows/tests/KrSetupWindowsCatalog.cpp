// The books set-up windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrAccountForm.h"
#include "ledger/windows/uKrChartForm.h"
#include "ledger/windows/uKrJournalsForm.h"
#include "ledger/windows/uKrLinkAccountPickForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Members are constructed in declaration order and the later ones need the earlier ones:
// migrations are registered before the test database exists, both repositories point at its
// connection, and CompanyId must be inserted before the constructor body looks the company up.
// Keep that order when adding a member.
struct TKrSetupCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TKrJournalAccess Access = KrWindowsAccess();
    TCompany Company;
    TKrSetupCatalogBase() { Companies.FindById(CompanyId, Company); }
    // The destructor body runs before the members are destroyed, so the module is unregistered
    // while Journal and the database still exist.
    ~TKrSetupCatalogBase() { UnregisterKrJournalModule(); }
};

} // namespace

ARDENO_APP_WINDOW(KrJournalsForm, [] {
    auto base = std::make_shared<TKrSetupCatalogBase>();
    // The form receives pointers into base, which is why base travels with it into the sample;
    // letting it go at the end of the lambda would leave the form pointing at destroyed
    // repositories.
    auto form = std::make_unique<TfrmKrJournals>(nullptr, &base->Journal, base->Company, base->Access);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrJournalForm, [] {
    auto base = std::make_shared<TKrSetupCatalogBase>();
    TKrJournal j;
    // The journal stays in memory: it is initialised for the company but not saved, so the dialog
    // is measured with a new record.
    InitKrJournal(j, base->CompanyId, kjkSales);
    auto form = std::make_unique<TfrmKrJournal>(nullptr, &base->Journal, base->Company, j, base->Access.UserName, true);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrAccountPickForm, [] {
    auto base = std::make_shared<TKrSetupCatalogBase>();
    TKrYear y;
    InitKrYear(y, base->CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // CreateYear has to run before the loop, because the accounts take y.Id and the year has no
    // usable id until it is stored.
    base->Repo.CreateYear(y, QStringLiteral("test"));
    for (const char* number : {"201", "201-01"}) {
        TKrAccount a;
        InitKrAccount(a, 0, y.Id);
        a.Number = QString::fromLatin1(number);
        a.Name = QStringLiteral("Rozrachunki z odbiorcami krajowymi i zagranicznymi ") + a.Number;
        base->Repo.SaveAccount(a, QStringLiteral("test"));
    }
    // The list is read back from the repository, so the picker works on stored accounts with their
    // ids; the number passed last is one of the two saved above.
    auto form = std::make_unique<TfrmKrAccountPick>(nullptr, base->Repo.GetAccounts(y.Id), y, QStringLiteral("201-01"));
    return AppWindowSample(std::move(form), base);
});

namespace {
// The set-up base with a year 2025 whose chart holds a synthetic account and its analytics.
std::shared_ptr<TKrSetupCatalogBase> KrChartCatalogBase(TKrYear& AYear)
{
    // AYear is an output: the caller passes an empty year and gets it back stored, with the id it
    // needs for opening the chart or finding an account.
    auto base = std::make_shared<TKrSetupCatalogBase>();
    InitKrYear(AYear, base->CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    base->Repo.CreateYear(AYear, QStringLiteral("test"));
    for (const char* number : {"402", "402-01"}) {
        TKrAccount a;
        InitKrAccount(a, 0, AYear.Id);
        a.Number = QString::fromLatin1(number);
        a.Name = QStringLiteral("Usługi obce - remonty i konserwacja środków trwałych ") + a.Number;
        a.Kind = kakCost;
        // A filled marker gives CheckMarkers, called by the chart window sample, something to look
        // at.
        a.MarkerS12_1 = QStringLiteral("XYZ");
        base->Repo.SaveAccount(a, QStringLiteral("test"));
    }
    return base;
}
TKrAccess KrChartCatalogAccess()
{
    TKrAccess a;
    a.UserName = QStringLiteral("test");
    a.Accounts = TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint};
    return a;
}
} // namespace

ARDENO_APP_WINDOW(KrChartForm, [] {
    TKrYear y;
    auto base = KrChartCatalogBase(y);
    auto form = std::make_unique<TfrmKrChart>(nullptr, &base->Repo, base->Company, KrChartCatalogAccess(), y.Id);
    // The check runs before the sample is returned, so the window is measured in the state the
    // check leaves behind.
    form->CheckMarkers();
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrChartTemplateForm, [] {
    TKrYear y;
    auto base = KrChartCatalogBase(y);
    return AppWindowSample(std::make_unique<TfrmKrChartTemplate>(nullptr, base->Company, y), base);
});
ARDENO_APP_WINDOW(KrAccountForm, [] {
    TKrYear y;
    auto base = KrChartCatalogBase(y);
    TKrAccount a;
    // The number has to be one that KrChartCatalogBase saves for this same year, since the form is
    // opened on the account filled in here.
    base->Repo.FindAccountByNumber(y.Id, QStringLiteral("402-01"), a);
    auto form = std::make_unique<TfrmKrAccount>(nullptr, &base->Repo, base->Company, y, a, true, QStringLiteral("test"));
    return AppWindowSample(std::move(form), base);
});
