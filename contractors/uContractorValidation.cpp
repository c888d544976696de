/*
 * Checks contractor data field by field and returns one result holding a kind, the field
 * concerned, a list index and a Polish message. Each of the three public validations first
 * normalises a copy of its input, then returns at the first failed step, so later steps may rely
 * on what earlier ones proved. ValidateContractor runs the private helpers for tax identifier,
 * addresses, links and accounts in turn, and only when all of them pass does Success choose
 * between a warning, an information and plain success. ValidateBankAccount and ValidateLink check
 * a single entry against the list it belongs to. No state is kept between calls.
 */
#include "contractors/uContractorValidation.h"

#include "contractors/uOnlineRegistry.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

namespace {

// These limits are compared with QString::size(), which counts UTF-16 units, so a character
// outside the basic plane uses up two of them.
constexpr int KShortNameMax = 100;
constexpr int KNameMax = 512;
constexpr int KOtherTaxIdMax = 50;
constexpr int KAddressLineMax = 512;
constexpr int KDocumentEmailMax = 1000;
constexpr int KEmailMax = 255;
constexpr int KPhoneMax = 16;
constexpr int KCustomerNoMax = 256;
// The parent contractor takes one of these places as well, so a contractor with a parent may have
// at most 99 links of its own.
constexpr int KThirdPartiesMax = 100;
constexpr int KRoleDescriptionMax = 256;
constexpr int KPaymentDaysMax = 365;
constexpr int KBankTextMax = 256;

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts. The
// check digit sums subtract u'0' from the character and would get values outside 0-9 if those were
// let through.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsUpper(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsUpperOrDigit(QChar c)
{
    return IsUpper(c) || IsDigit(c);
}

// Matches the space and the codes 9 to 13, that is tab, line feed, vertical tab, form feed and
// carriage return. The non-breaking space is not among them.
bool IsPatternSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Tests the half-open range from AFrom up to, but not including, ATo. The indexes are not checked
// here, so callers compare the length first. An empty range gives true, which is why a check that
// must refuse an empty text also needs a test of its size.
template <typename Pred>
bool AllOf(const QString& AText, qsizetype AFrom, qsizetype ATo, Pred APred)
{
    for (qsizetype i = AFrom; i < ATo; ++i)
        if (!APred(AText[i]))
            return false;
    return true;
}

bool AllDigits(const QString& AText)
{
    return AllOf(AText, 0, AText.size(), IsDigit);
}

int Len(const QString& AText)
{
    return static_cast<int>(AText.size());
}

// AIndex stays -1 unless the error belongs to one entry of the account or link list.
TValidationResult Error(TContractorField AField, const QString& AMessage, int AIndex = -1)
{
    return MakeValidationResult(TStatusKind::skError, AField, AMessage, AIndex);
}

// Shares are kept to six decimals, so their sum is compared at six decimals too: three shares
// of 33.333333, 33.333333 and 33.333334 make exactly 100, whatever the binary sum says.
double ShareSum(double ASum)
{
    return RoundTo(ASum, -6, TRoundingMode::HalfEven);
}

// The text goes through Format, so a literal percent sign is written twice and %s%% gives the sum
// followed by one sign. Up to six decimals are shown, the same precision at which ShareSum
// compares.
QString ShareSumMessage(double ASum)
{
    return Format(QStringLiteral("Suma udziałów dodatkowych nabywców (%s%%) przekracza 100%% - resztę do 100%% ma "
                                 "nabywca z faktury."),
                  FormatFloat(QStringLiteral("0.######"), ASum));
}

// Starts in lower case because both callers put it after the role name to complete a sentence. It
// is appended after Format has run and so is never read as a format string.
QString RoleNotAllowedText()
{
    return QStringLiteral("nie może być ustawieniem kontrahenta - role 8 i 10 wybiera się przez kontrahenta "
                          "nadrzędnego, a role 3, 5, 7, 9 dotyczą sprzedawcy.");
}

QString AddressLineMessage()
{
    return Format(QStringLiteral("Linia adresu może mieć najwyżej %d znaków."), KAddressLineMax);
}

QString TooManyThirdPartiesMessage()
{
    return Format(QStringLiteral("Faktura może mieć najwyżej %d podmiotów trzecich - usuń część powiązań."),
                  KThirdPartiesMax);
}

// Both ends are allowed: 0 and 100 pass. A Share left in a link whose HasShare is false is
// ignored.
bool ShareOutOfRange(const TContractorLink& ALink)
{
    return ALink.HasShare && (ALink.Share < 0 || ALink.Share > 100);
}

// The tax identifier steps of a contractor; an empty result when they pass.
TValidationResult ValidateTaxId(const TContractor& c)
{
    // Each kind of identifier has its own order of steps, from missing to malformed, so the user
    // gets the most specific message. For tiNone nothing is checked, and the default result
    // returned at the end counts as success.
    switch (c.TaxIdType) {
    case TTaxIdType::tiNip:
        if (c.TaxId.isEmpty())
            return Error(TContractorField::cfTaxId, QStringLiteral("Wpisz NIP albo zmień rodzaj identyfikatora."));
        // The length is tested before IsNipValid, which would also refuse a wrong length but could
        // not tell the user how many characters were entered.
        if (c.TaxId.size() != 10)
            return Error(TContractorField::cfTaxId,
                         Format(QStringLiteral("NIP musi mieć 10 cyfr (wpisano %d)."), Len(c.TaxId)));
        if (!IsNipValid(c.TaxId))
            return Error(TContractorField::cfTaxId,
                         Format(QStringLiteral("NIP %s ma nieprawidłową sumę kontrolną - sprawdź cyfry."),
                                FormatNipDashed(c.TaxId)));
        break;
    case TTaxIdType::tiEuVat:
        // The country is settled before the number, so an empty country is reported even when the
        // number is wrong too, and focus goes to cfTaxIdCountry.
        if (c.TaxIdCountry.isEmpty())
            return Error(TContractorField::cfTaxIdCountry, QStringLiteral("Wybierz kraj UE numeru VAT."));
        if (!IsEuCountry(c.TaxIdCountry))
            return Error(TContractorField::cfTaxIdCountry,
                         Format(QStringLiteral("Kod %s nie należy do listy krajów UE - wybierz inny rodzaj "
                                               "identyfikatora."),
                                c.TaxIdCountry));
        if (c.TaxId.isEmpty())
            return Error(TContractorField::cfTaxId, QStringLiteral("Wpisz numer VAT UE."));
        if (!IsEuVatNumberValid(c.TaxId))
            return Error(TContractorField::cfTaxId,
                         QStringLiteral("Numer VAT UE może mieć do 12 znaków: cyfry, wielkie litery, \"+\" i \"*\"."));
        break;
    case TTaxIdType::tiOther:
        if (c.TaxId.isEmpty())
            return Error(TContractorField::cfTaxId, QStringLiteral("Wpisz numer identyfikacji podatkowej."));
        if (c.TaxId.size() > KOtherTaxIdMax)
            return Error(TContractorField::cfTaxId,
                         Format(QStringLiteral("Numer identyfikacji podatkowej może mieć najwyżej %d znaków."),
                                KOtherTaxIdMax));
        break;
    case TTaxIdType::tiInternal:
        // An empty identifier needs no step of its own here, since it fails the length test in
        // IsInternalIdValid.
        if (!IsInternalIdValid(c.TaxId))
            return Error(TContractorField::cfTaxId,
                         QStringLiteral("Identyfikator wewnętrzny ma postać NIP-12345, np. 1112223332-00001."));
        // A well-formed internal identifier is still refused without a parent. The error points at
        // cfTaxIdType, because the number itself is right and the chosen kind is what does not
        // fit.
        if (!c.HasParent())
            return Error(TContractorField::cfTaxIdType,
                         QStringLiteral("Identyfikator wewnętrzny wymaga kontrahenta nadrzędnego (zakładka "
                                        "Powiązania)."));
        break;
    case TTaxIdType::tiNone: break;
    }
    return {};
}

// Goes through the main address, the contact data and then the correspondence address. Line2, Gln,
// Email, DocumentEmail, Phone and CustomerNo may be empty; the country and Line1 may not.
TValidationResult ValidateAddresses(const TContractor& c)
{
    using F = TContractorField;
    const TContractorAddress& a = c.Address;
    if (a.CountryCode.isEmpty())
        return Error(F::cfCountry, QStringLiteral("Wybierz kraj adresu."));
    if (a.Line1.isEmpty())
        return Error(F::cfAddressLine1,
                     QStringLiteral("Uzupełnij pierwszą linię adresu - adres nabywcy jest wymagany na fakturze."));
    if (a.Line1.size() > KAddressLineMax)
        return Error(F::cfAddressLine1, AddressLineMessage());
    if (a.Line2.size() > KAddressLineMax)
        return Error(F::cfAddressLine2, AddressLineMessage());
    if (!a.Gln.isEmpty() && !IsGlnValid(a.Gln))
        return Error(F::cfGln, QStringLiteral("GLN to 13 cyfr."));
    if (!c.Email.isEmpty() && !IsEmailValid(c.Email))
        return Error(F::cfEmail, QStringLiteral("Adres e-mail jest niepoprawny."));
    // This limit covers the whole text, separators included, while IsEmailValid limits each single
    // address to 255 characters.
    if (c.DocumentEmail.size() > KDocumentEmailMax)
        return Error(F::cfDocumentEmail,
                     Format(QStringLiteral("Adresy do wysyłki dokumentów mogą mieć razem najwyżej %d znaków."),
                            KDocumentEmailMax));
    for (const QString& piece : c.DocumentEmail.split(u';', Qt::SkipEmptyParts)) {
        const QString email = piece.trimmed();
        if (!IsEmailValid(email))
            return Error(F::cfDocumentEmail,
                         Format(QStringLiteral("Adres e-mail do wysyłki dokumentów „%s” jest niepoprawny (kilka "
                                               "adresów oddziel średnikiem)."),
                                email));
    }
    if (c.Phone.size() > KPhoneMax)
        return Error(F::cfPhone, Format(QStringLiteral("Telefon bez spacji może mieć najwyżej %d znaków (jest %d)."),
                                        KPhoneMax, Len(c.Phone)));
    if (c.CustomerNo.size() > KCustomerNoMax)
        return Error(F::cfCustomerNo,
                     Format(QStringLiteral("Numer klienta może mieć najwyżej %d znaków."), KCustomerNoMax));
    // The correspondence address is looked at only when the flag is set, so leftovers in an
    // address that is switched off cannot block saving. Once it is on, it must meet the same rules
    // as the main one.
    if (c.HasCorrespondenceAddress) {
        const TContractorAddress& k = c.CorrespondenceAddress;
        if (k.CountryCode.isEmpty())
            return Error(F::cfCorrespondenceCountry, QStringLiteral("Wybierz kraj adresu korespondencyjnego."));
        if (k.Line1.isEmpty())
            return Error(F::cfCorrespondenceLine1,
                         QStringLiteral("Uzupełnij adres korespondencyjny albo odznacz \"Inny niż adres główny\"."));
        if (k.Line1.size() > KAddressLineMax)
            return Error(F::cfCorrespondenceLine1, AddressLineMessage());
        if (k.Line2.size() > KAddressLineMax)
            return Error(F::cfCorrespondenceLine2, AddressLineMessage());
        if (!k.Gln.isEmpty() && !IsGlnValid(k.Gln))
            return Error(F::cfCorrespondenceGln, QStringLiteral("GLN to 13 cyfr."));
    }
    return {};
}

// Checks the number of links, then each link by itself and against the list, and the sum of shares
// last. By then every share is known to lie within 0-100, so a negative one cannot hide an excess
// in another link.
TValidationResult ValidateLinks(const TContractor& c)
{
    const int parentSlot = c.HasParent() ? 1 : 0;
    // The index passed is the zero-based position of the first link that no longer fits. With a
    // parent and 100 links, 100 + 1 exceeds the limit and index 99 is reported; without a parent,
    // 101 links give index 100.
    if (c.Links.size() + parentSlot > KThirdPartiesMax)
        return Error(TContractorField::cfLinks, TooManyThirdPartiesMessage(), KThirdPartiesMax - parentSlot);
    for (int i = 0; i < static_cast<int>(c.Links.size()); ++i) {
        const TContractorLink& l = c.Links[i];
        const int entry = i + 1;
        // Ties the error to the current entry: the result carries the zero-based i, while the
        // messages show entry, which counts from 1.
        auto fail = [&](const QString& AMessage) { return Error(TContractorField::cfLinks, AMessage, i); };
        if (l.Related.Id <= 0)
            return fail(Format(QStringLiteral("Powiązanie nr %d: wybierz kontrahenta."), entry));
        // A contractor without a positive Id cannot yet be recognised among the related ones, so
        // the comparison is left out for it.
        if (c.Id > 0 && l.Related.Id == c.Id)
            return fail(Format(QStringLiteral("Powiązanie nr %d: kontrahent nie może być powiązany sam ze sobą."),
                               entry));
        if (!ContractorLinkRoles.Contains(l.Role))
            return fail(Format(QStringLiteral("Powiązanie nr %d: rola \"%s\" "), entry, PartyRoleName(l.Role)) +
                        RoleNotAllowedText());
        if (l.Role == TPartyRole::rlOther && l.OtherRoleDescription.isEmpty())
            return fail(Format(QStringLiteral("Powiązanie nr %d: opisz rolę podmiotu (OpisRoli)."), entry));
        if (l.OtherRoleDescription.size() > KRoleDescriptionMax)
            return fail(Format(QStringLiteral("Powiązanie nr %d: opis roli może mieć najwyżej %d znaków."), entry,
                               KRoleDescriptionMax));
        if (ShareOutOfRange(l))
            return fail(Format(QStringLiteral("Powiązanie nr %d: udział musi mieścić się w zakresie 0-100%%."), entry));
        // A link passes only when the search for its contractor, role and description answers with
        // its own position. Any other position means that the same combination stands elsewhere in
        // the list.
        if (IndexOfLink(c.Links, l.Related.Id, l.Role, l.OtherRoleDescription) != i)
            return fail(Format(QStringLiteral("Powiązanie nr %d: %s występuje już w tej roli."), entry, l.Related.Name));
    }
    const double total = ShareSum(TotalLinkShare(c.Links));
    if (total > 100)
        return Error(TContractorField::cfLinks, ShareSumMessage(total));
    return {};
}

// Accounts are compared as they stand, with no normalising here, so the contractor passed in must
// already have gone through NormalizeContractor, as ValidateContractor arranges.
TValidationResult ValidateAccounts(const TContractor& c)
{
    for (int i = 0; i < static_cast<int>(c.BankAccounts.size()); ++i) {
        const TContractorBankAccount& a = c.BankAccounts[i];
        const int entry = i + 1;
        auto fail = [&](const QString& AMessage) { return Error(TContractorField::cfBankAccounts, AMessage, i); };
        if (a.AccountNumber.isEmpty())
            return fail(Format(QStringLiteral("Rachunek nr %d: wpisz numer rachunku."), entry));
        if (!IsAccountNumberValid(a.AccountNumber))
            return fail(Format(QStringLiteral("Rachunek nr %d: numer %s jest niepoprawny - sprawdź cyfry."), entry,
                               a.DisplayNumber()));
        if (!IsCurrencyCodeValid(a.Currency))
            return fail(Format(QStringLiteral("Rachunek nr %d: waluta musi być kodem ISO, np. PLN, EUR."), entry));
        if (!a.Swift.isEmpty() && !IsSwiftValid(a.Swift))
            return fail(Format(QStringLiteral("Rachunek nr %d: kod SWIFT ma 8 lub 11 znaków, np. WBKPPLPP."), entry));
        // Only earlier entries are compared, so of two equal numbers the later one is reported.
        // Currency plays no part: the same number entered once for PLN and once for EUR is still a
        // duplicate.
        for (int j = 0; j < i; ++j)
            if (c.BankAccounts[j].AccountNumber == a.AccountNumber)
                return fail(Format(QStringLiteral("Rachunek %s występuje na liście dwa razy."), a.DisplayNumber()));
        // Each currency may have one default account. An entry marked as default passes only when
        // the search for its currency's default finds that very entry; a currency with no default
        // at all is accepted.
        if (a.IsDefault && IndexOfDefaultAccount(c.BankAccounts, a.Currency) != i)
            return fail(Format(QStringLiteral("Waluta %s ma więcej niż jeden rachunek domyślny."), a.Currency));
    }
    return {};
}

// Chooses the answer for a contractor that has passed every error check. The order is the
// priority: an account missing from the white list hides a VAT status warning, and either of them
// hides the information about a consumer. Of several unlisted accounts only the first is named.
TValidationResult Success(const TContractor& c)
{
    using F = TContractorField;
    for (int i = 0; i < static_cast<int>(c.BankAccounts.size()); ++i)
        if (c.BankAccounts[i].WhiteListStatus == TWhiteListStatus::wlNotListed)
            return MakeValidationResult(TStatusKind::skWarning, F::cfBankAccounts,
                                        Format(QStringLiteral("Rachunek %s nie figuruje na białej liście. Przy "
                                                              "płatności powyżej 15 000 zł grozi utrata kosztu "
                                                              "podatkowego."),
                                               c.BankAccounts[i].DisplayNumber()),
                                        i);
    if (c.VatStatus == TVatStatus::vsNotRegistered)
        return MakeValidationResult(TStatusKind::skWarning, F::cfTaxId,
                                    Format(QStringLiteral("Status VAT: %s (sprawdzono %s). Sprawdź dane przed "
                                                          "wystawieniem faktury."),
                                           c.VatStatusText(), DateToText(c.VatStatusDate)));
    if (c.TaxIdType == TTaxIdType::tiNone)
        return MakeValidationResult(TStatusKind::skInfo, F::cfNone,
                                    QStringLiteral("Konsument: faktura trafi do KSeF z BrakID=1, a nabywca dostanie "
                                                   "ją poza KSeF (np. PDF z kodem QR)."));
    QString message;
    // The text tells the user which role this contractor will get on the invoice. Parent.Name can
    // be used in the first three cases because ValidateContractor has already refused a relation
    // without a parent Id.
    switch (c.Relation) {
    case TContractorRelation::crRecipient:
        message = Format(QStringLiteral("Dane kompletne. Na fakturze nabywcą będzie %s, a ten kontrahent trafi do "
                                        "Podmiot3 jako odbiorca (rola 2)."),
                         c.Parent.Name);
        break;
    case TContractorRelation::crJstUnit:
        message = Format(QStringLiteral("Dane kompletne. Na fakturze nabywcą będzie %s (JST=1), a ten kontrahent "
                                        "trafi do Podmiot3 z rolą 8."),
                         c.Parent.Name);
        break;
    case TContractorRelation::crVatGroupMember:
        message = Format(QStringLiteral("Dane kompletne. Na fakturze nabywcą będzie %s (GV=1), a ten kontrahent "
                                        "trafi do Podmiot3 z rolą 10."),
                         c.Parent.Name);
        break;
    case TContractorRelation::crNone: message = QStringLiteral("Dane kompletne dla KSeF (FA(3))."); break;
    }
    return MakeValidationResult(TStatusKind::skSuccess, F::cfNone, message);
}

} // namespace

