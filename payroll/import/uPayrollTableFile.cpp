#include "payroll/import/uPayrollTableFile.h"

#include "payroll/import/uImportXml.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/rtl/DateTime.h"
#include "platform/xml/Xml.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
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
        try {
            FZip = std::make_unique<TZipReader>(AData, ImportShortName(AFileName));
        } catch (const EZipError& e) {
            throw EPayrollTableError(QStringLiteral("%1 nie jest skoroszytem Excela (XLSX): %2").arg(ImportShortName(AFileName), e.Message()));
        }
    }
    // False when the archive has no such part.
    bool Load(const QString& APath, TXmlDocument& ADocument) const
    {
        const int index = FZip->IndexOf(APath);
        if (index < 0)
            return false;
        QByteArray bytes = FZip->Extract(index, QString(), PayrollTableMaxBytes);
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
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
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
        if (SheetNamed(n, "t"))
            AText += n.Text();
        else if (SheetNamed(n, "r"))
            GatherText(n, AText);
    }
}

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
            brackets = std::max(0, brackets - 1);
            continue;
        }
        if (brackets == 0)
            rest += c;
    }
    rest = rest.toLower();
    return (rest.contains(u'd') || rest.contains(u'y')) && !rest.contains(QStringLiteral("0.0"));
}

constexpr int MaxXlsxColumn = 16384; // XFD

} // namespace

QString TPayrollTableFile::Cell(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= Rows.size() || AColumn < 0 || AColumn >= Rows[ARow].size())
        return QString();
    return Rows[ARow][AColumn].trimmed();
}

TPayrollTableFile TPayrollTableFile::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!QFileInfo(AFileName).isFile())
        throw EPayrollTableError(QStringLiteral("Nie ma pliku %1.").arg(AFileName));
    if (QFileInfo(AFileName).size() > PayrollTableMaxBytes)
        throw EPayrollTableError(QStringLiteral("%1 ma więcej niż %2 MB - podziel plik.").arg(ImportShortName(AFileName)).arg(PayrollTableMaxBytes / (1024 * 1024)));
    if (!f.open(QIODevice::ReadOnly))
        throw EPayrollTableError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, f.errorString()));
    const QByteArray data = f.readAll();
    if (data.size() >= 4 && data.startsWith("PK\x03\x04"))
        return FromXlsx(data, AFileName);
    if (AFileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        throw EPayrollTableError(QStringLiteral("%1 - stary format Excela (XLS): zapisz arkusz w Excelu jako XLSX albo CSV.").arg(ImportShortName(AFileName)));
    return FromCsvBytes(data, AFileName);
}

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
    if (IsWellFormedUtf8(AData)) {
        AEncoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(AData);
    }
    const bool iso = QString::fromLatin1(AData.left(200)).toLower().contains(QStringLiteral("iso-8859-2"));
    AEncoding = iso ? QStringLiteral("ISO-8859-2") : QStringLiteral("Windows-1250");
    QString text;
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
        if (c == u'"') {
            quoted = true;
            content = true;
        } else if (c == ASeparator) {
            record << field;
            field.clear();
            content = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && AText[i + 1] == u'\n')
                ++i;
            record << field;
            field.clear();
            records << record;
            ALineNumbers << recordLine;
            record.clear();
            ++line;
            recordLine = line;
            content = false;
        } else {
            field += c;
            content = true;
        }
    }
    if (content || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
        ALineNumbers << recordLine;
    }
    return records;
}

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
    TPayrollTableFile table = FromCsvText(text, AFileName, QChar());
    table.Encoding = encoding;
    return table;
}

TPayrollTableFile TPayrollTableFile::FromCsvText(const QString& AText, const QString& AFileName, QChar ASeparator)
{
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
    TPayrollTableFile table;
    table.FileName = AFileName;
    table.Format = AFormat;
    const auto isEmpty = [](const QStringList& ARow) {
        return std::all_of(ARow.begin(), ARow.end(), [](const QString& ACell) { return ACell.trimmed().isEmpty(); });
    };
    qsizetype header = 0;
    while (header < ARows.size() && isEmpty(ARows[header]))
        ++header;
    if (header == ARows.size())
        throw EPayrollTableError(QStringLiteral("%1 nie zawiera danych (pierwszy wiersz - nazwy kolumn).").arg(ImportShortName(AFileName)));
    QStringList headers = ARows[header];
    while (!headers.isEmpty() && headers.back().trimmed().isEmpty())
        headers.removeLast();
    for (QString& h : headers)
        h = h.trimmed();
    table.Headers = headers;
    for (qsizetype r = header + 1; r < ARows.size(); ++r) {
        if (isEmpty(ARows[r]))
            continue;
        if (table.Rows.size() >= PayrollTableMaxRows)
            throw EPayrollTableError(QStringLiteral("%1 ma więcej niż %2 wierszy danych - podziel plik.").arg(ImportShortName(AFileName)).arg(PayrollTableMaxRows));
        QStringList row = ARows[r];
        for (QString& cell : row)
            cell = cell.trimmed();
        table.Rows << row;
        table.RowNumbers << (r < ARowNumbers.size() ? ARowNumbers[r] : static_cast<int>(r + 1));
    }
    return table;
}

