/*
 * Builds, normalizes and validates the buyer and third parties of an invoice. A contractor card is
 * turned into a TInvoiceParties set, with related contractors read through an optional lookup, and
 * ToContractor goes the other way for the buyer. Normalized gives each party one standard form and
 * blanks fields that do not apply to its tax id type or role; ValidateInvoiceParties creates that
 * form itself before it checks anything.
 */
#include "invoices/model/uInvoiceParty.h"

#include "contractors/uContractorValidation.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

namespace {

QString S(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// Text limits are compared with QString::size, which counts UTF-16 code units; a character outside
// the basic plane counts as two.
constexpr int KBuyerKeyMax = 32;
constexpr int KNameMax = 512;
constexpr int KAddressLineMax = 512;
constexpr int KContactsMax = 3;
constexpr int KPhoneMax = 16;
constexpr int KCustomerNoMax = 256;
constexpr int KRoleDescriptionMax = 256;
constexpr int KThirdPartiesMax = 100;

QString UpperNoSpace(const QString& AText)
{
    return RemoveWhitespace(AText).toUpper();
}

bool AddressTooLong(const TContractorAddress& AAddress)
{
    return AAddress.Line1.size() > KAddressLineMax || AAddress.Line2.size() > KAddressLineMax;
}

} // namespace

// White space alone counts as empty. Normalized uses this test to drop blank contact blocks, so
// they do not use up the contact limit.
bool IsContactEmpty(const TPartyContact& AContact)
{
    return RemoveWhitespace(AContact.Email).isEmpty() && RemoveWhitespace(AContact.Phone).isEmpty();
}

void AddPartyContact(TPartyContacts& AContacts, const TPartyContact& AContact)
{
    AContacts.append(AContact);
}

// Works on a copy, leaving the original party as it was. Data left over from another tax id type
// or role is removed here, so a party switched to tiNone loses its TaxId.
TInvoiceParty TInvoiceParty::Normalized() const
{
    TInvoiceParty p = *this;
    p.BuyerKey = CollapseWhitespace(BuyerKey);
    p.Name = CollapseWhitespace(Name);
    p.CustomerNo = CollapseWhitespace(CustomerNo);
    p.Eori = UpperNoSpace(Eori);
    p.TaxIdCountry = UpperNoSpace(TaxIdCountry);
    switch (TaxIdType) {
    case TTaxIdType::tiNip: p.TaxId = NormalizeNip(TaxId); break;
    case TTaxIdType::tiOther: p.TaxId = CollapseWhitespace(TaxId); break;
    case TTaxIdType::tiNone: p.TaxId.clear(); break;
    case TTaxIdType::tiEuVat:
    case TTaxIdType::tiInternal: p.TaxId = UpperNoSpace(TaxId); break;
    }
    // Only tiEuVat and tiOther keep a country; on the other types a leftover code is blanked.
    if (TaxIdType == TTaxIdType::tiNip || TaxIdType == TTaxIdType::tiNone || TaxIdType == TTaxIdType::tiInternal)
        p.TaxIdCountry.clear();
    p.Address = NormalizeAddress(Address);
    p.CorrespondenceAddress = HasCorrespondenceAddress ? NormalizeAddress(CorrespondenceAddress) : TContractorAddress();
    p.Contacts.clear();
    for (const TPartyContact& c : Contacts)
        if (!IsContactEmpty(c))
            p.Contacts.append({RemoveWhitespace(c.Email), RemoveWhitespace(c.Phone)});
    p.OtherRoleDescription = Role == TPartyRole::rlOther ? CollapseWhitespace(OtherRoleDescription) : QString();
    p.HasShare = HasShare && Role == TPartyRole::rlAdditionalBuyer;
    // Reads p.HasShare set one line above, so a share refused there becomes 0. Six decimals are
    // kept: 33.3333333 becomes 33.333333.
    p.Share = p.HasShare ? RoundTo(Share, -6, TRoundingMode::HalfAwayFromZero) : 0;
    return p;
}

QString TInvoiceParty::RoleText() const
{
    TContractorLink link;
    link.Role = Role;
    link.OtherRoleDescription = OtherRoleDescription;
    link.HasShare = HasShare;
    link.Share = Share;
    return LinkRoleText(link);
}

TInvoiceParties TInvoiceParties::Normalized() const
{
    TInvoiceParties r;
    r.Buyer = Buyer.Normalized();
    for (const TInvoiceParty& p : ThirdParties)
        r.ThirdParties.append(p.Normalized());
    return r;
}

// Only the buyer is carried over; third parties are ignored. The card starts from InitContractor,
// so fields the party does not supply keep their initial values.
TContractor TInvoiceParties::ToContractor() const
{
    const TInvoiceParty b = Buyer.Normalized();
    TContractor c;
    InitContractor(c);
    c.Name = b.Name;
    c.ShortName = b.Name.left(100);
    c.TaxIdType = b.TaxIdType;
    c.TaxIdCountry = b.TaxIdCountry;
    c.TaxId = b.TaxId;
    c.Eori = b.Eori;
    // An empty address must not replace what InitContractor set.
    if (!b.Address.IsEmpty())
        c.Address = b.Address;
    c.HasCorrespondenceAddress = b.HasCorrespondenceAddress;
    c.CorrespondenceAddress = b.CorrespondenceAddress;
    // The card takes one e-mail and one phone, so contact blocks after the first are not carried
    // over.
    if (!b.Contacts.isEmpty()) {
        c.Email = b.Contacts.first().Email;
        c.Phone = b.Contacts.first().Phone;
    }
    c.Source = TContractorSource::csKsef;
    return NormalizeContractor(c);
}

// Normalizes the contractor rather than the finished party. E-mail and phone become a single
// contact block if either is filled; with both empty the party has no contacts.
TInvoiceParty PartyFromContractor(const TContractor& AContractor, TPartyRole ARole)
{
    const TContractor c = NormalizeContractor(AContractor);
    TInvoiceParty p;
    p.ContractorId = c.Id;
    p.Eori = c.Eori;
    p.TaxIdType = c.TaxIdType;
    p.TaxIdCountry = c.TaxIdCountry;
    p.TaxId = c.TaxId;
    p.Name = c.Name;
    p.Address = c.Address;
    p.HasCorrespondenceAddress = c.HasCorrespondenceAddress;
    p.CorrespondenceAddress = c.CorrespondenceAddress;
    if (!c.Email.isEmpty() || !c.Phone.isEmpty())
        p.Contacts.append({c.Email, c.Phone});
    p.Role = ARole;
    p.CustomerNo = c.CustomerNo;
    return p;
}

// Takes no EORI, contacts or correspondence address from the parent record, which is why
// RelatedParty tries the full contractor first.
TInvoiceParty PartyFromParent(const TContractorParent& AParent, TPartyRole ARole)
{
    TInvoiceParty p;
    p.ContractorId = AParent.Id;
    p.TaxIdType = AParent.TaxIdType;
    p.TaxIdCountry = AParent.TaxIdCountry;
    p.TaxId = AParent.TaxId;
    p.Name = AParent.Name;
    p.Address = AParent.Address;
    p.Role = ARole;
    return p.Normalized();
}

namespace {

TInvoiceParty RelatedParty(const TContractorParent& ARelated, TPartyRole ARole, const TContractorLookup& ALookup)
{
    TContractor full;
    // An unset lookup, or one that returns false, falls back to the short data in ARelated, so a
    // failed search does not stop the invoice.
    if (ALookup && ALookup(ARelated.Id, full))
        return PartyFromContractor(full, ARole);
    return PartyFromParent(ARelated, ARole);
}

// 1 when a third party has the role, 2 when none has.
int FlagOf(const TInvoiceParties& AParties, TPartyRole ARole)
{
    return HasThirdPartyRole(AParties, ARole) ? 1 : 2;
}

} // namespace

TInvoiceParties InvoicePartiesFromContractor(const TContractor& AContractor, const TContractorLookup& ALookup)
{
    const TContractor c = NormalizeContractor(AContractor);
    TInvoiceParties r;
    // A contractor with a parent is not the buyer itself: the parent takes that place and the
    // contractor becomes the first third party, in the role derived from its relation.
    if (c.HasParent()) {
        r.Buyer = RelatedParty(c.Parent, TPartyRole::rlOther, ALookup);
        r.ThirdParties.append(PartyFromContractor(c, RelationRole(c.Relation)));
    } else {
        r.Buyer = PartyFromContractor(c, TPartyRole::rlOther);
    }
    for (const TContractorLink& link : c.Links) {
        // Links whose related id is not positive are left out.
        if (link.Related.Id <= 0)
            continue;
        TInvoiceParty p = RelatedParty(link.Related, link.Role, ALookup);
        // RelatedParty sets only the role, so the details kept on the link are copied here;
        // Normalized then removes those the role does not allow.
        p.OtherRoleDescription = link.OtherRoleDescription;
        p.HasShare = link.HasShare;
        p.Share = link.Share;
        r.ThirdParties.append(p);
    }
    return r.Normalized();
}

// Finds the first match only; several third parties may share a role, as additional buyers do.
// Returns -1 if there is none.
int ThirdPartyIndex(const TInvoiceParties& AParties, TPartyRole ARole)
{
    for (int i = 0; i < AParties.ThirdParties.size(); ++i)
        if (AParties.ThirdParties[i].Role == ARole)
            return i;
    return -1;
}

bool HasThirdPartyRole(const TInvoiceParties& AParties, TPartyRole ARole)
{
    return ThirdPartyIndex(AParties, ARole) >= 0;
}

double AdditionalBuyerShareSum(const TInvoiceParties& AParties)
{
    double sum = 0;
    for (const TInvoiceParty& p : AParties.ThirdParties)
        if (p.HasShare && p.Role == TPartyRole::rlAdditionalBuyer)
            sum += p.Share;
    return sum;
}

int JstFlag(const TInvoiceParties& AParties)
{
    return FlagOf(AParties, TPartyRole::rlJstRecipient);
}

int GvFlag(const TInvoiceParties& AParties)
{
    return FlagOf(AParties, TPartyRole::rlVatGroupRecipient);
}

// Returns the first problem found, or an empty string when there is none. Values are checked as
// they stand, so pass a normalized party: stray spaces would otherwise count towards the length
// limits.
QString ValidateInvoiceParty(const TInvoiceParty& AParty, const QString& ALabel)
{
    const TInvoiceParty& p = AParty;
    if (p.BuyerKey.size() > KBuyerKeyMax)
        return S("%1: IDNabywcy może mieć najwyżej %2 znaków.").arg(ALabel, QString::number(KBuyerKeyMax));
    if (p.Name.size() > KNameMax)
        return S("%1: nazwa może mieć najwyżej %2 znaków.").arg(ALabel, QString::number(KNameMax));
    if (!p.Eori.isEmpty() && !IsEoriValid(p.Eori))
        return S("%1: numer EORI jest niepoprawny.").arg(ALabel);
    switch (p.TaxIdType) {
    case TTaxIdType::tiNip:
        if (!IsNipValid(p.TaxId))
            return S("%1: NIP %2 jest niepoprawny.").arg(ALabel, FormatNipDashed(p.TaxId));
        break;
    case TTaxIdType::tiEuVat:
        if (!IsEuCountry(p.TaxIdCountry) || !IsEuVatNumberValid(p.TaxId))
            return S("%1: numer VAT UE jest niepoprawny.").arg(ALabel);
        break;
    case TTaxIdType::tiOther:
        if (p.TaxId.isEmpty())
            return S("%1: podaj numer identyfikacji podatkowej.").arg(ALabel);
        break;
    case TTaxIdType::tiInternal:
        if (!IsInternalIdValid(p.TaxId))
            return S("%1: identyfikator wewnętrzny ma postać NIP-12345.").arg(ALabel);
        break;
    case TTaxIdType::tiNone:
        break;
    }
    if (AddressTooLong(p.Address) || AddressTooLong(p.CorrespondenceAddress))
        return S("%1: linia adresu może mieć najwyżej %2 znaków.").arg(ALabel, QString::number(KAddressLineMax));
    if (p.Contacts.size() > KContactsMax)
        return S("%1: najwyżej %2 bloki danych kontaktowych.").arg(ALabel, QString::number(KContactsMax));
    for (const TPartyContact& c : p.Contacts) {
        if (!c.Email.isEmpty() && !IsEmailValid(c.Email))
            return S("%1: adres e-mail %2 jest niepoprawny.").arg(ALabel, c.Email);
        if (c.Phone.size() > KPhoneMax)
            return S("%1: telefon może mieć najwyżej %2 znaków.").arg(ALabel, QString::number(KPhoneMax));
    }
    if (p.CustomerNo.size() > KCustomerNoMax)
        return S("%1: numer klienta może mieć najwyżej %2 znaków.").arg(ALabel, QString::number(KCustomerNoMax));
    return {};
}

// Checks a normalized copy, so AParties itself is not changed and still holds the raw input
// afterwards. AMessage gets the first problem, or is emptied on success.
bool ValidateInvoiceParties(const TInvoiceParties& AParties, QString& AMessage)
{
    const TInvoiceParties parties = AParties.Normalized();
    auto fail = [&AMessage](const QString& AText) {
        AMessage = AText;
        return false;
    };
    if (parties.Buyer.Name.isEmpty())
        return fail(S("Nabywca: podaj nazwę."));
    if (parties.Buyer.TaxIdType == TTaxIdType::tiInternal)
        return fail(S("Nabywca: identyfikator wewnętrzny (IDWew) jest dopuszczalny tylko w Podmiot3 - nabywcą musi "
                      "być kontrahent nadrzędny."));
    QString message = ValidateInvoiceParty(parties.Buyer, S("Nabywca"));
    if (!message.isEmpty())
        return fail(message);
    if (parties.ThirdParties.size() > KThirdPartiesMax)
        return fail(S("Faktura może mieć najwyżej %1 podmiotów trzecich (jest %2).")
                        .arg(KThirdPartiesMax)
                        .arg(parties.ThirdParties.size()));
    for (int i = 0; i < parties.ThirdParties.size(); ++i) {
        const TInvoiceParty& p = parties.ThirdParties[i];
        // Counts from 1 for the reader and adds the role, so that one of many parties can be
        // found.
        const QString label = S("Podmiot trzeci nr %1 (%2)").arg(QString::number(i + 1), p.RoleText());
        message = ValidateInvoiceParty(p, label);
        if (!message.isEmpty())
            return fail(message);
        if (p.Role == TPartyRole::rlOther && p.OtherRoleDescription.isEmpty())
            return fail(label + S(": opisz rolę podmiotu (OpisRoli)."));
        if (p.OtherRoleDescription.size() > KRoleDescriptionMax)
            return fail(S("%1: opis roli może mieć najwyżej %2 znaków.").arg(label, QString::number(KRoleDescriptionMax)));
        if (p.Share < 0 || p.Share > 100)
            return fail(label + S(": udział musi mieścić się w zakresie 0-100%."));
        if ((p.Role == TPartyRole::rlJstRecipient || p.Role == TPartyRole::rlVatGroupRecipient)
            && p.TaxIdType != TTaxIdType::tiNip && p.TaxIdType != TTaxIdType::tiInternal)
            return fail(label + S(": rola wymaga identyfikatora NIP lub IDWew."));
    }
    const double sum = AdditionalBuyerShareSum(parties);
    // Rounded to the six decimals shares are kept with, so binary noise does not reject a full
    // split such as 33.333333 + 33.333333 + 33.333334. The message shows the same precision.
    if (RoundTo(sum, -6, TRoundingMode::HalfAwayFromZero) > 100)
        return fail(S("Suma udziałów dodatkowych nabywców (%1%) przekracza 100%.")
                        .arg(FormatFloat(QStringLiteral("0.######"), sum)));
    AMessage.clear();
    return true;
}