TValidationResult MakeValidationResult(TStatusKind AKind, TContractorField AField, const QString& AMessage, int AIndex)
{
    TValidationResult r;
    r.Kind = AKind;
    r.Field = AField;
    r.AccountIndex = AIndex;
    r.Message = AMessage;
    return r;
}

// ---- single-field checks ----

bool IsNipValid(const QString& AText)
{
    // The pattern of FA(3): no leading zero and not both the second and third digit zero.
    return IsValidRegistryNip(AText) && AText[0] != u'0' && !(AText[1] == u'0' && AText[2] == u'0');
}

bool IsEuVatNumberValid(const QString& AText)
{
    return AText.size() >= 1 && AText.size() <= 12 &&
           AllOf(AText, 0, AText.size(), [](QChar c) { return IsUpperOrDigit(c) || c == u'+' || c == u'*'; });
}

// Ten digits of a valid NIP, a dash and five digits make 16 characters: in 1112223332-00001 the
// dash stands at index 10 and the digits at 11 to 15. The length is tested first, since the later
// tests index into the text.
bool IsInternalIdValid(const QString& AText)
{
    return AText.size() == 16 && AText[10] == u'-' && AllOf(AText, 11, 16, IsDigit) && IsNipValid(AText.left(10));
}

// Two capital letters followed by 1 to 15 capital letters or digits. The two letters are not
// compared with any list of countries.
bool IsEoriValid(const QString& AText)
{
    return AText.size() >= 3 && AText.size() <= 17 && AllOf(AText, 0, 2, IsUpper) &&
           AllOf(AText, 2, AText.size(), IsUpperOrDigit);
}

