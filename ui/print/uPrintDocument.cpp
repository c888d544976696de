/*
 * Builds the content of a printout, stores its table rows compactly, and turns the document into
 * plain text and its values into printable strings. Columns come first; AddRow and AddTotal then
 * check the cell count and pass the cells to TPrintRows::Append, which packs them into one UTF-8
 * buffer with end offsets, from which Cell cuts them out again. The adding methods throw on bad
 * input, whereas Validate returns a message, empty when the document is in order. The formatting
 * functions use fixed separators, so printouts do not depend on the system's regional settings.
 */
#include "ui/print/uPrintDocument.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <limits>

namespace {

// The UTF-8 of ACell added to AText as toUtf8 gives it, without a copy of its own for each cell: a report
// of a hundred thousand rows adds a million cells. Text with surrogates goes the general way.
void PrintAppendUtf8(QByteArray& AText, const QString& ACell)
{
    const qsizetype size = AText.size();
    // A UTF-16 unit outside the surrogates takes at most three bytes. "Żółw" reserves 12 bytes,
    // uses 7, and the final resize drops the other 5.
    const qsizetype needed = size + ACell.size() * 3;
    // Growing to at least twice the capacity keeps the number of reallocations small over very
    // many cells.
    if (needed > AText.capacity())
        AText.reserve(std::max(needed, AText.capacity() * 2));
    AText.resize(needed);
    // Taken after the resize, because growing the buffer may move it.
    char* out = AText.data() + size;
    for (const QChar c : ACell) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (c.isSurrogate()) {
            // Drops the bytes already written for this cell before converting it whole, or its
            // beginning would appear twice.
            AText.resize(size);
            AText += ACell.toUtf8();
            return;
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    AText.resize(out - AText.constData());
}

} // namespace

// FCellEnds holds where each cell ends in FText, and FRowEnds how many cells there are up to the
// end of each row. The rows {"a", "bc"} and {"d"} give the text "abcd", cell ends 1, 3, 4 and row
// ends 2, 3.
void TPrintRows::Append(const QStringList& ACells, bool ABold)
{
    for (const QString& cell : ACells) {
        PrintAppendUtf8(FText, cell);
        // Offsets are kept in 32 bits, so text beyond 4 294 967 295 bytes could not be addressed.
        if (FText.size() > std::numeric_limits<quint32>::max())
            throw EPrintDocumentError(QStringLiteral("Wydruk jest zbyt duży - podziel go na mniejsze części."));
        FCellEnds.append(static_cast<quint32>(FText.size()));
    }
    FRowEnds.append(static_cast<quint32>(FCellEnds.size()));
    FBold.append(ABold);
}

// The difference of two neighbouring row ends. ARow must be a valid index, which Cell checks
// before calling this.
int TPrintRows::CellCount(qsizetype ARow) const
{
    const quint32 first = ARow > 0 ? FRowEnds.at(ARow - 1) : 0;
    return static_cast<int>(FRowEnds.at(ARow) - first);
}

QString TPrintRows::Cell(qsizetype ARow, int ACell) const
{
    if (ARow < 0 || ARow >= size() || ACell < 0 || ACell >= CellCount(ARow))
        return QString();
    // In the example at Append, row 1, cell 0 has index 2 and covers bytes 3 to 4, which is "d".
    // The first row and the first cell have no predecessor and start from 0.
    const qsizetype index = (ARow > 0 ? FRowEnds.at(ARow - 1) : 0) + ACell;
    const quint32 start = index > 0 ? FCellEnds.at(index - 1) : 0;
    return QString::fromUtf8(FText.constData() + start, FCellEnds.at(index) - start);
}

TPrintRow TPrintRows::At(qsizetype ARow) const
{
    TPrintRow r;
    const int count = CellCount(ARow);
    r.Cells.reserve(count);
    for (int i = 0; i < count; ++i)
        r.Cells.append(Cell(ARow, i));
    r.Bold = Bold(ARow);
    return r;
}

TPrintSection TPrintSection::Make(const QString& ATitle)
{
    TPrintSection s;
    s.Title = ATitle;
    return s;
}

void TPrintSection::AddPair(const QString& ACaption, const QString& AValue)
{
    Pairs.append(TPrintPair{ACaption, AValue});
}

void TPrintSection::AddColumn(const QString& ACaption, double AWidth, TPrintAlign AAlign)
{
    // "!(x > 0)" also refuses NaN, which would poison every column's share of the width.
    if (!(AWidth > 0))
        throw EPrintDocumentError(Format(QStringLiteral("Kolumna \"%s\" musi mieć dodatnią szerokość."), ACaption));
    // Rows are checked against the column count when added, so a later column would leave the
    // existing ones a cell short.
    if (!Rows.isEmpty() || !Totals.isEmpty())
        throw EPrintDocumentError(QStringLiteral("Kolumny dodaje się przed wierszami tabeli."));
    Columns.append(TPrintColumn{ACaption, AWidth, AAlign});
}

void TPrintSection::AddRow(const QStringList& ACells, bool ABold)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(Format(QStringLiteral("Wiersz tabeli \"%s\" ma %d komórek, a tabela %d kolumn."), Title,
                                         ACells.size(), Columns.size()));
    Rows.Append(ACells, ABold);
}

void TPrintSection::AddTotal(const QStringList& ACells)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(Format(QStringLiteral("Podsumowanie tabeli \"%s\" ma %d komórek, a tabela %d kolumn."), Title,
                                         ACells.size(), Columns.size()));
    // Totals use the same storage as rows but are always stored as bold.
    Totals.Append(ACells, true);
}

TPrintDocument TPrintDocument::Make(const QString& ATitle, const QString& ASubtitle, bool ALandscape)
{
    TPrintDocument d;
    d.Title = ATitle;
    d.Subtitle = ASubtitle;
    d.Landscape = ALandscape;
    return d;
}

