// Import tables: CSV in the usual Polish encodings, XLSX workbooks (one written by a real spreadsheet
// library, the odd cases as packages made here), and the templates written back.

#include "payroll/import/uPayrollTableFile.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/zip/Zip.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString TableDataPath(const char* AName)
{
    return QStringLiteral(ARDENO_SOURCE_DIR "/payroll/import/tests/data/") + QString::fromLatin1(AName);
}

// An XLSX package from its parts; "[Content_Types].xml" is not read and left out.
QByteArray Package(const std::vector<std::pair<QString, QString>>& AParts)
{
    // The file name is empty because the finished archive is taken from CloseToMemory.
    TZipWriter w{QString()};
    for (const auto& [path, text] : AParts)
        w.AddData(path, text.toUtf8());
    return w.CloseToMemory();
}

// ARows goes in as raw XML, so callers pass whole row elements and escape their texts themselves.
QString Sheet(const QString& ARows)
{
    return QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") + ARows +
           QStringLiteral("</sheetData></worksheet>");
}

TEST(PayrollTableFileTest, CsvSplittingSeparatorsAndRowNumbers)
{
    // By physical lines: 1 is blank, 2 holds the headers, 3 and 4 are one row with a quoted break,
    // 5 is empty, 6 has just blanks and a separator, 7 is the second row. Hence the row numbers 3
    // and 7. The separator after Uwagi makes no fourth header, and the null QChar asks for
    // detection.
    const TPayrollTableFile t = TPayrollTableFile::FromCsvText(
        QStringLiteral("\r\nPESEL;Nazwisko;Uwagi;\r\n85031510002;\"Kowalska\";\"dwie\r\nlinie; i \"\"cudzysłów\"\"\"\r\n\r\n  ;  \r\n92071314764;Nowak;x"),
        QStringLiteral("/dom/plik.csv"), QChar());
    EXPECT_EQ(t.Separator, u';');
    EXPECT_EQ(t.Headers, (QStringList{QStringLiteral("PESEL"), QStringLiteral("Nazwisko"), QStringLiteral("Uwagi")}));
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cell(0, 2), QString::fromUtf8("dwie\r\nlinie; i \"cudzysłów\""));
    EXPECT_EQ(t.RowNumbers, (QList<int>{3, 7})) << "physical lines, a quoted break counted";
    EXPECT_EQ(t.Cell(1, 1), QStringLiteral("Nowak"));
    // Indexes outside the table, negative ones included, give an empty text, so short rows can be
    // read without checking their length.
    EXPECT_EQ(t.Cell(5, 0), QString());
    EXPECT_EQ(t.Cell(0, 9), QString());
    EXPECT_EQ(t.Cell(-1, 0), QString());

    // The most frequent mark wins and a tie goes to the semicolon: a,b;c has one of each, a,b,c;d
    // has two commas against one. With no mark the semicolon is assumed. Leading empty lines are
    // passed over.
    const struct {
        const char* Line;
        QChar Separator;
    } separators[] = {{"a,b;c", u';'}, {"a,b,c;d", u','}, {"a\tb\tc;d,e", u'\t'}, {"abc", u';'}, {"", u';'}, {"\n\n x,y", u','}};
    for (const auto& s : separators)
        EXPECT_EQ(DetectPayrollCsvSeparator(QString::fromLatin1(s.Line)), s.Separator) << s.Line;

    QList<int> lines;
    // Quotes inside a field are removed and the pieces joined; a field whose quoting is still open
    // at the end of the text is kept.
    EXPECT_EQ(SplitCsv(QStringLiteral("a\"b\"c;\"x"), u';', lines), (QList<QStringList>{{QStringLiteral("abc"), QStringLiteral("x")}}))
        << "a quote as the last character closes the quoting";
    // SplitCsv keeps what FromCsvText drops: a blank line is a row with one empty cell. The final
    // line break adds no row. The list of line numbers is reused here and ends as 1, 2, 3, so a
    // call must not append to the earlier content.
    EXPECT_EQ(SplitCsv(QStringLiteral("a\r\n\r\nb\r\n"), u';', lines), (QList<QStringList>{{QStringLiteral("a")}, {QString()}, {QStringLiteral("b")}}));
    EXPECT_EQ(lines, (QList<int>{1, 2, 3}));

    EXPECT_EQ(MessageOf([] { TPayrollTableFile::FromCsvText(QStringLiteral(" \r\n ; \r\n"), QStringLiteral("/dom/pusty.csv"), QChar()); }),
              QStringLiteral("pusty.csv nie zawiera danych (pierwszy wiersz - nazwy kolumn)."));
}

