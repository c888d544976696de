#pragma once
// The book of a stock window bench in AFile: the stock steps registered, the bench's user signed in as the
// administrator, one company "Firma" with the catalogue's tables made.

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "stock/uProductRepository.h"
#include "stock/uStockSchema.h"

inline TCompany OpenStockBenchBook(TDbConnection& C, const QString& AFile)
{
    RegisterStockMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    TCompany company;
    company.Id = OpenBenchBook(C, AFile);
    company.ShortName = QStringLiteral("Firma");
    TProductRepository(&C).CreateSchema();
    return company;
}
