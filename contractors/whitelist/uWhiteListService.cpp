/*
 * Fetches the VAT white list of a day into a local store and answers whether a NIP, alone or with
 * an account, is on it, saving each answer through the repository. Both download routes go through
 * PrepareDownload, DownloadToStore, RegisterDownloadedFile and MarkDownloadFinished; Download
 * works in the calling thread, while StartDownload hands only the transfer and conversion to a
 * pool thread and does the rest on the main thread. Check uses the one store kept open between
 * calls. A shared token tells the background task to cancel and tells queued calls that the
 * service is gone. Checks made within a batch share transactions.
 */
#include "contractors/whitelist/uWhiteListService.h"

#include "contractors/whitelist/uWhiteListFlatFile.h"
#include "db/uAppDataDirectory.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>

namespace {

QString WhiteListServiceDay(TDateTime ADate) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate); }

// The platform's own exceptions carry their text as a QString; for other standard exceptions
// what() is read as UTF-8.
QString WhiteListErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Runs ABody and records how it failed in AResult, as Download and the background task both do.
void RunWhiteListDownloadStep(TWhiteListDownloadResult& AResult, const std::function<void()>& ABody)
{
    // Cancellation is caught first so that it ends up as a flag and not as an error text.
    // EWhiteListError messages are kept as they are, while other standard exceptions get a prefix
    // saying what was being attempted. After any of these the caller continues normally and has to
    // look at AResult.
    try {
        ABody();
    } catch (const EWhiteListCancelled&) {
        AResult.Cancelled = true;
    } catch (const EWhiteListError& e) {
        AResult.Error = e.Message();
    } catch (const std::exception& e) {
        AResult.Error = QStringLiteral("Nie można pobrać wykazu: ") + WhiteListErrorText(e);
    }
}

void RemoveWhiteListPartFile(const QString& AFileName)
{
    if (QFile::exists(AFileName))
        QFile::remove(AFileName);
}

// The queued connection makes the call run later from the event loop of the application object's
// thread, even if the caller is already in that thread. Calls posted one after another keep their
// order.
void QueueToMainThread(std::function<void()> ACall)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(ACall), Qt::QueuedConnection);
}

} // namespace

// The first matching condition decides, so a cancelled download is described as cancelled even if
// an error text is present too. The same sentence goes to the log and into the message of the
// stored attempt.
QString TWhiteListDownloadResult::Describe() const
{
    const QString day = WhiteListServiceDay(FileDate);
    if (Cancelled)
        return QStringLiteral("Biała lista: pobieranie wykazu przerwane.");
    if (!Error.isEmpty())
        return QStringLiteral("Biała lista: ") + Error;
    if (BusyElsewhere)
        return Format(QStringLiteral("Biała lista: wykaz z dnia %s pobiera %s."), day, OtherDownload.Describe());
    if (NotPublished)
        return Format(QStringLiteral("Biała lista: MF nie udostępnia pliku płaskiego z dnia %s (plik jeszcze nieopublikowany lub "
                                     "starszy niż 30 dni)."),
                      day);
    if (AlreadyAvailable)
        return Format(QStringLiteral("Biała lista: wykaz z dnia %s jest już pobrany."), day);
    return QStringLiteral("Biała lista: pobrano. ") + Info.Describe();
}

// The host name becomes the station written to attempts and registered files. The token is created
// once and lives as long as the service or any task or queued call still holding it.
TWhiteListService::TWhiteListService(TWhiteListRepository* ARepository, std::shared_ptr<IWhiteListDownloader> ADownloader,
                                     const QString& ADataDir)
    : FRepository(ARepository), FDownloader(std::move(ADownloader)), FStation(QSysInfo::machineHostName()),
      FToken(std::make_shared<TWhiteListTaskToken>())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Usługa białej listy wymaga repozytorium."));
    const QString folder = QDir::cleanPath(ADataDir.trimmed());
    FDataDir = ADataDir.trimmed().isEmpty() ? DefaultDataDir() : folder;
}

