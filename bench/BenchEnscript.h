#pragma once
// The reference of the printing benches: plain text in Latin-2 through enscript -X latin2 | ps2pdf when both
// are installed, run by a shell started before the bench grew so that the child's peak memory is its own.

#include "bench/BenchReference.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

inline long PeakKb(int AWho)
{
    rusage usage{};
    getrusage(AWho, &usage);
    return usage.ru_maxrss;
}

// A shell waiting on its standard input, started while this process is still small: a child made later
// would begin as a copy of the grown bench, and its peak memory would be the bench's, not its own.
class TEarlyShell {
public:
    TEarlyShell()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        char sh[] = "sh";
        char* args[] = {sh, nullptr};
        if (posix_spawnp(&FPid, "sh", &actions, nullptr, args, environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        FInput = fds[1];
        FStartKb = PeakKb(RUSAGE_SELF);
    }
    ~TEarlyShell()
    {
        if (FInput >= 0)
            close(FInput);
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
    }
    TEarlyShell(const TEarlyShell&) = delete;
    TEarlyShell& operator=(const TEarlyShell&) = delete;

    long StartKb() const { return FStartKb; }

    // Runs one command line and waits for the shell: false when it could not run or failed. The peak is
    // the largest of the shell and the programs it ran.
    bool Run(const QByteArray& ACommand, double& AMs, long& APeakKb)
    {
        if (FPid <= 0 || FInput < 0)
            return false;
        const QByteArray script = ACommand + "\nexit $?\n";
        QElapsedTimer t;
        t.start();
        const bool written = write(FInput, script.constData(), static_cast<size_t>(script.size())) == script.size();
        close(FInput);
        FInput = -1;
        int status = 0;
        rusage usage{};
        pid_t done;
        do
            done = wait4(FPid, &status, 0, &usage);
        while (done < 0 && errno == EINTR);
        AMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        FPid = -1;
        APeakKb = usage.ru_maxrss;
        return written && done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t FPid = -1;
    int FInput = -1;
    long FStartKb = 0;
};

// Text in ISO 8859-2, the Polish letters kept; what Latin-2 lacks becomes its nearest form.
inline QByteArray ToLatin2(const QString& AText)
{
    QByteArray in = AText.toUtf8();
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    iconv_t cd = iconv_open("ISO-8859-2//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char* src = in.data();
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return {};
    out.truncate(out.size() - static_cast<qsizetype>(dstLeft));
    return out;
}

inline QByteArray ShellQuoted(const QString& APath)
{
    return "'" + APath.toLocal8Bit().replace("'", "'\\''") + "'";
}

// The same lines as plain Latin-2 text through enscript and ps2pdf: its time, pages per second, bytes and
// the child's peak memory.
inline void EnscriptReferenceRun(TEarlyShell& AShell, const QStringList& ALines, const QString& ADir)
{
    const QString enscript = QStandardPaths::findExecutable(QStringLiteral("enscript"));
    const QString ps2pdf = QStandardPaths::findExecutable(QStringLiteral("ps2pdf"));
    if (enscript.isEmpty() || ps2pdf.isEmpty()) {
        std::printf("enscript | ps2pdf: not installed (scripts/setup installs them)\n");
        FailBenchReference(QStringLiteral("enscript or ps2pdf is not installed"));
        return;
    }
    const QString text = ADir + QStringLiteral("/rows.txt");
    QFile f(text);
    if (!f.open(QIODevice::WriteOnly)) {
        FailBenchReference(QStringLiteral("cannot write ") + text);
        return;
    }
    for (const QString& l : ALines) {
        const QByteArray line = ToLatin2(l);
        if (line.isEmpty() && !l.isEmpty()) {
            std::printf("enscript | ps2pdf: the rows could not be converted to Latin-2\n");
            return;
        }
        f.write(line + '\n');
    }
    f.close();
    const QString pdf = ADir + QStringLiteral("/reference.pdf");
    const QString report = ADir + QStringLiteral("/enscript.txt");
    double ms = 0;
    long peakKb = 0;
    const bool ran = AShell.Run(ShellQuoted(enscript) + " -X latin2 -p - " + ShellQuoted(text) + " 2>" + ShellQuoted(report) + " | " +
                                    ShellQuoted(ps2pdf) + " - " + ShellQuoted(pdf),
                                ms, peakKb);
    // enscript reports "[ N pages * 1 copy ]" on its error output.
    QFile r(report);
    const QString said = r.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(r.readAll()) : QString();
    const qsizetype at = said.indexOf(QStringLiteral("[ "));
    const int pages = at >= 0 ? said.mid(at + 2).section(QLatin1Char(' '), 0, 0).toInt() : 0;
    if (!ran || pages <= 0) {
        std::printf("enscript | ps2pdf: failed: %s\n", qPrintable(said.trimmed()));
        FailBenchReference(QStringLiteral("enscript | ps2pdf did not print"));
        return;
    }
    const qint64 bytes = QFileInfo(pdf).size();
    std::printf("enscript -X latin2 | ps2pdf: %8.0f ms  %8.1f pages/s, pages %d, %lld bytes (%.0f bytes/page), peak of the child %ld kB "
                "(the bench was %ld kB when its shell started)\n",
                ms, pages / ms * 1000, pages, static_cast<long long>(bytes), double(bytes) / pages, peakKb, AShell.StartKb());
}

