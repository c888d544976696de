// The payee's PIT-11 printout: the header of a correction, the rows of part E with their position ranges, the
// copyright row under employment, the totals with the advance in whole złoty, the contributions lines with the
// relief marks or the single empty line, the payer's name and the closing note.

#include "payroll/contracts/windows/uContractPit11Print.h"

#include <gtest/gtest.h>

namespace {

// Renders payee and payer records built in memory through TContractPit11Print::Document and
// compares the resulting titles, cells, pairs and notes with literal Polish text. No store or
// window takes part: the small builders supply a base record, each test sets the amounts it needs,
// and the returned document is read by section index. Section 0 is the header, 1 the income of
// part E and 2 the contributions with the closing note, so a change in the order of sections
// breaks the tests here.
Currency PitAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The income is not passed in, so the 800,00 printed for 1000.00 less 200.00 has to come from the
// code under test.
TPit11Row PitRow(const char* ARevenue, const char* ACosts, const char* AAdvance)
{
    TPit11Row r;
    r.Add(PitAmount(ARevenue), PitAmount(ACosts), PitAmount(AAdvance));
    return r;
}

// No amounts are set, so a test sees rows just for what it adds itself. The year reaches the
// titles and also fixes the deadlines in the closing note.
TContractPit11 PitPayee()
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person.FirstName = QStringLiteral("Anna");
    pit.Person.LastName = QStringLiteral("Nowak");
    pit.Person.Pesel = QStringLiteral("85010112345");
    pit.Person.TaxOfficeCode = QStringLiteral("1471");
    return pit;
}

TContractPayer PitPayer()
{
    TContractPayer payer;
    payer.Nip = QStringLiteral("5260250274");
    payer.FullName = QStringLiteral("Kowalska i Syn sp. z o.o.");
    return payer;
}

// An index past the end gives an empty list, so a missing row fails the comparison instead of
// reading out of range. ARow must not be negative, as the lower bound is not checked.
QStringList Cells(const TPrintRows& ARows, qsizetype ARow) { return ARow < ARows.size() ? ARows[ARow].Cells : QStringList(); }

TEST(ContractPit11PrintTest, HeaderRowsAndTotalsOfPartE)
{
    TContractPit11 mandate = PitPayee();
    mandate.Mandate = PitRow("1000.00", "200.00", "74.40");
    const TPrintDocument first = TContractPit11Print::Document(PitPayer(), mandate, false);
    EXPECT_EQ(first.Title, QStringLiteral("PIT-11 za 2025 r."));
    EXPECT_TRUE(first.Subtitle.endsWith(QString::fromUtf8("podatek dochodowy - Anna Nowak")));
    // Sections are indexed right after this, so a wrong count has to stop the test here.
    ASSERT_EQ(first.Sections.size(), 3);
    EXPECT_EQ(first.Sections[0].Title, QStringLiteral("PIT-11 (29) za 2025 r."));
    EXPECT_EQ(TContractPit11Print::Document(PitPayer(), mandate, true).Sections[0].Title, QStringLiteral("PIT-11 (29) za 2025 r. - korekta informacji"));
    const TPrintSection& income = first.Sections[1];
    ASSERT_EQ(income.Rows.size(), 1);
    // The row keeps the grosze of the advance, 74,40, while the total below prints 74 from the
    // same amount.
    EXPECT_EQ(Cells(income.Rows, 0), (QStringList{"6. Umowa zlecenia", "58-61", "1 000,00", "200,00", "800,00", "74,40"}));
    EXPECT_EQ(Cells(income.Totals, 0), (QStringList{"Razem", "", "1 000,00", "200,00", "800,00", "74"})) << "the advance in whole złoty";
    EXPECT_TRUE(income.Pairs.isEmpty()) << "no costs variant without employment";

    TContractPit11 employee = PitPayee();
    employee.Employment = PitRow("60000.00", "3000.00", "5000.00");
    employee.Employment.AddCopyright(PitAmount("20000.00"), PitAmount("10000.00"));
    employee.EmploymentCostsCode = 2;
    employee.Maternity = PitRow("4000.00", "0", "300.00");
    const TPrintSection e = TContractPit11Print::Document(PitPayer(), employee, false).Sections[1];
    ASSERT_EQ(e.Rows.size(), 3);
    EXPECT_EQ(Cells(e.Rows, 0).mid(0, 2), (QStringList{QString::fromUtf8("1. Należności ze stosunku pracy"), "29-33"}));
    // Income and advance stay blank in this row, because it only breaks down the employment row
    // above it.
    EXPECT_EQ(Cells(e.Rows, 1), (QStringList{QStringLiteral("   w tym przychody z kosztami 50% (art. 22 ust. 9 pkt 3)"), "34-35", "20 000,00",
                                             "10 000,00", "", ""}));
    // Costs of zero print as an empty cell, not as 0,00.
    EXPECT_EQ(Cells(e.Rows, 2).mid(0, 4), (QStringList{QString::fromUtf8("12. Zasiłki macierzyńskie"), "81-83", "4 000,00", ""}));
    ASSERT_EQ(e.Pairs.size(), 1);
    EXPECT_EQ(e.Pairs[0].Value, QString::fromUtf8("2 - z więcej niż jednego stosunku pracy"));
    EXPECT_EQ(Cells(e.Totals, 0).mid(2, 1), QStringList{"64 000,00"});
}

