/*
 * Checks that TakeSecretEnvironment takes the named variables out of the process environment while
 * SecretEnvironmentValue can still read them and AddSecretEnvironment can put them into the
 * environment of a restart.
 */
#include "platform/rtl/SecretEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(SecretEnvironmentTest, TakenSecretsReachNoChildButTheProgramAndItsRestart)
{
    // Three states: a value, set but empty, and not set. The last two differ again in the restart
    // environment below.
    qputenv("QEV_TEST_SECRET_A", "tajne-a");
    qputenv("QEV_TEST_SECRET_B", "");
    qunsetenv("QEV_TEST_SECRET_C");
    TakeSecretEnvironment({"QEV_TEST_SECRET_A", "QEV_TEST_SECRET_B", "QEV_TEST_SECRET_C"});

    EXPECT_FALSE(qEnvironmentVariableIsSet("QEV_TEST_SECRET_A"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QEV_TEST_SECRET_B"));
    EXPECT_EQ(SecretEnvironmentValue("QEV_TEST_SECRET_A"), QByteArray("tajne-a"));
    EXPECT_EQ(SecretEnvironmentValue("QEV_TEST_SECRET_C"), QByteArray());

    QProcess child;
    // env prints the environment it inherits. The output must not be empty, or the search for the
    // secrets would pass without having looked at anything.
    child.start(QStringLiteral("/usr/bin/env"), QStringList());
    ASSERT_TRUE(child.waitForFinished(10000));
    const QByteArray seen = child.readAllStandardOutput();
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains("QEV_TEST_SECRET")) << "a child process inherits no secret";

    QProcessEnvironment restart;
    AddSecretEnvironment(restart);
    EXPECT_EQ(restart.value(QStringLiteral("QEV_TEST_SECRET_A")), QStringLiteral("tajne-a"));
    EXPECT_TRUE(restart.contains(QStringLiteral("QEV_TEST_SECRET_B")));
    EXPECT_FALSE(restart.contains(QStringLiteral("QEV_TEST_SECRET_C")));

    // A variable set again later (as tests do) is read as it is now.
    qputenv("QEV_TEST_SECRET_A", "nowe");
    EXPECT_EQ(SecretEnvironmentValue("QEV_TEST_SECRET_A"), QByteArray("nowe"));
    qunsetenv("QEV_TEST_SECRET_A");
}
