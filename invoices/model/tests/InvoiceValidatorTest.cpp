/*
 * Checks the invoice validator by starting from an invoice without issues and damaging it.
 * ValidInvoice builds and calculates that invoice, a test changes a few fields, and MessagesOf
 * turns the resulting issues into "field | message" texts. Whole lists are compared, so an extra,
 * missing or reordered issue fails the test as much as a wrong text does. The later tests cover
 * corrections, advances, payment links and the exception that carries the issues.
 */
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/model/uInvoiceValidator.h"
#include "InvoiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An invoice that passes every rule: the tests break one thing at a time.
TInvoice ValidInvoice()
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 1, 5));
    TInvoiceParty seller;
    seller.Name = QStringLiteral("Sprzedawca");
    seller.TaxId = QStringLiteral("5265877635");
    seller.Address.Line1 = QStringLiteral("ul. Długa 1");
    TInvoiceParty buyer = seller;
    buyer.Name = QStringLiteral("Nabywca");
    // The seller is set before the buyer, which puts the buyer last in Parties. Some cases below
    // rely on that when they use last() or removeLast().
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
    inv.SetParty(TInvoicePartyKind::ipkBuyer, buyer);
    inv.Lines << NetLine("100", "23", 1);
    // Totals are derived from the lines, so this has to run after the line is added. Tests that
    // later change a line keep the old totals unless they calculate again.
    CalculateInvoice(inv, {});
    return inv;
}

// Joins field and message so that one comparison covers both. Severity is left out; tests that
// care about it ask InvoiceHasErrors or the exception.
QStringList Messages(const TInvoiceIssues& AIssues)
{
    QStringList list;
    for (const TInvoiceIssue& issue : AIssues)
        list << issue.Field + QStringLiteral(" | ") + issue.Message;
    return list;
}

// By default a missing number is accepted, because ValidInvoice doesn't set one.
QStringList MessagesOf(const TInvoice& AInvoice, bool ARequireNumber = false)
{
    return Messages(ValidateInvoice(AInvoice, ARequireNumber));
}

