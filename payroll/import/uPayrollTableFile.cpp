/*
 * Reads a CSV file or the first sheet of an XLSX workbook into one table of headers and rows, and
 * writes tables back as CSV. LoadFromFile tells the two apart by the first bytes. CSV goes through
 * decoding, separator detection and SplitCsv, while XLSX goes through TWorkbook and a pull reader
 * over the sheet. Both end in TTableBuilder, which applies the header, empty-row and row-limit
 * rules and must be finished once, after the last row. Cells are trimmed and stored sparsely in
 * column order, and lookups rely on that order. Zip and XML errors are passed on as
 * EPayrollTableError.
 */
#include "payroll/import/uPayrollTableFile.h"

#include "payroll/import/uImportXml.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/WholeFile.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/xml/Xml.h"
#include "platform/xml/XmlPullReader.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

bool SheetNamed(const TXmlNode& ANode, const char* AName)
{
    return ImportNamed(ANode, QLatin1StringView(AName));
}

TXmlNode SheetChild(const TXmlNode& ANode, const char* AName)
{
    return ImportChild(ANode, QLatin1StringView(AName));
}

// The trimmed text must be a whole number within int; "12a", an empty text or an overflow gives
// the default.
int NumberOr(const QString& AText, int ADefault)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : ADefault;
}

// The workbook's parts: looked up by path without regard to ASCII case, each parsed with a DOCTYPE refused.
class TWorkbook {
public:
    TWorkbook(const QByteArray& AData, const QString& AFileName) : FFileName(AFileName)
    {
        // Zip errors are turned into the table error here, so the importer's callers see one kind
        // of exception for a damaged workbook.
        try {
            FZip = std::make_unique<TZipReader>(AData, ImportShortName(AFileName));
        } catch (const EZipError& e) {
            throw EPayrollTableError(QStringLiteral("%1 nie jest skoroszytem Excela (XLSX): %2").arg(ImportShortName(AFileName), e.Message()));
        }
    }
    // False when the archive has no such part.
    bool Bytes(const QString& APath, QByteArray& ABytes) const
    {
        const int index = FZip->IndexOf(APath);
        if (index < 0)
            return false;
        // The limit applies to the unpacked size, as a small archive can hold a very large part.
        ABytes = FZip->Extract(index, QString(), PayrollTableMaxBytes);
        if (ABytes.startsWith("\xEF\xBB\xBF"))
            ABytes.remove(0, 3);
        return true;
    }
    // False means that the part is absent, which the caller may accept for optional parts. A part
    // that is there but can't be parsed throws instead of counting as absent.
    bool Load(const QString& APath, TXmlDocument& ADocument) const
    {
        QByteArray bytes;
        if (!Bytes(APath, bytes))
            return false;
        try {
            ADocument = TXmlDocument::ParseForReading(bytes, PayrollTableMaxBytes, TXmlDocument::TLayout::Dropped);
        } catch (const EXmlError& e) {
            throw EPayrollTableError(QStringLiteral("Skoroszyt Excela - błędny element %1: %2").arg(APath, e.Message().trimmed()));
        }
        return true;
    }

private:
    QString FFileName;
    std::unique_ptr<TZipReader> FZip;
};

// The text of "t" children and of those inside runs, nested runs followed.
void GatherText(const TXmlNode& ANode, QString& AText)
{
    // Runs "Jan" and "ek" give "Janek". Children with other names, such as phonetic hints, are
    // passed over and do not get into the text.
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
        if (SheetNamed(n, "t"))
            AText += n.Text();
        else if (SheetNamed(n, "r"))
            GatherText(n, AText);
    }
}

// Tells a date format by a d or y outside quotes and brackets. "yyyy-mm-dd" is one; "[Red]0.00" is
// not, because the d of the colour is dropped with its brackets. A format of hours and minutes
// alone is not one either, since m could mean both months and minutes.
bool IsDateFormatCode(const QString& ACode)
{
    QString rest;
    bool quoted = false;
    int brackets = 0;
    for (const QChar c : ACode) {
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'[') {
            ++brackets;
            continue;
        }
        if (c == u']') {
            // Held at zero, so a stray closing bracket doesn't make the count negative and hide
            // the rest of the code.
            brackets = std::max(0, brackets - 1);
            continue;
        }
        if (brackets == 0)
            rest += c;
    }
    rest = rest.toLower();
    return (rest.contains(u'd') || rest.contains(u'y')) && !rest.contains(QStringLiteral("0.0"));
}

