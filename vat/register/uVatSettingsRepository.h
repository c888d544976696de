#pragma once
// The VAT settings versions of every company in table "ustawienie_vat". Every save and delete is checked
// against the company's other versions; a change reaching back into a settled month goes through only when
// the signed-in user is an administrator now and gives a reason, which is stored and logged.

#include "db/uCompanyRepository.h"
#include "platform/rtl/Exception.h"
#include "vat/register/uVatSettings.h"
#include "vat/register/uVatSettingsValidation.h"

#include <QString>
#include <memory>

class TDbConnection;
class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EVatSettingsError, Exception);

// Only an administrator's unlock with a reason lets the change through.
class EVatSettingsLocked : public EVatSettingsError {
public:
    EVatSettingsLocked(const QString& AMessage, TDateTime ADeadline) : EVatSettingsError(AMessage), FDeadline(ADeadline) {}
    TDateTime Deadline() const { return FDeadline; }

private:
    TDateTime FDeadline;
};

inline const QString VatSettingsModule = QStringLiteral("UstawieniaVat");
// The program function whose rights allow adding, changing and deleting VAT settings.
inline const QString VatSettingsFunctionCode = QStringLiteral("TAX_SETTINGS");

// Registers the module's step with the program-wide migrator (once).
bool RegisterVatSettingsMigrations();

// The reason for changing a settled month; who unlocks it is the user signed in now, never the caller's word.
struct TVatSettingsUnlock {
    QString Reason;

    static TVatSettingsUnlock Create(const QString& AReason);
    bool HasReason() const { return !Reason.trimmed().isEmpty(); }
};

class TVatSettingsRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);
    static void CreateTableV1(TDbConnection& AConnection);

    // Raises EArgumentNilException without a connection, EVatSettingsError for another provider.
    explicit TVatSettingsRepository(TDbConnection* AConnection);
    ~TVatSettingsRepository();
    TVatSettingsRepository(const TVatSettingsRepository&) = delete;
    TVatSettingsRepository& operator=(const TVatSettingsRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    bool SchemaExists();
    // The company register, then the module "UstawieniaVat"; failures as EVatSettingsError with their text.
    void CreateSchema();

    // By start date.
    TVatSettingsList GetVatSettings(qint32 ACompanyId);
    bool FindVatById(qint32 AId, TVatSettings& ASettings);
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings);

    // On return ASettings is the version as stored, with its id.
    void SaveVat(TVatSettings& ASettings, const TVatSettingsContext& AContext);
    void SaveVat(TVatSettings& ASettings, const TVatSettingsContext& AContext, const TVatSettingsUnlock& AUnlock);
    void DeleteVat(qint32 AId, const TVatSettingsContext& AContext);
    void DeleteVat(qint32 AId, const TVatSettingsContext& AContext, const TVatSettingsUnlock& AUnlock);

private:
    QString RequireVatCompany(qint32 ACompanyId);
    void InsertVat(TVatSettings& ARow);
    void UpdateVat(const TVatSettings& ARow);
    TVatSettingsList SelectVat(const QString& AWhere, qint32 AValue);

    TDbConnection* FConnection;
    bool FSqlServer = false;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
