#pragma once
// The store of the corporate income tax of every company: year settings, manual adjustments, losses of
// earlier years, saved advances with the automatic adjustments they were calculated with, the per-year
// provider switches and the CIT-8 returns from draft to UPO. It works on the books repository's
// connection; a closed year is read-only, a stale copy is refused, a paid advance is never overwritten.

#include "ledger/cit/uKrCit.h"
#include "ledger/cit/uKrCit8.h"
#include "ledger/core/uKrRepository.h"

#include <memory>

class TDbQuery;
class IKrCitTaxPosting;

// Module "VerbilCit" with its five steps on the global migrator (once).
bool RegisterKrCitMigrations();
void CreateKrCitTablesV1(TDbConnection& AConnection);
void CreateKrCitTablesV2(TDbConnection& AConnection);
void CreateKrCitTablesV3(TDbConnection& AConnection);
void UpdateKrCitTablesV4(TDbConnection& AConnection);
void UpdateKrCitTablesV5(TDbConnection& AConnection);

class TKrCitRepository : public IKrCitReturnStore {
public:
    // Raises EArgumentNilException without the books repository (not owned).
    explicit TKrCitRepository(TKrRepository* ABooks);

    TKrRepository* Books() const { return FBooks; }

    // The ledger core schema, then the pending steps of "VerbilCit".
    void CreateSchema();

    // ---- Settings, adjustments, losses ----
    // A year without a row gives its defaults (Id 0).
    TKrCitSettings GetSettings(qint32 AYearId);
    void SaveSettings(TKrCitSettings& ASettings, const QString& AUser);
    TKrCitAdjustments GetAdjustments(qint32 AYearId);
    void SaveAdjustment(TKrCitAdjustment& AAdjustment, const QString& AUser);
    void DeleteAdjustment(qint32 AId);
    TKrCitLosses GetLosses(qint32 ACompanyId);
    void SaveLoss(TKrCitLoss& ALoss, const QString& AUser);
    void DeleteLoss(qint32 AId);

    // ---- Advances and provider switches ----
    TKrCitAdvances GetAdvances(qint32 AYearId);
    // Replaces the period's saved advance (a new id every time) with its lines, in one transaction; the
    // record must be the period's row as stored now (id and version), or id 0 for a period not saved yet.
    void SaveAdvance(TKrCitAdvance& AAdvance, const QString& AUser);
    // A zero date undoes the payment.
    void SetAdvancePaid(qint32 AId, TDateTime APaidAt, const QString& AUser);
    void DeleteAdvance(qint32 AId);
    // Links a document only to an advance without one; otherwise raises the message that it was posted
    // at another workstation.
    void SetAdvanceDocument(qint32 AId, qint32 ADocumentId, const QString& AUser);
    // Books the saved advance through APosting and links its document, in one transaction (0: nothing to pay).
    qint32 PostAdvance(IKrCitTaxPosting& APosting, const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings,
                       const QString& AUser);
    TKrCitProviderSettings GetProviderSettings(qint32 AYearId);
    void SetProviderEnabled(qint32 AYearId, const QString& ACode, bool AEnabled, const QString& AUser);

    // ---- CIT-8 returns ----
    TKrCit8Returns GetReturns(qint32 AYearId);
    bool FindReturn(qint32 AId, TKrCit8Return& AReturn);
    // Taxpayer and header values of the company's newest return that holds any.
    TKrCit8Values LatestTaxpayer(qint32 ACompanyId);
    void SaveReturn(TKrCit8Return& AReturn, const QString& AUser);
    void DeleteReturn(qint32 AId);
    void SetReturnSent(qint32 AId, const QString& AReference, TDateTime ASentAt, const QString& AUser, TKrGateway AGateway,
                       TKrSignMethod AMethod);
    void SetReturnStatus(qint32 AId, TKrCit8State AState, const QString& AMessage, const QString& AUpo, const QString& AUser,
                         qint32 ACode);
    std::vector<TKrCit8Return> GetPendingReturns(qint32 ACompanyId, bool AIncludeTestGateway) override;
    bool ApplyReturnStatus(qint32 AReturnId, const TKrSubmissionResult& AResult, const QString& AUser, TKrCit8State& AState,
                           QString& AText) override;

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime Now() const;
    TKrYear RequireYear(qint32 AYearId);
    void CheckVersion(const QString& ATable, qint32 AId, qint32 AVersion, const QString& ACaption);
    void DeleteById(const QString& ATable, qint32 AId);
    qint32 YearOfRow(const QString& ATable, qint32 AId);
    TKrCit8Return RequireReturn(qint32 AId);
    void InsertAdvanceAdjustments(qint32 AAdvanceId, const TKrCitAdjustments& AItems);
    // The state of the return as stored, for the message of a conditional update that changed no row.
    TKrCit8State StoredState(qint32 AId);

    TKrRepository* FBooks;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};
