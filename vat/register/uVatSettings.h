#pragma once
// A company's VAT settings as versions by date (each valid from the first day of a month until the next one
// starts), and IVatCompanyData: what the VAT register asks of the company's other modules. The books register
// a factory for their provider at start; without one a null provider that knows nothing answers.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDbConnection;

// Database code = ordinal + 1.
enum class TVatPayerStatus : std::uint8_t { vpsActive, vpsExemptSubjective, vpsExemptObjective };

// Database code = ordinal + 1.
enum class TVatPeriod : std::uint8_t { vpMonthly, vpQuarterly };

// Unknown codes raise EArgumentOutOfRange naming the code.
int VatPayerStatusToDb(TVatPayerStatus AStatus);
TVatPayerStatus VatPayerStatusFromDb(int ACode);
QString VatPayerStatusCaption(TVatPayerStatus AStatus);
int VatPeriodToDb(TVatPeriod APeriod);
TVatPeriod VatPeriodFromDb(int ACode);
QString VatPeriodCaption(TVatPeriod APeriod);
// "JPK_V7M" or "JPK_V7K".
QString VatPeriodJpkForm(TVatPeriod APeriod);

struct TVatSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDateTime ValidFrom = 0;
    TVatPayerStatus Status = TVatPayerStatus::vpsActive;
    TVatPeriod Period = TVatPeriod::vpMonthly;
    bool CashMethod = false;
    TDateTime CashMethodNoticeDate = 0;
    TDateTime VatRegistrationDate = 0;
    QString TaxOfficeCode;
    QString UnlockedBy;
    QString UnlockReason;
    TDateTime UnlockedAt = 0;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;

    // A fresh active, monthly version of the company from the first day of ADate's month.
    static void Init(TVatSettings& ASettings, qint32 ACompanyId, TDateTime ADate);
    bool HasValidFrom() const { return ValidFrom != 0; }
    // Whole days, trimmed texts; a version that is no active VAT payer is monthly without the cash method.
    TVatSettings Normalized() const;
    bool IsActiveTaxpayer() const { return Status == TVatPayerStatus::vpsActive; }
    // Empty for a company that is no active VAT payer.
    QString JpkFormName() const;
    // Compares the normalised settings, not the id, company, unlock fields or times.
    bool DiffersFrom(const TVatSettings& AOther) const;
};

using TVatSettingsList = std::vector<TVatSettings>;

struct TVatSettingsArrayHelper {
    static int Count(const TVatSettingsList& AList) { return static_cast<int>(AList.size()); }
    static void Add(TVatSettingsList& AList, const TVatSettings& AItem) { AList.push_back(AItem); }
    static int IndexOf(const TVatSettingsList& AList, qint32 AId);
    // The version that applies on ADate, leaving out the version AExceptId (when not 0); -1 when none.
    static int IndexAt(const TVatSettingsList& AList, TDateTime ADate, qint32 AExceptId = 0);
};

enum class TVatOpeningSales : std::uint8_t { vosNone, vosTurnover, vosNoTurnover };

class IVatCompanyData {
public:
    virtual ~IVatCompanyData() = default;
    virtual void CreateSchema() = 0;
    virtual bool HasVatSettings() = 0;
    virtual TVatSettingsList GetVatSettings(qint32 ACompanyId) = 0;
    virtual bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) = 0;
    virtual Currency VatExemptionLimit(qint32 AYear) = 0;
    virtual TDateTime TransitionDate(qint32 ACompanyId) = 0;
    virtual bool CarryForwardFor(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AQuarterly, Currency& AAmount) = 0;
    virtual bool TaxReturnRevenue(qint32 ACompanyId, qint32 AYear, Currency& AAmount) = 0;
    virtual TVatOpeningSales SalesBeforeTransition(qint32 ACompanyId, qint32 AYear, TDateTime& ATransition,
                                                   Currency& ASalesGross) = 0;
    virtual QString OwnerEmail(qint32 ACompanyId, qint32 AYear, qint32 AMonth, QString& AOwnerName) = 0;
};

// Knows nothing: no settings, no limit, no dates.
class TNoVatCompanyData : public IVatCompanyData {
public:
    void CreateSchema() override {}
    bool HasVatSettings() override { return false; }
    TVatSettingsList GetVatSettings(qint32) override { return {}; }
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override;
    Currency VatExemptionLimit(qint32) override { return {}; }
    TDateTime TransitionDate(qint32) override { return 0; }
    bool CarryForwardFor(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AQuarterly, Currency& AAmount) override;
    bool TaxReturnRevenue(qint32 ACompanyId, qint32 AYear, Currency& AAmount) override;
    TVatOpeningSales SalesBeforeTransition(qint32 ACompanyId, qint32 AYear, TDateTime& ATransition, Currency& ASalesGross) override;
    QString OwnerEmail(qint32 ACompanyId, qint32 AYear, qint32 AMonth, QString& AOwnerName) override;
};

using TVatCompanyDataFactory = std::function<std::shared_ptr<IVatCompanyData>(TDbConnection*)>;

// Registration replaces any earlier factory; clearing leaves none.
void SetVatCompanyDataFactory(TVatCompanyDataFactory AFactory);
void ClearVatCompanyDataFactory();
// The registered factory's provider; the null provider when none is registered or it gives none.
std::shared_ptr<IVatCompanyData> CreateVatCompanyData(TDbConnection* AConnection);
