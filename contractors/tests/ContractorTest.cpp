/*
 * Runs the contractor record's functions over tables of typed input and wanted output:
 * normalisation, database codes, display texts, list lookups, country tables and the split of EU
 * VAT numbers. Records that need defaults come from NewContractor, and S decodes the UTF-8
 * literals, so Polish letters compare correctly. The list of NIPs active in VIES is shared by the
 * whole process, so the tests that set it hold a ViesListGuard and leave it empty for the next
 * test. One test also replaces that list while other threads read it, and its steps depend on a
 * strict order of turns.
 */
#include "contractors/uContractor.h"

#include "platform/rtl/Exception.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Decodes a literal as UTF-8. Inputs and expected values go through the same decoding, so a text
// such as "Długa" is compared by characters and not by bytes.
QString S(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// InitContractor supplies the defaults that the first test lists, such as tiNip and country PL. A
// bare TContractor does not stand for a new contractor; the array test uses one only to carry a
// few fields.
TContractor NewContractor()
{
    TContractor c;
    InitContractor(c);
    return c;
}

// Restores an empty VIES list whatever a test left behind.
struct ViesListGuard {
    // Clearing in a destructor also covers a test that leaves early through a failed ASSERT or an
    // exception. A list left filled would make DisplayTaxId add "PL" in a later test that expects
    // the bare number.
    ~ViesListGuard() { ClearViesActiveNips(); }
};

} // namespace

// Normalising a fresh record must be neutral: the defaults stay, and nothing is made up for a
// field the user has not filled in.
TEST(Contractor, InitThenNormalizeKeepsDefaultsAndEmptyTexts)
{
    const TContractor c = NormalizeContractor(NewContractor());
    EXPECT_EQ(c.TaxIdType, TTaxIdType::tiNip);
    EXPECT_EQ(c.Address.CountryCode, "PL");
    EXPECT_EQ(c.CorrespondenceAddress.CountryCode, "PL");
    EXPECT_EQ(c.Source, TContractorSource::csManual);
    EXPECT_TRUE(c.IsActive);
    // The loop streams the offending text on failure, because the field's name is lost once the
    // values are copied into the list.
    for (const QString& t : {c.ShortName, c.Name, c.TaxIdCountry, c.TaxId, c.Eori, c.Regon, c.Email, c.DocumentEmail,
                             c.Phone, c.CustomerNo, c.Notes, c.Address.Line1, c.Address.Line2, c.Address.Gln})
        EXPECT_TRUE(t.isEmpty()) << t.toStdString();
    EXPECT_TRUE(c.BankAccounts.isEmpty());
    EXPECT_TRUE(c.Links.isEmpty());
}

// These helpers are the building blocks of the record tests below, so a failure here usually
// explains failures there.
TEST(Contractor, TextNormalisation)
{
    // The spaces, the dashes and the letters "pl" all go, which leaves the ten digits.
    EXPECT_EQ(NormalizeNip(S(" pl 123-456-32-18 ")), "1234563218");
    EXPECT_EQ(NormalizeNip(S("PL1234563218")), "1234563218");
    // A text with no digit gives an empty NIP and no error; refusing it is left to validation.
    EXPECT_EQ(NormalizeNip(S("brak")), "");
    EXPECT_EQ(FormatNipDashed(S("1234563218")), "123-456-32-18");
    // Dashes are placed as 3-3-2-2 only when there are ten digits. "12-345" has five, so it comes
    // back as typed and a half-typed number is not distorted.
    EXPECT_EQ(FormatNipDashed(S("12-345")), "12-345");
    // Tabs, line breaks and the control character 0x01 must not survive: each run shrinks to one
    // space and the ends are trimmed. "Sp.\x01 z" therefore gives "Sp. z" with a single space.
    EXPECT_EQ(CollapseWhitespace(S("\t  Firma \n\r  Sp.\x01 z o.o.  ")), "Firma Sp. z o.o.");
    EXPECT_EQ(RemoveWhitespace(S(" a b\tc\n")), "abc");
    EXPECT_EQ(KeepDigits(S("a1-2 3")), "123");
    // Comma, semicolon and line break all separate addresses. The empty piece between the two
    // semicolons is dropped, and the rest is joined with "; ".
    EXPECT_EQ(NormalizeDocumentEmails(S("a@x.pl, b@x.pl;;c@x.pl\nd@x.pl")), "a@x.pl; b@x.pl; c@x.pl; d@x.pl");
    // Nothing but separators must give an empty text, not a lone "; ", or the field would look
    // filled in.
    EXPECT_EQ(NormalizeDocumentEmails(S(" ; ,")), "");
}

