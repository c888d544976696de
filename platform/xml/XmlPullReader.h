#pragma once
// A forward-only reader of a document handed over piece by piece: node after node, nothing kept, so a file
// of tens of megabytes is read in little memory and without a pattern engine's match limits. As safe as
// TXmlDocument::Parse: network off, no DTD loaded, no entity declared or expanded, a DOCTYPE refused, the
// attribute cap.
//   TXmlPullReader reader(TXmlPullReader::TextSource(text));
//   while (reader.Read())
//       if (reader.Kind() == TXmlPullReader::TNodeKind::xnkElement && reader.LocalName() == u"K_21") ...

#include "platform/xml/Xml.h"

#include <QString>

class TXmlPullReader {
public:
    enum class TNodeKind { xnkElement, xnkEndElement, xnkText, xnkOther };

    explicit TXmlPullReader(TXmlDocument::TReadProc ARead);
    ~TXmlPullReader();
    TXmlPullReader(const TXmlPullReader&) = delete;
    TXmlPullReader& operator=(const TXmlPullReader&) = delete;

    // A source that encodes the text to UTF-8 piece by piece as the reader asks for it (a leading
    // byte-order mark is skipped); it keeps its own (shared) copy of the text.
    static TXmlDocument::TReadProc TextSource(const QString& AText);

    // The next node; false at the end of the document. A document that is not well-formed, declares a
    // DOCTYPE or floods an element with attributes raises EXmlParseError; what the source raises passes through.
    bool Read();
    TNodeKind Kind() const;
    QString LocalName() const;
    int Depth() const;
    // An element written as <a/>: no end node follows.
    bool IsEmptyElement() const;
    // The text of a text, CDATA or white-space node; empty for others.
    QString Value() const;
    // Of the current element, the value of the attribute whose local name is ALocalName (ASCII case ignored);
    // empty when it has none.
    QString Attribute(QLatin1StringView ALocalName) const;

private:
    void* FState = nullptr; // the reader's state, private to the XML unit

};
