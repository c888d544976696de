// The printed bill: the pairs and rows by insurance and tax mode, the deductions, the statement block with
// its signature lines, the stored bill winning over the window's values, and the PDF it becomes.

#include "CivilContractWindowsTestSupport.h"

#include "payroll/contracts/windows/uContractBillPrint.h"
#include "ui/print/uPrintReport.h"

#include "ui/testing/PdfPageText.h"
#include "ui/testing/PrintSectionTexts.h"

#include <QTemporaryDir>

namespace {

// Collects the first cell of each row in print order, so comparing the result with a whole list
// checks presence, order and the absence of extra rows at once. A row without cells gives an empty
// caption instead of an out-of-range read.
QStringList RowCaptions(const TPrintSection& ASection)
{
    QStringList captions;
    for (const TPrintRow& row : ASection.Rows)
        captions << row.Cells.value(0);
    return captions;
}

QString RowAmount(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintRow& row : ASection.Rows)
        if (row.Cells.value(0) == ACaption)
            return row.Cells.value(1);
    return QStringLiteral("<none>");
}

// Compared character for character with the notes, so the blanks count. The second dotted line
// starts after 52 + 16 = 68 characters and its caption after 6 + 16 + 53 = 75, which puts each
// caption 6 or 7 characters inside its own line.
const QString StatementBlock = QString::fromUtf8("Oświadczam, że prace objęte umową zostały wykonane. Proszę o wypłatę wynagrodzenia.\r\n\r\n") +
                               QString(52, u'.') + QString(16, u' ') + QString(52, u'.') + QStringLiteral("\r\n") + QString(6, u' ') +
                               QStringLiteral("podpis wykonawcy") + QString(53, u' ') + QString::fromUtf8("zatwierdzam (zamawiający)");

// Adds one specific-work contract to the store of the base fixture. The contract is created on
// demand, so a test that works on the base fixture's own contract does not get a second one.
class ContractBillPrintTest : public CivilContractWindowsTest {
protected:
    // An unsaved specific-work bill of 150,00 zł with lump-sum tax, as the dialog holds it.
    TContractBill WorkBill()
    {
        // An Id of 0 means the contract is not stored yet. Later calls in the same test reuse it,
        // so two bills made by one test belong to the same contract UD/1/2025.
        if (FWork.Id == 0)
            FWork = StoreWork();
        TContractBill b = NewContractBill(FWork, Day(2025, 3, 20));
        b.Number = QStringLiteral("R/7/2025");
        b.Insurance = ciNone;
        b.TaxMode = ctmLumpSum;
        // Tax and net are set by hand and must agree with the contract's 150: 12% of 150 is 18,
        // with no costs taken off first, and 150 - 18 = 132. The deduction test starts from the
        // same 132.
        b.Tax = Zl("18");
        b.Net = Zl("132");
        return b;
    }

private:
    TCivilContract FWork;
    TCivilContract StoreWork()
    {
        TCivilContract work = NewCivilContract(Company, Person, ckSpecificWork, Day(2025, 3, 3));
        work.Number = QStringLiteral("UD/1/2025");
        // Mixes both kinds of line break on purpose: the bill has to print the subject on one line
        // whichever of them the text was typed with.
        work.Subject = QStringLiteral("Projekt logo\r\nw trzech\nwersjach");
        work.Amount = Zl("150");
        Store.SaveContract(work, QStringLiteral("kadry"));
        return work;
    }
};

