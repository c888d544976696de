#pragma once
// XSLT 1.0 over libxslt (with the EXSLT functions), sandboxed for stylesheets that came from the network.
//
// A transformation may read files only below one folder given by the caller (canonical paths, so a link
// cannot lead out): the stylesheet's includes and imports and the documents that document() asks for.
// It may not write or create anything and may not touch the network; such an attempt makes the
// transformation fail. Stylesheets are parsed with the network off; their internal DTD subset is read and
// its entities substituted (official stylesheets use &nbsp; and the like), but no external DTD or entity
// is ever loaded. Documents read through document() follow the data rule of Xml.h: no DOCTYPE at all.
//   QString html = XsltTransform(doc, cacheFolder + "/wzor/2025/06/25/13775/styl.xsl", cacheFolder);

#include "platform/xml/Xml.h"

#include <QString>

// The transformation failed; the message is the processor's messages joined by "; ".
ARDENO_DECLARE_EXCEPTION(EXsltError, EXmlError);
// The stylesheet file itself cannot be read or is not well-formed XML; the message is the reason alone.
ARDENO_DECLARE_EXCEPTION(EXsltStylesheetUnreadable, EXsltError);

// Installs the process-wide entity loader of Xml.h (it lives there), for code that parses with the library
// directly.
void XmlInstallSafeLoader();

// Transforms the document with the stylesheet file and returns the output as text (decoded from the
// stylesheet's output encoding). AReadRoot is the folder whose files the transformation may read; the
// stylesheet file must lie below it. Raises EXsltStylesheetUnreadable or EXsltError.
QString XsltTransform(const TXmlDocument& ADocument, const QString& AStylesheetFile, const QString& AReadRoot);
