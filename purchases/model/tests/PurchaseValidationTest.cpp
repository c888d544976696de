/*
 * Pins the exact Polish message ValidatePurchaseInvoice returns for a purchase invoice, the VAT
 * periods it accepts, and what follows from the supplier's country and tax number. The tests start
 * from the invoice built by PvValid and alter some fields before calling the code under test; an
 * empty message means the purchase is accepted. Because whole texts are compared, both the wording
 * of a rule and its place in the order of checks are fixed here.
 */
#include "purchases/model/uPurchaseValidation.h"

#include "db/uAppDateText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Amounts come in as text, so 0.01 or 1000.01 is given to the grosz without passing through a
// floating-point literal.
Currency PvAmt(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A minimal approved purchase that passes every check.
TPurchaseInvoice PvValid()
{
    // The receipt date is left as NewPurchaseInvoice sets it. PvValid passes only because that
    // date is present and not before the issue date, which the two receipt cases below show by
    // breaking it.
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 20));
    p.Number = QStringLiteral("FV/1/2026");
    p.SupplierName = QStringLiteral("Hurtownia Sp. z o.o.");
    // One total per rate is enough: the invoice has an entry in Amounts and none in Lines, yet
    // counts as having positions. Clearing Amounts is therefore what triggers the "no lines"
    // message.
    p.Amounts << MakePurchaseAmount(QStringLiteral("23"), PvAmt("100.00"), PvAmt("23.00"), false);
    return p;
}

// The rate is decoded as Latin-1, which suits codes such as "zw" and "23"; net and VAT are given
// separately, so a case can combine a rate with a VAT amount that does not belong to it.
TPurchaseLine PvLine(const char* ARate, const char* ANet, const char* AVat)
{
    return MakePurchaseLine(QStringLiteral("Towar"), QString::fromLatin1(ARate), PvAmt(ANet), PvAmt(AVat),
                            TPurchaseLineUse::pluGoods);
}

} // namespace

