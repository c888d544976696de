/*
 * Checks what the cash desk prints hold: amounts spelled out in Polish, the company line, the KP
 * and KW vouchers and the cash report. Small helpers build a company and a desk in memory, the
 * print functions turn these and a document or report into a TPrintDocument, and the tests read
 * its captions, cells, totals and notes as text. Nothing is stored in a database, so numbers,
 * counts and running balances are set by hand. The last test goes one step further, exports a
 * voucher to PDF and reads the text back with Poppler.
 */
#include "finance/cash/uCashDeskPrint.h"

#include "db/uCompany.h"
#include "ui/print/uPrintReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// Amounts come in as text, so no binary floating point value stands between a case and Currency;
// the rounding cases 0.9950 and 0.9850 depend on that.
Currency PrintMoney(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Sets both names, because the company line is expected to use the full Name here and to fall back
// to ShortName when Name is empty.
TCompany PrintCompany()
{
    TCompany c;
    c.ShortName = QStringLiteral("Firma");
    c.Name = QStringLiteral("Firma testowa sp. z o.o.");
    c.AddressLine1 = QStringLiteral("ul. Polna 1");
    c.AddressLine2 = QStringLiteral("00-950 Warszawa");
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// Symbol KG and the name Kasa główna are not set here: they are the defaults of NewDesk, and the
// footer expected for a voucher relies on them.
TCashDesk PrintDesk(const char* ACurrency = "PLN")
{
    TCashDesk d = TCashDesk::NewDesk(1, EncodeDate(2025, 1, 1));
    d.Id = 3;
    d.CurrencyCode = QString::fromLatin1(ACurrency);
    return d;
}

// Looks in the first section and returns the first pair with the caption. A missing pair gives
// "(none)", which keeps a row that was left out apart from one printed as "-". The document must
// have at least one section.
QString PairOf(const TPrintDocument& ADoc, const QString& ACaption)
{
    for (const TPrintPair& p : ADoc.Sections.first().Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("(none)");
}

TEST(CashDeskPrintTest, AmountsInWords)
{
    struct Case {
        const char* Amount;
        const char* Currency;
        const char* Text;
    } cases[] = {
        {"0", "PLN", "zero złotych 00/100"},
        {"0.50", "PLN", "zero złotych 50/100"},
        {"1", "PLN", "jeden złoty 00/100"},
        {"2", "PLN", "dwa złote 00/100"},
        {"5", "PLN", "pięć złotych 00/100"},
        {"12", "PLN", "dwanaście złotych 00/100"},
        {"21", "PLN", "dwadzieścia jeden złotych 00/100"},
        {"22", "PLN", "dwadzieścia dwa złote 00/100"},
        {"101", "PLN", "sto jeden złotych 00/100"},
        {"1000", "PLN", "jeden tysiąc złotych 00/100"},
        {"2000", "PLN", "dwa tysiące złotych 00/100"},
        {"5000", "PLN", "pięć tysięcy złotych 00/100"},
        {"12000", "PLN", "dwanaście tysięcy złotych 00/100"},
        {"1000000", "PLN", "jeden milion złotych 00/100"},
        {"1234567.89", "PLN", "jeden milion dwieście trzydzieści cztery tysiące pięćset sześćdziesiąt siedem złotych 89/100"},
        {"2000000000", "PLN", "dwa miliardy złotych 00/100"},
        {"-12.30", "PLN", "minus dwanaście złotych 30/100"},
        {"100", "", "sto złotych 00/100"},
        {"100", "eur", "sto EUR 00/100"},
        {"0.9950", "PLN", "jeden złoty 00/100"},
        {"0.9850", "PLN", "zero złotych 98/100"},
        {"2000000000000", "PLN", "dwa biliony złotych 00/100"},
        {"1001112", "PLN", "jeden milion jeden tysiąc sto dwanaście złotych 00/100"},
        {"914", "PLN", "dziewięćset czternaście złotych 00/100"},
    };
    // The expected text holds Polish letters and needs UTF-8, while amounts and codes are plain
    // ASCII. The amount 100 occurs twice, so a failure there is told apart by its currency text.
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords(PrintMoney(c.Amount), QString::fromLatin1(c.Currency)), QString::fromUtf8(c.Text)) << c.Amount;
    // 112 ends in 2, but its last two digits are 12, and the teens take the same form as 5.
    EXPECT_EQ(PluralFormIndex(112), 2);
    // 34 ends in 4 and is no teen, so it takes the form used for 2.
    EXPECT_EQ(PluralFormIndex(34), 1);
    // An empty group of three digits adds no words, as in 1000000, which names no thousands. The
    // word "zero" for a whole amount of 0 therefore can't come from here.
    EXPECT_EQ(HundredsInWords(0), QString());
}

// The two address lines are joined by a space, the other parts by commas, and the NIP is grouped
// 3-3-2-2. With no name, address or NIP the line shrinks to the trimmed short name, with no stray
// separators.
TEST(CashDeskPrintTest, CompanyLineTakesWhatIsGiven)
{
    EXPECT_EQ(CompanyPrintLine(PrintCompany()), QStringLiteral("Firma testowa sp. z o.o., ul. Polna 1 00-950 Warszawa, NIP 526-025-02-74"));
    TCompany bare;
    bare.ShortName = QStringLiteral(" Firma ");
    EXPECT_EQ(CompanyPrintLine(bare), QStringLiteral("Firma"));
}

TEST(CashDeskPrintTest, AReceiptVoucher)
{
    TCashDocument kp = TCashDocument::NewDocument(PrintDesk(), cdkReceipt, EncodeDate(2025, 3, 5));
    kp.Number = QStringLiteral("KP/KG/1/2025");
    // Larger than the settlement of 100 below, so the test can tell the voucher amount from the
    // total of the settled invoices.
    kp.Amount = PrintMoney("150");
    kp.CreatedBy = QStringLiteral("jan");
    TCashSettlement s;
    s.Kind = cskSale;
    s.InvoiceNumber = QStringLiteral("FV/1/2025");
    s.Amount = PrintMoney("100");
    kp.Settlements << s;
    // The empty last argument is the employee name; it makes the row Pracownik disappear instead
    // of printing a dash.
    const TPrintDocument doc = CashDocumentPrint(PrintCompany(), PrintDesk(), kp, QString());
    EXPECT_EQ(doc.Title, QStringLiteral("KP - Kasa przyjmie nr KP/KG/1/2025"));
    EXPECT_EQ(doc.Footer, QStringLiteral("Kasa gotówkowa - KG - Kasa główna"));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Sections.first().Title, QStringLiteral("Dowód kasowy KP"));
    // Payer and title are fixed rows and print "-" when empty, whereas the employee and the rate
    // are left out.
    EXPECT_EQ(PairOf(doc, QStringLiteral("Od kogo (wpłacający)")), QStringLiteral("-"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Tytułem")), QStringLiteral("-"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Kwota")), QStringLiteral("150,00 PLN"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Słownie")), QStringLiteral("sto pięćdziesiąt złotych 00/100"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Pracownik")), QStringLiteral("(none)"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Kurs")), QStringLiteral("(none)"));
    const TPrintSection& sec = doc.Sections.first();
    // Stops the test here if the table is missing, because the next line indexes the third column.
    ASSERT_EQ(sec.Columns.size(), 3);
    EXPECT_EQ(sec.Columns[2].Caption, QStringLiteral("Kwota (PLN)"));
    EXPECT_EQ(sec.Rows.size(), 1);
    EXPECT_EQ(sec.Totals[0].Cells, (QStringList{QStringLiteral("Razem rozliczono"), QString(), QStringLiteral("100,00")}));
    EXPECT_TRUE(sec.Notes.startsWith(QStringLiteral("Wystawił: jan.\r\n\r\n")));
    EXPECT_TRUE(sec.Notes.contains(QStringLiteral("\r\n\r\nWpłacający: ....................   Kasjer (przyjąłem): ....................")));
}

TEST(CashDeskPrintTest, AForeignPaymentVoucherWithItsRate)
{
    TCashDocument kw = TCashDocument::NewDocument(PrintDesk("EUR"), cdkPayment, EncodeDate(2025, 6, 30));
    kw.Number = QStringLiteral("KW/KG/7/2025");
    kw.Amount = PrintMoney("100");
    // 100 EUR at 4.295 gives the 429,50 PLN expected below; the rate itself is printed with four
    // decimals.
    kw.ExchangeRate = 4.295;
    // The spaces around the table number, like those around the employee name, must not reach the
    // print.
    kw.RateTable = QStringLiteral(" 123/A/NBP/2025 ");
    kw.RateDate = EncodeDate(2025, 6, 27);
    kw.ContractorName = QStringLiteral("Jan Nowak");
    kw.Title = QStringLiteral("Zaliczka");
    kw.Notes = QStringLiteral("na delegację");
    const TPrintDocument doc = CashDocumentPrint(PrintCompany(), PrintDesk("EUR"), kw, QStringLiteral(" Anna Kowalska "));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Komu (odbierający)")), QStringLiteral("Jan Nowak"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Pracownik")), QStringLiteral("Anna Kowalska"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Kurs")), QStringLiteral("4,2950, tabela 123/A/NBP/2025 z dnia 2025.06.27"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Kwota w zł")), QStringLiteral("429,50 PLN"));
    EXPECT_EQ(PairOf(doc, QStringLiteral("Słownie")), QStringLiteral("sto EUR 00/100"));
    const TPrintSection& sec = doc.Sections.first();
    // A voucher without settlements gets no table, just the pairs and the notes.
    EXPECT_FALSE(sec.HasTable());
    EXPECT_TRUE(sec.Notes.startsWith(QStringLiteral("Wystawił: -. Uwagi: na delegację\r\n")));
    EXPECT_TRUE(sec.Notes.contains(QStringLiteral("\r\nOdebrał (kwotę wymienioną wyżej): ....................   Kasjer (wypłaciłem): ....................")));
    // Without a rate there is nothing to convert by, so the row with the amount in złoty goes
    // away.
    kw.ExchangeRate = 0;
    EXPECT_EQ(PairOf(CashDocumentPrint(PrintCompany(), PrintDesk("EUR"), kw, QString()), QStringLiteral("Kwota w zł")), QStringLiteral("(none)"));
}