TEST_F(ContractBillPrintTest, ASpecificWorkBillPrintsTheLumpSumAndTheStatementAlone)
{
    const TPrintDocument doc = TContractBillPrint::Document(&Store, WorkBill());
    EXPECT_EQ(doc.Title, QStringLiteral("Rachunek R/7/2025"));
    EXPECT_EQ(doc.Subtitle, QString::fromUtf8("Umowa o dzieło nr UD/1/2025 z dnia ") + PrintDate(Day(2025, 3, 3)));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_TRUE(doc.Footer.isEmpty());
    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Rachunek R/7/2025"));
    // The whole list is compared, so a pair printed without a value to show would fail here as
    // well as a missing one.
    EXPECT_EQ(PrintPairCaptions(s), (QStringList{QStringLiteral("Data wystawienia"), QStringLiteral("Wykonawca (wystawca rachunku)"), QStringLiteral("PESEL"),
                                     QStringLiteral("Adres zamieszkania"), QString::fromUtf8("Zamawiający (płatnik)"), QStringLiteral("Umowa"),
                                     QStringLiteral("Przedmiot umowy"), QStringLiteral("Okres wykonania"), QString::fromUtf8("Dzień wypłaty")}))
        << "no bank account, company address or hours";
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Wykonawca (wystawca rachunku)")), QStringLiteral("Anna Nowak"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Umowa")), QString::fromUtf8("Umowa o dzieło nr UD/1/2025 z dnia ") + PrintDate(Day(2025, 3, 3)));
    // The CR LF pair and the lone LF must each become a single blank: two blanks after "logo"
    // would mean the pair was replaced character by character.
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Przedmiot umowy")), QStringLiteral("Projekt logo w trzech wersjach"));
    // The period starts on the first day of the bill's month, although the contract is dated 3
    // March, and ends on the bill's own date.
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Okres wykonania")), PrintDate(Day(2025, 3, 1)) + QStringLiteral(" - ") + PrintDate(Day(2025, 3, 20)));
    ASSERT_EQ(s.Columns.size(), 2);
    EXPECT_EQ(s.Columns[0].Caption, QStringLiteral("Pozycja"));
    EXPECT_EQ(s.Columns[1].Align, TPrintAlign::paRight);
    EXPECT_EQ(RowCaptions(s), (QStringList{QStringLiteral("Wynagrodzenie brutto (przychód)"),
                                           QString::fromUtf8("Zryczałtowany podatek dochodowy (art. 30 ust. 1 pkt 5a)")}));
    EXPECT_EQ(RowAmount(s, QStringLiteral("Wynagrodzenie brutto (przychód)")), QString::fromUtf8("150,00 zł"));
    EXPECT_TRUE(s.Rows.Bold(0));
    EXPECT_EQ(RowAmount(s, QString::fromUtf8("Zryczałtowany podatek dochodowy (art. 30 ust. 1 pkt 5a)")), QString::fromUtf8("18,00 zł"));
    // The net stands in the totals and not among the rows, which is why the caption list above
    // ends with the tax.
    ASSERT_EQ(s.Totals.size(), 1);
    EXPECT_EQ(s.Totals.Cell(0, 0), QString::fromUtf8("Do wypłaty"));
    EXPECT_EQ(s.Totals.Cell(0, 1), QString::fromUtf8("132,00 zł"));
    // Equality, not a search: with no insurance the statement must stand alone, without a
    // paragraph on the payer's contributions before it.
    EXPECT_EQ(s.Notes, StatementBlock);
}

