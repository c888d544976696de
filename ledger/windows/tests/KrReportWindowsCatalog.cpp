// The ledger's period, report, settlement and valuation windows in the frame's window checks (fit at every
// scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrFxValuationForm.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ledger/windows/uKrSettlementsForm.h"
#include "ledger/windows/uKrTurnoversForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Sets up one company with the fiscal year 2025 and a chain of repositories, each built on the
// address of an earlier one: Repo, Journal, Settlements, Valuations. The order of declaration is
// therefore the order of construction the chain needs. The catalogue entries take from it
// whichever repository their window works on.
struct TKrReportCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // A member only so that the registration runs before Db is constructed. The && chain stops at
    // the first call that returns false, so the later modules are then not registered.
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSettlementModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    TKrSettlementRepository Settlements{&Journal};
    TKrFxValuationRepository Valuations{&Settlements};
    // A long name with Polish letters and quotation marks gives the fit check wider text than a
    // short test name would.
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TKrJournalAccess Access = KrWindowsAccess();
    TCompany Company;
    TKrYear Year;
    TKrReportCatalogBase()
    {
        // Changes only this struct's copy of the rights, the one the entries pass to their
        // windows.
        Access.IsAdmin = true;
        Companies.FindById(CompanyId, Company);
        // Year is filled in place and then stored. The entries read Year.Id from it, so both steps
        // have to be done before the constructor ends.
        InitKrYear(Year, CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
    }
    // Derives the rights for the settlement windows from the journal rights: Settlements and
    // Journal both receive Access.Journal, so a change to that set affects both at once.
    TKrSettlementAccess SettlementAccess()
    {
        TKrSettlementAccess a;
        a.UserName = Access.UserName;
        a.Settlements = Access.Journal;
        a.Journal = Access.Journal;
        a.Reports = Access.Reports;
        return a;
    }
    // Undoes the registration in reverse order, settlements before the journal. A destructor body
    // runs before the members are destroyed, so the database and the repositories still exist
    // here.
    ~TKrReportCatalogBase()
    {
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }
};

} // namespace

// The base is created first and passed on with the form, since the form holds on to objects inside
// it after this lambda has returned.
ARDENO_APP_WINDOW(KrPeriodsForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    auto form = std::make_unique<TfrmKrPeriods>(nullptr, &base->Journal, base->Company, base->Access, base->Year.Id);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrPeriodReopenForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    // Takes the third period of the list. QList::value returns a default period when the list is
    // shorter, where at() would stop the program.
    const TKrPeriod period = base->Repo.GetPeriods(base->Year.Id).value(2);
    auto form = std::make_unique<TfrmKrPeriodReopen>(nullptr, period, QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o. (NIP 526-025-02-74)"));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrTurnoversForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    auto form = std::make_unique<TfrmKrTurnovers>(nullptr, &base->Journal, base->Company, base->Access, base->Year.Id);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrAccountLedgerForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    TKrAccount a;
    InitKrAccount(a, 0, base->Year.Id);
    a.Number = QStringLiteral("201");
    a.Name = QStringLiteral("Rozrachunki z odbiorcami krajowymi i zagranicznymi");
    // The account has to be stored before the window is created, because the window is opened on
    // its id.
    base->Repo.SaveAccount(a, QStringLiteral("test"));
    auto form = std::make_unique<TfrmKrAccountLedger>(nullptr, &base->Journal, base->Company, base->Access, base->Year.Id, a.Id, 1, 99);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrSettlementsForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    auto form = std::make_unique<TfrmKrSettlements>(nullptr, &base->Settlements, base->Company, base->SettlementAccess(),
                                                    base->Year.Id, EncodeDate(2025, 12, 31));
    return AppWindowSample(std::move(form), base);
});
// This dialog gets its texts, amount and date as arguments and uses no repository, so there is no
// base to keep alive.
ARDENO_APP_WINDOW(KrSettlementAmountForm, [] {
    auto form = std::make_unique<TfrmKrSettlementAmount>(
        nullptr, QStringLiteral("Rozliczenie rozrachunków"),
        QStringLiteral("Rozliczenie Należność FV/2025/12/0457 z Zobowiązanie FZ/2025/12/1180 - kwota w walucie EUR."),
        Currency::FromString(QStringLiteral("12345.67")), EncodeDate(2025, 12, 31));
    return AppWindowSample(std::move(form));
});
ARDENO_APP_WINDOW(KrSettlementDueDateForm, [] {
    // Filled in memory and never stored; the dialog receives the settlement itself. The due date
    // lies 14 days after the document date, 1 to 15 December.
    TKrSettlement s;
    s.AccountNumber = QStringLiteral("201-01-0001");
    s.DocumentNumber = QStringLiteral("FV/2025/12/0457");
    s.DocumentDate = EncodeDate(2025, 12, 1);
    s.DueDate = EncodeDate(2025, 12, 15);
    s.Amount = Currency::FromString(QStringLiteral("12345.67"));
    s.Description = QStringLiteral("Sprzedaż usług księgowych za listopad");
    auto form = std::make_unique<TfrmKrSettlementDueDate>(nullptr, s, QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o. (NIP 526-025-02-74)"));
    return AppWindowSample(std::move(form));
});
// Uses Valuations, the last link of the repository chain, so the whole chain has to stay alive as
// long as the window.
ARDENO_APP_WINDOW(KrFxValuationForm, [] {
    auto base = std::make_shared<TKrReportCatalogBase>();
    auto form = std::make_unique<TfrmKrFxValuation>(nullptr, &base->Valuations, base->Company, base->SettlementAccess(), nullptr,
                                                    base->Year.Id);
    return AppWindowSample(std::move(form), base);
});
