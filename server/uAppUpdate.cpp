/*
 * Finds out which program version the maker offers and fetches its installer so that a partial or
 * altered file never replaces a good one. Check passes the server's signed token to ParseRelease,
 * and the resulting TAppRelease supplies the size and hash that Download and IsInstallerValid
 * measure the file against. It should therefore come from ParseRelease, not be filled by hand.
 * StartCheck and StartDownload run the same work as background tasks and turn exceptions into
 * error texts. The replaceable retry pause is the one piece of changeable state shared by all
 * calls, and a mutex guards it.
 */
#include "server/uAppUpdate.h"

#include "db/uLogger.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"
#include "refdata/schemas/uLicenseSignature.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <mutex>

namespace {

// The limit applies to the reply as sent. Base64 turns 3 bytes into 4 characters, so an installer
// chunk must stay somewhat below 48 MiB to fit.
constexpr qint64 UpdateReplyCap = 64 * 1024 * 1024;
// Files are hashed in 1 MiB blocks, so memory use does not grow with the installer's size.
constexpr qint64 UpdateHashBlock = 1024 * 1024;

// A function-local static is created on first use, and the language makes that creation
// thread-safe, so there is no start-up order to care about.
std::mutex& UpdateSleepLock()
{
    static std::mutex lock;
    return lock;
}

TAppUpdateSleep& UpdateSleepSlot()
{
    static TAppUpdateSleep sleep;
    return sleep;
}

// The function is copied under the lock but called after it is released. Otherwise a long pause
// would block SetRetrySleep, and a replacement that calls SetRetrySleep itself would deadlock on
// the non-recursive mutex.
void UpdateSleep(int AMs)
{
    TAppUpdateSleep sleep;
    {
        std::lock_guard lock(UpdateSleepLock());
        sleep = UpdateSleepSlot();
    }
    // An empty function means the real pause: slices of at most 100 ms, so 3000 ms takes 30 of
    // them, and the loop ends early once WorkSleep returns false.
    if (sleep) {
        sleep(AMs);
        return;
    }
    // WorkSleep looks at the task's stop token every 50 ms.
    for (int waited = 0; waited < AMs && WorkSleep(std::min(100, AMs - waited)); waited += 100) {
    }
}

void UpdatePrivateFolder(const QString& APath)
{
    // The execute bit is what lets the owner enter a folder; without it the files inside could not
    // be opened.
    QFile::setPermissions(APath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// The Available() test comes first because an empty Version would otherwise be compared as version
// 0.
bool TAppRelease::IsNewerThan(const QString& AVersion) const { return Available() && TAppUpdater::CompareVersions(Version, AVersion) > 0; }

// Strictly below the minimum: with MinVersion 2.5, version 2.4.9 must update, while 2.5.0 compares
// as equal and need not.
bool TAppRelease::IsRequiredFor(const QString& AVersion) const
{
    return Available() && !MinVersion.isEmpty() && TAppUpdater::CompareVersions(AVersion, MinVersion) < 0;
}

TDateTime TAppRelease::ZusApprovedFor(const QString& AVersion) const
{
    // The date holds for just the one version the server described as current. AVersion is
    // validated first because CompareVersions reads text that is no number as 0 and could report a
    // false match. A result of 0 means no approval date is known.
    if (!CurrentVersion.isEmpty() && TAppUpdater::IsValidVersion(AVersion) && TAppUpdater::CompareVersions(CurrentVersion, AVersion) == 0)
        return CurrentZusApproved;
    return 0;
}

// Divides by 1024 * 1024, so 1572864 bytes are shown as 1.5.
QString TAppRelease::SizeText() const { return FormatFloat(QStringLiteral("0.0"), static_cast<double>(Size) / 1048576.0) + QStringLiteral(" MB"); }

TAppUpdateHttpServer::TAppUpdateHttpServer(const QString& ABaseUrl) : FBaseUrl(ABaseUrl.trimmed())
{
    // Post appends the operation name directly, so without the slash a base ending in "api" would
    // give "apirelease".
    if (!FBaseUrl.endsWith(u'/'))
        FBaseUrl += u'/';
}

QString TAppUpdateHttpServer::Post(const QString& AOperation, const QString& ARequest, int& AStatusCode)
{
    // Cleared first, so the caller sees 0 rather than an old status when Execute throws.
    AStatusCode = 0;
    const TGatewayTransport transport(QStringLiteral("serwerem QEV (") + QUrl(FBaseUrl).host() + u')', {60000, 60000, UpdateReplyCap});
    TGatewayRequest request;
    request.Method = "POST";
    request.Url = FBaseUrl + AOperation;
    request.Headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/json"}};
    request.Body = ARequest.toUtf8();
    // The template argument selects the exception for a network failure. EAppUpdateConnectionError
    // is retryable, which is what lets FetchChunk repeat the request.
    const TGatewayReply reply = transport.Execute<EAppUpdateConnectionError>(request);
    AStatusCode = reply.Status;
    return QString::fromUtf8(reply.Body);
}

// The body decides, not the status: a reply with "ok" true is accepted under any HTTP code, and a
// 200 without it is still an error.
QJsonObject TAppUpdateHttpServer::ParseResponse(int AStatusCode, const QString& ABody)
{
    const QJsonDocument doc = QJsonDocument::fromJson(ABody.toUtf8());
    // A body that is no JSON object, such as an HTML error page, did not come from the normal
    // reply path, so it is worth another try.
    if (!doc.isObject())
        throw EAppUpdateError::CreateRetryable(QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP %1).").arg(AStatusCode));
    const QJsonObject reply = doc.object();
    if (MakerJsonBool(reply, QStringLiteral("ok")))
        return reply;
    QString message = MakerJsonText(reply, QStringLiteral("error"));
    if (message.trimmed().isEmpty())
        message = QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP %1).").arg(AStatusCode);
    // 429 and codes from 500 up describe a passing state and may be retried; a 404, for instance,
    // would fail the same way again.
    throw EAppUpdateError(message, AStatusCode == 429 || AStatusCode > 499);
}

// Returns the token still unverified; its content counts for nothing until ParseRelease has
// checked the signature.
QString TAppUpdateHttpServer::Release(const QString& AProduct, const QString& APlatform, const QString& AVersion)
{
    const QString body = QString::fromLatin1(MakerServerJsonBody(
        {{QStringLiteral("product"), AProduct}, {QStringLiteral("platform"), APlatform}, {QStringLiteral("version"), AVersion}}));
    int status = 0;
    const QString reply = Post(FReleaseOperation, body, status);
    const QString token = MakerJsonText(ParseResponse(status, reply), QStringLiteral("release"));
    if (token.isEmpty())
        throw EAppUpdateError(QStringLiteral("Serwer QEV nie zwrócił danych wersji programu."));
    return token;
}

// AOffset counts bytes of the decoded installer, not of the Base64 text.
TAppReleaseChunk TAppUpdateHttpServer::FileChunk(const QString& AProduct, const QString& APlatform, const QString& AVersion, qint64 AOffset)
{
    const QString body = QString::fromLatin1(MakerServerJsonBody({{QStringLiteral("product"), AProduct},
                                                                  {QStringLiteral("platform"), APlatform},
                                                                  {QStringLiteral("version"), AVersion},
                                                                  {QStringLiteral("offset"), AOffset}}));
    int status = 0;
    const QString reply = Post(FFileOperation, body, status);
    return ParseChunk(status, reply);
}

TAppReleaseChunk TAppUpdateHttpServer::ParseChunk(int AStatusCode, const QString& ABody)
{
    const QJsonObject o = ParseResponse(AStatusCode, ABody);
    TAppReleaseChunk chunk;
    // A missing offset or size becomes -1, which can never match the values Download expects, so
    // an incomplete reply is rejected there.
    chunk.Offset = MakerJsonInt(o, QStringLiteral("offset"), -1);
    chunk.Size = MakerJsonInt(o, QStringLiteral("size"), -1);
    // Qt's default decoding skips invalid characters and would silently return a shorter or
    // shifted chunk. Aborting turns such damage into a retryable error. Empty content still
    // decodes without error and is left for Download to reject.
    const auto decoded =
        QByteArray::fromBase64Encoding(MakerJsonText(o, QStringLiteral("content")).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EAppUpdateError::CreateRetryable(QStringLiteral("Nieprawidłowa część pliku instalatora z serwera QEV."));
    chunk.Content = decoded.decoded;
    return chunk;
}

// A cancel object cannot be reset, so each check or download needs a fresh one.
std::shared_ptr<IAppUpdateCancel> TAppUpdater::NewCancel() { return std::make_shared<TAppUpdateCancel>(); }

void TAppUpdater::StartCheck(std::shared_ptr<IAppUpdateServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                             const QString& APlatform, const QString& AVersion, std::shared_ptr<IAppUpdateCancel> ACancel,
                             TAppUpdateCheckDone AOnDone)
{
    struct TCheckResult {
        TAppRelease Release;
        QString Error;
    };
    // The work captures copies and a shared server pointer, because the caller's arguments may be
    // gone by the time it runs.
    StartMakerTask<TCheckResult>(
        [AServer, APublicKey, AProduct, APlatform, AVersion]() {
            TCheckResult r;
            // Errors leave the task as text, and an empty text means success. Exception is caught
            // first because its Message() is already a QString, while what() has to be decoded.
            try {
                r.Release = Check(AServer.get(), APublicKey, AProduct, APlatform, AVersion);
            } catch (const Exception& e) {
                r.Error = e.Message();
            } catch (const std::exception& e) {
                r.Error = QString::fromLocal8Bit(e.what());
            }
            return r;
        },
        ACancel, [AOnDone](const TCheckResult& AResult) {
            if (AOnDone)
                AOnDone(AResult.Release, AResult.Error);
        });
}

// Runs on the calling thread and throws on failure. AVersion only goes into the request; product
// and platform are also used to check the answer.
TAppRelease TAppUpdater::Check(IAppUpdateServer* AServer, const QByteArray& APublicKey, const QString& AProduct, const QString& APlatform,
                               const QString& AVersion)
{
    if (!AServer)
        throw EArgumentNilException(QStringLiteral("Sprawdzenie wersji programu wymaga serwera."));
    return ParseRelease(AServer->Release(AProduct, APlatform, AVersion), APublicKey, AProduct, APlatform);
}

TAppRelease TAppUpdater::ParseRelease(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct, const QString& APlatform)
{
    QByteArray payload;
    // Nothing in the token is read before this succeeds, so every field below comes from signed
    // data.
    if (!TLicenseSignature::VerifyToken(AToken, APublicKey, payload))
        throw EAppUpdateError(QStringLiteral("Dane wersji programu z serwera mają nieprawidłowy podpis - aktualizacja pominięta."));
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        throw EAppUpdateError(QStringLiteral("Nieprawidłowe dane wersji programu z serwera."));
    const QJsonObject o = doc.object();
    TAppRelease r;
    r.Product = MakerJsonText(o, QStringLiteral("product"));
    r.Platform = MakerJsonText(o, QStringLiteral("platform"));
    // A signature proves who issued the data, not what it is for: a genuine token for another
    // product or platform would pass it too.
    if (r.Product.compare(AProduct, Qt::CaseInsensitive) != 0 || r.Platform.compare(APlatform, Qt::CaseInsensitive) != 0)
        throw EAppUpdateError(QStringLiteral("Dane wersji z serwera dotyczą innego programu - aktualizacja pominięta."));
    r.IssuedAt = ParseIsoDate(MakerJsonText(o, QStringLiteral("issuedAt")));
    const QJsonValue latest = o.value(QStringLiteral("latest"));
    // A reply without "latest" is valid and leaves Version empty, so Available() is false and no
    // update is offered.
    if (latest.isObject()) {
        const QJsonObject l = latest.toObject();
        r.Version = MakerJsonText(l, QStringLiteral("version"));
        r.MinVersion = MakerJsonText(l, QStringLiteral("minVersion"));
        r.Sha256 = MakerJsonText(l, QStringLiteral("sha256"));
        r.Size = MakerJsonInt(l, QStringLiteral("size"), 0);
        r.PublishedAt = ParseIsoDate(MakerJsonText(l, QStringLiteral("publishedAt")));
        r.Notes = MakerJsonText(l, QStringLiteral("notes"));
        r.ZusApproved = ParseDay(MakerJsonText(l, QStringLiteral("zusApproved")));
        // These fields steer the comparison and the download, so one bad value rejects the whole
        // token. A size of 0, for example, would end the download loop before any request. An
        // empty MinVersion is allowed and means that no version is forced to update.
        if (!IsValidVersion(r.Version) || r.Sha256.isEmpty() || r.Size <= 0 || (!r.MinVersion.isEmpty() && !IsValidVersion(r.MinVersion)))
            throw EAppUpdateError(QStringLiteral("Nieprawidłowe dane najnowszej wersji programu z serwera."));
    }
    const QJsonValue changes = o.value(QStringLiteral("changes"));
    if (changes.isArray())
        for (const QJsonValue& v : changes.toArray()) {
            // The change list is for display, so a malformed entry is dropped instead of failing
            // the check.
            if (!v.isObject())
                continue;
            const QJsonObject c = v.toObject();
            TAppReleaseChange change{MakerJsonText(c, QStringLiteral("version")), ParseIsoDate(MakerJsonText(c, QStringLiteral("publishedAt"))),
                                     MakerJsonText(c, QStringLiteral("notes"))};
            if (!change.Version.isEmpty())
                r.Changes.push_back(std::move(change));
        }
    const QJsonValue current = o.value(QStringLiteral("current"));
    // Both fields are set together or not at all; with an unusable version they keep their
    // defaults and ZusApprovedFor answers 0.
    if (current.isObject() && IsValidVersion(MakerJsonText(current.toObject(), QStringLiteral("version")))) {
        r.CurrentVersion = MakerJsonText(current.toObject(), QStringLiteral("version"));
        r.CurrentZusApproved = ParseDay(MakerJsonText(current.toObject(), QStringLiteral("zusApproved")));
    }
    return r;
}

bool TAppUpdater::IsValidVersion(const QString& AVersion)
{
    static const QRegularExpression rx(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,5}){1,3}$"));
    return rx.match(AVersion.trimmed()).hasMatch();
}

int TAppUpdater::CompareVersions(const QString& A, const QString& B)
{
    const QStringList a = A.trimmed().split(u'.'), b = B.trimmed().split(u'.');
    // Parts are compared as numbers from the left, and a missing part counts as 0. So 1.10 is
    // above 1.9 because 10 > 9, 2.1 equals 2.1.0, and 2.1.3 is above 2.1. Text that is no number
    // also counts as 0.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a.at(i).toLongLong() : 0, y = i < b.size() ? b.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TDateTime TAppUpdater::ParseIsoDate(const QString& AText)
{
    TDateTime value = 0;
    // Unreadable text gives 0, the value used throughout for "no date"; it never raises.
    return TryParseMakerDate(AText, value) ? value : 0;
}

TDateTime TAppUpdater::ParseDay(const QString& AText)
{
    const QStringList parts = AText.trimmed().split(u'-');
    if (parts.size() != 3)
        return 0;
    // toInt gives 0 for text that is no number, and QDate treats a zero year, month or day as
    // invalid, as it does 30 February. All of these end as 0.
    const QDate day(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
    return day.isValid() ? DateTimeFromQDate(day) : 0;
}

QString TAppUpdater::UpdatesFolder()
{
    // Not the shared /tmp: another local user could plant or swap an installer there.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The generic cache location carries no application name, so the path is the same for every
    // program of this user. Download recognises the "QEV Software" level by its name, so change
    // both together.
    return QDir(cache).filePath(QStringLiteral("QEV Software/Aktualizacje"));
}

QString TAppUpdater::InstallerFileName(const TAppRelease& ARelease)
{
    // Names from the server never choose the folder: separators and dots are replaced.
    const auto safe = [](const QString& AText) {
        QString text = AText;
        // isLetterOrNumber accepts letters of any alphabet, so the separate test against 127 is
        // what limits the name to ASCII.
        for (QChar& c : text)
            if (!(c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-') || c.unicode() > 127)
                c = u'_';
        // Single dots survive, so version 1.2.3 stays readable. A product named "../a" first
        // becomes ".._a" and then "___a".
        text.replace(QStringLiteral(".."), QStringLiteral("__"));
        return text;
    };
    return QDir(UpdatesFolder()).filePath(QStringLiteral("%1-%2-%3.exe").arg(safe(ARelease.Product), safe(ARelease.Platform), safe(ARelease.Version)));
}

void TAppUpdater::StartDownload(std::shared_ptr<IAppUpdateServer> AServer, const TAppRelease& ARelease, const QString& AFileName,
                                std::shared_ptr<IAppUpdateCancel> ACancel, TAppUpdateProgress AOnProgress, TAppUpdateDownloadDone AOnDone)
{
    StartMakerTask<QString>(
        [AServer, ARelease, AFileName, ACancel, AOnProgress]() {
            // Download calls this on the worker; the queued call moves the report to the
            // application object's thread, where the caller's callback may touch windows.
            const TAppUpdateProgress progress = [ACancel, AOnProgress](qint64 AReceived, qint64 ASize) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [ACancel, AOnProgress, AReceived, ASize]() {
                        // Checked when the queued call runs, not when it is posted, because a
                        // cancel can arrive in between.
                        if (!IsCancelled(ACancel) && AOnProgress)
                            AOnProgress(AReceived, ASize);
                    },
                    Qt::QueuedConnection);
            };
            try {
                // Tested inside the try so that a missing server reaches AOnDone as an error text,
                // like the other failures.
                if (!AServer)
                    throw EArgumentNilException(QStringLiteral("Pobranie aktualizacji wymaga serwera."));
                Download(*AServer, ARelease, AFileName, ACancel, progress);
            } catch (const Exception& e) {
                return e.Message();
            } catch (const std::exception& e) {
                return QString::fromLocal8Bit(e.what());
            }
            return QString();
        },
        ACancel, [AFileName, AOnDone](const QString& AError) {
            // The file name is passed even after a failure, so the receiver must look at the error
            // text first.
            if (AOnDone)
                AOnDone(AFileName, AError);
        });
}

void TAppUpdater::Download(IAppUpdateServer& AServer, const TAppRelease& ARelease, const QString& AFileName,
                           const std::shared_ptr<IAppUpdateCancel>& ACancel, const TAppUpdateProgress& AProgress)
{
    if (!ARelease.Available())
        throw EAppUpdateError(QStringLiteral("Na serwerze nie ma wersji programu do pobrania."));
    // A complete installer from an earlier run is reused: progress jumps straight to the full size
    // and no request is made.
    if (IsInstallerValid(AFileName, ARelease)) {
        if (AProgress)
            AProgress(ARelease.Size, ARelease.Size);
        return;
    }
    const QString folder = QFileInfo(AFileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw EAppUpdateError(QStringLiteral("Nie można zapisać pobranego instalatora: nie można utworzyć folderu %1.").arg(folder));
    // The target's folder becomes owner-only whichever folder it is, so AFileName should lie in
    // one kept for updates.
    UpdatePrivateFolder(folder);
    // mkpath may have created the parent as well. It is restricted only under this name, so a
    // target elsewhere does not change the rights of an unrelated parent folder.
    if (QFileInfo(folder).dir().dirName() == QStringLiteral("QEV Software"))
        UpdatePrivateFolder(QFileInfo(folder).dir().absolutePath());
    // Written beside and renamed over the old file only once whole and checked: a break leaves the old one.
    QSaveFile part(AFileName);
    try {
        // EConvertError only carries the reason to the handler below, which wraps it in an
        // EAppUpdateError with a common opening text.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EConvertError(part.errorString());
        part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TSha256 digest;
        qint64 received = 0;
        // received is both the number of bytes written and the next offset to ask for. A 10-byte
        // file in chunks of 4 is requested at 0, 4 and 8, the last chunk holding 2 bytes.
        while (received < ARelease.Size) {
            if (IsCancelled(ACancel))
                throw EAppUpdateError(QStringLiteral("Pobieranie aktualizacji przerwane."));
            const TAppReleaseChunk chunk = FetchChunk(AServer, ARelease, received, ACancel);
            // A wrong offset would leave a gap or a repeat, and another size means the server now
            // holds a different file. Empty content would loop forever. With 8 of 10 bytes
            // received, a chunk of 4 would reach 12 and is refused before anything is written.
            if (chunk.Offset != received || chunk.Size != ARelease.Size || chunk.Content.isEmpty()
                || received + chunk.Content.size() > ARelease.Size)
                throw EAppUpdateError(QStringLiteral("Plik instalatora na serwerze nie zgadza się z danymi wersji - spróbuj ponownie później."));
            if (part.write(chunk.Content) != chunk.Content.size())
                throw EConvertError(part.errorString());
            // Hashed in the order written, so the finished file need not be read again.
            digest.Update(chunk.Content.constData(), static_cast<std::size_t>(chunk.Content.size()));
            received += chunk.Content.size();
            if (AProgress)
                AProgress(received, ARelease.Size);
        }
        // Pushes buffered data out now, so a full disk shows up as a write error before the hash
        // is judged.
        if (!part.flush())
            throw EConvertError(part.errorString());
        unsigned char sum[TSha256::DigestSize];
        digest.Final(sum);
        // The comparison is on exact Base64 text: 32 bytes make 44 characters including padding. A
        // hash in hexadecimal would never match.
        if (QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sum), TSha256::DigestSize).toBase64()) != ARelease.Sha256)
            throw EAppUpdateError(
                QStringLiteral("Skrót SHA-256 pobranego instalatora nie zgadza się z wersją na serwerze - plik usunięto. Spróbuj ponownie."));
        if (!part.commit())
            throw EConvertError(QStringLiteral("nie można zapisać pliku %1: %2").arg(AFileName, part.errorString()));
    } catch (const EAppUpdateError&) {
        // Update errors are passed on unchanged, keeping their text and retryable flag; cancelling
        // discards the temporary file and leaves any existing installer in place.
        part.cancelWriting();
        throw;
    } catch (const std::exception& e) {
        part.cancelWriting();
        // Message() is used where the exception has one; other standard exceptions supply only
        // what().
        const auto* ex = dynamic_cast<const Exception*>(&e);
        throw EAppUpdateError(QStringLiteral("Nie można zapisać pobranego instalatora: ")
                              + (ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
    }
}

TAppReleaseChunk TAppUpdater::FetchChunk(IAppUpdateServer& AServer, const TAppRelease& ARelease, qint64 AOffset,
                                         const std::shared_ptr<IAppUpdateCancel>& ACancel)
{
    // Optional because a cancel object may be absent or have no token. It is declared outside the
    // loop so that the scope covers all attempts and the pauses between them.
    std::optional<TWorkCancelScope> scope;
    if (ACancel)
        if (const auto token = ACancel->WorkToken())
            scope.emplace(*token);
    // At most three attempts, with pauses of 3000 and 6000 ms, so a failing chunk adds up to 9
    // seconds of waiting. The third failure is thrown without a pause.
    for (int attempt = 1;; ++attempt) {
        try {
            return AServer.FileChunk(ARelease.Product, ARelease.Platform, ARelease.Version, AOffset);
        } catch (const EAppUpdateError& e) {
            if (!e.Retryable() || attempt >= 3 || IsCancelled(ACancel))
                throw;
            UpdateSleep(attempt * 3000);
            // A cancel also ends the pause early, so without this test the loop would go straight
            // on to another request.
            if (IsCancelled(ACancel))
                throw EAppUpdateError(QStringLiteral("Pobieranie aktualizacji przerwane."));
        }
    }
}

// Returns Base64, the same form as TAppRelease::Sha256, so the two can be compared directly.
QString TAppUpdater::FileSha256(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EAppUpdateError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, file.errorString()));
    TSha256 digest;
    // Left unfilled because read overwrites it; only the n bytes actually read are hashed.
    QByteArray block(static_cast<qsizetype>(UpdateHashBlock), Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), UpdateHashBlock);
        // A negative count is a read error, 0 the end of the file. Taking both as the end would
        // give a hash of just the part read so far.
        if (n < 0)
            throw EAppUpdateError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, file.errorString()));
        if (n == 0)
            break;
        digest.Update(block.constData(), static_cast<std::size_t>(n));
    }
    unsigned char sum[TSha256::DigestSize];
    digest.Final(sum);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sum), TSha256::DigestSize).toBase64());
}

