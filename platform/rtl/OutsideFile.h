#pragma once
// Files that come from outside the program (chosen by the user, downloaded, shared): read whole, but only
// a regular file and only up to a cap, so that /dev/zero, a FIFO or a huge file never hangs or floods
// the program. Every reader of such files goes through here.

#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>

// Why a file was not read: Reason is the short Polish cause ("plik nie istnieje", "to nie jest zwykły
// plik", "plik ma więcej niż 10 MiB", ...), Message the whole sentence with the file's name.
class EOutsideFileError : public EStreamError {
public:
    EOutsideFileError(const QString& AMessage, const QString& AReason) : EStreamError(AMessage), FReason(AReason) {}
    const QString& Reason() const noexcept { return FReason; }

private:
    QString FReason;
};

// Polish text of a system error number (errno), for messages shown to the user.
QString SystemErrorText(int AErrno);

// The cap as the messages give it: whole MiB when it is a multiple of 1 MiB, else bytes.
QString OutsideFileSizeText(qint64 ABytes);

// The whole contents of a regular file of at most AMaxBytes bytes. The file is opened without blocking
// and checked on the open descriptor, so a FIFO or device put in its place after a check is refused
// too; a file that grows past the cap while read is refused. Raises EOutsideFileError.
QByteArray ReadOutsideFile(const QString& AFileName, qint64 AMaxBytes);

// The same file read piece by piece, for readers that must not hold a large file whole: opened and checked
// as ReadOutsideFile does; Read raises EOutsideFileError on a read error or when the file grows past the cap.
class TOutsideFileStream {
public:
    TOutsideFileStream(const QString& AFileName, qint64 AMaxBytes);
    ~TOutsideFileStream();
    TOutsideFileStream(const TOutsideFileStream&) = delete;
    TOutsideFileStream& operator=(const TOutsideFileStream&) = delete;

    qint64 Size() const { return FSize; } // when opened
    // Up to ASize bytes into ABuffer; 0 at the end.
    qint64 Read(char* ABuffer, qint64 ASize);

private:
    QString FFileName;
    qint64 FMaxBytes;
    qint64 FSize = 0;
    qint64 FDone = 0;
    int FFd = -1;
};
