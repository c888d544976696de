/*
 * Keeps a user from being signed in twice to the same product: whoever holds the user's exclusive
 * lock owns the session, and the row in uzytkownik_sesja only describes it. CheckLogin signs a
 * user in through Acquire, which takes the new lock, releases the previous user and then writes
 * the row. When another program holds the lock, CheckLogin can mark that program's row with a
 * logout request and retry until the lock comes free. The holder sees the mark by calling
 * TakeoverRequested and gives way by calling Release. Because the lock decides, Sessions drops
 * rows whose lock nobody holds.
 */
#include "users/uUserSessionLock.h"
#include "platform/rtl/OutsideFile.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uTotp.h"
#include "users/uUsers.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString UslNoConnection()
{
    return QStringLiteral("Brak połączenia do blokady użytkownika.");
}

// The primary key allows one row per product and user, so WriteSessionRow has to delete before it
// inserts.
void UslCreateTable(TDbConnection& c)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE uzytkownik_sesja (produkt %1 NOT NULL, id_uzytkownik %2 NOT NULL, "
                             "komputer %3 NULL, data_startu %4 NULL, "
                             "CONSTRAINT pk_uzytkownik_sesja PRIMARY KEY (produkt, id_uzytkownik))")
                  .arg(DbVarCharType(c, 50), DbIntegerType(c), DbVarCharType(c, 128), DbDateTimeType(c)));
}

// The program that wants the session fills these columns in the holder's row. A non-null
// przejecie_data is the sign that a request is pending.
void UslAddTakeoverColumns(TDbConnection& c)
{
    c.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_komputer %1 NULL").arg(DbVarCharType(c, 128)));
    c.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_data %1 NULL").arg(DbDateTimeType(c)));
}

// NULL here means the user asked for the takeover himself; the width of 100 matches the cut in
// WriteLogoutRequest.
void UslAddAdministratorColumn(TDbConnection& c)
{
    c.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_administrator %1 NULL").arg(DbVarCharType(c, 100)));
}

// Times are stored in UTC, so workstations with different time zones agree on them; UslPlaceSuffix
// turns them back into local time for display.
TDateTime UslNowUtc()
{
    return LocalToUtcDateTime(Now());
}

QString UslSystemError(int AErrno)
{
    return SystemErrorText(AErrno);
}

// The place of a session for the texts: " na komputerze X[ od <local start>]", empty without a computer.
QString UslPlaceSuffix(const TUserSessionInfo& AInfo)
{
    // The suffix starts with its own space, so the texts put it straight after "programie" and
    // still read well when it is empty.
    if (AInfo.ComputerName.isEmpty())
        return QString();
    QString s = QStringLiteral(" na komputerze ") + AInfo.ComputerName;
    if (AInfo.StartedAt > 0)
        s += QStringLiteral(" od ") + DateTimeToText(UtcToLocalDateTime(AInfo.StartedAt));
    return s;
}

} // namespace

void RegisterUserSessionMigrations()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TDbMigrator& m = TDbMigrator::Global();
    // Steps 2 and 3 alter the table made by step 1, so their numbers must keep this order.
    m.AddProc(UserSessionMigrationModule, 1, QStringLiteral("Sesje zalogowanych użytkowników"), UslCreateTable);
    m.AddProc(UserSessionMigrationModule, 2, QStringLiteral("Przejęcie sesji użytkownika"), UslAddTakeoverColumns);
    m.AddProc(UserSessionMigrationModule, 3, QStringLiteral("Wylogowanie użytkownika przez administratora"), UslAddAdministratorColumn);
}

namespace {
// Unit initialisation: the module is known to the migrator as soon as the program links this unit.
const bool gUslRegistered = (RegisterUserSessionMigrations(), true);
} // namespace

