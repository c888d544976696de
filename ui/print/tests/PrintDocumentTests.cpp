/*
 * Checks the print document model and the formatters for amounts, integers, dates and months. The
 * model tests build sections by hand, compare the exact Polish error texts and confirm that
 * rejected calls leave the section unchanged. The formatter tests compare fast paths with the
 * general format engine over edge values and generated ones, then pin single results as literal
 * strings.
 */
#include "ui/print/uPrintDocument.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The messages expected below depend on this table having two columns and the title "Zapisy".
TPrintSection PrintTestTable()
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Zapisy"));
    s.AddColumn(QStringLiteral("Lp."), 1, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Opis"), 3, TPrintAlign::paLeft);
    return s;
}

} // namespace

TEST(PrintDocument, ColumnsAreCheckedWidthFirst)
{
    TPrintSection s = PrintTestTable();
    // A total alone is enough to close the column list, although Rows is still empty.
    s.AddTotal({QStringLiteral("1"), QStringLiteral("x")});
    // Width comes before the "rows exist" rule, even with totals only.
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { s.AddColumn(QStringLiteral("Kwota"), 0, TPrintAlign::paRight); }),
              QStringLiteral("Kolumna \"Kwota\" musi mieć dodatnią szerokość."));
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { s.AddColumn(QStringLiteral("Kwota"), -2, TPrintAlign::paRight); }),
              QStringLiteral("Kolumna \"Kwota\" musi mieć dodatnią szerokość."));
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { s.AddColumn(QStringLiteral("Kwota"), 2, TPrintAlign::paRight); }),
              QStringLiteral("Kolumny dodaje się przed wierszami tabeli."));
    // None of the three rejected calls may leave a column behind.
    EXPECT_EQ(s.Columns.size(), 2);
}

TEST(PrintDocument, RowsMustMatchTheColumns)
{
    TPrintSection s = PrintTestTable();
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { s.AddRow({QStringLiteral("1")}, false); }),
              QStringLiteral("Wiersz tabeli \"Zapisy\" ma 1 komórek, a tabela 2 kolumn."));
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { s.AddTotal({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}); }),
              QStringLiteral("Podsumowanie tabeli \"Zapisy\" ma 3 komórek, a tabela 2 kolumn."));
    // The cell count must be checked before storing, otherwise a refused row would stay in the
    // table.
    EXPECT_TRUE(s.Rows.isEmpty());
    EXPECT_TRUE(s.Totals.isEmpty());

    s.AddRow({QStringLiteral("1"), QStringLiteral("a")}, true);
    s.AddRow({QStringLiteral("2"), QStringLiteral("b")}, false);
    s.AddTotal({QString(), QStringLiteral("razem")});
    EXPECT_TRUE(s.Rows[0].Bold);
    EXPECT_FALSE(s.Rows[1].Bold);
    // AddTotal takes no bold flag; totals come out bold by themselves.
    EXPECT_TRUE(s.Totals[0].Bold);

    TPrintSection plain = TPrintSection::Make(QStringLiteral("Bez tabeli"));
    EXPECT_FALSE(plain.HasTable());
    plain.AddRow({}, false); // zero cells equal zero columns
    EXPECT_EQ(MessageOf<EPrintDocumentError>([&] { plain.AddRow({QStringLiteral("x")}, false); }),
              QStringLiteral("Wiersz tabeli \"Bez tabeli\" ma 1 komórek, a tabela 0 kolumn."));
}

