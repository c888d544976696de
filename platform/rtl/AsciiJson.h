#pragma once
// JSON strings in plain ASCII, as stored texts that other programs read byte for byte expect: the quote and
// the backslash escaped, \b \t \n \f \r short, every other character below 32 and every one above 127 as
// \uXXXX with upper-case digits (UTF-16 units), the rest, the solidus included, as it is. With AEscapeDelete
// U+007F is escaped too, so the text holds printable ASCII only.

#include <QString>

QString AsciiJsonString(const QString& AText, bool AEscapeDelete = false);