TUserSessionLock::TUserSessionLock(TDbConnection* AConnection, const QString& AProduct, const QString& AComputerName)
{
    if (!AConnection)
        throw EUserSessionLock(UslNoConnection());
    // Trimming and upper-casing make "abc " and "ABC" the same product, with the same lock name
    // and the same rows.
    const QString product = QLocale().toUpper(AProduct.trimmed());
    if (product.isEmpty())
        throw EUserSessionLock(QStringLiteral("Nie podano kodu programu (produktu)."));
    // EnsureSchema finds the module by name in the migrator, so it must be registered even if this
    // object is built before gUslRegistered is initialised.
    RegisterUserSessionMigrations();
    FConnection = AConnection;
    FProduct = product;
    FComputerName = AComputerName.trimmed();
    if (FComputerName.isEmpty())
        FComputerName = qEnvironmentVariable("COMPUTERNAME").trimmed();
    if (FComputerName.isEmpty())
        FComputerName = QSysInfo::machineHostName(); // Linux has no COMPUTERNAME as a rule
    FSqlServer = IsSqlServer(*AConnection);
    // The scope keeps databases in one folder apart: it is the first 16 hex digits (8 bytes) of
    // the SHA-256 of the lower-cased absolute path. On SQL Server it stays empty and the name
    // carries no scope.
    if (!FSqlServer) {
        const QFileInfo file(AConnection->Database().trimmed());
        const QString full = QLocale().toLower(file.absoluteFilePath());
        FScope = BytesToHex(Sha256(full.toUtf8())).left(16);
        FLockFolder = file.absolutePath();
    }
}

TUserSessionLock::~TUserSessionLock()
{
    // An exception leaving a destructor would end the program. Release uses FConnection, a plain
    // pointer, so the connection must outlive this object.
    try {
        Release();
    } catch (const Exception&) {
        // The lock is freed in any case; a failed delete of the row leaves a row that Sessions hides.
    }
}

// For product ABC and user 7 this gives "QEV_ABC_Uzytkownik_7" on SQL Server and "QEV_ABC_<16 hex
// digits>_Uzytkownik_7" elsewhere. Programs exclude each other only if they build the same name,
// so a changed format would let an old and a new program sign in the same user side by side.
QString TUserSessionLock::ResourceName(qint32 AUserId) const
{
    QString name = QStringLiteral("QEV_") + FProduct;
    if (!FScope.isEmpty())
        name += QLatin1Char('_') + FScope;
    return name + QStringLiteral("_Uzytkownik_") + QString::number(AUserId);
}

QString TUserSessionLock::LockFileName(qint32 AUserId) const
{
    return QDir(FLockFolder).filePath(ResourceName(AUserId) + QStringLiteral(".lock"));
}

void TUserSessionLock::EnsureSchema()
{
    // The flag is set only after a successful migration, so a failed one is tried again at the
    // next call.
    if (FSchemaReady)
        return;
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, UserSessionMigrationModule, error))
        throw EUserSessionLock(error);
    FSchemaReady = true;
}

