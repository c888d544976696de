#pragma once
// The per-user choice of the recognition engine (registry key "Ocr"), the engines' statuses on this
// computer, creating the chosen engine and running it over page images.

#include "ocr/uOcr.h"

#include <QList>
#include <QString>

enum class TOcrRecognitionMode { ormOnDemand, ormOnDemandAndScan, ormAutomatic };

struct TOcrSettings {
    TOcrEngineKind Engine = TOcrEngineKind::oekTesseract;
    QString Language = QStringLiteral("pl");
    QString TesseractFolder;
    TOcrRecognitionMode Recognition = TOcrRecognitionMode::ormOnDemandAndScan;
};

struct TOcrEngineStatus {
    TOcrEngineKind Kind = TOcrEngineKind::oekTesseract;
    bool Available = false;
    QString Description;
};

inline const QString OcrSettingsKey = QStringLiteral("Ocr");

// Tesseract is the default here: Windows OCR does not exist on this platform.
TOcrSettings DefaultOcrSettings();
TOcrSettings LoadOcrSettings();
// Raises EOcrError when the settings cannot be stored.
void SaveOcrSettings(const TOcrSettings& ASettings);
QString NormalizeOcrLanguage(const QString& AText);
QString OcrRecognitionModeCaption(TOcrRecognitionMode AMode);
QString OcrRecognitionModeCode(TOcrRecognitionMode AMode);
TOcrRecognitionMode OcrRecognitionModeFromCode(const QString& AText, TOcrRecognitionMode ADefault);
bool RecognizeOnAdd(TOcrRecognitionMode AMode, bool AFromScanner);
TOcrEngineStatus MakeOcrEngineStatus(TOcrEngineKind AKind, bool AAvailable, const QString& ADescription);
QString OcrEngineStatusCaption(const TOcrEngineStatus& AStatus);
TOcrEngineStatus OcrEngineStatusOf(TOcrEngineKind AKind, const TOcrSettings& ASettings);
QList<TOcrEngineStatus> OcrEngineStatuses(const TOcrSettings& ASettings);
// Raises EOcrError when the engine is not available.
IOcrEnginePtr CreateOcrEngine(TOcrEngineKind AKind, const TOcrSettings& ASettings);
IOcrEnginePtr CreateOcrEngine(const TOcrSettings& ASettings);
QList<TOcrPage> RecognizeImages(const IOcrEnginePtr& AEngine, const QList<TOcrImage>& AImages);