// The kind of identifier decides what happens to the country and the number, so every kind has at
// least one row.
TEST(Contractor, NormalizeContractorByTaxIdType)
{
    // An EU number loses a prefix that names its own country, and EL and GR count as the same one:
    // GR with "el123456789" gives "123456789", while the country stays GR. A foreign prefix stays,
    // as in FR with "DE123". The kind tiOther only collapses spaces, tiInternal removes them, and
    // tiNone clears both fields.
    const struct {
        TTaxIdType Type;
        const char* Country;
        const char* TaxId;
        const char* WantCountry;
        const char* WantTaxId;
    } cases[] = {
        {TTaxIdType::tiNip, "PL", " pl 123-456-32-18 ", "", "1234563218"},
        {TTaxIdType::tiEuVat, "de", "de 123 456 789", "DE", "123456789"},
        {TTaxIdType::tiEuVat, "GR", "el123456789", "GR", "123456789"},
        {TTaxIdType::tiEuVat, "EL", "EL", "EL", "EL"}, // the prefix alone is kept
        {TTaxIdType::tiEuVat, "FR", "DE123", "FR", "DE123"},
        {TTaxIdType::tiOther, "us", "  12  34 ", "US", "12 34"},
        {TTaxIdType::tiNone, "DE", "123", "", ""},
        {TTaxIdType::tiInternal, "PL", " 1112223332 - 00001", "", "1112223332-00001"},
    };
    for (const auto& c : cases) {
        TContractor k = NewContractor();
        k.TaxIdType = c.Type;
        k.TaxIdCountry = S(c.Country);
        k.TaxId = S(c.TaxId);
        // Set on every row, although it belongs to a NIP only. The other kinds must therefore
        // clear the flag and the date, so that no VIES result survives a change of kind.
        k.ViesActive = true;
        k.ViesDate = 45000;
        const TContractor n = NormalizeContractor(k);
        EXPECT_EQ(n.TaxIdCountry, S(c.WantCountry)) << c.TaxId;
        EXPECT_EQ(n.TaxId, S(c.WantTaxId)) << c.TaxId;
        EXPECT_EQ(n.ViesActive, c.Type == TTaxIdType::tiNip) << c.TaxId;
        EXPECT_EQ(n.ViesDate, c.Type == TTaxIdType::tiNip ? 45000 : 0) << c.TaxId;
        // The caller may still be showing k in a form, so the result has to be a separate record.
        EXPECT_EQ(k.TaxId, S(c.TaxId)) << "the input is unchanged";
    }
}

// Covers the fields that do not depend on the identifier. Each one starts with untidy text, so a
// rule that is skipped shows up as a mismatch.
TEST(Contractor, NormalizeContractorOtherFields)
{
    TContractor k = NewContractor();
    k.ShortName = S("  ABC   sp. ");
    k.Eori = S(" de 47218 ");
    k.Regon = S("123-456-785");
    // The braces fill country, first line, second line and GLN in that order. A new field placed
    // between them would shift these values.
    k.Address = {S(" de "), S(" ul.  Długa 1 "), S(" 00-001\tWarszawa "), S(" 590 1234 ")};
    k.CorrespondenceAddress = {S("pl"), S("  a  "), S(""), S("")};
    k.Email = S(" a @x.pl ");
    k.Phone = S("+48 600 100 200");
    k.DocumentEmail = S("a@x.pl, b@x.pl;;c@x.pl\nd@x.pl");
    k.CustomerNo = S("  K  12 ");
    k.VatRequestId = S("  id-1 ");
    // Notes are free text and the one field here that must keep its outer spaces.
    k.Notes = S("  as typed  ");
    k.Parent.Id = 7; // without a relation the parent goes
    TContractorBankAccount a;
    a.AccountNumber = S("pl61 1090 1014");
    a.Currency = S(" eur");
    a.Swift = S("wbk pplpp");
    a.BankName = S("  Bank   X ");
    a.WhiteListRequestId = S(" r ");
    k.BankAccounts = {a};
    const TContractor n = NormalizeContractor(k);
    EXPECT_EQ(n.ShortName, "ABC sp.");
    EXPECT_EQ(n.Eori, "DE47218");
    EXPECT_EQ(n.Regon, "123456785");
    EXPECT_EQ(n.Address.CountryCode, "DE");
    EXPECT_EQ(n.Address.Line1, S("ul. Długa 1"));
    EXPECT_EQ(n.Address.Line2, "00-001 Warszawa");
    // Seven digits are too few for a GLN, yet they pass through: normalisation only tidies, and
    // the length is checked by validation.
    EXPECT_EQ(n.Address.Gln, "5901234");
    EXPECT_EQ(n.CorrespondenceAddress.CountryCode, "PL");
    EXPECT_EQ(n.CorrespondenceAddress.Line1, "a");
    EXPECT_EQ(n.Email, "a@x.pl");
    EXPECT_EQ(n.Phone, "+48600100200");
    EXPECT_EQ(n.DocumentEmail, "a@x.pl; b@x.pl; c@x.pl; d@x.pl");
    EXPECT_EQ(n.CustomerNo, "K 12");
    EXPECT_EQ(n.VatRequestId, "id-1");
    EXPECT_EQ(n.Notes, "  as typed  ");
    EXPECT_FALSE(n.Parent.IsSet());
    ASSERT_EQ(n.BankAccounts.size(), 1);
    EXPECT_EQ(n.BankAccounts[0].AccountNumber, "PL6110901014");
    EXPECT_EQ(n.BankAccounts[0].Currency, "EUR");
    EXPECT_EQ(n.BankAccounts[0].Swift, "WBKPPLPP");
    EXPECT_EQ(n.BankAccounts[0].BankName, "Bank X");
    EXPECT_EQ(n.BankAccounts[0].WhiteListRequestId, "r");
    // Checks the nested list as well: tidying the account in the result must not reach the account
    // held by the input.
    EXPECT_EQ(k.BankAccounts[0].AccountNumber, "pl61 1090 1014");

    // The same record with a relation keeps parent 7. The relation alone decides whether the
    // parent survives, not the parent's own data.
    k.Relation = TContractorRelation::crJstUnit;
    EXPECT_EQ(NormalizeContractor(k).Parent.Id, 7);
    EXPECT_TRUE(NormalizeContractor(k).HasParent());
}

