/*
 * Opens, uses and closes a database through one owned driver, and a set FDriver is what makes the
 * connection open. Open picks the driver by provider name; later calls are forwarded through
 * Driver(), which raises when the connection is closed. Transaction calls are reported to the SQL
 * monitors before they reach the driver, and listeners are told as the connection opens, closes
 * and is destroyed.
 */
#include "platform/data/DbConnection.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

namespace {

bool DbProviderIs(const QString& AName, const char* AProvider)
{
    return AName.trimmed().compare(QLatin1String(AProvider), Qt::CaseInsensitive) == 0;
}

// A line without "=" is all name; " Mode = x" gives "Mode".
QString DbOptionName(const QString& ALine)
{
    const qsizetype eq = ALine.indexOf(u'=');
    return (eq < 0 ? ALine : ALine.left(eq)).trimmed();
}

} // namespace

TDbConnection::~TDbConnection()
{
    // Sent before Close, so listeners still find an open connection open; they then get the two
    // disconnect events as well.
    Notify(TDbConnectionEvent::Destroying);
    if (FDriver) {
        try {
            Close();
        } catch (const std::exception&) {
            // a destructor must not raise; the engine frees its handles regardless
        }
    }
}

QStringList TDbConnection::ProviderNames()
{
    return {QStringLiteral("SQL Server"), QStringLiteral("SQLite")};
}

bool TDbConnection::IsProviderRegistered(const QString& AProvider)
{
    for (const QString& p : ProviderNames())
        if (p.compare(AProvider.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TDbConnection::SpecificOption(const QString& AName) const
{
    for (const QString& line : FSpecificOptions) {
        if (DbOptionName(line).compare(AName, Qt::CaseInsensitive) == 0) {
            const qsizetype eq = line.indexOf(u'=');
            // Only the first "=" splits the line and the value is not trimmed: "A=b=c" gives
            // "b=c". A bare name also gives an empty value, which HasSpecificOption tells apart
            // from no such line.
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return {};
}

bool TDbConnection::HasSpecificOption(const QString& AName) const
{
    for (const QString& line : FSpecificOptions)
        if (DbOptionName(line).compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TDbConnection::IsSQLite() const
{
    return DbProviderIs(FProviderName, "SQLite");
}

void TDbConnection::Open()
{
    if (FDriver)
        return;
    std::unique_ptr<IDbDriver> driver;
    if (IsSQLite())
        driver = CreateSQLiteDriver();
    else if (DbProviderIs(FProviderName, "SQL Server"))
        driver = CreateOdbcSqlServerDriver();
    else
        throw EDatabaseError(QStringLiteral("Nieznany typ bazy danych \"%1\".").arg(FProviderName));
    // The driver stays local until it has opened. If this raises, FDriver is still null and Open
    // can be tried again.
    driver->Open(*this);
    FDriver = std::move(driver);
    Notify(TDbConnectionEvent::AfterConnect);
}

void TDbConnection::Close()
{
    if (!FDriver)
        return;
    // Told while FDriver is still set, so a listener can use the connection one last time.
    Notify(TDbConnectionEvent::BeforeDisconnect);
    // From here the connection counts as closed, even if the driver's Close raises, and a repeated
    // Close returns at once.
    std::unique_ptr<IDbDriver> driver = std::move(FDriver);
    try {
        if (driver->InTransaction())
            driver->Rollback();
    } catch (const EDatabaseError&) {
        // closing ends the transaction anyway
    }
    driver->Close();
    Notify(TDbConnectionEvent::AfterDisconnect);
}

IDbDriver& TDbConnection::Driver() const
{
    if (!FDriver)
        throw EDatabaseError(QStringLiteral("Połączenie z bazą danych nie jest otwarte."));
    return *FDriver;
}

void TDbConnection::StartTransaction()
{
    NotifySqlMonitors({TDbTraceFlag::Transaction, QStringLiteral("BEGIN"), nullptr, this});
    Driver().StartTransaction();
    // Counted only after the driver has started the transaction, so a failed start leaves the
    // serial unchanged.
    ++FTransactionSerial;
}

void TDbConnection::Commit()
{
    NotifySqlMonitors({TDbTraceFlag::Transaction, QStringLiteral("COMMIT"), nullptr, this});
    Driver().Commit();
}

void TDbConnection::Rollback()
{
    NotifySqlMonitors({TDbTraceFlag::Transaction, QStringLiteral("ROLLBACK"), nullptr, this});
    Driver().Rollback();
}

bool TDbConnection::InTransaction() const
{
    // A closed connection answers false here instead of raising.
    return FDriver && FDriver->InTransaction();
}

qint64 TDbConnection::ExecSQL(const QString& ASql)
{
    TDbQuery q(*this, ASql);
    q.ExecSQL();
    return q.RowsAffected();
}

qint64 TDbConnection::LastInsertId()
{
    return Driver().LastInsertId();
}

QStringList TDbConnection::GetTableNames()
{
    return Driver().TableNames();
}

QStringList TDbConnection::GetDatabaseNames()
{
    return Driver().DatabaseNames();
}

void TDbConnection::RegisterCollation(const QString& AName, TDbCollation ACompare)
{
    Driver().RegisterCollation(AName, std::move(ACompare));
}

void TDbConnection::RegisterFunction(const QString& AName, TDbScalarFunction AFunction)
{
    Driver().RegisterFunction(AName, std::move(AFunction));
}

int TDbConnection::AddListener(std::function<void(TDbConnectionEvent)> AListener)
{
    const int id = FNextListener++;
    FListeners.emplace(id, std::move(AListener));
    return id;
}

void TDbConnection::RemoveListener(int AId)
{
    FListeners.erase(AId);
}

void TDbConnection::Notify(TDbConnectionEvent AEvent)
{
    // A listener may remove itself while being told.
    std::vector<int> ids;
    // The ids are copied first because a listener may change the map. Each is looked up again
    // before its call, so one removed meanwhile is skipped, and one added meanwhile waits for the
    // next event.
    for (const auto& [id, l] : FListeners)
        ids.push_back(id);
    for (int id : ids) {
        auto it = FListeners.find(id);
        if (it != FListeners.end()) {
            // The copy keeps the function alive while it runs, even if it erases its own entry.
            auto listener = it->second;
            listener(AEvent);
        }
    }
}
