// Time from the start of the program to its sign-in window drawn on the screen, on a database and
// connection file made by a first start in a private folder, beside its reference: one derivation of the
// connection file's key (600,000 PBKDF2 rounds), which the start pays once by design. The real sign-in
// step runs; its window is closed with "Anuluj" once it has been painted. Then real launches: this program
// started again as a child process on the same folder with every module wired as the executable wires them,
// timed from its start to its sign-in window painted, with what is resident then and how many shared libraries
// it mapped, beside a child that only starts Qt; then the program itself as scripts/build builds it (preset
// default, or --program <file>), whose resident size at its sign-in window on X is the goal (<= 55 MiB); last,
// where the resident pages of one more launch of this bench's child lie, per mapped file.

#include "app/uVerbilWiring.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "db/uAppDataDirectory.h"
#include "db/uFileEncryption.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilSignIn.h"
#include "ui/uAppDialogs.h"
#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <vector>

namespace {

// Notes the first paint of the sign-in window, then presses its cancel button.
class TShownLoginWatch : public QObject {
public:
    TShownLoginWatch(TfrmLogin* AForm, std::function<void()> AOnShown) : QObject(AForm), FForm(AForm), FOnShown(std::move(AOnShown)) {}

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (!FSeen && AObject == FForm && AEvent->type() == QEvent::Paint && FForm->isVisible()) {
            FSeen = true;
            FOnShown();
            TfrmLogin* form = FForm;
            QTimer::singleShot(0, form, [form] { form->CancelButton()->click(); });
        }
        return false;
    }

private:
    TfrmLogin* FForm;
    std::function<void()> FOnShown;
    bool FSeen = false;
};

// "<resident KiB> <shared libraries mapped>" of this process, as a child reports it.
QByteArray StbProcessFigures()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 rss = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf('/');
            if (at >= 0 && line.indexOf(".so", at) >= 0)
                libraries.insert(line.mid(at));
        }
    return QByteArray::number(rss) + ' ' + QByteArray::number(libraries.size());
}

bool StbWithMap = false;

// What is resident, summed per mapped file ("[heap]", "[anon]" and the like for the rest), the largest first.
void StbPrintResidentMap()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    struct TPart {
        qint64 Rss = 0;
        qint64 Dirty = 0;
    };
    QHash<QByteArray, TPart> parts;
    QByteArray current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.value(0).contains('-') && !fields.value(0).endsWith(':')) {
            current = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray("[anon]");
            continue;
        }
        if (fields.value(0) == "Rss:")
            parts[current].Rss += fields.value(1).toLongLong();
        else if (fields.value(0) == "Private_Dirty:")
            parts[current].Dirty += fields.value(1).toLongLong();
    }
    std::vector<std::pair<QByteArray, TPart>> sorted;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        sorted.emplace_back(it.key(), it.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto& A, const auto& B) { return A.second.Rss > B.second.Rss; });
    qint64 rest = 0, restDirty = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i < 30)
            std::printf("  %8lld KiB resident, %8lld KiB private dirty  %s\n", static_cast<long long>(sorted[i].second.Rss),
                        static_cast<long long>(sorted[i].second.Dirty), sorted[i].first.constData());
        else {
            rest += sorted[i].second.Rss;
            restDirty += sorted[i].second.Dirty;
        }
    }
    std::printf("  %8lld KiB resident, %8lld KiB private dirty  the other %zu mappings\n", static_cast<long long>(rest),
                static_cast<long long>(restDirty), sorted.size() > 30 ? sorted.size() - 30 : 0);
}

void StbReport()
{
    std::printf("shown %s\n", StbProcessFigures().constData());
    if (StbWithMap)
        StbPrintResidentMap();
    std::fflush(stdout);
}

struct TStbLaunch {
    double Ms = -1;
    double RssMib = 0;
    int Libraries = 0;
};

// One child: wall time from its start to its "shown" line, and the figures it gave.
TStbLaunch StbLaunch(const QStringList& AArguments)
{
    TStbLaunch r;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), AArguments);
    QByteArray out;
    while (!out.contains('\n') && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    const qsizetype at = out.indexOf("shown ");
    if (at < 0)
        return r;
    const QList<QByteArray> parts = out.mid(at + 6).split('\n').value(0).split(' ');
    r.Ms = ms;
    r.RssMib = parts.value(0).toDouble() / 1024.0;
    r.Libraries = parts.value(1).toInt();
    return r;
}

// The program itself, as scripts/build builds it and scripts/run starts it: it prints nothing, so its sign-in
// window is taken as painted once it sits waiting, with no processor time and the same resident size for half
// a second, its window on the screen. Then it is ended.
qint64 StbProcTicks(qint64 APid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

qint64 StbProcRssKib(qint64 APid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TStbLaunch StbProgramLaunch(const QString& AProgram)
{
    TStbLaunch r;
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(AProgram, {});
    if (!child.waitForStarted(10000))
        return r;
    const qint64 pid = child.processId();
    qint64 ticks = -2, rss = -2;
    double since = -1;
    while (clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        const qint64 t = StbProcTicks(pid), m = StbProcRssKib(pid);
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (t < 0 || m < 0)
            break;
        if (t != ticks || m != rss) {
            ticks = t;
            rss = m;
            since = now;
        } else if (now - since >= 500) {
            r.Ms = since;
            r.RssMib = static_cast<double>(m) / 1024.0;
            break;
        }
        child.waitForFinished(20);
    }
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(10000);
    }
    return r;
}

int StbMain(int argc, char** argv);

// A private Xvfb, so that a machine without a display still measures on the X platform the users have: its
// display number once it is ready, or -1 when Xvfb is not there or did not start.
pid_t StbXvfb = -1;

int StbStartXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    StbXvfb = pid;
    return display;
}