// A share belongs only to an additional buyer and a description only to rlOther; normalising
// removes either from any other role tried here.
TEST(Contractor, NormalizeLink)
{
    // Shares are rounded to six decimals. 0.0000005 is half a unit of the sixth place and goes to
    // the even 0, while 0.0000015 is one and a half units and goes to 2, that is 0.000002. With
    // HasShare off, the stored 50 must become 0, so that it cannot come back later.
    const struct {
        TPartyRole Role;
        bool HasShare;
        double Share;
        bool WantShare;
        double WantValue;
        const char* WantDescription;
    } cases[] = {
        {TPartyRole::rlPayer, true, 10, false, 0, ""},
        {TPartyRole::rlAdditionalBuyer, true, 33.3333333, true, 33.333333, ""},
        {TPartyRole::rlAdditionalBuyer, true, 0.0000005, true, 0.0, ""},   // half to even
        {TPartyRole::rlAdditionalBuyer, true, 0.0000015, true, 0.000002, ""},
        {TPartyRole::rlAdditionalBuyer, false, 50, false, 0, ""},
        {TPartyRole::rlOther, true, 10, false, 0, "agent celny"},
    };
    for (const auto& c : cases) {
        TContractorLink l;
        l.Role = c.Role;
        l.HasShare = c.HasShare;
        l.Share = c.Share;
        // Each row gets a description, so the roles other than rlOther have to clear it and do not
        // pass merely because it was empty.
        l.OtherRoleDescription = S("  agent   celny ");
        const TContractorLink n = NormalizeLink(l);
        EXPECT_EQ(n.HasShare, c.WantShare) << c.Share;
        EXPECT_DOUBLE_EQ(n.Share, c.WantValue) << c.Share;
        EXPECT_EQ(n.OtherRoleDescription, S(c.WantDescription));
    }
}

// Database codes are stored data, so a changed number would misread saved records. The messages
// and names are shown to the user and are compared in full.
TEST(Contractor, EnumerationCodesAndTexts)
{
    // Each code must survive the way to the enumeration and back. The codes run from 1 to 5, while
    // the cast of 5 further down already lies outside the enumeration, so a plain cast cannot
    // replace these functions.
    for (int code = 1; code <= 5; ++code)
        EXPECT_EQ(TaxIdTypeToDb(TaxIdTypeFromDb(code)), code);
    EXPECT_EQ(TaxIdTypeFromDb(5), TTaxIdType::tiInternal);
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(PartyRoleToDb(PartyRoleFromDb(code)), code);
    // Relation codes have gaps because they equal the role numbers 0, 2, 8 and 10. Code 1 is
    // therefore an error below, though it lies inside the range.
    for (int code : {0, 2, 8, 10})
        EXPECT_EQ(RelationToDb(RelationFromDb(code)), code);
    EXPECT_EQ(VatStatusFromDb(4), TVatStatus::vsNotApplicable);
    EXPECT_EQ(WhiteListStatusFromDb(2), TWhiteListStatus::wlNotListed);
    EXPECT_EQ(PaymentMethodFromDb(7), TPaymentMethod::pmMobile);
    // The code 3 belongs to csRegistry, while the enumeration value 3 has no name below: code and
    // enumerator value differ here too.
    EXPECT_EQ(ContractorSourceToDb(TContractorSource::csRegistry), 3);
    EXPECT_EQ(ContractorSourceFromDb(1), TContractorSource::csManual);

    // The rows take the codes just outside a range, such as 0 and 6 for 1 to 5, and each message
    // must name the refused code, so that a damaged record can be traced.
    const struct {
        std::function<void()> Call;
        const char* Message;
    } errors[] = {
        {[] { TaxIdTypeFromDb(0); }, "Nieznany rodzaj identyfikatora podatkowego: 0."},
        {[] { TaxIdTypeFromDb(6); }, "Nieznany rodzaj identyfikatora podatkowego: 6."},
        {[] { PartyRoleFromDb(12); }, "Nieznana rola podmiotu trzeciego: 12."},
        {[] { PartyRoleFromDb(-1); }, "Nieznana rola podmiotu trzeciego: -1."},
        {[] { RelationFromDb(1); }, "Nieznana relacja z kontrahentem nadrzędnym: 1."},
        {[] { VatStatusFromDb(5); }, "Nieznany status VAT: 5."},
        {[] { WhiteListStatusFromDb(4); }, "Nieznany status białej listy: 4."},
        {[] { PaymentMethodFromDb(8); }, "Nieznana forma płatności: 8."},
        {[] { ContractorSourceFromDb(0); }, "Nieznane źródło danych kontrahenta: 0."},
        {[] { ContractorSourceFromDb(4); }, "Nieznane źródło danych kontrahenta: 4."},
    };
    // A try block is used in place of EXPECT_THROW because the text of the exception is checked
    // too. A call that returns normally is reported, and the loop goes on with the next row. An
    // exception of another type is not caught here and fails the test.
    for (const auto& e : errors) {
        try {
            e.Call();
            ADD_FAILURE() << "no exception: " << e.Message;
        } catch (const EArgumentOutOfRange& x) {
            EXPECT_EQ(x.Message(), S(e.Message));
        }
    }

    EXPECT_EQ(TaxIdTypeName(TTaxIdType::tiInternal), S("Identyfikator wewnętrzny (IDWew)"));
    EXPECT_EQ(PartyRoleName(TPartyRole::rlEmployee), "Pracownik (rola 11)");
    EXPECT_EQ(VatStatusName(TVatStatus::vsActive, false), "Czynny podatnik VAT");
    // The second argument switches the wording to VIES: the same status vsNotRegistered then
    // speaks of an invalid number and not of a missing registration.
    EXPECT_EQ(VatStatusName(TVatStatus::vsNotRegistered, true), S("Numer nieważny w VIES"));
    EXPECT_EQ(WhiteListStatusName(TWhiteListStatus::wlListed), S("Na liście"));
    EXPECT_EQ(PaymentMethodName(TPaymentMethod::pmMobile), S("Płatność mobilna"));
    EXPECT_EQ(ContractorSourceName(TContractorSource::csKsef), "Import z KSeF");
    EXPECT_EQ(RelationName(TContractorRelation::crVatGroupMember), S("Członek grupy VAT (rola 10)"));
    // Outside the enumerations: empty text; a hint falls back to the rlOther one.
    EXPECT_EQ(TaxIdTypeName(static_cast<TTaxIdType>(5)), "");
    // An unknown value gives an empty name and no exception, unlike the functions that read
    // database codes. Painting a list therefore cannot fail on it.
    EXPECT_EQ(PartyRoleName(static_cast<TPartyRole>(12)), "");
    EXPECT_EQ(RelationName(static_cast<TContractorRelation>(4)), "");
    EXPECT_EQ(RelationHint(static_cast<TContractorRelation>(4)), "");
    EXPECT_EQ(VatStatusName(static_cast<TVatStatus>(5), true), "");
    EXPECT_EQ(WhiteListStatusName(static_cast<TWhiteListStatus>(4)), "");
    EXPECT_EQ(PaymentMethodName(static_cast<TPaymentMethod>(8)), "");
    EXPECT_EQ(ContractorSourceName(static_cast<TContractorSource>(3)), "");
    EXPECT_EQ(PartyRoleHint(static_cast<TPartyRole>(200)), PartyRoleHint(TPartyRole::rlOther));
    // Proves that the fallback above means something: if every role had the same hint, that
    // comparison would pass as well.
    EXPECT_NE(PartyRoleHint(TPartyRole::rlFactor), PartyRoleHint(TPartyRole::rlOther));
}