// Returns true when the lock was taken, false when someone else holds it, and throws when neither
// can be told. AHandle receives the descriptor of the lock file; on SQL Server it stays -1,
// because there the lock belongs to the connection.
bool TUserSessionLock::TryLock(qint32 AUserId, int& AHandle)
{
    AHandle = -1;
    if (FSqlServer) {
        // A timeout of 0 makes the server answer at once instead of waiting for the holder. The
        // owner is the session, so the lock outlasts transactions and ends with the connection.
        TDbQuery q(*FConnection, QStringLiteral("SET NOCOUNT ON; DECLARE @wynik INT; EXEC @wynik = sp_getapplock @Resource = :zasob, "
                                                "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @wynik AS wynik"));
        SetParamTextAsIs(q, QStringLiteral("zasob"), ResourceName(AUserId));
        q.Open();
        const int result = q.FieldByName(QStringLiteral("wynik")).AsInteger();
        if (result == -999)
            throw EUserSessionLock(QStringLiteral("Błąd blokady użytkownika na serwerze SQL (sp_getapplock)."));
        // Zero and above mean granted; a lock held elsewhere gives -1, the expired timeout.
        return result >= 0;
    }
    // The file is created on first use. Read access is enough for flock, so a file made by another
    // account with mode 0644 can still be locked.
    const QString path = LockFileName(AUserId);
    const QByteArray native = QFile::encodeName(path);
    // Never through a link, never blocking on something that is not a plain file.
    const int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == EACCES)
            return false; // made by another account and closed to us: held elsewhere
        throw EUserSessionLock(QStringLiteral("Nie można otworzyć pliku blokady użytkownika „%1”: %2").arg(path, UslSystemError(errno)));
    }
    // The check goes through the open descriptor, so it concerns the very file that is locked
    // below.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EUserSessionLock(QStringLiteral("Plik blokady użytkownika „%1” nie jest zwykłym plikiem.").arg(path));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so it is saved first.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            return false;
        throw EUserSessionLock(QStringLiteral("Nie można zablokować pliku „%1”: %2").arg(path, UslSystemError(e)));
    }
    // The descriptor must stay open for as long as the user is signed in, since closing it drops
    // the lock. The system also closes it when the program dies, so a crash leaves no lock behind.
    AHandle = fd;
    return true;
}

void TUserSessionLock::Unlock(qint32 AUserId, int AHandle)
{
    if (FSqlServer) {
        // A closed connection has already lost its session locks on the server, and no query could
        // run on it.
        if (!FConnection->Connected())
            return;
        // Asking for the mode first avoids the error the server raises when a lock that is not
        // held is released.
        TDbQuery q(*FConnection, QStringLiteral("IF APPLOCK_MODE('public', :zasob, 'Session') <> 'NoLock' "
                                                "EXEC sp_releaseapplock @Resource = :zasob_zwalniany, @LockOwner = 'Session'"));
        SetParamTextAsIs(q, QStringLiteral("zasob"), ResourceName(AUserId));
        SetParamTextAsIs(q, QStringLiteral("zasob_zwalniany"), ResourceName(AUserId));
        q.ExecSQL();
        return;
    }
    // The file stays: removing it could let a program that already opened it lock a name nobody else sees.
    if (AHandle >= 0)
        ::close(AHandle);
}

void TUserSessionLock::WriteSessionRow(qint32 AUserId)
{
    // A program that crashed may have left its row, which would break the primary key. Deleting it
    // also drops an old logout request, which would otherwise end the new session.
    DeleteSessionRow(AUserId);
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_sesja (produkt, id_uzytkownik, komputer, data_startu) "
                                            "VALUES (:produkt, :id_uzytkownik, :komputer, :data_startu)"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    SetParamTextAsIs(q, QStringLiteral("komputer"), FComputerName.left(128));
    SetParamDateTime(q, QStringLiteral("data_startu"), UslNowUtc());
    q.ExecSQL();
}

void TUserSessionLock::DeleteSessionRow(qint32 AUserId)
{
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_sesja WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
}

// The new lock is taken before the old one is released, so a refusal leaves the current user
// signed in. On false, AInfo tells where the other session runs, as far as its row says.
bool TUserSessionLock::Acquire(qint32 AUserId, TUserSessionInfo& AInfo)
{
    AInfo = TUserSessionInfo();
    if (AUserId <= 0)
        throw EUserSessionLock(Format(QStringLiteral("Nieprawidłowy identyfikator użytkownika: %d."), AUserId));
    // Locking again would go wrong: SQL Server would count a second lock needing a second release,
    // and flock would refuse the new descriptor because of our own.
    if (AUserId == FUserId)
        return true;
    if (!FConnection->Connected())
        throw EUserSessionLock(UslNoConnection());
    EnsureSchema();
    int handle = -1;
    if (!TryLock(AUserId, handle)) {
        // The holder writes its row only after locking, so the row may not be there yet and AInfo
        // may come back empty.
        AInfo = SessionInfo(AUserId);
        return false;
    }
    try {
        Release();
    } catch (...) {
        // FUserId does not name this user yet, so no later Release would free the new lock.
        Unlock(AUserId, handle);
        throw;
    }
    // The fields are set before the row is written, so if the insert throws, Release can still
    // free the lock.
    FUserId = AUserId;
    FMutex = handle;
    WriteSessionRow(AUserId);
    return true;
}