TPayrollTableFile TPayrollTableFile::FromXlsx(const QByteArray& AData, const QString& AFileName)
{
    const TWorkbook book(AData, AFileName);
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
                    QString target = n.LocalAttribute(QStringLiteral("Target")).replace(u'\\', u'/');
                    sheetPath = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                    break;
                }
    }
    QStringList shared;
    if (book.Load(QStringLiteral("xl/sharedStrings.xml"), doc))
        for (TXmlNode n = doc.Root().FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
            if (SheetNamed(n, "si")) {
                QString text;
                GatherText(n, text);
                shared << text;
            }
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
    TXmlDocument sheet;
    if (!book.Load(sheetPath, sheet))
        throw EPayrollTableError(QStringLiteral("%1 - skoroszyt Excela bez arkusza (%2).").arg(ImportShortName(AFileName), sheetPath));
    QList<QStringList> rows;
    QList<int> numbers;
    for (TXmlNode r = SheetChild(sheet.Root(), "sheetData").FirstElementChild(); !r.IsNull(); r = r.NextElementSibling()) {
        if (!SheetNamed(r, "row"))
            continue;
        numbers << NumberOr(r.LocalAttribute(QStringLiteral("r")), static_cast<int>(rows.size()) + 1);
        QStringList row;
        int column = -1;
        for (TXmlNode c = r.FirstElementChild(); !c.IsNull(); c = c.NextElementSibling()) {
            if (!SheetNamed(c, "c"))
                continue;
            const QString reference = c.LocalAttribute(QStringLiteral("r"));
            qint64 letters = 0;
            qsizetype at = 0;
            while (at < reference.size() && reference[at].toUpper() >= u'A' && reference[at].toUpper() <= u'Z') {
                letters = letters * 26 + (reference[at].toUpper().unicode() - u'A' + 1);
                ++at;
                // A cell beyond XFD would grow one row to billions of cells.
                if (letters > MaxXlsxColumn)
                    throw EPayrollTableError(QStringLiteral("Skoroszyt Excela - błędny element %1: %2")
                                                 .arg(sheetPath, QStringLiteral("kolumna poza arkuszem (najwyżej XFD)")));
            }
            column = at > 0 ? static_cast<int>(letters - 1) : column + 1;
            if (column >= MaxXlsxColumn)
                throw EPayrollTableError(QStringLiteral("Skoroszyt Excela - błędny element %1: %2")
                                             .arg(sheetPath, QStringLiteral("kolumna poza arkuszem (najwyżej XFD)")));
            const TXmlNode v = SheetChild(c, "v");
            const QString raw = v.IsNull() ? QString() : v.Text();
            const QString type = c.LocalAttribute(QStringLiteral("t"));
            QString value;
            if (type == QStringLiteral("s")) {
                bool ok = false;
                const int index = raw.trimmed().toInt(&ok);
                value = ok && index >= 0 && index < shared.size() ? shared[index] : QString();
            } else if (type == QStringLiteral("inlineStr")) {
                GatherText(SheetChild(c, "is"), value);
            } else if (type == QStringLiteral("e")) {
                value.clear();
            } else if (type == QStringLiteral("d") || type == QStringLiteral("str") || type == QStringLiteral("b")) {
                value = raw;
            } else {
                value = raw;
                bool styled = false;
                const int style = c.LocalAttribute(QStringLiteral("s")).toInt(&styled);
                bool number = false;
                const double serial = raw.trimmed().toDouble(&number);
                if (styled && style >= 0 && style < dateStyle.size() && dateStyle[style] && number && serial >= 1) {
                    const double day = std::floor(serial) + (date1904 ? 1462 : 0);
                    value = ToQDate(day).toString(QStringLiteral("yyyy-MM-dd"));
                }
            }
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
        rows << row;
    }
    return FromRows(rows, numbers, AFileName, QStringLiteral("XLSX"));
}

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

void SaveCsvTable(const QString& AFileName, const QStringList& AHeaders, const QList<QStringList>& ARows)
{
    QString text = CsvLine(AHeaders, static_cast<int>(AHeaders.size()) - 1, u';') + QStringLiteral("\r\n");
    for (const QStringList& row : ARows)
        text += CsvLine(row, static_cast<int>(row.size()) - 1, u';') + QStringLiteral("\r\n");
    // A table of the company's people: readable by its owner only, from the first byte written.
    QSaveFile f(AFileName);
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(bytes) != bytes.size() || !f.commit())
        throw EPayrollTableError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, f.errorString()));
}