TEST(PayrollTableFileTest, TwentyThousandRowsAtMost)
{
    QString text = QStringLiteral("PESEL\n");
    // A blank line follows each number, which makes 20000 data rows in 40001 lines: the limit
    // counts neither blank lines nor the header.
    for (int i = 0; i < PayrollTableMaxRows; ++i)
        text += QStringLiteral("%1\n\n").arg(i);
    EXPECT_EQ(TPayrollTableFile::FromCsvText(text, QStringLiteral("d.csv"), QChar()).RowCount(), PayrollTableMaxRows);
    // One row over the limit refuses the whole file instead of cutting it short. The expected text
    // spells out 20000 and has to change together with PayrollTableMaxRows.
    EXPECT_EQ(MessageOf([&] { TPayrollTableFile::FromCsvText(text + QStringLiteral("x\n"), QStringLiteral("/a/d.csv"), QChar()); }),
              QString::fromUtf8("d.csv ma więcej niż 20000 wierszy danych - podziel plik."));
}

TEST(PayrollTableFileTest, EncodingsOfTheSameFile)
{
    const struct {
        const char* File;
        const char* Encoding;
    } cases[] = {
        {"osoby-utf8.csv", "UTF-8"}, {"osoby-bom.csv", "UTF-8 z BOM"}, {"osoby-1250.csv", "Windows-1250"},
        {"osoby-iso.csv", "ISO-8859-2"}, {"osoby-utf16.csv", "UTF-16"},
    };
    for (const auto& c : cases) {
        const TPayrollTableFile t = TPayrollTableFile::LoadFromFile(TableDataPath(c.File));
        EXPECT_EQ(t.Encoding, QString::fromLatin1(c.Encoding)) << c.File;
        EXPECT_EQ(t.Format, QStringLiteral("CSV")) << c.File;
        // With no data rows this is -1, for which Cell gives an empty text, so the checks fail
        // without reading outside the list.
        const int row = t.RowCount() - 1;
        // Windows-1250 and ISO-8859-2 agree on the bytes of Ż, ó and ł but not on those of Ś and
        // ą, so this name reveals a wrong choice between the two, which Łucja and Imię would not.
        EXPECT_EQ(t.Cell(row, 1), QString::fromUtf8("Żółkiewska-Świątek")) << c.File;
        EXPECT_EQ(t.Cell(row, 2), QString::fromUtf8("Łucja")) << c.File;
        EXPECT_EQ(t.Headers[2], QString::fromUtf8("Imię")) << c.File;
    }
    EXPECT_EQ(MessageOf([] { TPayrollTableFile::LoadFromFile(QStringLiteral("/nie/ma/takiego.csv")); }), QStringLiteral("Nie ma pliku /nie/ma/takiego.csv."));
}

TEST(PayrollTableFileTest, AWorkbookOfASpreadsheetProgram)
{
    const TPayrollTableFile t = TPayrollTableFile::LoadFromFile(TableDataPath("pracownicy.xlsx"));
    EXPECT_EQ(t.Format, QStringLiteral("XLSX"));
    EXPECT_TRUE(t.Encoding.isEmpty());
    EXPECT_TRUE(t.Separator.isNull());
    EXPECT_EQ(t.Headers.size(), 6);
    EXPECT_EQ(t.Headers[2], QString::fromUtf8("Imię"));
    ASSERT_EQ(t.RowCount(), 2) << "the empty row is skipped";
    // These are worksheet row numbers: row 1 is the header and row 3 the empty one.
    EXPECT_EQ(t.RowNumbers, (QList<int>{2, 4}));
    EXPECT_EQ(t.Cell(0, 3), QStringLiteral("2024-01-01")) << "style 14 on 45292";
    EXPECT_EQ(t.Cell(0, 4), QStringLiteral("6500"));
    EXPECT_EQ(t.Cell(1, 1), QString::fromUtf8("Żółkiewska"));
    EXPECT_EQ(t.Cell(1, 4), QStringLiteral("5250.5"));

    // Any extension: a zip is a workbook, a real old workbook is refused.
    TTempDir dir;
    QFile::copy(TableDataPath("pracownicy.xlsx"), dir.FilePath(QStringLiteral("stary.xls")));
    EXPECT_EQ(TPayrollTableFile::LoadFromFile(dir.FilePath(QStringLiteral("stary.xls"))).RowCount(), 2);
    QFile xls(dir.FilePath(QStringLiteral("naprawde.xls")));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    // The eight leading bytes are enough for the refusal; the zeros just fill the file up to 512
    // bytes.
    xls.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
    // Closing writes out the buffered bytes before the file is loaded by its name.
    xls.close();
    EXPECT_EQ(MessageOf([&] { TPayrollTableFile::LoadFromFile(xls.fileName()); }),
              QStringLiteral("naprawde.xls - stary format Excela (XLS): zapisz arkusz w Excelu jako XLSX albo CSV."));
}

