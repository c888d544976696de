// The sales file: its bytes as text, the amounts, months and dates of its rows, the persons they name, and an
// import that writes all of its rows or none.

#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/tests/BonusTestValues.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "platform/rtl/CodePage1250.h"

#include <gtest/gtest.h>

namespace bonustest {

TEST(BonusImportTest, AmountsInTheirLocalForms)
{
    const struct {
        const char* Text;
        const char* Expected; // null: refused
    } cases[] = {
        {"1 234,50 zł", "1234.50"}, {"1.234,50 PLN", "1234.50"}, {"1,234.50", "1234.50"}, {"1234.5", "1234.50"},
        {"1.234.567", "1234.57"},   {"-500", "-500"},            {"1\u00A0000\u202F,00 ZŁ", "1000"}, {"0,005", "0.01"},
        {"999999999999", "999999999999"},
        {"12-3", nullptr},          {"", nullptr},               {"zł", nullptr}, {"-", nullptr}, {"1e3", nullptr},
        {"1000000000000", nullptr}, {"kwota", nullptr},
    };
    for (const auto& c : cases) {
        Currency amount;
        const bool read = TryParseImportAmount(QString::fromUtf8(c.Text), amount);
        EXPECT_EQ(read, c.Expected != nullptr) << c.Text;
        // A wrong verdict is already reported above; asking both sides here keeps M from being
        // called with a null text.
        if (read && c.Expected) {
            EXPECT_EQ(amount, M(c.Expected)) << c.Text;
        }
    }
}

TEST(BonusImportTest, MonthsAndDates)
{
    TDateTime first = 0, last = 0;
    // The year may come first with a dash or a slash, or last after a dot, and outer blanks are
    // ignored. The month is returned as its first and last day, here the 28th because 2025 is not
    // a leap year.
    for (const char* month : {"2025-02", "2025/02", "02.2025", " 2025-02 "}) {
        ASSERT_TRUE(TryParseImportMonth(QString::fromLatin1(month), first, last)) << month;
        EXPECT_EQ(first, D(2025, 2, 1)) << month;
        EXPECT_EQ(last, D(2025, 2, 28)) << month;
    }
    // Years run from 2000 to 2099 and the month needs two digits. A dot after a leading year and a
    // full date are refused too.
    for (const char* bad : {"1999-12", "2100-01", "2025-13", "2025-2", "2025.02", "25-02-2025"})
        EXPECT_FALSE(TryParseImportMonth(QString::fromLatin1(bad), first, last)) << bad;
    TDateTime day = 0;
    ASSERT_TRUE(TryParseImportDate(QStringLiteral("2024-02-29"), day));
    EXPECT_EQ(day, D(2024, 2, 29));
    ASSERT_TRUE(TryParseImportDate(QStringLiteral("15.06.2025"), day));
    EXPECT_EQ(day, D(2025, 6, 15));
    // The first text has the right form but names a day that 2025 does not have; the others fail
    // on their form.
    for (const char* bad : {"2025-02-29", "2025-6-15", "15/06/2025", "2025-06"})
        EXPECT_FALSE(TryParseImportDate(QString::fromLatin1(bad), day)) << bad;
}

TEST(BonusImportTest, BytesAsText)
{
    // The Polish letters make the encodings distinguishable: in Windows-1250 the first one is the
    // byte AF, which cannot begin a UTF-8 sequence. A plain ASCII text would be the same bytes in
    // both and prove nothing.
    const QString text = QStringLiteral("Żółć;2025-01;100");
    // The three mark bytes must not survive decoding, or they would stick to the first cell of the
    // file.
    EXPECT_EQ(DecodeImportBytes("\xEF\xBB\xBF" + text.toUtf8()), text) << "UTF-8 with its mark";
    EXPECT_EQ(DecodeImportBytes(text.toUtf8()), text) << "UTF-8";
    EXPECT_EQ(DecodeImportBytes(EncodeCp1250(text)), text) << "Windows-1250";
    EXPECT_EQ(NormalizePersonName(QStringLiteral("  Nowak \t  ANNA ")), QStringLiteral("nowak anna"));
}

// Both persons exist before a test starts, so imports can match them by name, and Anna by her
// PESEL as well.
class BonusSalesImportTest : public TPayrollStoreTest {
protected:
    BonusSalesImportTest()
    {
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031512342"));
        Jan = AddPerson(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    }
    // COALESCE turns the sum of an empty table into 0; without it the NULL would swallow the whole
    // text. No rows therefore give 0/0.
    QString Stored() { return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(SUM(kwota), 0) FROM premia_sprzedaz")); }

    TPayrollBonusRepository Bonus{&Repo};
    qint32 Anna = 0, Jan = 0;
};

TEST_F(BonusSalesImportTest, TitlesFirstAreSkippedAndRowsAreReadInTheirForms)
{
    // Line ends are mixed on purpose: CR LF, LF, a blank line and a lone CR. A month in the second
    // cell is followed by the amount and an optional note, whereas a start date is followed by the
    // end date and then the amount. The quotes are not part of the cell values.
    const QString file = QStringLiteral("Pracownik;Miesiąc;Kwota\r\n"
                                        "Nowak Anna;2025-01;1 234,50 zł;premia styczeń\n"
                                        "\n"
                                        "\"Jan  Kowalski\";2025-01-01;2025-01-15;\"2,5\"\r"
                                        "85031512342;02.2025;100\n");
    const TBonusSalesImport r = Bonus.ImportSales(Company, file, QStringLiteral(" anna "));
    ASSERT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
    // Five lines give three rows, since the titles and the blank line drop out. The assertion also
    // guards the indexing below.
    ASSERT_EQ(r.Sales.size(), 3);
    EXPECT_EQ(r.Sales[0].PersonId, Anna);
    EXPECT_EQ(r.Sales[0].Notes, QStringLiteral("premia styczeń"));
    EXPECT_EQ(r.Sales[1].PersonId, Jan) << "first name first, blanks reduced";
    EXPECT_EQ(r.Sales[1].DateTo, D(2025, 1, 15));
    EXPECT_EQ(r.Sales[1].Amount, M("2.5"));
    EXPECT_EQ(r.Sales[2].PersonId, Anna) << "by PESEL";
    EXPECT_NE(r.Sales[2].Id, 0);
    // 1234.50 + 2.50 + 100 = 1337.
    EXPECT_EQ(Stored(), QStringLiteral("3/1337.0"));
    // MIN and MAX fold the rows into one value: 2 is the code of an imported entry, and the user
    // name has lost the blanks passed in above.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MIN(zrodlo) || '/' || MAX(utworzyl) FROM premia_sprzedaz")), QStringLiteral("2/anna"));
}

TEST_F(BonusSalesImportTest, BadRowsAreReportedAndNothingIsWritten)
{
    // A second person of the same name makes row 7 ambiguous, so this has to happen before the
    // import.
    AddPerson(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    // Titles are skipped on the first line but not on the second, where they count as a row. That
    // row is wrong in all three cells yet yields one message, about the period, so the period is
    // checked before the amount and the person.
    const QString file = QStringLiteral("Nowak Anna;2025-01;100\n"
                                        "Pracownik;Miesiąc;Kwota\n"
                                        "Nowak Anna;2025-01\n"
                                        "Nowak Anna;styczeń;100\n"
                                        "Nowak Anna;2025-01;12-3\n"
                                        "99999999999;2025-01;100\n"
                                        "Kowalski Jan;2025-01;100\n"
                                        "Nowak Anna;2025-01-01;1999-12-31;100\n");
    const TBonusSalesImport r = Bonus.ImportSales(Company, file, QStringLiteral("anna"));
    // Rows are counted from 1, and reading goes on after a bad one. The last message comes from
    // the check of the finished entry, not of its cells, and still gets its row number.
    EXPECT_EQ(r.Errors, QStringList({QStringLiteral("Wiersz 2: nieprawidłowy okres „Miesiąc” (miesiąc RRRR-MM albo daty od i do)."),
                                     QStringLiteral("Wiersz 3: za mało kolumn (pracownik; okres; kwota)."),
                                     QStringLiteral("Wiersz 4: nieprawidłowy okres „styczeń” (miesiąc RRRR-MM albo daty od i do)."),
                                     QStringLiteral("Wiersz 5: nieprawidłowa kwota „12-3”."),
                                     QStringLiteral("Wiersz 6: nie znaleziono pracownika „99999999999”."),
                                     QStringLiteral("Wiersz 7: kilku pracowników „Kowalski Jan” - podaj PESEL."),
                                     QStringLiteral("Wiersz 8: Koniec okresu sprzedaży jest wcześniejszy niż początek.")}));
    // The one good row stays in the result although it was not stored, so a caller has to look at
    // Errors, not at Sales, to know whether the import took place.
    EXPECT_EQ(r.Sales.size(), 1);
    EXPECT_EQ(Stored(), QStringLiteral("0/0"));

    EXPECT_EQ(Bonus.ImportSales(Company, QStringLiteral("\r\n  \n"), QStringLiteral("anna")).Errors,
              QStringList{QStringLiteral("Plik nie zawiera wierszy sprzedaży (pracownik; okres; kwota).")});
    EXPECT_EQ(Bonus.ImportSales(Company, QStringLiteral("Pracownik;Miesiąc;Kwota"), QStringLiteral("anna")).Errors,
              QStringList{QStringLiteral("Plik nie zawiera wierszy sprzedaży (pracownik; okres; kwota).")})
        << "titles alone";
}

TEST_F(BonusSalesImportTest, TheSameFileTwiceIsRefusedWhole)
{
    const QString file = QStringLiteral("Nowak Anna\t2025-01\t1000\nKowalski Jan\t2025-01\t250,5\n");
    ASSERT_TRUE(Bonus.ImportSales(Company, file, QStringLiteral("anna")).Errors.isEmpty());
    // Tabs separate the cells here. The repeated rows are joined by one new row, which would be
    // accepted on its own.
    const TBonusSalesImport again = Bonus.ImportSales(Company, file + QStringLiteral("Kowalski Jan\t2025-02\t1\n"), QStringLiteral("anna"));
    EXPECT_EQ(again.Errors,
              QStringList({QStringLiteral("Nowak Anna, %1, 1 000,00 zł - taki wpis już jest w rejestrze sprzedaży (plik zaimportowany wcześniej?).")
                               .arg(MonthYearText(2025, 1)),
                           QStringLiteral("Kowalski Jan, %1, 250,50 zł - taki wpis już jest w rejestrze sprzedaży (plik zaimportowany wcześniej?).")
                               .arg(MonthYearText(2025, 1))}));
    // 1000 + 250.5 from the first import; the new row would have made it 3/1251.5.
    EXPECT_EQ(Stored(), QStringLiteral("2/1250.5")) << "the new row is not written either";
}

} // namespace bonustest