// Ties three things together that must change as one: the relation to a parent, the role it gives
// the contractor on the invoice, and the JST and GV markers.
TEST(Contractor, RolesAndRelations)
{
    // A marker is 1 only for its own relation and 2 otherwise. A unit of a JST thus gives JST 1
    // and GV 2, and a member of a VAT group the reverse.
    const struct {
        TContractorRelation Relation;
        TPartyRole Role;
        int Jst;
        int Gv;
    } relations[] = {
        {TContractorRelation::crNone, TPartyRole::rlOther, 2, 2},
        {TContractorRelation::crRecipient, TPartyRole::rlRecipient, 2, 2},
        {TContractorRelation::crJstUnit, TPartyRole::rlJstRecipient, 1, 2},
        {TContractorRelation::crVatGroupMember, TPartyRole::rlVatGroupRecipient, 2, 1},
    };
    for (const auto& r : relations) {
        EXPECT_EQ(RelationRole(r.Relation), r.Role);
        // The stored relation code is the role number itself: crJstUnit is saved as 8, the value
        // of rlJstRecipient.
        EXPECT_EQ(RelationToDb(r.Relation), static_cast<int>(r.Role));
        EXPECT_EQ(RelationJstMarker(r.Relation), r.Jst);
        EXPECT_EQ(RelationGvMarker(r.Relation), r.Gv);
        // crNone is left out because it maps to rlOther but has a hint of its own, checked after
        // the loop.
        if (r.Relation != TContractorRelation::crNone) {
            EXPECT_EQ(RelationHint(r.Relation), PartyRoleHint(r.Role));
        }
    }
    EXPECT_TRUE(RelationHint(TContractorRelation::crNone).startsWith(S("Kontrahent samodzielny jest nabywcą")));

    for (int code = 0; code <= 11; ++code) {
        const auto role = static_cast<TPartyRole>(code);
        // The twelve roles fall into three groups: these six can be set on a link, 8 and 10 come
        // only from a parent, and 3, 5, 7 and 9 fit neither. Adding a role to the set without a
        // thought for the parent roles would break the split.
        const bool linkRole = code == 0 || code == 1 || code == 2 || code == 4 || code == 6 || code == 11;
        EXPECT_EQ(ContractorLinkRoles.Contains(role), linkRole) << code;
        EXPECT_EQ(PartyRoleAllowsShare(role), code == 4) << code;
        EXPECT_EQ(IsParentRole(role), code == 8 || code == 10) << code;
    }
}