// Doesn't wait for a background task. Released makes its queued calls return before they touch the
// service, and the cancel flag ends the work at its next progress report. The queued calls run on
// the main thread, so the service has to be destroyed there too; otherwise it could vanish between
// their test and their use of it.
TWhiteListService::~TWhiteListService()
{
    FToken->Released = true;
    FToken->CancelRequested = true;
    FToken.reset();
    // Closes an attempt that is still under way as cancelled; left as running, it would make other
    // stations hold back from that day for up to an hour.
    if (FDownloading && FSessionId != 0) {
        TWhiteListDownloadResult r;
        r.Executed = true;
        r.Cancelled = true;
        MarkDownloadFinished(r);
    }
    CloseStore();
}

QString TWhiteListService::DefaultDataDir() { return QDir(CommonDataRoot()).filePath(QStringLiteral("BialaLista")); }

void TWhiteListService::SetDataDir(const QString& AFolder)
{
    // A background task works with the folder it copied at its start. Changing the member
    // meanwhile would make the registration and the clean-up look in a different folder from the
    // one the store was written to.
    if (FDownloading)
        throw EWhiteListError(QStringLiteral("Nie można zmienić katalogu danych białej listy w trakcie pobierania wykazu."));
    CloseStore();
    FDataDir = AFolder.trimmed().isEmpty() ? DefaultDataDir() : QDir::cleanPath(AFolder.trimmed());
}

// A clock function, when set, replaces the system time for the day, the attempt times and the
// check times alike, so these stay consistent with each other.
TDateTime TWhiteListService::CurrentTime() const { return FClock ? FClock() : Now(); }

TDateTime TWhiteListService::Today() const { return DateOf(CurrentTime()); }

// Zero or a negative date means today, and a time of day is dropped: 2 March 14:30 becomes 2 March
// 00:00, the form in which days are compared here.
TDateTime TWhiteListService::SettleDay(TDateTime ADate) const { return ADate <= 0 ? Today() : DateOf(ADate); }

QString TWhiteListService::StoreFileName(TDateTime ADate) const
{
    return QDir(FDataDir).filePath(TWhiteListStore::FileNameFor(ADate));
}

// Tests only that the file is present; whether it can be read shows when OpenStore opens it.
bool TWhiteListService::HasData(TDateTime ADate) const { return ADate > 0 && QFileInfo::exists(StoreFileName(ADate)); }

// Goes by the file names without opening any store; a name that gives no date is skipped. The
// newest day comes first, which LatestDate and CleanupOldFiles both depend on.
QList<TDateTime> TWhiteListService::AvailableDates() const
{
    QList<TDateTime> r;
    const QDir dir(FDataDir);
    if (!dir.exists())
        return r;
    for (const QString& name : dir.entryList({QStringLiteral("*.qevwl")}, QDir::Files)) {
        const TDateTime day = TWhiteListStore::DateFromFileName(name);
        if (day > 0)
            r.append(day);
    }
    std::sort(r.begin(), r.end(), std::greater<>());
    return r;
}

TDateTime TWhiteListService::LatestDate() const
{
    const QList<TDateTime> days = AvailableDates();
    return days.isEmpty() ? 0 : days.first();
}

// The reference stays valid only until the store is closed or another day is opened. ADate has to
// be a whole day, because it is compared directly with the date of the open store.
TWhiteListStore& TWhiteListService::OpenStore(TDateTime ADate)
{
    if (FStore && FStore->FileDate() == ADate && QFileInfo::exists(FStore->FileName()))
        return *FStore;
    // The old store goes before the new day is tested, so after an exception no store of another
    // day remains open.
    CloseStore();
    if (!HasData(ADate))
        throw EWhiteListNoDataError(
            Format(QStringLiteral("Brak wykazu (pliku płaskiego MF) z dnia %s - pobierz wykaz."), WhiteListServiceDay(ADate)));
    FStore = std::make_unique<TWhiteListStore>(StoreFileName(ADate));
    return *FStore;
}

