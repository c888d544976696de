/*
 * Gives tests a stored company card with a full address, and a tax office in the company's VAT
 * settings.
 */
#include "vat/jpk/testing/CompanySeatTesting.h"

#include "db/uCompanyRepository.h"
#include "vat/register/uVatSettingsRepository.h"

void SaveTestCompanySeat(TCompanyRepository& ACompanies, TCompany& ACompany)
{
    // TestSeatMismatches in the header expects this line split into street Polna, house 7 and flat
    // 3, so the two must change together.
    ACompany.AddressLine1 = QStringLiteral("ul. Polna 7/3");
    ACompany.AddressLine2 = QStringLiteral("02-495 Warszawa");
    ACompany.Voivodeship = QStringLiteral("mazowieckie");
    ACompany.County = QStringLiteral("Warszawa");
    ACompany.Commune = QStringLiteral("Ursus");
    ACompanies.Save(ACompany);
}

void SaveTestVatTaxOffice(TDbConnection& AConnection, qint32 ACompanyId, TDateTime ADate, const QString& AOfficeCode)
{
    TVatSettingsRepository vat(&AConnection);
    vat.CreateSchema();
    TVatSettings settings;
    TVatSettings::Init(settings, ACompanyId, ADate);
    settings.TaxOfficeCode = AOfficeCode;
    TVatSettingsContext context = TVatSettingsContext::Create(ADate);
    context.HasPreviousYearData = true;
    vat.SaveVat(settings, context);
}
