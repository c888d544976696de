#pragma once
// The program log: one UTF-8 text file named after the program, one line per entry.
// Logging never raises; a line that cannot be written costs six attempts and gives False.

#include "platform/rtl/Format.h"

#include <QString>
#include <QVariantList>

enum class TLogLevel { llDebug, llInfo, llWarning, llError };

inline constexpr qint64 LogDefaultMaxFileSize = 104857600; // 100 MiB

bool WriteLog(TLogLevel ALevel, const QString& AMessage);
bool LogInfo(const QString& AMessage);
bool LogWarning(const QString& AMessage);
bool LogError(const QString& AMessage);
bool LogInfoFmt(const QString& AFormat, const QVariantList& AArgs);
bool LogWarningFmt(const QString& AFormat, const QVariantList& AArgs);
bool LogErrorFmt(const QString& AFormat, const QVariantList& AArgs);

// LogInfoFmt("Zapisano %d wierszy.", count)
template <typename... Args>
    requires(!ardeno::detail::IsSingleVariantList<Args...>)
bool LogInfoFmt(const QString& AFormat, const Args&... AArgs)
{
    return LogInfoFmt(AFormat, QVariantList{ardeno::detail::ToFormatArg(AArgs)...});
}
template <typename... Args>
    requires(!ardeno::detail::IsSingleVariantList<Args...>)
bool LogWarningFmt(const QString& AFormat, const Args&... AArgs)
{
    return LogWarningFmt(AFormat, QVariantList{ardeno::detail::ToFormatArg(AArgs)...});
}
template <typename... Args>
    requires(!ardeno::detail::IsSingleVariantList<Args...>)
bool LogErrorFmt(const QString& AFormat, const Args&... AArgs)
{
    return LogErrorFmt(AFormat, QVariantList{ardeno::detail::ToFormatArg(AArgs)...});
}

// The file the next line goes to: QEV_LOG_DIRECTORY (trimmed) or the program's data folder,
// joined with the program's name and ".log".
QString LogFilePath();

// A file that would grow past this size is set aside first. Tests lower it; 0 restores the default.
void SetLogMaxFileSize(qint64 ABytes);
