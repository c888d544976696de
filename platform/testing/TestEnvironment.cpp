#include "platform/testing/TestEnvironment.h"

#include "platform/registry/UserRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& TestRegistryFile()
{
    static QString path;
    return path;
}

} // namespace

void PrepareTestEnvironment()
{
    // No OpenSSL clean-up at exit: a Qt pool thread can still be ending then (QThread::wait returns
    // before its thread-local destructors run), and its error state would outlive the clean-up.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/ardeno-runtime-%1").arg(getuid());
        QDir().mkpath(dir);
        ::chmod(dir.toLocal8Bit().constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // Each test process logs to a folder of its own: processes of one executable run side by side, and a
    // shared file beside the executable made them wait on each other's lock and read each other's lines.
    if (qEnvironmentVariableIsEmpty("QEV_LOG_DIRECTORY")) {
        static QTemporaryDir logs(QDir::tempPath() + QStringLiteral("/ardeno-test-log-XXXXXX"));
        if (logs.isValid())
            qputenv("QEV_LOG_DIRECTORY", logs.path().toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QEV Software"));
    // The windows keep their grids' and placements' settings in the user's registry file. One file shared
    // by every test process made them queue on its lock (seconds each under a full ctest -j) and read
    // each other's settings; each process has its own. A test may still point it elsewhere.
    static QTemporaryDir registry(QDir::tempPath() + QStringLiteral("/ardeno-test-registry-XXXXXX"));
    if (registry.isValid())
        TestRegistryFile() = registry.filePath(QStringLiteral("Rejestr.ini"));
    TUserRegistry::SetFilePath(TestRegistryFile());
}

QString TestRegistryFilePath() { return TestRegistryFile(); }

QString TestArtifactsDir()
{
    QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(dir);
    return dir;
}

bool EndedByTheStopRequest(qint64 ARequestedAt, qint64 AEndedAt, qint64 AWorkAloneMs)
{
    return AEndedAt >= ARequestedAt && AEndedAt - ARequestedAt < AWorkAloneMs / 2;
}

#if defined(__SANITIZE_ADDRESS__)
// Defaults of the sanitizer build (the asan preset), read by the sanitizer runtimes at start; the
// environment variables still override them. Leaks are reported: nothing needs suppressing today.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif
