#pragma once
// A stored file of many megabytes kept as ordered chunks of its bytes, each deflated on worker threads (kept
// plain where deflating gains little): the file is stored as it is written, never read a second time, and
// a tenth of its bytes goes through the database's log.

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The file's bytes a chunk holds (the last one fewer); a file of at most one chunk is stored whole.
inline constexpr qint64 KrJpkChunkBytes = 1024 * 1024;

enum class TKrJpkChunkKind { Plain = 0, Deflated = 1 };

struct TKrJpkChunk {
    qint32 Ordinal = 0;
    // Where its bytes begin in the file, and how many.
    qint64 Offset = 0;
    qint64 Length = 0;
    TKrJpkChunkKind Kind = TKrJpkChunkKind::Plain;
    // As stored.
    QByteArray Bytes;
    std::exception_ptr Failed;
};

// Deflates a plain chunk (zlib, level 1); a chunk that would keep more than 90 % of its size stays plain.
void KrJpkDeflateChunk(TKrJpkChunk& AChunk);
// The file's bytes of a stored chunk, in place; raises EKrJpkError when they are not what was stored.
void KrJpkInflateChunk(TKrJpkChunk& AChunk);

// Chunks worked on threads and taken back in the order they were pushed.
class TKrJpkChunkWork {
public:
    TKrJpkChunkWork(int AThreads, int AMaxWaiting, std::function<void(TKrJpkChunk&)> AWork);
    ~TKrJpkChunkWork();
    TKrJpkChunkWork(const TKrJpkChunkWork&) = delete;
    TKrJpkChunkWork& operator=(const TKrJpkChunkWork&) = delete;

    // Waits while AMaxWaiting chunks wait for a thread (never for a Take).
    void Push(TKrJpkChunk AChunk);
    // The next chunk in order once worked (AWait: waits for it); false when it is not ready or none is left.
    // A chunk whose work failed raises its failure.
    bool Take(TKrJpkChunk& AChunk, bool AWait);
    // Pushed and not taken.
    int Pending();

private:
    void Run();

    std::function<void(TKrJpkChunk&)> FWork;
    int FMaxWaiting;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::pair<qint32, TKrJpkChunk>> FWaiting;
    std::map<qint32, TKrJpkChunk> FDone;
    qint32 FPushed = 0;
    qint32 FTaken = 0;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};

// The bytes of a file being written, cut into chunks and deflated as they come; AStore keeps them in order,
// called on the database's thread only (Pump, Finish).
class TKrJpkChunkSpool {
public:
    explicit TKrJpkChunkSpool(std::function<void(const TKrJpkChunk&)> AStore);

    // From the one thread that writes the file.
    void Write(const char* AData, qint64 ASize);
    // Stores the chunks deflated so far.
    void Pump();
    // After the last Write: the rest stored. False when the file is at most one chunk: then it was not stored and
    // ASmall holds it whole.
    bool Finish(QByteArray& ASmall);
    qint64 Size() const { return FSize; }

private:
    void Send();
    std::function<void(const TKrJpkChunk&)> FStore;
    TKrJpkChunkWork FWork;
    QByteArray FCurrent;
    qint64 FSize = 0;
    qint32 FNext = 0;
};
