/*
 * Cuts a file into chunks as it is written, deflates them on worker threads and hands them to the
 * store in file order. TKrJpkChunkSpool fills a chunk and pushes it to TKrJpkChunkWork, whose
 * threads work outside the lock; Take gives the results back by push number. One mutex and one
 * condition variable guard the queue, the results and the counters. Write comes first, with Pump
 * between writes, and Finish ends the file.
 */
#include "ledger/statements/uKrJpkFileChunks.h"

#include "ledger/statements/uKrJpk.h"
#include "platform/rtl/Format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Three threads deflate as fast as the writer formats; two chunks waiting bound what the file holds in memory.
constexpr int KrJpkDeflateThreads = 3;
constexpr int KrJpkDeflateWaiting = 2;

EKrJpkError KrJpkChunkDamaged(const TKrJpkChunk& AChunk)
{
    // Ordinals start at 0, while the message counts from 1: ordinal 0 is shown as part 1.
    return EKrJpkError(Format(QStringLiteral("Zapisana treść pliku JPK jest uszkodzona (część %d)."), AChunk.Ordinal + 1));
}

} // namespace

void KrJpkDeflateChunk(TKrJpkChunk& AChunk)
{
    if (AChunk.Kind != TKrJpkChunkKind::Plain || AChunk.Bytes.isEmpty())
        return;
    // compressBound gives the largest size the deflated bytes can take, so compress2 cannot run
    // out of room here.
    uLongf size = compressBound(static_cast<uLong>(AChunk.Bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    // A full chunk of 1048576 bytes is kept deflated up to 943718 bytes; at 943719 it stays plain.
    // Length is left alone in both cases, because KrJpkInflateChunk needs the plain size.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(AChunk.Bytes.constData()),
                  static_cast<uLong>(AChunk.Bytes.size()), 1)
            != Z_OK
        || static_cast<qint64>(size) * 10 > AChunk.Bytes.size() * 9)
        return;
    // A copy of its own size: the chunk waits for the store while the buffer's capacity goes back.
    AChunk.Bytes = QByteArray(out.constData(), static_cast<qsizetype>(size));
    AChunk.Kind = TKrJpkChunkKind::Deflated;
}

void KrJpkInflateChunk(TKrJpkChunk& AChunk)
{
    if (AChunk.Kind == TKrJpkChunkKind::Plain) {
        if (AChunk.Bytes.size() != AChunk.Length)
            throw KrJpkChunkDamaged(AChunk);
        return;
    }
    // The length is checked before the buffer is allocated from it: a damaged record could
    // otherwise ask for any amount of memory. The limit is 64 MiB.
    if (AChunk.Kind != TKrJpkChunkKind::Deflated || AChunk.Length <= 0 || AChunk.Length > 64 * KrJpkChunkBytes)
        throw KrJpkChunkDamaged(AChunk);
    QByteArray out(static_cast<qsizetype>(AChunk.Length), Qt::Uninitialized);
    uLongf size = static_cast<uLongf>(AChunk.Length);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(AChunk.Bytes.constData()),
                   static_cast<uLong>(AChunk.Bytes.size()))
            != Z_OK
        || static_cast<qint64>(size) != AChunk.Length)
        throw KrJpkChunkDamaged(AChunk);
    AChunk.Bytes = std::move(out);
    AChunk.Kind = TKrJpkChunkKind::Plain;
}

TKrJpkChunkWork::TKrJpkChunkWork(int AThreads, int AMaxWaiting, std::function<void(TKrJpkChunk&)> AWork)
    : FWork(std::move(AWork)), FMaxWaiting(std::max(1, AMaxWaiting))
{
    for (int i = 0; i < std::max(1, AThreads); ++i)
        FThreads.emplace_back([this] { Run(); });
}

// Chunks still waiting are dropped, and a chunk being worked is finished before join returns.
// Whoever needs them all must call Take until it returns false before destroying this object.
TKrJpkChunkWork::~TKrJpkChunkWork()
{
    {
        const std::lock_guard lock(FLock);
        FStop = true;
        FChanged.notify_all();
    }
    for (std::thread& t : FThreads)
        t.join();
}

