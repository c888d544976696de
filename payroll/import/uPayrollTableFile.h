#pragma once
// A table handed to the payroll import: a CSV file in any usual Polish encoding or the first sheet of an
// XLSX workbook, read into text cells under a row of column names with each row's number in the file; and
// the CSV templates the import offers. No state.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EPayrollTableError, Exception);

inline constexpr int PayrollTableMaxRows = 20000;
// A file (and an unpacked workbook part) above this is refused before it is read.
inline constexpr qint64 PayrollTableMaxBytes = 64 * 1024 * 1024;

struct TPayrollTableFile {
    QString FileName;
    QString Format;          // "CSV" or "XLSX"
    QString Encoding;        // of a CSV read from bytes: "UTF-8 z BOM", "UTF-16", "UTF-8", "Windows-1250", "ISO-8859-2"
    QChar Separator;         // of a CSV; null for XLSX
    QStringList Headers;
    QList<QStringList> Rows; // trimmed cells; a row may be shorter or longer than Headers
    QList<int> RowNumbers;   // 1-based, in the source: a CSV record's first line, an XLSX row's own number

    int RowCount() const { return static_cast<int>(Rows.size()); }
    int ColumnCount() const { return static_cast<int>(Headers.size()); }
    QString Cell(int ARow, int AColumn) const;

    static TPayrollTableFile LoadFromFile(const QString& AFileName);
    static TPayrollTableFile FromXlsx(const QByteArray& AData, const QString& AFileName);
    static TPayrollTableFile FromCsvBytes(const QByteArray& AData, const QString& AFileName);
    // A null separator means it is detected.
    static TPayrollTableFile FromCsvText(const QString& AText, const QString& AFileName, QChar ASeparator);
    static TPayrollTableFile FromRows(const QList<QStringList>& ARows, const QList<int>& ARowNumbers, const QString& AFileName,
                                      const QString& AFormat);
};

QString DecodeTableText(const QByteArray& AData, QString& AEncoding);
QChar DetectPayrollCsvSeparator(const QString& AText);
QList<QStringList> SplitCsv(const QString& AText, QChar ASeparator, QList<int>& ALineNumbers);
// Semicolon-separated, CR LF after every line, UTF-8 with a byte-order mark; a file of that name is replaced.
void SaveCsvTable(const QString& AFileName, const QStringList& AHeaders, const QList<QStringList>& ARows);
// The values from the first to ALast joined by ASeparator, quoted where they hold it, a quote or a line break.
QString CsvLine(const QStringList& AValues, int ALast, QChar ASeparator);