TEST(CashDeskPrintTest, ACashReportWithAndWithoutLines)
{
    TCashReport r;
    r.Number = QStringLiteral("RK/KG/1/2025");
    r.DateFrom = EncodeDate(2025, 3, 1);
    r.DateTo = EncodeDate(2025, 3, 31);
    r.OpeningBalance = PrintMoney("100");
    // With no lines the table still has one row, the bold opening balance, so the report is valid
    // to print and its closing balance equals the opening 100,00.
    const TPrintDocument empty = CashReportPrint(PrintCompany(), PrintDesk(), r, {});
    EXPECT_EQ(empty.Title, QStringLiteral("Raport kasowy nr RK/KG/1/2025"));
    EXPECT_TRUE(empty.Landscape);
    EXPECT_EQ(empty.Validate(), QString());
    const TPrintSection& e = empty.Sections.first();
    ASSERT_EQ(e.Rows.size(), 1);
    EXPECT_TRUE(e.Rows.Bold(0));
    EXPECT_EQ(e.Rows.Cell(0, 4), QStringLiteral("Stan początkowy"));
    EXPECT_EQ(e.Rows.Cell(0, 7), QStringLiteral("100,00"));
    // Skips the first four cells; what remains is the label, receipts, payments and the closing
    // balance.
    EXPECT_EQ(e.Totals[0].Cells.mid(4), (QStringList{QStringLiteral("Razem"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("100,00")}));
    EXPECT_TRUE(e.Notes.startsWith(QStringLiteral("Dowodów: KP 0, KW 0. Stan końcowy: 100,00 PLN, słownie: sto złotych 00/100. Raport otwarty - dowody "
                                                  "z okresu można jeszcze zmieniać.\r\n\r\nSporządził (kasjer): ")));

    TCashDocument kp = TCashDocument::NewDocument(PrintDesk(), cdkReceipt, EncodeDate(2025, 3, 5));
    kp.Number = QStringLiteral("KP/KG/1/2025");
    kp.Amount = PrintMoney("50");
    kp.ContractorName = QStringLiteral("Nabywca S.A.");
    // The document has no title of its own, so the settled invoice number in brackets has to fill
    // the title cell.
    TCashSettlement s;
    s.InvoiceNumber = QStringLiteral("FV/1/2025");
    s.Amount = PrintMoney("50");
    kp.Settlements << s;
    TCashDocument kw = TCashDocument::NewDocument(PrintDesk(), cdkPayment, EncodeDate(2025, 3, 6));
    kw.Number = QStringLiteral("KW/KG/1/2025");
    kw.Amount = PrintMoney("20");
    kw.Title = QStringLiteral(" Opłata ");
    r.State = crsClosed;
    r.ClosedBy = QStringLiteral("ewa");
    r.ClosedAt = EncodeDateTime(2025, 4, 1, 9, 5, 0, 0);
    r.ReceiptCount = 1;
    r.PaymentCount = 1;
    // A line is a document with the balance after it, worked out by the caller: 100 + 50 = 150,
    // then 150 - 20 = 130. Row 0 remains the opening balance, so the documents start at row 1.
    const TPrintDocument doc = CashReportPrint(PrintCompany(), PrintDesk(), r, {{kp, PrintMoney("150")}, {kw, PrintMoney("130")}});
    const TPrintSection& sec = doc.Sections.first();
    ASSERT_EQ(sec.Rows.size(), 3);
    EXPECT_EQ(sec.Rows[1].Cells, (QStringList{QStringLiteral("1"), QStringLiteral("2025.03.05"), QStringLiteral("KP/KG/1/2025"),
                                              QStringLiteral("Nabywca S.A."), QStringLiteral("(FV/1/2025)"), QStringLiteral("50,00"), QString(),
                                              QStringLiteral("150,00")}));
    EXPECT_EQ(sec.Rows[2].Cells[4], QStringLiteral("Opłata"));
    // A payment leaves the receipt cell empty rather than showing 0,00.
    EXPECT_EQ(sec.Rows[2].Cells[5], QString());
    EXPECT_EQ(sec.Rows[2].Cells[6], QStringLiteral("20,00"));
    EXPECT_EQ(sec.Totals[0].Cells.mid(5), (QStringList{QStringLiteral("50,00"), QStringLiteral("20,00"), QStringLiteral("130,00")}));
    EXPECT_TRUE(sec.Notes.contains(QStringLiteral("słownie: sto trzydzieści złotych 00/100. Raport zamknął ewa 2025.04.01 09:05.")));
}

TEST(CashDeskPrintTest, TheVoucherPdfSaysTheAmountInWords)
{
    TCashDocument kp = TCashDocument::NewDocument(PrintDesk(), cdkReceipt, EncodeDate(2025, 3, 5));
    kp.Number = QStringLiteral("KP/KG/1/2025");
    kp.Amount = PrintMoney("12.30");
    // Removes the folder and the PDF when the test ends, even after a failed assertion.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kp.pdf"));
    TPrintReport report;
    report.Prepare(CashDocumentPrint(PrintCompany(), PrintDesk(), kp, QString()));
    report.ExportToPdf(file);
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    // Load gives a null pointer for a file it can't open, and the loop below would dereference it.
    ASSERT_TRUE(pdf);
    QString text;
    // Joins the text of the pages, so the checks don't depend on where a page breaks. A null
    // rectangle means the whole page.
    for (int i = 0; i < pdf->numPages(); ++i)
        text += pdf->page(i)->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dwanaście złotych 30/100"))) << text.toStdString();
}

} // namespace
