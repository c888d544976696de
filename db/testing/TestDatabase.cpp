/*
 * Creates a migrated SQLite database in a temporary folder, and opens further connections to the
 * same file on request.
 */
#include "db/uSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uProgramParameters.h"

TTestDatabase::TTestDatabase() : FFileName(FDir.FilePath(QStringLiteral("test.db")))
{
    // Migrations must be registered before Migrate runs, or their tables would be missing.
    RegisterCompanyMigrations();
    RegisterProgramParametersMigrations();
    FConnection = OpenConnection();
    QString error;
    // Throwing here stops a test from running on a partly migrated database.
    if (!TDbMigrator::Global().Migrate(*FConnection, error))
        throw EDbMigration(error);
}

TTestDatabase::~TTestDatabase() = default;

std::unique_ptr<TDbConnection> TTestDatabase::OpenConnection() const
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(FFileName);
    // The file doesn't exist at the first open, so SQLite has to be allowed to create it.
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

int TTestDatabase::AddCompany(const QString& AShortName, const QString& ANip)
{
    TCompanyRepository companies(FConnection.get());
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.ShortName = AShortName;
    c.Name = AShortName + QStringLiteral(" sp. z o.o.");
    c.Nip = ANip;
    // The fixture prepares the database as the program does before anyone signs in.
    TSystemSessionScope preparing;
    companies.Save(c);
    // The Id is read only after Save.
    return c.Id;
}