void StbStopXvfb()
{
    if (StbXvfb <= 0)
        return;
    kill(StbXvfb, SIGTERM);
    waitpid(StbXvfb, nullptr, 0);
    StbXvfb = -1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = argc > 1 && (std::strcmp(argv[1], "--bare") == 0 || std::strcmp(argv[1], "--launch") == 0);
    if (!child && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        const int display = StbStartXvfb();
        if (display >= 0)
            qputenv("DISPLAY", ":" + QByteArray::number(display));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int result = StbMain(argc, argv);
    StbStopXvfb();
    return result;
}

namespace {

int StbMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    StbWithMap = arguments.contains(QLatin1String("--map"));
    if (arguments.value(1) == QLatin1String("--bare")) {
        StbReport();
        return 0;
    }
    if (arguments.value(1) == QLatin1String("--launch") && arguments.size() >= 4) {
        // A child: the program's start wired as its executable wires it, on the parent's folder, reporting once its
        // sign-in window is painted.
        WireVerbilModulesAfterSignIn();
        SetAppDataDirectory(arguments.at(2));
        qputenv("QEV_LOG_DIRECTORY", arguments.at(2).toUtf8());
        SetAppDialogHandler([](const TAppDialogOptions& AOptions) {
            std::printf("unexpected dialog: %s\n", qPrintable(AOptions.Message));
            return int(mrCancel);
        });
        RegisterVerbilSignIn();
        TfrmLogin::BeforeShowHook() = [](TfrmLogin* AForm) { AForm->installEventFilter(new TShownLoginWatch(AForm, StbReport)); };
        TVerbilSession& session = VerbilSession();
        session.ConfigFileName = arguments.at(3);
        StartProgram(session);
        CloseSession(session);
        TfrmLogin::BeforeShowHook() = nullptr;
        SetAppDialogHandler(nullptr);
        return 0;
    }
    std::printf("platform: %s%s\n", qPrintable(QGuiApplication::platformName()),
                StbXvfb > 0 ? qPrintable(QStringLiteral(" under a private Xvfb (DISPLAY=%1)").arg(qEnvironmentVariable("DISPLAY")))
                : qEnvironmentVariableIsEmpty("DISPLAY") ? "" : qPrintable(QStringLiteral(" (DISPLAY=%1)").arg(qEnvironmentVariable("DISPLAY"))));
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    SetAppDataDirectory(folder.path());
    qputenv("QEV_LOG_DIRECTORY", folder.path().toUtf8());
    qunsetenv(TFileEncryption::KeyVariableName);
    SetAppDialogHandler([](const TAppDialogOptions& AOptions) {
        std::printf("unexpected dialog: %s\n", qPrintable(AOptions.Message));
        return int(mrCancel);
    });

    const int rounds = 7;
    QElapsedTimer clock;
    double atLogin = -1;
    std::uint64_t derivations = 0;
    std::uint64_t derivationsBefore = 0;
    RegisterVerbilSignIn();
    TfrmLogin::BeforeShowHook() = [&](TfrmLogin* AForm) {
        AForm->installEventFilter(new TShownLoginWatch(AForm, [&] {
            atLogin = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            derivations = TFileEncryption::DerivationCount() - derivationsBefore;
        }));
    };

    // The first start makes the key, the connection file and the database.
    TVerbilSession& session = VerbilSession();
    clock.start();
    StartProgram(session);
    const QString config = session.ConfigFileName;
    CloseSession(session);
    if (atLogin < 0) {
        std::printf("the first start did not show the sign-in window\n");
        return 1;
    }
    std::printf("first start to the sign-in window shown: %.1f ms (key file, connection file, database and schema made)\n", atLogin);

    // Each start is followed by its reference, so that both see the same load of the machine; the start
    // without the derivation is the median of the rounds' own differences.
    std::vector<double> starts, derivationTimes, rest;
    const QByteArray secret(32, 'k'), salt(16, 's');
    for (int i = 0; i < rounds; ++i) {
        session.ConfigFileName = config;
        derivationsBefore = TFileEncryption::DerivationCount();
        atLogin = -1;
        clock.start();
        StartProgram(session);
        CloseSession(session);
        if (atLogin < 0) {
            std::printf("the start did not show the sign-in window\n");
            return 1;
        }
        starts.push_back(atLogin);
        clock.start();
        TFileEncryption::Pbkdf2Sha256(secret, salt, TFileEncryption::Iterations, 32);
        derivationTimes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        rest.push_back(starts.back() - static_cast<double>(derivations) * derivationTimes.back());
    }
    const double start = BenchMedian(starts);
    const double derivation = BenchMedian(derivationTimes);
    const double without = BenchMedian(rest);
    std::printf("later start to the sign-in window shown: median %.1f ms over %d starts, %llu key derivation(s) per start\n",
                start, rounds, static_cast<unsigned long long>(derivations));
    if (without > 0)
        std::printf("reference, one key derivation (%u rounds): median %.1f ms; the start without it: median %.1f ms\n",
                    TFileEncryption::Iterations, derivation, without);
    else
        std::printf("reference, one key derivation (%u rounds): median %.1f ms; the rest of the start is below what this machine's "
                    "load lets the bench tell apart\n",
                    TFileEncryption::Iterations, derivation);
    TfrmLogin::BeforeShowHook() = nullptr;

    // Real launches, each beside a child that starts Qt and stops.
    std::vector<double> launches, bare, rss, bareRss;
    int libraries = 0, bareLibraries = 0;
    for (int i = 0; i < rounds; ++i) {
        const TStbLaunch l = StbLaunch({QStringLiteral("--launch"), folder.path(), config});
        const TStbLaunch b = StbLaunch({QStringLiteral("--bare")});
        if (l.Ms < 0 || b.Ms < 0) {
            std::printf("a launched child did not report its window\n");
            return 1;
        }
        launches.push_back(l.Ms);
        rss.push_back(l.RssMib);
        libraries = l.Libraries;
        bare.push_back(b.Ms);
        bareRss.push_back(b.RssMib);
        bareLibraries = b.Libraries;
    }
    std::printf("real launch, a child process to its sign-in window painted: median %.1f ms over %d launches; resident %.1f MiB, "
                "%d shared libraries mapped\n",
                BenchMedian(launches), rounds, BenchMedian(rss), libraries);
    std::printf("reference, a child that only starts Qt's GUI: median %.1f ms; resident %.1f MiB, %d shared libraries mapped\n",
                BenchMedian(bare), BenchMedian(bareRss), bareLibraries);
    // The program as scripts/build builds it, copied into a folder of its own so that its first start makes its
    // key, connection file and database there; the goal is its figure on X.
    const int program = arguments.indexOf(QLatin1String("--program"));
    const QString built = program > 0 ? arguments.value(program + 1) : QStringLiteral(ARDENO_SOURCE_DIR "/build/default/bin/Verbil");
    QTemporaryDir programFolder;
    const QString copy = programFolder.filePath(QStringLiteral("Verbil"));
    double goalFigure = BenchMedian(rss);
    QString goalWhat = QStringLiteral("this bench's own launches");
    if (QFileInfo::exists(built) && programFolder.isValid() && QFile::copy(built, copy)) {
        qputenv("QEV_LOG_DIRECTORY", programFolder.path().toUtf8());
        const TStbLaunch first = StbProgramLaunch(copy);
        std::vector<double> programMs, programRss;
        for (int i = 0; i < rounds && first.Ms >= 0; ++i) {
            const TStbLaunch l = StbProgramLaunch(copy);
            if (l.Ms < 0)
                break;
            programMs.push_back(l.Ms);
            programRss.push_back(l.RssMib);
        }
        qputenv("QEV_LOG_DIRECTORY", folder.path().toUtf8());
        if (CheckBenchReference(first.Ms >= 0 && programMs.size() == std::size_t(rounds),
                                QStringLiteral("%1 did not come to rest at its sign-in window").arg(built))) {
            std::printf("the program as scripts/build builds it (%s), started as scripts/run starts it: first start at rest after "
                        "%.0f ms, %.1f MiB; later starts at rest at the sign-in window: median %.0f ms, resident %.1f MiB\n",
                        qPrintable(built), first.Ms, first.RssMib, BenchMedian(programMs), BenchMedian(programRss));
            goalFigure = BenchMedian(programRss);
            goalWhat = QStringLiteral("the program as scripts/build builds it");
        }
    } else
        std::printf("the program as scripts/build builds it is not there (%s): scripts/build, or --program <file>; the goal is "
                    "checked on this bench's own launches\n",
                    qPrintable(built));
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    std::printf("goal: resident <= 55 MiB at the sign-in window on X (xcb): %s %.1f MiB%s\n", qPrintable(goalWhat), goalFigure,
                onX ? "" : " (not measured on X: no Xvfb)");
    if (CheckBenchReference(onX, QStringLiteral("no X server (Xvfb) to measure on")))
        CheckBenchGoal(goalFigure <= 55, QStringLiteral("%1 has %2 MiB resident at its sign-in window, over 55").arg(goalWhat).arg(goalFigure, 0, 'f', 1));
    // Where the resident pages of one more launch lie.
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch"), folder.path(), config, QStringLiteral("--map")});
        child.waitForFinished(60000);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf('\n', out.indexOf("shown "));
        if (at >= 0)
            std::printf("resident at the sign-in window, by mapping:\n%s", out.mid(at + 1).constData());
    }
    SetAppDialogHandler(nullptr);
    SetAppDataDirectory(QString());
    return BenchExitCode();
}

} // namespace