TEST(InvoiceValidator, OneBrokenRuleAtATime)
{
    EXPECT_EQ(MessagesOf(ValidInvoice()), QStringList());
    // breakIt changes the invoice in place, and expected is the single issue that must follow.
    struct Case { const char* name; std::function<void(TInvoice&)> breakIt; const char* expected; };
    // A case may set a second field to keep other rules quiet. The currency case with "EURO" also
    // sets a rate of 4.3, as a foreign currency without a rate would add an issue of its own.
    const Case cases[] = {
        {"seller NIP with dashes",
         [](TInvoice& I) {
             // Party returns a copy, so the changed seller has to be written back with SetParty.
             TInvoiceParty s = I.Party(TInvoicePartyKind::ipkSeller);
             s.TaxId = QStringLiteral("526-587-76-35");
             I.SetParty(TInvoicePartyKind::ipkSeller, s);
         },
         "Podmiot1 | NIP sprzedawcy musi mieć 10 cyfr."},
        {"no buyer", [](TInvoice& I) { I.Parties.removeLast(); }, "Podmiot2 | Brak danych nabywcy."},
        {"buyer check", [](TInvoice& I) { I.Parties.last().Party.Name.clear(); }, "Podmiot2 | Nabywca: podaj nazwę."},
        {"currency", [](TInvoice& I) { I.CurrencyCode = QStringLiteral("EURO"); I.ExchangeRate = 4.3; },
         "KodWaluty | Kod waluty musi mieć 3 litery (ISO 4217)."},
        {"foreign without rate", [](TInvoice& I) { I.CurrencyCode = QStringLiteral("EUR"); },
         "P_14_xW | Faktura w walucie obcej z podatkiem wymaga kursu do przeliczenia VAT na złote."},
        {"half a period", [](TInvoice& I) { I.PeriodFrom = EncodeDate(2026, 1, 1); },
         "OkresFa | Okres faktury wymaga daty początkowej i końcowej."},
        {"reversed period", [](TInvoice& I) { I.PeriodFrom = EncodeDate(2026, 2, 1); I.PeriodTo = EncodeDate(2026, 1, 1); },
         "OkresFa | Początek okresu faktury jest późniejszy niż koniec."},
        {"simplified without lines", [](TInvoice& I) { I.Kind = TInvoiceKind::ikSimplified; I.Lines.clear(); },
         "FaWiersz | Faktura musi mieć co najmniej jedną pozycję."},
        {"bad rate", [](TInvoice& I) { I.Lines[0].VatRate = QStringLiteral("23%"); },
         "FaWiersz 1 | Nieprawidłowa stawka VAT: \"23%\"."},
        {"oo without annotation", [](TInvoice& I) { I.Lines[0].VatRate = QStringLiteral("oo"); },
         "P_18 | Pozycja z odwrotnym obciążeniem (oo) wymaga adnotacji „odwrotne obciążenie”."},
        {"transfer without account", [](TInvoice& I) { I.PaymentForm = TPaymentForm::pfTransfer; },
         "RachunekBankowy | Płatność przelewem wymaga rachunku bankowego sprzedawcy - wybierz rachunek firmy "
         "(rachunki firmy dodaje się w module Przelewy)."},
        {"bad IPKSeF", [](TInvoice& I) { I.Ipksef = QStringLiteral("12A4567890123"); },
         "IPKSeF | Identyfikator płatności KSeF ma 13 znaków: 3 cyfry i 10 liter lub cyfr."},
        {"payment term", [](TInvoice& I) { I.PaymentTerms << TInvoicePaymentTerm{0, 14, QStringLiteral("dni"), {}}; },
         "TerminPlatnosci | Termin płatności wymaga daty albo opisu (ilość, jednostka, zdarzenie początkowe)."},
        {"exemption without zw",
         [](TInvoice& I) { I.Exemption = TExemptionBasis::ebAct; I.ExemptionText = QStringLiteral("art. 43"); },
         "P_19 | Wskazano podstawę zwolnienia, ale żadna pozycja nie ma stawki zw."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new invoice for each case keeps one case's damage out of the next.
        TInvoice inv = ValidInvoice();
        c.breakIt(inv);
        EXPECT_EQ(MessagesOf(inv), QStringList{Utf8(c.expected)});
    }
    // The same untouched invoice fails once a number is required, as it has neither a number nor a
    // series.
    TInvoice unnumbered = ValidInvoice();
    EXPECT_EQ(MessagesOf(unnumbered, true), QStringList{Utf8("P_2 | Brak numeru faktury i serii numeracji.")});
}

TEST(InvoiceValidator, LineNumbers)
{
    TInvoice inv = ValidInvoice();
    inv.Lines.clear();
    // Three lines share number 2, and the issue is expected once for each of them, not once for
    // each pair or only for the repeats.
    inv.Lines << NetLine("1", "23", 2) << NetLine("1", "23", 2) << NetLine("1", "23", 2);
    const QString dup = Utf8("FaWiersz 2 | Numer pozycji 2 powtarza się.");
    EXPECT_EQ(MessagesOf(inv), (QStringList{dup, dup, dup}));

    // A name of spaces only, too long as well: both rules report.
    TInvoice blank = ValidInvoice();
    // 513 characters is one above the limit of 512, and the length counts the spaces that the
    // blank check ignores.
    blank.Lines[0].Name = QString(513, u' ');
    EXPECT_EQ(MessagesOf(blank), (QStringList{Utf8("FaWiersz 1 | Brak nazwy towaru lub usługi."),
                                             Utf8("FaWiersz 1 | Nazwa towaru lub usługi może mieć najwyżej 512 znaków.")}));

    // The same number before and after a correction is no duplicate.
    TInvoice kor = ValidInvoice();
    kor.Kind = TInvoiceKind::ikCorrection;
    kor.Corrected << TInvoiceCorrectedRef{0, QStringLiteral("FV/1"), EncodeDate(2026, 1, 2), {}};
    kor.CorrectionReason = QStringLiteral("Rabat");
    kor.Lines << NetLine("100", "23", 1);
    kor.Lines[1].Before = true;
    EXPECT_EQ(MessagesOf(kor), QStringList());
}

// The limit applies to the amount due converted to zlotys and must be exceeded, not just reached.
// At a rate of 4.30, 3500 EUR is 15 050 zł and needs the annotation, while 3488.37 EUR is 14
// 999.99 zł and doesn't. Exactly 15 000 zł passes; one grosz more is reported.
TEST(InvoiceValidator, SplitPaymentThresholdInPln)
{
    struct Case { const char* currency; double rate; const char* due; bool issue; };
    const Case cases[] = {{"EUR", 4.30, "3500", true}, {"PLN", 0, "15000", false}, {"PLN", 0, "15000.01", true},
                          {"EUR", 4.30, "3488.37", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        TInvoice inv = ValidInvoice();
        inv.CurrencyCode = QString::fromLatin1(c.currency);
        // The zero rate in the PLN cases has to be ignored; multiplying by it would hide the
        // 15000.01 case.
        inv.ExchangeRate = c.rate;
        inv.Lines[0].Annex15 = true;
        CalculateInvoice(inv, {});
        // Set after the calculation, so that the amount from the table is the one validated. It no
        // longer agrees with the single line of 100 net, and the validator is expected not to
        // object.
        inv.AmountDue = Amount(c.due);
        const QStringList expected = c.issue
            ? QStringList{Utf8("P_18A | Faktura na towary lub usługi z załącznika 15 powyżej 15 000 zł wymaga adnotacji "
                               "„mechanizm podzielonej płatności”.")}
            : QStringList();
        EXPECT_EQ(MessagesOf(inv), expected);
    }
}

TEST(InvoiceValidator, CorrectionsAndAdvances)
{
    TInvoice kor = ValidInvoice();
    kor.Kind = TInvoiceKind::ikCorrection;
    // With the lines gone the correction changes nothing, and its reason was never set, so two
    // issues follow in this order.
    kor.Lines.clear();
    kor.Corrected << TInvoiceCorrectedRef{0, QStringLiteral("FV/1"), EncodeDate(2026, 1, 2), {}};
    const TInvoiceIssues issues = ValidateInvoice(kor, false);
    EXPECT_EQ(Messages(issues), (QStringList{Utf8("PrzyczynaKorekty | Nie podano przyczyny korekty."),
                                            Utf8("FaWiersz | Korekta nie zmienia pozycji ani danych stron.")}));
    // Both issues are only warnings, so such a correction can still be issued.
    EXPECT_FALSE(InvoiceHasErrors(issues));

    TInvoice zal = ValidInvoice();
    zal.Kind = TInvoiceKind::ikAdvance;
    // An advance invoice without lines isn't reported for the missing lines but for the missing
    // order items. The zero amount due adds the second issue.
    zal.Lines.clear();
    zal.AmountDue = Currency();
    EXPECT_EQ(MessagesOf(zal), (QStringList{Utf8("Zamowienie | Faktura zaliczkowa wymaga pozycji zamówienia lub umowy."),
                                           Utf8("P_15 | Podaj kwotę otrzymanej zaliczki.")}));

    TInvoice roz = ValidInvoice();
    roz.Kind = TInvoiceKind::ikSettlement;
    // A correction type on a settlement invoice is one issue; the absent list of advance invoices
    // is the other.
    roz.CorrectionType = TCorrectionType::ctOtherDate;
    EXPECT_EQ(MessagesOf(roz),
              (QStringList{Utf8("TypKorekty | Typ korekty podaje się tylko na fakturze korygującej."),
                           Utf8("FakturaZaliczkowa | Faktura rozliczająca wymaga wskazania faktur zaliczkowych.")}));

    // A margin invoice needs no rate code on its lines.
    TInvoice margin = ValidInvoice();
    margin.Margin = TMarginProcedure::mpUsedGoods;
    margin.Lines[0].VatRate.clear();
    EXPECT_EQ(MessagesOf(margin), QStringList());
}

// A link is valid when it starts with lower-case http or https and has an IPKSeF parameter in its
// query, that is after the question mark. The value needs 3 digits followed by 10 letters or
// digits: "123ABCdef4567" fits, while "12ABCdef4567" is one digit short. Other parameters may
// stand before or after it.
TEST(InvoiceValidator, PaymentLinks)
{
    struct Case { const char* link; bool valid; };
    const Case cases[] = {
        {"https://pay.example.pl/p?x=1&IPKSeF=123ABCdef4567&y", true},
        {"http://pay.example.pl/?IPKSeF=1234567890123", true},
        {"https://pay.example.pl/p/IPKSeF=123ABCdef4567", false},
        {"https://pay.example.pl/IPKSeF=123ABCdef4567?x=1", false},
        {"HTTPS://pay.example.pl/p?IPKSeF=123ABCdef4567", false},
        {"https://pay.example.pl/p?IPKSeF=12ABCdef4567", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(IsValidPaymentLink(QString::fromLatin1(c.link)), c.valid);
    }
}

TEST(InvoiceValidator, ExceptionCarriesCaptionAndErrors)
{
    TInvoice inv = ValidInvoice();
    // Together with the exemption below this gives three issues: two errors and one warning.
    inv.IssueDate = 0;
    inv.Exemption = TExemptionBasis::ebAct;   // an error (no text) and a warning (no zw line)
    const TInvoiceIssues issues = ValidateInvoice(inv, false);
    ASSERT_EQ(issues.size(), 3);
    const EInvoiceValidation e(issues, Utf8("Faktury nie można wystawić:"));
    // The message is the caption followed by the errors, one to a line. The warning is left out of
    // the text but stays in Issues().
    EXPECT_EQ(e.Message(), Utf8("Faktury nie można wystawić:\r\nBrak daty wystawienia.\r\nPodaj podstawę prawną zwolnienia."));
    EXPECT_EQ(e.Issues().size(), 3);
    // Two line breaks mean three lines: with false the text includes the warning as well.
    EXPECT_EQ(InvoiceIssuesText(issues, false).count(QStringLiteral("\r\n")), 2);
}

} // namespace
