/*
 * Joins the books to the program's other data in two independent ways: it assembles the registry
 * of document sources from the stores that are linked, and it looks up contractors as parties for
 * JPK.
 */
#include "ledger/links/uKrLinkSources.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/links/uKrBusinessTripSource.h"
#include "ledger/links/uKrSourceRegistry.h"
#include "ledger/links/uKrStockSource.h"
#include "ledger/posting/uKrSchemes.h"

std::unique_ptr<TKrSourceRegistry> TKrLinkSources::BuildRegistry(const TKrProgramData& AData,
                                                                 const TKrCompanySourceSettings& ASettings)
{
    // Worked on as a copy, so the fallback to the program's rates does not leak into the company's
    // settings; rates set there take precedence.
    TKrSourceSettings settings = ASettings.Sources;
    if (!settings.Rates)
        settings.Rates = AData.Rates;
    auto registry = KrSourceRegistryStandard(AData.Connection, settings, AData.Payroll, ASettings.PayrollPostingDate, AData.Contracts);
    // Stock and business trip sources join only when their store or connection exists, so a
    // program without them still gets a registry.
    if (AData.Products)
        registry->AddSource(std::make_shared<TKrStockSource>(AData.Products));
    if (AData.Connection)
        registry->AddSource(std::make_shared<TKrBusinessTripSource>(AData.Connection));
    return registry;
}

TKrContractorJpkParties::TKrContractorJpkParties(TDbConnection* AConnection) : FConnection(AConnection)
{
    // Refusing null here lets Find dereference the connection without testing it.
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Kontrahenci JPK wymagają połączenia z bazą danych."));
}

bool TKrContractorJpkParties::Find(qint32 ACompanyId, qint32 AContractorId, TKrJpkParty& AParty)
{
    // Cleared first, so a false result never leaves the previous party in AParty.
    AParty = TKrJpkParty();
    if (AContractorId < 1 || !TableExists(*FConnection, QStringLiteral("kontrahent")))
        return false;
    TContractorRepository contractors(FConnection, ACompanyId);
    TContractor c;
    if (!contractors.FindById(AContractorId, c))
        return false;
    AParty.ContractorId = c.Id;
    AParty.Code = TKrSourceTools::DictionaryItem(kdkContractor, c.Id, QString(), QString(), 5).Code;
    AParty.Name = c.Name.trimmed();
    // The short name steps in when the full one is blank after trimming.
    if (AParty.Name.isEmpty())
        AParty.Name = c.ShortName.trimmed();
    switch (c.TaxIdType) {
    case TTaxIdType::tiNip:
        AParty.CountryCode = QStringLiteral("PL");
        AParty.TaxId = c.TaxId.trimmed();
        break;
    case TTaxIdType::tiEuVat:
    case TTaxIdType::tiOther:
        AParty.CountryCode = KrUpperAscii(c.TaxIdCountry.trimmed());
        AParty.TaxId = c.TaxId.trimmed();
        break;
    // Such a contractor is still found, with country and tax number left empty.
    case TTaxIdType::tiNone:
    case TTaxIdType::tiInternal:
        break;
    }
    return true;
}
