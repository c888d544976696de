// The frame of the product repository: construction, the program-wide registries, the query and
// transaction helpers, the schema entry points, the company guard and the rights check of every write.

#include "stock/uProductRepository.h"

#include "stock/uStockSchema.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uSessionUser.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QLocale>
#include <QMutex>

namespace {

// Modules change the registries while the program starts and ends; a lock costs nothing and keeps a late
// registration on another thread from tearing the list.
struct TProductRegistries {
    // Guards both fields below; each accessor holds it just long enough to change a field or copy
    // it out.
    QMutex Lock;
    QList<TProductRepository::TUsageEntry> UsageChecks;
    TDeliveryReceiptCheck DeliveryCheck;
};

// The registries are built on the first call, so a module can register from its own static
// initialiser whatever order the program's static objects are set up in.
TProductRegistries& ProductRegistries()
{
    static TProductRegistries registries;
    return registries;
}

} // namespace

void BindQueryInts(TDbQuery& AQuery, const QStringList& ANames, const QList<int>& AValues)
{
    // Stops at the end of the shorter list: a surplus name stays unbound and a surplus value is
    // ignored, both without an error.
    for (int i = 0; i < ANames.size() && i < AValues.size(); ++i)
        SetParamInt(AQuery, ANames[i], AValues[i]);
}

Currency StockFieldAsCurrency(const TDbQuery& AQuery, const QString& AColumn)
{
    return StockFieldAsCurrency(AQuery.FieldByName(AColumn));
}

Currency StockFieldAsCurrency(const TDbField& f)
{
    if (f.IsNull())
        return {};
    // Text is tried first as an exact decimal, so an ordinal sum never passes through a binary
    // fraction; only text that Currency cannot read goes on to the floating-point step, and text
    // that fails there too counts as 0.
    if (f.Value().typeId() == QMetaType::QString) {
        const QString text = f.Value().toString().trimmed();
        Currency c;
        if (Currency::TryFromString(text, c))
            return c;
        // A sum written in exponent form ("1.5e-05"): the C locale reads it the same everywhere.
        bool ok = false;
        const double d = QLocale::c().toDouble(text, &ok);
        return ok ? Currency::FromDouble(d) : Currency();
    }
    return f.AsCurrency();
}

TDateTime StockFieldAsDateTime(const TDbQuery& AQuery, const QString& AColumn)
{
    const TDbField& f = AQuery.FieldByName(AColumn);
    return f.IsNull() ? 0 : f.AsDateTime();
}

TDateTime StockFieldAsDay(const TDbField& AField)
{
    return AField.IsNull() ? 0 : DateOf(AField.AsDateTime());
}

