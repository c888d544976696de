/*
 * Drives the program updater against a local fake of the maker's server: version and date rules,
 * signed release data, the chunked download, retries and background work. The usual path is to
 * give the fake a release, let Checked() fetch it, and pass the returned record to a download into
 * a temporary directory. The fake keeps its release, chunk size and request log for the whole
 * test, so later steps depend on what earlier ones set. Error texts are compared word for word, so
 * rewording a message in the updater needs the same change here.
 */
#include "server/tests/ServerTestSupport.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppUpdate.h"

#include "platform/crypto/Crypto.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThreadPool>
#include <mutex>
#include <gtest/gtest.h>

namespace {

// Runs the action and returns the message of what it threw; an empty string means that nothing was
// thrown. ARetryable is written only for EAppUpdateError. After a success or another exception it
// keeps its earlier value, which matters where one variable serves several calls.
QString UpdateErrorOf(const std::function<void()>& AAction, bool* ARetryable = nullptr)
{
    try {
        AAction();
    } catch (const EAppUpdateError& e) {
        if (ARetryable)
            *ARetryable = e.Retryable();
        return e.Message();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Returns void because a fatal gtest assertion needs that. The assertion leaves this helper, not
// the calling test. The content is flushed when f goes out of scope, so the file is complete on
// return.
void WriteUpdateFile(const QString& AName, const QByteArray& AContent)
{
    QFile f(AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AContent);
}

// A file that can't be opened and an empty file both give an empty array, so compare the result
// with non-empty content.
QByteArray ReadUpdateFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the pauses between repeated chunk requests instead of waiting them.
struct TRecordedSleeps {
    // The hook is static in TAppUpdater and captures this object, so two recorders must not
    // overlap and no download may outlive the recorder. The lock covers a hook called from a
    // worker thread.
    TRecordedSleeps()
    {
        TAppUpdater::SetRetrySleep([this](int AMs) {
            std::lock_guard lock(Lock);
            Pauses << AMs;
        });
    }
    // An empty function replaces the hook before Lock and Pauses are destroyed, so a later retry
    // can't reach a dead object.
    ~TRecordedSleeps() { TAppUpdater::SetRetrySleep({}); }
    std::mutex Lock;
    QList<int> Pauses;
};

// gtest builds a new fixture for each test, so the fake's log and the directory start empty every
// time.
class AppUpdateTest : public ::testing::Test {
protected:
    // Asks as version 2026.1 of VERBIL and verifies with the fake's public key. Every call sends a
    // new request and sees whatever the fake holds at that moment. Errors pass through to the
    // caller, which is why the failing cases wrap it in UpdateErrorOf.
    TAppRelease Checked()
    {
        TAppUpdateHttpServer server(Fake.BaseUrl());
        return TAppUpdater::Check(&server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), TAppUpdater::Platform(),
                                  QStringLiteral("2026.1"));
    }
    TMakerServerFake Fake;
    TTempDir Dir;
    // Ten bytes: the expected offsets, progress values and sizes below are worked out from this
    // length.
    const QByteArray Installer = QByteArray("0123456789");
};

} // namespace

// What a failed download left beside its target (temporary or partial files): nothing may stay.
static QStringList UpdateLeftovers(const QString& AName)
{
    // The trailing * matches the target and every name that begins with it, such as inny.exe.part.
    // The target is then taken out of the list, so whether it exists has to be checked separately.
    const QFileInfo target(AName);
    QStringList names = QDir(target.absolutePath()).entryList({target.fileName() + u'*'}, QDir::Files | QDir::Hidden);
    names.removeAll(target.fileName());
    return names;
}

TEST(AppUpdateRulesTest, VersionsDatesAndSizes)
{
    // Two to four numeric parts are valid, and outer spaces are tolerated. The refused ones have a
    // single part, five parts, a part of six digits, a letter, an empty part, or no text.
    for (const char* v : {"2026.12.9.1515", "2026.12", " 1.0 "})
        EXPECT_TRUE(TAppUpdater::IsValidVersion(QString::fromLatin1(v))) << v;
    for (const char* v : {"2026", "1.2.3.4.5", "2026.123456", "2026.1a", "2026..1", ""})
        EXPECT_FALSE(TAppUpdater::IsValidVersion(QString::fromLatin1(v))) << v;
    // Missing parts count as zero, so 2026.12 equals 2026.12.0. Parts compare as numbers: 9 is
    // below 12, although as text it would sort after it.
    const struct {
        const char* A;
        const char* B;
        int Result;
    } comparisons[] = {{"2026.12", "2026.12.0", 0}, {"2026.9", "2026.12", -1}, {"2026.12.10", "2026.12.9", 1}};
    for (const auto& c : comparisons)
        EXPECT_EQ(TAppUpdater::CompareVersions(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Result) << c.A << " " << c.B;

    TAppRelease r;
    r.Version = QStringLiteral("2026.12");
    // Without a MinVersion no installed version is forced to update, however old it is.
    EXPECT_FALSE(r.IsRequiredFor(QStringLiteral("2020.1")));
    r.MinVersion = QStringLiteral("2026.5");
    // The minimum is inclusive: 2026.5 may stay, while 2026.4.9 is below it because 4 < 5 decides
    // before the third part is reached.
    EXPECT_FALSE(r.IsRequiredFor(QStringLiteral("2026.5")));
    EXPECT_TRUE(r.IsRequiredFor(QStringLiteral("2026.4.9")));
    EXPECT_TRUE(r.IsNewerThan(QStringLiteral("2026.9")));
    EXPECT_FALSE(r.IsNewerThan(QStringLiteral("2026.12.0")));
    r.CurrentVersion = QStringLiteral("2026.9");
    // The approval day belongs to CurrentVersion and is looked up by version comparison, not by
    // text: 2026.9.0 finds the day stored for 2026.9, and another version gets 0.
    r.CurrentZusApproved = EncodeDate(2026, 2, 1);
    EXPECT_EQ(r.ZusApprovedFor(QStringLiteral("2026.9.0")), EncodeDate(2026, 2, 1));
    EXPECT_EQ(r.ZusApprovedFor(QStringLiteral("2026.10")), 0);

    // Zero stands for "no date": 30 February doesn't exist and slashes are not accepted, while
    // outer spaces are.
    EXPECT_EQ(TAppUpdater::ParseDay(QStringLiteral("2026-02-30")), 0);
    EXPECT_EQ(TAppUpdater::ParseDay(QStringLiteral("2026/02/01")), 0);
    EXPECT_EQ(TAppUpdater::ParseDay(QStringLiteral(" 2026-02-01 ")), EncodeDate(2026, 2, 1));
    EXPECT_EQ(TAppUpdater::ParseIsoDate(QStringLiteral("wczoraj")), 0);
    // 52428800 / (1024 * 1024) = 50, shown with one decimal and a decimal comma.
    r.Size = 52428800;
    EXPECT_EQ(r.SizeText(), QStringLiteral("50,0 MB"));
    EXPECT_EQ(TAppUpdater::InstallerParameters(4242), QStringLiteral("/SILENT /SP- /NOCANCEL /NORESTART /RESTARTAPP=1 /WAITPID=4242"));
}

TEST_F(AppUpdateTest, ReleaseDataAreReadOnlyWhenSignedForThisProgram)
{
    Fake.SetRelease(Installer, QStringLiteral("2026.3.1"), {{QStringLiteral("minVersion"), QStringLiteral("2026.1")},
                                                            {QStringLiteral("zusApproved"), QStringLiteral("2026-03-01")}});
    TAppRelease r = Checked();
    EXPECT_EQ(r.Version, QStringLiteral("2026.3.1"));
    EXPECT_EQ(r.Size, 10);
    EXPECT_EQ(r.ZusApproved, EncodeDate(2026, 3, 1));
    const QJsonObject request = QJsonDocument::fromJson(Fake.Requests().at(0).Body).object();
    EXPECT_EQ(request.value(QStringLiteral("platform")).toString(), QStringLiteral("Win64"));
    EXPECT_EQ(Fake.Requests().at(0).Header("Accept"), QByteArray("application/json"));

    // The payload stays in the fake after the call, so later cases have to replace it.
    const auto payloadError = [&](const QJsonObject& APayload) {
        Fake.SetReleasePayload(APayload);
        return UpdateErrorOf([&] { Checked(); });
    };
    // Product and platform are in lower case here, while Checked() asks for VERBIL and Win64. The
    // history payload built on this base is accepted below, so letter case doesn't count in that
    // match.
    const QJsonObject base{{QStringLiteral("product"), QStringLiteral("verbil")}, {QStringLiteral("platform"), QStringLiteral("win64")}};
    const auto with = [&](const char* AKey, const QJsonValue& AValue) {
        QJsonObject o = base;
        o.insert(QString::fromLatin1(AKey), AValue);
        return o;
    };
    const QString incomplete = QStringLiteral("Nieprawidłowe dane najnowszej wersji programu z serwera.");
    const QString sha = QString::fromLatin1(Sha256(Installer).toBase64());
    // These four payloads each break one property of the newest version: size zero, no digest, a
    // version of one part, a malformed minVersion. Each is refused as a whole with the same
    // message, not read in part.
    EXPECT_EQ(payloadError(with("latest", QJsonObject{{QStringLiteral("version"), QStringLiteral("2026.3")}, {QStringLiteral("sha256"), sha},
                                                      {QStringLiteral("size"), 0}})),
              incomplete);
    EXPECT_EQ(payloadError(with("latest", QJsonObject{{QStringLiteral("version"), QStringLiteral("2026.3")}, {QStringLiteral("size"), 10}})), incomplete);
    EXPECT_EQ(payloadError(with("latest", QJsonObject{{QStringLiteral("version"), QStringLiteral("2026")}, {QStringLiteral("sha256"), sha},
                                                      {QStringLiteral("size"), 10}})),
              incomplete);
    EXPECT_EQ(payloadError(with("latest", QJsonObject{{QStringLiteral("version"), QStringLiteral("2026.3")}, {QStringLiteral("sha256"), sha},
                                                      {QStringLiteral("size"), 10}, {QStringLiteral("minVersion"), QStringLiteral("2026.a")}})),
              incomplete);
    // The history is read leniently: the number 1 and the entry without a version are skipped and
    // 2026.2 stays, hence one change. An unreadable current version becomes empty, and a missing
    // "latest" means that nothing is available, not an error.
    QJsonObject history = with("changes", QJsonArray{1, QJsonObject{{QStringLiteral("notes"), QStringLiteral("bez wersji")}},
                                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("2026.2")}}});
    history.insert(QStringLiteral("current"), QJsonObject{{QStringLiteral("version"), QStringLiteral("zła")}});
    Fake.SetReleasePayload(history);
    r = Checked();
    EXPECT_FALSE(r.Available());
    EXPECT_EQ(r.Changes.size(), 1u);
    EXPECT_TRUE(r.CurrentVersion.isEmpty());
    EXPECT_EQ(payloadError(with("product", QStringLiteral("INNY"))), QStringLiteral("Dane wersji z serwera dotyczą innego programu - aktualizacja pominięta."));

