// The print model of invoices and pro formas, read through its plain text.

#include "InvoiceWindowsFixture.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/windows/uInvoicePrint.h"
#include "ksef/uKsefEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The base of the cases: 2 × 50,00 = 100,00 and 1,25 × 40,00 = 50,00, so 150,00 net, 34,50 VAT at
// 23% and 184,50 gross. Quantities and prices are set so that their product agrees with the net
// value of the line.
TInvoice PrintSample()
{
    TInvoice inv = DraftInvoice(1, {"100.00", "50.00"});
    inv.Number = QStringLiteral("FV/1/2026");
    inv.Lines[0].Quantity = 2;
    inv.Lines[0].NetPrice = 50;
    inv.Lines[1].Quantity = 1.25;
    inv.Lines[1].NetPrice = 40;
    inv.Lines[1].NetValue = Amount("50.00");
    // Comes last, because the VAT rows and totals are made from the lines as they are now.
    CalculateInvoice(inv, {});
    return inv;
}

// The unit price isn't set, which is why lines made here print 0,00 in the price column. ABefore
// chooses between the state before a correction and the state after it.
TInvoiceLine PrintLine(const char* ANet, const char* ARate, bool ABefore)
{
    TInvoiceLine l = NetLine(ANet, ARate);
    l.Before = ABefore;
    l.Quantity = 1;
    return l;
}

// One row of the case table: Change alters a fresh PrintSample, and the three lists say what its
// text must and must not hold. A case that changes amounts, rates or currency has to run
// CalculateInvoice itself.
struct TPrintCase {
    const char* Name;
    std::function<void(TInvoice&)> Change;
    QStringList Present; // lines of Text(), whole
    QStringList Contained; // fragments of Text()
    QStringList Absent;  // fragments that must not appear
};

} // namespace

