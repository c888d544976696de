/*
 * Creates the folder on construction or throws, so a constructed object has a usable path;
 * FilePath creates no file.
 */
#include "platform/testing/TempDir.h"

TTempDir::TTempDir() : FDir(QDir::tempPath() + QStringLiteral("/ardeno-test-XXXXXX"))
{
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    FPath = FDir.path();
}

QString TTempDir::FilePath(const QString& AName) const
{
    return FDir.filePath(AName);
}