// Rows are packed into one buffer: every cell must come back exactly, empty and non-Latin ones too.
TEST(PrintDocument, PackedRowsGiveBackTheirCells)
{
    TPrintRows rows;
    rows.Append({QStringLiteral("Zażółć gęślą jaźń"), QString(), QStringLiteral("1 234,56")}, true);
    rows.Append({}, false);
    rows.Append({QString(), QStringLiteral("€ – „cytat”")}, false);
    // Taken before the next append and the bold change, so it must stay at three rows with row 0
    // bold while the original moves on to four.
    const TPrintRows copy = rows;
    rows.Append({QStringLiteral("później")});
    rows.SetBold(0, false);

    ASSERT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.At(0).Cells, (QStringList{QStringLiteral("Zażółć gęślą jaźń"), QString(), QStringLiteral("1 234,56")}));
    EXPECT_TRUE(copy.Bold(0)) << "a copy keeps its own data";
    EXPECT_EQ(copy.CellCount(1), 0);
    EXPECT_EQ(copy.Cell(2, 1), QStringLiteral("€ – „cytat”"));
    // Row 2 has cells 0 and 1 only, and the copy has no row 3. Reading past either end gives an
    // empty string, not an error.
    EXPECT_EQ(copy.Cell(2, 2), QString());
    EXPECT_EQ(copy.Cell(3, 0), QString());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.Cell(3, 0), QStringLiteral("później"));
    TPrintRows wide;
    const QString lone = QStringLiteral("x") + QChar(char16_t(0xD800)) + QStringLiteral("y");
    // The cells mix characters of one to four UTF-8 bytes with an unpaired surrogate. Reading the
    // third cell correctly shows that the odd one before it did not shift the cell boundaries.
    wide.Append({QStringLiteral("Ząb 😀 ok"), lone, QStringLiteral("ß€")});
    EXPECT_EQ(wide.Cell(0, 0), QStringLiteral("Ząb 😀 ok"));
    EXPECT_EQ(wide.Cell(0, 1), QString::fromUtf8(lone.toUtf8())) << "a lone surrogate as toUtf8 writes it";
    EXPECT_EQ(wide.Cell(0, 2), QStringLiteral("ß€"));
    EXPECT_FALSE(rows.Bold(0));
    QStringList all;
    for (const TPrintRow& r : rows)
        all << r.Cells.join(u'|');
    // Joined text cannot tell a row of no cells from a row with one empty cell: both give an empty
    // string. The double bar in the first entry is its empty middle cell.
    EXPECT_EQ(all, (QStringList{QStringLiteral("Zażółć gęślą jaźń||1 234,56"), QString(), QStringLiteral("|€ – „cytat”"),
                                QStringLiteral("później")}));
}

TEST(PrintDocument, ValidateAndCopies)
{
    // A title of spaces counts as missing. The document has no content either, so this also fixes
    // the order: the title is reported first.
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("   "), QString(), false);
    EXPECT_EQ(d.Validate(), QStringLiteral("Wydruk nie ma tytułu."));
    d.Title = QStringLiteral("Rejestr");
    EXPECT_EQ(d.Validate(), QStringLiteral("Wydruk \"Rejestr\" nie ma treści."));

    TPrintSection s = PrintTestTable();
    AddPrintSection(d, s);
    s.AddRow({QStringLiteral("1"), QStringLiteral("a")}, false);
    EXPECT_TRUE(d.Sections[0].Rows.isEmpty()) << "the document holds its own copy";
    // Columns without any rows already count as content.
    EXPECT_EQ(d.Validate(), QString());

    // Appending to Totals directly skips the check in AddTotal, so one cell lands in a two-column
    // table and Validate has to find it.
    d.Sections[0].Totals.Append({QStringLiteral("x")}, true); // broken from outside the operations
    EXPECT_EQ(d.Validate(), QStringLiteral("Tabela \"Zapisy\" ma wiersz z niepoprawną liczbą komórek."));
}

TEST(PrintDocument, TextListsEverythingButTheFooter)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Rejestr VAT"), QString(), true);
    d.Footer = QStringLiteral("Firma");
    TPrintSection s = PrintTestTable();
    s.AddPair(QStringLiteral("Okres"), QStringLiteral("2024.03"));
    s.AddRow({QStringLiteral("1"), QStringLiteral("a")}, false);
    s.AddTotal({QString(), QStringLiteral("razem")});
    s.Notes = QStringLiteral("Uwagi");
    AddPrintSection(d, s);
    // A section with no title and no content must add no heading text; the output just ends with a
    // blank line.
    AddPrintSection(d, TPrintSection::Make(QString()));
    // The empty first cell of the total still gets its separator, hence the line that starts with
    // a space before the bar.
    EXPECT_EQ(d.Text(), QStringLiteral("Rejestr VAT\r\n\r\nZapisy\r\nOkres: 2024.03\r\nLp. | Opis\r\n1 | a\r\n | razem\r\nUwagi\r\n\r\n"));
}

