#pragma once
// The libraries under the program speak English (Qt's errorString(), libxml2's reasons): the user reads a
// Polish text and the library's own goes to the log, through a hook that the program's log installs (this
// layer sits below the log).

#include <QString>
#include <functional>

class QIODevice;

using TLibraryTextLogHook = std::function<void(const QString& APolish, const QString& AOriginal)>;
void SetLibraryTextLogHook(TLibraryTextLogHook AHook);
// Hands the library's text to the log beside the Polish one shown instead; nothing when they are the same.
void LogLibraryText(const QString& APolish, const QString& AOriginal);

// A library's error text in Polish: the system's own error texts ("No such file or directory") are known,
// any other text gives AFallback. The original goes to the log.
QString LibraryErrorText(const QString& AOriginal, const QString& AFallback);
// The last error of a Qt device (a file, a temporary or saved file, a process, a socket) in Polish; a file's
// error without a system text is told by its kind (reading, writing, opening...).
QString DeviceErrorText(const QIODevice& ADevice);
