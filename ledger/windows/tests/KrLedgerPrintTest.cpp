/*
 * Tests how ledger reports become print documents: the journal, the turnover sheet and the account
 * card. Reports are filled by hand, passed to the builders, and the resulting sections are
 * compared cell by cell, so rows and columns are fixed by position. One test goes on to export a
 * PDF and reads its text back. Another builds the same journal in pieces and expects the same
 * printout as from a single call.
 */
#include "ledger/windows/uKrLedgerPrint.h"
#include "platform/testing/TempDir.h"
#include "ui/print/uPrintReport.h"

#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Amounts come from text, so no binary rounding creeps in before the comparison.
Currency KrPrintMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The account follows the side: 401-01 for debit, 201 for credit. The cumulative amounts are fixed
// at 1500, which matches a carried 1000 plus a turnover of 500 in the one-document test; other
// tests do not check them.
TKrJournalLine KrPrintLine(qint32 ADocumentId, int AJournalLp, TKrSide ASide, const char* AAmount)
{
    TKrJournalLine l;
    l.DocumentId = ADocumentId;
    l.JournalLp = AJournalLp;
    l.Number = QStringLiteral("PK/%1/2025").arg(ADocumentId);
    l.PostingDate = EncodeDate(2025, 3, 5);
    l.DocumentKind = QStringLiteral("PK");
    l.DocumentNumber = QStringLiteral("1/03");
    l.DocumentDescription = QStringLiteral("Przeksięgowanie");
    l.AccountNumber = ASide == ksDebit ? QStringLiteral("401-01") : QStringLiteral("201");
    l.AccountName = QStringLiteral("Konto");
    l.Side = ASide;
    l.Amount = KrPrintMoney(AAmount);
    l.CumulativeDebit = KrPrintMoney("1500");
    l.CumulativeCredit = KrPrintMoney("1500");
    return l;
}

QStringList KrPrintCells(const TPrintRows& ARows, qsizetype ARow) { return ARows.At(ARow).Cells; }

} // namespace

TEST(KrLedgerPrintTest, AmountAndBalanceTexts)
{
    // Zero prints as an empty cell, for amounts as well as for balances, where the side is left
    // out too.
    EXPECT_EQ(PrintKrAmount(Currency()), QString());
    EXPECT_EQ(PrintKrAmount(KrPrintMoney("1234.5")), QStringLiteral("1 234,50"));
    EXPECT_EQ(PrintKrBalance(Currency()), QString());
    EXPECT_EQ(PrintKrBalance(KrPrintMoney("12.3")), QStringLiteral("12,30 Wn"));
    EXPECT_EQ(PrintKrBalance(KrPrintMoney("-1000")), QStringLiteral("1 000,00 Ma"));
}

class KrLedgerPrintPdfTest : public TTempDirTest {};