// ADigits must hold digits only, and AWeights at least ACount entries. For 12345678 with the
// weights of the short REGON the sum is 8+18+6+12+20+30+42+56 = 192, and 192 modulo 11 is 5. A sum
// of 21 would leave 10, which does not fit in one digit and becomes 0.
int RegonCheckDigit(const QString& ADigits, const int* AWeights, int ACount)
{
    int sum = 0;
    for (int i = 0; i < ACount && i < ADigits.size(); ++i)
        sum += (ADigits[i].unicode() - u'0') * AWeights[i];
    const int digit = sum % 11;
    return digit == 10 ? 0 : digit;
}

bool IsRegonValid(const QString& AText)
{
    if ((AText.size() != 9 && AText.size() != 14) || !AllDigits(AText))
        return false;
    static const int weights9[] = {8, 9, 2, 3, 4, 5, 6, 7};
    static const int weights14[] = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
    // The first nine digits of a long number must form a valid short one, so this test runs for
    // both lengths. 12345678512347 passes here because 123456785 is valid, and then passes the
    // second test: its weighted sum is 260, which leaves 7, the last digit.
    if (RegonCheckDigit(AText, weights9, 8) != AText[8].unicode() - u'0')
        return false;
    return AText.size() == 9 || RegonCheckDigit(AText, weights14, 13) == AText[13].unicode() - u'0';
}