void TWhiteListService::CloseStore() { FStore.reset(); }

// The counts come from the local store, while the id, the download time, the user and the station
// come from the register in the database. Without a registered row the call still succeeds, and an
// Id of 0 tells PrepareDownload that the day has yet to be registered.
bool TWhiteListService::TryGetFileInfo(TDateTime ADate, TWhiteListFileInfo& AInfo)
{
    AInfo = TWhiteListFileInfo();
    if (!HasData(ADate))
        return false;
    try {
        AInfo = OpenStore(DateOf(ADate)).Info();
    } catch (const EWhiteListError& e) {
        // A damaged, vanished or tampered store counts as no data: the day can be downloaded again.
        LogWarning(e.Message());
        AInfo = TWhiteListFileInfo();
        return false;
    }
    TWhiteListFileInfo registered;
    if (FRepository->FindFile(AInfo.FileDate, registered)) {
        AInfo.Id = registered.Id;
        AInfo.DownloadedAt = registered.DownloadedAt;
        AInfo.DownloadedBy = registered.DownloadedBy;
        AInfo.Station = registered.Station;
    }
    return true;
}

bool TWhiteListService::FindRunningDownload(TDateTime ADate, TWhiteListDownloadSession& ASession)
{
    ASession = TWhiteListDownloadSession();
    try {
        // Dates count in days, so 1.0 / 24.0 is one hour. At 10:00 an attempt started at 09:20
        // counts as running, while one from 08:50 is taken as abandoned and doesn't block the day.
        // FSessionId leaves out this service's own attempt.
        return FRepository->FindRunningDownload(SettleDay(ADate), CurrentTime() - 1.0 / 24.0, FSessionId, ASession);
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można odczytać znacznika pobierania wykazu: ") + WhiteListErrorText(e));
    }
    // The failed query may have filled part of the record, so it is cleared again. A database
    // error counts as nobody downloading, and the download may go ahead.
    ASession = TWhiteListDownloadSession();
    return false;
}

// The marker only informs other stations, so failing to write it is logged and doesn't stop the
// download. FSessionId then stays 0, and MarkDownloadFinished has nothing to close.
void TWhiteListService::MarkDownloadStarted(TDateTime ADate)
{
    FSessionId = 0;
    TWhiteListDownloadSession session;
    session.FileDate = ADate;
    session.StartedAt = CurrentTime();
    session.Station = FStation;
    session.UserName = FCurrentUser;
    try {
        FRepository->StartDownload(session);
        FSessionId = session.Id;
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można zapisać znacznika pobierania wykazu: ") + WhiteListErrorText(e));
    }
}

void TWhiteListService::MarkDownloadFinished(const TWhiteListDownloadResult& AResult)
{
    if (FSessionId == 0)
        return;
    // Starts from the error state, so a result that fits none of the cases below is recorded as
    // failed and not as downloaded.
    TWhiteListDownloadState state = TWhiteListDownloadState::wdsError;
    if (AResult.Cancelled)
        state = TWhiteListDownloadState::wdsCancelled;
    else if (AResult.NotPublished)
        state = TWhiteListDownloadState::wdsNotPublished;
    else if (AResult.Succeeded())
        state = TWhiteListDownloadState::wdsDownloaded;
    try {
        FRepository->FinishDownload(FSessionId, state, AResult.Describe(), CurrentTime());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Biała lista: nie można zapisać zakończenia pobierania wykazu: ") + WhiteListErrorText(e));
    }
    // Cleared even when the update failed, so that a later download can't close this row by
    // mistake.
    FSessionId = 0;
}

// RegisterFile may replace Info with the row of a station that was faster. The open store is
// closed afterwards so that the next check opens the file now on disk.
void TWhiteListService::RegisterDownloadedFile(TWhiteListDownloadResult& AResult)
{
    AResult.Info.DownloadedAt = CurrentTime();
    AResult.Info.DownloadedBy = FCurrentUser;
    AResult.Info.Station = FStation;
    FRepository->RegisterFile(AResult.Info);
    CloseStore();
    CleanupOldFiles();
}

