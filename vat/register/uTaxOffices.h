#pragma once
// The tax offices of the Ministry's dictionary (simple type TKodUS): from the newest dictionary in the schema
// store when one is loaded, else from the newest built-in one. The caches may be refilled off the main
// thread (after a schema update), so they are guarded and callers get copies.

#include "refdata/schemas/uXmlSchema.h"

#include <QString>
#include <QStringList>
#include <vector>

class TXmlSchemaRepository;

struct TTaxOffice {
    QString Code;
    QString Name; // as published, upper case

    QString DisplayName() const;
    // "0202 - Urząd Skarbowy w Bolesławcu", or the code alone without a name.
    QString DisplayText() const;
};

using TTaxOfficeList = std::vector<TTaxOffice>;

struct TTaxOffices {
    // Sorted by code, each code once (the first wins); EXmlSchemaError without a dictionary or with an empty one.
    static TTaxOfficeList FromSchema(const QString& AXsd);
};

// Fills the database list from the newest stored dictionary; false (and the list emptied) when none is
// stored or it cannot be loaded. Any error empties the list and goes through.
bool LoadTaxOffices(TXmlSchemaRepository* ARepository);
// The database list when loaded, else the built-in list; empty when neither can be read.
TTaxOfficeList TaxOfficeList();
QString TaxOfficeSource();
// Raises EXmlSchemaError when the program holds no readable dictionary.
TTaxOfficeList BuiltInTaxOffices();

int IndexOfTaxOffice(const TTaxOfficeList& AList, const QString& ACode);
QString TaxOfficeDisplayName(const QString& ACode);
QString TaxOfficeCodeFromText(const QString& AText);
QString TaxOfficeCodeWarning(const QString& ACode);
void FillTaxOfficeItems(QStringList& AItems);

QString FormatTaxOfficeName(const QString& AName);
QString CapitaliseTaxOfficeWord(const QString& AWord);
QString XmlUnescapeText(const QString& AText);

// Version of a dictionary file name ("KodyUrzedowSkarbowych_v8-0E.xsd" gives 8); -1 for any other file.
int TaxOfficeDictionaryVersion(const QString& AFileName);
