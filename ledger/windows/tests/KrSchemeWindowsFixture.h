#pragma once
// One company over the books and scheme tables, the books' today 15.03.2025, for the tests of the scheme,
// category-account and posting windows.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"

inline const TKrSchemeAccess KrSchemeFullAccess{QStringLiteral("anna"), {upView, upAdd, upEdit, upDelete}, {upView, upAdd}};

struct TKrSchemeTablesBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    bool FRegistered = RegisterKrJournalMigrations() && RegisterKrSchemeMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrSchemeRepository Schemes{&Books};
    TCompany Company;

    TKrSchemeTablesBase()
    {
        Schemes.CreateSchema();
        Companies.FindById(Db.AddCompany(QStringLiteral("Alfa")), Company);
        Books.SetClock([] { return EncodeDate(2025, 3, 15); });
    }
    // The calendar year 2025, with the trade chart when asked.
    TKrYear AddYear(bool AWithChart = true)
    {
        TKrYear y;
        InitKrYear(y, Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Books.CreateYear(y, QStringLiteral("test"));
        if (AWithChart)
            TKrChartTemplates::Apply(&Books, y.Id, kctTradeServices, QStringLiteral("test"));
        return y;
    }
};