// Only the length and the digits are tested; the last digit is not compared with a computed one.
bool IsGlnValid(const QString& AText)
{
    return AText.size() == 13 && AllDigits(AText);
}

bool IsEmailValid(const QString& AText)
{
    if (AText.size() > KEmailMax)
        return false;
    // There must be exactly one at sign, and not in the first place. A missing one gives -1 and is
    // refused by the same comparison, which also covers an empty text.
    const qsizetype at = AText.indexOf(u'@');
    if (at <= 0 || AText.indexOf(u'@', at + 1) >= 0)
        return false;
    if (!AllOf(AText, 0, AText.size(), [](QChar c) { return !IsPatternSpace(c); }))
        return false;
    // The domain needs a dot with at least one character on each side.
    const qsizetype dot = AText.indexOf(u'.', at + 2);
    return dot > 0 && AText.lastIndexOf(u'.') < AText.size() - 1;
}

// Tests only the shape of the code, so three capital letters that name no currency pass as well.
bool IsCurrencyCodeValid(const QString& AText)
{
    return AText.size() == 3 && AllOf(AText, 0, 3, IsUpper);
}

bool IsSwiftValid(const QString& AText)
{
    return (AText.size() == 8 || AText.size() == 11) && AllOf(AText, 0, 6, IsUpper) &&
           AllOf(AText, 6, AText.size(), IsUpperOrDigit);
}