// An account is grouped for reading but stays stored as typed or normalised, so the display text
// is worked out on each call.
TEST(Contractor, BankAccountDisplay)
{
    // Twenty-six bare digits are shown as two check digits and then groups of four. Other texts
    // are cut in fours from the start, so "123456" gives "1234 56". Domestic means those 26
    // digits, with or without PL in front.
    const struct {
        const char* Typed;
        const char* Display;
        bool Domestic;
    } cases[] = {
        {"pl61 1090 1014 0000 0712 1981 2874", "PL61 1090 1014 0000 0712 1981 2874", true},
        {"61109010140000071219812874", "61 1090 1014 0000 0712 1981 2874", true},
        {"de89 3704 0044 0532 0130 00", "DE89 3704 0044 0532 0130 00", false},
        {"123456", "1234 56", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        TContractorBankAccount a;
        a.AccountNumber = S(c.Typed);
        EXPECT_EQ(a.DisplayNumber(), S(c.Display)) << c.Typed;
        EXPECT_EQ(a.IsDomestic(), c.Domestic) << c.Typed;
    }
}

// Joined texts must not leave a stray comma, a double space or empty brackets when a part is
// missing.
TEST(Contractor, AddressAndParentTexts)
{
    TContractorAddress a{S("PL"), S("  ul. Długa  1 "), S(" 00-001 Warszawa "), S("")};
    EXPECT_EQ(a.Text(), S("ul. Długa 1, 00-001 Warszawa"));
    // A line of spaces counts as missing, so the comma goes together with it.
    a.Line1 = S("  ");
    EXPECT_EQ(a.Text(), "00-001 Warszawa");
    EXPECT_FALSE(a.IsEmpty());
    a.Line2 = S("\t");
    // The country code is still PL here. A country alone does not make an address, which matters
    // because new records start with PL.
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Text(), "");

    // The brackets hold a dashed NIP, an EU number with its country, or the bare number for other
    // kinds, and they vanish for tiNone. An empty short name falls back to the full name, as the
    // EU row shows.
    const struct {
        TTaxIdType Type;
        const char* Country;
        const char* TaxId;
        const char* ShortName;
        const char* DisplayName;
        const char* DisplayShortName;
    } cases[] = {
        {TTaxIdType::tiNip, "", "1234563218", " ABC ", "ABC Sp. z o.o. (NIP 123-456-32-18)", "ABC (NIP 123-456-32-18)"},
        {TTaxIdType::tiEuVat, "DE", "123456789", "", "ABC Sp. z o.o. (VAT UE DE123456789)",
         "ABC Sp. z o.o. (VAT UE DE123456789)"},
        {TTaxIdType::tiOther, "US", "12-34", "ABC", "ABC Sp. z o.o. (12-34)", "ABC (12-34)"},
        {TTaxIdType::tiInternal, "", "1112223332-00001", "ABC", "ABC Sp. z o.o. (1112223332-00001)",
         "ABC (1112223332-00001)"},
        {TTaxIdType::tiNone, "", "", "ABC", "ABC Sp. z o.o.", "ABC"},
    };
    for (const auto& c : cases) {
        TContractorParent p;
        p.Id = 3;
        p.Name = S("ABC Sp. z o.o.");
        p.ShortName = S(c.ShortName);
        p.TaxIdType = c.Type;
        p.TaxIdCountry = S(c.Country);
        p.TaxId = S(c.TaxId);
        EXPECT_EQ(p.DisplayName(), S(c.DisplayName));
        EXPECT_EQ(p.DisplayShortName(), S(c.DisplayShortName));
    }
    TContractorParent p;
    // A new parent has no Id and counts as not chosen, whatever its other fields hold.
    EXPECT_FALSE(p.IsSet());
}