    // Replaces the payload for another product, so that the signature is the reason for the
    // refusal that follows.
    Fake.SetReleasePayload({});
    Fake.SetFault({EMakerFakeFault::OtherKey});
    EXPECT_EQ(UpdateErrorOf([&] { Checked(); }), QStringLiteral("Dane wersji programu z serwera mają nieprawidłowy podpis - aktualizacja pominięta."));
    bool retryable = false;
    Fake.SetFault({EMakerFakeFault::Refused, 503, QStringLiteral("Przerwa techniczna.")});
    EXPECT_EQ(UpdateErrorOf([&] { Checked(); }, &retryable), QStringLiteral("Przerwa techniczna."));
    EXPECT_TRUE(retryable);
    // retryable is still true from the 503 case, so the false after this call shows that the flag
    // was written anew.
    Fake.SetFault({EMakerFakeFault::Refused, 404, QStringLiteral("Przerwa techniczna.")});
    UpdateErrorOf([&] { Checked(); }, &retryable);
    EXPECT_FALSE(retryable);
    // A reply that isn't JSON has no server text to pass on, so the message carries the status
    // code; 502 still counts as worth repeating.
    Fake.SetFault({EMakerFakeFault::Html, 502});
    EXPECT_EQ(UpdateErrorOf([&] { Checked(); }, &retryable), QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP 502)."));
    EXPECT_TRUE(retryable);