TEST(PayrollTableFileTest, WorkbookPartsAndCells)
{
    // Dane stands first although its sheetId is the higher one, and its rId7 leads to sheet3.xml.
    // The place in this list decides which sheet is read, not the id or the part name. TRUE in
    // capitals has to count as true for date1904.
    const QString workbook1904 =
        QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"TRUE\"/>"
                       "<sheets><sheet name=\"Dane\" sheetId=\"3\" r:id=\"rId7\"/><sheet name=\"B\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The backslash in the second target must still lead to the part xl/worksheets/sheet3.xml.
    const QString rels =
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId7\" Target=\"worksheets\\sheet3.xml\"/></Relationships>");
    // The s of a cell counts the xf entries from 0 and is not a format id: s=3 means numFmtId 165.
    // Format 14 is a built-in date and needs no numFmt. In 165 the bracketed locale tag must not
    // hide the date, and in 167 the d belongs to a quoted word and makes no date.
    const QString styles = QStringLiteral(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
        "<numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" formatCode=\"[$-415]d mmmm yyyy\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"hh:mm\"/><numFmt numFmtId=\"167\" formatCode=\"&quot;dni&quot; 0\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs>"
        "</styleSheet>");
    // The second string comes in pieces: Ko, lumna and the direct text join to Kolumna C, while
    // the phonetic x in rPh is left out.
    const QString shared = QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Kolumna A</t></si>"
                                          "<si><r><t>Ko</t></r><r><rPr/><t>lumna</t></r><rPh><t>x</t></rPh><t> C</t></si></sst>");
    // The third header cell has no reference and lands in D, after C. F5 asks for string 9 of a
    // list of two, and G5 holds an error. The last row has no number, and both its cells claim
    // column A.
    const QString rows = QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t>D</t></is></c></row>"
        "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>43830</v></c><c r=\"B5\" s=\"2\"><v>12.5</v></c><c r=\"C5\" s=\"3\"><v>45292.75</v></c>"
        "<c r=\"D5\" s=\"4\"><v>0.5</v></c><c r=\"E5\" s=\"5\"><v>7</v></c><c r=\"F5\" t=\"s\"><v>9</v></c><c r=\"G5\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"H5\" t=\"b\"><v>1</v></c><c r=\"I5\" s=\"1\"><v>0.25</v></c></row>"
        "<row><c r=\"A6\" t=\"str\"><f>A1</f><v>wynik</v></c><c r=\"A6\"><v>zastąpiona</v></c></row>");
    // Part names are matched without regard to letter case, as XL/Styles.xml shows. inny among the
    // headers would mean that sheet1.xml was read instead of sheet3.xml.
    const QByteArray book = Package({{QStringLiteral("xl/workbook.xml"), workbook1904},
                                     {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                                     {QStringLiteral("XL/Styles.xml"), styles},
                                     {QStringLiteral("xl/sharedStrings.xml"), shared},
                                     {QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>inny</v></c></row>"))},
                                     {QStringLiteral("xl/worksheets/sheet3.xml"), Sheet(rows)}});
    const TPayrollTableFile t = TPayrollTableFile::FromXlsx(book, QStringLiteral("/x/ksiega.xlsx"));
    EXPECT_EQ(t.Headers, (QStringList{QStringLiteral("Kolumna A"), QString(), QStringLiteral("Kolumna C"), QStringLiteral("D")}))
        << "the first sheet in workbook order, a cell without a reference after the previous one";
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.RowNumbers, (QList<int>{5, 3})) << "a row without its number is the count so far plus one";
    // Day numbers of the 1904 system are 1462 lower: 43830 + 1462 = 45292 is 2024-01-01, and
    // 45292.75 becomes 46754, 2028-01-02, without its time. I5 has the date style too, but 0.25 is
    // less than a day and stays a number. The error and the missing string give empty cells, so
    // later columns keep their places.
    const QStringList expected{QStringLiteral("2024-01-01"), QStringLiteral("12.5"), QStringLiteral("2028-01-02"), QStringLiteral("0.5"),
                               QStringLiteral("7"), QString(), QString(), QStringLiteral("1"), QStringLiteral("0.25")};
    EXPECT_EQ(t.Rows[0].Cells(), expected) << "1904 dates, a locale-tagged date, no date for digits, hours or a quoted word, an index beyond the list";
    EXPECT_EQ(t.Rows[1].Cells(), (QStringList{QString::fromUtf8("zastąpiona")})) << "the later cell of one column replaces the earlier";

    // Without a workbook part the first worksheet part is read; without it the workbook is refused.
    EXPECT_EQ(TPayrollTableFile::FromXlsx(Package({{QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(QStringLiteral("<row><c><v>a</v></c></row>"))}}),
                                          QStringLiteral("b.xlsx"))
                  .Headers,
              QStringList{QStringLiteral("a")});
    // The bytes that are no zip still begin like one, so the refusal comes from reading the
    // archive. XFE is column 16385, one past the last. Errors inside a part name that part and not
    // the workbook.
    const struct {
        const char* What;
        QByteArray Data;
        const char* Message;
    } refusals[] = {
        {"no sheet", Package({{QStringLiteral("xl/workbook.xml"), QStringLiteral("<workbook/>")}}),
         "ksiega.xlsx - skoroszyt Excela bez arkusza (xl/worksheets/sheet1.xml)."},
        {"not a zip", QByteArray("PK\x03\x04zepsute", 11), "ksiega.xlsx nie jest skoroszytem Excela (XLSX): To nie jest archiwum ZIP albo archiwum jest uszkodzone."},
        {"a part that is no XML", Package({{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("<worksheet><sheetData>")}}),
         "Skoroszyt Excela - błędny element xl/worksheets/sheet1.xml: "},
        {"a DOCTYPE", Package({{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("<!DOCTYPE w [<!ENTITY e SYSTEM \"/etc/passwd\">]><w>&e;</w>")}}),
         "Skoroszyt Excela - błędny element xl/worksheets/sheet1.xml: "},
        {"a column beyond XFD", Package({{QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(QStringLiteral("<row><c r=\"XFE1\"><v>1</v></c></row>"))}}),
         "Skoroszyt Excela - błędny element xl/worksheets/sheet1.xml: kolumna poza arkuszem (najwyżej XFD)"},
    };
    for (const auto& r : refusals) {
        const QString m = MessageOf([&] { TPayrollTableFile::FromXlsx(r.Data, QStringLiteral("/x/ksiega.xlsx")); });
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(r.Message))) << r.What << ": " << m.toStdString();
    }
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column allowed. The headers before it are
    // filled with empty names, so the size of the list equals the column number.
    EXPECT_EQ(TPayrollTableFile::FromXlsx(Package({{QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(QStringLiteral("<row><c r=\"XFD1\"><v>ostatnia</v></c></row>"))}}),
                                          QStringLiteral("b.xlsx"))
                  .Headers.size(),
              16384);
}