TEST(Contractor, TaxIdTexts)
{
    // Needed because the end of this test fills the shared list.
    ViesListGuard guard;
    // A NIP active in VIES is shown as "PL1234563218" without dashes, but the text with the name
    // keeps the bare digits in both cases. GR is written as EL in the text. A number that already
    // starts with its country, such as "US12-34", does not get the prefix twice.
    const struct {
        TTaxIdType Type;
        const char* Country;
        const char* TaxId;
        bool Vies;
        const char* TaxIdText;
        const char* NameWithTaxId;
    } cases[] = {
        {TTaxIdType::tiNip, "", "1234563218", false, "NIP 123-456-32-18", "Firma (NIP 1234563218)"},
        {TTaxIdType::tiNip, "", "1234563218", true, "NIP PL1234563218", "Firma (NIP 1234563218)"},
        {TTaxIdType::tiEuVat, "DE", "123456789", false, "VAT UE DE123456789", "Firma (VAT UE DE123456789)"},
        {TTaxIdType::tiEuVat, "GR", "123456789", false, "VAT UE EL123456789", "Firma (VAT UE EL123456789)"},
        {TTaxIdType::tiOther, "US", "12-34", false, "US 12-34", "Firma (US 12-34)"},
        {TTaxIdType::tiOther, "us", "US12-34", false, "US12-34", "Firma (US12-34)"},
        {TTaxIdType::tiInternal, "", "1112223332-00001", false, "IDWew 1112223332-00001",
         "Firma (IDWew 1112223332-00001)"},
        {TTaxIdType::tiNone, "", "", false, "bez identyfikatora", "Firma"},
    };
    for (const auto& c : cases) {
        TContractor k = NewContractor();
        k.Name = S("  Firma ");
        k.TaxIdType = c.Type;
        k.TaxIdCountry = S(c.Country);
        k.TaxId = S(c.TaxId);
        k.ViesActive = c.Vies;
        EXPECT_EQ(k.TaxIdText(), S(c.TaxIdText)) << c.TaxId;
        EXPECT_EQ(ContractorNameWithTaxId(k), S(c.NameWithTaxId)) << c.TaxId;
    }

    // EU numbers lose their spaces and gain a prefix. Elsewhere a number that already begins with
    // its country code stays as typed, as "CHE-123" does for CH, and otherwise the code goes in
    // front. PL is added only when the flag is set and there are ten digits, so "12345" stays
    // bare.
    const struct {
        const char* Country;
        const char* TaxId;
        bool PlPrefix;
        const char* Want;
    } formats[] = {
        {"", "", true, ""},
        {"de", "de 123 456 789", false, "DE123456789"},
        {"DE", "123 456 789", false, "DE123456789"},
        {"gr", "123456789", false, "EL123456789"},
        {"US", "us 12-34", false, "us 12-34"},
        {"CH", "CHE-123", false, "CHE-123"},
        {"NO", " 987  654 ", false, "NO 987 654"},
        {"", "123-456-32-18", true, "PL1234563218"},
        {"pl", "123-456-32-18", false, "123-456-32-18"},
        {"PL", "12345", true, "12345"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(FormatTaxIdWithCountry(S(f.Country), S(f.TaxId), f.PlPrefix), S(f.Want)) << f.TaxId;

    // With the shared list empty, the number stays bare. The same call is repeated after the list
    // is set and after it is cleared, so the list is the only thing that changes the result.
    EXPECT_EQ(DisplayTaxId(S(""), S("1234563218")), "1234563218");
    SetViesActiveNips({S("9999999999"), S("1234563218"), S("5555555555")});
    EXPECT_EQ(DisplayTaxId(S(""), S("1234563218")), "PL1234563218");
    EXPECT_EQ(DisplayTaxId(S(" pl "), S("123-456-32-18")), "PL1234563218");
    // With a foreign country the prefix comes from that country, even though the same digits are
    // on the list of Polish numbers.
    EXPECT_EQ(DisplayTaxId(S("DE"), S("1234563218")), "DE1234563218");
    ClearViesActiveNips();
    EXPECT_EQ(DisplayTaxId(S(""), S("1234563218")), "1234563218");
}

// Covers four promises of the shared list: a search that ignores formatting, replacement as a
// whole, a snapshot that stays the same, and no stale answer in a thread that has asked before.
TEST(Contractor, ViesActiveNipsSearchAndSwapUnderReaders)
{
    ViesListGuard guard;
    // Passed out of order on purpose. The first and last values in sorted order, 0000000001 and
    // 9999999999, are both looked up below, where a search by halves would most easily miss.
    SetViesActiveNips({S("9999999999"), S("1234563218"), S("5555555555"), S("0000000001")});
    // The question is reduced to its digits before the search, so letters around the number do no
    // harm. Nine or eleven digits never match, even when they share most of a listed number.
    const struct {
        const char* Nip;
        bool Want;
    } cases[] = {{"1234563218", true}, {"PL 123-456-32-18", true}, {"0000000001", true},
                 {"9999999999", true}, {"1234563219", false},      {"123456321", false},
                 {"12345632181", false}, {"x1234563218x", true},   {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsViesActiveNip(S(c.Nip)), c.Want) << c.Nip;

    // Readers on four threads while the list is replaced again and again: each reader sees either the
    // old or the new list, never a half-built one (the sanitizer build finds a race here).
    std::atomic<bool> stop{false};
    // Readers only count their misses, and the check is made on the main thread after they have
    // ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop.load())
                if (!IsViesActiveNip(QStringLiteral("1234563218")))
                    wrong.fetch_add(1);
        });
    // 1234563218 is in every list set here, so a single miss would mean that a reader saw a list
    // under construction. The second number changes each time, which makes every call a real
    // replacement.
    for (int i = 0; i < 2000; ++i)
        SetViesActiveNips({QStringLiteral("1234563218"), QString::number(1000000000 + i)});
    // Must come before the joins: the readers loop until they see it, so joining first would wait
    // for ever.
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);

    // A batch keeps the list it took while the shared one is replaced; a later one sees the new list.
    const TViesNipSnapshot batch;
    // "12345-63218" is stored with its dash. A question loses its dashes and becomes 1234563218,
    // which does not equal the stored text.
    SetViesActiveNips({S("5555555555"), S("12345-63218")});
    EXPECT_TRUE(batch.Contains(S("123-456-32-18")));
    EXPECT_FALSE(batch.Contains(S("1234563219")));
    EXPECT_FALSE(IsViesActiveNip(S("1234563218"))) << "only a listed text of ten digits matches";
    EXPECT_TRUE(TViesNipSnapshot().Contains(S("555-555-55-55")));
    // The list is kept sorted, whatever order it was passed in: the text starting with 1 now
    // precedes the one starting with 5.
    EXPECT_EQ(*ViesActiveNips(), QStringList({S("12345-63218"), S("5555555555")}));

    // A thread that asked before keeps no stale list once another thread replaces or clears it.
    std::mutex lock;
    std::condition_variable turn;
    // Counts the turns under the lock: at 0, 2 and 4 the asker looks, at 1 and 3 the main thread
    // changes the list, and 5 means that the last look is done.
    int step = 0;
    std::vector<bool> seen;
    std::thread asker([&] {
        std::unique_lock<std::mutex> l(lock);
        // The same thread asks three times, so anything it remembers from one look would show in
        // the next. A new thread per look would prove nothing.
        for (int i = 0; i < 3; ++i) {
            turn.wait(l, [&] { return step == 2 * i; });
            seen.push_back(IsViesActiveNip(S("5555555555")));
            ++step;
            turn.notify_all();
        }
    });
    // Each change is made after the asker's look and before its next one.
    const auto between = [&](int ALooked, const std::function<void()>& AChange) {
        // The lock is held while the list changes, so the asker cannot look halfway, and the wait
        // with a condition copes with wake-ups that come without a reason.
        std::unique_lock<std::mutex> l(lock);
        turn.wait(l, [&] { return step == ALooked; });
        AChange();
        ++step;
        turn.notify_all();
    };
    between(1, [] { SetViesActiveNips({S("9999999999")}); });
    between(3, [] { ClearViesActiveNips(); });
    {
        std::unique_lock<std::mutex> l(lock);
        turn.wait(l, [&] { return step == 5; });
    }
    asker.join();
    // After the join no other thread touches the vector, so it is read without the lock. The first
    // look found the number in the list set earlier, the second met a replaced list and the third
    // an empty one.
    EXPECT_EQ(seen, std::vector<bool>({true, false, false}));
}