    // The fake is destroyed at the end of the block, which leaves an address where nothing listens
    // any more.
    QString closed;
    {
        TMakerServerFake gone;
        closed = gone.BaseUrl();
    }
    TAppUpdateHttpServer nobody(closed.chopped(1)); // the client adds the final slash itself
    const QString error = UpdateErrorOf(
        [&] { TAppUpdater::Check(&nobody, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), TAppUpdater::Platform(), QStringLiteral("1.0")); },
        &retryable);
    // Only the beginning is compared, because the reason after the colon comes from the network
    // layer.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Brak połączenia z serwerem QEV (127.0.0.1): "))) << error.toStdString();
    EXPECT_TRUE(retryable);
    EXPECT_EQ(MessageOf([] { TAppUpdater::Check(nullptr, {}, QStringLiteral("VERBIL"), TAppUpdater::Platform(), QStringLiteral("1.0")); }),
              QStringLiteral("Sprawdzenie wersji programu wymaga serwera."));
}

TEST_F(AppUpdateTest, TheInstallerArrivesInCheckedChunksAndOnlyThenTakesItsPlace)
{
    Fake.SetRelease(Installer, QStringLiteral("2026.3"));
    // Ten bytes in chunks of 4 are asked for at 0, 4 and 8. Progress reports the running total
    // after each chunk, so the last value is 10, not 12.
    Fake.SetChunkSize(4);
    const TAppRelease release = Checked();
    const QString file = Dir.FilePath(QStringLiteral("VERBIL-Win64-2026.3.exe"));
    TAppUpdateHttpServer server(Fake.BaseUrl());
    QList<qint64> progress;
    TAppUpdater::Download(server, release, file, nullptr, [&](qint64 AReceived, qint64 ASize) {
        EXPECT_EQ(ASize, 10);
        progress << AReceived;
    });
    EXPECT_EQ(Fake.ChunkOffsets(), (QList<qint64>{0, 4, 8}));
    EXPECT_EQ(progress, (QList<qint64>{4, 8, 10}));
    EXPECT_EQ(ReadUpdateFile(file), Installer);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    // The mask keeps the group and other read and write bits; none may be set on the finished
    // installer.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The second call finds a file that matches the release, so it sends no request and reports
    // the full size once.
    const int before = Fake.RequestCount();
    progress.clear();
    TAppUpdater::Download(server, release, file, nullptr, [&](qint64 AReceived, qint64) { progress << AReceived; });
    EXPECT_EQ(Fake.RequestCount(), before); // the valid installer is reused
    EXPECT_EQ(progress, QList<qint64>{10});
    EXPECT_TRUE(TAppUpdater::IsInstallerValid(file, release));
    // StartInstaller reports failure by its result, not by an exception, even for a file that has
    // just passed the validity check.
    EXPECT_FALSE(TAppUpdater::StartInstaller(file, release));

    const QString mismatch = QStringLiteral("Plik instalatora na serwerze nie zgadza się z danymi wersji - spróbuj ponownie później.");
    const QString other = Dir.FilePath(QStringLiteral("inny.exe"));
    // The empty first entry is a normal reply, so the fault hits the second chunk, when part of
    // the file has already arrived. A repeated request would get a good reply, so the error also
    // shows that these mismatches are not retried.
    for (EMakerFakeFault kind : {EMakerFakeFault::ChunkOffset, EMakerFakeFault::ChunkTotal, EMakerFakeFault::ChunkEmpty, EMakerFakeFault::ChunkOverlong}) {
        Fake.ScriptChunkReplies({{}, {kind}});
        EXPECT_EQ(UpdateErrorOf([&] { TAppUpdater::Download(server, release, other, nullptr, {}); }), mismatch) << static_cast<int>(kind);
        EXPECT_EQ(UpdateLeftovers(other), QStringList());
        EXPECT_FALSE(QFile::exists(other));
    }

    // A wrong digest leaves the earlier installer of that name as it was.
    WriteUpdateFile(other, "stary");
    // Version and size stay right, so every chunk is accepted and the failure comes from the
    // digest of the complete file.
    TAppRelease forged = release;
    forged.Sha256 = QString::fromLatin1(Sha256("inne").toBase64());
    EXPECT_EQ(UpdateErrorOf([&] { TAppUpdater::Download(server, forged, other, nullptr, {}); }),
              QStringLiteral("Skrót SHA-256 pobranego instalatora nie zgadza się z wersją na serwerze - plik usunięto. Spróbuj ponownie."));
    EXPECT_EQ(ReadUpdateFile(other), QByteArray("stary"));
    EXPECT_EQ(UpdateLeftovers(other), QStringList());
    // A file of the right name with other content is replaced.
    TAppUpdater::Download(server, release, other, nullptr, {});
    EXPECT_EQ(ReadUpdateFile(other), Installer);
    // A default-built release has nothing to download and is refused, although the target already
    // holds a finished installer.
    TAppRelease none;
    EXPECT_EQ(UpdateErrorOf([&] { TAppUpdater::Download(server, none, other, nullptr, {}); }),
              QStringLiteral("Na serwerze nie ma wersji programu do pobrania."));
}

