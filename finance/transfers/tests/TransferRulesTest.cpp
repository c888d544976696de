/*
 * Pins the rules a transfer keeps without any database: when a white-list check is due, which
 * broken rule is reported, how typed text is normalised, how the bank title is put together, and
 * how lines, amounts and codes are rendered. Three builders supply an ordinary, a split-payment
 * and a tax transfer that pass validation as they stand. A test then changes just the fields its
 * case is about, so a failure points at that change. Larger groups of cases sit in tables whose
 * label is printed on failure. Expected Polish messages and titles are compared in full, so a
 * reworded text has to be changed here too.
 */
#include "finance/transfers/uTransfer.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Both accounts are kept as 26 bare digits, the form normalisation has to reach from input such as
// "PL10 1050 0099 ...", so kRecipient doubles as the expected value in later tests.
const QString kPayer = QStringLiteral("61109010140000071219812874");
const QString kRecipient = QStringLiteral("10105000997603123456789123");

// Base for the other two builders. A change here reaches almost every test below, including the
// texts that quote the recipient's name or NIP.
TTransfer OrdinaryTransfer()
{
    TTransfer t;
    InitTransfer(t, 1, EncodeDateTime(2026, 10, 15, 13, 45, 0, 0));
    t.PayerAccount = kPayer;
    t.RecipientName = QStringLiteral("Hurtownia Elektronika Sp. z o.o.");
    t.RecipientAccount = kRecipient;
    // The last digit of a NIP is a check digit: the first nine weighted by 6,5,7,2,3,4,5,6,7 give
    // 162, and 162 mod 11 = 8. That is why the "bad NIP" row only has to end in 9.
    t.RecipientNip = QStringLiteral("5261040828");
    t.Amount = Currency::FromInt(100);
    t.Title = QStringLiteral("Faktura FV 1/10/2026");
    return t;
}

// Amounts fit together as an invoice: 15 000 net plus 23% VAT of 3450 gives 18 450. VAT, NIP and
// invoice number also fix the length of the bank title's prefix, on which the title-length rows
// depend.
TTransfer SplitTransfer()
{
    TTransfer t = OrdinaryTransfer();
    t.Kind = TTransferKind::tkSplitPayment;
    t.Amount = Currency::FromInt(18450);
    t.VatAmount = Currency::FromInt(3450);
    t.InvoiceNumber = QStringLiteral("FV/2026/10/0451");
    t.Title = QStringLiteral("Zakup towaru");
    return t;
}

// Identifier, period and form are deliberately given as a user may type them: hyphens and lower
// case. Validation has to accept them raw, and normalisation has to turn them into 5260250995,
// 26M09 and VAT-7.
TTransfer TaxTransfer()
{
    TTransfer t = OrdinaryTransfer();
    t.Kind = TTransferKind::tkTax;
    // Shows that a tax transfer is valid without a recipient NIP; the taxpayer is named by the
    // TaxIdentifier fields instead.
    t.RecipientNip.clear();
    t.TaxIdentifierType = QStringLiteral("N");
    t.TaxIdentifier = QStringLiteral("526-025-09-95");
    t.TaxPeriod = QStringLiteral("26m09");
    t.TaxForm = QStringLiteral("vat-7");
    t.Title = QStringLiteral("VAT za wrzesień");
    return t;
}

