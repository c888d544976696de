#include "platform/rtl/WholeFile.h"

#include <QSaveFile>

#include <utility>

namespace {

std::function<void()>& WholeFileWriteHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SetWholeFileWriteHook(std::function<void()> AHook)
{
    WholeFileWriteHook() = std::move(AHook);
}

void WriteWholeFile(const QString& AFileName, const QByteArray& ABytes)
{
    QSaveFile file(AFileName);
    const auto fail = [&] { throw EStreamError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, file.errorString())); };
    // The temporary file keeps an existing file's mode; owner-only is set before the first byte either way.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    const qsizetype half = ABytes.size() / 2;
    if (file.write(ABytes.constData(), half) != half)
        fail();
    if (WholeFileWriteHook())
        WholeFileWriteHook()(); // an exception leaves with the temporary file, which QSaveFile removes
    if (file.write(ABytes.constData() + half, ABytes.size() - half) != ABytes.size() - half || !file.commit())
        fail();
}
