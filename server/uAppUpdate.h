#pragma once
// The program's update facility: the maker's signed release data for this product and platform, the version
// rules, and the installer downloaded in chunks into the user's private updates folder, checked against the
// signed size and SHA-256 before it takes its place. The installer is a Windows program: on this platform it
// is never started.

#include "server/uAppMessageServer.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class EAppUpdateError : public Exception {
public:
    explicit EAppUpdateError(const QString& AMessage, bool ARetryable = false) : Exception(AMessage), FRetryable(ARetryable) {}
    static EAppUpdateError CreateRetryable(const QString& AMessage) { return EAppUpdateError(AMessage, true); }
    bool Retryable() const noexcept { return FRetryable; }

private:
    bool FRetryable;
};

// A network failure of the update client: retryable.
class EAppUpdateConnectionError : public EAppUpdateError {
public:
    explicit EAppUpdateConnectionError(const QString& AMessage) : EAppUpdateError(AMessage, true) {}
};

class IAppUpdateCancel : public IAppMessageCancel {};

// Set on the main thread, read on the worker: an atomic flag; cancelling also stops a wait or a request
// under way through the task's stop token.
class TAppUpdateCancel : public IAppUpdateCancel {
public:
    bool Cancelled() const override { return FCancelled.load(); }
    void Cancel() override
    {
        FCancelled.store(true);
        FToken.Cancel();
    }
    std::optional<TWorkCancelToken> WorkToken() const override { return FToken; }

private:
    std::atomic<bool> FCancelled{false};
    TWorkCancelToken FToken;
};

struct TAppReleaseChange {
    QString Version;
    TDateTime PublishedAt = 0;
    QString Notes;
};

struct TAppRelease {
    QString Product;
    QString Platform;
    TDateTime IssuedAt = 0;
    QString Version;
    QString MinVersion;
    QString Sha256;
    qint64 Size = 0;
    TDateTime PublishedAt = 0;
    QString Notes;
    TDateTime ZusApproved = 0;
    std::vector<TAppReleaseChange> Changes;
    QString CurrentVersion;
    TDateTime CurrentZusApproved = 0;

    bool Available() const { return !Version.isEmpty(); }
    bool IsNewerThan(const QString& AVersion) const;
    bool IsRequiredFor(const QString& AVersion) const;
    TDateTime ZusApprovedFor(const QString& AVersion) const;
    QString SizeText() const;
};

struct TAppReleaseChunk {
    QByteArray Content;
    qint64 Offset = -1;
    qint64 Size = -1;
};

class IAppUpdateServer {
public:
    virtual ~IAppUpdateServer() = default;
    virtual QString Release(const QString& AProduct, const QString& APlatform, const QString& AVersion) = 0;
    virtual TAppReleaseChunk FileChunk(const QString& AProduct, const QString& APlatform, const QString& AVersion, qint64 AOffset) = 0;
};

class TAppUpdateHttpServer : public IAppUpdateServer {
public:
    explicit TAppUpdateHttpServer(const QString& ABaseUrl);
    const QString& BaseUrl() const { return FBaseUrl; }
    QString Release(const QString& AProduct, const QString& APlatform, const QString& AVersion) override;
    TAppReleaseChunk FileChunk(const QString& AProduct, const QString& APlatform, const QString& AVersion, qint64 AOffset) override;
    // One exchange: 60 s to connect and of silence, replies up to 64 MB; a network failure is retryable.
    virtual QString Post(const QString& AOperation, const QString& ARequest, int& AStatusCode);
    static QJsonObject ParseResponse(int AStatusCode, const QString& ABody);
    static TAppReleaseChunk ParseChunk(int AStatusCode, const QString& ABody);

private:
    QString FBaseUrl;
    QString FReleaseOperation = QStringLiteral("release");
    QString FFileOperation = QStringLiteral("releasefile");
};

using TAppUpdateCheckDone = std::function<void(const TAppRelease& ARelease, const QString& AError)>;
using TAppUpdateProgress = std::function<void(qint64 AReceived, qint64 ASize)>;
using TAppUpdateDownloadDone = std::function<void(const QString& AFileName, const QString& AError)>;
// The pause before a repeated chunk request (tests record it instead of waiting).
using TAppUpdateSleep = std::function<void(int AMs)>;

class TAppUpdater {
public:
    static QString Platform() { return QStringLiteral("Win64"); }
    static std::shared_ptr<IAppUpdateCancel> NewCancel();
    static bool IsCancelled(const std::shared_ptr<IAppUpdateCancel>& ACancel) { return ACancel && ACancel->Cancelled(); }

    static void StartCheck(std::shared_ptr<IAppUpdateServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                           const QString& APlatform, const QString& AVersion, std::shared_ptr<IAppUpdateCancel> ACancel,
                           TAppUpdateCheckDone AOnDone);
    static TAppRelease Check(IAppUpdateServer* AServer, const QByteArray& APublicKey, const QString& AProduct, const QString& APlatform,
                             const QString& AVersion);
    static TAppRelease ParseRelease(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct, const QString& APlatform);
    static bool IsValidVersion(const QString& AVersion);
    static int CompareVersions(const QString& A, const QString& B);
    static TDateTime ParseIsoDate(const QString& AText);
    static TDateTime ParseDay(const QString& AText);

    // The user's private updates folder (0700): QEV Software/Aktualizacje in the user's cache folder.
    static QString UpdatesFolder();
    static QString InstallerFileName(const TAppRelease& ARelease);
    static void StartDownload(std::shared_ptr<IAppUpdateServer> AServer, const TAppRelease& ARelease, const QString& AFileName,
                              std::shared_ptr<IAppUpdateCancel> ACancel, TAppUpdateProgress AOnProgress, TAppUpdateDownloadDone AOnDone);
    static void Download(IAppUpdateServer& AServer, const TAppRelease& ARelease, const QString& AFileName,
                         const std::shared_ptr<IAppUpdateCancel>& ACancel, const TAppUpdateProgress& AProgress);
    static TAppReleaseChunk FetchChunk(IAppUpdateServer& AServer, const TAppRelease& ARelease, qint64 AOffset,
                                       const std::shared_ptr<IAppUpdateCancel>& ACancel);
    static bool IsInstallerValid(const QString& AFileName, const TAppRelease& ARelease);
    static QString FileSha256(const QString& AFileName);
    static QString InstallerParameters(qint32 AProcessId);
    // Checks the installer, then refuses: no installer is started on this platform (logged).
    static bool StartInstaller(const QString& AFileName, const TAppRelease& ARelease);
    static void RemoveOtherInstallers(const QString& AFileName);
    // Empty restores the real pause (in steps of at most 100 ms, ended by a cancel).
    static void SetRetrySleep(TAppUpdateSleep ASleep);
};