int IbanRemainder(const QString& AText)
{
    const QString s = AText.mid(4) + AText.left(4);
    int r = 0;
    // The number is far too long for an integer, so only the remainder is carried from one
    // character to the next. A digit shifts it by 10; a letter stands for two digits, A for 10 up
    // to Z for 35, and shifts it by 100. Adding 97 before the last modulo keeps the result from
    // going negative for characters with codes below 55.
    for (QChar c : s) {
        if (IsDigit(c))
            r = (r * 10 + (c.unicode() - u'0')) % 97;
        else
            r = ((r * 100 + (c.unicode() - 55)) % 97 + 97) % 97;
    }
    return r;
}

bool IsAccountNumberValid(const QString& AText)
{
    if (AText.size() < 10 || AText.size() > 34 || !AllOf(AText, 0, AText.size(), IsUpperOrDigit))
        return false;
    // Two letters and two digits at the start mark an IBAN, whose remainder must be 1. The length
    // test above makes these four indexes valid.
    if (IsUpper(AText[0]) && IsUpper(AText[1]) && IsDigit(AText[2]) && IsDigit(AText[3]))
        return IbanRemainder(AText) == 1;
    // A domestic number of 26 digits is tested as the IBAN it becomes with PL in front, its first
    // two digits being the check digits. Numbers of other shapes have no checksum known here and
    // are accepted on length and characters alone.
    if (AText.size() == 26 && AllDigits(AText))
        return IbanRemainder(QStringLiteral("PL") + AText) == 1;
    return true;
}

