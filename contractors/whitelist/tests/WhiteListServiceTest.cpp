/*
 * Runs the white list service with a repository on a test database, a temporary data folder and a
 * downloader that copies a sample archive instead of using the network. The tests follow a day's
 * list from download through conversion, registration and checks to cleanup, and compare results,
 * table rows, files and the log. The service takes its present time from the fixture's Clock, but
 * the time limit of a batch and the age of leftover files run on real time. Background downloads
 * report through the main thread's event loop, so a test has to pump events to see them end.
 */
#include "contractors/whitelist/uWhiteListService.h"
#include "WhiteListTestSupport.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace {

// Serves the archive of the sample flat file for 18 October 2019; other days are not published. With
// WaitForCancel it reports progress until the service asks it to stop.
class TTestWhiteListDownloader : public IWhiteListDownloader {
public:
    // Atomic, like WaitForCancel, because Download runs on a worker thread in the background tests
    // while the test itself uses the main thread.
    std::atomic<int> Calls{0};
    std::atomic<bool> WaitForCancel{false};
    // A plain list without a lock, so read it when no download is running.
    QStringList Targets;

    // Shows the three outcomes the service has to tell apart: true for a fetched archive, false
    // for a day that is not published, and EWhiteListCancelled for a run that was stopped.
    bool Download(TDateTime ADate, const QString& ATargetFile, const TWhiteListProgressProc& AProgress) override
    {
        ++Calls;
        Targets.append(ATargetFile);
        if (WaitForCancel) {
            QFile part(ATargetFile);
            part.open(QIODevice::WriteOnly);
            part.write("7z");
            part.close();
            // 2000 steps of 5 ms bound the wait to about ten seconds, so a cancel that never
            // arrives fails the test rather than hanging it.
            for (int i = 0; i < 2000; ++i) {
                TWhiteListProgress p;
                p.Done = i;
                p.Total = 2000;
                // Reset for every step; the callback sets it to true to ask for the stop.
                bool cancel = false;
                if (AProgress)
                    AProgress(p, cancel);
                if (cancel) {
                    // The half-written file goes before the exception, as the cancel test expects
                    // no part file afterwards.
                    QFile::remove(ATargetFile);
                    throw EWhiteListCancelled(WhiteListCancelledMessage());
                }
                QThread::msleep(5);
            }
        }
        if (ADate != EncodeDate(2019, 10, 18))
            return false;
        // QFile::copy does not overwrite, so the target must not exist yet.
        return QFile::copy(WhiteListTestPath(QStringLiteral("sample-20191018.7z")), ATargetFile);
    }
};

class WhiteListServiceTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        FSavedLog = qgetenv("QEV_LOG_DIRECTORY");
        // Set before the service is created, so its log lands in this test's own folder and
        // LogText sees no lines from other tests. TearDown puts the old value back.
        qputenv("QEV_LOG_DIRECTORY", Temp.FilePath(QStringLiteral("log")).toLocal8Bit());
        Repository.CreateSchema();
        Service = std::make_unique<TWhiteListService>(&Repository, Downloader, Temp.FilePath(QStringLiteral("BialaLista/")));
        // Reads Clock at the moment of each call, so a test may move the time after SetUp.
        Service->SetClock([this] { return Clock; });
        Service->SetCurrentUser(QStringLiteral("anna"));
        Service->SetStation(QStringLiteral("KSIEGOWOSC-1"));
    }
    void TearDown() override
    {
        // The service goes first, then the pool gets up to 20 seconds to finish, so that no worker
        // still uses the repository or the folder when the fixture's members are destroyed.
        // Resetting twice is harmless, which the test that destroys the service itself relies on.
        Service.reset();
        QThreadPool::globalInstance()->waitForDone(20000);
        qputenv("QEV_LOG_DIRECTORY", FSavedLog);
    }
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Joins every log file of the test; when no log was written the text is empty and a contains()
    // simply fails.
    QString LogText() const
    {
        QString text;
        const QDir dir(Temp.FilePath(QStringLiteral("log")));
        for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
    QStringList FilesOf(const QString& APattern) const { return QDir(Service->DataDir()).entryList({APattern}, QDir::Files); }
    // Another station's marker of the day, started AMinutes before the clock.
    void OtherStation(TDateTime ADay, int AMinutes)
    {
        TWhiteListDownloadSession s;
        s.FileDate = ADay;
        // A TDateTime counts in days and a day has 1440 minutes: with the clock at 12:00, 30
        // minutes give a start at 11:30.
        s.StartedAt = Clock - AMinutes / 1440.0;
        s.Station = QStringLiteral("KSIEGOWOSC-2");
        s.UserName = QStringLiteral("piotr");
        Repository.StartDownload(s);
    }
    // A store of the day holding the pairs (NIP, account or mask-applied account) in the active section.
    void WriteStore(TDateTime ADay, const QList<QPair<QString, QString>>& APairs, const QStringList& AMasks = {})
    {
        TWhiteListStoreBuilder b;
        // The 3 must be the same in the header and in every WhiteListHash below. A check hashes by
        // the store's header, so a different number would make every lookup miss.
        b.SetHeader(ADay, 3);
        for (const auto& p : APairs)
            b.AddHash(TWhiteListSection::wssActive, WhiteListHash(ADay, p.first, p.second, 3));
        // Added whatever the pairs are, so even a store written with an empty list can answer a
        // check of this NIP without an account.
        b.AddHash(TWhiteListSection::wssExempt, WhiteListHash(ADay, QStringLiteral("5260250274"), QString(), 3));
        for (const QString& m : AMasks)
            b.AddMask(m);
        QDir().mkpath(Service->DataDir());
        b.SaveToFile(Service->StoreFileName(ADay));
    }
    // Starts a background download and pumps the main thread's events until its completion arrives
    // or AWaitMs runs out. Merely sleeping here would block the thread that has to deliver the
    // completion. After a timeout the result is a default one, and ADone is how a caller tells the
    // difference.
    TWhiteListDownloadResult WaitFor(const std::function<void(TWhiteListDownloadDoneProc)>& AStart, bool* ADone = nullptr,
                                     int AWaitMs = 20000)
    {
        TWhiteListDownloadResult result;
        bool done = false;
        // Captures the locals by reference, so it must not be called once WaitFor has returned.
        AStart([&](const TWhiteListDownloadResult& AResult) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            result = AResult;
            done = true;
        });
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < AWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (ADone)
            *ADone = done;
        return result;
    }

    TWhiteListRepository Repository{&Db.Connection()};
    std::shared_ptr<TTestWhiteListDownloader> Downloader = std::make_shared<TTestWhiteListDownloader>();
    std::unique_ptr<TWhiteListService> Service;
    // Declared after Service and therefore destroyed before it; TearDown resets the service
    // earlier, while the folder still exists.
    TTempDir Temp;
    const TDateTime Day = EncodeDate(2019, 10, 18);
    TDateTime Clock = EncodeDateTime(2019, 10, 18, 12, 0, 0, 0);

private:
    QByteArray FSavedLog;
};