// True means that a transfer has to follow and the attempt is already marked; false means AResult
// holds the complete answer. Executed stays false for the first two refusals, a download in
// progress and a future day. The local file is looked at before the markers of other stations,
// since with the data at hand their work doesn't matter.
bool TWhiteListService::PrepareDownload(TDateTime ADate, bool AForce, TWhiteListDownloadResult& AResult)
{
    AResult.FileDate = ADate;
    if (FDownloading) {
        AResult.Error = QStringLiteral("Wykaz jest już pobierany.");
        return false;
    }
    if (ADate > Today()) {
        AResult.Error = Format(QStringLiteral("Nie można pobrać wykazu z przyszłego dnia (%s)."), WhiteListServiceDay(ADate));
        return false;
    }
    AResult.Executed = true;
    TWhiteListFileInfo info;
    if (TryGetFileInfo(ADate, info)) {
        AResult.AlreadyAvailable = true;
        AResult.Info = info;
        // The store is on disk but the database has no row for it, for instance because the
        // registration failed after an earlier download. It is made up for here without
        // downloading again.
        if (info.Id == 0)
            RegisterDownloadedFile(AResult);
        return false;
    }
    // AForce skips only the marker of another station; a day that is already available isn't
    // downloaded again even then.
    if (!AForce && FindRunningDownload(ADate, AResult.OtherDownload)) {
        AResult.BusyElsewhere = true;
        return false;
    }
    MarkDownloadStarted(ADate);
    return true;
}

// Gets everything it needs as parameters and uses no member of the service, which is why the pool
// thread may run it. False means the day isn't published; other failures leave as exceptions. The
// temporary archive is removed on each of these ways out.
bool TWhiteListService::DownloadToStore(IWhiteListDownloader* ADownloader, TDateTime ADate, const QString& AFolder,
                                        const TWhiteListProgressProc& AProgress, TWhiteListFileInfo& AInfo)
{
    AInfo = TWhiteListFileInfo();
    if (!ADownloader)
        throw EWhiteListError(QStringLiteral("Brak klienta pobierania wykazu."));
    if (!QDir(AFolder).exists() && !ForcePrivateDirectories(AFolder))
        throw EWhiteListError(Format(QStringLiteral("Nie można utworzyć katalogu danych białej listy %s."), AFolder));
    // The random part of the name keeps two downloads of the same day into one folder from writing
    // to the same file. The .7z.part ending lets CleanupOldFiles find what a crash left behind.
    const QString part = QDir(AFolder).filePath(WhiteListDateText(ADate) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                + QStringLiteral(".7z.part"));
    try {
        if (!ADownloader->Download(ADate, part, AProgress)) {
            RemoveWhiteListPartFile(part);
            return false;
        }
        AInfo = TWhiteListFlatFile::ProcessArchiveFile(part, QDir(AFolder).filePath(TWhiteListStore::FileNameFor(ADate)), ADate,
                                                       AProgress);
    } catch (...) {
        RemoveWhiteListPartFile(part);
        throw;
    }
    RemoveWhiteListPartFile(part);
    return true;
}

TWhiteListDownloadResult TWhiteListService::Download(TDateTime ADate, const TWhiteListProgressProc& AProgress, bool AForce)
{
    TWhiteListDownloadResult r;
    const TDateTime day = SettleDay(ADate);
    // Two flags tell a refusal from an exception: after a refusal prepared is true and proceed
    // false, and the method returns at once. After an exception both are false, so the transfer is
    // skipped and the error is logged at the end.
    bool proceed = false;
    bool prepared = false;
    RunWhiteListDownloadStep(r, [&] {
        proceed = PrepareDownload(day, AForce, r);
        prepared = true;
    });
    if (prepared && !proceed) {
        if (r.BusyElsewhere)
            LogInfo(r.Describe());
        return r;
    }
    if (proceed) {
        FDownloading = true;
        RunWhiteListDownloadStep(r, [&] {
            TWhiteListFileInfo info;
            if (DownloadToStore(FDownloader.get(), day, FDataDir, AProgress, info)) {
                r.Info = info;
                RegisterDownloadedFile(r);
            } else {
                r.NotPublished = true;
            }
        });
        // Reached after a failed or cancelled transfer as well, because RunWhiteListDownloadStep
        // turns those into fields of r; the attempt is therefore closed with the matching state.
        FDownloading = false;
        MarkDownloadFinished(r);
    }
    if (!r.Error.isEmpty())
        LogError(r.Describe());
    else if (r.Succeeded() && !r.AlreadyAvailable)
        LogInfo(r.Describe());
    return r;
}

