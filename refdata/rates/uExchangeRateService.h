#pragma once
// The NBP rule for an event day (the rate of table A of the last publication day before it), manual
// rates, and the fill of the current year's missing days: in the caller's thread or in the background,
// with the rates always written on the main thread.

#include "refdata/rates/uExchangeRateRepository.h"
#include "refdata/rates/uNbpClient.h"

#include <functional>
#include <memory>

struct TExchangeRateSyncToken {
    bool Released = false;
};

struct TExchangeRateSyncResult {
    bool Executed = false;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    int MissingDays = 0;
    int TablesDownloaded = 0;
    int RatesSaved = 0;
    QString Error;

    bool Succeeded() const { return Executed && Error.isEmpty(); }
    QString Text() const;
};

using TExchangeRateSyncDoneProc = std::function<void(const TExchangeRateSyncResult&)>;
// A new connection owned by the caller of the function.
using TExchangeRateConnectFunc = std::function<std::unique_ptr<TDbConnection>()>;
using TExchangeRateClock = std::function<TDateTime()>;
// Runs the download part of a call (AFetch uses only the NBP client, so it may run on a worker thread, e.g.
// behind the frame's progress window with its cancel) and returns when it has ended; its exception passes on.
// Without a runner the download runs in place.
using TNbpFetchRunner = std::function<void(const std::function<void()>& AFetch)>;

// The program function whose add or edit right allows changing rates.
inline const QString ExchangeRatesFunctionCode = QStringLiteral("EXCHANGE_RATES");

class TExchangeRateService {
public:
    static constexpr int LookBackDays = 14;
    static QString DownloadCancelledMessage();

    // EArgumentNilException without a repository; the client may be absent (nothing is downloaded).
    TExchangeRateService(TExchangeRateRepository* ARepository, std::shared_ptr<INbpRatesClient> AClient);
    ~TExchangeRateService();
    TExchangeRateService(const TExchangeRateService&) = delete;
    TExchangeRateService& operator=(const TExchangeRateService&) = delete;

    TExchangeRateRepository* Repository() const { return FRepository; }
    TExchangeRateClock& Clock() { return FClock; }
    QString& CurrentUser() { return FCurrentUser; }

    TDateTime Today() const;
    bool CanDownload() const { return FClient != nullptr; }
    // The session user may change rates: no session user, or the add or edit right of EXCHANGE_RATES.
    static bool SessionCanEditRates();

    TExchangeRate GetPreviousDayRate(const QString& ACurrency, TDateTime AEventDay);
    bool TryGetPreviousDayRate(const QString& ACurrency, TDateTime AEventDay, TExchangeRate& ARate, QString& AError,
                               const TNbpFetchRunner& ARunner = {});
    static QString RateDateWarning(const TExchangeRate& ARate, TDateTime AEventDay);

    void SaveManualRate(TExchangeRate& ARate);
    void DeleteManualRate(qint32 AId);
    // ENetCancelled when the runner's work was stopped (nothing saved).
    int DownloadRates(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner = {});

    std::vector<TDateTime> MissingDaysOfCurrentYear();
    static std::vector<TDateTime> MissingDaysOfYear(TExchangeRateRepository& ARepository, TDateTime ANow);

    TExchangeRateSyncResult SyncCurrentYear(const TNbpFetchRunner& ARunner = {});
    void StartSyncCurrentYear(TExchangeRateSyncDoneProc ADone);
    void StartBackgroundSyncCurrentYear(TExchangeRateConnectFunc AConnect, TExchangeRateSyncDoneProc ADone);

private:
    TDateTime NowTime() const;
    void RequireEditRight() const;
    int DownloadTables(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner);
    TNbpTables FetchTables(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner) const;
    bool PlanSync(TExchangeRateSyncResult& AResult);
    void ApplySync(TExchangeRateSyncResult& AResult, const TNbpTables& ATables);
    // On the worker: downloads the planned span unless AError is set, then queues FinishSync.
    static void DownloadAndFinish(const std::shared_ptr<INbpRatesClient>& AClient, const std::shared_ptr<TExchangeRateSyncToken>& AToken,
                                  TExchangeRateService* AService, const TExchangeRateSyncResult& APlan, QString AError,
                                  const TExchangeRateSyncDoneProc& ADone);
    static void FinishSync(const std::shared_ptr<TExchangeRateSyncToken>& AToken, TExchangeRateService* AService,
                           TExchangeRateSyncResult APlan, const TNbpTables& ATables, const QString& AError,
                           const TExchangeRateSyncDoneProc& ADone);

    TExchangeRateRepository* FRepository;
    std::shared_ptr<INbpRatesClient> FClient;
    TExchangeRateClock FClock;
    QString FCurrentUser;
    std::shared_ptr<TExchangeRateSyncToken> FToken;
};
