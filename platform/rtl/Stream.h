#pragma once
// Byte streams read and written in blocks: the abstract stream, a file stream over a POSIX descriptor and a
// memory stream. Readers of archives and data files are written against TStream so that a test can hand them
// memory and the program a file.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// A failure of reading, writing, seeking or opening a stream; the message names the file when there is one.
ARDENO_DECLARE_EXCEPTION(EStreamError, Exception);

// A file could not be opened; SystemMessage is the system's own text of the reason.
class EStreamOpenError : public EStreamError {
public:
    EStreamOpenError(const QString& AMessage, const QString& ASystemMessage) : EStreamError(AMessage), FSystemMessage(ASystemMessage) {}
    const QString& SystemMessage() const noexcept { return FSystemMessage; }

private:
    QString FSystemMessage;
};

enum class TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Up to ACount bytes; fewer only at the end of the data; 0 for ACount < 1.
    virtual std::int64_t Read(void* ABuffer, std::int64_t ACount) = 0;
    virtual std::int64_t Write(const void* ABuffer, std::int64_t ACount) = 0;
    // The new position from the beginning.
    virtual std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) = 0;
    virtual std::int64_t GetSize();

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t APosition) { Seek(APosition, TSeekOrigin::soBeginning); }
    // Exactly ACount bytes, else EStreamError.
    void ReadBuffer(void* ABuffer, std::int64_t ACount);
    void WriteBuffer(const void* ABuffer, std::int64_t ACount);
};

class TFileStream : public TStream {
public:
    enum class TMode : std::uint8_t { fmOpenRead, fmCreate };
    // fmOpenRead: an existing file for reading; fmCreate: created (mode 0600) or emptied, for writing.
    // Raises EStreamOpenError "Nie można otworzyć pliku %s: %s" with the system's message.
    TFileStream(const QString& AFileName, TMode AMode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* ABuffer, std::int64_t ACount) override;
    std::int64_t Write(const void* ABuffer, std::int64_t ACount) override;
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
    std::int64_t GetSize() override;
    // Up to ACount bytes at AOffset without moving the position.
    std::int64_t ReadAt(std::int64_t AOffset, void* ABuffer, std::int64_t ACount);
    // Writes the file's data through to the disk.
    void Flush();
    const QString& FileName() const { return FFileName; }

private:
    [[noreturn]] void Fail(const QString& AAction) const;
    QString FFileName;
    int FHandle = -1;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& AData) : FData(AData) {}
    std::int64_t Read(void* ABuffer, std::int64_t ACount) override;
    std::int64_t Write(const void* ABuffer, std::int64_t ACount) override;
    std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
    std::int64_t GetSize() override { return FData.size(); }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
    std::int64_t FPosition = 0;
};
