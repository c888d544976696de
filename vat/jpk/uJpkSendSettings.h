#pragma once
// Each company's preferences for sending its JPK_VAT files, in table "rejestr_vat_jpk_wysylka": how the
// upload is authorised, the revenue that authorisation data quote for a year, and the gateway environment.

#include "db/uCompanyRepository.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "vat/jpk/uJpkGateway.h"
#include "vat/jpk/uJpkVatRepository.h"

#include <QString>
#include <memory>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EJpkSendSettingsError, Exception);

struct TJpkSendSettings {
    qint32 CompanyId = 0;
    TJpkVatAuthMethod AuthMethod = TJpkVatAuthMethod::jamNone;
    QString CertificateThumbprint;
    qint32 RevenueYear = 0;
    Currency Revenue;
    TJpkEnvironment Environment = TJpkEnvironment::jgeTest;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    bool Stored = false;

    static TJpkSendSettings Defaults(qint32 ACompanyId);
    // The year of ADate (today when 0) minus 2: the latest tax return one can quote.
    static qint32 RevenueYearFor(TDateTime ADate);
    // Blanks and no-break spaces go, a comma is a decimal point; empty is 0; negative or malformed is false.
    static bool TryParseAmount(const QString& AText, Currency& AAmount);
    // "1 234 567,50".
    static QString FormatAmount(Currency AAmount);
    bool HasRevenueFor(qint32 AYear) const { return RevenueYear != 0 && RevenueYear == AYear; }
};

class TJpkSendSettingsRepository {
public:
    // Raises EArgumentNilException without a connection, EJpkSendSettingsError for another provider.
    explicit TJpkSendSettingsRepository(TDbConnection* AConnection);
    ~TJpkSendSettingsRepository();
    TJpkSendSettingsRepository(const TJpkSendSettingsRepository&) = delete;
    TJpkSendSettingsRepository& operator=(const TJpkSendSettingsRepository&) = delete;

    TCompanyRepository& Companies() const { return *FCompanies; }

    void CreateSchema();
    bool SchemaExists();
    TJpkSendSettings Get(qint32 ACompanyId);
    // Needs the session user's edit right on the tax settings; ASettings becomes the stored state.
    void Save(TJpkSendSettings& ASettings, const QString& ALogin);
    // The revenue for AYear: the stored one, else the company data's tax return; ASource names where from.
    bool RevenueFor(const TJpkSendSettings& ASettings, qint32 AYear, Currency& AAmount, QString& ASource);

private:
    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
