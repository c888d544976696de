/*
 * Finds the PLN rate that applies before an event day and fills the gaps in the stored NBP tables
 * of the current year. Lookups try the repository first and download just when the stored rate is
 * too old. A year sync plans the missing days, fetches their tables, saves them and then moves the
 * mark. The Start methods fetch on a thread-pool thread but save on the main thread, where a
 * shared token tells whether the service still exists.
 */
#include "refdata/rates/uExchangeRateService.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>

namespace {

QString RateDayText(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

} // namespace

QString TExchangeRateSyncResult::Text() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Kursy walut: ") + Error;
    if (DateFrom != 0)
        return Format(QStringLiteral("Kursy walut NBP: pobrano tabel %d (%s - %s), zapisano kursów %d."), TablesDownloaded,
                      RateDayText(DateFrom), RateDayText(DateTo), RatesSaved);
    return QStringLiteral("Kursy walut NBP są aktualne.");
}

TExchangeRateService::TExchangeRateService(TExchangeRateRepository* ARepository, std::shared_ptr<INbpRatesClient> AClient)
    : FRepository(ARepository), FClient(std::move(AClient)), FToken(std::make_shared<TExchangeRateSyncToken>())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Usługa kursów walut wymaga repozytorium kursów."));
}

// A background sync may outlive the service. It holds its own reference to the token, and
// FinishSync reads Released on the main thread, so the service has to be destroyed on that thread
// too, or it could vanish between the test and the use.
TExchangeRateService::~TExchangeRateService()
{
    FToken->Released = true;
    FToken.reset();
}

TDateTime TExchangeRateService::NowTime() const { return FClock ? FClock() : Now(); }

TDateTime TExchangeRateService::Today() const { return DateOf(NowTime()); }

bool TExchangeRateService::SessionCanEditRates()
{
    return SessionHasRight(ExchangeRatesFunctionCode, {upAdd, upEdit});
}

void TExchangeRateService::RequireEditRight() const
{
    if (!SessionCanEditRates())
        throw EExchangeRateError(QStringLiteral("Brak uprawnień do zmian kursów walut."));
}

TExchangeRate TExchangeRateService::GetPreviousDayRate(const QString& ACurrency, TDateTime AEventDay)
{
    TExchangeRate rate;
    QString error;
    if (!TryGetPreviousDayRate(ACurrency, AEventDay, rate, error))
        throw EExchangeRateError(error);
    return rate;
}

// For an event on Wednesday the expected table is Tuesday's, if that was a publication day: a
// stored rate of Tuesday is returned at once, while one of Monday leads to a download when there
// is a client. EExchangeRateError and ENetCancelled become AError with an empty ARate; other
// exceptions leave the method.
bool TExchangeRateService::TryGetPreviousDayRate(const QString& ACurrency, TDateTime AEventDay, TExchangeRate& ARate,
                                                 QString& AError, const TNbpFetchRunner& ARunner)
{
    ARate = TExchangeRate();
    AError.clear();
    const QString code = NormalizeCurrencyCode(ACurrency);
    const TDateTime eventDay = DateOf(AEventDay);
    if (code == QLatin1String("PLN")) {
        ARate.CurrencyCode = code;
        ARate.RateDate = PreviousNbpPublicationDay(eventDay);
        ARate.Rate = 1;
        return true;
    }
    if (!IsValidCurrencyCode(code)) {
        AError = Format(QStringLiteral("Nieprawidłowy kod waluty \"%s\"."), ACurrency);
        return false;
    }
    // The event day has to be later than the first table day, since the rate comes from a day
    // before it.
    if (!(eventDay > NbpFirstTableDate())) {
        AError = QStringLiteral("Podaj prawidłowy dzień zdarzenia.");
        return false;
    }
    const TDateTime expected = PreviousNbpPublicationDay(eventDay);
    try {
        TExchangeRate found;
        if (FRepository->FindLatestBefore(code, eventDay, found) && !(found.RateDate < expected)) {
            ARate = found;
            return true;
        }
        if (!FClient) {
            AError = Format(QStringLiteral("Brak kursu %s z dnia %s (ostatni dzień publikacji tabeli NBP przed %s). Wpisz kurs ręcznie"),
                            code, RateDayText(expected), RateDayText(eventDay))
                   + QLatin1Char('.');
            return false;
        }
        // The range ends the day before the event, so the event day's own table is not asked for.
        // DownloadTables is called and not DownloadRates, so a user without the edit right can
        // still look up a rate.
        DownloadTables(eventDay - LookBackDays, eventDay - 1, ARunner);
        // The second test is looser: if Tuesday's table has not arrived, Monday's rate is
        // accepted, as long as it is not older than LookBackDays. RateDateWarning can then tell
        // the user about the older day.
        if (FRepository->FindLatestBefore(code, eventDay, found) && !(found.RateDate < eventDay - LookBackDays)) {
            ARate = found;
            return true;
        }
        AError = Format(QStringLiteral("Brak kursu %s w tabelach NBP z %d dni przed %s - sprawdź kod waluty (tabela A NBP) lub "
                                       "wpisz kurs ręcznie."),
                        code, LookBackDays, RateDayText(eventDay));
        return false;
    } catch (const EExchangeRateError& e) {
        ARate = TExchangeRate();
        AError = e.Message();
        return false;
    } catch (const ENetCancelled&) {
        ARate = TExchangeRate();
        AError = DownloadCancelledMessage();
        return false;
    }
}

