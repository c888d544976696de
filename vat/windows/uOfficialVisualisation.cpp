/*
 * Turns stored document XML or a UPO into HTML and opens it in a document view. Both entry points
 * follow one path: blank input is refused with an error box, the text is converted, and the result
 * goes to the opener. The two converters and the opener are replaceable hooks held for the whole
 * process; while a hook is empty, the built-in implementation runs.
 */
#include "vat/windows/uOfficialVisualisation.h"

#include "efiling/uXmlVisualization.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppDocumentView.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The static is built on first use, and the returned reference lets the setter replace it in
// place.
TOfficialXmlConverter& XmlConverter()
{
    static TOfficialXmlConverter converter;
    return converter;
}

TOfficialUpoConverter& UpoConverter()
{
    static TOfficialUpoConverter converter;
    return converter;
}

TOfficialDocumentOpener& DocumentOpener()
{
    static TOfficialDocumentOpener opener;
    return opener;
}

QString ConvertXml(const QString& AXml)
{
    if (XmlConverter())
        return XmlConverter()(AXml);
    TXmlVisualization visualization{QString()};
    return visualization.ToHtml(AXml);
}

QString ConvertUpo(const QString& AUpoXml, const QString& ADocumentName)
{
    if (UpoConverter())
        return UpoConverter()(AUpoXml, ADocumentName);
    return TXmlVisualization::UpoToHtml(AUpoXml, ADocumentName);
}

void OpenDocument(const QString& ATitle, const QString& ASubtitle, const QString& AHtml, const QString& AFileName)
{
    if (DocumentOpener())
        DocumentOpener()(ATitle, ASubtitle, AHtml, AFileName);
    else
        TfrmAppDocumentView::Open(ATitle, ASubtitle, AHtml, AFileName);
}

// Drops only the last suffix, so "a.b.xml" gives "a.b"; a name without a suffix comes back
// unchanged.
QString WithoutExtension(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    return info.suffix().isEmpty() ? AFileName : info.completeBaseName();
}

// The hourglass for the length of a scope, however the scope ends.
class TWaitCursorScope {
public:
    TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice and pop an override set elsewhere.
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

} // namespace

// Setting an empty converter brings the built-in one back.
void SetOfficialXmlConverter(TOfficialXmlConverter AConverter) { XmlConverter() = std::move(AConverter); }
void SetOfficialUpoConverter(TOfficialUpoConverter AConverter) { UpoConverter() = std::move(AConverter); }
void SetOfficialDocumentOpener(TOfficialDocumentOpener AOpener) { DocumentOpener() = std::move(AOpener); }

bool ShowOfficialVisualisation(const QString& ATitle, const QString& AXml, const QString& AFileName)
{
    if (AXml.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Brak treści dokumentu do podglądu."), ATitle);
        return false;
    }
    QString html;
    try {
        // Declared inside the try, so unwinding restores the cursor before the handler shows its
        // error box.
        TWaitCursorScope wait;
        html = ConvertXml(AXml);
    } catch (const EXmlVisualizationError& e) {
        // Only this exception type becomes a message and false; others reach the caller, also from
        // a replaced converter.
        ShowError(e.Message(), ATitle);
        return false;
    }
    OpenDocument(ATitle, QStringLiteral("Wizualizacja urzędowa (arkusz Ministerstwa Finansów)"), html, WithoutExtension(AFileName));
    return true;
}

bool ShowUpoVisualisation(const QString& ATitle, const QString& AUpoXml, const QString& ADocumentName)
{
    if (AUpoXml.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Wybrany dokument nie ma UPO - sprawdź jego stan."), ATitle);
        return false;
    }
    QString html;
    try {
        html = ConvertUpo(AUpoXml, ADocumentName);
    } catch (const EXmlVisualizationError& e) {
        ShowError(e.Message(), ATitle);
        return false;
    }
    // With "x.xml" as the document name, the opener gets "UPO_x".
    OpenDocument(ATitle, QStringLiteral("Urzędowe Poświadczenie Odbioru"), html, WithoutExtension(QStringLiteral("UPO_") + ADocumentName));
    return true;
}
