#pragma once
// The CIT-8 return as the XML of its form's e-declaration schema: built from the stored value texts only
// (nothing is calculated here), two spaces per level and CR LF after every line, UTF-8 without a
// byte-order mark; its file name, the lines of the preview and the check against the built-in schemas.

#include "ledger/cit/uKrCit8.h"

#include <QString>
#include <QStringList>

class TXmlSchemaRepository;

// Raises EKrCit8Error for a template without parts.
QString BuildKrCit8Xml(const TKrCit8Form& AForm, const TKrCit8Return& AReturn);
// &, <, > and " escaped, apostrophes kept; the characters XML forbids are dropped.
QString KrCit8XmlEscape(const QString& AText);
// "CIT-8_<NIP>_<year>[_korekta].xml"; of a typed NIP only letters, digits, "_", "." and "-" are kept.
QString KrCit8FileName(const TKrCit8Return& AReturn);
// Creates or overwrites the file (private to the user); file-system errors reach the caller.
void SaveKrCit8Xml(const QString& AXml, const QString& AFileName);
QStringList KrCit8XmlLines(const QString& AXml);
bool KrCit8SchemaAvailable(const TKrCit8Form& AForm);
// Empty when the XML satisfies the form's schema, else the message to show.
QString CheckKrCit8Xml(const TKrCit8Form& AForm, const QString& AXml);
// "sprawdzono ze schematem zastępczym …" when the form's schema set holds a stand-in; empty otherwise.
QString KrCit8SchemaNote(const TKrCit8Form& AForm);

// The program's schema store, set by the books context while the ledger is linked; without it the
// built-in schemas answer. Main thread only.
TXmlSchemaRepository* KrCit8SchemaRepository();
void SetKrCit8SchemaRepository(TXmlSchemaRepository* ARepository);