void TWhiteListService::StartDownload(TDateTime ADate, const TWhiteListProgressProc& AProgress,
                                      const TWhiteListDownloadDoneProc& AOnDone, bool AForce)
{
    TWhiteListDownloadResult r;
    const TDateTime day = SettleDay(ADate);
    bool proceed = false;
    try {
        proceed = PrepareDownload(day, AForce, r);
    } catch (const std::exception& e) {
        r.Error = QStringLiteral("Nie można przygotować pobierania wykazu: ") + WhiteListErrorText(e);
        proceed = false;
    }
    // Nothing was started, so AOnDone is called directly, before StartDownload returns. A caller
    // has to be ready for the answer to arrive that early.
    if (!proceed) {
        if (!r.Error.isEmpty())
            LogError(r.Describe());
        else if (r.BusyElsewhere)
            LogInfo(r.Describe());
        if (AOnDone)
            AOnDone(r);
        return;
    }
    FDownloading = true;
    // A cancel request left from an earlier download would otherwise stop this one at its first
    // progress report.
    FToken->CancelRequested = false;
    // The task gets copies and shared pointers, so a later change of the members or the end of the
    // service doesn't affect it. The plain service pointer is used only on the main thread, after
    // Released has been tested.
    std::shared_ptr<IWhiteListDownloader> downloader = FDownloader;
    std::shared_ptr<TWhiteListTaskToken> token = FToken;
    const QString folder = FDataDir;
    TWhiteListService* service = this;
    QThreadPool::globalInstance()->start([downloader, folder, day, r, token, AProgress, AOnDone, service]() mutable {
        // The last stage and whole percentage passed on; the first call always passes.
        TWhiteListStage lastStage = TWhiteListStage::wlsDownload;
        int lastPercent = -2;
        const TWhiteListProgressProc progress = [&](const TWhiteListProgress& AStep, bool& ACancel) {
            // Runs in the pool thread. The cancel flag is answered on every report, before the
            // filter below, so a request doesn't have to wait for the next whole percent.
            ACancel = token->CancelRequested;
            if (!AProgress || (AStep.Stage == lastStage && AStep.Percent() == lastPercent))
                return;
            lastStage = AStep.Stage;
            lastPercent = AStep.Percent();
            // AStep is copied because the call runs later. For the same reason a cancel asked for
            // by AProgress can't stop the current step; it is stored in the token and noticed at a
            // following report.
            QueueToMainThread([token, AProgress, AStep] {
                if (token->Released)
                    return;
                bool cancel = false;
                AProgress(AStep, cancel);
                if (cancel)
                    token->CancelRequested = true;
            });
        };
        RunWhiteListDownloadStep(r, [&] {
            TWhiteListFileInfo info;
            if (DownloadToStore(downloader.get(), day, folder, progress, info))
                r.Info = info;
            else
                r.NotPublished = true;
        });
        // Queued after all progress calls of this task, so the caller sees the last progress
        // before the final result.
        QueueToMainThread([token, service, r, AOnDone] {
            if (token->Released)
                return;
            service->FinishBackground(r, AOnDone);
        });
    });
}