// The printout's own formatting of amounts and dates gives what the general format engine gives.
TEST(PrintFormat, AmountsAndDatesAsTheFormatEngine)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    // PrintAmount has its separators built in, so the engine is given the same space and comma to
    // make the strings comparable.
    settings.ThousandSeparator = u' ';
    settings.DecimalSeparator = u',';
    // A fixed seed gives the same values on every run, so a failure can be repeated; unsigned
    // overflow in the step below wraps by definition.
    std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
    // Raw values count ten-thousandths: 9999949 is 999.9949 and gives 999,99, while 9999950 rounds
    // up to 1 000,00. INT64_MAX - 49 is the first value where adding 50 to round would overflow,
    // and INT64_MIN cannot be negated in 64 bits.
    QList<std::int64_t> raws{0, 1, -1, 49, 50, -50, 99, 9999, 10000, -10000, 9999949, 9999950, 1234567890, INT64_MIN, INT64_MAX, INT64_MAX - 49};
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Lengths cycle from 1 to 18 digits. The limit then reaches at most 10^18, which still
        // fits in 64 signed bits; 10^19 would not.
        const int digits = 1 + i % 18;
        std::int64_t limit = 1;
        for (int d = 0; d < digits; ++d)
            limit *= 10;
        // The shift clears the top bit, so the cast cannot give a negative number and the sign
        // comes from i alone.
        raws << static_cast<std::int64_t>(seed >> 1) % limit * (i % 2 == 0 ? 1 : -1);
    }
    for (const std::int64_t raw : raws)
        ASSERT_EQ(PrintAmount(Currency::FromRaw(raw)), FormatCurr(QStringLiteral("#,##0.00"), Currency::FromRaw(raw), settings)) << raw;
    // Covers years that need leading zeros, a day before the zero date and late times of day:
    // 0.999 of 31 December must not round into the next year. The zero date itself is left out
    // because PrintDate prints it as empty.
    for (const TDateTime day : {EncodeDate(1, 1, 1), EncodeDate(999, 12, 31), EncodeDate(1000, 1, 1), EncodeDate(1899, 12, 29),
                                EncodeDate(1899, 12, 31) + 0.75, EncodeDate(2024, 2, 29), EncodeDate(2024, 12, 31) + 0.999, EncodeDate(9999, 12, 31)})
        EXPECT_EQ(PrintDate(day), FormatDateTime(QStringLiteral("yyyy'.'mm'.'dd"), day, settings)) << day;
    // Walks each day of fifty years, so all month ends and leap days in that span are compared.
    for (TDateTime day = EncodeDate(1990, 1, 1); day < EncodeDate(2040, 1, 1); day += 1)
        ASSERT_EQ(PrintDate(day), FormatDateTime(QStringLiteral("yyyy'.'mm'.'dd"), day, settings)) << day;
}

TEST(PrintFormat, Formatters)
{
    EXPECT_EQ(PrintAmount(1234567.891), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(PrintAmount(-1234.5), QStringLiteral("-1 234,50"));
    EXPECT_EQ(PrintAmount(Currency()), QStringLiteral("0,00"));
    EXPECT_EQ(PrintAmount(Currency::FromRaw(50)), QStringLiteral("0,01")); // half a grosz away from zero
    EXPECT_EQ(PrintAmount(Currency::FromRaw(-50)), QStringLiteral("-0,01"));
    // Minus 0.0049 rounds to zero and must lose its minus sign as well.
    EXPECT_EQ(PrintAmount(Currency::FromRaw(-49)), QStringLiteral("0,00"));
    EXPECT_EQ(PrintAmount(Currency::FromRaw(INT64_MAX)), QStringLiteral("922 337 203 685 477,58"));
    // Rounding carries through all the digits and creates a new thousands group.
    EXPECT_EQ(PrintAmount(999.995), QStringLiteral("1 000,00"));

    EXPECT_EQ(PrintInteger(1234567), QStringLiteral("1 234 567"));
    EXPECT_EQ(PrintInteger(-1000), QStringLiteral("-1 000"));
    EXPECT_EQ(PrintInteger(999), QStringLiteral("999"));
    // The magnitude of INT64_MIN is one more than INT64_MAX, so simply negating the value would
    // overflow.
    EXPECT_EQ(PrintInteger(INT64_MIN), QStringLiteral("-9 223 372 036 854 775 808"));

    EXPECT_EQ(PrintDate(EncodeDate(2024, 3, 5)), QStringLiteral("2024.03.05"));
    // Zero stands for no date and prints as nothing, unlike a zero amount, which prints as 0,00.
    EXPECT_EQ(PrintDate(0), QString());
    // Seconds are cut off, not rounded: 14:07:59.999 stays 14:07.
    EXPECT_EQ(PrintDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 59, 999)), QStringLiteral("2024.03.05 14:07"));
    EXPECT_EQ(PrintDateTime(0), QString());

    EXPECT_EQ(PrintMonth(2024, 3), QStringLiteral("2024.03"));
    EXPECT_EQ(PrintMonth(2024, 1), QStringLiteral("2024.01"));
    // A month outside 1 to 12 or a year of 0 gives an empty string, not an error.
    EXPECT_EQ(PrintMonth(2024, 13), QString());
    EXPECT_EQ(PrintMonth(2024, 0), QString());
    EXPECT_EQ(PrintMonth(0, 5), QString());
}
