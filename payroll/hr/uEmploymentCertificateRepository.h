#pragma once
// The register of issued employment certificates: numbered per company and year, stored with every position
// as issued and as computed, corrections chained to the certificate they correct, and the periods already
// covered so that a new certificate leaves them out.

#include "payroll/hr/uEmploymentCertificate.h"

#include <functional>

class TDbConnection;
class TPayrollRepository;

// The payroll module's step 40: both tables and their indexes.
void CreateEmploymentCertificateTables(TDbConnection& AConnection);

class TEmploymentCertificateRepository {
public:
    // EArgumentNilException without a payroll repository.
    explicit TEmploymentCertificateRepository(TPayrollRepository* APayroll);

    // Latest issue day first, without positions, correction links filled; APersonId 0: the whole company.
    TSavedCertificates GetCertificates(qint32 ACompanyId, qint32 APersonId);
    bool FindCertificate(qint32 AId, TSavedCertificate& ACertificate);
    // "SP/n/year", n counting the company's certificates issued in the year and skipping numbers in use.
    QString NextNumber(qint32 ACompanyId, int AYear);
    // The periods of the person's certificates, Code = the certificate's number, except the whole chain of
    // AExceptId (0: none excepted).
    TZ3Periods IssuedPeriods(qint32 APersonId, qint32 AExceptId);
    // Built from the payroll data, not written.
    TSavedCertificate NewCertificate(qint32 APersonId, TDateTime AIssueDate, bool AIncludePay);
    TSavedCertificate NewCorrection(qint32 ACorrectedId, TDateTime AIssueDate);
    // Positions, periods, warnings and Ended again, reworded positions kept.
    void Recompute(TSavedCertificate& ACertificate);
    // Header and all positions in one transaction; ACertificate holds the saved state only after success.
    // Rights of EMPLOYMENT_CONTRACTS: "dodawanie" for a new one, "edycja" for a stored one.
    void SaveCertificate(TSavedCertificate& ACertificate, const QString& AUser);
    // Right "kasowanie"; refused while a correction of it exists.
    void DeleteCertificate(qint32 AId);

    static QString PeriodsToText(const TZ3Periods& APeriods);
    // Unreadable pieces are dropped.
    static TZ3Periods PeriodsFromText(const QString& AText);
    // "świadectwa pracy" while the person has a saved certificate, else empty.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);

    // Runs after the checks before the transaction of a save or a delete; lets a test write from another
    // station there.
    void SetBeforeSaveTransaction(std::function<void()> AHook) { FBeforeSaveTransaction = std::move(AHook); }

private:
    TSavedCertificates QueryHeaders(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    TCertificateFields ReadFields(qint32 AId);
    static void LinkCorrections(TSavedCertificates& ACertificates);
    static qint32 ChainRoot(const TSavedCertificates& ACertificates, qint32 AId);
    bool SchemaExists();
    // The checks of a save against the rows as stored now (number free, corrected certificate there, no
    // change meanwhile); AAll gets the company's certificates. Gives the stored certificate, empty for a new one.
    TSavedCertificate CheckAgainstStored(const TSavedCertificate& ACertificate, TSavedCertificates& AAll);

    TPayrollRepository* FPayroll;
    std::function<void()> FBeforeSaveTransaction;
};
