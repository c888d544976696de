#pragma once
// A new SQLite book for a benchmark: every registered migration run and one company; its id. Exits on failure.

#include "db/uSessionUser.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"

#include <cstdio>
#include <cstdlib>

inline int OpenBenchBook(TDbConnection& AConnection, const QString& AFile)
{
    AConnection.SetDatabase(AFile);
    AConnection.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    AConnection.Open();
    QString error;
    if (!TDbMigrator::Global().Migrate(AConnection, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    TCompanyRepository companies(&AConnection);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Firma");
    company.Name = company.ShortName;
    company.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the bench book is prepared as the program prepares a database
        companies.Save(company);
    }
    return company.Id;
}
