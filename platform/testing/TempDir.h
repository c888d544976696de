#pragma once
// A private temporary folder removed at the end of the test; a fixture base for tests that write files.

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TTempDir {
public:
    TTempDir();
    const QString& Path() const { return FPath; }
    QString FilePath(const QString& AName) const;

private:
    QTemporaryDir FDir;
    QString FPath;
};

class TTempDirTest : public ::testing::Test {
protected:
    TTempDir Temp;
};
