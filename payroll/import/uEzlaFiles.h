#pragma once
// e-ZLA files as eZUS hands them out: single certificates and ZLA/K notices, the payer's KEDU package, the
// report service's report, the CSV list, and ZIP archives of these (nested, WinZip AES or traditional
// encryption). One unreadable certificate or entry becomes that document's problem; the reading goes on.

#include "payroll/import/uEzla.h"

#include <QByteArray>
#include <QStringList>

// Limits against hostile archives: a real eZUS package is a few hundred kilobytes.
inline constexpr int EzlaMaxArchiveDepth = 4;                  // archives one inside another, the outer counting
inline constexpr qint64 EzlaMaxEntryBytes = 16 * 1024 * 1024;  // one entry unpacked
inline constexpr int EzlaMaxArchiveEntries = 2000;             // entries of one archive
inline constexpr qint64 EzlaMaxReadBytes = 64 * 1024 * 1024;   // all entries of one reading unpacked; a file too

// The whole file, read under APassword when it is an archive, merged (MergeEzlaDocuments).
TEzlaDocuments ReadEzlaFile(const QString& AFileName, const QString& APassword);
// The bytes of a file or of an archive entry named AName (the documents' Source); not merged.
TEzlaDocuments ReadEzlaData(const QByteArray& AData, const QString& AName, const QString& APassword);
TEzlaDocuments ParseEzlaXml(const QString& AText, const QString& AName);
TEzlaDocuments ParseEzlaCsv(const QString& AText, const QString& AName);
// Records of the eZUS list: quotes enclose separators and line breaks, blank lines give no record.
QList<QStringList> SplitEzlaCsv(const QString& AText, QChar ASeparator);
// UTF-8 after a byte-order mark or when the bytes are well-formed UTF-8, else Windows-1250.
QString DecodeEzlaText(const QByteArray& AData);
