#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <zip.h>
#include <zlib.h>

#include <memory>

namespace {

zip_t* ZipHandleOf(void* AArchive) { return static_cast<zip_t*>(AArchive); }

QString ZipErrorText(zip_t* AZip)
{
    return AZip ? QString::fromUtf8(zip_strerror(AZip)) : QString();
}

QString ZipOpenErrorText(int ACode)
{
    zip_error_t err;
    zip_error_init_with_code(&err, ACode);
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

QString MegabytesText(quint64 ABytes)
{
    return QString::number(static_cast<double>(ABytes) / 1048576.0, 'f', 1);
}

struct TZipFileCloser {
    void operator()(zip_file_t* AFile) const
    {
        if (AFile)
            zip_fclose(AFile);
    }
};

} // namespace

TZipReader::TZipReader(const QString& AFileName) : FFileName(AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        throw EZipError(QStringLiteral("Nie znaleziono archiwum ZIP %1.").arg(AFileName));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        throw EZipError(QStringLiteral("Nie można otworzyć archiwum ZIP %1: %2").arg(AFileName, ZipOpenErrorText(code)));
    FArchive = z;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue; // a deleted slot of the central directory
        TZipEntryInfo e;
        e.Index = static_cast<int>(i);
        e.Name = (st.valid & ZIP_STAT_NAME) && st.name ? QString::fromUtf8(st.name) : QString();
        e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.Crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.IsDirectory = e.Name.endsWith(QLatin1Char('/'));
        FEntries.push_back(e);
    }
}

TZipReader::~TZipReader()
{
    if (FArchive)
        zip_discard(ZipHandleOf(FArchive));
}

int TZipReader::FindEntry(const QString& AName, bool ACaseSensitive) const
{
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Name.compare(AName, ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

template <typename Sink> void TZipReader::Stream(int AIndex, Sink&& ASink) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    zip_t* z = ZipHandleOf(FArchive);
    std::unique_ptr<zip_file_t, TZipFileCloser> f(zip_fopen_index(z, static_cast<zip_uint64_t>(e.Index), 0));
    if (!f)
        throw EZipError(QStringLiteral("Nie można odczytać pliku %1 z archiwum %2: %3")
                            .arg(e.Name, FFileName, ZipErrorText(z)));
    QByteArray block(static_cast<qsizetype>(ZipBlockSize), Qt::Uninitialized);
    quint64 done = 0;
    while (done < e.Size) {
        const quint64 want = std::min<quint64>(static_cast<quint64>(ZipBlockSize), e.Size - done);
        const zip_int64_t got = zip_fread(f.get(), block.data(), want);
        if (got < 0)
            throw EZipError(QStringLiteral("Nie można odczytać pliku %1 z archiwum %2: %3")
                                .arg(e.Name, FFileName, QString::fromUtf8(zip_file_strerror(f.get()))));
        if (got == 0)
            throw EZipError(QStringLiteral("Archiwum %1 jest niepełne (plik %2).").arg(FFileName, e.Name));
        ASink(block.constData(), got);
        done += static_cast<quint64>(got);
    }
    // Anything beyond the recorded size means the header lies about the entry.
    char extra = 0;
    if (zip_fread(f.get(), &extra, 1) > 0)
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest dłuższy niż zapisany rozmiar.").arg(e.Name, FFileName));
}

void TZipReader::ExtractToFile(int AIndex, const QString& AFileName) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    if (e.IsDirectory)
        throw EZipError(QStringLiteral("%1 w archiwum %2 jest folderem, nie plikiem.").arg(e.Name, FFileName));
    const QString folder = QFileInfo(AFileName).absolutePath();
    QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && static_cast<quint64>(storage.bytesAvailable()) < e.Size)
        throw EZipError(QStringLiteral("Za mało miejsca na dysku, aby rozpakować %1 (potrzeba %2 MB, wolne %3 MB).")
                            .arg(e.Name, MegabytesText(e.Size), MegabytesText(static_cast<quint64>(storage.bytesAvailable()))));
    QFile out(AFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EZipError(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(AFileName, out.errorString()));
    uLong crc = crc32(0L, Z_NULL, 0);
    try {
        Stream(AIndex, [&](const char* AData, zip_int64_t ALen) {
            if (out.write(AData, ALen) != ALen)
                throw EZipError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, out.errorString()));
            crc = crc32(crc, reinterpret_cast<const Bytef*>(AData), static_cast<uInt>(ALen));
        });
        if (static_cast<quint32>(crc) != e.Crc)
            throw EZipError(QStringLiteral("Suma kontrolna pliku %1 w archiwum %2 się nie zgadza.").arg(e.Name, FFileName));
        if (!out.flush())
            throw EZipError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, out.errorString()));
        out.close();
    } catch (...) {
        out.close();
        QFile::remove(AFileName);
        throw;
    }
}

QString TZipReader::SafeTargetPath(const QString& AFolder, const QString& AEntryName)
{
    QString name = AEntryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return {};
    if (parts.isEmpty())
        return {};
    const QString root = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!target.startsWith(root + QLatin1Char('/')))
        return {};
    return target;
}

