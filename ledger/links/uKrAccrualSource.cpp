/*
 * Serves a company's accruals as ledger source documents by delegating to the accrual repository,
 * over a chain of repositories built on one connection.
 */
#include "ledger/links/uKrAccrualSource.h"

#include "db/uCompanyRepository.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/uKrRepository.h"

TKrAccrualSource::TKrAccrualSource(TDbConnection* AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło rozliczeń międzyokresowych wymaga połączenia z bazą danych."));
    // The order matters: the later repositories receive raw pointers to earlier ones. The members
    // are declared in this same order, so destruction runs backwards and no repository outlives
    // the one it uses.
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    FBooks = std::make_unique<TKrRepository>(AConnection, FCompanies.get());
    FJournals = std::make_unique<TKrJournalRepository>(FBooks.get());
    FAccruals = std::make_unique<TKrAccrualRepository>(FJournals.get());
}

// Defined here because the header only forward-declares the repository types, and unique_ptr needs
// them complete to delete them.
TKrAccrualSource::~TKrAccrualSource() = default;

QString TKrAccrualSource::Caption() { return QString::fromUtf8("Rozliczenia międzyokresowe (RMK, RMP)"); }

TKrSourceDocuments TKrAccrualSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    return FAccruals->GetMonthSources(ACompanyId, ADateFrom, ADateTo);
}
