// The contractor windows in the frame's window checks (fit at every scale, focus chain).

#include "contractors/register/uContractorChangeHistory.h"
#include "db/testing/FixedSessionUser.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uBankAccountForm.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/windows/uContractorLinkForm.h"
#include "contractors/windows/ufrmContractorHistory.h"
#include "contractors/windows/uRegistriesSettingsPage.h"
#include "contractors/windows/ufrmContractors.h"
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "shell/uProgramSettingsForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Data shared by the windows that need a stored contractor. Members are initialised in the order
// declared, and the later ones use the earlier: Company, Repo and Checks need Db, and Contractor
// needs Repo. Moving one above what it uses would read an object that does not exist yet.
struct TContractorCatalogBase {
    TSignedInAdmin SignedIn;
    TContractorCatalogBase() { RegisterContractorMigrations(); }
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TContractorRepository Repo{&Db.Connection(), Company};
    TContractorCheckHistory Checks{&Db.Connection(), Company};
    // Built by a lambda that runs at once, during construction of the base. The long name with
    // Polish letters gives the windows wide text to fit.
    TContractor Contractor = [this] {
        TContractor c;
        InitContractor(c);
        c.ShortName = QStringLiteral("Żuraw");
        c.Name = QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe Żuraw spółka z ograniczoną odpowiedzialnością");
        c.TaxId = QStringLiteral("1234563218");
        c.Address.CountryCode = QStringLiteral("PL");
        c.Address.Line1 = QStringLiteral("ul. Świętokrzyska 12 lok. 5");
        c.Address.Line2 = QStringLiteral("00-916 Warszawa");
        // The contractor is saved before its bank account, because the account is stored under
        // c.Id.
        Repo.Save(c, QString());
        TContractorBankAccount a;
        a.AccountNumber = QStringLiteral("61109010140000071219812874");
        a.Currency = QStringLiteral("PLN");
        a.IsDefault = true;
        Repo.SaveBankAccount(c.Id, a, QString());
        return c;
    }();
};

} // namespace

// The form gets raw pointers into base, so base is handed to the sample together with the form and
// lives on after this lambda returns. The other samples with a base do the same.
ARDENO_APP_WINDOW(ContractorForm, [] {
    auto base = std::make_shared<TContractorCatalogBase>();
    auto form = std::make_unique<TfrmContractor>();
    form->SetRepository(&base->Repo);
    form->SetCheckHistory(&base->Checks);
    form->LoadContractor(base->Contractor);
    return AppWindowSample(std::move(form), base);
});
// The form for a contractor not yet stored: only the defaults of InitContractor are loaded, with
// no repository or check history, so no database is created.
ARDENO_APP_WINDOW(ContractorFormNew, [] {
    TContractor c;
    InitContractor(c);
    auto form = std::make_unique<TfrmContractor>();
    form->LoadContractor(c);
    return AppWindowSample(std::move(form));
});
// The account exists only in memory, and its owner is passed as plain text, so this sample needs
// no base.
ARDENO_APP_WINDOW(BankAccountForm, [] {
    TContractorBankAccount a;
    a.AccountNumber = QStringLiteral("61109010140000071219812874");
    a.Currency = QStringLiteral("PLN");
    auto form = std::make_unique<TfrmBankAccount>();
    form->LoadAccount(a, QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe Żuraw"));
    return AppWindowSample(std::move(form));
});
// The list of parents holds one made-up entry and the link has just its role set; nothing is read
// from a database.
ARDENO_APP_WINDOW(ContractorLinkForm, [] {
    TContractorParent p;
    p.Id = 5;
    p.Name = QStringLiteral("Gmina Żyrardów");
    p.TaxId = QStringLiteral("5260250274");
    TContractorLink l;
    l.Role = TPartyRole::rlAdditionalBuyer;
    auto form = std::make_unique<TfrmContractorLink>();
    form->LoadLink(l, {p}, QStringLiteral("Żuraw"));
    return AppWindowSample(std::move(form));
});
// The change history comes from the repository that saved the contractor and its account. The last
// argument grants the edit right.
ARDENO_APP_WINDOW(ContractorHistoryForm, [] {
    auto base = std::make_shared<TContractorCatalogBase>();
    auto form = std::make_unique<TfrmContractorHistory>();
    form->Bind(&base->Repo.ChangeHistory(), &base->Checks, base->Contractor, true);
    return AppWindowSample(std::move(form), base);
});
// The company id must be the one Repo was built with, so that the window and its data agree. The
// name and tax number are filled in by hand and not read from the database.
ARDENO_APP_WINDOW(ContractorsListForm, [] {
    auto base = std::make_shared<TContractorCatalogBase>();
    auto form = std::make_unique<TfrmContractors>();
    TCompany company;
    company.Id = base->Company;
    company.ShortName = QStringLiteral("Przedsiębiorstwo Żuraw");
    company.Nip = QStringLiteral("5260250274");
    form->Initialize(&base->Repo, company, true);
    form->SetHistory(&base->Checks);
    return AppWindowSample(std::move(form), base);
});

namespace {

// Db is declared first because Parameters takes its connection; destruction runs in reverse, so
// Parameters goes before the database.
struct TRegistriesPageBase {
    TTestDatabase Db;
    TProgramParameters Parameters{&Db.Connection()};
};

} // namespace

ARDENO_APP_WINDOW(ProgramSettingsRegistriesPage, [] {
    // The page is registered before the settings form is created, since ModulePageTab below looks
    // it up by its caption.
    RegisterRegistriesSettingsPage();
    auto base = std::make_shared<TRegistriesPageBase>();
    TProgramSettingsOptions options;
    options.Parameters = &base->Parameters;
    // The connection settings name the same temporary database file that Parameters works on.
    options.ConnectionParams.Provider = QStringLiteral("SQLite");
    options.ConnectionParams.Database = base->Db.FileName();
    auto form = std::make_unique<TfrmProgramSettings>();
    form->Initialize(options);
    form->ShowPage(form->ModulePageTab(RegistriesSettingsCaption));
    return AppWindowSample(std::move(form), base);
});
