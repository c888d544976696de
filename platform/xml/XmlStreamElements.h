#pragma once
// Reading a large document piece by piece, one element subtree at a time, so that a file of many megabytes
// is walked in little memory. As safe as TXmlDocument::Parse: network off, no entity expanded, a DOCTYPE
// refused, the attribute cap.

#include "platform/xml/Xml.h"

#include <functional>

// The text encoded to UTF-8 piece by piece as it is asked for, a leading byte-order mark skipped; the source
// keeps its own (shared) copy of the text.
TXmlDocument::TReadProc XmlTextReadProc(const QString& AText);

// Hands over every element at ADepth (the root is 0) as a whole subtree, in document order, with the local
// name of its parent; the subtree is freed when the visit returns. The whole document must be well-formed.
// Raises EXmlParseError, or what ARead or AVisit raised.
void XmlVisitElementsAtDepth(const TXmlDocument::TReadProc& ARead, int ADepth,
                             const std::function<void(const QString& AParent, const TXmlNode& AElement)>& AVisit);