// ---- validations ----

TValidationResult ValidateContractor(const TContractor& AContractor)
{
    using F = TContractorField;
    // Every later step works on this copy and the caller's object stays unchanged. A caller that
    // saves the contractor must normalise it itself, or it will store values other than those
    // checked.
    const TContractor c = NormalizeContractor(AContractor);
    if (c.ShortName.isEmpty())
        return Error(F::cfShortName, QStringLiteral("Podaj skrót kontrahenta - służy do wyszukiwania na liście."));
    if (c.ShortName.size() > KShortNameMax)
        return Error(F::cfShortName, Format(QStringLiteral("Skrót może mieć najwyżej %d znaków (jest %d)."),
                                            KShortNameMax, Len(c.ShortName)));
    if (c.Name.isEmpty())
        return Error(F::cfName, QStringLiteral("Podaj nazwę kontrahenta - jest wymagana na fakturze."));
    if (c.Name.size() > KNameMax)
        return Error(F::cfName,
                     Format(QStringLiteral("Nazwa może mieć najwyżej %d znaków (jest %d)."), KNameMax, Len(c.Name)));
    TValidationResult r = ValidateTaxId(c);
    if (r.IsError())
        return r;
    if (!c.Eori.isEmpty() && !IsEoriValid(c.Eori))
        return Error(F::cfEori, QStringLiteral("Numer EORI zaczyna się kodem kraju i ma najwyżej 17 znaków, np. "
                                               "DE472183900001."));
    if (!c.Regon.isEmpty() && !IsRegonValid(c.Regon))
        return Error(F::cfRegon, Format(QStringLiteral("REGON %s jest niepoprawny - ma 9 albo 14 cyfr z sumą "
                                                       "kontrolną, sprawdź cyfry."),
                                        c.Regon));
    r = ValidateAddresses(c);
    if (r.IsError())
        return r;
    // The parent is checked before the links, whose limit depends on whether there is one.
    if (c.Relation != TContractorRelation::crNone && c.Parent.Id <= 0)
        return Error(F::cfParent, QStringLiteral("Wybierz kontrahenta nadrzędnego albo ustaw relację \"Brak\"."));
    if (c.HasParent() && c.Id > 0 && c.Parent.Id == c.Id)
        return Error(F::cfParent, QStringLiteral("Kontrahent nie może być nadrzędny sam dla siebie."));
    r = ValidateLinks(c);
    if (r.IsError())
        return r;
    if (c.PaymentDays < 0 || c.PaymentDays > KPaymentDaysMax)
        return Error(F::cfPaymentDays,
                     Format(QStringLiteral("Termin płatności musi mieścić się w zakresie 0-%d dni."), KPaymentDaysMax));
    r = ValidateAccounts(c);
    if (r.IsError())
        return r;
    // Must stay last: it assumes that no error is left and never returns one.
    return Success(c);
}

