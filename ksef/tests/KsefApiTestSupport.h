#pragma once
// The message of what a call raises, for comparing whole Polish messages in one line.

#include "platform/rtl/Exception.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Runs the openssl command-line tool; the test fails when it does not succeed.
inline QByteArray RunOpenSsl(const QStringList& AArgs, const QByteArray& AInput = {})
{
    QProcess process;
    process.start(QStringLiteral("openssl"), AArgs);
    EXPECT_TRUE(process.waitForStarted(10000)) << "openssl is installed by scripts/setup";
    process.write(AInput);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Requests to a loopback fake never go through a proxy of the environment.
class KsefLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
            if (qEnvironmentVariableIsSet(name))
                FSavedProxies.append({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& s : FSavedProxies)
            qputenv(s.first, s.second);
    }

private:
    QList<QPair<const char*, QByteArray>> FSavedProxies;
};