// X is 24, F is 6 and D is 4, so XFD is 24 × 676 + 6 × 26 + 4 = 16384, counted from 1. The 0-based
// columns used below must stay under it.
constexpr int MaxXlsxColumn = 16384; // XFD

// The table as rows arrive: the first non-empty row is the header, empty rows are skipped, and the row
// limit is met as soon as it is passed, so a reader stops there.
class TTableBuilder {
public:
    TTableBuilder(const QString& AFileName, const QString& AFormat)
    {
        FTable.FileName = AFileName;
        FTable.Format = AFormat;
    }
    void Add(TPayrollTableRow&& ARow, int ANumber)
    {
        // Asked before the empty-row test, so a long stretch of blank rows can be cancelled as
        // well.
        if (WorkCancelRequested())
            throw EPayrollTableCancelled(QStringLiteral("Przerwano wczytywanie pliku %1.").arg(ImportShortName(FTable.FileName)));
        if (ARow.IsEmpty())
            return;
        if (!FHeader) {
            FHeader = true;
            QStringList headers = ARow.Cells();
            // Empty names are cut at the end and kept in the middle: "A", "", "B", "" becomes
            // three headers, and B stays at column 2, where its cells are.
            while (!headers.isEmpty() && headers.back().isEmpty())
                headers.removeLast();
            FTable.Headers = headers;
            return;
        }
        // Tested before the row is added and after the header has been taken, so exactly
        // PayrollTableMaxRows data rows are accepted.
        if (FTable.Rows.size() >= PayrollTableMaxRows)
            throw EPayrollTableError(QStringLiteral("%1 ma więcej niż %2 wierszy danych - podziel plik.").arg(ImportShortName(FTable.FileName)).arg(PayrollTableMaxRows));
        FTable.Rows << std::move(ARow);
        // Runs parallel to Rows: the same index gives the row's number in the source file, which
        // differs from the index once a header or blank rows are skipped.
        FTable.RowNumbers << ANumber;
    }
    // Moves the table out, so the builder is spent afterwards. A header with no data rows is a
    // valid result; no header at all is an error.
    TPayrollTableFile Finish()
    {
        if (!FHeader)
            throw EPayrollTableError(QStringLiteral("%1 nie zawiera danych (pierwszy wiersz - nazwy kolumn).").arg(ImportShortName(FTable.FileName)));
        return std::move(FTable);
    }

private:
    TPayrollTableFile FTable;
    bool FHeader = false;
};

QString ColumnOutsideSheet(const QString& ASheetPath)
{
    return QStringLiteral("Skoroszyt Excela - błędny element %1: %2").arg(ASheetPath, QStringLiteral("kolumna poza arkuszem (najwyżej XFD)"));
}

// The 0-based column of a cell reference ("XFD7"), or -1 when it starts with no letter.
int ReferenceColumn(const QString& AReference, const QString& ASheetPath)
{
    // Letters are read as base 26 with A as 1: "AB12" gives 1 × 26 + 2 = 28, hence column 27.
    // Lower case is accepted and reading stops at the first other character. The limit is tested
    // after each letter, so a long run of letters can't overflow the number.
    qint64 letters = 0;
    qsizetype at = 0;
    while (at < AReference.size() && AReference[at].toUpper() >= u'A' && AReference[at].toUpper() <= u'Z') {
        letters = letters * 26 + (AReference[at].toUpper().unicode() - u'A' + 1);
        ++at;
        if (letters > MaxXlsxColumn)
            throw EPayrollTableError(ColumnOutsideSheet(ASheetPath));
    }
    return at > 0 ? static_cast<int>(letters - 1) : -1;
}

} // namespace

// Empty cells go through Set too, because they count towards the width of the row.
TPayrollTableRow::TPayrollTableRow(const QStringList& ACells)
{
    for (int c = 0; c < ACells.size(); ++c)
        Set(c, ACells[c]);
}

