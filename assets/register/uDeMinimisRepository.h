#pragma once
// The de minimis register of the companies (module "PomocDeMinimis"): the aids, the applicant's data for
// the information form, and the stored copy of the authority's base-rate table with its daily refresh.

#include "assets/register/uDeMinimis.h"
#include "platform/rtl/WorkCancel.h"
#include "refdata/dated/uDatedValueStore.h"

#include <functional>
#include <memory>

class TDbConnection;
struct TCompany;

enum class TDeMinimisEnterpriseSize { desMicro, desSmall, desMedium, desOther };
using enum TDeMinimisEnterpriseSize;
int DeMinimisEnterpriseSizeCode(TDeMinimisEnterpriseSize AValue);
QString DeMinimisEnterpriseSizeText(TDeMinimisEnterpriseSize AValue);
TDeMinimisEnterpriseSize DeMinimisEnterpriseSizeFromCode(int ACode); // outside 1..4: micro

struct TDeMinimisApplicant {
    qint32 CompanyId = 0;
    QString CommuneId; // TERYT, 7 digits
    QString LegalForm;
    TDeMinimisEnterpriseSize Size = desMicro;
    QString Pkd;
    bool Pkd2007 = false;
    TDateTime FoundedDate = 0;
    qint32 Links = 0; // bits 0..4: items a-e of point 9 of part A
    QString LinkedTaxIds;
    Currency LinkedAidEur;
    qint32 Reorganization = 0; // bits 0..3: items a-d of point 10 of part A
    QString ReorganizationNotes;
    bool Fishery = false;
    bool Agriculture = false;
    bool AidForAgriFishery = false;
    QString Separation;
    bool SameCostsAid = false;
    QString PersonName;
    QString Position;
    QString Phone;
    TDateTime ModifiedAt = 0;

    bool HasLink(int AIndex) const;
    bool HasReorganization(int AIndex) const;
    TDeMinimisApplicant Normalized() const;
    QString Validate() const;
    static TDeMinimisApplicant Defaults(const TCompany& ACompany);
};

// Adds the module's four steps to the program's migrator (once); returns true.
bool RegisterDeMinimisMigrations();

// A stored period of the authority's table with the moment it was downloaded.
struct TDeMinimisStoredRate {
    TDeMinimisBaseRate Rate;
    TDateTime DownloadedAt = 0;
};

class TDeMinimisRepository {
public:
    // Raises EDeMinimisError without a connection.
    explicit TDeMinimisRepository(TDbConnection* AConnection);

    void CreateSchema();
    // Newest grant day first, then the higher id.
    TDeMinimisAids GetAids(qint32 ACompanyId);
    bool FindById(qint32 AId, TDeMinimisAid& AAid);
    // The one-off depreciation aid of the asset that is not cancelled, the highest id of several.
    bool FindByAsset(qint32 ACompanyId, qint32 AAssetId, TDeMinimisAid& AAid);
    bool FindHoliday(qint32 ACompanyId, qint32 AOwnerId, TDateTime AMonth, TDeMinimisAid& AAid, bool AIncludeCancelled = false);
    // Normalises, validates, refuses a duplicate and writes under one write lock; AAid comes back as stored.
    void Save(TDeMinimisAid& AAid, const QString& AUser);
    // Cancels the one-off aid of an asset returned to its seller, its note appended; false when it has none.
    bool CancelForReturnedAsset(qint32 ACompanyId, qint32 AAssetId, TDateTime AReturnDate, const QString& ADocument,
                                const QString& AUser, TDeMinimisAid& AAid);
    void Delete(qint32 AId);
    bool FindApplicant(qint32 ACompanyId, TDeMinimisApplicant& AApplicant);
    void SaveApplicant(TDeMinimisApplicant& AApplicant);
    // Latest first day first; ADownloadedAt is the latest download time, 0 for an empty table.
    TDeMinimisBaseRates GetBaseRates(TDateTime& ADownloadedAt);
    // Replaces the stored table in one transaction; an empty table changes nothing.
    void SaveBaseRates(const TDeMinimisBaseRates& ARates, TDateTime ADownloadedAt);

    // Puts the stored table into the reference rates on this thread and, at most once a day, downloads the
    // official one on the thread pool; the result is saved on the main thread only while AIsAlive answers true
    // (a missing AIsAlive saves nothing). ACancel stops the download (set it when the session closes).
    // Failures go to the program log; nothing is raised.
    static void StartRatesUpdate(TDbConnection* AConnection, std::function<bool()> AIsAlive, TDateTime AToday,
                                 const TWorkCancelToken& ACancel = TWorkCancelToken());

private:
    void WriteAid(TDeMinimisAid& AAid, const QString& AUser);
    TDbConnection* FConnection;
    std::unique_ptr<TDatedStore<TDeMinimisStoredRate>> FRates;
    bool FSchemaReady = false;
};