// Checks one account while it is being edited, so errors name the single input field and carry no
// list index. Whether the currency already has another default account is not tested here but in
// ValidateAccounts.
TValidationResult ValidateBankAccount(const TContractorBankAccount& AAccount, const TContractorBankAccounts& AAccounts)
{
    using F = TContractorField;
    const TContractorBankAccount n = NormalizeBankAccount(AAccount);
    if (n.AccountNumber.isEmpty())
        return Error(F::cfAccountNumber, QStringLiteral("Wpisz numer rachunku."));
    if (!IsAccountNumberValid(n.AccountNumber))
        return Error(F::cfAccountNumber,
                     Format(QStringLiteral("Numer %s jest niepoprawny - sprawdź cyfry (suma kontrolna IBAN / NRB)."),
                            n.DisplayNumber()));
    if (!IsCurrencyCodeValid(n.Currency))
        return Error(F::cfAccountCurrency, QStringLiteral("Wybierz walutę rachunku (kod ISO, np. PLN, EUR)."));
    if (!n.Swift.isEmpty() && !IsSwiftValid(n.Swift))
        return Error(F::cfAccountSwift, QStringLiteral("Kod SWIFT ma 8 lub 11 znaków, np. WBKPPLPP."));
    if (n.BankName.size() > KBankTextMax)
        return Error(F::cfAccountBankName,
                     Format(QStringLiteral("Nazwa banku może mieć najwyżej %d znaków."), KBankTextMax));
    if (n.Description.size() > KBankTextMax)
        return Error(F::cfAccountDescription,
                     Format(QStringLiteral("Opis rachunku może mieć najwyżej %d znaków."), KBankTextMax));
    for (const TContractorBankAccount& other : AAccounts) {
        // A saved account is expected in the list already and must not clash with itself, so its
        // own entry is skipped by Id. An account with Id 0 is compared with every entry, so the
        // list must not yet contain it.
        if (n.Id != 0 && other.Id == n.Id)
            continue;
        if (NormalizeBankAccount(other).AccountNumber == n.AccountNumber)
            return Error(F::cfAccountNumber,
                         Format(QStringLiteral("Rachunek %s jest już na liście rachunków kontrahenta."),
                                n.DisplayNumber()));
    }
    if (n.WhiteListStatus == TWhiteListStatus::wlNotListed)
        return MakeValidationResult(TStatusKind::skWarning, F::cfAccountNumber,
                                    QStringLiteral("Rachunek nie figuruje na białej liście. Przy płatności powyżej "
                                                   "15 000 zł grozi utrata kosztu podatkowego."));
    return MakeValidationResult(TStatusKind::skSuccess, F::cfNone, QStringLiteral("Dane rachunku są poprawne."));
}