TEST(PayrollTableFileTest, ATemplateReadsBackAsWritten)
{
    TTempDir dir;
    const QString path = dir.FilePath(QStringLiteral("szablon.csv"));
    const QStringList headers{QStringLiteral("PESEL"), QStringLiteral("Uwagi")};
    // Without quoting, the semicolon would split the first row's text into two cells and the line
    // break would split the second row in two.
    const QList<QStringList> rows{{QStringLiteral("85031510002"), QStringLiteral("a;b \"c\"")}, {QStringLiteral("92071314764"), QStringLiteral("dwie\r\nlinie")}};
    SaveCsvTable(path, headers, rows);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The byte-order mark stands before the first header and must not stick to it when read back,
    // or PESEL would no longer match.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFPESEL;Uwagi\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Masked with the two read bits the result must be empty: neither the group nor others can
    // read the saved file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const TPayrollTableFile t = TPayrollTableFile::LoadFromFile(path);
    EXPECT_EQ(t.Encoding, QStringLiteral("UTF-8 z BOM"));
    EXPECT_EQ(t.Separator, u';');
    EXPECT_EQ(t.Headers, headers);
    ASSERT_EQ(t.RowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        EXPECT_EQ(t.Rows[r].Cells(), rows[r]) << r;
    // The number is the index of the last cell to write, so 1 takes a and b;c and leaves d out.
    EXPECT_EQ(CsvLine({QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d")}, 1, u';'), QStringLiteral("a;\"b;c\""));
}

} // namespace
