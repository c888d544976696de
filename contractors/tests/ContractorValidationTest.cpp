/*
 * Checks the rules that decide whether a contractor, one of its accounts or one of its links may
 * be saved, and the exact message the user sees. Small predicates are tested first, then
 * ValidateContractor, then the two dialog checks. Validation returns a single result, so the order
 * of its checks is part of what is tested: errors come before warnings, and warnings before
 * information and success. CheckContractorCases starts each row from a valid contractor, applies
 * the row's change and compares the kind, field, position and message. The helpers build records
 * with distinct numbers, so a clash appears only where a row wants one.
 */
#include "contractors/uContractorValidation.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Messages hold Polish letters and typographic quotes, so both the input and the expected text are
// decoded from UTF-8 before they are compared.
QString ValidationText(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

using F = TContractorField;
using K = TStatusKind;

// The check digit follows from the weights 6, 5, 7, 2, 3, 4, 5, 6, 7: 6 + 10 + 21 + 8 + 15 + 24 +
// 15 + 12 + 7 = 118, and 118 mod 11 = 8, the last digit.
const char* const KValidNip = "1234563218";
// A Polish account without its country code: two check digits followed by 24 digits.
const char* const KValidNrb = "61109010140000071219812874";
const char* const KValidIban = "DE89370400440532013000";

// A contractor that passes every check, with no relation, no links and no accounts.
TContractor ValidContractor()
{
    TContractor c;
    InitContractor(c);
    // The number 1 matters: rows about a contractor linked to itself, or being its own parent, use
    // 1, and the other helpers use different numbers.
    c.Id = 1;
    c.ShortName = ValidationText("ABC");
    c.Name = ValidationText("ABC Sp. z o.o.");
    c.TaxId = ValidationText(KValidNip);
    // A country and a first address line are both required. The country already comes from
    // InitContractor, so only the lines are added here.
    c.Address.Line1 = ValidationText("ul. Długa 1");
    c.Address.Line2 = ValidationText("00-001 Warszawa");
    return c;
}

// Gives just the number and the name, which is what the validation messages and the duplicate
// check need from the other party.
TContractorParent Party(int AId, const char* AName = "Firma")
{
    TContractorParent p;
    p.Id = AId;
    p.Name = ValidationText(AName);
    return p;
}

// Every linked party is called "Firma B", whatever its number, so the duplicate messages below
// carry that name. The values are stored raw, which lets a row pass a blank description or a share
// out of range.
TContractorLink Link(int ARelated, TPartyRole ARole, const char* ADescription = "", bool AHasShare = false,
                     double AShare = 0)
{
    TContractorLink l;
    l.Related = Party(ARelated, "Firma B");
    l.Role = ARole;
    l.OtherRoleDescription = ValidationText(ADescription);
    l.HasShare = AHasShare;
    l.Share = AShare;
    return l;
}

// The SWIFT code, bank name and white-list status keep their defaults; rows that need them set the
// fields afterwards.
TContractorBankAccount Account(const char* ANumber, const char* ACurrency = "PLN", bool ADefault = false)
{
    TContractorBankAccount a;
    a.AccountNumber = ValidationText(ANumber);
    a.Currency = ValidationText(ACurrency);
    a.IsDefault = ADefault;
    return a;
}

// Sets the relation and the parent together, because one without the other is an error or is
// dropped. Parent 50 differs from contractor 1 and from the linked numbers used below.
void SetParent(TContractor& c, TContractorRelation ARelation, int AParentId = 50)
{
    c.Relation = ARelation;
    c.Parent = Party(AParentId, "Gmina X");
}

// Index is the position of the faulty link or account, counted from 0, or -1 when the fault is not
// in a single row. The messages count from 1, so index 1 goes with "nr 2".
struct ContractorCase {
    const char* Title;
    std::function<void(TContractor&)> Change;
    TStatusKind Kind;
    TContractorField Field;
    int Index;
    const char* Message;
};

// Each row gets a fresh contractor, so no change leaks into the next row. The checks do not stop
// the loop, and the title tells which row failed; the first two also print the message received,
// which shows the rule that answered instead.
void CheckContractorCases(const std::vector<ContractorCase>& ACases)
{
    for (const ContractorCase& t : ACases) {
        TContractor c = ValidContractor();
        t.Change(c);
        const TValidationResult r = ValidateContractor(c);
        EXPECT_EQ(r.Kind, t.Kind) << t.Title << ": " << r.Message.toStdString();
        EXPECT_EQ(r.Field, t.Field) << t.Title << ": " << r.Message.toStdString();
        EXPECT_EQ(r.AccountIndex, t.Index) << t.Title;
        EXPECT_EQ(r.Message, ValidationText(t.Message)) << t.Title;
    }
}

} // namespace

// An internal identifier contains a NIP, so its check rests on the NIP check and both are tested
// together.
TEST(ContractorValidation, NipAndInternalId)
{
    // For 1234563260 the weighted sum is 153, and 153 mod 11 = 10. No single digit can stand for
    // 10, so such a number is refused whatever its last digit is. The dashed row shows that the
    // function expects normalised text.
    const struct {
        const char* Nip;
        bool Valid;
    } nips[] = {
        {KValidNip, true},
        {"5260250274", true},
        {"1234563217", false},  // wrong check digit
        {"1234563260", false},  // remainder 10, whatever the last digit
        {"1234563269", false},
        {"0234563218", false},  // leading zero
        {"1004563218", false},  // zeros in the second and third digit
        {"123456321", false},
        {"123-456-32-18", false}, // not normalised
        {"", false},
    };
    for (const auto& n : nips)
        EXPECT_EQ(IsNipValid(ValidationText(n.Nip)), n.Valid) << n.Nip;

    // The form is a valid NIP, a dash and exactly five digits. The second row fails only because
    // of the NIP's check digit, though its form is right.
    const struct {
        const char* Id;
        bool Valid;
    } ids[] = {
        {"1234563218-00001", true},
        {"1234563217-00001", false},
        {"1234563218-0001", false},
        {"1234563218_00001", false},
        {"1234563218-0000A", false},
    };
    for (const auto& i : ids)
        EXPECT_EQ(IsInternalIdValid(ValidationText(i.Id)), i.Valid) << i.Id;
}

