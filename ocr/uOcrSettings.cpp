/*
 * Loads and saves the recognition settings in the registry, turning choices into text codes and
 * back, and creates the engine they name. CreateOcrEngine first asks OcrEngineStatusOf whether the
 * engine can run, which hands the question to the engine class, and RecognizeImages passes page
 * images through the finished engine. An unknown language or mode in the registry falls back to a
 * default instead of raising.
 */
#include "ocr/uOcrSettings.h"

#include "ocr/uOcrTesseract.h"
#include "ocr/uOcrWindows.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"

#include <QVariant>

TOcrSettings DefaultOcrSettings()
{
    return TOcrSettings{};
}

// Ignores case and outer spaces and gives the code in lower case. Anything else, including an
// empty text or "en-US", becomes "pl".
QString NormalizeOcrLanguage(const QString& AText)
{
    const QString text = AText.trimmed();
    for (const QString& code : {QStringLiteral("pl"), QStringLiteral("en"), QStringLiteral("de")})
        if (text.compare(code, Qt::CaseInsensitive) == 0)
            return code;
    return QStringLiteral("pl");
}

QString OcrRecognitionModeCaption(TOcrRecognitionMode AMode)
{
    switch (AMode) {
    case TOcrRecognitionMode::ormOnDemand:
        return QStringLiteral("Tylko na żądanie (przycisk „Rozpoznaj”)");
    case TOcrRecognitionMode::ormOnDemandAndScan:
        return QStringLiteral("Na żądanie i od razu po skanie");
    case TOcrRecognitionMode::ormAutomatic:
        return QStringLiteral("Automatycznie każdy dodany dokument");
    }
    throw EArgumentOutOfRange(Format("Nieznany tryb rozpoznawania tekstu (kod %d).", static_cast<int>(AMode)));
}

// These texts are what the registry holds. Changing one makes values stored earlier unrecognised,
// and loading then falls back to its default mode.
QString OcrRecognitionModeCode(TOcrRecognitionMode AMode)
{
    switch (AMode) {
    case TOcrRecognitionMode::ormOnDemand:
        return QStringLiteral("na-zadanie");
    case TOcrRecognitionMode::ormOnDemandAndScan:
        return QStringLiteral("po-skanie");
    case TOcrRecognitionMode::ormAutomatic:
        return QStringLiteral("automatycznie");
    }
    throw EArgumentOutOfRange(Format("Nieznany tryb rozpoznawania tekstu (kod %d).", static_cast<int>(AMode)));
}

// Compares with the output of OcrRecognitionModeCode, so both directions share one set of texts. A
// new mode has to join this list too, or its stored code loads as ADefault.
TOcrRecognitionMode OcrRecognitionModeFromCode(const QString& AText, TOcrRecognitionMode ADefault)
{
    const QString text = AText.trimmed();
    for (const TOcrRecognitionMode mode : {TOcrRecognitionMode::ormOnDemand, TOcrRecognitionMode::ormOnDemandAndScan,
                                           TOcrRecognitionMode::ormAutomatic})
        if (text.compare(OcrRecognitionModeCode(mode), Qt::CaseInsensitive) == 0)
            return mode;
    return ADefault;
}

// Each value is read on its own, so a missing one keeps its default and does not affect the
// others.
TOcrSettings LoadOcrSettings()
{
    TOcrSettings settings = DefaultOcrSettings();
    if (!TUserRegistry::KeyExists(OcrSettingsKey))
        return settings;
    const auto read = [](const QString& AName) { return TUserRegistry::ReadValue(OcrSettingsKey, AName); };
    if (const auto value = read(QStringLiteral("Silnik")))
        settings.Engine = OcrEngineKindFromCode(value->toString(), DefaultOcrSettings().Engine);
    if (const auto value = read(QStringLiteral("Jezyk")))
        settings.Language = NormalizeOcrLanguage(value->toString());
    if (const auto value = read(QStringLiteral("KatalogTesseract")))
        settings.TesseractFolder = value->toString().trimmed();
    if (const auto value = read(QStringLiteral("Rozpoznawanie")))
        settings.Recognition = OcrRecognitionModeFromCode(value->toString(), TOcrRecognitionMode::ormOnDemandAndScan);
    return settings;
}

