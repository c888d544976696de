#pragma once
// The ledger's core repository over one connection and the company register: the transaction that the
// ledger writes of one user action share, the insert and field-reading helpers of every ledger repository,
// the class-level registries through which other modules veto deletions and follow fiscal years, the
// books-write precondition and the core tables (migration module "VerbilRachunkowe").

#include "db/uCompanyRepository.h"
#include "ledger/core/uKr.h"
#include "platform/data/DbQuery.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TKrRepository;

// Whether the record with that id is used by the registering module: empty when unused, else a phrase
// that reads after the account number or the year's name ("ma zapisy w dokumentach księgowych").
using TKrUsageCheck = std::function<QString(TDbConnection&, qint32)>;
enum class TKrYearEvent { kyeCreated, kyeDeleted };
using enum TKrYearEvent;
using TKrYearHandler = std::function<void(TKrRepository&, TKrYearEvent, const TKrYear&, const QString&)>;
using TKrClock = std::function<TDateTime()>;

class TKrRepository {
public:
    struct TUsageCheckItem {
        QString Name;
        TKrUsageCheck Check;
    };
    struct TYearHandlerItem {
        QString Name;
        TKrYearHandler Handler;
    };

    // Raises EArgumentNilException without a connection or a company register; neither is owned.
    TKrRepository(TDbConnection* AConnection, TCompanyRepository* ACompanies);

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    bool IsSqlServer() const { return FIsSqlServer; }
    const TKrClock& Clock() const { return FClock; }
    void SetClock(TKrClock AClock) { FClock = std::move(AClock); }

    // Runs AProc in a transaction. Inside a transaction already open on the connection it only runs
    // AProc: the owner of that transaction commits or rolls back.
    void InTransaction(const std::function<void()>& AProc);

    bool SchemaExists();
    // The company register's tables, then the pending steps of "VerbilRachunkowe".
    void CreateSchema();

    // The books are kept only for a company of the register that has a NIP; raises EKrError otherwise.
    void RequireBooksCompany(qint32 ACompanyId);

    // Registering a name again (in any letter case) replaces its entry and moves it to the end.
    static void RegisterAccountUsageCheck(const QString& AName, TKrUsageCheck ACheck);
    static void UnregisterAccountUsageCheck(const QString& AName);
    static void RegisterYearUsageCheck(const QString& AName, TKrUsageCheck ACheck);
    static void UnregisterYearUsageCheck(const QString& AName);
    // An empty handler only removes the name.
    static void RegisterYearHandler(const QString& AName, TKrYearHandler AHandler);
    static void UnregisterYearHandler(const QString& AName);
    static QList<TUsageCheckItem> AccountUsageChecks();
    static QList<TUsageCheckItem> YearUsageChecks();
    static QList<TYearHandlerItem> YearHandlers();

    // Consultation: the registry as it stands at the start, in registration order. The first non-empty
    // answer of the usage checks wins; every year handler is called and the first exception stops the rest.
    QString UsageOf(const QList<TUsageCheckItem>& AChecks, qint32 AId);
    void NotifyYearHandlers(TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser);

    // Helpers of the ledger repositories built over this one.
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    // INSERT with the provider's way of returning the new id; the columns end with wersja, the values with 1.
    QString InsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const;
    // Runs an insert built by InsertStatement and returns the new row's id.
    qint32 ExecuteInsert(TDbQuery& AQuery) const;
    TDateTime CurrentTime() const;

private:
    TDbConnection* FConnection;
    TCompanyRepository* FCompanies;
    bool FIsSqlServer;
    TKrClock FClock;
};

// Field readers of every ledger repository: NULL gives 0. A DECIMAL column that arrives as text is read
// with "." as the decimal separator whatever the user's settings; text that is no number raises EConvertError.
Currency KrFieldAsCurrency(const TDbQuery& AQuery, const QString& AFieldName);
qint32 KrFieldAsInteger(const TDbQuery& AQuery, const QString& AFieldName);
TDateTime KrFieldAsDateTime(const TDbQuery& AQuery, const QString& AFieldName);
inline int KrBoolToInt(bool AValue) { return AValue ? 1 : 0; }

// Registers module "VerbilRachunkowe" with the global migrator (once); also registers "Firmy".
bool RegisterKrMigrations();
// Step 1 of "VerbilRachunkowe": the five core tables and their indexes.
void CreateKrTablesV1(TDbConnection& AConnection);