// Binary search, valid because Set keeps FCells sorted by column. A column that is not stored
// reads as an empty text.
QString TPayrollTableRow::Value(int AColumn) const
{
    const auto at = std::lower_bound(FCells.begin(), FCells.end(), AColumn, [](const std::pair<int, QString>& ACell, int AValue) { return ACell.first < AValue; });
    return at != FCells.end() && at->first == AColumn ? at->second : QString();
}

// Keeps the row sorted, with one entry a column and no empty values. Setting an empty text removes
// what the column held before; a negative column is ignored.
void TPayrollTableRow::Set(int AColumn, const QString& AValue)
{
    if (AColumn < 0)
        return;
    // Grows for an empty value as well and is not reduced on removal, so Cells keeps the width
    // that was read.
    FCount = std::max(FCount, AColumn + 1);
    const QString value = AValue.trimmed();
    // Cells mostly arrive from left to right, and then the value is appended without a search. The
    // search is needed when the column is not past the last stored one.
    auto at = FCells.end();
    if (!FCells.isEmpty() && FCells.back().first >= AColumn)
        at = std::lower_bound(FCells.begin(), FCells.end(), AColumn, [](const std::pair<int, QString>& ACell, int AValue) { return ACell.first < AValue; });
    if (at != FCells.end() && at->first == AColumn) {
        if (value.isEmpty())
            FCells.erase(at);
        else
            at->second = value;
    } else if (!value.isEmpty()) {
        FCells.insert(at, {AColumn, value});
    }
}

QStringList TPayrollTableRow::Cells() const
{
    // FCount is greater than any stored column, so the writes below stay inside the list.
    QStringList cells(FCount);
    for (const auto& [column, value] : FCells)
        cells[column] = value;
    return cells;
}

// A row out of range gives an empty text, and Value does the same for an unknown or negative
// column.
QString TPayrollTableFile::Cell(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= Rows.size())
        return QString();
    return Rows[ARow].Value(AColumn);
}

TPayrollTableFile TPayrollTableFile::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!QFileInfo(AFileName).isFile())
        throw EPayrollTableError(QStringLiteral("Nie ma pliku %1.").arg(AFileName));
    // The size is taken from the file system, before the content is read into memory.
    if (QFileInfo(AFileName).size() > PayrollTableMaxBytes)
        throw EPayrollTableError(QStringLiteral("%1 ma więcej niż %2 MB - podziel plik.").arg(ImportShortName(AFileName)).arg(PayrollTableMaxBytes / (1024 * 1024)));
    if (!f.open(QIODevice::ReadOnly))
        throw EPayrollTableError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, f.errorString()));
    const QByteArray data = f.readAll();
    // The zip signature decides, not the extension, so a workbook saved under another name is
    // still read. This must come before the .xls test, which would refuse an XLSX that carries the
    // old extension.
    if (data.size() >= 4 && data.startsWith("PK\x03\x04"))
        return FromXlsx(data, AFileName);
    if (AFileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        throw EPayrollTableError(QStringLiteral("%1 - stary format Excela (XLS): zapisz arkusz w Excelu jako XLSX albo CSV.").arg(ImportShortName(AFileName)));
    return FromCsvBytes(data, AFileName);
}

// The tests run from certain to assumed: a byte order mark, then well-formed UTF-8, then an 8-bit
// code page. AEncoding gets the name of the one used.
QString DecodeTableText(const QByteArray& AData, QString& AEncoding)
{
    if (AData.size() >= 3 && AData.startsWith("\xEF\xBB\xBF")) {
        AEncoding = QStringLiteral("UTF-8 z BOM");
        return QString::fromUtf8(AData.mid(3));
    }
    if (AData.size() >= 2 && AData.startsWith("\xFF\xFE")) {
        AEncoding = QStringLiteral("UTF-16");
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16.decode(AData.mid(2));
    }
    // Plain ASCII passes here too. Polish text in an 8-bit code page normally fails: a lone "ą" is
    // the byte B9 in Windows-1250, which can't start a UTF-8 character.
    if (IsWellFormedUtf8(AData)) {
        AEncoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(AData);
    }
    // Looks for a declared name near the start, such as in an XML declaration. Without one,
    // Windows-1250 is assumed.
    const bool iso = QString::fromLatin1(AData.left(200)).toLower().contains(QStringLiteral("iso-8859-2"));
    AEncoding = iso ? QStringLiteral("ISO-8859-2") : QStringLiteral("Windows-1250");
    QString text;
    // Latin-1 has a character for each byte value, so this last way gives a text for whatever
    // bytes remain.
    if (!TryDecodeCodePage(AData, iso ? "ISO-8859-2" : "CP1250", text))
        text = QString::fromLatin1(AData);
    return text;
}

