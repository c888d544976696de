#pragma once
// Page images of the archive's files: image files one image per frame (a multi-page TIFF gives several)
// and PDF pages rendered at a resolution; conversions between a QImage and TOcrImage.

#include "ocr/uOcr.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

// A page larger than this is refused before anything is drawn.
inline constexpr int64_t OcrMaxPagePixels = 100'000'000;

bool IsOcrFileSupported(const QString& AFileName);
QString OcrFileFilter();
// "Nie można odczytać pliku <name>: <reason>" with the name without its folder; the caller raises it.
EOcrError FileReadError(const QString& AFileName, const QString& AReason);
// Converts ABitmap to 32 bits in place.
TOcrImage OcrImageFromBitmap(QImage& ABitmap, int32_t ADpi);
QImage OcrImageToBitmap(const TOcrImage& AImage);
void FlattenAlphaOnWhite(TOcrImage& AImage);

QList<TOcrImage> LoadImageFileImages(const QString& AFileName, int32_t AMaxFrames);
QList<TOcrImage> RenderPdfPages(const QString& AFileName, int32_t ADpi, int32_t AMaxPages, const QList<int32_t>& AIndexes,
                                bool AAllPages);
QList<TOcrImage> RenderPdf(const QString& AFileName, int32_t ADpi, int32_t AMaxPages);
QList<TOcrImage> RenderPdfPageList(const QString& AFileName, const QList<int32_t>& AIndexes, int32_t ADpi);
QList<TOcrImage> LoadOcrImages(const QString& AFileName, int32_t AMaxPages);

// The same readers handing over one image at a time, so a long document never holds all its pages.
using TOcrImageSink = std::function<void(TOcrImage&&)>;
void ReadImageFileFrames(const QString& AFileName, int32_t AMaxFrames, const TOcrImageSink& ASink);
// Frames of a picture file by index, each decoded alone (a long TIFF is never held whole).
int32_t ImageFileFrameCount(const QString& AFileName);
TOcrImage ReadImageFileFrame(const QString& AFileName, int32_t AIndex);
void ReadImageFileFrameList(const QString& AFileName, const QList<int32_t>& AIndexes, const TOcrImageSink& ASink);
void RenderPdfPagesEach(const QString& AFileName, int32_t ADpi, int32_t AMaxPages, const QList<int32_t>& AIndexes,
                        bool AAllPages, const TOcrImageSink& ASink);
void ReadOcrFileImages(const QString& AFileName, int32_t AMaxPages, const TOcrImageSink& ASink);