// Takes text rather than a double, so that amounts such as 15000.01 reach Currency without a
// binary rounding error.
Currency Pln(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

// The limit itself is still free of the check and one grosz more is not. The kind and the currency
// matter as well: a tax transfer is exempt at 900 000, and 20 000 in EUR does not count, while
// "pln" is treated like "PLN".
TEST(TransferRules, WhiteListThresholdIsStrictlyAbove15000InZloty)
{
    const struct {
        const char* Name;
        TTransferKind Kind;
        const char* Amount;
        const char* Currency;
        bool Required;
    } cases[] = {
        {"exactly 15 000,00", TTransferKind::tkStandard, "15000.00", "PLN", false},
        {"15 000,01", TTransferKind::tkStandard, "15000.01", "PLN", true},
        {"split payment above", TTransferKind::tkSplitPayment, "20000", "PLN", true},
        {"tax transfer of any amount", TTransferKind::tkTax, "900000", "PLN", false},
        {"currency in lower case", TTransferKind::tkStandard, "15000.01", "pln", true},
        {"another currency", TTransferKind::tkStandard, "20000", "EUR", false},
    };
    for (const auto& c : cases) {
        // Nothing is normalised or validated first, so the rule has to cope with the raw fields,
        // including the lower-case currency code.
        TTransfer t = OrdinaryTransfer();
        t.Kind = c.Kind;
        t.Amount = Pln(c.Amount);
        t.CurrencyCode = QString::fromLatin1(c.Currency);
        EXPECT_EQ(t.RequiresWhiteListCheck(), c.Required) << c.Name;
    }
}

// Each row starts from a passing transfer and breaks one rule, or shows a value at the edge that
// still passes. Rows with tfNone and an empty message are the accepted ones.
TEST(TransferRules, ValidationGivesTheFirstBrokenRuleAndItsField)
{
    using F = TTransferField;
    // The title limit covers the whole bank title. For the split sample,
    // "/VAT/3450,00/IDC/5261040828/INV/FV/2026/10/0451/TXT/" takes 52 characters, so 140 - 52 = 88
    // characters of description just fit and 89 do not. If the sample's VAT, NIP or invoice number
    // changes length, the 52 in those rows must change with it.
    const struct {
        const char* Name;
        // A factory instead of a stored transfer lets a row edit its own fresh copy in place; one
        // row's change cannot leak into another.
        std::function<TTransfer()> Make;
        F Field;
        const char* Message;
    } cases[] = {
        {"ordinary passes", [] { return OrdinaryTransfer(); }, F::tfNone, ""},
        {"split passes", [] { return SplitTransfer(); }, F::tfNone, ""},
        {"tax passes (identifier typed with hyphens)", [] { return TaxTransfer(); }, F::tfNone, ""},
        {"no payer account", [] { TTransfer t = OrdinaryTransfer(); t.PayerAccount.clear(); return t; }, F::tfPayerAccount,
         "Wybierz rachunek firmy, z którego ma być wykonany przelew."},
        {"name of 71", [] { TTransfer t = OrdinaryTransfer(); t.RecipientName = QString(71, u'n'); return t; }, F::tfRecipientName,
         "Nazwa odbiorcy może mieć najwyżej 70 znaków (2 wiersze po 35)."},
        {"address of 36", [] { TTransfer t = OrdinaryTransfer(); t.RecipientAddress2 = QString(36, u'a'); return t; }, F::tfRecipientAddress,
         "Wiersz adresu odbiorcy może mieć najwyżej 35 znaków."},
        {"recipient = payer typed with PL and spaces",
         [] { TTransfer t = OrdinaryTransfer(); t.RecipientAccount = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874"); return t; },
         F::tfRecipientAccount, "Rachunek odbiorcy jest taki sam jak rachunek firmy."},
        {"bad NIP", [] { TTransfer t = OrdinaryTransfer(); t.RecipientNip = QStringLiteral("5261040829"); return t; }, F::tfRecipientNip,
         "Nieprawidłowy NIP odbiorcy."},
        {"zero amount", [] { TTransfer t = OrdinaryTransfer(); t.Amount = Currency(); return t; }, F::tfAmount,
         "Podaj kwotę przelewu większą od zera."},
        {"amount too big", [] { TTransfer t = OrdinaryTransfer(); t.Amount = Pln("10000000000.00"); return t; }, F::tfAmount,
         "Kwota przelewu jest za duża."},
        {"euro", [] { TTransfer t = OrdinaryTransfer(); t.CurrencyCode = QStringLiteral("eur"); return t; }, F::tfCurrency,
         "Przelew krajowy wykonuje się w złotych (PLN)."},
        {"two invoices not summing up",
         [] {
             TTransfer t = OrdinaryTransfer();
             // One grosz below 40 + 60 = 100,00. The rule concerns several invoices; a single
             // document simply takes over the transfer's amount on normalisation.
             t.Amount = Pln("99.99");
             t.Documents = {NewTransferDocument(0, QStringLiteral("A"), {}, Pln("40"), {}), NewTransferDocument(0, QStringLiteral("B"), {}, Pln("60"), {})};
             return t;
         },
         F::tfAmount,
         "Kwota przelewu za kilka faktur (99,99) musi być równa sumie kwot faktur (100,00) - inną kwotę zapłać przelewem za jedną fakturę."},
        {"collective id abc in title ABC passes",
         [] { TTransfer t = OrdinaryTransfer(); t.CollectiveId = QStringLiteral("abc"); t.Title = QStringLiteral("ABC faktury"); return t; },
         F::tfNone, ""},
        {"title without the collective id",
         [] { TTransfer t = OrdinaryTransfer(); t.CollectiveId = QStringLiteral("ABC"); return t; }, F::tfTitle,
         "Tytuł przelewu za kilka faktur z KSeF musi zaczynać się od identyfikatora zbiorczego KSeF ABC."},
        {"split without NIP", [] { TTransfer t = SplitTransfer(); t.RecipientNip.clear(); return t; }, F::tfRecipientNip,
         "Podzielona płatność wymaga NIP dostawcy (odbiorcy przelewu)."},
        {"split VAT above amount", [] { TTransfer t = SplitTransfer(); t.VatAmount = Pln("18450.01"); return t; }, F::tfVatAmount,
         "Kwota VAT nie może być większa od kwoty przelewu."},
        {"split title of 140 passes",
         [] { TTransfer t = SplitTransfer(); t.Title = QString(140 - 52, u't'); return t; }, F::tfNone, ""},
        {"split title of 141",
         [] { TTransfer t = SplitTransfer(); t.Title = QString(141 - 52, u't'); return t; }, F::tfTitle,
         "Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej 140 znaków - skróć opis."},
        {"tax with a bad NIP", [] { TTransfer t = TaxTransfer(); t.TaxIdentifier = QStringLiteral("5260250996"); return t; },
         F::tfTaxIdentifier, "Nieprawidłowy NIP zobowiązanego."},
        {"tax with type x", [] { TTransfer t = TaxTransfer(); t.TaxIdentifierType = QStringLiteral("X"); return t; }, F::tfTaxIdentifier,
         "Wybierz typ identyfikatora zobowiązanego."},
        {"tax period of 2", [] { TTransfer t = TaxTransfer(); t.TaxPeriod = QStringLiteral("26"); return t; }, F::tfTaxPeriod,
         "Podaj okres w formacie przelewu podatkowego, np. 26M10, 26K03, 26R."},
        {"tax form of 8", [] { TTransfer t = TaxTransfer(); t.TaxForm = QStringLiteral("VAT-7KXX"); return t; }, F::tfTaxForm,
         "Podaj symbol formularza lub płatności (do 7 znaków), np. VAT-7, PIT-5L, PPL."},
    };
    for (const auto& c : cases) {
        const TTransferValidationResult r = ValidateTransfer(c.Make());
        // Message and field are checked together because both belong to the result: the text says
        // what is wrong, the field says where.
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        // Ties IsValid to the field: a result is valid exactly when no field is blamed.
        EXPECT_EQ(r.IsValid(), r.Field == F::tfNone) << c.Name;
    }
}

// Three inputs, one for each kind, carry leftovers that their kind does not use. Normalisation
// returns a new transfer, so the input can still be used for comparison afterwards.
TEST(TransferRules, NormalisationEmptiesTheOtherKindsFieldsAndBlanksControlCharacters)
{
    // Begins as a split payment and is switched to standard, so the VAT amount and invoice number
    // are real leftovers of another kind, joined by two tax fields.
    TTransfer ordinary = SplitTransfer();
    ordinary.Kind = TTransferKind::tkStandard;
    ordinary.TaxIdentifier = QStringLiteral("5260250995");
    ordinary.TaxForm = QStringLiteral("VAT-7");
    // Each control character becomes one blank and the ends are trimmed afterwards: CR LF leaves
    // two blanks in the middle, while the \x07 at the end disappears with the trailing space.
    ordinary.Title = QStringLiteral(" Faktura\r\nFV 1\x07 ");
    ordinary.RecipientAccount = QStringLiteral("PL10 1050 0099 7603 1234 5678 9123");
    // Carries a time of day on purpose; only the date may survive.
    ordinary.ExecutionDate = EncodeDateTime(2026, 10, 15, 18, 0, 0, 0);
    ordinary.Documents = {NewTransferDocument(4, QStringLiteral(" FV\r1 "), QStringLiteral(" ab-1 "), Pln("1"), Pln("0.23"))};
    const TTransfer n = NormalizeTransfer(ordinary);
    // Two blanks, not one: runs of blanks are not collapsed.
    EXPECT_EQ(n.Title, QStringLiteral("Faktura  FV 1"));
    EXPECT_TRUE(n.InvoiceNumber.isEmpty());
    EXPECT_EQ(n.VatAmount, Currency());
    EXPECT_TRUE(n.TaxIdentifier.isEmpty());
    EXPECT_TRUE(n.TaxForm.isEmpty());
    EXPECT_EQ(n.RecipientAccount, kRecipient);
    EXPECT_EQ(n.ExecutionDate, EncodeDate(2026, 10, 15));
    ASSERT_EQ(n.Documents.size(), 1u);
    EXPECT_EQ(n.Documents[0].Number, QStringLiteral("FV 1"));
    EXPECT_EQ(n.Documents[0].KsefNumber, QStringLiteral("AB-1"));
    EXPECT_EQ(n.Documents[0].Amount, n.Amount); // the one document pays the whole transfer
    // The document said 0.23, but a standard transfer has no VAT amount, so the document's is
    // emptied as well.
    EXPECT_EQ(n.Documents[0].VatAmount, Currency());

    // The counterpart for a kind that does use VAT: the single document's 1 and 0.23 are replaced
    // by the transfer's 18 450 and 3450.
    TTransfer split = SplitTransfer();
    split.InvoiceNumber = QStringLiteral("FV/1\r\n/2");
    split.Documents = {NewTransferDocument(4, QStringLiteral("FV 1"), {}, Pln("1"), Pln("0.23"))};
    const TTransfer s = NormalizeTransfer(split);
    EXPECT_EQ(s.InvoiceNumber, QStringLiteral("FV/1  /2"));
    EXPECT_EQ(s.Documents[0].Amount, split.Amount);
    EXPECT_EQ(s.Documents[0].VatAmount, split.VatAmount);

    // A tax transfer pays no invoices, so documents and the collective identifier have to go,
    // while its own fields are kept and tidied.
    TTransfer tax = TaxTransfer();
    tax.CollectiveId = QStringLiteral("ABC");
    tax.Documents = split.Documents;
    const TTransfer t = NormalizeTransfer(tax);
    EXPECT_TRUE(t.Documents.empty());
    EXPECT_TRUE(t.CollectiveId.isEmpty());
    EXPECT_EQ(t.TaxIdentifier, QStringLiteral("5260250995"));
    EXPECT_EQ(t.TaxPeriod, QStringLiteral("26M09"));
}

// The order of the tags, the decimal comma and the missing thousands separator are all part of the
// expected text. Slashes inside the invoice number are left as they are.
TEST(TransferRules, BankTitlesCarryTheMessageFields)
{
    EXPECT_EQ(NormalizeTransfer(SplitTransfer()).BankTitle(), QStringLiteral("/VAT/3450,00/IDC/5261040828/INV/FV/2026/10/0451/TXT/Zakup towaru"));
    EXPECT_EQ(NormalizeTransfer(TaxTransfer()).BankTitle(), QStringLiteral("/TI/N5260250995/OKR/26M09/SFP/VAT-7/TXT/VAT za wrzesień"));
    TTransfer tax = TaxTransfer();
    // With no title of its own, a tax transfer puts the trimmed obligation identifier after /TXT/.
    tax.Title.clear();
    tax.TaxObligationId = QStringLiteral(" zal. 3 ");
    EXPECT_EQ(NormalizeTransfer(tax).BankTitle(), QStringLiteral("/TI/N5260250995/OKR/26M09/SFP/VAT-7/TXT/zal. 3"));
    TTransfer split = SplitTransfer();
    split.Title.clear();
    // An empty description drops the /TXT/ tag altogether instead of leaving it with nothing
    // behind it. The title is built here without normalising first, which works because the
    // sample's fields are already in their final form.
    EXPECT_EQ(split.BankTitle(), QStringLiteral("/VAT/3450,00/IDC/5261040828/INV/FV/2026/10/0451"));
}

// Collects the small text and code helpers. The amounts use a no-break space between thousands,
// which looks like an ordinary space in a failure message.
TEST(TransferRules, LinesAmountsAndCodes)
{
    // Lines break at a blank where possible: "ul. Zielona" has 11 characters, so at width 10 "ul."
    // stands alone. A word longer than the width is cut, 40 letters giving 35 + 5. Width 0 sets no
    // limit and splits at line breaks only; a lone CR counts as one, and empty lines are dropped.
    const struct {
        const char* Text;
        int Width;
        QStringList Lines;
    } lines[] = {
        {"ul. Zielona 12/3", 10, {QStringLiteral("ul."), QStringLiteral("Zielona"), QStringLiteral("12/3")}},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 35, {QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghi"), QStringLiteral("jklmn")}},
        {" a \r\n\r\n b\rc ", 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"abcde fghij", 5, {QStringLiteral("abcde"), QStringLiteral("fghij")}}, // a space right after the width counts
    };
    for (const auto& c : lines)
        EXPECT_EQ(SplitTransferLines(QString::fromLatin1(c.Text), c.Width), c.Lines) << c.Text;

    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(FormatTransferAmount(Pln("15000.01")), QStringLiteral("15") + nbsp + QStringLiteral("000,01"));
    // The third decimal is rounded: 567.505 becomes 567,51.
    EXPECT_EQ(FormatTransferAmount(Pln("1234567.505")), QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,51"));
    EXPECT_EQ(FormatTransferAmount(Pln("1230")), QStringLiteral("1") + nbsp + QStringLiteral("230,00"));
    EXPECT_EQ(FormatTransferAmount(Pln("-0.5")), QStringLiteral("-0,50"));
    TTransfer t = OrdinaryTransfer();
    t.Amount = Pln("15000");
    // An empty currency code is shown as PLN.
    t.CurrencyCode.clear();
    EXPECT_EQ(t.DisplayText(), QStringLiteral("15") + nbsp + QStringLiteral("000,00 PLN - Hurtownia Elektronika Sp. z o.o."));

    // These numbers have to stay fixed in both directions. Zero is a known white-list code but an
    // unknown status code, so the enumerations cannot share one range check.
    EXPECT_EQ(TransferKindFromCode(2), TTransferKind::tkSplitPayment);
    EXPECT_EQ(TransferStatusCode(TTransferStatus::tsCancelled), 4);
    EXPECT_EQ(TransferWhiteListFromCode(0), TTransferWhiteListStatus::twsNotRequired);
    EXPECT_EQ(TransferKindClassification(TTransferKind::tkTax), QStringLiteral("71"));
    const struct {
        std::function<void()> Read;
        const char* Message;
    } unknown[] = {
        {[] { TransferKindFromCode(4); }, "Nieznany rodzaj przelewu: 4."},
        {[] { TransferStatusFromCode(0); }, "Nieznany stan przelewu: 0."},
        {[] { TransferWhiteListFromCode(4); }, "Nieznany status białej listy przelewu: 4."},
    };
    for (const auto& c : unknown) {
        try {
            c.Read();
            // Reached only if the call returned normally; without it an unknown code that is
            // silently accepted would pass the test.
            ADD_FAILURE() << c.Message;
        } catch (const EArgumentOutOfRange& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    EXPECT_EQ(TaxIdentifierTypeText(QStringLiteral("1")), QStringLiteral("1 - dowód osobisty"));
    // An unknown code comes back unchanged instead of raising, unlike the numeric codes above.
    EXPECT_EQ(TaxIdentifierTypeText(QStringLiteral("n")), QStringLiteral("n")); // codes are case-sensitive
}

// Copying a recipient into a transfer tidies and shortens the data, so an overlong contractor name
// does not later fail the 70 and 35 character rules of validation.
TEST(TransferRules, RecipientIsCutToTheElixirLines)
{
    TTransfer t = OrdinaryTransfer();
    t.Title = QStringLiteral("stays");
    TTransferRecipient r;
    r.ContractorId = 9;
    // The leading space shows that trimming comes before cutting: cut first, only 69 letters would
    // remain of the 70 expected.
    r.Name = QStringLiteral(" ") + QString(80, u'n');
    r.Address1 = QString(40, u'a');
    r.Nip = QStringLiteral("PL 526-104-08-28");
    r.AccountNumber = QStringLiteral("PL10 1050 0099 7603 1234 5678 9123");
    ApplyTransferRecipient(t, r);
    EXPECT_EQ(t.ContractorId, 9);
    EXPECT_EQ(t.RecipientName, QString(70, u'n'));
    EXPECT_EQ(t.RecipientAddress1, QString(35, u'a'));
    EXPECT_EQ(t.RecipientNip, QStringLiteral("5261040828"));
    EXPECT_EQ(t.RecipientAccount, kRecipient);
    // Fields that do not describe the recipient stay untouched.
    EXPECT_EQ(t.Title, QStringLiteral("stays"));
}