QList<QStringList> SplitCsv(const QString& AText, QChar ASeparator, QList<int>& ALineNumbers)
{
    QList<QStringList> records;
    ALineNumbers.clear();
    QStringList record;
    QString field;
    bool quoted = false;
    bool content = false;
    int line = 1;
    int recordLine = 1;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote is one quote character, so "a""b" reads as a"b; a
                // single one ends the quoted part.
                if (i + 1 < n && AText[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted part wherever it stands in the field. It marks content by itself,
        // so a last line that holds just an empty quoted field still gives a record.
        if (c == u'"') {
            quoted = true;
            content = true;
        } else if (c == ASeparator) {
            record << field;
            field.clear();
            content = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR followed by LF is one line end; skipping the LF keeps it from adding an empty
            // record and a line to the count.
            if (c == u'\r' && i + 1 < n && AText[i + 1] == u'\n')
                ++i;
            record << field;
            field.clear();
            records << record;
            ALineNumbers << recordLine;
            // Not clear(): it keeps the capacity of a shared list, and one wide record would give every
            // later record its width.
            record = QStringList();
            ++line;
            recordLine = line;
            content = false;
        } else {
            field += c;
            content = true;
        }
    }
    // Takes a last line that has no line end. After a closing line end all three are empty, so no
    // extra record appears.
    if (content || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
        ALineNumbers << recordLine;
    }
    return records;
}

// Splits the first non-blank line by each candidate and takes the one with most fields. "Kwota
// 1,5;Data;Uwagi" gives three fields by semicolon and two by comma. SplitCsv is used so that
// separators inside quotes don't count.
QChar DetectPayrollCsvSeparator(const QString& AText)
{
    QString sample;
    for (const QString& line : AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!line.trimmed().isEmpty()) {
            sample = line;
            break;
        }
    QChar best = u';';
    qsizetype bestCount = 0;
    for (const QChar candidate : {QChar(u';'), QChar(u'\t'), QChar(u',')}) {
        QList<int> lines;
        const QList<QStringList> records = SplitCsv(sample, candidate, lines);
        const qsizetype count = records.isEmpty() ? 0 : records.front().size();
        // Strictly greater, so a tie goes to the earlier candidate; a single column, with one
        // field for each, gets the semicolon.
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

TPayrollTableFile TPayrollTableFile::FromCsvBytes(const QByteArray& AData, const QString& AFileName)
{
    QString encoding;
    const QString text = DecodeTableText(AData, encoding);
    // The null separator asks FromCsvText to detect one.
    TPayrollTableFile table = FromCsvText(text, AFileName, QChar());
    table.Encoding = encoding;
    return table;
}

TPayrollTableFile TPayrollTableFile::FromCsvText(const QString& AText, const QString& AFileName, QChar ASeparator)
{
    // A byte order mark left in the text would become part of the first header's name, and that
    // column would not be found.
    const QString text = AText.startsWith(QChar(0xFEFF)) ? AText.mid(1) : AText;
    const QChar separator = ASeparator.isNull() ? DetectPayrollCsvSeparator(text) : ASeparator;
    QList<int> lines;
    const QList<QStringList> records = SplitCsv(text, separator, lines);
    TPayrollTableFile table = FromRows(records, lines, AFileName, QStringLiteral("CSV"));
    table.Separator = separator;
    return table;
}

TPayrollTableFile TPayrollTableFile::FromRows(const QList<QStringList>& ARows, const QList<int>& ARowNumbers, const QString& AFileName,
                                              const QString& AFormat)
{
    TTableBuilder table(AFileName, AFormat);
    // A row without a supplied number gets its place counted from 1.
    for (qsizetype r = 0; r < ARows.size(); ++r)
        table.Add(TPayrollTableRow(ARows[r]), r < ARowNumbers.size() ? ARowNumbers[r] : static_cast<int>(r + 1));
    return table.Finish();
}

// The steps depend on each other: the workbook part names the first sheet and the date system, the
// shared strings and styles are loaded into lists, and then the sheet is streamed with those lists
// at hand to turn each cell into text.
TPayrollTableFile TPayrollTableFile::FromXlsx(const QByteArray& AData, const QString& AFileName)
{
    const TWorkbook book(AData, AFileName);
    // Used when the workbook part or the relation of its first sheet can't be found.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    bool date1904 = false;
    TXmlDocument doc;
    if (book.Load(QStringLiteral("xl/workbook.xml"), doc)) {
        const QString flag = SheetChild(doc.Root(), "workbookPr").LocalAttribute(QStringLiteral("date1904")).toLower();
        date1904 = flag == QStringLiteral("1") || flag == QStringLiteral("true");
        const QString id = SheetChild(SheetChild(doc.Root(), "sheets"), "sheet").LocalAttribute(QStringLiteral("id"));
        TXmlDocument rels;
        if (!id.isEmpty() && book.Load(QStringLiteral("xl/_rels/workbook.xml.rels"), rels))
            for (TXmlNode n = rels.Root().FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
                if (n.LocalAttribute(QStringLiteral("Id")) == id) {
                    // A relative target is counted from the xl folder: "worksheets/sheet2.xml"
                    // becomes "xl/worksheets/sheet2.xml". One with a leading slash is counted from
                    // the archive's root and loses just the slash.
                    QString target = n.LocalAttribute(QStringLiteral("Target")).replace(u'\\', u'/');
                    sheetPath = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                    break;
                }
    }
    // Cells refer to these texts by position, so an item with no text is added too; leaving it out
    // would shift those after it.
    QStringList shared;
    if (book.Load(QStringLiteral("xl/sharedStrings.xml"), doc))
        for (TXmlNode n = doc.Root().FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
            if (SheetNamed(n, "si")) {
                QString text;
                GatherText(n, text);
                shared << text;
            }
    // One flag for each cell style, in the order of cellXfs, because a cell's "s" attribute is an
    // index into that list. Ids 14 to 22 and 45 to 47 are built-in date and time formats with no
    // code in the file; for others the code is looked up in formats, which must be filled first.
    QList<bool> dateStyle;
    if (book.Load(QStringLiteral("xl/styles.xml"), doc)) {
        QHash<int, QString> formats;
        for (TXmlNode n = SheetChild(doc.Root(), "numFmts").FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
            formats.insert(NumberOr(n.LocalAttribute(QStringLiteral("numFmtId")), -1), n.LocalAttribute(QStringLiteral("formatCode")));
        for (TXmlNode n = SheetChild(doc.Root(), "cellXfs").FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
            const int id = NumberOr(n.LocalAttribute(QStringLiteral("numFmtId")), 0);
            const bool builtIn = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
            dateStyle << (builtIn || (formats.contains(id) && IsDateFormatCode(formats.value(id))));
        }
    }
    QByteArray sheet;
    if (!book.Bytes(sheetPath, sheet))
        throw EPayrollTableError(QStringLiteral("%1 - skoroszyt Excela bez arkusza (%2).").arg(ImportShortName(AFileName), sheetPath));
    // The cell's type decides which text counts. A shared string with a bad index and an error
    // cell both become empty, and texts and logical values are passed on as they stand.
    const auto cellValue = [&](const QString& AType, const QString& AStyle, const QString& ARaw, const QString& AInline) -> QString {
        if (AType == QStringLiteral("s")) {
            bool ok = false;
            const int index = ARaw.trimmed().toInt(&ok);
            return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
        }
        if (AType == QStringLiteral("inlineStr"))
            return AInline;
        if (AType == QStringLiteral("e"))
            return QString();
        if (AType == QStringLiteral("d") || AType == QStringLiteral("str") || AType == QStringLiteral("b"))
            return ARaw;
        bool styled = false;
        const int style = AStyle.toInt(&styled);
        bool number = false;
        const double serial = ARaw.trimmed().toDouble(&number);
        // Serials under 1 are times without a day and stay numbers.
        if (styled && style >= 0 && style < dateStyle.size() && dateStyle[style] && number && serial >= 1) {
            // 45292.75 becomes 45292, which is 2024-01-01, with the time dropped. A workbook of
            // the 1904 system stores that day as 43830, and adding 1462 brings it to the same
            // count.
            const double day = std::floor(serial) + (date1904 ? 1462 : 0);
            return ToQDate(day).toString(QStringLiteral("yyyy-MM-dd"));
        }
        return ARaw;
    };

    // The sheet is read node by node and each row kept sparse: a workbook of a few kilobytes can hold a
    // sheet of many megabytes, and a cell at XFD in every row would otherwise be 16384 cells a row.
    TTableBuilder table(AFileName, QStringLiteral("XLSX"));
    qsizetype offset = 0;
    // The reader pulls from the sheet bytes by reference, so they must outlive it. The size is cut
    // to what is left, and at the end 0 is returned.
    TXmlPullReader reader([&](char* ABuffer, qint64 ASize) {
        const qint64 n = std::min<qint64>(ASize, sheet.size() - offset);
        std::memcpy(ABuffer, sheet.constData() + offset, static_cast<size_t>(n));
        offset += n;
        return n;
    });
    enum class TAt { Outside, SheetData, Row, Cell, Value, Inline, InlineText };
    // The path below the cell: only "t" elements reached through "r" runs count as inline text.
    TAt at = TAt::Outside;
    // Set at the end of the first sheetData, so a second one in the same part is ignored.
    bool sheetDataDone = false;
    int rowsRead = 0;
    int inlineDepth = 0; // of the element that holds inline text, counted from "is"
    TPayrollTableRow row;
    int rowNumber = 0;
    int column = -1;
    QString type, style, raw, inlineText;
    bool valueSeen = false, inlineSeen = false;
    // Runs for an empty cell too, so that its column still counts in the row's width.
    const auto endCell = [&] {
        row.Set(column, cellValue(type, style, raw, inlineText));
        at = TAt::Row;
    };
    const auto endRow = [&] {
        table.Add(std::move(row), rowNumber);
        // A fresh row is needed after the move, or the width of the old one could carry over.
        row = TPayrollTableRow();
        ++rowsRead;
        at = TAt::SheetData;
    };
    try {
        while (reader.Read()) {
            const TXmlPullReader::TNodeKind kind = reader.Kind();
            const int depth = reader.Depth();
            if (kind == TXmlPullReader::TNodeKind::xnkText) {
                // Text is appended, so a value that arrives in several nodes is joined. Outside
                // these two states it is dropped, which keeps formulas out.
                if (at == TAt::Value)
                    raw += reader.Value();
                else if (at == TAt::InlineText)
                    inlineText += reader.Value();
                continue;
            }
            const bool start = kind == TXmlPullReader::TNodeKind::xnkElement;
            // An element without content has no end node of its own, so it counts as start and end
            // in one pass, and an empty cell or row is closed correctly.
            const bool end = kind == TXmlPullReader::TNodeKind::xnkEndElement || (start && reader.IsEmptyElement());
            if (!start && !end)
                continue;
            const QString name = reader.LocalName();
            const auto named = [&](const char* AName) { return name.compare(QLatin1StringView(AName), Qt::CaseInsensitive) == 0; };
            if (start) {
                if (at == TAt::Outside && depth == 1 && !sheetDataDone && named("sheetData")) {
                    at = TAt::SheetData;
                } else if (at == TAt::SheetData && depth == 2 && named("row")) {
                    at = TAt::Row;
                    // A row without a number takes its place among the rows read so far, starting
                    // at 1.
                    rowNumber = NumberOr(reader.Attribute(QLatin1StringView("r")), rowsRead + 1);
                    column = -1;
                } else if (at == TAt::Row && depth == 3 && named("c")) {
                    at = TAt::Cell;
                    const int referenced = ReferenceColumn(reader.Attribute(QLatin1StringView("r")), sheetPath);
                    // A cell without a reference follows the one before it: after C, column 2,
                    // comes column 3, and the first of a row gets 0. The test below is for this
                    // case, as ReferenceColumn has already checked explicit references.
                    column = referenced >= 0 ? referenced : column + 1;
                    if (column >= MaxXlsxColumn)
                        throw EPayrollTableError(ColumnOutsideSheet(sheetPath));
                    type = reader.Attribute(QLatin1StringView("t"));
                    style = reader.Attribute(QLatin1StringView("s"));
                    // A cell need not have a value element, and without clearing it would repeat
                    // the text of the cell before it.
                    raw.clear();
                    inlineText.clear();
                    valueSeen = inlineSeen = false;
                } else if (at == TAt::Cell && depth == 4 && named("v") && !valueSeen) {
                    valueSeen = true;
                    at = TAt::Value;
                } else if (at == TAt::Cell && depth == 4 && named("is") && !inlineSeen) {
                    inlineSeen = true;
                    at = TAt::Inline;
                    // The "is" element is at depth 4. A run at 5 raises inlineDepth to 5, so its
                    // text is expected at 6. Text at 6 inside another element, with inlineDepth
                    // still 4, matches nothing and is left out.
                    inlineDepth = depth;
                } else if (at == TAt::Inline && depth == inlineDepth + 1 && named("r")) {
                    ++inlineDepth;
                } else if (at == TAt::Inline && depth == inlineDepth + 1 && named("t")) {
                    at = TAt::InlineText;
                }
            }
            if (end) {
                // Each state ends at its own depth alone. A formula in a cell closes at depth 4
                // while the cell waits for 3, so skipped elements don't end the state around them.
                switch (at) {
                case TAt::SheetData:
                    if (depth == 1) {
                        at = TAt::Outside;
                        sheetDataDone = true;
                    }
                    break;
                case TAt::Row:
                    if (depth == 2)
                        endRow();
                    break;
                case TAt::Cell:
                    if (depth == 3)
                        endCell();
                    break;
                case TAt::Value:
                    if (depth == 4)
                        at = TAt::Cell;
                    break;
                case TAt::InlineText:
                    if (depth == inlineDepth + 1)
                        at = TAt::Inline;
                    break;
                case TAt::Inline:
                    if (depth == inlineDepth && depth > 4)
                        --inlineDepth; // a run ends
                    else if (depth == 4)
                        at = TAt::Cell;
                    break;
                case TAt::Outside:
                    break;
                }
            }
        }
    } catch (const EXmlError& e) {
        throw EPayrollTableError(QStringLiteral("Skoroszyt Excela - błędny element %1: %2").arg(sheetPath, e.Message().trimmed()));
    }
    return table.Finish();
}

// Writes the fields up to and including ALast; -1 gives an empty line. A value with the separator,
// a quote or a line break is quoted and its quotes are doubled, so SplitCsv reads back the same
// text: a"b;c is written as "a""b;c".
QString CsvLine(const QStringList& AValues, int ALast, QChar ASeparator)
{
    QStringList parts;
    for (int i = 0; i <= ALast && i < AValues.size(); ++i) {
        const QString& v = AValues[i];
        if (v.contains(ASeparator) || v.contains(u'"') || v.contains(u'\r') || v.contains(u'\n'))
            parts << u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            parts << v;
    }
    return parts.join(ASeparator);
}

// The byte order mark lets DecodeTableText, and spreadsheet programs, recognise UTF-8, so Polish
// letters survive the round trip. The whole text is built before the file is touched.
void SaveCsvTable(const QString& AFileName, const QStringList& AHeaders, const QList<QStringList>& ARows)
{
    QString text = CsvLine(AHeaders, static_cast<int>(AHeaders.size()) - 1, u';') + QStringLiteral("\r\n");
    for (const QStringList& row : ARows)
        text += CsvLine(row, static_cast<int>(row.size()) - 1, u';') + QStringLiteral("\r\n");
    // A table of the company's people: readable by its owner only, from the first byte written.
    try {
        WriteWholeFile(AFileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    } catch (const EStreamError& e) {
        throw EPayrollTableError(e.Message());
    }
}
