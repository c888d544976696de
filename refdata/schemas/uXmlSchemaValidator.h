#pragma once
// Validation of official XML files against their published XSD schemas. The schema set comes from the
// store, or from the built-in set without a database; it is written into a private cache folder (one
// sub-folder per set) and compiled by libxml2 with the network off.

#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchema.h"

#include <QString>
#include <QStringList>

#include <functional>

class TXmlSchemaRepository;

struct TXmlSchemaValidationResult {
    QString Error;        // the first error; empty when the document is valid
    QStringList Errors;   // all errors, when asked for
    TXmlSchemaFile Schema; // the main schema used, without content
    QStringList StandIns;  // the stand-ins of the set (StandInSchemaName), checked in place of official files

    bool IsValid() const { return Error.isEmpty(); }
    // StandInCheckText of the stand-ins: what every report of this check must say; empty without one.
    QString StandInNote() const { return StandInCheckText(StandIns); }
    QStringList ErrorList() const;
};

class TXmlSchemaValidator {
public:
    // EArgumentNilException without a repository; an empty cache root means DefaultCacheDir.
    TXmlSchemaValidator(TXmlSchemaRepository* ARepository, const QString& ACacheDir = QString());

    TXmlSchemaValidationResult Validate(const QString& AXml, const QString& AStructure, TDateTime ADate) const;
    TXmlSchemaValidationResult ValidateWith(const QString& AXml, const TXmlSchemaFile& AMain) const;
    // As Validate, but the document is checked as it is read and never held as a tree, so a file of many
    // megabytes takes little memory; an error names its element and line instead of a node path.
    TXmlSchemaValidationResult ValidateStreaming(const QString& AXml, const QString& AStructure, TDateTime ADate) const;
    QString Materialize(const TXmlSchemaFiles& ASet) const;
    const QString& CacheDir() const { return FCacheDir; }

    static bool IsFileAvailable(const QString& AMainFileName, TXmlSchemaRepository* ARepository);
    // The stand-ins (StandInSchemaName) the set of the main file holds; empty when it has none or cannot be had.
    static QStringList StandInsOf(const QString& AMainFileName, TXmlSchemaRepository* ARepository);
    static TXmlSchemaValidationResult ValidateFile(const QString& AXml, const QString& AMainFileName,
                                                   TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                   bool AAllErrors);
    // ValidateFile of a document already parsed, so a reader that also validates parses once.
    static TXmlSchemaValidationResult ValidateDocument(const TXmlDocument& ADocument, const QString& AMainFileName,
                                                       TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                       bool AAllErrors);
    static TXmlSchemaValidationResult ValidateSet(const QString& AXml, const TXmlSchemaFiles& ASet,
                                                  const QString& ACacheDir, bool AAllErrors);
    // ValidateFile checked as the document is read, never held as a tree (see ValidateStreaming).
    static TXmlSchemaValidationResult ValidateFileStreaming(const QString& AXml, const QString& AMainFileName,
                                                            TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                            bool AAllErrors);
    static TXmlSchemaValidationResult ValidateSetStreaming(const QString& AXml, const TXmlSchemaFiles& ASet,
                                                           const QString& ACacheDir, bool AAllErrors = false);
    // The same for a document read piece by piece (a file far larger than memory).
    static TXmlSchemaValidationResult ValidateFileStreaming(const TXmlDocument::TReadProc& ARead, const QString& AMainFileName,
                                                            TXmlSchemaRepository* ARepository, const QString& ACacheDir,
                                                            bool AAllErrors);
    static TXmlSchemaValidationResult ValidateSetStreaming(const TXmlDocument::TReadProc& ARead, const TXmlSchemaFiles& ASet,
                                                           const QString& ACacheDir, bool AAllErrors = false);
    // A document checked as pieces on several threads at once, for a schema without identity constraints whose
    // repeated element is checked each on its own: piece i is the document's head, a run of whole repeated
    // elements and a closing. APiece(i, read) gives piece i's reader, false past the last (it may wait for the
    // piece to be written); AFileLine(i, line), asked once all pieces are read, gives the document's line of a
    // line of piece i, 0 for a line the piece repeats from the head. The answer is the whole document's check.
    struct TPieces {
        int Threads = 1;
        std::function<bool(int, TXmlDocument::TReadProc&)> Piece;
        std::function<int(int, int)> FileLine;
    };
    static TXmlSchemaValidationResult ValidateSetStreamingPieces(const TPieces& APieces, const TXmlSchemaFiles& ASet,
                                                                 const QString& ACacheDir, bool AAllErrors = false);
    // The main file's set from the repository (the built-in set without one), read on the calling thread so
    // that a ValidateSetStreaming on another thread reads no database; the result's Error when it is missing.
    static TXmlSchemaValidationResult FileSet(const QString& AMainFileName, TXmlSchemaRepository* ARepository, TXmlSchemaFiles& ASet);
    // Writes the set's folder (files only when missing or different) and returns its path.
    static QString MaterializeSet(const TXmlSchemaFiles& ASet, const QString& ACacheDir);
    static QString MsxmlCompatible(const QString& ASchemaText);
    // The user's private cache folder for schema sets (created 0700 when missing).
    static QString DefaultCacheDir();

private:
    TXmlSchemaRepository* FRepository;
    QString FCacheDir;
};
