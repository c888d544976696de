#pragma once
// Occasional remote work of an employee (art. 67³³ KP): periods of whole days within one calendar year,
// with the remote-work days of each, at most RemoteWorkYearLimit days a year. No state of its own: every
// call goes through the payroll repository's connection.

#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDbConnection;
class TPayrollRepository;

inline constexpr int RemoteWorkYearLimit = 24;

struct TRemoteWorkEntry {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    qint32 Days = 0;
    TDateTime RequestDate = 0;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    QString PersonName; // read from the person register, never written
};
using TRemoteWorkEntries = QList<TRemoteWorkEntry>;

// Step 41 of module "Place": the table and its index.
void CreateRemoteWorkSchema(TDbConnection& AConnection);

// Days preset to the working days of the period when it is set and in order, else 0.
TRemoteWorkEntry NewRemoteWorkEntry(qint32 ACompanyId, qint32 APersonId, TDateTime AFirst, TDateTime ALast);
TRemoteWorkEntry NormalizedRemoteWorkEntry(const TRemoteWorkEntry& AEntry);
bool RemoteWorkOverlaps(const TRemoteWorkEntry& AEntry, TDateTime AFirst, TDateTime ALast);
// An entry belongs to the year of its first day; AExceptId 0 leaves nothing out.
int RemoteWorkDaysInYear(const TRemoteWorkEntries& AEntries, int AYear, qint32 AExceptId);
int IndexOfRemoteWorkEntry(const TRemoteWorkEntries& AEntries, qint32 AId);
// The first failed rule's message, or empty.
QString ValidateRemoteWorkEntry(const TRemoteWorkEntry& AEntry);
QString RemoteWorkSummaryText(int AYear, int AUsedDays);

class TOccasionalRemoteWorkRepository {
public:
    // EArgumentNilException without a payroll repository.
    explicit TOccasionalRemoteWorkRepository(TPayrollRepository* APayroll);

    // Latest first; APersonId 0: every person of the company. Empty before the table exists.
    TRemoteWorkEntries GetEntries(qint32 ACompanyId, qint32 APersonId);
    bool FindEntry(qint32 AId, TRemoteWorkEntry& AEntry);
    // Checked and written in one transaction; EPayrollError on every failed rule, nothing written then.
    // Rights of EMPLOYMENT_CONTRACTS: "dodawanie" for a new entry, "edycja" for a stored one.
    void SaveEntry(TRemoteWorkEntry& AEntry, const QString& AUser);
    // Right "kasowanie" of EMPLOYMENT_CONTRACTS.
    void DeleteEntry(qint32 AId);
    // The days of the person's entries beginning in the range, over all companies.
    int DaysIn(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    // "praca zdalna okazjonalna" while the person has an entry, else empty.
    static QString PersonUsage(TDbConnection& AConnection, qint32 APersonId);

private:
    TRemoteWorkEntries Query(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues);
    void RequireCompany(qint32 ACompanyId);
    void CheckContracts(const TRemoteWorkEntry& AEntry, const QString& APersonName);

    TPayrollRepository* FPayroll;
};
