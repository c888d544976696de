#pragma once
// A nameless file of this user in the temporary folder, gone when closed: the white list's large passes
// keep what does not fit their memory there. -1 when none can be made.

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

inline int WhiteListSpillFile()
{
    // Qt gives an empty path for a temporary folder that does not exist: never the root instead.
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    if (folder.isEmpty())
        return -1;
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        QByteArray name = folder + "/spill-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    return fd;
}