// One buffer document with two entries: carried row, document row, entries, cumulative row, three totals;
// the PDF holds the text, not a picture of it.
TEST_F(KrLedgerPrintPdfTest, JournalOfOneBufferDocument)
{
    TKrJournalReport r;
    r.CarriedDebit = KrPrintMoney("1000");
    r.CarriedCredit = KrPrintMoney("1000");
    r.TotalDebit = KrPrintMoney("500");
    r.TotalCredit = KrPrintMoney("500");
    r.DocumentCount = 1;
    // Both lines share document id 7, so they make one document row with two entries below it.
    // Journal number 0 means not yet posted and prints as "bufor".
    r.Lines << KrPrintLine(7, 0, ksDebit, "500") << KrPrintLine(7, 0, ksCredit, "500");
    // Only the second entry gets its own description and a foreign amount. They are appended to
    // the account text, giving "201 Konto - zapłata (115,70 EUR)", while the first entry stays
    // bare.
    r.Lines[1].Description = QStringLiteral("zapłata");
    r.Lines[1].CurrencyCode = QStringLiteral("EUR");
    r.Lines[1].CurrencyAmount = KrPrintMoney("115.7");

    const TPrintDocument d = KrJournalPrintDocument(r, QStringLiteral("Firma (NIP 1)"), QStringLiteral("rok 2025"));
    // An empty text from Validate means no fault was found; a fault would come back as its
    // message.
    EXPECT_EQ(d.Validate(), QString());
    EXPECT_TRUE(d.Landscape);
    ASSERT_EQ(d.Sections.size(), 1);
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Dziennik - rok 2025"));
    ASSERT_EQ(s.Rows.size(), 5);
    EXPECT_TRUE(s.Rows.Bold(0));
    EXPECT_EQ(s.Rows.Cell(0, 4), QStringLiteral("Z przeniesienia (od początku roku)"));
    EXPECT_EQ(KrPrintCells(s.Rows, 1),
              (QStringList{"bufor", "2025.03.05", "PK/7/2025", "PK 1/03", QStringLiteral("Przeksięgowanie"), "", ""}));
    EXPECT_FALSE(s.Rows.Bold(1));
    // Entries are indented by three spaces in the text column; a debit goes to column 5 and a
    // credit to column 6, with the other one left empty.
    EXPECT_EQ(KrPrintCells(s.Rows, 2), (QStringList{"", "", "", "", "   401-01 Konto", "500,00", ""}));
    EXPECT_EQ(s.Rows.Cell(3, 4), QStringLiteral("   201 Konto - zapłata (115,70 EUR)"));
    EXPECT_EQ(s.Rows.Cell(3, 6), QStringLiteral("500,00"));
    EXPECT_TRUE(s.Rows.Bold(4));
    EXPECT_EQ(KrPrintCells(s.Rows, 4),
              (QStringList{"", "", "", "", QStringLiteral("Narastająco od początku roku"), "1 500,00", "1 500,00"}));
    ASSERT_EQ(s.Totals.size(), 3);
    EXPECT_EQ(s.Totals.Cell(0, 4), QStringLiteral("Obroty zakresu (dokumentów: 1)"));
    EXPECT_EQ(s.Totals.Cell(1, 4), QStringLiteral("Z przeniesienia"));
    // The last total adds the carried amount to the turnover of the range: 1000 + 500 = 1500 on
    // each side.
    EXPECT_EQ(KrPrintCells(s.Totals, 2),
              (QStringList{"", "", "", "", QStringLiteral("Razem od początku roku"), "1 500,00", "1 500,00"}));

    TPrintReport report;
    report.Prepare(d);
    const QString path = Temp.FilePath(QStringLiteral("dziennik.pdf"));
    report.ExportToPdf(path);
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    // Stops the test if the file cannot be opened, since the page is read through this pointer.
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    // An empty rectangle asks Poppler for the text of the whole page.
    const QString text = page->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Z przeniesienia (od początku roku)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Narastająco od początku roku"))) << text.toStdString();
}

TEST(KrLedgerPrintTest, JournalWithoutLinesAndTwoDocuments)
{
    TKrJournalReport empty;
    const TPrintDocument e = KrJournalPrintDocument(empty, QString(), QStringLiteral("01/2025"));
    // With no lines the carried row is still printed, and no cumulative row follows it.
    EXPECT_EQ(e.Sections[0].Rows.size(), 1);
    EXPECT_EQ(e.Sections[0].Totals.Cell(0, 4), QStringLiteral("Obroty zakresu (dokumentów: 0)"));

    TKrJournalReport r;
    r.ApprovedOnly = true;
    // Two documents, with journal numbers 4 and 5; the second has a single entry, which is enough
    // to see where one document ends and the next begins.
    r.Lines << KrPrintLine(1, 4, ksDebit, "10") << KrPrintLine(1, 4, ksCredit, "10") << KrPrintLine(2, 5, ksDebit, "3");
    const TPrintSection s = KrJournalPrintDocument(r, QString(), QString()).Sections[0];
    QStringList firstCells;
    for (qsizetype i = 0; i < s.Rows.size(); ++i)
        firstCells << s.Rows.Cell(i, 0) + QLatin1Char('|') + s.Rows.Cell(i, 4).left(12);
    EXPECT_EQ(firstCells, (QStringList{"|Z przeniesie", "4|Przeksięgowa", "|   401-01 Ko", "|   201 Konto",
                                       "|Narastająco ", "5|Przeksięgowa", "|   401-01 Ko", "|Narastająco "}));
    // This value follows ApprovedOnly, which is set above.
    EXPECT_EQ(s.Pairs[1].Value, QStringLiteral("zatwierdzone"));

    // Built a document at a time, as the window prints a year, the printout is the same.
    TKrJournalPrintBuilder builder(QStringLiteral("Firma"), QStringLiteral("rok 2025"));
    // The lines are split where the document changes: the first two belong to document 1, the rest
    // to document 2. The report itself goes along with each part, and Finish closes the printout
    // with its totals.
    builder.Add(r, r.Lines.mid(0, 2));
    builder.Add(r, r.Lines.mid(2));
    EXPECT_EQ(builder.Finish(r).Text(), KrJournalPrintDocument(r, QStringLiteral("Firma"), QStringLiteral("rok 2025")).Text());
}

