#pragma once
// The recognition built into Windows 10 and 11. It does not exist on this platform: the engine lists no
// languages, reports itself unavailable with the reason and raises it when asked to recognise.

#include "ocr/uOcr.h"

#include <QString>
#include <QStringList>

class TWindowsOcrEngine : public IOcrEngine {
public:
    explicit TWindowsOcrEngine(const QString& ALanguage);

    static QStringList AvailableLanguages();
    // The installed tag serving the language: an equal tag first, else the first tag related by a region
    // ("pl" finds pl-PL, pl-PL finds "pl"); empty when none.
    static QString ResolveLanguage(const QString& ALanguage, const QStringList& AAvailable);
    static bool Availability(const QString& ALanguage, QString& AReason);

    TOcrEngineKind Kind() const override { return TOcrEngineKind::oekWindows; }
    QString Language() const override { return FLanguage; }
    TOcrPage Recognize(const TOcrImage& AImage) override;

private:
    QString FLanguage;
};
