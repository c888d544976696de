/*
 * Checks the registry helpers and result records on data built in memory. Most tests run a table
 * of inputs and expected results through one function, with the input or a row title printed on
 * failure. The lookups depend on the normalisers tested first: a number is brought to bare digits
 * or to a country code plus number before it is validated, compared or searched for. Later tests
 * fill records by hand and check the texts and flags derived from them, so a changed Polish text
 * must be changed in its table too.
 */
#include "contractors/uOnlineRegistry.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literals as UTF-8, which the Polish letters and the four-byte character in the XML
// table need. An empty literal gives an empty string, and QString compares that equal to a null
// one, so an expected "" accepts both.
QString RegistryText(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// An AEndDate of 0 stands for an entity that is still running; any other value is the day its
// activity ended.
TRegonEntity Entity(const char* AName, TDateTime AEndDate)
{
    TRegonEntity e;
    e.Name = RegistryText(AName);
    e.EndDate = AEndDate;
    return e;
}

} // namespace

// Normalising and validating are separate steps: the first only brings text to digits, the second
// judges the check digit. For 1234563218 the weighted sum of the first nine digits is 118, and 118
// mod 11 is 8, the last digit. For 123456326 the sum is 153 with remainder 10, which no single
// digit can express, so both 1234563260 and 1234563269 fail.
TEST(OnlineRegistry, NipHelpers)
{
    const struct {
        const char* Typed;
        const char* Normalized;
        bool Valid;
    } cases[] = {
        {" pl 123-456-32-18 ", "1234563218", true},
        {"PL1234563218", "1234563218", true},
        {"5260250274", "5260250274", true},
        {"1234563217", "1234563217", false},
        {"1234563260", "1234563260", false}, // remainder 10
        {"1234563269", "1234563269", false},
        {"0000000000", "0000000000", true}, // the registry check is the check digit alone
        {"brak", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const QString n = NormalizeRegistryNip(RegistryText(c.Typed));
        EXPECT_EQ(n, RegistryText(c.Normalized)) << c.Typed;
        // The validity check gets the normalised text, not the typed one, so " pl 123-456-32-18 "
        // counts as valid here.
        EXPECT_EQ(IsValidRegistryNip(n), c.Valid) << c.Typed;
    }
    // The validator does not normalise by itself: the same number with dashes is refused, so
    // callers have to run NormalizeRegistryNip first.
    EXPECT_FALSE(IsValidRegistryNip(RegistryText("123-456-32-18")));
    EXPECT_EQ(FormatNipWithDashes(RegistryText("1234563218")), "123-456-32-18");
    // Nine digits cannot be split 3-3-2-2, and the text comes back unchanged instead of being cut
    // or padded.
    EXPECT_EQ(FormatNipWithDashes(RegistryText("123456321")), "123456321");
}

// Greece is the special case throughout: VIES uses EL, while users may type GR. The tests fix
// where GR is accepted and translated and where it is refused.
TEST(OnlineRegistry, ViesCountriesAndNumbers)
{
    EXPECT_EQ(ViesCountryCodes().size(), 28);
    const struct {
        const char* Code;
        bool Vies;
    } codes[] = {{"EL", true}, {"XI", true}, {"PL", true}, {"GR", false}, {"de", false}, {" DE", false}};
    // The membership test is strict about case and spaces: "de" and " DE" are refused although DE
    // is a member. Typed codes must pass through NormalizeViesCountry before they are looked up.
    for (const auto& c : codes)
        EXPECT_EQ(IsViesCountry(RegistryText(c.Code)), c.Vies) << c.Code;
    EXPECT_EQ(NormalizeViesCountry(RegistryText(" gr ")), "EL");
    EXPECT_EQ(NormalizeViesCountry(RegistryText("de")), "DE");

    // A prefix is dropped only when it belongs to the given country. "AT123" under DE and "DE123"
    // with no country keep their letters, so a mismatch stays visible. Greece accepts both EL and
    // GR as its own prefix. Just one prefix goes: "fr xx 123" becomes "XX123".
    const struct {
        const char* Country;
        const char* Number;
        const char* Want;
    } numbers[] = {
        {"GR", "el 123.456.789", "123456789"},
        {"GR", "gr123 456 789", "123456789"},
        {"EL", "GR-123456789", "123456789"},
        {"EL", "el123456789", "123456789"},
        {"de", "DE 123 456 789", "123456789"},
        {"FR", "fr xx 123", "XX123"},
        {"", "DE123", "DE123"},
        {"DE", "AT123", "AT123"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(NormalizeViesNumber(RegistryText(n.Country), RegistryText(n.Number)), RegistryText(n.Want)) << n.Number;
}

// Only the year-month-day form is accepted, with two-digit month and day. A time and offset after
// the date are dropped without shifting the day, so "2024-02-28T13:45:00+01:00" stays 28 February.
// Impossible days such as 2023-02-29 give 0, not a neighbouring date.
TEST(OnlineRegistry, RegistryDates)
{
    const struct {
        const char* Text;
        int Year, Month, Day;
    } cases[] = {
        {"2024-02-29", 2024, 2, 29},
        {" 2024-02-28T13:45:00+01:00 ", 2024, 2, 28},
        {"2024-02-30", 0, 0, 0},
        {"2023-02-29", 0, 0, 0},
        {"30-02-2024", 0, 0, 0},
        {"28.02.2024", 0, 0, 0},
        {"2024-2-28", 0, 0, 0},
        {"2024-0a-28", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A year of 0 marks a row that must be rejected; the condition also keeps EncodeDate from
        // being called with zeros.
        const TDateTime want = c.Year ? EncodeDate(c.Year, c.Month, c.Day) : 0;
        EXPECT_EQ(ParseRegistryDate(RegistryText(c.Text)), want) << c.Text;
    }
}

// The decoder replaces what it recognises and copies everything else through untouched, so a
// malformed or unknown entity is neither lost nor treated as an error. It makes a single pass:
// text produced by one replacement is not examined again.
TEST(OnlineRegistry, XmlText)
{
    const struct {
        const char* Text;
        const char* Decoded;
    } cases[] = {
        {"A &amp; B", "A & B"},
        {"&amp;lt;", "&lt;"}, // one pass only
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&lt;a&gt; &quot;b&quot; &apos;c&apos;", "<a> \"b\" 'c'"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},  // above U+FFFF: a surrogate pair
        {"&#xD800;", "&#xD800;"},         // a surrogate code point is kept
        {"&#0;", "&#0;"},
        {"&#x110000;", "&#x110000;"},
        {"&nbsp;", "&nbsp;"},             // unknown names are kept
        {"&AMP;", "&AMP;"},               // names are case-sensitive
        {"&#x;", "&#x;"},
        {"& no semicolon", "& no semicolon"},
        {"&#000000065;", "&#000000065;"}, // a name of 10 characters is too long
        {"&#00000065;", "A"},             // a name of 9 characters
        {"a & b &amp; c", "a & b & c"},
        {"bez encji", "bez encji"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlDecodeText(RegistryText(c.Text)), RegistryText(c.Decoded)) << c.Text;

    EXPECT_EQ(XmlEncodeText(RegistryText("a&b<c>\"d\"'e'")), "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;");
    // Encoding does not look for existing entities, so the ampersand of "&lt;" is escaped again.
    // Text must therefore be encoded exactly once.
    EXPECT_EQ(XmlEncodeText(RegistryText("&lt;")), "&amp;lt;");
    // Decoding undoes encoding for all five special characters, and a letter outside ASCII passes
    // through both unchanged.
    EXPECT_EQ(XmlDecodeText(XmlEncodeText(RegistryText("<&>\"'ż"))), RegistryText("<&>\"'ż"));
}

// The rows cover the fallbacks of a Polish address. Without a street the place name takes its
// position ("Zawoja 12"), and a post office that is given replaces the city after the postal code
// ("34-100 Wadowice"). An apartment is printed only behind a building number, so "Polna" with
// apartment 5 but a blank building gives just "Polna".
TEST(OnlineRegistry, AddressLines)
{
    const struct {
        const char* Street;
        const char* Building;
        const char* Apartment;
        const char* PostalCode;
        const char* City;
        const char* PostOffice;
        const char* StreetLine;
        const char* CityLine;
    } cases[] = {
        {"ul. Długa", "1", "2", "00-001", "Warszawa", "", "ul. Długa 1/2", "00-001 Warszawa"},
        {" ", "12", "", "34-100", "Zawoja", "Wadowice", "Zawoja 12", "34-100 Wadowice"},
        {"Polna", " ", "5", "", " Kraków ", "", "Polna", "Kraków"},
        {"", "", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        TRegistryAddress a;
        a.Street = RegistryText(c.Street);
        a.BuildingNo = RegistryText(c.Building);
        a.ApartmentNo = RegistryText(c.Apartment);
        a.PostalCode = RegistryText(c.PostalCode);
        a.City = RegistryText(c.City);
        a.PostOffice = RegistryText(c.PostOffice);
        EXPECT_EQ(a.StreetLine(), RegistryText(c.StreetLine)) << c.Street;
        EXPECT_EQ(a.CityLine(), RegistryText(c.CityLine)) << c.Street;
        // An address counts as empty exactly when both of its lines are empty. The dereference
        // reads the first character of the expected literal, which is the terminating zero for "".
        EXPECT_EQ(a.IsEmpty(), *c.StreetLine == 0 && *c.CityLine == 0) << c.Street;
    }
    // Parts are trimmed before they are judged, so the empty text and the lone tab add neither
    // text nor a separator.
    EXPECT_EQ(JoinRegistryTexts({RegistryText(" a "), RegistryText(""), RegistryText("\t"), RegistryText("b")}, RegistryText(", ")), "a, b");
}

// Covers the choice of address, the account search and the status texts of one white list entry.
TEST(OnlineRegistry, WhiteListEntry)
{
    TVatWhiteListEntry e;
    // A residence address of spaces only counts as missing, so the working address is shown,
    // trimmed. Once a real residence address is set it takes precedence.
    e.ResidenceAddress = RegistryText("  ");
    e.WorkingAddress = RegistryText(" ul. Polna 1, Kraków ");
    EXPECT_EQ(e.DisplayAddress(), RegistryText("ul. Polna 1, Kraków"));
    e.ResidenceAddress = RegistryText(" ul. Długa 1 ");
    EXPECT_EQ(e.DisplayAddress(), RegistryText("ul. Długa 1"));

    e.AccountNumbers = {RegistryText("61109010140000071219812874")};
    const struct {
        const char* Account;
        bool Has;
    } accounts[] = {
        {"PL61 1090 1014 0000 0712 1981 2874", true},
        {"pl61-1090-1014-0000-0712-1981-2874", true},
        {"61109010140000071219812874", true},
        {"61109010140000071219812875", false},
        {"PL", false},
        {"", false},
    };
    // The typed account is cleaned of prefix, spaces and dashes before the comparison. "PL" alone
    // and an empty text name no account and must not match.
    for (const auto& a : accounts)
        EXPECT_EQ(e.HasAccount(RegistryText(a.Account)), a.Has) << a.Account;

    const struct {
        const char* Text;
        TVatListStatus Status;
    } statuses[] = {{" Czynny ", TVatListStatus::vlsActive},
                    {"zwolniony", TVatListStatus::vlsExempt},
                    {"niezarejestrowany", TVatListStatus::vlsNotRegistered},
                    {"", TVatListStatus::vlsNotRegistered}};
    // The status is matched without regard to case or surrounding spaces. An empty status is read
    // as not registered, which differs from vlsNotFound, the value for a subject absent from the
    // list.
    for (const auto& s : statuses)
        EXPECT_EQ(ParseVatListStatus(RegistryText(s.Text)), s.Status) << s.Text;
    EXPECT_EQ(VatListStatusText(TVatListStatus::vlsExempt), "podatnik VAT zwolniony");
    // A value cast from 9 falls back to the text for a missing subject instead of an empty string.
    EXPECT_EQ(VatListStatusText(static_cast<TVatListStatus>(9)), RegistryText("brak podmiotu w wykazie podatników VAT"));
}

// Known statuses are translated whatever their case; an unknown one is shown in lower case, so a
// new status still reaches the user. An empty status stays empty.
TEST(OnlineRegistry, CeidgEntry)
{
    const struct {
        const char* Status;
        const char* Text;
    } cases[] = {
        {"AKTYWNY", "aktywna"},
        {"zawieszony", "zawieszona"},
        {"WYKRESLONY", "wykreślona"},
        {"OCZEKUJE_NA_ROZPOCZECIE_DZIALANOSCI", "oczekuje na rozpoczęcie działalności"},
        {"WYLACZNIE_W_FORMIE_SPOLKI", "wyłącznie w formie spółki cywilnej"},
        {"NIEZNANY_STATUS", "nieznany_status"},
        {"", ""},
    };
    for (const auto& c : cases) {
        TCeidgEntry e;
        e.Status = RegistryText(c.Status);
        EXPECT_EQ(e.StatusText(), RegistryText(c.Text)) << c.Status;
    }

    TCeidgEntry e;
    e.Status = RegistryText("aktywny");
    // Found takes precedence over the other fields: neither an active status nor a warning counts
    // until it is set.
    EXPECT_FALSE(e.IsActive()); // not found
    e.Found = true;
    EXPECT_TRUE(e.IsActive());
    EXPECT_FALSE(e.HasWarnings());
    e.Bans.append(TCeidgBan());
    EXPECT_TRUE(e.HasWarnings());
    e.Bans.clear();
    // A ban and a date of death each raise the warning alone, which is why the bans are cleared
    // first. The number is just some non-zero day.
    e.DeathDate = 45000;
    EXPECT_TRUE(e.HasWarnings());
    // DeathDate is still set here, so only Found can turn the warning off.
    e.Found = false;
    EXPECT_FALSE(e.HasWarnings());
}

// The main entity is the first one without an end date, wherever it stands in the list. If all
// have ended, the first in the list is taken: "Pierwsza" is chosen although "Druga" ended later,
// so the dates are not compared. An empty lookup gives an entity with an empty name.
TEST(OnlineRegistry, MainRegonEntity)
{
    TNipLookup l;
    EXPECT_EQ(l.MainRegonEntity().Name, "");
    EXPECT_FALSE(l.HasRegonEntity());
    l.RegonEntities = {Entity("Stara", 44000), Entity("Nowa", 0)};
    EXPECT_EQ(l.MainRegonEntity().Name, "Nowa");
    l.RegonEntities = {Entity("Pierwsza", 44000), Entity("Druga", 44500)};
    EXPECT_EQ(l.MainRegonEntity().Name, "Pierwsza");
    EXPECT_TRUE(l.HasRegonEntity());
}

// Each row describes a whole lookup and the sentence built from it. A part appears only for a
// registry that was both requested and checked; an error text replaces the result of its registry,
// and the REGON part comes before the VAT part.
TEST(OnlineRegistry, LookupSummary)
{
    using R = TNipRegistry;
    const TDateTime ended = EncodeDate(2023, 5, 31);
    const struct {
        const char* Title;
        TNipRegistries Registries;
        bool RegonChecked;
        TRegonEntities Entities;
        const char* RegonError;
        bool VatChecked;
        bool VatFound;
        TVatListStatus VatStatus;
        const char* RequestId;
        const char* VatError;
        const char* Summary;
    } cases[] = {
        {"REGON only, nothing found", {R::nrRegon}, true, {}, "", false, false, TVatListStatus::vlsNotFound, "", "",
         "REGON: nie znaleziono podmiotu."},
        {"REGON only, not checked", {R::nrRegon}, false, {}, "", false, false, TVatListStatus::vlsNotFound, "", "", ""},
        {"REGON entity", {R::nrRegon}, true, {Entity("ABC Sp. z o.o.", 0)}, "", false, false,
         TVatListStatus::vlsNotFound, "", "", "REGON: ABC Sp. z o.o.."},
        {"REGON entity ended", {R::nrRegon}, true, {Entity("ABC", ended)}, "", false, false,
         TVatListStatus::vlsNotFound, "", "", "REGON: ABC - działalność zakończona 31.05.2023."},
        {"REGON error wins", {R::nrRegon}, true, {Entity("ABC", 0)}, "brak połączenia.", false, false,
         TVatListStatus::vlsNotFound, "", "", "REGON: brak połączenia."},
        {"VAT with request id", {R::nrVat}, false, {}, "", true, true, TVatListStatus::vlsActive, "Ab-123", "",
         "Wykaz VAT: czynny podatnik VAT (identyfikator zapytania Ab-123)."},
        {"VAT not found keeps the not-found text", {R::nrVat}, false, {}, "", true, false, TVatListStatus::vlsActive,
         "", "", "Wykaz VAT: brak podmiotu w wykazie podatników VAT."},
        {"VAT error has no full stop added", {R::nrVat}, false, {}, "", true, true, TVatListStatus::vlsActive, "",
         "Serwer nie odpowiada", "Wykaz VAT: Serwer nie odpowiada"},
        {"both", {R::nrRegon, R::nrVat}, true, {}, "", true, true, TVatListStatus::vlsExempt, "", "",
         "REGON: nie znaleziono podmiotu. Wykaz VAT: podatnik VAT zwolniony."},
        {"registries not asked are left out", {}, true, {Entity("ABC", 0)}, "x", true, true,
         TVatListStatus::vlsActive, "", "y", ""},
    };
    for (const auto& c : cases) {
        TNipLookup l;
        l.Registries = c.Registries;
        l.RegonChecked = c.RegonChecked;
        l.RegonEntities = c.Entities;
        l.RegonError = RegistryText(c.RegonError);
        l.VatChecked = c.VatChecked;
        // Found outranks Status: the row with vlsActive but VatFound false must give the not-found
        // text.
        l.Vat.Found = c.VatFound;
        l.Vat.Status = c.VatStatus;
        l.Vat.RequestId = RegistryText(c.RequestId);
        l.VatError = RegistryText(c.VatError);
        EXPECT_EQ(l.Summary(), RegistryText(c.Summary)) << c.Title;
        // HasError looks at the error texts alone. The last row requests no registry, so its
        // summary is empty, yet its errors "x" and "y" still count.
        EXPECT_EQ(l.HasError(), *c.RegonError != 0 || *c.VatError != 0) << c.Title;
    }
}

// The two searches treat stored values differently, so records have to be filled differently
// before they are appended.
TEST(OnlineRegistry, IndexLookups)
{
    TVatWhiteListEntries entries;
    TVatWhiteListEntry e;
    e.Nip = RegistryText("PL 123-456-32-18");
    AppendVatEntry(entries, e);
    e.Nip = RegistryText("5260250274");
    AppendVatEntry(entries, e);
    EXPECT_EQ(VatEntryCount(entries), 2);
    // The stored NIP has a prefix and dashes and is still found by its bare digits, so the VAT
    // search normalises both sides.
    EXPECT_EQ(IndexOfVatEntry(entries, RegistryText("1234563218")), 0);
    EXPECT_EQ(IndexOfVatEntry(entries, RegistryText("pl5260250274")), 1);
    EXPECT_EQ(IndexOfVatEntry(entries, RegistryText("1111111111")), -1);

    TNipLookups lookups;
    TNipLookup l;
    l.Nip = RegistryText("PL1234563218"); // stored values are not normalised again
    AppendNipLookup(lookups, l);
    l.Nip = RegistryText("5260250274");
    AppendNipLookup(lookups, l);
    EXPECT_EQ(NipLookupCount(lookups), 2);
    // Here only the number asked for is normalised. The stored "PL1234563218" is compared as it
    // stands and cannot equal "1234563218"; the lookup must already hold bare digits.
    EXPECT_EQ(IndexOfNipLookup(lookups, RegistryText("1234563218")), -1);
    EXPECT_EQ(IndexOfNipLookup(lookups, RegistryText("PL 526-025-02-74")), 1);

    TRegistryTextArray texts;
    AppendRegistryText(texts, RegistryText("a"));
    EXPECT_EQ(RegistryTextCount(texts), 1);
    TRegonEntities entities;
    AppendRegonEntity(entities, Entity("A", 0));
    EXPECT_EQ(RegonEntityCount(entities), 1);

    TNipRegistries set{TNipRegistry::nrVat};
    // Each registry is one bit. nrVat alone gives 2 and adding nrRegon gives 3, so nrRegon is bit
    // 1.
    EXPECT_EQ(set.Bits(), 2);
    set.Include(TNipRegistry::nrRegon);
    EXPECT_EQ(set.Bits(), 3);
    set.Exclude(TNipRegistry::nrVat);
    EXPECT_TRUE(set.Contains(TNipRegistry::nrRegon));
    EXPECT_FALSE(set.Contains(TNipRegistry::nrVat));
}

// Catching through the base type shows that a handler for EOnlineRegistryError also receives
// service errors, with the message intact.
TEST(OnlineRegistry, ExceptionsAndViesResult)
{
    try {
        throw ERegistryServiceError(RegistryText("VIES (Komisja Europejska): usługa niedostępna."));
    } catch (const EOnlineRegistryError& e) {
        EXPECT_EQ(e.Message(), RegistryText("VIES (Komisja Europejska): usługa niedostępna."));
    }
    TViesResult v;
    v.CountryCode = RegistryText("EL");
    v.VatNumber = RegistryText("123456789");
    EXPECT_EQ(v.FullVatNumber(), "EL123456789");
}