void TUserSessionLock::Release()
{
    if (FUserId == 0)
        return;
    // The fields are cleared before anything can throw, so a repeated call after a failure does
    // nothing.
    const qint32 id = FUserId;
    const int handle = FMutex;
    FUserId = 0;
    FMutex = -1;
    // The row goes before the lock, so whoever locks next finds the old row gone.
    try {
        if (FConnection->Connected())
            DeleteSessionRow(id);
    } catch (...) {
        Unlock(id, handle);
        throw;
    }
    Unlock(id, handle);
}

// Reads the row without looking at the lock, so the answer may describe a session that has already
// ended. Without a row the result is empty, with StartedAt 0.
TUserSessionInfo TUserSessionLock::SessionInfo(qint32 AUserId)
{
    EnsureSchema();
    TUserSessionInfo info;
    TDbQuery q(*FConnection, QStringLiteral("SELECT komputer, data_startu FROM uzytkownik_sesja "
                                            "WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.Open();
    if (!q.Eof()) {
        info.ComputerName = q.FieldByName(QStringLiteral("komputer")).AsString();
        info.StartedAt = q.FieldByName(QStringLiteral("data_startu")).AsDateTime();
    }
    return info;
}

bool TUserSessionLock::RequestLogout(qint32 AUserId, const QString& AAdministrator)
{
    // The check comes before any write. It does not receive AAdministrator, which is only a text
    // stored with the request.
    RequireSessionAdmin(QStringLiteral("Wylogować innego użytkownika może tylko administrator."));
    return WriteLogoutRequest(AUserId, AAdministrator);
}

// Only marks the row; the session ends when the program holding it reacts. A later request
// overwrites an earlier one.
bool TUserSessionLock::WriteLogoutRequest(qint32 AUserId, const QString& AAdministrator)
{
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_sesja SET przejecie_komputer = :komputer, przejecie_data = :data, "
                                            "przejecie_administrator = :administrator WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"));
    SetParamTextAsIs(q, QStringLiteral("komputer"), FComputerName.left(128));
    SetParamDateTime(q, QStringLiteral("data"), UslNowUtc());
    const QString administrator = AAdministrator.trimmed().left(100);
    if (administrator.isEmpty())
        SetParamNull(q, QStringLiteral("administrator"), TFieldType::WideString);
    else
        SetParamTextAsIs(q, QStringLiteral("administrator"), administrator);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
    // False means the user has no row for this product, so there was nothing to mark.
    return q.RowsAffected() > 0;
}

bool TUserSessionLock::RequestTakeover(qint32 AUserId)
{
    // The user himself, who has just proved who he is, asks his other session to end.
    return WriteLogoutRequest(AUserId, QString());
}

bool TUserSessionLock::AccountActive()
{
    // A database without the uzytkownik table has no accounts to check, so the session counts as
    // active.
    if (FUserId == 0 || !TableExists(*FConnection, QStringLiteral("uzytkownik")))
        return true;
    TDbQuery q(*FConnection, QStringLiteral("SELECT aktywny FROM uzytkownik WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), FUserId);
    q.Open();
    // A deleted account gives no row and counts as inactive.
    return !q.Eof() && q.Fields(0).AsInteger() != 0;
}

// Here AInfo describes the request, not the session: ComputerName is the asking computer and
// StartedAt the time of asking. The mark is not cleared, so the answer stays true until the row is
// deleted or rewritten.
bool TUserSessionLock::TakeoverRequested(TUserSessionInfo& AInfo)
{
    AInfo = TUserSessionInfo();
    if (FUserId == 0)
        return false;
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT przejecie_komputer, przejecie_data, przejecie_administrator FROM uzytkownik_sesja "
                                            "WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik AND przejecie_data IS NOT NULL"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), FUserId);
    q.Open();
    if (q.Eof())
        return false;
    AInfo.ComputerName = q.FieldByName(QStringLiteral("przejecie_komputer")).AsString();
    AInfo.StartedAt = q.FieldByName(QStringLiteral("przejecie_data")).AsDateTime();
    AInfo.RequestedBy = q.FieldByName(QStringLiteral("przejecie_administrator")).AsString();
    return true;
}