QString TZipReader::ExtractToFolder(int AIndex, const QString& AFolder) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    const QString target = SafeTargetPath(AFolder, e.Name);
    if (target.isEmpty())
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 ma niedozwoloną nazwę (poza folderem docelowym).")
                            .arg(e.Name, FFileName));
    // A symbolic link already in the folder must not carry the file elsewhere.
    const QString root = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
    QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        throw EZipError(QStringLiteral("Nie można utworzyć folderu %1.").arg(parent));
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    if (realParent != realRoot && !realParent.startsWith(realRoot + QLatin1Char('/')))
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 ma niedozwoloną nazwę (poza folderem docelowym).")
                            .arg(e.Name, FFileName));
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    ExtractToFile(AIndex, target);
    return target;
}

QByteArray TZipReader::ReadEntry(int AIndex, qint64 AMaxSize) const
{
    const TZipEntryInfo& e = Entry(AIndex);
    if (e.Size > static_cast<quint64>(AMaxSize))
        throw EZipError(QStringLiteral("Plik %1 w archiwum %2 jest za duży (%3 MB).").arg(e.Name, FFileName, MegabytesText(e.Size)));
    QByteArray data;
    data.reserve(static_cast<qsizetype>(e.Size));
    Stream(AIndex, [&](const char* AData, zip_int64_t ALen) { data.append(AData, static_cast<qsizetype>(ALen)); });
    return data;
}

quint32 TZipReader::ComputeCrc(int AIndex) const
{
    uLong crc = crc32(0L, Z_NULL, 0);
    Stream(AIndex, [&](const char* AData, zip_int64_t ALen) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(AData), static_cast<uInt>(ALen));
    });
    return static_cast<quint32>(crc);
}

TZipWriter::TZipWriter(const QString& AFileName) : FFileName(AFileName)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        throw EZipError(QStringLiteral("Nie można utworzyć archiwum ZIP %1: %2").arg(AFileName, ZipOpenErrorText(code)));
    FArchive = z;
}

TZipWriter::~TZipWriter()
{
    if (FArchive)
        zip_discard(ZipHandleOf(FArchive));
}

void TZipWriter::CheckEntryName(const QString& AEntryName) const
{
    if (!FArchive)
        throw EZipError(QStringLiteral("Archiwum ZIP %1 jest już zamknięte.").arg(FFileName));
    if (TZipReader::SafeTargetPath(QStringLiteral("/x"), AEntryName).isEmpty())
        throw EZipError(QStringLiteral("Niedozwolona nazwa pliku w archiwum ZIP: %1").arg(AEntryName));
}

void TZipWriter::Compress(qint64 AIndex)
{
    // Level 6 as zip(1) uses: libzip's "default" here is the slowest level, three times slower for 1 % less.
    if (zip_set_file_compression(ZipHandleOf(FArchive), static_cast<zip_uint64_t>(AIndex), ZIP_CM_DEFLATE, 6) != 0)
        throw EZipError(QStringLiteral("Nie można ustawić kompresji w archiwum %1: %2")
                            .arg(FFileName, ZipErrorText(ZipHandleOf(FArchive))));
}

void TZipWriter::AddFile(const QString& AEntryName, const QString& ASourceFile)
{
    CheckEntryName(AEntryName);
    zip_t* z = ZipHandleOf(FArchive);
    if (!QFileInfo(ASourceFile).isFile())
        throw EZipError(QStringLiteral("Nie znaleziono pliku %1.").arg(ASourceFile));
    zip_source_t* src = zip_source_file(z, QFile::encodeName(ASourceFile).constData(), 0, -1);
    if (!src)
        throw EZipError(QStringLiteral("Nie można dodać pliku %1 do archiwum %2: %3").arg(ASourceFile, FFileName, ZipErrorText(z)));
    const zip_int64_t idx = zip_file_add(z, AEntryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        throw EZipError(QStringLiteral("Nie można dodać pliku %1 do archiwum %2: %3").arg(ASourceFile, FFileName, ZipErrorText(z)));
    }
    Compress(idx);
}

void TZipWriter::AddData(const QString& AEntryName, const QByteArray& AData)
{
    CheckEntryName(AEntryName);
    zip_t* z = ZipHandleOf(FArchive);
    // libzip frees the copy when the source goes.
    void* copy = malloc(static_cast<size_t>(std::max<qsizetype>(AData.size(), 1)));
    if (!copy)
        throw EZipError(QStringLiteral("Brak pamięci."));
    memcpy(copy, AData.constData(), static_cast<size_t>(AData.size()));
    zip_source_t* src = zip_source_buffer(z, copy, static_cast<zip_uint64_t>(AData.size()), 1);
    if (!src) {
        free(copy);
        throw EZipError(QStringLiteral("Nie można dodać pliku %1 do archiwum %2: %3").arg(AEntryName, FFileName, ZipErrorText(z)));
    }
    const zip_int64_t idx = zip_file_add(z, AEntryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        throw EZipError(QStringLiteral("Nie można dodać pliku %1 do archiwum %2: %3").arg(AEntryName, FFileName, ZipErrorText(z)));
    }
    Compress(idx);
}

void TZipWriter::Close()
{
    zip_t* z = ZipHandleOf(FArchive);
    if (!z)
        return;
    if (zip_close(z) != 0) {
        const QString err = ZipErrorText(z);
        zip_discard(z);
        FArchive = nullptr;
        throw EZipError(QStringLiteral("Nie można zapisać archiwum ZIP %1: %2").arg(FFileName, err));
    }
    FArchive = nullptr;
}