TEST(PurchaseValidationTest, FirstFailingRuleIsReported)
{
    struct Case { const char* Name; std::function<void(TPurchaseInvoice&)> Change; const char* Message; };
    // Several values sit right at a limit: a markup of 1000.01 is one grosz above the allowed
    // 1000%, and 0.01 of VAT is already too much at rate zw. The ksef case sets the marker but
    // leaves the number blank. Rate 7 is no mistake: an old rate is expected to pass.
    const Case cases[] = {
        {"valid", [](TPurchaseInvoice&) {}, ""},
        {"number", [](TPurchaseInvoice& p) { p.Number = QStringLiteral("  "); }, "Podaj numer faktury zakupu."},
        {"ksef", [](TPurchaseInvoice& p) { p.KsefMarker = TJpkKsefMarker::jkmKsefNumber; },
         "Numer KSeF ma niepoprawny zapis (NIP-RRRRMMDD-12 znaków-2 znaki) - popraw go albo zostaw puste pole "
         "(faktura z KSeF bez numeru)."},
        {"markup", [](TPurchaseInvoice& p) { p.HasProjectMarkup = true; p.ProjectMarkup = PvAmt("1000.01"); },
         "Narzut refaktury (projekt): od 0 do 1000%."},
        {"receipt", [](TPurchaseInvoice& p) { p.ReceiptDate = 0; },
         "Podaj datę wpływu faktury - od niej zależy okres odliczenia VAT."},
        {"receipt order", [](TPurchaseInvoice& p) { p.ReceiptDate = p.IssueDate - 1; },
         "Data wpływu nie może być wcześniejsza niż data wystawienia faktury."},
        {"rate", [](TPurchaseInvoice& p) { p.CurrencyCode = QStringLiteral("EUR"); },
         "Podaj kurs waluty EUR (kurs z dnia poprzedzającego obowiązek podatkowy)."},
        {"percent", [](TPurchaseInvoice& p) { p.VatDeductionPercent = 60; },
         "Odliczenie VAT: 100%, 50% (samochód osobowy używany także prywatnie) albo 0%."},
        {"no lines", [](TPurchaseInvoice& p) { p.Amounts.clear(); },
         "Dodaj pozycje faktury (nazwa, kwoty netto i VAT w stawce)."},
        {"zw with VAT", [](TPurchaseInvoice& p) { p.InsertLine(0, PvLine("zw", "10.00", "0.01")); },
         "W stawce zw nie ma podatku VAT - wpisz 0 (pozycja 1)."},
        {"old rate", [](TPurchaseInvoice& p) { p.InsertLine(0, PvLine("7", "10.00", "0.70")); }, ""},
        {"negative", [](TPurchaseInvoice& p) { p.InsertLine(0, PvLine("23", "-10.00", "-2.30")); },
         "Kwoty faktury nie mogą być ujemne - zmniejszenie kwot ujmuje się fakturą korygującą."},
        {"negative correction",
         [](TPurchaseInvoice& p) {
             // The same -10.00 line that fails in the previous case is accepted once the invoice
             // is a correction naming the invoice it corrects.
             p.Kind = TInvoiceKind::ikCorrection;
             p.CorrectedNumber = QStringLiteral("FV/0/2026");
             p.InsertLine(0, PvLine("23", "-10.00", "-2.30"));
         },
         ""},
        {"parts",
         [](TPurchaseInvoice& p) {
             TPurchaseLine l = PvLine("23", "100.00", "23.00");
             // 60.00 + 39.99 = 99.99 against a net of 100.00: a difference of one grosz is enough
             // to be refused, so there is no rounding tolerance.
             l.Parts << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, PvAmt("60.00"), Currency())
                     << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, PvAmt("39.99"), Currency());
             p.InsertLine(0, l);
         },
         "Pozycja 1: suma składników (99,99) różni się od netto pozycji (100,00) - popraw składniki."},
        {"capitalised without asset",
         [](TPurchaseInvoice& p) {
             TPurchaseLine l = PvLine("23", "10.00", "2.30");
             l.Use = TPurchaseLineUse::pluShipping;
             // Shipping added to the value of a fixed asset needs an asset position on the same
             // invoice, and this invoice has none.
             l.Capitalize = true;
             p.InsertLine(0, l);
         },
         "Pozycja 1 (koszt przesyłki) jest doliczana do wartości środka trwałego, a na fakturze nie ma pozycji ŚT ani "
         "WNiP - zmień przeznaczenie albo odznacz doliczanie."},
        {"wnt from gr", [](TPurchaseInvoice& p) {
             p.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
             // Greece has the country code GR but the VAT prefix EL. The country code must be
             // accepted as an EU country, in lower case too.
             p.SupplierCountry = QStringLiteral("gr");
             p.SupplierTaxId = QStringLiteral("123456789");
         }, ""},
        {"wnt from gb", [](TPurchaseInvoice& p) {
             p.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
             // The tax number is the same as in the Greek case, so it is the country alone that
             // makes this one fail.
             p.SupplierCountry = QStringLiteral("GB");
             p.SupplierTaxId = QStringLiteral("123456789");
         }, "WNT - nabycie towarów z UE: podaj kraj UE dostawcy (np. DE) i jego numer VAT UE."},
        {"wnt at zw", [](TPurchaseInvoice& p) {
             p.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
             // The invoice has no lines, so the rate is changed in Amounts, and the message still
             // calls that entry position 1. VAT is zeroed with it, otherwise the invoice would
             // also break the rule against VAT at zw.
             p.Amounts[0].Rate = QStringLiteral("zw");
             p.Amounts[0].Vat = Currency();
         }, "Pozycja 1: przy transakcji „WNT - nabycie towarów z UE” podaj stawkę VAT obowiązującą w Polsce (np. 23) - "
            "podatek należny i naliczony nalicza nabywca."},
    };
    for (const auto& c : cases) {
        TPurchaseInvoice p = PvValid();
        c.Change(p);
        // The case name is printed on failure, because every case fails at this same source line.
        EXPECT_EQ(ValidatePurchaseInvoice(p, {}), QString::fromUtf8(c.Message)) << c.Name;
    }

    // Parts adding up exactly pass.
    TPurchaseInvoice p = PvValid();
    TPurchaseLine l = PvLine("23", "100.00", "23.00");
    l.Parts << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, PvAmt("60.00"), Currency())
            << TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, PvAmt("40.00"), Currency());
    // 60.00 + 40.00 equals the net of 100.00, the counterpart of the "parts" case above.
    p.InsertLine(0, l);
    EXPECT_EQ(ValidatePurchaseInvoice(p, {}), QString());
}

TEST(PurchaseValidationTest, PurchaseToCheckNeedsOnlyItsIdentity)
{
    TPurchaseInvoice p = PvValid();
    // While the purchase waits to be checked, the absent amounts, receipt date and USD rate are
    // all tolerated.
    p.State = TPurchaseState::pstToCheck;
    p.Amounts.clear();
    p.ReceiptDate = 0;
    p.CurrencyCode = QStringLiteral("USD");
    EXPECT_EQ(ValidatePurchaseInvoice(p, {}), QString());
    // Nothing but the state changes, and three rules are now broken at once. The receipt date is
    // reported, which fixes its place ahead of the exchange rate and the missing positions.
    p.State = TPurchaseState::pstApproved;
    EXPECT_EQ(ValidatePurchaseInvoice(p, {}),
              QString::fromUtf8("Podaj datę wpływu faktury - od niej zależy okres odliczenia VAT."));
}