void TKrJpkChunkWork::Run()
{
    for (;;) {
        std::pair<qint32, TKrJpkChunk> item;
        // Refers to the chunk inside item, so it sees the chunk that is moved in below.
        TKrJpkChunk& chunk = item.second;
        {
            std::unique_lock lock(FLock);
            FChanged.wait(lock, [&] { return FStop || !FWaiting.empty(); });
            if (FStop)
                return;
            item = std::move(FWaiting.front());
            FWaiting.pop_front();
            FChanged.notify_all();
        }
        try {
            FWork(chunk);
        } catch (...) {
            // An exception leaving the thread would end the program, so it travels with the chunk
            // and Take raises it on the caller's thread.
            chunk.Failed = std::current_exception();
        }
        const std::lock_guard lock(FLock);
        // Threads may finish out of order; the push number as the key lets Take find the next
        // chunk in order.
        FDone.emplace(item.first, std::move(chunk));
        FChanged.notify_all();
    }
}

void TKrJpkChunkWork::Push(TKrJpkChunk AChunk)
{
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return std::ssize(FWaiting) < FMaxWaiting; });
    FWaiting.emplace_back(FPushed++, std::move(AChunk));
    FChanged.notify_all();
}

bool TKrJpkChunkWork::Take(TKrJpkChunk& AChunk, bool AWait)
{
    std::unique_lock lock(FLock);
    // Without this test a waiting Take would wait for ever once all pushed chunks are taken.
    if (FTaken == FPushed)
        return false;
    if (AWait)
        FChanged.wait(lock, [&] { return FDone.count(FTaken) > 0; });
    const auto it = FDone.find(FTaken);
    if (it == FDone.end())
        return false;
    AChunk = std::move(it->second);
    FDone.erase(it);
    // The counter moves on before a failure is raised, so a failed chunk is used up and the next
    // Take goes on with the one after it.
    ++FTaken;
    if (AChunk.Failed)
        std::rethrow_exception(AChunk.Failed);
    return true;
}

int TKrJpkChunkWork::Pending()
{
    const std::lock_guard lock(FLock);
    return FPushed - FTaken;
}

TKrJpkChunkSpool::TKrJpkChunkSpool(std::function<void(const TKrJpkChunk&)> AStore)
    : FStore(std::move(AStore)), FWork(KrJpkDeflateThreads, KrJpkDeflateWaiting, KrJpkDeflateChunk)
{
    FCurrent.reserve(KrJpkChunkBytes);
}

void TKrJpkChunkSpool::Send()
{
    TKrJpkChunk chunk;
    chunk.Ordinal = FNext++;
    chunk.Length = FCurrent.size();
    // FSize already counts the bytes of this chunk: for the second full chunk it is 2 MiB, less 1
    // MiB gives offset 1 MiB.
    chunk.Offset = FSize - chunk.Length;
    chunk.Bytes = std::move(FCurrent);
    FCurrent = QByteArray();
    FCurrent.reserve(KrJpkChunkBytes);
    FWork.Push(std::move(chunk));
}

// One write may fill several chunks: 2.5 MiB into an empty spool sends two and leaves 0.5 MiB in
// FCurrent. Send may block here until a deflate thread takes a waiting chunk.
void TKrJpkChunkSpool::Write(const char* AData, qint64 ASize)
{
    while (ASize > 0) {
        // A full chunk goes once a byte follows it: a file that ends there is stored whole.
        if (FCurrent.size() == KrJpkChunkBytes)
            Send();
        const qint64 n = std::min<qint64>(ASize, KrJpkChunkBytes - FCurrent.size());
        FCurrent.append(AData, static_cast<qsizetype>(n));
        FSize += n;
        AData += n;
        ASize -= n;
    }
}

void TKrJpkChunkSpool::Pump()
{
    TKrJpkChunk chunk;
    while (FWork.Take(chunk, false))
        FStore(chunk);
}

bool TKrJpkChunkSpool::Finish(QByteArray& ASmall)
{
    // No chunk was ever sent, so the whole file is still in FCurrent; a file of exactly 1 MiB ends
    // here too.
    if (FNext == 0) {
        ASmall = std::move(FCurrent);
        FCurrent = QByteArray();
        return false;
    }
    if (!FCurrent.isEmpty())
        Send();
    TKrJpkChunk chunk;
    while (FWork.Take(chunk, true))
        FStore(chunk);
    return true;
}
