#include "ui/print/uPrintDocument.h"

#include <algorithm>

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
        throw EPrintDocumentError(QStringLiteral("Kolumna \"%1\" musi mieć dodatnią szerokość.").arg(ACaption));
    if (!Rows.isEmpty() || !Totals.isEmpty())
        throw EPrintDocumentError(QStringLiteral("Kolumny dodaje się przed wierszami tabeli."));
    Columns.append(TPrintColumn{ACaption, AWidth, AAlign});
}

void TPrintSection::AddRow(const QStringList& ACells, bool ABold)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(QStringLiteral("Wiersz tabeli \"%1\" ma %2 komórek, a tabela %3 kolumn.")
                                      .arg(Title).arg(ACells.size()).arg(Columns.size()));
    Rows.append(TPrintRow{ACells, ABold});
}

void TPrintSection::AddTotal(const QStringList& ACells)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(QStringLiteral("Podsumowanie tabeli \"%1\" ma %2 komórek, a tabela %3 kolumn.")
                                      .arg(Title).arg(ACells.size()).arg(Columns.size()));
    Totals.append(TPrintRow{ACells, true});
}

TPrintDocument TPrintDocument::Make(const QString& ATitle, const QString& ASubtitle, bool ALandscape)
{
    TPrintDocument d;
    d.Title = ATitle;
    d.Subtitle = ASubtitle;
    d.Landscape = ALandscape;
    return d;
}

QString TPrintDocument::Validate() const
{
    if (Title.trimmed().isEmpty())
        return QStringLiteral("Wydruk nie ma tytułu.");
    if (Sections.isEmpty())
        return QStringLiteral("Wydruk \"%1\" nie ma treści.").arg(Title);
    for (const TPrintSection& s : Sections) {
        const auto badRow = [&s](const TPrintRow& r) { return r.Cells.size() != s.Columns.size(); };
        if (std::any_of(s.Rows.begin(), s.Rows.end(), badRow) || std::any_of(s.Totals.begin(), s.Totals.end(), badRow))
            return QStringLiteral("Tabela \"%1\" ma wiersz z niepoprawną liczbą komórek.").arg(s.Title);
    }
    return QString();
}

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
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString PrintAmount(Currency AAmount)
{
    // Exact on the fixed-point value: half a grosz rounds away from zero.
    const std::int64_t cents = AAmount.Round(2, TRoundingMode::HalfAwayFromZero).Raw() / 100;
    const bool negative = cents < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    return (negative ? QStringLiteral("-") : QString()) + PrintGroupedDigits(magnitude / 100) + QLatin1Char(',')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString PrintInteger(std::int64_t AValue)
{
    const bool negative = AValue < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(AValue) : static_cast<std::uint64_t>(AValue);
    return (negative ? QStringLiteral("-") : QString()) + PrintGroupedDigits(magnitude);
}

QString PrintDate(TDateTime ADate)
{
    if (ADate == 0)
        return QString();
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1.%2.%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString PrintDateTime(TDateTime ADateTime)
{
    if (ADateTime == 0)
        return QString();
    int h = 0, n = 0, s = 0, z = 0;
    DecodeTime(ADateTime, h, n, s, z);
    return PrintDate(ADateTime) + QStringLiteral(" %1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0'));
}

QString PrintMonth(int AYear, int AMonth)
{
    if (AYear < 1 || AMonth < 1 || AMonth > 12)
        return QString();
    return QStringLiteral("%1.%2").arg(AYear).arg(AMonth, 2, 10, QLatin1Char('0'));
}
