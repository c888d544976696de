#pragma once
// Scanning a paper page straight into the archive. Scanners are reached through Windows Image
// Acquisition, which this platform does not have: the scanner answers that it is unavailable and
// refuses to acquire, with the reason, and never pretends a scan.

#include <QString>
#include <memory>

class IDocumentScanner {
public:
    virtual ~IDocumentScanner() = default;
    // Never raises; AReason always describes the outcome.
    virtual bool Available(QString& AReason) = 0;
    // The full path of the saved PNG file, or empty when the user cancelled. Raises EDocumentError.
    virtual QString Acquire(const QString& AFolder) = 0;
};
using IDocumentScannerPtr = std::shared_ptr<IDocumentScanner>;

class TWiaDocumentScanner : public IDocumentScanner {
public:
    bool Available(QString& AReason) override;
    QString Acquire(const QString& AFolder) override;
};

// Why no scanner can be reached here.
QString ScannerUnavailableText();
