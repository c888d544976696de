// The ledger's period, report, settlement and valuation windows in the frame's window checks (fit at every
// scale, focus chain).

#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

struct TKrReportCatalogBase {
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TKrJournalAccess Access = KrWindowsAccess();
    TCompany Company;
    TKrYear Year;
    TKrReportCatalogBase()
    {
        Access.IsAdmin = true;
        Companies.FindById(CompanyId, Company);
        InitKrYear(Year, CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
    }
    ~TKrReportCatalogBase() { UnregisterKrJournalModule(); }
};

} // namespace

ARDENO_APP_WINDOW(KrPeriodsForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    auto form = std::make_unique<TfrmKrPeriods>(nullptr, &base->Journal, base->Company, base->Access, base->Year.Id);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrPeriodReopenForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    const TKrPeriod period = base->Repo.GetPeriods(base->Year.Id).value(2);
    auto form = std::make_unique<TfrmKrPeriodReopen>(nullptr, period, QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o. (NIP 526-025-02-74)"));
    return AppWindowSample(std::move(form), base);
});