bool TUserSessionLock::IsActive(qint32 AUserId)
{
    // The server would report our own lock as still obtainable by this connection, so the held
    // user is answered without asking.
    if (AUserId > 0 && AUserId == FUserId)
        return true;
    if (FSqlServer) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT APPLOCK_TEST('public', :zasob, 'Exclusive', 'Session') AS wolny"));
        SetParamTextAsIs(q, QStringLiteral("zasob"), ResourceName(AUserId));
        q.Open();
        // 0 means an exclusive lock could not be granted now, so another session holds it.
        return q.FieldByName(QStringLiteral("wolny")).AsInteger() == 0;
    }
    const QByteArray native = QFile::encodeName(LockFileName(AUserId));
    // Without O_CREAT a mere question leaves no file behind; a missing file means nobody holds the
    // lock. EACCES counts as held, as in TryLock.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES;
    struct stat st {};
    bool active = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A shared lock is refused only while someone holds the exclusive one.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            active = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return active;
}

QList<TUserSessionEntry> TUserSessionLock::Sessions()
{
    EnsureSchema();
    const bool withUsers = TableExists(*FConnection, QStringLiteral("uzytkownik"));
    // Both queries return the same column names, so one loop reads either. The LEFT JOIN keeps
    // sessions whose account no longer exists.
    const QString sql = withUsers
        ? QStringLiteral("SELECT s.id_uzytkownik, s.komputer, s.data_startu, s.przejecie_data, u.login, u.imie_nazwisko "
                         "FROM uzytkownik_sesja s LEFT JOIN uzytkownik u ON u.id = s.id_uzytkownik WHERE s.produkt = :produkt")
        : QStringLiteral("SELECT s.id_uzytkownik, s.komputer, s.data_startu, s.przejecie_data, NULL AS login, NULL AS imie_nazwisko "
                         "FROM uzytkownik_sesja s WHERE s.produkt = :produkt");
    // All rows are read and the query is closed before IsActive runs queries of its own on the
    // same connection.
    QList<TUserSessionEntry> rows;
    {
        TDbQuery q(*FConnection, sql);
        SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
        for (q.Open(); !q.Eof(); q.Next()) {
            TUserSessionEntry e;
            e.UserId = q.FieldByName(QStringLiteral("id_uzytkownik")).AsInteger();
            e.Login = q.FieldByName(QStringLiteral("login")).AsString();
            e.UserName = q.FieldByName(QStringLiteral("imie_nazwisko")).AsString().trimmed();
            // The name falls back from imie_nazwisko to the login and then to the id, as in
            // "Użytkownik 7", so each entry has something to show and sort by.
            if (e.UserName.isEmpty())
                e.UserName = e.Login;
            if (e.UserName.isEmpty())
                e.UserName = QStringLiteral("Użytkownik ") + QString::number(e.UserId);
            e.ComputerName = q.FieldByName(QStringLiteral("komputer")).AsString();
            e.StartedAt = q.FieldByName(QStringLiteral("data_startu")).AsDateTime();
            e.LogoutRequested = !q.FieldByName(QStringLiteral("przejecie_data")).IsNull();
            e.IsCurrent = e.UserId == FUserId;
            rows.append(e);
        }
    }
    QList<TUserSessionEntry> active;
    for (const TUserSessionEntry& e : rows)
        if (IsActive(e.UserId))
            active.append(e);
    // Names are compared by the rules of the user's language, ignoring case; equal names are
    // ordered by id, so the list keeps the same order between calls.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(active.begin(), active.end(), [&collator](const TUserSessionEntry& A, const TUserSessionEntry& B) {
        const int c = collator.compare(A.UserName, B.UserName);
        return c != 0 ? c < 0 : A.UserId < B.UserId;
    });
    return active;
}