TEST_F(WhiteListServiceTest, DownloadConvertsRegistersAndKeepsNoPartFile)
{
    // The folder was passed with a trailing slash, which the service removes.
    EXPECT_EQ(Service->DataDir(), Temp.FilePath(QStringLiteral("BialaLista")));
    // Zero stands for the clock's day, here 18 October, the one day the test downloader serves.
    const TWhiteListDownloadResult r = Service->Download(0);
    EXPECT_TRUE(r.Succeeded()) << r.Describe().toStdString();
    EXPECT_FALSE(r.AlreadyAvailable);
    const QString line = QStringLiteral("Biała lista: pobrano. Wykaz z dnia 2019-10-18: podatnicy czynni - skrótów 1, zwolnieni - 1, "
                                        "maski rachunków wirtualnych - 8.");
    EXPECT_EQ(r.Describe(), line);
    EXPECT_TRUE(LogText().contains(line));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_plik WHERE pobral = 'anna' AND stanowisko = 'KSIEGOWOSC-1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie")), 1);
    // The table holds a single row, so Count serves to read its state: 1 after a successful
    // download.
    EXPECT_EQ(Count(QStringLiteral("SELECT stan FROM biala_lista_pobieranie")), 1);
    EXPECT_TRUE(FilesOf(QStringLiteral("*.7z.part")).isEmpty());
    ASSERT_EQ(Downloader->Targets.size(), 1);
    EXPECT_TRUE(QFileInfo(Downloader->Targets[0]).fileName().startsWith(QStringLiteral("20191018-")));
    EXPECT_EQ(Service->AvailableDates(), QList<TDateTime>{Day});
    EXPECT_EQ(Service->LatestDate(), Day);

    const TWhiteListDownloadResult again = Service->Download(Day);
    EXPECT_TRUE(again.AlreadyAvailable);
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(again.Describe(), QStringLiteral("Biała lista: wykaz z dnia 2019-10-18 jest już pobrany."));
    EXPECT_EQ(again.Info.DownloadedBy, QStringLiteral("anna"));
    // Still one call: an available day is answered from the store without asking the downloader.
    EXPECT_EQ(Downloader->Calls, 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie")), 1) << "no marker for an available day";

    // A store left unregistered (another database, a lost row) is registered with this user and station.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM biala_lista_plik"));
    Service->SetCurrentUser(QStringLiteral("piotr"));
    EXPECT_TRUE(Service->Download(Day).AlreadyAvailable);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_plik WHERE pobral = 'piotr'")), 1);
}

TEST_F(WhiteListServiceTest, AStoreChangedInTheSharedFolderIsDownloadedAgain)
{
    ASSERT_TRUE(Service->Download(Day).Succeeded());
    const QString path = Service->StoreFileName(Day);
    Service->SetDataDir(Service->DataDir()); // closes the open store, as a new start would find it
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Flips one bit and keeps the length, so neither the file's size nor its presence gives the
    // change away; the service has to look at the content.
    bytes[170] = static_cast<char>(bytes[170] ^ 0x40);
    // readAll leaves the position at the end, and writing there would append a second copy instead
    // of replacing the bytes.
    f.seek(0);
    f.write(bytes);
    f.close();

    TWhiteListFileInfo info;
    EXPECT_FALSE(Service->TryGetFileInfo(Day, info)) << "a planted store counts as no data";
    const TWhiteListDownloadResult again = Service->Download(Day);
    EXPECT_TRUE(again.Succeeded()) << again.Describe().toStdString();
    EXPECT_FALSE(again.AlreadyAvailable);
    EXPECT_EQ(Downloader->Calls, 2);
    EXPECT_TRUE(Service->TryGetFileInfo(Day, info));
    EXPECT_TRUE(LogText().contains(QStringLiteral("został zmieniony poza programem")));
}

TEST_F(WhiteListServiceTest, MarkersOfOtherStationsAndDaysNotToDownload)
{
    // The downloader does not publish this day. A download that gets past the markers therefore
    // ends as NotPublished and leaves no store, so the same day can be tried again and again.
    const TDateTime before = Day - 1;
    OtherStation(before, 30);
    TWhiteListDownloadResult r = Service->Download(before);
    EXPECT_TRUE(r.BusyElsewhere);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.Describe(), QStringLiteral("Biała lista: wykaz z dnia 2019-10-17 pobiera użytkownik piotr na stanowisku KSIEGOWOSC-2 "
                                           "od 11:30."));
    EXPECT_TRUE(LogText().contains(r.Describe()));
    EXPECT_EQ(Downloader->Calls, 0);

    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM biala_lista_pobieranie"));
    // 61 minutes put the start at 10:59, and the marker no longer blocks, while the one of 30
    // minutes did. A station that died during a download thus cannot hold up the others for good.
    OtherStation(before, 61);
    r = Service->Download(before);
    EXPECT_FALSE(r.BusyElsewhere);
    EXPECT_TRUE(r.NotPublished);
    // This station's own marker is closed with state 4 and a finish time, so it does not look like
    // a running download to the next station.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie WHERE stanowisko = 'KSIEGOWOSC-1' AND stan = 4 AND "
                                   "zakonczono IS NOT NULL")),
              1);
    EXPECT_TRUE(FilesOf(QStringLiteral("*.7z.part")).isEmpty());

    OtherStation(before, 5);
    EXPECT_TRUE(Service->Download(before).BusyElsewhere);
    EXPECT_TRUE(Service->Download(before, {}, true).NotPublished) << "a forced download ignores markers";

    const int markers = Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie"));
    r = Service->Download(Day + 1);
    EXPECT_FALSE(r.Executed);
    EXPECT_EQ(r.Error, QStringLiteral("Nie można pobrać wykazu z przyszłego dnia (2019-10-19)."));
    // A future day is refused before a marker is written, so the count stays as it was.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie")), markers);
}