// The main-thread end of StartDownload: registers a downloaded store, closes the attempt, logs and
// reports. AOnDone comes last, when the download flag and the session id are already cleared, so
// it may start another download.
void TWhiteListService::FinishBackground(TWhiteListDownloadResult AResult, const TWhiteListDownloadDoneProc& AOnDone)
{
    FDownloading = false;
    if (AResult.Succeeded()) {
        try {
            RegisterDownloadedFile(AResult);
        } catch (const std::exception& e) {
            // Has to be set before MarkDownloadFinished, which stores the description containing
            // this text as the message of the attempt.
            AResult.Error = QStringLiteral("Nie można zapisać informacji o pobranym wykazie: ") + WhiteListErrorText(e);
        }
    }
    MarkDownloadFinished(AResult);
    if (!AResult.Error.isEmpty())
        LogError(AResult.Describe());
    else if (AResult.Succeeded())
        LogInfo(AResult.Describe());
    if (AOnDone)
        AOnDone(AResult);
}

// Only sets the flag; the background task notices it at its next progress report. Download doesn't
// read the token and is stopped through its own AProgress.
void TWhiteListService::CancelDownload() { FToken->CancelRequested = true; }

void TWhiteListService::CleanupOldFiles()
{
    const QDir dir(FDataDir);
    if (!dir.exists())
        return;
    const QList<TDateTime> days = AvailableDates();
    // The list runs from newest to oldest, so the first FKeepFiles entries stay: with 5 to keep
    // and 8 days present, indexes 5, 6 and 7 are removed. A negative setting counts as 0.
    for (qsizetype i = std::max(0, FKeepFiles); i < days.size(); ++i) {
        // On Windows an open file usually can't be deleted, so the service lets go of its own
        // store first.
        if (FStore && FStore->FileDate() == days[i])
            CloseStore();
        QFile::remove(StoreFileName(days[i])); // a file another station holds open stays until the next clean-up
    }
    // Temporary files younger than a day are kept because a download still running, perhaps at
    // another station, may own them. The system clock is used and not CurrentTime, as the file
    // times come from the system too.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-24 * 3600);
    for (const QString& name : dir.entryList({QStringLiteral("*.7z.part"), QStringLiteral("*.qevwl.*.tmp")}, QDir::Files)) {
        const QFileInfo file(dir.filePath(name));
        if (file.lastModified() < limit)
            QFile::remove(file.filePath());
    }
}

// A hit always replaces the hash in ACheck, a miss fills it only if it is empty. If the real
// account misses, the first mask misses and the second one hits, ACheck holds first the hash of
// the real pair, keeps it over the first mask and ends with the hash that matched.
bool TWhiteListService::Lookup(TWhiteListStore& AStore, const QString& ANip, const QString& AAccount, TWhiteListCheck& ACheck)
{
    // The date and the number of transformations come from the opened store, because a hash
    // computed for another day or another count wouldn't match its entries.
    const QString hash = WhiteListHash(AStore.FileDate(), ANip, AAccount, AStore.Transformations());
    TWhiteListSection section = TWhiteListSection::wssActive;
    if (!AStore.Find(hash, section)) {
        if (ACheck.Hash.isEmpty())
            ACheck.Hash = hash;
        return false;
    }
    ACheck.Hash = hash;
    ACheck.Outcome = section == TWhiteListSection::wssActive ? TWhiteListResult::wlrActive : TWhiteListResult::wlrExempt;
    return true;
}

