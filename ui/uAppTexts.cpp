/*
 * Gives Qt's own dialogs and controls Polish texts through two translators. InstallAppTranslations
 * puts Qt's qtbase_pl translation in place first and a table-driven translator over it, so a
 * lookup tries the small table and then falls back to Qt's file. State kept for the whole process
 * makes the set-up run once and remembers whether Qt's file was loaded.
 */
#include "ui/uAppTexts.h"

#include "db/uLogger.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The program's wording wins over Qt's translation for these texts of Qt's controls.
const QHash<QString, QString>& AppFrameTextTable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Clear"), QStringLiteral("Wyczyść")},
        {QStringLiteral("Now"), QStringLiteral("Teraz")},
        {QStringLiteral("Today"), QStringLiteral("Dziś")},
        {QStringLiteral("Cancel"), QStringLiteral("Anuluj")},
        {QStringLiteral("Invalid Date"), QStringLiteral("Niepoprawna data")},
        {QStringLiteral("<No data to display>"), QStringLiteral("<Brak danych>")},
        {QStringLiteral("Close tab"), QStringLiteral("Zamknij zakładkę")},
        {QStringLiteral("Close Tab"), QStringLiteral("Zamknij zakładkę")},
        {QStringLiteral("Close active tab"), QStringLiteral("Zamknij aktywną zakładkę")},
        {QStringLiteral("Previous tab"), QStringLiteral("Poprzednia zakładka")},
        {QStringLiteral("Next tab"), QStringLiteral("Następna zakładka")},
        {QStringLiteral("Open go dialog"), QStringLiteral("Lista zakładek")},
        {QStringLiteral("New tab"), QStringLiteral("Nowa zakładka")},
    };
    return table;
}

class TAppFrameTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The context is ignored, so a listed text gets the same words wherever it comes from. An
    // unlisted or null source gives a null string, which makes Qt go on to the next translator;
    // "Cancel" stops here with "Anuluj".
    QString translate(const char*, const char* ASource, const char* = nullptr, int = -1) const override
    {
        return ASource ? AppFrameText(QString::fromUtf8(ASource)) : QString();
    }
    // No translation file is loaded into this object, so the base class would call it empty and
    // installTranslator would not send LanguageChange.
    bool isEmpty() const override { return false; }
};

struct TAppTextsState {
    bool Installed = false;
    bool QtLoaded = false;
};

TAppTextsState& AppTextsState()
{
    static TAppTextsState state;
    return state;
}

} // namespace

QString AppFrameText(const QString& ASource) { return AppFrameTextTable().value(ASource); }

bool QtTranslationLoaded() { return AppTextsState().QtLoaded; }

void InstallAppTranslations()
{
    TAppTextsState& s = AppTextsState();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication the flag stays false, so a call made too early does not use up the
    // one installation.
    if (s.Installed || !app)
        return;
    s.Installed = true;
    // Month and day names, first day of the week and number formats of Qt's own controls and dialogs.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    auto* qt = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    s.QtLoaded = qt->load(QStringLiteral("qtbase_pl"), folder);
    if (s.QtLoaded)
        QCoreApplication::installTranslator(qt);
    else {
        delete qt;
        LogWarning(QStringLiteral("Brak polskiego tłumaczenia okien Qt (qtbase_pl.qm w %1) - część tekstów okien systemowych będzie po angielsku.")
                       .arg(folder));
    }
    // Installed last, asked first.
    QCoreApplication::installTranslator(new TAppFrameTranslator(app));
}