TEST_F(WhiteListServiceTest, CheckFindsThePairOrAMaskAndRecordsIt)
{
    const QString account = QStringLiteral("61109010140000071219812874");
    // Another account of the same bank, listed only through the mask of its virtual accounts.
    const QString mask = QStringLiteral("XX10901014XXXXYYYYYYYYYYYY");
    const QString virtualAccount = QStringLiteral("34109010140000071219812875");
    // Guards the test data: with a wrong checksum the service would refuse the account before it
    // got to the masks.
    ASSERT_TRUE(IsValidNrbChecksum(virtualAccount));
    // The second pair is stored under the account with the mask applied, so the hash of the full
    // number is not in the store and Check has to try the mask. The fixed digits 10901014 of the
    // mask agree with digits 3 to 10 of virtualAccount.
    WriteStore(Day, {{QStringLiteral("1234563218"), account}, {QStringLiteral("7740001454"), ApplyWhiteListMask(virtualAccount, mask)}},
               {mask});

    // The input is as a user might type it; the result holds the bare NIP and account and a
    // trimmed reference, and the hash is taken from those.
    const TWhiteListCheck c = Service->Check(QStringLiteral("PL 123-456-32-18"), QStringLiteral("61 1090 1014 0000 0712 1981 2874"), Day,
                                             QStringLiteral(" FV 1/2019 "));
    EXPECT_EQ(c.Outcome, TWhiteListResult::wlrActive);
    EXPECT_EQ(c.Nip, QStringLiteral("1234563218"));
    EXPECT_EQ(c.AccountNumber, account);
    EXPECT_EQ(c.Hash, WhiteListHash(Day, QStringLiteral("1234563218"), account, 3));
    EXPECT_EQ(c.Reference, QStringLiteral("FV 1/2019"));
    EXPECT_EQ(c.CheckedAt, Clock);
    EXPECT_GT(c.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie WHERE wynik = 1 AND uzytkownik = 'anna'")), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Biała lista - sprawdzenie: ") + c.Describe() + QStringLiteral(" Użytkownik anna.")));
    // SaveCheck takes a record it can change, hence the copy. The refusal shows that Check has
    // already stored the result.
    TWhiteListCheck saved = c;
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Repository.SaveCheck(saved); }),
              QStringLiteral("Zapisanego wyniku sprawdzenia białej listy nie można zmieniać."));

    const TWhiteListCheck viaMask = Service->Check(QStringLiteral("7740001454"), virtualAccount, 0, QString());
    EXPECT_EQ(viaMask.Outcome, TWhiteListResult::wlrActive);
    EXPECT_EQ(viaMask.Mask, mask);
    const TWhiteListCheck exempt = Service->Check(QStringLiteral("5260250274"), QString(), 0, QString());
    EXPECT_EQ(exempt.Outcome, TWhiteListResult::wlrExempt);
    EXPECT_TRUE(exempt.AccountNumber.isEmpty());
    // The NIP is listed as exempt without an account, so together with this account it is not
    // found. That answer is recorded too and makes the fourth check.
    const TWhiteListCheck missing = Service->Check(QStringLiteral("5260250274"), account, 0, QString());
    EXPECT_EQ(missing.Outcome, TWhiteListResult::wlrNotFound);
    EXPECT_EQ(missing.Hash, WhiteListHash(Day, QStringLiteral("5260250274"), account, 3));
    EXPECT_EQ(Repository.CheckCount(), 4);

    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Service->Check(QStringLiteral("123-456-32-19"), QString(), 0, QString()); }),
              QStringLiteral("Nieprawidłowy NIP \"123-456-32-19\" - podaj 10 cyfr z poprawną sumą kontrolną."));
    // The message quotes the account without its outer spaces but otherwise as typed.
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Service->Check(QStringLiteral("1234563218"), QStringLiteral(" 12 3456 7890 "), 0, QString()); }),
              QStringLiteral("Nieprawidłowy numer rachunku \"12 3456 7890\" - podaj polski numer NRB (26 cyfr) z poprawną sumą kontrolną."));
    // A day without a store raises an error of its own type, so a caller can tell missing data
    // from wrong input.
    EXPECT_EQ(MessageOf<EWhiteListNoDataError>([&] { Service->Check(QStringLiteral("1234563218"), QString(), Day - 1, QString()); }),
              QStringLiteral("Brak wykazu (pliku płaskiego MF) z dnia 2019-10-17 - pobierz wykaz."));
    // None of the three refused calls left a record.
    EXPECT_EQ(Repository.CheckCount(), 4);
}