TEST(InvoicePrintData, TextOfCases)
{
    // The texts follow the print layout: cells are joined with " | ", decimals take a comma and
    // dates are year first. In a PLN invoice the VAT row ends with an empty last cell, which is
    // why those expected lines close with a separator.
    const QList<TPrintCase> cases = {
        {"issued PLN invoice",
         [](TInvoice&) {},
         {QStringLiteral("Faktura nr FV/1/2026"), QStringLiteral("Data wystawienia: 2026.03.05"),
          QStringLiteral("Data dostawy / wykonania usługi: 2026.03.05"), QStringLiteral("NIP: 526-025-02-74"),
          QStringLiteral("1 | Usługa | 2 |  | 50,00 | 100,00 | 23%"), QStringLiteral("2 | Usługa | 1,25 |  | 40,00 | 50,00 | 23%"),
          QStringLiteral("23% | 150,00 | 34,50 | 184,50 | "), QStringLiteral("150,00 34,50 184,50 184,50 PLN")},
         {},
         {QStringLiteral("Okres:")}},
        {"unnumbered draft", [](TInvoice& A) { A.Number.clear(); }, {QStringLiteral("Faktura (faktura robocza - bez numeru)")}, {}, {}},
        {"euro",
         [](TInvoice& A) {
             // Small letters on purpose: the printout must show EUR in capitals.
             A.CurrencyCode = QStringLiteral("eur");
             // The last cell of the VAT row is the VAT in PLN: 34,50 × 4,25 = 146,625, rounded to
             // 146,63.
             A.ExchangeRate = 4.25;
             CalculateInvoice(A, {});
         },
         {QStringLiteral("23% | 150,00 | 34,50 | 184,50 | 146,63")},
         {QStringLiteral(" EUR\r\n")},
         {}},
        {"pln in small letters keeps four VAT columns",
         [](TInvoice& A) { A.CurrencyCode = QStringLiteral("pln"); },
         {QStringLiteral("23% | 150,00 | 34,50 | 184,50 | "), QStringLiteral("150,00 34,50 184,50 184,50 PLN")},
         {},
         {}},
        {"correction numbers only the after-lines",
         [](TInvoice& A) {
             A.Kind = TInvoiceKind::ikCorrection;
             // Two before-lines come first and print "przed" in place of a number. The numbering
             // then starts at 1 with the first after-line, so the fifth line of the invoice is
             // number 3.
             A.Lines = {PrintLine("10.00", "23", true), PrintLine("20.00", "23", true), PrintLine("10.00", "23", false),
                        PrintLine("20.00", "23", false), PrintLine("30.00", "0 WDT", false)};
             A.Corrected = {{0, QStringLiteral("FV/9/2026"), EncodeDate(2026, 2, 1), QString()}};
             A.CorrectionReason = QStringLiteral("rabat");
             A.CorrectionType = TCorrectionType::ctCorrectionDate;
         },
         {QStringLiteral("przed | Usługa | 1 |  | 0,00 | 10,00 | 23%"), QStringLiteral("przed | Usługa | 1 |  | 0,00 | 20,00 | 23%"),
          QStringLiteral("1 | Usługa | 1 |  | 0,00 | 10,00 | 23%"), QStringLiteral("2 | Usługa | 1 |  | 0,00 | 20,00 | 23%"),
          QStringLiteral("3 | Usługa | 1 |  | 0,00 | 30,00 | 0 WDT"), QStringLiteral("Faktura korygowana: FV/9/2026 z 2026.02.01"),
          QStringLiteral("Przyczyna korekty: rabat"), QStringLiteral("Ujęcie korekty: W dacie wystawienia faktury korygującej")},
         {QStringLiteral("Faktura korygująca nr")},
         {}},
        {"EU buyer in Germany",
         [](TInvoice& A) {
             // The buyer is taken out, changed and put back with SetParty; the change counts once
             // it has been put back.
             TInvoiceParty b = A.Party(TInvoicePartyKind::ipkBuyer);
             b.TaxIdType = TTaxIdType::tiEuVat;
             // Given in small letters here and in the address, the country must print as DE both
             // in front of the tax number and after the town.
             b.TaxIdCountry = QStringLiteral("de");
             b.TaxId = QStringLiteral("123456789");
             b.Address = {QStringLiteral("de"), QStringLiteral("Hauptstr. 1"), QStringLiteral("10115 Berlin"), QString()};
             A.SetParty(TInvoicePartyKind::ipkBuyer, b);
         },
         {QStringLiteral("NIP UE: DE123456789"), QStringLiteral("10115 Berlin, DE")},
         {},
         {}},
        {"TEST invoice in processing",
         [](TInvoice& A) {
             A.State = TInvoiceState::isIssued;
             A.Ksef.Exists = true;
             A.Ksef.EnvironmentCode = QStringLiteral("test");
             // The invoice already has a KSeF number but isn't accepted yet, so the number must
             // not print and "OFFLINE" stands on a line of its own. The test environment adds the
             // note about legal force.
             A.Ksef.State = TKsefInvoiceState::kisProcessing;
             A.Ksef.KsefNumber = QStringLiteral("5260250274-20260305-0102030405-AB");
         },
         {QStringLiteral("OFFLINE"), QStringLiteral("Faktura ze środowiska TEST KSeF - bez mocy prawnej.")},
         {},
         {QStringLiteral("5260250274-20260305")}},
        {"period from the first of March alone",
         [](TInvoice& A) { A.PeriodFrom = EncodeDate(2026, 3, 1); },
         {QStringLiteral("Okres: od 2026.03.01")},
         {},
         {QStringLiteral("1899.12.30"), QStringLiteral("Data dostawy")}},
        {"full period",
         [](TInvoice& A) {
             // Both ends print as a range. The case above sets just the start and gets "od"; its
             // open end is a zero date, which would show as 1899.12.30 if it were printed.
             A.PeriodFrom = EncodeDate(2026, 3, 1);
             A.PeriodTo = EncodeDate(2026, 3, 31);
         },
         {QStringLiteral("Okres: 2026.03.01 - 2026.03.31")},
         {},
         {}},
        {"advance invoice", [](TInvoice& A) { A.Kind = TInvoiceKind::ikAdvance; },
         {QStringLiteral("Data otrzymania zapłaty: 2026.03.05")}, {}, {}},
        {"zw summary row",
         [](TInvoice& A) {
             // An exempt line splits the VAT table into two rows. The exempt row shows a dash for
             // the VAT and its gross equals its net, 50,00; the 23% row keeps 100,00 + 23,00 =
             // 123,00.
             A.Lines[1].VatRate = QStringLiteral("zw");
             CalculateInvoice(A, {});
         },
         {QStringLiteral("zw | 50,00 | - | 50,00 | "), QStringLiteral("23% | 100,00 | 23,00 | 123,00 | ")},
         {},
         {}},
        {"payment block",
         [](TInvoice& A) {
             A.PaymentForm = TPaymentForm::pfTransfer;
             // Three kinds of term: a fixed date, a number of days from an event, and one with
             // neither. The last must leave no line, which the absent "od x" checks.
             A.PaymentTerms = {{EncodeDate(2026, 3, 19), 0, QString(), QString()}, {0, 14, QStringLiteral("dni"), QStringLiteral("dostawy")},
                               {0, 0, QStringLiteral("dni"), QStringLiteral("x")}};
             // The first field decides the caption, the factor's account or an ordinary one. The
             // bank's name follows in brackets when it is given, and without it no empty brackets
             // remain.
             A.BankAccounts = {{false, QStringLiteral("PL61109010140000071219812874"), {}, 0, QStringLiteral("Bank"), {}},
                               {true, QStringLiteral("PL27114020040000300201355387"), {}, 0, QString(), {}}};
             // The paid line closes the block and carries the payment date. The expected text is
             // one piece with line breaks, so the order of the payment lines is checked too.
             A.PaymentStatus = TPaymentStatus::psPaid;
             A.PaymentDate = EncodeDate(2026, 3, 6);
             A.SplitPayment = true;
             A.Exemption = TExemptionBasis::ebAct;
             A.ExemptionText = QStringLiteral("art. 43");
             A.Krs = QStringLiteral("0000012345");
             // The footer keeps its square brackets, and the KRS number joins it on the same line
             // after three spaces.
             A.Footer = QStringLiteral("Dziękujemy [za zakupy]");
         },
         {QStringLiteral("Forma płatności: Przelew\r\nTermin płatności: 2026.03.19\r\nTermin płatności: 14 dni od dostawy\r\n"
                         "Rachunek: PL61109010140000071219812874 (Bank)\r\nRachunek faktora: PL27114020040000300201355387\r\n"
                         "Zapłacono 2026.03.06"),
          QStringLiteral("mechanizm podzielonej płatności\r\nPodstawa zwolnienia z VAT: art. 43"),
          QStringLiteral("Dziękujemy [za zakupy]   KRS: 0000012345")},
         {},
         {QStringLiteral("od x")}},
        {"issued without KSeF data", [](TInvoice& A) { A.State = TInvoiceState::isIssued; },
         {QStringLiteral("Faktura nie została jeszcze przesłana do KSeF.")}, {}, {}},
        {"rejected",
         [](TInvoice& A) {
             A.State = TInvoiceState::isIssued;
             A.Ksef.Exists = true;
             A.Ksef.EnvironmentCode = QStringLiteral("PROD");
             A.Ksef.State = TKsefInvoiceState::kisRejected;
             // A hash is present, so the missing link comes from the rejected state and not from
             // missing data.
             A.Ksef.FileHash = QStringLiteral("abc+/==");
         },
         {QStringLiteral("Faktura odrzucona przez KSeF - wyślij ją ponownie.")},
         {},
         {QStringLiteral("https://")}},
    };
    for (const TPrintCase& c : cases) {
        // Names the case in each failure message, since the cases share the same checks.
        SCOPED_TRACE(c.Name);
        // Built anew for each case, so a change made by one can't reach the next.
        TInvoice inv = PrintSample();
        c.Change(inv);
        const QString text = TInvoicePrintBuilder::Build(inv).Text();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // An expected text with a line break can't equal a single line, so it is searched for in
        // the whole text. One without a break must match a complete line, which also catches
        // anything extra at its ends.
        for (const QString& p : c.Present)
            EXPECT_TRUE(p.contains(QStringLiteral("\r\n")) ? text.contains(p) : lines.contains(p)) << p.toStdString() << "\n" << text.toStdString();
        for (const QString& p : c.Contained)
            EXPECT_TRUE(text.contains(p)) << p.toStdString() << "\n" << text.toStdString();
        for (const QString& p : c.Absent)
            EXPECT_FALSE(text.contains(p)) << p.toStdString() << "\n" << text.toStdString();
    }
}

