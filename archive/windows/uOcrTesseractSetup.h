#pragma once
// Fetching and setting up one fixed Tesseract package: an HTTPS download checked by its size and SHA-256
// against the values kept in the program, the archive's names checked before anything is extracted, the
// extracted copy checked for its language data in a staging folder and then swapped in as a whole for an
// earlier copy. Every failure is an EOcrError meant for the user.
//
// On this system Tesseract comes with the program (the linked libtesseract with its Polish data): the
// built-in package has no address, so nothing is ever downloaded through it, and no code from a downloaded
// folder is ever loaded.

#include "ocr/uOcr.h"

#include <QString>
#include <QStringList>
#include <functional>

struct TTesseractPackage {
    QString Version;
    QString Url;
    qint64 Size = 0;
    QString Sha256;

    // "12.3 MB" with the program's decimal separator.
    QString SizeText() const;
    bool HasAddress() const { return !Url.trimmed().isEmpty(); }
};

// Bytes received so far and bytes expected (below 1 when unknown); false stops the download.
using TTesseractProgressFunc = std::function<bool(qint64 AReceived, qint64 ATotal)>;

inline constexpr const char* TesseractPackagePath = "/Pobrane/tesseract/tesseract-5.4.0-win64.zip";
// The largest file of a package and the whole package unpacked.
inline constexpr qint64 TesseractMaxEntrySize = 512LL * 1024 * 1024;
inline constexpr qint64 TesseractMaxUnpackedSize = 2048LL * 1024 * 1024;

class TTesseractSetup {
public:
    // The maker's download host is a setting, empty on this system; without it the package has no address.
    static QString DownloadHost();
    static TTesseractPackage DefaultPackage();
    // The package in force; read by every operation below (safe from any thread).
    static TTesseractPackage Package();
    static void SetPackage(const TTesseractPackage& APackage);

    static QStringList CandidateFolders();
    static QString TargetFolder();
    static QString TargetFolder(const QStringList& ACandidates);
    // Only https is fetched (http only from this computer); the file is written private (0600).
    static void HttpDownload(const QString& AUrl, const QString& AFileName, const TTesseractProgressFunc& AProgress);
    static void ExtractPackage(const QString& AZipFile, const QString& AFolder);
    static void DeleteFolderQuietly(const QString& AFolder);
    // Returns the folder where Tesseract now is.
    static QString Install(const TTesseractProgressFunc& AProgress);
    static QString Install(const TTesseractProgressFunc& AProgress, const QStringList& ACandidates);
};
