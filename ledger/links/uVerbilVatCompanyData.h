#pragma once
// The books' answers to the VAT register about a company: its VAT settings versions from their store, the
// exemption limit from the statutory indicators and the first day of its records in the program. What
// the books do not know yet is answered as by the null provider.

#include "vat/register/uVatSettings.h"

#include <memory>

class TDbConnection;
class TVatSettingsRepository;
class TIndicatorRepository;
class TIndicatorService;

class TVerbilVatCompanyData : public IVatCompanyData {
public:
    explicit TVerbilVatCompanyData(TDbConnection* AConnection);
    ~TVerbilVatCompanyData() override;

    void CreateSchema() override;
    bool HasVatSettings() override;
    TVatSettingsList GetVatSettings(qint32 ACompanyId) override;
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override;
    Currency VatExemptionLimit(qint32 AYear) override;
    TDateTime TransitionDate(qint32 ACompanyId) override;
    bool CarryForwardFor(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AQuarterly, Currency& AAmount) override;
    bool TaxReturnRevenue(qint32 ACompanyId, qint32 AYear, Currency& AAmount) override;
    TVatOpeningSales SalesBeforeTransition(qint32 ACompanyId, qint32 AYear, TDateTime& ATransition, Currency& ASalesGross) override;
    QString OwnerEmail(qint32 ACompanyId, qint32 AYear, qint32 AMonth, QString& AOwnerName) override;

private:
    TVatSettingsRepository& Settings();

    TDbConnection* FConnection;
    std::unique_ptr<TVatSettingsRepository> FSettings;
    std::unique_ptr<TIndicatorRepository> FIndicatorStore;
    std::unique_ptr<TIndicatorService> FIndicators;
    TNoVatCompanyData FUnknown;
};

// The factory of the books' provider, registered while the modules are linked.
void RegisterVerbilVatCompanyData();
void UnregisterVerbilVatCompanyData();