TEST(InvoicePrintData, AcceptedProductionInvoiceCarriesItsVerificationLink)
{
    TInvoice inv = PrintSample();
    inv.State = TInvoiceState::isIssued;
    inv.Ksef.Exists = true;
    inv.Ksef.EnvironmentCode = QStringLiteral("PROD");
    inv.Ksef.State = TKsefInvoiceState::kisAccepted;
    inv.Ksef.KsefNumber = QStringLiteral("5260250274-20260305-0102030405-AB");
    // Holds the Base64 characters that a link can't carry as they are: "q+w/e=" has to appear in
    // the address as "q-w_e".
    inv.Ksef.FileHash = QStringLiteral("q+w/e=");
    const TInvoicePrintData d = TInvoicePrintBuilder::Build(inv);
    EXPECT_EQ(d.KsefNumber, inv.Ksef.KsefNumber);
    // The label under the code is the KSeF number itself.
    EXPECT_EQ(d.QrLabel, inv.Ksef.KsefNumber);
    EXPECT_EQ(d.QrUrl, KsefInvoiceVerificationUrl(TKsefEnvironment::keProduction, QStringLiteral("5260250274"), inv.IssueDate,
                                                  QStringLiteral("q-w_e")));
    // An accepted invoice that wasn't issued offline needs no note.
    EXPECT_TRUE(d.KsefNote.isEmpty());

    // The same accepted invoice, now marked offline, gains a second code: its link is the stored
    // address unchanged, its label is fixed, and a note tells how the invoice was issued.
    inv.Ksef.Offline = true;
    inv.Ksef.OfflineQrUrl = QStringLiteral("https://qr.ksef.mf.gov.pl/certificate/x");
    const TInvoicePrintData offline = TInvoicePrintBuilder::Build(inv);
    EXPECT_EQ(offline.CertificateQrUrl, inv.Ksef.OfflineQrUrl);
    EXPECT_EQ(offline.CertificateQrLabel, QStringLiteral("CERTYFIKAT"));
    EXPECT_EQ(offline.KsefNote, QStringLiteral("Faktura wystawiona w trybie offline."));
}