// Both checks expect normalised text. A REGON is judged by its check digits alone, an account
// number by a rule that depends on its form.
TEST(ContractorValidation, RegonAndAccountNumbers)
{
    // A number of 14 digits has to pass twice: its first nine digits as a REGON of their own, and
    // then the last digit over the whole number. Lengths between or below, such as 8 or 13, are
    // refused.
    const struct {
        const char* Regon;
        bool Valid;
    } regons[] = {
        {"123456785", true},
        {"12345678500002", true},
        {"123456784", false},
        {"12345678500003", false},
        {"12345678400007", false}, // the 14th digit matches but the first nine fail
        {"12345678", false},
        {"1234567850000", false},
        {"12345678A", false},
    };
    for (const auto& r : regons)
        EXPECT_EQ(IsRegonValid(ValidationText(r.Regon)), r.Valid) << r.Regon;
    static const int weights[] = {8, 9, 2, 3, 4, 5, 6, 7};
    // Only the first eight digits are weighted: 8 + 18 + 6 + 12 + 20 + 30 + 42 + 56 = 192, and 192
    // mod 11 = 5. The result equals the ninth digit, so the REGON is valid.
    EXPECT_EQ(RegonCheckDigit(ValidationText("123456785"), weights, 8), 5);
    EXPECT_EQ(RegonCheckDigit(ValidationText("00000005"), weights, 8), 2);  // 35 mod 11
    EXPECT_EQ(RegonCheckDigit(ValidationText("10100000"), weights, 8), 0);  // 8 + 2 = 10 counts as 0

    // The form decides the test. Exactly 26 digits are taken as a Polish account and must pass mod
    // 97, and so must a text that starts with two letters and two digits. Anything else needs only
    // 10 to 34 digits or capital letters, because foreign accounts outside the IBAN scheme have no
    // common check digit.
    const struct {
        const char* Number;
        bool Valid;
    } accounts[] = {
        {KValidIban, true},
        {KValidNrb, true},
        {"PL61109010140000071219812874", true},
        {"DE89370400440532013001", false},
        {"61109010140000071219812875", false}, // an NRB must pass mod 97
        {"1234567890", true},                  // 10 digits: no check-digit test
        {"1234567890123456789012345", true},   // 25 digits
        {"123456789012345678901234567", true}, // 27 digits
        {"1234567890123456789012345678901234", true},
        {"12345678901234567890123456789012345", false}, // 35
        {"123456789", false},
        {"de89370400440532013000", false}, // normalised numbers are upper case
        {"DE8937040044-0532013000", false},
        {"ABC1234567", true}, // two letters but no two digits after them: no test
        {"AB1234567X", false}, // two letters and two digits: the mod-97 test
    };
    for (const auto& a : accounts)
        EXPECT_EQ(IsAccountNumberValid(ValidationText(a.Number)), a.Valid) << a.Number;
    // The first four characters move to the end and letters become numbers, D as 13 and E as 14. A
    // correct IBAN then leaves 1 when divided by 97, not 0.
    EXPECT_EQ(IbanRemainder(ValidationText(KValidIban)), 1);
}