// Lookups return a position, or -1 when nothing fits; callers must test for -1 before using it as
// an index.
TEST(Contractor, ArrayLookups)
{
    TContractorBankAccounts accounts;
    TContractorBankAccount a;
    a.Currency = S("PLN");
    // The first PLN account is not the default, so the right answer for PLN is 1 and a search by
    // currency alone would return 0.
    a.IsDefault = false;
    AppendBankAccount(accounts, a);
    a.IsDefault = true;
    AppendBankAccount(accounts, a);
    a.Currency = S("EUR");
    AppendBankAccount(accounts, a);
    EXPECT_EQ(BankAccountCount(accounts), 3);
    // The currency is compared without regard to case, since an account may be looked up before
    // its currency is normalised.
    EXPECT_EQ(IndexOfDefaultAccount(accounts, S("pln")), 1);
    EXPECT_EQ(IndexOfDefaultAccount(accounts, S("eur")), 2);
    EXPECT_EQ(IndexOfDefaultAccount(accounts, S("USD")), -1);

    TContractorList list;
    TContractor c;
    c.Id = 5;
    AppendContractor(list, c);
    c.Id = 9;
    AppendContractor(list, c);
    EXPECT_EQ(ContractorListCount(list), 2);
    EXPECT_EQ(IndexOfContractor(list, 9), 1);
    EXPECT_EQ(IndexOfContractor(list, 1), -1);
    c.ShortName = S("  ABC  ");
    c.TaxId = S(" pl 123-456-32-18 ");
    c.Address.CountryCode = S(" de ");
    // The copy to a parent also normalises, so untidy text in a contractor does not reach the
    // parent list. Its Id is the 9 set last.
    const TContractorParent parent = ContractorToParent(c);
    EXPECT_EQ(parent.ShortName, "ABC");
    EXPECT_EQ(parent.TaxId, "1234563218");
    EXPECT_EQ(parent.Address.CountryCode, "DE");
    TContractorParents parents;
    AppendParent(parents, parent);
    EXPECT_EQ(IndexOfParent(parents, 9), 0);
    EXPECT_EQ(IndexOfParent(parents, 5), -1);

    TContractorLinks links;
    TContractorLink l;
    l.Related.Id = 4;
    l.Role = TPartyRole::rlOther;
    l.OtherRoleDescription = S("Agent  Celny");
    AppendLink(links, l);
    l.Role = TPartyRole::rlPayer;
    l.OtherRoleDescription = S("ignored");
    AppendLink(links, l);
    EXPECT_EQ(LinkCount(links), 2);
    // For rlOther the description is part of the key, compared whole but without regard to case or
    // extra spaces, so "agent" does not find "Agent  Celny". For any other role it is ignored:
    // "anything" still finds the payer.
    const struct {
        int Related;
        TPartyRole Role;
        const char* Description;
        int Want;
    } cases[] = {
        {4, TPartyRole::rlOther, " agent celny ", 0},
        {4, TPartyRole::rlOther, "AGENT CELNY", 0},
        {4, TPartyRole::rlOther, "agent", -1},
        {4, TPartyRole::rlPayer, "anything", 1},
        {5, TPartyRole::rlPayer, "", -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(IndexOfLink(links, k.Related, k.Role, S(k.Description)), k.Want) << k.Description;
}

// Only a link that is an additional buyer and has a share adds to the total or shows a percentage.
TEST(Contractor, LinkTotalsAndRoleTexts)
{
    TContractorLink other;
    other.Role = TPartyRole::rlOther;
    // A missing description gets a visible placeholder, so the row in the list does not end after
    // the colon.
    EXPECT_EQ(LinkRoleText(other), "Inna: (bez opisu)");
    other.OtherRoleDescription = S("  agent ");
    EXPECT_EQ(LinkRoleText(other), "Inna: agent");

    TContractorLink buyer;
    buyer.Role = TPartyRole::rlAdditionalBuyer;
    buyer.HasShare = true;
    buyer.Share = 12.5;
    // The text uses a decimal comma, at most six decimals and no trailing zeros: 12.5 gives "12,5"
    // and 40 gives "40".
    EXPECT_EQ(LinkRoleText(buyer), S("Dodatkowy nabywca (rola 4), udział 12,5%"));
    buyer.Share = 33.3333333;
    EXPECT_EQ(LinkRoleText(buyer), S("Dodatkowy nabywca (rola 4), udział 33,333333%"));
    buyer.Share = 40;
    EXPECT_EQ(LinkRoleText(buyer), S("Dodatkowy nabywca (rola 4), udział 40%"));

    TContractorLink payer;
    payer.Role = TPartyRole::rlPayer;
    payer.HasShare = true; // not an additional buyer: not counted
    payer.Share = 90;
    EXPECT_EQ(LinkRoleText(payer), S("Dokonujący płatności (rola 6)"));
    TContractorLink noShare = buyer;
    noShare.HasShare = false;
    // The buyer counts twice, 40 + 40 = 80. The payer's 90 and the copy whose share is switched
    // off add nothing.
    EXPECT_DOUBLE_EQ(TotalLinkShare({buyer, payer, buyer, noShare}), 80);
}

// The table sizes are fixed here, so adding or removing a country or currency has to be a
// deliberate change in both places.
TEST(Contractor, Countries)
{
    EXPECT_EQ(EuCountryTable().size(), 28);
    EXPECT_EQ(CountryTable().size(), 50);
    EXPECT_EQ(CountryTable().first().Code, "PL");
    EXPECT_EQ(CurrencyCodes().size(), 13);
    // Greece appears under two codes: EL belongs to the EU list and GR does not, though both give
    // the same name. An unknown code is shown alone in upper case, and an empty one as "(nie
    // podano)".
    const struct {
        const char* Code;
        bool Eu;
        const char* Name;
        const char* Display;
    } cases[] = {
        {"el", true, "Grecja", "EL - Grecja"},
        {"XI", true, "Irlandia Północna", "XI - Irlandia Północna"},
        {"GR", false, "Grecja", "GR - Grecja"},
        {"no", false, "Norwegia", "NO - Norwegia"},
        {"pl", true, "Polska", "PL - Polska"},
        {"zz", false, "", "ZZ"},
        {"", false, "", "(nie podano)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsEuCountry(S(c.Code)), c.Eu) << c.Code;
        EXPECT_EQ(CountryName(S(c.Code)), S(c.Name)) << c.Code;
        EXPECT_EQ(CountryDisplayText(S(c.Code)), S(c.Display)) << c.Code;
    }
    // The code is what stands before the first " - ", trimmed and in upper case. A dash without
    // spaces does not split, so "a-b - c - d" gives "A-B". The placeholder for no country turns
    // back into an empty code.
    const struct {
        const char* Text;
        const char* Code;
    } back[] = {{" de - Niemcy ", "DE"}, {"(nie podano)", ""}, {"", ""}, {"xx", "XX"}, {"a-b - c - d", "A-B"}};
    for (const auto& b : back)
        EXPECT_EQ(CountryCodeFromDisplay(S(b.Text)), S(b.Code)) << b.Text;

    // Starts with a foreign entry: filling must replace the content, or the size would be 29.
    QStringList list{S("stale")};
    FillCountryList(list, true);
    ASSERT_EQ(list.size(), 28);
    // The entries are ordered by the Polish name and not by the code; by code, XI would stand
    // last.
    EXPECT_EQ(list.first(), "AT - Austria");
    EXPECT_EQ(list.last(), S("IT - Włochy"));
    FillCountryList(list, false);
    EXPECT_EQ(list.size(), 50);
    FillCurrencyList(list);
    // The order is fixed and not alphabetical, with PLN first, so it is compared as one text.
    EXPECT_EQ(list.join(u','), "PLN,EUR,USD,GBP,CHF,CZK,DKK,NOK,SEK,HUF,UAH,JPY,CNY");
}

// Splits a number typed with its country in front, and only when the prefix is on the EU list and
// is not PL. A Polish number is left to the NIP kind.
TEST(Contractor, SplitEuVatNumber)
{
    const struct {
        const char* Text;
        bool Want;
        const char* Country;
        const char* Number;
    } cases[] = {
        {"de 123456789", true, "DE", "123456789"},
        {"EL123", true, "EL", "123"},
        {"PL1234563218", false, "", ""},
        {"DE1", false, "", ""},
        {"GR123456789", false, "", ""},
        {"1E23456", false, "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a refusal has to clear both outputs; otherwise a caller that
        // ignores the result could use the old values.
        QString country = S("x"), number = S("y");
        EXPECT_EQ(SplitEuVatNumber(S(c.Text), country, number), c.Want) << c.Text;
        EXPECT_EQ(country, S(c.Country)) << c.Text;
        EXPECT_EQ(number, S(c.Number)) << c.Text;
    }
}
