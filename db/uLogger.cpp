#include "db/uLogger.h"
#include "platform/rtl/OutsideFile.h"

#include "db/uAppDataDirectory.h"
#include "platform/data/DbErrors.h"
#include "platform/net/NetError.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ARDENO_DECLARE_EXCEPTION(ELogWriteError, Exception);

constexpr int LogAttempts = 6;
constexpr unsigned long LogRetryPauseMs = 250;

std::atomic<qint64> GLogMaxFileSize{LogDefaultMaxFileSize};

QMutex& LogLock()
{
    static QMutex lock;
    return lock;
}

const QString& LogProgramName()
{
    static const QString name = ExeBaseName();
    return name;
}

QString LogLevelText(TLogLevel ALevel)
{
    switch (ALevel) {
    case TLogLevel::llDebug:
        return QStringLiteral("DIAGNOSTYKA");
    case TLogLevel::llInfo:
        return QStringLiteral("INFORMACJA");
    case TLogLevel::llWarning:
        return QStringLiteral("OSTRZEŻENIE");
    case TLogLevel::llError:
        return QStringLiteral("BŁĄD");
    }
    return QString();
}

// A line break inside a message would let it pose as further entries, and other control characters (escape
// sequences, backspaces, Unicode line separators) could hide or rewrite text in a terminal or a viewer:
// every entry stays on one line of visible characters. The backslash is escaped too, so a message holding
// the text "\\n" cannot pass for an escaped line break.
QString LogEscapeMessage(const QString& AMessage)
{
    QString text;
    text.reserve(AMessage.size());
    for (QChar c : AMessage) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            text += QLatin1String("\\\\");
        else if (u == u'\r')
            text += QLatin1String("\\r");
        else if (u == u'\n')
            text += QLatin1String("\\n");
        else if (u == u'\t')
            text += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            text += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            text += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QString LogSystemErrorText(int AError)
{
    return SystemErrorText(AError);
}

void LogSetAsideIfNeeded(const QString& APath, qint64 ALineBytes)
{
    const QByteArray native = QFile::encodeName(APath);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || st.st_size <= 0
        || st.st_size + ALineBytes <= GLogMaxFileSize.load())
        return;
    const QString base = APath.endsWith(QLatin1String(".log")) ? APath.chopped(4) : APath;
    const QString stamped = base + QLatin1Char('_') + NowQDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stamped + QStringLiteral(".log");
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = Format(QStringLiteral("%s-%d.log"), stamped, i);
    const QByteArray targetNative = QFile::encodeName(target);
    // Never replaces a set-aside file that appeared since the name was chosen.
    int rc = ::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, targetNative.constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL)
        rc = ::rename(native.constData(), targetNative.constData());
    if (rc != 0)
        throw ELogWriteError(Format(QStringLiteral("Nie można utworzyć kopii pliku logu \"%s\": %s"), target,
                                    LogSystemErrorText(errno)));
}

