#pragma once
// What the ledger benchmarks share: a temporary SQLite book with the journal tables, one company and its
// 2025 fiscal year.

#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbConnection.h"

#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <utility>

struct TKrBenchBook {
    TSignedInAdmin SignedIn; // the ledger's writes ask the signed-in user's rights
    QTemporaryDir Dir;
    QString File;
    TDbConnection Connection{QStringLiteral("SQLite")};
    std::unique_ptr<TCompanyRepository> Companies;
    std::unique_ptr<TKrRepository> Core;
    std::unique_ptr<TKrJournalRepository> Journal;
    TCompany Firm;
    TKrYear Year;

    explicit TKrBenchBook(const QString& AFileName)
        : File(Dir.filePath(AFileName))
    {
        Connection.SetDatabase(File);
        Connection.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        Connection.Open();
        Companies = std::make_unique<TCompanyRepository>(&Connection);
        Core = std::make_unique<TKrRepository>(&Connection, Companies.get());
        Journal = std::make_unique<TKrJournalRepository>(Core.get());
        Journal->CreateSchema();

        InitCompany(Firm, TCompanyKind::ckBusiness);
        Firm.ShortName = QStringLiteral("Alfa");
        Firm.Name = QStringLiteral("Alfa sp. z o.o.");
        Firm.Nip = QStringLiteral("5260250274");
        Companies->Save(Firm);
        InitKrYear(Year, Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Core->CreateYear(Year, QStringLiteral("bench"));
    }

    // What a benchmark works with, for one structured binding:
    // auto [connection, core, journal, firm, year] = book.Parts();
    auto Parts() { return std::tie(Connection, *Core, *Journal, std::as_const(Firm), std::as_const(Year)); }

    // The standard journals of the company; answers the general one ("PK").
    TKrJournal DefaultJournals()
    {
        Journal->EnsureDefaultJournals(Firm.Id, QStringLiteral("bench"));
        TKrJournal pk;
        Journal->FindJournalByCode(Firm.Id, QStringLiteral("PK"), pk);
        return pk;
    }
};