TEST_F(WhiteListServiceTest, ABatchCommitsItsChecksInChunksAtTheEndAndAfterAnError)
{
    const QString account = QStringLiteral("61109010140000071219812874");
    WriteStore(Day, {{QStringLiteral("1234563218"), account}});
    TDbConnection& c = Db.Connection();
    const auto check = [&] { return Service->Check(QStringLiteral("1234563218"), account, Day, QString()); };
    {
        TWhiteListCheckBatch batch(Service.get());
        check();
        EXPECT_TRUE(c.InTransaction());
        {
            // An inner batch (a contractor's accounts inside a run) leaves the commit to the outer one.
            TWhiteListCheckBatch inner(Service.get());
            check();
        }
        EXPECT_TRUE(c.InTransaction());
        // Two checks are already made, one of them through the inner batch, so the loop adds
        // MaxChecks - 2 and its last check fills the chunk. This works out only if checks in an
        // inner batch count towards the outer one.
        for (int i = 2; i < TWhiteListCheckBatch::MaxChecks; ++i)
            check();
        EXPECT_FALSE(c.InTransaction()) << "a full chunk is committed";
        check();
        EXPECT_TRUE(c.InTransaction());
        // A real pause, as moving Clock would not age the chunk. The check after it finds the
        // limit passed and commits both open checks together.
        QThread::msleep(TWhiteListCheckBatch::MaxMilliseconds + 50);
        check();
        EXPECT_FALSE(c.InTransaction()) << "an old chunk is committed";
        check();
    }
    EXPECT_FALSE(c.InTransaction());
    // One full chunk, two checks in the chunk closed by age, and the last one, committed when the
    // batch was destroyed.
    EXPECT_EQ(Repository.CheckCount(), TWhiteListCheckBatch::MaxChecks + 3);

    // An error that ends the run keeps the checks made before it; a malformed NIP saves nothing.
    EXPECT_THROW(
        {
            TWhiteListCheckBatch batch(Service.get());
            check();
            Service->Check(QStringLiteral("123-456-32-19"), QString(), Day, QString());
        },
        EWhiteListError);
    // The exception leaves the block through the batch's destructor, which commits the check made
    // before the error.
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Repository.CheckCount(), TWhiteListCheckBatch::MaxChecks + 4);

    // Inside a transaction of the caller the batch joins it: the caller's rollback takes its checks too.
    c.StartTransaction();
    {
        TWhiteListCheckBatch batch(Service.get());
        // One more than a full chunk, so the size limit is reached inside the caller's transaction
        // and must not commit it.
        for (int i = 0; i < TWhiteListCheckBatch::MaxChecks + 1; ++i)
            check();
    }
    EXPECT_TRUE(c.InTransaction());
    c.Rollback();
    EXPECT_EQ(Repository.CheckCount(), TWhiteListCheckBatch::MaxChecks + 4);

    // Without a batch every check is committed on its own.
    check();
    EXPECT_FALSE(c.InTransaction());
}