TEST(PurchaseValidationTest, ChosenPeriodOutsideTheWindow)
{
    TPurchaseInvoice p = PvValid();
    // Receipt on 4 May makes May 2026 the earliest period although the invoice is dated in March,
    // so choosing March is too early. The same invoice is reused below with later months.
    p.ReceiptDate = EncodeDate(2026, 5, 4);
    p.VatYear = 2026;
    p.VatMonth = 3;
    EXPECT_EQ(ValidatePurchaseInvoice(p, {}),
              QString::fromUtf8("Okres odliczenia %1 jest wcześniejszy niż okres otrzymania faktury i obowiązku "
                                "podatkowego (%2).")
                  .arg(MonthYearToText(2026, 3), MonthYearToText(2026, 5)));
    p.VatMonth = 6;
    // With the cash method the payment date counts as well: payment on 2 July moves the earliest
    // period to July, and June is refused.
    EXPECT_EQ(ValidatePurchaseInvoice(p, TPurchaseVatRules{false, true, EncodeDate(2026, 7, 2)}),
              QString::fromUtf8("Okres odliczenia %1 jest wcześniejszy niż okres zapłaty faktury - metoda kasowa, art. "
                                "86 ust. 10e (%2).")
                  .arg(MonthYearToText(2026, 6), MonthYearToText(2026, 7)));
    // May plus three months is August, so September is one month too late for monthly settlement.
    // With the first rule flag set, the same September is accepted at the end of the test.
    p.VatMonth = 9;
    EXPECT_EQ(ValidatePurchaseInvoice(p, {}),
              QString::fromUtf8("Odliczenie można przesunąć najwyżej do %1 (rozliczenie miesięczne: najwyżej o 3 "
                                "następne miesiące, art. 86 ust. 11) - później tylko korektą deklaracji za okres, w "
                                "którym powstało prawo do odliczenia.")
                  .arg(MonthYearToText(2026, 8)));
    EXPECT_EQ(ValidatePurchaseInvoice(p, TPurchaseVatRules{true, false, 0}), QString());
}

TEST(PurchaseValidationTest, SupplierRules)
{
    struct Case { const char* Country; bool Goods; TPurchaseTransaction Expected; };
    // The country is trimmed and its case ignored, as " de " and "gr" show. An empty country
    // counts as domestic, and outside Poland the goods flag chooses between goods and services.
    for (const auto& c : {Case{" de ", true, TPurchaseTransaction::ptrIntraEuGoods},
                          Case{"gr", false, TPurchaseTransaction::ptrServicesImportEu},
                          Case{"US", false, TPurchaseTransaction::ptrServicesImport},
                          Case{"US", true, TPurchaseTransaction::ptrGoodsImport},
                          Case{"", true, TPurchaseTransaction::ptrDomestic},
                          Case{"pl", false, TPurchaseTransaction::ptrDomestic}})
        EXPECT_EQ(TransactionFromSupplierCountry(QString::fromLatin1(c.Country), c.Goods), c.Expected) << c.Country;

    TPurchaseInvoice p = PvValid();
    p.SupplierCountry = QStringLiteral("de");
    p.Amounts[0].Rate = QStringLiteral("np II");
    p.Amounts[0].Vat = Currency();
    // Lines are built after the rate and VAT were changed in Amounts, so Lines[0] carries "np II"
    // with no VAT. The hint is then steered through the lines: changing only the line's rate to 23
    // makes it disappear.
    p.BuildLinesFromAmounts();
    p.Lines[0].Use = TPurchaseLineUse::pluCost;
    EXPECT_EQ(p.ForeignSupplierHint(),
              QString::fromUtf8("Dostawca z zagranicy bez polskiego VAT - jeśli podatek nalicza nabywca, wybierz rodzaj "
                                "transakcji (np. Import usług z UE (art. 28b))."));
    p.Lines[0].Rate = QStringLiteral("23");
    EXPECT_TRUE(p.ForeignSupplierHint().isEmpty());

    p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    p.KsefNumber = QStringLiteral("5260250274-20260320-0123456789AB-CD");
    // The country prefix and the space are expected to be split off: the contractor keeps the bare
    // digits and records the prefix as the EU VAT type of the number.
    p.SupplierTaxId = QStringLiteral("DE 123456789");
    const TContractor c = p.SupplierContractor();
    EXPECT_EQ(c.Source, TContractorSource::csKsef);
    EXPECT_EQ(c.TaxIdType, TTaxIdType::tiEuVat);
    EXPECT_EQ(c.TaxId, QStringLiteral("123456789"));
}
