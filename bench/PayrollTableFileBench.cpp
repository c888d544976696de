// Import tables: TPayrollTableFile::LoadFromFile of 20,000 rows x 30 columns as a Windows-1250 CSV and as
// an XLSX workbook, beside the sqlite3 shell importing the same CSV into memory and `unzip -p` of the
// worksheet piped into `xmllint --noout -`. Runs alternate with the references; medians are compared.
// Usage: bench_payroll_table_file [rows=20000] [columns=30]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "payroll/import/uPayrollTableFile.h"
#include "platform/rtl/CodePage1250.h"
#include "platform/zip/Zip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Five kinds of column repeat across the table: an eleven-digit number, a name with Polish
// letters, an amount with a decimal comma, a date and a note. Thirty columns hold six of each. No
// text contains a semicolon, a quote or a line break, so the CSV can be joined without quoting.
QString CellText(int ARow, int AColumn)
{
    switch (AColumn % 5) {
    case 0:
        return QStringLiteral("%1").arg(80000000000LL + ARow);
    case 1:
        return QString::fromUtf8("Żółkiewska-%1").arg(ARow);
    case 2:
        return QStringLiteral("%1,%2").arg(1000 + ARow % 9000).arg(ARow % 100, 2, 10, QLatin1Char('0'));
    case 3:
        return QStringLiteral("2025-%1-15").arg(ARow % 12 + 1, 2, 10, QLatin1Char('0'));
    default:
        return QString::fromUtf8("uwagi ąę %1").arg(AColumn);
    }
}

// Spreadsheet letters have no zero digit, so each step takes one off before dividing. Column 25 is
// Z; column 29 starts as 30, gives D from 29 % 26 = 3, then A from the remaining 1: AD.
QString ColumnName(int AColumn)
{
    QString name;
    for (int c = AColumn + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// False if the file does not open or takes fewer bytes than given.
bool WriteFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

} // namespace

// Both files are built from the same cells, so the two formats are read with equal content.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int columns = argc > 2 ? std::atoi(argv[2]) : 30;
    QTemporaryDir dir;
    QString csv;
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    // Row 0 is the heading, so the files have one row more than asked for. The counts below leave
    // it out: sqlite3 takes the first line as column names when .import creates the table.
    for (int r = 0; r <= rows; ++r) {
        QStringList cells;
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QString text = r == 0 ? QStringLiteral("Kolumna %1").arg(c + 1) : CellText(r, c);
            cells << text;
            // Each cell carries its text in place, so the sheet needs no table of shared strings.
            // Only the XML copy is escaped; the CSV gets the text as it is.
            sheet += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>").arg(ColumnName(c)).arg(r + 1).arg(text.toHtmlEscaped());
        }
        sheet += QStringLiteral("</row>");
        csv += cells.join(u';') + QStringLiteral("\r\n");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    const QString csvPath = dir.filePath(QStringLiteral("tabela.csv"));
    const QString xlsxPath = dir.filePath(QStringLiteral("tabela.xlsx"));
    TZipWriter zip(xlsxPath);
    // The sheet is the one part written to the archive, under the name that the unzip command
    // below asks for.
    zip.AddData(QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8());
    // Closed before the first reading, as the archive is opened again by its path.
    zip.Close();
    if (!WriteFile(csvPath, EncodeCp1250(csv)))
        return 2;

    std::vector<double> csvRead, xlsxRead, shell, lint;
    int csvRows = 0, xlsxRows = 0;
    // Each round reads the CSV, runs sqlite3, reads the XLSX and runs the xmllint pipe. If a
    // reference does not finish, the rounds end and no time is recorded for it.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        csvRows = TPayrollTableFile::LoadFromFile(csvPath).RowCount();
        csvRead.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess s;
        t.restart();
        // The arguments go to sqlite3 one by one as commands, with no shell between. The time
        // includes starting the process, unlike that of LoadFromFile.
        s.start(QStringLiteral("sqlite3"), {QStringLiteral(":memory:"), QStringLiteral(".separator ;"), QStringLiteral(".import ") + csvPath + QStringLiteral(" t"),
                                            QStringLiteral("SELECT count(*) FROM t;")});
        if (!BenchProcessFinished(s, QStringLiteral("sqlite3")))
            break;
        shell.push_back(double(t.nsecsElapsed()) / 1e6);
        // Looked at after the time is recorded, so parsing the output costs the reference nothing.
        CheckBenchReference(s.readAllStandardOutput().trimmed().toInt() == rows, QStringLiteral("sqlite3 imported another number of rows"));

        t.restart();
        xlsxRows = TPayrollTableFile::LoadFromFile(xlsxPath).RowCount();
        xlsxRead.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess x;
        t.restart();
        // After -c the next argument becomes $0 and the path $1, so the path is never pasted into
        // the command text.
        x.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("unzip -p \"$1\" xl/worksheets/sheet1.xml | xmllint --noout -"), QStringLiteral("sh"), xlsxPath});
        if (!BenchProcessFinished(x, QStringLiteral("unzip | xmllint")))
            break;
        lint.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The counts are those of the last reading of each file.
    CheckBenchReference(csvRows == rows && xlsxRows == rows, QStringLiteral("read %1 and %2 rows, not %3").arg(csvRows).arg(xlsxRows).arg(rows));
    std::printf("table: %d rows x %d columns; CSV %.1f MiB (Windows-1250), XLSX %.1f MiB\n", rows, columns, double(QFile(csvPath).size()) / 1048576,
                double(QFile(xlsxPath).size()) / 1048576);
    // Printed only if the reference finished at least once, as there is no median of an empty
    // list; the same holds for the XLSX line.
    if (!shell.empty())
        std::printf("CSV:  LoadFromFile %.1f ms, sqlite3 .import %.1f ms, ratio %.2f\n", BenchMedian(csvRead), BenchMedian(shell),
                    BenchMedian(csvRead) / BenchMedian(shell));
    if (!lint.empty())
        std::printf("XLSX: LoadFromFile %.1f ms, unzip -p | xmllint --noout %.1f ms, ratio %.2f\n", BenchMedian(xlsxRead), BenchMedian(lint),
                    BenchMedian(xlsxRead) / BenchMedian(lint));
    return BenchExitCode();
}