TWhiteListCheck TWhiteListService::Check(const QString& ANip, const QString& AAccount, TDateTime ADate, const QString& AReference)
{
    const QString nip = NormalizeWhiteListNip(ANip);
    if (!IsValidNipChecksum(nip))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy NIP \"%s\" - podaj 10 cyfr z poprawną sumą kontrolną."), ANip));
    const QString account = NormalizeWhiteListAccount(AAccount);
    // Tests the text as typed and not the normalised one, so input from which nothing usable
    // remains is still checked and isn't mistaken for a question about the NIP alone.
    if (!AAccount.trimmed().isEmpty() && !IsValidNrbChecksum(account))
        throw EWhiteListError(Format(QStringLiteral("Nieprawidłowy numer rachunku \"%s\" - podaj polski numer NRB (26 cyfr) z "
                                                    "poprawną sumą kontrolną."),
                                     AAccount.trimmed()));
    TWhiteListStore& store = OpenStore(SettleDay(ADate));
    TWhiteListCheck r;
    r.Nip = nip;
    r.AccountNumber = account;
    r.FileDate = store.FileDate();
    r.CheckedBy = FCurrentUser;
    r.Reference = AReference.trimmed();
    if (!Lookup(store, nip, account, r)) {
        // Lookup leaves the pair's own hash here when nothing matched: 5,000 rounds are not paid twice.
        r.Outcome = TWhiteListResult::wlrNotFound;
        if (!account.isEmpty()) {
            // The list may hold virtual accounts as a mask instead of single numbers, so each mask
            // of the account's bank is applied in turn. An empty virtual account means that the
            // mask doesn't fit and costs no hashing. The first match ends the search and its mask
            // is kept with the result.
            for (const QString& mask : store.MasksForBank(WhiteListBankId(account))) {
                const QString virtualAccount = ApplyWhiteListMask(account, mask);
                if (!virtualAccount.isEmpty() && Lookup(store, nip, virtualAccount, r)) {
                    r.Mask = mask;
                    break;
                }
            }
        }
    }
    r.CheckedAt = CurrentTime();
    // Saved before the result is logged or returned, so a failure to save reaches the caller as an
    // exception in place of an answer without proof.
    SaveCheck(r);
    LogInfo(QStringLiteral("Biała lista - sprawdzenie: ") + r.Describe()
            + (FCurrentUser.isEmpty() ? QString() : QStringLiteral(" Użytkownik ") + FCurrentUser + u'.'));
    return r;
}

// Outside a batch each check is written on its own. Within one, the first check opens a
// transaction and the following ones join it until a limit is reached; the next check then opens a
// new one.
void TWhiteListService::SaveCheck(TWhiteListCheck& ACheck)
{
    if (FBatchDepth == 0) {
        FRepository->SaveCheck(ACheck);
        return;
    }
    TDbConnection& connection = FRepository->Connection();
    // If the caller already has a transaction open, the checks become part of it and its owner
    // decides on the commit.
    if (!FBatchOwnsTransaction && !connection.InTransaction()) {
        connection.StartTransaction();
        FBatchOwnsTransaction = true;
        FBatchSaved = 0;
        FBatchSince.start();
    }
    FRepository->SaveCheck(ACheck);
    // The limits are tested only when a check arrives; a pause longer than MaxMilliseconds
    // therefore ends with the next check or with the end of the batch.
    if (FBatchOwnsTransaction
        && (++FBatchSaved >= TWhiteListCheckBatch::MaxChecks || FBatchSince.elapsed() >= TWhiteListCheckBatch::MaxMilliseconds))
        CommitBatch();
}

void TWhiteListService::CommitBatch()
{
    if (!FBatchOwnsTransaction)
        return;
    // Cleared before the commit, so that after a failure the end of the batch doesn't try the same
    // transaction again and a later check can start a new one.
    FBatchOwnsTransaction = false;
    TDbConnection& connection = FRepository->Connection();
    try {
        connection.Commit();
    } catch (...) {
        // A failing rollback is swallowed so that the caller receives the commit error, which is
        // the cause.
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

// Batches may be nested: each raises the depth and only the outermost one commits. A null service
// makes the object do nothing.
TWhiteListCheckBatch::TWhiteListCheckBatch(TWhiteListService* AService) : FService(AService)
{
    if (FService)
        ++FService->FBatchDepth;
}

// Commits also when the scope is left by an exception, so checks already made remain as proof.
// Standard exceptions are logged and not passed on, because one leaving a destructor would end the
// program.
TWhiteListCheckBatch::~TWhiteListCheckBatch()
{
    if (!FService || --FService->FBatchDepth > 0)
        return;
    try {
        FService->CommitBatch();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Biała lista - nie zapisano wyników sprawdzeń: ") + QString::fromUtf8(e.what()));
    }
}