bool TAppUpdater::IsInstallerValid(const QString& AFileName, const TAppRelease& ARelease)
{
    if (!ARelease.Available())
        return false;
    const QFileInfo info(AFileName);
    // The size is compared first because it costs no reading; a file of the wrong length is never
    // hashed.
    if (!info.isFile() || info.size() != ARelease.Size)
        return false;
    try {
        return FileSha256(AFileName) == ARelease.Sha256;
    } catch (const Exception&) {
        return false; // an unreadable file is no valid installer
    }
}

QString TAppUpdater::InstallerParameters(qint32 AProcessId)
{
    // The process id is filled into the last switch: 1234 ends the text with /WAITPID=1234.
    return QStringLiteral("/SILENT /SP- /NOCANCEL /NORESTART /RESTARTAPP=1 /WAITPID=%1").arg(AProcessId);
}

bool TAppUpdater::StartInstaller(const QString& AFileName, const TAppRelease& ARelease)
{
    // The result is false either way. The warning below is logged only for a valid file, so false
    // without it means the check failed.
    if (!IsInstallerValid(AFileName, ARelease))
        return false;
    LogWarning(QStringLiteral("Instalator %1 jest programem dla Windows - w systemie Linux program nie uruchamia instalatorów; "
                              "nową wersję należy zainstalować narzędziami systemu.")
                   .arg(AFileName));
    return false;
}

void TAppUpdater::RemoveOtherInstallers(const QString& AFileName)
{
    // AFileName only has to name the file to keep; it need not exist, and its folder is the one
    // cleaned.
    const QFileInfo target(AFileName);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files) {
        const QString suffix = f.suffix().toLower();
        // Ignoring case keeps the target even if its name is spelled differently on disk. Other
        // files go only with the suffix exe or part, the text after the last dot, so "a-1.2.exe"
        // is matched.
        if (f.absoluteFilePath().compare(target.absoluteFilePath(), Qt::CaseInsensitive) == 0
            || (suffix != QStringLiteral("exe") && suffix != QStringLiteral("part")))
            continue;
        QFile::remove(f.absoluteFilePath()); // a file that cannot go stays
    }
}

// Applies to the whole process. A pause already running keeps the copy it took, so the change
// takes effect from the next one.
void TAppUpdater::SetRetrySleep(TAppUpdateSleep ASleep)
{
    std::lock_guard lock(UpdateSleepLock());
    UpdateSleepSlot() = std::move(ASleep);
}
