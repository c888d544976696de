#pragma once
// A fixture for tests of the registry clients: no proxy of the environment (the fakes are on loopback), the
// program log and the per-user registry in a private folder, and the log's text for checking what was written.

#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <functional>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

// A NIP with a valid check digit: APrefix and the first fitting number from AIndex * 13 on, 10 digits in all.
// The register also refuses a zero second and third digit, hence the default prefix.
inline QString RegistryTestNip(int AIndex, const QString& APrefix = QStringLiteral("77"))
{
    for (int n = AIndex * 13;; ++n) {
        const QString nip = APrefix + QStringLiteral("%1").arg(n, 9 - static_cast<int>(APrefix.size()), 10, QLatin1Char('0'));
        const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += nip[i].digitValue() * weights[i];
        if (sum % 11 != 10)
            return nip + QString::number(sum % 11);
    }
}

class TRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY",
                                 "QEV_LOG_DIRECTORY", "QEV_GUS_USER_KEY", "QEV_CEIDG_TOKEN"}) {
            if (qEnvironmentVariableIsSet(name))
                FSaved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        FRegistryFile = TUserRegistry::FilePath();
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("rejestr.ini")));
    }
    void TearDown() override
    {
        TUserRegistry::SetFilePath(FRegistryFile);
        for (const char* name : {"QEV_LOG_DIRECTORY", "QEV_GUS_USER_KEY", "QEV_CEIDG_TOKEN"})
            qunsetenv(name);
        for (const auto& saved : FSaved)
            qputenv(saved.first.constData(), saved.second);
    }
    // Runs ABody(thread number) on that many threads at once and waits for them.
    static void RunOnThreads(int ACount, const std::function<void(int)>& ABody)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < ACount; ++t)
            threads.emplace_back(ABody, t);
        for (auto& t : threads)
            t.join();
    }
    // Everything the program log holds so far.
    QString LogText() const
    {
        QString text;
        const QStringList names = QDir(Temp.Path()).entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString& name : names) {
            QFile log(Temp.FilePath(name));
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

    TTempDir Temp;

private:
    QList<QPair<QByteArray, QByteArray>> FSaved;
    QString FRegistryFile;
};
