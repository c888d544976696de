#pragma once
// The one home of the single-byte code pages Polish files come in (Windows-1250 first, CP852 for older bank
// and payer formats), through the system's iconv.

#include <QByteArray>
#include <QString>

// AText in the code page (an iconv name such as "CP1250"); a character it cannot hold becomes "?". False
// when the system has no such code page.
bool TryEncodeCodePage(const QString& AText, const char* ACodePage, QByteArray& AResult);
// Windows-1250 (glibc always has it).
QByteArray EncodeCp1250(const QString& AText);
// Windows-1250 bytes as text; a byte the code page leaves undefined becomes U+FFFD.
QString DecodeCp1250(const QByteArray& ABytes);
// Bytes of a code page (an iconv name: "CP1250", "ISO-8859-2", "CP852") as text; a byte it leaves undefined
// becomes U+FFFD. False when the system has no such code page.
bool TryDecodeCodePage(const QByteArray& ABytes, const char* ACodePage, QString& AResult);
// Whether the bytes read as UTF-8: lead and continuation bytes in place, no sequence cut by the end (overlong
// forms and surrogates pass). Pure ASCII and an empty text pass.
bool IsWellFormedUtf8(const QByteArray& ABytes);