TEST(KrLedgerPrintTest, TurnoversPrintZerosOnlyInTheTotal)
{
    TKrTurnover syn;
    syn.AccountNumber = QStringLiteral("201");
    syn.Level = 1;
    syn.PeriodDebit = KrPrintMoney("100");
    syn.CumulativeDebit = KrPrintMoney("100");
    // The copy gives 201-01 the same amounts as 201, so the total shows whether both levels are
    // counted.
    TKrTurnover an = syn;
    an.AccountNumber = QStringLiteral("201-01");
    an.Level = 2;
    TKrTurnover cr;
    cr.AccountNumber = QStringLiteral("845");
    cr.Level = 1;
    cr.PeriodCredit = KrPrintMoney("200");
    cr.CumulativeCredit = KrPrintMoney("200");

    const TPrintDocument d = KrTurnoversPrintDocument({syn, an, cr}, QStringLiteral("Zestawienie obrotów i sald"),
                                                      QString(), QStringLiteral("01/2025"));
    EXPECT_EQ(d.Validate(), QString());
    const TPrintSection& s = d.Sections[0];
    // After the number and name come four debit and credit pairs. The last one is the balance,
    // worked out from the cumulative pair: 100 against 0 gives 100 on the debit side.
    EXPECT_EQ(KrPrintCells(s.Rows, 0), (QStringList{"201", "", "", "", "100,00", "", "100,00", "", "100,00", ""}));
    EXPECT_TRUE(s.Rows.Bold(0));
    EXPECT_FALSE(s.Rows.Bold(1));
    // Every row passed in is added, whatever its level: 100 for 201 and 100 for 201-01 make 200
    // debit, against 200 credit on 845. Zeros are written out here, while in the rows they stay
    // empty.
    EXPECT_EQ(KrPrintCells(s.Totals, 0), (QStringList{"Razem", "kont: 3", "0,00", "0,00", "200,00", "200,00", "200,00",
                                                      "200,00", "200,00", "200,00"}));
    EXPECT_EQ(s.Notes, QStringLiteral("Kontrola: sumy stron Wn i Ma są zgodne."));

    // A single account with 100 debit and nothing on the credit side cannot agree, so the note
    // turns into a warning.
    const TPrintDocument off = KrTurnoversPrintDocument({syn}, QStringLiteral("T"), QString(), QString());
    EXPECT_TRUE(off.Sections[0].Notes.startsWith(QStringLiteral("Uwaga: sumy stron Wn i Ma nie są zgodne")));
}

TEST(KrLedgerPrintTest, AccountCard)
{
    TKrLedger g;
    g.Account.Number = QStringLiteral("130");
    g.Account.Name = QStringLiteral("Rachunek bieżący");
    g.TotalDebit = KrPrintMoney("50");
    TKrLedgerLine l;
    // The line has no journal number set, which is why its second cell reads "bufor" below.
    l.PostingDate = EncodeDate(2025, 1, 2);
    l.Number = QStringLiteral("WB/1");
    l.Debit = KrPrintMoney("50");
    l.Balance = KrPrintMoney("50");
    g.Lines << l;
    const TPrintDocument d = KrLedgerPrintDocument(g, QString(), QStringLiteral("rok 2025"));
    EXPECT_EQ(d.Validate(), QString());
    EXPECT_EQ(d.Title, QStringLiteral("Kartoteka konta 130"));
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("130 Rachunek bieżący"));
    // Zeros are written out in this heading value, unlike in the table cells.
    EXPECT_EQ(s.Pairs[2].Value, QStringLiteral("Wn 0,00, Ma 0,00"));
    EXPECT_EQ(s.Pairs[3].Value, QString());
    EXPECT_EQ(KrPrintCells(s.Rows, 0), (QStringList{"2025.01.02", "bufor", "WB/1", "", "", "", "50,00", "", "50,00 Wn"}));
    // The balance stands in the last column of the totals, with its side, as in the line above it.
    EXPECT_EQ(s.Totals.Cell(1, 8), QStringLiteral("50,00 Wn"));
}
