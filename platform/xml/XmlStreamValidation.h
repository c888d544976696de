#pragma once
// XSD validation of a document read piece by piece: the document's tree is never built, so a file of
// hundreds of megabytes is checked in little memory beyond the reader's buffer. As safe as
// TXmlDocument::Parse: network off, no entity declared or expanded, a DOCTYPE refused, the attribute cap.
//   TXmlStreamSchema schema = TXmlStreamSchema::Compile(folder + "/JPK_V7M_3.xsd");
//   std::vector<TXmlIssue> issues = schema.Validate(text, false);

#include "platform/xml/Xml.h"

class TXmlStreamSchema {
public:
    TXmlStreamSchema() = default;
    ~TXmlStreamSchema();
    TXmlStreamSchema(TXmlStreamSchema&& AOther) noexcept;
    TXmlStreamSchema& operator=(TXmlStreamSchema&& AOther) noexcept;
    TXmlStreamSchema(const TXmlStreamSchema&) = delete;
    TXmlStreamSchema& operator=(const TXmlStreamSchema&) = delete;

    // Compiles like TXmlSchema::Compile, with the same rules for imports. Raises EXmlSchemaLoadError.
    static TXmlStreamSchema Compile(const QString& AMainFile, const TXmlCatalog* ACatalog = nullptr);

    bool IsNull() const { return FSchema == nullptr; }
    // The validity errors in the library's order (each names its element and line; there is no node path
    // without a tree); empty when the document is valid. A document that is not well-formed, declares a
    // DOCTYPE or floods an element with attributes raises EXmlParseError; what ARead raises passes through.
    std::vector<TXmlIssue> Validate(const TXmlDocument::TReadProc& ARead, bool AAll = true) const;
    // The text is encoded to UTF-8 piece by piece as the parser asks for it.
    std::vector<TXmlIssue> Validate(const QString& AText, bool AAll = true) const;

private:
    void* FSchema = nullptr;
};
