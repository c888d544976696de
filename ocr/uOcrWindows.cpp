/*
 * Keeps the engine's interface on a platform without it: Recognize validates the image, then
 * raises the reason set by Availability, so no call returns a page. ResolveLanguage works just on
 * the list it is given.
 */
#include "ocr/uOcrWindows.h"

namespace {
const QString WindowsOcrMissingReason = QStringLiteral("Windows OCR wymaga systemu Windows 10 lub 11.");
}

TWindowsOcrEngine::TWindowsOcrEngine(const QString& ALanguage) : FLanguage(ALanguage.trimmed()) {}

QStringList TWindowsOcrEngine::AvailableLanguages()
{
    return {};
}

QString TWindowsOcrEngine::ResolveLanguage(const QString& ALanguage, const QStringList& AAvailable)
{
    const QString language = ALanguage.trimmed();
    if (language.isEmpty())
        return QString();
    for (const QString& tag : AAvailable)
        if (tag.compare(language, Qt::CaseInsensitive) == 0)
            return tag;
    // The hyphen keeps the match on whole subtags: "pl" finds "pl-PL" but would not find "pls".
    // This second pass starts after the full search for an equal tag, so list order cannot hide
    // one.
    for (const QString& tag : AAvailable)
        if (tag.startsWith(language + QLatin1Char('-'), Qt::CaseInsensitive)
            || language.startsWith(tag + QLatin1Char('-'), Qt::CaseInsensitive))
            return tag;
    return QString();
}

bool TWindowsOcrEngine::Availability(const QString& /*ALanguage*/, QString& AReason)
{
    // No Windows here: the first check of the engine (the system version) always fails.
    AReason = WindowsOcrMissingReason;
    return false;
}

TOcrPage TWindowsOcrEngine::Recognize(const TOcrImage& AImage)
{
    CheckOcrImage(AImage);
    QString reason;
    if (!Availability(FLanguage, reason))
        throw EOcrError(reason);
    throw EOcrError(WindowsOcrMissingReason);
}
