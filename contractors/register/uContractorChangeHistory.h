#pragma once
// The field-level audit trail of a company's contractor register (table kontrahent_zmiana) and the hold of
// its anonymisation (kontrahent_historia_firma, migration module "HistoriaKontrahentow"). Values are stored
// as the Polish display texts, never as codes.

#include "contractors/uContractor.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EContractorChangeHistoryError, Exception);

class TDbQuery;

enum class TContractorChangeOperation { coAdded, coChanged, coDeleted };
QString ContractorChangeOperationText(TContractorChangeOperation AValue);

struct TContractorChange {
    int Id = 0;
    int ContractorId = 0;
    TDateTime ChangedAt = 0;
    QString User;
    QString Source;
    TContractorChangeOperation Operation = TContractorChangeOperation::coChanged;
    QString Field;
    QString OldValue;
    QString NewValue;
    TDateTime AnonymizedAt = 0;
};

using TContractorChanges = QList<TContractorChange>;

class TContractorChangeHistory {
public:
    // A company id below 1 means rows without a company.
    TContractorChangeHistory(TDbConnection* AConnection, int ACompanyId);

    void EnsureSchema();
    // Writes the rows inside the caller's transaction; nothing for no changes or no contractor.
    void Add(int AContractorId, const TContractorChanges& AChanges, const QString& ASource, TDateTime AChangedAt);
    TContractorChanges ForContractor(int AContractorId);
    bool IsSuspended(QString& AReason, QString& AUser, TDateTime& ADate);
    bool IsSuspended();
    // Needs the session user's edit right on contractors.
    void SetSuspension(bool ASuspended, const QString& AReason);

    // Anonymises the expired rows of this trail and of the check history, unless the company holds it.
    int AnonymizeExpired(TDateTime AToday);

    // 1 January of the year of AToday minus 6: rows dated before it are expired.
    static TDateTime RetentionLimit(TDateTime AToday);
    // Once per connection and company in a program run; never raises (errors go to the log).
    static void AnonymizeOnce(TDbConnection* AConnection, int ACompanyId);

    static TContractorChanges Diff(const TContractor& ABefore, const TContractor& AAfter);
    static TContractorChanges Deleted(const TContractor& AContractor);
    static TContractorChanges DiffAccounts(const TContractorBankAccounts& ABefore, const TContractorBankAccounts& AAfter);
    static TContractorChanges DiffLinks(const TContractorLinks& ABefore, const TContractorLinks& AAfter);
    static QString AccountText(const TContractorBankAccount& AAccount);
    static QString LinkText(const TContractorLink& ALink);

private:
    QString CompanyCondition() const;

    TDbConnection* FConnection;
    int FCompanyId;
    std::shared_ptr<TDbQuery> FInsert; // prepared once: a batch adds rows for hundreds of contractors
};

// Refuses a write before it starts: ESessionRights when the signed-in user lacks the right to contractors.
void RequireContractorRight(TUserPermission ARight);

bool RegisterContractorChangeMigrations();