QString TExchangeRateService::RateDateWarning(const TExchangeRate& ARate, TDateTime AEventDay)
{
    if (ARate.RateDate == 0 || ARate.CurrencyCode.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0)
        return QString();
    const TDateTime expected = PreviousNbpPublicationDay(DateOf(AEventDay));
    if (!(expected > DateOf(ARate.RateDate)))
        return QString();
    return Format(QStringLiteral("Brak tabeli NBP z %s (ostatni dzień publikacji przed %s) - podano kurs z %s; sprawdź kurs po "
                                 "publikacji tabeli."),
                  DateToText(expected), DateToText(DateOf(AEventDay)), DateToText(DateOf(ARate.RateDate)));
}

void TExchangeRateService::SaveManualRate(TExchangeRate& ARate)
{
    RequireEditRight();
    const TDateTime day = DateOf(ARate.RateDate);
    if (Today() < day)
        throw EExchangeRateError(Format(QStringLiteral("Nie można wpisać kursu z przyszłego dnia (%s)."), RateDayText(day)));
    // A zero day skips the calendar test, so that the repository's validation reports it as a
    // missing date.
    if (day > 0 && !IsNbpPublicationDay(day))
        throw EExchangeRateError(Format(QStringLiteral("W dniu %s NBP nie publikuje tabel kursów (sobota, niedziela lub święto) - "
                                                       "podaj dzień tabeli, z której pochodzi kurs."),
                                        RateDayText(day)));
    if (ARate.EnteredBy.trimmed().isEmpty())
        ARate.EnteredBy = FCurrentUser;
    FRepository->SaveManual(ARate);
    QString line = QStringLiteral("Zapisano kurs waluty wpisany ręcznie: ") + ARate.DisplayText();
    if (!ARate.EnteredBy.isEmpty())
        line += QStringLiteral(", użytkownik ") + ARate.EnteredBy;
    LogInfo(line + QLatin1Char('.'));
}

void TExchangeRateService::DeleteManualRate(qint32 AId)
{
    RequireEditRight();
    TExchangeRate rate;
    // The row is read first because its text is needed for the log once it is gone.
    const bool found = FRepository->FindById(AId, rate);
    FRepository->Delete(AId);
    if (found) {
        QString line = QStringLiteral("Usunięto kurs waluty wpisany ręcznie: ") + rate.DisplayText();
        if (!FCurrentUser.isEmpty())
            line += QStringLiteral(", użytkownik ") + FCurrentUser;
        LogInfo(line + QLatin1Char('.'));
    }
}

QString TExchangeRateService::DownloadCancelledMessage()
{
    return QStringLiteral("Pobieranie kursów walut z NBP przerwano - nie zapisano żadnego kursu.");
}

// fetch writes into a local variable by reference, so a runner may use another thread but must not
// return before fetch has ended. It also has to pass on exceptions, or a failed download would
// look like an empty one.
TNbpTables TExchangeRateService::FetchTables(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner) const
{
    TNbpTables tables;
    std::shared_ptr<INbpRatesClient> client = FClient;
    const auto fetch = [&tables, client, AFrom, ATo] { tables = client->GetTables(DateOf(AFrom), DateOf(ATo)); };
    if (ARunner)
        ARunner(fetch);
    else
        fetch();
    return tables;
}

int TExchangeRateService::DownloadTables(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner)
{
    if (!FClient)
        throw EExchangeRateError(QStringLiteral("Pobieranie kursów walut z NBP nie jest dostępne w tym programie."));
    return FRepository->SaveNbpTables(FetchTables(AFrom, ATo, ARunner));
}

