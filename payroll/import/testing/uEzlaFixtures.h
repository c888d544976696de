#pragma once
// The committed e-ZLA fixtures (synthetic persons) of payroll/import/tests/data, for the tests of every
// library above the readers; the test target defines ARDENO_SOURCE_DIR.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#ifdef ARDENO_SOURCE_DIR
inline QString EzlaFixturePath(const char* AName)
{
    return QStringLiteral(ARDENO_SOURCE_DIR "/payroll/import/tests/data/") + QString::fromLatin1(AName);
}

inline QByteArray EzlaFixture(const char* AName)
{
    QFile f(EzlaFixturePath(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName;
    return f.readAll();
}
#endif