// The connection is borrowed, not owned: it must outlive the repository and every query made from
// it.
TProductRepository::TProductRepository(TDbConnection* AConnection)
{
    // Must come before the provider check, which already calls the connection.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium towarów wymaga połączenia z bazą danych."));
    const QString provider = AConnection->ProviderName();
    if (!IsSupportedProvider(provider))
        throw EProductError(Format(QStringLiteral("Towary i magazyn są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), provider));
    FConnection = AConnection;
    // Only two providers get this far, so False here means SQLite.
    FIsSqlServer = provider.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0;
    FFifoBoundary = -1;
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    // The global Now is named with :: because the member Now() itself calls FClock.
    FClock = [] { return ::Now(); };
}

// Defaulted here and not in the header, where TCompanyRepository is only declared and its
// unique_ptr could not be destroyed.
TProductRepository::~TProductRepository() = default;

bool TProductRepository::IsSupportedProvider(const QString& AProvider)
{
    return AProvider.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0
           || AProvider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

void TProductRepository::RegisterUsageCheck(const QString& AName, TProductUsageCheck ACheck)
{
    // Done before the lock is taken: UnregisterUsageCheck locks the same mutex, which is not
    // recursive, so calling it under the lock would deadlock.
    UnregisterUsageCheck(AName);
    TProductRegistries& r = ProductRegistries();
    QMutexLocker lock(&r.Lock);
    r.UsageChecks.append({AName, std::move(ACheck)});
}

void TProductRepository::UnregisterUsageCheck(const QString& AName)
{
    TProductRegistries& r = ProductRegistries();
    QMutexLocker lock(&r.Lock);
    r.UsageChecks.removeIf([&](const TUsageEntry& e) { return e.Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

QList<TProductRepository::TUsageEntry> TProductRepository::UsageChecks()
{
    TProductRegistries& r = ProductRegistries();
    QMutexLocker lock(&r.Lock);
    // The copy is made while the lock is still held; callers then run the checks without it, so a
    // check may itself use the registry.
    return r.UsageChecks;
}

void TProductRepository::RegisterDeliveryCheck(TDeliveryReceiptCheck ACheck)
{
    TProductRegistries& r = ProductRegistries();
    QMutexLocker lock(&r.Lock);
    r.DeliveryCheck = std::move(ACheck);
}

TDeliveryReceiptCheck TProductRepository::DeliveryCheck()
{
    TProductRegistries& r = ProductRegistries();
    QMutexLocker lock(&r.Lock);
    // Empty when nothing is registered, so the caller has to test it before calling.
    return r.DeliveryCheck;
}

void TProductRepository::SetClock(TStockClock AClock)
{
    // An empty clock restores the local time, which keeps FClock callable; Now() calls it
    // untested.
    FClock = AClock ? std::move(AClock) : TStockClock([] { return ::Now(); });
}

TDateTime TProductRepository::Now() const
{
    return FClock();
}

bool TProductRepository::SchemaExists()
{
    // One table stands for the whole schema; whether migration steps are still pending is not
    // looked at.
    return TableExists(*FConnection, QStringLiteral("magazyn_pozycja"));
}

void TProductRepository::CreateSchema()
{
    FCompanies->CreateSchema();
    // The stock steps have to be known to the global migrator before it is asked to run them by
    // module name.
    RegisterStockMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, StockMigrationModule, error))
        throw EProductError(error);
}

TCompany TProductRepository::RequireCompany(int ACompanyId)
{
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw EProductError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    return company;
}

void TProductRepository::RequireEditable(int ACompanyId)
{
    RequireCompany(ACompanyId);
}

TProductAccess TProductRepository::AccessFor(TProductRepository*, const TUser& AUser, int)
{
    // The rights depend on the user alone; the repository and the company do not affect them.
    return MakeProductAccess(AUser);
}

void TProductRepository::RequireRight(const QString& AFunctionCode, TUserPermission ARight) const
{
    RequireSessionRight<EProductError>(AFunctionCode, ARight);
}

void TProductRepository::RequireRight(const QString& AFunctionCode, TUserPermissions ARights, TUserPermission AMessageRight) const
{
    // AMessageRight only selects the text of the refusal; the check itself uses ARights.
    RequireSessionRight<EProductError>(AFunctionCode, ARights, NoPermissionMessage(AMessageRight));
}

std::unique_ptr<TDbQuery> TProductRepository::NewQuery(const QString& ASql) const
{
    // Returned unopened and with no parameters bound; both are left to the caller, who owns the
    // query.
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

int TProductRepository::QueryInt(const QString& ASql, const QStringList& ANames, const QList<int>& AValues)
{
    TDbQuery q(*FConnection, ASql);
    BindQueryInts(q, ANames, AValues);
    q.Open();
    // No row and a NULL both give 0, so a MAX over no rows reads as 0, and callers cannot tell
    // either from a stored 0.
    if (q.Eof() || q.Fields(0).IsNull())
        return 0;
    return q.Fields(0).AsInteger();
}

TStockDocuments TProductRepository::DocumentsWhere(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues)
{
    QList<int> ids;
    {
        // ACondition becomes part of the SQL as it stands, so values belong in the parameters;
        // being last, it may also carry an ORDER BY. The inner block ends this query before
        // FindDocument starts reading on the same connection.
        TDbQuery q(*FConnection, QStringLiteral("SELECT d.id FROM magazyn_dokument d WHERE ") + ACondition);
        BindQueryInts(q, ANames, AValues);
        for (q.Open(); !q.Eof(); q.Next())
            ids.append(q.Fields(0).AsInteger());
    }
    TStockDocuments result;
    for (int id : ids) {
        TStockDocument d;
        // An id whose document can no longer be found is left out, so the result may be shorter
        // than the list of ids.
        if (FindDocument(id, d))
            result.append(d);
    }
    return result;
}

void TProductRepository::ExecSql(const QString& ASql, const QStringList& ANames, const QList<int>& AValues)
{
    TDbQuery q(*FConnection, ASql);
    BindQueryInts(q, ANames, AValues);
    q.ExecSQL();
}

void TProductRepository::InTransaction(const std::function<void()>& ABody)
{
    RunInTransaction(*FConnection, ABody);
}