TEST_F(WhiteListServiceTest, BackgroundDownloadReportsOnTheMainThread)
{
    QList<TWhiteListProgress> steps;
    bool refusedAtOnce = false;
    const TWhiteListDownloadResult r = WaitFor([&](TWhiteListDownloadDoneProc ADone) {
        Service->StartDownload(0, [&](const TWhiteListProgress& AStep, bool&) { steps.append(AStep); }, ADone);
        // This lambda runs before WaitFor pumps any events, so the completion of the first
        // download cannot have been delivered yet, however fast the worker is. The refusals below
        // do not depend on timing.
        EXPECT_TRUE(Service->Downloading());
        EXPECT_EQ(MessageOf<EWhiteListError>([&] { Service->SetDataDir(QString()); }),
                  QStringLiteral("Nie można zmienić katalogu danych białej listy w trakcie pobierania wykazu."));
        // A second start is not queued: its own callback receives the error and the first download
        // goes on.
        Service->StartDownload(0, {}, [&](const TWhiteListDownloadResult& ASecond) {
            refusedAtOnce = ASecond.Error == QStringLiteral("Wykaz jest już pobierany.");
        });
    });
    EXPECT_TRUE(refusedAtOnce);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Biała lista: Wykaz jest już pobierany.")));
    EXPECT_TRUE(r.Succeeded()) << r.Describe().toStdString();
    EXPECT_FALSE(Service->Downloading());
    EXPECT_FALSE(steps.isEmpty());
    // Neighbouring steps must differ in stage or in percentage; the same percentage may return in
    // a new stage.
    for (int i = 1; i < steps.size(); ++i)
        EXPECT_FALSE(steps[i].Stage == steps[i - 1].Stage && steps[i].Percent() == steps[i - 1].Percent()) << "only changes pass";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_plik")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT stan FROM biala_lista_pobieranie")), 1);
}

TEST_F(WhiteListServiceTest, CancelAndDestroyDuringABackgroundDownload)
{
    Downloader->WaitForCancel = true;
    bool first = true;
    const TWhiteListDownloadResult r = WaitFor([&](TWhiteListDownloadDoneProc ADone) {
        // Cancels from within the first progress report; further reports may still arrive before
        // the worker sees the request, and first keeps them from cancelling again.
        Service->StartDownload(0, [&](const TWhiteListProgress&, bool&) {
            if (first)
                Service->CancelDownload();
            first = false;
        }, ADone);
    });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Describe(), QStringLiteral("Biała lista: pobieranie wykazu przerwane."));
    EXPECT_EQ(Count(QStringLiteral("SELECT stan FROM biala_lista_pobieranie")), 3);
    EXPECT_TRUE(FilesOf(QStringLiteral("*.7z.part")).isEmpty());

    // Destroyed while its task runs: the marker is closed as cancelled and the completion never comes.
    bool done = false;
    // The service is destroyed inside the starter, before any event is pumped, and the pool then
    // has to run empty. The 300 ms of pumping that follow would deliver a completion left in the
    // queue.
    WaitFor([&](TWhiteListDownloadDoneProc ADone) {
        Service->StartDownload(0, {}, ADone);
        Service.reset();
        QThreadPool::globalInstance()->waitForDone(20000);
    }, &done, 300);
    EXPECT_FALSE(done);
    // One marker from the cancelled run and one from the run whose service was destroyed; the
    // first left no store, so the second really started.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_pobieranie WHERE stan = 3")), 2);
}

TEST_F(WhiteListServiceTest, CleanupKeepsTheLatestStoresAndFreshLeftovers)
{
    QDir().mkpath(Service->DataDir());
    // Eight stores against seven to keep, so 1 October is the one to go.
    for (int d = 1; d <= 8; ++d)
        WriteStore(EncodeDate(2019, 10, d), {});
    const auto leftover = [&](const QString& AName, int AHours) {
        QFile f(QDir(Service->DataDir()).filePath(AName));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        // Flushed before the time is set back, as a write still in the buffer would renew the
        // modification time on close.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-AHours * 3600), QFileDevice::FileModificationTime);
        f.close();
    };
    // Two hours old and kept, while those of 25 hours go. The date in the name is the oldest of
    // the three, so age is judged by the modification time.
    leftover(QStringLiteral("20191001-a.7z.part"), 2);
    leftover(QStringLiteral("20191002-b.7z.part"), 25);
    leftover(QStringLiteral("20191003.qevwl.c.tmp"), 25);
    Service->Check(QStringLiteral("5260250274"), QString(), EncodeDate(2019, 10, 1), QString()); // keeps the oldest store open
    Service->CleanupOldFiles();
    EXPECT_EQ(Service->AvailableDates().size(), 7);
    // The dates run from newest to oldest, so the last one is the oldest store kept.
    EXPECT_EQ(Service->AvailableDates().last(), EncodeDate(2019, 10, 2));
    EXPECT_EQ(FilesOf(QStringLiteral("*.7z.part")), QStringList{QStringLiteral("20191001-a.7z.part")});
    EXPECT_TRUE(FilesOf(QStringLiteral("*.tmp")).isEmpty());
}

} // namespace
