// Small files that unpack or split into far more than their size: each is read or refused with its memory
// bounded by what it holds, never by the width or the count of rows it claims.

#include "payroll/import/uEzlaFiles.h"
#include "payroll/import/uPayrollTableFile.h"

#include "platform/testing/MessageOf.h"
#include "platform/zip/Zip.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr qint64 AllowedGrowthKb = 100 * 1024;

qint64 StatusKb(const char* AField)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(qsizetype(std::strlen(AField))).trimmed().split(' ').front().toLongLong();
    return -1;
}

// How far the resident memory rose above its level before AWork, at its peak where the kernel lets the
// peak be reset, else at its end.
qint64 GrowthKb(const std::function<void()>& AWork)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool peak = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = StatusKb("VmRSS:");
    AWork();
    return StatusKb(peak ? "VmHWM:" : "VmRSS:") - before;
}

QByteArray Package(const QString& ASheetRows)
{
    TZipWriter w{QString()};
    w.AddData(QStringLiteral("xl/worksheets/sheet1.xml"),
              (QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") + ASheetRows +
               QStringLiteral("</sheetData></worksheet>"))
                  .toUtf8());
    return w.CloseToMemory();
}

} // namespace

TEST(PayrollHostileTablesTest, AWorkbookOfCellsAtTheLastColumn)
{
    // Every row holds one cell at XFD: padded, 20,000 rows would be 327 million cells.
    QString rows;
    for (int r = 1; r <= 20000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>%1</v></c></row>").arg(r);
    const QByteArray wide = Package(rows);
    EXPECT_LT(wide.size(), 200 * 1024);
    TPayrollTableFile table;
    EXPECT_LT(GrowthKb([&] { table = TPayrollTableFile::FromXlsx(wide, QStringLiteral("szeroki.xlsx")); }), AllowedGrowthKb);
    EXPECT_EQ(table.ColumnCount(), 16384);
    ASSERT_EQ(table.RowCount(), 19999);
    EXPECT_EQ(table.Cell(0, 16383), QStringLiteral("2"));
    EXPECT_EQ(table.Cell(19998, 16383), QStringLiteral("20000"));
    EXPECT_EQ(table.Cell(19998, 0), QString());
    EXPECT_EQ(table.Rows[0].Count(), 16384);
    EXPECT_EQ(table.RowNumbers.back(), 20000);

    // Ten times as many rows, unnumbered, pack into a few kilobytes: reading stops past the row limit.
    QString many;
    for (int r = 0; r < 200000; ++r)
        many += QStringLiteral("<row><c r=\"XFD1\"><v>1</v></c></row>");
    const QByteArray deep = Package(many);
    EXPECT_LT(deep.size(), 64 * 1024);
    QString message;
    EXPECT_LT(GrowthKb([&] { message = MessageOf([&] { TPayrollTableFile::FromXlsx(deep, QStringLiteral("/x/gleboki.xlsx")); }); }), AllowedGrowthKb);
    EXPECT_EQ(message, QString::fromUtf8("gleboki.xlsx ma więcej niż 20000 wierszy danych - podziel plik."));
}

TEST(PayrollHostileTablesTest, ACsvWithOneWideRecord)
{
    // One record of 60,000 fields, then short ones: each later record starts anew, not at that width.
    QByteArray csv = "PESEL;Nazwisko\n" + QByteArray(60000, ';') + "\n";
    for (int r = 0; r < 19998; ++r)
        csv += "1;a\n";
    EXPECT_LT(csv.size(), 150 * 1024);
    TPayrollTableFile table;
    EXPECT_LT(GrowthKb([&] { table = TPayrollTableFile::FromCsvBytes(csv, QStringLiteral("szeroki.csv")); }), AllowedGrowthKb);
    ASSERT_EQ(table.RowCount(), 19998) << "the wide record holds no text and is skipped";
    EXPECT_EQ(table.Cell(19997, 1), QStringLiteral("a"));
    EXPECT_EQ(table.Rows[19997].Count(), 2);

    QList<int> lines;
    const QList<QStringList> records = SplitCsv(QStringLiteral("a;b\n") + QString(1000, u';') + QStringLiteral("x\ny\n"), u';', lines);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].size(), 1001);
    EXPECT_EQ(records[1].back(), QStringLiteral("x"));
    EXPECT_EQ(records[2], QStringList{QStringLiteral("y")});
    EXPECT_LT(records[2].capacity(), 1000) << "a record after a wide one does not keep its width";
}

TEST(PayrollHostileTablesTest, AnEzlaListWithOneWideRecordInATinyArchive)
{
    QByteArray list = "Seria;Numer;PESEL;Data poczatku niezdolnosci;Data konca niezdolnosci\n" + QByteArray(200000, ';') + "\n";
    for (int r = 0; r < 2000; ++r)
        list += "ZA;1;85031510002;2025-01-02;2025-01-05\n";
    TZipWriter w{QString()};
    w.AddData(QStringLiteral("zestawienie.csv"), list);
    const QByteArray zip = w.CloseToMemory();
    EXPECT_LT(zip.size(), 2048);
    TEzlaDocuments documents;
    EXPECT_LT(GrowthKb([&] { documents = ReadEzlaData(zip, QStringLiteral("ezla.zip"), QString()); }), AllowedGrowthKb);
    ASSERT_EQ(documents.size(), 2001);
    EXPECT_FALSE(documents.front().Problem.isEmpty()) << "the wide record is named as damaged";
    EXPECT_EQ(documents.back().Pesel, QStringLiteral("85031510002"));
}
