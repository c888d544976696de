// The database windows in the frame's window checks (fit at every scale, focus chain).

#include "db/backup/uDbAutoBackup.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/windows/uCompanyForm.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "db/windows/uDbBackupForm.h"
#include "db/windows/uDbConnectionForm.h"
#include "db/windows/uSqlServerSetupForm.h"
#include "platform/testing/TempDir.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Builds ready-to-show samples of the database windows and registers them by name for the shared
// window checks. A sample that needs data creates this base, with a test database and a temporary
// folder, prepares its form from it and hands both to AppWindowSample. Sharing the base this way
// keeps the database and repository alive for as long as the sample holds them.
struct TDbWindowsCatalogBase {
    TTestDatabase Db;
    TTempDir Temp;
    // Declared after Db because it is initialised with Db's connection; members are also destroyed
    // in reverse order, so the repository goes first.
    TCompanyRepository Companies{&Db.Connection()};
    TDbConnectionParams Params() const
    {
        TDbConnectionParams p;
        p.Name = QStringLiteral("Ardeno Księgi");
        p.Provider = QStringLiteral("SQLite");
        p.Database = Db.FileName();
        return p;
    }
};

TAppWindowSample DbWindowsCatalogCompany(bool ALongName)
{
    auto base = std::make_shared<TDbWindowsCatalogBase>();
    auto form = std::make_unique<TfrmCompany>();
    TCompany company;
    // Fills in the defaults first, so the long-name case below changes only what it needs.
    InitCompany(company, TCompanyKind::ckBusiness);
    if (ALongName) {
        // A 100-character name: shown cut in the title, never widening the window past the screen.
        company.Id = 1;
        company.ShortName = QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Spółka z ograniczoną odpowiedzialnością i wspólnicy 2025r");
        company.Name = company.ShortName;
    }
    // The form receives a plain pointer into the base, so the base has to live as long as the
    // form.
    form->Initialize(company, &base->Companies);
    return AppWindowSample(std::move(form), base);
}

} // namespace

ARDENO_APP_WINDOW(CompanyForm, [] { return DbWindowsCatalogCompany(false); });
ARDENO_APP_WINDOW(CompanyFormLongName, [] { return DbWindowsCatalogCompany(true); });
ARDENO_APP_WINDOW(DbConnectionForm, [] {
    auto base = std::make_shared<TDbWindowsCatalogBase>();
    auto form = std::make_unique<TfrmDbConnection>();
    // The temporary folder is new and has no such file, so the window starts with an empty list
    // and then gets the program's proposal.
    form->LoadFromFile(base->Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat")));
    form->AddSuggestedConnection();
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(DbBackupForm, [] {
    auto base = std::make_shared<TDbWindowsCatalogBase>();
    auto form = std::make_unique<TfrmDbBackup>();
    TDbConnectionParams params = base->Params();
    params.Provider = QStringLiteral("SQL Server Compact"); // no work started: the window as it opens
    form->LoadDatabase(params);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(DbAutoBackupForm, [] {
    auto base = std::make_shared<TDbWindowsCatalogBase>();
    auto form = std::make_unique<TfrmDbAutoBackup>();
    TDbAutoBackupSettings settings = DefaultAutoBackupSettings();
    // The path continues below the database file. A file cannot contain a folder, so the directory
    // can never be created.
    settings.Directory = base->Db.FileName() + QStringLiteral("/niemozliwy"); // fails at once, leaving the window open
    form->Prepare(base->Params(), settings);
    return AppWindowSample(std::move(form), base);
});
// This window is built without any data, so no base is passed.
ARDENO_APP_WINDOW(SqlServerSetupForm, [] { return AppWindowSample(std::make_unique<TfrmSqlServerSetup>()); });
