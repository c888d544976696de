#pragma once
// One XSD or CSV file of the official forms, the text helpers every user of the schema store shares, and
// the built-in set that comes with the program as resources XSD_01 ... XSD_183.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EXmlSchemaError, Exception);

enum class TXmlSchemaSource { xssProgram, xssServer };

int SchemaSourceToCode(TXmlSchemaSource ASource);
TXmlSchemaSource SchemaSourceFromCode(int ACode); // EArgumentOutOfRange for a code other than 1 or 2
QString SchemaSourceText(TXmlSchemaSource ASource);

struct TXmlSchemaFile {
    qint32 Id = 0;
    QString FileName;
    QString Structure;      // empty for an auxiliary file
    QString Code;
    QString Namespace;
    QString Content;        // no byte-order mark
    QString Sha256;         // SchemaContentHash of Content
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    TDateTime PeriodChanged = 0;
    TXmlSchemaSource Source = TXmlSchemaSource::xssProgram;
    TDateTime AddedAt = 0;

    bool IsMain() const { return !Structure.isEmpty(); }
    // Main files only; both limits inclusive, 0 means no limit.
    bool AppliesTo(TDateTime ADate) const;
    QString Description() const; // "JPK_V7M (3), JPK_V7M_3.xsd"
};

using TXmlSchemaFiles = std::vector<TXmlSchemaFile>;

struct TBuiltInEntry {
    const char* ResourceName;
    const char* FileName;
    const char* Structure;
    const char* Code;
    const char* ValidFrom; // "yyyy-mm-dd" or empty
    const char* ValidTo;
};

// The PeriodChanged of every built-in entry.
TDateTime BuiltInPeriodDate();

QString StripBom(const QString& AText);
QString SchemaContentHash(const QString& AText); // Base64 of SHA-256 of the UTF-8 text without BOM
QString SchemaTargetNamespace(const QString& AText);
QStringList SchemaLocations(const QString& AText);
QString FlattenSchemaLocations(const QString& AText);
bool IsValidSchemaFileName(const QString& AName);
int IndexOfSchemaFile(const TXmlSchemaFiles& AFiles, const QString& AFileName);
// The main schema with every file it imports or includes, directly or not, each once, in the order first
// named. AFind looks a file up by name; a name it cannot find raises EXmlSchemaError with AMissingPattern
// (%1 the missing file, %2 the main schema's description).
TXmlSchemaFiles CollectSchemaSet(const TXmlSchemaFile& AMain,
                                 const std::function<bool(const QString&, TXmlSchemaFile&)>& AFind,
                                 const QString& AMissingPattern);
TDateTime ParseIsoDate(const QString& AText);
// The name a stand-in of an official file that could not be had is reported by ("KodyKrajowUE_v3-0E");
// empty for an official file, also for the official file of the same name once it is placed here.
QString StandInSchemaName(const TXmlSchemaFile& AFile);
// "sprawdzono ze schematem zastępczym …" naming the stand-ins; empty for none.
QString StandInCheckText(const QStringList& ANames);

// The whole built-in table (183 rows, whether the program holds their files or not).
const std::vector<TBuiltInEntry>& BuiltInTable();
TXmlSchemaFile BuiltInEntryToFile(const TBuiltInEntry& AEntry, bool AWithContent);
// Whether the program holds the file of the resource.
bool HasBuiltInResource(const QString& AResourceName);
QString LoadBuiltInText(const QString& AResourceName);
// Every built-in file the program holds, with content, in table order. Rows whose file the program does
// not hold are left out with one log warning naming them.
TXmlSchemaFiles BuiltInSchemaFiles();
// A digest of the built-in set - its rows, their period day and the embedded files' sizes and times - that
// changes whenever a build embeds other schemas, made without reading any schema.
QString BuiltInSchemaFingerprint();
// The 39 main rows, without content, namespace and hash.
TXmlSchemaFiles BuiltInMainSchemaFiles();
bool FindBuiltInSchema(const QString& AFileName, TXmlSchemaFile& AFile);
// The main file and, breadth-first, every file it references.
TXmlSchemaFiles BuiltInSchemaSet(const QString& AMainFileName);
