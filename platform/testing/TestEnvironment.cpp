#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

void PrepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/ardeno-runtime-%1").arg(getuid());
        QDir().mkpath(dir);
        ::chmod(dir.toLocal8Bit().constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QEV Software"));
}

QString TestArtifactsDir()
{
    QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(dir);
    return dir;
}
