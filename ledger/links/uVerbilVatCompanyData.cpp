/*
 * Answers the VAT register's questions about a company from three places: the settings store, the
 * statutory indicators and the start of the books. The remaining questions are passed to FUnknown,
 * the null provider. The stores are created on first use over the one connection, which is not
 * owned and must outlive this object. The factory registered at the end is how the VAT register
 * obtains the provider.
 */
#include "ledger/links/uVerbilVatCompanyData.h"

#include "ledger/links/uCompanyBooksStart.h"
#include "platform/data/DbConnection.h"
#include "refdata/indicators/uIndicatorService.h"
#include "vat/register/uVatSettingsRepository.h"

TVerbilVatCompanyData::TVerbilVatCompanyData(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Dane VAT firmy wymagają połączenia z bazą danych."));
}

// Defined here, where the stores' types are complete; the header merely declares them, and
// std::unique_ptr cannot delete an incomplete type.
TVerbilVatCompanyData::~TVerbilVatCompanyData() = default;

TVatSettingsRepository& TVerbilVatCompanyData::Settings()
{
    if (!FSettings)
        FSettings = std::make_unique<TVatSettingsRepository>(FConnection);
    return *FSettings;
}

void TVerbilVatCompanyData::CreateSchema() { Settings().CreateSchema(); }

bool TVerbilVatCompanyData::HasVatSettings() { return Settings().SchemaExists(); }

TVatSettingsList TVerbilVatCompanyData::GetVatSettings(qint32 ACompanyId)
{
    // The schema is checked before the query, so a database without the settings tables gives an
    // empty list.
    return Settings().SchemaExists() ? Settings().GetVatSettings(ACompanyId) : TVatSettingsList();
}

bool TVerbilVatCompanyData::FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings)
{
    if (Settings().SchemaExists())
        return Settings().FindVatAt(ACompanyId, ADate, ASettings);
    // Reset so that the caller is not left with the settings of an earlier look-up.
    ASettings = TVatSettings();
    return false;
}

Currency TVerbilVatCompanyData::VatExemptionLimit(qint32 AYear)
{
    // Its own store over this connection: the provider may live on a worker's connection.
    if (!FIndicators) {
        // The store comes first because the service is given a raw pointer to it. The header
        // declares the two in the same order, so the service is destroyed before its store.
        FIndicatorStore = std::make_unique<TIndicatorRepository>(FConnection);
        FIndicators = std::make_unique<TIndicatorService>(FIndicatorStore.get());
    }
    return IndicatorValueForYear(FIndicators.get(), QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE"), AYear);
}

// No books repository is at hand here, so CompanyBooksStart gets nullptr and works from the
// connection.
TDateTime TVerbilVatCompanyData::TransitionDate(qint32 ACompanyId) { return CompanyBooksStart(FConnection, nullptr, ACompanyId); }

bool TVerbilVatCompanyData::CarryForwardFor(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AQuarterly, Currency& AAmount)
{
    return FUnknown.CarryForwardFor(ACompanyId, AYear, AMonth, AQuarterly, AAmount);
}

bool TVerbilVatCompanyData::TaxReturnRevenue(qint32 ACompanyId, qint32 AYear, Currency& AAmount)
{
    return FUnknown.TaxReturnRevenue(ACompanyId, AYear, AAmount);
}

TVatOpeningSales TVerbilVatCompanyData::SalesBeforeTransition(qint32 ACompanyId, qint32 AYear, TDateTime& ATransition,
                                                              Currency& ASalesGross)
{
    return FUnknown.SalesBeforeTransition(ACompanyId, AYear, ATransition, ASalesGross);
}

QString TVerbilVatCompanyData::OwnerEmail(qint32 ACompanyId, qint32 AYear, qint32 AMonth, QString& AOwnerName)
{
    return FUnknown.OwnerEmail(ACompanyId, AYear, AMonth, AOwnerName);
}

void RegisterVerbilVatCompanyData()
{
    SetVatCompanyDataFactory([](TDbConnection* AConnection) -> std::shared_ptr<IVatCompanyData> {
        // Without a connection the null provider answers.
        return AConnection ? std::make_shared<TVerbilVatCompanyData>(AConnection) : nullptr;
    });
}

void UnregisterVerbilVatCompanyData() { ClearVatCompanyDataFactory(); }