TEST_F(AppUpdateTest, AChunkIsAskedAtMostThreeTimes)
{
    Fake.SetRelease(Installer, QStringLiteral("2026.3"));
    const TAppRelease release = Checked();
    TAppUpdateHttpServer server(Fake.BaseUrl());
    const QString file = Dir.FilePath(QStringLiteral("a.exe"));
    {
        TRecordedSleeps sleeps;
        // Two failures, then a normal reply: the third attempt succeeds. The pauses, in
        // milliseconds, grow with the attempt: 3000 after the first and 6000 after the second.
        Fake.ScriptChunkReplies({{EMakerFakeFault::Status, 503}, {EMakerFakeFault::Status, 503}});
        TAppUpdater::Download(server, release, file, nullptr, {});
        EXPECT_EQ(sleeps.Pauses, (QList<int>{3000, 6000}));
        EXPECT_EQ(ReadUpdateFile(file), Installer);
    }
    // Without this the next download would reuse the valid file and never reach the scripted
    // faults.
    QFile::remove(file);
    {
        TRecordedSleeps sleeps;
        // Three different faults use up the three attempts. The error of the last one is reported,
        // and there are two pauses because none follows the final attempt.
        Fake.ScriptChunkReplies({{EMakerFakeFault::Status, 503}, {EMakerFakeFault::Html, 502}, {EMakerFakeFault::ChunkBase64}});
        EXPECT_EQ(UpdateErrorOf([&] { TAppUpdater::Download(server, release, file, nullptr, {}); }),
                  QStringLiteral("Nieprawidłowa część pliku instalatora z serwera QEV."));
        EXPECT_EQ(sleeps.Pauses.size(), 2);
    }
    {
        TRecordedSleeps sleeps;
        // The fake's list of offsets grows through the whole test, so the requests of this step
        // are counted as a difference.
        const qsizetype asked = Fake.ChunkOffsets().size();
        // A 403 is final: one request, no pause, and the server's own text as the error.
        Fake.ScriptChunkReplies({{EMakerFakeFault::Refused, 403, QStringLiteral("Brak dostępu.")}});
        EXPECT_EQ(UpdateErrorOf([&] { TAppUpdater::Download(server, release, file, nullptr, {}); }), QStringLiteral("Brak dostępu."));
        EXPECT_EQ(Fake.ChunkOffsets().size() - asked, 1);
        EXPECT_TRUE(sleeps.Pauses.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
}

TEST_F(AppUpdateTest, BackgroundWorkReportsOnTheMainThreadUnlessCancelled)
{
    Fake.SetRelease(Installer, QStringLiteral("2026.4"));
    Fake.SetChunkSize(3);
    auto server = std::make_shared<TAppUpdateHttpServer>(Fake.BaseUrl());
    // The callbacks run while SrvWaitFor processes the main thread's queue, so plain locals are
    // enough without a lock. They are captured by reference and must live until the callback has
    // run.
    bool checked = false;
    TAppRelease release;
    TAppUpdater::StartCheck(server, TMakerServerFake::PublicKey(), QStringLiteral("VERBIL"), TAppUpdater::Platform(), QStringLiteral("2026.1"),
                            TAppUpdater::NewCancel(), [&](const TAppRelease& ARelease, const QString& AError) {
                                EXPECT_TRUE(AError.isEmpty());
                                release = ARelease;
                                checked = true;
                            });
    ASSERT_TRUE(SrvWaitFor([&] { return checked; }));

    const QString file = TAppUpdater::InstallerFileName(release);
    // This path is the updater's own folder, not Dir. An installer left by an earlier run would be
    // reused and give a single progress value.
    QFile::remove(file);
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("VERBIL-Win64-2026.4.exe"));
    bool done = false;
    QString error;
    QList<qint64> progress;
    TAppUpdater::StartDownload(server, release, file, TAppUpdater::NewCancel(), [&](qint64 AReceived, qint64) { progress << AReceived; },
                               [&](const QString&, const QString& AError) {
                                   error = AError;
                                   done = true;
                               });
    ASSERT_TRUE(SrvWaitFor([&] { return done; }));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Ten bytes in chunks of 3; all progress reports have arrived by the time the completion
    // callback runs.
    EXPECT_EQ(progress, (QList<qint64>{3, 6, 9, 10}));
    const QFileInfo folder(QFileInfo(file).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(folder.absoluteFilePath().endsWith(QStringLiteral("QEV Software/Aktualizacje")));

    // Files beside it: other installers and partial files go, the rest stays.
    WriteUpdateFile(folder.absoluteFilePath() + QStringLiteral("/VERBIL-Win64-2026.1.EXE"), "x");
    WriteUpdateFile(folder.absoluteFilePath() + QStringLiteral("/VERBIL-Win64-2026.2.exe.part"), "x");
    WriteUpdateFile(folder.absoluteFilePath() + QStringLiteral("/uwagi.txt"), "x");
    // A directory with an installer-like ending has to survive, since the cleanup is for files.
    QDir(folder.absoluteFilePath()).mkdir(QStringLiteral("stare.exe"));
    // The name is passed in upper case to check that the installer to keep is recognised
    // regardless of case.
    TAppUpdater::RemoveOtherInstallers(folder.absoluteFilePath() + u'/' + QFileInfo(file).fileName().toUpper());
    QStringList left = QDir(folder.absoluteFilePath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // The sort goes by character code, so the capital V comes before the small s and u.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("VERBIL-Win64-2026.4.exe"), QStringLiteral("stare.exe"), QStringLiteral("uwagi.txt")}));
    // The folder lies outside the fixture's temporary directory, so the test removes it itself.
    QDir(folder.absoluteFilePath()).removeRecursively();

    // Cancelled during a retry pause: the pause ends at once, no callback, no partial file.
    Fake.ScriptChunkReplies({{EMakerFakeFault::Status, 503}, {EMakerFakeFault::Status, 503}});
    const QString slow = Dir.FilePath(QStringLiteral("b.exe"));
    const auto cancel = TAppUpdater::NewCancel();
    bool called = false;
    TAppUpdater::StartDownload(server, release, slow, cancel, [&](qint64, qint64) { called = true; },
                               [&](const QString&, const QString&) { called = true; });
    // The first download asked for four chunks, at 0, 3, 6 and 9. The fifth request is therefore
    // the first one of this download; it gets a 503 and leads into the retry pause.
    ASSERT_TRUE(SrvWaitFor([&] { return Fake.ChunkOffsets().size() >= 5; }));
    const auto asked = Fake.ChunkOffsets().size();
    cancel->Cancel();
    // A cancelled task makes no callback, so the thread pool is the only sign that it has ended.
    // The files may be checked only after that.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    // The pause ended at the cancel: no chunk was asked for after it.
    EXPECT_EQ(Fake.ChunkOffsets().size(), asked);
    // The condition never holds, so this just runs the queue for 100 ms and gives a callback
    // queued by mistake the time to arrive.
    SrvWaitFor([] { return false; }, 100);
    EXPECT_FALSE(called);
    EXPECT_EQ(UpdateLeftovers(slow), QStringList());
    EXPECT_FALSE(QFile::exists(slow));
}
