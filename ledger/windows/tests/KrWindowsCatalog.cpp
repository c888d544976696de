// The ledger's document windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrDocumentForm.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Later members depend on earlier ones: Definition takes the journal and the company id, and
// Drafts takes Definition and the owner computed from Access. Moving Drafts above Access would
// call DraftOwner on an object that is not constructed yet.
struct TKrWindowsCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TKrJournalAccess Access = KrWindowsAccess();
    TKrDocumentDraftDefinition Definition{&Journal, CompanyId};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Access.DraftOwner(CompanyId)};
    TCompany Company;
    TKrAccounts Accounts;
    TKrWindowsCatalogBase()
    {
        Companies.FindById(CompanyId, Company);
        TKrYear y;
        InitKrYear(y, CompanyId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        // The year is stored before the accounts, which refer to it by id.
        Repo.CreateYear(y, QStringLiteral("test"));
        for (const char* number : {"130", "201", "230", "230-01"}) {
            TKrAccount a;
            InitKrAccount(a, 0, y.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Rozrachunki z odbiorcami krajowymi i zagranicznymi ") + a.Number;
            Repo.SaveAccount(a, QStringLiteral("test"));
        }
        // Read back after the loop so the entry dialog gets stored accounts; its sample calls
        // last() on this list, which therefore must not be empty.
        Accounts = Repo.GetAccounts(y.Id);
    }
    // Runs while the members are still alive, so unregistering comes before the repositories and
    // the database go.
    ~TKrWindowsCatalogBase() { UnregisterKrJournalModule(); }
};

} // namespace

ARDENO_APP_WINDOW(KrDocumentForm, [] {
    auto base = std::make_shared<TKrWindowsCatalogBase>();
    // BeginNew starts the working copy and returns its description; the form is then opened on
    // that draft rather than on a saved document.
    const TDocumentDraftInfo info = base->Definition.BeginNew(base->Drafts, 0, 0, 0, kskManual);
    auto form = std::make_unique<TfrmKrDocument>(nullptr, &base->Definition, &base->Drafts, info, base->Company, base->Access, false);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrEntryForm, [] {
    auto base = std::make_shared<TKrWindowsCatalogBase>();
    TKrEntry e;
    // The entry exists in memory alone: its position and account are set, and its side and amount
    // keep their defaults.
    e.Lp = 2;
    e.AccountId = base->Accounts.last().Id;
    auto form = std::make_unique<TfrmKrEntry>(nullptr, base->Accounts, e, QStringLiteral("Nowy dokument księgowy"), true);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(PendingDraftsForm, [] {
    auto base = std::make_shared<TKrWindowsCatalogBase>();
    // The result is dropped because the stored draft is what matters: LoadDrafts below finds it
    // through the same owner that Drafts was built with.
    base->Definition.BeginNew(base->Drafts, 0, 0, 0, kskManual);
    auto form = std::make_unique<TfrmPendingDrafts>(nullptr, &base->Db.Connection(), base->Access.DraftOwner(base->CompanyId));
    // Stub callbacks stand in for opening and discarding, so the window can be exercised without a
    // document form behind it.
    form->SetOnOpen([](const TDocumentDraftInfo&) { return true; });
    form->SetOnDiscard([](const TDocumentDraftInfo&) {});
    form->LoadDrafts(0);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrDocumentsForm, [] {
    auto base = std::make_shared<TKrWindowsCatalogBase>();
    // The base saves no documents, so this window is measured with an empty list.
    auto form = std::make_unique<TfrmKrDocuments>(nullptr, &base->Journal, base->Company, base->Access, 0);
    return AppWindowSample(std::move(form), base);
});
