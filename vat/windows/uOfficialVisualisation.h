#pragma once
// An official JPK or VAT-UE file shown through its form's published stylesheet, and an official receipt
// (UPO), each in a document view of its own. Only a visualisation error becomes a dialog; any other error
// reaches the caller, after the waiting cursor is restored.

#include <QString>
#include <functional>

bool ShowOfficialVisualisation(const QString& ATitle, const QString& AXml, const QString& AFileName);
bool ShowUpoVisualisation(const QString& ATitle, const QString& AUpoXml, const QString& ADocumentName);

// The conversions and the view, replaceable so that tests run without the schema server and offscreen.
using TOfficialXmlConverter = std::function<QString(const QString& AXml)>;
using TOfficialUpoConverter = std::function<QString(const QString& AUpoXml, const QString& ADocumentName)>;
using TOfficialDocumentOpener =
    std::function<void(const QString& ATitle, const QString& ASubtitle, const QString& AHtml, const QString& AFileName)>;
// An empty function restores the program's own.
void SetOfficialXmlConverter(TOfficialXmlConverter AConverter);
void SetOfficialUpoConverter(TOfficialUpoConverter AConverter);
void SetOfficialDocumentOpener(TOfficialDocumentOpener AOpener);