// Needs the edit right, and leaves the checked-until mark where it was.
int TExchangeRateService::DownloadRates(TDateTime AFrom, TDateTime ATo, const TNbpFetchRunner& ARunner)
{
    RequireEditRight();
    return DownloadTables(AFrom, ATo, ARunner);
}

std::vector<TDateTime> TExchangeRateService::MissingDaysOfCurrentYear() { return MissingDaysOfYear(*FRepository, NowTime()); }

// Today counts from 12:30 on: at 10:00 on Wednesday the range ends on Tuesday, and on the morning
// of 1 January it is empty. The repository is a parameter so that a pool thread can use one of its
// own.
std::vector<TDateTime> TExchangeRateService::MissingDaysOfYear(TExchangeRateRepository& ARepository, TDateTime ANow)
{
    TDateTime last = DateOf(ANow);
    if (ANow < last + EncodeTime(12, 30, 0, 0))
        last -= 1;
    int y = 0, m = 0, d = 0;
    DecodeDate(ANow, y, m, d);
    const TDateTime first = EncodeDate(y, 1, 1);
    if (first > last)
        return {};
    const TDateTime marker = ARepository.GetCheckedUntil();
    const std::vector<TDateTime> stored = ARepository.GetNbpDates(first, last);
    std::vector<TDateTime> missing;
    // Days up to the mark were asked for before and are not asked again, even if no table came for
    // them.
    for (TDateTime day : NbpPublicationDays(first, last))
        if (day > marker && !std::binary_search(stored.begin(), stored.end(), day))
            missing.push_back(day);
    return missing;
}

// Returns true just when there is something to download. The plan is one range from the first to
// the last missing day, so with Monday and Thursday missing it also covers stored days between
// them, whose rates the import skips.
bool TExchangeRateService::PlanSync(TExchangeRateSyncResult& AResult)
{
    if (!FClient)
        return false;
    const std::vector<TDateTime> missing = MissingDaysOfCurrentYear();
    AResult.MissingDays = int(missing.size());
    AResult.Executed = true;
    if (missing.empty())
        return false;
    AResult.DateFrom = missing.front();
    AResult.DateTo = missing.back();
    return true;
}

// Rates are saved before the mark moves; if saving throws, the mark stays and the next sync can
// plan the same days again.
void TExchangeRateService::ApplySync(TExchangeRateSyncResult& AResult, const TNbpTables& ATables)
{
    AResult.TablesDownloaded = int(ATables.size());
    AResult.RatesSaved = FRepository->SaveNbpTables(ATables);
    TDateTime last = DateOf(AResult.DateTo);
    // If the range ends today and today's table did not come, the mark stops at yesterday, so a
    // later sync asks again.
    if (!(last < Today())) {
        const bool received = std::any_of(ATables.begin(), ATables.end(),
                                          [&](const TNbpTable& t) { return DateOf(t.EffectiveDate) == last; });
        if (!received)
            last -= 1;
    }
    FRepository->SetCheckedUntil(last);
}

// Failures are reported in Error instead of being thrown. EExchangeRateError is caught before its
// base Exception, so its message stays without the general prefix.
TExchangeRateSyncResult TExchangeRateService::SyncCurrentYear(const TNbpFetchRunner& ARunner)
{
    TExchangeRateSyncResult result;
    try {
        RequireEditRight();
        if (!PlanSync(result))
            return result;
        const TNbpTables tables = FetchTables(result.DateFrom, result.DateTo, ARunner);
        ApplySync(result, tables);
    } catch (const ENetCancelled&) {
        result.Error = DownloadCancelledMessage();
    } catch (const EExchangeRateError& e) {
        result.Error = e.Message();
    } catch (const Exception& e) {
        result.Error = QStringLiteral("Nie można uzupełnić kursów walut: ") + e.Message();
    }
    if (!result.Error.isEmpty())
        LogError(result.Text());
    else if (result.TablesDownloaded > 0)
        LogInfo(result.Text());
    return result;
}

