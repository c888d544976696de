#pragma once
// The JPK_ST_KR file written line by line from the register's rows, its name, and the check of a finished
// text against the official schema.

#include "ledger/statements/uKrJpkStGenerator.h"

class TXmlSchemaRepository;

inline const QString KrJpkStSchemaFile = QStringLiteral("Schemat_JPK_ST_KR(1)_v1-0.xsd");
inline const QString KrJpkStNamespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2024/04/24/04242/");

// Writes the file and fills the record: structure, schema version, file name, text and hash, the number of
// rows and the sums of E_19 and E_26. What the check reports is repaired, never refused: a wrong code is
// "I", no method "X", an empty required text "brak obowiązku", a date outside 1900..2050 the nearer bound.
QString BuildKrJpkStXml(const TKrJpkStData& AData, TKrJpkFile& AFile, TDateTime ACreatedAt);
// "JPK_ST_KR_<NIP digits>_<year of DateTo>[_korekta].xml".
QString KrJpkStFileName(const QString& ANip, const TKrJpkFile& AFile);
// Empty when the text matches the schema, else the first problem; a program without the schema says so.
QString CheckKrJpkStXml(const QString& AXml);
// CR, LF and TAB as spaces, trimmed, the default when empty, then cut to ALength characters.
QString KrJpkStCleanText(const QString& AText, const QString& ADefault, int ALength);

TXmlSchemaRepository* KrJpkStSchemaRepository();
void SetKrJpkStSchemaRepository(TXmlSchemaRepository* ARepository);
