#pragma once
// The payroll store of a company with its books context told the company and an administrator, and the
// catalog's "Zaksięguj okres" on a month, for the tests that post what the payroll side gives the books.

#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/windows/uKrPostingForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

// "Zaksięguj okres" of the catalog over the context, every question answered yes, on the month of the year;
// none without the window.
inline std::unique_ptr<TfrmKrPosting> KrPostingForm(TKrBooksContext& AContext, qint32 AYearId, int AMonth)
{
    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
    if (index < 0)
        return nullptr;
    std::unique_ptr<TfrmKrPosting> form(qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(AContext)));
    if (form) {
        form->Confirm() = [](const QString&) { return true; };
        form->SelectPeriod(AYearId, AMonth);
    }
    return form;
}

// The administrator the books tests tell their context.
inline TUser KrBooksAdmin()
{
    TUser user;
    user.Id = 1;
    user.Login = QStringLiteral("admin");
    user.IsAdmin = true;
    return user;
}

struct TKrPayrollModules {
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSchemeMigrations() && RegisterKrSourceSettingsMigrations();
};

class TKrPayrollBooksTest : public TKrPayrollModules, public TPayrollStoreTest {
protected:
    TKrPayrollBooksTest()
    {
        Companies.FindById(Company, Firm);
        TKrProgramData data{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}};
        data.Payroll = &Repo;
        data.Contracts = &Repo.Persons();
        Context = std::make_unique<TKrBooksContext>(data);
        Context->CreateSchema();
        Context->SetCompany(Firm);
        Context->SetUser(BooksUser);
    }
    ~TKrPayrollBooksTest() override
    {
        Context.reset();
        UnregisterKrJournalModule();
    }

    // "Zaksięguj okres" of the catalog, every question answered yes, on the month of the year; none without the window.
    std::unique_ptr<TfrmKrPosting> PostingForm(qint32 AYearId, int AMonth) { return KrPostingForm(*Context, AYearId, AMonth); }

    TCompanyRepository Companies{&Db.Connection()};
    TCompany Firm;
    TUser BooksUser = KrBooksAdmin();
    std::unique_ptr<TKrBooksContext> Context;
};