// Static, because AService may point to a destroyed object: the token is tested before the pointer
// is used. For a released service nothing is saved and ADone is not called.
void TExchangeRateService::FinishSync(const std::shared_ptr<TExchangeRateSyncToken>& AToken, TExchangeRateService* AService,
                                      TExchangeRateSyncResult APlan, const TNbpTables& ATables, const QString& AError,
                                      const TExchangeRateSyncDoneProc& ADone)
{
    if (!AToken || AToken->Released)
        return;
    TExchangeRateSyncResult result = std::move(APlan);
    result.Error = AError;
    if (result.Error.isEmpty() && result.DateFrom > 0) {
        try {
            AService->ApplySync(result, ATables);
        } catch (const Exception& e) {
            result.Error = QStringLiteral("Nie można zapisać kursów walut: ") + e.Message();
        }
    }
    if (!result.Error.isEmpty())
        LogError(result.Text());
    else if (result.DateFrom > 0)
        LogInfo(result.Text());
    if (ADone)
        ADone(result);
}

// Runs on a pool thread and passes AService along without using it. A download error becomes text,
// and the completion is queued after a failure as well.
void TExchangeRateService::DownloadAndFinish(const std::shared_ptr<INbpRatesClient>& AClient,
                                             const std::shared_ptr<TExchangeRateSyncToken>& AToken, TExchangeRateService* AService,
                                             const TExchangeRateSyncResult& APlan, QString AError, const TExchangeRateSyncDoneProc& ADone)
{
    auto tables = std::make_shared<TNbpTables>();
    if (AError.isEmpty() && APlan.DateFrom > 0) {
        try {
            *tables = AClient->GetTables(APlan.DateFrom, APlan.DateTo);
        } catch (const std::exception& e) {
            AError = QString::fromUtf8(e.what());
        }
    }
    // The completion runs on the main thread and finds out there whether the service still exists.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [AToken, AService, APlan, tables, AError, ADone]() { FinishSync(AToken, AService, APlan, *tables, AError, ADone); },
        Qt::QueuedConnection);
}

// Plans on the calling thread, downloads on a pool thread and saves on the main one. Planning and
// saving share the repository's connection, so call this from the main thread. With nothing to
// download, ADone is called before this method returns.
void TExchangeRateService::StartSyncCurrentYear(TExchangeRateSyncDoneProc ADone)
{
    TExchangeRateSyncResult plan;
    bool toDownload = false;
    try {
        toDownload = PlanSync(plan);
    } catch (const Exception& e) {
        plan.Error = QStringLiteral("Nie można sprawdzić kursów walut: ") + e.Message();
        toDownload = false;
    }
    if (!toDownload) {
        if (!plan.Error.isEmpty())
            LogError(plan.Text());
        if (ADone)
            ADone(plan);
        return;
    }
    std::shared_ptr<INbpRatesClient> client = FClient;
    std::shared_ptr<TExchangeRateSyncToken> token = FToken;
    TExchangeRateService* service = this;
    QThreadPool::globalInstance()->start(
        [client, token, service, plan, ADone]() { DownloadAndFinish(client, token, service, plan, QString(), ADone); });
}

// Moves the check for missing days to the pool as well, on a connection made there by AConnect;
// saving still goes through the service's own repository on the main thread.
void TExchangeRateService::StartBackgroundSyncCurrentYear(TExchangeRateConnectFunc AConnect, TExchangeRateSyncDoneProc ADone)
{
    if (!AConnect) {
        StartSyncCurrentYear(std::move(ADone));
        return;
    }
    if (!FClient) {
        if (ADone)
            ADone(TExchangeRateSyncResult());
        return;
    }
    // The time is read here because FClock belongs to the service, which may be gone when the pool
    // thread runs.
    const TDateTime now = NowTime();
    std::shared_ptr<INbpRatesClient> client = FClient;
    std::shared_ptr<TExchangeRateSyncToken> token = FToken;
    TExchangeRateService* service = this;
    QThreadPool::globalInstance()->start([now, AConnect, client, token, service, ADone]() {
        TExchangeRateSyncResult plan;
        QString error;
        try {
            // The repository keeps a plain pointer to the connection, so the connection is
            // declared first and destroyed last. Both end with this block, before the download
            // starts.
            std::unique_ptr<TDbConnection> connection = AConnect();
            TExchangeRateRepository repository(connection.get());
            const std::vector<TDateTime> missing = MissingDaysOfYear(repository, now);
            plan.Executed = true;
            plan.MissingDays = int(missing.size());
            if (!missing.empty()) {
                plan.DateFrom = missing.front();
                plan.DateTo = missing.back();
            }
        } catch (const std::exception& e) {
            error = QStringLiteral("Nie można sprawdzić kursów walut: ") + QString::fromUtf8(e.what());
        }
        // Called even with nothing missing or with an error: it then skips the download but still
        // queues the completion for the main thread.
        DownloadAndFinish(client, token, service, plan, error, ADone);
    });
}
