#pragma once
// The program's access to the VAT white list kept locally from the Ministry of Finance's daily flat file:
// the folder of the day stores, the download and conversion of a day (on the caller's thread or on a pool
// task), the coordination of downloads between workstations through running-download markers, the clean-up
// of old files, and the check of a NIP with an optional account (virtual accounts through the bank masks),
// each check recorded. Every member is used on the main thread; a background task touches only its copies
// and the shared token, and reaches the service through calls queued to the main thread.

#include "contractors/uWhiteList.h"
#include "contractors/whitelist/uWhiteListClient.h"
#include "contractors/whitelist/uWhiteListRepository.h"
#include "contractors/whitelist/uWhiteListStore.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct TWhiteListDownloadResult {
    bool Executed = false;
    TDateTime FileDate = 0;
    bool AlreadyAvailable = false;
    bool NotPublished = false;
    bool BusyElsewhere = false;
    TWhiteListDownloadSession OtherDownload;
    bool Cancelled = false;
    TWhiteListFileInfo Info;
    QString Error;

    // An already available day counts as success.
    bool Succeeded() const { return Executed && Error.isEmpty() && !Cancelled && !NotPublished && !BusyElsewhere; }
    QString Describe() const;
};

using TWhiteListDownloadDoneProc = std::function<void(const TWhiteListDownloadResult& AResult)>;

// Shared by the service and its background task: Released when the service is gone, CancelRequested to stop.
struct TWhiteListTaskToken {
    std::atomic<bool> Released{false};
    std::atomic<bool> CancelRequested{false};
};

class TWhiteListService {
public:
    static constexpr int DefaultKeepFiles = 7;

    // ARepository is not owned; raises EArgumentNilException without it. An empty folder means DefaultDataDir.
    TWhiteListService(TWhiteListRepository* ARepository, std::shared_ptr<IWhiteListDownloader> ADownloader,
                      const QString& ADataDir = QString());
    ~TWhiteListService();
    TWhiteListService(const TWhiteListService&) = delete;
    TWhiteListService& operator=(const TWhiteListService&) = delete;

    // "BialaLista" in the program's common data folder.
    static QString DefaultDataDir();

    TWhiteListRepository* Repository() const { return FRepository; }
    const QString& DataDir() const { return FDataDir; }
    // Raises EWhiteListError while downloading; closes the open store.
    void SetDataDir(const QString& AFolder);
    bool Downloading() const { return FDownloading; }
    bool HasDownloader() const { return FDownloader != nullptr; }
    int KeepFiles() const { return FKeepFiles; }
    void SetKeepFiles(int AValue) { FKeepFiles = AValue; }
    const std::function<TDateTime()>& Clock() const { return FClock; }
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }
    const QString& CurrentUser() const { return FCurrentUser; }
    void SetCurrentUser(const QString& AUser) { FCurrentUser = AUser; }
    const QString& Station() const { return FStation; }
    void SetStation(const QString& AStation) { FStation = AStation; }

    TDateTime Today() const;
    QString StoreFileName(TDateTime ADate) const;
    bool HasData(TDateTime ADate) const;
    QList<TDateTime> AvailableDates() const; // newest first
    TDateTime LatestDate() const;            // 0 when there is none
    bool TryGetFileInfo(TDateTime ADate, TWhiteListFileInfo& AInfo);
    // Another station's attempt at the day started within the last hour (this service's own is excluded).
    bool FindRunningDownload(TDateTime ADate, TWhiteListDownloadSession& ASession);

    // Downloads the day into AFolder and converts it to its store; false when the day is not published.
    // Touches no service state; no part file is left behind.
    static bool DownloadToStore(IWhiteListDownloader* ADownloader, TDateTime ADate, const QString& AFolder,
                                const TWhiteListProgressProc& AProgress, TWhiteListFileInfo& AInfo);
    TWhiteListDownloadResult Download(TDateTime ADate, const TWhiteListProgressProc& AProgress = {}, bool AForce = false);
    // The same on a pool task; AOnDone gets the result on the main thread (at once when nothing starts).
    void StartDownload(TDateTime ADate, const TWhiteListProgressProc& AProgress, const TWhiteListDownloadDoneProc& AOnDone,
                       bool AForce = false);
    void CancelDownload();
    void CleanupOldFiles();

    // A day of 0 or less means today. Raises EWhiteListError for a malformed NIP or account and
    // EWhiteListNoDataError without a store of the day; the check is saved before it is returned.
    TWhiteListCheck Check(const QString& ANip, const QString& AAccount, TDateTime ADate, const QString& AReference);

private:
    friend class TWhiteListCheckBatch;
    void SaveCheck(TWhiteListCheck& ACheck);
    void CommitBatch();

    TDateTime CurrentTime() const;
    TDateTime SettleDay(TDateTime ADate) const;
    bool PrepareDownload(TDateTime ADate, bool AForce, TWhiteListDownloadResult& AResult);
    void MarkDownloadStarted(TDateTime ADate);
    void MarkDownloadFinished(const TWhiteListDownloadResult& AResult);
    void RegisterDownloadedFile(TWhiteListDownloadResult& AResult);
    TWhiteListStore& OpenStore(TDateTime ADate);
    void CloseStore();
    void FinishBackground(TWhiteListDownloadResult AResult, const TWhiteListDownloadDoneProc& AOnDone);
    // True on a match; on a miss the first call leaves the hash of the pair in ACheck.Hash.
    bool Lookup(TWhiteListStore& AStore, const QString& ANip, const QString& AAccount, TWhiteListCheck& ACheck);

    TWhiteListRepository* FRepository;
    std::shared_ptr<IWhiteListDownloader> FDownloader;
    QString FDataDir;
    int FKeepFiles = DefaultKeepFiles;
    std::function<TDateTime()> FClock;
    QString FCurrentUser;
    QString FStation;
    bool FDownloading = false;
    std::unique_ptr<TWhiteListStore> FStore;
    std::shared_ptr<TWhiteListTaskToken> FToken;
    int FSessionId = 0;
    int FBatchDepth = 0;
    bool FBatchOwnsTransaction = false;
    int FBatchSaved = 0;
    QElapsedTimer FBatchSince;
};

// While one lives, the service's checks are saved in one transaction of its own, committed every
// MaxChecks checks, every MaxMilliseconds and when the batch ends (also when an error ends it: the checks
// made are evidence either way). A run of many checks then waits for the disk once a chunk instead of once
// a check, and holds the write lock briefly. A batch inside an open transaction joins it. Only the checks and
// single-statement writes may run inside a batch, since a chunk's commit takes whatever the connection holds.
class TWhiteListCheckBatch {
public:
    static constexpr int MaxChecks = 100;
    static constexpr int MaxMilliseconds = 200;

    // A null service makes an empty batch.
    explicit TWhiteListCheckBatch(TWhiteListService* AService);
    ~TWhiteListCheckBatch();
    TWhiteListCheckBatch(const TWhiteListCheckBatch&) = delete;
    TWhiteListCheckBatch& operator=(const TWhiteListCheckBatch&) = delete;

private:
    TWhiteListService* FService;
};