// The counterpart of ValidateLinks for one link being edited. The owner is known only by its Id
// and by whether it has a parent, which takes one of the places for third parties.
TValidationResult ValidateLink(const TContractorLink& ALink, int AContractorId, bool AHasParent,
                               const TContractorLinks& ALinks)
{
    using F = TContractorField;
    const TContractorLink n = NormalizeLink(ALink);
    if (n.Related.Id <= 0)
        return Error(F::cfLinkRelated, QStringLiteral("Wybierz kontrahenta powiązanego."));
    if (AContractorId > 0 && n.Related.Id == AContractorId)
        return Error(F::cfLinkRelated, QStringLiteral("Kontrahent nie może być powiązany sam ze sobą."));
    if (!ContractorLinkRoles.Contains(n.Role))
        return Error(F::cfLinkRole, Format(QStringLiteral("Rola \"%s\" "), PartyRoleName(n.Role)) +
                                        RoleNotAllowedText());
    if (n.Role == TPartyRole::rlOther && n.OtherRoleDescription.isEmpty())
        return Error(F::cfLinkDescription, QStringLiteral("Opisz rolę podmiotu (OpisRoli)."));
    if (n.OtherRoleDescription.size() > KRoleDescriptionMax)
        return Error(F::cfLinkDescription,
                     Format(QStringLiteral("Opis roli może mieć najwyżej %d znaków."), KRoleDescriptionMax));
    // This message does not go through Format, so its percent sign is written once, unlike in
    // ValidateLinks.
    if (ShareOutOfRange(n))
        return Error(F::cfLinkShare, QStringLiteral("Udział musi mieścić się w zakresie 0-100%."));
    // The list without the edited link, recognised by its Id; a new link has Id 0, so every entry
    // is kept. Leaving the old version in would report the link as its own duplicate and count its
    // share twice.
    TContractorLinks others;
    others.reserve(ALinks.size());
    for (const TContractorLink& l : ALinks)
        if (n.Id == 0 || l.Id != n.Id)
            others.append(NormalizeLink(l));
    if (IndexOfLink(others, n.Related.Id, n.Role, n.OtherRoleDescription) >= 0)
        return Error(F::cfLinkRelated,
                     Format(QStringLiteral("%s występuje już w powiązaniach w tej roli."), n.Related.Name));
    // The last 1 is the edited link itself, which others leaves out. With 99 other links and a
    // parent, 99 + 1 + 1 = 101 is too many; without a parent, 100 still fits.
    if (others.size() + (AHasParent ? 1 : 0) + 1 > KThirdPartiesMax)
        return Error(F::cfLinkRelated, TooManyThirdPartiesMessage());
    // The new share is added to those of the other links before rounding. Others of 66.666666 and
    // a new 33.333334 make exactly 100 and pass; 60 and 50 make 110 and are refused.
    const double total = ShareSum(TotalLinkShare(others) + (n.HasShare ? n.Share : 0.0));
    if (total > 100)
        return Error(F::cfLinkShare, ShareSumMessage(total));
    return MakeValidationResult(TStatusKind::skSuccess, F::cfNone, QStringLiteral("Dane powiązania są poprawne."));
}
