#pragma once
// Tesseract recognition over the libtesseract the program is linked with (its C interface). A Tesseract
// folder is a language-data folder: its "tessdata" subfolder holds one "*.traineddata" file per language.
// The program never loads code from such a folder.

#include "ocr/uOcr.h"

#include <QString>
#include <QStringList>

namespace tesseract {
class TessBaseAPI;
}

// The linked library; Path is its shared object. Libraries are kept in a process-wide cache for the
// program's lifetime, guarded by a lock because recognition also runs on worker threads.
class TTesseractLibrary {
public:
    // The cached library of APath; raises EOcrError for a missing file or one that is not the linked library.
    static TTesseractLibrary& Load(const QString& APath);
    // The shared object the program is linked with (empty when it cannot be told).
    static QString LinkedPath();

    const QString& Path() const { return FPath; }
    QString Version() const;

private:
    explicit TTesseractLibrary(const QString& APath) : FPath(APath) {}
    QString FPath;
};

class TTesseractOcrEngine : public IOcrEngine {
public:
    TTesseractOcrEngine(const QString& AFolder, const QString& ALanguage);
    ~TTesseractOcrEngine() override;
    TTesseractOcrEngine(const TTesseractOcrEngine&) = delete;
    TTesseractOcrEngine& operator=(const TTesseractOcrEngine&) = delete;

    static QStringList DefaultFolders();
    static QStringList DownloadFolders();
    // The linked library's path when the folder holds a "tessdata" subfolder, else empty.
    static QString FindLibrary(const QString& AFolder);
    static QString ResolveFolder(const QString& AFolder);
    static QString LanguageCode(const QString& ALanguage);
    static QStringList DataLanguages(const QString& AFolder);
    static QString LibraryVersion(const QString& AFolder);
    // Never raises; AReason always describes the outcome.
    static bool Availability(const QString& AFolder, const QString& ALanguage, QString& AReason);

    const QString& Folder() const { return FFolder; }
    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekTesseract; }
    QString Language() const override { return FLanguage; }
    TOcrPage Recognize(const TOcrImage& AImage) override;

private:
    void InitApi();

    QString FFolder;
    QString FLanguage;
    TTesseractLibrary* FLibrary = nullptr;
    tesseract::TessBaseAPI* FApi = nullptr;
    QString FInitLanguage;
};