// The amounts form one consistent calculation from 150: 150 - 14.64 - 2.25 = 133.11, health is 9%
// of that, 11.98, and costs are 20%, 26.62. The base 106.49 is rounded to 106, the tax 12.72 to
// 13, and the net is 150 - 14.64 - 2.25 - 11.98 - 13 = 108.13. Keep them in step when changing
// one.
TEST_F(ContractBillPrintTest, AVoluntaryBillWithoutSicknessNamesThePayersShareFirst)
{
    TContractBill b = WorkBill();
    b.Insurance = ciVoluntary;
    b.TaxMode = ctmAdvance;
    b.PensionInsured = Zl("14.64");
    b.DisabilityInsured = Zl("2.25");
    b.Health = Zl("11.98");
    b.Costs = Zl("26.62");
    b.TaxBase = Zl("106");
    b.Tax = Zl("13");
    b.PensionPayer = Zl("14.64");
    b.DisabilityPayer = Zl("9.75");
    b.Accident = Zl("2.51");
    b.Hours = Zl("12.5");
    b.Net = Zl("108.13");
    // value(0) returns a copy, so the section outlives the temporary document it came from. With
    // no section at all it gives an empty one, and the checks below fail instead of crashing.
    const TPrintSection s = TContractBillPrint::Document(&Store, b).Sections.value(0);
    // Sickness is not set in this bill, and the list has no row for it: the health row follows the
    // disability row directly.
    EXPECT_EQ(RowCaptions(s), (QStringList{QStringLiteral("Wynagrodzenie brutto (przychód)"),
                                           QString::fromUtf8("Składka emerytalna (finansowana przez wykonawcę)"),
                                           QString::fromUtf8("Składki rentowe (finansowane przez wykonawcę)"),
                                           QString::fromUtf8("Składka na ubezpieczenie zdrowotne"), QStringLiteral("Koszty uzyskania przychodu"),
                                           QStringLiteral("Podstawa obliczenia zaliczki"), QStringLiteral("Zaliczka na podatek dochodowy")}));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Liczba godzin")), QStringLiteral("12,50"));
    // The two fund amounts are not set above and still appear as 0,00 zł, so this paragraph prints
    // zeros where the table of rows leaves out a sickness contribution that is not there.
    EXPECT_EQ(s.Notes, QString::fromUtf8("Składki finansowane przez płatnika (informacyjnie): emerytalna 14,64 zł, rentowe 9,75 zł, "
                                         "wypadkowa 2,51 zł, Fundusz Pracy i Solidarnościowy 0,00 zł, FGŚP 0,00 zł.\r\n\r\n") +
                           StatementBlock);

    // The same bill is changed step by step from here on. Its net no longer fits the new sickness
    // amount, which does not matter, because a single row is looked up in each check.
    b.Insurance = ciObligatory;
    b.Sickness = Zl("3.68");
    EXPECT_EQ(RowAmount(TContractBillPrint::Document(&Store, b).Sections.value(0), QString::fromUtf8("Składka chorobowa")),
              QString::fromUtf8("3,68 zł"));
    // Tax still holds 13 from above, yet the row must show 0,00 zł: an exempt bill prints a zero
    // under its own caption whatever the field says.
    b.TaxMode = ctmExempt;
    EXPECT_EQ(RowAmount(TContractBillPrint::Document(&Store, b).Sections.value(0), QString::fromUtf8("Podatek - przychód zwolniony (ulga w PIT)")),
              QString::fromUtf8("0,00 zł"));
}

TEST_F(ContractBillPrintTest, DeductionsPrintTheAmountBeforeThemAndEachLine)
{
    TContractBill b = WorkBill();
    // The amounts add up to the total set below, 30 + 20.50 = 50.50, and leave 132 - 50.50 = 81.50
    // to pay.
    b.Deductions = {{1, 1, Zl("30"), QStringLiteral("KM 12/25")}, {2, 1, Zl("20.50"), QStringLiteral("KM 7/24")}};
    b.DeductionTotal = Zl("50.50");
    b.Net = Zl("81.50");
    const TPrintSection s = TContractBillPrint::Document(&Store, b).Sections.value(0);
    // mid(2) skips the gross and the tax row, so the list begins with the amount before deductions
    // and also proves that nothing follows the last deduction.
    EXPECT_EQ(RowCaptions(s).mid(2), (QStringList{QString::fromUtf8("Kwota przed potrąceniami"), QString::fromUtf8("Potrącenie: KM 12/25"),
                                                  QString::fromUtf8("Potrącenie: KM 7/24")}));
    EXPECT_EQ(RowAmount(s, QString::fromUtf8("Kwota przed potrąceniami")), QString::fromUtf8("132,00 zł"));
    EXPECT_EQ(RowAmount(s, QString::fromUtf8("Potrącenie: KM 7/24")), QString::fromUtf8("20,50 zł"));
    EXPECT_EQ(s.Totals.Cell(0, 1), QString::fromUtf8("81,50 zł"));
}

