/*
 * Supplies the files and the surroundings that archive tests work with. The free functions write
 * small files, PDFs and multi-frame TIFFs whose contents follow from the arguments, so a test can
 * recognise a page or frame by its size. The fixture joins a temporary database, a repository and
 * a service, and its helpers add a file through the service and read back what was stored. SetUp
 * creates the tables before anything is added.
 */
#pragma once
// Fixtures of the archive's service and window tests: a temporary database with the archive's tables, a
// shared folder, small files to add, PDFs with a text layer and multi-frame TIFF files.

#include "archive/windows/uDocumentService.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "platform/rtl/Exception.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <memory>
#include <vector>

inline void WriteArchiveTestFile(const QString& APath, const QByteArray& AData)
{
    // Creates missing parent folders, so a test may name a file in a folder that does not exist
    // yet.
    QDir().mkpath(QFileInfo(APath).path());
    QFile f(APath);
    if (f.open(QIODevice::WriteOnly))
        f.write(AData);
}

using TArchivePagePainter = std::function<void(QPainter&, int)>;

// A PDF of APages A4 pages; each page shows a few words and whatever APaint adds.
inline void WriteArchiveTestPdf(const QString& APath, int APages, const TArchivePagePainter& APaint = {})
{
    QPdfWriter writer(APath);
    // At 72 dots per inch one painter unit equals one point, so text drawn at (72, 72) starts an
    // inch from the left and top edges.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    for (int i = 0; i < APages; ++i) {
        // The first page exists as soon as the painter starts; asking for a new one there would
        // leave a blank page in front.
        if (i > 0)
            writer.newPage();
        painter.setFont(font);
        painter.drawText(QPointF(72, 72), QStringLiteral("Faktura numer FV/%1/2026 strona %1 towar netto brutto").arg(i + 1));
        painter.drawText(QPointF(72, 92), QStringLiteral("Sprzedawca Dostawca sp. z o.o. razem do zapłaty"));
        if (APaint)
            APaint(painter, i);
    }
    painter.end();
}

// An uncompressed 8-bit gray TIFF with one directory per picture (Qt writes single frames only).
inline QByteArray ArchiveTiffOf(const QList<QImage>& AFrames)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II", 2);
    out << quint16(42) << quint32(8);
    for (qsizetype frame = 0; frame < AFrames.size(); ++frame) {
        const QImage gray = AFrames[frame].convertToFormat(QImage::Format_Grayscale8);
        const quint32 width = static_cast<quint32>(gray.width()), height = static_cast<quint32>(gray.height());
        const quint16 entries = 8;
        const quint32 ifdStart = static_cast<quint32>(data.size());
        // The pixels follow directly after their directory: 2 bytes of count, 8 entries of 12
        // bytes and 4 bytes for the next offset. For a first frame of 10 x 6 that is 8 + 2 + 96 +
        // 4 = 110, and the next directory starts at 110 + 60 = 170. The last frame writes 0, which
        // ends the chain.
        const quint32 pixelsAt = ifdStart + 2 + entries * 12 + 4;
        const quint32 next = frame + 1 < AFrames.size() ? pixelsAt + width * height : 0;
        out << entries;
        // Each entry takes 12 bytes. A 16-bit value fills only half of the value field, so two
        // zero bytes follow it.
        const auto entry = [&out](quint16 ATag, quint16 AType, quint32 AValue) {
            out << ATag << AType << quint32(1);
            if (AType == 3)
                out << quint16(AValue) << quint16(0);
            else
                out << AValue;
        };
        // TIFF requires the entries in ascending order of their tags. Adding one also means
        // raising the entry count, on which the offsets depend.
        entry(256, 4, width);
        entry(257, 4, height);
        entry(258, 3, 8);
        entry(259, 3, 1);
        entry(262, 3, 1);
        entry(273, 4, pixelsAt);
        entry(278, 4, height);
        entry(279, 4, width * height);
        out << next;
        // Written row by row because QImage pads each row to a multiple of 4 bytes: a row 10
        // pixels wide takes 12 bytes in memory, but the file must hold 10.
        for (int y = 0; y < gray.height(); ++y)
            out.writeRawData(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    }
    return data;
}

// Frame i is 10 + i pixels wide and 6 high, gray 40 * (i + 1).
inline QByteArray ArchiveMultiFrameTiff(int AFrames)
{
    QList<QImage> frames;
    for (int i = 0; i < AFrames; ++i) {
        QImage frame(10 + i, 6, QImage::Format_Grayscale8);
        // The gray level passes 255 from the seventh frame on, so AFrames may be at most 6.
        frame.fill(QColor(40 * (i + 1), 40 * (i + 1), 40 * (i + 1)));
        frames << frame;
    }
    return ArchiveTiffOf(frames);
}

class ArchiveServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo.CreateSchema();
        Company = Db.AddCompany();
        Service.SetCurrentUser(QStringLiteral("jan"));
        Service.SetClock([this] { return Clock; });
    }
    QString NewFile(const QString& AName, const QByteArray& AData)
    {
        const QString path = Source.FilePath(AName);
        WriteArchiveTestFile(path, AData);
        return path;
    }
    qint32 AddOne(qint32 ACompany, const QString& APath)
    {
        const TDocumentAddResults r = Service.AddFiles(ACompany, {APath}, TDocumentSource::dsoFile);
        // Returns 0 unless exactly one file was reported as added, so a refused file shows up as
        // an id that no test expects.
        return r.size() == 1 && r[0].Outcome == TDocumentAddOutcome::daoAdded ? r[0].DocumentId : 0;
    }
    TArchiveDocument Stored(qint32 AId)
    {
        TArchiveDocument d;
        Service.FindDocument(AId, d);
        return d;
    }
    TDocumentFileCheck FileCheck(qint32 AId)
    {
        const TDocumentFileStatuses s = Service.CheckFiles({Stored(AId)});
        return s.empty() ? TDocumentFileCheck::dfcMissing : s[0].Check;
    }
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        // A query without rows gives an invalid QVariant, which toInt() turns into 0 and
        // toString() into an empty string.
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }

    // The order of the members matters: the repository takes the connection of Db and the service
    // takes the address of Repo. C++ builds them from top to bottom and destroys them in reverse.
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TTempDir Shared;
    TTempDir Source;
    TDocumentRepository Repo{&Db.Connection()};
    TDocumentService Service{&Repo, Shared.FilePath(QStringLiteral("Dokumenty"))};
    // The whole part is the date and the half is noon, so the service sees 2 March 2026, 12:00, on
    // every run.
    TDateTime Clock = EncodeDate(2026, 3, 2) + 0.5;
    int Company = 0;
};