TEST(ContractPit11PrintTest, ContributionsLinesAndReliefMarks)
{
    TContractPit11 none = PitPayee();
    // Revenue alone fills part E and leaves the contributions section without amounts, which is
    // what brings up its single placeholder row.
    none.SpecificWork = PitRow("500.00", "100.00", "48.00");
    const TPrintSection empty = TContractPit11Print::Document(PitPayer(), none, false).Sections[2];
    ASSERT_EQ(empty.Rows.size(), 1);
    EXPECT_EQ(Cells(empty.Rows, 0), (QStringList{"Brak kwot w tych pozycjach", "", ""}));
    // Both expected dates are Mondays: 28 February and 31 January 2026 fall on Saturdays, so the
    // printed deadlines move to 2 March and 2 February.
    EXPECT_TRUE(empty.Notes.startsWith(QString::fromUtf8("Informację PIT-11 płatnik przekazuje podatnikowi do ") + PrintDate(EncodeDate(2026, 3, 2)) +
                                       QString::fromUtf8(", a urzędowi skarbowemu do ") + PrintDate(EncodeDate(2026, 2, 2)) +
                                       QStringLiteral(" (e-Deklaracje).\r\n\r\n")))
        << empty.Notes.toStdString();
    EXPECT_TRUE(empty.Notes.endsWith(QString(52, u'.') + QString::fromUtf8("\r\n      podpis płatnika (osoby upoważnionej)")));

    TContractPit11 relief = PitPayee();
    // One exempt amount carries two marks. They are written into the caption of its row as (118)
    // and (120) and add no rows, so the positions collected below hold neither number.
    relief.ExemptOther = PitAmount("1000");
    relief.ExemptReturn = true;
    relief.ExemptSenior = true;
    relief.Health = PitAmount("90");
    const TPrintSection lines = TContractPit11Print::Document(PitPayer(), relief, false).Sections[2];
    QStringList positions;
    for (const TPrintRow& row : lines.Rows)
        positions << row.Cells.value(1);
    EXPECT_EQ(positions, (QStringList{"114", "116", "122"}));
    EXPECT_EQ(Cells(lines.Rows, 0).value(0),
              QString::fromUtf8("Przychody zwolnione (art. 21 ust. 1 pkt 152-154, na powrót (118), dla seniorów (120))"));
}

TEST(ContractPit11PrintTest, ThePayerIsTheOwnerOfANaturalPersonOrTheFirm)
{
    TContractPayer owner = PitPayer();
    owner.NaturalPerson = true;
    // The spaces around the first name must be gone from the printed payer.
    owner.FirstName = QStringLiteral(" Jan ");
    owner.LastName = QStringLiteral("Kowalski");
    // Each case carries its own payer; the last one clears the firm's name on a copy, so the owner
    // used by the case before it keeps its name.
    const struct {
        const char* Case;
        TContractPayer Payer;
        QString Expected;
    } cases[] = {
        {"a firm", PitPayer(), QStringLiteral("Kowalska i Syn sp. z o.o.")},
        {"an owner with the firm's name", owner, QStringLiteral("Jan Kowalski - Kowalska i Syn sp. z o.o.")},
        {"an owner without one", [&] { TContractPayer p = owner; p.FullName.clear(); return p; }(), QStringLiteral("Jan Kowalski")},
    };
    for (const auto& c : cases) {
        const TPrintSection header = TContractPit11Print::Document(c.Payer, PitPayee(), false).Sections[0];
        // Guards the access to Pairs[1], where the payer's name is expected. A failure ends the
        // whole test, not just this case.
        ASSERT_GE(header.Pairs.size(), 2) << c.Case;
        EXPECT_EQ(header.Pairs[1].Value, c.Expected) << c.Case;
    }
    // A code outside the known variants gives an empty text.
    EXPECT_EQ(CostsCodeText(5), QString());
    EXPECT_EQ(CostsCodeText(1), QStringLiteral("1 - z jednego stosunku pracy"));
}

} // namespace