TEST(InvoicePrintData, ProformaHasNoKsefNoPaymentAndForeseenDelivery)
{
    TInvoice p = PrintSample();
    // A number made of spaces counts as no number, so the text for an unsaved pro forma takes its
    // place.
    p.Number = QStringLiteral("  ");
    // Payment and KSeF data are filled in on purpose: BuildProforma has to leave them out even
    // when the invoice carries them.
    p.PaymentStatus = TPaymentStatus::psPaid;
    p.Ksef.Exists = true;
    p.Ksef.EnvironmentCode = QStringLiteral("PROD");
    p.Ksef.FileHash = QStringLiteral("abc");
    const TInvoicePrintData d = TInvoicePrintBuilder::BuildProforma(p);
    EXPECT_EQ(d.Title + QLatin1Char(' ') + d.Number, QStringLiteral("Faktura pro forma (pro forma niezapisana - bez numeru)"));
    EXPECT_TRUE(d.Notice.startsWith(QStringLiteral("Dokument nie jest fakturą VAT")));
    // The delivery date comes last among the dates, and its caption speaks of an expected date,
    // where an ordinary invoice states the delivery as done.
    EXPECT_EQ(d.Dates.last().Caption, QStringLiteral("Przewidywana data dostawy / wykonania usługi:"));
    EXPECT_TRUE(d.QrUrl.isEmpty());
    EXPECT_TRUE(d.KsefNote.isEmpty());
    // The status says paid, yet the payment block must not mention it.
    EXPECT_FALSE(d.Payment.contains(QStringLiteral("Zapłacono")));
}