// The predicates share one signature, so a single table can hold them. They judge text that is
// already normalised, which is why lower-case letters fail here although the user may type them.
TEST(ContractorValidation, OtherSingleFieldChecks)
{
    // The rows sit on the limits: 12 and 13 characters for an EU number, 17 and 18 for an EORI, 8
    // and 11 against 7 and 10 for a SWIFT code. An e-mail needs exactly one "@" and a dot in the
    // domain with text on both sides.
    const struct {
        std::function<bool(const QString&)> Check;
        const char* Text;
        bool Valid;
    } cases[] = {
        {IsEuVatNumberValid, "123456789", true},
        {IsEuVatNumberValid, "AB+*12", true},
        {IsEuVatNumberValid, "123456789012", true},
        {IsEuVatNumberValid, "1234567890123", false},
        {IsEuVatNumberValid, "", false},
        {IsEuVatNumberValid, "12-3", false},
        {IsEuVatNumberValid, "ab1", false},
        {IsEoriValid, "DE472183900001", true},
        {IsEoriValid, "PL12345678901234X", true},
        {IsEoriValid, "PL12345678901234XY", false},
        {IsEoriValid, "PL", false},
        {IsEoriValid, "1L123", false},
        {IsGlnValid, "5901234123457", true},
        {IsGlnValid, "590123412345", false},
        {IsEmailValid, "jan@firma.pl", true},
        {IsEmailValid, "a@b.c", true},
        {IsEmailValid, "jan@firma", false},
        {IsEmailValid, "jan@@firma.pl", false},
        {IsEmailValid, "@firma.pl", false},
        {IsEmailValid, "jan@.pl", false},
        {IsEmailValid, "jan@firma.", false},
        {IsEmailValid, "jan kowalski@firma.pl", false},
        {IsCurrencyCodeValid, "EUR", true},
        {IsCurrencyCodeValid, "eur", false},
        {IsCurrencyCodeValid, "EURO", false},
        {IsSwiftValid, "WBKPPLPP", true},
        {IsSwiftValid, "WBKPPLPPXXX", true},
        {IsSwiftValid, "WBKPPLP", false},
        {IsSwiftValid, "WBKPPLPPXX", false},
        {IsSwiftValid, "WBK1PLPP", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Check(ValidationText(c.Text)), c.Valid) << c.Text;

    // 255 characters is the most an address may have, even when it matches the pattern.
    const QString local(250, u'a');
    // 250 letters and the five characters of "@b.pl" make 255. One more letter in the next line
    // gives 256.
    EXPECT_TRUE(IsEmailValid(local + ValidationText("@b.pl")));
    EXPECT_FALSE(IsEmailValid(local + ValidationText("a@b.pl")));
}

// The rows follow the order in which the fields are checked. When a change causes several faults
// at once, the expected field shows which check comes first, so moving a check can break a row
// without any rule having changed.
TEST(ContractorValidation, ContractorErrorsInOrder)
{
    // One character over the limit of 512. The rows capture it by reference, so it has to outlive
    // the call below.
    const QString longText(513, u'x');
    CheckContractorCases({
        {"every field empty", [](TContractor& c) { c = TContractor(); }, K::skError, F::cfShortName, -1,
         "Podaj skrót kontrahenta - służy do wyszukiwania na liście."},
        {"init only", [](TContractor& c) { InitContractor(c); }, K::skError, F::cfShortName, -1,
         "Podaj skrót kontrahenta - służy do wyszukiwania na liście."},
        {"short name only",
         [](TContractor& c) {
             // The name, the NIP and the address line are all missing now, and the name is
             // reported, so it is checked before the other two.
             InitContractor(c);
             c.ShortName = ValidationText("  ABC ");
         },
         K::skError, F::cfName, -1, "Podaj nazwę kontrahenta - jest wymagana na fakturze."},
        {"short name too long", [](TContractor& c) { c.ShortName = QString(101, u'x'); }, K::skError, F::cfShortName,
         -1, "Skrót może mieć najwyżej 100 znaków (jest 101)."},
        {"name too long", [&](TContractor& c) { c.Name = longText; }, K::skError, F::cfName, -1,
         "Nazwa może mieć najwyżej 512 znaków (jest 513)."},
        {"NIP empty", [](TContractor& c) { c.TaxId = ValidationText(" pl "); }, K::skError, F::cfTaxId, -1,
         "Wpisz NIP albo zmień rodzaj identyfikatora."},
        {"NIP of nine digits", [](TContractor& c) { c.TaxId = ValidationText("123-456-32-1"); }, K::skError, F::cfTaxId, -1,
         "NIP musi mieć 10 cyfr (wpisano 9)."},
        {"NIP check sum", [](TContractor& c) { c.TaxId = ValidationText("1234563217"); }, K::skError, F::cfTaxId, -1,
         "NIP 123-456-32-17 ma nieprawidłową sumę kontrolną - sprawdź cyfry."},
        {"NIP with a leading zero", [](TContractor& c) { c.TaxId = ValidationText("0234563218"); }, K::skError, F::cfTaxId, -1,
         "NIP 023-456-32-18 ma nieprawidłową sumę kontrolną - sprawdź cyfry."},
        {"NIP remainder 10", [](TContractor& c) { c.TaxId = ValidationText("1234563260"); }, K::skError, F::cfTaxId, -1,
         "NIP 123-456-32-60 ma nieprawidłową sumę kontrolną - sprawdź cyfry."},
        {"EU VAT without country",
         [](TContractor& c) {
             // The NIP from the valid contractor stays in place. The missing country is reported
             // before the number is looked at.
             c.TaxIdType = TTaxIdType::tiEuVat;
             c.TaxIdCountry = ValidationText(" ");
         },
         K::skError, F::cfTaxIdCountry, -1, "Wybierz kraj UE numeru VAT."},
        {"EU VAT with GR",
         [](TContractor& c) {
             // The EU list knows Greece as EL, and normalisation does not turn GR into it, so the
             // code itself is refused although the number is well formed.
             c.TaxIdType = TTaxIdType::tiEuVat;
             c.TaxIdCountry = ValidationText("GR");
             c.TaxId = ValidationText("123456789");
         },
         K::skError, F::cfTaxIdCountry, -1,
         "Kod GR nie należy do listy krajów UE - wybierz inny rodzaj identyfikatora."},
        {"EU VAT without number",
         [](TContractor& c) {
             // The lower-case "el" is accepted because the contractor is normalised first; the
             // error is therefore about the number and not the country.
             c.TaxIdType = TTaxIdType::tiEuVat;
             c.TaxIdCountry = ValidationText("el");
             c.TaxId.clear();
         },
         K::skError, F::cfTaxId, -1, "Wpisz numer VAT UE."},
        {"EU VAT of 13 characters",
         [](TContractor& c) {
             // Thirteen digits against a limit of twelve.
             c.TaxIdType = TTaxIdType::tiEuVat;
             c.TaxIdCountry = ValidationText("EL");
             c.TaxId = ValidationText("1234567890123");
         },
         K::skError, F::cfTaxId, -1, "Numer VAT UE może mieć do 12 znaków: cyfry, wielkie litery, \"+\" i \"*\"."},
        {"other id empty",
         [](TContractor& c) {
             // A number of spaces counts as no number at all once it is normalised.
             c.TaxIdType = TTaxIdType::tiOther;
             c.TaxId = ValidationText("  ");
         },
         K::skError, F::cfTaxId, -1, "Wpisz numer identyfikacji podatkowej."},
        {"other id too long",
         [](TContractor& c) {
             // One character over the limit of 50.
             c.TaxIdType = TTaxIdType::tiOther;
             c.TaxId = QString(51, u'1');
         },
         K::skError, F::cfTaxId, -1, "Numer identyfikacji podatkowej może mieć najwyżej 50 znaków."},
        {"internal id of a wrong form",
         [](TContractor& c) {
             // This contractor has no parent either, yet the form of the number is reported, so
             // the form is checked first.
             c.TaxIdType = TTaxIdType::tiInternal;
             c.TaxId = ValidationText("1234563218-001");
         },
         K::skError, F::cfTaxId, -1, "Identyfikator wewnętrzny ma postać NIP-12345, np. 1112223332-00001."},
        {"internal id without a parent",
         [](TContractor& c) {
             // The form is right this time, so the missing parent comes out. The result points to
             // the kind of identifier and not to the number, since the number itself has no fault.
             c.TaxIdType = TTaxIdType::tiInternal;
             c.TaxId = ValidationText("1234563218-00001");
         },
         K::skError, F::cfTaxIdType, -1,
         "Identyfikator wewnętrzny wymaga kontrahenta nadrzędnego (zakładka Powiązania)."},
        {"EORI", [](TContractor& c) { c.Eori = ValidationText("472183900001"); }, K::skError, F::cfEori, -1,
         "Numer EORI zaczyna się kodem kraju i ma najwyżej 17 znaków, np. DE472183900001."},
        {"REGON", [](TContractor& c) { c.Regon = ValidationText("12345678400007"); }, K::skError, F::cfRegon, -1,
         "REGON 12345678400007 jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry."},
        {"no country", [](TContractor& c) { c.Address.CountryCode.clear(); }, K::skError, F::cfCountry, -1,
         "Wybierz kraj adresu."},
        {"no first line", [](TContractor& c) { c.Address.Line1 = ValidationText("  "); }, K::skError, F::cfAddressLine1, -1,
         "Uzupełnij pierwszą linię adresu - adres nabywcy jest wymagany na fakturze."},
        {"first line too long", [&](TContractor& c) { c.Address.Line1 = longText; }, K::skError, F::cfAddressLine1,
         -1, "Linia adresu może mieć najwyżej 512 znaków."},
        {"second line too long", [&](TContractor& c) { c.Address.Line2 = longText; }, K::skError, F::cfAddressLine2,
         -1, "Linia adresu może mieć najwyżej 512 znaków."},
        {"GLN", [](TContractor& c) { c.Address.Gln = ValidationText("12345"); }, K::skError, F::cfGln, -1, "GLN to 13 cyfr."},
        {"e-mail", [](TContractor& c) { c.Email = ValidationText("jan@firma"); }, K::skError, F::cfEmail, -1,
         "Adres e-mail jest niepoprawny."},
        {"document e-mails too long",
         [](TContractor& c) { c.DocumentEmail = QString(1001, u'a'); }, K::skError, F::cfDocumentEmail, -1,
         "Adresy do wysyłki dokumentów mogą mieć razem najwyżej 1000 znaków."},
        {"a bad document e-mail",
         [](TContractor& c) { c.DocumentEmail = ValidationText("a@x.pl, zly-adres; b@x.pl"); }, K::skError, F::cfDocumentEmail,
         -1, "Adres e-mail do wysyłki dokumentów „zly-adres” jest niepoprawny (kilka adresów oddziel średnikiem)."},
        {"phone", [](TContractor& c) { c.Phone = ValidationText("+48 600 100 200 300 400"); }, K::skError, F::cfPhone, -1,
         "Telefon bez spacji może mieć najwyżej 16 znaków (jest 18)."},
        {"customer number", [](TContractor& c) { c.CustomerNo = QString(257, u'k'); }, K::skError, F::cfCustomerNo,
         -1, "Numer klienta może mieć najwyżej 256 znaków."},
        {"correspondence country",
         [](TContractor& c) {
             // The first correspondence line is empty too. The country is reported first, as in
             // the main address.
             c.HasCorrespondenceAddress = true;
             c.CorrespondenceAddress.CountryCode.clear();
         },
         K::skError, F::cfCorrespondenceCountry, -1, "Wybierz kraj adresu korespondencyjnego."},
        {"correspondence line",
         [](TContractor& c) { c.HasCorrespondenceAddress = true; }, K::skError, F::cfCorrespondenceLine1, -1,
         "Uzupełnij adres korespondencyjny albo odznacz \"Inny niż adres główny\"."},
        {"correspondence second line",
         [&](TContractor& c) {
             // The first line has to be filled in, or its own error would hide the one about the
             // second line.
             c.HasCorrespondenceAddress = true;
             c.CorrespondenceAddress.Line1 = ValidationText("a");
             c.CorrespondenceAddress.Line2 = longText;
         },
         K::skError, F::cfCorrespondenceLine2, -1, "Linia adresu może mieć najwyżej 512 znaków."},
        {"correspondence GLN",
         [](TContractor& c) {
             // Country PL is already set by InitContractor, so with the first line filled the GLN
             // is the only fault left.
             c.HasCorrespondenceAddress = true;
             c.CorrespondenceAddress.Line1 = ValidationText("a");
             c.CorrespondenceAddress.Gln = ValidationText("x");
         },
         K::skError, F::cfCorrespondenceGln, -1, "GLN to 13 cyfr."},
        {"correspondence address switched off is not checked",
         [](TContractor& c) {
             // The same faults as above with the switch left off. The hidden address may hold
             // anything, and the contractor still passes.
             c.CorrespondenceAddress.CountryCode.clear();
             c.CorrespondenceAddress.Gln = ValidationText("x");
         },
         K::skSuccess, F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
        {"relation without parent", [](TContractor& c) { c.Relation = TContractorRelation::crRecipient; }, K::skError,
         F::cfParent, -1, "Wybierz kontrahenta nadrzędnego albo ustaw relację \"Brak\"."},
        {"own parent", [](TContractor& c) { SetParent(c, TContractorRelation::crRecipient, 1); }, K::skError,
         F::cfParent, -1, "Kontrahent nie może być nadrzędny sam dla siebie."},
        {"payment days", [](TContractor& c) { c.PaymentDays = 366; }, K::skError, F::cfPaymentDays, -1,
         "Termin płatności musi mieścić się w zakresie 0-365 dni."},
        {"negative payment days", [](TContractor& c) { c.PaymentDays = -1; }, K::skError, F::cfPaymentDays, -1,
         "Termin płatności musi mieścić się w zakresie 0-365 dni."},
    });
}

// Covers the rules for the list of links. The first faulty link is reported with its position,
// while a fault of the list as a whole, such as the sum of shares, has the position -1.
TEST(ContractorValidation, ContractorLinks)
{
    using R = TPartyRole;
    // Turns a short list into a change for a table row. The links are copied into the returned
    // function, so each row owns its data. Being const there, they are copied again into the
    // contractor.
    auto withLinks = [](std::initializer_list<TContractorLink> ALinks) {
        return [links = TContractorLinks(ALinks)](TContractor& c) { c.Links = links; };
    };
    // A duplicate is reported at its later copy: links 2, 3, 2 give position 2 and "nr 3".
    // Descriptions count as equal when they differ only in case or spaces. Shares of 60 and 50
    // give 110 and fail, while 60 and 40 pass because exactly 100 is allowed. The thirds check
    // that adding fractions does not push an exact 100 over the limit.
    CheckContractorCases({
        {"no related contractor", withLinks({Link(2, R::rlPayer), Link(0, R::rlPayer)}), K::skError, F::cfLinks, 1,
         "Powiązanie nr 2: wybierz kontrahenta."},
        {"linked to itself", withLinks({Link(1, R::rlPayer)}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: kontrahent nie może być powiązany sam ze sobą."},
        {"seller-side role", withLinks({Link(2, R::rlIssuer)}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: rola \"Wystawca faktury (rola 5)\" nie może być ustawieniem kontrahenta - role 8 i 10 "
         "wybiera się przez kontrahenta nadrzędnego, a role 3, 5, 7, 9 dotyczą sprzedawcy."},
        {"parent role", withLinks({Link(2, R::rlJstRecipient)}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: rola \"JST - odbiorca (rola 8)\" nie może być ustawieniem kontrahenta - role 8 i 10 "
         "wybiera się przez kontrahenta nadrzędnego, a role 3, 5, 7, 9 dotyczą sprzedawcy."},
        {"other role without description", withLinks({Link(2, R::rlOther, "  ")}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: opisz rolę podmiotu (OpisRoli)."},
        {"description too long",
         [](TContractor& c) { c.Links = {Link(2, R::rlOther)}; c.Links[0].OtherRoleDescription = QString(257, u'o'); },
         K::skError, F::cfLinks, 0, "Powiązanie nr 1: opis roli może mieć najwyżej 256 znaków."},
        {"share above 100", withLinks({Link(2, R::rlAdditionalBuyer, "", true, 100.5)}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: udział musi mieścić się w zakresie 0-100%."},
        {"share below 0", withLinks({Link(2, R::rlAdditionalBuyer, "", true, -1)}), K::skError, F::cfLinks, 0,
         "Powiązanie nr 1: udział musi mieścić się w zakresie 0-100%."},
        {"same contractor and role", withLinks({Link(2, R::rlPayer), Link(3, R::rlPayer), Link(2, R::rlPayer)}),
         K::skError, F::cfLinks, 2, "Powiązanie nr 3: Firma B występuje już w tej roli."},
        {"other roles differing only in case and spacing",
         withLinks({Link(2, R::rlOther, "Agent celny"), Link(2, R::rlOther, " AGENT   celny ")}), K::skError,
         F::cfLinks, 1, "Powiązanie nr 2: Firma B występuje już w tej roli."},
        {"other roles with different descriptions",
         withLinks({Link(2, R::rlOther, "Agent celny"), Link(2, R::rlOther, "Pełnomocnik")}), K::skSuccess,
         F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
        {"same contractor in two roles", withLinks({Link(2, R::rlPayer), Link(2, R::rlFactor)}), K::skSuccess,
         F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
        {"shares 60 and 50",
         withLinks({Link(2, R::rlAdditionalBuyer, "", true, 60), Link(3, R::rlAdditionalBuyer, "", true, 50)}),
         K::skError, F::cfLinks, -1,
         "Suma udziałów dodatkowych nabywców (110%) przekracza 100% - resztę do 100% ma nabywca z faktury."},
        {"shares 60 and 40",
         withLinks({Link(2, R::rlAdditionalBuyer, "", true, 60), Link(3, R::rlAdditionalBuyer, "", true, 40)}),
         K::skSuccess, F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
        {"thirds summing to exactly 100 at six decimals",
         withLinks({Link(2, R::rlAdditionalBuyer, "", true, 33.333333), Link(3, R::rlAdditionalBuyer, "", true, 33.333333),
                    Link(4, R::rlAdditionalBuyer, "", true, 33.333334)}),
         K::skSuccess, F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
        {"a share of a payer does not count",
         withLinks({Link(2, R::rlAdditionalBuyer, "", true, 60), Link(3, R::rlPayer, "", true, 50)}), K::skSuccess,
         F::cfNone, -1, "Dane kompletne dla KSeF (FA(3))."},
    });
}

// An invoice takes at most 100 third parties. A parent moves the contractor itself among them, so
// it uses up one of those places.
TEST(ContractorValidation, LinkCountLimit)
{
    // Two functions are nested: the outer one fixes whether there is a parent, and the inner one
    // has the form that a table row expects.
    auto hundredLinks = [](bool AParent) {
        return [AParent](TContractor& c) {
            // The numbers 100 to 199 are all different and avoid both 1 and 50, so neither the
            // duplicate rule nor the rule on self-links can answer before the limit does.
            for (int i = 0; i < 100; ++i)
                c.Links.append(Link(100 + i, TPartyRole::rlPayer));
            if (AParent)
                SetParent(c, TContractorRelation::crRecipient);
        };
    };
    // With a parent, 100 + 1 = 101 is one too many, and the result points at the last link,
    // position 99. Without a parent the same 100 links pass.
    CheckContractorCases({
        {"100 links and a parent", hundredLinks(true), K::skError, F::cfLinks, 99,
         "Faktura może mieć najwyżej 100 podmiotów trzecich - usuń część powiązań."},
        {"100 links without a parent", hundredLinks(false), K::skSuccess, F::cfNone, -1,
         "Dane kompletne dla KSeF (FA(3))."},
        {"101 links without a parent",
         [&](TContractor& c) {
             // Reuses the change from above by calling the function it returns at once; the extra
             // link then makes 101.
             hundredLinks(false)(c);
             // The new link stands at position 100, which is the one the result must name.
             c.Links.append(Link(7, TPartyRole::rlFactor));
         },
         K::skError, F::cfLinks, 100, "Faktura może mieć najwyżej 100 podmiotów trzecich - usuń część powiązań."},
    });
}

// Account rules follow the pattern of the links: the first faulty account is named by position,
// and rules that compare accounts name the later one.
TEST(ContractorValidation, ContractorAccounts)
{
    // Copies the accounts into the returned function for the same reason as the links, so that a
    // row keeps its own data.
    auto withAccounts = [](std::initializer_list<TContractorBankAccount> AAccounts) {
        return [accounts = TContractorBankAccounts(AAccounts)](TContractor& c) { c.BankAccounts = accounts; };
    };
    // The number is a valid one, so the check gets as far as the SWIFT code, which has four
    // characters where 8 or 11 are needed.
    TContractorBankAccount badSwift = Account(KValidNrb);
    badSwift.Swift = ValidationText("WBKP");
    // Numbers and currencies are compared after normalisation. The spaced copy of the first number
    // is found as a duplicate at position 2, past a different account, and "EUR" and "eur" count
    // as one currency. One default account is allowed for each currency, so PLN and EUR may both
    // have one.
    CheckContractorCases({
        {"empty number", withAccounts({Account(KValidNrb), Account(" ")}), K::skError, F::cfBankAccounts, 1,
         "Rachunek nr 2: wpisz numer rachunku."},
        {"wrong check digits", withAccounts({Account("61109010140000071219812875")}), K::skError, F::cfBankAccounts, 0,
         "Rachunek nr 1: numer 61 1090 1014 0000 0712 1981 2875 jest niepoprawny - sprawdź cyfry."},
        {"currency", withAccounts({Account(KValidNrb, "zł")}), K::skError, F::cfBankAccounts, 0,
         "Rachunek nr 1: waluta musi być kodem ISO, np. PLN, EUR."},
        {"SWIFT", withAccounts({badSwift}), K::skError, F::cfBankAccounts, 0,
         "Rachunek nr 1: kod SWIFT ma 8 lub 11 znaków, np. WBKPPLPP."},
        {"same number twice",
         withAccounts({Account(KValidNrb), Account(KValidIban), Account("61 1090 1014 0000 0712 1981 2874")}),
         K::skError, F::cfBankAccounts, 2, "Rachunek 61 1090 1014 0000 0712 1981 2874 występuje na liście dwa razy."},
        {"two defaults in EUR and eur",
         withAccounts({Account(KValidIban, "EUR", true), Account("DE02120300000000202051", "eur", true)}), K::skError,
         F::cfBankAccounts, 1, "Waluta EUR ma więcej niż jeden rachunek domyślny."},
        {"defaults in PLN and EUR",
         withAccounts({Account(KValidNrb, "PLN", true), Account(KValidIban, "EUR", true)}), K::skSuccess, F::cfNone,
         -1, "Dane kompletne dla KSeF (FA(3))."},
    });
}

// These contractors have no errors, so the weaker results can appear. Rows that meet two
// conditions at once fix which of them wins.
TEST(ContractorValidation, ContractorWarningsInformationAndSuccess)
{
    // A valid number with a negative white-list result: enough for a warning, but not an error
    // that would stop the user from saving.
    TContractorBankAccount notListed = Account(KValidNrb);
    notListed.WhiteListStatus = TWhiteListStatus::wlNotListed;
    CheckContractorCases({
        {"account not on the white list",
         [&](TContractor& c) {
             // Two warnings apply here, the account and the VAT status set in the next line. The
             // account wins, and its position is 1 because a correct account stands before it.
             c.BankAccounts = {Account(KValidIban, "EUR"), notListed};
             c.VatStatus = TVatStatus::vsNotRegistered;
         },
         K::skWarning, F::cfBankAccounts, 1,
         "Rachunek 61 1090 1014 0000 0712 1981 2874 nie figuruje na białej liście. Przy płatności powyżej 15 000 zł "
         "grozi utrata kosztu podatkowego."},
        {"not registered for VAT",
         [](TContractor& c) {
             // The status with its date gives one message. The date is written as day, month and
             // year, so 7 March 2025 becomes 07.03.2025.
             c.VatStatus = TVatStatus::vsNotRegistered;
             c.VatStatusDate = EncodeDate(2025, 3, 7);
         },
         K::skWarning, F::cfTaxId, -1,
         "Status VAT: Niezarejestrowany w VAT (sprawdzono 07.03.2025). Sprawdź dane przed wystawieniem faktury."},
        {"EU number not valid in VIES",
         [](TContractor& c) {
             // The same status as in the row above, but for an EU number the text speaks of VIES.
             c.TaxIdType = TTaxIdType::tiEuVat;
             c.TaxIdCountry = ValidationText("DE");
             c.TaxId = ValidationText("123456789");
             c.VatStatus = TVatStatus::vsNotRegistered;
             c.VatStatusDate = EncodeDate(2025, 3, 7);
         },
         K::skWarning, F::cfTaxId, -1,
         "Status VAT: Numer nieważny w VIES (sprawdzono 07.03.2025). Sprawdź dane przed wystawieniem faktury."},
        {"consumer",
         [](TContractor& c) {
             // The leftover number causes no error, because normalisation clears the identifier of
             // a consumer.
             c.TaxIdType = TTaxIdType::tiNone;
             c.TaxId = ValidationText("anything");
         },
         K::skInfo, F::cfNone, -1,
         "Konsument: faktura trafi do KSeF z BrakID=1, a nabywca dostanie ją poza KSeF (np. PDF z kodem QR)."},
        {"consumer with an account not on the white list",
         [&](TContractor& c) {
             // A consumer would get the information text, but the warning about the account is
             // stronger and takes its place.
             c.TaxIdType = TTaxIdType::tiNone;
             c.BankAccounts = {notListed};
         },
         K::skWarning, F::cfBankAccounts, 0,
         "Rachunek 61 1090 1014 0000 0712 1981 2874 nie figuruje na białej liście. Przy płatności powyżej 15 000 zł "
         "grozi utrata kosztu podatkowego."},
        {"recipient", [](TContractor& c) { SetParent(c, TContractorRelation::crRecipient); }, K::skSuccess, F::cfNone,
         -1,
         "Dane kompletne. Na fakturze nabywcą będzie Gmina X, a ten kontrahent trafi do Podmiot3 jako odbiorca "
         "(rola 2)."},
        {"JST unit with an internal id",
         [](TContractor& c) {
             // The parent makes the internal identifier acceptable; the same number without a
             // parent was an error earlier. The order of these lines does not matter, as the check
             // runs after the whole change.
             SetParent(c, TContractorRelation::crJstUnit);
             c.TaxIdType = TTaxIdType::tiInternal;
             c.TaxId = ValidationText("1234563218-00001");
         },
         K::skSuccess, F::cfNone, -1,
         "Dane kompletne. Na fakturze nabywcą będzie Gmina X (JST=1), a ten kontrahent trafi do Podmiot3 z rolą 8."},
        {"VAT group member", [](TContractor& c) { SetParent(c, TContractorRelation::crVatGroupMember); },
         K::skSuccess, F::cfNone, -1,
         "Dane kompletne. Na fakturze nabywcą będzie Gmina X (GV=1), a ten kontrahent trafi do Podmiot3 z rolą 10."},
    });
}

// The dialog checks one account against the list it will join. The account's Id tells an edit of a
// listed account from a second entry with the same number.
TEST(ContractorValidation, BankAccountDialog)
{
    // This account stands for one already stored. The second account in the list keeps its default
    // Id.
    TContractorBankAccount saved = Account(KValidNrb);
    saved.Id = 7;
    const TContractorBankAccounts list = {saved, Account(KValidIban, "EUR")};
    // The same number written with spaces and the same Id 7. It must pass, or saving an unchanged
    // account would be refused as its own duplicate.
    TContractorBankAccount edited = Account("61 1090 1014 0000 0712 1981 2874");
    edited.Id = 7;
    TContractorBankAccount notListed = Account("DE02120300000000202051", "EUR");
    notListed.WhiteListStatus = TWhiteListStatus::wlNotListed;
    // The number is already listed under another Id, yet the SWIFT error is expected, so the check
    // of the fields comes before the search for duplicates. The code has seven characters.
    TContractorBankAccount badSwift = Account(KValidNrb);
    badSwift.Swift = ValidationText("wbkpplp");
    // A number that is not in the list, so only the length of the name, 257 against 256, can fail.
    TContractorBankAccount longName = Account("DE02120300000000202051");
    longName.BankName = QString(257, u'b');
    TContractorBankAccount longDescription = Account("DE02120300000000202051");
    longDescription.Description = QString(257, u'd');
    // The rows hold finished accounts and not changes, because the dialog check needs no
    // contractor around the account.
    const struct {
        const char* Title;
        TContractorBankAccount Account;
        TStatusKind Kind;
        TContractorField Field;
        const char* Message;
    } cases[] = {
        {"empty", Account("  "), K::skError, F::cfAccountNumber, "Wpisz numer rachunku."},
        {"check digits", Account("DE89370400440532013001"), K::skError, F::cfAccountNumber,
         "Numer DE89 3704 0044 0532 0130 01 jest niepoprawny - sprawdź cyfry (suma kontrolna IBAN / NRB)."},
        {"currency", Account(KValidIban, ""), K::skError, F::cfAccountCurrency,
         "Wybierz walutę rachunku (kod ISO, np. PLN, EUR)."},
        {"SWIFT", badSwift, K::skError, F::cfAccountSwift, "Kod SWIFT ma 8 lub 11 znaków, np. WBKPPLPP."},
        {"bank name", longName, K::skError, F::cfAccountBankName, "Nazwa banku może mieć najwyżej 256 znaków."},
        {"description", longDescription, K::skError, F::cfAccountDescription,
         "Opis rachunku może mieć najwyżej 256 znaków."},
        {"unsaved copy of a listed account", Account(" 6110 9010140000071219812874 "), K::skError, F::cfAccountNumber,
         "Rachunek 61 1090 1014 0000 0712 1981 2874 jest już na liście rachunków kontrahenta."},
        {"the edited account itself", edited, K::skSuccess, F::cfNone, "Dane rachunku są poprawne."},
        {"not on the white list", notListed, K::skWarning, F::cfAccountNumber,
         "Rachunek nie figuruje na białej liście. Przy płatności powyżej 15 000 zł grozi utrata kosztu podatkowego."},
    };
    // The list is the same for every row and is never changed by the check, so the rows do not
    // depend on their order.
    for (const auto& c : cases) {
        const TValidationResult r = ValidateBankAccount(c.Account, list);
        EXPECT_EQ(r.Kind, c.Kind) << c.Title;
        EXPECT_EQ(r.Field, c.Field) << c.Title;
        // The dialog shows a single account, so there is no position to report, even for a
        // duplicate. The field alone tells where to put the cursor.
        EXPECT_EQ(r.AccountIndex, -1) << c.Title;
        EXPECT_EQ(r.Message, ValidationText(c.Message)) << c.Title;
    }
}

// Applies the link rules to one link before it enters the list, with fields of the dialog in place
// of a position. Whatever depends on other links is worked out as if the link were already added
// or replaced.
TEST(ContractorValidation, LinkDialog)
{
    using R = TPartyRole;
    // The list offers one link for each rule that compares: a role without a description, an
    // rlOther with one, and a buyer who already holds 70 percent.
    TContractorLinks list = {Link(2, R::rlPayer), Link(3, R::rlOther, "Agent celny"),
                             Link(4, R::rlAdditionalBuyer, "", true, 70)};
    // Gives the links the Ids 10, 11 and 12. The edited links below reuse 10 and 12 to mean the
    // same entries.
    for (int i = 0; i < list.size(); ++i)
        list[i].Id = 10 + i;
    // Equal to the first link in everything including the Id, so it must not count as a duplicate
    // of itself. The row "duplicate" has the same data without the Id and fails.
    TContractorLink editedPayer = Link(2, R::rlPayer);
    editedPayer.Id = 10;
    // The new 100 takes the place of the old 70, so the total is 100 and passes. Counting both
    // would give 170.
    TContractorLink editedBuyer = Link(4, R::rlAdditionalBuyer, "", true, 100);
    editedBuyer.Id = 12;
    TContractorLink longDescription = Link(5, R::rlOther);
    longDescription.OtherRoleDescription = QString(257, u'o');
    // A new buyer with 30.5 next to the listed 70 gives 100.5, which is refused and shown with a
    // decimal comma. The list is held by pointer, so every row looks at the same one without
    // copying it.
    const struct {
        const char* Title;
        TContractorLink Link;
        bool HasParent;
        const TContractorLinks* Links;
        TStatusKind Kind;
        TContractorField Field;
        const char* Message;
    } cases[] = {
        {"no related", Link(0, R::rlPayer), false, &list, K::skError, F::cfLinkRelated,
         "Wybierz kontrahenta powiązanego."},
        {"itself", Link(1, R::rlPayer), false, &list, K::skError, F::cfLinkRelated,
         "Kontrahent nie może być powiązany sam ze sobą."},
        {"role 10", Link(5, R::rlVatGroupRecipient), false, &list, K::skError, F::cfLinkRole,
         "Rola \"Członek grupy VAT - odbiorca (rola 10)\" nie może być ustawieniem kontrahenta - role 8 i 10 wybiera "
         "się przez kontrahenta nadrzędnego, a role 3, 5, 7, 9 dotyczą sprzedawcy."},
        {"no description", Link(5, R::rlOther), false, &list, K::skError, F::cfLinkDescription,
         "Opisz rolę podmiotu (OpisRoli)."},
        {"long description", longDescription, false, &list, K::skError, F::cfLinkDescription,
         "Opis roli może mieć najwyżej 256 znaków."},
        {"share", Link(5, R::rlAdditionalBuyer, "", true, 101), false, &list, K::skError, F::cfLinkShare,
         "Udział musi mieścić się w zakresie 0-100%."},
        {"duplicate", Link(2, R::rlPayer), false, &list, K::skError, F::cfLinkRelated,
         "Firma B występuje już w powiązaniach w tej roli."},
        {"duplicate other role by case", Link(3, R::rlOther, "AGENT  CELNY"), false, &list, K::skError,
         F::cfLinkRelated, "Firma B występuje już w powiązaniach w tej roli."},
        {"edited link is not its own duplicate", editedPayer, false, &list, K::skSuccess, F::cfNone,
         "Dane powiązania są poprawne."},
        {"shares above 100", Link(5, R::rlAdditionalBuyer, "", true, 30.5), false, &list, K::skError, F::cfLinkShare,
         "Suma udziałów dodatkowych nabywców (100,5%) przekracza 100% - resztę do 100% ma nabywca z faktury."},
        {"edited share replaces its old value", editedBuyer, false, &list, K::skSuccess, F::cfNone,
         "Dane powiązania są poprawne."},
        {"new other role", Link(3, R::rlOther, "Pełnomocnik"), true, &list, K::skSuccess, F::cfNone,
         "Dane powiązania są poprawne."},
    };
    for (const auto& c : cases) {
        // The second argument is the number of the contractor being edited. It matches Link(1,
        // ...) in the row "itself", which is how a link to oneself is recognised.
        const TValidationResult r = ValidateLink(c.Link, 1, c.HasParent, *c.Links);
        EXPECT_EQ(r.Kind, c.Kind) << c.Title;
        EXPECT_EQ(r.Field, c.Field) << c.Title;
        EXPECT_EQ(r.AccountIndex, -1) << c.Title;
        EXPECT_EQ(r.Message, ValidationText(c.Message)) << c.Title;
    }

    // A separate list for the limit of 100 third parties. Its numbers 100 to 197 are all different
    // and do not include 5, so the duplicate rule stays silent.
    TContractorLinks many;
    for (int i = 0; i < 98; ++i)
        many.append(Link(100 + i, R::rlPayer));
    EXPECT_TRUE(ValidateLink(Link(5, R::rlPayer), 1, true, many).Kind == K::skSuccess); // 98 + parent + 1 = 100
    // The next call counts 99 links, the parent and the new link, 101 in all, and has to fail.
    many.append(Link(300, R::rlPayer));
    const TValidationResult r = ValidateLink(Link(5, R::rlPayer), 1, true, many);
    EXPECT_EQ(r.Field, F::cfLinkRelated);
    EXPECT_EQ(r.Message, ValidationText("Faktura może mieć najwyżej 100 podmiotów trzecich - usuń część powiązań."));
    // The same list without a parent: 99 + 1 = 100, which is still allowed. Only the flag differs
    // from the failing call.
    EXPECT_EQ(ValidateLink(Link(5, R::rlPayer), 1, false, many).Kind, K::skSuccess);
}

// MakeValidationResult fills the four parts at once, and Clear must bring back each of them.
TEST(ContractorValidation, ResultHelpers)
{
    TValidationResult r = MakeValidationResult(K::skError, F::cfEmail, ValidationText("x"), 3);
    EXPECT_TRUE(r.IsError());
    EXPECT_EQ(r.AccountIndex, 3);
    // After Clear the result reads as a success with no field, position -1 and no text. A part
    // left behind would point the user at an old fault.
    r.Clear();
    EXPECT_FALSE(r.IsError());
    EXPECT_EQ(r.Kind, K::skSuccess);
    EXPECT_EQ(r.Field, F::cfNone);
    EXPECT_EQ(r.AccountIndex, -1);
    EXPECT_TRUE(r.Message.isEmpty());
}