// Stores the language normalised and the folder trimmed, so a language outside the supported three
// is saved as "pl".
void SaveOcrSettings(const TOcrSettings& ASettings)
{
    try {
        TUserRegistry::WriteValues(OcrSettingsKey, {
            {QStringLiteral("Silnik"), OcrEngineKindCode(ASettings.Engine)},
            {QStringLiteral("Jezyk"), NormalizeOcrLanguage(ASettings.Language)},
            {QStringLiteral("KatalogTesseract"), ASettings.TesseractFolder.trimmed()},
            {QStringLiteral("Rozpoznawanie"), OcrRecognitionModeCode(ASettings.Recognition)},
        });
    } catch (const ERegistryError&) {
        throw EOcrError(QStringLiteral("Nie można zapisać ustawień rozpoznawania tekstu w rejestrze."));
    }
}

// Automatic mode covers scans as well; on-demand mode gives false for both sources.
bool RecognizeOnAdd(TOcrRecognitionMode AMode, bool AFromScanner)
{
    return AMode == TOcrRecognitionMode::ormAutomatic
        || (AFromScanner && AMode == TOcrRecognitionMode::ormOnDemandAndScan);
}

TOcrEngineStatus MakeOcrEngineStatus(TOcrEngineKind AKind, bool AAvailable, const QString& ADescription)
{
    return TOcrEngineStatus{AKind, AAvailable, ADescription};
}

QString OcrEngineStatusCaption(const TOcrEngineStatus& AStatus)
{
    return AStatus.Available ? QStringLiteral("Dostępny") : QStringLiteral("Niedostępny");
}

// The reason text becomes the description whether or not the engine is available; Tesseract fills
// it with version, language and folder on success.
TOcrEngineStatus OcrEngineStatusOf(TOcrEngineKind AKind, const TOcrSettings& ASettings)
{
    QString reason;
    switch (AKind) {
    case TOcrEngineKind::oekWindows: {
        const bool available = TWindowsOcrEngine::Availability(ASettings.Language, reason);
        return MakeOcrEngineStatus(AKind, available, reason);
    }
    case TOcrEngineKind::oekTesseract: {
        const bool available = TTesseractOcrEngine::Availability(ASettings.TesseractFolder, ASettings.Language, reason);
        return MakeOcrEngineStatus(AKind, available, reason);
    }
    }
    // Reached for a value outside the enum, which counts as an unavailable engine.
    return MakeOcrEngineStatus(AKind, false, QString());
}

QList<TOcrEngineStatus> OcrEngineStatuses(const TOcrSettings& ASettings)
{
    return {OcrEngineStatusOf(TOcrEngineKind::oekWindows, ASettings),
            OcrEngineStatusOf(TOcrEngineKind::oekTesseract, ASettings)};
}

// The status is checked first so that its description can explain the failure. The Tesseract
// engine made here loads its language data at the first Recognize call.
IOcrEnginePtr CreateOcrEngine(TOcrEngineKind AKind, const TOcrSettings& ASettings)
{
    const TOcrEngineStatus status = OcrEngineStatusOf(AKind, ASettings);
    if (!status.Available)
        throw EOcrError(Format("Silnik %s jest niedostępny: %s", OcrEngineKindCaption(AKind), status.Description));
    if (AKind == TOcrEngineKind::oekTesseract)
        return std::make_shared<TTesseractOcrEngine>(ASettings.TesseractFolder, ASettings.Language);
    return std::make_shared<TWindowsOcrEngine>(ASettings.Language);
}

IOcrEnginePtr CreateOcrEngine(const TOcrSettings& ASettings)
{
    return CreateOcrEngine(ASettings.Engine, ASettings);
}

// Pages come back in the order of the images, one for each. An exception from one image leaves the
// method, and the pages done before it are lost.
QList<TOcrPage> RecognizeImages(const IOcrEnginePtr& AEngine, const QList<TOcrImage>& AImages)
{
    if (!AEngine)
        throw EOcrError(QStringLiteral("Brak silnika rozpoznawania tekstu."));
    QList<TOcrPage> pages;
    pages.reserve(AImages.size());
    for (const TOcrImage& image : AImages)
        pages << AEngine->Recognize(image);
    return pages;
}