QString TUserSessionLock::BusyMessage(const QString& AUserName, const TUserSessionInfo& AInfo)
{
    return Format(QStringLiteral("Użytkownik %s jest już zalogowany w programie%s. Zamknij tamten program albo zaloguj się jako inny użytkownik."),
                  AUserName, UslPlaceSuffix(AInfo));
}

QString TUserSessionLock::TakeoverQuestion(const QString& AUserName, const TUserSessionInfo& AInfo)
{
    return Format(QStringLiteral("Użytkownik %s jest już zalogowany w programie%s."), AUserName, UslPlaceSuffix(AInfo))
        + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Wylogować tamtą sesję i zalogować się tutaj? Zmiany niezapisane w oknach otwartych w tamtym ")
        + QStringLiteral("programie mogą zostać utracone.");
}

// True lets the sign-in go on; false refuses it, with the reason for the user in AMessage.
bool TUserSessionLock::CheckLogin(const TUser& AUser, QString& AMessage)
{
    AMessage.clear();
    try {
        TUserSessionInfo info;
        if (Acquire(AUser.Id, info))
            return true;
        const QString suffix = info.ComputerName.isEmpty() ? QString() : QStringLiteral(" (komputer ") + info.ComputerName + QLatin1Char(')');
        // Without a callback, or when the user declines, the sign-in is refused with BusyMessage
        // and the other session is left alone.
        if (FConfirmTakeoverFunc && FConfirmTakeoverFunc(TakeoverQuestion(AUser.DisplayName(), info))) {
            RequestTakeover(AUser.Id);
            LogInfoFmt(QStringLiteral("Żądanie wylogowania użytkownika %s z innego programu%s."), AUser.Login, suffix);
            // With the default 15000 ms this makes up to 60 tries, 250 ms apart. Only the sleeps
            // are counted, so time spent in FWaitProc and Acquire comes on top.
            for (int elapsed = 0; elapsed < FTakeoverWaitMs; elapsed += 250) {
                if (FWaitProc)
                    FWaitProc();
                QThread::msleep(250);
                TUserSessionInfo again;
                if (Acquire(AUser.Id, again)) {
                    LogInfoFmt(QStringLiteral("Przejęto sesję użytkownika %s%s."), AUser.Login, suffix);
                    return true;
                }
            }
            // The request stays in the row after the wait runs out, so the other program can still
            // act on it later and a new attempt may then succeed.
            AMessage = QStringLiteral("Tamten program nie odpowiada (np. trwa w nim długa operacja). Wyloguje się, gdy tylko "
                                      "odpowie - spróbuj zalogować się ponownie za chwilę.");
            LogWarningFmt(QStringLiteral("Odmowa logowania - sesja użytkownika %s%s nie została zwolniona w ciągu %d s."),
                          AUser.Login, suffix, FTakeoverWaitMs / 1000);
            return false;
        }
        AMessage = BusyMessage(AUser.DisplayName(), info);
        LogWarningFmt(QStringLiteral("Odmowa logowania - użytkownik %s jest już zalogowany%s."), AUser.Login, suffix);
        return false;
    } catch (const Exception& e) {
        // A failing check must not lock people out of the program.
        LogErrorFmt(QStringLiteral("Nie udało się sprawdzić, czy użytkownik %s jest już zalogowany: %s"), AUser.Login, e.Message());
        // The message is cleared because the sign-in is let through; the failure shows only in the
        // log.
        AMessage.clear();
        return true;
    }
}
