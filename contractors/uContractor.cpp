/*
 * Turns contractor data into the forms the program stores and shows. Enumerations are converted to
 * database codes and Polish texts, and typed records are normalised into copies;
 * NormalizeContractor applies the address, account and link rules in one go. Tax numbers are
 * mostly shown through FormatTaxIdWithCountry, which leaves the choice of a PL prefix to its
 * caller. DisplayTaxId makes that choice from the shared list of VIES-active NIPs. That list is
 * replaced whole through an atomic pointer and not edited in place, so a reader on another thread
 * keeps a consistent set.
 */
#include "contractors/uContractor.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <atomic>

namespace {

// Control characters count as blanks too, so an invisible character pasted along with a number or
// name is removed by the same rule as a space.
bool IsBlankChar(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Being noreturn, it may end a branch of a function that has to return a value, as the default
// case in RelationFromDb does.
[[noreturn]] void RaiseCode(const char16_t* APattern, int ACode)
{
    throw EArgumentOutOfRange(Format(QString::fromUtf16(APattern), ACode));
}

// Codes AFirst .. AFirst + ACount - 1 map to the ordinals 0 .. ACount - 1.
template <typename E>
E EnumFromCode(int ACode, int AFirst, int ACount, const char16_t* APattern)
{
    // With AFirst 1 and ACount 5 the codes 1 to 5 pass; 0 fails the first test, and 6 fails the
    // second because 6 - 1 is not below 5. The first test also keeps the subtraction from running
    // on very small codes, where it could overflow.
    if (ACode < AFirst || ACode - AFirst >= ACount)
        RaiseCode(APattern, ACode);
    // The cast relies on enumerators numbered from 0 without gaps. A new enumerator needs a higher
    // ACount at the call, or its code is refused when read back.
    return static_cast<E>(ACode - AFirst);
}

// Text of an enumeration value by its ordinal; empty outside the table.
template <std::size_t N>
QString TextOf(const char16_t* const (&ATexts)[N], unsigned AOrdinal)
{
    // The unsigned ordinal lets one comparison cover both ends: a negative value converted to
    // unsigned is huge and fails it too.
    return AOrdinal < N ? QString::fromUtf16(ATexts[AOrdinal]) : QString();
}

QString UpperNoSpace(const QString& AText)
{
    return RemoveWhitespace(AText).toUpper();
}

// Only ASCII 0 to 9 count, not digits of other scripts. Empty text gives true, so the callers test
// the length first.
bool IsAsciiDigits(const QString& AText)
{
    return std::all_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsAsciiUpperLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// Indexed by the ordinal of TPartyRole, which is also the database code, so the order of the rows
// must follow the enumeration. A new role needs a row here and in KPartyRoleHints, and a higher
// count in PartyRoleFromDb.
const char16_t* const KPartyRoleNames[] = {
    u"Inna rola (z opisem)",
    u"Faktor (rola 1)",
    u"Odbiorca (rola 2)",
    u"Podmiot pierwotny (rola 3)",
    u"Dodatkowy nabywca (rola 4)",
    u"Wystawca faktury (rola 5)",
    u"Dokonujący płatności (rola 6)",
    u"JST - wystawca (rola 7)",
    u"JST - odbiorca (rola 8)",
    u"Członek grupy VAT - wystawca (rola 9)",
    u"Członek grupy VAT - odbiorca (rola 10)",
    u"Pracownik (rola 11)",
};

// Same order as KPartyRoleNames. Adjacent literals without a comma form one hint, so a comma
// missing or added within the list would shift the hints of all later roles.
const char16_t* const KPartyRoleHints[] = {
    u"Inna rola - spoza listy FA(3), np. agent lub pełnomocnik; opisz ją (RolaInna + OpisRoli).",
    u"Faktor - podmiot, któremu sprzedawca przekazał wierzytelność z faktury (faktoring); zapłata trafia do faktora.",
    u"Oddział, jednostka wewnętrzna nabywcy albo inne miejsce odbioru, które samo nie jest nabywcą w rozumieniu "
    u"ustawy o VAT - dotyczy każdej firmy. Znacznik JST u nabywcy: 2. Odbiorca może nie mieć identyfikatora (BrakID).",
    u"Podmiot pierwotny - podmiot przejęty lub przekształcony, który dokonał dostawy albo wykonał usługę (strona "
    u"sprzedawcy).",
    u"Kolejny nabywca tej samej dostawy lub usługi oprócz nabywcy z Podmiot2, np. współwłaściciel albo małżonek; "
    u"udział w procentach jest opcjonalny.",
    u"Wystawca faktury - podmiot wystawiający fakturę w imieniu sprzedawcy, np. biuro rachunkowe (strona "
    u"sprzedawcy; nie dotyczy samofakturowania przez nabywcę).",
    u"Dokonujący płatności - podmiot, który reguluje należność zamiast nabywcy, np. jednostka centralna albo sponsor.",
    u"Jednostka podrzędna samorządu jako sprzedawca - fakturę wystawia gmina, powiat lub województwo za swoją "
    u"jednostkę, która wykonała dostawę lub usługę (strona sprzedawcy).",
    u"Jednostka podrzędna samorządu (szkoła, przedszkole, urząd), gdy nabywcą jest gmina, powiat lub województwo - "
    u"samorząd rozlicza VAT centralnie. Znacznik JST u nabywcy: 1. Jednostka musi mieć NIP albo identyfikator "
    u"wewnętrzny (IDWew).",
    u"Członek grupy VAT jako sprzedawca - fakturę wystawia grupa VAT za członka, który wykonał dostawę lub usługę "
    u"(strona sprzedawcy).",
    u"Członek grupy VAT, gdy nabywcą jest grupa VAT (podatnikiem jest grupa). Znacznik GV u nabywcy: 1. Członek musi "
    u"mieć NIP albo identyfikator wewnętrzny (IDWew).",
    u"Pracownik nabywcy, którego dotyczy faktura, np. nocleg lub przejazd w podróży służbowej.",
};

// Shows up to six decimals and no trailing zeros, which matches the precision NormalizeLink rounds
// to: 50 is shown as "50".
QString ShareText(double AShare)
{
    return FormatFloat(QStringLiteral("0.######"), AShare);
}

// A static inside a function is built on first use, so the slot is ready whichever code asks
// first. It starts as a null pointer, meaning that no list has been set.
std::atomic<std::shared_ptr<const TViesNipSet>>& ViesSlot()
{
    static std::atomic<std::shared_ptr<const TViesNipSet>> slot;
    return slot;
}

// Bumped after every change of the slot: a thread that asks one NIP at a time keeps the list it took
// while this stays the same, instead of contending for the slot's lock at every call.
std::atomic<std::uint64_t>& ViesGeneration()
{
    // Starts at 1 because the copy each thread keeps in IsViesActiveNip starts at 0; the first
    // call on a thread therefore takes the list.
    static std::atomic<std::uint64_t> generation{1};
    return generation;
}

// The ten digits of a NIP as a number; false unless the text holds exactly ten digits (NormalizeNip keeps
// only the digits; document lists ask this for every row, so no text is built).
bool ViesNipKey(QStringView AText, std::uint64_t& AKey)
{
    std::uint64_t key = 0;
    int count = 0;
    for (QChar c : AText) {
        // Everything but digits is skipped, so "PL 526-025-02-74" and "5260250274" give the same
        // key.
        if (c < u'0' || c > u'9')
            continue;
        // An eleventh digit ends the scan early. The number stays at ten digits and so fits easily
        // in 64 bits.
        if (count == 10)
            return false;
        key = key * 10 + (c.unicode() - u'0');
        ++count;
    }
    // The key is written for a short text as well, so it may be used only when the result is true.
    // The count is what tells "0000000012" from "12", whose numeric values are equal.
    AKey = key;
    return count == 10;
}

} // namespace

// ---- enumerations ----

int TaxIdTypeToDb(TTaxIdType AValue)
{
    // Stored codes start at 1 while the ordinals start at 0; TaxIdTypeFromDb takes the 1 off
    // again. Reordering the enumeration would change the meaning of rows already stored.
    return static_cast<int>(AValue) + 1;
}

TTaxIdType TaxIdTypeFromDb(int ACode)
{
    return EnumFromCode<TTaxIdType>(ACode, 1, 5, u"Nieznany rodzaj identyfikatora podatkowego: %d.");
}

QString TaxIdTypeName(TTaxIdType AValue)
{
    static const char16_t* const texts[] = {u"NIP", u"Numer VAT UE", u"Inny identyfikator podatkowy",
                                            u"Brak identyfikatora (konsument)", u"Identyfikator wewnętrzny (IDWew)"};
    return TextOf(texts, static_cast<unsigned>(AValue));
}

int PartyRoleToDb(TPartyRole AValue)
{
    return static_cast<int>(AValue);
}

TPartyRole PartyRoleFromDb(int ACode)
{
    return EnumFromCode<TPartyRole>(ACode, 0, 12, u"Nieznana rola podmiotu trzeciego: %d.");
}

QString PartyRoleName(TPartyRole AValue)
{
    return TextOf(KPartyRoleNames, static_cast<unsigned>(AValue));
}

QString PartyRoleHint(TPartyRole AValue)
{
    const auto n = static_cast<unsigned>(AValue);
    // Unlike PartyRoleName, which gives an empty text, a value outside the table gets the hint of
    // the "other role" entry.
    return QString::fromUtf16(KPartyRoleHints[n <= 11 ? n : 0]);
}

// NormalizeLink and TotalLinkShare compare with the same role themselves, so allowing shares for
// another role means changing all three.
bool PartyRoleAllowsShare(TPartyRole AValue)
{
    return AValue == TPartyRole::rlAdditionalBuyer;
}

// The plain recipient role does not count here, even though the relation crRecipient maps to it.
bool IsParentRole(TPartyRole AValue)
{
    return AValue == TPartyRole::rlJstRecipient || AValue == TPartyRole::rlVatGroupRecipient;
}

// Stores the number of the matching role, not the ordinal of the relation, so the codes are 0, 2,
// 8 and 10.
int RelationToDb(TContractorRelation AValue)
{
    return static_cast<int>(RelationRole(AValue));
}

// The codes have gaps, so EnumFromCode cannot serve here. Codes such as 1 or 3 are valid roles but
// no relation, and they raise. The cases must stay in step with the roles that RelationRole
// returns.
TContractorRelation RelationFromDb(int ACode)
{
    switch (ACode) {
    case 0: return TContractorRelation::crNone;
    case 2: return TContractorRelation::crRecipient;
    case 8: return TContractorRelation::crJstUnit;
    case 10: return TContractorRelation::crVatGroupMember;
    default: RaiseCode(u"Nieznana relacja z kontrahentem nadrzędnym: %d.", ACode);
    }
}

QString RelationName(TContractorRelation AValue)
{
    static const char16_t* const texts[] = {u"Brak - kontrahent samodzielny", u"Odbiorca / oddział (rola 2)",
                                            u"Jednostka podrzędna JST (rola 8)", u"Członek grupy VAT (rola 10)"};
    return TextOf(texts, static_cast<unsigned>(AValue));
}

QString RelationHint(TContractorRelation AValue)
{
    switch (AValue) {
    case TContractorRelation::crNone:
        return QStringLiteral("Kontrahent samodzielny jest nabywcą na fakturze (Podmiot2), znaczniki JST i GV: 2. "
                              "Relację wybierz, gdy nabywcą ma być kontrahent nadrzędny, a ten kontrahent tylko "
                              "odbiorcą (Podmiot3).");
    // These three share the text of the role they put the contractor in, so a hint is edited in
    // KPartyRoleHints alone.
    case TContractorRelation::crRecipient:
    case TContractorRelation::crJstUnit:
    case TContractorRelation::crVatGroupMember: return PartyRoleHint(RelationRole(AValue));
    }
    return {};
}

TPartyRole RelationRole(TContractorRelation AValue)
{
    switch (AValue) {
    // With no parent there is no role to play; rlOther only supplies the code 0 that RelationToDb
    // stores for "none".
    case TContractorRelation::crNone: return TPartyRole::rlOther;
    case TContractorRelation::crRecipient: return TPartyRole::rlRecipient;
    case TContractorRelation::crJstUnit: return TPartyRole::rlJstRecipient;
    case TContractorRelation::crVatGroupMember: return TPartyRole::rlVatGroupRecipient;
    }
    return TPartyRole::rlOther;
}

// The marker is 1 for yes and 2 for no. Only a JST unit sets it, and RelationGvMarker does the
// same for a VAT group member, so at most one of the two is 1 for a given relation.
int RelationJstMarker(TContractorRelation AValue)
{
    return AValue == TContractorRelation::crJstUnit ? 1 : 2;
}

int RelationGvMarker(TContractorRelation AValue)
{
    return AValue == TContractorRelation::crVatGroupMember ? 1 : 2;
}

int VatStatusToDb(TVatStatus AValue)
{
    return static_cast<int>(AValue);
}

TVatStatus VatStatusFromDb(int ACode)
{
    return EnumFromCode<TVatStatus>(ACode, 0, 5, u"Nieznany status VAT: %d.");
}

// The same stored status reads differently for a number checked in VIES: 1 is "Numer ważny w VIES"
// instead of "Czynny podatnik VAT", and 3 changes likewise. The other entries are equal in both
// tables, which must keep the same length and order.
QString VatStatusName(TVatStatus AValue, bool AVies)
{
    static const char16_t* const texts[] = {u"Nie sprawdzono", u"Czynny podatnik VAT", u"Podatnik zwolniony z VAT",
                                            u"Niezarejestrowany w VAT", u"Nie dotyczy"};
    static const char16_t* const viesTexts[] = {u"Nie sprawdzono", u"Numer ważny w VIES", u"Podatnik zwolniony z VAT",
                                                u"Numer nieważny w VIES", u"Nie dotyczy"};
    return AVies ? TextOf(viesTexts, static_cast<unsigned>(AValue)) : TextOf(texts, static_cast<unsigned>(AValue));
}

int WhiteListStatusToDb(TWhiteListStatus AValue)
{
    return static_cast<int>(AValue);
}

TWhiteListStatus WhiteListStatusFromDb(int ACode)
{
    return EnumFromCode<TWhiteListStatus>(ACode, 0, 4, u"Nieznany status białej listy: %d.");
}

QString WhiteListStatusName(TWhiteListStatus AValue)
{
    static const char16_t* const texts[] = {u"Nie sprawdzono", u"Na liście", u"Brak na liście", u"Nie dotyczy"};
    return TextOf(texts, static_cast<unsigned>(AValue));
}

int PaymentMethodToDb(TPaymentMethod AValue)
{
    return static_cast<int>(AValue);
}

TPaymentMethod PaymentMethodFromDb(int ACode)
{
    return EnumFromCode<TPaymentMethod>(ACode, 0, 8, u"Nieznana forma płatności: %d.");
}

QString PaymentMethodName(TPaymentMethod AValue)
{
    static const char16_t* const texts[] = {u"(nie ustawiono)", u"Gotówka", u"Karta",    u"Bon",
                                            u"Czek",            u"Kredyt",  u"Przelew", u"Płatność mobilna"};
    return TextOf(texts, static_cast<unsigned>(AValue));
}

// Codes start at 1, as with the tax identifier types, and not at 0 as for the other statuses.
int ContractorSourceToDb(TContractorSource AValue)
{
    return static_cast<int>(AValue) + 1;
}

TContractorSource ContractorSourceFromDb(int ACode)
{
    return EnumFromCode<TContractorSource>(ACode, 1, 3, u"Nieznane źródło danych kontrahenta: %d.");
}

QString ContractorSourceName(TContractorSource AValue)
{
    static const char16_t* const texts[] = {u"Wprowadzony ręcznie", u"Import z KSeF", u"Rejestr GUS / biała lista"};
    return TextOf(texts, static_cast<unsigned>(AValue));
}

// ---- text normalisation ----

QString CollapseWhitespace(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    bool pending = false;
    for (QChar c : AText) {
        if (IsBlankChar(c)) {
            // A blank is only remembered here and written before the next visible character.
            // Leading blanks are forgotten because the result is still empty, and trailing ones
            // because no character follows.
            pending = !result.isEmpty();
            continue;
        }
        if (pending)
            result += u' ';
        pending = false;
        result += c;
    }
    return result;
}

QString RemoveWhitespace(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (QChar c : AText)
        if (!IsBlankChar(c))
            result += c;
    return result;
}

QString KeepDigits(const QString& AText)
{
    QString result;
    for (QChar c : AText)
        if (c >= u'0' && c <= u'9')
            result += c;
    return result;
}

// Brings typed text to digits without judging it: neither the length nor the check digit is
// tested. Letters of another country's prefix are dropped as well, so a caller has to know that
// the text is a NIP.
QString NormalizeNip(const QString& AText)
{
    QString s = RemoveWhitespace(AText);
    if (s.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        s.remove(0, 2);
    return KeepDigits(s);
}

// Splits at any of the separators and joins again with "; ". Empty pieces are skipped, so "a;, b"
// gives "a; b". The addresses themselves are not checked.
QString NormalizeDocumentEmails(const QString& AText)
{
    static const QString separators = QStringLiteral(";, \t\r\n");
    QStringList pieces;
    QString piece;
    for (QChar c : AText) {
        if (separators.contains(c)) {
            if (!piece.isEmpty())
                pieces += piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last address usually has no separator after it and would otherwise be lost.
    if (!piece.isEmpty())
        pieces += piece;
    return pieces.join(QStringLiteral("; "));
}

// ---- record normalisation ----

TContractorAddress NormalizeAddress(const TContractorAddress& AAddress)
{
    // Built from an empty record, unlike the account and link below, which start as copies. A
    // field added to the address type has to be copied here, or normalising drops it.
    TContractorAddress a;
    a.CountryCode = UpperNoSpace(AAddress.CountryCode);
    a.Line1 = CollapseWhitespace(AAddress.Line1);
    a.Line2 = CollapseWhitespace(AAddress.Line2);
    a.Gln = RemoveWhitespace(AAddress.Gln);
    return a;
}

TContractorBankAccount NormalizeBankAccount(const TContractorBankAccount& AAccount)
{
    TContractorBankAccount a = AAccount;
    a.AccountNumber = UpperNoSpace(AAccount.AccountNumber);
    a.Currency = UpperNoSpace(AAccount.Currency);
    a.Swift = UpperNoSpace(AAccount.Swift);
    a.BankName = CollapseWhitespace(AAccount.BankName);
    a.Description = CollapseWhitespace(AAccount.Description);
    // Only the ends are trimmed, since the case and inner characters of a request identifier
    // belong to it.
    a.WhiteListRequestId = AAccount.WhiteListRequestId.trimmed();
    return a;
}

// Clears what does not fit the role: a description survives only for rlOther and a share only for
// an additional buyer. Links that mean the same thus end up equal, whatever was left in unused
// fields.
TContractorLink NormalizeLink(const TContractorLink& ALink)
{
    TContractorLink l = ALink;
    l.OtherRoleDescription =
        ALink.Role == TPartyRole::rlOther ? CollapseWhitespace(ALink.OtherRoleDescription) : QString();
    l.HasShare = ALink.HasShare && ALink.Role == TPartyRole::rlAdditionalBuyer;
    // Six decimals are kept, with exact halves going to the even digit. Without a share the value
    // is set to 0, so a leftover number cannot be stored.
    l.Share = l.HasShare ? RoundTo(ALink.Share, -6, TRoundingMode::HalfEven) : 0.0;
    return l;
}

// Works on a copy and leaves the argument as it was. The order matters: the country and the number
// are cleaned first, because the prefix test for EU numbers compares the two in upper case.
TContractor NormalizeContractor(const TContractor& AContractor)
{
    TContractor c = AContractor;
    c.ShortName = CollapseWhitespace(c.ShortName);
    c.Name = CollapseWhitespace(c.Name);
    c.TaxIdCountry = UpperNoSpace(c.TaxIdCountry);
    switch (c.TaxIdType) {
    case TTaxIdType::tiNip: c.TaxId = NormalizeNip(c.TaxId); break;
    case TTaxIdType::tiOther: c.TaxId = CollapseWhitespace(c.TaxId); break;
    case TTaxIdType::tiNone: c.TaxId.clear(); break;
    case TTaxIdType::tiEuVat:
    case TTaxIdType::tiInternal: c.TaxId = UpperNoSpace(c.TaxId); break;
    }
    if (c.TaxIdType == TTaxIdType::tiEuVat) {
        // EU VAT numbers of Greece begin with EL even when the country was entered as GR, so that
        // prefix is looked for instead.
        const QString prefix = c.TaxIdCountry == QLatin1String("GR") ? QStringLiteral("EL") : c.TaxIdCountry;
        // Country DE with "de 123456789" has become "DE123456789" by now and is stored as
        // "123456789". The size test keeps a number that consists of the prefix alone from
        // becoming empty.
        if (!prefix.isEmpty() && c.TaxId.startsWith(prefix) && c.TaxId.size() > prefix.size())
            c.TaxId.remove(0, prefix.size());
    }
    // For these types the country carries no information, so it is cleared; an EU VAT number and
    // another foreign identifier keep it.
    if (c.TaxIdType == TTaxIdType::tiNip || c.TaxIdType == TTaxIdType::tiNone ||
        c.TaxIdType == TTaxIdType::tiInternal)
        c.TaxIdCountry.clear();
    // The VIES flag and its date describe a Polish NIP. They would be stale after a change to
    // another type, so they go together.
    if (c.TaxIdType != TTaxIdType::tiNip) {
        c.ViesActive = false;
        c.ViesDate = 0;
    }
    c.Eori = UpperNoSpace(c.Eori);
    c.Regon = RemoveWhitespace(c.Regon).remove(u'-');
    c.Address = NormalizeAddress(c.Address);
    c.CorrespondenceAddress = NormalizeAddress(c.CorrespondenceAddress);
    c.Email = RemoveWhitespace(c.Email);
    c.Phone = RemoveWhitespace(c.Phone);
    // This field may hold several addresses, so blanks separate them here, while in the single
    // Email above they are simply removed.
    c.DocumentEmail = NormalizeDocumentEmails(c.DocumentEmail);
    c.CustomerNo = CollapseWhitespace(c.CustomerNo);
    c.VatRequestId = c.VatRequestId.trimmed();
    // A contractor without a relation must not keep a parent left over from an earlier choice.
    if (c.Relation == TContractorRelation::crNone)
        c.Parent.Clear();
    for (TContractorBankAccount& a : c.BankAccounts)
        a = NormalizeBankAccount(a);
    for (TContractorLink& l : c.Links)
        l = NormalizeLink(l);
    return c;
}

// Assigning a fresh record first removes everything the caller's object held, including accounts
// and links; only then are the defaults set.
void InitContractor(TContractor& AContractor)
{
    AContractor = TContractor();
    AContractor.TaxIdType = TTaxIdType::tiNip;
    AContractor.Address.CountryCode = QStringLiteral("PL");
    AContractor.CorrespondenceAddress.CountryCode = QStringLiteral("PL");
    AContractor.Source = TContractorSource::csManual;
    AContractor.IsActive = true;
}

// Copies the identifying fields from a normalised copy, so a parent record holds clean values even
// if the contractor came straight from a form. Later changes to the contractor do not reach it.
TContractorParent ContractorToParent(const TContractor& AContractor)
{
    const TContractor c = NormalizeContractor(AContractor);
    TContractorParent p;
    p.Id = c.Id;
    p.ShortName = c.ShortName;
    p.Name = c.Name;
    p.TaxIdType = c.TaxIdType;
    p.TaxIdCountry = c.TaxIdCountry;
    p.TaxId = c.TaxId;
    p.Address = c.Address;
    return p;
}

// Shares on links of other roles are ignored, just as NormalizeLink would clear them. The values
// are added as they stand, without rounding, and an empty list gives 0.
double TotalLinkShare(const TContractorLinks& ALinks)
{
    double sum = 0;
    for (const TContractorLink& l : ALinks)
        if (l.HasShare && l.Role == TPartyRole::rlAdditionalBuyer)
            sum += l.Share;
    return sum;
}

// ---- record members ----

bool TContractorAddress::IsEmpty() const
{
    // Country and GLN are left out on purpose of the test: InitContractor presets the country to
    // PL, and an address with nothing else filled in still counts as empty.
    return CollapseWhitespace(Line1).isEmpty() && CollapseWhitespace(Line2).isEmpty();
}

QString TContractorAddress::Text() const
{
    const QString l1 = CollapseWhitespace(Line1);
    const QString l2 = CollapseWhitespace(Line2);
    if (!l1.isEmpty() && !l2.isEmpty())
        return l1 + QStringLiteral(", ") + l2;
    return l1.isEmpty() ? l2 : l1;
}

bool TContractorBankAccount::IsDomestic() const
{
    const QString n = UpperNoSpace(AccountNumber);
    // A PL prefix is enough at any length; without it the number must be exactly 26 digits. Check
    // digits are not tested, so the result says where an account belongs, not whether it is
    // correct.
    return n.startsWith(QLatin1String("PL")) || (n.size() == 26 && IsAsciiDigits(n));
}

QString TContractorBankAccount::DisplayNumber() const
{
    const QString n = UpperNoSpace(AccountNumber);
    QStringList groups;
    qsizetype pos = 0;
    // A bare 26-digit number starts with two check digits, which form their own group: "61 1090
    // 1014 ...". Any other text is cut in fours from the start, so with the prefix it reads "PL61
    // 1090 ...". The last group may be shorter.
    if (n.size() == 26 && IsAsciiDigits(n)) {
        groups += n.left(2);
        pos = 2;
    }
    for (; pos < n.size(); pos += 4)
        groups += n.mid(pos, 4);
    return groups.join(u' ');
}

QString TContractorParent::DisplayName() const
{
    return NameWithTaxId(*this, Name);
}

// A short name of blanks only counts as missing, and the full name takes its place.
QString TContractorParent::DisplayShortName() const
{
    const QString shortName = ShortName.trimmed();
    return NameWithTaxId(*this, shortName.isEmpty() ? Name : shortName);
}

QString TContractor::TaxIdText() const
{
    switch (TaxIdType) {
    case TTaxIdType::tiNip:
        // The VIES flag decides the form of the same number: "NIP PL1234563218" when active, "NIP
        // 123-456-32-18" otherwise.
        return QStringLiteral("NIP ") +
               (ViesActive ? FormatTaxIdWithCountry(QStringLiteral("PL"), TaxId, true) : FormatNipDashed(TaxId));
    case TTaxIdType::tiEuVat: return QStringLiteral("VAT UE ") + FormatTaxIdWithCountry(TaxIdCountry, TaxId, false);
    case TTaxIdType::tiOther: return FormatTaxIdWithCountry(TaxIdCountry, TaxId, false);
    case TTaxIdType::tiInternal: return QStringLiteral("IDWew ") + TaxId;
    case TTaxIdType::tiNone: return QStringLiteral("bez identyfikatora");
    }
    return {};
}

QString TContractor::VatStatusText() const
{
    // Only an EU VAT number gets the VIES wording; a Polish NIP keeps the national one even if it
    // is active in VIES.
    return VatStatusName(VatStatus, TaxIdType == TTaxIdType::tiEuVat);
}

// ---- arrays ----

int BankAccountCount(const TContractorBankAccounts& AAccounts)
{
    return static_cast<int>(AAccounts.size());
}

int LinkCount(const TContractorLinks& ALinks)
{
    return static_cast<int>(ALinks.size());
}

int ContractorListCount(const TContractorList& AList)
{
    return static_cast<int>(AList.size());
}

void AppendBankAccount(TContractorBankAccounts& AAccounts, const TContractorBankAccount& AAccount)
{
    AAccounts.append(AAccount);
}

void AppendLink(TContractorLinks& ALinks, const TContractorLink& ALink)
{
    ALinks.append(ALink);
}

void AppendParent(TContractorParents& AParents, const TContractorParent& AParent)
{
    AParents.append(AParent);
}

void AppendContractor(TContractorList& AList, const TContractor& AContractor)
{
    AList.append(AContractor);
}

// Works for any list whose items have an Id and returns the first match, or -1. The search is
// linear, so calling it for each row of a long list is costly.
template <typename L>
static int IndexOfId(const L& AList, int AId)
{
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

int IndexOfContractor(const TContractorList& AList, int AId)
{
    return IndexOfId(AList, AId);
}

int IndexOfParent(const TContractorParents& AList, int AId)
{
    return IndexOfId(AList, AId);
}

// Needs both the default flag and the currency; an account in the right currency without the flag
// is no fallback, and -1 is returned. If several are flagged for one currency, the first wins.
int IndexOfDefaultAccount(const TContractorBankAccounts& AAccounts, const QString& ACurrency)
{
    for (qsizetype i = 0; i < AAccounts.size(); ++i)
        if (AAccounts[i].IsDefault && AAccounts[i].Currency.compare(ACurrency, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Finds an existing link to the same contractor in the same role. For rlOther the description is
// part of the identity, so "agent" and "pełnomocnik" are two links while "Agent " equals "agent".
// For the other roles the description is ignored.
int IndexOfLink(const TContractorLinks& ALinks, int ARelatedId, TPartyRole ARole, const QString& ADescription)
{
    const QString description = CollapseWhitespace(ADescription);
    for (qsizetype i = 0; i < ALinks.size(); ++i) {
        const TContractorLink& l = ALinks[i];
        if (l.Related.Id != ARelatedId || l.Role != ARole)
            continue;
        if (ARole != TPartyRole::rlOther ||
            CollapseWhitespace(l.OtherRoleDescription).compare(description, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- display texts ----

QString FormatNipDashed(const QString& AText)
{
    const QString d = KeepDigits(AText);
    // Without exactly ten digits the original text is returned, not the stripped one, so the user
    // still sees what was entered. Otherwise 1234563218 is split into 123-456-32-18.
    if (d.size() != 10)
        return AText;
    return Format(QStringLiteral("%s-%s-%s-%s"), d.left(3), d.mid(3, 3), d.mid(6, 2), d.mid(8, 2));
}

QString NameWithTaxId(const TContractorParent& AParent, const QString& AName)
{
    QString id;
    switch (AParent.TaxIdType) {
    case TTaxIdType::tiNip: id = QStringLiteral("NIP ") + FormatNipDashed(AParent.TaxId); break;
    case TTaxIdType::tiEuVat: id = QStringLiteral("VAT UE ") + AParent.TaxIdCountry + AParent.TaxId; break;
    case TTaxIdType::tiOther:
    case TTaxIdType::tiInternal: id = AParent.TaxId; break;
    // With no identifier the id stays empty, and the name is returned without brackets.
    case TTaxIdType::tiNone: break;
    }
    return id.isEmpty() ? AName : Format(QStringLiteral("%s (%s)"), AName, id);
}

QString ContractorNameWithTaxId(const TContractor& AContractor)
{
    const QString name = AContractor.Name.trimmed();
    // Tested before the type is looked at, so a contractor with no number gets just the name and
    // not "(bez identyfikatora)".
    if (AContractor.TaxId.trimmed().isEmpty())
        return name;
    // The NIP is written here as plain digits, unlike in NameWithTaxId, which puts dashes in it.
    const QString id = AContractor.TaxIdType == TTaxIdType::tiNip ? QStringLiteral("NIP ") + NormalizeNip(AContractor.TaxId)
                                                                   : AContractor.TaxIdText();
    return name + QStringLiteral(" (") + id + u')';
}

// A missing country is treated like PL. For Polish numbers APlPrefix decides about the prefix;
// foreign ones get their country regardless of it, and an empty number gives an empty text.
QString FormatTaxIdWithCountry(const QString& ACountry, const QString& ATaxId, bool APlPrefix)
{
    const QString id = CollapseWhitespace(ATaxId);
    if (id.isEmpty())
        return {};
    const QString code = ACountry.trimmed().toUpper();
    if (!code.isEmpty() && code != QLatin1String("PL")) {
        // The translation to EL must come before the EU test, because EuCountryTable lists Greece
        // only under that code.
        const QString prefix = code == QLatin1String("GR") ? QStringLiteral("EL") : code;
        if (IsEuCountry(prefix)) {
            const QString bare = UpperNoSpace(id);
            // A number already typed with its prefix is not given a second one: DE with "DE 123"
            // and DE with "123" both give "DE123".
            return bare.startsWith(prefix) ? bare : prefix + bare;
        }
        // Outside the EU the code is set apart by a space and the number keeps its own spacing, so
        // US with "12-345" gives "US 12-345".
        return id.toUpper().startsWith(code) ? id : code + u' ' + id;
    }
    if (APlPrefix) {
        const QString nip = NormalizeNip(id);
        // Only ten digits are turned into a PL number; a text of another length falls through and
        // is shown as typed.
        if (nip.size() == 10)
            return QStringLiteral("PL") + nip;
    }
    return id;
}

// Takes a new snapshot on each call. Code that formats many rows should take one snapshot and use
// the overload below, which spares the atomic load and judges all rows by the same list.
QString DisplayTaxId(const QString& ACountry, const QString& ATaxId)
{
    return DisplayTaxId(TViesNipSnapshot(), ACountry, ATaxId);
}

QString DisplayTaxId(const TViesNipSnapshot& AVies, const QString& ACountry, const QString& ATaxId)
{
    const QString country = ACountry.trimmed();
    const bool polish = country.isEmpty() || country.compare(QLatin1String("PL"), Qt::CaseInsensitive) == 0;
    // The list is searched only for a Polish number, so a foreign one whose digits happen to match
    // an active NIP is not affected.
    return FormatTaxIdWithCountry(ACountry, ATaxId, polish && AVies.Contains(ATaxId));
}

QString LinkRoleText(const TContractorLink& ALink)
{
    // Normalising first removes a share or description that does not fit the role, so it cannot
    // appear in the text.
    const TContractorLink l = NormalizeLink(ALink);
    QString text;
    if (l.Role == TPartyRole::rlOther)
        text = QStringLiteral("Inna: ") +
               (l.OtherRoleDescription.isEmpty() ? QStringLiteral("(bez opisu)") : l.OtherRoleDescription);
    else
        text = PartyRoleName(l.Role);
    if (l.HasShare)
        text += QStringLiteral(", udział ") + ShareText(l.Share) + u'%';
    return text;
}

// Both outputs are cleared before AText is read, so AText must not be the same string as either of
// them. When the result is false both are left empty.
bool SplitEuVatNumber(const QString& AText, QString& ACountry, QString& ANumber)
{
    ACountry.clear();
    ANumber.clear();
    const QString s = UpperNoSpace(AText);
    // Two letters and at least two more characters are required; the size test comes first because
    // it guards the two index accesses.
    if (s.size() < 4 || !IsAsciiUpperLetter(s[0]) || !IsAsciiUpperLetter(s[1]))
        return false;
    const QString code = s.left(2);
    // PL is refused although it is in the EU table, since a Polish number is handled as a NIP. GR
    // is refused too, because the table knows Greece as EL. "DE123456789" gives "DE" and
    // "123456789".
    if (code == QLatin1String("PL") || !IsEuCountry(code))
        return false;
    ACountry = code;
    ANumber = s.mid(2);
    return true;
}

// ---- countries and currencies ----

static QList<TCountryInfo> MakeCountries(std::initializer_list<std::pair<const char16_t*, const char16_t*>> ARows)
{
    QList<TCountryInfo> rows;
    rows.reserve(static_cast<qsizetype>(ARows.size()));
    for (const auto& [code, name] : ARows)
        rows.append({QString::fromUtf16(code), QString::fromUtf16(name)});
    return rows;
}

// Codes as used in EU VAT numbers: Greece is EL and Northern Ireland is XI. The schema test
// expects exactly these 28, and the rows follow the Polish names because lists are filled in table
// order.
const QList<TCountryInfo>& EuCountryTable()
{
    static const QList<TCountryInfo> table = MakeCountries({
        {u"AT", u"Austria"},  {u"BE", u"Belgia"},   {u"BG", u"Bułgaria"},  {u"HR", u"Chorwacja"},
        {u"CY", u"Cypr"},     {u"CZ", u"Czechy"},   {u"DK", u"Dania"},     {u"EE", u"Estonia"},
        {u"FI", u"Finlandia"}, {u"FR", u"Francja"}, {u"EL", u"Grecja"},    {u"ES", u"Hiszpania"},
        {u"NL", u"Holandia"}, {u"IE", u"Irlandia"}, {u"XI", u"Irlandia Północna"}, {u"LT", u"Litwa"},
        {u"LU", u"Luksemburg"}, {u"LV", u"Łotwa"},  {u"MT", u"Malta"},     {u"DE", u"Niemcy"},
        {u"PL", u"Polska"},   {u"PT", u"Portugalia"}, {u"RO", u"Rumunia"}, {u"SK", u"Słowacja"},
        {u"SI", u"Słowenia"}, {u"SE", u"Szwecja"},  {u"HU", u"Węgry"},     {u"IT", u"Włochy"},
    });
    return table;
}

// Codes for addresses, where Greece is GR and there is no XI. Poland comes first as the usual
// choice, and the others follow by Polish name.
const QList<TCountryInfo>& CountryTable()
{
    static const QList<TCountryInfo> table = MakeCountries({
        {u"PL", u"Polska"},         {u"AL", u"Albania"},      {u"AU", u"Australia"},
        {u"AT", u"Austria"},        {u"BE", u"Belgia"},       {u"BY", u"Białoruś"},
        {u"BA", u"Bośnia i Hercegowina"}, {u"BG", u"Bułgaria"}, {u"CN", u"Chiny"},
        {u"HR", u"Chorwacja"},      {u"CY", u"Cypr"},         {u"ME", u"Czarnogóra"},
        {u"CZ", u"Czechy"},         {u"DK", u"Dania"},        {u"EE", u"Estonia"},
        {u"FI", u"Finlandia"},      {u"FR", u"Francja"},      {u"GR", u"Grecja"},
        {u"GE", u"Gruzja"},         {u"ES", u"Hiszpania"},    {u"NL", u"Holandia"},
        {u"IN", u"Indie"},          {u"IE", u"Irlandia"},     {u"IS", u"Islandia"},
        {u"IL", u"Izrael"},         {u"JP", u"Japonia"},      {u"CA", u"Kanada"},
        {u"KR", u"Korea Południowa"}, {u"LI", u"Liechtenstein"}, {u"LT", u"Litwa"},
        {u"LU", u"Luksemburg"},     {u"LV", u"Łotwa"},        {u"MK", u"Macedonia Północna"},
        {u"MT", u"Malta"},          {u"MD", u"Mołdawia"},     {u"DE", u"Niemcy"},
        {u"NO", u"Norwegia"},       {u"PT", u"Portugalia"},   {u"RO", u"Rumunia"},
        {u"RS", u"Serbia"},         {u"SK", u"Słowacja"},     {u"SI", u"Słowenia"},
        {u"US", u"Stany Zjednoczone"}, {u"CH", u"Szwajcaria"}, {u"SE", u"Szwecja"},
        {u"TR", u"Turcja"},         {u"UA", u"Ukraina"},      {u"HU", u"Węgry"},
        {u"GB", u"Wielka Brytania"}, {u"IT", u"Włochy"},
    });
    return table;
}

const QStringList& CurrencyCodes()
{
    static const QStringList codes = {QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"),
                                      QStringLiteral("GBP"), QStringLiteral("CHF"), QStringLiteral("CZK"),
                                      QStringLiteral("DKK"), QStringLiteral("NOK"), QStringLiteral("SEK"),
                                      QStringLiteral("HUF"), QStringLiteral("UAH"), QStringLiteral("JPY"),
                                      QStringLiteral("CNY")};
    return codes;
}

// The pointer refers into one of the static tables above, so it stays valid after the call; null
// means an unknown code. Calling it with a temporary list would leave the pointer dangling.
static const TCountryInfo* FindCountry(const QList<TCountryInfo>& ATable, const QString& ACode)
{
    for (const TCountryInfo& c : ATable)
        if (c.Code.compare(ACode, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool IsEuCountry(const QString& ACode)
{
    // GR gives false here, so callers that may hold it translate it to EL first.
    return FindCountry(EuCountryTable(), ACode) != nullptr;
}

QString CountryName(const QString& ACode)
{
    const TCountryInfo* c = FindCountry(CountryTable(), ACode);
    // The second table supplies the names for EL and XI, which the general one does not contain.
    if (!c)
        c = FindCountry(EuCountryTable(), ACode);
    return c ? c->Name : QString();
}

QString CountryDisplayText(const QString& ACode)
{
    if (ACode.isEmpty())
        return QStringLiteral("(nie podano)");
    const QString name = CountryName(ACode);
    const QString code = ACode.toUpper();
    // A code missing from both tables is shown by itself, so an unusual stored value stays
    // visible.
    return name.isEmpty() ? code : code + QStringLiteral(" - ") + name;
}

// Reverses CountryDisplayText: "DE - Niemcy" gives "DE", and the placeholder gives an empty code.
// The placeholder text must be the same in both functions. A code typed without a name is accepted
// and put in upper case, but not looked up.
QString CountryCodeFromDisplay(const QString& AText)
{
    const QString s = AText.trimmed();
    if (s.isEmpty() || s == QLatin1String("(nie podano)"))
        return {};
    const qsizetype dash = s.indexOf(QLatin1String(" - "));
    return (dash < 0 ? s : s.left(dash)).toUpper();
}

void FillCountryList(QStringList& AList, bool AEuOnly)
{
    const QList<TCountryInfo>& table = AEuOnly ? EuCountryTable() : CountryTable();
    AList.clear();
    AList.reserve(table.size());
    // Code and name are joined with the same " - " that CountryCodeFromDisplay splits at.
    for (const TCountryInfo& c : table)
        AList.append(c.Code + QStringLiteral(" - ") + c.Name);
}

void FillCurrencyList(QStringList& AList)
{
    AList = CurrencyCodes();
}

// ---- VIES-active NIPs ----

std::shared_ptr<const QStringList> ViesActiveNips()
{
    const std::shared_ptr<const TViesNipSet> set = ViesSlot().load(std::memory_order_acquire);
    // The returned pointer shows only the list but shares ownership of the whole set, so the list
    // stays alive after a replacement. Null means no list is set, which differs from an empty one.
    return set ? std::shared_ptr<const QStringList>(set, &set->Nips) : nullptr;
}

// Builds the complete set before publishing it, so no reader sees a half-filled one. The list is
// taken by value because it is sorted and then moved into the set.
void SetViesActiveNips(QStringList ANips)
{
    std::sort(ANips.begin(), ANips.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    auto set = std::make_shared<TViesNipSet>();
    set->Keys.reserve(static_cast<std::size_t>(ANips.size()));
    // Only a text of exactly ten digits can equal a looked-up NIP; anything else is kept in the list alone.
    for (const QString& nip : ANips) {
        std::uint64_t key = 0;
        // Ten characters that contain ten digits can only be digits, so "526-025-02" or a number
        // with a prefix gets no key.
        if (nip.size() == 10 && ViesNipKey(nip, key))
            set->Keys.push_back(key);
    }
    // Contains uses a binary search, which gives wrong answers on unsorted keys.
    std::sort(set->Keys.begin(), set->Keys.end());
    set->Nips = std::move(ANips);
    // The slot must change before the counter. The other way round, a thread could see the new
    // number, take the old list and keep it until the next change.
    ViesSlot().store(std::move(set), std::memory_order_release);
    ViesGeneration().fetch_add(1, std::memory_order_release);
}

void ClearViesActiveNips()
{
    // A null slot makes each lookup false. The counter is raised here too, or threads would go on
    // using the list they already took.
    ViesSlot().store(nullptr, std::memory_order_release);
    ViesGeneration().fetch_add(1, std::memory_order_release);
}

// Loads the shared pointer once and keeps that set alive, so all questions to one snapshot get
// answers from the same list even if it is replaced meanwhile.
TViesNipSnapshot::TViesNipSnapshot() : FSet(ViesSlot().load(std::memory_order_acquire)) {}

bool TViesNipSnapshot::Contains(const QString& ATaxId) const
{
    std::uint64_t key = 0;
    // Without a list the first test already gives false and protects the accesses to FSet. A text
    // without exactly ten digits is never searched for.
    return FSet && ViesNipKey(ATaxId, key) && std::binary_search(FSet->Keys.begin(), FSet->Keys.end(), key);
}

// For single questions asked often: each thread keeps its own snapshot and reloads the slot only
// when the counter has moved. A thread that stops asking therefore holds the old set in memory
// until it ends.
bool IsViesActiveNip(const QString& AText)
{
    struct TViesThreadList {
        std::uint64_t Generation = 0;
        TViesNipSnapshot Snapshot;
    };
    thread_local TViesThreadList taken;
    // Read before the slot: a change in between only makes the next call take the list again.
    const std::uint64_t generation = ViesGeneration().load(std::memory_order_acquire);
    // The first call on a thread compares 0 with at least 1 and so takes the list; later calls
    // cost one atomic read until a change.
    if (taken.Generation != generation) {
        taken.Snapshot = TViesNipSnapshot();
        taken.Generation = generation;
    }
    return taken.Snapshot.Contains(AText);
}