TEST_F(ContractBillPrintTest, ThePayerWithAndWithoutNipAndItsAddress)
{
    // The company row is changed directly in the database, so the document has to read the payer
    // when it is built. The tax number is stored as ten plain digits and printed in groups,
    // 526-025-02-74.
    Exec(QStringLiteral("UPDATE firma SET nazwa = 'Alfa sp. z o.o.', nip = '5260250274', adres_linia1 = 'ul. Prosta 1', adres_linia2 = '00-950 "
                        "Warszawa' WHERE id = %1")
             .arg(Company));
    TPrintSection s = TContractBillPrint::Document(&Store, WorkBill()).Sections.value(0);
    EXPECT_EQ(PrintPairValue(s, QString::fromUtf8("Zamawiający (płatnik)")), QStringLiteral("Alfa sp. z o.o. NIP 526-025-02-74"));
    EXPECT_EQ(PrintPairValue(s, QString::fromUtf8("Adres zamawiającego")), QStringLiteral("ul. Prosta 1 00-950 Warszawa"));
    Exec(QStringLiteral("UPDATE firma SET rodzaj = 2, email = 'biuro@alfa.pl', nip = NULL, adres_linia1 = NULL, adres_linia2 = NULL WHERE id = %1").arg(Company));
    // WorkBill reuses the contract stored for the first document, so what differs between the two
    // prints is the company row.
    s = TContractBillPrint::Document(&Store, WorkBill()).Sections.value(0);
    EXPECT_EQ(PrintPairValue(s, QString::fromUtf8("Zamawiający (płatnik)")), QStringLiteral("Alfa sp. z o.o.")) << "no trailing blank";
    EXPECT_EQ(PrintPairValue(s, QString::fromUtf8("Adres zamawiającego")), QStringLiteral("<brak>"));
}

TEST_F(ContractBillPrintTest, TheStoredBillWinsAndMissingRecordsAreNamed)
{
    TContractBill stored = SavedBill(Contract, Day(2025, 3, 10));
    // Keeps the Id of the stored bill and changes the gross in memory alone. The document must
    // show the stored 2 500,00 zł and not the 999 still held by the caller.
    TContractBill typed = stored;
    typed.Gross = Zl("999");
    EXPECT_EQ(RowAmount(TContractBillPrint::Document(&Store, typed).Sections.value(0), QStringLiteral("Wynagrodzenie brutto (przychód)")),
              QString::fromUtf8("2 500,00 zł"));
    TContractBill orphan = typed;
    // With an Id of 0 there is no stored bill to fall back on, so the document goes by the bill it
    // was given, and its contract 999 does not exist. The result must be an error with a message,
    // not a bill with gaps.
    orphan.Id = 0;
    orphan.ContractId = 999;
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { TContractBillPrint::Document(&Store, orphan); }),
              QString::fromUtf8("Nie znaleziono umowy rachunku."));
}

TEST_F(ContractBillPrintTest, ThePdfHoldsTheNetAndThePrintProcedureShowsThePreview)
{
    const TPrintDocument doc = TContractBillPrint::Document(&Store, WorkBill());
    QTemporaryDir dir;
    TPrintReport report;
    report.Prepare(doc);
    // The file lies in the temporary directory, which is deleted with its contents when dir goes
    // out of scope. The text therefore has to be read back inside this test.
    const QString path = dir.filePath(QStringLiteral("rachunek.pdf"));
    report.ExportToPdf(path);
    EXPECT_TRUE(PdfPageText(path).contains(QString::fromUtf8("Do wypłaty")));

    int previews = 0;
    // The hook is static and so outlasts this test. It counts the preview and closes it at once,
    // so nobody has to close the window for the test to go on.
    TPrintReport::SetPreviewShownHook([&previews](QWidget* APreview) {
        ++previews;
        APreview->close();
    });
    // PrintProc returns a callable bound to the store, and the second pair of brackets runs it
    // with the bill, as a window would.
    TContractBillPrint::PrintProc(&Store)(WorkBill());
    // Must come before the test ends: the hook refers to the local counter, and a preview opened
    // by a later test would write to a variable that no longer exists.
    TPrintReport::SetPreviewShownHook({});
    EXPECT_EQ(previews, 1);
}

} // namespace
