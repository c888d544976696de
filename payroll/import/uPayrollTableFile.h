#pragma once
// A table handed to the payroll import: a CSV file in any usual Polish encoding or the first sheet of an
// XLSX workbook, read into text cells under a row of column names with each row's number in the file; and
// the CSV templates the import offers. No state.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

ARDENO_DECLARE_EXCEPTION(EPayrollTableError, Exception);
// The reading was stopped by the user ("Przerwij" of the window that reads on a worker).
ARDENO_DECLARE_EXCEPTION(EPayrollTableCancelled, EPayrollTableError);

inline constexpr int PayrollTableMaxRows = 20000;
// A file (and an unpacked workbook part) above this is refused before it is read.
inline constexpr qint64 PayrollTableMaxBytes = 64 * 1024 * 1024;

// One data row: only the cells that hold text, by column, so that a lone cell far to the right costs no
// more than one in column A. Its length is the column after the last cell written.
class TPayrollTableRow {
public:
    TPayrollTableRow() = default;
    explicit TPayrollTableRow(const QStringList& ACells);

    int Count() const { return FCount; }
    // Trimmed; empty for a column outside the row or never written.
    QString Value(int AColumn) const;
    // A later value of one column replaces the earlier; the value is kept trimmed.
    void Set(int AColumn, const QString& AValue);
    bool IsEmpty() const { return FCells.isEmpty(); }
    // Every cell up to the length, empty ones included: for rows known to be short.
    QStringList Cells() const;

    bool operator==(const TPayrollTableRow& AOther) const { return FCount == AOther.FCount && FCells == AOther.FCells; }

private:
    QList<std::pair<int, QString>> FCells; // by column, ascending
    int FCount = 0;
};

struct TPayrollTableFile {
    QString FileName;
    QString Format;          // "CSV" or "XLSX"
    QString Encoding;        // of a CSV read from bytes: "UTF-8 z BOM", "UTF-16", "UTF-8", "Windows-1250", "ISO-8859-2"
    QChar Separator;         // of a CSV; null for XLSX
    QStringList Headers;
    QList<TPayrollTableRow> Rows; // a row may be shorter or longer than Headers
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
