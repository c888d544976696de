/*
 * Turns the error texts of Qt and the system into Polish ones and hands the originals to a log
 * hook. A text is looked up in a table of strerror() strings that leads back to the errno value,
 * which SystemErrorText then words in Polish; a text not found there gets the caller's fallback.
 * DeviceErrorText prepares a fallback from the device and goes on through LibraryErrorText, so
 * both ways end in the same logging step.
 */
#include "platform/rtl/LibraryText.h"

#include "platform/rtl/OutsideFile.h"

#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

namespace {

// Guards gLibraryTextHook, which may be replaced while another thread is logging.
QMutex gLibraryTextHookLock;
TLibraryTextLogHook gLibraryTextHook;

// The system's English texts of the errors SystemErrorText knows, as Qt passes them on.
const QHash<QString, int>& LibrarySystemTexts()
{
    // Built once, on the first call. The keys are whole strerror() texts, so a lookup needs an
    // exact match.
    static const QHash<QString, int> texts = [] {
        QHash<QString, int> map;
        for (int e : {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EISDIR, ENOTDIR, EEXIST, EIO, ENAMETOOLONG, ELOOP, EMFILE,
                      ENFILE, ENOMEM, EFBIG, EBUSY, ETXTBSY, EAGAIN, EXDEV, ENOTEMPTY, ENXIO, ENODEV, EINVAL})
            map.insert(QString::fromLocal8Bit(std::strerror(e)), e);
        return map;
    }();
    return texts;
}

QString LibraryFileErrorKindText(QFileDevice::FileError AError)
{
    switch (AError) {
    case QFileDevice::ReadError: return QStringLiteral("błąd odczytu pliku");
    case QFileDevice::WriteError: return QStringLiteral("błąd zapisu pliku");
    case QFileDevice::FatalError: return QStringLiteral("poważny błąd pliku");
    case QFileDevice::ResourceError: return QStringLiteral("brak zasobów systemu (miejsca na dysku lub pamięci)");
    case QFileDevice::OpenError: return QStringLiteral("nie można otworzyć pliku");
    case QFileDevice::AbortError: return QStringLiteral("przerwano działanie na pliku");
    case QFileDevice::TimeOutError: return QStringLiteral("przekroczono czas działania na pliku");
    case QFileDevice::RemoveError: return QStringLiteral("nie można usunąć pliku");
    case QFileDevice::RenameError: return QStringLiteral("nie można zmienić nazwy pliku");
    case QFileDevice::PositionError: return QStringLiteral("nie można przejść do miejsca w pliku");
    case QFileDevice::ResizeError: return QStringLiteral("nie można zmienić rozmiaru pliku");
    case QFileDevice::PermissionsError: return QStringLiteral("nie można ustawić praw pliku");
    case QFileDevice::CopyError: return QStringLiteral("nie można skopiować pliku");
    case QFileDevice::UnspecifiedError:
    case QFileDevice::NoError: break;
    }
    return QStringLiteral("nieznany błąd pliku");
}

} // namespace

void SetLibraryTextLogHook(TLibraryTextLogHook AHook)
{
    QMutexLocker lock(&gLibraryTextHookLock);
    gLibraryTextHook = std::move(AHook);
}

void LogLibraryText(const QString& APolish, const QString& AOriginal)
{
    if (AOriginal.isEmpty() || AOriginal == APolish)
        return;
    // The hook is copied under the lock and called after its release: QMutex is not recursive, so
    // a hook that itself logs a library text or sets a new hook would otherwise deadlock.
    TLibraryTextLogHook hook;
    {
        QMutexLocker lock(&gLibraryTextHookLock);
        hook = gLibraryTextHook;
    }
    if (hook)
        hook(APolish, AOriginal);
}

QString LibraryErrorText(const QString& AOriginal, const QString& AFallback)
{
    // Trimmed because the table matches whole strings only. An empty text gives AFallback and logs
    // nothing.
    const QString original = AOriginal.trimmed();
    const auto known = LibrarySystemTexts().constFind(original);
    const QString polish = known != LibrarySystemTexts().cend() ? SystemErrorText(*known) : AFallback;
    LogLibraryText(polish, original);
    return polish;
}

QString DeviceErrorText(const QIODevice& ADevice)
{
    const QString original = ADevice.errorString().trimmed();
    const auto* file = qobject_cast<const QFileDevice*>(&ADevice);
    QString fallback = file ? LibraryFileErrorKindText(file->error()) : QStringLiteral("błąd urządzenia wejścia-wyjścia");
    // Qt appends the system's text to some of its own ("Cannot open /x: No such file or directory").
    const qsizetype colon = original.lastIndexOf(QLatin1String(": "));
    // For "Cannot open /x: No such file or directory" the part after the last ": " is in the table
    // and gives the ENOENT text. The last colon is taken since a path may contain ": " too. When
    // the tail is unknown, the text for the error kind stays.
    if (colon >= 0) {
        const auto known = LibrarySystemTexts().constFind(original.mid(colon + 2));
        if (known != LibrarySystemTexts().cend())
            fallback = SystemErrorText(*known);
    }
    // The full text goes in, not just its tail, so the log keeps the path. If the full text is
    // itself a system text, that wins over the fallback.
    return LibraryErrorText(original, fallback);
}
