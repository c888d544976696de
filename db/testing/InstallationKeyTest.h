#pragma once
// A test with its own installation key: no QEV_FILE_KEY, and the key file in the test's temporary folder
// (written there on first use). The setting in force before the test is put back afterwards.

#include "db/uFileEncryption.h"
#include "platform/testing/TempDir.h"

#include <QByteArray>

class TInstallationKeyTest : public TTempDirTest {
protected:
    // The built-in key of earlier versions, to seal data as they did.
    static QByteArray BuiltInKey()
    {
        return QByteArray::fromHex("0b9bc5c87dde66325672a149c16fe87219e46135eb5c1acf978041e868093d64");
    }
    void SetUp() override
    {
        FSavedKey = qgetenv(TFileEncryption::KeyVariableName);
        qunsetenv(TFileEncryption::KeyVariableName);
        TFileEncryption::SetKeyFolder(Temp.Path());
    }
    void TearDown() override
    {
        TFileEncryption::SetKeyFolder(QString());
        if (!FSavedKey.isEmpty())
            qputenv(TFileEncryption::KeyVariableName, FSavedKey);
    }

private:
    QByteArray FSavedKey;
};
