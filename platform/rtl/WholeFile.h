#pragma once
// A file the program hands to the user (an export, a declaration, a template) written whole: into a
// temporary file beside it, readable by its owner only, then renamed over the old one. A crash or a failed
// write leaves the previous complete file, never a half-written or empty one.

#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Raises EStreamError "Nie można zapisać pliku %s: %s" (the path, the system's reason); the old file stays.
void WriteWholeFile(const QString& AFileName, const QByteArray& ABytes);

// For tests: called once the temporary file holds the first half of the bytes; an exception it raises stands
// for a failure in the middle of the write. An empty hook removes it.
void SetWholeFileWriteHook(std::function<void()> AHook);