// Returns the first problem found, or an empty string when the document can be printed.
QString TPrintDocument::Validate() const
{
    if (Title.trimmed().isEmpty())
        return QStringLiteral("Wydruk nie ma tytułu.");
    if (Sections.isEmpty())
        return Format(QStringLiteral("Wydruk \"%s\" nie ma treści."), Title);
    for (const TPrintSection& s : Sections) {
        // Checks the cell counts again, because Rows and Totals can also be changed directly,
        // without AddRow and AddTotal.
        const auto badRows = [&s](const TPrintRows& ARows) {
            for (qsizetype i = 0; i < ARows.size(); ++i)
                if (ARows.CellCount(i) != s.Columns.size())
                    return true;
            return false;
        };
        if (badRows(s.Rows) || badRows(s.Totals))
            return Format(QStringLiteral("Tabela \"%s\" ma wiersz z niepoprawną liczbą komórek."), s.Title);
    }
    return QString();
}

// Gives the whole content without pages or layout. Subtitle and section titles keep their line
// even when empty, while empty notes add none.
QString TPrintDocument::Text() const
{
    static const QString crlf = QStringLiteral("\r\n");
    static const QString bar = QStringLiteral(" | ");
    QString out;
    out += Title + crlf;
    out += Subtitle + crlf;
    for (const TPrintSection& s : Sections) {
        out += s.Title + crlf;
        for (const TPrintPair& p : s.Pairs)
            out += p.Caption + QStringLiteral(": ") + p.Value + crlf;
        if (s.HasTable()) {
            QStringList captions;
            for (const TPrintColumn& c : s.Columns)
                captions << c.Caption;
            out += captions.join(bar) + crlf;
        }
        for (const TPrintRow& r : s.Rows)
            out += r.Cells.join(bar) + crlf;
        for (const TPrintRow& r : s.Totals)
            out += r.Cells.join(bar) + crlf;
        if (!s.Notes.isEmpty())
            out += s.Notes + crlf;
    }
    return out;
}

void AddPrintSection(TPrintDocument& ADocument, const TPrintSection& ASection)
{
    ADocument.Sections.append(ASection);
}

namespace {

// Digits of a non-negative whole number with a space between groups of three.
QString PrintGroupedDigits(std::uint64_t AValue)
{
    const QString digits = QString::number(AValue);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 1234567 has 6 left at
        // index 1 and 3 at index 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return out;
}

} // namespace

namespace {

// Invariant settings except the space between thousands and the decimal comma of printouts.
const TFormatSettings& PrintFormatSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.ThousandSeparator = u' ';
        fs.DecimalSeparator = u',';
        return fs;
    }();
    return settings;
}

} // namespace

QString PrintAmount(Currency AAmount)
{
    // Printouts format amounts by the hundred thousand: straight from the fixed-point value, as
    // FormatCurr("#,##0.00") would; half a grosz rounds away from zero, a value that rounds to zero has no sign.
    const std::int64_t raw = AAmount.Raw();
    // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
    // not fit a signed number.
    const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    // The raw value counts ten-thousandths: 12345650 becomes 123457 grosze, printed as "1 234,57".
    // A raw -50 gives "-0,01", and -49 gives "0,00".
    const std::uint64_t grosze = (magnitude + 50) / 100;
    char buffer[40];
    // Digits come out lowest first, so the buffer is filled from its end. The longest amount takes
    // 23 characters.
    char* end = buffer + sizeof buffer;
    char* at = end;
    std::uint64_t rest = grosze;
    *--at = char('0' + rest % 10);
    rest /= 10;
    *--at = char('0' + rest % 10);
    rest /= 10;
    *--at = ',';
    int group = 0;
    // Runs at least once, so amounts below one still get a 0 before the comma. The space is
    // written just before a further digit, so "100,00" gets none in front.
    do {
        if (group == 3) {
            *--at = ' ';
            group = 0;
        }
        *--at = char('0' + rest % 10);
        rest /= 10;
        ++group;
    } while (rest != 0);
    if (raw < 0 && grosze != 0)
        *--at = '-';
    return QString::fromLatin1(at, end - at);
}

QString PrintInteger(std::int64_t AValue)
{
    const bool negative = AValue < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(AValue) : static_cast<std::uint64_t>(AValue);
    return (negative ? QStringLiteral("-") : QString()) + PrintGroupedDigits(magnitude);
}

QString PrintDate(TDateTime ADate)
{
    // Zero stands for no date and prints as nothing.
    if (ADate == 0)
        return QString();
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    // The direct path below has room for exactly four year digits, so other years take the general
    // formatter.
    if (year < 1000 || year > 9999)
        return FormatDateTime(QStringLiteral("yyyy'.'mm'.'dd"), ADate, PrintFormatSettings());
    const char text[10] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10), char('0' + year % 10), '.',
                           char('0' + month / 10), char('0' + month % 10), '.', char('0' + day / 10), char('0' + day % 10)};
    return QString::fromLatin1(text, 10);
}

QString PrintDateTime(TDateTime ADateTime)
{
    if (ADateTime == 0)
        return QString();
    // In this format "nn" means minutes, as "mm" is the month. Seconds are left out.
    return FormatDateTime(QStringLiteral("yyyy'.'mm'.'dd hh':'nn"), ADateTime, PrintFormatSettings());
}

QString PrintMonth(int AYear, int AMonth)
{
    if (AYear < 1 || AMonth < 1 || AMonth > 12)
        return QString();
    // The month is padded to two digits, so 2024 and 3 give "2024.03".
    return Format(QStringLiteral("%d.%.2d"), AYear, AMonth);
}