void LogWriteAll(int AFd, const QByteArray& AData)
{
    qint64 done = 0;
    while (done < AData.size()) {
        const ssize_t n = ::write(AFd, AData.constData() + done, static_cast<size_t>(AData.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ELogWriteError(LogSystemErrorText(errno));
        }
        done += n;
    }
}

void LogAppendOnce(const QString& APath, const QByteArray& ALine)
{
    const QString folder = QFileInfo(APath).absolutePath();
    if (!QFileInfo(folder).isDir() && !ForcePrivateDirectories(folder))
        throw ELogWriteError(Format(QStringLiteral("Nie można utworzyć katalogu \"%s\"."), folder));
    LogSetAsideIfNeeded(APath, ALine.size());
    const int fd = ::open(QFile::encodeName(APath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ELogWriteError(LogSystemErrorText(errno));
    try {
        // Another writer holding the file fails this attempt; the caller tries again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            throw ELogWriteError(LogSystemErrorText(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throw ELogWriteError(LogSystemErrorText(errno));
        LogWriteAll(fd, st.st_size == 0 ? QByteArray("\xEF\xBB\xBF") + ALine : ALine);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw ELogWriteError(LogSystemErrorText(errno));
}

bool LogAppend(const QByteArray& ALine)
{
    const QString path = LogFilePath();
    for (int attempt = 0; attempt < LogAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(LogRetryPauseMs);
        try {
            LogAppendOnce(path, ALine);
            return true;
        } catch (const Exception&) {
            // The attempt failed; the next one may succeed (a folder appears, a lock is released).
        }
    }
    return false;
}

bool LogFormatted(TLogLevel ALevel, const QString& AFormat, const QVariantList& AArgs)
{
    QString message;
    try {
        message = Format(AFormat, AArgs);
    } catch (const Exception& e) {
        message = AFormat + QStringLiteral(" [błąd formatu komunikatu: ") + e.Message() + QLatin1Char(']');
    } catch (const std::exception&) {
        return false; // logging never raises, not even when out of memory
    }
    return WriteLog(ALevel, message);
}

} // namespace

QString LogFilePath()
{
    QString folder = qEnvironmentVariable("QEV_LOG_DIRECTORY").trimmed();
    if (folder.isEmpty())
        folder = AppDataDirectory();
    return QDir(folder).filePath(LogProgramName() + QStringLiteral(".log"));
}

void SetLogMaxFileSize(qint64 ABytes)
{
    GLogMaxFileSize.store(ABytes > 0 ? ABytes : LogDefaultMaxFileSize);
}

bool WriteLog(TLogLevel ALevel, const QString& AMessage)
{
    try {
        const QDateTime at = NowQDateTime(); // taken before waiting for the lock
        QMutexLocker locker(&LogLock());
        const QString line = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [")
                             + LogLevelText(ALevel) + QStringLiteral("] ") + LogEscapeMessage(EndSentence(AMessage))
                             + QStringLiteral("\r\n");
        return LogAppend(line.toUtf8());
    } catch (const std::exception&) {
        // Logging must never raise into its caller (e.g. out of memory while building the line).
        return false;
    }
}

bool LogInfo(const QString& AMessage)
{
    return WriteLog(TLogLevel::llInfo, AMessage);
}

bool LogWarning(const QString& AMessage)
{
    return WriteLog(TLogLevel::llWarning, AMessage);
}

bool LogError(const QString& AMessage)
{
    return WriteLog(TLogLevel::llError, AMessage);
}

bool LogInfoFmt(const QString& AFormat, const QVariantList& AArgs)
{
    return LogFormatted(TLogLevel::llInfo, AFormat, AArgs);
}

bool LogWarningFmt(const QString& AFormat, const QVariantList& AArgs)
{
    return LogFormatted(TLogLevel::llWarning, AFormat, AArgs);
}

bool LogErrorFmt(const QString& AFormat, const QVariantList& AArgs)
{
    return LogFormatted(TLogLevel::llError, AFormat, AArgs);
}

namespace {

// The data layer shows database errors in Polish; the engine's own text is kept here. Installed when
// this unit is linked in, i.e. wherever the program logs.
[[maybe_unused]] const bool GDbErrorLogInstalled = [] {
    SetDbErrorLogHook([](TDbErrorKind AKind, const QString& AText) {
        const QString line = QStringLiteral("Błąd bazy danych: ") + AText;
        if (AKind == TDbErrorKind::Busy)
            LogWarning(line);
        else
            LogError(line);
    });
    SetNetErrorLogHook([](const QString& AText) { LogWarning(QStringLiteral("Błąd połączenia sieciowego: ") + AText); });
    SetLibraryTextLogHook([](const QString& APolish, const QString& AOriginal) {
        LogWarning(QStringLiteral("Komunikat biblioteki: ") + AOriginal + QStringLiteral(" (pokazano: ") + APolish + u')');
    });
    return true;
}();

} // namespace
